// The road pool (measuring, laying, recycling, bonus kinds, light maps) and
// the three-piece leapfrog road.
#include "content/prefabs/endless_prefabs.hpp"
#include "endless_support.hpp"
#include "game/endless/check_road.hpp"
#include "game/endless/road_pooling.hpp"
#include "game/endless/set_lightmaps_manually.hpp"
#include "platform/visual/renderer.hpp"

namespace vr::endless_test {
namespace {

using game::CheckRoad;
using game::CheckTrigger;
using game::RoadPooling;

// What a test can vary about the pool; amount is the number of copies laid of each kind. The start
// at z 5 shows that the road begins at the template's position and not at zero.
struct RoadSetup {
    int kinds = 3;
    float length = 50;
    bool automatic = true;
    int amount = 10;
    int bonusKinds = 0;
    Vec3 start{0, 0, 5};
};

// The rider (the bed's stand-in) is the pool's reference.
struct RoadBed : EndlessBed {
    explicit RoadBed(RoadSetup s = {}, std::string storedMode = "EndlessButton", int level = 2)
        : EndlessBed(
              0,
              [s](EndlessBed& b, Runtime& r) {
                  // This runs inside the base constructor, while the scene is being built, so the
                  // pool finds its settings and templates complete when the first frame starts it.
                  auto* pool = r.create("RoadPooling")->add<RoadPooling>();
                  pool->reference = b.fx.rider;
                  pool->automaticRoadLength = s.automatic;
                  pool->roadAmountInPool = s.amount;
                  pool->asphaltLayer = layers::bit(content::kAsphaltLayer);
                  // The templates share one position; laying them end to end is the pool's work.
                  auto kind = [&](const std::string& name) {
                      content::RoadSegmentOptions o;
                      o.name = name;
                      o.position = s.start;
                      o.length = s.length;
                      return content::buildRoadSegment(r, o);
                  };
                  for (int i = 0; i < s.kinds; ++i) pool->roadObjects.push_back({kind("Kind" + std::to_string(i))});
                  for (int i = 0; i < s.bonusKinds; ++i)
                      pool->BonusRoadobjects.push_back({kind("Bonus" + std::to_string(i))});
              },
              std::move(storedMode), level) {
        // Keeps the rider where a test puts it, since the pool recycles by the rider's position.
        hold();
    }
    RoadPooling& pool() { return *RoadPooling::ins; }
    SceneObject& road(int k) { return *pool().roads[k]; }
};

TEST(RoadPool, LaysEveryKindTenTimesEndToEndFromTheFirstTemplate) {
    RoadBed bed;
    RoadPooling& pool = bed.pool();
    ASSERT_EQ(pool.roadLength.count(), 3);
    for (float l : pool.roadLength) EXPECT_FLOAT_EQ(l, 50);
    // 3 kinds x 10 copies.
    ASSERT_EQ(pool.roads.count(), 30);
    // The kinds take turns, 0, 1, 2, 0 and so on, each segment 50 beyond the one before, so number
    // 29 lies at 5 + 29 x 50 = 1455.
    for (int k = 0; k < 30; ++k) {
        EXPECT_EQ(bed.road(k).name, "Kind" + std::to_string(k % 3) + "(Clone)") << k;
        EXPECT_FLOAT_EQ(bed.road(k).position().z, 5 + 50.0f * static_cast<float>(k)) << k;
        EXPECT_EQ(bed.road(k).parent()->name, "All Roads");
    }
    EXPECT_EQ(pool.index, 0);
    // The templates are hidden once copied; otherwise they would lie on top of the first segments.
    for (const auto& kind : pool.roadObjects) EXPECT_FALSE(kind.roadObject->activeSelf());
}

TEST(RoadPool, ASegmentMoreThanTwoLengthsBehindJumpsTheWholeChainAndShowsAgainLater) {
    RoadBed bed;
    SceneObject& first = bed.road(0);  // at z 5
    bed.bike().setPosition({0, 1, 105});  // exactly 2 x 50 ahead of it
    // Called directly, so that one pass is judged at an exact position. The comparison is strict:
    // 105 - 5 = 100 is not more than two lengths.
    bed.pool().AnimateRoads();
    EXPECT_FLOAT_EQ(first.position().z, 5);
    EXPECT_TRUE(first.activeSelf());
    bed.bike().setPosition({0, 1, 105.01f});
    bed.pool().AnimateRoads();
    // The jump is the length of the whole chain, 30 x 50 = 1500, which puts the segment right
    // behind the last one at 1455.
    EXPECT_FLOAT_EQ(first.position().z, 1505);
    EXPECT_FALSE(first.activeSelf());
    EXPECT_FLOAT_EQ(bed.road(1).position().z, 55);  // the next one is not yet far enough
    EXPECT_EQ(bed.pool().index, 0);
    // The moved segment stays hidden for about a second and a half: still off after 1.4 s, on
    // after 1.6 s.
    bed.seconds(1.4);
    EXPECT_FALSE(first.activeSelf());
    bed.seconds(0.2);
    EXPECT_TRUE(first.activeSelf());
}

TEST(RoadPool, WithoutMeasuringEveryKindTakesTheManualLength) {
    RoadBed bed({.automatic = false});
    // 60 is the pool's manual length. It is used although the templates are 50 long, so the third
    // segment starts at 5 + 2 x 60 = 125.
    for (float l : bed.pool().roadLength) EXPECT_EQ(l, 60.0f);
    EXPECT_FLOAT_EQ(bed.road(2).position().z, 5 + 120);
}

TEST(RoadPool, BonusKindsReplaceTheFirstFourOnlyOnLevelsFiveAndThirteen) {
    const struct {
        const char* mode;
        int level;
        bool bonus;
    } cases[] = {{"LevelsButton", 5, true}, {"LevelsButton", 13, true}, {"LevelsButton", 6, false},
                 {"EndlessButton", 5, false}};
    for (const auto& c : cases) {
        // One copy of each kind makes segment k the copy of kind k. The fifth kind shows that
        // replacement stops after four.
        RoadBed bed({.kinds = 5, .amount = 1, .bonusKinds = 4}, c.mode, c.level);
        for (int k = 0; k < 5; ++k) {
            const bool fromBonus = c.bonus && k < 4;
            const std::string want = (fromBonus ? "Bonus" : "Kind") + std::to_string(k) + "(Clone)";
            EXPECT_EQ(bed.road(k).name, want) << c.mode << " " << c.level;
        }
    }
}

TEST(RoadPool, MeasuringCountsOnlyAsphaltBelowTheRootOnceTheFirstMeshSeeds) {
    // The first two cases give the asphalt's 50, with or without the 300-long decoration. In the
    // third a mesh on the root from z 0 to 80 counts whatever its layer and already covers the
    // asphalt, so the result is 80; the decoration is still left out.
    const struct {
        const char* what;
        bool rootMesh;         // a 80-long mesh on the template's root
        bool longDecoration;   // a 300-long mesh on another layer
        float measured;
    } cases[] = {{"asphalt only", false, false, 50}, {"decoration ignored", false, true, 50},
                 {"root mesh seeds", true, true, 80}};
    for (const auto& c : cases) {
        float measured = 0;
        EndlessBed bed(0, [&](EndlessBed&, Runtime& r) {
            content::RoadSegmentOptions o;
            o.length = 50;
            o.lanes = 1;
            o.shoulders = false;
            SceneObject* t = content::buildRoadSegment(r, o);
            t->prefab = nullptr;  // copied as it stands, with the meshes added here
            if (c.rootMesh) {
                auto* m = t->add<visual::MeshRenderer>();
                m->localSize = {1, 1, 80};
                // Centred at 40, the 80-long mesh starts at the root instead of reaching 40 behind
                // it.
                m->localCenter = {0, 0, 40};
            }
            if (c.longDecoration) {
                SceneObject* d = r.create("Decoration", t);
                d->add<visual::MeshRenderer>()->localSize = {1, 1, 300};
            }
            auto* pool = r.create("RoadPooling")->add<RoadPooling>();
            pool->asphaltLayer = layers::bit(content::kAsphaltLayer);
            // No copies are laid; only the measuring is of interest.
            pool->roadAmountInPool = 0;
            pool->roadObjects.push_back({t});
            // The pool gets the template itself as its reference, because the rider's position
            // plays no part here.
            pool->reference = t;
        });
        measured = RoadPooling::ins->roadLength[0];
        EXPECT_FLOAT_EQ(measured, c.measured) << c.what;
    }
}

TEST(RoadPool, APoolWithoutRoadKindsLaysNothingAndSaysSoOnce) {
    RoadBed bed({.kinds = 0});
    // Several frames pass, so a message repeated in each frame would be counted more than once.
    bed.seconds(0.5);
    EXPECT_TRUE(bed.pool().roads.empty());
    EXPECT_EQ(log::count("no road kinds"), 1u);
    // Even the parent object for the segments is not created.
    EXPECT_EQ(bed.rt.find("All Roads"), nullptr);
}

TEST(RoadPool, ClonesCarryTheirTemplatesLightMaps) {
    RoadBed bed({.kinds = 1, .amount = 2}, "EndlessButton", 2);
    // The templates were given light maps before laying? Set them now and align by hand too.
    SceneObject& tmpl = *bed.pool().roadObjects[0].roadObject;
    std::vector<visual::Renderer*> rs;
    // The flag includes inactive objects; the template has been switched off by the time the road
    // is laid.
    tmpl.getAllInChildren(rs, true);
    for (size_t i = 0; i < rs.size(); ++i) {
        // The values differ between renderers, so pairing them in the wrong order would be
        // noticed.
        rs[i]->lightmapIndex = static_cast<int>(i % 3);
        rs[i]->lightmapScaleOffset = {0.5f, 0.5f, 0.1f * static_cast<float>(i), 0};
    }
    game::SetLightmapsManually& maps = *game::SetLightmapsManually::Instance();
    // The test's scene adds no such object; Instance() supplies one under this name.
    EXPECT_EQ(maps.objectName(), "SetLightmaps");
    maps.AlignLightmaps(tmpl, bed.road(1));
    std::vector<visual::Renderer*> cs;
    bed.road(1).getAllInChildren(cs, true);
    // Both lists are walked by one index below, so their sizes have to agree first.
    ASSERT_EQ(cs.size(), rs.size());
    for (size_t i = 0; i < cs.size(); ++i) {
        EXPECT_EQ(cs[i]->lightmapIndex, rs[i]->lightmapIndex) << i;
        EXPECT_EQ(cs[i]->lightmapScaleOffset, rs[i]->lightmapScaleOffset) << i;
    }
}

TEST(RoadPool, LayingCopiesLightMapsFromEachTemplate) {
    EndlessBed bed(0, [](EndlessBed& b, Runtime& r) {
        content::RoadSegmentOptions o;
        SceneObject* t = content::buildRoadSegment(r, o);
        std::vector<visual::Renderer*> rs;
        t->getAllInChildren(rs, true);
        for (visual::Renderer* x : rs) {
            // Set while the scene builds, before the pool makes its copies, so no later call to
            // AlignLightmaps is needed.
            x->lightmapIndex = 4;
            x->lightmapScaleOffset = {2, 2, 0.25f, 0.5f};
        }
        auto* pool = r.create("RoadPooling")->add<RoadPooling>();
        pool->reference = b.fx.rider;
        pool->roadAmountInPool = 2;
        pool->roadObjects.push_back({t});
    });
    std::vector<visual::Renderer*> cs;
    RoadPooling::ins->roads[1]->getAllInChildren(cs, true);
    // With no renderers the loop would check nothing and still pass.
    ASSERT_FALSE(cs.empty());
    for (visual::Renderer* x : cs) {
        EXPECT_EQ(x->lightmapIndex, 4);
        EXPECT_EQ(x->lightmapScaleOffset, (Vec4{2, 2, 0.25f, 0.5f}));
    }
}

// The three pieces and a zone on each, entered by the stand-in rider.
struct LeapfrogBed : EndlessBed {
    LeapfrogBed()
        : EndlessBed(0, [](EndlessBed&, Runtime& r) {
              // The counter is static and outlives each bed, so a value left by an earlier test
              // would start the cycle in the middle.
              CheckTrigger::check = 0;  // as at program start
              auto* road = r.create("CheckRoad")->add<CheckRoad>();
              for (int i = 0; i < 3; ++i) {
                  content::RoadPieceOptions o;
                  o.name = "Piece" + std::to_string(i);
                  SceneObject* t = content::buildRoadPiece(r, o);
                  t->setActive(false);
                  road->RoadPieces.push_back(t);
              }
          }) {
        hold();
    }
    // Reads the pieces laid on the road, not the templates in RoadPieces, which were switched off
    // above.
    SceneObject& piece(int i) { return *CheckRoad::ins->roads[i]; }
    CheckTrigger& zone(int i) { return *piece(i).findChild("CheckTrigger")->get<CheckTrigger>(); }
    // Hands the rider's collider straight to the zone, so a test can choose order and timing
    // without moving anything.
    void enter(int i) { zone(i).onTriggerEnter(*bike().get<BoxCollider>()); }
    float z(int i) { return piece(i).position().z; }
};

TEST(Leapfrog, PiecesStartAHundredApartAndLeapThreeHundredInTurn) {
    LeapfrogBed bed;
    ASSERT_EQ(CheckRoad::ins->roads.count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bed.z(i), 100.0f * static_cast<float>(i));
        EXPECT_TRUE(bed.piece(i).activeSelf());
    }
    // Entering a zone sends the piece behind it ahead by three lengths, 3 x 100: in zone 1 piece 0
    // goes from 0 to 300. The counter runs 1, 2, 3 and then returns to 1, not 0, because only the
    // first entry moves nothing.
    const struct {
        int zone;
        float z0, z1, z2;
        int checkAfter;
    } steps[] = {{0, 0, 100, 200, 1},     // the first zone only starts the cycle
                 {1, 300, 100, 200, 2},   // piece 0 leaps
                 {2, 300, 400, 200, 3},   // piece 1
                 {0, 300, 400, 500, 1},   // piece 2
                 {1, 600, 400, 500, 2}};  // and round again
    for (const auto& s : steps) {
        bed.seconds(2.1);  // past every zone's guard
        bed.enter(s.zone);
        EXPECT_EQ(bed.z(0), s.z0);
        EXPECT_EQ(bed.z(1), s.z1);
        EXPECT_EQ(bed.z(2), s.z2);
        EXPECT_EQ(CheckTrigger::check, s.checkAfter);
    }
}

TEST(Leapfrog, AZoneFiresOncePerTwoSecondsAndOnlyForTheRider) {
    LeapfrogBed bed;
    SceneObject* stranger = box(bed.rt, "Stranger", {0, 0, 50}, {1, 1, 1}, 0);
    bed.rt.frame(0);
    bed.zone(0).onTriggerEnter(*stranger->get<BoxCollider>());
    // The stranger does not start the guard time either, since the rider's entry straight after it
    // counts.
    EXPECT_EQ(CheckTrigger::check, 0);
    bed.enter(0);
    EXPECT_EQ(CheckTrigger::check, 1);
    bed.seconds(1.9);
    // This refused entry does not restart the guard: 0.2 s later, 2.1 s after the accepted one,
    // the zone fires again.
    bed.enter(0);  // back in within 2 s
    EXPECT_EQ(CheckTrigger::check, 1);
    EXPECT_EQ(bed.z(0), 0.0f);
    bed.seconds(0.2);
    bed.enter(0);
    EXPECT_EQ(CheckTrigger::check, 2);
    // Piece 0 leaps although zone 0 was entered twice: the counter decides which piece moves, not
    // the zone.
    EXPECT_EQ(bed.z(0), 300.0f);
}

TEST(Leapfrog, RidingThroughTheZonesKeepsRoadUnderTheRider) {
    LeapfrogBed bed;
    SceneObject& rider = bed.bike();
    // Undoes the hold from the constructor, so that the rider really moves and physics raises the
    // zone entries.
    rider.get<RigidBody>()->setIsKinematic(false);
    rider.runOperation("Ride", 25.0f);
    // 40 s in frames of 1/50 s. At 25 units a second a piece takes 4 s, longer than the two-second
    // guard, so no zone is skipped.
    for (int f = 0; f < 50 * 40; ++f) {
        bed.frame();
        const float z = rider.position().z;
        bool under = false;
        // Each piece covers 100 units from its position, with both ends included so that a seam
        // counts as road.
        for (int i = 0; i < 3; ++i) under = under || (z >= bed.z(i) && z <= bed.z(i) + 100);
        ASSERT_TRUE(under) << "at z " << z << ": " << bed.z(0) << " " << bed.z(1) << " " << bed.z(2) << " check "
                           << CheckTrigger::check;
    }
    // 25 x 40 = 1000 units at full speed, with some room for the start. It also shows that the
    // rider did not simply stay on the first pieces.
    EXPECT_GT(rider.position().z, 900.0f);
}

}  // namespace
}  // namespace vr::endless_test
