/*
 * Turns the text of a DXF into a drawing of holes and line segments in millimetres. ImportDxf
 * first lets ScanDxf reject unsound files, then has dxflib call a Collector, which keeps lines,
 * circles and point chains in the file's units and with undecoded layer names. Next come the check
 * of the options, the numbering of the layers and the search for circles without a code; only then
 * is the drawing built, so these errors surface before any of it exists. Layer names are decoded
 * with the code page the scan found in the header.
 */
#include "dxf_import.h"

#include "aci_palette.h"
#include "arc_lines.h"
#include "dxf_groups.h"
#include "dxf_text.h"
#include "line_types.h"

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <sstream>

namespace vekdxf {
namespace {

// The defaults defer to the layer: colour 256 and line type BYLAYER, with -1 for no true colour.
// CurrentPen fills the fields by position, so their order must stay.
struct Pen {
    std::string layer; // as in the file
    int aci = 256;
    int color24 = -1;
    std::string linetype = "BYLAYER";
};

// Coordinates are in the file's units but already in world axes; ImportDxf scales them later. Arcs
// are stored as a Chain too, like polylines.
struct RawEntity {
    enum Kind { Line, Circle, Chain } kind = Line;
    Pen pen;
    std::vector<Point> points; // Line: two; Chain: the chain; Circle: the centre
    double radius = 0.0;
};

// The pen holds the layer's own colour and line type, which penOf falls back on for entities set
// to BYLAYER.
struct LayerEntry {
    std::string name;
    Pen pen;
};

// toupper is undefined for negative values, which a plain char above 0x7F can be; hence the
// unsigned char parameter.
std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// Collects model-space geometry as the library reports it.
class Collector : public DL_CreationAdapter {
  public:
    std::vector<RawEntity> entities;
    std::vector<LayerEntry> layers;
    std::map<std::string, int> ignored;

    void addLayer(const DL_LayerData& data) override { layers.push_back({data.name, CurrentPen()}); }

    void addBlock(const DL_BlockData&) override {
        // An open chain belongs to an entity before the block, so it is stored first. From here to
        // endBlock, Skip drops what the library reports.
        FinishChain();
        mInBlock = true;
    }
    void endBlock() override { mInBlock = false; }
    // An old-style POLYLINE gets its vertices as entities of their own: its chain ends at SEQEND.
    void endSequence() override { FinishChain(); }

    void addLine(const DL_LineData& d) override {
        // A new entity proves that the open polyline gets no more vertices. The chain is closed
        // before Skip is asked, so it is kept even if this line is dropped.
        FinishChain();
        if (Skip()) {
            return;
        }
        RawEntity e;
        e.kind = RawEntity::Line;
        e.pen = CurrentPen();
        e.points = {ToWorld({d.x1, d.y1}), ToWorld({d.x2, d.y2})};
        entities.push_back(std::move(e));
    }

    void addCircle(const DL_CircleData& d) override {
        FinishChain();
        // Planar counts what it refuses, so Skip has to come first: circles in blocks or paper
        // space must not show up in ignored.
        if (Skip() || !Planar("CIRCLE")) {
            return;
        }
        RawEntity e;
        e.kind = RawEntity::Circle;
        e.pen = CurrentPen();
        e.points = {ToObjectPlane({d.cx, d.cy})};
        e.radius = d.radius;
        entities.push_back(std::move(e));
    }

    void addArc(const DL_ArcData& d) override {
        FinishChain();
        if (Skip() || !Planar("ARC")) {
            return;
        }
        RawEntity e;
        e.kind = RawEntity::Chain;
        e.pen = CurrentPen();
        double start = d.angle1;
        double end = d.angle2;
        Point centre{d.cx, d.cy};
        if (Mirrored()) {
            // Seen from below, the arc runs the other way round.
            centre.x = -centre.x;
            // Negating x turns an angle a into 180 - a and reverses the order of the two ends, so
            // they are swapped as well: an arc from 0 to 90 degrees becomes one from 90 to 180.
            start = 180.0 - d.angle2;
            end = 180.0 - d.angle1;
        }
        e.points = ArcPoints(centre, d.radius, start, end);
        entities.push_back(std::move(e));
    }

    void addPolyline(const DL_PolylineData& d) override {
        FinishChain();
        // 3D polylines and meshes have no place in a plan view.
        if (Skip()) {
            return;
        }
        if ((d.flags & (8 | 16 | 64)) != 0) {
            ++ignored[(d.flags & 8) ? "3D POLYLINE" : "POLYFACE/MESH"];
            return;
        }
        // Pen and direction are saved now because FinishChain may run from the callback of the
        // next entity, when the attributes and the extrusion already describe that one.
        mChain = true;
        mChainClosed = (d.flags & 1) != 0;
        mChainMirrored = Mirrored();
        mChainPen = CurrentPen();
        mVertices.clear();
    }

    void addVertex(const DL_VertexData& d) override {
        // Without an open chain the vertex belongs to a polyline that was skipped or refused, and
        // is dropped.
        if (mChain) {
            mVertices.push_back({{d.x, d.y}, d.bulge});
        }
    }

    // Entities the host cannot hold, counted so that the user learns of them.
    void addPoint(const DL_PointData&) override { Ignore("POINT"); }
    void addXLine(const DL_XLineData&) override { Ignore("XLINE"); }
    void addRay(const DL_RayData&) override { Ignore("RAY"); }
    void addEllipse(const DL_EllipseData&) override { Ignore("ELLIPSE"); }
    void addSpline(const DL_SplineData&) override { Ignore("SPLINE"); }
    void addInsert(const DL_InsertData&) override { Ignore("INSERT"); }
    void addTrace(const DL_TraceData&) override { Ignore("TRACE"); }
    void add3dFace(const DL_3dFaceData&) override { Ignore("3DFACE"); }
    void addSolid(const DL_SolidData&) override { Ignore("SOLID"); }
    void addMText(const DL_MTextData&) override { Ignore("MTEXT"); }
    void addText(const DL_TextData&) override { Ignore("TEXT"); }
    void addArcAlignedText(const DL_ArcAlignedTextData&) override { Ignore("ARCALIGNEDTEXT"); }
    void addDimAlign(const DL_DimensionData&, const DL_DimAlignedData&) override { Ignore("DIMENSION"); }
    void addDimLinear(const DL_DimensionData&, const DL_DimLinearData&) override { Ignore("DIMENSION"); }
    void addDimRadial(const DL_DimensionData&, const DL_DimRadialData&) override { Ignore("DIMENSION"); }
    void addDimDiametric(const DL_DimensionData&, const DL_DimDiametricData&) override { Ignore("DIMENSION"); }
    void addDimAngular(const DL_DimensionData&, const DL_DimAngular2LData&) override { Ignore("DIMENSION"); }
    void addDimAngular3P(const DL_DimensionData&, const DL_DimAngular3PData&) override { Ignore("DIMENSION"); }
    void addDimOrdinate(const DL_DimensionData&, const DL_DimOrdinateData&) override { Ignore("DIMENSION"); }
    void addLeader(const DL_LeaderData&) override { Ignore("LEADER"); }
    void addHatch(const DL_HatchData&) override { Ignore("HATCH"); }
    void addImage(const DL_ImageData&) override { Ignore("IMAGE"); }

    // Makes one Chain entity of the gathered vertices. Without an open chain it does nothing, and
    // mChain is cleared at once, so callers may call it freely and a chain is stored only once. A
    // polyline with fewer than two vertices leaves neither an entity nor a count in ignored.
    void FinishChain() {
        if (!mChain) {
            return;
        }
        mChain = false;
        if (mVertices.size() < 2) {
            return;
        }
        RawEntity e;
        e.kind = RawEntity::Chain;
        e.pen = mChainPen;
        // Closing adds one piece: four vertices give three pieces when open and four when closed,
        // where the modulo leads the last piece back to vertex 0. A piece takes the bulge of the
        // vertex it starts from.
        const size_t parts = mChainClosed ? mVertices.size() : mVertices.size() - 1;
        for (size_t i = 0; i < parts; ++i) {
            const Vertex& a = mVertices[i];
            const Vertex& b = mVertices[(i + 1) % mVertices.size()];
            double bulge = a.bulge;
            Point pa = a.p;
            Point pb = b.p;
            if (mChainMirrored) {
                pa.x = -pa.x;
                pb.x = -pb.x;
                // The sign of a bulge is the sense in which its arc turns, and mirroring reverses
                // that.
                bulge = -bulge;
            }
            std::vector<Point> piece = BulgePoints(pa, pb, bulge);
            // Each piece begins where the one before it ended. That shared point is left out after
            // the first piece, or a line of length zero would appear at each joint. Needs
            // BulgePoints to return at least one point.
            e.points.insert(e.points.end(), piece.begin() + (e.points.empty() ? 0 : 1), piece.end());
        }
        entities.push_back(std::move(e));
    }

  private:
    struct Vertex {
        Point p;
        double bulge = 0.0;
    };

    bool mInBlock = false;
    bool mChain = false;
    bool mChainClosed = false;
    bool mChainMirrored = false;
    Pen mChainPen;
    std::vector<Vertex> mVertices;

    Pen CurrentPen() {
        const DL_Attributes a = getAttributes();
        // Without a layer group an entity is on layer 0.
        const std::string layer = a.getLayer().empty() ? "0" : a.getLayer();
        return {layer, a.getColor(), a.getColor24(), a.getLinetype()};
    }

    bool CurrentPaperSpace() { return getAttributes().isInPaperSpace(); }

    // Block definitions and paper space are not the plate.
    bool Skip() { return mInBlock || CurrentPaperSpace(); }

    void Ignore(const char* type) {
        // The open chain is an earlier entity and has to be closed even when this one is not
        // counted.
        FinishChain();
        if (!Skip()) {
            ++ignored[type];
        }
    }

    const double* Direction() { return getExtrusion()->getDirection(); }

    bool Mirrored() { return Direction()[2] < 0.0; }

    // Only circles and arcs lying in the XY plane (seen from above or below) are taken.
    bool Planar(const char* type) {
        const double* d = Direction();
        const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // The ratio is the cosine of the tilt, so the direction need not have length 1: (0, 0, -2)
        // gives 1 and passes, (0, 1, 1) gives 0.707 and is counted as ignored. The length is
        // tested first to avoid a division by zero.
        if (length == 0.0 || std::fabs(d[2]) / length < 1.0 - 1e-9) {
            ++ignored[std::string(type) + " (not in the drawing plane)"];
            return false;
        }
        return true;
    }

    // Lines are in world coordinates already.
    static Point ToWorld(Point p) { return p; }
    // With the extrusion pointing down, the X axis of the object's plane runs backwards, so a
    // centre given as (3, 4) lies at (-3, 4) in the world.
    Point ToObjectPlane(Point p) { return Mirrored() ? Point{-p.x, p.y} : p; }
};

// Nine digits are the limit because 999999999 still fits an int. Leading zeros are accepted, so
// "007" gives 7; a sign or a blank makes the name an ordinary one. On false, number is left as it
// was.
bool IsLayerNumber(std::string_view name, int& number) {
    if (name.empty() || name.size() > 9) {
        return false;
    }
    int value = 0;
    for (char c : name) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    number = value;
    return true;
}

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

struct Units {
    int code;
    const char* name;
    double millimetres;
};

// The host works in millimetres; a file drawn in other units is scaled.
const Units kUnits[] = {
    {1, "inches", 25.4},   {2, "feet", 304.8},          {5, "centimetres", 10.0},
    {6, "metres", 1000.0}, {8, "microinches", 25.4e-6}, {9, "mils", 0.0254},
    {10, "yards", 914.4},  {13, "micrometres", 0.001},  {14, "decimetres", 100.0},
};

} // namespace

std::optional<ImportResult> ImportDxf(std::string_view text, const ImportOptions& options, std::string& error) {
    DxfScan scan;
    if (!ScanDxf(text, scan, error)) {
        return std::nullopt;
    }

    Collector collector;
    DL_Dxf dxf;
    std::istringstream stream{std::string(text)};
    if (!dxf.in(stream, &collector)) {
        error = "the DXF reader could not read the file";
        return std::nullopt;
    }
    // A polyline that is the last entity may have no later callback to close it.
    collector.FinishChain();

    auto decode = [&](const std::string& raw) { return DecodeDxfText(raw, scan.codePage); };

    // Layers known to the file: its LAYER table and the ones its entities name.
    std::vector<std::string> known;
    // The pointers refer into collector.layers, which must not change from here on. emplace keeps
    // the first of two entries whose names differ only in case.
    std::map<std::string, const LayerEntry*> table; // decoded upper-case name -> entry
    for (const LayerEntry& layer : collector.layers) {
        const std::string name = decode(layer.name);
        known.push_back(name);
        table.emplace(Upper(name), &layer);
    }
    for (const RawEntity& e : collector.entities) {
        known.push_back(decode(e.pen.layer));
    }
    std::set<std::string> given;
    for (const auto& [layer, code] : options.codes) {
        // codeOf takes the first match, so a second code for the same layer would go unnoticed
        // without this check.
        if (!given.insert(Upper(layer)).second) {
            error = "layer " + Quote(layer) + " is given twice with --code";
            return std::nullopt;
        }
        const bool found = std::any_of(known.begin(), known.end(),
                                       [&](const std::string& name) { return EqualsNoCaseAscii(name, layer); });
        if (!found) {
            error = "layer " + Quote(layer) + " given with --code is not in the drawing";
            return std::nullopt;
        }
    }

    ImportResult result;
    result.ignored = collector.ignored;
    // Codes without an entry, such as 0 for no units and 4 for millimetres, leave the defaults of
    // ImportResult: "millimetres" and a scale of 1.
    for (const Units& units : kUnits) {
        if (units.code == scan.insUnits) {
            result.units = units.name;
            result.scale = units.millimetres;
        }
    }
    const double k = result.scale;

    // Numbered layers keep their number; the others get the lowest free numbers from 1, in order of use.
    std::map<std::string, int> numbers; // upper-case name -> number
    std::set<int> taken;
    // The numbers in use are gathered before any free one is handed out. For layers HOLES, 1, 3
    // and TEXT in this order, HOLES gets 2 and TEXT gets 4; in a single pass HOLES would take 1
    // and collide with layer 1.
    for (const RawEntity& e : collector.entities) {
        int number = 0;
        if (IsLayerNumber(decode(e.pen.layer), number)) {
            taken.insert(number);
        }
    }
    int nextFree = 1;
    for (const RawEntity& e : collector.entities) {
        const std::string name = decode(e.pen.layer);
        const std::string key = Upper(name);
        if (numbers.count(key)) {
            continue;
        }
        int number = 0;
        if (!IsLayerNumber(name, number)) {
            while (taken.count(nextFree)) {
                ++nextFree;
            }
            number = nextFree;
            taken.insert(number);
        }
        numbers[key] = number;
        result.layers.push_back({name, number});
    }

    // An entry for the layer beats the default code. The result is empty only when there is
    // neither.
    auto codeOf = [&](const std::string& layer) -> std::optional<uint32_t> {
        for (const auto& [name, code] : options.codes) {
            if (EqualsNoCaseAscii(name, layer)) {
                return code;
            }
        }
        return options.defaultCode;
    };
    std::vector<std::string> uncoded;
    // Goes through all circles before failing, so that one message names all the layers concerned.
    // Layers that hold only lines need no code.
    for (const RawEntity& e : collector.entities) {
        const std::string name = decode(e.pen.layer);
        if (e.kind == RawEntity::Circle && !codeOf(name) &&
            std::find(uncoded.begin(), uncoded.end(), name) == uncoded.end()) {
            uncoded.push_back(name);
        }
    }
    if (!uncoded.empty()) {
        std::string list;
        for (const std::string& name : uncoded) {
            list += (list.empty() ? "" : ", ") + Quote(name);
        }
        error = "circles on layer" + std::string(uncoded.size() > 1 ? "s " : " ") + list +
                " have no machining code; give --code LAYER=CODE or --default-code CODE";
        return std::nullopt;
    }

    // A true colour beats the index. With index 256 the layer's colours are asked in the same
    // order. Index 0 (BYBLOCK), or 256 on a layer without a table entry, keeps ACI 7.
    auto penOf = [&](const RawEntity& e, Figure& f) {
        const auto layerIt = table.find(Upper(decode(e.pen.layer)));
        const LayerEntry* layer = layerIt == table.end() ? nullptr : layerIt->second;
        Rgb rgb = AciRgb(7);
        if (e.pen.color24 >= 0) {
            rgb = RgbOfTrueColor(e.pen.color24);
        } else if (e.pen.aci == 256) {
            if (layer && layer->pen.color24 >= 0) {
                rgb = RgbOfTrueColor(layer->pen.color24);
            } else if (layer) {
                rgb = AciRgb(std::abs(layer->pen.aci)); // negative: the layer is off
            }
        } else if (e.pen.aci != 0) {
            rgb = AciRgb(std::abs(e.pen.aci));
        }
        f.color = NearestHostColor(rgb);
        std::string linetype = Upper(e.pen.linetype);
        if (linetype == "BYLAYER") {
            linetype = layer ? Upper(layer->pen.linetype) : "CONTINUOUS";
        }
        f.linetype = HostLineTypeOfName(linetype);
    };

    Drawing& drawing = result.drawing;
    int nextFigure = 1;
    std::map<std::pair<long long, long long>, size_t> holeAt; // rounded centre -> hole index
    for (const RawEntity& e : collector.entities) {
        const std::string name = decode(e.pen.layer);
        Segment segment;
        // Ids start at 1, and each entity makes exactly one segment, so the segment ids follow the
        // order of the entities.
        segment.id = static_cast<int>(drawing.segments.size()) + 1;
        // at cannot throw here, because the numbering loop entered the layer of each entity under
        // the same key.
        segment.layer = numbers.at(Upper(name));
        Figure figure;
        penOf(e, figure);
        if (e.kind == RawEntity::Circle) {
            figure.id = nextFigure++;
            figure.type = kFigureCircle;
            figure.v[0] = e.points[0].x * k;
            figure.v[1] = e.points[0].y * k;
            figure.v[2] = e.radius * k;
            segment.figures.push_back(figure);
            // codeOf has a value here, since a circle without a code ended the import above. In a
            // file drawn in inches, a radius of 0.25 gives a diameter of 2 * 0.25 * 25.4 = 12.7.
            const HoleItem item{*codeOf(name), 2.0 * e.radius * k};
            // A thousandth of a millimetre tells centres apart.
            const std::pair<long long, long long> key{std::llround(figure.v[0] * 1000.0),
                                                      std::llround(figure.v[1] * 1000.0)};
            // The key is made from scaled coordinates, so the rounding is in millimetres whatever
            // the file's units: x = 12.3398 and x = 12.3404 both give 12340. Without the
            // concentric option the end iterator forces a new hole for each circle.
            const auto it = options.concentric ? holeAt.find(key) : holeAt.end();
            if (it != holeAt.end()) {
                drawing.holes[it->second].segments.push_back(segment.id);
                drawing.holes[it->second].items.push_back(item);
            } else {
                Hole hole;
                hole.id = static_cast<int>(drawing.holes.size()) + 1;
                hole.segments = {segment.id};
                hole.items = {item};
                // Has to come before the push_back: the size is then the index the new hole is
                // about to get.
                holeAt.emplace(key, drawing.holes.size());
                drawing.holes.push_back(std::move(hole));
            }
        } else {
            // A chain of n points gives n - 1 lines. The one figure is reused, so they all share
            // the pen set above while id and coordinates are overwritten each time.
            for (size_t i = 0; i + 1 < e.points.size(); ++i) {
                figure.id = nextFigure++;
                figure.type = kFigureLine;
                figure.v[0] = e.points[i].x * k;
                figure.v[1] = e.points[i].y * k;
                figure.v[2] = e.points[i + 1].x * k;
                figure.v[3] = e.points[i + 1].y * k;
                segment.figures.push_back(figure);
            }
        }
        drawing.segments.push_back(std::move(segment));
    }
    return result;
}

} // namespace vekdxf
