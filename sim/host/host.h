// The simulated host: the state behind every VekLib call and the script
// runner of the harness. Portable: natively the module's calls land here
// directly, in VekLib.dll through its exports.
#pragma once

#include "host/VekLib.h"
#include "sim/drawing/drawing.h"
#include "sim/host/handed_pairs.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sim {

using StartupFunc = int (*)(intptr_t, intptr_t, intptr_t, intptr_t);

class Host {
  public:
    Drawing drawing;
    Drawing loaded; // the drawing as it was loaded, for the SVG

    // Registration and callbacks as the module installed them.
    int registerResult = 1;
    VekReadyFunc registeredReady = nullptr;
    VekPreStartFunc preStart = nullptr;
    VekNoOpFunc noOp = nullptr;
    intptr_t registeredArg = 0;
    VekReadyFunc currentReady = nullptr;
    VekExecuteFunc execute = nullptr;
    VekCompareFunc compare = nullptr;
    int eventMask = 0;
    PickObject pickObject{};
    bool pickArmed = false;

    std::vector<SelectionEntry> selection;

    // What the user would see, UTF-8, one line each: "prompt: ...",
    // "cursor: ...", "message: ...", "result: ...".
    std::vector<std::string> output;
    // Every VekLib call with its arguments and result.
    std::vector<std::string> trace;
    // Off: no trace line is even formatted, for runs too long to keep one.
    bool traceEnabled = true;
    // Hole-record misuse: leaks are found by CheckHoleRecords at the end.
    std::vector<std::string> errors;
    // Calls outside the host contract, one line each: "contract: CALL: what
    // was passed; the contract says ...". Any of them fails the run (exit 3).
    std::vector<std::string> violations;

    // Attributes reported with a kind other than text, their text pointer
    // still set, keyed by {segment id, attribute number}: what a real host's
    // attribute of another kind may look like to a reader that checks only
    // the text. The drawing file itself holds text attributes only.
    std::map<std::pair<int, int>, int32_t> attributeKinds;

    // Called for each message box; returns what the box returns (IDOK = 1).
    std::function<int(const std::string& utf8)> onMessageBox;
    // Echo output lines to stdout as they come.
    bool echo = false;

    // Calls Startup(0, 0, 0, hostArg) and prints "result: startup -> R".
    int LoadModule(StartupFunc startup, intptr_t hostArg = 0x1234567890ABCDEFLL);

    // Runs a --run script (sim/host/script.h). False with error set at the
    // first command that does not parse or fails; those before it have run.
    bool RunScript(std::string_view script, std::string& error);
    bool RunCommand(std::string_view command, std::string& error);

    // Appends "error: ..." for each hole record still held (and each
    // selection list left open); true when no misuse at all was seen and no
    // call broke the contract.
    bool CheckHoleRecords();
    int liveHoleRecords() const { return static_cast<int>(mLiveRecords.size()); }

    // Set when a module callback threw; the script stops there.
    std::string moduleFailure;

    void Print(std::string line);
    void Trace(std::string line);
    // Records and prints one contract violation.
    void Violation(std::string_view call, const std::string& what, std::string_view contract);

    // What the contract checks follow. The 4th argument LoadModule gave
    // Startup; unknown when a test calls Startup itself.
    std::optional<intptr_t> startupArg;
    bool inStartup = false;
    int registrations = 0;
    // Module callbacks the host is running now; the order checks that span one
    // callback hold only inside one (a test may call the module directly).
    int callbackDepth = 0;
    // Within the running callback: a message box was shown, a ready function installed.
    bool messageBoxShown = false;
    bool readyInstalled = false;
    // The entries handed to the module: the checks must not make a long pass
    // slower than linear.
    HandedPairs handedSelectionEntries;
    HandedPairs handedSegmentEntries;

    // Internals the VekLib calls use.
    uint64_t AllocateHoleRecord(HoleRecord& record, const Hole& hole);
    // False (with an error line) for a record never filled or freed twice.
    bool FreeHoleRecord(HoleRecord& record);
    // A new segment or figure id, above every id the drawing holds or held.
    int NewId();
    // The CP949 text of a text attribute, stable while the segment lives and
    // the attribute is unchanged; nullptr when the attribute has no text.
    const char* AttributeText(int segmentId, int number, const std::string& utf8);
    void ForgetSegment(int segmentId);
    // "fn1", "fn2", ... in order of first appearance; "null" for none.
    std::string CallbackName(const void* function);

    int nextListHandle = 1;
    struct OpenList {
        intptr_t handle;
        size_t next;
    };
    std::vector<OpenList> openLists;
    // nullptr when the list is not open.
    OpenList* FindOpenList(intptr_t handle);
    // A misuse of records or lists: "error: ..." in errors and the trace.
    void Misuse(std::string error);

  private:
    // Runs one module callback with the crash report naming it; nullopt when it threw.
    std::optional<int> CallModule(const std::string& what, const std::function<int()>& call);
    // These three leave error unset when the module failed: moduleFailure says why.
    bool StartCommand(bool preStartFirst, std::string& error);
    // The execute function's result; nullopt when there is none or it threw.
    std::optional<int> SendEvent(int event, std::string& error);
    bool Pick(const std::string& what, const std::function<bool(const Segment&, const Figure&)>& candidate);

    struct LiveRecord {
        uint64_t token;
        int hole;
        std::unique_ptr<MachiningItem[]> items;
    };
    std::vector<LiveRecord> mLiveRecords;
    // Tokens are handed out in order from 1: slot token - 1 says whether it was freed.
    std::vector<bool> mFreedTokens;
    int mHighestIssuedId = 0;
    // segment id -> attribute number -> CP949 text
    std::unordered_map<int, std::map<int, std::string>> mAttributeTexts;
    std::map<const void*, int> mCallbackNumbers;
};

// The host the VekLib calls act on (a spare one when none is set).
Host& CurrentHost();
void SetCurrentHost(Host* host);

// The module callback running now, e.g. "execute(7)"; "" outside one. The
// crash report reads it, so it never allocates.
const char* RunningCallback();

// Texts cross the host boundary in CP949.
std::string Cp949ToUtf8(std::string_view text);
std::string Utf8ToCp949(std::string_view text);
// ASCII reads the same in both, so it needs no conversion (the tags are ASCII).
inline bool IsAscii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

} // namespace sim
