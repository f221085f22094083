// The host library's calls over the simulated drawing: control, events,
// messages and the selection here, holes, figures and segments in
// veklib_drawing_calls.cpp. Each checks its arguments against the contract,
// acts, then appends one trace line: the call, its arguments and its result.
// They read alike by design, one per entry point.
#include "sim/host/veklib_trace.h"

#include <cinttypes>
#include <cstdio>
#include <vector>

using sim::CurrentHost;
using sim::Host;

using namespace sim::veklib_trace;

namespace {

// The value goes through uint64_t, so a negative argument prints as its 64-bit pattern: -1 becomes
// 0xffffffffffffffff, 18 characters, which fits the buffer.
std::string Hex(intptr_t value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "0x%" PRIx64, static_cast<uint64_t>(value));
    return buffer;
}

template <typename Function> std::string Fn(Function function) {
    return CurrentHost().CallbackName(reinterpret_cast<const void*>(function));
}

// The first letter of `which` picks the article: "execute function" gets "an ", "ready function"
// gets "a ". A null callback is only reported; the caller carries on with it.
template <typename Function> void CheckCallback(const char* call, Function function, const char* which) {
    if (function == nullptr) {
        Violation(call, std::string(which) + " is null", std::string(*which == 'e' ? "an " : "a ") + which);
    }
}

// The prefix goes only to the printed output, while the trace shows the bare text in quotes. A
// null text prints nothing and answers -1.
int PrintLine(const char* name, const char* prefix, const char* text) {
    CheckText(name, text);
    if (text == nullptr) {
        return Traced(name, -1, "null");
    }
    CurrentHost().Print(prefix + Printable(text));
    return Traced(name, 0, Quoted(text));
}

// The two setters share one contract (a callback, an empty text) and one trace.
template <typename Function> int TraceSetter(const char* name, Function function, const char* which, const char* text) {
    CheckCallback(name, function, which);
    // The null test comes first because the second half dereferences the text. Either violation
    // still ends in result 0.
    if (text == nullptr || *text != '\0') {
        Violation(name, "text " + Quoted(text), "an empty text");
    }
    return Traced(name, 0, Fn(function) + ", " + Quoted(text));
}

// Head and next differ only in the rewind. Both arguments are checked before the first return, so
// one call can report a closed handle and a null buffer together.
int FetchEntry(const char* name, intptr_t list, SelectionEntry* entry, bool head) {
    Host& host = CurrentHost();
    Host::OpenList* open = host.FindOpenList(list);
    if (open == nullptr) {
        Violation(name, "list handle " + std::to_string(list) + " is not open",
                  "a handle VekIddOpenSelIdData returned and not yet closed");
    }
    if (entry == nullptr) {
        Violation(name, "entry buffer is null", "a SelectionEntry of 24 bytes");
    }
    if (open == nullptr || entry == nullptr) {
        return Traced(name, -1, [&] { return std::to_string(list) + (entry == nullptr ? ", null" : ", (not open)"); });
    }
    if (head) {
        open->next = 0;
    }
    // The cursor runs over the live selection, not a copy made at opening. With two entries, head
    // returns index 0 and leaves the cursor at 1, next returns index 1, and a further next finds 2
    // >= 2 and answers -1 without touching the caller's entry.
    if (open->next >= host.selection.size()) {
        return Traced(name, -1, [&] { return std::to_string(list) + ", end"; });
    }
    *entry = host.selection[open->next++];
    // Remembers the pair as {segment, second}; VekHolGetHoleId looks up what the module passes it
    // in this same order.
    host.handedSelectionEntries.StartBatch();
    host.handedSelectionEntries.Add(entry->segment, entry->second);
    return Traced(name, 0, [&] { return std::to_string(list) + ", " + Pair(entry->segment, entry->second); });
}

} // namespace

extern "C" {

int VekCtlRegisterVekLib2(VekReadyFunc ready, VekPreStartFunc preStart, VekNoOpFunc third, intptr_t startupArg) {
    return Guarded(__func__, [&](const char* name) {
        Host& host = CurrentHost();
        CheckCallback(name, ready, "ready function");
        CheckCallback(name, preStart, "pre-start function");
        CheckCallback(name, third, "third callback");
        // Without a startup argument in the host, the checks on timing, count and argument are all
        // skipped.
        if (host.startupArg) {
            if (!host.inStartup) {
                // Only calls made inside Startup are counted: the first raises the count to 1, the
                // second to 2 and is reported.
                Violation(name, "called outside Startup", "the module registers from Startup");
            } else if (++host.registrations > 1) {
                Violation(name, "called a second time", "the module registers once");
            }
            if (startupArg != *host.startupArg) {
                Violation(name, "4th argument " + Hex(startupArg),
                          "Startup's 4th argument unchanged at full width, " + Hex(*host.startupArg));
            }
        }
        // Everything is stored even after a violation. Both ready fields start equal;
        // VekCtlSetReadyFunc later replaces only currentReady, so the registered function stays
        // known.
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
        // The answer is whatever the host was set up to return, independent of the violations
        // above.
        return Traced(name, host.registerResult, args);
    });
}

int VekCtlSetExecuteFunc(VekExecuteFunc execute, const char* text) {
    return Guarded(__func__, [&](const char* name) {
        CurrentHost().execute = execute;
        return TraceSetter(name, execute, "execute function", text);
    });
}

int VekCtlSetReadyFunc(VekReadyFunc ready, const char* text) {
    return Guarded(__func__, [&](const char* name) {
        CurrentHost().currentReady = ready;
        // Tells a ready function installed by this call from the one registration had already put
        // in currentReady.
        CurrentHost().readyInstalled = true;
        return TraceSetter(name, ready, "ready function", text);
    });
}

int VekEvtSetEventMask(int mask) {
    return Guarded(__func__, [&](const char* name) {
        if (mask != kVekPickEventMask) {
            Violation(name, "mask " + std::to_string(mask), std::to_string(kVekPickEventMask));
        }
        // A wrong mask is reported but still stored and answered with 0.
        CurrentHost().eventMask = mask;
        return Traced(name, 0, std::to_string(mask));
    });
}

int VekEvtSetObject(PickObject* object) {
    return Guarded(__func__, [&](const char* name) {
        const std::string holePick =
            std::to_string(kVekHolePickKind) + ", " + std::to_string(kVekHolePickFilter) + ", 0, 0";
        // Returns before any state changes, so a null object leaves an earlier pick and its filter
        // as they were.
        if (object == nullptr) {
            return RefuseNull(name, "pick object", "a PickObject of " + holePick);
        }
        std::string args;
        // Values are compared one at a time and numbered from 1, so an object with two wrong
        // values gives two violations, each naming its position.
        for (int i = 0; i < 4; ++i) {
            const std::string value = std::to_string(object->value[i]);
            const std::string number = std::to_string(i + 1);
            if (object->value[i] != kVekHolePick.value[i]) {
                Violation(name, "pick object value " + number + " is " + value,
                          holePick + " (value " + number + ": " + std::to_string(kVekHolePick.value[i]) + ")");
            }
            args += (i == 0 ? "" : ", ") + value;
        }
        Host& host = CurrentHost();
        host.pickObject = *object;
        host.pickArmed = true;
        // A new pick object starts a pick of its own: no filter from an earlier one.
        host.compare = nullptr;
        return Traced(name, 0, args);
    });
}

// Has to be called after VekEvtSetObject, which clears the filter; in the opposite order the
// function set here would be lost.
int VekEvtSetCompareFunction(VekCompareFunc compare) {
    return Guarded(__func__, [&](const char* name) {
        CheckCallback(name, compare, "compare function");
        CurrentHost().compare = compare;
        return Traced(name, 0, Fn(compare));
    });
}

int VekMsgPutMessage(const char* text) {
    return Guarded(__func__, [&](const char* name) { return PrintLine(name, "prompt: ", text); });
}

int VekMsgPutCursorMessage(const char* text) {
    return Guarded(__func__, [&](const char* name) { return PrintLine(name, "cursor: ", text); });
}

int VekDlgMessageBox(const char* text) {
    return Guarded(__func__, [&](const char* name) {
        CheckText(name, text);
        Host& host = CurrentHost();
        for (const Host::OpenList& list : host.openLists) {
            Violation(name, "selection list " + std::to_string(list.handle) + " is still open",
                      "the list is closed before the summary box");
        }
        // Set before the null test, so even a refused box counts as shown, and drawing calls later
        // in the same callback are reported.
        host.messageBoxShown = true;
        if (text == nullptr) {
            return Traced(name, -1, "null");
        }
        host.Print("message: " + Printable(text));
        // The handler gets the text in UTF-8 with its line breaks intact, unlike the printed line,
        // where they are escaped. With no handler the result is 1.
        const int result = host.onMessageBox ? host.onMessageBox(sim::Cp949ToUtf8(text)) : 1;
        return Traced(name, result, Quoted(text));
    });
}

// Leaves open lists open. Their cursors index the selection, so the next fetch on one reports the
// end until the selection is filled again.
int VekIddClearSysIdData() {
    return Guarded(__func__, [&](const char* name) {
        CurrentHost().selection.clear();
        return Traced(name, 0, "");
    });
}

intptr_t VekIddOpenSelIdData(int kind) {
    return Guarded(__func__, [&](const char* name) -> intptr_t {
        if (kind != 1) {
            Violation(name, "argument " + std::to_string(kind), "1");
        }
        Host& host = CurrentHost();
        // The counter only moves forward here, so a closed handle is not given out again by the
        // next open and its late use can be noticed. A wrong kind still opens a list.
        const intptr_t handle = host.nextListHandle++;
        host.openLists.push_back({handle, 0});
        return Traced(name, handle, std::to_string(kind));
    });
}

int VekIddGetHeadSelIdData(intptr_t list, SelectionEntry* entry) {
    return Guarded(__func__, [&](const char* name) { return FetchEntry(name, list, entry, true); });
}

int VekIddGetNextSelIdData(intptr_t list, SelectionEntry* entry) {
    return Guarded(__func__, [&](const char* name) { return FetchEntry(name, list, entry, false); });
}

int VekIddCloseSelIdData(intptr_t list) {
    return Guarded(__func__, [&](const char* name) {
        Host& host = CurrentHost();
        // erase_if returns how many lists it removed; 0 means the handle was never opened or was
        // closed before. That case is reported through Misuse instead of Violation and answers -1.
        if (std::erase_if(host.openLists, [&](const Host::OpenList& open) { return open.handle == list; }) == 0) {
            host.Misuse("error: selection list " + std::to_string(list) + " closed but not open");
            return Traced(name, -1, [&] { return std::to_string(list); });
        }
        return Traced(name, 0, [&] { return std::to_string(list); });
    });
}

} // extern "C"
