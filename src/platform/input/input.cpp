/*
 * Collects key, axis, pointer and roll changes and answers the game's queries from them. Held
 * keys, set and held axes and the roll change at once. Press and release edges, keyboard
 * smoothing, mouse movement and touches wait for inputPhase, which must run once per frame to
 * latch them. Changes from outside first pass through the runtime's feed, and a refused one leaves
 * the state as it was. Axis queries pick the strongest contribution instead of adding them up.
 */
#include "platform/input/input.hpp"

#include <algorithm>
#include <cmath>

#include "platform/input/controls.hpp"
#include "platform/services.hpp"

namespace vr::input {
namespace {

constexpr float kAxisSpeed = 3;         // keyboard axes move 3 per second toward the keys
constexpr float kMouseSensitivity = 0.1f;

// One bit per source: Keyboard is 1, OnScreen 2, Script 4, so a key held by the first two has
// sources 3.
uint8_t bit(KeySource s) { return static_cast<uint8_t>(1u << static_cast<unsigned>(s)); }

// Keeps the value with the larger magnitude and its sign. The comparison is strict, so on a tie
// such as 0.5 against -0.5 the one considered first stays.
void consider(float& best, float v) {
    if (std::fabs(v) > std::fabs(best)) best = v;
}

}  // namespace

Input& Input::of(Runtime& rt) {
    return systemService<Input>(rt);
}

Input::Input(Runtime& rt) : rt_(rt) {
    // Touches come and go all through play: room for a hand's worth ahead.
    pointers_.reserve(10);
    queued_.reserve(32);
    frameEvents_.reserve(32);
}
Input::~Input() { rt_.removeSystem(this); }

// ---------------------------------------------------------------- feeding

// On-screen keys follow the controls pressed in the game; every other source is outside input.
bool Input::fed(Feed::Kind kind, Key k, KeySource src) {
    if (src == KeySource::OnScreen) return true;
    return rt_.feed({kind, static_cast<uint8_t>(k), static_cast<int32_t>(src)});
}

void Input::keyDown(Key k, KeySource src) {
    if (k == Key::None || k == Key::Count) return;
    if (!fed(Feed::Kind::KeyDown, k, src)) return;
    KeyState& ks = keys_[static_cast<size_t>(k)];
    // Only the first source to hold the key makes a press; another joining later adds its bit
    // without a second getKeyDown.
    if (ks.sources == 0) ks.wentDown = true;
    ks.sources |= bit(src);
}

void Input::keyUp(Key k, KeySource src) {
    if (k == Key::None || k == Key::Count) return;
    KeyState& ks = keys_[static_cast<size_t>(k)];
    // A source that isn't holding the key has nothing to release. Testing this before the feed
    // lets releaseAll sweep all keys while feeding only real releases.
    if (!(ks.sources & bit(src))) return;
    if (!fed(Feed::Kind::KeyUp, k, src)) return;
    ks.sources &= static_cast<uint8_t>(~bit(src));
    // The release edge waits for the last source: with sources at 3, the keyboard letting go
    // leaves 2 and the key stays held.
    if (ks.sources == 0) ks.wentUp = true;
}

void Input::releaseAll(KeySource src) {
    for (size_t i = 0; i < kKeys; ++i) keyUp(static_cast<Key>(i), src);
}

void Input::holdKey(Key k, KeySource src) {
    if (k == Key::None || k == Key::Count) return;
    if (!fed(Feed::Kind::KeyHeld, k, src)) return;
    // Sets the bit without wentDown, so getKey turns true while getKeyDown stays false.
    keys_[static_cast<size_t>(k)].sources |= bit(src);
}

void Input::setKeyboardSmoothing(int axis, float value) {
    if (!std::isfinite(value) || !rt_.feed({Feed::Kind::AxisSmooth, static_cast<uint8_t>(axis != 0), 0, value})) return;
    (axis == 0 ? smoothH_ : smoothV_) = mathf::clamp(value, -1.0f, 1.0f);
}

void Input::setAxis(std::string_view name, float value) {
    // Only these two axes have a feed code. A value for another name is stored without passing
    // through the feed.
    const int code = name == "Horizontal" ? 0 : name == "Vertical" ? 1 : -1;
    if (code >= 0 && !rt_.feed({Feed::Kind::Axis, static_cast<uint8_t>(code), 0, value})) return;
    // Zero and non-finite values drop the entry, so the axis falls back to its other
    // contributions.
    if (!std::isfinite(value) || value == 0) {
        set_.erase(std::string(name));
        return;
    }
    set_[std::string(name)] = mathf::clamp(value, -1.0f, 1.0f);
}

void Input::holdAxis(std::string_view name, float value) {
    // The sum is kept unclamped and limited only when read. Two buttons pushing 1 give 2, which
    // reads as 1, and releasing one still leaves 1; a sum clamped here would drop to 0.
    if (std::isfinite(value)) held_[std::string(name)] += value;
}

void Input::prepareAxis(std::string_view name) {
    held_.try_emplace(std::string(name), 0.0f);
}

void Input::releaseAxis(std::string_view name, float value) {
    auto it = held_.find(std::string(name));
    if (it == held_.end() || !std::isfinite(value)) return;
    it->second -= value;
    // Back to nothing: the entry stays, at exactly 0, for the next hold.
    if (std::fabs(it->second) < 1e-6f) it->second = 0;
}

void Input::pointerDown(Vec2 pos, int id) {
    // Only queued here: the pointer list, the mouse state and the touches change when inputPhase
    // replays the queue in order.
    if (rt_.feed({Feed::Kind::PointerDown, 0, id, pos.x, pos.y})) queued_.push_back({PointerEvent::Kind::Down, id, pos});
}
void Input::pointerMove(Vec2 pos, int id) {
    if (rt_.feed({Feed::Kind::PointerMove, 0, id, pos.x, pos.y})) queued_.push_back({PointerEvent::Kind::Move, id, pos});
}
void Input::pointerUp(Vec2 pos, int id) {
    if (rt_.feed({Feed::Kind::PointerUp, 0, id, pos.x, pos.y})) queued_.push_back({PointerEvent::Kind::Up, id, pos});
}

void Input::setDeviceRoll(float roll) {
    if (!std::isfinite(roll)) return;
    // Clamped before the comparison below, so 1.5 followed by 2 counts as one change to 1.
    roll = mathf::clamp(roll, -1.0f, 1.0f);
    // The window sets the roll every frame: only a change is news.
    if (roll == roll_ || !rt_.feed({Feed::Kind::Roll, 0, 0, roll})) return;
    roll_ = roll;
}

void Input::setMobilePlatform(bool on) {
    // isMobilePlatform answers with the new value at once, but the touch list follows at the next
    // inputPhase.
    if (on != mobile_ && rt_.feed({Feed::Kind::Mobile, static_cast<uint8_t>(on)})) mobile_ = on;
}

void Input::heldFeeds(std::vector<Feed>& out) const {
    // On-screen holds are left out of the feeds, since fed doesn't count them as outside input.
    for (size_t i = 0; i < kKeys; ++i) {
        const KeyState& ks = keys_[i];
        const auto code = static_cast<uint8_t>(i);
        // A press or a release not yet latched is fed as one, so the next frame sees it.
        for (KeySource src : {KeySource::Keyboard, KeySource::Script})
            if (ks.sources & bit(src))
                out.push_back({ks.wentDown ? Feed::Kind::KeyDown : Feed::Kind::KeyHeld, code, static_cast<int32_t>(src)});
        if (ks.sources == 0 && ks.wentUp) {
            const auto src = static_cast<int32_t>(KeySource::Keyboard);
            // The hold has to come before the release, because keyUp ignores a key that no source
            // holds.
            out.push_back({Feed::Kind::KeyHeld, code, src});
            out.push_back({Feed::Kind::KeyUp, code, src});
        }
    }
    if (smoothH_ != 0) out.push_back({Feed::Kind::AxisSmooth, 0, 0, smoothH_});
    if (smoothV_ != 0) out.push_back({Feed::Kind::AxisSmooth, 1, 0, smoothV_});
    for (const char* name : {"Horizontal", "Vertical"})
        if (auto it = set_.find(name); it != set_.end())
            out.push_back({Feed::Kind::Axis, static_cast<uint8_t>(name[0] == 'V'), 0, it->second});
    if (roll_ != 0) out.push_back({Feed::Kind::Roll, 0, 0, roll_});
    if (mobile_) out.push_back({Feed::Kind::Mobile, 1});
    for (const PointerEvent& e : queued_) {
        Feed::Kind k = e.kind == PointerEvent::Kind::Down ? Feed::Kind::PointerDown
                       : e.kind == PointerEvent::Kind::Move ? Feed::Kind::PointerMove
                                                            : Feed::Kind::PointerUp;
        out.push_back({k, 0, e.pointerId, e.position.x, e.position.y});
    }
}

// ---------------------------------------------------------------- queries

bool Input::getKey(Key k) const {
    // Key::Count is one past the end of keys_, so it must be turned away before indexing.
    return k != Key::None && k != Key::Count && keys_[static_cast<size_t>(k)].sources != 0;
}
bool Input::getKeyDown(Key k) const {
    return k != Key::None && k != Key::Count && keys_[static_cast<size_t>(k)].downThisFrame;
}
bool Input::getKeyUp(Key k) const {
    return k != Key::None && k != Key::Count && keys_[static_cast<size_t>(k)].upThisFrame;
}

float Input::keyboardTarget(std::string_view axis) const {
    // Opposite directions cancel to 0, while two keys for the same direction, such as D and the
    // right arrow, still give 1.
    if (axis == "Horizontal")
        return (getKey(Key::RightArrow) || getKey(Key::D) ? 1.0f : 0.0f) -
               (getKey(Key::LeftArrow) || getKey(Key::A) ? 1.0f : 0.0f);
    if (axis == "Vertical")
        return (getKey(Key::UpArrow) || getKey(Key::W) ? 1.0f : 0.0f) -
               (getKey(Key::DownArrow) || getKey(Key::S) ? 1.0f : 0.0f);
    return 0;
}

float Input::tiltValue(std::string_view axis) const {
    float best = 0;
    // A reference whose rig is gone yields null and is skipped; the next add or remove clears it
    // out.
    for (const auto& r : rigs_)
        if (TiltRig* rig = r.get(); rig && rig->axis == axis) consider(best, rig->value());
    return best;
}

float Input::getAxis(std::string_view name) const {
    // Contributions compete by magnitude: with the keyboard smoothed to 0.4 and a set value of
    // -0.7, the axis reads -0.7. With none present it reads 0.
    float best = 0;
    if (name == "Horizontal") consider(best, smoothH_);
    else if (name == "Vertical") consider(best, smoothV_);
    else if (name == "Mouse X") consider(best, mouseX_);
    else if (name == "Mouse Y") consider(best, mouseY_);
    std::string key(name);
    if (auto it = set_.find(key); it != set_.end()) consider(best, it->second);
    if (auto it = held_.find(key); it != held_.end()) consider(best, mathf::clamp(it->second, -1.0f, 1.0f));
    consider(best, tiltValue(name));
    return best;
}

float Input::getAxisRaw(std::string_view name) const {
    // Takes the keys' target of -1, 0 or 1 directly, so a key press shows in full without the ramp
    // that getAxis goes through.
    float best = keyboardTarget(name);
    std::string key(name);
    if (auto it = set_.find(key); it != set_.end()) consider(best, it->second);
    if (auto it = held_.find(key); it != held_.end()) consider(best, mathf::clamp(it->second, -1.0f, 1.0f));
    consider(best, tiltValue(name));
    if (name == "Mouse X") consider(best, mouseX_);
    if (name == "Mouse Y") consider(best, mouseY_);
    return best;
}

Touch Input::getTouch(int i) const {
    // The list is empty when the last latch ran with the mobile platform off, so every index
    // raises then.
    if (i < 0 || i >= touchCount()) raise("touch index " + std::to_string(i) + " out of range (" + std::to_string(touchCount()) + " touches)");
    return touches_[static_cast<size_t>(i)];
}

// ---------------------------------------------------------------- registration

void Input::addTiltRig(TiltRig* rig) {
    // Removing first keeps a rig from being listed twice if it is added again.
    removeTiltRig(rig);
    rigs_.emplace_back(rig);
}
void Input::removeTiltRig(TiltRig* rig) {
    std::erase_if(rigs_, [rig](const Ref<TiltRig>& r) { return !r || r.get() == rig; });
}
void Input::addDesktopKeys(DesktopKeys* d) {
    removeDesktopKeys(d);
    desktop_.emplace_back(d);
}
void Input::removeDesktopKeys(DesktopKeys* d) {
    std::erase_if(desktop_, [d](const Ref<DesktopKeys>& r) { return !r || r.get() == d; });
}
void Input::desktopKeys(std::vector<DesktopKeys*>& out) const {
    out.clear();
    for (const auto& r : desktop_)
        if (DesktopKeys* d = r.get()) out.push_back(d);
}

// ---------------------------------------------------------------- the latch

void Input::inputPhase() {
    for (KeyState& ks : keys_) {
        // The edges gathered since the last latch become this frame's answers and are then
        // cleared, so each lasts one frame. A key tapped between two latches reads as both down
        // and up in the same frame, though getKey is already false.
        ks.downThisFrame = ks.wentDown;
        ks.upThisFrame = ks.wentUp;
        ks.wentDown = ks.wentUp = false;
    }

    float dt = rt_.unscaledDeltaTime();
    auto smooth = [dt](float& v, float target) {
        // From 0.6 with a target of -1 and a dt of 0.02, the value drops to 0 and then moves by
        // 0.06 to -0.06, instead of first working its way back through 0.6.
        if (target != 0 && v != 0 && (target > 0) != (v > 0)) v = 0;  // reversing snaps through the centre
        v = mathf::moveTowards(v, target, kAxisSpeed * dt);
    };
    smooth(smoothH_, keyboardTarget("Horizontal"));
    smooth(smoothV_, keyboardTarget("Vertical"));

    // Touches that ended last frame are gone; the rest are no longer new.
    std::erase_if(pointers_, [](const Pointer& p) { return p.ended; });
    // Done before the events are replayed, so that a touch's delta covers all its moves in this
    // frame.
    for (Pointer& p : pointers_) {
        p.began = false;
        p.lastFramePosition = p.position;
    }
    mouseDown_ = mouseUp_ = false;
    frameEvents_.swap(queued_);  // both keep their room
    // After the swap this holds the previous frame's events, which must not be replayed.
    queued_.clear();
    for (const PointerEvent& e : frameEvents_) {
        auto it = std::find_if(pointers_.begin(), pointers_.end(), [&](const Pointer& p) { return p.id == e.pointerId; });
        switch (e.kind) {
            case PointerEvent::Kind::Down:
                // A new pointer starts with both positions equal, so its delta counts only
                // movement after the press.
                if (it == pointers_.end()) pointers_.push_back({e.pointerId, e.position, e.position, true, false});
                else *it = {e.pointerId, e.position, e.position, true, false};
                if (e.pointerId == 0) mouseHeld_ = mouseDown_ = true;
                break;
            case PointerEvent::Kind::Move:
                // A move without a press makes no pointer, yet for id 0 the mouse position below
                // still follows it.
                if (it != pointers_.end()) it->position = e.position;
                break;
            case PointerEvent::Kind::Up:
                if (it != pointers_.end()) {
                    it->position = e.position;
                    // The pointer is only marked here, so the touch list can still report it as
                    // ended; the next inputPhase erases it.
                    it->ended = true;
                }
                if (e.pointerId == 0) {
                    mouseHeld_ = false;
                    mouseUp_ = true;
                }
                break;
        }
        if (e.pointerId == 0) mouse_ = e.position;
    }
    // Net movement from latch to latch: going from x 100 to 130 gives 3. The latched position is
    // updated only after both axes are computed.
    mouseX_ = (mouse_.x - mouseLatched_.x) * kMouseSensitivity;
    mouseY_ = (mouse_.y - mouseLatched_.y) * kMouseSensitivity;
    mouseLatched_ = mouse_;

    // Rebuilt from the pointers every frame. With the mobile platform off it stays empty, though
    // the pointers are still tracked.
    touches_.clear();
    if (mobile_) {
        for (const Pointer& p : pointers_) {
            Touch t;
            t.fingerId = p.id;
            t.position = p.position;
            t.deltaPosition = p.position - p.lastFramePosition;
            if (p.began) t.phase = TouchPhase::Began;
            else if (p.ended) t.phase = TouchPhase::Ended;
            else if (t.deltaPosition.x != 0 || t.deltaPosition.y != 0) t.phase = TouchPhase::Moved;
            else t.phase = TouchPhase::Stationary;
            touches_.push_back(t);
        }
    }
}

}  // namespace vr::input
