// The host library's calls over the simulated drawing: control, events,
// messages and the selection here, holes, figures and segments in
// veklib_drawing_calls.cpp. Each appends one
// trace line: the call, its arguments and its result. Arguments are given
// as a text or as a function making it, called only while the trace is on.
#include "sim/host/veklib_trace.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <type_traits>

using sim::CurrentHost;
using sim::Host;

using namespace sim::veklib_trace;

namespace {

// The two setters share one contract (a callback, an empty text) and one trace.
template <typename Function> int TraceSetter(const char* name, Function function, const char* which, const char* text) {
    CheckCallback(name, reinterpret_cast<const void*>(function), which);
    CheckEmptyText(name, text);
    return Traced(name, Fn(function) + ", " + Quoted(text), 0);
}

} // namespace

// Each call checks its arguments against the contract, acts, then traces:
// the calls read alike by design, one per entry point.
extern "C" {

int VekCtlRegisterVekLib2(VekReadyFunc ready, VekPreStartFunc preStart, VekNoOpFunc third, intptr_t startupArg) {
    const char* const name = __func__;
    return Guarded(name, [&] {
        Host& host = CurrentHost();
        CheckCallback(name, reinterpret_cast<const void*>(ready), "ready function");
        CheckCallback(name, reinterpret_cast<const void*>(preStart), "pre-start function");
        CheckCallback(name, reinterpret_cast<const void*>(third), "third callback");
        if (host.startupArg) {
            if (!host.inStartup) {
                Violation(name, "called outside Startup", "the module registers from Startup");
            } else if (++host.registrations > 1) {
                Violation(name, "called a second time", "the module registers once");
            }
            if (startupArg != *host.startupArg) {
                Violation(name, "4th argument " + Hex(startupArg),
                          "Startup's 4th argument unchanged at full width, " + Hex(*host.startupArg));
            }
        }
        host.registeredReady = ready;
        host.currentReady = ready;
        host.preStart = preStart;
        host.noOp = third;
        host.registeredArg = startupArg;
        // One at a time: the names are numbered in order of appearance.
        std::string args = Fn(ready);
        args += ", " + Fn(preStart);
        args += ", " + Fn(third);
        args += ", " + Hex(startupArg);
        return Traced(name, args, host.registerResult);
    });
}

int VekCtlSetExecuteFunc(VekExecuteFunc execute, const char* text) {
    const char* const name = __func__;
    return Guarded(name, [&] {
        CurrentHost().execute = execute;
        return TraceSetter(name, execute, "execute function", text);
    });
}

int VekCtlSetReadyFunc(VekReadyFunc ready, const char* text) {
    const char* const name = __func__;
    return Guarded(name, [&] {
        CurrentHost().currentReady = ready;
        CurrentHost().readyInstalled = true;
        return TraceSetter(name, ready, "ready function", text);
    });
}

int VekEvtSetEventMask(int mask) {
    const char* const name = __func__;
    return Guarded(name, [&] {
        if (mask != kVekPickEventMask) {
            Violation(name, "mask " + std::to_string(mask), std::to_string(kVekPickEventMask));
        }
        CurrentHost().eventMask = mask;
        return Traced(name, std::to_string(mask), 0);
    });
}

int VekEvtSetObject(PickObject* object) {
    const char* const name = __func__;
    return Guarded(name, [&] {
        const std::string holePick =
            std::to_string(kVekHolePickKind) + ", " + std::to_string(kVekHolePickFilter) + ", 0, 0";
        if (object == nullptr) {
            return RefuseNull(name, "pick object", "a PickObject of " + holePick);
        }
        for (int i = 0; i < 4; ++i) {
            if (object->value[i] != kVekHolePick.value[i]) {
                Violation(
                    name, "pick object value " + std::to_string(i + 1) + " is " + std::to_string(object->value[i]),
                    holePick + " (value " + std::to_string(i + 1) + ": " + std::to_string(kVekHolePick.value[i]) + ")");
            }
        }
        Host& host = CurrentHost();
        host.pickObject = *object;
        host.pickArmed = true;
        // A new pick object starts a pick of its own: no filter from an earlier one.
        host.compare = nullptr;
        const std::string args = std::to_string(object->value[0]) + ", " + std::to_string(object->value[1]) + ", " +
                                 std::to_string(object->value[2]) + ", " + std::to_string(object->value[3]);
        return Traced(name, args, 0);
    });
}

int VekEvtSetCompareFunction(VekCompareFunc compare) {
    const char* const name = __func__;
    return Guarded(name, [&] {
        CheckCallback(name, reinterpret_cast<const void*>(compare), "compare function");
        CurrentHost().compare = compare;
        return Traced(name, Fn(compare), 0);
    });
}

int VekMsgPutMessage(const char* text) {
    const char* const name = __func__;
    return Guarded(name, [&] { return PrintLine(name, "prompt: ", text); });
}

int VekMsgPutCursorMessage(const char* text) {
    const char* const name = __func__;
    return Guarded(name, [&] { return PrintLine(name, "cursor: ", text); });
}

int VekDlgMessageBox(const char* text) {
    const char* const name = __func__;
    return Guarded(name, [&] {
        CheckText(name, text);
        Host& host = CurrentHost();
        for (const Host::OpenList& list : host.openLists) {
            Violation(name, "selection list " + std::to_string(list.handle) + " is still open",
                      "the list is closed before the summary box");
        }
        host.messageBoxShown = true;
        if (text == nullptr) {
            return Traced(name, "null", -1);
        }
        const std::string printable = Printable(text);
        host.Print("message: " + printable);
        int result = 1;
        if (host.onMessageBox) {
            result = host.onMessageBox(sim::Cp949ToUtf8(text));
        }
        return Traced(name, Quoted(text), result);
    });
}

int VekIddClearSysIdData() {
    const char* const name = __func__;
    return Guarded(name, [&] {
        CurrentHost().selection.clear();
        return Traced(name, "", 0);
    });
}

intptr_t VekIddOpenSelIdData(int kind) {
    const char* const name = __func__;
    return Guarded(name, [&]() -> intptr_t {
        if (kind != 1) {
            Violation(name, "argument " + std::to_string(kind), "1");
        }
        Host& host = CurrentHost();
        const intptr_t handle = host.nextListHandle++;
        host.openLists.push_back({handle, 0});
        return Traced(name, std::to_string(kind), handle);
    });
}

namespace {
int FetchEntry(const char* name, intptr_t list, SelectionEntry* entry, bool head) {
    Host& host = CurrentHost();
    const auto open = std::find_if(host.openLists.begin(), host.openLists.end(),
                                   [&](const Host::OpenList& l) { return l.handle == list; });
    if (open == host.openLists.end()) {
        Violation(name, "list handle " + std::to_string(list) + " is not open",
                  "a handle VekIddOpenSelIdData returned and not yet closed");
    }
    if (entry == nullptr) {
        Violation(name, "entry buffer is null", "a SelectionEntry of 24 bytes");
    }
    if (open == host.openLists.end() || entry == nullptr) {
        return Traced(
            name, [&] { return std::to_string(list) + (entry == nullptr ? ", null" : ", (not open)"); }, -1);
    }
    if (head) {
        open->next = 0;
    }
    if (open->next >= host.selection.size()) {
        return Traced(
            name, [&] { return std::to_string(list) + ", end"; }, -1);
    }
    *entry = host.selection[open->next++];
    host.handedSelectionEntries.StartBatch();
    host.handedSelectionEntries.Add(entry->segment, entry->second);
    return Traced(
        name, [&] { return std::to_string(list) + ", " + Pair(entry->segment, entry->second); }, 0);
}

} // namespace

int VekIddGetHeadSelIdData(intptr_t list, SelectionEntry* entry) {
    const char* const name = __func__;
    return Guarded(name, [&] { return FetchEntry(name, list, entry, true); });
}

int VekIddGetNextSelIdData(intptr_t list, SelectionEntry* entry) {
    const char* const name = __func__;
    return Guarded(name, [&] { return FetchEntry(name, list, entry, false); });
}

int VekIddCloseSelIdData(intptr_t list) {
    const char* const name = __func__;
    return Guarded(name, [&] {
        Host& host = CurrentHost();
        const auto args = [&] { return std::to_string(list); };
        const auto open = std::find_if(host.openLists.begin(), host.openLists.end(),
                                       [&](const Host::OpenList& l) { return l.handle == list; });
        if (open == host.openLists.end()) {
            const std::string error = "error: selection list " + std::to_string(list) + " closed but not open";
            host.errors.push_back(error);
            host.Trace("# " + error);
            return Traced(name, args, -1);
        }
        host.openLists.erase(open);
        return Traced(name, args, 0);
    });
}

} // extern "C"
