#pragma once
// The interface's own sounds, one per scene: a soft press for every button
// click that plays no click sound of its own, a pop for each step of a
// count-up it watches, and a chime when the level-complete panel opens.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/audio.hpp"
#include "platform/runtime/object.hpp"
#include "platform/ui/graphics.hpp"

namespace vr::game {

class UiSounds : public Behaviour {
    VR_CLASS(UiSounds)

    Ref<audio::AudioSource> source;
    const audio::AudioClip* press = nullptr;
    const audio::AudioClip* pop = nullptr;
    const audio::AudioClip* chime = nullptr;
    List<Ref<ui::Text>> countUps;     // texts that count up on a panel
    Ref<SceneObject> completePanel;  // chimes when it opens
    float popEvery = 0.06f;          // s at least between two pops

    void onEnable() override;
    void onDisable() override;
    void onFrame() override;

private:
    void clicked();
    void play(const audio::AudioClip* clip, float volume, float pitch = 1);
    std::vector<std::string> seen_;
    uint64_t subscription_ = 0;
    bool completeShown_ = false;
    float sincePop_ = 1;
    int pops_ = 0;
};

}  // namespace vr::game
