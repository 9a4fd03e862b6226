// The formats an owner announces to the generic render and source filters: bitmap headers and subtype
// identifiers, copied into movable global memory that the list owns.
#pragma once

#include "outside/dshow/MediaType.h"
#include "outside/gdi/Gdi.h"

#include <cstdint>

namespace media::dshow {

class FormatList {
public:
    FormatList() = default;
    FormatList(const FormatList&) = delete;
    FormatList& operator=(const FormatList&) = delete;
    ~FormatList() { Free(); }

    // A count of 0 (or below) keeps the list. Otherwise the arrays are copied in place of the old
    // copies; when memory for the copies cannot be had, E_OUTOFMEMORY and the old list stays.
    int32_t Set(const gdi::BitmapInfoHeader* headers, const ::dshow::Guid* subtypes, int32_t count);
    int32_t Count() const { return count_; }
    const gdi::BitmapInfoHeader& Header(int32_t i) const { return headers_[i]; }
    const ::dshow::Guid& Subtype(int32_t i) const { return subtypes_[i]; }
    bool HasSubtype(const ::dshow::Guid& subtype) const;

private:
    void Free();

    int32_t count_ = 0;
    void* headerBlock_ = nullptr;
    void* subtypeBlock_ = nullptr;
    gdi::BitmapInfoHeader* headers_ = nullptr; // locked views of the blocks
    ::dshow::Guid* subtypes_ = nullptr;
};

// The bitmap header of a video-information format block, when the type carries one whole.
bool VideoHeaderOf(const ::dshow::MediaType& type, gdi::BitmapInfoHeader& header);

} // namespace media::dshow
