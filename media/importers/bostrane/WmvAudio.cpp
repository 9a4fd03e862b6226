// Audio of the Windows Media importer: PCM samples of the audio reader converted into the shared cache's
// window, read in sequence; a request at 0 rewinds, a failed read gives silence.
#include "media/importers/bostrane/WmvImport.h"

#include "media/importers/shared/ImporterAudioCache.h"

#include <algorithm>

namespace bostrane {

using media::ImporterAudioCache;
using namespace wmformat;

int32_t WmvImportReader::Audio(const host::ImportAudioRec& request) {
    ImporterAudioCache* cache = Cache();
    if (cache == nullptr || audioReader == nullptr || request.buffers == nullptr || request.frames < 0)
        return host::kImportNothing;
    if (request.start == 0) {
        // Offset 0 with duration 0 means from the start to the end of the file. The cached window
        // is dropped with it, as the reader no longer continues from there.
        audioReader->SetRange(0, 0);
        cache->Empty();
    }
    int64_t position = std::max<int64_t>(cache->ResolvePosition(request.start), 0);
    if (position > cache->totalFrames) return host::kImportNothing;
    // With totalFrames 1000, position 900 and 300 frames asked, 100 are read and the last 200 are
    // filled with silence below. A position equal to totalFrames gives silence only.
    const int64_t available = std::min<int64_t>(request.frames, cache->totalFrames - position);
    int64_t remaining = available;
    int64_t outputIndex = 0;
    const int32_t frameBytes = cache->channels * cache->bytesPerSample;
    // CopyOut serves what the window holds and lowers remaining; each further round refills the
    // window at position.
    while (remaining > 0) {
        cache->CopyOut(request.buffers, position, remaining, outputIndex);
        if (remaining == 0) break;
        INSSBuffer* sample = nullptr;
        uint8_t* bytes = nullptr;
        uint32_t length = 0;
        const bool read = com::Succeeded(audioReader->GetNextSample(audioStream, &sample, nullptr, nullptr,
                                                                    nullptr, nullptr, nullptr)) &&
                          com::Succeeded(sample->GetBufferAndLength(&bytes, &length)) && frameBytes > 0 &&
                          length >= uint32_t(frameBytes);
        // A sample shorter than one frame counts as a failed read. Trailing bytes of a partial
        // frame are dropped: 4098 bytes at 4 bytes a frame load 1024 frames.
        if (read)
            cache->Load(position, bytes, int32_t(length / uint32_t(frameBytes)));
        else
            cache->Silence(position, int32_t(std::min<int64_t>(remaining, std::max(cache->Capacity(), 1))));
        // Released only after Load, because bytes points into the sample's own buffer. A sample
        // whose buffer could not be read is released too.
        if (sample != nullptr) sample->Release();
    }
    // Frames asked beyond the end are silence in every channel.
    for (int32_t channel = 0; channel < cache->HostChannels(); ++channel) {
        if (request.buffers[channel] != nullptr)
            std::fill(request.buffers[channel] + available, request.buffers[channel] + request.frames, 0.0f);
    }
    cache->lastPosition = position;
    return host::kImportOk;
}

} // namespace bostrane
