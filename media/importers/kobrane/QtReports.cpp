// Kobrane's descriptions of a movie: the frame-size list (each stored picture sample's frame count, its
// sync mark and its size).
#include "media/importers/kobrane/QtImport.h"

#include "media/quicktime/Yolvin.h"
#include "outside/host/Ivrane.h"

#include <cmath>
#include <cstring>

namespace kobrane {

namespace {

constexpr uint32_t kSyncMark = 0x80000000u;

void PutLe32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(value >> (8 * i));
}

} // namespace

int32_t FrameSizeAnalysis(host::ImportFrameSizeRec* request) {
    if (request == nullptr) return host::kImportNothing;
    request->listBytes = 0;
    QtImportPrivate* file = PrivateOf(request->privateData);
    if (file == nullptr || file->gathered == 0 || file->reportedScale <= 0) return host::kImportNothing;
    if (file->movie == nullptr && OpenMovie(*file) != qt::noErr) return host::kImportNothing;
    auto* movie = static_cast<qt::Movie>(file->movie);
    const qt::Track track = qtGetMovieIndTrackType(movie, 1, qt::kVideoMediaType, qt::movieTrackMediaType);
    if (track.index == 0) return host::kImportNothing;
    const qt::Media media = qtGetTrackMedia(track);
    // The frame duration in media units.
    const int32_t mediaScale = qtGetMediaTimeScale(media);
    int64_t frame = MovieTime(*file, file->info.frameDuration);
    if (mediaScale != file->movieScale && file->movieScale > 0) frame = frame * mediaScale / file->movieScale;
    if (frame <= 0) return host::kImportNothing;
    int32_t entries = 0;
    bool anyFrames = false;
    qt::TimeValue at = 0;
    for (;;) {
        int32_t size = 0;
        qt::TimeValue start = 0, duration = 0;
        int16_t flags = 0;
        if (qtGetMediaSampleReference(media, nullptr, &size, at, &start, &duration, nullptr, nullptr, 1,
                                      nullptr, &flags) != qt::noErr ||
            duration <= 0)
            break;
        const auto frames = uint32_t(std::lround(double(duration) / double(frame)));
        anyFrames = anyFrames || frames != 0;
        if (request->list != nullptr) {
            uint8_t* entry = request->list + size_t(entries) * 8;
            PutLe32(entry, frames | ((flags & qt::mediaSampleNotSync) == 0 ? kSyncMark : 0));
            PutLe32(entry + 4, uint32_t(size));
        }
        ++entries;
        at = start + duration;
    }
    request->listBytes = request->list == nullptr && !anyFrames ? 0 : entries * 8;
    return entries == 0 ? host::kImportNothing : host::kImportOk;
}

} // namespace kobrane
