// The creation pass over many picked holes, and beside it the floor: the
// same host calls without the module.
#include "bench/host_call_floor.h"
#include "bench/module_fixture.h"
#include "plugin/commands.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <stdexcept>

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

template <typename Pass> void TimePass(benchmark::State& state, Pass pass) {
    const int holes = static_cast<int>(state.range(0));
    const int entries = static_cast<int>(state.range(1));
    const Prepared& prepared = Prepare(holes, entries);
    LoadedModule& module = Module();
    for (auto _ : state) {
        module.Reset(prepared.drawing, prepared.selection);
        module.host().traceEnabled = false;
        const auto start = std::chrono::steady_clock::now();
        pass(entries);
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
    const size_t drawn = module.host().drawing.segments.size() - prepared.drawing.segments.size();
    if (drawn != static_cast<size_t>(3 * holes) || !module.host().errors.empty()) {
        state.SkipWithError("the pass did not draw three segments per hole");
    }
    state.counters["holes"] = holes;
    state.counters["entries"] = entries;
}

void BM_CreationPass(benchmark::State& state) {
    TimePass(state, [](int) { CreateExecute(kVekEventProcess); });
}

void BM_HostCallFloor(benchmark::State& state) {
    Module();
    const FloorPlan plan = MakeFloorPlan(static_cast<int>(state.range(1)));
    TimePass(state, [&plan](int) { RunHostCallFloor(plan); });
}

void HoleSizes(benchmark::internal::Benchmark* b) {
    for (int entries : {1, 3}) {
        for (int holes : {1000, 10000, 100000, 1000000}) {
            b->Args({holes, entries});
        }
    }
}

} // namespace

BENCHMARK(BM_CreationPass)->Apply(HoleSizes)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostCallFloor)->Apply(HoleSizes)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace bench
