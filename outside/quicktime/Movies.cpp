// QuickTime stand-in over libavformat, libavcodec and libswscale.
#include "outside/quicktime/Movies.h"

#include "outside/quicktime/AtomReading.h"

#include "outside/quicktime/GWorldRecord.h"
#include "outside/quicktime/MovieRecord.h"

#include "outside/win32/files/WinPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "outside/win32/Clock.h"

namespace qt {

namespace {

// Kept for each thread, so GetMoviesError answers for the calls made on the thread that asks.
thread_local OSErr tLastError = noErr;

// Hands the error back, so that a call can record and return it in one statement. Since a success
// overwrites an earlier error, functions that call others note their own result last.
OSErr Note(OSErr error) {
    tLastError = error;
    return error;
}

// Open movie files by reference number.
std::mutex gFilesLock;
// gFilesLock guards this map, the two sets below and gNextRef; they change together and are to be
// touched with the lock held.
std::map<int16_t, std::string> gFiles;
// The references opened read-write, and those of files CreateMovieFile made.
std::set<int16_t> gWritable;
// Membership here makes CloseMovieFile write the final 'mdat' size, which must not happen to a
// file that was merely opened for writing.
std::set<int16_t> gCreated;
// References count up from 1. After 32767 the 16-bit counter turns negative, and the code that
// hands them out puts it back to 1, so a reference is never 0 or below.
int16_t gNextRef = 1;

// Test switch: every movie refers to media that cannot be found.
bool gUnresolvedDataRefs = false;

// Test switch: no off-screen buffer can be allocated.
bool gNewGWorldFails = false;

} // namespace

// Gives code outside this file, such as the movie writer, access to the same last error that
// GetMoviesError reads.
OSErr NoteMoviesError(OSErr error) {
    return Note(error);
}

// Reading the error does not clear it; it stays until the next call that notes one.
OSErr GetMoviesError() {
    return tLastError;
}

OSErr NativePathNameToFSSpec(const char* path, FSSpec* spec) {
    if (path == nullptr || spec == nullptr) return Note(paramErr);
    // A Windows path (drive letter or backslashes) lies where the file stand-in maps it.
    std::string host = path;
    // A colon or backslash anywhere is enough to treat the path as a Windows one. Other paths go
    // to the file system as they are.
    if (host.find_first_of("\\:") != std::string::npos) {
        const win32::detail::HostPath where = win32::detail::ResolvePath(win32::detail::AnsiToWide(path));
        if (where.error != 0) return Note(fnfErr);
        host = where.path;
    }
    struct stat st = {};
    if (stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        spec->path = host;
        return Note(noErr);
    }
    // A file yet to be made in a folder that exists: the FSSpec names it, and the answer says
    // there is no such file.
    const size_t slash = host.find_last_of('/');
    // The folder is what precedes the last slash: "a/b.mov" gives "a", a bare "b.mov" gives ".",
    // and "/b.mov" gives "/", for which the length is held at 1 or more.
    const std::string folder = slash == std::string::npos ? "." : host.substr(0, std::max<size_t>(slash, 1));
    // fnfErr comes back either way, but spec changes only if the folder exists, so a caller about
    // to create the file can go on with it. A path that exists without being a regular file leaves
    // spec alone.
    if (stat(host.c_str(), &st) != 0 && stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        spec->path = host;
    return Note(fnfErr);
}

OSErr OpenMovieFile(const FSSpec* spec, int16_t* refNum) {
    if (spec == nullptr || refNum == nullptr) return Note(paramErr);
    struct stat st = {};
    // Nothing stays open here: a reference is just an entry that maps a number to a path, and
    // ReadMovieFile opens the file itself.
    if (stat(spec->path.c_str(), &st) != 0) return Note(fnfErr);
    std::lock_guard<std::mutex> hold(gFilesLock);
    *refNum = gNextRef++;
    if (gNextRef <= 0) gNextRef = 1;
    gFiles[*refNum] = spec->path;
    return Note(noErr);
}

// The path of a reference opened read-write, empty for none.
std::string WritablePathOf(int16_t refNum) {
    // A reference opened for reading and an unknown one both give the empty string; a caller
    // cannot tell them apart here.
    std::lock_guard<std::mutex> hold(gFilesLock);
    const auto found = gFiles.find(refNum);
    return found != gFiles.end() && gWritable.count(refNum) != 0 ? found->second : std::string();
}

// Registers the reference as writable and as created under a single hold of the lock, so no other
// thread sees it half set up.
int16_t OpenCreatedMovieFile(const std::string& path) {
    std::lock_guard<std::mutex> hold(gFilesLock);
    const int16_t refNum = gNextRef++;
    if (gNextRef <= 0) gNextRef = 1;
    gFiles[refNum] = path;
    gWritable.insert(refNum);
    gCreated.insert(refNum);
    return refNum;
}

OSErr CloseMovieFile(int16_t refNum) {
    // The path is copied out under the lock and used after it is released, so the file work of
    // sizing the header does not hold up other threads' use of the table.
    std::string created;
    {
        std::lock_guard<std::mutex> hold(gFilesLock);
        const auto found = gFiles.find(refNum);
        if (found == gFiles.end()) return Note(badMovieFileRef);
        // The set's erase returns 1 just for a reference made by CreateMovieFile, which picks
        // those files out and forgets the mark in one step.
        if (gCreated.erase(refNum) == 1) created = found->second;
        gWritable.erase(refNum);
        gFiles.erase(found);
    }
    if (!created.empty()) SizeMediaDataHeader(created);
    return Note(noErr);
}

OSErr NewMovieFromFile(Movie* movie, int16_t refNum) {
    if (movie == nullptr) return Note(paramErr);
    *movie = nullptr;
    std::string path;
    {
        std::lock_guard<std::mutex> hold(gFilesLock);
        const auto found = gFiles.find(refNum);
        if (found == gFiles.end()) return Note(badMovieFileRef);
        path = found->second;
    }
    if (gUnresolvedDataRefs) return Note(couldNotResolveDataRef);
    // The record belongs to the unique_ptr until the read has succeeded; a failed read destroys it
    // and the caller's movie stays null.
    auto record = std::make_unique<MovieRecord>();
    // The path was copied under the lock, so the movie does not depend on the reference afterwards
    // and that may be closed while the movie is in use.
    const OSErr read = ReadMovieFile(*record, path);
    if (read != noErr) return Note(read);
    *movie = record.release();
    return Note(noErr);
}

// Fills a record in place and can stop halfway: after an error the record may hold an open format
// or decoder and is fit only for destruction. A success is returned without being noted, which is
// left to the caller.
OSErr ReadMovieFile(MovieRecord& into, const std::string& path) {
    MovieRecord* record = &into;
    record->path = path;
    // Sample tables whose counts pass their atoms would have the reader set aside memory and time for
    // entries the file does not hold: such a movie is refused before it is read.
    if (!SampleTablesFit(path)) return Note(invalidMovie);
    struct stat st = {};
    if (stat(path.c_str(), &st) != 0) return Note(fnfErr);
    record->fileBytes = int64_t(st.st_size);
    if (avformat_open_input(&record->format, path.c_str(), nullptr, nullptr) < 0) return Note(invalidMovie);
    if (avformat_find_stream_info(record->format, nullptr) < 0) return Note(invalidMovie);
    record->video = av_find_best_stream(record->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // A file without pictures still opens. Its box and decoder are then not set here, and the
    // calls that draw answer invalidMovie for want of a decoder.
    if (record->video >= 0) {
        const AVStream* stream = record->format->streams[record->video];
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        record->decoder = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
        if (record->decoder == nullptr ||
            avcodec_parameters_to_context(record->decoder, stream->codecpar) < 0)
            return Note(invalidMovie);
        record->decoder->thread_count = 1;
        if (avcodec_open2(record->decoder, codec, nullptr) < 0) return Note(invalidMovie);
        record->box.bottom = int16_t(stream->codecpar->height);
        record->box.right = int16_t(stream->codecpar->width);
        record->naturalBox = record->box;
        // The picture track's own duration comes first; the container's is a fallback further down
        // for tracks that state none.
        if (stream->duration != AV_NOPTS_VALUE)
            record->duration = double(stream->duration) * av_q2d(stream->time_base);
        // The picture track's own units, so that every frame starts on a whole movie time.
        if (stream->time_base.num == 1 && stream->time_base.den > 0 && stream->time_base.den <= 1000000)
            record->scale = stream->time_base.den;
    }
    if (record->duration <= 0.0 && record->format->duration != AV_NOPTS_VALUE)
        record->duration = double(record->format->duration) / AV_TIME_BASE;
    // Movie times are 32-bit: a long movie in a fine track scale falls back to the default scale, and
    // one too long even for that has its times clamped (GetMovieDuration).
    if (record->duration * record->scale > double(INT32_MAX)) record->scale = kDefaultTimeScale;
    // One flag for each stream, all on at first. SetTrackEnabled and GetTrackEnabled index it with
    // the track number less one.
    record->enabled.assign(record->format->nb_streams, 1);
    record->frame = av_frame_alloc();
    record->pending = av_frame_alloc();
    record->packet = av_packet_alloc();
    if (record->frame == nullptr || record->pending == nullptr || record->packet == nullptr)
        return Note(memFullErr);
    return noErr;
}

void DisposeMovie(Movie movie) {
    delete movie;
    Note(noErr);
}

TimeScale GetMovieTimeScale(Movie movie) {
    Note(movie != nullptr ? noErr : paramErr);
    return movie != nullptr ? movie->scale : 0;
}

// Made movies last as long as their longest track's edits. For read ones the seconds are scaled,
// held at the 32-bit limit and then rounded: 10.01 seconds at 600 give 6006. The limit comes
// before the rounding so that the conversion cannot overflow.
TimeValue GetMovieDuration(Movie movie) {
    Note(movie != nullptr ? noErr : paramErr);
    if (movie == nullptr) return 0;
    if (movie->model) return ModelDuration(movie);
    return TimeValue(std::lround(std::min(movie->duration * movie->scale, double(INT32_MAX))));
}

TimeValue GetMovieBeginTime(Movie movie) {
    Note(movie != nullptr ? noErr : paramErr);
    return 0;
}

TimeValue GetMovieEndTime(Movie movie) {
    return GetMovieDuration(movie);
}

void GetMovieBox(Movie movie, Rect* box) {
    if (movie == nullptr || box == nullptr) {
        Note(paramErr);
        return;
    }
    *box = movie->box;
    Note(noErr);
}

void SetMovieBox(Movie movie, const Rect* box) {
    if (movie == nullptr || box == nullptr) {
        Note(paramErr);
        return;
    }
    // The box decides the size that UpdateMovie and GetMoviePict draw at. naturalBox stays as
    // read, so the original size can still be asked for.
    movie->box = *box;
    Note(noErr);
}

int32_t GetMovieTrackCount(Movie movie) {
    Note(movie != nullptr ? noErr : paramErr);
    if (movie == nullptr) return 0;
    // The model has to be looked at first, since a made movie is counted from its own tracks and
    // not from the streams of a file.
    return movie->model ? int32_t(movie->model->tracks.size()) : int32_t(movie->format->nb_streams);
}

Track GetMovieIndTrack(Movie movie, int32_t index) {
    Track track;
    if (movie != nullptr && index >= 1 && index <= GetMovieTrackCount(movie)) {
        track.movie = movie;
        track.index = index;
    }
    // Noted last because GetMovieTrackCount has already noted a result of its own. A failed lookup
    // is an empty track, known by its index of 0.
    Note(track.index != 0 ? noErr : paramErr);
    return track;
}

// A media is the same movie and index pair as its track, so each can stand for the other in the
// calls here.
Media GetTrackMedia(Track track) {
    return track;
}

void GetMediaHandlerDescription(Media media, OSType* mediaType, std::string* name) {
    if (const TrackModel* made = ModelTrack(media)) {
        if (mediaType != nullptr) *mediaType = made->mediaType;
        if (name != nullptr) *name = MediaHandlerName(made->mediaType);
        Note(noErr);
        return;
    }
    if (media.movie == nullptr || media.index < 1 || media.movie->format == nullptr ||
        media.index > int32_t(media.movie->format->nb_streams)) {
        Note(paramErr);
        return;
    }
    const AVStream* stream = media.movie->format->streams[media.index - 1];
    const bool video = stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
    const bool sound = stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
    // Time code comes as a plain data stream, so the stream kind alone does not tell and the
    // 'tmcd' tag decides. Streams of other kinds get media type 0.
    const bool timeCode = stream->codecpar->codec_type == AVMEDIA_TYPE_DATA &&
                          stream->codecpar->codec_tag == MKTAG('t', 'm', 'c', 'd');
    if (mediaType != nullptr)
        *mediaType = video ? kVideoMediaType : sound ? kSoundMediaType : timeCode ? kTimeCodeMediaType : 0;
    if (name != nullptr) {
        // A handler name stored in the file wins over the standard names, which fill in when there
        // is none.
        const AVDictionaryEntry* handler = av_dict_get(stream->metadata, "handler_name", nullptr, 0);
        *name = handler != nullptr ? handler->value
                                   : (video      ? "Video Media Handler"
                                      : sound    ? "Sound Media Handler"
                                      : timeCode ? "Time Code Media Handler"
                                                 : "");
    }
    Note(noErr);
}

OSErr NewGWorld(GWorldPtr* world, OSType pixelFormat, const Rect* bounds) {
    if (world == nullptr || bounds == nullptr ||
        (pixelFormat != k24BGRPixelFormat && pixelFormat != k32BGRAPixelFormat &&
         pixelFormat != k32ARGBPixelFormat))
        return Note(paramErr);
    *world = nullptr;
    const int32_t width = bounds->right - bounds->left;
    const int32_t height = bounds->bottom - bounds->top;
    if (width <= 0 || height <= 0) return Note(paramErr);
    // The test switch comes after the argument checks, so bad arguments still answer paramErr
    // while it is on.
    if (gNewGWorldFails) return Note(memFullErr);
    auto record = std::make_unique<GWorldRecord>();
    record->width = width;
    record->height = height;
    record->bytesPerPixel = pixelFormat == k24BGRPixelFormat ? 3 : 4;
    record->format = pixelFormat;
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 3 bytes take 15, which becomes 16.
    // Code that walks the rows has to step by rowBytes, not by the width.
    record->rowBytes = (width * record->bytesPerPixel + 3) & ~3;
    // Running out of memory is an answer the caller expects, so the exception is turned into
    // memFullErr here and the output stays null.
    try {
        record->pixels.assign(size_t(record->rowBytes) * size_t(height), 0);
    } catch (const std::bad_alloc&) {
        return Note(memFullErr);
    }
    *world = record.release();
    return Note(noErr);
}

OSErr NewGWorldFromPtr(GWorldPtr* world, OSType pixelFormat, const Rect* bounds, uint8_t* memory,
                       int32_t rowBytes) {
    if (world == nullptr || bounds == nullptr || memory == nullptr ||
        (pixelFormat != k24BGRPixelFormat && pixelFormat != k32BGRAPixelFormat &&
         pixelFormat != k32ARGBPixelFormat))
        return Note(paramErr);
    *world = nullptr;
    auto record = std::make_unique<GWorldRecord>();
    record->width = bounds->right - bounds->left;
    record->height = bounds->bottom - bounds->top;
    record->bytesPerPixel = pixelFormat == k24BGRPixelFormat ? 3 : 4;
    record->format = pixelFormat;
    // The caller's row length is taken without rounding, but it must hold a full row of pixels, or
    // drawing one row would run into the next.
    if (record->width <= 0 || record->height <= 0 || rowBytes < record->width * record->bytesPerPixel)
        return Note(paramErr);
    record->rowBytes = rowBytes;
    // The memory stays the caller's: it is neither copied here nor freed in the destructor, so it
    // has to outlive the buffer.
    record->external = memory;
    *world = record.release();
    return Note(noErr);
}

void DisposeGWorld(GWorldPtr world) {
    delete world;
}

bool LockPixels(GWorldPtr world) {
    if (world == nullptr) return false;
    // The lock is a plain flag and does not count: one UnlockPixels undoes however many locks came
    // before it.
    world->locked = true;
    return true;
}

void UnlockPixels(GWorldPtr world) {
    if (world != nullptr) world->locked = false;
}

namespace {

// The buffers of the pixel map records given out, so that calls taking a record find its pixels.
std::mutex gPixMapsLock;
std::map<Handle, GWorldRecord*> gPixMaps;

} // namespace

GWorldRecord::~GWorldRecord() {
    // The entry leaves the map before the handle is disposed of, so WorldOfPixMap cannot hand out
    // a buffer that is going away.
    if (pixMap != nullptr) {
        const std::lock_guard<std::mutex> hold(gPixMapsLock);
        gPixMaps.erase(pixMap);
    }
    DisposeHandle(pixMap);
}

// Null means that the handle did not come from GetGWorldPixMap or that its buffer has been
// disposed of.
GWorldRecord* WorldOfPixMap(Handle pixMap) {
    const std::lock_guard<std::mutex> hold(gPixMapsLock);
    const auto found = gPixMaps.find(pixMap);
    return found != gPixMaps.end() ? found->second : nullptr;
}

Handle GetGWorldPixMap(GWorldPtr world) {
    if (world == nullptr) return nullptr;
    // The handle is made on the first call and kept. Later calls fill the same one again, so
    // callers share it and must not dispose of it; the buffer's destructor does.
    if (world->pixMap == nullptr) {
        world->pixMap = NewHandle(kPixMapRecordSize);
        if (world->pixMap == nullptr) return nullptr;
        const std::lock_guard<std::mutex> hold(gPixMapsLock);
        gPixMaps[world->pixMap] = world;
    }
    uint8_t* record = reinterpret_cast<uint8_t*>(world->pixMap->bytes.data());
    const auto put16 = [record](int at, uint32_t value) {
        record[at] = uint8_t(value);
        record[at + 1] = uint8_t(value >> 8);
    };
    const auto put32 = [&put16](int at, uint32_t value) {
        put16(at, value & 0xFFFF);
        put16(at + 2, value >> 16);
    };
    // The field holds just 32 bits of the address. Code that needs the pixels finds the buffer
    // from the handle with WorldOfPixMap.
    put32(0, uint32_t(reinterpret_cast<uintptr_t>(world->Base())));
    // The row length takes the low 14 bits, and the top bit marks the record as a pixel map and
    // not a plain bitmap: 1920 (0x780) is stored as 0x8780.
    put16(4, uint32_t(world->rowBytes & 0x3FFF) | 0x8000);
    // The bounds follow as top, left, bottom and right, with the origin at 0, so that bottom is
    // the height and right the width.
    put16(6, 0);
    put16(8, 0);
    put16(10, uint32_t(world->height));
    put16(12, uint32_t(world->width));
    // Type 16 is direct colour: the pixels hold their colour and not a table index. Below, a pixel
    // has three components of 8 bits each, even where it takes 32 bits.
    put16(30, 16);
    put16(32, uint32_t(world->bytesPerPixel * 8));
    put16(34, 3);
    put16(36, 8);
    put32(38, world->format);
    return world->pixMap;
}

uint8_t* GetPixBaseAddr(GWorldPtr world) {
    return world != nullptr ? world->Base() : nullptr;
}

int32_t GetPixRowBytes(GWorldPtr world) {
    return world != nullptr ? world->rowBytes : 0;
}

void SetMovieGWorld(Movie movie, GWorldPtr world) {
    // Just the pointer is kept. A null world is accepted and turns UpdateMovie into a call that
    // succeeds without drawing.
    if (movie != nullptr) movie->world = world;
    Note(movie != nullptr ? noErr : paramErr);
}

OSErr PrerollMovie(Movie movie) {
    if (movie == nullptr || movie->decoder == nullptr) return Note(invalidMovie);
    return Note(movie->Rewind());
}

void SetMovieTimeValue(Movie movie, TimeValue time) {
    if (movie == nullptr) {
        Note(paramErr);
        return;
    }
    const TimeValue end = GetMovieDuration(movie);
    movie->time = time < 0 ? 0 : time > end ? end : time;
    // The clock starts over from the new time. Without this a running movie would jump back at the
    // next GetMovieTime, which reckons from startTime and startTick.
    movie->startTime = movie->time;
    movie->startTick = win32::GetTickCount64();
    Note(noErr);
}

void UpdateMovie(Movie movie) {
    if (movie == nullptr || movie->decoder == nullptr) {
        Note(invalidMovie);
        return;
    }
    if (movie->world == nullptr) {
        Note(noErr);
        return;
    }
    GWorldRecord* world = movie->world;
    // Comes before the sizes are taken from the world, so that width and height are those it has
    // after the call.
    FitWindowPort(*world);
    // The picture is drawn at the box's size, held within the buffer so that no row or column
    // falls outside it.
    const int32_t width = std::min<int32_t>(movie->box.right - movie->box.left, world->width);
    const int32_t height = std::min<int32_t>(movie->box.bottom - movie->box.top, world->height);
    const bool argb = world->format == k32ARGBPixelFormat;
    // Two layouts can be drawn into: 3-byte pixels and 32-bit ARGB. A 32-bit BGRA buffer can be
    // made with NewGWorld but is refused here.
    if ((world->bytesPerPixel != 3 && !argb) || width <= 0 || height <= 0) {
        Note(paramErr);
        return;
    }
    Note(movie->Draw(GetMovieTime(movie, nullptr), world->Base(), world->rowBytes, width, height,
                     argb ? AV_PIX_FMT_ARGB : AV_PIX_FMT_BGR24));
}

void SetMoviePlayHints(Movie movie, int32_t flags, int32_t flagsMask) {
    if (movie == nullptr) {
        Note(paramErr);
        return;
    }
    // Bits outside the mask keep their value: hints 0101 with flags 0010 and mask 0011 become
    // 0110.
    movie->playHints = (movie->playHints & ~flagsMask) | (flags & flagsMask);
    Note(noErr);
}

int32_t GetMoviePlayHintsForTesting(Movie movie) {
    return movie != nullptr ? movie->playHints : 0;
}

void MoviesTask(Movie movie, int32_t maxMilliseconds) {
    (void)movie;
    (void)maxMilliseconds;
    // There is no work to do between calls: a running movie's time is reckoned from the clock
    // whenever GetMovieTime asks for it.
    Note(noErr);
}

void SetMoviesUnresolvedForTesting(bool unresolved) {
    gUnresolvedDataRefs = unresolved;
}

void SetNewGWorldFailsForTesting(bool fails) {
    gNewGWorldFails = fails;
}

OSErr OpenMovieFile(const FSSpec* spec, int16_t* refNum, int8_t permission) {
    if (permission != fsRdPerm && permission != fsRdWrPerm) return Note(permErr);
    // The file is tested for writing before a reference is given out. A null spec skips the test
    // and is answered with paramErr by the call below.
    if (permission == fsRdWrPerm && spec != nullptr && access(spec->path.c_str(), W_OK) != 0)
        return Note(access(spec->path.c_str(), F_OK) == 0 ? permErr : fnfErr);
    const OSErr opened = OpenMovieFile(spec, refNum);
    if (opened == noErr && permission == fsRdWrPerm) {
        // The call above has released the lock by now. It has to be taken afresh, as std::mutex
        // cannot be locked twice by one thread.
        std::lock_guard<std::mutex> hold(gFilesLock);
        gWritable.insert(*refNum);
    }
    return opened;
}

OSErr NewMovieFromFile(Movie* movie, int16_t refNum, int16_t* resId, const char* resName, int16_t flags,
                       bool* dataRefWasChanged) {
    (void)resName;
    (void)flags;
    if (resId != nullptr) *resId = 0;
    if (dataRefWasChanged != nullptr) *dataRefWasChanged = false;
    // The output values are set beforehand, so they are defined even when the movie cannot be
    // read.
    return NewMovieFromFile(movie, refNum);
}

void GetMovieNaturalBoundsRect(Movie movie, Rect* box) {
    if (movie == nullptr || box == nullptr) {
        Note(paramErr);
        return;
    }
    *box = movie->naturalBox;
    Note(noErr);
}

namespace {

// Null for a movie with no file format open, for an empty track and for an index out of range.
// Callers that also serve made movies ask ModelTrack first.
const AVStream* StreamOf(Media media) {
    if (media.movie == nullptr || media.movie->format == nullptr || media.index < 1 ||
        media.index > int32_t(media.movie->format->nb_streams))
        return nullptr;
    return media.movie->format->streams[media.index - 1];
}

bool IsKind(const AVStream* stream, AVMediaType type) {
    return stream != nullptr && stream->codecpar->codec_type == type;
}

// The stream's frames per second; 0 when it states none.
double FramesPerSecond(const AVStream* stream) {
    // The average rate is preferred, with the stream's base rate as the fallback. Callers have to
    // allow for 0 before they divide by the result.
    const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    return rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
}

// The sample's format code: the container's tag when it gives one, else the code of the codec.
OSType FormatCode(const AVStream* stream) {
    // libavformat packs a tag with its first character in the lowest byte, while an OSType has it
    // in the highest, so the bytes are turned round: 'avc1' comes as 0x31637661 and leaves as
    // 0x61766331.
    const uint32_t tag = stream->codecpar->codec_tag;
    if (tag != 0)
        return OSType((tag & 0xFF) << 24 | (tag >> 8 & 0xFF) << 16 | (tag >> 16 & 0xFF) << 8 | tag >> 24);
    switch (stream->codecpar->codec_id) {
    case AV_CODEC_ID_PCM_S16BE:
    case AV_CODEC_ID_PCM_S8:
        return 0x74776F73; // 'twos'
    case AV_CODEC_ID_PCM_S16LE:
        return 0x736F7774; // 'sowt'
    case AV_CODEC_ID_PCM_U8:
        return 0x72617720; // 'raw '
    case AV_CODEC_ID_PCM_S24BE:
        return 0x696E3234; // 'in24'
    case AV_CODEC_ID_PCM_S32BE:
        return 0x696E3332; // 'in32'
    case AV_CODEC_ID_PCM_F32BE:
        return 0x666C3332; // 'fl32'
    case AV_CODEC_ID_MJPEG:
        return 0x6A706567; // 'jpeg'
    default:
        return 0;
    }
}

} // namespace

Track GetMovieIndTrackType(Movie movie, int32_t index, OSType type, int32_t flags) {
    Track track;
    if (movie == nullptr || index < 1) {
        Note(paramErr);
        return track;
    }
    const bool byCharacteristic = (flags & movieTrackCharacteristic) != 0;
    // The index counts matching tracks and not all of them: with picture, sound and picture
    // tracks, the second picture track is track 3.
    int32_t found = 0;
    const int32_t count = GetMovieTrackCount(movie);
    for (int32_t i = 1; i <= count; ++i) {
        OSType mediaType = 0;
        GetMediaHandlerDescription(Track{movie, i}, &mediaType, nullptr);
        const bool video = mediaType == kVideoMediaType;
        const bool sound = mediaType == kSoundMediaType;
        // Read movies are searched for pictures and sound only, made ones for any media type.
        const bool match =
            byCharacteristic
                ? (type == VisualMediaCharacteristic && video) || (type == AudioMediaCharacteristic && sound)
                : mediaType == type && (video || sound || movie->model != nullptr);
        if (!match || ((flags & movieTrackEnabledOnly) != 0 && !GetTrackEnabled(Track{movie, i}))) continue;
        if (++found == index) {
            track.movie = movie;
            track.index = i;
            break;
        }
    }
    // Finding nothing is no error: the answer is an empty track with noErr. It is noted after the
    // loop because the calls inside it note results of their own.
    Note(noErr);
    return track;
}

void SetTrackEnabled(Track track, bool enabled) {
    if (TrackModel* made = ModelTrack(track)) {
        made->enabled = enabled;
        Note(noErr);
        return;
    }
    if (StreamOf(track) == nullptr) {
        Note(paramErr);
        return;
    }
    track.movie->enabled[size_t(track.index) - 1] = enabled ? 1 : 0;
    Note(noErr);
}

bool GetTrackEnabled(Track track) {
    if (const TrackModel* made = ModelTrack(track)) return made->enabled;
    return StreamOf(track) != nullptr && track.movie->enabled[size_t(track.index) - 1] != 0;
}

TimeScale GetMediaTimeScale(Media media) {
    if (const TrackModel* made = ModelTrack(media)) {
        Note(noErr);
        return made->mediaScale;
    }
    const AVStream* stream = StreamOf(media);
    if (stream == nullptr) {
        Note(paramErr);
        return 0;
    }
    Note(noErr);
    // Sound counts in sample frames, so its scale is the sample rate, whatever time base the
    // container uses.
    if (IsKind(stream, AVMEDIA_TYPE_AUDIO) && stream->codecpar->sample_rate > 0)
        return stream->codecpar->sample_rate;
    // Media times are 32-bit like movie times: a picture track whose own units are too fine (or too
    // fine for its length) counts in the default scale, as the movie does.
    const int den = stream->time_base.den;
    // The length test uses the movie's duration, as ReadMovieFile does for its own scale, so a
    // picture track and its movie fall back to the default scale together.
    if (stream->time_base.num == 1 && den > 0 && den <= 1000000 &&
        media.movie->duration * den <= double(INT32_MAX))
        return den;
    return kDefaultTimeScale;
}

int32_t GetMediaSampleCount(Media media) {
    if (const TrackModel* made = ModelTrack(media)) {
        Note(noErr);
        return int32_t(std::min<int64_t>(made->SampleCount(), INT32_MAX));
    }
    const AVStream* stream = StreamOf(media);
    if (stream == nullptr) {
        Note(paramErr);
        return 0;
    }
    Note(noErr);
    // The container's own count is used when it gives one. Otherwise it is reckoned from length
    // and rate: 10 seconds at 29.97 frames a second give 299.7, rounded to 300. Without a known
    // rate the result is 0.
    if (stream->nb_frames > 0) return int32_t(std::min<int64_t>(stream->nb_frames, INT32_MAX));
    const double fps = FramesPerSecond(stream);
    const double seconds = stream->duration != AV_NOPTS_VALUE
                               ? double(stream->duration) * av_q2d(stream->time_base)
                               : media.movie->duration;
    return int32_t(std::lround(seconds * fps));
}

namespace {

// Media time units of one picture, for constant-rate pictures.
double SampleUnits(Media media) {
    // The stream must exist, which the two callers check first. At 48 frames a second in a scale
    // of 600 a picture lasts 12.5 units; with no known rate it counts as 1, which keeps the
    // callers from dividing by zero.
    const AVStream* stream = StreamOf(media);
    const double fps = FramesPerSecond(stream);
    return fps > 0.0 ? GetMediaTimeScale(media) / fps : 1.0;
}

// The start of picture sample `number` in whole media units (`units` a sample, rarely a whole
// number): every sample ends where the next one starts, so that a walk from a sample's end finds the
// next sample and never the same one again.
int64_t SampleStart(int64_t number, double units) {
    // With 12.5 units a sample the starts are 0, 13, 25 and 38, so the lengths alternate between
    // 13 and 12 and no rounding error builds up. The cap at 2 to the power 62 keeps the value
    // within 64 bits.
    return std::llround(std::min(double(number) * units, 0x1p62));
}

// A start or duration as a 32-bit media time.
TimeValue MediaTimeOf(int64_t value) {
    return TimeValue(std::clamp<int64_t>(value, 0, INT32_MAX));
}

} // namespace

void SampleNumToMediaTime(Media media, int32_t sampleNum, TimeValue* mediaTime, TimeValue* sampleDuration) {
    if (StreamOf(media) == nullptr) {
        Note(paramErr);
        return;
    }
    const double units = SampleUnits(media);
    // Numbers count from 0 here and negative ones are taken as 0. Widening to 64 bits lets number
    // + 1 below go past the largest 32-bit value.
    const int64_t number = std::max(sampleNum, 0);
    const int64_t start = SampleStart(number, units);
    if (mediaTime != nullptr) *mediaTime = MediaTimeOf(start);
    // The length is the distance between two rounded starts and not the rounded unit length: at
    // 12.5 units, sample 1 starts at 13 and lasts 12.
    if (sampleDuration != nullptr) *sampleDuration = MediaTimeOf(SampleStart(number + 1, units) - start);
    Note(noErr);
}

void MediaTimeToSampleNum(Media media, TimeValue mediaTime, int32_t* sampleNum, TimeValue* sampleTime,
                          TimeValue* sampleDuration) {
    if (StreamOf(media) == nullptr) {
        Note(paramErr);
        return;
    }
    const double units = SampleUnits(media);
    const int64_t time = std::max(mediaTime, 0);
    // The last sample starting at or before the time: the one whose rounded start is not past it. The
    // estimate is then checked against the starts themselves (a step or two at most). A file's units
    // can make the number pass 32 bits: it is held at the last sample number there is.
    int64_t number = int64_t(std::clamp(std::floor((double(time) + 0.5) / units), 0.0, double(INT32_MAX)));
    // At 12.5 units a sample, time 12 is first estimated as sample 1, (12 + 0.5) / 12.5. That
    // sample starts at 13, past the time, so this steps back to sample 0.
    for (int step = 0; step < 4 && number > 0 && SampleStart(number, units) > time; ++step) --number;
    // The opposite correction, for an estimate that came out too low. The bound on number keeps it
    // at a value the 32-bit output can hold.
    for (int step = 0; step < 4 && number < INT32_MAX && SampleStart(number + 1, units) <= time; ++step)
        ++number;
    const int64_t start = SampleStart(number, units);
    if (sampleNum != nullptr) *sampleNum = int32_t(number);
    if (sampleTime != nullptr) *sampleTime = MediaTimeOf(start);
    if (sampleDuration != nullptr) *sampleDuration = MediaTimeOf(SampleStart(number + 1, units) - start);
    Note(noErr);
}

void GetMediaSampleDescription(Media media, int32_t index, ImageDescription* description) {
    const AVStream* stream = StreamOf(media);
    if (stream == nullptr || description == nullptr) {
        Note(paramErr);
        return;
    }
    *description = ImageDescription();
    // An index other than 1, or a stream of another kind, leaves the description blank and still
    // notes noErr, so callers tell by the fields and not by the error.
    if (index == 1 && IsKind(stream, AVMEDIA_TYPE_VIDEO)) {
        description->cType = FormatCode(stream);
        if (description->cType == 0) description->cType = 0x76696465; // 'vide'
        description->width = int16_t(stream->codecpar->width);
        description->height = int16_t(stream->codecpar->height);
        description->depth = 24;
    }
    Note(noErr);
}

void GetMediaSampleDescription(Media media, int32_t index, SoundDescription* description) {
    const AVStream* stream = StreamOf(media);
    if (stream == nullptr || description == nullptr) {
        Note(paramErr);
        return;
    }
    *description = SoundDescription();
    if (index == 1 && IsKind(stream, AVMEDIA_TYPE_AUDIO)) {
        description->dataFormat = FormatCode(stream);
        if (description->dataFormat == 0) description->dataFormat = 0x736F756E; // 'soun'
        description->numChannels = int16_t(stream->codecpar->ch_layout.nb_channels);
        // Compressed sound (fewer bits than a byte a sample, or none stated) decodes to 16 bits.
        const int bits = av_get_bits_per_sample(stream->codecpar->codec_id);
        // Codecs of 8 bits a sample and up report their own size, so 24-bit sound says 24.
        description->sampleSize = int16_t(bits >= 8 ? bits : 16);
        // The rate is a 16.16 fixed-point number: 44100 (0xAC44) is stored as 0xAC440000.
        description->sampleRate = uint32_t(stream->codecpar->sample_rate) << 16;
    }
    Note(noErr);
}

namespace {

// Neither this nor the helpers below check bounds; the caller must have sized the bytes first.
void PutLE(std::vector<char>& bytes, size_t at, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bytes[at + size_t(i)] = char(value >> (8 * i) & 0xFF);
}
void PutBE32(std::vector<char>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char(value >> (24 - 8 * i) & 0xFF);
}
uint32_t GetLE32(const std::vector<char>& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | uint8_t(bytes[at + size_t(i)]);
    return value;
}
uint32_t GetBE32(const std::vector<char>& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | uint8_t(bytes[at + size_t(i)]);
    return value;
}

} // namespace

OSErr GetMediaSampleDescription(Media media, int32_t index, Handle description) {
    const AVStream* stream = StreamOf(media);
    // Tracks of made movies have no stream unless a file is open behind the movie, and are then
    // answered with paramErr. A stream has just the one description, so index 1 is the sole one
    // accepted.
    if (stream == nullptr || description == nullptr || index != 1) return Note(paramErr);
    std::vector<char>& bytes = description->bytes;
    if (IsKind(stream, AVMEDIA_TYPE_VIDEO)) {
        ImageDescription image;
        GetMediaSampleDescription(media, index, &image);
        const AVRational spacing = stream->sample_aspect_ratio;
        const bool aspect = spacing.num > 0 && spacing.den > 0;
        // A stated pixel aspect adds one 16-byte atom after the fixed fields. The total goes into
        // the size field, which GetImageDescriptionExtension uses as the end of its walk.
        const size_t size = size_t(kImageDescriptionBytes) + (aspect ? 16 : 0);
        bytes.assign(size, 0);
        // The fixed fields are little-endian, the memory order that FileDescription expects when
        // such a description is handed to a made movie.
        PutLE(bytes, 0, uint32_t(size), 4);
        PutLE(bytes, 4, image.cType, 4);
        PutLE(bytes, 14, 1, 2);
        PutLE(bytes, 32, uint16_t(image.width), 2);
        PutLE(bytes, 34, uint16_t(image.height), 2);
        // Both resolutions are 72 dots an inch in 16.16 fixed point.
        PutLE(bytes, 36, 72u << 16, 4);
        PutLE(bytes, 40, 72u << 16, 4);
        PutLE(bytes, 48, 1, 2);
        const AVCodecDescriptor* codec = avcodec_descriptor_get(stream->codecpar->codec_id);
        const std::string name = codec != nullptr ? codec->name : "";
        // The name field is 32 bytes long: a length byte and up to 31 characters. A longer codec
        // name is cut so that it does not run into the depth at offset 82.
        const size_t length = std::min<size_t>(name.size(), 31);
        bytes[50] = char(length);
        std::memcpy(bytes.data() + 51, name.data(), length);
        PutLE(bytes, 82, uint16_t(image.depth), 2);
        PutLE(bytes, 84, 0xFFFF, 2);
        if (aspect) {
            // The extension is a complete atom and big-endian, unlike the fields before it: its
            // size of 16, its type, then the horizontal and vertical spacing.
            PutBE32(bytes, 86, 16);
            PutBE32(bytes, 90, kPixelAspectExtension);
            PutBE32(bytes, 94, uint32_t(spacing.num));
            PutBE32(bytes, 98, uint32_t(spacing.den));
        }
        return Note(noErr);
    }
    if (IsKind(stream, AVMEDIA_TYPE_AUDIO)) {
        SoundDescription sound;
        GetMediaSampleDescription(media, index, &sound);
        const AVCodecParameters* par = stream->codecpar;
        const int packetFrames = PacketFramesOf(par);
        // More than one frame to a packet means compressed sound, which needs the version 1 layout
        // with its four extra sizes; other sound gets the shorter version 0.
        const bool packets = packetFrames > 1;
        const int32_t size = packets ? kSoundDescriptionV1Bytes : kSoundDescriptionBytes;
        bytes.assign(size_t(size), 0);
        PutLE(bytes, 0, uint32_t(size), 4);
        PutLE(bytes, 4, sound.dataFormat, 4);
        PutLE(bytes, 14, 1, 2);
        PutLE(bytes, 24, uint16_t(sound.numChannels), 2);
        PutLE(bytes, 26, uint16_t(sound.sampleSize), 2);
        PutLE(bytes, 32, sound.sampleRate, 4);
        if (packets) {
            const int channels = std::max(1, int(sound.numChannels));
            // The version has to agree with the size chosen above: FileDescription converts the
            // four fields from offset 36 on just when it reads 1 here.
            PutLE(bytes, 16, 1, 2);
            PutLE(bytes, 36, uint32_t(packetFrames), 4);
            // block_align covers all channels of a packet, so a stereo block of 68 bytes gives 34
            // for each channel. The channel count was held at 1 or more to make the division
            // possible.
            PutLE(bytes, 40, uint32_t(par->block_align / channels), 4);
            PutLE(bytes, 44, uint32_t(par->block_align), 4);
            PutLE(bytes, 48, 2, 4);
        }
        return Note(noErr);
    }
    return Note(paramErr);
}

OSErr GetImageDescriptionExtension(Handle description, Handle* extension, OSType type, int32_t index) {
    // Cleared before the checks, so the caller finds null after every failure. The errors of this
    // call are returned but not noted for GetMoviesError.
    if (extension != nullptr) *extension = nullptr;
    if (description == nullptr || extension == nullptr || index < 1) return paramErr;
    const std::vector<char>& bytes = description->bytes;
    if (bytes.size() < size_t(kImageDescriptionBytes)) return paramErr;
    // The atoms end where the description's own size says, never past the handle.
    const size_t end = std::min<size_t>(GetLE32(bytes, 0), bytes.size());
    size_t at = size_t(kImageDescriptionBytes);
    int32_t found = 0;
    while (at + 8 <= end) {
        const uint32_t size = GetBE32(bytes, at);
        // A size below 8 would keep the walk in place or send it into the atom's own header, and
        // one past the end would read outside the description. Either ends the search as if
        // nothing more were there.
        if (size < 8 || size > end - at) break;
        // The index counts atoms of the wanted type alone, because found goes up just when the
        // type has matched.
        if (GetBE32(bytes, at + 4) == type && ++found == index) {
            // The caller gets a copy of the contents without the 8-byte header, to dispose of
            // itself: a 16-byte pixel aspect atom gives an 8-byte handle.
            Handle copy = NewHandle(int32_t(size - 8));
            if (copy == nullptr) return memFullErr;
            std::memcpy(copy->bytes.data(), bytes.data() + at + 8, size - 8);
            *extension = copy;
            return noErr;
        }
        at += size;
    }
    return noSuchExtension;
}

TimeValue GetTrackDuration(Track track) {
    if (const TrackModel* made = ModelTrack(track)) {
        Note(noErr);
        // A made track is as long as its edits make it, gaps included; its media may be longer or
        // shorter than that, and GetMediaDuration tells its length.
        return ModelTrackDuration(*made, track.movie->scale);
    }
    const AVStream* stream = StreamOf(track);
    if (stream == nullptr) {
        Note(paramErr);
        return 0;
    }
    Note(noErr);
    const double seconds = stream->duration != AV_NOPTS_VALUE
                               ? double(stream->duration) * av_q2d(stream->time_base)
                               : track.movie->duration;
    // The result counts in the movie's scale, whereas GetMediaDuration uses the media's: 2 seconds
    // of 44100 Hz sound in a movie of scale 600 are 1200 here and 88200 there.
    return TimeValue(std::lround(std::min(seconds * track.movie->scale, double(INT32_MAX))));
}

TimeValue GetMediaDuration(Media media) {
    if (const TrackModel* made = ModelTrack(media)) {
        Note(noErr);
        return TimeValue(std::min<int64_t>(made->MediaDuration(), INT32_MAX));
    }
    const AVStream* stream = StreamOf(media);
    if (stream == nullptr) {
        Note(paramErr);
        return 0;
    }
    const double seconds = stream->duration != AV_NOPTS_VALUE
                               ? double(stream->duration) * av_q2d(stream->time_base)
                               : media.movie->duration;
    const TimeScale scale = GetMediaTimeScale(media);
    // Noted after GetMediaTimeScale, which notes a result too.
    Note(noErr);
    return TimeValue(std::lround(std::min(seconds * scale, double(INT32_MAX))));
}

OSErr GetMovieDefaultDataRef(Movie movie, Handle* dataRef, OSType* dataRefType) {
    if (movie == nullptr) return Note(paramErr);
    if (dataRef != nullptr) *dataRef = nullptr;
    // A made movie's samples go to its data file: the reference holds that file's path.
    if (movie->model && !movie->model->dataPath.empty() && dataRef != nullptr) {
        // The handle holds the path's bytes without a closing zero, so its size is the path's
        // length. It is a new one on each call and the caller's to dispose of.
        const std::string& path = movie->model->dataPath;
        *dataRef = NewHandle(int32_t(path.size()));
        if (*dataRef == nullptr) return Note(memFullErr);
        std::memcpy((*dataRef)->bytes.data(), path.data(), path.size());
    }
    if (dataRefType != nullptr) *dataRefType = rAliasType;
    return Note(noErr);
}

TimeValue GetMovieTime(Movie movie, void* currentTime) {
    (void)currentTime;
    if (movie == nullptr) {
        Note(paramErr);
        return 0;
    }
    // The time is worked out when asked for: what it was at the start, plus the elapsed seconds
    // times rate and scale. Starting from 600 at rate 1 and scale 600, half a second later gives
    // 900.
    if (movie->running) {
        const double elapsed = double(win32::GetTickCount64() - movie->startTick) / 1000.0;
        const double now = movie->startTime + movie->rate * elapsed * movie->scale;
        const TimeValue end = GetMovieDuration(movie);
        // The time stops at either end, but running stays set, so a movie that has played out
        // still reports its rate until StopMovie.
        movie->time = now <= 0.0 ? 0 : now >= end ? end : TimeValue(now);
    }
    Note(noErr);
    return movie->time;
}

void SetMoviePreferredRate(Movie movie, Fixed rate) {
    // A movie already running keeps its speed; the new value is taken up by the next StartMovie.
    if (movie != nullptr) movie->preferredRate = rate;
    Note(movie != nullptr ? noErr : paramErr);
}

Fixed GetMoviePreferredRate(Movie movie) {
    Note(movie != nullptr ? noErr : paramErr);
    return movie != nullptr ? movie->preferredRate : 0;
}

Fixed GetMovieRate(Movie movie) {
    Note(movie != nullptr ? noErr : paramErr);
    // A stopped movie has rate 0 whatever its preferred rate. The running rate is turned back into
    // 16.16 fixed point, where normal speed is 65536.
    return movie != nullptr && movie->running ? Fixed(std::lround(movie->rate * 65536.0)) : 0;
}

void StartMovie(Movie movie) {
    if (movie == nullptr) {
        Note(paramErr);
        return;
    }
    // The present time must be read before the tick and rate are replaced, since GetMovieTime
    // still needs the old ones. That way starting a movie that is already running goes on from
    // where it is.
    movie->startTime = GetMovieTime(movie, nullptr);
    movie->startTick = win32::GetTickCount64();
    movie->rate = movie->preferredRate / 65536.0;
    movie->running = true;
    Note(noErr);
}

void StopMovie(Movie movie) {
    if (movie == nullptr) {
        Note(paramErr);
        return;
    }
    // The time is fixed while running is still set; once that is cleared, GetMovieTime returns the
    // stored value as it stands.
    movie->time = GetMovieTime(movie, nullptr);
    movie->running = false;
    movie->rate = 0.0;
    Note(noErr);
}

void GoToBeginningOfMovie(Movie movie) {
    SetMovieTimeValue(movie, 0);
}

bool IsMovieDone(Movie movie) {
    if (movie == nullptr) return true;
    const TimeValue now = GetMovieTime(movie, nullptr);
    // Direction decides which end counts as done, and a stopped movie is judged by the rate it
    // would start with. At time 0 a movie with a negative preferred rate is done, while one with a
    // positive rate is not, unless its duration is 0.
    const bool backwards = movie->running ? movie->rate < 0.0 : movie->preferredRate < 0;
    return backwards ? now <= 0 : now >= GetMovieDuration(movie);
}

struct PictureRecord {
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowBytes = 0;
    std::vector<uint8_t> rows; // 24-bit blue, green, red, top row first
};

PicHandle GetMoviePict(Movie movie, TimeValue time) {
    if (movie == nullptr || movie->decoder == nullptr) {
        Note(invalidMovie);
        return nullptr;
    }
    // The unique_ptr frees the picture when drawing fails; on success it passes to the caller, who
    // frees it with KillPicture.
    auto picture = std::make_unique<PictureRecord>();
    picture->width = movie->box.right - movie->box.left;
    picture->height = movie->box.bottom - movie->box.top;
    if (picture->width <= 0 || picture->height <= 0) {
        Note(paramErr);
        return nullptr;
    }
    // Rows are padded to 4 bytes, which is also what a DIB requires, so PictureToPackedDIB can
    // copy them whole.
    picture->rowBytes = (picture->width * 3 + 3) & ~3;
    picture->rows.assign(size_t(picture->rowBytes) * size_t(picture->height), 0);
    const OSErr rc =
        movie->Draw(time, picture->rows.data(), picture->rowBytes, picture->width, picture->height);
    if (Note(rc) != noErr) return nullptr;
    return picture.release();
}

void KillPicture(PicHandle picture) {
    delete picture;
}

Handle PictureToPackedDIB(PicHandle picture) {
    if (picture == nullptr) return nullptr;
    // The padded rows follow directly after the 40-byte header, as 24-bit pixels need no colour
    // table.
    const size_t image = size_t(picture->rowBytes) * size_t(picture->height);
    Handle dib = NewHandle(int32_t(40 + image));
    if (dib == nullptr) return nullptr;
    std::vector<char>& bytes = dib->bytes;
    PutLE(bytes, 0, 40, 4);
    PutLE(bytes, 4, uint32_t(picture->width), 4);
    PutLE(bytes, 8, uint32_t(picture->height), 4);
    PutLE(bytes, 12, 1, 2);
    PutLE(bytes, 14, 24, 2);
    // The row loop after this turns the picture over: of 3 rows, the top one goes to position 2,
    // at the end of the image.
    PutLE(bytes, 20, uint32_t(image), 4);
    // Bottom-up rows, as a DIB with a positive height keeps them.
    for (int32_t y = 0; y < picture->height; ++y)
        std::memcpy(bytes.data() + 40 + size_t(picture->height - 1 - y) * size_t(picture->rowBytes),
                    picture->rows.data() + size_t(y) * size_t(picture->rowBytes), size_t(picture->rowBytes));
    return dib;
}

void SetMovieProgressProc(Movie movie, MovieProgressProcPtr proc, int32_t refcon) {
    if (movie == nullptr) {
        Note(paramErr);
        return;
    }
    // The procedure and its value are just stored with the movie here; nothing is called yet.
    movie->progressProc = proc;
    movie->progressRefcon = refcon;
    Note(noErr);
}

} // namespace qt
