// Painting the interactive window: the drawing, the rubber band, the side
// panel and the status rows, double-buffered.
#include "sim/drawing/palette.h"
#include "sim/win/interactive_window.h"
#include "sim/win/win_text.h"
#include "ui/dc_guards.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace sim {
namespace {

// Paints the interactive window in one pass into an off-screen bitmap and copies the result to the
// screen. OnPaint draws the drawing, the rubber band, the side panel and the status rows in that
// order, so that the later parts cover what the earlier ones leave beyond the drawing area. The
// drawing methods are const: they read the host's drawing and selection, the view's mapping and
// the mouse state without changing them. Most sizes are written for 96 DPI and go through mScale.
// Pens come from a PenCache that lives for one call and must outlast their selection into the
// device context.
constexpr COLORREF kBackground = RGB(0x15, 0x18, 0x1d);
constexpr COLORREF kPanelFill = RGB(0x1c, 0x20, 0x26);
constexpr COLORREF kStatusFill = RGB(0x0d, 0x0f, 0x12);
constexpr COLORREF kRule = RGB(0x3a, 0x3f, 0x47);
constexpr COLORREF kText = RGB(0xd8, 0xdd, 0xe4);
constexpr COLORREF kDimText = RGB(0x8a, 0x90, 0x99);
constexpr COLORREF kPromptText = RGB(0xff, 0xff, 0xff);
constexpr COLORREF kErrorText = RGB(0xff, 0x70, 0x70);
constexpr COLORREF kHighlight = RGB(0xff, 0xb0, 0x00);
// The dim text's grey at 60 % over the ground: a hole's own geometry.
constexpr COLORREF kHoleColor = RGB(0x5b, 0x60, 0x67);

// A colour number outside the host's sixteen: loud, as in the SVG picture.
constexpr COLORREF kUnknownColor = RGB(0xff, 0x00, 0xff);

COLORREF DisplayColor(int hostColor) {
    const std::optional<HostRgb> rgb = HostDisplayColor(hostColor);
    return rgb ? RGB(rgb->red, rgb->green, rgb->blue) : kUnknownColor;
}

// The host's dash patterns, 1.2 times longer on screen as in the SVG picture
// (at 96 DPI; in proportion at others).
std::vector<DWORD> DashPattern(int lineType, int dpi) {
    // An empty pattern gives an empty list, which PenCache::Get takes as a solid line.
    std::vector<DWORD> out;
    for (const int px : HostDashPattern(lineType)) {
        // A length of 5 becomes 6 at 96 DPI and 9 at 144. The lower bound of 1 keeps a short dash
        // or gap from rounding to nothing.
        out.push_back(static_cast<DWORD>(std::max(1L, std::lround(px * 1.2 * dpi / 96))));
    }
    return out;
}

// Pens by colour, line type and width at 96 DPI; made as wide as the DPI makes them.
class PenCache {
  public:
    explicit PenCache(Scale scale) : mScale(scale) {}

    HPEN Get(COLORREF color, int lineType, int width96) {
        // The key holds the scaled width, so two widths that come out equal at this DPI share one
        // pen.
        const int width = mScale.Px(width96);
        const auto key = std::make_tuple(color, lineType, width);
        auto found = mPens.find(key);
        if (found == mPens.end()) {
            LOGBRUSH brush{BS_SOLID, color, 0};
            const std::vector<DWORD> dashes = DashPattern(lineType, mScale.dpi);
            // Round caps would lengthen each dash by half the pen's width at both ends and close
            // the gaps, so dashed pens end flat.
            const DWORD style = dashes.empty() ? PS_SOLID | PS_ENDCAP_ROUND : PS_USERSTYLE | PS_ENDCAP_FLAT;
            // Only a geometric pen can be wider than one pixel and have its own dash pattern. The
            // count and the array must be zero and null unless the style is PS_USERSTYLE.
            HPEN pen = ::ExtCreatePen(PS_GEOMETRIC | PS_JOIN_ROUND | style, static_cast<DWORD>(width), &brush,
                                      static_cast<DWORD>(dashes.size()), dashes.empty() ? nullptr : dashes.data());
            found = mPens.emplace(key, UniqueGdi(pen)).first;
        }
        // The cache keeps ownership: callers select the handle but must not delete it.
        return static_cast<HPEN>(found->second.get());
    }

  private:
    Scale mScale;
    std::map<std::tuple<COLORREF, int, int>, UniqueGdi> mPens;
};

// The status rows draw a single line, so line breaks are made visible: "a\r\nb" becomes "a  /  b",
// with the carriage return dropped.
std::string OneLine(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') {
            out += "  /  ";
        } else if (c != '\r') {
            out += c;
        }
    }
    return out;
}

// Rounds to whole pixels only here, so that clipping before it works in full precision. The
// coordinates must fit an int, which is why DrawFigure clips first.
void Line(HDC dc, double x1, double y1, double x2, double y2) {
    ::MoveToEx(dc, static_cast<int>(std::lround(x1)), static_cast<int>(std::lround(y1)), nullptr);
    ::LineTo(dc, static_cast<int>(std::lround(x2)), static_cast<int>(std::lround(y2)));
}

std::string Fixed(double value, int digits) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.*f", digits, value);
    return buffer;
}

// Uses the font and background mode the caller has set and leaves its text colour behind. The
// vertical centring works only together with DT_SINGLELINE, DT_NOPREFIX keeps an ampersand from
// turning into an underline, and text too long for the rectangle ends in dots.
void Text(HDC dc, const std::string& utf8, RECT rect, COLORREF color, UINT align = DT_LEFT) {
    const std::wstring text = WideFromUtf8(utf8);
    ::SetTextColor(dc, color);
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect,
                align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

void Swatch(HDC dc, PenCache& pens, int x, int y, COLORREF color, int width, Scale scale) {
    ::SelectObject(dc, pens.Get(color, 0, width));
    Line(dc, x, y, x + scale.Px(18), y);
}

} // namespace

void InteractiveWindow::OnPaint() {
    const PaintDc paint(mWindow);
    if (!paint) {
        return;
    }
    RECT client{};
    ::GetClientRect(mWindow, &client);
    // A minimised window has an empty client area; the bitmap still gets at least one pixel each
    // way.
    const int w = std::max<int>(client.right, 1);
    const int h = std::max<int>(client.bottom, 1);
    // Double-buffered: the whole picture is put together off screen.
    const UniqueMemoryDc memory(::CreateCompatibleDC(paint.get()));
    // Made from the window's context and not from the memory one, which starts with a monochrome
    // bitmap and would give a buffer without colours.
    const UniqueGdi bitmap(::CreateCompatibleBitmap(paint.get(), w, h));
    if (!memory || !bitmap) {
        return;
    }
    // Declared after the bitmap and the memory context, so it is destroyed first: a bitmap cannot
    // be deleted while it is selected.
    const SelectGuard keepBitmap(memory.get(), bitmap.get());
    HDC dc = memory.get();
    FillSolidRect(dc, client, kBackground);
    const RECT area = DrawingArea();
    DrawDrawing(dc, area);
    // The band is not clipped to the drawing area. The panel and the status rows painted next
    // cover what reaches beyond it.
    DrawBand(dc);
    DrawPanel(dc, client, area);
    DrawStatus(dc, client);
    ::BitBlt(paint.get(), 0, 0, w, h, dc, 0, 0, SRCCOPY);
}

// Draws with the pen the caller has selected. Type 1 is a line with its end points in v[0] to
// v[3]; any other type is treated as a circle with its centre in v[0] and v[1] and its radius in
// v[2], so callers test Drawable first.
void InteractiveWindow::DrawFigure(HDC dc, const Figure& f, const RECT& area, bool wide) const {
    // The clip box is larger than the area by more than half the widest pen, 3 of 6 px, so the cut
    // ends of lines and their caps stay out of sight.
    const double margin = mScale.Px(8);
    const double left = area.left - margin;
    const double top = area.top - margin;
    const double right = area.right + margin;
    const double bottom = area.bottom + margin;
    if (f.type == 1) {
        double x1 = mView.ClientX(f.v[0]);
        double y1 = mView.ClientY(f.v[1]);
        double x2 = mView.ClientX(f.v[2]);
        double y2 = mView.ClientY(f.v[3]);
        // Clipped as doubles, because at high zoom an end point may lie beyond the range of the
        // int that Line converts to.
        if (ClipLine(x1, y1, x2, y2, left, top, right, bottom)) {
            Line(dc, x1, y1, x2, y2);
        }
        return;
    }
    const double cx = mView.ClientX(f.v[0]);
    const double cy = mView.ClientY(f.v[1]);
    const double r = f.v[2] * mView.scale;
    // Tests the circle's bounding box only. A circle that surrounds the whole window passes, and
    // its parts are then clipped away.
    if (cx + r < left || cx - r > right || cy + r < top || cy - r > bottom) {
        return;
    }
    // Corner i of the circle as a polygon of n corners.
    const auto corner = [&](int i, int n) {
        // Client y grows downwards, so the sine is subtracted.
        const double a = 2 * std::numbers::pi * i / n;
        return std::pair{cx + r * std::cos(a), cy - r * std::sin(a)};
    };
    if (wide && r < 20000) {
        // About one corner per pixel of radius within limits: a radius of 10 gives 24 corners, 300
        // gives 300 and 5000 gives 720.
        const int corners = std::clamp(static_cast<int>(r), 24, 720);
        std::vector<POINT> ring;
        // Runs up to and including the corner count: the last point repeats the first and closes
        // the ring, which Polyline does not do itself.
        for (int i = 0; i <= corners; ++i) {
            const auto [x, y] = corner(i, corners);
            ring.push_back(POINT{static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))});
        }
        ::Polyline(dc, ring.data(), static_cast<int>(ring.size()));
    } else if (r < 20000) {
        ::Ellipse(dc, static_cast<int>(std::lround(cx - r)), static_cast<int>(std::lround(cy - r)),
                  static_cast<int>(std::lround(cx + r)) + 1, static_cast<int>(std::lround(cy + r)) + 1);
    } else {
        // A circle far larger than the window: its visible chords only.
        constexpr int kChords = 2048;
        // At a radius of 20000 px each chord is about 61 px long and strays from the true arc by
        // about 0.02 px. The error grows with the radius, to about 1.2 px at a million.
        for (int i = 0; i < kChords; ++i) {
            auto [x1, y1] = corner(i, kChords);
            auto [x2, y2] = corner(i + 1, kChords);
            if (ClipLine(x1, y1, x2, y2, left, top, right, bottom)) {
                Line(dc, x1, y1, x2, y2);
            }
        }
    }
}

void InteractiveWindow::DrawDrawing(HDC dc, const RECT& area) const {
    PenCache pens(mScale); // declared before the saved state: deselected before deleted
    const SavedDc saved(dc);
    ::IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    const std::set<int> holeSegments = HoleSegments(mHost.drawing);
    // The second member of a selection entry is compared with figure ids below; the set makes that
    // a quick lookup for each figure.
    std::set<int> selected;
    for (const SelectionEntry& entry : mHost.selection) {
        selected.insert(entry.second);
    }
    // The selection glows under the figures.
    ::SelectObject(dc, pens.Get(kHighlight, 0, 6));
    // All the highlights are drawn before any figure, so a highlight does not cover a neighbouring
    // figure. At 96 DPI the 6 px line leaves 2 px showing on each side of a 2 px figure.
    for (const Segment& segment : mHost.drawing.Segments()) {
        for (const Figure& f : segment.figures) {
            if (selected.count(f.id) != 0 && Drawable(f)) {
                DrawFigure(dc, f, area, true);
            }
        }
    }
    // Layer by layer, each in drawing order.
    std::vector<const Segment*> byLayer;
    // Pointers are sorted in place of the segments, so the drawing's own order is left alone.
    for (const Segment& segment : mHost.drawing.Segments()) {
        byLayer.push_back(&segment);
    }
    // Higher layers come later and so end up on top. The sort must be stable to keep the drawing
    // order within a layer: segments on layers 2, 1, 2 are drawn as second, first, third.
    std::stable_sort(byLayer.begin(), byLayer.end(),
                     [](const Segment* a, const Segment* b) { return a->layer < b->layer; });
    for (const Segment* segment : byLayer) {
        const bool hole = holeSegments.count(segment->id) != 0;
        for (const Figure& f : segment->figures) {
            if (Drawable(f)) {
                ::SelectObject(dc, hole ? pens.Get(kHoleColor, f.linetype, 1)
                                        : pens.Get(DisplayColor(f.color), f.linetype, 2));
                DrawFigure(dc, f, area);
            }
        }
    }
}

void InteractiveWindow::DrawBand(HDC dc) const {
    // Until the pointer has moved, the press may still turn out to be a click, so no band is
    // shown.
    if (mDrag != Drag::Band || !mDragMoved) {
        return;
    }
    // CreatePen gives a dotted line only at width 1, so this width is not scaled with the DPI.
    const UniqueGdi pen(::CreatePen(PS_DOT, 1, RGB(0xff, 0xff, 0xff)));
    // Declared after the pen, so the context lets go of the pen before it is deleted.
    const SavedDc saved(dc);
    ::SelectObject(dc, pen.get());
    ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    ::SetBkMode(dc, TRANSPARENT);
    ::Rectangle(dc, std::min(mDragStart.x, mDragNow.x), std::min(mDragStart.y, mDragNow.y),
                std::max(mDragStart.x, mDragNow.x) + 1, std::max(mDragStart.y, mDragNow.y) + 1);
}

void InteractiveWindow::DrawPanel(HDC dc, const RECT& client, const RECT& area) const {
    // Starts where the drawing area ends and stops at its bottom, leaving the strip below to the
    // status rows.
    const RECT panel{area.right, client.top, client.right, area.bottom};
    FillSolidRect(dc, panel, kPanelFill);
    FillSolidRect(dc, RECT{panel.left, panel.top, panel.left + mScale.Px(1), panel.bottom}, kRule);
    PenCache pens(mScale);
    const SavedDc saved(dc);
    ::SetBkMode(dc, TRANSPARENT);
    ::SelectObject(dc, static_cast<HFONT>(mBoldFont.get()));
    const int left = panel.left + mScale.Px(12);
    const int rowHeight = mScale.Px(18);
    int y = panel.top + mScale.Px(10);
    // Each call draws at the running y and moves it down one row, so the order of the calls is the
    // layout.
    const auto row = [&](const std::string& text, COLORREF color, int indent = 0) {
        Text(dc, text, RECT{left + mScale.Px(indent), y, panel.right - mScale.Px(8), y + rowHeight}, color);
        y += rowHeight;
    };
    row("Layers", kText);
    ::SelectObject(dc, static_cast<HFONT>(mFont.get()));
    // Per layer: its figures and the display colours they use.
    const std::set<int> holeSegments = HoleSegments(mHost.drawing);
    // The map lists the layers in ascending order, and the set holds each colour once however many
    // figures use it.
    std::map<int, std::pair<size_t, std::set<int>>> layers;
    bool holeGeometry = false;
    for (const Segment& segment : mHost.drawing.Segments()) {
        // Indexing creates the entry, so a layer whose segments have no figures is still listed,
        // with a count of 0.
        auto& [count, colors] = layers[segment.layer];
        count += segment.figures.size();
        for (const Figure& f : segment.figures) {
            // Figures of hole segments count as figures of their layer but add no colour, because
            // they are drawn in the hole colour whatever their own is.
            if (holeSegments.count(segment.id) != 0) {
                holeGeometry = true;
            } else {
                colors.insert(f.color);
            }
        }
    }
    for (const auto& [layer, info] : layers) {
        if (y > panel.bottom - mScale.Px(190)) {
            row("...", kDimText);
            break;
        }
        // The colours of the layer's own figures, right-aligned on its row.
        int x = panel.right - mScale.Px(10) - mScale.Px(22) * static_cast<int>(std::min<size_t>(info.second.size(), 3));
        // Taken before the loop below moves x, so that the label ends to the left of the first
        // swatch.
        const int textRight = x - mScale.Px(4);
        for (const int color : info.second) {
            // Room is kept for three swatches. At 96 DPI they start 76, 54 and 32 px from the
            // panel's right edge; a fourth would start at 10 px, so the loop stops there.
            if (x > panel.right - mScale.Px(30)) {
                break;
            }
            // 9 px is half the row height of 18, which puts the swatch in the middle of the row.
            Swatch(dc, pens, x, y + mScale.Px(9), DisplayColor(color), 3, mScale);
            x += mScale.Px(22);
        }
        Text(dc,
             "layer " + std::to_string(layer) + ": " + std::to_string(info.first) +
                 (info.first == 1 ? " figure" : " figures"),
             RECT{left, y, textRight, y + rowHeight}, kText);
        y += rowHeight;
    }
    y += mScale.Px(6);
    if (holeGeometry) {
        // The swatch comes before its row call, since row moves y on. The indent of 26 px leaves 8
        // px between the 18 px swatch and the text.
        Swatch(dc, pens, left, y + mScale.Px(9), kHoleColor, 2, mScale);
        row("hole geometry", kDimText, 26);
    }
    Swatch(dc, pens, left, y + mScale.Px(9), kHighlight, 5, mScale);
    row("selected", kDimText, 26);
    y += mScale.Px(10);
    ::SelectObject(dc, static_cast<HFONT>(mBoldFont.get()));
    row("Keys", kText);
    ::SelectObject(dc, static_cast<HFONT>(mFont.get()));
    for (const char* help :
         {"left drag: pick by band", "click: pick a segment", "Ctrl+A: pick all", "Enter, right click: confirm",
          "Esc: clear the selection", "wheel: zoom at cursor", "right/middle drag: pan", "F, Home: fit"}) {
        row(help, kDimText);
    }
}

void InteractiveWindow::DrawStatus(HDC dc, const RECT& client) const {
    const RECT status{client.left, client.bottom - mScale.StatusHeight(), client.right, client.bottom};
    FillSolidRect(dc, status, kStatusFill);
    FillSolidRect(dc, RECT{status.left, status.top, status.right, status.top + mScale.Px(1)}, kRule);
    const SavedDc saved(dc);
    ::SetBkMode(dc, TRANSPARENT);
    const int left = status.left + mScale.Px(10);
    const int right = status.right - mScale.Px(10);
    // The left column gets 62 percent: in a window 1000 px wide the right one begins at 620. The
    // product is formed before the division, as 62 / 100 alone would be 0 in integers.
    const int split = status.left + (status.right - status.left) * 62 / 100;
    const int statusRow = mScale.StatusRow();
    int y = status.top + mScale.Px(4);
    // Draws one status row and moves y to the next. The left text has the font passed in; the
    // right one is drawn in the normal font, so that font has to be selected again between the
    // two.
    const auto row = [&](HFONT leftFont, const std::string& leftText, COLORREF leftColor, const std::string& rightText,
                         COLORREF rightColor) {
        ::SelectObject(dc, leftFont);
        Text(dc, leftText, RECT{left, y, split, y + statusRow}, leftColor);
        ::SelectObject(dc, static_cast<HFONT>(mFont.get()));
        Text(dc, rightText, RECT{split, y, right, y + statusRow}, rightColor, DT_RIGHT);
        y += statusRow;
    };

    const StatusTexts& texts = mStatus;
    row(static_cast<HFONT>(mBoldFont.get()), texts.prompt.empty() ? "(no prompt)" : texts.prompt, kPromptText,
        texts.cursor.empty() ? "" : "cursor: " + texts.cursor, kText);
    // Added up anew at each paint, so the count follows the drawing without a total that could
    // fall behind.
    size_t figures = 0;
    for (const Segment& segment : mHost.drawing.Segments()) {
        figures += segment.figures.size();
    }
    // The module's last message, or the host's own line on the last pass.
    row(static_cast<HFONT>(mFont.get()),
        texts.message.empty() || !texts.messageFromModule ? texts.message : "message: " + OneLine(texts.message), kText,
        std::to_string(mHost.drawing.Segments().size()) + " segments, " + std::to_string(figures) + " figures, " +
            std::to_string(mHost.drawing.Holes().size()) + " holes, " + std::to_string(mHost.selection.size()) +
            " selected",
        kText);
    // The zoom is relative to the scale that fits the drawing: a scale of 3 with a fitting scale
    // of 2 shows as 150%.
    std::string where = "zoom " + Fixed(mView.scale / mView.fitScale * 100, 0) + "%";
    // The position is mapped back from client pixels to drawing units, and is shown only while the
    // pointer is inside, as the last position would mislead otherwise.
    if (mMouseInside) {
        where = "x " + Fixed(mView.DrawingX(mMouse.x), 2) + "  y " + Fixed(mView.DrawingY(mMouse.y), 2) + "   " + where;
    }
    // A note takes the place of the hover text. The error colour also needs a note that is not
    // empty, so an error flag without a note does not turn the hover text red.
    row(static_cast<HFONT>(mFont.get()), !texts.note.empty() ? texts.note : texts.hover,
        texts.noteIsError && !texts.note.empty() ? kErrorText : kDimText, where, kDimText);
}

} // namespace sim
