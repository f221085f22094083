// What the host calls of both files (veklib_calls.cpp and
// veklib_drawing_calls.cpp) share: texts as the trace shows them, the trace
// line, the guard that keeps failures from unwinding into the module, and
// the checks both make.
#pragma once

#include "host/VekLib.h"
#include "sim/host/host.h"

#include <string>
#include <string_view>
#include <type_traits>

namespace sim::veklib_trace {

// A text as printed: UTF-8 on one line, a line feed as the two characters
// \n; quoted, also a quote escaped.
inline std::string Printable(const char* cp949, bool quoted = false) {
    std::string out;
    for (const char c : sim::Cp949ToUtf8(cp949)) {
        out += c == '\n' ? "\\n" : c == '\r' ? "\\r" : c == '"' && quoted ? "\\\"" : std::string_view(&c, 1);
    }
    return out;
}

inline std::string Quoted(const char* cp949) {
    return cp949 == nullptr ? "null" : "\"" + Printable(cp949, true) + "\"";
}

inline std::string Pair(int first, int second) {
    return "{" + std::to_string(first) + ", " + std::to_string(second) + "}";
}

// One trace line, "name(args) = result". args is a text or a function
// making it, called only while the trace is on.
template <typename Args, typename Result> inline Result Traced(const char* name, Result result, const Args& args) {
    Host& host = CurrentHost();
    if (host.traceEnabled) {
        std::string line = name;
        line += '(';
        if constexpr (std::is_invocable_v<const Args&>) {
            line += args();
        } else {
            line += args;
        }
        line += ") = ";
        line += std::to_string(result);
        host.Trace(std::move(line));
    }
    return result;
}

// Nothing may unwind into the module: a failure inside the host is a -1.
// body(name) runs the call; name is the entry point's.
template <typename Body> inline auto Guarded(const char* name, Body body) noexcept -> decltype(body(name)) {
    try {
        return body(name);
    } catch (...) {
        try {
            CurrentHost().Trace(std::string(name) + ": internal error of the simulated host");
        } catch (...) {
        }
        return -1;
    }
}

// The contract checks. A call outside the contract is reported and then
// answered as before, so that a run shows every violation, not only the first.
inline void Violation(const char* call, const std::string& what, std::string_view contract) {
    CurrentHost().Violation(call, what, contract);
}

// A null where the call needs a record: reported, traced with "null" for
// its arguments, and answered with `result`.
inline int RefuseNull(const char* call, const char* what, std::string_view contract, int result = -1) {
    Violation(call, std::string(what) + " is null", contract);
    return Traced(call, result, "null");
}

inline void CheckText(const char* call, const char* text) {
    if (text == nullptr) {
        Violation(call, "text is null", "a zero-terminated text");
    }
}

} // namespace sim::veklib_trace
