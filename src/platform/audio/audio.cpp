/*
 * Keeps account of what sounds: a source tracks the time of its own clip and one-shots, while the
 * system logs each start and passes it to a backend if one is attached. Starting a sound goes
 * through canPlay() and then record(); endFrame() later moves the enabled sources on by real time.
 * The two share a listing number, handed out on enabling, by which endFrame() tells current list
 * entries from stale ones.
 */
#include "platform/audio/audio.hpp"
#include "platform/services.hpp"
#include "platform/audio/synth.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/runtime/history.hpp"

namespace vr::audio {

const AudioClip* clip(std::string_view name) { return clip(name, clipSeconds(name)); }

// The length counts only on the first request for a name; later ones get the existing clip
// whatever they ask for. A length that is zero, negative or not finite becomes 1 second.
const AudioClip* clip(std::string_view name, float length) {
    // Clips live for the whole process, so the pointers scenes hold never dangle.
    static std::unordered_map<std::string, std::unique_ptr<AudioClip>> clips;
    std::string key(name);
    auto it = clips.find(key);
    if (it != clips.end()) return it->second.get();
    auto c = std::make_unique<AudioClip>(AudioClip{key, std::isfinite(length) && length > 0 ? length : 1.0f});
    const AudioClip* raw = c.get();
    clips.emplace(std::move(key), std::move(c));
    return raw;
}

// ---------------------------------------------------------------- AudioSource

VR_OPERATIONS(AudioSource) {
    ops.add("Play", &AudioSource::Play);
    ops.add("Stop", &AudioSource::Stop);
}

bool AudioSource::canPlay(const AudioClip* c, const char* what) const {
    if (!c) log::warn(objectName() + "/AudioSource: " + what + " without a clip");
    else if (!isActiveAndEnabled()) log::warn(objectName() + "/AudioSource: cannot play while disabled");
    return c && isActiveAndEnabled();
}

// Playing again restarts the clip from zero and leaves running one-shots alone.
void AudioSource::play() {
    if (!canPlay(clip, "play")) return;
    clipPlaying_ = true;
    clipTime_ = 0;
    AudioSystem::of(object()->runtime()).record(*this, *clip, volume, false);
}

void AudioSource::stop() {
    // Read before the flags are cleared, so the backend hears of a stop only when something was
    // playing.
    bool was = isPlaying();
    clipPlaying_ = false;
    clipTime_ = 0;
    oneShotPlaying_ = false;
    if (was)
        if (AudioBackend* b = AudioSystem::of(object()->runtime()).backend()) b->stop(*this);
}

void AudioSource::playOneShot(const AudioClip* c, float volumeScale) {
    if (!canPlay(c, "one-shot")) return;
    // A pitch near zero would make the length endless, so it counts as 1. A 2 s clip at pitch -2
    // lasts 1 s.
    float p = std::fabs(pitch) > 1e-3f ? std::fabs(pitch) : 1.0f;
    const float length = c->length / p;
    oneShotLeft_ = oneShotPlaying_ ? std::max(oneShotLeft_, length) : length;
    oneShotPlaying_ = true;
    AudioSystem::of(object()->runtime()).record(*this, *c, volume * volumeScale, true);
}

bool AudioSource::isPlaying() const { return clipPlaying_ || oneShotPlaying_; }

void AudioSource::advance(float dt) {
    float p = std::fabs(pitch) > 1e-3f ? std::fabs(pitch) : 1.0f;
    if (clipPlaying_ && clip) {
        clipTime_ += dt * p;
        if (clipTime_ >= clip->length) {
            // Keeps the overshoot so loops stay in time: 1.05 s into a 1 s clip becomes 0.05.
            if (loop) clipTime_ = std::fmod(clipTime_, clip->length);
            else {
                clipPlaying_ = false;
                clipTime_ = 0;
            }
        }
    }
    if (oneShotPlaying_) {
        // Not scaled by pitch, since playOneShot() already divided the length by it.
        oneShotLeft_ -= dt;
        oneShotPlaying_ = oneShotLeft_ > 0;
    }
}

void AudioSource::onEnable() {
    AudioSystem& sys = AudioSystem::of(object()->runtime());
    // A fresh number on each enabling outdates any entry left from before. Switched off as 5 and
    // on again as 6, the source keeps only entry 6.
    listing_ = ++sys.listings_;
    sys.sources_.push_back({this, listing_});
    if (playOnAwake && clip && !clipPlaying_) play();
}

void AudioSource::onDisable() {
    stop();
    // Numbers start at 1, so 0 matches no entry and endFrame() drops the old one.
    listing_ = 0;
}

void AudioSource::onDestroy() { onDisable(); }

// ---------------------------------------------------------------- AudioSystem

AudioSystem& AudioSystem::of(Runtime& rt) {
    return systemService<AudioSystem>(rt);
}

AudioSystem::AudioSystem(Runtime& rt) : rt_(rt) {}
AudioSystem::~AudioSystem() { rt_.removeSystem(this); }

void AudioSystem::setListenerVolume(float v) {
    // A NaN is ignored, leaving the previous volume in force.
    if (std::isnan(v)) return;
    volume_ = mathf::clamp01(v);
    if (backend_) backend_->listenerChanged(volume_, paused_);
}

void AudioSystem::setListenerPaused(bool on) {
    paused_ = on;
    if (backend_) backend_->listenerChanged(volume_, paused_);
}

size_t AudioSystem::countPlayed(std::string_view clipName) const {
    return static_cast<size_t>(
        std::count_if(played_.begin(), played_.end(), [&](const PlayRecord& r) { return r.clip == clipName; }));
}

// Silent plays are logged too, with audible false, and still reach the backend.
void AudioSystem::record(const AudioSource& s, const AudioClip& c, float volume, bool oneShot) {
    bool audible = !s.mute && volume > 0 && volume_ > 0 && (!paused_ || s.ignoreListenerPause);
    constexpr size_t kMaxRecords = 10000;
    if (played_.size() >= kMaxRecords) played_.erase(played_.begin(), played_.begin() + kMaxRecords / 2);
    appendToHistory(played_, {rt_.frameCount(), s.objectName(), c.name, volume, oneShot, audible}, kPlayedKept);
    if (backend_) backend_->play(s, c, volume, oneShot ? false : s.loop, oneShot);
}

void AudioSystem::endFrame() {
    float dt = rt_.unscaledDeltaTime();
    // Drops entries whose source is gone, or was disabled since the entry was made.
    std::erase_if(sources_, [](const Listed& e) {
        const AudioSource* s = e.source.get();
        return !s || s->listing_ != e.listing;
    });
    advancing_.clear();  // a source may start others meanwhile
    for (const Listed& e : sources_) advancing_.push_back(e.source);
    for (auto& r : advancing_)
        if (AudioSource* s = r.get(); s && (!paused_ || s->ignoreListenerPause)) s->advance(dt);
}

}  // namespace vr::audio
