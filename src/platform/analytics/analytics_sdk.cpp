/*
 * Records analytics events as JSON lines appended to a file and kept in memory, and serves remote
 * configuration values read from a local file. Event methods build one JSON object each and pass
 * it to send(), which writes the line and then stores it; this works whether or not initialize()
 * has run. Configuration moves in stages: the constructor and setRemoteValue() fill pending_,
 * deliverRemoteConfig() copies it to active_, and the next inputPhase() tells the listeners. Until
 * that copy is made, remoteValue() answers with the caller's default.
 */
#include "platform/analytics/analytics_sdk.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include <unistd.h>

#include "platform/device/device.hpp"
#include "platform/runtime/files.hpp"
#include "platform/runtime/json_checks.hpp"
#include "platform/runtime/history.hpp"
#include "platform/runtime/log.hpp"
#include "platform/runtime/utc_clock.hpp"

namespace vr::analytics {
namespace fs = std::filesystem;
using ordered_json = nlohmann::ordered_json;

namespace {
// Limit for the in-memory history only; the events file is not bounded by it.
constexpr size_t kMemoryEvents = 20000;

// Invalid UTF-8 cannot be written as JSON text; it becomes U+FFFD instead of
// losing the event.
std::string dump(const ordered_json& j) { return j.dump(-1, ' ', false, ordered_json::error_handler_t::replace); }

// ordered_json keeps insertion order, so every line starts with time, kind and name, and whatever
// the caller adds follows.
ordered_json header(std::string time, const char* kind, std::string_view name) {
    ordered_json j;
    j["time"] = std::move(time);
    j["kind"] = kind;
    j["name"] = name;
    return j;
}
}  // namespace

std::string_view progressionName(ProgressionStatus s) {
    switch (s) {
        case ProgressionStatus::Started: return "Started";
        case ProgressionStatus::Completed: return "Completed";
        case ProgressionStatus::Failed: return "Failed";
    }
    // Reached only when the value matches no enumerator, for example one cast from an integer.
    return "Started";
}

std::string_view adTypeName(AdType t) { return t == AdType::Reward ? "Reward" : "Interstitial"; }

AnalyticsSdk::AnalyticsSdk(std::string dataDir) : dataDir_(std::move(dataDir)) {
    // An empty dataDir leaves eventsPath_ empty, which turns file output off in writeLine();
    // events are then held in memory only.
    if (!dataDir_.empty()) eventsPath_ = (fs::path(dataDir_) / kEventsFile).string();
    loadRemoteConfigFile();
}

std::string AnalyticsSdk::timeNow() const {
    return runtime_ ? utcText(UtcClock::of(*runtime_).now()) : log::utcTimestamp();
}

AnalyticsSdk::~AnalyticsSdk() {
    if (file_ >= 0) ::close(file_);
    if (runtime_) runtime_->removeSystem(this);
}

AnalyticsSdk& AnalyticsSdk::install(Runtime& rt, const std::string& dataDir) {
    // A second call returns the installed object and ignores its dataDir.
    if (AnalyticsSdk* existing = of(rt)) return *existing;
    auto sdk = std::make_shared<AnalyticsSdk>(dataDir);
    sdk->runtime_ = &rt;
    // The system list gets a plain pointer while the service holds the shared one, so the
    // destructor has to take the object off that list.
    rt.addSystem(sdk.get());
    return rt.setService<AnalyticsSdk>(sdk);
}

AnalyticsSdk* AnalyticsSdk::of(Runtime& rt) { return rt.service<AnalyticsSdk>(); }

// ------------------------------------------------------------------ start-up

bool AnalyticsSdk::reachable() const {
    // With no runtime at all there is no device to ask, and the network counts as reachable.
    Runtime* rt = runtime_ ? runtime_ : Runtime::currentOrNull();
    return !rt || device::Device::of(*rt).reachability() != device::NetworkReachability::NotReachable;
}

void AnalyticsSdk::initialize() {
    if (initialized_) return;
    if (!reachable()) {
        if (!offlineLogged_) log::info("Analytics: waiting for the network to initialise");
        offlineLogged_ = true;
        // initialized_ is still false here, so a later call tries again; the waiting message is
        // logged only the first time.
        return;
    }
    initialized_ = true;
    log::info("Analytics: initialised");
    // Without a file or a setRemoteValue() call nothing is delivered: ready_ stays false and no
    // listener is called.
    if (hasConfig_) deliverRemoteConfig();
}

// -------------------------------------------------------------------- events

void AnalyticsSdk::customEvent(std::string_view name) {
    ordered_json j = header(timeNow(), "custom", name);
    send("custom", std::string(name), dump(j));
}

void AnalyticsSdk::customEvent(std::string_view name, const EventParameters& parameters) {
    ordered_json j = header(timeNow(), "custom", name);
    ordered_json params = ordered_json::object();
    for (const auto& [key, value] : parameters) params[key] = value;
    j["params"] = std::move(params);
    send("custom", std::string(name), dump(j));
}

void AnalyticsSdk::progressionEvent(ProgressionStatus status, std::string_view environment, std::string_view stage) {
    // The name joins the parts with colons, so Completed, "forest" and "3" give
    // "Completed:forest:3". The parts are also stored as separate fields, which stay clear even if
    // one contains a colon.
    std::string name = std::string(progressionName(status)) + ":" + std::string(environment) + ":" + std::string(stage);
    ordered_json j = header(timeNow(), "progression", name);
    j["status"] = static_cast<int>(status);
    j["environment"] = environment;
    j["stage"] = stage;
    send("progression", std::move(name), dump(j));
}

void AnalyticsSdk::adEvent(AdType type, std::string_view location, std::string_view adId, std::string_view provider) {
    std::string name = std::string(adTypeName(type)) + ":" + std::string(location);
    ordered_json j = header(timeNow(), "ad", name);
    j["adType"] = static_cast<int>(type);
    j["location"] = location;
    j["adId"] = adId;
    j["provider"] = provider;
    send("ad", std::move(name), dump(j));
}

// Compares the whole composed name, such as "Reward:shop" for an ad event, and looks only at
// events still in memory.
bool AnalyticsSdk::sawEvent(std::string_view name) const {
    for (const auto& e : events_)
        if (e.name == name) return true;
    return false;
}

void AnalyticsSdk::send(std::string kind, std::string name, std::string jsonLine) {
    // The write must come first, because the next statement moves jsonLine away.
    writeLine(jsonLine);
    appendToHistory(events_, {std::move(kind), std::move(name), std::move(jsonLine)}, kMemoryEvents);
}

void AnalyticsSdk::writeLine(const std::string& line) {
    if (eventsPath_.empty()) return;
    std::string why;
    // The file is opened by the first event, and again by the next event after a failure, so
    // saving can resume. A line that failed is not written again.
    if (file_ < 0) file_ = files::openForWrite(dataDir_, kEventsFile, files::Write::Append, why);
    if (file_ >= 0) {
        // One write per line, so a killed game keeps whole lines.
        std::string text = line + "\n";
        if (files::writeAll(file_, text.data(), text.size(), why)) {
            writeFailed_ = false;
            return;
        }
        ::close(file_);
        // Marks the descriptor as closed, so the next event reopens the file and the destructor
        // does not close it twice.
        file_ = -1;
    }
    writeFailed_ = true;
    // failureLogged_ is not cleared on success, unlike writeFailed_, so a flapping disk produces
    // one warning rather than one per event.
    if (failureLogged_) return;
    failureLogged_ = true;
    log::warn("Analytics: cannot write " + eventsPath_ + " (" + why + "); events are not saved");
}

// ------------------------------------------------------ remote configuration

void AnalyticsSdk::loadRemoteConfigFile() {
    if (dataDir_.empty()) return;
    fs::path path = fs::path(dataDir_) / kRemoteConfigFile;
    files::ReadResult file = files::readRegular(path.string(), kMaxRemoteConfigBytes);
    if (file.status == files::Read::Absent) return;
    std::vector<std::string> repeated;
    nlohmann::json doc;
    try {
        doc = json_checks::parse(file.text, false, repeated);
    } catch (const nlohmann::json::exception&) {
        // A parse error becomes a discarded value, so it is reported below with the other problems
        // instead of escaping the constructor.
        doc = nlohmann::json::value_t::discarded;
    }
    for (const std::string& key : repeated)
        log::warn("Analytics: " + path.string() + ": \"" + key + "\" is given more than once; the last one is used");
    std::string problem;
    if (file.status == files::Read::Refused)
        problem = "cannot be read (" + file.why + ")";
    else if (doc.is_discarded())
        problem = "not valid JSON";
    else if (!doc.is_object())
        problem = "should hold one object of string values";
    else
        for (const auto& [key, value] : doc.items())
            if (!value.is_string()) {
                problem = "\"" + key + "\" should be a string";
                break;
            }
    // All values are checked before any is stored, so the file counts entirely or not at all:
    // {"a":"1","b":2} leaves "a" unused too.
    if (!problem.empty()) {
        log::warn("Analytics: " + path.string() + ": " + problem + "; no remote values are used");
        return;
    }
    for (const auto& [key, value] : doc.items()) pending_[key] = value.get<std::string>();
    hasConfig_ = true;
}

std::string AnalyticsSdk::remoteValue(std::string_view key, std::string_view defaultValue) const {
    if (!ready_) return std::string(defaultValue);
    auto it = active_.find(key);
    return it == active_.end() ? std::string(defaultValue) : it->second;
}

uint64_t AnalyticsSdk::onRemoteConfigUpdated(Behaviour* owner, std::function<void()> fn) {
    uint64_t id = updated_.add(owner, fn);
    // A listener that arrives after delivery is called at once, as it may have missed the
    // notification. Without an owner the call is direct, so an exception from fn reaches the
    // caller.
    if (ready_) {
        if (owner)
            guardedCall(owner, "remote configuration", fn);
        else
            fn();
    }
    return id;
}

void AnalyticsSdk::setRemoteValue(std::string_view key, std::string_view value) {
    // Replaces a value of the same key from the file, but remoteValue() does not see it until the
    // next deliverRemoteConfig().
    pending_[std::string(key)] = std::string(value);
    hasConfig_ = true;
}

void AnalyticsSdk::deliverRemoteConfig() {
    // A copy, not a move: pending_ keeps its values, so later changes add to the full set.
    active_ = pending_;
    ready_ = true;
    notifyPending_ = true;
    log::info("Analytics: remote configuration arrived (" + std::to_string(active_.size()) + " values)");
}

void AnalyticsSdk::inputPhase() {
    if (!notifyPending_) return;
    // Cleared before the listeners run, so a delivery made by one of them is announced in the next
    // input phase instead of being lost. Several deliveries before one phase give a single
    // notification.
    notifyPending_ = false;
    guardedCall(nullptr, "remote configuration", [this] { updated_.invoke(); });
}

}  // namespace vr::analytics
