// Writing the result of a creation pass as vekhost --out does (item by item
// into a new file through the host's one file writer) beside loading the
// drawing the pass ran on as vekhost does (its file read whole, then parsed),
// both in every iteration, in turns: the ratio of one repetition is taken
// side by side. Both are timed in the thread's processor time: once the
// result passes the system's dirty-page limit (about 1,000,000 holes here),
// the elapsed time of the write is the disk's, and it is shown beside.
#include "bench/module_fixture.h"
#include "plugin/commands.h"
#include "sim/host/files.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

namespace bench {

namespace {

// The largest drawings take long to make: keep the last one.
struct Prepared {
    int holes = -1;
    std::string file;    // the drawing file the pass ran on
    sim::Drawing result; // the drawing after the pass
};

const Prepared& Prepare(int holes) {
    static Prepared prepared;
    if (prepared.holes != holes) {
        prepared = Prepared{};
        const sim::Drawing drawing = MakeHoleDrawing(holes);
        prepared.file = (std::filesystem::temp_directory_path() / "vortane-bench-drawing.json").string();
        if (!sim::WriteWholeFile(prepared.file, sim::WriteDrawingJson(drawing))) {
            return prepared;
        }
        LoadedModule& module = Module();
        module.Reset(drawing, MakeHoleSelection(drawing, 1));
        CreateExecute(kVekEventProcess);
        prepared.result = std::move(module.host().drawing);
        prepared.holes = holes;
    }
    return prepared;
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// Processor time of this thread, the system's share (reading and writing the file) included.
double ThreadSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_WriteBesideLoad(benchmark::State& state) {
    const int holes = static_cast<int>(state.range(0));
    const Prepared& prepared = Prepare(holes);
    const std::string path = (std::filesystem::temp_directory_path() / "vortane-bench-result.json").string();
    double loadSeconds = 0.0;
    double writeSeconds = 0.0;
    double writeElapsed = 0.0;
    std::size_t bytes = 0;
    bool loadFirst = true;
    for (auto _ : state) {
        const auto load = [&] {
            std::string text;
            std::string error;
            const double start = ThreadSeconds();
            std::optional<sim::Drawing> drawing;
            if (sim::ReadWholeFile(prepared.file, text)) {
                drawing = sim::ParseDrawing(text, error);
            }
            const double seconds = ThreadSeconds() - start;
            // Freeing the drawing is no part of loading it.
            return drawing && drawing->Holes().size() == static_cast<std::size_t>(holes) ? seconds : -1.0;
        };
        const auto write = [&] {
            // A new file each time: replacing the last one would add the cost of deleting it.
            std::remove(path.c_str());
            bytes = 0;
            const auto start = Clock::now();
            const double processorStart = ThreadSeconds();
            sim::FileWriter file(path);
            const bool written = sim::WriteDrawingJson(prepared.result,
                                                       [&](std::string_view piece) {
                                                           bytes += piece.size();
                                                           return file.Write(piece);
                                                       }) &&
                                 file.Commit();
            writeElapsed += Seconds(start);
            return written ? ThreadSeconds() - processorStart : -1.0;
        };
        const double first = loadFirst ? load() : write();
        const double second = loadFirst ? write() : load();
        if (first < 0 || second < 0) {
            state.SkipWithError("the drawing did not load or the result was not written");
            break;
        }
        loadSeconds += loadFirst ? first : second;
        writeSeconds += loadFirst ? second : first;
        loadFirst = !loadFirst;
        state.SetIterationTime(first + second);
    }
    std::remove(path.c_str());
    state.counters["holes"] = holes;
    state.counters["load_s"] = benchmark::Counter(loadSeconds, benchmark::Counter::kAvgIterations);
    state.counters["write_s"] = benchmark::Counter(writeSeconds, benchmark::Counter::kAvgIterations);
    state.counters["write_elapsed_s"] = benchmark::Counter(writeElapsed, benchmark::Counter::kAvgIterations);
    state.counters["result_bytes_per_hole"] = static_cast<double>(bytes) / holes;
}

// At least two turns, so that load and write each go first once.
const bool kRegistered = [] {
    for (const auto& [holes, turns] : {std::pair{10000, 10}, {100000, 2}, {1000000, 2}}) {
        benchmark::RegisterBenchmark("BM_WriteBesideLoad", BM_WriteBesideLoad)
            ->Arg(holes)
            ->Iterations(turns)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace

} // namespace bench
