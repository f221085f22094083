/*
 * Holds the building blocks of the script parsers and the parser of the --run commands. A script
 * option is first resolved to text, read from a file when it starts with '@'; SplitScript then
 * cuts the text into trimmed pieces, and ParseScriptCommand splits each piece into words and
 * checks them against the forms its verb allows. The functions keep no state between calls; those
 * that take an error parameter fill it when they return false.
 */
#include "sim/host/script.h"
#include "sim/host/files.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace sim {

std::string_view ScriptTrim(std::string_view text) {
    // Every blank the word splitter knows, so no command is blanks alone.
    constexpr std::string_view kBlanks = " \t\r\n\f\v";
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    // A non-blank was found above, so find_last_not_of cannot give npos. For "  ab " first is 2
    // and the last is 3, a length of 2. The result points into the caller's text, which must
    // outlive it.
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::vector<std::string> ScriptWords(std::string_view text) {
    std::vector<std::string> words;
    std::istringstream in{std::string(text)};
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

// The whole word must be used up: 12x stops at x and is refused, though out already holds 12. An
// empty word, a leading plus and a value too large for int are refused as well.
bool ScriptInteger(std::string_view word, int& out) {
    const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    return ec == std::errc() && ptr == word.data() + word.size();
}

bool ScriptNumber(std::string_view word, double& out) {
    const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    // from_chars also reads inf and nan, which isfinite turns away.
    return ec == std::errc() && ptr == word.data() + word.size() && std::isfinite(out);
}

bool SameName(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // With both ends given, equal reports names of different length as unequal instead of reading
    // past the shorter one.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) { return lower(x) == lower(y); });
}

std::string ScriptControlCharacter(std::string_view text) {
    static constexpr const char* kNames[32] = {
        "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "TAB", "LF",  "VT",  "FF", "CR", "SO", "SI",
        "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS", "GS", "RS", "US"};
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t' && c != '\r' && c != '\n') || byte == 0x7F) {
            char code[8];
            std::snprintf(code, sizeof code, "0x%02X", byte);
            // DEL is 0x7F, beyond the 32-entry table, so it is named before the table is indexed.
            return std::string("the control character ") + (byte == 0x7F ? "DEL" : kNames[byte]) + " (" + code + ")";
        }
    }
    return "";
}

std::string ScriptEcho(std::string_view text) {
    size_t shown = text.size();
    if (shown > kScriptEchoBytes) {
        // shown is below text.size() here, so text[shown] exists. Bytes of the form 10xxxxxx
        // continue a character: when a three-byte one starts at 63, byte 64 is such a byte and the
        // cut moves back to 63.
        shown = kScriptEchoBytes;
        // Not inside a UTF-8 sequence.
        while (shown > 0 && (static_cast<unsigned char>(text[shown]) & 0xC0) == 0x80) {
            --shown;
        }
    }
    std::string echo;
    for (const char c : text.substr(0, shown)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            echo += escaped;
        } else {
            echo += c;
        }
    }
    // The length is that of the text itself, not of the echo, where one control byte takes four
    // characters.
    if (shown < text.size()) {
        echo += "... (" + std::to_string(text.size()) + " bytes)";
    }
    return echo;
}

std::string ScriptError(std::string_view command, std::string_view why) {
    std::string error = "'";
    error += ScriptEcho(command);
    error += "': ";
    error += why;
    return error;
}

std::string RunScriptError(std::string_view command, std::string_view why) {
    return "script command \"" + ScriptEcho(command) + "\": " + std::string(why);
}

// ms is written even when the value is then refused as out of range, so use it only on true.
bool ScriptWaitMs(std::string_view word, int& ms) {
    return ScriptInteger(word, ms) && ms >= 0 && ms <= kScriptWaitLimitMs;
}

bool LoadScriptOption(const std::string& option, std::string& script, std::string& error) {
    if (option.empty() || option[0] != '@') {
        script = option;
        return true;
    }
    const std::string name = option.substr(1);
    const std::filesystem::path path = PathFromUtf8(name);
    std::error_code ec;
    // A folder opens as an empty stream on some systems: refused, not run as an empty script.
    if (std::filesystem::is_directory(path, ec)) {
        error = name + ": is a folder, not a script file";
        return false;
    }
    // Binary mode keeps the bytes as they are; the CR of a Windows line end is later trimmed off
    // as a blank.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = name + ": cannot read the script file";
        return false;
    }
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) {
        error = name + ": cannot read the script file";
        return false;
    }
    script = content.str();
    return true;
}

std::vector<std::string> SplitScript(std::string_view script) {
    std::vector<std::string> texts;
    size_t start = 0;
    // Runs one step past the last character, so the last command needs no separator after it. In
    // "start; pick all" the cuts come at 5 and 15. There is no quoting: a ';' separates even
    // inside a file name.
    for (size_t i = 0; i <= script.size(); ++i) {
        if (i == script.size() || script[i] == ';' || script[i] == '\n') {
            const std::string_view text = ScriptTrim(script.substr(start, i - start));
            if (!text.empty()) {
                texts.emplace_back(text);
            }
            start = i + 1;
        }
    }
    return texts;
}

bool ParseScriptCommand(std::string_view text, ScriptCommand& command, std::string& error) {
    command = ScriptCommand{};
    command.text = std::string(ScriptTrim(text));
    const std::vector<std::string> words = ScriptWords(command.text);
    const auto fail = [&](const std::string& why) {
        error = RunScriptError(command.text, why);
        return false;
    };
    if (const std::string control = ScriptControlCharacter(command.text); !control.empty()) {
        return fail("holds " + control);
    }
    // A direct caller may pass blank text, which the splitter would have dropped; words[0] below
    // relies on this check.
    if (words.empty()) {
        return fail("empty command");
    }
    const std::string& verb = words[0];
    if (verb == "start" || verb == "confirm") {
        if (words.size() != 1) {
            return fail("takes no arguments");
        }
        command.kind = verb == "start" ? ScriptCommand::Kind::Start : ScriptCommand::Kind::Confirm;
        return true;
    }
    if (verb == "event") {
        if (words.size() != 2 || !ScriptInteger(words[1], command.number)) {
            return fail("expected event N with an integer N");
        }
        command.kind = ScriptCommand::Kind::Event;
        return true;
    }
    if (verb == "pick") {
        if (words.size() == 2 && words[1] == "all") {
            command.kind = ScriptCommand::Kind::PickAll;
            return true;
        }
        if (words.size() >= 2 && words[1] == "segment") {
            if (words.size() != 3 || !ScriptInteger(words[2], command.number)) {
                return fail("expected pick segment N with a segment id N");
            }
            command.kind = ScriptCommand::Kind::PickSegment;
            return true;
        }
        if (words.size() >= 2 && words[1] == "box") {
            if (words.size() != 6) {
                return fail("expected pick box X1 Y1 X2 Y2");
            }
            // Words 2 to 5 hold the numbers, after pick and box. The corners are stored as given,
            // not sorted.
            for (int i = 0; i < 4; ++i) {
                if (!ScriptNumber(words[2 + i], command.box[i])) {
                    return fail("\"" + words[2 + i] + "\" is not a number");
                }
            }
            command.kind = ScriptCommand::Kind::PickBox;
            return true;
        }
        return fail("expected pick all, pick segment N or pick box X1 Y1 X2 Y2");
    }
    return fail("unknown command (commands: start, pick all, pick segment N, pick box X1 Y1 X2 Y2, event N, "
                "confirm)");
}

bool ParseScript(std::string_view script, std::vector<ScriptCommand>& commands, std::string& error) {
    return ParseEachCommand(script, commands, error, ParseScriptCommand);
}

} // namespace sim
