// The hexagon routine both symbols share; only pen and layer differ.
#pragma once

#include "figures/figures.h"
#include "host/VekLib.h"

// The host's pen record for a colour and a line type.
LineAttribute MakeHostPenRecord(int32_t color, int32_t lineType);
// Creates a segment of six lines on the layer; returns the segment id.
int DrawHexagon(Point center, double acrossFlats, const LineAttribute& pen, int32_t layer);
void TagSegment(int segmentId, int number, const char* text);
