// The host library's calls on holes, figures and segments (see
// veklib_calls.cpp for the rest).
#include "sim/host/veklib_trace.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

using sim::CurrentHost;
using sim::Host;
using namespace sim::veklib_trace;

namespace {

// Ten significant digits without trailing zeros keep the trace short: 2.5 prints as 2.5, 100.0 as
// 100, and one third as 0.3333333333.
std::string Num(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.10g", value);
    return buffer;
}

std::string FigureText(const FigureRecord* figure) {
    if (figure == nullptr) {
        return "null";
    }
    std::string out = std::to_string(figure->type);
    // A circle uses three of the four values, so the fourth is left out of the trace. A line of
    // type 1 with values 0, 0, 10, 5 reads "{1 0 0 10 5}".
    const int used = figure->type == kVekCircle ? 3 : 4;
    for (int i = 0; i < used; ++i) {
        out += ' ' + Num(figure->v[i]);
    }
    return "{" + out + "}";
}

std::string ValueText(const AttributeValue* value) {
    return value == nullptr ? "null" : "{" + std::to_string(value->kind) + ", " + Quoted(value->text) + "}";
}

// Drawing ends with the summary box: nothing may follow it in the same callback.
void CheckNotAfterSummary(const char* call) {
    const Host& host = CurrentHost();
    // The flag counts only while a callback is running, so calls made outside one are not
    // reported.
    if (host.callbackDepth > 0 && host.messageBoxShown) {
        Violation(call, "called after the message box", "nothing is drawn after the summary");
    }
}

// The segment a drawing call acts on, checked: nothing drawn after the
// summary, and one of the module's own segments (those it created, which
// carry their creation arguments). nullptr when the drawing has none.
const sim::Segment* ModuleSegment(const char* call, int segmentId) {
    CheckNotAfterSummary(call);
    const sim::Segment* segment = CurrentHost().drawing.FindSegment(segmentId);
    // A segment that exists but was not created by the module is reported and still returned, so
    // the caller goes on to act on it. Only an unknown id gives nullptr, which callers must test
    // for.
    if (segment == nullptr || !segment->created) {
        Violation(call, "segment " + std::to_string(segmentId) + " is none the module created",
                  "the id VekSgmCreateSegment returned");
    }
    return segment;
}

// The same for a figure: its owner, and its index there when asked for.
const sim::Figure* ModuleFigure(const char* call, int figureId, const sim::Segment*& owner, size_t* index = nullptr) {
    CheckNotAfterSummary(call);
    const sim::Figure* figure = CurrentHost().drawing.FindFigure(figureId, &owner, index);
    // The owner may be read only once a figure was found; the order of this test keeps a null
    // owner from being dereferenced.
    if (figure == nullptr || !owner->created) {
        Violation(call, "figure " + std::to_string(figureId) + " is none the module created",
                  "the id of a figure the module created");
    }
    return figure;
}

// The buffer of a call that fills records of `type`: `contract` of them, as capacity says.
void CheckBuffer(const char* call, const void* buffer, const char* what, int capacity, int contract, const char* type) {
    // Capacity and pointer are checked independently, so one call can report both. Nothing is
    // refused here; the caller still has to handle a null buffer and a capacity that is too small
    // or negative.
    if (capacity != contract) {
        Violation(call, "capacity " + std::to_string(capacity), std::to_string(contract));
    }
    if (buffer == nullptr) {
        Violation(call, std::string(what) + " buffer is null", "a buffer of " + std::to_string(contract) + " " + type);
    }
}

// What the two calls that add a figure share once each has found and
// checked its place: segment (null if none) and index, named by `where`.
int AddFigure(const char* name, int where, const sim::Segment* segment, size_t index, const FigureRecord* record) {
    // An unknown type is reported but the figure is added all the same; only a null record or a
    // missing segment stops the call.
    if (record == nullptr) {
        Violation(name, "figure record is null", "a FigureRecord");
    } else if (record->type != kVekLine && record->type != kVekCircle) {
        Violation(name, "figure type " + std::to_string(record->type), "1 (line) or 2 (circle)");
    }
    const auto args = [&] { return std::to_string(where) + ", " + FigureText(record); };
    if (segment == nullptr || record == nullptr) {
        return Traced(name, -1, args);
    }
    Host& host = CurrentHost();
    sim::Figure figure;
    // The id is taken after the refusals above, so a refused call uses none up.
    figure.id = host.NewId();
    figure.type = record->type;
    // All four values are copied whatever the type, although the trace shows three for a circle.
    std::copy(record->v, record->v + 4, figure.v);
    host.drawing.AddFigure(segment->id, index, figure);
    return Traced(name, figure.id, args);
}

} // namespace

extern "C" {

int VekHolGetHoleId(ElementRef* element) {
    return Guarded(__func__, [&](const char* name) {
        if (element == nullptr) {
            return RefuseNull(name, "element", "an ElementRef");
        }
        // The module hands the selection entry over swapped: {element, segment}.
        const int elementId = element->first;
        const int segmentId = element->second;
        const auto args = [&] { return Pair(elementId, segmentId); };
        Host& host = CurrentHost();
        // The handed-out pairs are kept as {segment, second}, so the numbers are turned back for
        // the lookup: an entry {7, 42} arrives here as {42, 7} and is looked up as (7, 42).
        if (!host.handedSelectionEntries.Contains(segmentId, elementId)) {
            Violation(name, "element " + Pair(elementId, segmentId) + " is no selection entry handed out",
                      "a selection entry's two numbers swapped, {second number, segment number}");
        }
        const sim::Segment* owner = nullptr;
        // The figure must exist and also lie in the segment named beside it. A mismatch answers
        // -1, as does a segment that belongs to no hole further down.
        if (host.drawing.FindFigure(elementId, &owner) == nullptr || owner->id != segmentId) {
            return Traced(name, -1, args);
        }
        const sim::Hole* hole = host.drawing.FindHoleOfSegment(segmentId);
        return Traced(name, hole != nullptr ? hole->id : -1, args);
    });
}

int VekHolGetHoleData(int holeId, HoleRecord* record) {
    return Guarded(__func__, [&](const char* name) {
        Host& host = CurrentHost();
        const sim::Hole* hole = host.drawing.FindHole(holeId);
        if (record == nullptr) {
            Violation(name, "record is null", "a HoleRecord of 96 bytes");
        }
        // An unknown hole is answered with -1 but is no violation, unlike a null record. The fault
        // "read" makes an existing hole fail the same way.
        if (record == nullptr || hole == nullptr || hole->fault == "read") {
            return Traced(name, -1, [&] { return std::to_string(holeId); });
        }
        // Fills the caller's record, which the module gives back through VekHoleFreeHoleData. The
        // trace below reads status and item count from it, so it has to come afterwards.
        host.AllocateHoleRecord(*record, *hole);
        return Traced(name, 0, [&] {
            return std::to_string(holeId) + ", {status " + std::to_string(record->status) + ", " +
                   std::to_string(record->itemCount) + " items}";
        });
    });
}

int VekHoleFreeHoleData(HoleRecord* record) {
    return Guarded(__func__, [&](const char* name) {
        if (record == nullptr) {
            return RefuseNull(name, "record", "the HoleRecord VekHolGetHoleData filled");
        }
        // The host decides whether the record may be freed; a refusal becomes -1.
        return Traced(name, CurrentHost().FreeHoleRecord(*record) ? 0 : -1, "record");
    });
}

int VekHolGetHoleSegmentId(int holeId, HoleSegmentEntry* entries, int capacity) {
    return Guarded(__func__, [&](const char* name) {
        const auto args = [&] { return std::to_string(holeId) + ", " + std::to_string(capacity); };
        CheckBuffer(name, entries, "entry", capacity, kVekHoleSegmentCapacity, "HoleSegmentEntry");
        Host& host = CurrentHost();
        const sim::Hole* hole = host.drawing.FindHole(holeId);
        // A null buffer is refused only when there is room to fill: with capacity 0 the count
        // below is 0 and nothing is written.
        if (hole == nullptr || hole->fault == "segments" || (entries == nullptr && capacity > 0)) {
            return Traced(name, -1, args);
        }
        // The result is the number of entries written, not the number the hole has. Five segments
        // with capacity 3 give 3; a negative capacity is raised to 0 so that the loop does not
        // run.
        const int count = std::min(static_cast<int>(hole->segments.size()), std::max(capacity, 0));
        host.handedSegmentEntries.StartBatch();
        for (int i = 0; i < count; ++i) {
            entries[i].value[0] = hole->segments[i];
            entries[i].value[1] = hole->id;
            // Records each {segment, hole} pair so that VekFigGetFigure2 can tell an entry passed
            // back unchanged from an invented or altered one.
            host.handedSegmentEntries.Add(entries[i].value[0], entries[i].value[1]);
        }
        return Traced(name, count, args);
    });
}

int VekFigGetFigure2(HoleSegmentEntry* entry, FigureRecord* records, int capacity) {
    return Guarded(__func__, [&](const char* name) {
        if (entry == nullptr) {
            // Answers 0 where the other calls refuse with -1, because -1 has a meaning of its own
            // in this call.
            return RefuseNull(name, "entry", "an entry VekHolGetHoleSegmentId filled", 0);
        }
        const int segmentId = entry->value[0];
        const int second = entry->value[1];
        const auto args = [&] { return Pair(segmentId, second) + ", " + std::to_string(capacity); };
        if (!CurrentHost().handedSegmentEntries.Contains(segmentId, second)) {
            Violation(name, "entry " + Pair(segmentId, second) + " was never handed out",
                      "an entry VekHolGetHoleSegmentId filled, passed back unchanged");
        }
        CheckBuffer(name, records, "record", capacity, kVekSegmentFigureCapacity, "FigureRecord");
        const sim::Segment* segment = CurrentHost().drawing.FindSegment(segmentId);
        // Failure is 0 here: an unknown segment, the fault "figures" or a missing buffer. A
        // segment that was found but holds no figures gives -1 just below, so the two cases stay
        // distinct.
        if (segment == nullptr || segment->fault == "figures" || (records == nullptr && capacity > 0)) {
            return Traced(name, 0, args);
        }
        if (segment->figures.empty() || segment->fault == "nofigures") {
            return Traced(name, -1, args);
        }
        const int count = std::min(static_cast<int>(segment->figures.size()), std::max(capacity, 0));
        for (int i = 0; i < count; ++i) {
            const sim::Figure& figure = segment->figures[i];
            // Resets the record first, so that no field keeps what the caller's buffer held
            // before.
            records[i] = FigureRecord{};
            records[i].type = figure.type;
            std::copy(std::begin(figure.v), std::end(figure.v), records[i].v);
        }
        return Traced(name, count, args);
    });
}

int VekSgmCreateSegment(int a, int b) {
    return Guarded(__func__, [&](const char* name) {
        CheckNotAfterSummary(name);
        if (a != 0 || b != 0) {
            Violation(name, "arguments " + std::to_string(a) + ", " + std::to_string(b), "0, 0");
        }
        Host& host = CurrentHost();
        sim::Segment segment;
        segment.id = host.NewId();
        // Marks the segment as the module's own; ModuleSegment and ModuleFigure test for it. The
        // arguments are kept even when they are not 0, 0.
        segment.created = std::make_pair(a, b);
        // The id is read from the stored segment, since the local one has been moved from.
        const int id = host.drawing.AddSegment(std::move(segment))->id;
        return Traced(name, id, [&] { return std::to_string(a) + ", " + std::to_string(b); });
    });
}

int VekFigCreateFigure(int segmentId, FigureRecord* figure) {
    return Guarded(__func__, [&](const char* name) {
        const sim::Segment* segment = ModuleSegment(name, segmentId);
        // The index equal to the figure count appends at the end. For a missing segment the 0 is
        // never used, because AddFigure refuses first.
        return AddFigure(name, segmentId, segment, segment != nullptr ? segment->figures.size() : 0, figure);
    });
}

int VekFigInsertFigure(int previousFigureId, FigureRecord* figure) {
    return Guarded(__func__, [&](const char* name) {
        const sim::Segment* segment = nullptr;
        size_t previous = 0;
        const bool found = ModuleFigure(name, previousFigureId, segment, &previous) != nullptr;
        // The new figure goes right behind the given one: if that is at index 2, the new one lands
        // at 3. An unknown figure passes a null segment, so AddFigure refuses before the index
        // matters.
        return AddFigure(name, previousFigureId, found ? segment : nullptr, previous + 1, figure);
    });
}

int VekFigSetLineType2(int figureId, LineAttribute* attribute) {
    return Guarded(__func__, [&](const char* name) {
        const sim::Segment* owner = nullptr;
        const sim::Figure* figure = ModuleFigure(name, figureId, owner);
        // The figure is checked before the record, so a bad id is still reported when the record
        // is null too.
        if (attribute == nullptr) {
            Violation(name, "pen record is null", "a LineAttribute");
            return Traced(name, -1, [&] { return std::to_string(figureId) + ", null"; });
        }
        if (attribute->one != 1) {
            Violation(name, "pen record field at 20 is " + std::to_string(attribute->one), "1");
        }
        const auto args = [&] {
            return std::to_string(figureId) + ", {color " + std::to_string(attribute->color) + ", linetype " +
                   std::to_string(attribute->lineType) + ", " + std::to_string(attribute->one) + "}";
        };
        if (figure == nullptr) {
            return Traced(name, -1, args);
        }
        // The pen is set with the values as given, even if the last one was reported above.
        CurrentHost().drawing.SetPen(figureId, attribute->color, attribute->lineType, attribute->one);
        return Traced(name, 0, args);
    });
}

int VekSgmChangeLayer(int segmentId, int layer) {
    return Guarded(__func__, [&](const char* name) {
        const auto args = [&] { return std::to_string(segmentId) + ", " + std::to_string(layer); };
        // Only the segment is checked; any layer number is passed on as it is.
        if (ModuleSegment(name, segmentId) == nullptr) {
            return Traced(name, -1, args);
        }
        CurrentHost().drawing.SetLayer(segmentId, layer);
        return Traced(name, 0, args);
    });
}

int VekSgmSetAttribute(int segmentId, int number, AttributeValue* value) {
    return Guarded(__func__, [&](const char* name) {
        const auto args = [&] {
            return std::to_string(segmentId) + ", " + std::to_string(number) + ", " + ValueText(value);
        };
        // Looked up before the null test so that a wrong segment and a null record are both
        // reported in one call.
        const sim::Segment* segment = ModuleSegment(name, segmentId);
        if (value == nullptr) {
            Violation(name, "attribute record is null", "an AttributeValue of kind 2 with a text");
            return Traced(name, -1, args);
        }
        if (value->kind != kVekAttributeText) {
            Violation(name, "attribute kind " + std::to_string(value->kind), "2 (text)");
        }
        CheckText(name, value->text);
        // Text attributes are the only kind this host keeps.
        if (segment == nullptr || value->kind != kVekAttributeText || value->text == nullptr) {
            return Traced(name, -1, args);
        }
        const std::string_view text = value->text;
        // Attributes are kept in UTF-8. Pure ASCII reads the same in both encodings and is copied
        // without a conversion.
        CurrentHost().drawing.SetAttribute(segmentId, number,
                                           sim::IsAscii(text) ? std::string(text) : sim::Cp949ToUtf8(text));
        return Traced(name, 0, args);
    });
}

int VekSgmGetAttribute(int segmentId, int number, AttributeValue* value) {
    return Guarded(__func__, [&](const char* name) {
        Host& host = CurrentHost();
        const auto args = [&] { return std::to_string(segmentId) + ", " + std::to_string(number); };
        // Looks in the whole drawing, not only among the module's own segments, so FindSegment is
        // used directly instead of ModuleSegment.
        const sim::Segment* segment = host.drawing.FindSegment(segmentId);
        if (segment == nullptr) {
            Violation(name, "segment " + std::to_string(segmentId) + " does not exist",
                      "a segment of the drawing (none is asked about once deleted)");
        }
        if (value == nullptr) {
            Violation(name, "attribute record is null", "an AttributeValue to fill");
        }
        if (segment == nullptr || value == nullptr) {
            return Traced(name, -1, args);
        }
        const auto found = segment->attributes.find(number);
        // A number listed as null wins over a stored text: the call succeeds with 0 and a null
        // text pointer, so the module meets an attribute that exists without content.
        if (segment->nullAttributes.count(number) != 0) {
            value->kind = kVekAttributeText;
            value->text = nullptr;
        } else if (found == segment->attributes.end()) {
            // A missing attribute is an ordinary answer, not a violation, and leaves the caller's
            // record untouched.
            return Traced(name, -1, args);
        } else {
            // The kind is text unless the host has another one set for this segment and number;
            // the text is filled in either way.
            const auto kind = host.attributeKinds.find({segmentId, number});
            value->kind = kind != host.attributeKinds.end() ? kind->second : kVekAttributeText;
            value->text = host.AttributeText(segmentId, number, found->second);
        }
        return Traced(name, 0, [&] { return args() + ", " + ValueText(value); });
    });
}

int VekElmGetType(int element) {
    return Guarded(__func__, [&](const char* name) {
        const sim::Figure* figure = CurrentHost().drawing.FindFigure(element);
        return Traced(name, figure != nullptr ? figure->type : -1, [&] { return std::to_string(element); });
    });
}

int VekElmGetSegment(int element) {
    return Guarded(__func__, [&](const char* name) {
        const sim::Segment* owner = nullptr;
        CurrentHost().drawing.FindFigure(element, &owner);
        // The owner stays null when no figure has this id, which turns into -1.
        return Traced(name, owner != nullptr ? owner->id : -1, [&] { return std::to_string(element); });
    });
}

int VekSgmDeleteSegment(int segmentId) {
    return Guarded(__func__, [&](const char* name) {
        Host& host = CurrentHost();
        const auto args = [&] { return std::to_string(segmentId); };
        // The hole forgets the segment too; nothing else of the drawing moves.
        if (!host.drawing.RemoveSegment(segmentId)) {
            Violation(name, "segment " + std::to_string(segmentId) + " does not exist",
                      "a segment of the drawing, deleted once");
            return Traced(name, -1, args);
        }
        // Runs only after the removal succeeded, so deleting an id a second time reports a
        // violation and changes nothing.
        host.ForgetSegment(segmentId);
        return Traced(name, 0, args);
    });
}

} // extern "C"
