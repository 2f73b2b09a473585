#include "render/object_models.hpp"

#include <map>
#include <string>

#include "render/model_builder.hpp"

namespace vr::render {
namespace {

using Profile = std::vector<std::pair<float, float>>;

struct Maker {
    std::vector<ModelPart> parts;
    Builder part(bool own, Color c = Color::white()) {
        parts.push_back({{}, own, c});
        return Builder{parts.back().mesh};
    }
};

// Over the body's box (unit cube): the lower body fills it; the cabin rises
// above it as the vehicle's collider does.
std::vector<ModelPart> car() {
    Maker mk;
    mk.parts.reserve(8);
    const Color glass{0.16f, 0.22f, 0.3f, 1}, trim{0.14f, 0.14f, 0.15f, 1};
    mk.part(true).extrude(Profile{{-0.5f, -0.3f}, {-0.5f, 0.32f}, {-0.44f, 0.5f}, {0.36f, 0.5f}, {0.5f, 0.22f}, {0.5f, -0.3f}}, -0.42f, 0.42f);
    mk.part(false, glass).extrude(Profile{{-0.34f, 0.5f}, {-0.24f, 1.2f}, {0.12f, 1.2f}, {0.3f, 0.5f}}, -0.38f, 0.38f);
    mk.part(true).extrude(Profile{{-0.26f, 1.18f}, {-0.25f, 1.3f}, {0.13f, 1.3f}, {0.15f, 1.18f}}, -0.4f, 0.4f);  // roof
    Builder tr = mk.part(false, trim);
    tr.box({0, -0.36f, 0.5f}, {0.44f, 0.08f, 0.03f});
    tr.box({0, -0.36f, -0.5f}, {0.44f, 0.08f, 0.03f});
    tr.box({0, -0.02f, 0.505f}, {0.22f, 0.08f, 0.01f});  // grille
    Builder head = mk.part(false, {1.0f, 0.95f, 0.7f, 1});
    Builder tail = mk.part(false, {0.9f, 0.1f, 0.1f, 1});
    for (float s : {-1.0f, 1.0f}) {
        head.box({0.3f * s, 0.12f, 0.505f}, {0.1f, 0.07f, 0.01f});
        tail.box({0.3f * s, 0.16f, -0.505f}, {0.08f, 0.08f, 0.01f});
    }
    return mk.parts;
}

// Over a unit sphere (1 across).
std::vector<ModelPart> bomb() {
    Maker mk;
    mk.parts.reserve(5);
    mk.part(true).blob({0, 0, 0}, {0.5f, 0.5f, 0.5f}, 16, 10);
    mk.part(false, {0.9f, 0.15f, 0.1f, 1}).ring({0, 0, 0}, 0.49f, 0.05f, 24, 5);  // the danger band
    Builder metal = mk.part(false, {0.6f, 0.62f, 0.66f, 1});
    metal.tube({0, 0.42f, 0}, {0, 0.6f, 0}, 0.13f, 10);
    mk.part(false, {0.85f, 0.7f, 0.4f, 1}).curve({0, 0.58f, 0}, {0.02f, 0.8f, 0}, {0.18f, 0.84f, 0}, 0.03f, 6, 6);
    mk.part(false, {1.0f, 0.85f, 0.2f, 1}).blob({0.2f, 0.85f, 0}, {0.07f, 0.07f, 0.07f}, 8, 4);  // the spark
    return mk.parts;
}

// Over a unit cylinder (1 across, y -1..1: the face's normal), before the
// disc's turn that stands it up.
std::vector<ModelPart> clock() {
    Maker mk;
    mk.parts.reserve(4);
    mk.part(false, {0.98f, 0.98f, 0.96f, 1}).tube({0, -0.8f, 0}, {0, 0.8f, 0}, 0.42f, 20);
    Builder rim = mk.part(true);
    // The rim: a ring about y, built about x then laid over by swapping axes.
    std::vector<Vec3> loop;
    for (int i = 0; i <= 24; ++i) {
        float a = 2 * kPi * static_cast<float>(i) / 24;
        loop.push_back({0.46f * std::cos(a), 0, 0.46f * std::sin(a)});
    }
    rim.path(loop, 0.07f, 6);
    rim.tube({0, 0, -0.5f}, {0, 0, -0.62f}, 0.07f, 8);  // the crown
    rim.tube({0, 0, -0.62f}, {0, 0, -0.66f}, 0.11f, 8);
    Builder hands = mk.part(false, {0.1f, 0.12f, 0.2f, 1});
    for (float y : {-0.9f, 0.9f}) {
        hands.box({0, y, -0.12f}, {0.025f, 0.1f, 0.13f});
        hands.box({0.09f, y, 0}, {0.1f, 0.1f, 0.025f});
    }
    return mk.parts;
}

}  // namespace

const std::vector<ModelPart>* objectModel(std::string_view name) {
    static const std::map<std::string, std::vector<ModelPart>, std::less<>> models = {
        {"car", car()}, {"bomb", bomb()}, {"clock", clock()}};
    auto it = models.find(name);
    return it == models.end() ? nullptr : &it->second;
}

}  // namespace vr::render
