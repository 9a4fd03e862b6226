// Access-unit lists, their iterator states and registry, GOP walking, decoding times and dumps.
#include "dvd/planning/AUList.h"

#include <algorithm>
#include <iomanip>
#include <new>
#include <ostream>

#include "dvd/planning/TimeRanges.h"

namespace {

// Grid periods of the audio lists, in ticks of 1/1,323,000,000 s.
constexpr int64_t kAC3FramePeriod = 42336000;  // 1536 samples at 48 kHz, 32 ms
// Worked out as 1152 / 48000 x 1,323,000,000 = 31,752,000. In this unit the frames of 48 kHz and
// of 44.1 kHz audio both last a whole number of ticks, so grid times carry no rounding error.
constexpr int64_t kMPAFramePeriod = 31752000;  // 1152 samples at 48 kHz, 24 ms
constexpr int64_t kDTSFramePeriod = 14112000;  // 512 samples at 48 kHz
constexpr int64_t kMP2At44kPeriod = 34560000;  // 1152 samples at 44.1 kHz
// Ticks of one 90 kHz period; 49 ticks make one 27 MHz period and 300 of those make one 90 kHz
// period.
constexpr int64_t kAudioTicksPer90kHz = 14700; // 49 x 300

// Shared by the 48 kHz and the 44.1 kHz lists, which both demand strictly rising times.
const char kAudioOrderError[] = "Audio frame times out of order.";

// Video lists put their first grid point this many field periods before the first PTS.
constexpr int64_t kVideoDecodeLeadFields = 7;

// Throws when a time lies beyond kAUListTimeLimit; called on every time of a unit before it is added.
void CheckAUListTime(int64_t time) {
    // Both limits themselves are accepted.
    if (time < -kAUListTimeLimit || time > kAUListTimeLimit)
        ThrowDVDErrMsg(-1, "Access unit time out of range.");
}

// As CheckAUListTime for a span: its start, its length and (both then in range) its end.
void CheckAUListSpan(int64_t start, int64_t duration) {
    CheckAUListTime(start);
    CheckAUListTime(duration);
    CheckAUListTime(start + duration);
}

// The codes are those PictureStructure() returns. An unknown code gives empty text instead of an
// error, so a dump can print units that are not pictures.
const char* AUStructureName(uint32_t structure) {
    switch (structure) {
    case 1:
        return "Top Field";
    case 2:
        return "Bottom Field";
    case 3:
        return "Frame Picture";
    default:
        return "";
    }
}

const char* AUTypeName(uint32_t type) {
    switch (type) {
    case 1:
        return "I";
    case 2:
        return "P";
    case 3:
        return "B";
    default:
        return "";
    }
}

const char* AUHLIKindName(uint32_t kind) {
    switch (kind) {
    case 0:
        return "No HLI";
    case 1:
        return "New HLI";
    case 2:
        return "Repeat HLI";
    case 3:
        return "Repeat Button HLI";
    default:
        return "";
    }
}

} // namespace

// --- AUList, State, Iterator ---------------------------------------------------------------------------

AUList::~AUList() = default;

AUList::AUList(const AUList& other)
    : count_(other.count_), totalSize_(other.totalSize_), startTime_(other.startTime_),
      source_(other.source_), codingMode_(other.codingMode_) {
    // Empty and single-unit lists may be copied, longer ones throw. The Clone() methods copy
    // through here, so a list has to be cloned or registered before it is filled.
    if (other.count_ >= 2) ThrowDVDErrMsg(-1, "You copied an AUList... did you mean to?");
}

AUList::State::~State() = default;

void AUList::State::Next() {
    // The size must be added before the index moves, because Size() reads the unit at index_. With
    // sizes 100 and 50 the offsets run 0, 100, 150.
    offset_ += Size();
    index_ += 1;
}

void AUList::State::Prev() {
    // The reverse order of Next(): the index moves first, so that the size taken off is that of
    // the unit stepped onto. From index 2 at offset 150, a last unit of 50 gives index 1 at offset
    // 100.
    index_ -= 1;
    offset_ -= Size();
}

// Null tells the iterator that this state does not support inline storage; it then keeps a heap
// copy from Clone(). It must not throw, since the iterator's moves rely on it.
AUList::State* AUList::State::CloneInto(void*) const noexcept {
    return nullptr;
}

AUList::State* AUList::Iterator::Adopt(const State& state) {
    // The result is owned by the iterator either way: built inside storage_ when the state allows
    // it, otherwise on the heap. Release() tells the two apart through Inline().
    State* built = state.CloneInto(storage_);
    return built != nullptr ? built : state.Clone().release();
}

void AUList::Iterator::Release() noexcept {
    // A move leaves the source of a heap state with null, so destroying it has nothing to free.
    if (state_ == nullptr) return;
    // A state in storage_ was made by placement new: its destructor is run but its memory must not
    // be deleted.
    if (Inline())
        state_->~State();
    else
        delete state_;
    state_ = nullptr;
}

// The state must not be null. If it was cloned into storage_, the original is freed with the
// parameter; otherwise its ownership is taken over.
AUList::Iterator::Iterator(std::unique_ptr<State> state) : state_(state->CloneInto(storage_)) {
    if (state_ == nullptr) state_ = state.release();
    // The end position has no unit whose decoding time could be read.
    if (!AtEnd()) RefreshDecodingTime();
}

AUList::Iterator::Iterator(const Iterator& other)
    : state_(Adopt(*other.state_)), decodingTime_(other.decodingTime_) {}

AUList::Iterator& AUList::Iterator::operator=(const Iterator& other) {
    // The copy is made first: a state kept on the heap may fail to clone, and the iterator then keeps
    // its own. Taking it over cannot fail.
    if (this != &other) *this = Iterator(other);
    return *this;
}

AUList::Iterator::Iterator(Iterator&& other) noexcept : decodingTime_(other.decodingTime_) {
    // An inline state lives inside the other iterator and cannot change owner, so it is copied and
    // the other one stays usable. A heap state is taken over, after which the other may just be
    // destroyed or assigned to.
    if (other.Inline()) {
        state_ = other.state_->CloneInto(storage_);
    } else {
        state_ = other.state_;
        other.state_ = nullptr;
    }
}

AUList::Iterator& AUList::Iterator::operator=(Iterator&& other) noexcept {
    // Without this test a self-move would destroy the state it is about to copy.
    if (this != &other) {
        Release();
        if (other.Inline()) {
            state_ = other.state_->CloneInto(storage_);
        } else {
            state_ = other.state_;
            other.state_ = nullptr;
        }
        decodingTime_ = other.decodingTime_;
    }
    return *this;
}

AUList::Iterator::~Iterator() {
    Release();
}

void AUList::Iterator::RefreshDecodingTime() {
    // The sum is absolute time, while DTS() is relative to the list's start. It is cached per
    // position: if the start time or the decoding times change later, this iterator shows the old
    // value until it moves.
    decodingTime_ = state_->List()->StartTime() + state_->DTS();
}

AUList::Iterator& AUList::Iterator::operator++() {
    if (AtEnd()) return *this;
    state_->Next();
    // On reaching the end the decoding time of the last unit stays in place.
    if (!AtEnd()) RefreshDecodingTime();
    return *this;
}

AUList::Iterator& AUList::Iterator::operator--() {
    // Stepping back from the first unit does nothing, just as ++ does nothing at the end, so loops
    // can overstep without harm.
    if (state_->Index() == 0) return *this;
    state_->Prev();
    if (!AtEnd()) RefreshDecodingTime();
    return *this;
}

bool AUList::Iterator::operator==(const Iterator& other) const {
    // Byte offsets are not compared, so an iterator from VideoAUList::FindByPTS equals one that
    // was stepped to the same unit.
    return state_->Index() == other.state_->Index() && state_->List() == other.state_->List();
}

// Expects n of zero or more. With units of 100 and 50 bytes, advancing 40 from byte 90 gives 130,
// which becomes byte 30 of the second unit. Landing exactly on a unit's size moves to byte 0 of
// the next, and units of size 0 are skipped.
void AUByteCursor::Advance(int64_t n) {
    offset_ += n;
    while (!it_.AtEnd() && offset_ >= int64_t(it_->Size())) {
        offset_ -= it_->Size();
        ++it_;
    }
    // Bytes beyond the last unit are dropped, so the end has one single position.
    if (it_.AtEnd()) offset_ = 0;
}

void AUByteCursor::Retreat(int64_t n) {
    offset_ -= n;
    while (offset_ < 0) {
        // Going back beyond the first byte stops at byte 0 of the first unit.
        if (it_.Index() == 0) {
            offset_ = 0;
            break;
        }
        --it_;
        // The size is that of the unit just stepped onto: from the end, going back 10 with a last
        // unit of 50 gives -10 + 50 = 40.
        offset_ += it_->Size();
    }
}

// --- VideoAUList -----------------------------------------------------------------------------------------

class VideoAUList::VideoState : public AUList::State {
public:
    // The frame start offsets are kept in a run list, not a plain column, so the state holds a
    // cursor into it that has to stand at the same unit as index_.
    VideoState(const VideoAUList* list, uint32_t index, uint64_t offset)
        : State(list, index, offset), video_(list), offsets_(list->frameStartOffsets_.Seek(index)) {}
    std::unique_ptr<State> Clone() const override { return std::unique_ptr<State>(new VideoState(*this)); }
    State* CloneInto(void* storage) const noexcept override {
        // A state that outgrows the iterator's storage stops the build here instead of overrunning
        // it.
        static_assert(sizeof(VideoState) <= kInlineBytes && alignof(VideoState) <= alignof(std::max_align_t));
        return new (storage) VideoState(*this);
    }
    void Next() override {
        // The cursor has to move with every step of the index, or FrameStartOffset() would report
        // another unit's value.
        video_->frameStartOffsets_.Next(offsets_);
        State::Next();
    }
    void Prev() override {
        video_->frameStartOffsets_.Prev(offsets_);
        State::Prev();
    }
    uint32_t Size() const override { return video_->sizes_[index_]; }
    int64_t PTS() const override { return video_->grid_.GetTime(video_->ptsIndex_[index_]); }
    int64_t DTS() const override {
        // Decoding times exist just for units ComputeDTS has handled. Before that a unit reports
        // 0, which lets iterators walk the list while the times are being worked out.
        return index_ < video_->dtsIndex_.size() ? video_->grid_.GetTime(video_->dtsIndex_[index_]) : 0;
    }
    int64_t Duration() const override { return video_->grid_.GetTime(video_->endIndex_[index_]) - PTS(); }
    bool IsStill() const override { return (Flags() & kStill) != 0; }
    uint32_t PictureType() const override { return Flags() & kTypeMask; }
    uint32_t PictureStructure() const override {
        if (Flags() & kFramePicture) return 3;
        // One bit serves two meanings: in a frame picture it is the repeated first field, in a
        // field picture it marks the top field. It must therefore be read together with
        // kFramePicture.
        return (Flags() & kRepeatOrTopField) ? 1 : 2;
    }
    bool HasSequenceEnd() const override { return (Flags() & kSequenceEnd) != 0; }
    bool TopFieldFirst() const override { return (Flags() & kTopFieldFirstBit) != 0; }
    bool RepeatFirstField() const override {
        return (Flags() & kFramePicture) != 0 && (Flags() & kRepeatOrTopField) != 0;
    }
    uint32_t FrameStartOffset() const override { return video_->frameStartOffsets_.At(offsets_); }
    bool IsGOPStart() const override { return (Flags() & kGOPStart) != 0; }

private:
    VideoState(const VideoState&) = default;
    uint8_t Flags() const { return video_->flags_[index_]; }

    const VideoAUList* video_;
    AURunList<uint32_t>::Cursor offsets_;
};

VideoAUList::VideoAUList(int64_t fieldPeriod) : grid_(fieldPeriod), fieldPeriod_(fieldPeriod) {}

std::unique_ptr<AUList> VideoAUList::Clone() const {
    return std::unique_ptr<AUList>(new VideoAUList(*this));
}

AUList::Iterator VideoAUList::Begin() const {
    return Iterator(std::make_unique<VideoState>(this, 0, 0));
}

AUList::Iterator VideoAUList::End() const {
    // The offset at the end is the total size, so stepping back from here gives correct byte
    // offsets.
    return Iterator(std::make_unique<VideoState>(this, count_, totalSize_));
}

void VideoAUList::Reserve(uint32_t n) {
    sizes_.reserve(n);
    ptsIndex_.reserve(n);
    dtsIndex_.reserve(n);
    endIndex_.reserve(n);
    flags_.reserve(n);
}

void VideoAUList::AddAU(const VideoAURecord& record) {
    // Grid points first: an off-grid time throws before any column grows.
    CheckAUListSpan(record.pts, record.duration);
    // ComputeDTS later puts decoding times on this same grid, and they come before the first PTS.
    // Starting seven field periods early leaves them room.
    if (count_ == 0) grid_.AddGridPointFill(record.pts - kVideoDecodeLeadFields * fieldPeriod_);
    const uint32_t end = grid_.AddGridPointFill(record.pts + record.duration);
    const uint32_t pts = grid_.AddGridPointFill(record.pts);

    uint8_t flags = uint8_t(record.pictureType & kTypeMask);
    // A field picture's repeatFirstField is dropped, as its bit is needed to tell top from bottom.
    // A structure other than 1 or 3 reads back as 2.
    if (record.pictureStructure == 3) {
        flags |= kFramePicture;
        if (record.repeatFirstField) flags |= kRepeatOrTopField;
    } else if (record.pictureStructure == 1) {
        flags |= kRepeatOrTopField;
    }
    // Provisional: ComputeDTS sets or clears the still flag of each picture again, whereas a
    // sequence end given here is kept.
    if (record.still) flags |= kStill;
    if (record.sequenceEnd) flags |= kSequenceEnd;
    if (record.gopStart) flags |= kGOPStart;
    if (record.topFieldFirst) flags |= kTopFieldFirstBit;

    // These columns are indexed by unit and must grow together. The decoding time column is left
    // out, so ComputeDTS has to run once the last unit is in.
    sizes_.push_back(record.size);
    endIndex_.push_back(end);
    ptsIndex_.push_back(pts);
    flags_.push_back(flags);
    if (record.gopStart) ++gopCount_;
    frameStartOffsets_.Append(record.frameStartOffset);
    totalSize_ += record.size;
    ++count_;
}

// Returns the earliest PTS and the length up to the latest end, and leaves the iterator at the
// next GOP start or the end. The iterator must stand on a unit, which is counted whatever its GOP
// flag.
std::pair<int64_t, int64_t> GOPSpan(AUList::Iterator& it) {
    int64_t start = it.AbsolutePTS();
    int64_t end = start + it->Duration();
    ++it;
    while (!it.AtEnd() && !it->IsGOPStart()) {
        const int64_t pts = it.AbsolutePTS();
        // Units are in decoding order, so the first picture need not be shown first. For pictures
        // of length D with PTS 2D, 0 and D the span starts at 0 and lasts 3D.
        start = std::min(start, pts);
        end = std::max(end, pts + it->Duration());
        ++it;
    }
    return {start, end - start};
}

std::pair<int64_t, int64_t> GOPSpanAt(const AUList::Iterator& it) {
    // Works on a copy, since both calls below move the iterator they are given.
    AUList::Iterator copy = it;
    GOPStartBefore(copy);
    return GOPSpan(copy);
}

void NextGOP(AUList::Iterator& it) {
    if (it.AtEnd()) return;
    // The first step is unconditional, because a loop that began on a GOP start would stop at
    // once.
    ++it;
    while (!it.AtEnd() && !it->IsGOPStart()) ++it;
}

// Stays put on a GOP start and stops at unit 0 even if that is none. The iterator must not be at
// the end, as the flag is read before the first step back.
void GOPStartBefore(AUList::Iterator& it) {
    while (it.Index() > 0 && !it->IsGOPStart()) --it;
}

// The result is how many field periods of the grid the picture takes. The counter carries over
// from picture to picture, so pictures have to be passed in decoding order with the same counter.
int PictureFields(const AUList::Iterator& it, PictureFieldCounter& counter) {
    const uint32_t structure = it->PictureStructure();
    const int fields =
        counter.FieldsOf(it->PictureType(), structure, it->TopFieldFirst(), it->RepeatFirstField());
    if (it->Duration() > kDoubleRateMaxDuration || structure != 3) return fields;
    // A frame picture of a double-frame-rate stream is shown for one field period of the grid.
    if (fields % 2 != 0)
        ThrowDVDErrMsg(-1, "At double frame rates, all pictures must be a single frame period in duration.");
    // A frame of two fields thus counts as one field period; a count of three cannot be halved and
    // is refused above.
    return fields / 2;
}

namespace {

// Decoding start of the GOP at the iterator (a copy): its first picture's fields (one more for a top
// field) before the PTS of its second picture when that is a B picture of the same GOP, else before the
// PTS of the first.
int64_t GOPDecodeStart(AUList::Iterator it, bool progressive, int64_t fieldPeriod) {
    // A counter of its own keeps this trial count out of the caller's running one.
    PictureFieldCounter counter;
    counter.Init(progressive);
    const int64_t firstPTS = it.AbsolutePTS();
    int64_t lead = -int64_t(PictureFields(it, counter)) * fieldPeriod;
    if (it->PictureStructure() == 1) lead -= fieldPeriod;
    ++it;
    // A B picture is shown as soon as it is decoded, so its PTS fixes the clock. With field period
    // F, a first picture of 2 fields at 12F and a B picture at 8F, decoding starts at 6F and the B
    // picture is decoded at 8F. Without the B picture it starts at 12F - 2F = 10F.
    if (!it.AtEnd() && !it->IsGOPStart() && it->PictureType() == 3) return it.AbsolutePTS() + lead;
    return firstPTS + lead;
}

} // namespace

// Runs over the complete list with two iterators: g stays a GOP ahead to learn where the next one
// begins, and q gives the pictures before it their times. vobEnd is absolute time. A repeated call
// starts afresh; a call that throws leaves the times partly filled.
void VideoAUList::ComputeDTS(int64_t vobEnd) {
    dtsIndex_.clear();
    if (count_ == 0) return;
    dtsIndex_.reserve(count_);

    Iterator q = Begin();
    Iterator g = Begin();
    PictureFieldCounter counter;
    counter.Init(ProgressiveSequence());
    int64_t decodeStart = GOPDecodeStart(q, ProgressiveSequence(), fieldPeriod_);
    int64_t fields = 0;
    // This moves g on to the second GOP, while start and span describe the first.
    auto [start, span] = GOPSpan(g);

    // Gives the picture at q its decoding time and still flag and counts its fields.
    auto decodePicture = [&](bool gap) {
        uint8_t& flags = flags_[q.Index()];
        // Every picture of a GOP that is followed by a gap becomes a still, and the others lose
        // the flag, whatever AddAU stored.
        flags = gap ? uint8_t(flags | kStill) : uint8_t(flags & ~kStill);
        const int64_t dts = decodeStart + fields * fieldPeriod_;
        // Grid times are relative to the list's start, whereas the times worked out here are
        // absolute.
        dtsIndex_.push_back(grid_.AddGridPointFill(dts - startTime_));
        if (dts > q.AbsolutePTS()) ThrowDVDErrMsg(-1, "Video DTS greater than PTS.");
        // Counted after the time is stored, so a picture's own fields delay the next picture and
        // not itself.
        fields += PictureFields(q, counter);
    };

    while (!q.AtEnd()) {
        // The index and the end of the current GOP are saved now, because GOPSpan below moves g
        // and overwrites start and span.
        const uint32_t nextGOP = g.Index();
        const int64_t prevEnd = start + span;
        int64_t next = 0;
        if (g.AtEnd()) {
            // The last GOP is measured against the end of the VOB, so video that stops early
            // counts as followed by a gap.
            next = vobEnd;
            if (prevEnd > vobEnd) ThrowDVDErrMsg(-1, "Video runs off the end of the VOB.");
        } else {
            std::tie(start, span) = GOPSpan(g);
            next = start;
        }
        // With field period F, a GOP ending at 30F before one starting at 36F leaves a gap. An end
        // equal to the next start is seamless, and a later end is an overlap and throws.
        const bool gap = prevEnd < next;
        if (prevEnd > next) ThrowDVDErrMsg(-1, "GOP end greater than following GOP start.");

        // Stops before the GOP's last picture, which is handled apart because it may have to carry
        // the sequence end.
        while (q.Index() + 1 < nextGOP) {
            decodePicture(gap);
            ++q;
        }
        decodePicture(gap);
        if (gap) {
            flags_[q.Index()] |= kSequenceEnd;
            ++q;
            if (!q.AtEnd()) {
                // After a gap the decoding clock starts anew from the next GOP. Without a gap,
                // start and field count run on across GOPs, so their decoding times join without a
                // break.
                decodeStart = GOPDecodeStart(q, ProgressiveSequence(), fieldPeriod_);
                fields = 0;
                counter.Clear();
            }
        } else {
            ++q;
        }
    }
}

// Takes absolute time and relies on ComputeDTS having run. It returns the unit with exactly this
// PTS if it meets one, otherwise the first with a PTS at least 8 grid steps later, or the end. The
// iterator's byte offset counts from 0 at the unit found.
AUList::Iterator VideoAUList::FindByPTS(int64_t time) const {
    const uint32_t target = grid_.GetIndex(time - startTime_);
    // Decoding times rise through the list and can be searched by halves; presentation times do
    // not. As no picture is decoded after its PTS, the wanted unit lies before this point.
    const auto firstLater = std::upper_bound(dtsIndex_.begin(), dtsIndex_.end(), target);
    size_t i = size_t(firstLater - dtsIndex_.begin());
    // Starts a few units early because of the reordering: a result of 10 starts the scan at unit
    // 6, and one of 3 starts it at unit 0.
    i = i >= 4 ? i - 4 : 0;
    // Widened to 64 bits so that a target near the top of the 32-bit range cannot wrap.
    const uint64_t limit = uint64_t(target) + 8;
    for (; i < ptsIndex_.size(); ++i)
        if (ptsIndex_[i] == target || ptsIndex_[i] >= limit) break;
    return Iterator(std::make_unique<VideoState>(this, uint32_t(i), 0));
}

// --- AudioAUList48K --------------------------------------------------------------------------------------

class AudioAUList48K::AudioState : public AUList::State {
public:
    AudioState(const AudioAUList48K* list, uint32_t index, uint64_t offset)
        : State(list, index, offset), audio_(list) {}
    std::unique_ptr<State> Clone() const override { return std::unique_ptr<State>(new AudioState(*this)); }
    State* CloneInto(void* storage) const noexcept override {
        static_assert(sizeof(AudioState) <= kInlineBytes && alignof(AudioState) <= alignof(std::max_align_t));
        return new (storage) AudioState(*this);
    }
    uint32_t Size() const override { return audio_->frameSize_; }
    int64_t PTS() const override { return GridTime() / kAudioGridTicksPer27MHz; }
    // Dividing before multiplying cuts the time down to a whole 90 kHz tick. A grid time of 14749
    // has a PTS of 14749 / 49 = 301 but a DTS of 1 x 300 = 300.
    int64_t DTS() const override { return GridTime() / kAudioTicksPer90kHz * 300; }
    int64_t Duration() const override {
        // Taken as the difference of two rounded times instead of a rounded step, so that frames
        // on neighbouring grid points meet exactly.
        return (GridTime() + audio_->grid_.Step()) / kAudioGridTicksPer27MHz - PTS();
    }

private:
    AudioState(const AudioState&) = default;
    // The unit's index is also its grid index; there is no column of times, which is why AddAU
    // insists on one new point per frame.
    int64_t GridTime() const { return audio_->grid_.GetTime(index_); }

    const AudioAUList48K* audio_;
};

namespace {

int64_t AudioFramePeriod(int32_t audioType) {
    switch (audioType) {
    case kStreamAC3:
        return kAC3FramePeriod;
    case kStreamMPA:
        return kMPAFramePeriod;
    case kStreamDTS:
        return kDTSFramePeriod;
    default:
        ThrowDVDErrMsg(-1, "Unknown audio type.");
    }
}

} // namespace

// The frame size is not known yet; the first AddAU sets it.
AudioAUList48K::AudioAUList48K(int32_t audioType)
    : audioType_(audioType), grid_(AudioFramePeriod(audioType)) {}

// Here the mode fixes the frame size, so even the first AddAU is checked against it.
AudioAUList48K::AudioAUList48K(const PCMCodingMode& mode)
    : audioType_(mode.GetAudioType()), frameSize_(mode.GetAccessUnitBytes()),
      grid_(mode.GetAccessUnitTicks()) {
    codingMode_ = mode;
}

std::unique_ptr<AUList> AudioAUList48K::Clone() const {
    return std::unique_ptr<AUList>(new AudioAUList48K(*this));
}

AUList::Iterator AudioAUList48K::Begin() const {
    return IteratorAt(0);
}

AUList::Iterator AudioAUList48K::End() const {
    return IteratorAt(count_);
}

AUList::Iterator AudioAUList48K::IteratorAt(uint32_t i) const {
    // Frames are all the same size, so the offset is a product. It is formed in 64 bits, as a long
    // list may exceed 32.
    return Iterator(std::make_unique<AudioState>(this, i, uint64_t(i) * frameSize_));
}

void AudioAUList48K::AddAU(uint32_t frameSize, int64_t gridTime) {
    if (frameSize_ != 0 && frameSize != frameSize_)
        ThrowDVDErrMsg(-1, "ERROR: seamless audio bitrate change.");
    // A frame is found by its grid point's index: an earlier or repeated time would give it another
    // frame's point (or shift the points of later runs).
    if (count_ > 0 && gridTime <= lastTime_) ThrowDVDErrMsg(-1, kAudioOrderError);
    CheckAUListSpan(gridTime, grid_.Step());
    // Adds this point alone, without filling a gap before it, so that point n stays frame n.
    grid_.AddGridPoint(gridTime);
    lastTime_ = gridTime;
    frameSize_ = frameSize;
    totalSize_ += frameSize;
    ++count_;
}

// --- MP2AUList44K ----------------------------------------------------------------------------------------

class MP2AUList44K::MP2State : public AUList::State {
public:
    MP2State(const MP2AUList44K* list, uint32_t index, uint64_t offset)
        : State(list, index, offset), mp2_(list) {}
    std::unique_ptr<State> Clone() const override { return std::unique_ptr<State>(new MP2State(*this)); }
    State* CloneInto(void* storage) const noexcept override {
        static_assert(sizeof(MP2State) <= kInlineBytes && alignof(MP2State) <= alignof(std::max_align_t));
        return new (storage) MP2State(*this);
    }
    // Sizes are kept per frame, because MPEG audio at 44.1 kHz pads some frames to hold its bit
    // rate.
    uint32_t Size() const override { return mp2_->sizes_[index_]; }
    int64_t PTS() const override { return FloorTo90kHz(GridTime() / kAudioGridTicksPer27MHz); }
    int64_t DTS() const override { return PTS(); }
    int64_t Duration() const override {
        // Both ends are rounded down, so frames stay contiguous while their lengths vary. A period
        // is about 2351.02 ticks of 90 kHz: the first 48 frames from time 0 last 2351 ticks and
        // the 49th lasts 2352, 115200 in all.
        return FloorTo90kHz((GridTime() + mp2_->grid_.Step()) / kAudioGridTicksPer27MHz) - PTS();
    }

private:
    MP2State(const MP2State&) = default;
    int64_t GridTime() const { return mp2_->grid_.GetTime(index_); }

    const MP2AUList44K* mp2_;
};

MP2AUList44K::MP2AUList44K() : grid_(kMP2At44kPeriod) {}

std::unique_ptr<AUList> MP2AUList44K::Clone() const {
    return std::unique_ptr<AUList>(new MP2AUList44K(*this));
}

AUList::Iterator MP2AUList44K::Begin() const {
    return Iterator(std::make_unique<MP2State>(this, 0, 0));
}

AUList::Iterator MP2AUList44K::End() const {
    return Iterator(std::make_unique<MP2State>(this, count_, totalSize_));
}

void MP2AUList44K::AddAU(uint16_t frameSize, int64_t gridTime) {
    if (count_ > 0 && gridTime <= lastTime_) ThrowDVDErrMsg(-1, kAudioOrderError);
    // Exact points, as for the 48 kHz lists: filling a gap with points would give the frames after it the
    // times of the filled points.
    CheckAUListSpan(gridTime, grid_.Step());
    // The grid and lastTime_ change after the checks, so a refused frame leaves the list as it
    // was.
    grid_.AddGridPoint(gridTime);
    lastTime_ = gridTime;
    sizes_.push_back(frameSize);
    totalSize_ += frameSize;
    ++count_;
}

// --- SPUAUList -------------------------------------------------------------------------------------------

class SPUAUList::SPUState : public AUList::State {
public:
    SPUState(const SPUAUList* list, uint32_t index, uint64_t offset)
        : State(list, index, offset), spu_(list) {}
    std::unique_ptr<State> Clone() const override { return std::unique_ptr<State>(new SPUState(*this)); }
    State* CloneInto(void* storage) const noexcept override {
        static_assert(sizeof(SPUState) <= kInlineBytes && alignof(SPUState) <= alignof(std::max_align_t));
        return new (storage) SPUState(*this);
    }
    uint32_t Size() const override { return spu_->sizes_[index_]; }
    // Field times need not fall on 90 kHz ticks: with a field period of 450450, the first field
    // after 0 is at 1501.5 ticks and is reported as 1501 x 300 = 450300.
    int64_t PTS() const override { return FloorTo90kHz(StartTime()); }
    int64_t DTS() const override { return PTS(); }
    // Measured from the unrounded start, so the length is the exact span on the grid and not the
    // distance from PTS().
    int64_t Duration() const override { return spu_->grid_.GetTime(spu_->endIndex_[index_]) - StartTime(); }

private:
    SPUState(const SPUState&) = default;
    int64_t StartTime() const { return spu_->grid_.GetTime(spu_->ptsIndex_[index_]); }

    const SPUAUList* spu_;
};

SPUAUList::SPUAUList(int64_t fieldPeriod) : grid_(fieldPeriod) {}

std::unique_ptr<AUList> SPUAUList::Clone() const {
    return std::unique_ptr<AUList>(new SPUAUList(*this));
}

AUList::Iterator SPUAUList::Begin() const {
    return Iterator(std::make_unique<SPUState>(this, 0, 0));
}

AUList::Iterator SPUAUList::End() const {
    return Iterator(std::make_unique<SPUState>(this, count_, totalSize_));
}

void SPUAUList::Reserve(uint32_t n) {
    ptsIndex_.reserve(n);
    endIndex_.reserve(n);
    sizes_.reserve(n);
}

void SPUAUList::AddAU(const SPUAURecord& record) {
    // Checked before the grid or a column is touched, so a refused unit leaves nothing behind.
    CheckAUListSpan(record.pts, record.duration);
    const uint32_t pts = grid_.AddGridPointFill(record.pts);
    const uint32_t end = grid_.AddGridPointFill(record.pts + record.duration);
    ptsIndex_.push_back(pts);
    endIndex_.push_back(end);
    sizes_.push_back(record.size);
    totalSize_ += record.size;
    ++count_;
}

// --- PCIAUList -------------------------------------------------------------------------------------------

class PCIAUList::PCIState : public AUList::State {
public:
    // Seeks four cursors, one for each run list of highlight data, to the unit at index.
    PCIState(const PCIAUList* list, uint32_t index, uint64_t offset)
        : State(list, index, offset), pci_(list), parameter_(list->hliParameter_.Seek(index)),
          kind_(list->hliKind_.Seek(index)), hliStart_(list->hliStart_.Seek(index)),
          hliEnd_(list->hliEnd_.Seek(index)) {}
    std::unique_ptr<State> Clone() const override { return std::unique_ptr<State>(new PCIState(*this)); }
    State* CloneInto(void* storage) const noexcept override {
        static_assert(sizeof(PCIState) <= kInlineBytes && alignof(PCIState) <= alignof(std::max_align_t));
        return new (storage) PCIState(*this);
    }
    void Next() override {
        // The four cursors have to move together with the index; one left behind would pair this
        // unit with another unit's highlight.
        pci_->hliParameter_.Next(parameter_);
        pci_->hliKind_.Next(kind_);
        pci_->hliStart_.Next(hliStart_);
        pci_->hliEnd_.Next(hliEnd_);
        State::Next();
    }
    void Prev() override {
        pci_->hliParameter_.Prev(parameter_);
        pci_->hliKind_.Prev(kind_);
        pci_->hliStart_.Prev(hliStart_);
        pci_->hliEnd_.Prev(hliEnd_);
        State::Prev();
    }
    uint32_t Size() const override { return kNavAccessUnitBytes; }
    int64_t PTS() const override { return FloorTo90kHz(StartTime()); }
    int64_t DTS() const override { return PTS(); }
    int64_t Duration() const override { return pci_->grid_.GetTime(pci_->endIndex_[index_]) - StartTime(); }
    uint32_t HLIParameter() const override { return pci_->hliParameter_.At(parameter_); }
    uint32_t HLIKind() const override { return pci_->hliKind_.At(kind_); }
    // Meaningful just when HLIKind() is not 0. Units without a highlight hold grid index 0 here,
    // so callers should test the kind first, as DumpAU does.
    int64_t HLIPTS() const override { return pci_->grid_.GetTime(pci_->hliStart_.At(hliStart_)); }
    int64_t HLIDuration() const override { return pci_->grid_.GetTime(pci_->hliEnd_.At(hliEnd_)) - HLIPTS(); }

private:
    PCIState(const PCIState&) = default;
    int64_t StartTime() const { return pci_->grid_.GetTime(pci_->startIndex_[index_]); }

    const PCIAUList* pci_;
    AURunList<uint32_t>::Cursor parameter_, kind_, hliStart_, hliEnd_;
};

PCIAUList::PCIAUList(int64_t fieldPeriod) : grid_(fieldPeriod) {}

std::unique_ptr<AUList> PCIAUList::Clone() const {
    return std::unique_ptr<AUList>(new PCIAUList(*this));
}

AUList::Iterator PCIAUList::Begin() const {
    return Iterator(std::make_unique<PCIState>(this, 0, 0));
}

AUList::Iterator PCIAUList::End() const {
    return Iterator(std::make_unique<PCIState>(this, count_, totalSize_));
}

void PCIAUList::Reserve(uint32_t n) {
    startIndex_.reserve(n);
    endIndex_.reserve(n);
}

void PCIAUList::AddAU(const PCIAURecord& record) {
    CheckAUListSpan(record.start, record.duration);
    // The highlight times of a unit of kind 0 are not looked at, so they may hold anything.
    if (record.hliKind != 0) CheckAUListSpan(record.hliStart, record.hliDuration);
    const uint32_t start = grid_.AddGridPointFill(record.start);
    const uint32_t end = grid_.AddGridPointFill(record.start + record.duration);
    uint32_t hliStart = 0;
    uint32_t hliEnd = 0;
    if (record.hliKind != 0) {
        hliStart = grid_.AddGridPointFill(record.hliStart);
        hliEnd = grid_.AddGridPointFill(record.hliStart + record.hliDuration);
    }
    startIndex_.push_back(start);
    endIndex_.push_back(end);
    // Each run list gets one entry per unit, even without a highlight, because the cursors are
    // placed by unit index.
    hliParameter_.Append(record.hliParameter);
    hliKind_.Append(record.hliKind);
    hliStart_.Append(hliStart);
    hliEnd_.Append(hliEnd);
    totalSize_ += kNavAccessUnitBytes;
    ++count_;
}

// --- DIVXAUList ------------------------------------------------------------------------------------------

class DIVXAUList::DIVXState : public AUList::State {
public:
    DIVXState(const DIVXAUList* list, uint32_t index, uint64_t offset)
        : State(list, index, offset), divx_(list) {}
    std::unique_ptr<State> Clone() const override { return std::unique_ptr<State>(new DIVXState(*this)); }
    State* CloneInto(void* storage) const noexcept override {
        static_assert(sizeof(DIVXState) <= kInlineBytes && alignof(DIVXState) <= alignof(std::max_align_t));
        return new (storage) DIVXState(*this);
    }
    uint32_t Size() const override { return kNavAccessUnitBytes; }
    int64_t PTS() const override { return divx_->grid_.GetTime(divx_->ptsIndex_[index_]); }
    // Unlike in the video list, decoding times come with the records and need no later pass.
    int64_t DTS() const override { return divx_->grid_.GetTime(divx_->dtsIndex_[index_]); }
    // These units mark a point in time and have no length.
    int64_t Duration() const override { return 0; }

private:
    DIVXState(const DIVXState&) = default;

    const DIVXAUList* divx_;
};

DIVXAUList::DIVXAUList(int64_t videoFieldPeriod) : grid_(videoFieldPeriod) {}

std::unique_ptr<AUList> DIVXAUList::Clone() const {
    return std::unique_ptr<AUList>(new DIVXAUList(*this));
}

AUList::Iterator DIVXAUList::Begin() const {
    return Iterator(std::make_unique<DIVXState>(this, 0, 0));
}

AUList::Iterator DIVXAUList::End() const {
    return Iterator(std::make_unique<DIVXState>(this, count_, totalSize_));
}

void DIVXAUList::Reserve(uint32_t n) {
    ptsIndex_.reserve(n);
    dtsIndex_.reserve(n);
}

void DIVXAUList::AddAU(const DIVXAURecord& record) {
    CheckAUListTime(record.dts);
    CheckAUListTime(record.pts);
    const uint32_t dts = grid_.AddGridPointFill(record.dts);
    const uint32_t pts = grid_.AddGridPointFill(record.pts);
    dtsIndex_.push_back(dts);
    ptsIndex_.push_back(pts);
    totalSize_ += kNavAccessUnitBytes;
    ++count_;
}

// --- AUListRegistry --------------------------------------------------------------------------------------

AUListRegistry::AUListRegistry(const AUListRegistry& other) {
    // Each list is cloned, so the copy shares nothing with its source. A registry holding a list
    // of two or more units cannot be copied, since cloning that list throws.
    for (const auto& [key, list] : other.lists_) lists_.emplace(key, list->Clone());
}

AUListRegistry& AUListRegistry::operator=(const AUListRegistry& other) {
    if (this != &other) {
        // The copy is complete before the swap, so a throw leaves this registry unchanged. The old
        // lists are freed with the temporary.
        AUListRegistry copy(other);
        lists_.swap(copy.lists_);
    }
    return *this;
}

// The registry stores a clone and owns it; the list passed in is destroyed on return, so units
// have to be added through the returned pointer. A null list is an error.
AUList* AUListRegistry::Register(std::unique_ptr<AUList> list, uint32_t number) {
    if (!list) ThrowKVErr(1);
    const KeyIndexPair key{list->StreamType(), number};
    auto found = lists_.find(key);
    // If the type and number are already present, the earlier list is kept and returned and the
    // new one is dropped.
    if (found == lists_.end()) found = lists_.emplace(key, list->Clone()).first;
    return found->second.get();
}

std::vector<KeyIndexPair> AUListRegistry::Keys() const {
    std::vector<KeyIndexPair> keys;
    keys.reserve(lists_.size());
    for (const auto& [key, list] : lists_) keys.push_back(key);
    return keys;
}

AUList* AUListRegistry::Find(int32_t type, uint32_t number) const {
    const KeyIndexPair key{type, number};
    if (type == kStreamAudio) {
        // The generic kind equals every audio kind but does not order them by number (AC3#1 sorts
        // before MPA#0), so a search by halves could miss; the lists of one VOB are few.
        for (const auto& entry : lists_)
            if (entry.first.Equal(key)) return entry.second.get();
        return nullptr;
    }
    const auto found = lists_.find(key);
    // Null means there is no such list. The pointer found stays owned by the registry.
    return found == lists_.end() ? nullptr : found->second.get();
}

void AUListRegistry::Dump(std::ostream& out) const {
    for (const auto& entry : lists_) DumpAUList(out, *entry.second);
}

// --- Dumps -----------------------------------------------------------------------------------------------

void DumpAU(std::ostream& out, const AUList::Iterator& it) {
    // The caller's stream settings are saved here and put back at the end, because the times below
    // switch to fixed notation.
    const std::ios_base::fmtflags flags = out.flags();
    const std::streamsize precision = out.precision();
    const AUList& list = *it->List();
    out << StreamKindName(list.StreamType()) << " AU " << it.Index() << "; "
        << AUStructureName(it->PictureStructure()) << " " << AUTypeName(it->PictureType())
        << "; Size = " << it->Size() << "; Frame start offset = " << it->FrameStartOffset();
    if (it->IsGOPStart()) out << " * GOP Start";
    if (it->IsStill()) out << " * Still";
    if (it->HasSequenceEnd()) out << " * SEC";
    // One decimal is enough to show half ticks: 450450 / 300 prints as 1501.5.
    out << std::fixed << std::setprecision(1);
    out << "\n   PTS = " << std::setw(10) << double(it.AbsolutePTS()) / 300.0 << " DTS = " << std::setw(10)
        << double(it.DecodingTime()) / 300.0 << " Duration = " << std::setw(8)
        << double(it->Duration()) / 300.0 << "\n";
    if (it->HLIKind() != 0) {
        // HLIPTS() is relative to the list, so its start time is added to match the absolute times
        // above.
        out << "   " << AUHLIKindName(it->HLIKind()) << ": PTS = " << std::setw(10)
            << double(list.StartTime() + it->HLIPTS()) / 300.0 << "; Duration = " << std::setw(10)
            << double(it->HLIDuration()) / 300.0 << "\n";
    }
    out.flags(flags);
    out.precision(precision);
}

void DumpAUList(std::ostream& out, const AUList& list) {
    const AUList::Iterator end = list.End();
    // An empty list prints nothing, as its begin equals its end.
    for (AUList::Iterator it = list.Begin(); it != end; ++it) DumpAU(out, it);
}
