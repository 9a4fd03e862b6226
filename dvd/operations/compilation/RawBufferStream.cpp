// Byte streams over caller memory.
#include "dvd/operations/compilation/RawBufferStream.h"

#include <algorithm>

// Serves reads and writes of iostream code from a fixed block of caller memory, using the get and
// put pointers of std::streambuf. mode_ stays 0 until an open succeeds and is not cleared
// afterwards, so one object opens once. seekoff turns a request into an absolute position, then
// seekpos clamps it and moves the pointers. The caller's memory must outlive the stream's use;
// destruction drops the pointers and leaves the memory alone.
RawBufferStreamBuf::~RawBufferStreamBuf() {
    setg(nullptr, nullptr, nullptr);
    setp(nullptr, nullptr);
}

RawBufferStreamBuf* RawBufferStreamBuf::open(char* buffer, std::size_t capacity, std::size_t dataLength,
                                             int32_t mode) {
    if (mode != kRead && mode != kWrite && mode != kReadWrite) return nullptr;
    if (is_open() || capacity < dataLength) return nullptr;
    mode_ = mode;
    if ((mode & kRead) != 0) setg(buffer, buffer, buffer + dataLength);
    if ((mode & kWrite) != 0) setp(buffer, buffer + capacity);
    return this;
}

RawBufferStreamBuf::int_type RawBufferStreamBuf::underflow() {
    // In read-write mode what was written after the get area becomes readable.
    if (mode_ == kReadWrite && pptr() > gptr()) {
        setg(eback(), gptr(), pptr());
        return traits_type::to_int_type(*gptr());
    }
    return traits_type::eof();
}

RawBufferStreamBuf::pos_type RawBufferStreamBuf::seekoff(off_type offset, std::ios_base::seekdir direction,
                                                         std::ios_base::openmode which) {
    const bool read = (which & std::ios_base::in) != 0;
    const bool write = (which & std::ios_base::out) != 0;
    if (!is_open() || (direction == std::ios_base::end && offset > 0) || (!read && !write))
        return pos_type(off_type(-1));
    off_type position = offset;
    if (direction == std::ios_base::cur) {
        // A request to move both positions is measured from the read position.
        position += read ? off_type(gptr() - eback()) : off_type(pptr() - pbase());
    } else if (direction == std::ios_base::end) {
        position += std::max(off_type(egptr() - eback()), off_type(pptr() - pbase()));
    }
    return seekpos(pos_type(position), which);
}

RawBufferStreamBuf::pos_type RawBufferStreamBuf::seekpos(pos_type position, std::ios_base::openmode which) {
    if (!is_open()) return pos_type(off_type(-1));
    const off_type length = std::max(off_type(egptr() - eback()), off_type(pptr() - pbase()));
    // Out-of-range targets are clamped, not refused: position 50 with 10 bytes present lands on
    // 10.
    const off_type target = std::clamp(off_type(position), off_type(0), length);
    if ((which & std::ios_base::in) != 0 && (mode_ & kRead) != 0) {
        // Taken before the put pointer is moved below, so bytes already written stay readable
        // after a rewind.
        char* end = (mode_ & kWrite) != 0 ? std::max(egptr(), pptr()) : egptr();
        setg(eback(), eback() + target, end);
    }
    if ((which & std::ios_base::out) != 0 && (mode_ & kWrite) != 0) {
        // setp returns the put pointer to the start, which lets pbump take an absolute distance.
        setp(pbase(), epptr());
        pbump(static_cast<int>(target));
    }
    return pos_type(target);
}

// buffer_ is not yet constructed while the base constructor runs, so the base gets null and init
// attaches the buffer afterwards.
ORawBufferStream::ORawBufferStream() : std::ostream(nullptr) {
    init(&buffer_);
}

ORawBufferStream::ORawBufferStream(char* buffer, std::size_t capacity) : ORawBufferStream() {
    open(buffer, capacity);
}

void ORawBufferStream::open(char* buffer, std::size_t capacity) {
    if (buffer_.open(buffer, capacity, 0, RawBufferStreamBuf::kWrite) == nullptr)
        setstate(std::ios_base::failbit);
}
