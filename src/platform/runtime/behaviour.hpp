#pragma once
// A behaviour is the game's code attached to a scene object. The runtime
// calls its lifecycle, frame, physics-step and contact operations inside a
// guard; everything it overrides is optional.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "platform/runtime/handle.hpp"
#include "platform/runtime/operations.hpp"
#include "platform/runtime/sequence.hpp"

namespace vr {

class SceneObject;
class Runtime;
class Collider;   // platform/physics
struct Contact;   // platform/physics

class Behaviour : public Entity {
public:
    Behaviour() = default;
    Behaviour(const Behaviour& o) : Entity(o), enabled_(o.enabled_) {}
    Behaviour& operator=(const Behaviour&) = delete;
    ~Behaviour() override;

    // A copy for a cloned object (fields as they stand, references unchanged),
    // or null when the class cannot be copied; VR_CLONABLE provides it.
    virtual std::unique_ptr<Behaviour> cloneBehaviour() const { return nullptr; }

    // The object this behaviour is attached to; set before "when created".
    SceneObject* object() const { return object_; }
    const std::string& objectName() const;
    virtual const ClassInfo& classInfo() const;
    const std::string& className() const { return classInfo().name; }
    Runtime& runtime() const;

    // The frame hooks a class is known, from its declaration, not to
    // override (VR_CLASS provides it): such a behaviour never joins that
    // hook's walk; likewise the contact and trigger hooks, which the physics
    // layer then does not call. dynamicType guards a subclass that did not
    // declare itself.
    virtual unsigned char hooksNotOverridden(const std::type_info& /*dynamicType*/) const { return 0; }
    template <class F, class P, class L, class CE, class CS, class CX, class TE, class TS, class TX>
    static constexpr unsigned char hooksLeftAsDefault(F, P, L, CE, CS, CX, TE, TS, TX) {
        using Default = void (Behaviour::*)();
        using ContactDefault = void (Behaviour::*)(const Contact&);
        using TriggerDefault = void (Behaviour::*)(Collider&);
        constexpr bool contacts = std::is_same_v<CE, ContactDefault> && std::is_same_v<CS, ContactDefault> &&
                                  std::is_same_v<CX, ContactDefault>;
        constexpr bool triggers = std::is_same_v<TE, TriggerDefault> && std::is_same_v<TS, TriggerDefault> &&
                                  std::is_same_v<TX, TriggerDefault>;
        return (std::is_same_v<F, Default> ? kFrameHook : 0) | (std::is_same_v<P, Default> ? kPhysicsStepHook : 0) |
               (std::is_same_v<L, Default> ? kLateFrameHook : 0) | (contacts ? kContactHooks : 0) |
               (triggers ? kTriggerHooks : 0) | (std::is_same_v<CS, ContactDefault> ? kContactStayHook : 0) |
               (std::is_same_v<TS, TriggerDefault> ? kTriggerStayHook : 0);
    }
    // Whether this behaviour may do anything with a touch of that kind: false
    // only when its class is known to leave all three of those hooks alone.
    bool hearsTouches(bool trigger) const { return !(unusedHooks_ & (trigger ? kTriggerHooks : kContactHooks)); }
    // ... and of a touch going on: false when its class leaves that stay hook alone.
    bool hearsStays(bool trigger) const { return !(unusedHooks_ & (trigger ? kTriggerStayHook : kContactStayHook)); }

    // The activation window (Runtime::setFocus): metres from the focus, on
    // the ground (x and z), beyond which this class's per-frame call has no
    // effect that matters, so the runtime leaves it out there; 0: called
    // wherever the object is. Read once, when attached. Never left out on an
    // object the physics layer watches (a collider or body at or under it).
    virtual float frameReach() const { return 0; }
    // During its first per-frame call back in the window: the scaled seconds
    // of the frames it was left out of while away; 0 otherwise.
    float timeAway() const { return awayFor_; }

    // Bits a service gives a class of its own so that lookups can skip every
    // object that never carried one (SceneObject::mayCarry); 0 for most.
    virtual uint32_t lookupKinds() const { return 0; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;
    bool created() const { return created_; }
    bool destroying() const { return destroying_; }  // being destroyed: lookups skip it

    // Lifecycle, in the frame order of the runtime.
    virtual void onCreate() {}   // when created
    virtual void onEnable() {}   // when enabled
    virtual void onDisable() {}  // when disabled
    virtual void onStart() {}    // before the first frame
    // The three frame hooks: a class that does not override one is no longer
    // called for it once its default has run (an override must therefore
    // never call Behaviour's own default).
    virtual void onFrame() { unusedHooks_ |= kFrameHook; }  // per frame
    virtual void onPhysicsStep() { unusedHooks_ |= kPhysicsStepHook; }
    virtual void onLateFrame() { unusedHooks_ |= kLateFrameHook; }  // after all frame updates
    virtual void onDestroy() {}    // when destroyed
    virtual void onAppPause(bool /*paused*/) {}
    virtual void onAppFocus(bool /*focused*/) {}
    virtual void onAppQuit() {}

    // Contacts and triggers (delivered by the physics layer).
    virtual void onContactEnter(const Contact&) {}
    virtual void onContactStay(const Contact&) {}
    virtual void onContactExit(const Contact&) {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerExit(Collider&) {}

    // Delayed calls of this behaviour's own operations, in scaled seconds.
    void callLater(std::string_view operation, float delay);
    void callRepeating(std::string_view operation, float delay, float rate);
    void cancelCall(std::string_view operation);
    void cancelCalls();
    bool isCallPending(std::string_view operation) const;
    bool isCallPending() const;

    // Timed sequences. Starting one on an inactive object logs and does nothing.
    SequenceHandle startSequence(Sequence seq, std::string_view name = "sequence");
    void stopSequence(SequenceHandle h);
    void stopSequences();
    bool isRunning(SequenceHandle h) const;

    // Runs one of this behaviour's operations by name; false when it has none.
    bool runOperation(std::string_view operation, const OpArg& arg = {});

    // Behaviours on this object, its parents or children.
    template <class T>
    T* get() const;
    template <class T>
    T* getInParent() const;
    template <class T>
    T* getInChildren(bool includeInactive = false) const;

private:
    friend class Runtime;
    friend class SceneObject;
    enum : unsigned char {
        kFrameHook = 1,
        kPhysicsStepHook = 2,
        kLateFrameHook = 4,
        kContactHooks = 8,
        kTriggerHooks = 16,
        kContactStayHook = 32,
        kTriggerStayHook = 64
    };
    SceneObject* object_ = nullptr;
    uint64_t order_ = 0;      // creation order, which frame calls follow
    uint32_t reachSlot_ = 0;  // 1 + its entry in the runtime's window; 0: none
    float awayFor_ = 0;
    unsigned char unusedHooks_ = 0;  // frame hooks found not overridden
    unsigned char listed_ = 0;       // the frame hooks whose walk lists it now
    bool enabled_ = true;
    bool created_ = false;
    bool enableCalled_ = false;  // onEnable ran and onDisable has not
    bool started_ = false;
    bool destroying_ = false;
};

// The guarded form of any call into a behaviour: the runtime's errors (and
// any other exception) end this call with one log line
// "<object>/<Class>.<operation>: <what>"; false when the call ended that way.
template <class F>
bool guardedCall(Behaviour* b, std::string_view operation, F&& f);
void reportGuardFailure(const Behaviour* b, std::string_view operation, const char* what);

template <class F>
bool guardedCall(Behaviour* b, std::string_view operation, F&& f) {
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        reportGuardFailure(b, operation, e.what());
    } catch (...) {
        reportGuardFailure(b, operation, "unknown error");
    }
    return false;
}

}  // namespace vr
