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

// Lengths of the window in pixels at 96 DPI, in proportion at any other.
struct Scale {
    int dpi = 96;
    int Px(int px) const { return ::MulDiv(px, dpi, 96); }
    int PanelWidth() const { return Px(214); }
    int StatusRow() const { return Px(20); }
    int StatusHeight() const { return 3 * StatusRow() + Px(8); }
};

// What the status rows show, kept by the window.
struct StatusTexts {
    std::string prompt;
    std::string cursor;
    std::string message;
    bool messageFromModule = true; // else the host's own line about the last pass
    std::string note;
    bool noteIsError = false;
    std::string hover;
};

struct PaintState {
    Scale scale;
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
    const StatusTexts& status;
};

void PaintWindow(HDC target, const PaintState& state);

} // namespace sim
