// Reading a drawing file into the simulated host's model: many holes, and
// one hole of many machining items.
#include "bench/module_fixture.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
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

// One hole of n items in no order: the file read, then the hole record the
// module asks for filled and freed.
void BM_HoleOfManyItems(benchmark::State& state) {
    const int items = static_cast<int>(state.range(0));
    std::mt19937 random(20261223);
    std::string text = R"({"segments": [{"id": 1, "figures": [{"id": 2, "type": 2, "cx": 0, "cy": 0, "r": 5}]}],)"
                       R"( "holes": [{"id": 1, "segments": [1], "items": [)";
    for (int i = 0; i < items; ++i) {
        char item[64];
        std::snprintf(item, sizeof item, "%s{\"code\": %u, \"diameter\": %.1f}", i == 0 ? "" : ", ",
                      400 + static_cast<unsigned>(random() % 100), 3.0 + static_cast<double>(random() % 500) / 10);
        text += item;
    }
    text += "]}]}";
    std::string error;
    int32_t read = 0;
    for (auto _ : state) {
        std::optional<sim::Drawing> drawing = sim::ParseDrawing(text, error);
        if (!drawing) {
            break;
        }
        sim::Host host;
        host.traceEnabled = false;
        host.drawing = std::move(*drawing);
        sim::SetCurrentHost(&host);
        HoleRecord record{};
        read = ::VekHolGetHoleData(1, &record) == 0 ? record.itemCount : 0;
        ::VekHoleFreeHoleData(&record);
        sim::SetCurrentHost(nullptr);
        state.PauseTiming();
        host.drawing = sim::Drawing();
        state.ResumeTiming();
    }
    if (read != items) {
        state.SkipWithError(("the hole did not read whole: " + error).c_str());
    }
    state.counters["items"] = items;
}

} // namespace

BENCHMARK(BM_DrawingLoad)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HoleOfManyItems)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace bench
