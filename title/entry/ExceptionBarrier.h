// The barrier every entry of the library stands behind: an exception of the code below becomes the
// entry's failure answer, so that none reaches the host.
#pragma once

#include <new>

namespace CG {

// The body's answer; onNoMemory when it ran out of memory, onFailure for any other exception.
template <class Result, class Body> Result Guarded(Result onFailure, Result onNoMemory, Body body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return onNoMemory;
    } catch (...) {
        return onFailure;
    }
}
template <class Result, class Body> Result Guarded(Result onFailure, Body body) noexcept {
    return Guarded(onFailure, onFailure, body);
}
// For a body without an answer: an exception ends it and nothing more happens.
template <class Body> void GuardedVoid(Body body) noexcept {
    try {
        body();
    } catch (...) {
    }
}

} // namespace CG
