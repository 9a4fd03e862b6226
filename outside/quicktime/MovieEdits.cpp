// QuickTime stand-in: the time-code edits of a movie, kept until UpdateMovieResource writes them.
#include "outside/quicktime/MovieRecord.h"
#include "outside/quicktime/Movies.h"

#include <algorithm>
#include <string>

namespace qt {

namespace {

// Changes a movie's tracks, media and references along two paths. A movie with a model has its
// track list edited directly or the call passed to the matching Made function. For any other
// movie, one new time-code track and the removal of existing ones are only noted in movie->edits.
// There the order matters: NewMovieTrack sets the index by which the later calls recognise the new
// track, and they refuse other tracks as media to edit.
bool IsTimeCodeTrack(Track track) {
    OSType type = 0;
    GetMediaHandlerDescription(track, &type, nullptr);
    return type == kTimeCodeMediaType;
}

// timeCodeIndex is 0 until a track is made, so without the test for 0 an empty index would match
// it.
bool IsNewTrack(Track track) {
    return track.movie != nullptr && track.index != 0 && track.index == track.movie->edits.timeCodeIndex;
}

} // namespace

OSErr DisposeMovieTrack(Track track) {
    if (track.movie != nullptr && track.movie->model) {
        if (ModelTrack(track) == nullptr) return NoteMoviesError(paramErr);
        std::vector<TrackModel>& tracks = track.movie->model->tracks;
        // Track indexes count from 1, vector positions from 0.
        tracks.erase(tracks.begin() + (track.index - 1));
        // References to later tracks move down with them; those to the removed one go.
        for (TrackModel& t : tracks)
            for (auto& [type, list] : t.references) {
                // The removed index must go before the others move down. Removing track 2 turns
                // {1, 2, 3} into {1, 2}; in the other order the moved 3 would be erased as well.
                std::erase(list, track.index);
                for (int32_t& index : list)
                    if (index > track.index) --index;
            }
        return NoteMoviesError(noErr);
    }
    // Only time-code streams already in the file can be removed. The new track's index is
    // nb_streams + 1, so it is out of range here.
    if (track.movie == nullptr || track.index < 1 || track.index > int32_t(track.movie->format->nb_streams) ||
        !IsTimeCodeTrack(track))
        return NoteMoviesError(paramErr);
    std::vector<int32_t>& removed = track.movie->edits.removed;
    // Disposing of the same track again succeeds and leaves a single entry.
    if (std::find(removed.begin(), removed.end(), track.index) == removed.end())
        removed.push_back(track.index);
    return NoteMoviesError(noErr);
}

Track NewMovieTrack(Movie movie, Fixed width, Fixed height, int16_t volume) {
    if (movie != nullptr && movie->model) return MadeNewMovieTrack(movie, width, height, volume);
    (void)width, (void)height, (void)volume;
    // One new track for each movie: a second call fails while timeCodeIndex is set.
    if (movie == nullptr || movie->edits.timeCodeIndex != 0) {
        NoteMoviesError(paramErr);
        return {};
    }
    // The new track is numbered after the file's streams: with 2 streams it becomes track 3.
    movie->edits.timeCodeIndex = int32_t(movie->format->nb_streams) + 1;
    NoteMoviesError(noErr);
    return {movie, movie->edits.timeCodeIndex};
}

Media NewTrackMedia(Track track, OSType mediaType, TimeScale scale, Handle dataRef, OSType dataRefType) {
    if (track.movie != nullptr && track.movie->model) {
        // Media data go to the movie's data file; another file's reference is not followed here.
        if (dataRef != nullptr &&
            (dataRefType != rAliasType ||
             std::string(dataRef->bytes.begin(), dataRef->bytes.end()) != track.movie->model->dataPath)) {
            NoteMoviesError(couldNotResolveDataRef);
            return {};
        }
        return MadeNewTrackMedia(track, mediaType, scale);
    }
    if (!IsNewTrack(track) || mediaType != kTimeCodeMediaType || scale <= 0) {
        NoteMoviesError(paramErr);
        return {};
    }
    track.movie->edits.scale = scale;
    NoteMoviesError(noErr);
    // The media is the same movie and index pair as its track, so IsNewTrack works on both.
    return track;
}

OSErr BeginMediaEdits(Media media) {
    if (ModelTrack(media) != nullptr) return NoteMoviesError(noErr);
    // There is no editing session to open; the answer only tells whether the media can be edited.
    return NoteMoviesError(IsNewTrack(media) ? noErr : kMediaNotEditableErr);
}

OSErr EndMediaEdits(Media media) {
    if (ModelTrack(media) != nullptr) return NoteMoviesError(noErr);
    return NoteMoviesError(IsNewTrack(media) ? noErr : kMediaNotEditableErr);
}

OSErr AddMediaSample(Media media, Handle data, int32_t offset, int32_t size, TimeValue duration,
                     Handle sampleDescription, int32_t numberOfSamples, int16_t sampleFlags,
                     TimeValue* sampleTime) {
    if (media.movie != nullptr && media.movie->model)
        return MadeAddMediaSample(media, data, offset, size, duration, sampleDescription, numberOfSamples,
                                  sampleFlags, sampleTime);
    if (!IsNewTrack(media)) return NoteMoviesError(kMediaNotEditableErr);
    MovieEdits& edits = media.movie->edits;
    // Takes a single sample, and refuses another once sample bytes are stored. The range must lie
    // inside the handle: with 10 bytes, offset 6 and size 4 pass, size 5 does not.
    if (data == nullptr || sampleDescription == nullptr || offset < 0 || size < 0 || numberOfSamples != 1 ||
        duration <= 0 || data->bytes.size() < size_t(offset) + size_t(size) || !edits.sample.empty())
        return NoteMoviesError(paramErr);
    // Sample and description bytes are copied, so the caller may dispose of both handles
    // afterwards.
    edits.sample.assign(data->bytes.begin() + offset, data->bytes.begin() + offset + size);
    edits.description = sampleDescription->bytes;
    edits.duration = duration;
    if (sampleTime != nullptr) *sampleTime = 0;
    return NoteMoviesError(noErr);
}

OSErr InsertMediaIntoTrack(Track track, TimeValue trackStart, TimeValue mediaTime, TimeValue mediaDuration,
                           Fixed mediaRate) {
    if (track.movie != nullptr && track.movie->model)
        return MadeInsertMediaIntoTrack(track, trackStart, mediaTime, mediaDuration, mediaRate);
    // Nothing is stored on this path: the times and rate given for the new track are not kept.
    return NoteMoviesError(IsNewTrack(track) ? noErr : paramErr);
}

OSErr AddTrackReference(Track track, Track referenced, OSType referenceType, int32_t* index) {
    if (track.movie != nullptr && track.movie->model)
        return MadeAddTrackReference(track, referenced, referenceType, index);
    // The reference must run from a stream of the file to the new time-code track of the same
    // movie.
    if (track.movie == nullptr || track.movie != referenced.movie || !IsNewTrack(referenced) ||
        referenceType != kTimeCodeMediaType || track.index < 1 ||
        track.index > int32_t(track.movie->format->nb_streams))
        return NoteMoviesError(paramErr);
    std::vector<int32_t>& referencing = track.movie->edits.referencing;
    // A repeated reference is kept once, and the index answered is 1 either way.
    if (std::find(referencing.begin(), referencing.end(), track.index) == referencing.end())
        referencing.push_back(track.index);
    if (index != nullptr) *index = 1;
    return NoteMoviesError(noErr);
}

OSErr AddUserDataText(UserData userData, Handle text, OSType type, int32_t index, int16_t regionTag) {
    (void)index, (void)regionTag;
    if (text == nullptr) return paramErr;
    // The length field has 16 bits, so text past 65535 bytes is cut off.
    const size_t length = std::min<size_t>(text->bytes.size(), 0xFFFF);
    Handle item = NewHandle(int32_t(4 + length));
    if (item == nullptr) return memFullErr;
    // The length goes in high byte first: 300 bytes of text give 0x01 0x2C. Bytes 2 and 3 keep the
    // zeros of NewHandle, and the text starts at byte 4.
    item->bytes[0] = char(length >> 8);
    item->bytes[1] = char(length);
    std::copy(text->bytes.begin(), text->bytes.begin() + std::ptrdiff_t(length), item->bytes.begin() + 4);
    const OSErr added = AddUserData(userData, item, type);
    // The temporary item is freed whether or not it was added, and the result of AddUserData is
    // passed on.
    DisposeHandle(item);
    return added;
}

} // namespace qt
