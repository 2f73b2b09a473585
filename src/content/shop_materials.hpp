#pragma once
// The materials the shop dresses: every rider and bicycle model, in the menu
// and in play, holds one of these two so the chosen texture shows on all of
// them. They live for the whole process.
#include <memory>

#include "platform/visual/renderer.hpp"

namespace vr::content {

std::shared_ptr<visual::Material> riderMaterial();
std::shared_ptr<visual::Material> bicycleMaterial();

}  // namespace vr::content
