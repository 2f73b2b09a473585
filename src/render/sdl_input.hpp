#pragma once
// Feeds SDL's keyboard, mouse, touch, game controller and accelerometer
// into the input service. Mouse and touch reach the on-screen controls as
// pointers (so the accelerator stays held while pressed); the tilt rig gets
// the accelerometer's roll, or the mouse's horizontal position while its
// roll binding is on and there is no accelerometer.
#include <SDL2/SDL.h>

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "platform/input/input.hpp"

namespace vr::render {

class SdlInput {
public:
    explicit SdlInput(Runtime& rt);
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // The sizes map window points to framebuffer pixels (lower-left origin).
    void handle(const SDL_Event& e, int windowW, int windowH, int pixelW, int pixelH);
    // Once a frame, before the runtime's frame: sticks, triggers and tilt.
    void update(int windowW);
    // Lets go of everything held (focus lost).
    void releaseAll();

    bool hasAccelerometer() const { return sensor_ != nullptr; }
    // Sees every pointer press and release first (pixels, lower-left origin);
    // returning true keeps it from the game (a full-screen ad on top).
    std::function<bool(Vec2 position, bool down)> pointerFilter;
    // True while another screen covers the game (a full-screen ad): keys,
    // pad buttons and sticks are kept from the game, whatever was held is
    // let go once it comes up (at the next update), and the back key
    // (Escape) goes to onBack, as a phone's back button goes to the ad.
    std::function<bool()> covered;
    std::function<void()> onBack;
    static std::optional<input::Key> keyFor(SDL_Scancode sc);
    // Keys the controller's buttons stand for.
    static std::optional<input::Key> keyFor(SDL_GameControllerButton b);

private:
    enum Holder : uint8_t { kKeyboard = 1, kPad = 2 };
    void hold(input::Key k, Holder who, bool down);
    Vec2 toPixels(float x, float y, int windowW, int windowH, int pixelW, int pixelH) const;
    int fingerId(SDL_FingerID f, bool create);
    void press(Vec2 p, int id, bool down);

    Runtime& rt_;
    input::Input& in_;
    std::array<uint8_t, static_cast<size_t>(input::Key::Count)> holders_{};
    std::vector<SDL_GameController*> pads_;
    SDL_Sensor* sensor_ = nullptr;
    std::vector<std::pair<SDL_FingerID, int>> fingers_;
    std::vector<int> filtered_;  // pointers whose press the filter took
    float mouseX_ = -1;  // window points; -1 until the mouse moves
    float roll_ = 0;
    bool padAxes_ = false;
    bool padTrigger_ = false;
    bool wasCovered_ = false;
};

}  // namespace vr::render
