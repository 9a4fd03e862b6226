// The compile record's fields and the AVI exporter's derived set-up values.
#include "media/exporters/VfwCompileSettings.h"

#include "base/ByteOrder.h"

#include <algorithm>
#include <cstring>

namespace exporters {

namespace {

// Bytes of the compile record before the packed output record.
constexpr size_t kOutputStart = 8;

// Offsets are counted from the start of the host's record, so the 8 bytes before the output record
// come off first: host offset 573 reads output byte 565. An offset below 8 would wrap round to a
// huge index.
uint32_t Field(const host::CompileRecord& record, size_t hostOffset) {
    return host::OutputU32(record.output, hostOffset - kOutputStart);
}

// The subformat GUIDs' first word; the other twelve bytes are the same for both.
constexpr uint8_t kSubformatTail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                        0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagFloat = 3;
// Sends a reader to the subformat GUID for the real sample format.
constexpr uint16_t kTagExtensible = 0xFFFE;

} // namespace

// Copies the fields as they stand, with no range check; compressorState is left empty here. The
// offsets follow a packed layout, so fields after the one at 57 sit at odd addresses.
VfwCompileSettings ReadCompileSettings(const host::CompileRecord& record) {
    VfwCompileSettings s;
    s.video = Field(record, 8) != 0;
    s.audio = Field(record, 12) != 0;
    s.compressor = Field(record, 16);
    s.depthFlags = Field(record, 20);
    s.quality = int32_t(Field(record, 24));
    s.dataRateKilobytes = int32_t(Field(record, 32));
    s.recompress = int32_t(Field(record, 36));
    s.keyInterval = int32_t(Field(record, 40));
    // This flag is read as a single byte, while video and audio are tested as whole 32-bit fields.
    s.optimiseStills = record.output[48 - kOutputStart] != 0;
    s.audioFormat = Field(record, 57);
    s.width = int32_t(Field(record, 573));
    s.height = int32_t(Field(record, 577));
    s.rate = int32_t(Field(record, 581));
    s.scale = int32_t(Field(record, 585));
    // The sample rate is a double stored in two 32-bit halves, low half first. Joining them as an
    // integer and copying the bits keeps the value exact, where a cast would convert it.
    const uint64_t bits = uint64_t(Field(record, 597)) | uint64_t(Field(record, 601)) << 32;
    std::memcpy(&s.sampleRate, &bits, sizeof bits);
    s.sampleType = int32_t(Field(record, 605));
    s.channelLayout = int32_t(Field(record, 609));
    s.bufferFactor = int32_t(Field(record, 613));
    s.interleave = int32_t(Field(record, 617));
    s.aspectNumerator = int32_t(Field(record, 621));
    s.aspectDenominator = int32_t(Field(record, 625));
    // The name may fill its array without a terminator, so the length is bounded by the array's
    // size.
    s.path = std::string(record.outputFileName, strnlen(record.outputFileName, sizeof record.outputFileName));
    s.first = record.wholeStart;
    s.end = record.wholeEnd;
    s.sequenceId = record.sequenceId;
    return s;
}

// Bytes 24 to 39, the resolution and colour counts, stay zero; WithColourTable later fills in the
// count at 32. A positive height means rows stored bottom row first.
std::vector<uint8_t> BitmapHeader(int32_t width, int32_t height, uint16_t depth, uint32_t compression,
                                  uint32_t imageBytes) {
    std::vector<uint8_t> header(40, 0);
    byteorder::PutLE32(header.data(), 40);
    byteorder::PutLE32(header.data() + 4, uint32_t(width));
    byteorder::PutLE32(header.data() + 8, uint32_t(height));
    byteorder::PutLE16(header.data() + 12, 1);
    byteorder::PutLE16(header.data() + 14, depth);
    byteorder::PutLE32(header.data() + 16, compression);
    byteorder::PutLE32(header.data() + 20, imageBytes);
    return header;
}

// The header must already hold at least 36 bytes, because the count is written at offset 32 before
// the entries are appended. A 256-colour palette turns 40 bytes into 1,064. An empty palette
// writes a count of 0 and adds nothing; a trailing partial entry is ignored.
std::vector<uint8_t> WithColourTable(std::vector<uint8_t> header, const std::vector<uint8_t>& palette) {
    const size_t count = palette.size() / 4;
    byteorder::PutLE32(header.data() + 32, uint32_t(count));
    for (size_t n = 0; n < count; ++n) {
        const uint8_t* entry = palette.data() + 4 * n;
        header.insert(header.end(), {entry[2], entry[1], entry[0], 0});
    }
    return header;
}

int32_t CheckCompileSettings(const VfwCompileSettings& settings) {
    // The audio fields are judged only when audio is exported. The ranges are the ones
    // PcmStreamFormat accepts before indexing its tables.
    if (settings.audio && (settings.sampleType < 1 || settings.sampleType > 6 || settings.channelLayout < 1 ||
                           settings.channelLayout > 3))
        return kCompileFailed;
    return 0;
}

int32_t AudioInterleaveFrames(int32_t option, int32_t rate, int32_t scale, bool compressedAudio) {
    // 30000 / 1001 gives 29, so option 2 yields 14 and option 4 yields 58. A scale of 0 or less,
    // or a rate below one frame per second, counts as 1, which avoids a division by zero and an
    // interval of 0.
    const int32_t fps = std::max(scale > 0 ? rate / scale : 1, 1);
    if (compressedAudio) return fps;
    switch (option) {
    case 1:
        return 1;
    case 2:
        return std::max(fps / 2, 1);
    case 4:
        return 2 * fps;
    default:
        return fps;
    }
}

int64_t VideoDataRate(int32_t kilobytes, int64_t audioBytesPerSecond) {
    if (kilobytes <= 0) return 0;
    // A limit the audio alone fills leaves the video without one.
    return std::max<int64_t>(int64_t(kilobytes) * 1024 - audioBytesPerSecond, 0);
}

bool IsWidescreen(int32_t numerator, int32_t denominator) {
    if (denominator == 0) return false;
    // The match is exact after truncation: 64/45 gives 1422 and passes, 40/33 gives 1212 and does
    // not.
    const int64_t aspect = int64_t(numerator) * 1000 / denominator;
    return aspect == 1200 || aspect == 1422;
}

std::vector<uint8_t> PcmStreamFormat(double sampleRate, int32_t sampleType, int32_t channelLayout) {
    static constexpr uint16_t kBytes[] = {1, 1, 2, 3, 4, 4};
    static constexpr uint16_t kChannels[] = {1, 2, 6};
    if (sampleType < 1 || sampleType > 6 || channelLayout < 1 || channelLayout > 3) return {};
    // Sample types and layouts count from 1, the tables from 0; the check above keeps both indexes
    // inside.
    const uint16_t bytes = kBytes[sampleType - 1];
    const uint16_t channels = kChannels[channelLayout - 1];
    const bool isFloat = sampleType == 6;
    // Six-channel audio is extensible whatever its sample type, so float can end up in either
    // form: tag 3 directly, or in the subformat below.
    const bool extensible = channels == 6 || sampleType == 4 || sampleType == 5;
    std::vector<uint8_t> format(extensible ? 40 : 18, 0);
    uint8_t* f = format.data();
    const uint32_t rate = uint32_t(sampleRate);
    byteorder::PutLE16(f, extensible ? kTagExtensible : isFloat ? kTagFloat : kTagPcm);
    byteorder::PutLE16(f + 2, channels);
    byteorder::PutLE32(f + 4, rate);
    // Stereo 24-bit at 48,000 Hz has blocks of 6 bytes and so 288,000 bytes per second.
    byteorder::PutLE32(f + 8, rate * channels * bytes);
    byteorder::PutLE16(f + 12, uint16_t(channels * bytes));
    byteorder::PutLE16(f + 14, uint16_t(bytes * 8));
    if (extensible) {
        // The size of what follows the 18-byte basic format: 18 + 22 = 40.
        byteorder::PutLE16(f + 16, 22);
        byteorder::PutLE16(f + 18, 0); // valid bits: all of the container
        byteorder::PutLE32(f + 20, channels == 6 ? 63 : channels == 2 ? 3 : 1);
        byteorder::PutLE32(f + 24, isFloat ? kTagFloat : kTagPcm);
        std::memcpy(f + 28, kSubformatTail, sizeof kSubformatTail);
    }
    return format;
}

std::vector<uint32_t> OutputChannelOrder(int32_t channelLayout) {
    // Indexed by output channel, giving the host buffer to read: output 2, the centre, comes from
    // buffer 4. The order has to follow the rising bits of channel mask 63 in PcmStreamFormat, or
    // players would send channels to the wrong speakers.
    if (channelLayout == 3) return {0, 1, 4, 5, 2, 3};
    if (channelLayout == 2) return {0, 1};
    return {0};
}

} // namespace exporters
