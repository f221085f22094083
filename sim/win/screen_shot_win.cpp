/*
 * Copies a rectangle of the screen into an RgbImage and turns such an image into PNG bytes in
 * memory. CaptureSteady asks its callback for the rectangle before each attempt, has CaptureScreen
 * blit it into a temporary 24-bit DIB section and repack the rows, and stops when two successive
 * pictures are equal. EncodePng works on the result alone and collects the encoder's output
 * through AppendBytes.
 */
#include "sim/win/screen_shot.h"

#include "sim/win/win_owners.h"
#include "ui/dc_guards.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <thread>

using sim::UniqueGdi;
using sim::UniqueMemoryDc;

BITMAPINFO TopDownDibInfo(int width, int height, WORD bitCount) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = bitCount;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

namespace {

// The encoder may hand over its output in several pieces, so each is appended; context is the
// std::string that EncodePng passes in.
void AppendBytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

// Copies what the screen shows inside rect (screen coordinates); what lies
// off the screen stays black. (A copy that reaches past the screen's edge
// gives nothing at all under Wine.)
bool CaptureScreen(const RECT& rect, RgbImage& image) {
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) {
        return false;
    }
    const int screenLeft = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int screenTop = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
    // A window at left = -10 on a screen that starts at 0 is read from column 0 and lands at
    // column 10 of the picture, leaving columns 0 to 9 black.
    RECT visible{std::max<LONG>(rect.left, screenLeft), std::max<LONG>(rect.top, screenTop),
                 std::min<LONG>(rect.right, screenLeft + ::GetSystemMetrics(SM_CXVIRTUALSCREEN)),
                 std::min<LONG>(rect.bottom, screenTop + ::GetSystemMetrics(SM_CYVIRTUALSCREEN))};
    const WindowDc screen(nullptr);
    const UniqueMemoryDc memory(::CreateCompatibleDC(screen.get()));
    const BITMAPINFO info = TopDownDibInfo(width, height, 24);
    void* bits = nullptr;
    const UniqueGdi section(::CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!screen || !memory || !section || bits == nullptr) {
        return false;
    }
    {
        const SelectGuard selected(memory.get(), section.get());
        ::PatBlt(memory.get(), 0, 0, width, height, BLACKNESS);
        // A rectangle wholly off the screen counts as copied and yields a black picture. The flush
        // that follows makes GDI finish its queued drawing before the code reads the section's
        // memory directly.
        const bool copied =
            visible.right <= visible.left || visible.bottom <= visible.top ||
            ::BitBlt(memory.get(), visible.left - rect.left, visible.top - rect.top, visible.right - visible.left,
                     visible.bottom - visible.top, screen.get(), visible.left, visible.top, SRCCOPY) != 0;
        ::GdiFlush();
        if (!copied) {
            return false;
        }
    }
    // DIB rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, and (15 + 3) & ~3
    // gives 16. The RgbImage rows have no padding, so the two offsets below differ.
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    image.width = width;
    image.height = height;
    image.rgb.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0);
    const auto* src = static_cast<const uint8_t*>(bits);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = src + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3;
            uint8_t* q = &image.rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
            q[0] = p[2]; // DIB pixels are blue, green, red
            q[1] = p[1];
            q[2] = p[0];
        }
    }
    return true;
}

} // namespace

const char* CaptureSteady(int tries, RgbImage& image, const std::function<const char*(RECT&)>& where) {
    for (int attempt = 0; attempt < tries; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        RECT rect{};
        if (const char* why = where(rect)) {
            return why;
        }
        RgbImage next;
        if (!CaptureScreen(rect, next)) {
            return "cannot read the screen";
        }
        // The first attempt never counts as a match, since image may still hold a picture from the
        // caller.
        const bool same =
            attempt > 0 && next.width == image.width && next.height == image.height && next.rgb == image.rgb;
        // Stored whether or not it matched, so when the tries run out the caller has the latest
        // picture, and null is returned all the same.
        image = std::move(next);
        if (same) {
            break;
        }
    }
    return nullptr;
}

std::string EncodePng(const RgbImage& image) {
    // Unfiltered rows keep the file simple to check by eye and by tool.
    stbi_write_force_png_filter = 0;
    std::string out;
    // An empty string stands for failure, either an image without pixels or an encoder error. The
    // last argument, width * 3, is the distance between the unpadded rows.
    if (image.width <= 0 || image.height <= 0 ||
        stbi_write_png_to_func(AppendBytes, &out, image.width, image.height, 3, image.rgb.data(), image.width * 3) ==
            0) {
        return {};
    }
    return out;
}
