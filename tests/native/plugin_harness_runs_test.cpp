// The native harness with the module linked in, on drawing files: the
// module's whole conversation with the host on a small drawing, call by call
// with every argument, against the checked-in trace (tests/golden/; the same
// traces are compared under Wine by tests/e2e/test_golden_trace.py), and every
// sample drawing inside the host contract.
#include "dialogs/scripted_dialog.h"
#include "master/host_folder_native.h"
#include "plugin/commands.h"
#include "settings/registry_memory.h"
#include "sim/host/harness.h"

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

const fs::path kGolden = fs::path(VORTANE_SOURCE_DIR) / "tests" / "golden";
const fs::path kSamples = fs::path(VORTANE_SOURCE_DIR) / "samples";
constexpr const char* kKey = "SOFTWARE\\Gelvintra\\VEK\\Vortane";

struct GoldenRun {
    const char* trace;   // file in tests/golden
    const char* drawing; // input, in tests/golden
    const char* script;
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

// The native harness with the module linked in, run like vekhost on a drawing
// file, with the master files of `masters` in the vek_ap folder it reads.
class HarnessRunTest : public testing::Test {
  protected:
    void UseMasterFiles(const fs::path& masters) {
        base = fs::temp_directory_path() / ("vortane-harness-run-" + std::to_string(::getpid()));
        fs::create_directories(base / "bin");
        fs::create_directories(base / "vek_ap");
        for (const char* name : {"Vortane1.txt", "Vortane2.txt"}) {
            fs::copy_file(masters / name, base / "vek_ap" / name, fs::copy_options::overwrite_existing);
        }
        std::string exe = (base / "bin" / "vekhost.exe").string();
        std::replace(exe.begin(), exe.end(), '/', '\\');
        SetHostExecutablePath(exe);
    }
    void TearDown() override {
        SetHostExecutablePath("");
        ClearScriptedDialog();
        std::error_code ignored;
        fs::remove_all(base, ignored);
    }

    // The exit code; what the harness printed is kept in `output`.
    int Run(const fs::path& drawing, const std::string& script, int deleteMode, bool headOff,
            std::vector<std::string> outputs) {
        MemoryRegistry registry;
        RegistryBackendGuard guard{registry};
        if (headOff) {
            registry.PutString(kKey, "mIsCheckHead", "0");
        }
        ClearScriptedDialog();
        QueueDialogStep(ScriptedDialogStep{{kDialogOk, deleteMode}, {}});
        std::vector<std::string> args{drawing.string(), "--run", script};
        args.insert(args.end(), outputs.begin(), outputs.end());
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int code = sim::RunHarness(args, [](const std::string&, std::string&) { return &Startup; });
        output = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        return code;
    }

    fs::path base;
    std::string output;
};

class GoldenTraceTest : public HarnessRunTest {
  protected:
    void SetUp() override { UseMasterFiles(kGolden); }
};

// VORTANE_REGENERATE_GOLDEN=1 (make golden) writes the traces and the drawn drawing anew instead.
TEST_F(GoldenTraceTest, EachRunCallsTheHostExactlyAsTheCheckedInTrace) {
    const bool regenerate = std::getenv("VORTANE_REGENERATE_GOLDEN") != nullptr;
    for (const GoldenRun& run : kRuns) {
        SCOPED_TRACE(run.trace);
        const fs::path trace = base / run.trace;
        const fs::path out = base / "out.json";
        ASSERT_EQ(Run(kGolden / run.drawing, run.script, run.deleteMode, run.headOff,
                      {"--trace", trace.string(), "--out", out.string()}),
                  sim::kExitOk)
            << output;
        EXPECT_EQ(output.find("contract:"), std::string::npos) << output;
        if (regenerate) {
            fs::copy_file(trace, kGolden / run.trace, fs::copy_options::overwrite_existing);
            if (run.keepResult != nullptr) {
                fs::copy_file(out, kGolden / run.keepResult, fs::copy_options::overwrite_existing);
            }
            continue;
        }
        const std::vector<std::string> expected = ReadLines(kGolden / run.trace);
        ASSERT_FALSE(expected.empty()) << "no checked-in trace " << run.trace;
        const std::string difference = FirstDifference(expected, ReadLines(trace));
        EXPECT_TRUE(difference.empty()) << run.trace << ": " << difference;
    }
}

TEST(GoldenTraceDifference, NamesTheFirstDifferingCallWithTheOneBefore) {
    EXPECT_EQ(FirstDifference({"a", "b"}, {"a", "b"}), "");
    EXPECT_EQ(FirstDifference({"a", "b", "c"}, {"a", "x", "c"}),
              "call 2 differs\n  after:    a\n  expected: b\n  actual:   x\n");
    EXPECT_EQ(FirstDifference({"a"}, {"a", "b"}), "call 2 differs\n  after:    a\n  expected: (end of the trace)\n  "
                                                  "actual:   b\n");
}

// The real module on every sample drawing, through the create pass and each
// delete mode, makes no call outside the host contract.
class SampleContractTest : public HarnessRunTest {
  protected:
    void SetUp() override { UseMasterFiles(kSamples); }
};

TEST_F(SampleContractTest, EverySampleThroughCreateAndEachDeleteModeStaysInsideTheContract) {
    int samples = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(kSamples)) {
        if (entry.path().extension() != ".json") {
            continue;
        }
        ++samples;
        SCOPED_TRACE(entry.path().filename().string());
        const fs::path drawn = base / "drawn.json";
        ASSERT_EQ(Run(entry.path(), "start; pick all; confirm", -1, false, {"--out", drawn.string()}), sim::kExitOk)
            << output;
        EXPECT_EQ(output.find("contract:"), std::string::npos) << output;
        EXPECT_NE(output.find("message: -."), std::string::npos) << output;
        for (const int mode : {0, 1, 2}) {
            SCOPED_TRACE("delete mode " + std::to_string(mode));
            EXPECT_EQ(Run(drawn, "start; pick all; confirm; pick all; event 0", mode, false, {}), sim::kExitOk)
                << output;
            EXPECT_EQ(output.find("contract:"), std::string::npos) << output;
        }
    }
    EXPECT_GE(samples, 2);
}

} // namespace
