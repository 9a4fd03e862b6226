// QuickTime stand-in: the Movie Toolbox calls beside Movies.h: a movie's activity, selection, time scale,
// clip region, buffer, colour table and data reference, copying settings between movies, times in other
// scales, time bases, user-data sets of one's own, data-fork files, and the calls that make movies.
#pragma once

#include "outside/quicktime/Movies.h"
#include "outside/quicktime/QuickDraw.h"

#include <cstdint>

namespace qt {

// A call of a kind this stand-in has no path for (movies read from files are not edited beyond their
// time code and user data).
inline constexpr OSErr unimpErr = -4;
// The file is open already for writing, or cannot be opened as asked.
inline constexpr OSErr opWrErr = -49;
// Input/output error.
inline constexpr OSErr ioErr = -36;

// A time value in a scale, as the time calls take it; base unused here.
struct TimeBaseRecord;
using TimeBase = TimeBaseRecord*;
struct TimeRecord {
    wide value;
    TimeScale scale = 0;
    TimeBase base = nullptr;
};
// The time in the new scale, rounded toward minus infinity as the scale changes (the value of 0 scale
// stays as it is).
void ConvertTimeScale(TimeRecord* time, TimeScale newScale);

// Movies opened from files are active; inactive ones keep their state here (nothing plays by itself).
bool GetMovieActive(Movie movie);
void SetMovieActive(Movie movie, bool active);
// The selection in movie units (kept; nothing here edits it).
void SetMovieSelection(Movie movie, TimeValue selectionTime, TimeValue selectionDuration);
void GetMovieSelection(Movie movie, TimeValue* selectionTime, TimeValue* selectionDuration);
// The movie time of a time in any scale (SetMovieTimeValue after converting it).
void SetMovieTime(Movie movie, const TimeRecord* time);
// Movie times count in the new scale from here on: the movie time is converted, durations follow.
void SetMovieTimeScale(Movie movie, TimeScale scale);
// A copy of the movie's clip region (the file's 'moov' 'clip' 'crgn', or one copied with the settings;
// 16-bit words little-endian as RectRgn makes them), the caller's to dispose; null for a movie without.
RgnHandle GetMovieClipRgn(Movie movie);
// The buffer the movie draws into and its device.
void GetMovieGWorld(Movie movie, GWorldPtr* port, GDHandle* device);
// Colour tables change nothing drawn into the direct-colour buffers here.
OSErr SetMovieColorTable(Movie movie, CTabHandle table);
// A movie's media stays in its own file: the reference GetMovieDefaultDataRef gives (no handle,
// 'alis') is accepted, any other answers couldNotResolveDataRef. A made movie takes as its data file the
// one a made movie's reference names (a handle holding the file's path, 'alis').
OSErr SetMovieDefaultDataRef(Movie movie, Handle dataRef, OSType dataRefType);
// The movie box, preferred rate, play hints and clip region of one movie given to another.
OSErr CopyMovieSettings(Movie source, Movie destination);

// A track's volume (256: full) as its header states it: full for sound tracks, 0 for others.
int16_t GetTrackVolume(Track track);
// The number of sample descriptions of a media: 1 for picture, sound and time-code media, else 0.
int32_t GetMediaSampleDescriptionCount(Media media);

// A track's user data: the items of tracks' own 'udta' atoms are not read here, so an empty set for
// each track, owned by its movie (UpdateMovieResource writes the movie's set only).
UserData GetTrackUserData(Track track);
// A set of user data of the caller's own, freed with DisposeUserData (a movie's set is not).
OSErr NewUserData(UserData* userData);
OSErr DisposeUserData(UserData userData);
// Replaces the index-th (from 1) item of the type with the bytes; userDataItemNotFound when there is
// none.
OSErr SetUserDataItem(UserData userData, const void* data, int32_t size, OSType type, int32_t index);

// Time bases: a time value counting at a rate, kept as set (no clock drives them here).
TimeBase NewTimeBase();
void DisposeTimeBase(TimeBase base);
void SetTimeBaseRate(TimeBase base, Fixed rate);
void SetTimeBaseValue(TimeBase base, TimeValue value, TimeScale scale);
Fixed GetTimeBaseRate(TimeBase base);

// A file's data fork opened (fsRdPerm or fsRdWrPerm; fnfErr when missing, opWrErr
// when it cannot be opened as asked), its size set, and closed.
OSErr FSpOpenDF(const FSSpec* file, int8_t permission, int16_t* refNum);
OSErr FSClose(int16_t refNum);
OSErr SetEOF(int16_t refNum, int32_t size);
int32_t GetEOFForTesting(int16_t refNum);

// Making movies. NewMovie gives an empty movie of no data file; CreateMovieFile creates the file
// (createMovieFileDeleteCurFile 0x80000000 replaces one that exists, else dupFNErr -48), begins it with
// an 8-byte 'wide' atom and an 'mdat' header, opens it read-write as refNum and gives a movie whose
// samples go to its end; closing the reference sizes the 'mdat' header to the file (a 64-bit 'mdat' in
// place of the two when the size needs it). Tracks, media, samples (AddMediaSample writes them at the
// data file's end; dskFulErr -34 when the disk is full), sample references, edits, track references,
// text samples and user data of a made movie make up its 'moov' atom, which PutMovieIntoDataFork writes
// at the offset of a file opened with FSpOpenDF ('co64' offsets when a sample lies past 4 GiB; paramErr
// when it exceeds a non-zero maxSize). AddMovieSelection pastes a movie read from a file whose selection
// is the whole movie into a new empty movie, which then reads that file in its own time scale (noted in
// the call log). SetMediaTimeScale and
// SetMediaSampleDescription change a made media. Movies read from files answer unimpErr to these (through
// GetMoviesError for those without a result), as does MakeFilePreview; the data-fork calls note their
// form in the call log.
Movie NewMovie(int32_t flags);
OSErr CreateMovieFile(const FSSpec* file, OSType creator, int16_t scriptTag, int32_t flags, int16_t* refNum,
                      Movie* movie);
void AddMovieSelection(Movie destination, Movie source);
void SetMediaTimeScale(Media media, TimeScale scale);
OSErr SetMediaSampleDescription(Media media, int32_t index, Handle description);
OSErr PutMovieIntoDataFork(Movie movie, int16_t refNum, int32_t offset, int32_t maxSize);
OSErr PutMovieIntoDataFork64(Movie movie, int16_t refNum, const wide* offset, int32_t maxSize);
OSErr MakeFilePreview(int16_t refNum, void* progress);
// A text sample of a made 'text' media: the text (up to 65,535 bytes) after its 16-bit big-endian
// length, described by a 60-byte text description of the colours, box, font and face; badComponentSelector
// for other media, paramErr for a duration of 0 or less.
struct RGBColor {
    uint16_t red = 0;
    uint16_t green = 0;
    uint16_t blue = 0;
};
ComponentResult TextMediaAddTextSample(MediaHandler handler, Ptr text, uint32_t size, int16_t fontNumber,
                                       int16_t fontSize, uint8_t textFace, RGBColor* textColor,
                                       RGBColor* backColor, int16_t textJustification, Rect* textBox,
                                       int32_t displayFlags, TimeValue scrollDelay, int16_t hiliteStart,
                                       int16_t hiliteEnd, RGBColor* hiliteColor, TimeValue duration,
                                       TimeValue* sampleTime);

} // namespace qt
