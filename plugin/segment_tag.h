// Tags of the drawn symbols and the delete mode that is armed.
#pragma once

#include "dialogs/run_main_dialog.h"

// True when the segment's attribute holds exactly that text; a missing text is no match.
bool SegmentHasTag(int segmentId, int number, const char* text);
// The tag test of a delete mode: all takes either tag.
bool SegmentCarriesModeTag(int segmentId, DeleteMode mode);

void SetActiveDeleteMode(DeleteMode mode);
DeleteMode ActiveDeleteMode();
