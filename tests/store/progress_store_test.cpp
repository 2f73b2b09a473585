/*
 * Runs a ProgressStore against real SQLite files in a temporary folder and checks which values a
 * player still has after the file was closed, damaged, cut off by a kill or denied space. Tests
 * mostly write through one store, then read through a second one, or through the same one after
 * close and open, so the values must come from disk. Damaged files are made with plain SQLite
 * calls or raw bytes, and the outcome is judged by the values, the writeFailed flag, the files
 * moved aside and the shared log. Cases that need a resource limit, a kill or a private mount do
 * that part in a child process and learn the result from its exit status or a pipe.
 */
#include "platform/store/progress_store.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "game/core/keys.hpp"
#include "platform/runtime/log.hpp"
#include "../support/as_player.hpp"

namespace vr {
namespace {
namespace fs = std::filesystem;

// The table exactly as the game makes it.
constexpr const char* kOurTable =
    "CREATE TABLE progress ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind TEXT NOT NULL CHECK (kind IN ('int', 'string')),"
    " value NOT NULL);";

// Our table whose key index is another table's: the quick check passes it,
// and a write of "Score" lands on the "Unlocklevels" row.
constexpr const char* kSwappedKeyIndex =
    "CREATE TABLE progress ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind TEXT NOT NULL CHECK (kind IN ('int', 'string')),"
    " value NOT NULL);"
    "INSERT INTO progress VALUES ('Score', 'int', 190), ('Unlocklevels', 'int', 5);"
    "CREATE TABLE shadow (key TEXT PRIMARY KEY NOT NULL, kind TEXT, value);"
    "INSERT INTO shadow VALUES ('Unlocklevels', 'int', 5), ('Score', 'int', 190);"
    "CREATE TEMP TABLE roots AS SELECT name, rootpage FROM sqlite_schema;"
    "PRAGMA writable_schema = ON;"
    "UPDATE sqlite_schema SET rootpage = (SELECT rootpage FROM roots WHERE name = 'sqlite_autoindex_shadow_1')"
    " WHERE name = 'sqlite_autoindex_progress_1';"
    "UPDATE sqlite_schema SET rootpage = (SELECT rootpage FROM roots WHERE name = 'sqlite_autoindex_progress_1')"
    " WHERE name = 'sqlite_autoindex_shadow_1';";

// The table-driven tests call TearDown and SetUp themselves between cases, so both must work as a
// pair any number of times within one test. The framework's own TearDown then removes the folder
// of the last case.
class ProgressStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array rather than a string literal, because mkdtemp replaces the X characters
        // in place and that result is the folder's name.
        char tmpl[] = "/tmp/veloroad-store-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        db = dir + "/progress.db";
        // Tests count log messages, so the count has to start from nothing.
        log::clear();
    }
    // Write permission is given back first, since entries of a folder that a test made read-only
    // could not be removed. Errors go to ec instead of throwing, so a failed cleanup does not hide
    // the result of the test.
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    // Lists what the store moved out of the way. The -wal and -shm companions are left out so that
    // one moved database counts once, even when its side files moved along with it.
    std::vector<fs::path> asideFiles() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().starts_with("progress.db.corrupt-") &&
                !e.path().filename().string().ends_with("-wal") && !e.path().filename().string().ends_with("-shm"))
                out.push_back(e.path());
        return out;
    }
    // Reads the bytes unchanged. A file that cannot be opened gives an empty string, not an error.
    static std::string readFile(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Replaces the former content. The stream is a temporary, so it is flushed and closed by the
    // end of the statement and the bytes are in the file before the caller goes on.
    static void writeFile(const fs::path& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // Runs statements over a connection of its own, without going through ProgressStore. A failing
    // ASSERT here returns from this helper alone; a caller that must stop too has to ask
    // HasFatalFailure.
    static void sql(const std::string& path, const char* statements) {
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &h), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(h, statements, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
        sqlite3_close(h);
    }

public:
    // Public because the case builders below are lambdas that reach these through a
    // ProgressStoreTest reference, which protected access would refuse from a derived test class.
    std::string dir, db;
};

TEST_F(ProgressStoreTest, ValuesSurviveCloseAndReopen) {
    // The quote would end a text literal if a key were pasted into an SQL statement. It must come
    // back as an ordinary key, with the table intact.
    const std::string hostile = "x'); DROP TABLE progress; --";
    {
        // The scope ends this store before the next one opens, so the reads below cannot be served
        // from its memory.
        ProgressStore s;
        ASSERT_TRUE(s.open(dir));
        EXPECT_TRUE(s.isOpen());
        s.setInt(keys::Score, 120);
        s.setInt(keys::Score, 130);  // overwrite
        // Both ends of the int range, to show that nothing is narrowed or changes sign on its way
        // through the file.
        s.setInt("min", INT_MIN);
        s.setInt("max", INT_MAX);
        s.setString(keys::Mode, "Endless Two Way");
        s.setString(keys::indexed(keys::CharacterIsUnlock, 3), "");
        s.setString("text", "qu\"ote\nnew line, caf\xC3\xA9, nul-free");
        s.setInt(hostile, 7);
        s.setString("kind", "was a string");
        s.setInt("kind", 5);  // a key changes kind on write
        EXPECT_FALSE(s.writeFailed());
    }
    ProgressStore s;
    ASSERT_TRUE(s.open(dir));
    EXPECT_EQ(s.getInt(keys::Score), 130);
    EXPECT_EQ(s.getInt("min"), INT_MIN);
    EXPECT_EQ(s.getInt("max"), INT_MAX);
    EXPECT_EQ(s.getString(keys::Mode), "Endless Two Way");
    // Asks hasKey because a missing key reads as an empty string too, so getString could not tell
    // the two apart. The literal name also pins down what keys::indexed builds from the base name
    // and 3.
    EXPECT_TRUE(s.hasKey("CharacterIsUnlock3"));
    EXPECT_EQ(s.getString("text"), "qu\"ote\nnew line, caf\xC3\xA9, nul-free");
    EXPECT_EQ(s.getInt(hostile), 7);
    EXPECT_EQ(s.getInt("kind"), 5);
    // The later setInt replaced the string stored under this key. One key holds one kind at a
    // time, so the string read falls back to its default.
    EXPECT_EQ(s.getString("kind"), "");
    EXPECT_TRUE(asideFiles().empty());
    // Ordinary use logs nothing about the store, not even while opening a folder that has no file
    // yet.
    EXPECT_FALSE(log::contains("Progress store"));
}

// Room made ahead for new keys is invisible: no stand-in key shows, and
// more new keys than there is room for still land, on disk too.
TEST_F(ProgressStoreTest, RoomMadeAheadHoldsNoValue) {
    {
        ProgressStore s;
        ASSERT_TRUE(s.open(dir));
        s.keepRoom();
        s.keepRoom();  // a second load's top-up adds nothing of its own
        EXPECT_TRUE(s.values().empty());
        EXPECT_FALSE(s.hasKey(""));
        // Twenty distinct keys, each with its own number, so a key that was lost or overwritten
        // shows up in the count of 21 below.
        for (int i = 0; i < 20; ++i) s.setInt("a key longer than the short-string room " + std::to_string(i), i);
        s.setString("short", "text");
        // Making room again once values exist must not change the count either: 20 long keys and
        // "short" stay 21.
        s.keepRoom();
        ASSERT_EQ(s.values().size(), 21u);
        EXPECT_FALSE(s.hasKey(""));
    }
    ProgressStore s;
    ASSERT_TRUE(s.open(dir));
    ASSERT_EQ(s.values().size(), 21u);
    EXPECT_EQ(s.getInt("a key longer than the short-string room 19"), 19);
    EXPECT_EQ(s.getString("short"), "text");
}

// Runs the same checks twice on one store object, first without a file and then with one, so that
// both modes give the same answers.
TEST_F(ProgressStoreTest, DefaultsAndKindMismatch) {
    ProgressStore s;  // memory only until opened: the same rules apply
    for (bool opened : {false, true}) {
        SCOPED_TRACE(opened ? "opened" : "memory");
        if (opened) {
            ASSERT_TRUE(s.open(dir));
        }
        EXPECT_EQ(s.getInt(keys::Score), 0);
        EXPECT_EQ(s.getInt(keys::Audio, keys::AudioDefault), 1);
        EXPECT_EQ(s.getInt(keys::TutorialRewardComplete, keys::TutorialRewardCompleteDefault), 0);
        EXPECT_EQ(s.getString(keys::Mode), "");
        EXPECT_FALSE(s.hasKey(keys::Initial1));

        s.setString(keys::Audio, "1");  // a string where an int is expected
        EXPECT_EQ(s.getInt(keys::Audio, keys::AudioDefault), 1);
        // The line before cannot tell a default from a parsed "1", as both are 1. With a default
        // of 9 the answer 9 shows that the stored text is not converted.
        EXPECT_EQ(s.getInt(keys::Audio, 9), 9);
        // hasKey looks at presence, not kind: the key counts as there although an int read of it
        // gives the default.
        EXPECT_TRUE(s.hasKey(keys::Audio));
        s.setInt(keys::Mode, 3);  // an int where a string is expected
        EXPECT_EQ(s.getString(keys::Mode), "");
        EXPECT_TRUE(s.hasKey(keys::Mode));
        s.setInt(keys::Audio, 0);  // a zero is a value, not an absence
        EXPECT_EQ(s.getInt(keys::Audio, keys::AudioDefault), 0);
        // The second pass expects Audio to read as its default of 1 again, so the 0 written just
        // above has to be gone by then.
        s.resetForTests();
    }
}

TEST_F(ProgressStoreTest, UnusableFileIsMovedAsideAndAFreshStoreStarts) {
    struct Case {
        const char* name;
        // Puts the bad file, or folder, at the fixture's db path. It takes the fixture as an
        // argument because the lambdas capture nothing.
        std::function<void(ProgressStoreTest&)> make;
    };
    // The cases run from content that is no database at all to well-formed databases whose
    // progress table has the right column names but other rules. The latter open and read without
    // an error, so they have to be told apart by their schema or their indexes.
    const Case cases[] = {
        {"not SQLite", [](ProgressStoreTest& t) { writeFile(t.db, "this is a note, not a database\n"); }},
        {"wrong schema", [](ProgressStoreTest& t) { sql(t.db, "CREATE TABLE other (a, b); INSERT INTO other VALUES (1, 2);"); }},
        {"other columns",
         [](ProgressStoreTest& t) { sql(t.db, "CREATE TABLE progress (name TEXT, number INTEGER);"); }},
        {"truncated",
         [](ProgressStoreTest& t) {
             {
                 ProgressStore s;
                 ASSERT_TRUE(s.open(t.dir));
                 // The values alone come to 400 * 64 = 25,600 bytes, which spreads the rows over
                 // many pages and leaves plenty to cut away.
                 for (int i = 0; i < 400; ++i) s.setString("key" + std::to_string(i), std::string(64, 'v'));
                 s.save();
             }
             std::string bytes = readFile(t.db);
             // Shows that the rows reached the main file and do not sit just in its log; otherwise
             // halving the file would remove next to nothing.
             ASSERT_GT(bytes.size(), 8192u);
             // The first half keeps a valid SQLite header, so the damage lies in pages that are
             // referred to but no longer there.
             writeFile(t.db, bytes.substr(0, bytes.size() / 2));
         }},
        {"a folder", [](ProgressStoreTest& t) { fs::create_directory(t.db); }},
        // Stores that passed the old checks and then lost or refused every write.
        {"key index disagrees with its rows", [](ProgressStoreTest& t) { sql(t.db, kSwappedKeyIndex); }},
        {"no primary key",
         [](ProgressStoreTest& t) {
             // Reads like a good store, but without a unique key nothing in the file prevents two
             // rows for Score.
             sql(t.db, "CREATE TABLE progress (key TEXT NOT NULL, kind TEXT NOT NULL, value NOT NULL);"
                       "INSERT INTO progress VALUES ('Score', 'int', 190);");
         }},
        {"other column types",
         [](ProgressStoreTest& t) {
             // The game's table gives the value column no type, so ints and text stay as they were
             // written. With INTEGER affinity SQLite would turn the text "12" into the number 12.
             sql(t.db, "CREATE TABLE progress (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value INTEGER NOT NULL);"
                       "INSERT INTO progress VALUES ('Score', 'int', 190);");
         }},
        {"another collation",
         [](ProgressStoreTest& t) {
             // Under NOCASE the keys "Score" and "score" would be one row, while the game's table
             // keeps them apart.
             sql(t.db, "CREATE TABLE progress (key TEXT PRIMARY KEY NOT NULL COLLATE NOCASE, kind TEXT NOT NULL,"
                       " value NOT NULL);");
         }},
        {"a trigger of its own",
         [](ProgressStoreTest& t) {
             // Each single write looks successful here, yet an update of Score makes the trigger
             // delete the Unlocklevels row.
             sql(t.db, (std::string(kOurTable) +
                        "INSERT INTO progress VALUES ('Score', 'int', 190), ('Unlocklevels', 'int', 5);"
                        "CREATE TRIGGER wipe AFTER UPDATE ON progress BEGIN DELETE FROM progress WHERE key <> 'Score'; END;")
                           .c_str());
         }},
        {"an index of its own",
         [](ProgressStoreTest& t) { sql(t.db, (std::string(kOurTable) + "CREATE UNIQUE INDEX v ON progress (value);").c_str()); }},
        {"a view", [](ProgressStoreTest& t) { sql(t.db, (std::string(kOurTable) + "CREATE VIEW coins AS SELECT 1;").c_str()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each case a new folder, so a file moved aside in the case before cannot be counted
        // in this one.
        TearDown();
        SetUp();
        c.make(*this);
        // An ASSERT that fails inside a builder leaves just the builder. Without this check the
        // test would go on with a file that was not made as intended.
        if (HasFatalFailure()) return;
        bool wasFile = fs::is_regular_file(db);
        // Taken before the store sees the file, for the later proof that moving it aside keeps its
        // bytes. The folder case has no bytes to compare.
        std::string before = wasFile ? readFile(db) : "";
        // The truncated case opened a store of its own while building the file, so its messages
        // must not count.
        log::clear();

        ProgressStore s;
        ASSERT_TRUE(s.open(dir));
        EXPECT_TRUE(s.isOpen());
        EXPECT_EQ(log::count("is not a usable store"), 1u);
        EXPECT_TRUE(log::contains("moved it to " + dir + "/progress.db.corrupt-"));
        auto aside = asideFiles();
        ASSERT_EQ(aside.size(), 1u);
        if (wasFile) {
            // The comparison is done inside EXPECT_TRUE so that a mismatch does not print two
            // whole databases.
            EXPECT_TRUE(readFile(aside[0]) == before) << "the moved file changed";
        }
        // key0 was written by the truncated case: the replacement starts empty and takes over no
        // rows from the damaged file.
        EXPECT_FALSE(s.hasKey("key0"));
        s.setInt(keys::Score, 10);
        EXPECT_FALSE(s.writeFailed());
        s.close();
        // The replacement must pass the same checks on its second open. If it did not, it would be
        // moved aside as well, and the count below would be 2.
        ASSERT_TRUE(s.open(dir));
        EXPECT_EQ(s.getInt(keys::Score), 10);
        EXPECT_EQ(asideFiles().size(), 1u);
    }
}

// Stores the game made, or that hold nothing but the game's table beside
// others, stay accepted with every value.
TEST_F(ProgressStoreTest, SoundStoresAreAccepted) {
    const char* cases[] = {
        "",                                                       // journal as the game leaves it
        "PRAGMA journal_mode = DELETE;",                          // a rollback journal instead of the log
        "CREATE TABLE notes (a PRIMARY KEY, b); CREATE INDEX nb ON notes (b);",  // a table beside ours
        "ANALYZE;",                                               // statistics tables
    };
    for (const char* extra : cases) {
        SCOPED_TRACE(extra);
        TearDown();
        SetUp();
        {
            // Closed at the end of this scope, before the plain connection works on the file;
            // leaving write-ahead logging needs the database to itself.
            ProgressStore s;
            ASSERT_TRUE(s.open(dir));
            s.setInt(keys::Score, 190);
            s.setString(keys::Mode, "Levels");
        }
        sql(db, extra);
        ProgressStore s;
        ASSERT_TRUE(s.open(dir));
        EXPECT_EQ(s.getInt(keys::Score), 190);
        EXPECT_EQ(s.getString(keys::Mode), "Levels");
        // Acceptance alone is not enough: the store must still take a write in the altered file.
        // Score goes from 190 to 200 and has to read so after a reopen.
        s.setInt(keys::Score, 200);
        EXPECT_FALSE(s.writeFailed());
        s.close();
        ASSERT_TRUE(s.open(dir));
        EXPECT_EQ(s.getInt(keys::Score), 200);
        EXPECT_EQ(s.getString(keys::Mode), "Levels");
        EXPECT_TRUE(asideFiles().empty());
    }
}

// SQLite treats a file of zero bytes as a new database, so unlike a text file it is filled in
// place and nothing is moved aside.
TEST_F(ProgressStoreTest, EmptyFileIsAFreshStore) {
    writeFile(db, "");
    ProgressStore s;
    ASSERT_TRUE(s.open(dir));
    s.setInt(keys::Levels, 4);
    s.close();
    ASSERT_TRUE(s.open(dir));
    EXPECT_EQ(s.getInt(keys::Levels), 4);
    EXPECT_TRUE(asideFiles().empty());
}

// A child writes keys k0, k1, ... each followed by "last" = i and reports
// every pair through a pipe; it is killed after `target` pairs.
TEST_F(ProgressStoreTest, KilledWriterLeavesAPrefixOfItsWrites) {
    // Bounds the child's loop in case the parent dies without killing it. It has to stay well
    // above what the child can write before the kill, or the child would exit by itself and the
    // WIFSIGNALED check would fail.
    constexpr int kMax = 200000;
    for (int target : {1, 57, 900}) {
        SCOPED_TRACE(target);
        TearDown();
        SetUp();
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            ProgressStore s;
            // The child leaves through _exit, so it runs neither the rest of the test nor any
            // destructor of the parent's copied objects.
            if (!s.open(dir)) _exit(3);
            for (int i = 0; i < kMax; ++i) {
                s.setInt("k" + std::to_string(i), i);
                s.setString("last", std::to_string(i));
                // The byte goes out after both setters returned, so each byte the parent reads
                // stands for a finished pair.
                if (write(fds[1], "x", 1) != 1) _exit(4);
            }
            _exit(0);
        }
        // The parent must give up its copy of the writing end. Otherwise read would wait forever
        // after an early death of the child instead of returning 0.
        close(fds[1]);
        int seen = 0;
        char buf[64];
        while (seen < target) {
            // Asks for no more than is still missing: with target 900 the reads take up to 64
            // bytes each and the last one is cut to fit, so seen ends at exactly the target.
            ssize_t n = read(fds[0], buf, std::min<int>(sizeof buf, target - seen));
            ASSERT_GT(n, 0) << "the writer stopped early";
            seen += static_cast<int>(n);
        }
        // SIGKILL cannot be caught, so the store gets no chance to close or flush. The child may
        // be well past the target by now.
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status));

        ProgressStore s;
        ASSERT_TRUE(s.open(dir));
        EXPECT_TRUE(asideFiles().empty());
        // Counts the unbroken run of keys from k0 on; n is the first index that is missing.
        int n = 0;
        while (n < kMax && s.hasKey("k" + std::to_string(n))) {
            ASSERT_EQ(s.getInt("k" + std::to_string(n)), n);
            ++n;
        }
        EXPECT_GE(n, target);  // every reported write survived
        // A key beyond the gap would mean that a later write survived while an earlier one was
        // lost.
        for (int i = n; i < kMax; ++i) ASSERT_FALSE(s.hasKey("k" + std::to_string(i))) << i;
        std::string last = s.getString("last");
        // The kill can fall between the two writes of a pair. Killed after k57 but before its
        // "last", the file has n = 58 and last "56", which is n - 2; after a whole pair it is
        // "57", n - 1.
        EXPECT_TRUE(last == std::to_string(n - 1) || last == std::to_string(n - 2)) << last << " with n " << n;
    }
}

// A file size limit stands in for a full disk: writes fail, values stay
// readable, the failure is logged once, and everything is written once the
// disk has room again.
TEST_F(ProgressStoreTest, FullDiskKeepsValuesInMemoryAndRecovers) {
    // Runs in a child so the limit does not bind later tests; exit codes 10 to 16 name the step
    // that failed. SIGXFSZ is ignored so that a write past the limit returns an error instead of
    // ending the process. Only the soft limit is lowered, which lets it be raised again. 200 blobs
    // of 4000 bytes are far more than 64 KB, so the loop must hit the limit. The increment runs
    // after the failing write, so blob i - 1 is the one that was refused: it must be readable at
    // once and be on disk after the recovery.
    EXPECT_EXIT(
        {
            signal(SIGXFSZ, SIG_IGN);
            log::clear();
            ProgressStore s;
            if (!s.open(dir)) _exit(10);
            s.setInt(keys::Score, 1);
            rlimit lim{};
            getrlimit(RLIMIT_FSIZE, &lim);
            rlimit small = lim;
            small.rlim_cur = 64 * 1024;
            setrlimit(RLIMIT_FSIZE, &small);
            int i = 0;
            for (; i < 200 && !s.writeFailed(); ++i) s.setString("blob" + std::to_string(i), std::string(4000, 'b'));
            if (!s.writeFailed()) _exit(11);
            for (int j = 0; j < 20; ++j) s.setInt(keys::Score, 100 + j);
            if (s.getInt(keys::Score) != 119 || !s.hasKey("blob" + std::to_string(i - 1))) _exit(12);
            if (log::count("Progress store: cannot write") != 1) _exit(13);
            setrlimit(RLIMIT_FSIZE, &lim);
            s.setInt(keys::Levels, 2);
            if (s.writeFailed()) _exit(14);
            s.close();
            if (!s.open(dir)) _exit(15);
            if (s.getInt(keys::Score) != 119 || !s.hasKey("blob" + std::to_string(i - 1)) || s.getInt(keys::Levels) != 2)
                _exit(16);
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// A disk already full at launch (nothing may grow): the saved values are what
// the game reads, whether they sit in the file or still in its log, and the
// failure is told once. The old open left an empty log behind that hid them.
TEST_F(ProgressStoreTest, FullDiskAtLaunchShowsTheSavedValues) {
    for (bool inLog : {false, true}) {
        SCOPED_TRACE(inLog ? "saved values in the log" : "saved values in the file");
        TearDown();
        SetUp();
        if (inLog) {
            // A game killed after its commits: they sit in the write-ahead log.
            pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                // _exit skips this store's destructor, so nothing folds the log into the main file
                // and both values stay in the log.
                ProgressStore s;
                if (!s.open(dir)) _exit(3);
                s.setInt(keys::Score, 190);
                s.setInt(keys::Levels, 5);
                _exit(0);
            }
            int status = 0;
            waitpid(pid, &status, 0);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            // Proves the setup: with an empty log this pass would repeat the other one.
            ASSERT_GT(fs::file_size(db + "-wal"), 0u);
        } else {
            // Here the store ends normally, and closing the last connection brings the log's
            // content into the main file.
            ProgressStore s;
            ASSERT_TRUE(s.open(dir));
            s.setInt(keys::Score, 190);
            s.setInt(keys::Levels, 5);
        }
        // SQLite can rebuild this index from the log, but under the limit below a new one cannot
        // grow. Removing it forces the open to manage without it.
        fs::remove(db + "-shm");
        // With a limit of 0 the open itself meets the full disk, yet 190 and 5 must be readable.
        // The message is counted by its beginning "cannot ", so a failure while opening and two
        // while writing still have to add up to one. After the limit is lifted a single write of
        // 220 must succeed, and Levels, which was not written again, must still be 5.
        EXPECT_EXIT(
            {
                signal(SIGXFSZ, SIG_IGN);
                rlimit lim{};
                getrlimit(RLIMIT_FSIZE, &lim);
                rlimit none = lim;
                none.rlim_cur = 0;  // no file may grow by a byte
                setrlimit(RLIMIT_FSIZE, &none);
                log::clear();
                ProgressStore s;
                if (!s.open(dir)) _exit(10);
                if (s.getInt(keys::Score) != 190 || s.getInt(keys::Levels) != 5) _exit(11);
                s.setInt(keys::Score, 200);
                s.setInt(keys::Score, 210);
                if (!s.writeFailed() || s.getInt(keys::Score) != 210) _exit(12);
                if (log::count("Progress store: cannot ") != 1) _exit(13);
                setrlimit(RLIMIT_FSIZE, &lim);
                s.setInt(keys::Score, 220);
                if (s.writeFailed()) _exit(14);
                s.close();
                if (!s.open(dir) || s.getInt(keys::Score) != 220 || s.getInt(keys::Levels) != 5) _exit(15);
                _exit(0);
            },
            ::testing::ExitedWithCode(0), "");
        // Lack of space is not damage: the good file must not have been moved away.
        EXPECT_TRUE(asideFiles().empty());
    }
}

// A filesystem with 40 KB free in all (a small tmpfs in a private mount
// namespace): the log's index no longer needs a 32 KB file, and a full log
// is folded into the store, so every write is saved.
TEST_F(ProgressStoreTest, SmallFilesystemSavesEveryWrite) {
    // An exit code apart from 0 and the failure codes 10 to 13, so the parent can tell "cannot be
    // tried here" from "failed".
    constexpr int kNoNamespace = 77;
    // Empties the output buffer before the fork, so the child does not start with a copy of text
    // still waiting to be printed.
    fflush(stdout);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        {
            bool root = geteuid() == 0;
            // The ids are read before unshare, because inside a new user namespace they read as
            // the overflow id until the maps are written.
            uid_t uid = geteuid();
            gid_t gid = getegid();
            // A mount namespace needs administrator rights. A user who is not root gets them by
            // creating a user namespace in the same call.
            if (unshare(CLONE_NEWNS | (root ? 0 : CLONE_NEWUSER)) != 0) _exit(kNoNamespace);
            if (!root) {
                auto put = [](const char* file, const std::string& text) {
                    std::ofstream(file) << text;
                };
                // The kernel refuses an unprivileged gid_map until setgroups has been denied, so
                // this line has to come first.
                put("/proc/self/setgroups", "deny");
                // Maps one id onto itself: user 1000 would write "1000 1000 1", where the last
                // number is the length of the range.
                put("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1");
                put("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1");
            }
            // Mounts are made private first, so that the small tmpfs does not spread to the rest
            // of the system. It covers the test folder for this child and vanishes with it.
            if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=40k") != 0)
                _exit(kNoNamespace);
            log::clear();
            ProgressStore s;
            if (!s.open(dir) || s.writeFailed()) _exit(10);
            for (int i = 1; i <= 300; ++i) {
                s.setInt(keys::Score, i * 10);
                if (i % 7 == 0) s.setString(keys::Mode, "Levels " + std::to_string(i));
                if (s.writeFailed()) _exit(11);
            }
            s.close();
            // The last round gives 300 * 10 = 3000, and the last multiple of 7 up to 300 is 294.
            if (!s.open(dir) || s.getInt(keys::Score) != 3000 || s.getString(keys::Mode) != "Levels 294") _exit(12);
            // Even a message about a problem that was overcome counts as a failure here.
            _exit(log::contains("Progress store") ? 13 : 0);
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    if (WEXITSTATUS(status) == kNoNamespace) GTEST_SKIP() << "no private mount namespace can be had here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Permissions bind the player, not root: as root both run in a child that
// becomes an unprivileged user.
TEST_F(ProgressStoreTest, ReadOnlyFolderKeepsValuesReadable) {
    {
        ProgressStore s;
        ASSERT_TRUE(s.open(dir));
        s.setInt(keys::Score, 40);
        s.save();
    }
    // Without the log and its index the store must open from the main file alone, in a folder
    // where neither can be made again.
    fs::remove(db + "-wal");
    fs::remove(db + "-shm");
    fs::permissions(db, fs::perms::owner_read);
    // Read and execute let the player list and enter the folder but not create, rename or delete
    // in it. The bits are the owner's, and asPlayer hands ownership to the user it becomes, so
    // they bind that user.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    bool ran = testing_support::asPlayer({dir}, [&] {
        ProgressStore s;
        EXPECT_TRUE(s.open(dir));
        EXPECT_EQ(s.getInt(keys::Score), 40);
        // The store reports the trouble right after open, before the first write is tried.
        EXPECT_TRUE(s.writeFailed());
        s.setInt(keys::Score, 50);
        s.setInt(keys::Score, 60);
        EXPECT_EQ(s.getInt(keys::Score), 60);
        // One message covers the open and both writes.
        EXPECT_EQ(log::count("Progress store: cannot write"), 1u);
        EXPECT_TRUE(asideFiles().empty());
    });
    if (!ran) GTEST_SKIP() << "no unprivileged user can be had here";
}

TEST_F(ProgressStoreTest, UnreadableFileIsMovedAside) {
    {
        ProgressStore s;
        ASSERT_TRUE(s.open(dir));
        s.setInt(keys::Score, 40);
    }
    // The file itself cannot be read, but the folder stays writable, and renaming needs rights on
    // the folder alone. That is why it can still be moved aside.
    fs::permissions(db, fs::perms::none);
    bool ran = testing_support::asPlayer({dir}, [&] {
        ProgressStore s;
        ASSERT_TRUE(s.open(dir));
        EXPECT_TRUE(log::contains("is not a usable store (unreadable)"));
        EXPECT_EQ(asideFiles().size(), 1u);
        EXPECT_FALSE(s.hasKey(keys::Score));
        s.setInt(keys::Score, 1);
        EXPECT_FALSE(s.writeFailed());
    });
    if (!ran) GTEST_SKIP() << "no unprivileged user can be had here";
}

TEST_F(ProgressStoreTest, CommitListenerHearsEveryCommitThatReachedTheFile) {
    int heard = 0;
    ProgressStore s;
    // Set before the store has a file, and still in force after open.
    s.setCommitListener([&] { ++heard; });
    s.setInt(keys::Score, 1);  // memory only: nothing reached a file
    EXPECT_EQ(heard, 0);
    ASSERT_TRUE(s.open(dir));
    s.setInt(keys::Score, 2);
    EXPECT_EQ(heard, 1);
    {
        // Both writes in this scope form one commit, made when the batch is destroyed, so the
        // count rises by 1 and not by 2.
        ProgressStore::Batch batch(s);
        s.setInt(keys::Score, 3);
        s.setString(keys::Mode, "LevelsButton");
        EXPECT_EQ(heard, 1);  // nothing commits before the batch ends
    }
    EXPECT_EQ(heard, 2);
    // Nothing has changed since the batch, yet save still notifies, taking the count from 2 to 3.
    s.save();  // a forced write-through is heard too
    EXPECT_EQ(heard, 3);
    s.close();
    ProgressStore again;
    ASSERT_TRUE(again.open(dir));
    EXPECT_EQ(again.getInt(keys::Score), 3);
}

}  // namespace
}  // namespace vr
