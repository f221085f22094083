/*
 * Reduces a stored switch text to 1 or 0, without an error result.
 */
#include "pens/pens.h"
#include "settings/settings.h"

int32_t SwitchOf(std::string_view text) { return EqualsNoCase(text, "1") ? 1 : 0; }
