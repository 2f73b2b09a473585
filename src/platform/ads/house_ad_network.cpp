/*
 * Plays an ad network inside the process: loads, shows and consent forms are answered from
 * settings. A request adds a line to the call history and posts its answer to a queue in Core;
 * inputPhase counts a frame and runs the answers that have come due. One full-screen card can be
 * up at a time, and finish takes it down and has its ad queue the reward and closed events. The
 * network owns Core, while ads, banners, forms and queued callbacks refer to it weakly, so they do
 * nothing once it is gone.
 */
#include "platform/ads/house_ad_network.hpp"

#include <algorithm>

#include "platform/device/device.hpp"
#include "platform/runtime/log.hpp"
#include "platform/runtime/history.hpp"
#include "platform/runtime/utc_clock.hpp"

namespace vr::ads {

AdsSdk* AdsSdk::of(Runtime& rt) { return rt.service<AdsSdk>(); }

namespace {

constexpr const char* kLogPrefix = "House ads: ";

const char* positionName(AdPosition p) {
    switch (p) {
        case AdPosition::Top: return "top";
        case AdPosition::Bottom: return "bottom";
        case AdPosition::TopLeft: return "top-left";
        case AdPosition::TopRight: return "top-right";
        case AdPosition::BottomLeft: return "bottom-left";
        case AdPosition::BottomRight: return "bottom-right";
        case AdPosition::Center: return "centre";
    }
    return "top";
}

AdError makeError(int code, std::string message, std::string domain = "house") {
    return AdError{code, std::move(message), std::move(domain)};
}

// A full-screen ad as the card on screen knows it.
class CardAd {
public:
    virtual ~CardAd() = default;
    // Called once the card has left Core. The interface is not a template, so one pointer type in
    // Card serves interstitial, rewarded and app-open ads alike.
    virtual void endCard(bool withReward) = 0;
};

}  // namespace

class HouseBanner;

// The fill flag and the consent outcomes are read when an answer is delivered, so changing them
// also affects requests already waiting. Latency and the reward are fixed when the request is
// made.
struct HouseAdNetwork::Core {
    AdNetworkSettings net;
    ConsentSettings consent;

    // Covered frames count too; due times are measured against this number.
    uint64_t frame = 0;
    // Gives callbacks their order of asking, which decides who goes first within one input phase.
    uint64_t nextSeq = 0;
    struct Pending {
        uint64_t due;
        uint64_t seq;
        std::function<void()> fn;
    };
    std::vector<Pending> queue;

    static constexpr size_t kCallsKept = 4096;
    std::vector<std::string> calls;  // the recent ones
    std::optional<ConsentRequestParameters> lastConsentRequest;
    bool initialized = false;
    bool mainThread = false;
    bool consentUpdated = false;
    ConsentStatus status = ConsentStatus::Unknown;

    struct Card {
        // Held while on screen: the card is a screen of its own and stays up
        // even when the game lets go of (or destroys) the ad behind it.
        std::shared_ptr<CardAd> ad;
        AdFormat format;
        std::string tail;
        uint64_t frames = 0;
        Reward reward;
    };
    // Empty while no full-screen ad is up; coversApp() and the one-card rule in present() both
    // rest on it.
    std::optional<Card> card;
    // The system clock serves until install() puts the runtime's UtcClock in its place.
    std::function<UtcTime()> clock = [] { return std::chrono::system_clock::now(); };
    std::optional<UtcTime> appOpenClosedAt;  // when the last app-open card went

    bool appOpenCapped() const {
        // The negated comparison turns the cap off for a gap of zero, a negative gap and NaN. With
        // a gap of 30 and a card closed 12 s ago, 12 < 30 holds and the unit is capped.
        if (!appOpenClosedAt || !(net.appOpenGapSeconds > 0)) return false;
        return std::chrono::duration<double>(clock() - *appOpenClosedAt).count() < net.appOpenGapSeconds;
    }
    // Weak, so a banner goes with the game's last handle to it; banners() clears out the dead
    // entries.
    std::vector<std::weak_ptr<HouseBanner>> banners;

    // Runs fn in the input phase of the frame `frames` from now (at least the next).
    void post(int frames, std::function<void()> fn) {
        // At frame 10 a latency of 30 falls due at 40, and a latency of 0 or less at 11. The
        // minimum of one frame keeps an answer from being due in the frame that asked for it.
        queue.push_back({frame + static_cast<uint64_t>(std::max(frames, 1)), nextSeq++, std::move(fn)});
    }
    void call(std::string line) { appendToHistory(calls, std::move(line), kCallsKept); }
};

// ------------------------------------------------------------------ banners

class HouseBanner final : public BannerView, public std::enable_shared_from_this<HouseBanner> {
public:
    HouseBanner(std::shared_ptr<HouseAdNetwork::Core> core, std::string_view id, AdSize size)
        : core_(core), tail_(maskedId(id)) {
        state_.unitTail = tail_;
        state_.sizeDp = size;
    }
    HouseAdNetwork::BannerState state_;
    bool destroyed_ = false;

    void load(const AdRequest&) override {
        auto core = core_.lock();
        if (!core || destroyed_) return;
        core->call("banner.load " + tail_);
        // A newer load replaces one still waiting: the first was queued with token 1, the second
        // makes loadToken_ 2, and the first answer is then dropped. The game gets one event, for
        // the latest load.
        uint64_t token = ++loadToken_;
        state_.loaded = false;
        core->post(core->net.latencyFrames, [w = weak_from_this(), token] {
            // Besides testing that the banner still exists, the lock keeps it alive while its
            // handlers run, even if one of them lets go of the last handle.
            auto self = w.lock();
            if (!self || self->destroyed_ || token != self->loadToken_) return;
            self->complete();
        });
    }
    void show() override {
        if (auto core = core_.lock(); core && !destroyed_) {
            core->call("banner.show " + tail_);
            // Visibility and loading are tracked apart: a banner shown before its load completes
            // is visible with loaded still false.
            state_.visible = true;
        }
    }
    void hide() override {
        if (auto core = core_.lock(); core && !destroyed_) {
            core->call("banner.hide " + tail_);
            state_.visible = false;
        }
    }
    void destroy() override {
        auto core = core_.lock();
        if (!core || destroyed_) return;
        core->call("banner.destroy " + tail_);
        // A load still in the queue sees this flag and raises no event; banners() leaves the
        // banner out from here on.
        destroyed_ = true;
        state_.visible = false;
    }

private:
    void complete() {
        auto core = core_.lock();
        if (!core) return;
        if (core->net.fill) {
            state_.loaded = true;
            log::info(std::string(kLogPrefix) + "banner " + tail_ + " loaded");
            loaded.invoke();
        } else {
            log::info(std::string(kLogPrefix) + "banner " + tail_ + ": no fill");
            loadFailed.invoke(makeError(error_code::kNoFill, "No fill."));
        }
    }

    std::weak_ptr<HouseAdNetwork::Core> core_;
    std::string tail_;
    uint64_t loadToken_ = 0;
};

// --------------------------------------------------------- full-screen ads

namespace {

template <class Base>
class HouseFullScreen : public Base, public CardAd, public std::enable_shared_from_this<HouseFullScreen<Base>> {
public:
    // Ads must be created through make_shared. Without a shared owner, shared_from_this() in
    // present() throws and weakSelf() is empty, so no event would arrive.
    HouseFullScreen(std::shared_ptr<HouseAdNetwork::Core> core, std::string_view id, AdFormat format, Reward reward)
        : reward_(std::move(reward)), core_(core), id_(id), tail_(maskedId(id)), format_(format) {}

    bool canShowAd() const override {
        auto core = core_.lock();
        // Another ad's card is not considered here, so this can be true and show() still fail with
        // kAnotherAdShowing.
        return core && !destroyed_ && !shown_ && !(format_ == AdFormat::AppOpen && core->appOpenCapped());
    }
    const std::string& adUnitId() const override { return id_; }

    void destroy() override {
        auto core = core_.lock();
        if (!core || destroyed_) return;
        core->call(std::string(formatName(format_)) + ".destroy " + tail_);
        destroyed_ = true;  // a card on screen stays until it is closed, but raises nothing more
    }

    void endCard(bool withReward) override {
        auto core = core_.lock();
        if (!core) return;
        // onReward_ is empty for interstitial and app-open ads, whose show() passes nullptr, so a
        // reward needs both the card's verdict and a stored callback.
        bool rewarded = withReward && onReward_;
        log::info(std::string(kLogPrefix) + std::string(formatName(format_)) + " " + tail_ +
                  (rewarded ? " ended with the reward" : " closed"));
        // Both posts fall due in the same frame and run in order of asking, so the reward comes
        // before closed. They hold the ad weakly: if the game has dropped its last handle by then,
        // neither handler is called.
        auto self = weakSelf();
        if (rewarded)
            core->post(1, [self, reward = reward_] {
                if (auto s = self.lock(); s && !s->destroyed_ && s->onReward_) {
                    auto fn = std::move(s->onReward_);
                    // A moved-from std::function may still hold a target, so it is cleared
                    // explicitly; that keeps the reward from being paid twice.
                    s->onReward_ = nullptr;
                    fn(reward);
                }
            });
        core->post(1, [self] {
            if (auto s = self.lock(); s && !s->destroyed_) s->closed.invoke();
        });
    }

protected:
    void present(std::function<void(const Reward&)> onReward) {
        auto core = core_.lock();
        if (!core || destroyed_) return;
        core->call(std::string(formatName(format_)) + ".show " + tail_);
        // The first match is the error reported: an ad that was already shown says so even while
        // another card is up.
        std::optional<AdError> error;
        if (shown_)
            error = makeError(error_code::kAlreadyShown, "The ad has already been shown.");
        else if (format_ == AdFormat::AppOpen && core->appOpenCapped())
            error = makeError(error_code::kNotReady, "The app-open unit is capped for now.");
        else if (core->card)
            error = makeError(error_code::kAnotherAdShowing, "Another full-screen ad is showing.");
        else if (core->net.showFail)
            error = makeError(error_code::kShowFailed, "The ad failed to show.");
        auto self = weakSelf();
        if (error) {
            // Being blocked by another card leaves the ad usable for a later show(); the other
            // failures use it up.
            if (error->code != error_code::kAnotherAdShowing) shown_ = true;
            log::info(std::string(kLogPrefix) + std::string(formatName(format_)) + " " + tail_ +
                      " failed to show: " + error->message);
            core->post(1, [self, e = *error] {
                if (auto s = self.lock(); s && !s->destroyed_) s->failedToShow.invoke(e);
            });
            return;
        }
        shown_ = true;
        onReward_ = std::move(onReward);
        // The card takes shared ownership of the ad and its own copy of the reward, and starts at
        // 0 frames; advanceFrame() counts from there.
        core->card = HouseAdNetwork::Core::Card{this->shared_from_this(), format_, tail_, 0, reward_};
        log::info(std::string(kLogPrefix) + std::string(formatName(format_)) + " " + tail_ + " on screen");
        core->post(1, [self] {
            if (auto s = self.lock(); s && !s->destroyed_) s->opened.invoke();
        });
    }

    Reward reward_;

private:
    // The base depends on the template parameter, so without this-> the compiler would not find
    // weak_from_this().
    std::weak_ptr<HouseFullScreen> weakSelf() { return this->weak_from_this(); }

    std::weak_ptr<HouseAdNetwork::Core> core_;
    std::string id_;
    std::string tail_;
    AdFormat format_;
    bool shown_ = false;
    bool destroyed_ = false;
    std::function<void(const Reward&)> onReward_;
};

class HouseInterstitial final : public HouseFullScreen<InterstitialAd> {
public:
    using HouseFullScreen::HouseFullScreen;
    void show() override { present(nullptr); }
};

class HouseRewarded final : public HouseFullScreen<RewardedAd> {
public:
    using HouseFullScreen::HouseFullScreen;
    void show(std::function<void(const Reward&)> onUserEarnedReward) override {
        // An empty callback still marks the ad as one that pays.
        if (!onUserEarnedReward) onUserEarnedReward = [](const Reward&) {};
        present(std::move(onUserEarnedReward));
    }
    Reward reward() const override { return reward_; }
};

class HouseAppOpen final : public HouseFullScreen<AppOpenAd> {
public:
    using HouseFullScreen::HouseFullScreen;
    void show() override { present(nullptr); }
};

template <class Ad, class Impl>
void loadFullScreen(const std::shared_ptr<HouseAdNetwork::Core>& core, std::string_view adUnitId, AdFormat format,
                    LoadCallback<Ad> done) {
    std::string tail = maskedId(adUnitId);
    core->call(std::string(formatName(format)) + ".load " + tail);
    if (adUnitId.empty()) {
        // An empty id is answered in the next frame, whatever the latency and fill settings say,
        // and no ad is created.
        core->post(1, [done] {
            if (done) done(nullptr, makeError(error_code::kInvalidRequest, "The ad unit id is empty."));
        });
        return;
    }
    // The queued callback owns the ad until the answer. With fill on, the ad is handed to the
    // game; without it, the ad is dropped along with the callback.
    auto ad = std::make_shared<Impl>(core, adUnitId, format, Reward{core->net.rewardType, core->net.rewardAmount});
    std::weak_ptr<HouseAdNetwork::Core> weakCore = core;
    core->post(core->net.latencyFrames, [weakCore, ad, done, format, tail] {
        auto c = weakCore.lock();
        if (!c || !done) return;
        if (c->net.fill) {
            log::info(std::string(kLogPrefix) + std::string(formatName(format)) + " " + tail + " loaded");
            done(ad, std::nullopt);
        } else {
            log::info(std::string(kLogPrefix) + std::string(formatName(format)) + " " + tail + ": no fill");
            done(nullptr, makeError(error_code::kNoFill, "No fill."));
        }
    });
}

class HouseConsentForm final : public ConsentForm {
public:
    explicit HouseConsentForm(std::weak_ptr<HouseAdNetwork::Core> core) : core_(std::move(core)) {}
    void show(ErrorCallback onDismissed) override {
        auto core = core_.lock();
        if (!core) return;
        core->call("consent.form.show");
        // The status becomes Obtained before onDismissed runs, so the callback already reads the
        // new value. A show error leaves the status as it was.
        core->post(1, [w = core_, onDismissed] {
            auto c = w.lock();
            if (!c) return;
            std::optional<AdError> error;
            if (c->consent.form == ConsentFormOutcome::ShowError)
                error = makeError(error_code::kShowFailed, "The consent form failed to show.", "house.consent");
            else
                c->status = ConsentStatus::Obtained;
            if (onDismissed) onDismissed(error);
        });
    }

private:
    std::weak_ptr<HouseAdNetwork::Core> core_;
};

}  // namespace

// ----------------------------------------------------------------- network

HouseAdNetwork::HouseAdNetwork(const Settings& settings) : core_(std::make_shared<Core>()) {
    core_->net = settings.adNetwork;
    core_->consent = settings.consent;
}

HouseAdNetwork::~HouseAdNetwork() {
    // The runtime was given a raw pointer in install(), so it has to be withdrawn before the
    // object goes. runtime_ is null for a network built without install().
    if (runtime_) runtime_->removeSystem(this);
}

HouseAdNetwork& HouseAdNetwork::install(Runtime& rt, const Settings& settings) {
    // A second install returns the first network unchanged and ignores the settings passed with
    // it.
    if (HouseAdNetwork* existing = of(rt)) return *existing;
    auto net = std::make_shared<HouseAdNetwork>(settings);
    net->runtime_ = &rt;
    // Holds the runtime by reference, so the runtime must still exist whenever the cap is checked
    // or an app-open card closes.
    net->core_->clock = [&rt] { return UtcClock::of(rt).now(); };
    rt.addSystem(net.get());
    // This pointer shares ownership with net, so both services name the same object: the game
    // reaches it as AdsSdk, and of() reaches it with its extra controls.
    rt.setService<AdsSdk>(std::shared_ptr<AdsSdk>(net, net.get()));
    return rt.setService<HouseAdNetwork>(net);
}

HouseAdNetwork* HouseAdNetwork::of(Runtime& rt) { return rt.service<HouseAdNetwork>(); }

AdNetworkSettings& HouseAdNetwork::behaviour() { return core_->net; }
ConsentSettings& HouseAdNetwork::consentBehaviour() { return core_->consent; }

std::optional<HouseAdNetwork::CardState> HouseAdNetwork::fullScreen() const {
    const auto& card = core_->card;
    if (!card) return std::nullopt;
    CardState s{card->format, card->tail, card->frames, false, card->reward};
    // Judged by the time on screen so far: with rewardAfterFrames at 300, closing at 299 frames
    // earns nothing and closing at 300 earns the reward.
    s.rewardEarnedOnClose =
        card->format == AdFormat::Rewarded && card->frames >= static_cast<uint64_t>(core_->net.rewardAfterFrames);
    return s;
}

bool HouseAdNetwork::finish(bool withReward) {
    // Moving from an optional leaves it holding a value, so the reset() below is what actually
    // clears the screen. The local card keeps the ad alive until endCard() has queued its events.
    auto card = std::move(core_->card);
    core_->card.reset();
    if (!card) return false;
    // The app-open gap runs from the moment the card closes, not from when it was shown.
    if (card->format == AdFormat::AppOpen) core_->appOpenClosedAt = core_->clock();
    card->ad->endCard(withReward && card->format == AdFormat::Rewarded);
    return true;
}

bool HouseAdNetwork::closeFullScreen() {
    auto s = fullScreen();
    // When feed() returns false the card stays up and the caller is told that nothing closed.
    if (s && runtime_ && !runtime_->feed({Feed::Kind::CloseCard})) return false;
    return s && finish(s->rewardEarnedOnClose);
}

std::vector<HouseAdNetwork::BannerState> HouseAdNetwork::banners() const {
    std::vector<BannerState> out;
    auto& list = core_->banners;
    // Released and destroyed banners stay in the list until someone reads it. Pruning them first
    // is what lets the loop below use lock() without a null test.
    std::erase_if(list, [](const std::weak_ptr<HouseBanner>& w) {
        auto b = w.lock();
        return !b || b->destroyed_;
    });
    for (const auto& w : list) out.push_back(w.lock()->state_);
    return out;
}

const std::vector<std::string>& HouseAdNetwork::calls() const { return core_->calls; }
void HouseAdNetwork::clearCalls() { core_->calls.clear(); }
const std::optional<ConsentRequestParameters>& HouseAdNetwork::lastConsentRequest() const {
    return core_->lastConsentRequest;
}
bool HouseAdNetwork::initialized() const { return core_->initialized; }
bool HouseAdNetwork::eventsOnMainThread() const { return core_->mainThread; }
size_t HouseAdNetwork::pendingCallbacks() const { return core_->queue.size(); }
uint64_t HouseAdNetwork::frame() const { return core_->frame; }

void HouseAdNetwork::setRaiseAdEventsOnMainThread(bool on) {
    core_->call(on ? "events.mainThread on" : "events.mainThread off");
    core_->mainThread = on;  // ours are always delivered in a frame
}

void HouseAdNetwork::initialize(std::function<void(const InitializationStatus&)> done) {
    core_->call("initialize");
    // The queue belongs to Core, so a strong capture here would make Core keep itself alive for as
    // long as the callback waits.
    core_->post(1, [w = std::weak_ptr<Core>(core_), done] {
        auto c = w.lock();
        if (!c) return;
        c->initialized = true;
        if (done) done(InitializationStatus{});
    });
}

std::shared_ptr<BannerView> HouseAdNetwork::createBanner(std::string_view adUnitId, AdSize size, AdPosition position) {
    auto b = std::make_shared<HouseBanner>(core_, adUnitId, size);
    // Decides which fields bannerRect() reads: position when true, xPx and yPx when false.
    b->state_.anchored = true;
    b->state_.position = position;
    core_->call("banner.create " + b->state_.unitTail + " " + std::to_string(size.widthDp) + "x" +
                std::to_string(size.heightDp) + " " + positionName(position));
    core_->banners.push_back(b);
    return b;
}

std::shared_ptr<BannerView> HouseAdNetwork::createBanner(std::string_view adUnitId, AdSize size, int xPx, int yPx) {
    auto b = std::make_shared<HouseBanner>(core_, adUnitId, size);
    b->state_.anchored = false;
    b->state_.xPx = xPx;
    b->state_.yPx = yPx;
    core_->call("banner.create " + b->state_.unitTail + " " + std::to_string(size.widthDp) + "x" +
                std::to_string(size.heightDp) + " at " + std::to_string(xPx) + "," + std::to_string(yPx));
    core_->banners.push_back(b);
    return b;
}

void HouseAdNetwork::loadInterstitial(std::string_view adUnitId, const AdRequest&, LoadCallback<InterstitialAd> done) {
    loadFullScreen<InterstitialAd, HouseInterstitial>(core_, adUnitId, AdFormat::Interstitial, std::move(done));
}
void HouseAdNetwork::loadRewarded(std::string_view adUnitId, const AdRequest&, LoadCallback<RewardedAd> done) {
    loadFullScreen<RewardedAd, HouseRewarded>(core_, adUnitId, AdFormat::Rewarded, std::move(done));
}
void HouseAdNetwork::loadAppOpen(std::string_view adUnitId, const AdRequest&, LoadCallback<AppOpenAd> done) {
    loadFullScreen<AppOpenAd, HouseAppOpen>(core_, adUnitId, AdFormat::AppOpen, std::move(done));
}

// ----------------------------------------------------------------- consent

void HouseAdNetwork::update(const ConsentRequestParameters& parameters, ErrorCallback done) {
    core_->call("consent.update");
    core_->lastConsentRequest = parameters;
    core_->post(1, [w = std::weak_ptr<Core>(core_), done] {
        auto c = w.lock();
        if (!c) return;
        std::optional<AdError> error;
        // After a failed update, consentUpdated and status keep what an earlier success gave them.
        if (c->consent.update == ConsentUpdateOutcome::Error) {
            error = makeError(error_code::kNetwork, "The consent information could not be updated.", "house.consent");
        } else {
            c->consentUpdated = true;
            c->status = c->consent.status;
        }
        if (done) done(error);
    });
}

ConsentStatus HouseAdNetwork::consentStatus() const { return core_->status; }

// Needs a successful update since the start or the last reset(), whatever the setting says.
bool HouseAdNetwork::canRequestAds() const { return core_->consentUpdated && core_->consent.canRequestAds; }

PrivacyOptionsRequirement HouseAdNetwork::privacyOptionsRequirementStatus() const {
    return core_->consentUpdated ? core_->consent.privacyOptions : PrivacyOptionsRequirement::Unknown;
}

void HouseAdNetwork::loadConsentForm(std::function<void(std::shared_ptr<ConsentForm>, std::optional<AdError>)> done) {
    core_->call("consent.form.load");
    core_->post(1, [w = std::weak_ptr<Core>(core_), done] {
        auto c = w.lock();
        if (!c || !done) return;
        if (c->consent.form == ConsentFormOutcome::LoadError)
            done(nullptr, makeError(error_code::kFormUnavailable, "The consent form could not be loaded.", "house.consent"));
        else
            done(std::make_shared<HouseConsentForm>(w), std::nullopt);
    });
}

void HouseAdNetwork::showPrivacyOptionsForm(ErrorCallback onDismissed) {
    core_->call("consent.privacyOptions.show");
    core_->post(1, [w = std::weak_ptr<Core>(core_), onDismissed] {
        auto c = w.lock();
        if (!c) return;
        std::optional<AdError> error;
        // A missing update or a requirement other than Required is reported ahead of a configured
        // show error. Unlike the consent form, dismissing this one does not change the status.
        if (!c->consentUpdated || c->consent.privacyOptions != PrivacyOptionsRequirement::Required)
            error = makeError(error_code::kFormUnavailable, "Privacy options are not required.", "house.consent");
        else if (c->consent.form == ConsentFormOutcome::ShowError)
            error = makeError(error_code::kShowFailed, "The privacy options form failed to show.", "house.consent");
        if (onDismissed) onDismissed(error);
    });
}

void HouseAdNetwork::reset() {
    core_->call("consent.reset");
    // canRequestAds() turns false and the privacy requirement reads Unknown until an update
    // succeeds again. lastConsentRequest is kept.
    core_->consentUpdated = false;
    core_->status = ConsentStatus::Unknown;
}

// ------------------------------------------------------------------- frame

void HouseAdNetwork::advanceFrame() {
    Core& c = *core_;
    ++c.frame;
    if (c.card) {
        ++c.card->frames;
        // Reward mode asks for the reward without looking at rewardAfterFrames, though finish()
        // still withholds it from formats other than Rewarded. finish() also empties c.card, so
        // the card must not be used after this call.
        if (c.net.autoFinish != AdAutoFinish::None && c.card->frames >= static_cast<uint64_t>(c.net.autoFinishFrames))
            finish(c.net.autoFinish == AdAutoFinish::Reward);
    }
}

bool HouseAdNetwork::coversApp() const { return core_->card.has_value(); }

// The game is paused behind the card: the network goes on counting (loads
// complete, the card's countdown runs) but its callbacks wait for the game's
// main thread, which runs again once the card is gone.
void HouseAdNetwork::coveredFrame(double) { advanceFrame(); }

void HouseAdNetwork::inputPhase() {
    Core& c = *core_;
    // The frame is counted before the queue is examined, so a card that finishes here posts its
    // events for the following frame.
    advanceFrame();
    // Take out what is due first: callbacks that ask for more wait for a later frame.
    std::vector<Core::Pending> due;
    // Covered frames can leave entries whose due frame has already passed, so the test is not for
    // equality. Entries still waiting stay at the front and the tail is moved out; running
    // callbacks straight from the queue would break the iteration when one of them posts.
    auto split = std::stable_partition(c.queue.begin(), c.queue.end(),
                                       [&](const Core::Pending& p) { return p.due > c.frame; });
    due.assign(std::make_move_iterator(split), std::make_move_iterator(c.queue.end()));
    c.queue.erase(split, c.queue.end());
    // Partitioning gives no useful order across different due frames. If entry 4 was due at 40 and
    // entry 5 at 12, and the card goes at 50, entry 4 still runs first because it was asked for
    // first.
    std::sort(due.begin(), due.end(), [](const Core::Pending& a, const Core::Pending& b) { return a.seq < b.seq; });
    for (auto& p : due) guardedCall(nullptr, "ads callback", p.fn);
}

Rect HouseAdNetwork::bannerRect(const BannerState& b, float dpi, int h, const Rect& safe) {
    // A dp is one pixel at 160 dpi, so a 320x50 banner at 320 dpi measures 640x100 pixels. An
    // unknown dpi of 0 falls back to one pixel per dp.
    float s = dpi > 0 ? dpi / 160.0f : 1.0f;
    float bw = static_cast<float>(b.sizeDp.widthDp) * s, bh = static_cast<float>(b.sizeDp.heightDp) * s;
    float fh = static_cast<float>(h);
    // yPx counts down from the top of the screen while the returned rect counts up from the
    // bottom. On a 1920 px high screen, yPx 100 with a height of 100 gives y 1720. The safe area
    // plays no part here.
    if (!b.anchored) return {static_cast<float>(b.xPx), fh - static_cast<float>(b.yPx) - bh, bw, bh};
    // Preset positions stay against the edges of the safe area; right and top subtract the
    // banner's size because the rect starts at its lower left corner.
    float left = safe.x, right = safe.xMax() - bw, bottom = safe.y, top = safe.yMax() - bh;
    float cx = safe.x + (safe.width - bw) / 2, cy = safe.y + (safe.height - bh) / 2;
    switch (b.position) {
        case AdPosition::Top: return {cx, top, bw, bh};
        case AdPosition::Bottom: return {cx, bottom, bw, bh};
        case AdPosition::TopLeft: return {left, top, bw, bh};
        case AdPosition::TopRight: return {right, top, bw, bh};
        case AdPosition::BottomLeft: return {left, bottom, bw, bh};
        case AdPosition::BottomRight: return {right, bottom, bw, bh};
        case AdPosition::Center: return {cx, cy, bw, bh};
    }
    // Reached by a position number outside the enum, which is placed like Top.
    return {cx, top, bw, bh};
}

Rect HouseAdNetwork::bannerRectOnScreen(Runtime& rt, const BannerState& b) {
    const device::Device& d = device::Device::of(rt);
    return bannerRect(b, d.dpi(), d.screenHeight(), d.safeArea());
}

}  // namespace vr::ads
