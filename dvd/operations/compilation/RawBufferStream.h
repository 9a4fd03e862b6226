// Byte streams over caller memory: the stream buffer and the output stream through which record
// writers store into a fixed buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <streambuf>

// A stream buffer over caller memory; it owns nothing. Read mode makes [buffer, buffer + data length)
// the get area, write mode [buffer, buffer + capacity) the put area; nothing is stored past the put
// area (a write there fails).
class RawBufferStreamBuf : public std::streambuf {
public:
    enum OpenMode : int32_t { kRead = 1, kWrite = 2, kReadWrite = 3 };

    RawBufferStreamBuf() = default;
    RawBufferStreamBuf(const RawBufferStreamBuf&) = delete;
    RawBufferStreamBuf& operator=(const RawBufferStreamBuf&) = delete;
    ~RawBufferStreamBuf() override;

    // The buffer, or null (nothing changed) when the mode is not 1, 2 or 3, the buffer is already
    // open, or the capacity is below the data length.
    RawBufferStreamBuf* open(char* buffer, std::size_t capacity, std::size_t dataLength, int32_t mode);
    bool is_open() const noexcept { return mode_ != 0; }
    int32_t mode() const noexcept { return mode_; }

protected:
    int_type underflow() override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction,
                     std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

private:
    int32_t mode_ = 0;
};

// The output stream over a RawBufferStreamBuf in write mode.
class ORawBufferStream : public std::ostream {
public:
    ORawBufferStream();
    // Opens the put area over [buffer, buffer + capacity); a refused open sets failbit.
    ORawBufferStream(char* buffer, std::size_t capacity);
    void open(char* buffer, std::size_t capacity);
    RawBufferStreamBuf* rdbuf() noexcept { return &buffer_; }

private:
    RawBufferStreamBuf buffer_;
};
