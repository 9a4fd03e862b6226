// How the recording module's COM interfaces pass memory addresses in VARIANTs; the module and its
// callers (the engine's recording targets) read and write them the same way.
#pragma once

#include <cstdint>

#include "outside/com/Com.h"

namespace recording {

// Addresses that travel in VARIANTs: handed out as VT_UI8 holding the whole 64-bit address; read
// from the argument's 64-bit value for VT_UI8, VT_I8 and by-reference variants, from the 32-bit
// value for VT_I4 and VT_UI4 (zero-extended), 0 for any other type.
inline com::VARIANT VariantOfAddress(const void* address) {
    com::VARIANT value;
    value.vt = com::kVtUI8;
    value.ullVal = uint64_t(reinterpret_cast<uintptr_t>(address));
    return value;
}

inline uint64_t AddressOf(const com::VARIANT& value) {
    if ((value.vt & com::kVtByRef) != 0) return uint64_t(reinterpret_cast<uintptr_t>(value.byref));
    switch (value.vt) {
    case com::kVtUI8:
    case com::kVtI8:
        return value.ullVal;
    case com::kVtI4:
    case com::kVtUI4:
        return value.ulVal;
    default:
        return 0;
    }
}

template <class T> T* PointerOf(const com::VARIANT& value) {
    return reinterpret_cast<T*>(static_cast<uintptr_t>(AddressOf(value)));
}

} // namespace recording
