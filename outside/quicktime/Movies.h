// QuickTime stand-in: the Movie Toolbox subset the engine calls (movie files and movies, time scale and
// range, display box, tracks with their handler names, offscreen 24-bit picture buffers, drawing the
// movie's picture at a movie time), over FFmpeg's demuxers, decoders and scaler.
#pragma once

#include "outside/quicktime/Memory.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qt {

using OSErr = int32_t;
using OSType = uint32_t;
using TimeValue = int32_t;
using TimeScale = int32_t;

inline constexpr OSErr noErr = 0;
// The file does not exist.
inline constexpr OSErr fnfErr = -43;
// A parameter was null or out of range.
inline constexpr OSErr paramErr = -50;
// Memory for a buffer could not be had.
inline constexpr OSErr memFullErr = -108;
// The file is no movie this stand-in can read, or has no picture.
inline constexpr OSErr invalidMovie = -2010;
// A movie file reference that is not open.
inline constexpr OSErr badMovieFileRef = -2016;
// A picture could not be decoded or drawn.
inline constexpr OSErr badImageDescription = -2001;
// A movie refers to media that cannot be found.
inline constexpr OSErr couldNotResolveDataRef = -2000;
// A file permission other than reading.
inline constexpr OSErr permErr = -54;

// File permissions.
inline constexpr int8_t fsRdPerm = 1;
inline constexpr int8_t fsRdWrPerm = 3;
// NewMovieFromFile flags.
inline constexpr int16_t newMovieActive = 1;
inline constexpr int16_t newMovieDontAskUnresolvedDataRefs = 4;
// GetMovieIndTrackType flags: search by media type, by characteristic, among enabled tracks only.
inline constexpr int32_t movieTrackMediaType = 1;
inline constexpr int32_t movieTrackCharacteristic = 2;
inline constexpr int32_t movieTrackEnabledOnly = 4;
// Track characteristics.
inline constexpr OSType VisualMediaCharacteristic = 0x65796573; // 'eyes'
inline constexpr OSType AudioMediaCharacteristic = 0x65617273;  // 'ears'
// The data reference type of a movie in a file.
inline constexpr OSType rAliasType = 0x616C6973; // 'alis'
// Progress messages and the one operation reported.
inline constexpr int16_t movieProgressOpen = 0;
inline constexpr int16_t movieProgressUpdatePercent = 1;
inline constexpr int16_t movieProgressClose = 2;
inline constexpr int16_t progressOpFlatten = 1;

// Handler types of track media.
inline constexpr OSType kVideoMediaType = 0x76696465;    // 'vide'
inline constexpr OSType kSoundMediaType = 0x736F756E;    // 'soun'
inline constexpr OSType kTimeCodeMediaType = 0x746D6364; // 'tmcd'
// 24-bit pixels blue, green, red.
inline constexpr OSType k24BGRPixelFormat = 0x32344247; // '24BG'
// 32-bit pixels blue, green, red, alpha.
inline constexpr OSType k32BGRAPixelFormat = 0x42475241; // 'BGRA'
// QuickTime's own 32-bit pixels: alpha, red, green, blue in memory order.
inline constexpr OSType k32ARGBPixelFormat = 32;

// What a picture's sample is (empty: cType 0). Depths: 16, 24 or 32 for colour pictures, 32 + bits for
// grey ones (40 for 8-bit grey).
struct ImageDescription {
    OSType cType = 0;
    int16_t width = 0;
    int16_t height = 0;
    int16_t depth = 0;
};

// What a sound sample is (empty: dataFormat 0); the rate is 16.16 fixed point.
struct SoundDescription {
    OSType dataFormat = 0;
    int16_t numChannels = 0;
    int16_t sampleSize = 0;
    UnsignedFixed sampleRate = 0;
};

// Rectangles: top, left, bottom, right.
struct Rect {
    int16_t top = 0;
    int16_t left = 0;
    int16_t bottom = 0;
    int16_t right = 0;
};

// A file named by its host path.
struct FSSpec {
    std::string path;
};

struct MovieRecord;
struct GWorldRecord;
struct PictureRecord;
// A picture taken from a movie.
using PicHandle = PictureRecord*;
using Movie = MovieRecord*;
using GWorldPtr = GWorldRecord*;
// A track is its 1-based index within its movie; a media is the track's.
struct Track {
    Movie movie = nullptr;
    int32_t index = 0;
};
using Media = Track;

// The error of the last movie call on this thread, noErr after a success.
OSErr GetMoviesError();

// The file of a host path or a Windows path (drive letters as the file stand-in maps them); fnfErr
// when the path names no file (the FSSpec then names the file to be made when its folder
// exists, as CreateMovieFile takes it); paramErr for null arguments.
OSErr NativePathNameToFSSpec(const char* path, FSSpec* spec);
// Opens the file for reading; refNum identifies it until CloseMovieFile.
OSErr OpenMovieFile(const FSSpec* spec, int16_t* refNum);
OSErr CloseMovieFile(int16_t refNum);
// A movie of the open file: invalidMovie when the file holds nothing this stand-in reads. Decoding runs
// on the caller's thread only (one decoder thread).
OSErr NewMovieFromFile(Movie* movie, int16_t refNum);
// Frees the movie; null is allowed.
void DisposeMovie(Movie movie);

// Time units per second: those of the picture track when it counts in whole units per second (at
// most 1,000,000), else 600; 0 for null.
TimeScale GetMovieTimeScale(Movie movie);
// In time units, rounded to the nearest.
TimeValue GetMovieDuration(Movie movie);
// The first and last movie time of the picture (0 and the duration).
TimeValue GetMovieBeginTime(Movie movie);
TimeValue GetMovieEndTime(Movie movie);
// The picture's size as (0, 0, height, width); all 0 for a movie without picture.
void GetMovieBox(Movie movie, Rect* box);
// The size the picture is drawn at.
void SetMovieBox(Movie movie, const Rect* box);

int32_t GetMovieTrackCount(Movie movie);
// index from 1; an index out of range gives a track with index 0.
Track GetMovieIndTrack(Movie movie, int32_t index);
Media GetTrackMedia(Track track);
// The media's type ('vide', 'soun', 'tmcd', else 0) and its handler's name.
void GetMediaHandlerDescription(Media media, OSType* mediaType, std::string* name);

// A buffer of bounds' size in the pixel format ('24BG', 'BGRA' or 32-bit ARGB); rows top first, each
// padded to 4 bytes. paramErr for another format or empty bounds, memFullErr when it cannot be
// allocated. Movies draw into '24BG' and ARGB buffers (alpha 255).
OSErr NewGWorld(GWorldPtr* world, OSType pixelFormat, const Rect* bounds);
// A buffer over the caller's memory (rows top first, rowBytes apart), which must outlive it.
OSErr NewGWorldFromPtr(GWorldPtr* world, OSType pixelFormat, const Rect* bounds, uint8_t* memory,
                       int32_t rowBytes);
void DisposeGWorld(GWorldPtr world);
// Test switch: NewGWorld answers memFullErr, as when the buffer cannot be allocated.
void SetNewGWorldFailsForTesting(bool fails);
bool LockPixels(GWorldPtr world);
void UnlockPixels(GWorldPtr world);
uint8_t* GetPixBaseAddr(GWorldPtr world);
int32_t GetPixRowBytes(GWorldPtr world);
// The buffer's pixel map record in a handle the buffer owns (null for a null buffer), little-endian
// as QuickTime lays it out: the low 32 bits of the base address at byte 0, the row bytes with the
// pixel-map flag 0x8000 at byte 4, the bounds (top, left, bottom, right) at byte 6, pixel type 16 at
// byte 30, pixel size 24 or 32 at byte 32, 3 components of 8 bits at bytes 34 and 36, the pixel
// format at byte 38; 50 bytes. The record is rewritten at each call.
inline constexpr int32_t kPixMapRecordSize = 50;
Handle GetGWorldPixMap(GWorldPtr world);

// Where the movie draws (null: nowhere).
void SetMovieGWorld(Movie movie, GWorldPtr world);
// Prepares decoding from the movie's start.
OSErr PrerollMovie(Movie movie);
// Sets the movie time (clamped to the movie's range).
void SetMovieTimeValue(Movie movie, TimeValue time);
// Test switch: NewMovieFromFile answers couldNotResolveDataRef for every file, as for a movie whose
// media lies in files that are gone.
void SetMoviesUnresolvedForTesting(bool unresolved);

// OpenMovieFile with a permission: fsRdPerm, or fsRdWrPerm for a file that can be written (permErr
// otherwise), which UpdateMovieResource needs.
OSErr OpenMovieFile(const FSSpec* spec, int16_t* refNum, int8_t permission);
// NewMovieFromFile with the resource id (0), name (unused), flags (every movie is active and never
// asks about data references) and whether a reference was changed (false).
OSErr NewMovieFromFile(Movie* movie, int16_t refNum, int16_t* resId, const char* resName, int16_t flags,
                       bool* dataRefWasChanged);
// The picture's own size (0, 0, height, width), whatever the box was set to.
void GetMovieNaturalBoundsRect(Movie movie, Rect* box);
// The index-th (from 1) track of the media type or characteristic ('eyes': pictures, 'ears': sound),
// enabled ones only with movieTrackEnabledOnly; index 0 when there is none.
Track GetMovieIndTrackType(Movie movie, int32_t index, OSType type, int32_t flags);
void SetTrackEnabled(Track track, bool enabled);
bool GetTrackEnabled(Track track);
// Media time units per second: the sound's sample rate, else the track's own units.
TimeScale GetMediaTimeScale(Media media);
int32_t GetMediaSampleCount(Media media);
// Pictures are taken as constant-rate; sample numbers count from 0 at media time 0, as frame
// positions do.
void SampleNumToMediaTime(Media media, int32_t sampleNum, TimeValue* mediaTime, TimeValue* sampleDuration);
void MediaTimeToSampleNum(Media media, TimeValue mediaTime, int32_t* sampleNum, TimeValue* sampleTime,
                          TimeValue* sampleDuration);
// Sample description 1 of a picture (sound) track; an empty one for another index or kind of track.
void GetMediaSampleDescription(Media media, int32_t index, ImageDescription* description);
void GetMediaSampleDescription(Media media, int32_t index, SoundDescription* description);
// Sample description `index` (from 1) of the media in the handle (resized to it), laid out as QuickTime
// keeps it in memory, its fields little-endian. A picture's: size 86 plus its extensions at 0, the
// compression type at 4, the data reference index 1 at 14, width and height at 32 and 34, 72 dpi as
// 16.16 at 36 and 40, frame count 1 at 48, the compressor name with a leading length byte at 50, depth
// 24 at 82 and colour table -1 at 84; then its extensions as atoms (big-endian size and type): 'pasp'
// with the container's pixel spacing (two big-endian 32-bit terms) when the file states one. A sound's:
// size 36 at 0, format at 4, data reference index 1 at 14, channels at 24, sample size at 26, the rate
// as 16.16 at 32; sound stored in packets of several frames (IMA and the like) has a version-1
// description of 52 bytes: version 1 at 16, then sample frames a packet at 36, bytes a packet of one
// channel at 40, of every channel at 44 and 2 bytes a decoded sample at 48. paramErr for a null handle,
// an index other than 1 or a track of another kind.
inline constexpr int32_t kImageDescriptionBytes = 86;
inline constexpr int32_t kSoundDescriptionBytes = 36;
inline constexpr int32_t kSoundDescriptionV1Bytes = 52;
inline constexpr OSType kPixelAspectExtension = 0x70617370; // 'pasp'
OSErr GetMediaSampleDescription(Media media, int32_t index, Handle description);
// A copy of the index-th (from 1) extension of the type of a picture description (its payload, without
// the atom's size and type) in a new handle; -2026 (no such extension) when there is none, paramErr for
// a handle that holds no picture description.
inline constexpr OSErr noSuchExtension = -2026;
OSErr GetImageDescriptionExtension(Handle description, Handle* extension, OSType type, int32_t index);
// The track's length in movie units (its stream's, rounded to the nearest); 0 for a null track.
TimeValue GetTrackDuration(Track track);
// The media's length in its own units (its stream's, rounded to the nearest); 0 for a null media.
TimeValue GetMediaDuration(Media media);
// A movie opened from a file refers to it by an alias: no handle, type 'alis'.
OSErr GetMovieDefaultDataRef(Movie movie, Handle* dataRef, OSType* dataRefType);

// Playback: the movie time runs from where it was at the rate given by StartMovie (the preferred rate),
// measured on the kernel stand-in's tick count, and stays within 0 and the duration.
TimeValue GetMovieTime(Movie movie, void* currentTime);
void SetMoviePreferredRate(Movie movie, Fixed rate);
Fixed GetMoviePreferredRate(Movie movie);
// The rate the movie runs at: 0 when stopped.
Fixed GetMovieRate(Movie movie);
void StartMovie(Movie movie);
void StopMovie(Movie movie);
void GoToBeginningOfMovie(Movie movie);
// The movie time is at the end (at the start for a backward rate).
bool IsMovieDone(Movie movie);

// The picture shown at the movie time, at the movie box's size; null (GetMoviesError) when there is
// none. KillPicture frees it.
PicHandle GetMoviePict(Movie movie, TimeValue time);
void KillPicture(PicHandle picture);
// The picture as a packed DIB (40-byte header, 24-bit bottom-up rows padded to 4 bytes) in a new
// handle; null when it cannot be made.
Handle PictureToPackedDIB(PicHandle picture);

// Called while a movie is flattened into a handle (PutMovieIntoTypedHandle).
using MovieProgressProcPtr = OSErr (*)(Movie movie, int16_t message, int16_t whatOperation, Fixed percentDone,
                                       int32_t refcon);
void SetMovieProgressProc(Movie movie, MovieProgressProcPtr proc, int32_t refcon);

// Playback hints (kept, as the movie's; this stand-in draws the same whatever they are).
void SetMoviePlayHints(Movie movie, int32_t flags, int32_t flagsMask);
int32_t GetMoviePlayHintsForTesting(Movie movie);
// Gives the movies time to do their work: nothing here, every call runs at once.
void MoviesTask(Movie movie, int32_t maxMilliseconds);

// Draws the picture shown at the movie time (the last frame starting at or before it) into the movie's
// buffer, scaled to the movie box. The error goes to GetMoviesError.
void UpdateMovie(Movie movie);

} // namespace qt

namespace qt {

// A 64-bit value as two 32-bit words, low word first.
struct wide {
    uint32_t lo = 0;
    int32_t hi = 0;
};

// GetMediaSampleReference's sample flags: the sample is no sync sample.
inline constexpr int16_t mediaSampleNotSync = 1;

// One sample of a media as it lies in its file.
struct QTSample64ReferenceRecord {
    wide dataOffset;
    int32_t dataSize = 0;
    TimeValue durationPerSample = 0;
    int32_t numberOfSamples = 0;
    int16_t sampleFlags = 0;
};

// The picture sample shown at the media time, as the file's index gives it: its byte offset and
// size, start time and duration in media units, description index 1, one sample, and its flags. A
// sample whose offset does not fit 32 bits cannot be given here (paramErr, as for a time outside the
// media, a null media or a media that is no picture track). Every output may be null; maxNumberOfSamples
// is at least 1 (more are never given). The description handle is not filled.
OSErr GetMediaSampleReference(Media media, int32_t* dataOffset, int32_t* size, TimeValue time,
                              TimeValue* sampleTime, TimeValue* durationPerSample, Handle sampleDescription,
                              int32_t* sampleDescriptionIndex, int32_t maxNumberOfSamples,
                              int32_t* numberOfSamples, int16_t* sampleFlags);
// The same with 64-bit offsets: at most maxNumberOfEntries records (one here) into the table.
OSErr GetMediaSampleReferences64(Media media, TimeValue time, TimeValue* sampleDescriptionDuration,
                                 Handle sampleDescription, int32_t* sampleDescriptionIndex,
                                 int32_t maxNumberOfEntries, int32_t* actualNumberOfEntries,
                                 QTSample64ReferenceRecord* table);
// GetMediaNextInterestingTime flags: samples, sync samples, and the time itself counting when it is
// a sample's start.
inline constexpr int16_t nextTimeMediaSample = 1;
inline constexpr int16_t nextTimeSyncSample = 8;
inline constexpr int16_t nextTimeEdgeOK = 0x4000;
// The start (media time) and duration of the next picture sample (sync sample) after the time, or at it
// with nextTimeEdgeOK, searching forward for a positive rate and backward otherwise; -1 when there is
// none.
void GetMediaNextInterestingTime(Media media, int16_t flags, TimeValue time, Fixed rate,
                                 TimeValue* interestingTime, TimeValue* interestingDuration);

// The bytes of the picture sample shown at the media time into the handle (resized to them), with its
// size, start, duration and flags as GetMediaSampleReference gives them; maxSizeToGrow 0 lets the
// handle take any size, else a larger sample answers paramErr. A sample that lies beyond the file's
// end answers paramErr too.
OSErr GetMediaSample(Media media, Handle dataOut, int32_t maxSizeToGrow, int32_t* size, TimeValue time,
                     TimeValue* sampleTime, TimeValue* durationPerSample, Handle sampleDescription,
                     int32_t* sampleDescriptionIndex, int32_t maxNumberOfSamples, int32_t* numberOfSamples,
                     int16_t* sampleFlags);
// A track's time (in the movie's scale) as its media's time: tracks here have no edits, so the same
// instant in the media's scale; -1 for a null track.
TimeValue TrackTimeToMediaTime(TimeValue value, Track track);

// A track's samples in movie units, as its file's index times them (a picture sample may last several
// frames): flags nextTimeMediaSample give the start and duration of the next sample after the time (at
// it with nextTimeEdgeOK), forward for a positive rate and backward otherwise; -1 when there is none.
// nextTimeTrackEdit asks for the next edit: tracks here have none, so -1.
inline constexpr int16_t nextTimeTrackEdit = 16;
void GetTrackNextInterestingTime(Track track, int16_t flags, TimeValue time, Fixed rate,
                                 TimeValue* interestingTime, TimeValue* interestingDuration);
// The movie's next sample of the media types (only 'vide' here: the first picture track's samples, as
// GetTrackNextInterestingTime gives them); -1 when there is none.
void GetMovieNextInterestingTime(Movie movie, int16_t flags, int16_t numberOfMediaTypes,
                                 const OSType* whichMediaTypes, TimeValue time, Fixed rate,
                                 TimeValue* interestingTime, TimeValue* interestingDuration);
// Where the track starts in its movie: tracks here start with it (0).
TimeValue GetTrackOffset(Track track);

// Adding sample references to a made movie's media (MovieSettings.h): each record adds its samples as
// lying where it says in the movie's data file. Media of movies read from files answer
// kMediaNotEditableErr.
inline constexpr OSErr kMediaNotEditableErr = -2014;
OSErr AddMediaSampleReference(Media media, int32_t dataOffset, uint32_t size, TimeValue durationPerSample,
                              Handle sampleDescription, int32_t numberOfSamples, int16_t sampleFlags,
                              TimeValue* sampleTime);
OSErr AddMediaSampleReferences64(Media media, Handle sampleDescription, int32_t numberOfSamples,
                                 const QTSample64ReferenceRecord* table, TimeValue* sampleTime);

// The media's handler, through which time-code calls go; null for a null media.
struct MediaHandlerRecord;
using MediaHandler = MediaHandlerRecord*;
using ComponentResult = int32_t;
// A handler asked for a call it does not have (time-code calls of every media here: none is a
// time-code media).
inline constexpr ComponentResult badComponentSelector = int32_t(0x80008002u);
MediaHandler GetMediaHandler(Media media);
ComponentResult TCGetSourceRef(MediaHandler handler, Handle timeCodeDescription, Handle* sourceRef);
ComponentResult TCSetSourceRef(MediaHandler handler, Handle timeCodeDescription, Handle sourceRef);
ComponentResult TCSetTimeCodeFlags(MediaHandler handler, int32_t flags, int32_t flagsMask);

// Time code of a 'tmcd' media, as the file states it (its start and rate): the definition (flags 1 for
// drop frame, time scale, frame duration, frames per second) and the record of a time.
inline constexpr int32_t tcDropFrame = 1;
struct TimeCodeDef {
    int32_t flags = 0;
    TimeScale fTimeScale = 0;
    TimeValue frameDuration = 0;
    uint8_t numFrames = 0;
};
struct TimeCodeRecord {
    uint8_t hours = 0;
    uint8_t minutes = 0;
    uint8_t seconds = 0;
    uint8_t frames = 0;
};
// The time code shown at the media time (every time shows the start here): its frame number from the
// start of the day, definition and record, and its source reference: a new handle holding the source's
// 'name' text (the reel name; empty for none), which the caller disposes. badComponentSelector for a
// media that is no time-code media.
ComponentResult TCGetTimeCodeAtTime(MediaHandler handler, TimeValue mediaTime, int32_t* frameNum,
                                    TimeCodeDef* definition, TimeCodeRecord* record, Handle* sourceRef);

// The movie's user data: the items of the 'udta' atoms of its 'moov' atom, read from the file itself
// (atoms whose sizes run past their parent or the file end the reading; what was read is kept).
struct UserDataRecord;
using UserData = UserDataRecord*;
// The movie's user data, owned by the movie; null for a null movie.
UserData GetMovieUserData(Movie movie);
int32_t CountUserDataType(UserData userData, OSType type);
// The bytes of the index-th (from 1) item of the type into the handle (resized to them); -2026
// (userDataItemNotFound) when there is none.
inline constexpr OSErr userDataItemNotFound = -2026;
OSErr GetUserData(UserData userData, Handle data, OSType type, int32_t index);
// The text of a text item ('©' types: a 16-bit length, a 16-bit language, the text) into the handle.
OSErr GetUserDataText(UserData userData, Handle text, OSType type, int32_t index, int16_t regionTag);

// Changing the user data: AddUserData appends an item of the type, RemoveUserData removes the
// index-th (from 1) item of the type (userDataItemNotFound when there is none).
OSErr AddUserData(UserData userData, Handle data, OSType type);
OSErr RemoveUserData(UserData userData, OSType type, int32_t index);
// Writes the movie's user data back into its file, open read-write as resRefNum: the 'moov' atom is
// rewritten with one 'udta' atom of the items, in place when it is the file's last atom, else appended
// to the file with the old one turned into a 'free' atom (the samples never move). permErr for a file
// not open read-write or another file's reference, invalidMovie when the file's atoms cannot be read.
OSErr UpdateMovieResource(Movie movie, int16_t resRefNum, int16_t resId, const char* resName);
// Editing a movie's time code, written by UpdateMovieResource: DisposeMovieTrack takes out a time-code
// track (paramErr for other tracks); NewMovieTrack and NewTrackMedia make the one new track, of 'tmcd'
// media only; AddMediaSample gives it its one sample and description (a 34-byte time-code description,
// little-endian fields as in memory); AddTrackReference makes an existing track refer to it ('tmcd').
// Media edits and inserting the media into its track need nothing more here. On a made movie
// (MovieSettings.h) the same calls make tracks and media of any type, add samples (descriptions as they
// lie in memory: picture, sound of version 0 or 1, time-code and text layouts are turned big-endian for
// the file), place media in tracks (trackStart -1: at the track's end; paramErr past the media's end) and
// add references of any type; DisposeMovieTrack takes out any track.
OSErr DisposeMovieTrack(Track track);
Track NewMovieTrack(Movie movie, Fixed width, Fixed height, int16_t volume);
Media NewTrackMedia(Track track, OSType mediaType, TimeScale scale, Handle dataRef, OSType dataRefType);
OSErr BeginMediaEdits(Media media);
OSErr EndMediaEdits(Media media);
OSErr AddMediaSample(Media media, Handle data, int32_t offset, int32_t size, TimeValue duration,
                     Handle sampleDescription, int32_t numberOfSamples, int16_t sampleFlags,
                     TimeValue* sampleTime);
OSErr InsertMediaIntoTrack(Track track, TimeValue trackStart, TimeValue mediaTime, TimeValue mediaDuration,
                           Fixed mediaRate);
OSErr AddTrackReference(Track track, Track referenced, OSType referenceType, int32_t* index);
// A text item ('©' types) of the text in the handle, language 0.
OSErr AddUserDataText(UserData userData, Handle text, OSType type, int32_t index, int16_t regionTag);
// Test switch: UpdateMovieResource answers -36 (an input/output error) and writes nothing.
void SetUpdateMovieResourceFailsForTesting(bool fails);

// Which forms of the calls above (and of the data handlers' calls) ran, by name, since the last reset.
// Nothing is noted until a test first resets the list, and then no more than kMostNotedMediaCalls
// names (later calls are dropped): a program that never asks pays nothing, and one that does a bounded
// amount however many calls its movies make.
inline constexpr size_t kMostNotedMediaCalls = 4096;
std::vector<std::string> MediaCallsForTesting();
// Empties the list and starts noting.
void ResetMediaCallsForTesting();
void NoteMediaCallForTesting(const char* name);

} // namespace qt
