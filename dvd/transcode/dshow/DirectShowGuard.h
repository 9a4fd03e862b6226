// The graph decoder's handling of platform errors: a failed call is raised as a COM error and each
// public operation answers the failed result instead.
#pragma once

#include <cstdint>

#include "outside/com/Com.h"

namespace dsguard {

// Raises a failed result as a COM error; answers the result otherwise.
inline com::HRESULT Check(com::HRESULT result) {
    return com::CheckResult(result, nullptr, com::kIidIUnknown);
}

// Runs the operation's body; a COM error raised inside becomes the answer. Engine errors pass.
template <class Body> int32_t Guarded(Body&& body) {
    try {
        return body();
    } catch (const com::_com_error& error) {
        return error.Error();
    }
}

} // namespace dsguard
