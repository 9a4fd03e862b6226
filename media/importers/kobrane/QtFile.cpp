// Kobrane's files: opening a movie through the wrapper, describing its picture, releasing and closing.
#include "media/importers/kobrane/QtImport.h"

#include "media/importers/shared/QtPixelRatio.h"
#include "media/importers/shared/QtTimeBase.h"
#include "media/player/DVFrame.h"
#include "media/quicktime/Yolvin.h"
#include "outside/host/Ivrane.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace kobrane {

namespace {

constexpr int32_t kMostSamplesTimed = 10;
constexpr int32_t kSolidPicture = 5;
constexpr int32_t kAlphaPicture = 1;
constexpr uint8_t kDvKind = 2;
// The movie toolbox's answer when there is no movie.
constexpr int32_t kNoMovie = -2010;
// Its answer when the decompressor a picture needs is missing.
constexpr int32_t kNoDecompressor = -8961;
// Stored DV frames of 525 and 625 lines.
constexpr int32_t kDvNtscFrameBytes = 120000;
constexpr int32_t kDvPalFrameBytes = 144000;
constexpr uint32_t kGifFile = host::FourCC('G', 'I', 'F', 'f');
// The movie's user data of the host's maker.
constexpr uint32_t kMakerItem = host::FourCC('@', 'M', 'Q', 'M');
constexpr uint32_t kStillFile = host::FourCC('Q', 'S', 'T', 'L');
// The host profile's section naming the compressions whose frames are timed one by one.
constexpr char kCodecSection[] = "parsecodec";
// The host global that, while non-zero, keeps a file's open movie when the file is opened again.
constexpr int32_t kKeepOpenMovieGlobal = 381;

bool IsDv(uint32_t compression) {
    return compression == host::FourCC('d', 'v', 'c', ' ') ||
           compression == host::FourCC('d', 'v', 'c', 'p') ||
           compression == host::FourCC('d', 'v', 'p', 'n') || compression == host::FourCC('d', 'v', 'p', 'p');
}

} // namespace

int32_t OpenMovie(QtImportPrivate& file) {
    qt::FSSpec spec;
    if (qt::NativePathNameToFSSpec(file.path, &spec) != qt::noErr) return qt::fnfErr;
    int16_t ref = 0;
    qt::OSErr error = qtOpenMovieFile(&spec, &ref, qt::fsRdPerm);
    if (error != qt::noErr) return error;
    int16_t resId = 0;
    qt::Movie movie = nullptr;
    error = qtNewMovieFromFile(&movie, ref, &resId, nullptr, 32, nullptr);
    qtCloseMovieFile(ref);
    if (error != qt::noErr) return error;
    file.movie = movie;
    return qt::noErr;
}

namespace {

// The answer of a toolbox error met while gathering: 9 for a missing decompressor, 300 for 1, 2 for
// any other.
int32_t GatheringAnswer(int32_t error) {
    if (error == kNoDecompressor) return host::kImportNoDecompressor;
    if (error == 1) return host::kImportLibraryFailed;
    return host::kImportLibraryError;
}

uint32_t Be(const std::vector<char>& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | uint8_t(bytes[at + size_t(i)]);
    return value;
}

// The pixel aspect a picture description's 'pasp' extension gives; none without one.
// The movie's maker item '@MQM' tells whether the terms were written swapped.
std::optional<media::QtPixelAspect> DescribedAspect(qt::Movie movie, qt::Handle description) {
    qt::Handle extension = nullptr;
    if (qtGetImageDescriptionExtension(description, &extension, qt::kPixelAspectExtension, 1) != qt::noErr)
        return std::nullopt;
    std::string maker;
    if (qt::Handle item = qtNewHandle(0)) {
        if (qtGetUserData(qtGetMovieUserData(movie), item, kMakerItem, 1) == qt::noErr)
            maker.assign(item->bytes.begin(), item->bytes.end());
        qtDisposeHandle(item);
    }
    std::optional<media::QtPixelAspect> aspect;
    if (extension->bytes.size() >= 8)
        aspect =
            media::AspectFromPasp(int32_t(Be(extension->bytes, 0)), int32_t(Be(extension->bytes, 4)), maker);
    qtDisposeHandle(extension);
    return aspect;
}

// Replaces the open movie by a flattened copy of it: a new movie of its time scale holding its whole
// selection, with its settings and default data reference; the copy is stopped. The movie stays as it
// was when no copy can be made. Notes whether the movie has a clip region.
void Flatten(QtImportPrivate& file) {
    auto* movie = static_cast<qt::Movie>(file.movie);
    if (qt::Movie copy = qtNewMovie(0)) {
        qtSetMovieTimeScale(copy, qtGetMovieTimeScale(movie));
        qtSetMovieSelection(movie, 0, qtGetMovieDuration(movie));
        qtAddMovieSelection(copy, movie);
        if (qtGetMoviesError() == qt::noErr) {
            qtCopyMovieSettings(movie, copy);
            qt::Handle dataRef = nullptr;
            qt::OSType dataRefType = 0;
            if (qtGetMovieDefaultDataRef(movie, &dataRef, &dataRefType) == qt::noErr)
                qtSetMovieDefaultDataRef(copy, dataRef, dataRefType);
            qtDisposeHandle(dataRef);
            qtDisposeMovie(movie);
            file.movie = movie = copy;
        } else {
            qtDisposeMovie(copy);
        }
    }
    qtStopMovie(movie);
    // The region handed out is a copy of the movie's: noted, then released.
    if (qt::RgnHandle clip = qtGetMovieClipRgn(movie)) {
        file.hadClipRegion = 1;
        qtDisposeHandle(clip);
    }
}

// The pixel aspect of a DV movie without a 'pasp' extension: the display modes of up to 10 of its
// samples (at media times 0, 1, 2 ..., or 0, 100, 200 ... in a media scale of 2997), read until one
// cannot be read or tell its mode.
std::optional<media::QtPixelAspect> DvFramesAspect(qt::Media media, uint32_t compression) {
    const qt::TimeValue step = qtGetMediaTimeScale(media) == 2997 ? 100 : 1;
    std::vector<int32_t> modes;
    qt::Handle sample = qtNewHandle(0);
    if (sample == nullptr) return std::nullopt;
    for (int32_t i = 0; i < kMostSamplesTimed; ++i) {
        int32_t size = 0;
        if (qtGetMediaSample(media, sample, 0, &size, i * step, nullptr, nullptr, nullptr, nullptr, 1,
                             nullptr, nullptr) != qt::noErr ||
            size <= 0)
            break;
        const delvar::CDVFrame frame(reinterpret_cast<uint8_t*>(sample->bytes.data()), uint32_t(size));
        uint32_t mode = 0;
        if (frame.GetAspectMode(&mode) != delvar::kDVOk) break;
        modes.push_back(int32_t(mode));
    }
    qtDisposeHandle(sample);
    return media::AspectFromDvModes(modes, compression);
}

// Describes the picture into the record (the sound after it); the answer of gathering. A still of
// a file typed 'GIFf' is reported with neither picture nor sound.
int32_t Describe(QtImportPrivate& file, uint32_t fileType, host::ImportFileInfoRec& info) {
    auto* movie = static_cast<qt::Movie>(file.movie);
    qt::Track track = qtGetMovieIndTrackType(movie, 1, qt::kVideoMediaType, qt::movieTrackMediaType);
    qt::Media media = qtGetTrackMedia(track);
    media::QtTimeBaseInput input;
    input.movieScale = qtGetMovieTimeScale(movie);
    input.trackCount = qtGetMovieTrackCount(movie);
    input.hasVideo = track.index != 0;
    if (input.hasVideo) {
        input.mediaScale = qtGetMediaTimeScale(media);
        qt::TimeValue at = 0;
        for (int32_t i = 0; i < kMostSamplesTimed; ++i) {
            qt::TimeValue start = -1, duration = 0;
            qtGetMediaNextInterestingTime(media, kNextSampleWithEdge, at, 0x10000, &start, &duration);
            if (start < 0) break;
            input.sampleDurations.push_back(duration);
            // A movie's times end at 32 bits: a sample reaching past them is the last one timed.
            if (duration <= 0 || int64_t(start) + duration > INT32_MAX) break;
            at = start + duration;
        }
    }
    const media::QtTimeBase base = media::NormaliseQtTimeBase(input);
    if (!media::QtTimeBaseSupported(base)) return host::kImportUnsupported;
    file.movieScale = input.movieScale;
    file.reportedScale = base.scale;
    if (const int32_t error = AttachToHostWindow(file); error != qt::noErr) return GatheringAnswer(error);
    if (base.still && fileType == kGifFile) {
        info.isStill = 1;
        return host::kImportOk;
    }
    Flatten(file);
    movie = static_cast<qt::Movie>(file.movie);
    track = qtGetMovieIndTrackType(movie, 1, qt::kVideoMediaType, qt::movieTrackMediaType);
    media = qtGetTrackMedia(track);

    if (input.hasVideo) {
        qt::Rect box;
        qtGetMovieBox(movie, &box);
        qt::Handle description = qtNewHandle(0);
        if (description == nullptr) return host::kImportNoMemory;
        const bool described = qtGetMediaSampleDescription(media, 1, description) == qt::noErr &&
                               description->bytes.size() >= size_t(qt::kImageDescriptionBytes);
        const uint32_t compression = described ? LeField(description->bytes, 4, 4) : 0;
        const auto depth = described ? int16_t(LeField(description->bytes, 82, 2)) : int16_t(0);
        std::optional<media::QtPixelAspect> aspect =
            described ? DescribedAspect(movie, description) : std::nullopt;
        if (!aspect && IsDv(compression)) aspect = DvFramesAspect(media, compression);
        qtDisposeHandle(description);
        file.videoCompression = compression != 0 ? compression : kNoCompression;
        info.hasVideo = 1;
        info.width = box.right - box.left;
        info.height = box.bottom - box.top;
        info.depth = depth != 0 ? depth : int16_t(24);
        info.alphaKind = uint8_t(info.depth == 32 ? kAlphaPicture : kSolidPicture);
        info.isStill = base.still ? 1 : 0;
        info.byte206 = base.still ? 0 : 1;
        info.videoCodec = file.videoCompression;
        if (aspect) {
            info.pixelAspectX = aspect->horizontal;
            info.pixelAspectY = aspect->vertical;
        }
        if (base.still) {
            // The host keeps the file as a still from now on.
            if (host::ValidFileID(file.hostFileId)) host::SetFileTypeID(file.hostFileId, kStillFile);
        } else {
            int32_t frameDuration = base.frameDuration;
            if (base.scale <= 30 && frameDuration >= 2 && frameDuration <= 30) frameDuration = 1;
            // The movie's length in the normalised scale, a whole number of frames.
            // A movie longer than 32 bits of the normalised scale hold is as long as they hold.
            const double seconds = double(qtGetMovieDuration(movie)) / double(input.movieScale);
            double frames = frameDuration > 0 ? std::round(seconds * base.scale / frameDuration) : 0.0;
            if (!(frames >= 0.0)) frames = 0.0;
            if (frameDuration > 0) frames = std::min(frames, double(INT32_MAX / frameDuration));
            info.videoScale = base.scale;
            info.frameDuration = frameDuration;
            info.videoDuration = int32_t(frames) * frameDuration;
            if (IsDv(file.videoCompression)) info.dvKind = kDvKind;
            // Compressions the host's profile names get the frame-time table.
            const uint32_t c = file.videoCompression;
            const char key[5] = {char(c >> 24), char(c >> 16), char(c >> 8), char(c), '\0'};
            if (frameDuration >= 16 && frameDuration <= 100 && file.frameTimes == nullptr &&
                host::MqGetPrivateProfileInt(kCodecSection, key, 0, "") != 0) {
                file.info.frameDuration = frameDuration;
                BuildFrameTimes(file);
            }
        }
    }
    if (const int32_t sound = DescribeSound(file, info); sound != host::kImportOk) return sound;
    return info.hasVideo == 0 && info.hasAudio == 0 ? host::kImportNoMedia : host::kImportOk;
}

} // namespace

int32_t MovieTime(const QtImportPrivate& file, int32_t reported) {
    return file.reportedScale > 0 ? int32_t(int64_t(reported) * file.movieScale / file.reportedScale) : 0;
}

int32_t ShownTime(const QtImportPrivate& file, int32_t requested) {
    const auto handle = static_cast<host::MqHandle>(file.frameTimes);
    const int32_t frameDuration = file.info.frameDuration;
    if (handle == nullptr || frameDuration <= 0 || file.movieScale <= 0) return requested;
    const int32_t entries = host::MqGetHandleSize(handle) / 8;
    if (entries <= 0) return requested;
    const int32_t index = std::clamp(requested / frameDuration, 0, entries - 1);
    const auto* entry = static_cast<const uint8_t*>(*handle) + size_t(index) * 8;
    int32_t movieTime = 0;
    std::memcpy(&movieTime, entry, sizeof movieTime);
    return int32_t(int64_t(movieTime) * file.reportedScale / file.movieScale);
}

QtImportPrivate* PrivateOf(void* handle) {
    return handle != nullptr ? *static_cast<QtImportPrivate**>(handle) : nullptr;
}

int32_t OpenFile(void** movieCell, const host::ImportFileRec* record) {
    if (movieCell == nullptr || record == nullptr || record->privateCell == nullptr)
        return host::kImportNoMemory;
    *movieCell = nullptr;
    auto handle = static_cast<host::MqHandle>(*record->privateCell);
    if (handle == nullptr) {
        handle = host::MqNewHandle(int32_t(sizeof(QtImportPrivate)));
        if (handle == nullptr) return host::kImportNoMemory;
        new (*handle) QtImportPrivate{};
        PrivateOf(handle)->videoCompression = kNoCompression;
        *record->privateCell = handle;
    }
    QtImportPrivate& file = *PrivateOf(handle);
    std::memcpy(file.path, record->fileName, sizeof record->fileName);
    file.path[sizeof file.path - 1] = '\0';
    file.hostFileId = record->hostFileId;
    if (file.movie != nullptr && host::GetAGlobal(kKeepOpenMovieGlobal) == 0) {
        qtDisposeMovie(static_cast<qt::Movie>(file.movie));
        file.movie = nullptr;
    }
    if (file.movie == nullptr) {
        const int32_t error = OpenMovie(file);
        if (error != qt::noErr) return int16_t(error);
    }
    // The host keeps the movie as the file's reference (1 standing for a null one).
    *movieCell = file.movie != nullptr ? file.movie : reinterpret_cast<void*>(1);
    return host::kImportOk;
}

int32_t ReleaseFile(QtImportPrivate* file) {
    if (file != nullptr) {
        qtDisposeMovie(static_cast<qt::Movie>(file->movie));
        file->movie = nullptr;
    }
    return host::kImportOk;
}

int32_t CloseFile(intptr_t* cell, void* privateHandle) {
    if (cell != nullptr) *cell = -1;
    QtImportPrivate* file = PrivateOf(privateHandle);
    if (file == nullptr) return host::kImportOk;
    ReleaseFile(file);
    CloseSound(*file);
    host::MqDisposeHandle(static_cast<host::MqHandle>(file->frameTimes));
    file->frameTimes = nullptr;
    host::MqDisposeHandle(static_cast<host::MqHandle>(privateHandle));
    return host::kImportOk;
}

int32_t GetFileInfo(const host::ImportFileRec* record, host::ImportFileInfoRec* info) {
    if (record == nullptr || info == nullptr) return host::kImportNothing;
    void* handle = record->privateCell != nullptr ? *record->privateCell : nullptr;
    QtImportPrivate* file = PrivateOf(handle);
    if (file == nullptr) return host::kImportNoMemory;
    info->privateData = handle;
    if (file->gathered != 0) {
        *info = file->info;
        info->privateData = handle;
        return host::kImportOk;
    }
    // A movie that cannot be reopened is no movie to gather from.
    if (file->movie == nullptr && OpenMovie(*file) != qt::noErr) file->movie = nullptr;
    const int32_t answer =
        file->movie == nullptr ? GatheringAnswer(kNoMovie) : Describe(*file, record->fileType, *info);
    if (answer == host::kImportUnsupported) return answer;
    file->gathered = 1;
    file->gatheredAnswer = answer;
    file->info = *info;
    if (answer != host::kImportOk) {
        qtDisposeMovie(static_cast<qt::Movie>(file->movie));
        file->movie = nullptr;
    }
    return answer;
}

namespace {

// The picture media of a described file, its movie reopened when released; a media of index 0 for none.
qt::Media PictureMedia(QtImportPrivate& file) {
    if (file.gathered == 0 || file.reportedScale <= 0) return {};
    if (file.movie == nullptr && OpenMovie(file) != qt::noErr) return {};
    auto* movie = static_cast<qt::Movie>(file.movie);
    return qtGetTrackMedia(qtGetMovieIndTrackType(movie, 1, qt::kVideoMediaType, qt::movieTrackMediaType));
}

// The media time of a frame number.
qt::TimeValue FrameMediaTime(const QtImportPrivate& file, qt::Media media, int32_t frame) {
    const int64_t reported = int64_t(frame) * file.info.frameDuration;
    return qtTrackTimeToMediaTime(qt::TimeValue(reported * file.movieScale / file.reportedScale), media);
}

// The two pointers of a compressed frame's format handle.
struct FrameFormat {
    qt::Handle description;
    void* movie;
};

} // namespace

int32_t GetCompressedFrame(const host::ImportCompressedFrameRequest* request,
                           host::ImportCompressedFrameRec* frame) {
    if (request == nullptr || frame == nullptr) return host::kImportNothing;
    frame->size = 0;
    frame->format = nullptr;
    QtImportPrivate* file = PrivateOf(request->privateData);
    if (file == nullptr) return host::kImportNothing;
    const qt::Media media = PictureMedia(*file);
    if (media.index == 0) return host::kImportNothing;
    const qt::TimeValue time = FrameMediaTime(*file, media, request->frame);
    qt::Handle description = qtNewHandle(0);
    int32_t offset = 0, size = 0;
    int16_t flags = 0;
    qt::TimeValue sampleTime = 0;
    if (description == nullptr ||
        qtGetMediaSampleReference(media, &offset, &size, time, &sampleTime, nullptr, description, nullptr, 1,
                                  nullptr, &flags) != qt::noErr) {
        qtDisposeHandle(description);
        return host::kImportNothing;
    }
    host::MqHandle format = host::MqNewHandle(int32_t(sizeof(FrameFormat)));
    if (format == nullptr) {
        qtDisposeHandle(description);
        return host::kImportNoMemory;
    }
    *static_cast<FrameFormat*>(*format) = FrameFormat{description, file->movie};
    frame->size = size;
    frame->format = format;
    frame->isDelta = 0;
    frame->keyFrame = request->frame;
    if ((flags & qt::mediaSampleNotSync) != 0) {
        qt::TimeValue sync = -1;
        qtGetMediaNextInterestingTime(media, qt::nextTimeSyncSample | qt::nextTimeEdgeOK, time, -0x10000,
                                      &sync, nullptr);
        const int32_t mediaScale = qtGetMediaTimeScale(media);
        if (sync >= 0 && mediaScale > 0) {
            // Media time to the reported scale, then to a frame number.
            const int64_t reported = int64_t(sync) * file->reportedScale / mediaScale;
            frame->keyFrame = int32_t(reported / file->info.frameDuration);
            frame->isDelta = 1;
        }
    }
    return host::kImportOk;
}

int32_t DisposeCompressedFrame(void* format) {
    auto handle = static_cast<host::MqHandle>(format);
    if (handle != nullptr) {
        qtDisposeHandle(static_cast<FrameFormat*>(*handle)->description);
        host::MqDisposeHandle(handle);
    }
    return host::kImportOk;
}

int32_t ReadRawFrame(const host::ImportRawFrameRequest* request, void** cell) {
    if (request == nullptr || cell == nullptr) return host::kImportNothing;
    QtImportPrivate* file = PrivateOf(request->privateData);
    if (file == nullptr) return host::kImportNothing;
    const qt::Media media = PictureMedia(*file);
    if (media.index == 0) return host::kImportOk;
    qt::Handle sample = qtNewHandle(0);
    if (sample == nullptr) return host::kImportOk;
    int32_t size = 0;
    // A failed read leaves the cell as it was.
    if (qtGetMediaSample(media, sample, 0, &size, FrameMediaTime(*file, media, request->frame), nullptr,
                         nullptr, nullptr, nullptr, 1, nullptr, nullptr) == qt::noErr) {
        // The block holds the bytes read (none for an empty sample), never more than the handle has.
        const size_t stored = std::min(size_t(std::max(size, 0)), sample->bytes.size());
        if (void* block = host::MqNewPtr(int32_t(stored))) {
            if (stored > 0) std::memcpy(block, sample->bytes.data(), stored);
            *cell = block;
        }
    }
    qtDisposeHandle(sample);
    return host::kImportOk;
}

int32_t ImportFrame(host::ImportFrameRec* request) {
    if (request == nullptr) return host::kImportNothing;
    QtImportPrivate* file = PrivateOf(request->privateData);
    if (file == nullptr || file->gathered == 0 || file->reportedScale <= 0) return host::kImportNothing;
    const bool ntsc = request->pixelFormat == host::kImportPixelDvNtsc &&
                      file->videoCompression == host::FourCC('d', 'v', 'c', ' ');
    const bool pal = request->pixelFormat == host::kImportPixelDvPal &&
                     file->videoCompression == host::FourCC('d', 'v', 'c', 'p');
    if (!ntsc && !pal) return DrawFrame(*file, *request);
    if (request->destination == nullptr) return host::kImportUnsupported;
    if (file->movie == nullptr && OpenMovie(*file) != qt::noErr) return host::kImportUnsupported;
    auto* movie = static_cast<qt::Movie>(file->movie);
    const qt::Track track = qtGetMovieIndTrackType(movie, 1, qt::kVideoMediaType, qt::movieTrackMediaType);
    const auto movieTime = qt::TimeValue(MovieTime(*file, request->time));
    const qt::TimeValue mediaTime = qtTrackTimeToMediaTime(movieTime, track);
    // The host's DV buffer holds one frame of the format: a sample of another size is not copied.
    const int32_t frameBytes = ntsc ? kDvNtscFrameBytes : kDvPalFrameBytes;
    qt::Handle sample = qtNewHandle(0);
    if (sample == nullptr) return host::kImportNoMemory;
    int32_t size = 0;
    const qt::OSErr error = qtGetMediaSample(qtGetTrackMedia(track), sample, frameBytes, &size, mediaTime,
                                             nullptr, nullptr, nullptr, nullptr, 1, nullptr, nullptr);
    const bool whole = error == qt::noErr && size == frameBytes;
    if (whole) std::memcpy(request->destination, sample->bytes.data(), size_t(frameBytes));
    qtDisposeHandle(sample);
    return whole ? host::kImportOk : host::kImportUnsupported;
}

} // namespace kobrane
