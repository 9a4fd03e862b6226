// Sector-by-sector decoder-buffer simulation of an encoded (S)VCD title and the buffer-allowance
// search built on it.
#include "dvd/session/compilation/VCDMuxFitter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackArray.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/schemas/stream/StreamSchemas.h"
#include "dvd/session/compilation/ParamViolations.h"
#include "dvd/session/streams/Transcode.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/streams/VideoAccessUnit.h"
#include "dvd/vcd/plan/SVCDAUPlanners.h"
#include "dvd/vcd/plan/SVCDMuxPlanner.h"

namespace {

// Simulates, sector by sector on a 27 MHz clock, how a video stream and an optional audio stream
// fill their decoder buffers, and fails when a unit would arrive after its decode time. Prepare
// turns the project and the current allowance into buffer size, start time and clocks held in
// members; Simulate reads these, so Prepare must run again after a change of allowance.
// CheckOrTranscode tries one large allowance, FindBufferAllowance climbs in steps, and both mark
// the video for transcoding when nothing fits. CountParamViolations stands apart from the
// simulation.
constexpr int32_t kFitVideoTrack = 1;
constexpr int32_t kFitAudioTrack = 2;
constexpr int64_t kFitIdleLimit = 5400000; // 0.2 s
// A Layer II frame of 1,152 samples lasts 705,306.12 ticks at 44,100 Hz; the fraction is dropped
// here but kept in FitAudioClock.
constexpr int64_t kFitFrameTicks = 705306; // the same, whole ticks
constexpr uint32_t kFitAudioBuffer = 4096;
constexpr uint32_t kFitDefaultAudioRate = 224000;
constexpr uint32_t kFitAllowanceStep = 1024;
constexpr uint32_t kFitProgressInterval = 50;

// The constants of one disc kind.
struct FitFormat {
    int64_t ticksPerSector;
    uint32_t videoBuffer;
    // Bytes, not ticks: Prepare turns them into the delay before the first picture is decoded.
    int64_t initialFill;
    uint32_t largestAllowance;
    // Tied to largestAllowance: steps times kFitAllowanceStep equals it, as in 184 × 1,024 =
    // 188,416.
    uint32_t steps;
    uint32_t transcodeRate;
};
constexpr FitFormat kFitSVCD{180000, 235520, 240000, 65536, 64, 2300000};
constexpr FitFormat kFitVCD{360000, 47104, 51200, 188416, 184, 1100000};

const FitFormat& FormatOf(bool svcd) {
    return svcd ? kFitSVCD : kFitVCD;
}

bool IsSVCDProject(DREditor& project) {
    return static_cast<uint32_t>(project.GetProjectType()) == 1;
}

// Rounds to the nearest tick, so 0.04 s gives 1,080,000 even when the double is slightly off;
// cutting could lose a tick per picture in the summed decode times.
int64_t SecondsToTicks(double seconds) {
    return std::llround(seconds * double(kTicksPerSecond));
}

bool HasAudioSegment(PGCEditor& pgc) {
    if (pgc.CountTracksOfType(kFitAudioTrack) == 0) return false;
    return pgc.GetAudioTrack().GetSegmentCount() > 0;
}

bool HasVideoSegment(PGCEditor& pgc) {
    if (pgc.CountTracksOfType(kFitVideoTrack) == 0) return false;
    return pgc.GetVideoTrack().GetSegmentCount() > 0;
}

// Layer II frames at 44.1 kHz and a bit rate: frame times as numerators over 49, frame sizes from
// the running total of bytes per frame, so the padding pattern of the rate is reproduced.
struct FitAudioClock {
    double bytesPerFrame = 0.0;
    // A frame lasts 34,560,000/49 ticks, so adding whole numerators keeps long titles free of
    // drift.
    int64_t time49 = 0;

    // The size is the difference of two rounded running totals. At 731.43 bytes per frame, k = 0
    // gives 731 - 0 = 731 and k = 1 gives 1,463 - 731 = 732. k follows time49, so the clock must
    // be advanced before the next size is asked.
    uint32_t FrameBytes() const {
        const double k = double(time49 / kSVCDAudioFrameTicks);
        return uint32_t(std::llround((k + 1) * bytesPerFrame) - std::llround(k * bytesPerFrame));
    }
    int64_t Time() const { return time49 / 49; }
};

} // namespace

// Holds one unit in delivery at a time. Each Deliver on the buffer must be matched by the same
// decrease of remaining, or the end of the unit is missed.
struct VCDMuxFitter::FitStream {
    explicit FitStream(uint32_t capacity) : buffer(capacity) {}
    SVCDStreamBuffer buffer;
    uint32_t remaining = 0; // bytes of the current unit not yet delivered
    uint32_t size = 0;      // bytes of the current unit
    int64_t decodeTime = 0;
    bool startFlag = false; // video: the current unit is an I-picture
    bool isVideo = false;
    bool first = true;
    bool done = false;

    void Begin(uint32_t bytes, int64_t time) {
        size = bytes;
        remaining = bytes;
        decodeTime = time;
        buffer.BeginUnit(bytes, time);
    }
    bool Untouched() const { return remaining == size; }
};

VCDMuxFitter::FitStream* VCDMuxFitter::ChooseStream(FitStream& video, FitStream& audio, int64_t now) const {
    // Urgent audio goes ahead of video and without a test for free space. A frame that is already
    // late also lands here, and Simulate rejects it if none of it has been delivered.
    if (!audio.done && audio.decodeTime - now <= ticksPerSector_) return &audio;
    // Video stands first, so it gets the sector when both streams qualify.
    for (FitStream* s : {&video, &audio}) {
        if (!s->done && s->buffer.FreeSpace() >= PayloadBytes(svcd_, s->isVideo, s->first, s->startFlag) &&
            s->decodeTime - now < kTicksPerSecond)
            return s;
    }
    return nullptr;
}

// firstSector is tested before startFlag, so the first video sector takes the smallest payload
// even when an I-picture opens it.
uint32_t VCDMuxFitter::PayloadBytes(bool svcd, bool video, bool firstSector, bool startFlag) noexcept {
    if (svcd) {
        if (video) return firstSector ? 2288 : (startFlag ? 2291 : 2301);
        return firstSector ? 2293 : 2296;
    }
    if (video) return firstSector ? 2294 : (startFlag ? 2296 : 2304);
    return 2279;
}

// The answer 0 is no error: Prepare then falls back on kFitDefaultAudioRate.
uint32_t VCDMuxFitter::GetAudioBitRate(DREditor& project, PGCEditor& pgc) {
    if (!HasAudioSegment(pgc)) return 0;
    SegmentEditor segment = pgc.GetAudioTrack().GetFirstSegment();
    SVCDSegmentStream opened = OpenSVCDSegmentStream(project, segment);
    const uint32_t classType = opened.stream->GetStreamClassType();
    const Stream::StreamInfoEditor info = opened.stream->GetStreamInfo();
    if ((classType != 0x30003 && classType != 0x30008) || info.GetSampleRate() != 44100) return 0;
    return info.GetBitRate();
}

bool VCDMuxFitter::Prepare(DREditor& project, PGCEditor& pgc) {
    svcd_ = IsSVCDProject(project);
    const FitFormat& format = FormatOf(svcd_);
    ticksPerSector_ = format.ticksPerSector;
    hasAudio_ = HasAudioSegment(pgc);
    if (hasAudio_) {
        audioBitRate_ = GetAudioBitRate(project, pgc);
        if (audioBitRate_ == 0) audioBitRate_ = kFitDefaultAudioRate;
        if (audioRateOverride_ == 0) audioRateOverride_ = audioBitRate_;
        // 1,152 samples over 8 bits per byte give the factor 144, so 224,000 bits per second make
        // 731.43 bytes. The fraction is kept for FrameBytes to spread over the frames.
        audioFrameBytes_ = double(audioRateOverride_) * 144.0 / 44100.0;
    }
    // The allowance enters the simulation only here. The largest one gives an SVCD 235,520 +
    // 65,536 = 301,056 bytes.
    videoCapacity_ = format.videoBuffer + allowance_;

    if (!HasVideoSegment(pgc)) return false;
    SegmentEditor segment = pgc.GetVideoTrack().GetFirstSegment();
    SVCDSegmentStream opened = OpenSVCDSegmentStream(project, segment);
    DVDStream& video = *opened.stream;
    if (!video.IsVideo()) return false;
    // The cleared flag is saved before Simulate opens the segment again for itself.
    video.GetStreamInfo().SetForceToTranscodeForVCD(false);
    opened.manager->GetSession().Save();
    video.SeekToTime(0.0);

    const int64_t streams = hasAudio_ ? 2 : 1;
    const int64_t rate = int64_t(video.GetStreamInfo().GetBitRate()) + kFitDefaultAudioRate;
    // One sector time per stream plus the time to send initialFill at the combined rate, which
    // counts 224,000 for audio even when there is none. An SVCD with audio and video at 2,300,000
    // gets 360,000 + 27,000,000 × 1,920,000 / 2,524,000 = 20,898,827 ticks, about 0.77 s.
    videoDecode_ = streams * ticksPerSector_ + kTicksPerSecond * (8 * format.initialFill) / rate;
    int64_t lead = 0;
    if (const VideoAccessUnit* unit = video.GetCurrentAccessUnit())
        lead = SecondsToTicks(unit->duration) + SecondsToTicks(unit->presentationTime);
    audioStart49_ = (videoDecode_ + lead) * 49;
    startTime_ = ticksPerSector_ + (!svcd_ && hasAudio_ ? ticksPerSector_ : 0);
    return true;
}

// Changes no members. Each pass sends one sector or idles and moves the clock by at least one
// sector time, so a waiting unit is in the end either sent or late, and the loop cannot hang on
// it.
bool VCDMuxFitter::Simulate(DREditor& project, PGCEditor& pgc, const Tickler& progress) {
    SegmentEditor videoSegment = pgc.GetVideoTrack().GetFirstSegment();
    SVCDSegmentStream videoOpened = OpenSVCDSegmentStream(project, videoSegment);
    DVDStream& source = *videoOpened.stream;
    source.SeekToTime(0.0);
    const int64_t videoDuration = SecondsToTicks(source.GetDuration());
    int64_t audioDuration = 0;
    if (hasAudio_) {
        SegmentEditor audioSegment = pgc.GetAudioTrack().GetFirstSegment();
        audioDuration = SecondsToTicks(OpenSVCDSegmentStream(project, audioSegment).stream->GetDuration());
    }

    FitStream video(videoCapacity_);
    video.isVideo = true;
    FitStream audio(kFitAudioBuffer);
    FitAudioClock clock{audioFrameBytes_, audioStart49_};
    const VideoAccessUnit* unit = source.GetCurrentAccessUnit();
    double unitDuration = 0.0;
    if (unit == nullptr) {
        video.done = true;
    } else {
        video.Begin(unit->size, videoDecode_);
        video.startFlag = unit->codingType == 1;
        unitDuration = unit->duration;
    }
    if (!hasAudio_ || clock.Time() + kFitFrameTicks >= audioDuration)
        audio.done = true;
    else
        audio.Begin(uint32_t(audioFrameBytes_) + 1, clock.Time());

    int64_t now = startTime_;
    for (uint32_t sectors = 1;; ++sectors) {
        if (video.done && audio.done) {
            progress.Tickle(1.0);
            return true;
        }
        FitStream* chosen = ChooseStream(video, audio, now);
        const bool chosenVideo = chosen == &video;
        if (chosen == nullptr) {
            // A late picture passes the one-second test in ChooseStream, so lack of buffer room is
            // what held it back.
            if ((!video.done && video.decodeTime < now) || (!audio.done && audio.decodeTime < now))
                return false;
            int64_t step = ticksPerSector_;
            // On SVCD the idle time jumps towards the next decode, capped at 30 sectors and
            // rounded up to whole ones: a gap of 400,000 becomes 3 × 180,000 = 540,000.
            if (svcd_) {
                int64_t next = std::numeric_limits<int64_t>::max();
                for (const FitStream* s : {&video, &audio}) {
                    if (s->buffer.HasQueued()) next = std::min(next, s->buffer.EarliestQueued());
                    if (!s->done) next = std::min(next, s->decodeTime);
                }
                if (next != std::numeric_limits<int64_t>::max() && next > now) {
                    const int64_t gap = std::min(next - now, kFitIdleLimit);
                    step = std::max(ticksPerSector_,
                                    (gap + ticksPerSector_ - 1) / ticksPerSector_ * ticksPerSector_);
                }
            }
            now += step;
        } else if (chosenVideo) {
            // Must be read before first is cleared.
            uint32_t payload = PayloadBytes(svcd_, true, video.first, video.startFlag);
            video.first = false;
            if (video.decodeTime < now) return false;
            // Runs once for each picture that ends in this sector. With a payload of 2,301 and 801
            // bytes remaining, 1,500 pass on to the next picture. On equality the next picture is
            // begun with no bytes yet.
            while (payload >= video.remaining) {
                payload -= video.remaining;
                video.buffer.Deliver(video.remaining);
                video.remaining = 0;
                // Needs the duration of the finished picture, so it comes before unitDuration is
                // overwritten.
                const int64_t nextDecode = video.decodeTime + SecondsToTicks(unitDuration);
                unit = source.NextAccessUnit() ? source.GetCurrentAccessUnit() : nullptr;
                if (unit == nullptr) {
                    video.done = true;
                    payload = 0;
                    break;
                }
                video.Begin(unit->size, nextDecode);
                video.startFlag = unit->codingType == 1;
                unitDuration = unit->duration;
                // The rest of the sector is given up so that the I-picture opens the next video
                // sector, which then carries 2,291 bytes instead of 2,301 on SVCD.
                if (video.startFlag && !sharedIPictures_) {
                    payload = 0;
                    break;
                }
            }
            if (payload > 0) {
                video.buffer.Deliver(payload);
                video.remaining -= payload;
            }
            now += ticksPerSector_;
        } else {
            uint32_t payload = PayloadBytes(svcd_, false, audio.first, true);
            audio.first = false;
            bool checked = false;
            for (;;) {
                // The deadline is tested once per sector, for the first frame that starts in it; a
                // frame carried over from an earlier sector is passed by.
                if (audio.Untouched() && !checked) {
                    checked = true;
                    if (audio.decodeTime < now) return false;
                }
                if (payload < audio.remaining) {
                    audio.buffer.Deliver(payload);
                    audio.remaining -= payload;
                    break;
                }
                payload -= audio.remaining;
                audio.buffer.Deliver(audio.remaining);
                audio.remaining = 0;
                clock.time49 += kSVCDAudioFrameTicks;
                if (clock.Time() + kFitFrameTicks >= audioDuration) {
                    audio.done = true;
                    break;
                }
                audio.Begin(clock.FrameBytes(), clock.Time());
                // Without this break, a frame begun exactly at the sector's end could be held to
                // this sector's deadline though none of its bytes travel in it.
                if (payload == 0) break;
            }
            now += ticksPerSector_;
        }

        // Capped because the clock includes the start delay and can pass the video's duration.
        // Idle passes count as sectors too.
        if (sectors % kFitProgressInterval == 0 && videoDuration > 0)
            progress.Tickle(std::min(1.0, double(now) / double(videoDuration)));
        // Done after the clock has moved, so that the next ChooseStream sees the room freed up to
        // that time.
        video.buffer.RemoveDecoded(now);
        audio.buffer.RemoveDecoded(now);
    }
}

// Both callers clear markedRate_ first, so a nonzero rate tells that this method ran.
void VCDMuxFitter::MarkVideoForTranscoding(DREditor& project, PGCEditor& pgc) {
    SegmentEditor segment = pgc.GetVideoTrack().GetFirstSegment();
    markedRate_ = FormatOf(IsSVCDProject(project)).transcodeRate;
    Transcode::MarkSegment(project, segment, markedRate_);
}

bool VCDMuxFitter::SimulateAsWritten(DREditor& project, PGCEditor& pgc, const Tickler& progress) {
    sharedIPictures_ = false;
    if (Simulate(project, pgc, progress)) return true;
    if (svcd_) return false;
    sharedIPictures_ = true;
    if (!Prepare(project, pgc)) return true;
    const bool fits = Simulate(project, pgc, progress);
    sharedIPictures_ = false;
    return fits;
}

void VCDMuxFitter::CheckOrTranscode(DREditor& project, PGCEditor& pgc, const Tickler& progress) {
    // Must precede Prepare, which adds it to the buffer: a VCD gets 47,104 + 188,416 = 235,520
    // bytes. It stays in force when the title fits.
    allowance_ = FormatOf(IsSVCDProject(project)).largestAllowance;
    markedRate_ = 0;
    if (Prepare(project, pgc) && !SimulateAsWritten(project, pgc, progress)) {
        MarkVideoForTranscoding(project, pgc);
        allowance_ = 0;
    }
}

uint32_t VCDMuxFitter::FindBufferAllowance(DREditor& project, PGCEditor& pgc, const Tickler& progress) {
    const FitFormat& format = FormatOf(IsSVCDProject(project));
    markedRate_ = 0;
    // Kept so that the second round starts from the same allowance, not where the first one ended.
    const uint32_t first = allowance_;
    // The allowance where every I-picture begins a sector, as the track is planned first; on a Video CD
    // that nothing fits so, the allowance where I-pictures may begin inside a sector, as the track is
    // then planned again.
    for (const bool shared : {false, true}) {
        sharedIPictures_ = shared;
        allowance_ = first;
        // Each step replays the title from its start. From 0, an SVCD search tries 0, 1,024 and so
        // on up to 63 × 1,024 = 64,512.
        for (uint32_t step = 0; step < format.steps; ++step) {
            if (!Prepare(project, pgc)) {
                sharedIPictures_ = false;
                return allowance_;
            }
            if (Simulate(project, pgc, progress)) {
                sharedIPictures_ = false;
                return allowance_;
            }
            allowance_ += kFitAllowanceStep;
        }
        if (svcd_) break;
    }
    sharedIPictures_ = false;
    MarkVideoForTranscoding(project, pgc);
    allowance_ = 0;
    return 0;
}

uint32_t CountParamViolations(DREditor& project, PGCEditor& pgc, SourceMedia::ParamViolationSet& set) {
    uint32_t count = 0;
    TrackArray tracks = pgc.GetTrackArray();
    for (uint32_t t = 0; t < tracks.GetCount(); ++t) {
        SegmentArray segments = tracks.GetAt(t).GetStreamArray();
        for (uint32_t s = 0; s < segments.GetCount(); ++s) {
            SegmentEditor segment = segments.GetAt(s);
            StreamRefEditor ref = segment.GetStreamRef();
            if (ref.GetSFRef().empty() || ref.GetStreamID() == 0) continue;
            SVCDSegmentStream opened = OpenSVCDSegmentStream(project, segment);
            DVDStream& stream = *opened.stream;
            if (!stream.IsVideo() || !stream.HasSourceFile()) continue;
            // A set of its own keeps the count to this stream, whatever the caller's set already
            // holds.
            SourceMedia::ParamViolationSet own;
            CollectParamViolations(project, stream, own);
            count += static_cast<uint32_t>(own.size());
            set.Insert(own);
        }
    }
    return count;
}
