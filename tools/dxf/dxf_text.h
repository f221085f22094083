// Texts read from a DXF file (layer names) as UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace vekdxf {

// Files before R2007 hold texts in the code page their header names
// ($DWGCODEPAGE, e.g. "ANSI_949"), with "\U+XXXX" escapes for other
// characters; R2007 and later hold UTF-8. Text that already is valid UTF-8
// is kept; bytes the code page cannot convert become U+FFFD.
std::string DecodeDxfText(std::string_view raw, std::string_view codePage);

// UTF-8 text as a DXF string value of R2000: non-ASCII characters as
// "\U+XXXX" escapes, control characters (a line feed would end the value
// and start a forged group) as blanks, at most maxBytes long.
std::string EncodeDxfText(std::string_view utf8, size_t maxBytes = 255);

bool IsValidUtf8(std::string_view text);
// ASCII letters folded, as layer names compare.
bool EqualsNoCaseAscii(std::string_view a, std::string_view b);

} // namespace vekdxf
