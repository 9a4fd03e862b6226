// Wave format blocks packed and read field by field.
#include "outside/vfw/WaveFormat.h"

#include <algorithm>
#include <cstring>

namespace vfw {

// Translates between a WaveFormat and its byte block, field by field at fixed little-endian
// offsets, so the host's byte order and struct padding play no part. Packing an extensible format
// takes the 22 bytes after the first 18 from the named fields and ignores format.extra, while
// unpacking fills both. The extra-size word comes from the bytes really packed, not from
// format.extraSize.
std::vector<uint8_t> PackWaveFormat(const WaveFormat& format) {
    const bool extensible = format.formatTag == kWaveFormatExtensible;
    const size_t extra = extensible ? kWaveFormatExtensibleBytes - kWaveFormatBytes : format.extra.size();
    std::vector<uint8_t> block(kWaveFormatBytes + extra, 0);
    uint8_t* at = block.data();
    PutLe16(at, format.formatTag);
    PutLe16(at + 2, format.channels);
    PutLe32(at + 4, format.samplesPerSecond);
    PutLe32(at + 8, format.averageBytesPerSecond);
    PutLe16(at + 12, format.blockAlign);
    PutLe16(at + 14, format.bitsPerSample);
    PutLe16(at + 16, uint16_t(extra));
    if (extensible) {
        PutLe16(at + 18, format.validBitsPerSample);
        PutLe32(at + 20, format.channelMask);
        std::memcpy(at + 24, format.subformat, sizeof format.subformat);
    } else if (extra > 0) {
        std::memcpy(at + kWaveFormatBytes, format.extra.data(), extra);
    }
    return block;
}

bool UnpackWaveFormat(const uint8_t* block, size_t size, WaveFormat& format) {
    if (block == nullptr || size < 16) return false;
    format = WaveFormat{};
    format.formatTag = Le16(block);
    format.channels = Le16(block + 2);
    format.samplesPerSecond = Le32(block + 4);
    format.averageBytesPerSecond = Le32(block + 8);
    format.blockAlign = Le16(block + 12);
    format.bitsPerSample = Le16(block + 14);
    if (size >= kWaveFormatBytes) {
        format.extraSize = Le16(block + 16);
        // The word may announce more than the block holds: 32 announced in a block of 20 bytes
        // keeps 2 in extra, while extraSize stays 32.
        const size_t held = std::min<size_t>(format.extraSize, size - kWaveFormatBytes);
        format.extra.assign(block + kWaveFormatBytes, block + kWaveFormatBytes + held);
    }
    if (format.formatTag == kWaveFormatExtensible) {
        // format has already been overwritten here, so its fields are not to be used after a
        // false.
        if (size < kWaveFormatExtensibleBytes || format.extraSize < 22) return false;
        format.validBitsPerSample = Le16(block + 18);
        format.channelMask = Le32(block + 20);
        std::memcpy(format.subformat, block + 24, sizeof format.subformat);
    }
    return true;
}

bool SubformatIs(const WaveFormat& format, const uint8_t (&subformat)[16]) {
    return std::memcmp(format.subformat, subformat, sizeof subformat) == 0;
}

} // namespace vfw
