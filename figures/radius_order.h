// The order a hole's items are read in: by radius, smallest first, exactly
// as the exchange sort they were always read with leaves them.
#pragma once

#include <cstdint>
#include <vector>

// Sorts both lists together by radius into the order the exchange sort
// gives (for each i, for each k from i on, swap i and k when radius i is
// greater than radius k). Equal radii are never swapped with each other but
// can be carried past each other by a swap with a smaller one; a NaN is never
// moved. Linear when the radii are already in order, else O(n log n).
void SortByRadius(std::vector<double>& radii, std::vector<uint32_t>& codes);
