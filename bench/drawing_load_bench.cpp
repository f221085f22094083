// Reading a drawing file of many holes into the simulated host's model.
#include "bench/module_fixture.h"

#include <benchmark/benchmark.h>

#include <string>

namespace bench {

namespace {

void BM_DrawingLoad(benchmark::State& state) {
    const int holes = static_cast<int>(state.range(0));
    const std::string text = sim::WriteDrawingJson(MakeHoleDrawing(holes));
    std::string error;
    size_t loaded = 0;
    for (auto _ : state) {
        std::optional<sim::Drawing> drawing = sim::ParseDrawing(text, error);
        loaded = drawing ? drawing->Holes().size() : 0;
        benchmark::DoNotOptimize(drawing);
        // Freeing the drawing is no part of loading it.
        state.PauseTiming();
        drawing.reset();
        state.ResumeTiming();
    }
    if (loaded != static_cast<size_t>(holes)) {
        state.SkipWithError(("the drawing did not load: " + error).c_str());
    }
    state.counters["holes"] = holes;
    state.counters["file_bytes_per_hole"] = static_cast<double>(text.size()) / holes;
}

} // namespace

BENCHMARK(BM_DrawingLoad)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace bench
