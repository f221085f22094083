// Painting the interactive window: the drawing, the rubber band, the side
// panel and the status rows, double-buffered, from a snapshot of what the
// window shows.
#pragma once

#include "sim/drawing/view.h"
#include "sim/host/host.h"
#include "sim/win/win_owners.h"

#include <windows.h>

#include <string>

namespace sim {

constexpr int kPanelWidth = 214;
constexpr int kStatusRow = 20;
constexpr int kStatusHeight = 3 * kStatusRow + 8;

struct PaintState {
    const Host& host;
    const View& view;
    RECT client;
    RECT area; // where the drawing shows
    HFONT font;
    HFONT boldFont;
    bool band; // a rubber band is being dragged
    POINT dragStart;
    POINT dragNow;
    POINT mouse;
    bool mouseInside;
    const std::string& prompt;
    const std::string& cursor;
    const std::string& message;
    const std::string& note;
    bool noteIsError;
    const std::string& hover;
};

void PaintWindow(HDC target, const PaintState& state);

} // namespace sim
