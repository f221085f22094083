// A first pass over an ASCII DXF file: splits it into group code / value
// pairs and rejects what the DXF library would silently misread (numbers
// that are not numbers, cut-off files, sections left open, circles
// without a radius).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vekdxf {

struct DxfGroup {
    int code = 0;
    std::string_view value; // trimmed
    int line = 0;           // 1-based line of the group code
};

struct DxfScan {
    std::vector<DxfGroup> groups;
    std::string acadVersion; // $ACADVER, e.g. "AC1015"
    std::string codePage;    // $DWGCODEPAGE, e.g. "ANSI_949"
    int insUnits = 0;        // $INSUNITS: 0 none, 1 inches, 4 millimetres, ...
};

// Longest line the DXF library reads whole.
constexpr size_t kMaxDxfLineLength = 1022;

// False with error set to one line ("line N: ...") when text is no sound
// ASCII DXF. The groups' values point into text.
bool ScanDxf(std::string_view text, DxfScan& scan, std::string& error);

} // namespace vekdxf
