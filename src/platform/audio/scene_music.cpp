/*
 * Keeps one music player alive across scene loads and crossfades between its two sources. A
 * starting scene calls request(), which hands the new loop to the idle source; onFrame() then
 * raises that source and fades the other until it stops.
 */
#include "platform/audio/scene_music.hpp"

#include <algorithm>

namespace vr::audio {

void SceneMusic::onStart() { MusicPlayer::of(runtime()).request(loop, volume); }

MusicPlayer& MusicPlayer::of(Runtime& rt) {
    if (SceneObject* o = rt.findIncludingInactive("Music"))
        if (MusicPlayer* p = o->get<MusicPlayer>()) return *p;
    SceneObject* o = rt.create("Music");
    rt.keepAcrossLoads(o);
    auto* player = o->add<MusicPlayer>();
    for (auto& s : player->sources_) {
        s = o->add<AudioSource>();
        s->loop = true;
        s->volume = 0;
        s->group = MixGroup::Music;
    }
    return *player;
}

void MusicPlayer::request(const AudioClip* loop, float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    // The volume is stored first, so asking for the same loop again changes its level without
    // restarting it.
    if (loop == wanted_) return;
    wanted_ = loop;
    active_ = 1 - active_;  // the other source takes the new loop; the old one fades out
    if (AudioSource* s = sources_[active_].get()) {
        s->stop();
        s->clip = loop;
        s->volume = 0;
    }
}

void MusicPlayer::onFrame() {
    // Unscaled time keeps fades moving whatever the game's time scale.
    float step = runtime().unscaledDeltaTime() / kFadeSeconds;
    for (int i = 0; i < 2; ++i) {
        AudioSource* s = sources_[i].get();
        if (!s || !s->isActiveAndEnabled()) continue;
        // With no loop wanted, both sources take the fading branch, so a null request fades to
        // silence.
        if (i == active_ && wanted_) {
            if (!s->isPlaying()) s->play();  // waits for the source to be enabled
            s->volume = std::min(volume_, s->volume + step * std::max(volume_, 0.01f));
            if (s->volume > volume_) s->volume = volume_;
        } else if (s->isPlaying()) {
            s->volume = std::max(0.0f, s->volume - step * 0.5f);
            if (s->volume <= 0) s->stop();
        }
    }
}

VR_OPERATIONS(SceneMusic) {}
VR_OPERATIONS(MusicPlayer) {}

}  // namespace vr::audio
