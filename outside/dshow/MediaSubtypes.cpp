// The wave format block of the video graph stand-in, packed field by field in little-endian order.
#include "outside/dshow/MediaSubtypes.h"

namespace dshow {

namespace {

// Converts a wave format record to and from bytes, low byte first whatever the machine's own
// order. The 32-bit helpers are built on the 16-bit ones, so 44100 (0x0000AC44) is stored as 44 AC
// 00 00. Packing appends fields in sequence while unpacking reads fixed offsets, so a change to
// one must be mirrored in the other.
void Put16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
    Put16(out, uint16_t(value));
    Put16(out, uint16_t(value >> 16));
}

uint16_t Get16(const uint8_t* at) {
    return uint16_t(at[0] | (at[1] << 8));
}

uint32_t Get32(const uint8_t* at) {
    // The high half is widened before the shift, which keeps values from 0x8000 up out of a signed
    // int's sign bit.
    return uint32_t(Get16(at)) | (uint32_t(Get16(at + 2)) << 16);
}

} // namespace

std::vector<uint8_t> PackWaveFormat(const WaveFormat& format) {
    std::vector<uint8_t> block;
    block.reserve(kWaveFormatBytes);
    Put16(block, format.formatTag);
    Put16(block, format.channels);
    Put32(block, format.samplesPerSecond);
    Put32(block, format.averageBytesPerSecond);
    Put16(block, format.blockAlign);
    Put16(block, format.bitsPerSample);
    Put16(block, 0); // no extra bytes follow
    return block;
}

bool UnpackWaveFormat(const uint8_t* block, uint32_t size, WaveFormat& format) {
    // A longer block is accepted and its tail ignored. On failure format is left untouched.
    if (!block || size < kWaveFormatBytes) return false;
    format.formatTag = Get16(block);
    format.channels = Get16(block + 2);
    format.samplesPerSecond = Get32(block + 4);
    format.averageBytesPerSecond = Get32(block + 8);
    format.blockAlign = Get16(block + 12);
    format.bitsPerSample = Get16(block + 14);
    return true;
}

} // namespace dshow
