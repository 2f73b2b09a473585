#pragma once
// The endless road: the road kinds are cloned roadAmountInPool times, laid
// one after another along z, and each segment that falls more than two of
// its lengths behind the rider jumps to the front of the chain. The bonus
// levels 5 and 13 of the level family swap in four bonus kinds.
#include <cstdint>

#include "platform/runtime/object.hpp"

namespace vr::game {

class RoadPooling : public Behaviour {
    VR_CLASS(RoadPooling)

    struct RoadObjects {
        Ref<SceneObject> roadObject;  // a road segment template
    };

    Ref<SceneObject> reference;     // the rider
    bool animateNow = true;         // recycling runs every frame while true
    int32_t roadAmountInPool = 10;  // copies of the whole set of kinds
    List<float> roadLength;         // length along z of each kind, built when created
    bool automaticRoadLength = true;  // measure from the meshes on asphaltLayer
    float manualRoadLength = 60;    // every kind's length when not measuring
    int asphaltLayer = 0;           // layer mask of one layer
    List<RoadObjects> roadObjects;  // the kinds, in laying order
    List<RoadObjects> BonusRoadobjects;  // at least four: the first four kinds on levels 5 and 13
    List<Ref<SceneObject>> roads;   // every segment clone, in laying order
    float roadWidth = 13.5f;        // not used by play
    int32_t index = 0;              // kind of the segment being visited; wraps
    bool ischange = false;
    static Ref<RoadPooling> ins;    // the last pool created

    static constexpr float kActivateDelay = 1.5f;
    static constexpr int kBonusKinds = 4;

    // Clones kind roadIndex once to measure it (asphalt meshes along z).
    float GetRoadLength(int roadIndex);
    void CreateRoads();
    void AnimateRoads();
    void active();  // shows every segment

    void onCreate() override;
    void onFrame() override;

private:
    int kinds() const { return roadObjects.count(); }
    bool empty_ = false;  // no road kinds: nothing is laid or recycled (logged once)
};

}  // namespace vr::game
