// The change latches, first and second alike.
#include "title/framework/ChangeToggle.h"

namespace Lumaret::Implementation {

// A set during a hold is dropped, not postponed: after the last release the flag still has its
// value from before the hold.
void ChangeToggle::SetFirst() {
    first_.Set();
}

bool ChangeToggle::IsFirstSet() {
    return first_.set;
}

void ChangeToggle::ClearFirst() {
    first_.Clear();
}

void ChangeToggle::HoldFirst() {
    ++first_.holds;
}

// After two holds the first release answers false, the second true.
bool ChangeToggle::ReleaseFirst() {
    return first_.Release();
}

void ChangeToggle::SetSecond() {
    second_.Set();
}

bool ChangeToggle::IsSecondSet() {
    return second_.set;
}

void ChangeToggle::ClearSecond() {
    second_.Clear();
}

void ChangeToggle::HoldSecond() {
    ++second_.holds;
}

bool ChangeToggle::ReleaseSecond() {
    return second_.Release();
}

} // namespace Lumaret::Implementation
