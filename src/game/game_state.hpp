#pragma once
// Every mutable static of the game, back to its value at launch. The game
// itself never calls this (its statics live for the app's run, as players
// expect); tests call it between cases so that no case sees another's
// leftovers. A new mutable static of the game belongs in here.
namespace vr::game {

void resetGameState();

}  // namespace vr::game
