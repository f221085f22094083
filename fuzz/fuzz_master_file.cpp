// The master-file reader on arbitrary bytes: both table kinds from one file,
// and a single column read on its own.
#include "master/master.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

// One scratch file for the whole run, removed when the fuzzer exits.
struct ScratchFile {
    std::string path;
    ScratchFile() {
        char name[] = "/tmp/vortane-fuzz-master-XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd < 0) {
            std::abort();
        }
        ::close(fd);
        path = name;
    }
    ~ScratchFile() { ::unlink(path.c_str()); }
};

const std::string& ScratchPath() {
    static const ScratchFile file;
    return file.path;
}

void Require(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Rows the file must give: one per physical line that is not all blanks,
// however long, up to a Ctrl+Z (text mode ends the file there), at most the
// table's capacity.
int ExpectedRows(std::string_view data) {
    data = data.substr(0, data.find('\x1a'));
    int lines = 0;
    size_t start = 0;
    while (start < data.size()) {
        size_t end = data.find('\n', start);
        const std::string_view line = data.substr(start, end == std::string_view::npos ? end : end - start);
        bool blank = true;
        for (const char c : line) {
            blank = blank && IsBlank(c);
        }
        if (!blank) {
            ++lines;
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return lines < MaxDimensionRows ? lines : MaxDimensionRows;
}

void CheckTable(const DimensionTable& table, MasterKind kind, int expectedRows) {
    Require(table.count == expectedRows);
    for (int i = 0; i < table.count; ++i) {
        const DimensionRow& row = table.rows[i];
        Require(row.mNo == i + 1);
        Require(!std::isnan(row.mHoleDia) && !std::isnan(row.mHeadDia) && !std::isnan(row.mAcrossFlats));
        if (kind == MasterKind::ScrewPlug) {
            Require(row.mHeadDia == 0.0);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const double column = ReadColumnNumber(text);
    Require(!std::isnan(column));

    const std::string& path = ScratchPath();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::abort();
    }
    if (size > 0 && std::fwrite(data, 1, size, file) != size) {
        std::abort();
    }
    std::fclose(file);

    const int rows = ExpectedRows(text);
    static DimensionTable bolts;
    static DimensionTable plugs;
    bolts = DimensionTable{};
    plugs = DimensionTable{};
    Require(LoadDimensionTable(path, MasterKind::Bolt, bolts));
    CheckTable(bolts, MasterKind::Bolt, rows);
    Require(LoadDimensionTable(path, MasterKind::ScrewPlug, plugs));
    CheckTable(plugs, MasterKind::ScrewPlug, rows);
    // The first columns of both kinds read the same text.
    for (int i = 0; i < rows; ++i) {
        Require(bolts.rows[i].mHoleDia == plugs.rows[i].mHoleDia);
    }
    return 0;
}
