// Audio compression manager streams over the shared audio decoder.
#include "outside/vfw/Acm.h"

#include "outside/vfw/AudioDecoder.h"
#include "outside/vfw/AudioEncoder.h"
#include "outside/vfw/WaveFormat.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <vector>

namespace vfw {

// Converts audio between PCM and compressed formats behind opaque handles, decoding through
// AudioDecoder or encoding through AudioEncoder. acmStreamOpen fixes the direction for the life of
// the stream, and later calls tell the two apart by whether encoder is set. Converted bytes go
// first to the stream's pending buffer and from there to the caller's destination, so a small
// destination delays output instead of losing it. A header has to be prepared before it is
// converted. Open handles sit in one mutex-guarded set, and a handle not found there is refused.
struct AcmStream {
    WaveFormat source;
    WaveFormat destination;
    AudioDecoder decoder;
    std::unique_ptr<AudioEncoder> encoder; // a stream from PCM
    std::vector<uint8_t> pending;          // converted bytes that did not fit the last destination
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

// A non-zero SamplesPerBlock also implies a non-zero block align; acmStreamSize divides by that
// and by the source rate.
bool Decodable(const WaveFormat& source) {
    return CodecOfWaveFormat(source.formatTag) != 0 && source.channels > 0 && source.samplesPerSecond > 0 &&
           SamplesPerBlock(source) > 0;
}

// Looks the handle up by its address alone and does not dereference it, so a closed or null handle
// yields null without its memory being touched.
AcmStream* Held(HACMSTREAM stream) {
    std::lock_guard guard(g_streamsMutex);
    return g_streams.count(stream) != 0 ? stream : nullptr;
}

uint32_t FrameBytes(const WaveFormat& format) {
    return uint32_t(format.channels) * format.bitsPerSample / 8;
}

bool Encodable(uint16_t tag) {
    return tag == kWaveFormatImaAdpcm || tag == kWaveFormatMsAdpcm;
}

// 16-bit PCM of one or two channels, which the ADPCM encoders take.
bool EncoderInput(const WaveFormat& format) {
    // The block align must agree with the channels (2 for mono, 4 for stereo), because UnitBytes
    // and the sample buffer count on frames without padding.
    return format.formatTag == kWaveFormatPcm && format.bitsPerSample == 16 && format.channels >= 1 &&
           format.channels <= 2 && format.samplesPerSecond > 0 && format.blockAlign == format.channels * 2;
}

// The ADPCM format the encoder makes of PCM in blocks of the suggested size (false: none).
bool EncodedFormat(uint16_t tag, const WaveFormat& pcm, WaveFormat& format) {
    AudioEncoder encoder;
    if (!encoder.Open(tag, pcm.channels, int(pcm.samplesPerSecond),
                      AdpcmBlockAlign(pcm.channels, pcm.samplesPerSecond)))
        return false;
    format = encoder.Format();
    return true;
}

// A PCM source's samples per destination block, in source bytes.
uint32_t UnitBytes(const AcmStream& stream) {
    // Needs a stream with an encoder. At 505 samples a block, 16-bit mono gives 505 * 2 = 1010
    // bytes.
    return stream.encoder->SamplesPerBlock() * FrameBytes(stream.source);
}

} // namespace

// The destination block carries both the request and the answer. Without the tag flag its content
// is ignored and the answer is PCM.
MMRESULT acmFormatSuggest(void* driver, const uint8_t* source, uint8_t* destination,
                          uint32_t destinationBytes, uint32_t flags) {
    if (driver != nullptr || destination == nullptr || destinationBytes < 16) return kMmsyserrInvalParam;
    if ((flags & ~kAcmFormatSuggestWFormatTag) != 0) return kMmsyserrInvalFlag;
    WaveFormat from;
    // PCM to ADPCM: the encoder's format for the PCM's channels and rate.
    if ((flags & kAcmFormatSuggestWFormatTag) != 0 && Encodable(Le16(destination))) {
        WaveFormat made;
        if (!ReadFormat(source, from) || !EncoderInput(from) || !EncodedFormat(Le16(destination), from, made))
            return kAcmErrNotPossible;
        const std::vector<uint8_t> block = PackWaveFormat(made);
        // Not cut to fit as the PCM answer is: an ADPCM format without its extra bytes would no
        // longer match in acmStreamOpen.
        if (block.size() > destinationBytes) return kAcmErrNotPossible;
        std::memcpy(destination, block.data(), block.size());
        return kMmsyserrNoError;
    }
    if ((flags & kAcmFormatSuggestWFormatTag) != 0 && Le16(destination) != kWaveFormatPcm)
        return kAcmErrNotPossible;
    if (!ReadFormat(source, from) || !Decodable(from)) return kAcmErrNotPossible;
    WaveFormat pcm;
    pcm.formatTag = kWaveFormatPcm;
    pcm.channels = from.channels;
    pcm.samplesPerSecond = from.samplesPerSecond;
    pcm.bitsPerSample = 16;
    pcm.blockAlign = uint16_t(pcm.channels * 2);
    pcm.averageBytesPerSecond = pcm.samplesPerSecond * pcm.blockAlign;
    const std::vector<uint8_t> block = PackWaveFormat(pcm);
    // A caller may offer as few as 16 bytes, so the copy stops at destinationBytes.
    std::memcpy(destination, block.data(), std::min<size_t>(block.size(), destinationBytes));
    return kMmsyserrNoError;
}

// The stream is built in a unique_ptr that frees it on each refusal. Ownership passes to the
// handle only after the codec has opened, and acmStreamClose ends it.
MMRESULT acmStreamOpen(HACMSTREAM* stream, void* driver, const uint8_t* source, const uint8_t* destination,
                       const void* filter, uintptr_t callback, uintptr_t instance, uint32_t /*flags*/) {
    if (stream == nullptr) return kMmsyserrInvalParam;
    *stream = nullptr;
    if (driver != nullptr || filter != nullptr || callback != 0 || instance != 0) return kMmsyserrInvalParam;
    auto made = std::unique_ptr<AcmStream>(new (std::nothrow) AcmStream());
    if (made == nullptr) return kMmsyserrNoMem;
    if (!ReadFormat(source, made->source) || !ReadFormat(destination, made->destination))
        return kAcmErrNotPossible;
    if (Encodable(made->destination.formatTag)) {
        // From PCM: the destination must be the format the encoder makes of it.
        const WaveFormat& to = made->destination;
        made->encoder = std::make_unique<AudioEncoder>();
        // The extra bytes carry the samples per block, so a block that differs there would
        // describe data the encoder does not produce.
        if (!EncoderInput(made->source) || to.channels != made->source.channels ||
            to.samplesPerSecond != made->source.samplesPerSecond ||
            !made->encoder->Open(to.formatTag, to.channels, int(to.samplesPerSecond), to.blockAlign) ||
            made->encoder->Format().extra != to.extra)
            return kAcmErrNotPossible;
        std::lock_guard guard(g_streamsMutex);
        *stream = made.release();
        g_streams.insert(*stream);
        return kMmsyserrNoError;
    }
    if (!Decodable(made->source)) return kAcmErrNotPossible;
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

// Erasing under the lock decides who deletes the stream: a second close of the same handle finds
// nothing to erase and returns before the delete.
MMRESULT acmStreamClose(HACMSTREAM stream, uint32_t /*flags*/) {
    {
        std::lock_guard guard(g_streamsMutex);
        if (g_streams.erase(stream) == 0) return kMmsyserrInvalHandle;
    }
    delete stream;
    return kMmsyserrNoError;
}

// Lengths are rounded up to whole blocks in 64 bits, and an answer beyond 32 bits is refused
// rather than cut. With a unit of 1010 bytes and blocks of 256, 2020 source bytes need 512 bytes
// and 2021 need 768.
MMRESULT acmStreamSize(HACMSTREAM stream, uint32_t bytes, uint32_t* result, uint32_t flags) {
    AcmStream* held = Held(stream);
    if (held == nullptr) return kMmsyserrInvalHandle;
    if (result == nullptr) return kMmsyserrInvalParam;
    if (held->encoder != nullptr) {
        // Whole blocks: the PCM of a destination block is one unit.
        const uint64_t unit = UnitBytes(*held);
        const uint64_t block = held->destination.blockAlign;
        uint64_t answer = 0;
        // kAcmStreamSizeSource is 0 and cannot be tested as a bit, so the destination bit is
        // tested first and the source form requires flags to be exactly 0.
        if ((flags & kAcmStreamSizeDestination) != 0)
            answer = (uint64_t(bytes) + block - 1) / block * unit;
        else if (flags == kAcmStreamSizeSource)
            answer = (uint64_t(bytes) + unit - 1) / unit * block;
        else
            return kMmsyserrInvalFlag;
        if (answer > 0xFFFFFFFFu) return kAcmErrNotPossible;
        *result = uint32_t(answer);
        return kMmsyserrNoError;
    }
    const uint64_t blockBytes = held->source.blockAlign;
    // A block's samples at the destination's rate, rounded up, in destination frames.
    const uint64_t frames = (uint64_t(held->samplesPerBlock) * held->destination.samplesPerSecond +
                             held->source.samplesPerSecond - 1) /
                            held->source.samplesPerSecond;
    // 505 mono samples going from 44100 Hz to 22050 Hz are 252.5, rounded up to 253 frames, or 506
    // bytes at 16 bits.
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
    // A null buffer passes only with a length of 0, since acmStreamConvert copies to pbDst, and
    // from pbSrc when encoding, without a null test of its own.
    if (header == nullptr || header->cbStruct < sizeof(AcmStreamHeader) ||
        (header->pbSrc == nullptr && header->cbSrcLength > 0) ||
        (header->pbDst == nullptr && header->cbDstLength > 0))
        return kMmsyserrInvalParam;
    header->fdwStatus |= kAcmStreamHeaderPrepared;
    header->dwReservedDriver[0] = 0x41434D; // marks the header as prepared here
    return kMmsyserrNoError;
}

// New output goes behind what earlier conversions left in pending, and the destination is filled
// from the front, which keeps the audio in order. A call without source bytes just collects
// leftovers.
MMRESULT acmStreamConvert(HACMSTREAM stream, AcmStreamHeader* header, uint32_t flags) {
    AcmStream* held = Held(stream);
    if (held == nullptr) return kMmsyserrInvalHandle;
    if (header == nullptr) return kMmsyserrInvalParam;
    if ((header->fdwStatus & kAcmStreamHeaderPrepared) == 0 || header->dwReservedDriver[0] != 0x41434D)
        return kAcmErrUnprepared;
    // Cleared now and set again only on success, so a failed conversion does not show as done.
    header->fdwStatus &= ~kAcmStreamHeaderDone;
    // Must come before any converting, or leftovers of the earlier run would come out ahead of the
    // new audio.
    if ((flags & kAcmStreamConvertStart) != 0) {
        held->decoder.Restart();
        held->pending.clear();
    }
    if (held->encoder != nullptr) {
        // PCM is encoded a unit (a block's samples) at a time: block-aligned conversions take whole
        // units only; otherwise the last conversion pads what is left with silence.
        const uint32_t unit = UnitBytes(*held);
        uint32_t take = header->cbSrcLength;
        if ((flags & kAcmStreamConvertBlockAlign) != 0) take -= take % unit;
        std::vector<int16_t> samples(unit / 2);
        uint32_t used = 0;
        // With a unit of 1010 and 2500 source bytes, a plain call encodes two units and reports
        // 2020 used, an end call also encodes the last 480 bytes padded, and an end call with
        // block alignment stops at 2020.
        while (used < take && (take - used >= unit || (flags & kAcmStreamConvertEnd) != 0)) {
            const uint32_t part = std::min(unit, take - used);
            // Cleared each round so that a short last part is followed by silence and not by
            // samples of the unit before.
            std::fill(samples.begin(), samples.end(), int16_t(0));
            std::memcpy(samples.data(), header->pbSrc + used, part);
            if (!held->encoder->Encode(samples.data(), held->pending)) return kAcmErrNotPossible;
            used += part;
        }
        const uint32_t block = held->destination.blockAlign;
        uint32_t give = uint32_t(std::min<size_t>(held->pending.size(), header->cbDstLength));
        // Only whole blocks are handed out: 768 pending bytes and room for 600 give 512, and 256
        // wait.
        give -= give % block;
        if (give > 0) std::memcpy(header->pbDst, held->pending.data(), give);
        held->pending.erase(held->pending.begin(), held->pending.begin() + give);
        header->cbSrcLengthUsed = used;
        header->cbDstLengthUsed = give;
        header->fdwStatus |= kAcmStreamHeaderDone;
        return kMmsyserrNoError;
    }
    // Fixed blocks (ADPCM) are taken whole; MP3 frames vary in size and the parser finds them in any run.
    uint32_t take = header->cbSrcLength;
    if ((flags & kAcmStreamConvertBlockAlign) != 0 && held->source.blockAlign > 0 &&
        held->source.formatTag != kWaveFormatMpegLayer3)
        take -= take % held->source.blockAlign;
    held->decoder.Decode(header->pbSrc, take, held->pending);
    // Follows Decode so that the tail lands behind the last source bytes. Drain also restarts the
    // decoder, but output that does not fit stays in pending for later calls.
    if ((flags & kAcmStreamConvertEnd) != 0) held->decoder.Drain(held->pending);
    const uint32_t frame = FrameBytes(held->destination);
    uint32_t give = uint32_t(std::min<size_t>(held->pending.size(), header->cbDstLength));
    // Keeps a sample frame from being split between two destinations: 1023 bytes of room take 1020
    // of 16-bit stereo.
    if (frame > 0) give -= give % frame;
    if (give > 0) std::memcpy(header->pbDst, held->pending.data(), give);
    held->pending.erase(held->pending.begin(), held->pending.begin() + give);
    header->cbSrcLengthUsed = take;
    header->cbDstLengthUsed = give;
    header->fdwStatus |= kAcmStreamHeaderDone;
    return kMmsyserrNoError;
}

// Clearing both the bit and the mark makes acmStreamConvert refuse the header until it is prepared
// again.
MMRESULT acmStreamUnprepareHeader(HACMSTREAM stream, AcmStreamHeader* header, uint32_t /*flags*/) {
    if (Held(stream) == nullptr) return kMmsyserrInvalHandle;
    if (header == nullptr) return kMmsyserrInvalParam;
    if ((header->fdwStatus & kAcmStreamHeaderPrepared) == 0) return kAcmErrUnprepared;
    header->fdwStatus &= ~kAcmStreamHeaderPrepared;
    header->dwReservedDriver[0] = 0;
    return kMmsyserrNoError;
}

// Asks libavcodec about each tag, so a build of it without one of these decoders shortens the
// list.
std::vector<InstalledCodec> InstalledAcmDecoders() {
    std::vector<InstalledCodec> codecs;
    for (const uint16_t tag : {kWaveFormatMpegLayer3, kWaveFormatImaAdpcm, kWaveFormatMsAdpcm}) {
        const std::string name = DecoderName(tag);
        if (!name.empty()) codecs.push_back({tag, name});
    }
    return codecs;
}

std::vector<uint32_t> AcmFormatRates(uint16_t tag) {
    switch (tag) {
    case kWaveFormatMpegLayer3: // MPEG-1, MPEG-2 and MPEG-2.5 layer III
        return {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
    case kWaveFormatImaAdpcm:
    case kWaveFormatMsAdpcm:
        return {8000, 11025, 16000, 22050, 32000, 44100, 48000};
    default:
        return {};
    }
}

// Counts handles from a successful acmStreamOpen until their acmStreamClose.
int32_t OpenAcmStreamsForTesting() {
    std::lock_guard guard(g_streamsMutex);
    return int32_t(g_streams.size());
}

} // namespace vfw
