// QuickTime stand-in: movie settings, time conversions, time bases and data-fork files.
#include "outside/quicktime/MovieSettings.h"

#include "outside/quicktime/MovieRecord.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>

namespace qt {

struct TimeBaseRecord {
    Fixed rate = 0;
    TimeValue value = 0;
    TimeScale scale = 0;
};

namespace {

std::mutex gForksLock;
std::map<int16_t, int> gForks;
int16_t gNextFork = 1;

int64_t WideValue(const wide& value) {
    return int64_t(uint64_t(uint32_t(value.hi)) << 32 | value.lo);
}

wide SplitWide(int64_t value) {
    return wide{uint32_t(uint64_t(value) & 0xFFFFFFFFu), int32_t(uint64_t(value) >> 32)};
}

// a * b / c rounded toward minus infinity, in 128 bits so that no product overflows.
int64_t MulDivFloor(int64_t a, int64_t b, int64_t c) {
    const __int128 product = __int128(a) * b;
    __int128 quotient = product / c;
    if ((product % c != 0) && ((product < 0) != (c < 0))) --quotient;
    return int64_t(quotient);
}

} // namespace

void ConvertTimeScale(TimeRecord* time, TimeScale newScale) {
    if (time == nullptr || newScale <= 0) return;
    if (time->scale > 0) time->value = SplitWide(MulDivFloor(WideValue(time->value), newScale, time->scale));
    time->scale = newScale;
}

bool GetMovieActive(Movie movie) {
    NoteMoviesError(movie != nullptr ? noErr : paramErr);
    return movie != nullptr && movie->active;
}

void SetMovieActive(Movie movie, bool active) {
    if (NoteMoviesError(movie != nullptr ? noErr : paramErr) == noErr) movie->active = active;
}

void SetMovieSelection(Movie movie, TimeValue selectionTime, TimeValue selectionDuration) {
    if (NoteMoviesError(movie != nullptr ? noErr : paramErr) != noErr) return;
    movie->selectionStart = selectionTime;
    movie->selectionDuration = selectionDuration;
}

void GetMovieSelection(Movie movie, TimeValue* selectionTime, TimeValue* selectionDuration) {
    if (selectionTime != nullptr) *selectionTime = movie != nullptr ? movie->selectionStart : 0;
    if (selectionDuration != nullptr) *selectionDuration = movie != nullptr ? movie->selectionDuration : 0;
}

void SetMovieTime(Movie movie, const TimeRecord* time) {
    if (movie == nullptr || time == nullptr) {
        NoteMoviesError(paramErr);
        return;
    }
    TimeRecord converted = *time;
    ConvertTimeScale(&converted, movie->scale);
    const int64_t value = WideValue(converted.value);
    SetMovieTimeValue(movie, TimeValue(value < 0 ? 0 : value > INT32_MAX ? INT32_MAX : value));
}

void SetMovieTimeScale(Movie movie, TimeScale scale) {
    if (movie == nullptr || scale <= 0) {
        NoteMoviesError(paramErr);
        return;
    }
    const TimeScale old = movie->scale;
    const auto convert = [old, scale](TimeValue value) {
        const int64_t converted = MulDivFloor(value, scale, old);
        return TimeValue(converted > INT32_MAX ? INT32_MAX : converted < INT32_MIN ? INT32_MIN : converted);
    };
    movie->time = convert(movie->time);
    movie->startTime = convert(movie->startTime);
    movie->selectionStart = convert(movie->selectionStart);
    movie->selectionDuration = convert(movie->selectionDuration);
    movie->scale = scale;
    NoteMoviesError(noErr);
}

RgnHandle GetMovieClipRgn(Movie movie) {
    NoteMoviesError(movie != nullptr ? noErr : paramErr);
    return nullptr;
}

void GetMovieGWorld(Movie movie, GWorldPtr* port, GDHandle* device) {
    NoteMoviesError(movie != nullptr ? noErr : paramErr);
    if (port != nullptr) *port = movie != nullptr ? movie->world : nullptr;
    if (device != nullptr) *device = movie != nullptr ? GetMainDevice() : nullptr;
}

OSErr SetMovieColorTable(Movie movie, CTabHandle) {
    return NoteMoviesError(movie != nullptr ? noErr : paramErr);
}

OSErr SetMovieDefaultDataRef(Movie movie, Handle dataRef, OSType dataRefType) {
    if (movie == nullptr) return NoteMoviesError(paramErr);
    return NoteMoviesError(dataRef == nullptr && dataRefType == rAliasType ? noErr : couldNotResolveDataRef);
}

OSErr CopyMovieSettings(Movie source, Movie destination) {
    if (source == nullptr || destination == nullptr) return NoteMoviesError(paramErr);
    destination->box = source->box;
    destination->preferredRate = source->preferredRate;
    destination->playHints = source->playHints;
    return NoteMoviesError(noErr);
}

int16_t GetTrackVolume(Track track) {
    OSType type = 0;
    GetMediaHandlerDescription(GetTrackMedia(track), &type, nullptr);
    return type == kSoundMediaType ? 256 : 0;
}

int32_t GetMediaSampleDescriptionCount(Media media) {
    OSType type = 0;
    GetMediaHandlerDescription(media, &type, nullptr);
    const bool described = type == kVideoMediaType || type == kSoundMediaType || type == kTimeCodeMediaType;
    NoteMoviesError(media.movie != nullptr ? noErr : paramErr);
    return described ? 1 : 0;
}

TimeBase NewTimeBase() {
    return new TimeBaseRecord;
}

void DisposeTimeBase(TimeBase base) {
    delete base;
}

void SetTimeBaseRate(TimeBase base, Fixed rate) {
    if (base != nullptr) base->rate = rate;
}

void SetTimeBaseValue(TimeBase base, TimeValue value, TimeScale scale) {
    if (base == nullptr) return;
    base->value = value;
    base->scale = scale;
}

Fixed GetTimeBaseRate(TimeBase base) {
    return base != nullptr ? base->rate : 0;
}

OSErr FSpOpenDF(const FSSpec* file, int8_t permission, int16_t* refNum) {
    if (file == nullptr || refNum == nullptr) return paramErr;
    struct stat info {};
    if (::stat(file->path.c_str(), &info) != 0) return fnfErr;
    const int flags = permission == fsRdPerm ? O_RDONLY : permission == fsRdWrPerm ? O_RDWR : -1;
    if (flags < 0) return permErr;
    const int fd = ::open(file->path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return opWrErr;
    const std::lock_guard<std::mutex> hold(gForksLock);
    *refNum = gNextFork++;
    if (gNextFork <= 0) gNextFork = 1;
    gForks[*refNum] = fd;
    return noErr;
}

OSErr FSClose(int16_t refNum) {
    const std::lock_guard<std::mutex> hold(gForksLock);
    const auto found = gForks.find(refNum);
    if (found == gForks.end()) return paramErr;
    const int rc = ::close(found->second);
    gForks.erase(found);
    return rc == 0 ? noErr : ioErr;
}

OSErr SetEOF(int16_t refNum, int32_t size) {
    if (size < 0) return paramErr;
    const std::lock_guard<std::mutex> hold(gForksLock);
    const auto found = gForks.find(refNum);
    if (found == gForks.end()) return paramErr;
    return ::ftruncate(found->second, off_t(size)) == 0 ? noErr : ioErr;
}

int32_t GetEOFForTesting(int16_t refNum) {
    const std::lock_guard<std::mutex> hold(gForksLock);
    const auto found = gForks.find(refNum);
    struct stat info {};
    if (found == gForks.end() || ::fstat(found->second, &info) != 0) return -1;
    return int32_t(info.st_size);
}

Movie NewMovie(int32_t) {
    NoteMoviesError(unimpErr);
    return nullptr;
}

OSErr CreateMovieFile(const FSSpec*, OSType, int16_t, int32_t, int16_t* refNum, Movie* movie) {
    if (refNum != nullptr) *refNum = 0;
    if (movie != nullptr) *movie = nullptr;
    return NoteMoviesError(unimpErr);
}

void AddMovieSelection(Movie, Movie) {
    NoteMoviesError(unimpErr);
}

void SetMediaTimeScale(Media, TimeScale) {
    NoteMoviesError(unimpErr);
}

OSErr SetMediaSampleDescription(Media, int32_t, Handle) {
    return NoteMoviesError(unimpErr);
}

OSErr PutMovieIntoDataFork(Movie, int16_t, int32_t, int32_t) {
    NoteMediaCallForTesting("PutMovieIntoDataFork");
    return NoteMoviesError(unimpErr);
}

OSErr PutMovieIntoDataFork64(Movie, int16_t, const wide*, int32_t) {
    NoteMediaCallForTesting("PutMovieIntoDataFork64");
    return NoteMoviesError(unimpErr);
}

OSErr MakeFilePreview(int16_t, void*) {
    return NoteMoviesError(unimpErr);
}

ComponentResult TextMediaAddTextSample(MediaHandler, Ptr, uint32_t, int16_t, int16_t, uint8_t, RGBColor*,
                                       RGBColor*, int16_t, Rect*, int32_t, TimeValue, int16_t, int16_t,
                                       RGBColor*, TimeValue, TimeValue* sampleTime) {
    if (sampleTime != nullptr) *sampleTime = -1;
    return badComponentSelector;
}

} // namespace qt
