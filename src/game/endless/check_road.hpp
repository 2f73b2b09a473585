#pragma once
// A three-piece road that leapfrogs: pieces at z 0, 100 and 200, each moved
// 300 ahead in turn as the rider passes CheckTrigger zones.
#include <cstdint>

#include "platform/physics/physics.hpp"
#include "platform/runtime/object.hpp"

namespace vr::game {

class CheckRoad : public Behaviour {
    VR_CLASS(CheckRoad)

    struct RoadObjects {
        Ref<SceneObject> roadObject;  // not used
    };

    Ref<SceneObject> startPos;
    Ref<SceneObject> reference;
    List<Ref<SceneObject>> RoadPieces;  // at least three piece templates
    static Ref<CheckRoad> ins;          // the last one started
    float trackSpeed = 0;
    List<Ref<SceneObject>> roads;       // the three piece clones
    int32_t index = 0;
    List<float> roadLength;
    float next = 0;

    static constexpr float kPieceSpacing = 100;
    static constexpr float kLeap = 300;

    void roadUpdate();   // piece 0 forward by 300
    void roadUpdate1();  // piece 1
    void roadUpdate2();  // piece 2

    void onStart() override;

private:
    void leap(int piece);
};

// A trigger zone that moves the next piece when the rider enters, at most
// once per 2 s. Which piece moves next is shared by every zone for the
// whole process.
class CheckTrigger : public Behaviour {
    VR_CLASS(CheckTrigger)
    VR_CLONABLE(CheckTrigger)

    bool ischeck = false;  // fired within the last 2 s
    static int32_t check;  // 1, 2, 3: piece 0, 1, 2 moves next; anything else: none

    static constexpr float kGuardSeconds = 2;

    void Bool_OFf();

    void onStart() override;
    void onTriggerEnter(Collider& other) override;
};

}  // namespace vr::game
