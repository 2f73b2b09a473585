/*
 * Runs a shop with two pages, riders and bicycles, through one set of helpers that take the page
 * number; the public methods just pick the page. The item on show lives in CurrentCharacter or
 * CurrentCycle, while ownership, the saved choice and the coin balance live in the progress store.
 * Previewing changes the item on show and refreshes texture and buttons, buying writes coins and
 * ownership together, and saving a choice is a separate step. Indexes are checked against the shop
 * before they reach the texture or price lists.
 */
#include "game/shop/store_handler.hpp"

#include <cstdint>

#include "game/core/keys.hpp"
#include "game/frontend/ui_manager.hpp"
#include "platform/store/progress_store.hpp"

namespace vr::game {
namespace {

ProgressStore& store() { return ProgressStore::instance(); }

const char* itemNoun(int page) { return page == StoreHandler::kCharacterPage ? "rider" : "bicycle"; }
// Ownership is stored as one key per item, built from this page prefix and the item number.
std::string_view ownedKey(int page) {
    return page == StoreHandler::kCharacterPage ? keys::CharacterIsUnlock : keys::CycleIsUnlock;
}
std::string_view ownedValue(int page) {
    return page == StoreHandler::kCharacterPage ? keys::CharacterUnlockedValue : keys::CycleUnlockedValue;
}
std::string_view choiceKey(int page) {
    return page == StoreHandler::kCharacterPage ? keys::CurrentSelectedCharacter : keys::CurrentSelectedCycle;
}

// Every model that shares the renderer's material wears the texture.
void setSharedTexture(visual::Renderer& r, const std::string& texture) {
    if (!r.sharedMaterial) {
        log::warn("StoreHandler: " + r.objectName() + " has no shared material; texture " + texture + " not shown");
        return;
    }
    r.sharedMaterial->mainTexture = texture;
}

}  // namespace

Ref<StoreHandler> StoreHandler::GlobalRefrence;
// Being static, the rider on show is not tied to one shop object, but each onCreate overwrites it
// from the store.
int32_t StoreHandler::CurrentCharacter = 0;

StoreHandler* StoreHandler::Instance() { return singleInstance(GlobalRefrence); }

// ---------------------------------------------------------------- set-up

void StoreHandler::onCreate() {
    // Item 0 is marked owned before the first refresh, so a player with an empty store sees the
    // select button on it, not a price.
    markOwned(kCharacterPage, 0);
    restoreChoice(kCharacterPage);
    StatusUpdateCharacter();
    markOwned(kCyclePage, 0);
    restoreChoice(kCyclePage);
    StatusUpdateCycle();
    // Taken after both restores, so these hold checked choices for leavePreview to fall back on.
    selectedcharacterTex = CurrentCharacter;
    selectedcycleTex = CurrentCycle;
}

void StoreHandler::restoreChoice(int page) {
    int stored = store().getInt(choiceKey(page));
    // 0 skips the check because it is also the fallback: testing it could only log a warning and
    // end at 0 again.
    if (stored != 0 && !inShop(page, stored)) {
        log::warn(std::string("StoreHandler: the stored ") + itemNoun(page) + " choice " + std::to_string(stored) +
                  " is not in the shop; showing " + itemNoun(page) + " 0");
        stored = 0;
    }
    current(page) = stored;
}

// ---------------------------------------------------------------- items

bool StoreHandler::inShop(int page, int item) {
    // An item needs both a texture and a price. With 5 textures and 4 prices, items 0 to 3 are in
    // the shop and 4 is refused.
    int items = std::min(textures(page).count(), prices(page).count());
    if (item >= 0 && item < items) return true;
    log::warn(std::string("StoreHandler: ") + itemNoun(page) + " " + std::to_string(item) + " is outside the shop's " +
              std::to_string(items) + " " + itemNoun(page) + "s; ignored");
    return false;
}

// Only the key's presence counts; the value stored under it is not compared.
bool StoreHandler::owned(int page, int item) const { return store().hasKey(keys::indexed(ownedKey(page), item)); }

void StoreHandler::markOwned(int page, int item) {
    store().setString(keys::indexed(ownedKey(page), item), ownedValue(page));
}

void StoreHandler::applyTexture(int page, int item) {
    const std::string& texture = textures(page)[item];
    if (page == kCharacterPage) {
        setSharedTexture(*CharacterRend, texture);
    } else {
        for (auto& r : CycleRend) setSharedTexture(*r, texture);
    }
}

void StoreHandler::showSelect(int page) {
    SelectButton[page]->object()->setActive(true);
    BuyButton[page]->object()->setActive(false);
    DisplayPrice[page]->object()->setActive(false);
}

// ---------------------------------------------------------------- showing and previewing

void StoreHandler::statusUpdate(int page) {
    int item = current(page);
    // An item outside the shop leaves the texture and buttons as they were.
    if (!inShop(page, item)) return;
    applyTexture(page, item);
    if (owned(page, item)) {
        showSelect(page);
        return;
    }
    BuyButton[page]->object()->setActive(true);
    DisplayPrice[page]->object()->setActive(true);
    DisplayPrice[page]->text = ":" + std::to_string(prices(page)[item]);
    SelectButton[page]->object()->setActive(false);
}

void StoreHandler::StatusUpdateCharacter() { statusUpdate(kCharacterPage); }
void StoreHandler::StatusUpdateCycle() { statusUpdate(kCyclePage); }

void StoreHandler::CustomSelectedCharacter(int32_t index) {
    // Checked before the assignment, so a bad index cannot replace the item on show or later be
    // saved as the choice.
    if (!inShop(kCharacterPage, index)) return;
    CurrentCharacter = index;
    StatusUpdateCharacter();
}

void StoreHandler::CustomSelectedCycle(int32_t item) {
    if (!inShop(kCyclePage, item)) return;
    CurrentCycle = item;
    StatusUpdateCycle();
}

// A locked preview falls back to the choice stored when the shop was
// created; the item on show stays what it was.
void StoreHandler::leavePreview(int page, int fallback) {
    int item = current(page);
    // The range test comes first, so the store is asked only about items the shop has.
    bool isOwned = inShop(page, item) && owned(page, item);
    if (page == kCharacterPage && isOwned) log::info("if");
    int shown = isOwned ? item : fallback;
    // The fallback needs its own check: restoreChoice accepts 0 untested, and in an empty shop
    // even 0 has no texture.
    if (inShop(page, shown)) applyTexture(page, shown);
    showSelect(page);
}

void StoreHandler::SelectedCharacters() {
    log::info("outer");
    leavePreview(kCharacterPage, selectedcharacterTex);
}

void StoreHandler::SelectedCycles() { leavePreview(kCyclePage, selectedcycleTex); }

// ---------------------------------------------------------------- choosing and buying

// The select button's visibility is the only gate.
void StoreHandler::SaveSelectedCharacter() { store().setInt(keys::CurrentSelectedCharacter, CurrentCharacter); }
void StoreHandler::SaveSelectedCycle() { store().setInt(keys::CurrentSelectedCycle, CurrentCycle); }

// All refusals come before the first write, so a refused purchase leaves coins and ownership
// untouched.
void StoreHandler::buy(int page) {
    int item = current(page);
    if (!inShop(page, item)) return;
    int32_t price = prices(page)[item];
    // Without this test a negative price would pass the balance check and pay the player: at -50,
    // a balance of 100 would become 150.
    if (price < 0) {
        log::warn(std::string("StoreHandler: ") + itemNoun(page) + " " + std::to_string(item) +
                  " has a negative price (" + std::to_string(price) + "); not sold");
        return;
    }
    int32_t balance = store().getInt(keys::Score);
    // An exact balance is enough: 500 coins buy an item priced 500 and leave 0.
    if (balance < price) {  // a negative balance from a damaged store buys nothing either
        NotEnough[page]->setActive(true);
        return;
    }
    {
        // The inner braces end the batch before the refresh below reads ownership back.
        ProgressStore::Batch purchase(store());  // the coins and the item are committed together
        store().setInt(keys::Score, balance - price);  // 0 <= price <= balance: no wrap, never negative
        markOwned(page, item);
    }
    // The new key makes this refresh replace the buy button and price with the select button.
    statusUpdate(page);
    // The menu is optional; without one the purchase still stands.
    if (UI_Manager* menu = UI_Manager::instance()) menu->RewardCashShow();
}

void StoreHandler::BuyCharacter() { buy(kCharacterPage); }
void StoreHandler::BuyCycle() { buy(kCyclePage); }

// ---------------------------------------------------------------- pages

void StoreHandler::openPage(int page, bool open) {
    // The page and the combined view are always set to opposite states. The other page is not
    // touched, so close one before opening the next.
    Parent[page]->setActive(open);
    CombinedObject->setActive(!open);
}

void StoreHandler::CharacterParent() { openPage(kCharacterPage, true); }
void StoreHandler::CycleParent() { openPage(kCyclePage, true); }
void StoreHandler::DisabelCharacterParent() { openPage(kCharacterPage, false); }
void StoreHandler::DisableCycleParent() { openPage(kCyclePage, false); }

void StoreHandler::unlockAll(int page) {
    // The loop runs to a fixed count, not the shop's item count, and writes keys only. Marking an
    // owned item again does no harm, and the buttons change at the next refresh.
    for (int i = 0; i < kUnlockAllCount; ++i) markOwned(page, i);
}

void StoreHandler::UnlockAllCharacter() { unlockAll(kCharacterPage); }
void StoreHandler::UnlockAllCycle() { unlockAll(kCyclePage); }

// The strings are the names operations are called by, so their spelling, odd or not, has to match
// the callers'.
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
