// The error protocol every framed export of the C interface runs its work under: the last-error
// holder is reset, the work runs, and whatever it throws becomes a stored code and text.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "dvd/session/engine/DRMessageFunc.h"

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

// Something an export keeps until its frame ends (the lock of the project it works on).
class FrameHold {
public:
    virtual ~FrameHold();
};

// The holds of one running frame, on the thread that runs it; frames nest (an export calling another
// export, a progress callback calling one). Released when the frame ends, last taken first. An export
// without the frame that works on a project makes one of its own, so that its project stays locked
// while it runs.
class HoldScope {
public:
    HoldScope() noexcept;
    ~HoldScope();
    HoldScope(const HoldScope&) = delete;
    HoldScope& operator=(const HoldScope&) = delete;

private:
    friend void KeepUntilFrameEnds(std::unique_ptr<FrameHold> hold);
    HoldScope* outer_;
    std::vector<std::unique_ptr<FrameHold>> holds_;
};

// Keeps `hold` until the innermost hold scope on this thread (a running frame's) ends; outside every
// scope it is released at once. May throw std::bad_alloc (the hold is then released).
void KeepUntilFrameEnds(std::unique_ptr<FrameHold> hold);

// Resets LastError(), then runs `body`; an exception it throws is reported and goes no further. What
// the body kept with KeepUntilFrameEnds is released after the report.
template <typename Body> void RunFramed(Body&& body) noexcept {
    const HoldScope scope;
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
    return LastError().Code();
}

} // namespace DR_UTILITIES
