// The binary streams over memory: the header check and the encodings of the plain types.
#include "outside/vxl/vsl/vsl_binary_io.h"

#include <cstring>

namespace {

// The header: the stream format version (16 bits) and the magic number (32 bits), little-endian.
constexpr uint16_t kFormatVersion = 1;
constexpr uint32_t kMagicNumber = 0x472B2C4E;

// The marked byte is the last one, not the ones before it: 300 is written as 2C 82, and 0 as the
// single byte 80. Ten bytes hold 64 bits, as 9 x 7 + 1. They go out in one write, so a value that
// does not fit leaves no partial groups behind.
void PutUnsigned(vsl_b_ostream& os, uint64_t value) {
    uint8_t bytes[10];
    std::size_t count = 0;
    while (value >= 0x80) {
        bytes[count++] = uint8_t(value & 0x7F);
        value >>= 7;
    }
    bytes[count++] = uint8_t(value | 0x80);
    os.write_bytes(bytes, count);
}

// At most `groups` groups and a value not above `maximum`; anything else fails the stream.
bool GetUnsigned(vsl_b_istream& is, int groups, uint64_t maximum, uint64_t& value) {
    uint64_t result = 0;
    for (int k = 0; k < groups; ++k) {
        uint8_t byte = 0;
        if (!is.read_bytes(&byte, 1)) return false;
        // The tenth group of a 64-bit value holds its top bit only.
        if (k == 9 && (byte & 0x7E) != 0) break;
        result |= uint64_t(byte & 0x7F) << (7 * k);
        if (byte & 0x80) {
            // Five groups carry 35 bits, so a 32-bit read can meet a value above its maximum. The
            // break leads to set_failed below, with the caller's value untouched.
            if (result > maximum) break;
            value = result;
            return true;
        }
    }
    is.set_failed();
    return false;
}

// Small magnitudes of either sign stay short: 3 becomes 6 and -3 becomes 5. Adding 1 before
// negating keeps INT64_MIN in range, since its plain negation does not fit int64_t.
uint64_t Fold(int64_t value) {
    return value >= 0 ? uint64_t(value) * 2 : uint64_t(-(value + 1)) * 2 + 1;
}
// Undoes Fold: 5 is odd, so it gives -2 - 1 = -3. Halving before the cast makes the value fit
// int64_t, and UINT64_MAX comes back as INT64_MIN.
int64_t Unfold(uint64_t folded) {
    return (folded & 1) ? -int64_t(folded >> 1) - 1 : int64_t(folded >> 1);
}

// The maximum applies to the folded value, so the unsigned limit of the same width admits exactly
// the signed range: for 16 bits, 65534 unfolds to 32767 and 65535 to -32768.
template <class Signed> void GetSigned(vsl_b_istream& is, int groups, uint64_t maximum, Signed& value) {
    uint64_t folded = 0;
    if (GetUnsigned(is, groups, maximum, folded)) value = Signed(Unfold(folded));
}

} // namespace

vsl_b_ostream::vsl_b_ostream(uint8_t* buffer, std::size_t capacity) : buffer_(buffer), capacity_(capacity) {
    // Shifting the bytes out fixes their order on any machine: 01 00 4E 2C 2B 47. They pass
    // through write_bytes, so a null or shorter buffer starts the stream failed.
    const uint8_t header[header_length] = {uint8_t(kFormatVersion),     uint8_t(kFormatVersion >> 8),
                                           uint8_t(kMagicNumber),       uint8_t(kMagicNumber >> 8),
                                           uint8_t(kMagicNumber >> 16), uint8_t(kMagicNumber >> 24)};
    write_bytes(header, header_length);
}

void vsl_b_ostream::write_bytes(const void* bytes, std::size_t count) {
    // Comparing count with the room left avoids the wrap-around that used_ + count could have;
    // used_ never exceeds capacity_, so the subtraction cannot wrap either.
    if (failed_ || buffer_ == nullptr || count > capacity_ - used_) {
        failed_ = true;
        return;
    }
    if (count) std::memcpy(buffer_ + used_, bytes, count);
    used_ += count;
}

vsl_b_istream::vsl_b_istream(const uint8_t* data, std::size_t length) : data_(data), length_(length) {
    uint8_t header[vsl_b_ostream::header_length];
    // Reading the header advances used_, so bytes_left starts by counting only what follows it.
    if (data_ == nullptr || !read_bytes(header, sizeof header)) {
        failed_ = true;
        return;
    }
    const uint16_t version = uint16_t(header[0] | header[1] << 8);
    const uint32_t magic = uint32_t(header[2]) | uint32_t(header[3]) << 8 | uint32_t(header[4]) << 16 |
                           uint32_t(header[5]) << 24;
    if (version != kFormatVersion || magic != kMagicNumber) failed_ = true;
}

bool vsl_b_istream::read_bytes(void* bytes, std::size_t count) {
    if (failed_ || count > length_ - used_) {
        failed_ = true;
        return false;
    }
    if (count) std::memcpy(bytes, data_ + used_, count);
    used_ += count;
    return true;
}

void vsl_b_write(vsl_b_ostream& os, uint64_t value) {
    PutUnsigned(os, value);
}
void vsl_b_write(vsl_b_ostream& os, int64_t value) {
    PutUnsigned(os, Fold(value));
}
void vsl_b_write(vsl_b_ostream& os, uint32_t value) {
    PutUnsigned(os, value);
}
void vsl_b_write(vsl_b_ostream& os, int32_t value) {
    PutUnsigned(os, Fold(value));
}
void vsl_b_write(vsl_b_ostream& os, int16_t value) {
    PutUnsigned(os, Fold(value));
}
void vsl_b_write(vsl_b_ostream& os, bool value) {
    const uint8_t byte = value ? 1 : 0;
    os.write_bytes(&byte, 1);
}
void vsl_b_write(vsl_b_ostream& os, float value) {
    uint32_t bits;
    // memcpy takes the bit pattern without breaking the aliasing rules, and the shifts then fix
    // the byte order: 1.0f is 3F800000, written as 00 00 80 3F.
    std::memcpy(&bits, &value, 4);
    const uint8_t bytes[4] = {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
    os.write_bytes(bytes, 4);
}

void vsl_b_read(vsl_b_istream& is, uint64_t& value) {
    uint64_t result = 0;
    if (GetUnsigned(is, 10, UINT64_MAX, result)) value = result;
}
void vsl_b_read(vsl_b_istream& is, int64_t& value) {
    GetSigned(is, 10, UINT64_MAX, value);
}
void vsl_b_read(vsl_b_istream& is, uint32_t& value) {
    uint64_t result = 0;
    if (GetUnsigned(is, 5, UINT32_MAX, result)) value = uint32_t(result);
}
void vsl_b_read(vsl_b_istream& is, int32_t& value) {
    GetSigned(is, 5, UINT32_MAX, value);
}
void vsl_b_read(vsl_b_istream& is, int16_t& value) {
    // Sixteen bits need three groups of seven, as 32 bits need five and 64 need ten.
    GetSigned(is, 3, UINT16_MAX, value);
}
void vsl_b_read(vsl_b_istream& is, bool& value) {
    uint8_t byte = 0;
    if (is.read_bytes(&byte, 1)) value = byte != 0;
}
void vsl_b_read(vsl_b_istream& is, float& value) {
    uint8_t bytes[4];
    if (!is.read_bytes(bytes, 4)) return;
    const uint32_t bits =
        uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    std::memcpy(&value, &bits, 4);
}

void vsl_b_write_block(vsl_b_ostream& os, const void* bytes, std::size_t count) {
    os.write_bytes(bytes, count);
}
void vsl_b_read_block(vsl_b_istream& is, void* bytes, std::size_t count) {
    // read_bytes is nodiscard, hence the test with nothing after it. A caller learns of a short
    // read only from the stream's state.
    if (!is.read_bytes(bytes, count)) return;
}
