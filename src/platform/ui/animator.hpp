#pragma once
// Animation state driven by named parameters. The runtime keeps the
// parameters and records every trigger fired, in order, for the renderer and
// for tests; the clips themselves belong to the renderer.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/runtime/object.hpp"

namespace vr::ui {

class Animator : public Behaviour {
    VR_CLASS(Animator)
    VR_CLONABLE(Animator)

    struct Fired {
        std::string trigger;
        uint64_t frame;  // runtime frame count when fired
        bool enabled;    // whether the animator was enabled then (a disabled one plays nothing)
    };

    std::string controller;  // animation set name, for the renderer

    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    // True while a trigger is set and no state has consumed it yet.
    bool isTriggerSet(std::string_view name) const;
    // Consumes a pending trigger (the renderer calls it when the transition starts).
    bool consumeTrigger(std::string_view name);

    void setBool(std::string_view name, bool v) { bools_[std::string(name)] = v; }
    bool getBool(std::string_view name) const;
    void setFloat(std::string_view name, float v) { floats_[std::string(name)] = v; }
    float getFloat(std::string_view name) const;
    void setInteger(std::string_view name, int v) { ints_[std::string(name)] = v; }
    int getInteger(std::string_view name) const;
    // Plays a state by name at once.
    void play(std::string_view state);
    void onCreate() override;
    const std::string& currentState() const { return state_; }

    // Scene-callable forms.
    void SetTrigger(std::string name) { setTrigger(name); }
    void ResetTrigger(std::string name) { resetTrigger(name); }
    void Play(std::string state) { play(state); }

    // Recent triggers (platform/runtime/history.hpp).
    const std::vector<Fired>& fired() const { return fired_; }
    static constexpr size_t kFiredKept = 200;
    // Trigger names fired lately, in order.
    std::vector<std::string> firedNames() const;
    void clearRecord() { fired_.clear(); }

private:
    std::vector<Fired> fired_;
    std::vector<std::string> pending_;
    std::unordered_map<std::string, bool> bools_;
    std::unordered_map<std::string, float> floats_;
    std::unordered_map<std::string, int> ints_;
    std::string state_;
};

}  // namespace vr::ui
