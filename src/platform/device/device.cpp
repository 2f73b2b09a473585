/*
 * Keeps one Device per Runtime, holding the screen, network and notice state and a record of
 * opened URLs and shares. A URL passes the whole check before it is recorded, and only then, with
 * launching on, goes to a separate opener process. The ids of those processes are kept until a
 * later launch or the destructor finds them finished. Screen size and safe margins depend on each
 * other: the margins as requested are stored apart from the fitted ones, so each new size fits
 * them afresh.
 */
#include "platform/device/device.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>

// POSIX leaves this declaration to the program. The opener inherits the environment through it,
// including which display to use.
extern char** environ;

namespace vr::device {
namespace {

// Entries must be lower case, since the URL's scheme is lowered before it is compared.
constexpr std::array<std::string_view, 5> kSchemes{"http", "https", "market", "itms-apps", "itms-appss"};
constexpr size_t kMaxUrl = 2048;

// Plain URL characters. Quotes, spaces, backslashes, `$;|<>(){}!*^'` and
// control characters are refused even though no shell ever sees the URL:
// store and web addresses never need them.
bool urlChar(char c) {
    if (std::isalnum(static_cast<unsigned char>(c))) return true;
    return std::string_view("-._~:/?#[]@&+,=%").find(c) != std::string_view::npos;
}

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// The URL as it may appear in a log line: control characters shown as '?'.
std::string printable(std::string_view s) {
    std::string out;
    // The cast keeps UTF-8 bytes, which are negative where char is signed, from counting as
    // control characters.
    for (char c : s.substr(0, 300)) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    if (s.size() > 300) out += "...";
    return out;
}

}  // namespace

// On false, `out` keeps its earlier value.
bool parseReachability(std::string_view s, NetworkReachability& out) {
    if (s == "none") out = NetworkReachability::NotReachable;
    else if (s == "carrier") out = NetworkReachability::ReachableViaCarrierDataNetwork;
    else if (s == "local") out = NetworkReachability::ReachableViaLocalAreaNetwork;
    else return false;
    return true;
}

std::string_view reachabilityName(NetworkReachability r) {
    switch (r) {
        case NetworkReachability::NotReachable: return "none";
        case NetworkReachability::ReachableViaCarrierDataNetwork: return "carrier";
        case NetworkReachability::ReachableViaLocalAreaNetwork: return "local";
    }
    return "none";
}

Device& Device::of(Runtime& rt) {
    if (Device* d = rt.service<Device>()) return *d;
    return rt.setService(std::make_shared<Device>(rt));
}

Device::Device(Runtime& rt) : rt_(rt) {}
Device::~Device() { reap(); }

bool Device::isAllowedUrl(std::string_view url, std::string* why) {
    auto refuse = [why](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    if (url.empty()) return refuse("empty");
    if (url.size() > kMaxUrl) return refuse("longer than " + std::to_string(kMaxUrl) + " characters");
    for (size_t i = 0; i < url.size(); ++i) {
        char c = url[i];
        if (!urlChar(c)) {
            std::string shown = static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? "a control character"
                                                                                 : std::string("'") + c + "'";
            return refuse("contains " + shown + " at " + std::to_string(i + 1));
        }
        // Both digits must lie inside the URL: "a%4" fails because i + 2 is 3, its size.
        if (c == '%' && (i + 2 >= url.size() || !isHex(url[i + 1]) || !isHex(url[i + 2])))
            return refuse("bad percent escape at " + std::to_string(i + 1));
    }
    // The first colon ends the scheme, so "example.com:80/x" is refused for the scheme
    // "example.com".
    size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return refuse("no scheme");
    std::string scheme;
    for (char c : url.substr(0, colon)) scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    bool known = false;
    for (auto s : kSchemes) known = known || s == scheme;
    if (!known) return refuse("scheme \"" + scheme + "\" is not allowed");
    std::string_view rest = url.substr(colon + 1);
    if (rest.substr(0, 2) != "//") return refuse("no \"//\" after the scheme");
    if ((scheme == "http" || scheme == "https")) {
        std::string_view host = rest.substr(2);
        // Without any of these marks find_first_of gives npos, and the host is all that remains.
        host = host.substr(0, host.find_first_of("/?#"));
        if (host.empty()) return refuse("no host");
    } else if (rest.size() <= 2) {
        return refuse("nothing after the scheme");
    }
    return true;
}

bool Device::openUrl(std::string_view url) {
    std::string why;
    if (!isAllowedUrl(url, &why)) {
        log::warn("device: refused URL \"" + printable(url) + "\": " + why);
        return false;
    }
    std::string u(url);
    // Recorded before the launch switch is looked at, so headless runs can still see what was
    // opened.
    opened_.push_back(u);
    log::info("device: open URL " + u);
    if (!launchUrls) return true;
    reap();
    // One argument vector, no shell: the URL cannot become a command.
    std::string prog = opener;
    char* argv[] = {prog.data(), u.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, argv, environ);
    // posix_spawnp returns the error number itself. A failed start still yields true, because the
    // result tells only whether the URL was accepted.
    if (rc != 0) {
        log::warn("device: could not start " + prog + ": " + std::strerror(rc));
        return true;
    }
    children_.push_back(pid);
    return true;
}

void Device::reap() {
    // WNOHANG makes waitpid return 0 for an opener still running, which stays listed, so the game
    // never waits for it. ECHILD means there is no such child left to collect, so its id is
    // dropped too.
    std::erase_if(children_, [](pid_t pid) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        return r == pid || (r < 0 && errno == ECHILD);
    });
}

void Device::share(const ShareRequest& r) {
    shares_.push_back(r);
    log::info("device: share " + r.mimeType + " subject \"" + printable(r.subject) + "\" title \"" +
              printable(r.title) + "\" text \"" + printable(r.text) + "\"");
    // The request is already in shares_ when the callback runs.
    if (onShare) onShare(r);
}

void Device::showNotice(std::string_view text, double seconds) {
    notices_.push_back({std::string(text), rt_.realtime() + seconds});
    log::info("device: notice " + printable(text));
}

const Device::Notice* Device::noticeOnScreen() const {
    // Only the newest notice counts: a 2 second notice shown during a 10 second one hides it for
    // good. The pointer holds until the next showNotice, which may move the vector's elements.
    return !notices_.empty() && rt_.realtime() < notices_.back().until ? &notices_.back() : nullptr;
}

void Device::setReachability(NetworkReachability r) {
    if (r == reach_) return;
    reach_ = r;
    log::info("device: network " + std::string(reachabilityName(r)));
}

void Device::quit() {
    log::info("device: quit");
    rt_.requestQuit();
}

std::string_view orientationName(Orientation o) { return o == Orientation::Portrait ? "portrait" : "landscape"; }

namespace {

// Both margins of one axis fitted into `size`, keeping at least a pixel between them.
void fitPair(int& a, int& b, int size) {
    a = std::max(a, 0);
    b = std::max(b, 0);
    int room = std::max(size - 1, 0);
    if (a + b <= room) return;
    long total = static_cast<long>(a) + b;
    // Shrinks both in proportion, and b takes what rounding leaves: 60 and 60 in 100 pixels have
    // room 99, so a becomes 60 * 99 / 120 = 49 and b 50.
    a = static_cast<int>(static_cast<long>(a) * room / total);
    b = std::min(b, room - a);
}

}  // namespace

void Device::setScreenSize(int w, int h) {
    if (w <= 0 || h <= 0) return;
    width_ = w;
    height_ = h;
    // Starts from the requested margins, so those cut down for a small screen grow back on a
    // larger one.
    setSafeInsets(requested_);
}

void Device::setSafeInsets(Insets in) {
    requested_ = in;
    fitPair(in.top, in.bottom, height_);
    fitPair(in.left, in.right, width_);
    insets_ = in;
}

Rect Device::safeArea() const {
    return {static_cast<float>(insets_.left), static_cast<float>(insets_.bottom),
            static_cast<float>(width_ - insets_.left - insets_.right),
            static_cast<float>(height_ - insets_.top - insets_.bottom)};
}

}  // namespace vr::device
