// What the AVI exporter reads of the host's compile record, and the values its set-up derives from it:
// audio interleave, data-rate budget, widescreen, and the audio format written to the file.
#pragma once

#include "outside/host/HostRecords.h"

#include <cstdint>
#include <string>
#include <vector>

namespace exporters {

// The compile record's fields, as the exporter uses them.
struct VfwCompileSettings {
    bool video = false;
    bool audio = false;
    uint32_t compressor = 0; // 'DIB ' uncompressed, 'dsvn' and 'dsvp' DV
    uint32_t depthFlags = 0; // 4, 8, 16, 32 for 8, 16, 24, 32 bits
    int32_t quality = 0;     // percent
    int32_t dataRateKilobytes = 0;
    int32_t recompress = 0;
    int32_t keyInterval = 0;
    bool optimiseStills = false;
    uint32_t audioFormat = 0; // 'RAW ' or an ACM format tag
    int32_t width = 0;
    int32_t height = 0;
    int32_t rate = 0;
    int32_t scale = 0;
    double sampleRate = 0;
    int32_t sampleType = 0;
    int32_t channelLayout = 0;
    int32_t bufferFactor = 0;
    int32_t interleave = 0;
    int32_t aspectNumerator = 0;
    int32_t aspectDenominator = 0;
    std::string path;
    int32_t first = 0;
    int32_t end = 0;
    int32_t sequenceId = 0;
    std::vector<uint8_t> compressorState; // the kept state of the compressor (the host's block, unwrapped)
};
VfwCompileSettings ReadCompileSettings(const host::CompileRecord& record);

// Compile answers.
inline constexpr int32_t kCompileDone = 0;
inline constexpr int32_t kCompileStopped = 2;
inline constexpr int32_t kCompileWriteFailed = 7;
inline constexpr int32_t kCompileFailed = 9;
inline constexpr int32_t kCompileNoMemory = 10;
inline constexpr int32_t kCompileCannotOpen = 17;
inline constexpr int32_t kCompileCompressorFailed = 24;

// Refuses settings the exporter cannot write (kCompileFailed): audio of a sample type outside 1 to 6,
// which the sample converter would leave unwritten, or of a layout outside 1 to 3. 0 otherwise.
int32_t CheckCompileSettings(const VfwCompileSettings& settings);

// Frames between audio chunks: uncompressed audio every frame (option 1), every fps / 2 frames (2), every
// 2 x fps frames (4) or every fps frames (others); compressed audio every fps frames. fps = rate / scale
// as an integer, at least 1.
int32_t AudioInterleaveFrames(int32_t option, int32_t rate, int32_t scale, bool compressedAudio);
// Video bytes per second: the limit in kilobytes x 1,024 less the audio's bytes per second; 0 (no
// limit) for a limit of 0 or one the audio alone reaches.
int64_t VideoDataRate(int32_t kilobytes, int64_t audioBytesPerSecond);
// A pixel aspect of 1.2 or 1.422 (x 1,000, truncated) marks a 16:9 frame.
bool IsWidescreen(int32_t numerator, int32_t denominator);
// The quality handed to the compressor: percent x 100.
inline int32_t CompressorQuality(int32_t percent) {
    return percent * 100;
}

// A 40-byte bitmap header of one plane: the frame size, bits per pixel, compression (first character
// lowest, 0 uncompressed) and image size (for uncompressed frames, rows padded to 4 bytes x height).
std::vector<uint8_t> BitmapHeader(int32_t width, int32_t height, uint16_t depth, uint32_t compression,
                                  uint32_t imageBytes);
inline uint32_t BitmapRowBytes(int32_t width, uint16_t depth) {
    return (uint32_t(width) * depth / 8 + 3) & ~3U;
}
inline std::vector<uint8_t> UncompressedBitmapHeader(int32_t width, int32_t height, uint16_t depth) {
    return BitmapHeader(width, height, depth, 0, BitmapRowBytes(width, depth) * uint32_t(height));
}

// An 8-bit bitmap header with its colour table: the palette's R, G, B, 0 entries as B, G, R, 0, and
// their count as the colours used.
std::vector<uint8_t> WithColourTable(std::vector<uint8_t> header, const std::vector<uint8_t>& palette);

// The audio stream format of uncompressed audio: PCM for 8 and 16 bits, IEEE float for float, and
// WAVE_FORMAT_EXTENSIBLE for 24 and 32 bits and for six channels (channel mask 1, 3 or 63). Empty for
// a sample type or layout outside the host's.
std::vector<uint8_t> PcmStreamFormat(double sampleRate, int32_t sampleType, int32_t channelLayout);
// The host's buffer of each output channel: six channels are written L R C LFE Ls Rs from the host's
// L R Ls Rs C LFE.
std::vector<uint32_t> OutputChannelOrder(int32_t channelLayout);

} // namespace exporters
