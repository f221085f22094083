/*
 * Runs the module's entry point against a simulated host and checks what it registers, what it
 * returns and which base folder it derives from the executable's path. Each case sets the host's
 * answer to the registration and the path, then calls Startup once. BaseFolder and the current
 * host are global state, so the fixture sets them before a case and puts them back after it.
 */
#include "master/host_folder_native.h"
#include "master/master.h"
#include "plugin/commands.h"
#include "sim/host/host.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace {

struct StartupCase {
    int registered;
    const char* executable;
    int result;
    const char* baseFolder;
};

// gtest finds this by argument type and uses it to name a failing case in words.
void PrintTo(const StartupCase& c, std::ostream* os) { *os << "registered " << c.registered << " at " << c.executable; }

class StartupTest : public testing::TestWithParam<StartupCase> {
  protected:
    sim::Host host;
    // Taken when the fixture is constructed, before SetUp clears the global.
    std::string savedBase = BaseFolder;

    void SetUp() override {
        sim::SetCurrentHost(&host);
        BaseFolder.clear();
    }
    void TearDown() override {
        sim::SetCurrentHost(nullptr);
        SetHostExecutablePath("");
        BaseFolder = savedBase;
    }
};

TEST_P(StartupTest, RegistersTheCallbacksAndSetsTheBaseFolderOnlyOnSuccess) {
    host.registerResult = GetParam().registered;
    SetHostExecutablePath(GetParam().executable);
    // Wider than 32 bits, so an argument cut to an int on its way to the host would not compare
    // equal.
    constexpr intptr_t kHostArg = 0x1234567890ABCDEFLL;
    EXPECT_EQ(Startup(11, 22, 33, kHostArg), GetParam().result);
    EXPECT_EQ(host.registeredReady, &CreateReady);
    EXPECT_EQ(host.preStart, &PreStart);
    EXPECT_EQ(host.noOp, &NoOpCallback);
    EXPECT_TRUE(host.violations.empty()) << testing::PrintToString(host.violations);
    EXPECT_EQ(host.registeredArg, kHostArg);
    EXPECT_EQ(BaseFolder, GetParam().baseFolder);
}

// The last two parts of the path are dropped: D:\Apps\Cad\Bin\cad.exe loses cad.exe and Bin and
// leaves D:\Apps\Cad, while C:\cad.exe has too few parts and gives an empty folder. Registration
// results 1 and 7 count as success, 0 and -5 as failure.
INSTANTIATE_TEST_SUITE_P(Registrations, StartupTest,
                         testing::Values(StartupCase{1, "D:\\Apps\\Cad\\Bin\\cad.exe", 0, "D:\\Apps\\Cad"},
                                         StartupCase{7, "C:\\Cad\\cad.exe", 0, "C:"},
                                         StartupCase{1, "C:\\cad.exe", 0, ""}, StartupCase{1, "cad.exe", 0, ""},
                                         StartupCase{0, "D:\\Apps\\Cad\\Bin\\cad.exe", -1, ""},
                                         StartupCase{-5, "D:\\Apps\\Cad\\Bin\\cad.exe", -1, ""}));

TEST(PreStartTest, AlwaysLetsTheCommandStartAndTheThirdCallbackDoesNothing) {
    sim::Host host;
    sim::SetCurrentHost(&host);
    EXPECT_EQ(PreStart(), 0);
    NoOpCallback();
    // An empty trace shows that neither callback made a call to the host.
    EXPECT_TRUE(host.trace.empty()) << testing::PrintToString(host.trace);
    sim::SetCurrentHost(nullptr);
}

} // namespace
