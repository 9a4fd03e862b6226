// The import of the older binary layout format: one fixed memory image, a header of fixed tables and a
// heap of 8-byte units in which pages, draw records, text lines, characters, points, looks and names
// are linked lists. The image comes from anywhere: every read is bounded by the image, and every walk
// of a list stops at -1, at a negative or outlying index, and at a record it has already visited.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "title/document/model/Layout.h"

namespace restrel {

// The image's largest size (the import reads no more) and where its heap starts.
inline constexpr size_t kLegacyImageSize = 261378;
inline constexpr size_t kLegacyHeapStart = 5378;

// The import's private copy of an image: the given bytes, zero-filled to the full size. Fixed fields lie
// in the header; a heap record is reached only through Record.
class LegacyImage {
public:
    LegacyImage(const uint8_t* bytes, size_t length);

    uint8_t U8(size_t at) const { return at < bytes_.size() ? bytes_[at] : 0; }
    uint16_t U16(size_t at) const { return uint16_t(U8(at) | U8(at + 1) << 8); }
    int16_t I16(size_t at) const { return int16_t(U16(at)); }
    uint32_t U32(size_t at) const { return uint32_t(U16(at)) | uint32_t(U16(at + 2)) << 16; }
    float F32(size_t at) const;
    void PutI16(size_t at, int16_t value);

    // The offset of heap record `index` of `size` bytes; false for a negative index and for a record
    // that would end past the image.
    bool Record(int32_t index, size_t size, size_t& offset) const;
    // The 8-bit text at `at` up to its NUL, `limit` bytes or the image end, whichever comes first.
    std::string Text(size_t at, size_t limit) const;
    // `size` bytes from `at` (zero past the image).
    void Copy(size_t at, uint8_t* out, size_t size) const;

private:
    std::vector<uint8_t> bytes_;
};

// One walk of a linked list of the heap: Next answers each record's offset in turn and false at the
// end: at -1, at an index whose record lies outside the image, at any other negative index, and at an
// index the walk has visited before (one bit per heap unit), so that no list loops.
class LegacyWalk {
public:
    LegacyWalk(const LegacyImage& image, int32_t head, size_t recordSize, size_t nextField);
    bool Next(size_t& offset);

private:
    const LegacyImage& image_;
    int32_t index_;
    size_t size_, nextField_;
    std::vector<bool> visited_;
};

// Imports the image (kLegacyImageSize bytes are read from it; a shorter image is the caller's fault and
// is not read past `length`) into the layout with the code page (0: the ANSI code page); the result of
// the recalculation at the end, or -1 (the layout untouched) for a frame side beyond kMaxFrameSide. The
// import works on a private copy: the caller's image is not written.
int32_t ImportLegacyLayout(LayoutRecord& layout, const uint8_t* image, size_t length, uint32_t codePage);

// Reads at most kLegacyImageSize bytes of the file (shared read) and imports them; 0 when the file
// cannot be opened or its frame is refused (a short or failed read imports what was read, the rest zero).
uint8_t ImportLegacyLayoutFile(LayoutRecord& layout, const char* path, uint32_t codePage);

} // namespace restrel
