// Owns a hole record the host filled: released once, and only after a
// successful read.
#pragma once

#include "host/VekLib.h"

class HoleRecordGuard {
  public:
    HoleRecordGuard() = default;
    ~HoleRecordGuard() { Release(); }
    HoleRecordGuard(const HoleRecordGuard&) = delete;
    HoleRecordGuard& operator=(const HoleRecordGuard&) = delete;

    // False when the host could not read the hole; nothing is held then.
    bool Read(int holeId) {
        Release();
        mRecord = HoleRecord{};
        mFilled = ::VekHolGetHoleData(holeId, &mRecord) != kVekFailed;
        return mFilled;
    }

    void Release() {
        if (mFilled) {
            mFilled = false;
            ::VekHoleFreeHoleData(&mRecord);
        }
    }

    const HoleRecord& record() const { return mRecord; }

  private:
    HoleRecord mRecord{};
    bool mFilled = false;
};
