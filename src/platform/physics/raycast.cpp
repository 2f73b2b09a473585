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

namespace {

bool finiteRay(Vec3 origin, Vec3 direction, float maxDistance) {
    if (origin.finite() && direction.finite() && !std::isnan(maxDistance)) return true;
    log::warn("ray cast from " + describe(origin) + " along " + describe(direction) + " refused: not finite");
    return false;
}

bool answer(const RayWalker& walk, Vec3 origin, const btVector3& dir, RaycastHit& hit) {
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

// The broadphase's own ray walk goes depth first, the second child before
// the first, the moving set before the fixed one, and hands every leaf the
// ray meets to the walker, whose first hit at a distance keeps it. Every
// node's box holds its children's, so a ray meets a leaf exactly when its
// walk reaches it: walking once within the box of all the rays, in that
// order, and handing each leaf to the rays that meet it gives each ray the
// leaves it would have had, in the same order.
// A walk's stack with room for a deep tree from the first ray on, not a
// doubling each time the tree gets deeper in play.
std::vector<const btDbvtNode*> roomyStack() {
    std::vector<const btDbvtNode*> stack;
    stack.reserve(256);
    return stack;
}

void walkTogether(btDbvtBroadphase& broadphase, const btVector3* from, RayWalker* const* walkers, size_t count,
                  const btVector3& dir, float reach, std::vector<const btDbvtNode*>& stack) {
    const RayWalker& first = *walkers[0];
    btVector3 lo = from[0], hi = from[0];
    for (size_t i = 0; i < count; ++i)
        for (const btVector3& p : {from[i], from[i] + dir * reach}) lo.setMin(p), hi.setMax(p);
    // Widened so that rounding never drops a box one of the rays meets.
    const btVector3 slack(1e-3f, 1e-3f, 1e-3f);
    const btDbvtVolume all = btDbvtVolume::FromMM(lo - slack - (hi - lo) * 1e-6f, hi + slack + (hi - lo) * 1e-6f);
    for (btDbvt* set : {&broadphase.m_sets[0], &broadphase.m_sets[1]}) {
        if (!set->m_root) continue;
        stack.clear();
        stack.push_back(set->m_root);
        while (!stack.empty()) {
            const btDbvtNode* node = stack.back();
            stack.pop_back();
            if (!Intersect(node->volume, all)) continue;
            if (node->isinternal()) {
                stack.push_back(node->childs[0]);
                stack.push_back(node->childs[1]);
                continue;
            }
            const btVector3 bounds[2] = {node->volume.Mins(), node->volume.Maxs()};
            auto* proxy = static_cast<const btBroadphaseProxy*>(node->data);
            for (size_t i = 0; i < count; ++i) {
                btScalar tmin = 1;
                if (btRayAabb2(from[i], first.m_rayDirectionInverse, first.m_signs, bounds, tmin, 0, reach))
                    walkers[i]->process(proxy);
            }
        }
    }
}

}  // namespace

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                           QueryTriggers triggers, const RigidBody* ignoreBody) {
    if (!finiteRay(origin, direction, maxDistance)) return false;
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
    // The broadphase's own walk, leaf for leaf (see walkTogether), without
    // making up its two stacks of 128 nodes for every ray: a wheel casts one
    // every step.
    thread_local std::vector<const btDbvtNode*> stack = roomyStack();
    RayWalker* const walkers[1] = {&walk};
    w.meter.bullet(w.meter.rays, [&] { walkTogether(w.broadphase, &from, walkers, 1, dir, reach, stack); });
    return answer(walk, origin, dir, hit);
}

void PhysicsWorld::raycastParallel(const Vec3* origins, size_t count, Vec3 direction, RaycastHit* hits, bool* found,
                                   float maxDistance, int layerMask, QueryTriggers triggers) {
    bool finite = direction.finite() && !std::isnan(maxDistance);
    for (size_t i = 0; i < count && finite; ++i) finite = origins[i].finite();
    const float len = direction.magnitude();
    if (count == 0 || !finite || !(len > 0) || !(maxDistance > 0)) {
        for (size_t i = 0; i < count; ++i) found[i] = raycast(origins[i], direction, hits[i], maxDistance, layerMask, triggers);
        return;
    }
    WorldImpl& w = *impl_;
    physics::CostMeter::Scope metered(w.meter, &w.meter.raycasts);
    const float reach = std::min(maxDistance, kFarthest);
    const btVector3 dir = toBt(direction / len);
    const bool withTriggers = triggers == QueryTriggers::Collide;
    w.sync(false);
    w.keepBroadphaseBalanced();
    // Casts one by one would each bring the world up to date first: after
    // the first, the rest find nothing to do, unless it made more work (a
    // collider found under another body). Then they go one by one.
    const bool settled = !w.structureDirty && SceneObject::latestWatchedStamp() == w.syncedStamp &&
                         w.broadphase.m_sets[0].m_leaves == w.balancedLeaves[0] &&
                         w.broadphase.m_sets[1].m_leaves == w.balancedLeaves[1];
    if (!settled) {
        const btVector3 from = toBt(origins[0]);
        RayWalker walk(from, dir, reach, layerMask, withTriggers, nullptr);
        w.meter.bullet(w.meter.rays, [&] { w.broadphase.rayTest(from, from + dir * reach, walk); });
        found[0] = answer(walk, origins[0], dir, hits[0]);
        for (size_t i = 1; i < count; ++i) found[i] = raycast(origins[i], direction, hits[i], maxDistance, layerMask, triggers);
        return;
    }
    // Kept from call to call, so a frame's casts allocate nothing.
    thread_local std::vector<btVector3> from;
    thread_local std::vector<RayWalker> walkers;
    thread_local std::vector<RayWalker*> list;
    thread_local std::vector<const btDbvtNode*> stack = roomyStack();
    from.clear();
    walkers.clear();
    list.clear();
    for (size_t i = 0; i < count; ++i) {
        from.push_back(toBt(origins[i]));
        walkers.emplace_back(from.back(), dir, reach, layerMask, withTriggers, nullptr);
    }
    for (RayWalker& r : walkers) list.push_back(&r);
    w.meter.bullet(w.meter.rays, [&] { walkTogether(w.broadphase, from.data(), list.data(), count, dir, reach, stack); });
    for (size_t i = 0; i < count; ++i) found[i] = answer(walkers[i], origins[i], dir, hits[i]);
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

void raycastParallel(const Vec3* origins, size_t count, Vec3 direction, RaycastHit* hits, bool* found,
                     float maxDistance, int layerMask, QueryTriggers triggers) {
    if (PhysicsWorld* w = world()) return w->raycastParallel(origins, count, direction, hits, found, maxDistance, layerMask, triggers);
    for (size_t i = 0; i < count; ++i) found[i] = false;
}

}  // namespace physics
}  // namespace vr
