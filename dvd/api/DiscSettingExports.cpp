// The engine's exported C functions that set the disc's copy protection, encryption, layers, sides,
// regions and layer break.
#include <cmath>
#include <cstdint>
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
#include "dvd/session/model/PGCDefaults.h"
#include "dvd/session/streams/ChapterAlignment.h"
#include "dvd/session/streams/VolumeSettings.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"

using DR_UTILITIES::RunStatusFramed;

namespace {

// "discEncryptionStatus" of an encrypted and of a plain disc.
constexpr uint32_t kEncrypted = 1;
constexpr uint32_t kNotEncrypted = 2;
// How far a chapter point may lie from the asked layer-break time and still take the break.
constexpr double kLayerBreakReach = 2.0;

PGCEditor PGCNamed(DR_Project handle, const char* name) {
    if (name == nullptr) throw std::invalid_argument("no program chain name given");
    return ExportSupport::RootOf(handle).GetPGCByName(name);
}

// 1 for exactly 1, else 2: layer counts, sides and side counts.
uint32_t OneOrTwo(int32_t value) {
    return value == 1 ? 1 : 2;
}

// The chain's domain is marked copyrighted while any of its three protections is on.
void MarkCopyrighted(PGCEditor& pgc) {
    SetIsCopyrightedMaterial(pgc, GetAPSLevel(pgc) != 0 || GetCopyrights(pgc) != 0 || GetIsCSSEnabled(pgc));
}

} // namespace

DR_API_EXPORT int32_t DR_SetAPSLevel(DR_Project handle, const char* pgcName, uint32_t level) {
    return RunStatusFramed([&] {
        PGCEditor pgc = PGCNamed(handle, pgcName);
        SetAPSLevel(pgc, level);
        MarkCopyrighted(pgc);
    });
}

DR_API_EXPORT int32_t DR_SetCGMSLevel(DR_Project handle, const char* pgcName, uint32_t value) {
    return RunStatusFramed([&] {
        PGCEditor pgc = PGCNamed(handle, pgcName);
        SetCopyrights(pgc, value);
        MarkCopyrighted(pgc);
    });
}

DR_API_EXPORT int32_t DR_SetCSSEnable(DR_Project handle, const char* pgcName, uint32_t enable) {
    return RunStatusFramed([&] {
        PGCEditor pgc = PGCNamed(handle, pgcName);
        // Only the low byte of the flag's slot is read.
        SetIsCSSEnabled(pgc, (enable & 0xFF) != 0);
        MarkCopyrighted(pgc);
    });
}

DR_API_EXPORT int32_t DR_SetDiscEncryption(DR_Project handle, uint32_t encrypted) {
    return RunStatusFramed([&] {
        VolumeSettings::SetEncryptionStatus(ExportSupport::RootOf(handle),
                                            (encrypted & 0xFF) != 0 ? kEncrypted : kNotEncrypted);
    });
}

DR_API_EXPORT int32_t DR_SetDiscLayer1Dir(DR_Project handle, int32_t direction) {
    return RunStatusFramed(
        [&] { VolumeSettings::SetLayer1Direction(ExportSupport::RootOf(handle), direction != 0 ? 1 : 0); });
}

DR_API_EXPORT int32_t DR_SetDiscLayerCount(DR_Project handle, int32_t layers) {
    return RunStatusFramed(
        [&] { VolumeSettings::SetLayerCount(ExportSupport::RootOf(handle), OneOrTwo(layers)); });
}

DR_API_EXPORT int32_t DR_SetDiscSide(DR_Project handle, int32_t side) {
    return RunStatusFramed([&] { VolumeSettings::SetSide(ExportSupport::RootOf(handle), OneOrTwo(side)); });
}

DR_API_EXPORT int32_t DR_SetDiscSideCount(DR_Project handle, int32_t sides) {
    return RunStatusFramed(
        [&] { VolumeSettings::SetSideCount(ExportSupport::RootOf(handle), OneOrTwo(sides)); });
}

DR_API_EXPORT int32_t DR_SetDiscRegion(DR_Project handle, uint32_t mask) {
    return RunStatusFramed([&] { VolumeSettings::SetRegionMask(ExportSupport::RootOf(handle), mask); });
}

DR_API_EXPORT int32_t DR_SetDiscLayerBreak(DR_Project handle, const char* movieName, double seconds) {
    return RunStatusFramed([&] {
        if (!std::isfinite(seconds)) throw std::invalid_argument("the layer-break time is not a number");
        PGCEditor movie = PGCNamed(handle, movieName);
        // The break lies inside the movie: a chapter past its end would play nothing.
        if (movie.IsValid() && (seconds < 0.0 || seconds > ExportSupport::MovieSeconds(movie)))
            throw std::invalid_argument("the layer-break time " + std::to_string(seconds) +
                                        " s lies outside the movie of " +
                                        std::to_string(ExportSupport::MovieSeconds(movie)) + " s");
        // A chapter point near enough (the one at 0 never) takes the break.
        EntryPointEditor nearest = movie.GetNearestEntryPoint(seconds);
        if (nearest.IsValid() && nearest.GetPgcRelativeTime() > 0 &&
            std::fabs(nearest.GetPgcRelativeTime() - seconds) <= kLayerBreakReach) {
            nearest.SetUserSeamlessFlag(false);
            return;
        }
        TrackEditor video = movie.GetVideoTrack();
        if (!video.IsValid()) throw std::runtime_error("the movie has no video track");
        SegmentEditor segment = video.GetSegmentAtTime(seconds);
        TrackContent::AddChapterPoint(movie, seconds);
        if (segment.IsValid()) {
            StreamRefEditor ref = segment.GetStreamRef();
            DREditor& root = ExportSupport::RootOf(handle);
            BasicSessionFileMgr manager(root, ref.GetSFRef(), ref.GetStreamID());
            if (manager.GetStream().IsDataAvailable()) ChapterAlignment::AlignEntryPointsToGOPs(movie);
        }
        EntryPointEditor made = movie.GetNearestEntryPoint(seconds);
        made.SetUserSeamlessFlag(false);
    });
}
