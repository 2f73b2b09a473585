#pragma once
// The rider-animation component on the rider ("cyclist"). It takes a stunt
// by name and fires the matching trigger on the rider's Animator; each frame
// it reads the riding signals (crash, reverse, restart, lean) from a feed the
// riding code provides, leans the rider, and swaps to a rag-doll pose on a
// crash and back on restart. Everything it does is recorded.
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/object.hpp"

namespace vr::rider {

// What the rider reacts to, read once a frame.
struct RiderSignals {
    bool crashed = false;
    bool reverse = false;
    bool restart = false;            // restart request: leave the rag-doll
    float horizontal = 0;            // steering, -1..1
    float horizontalMassShift = 0;   // sideways lean, -1..1
};

// Implemented by a riding behaviour (alongside Behaviour) that knows these values.
class RiderFeed {
public:
    virtual ~RiderFeed() = default;
    virtual RiderSignals riderSignals() const = 0;
};

class RiderAnimation : public Behaviour {
    VR_CLASS(RiderAnimation)
    VR_CLONABLE(RiderAnimation)

    // The feed's behaviour; when empty, the first RiderFeed in the loaded scenes.
    Ref<Behaviour> feed;
    Ref<SceneObject> animatedRider;  // shown while riding (default: none)
    Ref<SceneObject> ragdoll;        // shown after a crash (default: none)
    float maxLean = 20;              // degrees of body roll at full steering

    // Fires the trigger of a stunt: "bannyhope" -> "bunnyHop"; "manual",
    // "backflip360", "rightflip180" -> the same name. Unknown names are logged.
    void PlayStunt(std::string name);
    static std::string_view triggerFor(std::string_view stunt);

    bool ragdollActive() const { return ragdollOn_; }
    bool reversing() const { return reverse_; }
    float lean() const { return lean_; }  // degrees, positive to the right

    // Trigger names fired, in order ("bunnyHop", "crash", "restart"...).
    const std::vector<std::string>& fired() const { return fired_; }
    void clearRecord() { fired_.clear(); }

    void onFrame() override;

private:
    void fire(std::string_view trigger);
    void setRagdoll(bool on);
    bool ragdollOn_ = false;
    bool wasCrashed_ = false;
    bool reverse_ = false;
    float lean_ = 0;
    std::vector<std::string> fired_;
};

}  // namespace vr::rider
