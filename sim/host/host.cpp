/*
 * Plays the host for a module: keeps the drawing, the selection and the handed-out records, and
 * calls the module's callbacks. Each of those calls goes through CallModule, which names the
 * running callback, traces it, checks its result and turns an exception into moduleFailure. A
 * script passes from RunScript to RunCommand, which starts a command, sends an event or fills the
 * selection through Pick. Misuse is collected in errors and violations without stopping the run,
 * and CheckHoleRecords closes the account, so it belongs after the module's last call.
 */
#include "sim/host/host.h"
#include "sim/host/files.h"
#include "sim/host/script.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>

namespace sim {

namespace {

Host* gCurrentHost = nullptr;
// Fixed storage: the crash report reads it from an exception filter.
char gRunningCallback[96] = "";

// Marks a record as filled by us; the token follows it.
constexpr char kRecordMagic[8] = {'S', 'I', 'M', 'H', 'O', 'L', 'E', '1'};
// The stamp takes 8 bytes of magic, 8 of token and 4 of hole id; these 20 must fit, or the memcpy
// calls in AllocateHoleRecord would run past reserved0.
static_assert(sizeof(kRecordMagic) + sizeof(uint64_t) + sizeof(int32_t) <= sizeof(HoleRecord::reserved0));

// A longer name is cut to 95 characters; snprintf ends it with a null either way.
void SetRunningCallback(const std::string& what) {
    std::snprintf(gRunningCallback, sizeof gRunningCallback, "%s", what.c_str());
}

struct Box {
    double minX, minY, maxX, maxY;
};

// The figure's bounding box; false for one without finite coordinates.
bool FigureBox(const Figure& figure, Box& box) {
    // Type 2 reaches v[2] to each side of the point v[0], v[1]: 10, 5, 2 gives the box 8, 3 to 12,
    // 7. Other types hold two opposite corners in any order, which min and max sort.
    if (figure.type == 2) {
        box = {figure.v[0] - figure.v[2], figure.v[1] - figure.v[2], figure.v[0] + figure.v[2],
               figure.v[1] + figure.v[2]};
    } else {
        box = {std::min(figure.v[0], figure.v[2]), std::min(figure.v[1], figure.v[3]),
               std::max(figure.v[0], figure.v[2]), std::max(figure.v[1], figure.v[3])};
    }
    return std::isfinite(box.minX) && std::isfinite(box.minY) && std::isfinite(box.maxX) && std::isfinite(box.maxY);
}

} // namespace

// Never returns null: while no host is set, callers share one spare Host, made on first use, and
// whatever they record in it stays there.
Host& CurrentHost() {
    static Host spare;
    return gCurrentHost != nullptr ? *gCurrentHost : spare;
}

void SetCurrentHost(Host* host) { gCurrentHost = host; }

const char* RunningCallback() { return gRunningCallback; }

// Flushed line by line, so that the lines before a crash are not lost in a buffer. The line is
// kept in output even when echo is off.
void Host::Print(std::string line) {
    if (echo) {
        WriteAll(stdout, line);
        WriteAll(stdout, "\n");
        std::fflush(stdout);
    }
    output.push_back(std::move(line));
}

void Host::Trace(std::string line) {
    if (traceEnabled) {
        trace.push_back(std::move(line));
    }
}

// Numbers functions by first appearance, so the trace holds no addresses, which may differ between
// runs. emplace leaves a known entry alone: two functions met as A, B, A give fn1, fn2, fn1.
std::string Host::CallbackName(const void* function) {
    if (function == nullptr) {
        return "null";
    }
    const auto [it, added] = mCallbackNumbers.emplace(function, static_cast<int>(mCallbackNumbers.size()) + 1);
    return "fn" + std::to_string(it->second);
}

// Only records and prints; the caller goes on. The line is copied into violations first because
// Print then takes it over.
void Host::Violation(std::string_view call, const std::string& what, std::string_view contract) {
    std::string line = "contract: ";
    line += call;
    line += ": ";
    line += what;
    line += "; the contract says ";
    line += contract;
    violations.push_back(line);
    Print(std::move(line));
}

namespace {

// The results the contract gives each kind of callback.
void CheckCallbackResult(Host& host, const std::string& what, int result, bool readyInstalled) {
    const std::string returned = "returned " + std::to_string(result);
    // The kind of callback is told from the text given to CallModule, so a name changed there must
    // change here too. "prestart()" and "compare(...)" match no branch and go unchecked.
    if (what == "Startup") {
        if (result != 0 && result != -1) {
            host.Violation(what, returned, "0 when registered, -1 otherwise");
        }
    } else if (what == "ready()") {
        if (result != 0) {
            host.Violation(what, returned, "a ready function returns 0");
        }
    } else if (what.rfind("execute(", 0) == 0) {
        if (result != kVekHandled && result != kVekReadyReplaced && result != kVekUnhandled) {
            host.Violation(what, returned, "0 (handled), 2 (ready function replaced) or 3 (not handled)");
        } else if (result == kVekReadyReplaced && !readyInstalled) {
            host.Violation(what, returned + " without VekCtlSetReadyFunc",
                           "2 only right after a ready function was installed");
        }
    }
}

} // namespace

// Returns the callback's result, or nullopt when it threw. Calls may nest: the outer call's name
// is kept in previous, and its two flags in locals, while the inner one runs.
std::optional<int> Host::CallModule(const std::string& what, const std::function<int()>& call) {
    const std::string previous = gRunningCallback;
    if (traceEnabled) {
        Trace("> " + what);
    }
    SetRunningCallback(what);
    // Both flags start out false for each call, so a ready function installed during an earlier
    // callback can't justify a ready-replaced result from this one.
    const bool outerMessageBox = std::exchange(messageBoxShown, false);
    const bool outerReady = std::exchange(readyInstalled, false);
    ++callbackDepth;
    try {
        const int result = call();
        --callbackDepth;
        SetRunningCallback(previous);
        if (traceEnabled) {
            Trace("< " + what + " = " + std::to_string(result));
        }
        // Must run before the outer flags are put back: the check needs the readyInstalled of the
        // call that just ended.
        CheckCallbackResult(*this, what, result, readyInstalled);
        messageBoxShown = outerMessageBox;
        readyInstalled = outerReady;
        return result;
    } catch (...) {
        // The exception goes no further. Callers see nullopt with their error text still empty,
        // and RunCommand then reports moduleFailure instead.
        --callbackDepth;
        SetRunningCallback(previous);
        moduleFailure = "exception in " + what;
        Trace("< " + what + ": exception");
        Print("error: " + moduleFailure);
        return std::nullopt;
    }
}

// Returns -1 for a null startup, for an exception and for a Startup that itself answered -1; only
// the exception fills moduleFailure.
int Host::LoadModule(StartupFunc startup, intptr_t hostArg) {
    if (startup == nullptr) {
        return -1;
    }
    startupArg = hostArg;
    inStartup = true;
    const std::optional<int> result = CallModule("Startup", [&] { return startup(0, 0, 0, hostArg); });
    inStartup = false;
    if (!result) {
        return -1;
    }
    Print("result: startup -> " + std::to_string(*result));
    return *result;
}

// True also covers a start that the pre-start function refused. False with an empty error means
// that a callback threw.
bool Host::StartCommand(bool preStartFirst, std::string& error) {
    if (currentReady == nullptr) {
        error = "no ready function is registered";
        return false;
    }
    // The pre-start function decides whether the command may start at all.
    if (preStartFirst && preStart != nullptr) {
        const std::optional<int> allowed = CallModule("prestart()", [&] { return preStart(); });
        if (!allowed) {
            return false;
        }
        // A refusal is a valid answer, not a failure, so a script goes on with its next command.
        if (*allowed != 0) {
            Print("result: prestart -> " + std::to_string(*allowed));
            return true;
        }
    }
    const VekReadyFunc ready = currentReady;
    const std::optional<int> result = CallModule("ready()", [&] { return ready(); });
    if (!result) {
        return false;
    }
    Print("result: ready -> " + std::to_string(*result));
    return true;
}

// nullopt has two causes: no execute function, with error set, or an exception, with error left as
// it was.
std::optional<int> Host::SendEvent(int event, std::string& error) {
    if (execute == nullptr) {
        error = "no execute function is installed";
        return std::nullopt;
    }
    const VekExecuteFunc function = execute;
    const std::optional<int> result =
        CallModule("execute(" + std::to_string(event) + ")", [&] { return function(event); });
    if (!result) {
        return std::nullopt;
    }
    Print("result: event " + std::to_string(event) + " -> " + std::to_string(*result));
    return result;
}

// Appends to selection in drawing order and does not clear it first. If a compare call throws, the
// entries accepted before it stay.
bool Host::Pick(const std::string& what, const std::function<bool(const Segment&, const Figure&)>& candidate) {
    // Candidates first: the compare function may change the drawing under us.
    std::vector<std::pair<int, int>> candidates;
    // Ids are kept and not pointers, which a change to the drawing could leave dangling.
    for (const Segment& segment : drawing.Segments()) {
        for (const Figure& figure : segment.figures) {
            if (candidate(segment, figure)) {
                candidates.emplace_back(segment.id, figure.id);
            }
        }
    }
    size_t picked = 0;
    for (const auto& [segmentId, figureId] : candidates) {
        // With no compare function each candidate is taken. The member is read again for each
        // candidate, so one replaced during a callback counts from the next candidate on.
        if (compare != nullptr) {
            const VekCompareFunc function = compare;
            const int element = figureId;
            const std::optional<int> accepted =
                CallModule("compare(" + std::to_string(element) + ")", [&] { return function(element); });
            if (!accepted) {
                return false;
            }
            // 1 is the one answer that accepts.
            if (*accepted != 1) {
                continue;
            }
        }
        SelectionEntry entry{};
        entry.segment = segmentId;
        entry.second = figureId;
        selection.push_back(entry);
        ++picked;
    }
    if (traceEnabled) {
        Trace("# " + what + ": " + std::to_string(picked) + " of " + std::to_string(candidates.size()) + " picked");
    }
    return true;
}

bool Host::RunCommand(std::string_view text, std::string& error) {
    ScriptCommand command;
    if (!ParseScriptCommand(text, command, error)) {
        return false;
    }
    std::string why;
    bool ok = true;
    switch (command.kind) {
    case ScriptCommand::Kind::Start:
        ok = StartCommand(true, why);
        break;
    case ScriptCommand::Kind::Event:
        ok = SendEvent(command.number, why).has_value();
        break;
    case ScriptCommand::Kind::Confirm: {
        const std::optional<int> result = SendEvent(kVekEventConfirm, why);
        ok = result.has_value();
        // A handled confirm is followed by the process event. A replaced ready function is started
        // at once, without asking pre-start again. Any other answer, such as 3, ends the command
        // without an error. An empty result equals neither constant, so ok stays false after a
        // failure.
        if (result == kVekHandled) {
            ok = SendEvent(kVekEventProcess, why).has_value();
        } else if (result == kVekReadyReplaced) {
            ok = StartCommand(false, why);
        }
        break;
    }
    case ScriptCommand::Kind::PickAll:
        ok = Pick(command.text, [](const Segment&, const Figure&) { return true; });
        break;
    case ScriptCommand::Kind::PickSegment:
        // An unknown id fails the script, while a segment that exists but has no figures simply
        // picks nothing.
        if (drawing.FindSegment(command.number) == nullptr) {
            why = "no segment has the id " + std::to_string(command.number);
            ok = false;
            break;
        }
        ok = Pick(command.text, [&](const Segment& s, const Figure&) { return s.id == command.number; });
        break;
    case ScriptCommand::Kind::PickBox: {
        // The script may give the corners in any order: 10, 0, 0, 5 becomes the area 0, 0 to 10,
        // 5.
        const Box area{std::min(command.box[0], command.box[2]), std::min(command.box[1], command.box[3]),
                       std::max(command.box[0], command.box[2]), std::max(command.box[1], command.box[3])};
        ok = Pick(command.text, [&](const Segment&, const Figure& f) {
            Box box{};
            // The figure must lie wholly inside, edges included: for an area from 0 to 10, a
            // figure from 2 to 10 is picked and one from 2 to 11 is not.
            return FigureBox(f, box) && box.minX >= area.minX && box.minY >= area.minY && box.maxX <= area.maxX &&
                   box.maxY <= area.maxY;
        });
        break;
    }
    }
    if (!ok) {
        error = RunScriptError(command.text, why.empty() ? moduleFailure : why);
    }
    return ok;
}

// Stops at the first command that fails; what the earlier ones did to the drawing and the
// selection stays.
bool Host::RunScript(std::string_view script, std::string& error) {
    for (const std::string& command : SplitScript(script)) {
        if (!RunCommand(command, error)) {
            return false;
        }
    }
    return true;
}

// Token n belongs to mFreedTokens[n - 1], so tokens start at 1 and 0 is never a valid one. The
// item array is owned by mLiveRecords; record.items only borrows it until the record is freed.
uint64_t Host::AllocateHoleRecord(HoleRecord& record, const Hole& hole) {
    const size_t count = hole.items.size();
    auto items = std::make_unique<MachiningItem[]>(count);
    for (size_t i = 0; i < count; ++i) {
        items[i].code = hole.items[i].code;
        items[i].diameter = hole.items[i].diameter;
    }
    mFreedTokens.push_back(false);
    const uint64_t token = mFreedTokens.size();
    const int32_t holeId = hole.id;
    std::memcpy(record.reserved0, kRecordMagic, sizeof kRecordMagic);
    std::memcpy(record.reserved0 + sizeof kRecordMagic, &token, sizeof token);
    std::memcpy(record.reserved0 + sizeof kRecordMagic + sizeof token, &holeId, sizeof holeId);
    record.status = hole.status;
    record.itemCount = static_cast<int32_t>(count);
    record.items = items.get();
    // Moving the unique_ptr does not move the array, so the pointer just stored in record.items
    // stays good.
    mLiveRecords.push_back({token, hole.id, std::move(items)});
    return token;
}

// Identifies the record by its stamp, not its address, so a copy frees the same token and freeing
// the original afterwards counts as a second time. The token comes from memory the module holds,
// hence the range check before it is used as an index.
bool Host::FreeHoleRecord(HoleRecord& record) {
    uint64_t token = 0;
    int32_t holeId = 0;
    const bool filled = std::memcmp(record.reserved0, kRecordMagic, sizeof kRecordMagic) == 0;
    std::memcpy(&token, record.reserved0 + sizeof kRecordMagic, sizeof token);
    std::memcpy(&holeId, record.reserved0 + sizeof kRecordMagic + sizeof token, sizeof holeId);
    if (filled && token >= 1 && token <= mFreedTokens.size()) {
        // Few records are live at once: the newest are at the back.
        const auto live = std::find_if(mLiveRecords.rbegin(), mLiveRecords.rend(),
                                       [&](const LiveRecord& r) { return r.token == token; });
        if (live != mLiveRecords.rend()) {
            mFreedTokens[token - 1] = true;
            // base() of a reverse iterator points one element further on, so next comes first to
            // hit the record itself. Erasing it also frees its item array.
            mLiveRecords.erase(std::next(live).base());
            return true;
        }
        if (mFreedTokens[token - 1]) {
            Misuse("error: the hole record of hole " + std::to_string(holeId) + " was freed twice");
            return false;
        }
    }
    Misuse("error: a hole record that VekHolGetHoleData never filled was freed");
    return false;
}

void Host::Misuse(std::string error) {
    Trace("# " + error);
    errors.push_back(std::move(error));
}

// The pointer leads into openLists itself; use it before a list is opened or closed.
Host::OpenList* Host::FindOpenList(intptr_t handle) {
    const auto open =
        std::find_if(openLists.begin(), openLists.end(), [&](const OpenList& list) { return list.handle == handle; });
    return open != openLists.end() ? &*open : nullptr;
}

// Clearing both containers keeps a second call from reporting the same leaks again, and frees the
// leaked item arrays, so the module must not read them afterwards.
bool Host::CheckHoleRecords() {
    for (const LiveRecord& record : mLiveRecords) {
        Misuse("error: the hole record of hole " + std::to_string(record.hole) + " was never freed");
    }
    mLiveRecords.clear();
    for (const OpenList& list : openLists) {
        Misuse("error: selection list " + std::to_string(list.handle) + " was never closed");
    }
    openLists.clear();
    return errors.empty() && violations.empty();
}

// Never gives an issued id again, even if its owner has left the drawing: after 7, a NextId of 5
// gives 8, and a NextId of 12 gives 12.
int Host::NewId() {
    mHighestIssuedId = std::max(drawing.NextId(), mHighestIssuedId + 1);
    return mHighestIssuedId;
}

// The pointer belongs to the slot of this segment and number, and ends when that text changes or
// ForgetSegment drops it. ASCII text has the same bytes in code page 949, so it skips the
// conversion.
const char* Host::AttributeText(int segmentId, int number, const std::string& utf8) {
    std::string& slot = mAttributeTexts[segmentId][number];
    std::string text = IsAscii(utf8) ? utf8 : Utf8ToCp949(utf8);
    // Only a changed text moves: a pointer handed out earlier stays good.
    if (slot != text) {
        slot = std::move(text);
    }
    return slot.c_str();
}

void Host::ForgetSegment(int segmentId) { mAttributeTexts.erase(segmentId); }

} // namespace sim
