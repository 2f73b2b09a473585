#pragma once
// What reaches the game from outside it (the window, a script, the
// autopilot): keys, axes, the pointer, the device roll, a click, the close
// of a full-screen ad, the app's lifecycle. Every such feed passes through
// Runtime::feed, so a listener can record a run and a playback can feed the
// recorded ones back in their place.
#include <cstdint>

namespace vr {

struct Feed {
    enum class Kind : uint8_t {
        KeyDown,      // code: key, id: source
        KeyUp,        // code: key, id: source
        KeyHeld,      // code: key, id: source; held already when the run began (no press this frame)
        Axis,         // code: axis (0 "Horizontal", 1 "Vertical"), x: value
        AxisSmooth,   // code: axis, x: where the keyboard's smoothing of it stands
        PointerDown,  // id: pointer, x y: screen pixels
        PointerMove,
        PointerUp,
        Roll,         // x: device roll
        Mobile,       // code: 1 a mobile platform
        Click,        // x y: a click at a screen point, delivered at once
        CloseCard,    // the full-screen ad closed by the player
        AppPause,     // code: 1 paused
        AppFocus,     // code: 1 focused
        ClockAdvance, // the UTC clock moved on by id seconds and x microseconds
        Count
    };
    Kind kind = Kind::KeyDown;
    uint8_t code = 0;
    int32_t id = 0;
    float x = 0, y = 0;
};

class FeedListener {
public:
    virtual ~FeedListener() = default;
    // inFrame: made during a frame (by a tool in the input phase or behind a
    // cover); otherwise between frames, taking effect in the next one.
    virtual void fed(const Feed& f, bool inFrame) = 0;
};

}  // namespace vr
