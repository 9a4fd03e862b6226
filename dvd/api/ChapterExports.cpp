// The engine's exported C functions that list a project's movies and read their lengths and chapters.
#include <cstring>
#include <stdexcept>
#include <string>

#include "dvd/api/DravelAPI.h"
#include "dvd/api/ExportSupport.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/operations/media/TrackContent.h"
#include "dvd/session/engine/ExportFrame.h"
#include "dvd/session/streams/ChapterAlignment.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDBaseStream.h"
#include "dvd/streams/DVDStream.h"

using DR_UTILITIES::RunFramed;

namespace {

// Domain numbers of the two menu domains.
constexpr int32_t kVMGMDomain = 2;
constexpr int32_t kVTSMDomain = 3;

PGCEditor MovieNamed(DR_Project handle, const char* name) {
    if (name == nullptr) throw std::invalid_argument("no movie name given");
    return ExportSupport::RootOf(handle).GetPGCByName(name);
}

// Chapter rules, seconds.
constexpr double kSegmentStartWindow = 0.01;
constexpr double kChapterSpacing = 1.2;
constexpr double kEndMargin = 1.2;

uint32_t CountChapters(PGCEditor& movie) {
    uint32_t count = 0;
    const uint32_t points = movie.GetEntryPointCount();
    for (uint32_t i = 0; i < points; ++i) count += movie.GetEntryPointAt(i).GetIsPTT() ? 1 : 0;
    return count;
}

// Erases every entry point except the first one at (within the window of) each video segment's
// start. A movie without a video track raises the unbound track's error after the marking.
void KeepSegmentStartEntries(PGCEditor& movie) {
    movie.SetAllEntryPointsSelected(true);
    TrackEditor video = movie.GetVideoTrack();
    const uint32_t segments = video.GetSegmentCount();
    for (uint32_t i = 0; i < segments; ++i) {
        const double start = video.GetSegmentAt(i).GetPgcRelativeStartTime();
        EntryPointEditor kept = start > 0 ? movie.GetFirstEntryPointInRange(start - kSegmentStartWindow,
                                                                            start + kSegmentStartWindow)
                                          : movie.GetEntryPointAt(0);
        if (kept.IsValid()) kept.SetSelected(false);
    }
    movie.EraseSelectedEntryPoints();
}

// The segment's stream takes the movie's chapters inside the segment as its own chapter list
// (with `copyChapters`; else only its first chapter point stays), after the movie's entry points
// moved onto the streams' GOP starts. Nothing for a stream whose media cannot be read.
void UpdateStreamChapters(DREditor& root, PGCEditor& movie, SegmentEditor& segment, bool copyChapters) {
    StreamRefEditor reference = segment.GetStreamRef();
    BasicSessionFileMgr manager(root, reference.GetSFRef(), reference.GetStreamID());
    DVDStream& stream = manager.GetStream();
    if (!stream.IsDataAvailable()) return;
    ChapterAlignment::AlignEntryPointsToGOPs(movie);
    while (stream.GetChapterPointCount() > 1) {
        DVDChapterPoint next;
        const uint32_t before = stream.GetChapterPointCount();
        if (!stream.GetNextChapterPoint(next) || !(next.time > 0)) break;
        stream.RemoveChapterPoint(next.time);
        if (stream.GetChapterPointCount() >= before) break; // nothing removed: never loop for good
    }
    if (copyChapters) {
        const double start = segment.GetPgcRelativeStartTime();
        const double end = start + segment.GetPgcRelativePlayTime();
        const double inPoint = segment.GetEsRelativeStart();
        const uint32_t points = movie.GetEntryPointCount();
        for (uint32_t i = 0; i < points; ++i) {
            const double time = movie.GetEntryPointAt(i).GetPgcRelativeTime();
            if (!(time < end)) break;
            if (time < start) continue;
            DVDChapterPoint point;
            point.time = point.thumbnailOffset = time - start + inPoint;
            point.type = 0;
            stream.AddChapterPoint(point);
        }
    }
    stream.SaveSession();
}

// Both chapter writers: the segment-start entries stay, then (with times) the requested times are
// placed segment by segment, each segment's stream following.
void RewriteChapters(DR_Project handle, const char* movieName, const double* times, uint32_t count) {
    if (count > 0 && times == nullptr) throw std::invalid_argument("no chapter times given");
    DREditor& root = ExportSupport::RootOf(handle);
    PGCEditor movie = MovieNamed(handle, movieName);
    KeepSegmentStartEntries(movie);
    const uint32_t left = CountChapters(movie);
    if (left + uint64_t(count) > TrackContent::kMostChapters)
        count = left >= TrackContent::kMostChapters ? 0 : TrackContent::kMostChapters - left;
    TrackEditor video = movie.GetVideoTrack();
    const uint32_t segments = video.GetSegmentCount();
    double last = -2.0;
    for (uint32_t n = 0; n < segments; ++n) {
        SegmentEditor segment = video.GetSegmentAt(n);
        const double start = segment.GetPgcRelativeStartTime();
        const double end = start + segment.GetPgcRelativePlayTime();
        uint32_t k = 0;
        while (k < count && times[k] < start) ++k;
        for (; k < count && times[k] < end; ++k) {
            if (times[k] > end - kEndMargin) break;
            // A time where an entry point already is (the movie's start, a kept segment start)
            // would make a chapter of no video: that entry is the chapter.
            if (times[k] - last >= kChapterSpacing) {
                if (!TrackContent::HasEntryPointAt(movie, times[k]))
                    TrackContent::AddChapterPoint(movie, times[k]);
                last = times[k];
            }
        }
        UpdateStreamChapters(root, movie, segment, times != nullptr);
    }
}

} // namespace

DR_API_EXPORT int32_t DR_SetChapterPoints(DR_Project handle, const char* movieName, const double* times,
                                          uint32_t count) {
    return DR_UTILITIES::RunStatusFramed([&] { RewriteChapters(handle, movieName, times, count); });
}

DR_API_EXPORT int32_t DR_ClearChapterPoints(DR_Project handle, const char* movieName) {
    return DR_UTILITIES::RunStatusFramed([&] { RewriteChapters(handle, movieName, nullptr, 0); });
}

DR_API_EXPORT int32_t DR_MovieCount(DR_Project handle) {
    int32_t count = 0;
    RunFramed([&] { count = int32_t(ExportSupport::RootOf(handle).GetPGCArray().CountTitlePGCs()); });
    return count;
}

DR_API_EXPORT bool DR_IsMovie(DR_Project handle, const char* pgcName) {
    bool movie = false;
    RunFramed([&] {
        const int32_t domain = MovieNamed(handle, pgcName).GetDomainType();
        movie = domain != kVMGMDomain && domain != kVTSMDomain;
    });
    return movie;
}

DR_API_EXPORT bool DR_GetMovie(DR_Project handle, uint32_t index, char* movieName) {
    bool found = false;
    RunFramed([&] {
        if (movieName == nullptr) throw std::invalid_argument("no buffer for the movie's name");
        movieName[0] = '\0';
        PGCArray movies = ExportSupport::RootOf(handle).GetPGCArray();
        if (index >= movies.CountTitlePGCs()) return;
        auto at = movies.TitleBegin();
        at += index;
        PGCEditor movie = *at;
        if (!movie.IsValid()) return;
        const std::string name = movie.GetName();
        if (name.size() >= DR_MOVIE_NAME_SIZE)
            throw std::length_error("the movie's name does not fit the buffer");
        std::memcpy(movieName, name.c_str(), name.size() + 1);
        found = true;
    });
    return found;
}

DR_API_EXPORT double DR_GetMovieDuration(DR_Project handle, const char* movieName) {
    // No frame: the last error stays that of the call before. The project is locked meanwhile.
    const DR_UTILITIES::HoldScope holds;
    try {
        PGCEditor movie = MovieNamed(handle, movieName);
        if (!movie.IsValid()) return 0.0;
        return ExportSupport::MovieSeconds(movie);
    } catch (...) {
        return 0.0;
    }
}

DR_API_EXPORT int32_t DR_ChapterCount(DR_Project handle, const char* movieName) {
    int32_t count = 0;
    RunFramed([&] {
        PGCEditor movie = MovieNamed(handle, movieName);
        count = int32_t(CountChapters(movie));
    });
    return count;
}

DR_API_EXPORT int32_t DR_GetChapterPoints(DR_Project handle, const char* movieName, double* times) {
    return DR_UTILITIES::RunStatusFramed([&] {
        if (times == nullptr) throw std::invalid_argument("no array for the chapter times");
        PGCEditor movie = MovieNamed(handle, movieName);
        const uint32_t points = movie.GetEntryPointCount();
        size_t written = 0;
        for (uint32_t i = 0; i < points; ++i) {
            EntryPointEditor point = movie.GetEntryPointAt(i);
            if (point.GetIsPTT()) times[written++] = point.GetPgcRelativeTime();
        }
    });
}
