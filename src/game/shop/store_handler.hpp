#pragma once
// The menu's shop: a rider page and a bicycle page. An item is a texture on
// the material its preview models share; item 0 of each page is always
// owned, the others are bought with the coin balance. The chosen item of
// each page is stored as a number.
#include <cstdint>
#include <string>

#include "platform/runtime/runtime.hpp"
#include "platform/ui/ui.hpp"
#include "platform/visual/renderer.hpp"

namespace vr::game {

class StoreHandler : public Behaviour {
    VR_CLASS(StoreHandler)

    static constexpr int kCharacterPage = 0;
    static constexpr int kCyclePage = 1;
    static constexpr int kUnlockAllCount = 5;  // unlock-all marks items 0..4

    static Ref<StoreHandler> GlobalRefrence;
    List<Ref<visual::MeshRenderer>> CycleRend;     // bicycle preview; each shared material gets the texture
    Ref<visual::SkinnedMeshRenderer> CharacterRend;  // rider preview
    List<std::string> Character;  // texture per rider, by number
    List<std::string> Cycle;      // texture per bicycle
    static int32_t CurrentCharacter;  // rider on show; process-wide
    int32_t CurrentCycle = 0;         // bicycle on show
    List<Ref<SceneObject>> Parent;    // 0 rider page, 1 bicycle page
    List<Ref<ui::Button>> BuyButton;     // per page
    List<Ref<ui::Button>> SelectButton;  // per page
    List<Ref<SceneObject>> NotEnough;    // not-enough-coins panel per page
    List<Ref<ui::Text>> DisplayPrice;    // price label per page
    List<int32_t> CharacterPrice;  // coins, by rider number
    List<int32_t> CyclePrice;      // coins, by bicycle number
    Ref<SceneObject> CombinedObject;  // the view while neither page is open
    int32_t selectedcharacterTex = 0;  // stored choices when the shop was created
    int32_t selectedcycleTex = 0;

    static StoreHandler* Instance();

    // Scene-bound operations.
    void CustomSelectedCharacter(int32_t index);
    void CustomSelectedCycle(int32_t item);
    void StatusUpdateCharacter();
    void StatusUpdateCycle();
    void SelectedCharacters();
    void SelectedCycles();
    void SaveSelectedCharacter();
    void SaveSelectedCycle();
    void BuyCharacter();
    void BuyCycle();
    void CharacterParent();
    void CycleParent();
    void DisabelCharacterParent();
    void DisableCycleParent();
    void UnlockAllCharacter();
    void UnlockAllCycle();

    void onCreate() override;

private:
    // Both pages work alike; `page` is kCharacterPage or kCyclePage.
    List<std::string>& textures(int page) { return page == kCharacterPage ? Character : Cycle; }
    List<int32_t>& prices(int page) { return page == kCharacterPage ? CharacterPrice : CyclePrice; }
    int32_t& current(int page) { return page == kCharacterPage ? CurrentCharacter : CurrentCycle; }
    // False, with a log line, when the item has no texture or no price.
    bool inShop(int page, int item);
    bool owned(int page, int item) const;
    void markOwned(int page, int item);
    void applyTexture(int page, int item);
    void showSelect(int page);
    void restoreChoice(int page);  // set-up: the stored choice, or item 0 when it is not in the shop
    void statusUpdate(int page);
    void leavePreview(int page, int fallback);
    void buy(int page);
    void openPage(int page, bool open);
    void unlockAll(int page);
};

}  // namespace vr::game
