/*
 * Converts text between CP949 and UTF-8 by way of wide text, decoding first and then encoding.
 */
#include "sim/host/host.h"
#include "sim/win/win_text.h"

namespace sim {
namespace {

constexpr unsigned kKorean = 949;

} // namespace

std::string Cp949ToUtf8(std::string_view text) { return Utf8FromWide(WideFromCodePage(kKorean, text)); }

std::string Utf8ToCp949(std::string_view text) { return CodePageFromWide(kKorean, WideFromUtf8(text)); }

} // namespace sim
