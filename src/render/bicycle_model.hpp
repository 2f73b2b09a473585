#pragma once
// The bicycles, modelled from a few parameters per kind (road, mountain, BMX,
// city, racer): frame tubes and stays, fork, stem and bar with grips, saddle
// and post, chainring, spoked wheels with tyres and hubs, crank arms with
// pedals. Each piece is built once per kind and shared by every bicycle that
// shows it. A renderer whose `model` names a piece draws it in place of its
// primitive:
//   "bicycle"        the frame (on the bicycle's body; the fork and bar turn
//                    with the front wheel's steering)
//   "bicycle_wheel"  a wheel about its object's x axis (spins with it)
//   "bicycle_crank"  the crank arms, chainring and pedals (turns with its object)
// The kind comes from the shared material's texture "bicycle_N" (the shop's
// choice), else from the nearest bicycle above in the hierarchy.
#include <string_view>

#include "render/mesh.hpp"

namespace vr::render {

constexpr int kBicycleKinds = 5;

enum class BikePiece { Frame, Front, Wheel, Crank };
// The colours a piece is painted in, one mesh each.
enum class BikePaint { Paint, Dark, Metal, Accent, Count };

struct BicycleKind {
    const char* name;
    float wheelRadius;     // outer radius of the tyre
    float tyre;            // tyre half-width
    float tube;            // main tube radius
    Color paint, accent;   // the frame's finish and its second colour (rims, saddle, bar tape)
};

const BicycleKind& bicycleKind(int kind);
// The kind a material texture names ("bicycle_3" -> 3), or -1.
int bicycleKindOf(std::string_view texture);
// The piece of a kind, in one colour; empty when the piece has none of it.
// `coarse`: the lighter build the ghost is drawn with (no spokes, about half
// the segments), the same shape.
const MeshData& bicyclePiece(int kind, BikePiece piece, BikePaint paint, bool coarse = false);
Color bicyclePaint(int kind, BikePaint paint);

// Where the front assembly turns: a point on the steering axis and its direction, bicycle space.
Vec3 bicycleSteerPivot();
Vec3 bicycleSteerAxis();
// How far below its object a kind's wheel sits (smaller wheels meet the road).
float bicycleWheelDrop(int kind);

}  // namespace vr::render
