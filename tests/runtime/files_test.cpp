/*
 * Checks the file helpers against a real temporary folder, where links, pipes and permissions
 * behave as they do in use. Every test gets a data folder to work in and a sibling folder holding
 * a known file; links in the first point into the second, so a write that follows one shows up as
 * changed or new content there. The tests need a POSIX system, since they make pipes and set the
 * umask.
 */
#include "platform/runtime/files.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace vr {
namespace {
namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so it needs a writable array and not a string
        // literal.
        char tmpl[] = "/tmp/veloroad-files-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        data = root + "/data";
        outside = root + "/outside";
        fs::create_directories(data);
        fs::create_directories(outside);
        // The unnamed stream closes at the end of the statement, so the text is on disk before a
        // test reads it.
        std::ofstream(outside + "/target") << "keep me";
    }
    // remove_all deletes a link itself and does not go through it.
    void TearDown() override { fs::remove_all(root); }
    // A file that cannot be opened reads as an empty string.
    static std::string read(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The mask drops the file type and keeps the permission bits; a failed stat leaves the zeroed
    // struct, so the mode is 0.
    static mode_t modeOf(const std::string& p) {
        struct stat st {};
        stat(p.c_str(), &st);
        return st.st_mode & 07777;
    }
    std::string root, data, outside;
};

// Reading: a FIFO, a folder or a device is refused at once (no reader or
// writer needed); a file past the limit too.
TEST_F(FilesTest, ReadsOnlyRegularFilesWithoutBlocking) {
    // A plain blocking open of a pipe would wait for a writer, and none exists here, so a
    // regression shows up as a hang.
    ASSERT_EQ(mkfifo((data + "/fifo").c_str(), 0644), 0);
    fs::create_directory(data + "/folder");
    std::ofstream(data + "/big") << std::string(100, 'x');
    std::ofstream(data + "/ok") << "{}";
    struct Case {
        std::string path;
        files::Read status;
        const char* why;
    };
    const Case cases[] = {
        {data + "/fifo", files::Read::Refused, "not a regular file"},
        {data + "/folder", files::Read::Refused, "not a regular file"},
        {"/dev/zero", files::Read::Refused, "not a regular file"},
        {data + "/big", files::Read::Refused, "larger than 64 bytes"},
        {data + "/absent", files::Read::Absent, ""},
        {data + "/ok", files::Read::Ok, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The limit of 64 bytes lies between the 100-byte file and the 2-byte one.
        files::ReadResult r = files::readRegular(c.path, 64);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.why, c.why);
    }
    EXPECT_EQ(files::readRegular(data + "/ok").text, "{}");
}

// Writing never follows a link below the data folder, whether the file or a
// folder on the way is the link, dangling or not; the target is untouched
// and no file appears outside.
TEST_F(FilesTest, WritesRefuseLinksAndNonRegularFiles) {
    fs::create_symlink(outside + "/target", data + "/device.log");
    fs::create_symlink(outside + "/new.db", data + "/dangling");
    fs::create_directory(data + "/shots");
    fs::create_symlink(outside + "/target", data + "/shots/000-Splash.png");
    fs::create_symlink(outside, data + "/analytics");
    ASSERT_EQ(mkfifo((data + "/fifo").c_str(), 0644), 0);
    // The parent path holds no link at all and climbs out by its dots; the last entry is a plain
    // folder.
    const char* refused[] = {"device.log", "dangling", "shots/000-Splash.png", "analytics/events.jsonl", "fifo",
                             "../outside/target", "shots"};
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        // Both modes are tried because either could harm a target: one by adding to it, the other
        // by emptying it.
        for (files::Write mode : {files::Write::Append, files::Write::Replace}) {
            std::string why;
            int fd = files::openForWrite(data, name, mode, why);
            EXPECT_LT(fd, 0);
            if (fd >= 0) close(fd);
            EXPECT_FALSE(why.empty());
        }
    }
    EXPECT_EQ(read(outside + "/target"), "keep me");
    EXPECT_FALSE(fs::exists(outside + "/new.db"));
    EXPECT_FALSE(fs::exists(outside + "/events.jsonl"));
    // The link is refused, not swapped for a regular file.
    EXPECT_TRUE(fs::is_symlink(data + "/device.log"));
}

// Files and folders made are never wider than 0644 / 0755, whatever the
// umask allows; a narrower umask narrows them.
TEST_F(FilesTest, CreatesFilesNoWiderThanTheirModes) {
    // With 077 a folder's 0755 becomes 0700 and a file's 0644 becomes 0600.
    for (mode_t mask : {mode_t{0}, mode_t{077}}) {
        SCOPED_TRACE(mask);
        // Removing the data folder makes the helpers create it again, so its own mode is tested as
        // well.
        fs::remove_all(data);
        mode_t old = umask(mask);
        std::string why;
        bool made = files::makeFolders(data + "/a/b", why) && files::writeFile(data, "c/d/file", "x", why);
        // The umask belongs to the whole process, so it is put back before an assertion can leave
        // the test.
        umask(old);
        ASSERT_TRUE(made) << why;
        EXPECT_EQ(modeOf(data), 0755 & ~mask);
        EXPECT_EQ(modeOf(data + "/a/b"), 0755 & ~mask);
        EXPECT_EQ(modeOf(data + "/c/d"), 0755 & ~mask);
        EXPECT_EQ(modeOf(data + "/c/d/file"), 0644 & ~mask);
        EXPECT_EQ(read(data + "/c/d/file"), "x");
    }
    std::string why;
    ASSERT_TRUE(files::writeFile(data, "c/d/file", "shorter", why));
    ASSERT_TRUE(files::writeFile(data, "c/d/file", "y", why));  // replaced, not appended
    EXPECT_EQ(read(data + "/c/d/file"), "y");
}

}  // namespace
}  // namespace vr
