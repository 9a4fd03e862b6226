// Access-unit lists of the compilation planner: per stream of one VOB, every access unit's size,
// presentation and decoding time, duration and picture flags, kept as compact columns over a time grid
// and read through polymorphic iterators; and the registry that owns the lists of one VOB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "dvd/operations/compilation/StreamKinds.h"
#include "dvd/operations/compilation/TimeGrid.h"
#include "dvd/tree/diagnostics/KV_X.h"

// Times leaving a list are signed 64-bit counts of 27 MHz ticks. The audio lists keep their grid in
// ticks of 1/1,323,000,000 s (49 per 27 MHz tick) so that 44.1 kHz frame periods are whole numbers.
inline constexpr int64_t kAudioGridTicksPer27MHz = 49;
// Picture durations at or below this (20 ms) are picture periods of double-frame-rate streams.
inline constexpr int64_t kDoubleRateMaxDuration = 540000;
// Every time a list takes (a unit's time, its duration, its end, in the list's own ticks) lies within
// +-2^61, about 2,700 years at 27 MHz: sums of two such times, grid ends and leads then stay inside the
// 64-bit range. A unit beyond throws KV_X 'DVer' -1 "Access unit time out of range." before any column
// grows, so a time converted from an absurd number of seconds never reaches signed overflow.
inline constexpr int64_t kAUListTimeLimit = int64_t(1) << 61;
// Bytes of one navigation (PCI) or DIVX access unit.
inline constexpr uint32_t kNavAccessUnitBytes = 979;

// Picture structure as the lists and the field counter code it: 1 top field, 2 bottom field, 3 frame.
// The stream accessors code it 0, 1, 2; this is the one place that turns their code into the lists'.
inline uint32_t PictureStructureFromAccessor(uint32_t accessorStructure) {
    return accessorStructure + 1;
}

// One video picture as the planner hands it to VideoAUList::AddAU.
struct VideoAURecord {
    uint32_t size = 0;
    int64_t pts = 0;      // 27 MHz, relative to the list's start time
    int64_t duration = 0; // 27 MHz
    uint8_t gopStart = 0;
    uint8_t still = 0;
    uint32_t pictureType = 1;      // 1 I, 2 P, 3 B
    uint32_t pictureStructure = 3; // 1 top field, 2 bottom field, 3 frame picture
    uint8_t sequenceEnd = 0;
    uint8_t topFieldFirst = 0;
    uint8_t repeatFirstField = 0;
    uint32_t frameStartOffset = 0;
};

struct SPUAURecord {
    uint32_t size = 0;
    int64_t pts = 0;
    int64_t duration = 0;
};

struct PCIAURecord {
    int64_t start = 0;
    int64_t duration = 0;
    uint32_t hliParameter = 0;
    uint32_t hliKind = 0; // 0 "No HLI", 1 "New HLI", 2 "Repeat HLI", 3 "Repeat Button HLI"
    int64_t hliStart = 0;
    int64_t hliDuration = 0;
};

struct DIVXAURecord {
    int64_t pts = 0;
    int64_t dts = 0;
};

// Values that change rarely, stored as (count, value) pairs; appending the last value again only
// counts it. A cursor walks the values one access unit at a time.
template <class T> class AURunList {
public:
    struct Cursor {
        size_t pair = 0;
        uint32_t position = 0;
    };
    void Append(T value) {
        if (!pairs_.empty() && pairs_.back().second == value)
            ++pairs_.back().first;
        else
            pairs_.emplace_back(1u, value);
    }
    // The value at the cursor; T() past the end.
    T At(const Cursor& c) const { return c.pair < pairs_.size() ? pairs_[c.pair].second : T(); }
    void Next(Cursor& c) const {
        if (c.pair >= pairs_.size()) return;
        if (++c.position >= pairs_[c.pair].first) {
            ++c.pair;
            c.position = 0;
        }
    }
    void Prev(Cursor& c) const {
        if (c.position > 0) {
            --c.position;
        } else if (c.pair > 0) {
            --c.pair;
            c.position = pairs_[c.pair].first - 1;
        }
    }
    // A cursor at the index-th value (past the end when index is the value count).
    Cursor Seek(uint32_t index) const {
        Cursor c;
        while (c.pair < pairs_.size() && index >= pairs_[c.pair].first) {
            index -= pairs_[c.pair].first;
            ++c.pair;
        }
        c.position = c.pair < pairs_.size() ? index : 0;
        return c;
    }
    size_t PairCount() const { return pairs_.size(); }

private:
    std::vector<std::pair<uint32_t, T>> pairs_;
};

// Abstract access-unit list. Lists are filled strictly in decoding order and then only read. Copying a
// list that holds 2 or more units throws KV_X 'DVer' -1 "You copied an AUList... did you mean to?":
// lists are cloned only while empty (at registration) or with one unit.
class AUList {
public:
    class State;
    class Iterator;

    virtual ~AUList();
    virtual std::unique_ptr<AUList> Clone() const = 0;
    virtual int32_t StreamType() const = 0;
    // An iterator at unit 0 with running byte offset 0.
    virtual Iterator Begin() const = 0;
    // An iterator at unit Count() with running byte offset TotalSize().
    virtual Iterator End() const = 0;
    // Room for n units; the audio lists store nothing per unit and ignore it.
    virtual void Reserve(uint32_t n) = 0;

    uint32_t Count() const { return count_; }
    uint64_t TotalSize() const { return totalSize_; }
    // Added to every relative time a state answers (0 for the lists of this system).
    int64_t StartTime() const { return startTime_; }
    void SetStartTime(int64_t time) { startTime_ = time; }
    uint32_t Source() const { return source_; }
    void SetSource(uint32_t source) { source_ = source; }
    const PCMCodingMode& CodingMode() const { return codingMode_; }

    AUList& operator=(const AUList&) = delete;

protected:
    AUList() = default;
    AUList(const AUList& other);

    uint32_t count_ = 0;
    uint64_t totalSize_ = 0;
    int64_t startTime_ = 0;
    uint32_t source_ = 0;
    PCMCodingMode codingMode_;
};

// Read position in one list: the current unit's index (Count() means past the end), the running byte
// offset (sum of the sizes of the units before it) and the list kind's own cursors. Relative times.
class AUList::State {
public:
    State(const AUList* list, uint32_t index, uint64_t offset)
        : index_(index), list_(list), offset_(offset) {}
    virtual ~State();
    virtual std::unique_ptr<State> Clone() const = 0;
    // Bytes an iterator keeps in itself for its state: every kind's state fits, so that copying an
    // iterator (which the planners do per pack and per segment) allocates nothing.
    static constexpr size_t kInlineBytes = 112;
    // offset += Size(); index += 1. Kinds step their own cursors as well.
    virtual void Next();
    // index -= 1; offset -= Size(). Kinds step their own cursors first.
    virtual void Prev();
    virtual uint32_t Size() const = 0;
    virtual int64_t PTS() const = 0;
    virtual int64_t DTS() const = 0;
    virtual int64_t Duration() const = 0;
    virtual bool IsStill() const { return false; }
    virtual uint32_t PictureType() const { return 1; }
    virtual uint32_t PictureStructure() const { return 1; }
    virtual bool HasSequenceEnd() const { return false; }
    virtual bool TopFieldFirst() const { return false; }
    virtual bool RepeatFirstField() const { return false; }
    virtual uint32_t FrameStartOffset() const { return 0; }
    // Every non-video unit is a random-access point.
    virtual bool IsGOPStart() const { return true; }
    virtual uint32_t HLIParameter() const { return 0; }
    virtual uint32_t HLIKind() const { return 0; }
    virtual int64_t HLIPTS() const { return 0; }
    virtual int64_t HLIDuration() const { return 0; }

    uint32_t Index() const { return index_; }
    const AUList* List() const { return list_; }
    uint64_t Offset() const { return offset_; }

protected:
    State(const State&) = default;
    State& operator=(const State&) = delete;

    uint32_t index_;
    const AUList* list_; // not owned
    uint64_t offset_;

private:
    friend class AUList::Iterator;
    // A copy of the state built in `storage` (kInlineBytes bytes, aligned for any scalar), which the
    // caller destroys in place; null when the kind does not build in place (the iterator then keeps a
    // Clone on the heap). The list kinds of the planner all build in place.
    virtual State* CloneInto(void* storage) const noexcept;
};

// Owns one state, kept inside the iterator (no allocation); copies own clones. Keeps the absolute decoding
// time of the current unit (start time + DTS), updated whenever it moves onto a unit; an iterator made at the
// end has 0, one stepped onto the end keeps its last value. Stepping past either end does nothing.
class AUList::Iterator {
public:
    explicit Iterator(std::unique_ptr<State> state);
    Iterator(const Iterator& other);
    Iterator& operator=(const Iterator& other);
    // A state inside the iterator is copied, a state on the heap is taken over; the source stays
    // usable only for destruction and assignment.
    Iterator(Iterator&& other) noexcept;
    Iterator& operator=(Iterator&& other) noexcept;
    ~Iterator();

    const State& operator*() const { return *state_; }
    const State* operator->() const { return state_; }
    Iterator& operator++();
    Iterator& operator--();
    bool AtEnd() const { return state_->Index() >= state_->List()->Count(); }
    uint32_t Index() const { return state_->Index(); }
    int64_t DecodingTime() const { return decodingTime_; }
    // Start time + PTS() of the current unit.
    int64_t AbsolutePTS() const { return state_->List()->StartTime() + state_->PTS(); }
    // Same index in the same list.
    bool operator==(const Iterator& other) const;
    bool operator!=(const Iterator& other) const { return !(*this == other); }

private:
    void RefreshDecodingTime();
    // A copy of `state` in storage_, or on the heap when its kind does not build in place.
    State* Adopt(const State& state);
    // Destroys the state, in place or on the heap.
    void Release() noexcept;
    bool Inline() const { return static_cast<const void*>(state_) == static_cast<const void*>(storage_); }

    alignas(std::max_align_t) unsigned char storage_[State::kInlineBytes];
    State* state_; // in storage_, or owned on the heap; null only after a move from a heap state
    int64_t decodingTime_ = 0;
};

// An iterator and a byte offset inside its current unit.
class AUByteCursor {
public:
    explicit AUByteCursor(AUList::Iterator it, int64_t offset = 0) : it_(std::move(it)), offset_(offset) {}
    // offset += n, then while not at the end and the offset reaches the unit's size, moves to the next
    // unit (at the end the offset becomes 0).
    void Advance(int64_t n);
    // offset -= n, then while negative, moves back one unit and adds its size (at unit 0 it becomes 0).
    void Retreat(int64_t n);
    const AUList::Iterator& Iterator() const { return it_; }
    int64_t Offset() const { return offset_; }

private:
    AUList::Iterator it_;
    int64_t offset_;
};

// The video pictures of one VOB (stream number 0), in decoding order, with times on a grid of field
// periods.
class VideoAUList : public AUList {
public:
    // fieldPeriod: 450,450 (59.94 Hz fields) or 540,000 (50 Hz) ticks; must be positive.
    explicit VideoAUList(int64_t fieldPeriod);
    // Throws KV_X 'DVer' -1 (see AUList) when the list holds 2 or more units.
    VideoAUList(const VideoAUList&) = default;
    std::unique_ptr<AUList> Clone() const override;
    int32_t StreamType() const override { return kStreamVideo; }
    Iterator Begin() const override;
    Iterator End() const override;
    void Reserve(uint32_t n) override;

    // Appends a picture. The first picture also puts a grid point 7 field periods before its PTS so
    // that decoding times before it fall on the grid. Times off the field grid throw TimeGrid's errors.
    void AddAU(const VideoAURecord& record);
    // Gives every picture its decoding time and rewrites the still and sequence-end flags: GOPs whose
    // displays join share one decoding clock; a gap after a GOP makes its pictures stills, ends it with
    // a sequence end and restarts the clock at the next GOP. vobEnd: the VOB's end time (27 MHz,
    // absolute). Throws KV_X 'DVer' -1 "Video runs off the end of the VOB.", "GOP end greater than
    // following GOP start.", "Video DTS greater than PTS." (checked for every picture), the
    // double-frame-rate error and TimeGrid's errors.
    void ComputeDTS(int64_t vobEnd);
    // The picture whose PTS lies on the grid point at or before the time, searched from a little before
    // the first picture decoded after that point; the first picture scanned whose PTS point is eight or
    // more points later, or End(), when none has it.
    Iterator FindByPTS(int64_t time) const;

    int64_t FieldPeriod() const { return fieldPeriod_; }
    // The play time the (S)VCD planner gives the list (27 MHz ticks); 0 until set.
    int64_t TotalDuration() const { return totalDuration_; }
    void SetTotalDuration(int64_t ticks) { totalDuration_ = ticks; }
    // Set for the pictures of a VCD (MPEG-1) track.
    bool IsVCD() const { return vcd_ != 0; }
    void SetVCD(bool value) { vcd_ = value ? 1 : 0; }
    uint32_t GOPCount() const { return gopCount_; }
    bool TopFieldFirst() const { return topFieldFirst_ != 0; }
    void SetTopFieldFirst(bool value) { topFieldFirst_ = value ? 1 : 0; }
    bool ProgressiveSequence() const { return progressive_ != 0; }
    void SetProgressiveSequence(bool value) { progressive_ = value ? 1 : 0; }
    const TimeGrid& Grid() const { return grid_; }

    // Bits of a picture's flags byte.
    enum : uint8_t {
        kTypeMask = 0x03,
        kFramePicture = 0x04,
        kStill = 0x08,
        kSequenceEnd = 0x10,
        kGOPStart = 0x20,
        kTopFieldFirstBit = 0x40,
        kRepeatOrTopField = 0x80, // frame: repeat_first_field; field picture: top field
    };

private:
    class VideoState;

    TimeGrid grid_;
    int64_t fieldPeriod_;
    uint8_t topFieldFirst_ = 1;
    uint8_t progressive_ = 0;
    uint8_t vcd_ = 0;
    int64_t totalDuration_ = 0;
    uint32_t gopCount_ = 0;
    std::vector<uint32_t> sizes_;
    std::vector<uint32_t> ptsIndex_;
    std::vector<uint32_t> dtsIndex_; // filled by ComputeDTS
    std::vector<uint32_t> endIndex_;
    std::vector<uint8_t> flags_;
    AURunList<uint32_t> frameStartOffsets_;
};

// AC-3, MPEG audio at 48 kHz, DTS and the PCM types: a constant frame size and one grid point per frame.
class AudioAUList48K : public AUList {
public:
    // Type 5 (AC-3), 6 (MPEG audio) or 12 (DTS); any other throws KV_X 'DVer' -1 "Unknown audio type.".
    explicit AudioAUList48K(int32_t audioType);
    // A PCM stream: type, frame size and frame duration from the mode (which may throw its own errors).
    explicit AudioAUList48K(const PCMCodingMode& mode);
    // Throws KV_X 'DVer' -1 (see AUList) when the list holds 2 or more units.
    AudioAUList48K(const AudioAUList48K&) = default;
    std::unique_ptr<AUList> Clone() const override;
    int32_t StreamType() const override { return audioType_; }
    Iterator Begin() const override;
    Iterator End() const override;
    void Reserve(uint32_t) override {}
    // An iterator at unit i with running byte offset i x frame size.
    virtual Iterator IteratorAt(uint32_t i) const;

    // Appends a frame at the time (1/1,323,000,000 s), which must lie on the frame grid of the run it
    // falls in. A frame size other than the list's throws "ERROR: seamless audio bitrate change." and
    // leaves the list unchanged. Frames are numbered by their grid points, so a time at or before the
    // previous frame's throws "Audio frame times out of order." and leaves the list unchanged.
    void AddAU(uint32_t frameSize, int64_t gridTime);

    uint32_t FrameSize() const { return frameSize_; }
    const TimeGrid& Grid() const { return grid_; }

private:
    class AudioState;

    int32_t audioType_;
    uint32_t frameSize_ = 0;
    TimeGrid grid_;
    int64_t lastTime_ = 0; // of the last frame added
};

// MPEG-1 Layer II at 44.1 kHz for the (S)VCD planner: frames differ by their padding byte.
class MP2AUList44K : public AUList {
public:
    MP2AUList44K();
    // Throws KV_X 'DVer' -1 (see AUList) when the list holds 2 or more units.
    MP2AUList44K(const MP2AUList44K&) = default;
    std::unique_ptr<AUList> Clone() const override;
    int32_t StreamType() const override { return kStreamMPA; }
    Iterator Begin() const override;
    Iterator End() const override;
    void Reserve(uint32_t n) override { sizes_.reserve(n); }
    // Appends a frame at the time (1/1,323,000,000 s); a gap starts a new grid run, a time off the grid of
    // the run it falls in throws TimeGrid's AddGridPoint error, and a time
    // at or before the previous frame's throws "Audio frame times out of order."; the list is unchanged.
    void AddAU(uint16_t frameSize, int64_t gridTime);

private:
    class MP2State;

    TimeGrid grid_;
    std::vector<uint16_t> sizes_;
    int64_t lastTime_ = 0; // of the last frame added
};

// Subpicture units: times on the field grid, PTS and DTS rounded down to a 90 kHz tick.
class SPUAUList : public AUList {
public:
    explicit SPUAUList(int64_t fieldPeriod);
    // Throws KV_X 'DVer' -1 (see AUList) when the list holds 2 or more units.
    SPUAUList(const SPUAUList&) = default;
    std::unique_ptr<AUList> Clone() const override;
    int32_t StreamType() const override { return kStreamSPU; }
    Iterator Begin() const override;
    Iterator End() const override;
    void Reserve(uint32_t n) override;
    void AddAU(const SPUAURecord& record);

private:
    class SPUState;

    TimeGrid grid_;
    std::vector<uint32_t> ptsIndex_;
    std::vector<uint32_t> endIndex_;
    std::vector<uint32_t> sizes_;
};

// Navigation packets (979 bytes each) with their highlight information.
class PCIAUList : public AUList {
public:
    explicit PCIAUList(int64_t fieldPeriod);
    // Throws KV_X 'DVer' -1 (see AUList) when the list holds 2 or more units.
    PCIAUList(const PCIAUList&) = default;
    std::unique_ptr<AUList> Clone() const override;
    int32_t StreamType() const override { return kStreamNAV; }
    Iterator Begin() const override;
    Iterator End() const override;
    void Reserve(uint32_t n) override;
    void AddAU(const PCIAURecord& record);

private:
    class PCIState;

    TimeGrid grid_;
    std::vector<uint32_t> startIndex_;
    std::vector<uint32_t> endIndex_;
    AURunList<uint32_t> hliParameter_;
    AURunList<uint32_t> hliKind_;
    AURunList<uint32_t> hliStart_;
    AURunList<uint32_t> hliEnd_;
};

// Private data units of 979 bytes with their own PTS and DTS.
class DIVXAUList : public AUList {
public:
    explicit DIVXAUList(int64_t videoFieldPeriod);
    // Throws KV_X 'DVer' -1 (see AUList) when the list holds 2 or more units.
    DIVXAUList(const DIVXAUList&) = default;
    std::unique_ptr<AUList> Clone() const override;
    int32_t StreamType() const override { return kStreamDIVX; }
    Iterator Begin() const override;
    Iterator End() const override;
    void Reserve(uint32_t n) override;
    void AddAU(const DIVXAURecord& record);

private:
    class DIVXState;

    TimeGrid grid_;
    std::vector<uint32_t> ptsIndex_;
    std::vector<uint32_t> dtsIndex_;
};

// The lists of one VOB by (stream type, number), in key order. Copying the registry clones every list.
class AUListRegistry {
public:
    AUListRegistry() = default;
    AUListRegistry(const AUListRegistry& other);
    AUListRegistry& operator=(const AUListRegistry& other);
    AUListRegistry(AUListRegistry&&) noexcept = default;
    AUListRegistry& operator=(AUListRegistry&&) noexcept = default;

    // Stores a clone of the list under (its StreamType(), number) unless the key has an entry already;
    // the argument is destroyed either way, and the registered list of the key is answered (the first
    // one registered wins). Throws KV_X 'KVer' 1 for a null list.
    AUList* Register(std::unique_ptr<AUList> list, uint32_t number);
    // The list of the key, or null. Type 4 finds an audio list of any coding with that number.
    AUList* Find(int32_t type, uint32_t number) const;
    size_t Size() const { return lists_.size(); }
    // The keys of the registered lists, in key order.
    std::vector<KeyIndexPair> Keys() const;
    // DumpAUList of every entry in key order.
    void Dump(std::ostream& out) const;

private:
    std::map<KeyIndexPair, std::unique_ptr<AUList>> lists_;
};

// The registered list as the kind the caller expects; KV_X 'KVer' 1 when it is null or of another kind.
template <class ListKind> ListKind& AUListAs(AUList* list) {
    auto* kind = dynamic_cast<ListKind*>(list);
    if (kind == nullptr) ThrowKVErr(1);
    return *kind;
}

// GOP walking on a video iterator.
// Unless at the end: steps once, then on until a GOP start or the end.
void NextGOP(AUList::Iterator& it);
// Steps back until the current picture is a GOP start or unit 0.
void GOPStartBefore(AUList::Iterator& it);
// From the current picture to the next GOP start: (earliest absolute PTS, latest display end - it).
// Leaves the iterator on the next GOP's first picture or at the end.
std::pair<int64_t, int64_t> GOPSpan(AUList::Iterator& it);
// GOPSpan of the GOP that holds the iterator's picture (the iterator is not moved).
std::pair<int64_t, int64_t> GOPSpanAt(const AUList::Iterator& it);
// Field periods by which the picture advances the decoding clock: the counter's count, halved for a
// frame picture of 20 ms or less (double frame rate), where an odd count throws KV_X 'DVer' -1 "At
// double frame rates, all pictures must be a single frame period in duration.".
int PictureFields(const AUList::Iterator& it, PictureFieldCounter& counter);

// Writes one unit: kind, index, structure, type, size, frame start offset, flags, then its PTS, DTS
// and duration in 90 kHz units, and a highlight line when it carries highlight information.
void DumpAU(std::ostream& out, const AUList::Iterator& it);
// DumpAU of every unit from Begin() to End().
void DumpAUList(std::ostream& out, const AUList& list);
