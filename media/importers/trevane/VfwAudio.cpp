// Audio of the AVI importer: PCM and float streams read at random through the cache's window, streams of
// the compression manager decoded block by block in sequence.
#include "media/importers/trevane/VfwImport.h"

#include "media/importers/shared/ImporterAudioCache.h"
#include "outside/vfw/WaveFormat.h"
#include "outside/win32/GlobalMemory.h"

#include <algorithm>
#include <cstring>

namespace trevane {

namespace {

using media::ImporterAudioCache;

// The single-precision constant nearest to 1/32,767 that the decoded 16-bit samples are scaled by.
constexpr float kDecodedScale = float(1.0 / 32767.0);

// A global-memory block freed when it goes.
class GlobalBlock {
public:
    explicit GlobalBlock(size_t bytes) : block_(win32::GlobalAlloc(win32::kGmemFixed, bytes)) {}
    ~GlobalBlock() { win32::GlobalFree(block_); }
    GlobalBlock(const GlobalBlock&) = delete;
    GlobalBlock& operator=(const GlobalBlock&) = delete;
    uint8_t* Bytes() const { return static_cast<uint8_t*>(block_); }

private:
    win32::HGlobal block_;
};

// Decodes the next blocks into the window at position: 0 with frames in the window, 1 when the decoder
// gives nothing even from two blocks at once, 2 when the blocks cannot be read, 4 without memory, 11
// when a conversion fails. Past the last block the window holds silence to the end of the request.
int32_t DecodeNext(VfwImportPrivate& file, ImporterAudioCache& cache, int64_t position, int64_t wanted) {
    const int32_t blockAlign = int32_t(vfw::Le16(file.sourceFormat + 12));
    const int32_t frameBytes = cache.channels * 2;
    while (true) {
        if (file.blockPosition >= file.totalBlocks) {
            // Nothing more is stored: the rest of the request is silence.
            const int64_t frames = std::clamp<int64_t>(wanted, 1, std::max(cache.Capacity(), 1));
            cache.sampleWindow.assign(size_t(frames) * size_t(cache.channels), 0.0f);
            cache.Hold(position, int32_t(frames));
            return host::kImportOk;
        }
        const int32_t blocks = std::min(file.blocksPerRead, file.totalBlocks - file.blockPosition);
        const size_t sourceBytes = size_t(file.blocksPerRead) * size_t(std::max(blockAlign, 1));
        const size_t outBytes = size_t(file.blocksPerRead) * size_t(file.acmOutputBytesPerBlock);
        GlobalBlock source(sourceBytes);
        GlobalBlock out(outBytes);
        if (source.Bytes() == nullptr || out.Bytes() == nullptr) return host::kImportNoMemory;
        int32_t bytes = int32_t(sourceBytes);
        if (host::aviReadData(file.avi, 1, file.blockPosition, blocks, source.Bytes(), &bytes, 0, 0) != 0)
            return host::kImportLibraryError;
        vfw::AcmStreamHeader header;
        header.pbSrc = source.Bytes();
        header.cbSrcLength = uint32_t(bytes);
        header.pbDst = out.Bytes();
        header.cbDstLength = uint32_t(outBytes);
        if (vfw::acmStreamPrepareHeader(file.acmStream, &header, 0) != vfw::kMmsyserrNoError)
            return host::kImportConvertFailed;
        uint32_t flags = vfw::kAcmStreamConvertBlockAlign;
        if (file.restart != 0) flags |= vfw::kAcmStreamConvertStart;
        if (file.blockPosition + blocks >= file.totalBlocks) flags |= vfw::kAcmStreamConvertEnd;
        const bool converted = vfw::acmStreamConvert(file.acmStream, &header, flags) == vfw::kMmsyserrNoError;
        vfw::acmStreamUnprepareHeader(file.acmStream, &header, 0);
        if (!converted) return host::kImportConvertFailed;
        file.restart = 0;
        file.blockPosition += blocks;
        const int32_t frames = int32_t(header.cbDstLengthUsed) / frameBytes;
        if (frames == 0) {
            // No output: one more try with twice the blocks, then the request gives up.
            if (file.blocksPerRead == 1) {
                file.blocksPerRead = 2;
                continue;
            }
            if (file.blockPosition >= file.totalBlocks) continue; // the end: silence
            return host::kImportNothing;
        }
        const size_t samples = size_t(frames) * size_t(cache.channels);
        if (cache.sampleWindow.size() < samples) cache.sampleWindow.resize(samples);
        const uint8_t* pcm = out.Bytes();
        for (size_t i = 0; i < samples; ++i)
            cache.sampleWindow[i] =
                float(int16_t(uint16_t(pcm[2 * i] | pcm[2 * i + 1] << 8))) * kDecodedScale;
        cache.Hold(position, frames);
        return host::kImportOk;
    }
}

// Opens the file's conversion stream when it is not open (one block a read from then on).
int32_t OpenAcm(VfwImportPrivate& file) {
    if (file.acmOpen != 0) return host::kImportOk;
    const vfw::MMRESULT opened =
        vfw::acmStreamOpen(&file.acmStream, nullptr, file.sourceFormat, file.destinationFormat, nullptr, 0, 0,
                           vfw::kAcmStreamOpenNonRealtime);
    if (opened != vfw::kMmsyserrNoError) return int32_t(opened);
    file.acmOpen = 1;
    file.blocksPerRead = 1;
    file.blockPosition = 0;
    file.restart = 1;
    return host::kImportOk;
}

} // namespace

int32_t ReadSamples(void* privateData, ImporterAudioCache* cache, int64_t first, int32_t frames, uint8_t* raw,
                    int32_t* windowFrames) {
    auto* file = static_cast<VfwImportPrivate*>(privateData);
    const int32_t frameBytes = cache->bytesPerSample * cache->channels;
    const int32_t bytes = frames * frameBytes;
    int32_t read = 0;
    if (first < cache->totalFrames) {
        const int32_t result = host::aviReadAudSamples(file->avi, first, frames, raw, bytes, &read);
        if (result == host::kAviReadFailed) return host::kImportLibraryError;
    }
    // Silence where the stream ends: the middle value for unsigned 8-bit samples, zero for the others.
    std::memset(raw + read, cache->format == ImporterAudioCache::kUnsigned8 ? 0x80 : 0, size_t(bytes - read));
    *windowFrames = frames;
    return host::kImportOk;
}

int32_t ImportAudio(intptr_t fileRef, host::ImportAudioRec* request) {
    if (request == nullptr || request->privateData == nullptr) return host::kImportNothing;
    auto& file = *static_cast<VfwImportPrivate*>(request->privateData);
    if (file.cache == nullptr) return host::kImportNothing;
    if (!EnsureOpen(file, fileRef)) return host::kImportLibraryError;
    if (request->frames < 0 || request->buffers == nullptr) return host::kImportNothing;
    ImporterAudioCache& cache = *file.cache;
    const bool sequential = (cache.flags & ImporterAudioCache::kSequential) != 0;
    if (sequential) {
        const int32_t opened = OpenAcm(file);
        if (opened != host::kImportOk) return opened;
        if (request->start == 0) {
            file.blockPosition = 0;
            file.restart = 1;
            cache.Empty();
        }
    }
    int64_t position = std::max<int64_t>(cache.ResolvePosition(request->start), 0);
    // Reads are cut at the length the host was told (the video's when there is video), not at the
    // stream's own: what lies past the stored sound is silence, which the reader and the decoder give.
    const int64_t reported = file.savedInfo.sampleFrames;
    if (position > reported) return host::kImportNothing;
    const int64_t available = std::min<int64_t>(request->frames, reported - position);
    int32_t result = host::kImportOk;
    if (!sequential) {
        result = cache.Deliver(request->buffers, position, available, &file);
        position += available;
    } else {
        int64_t remaining = available;
        int64_t outputIndex = 0;
        while (remaining > 0 && result == host::kImportOk) {
            cache.CopyOut(request->buffers, position, remaining, outputIndex);
            if (remaining > 0) result = DecodeNext(file, cache, position, remaining);
        }
        cache.lastPosition = position;
    }
    if (result != host::kImportOk) return result;
    // Frames asked beyond the end are silence in every channel.
    for (int32_t channel = 0; channel < cache.HostChannels(); ++channel) {
        if (request->buffers[channel] != nullptr)
            std::fill(request->buffers[channel] + available, request->buffers[channel] + request->frames,
                      0.0f);
    }
    cache.lastPosition = position;
    return host::kImportOk;
}

} // namespace trevane
