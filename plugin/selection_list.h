// The host's selection list for one walk: opened here, closed on every path.
#pragma once

#include "host/VekLib.h"

#include <cstdint>

class SelectionList {
  public:
    SelectionList() : mHandle(::VekIddOpenSelIdData(kVekSelectionList)) {}
    ~SelectionList() { ::VekIddCloseSelIdData(mHandle); }
    SelectionList(const SelectionList&) = delete;
    SelectionList& operator=(const SelectionList&) = delete;

    // False at the end of the list.
    bool First(SelectionEntry& entry) { return ::VekIddGetHeadSelIdData(mHandle, &entry) != kVekFailed; }
    bool Next(SelectionEntry& entry) { return ::VekIddGetNextSelIdData(mHandle, &entry) != kVekFailed; }

  private:
    intptr_t mHandle;
};
