// The module loaded into a simulated host, as the benchmarks use it: an
// in-memory registry with the defaults, master files in a scratch base
// folder, and drawings of many holes built directly in memory.
#pragma once

#include "host/VekLib.h"
#include "settings/registry_memory.h"
#include "sim/drawing/drawing.h"
#include "sim/host/host.h"

#include <memory>
#include <string>
#include <vector>

namespace bench {

// Every hole: one segment of a circle and two lines, and two machining
// items, one in each default code range.
constexpr uint32_t kBoltCode = 401;
constexpr uint32_t kPlugCode = 451;
constexpr double kBoltHoleDiameter = 10.0;
constexpr double kPlugHoleDiameter = 12.0;
constexpr int kFiguresPerHoleSegment = 3;

sim::Drawing MakeHoleDrawing(int holes);
// entriesPerHole entries per hole in pick order, one per figure of its segment (1..3).
std::vector<SelectionEntry> MakeHoleSelection(const sim::Drawing& drawing, int entriesPerHole);

// count segments of one line each, tagged alternately as bolt and plug.
sim::Drawing MakeTaggedDrawing(int count);
std::vector<SelectionEntry> MakeSegmentSelection(const sim::Drawing& drawing);

// Writes the two master files below a scratch base folder (removed with the object).
class MasterFolder {
  public:
    MasterFolder();
    ~MasterFolder();
    MasterFolder(const MasterFolder&) = delete;
    MasterFolder& operator=(const MasterFolder&) = delete;

    // The host executable's path as the module's folder lookup wants it.
    std::string HostExecutable() const;
    std::string BoltFile() const;

  private:
    std::string mBase;
};

// The module started in a host of its own: registered, settings loaded by
// the ready function, the hole pick armed. Every reset gives a new host, so
// ids and records start over as they would for a freshly loaded drawing.
// Never copied, as its MasterFolder is not.
class LoadedModule {
  public:
    LoadedModule();
    ~LoadedModule();

    sim::Host& host() { return *mHost; }
    const MasterFolder& master() const { return mMaster; }
    // A new host holding a copy of the drawing, the module started in it,
    // then the selection put in place; the trace is off from there unless
    // asked for, so no timed pass formats trace lines.
    void Reset(const sim::Drawing& drawing, const std::vector<SelectionEntry>& selection, bool trace = false);

  private:
    MasterFolder mMaster;
    MemoryRegistry mRegistry;
    RegistryBackendGuard mRegistryGuard{mRegistry};
    std::unique_ptr<sim::Host> mHost;
};

// The one module of the benchmark process.
LoadedModule& Module();

} // namespace bench
