// The engine's exported C functions that read and cut the last segment of a movie's video or audio
// track, and give the language table and set an audio track's language from it.
#include <cstring>
#include <stdexcept>
#include <string>

#include "dvd/api/DravelAPI.h"
#include "dvd/api/ExportSupport.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/operations/engine/MovieBuilding.h"
#include "dvd/session/engine/ExportFrame.h"
#include "dvd/session/streams/LanguageTable.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/streams/VideoAccessUnit.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/StreamSessionMessages.h"

using DR_UTILITIES::RunFramed;
using DR_UTILITIES::RunStatusFramed;

namespace {

constexpr int32_t kTrimAudioType = 2;
const TesmarMessage& kTrimPastStreamEnd = StreamSessionMessages::kStreamSessionMessages[15]; // -19901

PGCEditor TrimMovieNamed(DR_Project handle, const char* name) {
    if (name == nullptr) throw std::invalid_argument("no movie name given");
    return ExportSupport::RootOf(handle).GetPGCByName(name);
}

// Audio track `index` of the movie; the movie's domain is read first, so an unknown name fails there.
// A negative index names no track (the unbound track raises when asked for its segments).
TrackEditor AudioTrackOf(PGCEditor& movie, int32_t index) {
    (void)movie.GetDomainType();
    if (index < 0) return TrackEditor();
    return movie.GetTrackOfType(kTrimAudioType, uint32_t(index));
}

double LastStreamDuration(TrackEditor& track) {
    if (track.GetSegmentCount() == 0) return 0.0;
    return track.GetLastSegment().GetStreamDuration();
}

// The start of the group of pictures a seek of the readable stream to `seconds` lands in; `seconds`
// itself when the seek finds no group (an out point at the stream's very end).
double GOPStartAfterSeek(DVDStream& stream, double seconds) {
    double reached = seconds;
    if (!stream.SeekToTimeEx(seconds, reached)) return seconds;
    const VideoAccessUnit* group = stream.GetCurrentGOP();
    return group != nullptr ? group->presentationTime : seconds;
}

// Cuts the track's last segment to start `in` seconds into its stream and play `length` seconds,
// both moved onto group-of-pictures starts when the stream's media can be read; `in` and `length`
// receive the values used. An in point at or past the stream's end raises -19901 before any change;
// one of 0 or less (or NaN) counts as 0, so that it never moves the out point.
void TrimLastSegment(DREditor& root, TrackEditor& track, double& in, double& length) {
    if (!(in > 0)) in = 0.0;
    if (track.GetSegmentCount() == 0) return;
    SegmentEditor segment = track.GetLastSegment();
    const double duration = segment.GetStreamDuration();
    StreamRefEditor reference = segment.GetStreamRef();
    BasicSessionFileMgr manager(root, reference.GetSFRef(), reference.GetStreamID());
    DVDStream& stream = manager.GetStream();
    const bool readable = stream.IsDataAvailable();
    if (in > 0) {
        if (!(in < duration)) ThrowTesmarMessage(kTrimPastStreamEnd);
        if (readable) in = GOPStartAfterSeek(stream, in);
        segment.SetEsRelativeStart(in);
        if (length + in > duration) length = duration - in;
    }
    if (length > 0 && length < duration) {
        if (readable) length = GOPStartAfterSeek(stream, length + in) - in;
        segment.SetPgcRelativePlayTime(length);
    }
}

} // namespace

DR_API_EXPORT double DR_GetLastVideoDuration(DR_Project handle, const char* movieName) {
    double seconds = 0.0;
    RunFramed([&] {
        TrackEditor video = TrimMovieNamed(handle, movieName).GetVideoTrack();
        seconds = LastStreamDuration(video);
    });
    return seconds;
}

DR_API_EXPORT int32_t DR_TrimLastVideo(DR_Project handle, const char* movieName, double inPoint,
                                       double length, double* inUsed, double* lengthUsed) {
    return RunStatusFramed([&] {
        DREditor& root = ExportSupport::RootOf(handle);
        TrackEditor video = TrimMovieNamed(handle, movieName).GetVideoTrack();
        TrimLastSegment(root, video, inPoint, length);
        if (inUsed != nullptr) *inUsed = inPoint;
        if (lengthUsed != nullptr) *lengthUsed = length;
    });
}

DR_API_EXPORT double DR_GetLastAudioDuration(DR_Project handle, const char* movieName, int32_t trackIndex) {
    double seconds = 0.0;
    RunFramed([&] {
        PGCEditor movie = TrimMovieNamed(handle, movieName);
        TrackEditor audio = AudioTrackOf(movie, trackIndex);
        seconds = LastStreamDuration(audio);
    });
    return seconds;
}

DR_API_EXPORT int32_t DR_TrimLastAudio(DR_Project handle, const char* movieName, int32_t trackIndex,
                                       double inPoint, double length) {
    return RunStatusFramed([&] {
        DREditor& root = ExportSupport::RootOf(handle);
        PGCEditor movie = TrimMovieNamed(handle, movieName);
        TrackEditor audio = AudioTrackOf(movie, trackIndex);
        TrimLastSegment(root, audio, inPoint, length);
    });
}

DR_API_EXPORT int32_t DR_SetAudioLanguageCode(DR_Project handle, const char* movieName, int32_t trackIndex,
                                              int32_t languageIndex) {
    return RunStatusFramed([&] {
        PGCEditor movie = TrimMovieNamed(handle, movieName);
        if (trackIndex < 0 || uint32_t(trackIndex) >= movie.CountTracksOfType(kTrimAudioType)) return;
        TrackEditor audio = movie.GetTrackOfType(kTrimAudioType, uint32_t(trackIndex));
        if (!audio.IsValid()) return;
        if (languageIndex < 0 || uint32_t(languageIndex) >= LanguageTable::Count())
            throw std::out_of_range("Illegal Language index");
        MovieBuilding::SetAudioLanguageCode(movie, audio, uint32_t(languageIndex));
    });
}

DR_API_EXPORT int32_t DR_GetNumOfLanguages(void) {
    return int32_t(LanguageTable::kCount);
}

DR_API_EXPORT int32_t DR_GetLanguageCode(int32_t index) {
    if (index < 0 || uint32_t(index) >= LanguageTable::kCount) return 0;
    return int32_t(LanguageTable::Get()[index].code);
}

DR_API_EXPORT int32_t DR_GetLanguageName(int32_t index, char* buffer) {
    return RunStatusFramed([&] {
        if (buffer == nullptr) throw std::invalid_argument("no buffer for the language name");
        if (index < 0) throw std::out_of_range("Illegal Language index");
        std::string name;
        LanguageTable::NameAt(uint32_t(index), name);
        if (name.size() >= DR_LANGUAGE_NAME_SIZE) throw std::length_error("the language name does not fit");
        std::memcpy(buffer, name.c_str(), name.size() + 1);
    });
}
