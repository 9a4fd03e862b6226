// Format lists in global memory.
#include "media/dshow/shared/FormatList.h"

#include "outside/win32/GlobalMemory.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>

namespace media::dshow {

// Both new blocks are allocated before the old ones are freed, so a failure leaves the list as it
// was. The arrays passed in must not be this list's own, because Free runs before the copy.
int32_t FormatList::Set(const gdi::BitmapInfoHeader* headers, const ::dshow::Guid* subtypes, int32_t count) {
    if (count <= 0) return 0;
    if (headers == nullptr || subtypes == nullptr) return int32_t(0x80004003); // E_POINTER
    const uint32_t flags = win32::kGmemMoveable | win32::kGmemZeroInit;
    void* headerBlock = win32::GlobalAlloc(flags, size_t(count) * sizeof(gdi::BitmapInfoHeader));
    // Skipped when the first allocation failed, so the null test below covers both.
    void* subtypeBlock =
        headerBlock ? win32::GlobalAlloc(flags, size_t(count) * sizeof(::dshow::Guid)) : nullptr;
    if (subtypeBlock == nullptr) {
        if (headerBlock != nullptr) win32::GlobalFree(headerBlock);
        return int32_t(0x8007000E); // E_OUTOFMEMORY
    }
    Free();
    headerBlock_ = headerBlock;
    subtypeBlock_ = subtypeBlock;
    // The blocks stay locked until Free, which keeps the pointers behind Header and Subtype valid.
    headers_ = static_cast<gdi::BitmapInfoHeader*>(win32::GlobalLock(headerBlock));
    subtypes_ = static_cast<::dshow::Guid*>(win32::GlobalLock(subtypeBlock));
    std::memcpy(headers_, headers, size_t(count) * sizeof(gdi::BitmapInfoHeader));
    std::memcpy(subtypes_, subtypes, size_t(count) * sizeof(::dshow::Guid));
    count_ = count;
    return 0;
}

bool FormatList::HasSubtype(const ::dshow::Guid& subtype) const {
    for (int32_t i = 0; i < count_; ++i) {
        if (subtypes_[i] == subtype) return true;
    }
    return false;
}

// Also runs from the destructor and on a list never filled, where both handles are null and are
// skipped.
void FormatList::Free() {
    for (void* block : {headerBlock_, subtypeBlock_}) {
        if (block == nullptr) continue;
        win32::GlobalUnlock(block);
        win32::GlobalFree(block);
    }
    headerBlock_ = subtypeBlock_ = nullptr;
    headers_ = nullptr;
    subtypes_ = nullptr;
    count_ = 0;
}

bool VideoHeaderOf(const ::dshow::MediaType& type, gdi::BitmapInfoHeader& header) {
    // The size is checked before the copy, so a block shorter than a VideoInfoHeader gives false
    // and leaves header untouched.
    if (type.format == nullptr || type.formatSize < sizeof(::dshow::VideoInfoHeader)) return false;
    std::memcpy(&header, type.format + offsetof(::dshow::VideoInfoHeader, header), sizeof header);
    return true;
}

} // namespace media::dshow
