// VOB pack file writer: ring of pack slots, half-ring writes and the split into VOB file pieces.
#include "dvd/build/VobPackWriter.h"

#include <algorithm>
#include <cstring>
#include <ostream>

#include "dvd/build/BuildLogs.h"
#include "dvd/files/SupportFiles.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/win32/CRuntime.h"

namespace {

// Hands out pack slots from a ring and writes the filled ones in the order they were acquired.
// AcquireSlot sets a slot's bit in handedOut_, the caller fills the slot, and ReleaseSlot sets its
// bit in complete_; once a whole half is complete, WritePacks sends it out and both sets of bits
// are cleared. Packs that do not fill a half wait for Close or the destructor.
constexpr uint32_t kVobRingSlots = 32;
// Slot state is one bit per slot in 32-bit words, and the masks in ReleaseSlot cover 16 bits each,
// so neither count can change alone.
constexpr uint32_t kVobHalfSlots = 16;
constexpr uint32_t kVobPackBytes = 2048;
constexpr uint32_t kVobPrefixBytes = 6;
constexpr int kVobWriteChannel = 47;
constexpr uint32_t kVobFileType = FourCharCode("dVVO");
constexpr uint32_t kVobFileCreator = FourCharCode("ZmTq");
constexpr const char* kVobManagerName = "VIDEO_TS.VOB";

// Bytes written by every VOB writer of the program; only the channel-47 lines show it.
uint64_t gVobBytesWritten = 0;

void LogVobWrite(const char* what, uint64_t bytes) {
    gVobBytesWritten += bytes;
    LogChannelScope log(kVobWriteChannel);
    if (log.IsEnabled()) log.Stream() << what << bytes << ", total = " << gVobBytesWritten << std::endl;
}

} // namespace

// The ring is sized from slotSize_, so slotSize_ must stay declared before ring_ in the class.
VobPackWriter::VobPackWriter(bool withSectorPrefix, uint32_t packsPerFile)
    : packsPerFile_(packsPerFile == 0 ? kVobFilePacks : packsPerFile),
      slotSize_(withSectorPrefix ? kVobPackBytes + kVobPrefixBytes : kVobPackBytes),
      ring_(new uint8_t[static_cast<std::size_t>(kVobRingSlots) * slotSize_]()) {}

VobPackWriter::~VobPackWriter() {
    if (file_ != nullptr) {
        // An exception leaving the destructor would end the program, so it stops here.
        try {
            Flush();
        } catch (...) {
            handedOut_ = 0;
            complete_ = 0;
            nextToWrite_ = next_;
        }
    }
    CloseFile();
}

// Neither flushes nor resets the ring: call Close first, or pending packs go into the new file.
void VobPackWriter::Open(const std::string& fileName) {
    fileName_ = fileName;
    packsInFile_ = 0;
    OpenFile();
}

void VobPackWriter::OpenFile() {
    CloseFile();
    file_ = win32::OpenFileA(fileName_.c_str(), "wb");
    if (file_ == nullptr) ThrowDVDErrMsg(-1, ("Could not open file.  File Name = " + fileName_).c_str());
    SetFileTypeCreator(fileName_, kVobFileType, kVobFileCreator);
    // Every write goes straight to the operating system: the ring is the only buffer.
    std::setvbuf(file_, nullptr, _IONBF, 0);
}

void VobPackWriter::CloseFile() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
}

PackSlot VobPackWriter::AcquireSlot() {
    // Pack 35 lands in slot 3; if that bit is still set, pack 3 has not been written.
    const uint32_t s = (next_ - base_) % kVobRingSlots;
    if ((handedOut_ & (1u << s)) != 0)
        ThrowDVDErrMsg(-1, "Pack ring overrun: a pack slot is reused before written.");
    handedOut_ |= 1u << s;
    PackSlot slot;
    slot.writer = this;
    uint8_t* start = ring_.get() + static_cast<std::size_t>(s) * slotSize_;
    slot.prefix = slotSize_ == kVobPackBytes ? nullptr : start;
    slot.pack = slotSize_ == kVobPackBytes ? start : start + kVobPrefixBytes;
    slot.index = next_;
    ++next_;
    return slot;
}

void VobPackWriter::ReleaseSlot(const PackSlot& slot) {
    complete_ |= 1u << ((slot.index - base_) % kVobRingSlots);
    // Packs may be released out of order: if pack 3 comes last of 0 to 15, its release writes the
    // half. A full later half waits at the break for the earlier one, and one release can then
    // write both.
    while (next_ - nextToWrite_ >= kVobHalfSlots) {
        const uint32_t half = ((nextToWrite_ - base_) % kVobRingSlots) / kVobHalfSlots;
        const uint32_t mask = half == 1 ? 0xFFFF0000u : 0x0000FFFFu;
        if ((complete_ & mask) != mask) break;
        LogVobWrite("primaryWrite: ", static_cast<uint64_t>(kVobHalfSlots) * slotSize_);
        WritePacks(half * kVobHalfSlots, kVobHalfSlots);
        complete_ &= ~mask;
        handedOut_ &= ~mask;
        nextToWrite_ += kVobHalfSlots;
    }
}

void VobPackWriter::Flush() {
    while (nextToWrite_ < next_) {
        const uint32_t s = (nextToWrite_ - base_) % kVobRingSlots;
        // Stops at the first unreleased pack to keep the order: with 16 to 19 pending and 17
        // unreleased, 16 alone is written.
        if ((complete_ & (1u << s)) == 0) break;
        LogVobWrite("flushWrite: ", slotSize_);
        WritePacks(s, 1);
        complete_ &= ~(1u << s);
        handedOut_ &= ~(1u << s);
        ++nextToWrite_;
    }
}

void VobPackWriter::Close() {
    Flush();
    CloseFile();
    packsInFile_ = 0;
}

void VobPackWriter::WritePacks(uint32_t slot, uint32_t count) {
    const uint8_t* data = ring_.get() + static_cast<std::size_t>(slot) * slotSize_;
    for (;;) {
        if (file_ == nullptr) ThrowDVDErrMsg(-1, "Failure to write to file. (Could be disk full.)");
        // With a limit of 40 and 32 packs in the file, a half splits into 8 here and 8 in the next
        // file. The default limit is a multiple of 16, so halves fill it exactly and k is 0 for
        // the one after.
        const uint32_t k = std::min(count, packsPerFile_ - packsInFile_);
        const std::size_t bytes = static_cast<std::size_t>(k) * slotSize_;
        if (k != 0 && std::fwrite(data, 1, bytes, file_) != bytes)
            ThrowDVDErrMsg(-1, "Failure to write to file. (Could be disk full.)");
        packsInFile_ += k;
        count -= k;
        data += bytes;
        if (count == 0) return;

        // The file is full: the next piece of the set takes the rest.
        CloseFile();
        if (fileName_.ends_with(kVobManagerName))
            ThrowDVDErrMsg(-1, "To much matterial in Video Manager Menu.");
        // The piece digit sits five characters from the end: VTS_01_1.VOB has '1' at index 7 and
        // continues as VTS_01_2.VOB.
        const std::size_t at = fileName_.size() >= 5 ? fileName_.size() - 5 : std::string::npos;
        const char m = at == std::string::npos ? '\0' : fileName_[at];
        if (m < '0' || m > '9') ThrowDVDErrMsg(-1, "Unexpected error while writing DVD data.");
        // Piece 0 cannot spill over, since the next name, piece 1, belongs to the titles.
        if (m == '0') ThrowDVDErrMsg(-1, "To much matterial in Video Title Set Menu.");
        if (m == '9') ThrowDVDErrMsg(-1, "To much matterial in Video Title Set Title.");
        fileName_[at] = static_cast<char>(m + 1);
        packsInFile_ = 0;
        OpenFile();
    }
}
