#pragma once
// The audio model: clips by name, sources on scene objects, and the global
// listener (volume and pause). Headless it records what played; a backend
// (the window build's mixer) can be attached to hear it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/runtime.hpp"

namespace vr::audio {

struct AudioClip {
    std::string name;
    float length = 1;  // seconds
};

// The clip of that name; the same pointer for the same name, for the life of
// the process. Its length is that of the sound the game makes for the name
// (platform/audio/synth.hpp), unless the first request names one.
const AudioClip* clip(std::string_view name);
const AudioClip* clip(std::string_view name, float length);

// Where a source's sound goes in the mix: the music ducks while effects
// play; the world (riding, traffic, ambience) neither ducks nor is ducked.
enum class MixGroup { Effects, Music, World };

class AudioSource : public Behaviour {
    VR_CLASS(AudioSource)
    VR_CLONABLE(AudioSource)

    const AudioClip* clip = nullptr;  // for play()
    float volume = 1;                 // 0..1
    float pitch = 1;
    bool loop = false;
    bool playOnAwake = false;
    bool mute = false;
    bool ignoreListenerPause = false;
    float panStereo = 0;  // -1 left .. 1 right
    MixGroup group = MixGroup::Effects;

    void play();
    void stop();  // stops the clip and every one-shot
    // Plays a clip once over whatever else plays, at volume x volumeScale.
    // A null clip is logged and ignored.
    void playOneShot(const AudioClip* c, float volumeScale = 1.0f);
    // True while the clip or any one-shot of this source still plays
    // (a paused listener holds them where they are).
    bool isPlaying() const;
    float time() const { return clipTime_; }  // seconds into the clip

    void Play() { play(); }
    void Stop() { stop(); }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class AudioSystem;
    void advance(float dt);
    bool canPlay(const AudioClip* c, const char* what) const;
    bool clipPlaying_ = false;
    float clipTime_ = 0;
    // Seconds left of the one-shot that ends last: all count down together,
    // so it alone says whether any still plays (and a list would allocate).
    float oneShotLeft_ = 0;
    bool oneShotPlaying_ = false;
    uint64_t listing_ = 0;  // its entry in the system's list while enabled; 0: none
};

// What played: one record per play() or playOneShot().
struct PlayRecord {
    uint64_t frame;
    std::string object;  // the source's object
    std::string clip;
    float volume;        // source volume x scale (before the listener)
    bool oneShot;
    bool audible;        // listener not paused, listener volume and source volume above 0, not muted
};

// Receives what the model does; the window build's mixer implements it.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void play(const AudioSource& src, const AudioClip& c, float volume, bool loop, bool oneShot) = 0;
    virtual void stop(const AudioSource& src) = 0;
    virtual void listenerChanged(float volume, bool paused) = 0;
};

class AudioSystem : public System {
public:
    static AudioSystem& of(Runtime& rt);  // installed on first use
    static AudioSystem& current() { return of(Runtime::current()); }
    explicit AudioSystem(Runtime& rt);
    ~AudioSystem() override;

    float listenerVolume() const { return volume_; }
    void setListenerVolume(float v);  // clamped to 0..1
    bool listenerPaused() const { return paused_; }
    void setListenerPaused(bool on);

    // Recent plays (platform/runtime/history.hpp).
    const std::vector<PlayRecord>& played() const { return played_; }
    static constexpr size_t kPlayedKept = 2000;
    size_t countPlayed(std::string_view clipName) const;
    void clearRecord() { played_.clear(); }

    void setBackend(std::shared_ptr<AudioBackend> b) { backend_ = std::move(b); }
    AudioBackend* backend() const { return backend_.get(); }

    void endFrame() override;  // advances playing sounds by the real frame time

private:
    friend class AudioSource;
    void record(const AudioSource& s, const AudioClip& c, float volume, bool oneShot);
    Runtime& rt_;
    // The enabled sources in the order they were enabled. A source switched
    // off leaves its entry behind, closed up at the end of the frame: a scene
    // unloading its thousand sources costs each one the same.
    struct Listed {
        Ref<AudioSource> source;
        uint64_t listing;  // the source's listing_ when it was put here
    };
    std::vector<Listed> sources_;
    uint64_t listings_ = 0;
    std::vector<Ref<AudioSource>> advancing_;  // scratch of endFrame, kept between frames
    std::vector<PlayRecord> played_;
    std::shared_ptr<AudioBackend> backend_;
    float volume_ = 1;
    bool paused_ = false;
};

// The global listener of the current runtime.
inline float listenerVolume() { return AudioSystem::current().listenerVolume(); }
inline void setListenerVolume(float v) { AudioSystem::current().setListenerVolume(v); }
inline bool listenerPaused() { return AudioSystem::current().listenerPaused(); }
inline void setListenerPaused(bool on) { AudioSystem::current().setListenerPaused(on); }

}  // namespace vr::audio
