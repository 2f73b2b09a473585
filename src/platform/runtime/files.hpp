#pragma once
// Opening the files of the data and content folders safely. Whatever sits in
// a file's place (a FIFO, a device, a folder, a link out of the folder), the
// game neither blocks nor writes outside its folder:
// - every file is opened without blocking and checked to be a regular file
//   before a byte is read or written;
// - nothing written follows a symbolic link, in the file's name or in the
//   folders between the data folder and it: a link is refused (the caller
//   logs it) and left as it is;
// - files are created 0644 and folders 0755, narrowed by the user's umask.
#include <cstddef>
#include <string>

namespace vr::files {

inline constexpr size_t kDefaultReadLimit = 16u << 20;

enum class Read { Ok, Absent, Refused };

struct ReadResult {
    Read status = Read::Absent;
    std::string text;  // the whole file when Ok
    std::string why;   // when Refused: "not a regular file", "larger than N bytes", strerror
};

// The whole file at path (links followed: reading never writes), refused when
// it is not a regular file or holds more than maxBytes.
ReadResult readRegular(const std::string& path, size_t maxBytes = kDefaultReadLimit);

enum class Write { Append, Replace };

// A descriptor (close it with ::close) for writing `relative` (a path inside
// `folder`, folders made as needed), or -1 with why set. Append adds to the
// end; Replace empties the file first.
int openForWrite(const std::string& folder, const std::string& relative, Write mode, std::string& why);

// Writes every byte (retrying short writes); false with why on failure.
bool writeAll(int fd, const void* data, size_t size, std::string& why);

// Replaces `relative` inside `folder` with bytes.
bool writeFile(const std::string& folder, const std::string& relative, const std::string& bytes, std::string& why);

// Replaces `relative` inside `folder` whole or not at all: the bytes go to a
// temporary file in the same folder, are synced, and the temporary is
// renamed over the old file, so a crash leaves either the old file or the
// new one. A link or anything but a regular file in its place is refused.
bool replaceAtomically(const std::string& folder, const std::string& relative, const std::string& bytes, std::string& why);

// Makes path and its parents as folders of 0755 (narrowed by the umask).
bool makeFolders(const std::string& path, std::string& why);

// True when path is a symbolic link (dangling or not).
bool isLink(const std::string& path);

}  // namespace vr::files
