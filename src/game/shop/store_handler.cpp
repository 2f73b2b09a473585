#include "game/shop/store_handler.hpp"

namespace vr::game {

Ref<StoreHandler> StoreHandler::GlobalRefrence;
int32_t StoreHandler::CurrentCharacter = 0;

StoreHandler* StoreHandler::Instance() { return singleInstance(GlobalRefrence); }

void StoreHandler::CustomSelectedCharacter(int32_t) {}
void StoreHandler::CustomSelectedCycle(int32_t) {}
void StoreHandler::StatusUpdateCharacter() {}
void StoreHandler::StatusUpdateCycle() {}
void StoreHandler::SelectedCharacters() {}
void StoreHandler::SelectedCycles() {}
void StoreHandler::SaveSelectedCharacter() {}
void StoreHandler::SaveSelectedCycle() {}
void StoreHandler::BuyCharacter() {}
void StoreHandler::BuyCycle() {}
void StoreHandler::CharacterParent() {}
void StoreHandler::CycleParent() {}
void StoreHandler::DisabelCharacterParent() {}
void StoreHandler::DisableCycleParent() {}
void StoreHandler::UnlockAllCharacter() {}
void StoreHandler::UnlockAllCycle() {}
void StoreHandler::onCreate() {}

VR_OPERATIONS(StoreHandler) {
    ops.add("CustomSelectedCharacter", &StoreHandler::CustomSelectedCharacter);
    ops.add("CustomSelectedCycle", &StoreHandler::CustomSelectedCycle);
    ops.add("StatusUpdateCharacter", &StoreHandler::StatusUpdateCharacter);
    ops.add("StatusUpdateCycle", &StoreHandler::StatusUpdateCycle);
    ops.add("SelectedCharacters", &StoreHandler::SelectedCharacters);
    ops.add("SelectedCycles", &StoreHandler::SelectedCycles);
    ops.add("SaveSelectedCharacter", &StoreHandler::SaveSelectedCharacter);
    ops.add("SaveSelectedCycle", &StoreHandler::SaveSelectedCycle);
    ops.add("BuyCharacter", &StoreHandler::BuyCharacter);
    ops.add("BuyCycle", &StoreHandler::BuyCycle);
    ops.add("CharacterParent", &StoreHandler::CharacterParent);
    ops.add("CycleParent", &StoreHandler::CycleParent);
    ops.add("DisabelCharacterParent", &StoreHandler::DisabelCharacterParent);
    ops.add("DisableCycleParent", &StoreHandler::DisableCycleParent);
    ops.add("UnlockAllCharacter", &StoreHandler::UnlockAllCharacter);
    ops.add("UnlockAllCycle", &StoreHandler::UnlockAllCycle);
}

}  // namespace vr::game
