// A tiny module for testing the harness end to end: it registers, prompts,
// walks the selection and draws one line. Some events misbehave on purpose,
// and events 30 and up each make one call outside the host contract.
#include "host/VekLib.h"

#include <windows.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

// The faults are exported, so that a test finds where they are in the DLL.
extern "C" {

// Not a constant: the compiler cannot see the write go to null and make it a trap.
volatile uintptr_t gNowhere = 0;

__attribute__((noinline)) void EchoFault() { *reinterpret_cast<volatile int*>(gNowhere) = 13; }

__attribute__((noinline)) void EchoBreak() { asm volatile("int3"); }

DWORD WINAPI EchoFaultThread(void*) {
    EchoFault();
    return 0;
}

DWORD WINAPI EchoBreakThread(void*) {
    EchoBreak();
    return 0;
}
}

namespace {

// The fault on a thread of its own, while the main thread waits inside the callback.
void FaultOnSecondThread(LPTHREAD_START_ROUTINE fault) {
    const HANDLE thread = ::CreateThread(nullptr, 0, fault, nullptr, 0, nullptr);
    if (thread != nullptr) {
        ::WaitForSingleObject(thread, INFINITE);
        ::CloseHandle(thread);
    }
}

constexpr int kEchoLayer = 910;
constexpr int kEchoTagNumber = 8888;

int EchoAltReady();

int CountSelection(int& holes) {
    int entries = 0;
    holes = 0;
    const intptr_t list = ::VekIddOpenSelIdData(1);
    SelectionEntry entry{};
    for (int r = ::VekIddGetHeadSelIdData(list, &entry); r != -1; r = ::VekIddGetNextSelIdData(list, &entry)) {
        ++entries;
        ElementRef element{entry.second, entry.segment};
        const int hole = ::VekHolGetHoleId(&element);
        HoleRecord record{};
        if (hole != -1 && ::VekHolGetHoleData(hole, &record) != -1) {
            ++holes;
            ::VekHoleFreeHoleData(&record);
        }
    }
    ::VekIddCloseSelIdData(list);
    return entries;
}

void DrawLine(int length) {
    const int segment = ::VekSgmCreateSegment(0, 0);
    FigureRecord line{};
    line.type = kVekLine;
    line.v[2] = length;
    line.v[3] = length;
    const int figure = ::VekFigCreateFigure(segment, &line);
    LineAttribute pen{};
    pen.color = 5;
    pen.lineType = 1;
    pen.one = 1;
    ::VekFigSetLineType2(figure, &pen);
    ::VekSgmChangeLayer(segment, kEchoLayer);
    AttributeValue tag{};
    tag.kind = kVekAttributeText;
    tag.text = "Echo";
    ::VekSgmSetAttribute(segment, kEchoTagNumber, &tag);
}

int EchoExecute(int event);

int OwnLine() {
    const int segment = ::VekSgmCreateSegment(0, 0);
    FigureRecord line{};
    line.type = kVekLine;
    return ::VekFigCreateFigure(segment, &line);
}

// Events 30 and up break the host contract, one call each.
int BreakContract(int event) {
    HoleSegmentEntry entries[kVekHoleSegmentCapacity];
    std::vector<FigureRecord> records(kVekSegmentFigureCapacity);
    switch (event) {
    case 30:
        ::VekEvtSetEventMask(kVekPickEventMask / 2); // any mask but the contract's
        return kVekHandled;
    case 31: {
        PickObject pick{{kVekHolePickKind, kVekHolePickFilter, 0, 1}};
        ::VekEvtSetObject(&pick);
        return kVekHandled;
    }
    case 32:
        ::VekCtlSetExecuteFunc(EchoExecute, "x");
        return kVekHandled;
    case 33:
        ::VekIddCloseSelIdData(::VekIddOpenSelIdData(0));
        return kVekHandled;
    case 34:
        ::VekHolGetHoleSegmentId(1, entries, kVekHoleSegmentCapacity - 1);
        return kVekHandled;
    case 35:
        ::VekHolGetHoleSegmentId(1, entries, kVekHoleSegmentCapacity);
        ::VekFigGetFigure2(&entries[0], records.data(), kVekSegmentFigureCapacity - 1);
        return kVekHandled;
    case 36:
        ::VekSgmCreateSegment(0, 1);
        return kVekHandled;
    case 37: {
        LineAttribute pen{};
        pen.one = 0;
        ::VekFigSetLineType2(OwnLine(), &pen);
        return kVekHandled;
    }
    case 38: {
        const intptr_t list = ::VekIddOpenSelIdData(1);
        ::VekDlgMessageBox("요약");
        ::VekIddCloseSelIdData(list);
        return kVekHandled;
    }
    case 39:
        ::VekDlgMessageBox("요약");
        ::VekSgmCreateSegment(0, 0);
        return kVekHandled;
    case 40: {
        const int segment = ::VekElmGetSegment(OwnLine());
        ::VekSgmDeleteSegment(segment);
        AttributeValue value{};
        ::VekSgmGetAttribute(segment, kEchoTagNumber, &value);
        return kVekHandled;
    }
    case 41: {
        const int segment = ::VekElmGetSegment(OwnLine());
        ::VekSgmDeleteSegment(segment);
        ::VekSgmDeleteSegment(segment);
        return kVekHandled;
    }
    case 42:
        return kVekReadyReplaced;
    case 43: {
        const intptr_t list = ::VekIddOpenSelIdData(1);
        SelectionEntry entry{};
        ::VekIddGetHeadSelIdData(list, &entry);
        ::VekIddCloseSelIdData(list);
        ElementRef unswapped{entry.segment, entry.second};
        ::VekHolGetHoleId(&unswapped);
        return kVekHandled;
    }
    case 44: {
        ::VekHolGetHoleSegmentId(1, entries, kVekHoleSegmentCapacity);
        FigureRecord line{};
        line.type = kVekLine;
        ::VekFigCreateFigure(entries[0].value[0], &line);
        return kVekHandled;
    }
    default:
        return kVekUnhandled;
    }
}

// Deliberately not noexcept: some events stand for a faulty module.
int EchoExecute(int event) {
    switch (event) {
    case kVekEventConfirm: {
        int holes = 0;
        // Nothing picked: switch to the other ready function, as a delete mode would.
        if (CountSelection(holes) == 0) {
            ::VekCtlSetReadyFunc(EchoAltReady, "");
            return kVekReadyReplaced;
        }
        return kVekHandled;
    }
    case kVekEventProcess: {
        int holes = 0;
        const int entries = CountSelection(holes);
        DrawLine(entries);
        char text[96];
        std::snprintf(text, sizeof text, "선택 %d\n구멍 %d", entries, holes);
        ::VekDlgMessageBox(text);
        return kVekHandled;
    }
    case 13: // crashes: an access violation or a breakpoint, on the main thread or another
        EchoFault();
        return kVekHandled;
    case 15:
        EchoBreak();
        return kVekHandled;
    case 16:
        FaultOnSecondThread(EchoFaultThread);
        return kVekHandled;
    case 17:
        FaultOnSecondThread(EchoBreakThread);
        return kVekHandled;
    case 14: // an exception out of a callback
        throw std::runtime_error("echo");
    case 21: { // a hole record never freed
        HoleRecord record{};
        ::VekHolGetHoleData(1, &record);
        return kVekHandled;
    }
    case 22: { // freed twice
        HoleRecord record{};
        if (::VekHolGetHoleData(1, &record) != -1) {
            ::VekHoleFreeHoleData(&record);
            ::VekHoleFreeHoleData(&record);
        }
        return kVekHandled;
    }
    case 23: { // freed without a read
        HoleRecord record{};
        ::VekHoleFreeHoleData(&record);
        return kVekHandled;
    }
    default:
        return BreakContract(event);
    }
}

int EchoCompare(int element) { return ::VekElmGetType(element) == kVekCircle ? 1 : 0; }

// The host contract fixes how a hole pick opens: the same calls as the module's own ready function.
int EchoReady() {
    ::VekIddClearSysIdData();
    ::VekEvtSetEventMask(kVekPickEventMask);
    PickObject pick = kVekHolePick;
    ::VekEvtSetObject(&pick);
    ::VekMsgPutMessage("에코: 구멍 선택");
    ::VekCtlSetExecuteFunc(EchoExecute, "");
    return 0;
}

// The other mode picks circles only.
int EchoAltReady() {
    ::VekEvtSetEventMask(kVekPickEventMask);
    ::VekEvtSetCompareFunction(EchoCompare);
    ::VekMsgPutCursorMessage("Alt");
    ::VekMsgPutMessage("에코: 원 선택");
    ::VekCtlSetExecuteFunc(EchoExecute, "");
    return 0;
}

int EchoPreStart() { return 0; }

void EchoNoOp() {}

} // namespace

extern "C" int Startup(intptr_t, intptr_t, intptr_t, intptr_t hostArg) {
    return ::VekCtlRegisterVekLib2(EchoReady, EchoPreStart, EchoNoOp, hostArg) > 0 ? 0 : -1;
}
