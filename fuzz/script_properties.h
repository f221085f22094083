// The properties every script parser of the host must keep on arbitrary
// text: what it accepts reads the same with line ends for semicolons and
// when its commands are written out one a line (each command then passes
// check); what it refuses, it refuses naming a command of the script, as
// messages show commands (control characters escaped, long ones cut).
#pragma once

#include "sim/host/script.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline void Require(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

template <typename Command, typename Parse, typename Same, typename Check>
void RequireScriptProperties(const uint8_t* data, size_t size, Parse parse, Same same, Check check) {
    const std::string script(reinterpret_cast<const char*>(data), size);
    std::vector<Command> commands;
    std::string error;
    const bool ok = parse(script, commands, error);

    std::string lines = script;
    std::replace(lines.begin(), lines.end(), ';', '\n');
    std::vector<Command> again;
    std::string againError;
    Require(parse(lines, again, againError) == ok);
    if (!ok) {
        Require(error == againError);
        Require(error.size() > 2 && error[0] == '\'' && error.rfind("': ") != std::string::npos);
        const std::string named = error.substr(1, error.rfind("': ") - 1);
        const std::vector<std::string> texts = sim::SplitScript(script);
        Require(
            std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return sim::ScriptEcho(t) == named; }));
        Require(named.size() <= sim::kScriptEchoBytes * 4 + 32);
        return;
    }
    Require(again.size() == commands.size());
    std::string written;
    for (size_t i = 0; i < commands.size(); ++i) {
        Require(same(commands[i], again[i]));
        check(commands[i]);
        written += commands[i].source + "\n";
    }
    std::vector<Command> reread;
    Require(parse(written, reread, error));
    Require(reread.size() == commands.size());
    for (size_t i = 0; i < commands.size(); ++i) {
        Require(same(commands[i], reread[i]));
    }
}
