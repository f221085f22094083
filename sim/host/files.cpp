#include "sim/host/files.h"

#include <algorithm>
#include <fstream>

namespace sim {

std::filesystem::path PathFromUtf8(std::string_view utf8) {
    std::u8string text(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size());
    // Only Windows paths take the backslash; there a Unix path needs its drive.
    if constexpr (std::filesystem::path::preferred_separator == '\\') {
        if (!text.empty() && text[0] == u8'/') {
            std::replace(text.begin(), text.end(), u8'/', u8'\\');
            text.insert(0, u8"Z:");
        }
    }
    return std::filesystem::path(text);
}

bool ReadWholeFile(const std::string& utf8Path, std::string& data) {
    std::ifstream in(PathFromUtf8(utf8Path), std::ios::binary | std::ios::ate);
    if (!in) {
        return false;
    }
    const std::streamoff size = in.tellg();
    if (size < 0) {
        return false;
    }
    data.assign(static_cast<size_t>(size), '\0');
    in.seekg(0);
    in.read(data.data(), size);
    return in.gcount() == size && !in.bad();
}

bool WriteWholeFile(const std::string& utf8Path, const std::string& data) {
    std::ofstream out(PathFromUtf8(utf8Path), std::ios::binary | std::ios::trunc);
    out << data;
    out.close();
    return !out.fail();
}

} // namespace sim
