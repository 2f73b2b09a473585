#pragma once
// Scene objects: name, tag, layer, activation, hierarchy, transform and the
// behaviours attached to them.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/runtime/behaviour.hpp"
#include "platform/runtime/math.hpp"

namespace vr {

enum class Space { Self, World };

class SceneObject : public Entity {
public:
    SceneObject(Runtime& rt, std::string name);
    ~SceneObject() override;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    Runtime& runtime() const { return rt_; }
    bool compareTag(std::string_view t) const { return tag == t; }

    // Activation.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool on);
    bool destroyed() const { return destroyRequested_; }

    // Hierarchy. Children are kept in order.
    SceneObject* parent() const { return parent_; }
    void setParent(SceneObject* p, bool keepWorldPose = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    SceneObject* child(int index) const;  // raises when out of range
    const std::vector<SceneObject*>& children() const { return children_; }
    // Direct child by name, or a path "a/b/c" through children; null when none.
    SceneObject* findChild(std::string_view path) const;
    // Depth-first search of the whole subtree by name, including inactive.
    SceneObject* findDescendant(std::string_view name) const;
    SceneObject* root();
    int siblingIndex() const;
    void setSiblingIndex(int i);

    // Transform, local.
    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p);
    Quat localRotation() const { return localRotation_; }
    void setLocalRotation(Quat q);
    Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(Vec3 e) { setLocalRotation(Quat::euler(e)); }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s);

    // Transform, world.
    Vec3 position() const;
    void setPosition(Vec3 p);
    Quat rotation() const;
    void setRotation(Quat q);
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vec3 e) { setRotation(Quat::euler(e)); }
    void setPositionAndRotation(Vec3 p, Quat q);
    Vec3 lossyScale() const;
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }
    Vec3 forward() const { return rotation() * Vec3::forward(); }
    void setForward(Vec3 f) { setRotation(Quat::lookRotation(f)); }

    void translate(Vec3 d, Space space = Space::Self);
    void rotate(Vec3 eulerDegrees, Space space = Space::Self);
    void rotate(Vec3 axis, float degrees, Space space = Space::Self);
    void rotateAround(Vec3 point, Vec3 axis, float degrees);
    void lookAt(Vec3 target, Vec3 worldUp = Vec3::up());
    void lookAt(const SceneObject& target, Vec3 worldUp = Vec3::up()) { lookAt(target.position(), worldUp); }

    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 inverseTransformDirection(Vec3 world) const { return rotation().inverse() * world; }
    Vec3 transformVector(Vec3 local) const;
    Vec3 inverseTransformVector(Vec3 world) const;

    // Changes whenever this object's world pose may have changed (its own or
    // an ancestor's transform write). The physics layer uses it to teleport bodies.
    uint64_t worldStamp() const;
    // The newest stamp of any object: unchanged means no transform anywhere
    // was written since it was read.
    static uint64_t latestStamp();
    // Marks this object and its ancestors as watched: the physics layer does
    // so where a collider or body lives. latestWatchedStamp() is the newest
    // stamp of a watched object, so a spinning decoration does not make the
    // physics layer look over every collider before each ray cast.
    void watchTransform();
    bool transformWatched() const { return transformWatched_; }
    static uint64_t latestWatchedStamp();
    // Counts writes of a local scale and changes of parent anywhere: while
    // it stands still, every object's lossy scale does too.
    static uint64_t scaleWrites();
    // Counts changes of parent anywhere: while it stands still, every
    // object's chain of ancestors does too.
    static uint64_t parentChanges();

    // Behaviours.
    template <class T, class... Args>
    T* add(Args&&... args) {
        static_assert(std::is_base_of_v<Behaviour, T>);
        auto b = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = b.get();
        attach(std::move(b));
        return raw;
    }
    template <class T>
    T* get() const {
        for (const auto& b : behaviours_)
            if (auto* t = dynamic_cast<T*>(b.get()); t && !b->destroying_) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getAll() const {
        std::vector<T*> out;
        for (const auto& b : behaviours_)
            if (auto* t = dynamic_cast<T*>(b.get()); t && !b->destroying_) out.push_back(t);
        return out;
    }
    template <class T>
    T* getInParent() const {
        for (const SceneObject* o = this; o; o = o->parent_)
            if (o->activeInHierarchy_ || o == this)
                if (T* t = o->get<T>()) return t;
        return nullptr;
    }
    template <class T>
    T* getInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = get<T>()) return t;
        for (SceneObject* c : children_)
            if (T* t = c->getInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void getAllInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return;
        forEach<T>([&](T& t) { out.push_back(&t); });
        for (SceneObject* c : children_) c->getAllInChildren<T>(out, includeInactive);
    }
    const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return behaviours_; }
    // False when no behaviour with any of these lookup kinds was ever attached
    // here (Behaviour::lookupKinds); true means look.
    bool mayCarry(uint32_t kinds) const { return (lookupKinds_ & kinds) != 0; }
    // Calls f(T&) for each live behaviour of type T, without allocating.
    template <class T, class F>
    void forEach(F&& f) const {
        for (const auto& b : behaviours_)
            if (auto* t = dynamic_cast<T*>(b.get()); t && !b->destroying_) f(*t);
    }
    // Runs the named operation on the first behaviour that publishes it;
    // false when none does.
    bool runOperation(std::string_view operation, const OpArg& arg = {});

    bool keepAcrossLoads() const { return keepAcrossLoads_; }

    // When set, cloning this object builds a fresh copy with this function
    // (a prefab builder) instead of copying the hierarchy.
    std::function<SceneObject*(Runtime&, SceneObject* parent)> prefab;

private:
    friend class Runtime;
    void attach(std::unique_ptr<Behaviour> b);
    // A transform write; placesThis is false when only what hangs below
    // moves (a rotation or a scale of this object).
    void touch(bool placesThis = true);
    enum : unsigned char { kReachSelf = 1, kReachBelow = 2 };
    void markReach(unsigned char mark);
    void refreshActive(bool parentActive, std::vector<SceneObject*>& activated,
                       std::vector<SceneObject*>& deactivated);

    Runtime& rt_;
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    std::vector<std::unique_ptr<Behaviour>> behaviours_;
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
    uint64_t stamp_ = 0;
    uint32_t lookupKinds_ = 0;  // every kind ever attached; never cleared
    bool transformWatched_ = false;  // set here, then on every ancestor; never cleared
    bool touchQueued_ = false;       // in the runtime's list of watched objects written
    unsigned char reachMarks_ = 0;   // a window behaviour here / below; never cleared
    bool reachQueued_ = false;       // in the runtime's list of window objects moved
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyRequested_ = false;
    bool destroyBatch_ = false;  // among those the running Runtime::destroyNow frees
    bool keepAcrossLoads_ = false;
};

template <class T>
T* Behaviour::get() const {
    return object_->get<T>();
}
template <class T>
T* Behaviour::getInParent() const {
    return object_->getInParent<T>();
}
template <class T>
T* Behaviour::getInChildren(bool includeInactive) const {
    return object_->getInChildren<T>(includeInactive);
}

}  // namespace vr
