// What the host calls share, for their two files (veklib_calls.cpp and
// veklib_drawing_calls.cpp): the trace line, the guard that keeps failures
// from unwinding into the module, and the contract checks.
#pragma once

#include "host/VekLib.h"
#include "sim/host/host.h"

#include <cinttypes>
#include <cstdio>
#include <type_traits>

namespace sim::veklib_trace {

inline std::string Num(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.10g", value);
    return buffer;
}

inline std::string Hex(intptr_t value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "0x%" PRIx64, static_cast<uint64_t>(value));
    return buffer;
}

// A text as printed: UTF-8 on one line, a line feed as the two characters \n.
inline std::string Printable(const char* cp949) {
    std::string out;
    for (const char c : sim::Cp949ToUtf8(cp949)) {
        out += c == '\n' ? "\\n" : c == '\r' ? "\\r" : std::string_view(&c, 1);
    }
    return out;
}

inline std::string Quoted(const char* cp949) {
    if (cp949 == nullptr) {
        return "null";
    }
    std::string out = "\"";
    for (const char c : Printable(cp949)) {
        out += c == '"' ? "\\\"" : std::string_view(&c, 1);
    }
    return out + "\"";
}

inline std::string Pair(int first, int second) {
    std::string out = "{";
    out += std::to_string(first);
    out += ", ";
    out += std::to_string(second);
    out += '}';
    return out;
}

template <typename Function> inline std::string Fn(Function function) {
    return CurrentHost().CallbackName(reinterpret_cast<const void*>(function));
}

inline std::string FigureText(const FigureRecord* figure) {
    if (figure == nullptr) {
        return "null";
    }
    std::string out = std::to_string(figure->type);
    const int used = figure->type == kVekCircle ? 3 : 4;
    for (int i = 0; i < used; ++i) {
        out += ' ' + Num(figure->v[i]);
    }
    return "{" + out + "}";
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

inline void CheckCallback(const char* call, const void* function, const char* which) {
    if (function == nullptr) {
        Violation(call, std::string(which) + " is null", std::string(*which == 'e' ? "an " : "a ") + which);
    }
}

inline void CheckText(const char* call, const char* text) {
    if (text == nullptr) {
        Violation(call, "text is null", "a zero-terminated text");
    }
}

// Drawing ends with the summary box: nothing may follow it in the same callback.
inline void CheckNotAfterSummary(const char* call) {
    const Host& host = CurrentHost();
    if (host.callbackDepth > 0 && host.messageBoxShown) {
        Violation(call, "called after the message box", "nothing is drawn after the summary");
    }
}

// The segment a drawing call acts on, checked: nothing drawn after the
// summary, and one of the module's own segments (those it created, which
// carry their creation arguments). nullptr when the drawing has none.
inline const sim::Segment* ModuleSegment(const char* call, int segmentId) {
    CheckNotAfterSummary(call);
    const sim::Segment* segment = CurrentHost().drawing.FindSegment(segmentId);
    if (segment == nullptr || !segment->created) {
        Violation(call, "segment " + std::to_string(segmentId) + " is none the module created",
                  "the id VekSgmCreateSegment returned");
    }
    return segment;
}

// The same for a figure: its owner, and its index there when asked for.
inline const sim::Figure* ModuleFigure(const char* call, int figureId, const sim::Segment*& owner,
                                       size_t* index = nullptr) {
    CheckNotAfterSummary(call);
    const sim::Figure* figure = CurrentHost().drawing.FindFigure(figureId, &owner, index);
    if (figure == nullptr || !owner->created) {
        Violation(call, "figure " + std::to_string(figureId) + " is none the module created",
                  "the id of a figure the module created");
    }
    return figure;
}

inline int PrintLine(const char* name, const char* prefix, const char* text) {
    CheckText(name, text);
    if (text == nullptr) {
        return Traced(name, -1, "null");
    }
    CurrentHost().Print(prefix + Printable(text));
    return Traced(name, 0, Quoted(text));
}

} // namespace sim::veklib_trace
