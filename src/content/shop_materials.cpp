/*
 * Builds the rider and bicycle materials on first use and hands out the same shared instance on
 * later calls.
 */
#include "content/shop_materials.hpp"

namespace vr::content {

std::shared_ptr<visual::Material> riderMaterial() {
    static const auto m = visual::makeMaterial("Rider", Color::white(), "rider_0");
    return m;
}

std::shared_ptr<visual::Material> bicycleMaterial() {
    static const auto m = visual::makeMaterial("Bicycle", Color::white(), "bicycle_0");
    return m;
}

}  // namespace vr::content
