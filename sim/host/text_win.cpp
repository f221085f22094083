#include "sim/host/host.h"
#include "sim/win/win_text.h"

namespace sim {
namespace {

constexpr unsigned kKorean = 949;
constexpr unsigned kUtf8 = 65001;

} // namespace

std::string Cp949ToUtf8(std::string_view text) { return CodePageFromWide(kUtf8, WideFromCodePage(kKorean, text)); }

std::string Utf8ToCp949(std::string_view text) { return CodePageFromWide(kKorean, WideFromCodePage(kUtf8, text)); }

} // namespace sim
