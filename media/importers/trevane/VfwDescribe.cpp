// The file description of the AVI importer: the first video and audio streams, the normalised frame rate,
// the audio kind and its cache, and the private data that keeps the record for later descriptions.
#include "media/importers/trevane/VfwImport.h"

#include "media/importers/shared/ImporterAudioCache.h"
#include "outside/host/Ivrane.h"
#include "outside/vfw/AudioDecoder.h"
#include "outside/vfw/WaveFormat.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace trevane {

namespace {

using host::ImportFileInfoRec;
using media::ImporterAudioCache;

// round(x): x + 0.5 truncated; 0 (no timebase) beyond 32 bits.
int32_t Rounded(double value) {
    // Anything that rounds below 1 also becomes 0, so a rate that vanishes reaches DescribeVideo
    // as a zero timebase and is refused there.
    const double rounded = std::trunc(value + 0.5);
    return rounded >= 1 && rounded <= INT32_MAX ? int32_t(rounded) : 0;
}

// Compressions that need no decompressor.
bool NeedsNoCodec(uint32_t compression) {
    // The codes are compared exactly, case included; one that differs in any byte goes on to the
    // codec checks in DescribeVideo.
    return compression == 0 || compression == 1 || compression == vfw::Fcc('D', 'I', 'B', ' ') ||
           compression == vfw::Fcc('R', 'L', 'E', ' ') || compression == vfw::Fcc('R', 'L', 'E', '0');
}

// What the walk over the streams gathers before the private data is made.
struct Gathered {
    // Any value but kImportOk ends the walk over the streams. kImportNothing alone still lets the
    // private data be made; every other failure closes the file.
    int32_t answer = host::kImportOk;
    // Kept apart from answer so that a missing codec neither stops the walk nor prevents the
    // private data; it only picks the final return code.
    bool codecMissing = false;
    // A plain handle that nothing here closes by itself: each return of DescribeFile after a
    // successful open must close it or have passed it to the private data.
    host::AviHandle avi = nullptr;
    uint8_t videoFormat[kVideoFormatRoom] = {};
    std::unique_ptr<ImporterAudioCache> cache;
    std::vector<uint8_t> sourceFormat;
    uint8_t destinationFormat[18] = {};
    int32_t acmOutputBytesPerBlock = 0;
    int32_t totalBlocks = 0;
};

// The picture size comes from the stream record, then from the main header if either side is zero,
// and finally from the bitmap header when the stream has one. Failures are reported through
// gathered.answer, and fields of info written before a failure keep their values.
void DescribeVideo(const host::AviStreamRecord& stream, const vfw::AviMainHeader& main,
                   ImportFileInfoRec& info, Gathered& gathered) {
    info.hasVideo = 1;
    info.width = stream.width;
    info.height = stream.height;
    if (stream.width == 0 || stream.height == 0) {
        info.width = int32_t(main.width);
        info.height = int32_t(main.height);
    }
    if (stream.scale == 0 || stream.rate == 0 || stream.length == 0) {
        gathered.answer = host::kImportLibraryError;
        return;
    }
    const Timebase timebase = NormaliseRate(stream.scale, stream.rate);
    if (timebase.rate == 0 || timebase.scale == 0) {
        gathered.answer = host::kImportLibraryError;
        return;
    }
    // The host's scale is ticks per second and its frame duration is ticks per frame, so the rate
    // goes into videoScale. A stream of 30000/1001 is normalised to 2997/100; 300 of its frames
    // then last 300 * 100 = 30000 ticks, about 10.01 seconds.
    info.videoScale = timebase.rate;
    info.frameDuration = timebase.scale;
    const int64_t duration = int64_t(stream.length) * timebase.scale;
    info.videoDuration = int32_t(std::min<int64_t>(duration, INT32_MAX));
    if (stream.format != nullptr && stream.formatLength > 0) {
        // The header is copied by its own first field; one larger than its room or its chunk is refused.
        if (stream.formatLength < 40) {
            gathered.answer = host::kImportLibraryError;
            return;
        }
        // The length test above makes this read possible, and a declared size of at least 40 keeps
        // the later reads, up to byte 19, inside the copied bytes.
        const uint32_t declared = vfw::Le32(stream.format);
        if (declared < 40 || declared > uint32_t(kVideoFormatRoom) ||
            declared > uint32_t(stream.formatLength)) {
            gathered.answer = host::kImportLibraryError;
            return;
        }
        std::memcpy(gathered.videoFormat, stream.format, declared);
        const uint8_t* header = gathered.videoFormat;
        // Low 16 bits, sign-extended; a top-down picture (negative height) is as tall as its magnitude.
        info.width = std::abs(int32_t(int16_t(vfw::Le16(header + 4))));
        // A stored height of -480 has the low half 0xFE20, which is -480 again as a signed 16-bit
        // number and gives 480.
        info.height = std::abs(int32_t(int16_t(vfw::Le16(header + 8))));
        info.depth = int16_t(vfw::Le16(header + 14));
        const uint32_t compression = vfw::Le32(header + 16);
        info.videoCodec = host::BiType2FccType(compression);
        info.alphaKind = info.depth <= 24 ? 5 : 1;
        // DV through the graph decoders may be forced to the NTSC time base.
        if (host::IsDSCodec(header) &&
            host::MqGetPrivateProfileInt("override", "ForceDVNTSCTimebase", 0, "") != 0) {
            // Works on the normalised timebase. 989/33 is about 29.97 and becomes 2997/100, while
            // 25/1 and 30/1 fall outside the open range and stay. The duration counts in ticks of
            // frameDuration, so it has to be recomputed along with it.
            const double fps = double(timebase.rate) / double(timebase.scale);
            if (fps > 29 && fps < 30) {
                info.videoScale = 2997;
                info.frameDuration = 100;
                info.videoDuration = int32_t(std::min<int64_t>(int64_t(stream.length) * 100, INT32_MAX));
            }
        }
        if (!NeedsNoCodec(compression) && !host::IsDSCodec(header) && host::HaveCodec(header) == 0)
            gathered.codecMissing = true;
    }
    // Too wide a picture ends the walk, so an audio stream stored after this one is not described,
    // yet DescribeFile still makes the private data before it returns this answer.
    if (info.width > 4000) gathered.answer = host::kImportNothing;
}

// The cache's format of stored PCM by bytes per sample (kAudioUnsupported for others).
int32_t PcmKind(int32_t bytesPerSample) {
    switch (bytesPerSample) {
    case 1:
        return ImporterAudioCache::kUnsigned8;
    case 2:
        return ImporterAudioCache::kSigned16;
    case 3:
        return ImporterAudioCache::kSigned24;
    case 4:
        return ImporterAudioCache::kSigned32;
    default:
        return kAudioUnsupported;
    }
}

// A size other than 4 or 8 bytes, such as 16-bit floats, does not fail the description: the audio
// is still reported, with the unsupported kind.
int32_t FloatKind(int32_t bytesPerSample) {
    return bytesPerSample == 4   ? ImporterAudioCache::kFloat32
           : bytesPerSample == 8 ? ImporterAudioCache::kFloat64
                                 : kAudioUnsupported;
}

// Builds the cache in a local pointer and hands it to gathered only at the very end, so each early
// return frees it and leaves gathered.cache null.
void DescribeAudio(const host::AviStreamRecord& stream, ImportFileInfoRec& info, Gathered& gathered) {
    vfw::WaveFormat wave;
    // A format whose extra bytes would run past its chunk, without channels or rate, is refused.
    if (stream.format == nullptr ||
        !vfw::UnpackWaveFormat(stream.format, size_t(stream.formatLength), wave) ||
        (stream.formatLength >= 18 && size_t(wave.extraSize) > size_t(stream.formatLength) - 18) ||
        wave.channels == 0 || wave.samplesPerSecond == 0) {
        gathered.answer = host::kImportLibraryError;
        return;
    }
    auto cache = std::make_unique<ImporterAudioCache>();
    info.hasAudio = 1;
    // The whole format is kept, extra bytes included, because the compression manager needs the
    // codec's own data behind the fixed fields both here and when OpenAcm opens the working
    // stream.
    gathered.sourceFormat.assign(stream.format, stream.format + stream.formatLength);
    // The compression manager reads a format's extra-bytes count at byte 16: a shorter stored format
    // (one without that field) is given a count of 0.
    if (gathered.sourceFormat.size() < vfw::kWaveFormatBytes)
        gathered.sourceFormat.resize(vfw::kWaveFormatBytes, 0);
    cache->SetChannels(wave.channels);
    // Holds for stored PCM and floats, 16 bits giving 2. Compressed formats may declare few or no
    // bits, so the decoder branch sets its own value.
    cache->bytesPerSample = wave.bitsPerSample / 8;
    // Mono and stereo report their own count and anything wider reports 6, so four channels also
    // give 6; the cache still gets the real count.
    info.channelKind = wave.channels <= 2 ? wave.channels : 6;
    info.sampleRate = float(wave.samplesPerSecond);
    uint16_t tag = wave.formatTag;
    if (tag == vfw::kWaveFormatExtensible) {
        if (vfw::SubformatIs(wave, vfw::kSubformatIeeeFloat)) {
            tag = vfw::kWaveFormatIeeeFloat;
        } else if (vfw::SubformatIs(wave, vfw::kSubformatPcm)) {
            tag = vfw::kWaveFormatPcm;
        } else {
            gathered.answer = host::kImportLibraryError;
            return;
        }
        // Only the extensible format carries a channel mask. With an empty map the cache's own
        // channel order is left alone.
        const std::vector<int32_t> map = media::ChannelMaskMap(wave.channelMask, wave.channels);
        if (!map.empty()) {
            cache->channelMap = map;
            cache->remap = 1;
        }
    }
    int32_t kind = kAudioUnsupported;
    if (tag == vfw::kWaveFormatPcm || tag == vfw::kWaveFormatIeeeFloat) {
        cache->totalFrames = stream.length;
        kind = tag == vfw::kWaveFormatPcm ? PcmKind(cache->bytesPerSample) : FloatKind(cache->bytesPerSample);
    } else {
        // Decoded by the compression manager into 16-bit PCM, read in sequence.
        vfw::PutLe16(gathered.destinationFormat, vfw::kWaveFormatPcm);
        // Only the tag is fixed beforehand; the suggestion fills in the rest of the destination
        // format. The probe stream shows that a decoder accepts the pair and measures one block,
        // and OpenAcm later opens a separate stream from the same two formats.
        vfw::HACMSTREAM probe = nullptr;
        uint32_t outBytes = 0;
        if (vfw::acmFormatSuggest(nullptr, gathered.sourceFormat.data(), gathered.destinationFormat, 18,
                                  vfw::kAcmFormatSuggestWFormatTag) != vfw::kMmsyserrNoError ||
            vfw::acmStreamOpen(&probe, nullptr, gathered.sourceFormat.data(), gathered.destinationFormat,
                               nullptr, 0, 0, vfw::kAcmStreamOpenNonRealtime) != vfw::kMmsyserrNoError) {
            gathered.codecMissing = true;
        } else {
            const bool sized = vfw::acmStreamSize(probe, wave.blockAlign, &outBytes,
                                                  vfw::kAcmStreamSizeSource) == vfw::kMmsyserrNoError;
            // Closed before the result is looked at, so the probe is released whether or not the
            // size is usable.
            vfw::acmStreamClose(probe, 0);
            cache->bytesPerSample = 2;
            if (sized && outBytes > 0) {
                // Here the stream's length counts blocks, not frames. With 100 blocks of 4096
                // output bytes in stereo, the total is 100 * 4096 / 4 = 102400 frames. DecodeNext
                // also sizes its output buffer from this number.
                gathered.acmOutputBytesPerBlock = int32_t(outBytes);
                // The decoder gives 16 bits for each source channel.
                cache->totalFrames = int64_t(stream.length) * outBytes / (int64_t(wave.channels) * 2);
                kind = kAudioAcmDecoded;
                info.sequentialAudio = 1;
                cache->flags |= ImporterAudioCache::kSequential;
                // DecodeNext stops reading at this count and gives silence from there on.
                gathered.totalBlocks = int32_t(std::min<uint32_t>(stream.length, INT32_MAX));
            } else {
                gathered.codecMissing = true;
            }
        }
    }
    cache->format = kind;
    // Decoded audio is a kind of its own for the host.
    info.sampleType = kind == kAudioAcmDecoded ? kAudioAcmDecoded : media::HostSampleType(kind);
    if (cache->SetBufferSize(kAudioWindowBytes) != host::kImportOk) {
        gathered.answer = host::kImportLibraryError;
        return;
    }
    cache->readCallback = &ReadSamples;
    // DescribeFile replaces this length when there is video, but cache->totalFrames keeps the
    // stored one, which tells ReadSamples where silence begins. For 30000 ticks at a scale of 2997
    // and 48000 Hz, the host is told 48000 * 30000 / 2997 = 480480 frames.
    info.sampleFrames = cache->totalFrames;
    gathered.cache = std::move(cache);
}

} // namespace

// Returns the rate first and the scale second; a zero rate or an empty result means there is no
// usable timebase, and DescribeVideo refuses the file.
Timebase NormaliseRate(uint32_t scale, uint32_t rate) {
    if (scale == 0 || rate == 0) return {};
    // Small rates are already plain frame counts, and 2997 is the form the last branch would
    // produce, so both pass unreduced: 25/1 stays 25/1.
    if (rate < 1000 || rate == 2997) {
        if (rate > uint32_t(INT32_MAX) || scale > uint32_t(INT32_MAX)) return {};
        return {int32_t(rate), int32_t(scale)};
    }
    // Here scale is the frame time in microseconds. 66666 and 100000 get exact pairs of 15 and 10
    // frames a second; others are rounded to hundredths, so 33333 gives 3000/100.
    if (rate == 1000000) {
        if (scale == 66666) return {30, 2};
        if (scale == 100000) return {10, 1};
        return {Rounded(100000000.0 / scale), 100};
    }
    // For example, 24000/1001 gives 2397.6, rounded to 2398/100.
    return {Rounded(double(rate) * 100.0 / scale), 100};
}

// Once the private data is made it owns the open file, the cache and the source format, even when
// the answer is kImportNothing or kImportCodecMissing. The stream flags in info are only ever set
// here, never cleared, so a first call expects them to be zero.
int32_t DescribeFile(const host::ImportFileRec* file, ImportFileInfoRec* info) {
    if (file == nullptr || info == nullptr) return host::kImportLibraryError;
    if (info->privateData != nullptr) {
        // Described before: the saved record, exactly.
        *info = static_cast<VfwImportPrivate*>(info->privateData)->savedInfo;
        return host::kImportOk;
    }
    Gathered gathered;
    if (host::aviOpen(&gathered.avi, file->fileRef, 0) != 0) return host::kImportLibraryError;
    const vfw::AviMainHeader* main = host::aviGetAVIHeader(gathered.avi);
    if (main == nullptr) {
        host::aviClose(gathered.avi);
        return host::kImportLibraryError;
    }
    bool sawVideo = false;
    bool sawAudio = false;
    const int32_t streams = host::aviGetStreamCount(gathered.avi);
    for (int32_t i = 0; i < streams && gathered.answer == host::kImportOk; ++i) {
        const host::AviStreamRecord* stream = host::aviGetAVIStream(gathered.avi, i);
        if (stream == nullptr) {
            gathered.answer = host::kImportLibraryError;
        } else if (stream->type == vfw::kStreamTypeVideo && !sawVideo) {
            // Set before describing, so later video streams are skipped whatever the outcome.
            sawVideo = true;
            DescribeVideo(*stream, *main, *info, gathered);
        } else if (stream->type == vfw::kStreamTypeAudio && !sawAudio) {
            sawAudio = true;
            DescribeAudio(*stream, *info, gathered);
        }
    }
    if (gathered.answer == host::kImportOk && !info->hasVideo && !info->hasAudio)
        gathered.answer = host::kImportNoMedia;
    if (gathered.answer != host::kImportOk && gathered.answer != host::kImportNothing) {
        host::aviClose(gathered.avi);
        return gathered.answer;
    }
    // The audio lasts as long as the video.
    if (info->hasVideo && info->hasAudio && info->videoScale > 0)
        info->sampleFrames = int64_t(std::trunc(info->sampleRate)) * info->videoDuration / info->videoScale;

    auto* made = static_cast<VfwImportPrivate*>(host::MqNewPtr(int32_t(sizeof(VfwImportPrivate))));
    if (made == nullptr) {
        host::aviClose(gathered.avi);
        return host::kImportNoMemory;
    }
    if (!gathered.sourceFormat.empty()) {
        made->sourceFormat = static_cast<uint8_t*>(host::MqNewPtr(int32_t(gathered.sourceFormat.size())));
        // Only the raw blocks and the file need releasing by hand; the cache still belongs to
        // gathered and goes with it.
        if (made->sourceFormat == nullptr) {
            host::MqDisposePtr(made);
            host::aviClose(gathered.avi);
            return host::kImportNoMemory;
        }
        std::memcpy(made->sourceFormat, gathered.sourceFormat.data(), gathered.sourceFormat.size());
        made->sourceFormatLength = int32_t(gathered.sourceFormat.size());
    }
    // Must come before savedInfo is copied below: a later call overwrites the whole record from
    // that copy and would otherwise lose this pointer.
    info->privateData = made;
    info->byte206 = 1;
    std::memcpy(made->destinationFormat, gathered.destinationFormat, sizeof made->destinationFormat);
    std::memcpy(made->videoFormat, gathered.videoFormat, sizeof made->videoFormat);
    made->acmOutputBytesPerBlock = gathered.acmOutputBytesPerBlock;
    made->totalBlocks = gathered.totalBlocks;
    // Ownership passes only after the last return that could fail. Without audio this is null,
    // which ImportAudio answers with kImportNothing.
    made->cache = gathered.cache.release();
    made->avi = gathered.avi;
    made->hostFileId = file->hostFileId;
    made->savedInfo = *info;
    // Takes precedence over a missing codec when both apply.
    if (gathered.answer == host::kImportNothing) return host::kImportNothing;
    return gathered.codecMissing ? host::kImportCodecMissing : host::kImportOk;
}

} // namespace trevane
