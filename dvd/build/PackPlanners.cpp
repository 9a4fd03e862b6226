// The pack planners of the stream kinds: navigation, DIVX, video, subpicture and the audio kinds.
#include "dvd/build/PackPlanners.h"

#include "dvd/build/PackList.h"
#include "dvd/build/StreamChunkPlans.h"
#include "dvd/planning/ChunkPlan.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// LPCM packs offer at most this many payload bytes; DTS packs at most one 2013-byte frame.
constexpr int32_t kPCMPayloadLimit = 2010;
// The limit is cut down to whole frames in DTSFixedPayload: 251-byte frames fit 8 times for 2008
// bytes, 503-byte frames 4 times for 2012, and 671-byte frames 3 times for the full 2013.
constexpr int32_t kDTSPayloadLimit = 2013;
constexpr uint32_t kDTSFrameSizes[] = {251, 335, 503, 671, 1006, 2013};

// Runs inside the initializer list, so a null prototype throws before the constructor body clones
// it or registers a list.
std::unique_ptr<ChunkPlan> PackPlannerChecked(std::unique_ptr<ChunkPlan> prototype) {
    if (!prototype) ThrowKVErr(1);
    return prototype;
}

// Brings the iterator back (or on) to the VOBU `entry`; stays where it ends up when the VOBU is not
// among the iterator's.
void PackPlannerSeekVOBU(VOBUIterator& vobus, const ProgramStreamEntry* entry) {
    // The search runs on copies, so vobus changes only when the entry has been found. Backwards
    // comes first because callers mostly want the VOBU of a pack they just took back.
    VOBUIterator back = vobus;
    while (!back.AtEnd() && &back.Current() != entry && !back.AtBegin()) back.Previous();
    // The loop also stops at the first VOBU without a match, so the entry has to be compared once
    // more here.
    if (!back.AtEnd() && &back.Current() == entry) {
        vobus = back;
        return;
    }
    VOBUIterator on = vobus;
    while (!on.AtEnd() && &on.Current() != entry) on.Next();
    if (!on.AtEnd()) vobus = on;
}

// Bits times channels over 8 is one sample for every channel; over 4 it is two. 16-bit stereo
// gives 8 bytes, 20-bit stereo 10, and 24-bit with six channels 36.
int32_t PCMGroupBytes(const AUList& aus) {
    const PCMCodingMode& mode = aus.CodingMode();
    const int32_t group = int32_t(mode.GetBits(1)) * int32_t(mode.GetChannels(1)) / 4;
    // The constructor divides by this value, so zero must not get through.
    if (group <= 0) ThrowDVDErrMsg(-1, "Illegal LPCM sample size.");
    return group;
}

int32_t DTSFixedPayload(const AUList& aus) {
    const AUList::Iterator first = aus.Begin();
    // An empty list yields size 0, which matches no table entry. It therefore ends in the throw
    // below and never reaches the division.
    const uint32_t frame = first.AtEnd() ? 0 : first->Size();
    for (uint32_t size : kDTSFrameSizes)
        if (size == frame) return int32_t(kDTSPayloadLimit / frame * frame);
    ThrowDVDErrMsg(-1, "Illegal DTS data rate.");
}

} // namespace

// ---- PackPlanner

PackPlanner::PackPlanner(VOBPackLists& lists, CVNode& vob, const AUList& aus, const VOBUIterator& vobus,
                         std::unique_ptr<ChunkPlan> prototype, int32_t streamNumber)
    : cursor_(aus.Begin()), vobus_(vobus), list_(nullptr), plan_(PackPlannerChecked(std::move(prototype))) {
    // The list gets its own clone, while plan_ stays with the planner as scratch: each Plan call
    // overwrites its results, such as auBytes and hasPTS.
    auto fresh = std::make_unique<PackList>(aus, &vob, plan_->Clone());
    fresh->SetStreamNumber(streamNumber);
    // Use list_ from here on, not the object built above: when the key was already taken, AddList
    // answers the older list.
    list_ = &PackList::AddList(lists, std::move(fresh));
}

// Defined here because the header only forward-declares ChunkPlan, and unique_ptr needs the
// complete type to delete it.
PackPlanner::~PackPlanner() = default;

void PackPlanner::PlanOnePack(CVobuNode& vobu, int32_t budget) {
    plan_->Plan(&vobu, cursor_, budget);
    const int32_t bytes = plan_->auBytes;
    // Thrown before the cursor, the sector count or the list change, so those three stay in step.
    if (bytes <= 0) ThrowDVDErrMsg(-1, "Adding empty chunk.");
    cursor_.Advance(bytes);
    ++vobu.PackCount;
    list_->AppendPack(bytes, &vobu);
}

void PackPlanner::CloseIfExhausted() {
    if (Exhausted()) list_->ResizeSCRs(uint32_t(list_->PackCount()));
}

int32_t PackPlanner::PlanTimedPacks(int32_t n) {
    // A finished stream leaves here, so its SCRs are not sized a second time by the extra call
    // that RunPackPlanner makes.
    if (n <= 0 || Exhausted()) return 0;
    int32_t planned = 0;
    while (planned < n && !Exhausted()) {
        const int64_t time = cursor_.Iterator().AbsolutePTS();
        // The condition does the moving. With VOBUs stopping at 45000 and 90000, a unit at 45000
        // goes to the second one, since a stop time is exclusive. The iterator is not moved after
        // a pack, so several packs can share a VOBU.
        while (time >= vobus_.Current().StopTime() && NextVOBUNotPastLast(vobus_)) {
        }
        PlanOnePack(vobus_.Current());
        ++planned;
    }
    CloseIfExhausted();
    return planned;
}

// ---- NAV and DIVX

NAVPackPlanner::NAVPackPlanner(VOBPackLists& lists, CVNode& vob, const AUList& aus, const VOBUIterator& vobus)
    : PackPlanner(lists, vob, aus, vobus, std::make_unique<NAVChunkPlan>()) {}

NAVPackPlanner::NAVPackPlanner(VOBPackLists& lists, CVNode& vob, const AUList& aus, const VOBUIterator& vobus,
                               std::unique_ptr<ChunkPlan> prototype)
    : PackPlanner(lists, vob, aus, vobus, std::move(prototype)) {}

int32_t NAVPackPlanner::PlanPacks(int32_t n) {
    if (n <= 0 || Exhausted()) return 0;
    int32_t planned = 0;
    while (planned < n && !Exhausted()) {
        PlanOnePack(vobus_.Current());
        // This may step onto the end after the last pack. That does no harm, because the loop
        // tests Exhausted() before it reads the iterator again.
        vobus_.Next();
        ++planned;
    }
    CloseIfExhausted();
    return planned;
}

DIVXPackPlanner::DIVXPackPlanner(VOBPackLists& lists, CVNode& vob, const AUList& aus,
                                 const VOBUIterator& vobus)
    : NAVPackPlanner(lists, vob, aus, vobus, std::make_unique<DIVXChunkPlan>()) {}

DIVXPackPlanner::DIVXPackPlanner(VOBPackLists& lists, CVNode& vob, const AUList& aus,
                                 const VOBUIterator& vobus, std::unique_ptr<ChunkPlan> prototype)
    : NAVPackPlanner(lists, vob, aus, vobus, std::move(prototype)) {}

int32_t DIVXPackPlanner::PlanPacks(int32_t n) {
    if (n <= 0 || Exhausted()) return 0;
    int32_t planned = 0;
    while (planned < n && !Exhausted()) {
        const int64_t pts = cursor_.Iterator().AbsolutePTS();
        while (pts >= vobus_.Current().StopTime() && NextVOBUNotPastLast(vobus_)) {
        }
        PlanOnePack(vobus_.Current());
        // Moves on after every pack, so two packs share a VOBU only at the last one. With stop
        // times 100, 200 and 300, units at 0, 50 and 250 land in the first, second and third VOBU,
        // although 50 lies within the first.
        NextVOBUNotPastLast(vobus_);
        ++planned;
    }
    CloseIfExhausted();
    return planned;
}

// ---- Video and subpicture

VideoPackPlanner::VideoPackPlanner(VOBPackLists& lists, CVNode& vob, const AUList& aus,
                                   const VOBUIterator& vobus)
    : PackPlanner(lists, vob, aus, vobus, std::make_unique<VideoChunkPlan>()) {}

int32_t VideoPackPlanner::PlanPacks(int32_t n) {
    return PlanTimedPacks(n);
}

SPUPackPlanner::SPUPackPlanner(VOBPackLists& lists, CVNode& vob, const AUList& aus, const VOBUIterator& vobus,
                               uint32_t number)
    : PackPlanner(lists, vob, aus, vobus, std::make_unique<SPUChunkPlan>(), int32_t(number)) {}

int32_t SPUPackPlanner::PlanPacks(int32_t n) {
    return PlanTimedPacks(n);
}

// ---- Audio

int32_t PlanAudioPack(AudioPackStep& step, VOBUIterator& vobus, AUByteCursor& cursor, ChunkPlan& plan,
                      PackList& list, int32_t groupBytes) {
    // The loop ends because each further round has taken one more pack off the list; an empty list
    // breaks out.
    for (;;) {
        const int64_t offset = cursor.Offset();
        plan.Plan(&vobus.Current(), cursor, step.budget);
        if (plan.hasPTS) break;
        // No unit starts here: shorten the pack before so that the unit under the cursor opens the next.
        const auto [bytes, entry] = list.RemoveLastPack();
        if (entry == nullptr) break;
        // With a previous pack of 2000 bytes and the cursor 300 bytes into a unit, that unit began
        // at byte 1700 of the pack. One byte less gives 1699, and a group of 8 rounds it to 1696.
        // The unit then starts inside the following pack, not on its edge.
        int64_t shorter = int64_t(bytes) - offset;
        if (shorter >= 2) --shorter;
        if (groupBytes > 0) shorter -= shorter % groupBytes;
        // Reached when the unit began at or before the start of the previous pack, for example
        // 4000 bytes back against a pack of 2000. PackCount has not been touched yet, so appending
        // alone restores the state.
        if (shorter < 1) {
            list.AppendPack(bytes, entry); // nothing to shorten: keep this pack without a PTS
            break;
        }
        // Sector count, cursor and iterator all go back to the removed pack together; the next
        // round then plans it again with the smaller budget.
        --entry->PackCount;
        cursor.Retreat(bytes);
        PackPlannerSeekVOBU(vobus, entry);
        step.budget = int32_t(shorter);
    }

    const int32_t payload = plan.auBytes;
    if (payload <= 0) ThrowDVDErrMsg(-1, "Adding empty chunk.");
    // From here budget holds the bytes laid out, which callers pass to AppendPack or use to move
    // the cursor back.
    step.budget = payload;
    AUByteCursor last = cursor;
    // Looks at the last byte, not the one after it, so a pack that ends exactly with a unit is
    // timed by that unit. A unit at 9000 lasting 2880 gives an end of 11880.
    last.Advance(payload - 1);
    const int64_t end =
        last.Iterator().AtEnd() ? 0 : last.Iterator().AbsolutePTS() + last.Iterator()->Duration();
    cursor.Advance(payload);

    // Counts only the moves made below, not those of PackPlannerSeekVOBU. An end of 45000 leaves a
    // VOBU stopping at 45000 for the next one and answers 1.
    int32_t steps = 0;
    while (!vobus.AtBegin() && vobus.Current().StartTime > end) {
        vobus.Previous();
        --steps;
    }
    while (vobus.Current().StopTime() <= end && NextVOBUNotPastLast(vobus)) ++steps;
    step.vobu = &vobus.Current();
    return steps;
}

AudioPackPlanner::AudioPackPlanner(VOBPackLists& lists, CVNode& vob, const AUList& aus,
                                   const VOBUIterator& vobus, std::unique_ptr<ChunkPlan> prototype,
                                   uint32_t number)
    : PackPlanner(lists, vob, aus, vobus, std::move(prototype), int32_t(number)) {}

void AudioPackPlanner::PlanAudioStep(int32_t budget, int32_t groupBytes) {
    AudioPackStep step;
    step.budget = budget;
    PlanAudioPack(step, vobus_, cursor_, *plan_, *list_, groupBytes);
    // Counting and appending belong together: PlanAudioPack takes one sector off the entry for
    // each listed pack it removes.
    ++step.vobu->PackCount;
    list_->AppendPack(step.budget, step.vobu);
}

AC3PackPlanner::AC3PackPlanner(VOBPackLists& lists, CVNode& vob, const AUList& aus, const VOBUIterator& vobus,
                               uint32_t number)
    : AudioPackPlanner(lists, vob, aus, vobus, std::make_unique<AC3ChunkPlan>(), number) {}

int32_t AC3PackPlanner::PlanPacks(int32_t n) {
    if (n <= 0 || Exhausted()) return 0;
    int32_t planned = 0;
    while (planned < n && !Exhausted()) {
        PlanAudioStep(kPackPlannerMaxPayload, 0);
        // Counts steps, not growth of the list: a step that takes back one pack and appends its
        // shorter form leaves the list as long as before.
        ++planned;
    }
    CloseIfExhausted();
    return planned;
}

MPAPackPlanner::MPAPackPlanner(VOBPackLists& lists, CVNode& vob, const AUList& aus, const VOBUIterator& vobus,
                               uint32_t number)
    : AudioPackPlanner(lists, vob, aus, vobus, std::make_unique<MPAChunkPlan>(), number) {}

// Here n only decides whether to run at all; the loop goes to the end of the stream and answers
// the total.
int32_t MPAPackPlanner::PlanPacks(int32_t n) {
    if (n <= 0 || Exhausted()) return 0;
    int32_t planned = 0;
    while (!Exhausted()) {
        // Must be read before PlanAudioPack moves the cursor. A value other than 0 means that the
        // pack starts in the middle of a frame.
        const int64_t startOffset = cursor_.Offset();
        AudioPackStep step;
        const int32_t moved = PlanAudioPack(step, vobus_, cursor_, *plan_, *list_);
        if (moved != 0 && startOffset != 0) {
            // The pack opens another VOBU in the middle of a frame: end the pack before at that frame's
            // start instead, so that the new VOBU begins with a whole frame.
            cursor_.Retreat(step.budget);
            const auto [bytes, entry] = list_->RemoveLastPack();
            if (entry != nullptr && int64_t(bytes) - startOffset >= 1) {
                --entry->PackCount;
                cursor_.Retreat(bytes);
                PackPlannerSeekVOBU(vobus_, entry);
                step = AudioPackStep{};
                // A previous pack of 2000 bytes with the frame starting 300 bytes before its end
                // gets 1700. Unlike in PlanAudioPack no byte is held back, so the next pack can
                // start exactly on the frame.
                step.budget = int32_t(int64_t(bytes) - startOffset);
                PlanAudioPack(step, vobus_, cursor_, *plan_, *list_);
            } else {
                // The frame fills the whole previous pack or more. That pack was not uncounted, so
                // it goes back as it was.
                if (entry != nullptr) list_->AppendPack(bytes, entry);
                cursor_.Advance(step.budget); // nothing to shorten: keep the pack as laid out
            }
        }
        ++step.vobu->PackCount;
        list_->AppendPack(step.budget, step.vobu);
        ++planned;
    }
    CloseIfExhausted();
    return planned;
}

// payload_ is computed from group_, so group_ must stay declared first in the class. A group of 8
// gives 2008 bytes and a group of 36 gives 1980.
PCMPackPlanner::PCMPackPlanner(VOBPackLists& lists, CVNode& vob, const AUList& aus, const VOBUIterator& vobus,
                               uint32_t number)
    : AudioPackPlanner(lists, vob, aus, vobus, std::make_unique<PCMChunkPlan>(), number),
      group_(PCMGroupBytes(aus)), payload_(kPCMPayloadLimit / group_ * group_) {}

int32_t PCMPackPlanner::PlanPacks(int32_t n) {
    if (n <= 0 || Exhausted()) return 0;
    int32_t planned = 0;
    while (!Exhausted()) {
        // The group is passed along so that a shortened pack still ends on a sample group.
        PlanAudioStep(payload_, group_);
        ++planned;
    }
    CloseIfExhausted();
    return planned;
}

DTSPackPlanner::DTSPackPlanner(VOBPackLists& lists, CVNode& vob, const AUList& aus, const VOBUIterator& vobus,
                               uint32_t number)
    : AudioPackPlanner(lists, vob, aus, vobus, std::make_unique<DTSChunkPlan>(), number),
      payload_(DTSFixedPayload(aus)) {}

int32_t DTSPackPlanner::PlanPacks(int32_t n) {
    if (n <= 0 || Exhausted()) return 0;
    int32_t planned = 0;
    while (!Exhausted()) {
        // Group 0 leaves shortened packs unrounded; packs made of whole frames start on a unit
        // anyway.
        PlanAudioStep(payload_, 0);
        ++planned;
    }
    CloseIfExhausted();
    return planned;
}

// ---- Drivers

void RunPackPlanner(PackPlanner& planner) {
    // A stream of 23 video packs answers 10, 10, 3 and then 0. Planners that do the whole stream
    // in one call need just one more call to answer 0.
    while (planner.PlanPacks(kPackPlannerStep) != 0) {
    }
}

// The planner works on its own copy of the iterator, so the caller can pass the same one for every
// stream. The pack list outlives the planner because lists owns it.
void PlanNAVPacks(VOBPackLists& lists, CVNode& vob, const AUList& aus, const VOBUIterator& vobus) {
    NAVPackPlanner planner(lists, vob, aus, vobus);
    RunPackPlanner(planner);
}

void PlanVideoPacks(VOBPackLists& lists, CVNode& vob, const AUList& aus, const VOBUIterator& vobus) {
    VideoPackPlanner planner(lists, vob, aus, vobus);
    RunPackPlanner(planner);
}

void PlanDIVXPacks(VOBPackLists& lists, CVNode& vob, const AUList& aus, const VOBUIterator& vobus) {
    DIVXPackPlanner planner(lists, vob, aus, vobus);
    RunPackPlanner(planner);
}

void PlanAC3Packs(VOBPackLists& lists, CVNode& vob, const AUList& aus, const VOBUIterator& vobus,
                  uint32_t number) {
    AC3PackPlanner planner(lists, vob, aus, vobus, number);
    RunPackPlanner(planner);
}

void PlanMPAPacks(VOBPackLists& lists, CVNode& vob, const AUList& aus, const VOBUIterator& vobus,
                  uint32_t number) {
    MPAPackPlanner planner(lists, vob, aus, vobus, number);
    RunPackPlanner(planner);
}

void PlanPCMPacks(VOBPackLists& lists, CVNode& vob, const AUList& aus, const VOBUIterator& vobus,
                  uint32_t number) {
    PCMPackPlanner planner(lists, vob, aus, vobus, number);
    RunPackPlanner(planner);
}

void PlanDTSPacks(VOBPackLists& lists, CVNode& vob, const AUList& aus, const VOBUIterator& vobus,
                  uint32_t number) {
    DTSPackPlanner planner(lists, vob, aus, vobus, number);
    RunPackPlanner(planner);
}

void PlanSPUPacks(VOBPackLists& lists, CVNode& vob, const AUList& aus, const VOBUIterator& vobus,
                  uint32_t number) {
    SPUPackPlanner planner(lists, vob, aus, vobus, number);
    RunPackPlanner(planner);
}

bool NextVOBUNotPastLast(VOBUIterator& vobus) {
    VOBUIterator next = vobus;
    // The step is tried on a copy, so an answer of false leaves vobus on the last VOBU and callers
    // can go on reading Current().
    next.Next();
    if (next.AtEnd()) return false;
    vobus = next;
    return true;
}
