// Framing of 2048-byte logical sectors into 2064-byte DVD data frames: ID, IED, EDC.
#include "dvd/image/physical/PhysicalFrameStream.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Wraps each 2048-byte payload in a 12-byte header and a 4-byte check value. WriteHeader builds
// the header and starts edc_, RawWrite and RawCopyFrom extend it over the payload, and
// WriteTrailer sends it and rewinds the offset for the next frame. The steps must run in that
// order, since edc_ carries over between them. Settings made through the setters take effect when
// the next header is built.
constexpr uint32_t kFrameEdcPolynomial = 0x80000011u;
constexpr uint32_t kFieldPolynomial = 0x11D;

// Two logarithms add up to at most 254 + 254 = 508, so the doubled exponent table needs no
// reduction modulo 255.
struct FrameFieldTables {
    std::array<uint8_t, 512> exp{};
    std::array<uint8_t, 256> log{};
};

// GF(2^8) exponent table from 1 by doubling (0x1D folded in on overflow), logarithm as its inverse.
const FrameFieldTables& FrameField() {
    static const FrameFieldTables tables = [] {
        FrameFieldTables t;
        uint32_t v = 1;
        for (uint32_t i = 0; i < 255; ++i) {
            t.exp[i] = uint8_t(v);
            t.exp[i + 255] = uint8_t(v);
            t.log[v] = uint8_t(i);
            v <<= 1;
            // The polynomial includes bit 8, so the XOR also clears the overflow and v stays
            // within a byte.
            if (v & 0x100) v ^= kFieldPolynomial;
        }
        return t;
    }();
    return tables;
}

uint8_t FrameFieldMultiply(uint8_t a, uint8_t b) {
    // Zero has no logarithm; log[0] merely holds its initial 0 and must not be used. For other
    // values, 0x80 times 2 gives exp[7 + 1] = 0x1D.
    if (a == 0 || b == 0) return 0;
    const FrameFieldTables& t = FrameField();
    return t.exp[size_t(t.log[a]) + t.log[b]];
}

// Four tables for four bytes at a time: row 0 is the one-byte step, row k the step of a byte
// followed by k zero bytes.
using EdcTables = std::array<std::array<uint32_t, 256>, 4>;

const EdcTables& EdcTable() {
    static const EdcTables tables = [] {
        EdcTables t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i << 24;
            // Bits are taken from the top down. For i = 1, seven plain shifts bring the bit to the
            // top and the eighth folds in the polynomial, giving 0x80000011.
            for (int bit = 0; bit < 8; ++bit) c = (c & 0x80000000u) ? (c << 1) ^ kFrameEdcPolynomial : c << 1;
            t[0][i] = c;
        }
        for (size_t k = 1; k < t.size(); ++k) {
            // Each row is the previous one advanced by a zero byte, so rows must be filled in
            // ascending order.
            for (uint32_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] << 8) ^ t[0][t[k - 1][i] >> 24];
        }
        return t;
    }();
    return tables;
}

} // namespace

// Works as a two-byte shift register with r0 as the higher coefficient. For the ID 00 00 00 01
// only the last step has feedback, 1, and the result is 03 02.
void FrameIdParity(const uint8_t id[4], uint8_t out[2]) {
    // Generator x^2 + g1 x + g0 with g1 = 1 + alpha = 3 and g0 = alpha = 2; remainder of id(x) x^2.
    constexpr uint8_t kG1 = 3;
    constexpr uint8_t kG0 = 2;
    uint8_t r0 = 0;
    uint8_t r1 = 0;
    for (int i = 0; i < 4; ++i) {
        const uint8_t feedback = uint8_t(id[i] ^ r0);
        // r0 must take the old r1 before the next line replaces it.
        r0 = uint8_t(r1 ^ FrameFieldMultiply(feedback, kG1));
        r1 = FrameFieldMultiply(feedback, kG0);
    }
    out[0] = r0;
    out[1] = r1;
}

// Nothing is inverted at the start or end, so a run may be split anywhere and continued by passing
// the previous result as edc. A length of 0 returns edc unchanged.
uint32_t FrameEdcUpdate(uint32_t edc, const uint8_t* data, size_t n) {
    // The rows as plain arrays: every byte of every frame passes here, and unoptimised builds would
    // call the containers' index operators for each look-up.
    const EdcTables& t = EdcTable();
    const uint32_t* t0 = t[0].data();
    const uint32_t* t1 = t[1].data();
    const uint32_t* t2 = t[2].data();
    const uint32_t* t3 = t[3].data();
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        // The first byte goes to the top. Three more bytes follow it within the group, hence its
        // lookup in t3; the last byte uses t0.
        edc ^= (uint32_t(data[i]) << 24) | (uint32_t(data[i + 1]) << 16) | (uint32_t(data[i + 2]) << 8) |
               data[i + 3];
        edc = t3[edc >> 24] ^ t2[(edc >> 16) & 0xFF] ^ t1[(edc >> 8) & 0xFF] ^ t0[edc & 0xFF];
    }
    // Handles the up to three bytes left over; 7 bytes make one group and three single steps.
    for (; i < n; ++i) edc = (edc << 8) ^ t0[(edc >> 24) ^ data[i]];
    return edc;
}

get_physical_rt_stream::get_physical_rt_stream(rt_stream* inner)
    : sector_pad_rt_stream(inner, kFrameHeaderBytes, kFrameMainBytes, kFrameTrailerBytes),
      copyBuffer_(size_t(kFrameMainBytes)) {
    (void)FrameField();
    (void)EdcTable();
}

get_physical_rt_stream::~get_physical_rt_stream() = default;

// The zone fills bits 2 and 3 and leaves the others alone. Zone 2 sets 0x08; larger values are cut
// to their low two bits.
void get_physical_rt_stream::SetZoneType(int32_t zone) {
    sectorInfo_ = uint8_t((sectorInfo_ & ~0x0Cu) | ((uint32_t(zone) & 3u) << 2));
}

void get_physical_rt_stream::SetLayerNumber(int32_t layer) {
    sectorInfo_ = uint8_t((sectorInfo_ & ~0x01u) | (uint32_t(layer) & 1u));
}

void get_physical_rt_stream::SetDataType(int32_t type) {
    sectorInfo_ = uint8_t((sectorInfo_ & ~0x02u) | ((uint32_t(type) & 1u) << 1));
}

// The header carries only the low 24 bits: 0x012345 goes out as 01 23 45.
void get_physical_rt_stream::SetSectorNumber(int32_t first) {
    nextSector_ = uint32_t(first);
}

void get_physical_rt_stream::SetCprMai(const uint8_t bytes[6]) {
    std::memcpy(cprMai_, bytes, sizeof cprMai_);
}

int32_t get_physical_rt_stream::WriteHeader(const uint8_t** /*buf*/, uint32_t* /*count*/, int32_t* offset,
                                            uint32_t /*remaining*/) {
    // Once part of a header is out, offset is above 0 and a further call resumes the same bytes.
    // At offset 5, bytes 5 to 11 follow without the sector number advancing.
    if (*offset == 0) {
        header_[0] = sectorInfo_;
        header_[1] = uint8_t(nextSector_ >> 16);
        header_[2] = uint8_t(nextSector_ >> 8);
        header_[3] = uint8_t(nextSector_);
        ++nextSector_;
        FrameIdParity(header_, header_ + 4);
        std::memcpy(header_ + 6, cprMai_, sizeof cprMai_);
        // Must come after all header fields are filled, because the check value covers them too.
        edc_ = FrameEdcUpdate(0, header_, sizeof header_);
    }
    const uint32_t want = uint32_t(kFrameHeaderBytes - *offset);
    if (want == 0) return kStreamOK;
    uint32_t written = 0;
    // The base is called directly, since this class's RawWrite would add the header to edc_ a
    // second time.
    const int32_t rc = sector_rt_stream::RawWrite(header_ + *offset, want, &written);
    *offset += int32_t(std::min(written, want));
    return rc;
}

int32_t get_physical_rt_stream::RawWrite(const void* buf, uint32_t n, uint32_t* written) {
    const int32_t rc = sector_rt_stream::RawWrite(buf, n, written);
    // Only what the inner stream took is part of the frame; a retry brings the rest.
    edc_ = FrameEdcUpdate(edc_, static_cast<const uint8_t*>(buf), std::min(*written, n));
    return rc;
}

// Moves the data through copyBuffer_ and this class's RawWrite, which keeps edc_ in step with what
// was written.
int32_t get_physical_rt_stream::RawCopyFrom(rt_stream* src, uint32_t n, uint32_t* copied) {
    *copied = 0;
    while (*copied < n) {
        const uint32_t want = std::min<uint32_t>(n - *copied, uint32_t(copyBuffer_.size()));
        uint32_t got = 0;
        const int32_t readRc = src->Read(copyBuffer_.data(), want, &got);
        got = std::min(got, want);
        if (got > 0) {
            uint32_t written = 0;
            const int32_t rc = RawWrite(copyBuffer_.data(), got, &written);
            *copied += std::min(written, got);
            if (rc != kStreamOK) return rc;
            if (written < got) return kStreamOK;
        }
        // Tested only after the bytes delivered along with the error have been written. A short
        // read without an error ends the copy normally, and copied holds the amount.
        if (readRc != kStreamOK) return readRc;
        if (got < want) return kStreamOK;
    }
    return kStreamOK;
}

int32_t get_physical_rt_stream::WriteTrailer(const uint8_t** /*buf*/, uint32_t* /*count*/, int32_t* offset,
                                             uint32_t /*remaining*/) {
    // j counts the trailer bytes already sent: offset 2060 gives 0, and 2062 gives 2, so the last
    // two follow.
    const int32_t j = *offset - kFrameHeaderBytes - kFrameMainBytes;
    if (j == 0) {
        // The check value is complete only now that the payload has passed; it is stored highest
        // byte first.
        trailer_[0] = uint8_t(edc_ >> 24);
        trailer_[1] = uint8_t(edc_ >> 16);
        trailer_[2] = uint8_t(edc_ >> 8);
        trailer_[3] = uint8_t(edc_);
    }
    const uint32_t want = uint32_t(kFrameTrailerBytes - j);
    int32_t rc = kStreamOK;
    if (want > 0) {
        uint32_t written = 0;
        rc = sector_rt_stream::RawWrite(trailer_ + j, want, &written);
        *offset += int32_t(std::min(written, want));
    }
    // Offset 0 makes the next WriteHeader start a new frame; an unfinished trailer keeps its
    // offset and is resumed.
    if (*offset >= kFrameBytes) *offset = 0;
    return rc;
}
