/*
 * Parses the dialog automation's script into commands, checking only their form, not whether a
 * control or dialog exists. The verb is split off at the first space, takeId then consumes the
 * control id where the verb needs one, and what is left is the command's value or must be blank.
 * The first command that fails ends the parse.
 */
#include "sim/host/ui_script.h"
#include "sim/host/script.h"

#include <optional>
#include <utility>

namespace sim {
namespace {

struct KeyName {
    const char* name;
    unsigned vk; // Win32 virtual-key codes, which the automation sends
};

constexpr KeyName kKeys[] = {
    {"RETURN", 0x0D}, {"ENTER", 0x0D}, {"ESCAPE", 0x1B}, {"ESC", 0x1B},    {"SPACE", 0x20},
    {"TAB", 0x09},    {"UP", 0x26},    {"DOWN", 0x28},   {"LEFT", 0x25},   {"RIGHT", 0x27},
    {"HOME", 0x24},   {"END", 0x23},   {"BACK", 0x08},   {"DELETE", 0x2E},
};

// The listed names match in either case, but a single letter must be a capital: A is 0x41 as both
// character and key code, while a lower-case a is 0x61, the code of a number-pad key.
std::optional<unsigned> VirtualKeyOf(std::string_view name) {
    for (const KeyName& key : kKeys) {
        if (SameName(key.name, name)) {
            return key.vk;
        }
    }
    // Letters and digits are their own codes.
    if (name.size() == 1 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9'))) {
        return static_cast<unsigned>(name[0]);
    }
    return std::nullopt;
}

bool ParseUiCommand(const std::string& text, UiCommand& command, std::string& error) {
    command.source = text;
    const size_t space = text.find(' ');
    command.verb = text.substr(0, space);
    // A view into text, so what a command keeps of it must be copied, as the assignments to value
    // do.
    std::string_view rest = space == std::string::npos ? "" : std::string_view(text).substr(space + 1);
    // Moves rest past the id and exactly one space, so further blanks stay in the value: "text 12
    // ab" gives id 12 and the value " ab".
    const auto takeId = [&]() {
        const size_t gap = rest.find(' ');
        const std::string_view idText = ScriptTrim(rest.substr(0, gap));
        rest = gap == std::string::npos ? "" : rest.substr(gap + 1);
        return ScriptInteger(idText, command.id);
    };
    const auto fail = [&](const std::string& why) {
        error = ScriptError(text, why);
        return false;
    };
    if (const std::string control = ScriptControlCharacter(text); !control.empty()) {
        return fail("holds " + control);
    }
    const std::string& verb = command.verb;
    if (verb == "ok" || verb == "cancel" || verb == "close") {
        if (!ScriptTrim(rest).empty()) {
            return fail("takes no arguments");
        }
    } else if (verb == "click" || verb == "dblclick" || verb == "focus" || verb == "paste" || verb == "mouseclick" ||
               verb == "mousedblclick") {
        if (!takeId() || !ScriptTrim(rest).empty()) {
            return fail("needs one control id");
        }
    } else if (verb == "text" || verb == "type") {
        if (!takeId()) {
            return fail("needs a control id");
        }
        command.value = rest; // may be empty, may hold blanks
    } else if (verb == "check") {
        // takeId must run first, since it moves rest from the id to the 0 or 1.
        if (!takeId() || (ScriptTrim(rest) != "0" && ScriptTrim(rest) != "1")) {
            return fail("needs a control id and 0 or 1");
        }
        command.value = ScriptTrim(rest);
    } else if (verb == "key") {
        command.value = ScriptTrim(rest);
        std::string_view name = command.value;
        for (const auto& [prefix, bit] : {std::pair<std::string_view, unsigned>{"SHIFT+", 1}, {"CTRL+", 2}}) {
            // Each prefix is tried once, SHIFT+ before CTRL+: SHIFT+CTRL+A sets bits 1 and 2 and
            // leaves the name A. The size test leaves at least one character, so CTRL+ alone is
            // looked up as a name and refused.
            if (name.size() > prefix.size() && SameName(name.substr(0, prefix.size()), prefix)) {
                command.modifiers |= bit;
                name.remove_prefix(prefix.size());
            }
        }
        const std::optional<unsigned> vk = VirtualKeyOf(name);
        if (!vk) {
            return fail("unknown key name");
        }
        command.virtualKey = *vk;
    } else if (verb == "dump" || verb == "shot") {
        command.value = ScriptTrim(rest);
        if (command.value.empty()) {
            return fail("needs a file name");
        }
    } else if (verb == "wait") {
        // ms serves only the range check; the command keeps the number as text.
        int ms = 0;
        if (!ScriptWaitMs(ScriptTrim(rest), ms)) {
            return fail("needs milliseconds, 0 to " + std::to_string(kScriptWaitLimitMs) + " (ten minutes)");
        }
        command.value = ScriptTrim(rest);
    } else {
        return fail("unknown command");
    }
    return true;
}

} // namespace

bool ParseUiScript(std::string_view script, std::vector<UiCommand>& commands, std::string& error) {
    return ParseEachCommand(script, commands, error, ParseUiCommand);
}

} // namespace sim
