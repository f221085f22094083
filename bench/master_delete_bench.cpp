// Loading a full master file, and the delete pass over many tagged segments.
#include "bench/module_fixture.h"
#include "master/master.h"
#include "plugin/commands.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace bench {

namespace {

// The load's return value is not tested in the loop; the row count left by the last load is
// checked afterwards.
void BM_MasterFileLoad(benchmark::State& state) {
    const std::string path = Module().master().BoltFile();
    DimensionTable table{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(LoadDimensionTable(path, MasterKind::Bolt, table));
    }
    if (table.count != MaxDimensionRows) {
        state.SkipWithError("the master file did not load 51 rows");
    }
    state.counters["rows"] = table.count;
}

// Drawing and selection are built once, and Reset puts them back before each pass because the pass
// before has deleted the segments.
void BM_DeletePass(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const sim::Drawing drawing = MakeTaggedDrawing(count);
    const std::vector<SelectionEntry> selection = MakeSegmentSelection(drawing);
    LoadedModule& module = Module();
    for (auto _ : state) {
        module.Reset(drawing, selection);
        // The mode empties the selection; the user's delete pick comes after it.
        DeleteAllReady();
        module.host().selection = selection;
        // The clock starts after the reset, the mode change and the pick, so only DeleteExecute is
        // measured.
        const auto start = std::chrono::steady_clock::now();
        DeleteExecute(kVekEventProcess);
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
    // Looks at what the last pass left; one remaining segment is enough to fail the run.
    if (!module.host().drawing.Segments().empty()) {
        state.SkipWithError("the delete pass left tagged segments");
    }
    state.counters["segments"] = count;
}

} // namespace

BENCHMARK(BM_MasterFileLoad)->Unit(benchmark::kMicrosecond);
// Manual time makes the benchmark report the seconds set in the loop and leave out the setup
// around them.
BENCHMARK(BM_DeletePass)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace bench
