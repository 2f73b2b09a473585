#pragma once
// What the ghost shows, as plain functions: the gap text at a checkpoint or
// the finish, the completion panel's new-best line, and how see-through the
// ghost is by how close it comes to the camera's view of the player.
#include <optional>
#include <string>

#include "platform/runtime/geometry.hpp"

namespace vr::game::ghost {

// Seconds behind (+) or ahead (-) of the best run, to a tenth: "+1.3",
// "-0.8"; a gap that rounds to nothing is "0.0".
std::string formatGap(float seconds);
// Red behind the best run, green ahead of it, white level with it (by the shown tenths).
Color gapColor(float seconds);

// "New best 42.7 s", with "(was 45.1 s)" when there was a best before.
std::string newBestLine(float seconds, std::optional<float> previous);

// How far the ghost is from the line of sight between the camera and the
// player (the segment from `eye` to `player`): beyond the player that is the
// distance to the player, between them the distance to the line.
float sightClearance(Vec3 ghost, Vec3 player, Vec3 eye);

inline constexpr float kOpacity = 0.4f;   // fully shown
inline constexpr float kFadeNear = 1.0f;  // metres of clearance where it is gone
inline constexpr float kFadeFar = 3.0f;   // metres of clearance where it is fully shown
// kOpacity far from the player's line of sight, 0 within kFadeNear of it,
// eased between (no step as it passes).
float opacityAt(float clearance);
inline constexpr float kEndFadeSeconds = 1.0f;  // fading out after the best run's last pose

}  // namespace vr::game::ghost
