// The holes a creation pass has handled: Insert is true when the hole was
// not handled yet (and is now).
#pragma once

#include "host/id_map.h"

using HandledHoles = IdSet;
