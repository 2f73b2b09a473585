#pragma once
// The analytics SDK with remote configuration, as a local stand-in.
//
// Events are appended to `analytics/events.jsonl` in the data folder, one
// JSON object per line: "time" (UTC), "kind" ("custom", "progression" or
// "ad"), "name" (see SentEvent), then every field in the order given. A write failure is logged once
// and never stops the game; events are also kept in memory (events()).
//
// Remote configuration comes from `remote-config.json` in the data folder
// (one flat object of string values; absent or malformed means none). It
// arrives when the SDK initialises, or when deliverRemoteConfig() is called;
// until then remoteValue() answers the default. Listeners hear of an arrival
// in the next frame; one registered after an arrival is called at once.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/runtime/event.hpp"
#include "platform/runtime/runtime.hpp"

namespace vr::analytics {

enum class ProgressionStatus { Started = 0, Completed = 1, Failed = 2 };
enum class AdType { Interstitial = 0, Reward = 1 };

// Parameters of a custom event, sent in this order.
using EventParameters = std::vector<std::pair<std::string, std::string>>;

struct SentEvent {
    std::string kind;  // "custom", "progression", "ad"
    // The event's name (what `expect event` matches): a custom event's
    // name; "Started:ENVIRONMENT:STAGE" (or Completed, Failed) for a
    // progression event; "Interstitial:LOCATION" or "Reward:LOCATION" for an
    // ad event.
    std::string name;
    std::string line;  // the JSON line as written, without the newline
};

class AnalyticsSdk : public System {
public:
    static constexpr const char* kEventsFile = "analytics/events.jsonl";
    static constexpr const char* kRemoteConfigFile = "remote-config.json";
    static constexpr size_t kMaxRemoteConfigBytes = 1u << 20;

    // dataDir empty: events stay in memory and there is no remote configuration file.
    explicit AnalyticsSdk(std::string dataDir);
    ~AnalyticsSdk() override;
    AnalyticsSdk(const AnalyticsSdk&) = delete;
    AnalyticsSdk& operator=(const AnalyticsSdk&) = delete;

    // Installs the SDK on the runtime (once; later calls return the installed one).
    static AnalyticsSdk& install(Runtime& rt, const std::string& dataDir);
    static AnalyticsSdk* of(Runtime& rt);

    // ---- start-up: completes only while the network is reachable
    void initialize();
    bool isInitialized() const { return initialized_; }

    // ---- events
    void customEvent(std::string_view name);
    void customEvent(std::string_view name, const EventParameters& parameters);
    void progressionEvent(ProgressionStatus status, std::string_view environment, std::string_view stage);
    void adEvent(AdType type, std::string_view location, std::string_view adId, std::string_view provider);

    // ---- remote configuration
    std::string remoteValue(std::string_view key, std::string_view defaultValue) const;
    bool remoteConfigReady() const { return ready_; }
    // Runs `fn` whenever a configuration arrives (at once when one already has).
    // With an owner, the listener ends with that behaviour.
    uint64_t onRemoteConfigUpdated(Behaviour* owner, std::function<void()> fn);
    void removeRemoteConfigListener(uint64_t id) { updated_.remove(id); }

    // ---- stand-in controls (the scenario runner's remote commands)
    void setRemoteValue(std::string_view key, std::string_view value);  // sent with the next arrival
    void deliverRemoteConfig();
    // Whether the network is reachable, as the device service of the
    // runtime it is installed on (or the current one) says; reachable
    // without a runtime.
    bool reachable() const;

    // ---- what was sent
    const std::vector<SentEvent>& events() const { return events_; }
    bool sawEvent(std::string_view name) const;
    bool writeFailed() const { return writeFailed_; }

    // System: delivers configuration arrivals.
    void inputPhase() override;

private:
    void send(std::string kind, std::string name, std::string jsonLine);
    void writeLine(const std::string& line);
    void loadRemoteConfigFile();
    std::string timeNow() const;  // the runtime's UTC clock, as text

    std::string dataDir_;
    std::string eventsPath_;
    Runtime* runtime_ = nullptr;
    int file_ = -1;  // the events file, opened at the first event
    bool writeFailed_ = false;
    bool failureLogged_ = false;
    bool initialized_ = false;
    bool offlineLogged_ = false;

    std::map<std::string, std::string, std::less<>> pending_;  // what the next arrival brings
    std::map<std::string, std::string, std::less<>> active_;   // what remoteValue answers
    bool hasConfig_ = false;  // there is something to arrive at start-up
    bool ready_ = false;
    bool notifyPending_ = false;
    Event<> updated_;

    std::vector<SentEvent> events_;
};

std::string_view progressionName(ProgressionStatus s);  // "Started", "Completed", "Failed"
std::string_view adTypeName(AdType t);                  // "Interstitial", "Reward"

}  // namespace vr::analytics
