/*
 * Writes a drawing's lines and circles to a DXF file through dxflib. ExportDxf goes over the
 * figures twice: first to collect layers and extents, which the file needs ahead of its entities,
 * then to write the entities themselves. The helpers all append to the same writer, so the order
 * of the calls is the order of the sections in the file. Both passes ask Writable, which keeps the
 * extents in step with what is written.
 */
#include "dxf_export.h"

#include "aci_palette.h"
#include "dxf_text.h"
#include "line_types.h"

#include <dxflib/dl_dxf.h>
#include <dxflib/dl_writer_ascii.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <set>

namespace vekdxf {
namespace {

// Starts inverted, with each minimum above its maximum, so the first point sets all four limits
// and Empty needs no separate flag.
struct Extents {
    double minX = std::numeric_limits<double>::max();
    double minY = std::numeric_limits<double>::max();
    double maxX = std::numeric_limits<double>::lowest();
    double maxY = std::numeric_limits<double>::lowest();

    void Add(double x, double y) {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    bool Empty() const { return minX > maxX; }
};

// Lines of any length pass, while a circle needs a positive radius; a NaN radius fails the
// comparison as well.
bool Writable(const Figure& f) {
    if (f.type == kFigureLine) {
        return true;
    }
    return f.type == kFigureCircle && f.v[2] > 0.0;
}

void WriteHeader(DL_Dxf& dxf, DL_WriterA& dw, const Extents& extents) {
    // The header section is still open after this call, which is why more variables can follow
    // before sectionEnd.
    dxf.writeHeader(dw);
    dw.dxfString(9, "$INSUNITS");
    dw.dxfInt(70, 4); // millimetres
    dw.dxfString(9, "$MEASUREMENT");
    dw.dxfInt(70, 1);
    // With nothing to draw, the limits still hold their extreme starting values and must not reach
    // the file.
    if (!extents.Empty()) {
        dw.dxfString(9, "$EXTMIN");
        dw.coord(10, extents.minX, extents.minY);
        dw.dxfString(9, "$EXTMAX");
        dw.coord(10, extents.maxX, extents.maxY);
    }
    dw.sectionEnd();
}

void WriteTables(DL_Dxf& dxf, DL_WriterA& dw, const std::set<int>& layers) {
    dw.sectionTables();
    dxf.writeVPort(dw);

    // Two fixed entries, BYBLOCK and BYLAYER, plus one for each host line type.
    dw.tableLinetypes(3 + kHostLineTypeCount - 1);
    dxf.writeLinetype(dw, DL_LinetypeData("BYBLOCK", "", 0, 0, 0.0));
    dxf.writeLinetype(dw, DL_LinetypeData("BYLAYER", "", 0, 0, 0.0));
    for (int i = 0; i < kHostLineTypeCount; ++i) {
        const DxfLineType& lt = LineTypeForHost(i);
        // dxflib takes the dashes through a pointer to non-const double, hence the copy, which has
        // to live until the call returns.
        std::vector<double> pattern = lt.pattern;
        dxf.writeLinetype(dw, DL_LinetypeData(lt.name, lt.description, 0, static_cast<int>(pattern.size()),
                                              PatternLength(lt), pattern.empty() ? nullptr : pattern.data()));
    }
    dw.tableEnd();

    dw.tableLayers(static_cast<int>(layers.size()));
    for (int layer : layers) {
        dxf.writeLayer(dw, DL_LayerData(std::to_string(layer), 0),
                       DL_Attributes("", 7, -3, LineTypeForHost(0).name, 1.0)); // default lineweight
    }
    dw.tableEnd();

    dw.tableStyle(1);
    dxf.writeStyle(dw, DL_StyleData("Standard", 0, 0.0, 1.0, 0.0, 0, 2.5, "txt", ""));
    dw.tableEnd();
    dxf.writeView(dw);
    dxf.writeUcs(dw);
    dw.tableAppid(2);
    dxf.writeAppid(dw, "ACAD");
    // Extended data may only name a registered application, so this entry has to match the name
    // WriteXdata uses.
    dxf.writeAppid(dw, kXdataApp);
    dw.tableEnd();
    dxf.writeDimStyle(dw, 2.5, 0.625, 0.625, 0.625, 2.5);
    dxf.writeBlockRecord(dw);
    // Closes the block record table begun by writeBlockRecord.
    dw.tableEnd();
    dw.sectionEnd();
}

void WriteBlocks(DL_Dxf& dxf, DL_WriterA& dw) {
    dw.sectionBlocks();
    // These layout blocks stay empty; the figures go to the entities section.
    for (const char* name : {"*Model_Space", "*Paper_Space", "*Paper_Space0"}) {
        dxf.writeBlock(dw, DL_BlockData(name, 0, 0.0, 0.0, 0.0));
        dxf.writeEndBlock(dw, name);
    }
    dw.sectionEnd();
}

// Must be called right after the figure is written, since extended data belongs to the entity
// before it. Both ids use group 1071, so only their order tells them apart: segment first, then
// figure. Attribute 7 with text AB becomes "7=AB".
void WriteXdata(DL_WriterA& dw, const Segment& segment, const Figure& figure) {
    dw.dxfString(1001, kXdataApp);
    dw.dxfInt(1071, segment.id);
    dw.dxfInt(1071, figure.id);
    for (const auto& [number, text] : segment.attributes) {
        dw.dxfString(1000, EncodeDxfText(number + "=" + text));
    }
}

} // namespace

bool ExportDxf(const Drawing& drawing, const std::string& path, ExportCounts& counts, std::string& error) {
    counts = ExportCounts{};
    // Layer 0 is in the table even for an empty drawing; the set lists each layer once, in
    // ascending order.
    std::set<int> layers{0};
    Extents extents;
    for (const Segment& segment : drawing.segments) {
        layers.insert(segment.layer);
        for (const Figure& f : segment.figures) {
            if (!Writable(f)) {
                continue;
            }
            if (f.type == kFigureLine) {
                extents.Add(f.v[0], f.v[1]);
                extents.Add(f.v[2], f.v[3]);
            } else {
                // Two opposite corners of the bounding square are enough: centre (10, 5) with
                // radius 2 adds (8, 3) and (12, 7).
                extents.Add(f.v[0] - f.v[2], f.v[1] - f.v[2]);
                extents.Add(f.v[0] + f.v[2], f.v[1] + f.v[2]);
            }
        }
    }

    DL_Dxf dxf;
    std::unique_ptr<DL_WriterA> dw(dxf.out(path.c_str(), DL_VERSION_2000));
    if (!dw || dw->openFailed()) {
        error = std::string("cannot write: ") + std::strerror(errno);
        return false;
    }
    WriteHeader(dxf, *dw, extents);
    WriteTables(dxf, *dw, layers);
    WriteBlocks(dxf, *dw);

    dw->sectionEntities();
    for (const Segment& segment : drawing.segments) {
        const std::string layer = std::to_string(segment.layer);
        for (const Figure& f : segment.figures) {
            if (!Writable(f)) {
                ++counts.skipped;
                continue;
            }
            // The colour goes out twice, as the nearest ACI index and as the exact 24-bit value.
            const Rgb rgb = HostDisplayColor(f.color);
            // Lineweight -1: as the layer says.
            const DL_Attributes attributes(layer, NearestAci(rgb), TrueColorOf(rgb), -1,
                                           LineTypeForHost(f.linetype).name);
            if (f.type == kFigureLine) {
                dxf.writeLine(*dw, DL_LineData(f.v[0], f.v[1], 0.0, f.v[2], f.v[3], 0.0), attributes);
                ++counts.lines;
            } else {
                dxf.writeCircle(*dw, DL_CircleData(f.v[0], f.v[1], 0.0, f.v[2]), attributes);
                ++counts.circles;
            }
            WriteXdata(*dw, segment, f);
        }
    }
    dw->sectionEnd();
    // The objects section follows the entities, and the end marker must be the last thing written
    // before closing.
    dxf.writeObjects(*dw);
    dxf.writeObjectsEnd(*dw);
    dw->dxfEOF();
    dw->close();
    return true;
}

} // namespace vekdxf
