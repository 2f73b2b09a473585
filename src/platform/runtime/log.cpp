/*
 * Keeps each message in memory and, where wanted, writes it as one stamped line to a file or
 * stderr. All calls share one state: the open descriptor, the echo switch, the error count and the
 * kept lines. A message enters memory first and unescaped, then is stamped, escaped and sent to
 * the file; stderr takes warnings and errors when there is no file or writing to it fails.
 */
#include "platform/runtime/log.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "platform/runtime/files.hpp"
#include "platform/runtime/history.hpp"
#include "platform/runtime/utc_clock.hpp"

namespace vr::log {
namespace {
struct State {
    int file = -1;
    std::string path;
    bool echo = false;
    bool fileFailing = false;  // the last write to the file failed: warnings go to stderr
    size_t errors = 0;
    std::vector<std::string> lines;
};
// Built on first use, so logging from another file's static initialiser finds it ready.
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
// At this size the older half is dropped: the write that finds 20000 lines leaves 10001.
constexpr size_t kMemoryLines = 20000;
}  // namespace

// One line stays one line: text from outside (a key in a settings file, a
// script) may hold newlines or terminal controls, written here as escapes.
void appendEscaped(std::string& out, std::string_view line) {
    static const char* hex = "0123456789abcdef";
    for (char ch : line) {
        auto c = static_cast<unsigned char>(ch);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            // Two hex digits, high half first: 0x1b becomes \x1b. Bytes from 0x80 up are copied as
            // they are, so UTF-8 text stays readable.
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += ch;
        }
    }
}

std::string escaped(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    appendEscaped(out, line);
    return out;
}

void write(Level level, std::string_view line) {
    State& s = state();
    if (level == Level::Error) ++s.errors;
    appendToHistory(s.lines, std::string(line), kMemoryLines);
    // Info with neither file nor echo stays in memory only and skips the cost of stamping.
    if (s.file < 0 && !s.echo && level == Level::Info) return;
    // Built in a line kept from call to call: logging allocates nothing once it has room.
    static thread_local std::string stamped;
    char when[40];
    stamped.assign(when, formatUtc(std::chrono::system_clock::now(), when, sizeof when));
    stamped += ' ';
    stamped += levelName(level);
    stamped += ' ';
    appendEscaped(stamped, line);
    stamped += '\n';
    bool toStderr = s.echo || (s.file < 0 && level != Level::Info);
    if (s.file >= 0) {
        std::string why;
        bool written = files::writeAll(s.file, stamped.data(), stamped.size(), why);
        // Only the first failure in a row is announced; a write that succeeds clears fileFailing,
        // so a later failure is announced again.
        if (!written && !s.fileFailing) {
            // A full disk or a failing device: say so once where it can be seen.
            std::string note = utcTimestamp() + " warning device log " + escaped(s.path) + " cannot be written (" + why +
                               "); warnings go to stderr until it can\n";
            std::fputs(note.c_str(), stderr);
        }
        s.fileFailing = !written;
        if (!written && level != Level::Info) toStderr = true;
    }
    if (toStderr) std::fputs(stamped.c_str(), stderr);
}

void info(std::string_view line) { write(Level::Info, line); }
void warn(std::string_view line) { write(Level::Warning, line); }
void error(std::string_view line) { write(Level::Error, line); }

bool openFile(const std::string& path) {
    // The old log closes even if the new one cannot be opened; the warning below then finds no
    // file and goes to stderr.
    closeFile();
    std::filesystem::path p(path);
    std::string why;
    int fd = files::openForWrite(p.parent_path().string(), p.filename().string(), files::Write::Append, why);
    if (fd < 0) {
        warn("device log " + path + " cannot be opened (" + why + "); logging to memory only");
        return false;
    }
    state().file = fd;
    state().path = path;
    return true;
}
void closeFile() {
    State& s = state();
    if (s.file >= 0) ::close(s.file);
    s.file = -1;
    s.path.clear();
    s.fileFailing = false;
}
void setEcho(bool on) { state().echo = on; }

const std::vector<std::string>& lines() { return state().lines; }
// A running total: neither clear() nor the dropping of old lines lowers it.
size_t errorsWritten() { return state().errors; }
bool contains(std::string_view text) { return count(text) > 0; }
// Counts lines, not occurrences, among those still in memory, and searches them unescaped; an
// empty text matches every line.
size_t count(std::string_view text) {
    size_t n = 0;
    for (const auto& l : state().lines)
        if (l.find(text) != std::string::npos) ++n;
    return n;
}
void clear() { state().lines.clear(); }

}  // namespace vr::log
