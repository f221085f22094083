// The host CAD library as the module sees it: records, calls and callback types.
// Every other file reaches the host through this header only.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

using VekReadyFunc = int (*)();
using VekExecuteFunc = int (*)(int event);
using VekCompareFunc = int (*)(int element);
using VekPreStartFunc = int (*)();
using VekNoOpFunc = void (*)();

// Events the execute functions see.
constexpr int kVekEventProcess = 0;
constexpr int kVekEventConfirm = 7;

// Execute function results.
constexpr int kVekHandled = 0;
constexpr int kVekReadyReplaced = 2;
constexpr int kVekUnhandled = 3;

// The event mask both commands set before the user picks.
constexpr int kVekPickEventMask = 32;

// A failed call of the calls that answer a number or an id, which is also
// the end of a selection list; and the hole id of an element in no hole.
constexpr int kVekFailed = -1;
constexpr int kVekNoHole = -1;

// The one kind of selection list the module opens.
constexpr int kVekSelectionList = 1;

// Both arguments of a new segment; the module gives them no other value.
constexpr int kVekNewSegment = 0;

// The status of a hole that may be drawn at.
constexpr int32_t kVekHoleReady = 0;

// The array sizes the module passes for a hole's segments and a segment's figures.
constexpr int kVekHoleSegmentCapacity = 20;
constexpr int kVekSegmentFigureCapacity = 100;

struct PickObject {
    int32_t value[4];
};

// The pick object of the create command's hole pick.
constexpr int32_t kVekHolePickKind = 16;
constexpr int32_t kVekHolePickFilter = 65538; // 0x10002
constexpr PickObject kVekHolePick{{kVekHolePickKind, kVekHolePickFilter, 0, 0}};

struct SelectionEntry {
    int32_t segment;
    int32_t second;
    uint8_t reserved[16];
};

struct ElementRef {
    int32_t first;
    int32_t second;
};

struct MachiningItem {
    uint32_t code;
    uint8_t reserved0[4];
    double diameter;
    uint8_t reserved1[192];
};

struct HoleRecord {
    uint8_t reserved0[28];
    int32_t status;
    uint8_t reserved1[52];
    int32_t itemCount;
    MachiningItem* items;
};

struct HoleSegmentEntry {
    int32_t value[2];
};

enum VekFigureType : int32_t { kVekLine = 1, kVekCircle = 2 };

struct FigureRecord {
    int32_t type;
    uint8_t reserved0[4];
    // Line: x1, y1, x2, y2. Circle: cx, cy, r.
    double v[10];
};

struct LineAttribute {
    int32_t color;
    uint8_t reserved0[12];
    int32_t lineType;
    int32_t one;
    uint8_t reserved1[8];
};

constexpr int32_t kVekAttributeText = 2;

struct AttributeValue {
    int32_t kind;
    uint8_t reserved0[4];
    const char* text;
};

int VekCtlRegisterVekLib2(VekReadyFunc ready, VekPreStartFunc preStart, VekNoOpFunc third, intptr_t startupArg);
int VekCtlSetExecuteFunc(VekExecuteFunc execute, const char* text);
int VekCtlSetReadyFunc(VekReadyFunc ready, const char* text);
int VekEvtSetEventMask(int mask);
int VekEvtSetObject(PickObject* object);
int VekEvtSetCompareFunction(VekCompareFunc compare);
int VekMsgPutMessage(const char* text);
int VekMsgPutCursorMessage(const char* text);
int VekDlgMessageBox(const char* text);
int VekIddClearSysIdData();
intptr_t VekIddOpenSelIdData(int kind);
int VekIddGetHeadSelIdData(intptr_t list, SelectionEntry* entry);
int VekIddGetNextSelIdData(intptr_t list, SelectionEntry* entry);
int VekIddCloseSelIdData(intptr_t list);
int VekHolGetHoleId(ElementRef* element);
int VekHolGetHoleData(int holeId, HoleRecord* record);
int VekHoleFreeHoleData(HoleRecord* record);
int VekHolGetHoleSegmentId(int holeId, HoleSegmentEntry* entries, int capacity);
int VekFigGetFigure2(HoleSegmentEntry* entry, FigureRecord* records, int capacity);
int VekSgmCreateSegment(int a, int b);
int VekFigCreateFigure(int segmentId, FigureRecord* figure);
int VekFigInsertFigure(int previousFigureId, FigureRecord* figure);
int VekFigSetLineType2(int figureId, LineAttribute* attribute);
int VekSgmChangeLayer(int segmentId, int layer);
int VekSgmSetAttribute(int segmentId, int number, AttributeValue* value);
int VekSgmGetAttribute(int segmentId, int number, AttributeValue* value);
int VekElmGetType(int element);
int VekElmGetSegment(int element);
int VekSgmDeleteSegment(int segmentId);

} // extern "C"

static_assert(sizeof(int32_t) == 4 && sizeof(void*) == 8, "the host is a 64-bit program");
static_assert(sizeof(PickObject) == 16);
static_assert(sizeof(SelectionEntry) == 24);
static_assert(offsetof(SelectionEntry, segment) == 0 && offsetof(SelectionEntry, second) == 4);
static_assert(sizeof(ElementRef) == 8 && offsetof(ElementRef, second) == 4);
static_assert(sizeof(HoleRecord) == 96);
static_assert(offsetof(HoleRecord, status) == 28);
static_assert(offsetof(HoleRecord, itemCount) == 84);
static_assert(offsetof(HoleRecord, items) == 88);
static_assert(sizeof(MachiningItem) == 208);
static_assert(offsetof(MachiningItem, code) == 0 && offsetof(MachiningItem, diameter) == 8);
static_assert(sizeof(HoleSegmentEntry) == 8);
static_assert(sizeof(FigureRecord) == 88);
static_assert(offsetof(FigureRecord, type) == 0 && offsetof(FigureRecord, v) == 8);
static_assert(offsetof(LineAttribute, color) == 0 && offsetof(LineAttribute, lineType) == 16);
static_assert(offsetof(LineAttribute, one) == 20);
static_assert(offsetof(AttributeValue, kind) == 0 && offsetof(AttributeValue, text) == 8);
