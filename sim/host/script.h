// The harness's scripts (--run, --ui, --input): commands separated by ';'
// or line ends, given on the command line or as @FILE. Here the --run
// commands and what the three parsers share.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct ScriptCommand {
    enum class Kind { Start, PickAll, PickSegment, PickBox, Event, Confirm };
    Kind kind = Kind::Start;
    int number = 0;               // segment id or event code
    double box[4] = {0, 0, 0, 0}; // x1 y1 x2 y2
    std::string text;             // the command as written, trimmed
};

// One command; false with error naming it when it does not parse.
bool ParseScriptCommand(std::string_view text, ScriptCommand& command, std::string& error);
// Splits and parses a whole script; blank commands are skipped.
bool ParseScript(std::string_view script, std::vector<ScriptCommand>& commands, std::string& error);
// The commands' texts, trimmed, blanks left out.
std::vector<std::string> SplitScript(std::string_view script);

// The script an option gives: its text, or for @FILE the file's content.
// False with error "FILE: ..." when the file cannot be read or is a folder.
bool LoadScriptOption(const std::string& option, std::string& script, std::string& error);

// Pieces the parsers share: the text without blanks at either end,
// blank-separated words, whole numbers, finite numbers, names compared
// without regard to ASCII case.
std::string_view ScriptTrim(std::string_view text);
std::vector<std::string> ScriptWords(std::string_view text);
bool ScriptInteger(std::string_view word, int& out);
bool ScriptNumber(std::string_view word, double& out);
bool SameName(std::string_view a, std::string_view b);

// The first control character of a command, named: "the control character
// NUL (0x00)"; empty when it has none. Tab and CR are blanks (line ends
// separate commands), every other control character is refused.
std::string ScriptControlCharacter(std::string_view text);
// A command as messages show it: control characters as \xNN, and a long
// one cut after kScriptEchoBytes bytes with its length noted.
constexpr size_t kScriptEchoBytes = 64;
std::string ScriptEcho(std::string_view text);
// "'COMMAND': why", the command as messages show it (the --ui and --input form).
std::string ScriptError(std::string_view command, std::string_view why);
// "script command \"COMMAND\": why", the --run form.
std::string RunScriptError(std::string_view command, std::string_view why);
// wait MS: whole milliseconds from 0 to kScriptWaitLimitMs (ten minutes).
constexpr int kScriptWaitLimitMs = 600000;
bool ScriptWaitMs(std::string_view word, int& ms);

// Splits a script and parses each command with parseOne(text, command,
// error); stops at the first that does not parse. The one loop of all
// three parsers.
template <typename Command, typename ParseOne>
bool ParseEachCommand(std::string_view script, std::vector<Command>& commands, std::string& error, ParseOne parseOne) {
    commands.clear();
    for (const std::string& text : SplitScript(script)) {
        Command command;
        if (!parseOne(text, command, error)) {
            return false;
        }
        commands.push_back(std::move(command));
    }
    return true;
}

} // namespace sim
