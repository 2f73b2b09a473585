#include "platform/runtime/log.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/runtime/history.hpp"
#include "platform/runtime/utc_clock.hpp"

namespace vr::log {
namespace {
struct State {
    FILE* file = nullptr;
    bool echo = false;
    std::vector<std::string> lines;
};
State& state() {
    static State s;
    return s;
}
const char* levelName(Level l) {
    switch (l) {
        case Level::Info: return "info";
        case Level::Warning: return "warning";
        case Level::Error: return "error";
    }
    return "info";
}
}  // namespace

std::string utcTimestamp() { return utcText(std::chrono::system_clock::now()); }

namespace {
constexpr size_t kMemoryLines = 20000;
}  // namespace

void write(Level level, std::string_view line) {
    State& s = state();
    appendToHistory(s.lines, std::string(line), kMemoryLines);
    if (!s.file && !s.echo && level == Level::Info) return;
    std::string stamped = utcTimestamp() + " " + levelName(level) + " " + std::string(line) + "\n";
    if (s.file) {
        std::fputs(stamped.c_str(), s.file);
        std::fflush(s.file);
    }
    if (s.echo || (!s.file && level != Level::Info)) std::fputs(stamped.c_str(), stderr);
}

void info(std::string_view line) { write(Level::Info, line); }
void warn(std::string_view line) { write(Level::Warning, line); }
void error(std::string_view line) { write(Level::Error, line); }

bool openFile(const std::string& path) {
    closeFile();
    state().file = std::fopen(path.c_str(), "a");
    return state().file != nullptr;
}
void closeFile() {
    if (state().file) std::fclose(state().file);
    state().file = nullptr;
}
void setEcho(bool on) { state().echo = on; }

const std::vector<std::string>& lines() { return state().lines; }
bool contains(std::string_view text) { return count(text) > 0; }
size_t count(std::string_view text) {
    size_t n = 0;
    for (const auto& l : state().lines)
        if (l.find(text) != std::string::npos) ++n;
    return n;
}
void clear() { state().lines.clear(); }

}  // namespace vr::log
