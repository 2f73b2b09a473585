#pragma once
// Tells the player, once a launch, that progress cannot be saved: when the
// Progress store first reports a failed write (full disk, read-only data
// folder), a system notice goes up over the game. The store itself logs the
// cause and keeps every value in memory, writing them all once a write
// succeeds again.
#include "platform/runtime/runtime.hpp"

namespace vr {

class SaveNotice : public System {
public:
    static constexpr const char* kText = "Progress cannot be saved right now: storage is full or read-only.";

    // Installed with the services (once per runtime).
    static SaveNotice& of(Runtime& rt);
    explicit SaveNotice(Runtime& rt);
    ~SaveNotice() override;

    bool shown() const { return shown_; }
    void endFrame() override;

private:
    Runtime& rt_;
    bool shown_ = false;
};

}  // namespace vr
