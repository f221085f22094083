/*
 * Turns the text of an input script into a list of commands without sending any input itself. The
 * shared loop in script.h cuts the script at ';' and line ends and hands each trimmed piece to the
 * parser here, which tells the command by its first word and fills the fields that word calls for.
 * The first piece that does not parse ends the run, with an error quoting it.
 */
#include "sim/host/input_script.h"
#include "sim/host/script.h"

#include <cstdlib>

namespace sim {
namespace {

struct KeyName {
    const char* name;
    InputKey key;
};

// Only keys the window acts on: each one finishes exactly one action.
constexpr KeyName kInputKeys[] = {
    {"RETURN", InputKey::Confirm},     {"ENTER", InputKey::Confirm},    {"ESCAPE", InputKey::ClearSelection},
    {"ESC", InputKey::ClearSelection}, {"CTRL+A", InputKey::SelectAll}, {"F", InputKey::Fit},
    {"HOME", InputKey::Fit},
};

bool ParseInputCommand(const std::string& text, InputCommand& command, std::string& error) {
    command = InputCommand{};
    command.source = text;
    // Holds at least one word: the loop passes only non-blank text, and trimming and splitting
    // agree on what a blank is, so words.at(0) below finds the verb.
    std::vector<std::string> words = ScriptWords(text);
    const auto fail = [&](const std::string& why) {
        error = ScriptError(text, why);
        return false;
    };
    if (const std::string control = ScriptControlCharacter(text); !control.empty()) {
        return fail("holds " + control);
    }
    const std::string& verb = words.at(0);
    // Expects exactly count numbers after the verb, hence count + 1 words, and stores them in
    // order from v[0]. form is only for the error text.
    const auto numbers = [&](size_t count, const char* form) {
        if (words.size() != count + 1) {
            return fail(std::string("expected ") + form);
        }
        for (size_t i = 0; i < count; ++i) {
            if (!ScriptNumber(words[i + 1], command.v[i])) {
                return fail("\"" + words[i + 1] + "\" is not a number");
            }
        }
        return true;
    };
    using Kind = InputCommand::Kind;
    const std::pair<const char*, Kind> drags[] = {
        {"drag", Kind::Drag}, {"rdrag", Kind::RightDrag}, {"mdrag", Kind::MiddleDrag}};
    for (const auto& [name, kind] : drags) {
        if (verb == name) {
            command.kind = kind;
            return numbers(4, (std::string(name) + " X1 Y1 X2 Y2").c_str());
        }
    }
    if (verb == "click" || verb == "rclick") {
        command.kind = verb == "click" ? Kind::Click : Kind::RightClick;
        return numbers(2, (verb + " X Y").c_str());
    }
    if (verb == "wheel") {
        command.kind = Kind::Wheel;
        if (words.size() != 4 || !ScriptInteger(words[3], command.number) || command.number == 0 ||
            std::abs(command.number) > 50) {
            return fail("expected wheel X Y N with N notches, 1 to 50 in or -1 to -50 out");
        }
        // The notch count is already stored, so it is dropped to leave the three words that
        // numbers(2, ...) checks for: wheel 10 20 -3 gives number -3 and v 10, 20.
        words.pop_back();
        return numbers(2, "wheel X Y N");
    }
    if (verb == "key") {
        command.kind = Kind::Key;
        if (words.size() == 2) {
            for (const KeyName& key : kInputKeys) {
                if (SameName(key.name, words[1])) {
                    command.key = key.key;
                    return true;
                }
            }
        }
        return fail("expected key RETURN, ESCAPE, CTRL+A, F or HOME");
    }
    if (verb == "shot" || verb == "dump") {
        command.kind = verb == "shot" ? Kind::Shot : Kind::Dump;
        // Cuts the name from the raw text, not from words, so a name with blanks stays whole: shot
        // my view.png gives my view.png.
        const size_t start = text.find_first_not_of(" \t", verb.size());
        if (start == std::string::npos) {
            return fail("needs a file name");
        }
        command.file = text.substr(start);
        return true;
    }
    if (verb == "wait") {
        command.kind = Kind::Wait;
        if (words.size() != 2 || !ScriptWaitMs(words[1], command.number)) {
            return fail("expected wait MS with MS from 0 to " + std::to_string(kScriptWaitLimitMs) + " (ten minutes)");
        }
        return true;
    }
    if (verb == "close") {
        command.kind = Kind::Close;
        return words.size() == 1 || fail("takes no arguments");
    }
    return fail("unknown command (commands: drag, click, rclick, rdrag, mdrag, wheel, key, shot, dump, wait, close)");
}

} // namespace

// On failure commands keeps the ones parsed before the bad command, so look at the result first.
bool ParseInputScript(std::string_view script, std::vector<InputCommand>& commands, std::string& error) {
    return ParseEachCommand(script, commands, error, ParseInputCommand);
}

} // namespace sim
