// How a delete mode picks: its callbacks and texts, and the kind of symbol
// it takes, so a mode is a row and its two callbacks are one line each.
#pragma once

#include "host/VekLib.h"
#include "plugin/delete_mode.h"

struct SymbolKind;

struct DeletePick {
    VekReadyFunc ready;
    VekCompareFunc compare;
    const char* cursor;
    const char* prompt;
    const SymbolKind* kind; // null: every kind of SymbolKinds()
};

const DeletePick& DeletePickOf(DeleteMode mode);

// The body of a mode's ready function: arms the pick with the mode's compare
// function and DeleteExecute, which then deletes what carries its tags.
int ArmDeletePick(const DeletePick& pick) noexcept;
// The body of a mode's compare function: 1 for an element of a figure type
// its kinds are made of, in a segment tagged as one of them; else 0.
int AcceptForPick(const DeletePick& pick, int element) noexcept;

// True when the segment carries the tag of one of the pick's kinds. Each
// kind's test asks the host again, in table order.
bool PickTakesSegment(const DeletePick& pick, int segmentId);
