/*
 * Reads and writes whole files through raw descriptors, judging what was opened rather than what a
 * path seemed to name. Writing splits the relative path into names, walks the folders one
 * descriptor at a time and opens the last name relative to the one reached. A file that may
 * already exist is opened without blocking, checked with fstat, and only then made blocking and
 * read, emptied or appended to. Failures come back as text for the caller.
 */
#include "platform/runtime/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace vr::files {
namespace {

constexpr mode_t kFileMode = 0644;
constexpr mode_t kFolderMode = 0755;

// Owns one descriptor and closes it on every early return; -1 stands for none. Copying is deleted
// because two owners would close the same number twice.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

std::string errnoText(int err) {
    if (err == ELOOP) return "a symbolic link, not followed";
    if (err == ENXIO) return "not a regular file";
    return std::strerror(err);
}

// Empty pieces are dropped, so "/a//b/" gives "a" and "b", and "/" gives no names. The loop ends
// because the last piece sets end to size() and start to size() + 1.
std::vector<std::string> parts(const std::string& relative) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        if (end > start) out.push_back(relative.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// O_NONBLOCK matters only for the open itself. The other status flags, O_APPEND among them, are
// kept.
bool blockingAgain(int fd) {
    int fl = fcntl(fd, F_GETFL);
    return fl >= 0 && fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) == 0;
}

}  // namespace

ReadResult readRegular(const std::string& path, size_t maxBytes) {
    ReadResult r;
    Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        if (errno == ENOENT) return r;
        r.status = Read::Refused;
        r.why = errnoText(errno);
        return r;
    }
    // Set ahead of the checks, so each early return below is a refusal; only reaching the end of
    // the file gives Ok.
    r.status = Read::Refused;
    struct stat st {};
    if (fstat(fd.get(), &st) != 0) {
        r.why = std::strerror(errno);
        return r;
    }
    if (!S_ISREG(st.st_mode)) {
        r.why = "not a regular file";
        return r;
    }
    if (static_cast<unsigned long long>(st.st_size) > maxBytes || !blockingAgain(fd.get())) {
        r.why = "larger than " + std::to_string(maxBytes) + " bytes";
        return r;
    }
    std::string text;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            r.why = std::strerror(errno);
            return r;
        }
        if (n == 0) break;
        text.append(buf, static_cast<size_t>(n));
        if (text.size() > maxBytes) {  // grew while being read
            r.why = "larger than " + std::to_string(maxBytes) + " bytes";
            return r;
        }
    }
    r.status = Read::Ok;
    r.text = std::move(text);
    return r;
}

namespace {

// The folder that holds `relative` inside `folder`, made as needed, walked
// without following a link; -1 with why set. names: relative's parts.
int openParent(const std::string& folder, const std::string& relative, std::vector<std::string>& names, std::string& why) {
    names = parts(relative);
    if (names.empty()) {
        why = "no file name";
        return -1;
    }
    // Checked before anything is opened or created, so a bad path leaves no folders behind.
    for (const std::string& n : names)
        if (n == "." || n == "..") {
            why = "a name outside the folder";
            return -1;
        }
    // The folder itself is where the player put it (a link there is theirs);
    // below it nothing is followed.
    Fd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) {
        why = folder + ": " + std::strerror(errno);
        return -1;
    }
    // The last name is the file's and is left to the caller: "a/b/c.txt" opens or makes a, then b
    // inside it.
    for (size_t i = 0; i + 1 < names.size(); ++i) {
        int next = openat(dir.get(), names[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT) {
            // EEXIST means something took the name since the failed open; the second open applies
            // the same link and folder checks to it.
            if (mkdirat(dir.get(), names[i].c_str(), kFolderMode) != 0 && errno != EEXIST) {
                why = names[i] + ": " + std::strerror(errno);
                return -1;
            }
            next = openat(dir.get(), names[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (next < 0) {
            why = names[i] + ": " + (errno == ENOTDIR ? "a symbolic link or not a folder, not followed" : errnoText(errno));
            return -1;
        }
        dir.reset(next);
    }
    return dir.release();
}

}  // namespace

int openForWrite(const std::string& folder, const std::string& relative, Write mode, std::string& why) {
    std::vector<std::string> names;
    Fd dir(openParent(folder, relative, names, why));
    if (dir.get() < 0) return -1;
    // There is no O_TRUNC: Replace empties the file with ftruncate below, once it has proved to be
    // a regular file.
    int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    if (mode == Write::Append) flags |= O_APPEND;
    Fd fd(openat(dir.get(), names.back().c_str(), flags, kFileMode));
    if (fd.get() < 0) {
        why = errnoText(errno);
        return -1;
    }
    struct stat st {};
    if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "not a regular file";
        return -1;
    }
    if (!blockingAgain(fd.get()) || (mode == Write::Replace && ftruncate(fd.get(), 0) != 0)) {
        why = std::strerror(errno);
        return -1;
    }
    return fd.release();
}

// Advances past what each write took: if 4 of 10 bytes went, p moves on 4 and 6 remain. A zero
// return counts as failure, since retrying could loop forever. On false, part of the data may
// already be written.
bool writeAll(int fd, const void* data, size_t size, std::string& why) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            why = n < 0 ? std::strerror(errno) : "nothing written";
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool replaceAtomically(const std::string& folder, const std::string& relative, const std::string& bytes, std::string& why) {
    std::vector<std::string> names;
    Fd dir(openParent(folder, relative, names, why));
    if (dir.get() < 0) return false;
    const std::string& name = names.back();
    struct stat st {};
    // Nothing there yet is fine and falls through. A rename would put the new file in a link's
    // place, so a link has to be refused before it.
    if (fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode)) {
        why = S_ISLNK(st.st_mode) ? "a symbolic link, not followed" : "not a regular file";
        return false;
    }
    // In the same folder, because rename cannot cross file systems; process 42 replacing save.json
    // writes .save.json.tmp-42.
    const std::string temp = "." + name + ".tmp-" + std::to_string(::getpid());
    unlinkat(dir.get(), temp.c_str(), 0);  // a crash's leftover of this process id
    Fd fd(openat(dir.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, kFileMode));
    if (fd.get() < 0) {
        why = temp + ": " + errnoText(errno);
        return false;
    }
    bool ok = writeAll(fd.get(), bytes.data(), bytes.size(), why);
    // Synced before the rename, or a crash could leave the new name on a file whose bytes never
    // reached the disk.
    if (ok && ::fsync(fd.get()) != 0) ok = false, why = std::string("fsync: ") + std::strerror(errno);
    fd.reset(-1);
    if (ok && renameat(dir.get(), temp.c_str(), dir.get(), name.c_str()) != 0)
        ok = false, why = std::string("rename: ") + std::strerror(errno);
    if (!ok) {
        unlinkat(dir.get(), temp.c_str(), 0);
        return false;
    }
    ::fsync(dir.get());  // the rename itself survives a power cut
    return true;
}

// Empties the file before writing, so a failure part way leaves it short; replaceAtomically keeps
// the old contents in that case.
bool writeFile(const std::string& folder, const std::string& relative, const std::string& bytes, std::string& why) {
    Fd fd(openForWrite(folder, relative, Write::Replace, why));
    return fd.get() >= 0 && writeAll(fd.get(), bytes.data(), bytes.size(), why);
}

// Makes each prefix in turn, "/a", then "/a/b". EEXIST is passed over even for a plain file, so
// the final stat decides whether the path is a folder. An empty path makes nothing and fails
// there.
bool makeFolders(const std::string& path, std::string& why) {
    std::string sofar = path.starts_with('/') ? "/" : "";
    for (const std::string& n : parts(path)) {
        sofar += n;
        if (::mkdir(sofar.c_str(), kFolderMode) != 0 && errno != EEXIST) {
            why = sofar + ": " + std::strerror(errno);
            return false;
        }
        sofar += '/';
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        why = path + ": not a folder";
        return false;
    }
    return true;
}

// lstat examines the link itself, not its target; a path it cannot examine gives false.
bool isLink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace vr::files
