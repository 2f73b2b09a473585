// progress.db: any bytes in the store file (and, when the input says so, in
// its write-ahead log) open without fault. A file the store refuses is moved
// aside byte for byte; a file it accepts takes a write, is saved and opens
// again, unchanged in kind, with the write in it.
//
// Input: one flags byte (bit 0: the rest is split into a database and a log),
// with a log: two bytes (little-endian) giving the database's length, then
// the database, then the log; without: the database.
#include <algorithm>

#include "fuzz/fuzz_support.hpp"
#include "platform/store/progress_store.hpp"

using namespace vr;
namespace fs = std::filesystem;

namespace {

struct Aside {
    fs::path db, wal;
};

std::vector<Aside> asideFiles(const fs::path& dir) {
    std::vector<Aside> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        if (name.starts_with("progress.db.corrupt-") && !name.ends_with("-wal") && !name.ends_with("-shm"))
            out.push_back({e.path(), e.path().string() + "-wal"});
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return -1;
    fuzz::quietLog();
    std::string_view in = fuzz::bytes(data + 1, size - 1);
    bool withLog = data[0] & 1;
    std::string_view dbBytes = in, walBytes;
    if (withLog) {
        if (in.size() < 2) return -1;
        size_t split = std::min<size_t>(static_cast<uint8_t>(in[0]) | static_cast<uint8_t>(in[1]) << 8, in.size() - 2);
        dbBytes = in.substr(2, split);
        walBytes = in.substr(2 + split);
    }
    fs::path dir = fuzz::freshFolder("store");
    fs::path db = dir / "progress.db";
    fuzz::writeFile(db, dbBytes);
    if (withLog) fuzz::writeFile(dir.string() + "/progress.db-wal", walBytes);

    ProgressStore store;
    bool opened = store.open(dir.string());
    std::vector<Aside> aside = asideFiles(dir);
    if (aside.size() > 1) fuzz::broken("more than one file moved aside");
    if (aside.size() == 1) {
        // Refused: every byte kept under the new name.
        if (fuzz::readFile(aside[0].db) != dbBytes) fuzz::broken("the refused store was changed before it was moved aside");
        if (withLog && fs::exists(aside[0].wal) && fuzz::readFile(aside[0].wal) != walBytes)
            fuzz::broken("the refused store's log was changed before it was moved aside");
        if (withLog && !fs::exists(aside[0].wal) && !walBytes.empty())
            fuzz::broken("the refused store's log was lost");
    }
    if (!opened) return 0;

    // Whatever was read stays readable; a write lands and survives a reopen.
    const int before = store.getInt("Score", -1);
    store.getString("Mode");
    store.setInt("fuzz.written", 4242);
    store.setString("fuzz.text", fuzz::bytes(data, std::min<size_t>(size, 64)));
    store.save();
    bool wrote = !store.writeFailed();
    store.close();
    if (!store.open(dir.string())) fuzz::broken("a store that was accepted does not open again");
    if (asideFiles(dir).size() != aside.size()) fuzz::broken("a store that was accepted was refused on reopening");
    if (wrote) {
        if (store.getInt("fuzz.written") != 4242) fuzz::broken("a committed write was lost");
        if (store.getString("fuzz.text") != fuzz::bytes(data, std::min<size_t>(size, 64)))
            fuzz::broken("a committed string came back different");
        if (store.getInt("Score", -1) != before) fuzz::broken("a value changed without being written");
    }
    store.close();
    return 0;
}
