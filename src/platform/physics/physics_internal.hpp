#pragma once
// Bullet-side state of the physics world. Only the physics sources include this.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/physics/bullet_pool.hpp"
#include "platform/physics/cost_meter.hpp"
#include "platform/physics/physics_world.hpp"

namespace vr::physics::detail {

inline btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 toVr(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat toVr(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform poseOf(const SceneObject& o) { return btTransform(toBt(o.rotation()), toBt(o.position())); }

std::string describe(Vec3 v);
std::string whoIs(const Behaviour& b);  // "<object>/<Class>"

struct BodyRecord;
struct WorldImpl;

// What a Bullet collision object stands for (its user index).
enum ProxyKind : int { kProxyCollider = 1, kProxyBody = 2 };

// Shape values a collider was last built with.
struct ShapeKey {
    int kind = -1;
    Vec3 a{}, center{}, scale{};
    float r = 0, h = 0;
    int dir = 0;
    bool trigger = false;
    bool operator==(const ShapeKey&) const = default;
};

struct ColliderRecord {
    WorldImpl* world = nullptr;
    Collider* collider = nullptr;
    uint32_t id = 0;  // stable for the record's life: the key of touching pairs
    BodyRecord* body = nullptr;
    int child = -1;  // index in the body's compound shape
    ShapeKey key;
    std::unique_ptr<btCollisionShape> shape;
    double volume = 0;  // of shape, for the body's mass split
    std::unique_ptr<btCollisionObject> object;  // static colliders and triggers
    btTransform local = btTransform::getIdentity();  // pose in the body object's frame
    btQuaternion localRotation = btQuaternion::getIdentity();  // local's, read once: each sync compares against it
    void setLocal(const btTransform& t) {
        local = t;
        localRotation = t.getRotation();
    }
    uint64_t seenStamp = 0;
    uint64_t keyStamp = 0;  // stamp the shape's scale was read at
    // A trigger riding on a body: the body object's stamp it was last placed
    // at (0: to be placed), so a sync that finds neither moved leaves it be.
    uint64_t placedWith = 0;
    bool needsAttach = false;
    bool zeroReported = false;
    uint64_t candidateMark = 0;  // the sync that last listed it as maybe moved
    int pairs = 0;  // broadphase pairs its own object (a static collider, a riding trigger) is in
    // Whether anything but physics components hears of this collider's
    // touches, and the behaviour counts that answer was worked out for.
    bool listens = true;
    bool hears[2] = {true, true};  // ... and whether any of them has a contact / trigger hook
    bool hearsStay[2] = {true, true};  // ... and a contact / trigger stay hook
    SceneObject* listenBody = nullptr;
    size_t listenCounts[2] = {~size_t{0}, 0};
    // Places in the lists it is on, so leaving one costs the same however long it is.
    size_t listAt = 0;     // in WorldImpl::colliders
    int memberAt = -1;     // in its body's members
    int unbodiedAt = -1;   // in WorldImpl::unbodied
    bool isWheel() const { return key.kind == static_cast<int>(Collider::Kind::Wheel); }
    bool solidOfBody() const { return body && !key.trigger && !isWheel(); }
};

struct BodyRecord {
    WorldImpl* world = nullptr;
    RigidBody* rb = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderRecord*> solids;  // by compound child index
    std::vector<ColliderRecord*> triggers;
    std::vector<ColliderRecord*> wheels;
    // Every collider whose body this is, built into it or waiting to be (any order).
    std::vector<ColliderRecord*> members;
    size_t listAt = 0;  // in WorldImpl::bodies
    btTransform frame = btTransform::getIdentity();  // centre-of-mass frame in the object's frame
    btTransform frameInverse = btTransform::getIdentity();
    bool frameIsIdentity = true;
    Vec3 autoCenter{};
    Vec3 autoInertia{1, 1, 1};
    Quat autoRotation{};
    uint64_t seenStamp = 0;
    bool needsRebuild = true;
    bool needsMass = false;
    float builtDrag = -1, builtAngularDrag = -1;
    int pairs = 0;  // broadphase pairs the body object is in
    Vec3 preVelocity{};  // before the step, for contacts
    btVector3 frozenAt{0, 0, 0};

    bool live() const { return body != nullptr; }
    bool dynamic() const { return body && !rb->kinematic_; }
    void readMassProperties();  // mass, centre, inertia -> Bullet
    void applyConstraints();
    void applyDamping(float dt);
    void teleport();
    Vec3 frameCenterWorld() const;
};

// Bullet's pair cache, knowing how many pairs each object is in. Bullet
// looks over every pair for those of an object leaving the broadphase
// (twice): one in no pair is let go without the look, so a scene's unload
// costs each object the same, however many pairs the scene has.
class CountedPairCache : public btHashedOverlappingPairCache {
public:
    CountedPairCache() {
        // Bullet's hook for ghost objects, public on the base class only;
        // the hashed cache, built by now, takes it.
        listenTo(*this, &counter_);
    }
    void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;

private:
    // Told by Bullet of every pair it makes and ends.
    struct Counter : btOverlappingPairCallback {
        btBroadphasePair* addOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1) override;
        void* removeOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1, btDispatcher*) override;
        void removeOverlappingPairsContainingProxy(btBroadphaseProxy*, btDispatcher*) override {}
    };
    Counter counter_;
    static void listenTo(btOverlappingPairCache& cache, btOverlappingPairCallback* hook) { cache.setInternalGhostPairCallback(hook); }
};

// Bullet's tree broadphase, with each body's own look-ahead
// (RigidBody::boundsLookAhead) instead of one for every proxy.
class LookAheadBroadphase : public btDbvtBroadphase {
public:
    explicit LookAheadBroadphase(btOverlappingPairCache* pairs) : btDbvtBroadphase(pairs) {}
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
};

class OverlapFilter : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

// Bullet walks its list of collision objects a few times a step (bounds,
// islands, kinematic states), resting static colliders included, though it
// does nothing with them. Those stay out of the list it walks (they keep
// their place in the broadphase); the rest keep the order Bullet's own list
// would have had, so every step goes exactly as it would with them in.
class StepWorld : public btDiscreteDynamicsWorld {
public:
    // The tree broadphase is named here, so a step need not find out what it is.
    StepWorld(btDispatcher* dispatcher, btDbvtBroadphase* tree, btConstraintSolver* solver,
              btCollisionConfiguration* config)
        : btDiscreteDynamicsWorld(dispatcher, tree, solver, config), tree_(*tree) {}
    void addCollisionObject(btCollisionObject* o, int group, int mask) override;
    void removeCollisionObject(btCollisionObject* o) override;
    void removeRigidBody(btRigidBody* b) override;
    int stepSimulation(btScalar dt, int maxSubSteps, btScalar fixedStep) override;
    // A resting static collider was woken: it is walked from the next step on.
    void woken() { stale_ = true; }
    size_t everyCount() const { return every_.size(); }
    // Bounds set again within one broadphase pass: left out (see the definition).
    uint64_t skippedBounds() const { return skippedBounds_; }

protected:
    void updateAabbs() override;
    void createPredictiveContacts(btScalar dt) override;

private:
    bool boundsAsSet(const btCollisionObject& o) const;
    const btDbvtBroadphase& tree_;
    uint64_t skippedBounds_ = 0;
    void forget(btCollisionObject* o);
    void findable(btCollisionObject* o);
    void walkOnlyTheAwake();
    // Every object, in the order Bullet's list would hold them; an object's
    // place in it is its second user index.
    std::vector<btCollisionObject*> every_;
    bool stale_ = false;
};

// Bullet's solver with room for a busy scene's touches from the start. Its
// lists keep what they grow to, but each new most of contacts would ask the
// pool mid-ride for a block of a size it has not served yet.
class RoomySolver : public btSequentialImpulseConstraintSolver {
public:
    RoomySolver() {
        m_tmpSolverBodyPool.reserve(32);
        m_tmpSolverContactConstraintPool.reserve(32);
        m_tmpSolverContactFrictionConstraintPool.reserve(32);
        m_orderTmpConstraintPool.reserve(32);
        m_orderFrictionConstraintPool.reserve(32);
    }
};

// Bullet tests every pair of overlapping bounds each step. A pair of
// objects neither of which Bullet moves (static colliders, triggers riding
// on kinematic bodies), both boxes or spheres, finds the very same points
// from the very same poses: while neither pose has changed since its last
// test, the test is left out and its points stand.
class StandingPairs {
public:
    StandingPairs() { entries_.reserve(64); }  // a scene's standing pairs, without growing mid-ride
    static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);
    // After each step: forget the pairs it did not see (gone from the broadphase).
    void endStep();

private:
    struct Entry {
        uint64_t key;
        btTransform pose0, pose1;
        const btCollisionShape *shape0, *shape1;
        uint64_t seen;
    };
    // True when the pair stands as it was at its last test (the test is left
    // out); otherwise remembers the poses it is about to be tested at.
    bool standing(const btBroadphasePair& pair, const btCollisionObject& o0, const btCollisionObject& o1);
    std::vector<Entry> entries_;  // by key
    uint64_t step_ = 1;
};

struct PendingEvent {
    Ref<Collider> a, b;
    bool trigger = false;
    int phase = 0;  // 0 enter, 1 stay, 2 exit
    size_t first = 0, count = 0;  // points (seen from a) in the point pool
    Vec3 velocityA{}, velocityB{};
};

struct WorldImpl {
    explicit WorldImpl(PhysicsWorld& w);
    ~WorldImpl();

    PhysicsWorld& owner;
    BulletPoolUse poolUse{owner.runtime()};  // before every Bullet member
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    CountedPairCache pairCache;
    LookAheadBroadphase broadphase{&pairCache};
    RoomySolver solver;
    OverlapFilter filter;
    btEmptyShape emptyShape;
    StepWorld world{&dispatcher, &broadphase, &solver, &config};
    Vec3 gravity{0, -9.81f, 0};
    CostMeter meter;
    StandingPairs standingPairs;

    // In the order they joined. A record leaving leaves an empty place, and
    // the places are closed up, in order, before the lists are next walked:
    // a scene's unload, one record after another, stays linear.
    std::vector<std::unique_ptr<BodyRecord>> bodies;
    std::vector<std::unique_ptr<ColliderRecord>> colliders;
    size_t holes = 0;
    void closeHoles();
    std::vector<std::unique_ptr<ColliderRecord>> spareRecords;  // of removed colliders, for reuse
    std::vector<std::unique_ptr<BodyRecord>> spareBodies;       // ... and of removed bodies
    static constexpr size_t kSpareBodies = 64;
    static constexpr size_t kBodiesMadeAhead = 8;
    bool makeSpareBodies = true;  // at the next step (a scene's first)
    uint32_t nextId = 1;
    bool structureDirty = true;  // some colliders must look for their body again
    bool attachAll = true;       // ... all of them
    uint64_t syncedStamp = ~0ull;
    uint64_t seenShapeWrites = ~0ull, seenScaleWrites = ~0ull;  // as of the last look over every shape
    // Which body a collider belongs to changes only with a change of
    // structure or of some object's parent: the sync that sees neither skips
    // looking for it.
    uint64_t seenParentChanges = ~0ull;
    bool mayHaveMoved = true;  // this sync: a collider may have changed body
    // Static colliders and triggers are looked at only under watched objects
    // written since the last sync (Runtime::takeWatchedTouches), after a first
    // look at all of them and after every change of structure.
    bool lookAtEveryStandalone = true;
    // A change of structure (a pickup's collider gone) looks over only what
    // it touched: the colliders added since (their shapes are made then) and
    // those left without a body (placed on their own); every shape only after
    // a shape or scale write since the last look at all of them.
    std::vector<ColliderRecord*> fresh, unbodied;  // unbodied: in any order, each once
    void addUnbodied(ColliderRecord& c);
    void clearUnbodied();
    static void join(BodyRecord& b, ColliderRecord& c);
    static void leave(ColliderRecord& c);
    uint64_t syncs = 0;
    std::vector<SceneObject*> touched;
    std::vector<ColliderRecord*> moved;
    void placeMovedStandalone(ColliderRecord& c);
    void listUnder(SceneObject& o);
    uint64_t steps = 0;
    uint64_t fixedPlacements = 0;  // colliders without a body placed or built
    float lastDt = 0.02f;

    // Touching pairs of the last step, sorted by (a id, b id).
    struct Pair {
        uint32_t a, b;
        ColliderRecord *ra, *rb;
        bool trigger;
        size_t first, count;  // points in pairPoints
    };
    std::vector<Pair> pairs, nextPairs;
    std::vector<ContactPoint> pairPoints, nextPoints;
    std::vector<PhysicsWorld::TouchingPair> debugPairs;
    bool debugDirty = true;
    std::vector<PendingEvent> pendingExits, scratchExits;
    Contact scratchExitContact;
    struct FoundManifold {
        uint64_t key;
        btPersistentManifold* m;
        ColliderRecord *a, *b;
        bool swapped, trigger;
    };
    std::vector<FoundManifold> scratchManifolds;
    std::vector<PendingEvent> scratchEvents;
    Contact scratchContact;

    BodyRecord* addBody(RigidBody& rb);
    void removeBody(BodyRecord* b);
    ColliderRecord* addCollider(Collider& c);
    void removeCollider(ColliderRecord* c);
    ColliderRecord* findCollider(uint32_t id) const;

    void sync(bool full);
    void resolveAttachments();
    static BodyRecord* findBody(const ColliderRecord& c);
    bool refreshShape(ColliderRecord& c);  // true when the shape values changed
    void buildStandalone(ColliderRecord& c);
    void dropStandalone(ColliderRecord& c);
    void placeStandalone(ColliderRecord& c);
    void rebuildBody(BodyRecord& b);
    void unlinkBody(BodyRecord& b);
    void computeMass(BodyRecord& b);
    void writeBack();
    void wheels(float dt);
    static void sprungMasses(BodyRecord& b, float mass);
    void gatherPairs();
    void dispatch();
    void queueExits(ColliderRecord* c);
    // A body enters a trigger once, however many of its colliders overlap
    // it: trigger calls are made per (trigger, body) group, not per shape.
    using TriggerGroup = std::pair<uint64_t, uint64_t>;
    static TriggerGroup triggerGroup(const ColliderRecord* a, const ColliderRecord* b);
    static bool inGroup(const std::vector<Pair>& list, const TriggerGroup& g, const Pair* except = nullptr);
    std::vector<TriggerGroup> emittedGroups;  // trigger groups already told this step
    void step(float dt);
    // Rebuilds a broadphase tree that has degenerated (see the definition).
    void keepBroadphaseBalanced();
    int balancedLeaves[2] = {-1, -1};  // leaf count of each broadphase set when last checked
    static RigidBody* bodyOf(Collider* c);
    static bool listens(ColliderRecord& c);
    static bool hears(ColliderRecord& c, bool trigger);
    static bool hearsStay(ColliderRecord& c, bool trigger);
    Collider* colliderOf(const btCollisionObject* o, int childIndex) const;
    ColliderRecord* recordOf(const btCollisionObject* o, int childIndex) const;
};

}  // namespace vr::physics::detail
