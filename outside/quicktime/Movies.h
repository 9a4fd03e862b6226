// QuickTime stand-in: the Movie Toolbox subset the engine calls (movie files and movies, time scale and
// range, display box, tracks with their handler names, offscreen 24-bit picture buffers, drawing the
// movie's picture at a movie time), over FFmpeg's demuxers, decoders and scaler.
#pragma once

#include <cstdint>
#include <string>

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

// Handler types of track media.
inline constexpr OSType kVideoMediaType = 0x76696465; // 'vide'
inline constexpr OSType kSoundMediaType = 0x736F756E; // 'soun'
// 24-bit pixels blue, green, red.
inline constexpr OSType k24BGRPixelFormat = 0x32344247; // '24BG'
// 32-bit pixels blue, green, red, alpha.
inline constexpr OSType k32BGRAPixelFormat = 0x42475241; // 'BGRA'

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
// when the path names no file; paramErr for null arguments.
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
// The media's type ('vide', 'soun', else 0) and its handler's name.
void GetMediaHandlerDescription(Media media, OSType* mediaType, std::string* name);

// A buffer of bounds' size in the pixel format ('24BG' or 'BGRA'); rows top first, each padded to 4
// bytes. paramErr for another format or empty bounds, memFullErr when it cannot be allocated. Movies
// draw only into '24BG' buffers.
OSErr NewGWorld(GWorldPtr* world, OSType pixelFormat, const Rect* bounds);
void DisposeGWorld(GWorldPtr world);
bool LockPixels(GWorldPtr world);
void UnlockPixels(GWorldPtr world);
uint8_t* GetPixBaseAddr(GWorldPtr world);
int32_t GetPixRowBytes(GWorldPtr world);

// Where the movie draws (null: nowhere).
void SetMovieGWorld(Movie movie, GWorldPtr world);
// Prepares decoding from the movie's start.
OSErr PrerollMovie(Movie movie);
// Sets the movie time (clamped to the movie's range).
void SetMovieTimeValue(Movie movie, TimeValue time);
// Draws the picture shown at the movie time (the last frame starting at or before it) into the movie's
// buffer, scaled to the movie box. The error goes to GetMoviesError.
void UpdateMovie(Movie movie);

} // namespace qt
