/*
 * Turns button clicks, changing count-up texts and an opening panel into one-shots on a single
 * source. onEnable takes a snapshot of the texts and the panel, and onFrame compares against it,
 * so what is already on screen makes no sound.
 */
#include "game/sound/ui_sounds.hpp"

#include <algorithm>

#include "platform/ui/ui_system.hpp"

namespace vr::game {

void UiSounds::onEnable() {
    subscription_ = ui::UiSystem::of(runtime()).buttonClicked.add(this, [this](ui::Button&) { clicked(); });
    seen_.clear();
    for (const auto& t : countUps) seen_.push_back(t ? t->text : std::string());
    completeShown_ = completePanel && completePanel->activeInHierarchy();
}

void UiSounds::onDisable() { ui::UiSystem::of(runtime()).buttonClicked.remove(subscription_); }

void UiSounds::play(const audio::AudioClip* clip, float volume, float pitch) {
    audio::AudioSource* s = source.get();
    if (!s || !clip || !s->isActiveAndEnabled()) return;
    s->pitch = pitch;
    s->playOneShot(clip, volume);
}

// The game's own click sound already answered this press: no second one.
void UiSounds::clicked() {
    // Read from the newest entry back, stopping at the first one from an earlier frame.
    const auto& played = audio::AudioSystem::of(runtime()).played();
    uint64_t now = runtime().frameCount();
    for (auto it = played.rbegin(); it != played.rend() && it->frame == now; ++it)
        if (it->clip.find("click") != std::string::npos) return;
    play(press, 0.7f);
}

void UiSounds::onFrame() {
    sincePop_ += runtime().unscaledDeltaTime();
    bool counted = false;
    for (size_t i = 0; i < countUps.size() && i < seen_.size(); ++i) {
        ui::Text* t = countUps[i].get();
        if (!t || t->text == seen_[i]) continue;
        // Recorded even while the text is hidden, so opening its panel later does not pop for an
        // old change.
        seen_[i] = t->text;
        counted = counted || t->object()->activeInHierarchy();
    }
    if (counted && sincePop_ >= popEvery) {
        // Each pop a little higher than the last, up to a fifth above.
        play(pop, 0.5f, 1.0f + 0.5f * std::min(1.0f, static_cast<float>(pops_) / 40.0f));
        ++pops_;
        sincePop_ = 0;
    }
    bool shown = completePanel && completePanel->activeInHierarchy();
    if (shown && !completeShown_) play(chime, 0.8f);
    completeShown_ = shown;
}

VR_OPERATIONS(UiSounds) {}

}  // namespace vr::game
