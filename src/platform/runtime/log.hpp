#pragma once
// The device log: plain text lines with UTC time, to the data folder's
// device.log and (with --verbose) stderr. Recent lines stay in memory so
// tests and scenario scripts can look for them.
#include <string>
#include <string_view>
#include <vector>

namespace vr::log {

enum class Level { Info, Warning, Error };

void info(std::string_view line);
void warn(std::string_view line);
void error(std::string_view line);
void write(Level level, std::string_view line);

// Opens (appends to) the log file; before this, lines go to memory and stderr
// only. A link or anything but a regular file in its place is refused, with
// a warning; once a write to it fails, warnings go to stderr as well.
bool openFile(const std::string& path);
void closeFile();
void setEcho(bool toStderr);

// Every line written since start-up or the last clear (without time stamps).
const std::vector<std::string>& lines();
bool contains(std::string_view text);
size_t count(std::string_view text);
void clear();
// Error lines written since start-up (a clear keeps the count): the browser's
// test fails on any, as its page shows no stderr.
size_t errorsWritten();

// The current UTC time as the log writes it: 2025-01-31T12:00:00.000Z.
std::string utcTimestamp();

// Text from outside made safe for one line of a log or stderr: newlines and
// control characters written as escapes.
std::string escaped(std::string_view line);

}  // namespace vr::log
