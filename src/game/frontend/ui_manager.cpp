/*
 * Switches the menu between panels and keeps its buttons, lock covers and coin labels in line with
 * the progress store. Creation applies the unlocks and the balance, start restores the steering
 * buttons and may open the selection panel, and from then on scene events drive the operations by
 * name. The cash reward is a round trip: Reward marks it as pending and asks for a video, and the
 * callbacks lead to GiveReward or RewardFail. The pending mark lives outside the object, so it can
 * outlast this menu.
 */
#include "game/frontend/ui_manager.hpp"

#include "game/core/coins.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "game/ads/admob_manager.hpp"
#include "game/core/keys.hpp"
#include "game/core/level_api.hpp"
#include "game/frontend/main_menu.hpp"
#include "game/frontend/reports.hpp"
#include "game/shop/store_handler.hpp"
#include "platform/device/device.hpp"
#include "platform/settings/settings.hpp"
#include "platform/store/progress_store.hpp"

namespace vr::game {
namespace {

ProgressStore& store() { return ProgressStore::instance(); }

// The button on a scene object the menu wires as "an object with a button".
ui::Button& buttonOn(const Ref<SceneObject>& obj) {
    ui::Button* b = obj->get<ui::Button>();
    if (!b) raise(obj->name + " has no Button");
    return *b;
}

void setAnimatorEnabled(const Ref<SceneObject>& obj, bool on) {
    ui::Animator* a = obj->get<ui::Animator>();
    if (!a) raise(obj->name + " has no Animator");
    a->setEnabled(on);
}


}  // namespace

Ref<UI_Manager> UI_Manager::GlobalRefrence;

UI_Manager* UI_Manager::instance() { return singleInstance(GlobalRefrence); }

void UI_Manager::onCreate() {
    UnlockLevels();
    RewardCashShow();
}

void UI_Manager::onStart() {
    runtime().setTimeScale(1);
    // This refers to the shared pendingReward, which outlives the scene, so a request left from an
    // earlier menu is dropped here.
    reward = 0;
    audio = get<::vr::audio::AudioSource>();

    // The chosen steering mode's button is the disabled one.
    int t = store().getInt(keys::Tilt);
    // Tilt wins if both keys hold 1. With Tilt 0 and Handle 1, the tilt button can be pressed and
    // the handle button cannot; with neither at 1, both keep their scene state.
    if (t == 1 || store().getInt(keys::Handle) == 1) {
        buttonOn(tiltBtn).interactable = t != 1;
        buttonOn(HandleBtn).interactable = t == 1;
    }

    // Must follow the fetch of audio above, because opening the selection panel plays the click.
    if (MainMenu::ShowBikeSelection) EnablePanel(kSelectionPanel);
}

void UI_Manager::onAppPause(bool paused) {
    if (!paused) return;
    // The steering choice lasts only while the app stays in the foreground.
    store().setInt(keys::Check, 0);
    store().setInt(keys::Tilt, 0);
    store().setInt(keys::Handle, 0);
}

void UI_Manager::UnlockLevels() {
    int unlocked = store().getInt(keys::Unlocklevels);
    // The clamp keeps a stored count below zero or beyond the list from indexing outside it. A
    // count of 3 hides covers 0 to 2, which uncovers levels 2 to 4. Covers are only hidden here,
    // not put back.
    int covers = std::clamp(unlocked, 0, Levels.count());
    for (int i = 0; i < covers; ++i) Levels[i]->setActive(false);

    ui::Button& endless = buttonOn(EndlessBtn);
    if (unlocked <= 3) {
        endless.interactable = false;
    } else {
        endless.interactable = true;
        EndlessBtn->child(2)->setActive(false);  // the lock icon
    }
}

void UI_Manager::EnablePanel(int index) {
    if (index == kSelectionPanel) reports::playPressed();
    // Checked before a panel is hidden, so a bad index leaves the current one on screen.
    if (index < 0 || index >= Refrence.count()) {
        log::warn("UI_Manager.EnablePanel: there is no panel " + std::to_string(index) + " (" +
                  std::to_string(Refrence.count()) + " panels); nothing changed");
        return;
    }
    for (auto& panel : Refrence) panel->setActive(false);
    if (StoreHandler* shop = StoreHandler::Instance())
        for (auto& notice : shop->NotEnough) notice->setActive(false);
    // Comes after the loop, which has just hidden this panel too.
    Refrence[index]->setActive(true);

    switch (index) {
        case kChosenPanel:
            reports::customEvent("Bicycle Selected No = " +
                                 std::to_string(store().getInt(keys::CurrentSelectedCycle)));
            reports::customEvent("Character Selected No = " +
                                 std::to_string(store().getInt(keys::CurrentSelectedCharacter)));
            ClickSound();
            break;
        case kHomePanel:
        case kSelectionPanel:
        case 7:
        case 11:
            ClickSound();
            break;
        default:
            break;
    }
}

void UI_Manager::ClickSound() { audio->playOneShot(audioClip[0]); }

void UI_Manager::RewardCashShow() {
    std::string balance = std::to_string(store().getInt(keys::Score));
    for (auto& label : RewardCoins) label->text = balance;
}

void UI_Manager::Reward() {
    ClickSound();
    log::info("click");
    // Set before the ad is requested, because GiveReward pays the menu's cash only when it finds
    // 1.
    reward = 1;
    AdMobManager* ads = AdMobManager::Instance();
    if (!ads) {
        RewardFail();
        return;
    }
    // The callbacks may come after this menu is gone; they then do nothing.
    Ref<UI_Manager> self(this);
    // The first callback pays, the second handles failure. The report and the reload stand outside
    // the check on m, so they happen even when the menu is gone.
    ads->ShowRewardedAd(
        [self] {
            reports::rewardedShown(kCashRewardLocation);
            if (UI_Manager* m = self.get()) guardedCall(m, "GiveReward", [m] { m->GiveReward(); });
        },
        [self] {
            if (AdMobManager* a = AdMobManager::Instance()) a->LoadRewarded();
            if (UI_Manager* m = self.get()) guardedCall(m, "RewardFail", [m] { m->RewardFail(); });
        });
}

void UI_Manager::GiveReward() {
    if (reward == 1) {
        cashEarned->setActive(true);
        addToBalance(kCashReward);
        RewardCashShow();
        // Cleared after paying, so a second call adds no cash until Reward sets it again.
        reward = 0;
    }
    // Runs whether or not the menu's own reward was due, so a running level gets its pending
    // reward through the same call.
    if (LevelApi level = runningLevel()) level.payPendingReward();
}

void UI_Manager::RewardFail() { EnablePanel(kRewardFailedPanel); }

void UI_Manager::RateUs() {
    reports::rated();
    device::openUrl(Settings::current().storePage.deepLinkPage());
}

void UI_Manager::CustomLink(std::string Link) { device::openUrl(Link); }

// In this settings pair the chosen mode's button stays enabled and the other is disabled, the
// reverse of Select_tilt. Handle is not touched; onStart copes with both keys at 1 by testing Tilt
// first.
void UI_Manager::tilt() {
    buttonOn(tilt_toggle).interactable = true;
    buttonOn(buttons_toggle).interactable = false;
    store().setInt(keys::Tilt, 1);
}

void UI_Manager::buttonsControl() {
    buttonOn(tilt_toggle).interactable = false;
    buttonOn(buttons_toggle).interactable = true;
    store().setInt(keys::Tilt, 0);
}

void UI_Manager::Select_tilt() {
    buttonOn(tiltBtn).interactable = false;
    buttonOn(HandleBtn).interactable = true;
    store().setInt(keys::Tilt, 1);
    store().setInt(keys::Handle, 0);
}

void UI_Manager::Select_Handle() {
    buttonOn(tiltBtn).interactable = true;
    buttonOn(HandleBtn).interactable = false;
    store().setInt(keys::Check, 1);
    store().setInt(keys::Handle, 1);
    store().setInt(keys::Tilt, 0);
}

// The button of the half on show is disabled and its animator stopped, while the other button gets
// both back. right() is the mirror image.
void UI_Manager::left() {
    selection[0]->setActive(true);
    selection[1]->setActive(false);
    buttonOn(RightBtn).interactable = true;
    buttonOn(leftBtn).interactable = false;
    setAnimatorEnabled(leftBtn, false);
    setAnimatorEnabled(RightBtn, true);
}

void UI_Manager::right() {
    buttonOn(RightBtn).interactable = false;
    buttonOn(leftBtn).interactable = true;
    setAnimatorEnabled(leftBtn, true);
    setAnimatorEnabled(RightBtn, false);
    selection[0]->setActive(false);
    selection[1]->setActive(true);
}

VR_OPERATIONS(UI_Manager) {
    ops.add("EnablePanel", &UI_Manager::EnablePanel);
    ops.add("ClickSound", &UI_Manager::ClickSound);
    ops.add("UnlockLevels", &UI_Manager::UnlockLevels);
    ops.add("RewardCashShow", &UI_Manager::RewardCashShow);
    ops.add("Reward", &UI_Manager::Reward);
    ops.add("GiveReward", &UI_Manager::GiveReward);
    ops.add("RewardFail", &UI_Manager::RewardFail);
    ops.add("RateUs", &UI_Manager::RateUs);
    ops.add("CustomLink", &UI_Manager::CustomLink);
    ops.add("tilt", &UI_Manager::tilt);
    ops.add("buttonsControl", &UI_Manager::buttonsControl);
    ops.add("Select_tilt", &UI_Manager::Select_tilt);
    ops.add("Select_Handle", &UI_Manager::Select_Handle);
    ops.add("left", &UI_Manager::left);
    ops.add("right", &UI_Manager::right);
}

}  // namespace vr::game
