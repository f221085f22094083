#include "sim/drawing/drawing.h"
#include "sim/drawing/palette.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace sim {

namespace {

constexpr const char* kBackground = "#15181d";
constexpr const char* kHoleGrey = "#8a9099";
// Amber, not grey: faint, it must still read apart from the grey hole geometry.
constexpr const char* kBeforeGrey = "#ffa64d";
// A colour number outside the host's sixteen: loud, so it is noticed.
constexpr const char* kUnknownColor = "#ff00ff";
constexpr double kWidthPx = 1000;
constexpr double kPadPx = 24;
constexpr double kStrokePx = 1.4;

std::string Num(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6g", value);
    return buffer;
}

std::string Escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

bool Drawable(const Figure& figure) {
    const int used = figure.type == 2 ? 3 : 4;
    if (figure.type != 1 && figure.type != 2) {
        return false;
    }
    for (int i = 0; i < used; ++i) {
        if (!(std::fabs(figure.v[i]) <= kMaxCoordinate)) {
            return false;
        }
    }
    return figure.type != 2 || figure.v[2] >= 0;
}

struct Bounds {
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;

    void Add(const Drawing& drawing) {
        for (const Segment& segment : drawing.Segments()) {
            for (const Figure& figure : segment.figures) {
                if (!Drawable(figure)) {
                    continue;
                }
                if (figure.type == 2) {
                    Extend(figure.v[0] - figure.v[2], figure.v[1] - figure.v[2]);
                    Extend(figure.v[0] + figure.v[2], figure.v[1] + figure.v[2]);
                } else {
                    Extend(figure.v[0], figure.v[1]);
                    Extend(figure.v[2], figure.v[3]);
                }
            }
        }
    }

    void Extend(double x, double y) {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
};

class SvgWriter {
  public:
    SvgWriter(const Drawing& drawing, const Drawing* before) : mDrawing(drawing), mBefore(before) {
        Bounds bounds;
        bounds.Add(drawing);
        if (before != nullptr) {
            bounds.Add(*before);
        }
        if (!(bounds.minX <= bounds.maxX)) {
            bounds = Bounds{0, 0, 100, 100};
        }
        double width = bounds.maxX - bounds.minX;
        double height = bounds.maxY - bounds.minY;
        const double margin = std::max({width, height, 1.0}) * 0.04;
        bounds.minX -= margin;
        bounds.minY -= margin;
        bounds.maxX += margin;
        bounds.maxY += margin;
        width = bounds.maxX - bounds.minX;
        height = bounds.maxY - bounds.minY;
        mScale = kWidthPx / width;
        // Very tall drawings are shrunk to fit a sensible page height.
        const double maxHeightPx = 2 * kWidthPx;
        if (height * mScale > maxHeightPx) {
            mScale = maxHeightPx / height;
        }
        mPageWidth = width * mScale + 2 * kPadPx;
        for (const Hole& hole : drawing.Holes()) {
            mHoleSegments.insert(hole.segments.begin(), hole.segments.end());
        }
        for (const Segment& segment : drawing.Segments()) {
            if (mHoleSegments.count(segment.id) == 0) {
                for (const Figure& figure : segment.figures) {
                    mUsedColors.insert(figure.color);
                }
            }
        }
        // The legend gets a band of its own above the drawing, so it hides nothing.
        const double legendBand = LegendHeight() + 6;
        mPageHeight = std::max(height * mScale, 160.0) + 2 * kPadPx + legendBand;
        mOffsetX = kPadPx - bounds.minX * mScale;
        mOffsetY = kPadPx + legendBand + bounds.maxY * mScale;
    }

    std::string Write() {
        std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Num(mPageWidth) + "\" height=\"" +
               Num(mPageHeight) + "\" viewBox=\"0 0 " + Num(mPageWidth) + " " + Num(mPageHeight) + "\">\n";
        out += "<rect width=\"100%\" height=\"100%\" fill=\"" + std::string(kBackground) + "\"/>\n";
        // Drawing coordinates with the y axis pointing up.
        out += "<g id=\"drawing\" transform=\"matrix(" + Num(mScale) + " 0 0 " + Num(-mScale) + " " + Num(mOffsetX) +
               " " + Num(mOffsetY) + ")\" fill=\"none\" stroke-linecap=\"round\" stroke-width=\"" +
               Num(kStrokePx / mScale) + "\">\n";
        if (mBefore != nullptr) {
            // Opacity on the strokes themselves: some renderers fill shapes under a group opacity.
            out += "<g id=\"before\">\n";
            for (const Segment& segment : mBefore->Segments()) {
                for (const Figure& figure : segment.figures) {
                    out += Element(figure, kBeforeGrey, " stroke-opacity=\"0.22\"");
                }
            }
            out += "</g>\n";
        }
        std::set<int> layers;
        for (const Segment& segment : mDrawing.Segments()) {
            layers.insert(segment.layer);
        }
        for (const int layer : layers) {
            out += "<g class=\"layer\" id=\"layer-" + std::to_string(layer) + "\" data-layer=\"" +
                   std::to_string(layer) + "\">\n";
            for (const Segment& segment : mDrawing.Segments()) {
                if (segment.layer != layer) {
                    continue;
                }
                const bool hole = mHoleSegments.count(segment.id) != 0;
                for (const Figure& figure : segment.figures) {
                    const std::string color = hole ? kHoleGrey : HostColorCss(figure.color);
                    std::string extra = " data-segment=\"" + std::to_string(segment.id) + "\" data-figure=\"" +
                                        std::to_string(figure.id) + "\"";
                    if (hole) {
                        extra += " stroke-opacity=\"0.6\"";
                    }
                    out += Element(figure, color, extra);
                }
            }
            out += "</g>\n";
        }
        out += "</g>\n";
        out += Legend();
        out += "</svg>\n";
        return out;
    }

  private:
    static constexpr double kRowHeight = 15;

    double LegendHeight() const {
        const size_t rows = 2 + (mBefore != nullptr ? 1 : 0) + mUsedColors.size();
        return kRowHeight * static_cast<double>(rows) + 8;
    }

    std::string Element(const Figure& figure, const std::string& color, const std::string& extra) const {
        if (!Drawable(figure)) {
            return "";
        }
        std::string out;
        if (figure.type == 2) {
            out = "<circle cx=\"" + Num(figure.v[0]) + "\" cy=\"" + Num(figure.v[1]) + "\" r=\"" + Num(figure.v[2]) +
                  "\" fill=\"none\"";
        } else {
            out = "<line x1=\"" + Num(figure.v[0]) + "\" y1=\"" + Num(figure.v[1]) + "\" x2=\"" + Num(figure.v[2]) +
                  "\" y2=\"" + Num(figure.v[3]) + "\"";
        }
        out += " stroke=\"" + color + "\"";
        if (const std::span<const int> dashes = HostDashPattern(figure.linetype); !dashes.empty()) {
            std::string scaled;
            for (const int px : dashes) {
                if (!scaled.empty()) {
                    scaled += ' ';
                }
                scaled += Num(px * 1.2 / mScale);
            }
            out += " stroke-dasharray=\"" + scaled + "\"";
        }
        return out + extra + "/>\n";
    }

    std::string Legend() const {
        size_t figures = 0;
        for (const Segment& segment : mDrawing.Segments()) {
            figures += segment.figures.size();
        }
        std::vector<std::string> rows;
        rows.push_back(std::to_string(mDrawing.Segments().size()) + " segments, " + std::to_string(figures) +
                       " figures, " + std::to_string(mDrawing.Holes().size()) + " holes");
        std::string out = "<g id=\"legend\" font-family=\"DejaVu Sans, sans-serif\" font-size=\"12\">\n";
        const double height = LegendHeight();
        out += "<rect x=\"6\" y=\"6\" width=\"230\" height=\"" + Num(height) +
               "\" rx=\"3\" fill=\"#000000\" fill-opacity=\"0.55\" stroke=\"#3a3f47\"/>\n";
        const double rowHeight = kRowHeight;
        double y = 6 + rowHeight;
        auto text = [&](const std::string& line, double x) {
            out += "<text x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" fill=\"#d8dde4\" stroke=\"none\">" + Escaped(line) +
                   "</text>\n";
        };
        auto swatch = [&](const std::string& color, double opacity) {
            out += "<line x1=\"14\" y1=\"" + Num(y - 4) + "\" x2=\"34\" y2=\"" + Num(y - 4) + "\" stroke=\"" + color +
                   "\" stroke-width=\"2\" stroke-opacity=\"" + Num(opacity) + "\"/>\n";
        };
        text(rows[0], 14);
        y += rowHeight;
        swatch(kHoleGrey, 0.6);
        text("hole geometry", 42);
        y += rowHeight;
        if (mBefore != nullptr) {
            swatch(kBeforeGrey, 0.3);
            text("drawing before the run", 42);
            y += rowHeight;
        }
        for (const int color : mUsedColors) {
            swatch(HostColorCss(color), 1.0);
            text("host colour " + std::to_string(color), 42);
            y += rowHeight;
        }
        out += "</g>\n";
        return out;
    }

    const Drawing& mDrawing;
    const Drawing* mBefore;
    double mScale = 1, mOffsetX = 0, mOffsetY = 0, mPageWidth = 0, mPageHeight = 0;
    std::set<int> mHoleSegments;
    std::set<int> mUsedColors;
};

} // namespace

std::string HostColorCss(int hostColor) {
    const std::optional<HostRgb> rgb = HostDisplayColor(hostColor);
    if (!rgb) {
        return kUnknownColor;
    }
    char css[8];
    std::snprintf(css, sizeof css, "#%02x%02x%02x", rgb->red, rgb->green, rgb->blue);
    return css;
}

std::string WriteDrawingSvg(const Drawing& drawing, const Drawing* before) {
    return SvgWriter(drawing, before).Write();
}

} // namespace sim
