#include <algorithm>
#include "platform/store/progress_store.hpp"

#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <optional>
#include <algorithm>
#include <vector>
#include <unordered_map>

#include "platform/runtime/files.hpp"
#include "platform/runtime/log.hpp"

namespace vr {
namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "progress.db";
constexpr const char* kCreateTable =
    "CREATE TABLE progress ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind TEXT NOT NULL CHECK (kind IN ('int', 'string')),"
    " value NOT NULL)";
constexpr const char* kUpsert =
    "INSERT INTO progress (key, kind, value) VALUES (?1, ?2, ?3)"
    " ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
// A write waits this long for another process holding the file before it is
// counted as failed; short, because it runs on the main thread.
constexpr int kBusyTimeoutMs = 250;

struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct Entry {
    bool isString = false;
    int number = 0;
    std::string text;
};

// Why a file could not be used.
enum class Failure {
    None,
    NotAStore,    // not SQLite, wrong schema, truncated, unreadable: move it aside
    Unavailable,  // the file may be fine but cannot be written here (read-only, full, locked)
};

struct OpenError {
    Failure kind = Failure::None;
    std::string what;
};

bool isCorruption(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || rc == SQLITE_IOERR_SHORT_READ ||
           primary == SQLITE_FORMAT;
}

std::string utcStamp() {
    std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

// RAII for one prepared statement.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool ok() const { return rc_ == SQLITE_OK && stmt_; }
    int rc() const { return rc_; }
    sqlite3_stmt* get() const { return stmt_; }
    int step() { return rc_ = sqlite3_step(stmt_); }
    std::string text(int col) const {
        const unsigned char* p = sqlite3_column_text(stmt_, col);
        return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(stmt_, col)))
                 : std::string();
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_OK;
};

// A path as the path part of a file: URI.
std::string uriPath(const std::string& path) {
    std::string out;
    static const char* hex = "0123456789ABCDEF";
    for (char ch : path) {
        auto c = static_cast<unsigned char>(ch);
        if (c == '%' || c == '?' || c == '#' || c < 0x21 || c >= 0x7f) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

// The table's text as SQLite keeps it in the schema once kCreateTable has run.
const std::string& ourTableSql() {
    static const std::string sql = [] {
        std::string out;
        sqlite3* mem = nullptr;
        if (sqlite3_open_v2(":memory:", &mem, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
            sqlite3_exec(mem, kCreateTable, nullptr, nullptr, nullptr) == SQLITE_OK) {
            Statement q(mem, "SELECT sql FROM sqlite_schema WHERE name = 'progress'");
            if (q.ok() && q.step() == SQLITE_ROW) out = q.text(0);
        }
        sqlite3_close(mem);
        return out;
    }();
    return sql;
}

}  // namespace

struct ProgressStore::Impl {
    using Map = std::unordered_map<std::string, Entry, StringHash, std::equal_to<>>;
    Map values;
    // Nodes made ahead (keepRoom), so a key written for the first time in
    // play (an install's first coin) takes one instead of the heap.
    static constexpr size_t kSpareKeys = 8;
    std::vector<Map::node_type> spare;
    void keepRoom() {
        values.reserve(values.size() + kSpareKeys);
        spare.reserve(kSpareKeys);
        // Made under the empty key and taken out at once (none is made while
        // a real value holds that key).
        while (spare.size() < kSpareKeys) {
            auto [it, made] = values.try_emplace(std::string());
            if (!made) break;
            spare.push_back(values.extract(it));
            spare.back().key().reserve(47);
        }
    }
    // Keys whose latest value is not on disk yet (a write failed or the
    // store is read-only); retried with every later write. In key order, in
    // a list that keeps its room: a write allocates nothing for it.
    std::vector<std::string> unsaved;
    void markUnsaved(std::string_view key) {
        auto it = std::lower_bound(unsaved.begin(), unsaved.end(), key);
        if (it == unsaved.end() || *it != key) unsaved.emplace(it, key);
    }
    bool isUnsaved(std::string_view key) const { return std::binary_search(unsaved.begin(), unsaved.end(), key); }
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    std::string path;
    bool open = false;
    bool readOnly = false;
    bool writeFailed = false;
    std::function<void()> onCommit;  // setCommitListener
    bool failureLogged = false;
    bool hasTable = false;  // set by checkSchema
    int batchDepth = 0;     // open Batches; writes wait for the outermost to end

    ~Impl() { closeDb(); }

    void closeDb() {
        sqlite3_finalize(upsert);
        upsert = nullptr;
        if (db) sqlite3_close_v2(db);
        db = nullptr;
    }

    std::string dbError(int rc) const {
        std::string s = sqlite3_errstr(rc);
        if (db) {
            const char* m = sqlite3_errmsg(db);
            if (m && s != m) s += std::string(": ") + m;
        }
        return s;
    }

    OpenError failWith(int rc) const {
        return {isCorruption(rc) ? Failure::NotAStore : Failure::Unavailable, dbError(rc)};
    }

    // Opens path with the given flags (or a URI) and checks that it holds our table.
    OpenError tryOpen(const std::string& target, int flags, bool writable) {
        closeDb();
        values.clear();
        std::error_code ec;
        if (fs::exists(path, ec) && !fs::is_regular_file(path, ec)) return {Failure::NotAStore, "not a regular file"};
        if (fs::exists(path, ec) && ::access(path.c_str(), R_OK) != 0) return {Failure::NotAStore, "unreadable"};

        int rc = sqlite3_open_v2(target.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) return failWith(rc);
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        // Closing would checkpoint the log into the file and delete it; a
        // file that turns out not to be ours must be moved aside untouched.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        // One game holds its store: the write-ahead log's index then lives in
        // memory, not in a 32 KB -shm file, so a nearly full disk still reads
        // and saves (and a launch on a full disk leaves no half-made files).
        if (int r = sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr); r != SQLITE_OK)
            return failWith(r);

        // Nothing is written before the file is known to be ours, so a file
        // that is moved aside keeps every byte it had.
        if (OpenError e = checkSchema(); e.kind != Failure::None) return e;
        if (OpenError e = checkIntegrity(); e.kind != Failure::None) return e;
        if (writable) {
            Statement wal(db, "PRAGMA journal_mode = WAL");
            if (!wal.ok()) return failWith(wal.rc());
            if (int r = wal.step(); r != SQLITE_ROW) return failWith(r);
            if (wal.text(0) != "wal") return {Failure::Unavailable, "cannot use a write-ahead log here"};
            // A commit survives the process being killed at once; the forced
            // write-through checkpoints and syncs the file.
            if (int r = sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr); r != SQLITE_OK)
                return failWith(r);
            if (!hasTable) {
                rc = sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr);
                if (rc != SQLITE_OK) return failWith(rc);
            }
        }
        if (OpenError e = loadRows(); e.kind != Failure::None) return e;
        if (writable) {
            rc = sqlite3_prepare_v3(db, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr);
            if (rc != SQLITE_OK) return failWith(rc);
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);  // ours: tidy up on close
        }
        return {};
    }

    // An empty database is fine (hasTable stays false); anything else must
    // hold our table exactly as the game makes it: a table with other column
    // types, no primary key or another collation takes writes it cannot keep,
    // and a trigger, view or index of its own acts on the game's writes. Other
    // tables may sit beside it; nothing reads them.
    OpenError checkSchema() {
        hasTable = false;
        Statement objects(db, "SELECT type, name, tbl_name, sql FROM sqlite_schema");
        if (!objects.ok()) return failWith(objects.rc());
        int total = 0;
        bool table = false, key = false;
        std::string foreign;
        int r;
        while ((r = objects.step()) == SQLITE_ROW) {
            ++total;
            std::string type = objects.text(0), name = objects.text(1), owner = objects.text(2);
            bool ours = sqlite3_stricmp(owner.c_str(), "progress") == 0;
            if (type == "trigger" || type == "view")
                foreign = "it holds a " + type + " (" + name + ")";
            else if (ours && type == "table" && name == "progress" && objects.text(3) == ourTableSql())
                table = true;
            else if (ours && type == "index" && name == "sqlite_autoindex_progress_1" &&
                     sqlite3_column_type(objects.get(), 3) == SQLITE_NULL)
                key = true;
            else if (ours)
                foreign = type == "table" ? "the progress table is not the game's" : "it holds an index of its own (" + name + ")";
        }
        if (r != SQLITE_DONE) return failWith(r);
        if (total == 0) return {};
        if (!foreign.empty()) return {Failure::NotAStore, foreign};
        if (!table) return {Failure::NotAStore, "no progress table"};
        if (!key) return {Failure::NotAStore, "the progress table has lost its key"};
        hasTable = true;
        return {};
    }

    // The full check: a key index that disagrees with its rows passes the
    // quick one, and every write through it would overwrite another row.
    OpenError checkIntegrity() {
        Statement check(db, "PRAGMA integrity_check(1)");
        if (!check.ok()) return failWith(check.rc());
        int r = check.step();
        if (r != SQLITE_ROW) return failWith(r);
        std::string first = check.text(0);
        if (first != "ok") return {Failure::NotAStore, "damaged (" + first + ")"};
        return {};
    }

    OpenError loadRows() {
        if (!hasTable) return {};  // a fresh file
        Statement rows(db, "SELECT key, kind, value FROM progress");
        if (!rows.ok()) return failWith(rows.rc());
        int r;
        while ((r = rows.step()) == SQLITE_ROW) {
            std::string key = rows.text(0);
            std::string kind = rows.text(1);
            int type = sqlite3_column_type(rows.get(), 2);
            Entry e;
            if (kind == "int" && type == SQLITE_INTEGER) {
                sqlite3_int64 v = sqlite3_column_int64(rows.get(), 2);
                if (v < INT32_MIN || v > INT32_MAX) {
                    log::warn("Progress store: key \"" + key + "\" holds an integer out of range; it reads as absent");
                    continue;
                }
                e.number = static_cast<int>(v);
            } else if (kind == "string" && type == SQLITE_TEXT) {
                e.isString = true;
                e.text = rows.text(2);
            } else {
                log::warn("Progress store: key \"" + key + "\" holds a value that does not match its kind \"" + kind +
                          "\"; it reads as absent");
                continue;
            }
            values.insert_or_assign(std::move(key), std::move(e));
        }
        if (r != SQLITE_DONE) return failWith(r);
        return {};
    }

    // Moves the file (and its write-ahead log) aside under a name that is not taken.
    std::optional<std::string> moveAside() {
        closeDb();
        std::string base = path + ".corrupt-" + utcStamp();
        std::string aside = base;
        std::error_code ec;
        for (int n = 1; fs::exists(aside, ec) || fs::exists(aside + "-wal", ec); ++n)
            aside = base + "-" + std::to_string(n);
        fs::rename(path, aside, ec);
        if (ec) return std::nullopt;
        for (const char* suffix : {"-wal", "-shm"}) {
            std::error_code e2;
            if (fs::exists(path + suffix, e2)) fs::rename(path + suffix, aside + suffix, e2);
        }
        return aside;
    }

    void reportWriteFailure(const std::string& what) {
        writeFailed = true;
        if (failureLogged) return;
        failureLogged = true;
        log::warn("Progress store: cannot write " + path + " (" + what +
                  "); progress is kept in memory for this run only");
    }

    int writeOne(const std::string& key, const Entry& e) {
        sqlite3_reset(upsert);
        sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_text(upsert, 2, e.isString ? "string" : "int", -1, SQLITE_STATIC);
        if (e.isString)
            sqlite3_bind_text(upsert, 3, e.text.data(), static_cast<int>(e.text.size()), SQLITE_STATIC);
        else
            sqlite3_bind_int(upsert, 3, e.number);
        int rc = sqlite3_step(upsert);
        sqlite3_reset(upsert);
        sqlite3_clear_bindings(upsert);
        return rc;
    }

    // Commits every unsaved key, in one transaction when there are several.
    void flush() {
        if (unsaved.empty() || !open) return;
        if (!db || readOnly || !upsert) {
            reportWriteFailure(readOnly ? "the store is read-only" : "no store file");
            return;
        }
        int rc = commitUnsaved();
        if (isFull(rc)) {
            // The log holds what the file already has room for: fold it in,
            // empty it and try once more.
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
            rc = commitUnsaved();
        }
        if (rc != SQLITE_OK) {
            reportWriteFailure(dbError(rc));
            return;
        }
        unsaved.clear();
        if (onCommit) onCommit();
        if (writeFailed) log::info("Progress store: writing to " + path + " works again");
        writeFailed = false;
        failureLogged = false;
    }

    static bool isFull(int rc) {
        return (rc & 0xff) == SQLITE_FULL || rc == SQLITE_IOERR_WRITE || rc == SQLITE_IOERR_TRUNCATE;
    }

    // One transaction of every unsaved key; rolled back whole when it fails.
    int commitUnsaved() {
        bool batch = unsaved.size() > 1;
        int rc = batch ? sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) : SQLITE_OK;
        for (auto it = unsaved.begin(); rc == SQLITE_OK && it != unsaved.end(); ++it) {
            int r = writeOne(*it, values.find(*it)->second);
            rc = r == SQLITE_DONE ? SQLITE_OK : r;
        }
        if (batch && rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK && batch && !sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return rc;
    }

    void set(std::string_view key, Entry e) {
        auto it = values.find(key);
        if (it != values.end()) {
            it->second = std::move(e);
        } else if (spare.empty()) {
            it = values.emplace(std::string(key), std::move(e)).first;
        } else {
            Map::node_type node = std::move(spare.back());
            spare.pop_back();
            node.key().assign(key);
            node.mapped() = std::move(e);
            it = values.insert(std::move(node)).position;
        }
        if (!open) return;  // memory only
        markUnsaved(it->first);
        if (batchDepth == 0) flush();
    }
};

ProgressStore& ProgressStore::instance() {
    static ProgressStore store;
    return store;
}

ProgressStore::ProgressStore() : impl_(std::make_unique<Impl>()) {}
ProgressStore::~ProgressStore() = default;

bool ProgressStore::open(const std::string& dataDir) {
    close();
    Impl& s = *impl_;
    std::string folderWhy;
    files::makeFolders(dataDir, folderWhy);
    s.path = (fs::path(dataDir) / kFileName).string();
    s.open = true;
    const int rw = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW;

    // Nothing is written through a link out of the folder: the store (or its
    // log) in the form of a link is read, never written.
    const bool linked = files::isLink(s.path) || files::isLink(s.path + "-wal") || files::isLink(s.path + "-shm");
    OpenError e = linked ? OpenError{Failure::Unavailable, "a symbolic link, not followed for writing"}
                         : s.tryOpen(s.path, rw, true);
    if (e.kind == Failure::NotAStore) {
        if (auto aside = s.moveAside()) {
            log::warn("Progress store: " + s.path + " is not a usable store (" + e.what + "); moved it to " + *aside +
                      " and started a fresh store");
            e = s.tryOpen(s.path, rw, true);
        } else {
            log::warn("Progress store: " + s.path + " is not a usable store (" + e.what +
                      ") and cannot be moved aside; progress is kept in memory for this run only");
            s.closeDb();
            s.values.clear();
            s.readOnly = true;
            s.writeFailed = s.failureLogged = true;
            return false;
        }
    }
    if (e.kind == Failure::None) return true;

    // The file cannot be written here: read what it holds and play on in memory.
    std::string why = e.what;
    s.readOnly = true;
    // Through a link only the immutable read, which makes no files beside the target.
    if (!linked) e = s.tryOpen(s.path, SQLITE_OPEN_READONLY, false);
    if (linked || e.kind != Failure::None) {
        // An empty log (a full disk's first open leaves one) holds nothing:
        // the file alone is the saved state.
        std::error_code ec2;
        if (linked || !fs::exists(s.path + "-wal", ec2) || fs::file_size(s.path + "-wal", ec2) == 0)
            e = s.tryOpen("file:" + uriPath(s.path) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, false);
    }
    s.writeFailed = s.failureLogged = true;
    if (e.kind != Failure::None) {
        s.closeDb();
        s.values.clear();
        log::warn("Progress store: cannot open " + s.path + " (" + why +
                  "); progress is kept in memory for this run only");
        return false;
    }
    log::warn("Progress store: cannot write " + s.path + " (" + why +
              "); its values are read, new progress is kept in memory for this run only");
    return true;
}

void ProgressStore::close() {
    Impl& s = *impl_;
    s.closeDb();
    s.values.clear();
    s.unsaved.clear();
    s.open = s.readOnly = s.writeFailed = s.failureLogged = false;
}

bool ProgressStore::isOpen() const { return impl_->open && impl_->db; }
bool ProgressStore::writeFailed() const { return impl_->writeFailed; }
bool ProgressStore::isSaved(std::string_view key) const {
    return isOpen() && !impl_->readOnly && !impl_->isUnsaved(key);
}

int ProgressStore::getInt(std::string_view key, int defaultValue) const {
    auto it = impl_->values.find(key);
    return it == impl_->values.end() || it->second.isString ? defaultValue : it->second.number;
}

void ProgressStore::setInt(std::string_view key, int value) { impl_->set(key, Entry{false, value, {}}); }

std::string ProgressStore::getString(std::string_view key) const {
    auto it = impl_->values.find(key);
    return it == impl_->values.end() || !it->second.isString ? std::string() : it->second.text;
}

void ProgressStore::getString(std::string_view key, std::string& into) const {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end() || !it->second.isString) into.clear();
    else into.assign(it->second.text);
}

void ProgressStore::setString(std::string_view key, std::string_view value) {
    impl_->set(key, Entry{true, 0, std::string(value)});
}

bool ProgressStore::hasKey(std::string_view key) const { return impl_->values.contains(key); }

void ProgressStore::save() {
    Impl& s = *impl_;
    s.flush();
    if (!s.db || s.readOnly || !s.unsaved.empty()) return;
    int rc = sqlite3_wal_checkpoint_v2(s.db, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
    if (rc != SQLITE_OK) s.reportWriteFailure(s.dbError(rc));
    else if (s.onCommit) s.onCommit();
}

void ProgressStore::setCommitListener(std::function<void()> listener) { impl_->onCommit = std::move(listener); }

ProgressStore::Batch::Batch(ProgressStore& store) : store_(store) { ++store_.impl_->batchDepth; }

ProgressStore::Batch::~Batch() {
    if (--store_.impl_->batchDepth == 0) store_.impl_->flush();
}

void ProgressStore::keepRoom() { impl_->keepRoom(); }

std::vector<ProgressStore::Value> ProgressStore::values() const {
    std::vector<Value> out;
    out.reserve(impl_->values.size());
    for (const auto& [key, e] : impl_->values) out.push_back({key, e.isString, e.number, e.text});
    std::sort(out.begin(), out.end(), [](const Value& a, const Value& b) { return a.key < b.key; });
    return out;
}

bool ProgressStore::replaceInMemory(const std::vector<Value>& values) {
    Impl& s = *impl_;
    if (s.open) return false;
    s.values.clear();
    s.unsaved.clear();
    for (const Value& v : values) s.values[v.key] = Entry{v.isString, v.number, v.text};
    return true;
}

void ProgressStore::resetForTests() {
    Impl& s = *impl_;
    s.values.clear();
    s.unsaved.clear();
    if (s.db && !s.readOnly) sqlite3_exec(s.db, "DELETE FROM progress", nullptr, nullptr, nullptr);
}

}  // namespace vr
