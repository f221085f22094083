// The host's selection list for one walk: opened here, closed on every path.
#pragma once

#include "host/VekLib.h"

#include <cstdint>

class SelectionList {
  public:
    SelectionList() : mHandle(::VekIddOpenSelIdData(1)) {}
    ~SelectionList() { ::VekIddCloseSelIdData(mHandle); }
    SelectionList(const SelectionList&) = delete;
    SelectionList& operator=(const SelectionList&) = delete;

    // False at the end of the list (the host's -1).
    bool First(SelectionEntry& entry) { return ::VekIddGetHeadSelIdData(mHandle, &entry) != -1; }
    bool Next(SelectionEntry& entry) { return ::VekIddGetNextSelIdData(mHandle, &entry) != -1; }

  private:
    intptr_t mHandle;
};
