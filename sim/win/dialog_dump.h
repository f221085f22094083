// The dump of a dialog that the --ui automation writes: its window tree and
// controls as JSON, one line.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace sim {

// Each module's bitmap resources by id, as pixels, read once per module: a
// static's image is named by the resource it shows.
using ModuleBitmaps = std::map<HINSTANCE, std::vector<std::pair<int, std::vector<uint32_t>>>>;

std::string DumpDialog(HWND dialog, ModuleBitmaps& bitmaps);

// A window's text, UTF-8.
std::string TextOf(HWND window);

} // namespace sim
