// Sense building, answer delivery, inquiry data and the backing files of simulated media.
#include "outside/qorvel/SimDrive.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qorvel::detail {

void BuildSense(const SenseFields& fields, uint8_t out[kSenseBytes]) {
    std::memset(out, 0, kSenseBytes);
    out[0] = 0xF0;
    out[2] = uint8_t((fields.key & 0x0F) | (fields.filemark ? 0x80 : 0) | (fields.endOfMedium ? 0x40 : 0) |
                     (fields.ili ? 0x20 : 0));
    PutBe32(out + 3, uint32_t(fields.information));
    out[7] = kSenseBytes - 8;
    out[12] = fields.asc;
    out[13] = fields.ascq;
}

void BuildNoSense(uint8_t out[kSenseBytes]) {
    std::memset(out, 0, kSenseBytes);
    out[0] = 0x70;
    out[7] = kSenseBytes - 8;
}

Outcome Deliver(const CommandIo& io, const uint8_t* data, size_t size, size_t allocation) {
    size_t count = std::min(size, allocation);
    if (io.buffer == nullptr) count = 0;
    count = std::min(count, size_t(io.bufferLength));
    if (count > 0) std::memcpy(io.buffer, data, count);
    return Good(uint32_t(count));
}

namespace {
void PutPadded(uint8_t* at, size_t width, const std::string& text) {
    std::memset(at, ' ', width);
    std::memcpy(at, text.data(), std::min(width, text.size()));
}
} // namespace

void BuildInquiry(uint8_t type, const std::string& vendor, const std::string& product,
                  const std::string& revision, uint8_t out[36]) {
    std::memset(out, 0, 36);
    out[0] = type & 0x1F;
    out[1] = 0x80; // removable medium
    out[2] = 0x00;
    out[3] = 0x02; // response data format
    out[4] = 36 - 5;
    PutPadded(out + 8, 8, vendor);
    PutPadded(out + 16, 16, product);
    PutPadded(out + 32, 4, revision);
}

BackingFile::BackingFile(const std::string& path) {
    if (path.empty()) {
        // An unnamed file in the temporary folder that vanishes with its descriptor.
        const char* folder = std::getenv("TMPDIR");
        std::string name = std::string(folder && *folder ? folder : "/tmp") + "/qorvel-medium-XXXXXX";
        fd_ = ::mkstemp(name.data());
        if (fd_ >= 0) ::unlink(name.c_str());
    } else {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    }
}

BackingFile::~BackingFile() {
    if (fd_ < 0) return;
    // Blocks reserved past the last one written go back to the file system; the size stays.
    if (reservedEnd_ != 0) {
        const uint64_t size = Size();
        if (reservedEnd_ > size) (void)::ftruncate(fd_, off_t(size));
    }
    ::close(fd_);
}

bool BackingFile::ReadAt(uint64_t offset, uint8_t* out, size_t size) const {
    size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd_, out + done, size - done, off_t(offset + done));
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) {
            std::memset(out + done, 0, size - done); // past the end: never written
            break;
        }
        done += size_t(got);
    }
    return true;
}

bool BackingFile::WriteAt(uint64_t offset, const uint8_t* data, size_t size) {
    if (room_ != 0 && offset + size > room_) {
        lastError_ = ENOSPC;
        return false;
    }
    // A recording writes a few blocks at a time, one command after the other: the file system is asked
    // for the space of many commands at once, past the file's end without changing its size, so that
    // each write lands in blocks already given (on ext4 that spares a reservation per written page,
    // nearly a third of the kernel's time per byte). Where the file system cannot reserve, the write alone
    // decides, and later writes no longer ask.
    if (reserving_ && offset + size > reservedEnd_ && size != 0) {
        const uint64_t from = std::max(offset, reservedEnd_);
        const uint64_t to = std::max<uint64_t>(offset + size, from + kReserveBytes);
        if (::fallocate(fd_, FALLOC_FL_KEEP_SIZE, off_t(from), off_t(to - from)) == 0)
            reservedEnd_ = to;
        else
            reserving_ = false;
    }
    size_t done = 0;
    while (done < size) {
        const ssize_t put = ::pwrite(fd_, data + done, size - done, off_t(offset + done));
        if (put < 0) {
            if (errno == EINTR) continue;
            lastError_ = errno;
            return false;
        }
        done += size_t(put);
    }
    return true;
}

bool BackingFile::Truncate(uint64_t size) {
    if (Size() == size) return true;
    reservedEnd_ = 0; // the truncation gives back every block past the new end
    return ::ftruncate(fd_, off_t(size)) == 0;
}

uint64_t BackingFile::Size() const {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) return 0;
    return uint64_t(info.st_size);
}

} // namespace qorvel::detail
