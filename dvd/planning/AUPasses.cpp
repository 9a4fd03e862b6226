// The two access-unit passes of a domain and its stream attribute checks.
#include "dvd/planning/AUPasses.h"

#include <cmath>
#include <exception>
#include <ostream>
#include <string>

#include "dvd/build/BlockLists.h"
#include "dvd/build/ESPlan.h"
#include "dvd/build/NavSyncTracker.h"
#include "dvd/build/VOBUIterator.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/operations/compilation/PGCError.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/planning/AUList.h"
#include "dvd/planning/AUPlanners.h"
#include "dvd/streams/StreamClassTypes.h"

namespace {

// Walks a domain's VOBs twice to turn their stream plans into access-unit lists, while holding the
// streams to one shared set of video and audio attributes. The first walk plans video only. The
// second reads each VOB's finished video list for its time reference, plans the other streams and
// sizes the segments from the lists, so it must run after the first. Both walks write to the
// domain's attribute records: the first stream met fills an entry and later ones are compared with
// it. A disagreement is thrown as an error carrying the VOB's context, which ends the walk. VOBs
// taken over unchanged are left out of both walks and have their attributes applied by a separate
// routine.
constexpr int64_t kAUPassesPALField = 540000;
// Both periods count ticks of a 27 MHz clock: 27000000 / 540000 gives 50 fields a second, and
// 27000000 / 450450 gives about 59.94.
constexpr int64_t kAUPassesNTSCField = 450450;
constexpr uint32_t kAUPassesSubpictureStreams = 32;

// A reader that cannot give its parameters ends the pass here, so callers never work with a
// structure that was not filled in.
VideoStreamParams AUPassesVideoParams(TrackAUReader& reader) {
    VideoStreamParams params;
    if (!reader.GetVideoParams(params)) ThrowKVErr(kErrOutOfMemory);
    return params;
}

AudioStreamParams AUPassesAudioParams(TrackAUReader& reader) {
    AudioStreamParams params;
    if (!reader.GetAudioParams(params)) ThrowKVErr(kErrOutOfMemory);
    return params;
}

// One sub-tickler per VOB of the domain (preserved ones too), weighted by its duration in seconds.
std::vector<Tickler> AUPassesVOBTicklers(const VOBSNode& blocks, const Tickler& tickler) {
    // Durations are in 27 MHz ticks, so a VOB of 54000000 ticks gets weight 2.0 and twice the
    // progress share of one of 27000000.
    std::vector<double> weights;
    for (const CBlockNode& block : blocks.Blocks())
        for (const auto& vob : block.VOBs()) weights.push_back(double(vob->Duration()) / 27000000.0);
    return SplitTicklerByWeights(tickler, weights);
}

// Hands out sub-ticklers in order; a detached one when they are used up.
class AUPassesTicklerQueue {
public:
    explicit AUPassesTicklerQueue(std::vector<Tickler> ticklers) : ticklers_(std::move(ticklers)) {}
    // Running out is no error: the caller gets a default-made Tickler and can go on reporting to
    // it.
    Tickler Next() { return next_ < ticklers_.size() ? ticklers_[next_++] : Tickler(); }

private:
    std::vector<Tickler> ticklers_;
    size_t next_ = 0;
};

// Marks subpicture stream s present in the VOB.
void AUPassesMarkSubpicture(CVNode& vob, uint32_t s) {
    // The check has to precede the shift, because shifting a 32-bit value by 32 or more is
    // undefined in C++.
    if (s >= kAUPassesSubpictureStreams)
        throw pgc_error("Subpicture stream number out of range.", PGCInfo::FromNode(vob));
    // The presence is kept in two places, the VOB's bit mask and its tracker, and both have to be
    // updated together. Stream 5, for example, sets bit 0x20.
    vob.SubpictureStreams |= 1u << s;
    vob.Tracker().MarkSubpicturePresent(s, 1);
}

} // namespace

TrackAUReaderFactory::~TrackAUReaderFactory() = default;

// Overwrites whatever the record held, without comparing. The standard is tested before the first
// assignment, so a refused video leaves the record untouched.
void SetDomainVideoAttributes(const VideoStreamParams& params, VideoInfo& attributes, const CVNode& vob) {
    if (params.tvSystem != 1 && params.tvSystem != 2)
        throw pgc_error("Unsupported video format.", kErrVideoFormat, PGCInfo::FromNode(vob));
    attributes.VideoFormat = int32_t(params.tvSystem);
    attributes.AspectRatio = int32_t(params.aspectRatio);
    attributes.Compression = int32_t(params.compression);
    attributes.HorizontalResolution = uint16_t(params.width);
    attributes.VerticalResolution = uint16_t(params.height);
}

// Compares in a set order and throws at the first difference, so a video that differs in several
// ways reports only one of them. The record is never changed.
void CheckDomainVideoAttributes(const VideoStreamParams& params, const CVNode& vob,
                                const VideoInfo& attributes) {
    auto fail = [&](const char* message, int32_t code) {
        throw pgc_error(message, code, PGCInfo::FromNode(vob));
    };
    // The next two tests look only for standards 2 and 1, so any other value would pass them both
    // unless it were refused here.
    if (params.tvSystem != 1 && params.tvSystem != 2) fail("Unsupported video format.", kErrVideoFormat);
    if (params.tvSystem == 2 && attributes.VideoFormat != 2) fail("Expected NTSC video.", kErrVideoFormat);
    if (params.tvSystem == 1 && attributes.VideoFormat != 1) fail("Expected PAL video.", kErrVideoFormat);
    if (int32_t(params.aspectRatio) != attributes.AspectRatio)
        fail("Inconsistent video aspect ratio.", kErrAspectRatio);
    if (int32_t(params.compression) != attributes.Compression)
        fail("Inconsistent video compression type.", kErrVideoFormat);
    // The size is narrowed to 16 bits just as when it was stored, so both sides of the comparison
    // have gone through the same conversion.
    if (uint16_t(params.width) != attributes.HorizontalResolution)
        fail("Inconsistent video horizontal resolution.", kErrPictureSize);
    if (uint16_t(params.height) != attributes.VerticalResolution)
        fail("Inconsistent video vertical resolution.", kErrPictureSize);
}

// The first stream to use a number fills its entry, and later streams with that number, in this or
// another VOB, are compared with it. The tolerant flag relaxes only the sampling-rate test; the
// other checks still throw.
void SetOrCheckAudioAttributes(uint32_t streamNumber, const AudioStreamParams& params,
                               std::vector<AudioInfo>& attributes, const CVNode& vob, bool tolerant) {
    auto fail = [&](const char* message) { throw pgc_error(message, PGCInfo::FromNode(vob)); };
    // Rounding to a whole number lets a rate held as 47999.9 still match 48000.
    const long rate = std::lround(params.sampleRate);
    // Code 1 stays in place only for a tolerant caller whose rate is neither 48000 nor 96000;
    // otherwise such a rate throws below.
    int32_t rateCode = 1;
    if (rate == 48000) {
        rateCode = 2;
    } else if (rate == 96000) {
        rateCode = 3;
    } else if (!tolerant) {
        fail("unsupported audio sampling rate.");
    }
    const uint32_t type = params.coding;
    // Accepted codings are 0, 1, 2 and 4. Coding 3 marks an unset entry in the table, so storing
    // it would make a used entry look free again.
    if (type > 4 || type == 3) fail("Setting audio info on stream which is not an audio type?????");
    // Only coding 0, linear PCM, has a sample size of its own; the others are recorded as 16.
    const uint16_t quantization = type == 0 ? params.bitsPerSample : 16;
    while (attributes.size() < kAudioAttributeStreams) attributes.emplace_back();
    // The table has one entry per audio stream of DVD-Video; a larger number has no entry.
    if (streamNumber >= kAudioAttributeStreams) fail("Audio stream number out of range.");
    AudioInfo& entry = attributes[streamNumber];
    // An unset entry takes the four values together, so a later check never meets a half-filled
    // one.
    if (entry.Coding == 3) {
        entry.Coding = int32_t(type);
        entry.Quantization = quantization;
        entry.SamplingRate = rateCode;
        entry.Channels = params.channels;
        return;
    }
    if (entry.Coding != int32_t(type)) fail("Inconsistent audio type.");
    // For compressed audio the coding is the only thing compared, so two AC-3 streams may differ
    // in their number of channels.
    if (type != 0) return;
    if (entry.Quantization != quantization) fail("Inconsistent audio quantization.");
    if (entry.SamplingRate != rateCode) fail("Inconsistent audio sampling rate.");
    if (entry.Channels != params.channels) fail("Inconsistent number of audio channels.");
}

void FirstPassAUPlanner(DomainContent& domain, const TrackAUReaderFactory& readers, const Tickler& tickler) {
    VOBSNode& blocks = domain.vobs;
    AUPassesTicklerQueue parts(AUPassesVOBTicklers(blocks, tickler));
    // The PAL period is only a starting value. The first video either switches it to NTSC or, if
    // its standard is neither 1 nor 2, throws before the period is used.
    int64_t field = kAUPassesPALField;
    bool firstVideo = true;
    for (CBlockNode& block : blocks.Blocks()) {
        for (const auto& vobPointer : block.VOBs()) {
            CVNode& vob = *vobPointer;
            // Skipped VOBs do not count as the first video, so the attributes come from the first
            // VOB that is really planned.
            if (vob.Preserved || vob.StreamPlan() == nullptr) continue;
            const Tickler part = parts.Next();
            ESPlan& plan = *vob.StreamPlan();
            for (size_t i = 0; i < plan.Count(); ++i) {
                const ESTrack& track = plan.At(i);
                if (!Stream::IsVideoOrStillClass(track.format)) continue;
                std::unique_ptr<TrackAUReader> reader = readers.Open(track, vob);
                VideoStreamParams params = AUPassesVideoParams(*reader);
                // The replacement is made before the set-or-check choice, so an unknown ratio in a
                // later video is compared as 1 as well.
                if (blocks.AssetCompliance == 1 && params.aspectRatio == 0) params.aspectRatio = 1;
                if (firstVideo) {
                    SetDomainVideoAttributes(params, domain.video, vob);
                    if (params.tvSystem == 2) field = kAUPassesNTSCField;
                } else {
                    CheckDomainVideoAttributes(params, vob, domain.video);
                }
                PlanVideo(vob.AULists(), *reader, field, vob, part);
                firstVideo = false;
            }
        }
    }
}

void SecondPassAUPlanner(DomainContent& domain, const TrackAUReaderFactory& readers, const Tickler& tickler) {
    VOBSNode& blocks = domain.vobs;
    // One period serves the whole walk and comes from the attributes stored by the first pass, not
    // from the individual readers.
    const int64_t field = FieldPeriod(domain.video.VideoFormat);
    const uint32_t divxInterval = domain.owner != nullptr ? domain.owner->DIVXInterval : 0;
    AUPassesTicklerQueue vobParts(AUPassesVOBTicklers(blocks, tickler));
    for (CBlockNode& block : blocks.Blocks()) {
        for (const auto& vobPointer : block.VOBs()) {
            CVNode& vob = *vobPointer;
            if (vob.Preserved) continue;
            AUListRegistry& registry = vob.AULists();
            int64_t videoStart = 0;
            // The start of the video anchors the frame grid for highlights. When the first picture
            // shows its bottom field first, the grid begins one field earlier: a PAL start of
            // 540000 gives 0. Without a video list the anchor stays 0.
            if (auto* video = dynamic_cast<VideoAUList*>(registry.Find(kStreamVideo, 0))) {
                videoStart = video->Begin().DecodingTime();
                if (!video->TopFieldFirst()) videoStart -= field;
            }
            if (vob.StreamPlan() == nullptr) continue;
            ESPlan& plan = *vob.StreamPlan();
            const Tickler vobPart = vobParts.Next();
            // One share fewer than there are tracks, because the video track was planned in the
            // first pass and takes none here.
            AUPassesTicklerQueue parts(
                SplitTicklerEvenly(vobPart, plan.Count() > 1 ? uint32_t(plan.Count() - 1) : 0));
            bool highlights = false;
            for (size_t i = 0; i < plan.Count(); ++i) {
                const ESTrack& track = plan.At(i);
                const uint32_t family = Stream::StreamMajorType(track.format);
                if (family == Stream::eStreamClassAudio) {
                    std::unique_ptr<TrackAUReader> reader = readers.Open(track, vob);
                    const uint32_t s = reader->GetStreamNumber();
                    // The attributes are checked before the list is planned, so a stream that
                    // contradicts the domain is refused before its units are read.
                    SetOrCheckAudioAttributes(s, AUPassesAudioParams(*reader), domain.audio, vob, false);
                    PlanAudio(registry, *reader, s, vob, parts.Next());
                } else if (family == Stream::eStreamClassSPU) {
                    std::unique_ptr<TrackAUReader> reader = readers.Open(track, vob);
                    const uint32_t s = reader->GetStreamNumber();
                    PlanSubpicture(registry, *reader, field, s, vob, parts.Next());
                    // Marked only after planning has succeeded, since a planning error leaves the
                    // loop before this line.
                    AUPassesMarkSubpicture(vob, s);
                } else if (family == Stream::eStreamClassHLI) {
                    std::unique_ptr<TrackAUReader> reader = readers.Open(track, vob);
                    PlanNavigationWithHighlights(registry, field, videoStart, VOBUIterator(vob, false),
                                                 *reader, vob, parts.Next());
                    highlights = true;
                }
            }
            // Whether a highlight track exists is known only after the loop over the tracks. The
            // plain list is left out when there is one, because the highlight planner has already
            // registered a navigation list for the same VOBUs.
            if (!highlights) PlanNavigation(registry, field, VOBUIterator(vob, false));
            if (divxInterval != 0) PlanDIVX(registry, divxInterval);
            // Has to follow the planners, as it adds up the unit sizes held in the lists they
            // registered.
            SizeSegments(plan, registry);
            // The VOB's program stream: every stream with an access-unit list gets its packs planned.
            for (const KeyIndexPair& key : registry.Keys()) vob.Streams().insert(key);
            // Brings the VOB's share to its end even if some of the smaller shares were never
            // used.
            vobPart.Tickle(1.0);
        }
    }
}

void ApplyVOBStreamAttributes(CVNode& vob, bool tolerant, const TrackAUReaderFactory& readers) {
    const VOBSNode* blocks = VOBSOf(vob);
    DomainContent* domain = blocks != nullptr ? blocks->Owner() : nullptr;
    if (domain == nullptr) ThrowKVErr(kErrOutOfMemory);
    if (vob.StreamPlan() == nullptr) return;
    ESPlan& plan = *vob.StreamPlan();
    for (size_t i = 0; i < plan.Count(); ++i) {
        const ESTrack& track = plan.At(i);
        if (Stream::IsVideoOrStillClass(track.format)) {
            std::unique_ptr<TrackAUReader> reader = readers.Open(track, vob);
            // Set rather than checked, so a preserved VOB can replace the video attributes the
            // domain had before.
            SetDomainVideoAttributes(AUPassesVideoParams(*reader), domain->video, vob);
        } else if (Stream::StreamMajorType(track.format) == Stream::eStreamClassAudio) {
            std::unique_ptr<TrackAUReader> reader = readers.Open(track, vob);
            SetOrCheckAudioAttributes(reader->GetStreamNumber(), AUPassesAudioParams(*reader), domain->audio,
                                      vob, tolerant);
        }
    }
    // A tolerant call ends before the subpictures, leaving their mask and tracker as they were.
    if (tolerant) return;
    for (size_t i = 0; i < plan.Count(); ++i) {
        const ESTrack& track = plan.At(i);
        if (Stream::StreamMajorType(track.format) != Stream::eStreamClassSPU) continue;
        uint32_t s = 0;
        try {
            s = readers.Open(track, vob)->GetStreamNumber();
        } catch (const std::exception&) {
            continue; // a subpicture stream that cannot be read is not marked
        }
        // Kept outside the try block, so a stream number of 32 or more still reaches the caller as
        // an error instead of being skipped.
        AUPassesMarkSubpicture(vob, s);
    }
}

void DumpAccessUnitLists(std::ostream& out, const VOBSNode& blocks) {
    for (const CBlockNode& block : blocks.Blocks())
        for (const auto& vob : block.VOBs()) vob->AULists().Dump(out);
}
