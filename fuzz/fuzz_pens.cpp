// The colour and line-type lookups on arbitrary names and control ids,
// checked against the names' own form (a prefix and a two-digit number,
// letters in any case) rather than against the tables' search.
#include "pens/pens.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace {

void Require(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

bool SameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]);
        const unsigned char y = static_cast<unsigned char>(b[i]);
        const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
        if (lower(x) != lower(y)) {
            return false;
        }
    }
    return true;
}

// n for PREFIXnn with nn from 01 to last, else 0.
int NumberAfter(std::string_view name, std::string_view prefix, int last) {
    if (name.size() != prefix.size() + 2 || !SameNoCase(name.substr(0, prefix.size()), prefix)) {
        return 0;
    }
    const char tens = name[prefix.size()];
    const char ones = name[prefix.size() + 1];
    if (tens < '0' || tens > '9' || ones < '0' || ones > '9') {
        return 0;
    }
    const int n = (tens - '0') * 10 + (ones - '0');
    return n >= 1 && n <= last ? n : 0;
}

std::string Flipped(std::string_view name) {
    std::string flipped(name);
    for (char& c : flipped) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            c = static_cast<char>(c ^ 0x20);
        }
    }
    return flipped;
}

// The host's numbers as the host contract lists them, in name order.
constexpr int32_t kHostLineTypes[10] = {0, 4, 5, 6, 1, 2, 3, 7, 8, 9};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view name(reinterpret_cast<const char*>(data), size);
    const std::string flipped = Flipped(name);

    // MAINCOLORnn is host colour nn - 1; any other name the first colour's.
    const int color = NumberAfter(name, "MAINCOLOR", 16);
    Require(ColorTable::IndexOf(name) == color);
    Require(HostColorOf(name) == (color == 0 ? 0 : color - 1));
    Require(HostColorOf(flipped) == HostColorOf(name));
    const uint32_t ref = ColorRefOf(name);
    const ColorRow& colorRow = ColorTable::RowAt(color);
    Require((ref & 0xFFu) == static_cast<uint32_t>(colorRow.mRed));
    Require((ref >> 8 & 0xFFu) == static_cast<uint32_t>(colorRow.mGreen));
    Require((ref >> 16 & 0xFFu) == static_cast<uint32_t>(colorRow.mBlue));
    Require(ref >> 24 == 0);
    Require(ColorRefOf(flipped) == ref);

    const int lineType = NumberAfter(name, "LINETYPE", 10);
    Require(LineTypeTable::IndexOf(name) == lineType);
    Require(HostLineTypeOf(name) == (lineType == 0 ? 0 : kHostLineTypes[lineType - 1]));
    Require(HostLineTypeOf(flipped) == HostLineTypeOf(name));
    const int bitmap = LineTypeBitmapOf(name);
    Require(bitmap >= 17046 && bitmap <= 17055);
    Require(bitmap == 17046 + (lineType == 0 ? 0 : lineType - 1));

    Require(SwatchIdOf(flipped) == SwatchIdOf(name));
    Require(LineTypeCtrlIdOf(flipped) == LineTypeCtrlIdOf(name));
    // The first row and a name in no row share the first control.
    Require((color <= 1) == (SwatchIdOf(name) == 17015));
    Require((lineType <= 1) == (LineTypeCtrlIdOf(name) == 17016));

    // Half against half: the comparison is symmetric and agrees with a plain ASCII fold.
    const std::string_view left = name.substr(0, size / 2);
    const std::string_view right = name.substr(size / 2);
    Require(EqualsNoCase(left, right) == EqualsNoCase(right, left));
    Require(EqualsNoCase(left, right) == SameNoCase(left, right));
    Require(EqualsNoCase(name, name) && EqualsNoCase(name, flipped));

    if (size >= sizeof(int)) {
        int controlId = 0;
        std::memcpy(&controlId, data, sizeof controlId);
        uint32_t swatch = 0xdeadbeef;
        (void)SwatchColorOf(controlId, swatch);
    }
    // Every row and the slots beyond the count answer without reading out of bounds.
    for (int index : {-1, 0, kColorTable.count, kColorTable.count + 1, ColorTable::kSlots}) {
        (void)ColorTable::RowAt(index).mHostColor;
    }
    for (int index : {-1, 0, kLineTypeTable.count, kLineTypeTable.count + 1, LineTypeTable::kSlots}) {
        (void)LineTypeTable::RowAt(index).mHostLineType;
    }
    return 0;
}
