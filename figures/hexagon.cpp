/*
 * Works out and draws a hexagon that stands on a corner. HexagonCorners turns the centre and the
 * width across flats into six points, and DrawHexagon joins them with lines chained in the
 * caller's segment, each given the pen.
 */
#include "figures/symbol_kind.h"
#include "master/master.h"

#include <cmath>

namespace {

double Pi() { return 4.0 * std::atan(1.0); }

FigureRecord MakeLine(Point from, Point to) {
    FigureRecord record{};
    record.type = kVekLine;
    record.v[0] = from.x;
    record.v[1] = from.y;
    record.v[2] = to.x;
    record.v[3] = to.y;
    return record;
}

} // namespace

std::array<Point, 6> HexagonCorners(Point center, double acrossFlats) {
    struct Directions {
        double step;
        double cosStep;
        double cos[6];
        double sin[6];
    };
    // The six corner directions do not depend on the hexagon: work them out once.
    static const Directions kDirections = [] {
        Directions d{};
        const double pi = Pi();
        d.step = pi * 2 / 12;
        d.cosStep = std::cos(d.step);
        // With a step of 30 degrees these are 90, 150, 210, 270, -30 (the same as 330) and 30, the
        // order DrawHexagon's enum relies on.
        const double angles[6] = {pi * 0.5, pi - d.step, d.step + pi, pi * 0.5 + pi, d.step * -1.0, d.step};
        for (int i = 0; i < 6; ++i) {
            d.cos[i] = std::cos(angles[i]);
            d.sin[i] = std::sin(angles[i]);
        }
        return d;
    }();
    // Half the width across flats is the distance to a side; dividing by cos 30 gives the distance
    // to a corner. A width of 19 gives 9.5 / 0.866, about 10.97.
    const double radius = (acrossFlats * 0.5) / kDirections.cosStep;
    std::array<Point, 6> corners;
    for (int i = 0; i < 6; ++i) {
        corners[i] = Point{center.x + radius * kDirections.cos[i], center.y + radius * kDirections.sin[i]};
    }
    return corners;
}

LineAttribute MakeHostPenRecord(int32_t color, int32_t lineType) {
    LineAttribute pen{};
    pen.color = color;
    pen.lineType = lineType;
    pen.one = 1;
    return pen;
}

void DrawHexagon(int segment, Point center, const DimensionRow& row, const LineAttribute& pen) {
    enum { C90, C150, C210, C270, C330, C30 };
    const std::array<Point, 6> c = HexagonCorners(center, row.mAcrossFlats);
    // Each line ends where the one before it starts, and the last starts at C90, where the first
    // ends, which closes the outline.
    const FigureRecord lines[6] = {MakeLine(c[C30], c[C90]),   MakeLine(c[C330], c[C30]),  MakeLine(c[C270], c[C330]),
                                   MakeLine(c[C210], c[C270]), MakeLine(c[C150], c[C210]), MakeLine(c[C90], c[C150])};
    LineAttribute linePen = pen;
    int previous = 0;
    for (int i = 0; i < 6; ++i) {
        FigureRecord line = lines[i];
        // The first line opens the segment; each further one follows the line before it.
        previous = i == 0 ? ::VekFigCreateFigure(segment, &line) : ::VekFigInsertFigure(previous, &line);
        ::VekFigSetLineType2(previous, &linePen);
    }
}
