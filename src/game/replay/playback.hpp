#pragma once
// Playing a recording back: the run's scene re-simulated from the state it
// started from, frame by frame at the recorded frame times, with the
// recorded outside input fed where it was made. Live input is shut out
// while it plays (Runtime::setPlayback).
#include <optional>
#include <string>

#include "game/replay/replay_file.hpp"
#include "platform/runtime/runtime.hpp"

namespace vr::game::replay {

// Why a recording cannot be re-simulated by this game, or empty.
std::string refusal(const Recording& rec, int sceneCount);

class Playback : public System {
public:
    // Puts the runtime (fresh, its store not opened) where the run started
    // and asks for its scene. Check refusal() first.
    Playback(Runtime& rt, const Recording& rec);
    ~Playback() override;
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

    // Feeds what came before the next recorded frame and returns its time;
    // empty once every recorded frame has run (live input is let in again).
    std::optional<double> nextFrame();
    size_t framesRun() const { return next_; }
    size_t frameCount() const { return rec_.frameTimes.size(); }

    void inputPhase() override;
    void coveredFrame(double) override;

private:
    void feedInFrame();

    Runtime& rt_;
    const Recording& rec_;
    size_t next_ = 0;       // frames started
    size_t feedAt_ = 0;     // next feed to give
};

// Feeds f as the player did (platform services on rt).
void applyFeed(Runtime& rt, const Feed& f);

// Re-simulates rec in rt (fresh, store not opened, a Recorder installed)
// and compares the poses and marks with the recorded ones: empty when every
// sampled step is met within 1 mm, otherwise what differed first.
std::string verify(Runtime& rt, const Recording& rec);

}  // namespace vr::game::replay
