// Access-unit planners of the VOBs' streams, the navigation-packet and DIVX lists, and segment sizes.
#include "dvd/planning/AUPlanners.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "dvd/build/BlockLists.h"
#include "dvd/build/BuildLogs.h"
#include "dvd/build/ESPlan.h"
#include "dvd/build/VOBUIterator.h"
#include "dvd/build/VobNodes.h"
#include "dvd/operations/compilation/PGCError.h"
#include "dvd/operations/compilation/TrackESAccessor.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/planning/AUList.h"
#include "dvd/streams/StreamClassTypes.h"
#include "dvd/streams/StreamErrors.h"
#include "dvd/streams/VideoAccessUnit.h"
#include "dvd/tree/diagnostics/DebugOutput.h"

namespace {

// Plan dump kinds of the stream plans: as built ("ESPlans_1.out") and with sized segments ("ESPlans_2.out").
constexpr int kBuiltPlanDumpKind = 7;
constexpr int kSizedPlanDumpKind = 8;

// The audio classes the planners take (0x3000A: DTS converted to a map).
constexpr uint32_t kAUPlannersFirstAudioClass = Stream::eStreamClassAudioWAV;
// Serves both as the upper end of the accepted class range and as a DTS class of its own.
constexpr uint32_t kAUPlannersLastAudioClass = 0x3000A;

// Audio frame periods in 1/1,323,000,000 s.
constexpr int64_t kAUPlannersMPAPeriod = 31752000;
// One AC-3 frame holds 1536 samples, 32 ms at 48 kHz: 1323000000 * 0.032 = 42336000, or 864000
// ticks at 27 MHz.
constexpr int64_t kAUPlannersAC3Period = 42336000;
// This is 512 samples at 48 kHz: 1323000000 * 512 / 48000 = 14112000.
constexpr int64_t kAUPlannersDTSPeriod = 14112000;
// This is 1/600 s, which holds 80 samples at 48 kHz or 160 at 96 kHz.
constexpr int64_t kAUPlannersPCMPeriod = 2205000;

// Relaxed compliance: pictures may exceed the video buffer and are all taken as frames.
constexpr uint32_t kAUPlannersRelaxedCompliance = 3;

// Division rounding toward minus infinity (b > 0).
int64_t AUPlannersFloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    // C++ division truncates toward zero, so a negative quotient with a remainder needs one step
    // down: -7 / 2 gives -3, corrected to -4. Times before the reference point would otherwise
    // round in the other direction from times after it.
    if ((a % b != 0) && (a < 0)) --q;
    return q;
}

// a rounded down to a multiple of b (b > 0).
int64_t AUPlannersFloorTo(int64_t a, int64_t b) {
    // Callers add half a step first, which turns this into rounding to the nearest multiple, with
    // exact halves going up.
    return AUPlannersFloorDiv(a, b) * b;
}

bool AUPlannersIsMPA(uint32_t c) {
    return c == Stream::eStreamClassAudioMPEG || c == Stream::eStreamClassAudioMPEGMap;
}
bool AUPlannersIsAC3(uint32_t c) {
    return c == Stream::eStreamClassAudioAC3 || c == Stream::eStreamClassAudioAC3Map;
}
bool AUPlannersIsDTS(uint32_t c) {
    return c == Stream::eStreamClassAudioDTS || c == kAUPlannersLastAudioClass;
}

// The list type of an audio class; 7 (linear PCM) for the other audio classes.
int32_t AUPlannersAudioListType(uint32_t classCode) {
    // Must pick the same list type as the audio planner's constructor, because the sizing step
    // finds the list again by this type.
    if (AUPlannersIsAC3(classCode)) return kStreamAC3;
    if (AUPlannersIsMPA(classCode)) return kStreamMPA;
    if (AUPlannersIsDTS(classCode)) return kStreamDTS;
    return kStreamPCM;
}

double AUPlannersFraction(int64_t done, int64_t whole) {
    // A VOB with no positive end time counts as finished, which also avoids dividing by zero.
    return whole > 0 ? double(done) / double(whole) : 1.0;
}

// The unit the planner stands on; -19901 when the stream has none.
const TrackAccessUnit& AUPlannersFirstUnit(TrackAUReader& reader) {
    const TrackAccessUnit* unit = reader.GetCurrentAccessUnit();
    if (unit == nullptr) ThrowStreamMessage(kStreamEndReached);
    return *unit;
}

[[noreturn]] void AUPlannersThrowStreamError(const char* what, int32_t code) {
    const std::string text =
        std::string("DVDStream API ") + what + " stream returned error = " + std::to_string(code);
    ThrowDVDErrMsg(code, text.c_str());
}

// Steps the reader: true when a further unit is current, false after the last; another code raises
// "DVDStream API <what> stream returned error = " and the code.
bool AUPlannersAdvance(TrackAUReader& reader, const char* what) {
    // The three outcomes are kept apart here: the end of the stream is a normal result, while any
    // other non-zero code leaves by exception.
    const int32_t code = reader.NextAccessUnit();
    if (code == 0) return true;
    if (code == kStreamEndReached) return false;
    AUPlannersThrowStreamError(what, code);
}

// Hands up to n units to `each`, stepping the reader after each; sets `ended` when the stream ends.
// The number of units handled.
template <class Each>
uint32_t AUPlannersEachUnit(TrackAUReader& reader, uint32_t n, const char* what, bool& ended, Each each) {
    uint32_t handled = 0;
    while (handled < n) {
        const TrackAccessUnit* unit = reader.GetCurrentAccessUnit();
        // A missing unit is an error at this point, because the normal end is noticed when
        // stepping, before the loop comes round again.
        if (unit == nullptr) ThrowStreamMessage(kStreamEndReached);
        each(*unit);
        ++handled;
        // The last unit is already counted when the end is found. The caller thus gets a non-zero
        // count together with the end flag, and reports zero only on its next call.
        if (!AUPlannersAdvance(reader, what)) {
            ended = true;
            break;
        }
    }
    return handled;
}

// Runs a planner's step; an error comes out as pgc_error (a KV_X keeps its code) with the VOB's
// context at the time `at` answers then.
template <class Body, class Time> uint32_t AUPlannersInContext(const CVNode& vob, Time at, Body body) {
    // The time is asked for inside the handlers, so it is the position the planner had reached
    // when it failed and not the one at the start of the slice.
    try {
        return body();
    } catch (const KV_X& error) {
        throw pgc_error(error.what(), error.GetError(), PGCInfo::At(vob, at()));
    } catch (const std::exception& error) {
        throw pgc_error(error.what(), PGCInfo::At(vob, at()));
    }
}

// Runs a planner in slices, reporting its progress after each.
void AUPlannersRun(AUListPlanner& planner, uint32_t slice, const Tickler& tickler) {
    // Ends on the first slice that handles nothing. With 45 units and slices of 20 the steps
    // return 20, 20, 5 and 0, so progress is reported four times.
    uint32_t handled = 0;
    do {
        handled = planner.Step(slice);
        tickler.Tickle(planner.Progress());
    } while (handled != 0);
}

// A highlight unit snapped to the frame grid.
struct AUPlannersHighlight {
    int64_t start = 0;
    int64_t duration = 0;
    uint32_t parameter = 0;
    // The end is exclusive: a highlight that ends exactly where a VOBU starts does not touch that
    // VOBU.
    int64_t End() const { return start + duration; }
};

} // namespace

TrackAUReader::~TrackAUReader() = default;

// The planner steps its own clone, so the caller's reader is not advanced by it. The VOB is held
// by pointer and has to outlive the planner.
AUListPlanner::AUListPlanner(const TrackAUReader& reader, CVNode& vob)
    : reader_(reader.Clone()), vob_(&vob) {}

AUListPlanner::~AUListPlanner() = default;

// ---- Video ------------------------------------------------------------------------------------------

VideoAUPlanner::VideoAUPlanner(AUListRegistry& registry, const TrackAUReader& reader, int64_t fieldPeriod,
                               CVNode& vob)
    : AUListPlanner(reader, vob), period_(fieldPeriod) {
    const TrackAccessUnit& first = AUPlannersFirstUnit(*reader_);
    firstPTS_ = first.vobTime;
    // The first time is rounded to the nearest field and becomes the origin of the others. With a
    // PAL period of 540000, a first time of 1000000 becomes 1080000.
    roundedFirstPTS_ = AUPlannersFloorTo(firstPTS_ + period_ / 2, period_);
    currentPTS_ = roundedFirstPTS_;
    // The registry takes ownership of the list, and list_ is just a pointer to it, so the registry
    // has to outlive the planner.
    list_ = &AUListAs<VideoAUList>(registry.Register(std::make_unique<VideoAUList>(period_), 0));
    if (first.picture != nullptr) {
        // A stream that opens with a single field is ordered by which field that is, 0 for top and
        // 1 for bottom. Only for other structures does the picture's own flag decide.
        switch (first.picture->pictureStructure) {
        case 0:
            list_->SetTopFieldFirst(true);
            break;
        case 1:
            list_->SetTopFieldFirst(false);
            break;
        default:
            list_->SetTopFieldFirst(first.picture->topFieldFirst != 0);
            break;
        }
    }
    list_->SetSource(reader_->SourceID());
    VideoStreamParams params;
    if (!reader_->GetVideoParams(params)) ThrowDVDErrMsg(-1, "VideoAUPlanner: No video params?");
    list_->SetProgressiveSequence(params.progressive);
}

void VideoAUPlanner::AddUnit(const TrackAccessUnit& unit, bool relaxed) {
    const int64_t half = period_ / 2;
    VideoAURecord record;
    record.size = unit.size;
    // Rounds the distance from the first picture, not the absolute time, so the shift given to the
    // first picture applies to the rest too. With a first time of 1000000 and a PAL period, a
    // picture at 2080100 lies 1080100 later, rounds to two fields and is placed at 2160000.
    record.pts = roundedFirstPTS_ + AUPlannersFloorTo(unit.vobTime - firstPTS_ + half, period_);
    record.duration = AUPlannersFloorTo(unit.duration + half, period_);
    // Updated before the checks below, so an error raised for this picture is reported at its own
    // time.
    currentPTS_ = record.pts;
    const VideoAccessUnit* picture = unit.picture;
    if (picture == nullptr) ThrowDVDErrMsg(-1, "Couldn't find Navigation data for ");
    record.gopStart = picture->hasGOPHeader != 0 ? 1 : 0;
    record.topFieldFirst = picture->topFieldFirst;
    record.repeatFirstField = picture->repeatFirstField;
    record.frameStartOffset = picture->headerBytes;
    record.pictureType = picture->codingType;
    record.pictureStructure = relaxed ? 3 : PictureStructureFromAccessor(picture->pictureStructure);
    // The list places sequence end codes itself (ComputeDTS); the stream's own is not counted.
    if (picture->sequenceEndFollows != 0) record.size = record.size >= 4 ? record.size - 4 : 0;
    // Tested after the end code has been taken off, so those four bytes do not count against the
    // limit.
    if (!relaxed && record.size > kMaxVideoPictureBytes)
        ThrowDVDErrMsg(-1, "Video picture size larger than buffer.");
    list_->AddAU(record);
}

uint32_t VideoAUPlanner::Step(uint32_t n) {
    // Needed because the helper would throw on a reader with no current unit; the zero returned
    // here is also what ends the run loop.
    if (done_) return 0;
    const bool relaxed = AssetComplianceOf(*vob_) == kAUPlannersRelaxedCompliance;
    return AUPlannersInContext(
        *vob_, [this] { return currentPTS_; },
        [&] {
            const uint32_t handled = AUPlannersEachUnit(
                *reader_, n, "video", done_, [&](const TrackAccessUnit& unit) { AddUnit(unit, relaxed); });
            // Decoding times are computed once, after the last picture has been added. The
            // subpicture and highlight planning read them later, so they depend on this step
            // having run. It stays inside the guarded body so that its errors carry the VOB's
            // context too.
            if (done_) list_->ComputeDTS(vob_->EndTime());
            return handled;
        });
}

double VideoAUPlanner::Progress() const {
    return AUPlannersFraction(currentPTS_, vob_->EndTime());
}

void PlanVideo(AUListRegistry& registry, const TrackAUReader& reader, int64_t fieldPeriod, CVNode& vob,
               const Tickler& tickler) {
    VideoAUPlanner planner(registry, reader, fieldPeriod, vob);
    AUPlannersRun(planner, 20, tickler);
}

// ---- Audio ------------------------------------------------------------------------------------------

AudioAUPlanner::AudioAUPlanner(AUListRegistry& registry, const TrackAUReader& reader, uint32_t streamNumber,
                               CVNode& vob)
    : AUListPlanner(reader, vob) {
    const TrackAccessUnit& first = AUPlannersFirstUnit(*reader_);
    // Times are kept on a grid 49 times finer than 27 MHz, the unit in which the frame periods
    // above are given.
    firstTime49_ = first.vobTime * kAudioGridTicksPer27MHz;
    firstSize_ = first.size;
    expectedTime49_ = firstTime49_;
    // The class of the first unit alone selects the list type and frame period for the whole
    // stream.
    const uint32_t c = first.classType;
    std::unique_ptr<AudioAUList48K> made;
    if (AUPlannersIsMPA(c)) {
        made = std::make_unique<AudioAUList48K>(kStreamMPA);
        period49_ = kAUPlannersMPAPeriod;
    } else if (AUPlannersIsAC3(c)) {
        made = std::make_unique<AudioAUList48K>(kStreamAC3);
        period49_ = kAUPlannersAC3Period;
    } else if (AUPlannersIsDTS(c)) {
        made = std::make_unique<AudioAUList48K>(kStreamDTS);
        period49_ = kAUPlannersDTSPeriod;
    } else if (c >= kAUPlannersFirstAudioClass && c <= kAUPlannersLastAudioClass) {
        period49_ = kAUPlannersPCMPeriod;
        AudioStreamParams params;
        // Only linear PCM needs the stream's parameters here: channels, sample size and rate build
        // its coding mode, which is validated before a list is made from it.
        if (!reader_->GetAudioParams(params)) ThrowKVErr(kErrOutOfMemory);
        PCMCodingMode mode;
        mode.SetLinearPCM(params.channels);
        mode.SetBits(params.bitsPerSample, 1);
        mode.SetSamplingRate(uint32_t(std::lround(params.sampleRate)), 1);
        mode.Validate();
        made = std::make_unique<AudioAUList48K>(mode);
    } else {
        ThrowKVErr(kErrOutOfMemory);
    }
    // Registered only once the class has been accepted, so an unknown class leaves no empty list
    // behind.
    list_ = &AUListAs<AudioAUList48K>(registry.Register(std::move(made), streamNumber));
    list_->SetSource(reader_->SourceID());
}

void AudioAUPlanner::AddUnit(const TrackAccessUnit& unit) {
    // The size of the first unit is passed on for every unit of the list, so a differing size has
    // to stop the planning.
    if (unit.size != firstSize_) ThrowDVDErrMsg(-1, "Illegal seamless Audio bit rate change.");
    // Snaps the unit's time to the nearest frame slot counted from the first unit. For AC-3 a slot
    // is 864000 ticks at 27 MHz: a unit 100 ticks late still falls in its own slot, while one
    // 432000 ticks late moves to the next and triggers the message.
    const int64_t found =
        firstTime49_ +
        AUPlannersFloorTo(unit.vobTime * kAudioGridTicksPer27MHz - firstTime49_ + period49_ / 2, period49_);
    // Reported once per stream, since after a single gap the units that follow would be off as
    // well. The time found is used only for this message.
    if (found != expectedTime49_ && !warned_) {
        DebugStream() << "Audio PTS inconsistancy at "
                      << PGCInfo::At(*vob_, expectedTime49_ / kAudioGridTicksPer27MHz)
                      << ".  Found = " << found / kAudioGridTicksPer27MHz
                      << " Expected = " << expectedTime49_ / kAudioGridTicksPer27MHz << std::endl;
        warned_ = true;
    }
    // The list always receives gapless times, one frame period apart.
    list_->AddAU(firstSize_, expectedTime49_);
    expectedTime49_ += period49_;
}

uint32_t AudioAUPlanner::Step(uint32_t n) {
    if (done_) return 0;
    // The position is divided back to 27 MHz, the unit in which the VOB's context and end time are
    // expressed.
    return AUPlannersInContext(
        *vob_, [this] { return expectedTime49_ / kAudioGridTicksPer27MHz; },
        [&] {
            return AUPlannersEachUnit(*reader_, n, "audio", done_,
                                      [&](const TrackAccessUnit& unit) { AddUnit(unit); });
        });
}

double AudioAUPlanner::Progress() const {
    return AUPlannersFraction(expectedTime49_ / kAudioGridTicksPer27MHz, vob_->EndTime());
}

void PlanAudio(AUListRegistry& registry, const TrackAUReader& reader, uint32_t streamNumber, CVNode& vob,
               const Tickler& tickler) {
    AudioAUPlanner planner(registry, reader, streamNumber, vob);
    AUPlannersRun(planner, 100, tickler);
}

// ---- Subpictures ------------------------------------------------------------------------------------

SPUAUPlanner::SPUAUPlanner(AUListRegistry& registry, const TrackAUReader& reader, int64_t fieldPeriod,
                           uint32_t streamNumber, CVNode& vob)
    : AUListPlanner(reader, vob), registry_(&registry), field_(fieldPeriod) {
    // The list is registered here, but the video reference is looked up only in the first step,
    // where a missing video can be reported with the VOB's context.
    list_ = &AUListAs<SPUAUList>(registry.Register(std::make_unique<SPUAUList>(field_), streamNumber));
    list_->SetSource(reader_->SourceID());
}

void SPUAUPlanner::AddUnit(const TrackAccessUnit& unit) {
    const int64_t frame = 2 * field_;
    // Starts snap to whole frames counted from the video's reference. With a PAL frame of 1080000
    // and reference 0, a start of 1600000 becomes 1080000, while 1620000, exactly halfway, becomes
    // 2160000.
    const int64_t start = reference_ + AUPlannersFloorTo(unit.vobTime - reference_ + field_, frame);
    // Compares the snapped times, so two units may touch but not overlap: after one that ends at
    // 2160000, the next may start at 2160000 but not at 1080000. The stored start changes only
    // after this test, so the error names the start of the previous unit.
    if (lastStart_ + lastDuration_ > start) ThrowDVDErrMsg(-1, "Subpicture overlap.");
    lastStart_ = start;
    lastDuration_ = AUPlannersFloorTo(unit.duration + field_, frame);
    list_->AddAU(SPUAURecord{unit.size, start, lastDuration_});
}

uint32_t SPUAUPlanner::Step(uint32_t n) {
    return AUPlannersInContext(
        *vob_, [this] { return lastStart_ < 0 ? vob_->StartTime() : lastStart_; },
        [&] {
            // Done on the first step only. It needs the finished video list, as the decoding time
            // of its first picture is the base of the frame grid.
            if (!referenceSet_) {
                auto* video = dynamic_cast<VideoAUList*>(registry_->Find(kStreamVideo, 0));
                if (video == nullptr || video->Count() == 0)
                    ThrowDVDErrMsg(-1, "There must be video in every PGC.");
                reference_ = video->Begin().DecodingTime();
                // A first picture with its bottom field first sits one field into the frame, so
                // the grid begins a field earlier.
                if (!video->TopFieldFirst()) reference_ -= field_;
                referenceSet_ = true;
            }
            // Written as 0u because the return statements of this lambda must deduce the same
            // type.
            if (done_) return 0u;
            return AUPlannersEachUnit(*reader_, n, "SPU", done_,
                                      [&](const TrackAccessUnit& unit) { AddUnit(unit); });
        });
}

double SPUAUPlanner::Progress() const {
    return lastStart_ < 0 ? 0.0 : AUPlannersFraction(lastStart_, vob_->EndTime());
}

void PlanSubpicture(AUListRegistry& registry, const TrackAUReader& reader, int64_t fieldPeriod,
                    uint32_t streamNumber, CVNode& vob, const Tickler& tickler) {
    SPUAUPlanner planner(registry, reader, fieldPeriod, streamNumber, vob);
    AUPlannersRun(planner, 20, tickler);
}

// ---- Navigation packets -----------------------------------------------------------------------------

namespace {

PCIAUList& AUPlannersRegisterPCI(AUListRegistry& registry, int64_t fieldPeriod) {
    return AUListAs<PCIAUList>(registry.Register(std::make_unique<PCIAUList>(fieldPeriod), 0));
}

// Yields one record per VOBU in time order. The iterator is taken by value, so the caller's copy
// is not moved.
std::vector<PCIAURecord> AUPlannersVOBURecords(VOBUIterator vobus) {
    std::vector<PCIAURecord> records;
    for (; !vobus.AtEnd(); vobus.Next()) {
        PCIAURecord record;
        record.start = vobus->StartTime;
        record.duration = vobus->PlayTime;
        records.push_back(record);
    }
    return records;
}

// Gives the VOBU records their highlights, from the last VOBU to the first. Highlights in list
// order; every one must touch at most its VOBUs alone.
void AUPlannersAssignHighlights(std::vector<PCIAURecord>& records, const std::vector<AUPlannersHighlight>& hl,
                                const CVNode& vob) {
    // Walking backward lets a highlight join at the VOBU that holds its end and stay pending until
    // the VOBU that holds its start. With VOBUs at 0, 10 and 20 and a highlight from 12 to 27, the
    // VOBU at 20 repeats it, the one at 10 starts it, and the one at 0 has none but records 12 as
    // the next start.
    std::vector<size_t> pending; // indices into hl, latest first
    size_t unvisited = hl.size();
    bool joined = false;
    size_t lastJoined = 0;
    // VOBUs after the last highlight have no later start to record, so they take the end of the
    // last VOBU.
    int64_t lastAssignedStart = records.empty() ? 0 : records.back().start + records.back().duration;
    auto overflow = [&](size_t index) {
        throw pgc_error("HLI buffer overflow.", PGCInfo::At(vob, hl[index].start));
    };
    for (size_t j = records.size(); j-- > 0;) {
        PCIAURecord& record = records[j];
        // Stops at the first highlight that ends at or before this VOBU, which is why the list has
        // to be in time order.
        while (unvisited > 0 && hl[unvisited - 1].End() > record.start) {
            --unvisited;
            pending.push_back(unvisited);
            joined = true;
            lastJoined = unvisited;
        }
        // A VOBU has room for one highlight. Two that lie at 12 to 14 and 15 to 18 would both join
        // the VOBU from 10 to 20, so they are refused.
        if (pending.size() > 1) overflow(lastJoined);
        if (pending.size() == 1) {
            const AUPlannersHighlight& h = hl[pending.front()];
            record.hliParameter = h.parameter;
            record.hliStart = h.start;
            record.hliDuration = h.duration;
            lastAssignedStart = h.start;
            // The VOBU in which the highlight begins announces it as new and releases it. Until
            // then it stays pending, and the earlier VOBUs see it again.
            if (h.start >= record.start) {
                record.hliKind = 1; // New HLI
                pending.clear();
            } else {
                record.hliKind = 2; // Repeat HLI
            }
        } else {
            record.hliKind = 0;
            record.hliParameter = 0;
            record.hliDuration = 0;
            // Without a highlight of its own, the VOBU still carries the start of the nearest
            // later one.
            record.hliStart = lastAssignedStart;
        }
    }
    // Catches highlights that no VOBU could start: one still pending begins before the first VOBU,
    // and one never visited ends at or before it. With no VOBUs at all, the last highlight is
    // named in the error.
    if (!pending.empty() || unvisited > 0) overflow(joined ? lastJoined : hl.size() - 1);
}

} // namespace

void PlanNavigation(AUListRegistry& registry, int64_t fieldPeriod, VOBUIterator vobus) {
    PCIAUList& list = AUPlannersRegisterPCI(registry, fieldPeriod);
    for (const PCIAURecord& record : AUPlannersVOBURecords(vobus)) list.AddAU(record);
}

void PlanNavigationWithHighlights(AUListRegistry& registry, int64_t fieldPeriod, int64_t videoStart,
                                  VOBUIterator vobus, const TrackAUReader& highlights, CVNode& vob,
                                  const Tickler& tickler) {
    PCIAUList& list = AUPlannersRegisterPCI(registry, fieldPeriod);
    std::unique_ptr<TrackAUReader> reader = highlights.Clone();
    list.SetSource(reader->SourceID());
    const int64_t frame = 2 * fieldPeriod;
    std::vector<AUPlannersHighlight> units;
    // A stream without units is accepted: the loop does not run and the VOBU records are added
    // without highlights.
    for (const TrackAccessUnit* unit = reader->GetCurrentAccessUnit(); unit != nullptr;
         unit = reader->GetCurrentAccessUnit()) {
        AUPlannersHighlight h;
        // Uses the same rounding as subpictures, so a highlight and a subpicture with the same raw
        // start land on the same frame when both count from the video's reference.
        h.start = videoStart + AUPlannersFloorTo(unit->vobTime - videoStart + fieldPeriod, frame);
        h.duration = AUPlannersFloorTo(unit->duration + fieldPeriod, frame);
        units.push_back(h);
        const int32_t code = reader->NextAccessUnit();
        if (code == 0) continue;
        if (code == kStreamEndReached) break;
        throw pgc_error("DVDStream API HLI stream returned error = " + std::to_string(code), code,
                        PGCInfo::FromNode(vob));
    }
    std::vector<PCIAURecord> records = AUPlannersVOBURecords(vobus);
    if (!units.empty()) AUPlannersAssignHighlights(records, units, vob);
    // Added only after the backward walk is complete, because it fills in the records from last to
    // first while the list is filled in time order.
    for (const PCIAURecord& record : records) list.AddAU(record);
    tickler.Tickle(1.0);
}

void PlanDIVX(AUListRegistry& registry, uint32_t interval) {
    auto* video = dynamic_cast<VideoAUList*>(registry.Find(kStreamVideo, 0));
    // No video or an interval of 0 simply means no list; the test also protects the division and
    // the remainder below from a zero divisor.
    if (video == nullptr || interval == 0) return;
    DIVXAUList& list =
        AUListAs<DIVXAUList>(registry.Register(std::make_unique<DIVXAUList>(video->FieldPeriod()), 0));
    // An upper bound on the entries: 10 pictures at interval 4 reserve 3, for pictures 0, 4 and 8,
    // while 8 pictures reserve 3 and use 2.
    list.Reserve(video->Count() / interval + 1);
    uint32_t i = 0;
    for (AUList::Iterator it = video->Begin(); !it.AtEnd(); ++it, ++i)
        if (i % interval == 0) list.AddAU(DIVXAURecord{it.AbsolutePTS(), it.DecodingTime()});
}

// ---- Segment sizes ----------------------------------------------------------------------------------

namespace {

void AUPlannersSizeAudio(ESTrack& track, const AUListRegistry& registry) {
    if (track.format < kAUPlannersFirstAudioClass || track.format > kAUPlannersLastAudioClass)
        throw std::runtime_error("Illegal audio stream class.");
    // The list must have been registered under the track's decode number. If none is found, the
    // first segment with a positive duration ends in the error below.
    const AUList* list = registry.Find(AUPlannersAudioListType(track.format), track.decodeNumber);
    std::unique_ptr<AUList::Iterator> it;
    // One iterator runs through the whole track, so each segment goes on where the previous one
    // stopped and no unit is counted twice.
    if (list != nullptr) it = std::make_unique<AUList::Iterator>(list->Begin());
    for (ESSegment& segment : track.segments) {
        segment.totalBytes = 0;
        // A segment without duration takes no unit, leaving the next one for the segment that
        // follows.
        if (segment.duration <= 0) continue;
        const int64_t end = segment.VOBOffset + segment.duration;
        int64_t t = segment.VOBOffset;
        while (true) {
            if (it == nullptr || it->AtEnd()) {
                // When the units run out, the segment is shortened to what they cover: a segment
                // of 2000000 ticks with only two units of 864000 left becomes 1728000. If not even
                // one unit is left, the result is zero and an error is raised.
                segment.duration = t - segment.VOBOffset;
                if (segment.duration <= 0) throw std::runtime_error("Segment has no content.");
                break;
            }
            segment.totalBytes += (*it)->Size();
            t += (*it)->Duration();
            ++*it;
            // Tested after a unit has been taken, so a unit that crosses the end belongs to this
            // segment. With units of 864000, a duration of 2000000 takes three.
            if (t >= end) break;
        }
    }
}

// Unlike audio, a video track without a list is no error, and its segments get zero bytes.
// Durations are not changed.
void AUPlannersSizeVideo(ESTrack& track, const AUListRegistry& registry) {
    const AUList* list = registry.Find(kStreamVideo, track.decodeNumber);
    std::unique_ptr<AUList::Iterator> it;
    if (list != nullptr) it = std::make_unique<AUList::Iterator>(list->Begin());
    for (ESSegment& segment : track.segments) {
        segment.totalBytes = 0;
        if (segment.duration <= 0) continue;
        const int64_t end = segment.VOBOffset + segment.duration;
        while (it != nullptr && !it->AtEnd()) {
            segment.totalBytes += (*it)->Size();
            ++*it;
            // The next picture decides the cut: one shown at or after the end is left for the next
            // segment. The first picture of a segment is taken whatever its time.
            if (it->AtEnd() || it->AbsolutePTS() >= end) break;
        }
    }
}

void AUPlannersSizeSubpicture(ESTrack& track, const AUListRegistry& registry) {
    const AUList* list = registry.Find(kStreamSPU, track.decodeNumber);
    std::unique_ptr<AUList::Iterator> it;
    if (list != nullptr) it = std::make_unique<AUList::Iterator>(list->Begin());
    // Pairs units and segments one to one in order, without looking at times. Segments beyond the
    // last unit get zero bytes.
    for (ESSegment& segment : track.segments) {
        segment.totalBytes = 0;
        if (it == nullptr || it->AtEnd()) continue;
        segment.totalBytes = (*it)->Size();
        ++*it;
    }
}

} // namespace

// Has to be called after the VOB's lists are planned, since the sizes are read from them. Tracks
// of other families keep the sizes they had.
void SizeSegments(ESPlan& plan, const AUListRegistry& registry) {
    for (size_t i = 0; i < plan.Count(); ++i) {
        ESTrack& track = plan.At(i);
        const uint32_t family = Stream::StreamMajorType(track.format);
        if (Stream::IsAudioClass(track.format)) {
            AUPlannersSizeAudio(track, registry);
        } else if (Stream::IsVideoOrStillClass(track.format)) {
            AUPlannersSizeVideo(track, registry);
        } else if (family == Stream::eStreamClassSPU) {
            AUPlannersSizeSubpicture(track, registry);
        } else if (family == Stream::eStreamClassHLI) {
            // Highlights have no size to add up, so their segments take a constant one.
            for (ESSegment& segment : track.segments) segment.totalBytes = kHighlightSegmentBytes;
        }
    }
    LogFileScope dump(kSizedPlanDumpKind);
    if (dump.IsEnabled()) dump.Stream() << plan;
}

namespace {

ESSegment AUPlannersSegmentOf(const SegmentPiece& piece, int64_t cellStart) {
    ESSegment segment;
    segment.SFRef = piece.SFRef;
    segment.StreamID = piece.streamID;
    segment.startTime = piece.esStart;
    segment.duration = piece.length;
    // Pieces are placed relative to their cell, and adding the cell's start makes the position
    // relative to the VOB. The sizing step compares this value with the times of the lists.
    segment.VOBOffset = cellStart + piece.offsetInCell;
    segment.flag1 = piece.line21Field1;
    segment.flag2 = piece.line21Field2;
    segment.value1 = piece.line21Start1;
    segment.value2 = piece.line21Start2;
    segment.texts[0] = piece.PGCName;
    segment.texts[1] = piece.trackName;
    segment.texts[2] = piece.segmentName;
    segment.texts[3] = piece.line21Path1;
    segment.texts[4] = piece.line21Path2;
    // The accessor reads the cut kind as the subpicture kind (2 and 3: the piece goes on after the cell).
    segment.counter = piece.cutKind;
    segment.Split = piece.highlightAtStart;
    return segment;
}

} // namespace

// Turns pieces grouped by cell into tracks that run through the whole VOB. Pieces of the same
// stream in successive cells end up in one track, in cell order.
std::unique_ptr<ESPlan> BuildStreamPlan(const std::vector<CellPlan>& cells, uint8_t modeA, uint8_t modeB) {
    auto plan = std::make_unique<ESPlan>(modeA, modeB);
    int64_t cellStart = 0;
    for (const CellPlan& cell : cells) {
        for (const auto& [key, pieces] : cell.pieces) {
            uint32_t format = uint32_t(key.streamClass);
            // Still pictures and multi-subpictures are renamed before the search, so they share a
            // track with the ordinary video or subpicture pieces that have the same number and
            // decode type.
            if (format == Stream::eStreamClassStillMPEG) format = Stream::eStreamClassMPEGVideo;
            if (format == Stream::eStreamClassMultiSPU) format = Stream::eStreamClassSPU;
            // Keys whose pieces are all without length are skipped before a track is created, so
            // the plan gets no track without segments.
            if (std::none_of(pieces.begin(), pieces.end(),
                             [](const SegmentPiece& p) { return p.length > 0; }))
                continue;
            ESTrack* track = nullptr;
            for (size_t i = 0; i < plan->Count() && track == nullptr; ++i) {
                ESTrack& candidate = plan->At(i);
                // The number is narrowed to 16 bits as it is when stored below; otherwise a larger
                // value would never match its own track.
                if (candidate.trackNumber == uint16_t(key.sequence) && candidate.format == format &&
                    candidate.decodeType == key.decodeType)
                    track = &candidate;
            }
            if (track == nullptr) {
                track = &plan->AppendTrack();
                track->trackNumber = uint16_t(key.sequence);
                track->format = format;
                track->decodeType = key.decodeType;
                // Worked out only when the track is created. Later cells that match reuse it, even
                // if their key has other decode types.
                track->decodeNumber = uint16_t(StreamNumber(
                    format, uint32_t(key.decodeTypes), uint32_t(key.sequence), uint32_t(key.decodeType)));
            }
            for (const SegmentPiece& piece : pieces)
                if (piece.length > 0) track->segments.push_back(AUPlannersSegmentOf(piece, cellStart));
        }
        // Advances for cells without pieces too, so the segments of later cells keep their place
        // in the VOB.
        cellStart += cell.duration;
    }
    LogFileScope dump(kBuiltPlanDumpKind, "Adding plan...");
    if (dump.IsEnabled()) dump.Stream() << *plan;
    return plan;
}

uint8_t CountAudioTracks(const ESPlan& plan) {
    uint8_t count = 0;
    for (size_t i = 0; i < plan.Count(); ++i)
        if (Stream::IsAudioClass(plan.FormatAt(i))) ++count;
    return count;
}

// The index counts from 1, as 0 would wrap around in unsigned arithmetic. Subpictures reserve a
// block of stride numbers per index: with stride 2 and index 3 the base is 4, so variant 1 gives
// 5, variant 2 gives 6 and any other gives 4. The result has to agree with the number under which
// the stream's list is registered, because the sizing step looks the list up by it.
uint32_t StreamNumber(uint32_t classCode, uint32_t stride, uint32_t index, uint32_t variant) {
    if (Stream::IsVideoOrStillClass(classCode)) return 0;
    if (classCode == Stream::eStreamClassSPU) {
        const uint32_t base = stride * (index - 1);
        return variant == 1 ? base + 1 : variant == 2 ? base + 2 : base;
    }
    return index - 1;
}
