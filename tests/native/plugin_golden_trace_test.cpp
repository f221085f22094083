// The module's whole conversation with the host on a small drawing, call by
// call with every argument, against the checked-in trace (tests/golden/).
// The same traces are compared under Wine by tests/e2e/test_golden_trace.py.
#include "dialogs/scripted_dialog.h"
#include "master/host_folder_native.h"
#include "plugin/commands.h"
#include "settings/registry_memory.h"
#include "sim/harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the module natively in the simulated host, once for each entry of kRuns, and compares the
// trace each run writes with the checked-in one, line by line. The fixture lays out a temporary
// host folder and points the module at it; Run then sets up registry and dialog, starts the
// harness and keeps its printed text in `output`. ReadLines and FirstDifference turn two trace
// files into a readable failure message. With the regeneration variable set, the same runs
// overwrite the golden files instead of being compared.
const fs::path kGolden = fs::path(VORTANE_SOURCE_DIR) / "tests" / "golden";
constexpr const char* kKey = "SOFTWARE\\Gelvintra\\VEK\\Vortane";

struct GoldenRun {
    const char* trace;   // file in tests/golden
    const char* drawing; // input, in tests/golden
    const char* script;
    // When true, Run stores "0" under mIsCheckHead; when false the value is left absent.
    bool headOff;
    int deleteMode;         // -1: the dialog creates
    const char* keepResult; // the result written back on regeneration, or nullptr
};

// In this order: the delete run reads what the first run drew.
const GoldenRun kRuns[] = {
    {"create-head-on.trace", "drawing.json", "start; pick all; confirm", false, -1, "drawn.json"},
    {"create-head-off.trace", "drawing.json", "start; pick all; confirm", true, -1, nullptr},
    {"delete-all.trace", "drawn.json", "start; pick all; confirm; pick all; event 0", false, 0, nullptr},
};

// Binary mode keeps any carriage return in the line, so a change of line endings counts as a
// difference. A file that cannot be opened gives an empty list.
std::vector<std::string> ReadLines(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Empty when equal, else the first call that differs with its neighbours.
std::string FirstDifference(const std::vector<std::string>& expected, const std::vector<std::string>& actual) {
    const size_t common = std::min(expected.size(), actual.size());
    size_t at = 0;
    while (at < common && expected[at] == actual[at]) {
        ++at;
    }
    // Both sizes must match as well: a trace that merely stops early agrees over the whole common
    // part.
    if (at == common && expected.size() == actual.size()) {
        return "";
    }
    std::ostringstream out;
    out << "call " << at + 1 << " differs\n";
    if (at > 0) {
        out << "  after:    " << expected[at - 1] << "\n";
    }
    out << "  expected: " << (at < expected.size() ? expected[at] : "(end of the trace)") << "\n";
    out << "  actual:   " << (at < actual.size() ? actual[at] : "(end of the trace)") << "\n";
    return out.str();
}

class GoldenTraceTest : public testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        base = fs::temp_directory_path() / ("vortane-golden-" + std::to_string(::getpid()));
        fs::create_directories(base / "bin");
        fs::create_directories(base / "vek_ap");
        for (const char* name : {"Vortane1.txt", "Vortane2.txt"}) {
            fs::copy_file(kGolden / name, base / "vek_ap" / name, fs::copy_options::overwrite_existing);
        }
        std::string exe = (base / "bin" / "vekhost.exe").string();
        // The path is handed over with backslashes, as a Windows host would report it.
        std::replace(exe.begin(), exe.end(), '/', '\\');
        SetHostExecutablePath(exe);
    }
    void TearDown() override {
        SetHostExecutablePath("");
        ClearScriptedDialog();
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        std::error_code ignored;
        fs::remove_all(base, ignored);
    }

    int Run(const GoldenRun& run, const fs::path& trace, const fs::path& out) {
        // A fresh registry for each run, so the head setting of one cannot reach the next. It is
        // declared before the guard and therefore outlives it.
        MemoryRegistry registry;
        RegistryBackendGuard guard{registry};
        if (run.headOff) {
            registry.PutString(kKey, "mIsCheckHead", "0");
        }
        // Drops steps left by an earlier run, so the single answer queued next is the first one
        // the dialog gets.
        ClearScriptedDialog();
        QueueDialogStep(ScriptedDialogStep{{kDialogOk, run.deleteMode}, {}});
        const std::vector<std::string> args{
            (kGolden / run.drawing).string(), "--run", run.script, "--trace", trace.string(), "--out", out.string()};
        testing::internal::CaptureStdout();
        const int code = sim::RunHarness(args, [](const std::string&, std::string&) { return &Startup; });
        output = testing::internal::GetCapturedStdout();
        return code;
    }

    fs::path base;
    std::string output;
};

// VORTANE_REGENERATE_GOLDEN=1 (make golden) writes the traces and the drawn drawing anew instead.
TEST_F(GoldenTraceTest, EachRunCallsTheHostExactlyAsTheCheckedInTrace) {
    // Only the presence of the variable counts; even a value of 0 regenerates.
    const bool regenerate = std::getenv("VORTANE_REGENERATE_GOLDEN") != nullptr;
    for (const GoldenRun& run : kRuns) {
        SCOPED_TRACE(run.trace);
        const fs::path trace = base / run.trace;
        const fs::path out = base / "out.json";
        ASSERT_EQ(Run(run, trace, out), sim::kExitOk) << output;
        EXPECT_EQ(output.find("contract:"), std::string::npos) << output;
        // Copying inside the loop matters: drawn.json from the first run must be in place before
        // the delete run loads it.
        if (regenerate) {
            fs::copy_file(trace, kGolden / run.trace, fs::copy_options::overwrite_existing);
            if (run.keepResult != nullptr) {
                fs::copy_file(out, kGolden / run.keepResult, fs::copy_options::overwrite_existing);
            }
            continue;
        }
        const std::vector<std::string> expected = ReadLines(kGolden / run.trace);
        // Stops here on a missing or empty golden file, which would otherwise show up as a
        // difference at call 1.
        ASSERT_FALSE(expected.empty()) << "no checked-in trace " << run.trace;
        const std::string difference = FirstDifference(expected, ReadLines(trace));
        EXPECT_TRUE(difference.empty()) << run.trace << ": " << difference;
    }
}

TEST(GoldenTraceDifference, NamesTheFirstDifferingCallWithTheOneBefore) {
    EXPECT_EQ(FirstDifference({"a", "b"}, {"a", "b"}), "");
    EXPECT_EQ(FirstDifference({"a", "b", "c"}, {"a", "x", "c"}),
              "call 2 differs\n  after:    a\n  expected: b\n  actual:   x\n");
    // One trace is a prefix of the other: the common length is 1, the scan stops at index 1, and
    // the ended side prints the placeholder.
    EXPECT_EQ(FirstDifference({"a"}, {"a", "b"}), "call 2 differs\n  after:    a\n  expected: (end of the trace)\n  "
                                                  "actual:   b\n");
}

} // namespace
