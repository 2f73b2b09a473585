// A game process earning coins, buying riders and bicycles in the menu's
// shop and unlocking levels is killed with SIGKILL at random moments, again
// and again on the same data folder. After every kill the store opens as it
// would at a restart and holds exactly what the process had committed: the
// operation in flight when the kill landed counts whole or not at all.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <variant>

#include "content/scene_table.hpp"
#include "game/core/coins.hpp"
#include "game/core/keys.hpp"
#include "game/shop/store_handler.hpp"
#include "platform/runtime/log.hpp"
#include "platform/services.hpp"
#include "platform/store/progress_store.hpp"
#include "reliability_support.hpp"

namespace vr {
namespace {
namespace fs = std::filesystem;
using game::StoreHandler;

constexpr int kKills = 200;
constexpr int kMenuScene = 5;
constexpr int kShopItems = 1500;  // per page: more than 200 runs of at most 41 operations can buy
constexpr int kCoin = 10;

enum class Op : uint8_t { Earn, Buy, Unlock };

// One record through the pipe, small enough to be written atomically.
struct Record {
    enum Kind : uint8_t { Ready, Begin, Done } kind;
    Op op;
    uint8_t page;
    int32_t item;
    int32_t price;
};

using Value = std::variant<int64_t, std::string>;
using Rows = std::map<std::string, Value>;

std::string ownedKey(int page, int item) {
    return keys::indexed(page == StoreHandler::kCharacterPage ? keys::CharacterIsUnlock : keys::CycleIsUnlock, item);
}
std::string ownedValue(int page) {
    return std::string(page == StoreHandler::kCharacterPage ? keys::CharacterUnlockedValue : keys::CycleUnlockedValue);
}

// What the shop marks owned when it opens.
void applyStartup(Rows& rows) {
    for (int page : {StoreHandler::kCharacterPage, StoreHandler::kCyclePage}) rows[ownedKey(page, 0)] = ownedValue(page);
}

void applyOp(Rows& rows, const Record& r) {
    auto number = [&](std::string_view key) -> int64_t& {
        auto [it, fresh] = rows.try_emplace(std::string(key), int64_t{0});
        return std::get<int64_t>(it->second);
    };
    switch (r.op) {
        case Op::Earn: number(keys::Score) += kCoin; break;
        case Op::Unlock: number(keys::Unlocklevels) += 1; break;
        case Op::Buy:
            number(keys::Score) -= r.price;
            rows[ownedKey(r.page, r.item)] = ownedValue(r.page);
            break;
    }
}

int64_t balanceOf(const Rows& rows) {
    auto it = rows.find(std::string(keys::Score));
    return it == rows.end() ? 0 : std::get<int64_t>(it->second);
}

// Every row of the store file, read past the game's own code.
Rows readRows(const std::string& db) {
    Rows rows;
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(h);
        ADD_FAILURE() << "cannot read " << db;
        return rows;
    }
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "SELECT key, kind, value FROM progress", -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        std::string key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        std::string kind = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        if (kind == "int")
            rows[key] = int64_t{sqlite3_column_int64(st, 2)};
        else
            rows[key] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
    }
    sqlite3_finalize(st);
    sqlite3_close(h);
    return rows;
}

std::string describe(const Rows& rows) {
    std::string out;
    for (const auto& [k, v] : rows)
        out += k + "=" + (std::holds_alternative<int64_t>(v) ? std::to_string(std::get<int64_t>(v)) : std::get<std::string>(v)) + " ";
    return out;
}

void send(int fd, const Record& r) {
    if (write(fd, &r, sizeof r) != static_cast<ssize_t>(sizeof r)) _exit(4);
}

// The game process: opens the store, loads the menu with a larger shop, then
// plays until killed, announcing each operation before it starts and after it
// returns. It starts an operation only on a permit from the parent, so how
// far it gets never depends on how fast either process runs; with its permits
// spent it waits to be killed.
[[noreturn]] void playUntilKilled(const std::string& dir, int fd, int permits, uint64_t seed) {
    log::openFile(dir + "/device.log");
    ProgressStore& store = ProgressStore::instance();
    if (!store.open(dir) || store.writeFailed()) _exit(3);
    {
        Runtime rt;
        installServices(rt, dir);
        content::registerScenes(rt);
        if (!rt.loadScene(kMenuScene)) _exit(5);
        rt.frame(1.0 / 60);
        StoreHandler* shop = StoreHandler::Instance();
        if (!shop) _exit(6);
        for (int i = static_cast<int>(shop->CharacterPrice.count()); i < kShopItems; ++i) {
            shop->Character.push_back("rider_" + std::to_string(i % 5));
            shop->CharacterPrice.push_back(100 + i % 7 * 25);
            shop->Cycle.push_back("bicycle_" + std::to_string(i % 5));
            shop->CyclePrice.push_back(120 + i % 5 * 30);
        }
        send(fd, {Record::Ready, Op::Earn, 0, 0, 0});
        std::mt19937_64 rng(seed);
        for (;;) {
            char permit = 0;
            if (read(permits, &permit, 1) != 1) _exit(8);
            int roll = static_cast<int>(rng() % 100);
            Record r{Record::Begin, roll < 60 ? Op::Earn : roll < 85 ? Op::Buy : Op::Unlock, 0, 0, 0};
            if (r.op == Op::Buy) {
                r.page = static_cast<uint8_t>(rng() % 2);
                auto& prices = r.page == StoreHandler::kCharacterPage ? shop->CharacterPrice : shop->CyclePrice;
                r.item = -1;
                for (int i = 1; i < kShopItems && r.item < 0; ++i)
                    if (!store.hasKey(ownedKey(r.page, i))) r.item = i;
                if (r.item < 0) _exit(7);  // the shop ran out: make it bigger
                r.price = prices[r.item];
                if (store.getInt(keys::Score) < r.price) r.op = Op::Earn;
            }
            send(fd, r);
            switch (r.op) {
                case Op::Earn: game::addToBalance(kCoin); break;
                case Op::Unlock: store.setInt(keys::Unlocklevels, store.getInt(keys::Unlocklevels) + 1); break;
                case Op::Buy:
                    if (r.page == StoreHandler::kCharacterPage) {
                        shop->CustomSelectedCharacter(r.item);
                        shop->BuyCharacter();
                    } else {
                        shop->CustomSelectedCycle(r.item);
                        shop->BuyCycle();
                    }
                    break;
            }
            r.kind = Record::Done;
            send(fd, r);
        }
    }
}

TEST(Reliability, KilledGameKeepsExactlyWhatItCommitted) {
    reliability::TempDir dir;
    const std::string db = dir.path() + "/progress.db";
    std::mt19937_64 rng(20240607);
    Rows model;
    int midOperation = 0, beforeReady = 0, purchases = 0, operations = 0;

    for (int run = 0; run < kKills; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        int fds[2], go[2];
        ASSERT_EQ(pipe(fds), 0);
        ASSERT_EQ(pipe(go), 0);
        uint64_t childSeed = rng();
        // Kill after a random number of finished operations (0: while it
        // starts): once the next one has begun, after a delay of about its
        // length, so the kill falls inside it or just after it ends.
        int wantDone = rng() % 8 == 0 ? 0 : 1 + static_cast<int>(rng() % 40);
        int delayUs = rng() % 2 ? 0 : static_cast<int>(rng() % 60);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            close(go[1]);
            playUntilKilled(dir.path(), fds[1], go[0], childSeed);
        }
        close(fds[1]);
        close(go[0]);
        const std::string permits(static_cast<size_t>(wantDone) + 1, 'g');
        ASSERT_EQ(write(go[1], permits.data(), permits.size()), static_cast<ssize_t>(permits.size()));
        bool ready = false;
        int done = 0;
        std::optional<Record> pending;
        auto take = [&](const Record& r) {
            if (r.kind == Record::Ready) {
                ready = true;
                applyStartup(model);
            } else if (r.kind == Record::Begin) {
                pending = r;
            } else {
                applyOp(model, r);
                purchases += r.op == Op::Buy;
                ++operations;
                pending.reset();
                ++done;
            }
        };
        Record r;
        if (wantDone == 0) delayUs = static_cast<int>(rng() % 12000);  // somewhere in the start-up
        while (wantDone > 0 && (done < wantDone || !pending)) {
            ssize_t n = read(fds[0], &r, sizeof r);
            ASSERT_EQ(n, static_cast<ssize_t>(sizeof r)) << "the game stopped early";
            take(r);
        }
        if (delayUs > 0) usleep(static_cast<useconds_t>(delayUs));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the game exited by itself, status " << WEXITSTATUS(status);
        while (read(fds[0], &r, sizeof r) == static_cast<ssize_t>(sizeof r)) take(r);
        close(fds[0]);
        close(go[1]);
        midOperation += pending.has_value();
        beforeReady += !ready;

        // A restart: the store opens cleanly, with the committed balance.
        {
            ProgressStore store;
            ASSERT_TRUE(store.open(dir.path()));
            ASSERT_FALSE(store.writeFailed());
            ASSERT_TRUE(dir.asideFiles().empty()) << "the store was refused after a kill";
            Rows after = model;
            if (pending) applyOp(after, *pending);
            int got = store.getInt(keys::Score);
            ASSERT_TRUE(got == balanceOf(model) || got == balanceOf(after))
                << "balance " << got << ", committed " << balanceOf(model);
        }
        // Nothing else changed: every row is the committed state, with the
        // operation in flight either whole or absent.
        Rows rows = readRows(db);
        Rows withPending = model;
        if (pending) applyOp(withPending, *pending);
        // Killed while starting: the shop may have marked some of its first items.
        Rows startup = model, full = model;
        applyStartup(full);
        for (const auto& [key, value] : full)
            if (!ready && rows.contains(key) && rows[key] == value) startup[key] = value;
        bool ok = rows == model || rows == withPending || rows == startup;
        ASSERT_TRUE(ok) << "store: " << describe(rows) << "\ncommitted: " << describe(model)
                        << (pending ? "\nin flight: op " + std::to_string(static_cast<int>(pending->op)) : "");
        model = rows;  // the in-flight operation, when it landed, is committed now
    }
    std::printf("[ reliability ] %d kills: %d in the middle of an operation, %d before the menu was up; "
                "%d operations committed, %d of them purchases\n",
                kKills, midOperation, beforeReady, operations, purchases);
}

}  // namespace
}  // namespace vr
