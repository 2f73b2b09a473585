/*
 * Turns stunt names and per-frame riding signals into Animator triggers, lean and reverse
 * parameters, and a swap between the riding figure and the rag-doll. PlayStunt and setRagdoll both
 * end in fire, which records the trigger whether or not an Animator is found. onFrame compares the
 * crash signal with the previous frame's, so setRagdoll runs on changes only.
 */
#include "platform/rider/rider_animation.hpp"

#include "platform/runtime/runtime.hpp"
#include "platform/ui/animator.hpp"

namespace vr::rider {

VR_OPERATIONS(RiderAnimation) { ops.add("PlayStunt", &RiderAnimation::PlayStunt); }

std::string_view RiderAnimation::triggerFor(std::string_view stunt) {
    if (stunt == "bannyhope") return "bunnyHop";
    if (stunt == "manual" || stunt == "backflip360" || stunt == "rightflip180") return stunt;
    return {};
}

void RiderAnimation::PlayStunt(std::string name) {
    std::string_view trigger = triggerFor(name);
    if (trigger.empty()) {
        log::warn(objectName() + "/RiderAnimation: unknown stunt \"" + name + "\"");
        return;
    }
    fire(trigger);
}

void RiderAnimation::fire(std::string_view trigger) {
    fired_.emplace_back(trigger);
    if (auto* a = object()->getInChildren<ui::Animator>(true)) a->setTrigger(trigger);
}

void RiderAnimation::setRagdoll(bool on) {
    ragdollOn_ = on;
    SceneObject* body = animatedRider.get();
    if (SceneObject* doll = ragdoll.get()) {
        // The doll takes the rider's pose before it is activated, so it appears where the rider
        // was.
        if (on && body) doll->setPositionAndRotation(body->position(), body->rotation());
        doll->setActive(on);
    }
    if (body) body->setActive(!on);
    fire(on ? "crash" : "restart");
}

void RiderAnimation::onFrame() {
    RiderFeed* source = feed.get() ? dynamic_cast<RiderFeed*>(feed.get()) : nullptr;
    // No feed yet: look for one now and then (the bicycle may arrive later).
    if (!source && runtime().frameCount() % 30 == 1) {
        if ((source = runtime().findBehaviour<RiderFeed>())) feed = dynamic_cast<Behaviour*>(source);
    }
    if (!source) return;
    RiderSignals s = source->riderSignals();
    reverse_ = s.reverse;
    // Steering 0.8 plus a shift of 0.5 clamps to 1, so a maxLean of 20 gives 20 degrees, not 26.
    lean_ = mathf::clamp(s.horizontal + s.horizontalMassShift, -1.0f, 1.0f) * maxLean;
    if (auto* a = object()->getInChildren<ui::Animator>(true)) {
        a->setFloat("lean", maxLean != 0 ? lean_ / maxLean : 0);
        a->setBool("reverse", reverse_);
    }
    // Enter on the crash itself; leave on a restart request or once the crash clears.
    if (s.crashed && !wasCrashed_ && !ragdollOn_) setRagdoll(true);
    else if (ragdollOn_ && (s.restart || !s.crashed)) setRagdoll(false);
    // If a restart comes while crashed is still true, this stays true, and the rag-doll cannot
    // return until the crash clears and happens again.
    wasCrashed_ = s.crashed;
}

}  // namespace vr::rider
