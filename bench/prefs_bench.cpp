// Durable preference writes: each SetInt / SetString is committed before it returns. The
// figure that matters is the median time of one write (goal: under 1 ms), reported as the
// "median_us" counter next to Google Benchmark's mean.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/io/prefs.h"

namespace {

// A private folder on the same disk the tests use, removed afterwards.
struct BenchDir {
    BenchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "gdbench-prefs-XXXXXX").string();
        path = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~BenchDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

template <class Write>
void TimeWrites(benchmark::State& state, Write write) {
    BenchDir dir;
    Engine::Log::SetConsoleEnabled(getenv("BENCH_LOG") != nullptr);
    if (dir.path.empty() || !Engine::Prefs::Open(dir.path + "/prefs.db")) {
        state.SkipWithError("cannot open the store");
        return;
    }
    std::vector<double> micros;
    micros.reserve(100000);
    int i = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        write(i++);
        auto end = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    Engine::Prefs::Close();
    std::sort(micros.begin(), micros.end());
    if (!micros.empty()) {
        state.counters["median_us"] = micros[micros.size() / 2];
        state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    }
}

void BM_PrefsSetInt(benchmark::State& state) {
    // A handful of keys rewritten over and over, like the game's counters.
    TimeWrites(state, [](int i) { Engine::Prefs::SetInt("counter" + std::to_string(i % 16), i); });
}

void BM_PrefsSetString(benchmark::State& state) {
    // The value changes on every write: SQLite skips rewriting a row whose bytes are unchanged,
    // which would time no commit at all.
    std::string value(200, 's');
    TimeWrites(state, [&](int i) {
        std::string n = std::to_string(i);
        value.replace(0, n.size(), n);
        Engine::Prefs::SetString("text" + std::to_string(i % 16), value);
    });
}

void BM_PrefsGetInt(benchmark::State& state) {
    BenchDir dir;
    Engine::Log::SetConsoleEnabled(getenv("BENCH_LOG") != nullptr);
    Engine::Prefs::Open(dir.path + "/prefs.db");
    Engine::Prefs::SetInt("counter", 5);
    for (auto _ : state) benchmark::DoNotOptimize(Engine::Prefs::GetInt("counter"));
    Engine::Prefs::Close();
}

}  // namespace

BENCHMARK(BM_PrefsSetInt)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_PrefsSetString)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_PrefsGetInt)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
