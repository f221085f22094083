// The creation pass over many picked holes beside its floor (the same host
// calls without the module), both in every iteration, in turns: the two
// figures of one repetition are measured side by side, so their ratio is
// paired against whatever the machine did meanwhile.
#include "bench/host_call_floor.h"
#include "bench/module_fixture.h"
#include "plugin/commands.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <utility>

namespace bench {

namespace {

// The largest drawings take long to build: keep the last one.
struct Prepared {
    int holes = -1;
    int entries = -1;
    sim::Drawing drawing;
    std::vector<SelectionEntry> selection;
};

const Prepared& Prepare(int holes, int entries) {
    static Prepared prepared;
    if (prepared.holes != holes) {
        prepared.drawing = MakeHoleDrawing(holes);
        prepared.holes = holes;
        prepared.entries = -1;
    }
    if (prepared.entries != entries) {
        prepared.selection = MakeHoleSelection(prepared.drawing, entries);
        prepared.entries = entries;
    }
    return prepared;
}

template <typename Pass> double TimeOnce(const Prepared& prepared, Pass pass) {
    LoadedModule& module = Module();
    module.Reset(prepared.drawing, prepared.selection);
    const auto start = std::chrono::steady_clock::now();
    pass();
    const auto stop = std::chrono::steady_clock::now();
    const size_t drawn = module.host().drawing.Segments().size() - prepared.drawing.Segments().size();
    if (drawn != static_cast<size_t>(3 * prepared.holes) || !module.host().errors.empty()) {
        return -1.0;
    }
    return std::chrono::duration<double>(stop - start).count();
}

void BM_PairedPass(benchmark::State& state) {
    const int holes = static_cast<int>(state.range(0));
    const int entries = static_cast<int>(state.range(1));
    const Prepared& prepared = Prepare(holes, entries);
    const FloorPlan plan = MakeFloorPlan(entries);
    // Untimed, so that the first timed pass finds the heap as every later one
    // does (the allocator keeps what it was given, see bench_main.cpp).
    if (TimeOnce(prepared, [&plan] { RunHostCallFloor(plan); }) < 0) {
        state.SkipWithError("the floor did not draw three segments per hole");
        return;
    }
    double moduleSeconds = 0.0;
    double floorSeconds = 0.0;
    bool moduleFirst = true;
    for (auto _ : state) {
        const auto module = [] { CreateExecute(kVekEventProcess); };
        const auto floor = [&plan] { RunHostCallFloor(plan); };
        // In turns, so neither always runs on the heap the other left.
        const double first = moduleFirst ? TimeOnce(prepared, module) : TimeOnce(prepared, floor);
        const double second = moduleFirst ? TimeOnce(prepared, floor) : TimeOnce(prepared, module);
        if (first < 0 || second < 0) {
            state.SkipWithError("a pass did not draw three segments per hole");
            break;
        }
        moduleSeconds += moduleFirst ? first : second;
        floorSeconds += moduleFirst ? second : first;
        moduleFirst = !moduleFirst;
        state.SetIterationTime(first + second);
    }
    state.counters["holes"] = holes;
    state.counters["entries"] = entries;
    state.counters["module_s"] = benchmark::Counter(moduleSeconds, benchmark::Counter::kAvgIterations);
    state.counters["floor_s"] = benchmark::Counter(floorSeconds, benchmark::Counter::kAvgIterations);
}

// Turns per repetition: enough that a short pass is not timer noise, and
// at least two, so that module and floor each go first once.
const bool kRegistered = [] {
    for (int entries : {1, 3}) {
        for (const auto& [holes, turns] : {std::pair{1000, 100}, {10000, 10}, {100000, 2}, {1000000, 2}}) {
            benchmark::RegisterBenchmark("BM_PairedPass", BM_PairedPass)
                ->Args({holes, entries})
                ->Iterations(turns)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    return true;
}();

} // namespace

} // namespace bench
