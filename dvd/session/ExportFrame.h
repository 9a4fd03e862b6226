// The error protocol every framed export of the C interface runs its work under: the last-error
// holder is reset, the work runs, and whatever it throws becomes a stored code and text.
#pragma once

#include <cstdint>
#include <utility>

#include "dvd/session/DRMessageFunc.h"

namespace DR_UTILITIES {

// The user's cancel raised through the progress adapter; reported as success.
inline constexpr int32_t kUserCancelCode = -19012;

// Stores the exception now being handled into LastError(): out of memory -1 (high-level text -10);
// std::logic_error -1 (high-level -15, a blank, what()); pgc_error its code, the finder's text and the
// chain's context; FileError its code, the text, the path and the position when set; any other KV_X
// its code and text, except the user cancel, which stores nothing; COM errors, other standard
// exceptions and anything else -1. Call only inside a catch block. Never throws: when even the text
// cannot be built, the code is stored with an empty text.
void ReportCaughtException() noexcept;

// Resets LastError(), then runs `body`; an exception it throws is reported and goes no further.
template <typename Body> void RunFramed(Body&& body) noexcept {
    LastError().Reset();
    try {
        std::forward<Body>(body)();
    } catch (...) {
        ReportCaughtException();
    }
}

// The frame of a status export: the holder's code after the work (0 after success or a cancel).
template <typename Body> int32_t RunStatusFramed(Body&& body) noexcept {
    RunFramed(std::forward<Body>(body));
    return LastError().code;
}

} // namespace DR_UTILITIES
