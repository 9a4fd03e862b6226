// The rules the enumeration and structure intersections share: the answer of a write sent to every
// member, and the text of a text record as it reaches each member.
#pragma once

#include <cstdint>
#include <string>

#include "title/framework/Structures.h"

namespace Lumaret::Implementation {

// The members' answers to one write: 0 when any member took it; else the last failure other than
// 150; else 150 (no member, or every member answered 150).
class WriteOutcome {
public:
    void Note(int32_t answer) {
        if (answer == Result::kOk)
            took_ = true;
        else if (answer != Result::kGone)
            lastFailure_ = answer;
    }
    int32_t Answer() const {
        if (took_) return Result::kOk;
        return lastFailure_ != Result::kOk ? lastFailure_ : Result::kGone;
    }

private:
    bool took_ = false;
    int32_t lastFailure_ = Result::kOk;
};

// The text of a record {count, text}: at most count - 1 characters, up to the first terminator, so
// that a text running past its count is never read past it.
template <class Char> std::basic_string<Char> MeasuredText(int32_t count, const Char* text) {
    std::basic_string<Char> measured;
    if (text == nullptr) return measured;
    for (int32_t i = 0; i + 1 < count && text[i] != Char{}; ++i) measured.push_back(text[i]);
    return measured;
}

} // namespace Lumaret::Implementation
