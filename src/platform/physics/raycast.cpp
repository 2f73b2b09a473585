#include "platform/physics/raycast.hpp"

#include <algorithm>
#include <cmath>

#include "platform/physics/physics_internal.hpp"
#include "platform/runtime/log.hpp"

namespace vr {

using namespace physics::detail;

namespace {

constexpr float kFarthest = 1e5f;  // an "endless" ray, in metres

bool onMask(const ColliderRecord& c, int mask) {
    return (mask & layers::bit(c.collider->object()->layer)) != 0;
}

// Exact ray tests against our three shapes, in the shape's own frame with a
// unit direction: the distance to the entry point and the entry normal. A ray
// that starts inside a shape does not hit it, as players expect of a ray.
bool rayBox(const btVector3& o, const btVector3& d, const btVector3& h, float& t, btVector3& n) {
    float enter = -INFINITY, exit = INFINITY;
    int axis = -1;
    float sign = 1;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (std::fabs(o[i]) > h[i]) return false;
            continue;
        }
        float t0 = (-h[i] - o[i]) / d[i], t1 = (h[i] - o[i]) / d[i];
        float s = -1;
        if (t0 > t1) std::swap(t0, t1), s = 1;
        if (t0 > enter) enter = t0, axis = i, sign = s;
        exit = std::min(exit, t1);
    }
    if (axis < 0 || enter > exit || enter < 0) return false;
    t = enter;
    n = btVector3(0, 0, 0);
    n[axis] = sign;
    return true;
}

bool raySphere(const btVector3& o, const btVector3& d, float r, float& t, btVector3& n) {
    float b = o.dot(d), c = o.dot(o) - r * r;
    if (c <= 0) return false;  // inside
    float disc = b * b - c;
    if (disc < 0 || b > 0) return false;
    t = -b - std::sqrt(disc);
    n = (o + d * t) / r;
    return true;
}

bool rayCapsule(const btVector3& o, const btVector3& d, int axis, float half, float r, float& t, btVector3& n) {
    btVector3 pa(0, 0, 0), pb(0, 0, 0);
    pa[axis] = -half;
    pb[axis] = half;
    auto closest = [&](const btVector3& p) {
        btVector3 q(0, 0, 0);
        q[axis] = std::clamp(p[axis], -half, half);
        return q;
    };
    if ((o - closest(o)).length2() <= r * r) return false;  // inside
    btVector3 ba = pb - pa, oa = o - pa;
    float baba = ba.dot(ba), bard = ba.dot(d), baoa = ba.dot(oa), rdoa = d.dot(oa), oaoa = oa.dot(oa);
    float a = baba - bard * bard;
    bool found = false;
    if (a > 1e-9f) {
        float b = baba * rdoa - baoa * bard, c = baba * oaoa - baoa * baoa - r * r * baba;
        float h = b * b - a * c;
        if (h < 0) return false;
        t = (-b - std::sqrt(h)) / a;
        float y = baoa + t * bard;
        found = t >= 0 && y > 0 && y < baba;
    }
    if (!found) {
        // The caps: the nearer sphere hit.
        float best = INFINITY;
        for (const btVector3& cpt : {pa, pb}) {
            float tc;
            btVector3 nc;
            if (raySphere(o - cpt, d, r, tc, nc) && tc < best) best = tc;
        }
        if (!std::isfinite(best)) return false;
        t = best;
    }
    btVector3 p = o + d * t;
    n = (p - closest(p)) / r;
    return true;
}

// Walks the broadphase along the ray and keeps the closest hit that passes the
// mask, trigger and own-body tests.
class RayWalker : public btBroadphaseRayCallback {
public:
    RayWalker(const btVector3& from, const btVector3& dir, float length, int mask, bool triggers,
              const BodyRecord* ignore)
        : from_(from), dir_(dir), mask_(mask), triggers_(triggers), ignore_(ignore), best_(length) {
        for (int i = 0; i < 3; ++i) m_rayDirectionInverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1 / dir[i];
        m_signs[0] = m_rayDirectionInverse[0] < 0;
        m_signs[1] = m_rayDirectionInverse[1] < 0;
        m_signs[2] = m_rayDirectionInverse[2] < 0;
        m_lambda_max = length;
    }

    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserIndex() == kProxyBody) {
            auto* b = static_cast<const BodyRecord*>(o->getUserPointer());
            if (b == ignore_) return true;
            if (!b->compound) {
                if (!b->solids.empty() && onMask(*b->solids[0], mask_)) test(*b->solids[0], o->getWorldTransform());
                return true;
            }
            for (size_t i = 0; i < b->solids.size(); ++i)
                if (onMask(*b->solids[i], mask_))
                    test(*b->solids[i], o->getWorldTransform() * b->compound->getChildTransform(static_cast<int>(i)));
        } else if (o->getUserIndex() == kProxyCollider) {
            auto* c = static_cast<ColliderRecord*>(o->getUserPointer());
            if ((ignore_ && c->body == ignore_) || (c->key.trigger && !triggers_) || !onMask(*c, mask_)) return true;
            test(*c, o->getWorldTransform());
        }
        return true;
    }

    ColliderRecord* hit = nullptr;
    float distance() const { return best_; }
    btVector3 normal{0, 1, 0};

private:
    void test(ColliderRecord& c, const btTransform& pose) {
        btVector3 o = pose.invXform(from_);
        btVector3 d = pose.getBasis().transpose() * dir_;
        float t = 0;
        btVector3 n;
        bool got = false;
        const btCollisionShape* s = c.shape.get();
        switch (s->getShapeType()) {
            case BOX_SHAPE_PROXYTYPE:
                got = rayBox(o, d, static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin(), t, n);
                break;
            case SPHERE_SHAPE_PROXYTYPE:
                got = raySphere(o, d, static_cast<const btSphereShape*>(s)->getRadius(), t, n);
                break;
            case CAPSULE_SHAPE_PROXYTYPE: {
                auto* cap = static_cast<const btCapsuleShape*>(s);
                got = rayCapsule(o, d, cap->getUpAxis(), cap->getHalfHeight(), cap->getRadius(), t, n);
                break;
            }
            default: break;
        }
        if (!got || t > best_ || (hit && t == best_)) return;
        best_ = t;
        hit = &c;
        normal = pose.getBasis() * n;
    }

    btVector3 from_, dir_;
    int mask_;
    bool triggers_;
    const BodyRecord* ignore_;
    float best_;
};

}  // namespace

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                           QueryTriggers triggers, const RigidBody* ignoreBody) {
    if (!origin.finite() || !direction.finite() || std::isnan(maxDistance)) {
        log::warn("ray cast from " + describe(origin) + " along " + describe(direction) + " refused: not finite");
        return false;
    }
    float len = direction.magnitude();
    if (len <= 0 || maxDistance <= 0) return false;
    float reach = std::min(maxDistance, kFarthest);
    WorldImpl& w = *impl_;
    physics::CostMeter::Scope metered(w.meter, &w.meter.raycasts);
    w.sync(false);
    w.keepBroadphaseBalanced();
    btVector3 from = toBt(origin), dir = toBt(direction / len);
    RayWalker walk(from, dir, reach, layerMask, triggers == QueryTriggers::Collide,
                   ignoreBody ? ignoreBody->record_ : nullptr);
    w.meter.bullet(w.meter.rays, [&] { w.broadphase.rayTest(from, from + dir * reach, walk); });
    ColliderRecord* c = walk.hit;
    if (!c) return false;
    hit.distance = walk.distance();
    hit.point = origin + toVr(dir) * hit.distance;
    hit.normal = toVr(walk.normal.normalized());
    hit.collider = c->collider;
    hit.object = c->collider->object();
    hit.rigidbody = c->body ? c->body->rb : nullptr;
    hit.rigidbodyObject = hit.rigidbody ? hit.rigidbody->object() : nullptr;
    return true;
}

namespace physics {

bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, int layerMask, QueryTriggers triggers) {
    PhysicsWorld* w = world();
    return w && w->raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool raycast(Vec3 origin, Vec3 direction, float maxDistance, int layerMask, QueryTriggers triggers) {
    RaycastHit hit;
    return raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

}  // namespace physics
}  // namespace vr
