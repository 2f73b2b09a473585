#include "content/course_builder.hpp"

#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "content/prefabs/mesh_helpers.hpp"
#include "game/levels/game_manager.hpp"
#include "game/riding/collision_status.hpp"
#include "game/riding/fail.hpp"
#include "platform/physics/physics.hpp"
#include "platform/visual/camera.hpp"
#include "platform/visual/renderer.hpp"

namespace vr::content {
namespace {

using visual::PrimitiveShape;

constexpr float kRoadWidth = 12;     // the collider; the slide keeps the bicycle to +-4.4
constexpr float kPaintedWidth = 9.6f;
constexpr float kBombHeight = 0.6f;  // a bomb sits on the road

const std::array<EnvironmentLook, 4> kLooks = {{
    // sky, ground, road, line, scenery, light colour, intensity
    {{0.55f, 0.75f, 0.95f, 1}, {0.35f, 0.6f, 0.3f, 1}, {0.3f, 0.3f, 0.32f, 1}, {0.95f, 0.95f, 0.9f, 1},
     {0.2f, 0.45f, 0.2f, 1}, {1, 0.97f, 0.9f, 1}, 1.1f},
    {{0.6f, 0.68f, 0.75f, 1}, {0.45f, 0.45f, 0.47f, 1}, {0.22f, 0.22f, 0.24f, 1}, {1, 0.85f, 0.2f, 1},
     {0.55f, 0.5f, 0.6f, 1}, {1, 1, 1, 1}, 1},
    {{0.95f, 0.8f, 0.55f, 1}, {0.85f, 0.7f, 0.45f, 1}, {0.4f, 0.36f, 0.32f, 1}, {0.95f, 0.95f, 0.9f, 1},
     {0.4f, 0.55f, 0.25f, 1}, {1, 0.9f, 0.75f, 1}, 1.3f},
    {{0.04f, 0.05f, 0.12f, 1}, {0.08f, 0.12f, 0.1f, 1}, {0.15f, 0.15f, 0.18f, 1}, {0.9f, 0.9f, 1, 1},
     {1, 0.85f, 0.5f, 1}, {0.6f, 0.65f, 0.9f, 1}, 0.5f},
}};

// The kerb's two alternating colours per place: meadow and desert stone, city
// red and white, night grey.
const std::array<std::array<Color, 2>, 4> kKerbs = {{
    {{{0.68f, 0.66f, 0.6f, 1}, {0.56f, 0.54f, 0.5f, 1}}},
    {{{0.82f, 0.14f, 0.12f, 1}, {0.93f, 0.93f, 0.9f, 1}}},
    {{{0.8f, 0.64f, 0.46f, 1}, {0.66f, 0.5f, 0.36f, 1}}},
    {{{0.4f, 0.4f, 0.45f, 1}, {0.6f, 0.6f, 0.65f, 1}}},
}};
// The renderer's road paint and kerbs are drawn for chunks this long.
constexpr float kDressingChunk = 60;

SceneObject* place(Runtime& rt, SceneObject* parent, std::string name, Vec3 at) {
    SceneObject* o = rt.create(std::move(name), parent);
    o->setPosition(at);
    return o;
}

// A solid block standing on the road whose touch counts against the rider.
SceneObject* block(Runtime& rt, SceneObject* parent, const char* name, Vec3 at, Vec3 size, Color c) {
    SceneObject* o = place(rt, parent, name, {at.x, size.y / 2, at.z});
    o->add<BoxCollider>()->size = size;
    mesh(o, PrimitiveShape::Box, size, c);
    o->add<game::fail>();
    return o;
}

// Day scenery ridden at night keeps its shapes but takes the dark: a tenth of
// its colour would be black, a third reads as moonlit.
constexpr float kMoonlit = 0.35f;

Color shaded(Color c, float shade) { return {c.r * shade, c.g * shade, c.b * shade, c.a}; }

void scenery(Runtime& rt, SceneObject* parent, Environment env, float z, int i, float shade) {
    EnvironmentLook look = lookOf(env);
    look.scenery = shaded(look.scenery, shade);
    for (float side : {-1.0f, 1.0f}) {
        float x = side * (9.0f + static_cast<float>((i * 7 + (side > 0 ? 3 : 0)) % 5));
        SceneObject* o = place(rt, parent, "Scenery", {x, 0, z});
        switch (env) {
            case Environment::Meadow:  // a tree: trunk and crown
                mesh(o, PrimitiveShape::Cylinder, {0.4f, 1.0f, 0.4f}, shaded({0.4f, 0.28f, 0.15f, 1}, shade), {0, 1, 0});
                mesh(rt.create("Crown", o), PrimitiveShape::Sphere, {2.6f, 2.6f, 2.6f}, look.scenery, {0, 3, 0});
                break;
            case Environment::City: {  // a block of flats, a street lamp at the kerb before it
                float h = 6.0f + static_cast<float>((i * 5) % 4) * 4;
                mesh(o, PrimitiveShape::Box, {5, h, 6}, look.scenery, {side * 2, h / 2, 0});
                SceneObject* lamp = rt.create("StreetLamp", o);
                lamp->setPosition({side * 5.6f, 0, z + 6});
                if (side > 0) lamp->setLocalEulerAngles({0, 180, 0});  // its arm over the road
                mesh(lamp, PrimitiveShape::Box, {1, 1, 1}, look.scenery)->model = "street_lamp";
                break;
            }
            case Environment::Desert:  // a cactus
                mesh(o, PrimitiveShape::Capsule, {0.6f, 1.3f, 0.6f}, look.scenery, {0, 1.3f, 0})->model = "cactus";
                break;
            case Environment::Night: {  // a street lamp
                mesh(o, PrimitiveShape::Cylinder, {0.15f, 2.2f, 0.15f}, {0.3f, 0.3f, 0.35f, 1}, {0, 2.2f, 0})->model =
                    "lamp_post";
                SceneObject* bulb = rt.create("Lamp", o);
                bulb->setLocalPosition({0, 4.5f, 0});
                mesh(bulb, PrimitiveShape::Sphere, {0.5f, 0.5f, 0.5f}, look.scenery);
                auto* l = bulb->add<visual::Light>();
                l->type = visual::LightType::Point;
                l->color = look.scenery;
                l->range = 12;
                break;
            }
        }
    }
}

}  // namespace

const EnvironmentLook& lookOf(Environment e) { return kLooks[static_cast<size_t>(e)]; }

SceneObject* buildObstacle(Runtime& rt, SceneObject* parent, const CourseObject& o) {
    SceneObject* b = block(rt, parent, "Obstacle", {o.x, 0, o.z}, {o.width, o.height, o.depth}, {0.8f, 0.35f, 0.1f, 1});
    // A striped barrier; the wide ones keep their stripes' width.
    b->get<visual::MeshRenderer>()->model = o.width < 2.5f ? "obstacle" : "obstacle_wide";
    return b;
}

SceneObject* buildRamp(Runtime& rt, SceneObject* parent, const CourseObject& o) {
    // A slab tilted up toward +z whose top face starts at the road at o.z.
    const float a = o.angle * kDeg2Rad;
    const float thickness = 0.4f;
    SceneObject* ramp = rt.create("Ramp", parent);
    ramp->tag = "Ramp";
    Vec3 size{o.width, thickness, o.depth};
    Vec3 topMid{o.x, std::sin(a) * o.depth / 2, o.z + std::cos(a) * o.depth / 2};
    ramp->setPosition(topMid + Quat::euler(-o.angle, 0, 0) * Vec3{0, -thickness / 2, 0});
    ramp->setEulerAngles({-o.angle, 0, 0});
    ramp->add<BoxCollider>()->size = size;
    mesh(ramp, PrimitiveShape::Box, size, {0.85f, 0.6f, 0.15f, 1})->model = "ramp";  // planks, rails, chevrons
    // Its frame stands level on the road under the slope, drawn only.
    SceneObject* frame = rt.create("RampFrame", ramp);
    const float rise = std::sin(a) * o.depth, run = std::cos(a) * o.depth;
    frame->setPositionAndRotation({o.x, rise / 2, o.z + run / 2}, Quat::identity());
    auto* frameMesh = mesh(frame, PrimitiveShape::Box, {o.width, rise, run}, {0.85f, 0.6f, 0.15f, 1});
    frameMesh->model = "ramp_frame";
    frameMesh->castShadows = false;

    // The launch trigger over the last metre of the slope, level with the road;
    // it goes where the ramp goes (a clearing zone takes both).
    SceneObject* lip = rt.create("RampPower", ramp);
    lip->tag = "power";
    Vec3 lipTop{o.x, std::sin(a) * (o.depth - 0.5f), o.z + std::cos(a) * (o.depth - 0.5f)};
    lip->setPositionAndRotation(lipTop + Vec3{0, 1, 0}, Quat::identity());
    auto* trigger = lip->add<BoxCollider>();
    trigger->isTrigger = true;
    trigger->size = {o.width, 2, 1};
    return ramp;
}

SceneObject* buildPickup(Runtime& rt, SceneObject* parent, CourseKind kind, Vec3 at, const CourseContext& ctx) {
    switch (kind) {
        case CourseKind::Coin: return buildCoinPrefab(rt, parent, at);
        case CourseKind::Magnet:
            // A magnet without the scene's zone would switch nothing on: left out.
            return ctx.magnets ? buildMagnetPrefab(rt, parent, at, *ctx.magnets) : nullptr;
        case CourseKind::Clock: return buildClockPrefab(rt, parent, at);
        case CourseKind::Bomb: return buildBombPrefab(rt, parent, {at.x, kBombHeight, at.z});
        default: return nullptr;
    }
}

SceneObject* buildClosePassPost(Runtime& rt, SceneObject* parent, const CourseObject& o) {
    // Its rays reach across the road toward the rider from the verge.
    SceneObject* post = place(rt, parent, "ClosePassPost", {o.x, 0.6f, o.z});
    mesh(post, PrimitiveShape::Cylinder, {0.2f, 0.6f, 0.2f}, {0.9f, 0.9f, 0.2f, 1})->model = "post";  // a banded bollard
    post->add<game::CollisionStatus>();
    return post;
}

SceneObject* buildVehicle(Runtime& rt, SceneObject* parent, const CourseObject& o) {
    SceneObject* car = place(rt, parent, "Vehicle", {o.x, 0, o.z});
    car->tag = "UseableCars";
    car->setEulerAngles({0, o.angle, 0});
    Vec3 body{o.width, 1.4f, o.depth};
    auto* box = car->add<BoxCollider>();
    box->size = body;
    box->center = {0, 0.75f, 0};
    // The modelled body's cabin rises above its box to the collider's top.
    mesh(car, PrimitiveShape::Box, {o.width, 0.9f, o.depth}, {0.2f, 0.35f, 0.8f, 1}, {0, 0.5f, 0})->model = "car";
    return car;
}

SceneObject* buildCourseObject(Runtime& rt, SceneObject* parent, const CourseObject& o, const CourseContext& ctx) {
    switch (o.kind) {
        case CourseKind::Obstacle: return buildObstacle(rt, parent, o);
        case CourseKind::Ramp: return buildRamp(rt, parent, o);
        case CourseKind::Coin:
        case CourseKind::Magnet:
        case CourseKind::Clock:
        case CourseKind::Bomb: return buildPickup(rt, parent, o.kind, {o.x, o.y, o.z}, ctx);
        case CourseKind::Hurdle: {
            HurdleOptions h;
            h.width = o.width;
            h.keep = o.keep;
            return buildHurdlePrefab(rt, parent, {o.x, 0, o.z}, h);
        }
        case CourseKind::ClearingZone: return buildClearingZonePrefab(rt, parent, {o.x, 1, o.z}, {o.width, 3, o.depth});
        case CourseKind::Spinner:
            return buildSpinnerPrefab(rt, parent, {o.x, o.y, o.z}, o.spin, o.width, lookOf(ctx.environment).line);
        case CourseKind::ClosePassPost: return buildClosePassPost(rt, parent, o);
        case CourseKind::Vehicle: return buildVehicle(rt, parent, o);
        case CourseKind::Checkpoint:
        case CourseKind::Finish: return nullptr;
    }
    return nullptr;
}

SceneObject* buildRoadStretch(Runtime& rt, SceneObject* parent, const char* name, float z0, float z1, Environment env,
                              Color surface, float sceneryStep) {
    const EnvironmentLook& look = lookOf(env);
    float len = z1 - z0;
    SceneObject* road = place(rt, parent, name, {0, -0.5f, (z0 + z1) / 2});
    road->add<BoxCollider>()->size = {kRoadWidth, 1, len};
    mesh(road, PrimitiveShape::Box, {kPaintedWidth, 1, len}, surface);
    for (float x : {-kRoadHalfWidth, kRoadHalfWidth}) {
        SceneObject* line = rt.create("EdgeLine", road);
        line->setLocalPosition({x, 0.51f, 0});
        mesh(line, PrimitiveShape::Box, {0.15f, 0.01f, len}, look.line);
    }
    // Kerbs, centre dashes (and the meadow's fences) in chunks, drawn only.
    const std::array<Color, 2>& kerb = kKerbs[static_cast<size_t>(env)];
    auto kerbBase = visual::makeMaterial("Kerb", kerb[0]), kerbStripe = visual::makeMaterial("KerbStripe", kerb[1]);
    auto paint = visual::makeMaterial("CentreLine", look.line);
    for (float z = z0; z < z1; z += kDressingChunk) {
        SceneObject* chunk = rt.create("RoadPaint", road);
        chunk->setLocalPosition({0, 0.5f, z + kDressingChunk / 2 - (z0 + z1) / 2});
        const std::pair<const char*, const std::shared_ptr<visual::Material>*> pieces[] = {
            {"kerb", &kerbBase}, {"kerb_stripes", &kerbStripe}, {"centre_dashes", &paint}, {"fence", &paint}};
        for (const auto& [model, material] : pieces) {
            if (std::string_view(model) == "fence" && env != Environment::Meadow) continue;
            auto* r = mesh(chunk, PrimitiveShape::Box, {1, 1, 1}, *material);
            r->model = model;
            r->castShadows = false;
        }
    }
    buildVerges(rt, road, z0, z1, env, sceneryStep, env, kPaintedWidth / 2);
    return road;
}

void buildVerges(Runtime& rt, SceneObject* parent, float z0, float z1, Environment env, float sceneryStep,
                 Environment where, float roadHalf) {
    const bool moonlit = where == Environment::Night && env != Environment::Night;
    float len = z1 - z0;
    const Color colour = lookOf(moonlit ? where : env).ground;
    constexpr float kReach = 30;  // the far land's own ground takes over from here
    if (roadHalf <= 0) {
        SceneObject* ground = place(rt, parent, "Ground", {0, -0.52f, (z0 + z1) / 2});
        mesh(ground, PrimitiveShape::Box, {2 * kReach, 1, len}, colour);
    } else {
        // None under the road, whose pixels would be drawn again there only to be hidden.
        float inner = roadHalf - 0.2f, width = kReach - inner;
        for (float s : {-1.0f, 1.0f}) {
            SceneObject* ground = place(rt, parent, "Ground", {s * (inner + width / 2), -0.52f, (z0 + z1) / 2});
            mesh(ground, PrimitiveShape::Box, {width, 1, len}, colour);
        }
    }
    if (sceneryStep <= 0) return;
    int i = 0;
    for (float z = z0 + sceneryStep / 2; z < z1; z += sceneryStep)
        scenery(rt, parent, env, z, i++, moonlit ? kMoonlit : 1.0f);
}

void buildBackdrop(Runtime& rt, Environment env) {
    // The renderer lays the land along the road at the eye; its ground takes the verges' colour.
    static constexpr const char* kLand[] = {"backdrop_meadow", "backdrop_city", "backdrop_desert", "backdrop_night"};
    SceneObject* backdrop = rt.create("Backdrop");
    auto* land = mesh(backdrop, PrimitiveShape::Box, {1, 1, 1}, lookOf(env).ground);
    land->model = kLand[static_cast<size_t>(env)];
    land->castShadows = false;
    if (env == Environment::Night) {
        auto* sky = mesh(backdrop, PrimitiveShape::Box, {1, 1, 1}, lookOf(env).sky);
        sky->model = "sky_night";  // the moon and stars
        sky->castShadows = false;
    }
}

void buildLight(Runtime& rt, Environment env) {
    const EnvironmentLook& look = lookOf(env);
    SceneObject* sun = rt.create("Light");
    sun->setEulerAngles({50, -30, 0});
    auto* l = sun->add<visual::Light>();
    l->color = look.light;
    l->intensity = look.lightIntensity;
}

}  // namespace vr::content
