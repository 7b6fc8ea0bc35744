#include "engine/core/Log.h"
#include "engine/store/KeyValueStore.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

// One whole-game save: seven yard areas of 2 MB each, every value changed since the last save.
// KeyValueStore is measured against plain SQLite on the same table: default settings (rollback
// journal, full sync, 4 KB pages, upsert) and the usual WAL setup with its automatic checkpoint.
// The store's own checkpoint runs on its thread between saves; it is measured on its own too.

namespace {

constexpr int Areas = 7;
constexpr std::size_t AreaBytes = 2 * 1024 * 1024;

std::string BenchFolder() {
    const auto folder = std::filesystem::temp_directory_path() / ("leafyard-store-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

struct SaveData {
    std::vector<std::string> keys;
    std::vector<std::string> values;
    int round = 0;

    SaveData() {
        for (int area = 0; area < Areas; ++area) {
            keys.push_back("Quillmoor.LeafWorld.v1.Area" + std::to_string(area));
            values.emplace_back(AreaBytes, 'a');
        }
    }
    // Every value differs from the last save's, as after a round of play.
    void Change() {
        ++round;
        for (auto& value : values) {
            for (std::size_t i = 0; i < value.size(); i += 64) value[i] = static_cast<char>('a' + (round + i / 64) % 26);
        }
    }
};

void BM_StoreFlushSevenAreas(benchmark::State& state) {
    const std::string folder = BenchFolder();
    auto store = engine::KeyValueStore::Open(folder + "/leafyard.sqlite3");
    SaveData data;
    for (auto _ : state) {
        state.PauseTiming();
        data.Change();
        for (int area = 0; area < Areas; ++area) store->SetString(data.keys[area], data.values[area]);
        store->Checkpoint();  // what the background thread did since the previous save
        state.ResumeTiming();
        if (!store->Flush()) state.SkipWithError("flush failed");
    }
    state.SetBytesProcessed(state.iterations() * Areas * static_cast<int64_t>(AreaBytes));
    store.reset();
    std::filesystem::remove_all(folder);
}

// Saves back to back, each landing while the previous one's checkpoint may still be running.
void BM_StoreFlushDuringCheckpoint(benchmark::State& state) {
    const std::string folder = BenchFolder();
    auto store = engine::KeyValueStore::Open(folder + "/leafyard.sqlite3");
    SaveData data;
    for (auto _ : state) {
        state.PauseTiming();
        data.Change();
        for (int area = 0; area < Areas; ++area) store->SetString(data.keys[area], data.values[area]);
        state.ResumeTiming();
        if (!store->Flush()) state.SkipWithError("flush failed");
    }
    state.SetBytesProcessed(state.iterations() * Areas * static_cast<int64_t>(AreaBytes));
    store.reset();
    std::filesystem::remove_all(folder);
}

// The copy into the main file that the store's thread does after each save.
void BM_StoreBackgroundCheckpoint(benchmark::State& state) {
    const std::string folder = BenchFolder();
    auto store = engine::KeyValueStore::Open(folder + "/leafyard.sqlite3");
    SaveData data;
    for (auto _ : state) {
        state.PauseTiming();
        data.Change();
        for (int area = 0; area < Areas; ++area) store->SetString(data.keys[area], data.values[area]);
        store->Checkpoint();
        store->Flush();
        state.ResumeTiming();
        store->Checkpoint();
    }
    store.reset();
    std::filesystem::remove_all(folder);
}

// The first save after the game starts: the old values' pages are not cached yet.
void BM_StoreFirstFlushAfterOpen(benchmark::State& state) {
    const std::string folder = BenchFolder();
    const std::string path = folder + "/leafyard.sqlite3";
    SaveData data;
    {
        auto store = engine::KeyValueStore::Open(path);
        for (int area = 0; area < Areas; ++area) store->SetString(data.keys[area], data.values[area]);
        store->Flush();
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto store = engine::KeyValueStore::Open(path);
        data.Change();
        for (int area = 0; area < Areas; ++area) store->SetString(data.keys[area], data.values[area]);
        state.ResumeTiming();
        if (!store->Flush()) state.SkipWithError("flush failed");
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    std::filesystem::remove_all(folder);
}

// Game start: open a 14 MB save, check it and read every row into memory.
void BM_StoreOpenWholeSave(benchmark::State& state) {
    const std::string folder = BenchFolder();
    const std::string path = folder + "/leafyard.sqlite3";
    SaveData data;
    {
        auto store = engine::KeyValueStore::Open(path);
        for (int area = 0; area < Areas; ++area) store->SetString(data.keys[area], data.values[area]);
        store->Flush();
    }
    for (auto _ : state) {
        auto store = engine::KeyValueStore::Open(path);
        benchmark::DoNotOptimize(store->HasKey(data.keys[0]));
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    std::filesystem::remove_all(folder);
}

enum class Baseline { DefaultSettings, WalWithAutoCheckpoint };

// The same save written with SQLite as it comes: one upsert per area in one transaction.
void BM_SqliteBaselineFlushSevenAreas(benchmark::State& state) {
    const auto baseline = static_cast<Baseline>(state.range(0));
    const std::string folder = BenchFolder();
    sqlite3* db = nullptr;
    sqlite3_open((folder + "/baseline.sqlite3").c_str(), &db);
    if (baseline == Baseline::WalWithAutoCheckpoint) sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID", nullptr, nullptr, nullptr);
    sqlite3_stmt* upsert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                       -1, &upsert, nullptr);
    SaveData data;
    for (auto _ : state) {
        state.PauseTiming();
        data.Change();
        state.ResumeTiming();
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int area = 0; area < Areas; ++area) {
            sqlite3_bind_text(upsert, 1, data.keys[area].data(), static_cast<int>(data.keys[area].size()), SQLITE_STATIC);
            sqlite3_bind_text(upsert, 2, data.values[area].data(), static_cast<int>(data.values[area].size()), SQLITE_STATIC);
            if (sqlite3_step(upsert) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
            sqlite3_reset(upsert);
        }
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) state.SkipWithError(sqlite3_errmsg(db));
    }
    state.SetBytesProcessed(state.iterations() * Areas * static_cast<int64_t>(AreaBytes));
    sqlite3_finalize(upsert);
    sqlite3_close(db);
    std::filesystem::remove_all(folder);
}

BENCHMARK(BM_StoreFlushSevenAreas)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StoreFlushDuringCheckpoint)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StoreBackgroundCheckpoint)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StoreFirstFlushAfterOpen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StoreOpenWholeSave)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SqliteBaselineFlushSevenAreas)
    ->ArgName("walAutoCheckpoint")
    ->Arg(static_cast<int>(Baseline::DefaultSettings))
    ->Arg(static_cast<int>(Baseline::WalWithAutoCheckpoint))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    engine::Log::SetMinimumEchoLevel(engine::LogLevel::Warning);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
