// The simulated host: the state behind every VekLib call and the script
// runner of the harness. Portable: natively the module's calls land here
// directly, in VekLib.dll through its exports.
#pragma once

#include "drawing.h"
#include "host/VekLib.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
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
    // Hole-record misuse: leaks are found by CheckHoleRecords at the end.
    std::vector<std::string> errors;

    // Called for each message box; returns what the box returns (IDOK = 1).
    std::function<int(const std::string& utf8)> onMessageBox;
    // Echo output lines to stdout as they come.
    bool echo = false;

    Host();

    // Calls Startup(0, 0, 0, hostArg) and prints "result: startup -> R".
    int LoadModule(StartupFunc startup, intptr_t hostArg = 0x1234567890ABCDEFLL);

    // Runs a ';'-separated script (start, pick all, pick segment N,
    // pick box x1 y1 x2 y2, event N, confirm). Returns false with error set
    // on a malformed command; commands before it have run.
    bool RunScript(std::string_view script, std::string& error);
    bool RunCommand(std::string_view command, std::string& error);

    // Appends "error: ..." for each hole record still held; true when no
    // misuse at all was seen.
    bool CheckHoleRecords();
    int liveHoleRecords() const { return static_cast<int>(mLiveRecords.size()); }

    void Print(std::string line);
    void Trace(std::string line);

    // Internals the VekLib calls use.
    uint64_t AllocateHoleRecord(HoleRecord& record, const Hole& hole);
    void FreeHoleRecord(HoleRecord& record);

    int nextListHandle = 1;
    struct OpenList {
        intptr_t handle;
        size_t next;
    };
    std::vector<OpenList> openLists;

  private:
    struct LiveRecord {
        uint64_t token;
        MachiningItem* items;
    };
    std::vector<LiveRecord> mLiveRecords;
    std::set<uint64_t> mFreedTokens;
    uint64_t mNextToken = 1;
};

// The host the VekLib calls act on.
Host& CurrentHost();
void SetCurrentHost(Host* host);

// Texts cross the host boundary in CP949.
std::string Cp949ToUtf8(std::string_view text);
std::string Utf8ToCp949(std::string_view text);

} // namespace sim
