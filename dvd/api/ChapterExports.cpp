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
#include "dvd/model/TrackEditor.h"
#include "dvd/session/ExportFrame.h"

using DR_UTILITIES::RunFramed;

namespace {

// Domain numbers of the two menu domains.
constexpr int32_t kVMGMDomain = 2;
constexpr int32_t kVTSMDomain = 3;

PGCEditor MovieNamed(DR_Project handle, const char* name) {
    if (name == nullptr) throw std::invalid_argument("no movie name given");
    return ExportSupport::RootOf(handle).GetPGCByName(name);
}

} // namespace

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
    // No frame: the last error stays that of the call before.
    try {
        PGCEditor movie = MovieNamed(handle, movieName);
        if (!movie.IsValid()) return 0.0;
        TrackEditor video = movie.GetVideoTrack();
        if (!video.IsValid()) return 0.0;
        double seconds = 0.0;
        const uint32_t count = video.GetSegmentCount();
        for (uint32_t i = 0; i < count; ++i) seconds += video.GetSegmentAt(i).GetPgcRelativePlayTime();
        return seconds;
    } catch (...) {
        return 0.0;
    }
}

DR_API_EXPORT int32_t DR_ChapterCount(DR_Project handle, const char* movieName) {
    int32_t count = 0;
    RunFramed([&] {
        PGCEditor movie = MovieNamed(handle, movieName);
        const uint32_t points = movie.GetEntryPointCount();
        for (uint32_t i = 0; i < points; ++i) count += movie.GetEntryPointAt(i).GetIsPTT() ? 1 : 0;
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
