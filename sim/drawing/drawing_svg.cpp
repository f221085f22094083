/*
 * Turns a drawing, optionally with its earlier state behind it, into one SVG page sent piece by
 * piece to a text sink. SvgWriter settles scale, offsets and page size in its constructor, because
 * the opening svg element already needs them, and Write() then emits background, earlier drawing,
 * layers and legend in that order, so later parts cover earlier ones. Geometry keeps its drawing
 * coordinates and one group transform maps it to pixels, while the legend lies outside that group
 * and works in page pixels. The string overload runs the same writer through a sink supplied by
 * WholeText.
 */
#include "sim/drawing/drawing.h"
#include "sim/drawing/palette.h"
#include "sim/drawing/text_out.h"
#include "sim/drawing/view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

namespace sim {

namespace {

constexpr const char* kBackground = "#15181d";
constexpr const char* kHoleGrey = "#8a9099";
// Amber, not grey: faint, it must still read apart from the grey hole geometry.
constexpr const char* kBeforeAmber = "#ffa64d";
// A colour number outside the host's sixteen: loud, so it is noticed.
constexpr const char* kUnknownColor = "#ff00ff";
constexpr double kWidthPx = 1000;
constexpr double kPadPx = 24;
// Wanted on the page, so Write() divides it by the scale that the group transform multiplies back
// in: at scale 4 the attribute is 0.35 and the line still shows 1.4 pixels wide.
constexpr double kStrokePx = 1.4;

// Six significant digits, so 1234567.8 becomes 1.23457e+06, a form SVG accepts as a number.
std::string Num(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6g", value);
    return buffer;
}

// Keeps a reference to the drawing and a bare pointer to the earlier one, so both must outlive the
// writer. A null mBefore means there is no earlier state to show.
class SvgWriter {
  public:
    SvgWriter(const Drawing& drawing, const Drawing* before, const TextSink& sink)
        : mDrawing(drawing), mBefore(before), mOut(sink) {
        Bounds bounds = DrawingBounds(drawing, before);
        // Four percent of the longer side, taken as at least 1, so a drawing that is a single
        // point still gets a width above zero for the division that yields mScale.
        const double margin = std::max({bounds.maxX - bounds.minX, bounds.maxY - bounds.minY, 1.0}) * 0.04;
        bounds.Extend(bounds.minX - margin, bounds.minY - margin);
        bounds.Extend(bounds.maxX + margin, bounds.maxY + margin);
        const double width = bounds.maxX - bounds.minX;
        const double height = bounds.maxY - bounds.minY;
        mScale = kWidthPx / width;
        // Very tall drawings are shrunk to fit a sensible page height.
        const double maxHeightPx = 2 * kWidthPx;
        // A drawing 100 wide and 500 high starts at scale 10 and would be 5000 pixels high; it is
        // cut to scale 4, which makes it 400 by 2000 before padding.
        if (height * mScale > maxHeightPx) {
            mScale = maxHeightPx / height;
        }
        mPageWidth = width * mScale + 2 * kPadPx;
        for (const Segment& segment : drawing.Segments()) {
            // Hole segments are drawn in grey whatever their colour number, so their colours get
            // no legend row. The set must be complete before LegendHeight() is called below.
            if (drawing.FindHoleOfSegment(segment.id) == nullptr) {
                for (const Figure& figure : segment.figures) {
                    mUsedColors.insert(figure.color);
                }
            }
        }
        // The legend gets a band of its own above the drawing, so it hides nothing.
        const double legendBand = LegendHeight() + 6;
        mPageHeight = std::max(height * mScale, 160.0) + 2 * kPadPx + legendBand;
        mOffsetX = kPadPx - bounds.minX * mScale;
        // The y scale is negative, so a point lands at mOffsetY - y * mScale: maxY comes out just
        // below the legend band and smaller values further down.
        mOffsetY = kPadPx + legendBand + bounds.maxY * mScale;
    }

    bool Write() {
        mOut << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        mOut << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << Num(mPageWidth) << "\" height=\""
             << Num(mPageHeight) << "\" viewBox=\"0 0 " << Num(mPageWidth) << " " << Num(mPageHeight) << "\">\n";
        mOut << "<rect width=\"100%\" height=\"100%\" fill=\"" << kBackground << "\"/>\n";
        // Drawing coordinates with the y axis pointing up.
        mOut << "<g id=\"drawing\" transform=\"matrix(" << Num(mScale) << " 0 0 " << Num(-mScale) << " "
             << Num(mOffsetX) << " " << Num(mOffsetY) << ")\" fill=\"none\" stroke-linecap=\"round\" stroke-width=\""
             << Num(kStrokePx / mScale) << "\">\n";
        if (mBefore != nullptr) {
            // Opacity on the strokes themselves: some renderers fill shapes under a group opacity.
            mOut << "<g id=\"before\">\n";
            for (const Segment& segment : mBefore->Segments()) {
                if (!Figures(segment, true)) {
                    return false;
                }
            }
            mOut << "</g>\n";
        }
        // Layer by layer in ascending order, each in drawing order.
        std::map<int, std::vector<const Segment*>> layers;
        for (const Segment& segment : mDrawing.Segments()) {
            layers[segment.layer].push_back(&segment);
        }
        for (const auto& [layer, segments] : layers) {
            const std::string number = std::to_string(layer);
            mOut << "<g class=\"layer\" id=\"layer-" << number << "\" data-layer=\"" << number << "\">\n";
            for (const Segment* segment : segments) {
                if (!Figures(*segment, false)) {
                    return false;
                }
            }
            mOut << "</g>\n";
        }
        mOut << "</g>\n";
        Legend();
        mOut << "</svg>\n";
        return mOut.Finish();
    }

  private:
    static constexpr double kRowHeight = 15;

    double LegendHeight() const {
        // Two rows are fixed, the counts and the hole geometry. With an earlier drawing and three
        // colours that makes 6 rows and 98 pixels. This must match the rows Legend() writes, or
        // the box and the band no longer fit.
        const size_t rows = 2 + (mBefore != nullptr ? 1 : 0) + mUsedColors.size();
        return kRowHeight * static_cast<double>(rows) + 8;
    }

    // before: a segment of the drawing before the run. False once the sink refused a piece.
    bool Figures(const Segment& segment, bool before) {
        // Hole membership is looked up in the current drawing, so it says nothing about a segment
        // of the earlier one.
        const bool hole = !before && mDrawing.FindHoleOfSegment(segment.id) != nullptr;
        for (const Figure& figure : segment.figures) {
            if (!Drawable(figure)) {
                continue;
            }
            // A circle holds its centre in v[0] and v[1] and its radius in v[2]; any other
            // drawable type is written as a line between two points.
            if (figure.type == 2) {
                mOut << "<circle cx=\"" << Num(figure.v[0]) << "\" cy=\"" << Num(figure.v[1]) << "\" r=\""
                     << Num(figure.v[2]) << "\" fill=\"none\"";
            } else {
                mOut << "<line x1=\"" << Num(figure.v[0]) << "\" y1=\"" << Num(figure.v[1]) << "\" x2=\""
                     << Num(figure.v[2]) << "\" y2=\"" << Num(figure.v[3]) << "\"";
            }
            mOut << " stroke=\"" << (before ? kBeforeAmber : hole ? kHoleGrey : HostColorCss(figure.color)) << "\"";
            if (const std::span<const int> dashes = HostDashPattern(figure.linetype); !dashes.empty()) {
                mOut << " stroke-dasharray=\"";
                for (std::size_t i = 0; i < dashes.size(); ++i) {
                    // Like the stroke width, dash lengths are undone by the scale: a dash of 5 at
                    // scale 4 is written as 1.5 and shows as 6 pixels.
                    mOut << (i == 0 ? "" : " ") << Num(dashes[i] * 1.2 / mScale);
                }
                mOut << "\"";
            }
            if (before) {
                mOut << " stroke-opacity=\"0.22\"";
            } else {
                mOut << " data-segment=\"" << std::to_string(segment.id) << "\" data-figure=\""
                     << std::to_string(figure.id) << "\"" << (hole ? " stroke-opacity=\"0.6\"" : "");
            }
            mOut << "/>\n";
            mOut.Pass();
        }
        // Asked once per segment, so after a refusal the rest of that segment's figures still run
        // through before Write() stops.
        return mOut.Ok();
    }

    void Legend() {
        size_t figures = 0;
        for (const Segment& segment : mDrawing.Segments()) {
            // Counts every figure of the current drawing, including those Figures() skips as not
            // drawable.
            figures += segment.figures.size();
        }
        const std::string counts = std::to_string(mDrawing.Segments().size()) + " segments, " +
                                   std::to_string(figures) + " figures, " + std::to_string(mDrawing.Holes().size()) +
                                   " holes";
        mOut << "<g id=\"legend\" font-family=\"DejaVu Sans, sans-serif\" font-size=\"12\">\n";
        mOut << "<rect x=\"6\" y=\"6\" width=\"230\" height=\"" << Num(LegendHeight())
             << "\" rx=\"3\" fill=\"#000000\" fill-opacity=\"0.55\" stroke=\"#3a3f47\"/>\n";
        double y = 6 + kRowHeight;
        const auto text = [&](double x, const std::string& line) {
            mOut << "<text x=\"" << Num(x) << "\" y=\"" << Num(y) << "\" fill=\"#d8dde4\" stroke=\"none\">" << line
                 << "</text>\n";
        };
        const auto row = [&](std::string_view color, double opacity, const std::string& label) {
            // Moves down before drawing, since the counts line occupies the first baseline; text()
            // shares this y, so sample and label stay on one row.
            y += kRowHeight;
            mOut << "<line x1=\"14\" y1=\"" << Num(y - 4) << "\" x2=\"34\" y2=\"" << Num(y - 4) << "\" stroke=\""
                 << color << "\" stroke-width=\"2\" stroke-opacity=\"" << Num(opacity) << "\"/>\n";
            text(42, label);
        };
        text(14, counts);
        row(kHoleGrey, 0.6, "hole geometry");
        if (mBefore != nullptr) {
            row(kBeforeAmber, 0.3, "drawing before the run");
        }
        // The set yields each colour once, in ascending number.
        for (const int color : mUsedColors) {
            row(HostColorCss(color), 1.0, "host colour " + std::to_string(color));
        }
        mOut << "</g>\n";
    }

    const Drawing& mDrawing;
    const Drawing* mBefore;
    TextOut mOut;
    double mScale = 1, mOffsetX = 0, mOffsetY = 0, mPageWidth = 0, mPageHeight = 0;
    std::set<int> mUsedColors;
};

} // namespace

std::string HostColorCss(int hostColor) {
    const std::optional<HostRgb> rgb = HostDisplayColor(hostColor);
    if (!rgb) {
        return kUnknownColor;
    }
    // Room for '#', six hex digits and the terminator, which holds while each channel is within 0
    // to 255: 255, 0, 127 gives #ff007f.
    char css[8];
    std::snprintf(css, sizeof css, "#%02x%02x%02x", rgb->red, rgb->green, rgb->blue);
    return css;
}

bool WriteDrawingSvg(const Drawing& drawing, const Drawing* before, const TextSink& sink) {
    return SvgWriter(drawing, before, sink).Write();
}

std::string WriteDrawingSvg(const Drawing& drawing, const Drawing* before) {
    return WholeText([&](const TextSink& sink) { return WriteDrawingSvg(drawing, before, sink); });
}

} // namespace sim
