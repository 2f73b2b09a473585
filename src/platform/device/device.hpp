#pragma once
// Device services: opening a URL, the send (share) action, network
// reachability, quitting, and the screen (size, density, sleep timeout).
//
// URLs open only for the schemes http, https and the app-store deep links
// (market, itms-apps, itms-appss), and only when every character is a
// plain URL character (no spaces, quotes, shell metacharacters or control
// characters). An allowed URL is logged and, when launching is on, handed to
// the desktop's opener as one argument of a separate process (never through
// a shell). Headless runs and tests leave launching off: they only log.
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "platform/runtime/geometry.hpp"
#include "platform/runtime/runtime.hpp"

namespace vr::device {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };
// "none", "carrier", "local"; false for anything else.
bool parseReachability(std::string_view s, NetworkReachability& out);
std::string_view reachabilityName(NetworkReachability r);

// How the screen is held: portrait when it is taller than wide.
enum class Orientation { Portrait, Landscape };
std::string_view orientationName(Orientation o);  // "portrait", "landscape"

// The screen's unsafe margins in pixels (a notch, rounded corners, a home
// indicator): UI that takes touches stays inside them.
struct Insets {
    int top = 0, bottom = 0, left = 0, right = 0;
    bool operator==(const Insets&) const = default;
};

struct ShareRequest {
    std::string mimeType = "text/plain";
    std::string subject;
    std::string title;
    std::string text;
};

constexpr int kNeverSleep = -1;
constexpr int kSystemSetting = -2;

class Device {
public:
    static Device& of(Runtime& rt);  // installed on first use
    static Device& current() { return of(Runtime::current()); }
    explicit Device(Runtime& rt);
    ~Device();

    // ---- URLs
    // True when the URL was accepted (logged "device: open URL <url>");
    // false when refused (logged "device: refused URL ...: <why>").
    bool openUrl(std::string_view url);
    // Whether a URL may be opened; `why` names the reason when not.
    static bool isAllowedUrl(std::string_view url, std::string* why = nullptr);
    const std::vector<std::string>& openedUrls() const { return opened_; }
    // Start the desktop opener for accepted URLs (the window build turns it on).
    bool launchUrls = false;
    std::string opener = "xdg-open";

    // ---- send action
    void share(const ShareRequest& r);  // logged "device: share ..."
    const std::vector<ShareRequest>& shares() const { return shares_; }
    std::function<void(const ShareRequest&)> onShare;  // e.g. copy to the clipboard

    // ---- network
    NetworkReachability reachability() const { return reach_; }
    void setReachability(NetworkReachability r);

    // ---- app
    void quit();  // logged; the loop ends after the current frame

    // ---- system notices: a short message over the game, like a phone's
    // toast, for things the game itself has no screen for.
    struct Notice {
        std::string text;
        double until = 0;  // real time (Runtime::realtime) it leaves the screen
    };
    void showNotice(std::string_view text, double seconds = 5);  // logged "device: notice <text>"
    const Notice* noticeOnScreen() const;                        // null when none is
    const std::vector<Notice>& notices() const { return notices_; }  // every one so far

    // ---- screen
    int screenWidth() const { return width_; }
    int screenHeight() const { return height_; }
    float dpi() const { return dpi_; }
    void setScreenSize(int w, int h);  // ignored unless both are above 0; insets are kept within it
    Orientation orientation() const { return height_ > width_ ? Orientation::Portrait : Orientation::Landscape; }
    const Insets& safeInsets() const { return insets_; }
    // Negative margins count as 0; margins that would leave less than a
    // pixel of screen are cut down so some of it stays.
    void setSafeInsets(Insets in);
    // The safe part of the screen in pixels, lower-left origin.
    Rect safeArea() const;
    void setDpi(float d) { dpi_ = d; }
    int sleepTimeout() const { return sleepTimeout_; }
    void setSleepTimeout(int t) { sleepTimeout_ = t; }
    // The pointer held to the window (desktop); the menu releases it.
    bool cursorLocked() const { return cursorLocked_; }
    void setCursorLocked(bool on) { cursorLocked_ = on; }

private:
    void reap();
    Runtime& rt_;
    std::vector<std::string> opened_;
    std::vector<ShareRequest> shares_;
    std::vector<Notice> notices_;
    std::vector<pid_t> children_;
    NetworkReachability reach_ = NetworkReachability::ReachableViaLocalAreaNetwork;
    int width_ = 1080, height_ = 1920;
    Insets requested_;  // as asked, re-fitted whenever the screen changes size
    Insets insets_;
    float dpi_ = 480;
    int sleepTimeout_ = kSystemSetting;
    bool cursorLocked_ = false;
};

// Shorthands on the current runtime, for game code.
inline bool openUrl(std::string_view url) { return Device::current().openUrl(url); }
inline void share(const ShareRequest& r) { Device::current().share(r); }
inline NetworkReachability internetReachability() { return Device::current().reachability(); }
inline void quit() { Device::current().quit(); }
inline int screenWidth() { return Device::current().screenWidth(); }
inline int screenHeight() { return Device::current().screenHeight(); }
inline float screenDpi() { return Device::current().dpi(); }
inline void setSleepTimeout(int t) { Device::current().setSleepTimeout(t); }
inline void setCursorLocked(bool on) { Device::current().setCursorLocked(on); }

}  // namespace vr::device
