#pragma once
// The input service: keys (keyboard and emulated), named axes, the pointer
// and touches, and the device's roll for the tilt rig.
//
// Whatever feeds it (the window, the scenario runner, on-screen buttons)
// takes effect in the next input phase (frame step 3): a key that went down
// since the last one reads as pressed for exactly that frame; one that went up
// reads as released for that frame. Held state is the union of all sources.
//
// Axes: "Horizontal" (arrows, A/D), "Vertical" (arrows, W/S), each moved
// toward the keys at 3 per second like a stick; "Mouse X" / "Mouse Y" (mouse
// movement this frame x 0.1). A named axis reads the largest in magnitude of
// the keyboard, the value set for it (on-screen steering, scripts) and the
// enabled tilt rigs bound to it.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/input/keys.hpp"
#include "platform/runtime/runtime.hpp"

namespace vr::input {

class TiltRig;
class DesktopKeys;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{};       // screen pixels, lower-left origin
    Vec2 deltaPosition{};  // since the last frame
    TouchPhase phase = TouchPhase::Began;
};

// A pointer change, in the order it happened; the UI system delivers them.
struct PointerEvent {
    enum class Kind { Down, Move, Up } kind;
    int pointerId;
    Vec2 position;
};

// Where a held key comes from; a key is held while any source holds it.
enum class KeySource { Keyboard, OnScreen, Script };

class Input : public System {
public:
    static Input& of(Runtime& rt);  // installed on first use
    static Input& current() { return of(Runtime::current()); }
    explicit Input(Runtime& rt);
    ~Input() override;

    // ---- feeding
    void keyDown(Key k, KeySource src = KeySource::Keyboard);
    void keyUp(Key k, KeySource src = KeySource::Keyboard);
    void releaseAll(KeySource src);
    // A value held on a named axis until changed; 0 clears it.
    void setAxis(std::string_view name, float value);
    // Adds to / removes from the held on-screen contributions of an axis
    // (two steering buttons held at once cancel out).
    void holdAxis(std::string_view name, float value);
    void releaseAxis(std::string_view name, float value);
    // Makes a held axis's entry, at 0, ahead of its first hold (an on-screen
    // button as it is enabled), so a press in play takes no room.
    void prepareAxis(std::string_view name);
    // Pointer: the mouse (id 0) on a desktop; touches on a mobile platform.
    void pointerDown(Vec2 pos, int id = 0);
    void pointerMove(Vec2 pos, int id = 0);
    void pointerUp(Vec2 pos, int id = 0);
    // Device roll, -1 (full left) .. 1 (full right).
    void setDeviceRoll(float roll);
    void setMobilePlatform(bool on);
    // A key held already, without a press this frame (a run that starts
    // with it held).
    void holdKey(Key k, KeySource src);
    // Where the keyboard's smoothing of an axis stands (0 "Horizontal", 1 "Vertical").
    void setKeyboardSmoothing(int axis, float value);
    // Outside input standing now, as feeds that bring a fresh service to the
    // same state (held keys, set axes, roll, platform, queued pointer events).
    void heldFeeds(std::vector<Feed>& out) const;

    // ---- queries (what the game reads)
    bool getKey(Key k) const;      // held
    bool getKeyDown(Key k) const;  // went down for this frame
    bool getKeyUp(Key k) const;    // went up for this frame
    float getAxis(std::string_view name) const;
    float getAxisRaw(std::string_view name) const;  // without the keyboard's smoothing
    Vec2 mousePosition() const { return mouse_; }
    bool getMouseButton(int b) const { return b == 0 && mouseHeld_; }
    bool getMouseButtonDown(int b) const { return b == 0 && mouseDown_; }
    bool getMouseButtonUp(int b) const { return b == 0 && mouseUp_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    // Raises the runtime's error when i is out of range.
    Touch getTouch(int i) const;
    bool isMobilePlatform() const { return mobile_; }
    float deviceRoll() const { return roll_; }
    // Pointer events latched for this frame, in order.
    const std::vector<PointerEvent>& pointerEvents() const { return frameEvents_; }

    // Tilt rigs register while enabled.
    void addTiltRig(TiltRig* rig);
    void removeTiltRig(TiltRig* rig);
    // Desktop key bindings register while enabled; the UI system presses their objects.
    void addDesktopKeys(DesktopKeys* d);
    void removeDesktopKeys(DesktopKeys* d);
    // The live bindings into out (cleared first): a caller's list it may keep between frames.
    void desktopKeys(std::vector<DesktopKeys*>& out) const;

    void inputPhase() override;

private:
    static constexpr size_t kKeys = static_cast<size_t>(Key::Count);
    struct KeyState {
        uint8_t sources = 0;      // bit per KeySource
        bool wentDown = false;    // since the last latch
        bool wentUp = false;
        bool downThisFrame = false;
        bool upThisFrame = false;
    };
    struct Pointer {
        int id;
        Vec2 position;
        Vec2 lastFramePosition;
        bool began;
        bool ended;
    };
    bool fed(Feed::Kind kind, Key k, KeySource src);
    float keyboardTarget(std::string_view axis) const;
    float tiltValue(std::string_view axis) const;

    Runtime& rt_;
    std::array<KeyState, kKeys> keys_{};
    std::unordered_map<std::string, float> set_;
    std::unordered_map<std::string, float> held_;
    float smoothH_ = 0, smoothV_ = 0;
    float mouseX_ = 0, mouseY_ = 0;
    Vec2 mouse_{}, mouseLatched_{};
    bool mouseHeld_ = false, mouseDown_ = false, mouseUp_ = false;
    bool mouseWentDown_ = false, mouseWentUp_ = false;
    std::vector<Pointer> pointers_;
    std::vector<Touch> touches_;
    std::vector<PointerEvent> queued_, frameEvents_;
    std::vector<Ref<TiltRig>> rigs_;
    std::vector<Ref<DesktopKeys>> desktop_;
    float roll_ = 0;
    bool mobile_ = false;
};

// Shorthands on the current runtime, for game code.
inline bool getKey(Key k) { return Input::current().getKey(k); }
inline bool getKeyDown(Key k) { return Input::current().getKeyDown(k); }
inline bool getKeyUp(Key k) { return Input::current().getKeyUp(k); }
inline float getAxis(std::string_view name) { return Input::current().getAxis(name); }
inline Vec2 mousePosition() { return Input::current().mousePosition(); }
inline int touchCount() { return Input::current().touchCount(); }
inline Touch getTouch(int i) { return Input::current().getTouch(i); }
inline bool isMobilePlatform() { return Input::current().isMobilePlatform(); }

}  // namespace vr::input
