// Audio compression manager streams over the shared audio decoder.
#include "outside/vfw/Acm.h"

#include "outside/vfw/AudioDecoder.h"
#include "outside/vfw/WaveFormat.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <vector>

namespace vfw {

struct AcmStream {
    WaveFormat source;
    WaveFormat destination;
    AudioDecoder decoder;
    std::vector<uint8_t> pending; // decoded bytes that did not fit the last destination
    uint32_t samplesPerBlock = 0;
};

namespace {

std::mutex g_streamsMutex;
std::set<AcmStream*> g_streams;

// The format of a block: 18 bytes and its extra bytes.
bool ReadFormat(const uint8_t* block, WaveFormat& format) {
    if (block == nullptr) return false;
    const uint16_t extra = Le16(block + 16);
    return UnpackWaveFormat(block, kWaveFormatBytes + extra, format);
}

bool Decodable(const WaveFormat& source) {
    return CodecOfWaveFormat(source.formatTag) != 0 && source.channels > 0 && source.samplesPerSecond > 0 &&
           SamplesPerBlock(source) > 0;
}

AcmStream* Held(HACMSTREAM stream) {
    std::lock_guard guard(g_streamsMutex);
    return g_streams.count(stream) != 0 ? stream : nullptr;
}

uint32_t FrameBytes(const WaveFormat& format) {
    return uint32_t(format.channels) * format.bitsPerSample / 8;
}

} // namespace

MMRESULT acmFormatSuggest(void* driver, const uint8_t* source, uint8_t* destination,
                          uint32_t destinationBytes, uint32_t flags) {
    if (driver != nullptr || destination == nullptr || destinationBytes < 16) return kMmsyserrInvalParam;
    if ((flags & ~kAcmFormatSuggestWFormatTag) != 0) return kMmsyserrInvalFlag;
    if ((flags & kAcmFormatSuggestWFormatTag) != 0 && Le16(destination) != kWaveFormatPcm)
        return kAcmErrNotPossible;
    WaveFormat from;
    if (!ReadFormat(source, from) || !Decodable(from)) return kAcmErrNotPossible;
    WaveFormat pcm;
    pcm.formatTag = kWaveFormatPcm;
    pcm.channels = from.channels;
    pcm.samplesPerSecond = from.samplesPerSecond;
    pcm.bitsPerSample = 16;
    pcm.blockAlign = uint16_t(pcm.channels * 2);
    pcm.averageBytesPerSecond = pcm.samplesPerSecond * pcm.blockAlign;
    const std::vector<uint8_t> block = PackWaveFormat(pcm);
    std::memcpy(destination, block.data(), std::min<size_t>(block.size(), destinationBytes));
    return kMmsyserrNoError;
}

MMRESULT acmStreamOpen(HACMSTREAM* stream, void* driver, const uint8_t* source, const uint8_t* destination,
                       const void* filter, uintptr_t callback, uintptr_t instance, uint32_t /*flags*/) {
    if (stream == nullptr) return kMmsyserrInvalParam;
    *stream = nullptr;
    if (driver != nullptr || filter != nullptr || callback != 0 || instance != 0) return kMmsyserrInvalParam;
    auto made = std::unique_ptr<AcmStream>(new (std::nothrow) AcmStream());
    if (made == nullptr) return kMmsyserrNoMem;
    if (!ReadFormat(source, made->source) || !ReadFormat(destination, made->destination) ||
        !Decodable(made->source))
        return kAcmErrNotPossible;
    const WaveFormat& to = made->destination;
    if (to.formatTag != kWaveFormatPcm || (to.bitsPerSample != 8 && to.bitsPerSample != 16) ||
        to.channels == 0 || to.channels > 8 || to.samplesPerSecond == 0)
        return kAcmErrNotPossible;
    // The decoder's parser finds MP3 frames in blocks cut anywhere; ADPCM comes in whole blocks.
    const bool parse = made->source.formatTag == kWaveFormatMpegLayer3;
    if (!made->decoder.Open(made->source, to.channels, int(to.samplesPerSecond), to.bitsPerSample, parse))
        return kAcmErrNotPossible;
    made->samplesPerBlock = SamplesPerBlock(made->source);
    std::lock_guard guard(g_streamsMutex);
    *stream = made.release();
    g_streams.insert(*stream);
    return kMmsyserrNoError;
}

MMRESULT acmStreamClose(HACMSTREAM stream, uint32_t /*flags*/) {
    {
        std::lock_guard guard(g_streamsMutex);
        if (g_streams.erase(stream) == 0) return kMmsyserrInvalHandle;
    }
    delete stream;
    return kMmsyserrNoError;
}

MMRESULT acmStreamSize(HACMSTREAM stream, uint32_t bytes, uint32_t* result, uint32_t flags) {
    AcmStream* held = Held(stream);
    if (held == nullptr) return kMmsyserrInvalHandle;
    if (result == nullptr) return kMmsyserrInvalParam;
    const uint64_t blockBytes = held->source.blockAlign;
    // A block's samples at the destination's rate, rounded up, in destination frames.
    const uint64_t frames = (uint64_t(held->samplesPerBlock) * held->destination.samplesPerSecond +
                             held->source.samplesPerSecond - 1) /
                            held->source.samplesPerSecond;
    const uint64_t perBlock = frames * FrameBytes(held->destination);
    if (blockBytes == 0 || perBlock == 0) return kAcmErrNotPossible;
    uint64_t answer = 0;
    if ((flags & kAcmStreamSizeDestination) != 0)
        answer = (uint64_t(bytes) + perBlock - 1) / perBlock * blockBytes;
    else if (flags == kAcmStreamSizeSource)
        answer = (uint64_t(bytes) + blockBytes - 1) / blockBytes * perBlock;
    else
        return kMmsyserrInvalFlag;
    if (answer > 0xFFFFFFFFu) return kAcmErrNotPossible;
    *result = uint32_t(answer);
    return kMmsyserrNoError;
}

MMRESULT acmStreamPrepareHeader(HACMSTREAM stream, AcmStreamHeader* header, uint32_t /*flags*/) {
    if (Held(stream) == nullptr) return kMmsyserrInvalHandle;
    if (header == nullptr || header->cbStruct < sizeof(AcmStreamHeader) ||
        (header->pbSrc == nullptr && header->cbSrcLength > 0) ||
        (header->pbDst == nullptr && header->cbDstLength > 0))
        return kMmsyserrInvalParam;
    header->fdwStatus |= kAcmStreamHeaderPrepared;
    header->dwReservedDriver[0] = 0x41434D; // marks the header as prepared here
    return kMmsyserrNoError;
}

MMRESULT acmStreamConvert(HACMSTREAM stream, AcmStreamHeader* header, uint32_t flags) {
    AcmStream* held = Held(stream);
    if (held == nullptr) return kMmsyserrInvalHandle;
    if (header == nullptr) return kMmsyserrInvalParam;
    if ((header->fdwStatus & kAcmStreamHeaderPrepared) == 0 || header->dwReservedDriver[0] != 0x41434D)
        return kAcmErrUnprepared;
    header->fdwStatus &= ~kAcmStreamHeaderDone;
    if ((flags & kAcmStreamConvertStart) != 0) {
        held->decoder.Restart();
        held->pending.clear();
    }
    // Fixed blocks (ADPCM) are taken whole; MP3 frames vary in size and the parser finds them in any run.
    uint32_t take = header->cbSrcLength;
    if ((flags & kAcmStreamConvertBlockAlign) != 0 && held->source.blockAlign > 0 &&
        held->source.formatTag != kWaveFormatMpegLayer3)
        take -= take % held->source.blockAlign;
    held->decoder.Decode(header->pbSrc, take, held->pending);
    if ((flags & kAcmStreamConvertEnd) != 0) held->decoder.Drain(held->pending);
    const uint32_t frame = FrameBytes(held->destination);
    uint32_t give = uint32_t(std::min<size_t>(held->pending.size(), header->cbDstLength));
    if (frame > 0) give -= give % frame;
    if (give > 0) std::memcpy(header->pbDst, held->pending.data(), give);
    held->pending.erase(held->pending.begin(), held->pending.begin() + give);
    header->cbSrcLengthUsed = take;
    header->cbDstLengthUsed = give;
    header->fdwStatus |= kAcmStreamHeaderDone;
    return kMmsyserrNoError;
}

MMRESULT acmStreamUnprepareHeader(HACMSTREAM stream, AcmStreamHeader* header, uint32_t /*flags*/) {
    if (Held(stream) == nullptr) return kMmsyserrInvalHandle;
    if (header == nullptr) return kMmsyserrInvalParam;
    if ((header->fdwStatus & kAcmStreamHeaderPrepared) == 0) return kAcmErrUnprepared;
    header->fdwStatus &= ~kAcmStreamHeaderPrepared;
    header->dwReservedDriver[0] = 0;
    return kMmsyserrNoError;
}

std::vector<InstalledCodec> InstalledAcmDecoders() {
    std::vector<InstalledCodec> codecs;
    for (const uint16_t tag : {kWaveFormatMpegLayer3, kWaveFormatImaAdpcm, kWaveFormatMsAdpcm}) {
        const std::string name = DecoderName(tag);
        if (!name.empty()) codecs.push_back({tag, name});
    }
    return codecs;
}

int32_t OpenAcmStreamsForTesting() {
    std::lock_guard guard(g_streamsMutex);
    return int32_t(g_streams.size());
}

} // namespace vfw
