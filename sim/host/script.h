// The harness's command script: commands separated by ';' or line feeds.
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

} // namespace sim
