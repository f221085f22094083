// The PNG decoder the Wine tests read screenshots back with: not the
// writer's library code, and strict about the format the writer promises.
#include "sim/win/screen_shot.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

#include <memory>

namespace dialog_tests {

bool DecodePng(const std::string& data, RgbImage& image) {
    int width = 0;
    int height = 0;
    int channels = 0;
    const auto* bytes = reinterpret_cast<const stbi_uc*>(data.data());
    const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(bytes, static_cast<int>(data.size()), &width, &height, &channels, 3), stbi_image_free);
    // 8-bit RGB, as the automation writes them: no palette, no alpha.
    if (pixels == nullptr || channels != 3 || stbi_is_16_bit_from_memory(bytes, static_cast<int>(data.size()))) {
        return false;
    }
    image.width = width;
    image.height = height;
    image.rgb.assign(pixels.get(), pixels.get() + static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    return true;
}

} // namespace dialog_tests
