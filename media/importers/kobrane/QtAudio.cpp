// Kobrane's sound: the track described into the file information, a 'snd ' exporter set to the format the
// cache takes, the cache's reader over one-second exports and the audio selector.
#include "media/importers/kobrane/QtImport.h"

#include "media/importers/shared/ImporterAudioCache.h"
#include "media/quicktime/Yolvin.h"
#include "outside/host/Ivrane.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace kobrane {

namespace {

using media::ImporterAudioCache;

constexpr uint32_t kRaw = host::FourCC('r', 'a', 'w', ' ');
constexpr uint32_t kSoundExporterType = host::FourCC('s', 'p', 'i', 't');
constexpr uint32_t kSoundResource = host::FourCC('s', 'n', 'd', ' ');
// Sound below this rate is no audio to the host.
constexpr int32_t kLeastRate = 1000;
constexpr int32_t kCacheBytes = 32768;
// The exporter is handed one and a half seconds from each whole second it is asked for.
constexpr int32_t kExportTenths = 15;
// Where a 'snd ' resource's samples start: after the standard header, or the extended one when the
// header's encoding byte is non-zero.
constexpr size_t kEncodingByte = 40;
constexpr size_t kStandardData = 42;
constexpr size_t kExtendedData = 84;
// Packets of more sample frames than this are exported whole.
constexpr int32_t kLongPacket = 256;

void PutLe(std::vector<char>& bytes, size_t at, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bytes[at + size_t(i)] = char(value >> (8 * i) & 0xFF);
}

// Drops the sound found so far: the file has none.
void DropSound(QtImportPrivate& file) {
    if (file.exporter != nullptr) qtCloseComponent(static_cast<qt::MovieExportComponent>(file.exporter));
    file.exporter = nullptr;
    file.soundTrack = 0;
    file.readThroughExporter = 0;
}

// Opens the exporter and gives it the 36-byte description of what it is to deliver; false when it
// cannot be had or takes no such description.
bool OpenExporter(QtImportPrivate& file, int16_t channels) {
    qt::MovieExportComponent exporter = qtOpenDefaultComponent(kSoundExporterType, kSoundResource);
    if (exporter == nullptr) return false;
    file.exporter = exporter;
    QtHandle description;
    if (description.handle == nullptr || qtSetHandleSize(description.handle, qt::kSoundDescriptionBytes) != 0)
        return false;
    std::vector<char>& bytes = description.handle->bytes;
    std::fill(bytes.begin(), bytes.end(), 0);
    PutLe(bytes, 0, uint32_t(qt::kSoundDescriptionBytes), 4);
    PutLe(bytes, 4, file.exportFormat, 4);
    PutLe(bytes, 14, 1, 2); // data reference index
    PutLe(bytes, 24, uint16_t(channels), 2);
    PutLe(bytes, 26, file.sixteenBit != 0 ? 16 : 8, 2);
    PutLe(bytes, 32, uint32_t(file.audioRate) << 16, 4);
    return qtMovieExportSetSampleDescription(exporter, description.handle, qt::kSoundMediaType) == qt::noErr;
}

} // namespace

int32_t DescribeSound(QtImportPrivate& file, host::ImportFileInfoRec& info) {
    auto* movie = static_cast<qt::Movie>(file.movie);
    const qt::Track track = qtGetMovieIndTrackType(movie, 1, qt::kSoundMediaType, qt::movieTrackMediaType);
    if (track.index == 0) return host::kImportOk;
    const qt::Media media = qtGetTrackMedia(track);
    QtHandle description;
    if (description.handle == nullptr || qtGetMediaSampleDescription(media, 1, description.handle) != 0 ||
        description.handle->bytes.size() < size_t(qt::kSoundDescriptionBytes))
        return host::kImportOk;
    const std::vector<char>& bytes = description.handle->bytes;
    file.soundTrack = track.index;
    file.audioRate = int32_t(LeField(bytes, 32, 4) >> 16);
    file.originalFormat = LeField(bytes, 4, 4);
    // A description longer than the 36 bytes of version 0 tells the frames of its packets.
    file.packetFrames = LeField(bytes, 0, 4) > uint32_t(qt::kSoundDescriptionBytes) &&
                                bytes.size() >= size_t(qt::kSoundDescriptionV1Bytes)
                            ? int32_t(LeField(bytes, 36, 4))
                            : 0;
    file.stereo = LeField(bytes, 24, 2) == 2 ? 1 : 0;
    file.sixteenBit = int16_t(LeField(bytes, 26, 2)) > 8 ? 1 : 0;
    uint32_t format = file.originalFormat;
    // 8-bit 'twos' samples are read as unsigned ones.
    if (format == kTwos && file.sixteenBit == 0) format = kRaw;
    file.isSigned = format == kTwos || (file.sixteenBit != 0 && format != kRaw) ? 1 : 0;
    file.exportFormat = format == kTwos ? kTwos : kRaw;
    file.readThroughExporter = 1;
    if (file.audioRate < kLeastRate || !OpenExporter(file, file.stereo != 0 ? 2 : 1)) {
        DropSound(file);
        return host::kImportOk;
    }

    // The track's length in the reported scale, rounded up to whole frames, then in sample frames.
    const int32_t scale = file.reportedScale > 0 ? file.reportedScale : file.movieScale;
    int64_t length = file.movieScale > 0 ? int64_t(qtGetTrackDuration(track)) * scale / file.movieScale : 0;
    const int32_t frameDuration = info.frameDuration;
    if (info.hasVideo != 0 && frameDuration > 1)
        length = (length + frameDuration - 1) / frameDuration * frameDuration;
    const int64_t soundScale = qtGetMediaTimeScale(media);
    file.audioFrames = scale > 0 ? (length * soundScale + scale - 1) / scale : 0;

    auto cache = std::make_unique<ImporterAudioCache>();
    cache->SetChannels(file.stereo != 0 ? 2 : 1);
    cache->bytesPerSample = file.sixteenBit != 0 ? 2 : 1;
    cache->readCallback = &ReadSound;
    cache->totalFrames = file.audioFrames;
    cache->flags = 0;
    cache->format = file.sixteenBit != 0 ? ImporterAudioCache::kSigned16 : ImporterAudioCache::kUnsigned8;
    if (cache->SetBufferSize(kCacheBytes) != host::kImportOk) return host::kImportNoMemory;
    file.cache = cache.release();
    file.audioDescribed = 1;

    info.hasAudio = 1;
    info.sampleRate = float(file.audioRate);
    info.channelKind = file.stereo != 0 ? 2 : 1;
    info.sampleType = media::HostSampleType(file.cache->format);
    info.sampleFrames = file.audioFrames;
    info.sequentialAudio = 0; // readable at any position
    return host::kImportOk;
}

int32_t ReadSound(void* privateData, ImporterAudioCache* cache, int64_t first, int32_t frames, uint8_t* raw,
                  int32_t* windowFrames) {
    auto& file = *static_cast<QtImportPrivate*>(privateData);
    if (file.movie == nullptr || file.soundTrack == 0 || file.audioRate <= 0 || file.movieScale <= 0)
        return host::kImportNothing;
    auto* movie = static_cast<qt::Movie>(file.movie);
    const int32_t frameBytes = cache->channels * cache->bytesPerSample;
    const size_t wanted = size_t(frames) * size_t(frameBytes);
    const uint8_t silence = cache->format == ImporterAudioCache::kUnsigned8 ? 0x80 : 0;
    const int64_t rate = file.audioRate;
    const int64_t movieEnd = qtGetMovieDuration(movie);
    // The request widened to whole seconds, within the movie.
    const int64_t lastSecond =
        std::min((first + frames + rate - 1) / rate, (movieEnd + file.movieScale - 1) / file.movieScale);
    size_t filled = 0;
    int64_t position = first;
    for (int64_t second = first / rate; filled < wanted && second < lastSecond; ++second) {
        const int64_t secondEnd = std::min<int64_t>((second + 1) * rate, first + frames);
        const size_t needed = size_t(secondEnd - position) * size_t(frameBytes);
        const int64_t start = second * file.movieScale;
        const int64_t duration =
            std::min<int64_t>(int64_t(file.movieScale) * kExportTenths / 10, movieEnd - start);
        if (duration <= 0) break;
        QtHandle exported;
        if (exported.handle == nullptr ||
            qtPutMovieIntoTypedHandle(movie, nullptr, kSoundResource, exported.handle, qt::TimeValue(start),
                                      qt::TimeValue(duration), 0, file.exporter) != qt::noErr ||
            exported.handle->bytes.size() <= kEncodingByte) {
            // A failed export is silence for its part of the request.
            std::memset(raw + filled, silence, needed);
            filled += needed;
            position = secondEnd;
            continue;
        }
        const std::vector<char>& bytes = exported.handle->bytes;
        const size_t data = bytes[kEncodingByte] != 0 ? kExtendedData : kStandardData;
        // The export of sound in long packets begins at the packet holding the second's start.
        int64_t exportedFrom = second * rate;
        if (file.packetFrames > kLongPacket)
            exportedFrom = exportedFrom / file.packetFrames * file.packetFrames;
        const int64_t offset = int64_t(data) + (position - exportedFrom) * frameBytes;
        const int64_t available = int64_t(bytes.size()) - offset;
        if (available <= 0) break;
        const size_t copied =
            std::min<size_t>(needed, size_t(available) / size_t(frameBytes) * size_t(frameBytes));
        std::memcpy(raw + filled, bytes.data() + offset, copied);
        // Into the cache's format: signedness, and big-endian words to the machine's order.
        if (file.sixteenBit != 0) {
            std::vector<uint16_t> words(copied / 2);
            std::memcpy(words.data(), raw + filled, copied);
            if (file.exportFormat == kTwos)
                host::FlipEnd(words.data(), int32_t(words.size()));
            else
                host::NegateWord(words.data(), int32_t(words.size()));
            std::memcpy(raw + filled, words.data(), copied);
        }
        filled += copied;
        position += int64_t(copied) / frameBytes;
        if (copied < needed) break;
    }
    std::memset(raw + filled, silence, wanted - filled);
    *windowFrames = frames;
    return host::kImportOk;
}

int32_t ImportAudio(host::ImportAudioRec* request) {
    if (request == nullptr) return host::kImportNothing;
    QtImportPrivate* file = PrivateOf(request->privateData);
    if (file == nullptr) return host::kImportNoMemory;
    if (file->cache == nullptr || request->buffers == nullptr || request->frames < 0)
        return host::kImportNothing;
    if (file->movie == nullptr && OpenMovie(*file) != qt::noErr) return host::kImportNothing;
    ImporterAudioCache& cache = *file->cache;
    const int64_t position = std::max<int64_t>(cache.ResolvePosition(request->start), 0);
    if (position > cache.totalFrames) return host::kImportNothing;
    const int64_t available = std::min<int64_t>(request->frames, cache.totalFrames - position);
    if (const int32_t result = cache.Deliver(request->buffers, position, available, file); result != 0)
        return result;
    // Frames asked beyond the end are silence in every channel.
    for (int32_t channel = 0; channel < cache.HostChannels(); ++channel) {
        if (request->buffers[channel] != nullptr)
            std::fill(request->buffers[channel] + available, request->buffers[channel] + request->frames,
                      0.0f);
    }
    cache.lastPosition = position + available;
    return host::kImportOk;
}

void CloseSound(QtImportPrivate& file) {
    DropSound(file);
    delete file.cache;
    file.cache = nullptr;
}

} // namespace kobrane
