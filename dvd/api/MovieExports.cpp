// The engine's exported C functions that make movies from added streams and fill their tracks.
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "dvd/api/DravelAPI.h"
#include "dvd/api/ExportSupport.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PaletteEditors.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/operations/engine/MovieBuilding.h"
#include "dvd/operations/engine/PGCDeletion.h"
#include "dvd/operations/media/MovieLookup.h"
#include "dvd/operations/media/TrackContent.h"
#include "dvd/session/engine/DRTickler.h"
#include "dvd/session/engine/ExportFrame.h"
#include "dvd/session/engine/MediaActions.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"

using DR_UTILITIES::RunFramed;
using DR_UTILITIES::RunStatusFramed;

namespace {

constexpr int32_t kVideoTrackType = 1;
constexpr int32_t kAudioTrackType = 2;
constexpr int32_t kSubpictureTrackType = 3;
constexpr int32_t kHiliteTrackType = 4;
// The phase a movie's creation reports under (the status text while it runs).
constexpr char kCreatingMovieText[] = "Creating Movie...";
// Audio tracks a title can hold.
constexpr int32_t kMaxAudioTracks = 8;

const char* RequireMovieName(const char* name) {
    if (name == nullptr) throw std::invalid_argument("no movie name given");
    return name;
}

// The last track of the type is marked alone and erased; nothing without one.
void EraseLastTrackOfType(PGCEditor& movie, int32_t type) {
    movie.SetAllTracksSelected(false);
    TrackEditor last;
    if (!movie.FindLastTrackOfType(type, last)) return;
    last.GetOverview().SetSelected(true);
    movie.EraseSelectedTracks();
}

} // namespace

DR_API_EXPORT int32_t DR_CreateMovie(DR_Project handle, DR_MediaStream stream, char* movieName,
                                     DR_ProgressCallback callback, uintptr_t userValue) {
    return RunStatusFramed([&] {
        if (movieName == nullptr) throw std::invalid_argument("no buffer for the movie's name");
        DREditor& root = ExportSupport::RootOf(handle);
        DR_Tickler tickler(callback, userValue);
        // The work reports only inside a phase: without one the callback would never be called and
        // could never cancel. A cancel at the first report changes nothing; one at the last leaves
        // the movie made but, like any cancel, no name written.
        tickler.SetStatusText(kCreatingMovieText);
        PGCEditor movie;
        MediaActions::CreateMovieFromStream(root, ExportSupport::EntryName(stream), stream.stream, movie,
                                            tickler);
        tickler.Progress(1.0);
        const std::string name = movie.GetName();
        if (name.size() >= DR_MOVIE_NAME_SIZE)
            throw std::length_error("the movie's name does not fit the buffer");
        std::memcpy(movieName, name.c_str(), name.size() + 1);
    });
}

DR_API_EXPORT int32_t DR_AddAudio(DR_Project handle, DR_MediaStream stream, const char* movieName,
                                  int32_t trackIndex) {
    return RunStatusFramed([&] {
        if (trackIndex < 0 || trackIndex >= kMaxAudioTracks)
            throw std::out_of_range("audio track index outside 0 to 7");
        DREditor& root = ExportSupport::RootOf(handle);
        const std::string entry = ExportSupport::EntryName(stream);
        const std::vector<PaletteEntryEditor> selected =
            MediaActions::SelectStream(root, entry, stream.stream);
        PGCEditor movie = root.GetPGCByName(RequireMovieName(movieName));
        (void)movie.GetDomainType(); // an unknown name fails here, before any change
        const uint32_t wanted = uint32_t(trackIndex);
        for (uint32_t count = movie.CountTracksOfType(kAudioTrackType); count <= wanted; ++count)
            MovieBuilding::AddAudioTrackToPGC(movie);
        TrackEditor track = movie.GetTrackOfType(kAudioTrackType, wanted);
        if (track.GetSegmentCount() == 0) {
            MovieBuilding::SetTrackStream(root, track, selected);
        } else {
            SFEditor sessionFile = root.GetSessionFileByName(entry);
            BasicSessionFileMgr manager(root, entry);
            DVDStream opened;
            manager.OpenStreamByIndex(stream.stream, opened);
            TrackContent::AppendStreamToTrack(track, sessionFile, opened);
        }
        TrackContent::FitMenuToAudio(movie, track);
    });
}

DR_API_EXPORT int32_t DR_DeleteMovie(DR_Project handle, const char* movieName) {
    return RunStatusFramed([&] {
        DREditor& root = ExportSupport::RootOf(handle);
        PGCEditor movie = root.GetPGCByName(RequireMovieName(movieName));
        // A name that names no title (a menu) raises NamedItemNotFound before anything changes.
        PGCDeletion::DeleteMovie(root, TitleNumberOfPGC(movie));
    });
}

DR_API_EXPORT int32_t DR_AddVideo(DR_Project handle, DR_MediaStream stream, const char* movieName,
                                  uint8_t seamless) {
    return RunStatusFramed([&] {
        DREditor& root = ExportSupport::RootOf(handle);
        const std::vector<PaletteEntryEditor> selected =
            MediaActions::SelectStream(root, ExportSupport::EntryName(stream), stream.stream);
        PGCEditor movie = root.GetPGCByName(RequireMovieName(movieName));
        TrackEditor video = movie.GetVideoTrack();
        // The new segment will start a chapter: a movie with no room for one is refused first.
        if (video.IsValid() && video.GetSegmentCount() != 0) TrackContent::RequireChapterRoom(movie);
        MovieBuilding::AddVideoToMovie(root, video, selected);
        // The new segment starts a chapter; seamless 0 makes the join a break.
        SegmentEditor last = video.GetLastSegment();
        const double start = last.IsValid() ? last.GetPgcRelativeStartTime() : 0.0;
        if (start > 0) MediaActions::AddChapterEntryPoint(movie, start);
        if (video.GetSegmentCount() == 0 || seamless != 0) return;
        EntryPointEditor nearest = movie.GetNearestEntryPoint(start);
        if (nearest.IsValid()) nearest.SetUserSeamlessFlag(false);
    });
}

DR_API_EXPORT int32_t DR_SetAudio(DR_Project handle, DR_MediaStream stream, const char* movieName) {
    return RunStatusFramed([&] {
        DREditor& root = ExportSupport::RootOf(handle);
        const std::vector<PaletteEntryEditor> selected =
            MediaActions::SelectStream(root, ExportSupport::EntryName(stream), stream.stream);
        PGCEditor movie = root.GetPGCByName(RequireMovieName(movieName));
        if (movie.CountTracksOfType(kAudioTrackType) == 0) MovieBuilding::AddAudioTrackToPGC(movie);
        TrackEditor track = movie.GetAudioTrack();
        if (track.GetSegmentCount() != 0) {
            track.SetAllSegmentsSelected(true);
            track.EraseSelectedSegments();
        }
        MovieBuilding::SetTrackStream(root, track, selected);
        TrackContent::FitMenuToAudio(movie, track);
    });
}

DR_API_EXPORT int32_t DR_DeleteLastTrack(DR_Project handle, const char* movieName, int32_t kind) {
    return RunStatusFramed([&] {
        PGCEditor movie = ExportSupport::RootOf(handle).GetPGCByName(RequireMovieName(movieName));
        if (!movie.IsValid()) return; // no such movie: nothing to remove
        // Kind 1 audio, 2 subpicture (with the highlight track that goes with it), any other video.
        const int32_t type = kind == 1 ? kAudioTrackType : kind == 2 ? kSubpictureTrackType : kVideoTrackType;
        EraseLastTrackOfType(movie, type);
        if (type == kSubpictureTrackType) EraseLastTrackOfType(movie, kHiliteTrackType);
    });
}

DR_API_EXPORT int32_t DR_GetNumOfTracks(DR_Project handle, const char* movieName, int32_t kind) {
    int32_t count = 0;
    RunFramed([&] {
        if (kind < 0 || kind > 2) return; // no such kind: none, and the movie is not read
        PGCEditor movie = ExportSupport::RootOf(handle).GetPGCByName(RequireMovieName(movieName));
        count = int32_t(movie.CountTracksOfType(kind + 1));
    });
    return count;
}
