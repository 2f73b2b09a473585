#pragma once
// The bicycle's scene values, in one place, with why each is what it is.
//
// The model pins pitch and yaw every physics step and leaves only the roll to
// the physics, so the ride is decided by three things: how the rear torque
// (playerSpeed x 0.7 x LegsPower x 20) grows against the speed-squared drag,
// how low the centre of mass hangs (a centre of mass below the tyre contact
// line makes the bicycle a pendulum that rights itself, and the sideways lean
// of steering tilts it into a visible lean), and how far the stunts' fixed
// forces move a body of this mass.
//
// Geometry is in the bicycle's own space: origin at the top tube, y up, z
// forward. The bicycle rests with its origin about 1 m above the road.
#include "platform/runtime/math.hpp"

namespace vr::content::bicycle_tuning {

// ---- body
// Bicycle and rider as one body. The stunts push it with fixed forces: the
// hop-and-shift's 450 kN for one step lifts this mass about 1.7 m and its
// 240 kN sideways push moves it about 3 m right, a lane's width; the bunny
// hop's 40 kN is a small bump. Everything below is scaled to this mass.
constexpr float mass = 1500;                   // kg
constexpr Vec3 frameSize{0.2f, 0.8f, 0.7f};    // between the wheels, clear of their ground rays
constexpr Vec3 frameCenter{0, -0.2f, 0};
constexpr Vec3 bumperSize{0.12f, 0.5f, 0.3f};  // over the front wheel, so obstacles meet the wheel, not the frame
constexpr Vec3 bumperCenter{0, -0.2f, 0.75f};
constexpr float riderRadius = 0.22f;           // the rider's capsule ("cyclist")
constexpr float riderHeight = 1.1f;
constexpr Vec3 riderPosition{0, 0.45f, -0.15f};

// ---- wheels
// 28-inch wheels, 1.1 m apart. The spring carries half the weight
// (7.4 kN) 5 cm past its rest point; the damper is about 0.7 of critical so
// the bicycle settles within a few steps after a drop or a landing.
constexpr float wheelRadius = 0.35f;
constexpr float suspensionDistance = 0.2f;
constexpr float suspensionSpring = 150000;     // N/m
constexpr float suspensionDamper = 15000;      // N s/m
constexpr float suspensionTarget = 0.5f;
constexpr Vec3 frontWheelPosition{0, -0.55f, 0.55f};
constexpr Vec3 rearWheelPosition{0, -0.55f, -0.55f};  // set-up lowers it to 0.95 of this height
// Forces at the axle keep the low centre of mass from being levered over by
// the tyres' sideways grip.
constexpr float forceAppPointDistance = wheelRadius;
constexpr Vec3 rearWheelMeshPosition{0, -0.08f, 0};  // set-up lowers it by a quarter of the travel
constexpr Vec3 forkPosition{0, -0.25f, 0};

// ---- centre of mass
// Riding: down at the road, about 0.37 m below the axles where the wheels'
// forces act. Upright is then stable (a pendulum), and the steering lean
// (the centre of mass 0.05 m to the side at full lock) settles into a lean
// of about 8 degrees into the turn.
constexpr float normalCoM = -1.0f;
// Crashed: high above the wheels, so the bicycle falls onto its side and stays there.
constexpr float CoMWhenCrahsed = 0.6f;

// ---- crash angles
// A roll beyond 60 degrees either way is a fall (local z in 60..300); the
// pitch range is the same (the pitch is pinned, so only a restart or a
// teleport could ever reach it).
constexpr float crashAngle01 = 60, crashAngle02 = 300;
constexpr float crashAngle03 = 60, crashAngle04 = 300;

// ---- drive and drag
// Starting playerSpeed 1: held, the accelerator grows it 100 % a second to 50
// in about 4 s (above the 30 the close-pass bonus asks for); released it is 3.
// At 50 the rear torque is 50 x 0.7 x 2.25 x 20 = 1575 N m, 4.5 kN at the
// tyre, 3 m/s^2 for this mass; the drag |v| / 210 x airRes balances that at
// about 14 m/s (50 km/h), and 10 s from a standstill it is doing about 45 km/h.
// Released, the torque falls to 6 % and the bicycle coasts down.
constexpr float playerSpeed = 1;
constexpr float LegsPower = 2.25f;  // x20 at set-up
constexpr float airRes = 3.26f;
constexpr float frontBrakePower = 1;  // x30 at set-up; nothing brakes with it

// ---- steering
// The slide moves x by sensitivity x value x step x (moveDuration x step) per
// step; with moveDuration 20 full lock slides about 3.2 m/s and half lock
// about 1.1 m/s, so the 8.8 m road is crossed in under 3 s. Each step clamps
// to the road edge before it slides, so at full lock the bicycle stands at
// most one step's slide (6 cm) past the edge.
constexpr float moveDuration = 20;
constexpr float sensitivity = 4;  // until the first steer or the slider sets it

// ---- ramps
// One step of this force along the bicycle's forward adds 5 m/s to it.
constexpr float jumpSpeed = 375000;

}  // namespace vr::content::bicycle_tuning
