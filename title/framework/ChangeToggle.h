// Two independent change latches, each a flag with a hold count: while a latch is held its flag stays
// as it is. No lock: the owning object's locks guard them.
#pragma once

#include <cstdint>

namespace Lumaret::Implementation {

class ChangeToggle {
public:
    ChangeToggle() = default;
    ChangeToggle(const ChangeToggle&) = delete;
    ChangeToggle& operator=(const ChangeToggle&) = delete;

    // Sets or clears the flag only while the hold count is below 1.
    virtual void SetFirst();
    virtual bool IsFirstSet();
    virtual void ClearFirst();
    virtual void HoldFirst();
    // Lowers the hold count; true when it is now below 1.
    virtual bool ReleaseFirst();
    virtual void SetSecond();
    virtual bool IsSecondSet();
    virtual void ClearSecond();
    virtual void HoldSecond();
    virtual bool ReleaseSecond();
    virtual ~ChangeToggle() = default;

private:
    struct Latch {
        void Set() {
            if (holds < 1) set = true;
        }
        void Clear() {
            if (holds < 1) set = false;
        }
        bool Release() { return --holds < 1; }

        bool set = false;
        int32_t holds = 0;
    };

    Latch first_;
    Latch second_;
};

} // namespace Lumaret::Implementation
