#include "master/master.h"
#include "master/text_file.h"

#include <array>

namespace {

// The read buffer of one line: 127 characters and the terminating zero.
constexpr size_t kLineBuffer = 128;
constexpr size_t kMaxRowText = kLineBuffer - 1;

struct RowText {
    std::array<char, kMaxRowText> chars;
    size_t length = 0;
    bool blank = true; // the whole physical line, not only the part kept

    std::string_view View() const { return std::string_view(chars.data(), length); }
};

bool IsBlankChar(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// One physical line without its line feed; a line longer than the buffer
// stays one row of its first characters and the rest of it is skipped, so
// no phantom row appears. False at the end of the file or on a read error.
bool ReadRowText(std::FILE* file, RowText& row) {
    row.length = 0;
    row.blank = true;
    bool readAny = false;
    for (int c = ReadTextChar(file); c != EOF; c = ReadTextChar(file)) {
        readAny = true;
        if (c == '\n') {
            return true;
        }
        if (!IsBlankChar(c)) {
            row.blank = false;
        }
        if (row.length < row.chars.size()) {
            row.chars[row.length++] = static_cast<char>(c);
        }
    }
    return readAny && !std::ferror(file);
}

// Column n (from 1) between single TABs; empty when the line has fewer.
std::string_view Column(std::string_view line, int n) {
    size_t start = 0;
    for (int i = 1; i < n; ++i) {
        const size_t tab = line.find('\t', start);
        if (tab == std::string_view::npos) {
            return {};
        }
        start = tab + 1;
    }
    const size_t end = line.find('\t', start);
    return line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

} // namespace

bool LoadDimensionTable(const std::string& path, MasterKind kind, DimensionTable& table) {
    UniqueFile file = OpenTextFile(path);
    if (!file) {
        return false;
    }
    table.count = 0;
    RowText text;
    while (table.count < MaxDimensionRows && ReadRowText(file.get(), text)) {
        // An empty line (often the last one, after a final Enter) is no row of
        // zeros that would fit every larger hole; nor is it one of the 51.
        if (text.blank) {
            continue;
        }
        DimensionRow& row = table.rows[table.count];
        const std::string_view line = text.View();
        row.mNo = table.count + 1;
        row.mHoleDia = ReadColumnNumber(Column(line, 1));
        if (kind == MasterKind::Bolt) {
            row.mHeadDia = ReadColumnNumber(Column(line, 2));
            row.mAcrossFlats = ReadColumnNumber(Column(line, 3));
        } else {
            row.mHeadDia = 0.0;
            row.mAcrossFlats = ReadColumnNumber(Column(line, 2));
        }
        ++table.count;
    }
    return true;
}
