/*
 * Turns SDL events and polled device state into keys, pointers, axes and roll on the input
 * service. Events enter through handle, which maps scancodes and pad buttons to keys and gives the
 * mouse and touches pointer numbers; update reads what is polled: sticks, triggers and tilt. Keys
 * from keyboard and pad meet in hold, whose bits per key decide when it goes down or up. While
 * covered returns true, handle swallows keys and buttons, and update releases what was held and
 * then leaves axes and roll alone. Pointers ignore covered and obey pointerFilter instead.
 */
#include "render/sdl_input.hpp"

#include <algorithm>
#include <cmath>

#include "platform/input/controls.hpp"

namespace vr::render {
namespace {

constexpr float kDeadZone = 0.18f;
constexpr float kGravity = 9.80665f;

// Scales a raw axis to -1..1. Travel past the dead zone is stretched to start at 0, so the output
// does not jump at its edge: 0.59 gives (0.59 - 0.18) / 0.82 = 0.5. The clamp is for -32768, which
// divides to just below -1.
float stick(Sint16 v) {
    float f = std::clamp(static_cast<float>(v) / 32767.0f, -1.0f, 1.0f);
    if (std::fabs(f) < kDeadZone) return 0;
    return std::copysign((std::fabs(f) - kDeadZone) / (1 - kDeadZone), f);
}

}  // namespace

SdlInput::SdlInput(Runtime& rt) : rt_(rt), in_(input::Input::of(rt)) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR) == 0) {
        for (int i = 0; i < SDL_NumSensors(); ++i)
            if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
                sensor_ = SDL_SensorOpen(i);
                if (sensor_) break;
            }
    }
    // Touches arrive as touches; the mouse copies SDL makes of them would press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
}

SdlInput::~SdlInput() {
    for (SDL_GameController* p : pads_) SDL_GameControllerClose(p);
    if (sensor_) SDL_SensorClose(sensor_);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR);
}

std::optional<input::Key> SdlInput::keyFor(SDL_Scancode sc) {
    using input::Key;
    // Works by offset, so Key must list A to Z, and Alpha1 to Alpha9 below, in order and without
    // gaps: D is Key::A + 3. SDL places 0 after 9, hence its own case.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return static_cast<Key>(static_cast<int>(Key::A) + (sc - SDL_SCANCODE_A));
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return static_cast<Key>(static_cast<int>(Key::Alpha1) + (sc - SDL_SCANCODE_1));
    switch (sc) {
        case SDL_SCANCODE_0: return Key::Alpha0;
        case SDL_SCANCODE_SPACE: return Key::Space;
        case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: return Key::Return;
        case SDL_SCANCODE_ESCAPE: case SDL_SCANCODE_AC_BACK: return Key::Escape;
        case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
        case SDL_SCANCODE_TAB: return Key::Tab;
        case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT: return Key::RightShift;
        case SDL_SCANCODE_LCTRL: return Key::LeftControl;
        case SDL_SCANCODE_RCTRL: return Key::RightControl;
        case SDL_SCANCODE_LALT: return Key::LeftAlt;
        case SDL_SCANCODE_RALT: return Key::RightAlt;
        case SDL_SCANCODE_LEFT: return Key::LeftArrow;
        case SDL_SCANCODE_RIGHT: return Key::RightArrow;
        case SDL_SCANCODE_UP: return Key::UpArrow;
        case SDL_SCANCODE_DOWN: return Key::DownArrow;
        default: return std::nullopt;
    }
}

std::optional<input::Key> SdlInput::keyFor(SDL_GameControllerButton b) {
    using input::Key;
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: return Key::Space;          // bunny hop
        case SDL_CONTROLLER_BUTTON_B: return Key::X;              // rear brake
        case SDL_CONTROLLER_BUTTON_X: return Key::N;              // back flip
        case SDL_CONTROLLER_BUTTON_Y: return Key::M;              // half turn
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return Key::B;   // hop and shift
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return Key::Alpha2;  // manual
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return Key::P;      // hold
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return Key::C;     // reverse
        case SDL_CONTROLLER_BUTTON_BACK: return Key::R;           // restart the bicycle
        case SDL_CONTROLLER_BUTTON_START: return Key::Escape;     // back / pause
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Key::LeftArrow;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Key::RightArrow;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return Key::UpArrow;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Key::DownArrow;
        default: return std::nullopt;
    }
}

// The input service hears only the change from no holder to some and back. With Space held on the
// keyboard and then the pad, the bits go 1, 3; letting go of the keyboard leaves 2 and sends
// nothing, and the pad's release reaches 0 and sends keyUp.
void SdlInput::hold(input::Key k, Holder who, bool down) {
    uint8_t& h = holders_[static_cast<size_t>(k)];
    uint8_t before = h;
    h = down ? static_cast<uint8_t>(h | who) : static_cast<uint8_t>(h & ~who);
    if (!before && h) in_.keyDown(k, input::KeySource::Keyboard);
    if (before && !h) in_.keyUp(k, input::KeySource::Keyboard);
}

void SdlInput::releaseAll() {
    for (size_t i = 0; i < holders_.size(); ++i)
        if (holders_[i]) {
            holders_[i] = 0;
            in_.keyUp(static_cast<input::Key>(i), input::KeySource::Keyboard);
        }
    in_.setAxis("Horizontal", 0);
    in_.setAxis("Vertical", 0);
    // The trigger state is forgotten together with its holder bit, so a trigger still pulled at
    // the next uncovered update counts as a change and presses X again.
    padAxes_ = padTrigger_ = false;
}

// SDL counts y from the top, so y is flipped after scaling. In a 400x300 window with an 800x600
// framebuffer, (100, 50) becomes (200, 600 - 100) = (200, 500). An empty window falls back to
// scale 1 instead of dividing by zero.
Vec2 SdlInput::toPixels(float x, float y, int windowW, int windowH, int pixelW, int pixelH) const {
    float sx = windowW > 0 ? static_cast<float>(pixelW) / static_cast<float>(windowW) : 1.0f;
    float sy = windowH > 0 ? static_cast<float>(pixelH) / static_cast<float>(windowH) : 1.0f;
    return {x * sx, static_cast<float>(pixelH) - y * sy};
}

int SdlInput::fingerId(SDL_FingerID f, bool create) {
    for (auto& [id, n] : fingers_)
        if (id == f) return n;
    if (!create) return -1;
    // Pointer ids 1.. for touches (0 is the mouse); reuse the lowest free one.
    int n = 1;
    while (std::any_of(fingers_.begin(), fingers_.end(), [n](const auto& p) { return p.second == n; })) ++n;
    fingers_.push_back({f, n});
    return n;
}

void SdlInput::press(Vec2 p, int id, bool down) {
    auto taken = std::find(filtered_.begin(), filtered_.end(), id);
    if (down) {
        if (pointerFilter && pointerFilter(p, true)) {
            if (taken == filtered_.end()) filtered_.push_back(id);
            return;
        }
        in_.pointerDown(p, id);
        return;
    }
    // A release goes where its press went, so a control held before the filter took over still lets go.
    if (taken != filtered_.end()) {
        // The filter hears a release only if it took the press, and its answer is not used here.
        filtered_.erase(taken);
        if (pointerFilter) pointerFilter(p, false);
        return;
    }
    in_.pointerUp(p, id);
}

void SdlInput::handle(const SDL_Event& e, int windowW, int windowH, int pixelW, int pixelH) {
    bool keyOrButton = e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_CONTROLLERBUTTONDOWN ||
                       e.type == SDL_CONTROLLERBUTTONUP;
    // Releases are swallowed too, so a key held from before relies on releaseAll in update to let
    // go.
    if (keyOrButton && covered && covered()) {
        bool back = (e.type == SDL_KEYDOWN && !e.key.repeat &&
                     (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE || e.key.keysym.scancode == SDL_SCANCODE_AC_BACK)) ||
                    (e.type == SDL_CONTROLLERBUTTONDOWN && e.cbutton.button == SDL_CONTROLLER_BUTTON_START);
        if (back && onBack) onBack();
        return;
    }
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Without this, a key still down after releaseAll would be pressed again by its
            // auto-repeat.
            if (e.key.repeat) break;
            if (auto k = keyFor(e.key.keysym.scancode)) hold(*k, kKeyboard, e.type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            press(toPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y), windowW, windowH, pixelW, pixelH), 0,
                  e.type == SDL_MOUSEBUTTONDOWN);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            mouseX_ = static_cast<float>(e.motion.x);
            in_.pointerMove(toPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), windowW, windowH, pixelW, pixelH), 0);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Only a finger's press may create a number; motion or release of an unknown finger
            // gets -1 and is dropped.
            int id = fingerId(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (id < 0) break;
            // Touch coordinates are 0..1 over the window.
            Vec2 p = toPixels(e.tfinger.x * static_cast<float>(windowW), e.tfinger.y * static_cast<float>(windowH), windowW, windowH, pixelW, pixelH);
            if (e.type == SDL_FINGERDOWN) press(p, id, true);
            else if (e.type == SDL_FINGERMOTION) in_.pointerMove(p, id);
            else {
                press(p, id, false);
                std::erase_if(fingers_, [&](const auto& f) { return f.first == e.tfinger.fingerId; });
            }
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // Here the event carries a device index, but on removal an instance id, which is why
            // removal compares the id of each open pad.
            if (SDL_GameController* p = SDL_GameControllerOpen(e.cdevice.which)) pads_.push_back(p);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            std::erase_if(pads_, [&](SDL_GameController* p) {
                if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p)) != e.cdevice.which) return false;
                SDL_GameControllerClose(p);
                return true;
            });
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (auto k = keyFor(static_cast<SDL_GameControllerButton>(e.cbutton.button)))
                hold(*k, kPad, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        default: break;
    }
}

void SdlInput::update(int windowW) {
    bool nowCovered = covered && covered();
    if (nowCovered && !wasCovered_) releaseAll();
    wasCovered_ = nowCovered;
    if (nowCovered) return;

    // Left stick steers and pedals; the right trigger pedals, the left one brakes.
    float h = 0, v = 0, brake = 0;
    // The largest deflection wins, not the sum: -0.6 against 0.4 stays -0.6.
    auto stronger = [](float a, float b) { return std::fabs(b) > std::fabs(a) ? b : a; };
    for (SDL_GameController* p : pads_) {
        h = stronger(h, stick(SDL_GameControllerGetAxis(p, SDL_CONTROLLER_AXIS_LEFTX)));
        v = stronger(v, -stick(SDL_GameControllerGetAxis(p, SDL_CONTROLLER_AXIS_LEFTY)));
        v = stronger(v, stick(SDL_GameControllerGetAxis(p, SDL_CONTROLLER_AXIS_TRIGGERRIGHT)));
        brake = std::max(brake, stick(SDL_GameControllerGetAxis(p, SDL_CONTROLLER_AXIS_TRIGGERLEFT)));
    }
    // Resting pads leave the axes alone, apart from one last write of 0 after they centre, which
    // padAxes_ remembers is due. Writing 0 each frame would override anything else that sets these
    // axes.
    if (h != 0 || v != 0 || padAxes_) {
        in_.setAxis("Horizontal", h);
        in_.setAxis("Vertical", v);
        padAxes_ = h != 0 || v != 0;
    }
    // Measured after the dead zone, so the trigger must pass about 0.18 + 0.3 * 0.82 = 0.43 of its
    // travel. Only changes go to hold, under the pad's bit, so X on the keyboard stays separate.
    bool braking = brake > 0.3f;
    if (braking != padTrigger_) {
        hold(input::Key::X, kPad, braking);
        padTrigger_ = braking;
    }

    // Tilt: the accelerometer's sideways gravity, else the mouse across the window.
    if (sensor_) {
        float a[3] = {0, 0, 0};
        // Half of gravity along the sensor's x axis already gives full roll, a tilt of about 30
        // degrees. If the read fails, roll_ keeps its last value.
        if (SDL_SensorGetData(sensor_, a, 3) == 0) roll_ = std::clamp(a[0] / (kGravity * 0.5f), -1.0f, 1.0f);
        in_.setDeviceRoll(roll_);
        return;
    }
    bool bound = false;
    for (input::TiltRig* rig : rt_.findBehaviours<input::TiltRig>())
        bound = bound || (rig->isActiveAndEnabled() && rig->rollBindingEnabled());
    // Three quarters across gives 0.75 * 2 - 1 = 0.5. While bound but before the mouse has moved,
    // neither branch runs and the roll stays as it was.
    if (bound && mouseX_ >= 0 && windowW > 0)
        in_.setDeviceRoll(std::clamp(mouseX_ / static_cast<float>(windowW) * 2 - 1, -1.0f, 1.0f));
    else if (!bound)
        in_.setDeviceRoll(0);
}

}  // namespace vr::render
