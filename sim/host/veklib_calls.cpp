// The host library's calls over the simulated drawing. Each appends one
// trace line: the call, its arguments and its result. Arguments are given
// as a text or as a function making it, called only while the trace is on.
#include "host/VekLib.h"
#include "sim/host/host.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <type_traits>

using sim::CurrentHost;
using sim::Host;

namespace {

std::string Num(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.10g", value);
    return buffer;
}

std::string Hex(intptr_t value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "0x%" PRIx64, static_cast<uint64_t>(value));
    return buffer;
}

// A text as printed: UTF-8 on one line, a line feed as the two characters \n.
std::string Printable(const char* cp949) {
    std::string out;
    for (const char c : sim::Cp949ToUtf8(cp949)) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            out += c;
        }
    }
    return out;
}

std::string Quoted(const char* cp949) {
    if (cp949 == nullptr) {
        return "null";
    }
    std::string out = "\"";
    for (const char c : Printable(cp949)) {
        if (c == '"') {
            out += "\\\"";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string Pair(int first, int second) {
    std::string out = "{";
    out += std::to_string(first);
    out += ", ";
    out += std::to_string(second);
    out += '}';
    return out;
}

template <typename Function> std::string Fn(Function function) {
    return CurrentHost().CallbackName(reinterpret_cast<const void*>(function));
}

std::string FigureText(const FigureRecord* figure) {
    if (figure == nullptr) {
        return "null";
    }
    std::string out = std::to_string(figure->type);
    const int used = figure->type == kVekCircle ? 3 : 4;
    for (int i = 0; i < used; ++i) {
        out += ' ';
        out += Num(figure->v[i]);
    }
    return "{" + out + "}";
}

template <typename Args, typename Result> Result Traced(const char* name, const Args& args, Result result) {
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
template <typename Body> auto Guarded(const char* name, Body body) noexcept -> decltype(body()) {
    try {
        return body();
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
void Violation(const char* call, const std::string& what, std::string_view contract) {
    CurrentHost().Violation(call, what, contract);
}

void CheckCallback(const char* call, const void* function, const char* which) {
    if (function == nullptr) {
        Violation(call, std::string(which) + " is null", std::string(*which == 'e' ? "an " : "a ") + which);
    }
}

void CheckEmptyText(const char* call, const char* text) {
    if (text == nullptr || *text != '\0') {
        Violation(call, "text " + Quoted(text), "an empty text");
    }
}

void CheckText(const char* call, const char* text) {
    if (text == nullptr) {
        Violation(call, "text is null", "a zero-terminated text");
    }
}

// Drawing ends with the summary box: nothing may follow it in the same callback.
void CheckNotAfterSummary(const char* call) {
    const Host& host = CurrentHost();
    if (host.callbackDepth > 0 && host.messageBoxShown) {
        Violation(call, "called after the message box", "nothing is drawn after the summary");
    }
}

// The module's own segments are those it created (they carry their creation
// arguments); the segment is the one the call itself looked up.
void CheckModuleSegment(const char* call, int segmentId, const sim::Segment* segment) {
    if (segment == nullptr || !segment->created) {
        Violation(call, "segment " + std::to_string(segmentId) + " is none the module created",
                  "the id VekSgmCreateSegment returned");
    }
}

// owner: the segment holding the figure, as the call looked it up.
void CheckModuleFigure(const char* call, int figureId, const sim::Segment* owner) {
    if (owner == nullptr || !owner->created) {
        Violation(call, "figure " + std::to_string(figureId) + " is none the module created",
                  "the id of a figure the module created");
    }
}

void CheckFigureRecord(const char* call, const FigureRecord* figure) {
    if (figure == nullptr) {
        Violation(call, "figure record is null", "a FigureRecord");
    } else if (figure->type != kVekLine && figure->type != kVekCircle) {
        Violation(call, "figure type " + std::to_string(figure->type), "1 (line) or 2 (circle)");
    }
}

int PrintLine(const char* name, const char* prefix, const char* text) {
    CheckText(name, text);
    if (text == nullptr) {
        return Traced(name, "null", -1);
    }
    CurrentHost().Print(prefix + Printable(text));
    return Traced(name, Quoted(text), 0);
}

} // namespace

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
        CheckCallback(name, reinterpret_cast<const void*>(execute), "execute function");
        CheckEmptyText(name, text);
        CurrentHost().execute = execute;
        return Traced(name, Fn(execute) + ", " + Quoted(text), 0);
    });
}

int VekCtlSetReadyFunc(VekReadyFunc ready, const char* text) {
    const char* const name = __func__;
    return Guarded(name, [&] {
        CheckCallback(name, reinterpret_cast<const void*>(ready), "ready function");
        CheckEmptyText(name, text);
        CurrentHost().currentReady = ready;
        CurrentHost().readyInstalled = true;
        return Traced(name, Fn(ready) + ", " + Quoted(text), 0);
    });
}

int VekEvtSetEventMask(int mask) {
    const char* const name = __func__;
    return Guarded(name, [&] {
        if (mask != 32) {
            Violation(name, "mask " + std::to_string(mask), "32");
        }
        CurrentHost().eventMask = mask;
        return Traced(name, std::to_string(mask), 0);
    });
}

int VekEvtSetObject(PickObject* object) {
    const char* const name = __func__;
    return Guarded(name, [&] {
        if (object == nullptr) {
            Violation(name, "pick object is null", "a PickObject of 16, 65538, 0, 0");
            return Traced(name, "null", -1);
        }
        constexpr int32_t kHolePick[4] = {16, 65538, 0, 0};
        for (int i = 0; i < 4; ++i) {
            if (object->value[i] != kHolePick[i]) {
                Violation(
                    name, "pick object value " + std::to_string(i + 1) + " is " + std::to_string(object->value[i]),
                    "16, 65538, 0, 0 (value " + std::to_string(i + 1) + ": " + std::to_string(kHolePick[i]) + ")");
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
    host.handedSelectionEntries.insert(Host::PairKey(entry->segment, entry->second));
    return Traced(
        name,
        [&] {
            return std::to_string(list) + ", {" + std::to_string(entry->segment) + ", " +
                   std::to_string(entry->second) + "}";
        },
        0);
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

int VekHolGetHoleId(ElementRef* element) {
    const char* const name = __func__;
    return Guarded(name, [&] {
        if (element == nullptr) {
            Violation(name, "element is null", "an ElementRef");
            return Traced(name, "null", -1);
        }
        // The module hands the selection entry over swapped: {element, segment}.
        const int elementId = element->first;
        const int segmentId = element->second;
        const auto args = [&] { return Pair(elementId, segmentId); };
        Host& host = CurrentHost();
        if (host.handedSelectionEntries.count(Host::PairKey(segmentId, elementId)) == 0) {
            Violation(name, "element " + Pair(elementId, segmentId) + " is no selection entry handed out",
                      "a selection entry's two numbers swapped, {second number, segment number}");
        }
        sim::Segment* owner = nullptr;
        if (host.drawing.FindFigure(elementId, &owner) == nullptr || owner->id != segmentId) {
            return Traced(name, args, -1);
        }
        const sim::Hole* hole = host.drawing.FindHoleOfSegment(segmentId);
        return Traced(name, args, hole != nullptr ? hole->id : -1);
    });
}

int VekHolGetHoleData(int holeId, HoleRecord* record) {
    const char* const name = __func__;
    return Guarded(name, [&] {
        Host& host = CurrentHost();
        const sim::Hole* hole = host.drawing.FindHole(holeId);
        if (record == nullptr) {
            Violation(name, "record is null", "a HoleRecord of 96 bytes");
        }
        if (record == nullptr || hole == nullptr || hole->fault == "read") {
            return Traced(
                name, [&] { return std::to_string(holeId); }, -1);
        }
        host.AllocateHoleRecord(*record, *hole);
        return Traced(
            name,
            [&] {
                return std::to_string(holeId) + ", {status " + std::to_string(record->status) + ", " +
                       std::to_string(record->itemCount) + " items}";
            },
            0);
    });
}

int VekHoleFreeHoleData(HoleRecord* record) {
    const char* const name = __func__;
    return Guarded(name, [&] {
        if (record == nullptr) {
            Violation(name, "record is null", "the HoleRecord VekHolGetHoleData filled");
            return Traced(name, "null", -1);
        }
        return Traced(name, "record", CurrentHost().FreeHoleRecord(*record) ? 0 : -1);
    });
}

int VekHolGetHoleSegmentId(int holeId, HoleSegmentEntry* entries, int capacity) {
    const char* const name = __func__;
    return Guarded(name, [&] {
        const auto args = [&] { return std::to_string(holeId) + ", " + std::to_string(capacity); };
        if (capacity != 20) {
            Violation(name, "capacity " + std::to_string(capacity), "20");
        }
        if (entries == nullptr) {
            Violation(name, "entry buffer is null", "a buffer of 20 HoleSegmentEntry");
        }
        Host& host = CurrentHost();
        const sim::Hole* hole = host.drawing.FindHole(holeId);
        if (hole == nullptr || hole->fault == "segments" || (entries == nullptr && capacity > 0)) {
            return Traced(name, args, -1);
        }
        const int count = std::min(static_cast<int>(hole->segments.size()), std::max(capacity, 0));
        for (int i = 0; i < count; ++i) {
            entries[i].value[0] = hole->segments[i];
            entries[i].value[1] = hole->id;
            host.handedSegmentEntries.insert(Host::PairKey(entries[i].value[0], entries[i].value[1]));
        }
        return Traced(name, args, count);
    });
}

int VekFigGetFigure2(HoleSegmentEntry* entry, FigureRecord* records, int capacity) {
    const char* const name = __func__;
    return Guarded(name, [&] {
        if (entry == nullptr) {
            Violation(name, "entry is null", "an entry VekHolGetHoleSegmentId filled");
            return Traced(name, "null", 0);
        }
        const int segmentId = entry->value[0];
        const int second = entry->value[1];
        const auto args = [&] { return Pair(segmentId, second) + ", " + std::to_string(capacity); };
        if (CurrentHost().handedSegmentEntries.count(Host::PairKey(segmentId, second)) == 0) {
            Violation(name, "entry " + Pair(segmentId, second) + " was never handed out",
                      "an entry VekHolGetHoleSegmentId filled, passed back unchanged");
        }
        if (capacity != 100) {
            Violation(name, "capacity " + std::to_string(capacity), "100");
        }
        if (records == nullptr) {
            Violation(name, "record buffer is null", "a buffer of 100 FigureRecord");
        }
        const sim::Segment* segment = CurrentHost().drawing.FindSegment(segmentId);
        if (segment == nullptr || segment->fault == "figures" || (records == nullptr && capacity > 0)) {
            return Traced(name, args, 0);
        }
        if (segment->figures.empty() || segment->fault == "nofigures") {
            return Traced(name, args, -1);
        }
        const int count = std::min(static_cast<int>(segment->figures.size()), std::max(capacity, 0));
        for (int i = 0; i < count; ++i) {
            const sim::Figure& figure = segment->figures[i];
            records[i] = FigureRecord{};
            records[i].type = figure.type;
            std::copy(std::begin(figure.v), std::end(figure.v), records[i].v);
        }
        return Traced(name, args, count);
    });
}

int VekSgmCreateSegment(int a, int b) {
    const char* const name = __func__;
    return Guarded(name, [&] {
        CheckNotAfterSummary(name);
        if (a != 0 || b != 0) {
            Violation(name, "arguments " + std::to_string(a) + ", " + std::to_string(b), "0, 0");
        }
        Host& host = CurrentHost();
        sim::Segment segment;
        segment.id = host.NewId();
        segment.created = std::make_pair(a, b);
        const int id = host.drawing.AddSegment(std::move(segment)).id;
        return Traced(
            name, [&] { return std::to_string(a) + ", " + std::to_string(b); }, id);
    });
}

namespace {

sim::Figure FigureFrom(const FigureRecord& record, int id) {
    sim::Figure figure;
    figure.id = id;
    figure.type = record.type;
    std::copy(record.v, record.v + 4, figure.v);
    return figure;
}

} // namespace

int VekFigCreateFigure(int segmentId, FigureRecord* figure) {
    const char* const name = __func__;
    return Guarded(name, [&] {
        Host& host = CurrentHost();
        const auto args = [&] { return std::to_string(segmentId) + ", " + FigureText(figure); };
        CheckNotAfterSummary(name);
        sim::Segment* segment = host.drawing.FindSegment(segmentId);
        CheckModuleSegment(name, segmentId, segment);
        CheckFigureRecord(name, figure);
        if (segment == nullptr || figure == nullptr) {
            return Traced(name, args, -1);
        }
        const int id = host.NewId();
        // NewId reads the drawing's index but never moves a segment: the pointer stays good.
        segment->figures.push_back(FigureFrom(*figure, id));
        host.drawing.NoteFigure(id, segmentId);
        return Traced(name, args, id);
    });
}

int VekFigInsertFigure(int previousFigureId, FigureRecord* figure) {
    const char* const name = __func__;
    return Guarded(name, [&] {
        Host& host = CurrentHost();
        const auto args = [&] { return std::to_string(previousFigureId) + ", " + FigureText(figure); };
        CheckNotAfterSummary(name);
        sim::Segment* segment = nullptr;
        size_t previous = 0;
        const bool found = host.drawing.FindFigure(previousFigureId, &segment, &previous) != nullptr;
        CheckModuleFigure(name, previousFigureId, found ? segment : nullptr);
        CheckFigureRecord(name, figure);
        if (figure == nullptr || !found) {
            return Traced(name, args, -1);
        }
        const int id = host.NewId();
        segment->figures.insert(segment->figures.begin() + static_cast<std::ptrdiff_t>(previous) + 1,
                                FigureFrom(*figure, id));
        host.drawing.NoteFigure(id, segment->id);
        return Traced(name, args, id);
    });
}

int VekFigSetLineType2(int figureId, LineAttribute* attribute) {
    const char* const name = __func__;
    return Guarded(name, [&] {
        CheckNotAfterSummary(name);
        sim::Segment* owner = nullptr;
        sim::Figure* figure = CurrentHost().drawing.FindFigure(figureId, &owner);
        CheckModuleFigure(name, figureId, figure != nullptr ? owner : nullptr);
        if (attribute == nullptr) {
            Violation(name, "pen record is null", "a LineAttribute");
            return Traced(
                name, [&] { return std::to_string(figureId) + ", null"; }, -1);
        }
        if (attribute->one != 1) {
            Violation(name, "pen record field at 20 is " + std::to_string(attribute->one), "1");
        }
        const auto args = [&] {
            return std::to_string(figureId) + ", {color " + std::to_string(attribute->color) + ", linetype " +
                   std::to_string(attribute->lineType) + ", " + std::to_string(attribute->one) + "}";
        };
        if (figure == nullptr) {
            return Traced(name, args, -1);
        }
        figure->color = attribute->color;
        figure->linetype = attribute->lineType;
        figure->penflag = attribute->one;
        return Traced(name, args, 0);
    });
}

int VekSgmChangeLayer(int segmentId, int layer) {
    const char* const name = __func__;
    return Guarded(name, [&] {
        const auto args = [&] { return std::to_string(segmentId) + ", " + std::to_string(layer); };
        CheckNotAfterSummary(name);
        sim::Segment* segment = CurrentHost().drawing.FindSegment(segmentId);
        CheckModuleSegment(name, segmentId, segment);
        if (segment == nullptr) {
            return Traced(name, args, -1);
        }
        segment->layer = layer;
        return Traced(name, args, 0);
    });
}

int VekSgmSetAttribute(int segmentId, int number, AttributeValue* value) {
    const char* const name = __func__;
    return Guarded(name, [&] {
        const auto args = [&] {
            std::string text = std::to_string(segmentId) + ", " + std::to_string(number);
            if (value == nullptr) {
                return text + ", null";
            }
            return text + ", {" + std::to_string(value->kind) + ", " + Quoted(value->text) + "}";
        };
        CheckNotAfterSummary(name);
        sim::Segment* segment = CurrentHost().drawing.FindSegment(segmentId);
        CheckModuleSegment(name, segmentId, segment);
        if (value == nullptr) {
            Violation(name, "attribute record is null", "an AttributeValue of kind 2 with a text");
            return Traced(name, args, -1);
        }
        if (value->kind != kVekAttributeText) {
            Violation(name, "attribute kind " + std::to_string(value->kind), "2 (text)");
        }
        CheckText(name, value->text);
        // Text attributes are the only kind this host keeps.
        if (segment == nullptr || value->kind != kVekAttributeText || value->text == nullptr) {
            return Traced(name, args, -1);
        }
        const std::string_view text = value->text;
        segment->attributes[number] = sim::IsAscii(text) ? std::string(text) : sim::Cp949ToUtf8(text);
        segment->nullAttributes.erase(number);
        return Traced(name, args, 0);
    });
}

int VekSgmGetAttribute(int segmentId, int number, AttributeValue* value) {
    const char* const name = __func__;
    return Guarded(name, [&] {
        Host& host = CurrentHost();
        const auto args = [&] { return std::to_string(segmentId) + ", " + std::to_string(number); };
        sim::Segment* segment = host.drawing.FindSegment(segmentId);
        if (segment == nullptr) {
            Violation(name, "segment " + std::to_string(segmentId) + " does not exist",
                      "a segment of the drawing (none is asked about once deleted)");
        }
        if (value == nullptr) {
            Violation(name, "attribute record is null", "an AttributeValue to fill");
        }
        if (segment == nullptr || value == nullptr) {
            return Traced(name, args, -1);
        }
        if (segment->nullAttributes.count(number) != 0) {
            value->kind = kVekAttributeText;
            value->text = nullptr;
            return Traced(
                name, [&] { return args() + ", {2, null}"; }, 0);
        }
        const auto found = segment->attributes.find(number);
        if (found == segment->attributes.end()) {
            return Traced(name, args, -1);
        }
        value->kind = kVekAttributeText;
        value->text = host.AttributeText(segmentId, number, found->second);
        return Traced(
            name, [&] { return args() + ", {2, " + Quoted(value->text) + "}"; }, 0);
    });
}

int VekElmGetType(int element) {
    const char* const name = __func__;
    return Guarded(name, [&] {
        const sim::Figure* figure = CurrentHost().drawing.FindFigure(element);
        return Traced(
            name, [&] { return std::to_string(element); }, figure != nullptr ? figure->type : -1);
    });
}

int VekElmGetSegment(int element) {
    const char* const name = __func__;
    return Guarded(name, [&] {
        sim::Segment* owner = nullptr;
        CurrentHost().drawing.FindFigure(element, &owner);
        return Traced(
            name, [&] { return std::to_string(element); }, owner != nullptr ? owner->id : -1);
    });
}

int VekSgmDeleteSegment(int segmentId) {
    const char* const name = __func__;
    return Guarded(name, [&] {
        Host& host = CurrentHost();
        const auto args = [&] { return std::to_string(segmentId); };
        // Marks the slot only, and the holes forget the segment: a pass of
        // deletes never moves the rest of the drawing.
        if (!host.drawing.RemoveSegment(segmentId)) {
            Violation(name, "segment " + std::to_string(segmentId) + " does not exist",
                      "a segment of the drawing, deleted once");
            return Traced(name, args, -1);
        }
        host.ForgetSegment(segmentId);
        return Traced(name, args, 0);
    });
}

} // extern "C"
