// File ports over the kernel stand-in's drive map, memory ports, and the byte-ordered streams.
#include "outside/encoder-framework/Ports.h"

#include <algorithm>
#include <cstring>

#include "outside/win32/files/WinPath.h"

namespace Tondrel {

// Gives files and memory blocks the same read, write, seek and tell operations, and layers
// fixed-width integers in a chosen byte order on top. Stream calls are turned into plain byte
// transfers on the port, so they advance the port's own position, which everything using that port
// shares. A port may read fewer bytes than asked and still succeed; the read stream turns such a
// short read into a failure. A file port needs a successful Open before it transfers anything.
std::string HostPathOfFile(std::u16string_view windowsPath) {
    const win32::detail::HostPath where = win32::detail::ResolvePath(windowsPath);
    if (where.error != 0 || where.IsDirectory()) return {};
    return where.path;
}

CFilePort::~CFilePort() {
    Close();
}

VResult CFilePort::Open(const char* windowsPath, bool write) {
    // The previous file is closed before any check, so a failed Open leaves the port closed rather
    // than on the old file.
    Close();
    if (windowsPath == nullptr) return kVErrNullPointer;
    const win32::detail::HostPath where = win32::detail::ResolvePath(win32::detail::AnsiToWide(windowsPath));
    // Only reading requires the file to exist; writing may create it.
    if (where.error != 0 || where.IsDirectory() || (!write && !where.exists)) return kVErrNotFound;
    // "w+b" empties an existing file and also lets the port read back what it wrote.
    file_ = std::fopen(where.path.c_str(), write ? "w+b" : "rb");
    return file_ != nullptr ? kVOk : kVErrNotFound;
}

void CFilePort::Close() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
}

VResult CFilePort::Read(void* buffer, uint32_t size, uint32_t* got) {
    if (got == nullptr || (buffer == nullptr && size != 0)) return kVErrNullPointer;
    *got = 0;
    // The count is already 0 here, so a closed port never leaves the caller with a stale one. At
    // the end of the file the call succeeds with a count of 0.
    if (file_ == nullptr) return kVErrNotFound;
    *got = uint32_t(std::fread(buffer, 1, size, file_));
    return kVOk;
}

VResult CFilePort::Write(const void* buffer, uint32_t size) {
    if (buffer == nullptr && size != 0) return kVErrNullPointer;
    if (file_ == nullptr) return kVErrNotFound;
    return std::fwrite(buffer, 1, size, file_) == size ? kVOk : kVErrOutOfRange;
}

VResult CFilePort::Seek(uint64_t position) {
    if (file_ == nullptr) return kVErrNotFound;
    return fseeko(file_, off_t(position), SEEK_SET) == 0 ? kVOk : kVErrOutOfRange;
}

uint64_t CFilePort::Tell() const {
    return file_ != nullptr ? uint64_t(ftello(file_)) : 0;
}

uint64_t CFilePort::Size() const {
    if (file_ == nullptr) return 0;
    // The size is found by seeking to the end, so the position is saved first and restored
    // afterwards.
    const off_t here = ftello(file_);
    fseeko(file_, 0, SEEK_END);
    const off_t end = ftello(file_);
    fseeko(file_, here, SEEK_SET);
    return end > 0 ? uint64_t(end) : 0;
}

// Establishes position_ <= size_ <= capacity_, which the methods below rely on. A null block gets
// capacity 0, and a filled count of 10 in a block of 8 becomes 8.
CStaticRamFilePort::CStaticRamFilePort(uint8_t* block, uint32_t capacity, uint32_t filled)
    : block_(block), capacity_(block != nullptr ? capacity : 0),
      size_(filled <= capacity_ ? filled : capacity_) {}

VResult CStaticRamFilePort::Read(void* buffer, uint32_t size, uint32_t* got) {
    if (got == nullptr || (buffer == nullptr && size != 0)) return kVErrNullPointer;
    *got = position_ < size_ ? std::min(size, size_ - position_) : 0;
    if (*got != 0) std::memcpy(buffer, block_ + position_, *got);
    position_ += *got;
    return kVOk;
}

VResult CStaticRamFilePort::Write(const void* buffer, uint32_t size) {
    if (buffer == nullptr && size != 0) return kVErrNullPointer;
    // The subtraction cannot wrap because the position never passes the capacity. A write that
    // does not fit is refused whole: with capacity 8 and position 6, 3 bytes fail and nothing is
    // copied.
    if (size > capacity_ - position_) return kVErrOutOfRange;
    if (size != 0) std::memcpy(block_ + position_, buffer, size);
    position_ += size;
    // Overwriting earlier bytes keeps the size; only writing past the old end raises it.
    size_ = std::max(size_, position_);
    return kVOk;
}

VResult CStaticRamFilePort::Seek(uint64_t position) {
    // Seeking exactly to the end is allowed, for appending; going further would leave a gap of
    // bytes never filled.
    if (position > size_) return kVErrOutOfRange;
    position_ = uint32_t(position);
    return kVOk;
}

VResult CReadStream::ReadOrdered(uint64_t* value, int bytes) {
    *value = 0;
    uint8_t raw[8] = {};
    uint32_t got = 0;
    if (port_.Read(raw, uint32_t(bytes), &got) != kVOk || got != uint32_t(bytes)) return kVErrOutOfRange;
    for (int i = 0; i < bytes; ++i) {
        // The bytes 01 02 give 0x0201 in little order (shifts 0, 8) and 0x0102 in big order
        // (shifts 8, 0), whatever the host's own order.
        const int shift = order_ == ByteOrder::kLittle ? 8 * i : 8 * (bytes - 1 - i);
        *value |= uint64_t(raw[i]) << shift;
    }
    return kVOk;
}

VResult CReadStream::ReadU8(uint8_t* value) {
    uint64_t wide = 0;
    // On failure the wide value is 0, so the caller's variable is set to 0 rather than left unset.
    const VResult result = ReadOrdered(&wide, 1);
    *value = uint8_t(wide);
    return result;
}
VResult CReadStream::ReadU16(uint16_t* value) {
    uint64_t wide = 0;
    const VResult result = ReadOrdered(&wide, 2);
    *value = uint16_t(wide);
    return result;
}
VResult CReadStream::ReadU32(uint32_t* value) {
    uint64_t wide = 0;
    const VResult result = ReadOrdered(&wide, 4);
    *value = uint32_t(wide);
    return result;
}
VResult CReadStream::ReadU64(uint64_t* value) {
    return ReadOrdered(value, 8);
}

VResult CReadStream::ReadBytes(void* buffer, uint32_t size) {
    uint32_t got = 0;
    if (port_.Read(buffer, size, &got) != kVOk || got != size) return kVErrOutOfRange;
    return kVOk;
}

uint64_t CReadStream::Remaining() const {
    const uint64_t size = port_.Size();
    const uint64_t at = port_.Tell();
    // A position past the end counts as nothing left instead of wrapping to a huge number.
    return at < size ? size - at : 0;
}

VResult CWriteStream::WriteOrdered(uint64_t value, int bytes) {
    uint8_t raw[8] = {};
    for (int i = 0; i < bytes; ++i) {
        const int shift = order_ == ByteOrder::kLittle ? 8 * i : 8 * (bytes - 1 - i);
        // The cast keeps the low 8 bits after the shift, mirroring ReadOrdered: 0x0102 is written
        // as 02 01 in little order.
        raw[i] = uint8_t(value >> shift);
    }
    return port_.Write(raw, uint32_t(bytes));
}

VResult CWriteStream::WriteU8(uint8_t value) {
    return WriteOrdered(value, 1);
}
VResult CWriteStream::WriteU16(uint16_t value) {
    return WriteOrdered(value, 2);
}
VResult CWriteStream::WriteU32(uint32_t value) {
    return WriteOrdered(value, 4);
}
VResult CWriteStream::WriteU64(uint64_t value) {
    return WriteOrdered(value, 8);
}
VResult CWriteStream::WriteBytes(const void* buffer, uint32_t size) {
    return port_.Write(buffer, size);
}

} // namespace Tondrel
