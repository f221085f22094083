/*
 * Compares two export lists as text: VekLibSim.def must equal VekLib.def plus one final
 * SimHostMain line.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string ReadSource(const std::string& relative) {
    // This file lives in tests/native below the source root.
    const std::string here = __FILE__;
    const std::string root = here.substr(0, here.rfind("/tests/native/"));
    std::ifstream in(root + "/" + relative);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SimExports, VekLibDllExportsTheHostCallsAndTheHarnessEntryOnly) {
    const std::string host = ReadSource("host/VekLib.def");
    const std::string sim = ReadSource("sim/win/VekLibSim.def");
    // An unopened file reads as empty, so this tells a wrong path from a real difference.
    ASSERT_FALSE(host.empty());
    EXPECT_EQ(sim, host + "    SimHostMain\n");
}

} // namespace
