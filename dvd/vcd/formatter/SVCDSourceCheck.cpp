// Refusal of (S)VCD sources that a disc of the project's kind cannot carry, before planning.
#include "dvd/vcd/formatter/SVCDSourceCheck.h"

#include <cmath>
#include <string>

#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SvcdEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/TrackSchemas.h"
#include "dvd/operations/compilation/VCDDefaults.h"
#include "dvd/schemas/stream/StreamSchemas.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/vcd/control/SVCDWriterSupport.h"
#include "dvd/vcd/plan/SVCDAUPlanners.h"

namespace {

// The codes down to kCheckTitleDomain are compared with values read from the project model and its
// streams, so a change in what those store must be followed here.
constexpr int32_t kCheckVideoType = 1;
constexpr int32_t kCheckAudioType = 2;
constexpr uint32_t kCheckMotionMajor = 0x10000; // every motion video class
constexpr uint32_t kCheckAudioClass = 0x30003;
constexpr uint32_t kCheckAudioMapClass = 0x30008;
constexpr uint32_t kCheckSampleRate = 44100;
constexpr uint32_t kCheckLayerII = 1; // layers I, II and III are stored as 0, 1 and 2
constexpr uint32_t kCheckSVCDProject = 1;
constexpr uint32_t kCheckVCDProject = 2;
constexpr int32_t kCheckTitleDomain = 4;

// Bits per second of the MPEG-1 Layer II frame at 44.1 kHz whose header `h` holds; 0 for any other
// header (no sync word, another version, layer or sampling rate, a free or invalid rate index).
uint32_t LayerTwoBitRate(const uint8_t h[4]) {
    // Indexed by the top four bits of the third header byte. Entries 0 (free) and 15 (invalid) are
    // 0, so they come out as a refusal without a test of their own.
    static constexpr uint32_t kKbits[16] = {0,   32,  48,  56,  64,  80,  96,  112,
                                            128, 160, 192, 224, 256, 320, 384, 0};
    // The mask drops the lowest bit, which only tells whether a checksum follows the header: 0xFC
    // and 0xFD both pass.
    if (h[0] != 0xFF || (h[1] & 0xFE) != 0xFC) return 0; // sync, MPEG-1, Layer II
    if (((h[2] >> 2) & 3) != 0) return 0;                // 44.1 kHz
    return kKbits[h[2] >> 4] * 1000;
}

// The formatter's multiplex phase writes the refusal to the build log.
[[noreturn]] void RefuseSource(const std::string& text) {
    throw KV_X(kDomainDVD, kSVCDSourceRefused, text);
}

// Both ends of the range are allowed. The finite test comes first and turns away NaN and the
// infinities.
void CheckTime(double seconds, const char* what, const std::string& chain) {
    if (std::isfinite(seconds) && seconds >= 0.0 && seconds <= kSVCDLongestTime) return;
    RefuseSource(std::string(what) + " of program chain \"" + chain + "\" is " + std::to_string(seconds) +
                 " s: times must be finite, not negative and at most " + std::to_string(kSVCDLongestTime) +
                 " s");
}

// Each time is held to the limit by itself, so a segment's end may reach 2.0e7 s. At 1,323 MHz
// that is about 2.6e16 ticks, still well inside 64 bits.
void CheckSegmentTimes(TrackEditor& track, const std::string& chain) {
    for (uint32_t s = 0; s < track.GetSegmentCount(); ++s) {
        SegmentEditor segment = track.GetSegmentAt(s);
        CheckTime(segment.GetPgcRelativeStartTime(), "A segment start", chain);
        CheckTime(segment.GetPgcRelativePlayTime(), "A segment play time", chain);
        CheckTime(segment.GetEsRelativeStart(), "A segment's start in its stream", chain);
    }
}

void CheckChainTimes(PGCEditor& pgc) {
    const std::string chain = pgc.GetName();
    // A play time of 0 passes on purpose: AddTracksForPGC reads it as not set and works out a time
    // from the segments.
    CheckTime(pgc.GetUserPlayTime(), "The play time", chain);
    for (uint32_t k = 0; k < pgc.GetEntryPointCount(); ++k)
        CheckTime(pgc.GetEntryPointAt(k).GetPgcRelativeTime(), "An entry point", chain);
    // Goes through every video and audio track of the chain, including audio tracks that
    // CheckSVCDSources never opens.
    for (const int32_t type : {kCheckVideoType, kCheckAudioType})
        for (uint32_t n = 0; n < pgc.CountTracksOfType(type); ++n) {
            TrackEditor track = pgc.GetTrackOfType(type, n);
            CheckSegmentTimes(track, chain);
        }
}

// Sizes must match exactly. 352x240 and 352x288 fit both kinds of disc, while 480x576 fits only
// with `svcd` set and 704x480 fits neither.
bool PictureFits(bool svcd, int32_t width, int32_t height) {
    if (width == 352 && (height == 240 || height == 288)) return true;
    return svcd && width == 480 && (height == 480 || height == 576);
}

void CheckVideo(DREditor& project, SegmentEditor segment, bool svcd) {
    SVCDSegmentStream opened = OpenSVCDSegmentStream(project, segment);
    // The reference is taken through `opened`, which therefore has to stay in scope for as long as
    // the stream is used.
    DVDStream& stream = *opened.stream;
    const std::string file = stream.GetDataPath();
    Stream::StreamInfoEditor info = stream.GetStreamInfo();
    // Only the upper 16 bits are compared, so the subtypes of motion video pass here and are told
    // apart by the compression below.
    if ((uint32_t(stream.GetStreamClassType()) & 0xFFFF0000u) != kCheckMotionMajor)
        RefuseSource(file + ": the video of an MPEG track must be MPEG motion video");
    // Any compression other than 0 counts as MPEG-2, and the disc kind must agree exactly: an SVCD
    // refuses MPEG-1 just as a VCD refuses MPEG-2.
    const bool mpeg2 = uint32_t(info.GetCompression()) != 0;
    if (mpeg2 != svcd)
        RefuseSource(file + ": " + (mpeg2 ? "MPEG-2" : "MPEG-1") + " video cannot go on a " +
                     (svcd ? "Super Video CD, which takes MPEG-2" : "Video CD, which takes MPEG-1"));
    RectEditor rect;
    info.GetFrameRect(rect);
    // Right and bottom serve as width and height, which holds for a frame rectangle that starts at
    // 0,0.
    if (!PictureFits(svcd, rect.GetRight(), rect.GetBottom()))
        RefuseSource(file + ": a picture of " + std::to_string(rect.GetRight()) + "x" +
                     std::to_string(rect.GetBottom()) + " cannot go on a " +
                     (svcd ? "Super Video CD (480x480, 480x576, 352x240 or 352x288)"
                           : "Video CD (352x240 or 352x288)"));
}

void CheckAudio(DREditor& project, SegmentEditor segment) {
    SVCDSegmentStream opened = OpenSVCDSegmentStream(project, segment);
    DVDStream& stream = *opened.stream;
    const std::string file = stream.GetDataPath();
    Stream::StreamInfoEditor info = stream.GetStreamInfo();
    const uint32_t classType = uint32_t(stream.GetStreamClassType());
    // Audio classes are compared whole, unlike the masked video class: just these two values are
    // accepted, and the layer must match as well.
    if ((classType != kCheckAudioClass && classType != kCheckAudioMapClass) ||
        uint32_t(info.GetLayer()) != kCheckLayerII)
        RefuseSource(file + ": the audio of an MPEG track must be MPEG-1 Layer II");
    if (info.GetSampleRate() != kCheckSampleRate)
        RefuseSource(file + ": audio at " + std::to_string(info.GetSampleRate()) +
                     " Hz cannot go on the disc, which takes 44100 Hz");
    // The stream's frame sizes follow its stored bit rate: the first frame's own header must give
    // the same rate, or the track would carry other bytes than the frames it plans.
    const uint32_t bitRate = info.GetBitRate();
    // Reads where the segment begins in its stream, since that frame, not the first of the file,
    // is the first one the track takes.
    stream.SeekToTime(segment.GetEsRelativeStart());
    // Starts as zeros so that a read that delivers nothing leaves no sync word: LayerTwoBitRate
    // then gives 0 and the source is refused.
    uint8_t header[4] = {};
    const int64_t got = stream.ReadData(header, sizeof header, 0);
    const uint32_t frameRate = LayerTwoBitRate(header);
    // A return of 0 is not refused by itself, because the header bytes decide. Any other count but
    // 4 is refused whatever the bytes hold.
    if ((got != 0 && got != int64_t(sizeof header)) || frameRate == 0)
        RefuseSource(file + ": the audio does not begin with an MPEG-1 Layer II frame at 44100 Hz");
    // With a stored rate of 224000 and a header that gives 192000, the source is refused here.
    if (frameRate != bitRate)
        RefuseSource(file + ": the stored audio bit rate " + std::to_string(bitRate) +
                     " does not match its frames of " + std::to_string(frameRate) + " bit/s");
}

} // namespace

void CheckSVCDSources(DREditor& project, bool svcd) {
    EditorArray<SVCDTrackEditor> tracks = project.GetSVCD().GetSVCDTracks();
    uint32_t mpegTracks = 0;
    for (uint32_t j = 0; j < tracks.GetCount(); ++j)
        if (!tracks.GetAt(j).GetIsSPItem()) ++mpegTracks;
    // The count is settled before the loop below opens any stream, so a project with too many
    // tracks is refused without touching its session files.
    RefuseSVCDMpegTracks(mpegTracks);

    for (uint32_t j = 0; j < tracks.GetCount(); ++j) {
        SVCDTrackEditor track = tracks.GetAt(j);
        PGCEditor pgc = project.GetPGCAt(track.GetPGCRefNo());
        // Comes before the skip below, so the times of segment play items and dummy movies are
        // checked too. A chain that became several items is checked once for each.
        CheckChainTimes(pgc);
        if (track.GetIsSPItem() || pgc.GetIsDummyMovie()) continue;
        if (pgc.CountTracksOfType(kCheckVideoType) > 0) {
            TrackEditor video = pgc.GetVideoTrack();
            // Every segment is opened, not just the first, as each may have its own stream with
            // another format or size.
            for (uint32_t s = 0; s < video.GetSegmentCount(); ++s)
                CheckVideo(project, video.GetSegmentAt(s), svcd);
        }
        // SVCDTrackAudioCount decides how many audio tracks are opened. Any beyond that number
        // have had only their times checked.
        const uint32_t audioStreams = SVCDTrackAudioCount(pgc, track, svcd);
        for (uint32_t a = 0; a < audioStreams; ++a) {
            TrackEditor audio = pgc.GetTrackOfType(kCheckAudioType, a);
            for (uint32_t s = 0; s < audio.GetSegmentCount(); ++s) CheckAudio(project, audio.GetSegmentAt(s));
        }
    }
}

// Counts from the program chains themselves and does not need the "SVCDTracks" list, which
// CheckSVCDSources reads.
void CheckSVCDTrackCount(DREditor& project) {
    const auto type = static_cast<uint32_t>(project.GetProjectType());
    if (type != kCheckSVCDProject && type != kCheckVCDProject) return;
    uint64_t mpegTracks = 0;
    for (uint32_t i = 0; i < project.GetPGCCount(); ++i) {
        PGCEditor pgc = project.GetPGCAt(i);
        // HasVideoMenuOrSlideshow is also what AddTracksForPGC branches on, so the two must stay
        // in step or this count differs from the list made later. Of 99 title chains with 2
        // slideshows, 97 count.
        if (pgc.GetDomainType() == kCheckTitleDomain && !HasVideoMenuOrSlideshow(pgc)) ++mpegTracks;
    }
    RefuseSVCDMpegTracks(mpegTracks);
}
