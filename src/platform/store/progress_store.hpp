#pragma once
// The Progress store: string keys to 32-bit integers or strings, persisted
// in the data folder. Every write commits at once; nothing is ever deleted.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vr {

class ProgressStore {
public:
    // The store every part of the game uses. Until open() succeeds it keeps
    // values in memory only (tests and tools use it that way).
    static ProgressStore& instance();

    // Opens (creating when absent) `progress.db` in dataDir. A file that is
    // not a usable store is moved aside to progress.db.corrupt-<UTC time>, a
    // fresh store starts and a warning is logged. False only when no store
    // can be opened at all (the game then plays on, in memory, and says so).
    bool open(const std::string& dataDir);
    void close();
    bool isOpen() const;
    // True when the last write could not be made durable (full disk, read-only folder).
    bool writeFailed() const;
    // True when the key's value as read is the one on disk: false while its
    // latest write waits in memory (a failed write, an open Batch, a
    // read-only store); true for keys never written in this run.
    bool isSaved(std::string_view key) const;

    int getInt(std::string_view key, int defaultValue = 0) const;
    void setInt(std::string_view key, int value);
    std::string getString(std::string_view key) const;  // empty when absent or not a string
    void getString(std::string_view key, std::string& into) const;  // the same, into a buffer kept by the caller
    void setString(std::string_view key, std::string_view value);
    bool hasKey(std::string_view key) const;
    // Every value held now, by key in byte order (a run starts from these).
    struct Value {
        std::string key;
        bool isString = false;
        int number = 0;
        std::string text;
    };
    std::vector<Value> values() const;
    // Holds exactly these values, in memory only (a replay's store); false,
    // changing nothing, while a file is open.
    bool replaceInMemory(const std::vector<Value>& values);
    // Makes room ahead for a few keys not yet written, so their first write
    // in play takes nothing from the heap (called as each scene loads).
    void keepRoom();
    // Forced write-through of everything written so far.
    void save();
    // Called after every commit that reached the file, and after a forced
    // write-through (the browser build copies the data folder into the
    // browser's storage then). Empty: nothing is called.
    void setCommitListener(std::function<void()> listener);

    // Writes made while a Batch lives are committed together when the
    // outermost one ends: a process killed meanwhile keeps all of them or
    // none (a purchase never takes the coins without giving the item).
    // Reads see every write at once, as always.
    class Batch {
    public:
        explicit Batch(ProgressStore& store);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        ProgressStore& store_;
    };

    // Forgets every value (tests only; never called by the game).
    void resetForTests();

    ProgressStore();
    ~ProgressStore();
    ProgressStore(const ProgressStore&) = delete;
    ProgressStore& operator=(const ProgressStore&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vr
