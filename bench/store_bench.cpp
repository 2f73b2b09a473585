// The Progress store on the main thread: a read is a hash lookup, a write
// one committed SQLite transaction (write-ahead log, no sync per commit), a
// forced write-through a checkpoint with sync.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "game/core/keys.hpp"
#include "platform/store/progress_store.hpp"

namespace {

struct TempStore {
    TempStore() {
        char tmpl[] = "/tmp/veloroad-bench-store-XXXXXX";
        dir = mkdtemp(tmpl);
        store.open(dir);
        for (int i = 0; i < vr::keys::CycleCount; ++i)
            store.setString(vr::keys::indexed(vr::keys::CycleIsUnlock, i), vr::keys::CycleUnlockedValue);
    }
    ~TempStore() {
        store.close();
        std::filesystem::remove_all(dir);
    }
    std::string dir;
    vr::ProgressStore store;
};

void BM_StoreReadInt(benchmark::State& state) {
    TempStore t;
    t.store.setInt(vr::keys::Score, 10);
    for (auto _ : state) benchmark::DoNotOptimize(t.store.getInt(vr::keys::Score));
}
BENCHMARK(BM_StoreReadInt);

void BM_StoreWriteInt(benchmark::State& state) {
    TempStore t;
    int v = 0;
    for (auto _ : state) t.store.setInt(vr::keys::Score, v += 10);
}
BENCHMARK(BM_StoreWriteInt);

void BM_StoreWriteThrough(benchmark::State& state) {
    TempStore t;
    int v = 0;
    for (auto _ : state) {
        t.store.setInt(vr::keys::TutorialRewardComplete, ++v & 1);
        t.store.save();
    }
}
BENCHMARK(BM_StoreWriteThrough);

}  // namespace

BENCHMARK_MAIN();
