/*
 * Defines the shared base folder, empty at first, and both tables, starting at zero rows.
 */
#include "master/master.h"

std::string BaseFolder;
DimensionTable BoltTable{};
DimensionTable ScrewPlugTable{};
