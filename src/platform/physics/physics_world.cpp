#include "platform/physics/physics_world.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <typeinfo>

#include "platform/physics/physics_internal.hpp"
#include "platform/physics/tree_rebuild.hpp"
#include "platform/runtime/log.hpp"

namespace vr {

using namespace physics::detail;

namespace physics::detail {

namespace {

// Contacts count from this separation (metres) on; triggers need overlap.
constexpr float kContactOffset = 0.005f;
constexpr float kMinHalfSize = 0.0005f;
constexpr float kSleepLinear = 0.1f;   // m/s
constexpr float kSleepAngular = 0.1f;  // rad/s
// Bullet multiplies the two sides' friction: this gives 0.6 between any two.
constexpr float kFriction = 0.7746f;

ColliderRecord* asCollider(const btCollisionObject* o) {
    return o->getUserIndex() == kProxyCollider ? static_cast<ColliderRecord*>(o->getUserPointer()) : nullptr;
}
BodyRecord* asBody(const btCollisionObject* o) {
    return o->getUserIndex() == kProxyBody ? static_cast<BodyRecord*>(o->getUserPointer()) : nullptr;
}

btTransform offset(Vec3 scaledCenter) { return btTransform(btQuaternion::getIdentity(), toBt(scaledCenter)); }

bool finitePose(const btVector3& p, const btQuaternion& q) {
    return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z()) && std::isfinite(q.x()) &&
           std::isfinite(q.y()) && std::isfinite(q.z()) && std::isfinite(q.w());
}
bool finitePose(const btTransform& t) { return finitePose(t.getOrigin(), t.getRotation()); }

bool isIdentity(const btTransform& t) {
    return t.getOrigin().length2() < 1e-12f && std::fabs(t.getRotation().w()) > 1 - 1e-7f;
}

double volumeOf(const btCollisionShape* s) {
    switch (s ? s->getShapeType() : INVALID_SHAPE_PROXYTYPE) {
        case BOX_SHAPE_PROXYTYPE: {
            btVector3 h = static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin();
            return 8.0 * h.x() * h.y() * h.z();
        }
        case SPHERE_SHAPE_PROXYTYPE: {
            double r = static_cast<const btSphereShape*>(s)->getRadius();
            return 4.0 / 3.0 * kPi * r * r * r;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {  // the X and Z capsules too
            auto* cap = static_cast<const btCapsuleShape*>(s);
            double r = cap->getRadius(), h = 2.0 * cap->getHalfHeight();
            return kPi * r * r * h + 4.0 / 3.0 * kPi * r * r * r;
        }
        default: return 0;
    }
}

btMatrix3x3 diagonal(Vec3 d) { return btMatrix3x3(d.x, 0, 0, 0, d.y, 0, 0, 0, d.z); }

// Per-step damping factor 1 / (1 + drag dt) expressed as Bullet's
// velocity *= (1 - damping)^dt.
float bulletDamping(float drag, float dt) {
    if (drag <= 0 || dt <= 0) return 0;
    double f = 1.0 / (1.0 + static_cast<double>(drag) * dt);
    return static_cast<float>(std::clamp(1.0 - std::pow(f, 1.0 / dt), 0.0, 1.0));
}

}  // namespace

std::string describe(Vec3 v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%g, %g, %g)", static_cast<double>(v.x), static_cast<double>(v.y),
                  static_cast<double>(v.z));
    return buf;
}

std::string whoIs(const Behaviour& b) { return (b.object() ? b.object()->name : std::string("?")) + "/" + b.className(); }

// ---------------------------------------------------------------- filter

bool OverlapFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    auto side = [](btBroadphaseProxy* p, BodyRecord*& body, bool& trigger) {
        auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
        if (BodyRecord* b = asBody(o)) {
            body = b;
            trigger = false;
            return !b->solids.empty();
        }
        if (ColliderRecord* c = asCollider(o)) {
            body = c->body;
            trigger = c->key.trigger;
            return true;
        }
        return false;
    };
    BodyRecord *b0 = nullptr, *b1 = nullptr;
    bool t0 = false, t1 = false;
    if (!side(p0, b0, t0) || !side(p1, b1, t1)) return false;
    if (b0 == b1) return false;  // the same body, or both static
    // The layer matrix: a body stands for the layers of all its solids.
    auto layersOf = [](btBroadphaseProxy* p) {
        auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
        int mask = 0;
        if (BodyRecord* b = asBody(o)) {
            for (const ColliderRecord* c : b->solids) mask |= layers::bit(c->collider->object()->layer);
        } else if (ColliderRecord* c = asCollider(o)) {
            mask = layers::bit(c->collider->object()->layer);
        }
        return mask;
    };
    const unsigned l1 = static_cast<unsigned>(layersOf(p1));
    bool touch = false;
    for (unsigned l0 = static_cast<unsigned>(layersOf(p0)); l0 && !touch; l0 &= l0 - 1)
        touch = (static_cast<unsigned>(layers::collisionMask(std::countr_zero(l0))) & l1) != 0;
    if (!touch) return false;
    if (t0 || t1) return true;
    return (b0 && b0->dynamic()) || (b1 && b1->dynamic());
}

namespace {
// The pair count of a proxy's object, or null for an object not ours.
int* pairCountOf(const btBroadphaseProxy* p) {
    auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
    if (ColliderRecord* c = asCollider(o)) return &c->pairs;
    if (BodyRecord* b = asBody(o)) return &b->pairs;
    return nullptr;
}
bool inNoPair(const btBroadphaseProxy* p) {
    const int* n = pairCountOf(p);
    return n && *n == 0;
}
}  // namespace

btBroadphasePair* CountedPairCache::Counter::addOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1) {
    for (btBroadphaseProxy* p : {p0, p1})
        if (int* n = pairCountOf(p)) ++*n;
    return nullptr;
}

void* CountedPairCache::Counter::removeOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1, btDispatcher*) {
    for (btBroadphaseProxy* p : {p0, p1})
        if (int* n = pairCountOf(p)) --*n;
    return nullptr;
}

void CountedPairCache::cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    if (!inNoPair(proxy)) btHashedOverlappingPairCache::cleanProxyFromPairs(proxy, dispatcher);
}

void CountedPairCache::removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    if (!inNoPair(proxy)) btHashedOverlappingPairCache::removeOverlappingPairsContainingProxy(proxy, dispatcher);
}

void LookAheadBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                                  btDispatcher* dispatcher) {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const BodyRecord* b = asBody(o);
    if (const ColliderRecord* c = b ? nullptr : asCollider(o)) b = c->body;
    const float ahead = b ? b->rb->boundsLookAhead() : 0.0f;
    if (ahead == 0) {
        btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
        return;
    }
    m_prediction = ahead;
    btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
    m_prediction = 0;
}

// ---------------------------------------------------------------- standing pairs

namespace {
bool pointsFromPoseAlone(const btCollisionObject& o) {
    const int type = o.getCollisionShape()->getShapeType();
    return type == BOX_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE;
}
bool samePose(const btTransform& a, const btTransform& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
StandingPairs* standingPairsOf(const btCollisionObject& o) {
    if (const ColliderRecord* c = asCollider(&o)) return &c->world->standingPairs;
    if (const BodyRecord* b = asBody(&o)) return &b->world->standingPairs;
    return nullptr;
}
}  // namespace

void StandingPairs::nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                 const btDispatcherInfo& info) {
    const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    // A pair met for the first time has no algorithm yet: it is tested.
    if (pair.m_algorithm && info.m_dispatchFunc == btDispatcherInfo::DISPATCH_DISCRETE &&
        o0->isStaticOrKinematicObject() && o1->isStaticOrKinematicObject() && pointsFromPoseAlone(*o0) &&
        pointsFromPoseAlone(*o1) && dispatcher.needsCollision(o0, o1))
        if (StandingPairs* s = standingPairsOf(*o0); s && s->standing(pair, *o0, *o1)) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

bool StandingPairs::standing(const btBroadphasePair& pair, const btCollisionObject& o0, const btCollisionObject& o1) {
    const uint64_t key = (static_cast<uint64_t>(pair.m_pProxy0->m_uniqueId) << 32) |
                         static_cast<uint32_t>(pair.m_pProxy1->m_uniqueId);
    auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                               [](const Entry& e, uint64_t k) { return e.key < k; });
    if (it == entries_.end() || it->key != key) it = entries_.insert(it, Entry{key, btTransform::getIdentity(), btTransform::getIdentity(), nullptr, nullptr, 0});
    Entry& e = *it;
    const bool same = e.seen == step_ - 1 && e.shape0 == o0.getCollisionShape() && e.shape1 == o1.getCollisionShape() &&
                      samePose(e.pose0, o0.getWorldTransform()) && samePose(e.pose1, o1.getWorldTransform());
    e.seen = step_;
    if (same) return true;
    e.pose0 = o0.getWorldTransform();
    e.pose1 = o1.getWorldTransform();
    e.shape0 = o0.getCollisionShape();
    e.shape1 = o1.getCollisionShape();
    return false;
}

void StandingPairs::endStep() {
    std::erase_if(entries_, [this](const Entry& e) { return e.seen != step_; });
    ++step_;
}

// ---------------------------------------------------------------- the stepped list

void StepWorld::addCollisionObject(btCollisionObject* o, int group, int mask) {
    btDiscreteDynamicsWorld::addCollisionObject(o, group, mask);
    o->setUserIndex2(static_cast<int>(every_.size()));
    every_.push_back(o);
    stale_ = true;
    // Bullet listed a moving body just before: its place there is its third user index.
    const int last = m_nonStaticRigidBodies.size() - 1;
    if (last >= 0 && m_nonStaticRigidBodies[last] == o) o->setUserIndex3(last);
}

void StepWorld::removeCollisionObject(btCollisionObject* o) {
    // A body comes back through removeRigidBody.
    if (!btRigidBody::upcast(o)) {
        forget(o);
        findable(o);
    }
    btDiscreteDynamicsWorld::removeCollisionObject(o);
}

// What Bullet's own removal does, without its searches of the lists: the
// last moving body takes the place of the one leaving, found by its index.
void StepWorld::removeRigidBody(btRigidBody* b) {
    forget(b);
    const int at = b->getUserIndex3();
    const int last = m_nonStaticRigidBodies.size() - 1;
    if (at >= 0 && (at > last || m_nonStaticRigidBodies[at] != b)) {
        btDiscreteDynamicsWorld::removeRigidBody(b);  // never so; Bullet's search stands in
        return;
    }
    if (at >= 0) {
        m_nonStaticRigidBodies.swap(at, last);
        m_nonStaticRigidBodies.pop_back();
        if (at < last) m_nonStaticRigidBodies[at]->setUserIndex3(at);
        b->setUserIndex3(-1);
    }
    findable(b);
    btCollisionWorld::removeCollisionObject(b);
}

// An object left out of the walked list (a resting static collider) has no
// place in it, and Bullet would search the whole list for it, in vain: it is
// put at the end for Bullet's removal to take off again.
void StepWorld::findable(btCollisionObject* o) {
    if (o->getWorldArrayIndex() >= 0) return;
    o->setWorldArrayIndex(m_collisionObjects.size());
    m_collisionObjects.push_back(o);
}

// As Bullet takes an object out of its list: the last one takes its place.
void StepWorld::forget(btCollisionObject* o) {
    const int at = o->getUserIndex2();
    if (at < 0 || static_cast<size_t>(at) >= every_.size() || every_[static_cast<size_t>(at)] != o) return;
    every_[static_cast<size_t>(at)] = every_.back();
    every_[static_cast<size_t>(at)]->setUserIndex2(at);
    every_.pop_back();
    o->setUserIndex2(-1);
    stale_ = true;
}

int StepWorld::stepSimulation(btScalar dt, int maxSubSteps, btScalar fixedStep) {
    if (stale_) walkOnlyTheAwake();
    return btDiscreteDynamicsWorld::stepSimulation(dt, maxSubSteps, fixedStep);
}

// Bullet sets the bounds of every awake object at the start of a step. A
// trigger riding on a body was placed, bounds and all, after the last step
// (or by the sync since), and mostly stands where it was placed. Setting the
// same bounds again in the same broadphase pass would only move its entry
// within that pass's list; an entry of an object that never sleeps leaves
// the list again in the next pass, before the list is ever read, so
// leaving the call out changes nothing Bullet goes by.
void StepWorld::updateAabbs() {
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* o = m_collisionObjects[i];
        if (!m_forceUpdateAllAabbs && !o->isActive()) continue;
        if (boundsAsSet(*o)) {
            ++skippedBounds_;
            continue;
        }
        updateSingleAabb(o);
    }
}

// Whether o's bounds, worked out as Bullet's own update would, are the ones
// its broadphase entry was given in the current pass. Only for plain
// collision objects that never sleep (riding triggers): Bullet's update
// would reach them in every pass.
bool StepWorld::boundsAsSet(const btCollisionObject& o) const {
    if (o.getActivationState() != DISABLE_DEACTIVATION || o.getInternalType() != btCollisionObject::CO_COLLISION_OBJECT)
        return false;
    const auto* proxy = static_cast<const btDbvtProxy*>(o.getBroadphaseHandle());
    if (!proxy || proxy->stage != tree_.m_stageCurrent) return false;
    btVector3 lo, hi;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
    const btVector3 margin(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    lo -= margin;
    hi += margin;
    // Bullet refuses huge bounds of a moving object: its own update decides those.
    if (!((hi - lo).length2() < btScalar(1e12))) return false;
    return lo == proxy->m_aabbMin && hi == proxy->m_aabbMax;
}

// Bullet predicts every body's motion for its swept contacts even when no
// body asks for them; with none asking, all it keeps of that pass is each
// body's hit fraction set back to one.
void StepWorld::createPredictiveContacts(btScalar dt) {
    bool swept = false;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* b = m_nonStaticRigidBodies[i];
        b->setHitFraction(1.f);
        swept = swept || b->getCcdSquareMotionThreshold() != 0;
    }
    if (swept && getDispatchInfo().m_useContinuous) btDiscreteDynamicsWorld::createPredictiveContacts(dt);
    else releasePredictiveContacts();
}

void StepWorld::walkOnlyTheAwake() {
    stale_ = false;
    btCollisionObjectArray& list = getCollisionObjectArray();
    list.resize(0);
    for (btCollisionObject* o : every_) {
        // A static object is never put to sleep again once woken.
        if (o->isStaticObject() && o->getActivationState() == ISLAND_SLEEPING) {
            o->setWorldArrayIndex(-1);
            continue;
        }
        o->setWorldArrayIndex(list.size());
        list.push_back(o);
    }
}

// ---------------------------------------------------------------- bodies

Vec3 BodyRecord::frameCenterWorld() const { return toVr(body->getCenterOfMassPosition()); }

void BodyRecord::applyConstraints() {
    RigidbodyConstraints c = rb->constraints_;
    auto f = [c](RigidbodyConstraints flag) { return hasAll(c, flag) ? 0.0f : 1.0f; };
    body->setLinearFactor({f(RigidbodyConstraints::FreezePositionX), f(RigidbodyConstraints::FreezePositionY),
                           f(RigidbodyConstraints::FreezePositionZ)});
    body->setAngularFactor({f(RigidbodyConstraints::FreezeRotationX), f(RigidbodyConstraints::FreezeRotationY),
                            f(RigidbodyConstraints::FreezeRotationZ)});
    body->setLinearVelocity(body->getLinearVelocity() * body->getLinearFactor());
    body->setAngularVelocity(body->getAngularVelocity() * body->getAngularFactor());
}

void BodyRecord::applyDamping(float dt) {
    if (rb->drag_ == builtDrag && rb->angularDrag_ == builtAngularDrag && dt == world->lastDt) return;
    builtDrag = rb->drag_;
    builtAngularDrag = rb->angularDrag_;
    body->setDamping(bulletDamping(rb->drag_, dt), bulletDamping(rb->angularDrag_, dt));
}

void BodyRecord::readMassProperties() {
    CostMeter::Scope metered(world->meter);
    btVector3 oldCenter = body->getCenterOfMassPosition();
    world->computeMass(*this);
    if (!compound && !solids.empty() && !isIdentity(frameInverse * solids[0]->local)) {
        world->rebuildBody(*this);  // the lone shape no longer sits at the centre of mass
        return;
    }
    for (size_t i = 0; compound && i < solids.size(); ++i)
        compound->updateChildTransform(static_cast<int>(i), frameInverse * solids[i]->local, false);
    if (compound) compound->recalculateLocalAabb();
    bool kinematic = rb->kinematic_;
    Vec3 inertia = rb->customInertia_ ? rb->inertia_ : autoInertia;
    body->setMassProps(kinematic ? 0 : rb->mass_, kinematic ? btVector3(0, 0, 0) : toBt(inertia));
    if (rb->useGravity_ && !kinematic) {
        body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(toBt(world->gravity));
    } else {
        body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body->setGravity({0, 0, 0});
    }
    btTransform t = poseOf(*rb->object()) * frame;
    if (!finitePose(t)) return;
    btVector3 v = body->getLinearVelocity() + body->getAngularVelocity().cross(t.getOrigin() - oldCenter);
    body->setCenterOfMassTransform(t);
    if (!kinematic) body->setLinearVelocity(v * body->getLinearFactor());
    body->updateInertiaTensor();
    world->world.updateSingleAabb(body.get());
    for (ColliderRecord* c : triggers) world->placeStandalone(*c);
}

void BodyRecord::teleport() {
    SceneObject& o = *rb->object();
    seenStamp = o.worldStamp();
    btTransform t = poseOf(o) * frame;
    if (!finitePose(t)) {
        log::warn(whoIs(*rb) + ": non-finite pose " + describe(o.position()) + " refused; the body stays where it was");
        return;
    }
    body->setCenterOfMassTransform(t);
    if (!rb->kinematic_) body->activate(true);
    world->world.updateSingleAabb(body.get());
}


// ---------------------------------------------------------------- world state

WorldImpl::WorldImpl(PhysicsWorld& w) : owner(w) {
    // Room for a busy scene's touches from the start, so steps do not grow them.
    for (auto* list : {&pairs, &nextPairs}) list->reserve(128);
    for (auto* list : {&pairPoints, &nextPoints}) list->reserve(512);
    scratchManifolds.reserve(128);
    scratchEvents.reserve(256);
    scratchContact.contacts.reserve(16);
    // A taken pickup leaves with its touches: its exits, its trigger group,
    // its record for reuse. Room for a run of them ahead, not at the first.
    for (auto* list : {&pendingExits, &scratchExits}) list->reserve(64);
    emittedGroups.reserve(64);
    spareRecords.reserve(64);
    spareBodies.reserve(kSpareBodies);
    bodies.reserve(64);
    // The watched objects touched since the last sync swap with the
    // runtime's list, which has room for 256: this side keeps as much.
    touched.reserve(256);
    moved.reserve(64);
    // A taken coin's body goes and leaves its colliders to be re-homed.
    for (auto* list : {&fresh, &unbodied}) list->reserve(64);
    world.setGravity(toBt(gravity));
    world.getPairCache()->setOverlapFilterCallback(&filter);
    dispatcher.setNearCallback(&StandingPairs::nearCallback);
    // Bullet re-sorts one in a hundred of the resting colliders' tree every
    // step, a course's thousands of them included; one a step keeps up with
    // what settles there, and the tree is rebuilt when it has grown too deep.
    broadphase.m_fupdates = 0;
    world.setForceUpdateAllAabbs(false);
}

WorldImpl::~WorldImpl() {
    closeHoles();
    for (auto& c : colliders) {
        dropStandalone(*c);
        c->collider->record_ = nullptr;
    }
    for (auto& b : bodies) {
        if (b->body) world.removeRigidBody(b->body.get());
        b->rb->record_ = nullptr;
    }
}

namespace {
// The last spare record, or a new one when none is left.
template <class T>
std::unique_ptr<T> takeSpare(std::vector<std::unique_ptr<T>>& spares) {
    if (spares.empty()) return std::make_unique<T>();
    std::unique_ptr<T> r = std::move(spares.back());
    spares.pop_back();
    return r;
}
}  // namespace

BodyRecord* WorldImpl::addBody(RigidBody& rb) {
    // Bodies come and go with their objects (a pickup's, switched on in play): records are reused.
    std::unique_ptr<BodyRecord> r = takeSpare(spareBodies);
    r->world = this;
    r->rb = &rb;
    r->listAt = bodies.size();
    BodyRecord* raw = r.get();
    bodies.push_back(std::move(r));
    structureDirty = attachAll = true;
    if (SceneObject* o = rb.object()) o->watchTransform();
    return raw;
}

void WorldImpl::unlinkBody(BodyRecord& b) {
    if (b.body) {
        b.rb->velocity_ = toVr(b.body->getLinearVelocity());
        b.rb->angularVelocity_ = toVr(b.body->getAngularVelocity());
        world.removeRigidBody(b.body.get());
    }
    for (ColliderRecord* c : b.triggers) dropStandalone(*c);
    for (ColliderRecord* c : b.solids) c->child = -1;
    b.solids.clear();
    b.triggers.clear();
    b.wheels.clear();
    b.body.reset();
    b.compound.reset();
}

void WorldImpl::removeBody(BodyRecord* b) {
    unlinkBody(*b);
    for (ColliderRecord* c : b->members) {
        c->body = nullptr;
        c->child = -1;
        c->memberAt = -1;
        addUnbodied(*c);
    }
    b->members.clear();
    b->rb->record_ = nullptr;
    if (b->listAt < bodies.size() && bodies[b->listAt].get() == b) {
        std::unique_ptr<BodyRecord> gone = std::move(bodies[b->listAt]);
        ++holes;
        if (spareBodies.size() < kSpareBodies) {
            // A fresh record, with the emptied lists' room kept.
            std::vector<ColliderRecord*> lists[4] = {std::move(gone->solids), std::move(gone->triggers),
                                                     std::move(gone->wheels), std::move(gone->members)};
            *gone = BodyRecord{};
            gone->solids = std::move(lists[0]);
            gone->triggers = std::move(lists[1]);
            gone->wheels = std::move(lists[2]);
            gone->members = std::move(lists[3]);
            spareBodies.push_back(std::move(gone));
        }
    }
    structureDirty = attachAll = true;
}

void WorldImpl::closeHoles() {
    if (holes == 0) return;
    holes = 0;
    std::erase(bodies, nullptr);
    std::erase(colliders, nullptr);
    for (size_t i = 0; i < bodies.size(); ++i) bodies[i]->listAt = i;
    for (size_t i = 0; i < colliders.size(); ++i) colliders[i]->listAt = i;
}

void WorldImpl::join(BodyRecord& b, ColliderRecord& c) {
    c.body = &b;
    c.memberAt = static_cast<int>(b.members.size());
    b.members.push_back(&c);
}

void WorldImpl::leave(ColliderRecord& c) {
    if (!c.body) return;
    auto& list = c.body->members;
    const auto at = static_cast<size_t>(c.memberAt);
    if (c.memberAt >= 0 && at < list.size() && list[at] == &c) {
        list[at] = list.back();
        list[at]->memberAt = static_cast<int>(at);
        list.pop_back();
    }
    c.memberAt = -1;
    c.body = nullptr;
}

void WorldImpl::addUnbodied(ColliderRecord& c) {
    if (c.unbodiedAt >= 0) return;
    c.unbodiedAt = static_cast<int>(unbodied.size());
    unbodied.push_back(&c);
}

void WorldImpl::clearUnbodied() {
    for (ColliderRecord* c : unbodied) c->unbodiedAt = -1;
    unbodied.clear();
}

ColliderRecord* WorldImpl::addCollider(Collider& c) {
    // Colliders come and go with their objects (pickups, pooled road): records are reused.
    std::unique_ptr<ColliderRecord> r = takeSpare(spareRecords);
    r->world = this;
    r->collider = &c;
    r->id = nextId++;
    ColliderRecord* raw = r.get();
    raw->needsAttach = true;
    raw->listAt = colliders.size();
    colliders.push_back(std::move(r));
    fresh.push_back(raw);
    structureDirty = true;
    if (SceneObject* o = c.object()) o->watchTransform();
    return raw;
}

void WorldImpl::removeCollider(ColliderRecord* c) {
    queueExits(c);
    if (c->body && c->isWheel()) {
        std::erase(c->body->wheels, c);
    } else if (c->body) {
        unlinkBody(*c->body);  // rebuilt without this collider at the next sync
        c->body->needsRebuild = true;
    }
    dropStandalone(*c);
    c->collider->record_ = nullptr;
    leave(*c);
    std::erase(fresh, c);
    if (const auto at = static_cast<size_t>(c->unbodiedAt); c->unbodiedAt >= 0 && at < unbodied.size()) {
        unbodied[at] = unbodied.back();  // the list's order means nothing
        unbodied[at]->unbodiedAt = static_cast<int>(at);
        unbodied.pop_back();
    }
    if (c->listAt < colliders.size() && colliders[c->listAt].get() == c) {
        std::unique_ptr<ColliderRecord> gone = std::move(colliders[c->listAt]);
        ++holes;
        *gone = ColliderRecord{};
        spareRecords.push_back(std::move(gone));
    }
    structureDirty = true;
    debugDirty = true;
}

ColliderRecord* WorldImpl::findCollider(uint32_t id) const {
    for (const auto& c : colliders)
        if (c && c->id == id) return c.get();
    return nullptr;
}

ColliderRecord* WorldImpl::recordOf(const btCollisionObject* o, int childIndex) const {
    if (ColliderRecord* c = asCollider(o)) return c;
    if (BodyRecord* b = asBody(o)) {
        if (!b->compound) return b->solids.empty() ? nullptr : b->solids[0];
        if (childIndex >= 0 && static_cast<size_t>(childIndex) < b->solids.size())
            return b->solids[static_cast<size_t>(childIndex)];
    }
    return nullptr;
}

Collider* WorldImpl::colliderOf(const btCollisionObject* o, int childIndex) const {
    ColliderRecord* c = recordOf(o, childIndex);
    return c ? c->collider : nullptr;
}

// ---------------------------------------------------------------- shapes

bool WorldImpl::refreshShape(ColliderRecord& c) {
    Collider& col = *c.collider;
    ShapeKey k;
    k.kind = static_cast<int>(col.kind());
    k.trigger = col.isTrigger && col.kind() != Collider::Kind::Wheel;
    SceneObject& o = *col.object();
    uint64_t stamp = o.worldStamp();
    k.scale = stamp == c.keyStamp ? c.key.scale : o.lossyScale();
    c.keyStamp = stamp;
    switch (col.kind()) {
        case Collider::Kind::Box: {
            auto& b = static_cast<BoxCollider&>(col);
            k.a = b.size;
            k.center = b.center;
            break;
        }
        case Collider::Kind::Sphere: {
            auto& s = static_cast<SphereCollider&>(col);
            k.r = s.radius;
            k.center = s.center;
            break;
        }
        case Collider::Kind::Capsule: {
            auto& s = static_cast<CapsuleCollider&>(col);
            k.r = s.radius;
            k.h = s.height;
            k.dir = std::clamp(s.direction.get(), 0, 2);
            k.center = s.center;
            break;
        }
        case Collider::Kind::Wheel: break;
    }
    if (k == c.key) return false;
    bool sameShape = c.shape && k.kind == c.key.kind && k.a == c.key.a && k.r == c.key.r && k.h == c.key.h &&
                     k.dir == c.key.dir && k.scale == c.key.scale;
    c.key = k;
    if (sameShape) return true;
    c.shape.reset();
    Vec3 s{std::fabs(k.scale.x), std::fabs(k.scale.y), std::fabs(k.scale.z)};
    auto tooSmall = [&](const char* what) {
        if (!c.zeroReported)
            log::warn(whoIs(col) + ": " + what + " has no size; it is kept as a 1 mm sliver");
        c.zeroReported = true;
    };
    switch (col.kind()) {
        case Collider::Kind::Box: {
            Vec3 h = Vec3::scale({std::fabs(k.a.x), std::fabs(k.a.y), std::fabs(k.a.z)}, s) * 0.5f;
            if (!h.finite()) h = {kMinHalfSize, kMinHalfSize, kMinHalfSize};
            if (h.x < kMinHalfSize || h.y < kMinHalfSize || h.z < kMinHalfSize) tooSmall("box");
            h = {std::max(h.x, kMinHalfSize), std::max(h.y, kMinHalfSize), std::max(h.z, kMinHalfSize)};
            c.shape = std::make_unique<btBoxShape>(toBt(h));
            break;
        }
        case Collider::Kind::Sphere: {
            float r = std::fabs(k.r) * std::max({s.x, s.y, s.z});
            if (!(r >= kMinHalfSize)) tooSmall("sphere"), r = kMinHalfSize;
            c.shape = std::make_unique<btSphereShape>(r);
            break;
        }
        case Collider::Kind::Capsule: {
            float axis = k.dir == 0 ? s.x : (k.dir == 2 ? s.z : s.y);
            float across = k.dir == 0 ? std::max(s.y, s.z) : (k.dir == 2 ? std::max(s.x, s.y) : std::max(s.x, s.z));
            float r = std::fabs(k.r) * across;
            if (!(r >= kMinHalfSize)) tooSmall("capsule"), r = kMinHalfSize;
            float cyl = std::max(0.0f, std::fabs(k.h) * axis - 2 * r);
            if (!std::isfinite(cyl)) cyl = 0;
            if (k.dir == 0) c.shape = std::make_unique<btCapsuleShapeX>(r, cyl);
            else if (k.dir == 2) c.shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
            else c.shape = std::make_unique<btCapsuleShape>(r, cyl);
            break;
        }
        case Collider::Kind::Wheel: break;
    }
    c.volume = volumeOf(c.shape.get());
    return true;
}

void WorldImpl::dropStandalone(ColliderRecord& c) {
    if (!c.object) return;
    world.removeCollisionObject(c.object.get());
    c.object.reset();
}

void WorldImpl::placeStandalone(ColliderRecord& c) {
    if (!c.object) return;
    SceneObject& o = *c.collider->object();
    btTransform t = c.body ? poseOf(*c.body->rb->object()) * c.local
                           : poseOf(o) * offset(Vec3::scale(c.key.center, c.key.scale));
    c.seenStamp = o.worldStamp();
    if (!finitePose(t)) {
        log::warn(whoIs(*c.collider) + ": non-finite pose " + describe(o.position()) + " refused");
        return;
    }
    c.object->setWorldTransform(t);
    c.object->setInterpolationWorldTransform(t);
    if (c.object->getBroadphaseHandle()) world.updateSingleAabb(c.object.get());
    if (c.body) c.placedWith = c.body->rb->object()->worldStamp();
    else ++fixedPlacements;
}

void WorldImpl::buildStandalone(ColliderRecord& c) {
    dropStandalone(c);
    if (!c.shape) return;
    // A static collider is a fixed rigid body, the form Bullet's solver is
    // quickest with; a trigger that rides on a body is a bare collision
    // object placed with it, tested while the body moves.
    if (c.body) {
        c.object = std::make_unique<btCollisionObject>();
    } else {
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, c.shape.get());
        info.m_friction = kFriction;
        c.object = std::make_unique<btRigidBody>(info);
    }
    btCollisionObject& o = *c.object;
    o.setCollisionShape(c.shape.get());
    o.setFriction(kFriction);
    o.setUserIndex(kProxyCollider);
    o.setUserPointer(&c);
    int flags = c.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c.key.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    placeStandalone(c);
    if (c.body) {
        o.forceActivationState(DISABLE_DEACTIVATION);
        world.addCollisionObject(&o, 1, -1);
    } else {
        world.addRigidBody(static_cast<btRigidBody*>(&o), 1, -1);  // sleeps: woken only by what moves near it
    }
}

// ---------------------------------------------------------------- bodies

namespace {

// The body's inertia from its shapes: autoInertia and autoRotation.
void shapeInertia(BodyRecord& b, float mass, double volume, Vec3 center) {
    if (volume > 0) {
        btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
        for (ColliderRecord* c : b.solids) {
            float m = static_cast<float>(mass * c->volume / volume);
            btVector3 local;
            c->shape->calculateLocalInertia(m, local);
            const btMatrix3x3& r = c->local.getBasis();
            btMatrix3x3 t = r * diagonal(toVr(local)) * r.transpose();
            btVector3 d = c->local.getOrigin() - toBt(center);
            btMatrix3x3 shift(d.dot(d) - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(), -d.y() * d.x(),
                              d.dot(d) - d.y() * d.y(), -d.y() * d.z(), -d.z() * d.x(), -d.z() * d.y(),
                              d.dot(d) - d.z() * d.z());
            for (int row = 0; row < 3; ++row) tensor[row] += t[row] + shift[row] * m;
        }
        btMatrix3x3 rot;
        rot.setIdentity();
        tensor.diagonalize(rot, 1e-7f, 32);
        b.autoInertia = {std::max(tensor[0][0], 1e-6f), std::max(tensor[1][1], 1e-6f), std::max(tensor[2][2], 1e-6f)};
        btQuaternion q;
        rot.getRotation(q);
        b.autoRotation = toVr(q.normalized());
    } else {
        // No shapes to weigh: a unit radius of gyration.
        b.autoInertia = Vec3::one() * mass;
        b.autoRotation = Quat{};
    }
}
}  // namespace

void WorldImpl::computeMass(BodyRecord& b) {
    RigidBody& rb = *b.rb;
    float mass = rb.mass_;
    double volume = 0;
    Vec3 weighted{};
    for (ColliderRecord* c : b.solids) {
        double v = c->volume;
        volume += v;
        weighted += toVr(c->local.getOrigin()) * static_cast<float>(v);
    }
    b.autoCenter = volume > 0 ? weighted / static_cast<float>(volume) : Vec3{};
    Vec3 center = rb.customCenterOfMass_ ? rb.centerOfMass_ : b.autoCenter;
    // The shapes' own tensor is read only while no inertia tensor is set (a
    // reset recomputes it), so a body with its own skips it: the bicycle moves
    // its centre of mass every step.
    if (!rb.customInertia_) shapeInertia(b, mass, volume, center);
    Quat axes = rb.customInertia_ ? rb.inertiaRotation_ : b.autoRotation;
    b.frame = btTransform(toBt(axes), toBt(center));
    b.frameInverse = b.frame.inverse();
    b.frameIsIdentity = isIdentity(b.frame);
}

void WorldImpl::rebuildBody(BodyRecord& b) {
    RigidBody& rb = *b.rb;
    unlinkBody(b);  // keeps the velocities in rb
    SceneObject& bo = *rb.object();
    btTransform inv = poseOf(bo).inverse();
    for (auto& cp : colliders) {
        if (!cp || cp->body != &b) continue;  // a place left empty (a body's mass set mid-unload)
        ColliderRecord& c = *cp;
        SceneObject& co = *c.collider->object();
        c.setLocal(inv * poseOf(co) * offset(Vec3::scale(c.key.center, c.key.scale)));
        c.seenStamp = co.worldStamp();
        if (c.isWheel()) b.wheels.push_back(&c);
        else if (c.key.trigger) b.triggers.push_back(&c);
        else if (c.shape) {
            dropStandalone(c);
            c.child = static_cast<int>(b.solids.size());
            b.solids.push_back(&c);
        }
    }
    computeMass(b);
    btCollisionShape* shape = &emptyShape;
    if (b.solids.size() == 1 && isIdentity(b.frameInverse * b.solids[0]->local)) {
        shape = b.solids[0]->shape.get();  // a lone shape at the centre of mass needs no compound
    } else if (!b.solids.empty()) {
        b.compound = std::make_unique<btCompoundShape>(b.solids.size() > 8, static_cast<int>(b.solids.size()));
        for (ColliderRecord* c : b.solids) b.compound->addChildShape(b.frameInverse * c->local, c->shape.get());
        shape = b.compound.get();
    }
    bool kinematic = rb.kinematic_;
    Vec3 inertia = rb.customInertia_ ? rb.inertia_ : b.autoInertia;
    btRigidBody::btRigidBodyConstructionInfo info(kinematic ? 0 : rb.mass_, nullptr, shape,
                                                  kinematic ? btVector3(0, 0, 0) : toBt(inertia));
    info.m_friction = kFriction;
    info.m_restitution = 0;
    b.body = std::make_unique<btRigidBody>(info);
    btRigidBody& body = *b.body;
    body.setUserIndex(kProxyBody);
    body.setUserPointer(&b);
    body.setFlags(body.getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    body.setSleepingThresholds(kSleepLinear, kSleepAngular);
    if (kinematic) {
        body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.forceActivationState(DISABLE_DEACTIVATION);
    }
    btTransform t = poseOf(bo) * b.frame;
    if (!finitePose(t)) {
        log::warn(whoIs(rb) + ": non-finite pose " + describe(bo.position()) + " refused; the body starts at the origin");
        t = b.frame;
    }
    body.setCenterOfMassTransform(t);
    world.addRigidBody(&body, 1, -1);
    if (!rb.useGravity_ || kinematic) {
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity({0, 0, 0});
    }
    b.builtDrag = b.builtAngularDrag = -1;
    b.applyConstraints();
    if (!kinematic) {
        body.setLinearVelocity(toBt(rb.velocity_) * body.getLinearFactor());
        body.setAngularVelocity(toBt(rb.angularVelocity_) * body.getAngularFactor());
    }
    body.updateInertiaTensor();
    world.updateSingleAabb(&body);
    for (ColliderRecord* c : b.triggers) buildStandalone(*c);
    b.seenStamp = bo.worldStamp();
    b.needsRebuild = false;
    b.needsMass = false;
    debugDirty = true;
}

BodyRecord* WorldImpl::findBody(const ColliderRecord& c) {
    for (SceneObject* o = c.collider->object(); o; o = o->parent())
        for (const auto& b : o->behaviours())
            if (auto* rb = dynamic_cast<RigidBody*>(b.get()); rb && rb->record_) return rb->record_;
    return nullptr;
}

void WorldImpl::resolveAttachments() {
    bool all = attachAll;
    attachAll = false;
    for (auto& cp : colliders) {
        ColliderRecord& c = *cp;
        if (!all && !c.needsAttach) continue;
        c.needsAttach = false;
        BodyRecord* found = findBody(c);
        bool wheel = c.collider->kind() == Collider::Kind::Wheel;
        if (wheel && !found) {
            auto& w = static_cast<WheelCollider&>(*c.collider);
            if (!w.noBodyReported_) log::warn(whoIs(w) + ": no rigid body on its object or a parent; the wheel does nothing");
            w.noBodyReported_ = true;
            w.grounded_ = false;
        }
        if (found == c.body) continue;
        if (wheel) {
            // Wheels are no shapes: the body only needs to know of them.
            if (c.body) std::erase(c.body->wheels, &c);
            if (found && found->body && !found->needsRebuild) found->wheels.push_back(&c);
            leave(c);
            if (found) join(*found, c);
            continue;
        }
        if (c.body) c.body->needsRebuild = true;
        if (found) found->needsRebuild = true;
        dropStandalone(c);
        c.child = -1;
        leave(c);
        if (found) join(*found, c);
        else addUnbodied(c);
    }
}

void WorldImpl::sync(bool full) {
    static thread_local bool syncing = false;
    if (syncing) return;
    closeHoles();
    if (!full && !structureDirty && SceneObject::latestWatchedStamp() == syncedStamp) return;
    CostMeter::Scope metered(meter);
    syncing = true;
    bool dirty = structureDirty;
    mayHaveMoved = dirty || SceneObject::parentChanges() != seenParentChanges;
    seenParentChanges = SceneObject::parentChanges();
    if (dirty) {
        structureDirty = false;
        resolveAttachments();
    }
    // Shapes change only through their settings or a scale: look them over
    // when one of those was written since.
    bool shapesMayChange = g_colliderShapeWrites != seenShapeWrites || SceneObject::scaleWrites() != seenScaleWrites;
    // A change of structure alone changes no shape: only the colliders added
    // since are looked at then (a change of parent counts as a scale write).
    const bool everyShape = (dirty || full) && shapesMayChange;
    if (everyShape || (dirty && !fresh.empty())) {
        if (everyShape) {
            seenShapeWrites = g_colliderShapeWrites;
            seenScaleWrites = SceneObject::scaleWrites();
            moved.clear();
            for (auto& cp : colliders) moved.push_back(cp.get());
        } else {
            moved.swap(fresh);  // in the order they were added, as in the full list
        }
        fresh.clear();
        for (ColliderRecord* cp : moved) {
            ColliderRecord& c = *cp;
            bool hadShape = c.shape != nullptr;
            bool wasTrigger = c.key.trigger;
            btCollisionShape* before = c.shape.get();
            if (!refreshShape(c)) continue;
            if (c.body) {
                if (c.shape.get() != before || c.key.trigger != wasTrigger || !hadShape) c.body->needsRebuild = true;
                else c.body->needsMass = true;  // moved centre
            } else if (!c.isWheel()) {
                if (c.shape.get() != before || !c.object) buildStandalone(c);
                else placeStandalone(c);
            }
        }
    }
    for (auto& bp : bodies) {
        BodyRecord& b = *bp;
        if (b.needsRebuild || !b.body) {
            rebuildBody(b);
            continue;
        }
        SceneObject& bo = *b.rb->object();
        bool moved = bo.worldStamp() != b.seenStamp;
        if (moved) b.teleport();
        btTransform inv;
        bool haveInv = false;
        auto restamp = [&](ColliderRecord& c) {
            uint64_t s = c.collider->object()->worldStamp();
            if (s == c.seenStamp) return false;
            c.seenStamp = s;
            if (mayHaveMoved && findBody(c) != &b) c.needsAttach = structureDirty = true;  // moved to another body
            return true;
        };
        auto relocate = [&](ColliderRecord& c) {
            if (!restamp(c)) return false;
            if (!haveInv) inv = poseOf(bo).inverse(), haveInv = true;
            btTransform local = inv * poseOf(*c.collider->object()) * offset(Vec3::scale(c.key.center, c.key.scale));
            if ((local.getOrigin() - c.local.getOrigin()).length2() < 1e-12f &&
                std::fabs(local.getRotation().dot(c.localRotation)) > 1 - 1e-7f)
                return false;
            c.setLocal(local);
            return true;
        };
        for (ColliderRecord* c : b.solids)
            if (relocate(*c)) b.needsMass = true;
        for (ColliderRecord* c : b.triggers)
            if (relocate(*c)) c->placedWith = 0;
        // A wheel's pose in the body is never read (the wheels' step reads
        // its object's): its stamp is all that is kept.
        for (ColliderRecord* c : b.wheels) restamp(*c);
        if (b.needsMass) {
            b.needsMass = false;
            b.readMassProperties();
        }
        // Placed again only when it or its body moved since: the same pose
        // again would change nothing in Bullet (Bullet's own pass over its
        // active objects touches every trigger's broadphase entry each step).
        const uint64_t bodyStamp = bo.worldStamp();
        for (ColliderRecord* c : b.triggers)
            if (c->placedWith != bodyStamp) placeStandalone(*c);
    }
    owner.runtime().takeWatchedTouches(touched);
    if (lookAtEveryStandalone) {
        lookAtEveryStandalone = false;
        clearUnbodied();
        for (auto& cp : colliders) placeMovedStandalone(*cp);
    } else if (!touched.empty() || !unbodied.empty()) {
        ++syncs;
        moved.clear();
        for (SceneObject* o : touched) listUnder(*o);
        for (ColliderRecord* r : unbodied)
            if (r->candidateMark != syncs) {
                r->candidateMark = syncs;
                moved.push_back(r);
            }
        clearUnbodied();
        // In the order of the full list, as a look at every collider would go.
        std::sort(moved.begin(), moved.end(), [](const ColliderRecord* a, const ColliderRecord* b) { return a->id < b->id; });
        for (ColliderRecord* c : moved) placeMovedStandalone(*c);
    }
    syncedStamp = SceneObject::latestWatchedStamp();
    syncing = false;
}

// The colliders of o's watched subtree (only watched objects carry colliders
// or have descendants that do).
void WorldImpl::listUnder(SceneObject& o) {
    if (o.mayCarry(Collider::kLookupKind))
        for (const auto& b : o.behaviours()) {
            // The kind bit names colliders: no cast needed to find them.
            if (!(b->lookupKinds() & Collider::kLookupKind) || b->destroying()) continue;
            ColliderRecord* r = static_cast<Collider&>(*b).record_;
            if (!r || r->world != this || r->candidateMark == syncs) continue;
            r->candidateMark = syncs;
            // A body's own colliders move with it: nothing to place (see placeMovedStandalone).
            if (r->body || r->isWheel() || !r->shape) continue;
            moved.push_back(r);
        }
    for (SceneObject* child : o.children())
        if (child->transformWatched()) listUnder(*child);
}

void WorldImpl::placeMovedStandalone(ColliderRecord& c) {
    if (c.body || c.isWheel() || !c.shape) return;
    if (!c.object) {
        buildStandalone(c);
    } else if (c.collider->object()->worldStamp() != c.seenStamp) {
        placeStandalone(c);
        // A static shape moved onto a resting body must still meet it.
        c.object->activate(true);
        world.woken();
        if (mayHaveMoved && findBody(c)) c.needsAttach = structureDirty = true;  // now under a body
    }
}

void WorldImpl::writeBack() {
    for (auto& bp : bodies) {
        BodyRecord& b = *bp;
        if (!b.dynamic() || !b.body->isActive()) continue;
        const btTransform& com = b.body->getCenterOfMassTransform();
        btTransform t = b.frameIsIdentity ? com : com * b.frameInverse;
        const btQuaternion q = t.getRotation();  // once: the check and the write both need it
        if (!finitePose(t.getOrigin(), q)) continue;
        SceneObject& o = *b.rb->object();
        o.setPositionAndRotation(toVr(t.getOrigin()), toVr(q.normalized()));
        b.seenStamp = o.worldStamp();
        // Only the pose changed: the shapes' scale is as it was.
        for (ColliderRecord* c : b.solids) c->seenStamp = c->keyStamp = c->collider->object()->worldStamp();
        for (ColliderRecord* c : b.wheels) c->seenStamp = c->keyStamp = c->collider->object()->worldStamp();
        for (ColliderRecord* c : b.triggers) {
            placeStandalone(*c);
            c->keyStamp = c->seenStamp;
        }
    }
    syncedStamp = SceneObject::latestWatchedStamp();
}

// ---------------------------------------------------------------- contacts

void WorldImpl::queueExits(ColliderRecord* c) {
    for (auto it = pairs.begin(); it != pairs.end();) {
        if (it->ra != c && it->rb != c) {
            ++it;
            continue;
        }
        PendingEvent e;
        e.a = it->ra->collider;
        e.b = it->rb->collider;
        e.trigger = it->trigger;
        e.phase = 2;
        // The body is still inside through another of its colliders: no exit yet.
        bool stillInside = it->trigger && inGroup(pairs, triggerGroup(it->ra, it->rb), &*it);
        if (!stillInside) pendingExits.push_back(std::move(e));
        it = pairs.erase(it);
        debugDirty = true;
    }
}

WorldImpl::TriggerGroup WorldImpl::triggerGroup(const ColliderRecord* a, const ColliderRecord* b) {
    // A trigger volume stands for itself; a solid collider for its body.
    auto side = [](const ColliderRecord* c) -> uint64_t {
        if (c->key.trigger || !c->body) return c->id;
        const RigidBody* rb = c->body->rb;
        return (uint64_t{1} << 63) | (uint64_t{rb->slot()} << 32) | rb->generation();
    };
    uint64_t x = side(a), y = side(b);
    return x < y ? TriggerGroup{x, y} : TriggerGroup{y, x};
}

bool WorldImpl::inGroup(const std::vector<Pair>& list, const TriggerGroup& g, const Pair* except) {
    for (const Pair& p : list)
        if (&p != except && p.trigger && triggerGroup(p.ra, p.rb) == g) return true;
    return false;
}

namespace {

Vec3 bodyVelocity(const ColliderRecord* c) {
    return c && c->body && c->body->body ? c->body->preVelocity : Vec3{};
}

// The physics components themselves have nothing to say about touches.
bool isPhysicsComponent(const Behaviour& b) {
    const std::type_info& t = typeid(b);
    return t == typeid(RigidBody) || t == typeid(BoxCollider) || t == typeid(SphereCollider) ||
           t == typeid(CapsuleCollider) || t == typeid(WheelCollider);
}

// Calls the contact or trigger operation of every behaviour on target;
// contact() builds the contact the first time a behaviour needs it.
template <class MakeContact>
void deliver(CostMeter& meter, SceneObject* target, MakeContact&& contact, Collider* other, bool trigger, int phase) {
    if (!target || !target->activeInHierarchy()) return;
    static const char* const kContactNames[] = {"onContactEnter", "onContactStay", "onContactExit"};
    static const char* const kTriggerNames[] = {"onTriggerEnter", "onTriggerStay", "onTriggerExit"};
    const auto& list = target->behaviours();
    size_t n = list.size();
    for (size_t i = 0; i < n && i < list.size(); ++i) {
        Behaviour* b = list[i].get();
        if (!b->created() || !b->hearsTouches(trigger) || (phase == 1 && !b->hearsStays(trigger)) ||
            isPhysicsComponent(*b))
            continue;
        if (trigger) {
            CostMeter::Pause handler(meter);
            guardedCall(b, kTriggerNames[phase], [&] {
                if (phase == 0) b->onTriggerEnter(*other);
                else if (phase == 1) b->onTriggerStay(*other);
                else b->onTriggerExit(*other);
            });
        } else {
            const Contact& c = contact();
            CostMeter::Pause handler(meter);
            guardedCall(b, kContactNames[phase], [&] {
                if (phase == 0) b->onContactEnter(c);
                else if (phase == 1) b->onContactStay(c);
                else b->onContactExit(c);
            });
        }
        if (!target->activeInHierarchy()) return;
    }
}

}  // namespace

bool WorldImpl::listens(ColliderRecord& c) {
    SceneObject* o = c.collider->object();
    SceneObject* bo = c.body ? c.body->rb->object() : nullptr;
    size_t n0 = o->behaviours().size(), n1 = bo ? bo->behaviours().size() : 0;
    if (bo == c.listenBody && n0 == c.listenCounts[0] && n1 == c.listenCounts[1]) return c.listens;
    auto any = [](SceneObject* x, auto&& test) {
        if (!x) return false;
        for (const auto& b : x->behaviours())
            if (!isPhysicsComponent(*b) && test(*b)) return true;
        return false;
    };
    auto all = [](const Behaviour&) { return true; };
    auto contacts = [](const Behaviour& b) { return b.hearsTouches(false); };
    auto triggers = [](const Behaviour& b) { return b.hearsTouches(true); };
    c.listenBody = bo;
    c.listenCounts[0] = n0;
    c.listenCounts[1] = n1;
    c.listens = any(o, all) || any(bo, all);
    c.hears[0] = any(o, contacts) || any(bo, contacts);
    c.hears[1] = any(o, triggers) || any(bo, triggers);
    auto contactStays = [](const Behaviour& b) { return b.hearsTouches(false) && b.hearsStays(false); };
    auto triggerStays = [](const Behaviour& b) { return b.hearsTouches(true) && b.hearsStays(true); };
    c.hearsStay[0] = any(o, contactStays) || any(bo, contactStays);
    c.hearsStay[1] = any(o, triggerStays) || any(bo, triggerStays);
    return c.listens;
}

bool WorldImpl::hearsStay(ColliderRecord& c, bool trigger) {
    listens(c);  // brings the answers up to date
    return c.hearsStay[trigger ? 1 : 0];
}

bool WorldImpl::hears(ColliderRecord& c, bool trigger) {
    listens(c);  // brings the answers up to date
    return c.hears[trigger ? 1 : 0];
}

RigidBody* WorldImpl::bodyOf(Collider* c) {
    ColliderRecord* r = c ? c->record_ : nullptr;
    return r && r->body ? r->body->rb : nullptr;
}

namespace {
bool stretched(const ColliderRecord* c) { return c->body && c->body->rb->boundsLookAhead() > 0; }
bool boundsOverlap(const btCollisionObject& a, const btCollisionObject& b) {
    const btBroadphaseProxy* p = a.getBroadphaseHandle();
    const btBroadphaseProxy* q = b.getBroadphaseHandle();
    return p && q && TestAabbAgainstAabb2(p->m_aabbMin, p->m_aabbMax, q->m_aabbMin, q->m_aabbMax);
}
}  // namespace

void WorldImpl::gatherPairs() {
    // One manifold per pair of shapes (compound children get their own), so
    // the first point names the colliders of the whole manifold.
    auto& found = scratchManifolds;
    found.clear();
    int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        int n = m->getNumContacts();
        if (n == 0) continue;
        const btManifoldPoint& first = m->getContactPoint(0);
        ColliderRecord* c0 = recordOf(m->getBody0(), first.m_index0);
        ColliderRecord* c1 = recordOf(m->getBody1(), first.m_index1);
        if (!c0 || !c1 || c0 == c1) continue;
        bool trigger = c0->key.trigger || c1->key.trigger;
        // A trigger's points stay in its manifold while the pair lasts, and a
        // box sliding along its normal keeps looking inside: the pair's end
        // in the broadphase ends the touch. Bounds stretched ahead of a body
        // make the pair last longer, so its touch ends with the bounds.
        if (trigger && (stretched(c0) || stretched(c1)) && !boundsOverlap(*m->getBody0(), *m->getBody1())) continue;
        float reach = trigger ? 0.0f : kContactOffset;
        bool touching = false;
        for (int j = 0; j < n && !touching; ++j) touching = m->getContactPoint(j).getDistance() <= reach;
        if (!touching) continue;
        bool swapped = c0->id > c1->id;
        if (swapped) std::swap(c0, c1);
        found.push_back({(static_cast<uint64_t>(c0->id) << 32) | c1->id, m, c0, c1, swapped, trigger});
    }
    std::sort(found.begin(), found.end(), [](const FoundManifold& x, const FoundManifold& y) { return x.key < y.key; });
    nextPairs.clear();
    nextPoints.clear();
    for (size_t i = 0; i < found.size();) {
        const FoundManifold& f = found[i];
        Pair p{f.a->id, f.b->id, f.a, f.b, f.trigger, nextPoints.size(), 0};
        for (; i < found.size() && found[i].key == f.key; ++i) {
            const FoundManifold& g = found[i];
            p.trigger = p.trigger || g.trigger;
            if (p.trigger) continue;
            for (int j = 0; j < g.m->getNumContacts(); ++j) {
                const btManifoldPoint& pt = g.m->getContactPoint(j);
                if (pt.getDistance() > kContactOffset) continue;
                ContactPoint cp;
                cp.point = toVr((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
                cp.normal = toVr(g.swapped ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB);  // toward a
                cp.separation = pt.getDistance();
                cp.thisCollider = p.ra->collider;
                cp.otherCollider = p.rb->collider;
                nextPoints.push_back(cp);
            }
        }
        if (p.trigger) nextPoints.resize(p.first);
        p.count = nextPoints.size() - p.first;
        nextPairs.push_back(p);
    }
}

void WorldImpl::dispatch() {
    std::vector<PendingEvent>& events = scratchEvents;
    events.clear();
    auto key = [](const Pair& p) { return (static_cast<uint64_t>(p.a) << 32) | p.b; };
    emittedGroups.clear();
    auto event = [&](const Pair& p, int phase) {
        ColliderRecord* a = p.ra;
        ColliderRecord* b = p.rb;
        if (!listens(*a) && !listens(*b)) return;
        if (p.trigger) {
            // One call per group: enter when the group was not inside before,
            // exit when none of it is inside now, one stay a step.
            TriggerGroup g = triggerGroup(a, b);
            if (std::find(emittedGroups.begin(), emittedGroups.end(), g) != emittedGroups.end()) return;
            if (phase == 0 && inGroup(pairs, g)) return;
            if (phase == 2 && inGroup(nextPairs, g)) return;
            emittedGroups.push_back(g);
        }
        // No behaviour on either side has a hook for it: nothing to call.
        if (!hears(*a, p.trigger) && !hears(*b, p.trigger)) return;
        if (phase == 1 && !hearsStay(*a, p.trigger) && !hearsStay(*b, p.trigger)) return;
        PendingEvent e;
        e.a = a->collider;
        e.b = b->collider;
        e.trigger = p.trigger;
        e.phase = phase;
        // An exit carries no points; its pair's points are in the last step's pool, not this one's.
        e.first = phase == 2 ? 0 : p.first;
        e.count = phase == 2 ? 0 : p.count;
        e.velocityA = bodyVelocity(a);
        e.velocityB = bodyVelocity(b);
        events.push_back(std::move(e));
    };
    size_t i = 0, j = 0;
    while (i < pairs.size() || j < nextPairs.size()) {
        if (j == nextPairs.size() || (i < pairs.size() && key(pairs[i]) < key(nextPairs[j]))) {
            event(pairs[i++], 2);
        } else if (i == pairs.size() || key(nextPairs[j]) < key(pairs[i])) {
            event(nextPairs[j++], 0);
        } else {
            event(nextPairs[j++], 1);
            ++i;
        }
    }
    pairs.swap(nextPairs);
    pairPoints.swap(nextPoints);
    debugDirty = true;

    Contact& contact = scratchContact;
    for (const PendingEvent& e : events) {
        Collider* a = e.a.get();
        Collider* b = e.b.get();
        if (!a || !b) continue;
        for (int side = 0; side < 2; ++side) {
            Collider* self = side == 0 ? a : b;
            Collider* other = side == 0 ? b : a;
            RigidBody* selfBody = bodyOf(self);
            RigidBody* otherBody = bodyOf(other);
            SceneObject* first = self->object();
            SceneObject* second = selfBody && selfBody->object() != first ? selfBody->object() : nullptr;
            bool built = false;
            auto make = [&]() -> const Contact& {
                if (built) return contact;
                built = true;
                contact.object = otherBody ? otherBody->object() : other->object();
                contact.collider = other;
                contact.rigidbody = otherBody;
                contact.thisCollider = self;
                contact.contacts.assign(pairPoints.begin() + static_cast<std::ptrdiff_t>(e.first),
                                        pairPoints.begin() + static_cast<std::ptrdiff_t>(e.first + e.count));
                if (side == 1)
                    for (ContactPoint& p : contact.contacts) {
                        std::swap(p.thisCollider, p.otherCollider);
                        p.normal = -p.normal;
                    }
                contact.relativeVelocity = side == 0 ? e.velocityB - e.velocityA : e.velocityA - e.velocityB;
                return contact;
            };
            deliver(meter, first, make, other, e.trigger, e.phase);
            // A handler may have switched a side off; what remains still hears of it.
            if (e.a.get() && e.b.get()) deliver(meter, second, make, other, e.trigger, e.phase);
        }
    }
}

// ---------------------------------------------------------------- step

void WorldImpl::step(float dt) {
    if (!(dt > 0)) return;
    CostMeter::Scope metered(meter, &meter.steps);
    if (!pendingExits.empty()) {
        std::vector<PendingEvent>& exits = scratchExits;
        exits.clear();
        exits.swap(pendingExits);  // both keep their room
        Contact& contact = scratchExitContact;
        for (const PendingEvent& e : exits) {
            for (int side = 0; side < 2; ++side) {
                Collider* self = (side == 0 ? e.a : e.b).get();
                Collider* other = (side == 0 ? e.b : e.a).get();
                if (!self || !other) break;
                RigidBody* selfBody = bodyOf(self);
                RigidBody* otherBody = bodyOf(other);
                auto make = [&]() -> const Contact& {
                    contact = {};
                    contact.object = otherBody ? otherBody->object() : other->object();
                    contact.collider = other;
                    contact.rigidbody = otherBody;
                    contact.thisCollider = self;
                    return contact;
                };
                deliver(meter, self->object(), make, other, e.trigger, 2);
                if (selfBody && selfBody->object() != self->object())
                    deliver(meter, selfBody->object(), make, other, e.trigger, 2);
            }
        }
    }
    sync(true);
    if (makeSpareBodies) {
        // A scene's bodies are in after its first sync: a few records more are
        // made now, so the first pickup switched on in play has one waiting.
        makeSpareBodies = false;
        while (spareBodies.size() < kBodiesMadeAhead) spareBodies.push_back(std::make_unique<BodyRecord>());
    }
    for (auto& bp : bodies) {
        BodyRecord& b = *bp;
        RigidBody& rb = *b.rb;
        if (b.dynamic()) {
            btRigidBody& body = *b.body;
            b.applyDamping(dt);
            bool push = rb.impulse_ != Vec3{} || rb.velocityChange_ != Vec3{} || rb.angularImpulse_ != Vec3{} ||
                        rb.angularVelocityChange_ != Vec3{} || rb.force_ != Vec3{} || rb.acceleration_ != Vec3{} ||
                        rb.torque_ != Vec3{} || rb.angularAcceleration_ != Vec3{};
            if (push) {
                body.activate(true);
                btVector3 dv = toBt(rb.impulse_ * body.getInvMass() + rb.velocityChange_) * body.getLinearFactor();
                body.setLinearVelocity(body.getLinearVelocity() + dv);
                body.applyCentralForce(toBt(rb.force_ + rb.acceleration_ * rb.mass_));
                const btMatrix3x3& basis = body.getWorldTransform().getBasis();
                btMatrix3x3 inertiaWorld = basis * diagonal(toVr(body.getLocalInertia())) * basis.transpose();
                body.applyTorque(toBt(rb.torque_) + inertiaWorld * toBt(rb.angularAcceleration_));
                btVector3 dw = (body.getInvInertiaTensorWorld() * toBt(rb.angularImpulse_) +
                                toBt(rb.angularVelocityChange_)) *
                               body.getAngularFactor();
                body.setAngularVelocity(body.getAngularVelocity() + dw);
            }
            b.preVelocity = toVr(body.getLinearVelocity());
            b.frozenAt = body.getCenterOfMassPosition();
        } else {
            b.preVelocity = {};
        }
        rb.force_ = rb.acceleration_ = rb.impulse_ = rb.velocityChange_ = Vec3{};
        rb.torque_ = rb.angularAcceleration_ = rb.angularImpulse_ = rb.angularVelocityChange_ = Vec3{};
    }
    lastDt = dt;
    wheels(dt);
    meter.bullet(meter.step, [&] { world.stepSimulation(dt, 0, dt); });
    standingPairs.endStep();
    keepBroadphaseBalanced();
    for (auto& bp : bodies) {
        BodyRecord& b = *bp;
        if (!b.dynamic() || !b.body->isActive()) continue;
        btRigidBody& body = *b.body;
        btVector3 w = body.getAngularVelocity();
        float cap = b.rb->maxAngularVelocity_;
        if (w.length2() > cap * cap) body.setAngularVelocity(w * (cap / w.length()));
        RigidbodyConstraints c = b.rb->constraints_;
        if ((c & RigidbodyConstraints::FreezePosition) != RigidbodyConstraints::None) {
            btTransform t = body.getCenterOfMassTransform();
            btVector3 p = t.getOrigin();
            if (hasAll(c, RigidbodyConstraints::FreezePositionX)) p.setX(b.frozenAt.x());
            if (hasAll(c, RigidbodyConstraints::FreezePositionY)) p.setY(b.frozenAt.y());
            if (hasAll(c, RigidbodyConstraints::FreezePositionZ)) p.setZ(b.frozenAt.z());
            if (p != t.getOrigin()) {
                t.setOrigin(p);
                body.setWorldTransform(t);
                body.setInterpolationWorldTransform(t);
            }
        }
    }
    writeBack();
    gatherPairs();
    dispatch();
    ++steps;
}

// Bullet grows its broadphase trees one insertion at a time and only
// re-inserts a leaf or two a step. A course is built along the road, so its
// colliders arrive in road order and the tree becomes a list hundreds deep,
// which every ray cast walks. Whenever a set's size has changed, a set far
// deeper than a balanced tree is rebuilt top-down (its leaves, and so every
// proxy, stay as they are).
void WorldImpl::keepBroadphaseBalanced() {
    for (int i = 0; i < 2; ++i) {
        btDbvt& set = broadphase.m_sets[i];
        if (set.m_leaves == balancedLeaves[i]) continue;
        balancedLeaves[i] = set.m_leaves;
        int balanced = 1;
        while ((1 << balanced) < set.m_leaves) ++balanced;
        if (set.m_root && btDbvt::maxdepth(set.m_root) > 2 * balanced + 4) rebuildTopDown(set);  // Bullet's own top-down tree, made faster
    }
}

}  // namespace physics::detail

// ---------------------------------------------------------------- PhysicsWorld

PhysicsWorld::PhysicsWorld(Runtime& rt) : rt_(rt), impl_(std::make_unique<WorldImpl>(*this)) {}

PhysicsWorld::~PhysicsWorld() = default;

Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::setGravity(Vec3 g) {
    if (!g.finite()) {
        log::warn("physics: non-finite gravity " + describe(g) + " refused");
        return;
    }
    impl_->gravity = g;
    impl_->world.setGravity(toBt(g));
    impl_->closeHoles();
    for (auto& b : impl_->bodies)
        if (b->live()) b->readMassProperties();
}

void PhysicsWorld::physicsWorldStep(float dt) { impl_->step(dt); }

void PhysicsWorld::objectDeactivated(SceneObject& o) {
    // The colliders' own "when disabled" calls normally did this already.
    o.forEach<Collider>([&](Collider& c) {
        if (c.record_) impl_->removeCollider(c.record_);
    });
    o.forEach<RigidBody>([&](RigidBody& b) {
        if (b.record_) impl_->removeBody(b.record_);
    });
}

void PhysicsWorld::behaviourDestroyed(Behaviour& b) {
    if (auto* c = dynamic_cast<Collider*>(&b); c && c->record_) impl_->removeCollider(c->record_);
    if (auto* r = dynamic_cast<RigidBody*>(&b); r && r->record_) impl_->removeBody(r->record_);
}

void PhysicsWorld::sceneUnloaded() {
    // Nothing of the old scene hears about its touches ending.
    impl_->pairs.clear();
    impl_->pairPoints.clear();
    impl_->pendingExits.clear();
    impl_->debugDirty = true;
    impl_->makeSpareBodies = true;
}

void PhysicsWorld::sync() { impl_->sync(true); }

std::vector<RigidBody*> PhysicsWorld::bodies() const {
    std::vector<RigidBody*> out;
    for (auto& b : impl_->bodies)
        if (b) out.push_back(b->rb);
    return out;
}

std::vector<Collider*> PhysicsWorld::colliders() const {
    std::vector<Collider*> out;
    for (auto& c : impl_->colliders)
        if (c) out.push_back(c->collider);
    return out;
}

const std::vector<PhysicsWorld::TouchingPair>& PhysicsWorld::lastContacts() const {
    WorldImpl& w = *impl_;
    if (w.debugDirty) {
        w.debugPairs.clear();
        for (const auto& p : w.pairs) {
            ColliderRecord* a = p.ra;
            ColliderRecord* b = p.rb;
            TouchingPair t;
            t.a = a->collider;
            t.b = b->collider;
            t.trigger = p.trigger;
            t.points.assign(w.pairPoints.begin() + static_cast<std::ptrdiff_t>(p.first),
                            w.pairPoints.begin() + static_cast<std::ptrdiff_t>(p.first + p.count));
            w.debugPairs.push_back(std::move(t));
        }
        w.debugDirty = false;
    }
    return w.debugPairs;
}

bool PhysicsWorld::touching(const Collider& a, const Collider& b) const {
    if (!a.record_ || !b.record_) return false;
    uint32_t x = std::min(a.record_->id, b.record_->id), y = std::max(a.record_->id, b.record_->id);
    return std::any_of(impl_->pairs.begin(), impl_->pairs.end(), [&](const auto& p) { return p.a == x && p.b == y; });
}

uint64_t PhysicsWorld::stepCount() const { return impl_->steps; }

uint64_t PhysicsWorld::fixedPlacements() {
    impl_->sync(false);
    return impl_->fixedPlacements;
}

namespace physics {

PhysicsWorld& install(Runtime& rt) {
    if (PhysicsWorld* w = rt.service<PhysicsWorld>()) return *w;
    PhysicsWorld& w = rt.setService(std::make_shared<PhysicsWorld>(rt));
    rt.addSystem(&w);
    return w;
}

PhysicsWorld* world() {
    Runtime* rt = Runtime::currentOrNull();
    return rt ? rt->service<PhysicsWorld>() : nullptr;
}

}  // namespace physics
}  // namespace vr
