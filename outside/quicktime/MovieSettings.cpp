// QuickTime stand-in: movie settings, time conversions, time bases and data-fork files.
#include "outside/quicktime/MovieSettings.h"

#include "outside/quicktime/MovieRecord.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

namespace qt {

// Holds only what the setters store. No clock advances `value` while `rate` is not zero, and a new
// base has scale 0 until SetTimeBaseValue gives it one.
struct TimeBaseRecord {
    Fixed rate = 0;
    TimeValue value = 0;
    TimeScale scale = 0;
};

namespace {

// Guards the table and the counter below. The calls that use a descriptor hold it through the
// system call too, so that FSClose on another thread cannot close the descriptor in the middle of
// a write.
std::mutex gForksLock;
// Open files by the reference number handed to the caller; the value is the POSIX descriptor,
// owned by this table until FSClose.
std::map<int16_t, int> gForks;
int16_t gNextFork = 1;

// The high half goes through unsigned types, so that a negative one is shifted without trouble and
// its sign bits land in the top half: hi -1 with lo 0xFFFFFFFE gives -2, hi 1 with lo 2 gives
// 4294967298.
int64_t WideValue(const wide& value) {
    return int64_t(uint64_t(uint32_t(value.hi)) << 32 | value.lo);
}

// The inverse of WideValue: -2 splits into lo 0xFFFFFFFE and hi -1.
wide SplitWide(int64_t value) {
    return wide{uint32_t(uint64_t(value) & 0xFFFFFFFFu), int32_t(uint64_t(value) >> 32)};
}

// a * b / c rounded toward minus infinity, in 128 bits so that no product overflows.
int64_t MulDivFloor(int64_t a, int64_t b, int64_t c) {
    const __int128 product = __int128(a) * b;
    __int128 quotient = product / c;
    // C++ division drops the fraction toward zero, so an inexact negative quotient is one too
    // high: -7 * 1 / 2 gives -3 with remainder -1, and becomes -4. `c` must not be 0; the callers
    // check their scales for that.
    if ((product % c != 0) && ((product < 0) != (c < 0))) --quotient;
    return int64_t(quotient);
}

} // namespace

// Converts in place, rounding down: 1001 units at scale 30000 become 20 at scale 600 (600600 /
// 30000 = 20.02). A record with no positive scale of its own keeps its value and only takes the
// new scale.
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
    // NoteMoviesError answers the error it records, so one call both sets the thread's last error
    // and decides whether the movie may be touched.
    if (NoteMoviesError(movie != nullptr ? noErr : paramErr) == noErr) movie->active = active;
}

void SetMovieSelection(Movie movie, TimeValue selectionTime, TimeValue selectionDuration) {
    if (NoteMoviesError(movie != nullptr ? noErr : paramErr) != noErr) return;
    movie->selectionStart = selectionTime;
    movie->selectionDuration = selectionDuration;
}

// Either pointer may be null. A null movie gives zeros, and unlike the setter this records no
// error.
void GetMovieSelection(Movie movie, TimeValue* selectionTime, TimeValue* selectionDuration) {
    if (selectionTime != nullptr) *selectionTime = movie != nullptr ? movie->selectionStart : 0;
    if (selectionDuration != nullptr) *selectionDuration = movie != nullptr ? movie->selectionDuration : 0;
}

void SetMovieTime(Movie movie, const TimeRecord* time) {
    if (movie == nullptr || time == nullptr) {
        NoteMoviesError(paramErr);
        return;
    }
    // Works on a copy, since ConvertTimeScale changes its record and the caller's is const. 90
    // units at scale 30 become 1800 in a movie of scale 600.
    TimeRecord converted = *time;
    ConvertTimeScale(&converted, movie->scale);
    const int64_t value = WideValue(converted.value);
    // The converted time has 64 bits and a movie time 32, so it is held within 0 to INT32_MAX
    // before the narrowing cast.
    SetMovieTimeValue(movie, TimeValue(value < 0 ? 0 : value > INT32_MAX ? INT32_MAX : value));
}

// Keeps the movie at the same moments while its unit changes, rounding down: time 100 at scale 600
// becomes 5 at scale 30. A scale of 0 or less is refused, as it would be the divisor of the next
// change.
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
    // A running movie's time is counted from `startTime`, so that must change units together with
    // `time`.
    movie->startTime = convert(movie->startTime);
    movie->selectionStart = convert(movie->selectionStart);
    movie->selectionDuration = convert(movie->selectionDuration);
    movie->scale = scale;
    NoteMoviesError(noErr);
}

// Answers a new handle that the caller owns; changing it does not change the movie. Null with
// noErr recorded means the movie has no clip region, null with an error means the call failed.
RgnHandle GetMovieClipRgn(Movie movie) {
    NoteMoviesError(movie != nullptr ? noErr : paramErr);
    if (movie == nullptr) return nullptr;
    const std::vector<char>& region = ClipRegionOf(*movie);
    if (region.empty()) return nullptr;
    RgnHandle copy = NewHandle(int32_t(region.size()));
    if (copy == nullptr) {
        NoteMoviesError(memFullErr);
        return nullptr;
    }
    std::copy(region.begin(), region.end(), copy->bytes.begin());
    return copy;
}

void GetMovieGWorld(Movie movie, GWorldPtr* port, GDHandle* device) {
    NoteMoviesError(movie != nullptr ? noErr : paramErr);
    if (port != nullptr) *port = movie != nullptr ? movie->world : nullptr;
    if (device != nullptr) *device = movie != nullptr ? GetMainDevice() : nullptr;
}

OSErr SetMovieColorTable(Movie movie, CTabHandle) {
    return NoteMoviesError(movie != nullptr ? noErr : paramErr);
}

// Apart from the made movie's case below, only a null alias reference succeeds, and it changes
// nothing: a made movie keeps the data file it has.
OSErr SetMovieDefaultDataRef(Movie movie, Handle dataRef, OSType dataRefType) {
    if (movie == nullptr) return NoteMoviesError(paramErr);
    // A made movie takes the data file a reference of GetMovieDefaultDataRef names.
    if (movie->model && dataRef != nullptr && dataRefType == rAliasType) {
        const std::string path(dataRef->bytes.begin(), dataRef->bytes.end());
        return NoteMoviesError(movie->model->UseDataFile(path) ? noErr : couldNotResolveDataRef);
    }
    return NoteMoviesError(dataRef == nullptr && dataRefType == rAliasType ? noErr : couldNotResolveDataRef);
}

OSErr CopyMovieSettings(Movie source, Movie destination) {
    if (source == nullptr || destination == nullptr) return NoteMoviesError(paramErr);
    destination->box = source->box;
    destination->preferredRate = source->preferredRate;
    destination->playHints = source->playHints;
    // Asking through ClipRegionOf makes the source read its region first if nobody has yet. The
    // destination's optional is then set, even when the region is empty, so it counts as already
    // read.
    destination->clipRegion = ClipRegionOf(*source);
    return NoteMoviesError(noErr);
}

// Decided by the media type alone. `type` starts at 0, so a track for which no type is filled in
// answers 0, like a silent one.
int16_t GetTrackVolume(Track track) {
    OSType type = 0;
    GetMediaHandlerDescription(GetTrackMedia(track), &type, nullptr);
    return type == kSoundMediaType ? 256 : 0;
}

int32_t GetMediaSampleDescriptionCount(Media media) {
    OSType type = 0;
    GetMediaHandlerDescription(media, &type, nullptr);
    const bool described = type == kVideoMediaType || type == kSoundMediaType || type == kTimeCodeMediaType;
    // Noted after the type was asked for, so that the error left behind depends only on whether
    // the media has a movie.
    NoteMoviesError(media.movie != nullptr ? noErr : paramErr);
    return described ? 1 : 0;
}

// The caller owns the record and gives it back to DisposeTimeBase, which also takes null.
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

// Opens an existing file and never creates one. The checks run in order: a file that cannot be
// examined gives fnfErr even when the permission is wrong too, and a permission other than the two
// handled gives permErr before anything is opened.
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
    // After 32767 the counter turns negative and starts again at 1, so that reference numbers stay
    // positive.
    if (gNextFork <= 0) gNextFork = 1;
    gForks[*refNum] = fd;
    return noErr;
}

OSErr FSClose(int16_t refNum) {
    const std::lock_guard<std::mutex> hold(gForksLock);
    const auto found = gForks.find(refNum);
    if (found == gForks.end()) return paramErr;
    const int rc = ::close(found->second);
    // The entry goes even when close reports an error, so that the number no longer leads to a
    // descriptor already given up.
    gForks.erase(found);
    return rc == 0 ? noErr : ioErr;
}

OSErr SetEOF(int16_t refNum, int32_t size) {
    if (size < 0) return paramErr;
    const std::lock_guard<std::mutex> hold(gForksLock);
    const auto found = gForks.find(refNum);
    if (found == gForks.end()) return paramErr;
    // Cuts the file or lengthens it with zero bytes. A file opened with fsRdPerm cannot be resized
    // and gives ioErr.
    return ::ftruncate(found->second, off_t(size)) == 0 ? noErr : ioErr;
}

int32_t GetEOFForTesting(int16_t refNum) {
    const std::lock_guard<std::mutex> hold(gForksLock);
    const auto found = gForks.find(refNum);
    struct stat info {};
    if (found == gForks.end() || ::fstat(found->second, &info) != 0) return -1;
    return int32_t(info.st_size);
}

void AddMovieSelection(Movie destination, Movie source) {
    // The whole of a movie read from a file (its selection all of it) pasted into a new empty movie:
    // the copy reads the same file (its samples stay where they are) in the time scale the new movie
    // was given.
    NoteMediaCallForTesting("AddMovieSelection");
    // Only the whole-movie case is handled: a made destination without tracks, and a source read
    // from a file whose selection starts at 0 and reaches at least its duration. Other pairs of
    // movies give unimpErr and stay unchanged.
    if (destination == nullptr || source == nullptr || !destination->model || source->model ||
        !destination->model->tracks.empty() || source->selectionStart != 0 ||
        source->selectionDuration < GetMovieDuration(source)) {
        NoteMoviesError(destination == nullptr || source == nullptr ? paramErr : unimpErr);
        return;
    }
    // Kept before the read, which may put the file's own scale into the record.
    const TimeScale scale = destination->scale;
    // A record read from a file has no model, so it must go before ReadMovieFile fills the record.
    destination->model.reset();
    const OSErr opened = ReadMovieFile(*destination, source->path);
    if (opened != noErr) {
        // Makes the destination a made movie again, with a fresh empty model, so that later
        // editing calls still find one.
        destination->model = std::make_unique<MovieModel>();
        NoteMoviesError(opened);
        return;
    }
    // Goes through SetMovieTimeScale rather than setting the field, so that the times and
    // selection held in the file's units are converted with it.
    if (destination->scale != scale) SetMovieTimeScale(destination, scale);
    NoteMoviesError(noErr);
}

// Changes only the unit. Sample durations and edits already stored keep their numbers: a sample of
// 600 units lasts one second at scale 600 and two at scale 300.
void SetMediaTimeScale(Media media, TimeScale scale) {
    TrackModel* made = ModelTrack(media);
    if (made == nullptr || scale <= 0) {
        // A read movie's media keep their own units.
        NoteMoviesError(made == nullptr && scale > 0 && media.movie != nullptr ? unimpErr : paramErr);
        return;
    }
    made->mediaScale = scale;
    NoteMoviesError(noErr);
}

OSErr SetMediaSampleDescription(Media media, int32_t index, Handle description) {
    TrackModel* made = ModelTrack(media);
    if (made == nullptr) return NoteMoviesError(media.movie != nullptr ? unimpErr : paramErr);
    if (description == nullptr || index < 1 || size_t(index) > made->descriptions.size())
        return NoteMoviesError(paramErr);
    // Replaces the whole description with a copy of the handle's bytes, which stays the caller's.
    // Sample groups name descriptions by index, so samples already added under this index take the
    // new one.
    made->descriptions[size_t(index) - 1] = description->bytes;
    return NoteMoviesError(noErr);
}

namespace {

// The shared part of both public calls. A `maxSize` of 0 or less sets no limit; an atom larger
// than a positive limit is refused before anything is written.
OSErr PutMovieAt(Movie movie, int16_t refNum, uint64_t offset, int32_t maxSize) {
    if (movie == nullptr) return NoteMoviesError(paramErr);
    if (!movie->model) return NoteMoviesError(unimpErr);
    const std::vector<char> atom = MovieAtomOf(movie);
    if (maxSize > 0 && atom.size() > size_t(maxSize)) return NoteMoviesError(paramErr);
    const std::lock_guard<std::mutex> hold(gForksLock);
    const auto found = gForks.find(refNum);
    if (found == gForks.end()) return NoteMoviesError(paramErr);
    // Writes at the given offset without moving the descriptor's file position. `errno` means
    // something only when the result is negative, so a short write is told apart first and gets
    // the same error as a full disk.
    const ssize_t wrote = ::pwrite(found->second, atom.data(), atom.size(), off_t(offset));
    return NoteMoviesError(wrote == ssize_t(atom.size())   ? noErr
                           : wrote >= 0 || errno == ENOSPC ? -34
                                                           : ioErr);
}

} // namespace

OSErr PutMovieIntoDataFork(Movie movie, int16_t refNum, int32_t offset, int32_t maxSize) {
    NoteMediaCallForTesting("PutMovieIntoDataFork");
    // A negative offset must be caught here, as the cast to unsigned would turn it into a huge
    // one.
    if (offset < 0) return NoteMoviesError(paramErr);
    return PutMovieAt(movie, refNum, uint64_t(offset), maxSize);
}

OSErr PutMovieIntoDataFork64(Movie movie, int16_t refNum, const wide* offset, int32_t maxSize) {
    NoteMediaCallForTesting("PutMovieIntoDataFork64");
    if (offset == nullptr || offset->hi < 0) return NoteMoviesError(paramErr);
    return PutMovieAt(movie, refNum, uint64_t(WideValue(*offset)), maxSize);
}

OSErr MakeFilePreview(int16_t, void*) {
    return NoteMoviesError(unimpErr);
}

// Builds a text description and a sample in temporary handles and passes both to AddMediaSample.
// Font size, scroll delay and highlighting are accepted but not stored. Its own refusals are
// returned without being recorded through NoteMoviesError.
ComponentResult TextMediaAddTextSample(MediaHandler handler, Ptr text, uint32_t size, int16_t fontNumber,
                                       int16_t fontSize, uint8_t textFace, RGBColor* textColor,
                                       RGBColor* backColor, int16_t textJustification, Rect* textBox,
                                       int32_t displayFlags, TimeValue scrollDelay, int16_t hiliteStart,
                                       int16_t hiliteEnd, RGBColor* hiliteColor, TimeValue duration,
                                       TimeValue* sampleTime) {
    (void)fontSize, (void)scrollDelay, (void)hiliteStart, (void)hiliteEnd, (void)hiliteColor;
    // Set first, so that a caller whose call is refused finds -1 rather than an old time.
    if (sampleTime != nullptr) *sampleTime = -1;
    const Media media = MediaOfHandler(handler);
    const TrackModel* made = ModelTrack(media);
    if (made == nullptr || made->mediaType != kTextMediaType) return badComponentSelector;
    // The sample stores its length in 16 bits, which limits the text to 65535 bytes. Null text is
    // allowed when the size is 0, giving a sample of just the two length bytes.
    if ((text == nullptr && size > 0) || size > 0xFFFF || duration <= 0) return paramErr;
    // The text description (fields little-endian, as descriptions are held in memory): display flags,
    // justification, background colour, text box, font, face, foreground colour and an empty font name.
    Handle description = NewHandleClear(kTextDescriptionBytes);
    Handle sample = NewHandle(int32_t(2 + size));
    OSErr rc = description != nullptr && sample != nullptr ? noErr : memFullErr;
    if (rc == noErr) {
        // Writes `count` bytes, lowest first: 60 in four bytes becomes 3C 00 00 00. Fields not put
        // stay zero because the handle was made cleared.
        const auto put = [description](size_t at, uint32_t value, int count) {
            for (int i = 0; i < count; ++i) description->bytes[at + size_t(i)] = char(value >> (8 * i));
        };
        put(0, kTextDescriptionBytes, 4);
        put(4, kTextMediaType, 4);
        put(14, 1, 2);
        put(16, uint32_t(displayFlags), 4);
        // Widened through a signed type, so that a negative justification stays negative in its
        // 32-bit field.
        put(20, uint32_t(int32_t(textJustification)), 4);
        if (backColor != nullptr)
            put(24, backColor->red, 2), put(26, backColor->green, 2), put(28, backColor->blue, 2);
        if (textBox != nullptr)
            put(30, uint16_t(textBox->top), 2), put(32, uint16_t(textBox->left), 2),
                put(34, uint16_t(textBox->bottom), 2), put(36, uint16_t(textBox->right), 2);
        put(46, uint16_t(fontNumber), 2);
        put(48, textFace, 2);
        // This colour starts at an odd offset and fills bytes 53 to 58; byte 59, the last, stays
        // zero as the length of the empty font name.
        if (textColor != nullptr)
            put(53, textColor->red, 2), put(55, textColor->green, 2), put(57, textColor->blue, 2);
        // The sample: a 16-bit big-endian length, then the text.
        sample->bytes[0] = char(size >> 8);
        // The cast keeps the low byte: a text of 300 bytes (0x012C) starts with 01 2C.
        sample->bytes[1] = char(size);
        if (size > 0) std::memcpy(sample->bytes.data() + 2, text, size);
        rc = AddMediaSample(media, sample, 0, int32_t(2 + size), duration, description, 1, 0, sampleTime);
    }
    // Both handles belong to this method, so failures after their creation are carried in `rc` to
    // this point instead of returning early.
    DisposeHandle(description);
    DisposeHandle(sample);
    return rc;
}

} // namespace qt
