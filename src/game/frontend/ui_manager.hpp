#pragma once
// The main menu's panel controller: one panel of its list at a time, level
// and endless unlocking from the stored progress, the coin labels, the
// steering choice, the two halves of the selection screen, the cash reward
// paid after a rewarded video, and the store page for rating.
#include <string>

#include "game/core/pending_reward.hpp"
#include "platform/audio/audio.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/ui/ui.hpp"

namespace vr::game {

class UI_Manager : public Behaviour {
    VR_CLASS(UI_Manager)

    // Panels with a role: 0 home, 1 rider and bicycle choice (a play press),
    // 2 after the choice is confirmed, 12 the failed cash-reward notice.
    static constexpr int kHomePanel = 0;
    static constexpr int kSelectionPanel = 1;
    static constexpr int kChosenPanel = 2;
    static constexpr int kRewardFailedPanel = 12;
    static constexpr int kCashReward = 100;
    static constexpr const char* kCashRewardLocation = "Cash Reward At MainMenu";

    static Ref<UI_Manager> GlobalRefrence;
    List<Ref<SceneObject>> Refrence;  // the menu's panels by index
    List<Ref<SceneObject>> Levels;    // lock covers: entry i covers the button of level i + 2
    Ref<SceneObject> EndlessBtn;      // has a Button; child 2 is its lock icon
    List<Ref<SceneObject>> selection;  // the two halves of the selection screen
    Ref<SceneObject> RightBtn;        // Button + Animator
    Ref<SceneObject> leftBtn;         // Button + Animator
    List<Ref<ui::Text>> RewardCoins;  // every label showing the coin balance
    List<const ::vr::audio::AudioClip*> audioClip;  // 0: click
    Ref<::vr::audio::AudioSource> audio;            // fetched from the own object before the first frame
    Ref<SceneObject> cashEarned;      // shown when the cash reward is paid
    Ref<SceneObject> tilt_toggle;     // settings pair, each with a Button
    Ref<SceneObject> buttons_toggle;
    Ref<SceneObject> tiltBtn;         // play-panel steering choice, each with a Button
    Ref<SceneObject> HandleBtn;
    // 1 while a main-menu cash reward waits for its rewarded video.
    static inline int& reward = pendingReward.menuCash;

    static UI_Manager* instance();

    // Scene-bound operations.
    void EnablePanel(int index);
    void ClickSound();
    void UnlockLevels();
    void RewardCashShow();
    void Reward();
    void GiveReward();
    void RewardFail();
    void RateUs();
    void CustomLink(std::string Link);
    void tilt();
    void buttonsControl();
    void Select_tilt();
    void Select_Handle();
    void left();
    void right();

    void onCreate() override;
    void onStart() override;
    void onAppPause(bool paused) override;
};

}  // namespace vr::game
