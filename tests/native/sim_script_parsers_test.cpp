// The three script parsers (--run, --ui, --input) read scripts the same
// way: ';' or line ends between commands, @FILE for a file's content, and a
// folder given as @FOLDER refused rather than run as an empty script.
#include "sim/host/input_script.h"
#include "sim/host/script.h"
#include "sim/host/ui_script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <unistd.h>

namespace {

// Each parser as "how many commands, or the error".
using Parser = std::function<bool(const std::string&, size_t&, std::string&)>;

struct NamedParser {
    const char* name;
    Parser parse;
    const char* command; // one valid command
};

const NamedParser kParsers[] = {
    {"run",
     [](const std::string& s, size_t& n, std::string& e) {
         std::vector<sim::ScriptCommand> c;
         const bool ok = sim::ParseScript(s, c, e);
         n = c.size();
         return ok;
     },
     "pick all"},
    {"ui",
     [](const std::string& s, size_t& n, std::string& e) {
         std::vector<sim::UiCommand> c;
         const bool ok = sim::ParseUiScript(s, c, e);
         n = c.size();
         return ok;
     },
     "click 12007"},
    {"input",
     [](const std::string& s, size_t& n, std::string& e) {
         std::vector<sim::InputCommand> c;
         const bool ok = sim::ParseInputScript(s, c, e);
         n = c.size();
         return ok;
     },
     "click 10 20"},
};

class ScriptParsers : public ::testing::TestWithParam<NamedParser> {
  protected:
    void SetUp() override {
        mFolder = std::filesystem::temp_directory_path() /
                  ("vortane_scripts_" + std::string(GetParam().name) + "_" + std::to_string(::getpid()));
        std::filesystem::create_directories(mFolder);
    }
    void TearDown() override { std::filesystem::remove_all(mFolder); }
    std::filesystem::path mFolder;
};

TEST_P(ScriptParsers, SemicolonsLineEndsAndBlanksSeparateTheSameCommands) {
    const std::string one = GetParam().command;
    const struct {
        std::string script;
        size_t commands;
    } cases[] = {
        {one, 1},
        {one + ";" + one, 2},
        {one + "\n" + one + "\n", 2},
        {one + "\r\n" + one + "\r\n", 2},
        {"\n ; " + one + " ;\n\n; " + one, 2},
        {"", 0},
        {" ;\n ", 0},
        {"\t;\r \t\r\n", 0}, // blanks alone are no command, whichever blanks
    };
    for (const auto& c : cases) {
        size_t n = 99;
        std::string error;
        EXPECT_TRUE(GetParam().parse(c.script, n, error)) << c.script << ": " << error;
        EXPECT_EQ(n, c.commands) << c.script;
    }
}

TEST_P(ScriptParsers, AnUnknownCommandIsNamedInTheError) {
    size_t n = 0;
    std::string error;
    EXPECT_FALSE(GetParam().parse(std::string(GetParam().command) + "\n  frobnicate 1 ", n, error));
    EXPECT_NE(error.find("frobnicate 1"), std::string::npos) << error;
}

TEST_P(ScriptParsers, AControlCharacterIsNamedAndShownEscapedInTheError) {
    const std::string one = GetParam().command;
    const struct {
        char c;
        const char* name;
    } cases[] = {{'\0', "NUL (0x00)"}, {'\x01', "SOH (0x01)"}, {'\b', "BS (0x08)"},   {'\v', "VT (0x0B)"},
                 {'\f', "FF (0x0C)"},  {'\x1B', "ESC (0x1B)"}, {'\x1F', "US (0x1F)"}, {'\x7F', "DEL (0x7F)"}};
    for (const auto& c : cases) {
        std::string script = one + ";" + one;
        script.insert(script.size() - 1, 1, c.c);
        std::string command = one;
        command.insert(command.size() - 1, 1, c.c);
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c.c));
        std::string echo = one;
        echo.insert(echo.size() - 1, escaped);
        size_t n = 0;
        std::string error;
        EXPECT_FALSE(GetParam().parse(script, n, error)) << c.name;
        EXPECT_NE(error.find(echo), std::string::npos) << error;
        EXPECT_TRUE(error.ends_with(": holds the control character " + std::string(c.name))) << error;
        EXPECT_EQ(error.find('\0'), std::string::npos) << "the message is whole text, with no NUL to cut it";
    }
}

TEST_P(ScriptParsers, AMegabyteCommandIsEchoedCutToAReadableLengthWithItsSize) {
    const std::string huge(1 << 20, 'x');
    size_t n = 0;
    std::string error;
    EXPECT_FALSE(GetParam().parse(std::string(GetParam().command) + ";" + huge, n, error));
    EXPECT_NE(error.find(std::string(sim::kScriptEchoBytes, 'x') + "... (1048576 bytes)"), std::string::npos) << error;
    EXPECT_LT(error.size(), 300u);
    // A cut never splits a character: 63 bytes of x, then the Korean syllable's three bytes are kept or dropped whole.
    const std::string korean = std::string(63, 'x') + "\xEA\xB0\x80" + huge; // U+AC00 in UTF-8
    EXPECT_FALSE(GetParam().parse(korean, n, error));
    EXPECT_NE(error.find(std::string(63, 'x') + "... ("), std::string::npos) << error;
}

TEST(ScriptEcho, ShortCommandsAreShownWholeLongOnesCutWithTheirLength) {
    EXPECT_EQ(sim::ScriptEcho(""), "");
    EXPECT_EQ(sim::ScriptEcho("pick all"), "pick all");
    EXPECT_EQ(sim::ScriptEcho(std::string(64, 'a')), std::string(64, 'a'));
    EXPECT_EQ(sim::ScriptEcho(std::string(65, 'a')), std::string(64, 'a') + "... (65 bytes)");
    EXPECT_EQ(sim::ScriptEcho(std::string("a\0b\tc", 5)), "a\\x00b\\x09c");
    EXPECT_EQ(sim::ScriptControlCharacter("text 1 a\tb\r"), "");
    EXPECT_EQ(sim::ScriptControlCharacter(std::string("a\0\x01", 3)), "the control character NUL (0x00)");
}

TEST_P(ScriptParsers, AtFileGivesTheFilesContentAndAFolderOrAMissingFileIsAnError) {
    const std::string one = GetParam().command;
    const std::filesystem::path file = mFolder / "s.txt";
    std::ofstream(file, std::ios::binary) << one << "\r\n" << one << "\n";
    std::string script;
    std::string error;
    ASSERT_TRUE(sim::LoadScriptOption("@" + file.string(), script, error)) << error;
    size_t n = 0;
    EXPECT_TRUE(GetParam().parse(script, n, error)) << error;
    EXPECT_EQ(n, 2u);

    EXPECT_FALSE(sim::LoadScriptOption("@" + mFolder.string(), script, error));
    EXPECT_EQ(error, mFolder.string() + ": is a folder, not a script file");
    EXPECT_FALSE(sim::LoadScriptOption("@" + (mFolder / "none").string(), script, error));
    EXPECT_EQ(error, (mFolder / "none").string() + ": cannot read the script file");

    // Without '@' the option is the script itself.
    ASSERT_TRUE(sim::LoadScriptOption(one, script, error));
    EXPECT_EQ(script, one);
}

INSTANTIATE_TEST_SUITE_P(All, ScriptParsers, ::testing::ValuesIn(kParsers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UiScript, CommandsKeepWhatTheAutomationNeeds) {
    std::vector<sim::UiCommand> commands;
    std::string error;
    ASSERT_TRUE(sim::ParseUiScript("text 12019 two words ; key esc; key A; check 12009 1; wait 20", commands, error))
        << error;
    ASSERT_EQ(commands.size(), 5u);
    EXPECT_EQ(commands[0].verb, "text");
    EXPECT_EQ(commands[0].id, 12019);
    EXPECT_EQ(commands[0].value, "two words");
    EXPECT_EQ(commands[1].virtualKey, 0x1Bu); // VK_ESCAPE, whatever the case
    EXPECT_EQ(commands[2].virtualKey, static_cast<unsigned>('A'));
}

TEST(ScriptWait, TenMinutesIsTheLongestWait) {
    std::vector<sim::UiCommand> ui;
    std::vector<sim::InputCommand> input;
    std::string error;
    EXPECT_TRUE(sim::ParseUiScript("wait 0; wait 600000", ui, error)) << error;
    EXPECT_TRUE(sim::ParseInputScript("wait 0; wait 600000", input, error)) << error;
    ASSERT_EQ(input.size(), 2u);
    EXPECT_EQ(input[1].number, 600000);
}

TEST(UiScript, RefusalsNameTheCommandAndWhy) {
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"ok now", "'ok now': takes no arguments"},
        {"click", "'click': needs one control id"},
        {"click 1 2", "'click 1 2': needs one control id"},
        {"text x", "'text x': needs a control id"},
        {"check 5 2", "'check 5 2': needs a control id and 0 or 1"},
        {"key NOPE", "'key NOPE': unknown key name"},
        {"shot", "'shot': needs a file name"},
        {"wait -1", "'wait -1': needs milliseconds, 0 to 600000 (ten minutes)"},
        {"wait 600001", "'wait 600001': needs milliseconds, 0 to 600000 (ten minutes)"},
        {"wait 2147483647", "'wait 2147483647': needs milliseconds, 0 to 600000 (ten minutes)"},
        {"jump", "'jump': unknown command"},
    };
    for (const auto& c : cases) {
        std::vector<sim::UiCommand> commands;
        std::string error;
        EXPECT_FALSE(sim::ParseUiScript(c.script, commands, error)) << c.script;
        EXPECT_EQ(error, c.error);
    }
}

TEST(UiScript, RealInputCommandsCarryTheControlAndTheKeysHeld) {
    std::vector<sim::UiCommand> commands;
    std::string error;
    ASSERT_TRUE(
        sim::ParseUiScript("mousedblclick 12030; key shift+LEFT; key SHIFT+CTRL+home; key RIGHT", commands, error))
        << error;
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_EQ(commands[0].verb, "mousedblclick");
    EXPECT_EQ(commands[0].id, 12030);
    EXPECT_EQ(commands[1].virtualKey, 0x25u); // VK_LEFT
    EXPECT_EQ(commands[1].modifiers, 1u);
    EXPECT_EQ(commands[2].virtualKey, 0x24u); // VK_HOME
    EXPECT_EQ(commands[2].modifiers, 3u);
    EXPECT_EQ(commands[3].modifiers, 0u) << "a plain key goes as messages";
    for (const char* script : {"mouseclick", "mouseclick 1 2", "key SHIFT+", "key SHIFT+NOPE"}) {
        EXPECT_FALSE(sim::ParseUiScript(script, commands, error)) << script;
        EXPECT_EQ(error.rfind(std::string("'") + script + "': ", 0), 0u) << error;
    }
}

TEST(InputScript, CommandsCarryDrawingCoordinatesKeysAndFiles) {
    std::vector<sim::InputCommand> commands;
    std::string error;
    ASSERT_TRUE(sim::ParseInputScript("drag 1 2.5 -3 4e1\nwheel 5 6 -3\nkey ctrl+a\nshot out/a b.png", commands, error))
        << error;
    ASSERT_EQ(commands.size(), 4u);
    using Kind = sim::InputCommand::Kind;
    EXPECT_EQ(commands[0].kind, Kind::Drag);
    EXPECT_DOUBLE_EQ(commands[0].v[3], 40.0);
    EXPECT_EQ(commands[1].kind, Kind::Wheel);
    EXPECT_EQ(commands[1].number, -3);
    EXPECT_EQ(commands[2].key, sim::InputKey::SelectAll);
    EXPECT_EQ(commands[3].file, "out/a b.png");
}

TEST(InputScript, RefusalsNameTheCommandAndWhy) {
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"drag 1 2 3", "'drag 1 2 3': expected drag X1 Y1 X2 Y2"},
        {"click 1 nan", "'click 1 nan': \"nan\" is not a number"},
        {"wheel 1 2 0", "'wheel 1 2 0': expected wheel X Y N with N notches, 1 to 50 in or -1 to -50 out"},
        {"wheel 1 2 51", "'wheel 1 2 51': expected wheel X Y N with N notches, 1 to 50 in or -1 to -50 out"},
        {"key SPACE", "'key SPACE': expected key RETURN, ESCAPE, CTRL+A, F or HOME"},
        {"wait", "'wait': expected wait MS with MS from 0 to 600000 (ten minutes)"},
        {"wait -1", "'wait -1': expected wait MS with MS from 0 to 600000 (ten minutes)"},
        {"wait 600001", "'wait 600001': expected wait MS with MS from 0 to 600000 (ten minutes)"},
        {"wait 2147483647", "'wait 2147483647': expected wait MS with MS from 0 to 600000 (ten minutes)"},
        {"close now", "'close now': takes no arguments"},
    };
    for (const auto& c : cases) {
        std::vector<sim::InputCommand> commands;
        std::string error;
        EXPECT_FALSE(sim::ParseInputScript(c.script, commands, error)) << c.script;
        EXPECT_EQ(error, c.error);
    }
}

} // namespace
