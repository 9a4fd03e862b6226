// Program-chain sector estimates: the VCD unit formula and the stream-size sum of DVD and SVCD.
#include "dvd/operations/compilation/PGCSizeEstimate.h"

#include <cmath>
#include <string>
#include <vector>

#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PGCStreamInfo.h"
#include "dvd/model/RootLookup.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackArray.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/TranscodeParamsEditor.h"
#include "dvd/operations/compilation/VCDDefaults.h"
#include "dvd/platform/streams/MultiSession.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/session/compilation/ParamViolations.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/streams/StreamClassTypes.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace PGCSizeEstimate {

namespace {

// Estimates how many sectors one program chain will take, from the project model.
// EstimatePGCSectors sends a VCD project to a formula over play time and slide counts, and other
// project types to a walk over the chain's tracks. That walk opens the streams the segments refer
// to, totals a track's bytes, scales them and rounds each track up to sectors. Segment times
// become 27 MHz ticks before they are added, and go back to seconds where a bit rate applies.
// MotionMenuAllowance serves both paths, but the stream path adds it just when the project goes on
// the disc.
enum : uint32_t { kEstimateDVD = 0, kEstimateSVCD = 1, kEstimateVCD = 2 };
constexpr int32_t kVideoTrackCode = 1;
constexpr double kVideoPackFactor = 2048.0 / 2005.0;
constexpr double kAudioPackFactor = 2048.0 / 2016.0;
constexpr double kSubpicturePackFactor = 2048.0 / 2010.0;
constexpr double kNavSectorsPerSecond = 2.5;
constexpr uint64_t kCDVideoTrackBytes = 529200;
// "include_as" of the first image folder: the project itself goes on the disc.
constexpr uint32_t kIncludeProjectOnDisc = 2;
constexpr double kProjectOnDiscMultiplier = 1.005;
constexpr int32_t kUnknownStreamKind = -19023;
constexpr double kReencodedStillBytes = 229376.0;
constexpr double kReencodedHighlightBytes = 694.0;

uint32_t EstimateProjectType(DREditor& project) {
    return static_cast<uint32_t>(project.GetProjectType());
}

int64_t SecondsToTicks(double seconds) {
    // Adding 0.5 before the floor rounds to the nearest tick; a bare cast would lose a tick when
    // the product lands just below a whole number. 1.5 s gives 40,500,000.
    return static_cast<int64_t>(std::floor(seconds * static_cast<double>(kTicksPerSecond) + 0.5));
}

// Started two-second units of a time in seconds.
uint64_t TwoSecondUnits(double seconds) {
    // 1.9999 rather than 2 keeps an exact multiple in its own unit: 4.0 s gives floor(2.99995) =
    // 2, 4.1 s gives floor(3.04995) = 3. An excess under 0.0001 s starts no new unit.
    const double units = std::floor((seconds + 1.9999) / 2.0);
    return units > 0.0 ? static_cast<uint64_t>(units) : 0;
}

double MenuVideoRate(uint32_t type) {
    if (type == kEstimateSVCD) return 2788800.0;
    if (type == kEstimateVCD) return 1394400.0;
    return 6000000.0;
}

// Whether the first folder of the disc-image sources puts the project on the disc. Read only: a
// project whose script has no folders counts as leaving it out.
bool ProjectGoesOnDisc(DREditor& project) {
    Image::ImageScript script = project.GetImageScript();
    Image::ImageSource source;
    script.GetSource(source);
    Image::ImageFolders folders;
    source.GetFolders(folders);
    if (folders.GetCount() == 0) return false;
    return static_cast<uint32_t>(folders.GetAt(0).GetIncludeAs()) == kIncludeProjectOnDisc;
}

// The motion-menu video allowance of a chain: for each segment of a video track of a motion menu
// that is no slideshow, MotionMenuSectors of the track's running time up to that segment's end.
uint64_t MotionMenuAllowance(DREditor& project, PGCEditor& pgc) {
    if (!pgc.IsMotionMenu() || pgc.IsSlideshow()) return 0;
    uint64_t sectors = 0;
    TrackArray tracks = pgc.GetTrackArray();
    for (uint32_t t = 0; t < tracks.GetCount(); ++t) {
        TrackEditor track = tracks.GetAt(t);
        if (track.GetTrackTypeCode() != kVideoTrackCode) continue;
        SegmentArray segments = track.GetStreamArray();
        // The running time restarts for each track but not between segments, so earlier segments
        // count again: two 10 s segments of a DVD menu add 3,741 sectors for 10 s, then 7,482 for
        // 20 s.
        int64_t running = 0;
        for (uint32_t s = 0; s < segments.GetCount(); ++s) {
            running += SecondsToTicks(segments.GetAt(s).GetPgcRelativePlayTime());
            sectors += MotionMenuSectors(project, running);
        }
    }
    return sectors;
}

// The bytes a stream that will be re-encoded takes for `ticks` of play time, by the track's kind.
uint64_t ReencodedBytes(uint32_t kind, int64_t ticks, double videoRate, double audioRate) {
    const double seconds = static_cast<double>(ticks) / static_cast<double>(kTicksPerSecond);
    double bytes = 0.0;
    // Audio and video grow with time, 10 s at 192,000 bit/s giving 240,000 bytes, while a still or
    // highlight costs a fixed size whatever its duration. Other kinds, subpictures among them,
    // stay at 0.
    if (kind == Stream::eStreamClassAudio)
        bytes = seconds * audioRate / 8.0;
    else if (kind == Stream::eStreamClassVideo)
        bytes = seconds * videoRate / 8.0;
    else if (kind == Stream::eStreamClassStill)
        bytes = kReencodedStillBytes;
    else if (kind == Stream::eStreamClassHLI)
        bytes = kReencodedHighlightBytes;
    return bytes > 0.0 ? static_cast<uint64_t>(bytes) : 0;
}

// The bytes of one track's segments that refer to a stream. Each segment's stream is opened
// through its session file; one that cannot be opened adds nothing. A stream that breaks a rule of
// the disc format counts its re-encoded size, any other the bytes of its time range.
uint64_t EstimateStreamBytes(DREditor& project, TrackEditor& track, uint32_t kind, double videoRate,
                             double audioRate, bool motionMenu) {
    MultiSessionFileAccessor accessor;
    uint64_t reencoded = 0;
    SegmentArray segments = track.GetStreamArray();
    int64_t offset = 0;
    for (uint32_t s = 0; s < segments.GetCount(); ++s) {
        SegmentEditor segment = segments.GetAt(s);
        const int64_t duration = SecondsToTicks(segment.GetPgcRelativePlayTime());
        const int64_t start = SecondsToTicks(segment.GetEsRelativeStart());
        // The segment's place on the track is taken before the offset moves on, and the offset
        // moves before any skip below, so a segment that adds no bytes still pushes the later ones
        // back by its duration.
        const int64_t at = offset;
        offset += duration;
        StreamRefEditor ref = segment.GetStreamRef();
        const std::string name = ref.GetSFRef();
        const uint32_t id = ref.GetStreamID();
        if (name.empty() || id == 0) continue;
        try {
            BasicSessionFileMgr manager(project, name, id);
            DVDStream& stream = manager.GetStream();
            // A motion menu's stream is let through without a source file; an empty stream is
            // skipped in either case.
            if (stream.IsEmpty() || (!stream.HasSourceFile() && !motionMenu)) continue;
            SourceMedia::ParamViolationSet violations;
            CollectParamViolations(project, stream, violations);
            if (!violations.empty())
                reencoded += ReencodedBytes(kind, duration, videoRate, audioRate);
            else
                (void)accessor.AddSession(manager, start, at, duration);
        } catch (const KV_X&) {
            continue; // a session file or stream that cannot be opened adds nothing
        }
    }
    if (accessor.GetEntryCount() == 0) return reencoded;
    const int64_t total = accessor.TotalSize();
    // A failed or negative total drops just the time-range part; the re-encoded bytes were summed
    // apart and still count. The sign test must precede the unsigned cast.
    if (accessor.GetError() != 0 || total < 0) return reencoded;
    return reencoded + static_cast<uint64_t>(total);
}

} // namespace

uint64_t EstimatePGCSectors(PGCEditor& pgc) {
    DREditor& project = GetDREditor(pgc);
    if (EstimateProjectType(project) == kEstimateVCD) return EstimateVCDPGCSectors(pgc);
    return EstimateStreamPGCSectors(pgc);
}

uint64_t MotionMenuSectors(DREditor& project, int64_t ticks) {
    const double seconds = static_cast<double>(ticks) / static_cast<double>(kTicksPerSecond);
    const double bytes = seconds * MenuVideoRate(EstimateProjectType(project)) / 8.0 * kVideoPackFactor;
    if (!(bytes > 0.0)) return 0;
    // One second of DVD menu video is 750,000 bytes, about 766,085 with the pack factor, which
    // fills 375 sectors. The 2,048-byte sector is used for VCD and SVCD projects too.
    return static_cast<uint64_t>(std::ceil(bytes / static_cast<double>(kDVDSectorBytes)));
}

uint64_t EstimateVCDPGCSectors(PGCEditor& pgc) {
    DREditor& project = GetDREditor(pgc);
    const uint64_t allowance = MotionMenuAllowance(project, pgc);
    uint64_t base = 150;
    // The slideshow test comes first, so a title or menu that is also a slideshow is counted by
    // its slides. A chain matching none of the branches keeps 150.
    if (pgc.IsSlideshow()) {
        const uint64_t slides = GetSlideCount(pgc);
        const uint64_t underAudio = CountSlidesUnderAudio(pgc);
        const double average = GetAverageSlideTime(pgc);
        // The comparison keeps the unsigned subtraction from wrapping when more slides lie under
        // audio than the chain reports.
        const uint64_t silent = slides > underAudio ? slides - underAudio : 0;
        // Ten slides of 5 s with four under audio give 150 * 6 + 150 * u(20 s) = 900 + 1,500 =
        // 2,400.
        base = 150 * silent + 150 * TwoSecondUnits(static_cast<double>(underAudio) * average);
    } else if (pgc.IsTitle()) {
        base = 225 + 150 * TwoSecondUnits(PGCStreamInfo::GetPGCDuration(pgc));
    } else if (pgc.IsMotionMenu()) {
        base = 150 * TwoSecondUnits(PGCStreamInfo::GetPGCDuration(pgc));
    }
    return base + allowance;
}

uint64_t EstimateStreamListSectors(DREditor& project, PGCEditor& pgc, double seconds, double multiplier,
                                   bool motionMenu) {
    const uint32_t type = EstimateProjectType(project);
    const bool dvd = type == kEstimateDVD;
    const uint64_t sectorBytes = dvd ? kDVDSectorBytes : kCDSectorBytes;
    TranscodeParamsEditor params = project.GetTranscodeParams();
    const double videoRate = motionMenu ? MenuVideoRate(type) : static_cast<double>(params.GetMeanBitrate());
    const double audioRate = static_cast<double>(params.GetAudioBitRate());
    uint32_t sectors = 0;
    TrackArray tracks = pgc.GetTrackArray();
    for (uint32_t t = 0; t < tracks.GetCount(); ++t) {
        TrackEditor track = tracks.GetAt(t);
        SegmentArray segments = track.GetStreamArray();
        // The track's kind comes from its first segment, so an empty track has none to read and is
        // passed over.
        if (segments.GetCount() == 0) continue;
        const uint32_t classType = static_cast<uint32_t>(segments.GetAt(0).GetStreamClassType());
        const uint32_t kind = Stream::StreamMajorType(classType);
        uint64_t bytes = EstimateStreamBytes(project, track, kind, videoRate, audioRate, motionMenu);
        if (!dvd) {
            // 529,200 bytes are 225 CD sectors of 2,352, added even when the streams gave no
            // bytes.
            if (kind == Stream::eStreamClassVideo) bytes += kCDVideoTrackBytes;
        } else {
            // The multiplier touches video and audio, not stills or subpictures. A highlight is
            // zeroed here, so its re-encoded 694 bytes count on SVCD but not on DVD.
            double scaled = static_cast<double>(bytes);
            if (kind == Stream::eStreamClassVideo)
                scaled *= kVideoPackFactor * multiplier;
            else if (kind == Stream::eStreamClassStill)
                scaled *= kVideoPackFactor;
            else if (kind == Stream::eStreamClassAudio)
                scaled *= kAudioPackFactor * multiplier;
            else if (kind == Stream::eStreamClassSPU)
                scaled *= classType == Stream::eStreamClassMultiSPU ? kSubpicturePackFactor : 1.0;
            else if (kind == Stream::eStreamClassHLI)
                scaled = 0.0;
            else
                throw KV_X(kDomainDVD, kUnknownStreamKind);
            bytes = static_cast<uint64_t>(scaled);
        }
        // Rounding up per track means two tracks do not share a sector: 2,049 bytes take two on
        // DVD.
        sectors += static_cast<uint32_t>((bytes + sectorBytes - 1) / sectorBytes);
    }
    uint64_t result = sectors;
    // The cast drops a fraction: 10 s add 25 sectors, 1 s adds 2.
    if (dvd && seconds > 0.0) result += static_cast<uint64_t>(seconds * kNavSectorsPerSecond);
    return result;
}

uint64_t EstimateStreamPGCSectors(PGCEditor& pgc) {
    DREditor& project = GetDREditor(pgc);
    const bool onDisc = ProjectGoesOnDisc(project);
    const double multiplier = onDisc ? kProjectOnDiscMultiplier : 1.0;
    uint64_t result = EstimateStreamListSectors(project, pgc, PGCStreamInfo::GetPGCDuration(pgc), multiplier,
                                                pgc.IsMotionMenu());
    // This comes on top of the menu's own video bytes, which the call above has already counted.
    if (onDisc) result += MotionMenuAllowance(project, pgc);
    return result;
}

} // namespace PGCSizeEstimate
