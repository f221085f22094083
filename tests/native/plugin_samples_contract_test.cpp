// The real module on every sample drawing, through the create pass and each
// delete mode, makes no call outside the host contract.
#include "dialogs/scripted_dialog.h"
#include "master/host_folder_native.h"
#include "plugin/commands.h"
#include "settings/registry_memory.h"
#include "sim/harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The samples are found through a path fixed at compile time, so the test does not depend on the
// folder it is started from.
const fs::path kSamples = fs::path(VORTANE_SOURCE_DIR) / "samples";

class SampleContractTest : public testing::Test {
  protected:
    void SetUp() override {
        base = fs::temp_directory_path() / ("vortane-samples-" + std::to_string(::getpid()));
        // Two sibling folders are needed: the base folder is the executable's path without its
        // last two parts, and the tables are then looked for in vek_ap below it.
        fs::create_directories(base / "bin");
        fs::create_directories(base / "vek_ap");
        for (const char* name : {"Vortane1.txt", "Vortane2.txt"}) {
            fs::copy_file(kSamples / name, base / "vek_ap" / name, fs::copy_options::overwrite_existing);
        }
        std::string exe = (base / "bin" / "vekhost.exe").string();
        // The host path is given in backslash form. Only the bin folder exists; no vekhost.exe is
        // ever created there.
        std::replace(exe.begin(), exe.end(), '/', '\\');
        SetHostExecutablePath(exe);
    }
    void TearDown() override {
        SetHostExecutablePath("");
        ClearScriptedDialog();
        // With an error_code the removal cannot throw, so a leftover file does not turn a passed
        // test into a failed one.
        std::error_code ignored;
        fs::remove_all(base, ignored);
    }

    // The harness's exit code; its output is kept for the failure message.
    int Run(const fs::path& drawing, const std::string& script, int deleteMode, const fs::path& out) {
        // A new registry for each run means that no option stored by an earlier run can steer this
        // one. The guard is declared after the registry it refers to, so it is destroyed first.
        MemoryRegistry registry;
        RegistryBackendGuard guard{registry};
        // Steps left over from an earlier run are dropped first, so the step queued next is the
        // one this run's dialog meets.
        ClearScriptedDialog();
        QueueDialogStep(ScriptedDialogStep{{kDialogOk, deleteMode}, {}});
        // Both captures must be ended before the next call, because gtest allows one capture of a
        // stream at a time.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // The callback ignores its arguments and returns the Startup linked into this test, so no
        // module is loaded from disk.
        const int code = sim::RunHarness({drawing.string(), "--run", script, "--out", out.string()},
                                         [](const std::string&, std::string&) { return &Startup; });
        output = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        return code;
    }

    fs::path base;
    std::string output;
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
        // The drawing written here is the input of the three delete runs below, so a failure ends
        // the test at once. Those runs write to another file, so each mode starts from the same
        // drawn state.
        ASSERT_EQ(Run(entry.path(), "start; pick all; confirm", -1, drawn), sim::kExitOk) << output;
        EXPECT_EQ(output.find("contract:"), std::string::npos) << output;
        // The create pass ends with a summary that starts with "-.", so finding it shows that the
        // pass ran as far as its report.
        EXPECT_NE(output.find("message: -."), std::string::npos) << output;
        for (const int mode : {0, 1, 2}) {
            SCOPED_TRACE("delete mode " + std::to_string(mode));
            EXPECT_EQ(Run(drawn, "start; pick all; confirm; pick all; event 0", mode, base / "left.json"), sim::kExitOk)
                << output;
            EXPECT_EQ(output.find("contract:"), std::string::npos) << output;
        }
    }
    // Without this count an empty samples folder would pass, as the loop would check nothing.
    EXPECT_GE(samples, 2);
}

} // namespace
