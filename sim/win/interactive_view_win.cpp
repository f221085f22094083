/*
 * Carries the mouse side of the window. A press stores the kind of drag and its start and captures
 * the pointer, moves then shift the view or stretch the band, and the release of the same button
 * ends the drag as a pick, a confirmation or a finished pan. Without a drag, moves only look up
 * the segment for the hover text. View changes go through mView, which the hit tests and
 * MapToScreen read as well, so a point on screen and its drawing position stay in step.
 */
#include "sim/drawing/view.h"
#include "sim/win/interactive_window.h"
#include "sim/win/win_text.h"
#include "ui/dc_guards.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace sim {
namespace {

constexpr double kZoomStep = 1.25;

// The casts to short keep the sign: while the mouse is captured, a point left of or above the
// client area is negative, and 0xFFF6 has to read as -10, not 65526.
POINT PointOf(LPARAM lParam) { return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}; }

} // namespace

// Starts a drag unless one is under way, so a second button pressed meanwhile changes neither its
// kind nor its start. The capture brings moves and the release here even when the pointer has left
// the window.
void InteractiveWindow::OnButtonDown(Drag kind, LPARAM lParam) {
    if (mBusy || mDrag != Drag::None) {
        return;
    }
    mDrag = kind;
    mDragStart = mDragNow = PointOf(lParam);
    mDragMoved = false;
    ::SetCapture(mWindow);
}

void InteractiveWindow::OnMouseMove(LPARAM lParam) {
    const POINT p = PointOf(lParam);
    mMouse = p;
    // A leave request is used up once WM_MOUSELEAVE has come. That message clears mMouseInside, so
    // the next move asks again.
    if (!mMouseInside) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, mWindow, 0};
        ::TrackMouseEvent(&track);
        mMouseInside = true;
    }
    if (mDrag == Drag::None) {
        const Figure* figure = nullptr;
        const int segment = SegmentNear(mHost.drawing, mView, p.x, p.y, mScale.Px(kPickTolerancePx), &figure);
        mStatus.hover = segment == 0 ? std::string() : DescribeSegment(mHost.drawing, segment, *figure);
        Invalidate();
        return;
    }
    // Kept from before the threshold test, to recognise the one move that turns a press into a
    // drag.
    const bool wasMoved = mDragMoved;
    // Once set, this holds until the next press: a band dragged out and back to its start is still
    // a box, not a click.
    if (std::abs(p.x - mDragStart.x) > kDragThreshold || std::abs(p.y - mDragStart.y) > kDragThreshold) {
        mDragMoved = true;
    }
    if (mDrag == Drag::Pan || (mDrag == Drag::PanOrConfirm && mDragMoved)) {
        // A right drag pans from where it was pressed once it is a drag at all.
        const POINT from = mDrag == Drag::PanOrConfirm && !wasMoved ? mDragStart : mDragNow;
        // If a right press at x 100 goes to 102 within the threshold and then to 120, the first
        // shift is 20, not 18. Later shifts are only the step since mDragNow.
        mView.originX += p.x - from.x;
        mView.originY += p.y - from.y;
    }
    mDragNow = p;
    Invalidate();
}

void InteractiveWindow::OnButtonUp(UINT msg, LPARAM lParam) {
    const Drag drag = mDrag;
    // The release must belong to the button that began the drag; that of another button leaves the
    // drag running.
    const bool fits = (msg == WM_LBUTTONUP && drag == Drag::Band) ||
                      (msg == WM_RBUTTONUP && drag == Drag::PanOrConfirm) || (msg == WM_MBUTTONUP && drag == Drag::Pan);
    if (!fits) {
        return;
    }
    const POINT p = PointOf(lParam);
    mDrag = Drag::None;
    ::ReleaseCapture();
    if (drag == Drag::Band && mDragMoved) {
        // The box goes out as its bottom left and top right corners on screen, whichever way it
        // was drawn: from (300, 50) to (100, 200) gives (100, 200), then (300, 50).
        const POINT a = mDragStart;
        Pick("pick box " + NumberText(mView.DrawingX(std::min(a.x, p.x))) + " " +
             NumberText(mView.DrawingY(std::max(a.y, p.y))) + " " + NumberText(mView.DrawingX(std::max(a.x, p.x))) +
             " " + NumberText(mView.DrawingY(std::min(a.y, p.y))));
    } else if (drag == Drag::Band) {
        const int segment = SegmentNear(mHost.drawing, mView, p.x, p.y, mScale.Px(kPickTolerancePx), nullptr);
        if (segment != 0) {
            Pick("pick segment " + std::to_string(segment));
            return;
        }
        // The scope's constructor clears the note, so the note is set after it. Its destructor
        // then repaints.
        BusyScope busy(*this);
        mStatus.note = "nothing to pick here";
        mStatus.noteIsError = false;
    } else if (drag == Drag::PanOrConfirm && !mDragMoved) {
        Confirm();
    } else {
        BusyScope busy(*this); // a pan ends
    }
}

void InteractiveWindow::OnWheel(WPARAM wParam, LPARAM lParam) {
    if (mBusy) {
        return;
    }
    POINT p = PointOf(lParam); // in screen coordinates for a wheel
    ::ScreenToClient(mWindow, &p);
    // The high word is signed: 120 is one notch and scales by 1.25, -120 scales by 0.8.
    const double notches = static_cast<short>(HIWORD(wParam)) / static_cast<double>(WHEEL_DELTA);
    BusyScope busy(*this);
    mView.ZoomAt(p.x, p.y, std::pow(kZoomStep, notches));
}

void InteractiveWindow::OnSize() {
    const RECT area = DrawingArea();
    const int w = area.right - area.left;
    const int h = area.bottom - area.top;
    // The last usable size is kept, so that the next real size is measured against it.
    if (w <= 0 || h <= 0) {
        return;
    }
    // The centre of the view stays put when the window changes size.
    if (mAreaWidth > 0) {
        // Growing from 800 to 1000 wide moves the origin by 100. On the first size there is
        // nothing to compare with.
        mView.originX += (w - mAreaWidth) / 2.0;
        mView.originY += (h - mAreaHeight) / 2.0;
    }
    mAreaWidth = w;
    mAreaHeight = h;
    Invalidate();
}

// What the panel on the right and the status rows below leave free. At 96 DPI, a client area of
// 984 by 681 gives 770 by 613; a window too small gives an empty area, never a negative one.
RECT InteractiveWindow::DrawingArea() const {
    RECT area{};
    ::GetClientRect(mWindow, &area);
    area.right = std::max(area.left, area.right - mScale.PanelWidth());
    area.bottom = std::max(area.top, area.bottom - mScale.StatusHeight());
    return area;
}

void InteractiveWindow::MapToScreen(MapRequest& request) const {
    const double cx = mView.ClientX(request.x);
    const double cy = mView.ClientY(request.y);
    const RECT area = DrawingArea();
    // The margin of a pixel keeps the rounded point inside: with right at 770, 768.9 passes and
    // rounds to 769, the last column. A point outside is replaced by 0 before lround, which has no
    // defined result for huge or non-finite values.
    request.inside = std::isfinite(cx) && std::isfinite(cy) && cx >= area.left + 1 && cx < area.right - 1 &&
                     cy >= area.top + 1 && cy < area.bottom - 1;
    request.screen = POINT{static_cast<LONG>(std::lround(request.inside ? cx : 0)),
                           static_cast<LONG>(std::lround(request.inside ? cy : 0))};
    ::ClientToScreen(mWindow, &request.screen);
}

std::string InteractiveWindow::Dump() const {
    using Json = nlohmann::ordered_json;
    RECT window{};
    ::GetWindowRect(mWindow, &window);
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    POINT origin{0, 0};
    ::ClientToScreen(mWindow, &origin);
    const auto rect = [](const RECT& r) { return Json::array({r.left, r.top, r.right, r.bottom}); };
    Json selection = Json::array();
    for (const SelectionEntry& entry : mHost.selection) {
        selection.push_back({entry.segment, entry.second});
    }
    wchar_t title[256] = {};
    ::GetWindowTextW(mWindow, title, 256);
    int fontHeight = 0; // of the status bar's text
    {
        const WindowDc dc(mWindow);
        // Metrics describe the font selected in the DC. Declared after dc, this guard is also
        // destroyed before it.
        const SelectGuard font(dc.get(), mFont.get());
        TEXTMETRICW metrics{};
        if (::GetTextMetricsW(dc.get(), &metrics)) {
            fontHeight = metrics.tmHeight;
        }
    }
    const Json dump = {{"title", Utf8FromWide(title)},
                       {"prompt", mStatus.prompt},
                       {"cursor", mStatus.cursor},
                       {"message", mStatus.message},
                       {"note", mStatus.note},
                       {"selection", selection},
                       {"scale", mView.scale},
                       {"fitScale", mView.fitScale},
                       {"originX", mView.originX},
                       {"originY", mView.originY},
                       {"clientOrigin", {origin.x, origin.y}},
                       {"window", rect(window)},
                       {"area", rect(DrawingArea())},
                       {"enabled", ::IsWindowEnabled(mWindow) != FALSE},
                       {"resizable", (::GetWindowLongW(mWindow, GWL_STYLE) & WS_THICKFRAME) != 0},
                       {"workArea", rect(work)},
                       {"dpi", mScale.dpi},
                       {"panelWidth", mScale.PanelWidth()},
                       {"statusHeight", mScale.StatusHeight()},
                       {"fontHeight", fontHeight},
                       {"foreground", ::GetForegroundWindow() == mWindow},
                       {"active", ::GetActiveWindow() == mWindow},
                       {"handle", reinterpret_cast<uintptr_t>(mWindow)}};
    // A text that is no valid UTF-8 would make the dump fail: replaced, shown.
    return dump.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

void InteractiveWindow::Invalidate() {
    if (mWindow != nullptr) {
        ::InvalidateRect(mWindow, nullptr, FALSE);
    }
}

// Paints before it returns instead of waiting for the queue to run dry, which matters ahead of a
// blocking message box.
void InteractiveWindow::Refresh() {
    Invalidate();
    if (mWindow != nullptr) {
        ::UpdateWindow(mWindow);
    }
}

} // namespace sim
