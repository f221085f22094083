// The hexagon routine both symbols share; only pen, layer and tag differ.
#pragma once

#include "figures/figures.h"
#include "host/VekLib.h"

// The host's pen record for a colour and a line type.
LineAttribute MakeHostPenRecord(int32_t color, int32_t lineType);
// Creates a segment of six lines on the layer and tags it as its symbol;
// returns the segment id.
int DrawHexagon(Point center, double acrossFlats, const LineAttribute& pen, int32_t layer, int tagNumber,
                const char* tagText);
void TagSegment(int segmentId, int number, const char* text);
