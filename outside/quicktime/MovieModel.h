// The record of a movie made with NewMovie or CreateMovieFile: its tracks, their media with sample
// tables, descriptions, edits, references and user data, as the 'moov' atom will hold them. Samples lie
// in the movie's data file (the file CreateMovieFile made, or the one a default data reference names).
#pragma once

#include "outside/quicktime/Movies.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qt {

struct UserDataRecord;

// Text media and the size of their sample descriptions.
inline constexpr OSType kTextMediaType = 0x74657874; // 'text'
inline constexpr int32_t kTextDescriptionBytes = 60;

// One call's samples: `count` samples of `duration` media units each, whose `size` bytes lie at
// `offset` of the data file (sound: one chunk of `count` sample frames; pictures: one sample each).
struct SampleGroup {
    uint64_t offset = 0;
    uint32_t size = 0;
    TimeValue duration = 0;
    int32_t count = 0;
    int32_t description = 1; // from 1
    bool sync = true;
};

// One stretch of media placed in the track: from `trackStart` (movie units) for `mediaDuration` media
// units starting at `mediaTime`, at `rate` (16.16).
struct TrackEdit {
    TimeValue trackStart = 0;
    TimeValue mediaTime = 0;
    TimeValue mediaDuration = 0;
    Fixed rate = 0x10000;
};

struct TrackModel {
    Fixed width = 0;
    Fixed height = 0;
    int16_t volume = 0;
    bool enabled = true;
    // 0 until NewTrackMedia gives the track its media.
    OSType mediaType = 0;
    TimeScale mediaScale = 0;
    // Sample descriptions as callers hold them in memory (fields little-endian, extensions as atoms).
    std::vector<std::vector<char>> descriptions;
    std::vector<SampleGroup> samples;
    std::vector<TrackEdit> edits;
    // References by type to other tracks (their indexes from 1).
    std::vector<std::pair<OSType, std::vector<int32_t>>> references;
    bool editing = false;

    int64_t MediaDuration() const {
        int64_t total = 0;
        for (const SampleGroup& g : samples) total += int64_t(g.duration) * g.count;
        return total;
    }
    int64_t SampleCount() const {
        int64_t total = 0;
        for (const SampleGroup& g : samples) total += g.count;
        return total;
    }
};

struct MovieModel {
    std::vector<TrackModel> tracks;
    // The file samples are written to; -1 (and an empty path) for none.
    std::string dataPath;
    int fd = -1;

    MovieModel() = default;
    MovieModel(const MovieModel&) = delete;
    MovieModel& operator=(const MovieModel&) = delete;
    ~MovieModel();
    // Opens the data file for writing (closing an earlier one); false when it cannot be opened.
    bool UseDataFile(const std::string& path);
};

// The movie's 'moov' atom (its size and type first, big-endian), for a movie made here. Empty for a
// movie read from a file.
std::vector<char> MovieAtomOf(Movie movie);
// The movie's duration in movie units: the end of its longest track.
TimeValue ModelDuration(Movie movie);
// Track `index` (from 1) of a made movie, or null.
TrackModel* ModelTrack(Track track);
// A made track's length in movie units: the end of its last edit.
TimeValue ModelTrackDuration(const TrackModel& track, TimeScale movieScale);
// The handler name of a media type ("Video Media Handler", ...; empty for an unknown type).
const char* MediaHandlerName(OSType mediaType);
// The movie's (or a track's) user data as one 'udta' atom; empty when it holds no item.
std::vector<char> UserDataAtomOf(const UserDataRecord* userData);

// The editing calls on a made movie (the public calls hand made movies to these).
Track MadeNewMovieTrack(Movie movie, Fixed width, Fixed height, int16_t volume);
Media MadeNewTrackMedia(Track track, OSType mediaType, TimeScale scale);
OSErr MadeAddMediaSample(Media media, Handle data, int32_t offset, int32_t size, TimeValue duration,
                         Handle description, int32_t count, int16_t flags, TimeValue* sampleTime);
OSErr MadeAddSampleReference(Media media, uint64_t offset, uint32_t size, TimeValue duration,
                             Handle description, int32_t count, int16_t flags, TimeValue* sampleTime);
OSErr MadeInsertMediaIntoTrack(Track track, TimeValue trackStart, TimeValue mediaTime,
                               TimeValue mediaDuration, Fixed rate);
OSErr MadeAddTrackReference(Track track, Track referenced, OSType type, int32_t* index);

// The sample group of a made media holding the media time: its reference, start and (into the handle,
// when not null) its description; false when no sample holds it.
bool MadeSampleAt(Media media, TimeValue time, QTSample64ReferenceRecord& record, TimeValue& start,
                  Handle description);
// The media a handler of GetMediaHandler stands for (no media for null).
Media MediaOfHandler(MediaHandler handler);
// GetMediaNextInterestingTime over a made media's samples.
void MadeNextInterestingTime(Media media, int16_t flags, TimeValue time, Fixed rate,
                             TimeValue* interestingTime, TimeValue* interestingDuration);

// After a movie file made by CreateMovieFile is closed: its leading 'wide' and 'mdat' headers sized to
// the media written (a 64-bit 'mdat' when the size needs it).
void SizeMediaDataHeader(const std::string& path);

} // namespace qt
