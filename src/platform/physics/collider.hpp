#pragma once
// Colliders: the shapes of the physics world. A collider on an object with a
// rigid body (on itself or its nearest parent that has one) is part of that
// body; without one it is static. A disabled collider, or one on an inactive
// object, neither touches nor triggers. Shape values are plain fields, read
// at every physics step; transform writes are seen at once, by ray casts too.
#include <string>
#include <vector>

#include "platform/runtime/behaviour.hpp"
#include "platform/runtime/geometry.hpp"
#include "platform/runtime/math.hpp"

namespace vr {

class RigidBody;
namespace physics::detail {
struct ColliderRecord;
struct WorldImpl;
}

// A collider's shape setting. Every write is counted, so the physics layer
// looks the shapes over again only after one was written (or a scale was).
inline uint64_t g_colliderShapeWrites = 0;

template <class T>
class ShapeValue {
public:
    ShapeValue(T v = T{}) : v_(v) {}  // NOLINT: reads and writes as a plain T
    ShapeValue(const ShapeValue& o) : v_(o.v_) { ++g_colliderShapeWrites; }
    ShapeValue& operator=(const ShapeValue& o) { return *this = o.v_; }
    ShapeValue& operator=(const T& v) {
        v_ = v;
        ++g_colliderShapeWrites;
        return *this;
    }
    operator const T&() const { return v_; }  // NOLINT
    const T& get() const { return v_; }

private:
    T v_;
};

class Collider : public Behaviour {
public:
    Collider() = default;
    Collider(const Collider& o) : Behaviour(o), isTrigger(o.isTrigger) {}
    ~Collider() override;

    // A trigger volume: reports enter / stay / exit instead of touching.
    ShapeValue<bool> isTrigger = false;

    // World-space box around the collider as its object stands now; empty
    // (all zero) when the collider is disabled or its object inactive.
    Bounds bounds() const;
    // The body this collider moves with, or null for a static collider.
    RigidBody* attachedRigidbody() const;

    void onEnable() override;
    void onDisable() override;

    static constexpr uint32_t kLookupKind = 1u << 1;
    uint32_t lookupKinds() const override { return kLookupKind; }

protected:
    friend class PhysicsWorld;
    friend struct physics::detail::ColliderRecord;
    friend struct physics::detail::WorldImpl;
    enum class Kind { Box, Sphere, Capsule, Wheel };
    virtual Kind kind() const = 0;
    // Bounds in the collider's own object space (unscaled centre and half size).
    virtual void localBox(Vec3& center, Vec3& halfSize) const = 0;

private:
    physics::detail::ColliderRecord* record_ = nullptr;  // owned by the world
};

class BoxCollider : public Collider {
public:
    const ClassInfo& classInfo() const override;
    std::unique_ptr<Behaviour> cloneBehaviour() const override { return std::make_unique<BoxCollider>(*this); }
    ShapeValue<Vec3> size = Vec3{1, 1, 1};  // full size in the object's local space (scaled by the object)
    ShapeValue<Vec3> center = Vec3{};       // in the object's local space

protected:
    Kind kind() const override { return Kind::Box; }
    void localBox(Vec3& c, Vec3& half) const override;
};

class SphereCollider : public Collider {
public:
    const ClassInfo& classInfo() const override;
    std::unique_ptr<Behaviour> cloneBehaviour() const override { return std::make_unique<SphereCollider>(*this); }
    ShapeValue<float> radius = 0.5f;  // scaled by the largest axis of the object's scale
    ShapeValue<Vec3> center = Vec3{};

protected:
    Kind kind() const override { return Kind::Sphere; }
    void localBox(Vec3& c, Vec3& half) const override;
};

class CapsuleCollider : public Collider {
public:
    const ClassInfo& classInfo() const override;
    std::unique_ptr<Behaviour> cloneBehaviour() const override { return std::make_unique<CapsuleCollider>(*this); }
    ShapeValue<float> radius = 0.5f;
    ShapeValue<float> height = 2.0f;  // end to end, caps included
    ShapeValue<int> direction = 1;    // axis of the capsule: 0 x, 1 y, 2 z
    ShapeValue<Vec3> center = Vec3{};

protected:
    Kind kind() const override { return Kind::Capsule; }
    void localBox(Vec3& c, Vec3& half) const override;
};

// One point of a contact. The normal points from the other side toward this
// side; separation is negative while the shapes overlap.
struct ContactPoint {
    Vec3 point{};
    Vec3 normal{};
    float separation = 0;
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// What a behaviour learns about a touch, seen from its own side. The pointers
// are valid for the duration of the call.
struct Contact {
    // The other side: its body's object, or its collider's object when static.
    SceneObject* object = nullptr;
    Collider* collider = nullptr;    // the other collider
    RigidBody* rigidbody = nullptr;  // the other body, null when static
    Collider* thisCollider = nullptr;
    std::vector<ContactPoint> contacts;
    // Velocity of the other side relative to this one, as they met (before
    // the step resolved the touch).
    Vec3 relativeVelocity{};

    const std::string& tag() const;  // the other object's tag
    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& getContact(int index) const;  // raises when out of range
};

}  // namespace vr
