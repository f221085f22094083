// The harness's --run script reader on arbitrary text, driving the real
// commands over a small drawing with host faults. Whatever the script, no
// hole record may leak or be freed twice.
#include "master/host_folder_native.h"
#include "plugin/commands.h"
#include "settings/registry_memory.h"
#include "sim/drawing/drawing.h"
#include "sim/host/host.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

// Two readable holes, one whose read fails, one whose segment hides its
// figures, one of another status; two symbols of an earlier run.
constexpr std::string_view kDrawing = R"({"segments":[
 {"id":1,"layer":0,"figures":[{"id":10,"type":2,"cx":0,"cy":0,"r":5}]},
 {"id":2,"layer":0,"figures":[{"id":20,"type":2,"cx":30,"cy":0,"r":6},{"id":21,"type":1,"x1":0,"y1":0,"x2":1,"y2":1}]},
 {"id":3,"layer":0,"figures":[{"id":30,"type":2,"cx":60,"cy":0,"r":5}]},
 {"id":4,"layer":0,"fault":"nofigures","figures":[{"id":40,"type":2,"cx":90,"cy":0,"r":5}]},
 {"id":5,"layer":0,"attributes":{"8888":"HexBolt1"},"figures":[{"id":50,"type":1,"x1":0,"y1":0,"x2":5,"y2":5}]},
 {"id":6,"layer":0,"attributes":{"8889":"HexBolt2"},"figures":[{"id":60,"type":1,"x1":0,"y1":0,"x2":5,"y2":5}]},
 {"id":7,"layer":0,"figures":[{"id":70,"type":2,"cx":120,"cy":0,"r":5}]}],
 "holes":[{"id":1,"status":0,"segments":[1],"items":[{"code":401,"diameter":10},{"code":451,"diameter":12}]},
  {"id":2,"status":0,"segments":[2],"items":[{"code":420,"diameter":16}]},
  {"id":3,"status":0,"segments":[3],"fault":"read","items":[{"code":401,"diameter":10}]},
  {"id":4,"status":0,"segments":[4],"items":[{"code":460,"diameter":10}]},
  {"id":5,"status":1,"segments":[7],"items":[{"code":401,"diameter":10}]}]})";

// Built once per process and shared by each input: the parsed drawing, which is only copied from,
// and a temporary folder holding both master files.
struct Fixture {
    sim::Drawing drawing;
    std::string base;

    Fixture() {
        std::string error;
        // The drawing text is a constant, so a parse failure is a broken fixture rather than a
        // finding; it prints the reason and aborts before any script runs.
        auto parsed = sim::ParseDrawing(std::string(kDrawing), error);
        if (!parsed) {
            std::fprintf(stderr, "fixture drawing: %s\n", error.c_str());
            std::abort();
        }
        drawing = *parsed;
        // mkdtemp overwrites the six X in place, so the template has to be a writable array and
        // not a pointer to a literal.
        char folder[] = "/tmp/vortane-fuzz-run-XXXXXX";
        if (::mkdtemp(folder) == nullptr) {
            std::abort();
        }
        base = folder;
        std::filesystem::create_directories(base + "/vek_ap");
        // Bolt columns are hole, head and across flats, so "10 16 17" loads as hole 10, head 16,
        // flats 17. The screw plug file has no head column: "10 14" loads as hole 10, flats 14,
        // head 0.
        Write(base + "/vek_ap/Vortane1.txt", "0\t8\t7\n10\t16\t17\n14\t20\t22\n");
        Write(base + "/vek_ap/Vortane2.txt", "0\t9\n10\t14\n");
        // The base folder is the one above the harness's folder.
        SetHostExecutablePath(base + "\\bin\\vekhost.exe");
    }

    ~Fixture() {
        // The overload taking an error code reports a failed removal there instead of throwing,
        // which would end the process from a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(base, ignored);
    }

    static void Write(const std::string& path, std::string_view text) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) {
            std::abort();
        }
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture fixture;
    static MemoryRegistry registry;
    // The registry outlives the input, so values left by the previous script must go, or a result
    // would depend on the order of inputs.
    registry.Clear();
    RegistryBackendGuard registryGuard(registry);

    sim::Host host;
    // Both members get fresh copies, so no edit made by one script reaches the next input.
    host.drawing = fixture.drawing;
    host.loaded = fixture.drawing;
    sim::SetCurrentHost(&host);
    host.LoadModule(Startup);

    std::string error;
    (void)host.RunScript(std::string_view(reinterpret_cast<const char*>(data), size), error);

    // Asked while the host is still current, and whether or not the script was accepted: a refused
    // script must leave no live hole record either.
    const bool clean = host.CheckHoleRecords() && host.liveHoleRecords() == 0;
    const bool keysClosed = registry.KeysOpen() == 0 && registry.BadCloses() == 0;
    // The host is a local of this call, so the global pointer is dropped before it dangles.
    sim::SetCurrentHost(nullptr);
    if (!clean || !keysClosed) {
        __builtin_trap();
    }
    return 0;
}
