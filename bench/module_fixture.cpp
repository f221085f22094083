/*
 * Builds benchmark inputs in memory and keeps one module running in a simulated host. The drawing
 * builders derive ids from the loop index, and the selection builders read them back, so a
 * selection has to come from the drawing it is passed to Reset with. Reset copies both into a new
 * host and starts the module there, with the master tables already on disk.
 */
#include "bench/module_fixture.h"
#include "master/host_folder_native.h"
#include "plugin/commands.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <unistd.h>

namespace bench {

namespace {

void WriteFile(const std::string& path, std::string_view text) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        throw std::runtime_error("cannot write " + path);
    }
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

// 51 rows in ascending order, as a full shop table is.
std::string MasterText(bool bolts) {
    std::string text;
    for (int i = 0; i < 51; ++i) {
        const double hole = 3.0 + i;
        char line[96];
        if (bolts) {
            // The first row is 3, 4.8 and 5.1; the last, for i = 50, starts with 53.
            std::snprintf(line, sizeof line, "%g\t%g\t%g\n", hole, hole * 1.6, hole * 1.7);
        } else {
            std::snprintf(line, sizeof line, "%g\t%g\n", hole, hole * 1.4);
        }
        text += line;
    }
    return text;
}

} // namespace

sim::Drawing MakeHoleDrawing(int holes) {
    sim::Drawing drawing;
    for (int h = 0; h < holes; ++h) {
        // Each hole takes four ids, one for the segment and three for its figures: h = 2 uses 9 to
        // 12 and h = 3 starts at 13.
        const int base = 4 * h + 1;
        // Rows of 1000 holes at a pitch of 50: h = 1234 lies at x = 11700, y = 50. The lines reach
        // only 6 from the centre, so neighbours stay apart.
        const double x = (h % 1000) * 50.0;
        const double y = (h / 1000) * 50.0;
        sim::Segment segment;
        segment.id = base;
        sim::Figure circle;
        circle.id = base + 1;
        circle.type = kVekCircle;
        circle.v[0] = x;
        circle.v[1] = y;
        circle.v[2] = 5.0;
        sim::Figure across;
        across.id = base + 2;
        across.type = kVekLine;
        across.v[0] = x - 6;
        across.v[1] = y;
        across.v[2] = x + 6;
        across.v[3] = y;
        sim::Figure down = across;
        down.id = base + 3;
        down.v[0] = x;
        down.v[1] = y - 6;
        down.v[2] = x;
        down.v[3] = y + 6;
        segment.figures = {circle, across, down};
        drawing.AddSegment(std::move(segment));

        sim::Hole hole;
        hole.id = h + 1;
        hole.segments = {base};
        hole.items = {{kBoltCode, kBoltHoleDiameter}, {kPlugCode, kPlugHoleDiameter}};
        drawing.AddHole(std::move(hole));
    }
    return drawing;
}

std::vector<SelectionEntry> MakeHoleSelection(const sim::Drawing& drawing, int entriesPerHole) {
    std::vector<SelectionEntry> selection;
    selection.reserve(drawing.Holes().size() * entriesPerHole);
    for (const sim::Hole& hole : drawing.Holes()) {
        const sim::Segment* segment = drawing.FindSegment(hole.segments.front());
        for (int e = 0; e < entriesPerHole; ++e) {
            SelectionEntry entry{};
            entry.segment = segment->id;
            // e indexes the segment's figures, circle first, so entriesPerHole cannot go past 3.
            entry.second = segment->figures[e].id;
            selection.push_back(entry);
        }
    }
    return selection;
}

sim::Drawing MakeTaggedDrawing(int count) {
    sim::Drawing drawing;
    for (int i = 0; i < count; ++i) {
        sim::Segment segment;
        // Segments get odd ids and their lines even ones: i = 3 gives 7 and 8.
        segment.id = 2 * i + 1;
        if (i % 2 == 0) {
            segment.attributes[8888] = "HexBolt1";
        } else {
            segment.attributes[8889] = "HexBolt2";
        }
        sim::Figure line;
        line.id = 2 * i + 2;
        line.type = kVekLine;
        line.v[2] = 1.0;
        line.v[3] = 1.0;
        segment.figures = {line};
        drawing.AddSegment(std::move(segment));
    }
    return drawing;
}

std::vector<SelectionEntry> MakeSegmentSelection(const sim::Drawing& drawing) {
    std::vector<SelectionEntry> selection;
    selection.reserve(drawing.Segments().size());
    for (const sim::Segment& segment : drawing.Segments()) {
        SelectionEntry entry{};
        entry.segment = segment.id;
        entry.second = segment.figures.front().id;
        selection.push_back(entry);
    }
    return selection;
}

MasterFolder::MasterFolder() {
    // An array rather than a literal, because mkdtemp replaces the X's in place.
    char folder[] = "/tmp/vortane-bench-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        throw std::runtime_error("cannot make a scratch folder");
    }
    mBase = folder;
    std::filesystem::create_directories(mBase + "/vek_ap");
    WriteFile(mBase + "/vek_ap/Vortane1.txt", MasterText(true));
    WriteFile(mBase + "/vek_ap/Vortane2.txt", MasterText(false));
}

MasterFolder::~MasterFolder() {
    // With an error code the removal reports a filesystem error there instead of throwing out of
    // the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(mBase, ignored);
}

// Backslashes mark the two parts that a folder lookup cuts off to get back to mBase. The
// executable itself is not created here.
std::string MasterFolder::HostExecutable() const { return mBase + "\\bin\\vekhost.exe"; }

std::string MasterFolder::BoltFile() const { return mBase + "/vek_ap/Vortane1.txt"; }

LoadedModule::LoadedModule() {
    // The members are built before this body runs, so the master files and the registry backend
    // are in place when Reset starts the module.
    SetHostExecutablePath(mMaster.HostExecutable());
    Reset(sim::Drawing{}, {});
}

// The host is detached first; mHost is destroyed only after this body.
LoadedModule::~LoadedModule() { sim::SetCurrentHost(nullptr); }

void LoadedModule::Reset(const sim::Drawing& drawing, const std::vector<SelectionEntry>& selection, bool trace) {
    // Assigning mHost below destroys the old host, so it must no longer be the current one by
    // then.
    sim::SetCurrentHost(nullptr);
    mHost = std::make_unique<sim::Host>();
    mHost->drawing = drawing;
    sim::SetCurrentHost(mHost.get());
    if (mHost->LoadModule(Startup) != 0) {
        throw std::runtime_error("Startup failed");
    }
    std::string error;
    if (!mHost->RunCommand("start", error)) {
        throw std::runtime_error("start: " + error);
    }
    // Set only after the start command, and what startup put out or traced is dropped, so a
    // benchmark sees its own results alone.
    mHost->selection = selection;
    mHost->output.clear();
    mHost->trace.clear();
    mHost->traceEnabled = trace;
}

LoadedModule& Module() {
    // Built on the first call and shared by later ones, so the last Reset's state carries over.
    static LoadedModule module;
    return module;
}

} // namespace bench
