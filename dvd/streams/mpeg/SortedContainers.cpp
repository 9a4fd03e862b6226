// Sorted header containers: errors, and the byte transfers of their file form.
#include "dvd/streams/mpeg/SortedContainers.h"

#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace MPVNav {

// Raises the containers' errors and moves their units between memory and a stream. The container
// template encodes its units into one byte buffer and passes it to WriteUnits, or has ReadUnits
// fill a buffer that it then decodes unit by unit. PutSortUnit and GetSortUnit handle the 12 key
// bytes at the start of each unit, and the element codec handles the rest. No state is kept
// between calls.
SeqHeaderContainer::~SeqHeaderContainer() = default;
GOPHeaderContainer::~GOPHeaderContainer() = default;
PicHeaderContainer::~PicHeaderContainer() = default;

namespace detail {

namespace {

// Transfers are cut into pieces the stream interface takes (counts below 2^31).
constexpr uint64_t kContainerChunk = uint64_t(1) << 30;

} // namespace

// The cases have no break because the throwing helpers do not return. A code without its own text
// is raised as the bare code.
void ThrowContainer(int32_t code) {
    switch (code) {
    case kSaveBeforeComplete:
        ThrowDVDErrMsg(code, "CompleteEdits must be called before Save");
    case kReadOnlyContainer:
        ThrowDVDErrMsg(code, "Container was opened with read permission.  Adding an element is not allowed.");
    case kContainerCompleted:
        ThrowDVDErrMsg(code,
                       "Adding an element to a container that has already been completed is not allowed");
    default:
        ThrowDVDErr(code);
    }
}

void ThrowNotFound() {
    throw KV_X(kDomainDVD, 0);
}

void ReadUnits(file_rt_stream& stream, uint64_t offset, uint64_t size, std::vector<uint8_t>& out) {
    static const char kShortRead[] =
        "Error reading sorted container from file, did not get requested number of bytes.";
    int64_t fileSize = 0;
    const int32_t sizeRc = stream.GetSize(&fileSize);
    if (sizeRc != 0) ThrowDVDErrMsg(sizeRc, "Error reading sorted container from file");
    // A count or offset from the session file is checked against the file before anything is allocated.
    if (fileSize < 0 || offset > uint64_t(fileSize) || size > uint64_t(fileSize) - offset)
        ThrowDVDErrMsg(kContainerShortTransfer, kShortRead);
    out.resize(size_t(size));
    uint64_t done = 0;
    while (done < size) {
        const uint32_t piece = uint32_t(std::min(size - done, kContainerChunk));
        uint32_t got = 0;
        const int32_t rc = stream.ReadAt(int64_t(offset + done), out.data() + done, piece, &got);
        // An end-of-data result is let through: a full piece still counts, and a short one is
        // reported by the count check below.
        if (rc != 0 && rc != kStreamNoMoreData)
            ThrowDVDErrMsg(rc, "Error reading sorted container from file");
        if (got != piece) ThrowDVDErrMsg(kContainerShortTransfer, kShortRead);
        done += got;
    }
}

// A failure throws midway and leaves earlier pieces in the stream. Save clears its modified flag
// only after this returns.
void WriteUnits(file_rt_stream& stream, uint64_t offset, const std::vector<uint8_t>& bytes) {
    uint64_t done = 0;
    while (done < bytes.size()) {
        const uint32_t piece = uint32_t(std::min(uint64_t(bytes.size()) - done, kContainerChunk));
        uint32_t written = 0;
        const int32_t rc = stream.WriteAt(int64_t(offset + done), bytes.data() + done, piece, &written);
        if (rc != 0) ThrowDVDErr(rc);
        if (written != piece)
            ThrowDVDErrMsg(kContainerShortTransfer,
                           "Error writing sorted container to file, did not get requested number of bytes.");
        done += written;
    }
}

// Shifting makes the bytes little-endian on any host: key 0x01020304 is stored as 04 03 02 01 from
// p[8].
void PutSortUnit(const HeaderSortUnit& unit, uint8_t* p) noexcept {
    for (int i = 0; i < 8; ++i) p[i] = uint8_t(unit.offset >> (8 * i));
    for (int i = 0; i < 4; ++i) p[8 + i] = uint8_t(unit.key >> (8 * i));
}

// The OR steps rely on both fields starting at zero. For big-endian input the index is mirrored,
// so p[7] gives the lowest offset byte and p[11] the lowest key byte.
HeaderSortUnit GetSortUnit(const uint8_t* p, bool littleEndian) noexcept {
    HeaderSortUnit unit;
    for (int i = 0; i < 8; ++i) unit.offset |= uint64_t(p[littleEndian ? i : 7 - i]) << (8 * i);
    for (int i = 0; i < 4; ++i) unit.key |= uint32_t(p[8 + (littleEndian ? i : 3 - i)]) << (8 * i);
    return unit;
}

} // namespace detail
} // namespace MPVNav
