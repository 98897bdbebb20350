// Speed of the saved record text and of a whole save. The Mono side of the comparison is run by
// save_vs_mono.sh with the interop harness.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "data/DataManager.h"
#include "data/save/SaveText.h"
#include "engine/core/KeyValueStore.h"
#include "engine/core/Log.h"

namespace {

// A played record: every field non-zero, two texts.
GameData playedRecord() {
    GameData r;
    DataManager::initGameData(r);
    r.nickName = "player";
    r.id = "0123456789ABCDEF";
    r.coin = 123456789.0;
    for (int i = 0; i < 75; ++i) r.devilSaveGrade[i] = i;
    return r;
}

void BM_EncodeBase64FullRecord(benchmark::State& state) {
    const GameData record = playedRecord();
    std::string text;
    for (auto _ : state) {
        encodeSaveText(record, text);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_EncodeBase64FullRecord);

void BM_Base64DecodeFullRecord(benchmark::State& state) {
    const std::string text = encodeSaveText(playedRecord());
    GameData record;
    for (auto _ : state) {
        if (!decodeSaveText(text, record)) state.SkipWithError("does not decode");
        benchmark::DoNotOptimize(&record);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Base64DecodeFullRecord);

// saveData with the store write (a durable commit), timed per call; the median is reported as a counter.
void BM_SaveData(benchmark::State& state) {
    engine::LogCapture quiet;
    engine::ScopedTestPrefs prefs;
    DataManager data;
    DataManager::setCur(playedRecord());
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        DataManager::saveData(true);
        const auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        DataManager::cur().coin += 1;
    }
    std::nth_element(ms.begin(), ms.begin() + static_cast<std::ptrdiff_t>(ms.size() / 2), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
}
BENCHMARK(BM_SaveData)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
