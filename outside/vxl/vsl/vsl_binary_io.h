// The vision library's binary streams: a writer and a reader over memory buffers of fixed size, each
// with a fail state, and the encodings of the plain types (variable-length integers, one-byte bools,
// little-endian floats, raw blocks). outside/vxl/README.md gives the bytes.
#pragma once

#include <cstddef>
#include <cstdint>

// Writes into a caller's buffer of fixed capacity, starting with the 6-byte stream header. A write
// that does not fit sets the fail state and writes nothing; a failed stream takes no more bytes.
class vsl_b_ostream {
public:
    vsl_b_ostream(uint8_t* buffer, std::size_t capacity);

    bool operator!() const { return failed_; }
    bool good() const { return !failed_; }
    // Bytes written so far, header included.
    std::size_t size() const { return used_; }
    void write_bytes(const void* bytes, std::size_t count);

    static constexpr std::size_t header_length = 6;

private:
    uint8_t* buffer_;
    std::size_t capacity_;
    std::size_t used_ = 0;
    bool failed_ = false;
};

// Reads a caller's buffer, which must hold the stream header (else the stream starts failed). A read
// past the data sets the fail state and leaves the destination as it was; a failed stream reads
// nothing more.
class vsl_b_istream {
public:
    vsl_b_istream(const uint8_t* data, std::size_t length);

    bool operator!() const { return failed_; }
    bool good() const { return !failed_; }
    void set_failed() { failed_ = true; }
    // Bytes not yet read (0 once failed), the bound every count read is checked against.
    std::size_t bytes_left() const { return failed_ ? 0 : length_ - used_; }
    [[nodiscard]] bool read_bytes(void* bytes, std::size_t count);

private:
    const uint8_t* data_;
    std::size_t length_;
    std::size_t used_ = 0;
    bool failed_ = false;
};

// Unsigned integers in 7-bit groups, least significant first, the top bit set on the last group.
// Signed integers are folded first: v >= 0 as 2v, v < 0 as -2v - 1. A reader refuses (fails the
// stream on) more groups than the type's width needs and a value that does not fit the type. A value
// has the same bytes whatever the width of the type it is written from, so a 64-bit reader takes what
// a 32-bit writer wrote.
void vsl_b_write(vsl_b_ostream& os, uint64_t value);
void vsl_b_write(vsl_b_ostream& os, int64_t value);
void vsl_b_write(vsl_b_ostream& os, uint32_t value);
void vsl_b_write(vsl_b_ostream& os, int32_t value);
void vsl_b_write(vsl_b_ostream& os, int16_t value);
// One byte, 1 or 0 (any byte other than 0 reads as true).
void vsl_b_write(vsl_b_ostream& os, bool value);
// The four IEEE bytes, least significant first.
void vsl_b_write(vsl_b_ostream& os, float value);

void vsl_b_read(vsl_b_istream& is, uint64_t& value);
void vsl_b_read(vsl_b_istream& is, int64_t& value);
void vsl_b_read(vsl_b_istream& is, uint32_t& value);
void vsl_b_read(vsl_b_istream& is, int32_t& value);
void vsl_b_read(vsl_b_istream& is, int16_t& value);
void vsl_b_read(vsl_b_istream& is, bool& value);
void vsl_b_read(vsl_b_istream& is, float& value);

// A block of raw bytes as they are, without length or flag (the caller stores the length before it).
void vsl_b_write_block(vsl_b_ostream& os, const void* bytes, std::size_t count);
void vsl_b_read_block(vsl_b_istream& is, void* bytes, std::size_t count);
