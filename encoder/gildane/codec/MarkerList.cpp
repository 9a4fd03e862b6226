// The marker list: adding, counting, removing and reading markers with their own texts, and the
// conversion of positions and durations that the encoding pass reads.
#include "encoder/gildane/codec/MarkerList.h"

#include <cstring>

#include "encoder/gildane/plugin/CountedLock.h"

namespace gildane {

using namespace Tondrel;

namespace {

// Stores timeline markers together with private copies of their texts, so a caller may free its
// own once a marker has been added. Markers can be read back in two ways: packed with their texts
// into one caller buffer, or as a structure whose position is turned into frames and whose
// duration is turned into milliseconds. The second way depends on SetFrameRate having been given a
// positive rate beforehand. Time values carry a form number that says how their words are to be
// read, and the conversion helpers switch on it.
constexpr uint32_t kKindTextBits = 0x3;
constexpr uint32_t kKindRefused = 0x4;
constexpr uint32_t kKindDuration = 8;

int64_t Units(const TonvelTimeCode& time) {
    // Low word first: the words 0 and 1 make 4,294,967,296.
    return int64_t(uint64_t{time.values[0]} | uint64_t{time.values[1]} << 32);
}

// Hours, minutes, seconds and milliseconds as milliseconds, summed in 32 bits as the list does.
uint32_t ClockMilliseconds(const TonvelTimeCode& time) {
    // 1 h 2 min 3 s 4 ms gives 3,723,004. The sum wraps past 4,294,967,295, a little over 1,193
    // hours.
    return ((time.values[0] * 60 + time.values[1]) * 60 + time.values[2]) * 1000 + time.values[3];
}

uint32_t Rounded(double value) {
    const double shifted = value + 0.5;
    // Written so that NaN and negative values give 0. Together with the upper limit this keeps the
    // conversion in range, as converting an out-of-range double to uint32_t is undefined.
    if (!(shifted > 0)) return 0;
    return shifted >= 4294967296.0 ? 0xFFFFFFFFu : uint32_t(shifted);
}

TonvelTimeCode DurationOf(const TonvelTimelineObject& marker) {
    TonvelTimeCode duration;
    // Copied by bytes because the duration is addressed by its offset in the marker; memcpy needs
    // neither alignment nor a matching type there.
    std::memcpy(&duration, reinterpret_cast<const uint8_t*>(&marker) + kDurationOffset, sizeof duration);
    return duration;
}

void SetDuration(TonvelTimelineObject* marker, const TonvelTimeCode& duration) {
    std::memcpy(reinterpret_cast<uint8_t*>(marker) + kDurationOffset, &duration, sizeof duration);
}

size_t TextBytes(const char16_t* text) {
    return text == nullptr ? 0 : 2 * (WideLength(text) + 1);
}

} // namespace

uint32_t MarkerFrame(const TonvelTimeCode& time, double rate) {
    // Rounding keeps a time just short of a frame on that frame: 1,001 ms at 29.97 is 29.99997 and
    // gives 30, where truncation would give 29. Form 1 counts units of 100 ns, so 10,000,000 of
    // them at 25 give 25. Any other form has its first word taken as the frame number.
    switch (time.form) {
    case 0:
        return Rounded(rate * (time.values[0] * 0.001));
    case 1:
        return Rounded(rate * (double(Units(time)) * 0.0000001));
    case 2:
        return Rounded(rate * (ClockMilliseconds(time) * 0.001));
    default:
        return time.values[0];
    }
}

CMarkerList* CMarkerList::Create(IVServicesManager* services) {
    try {
        return NewObject<CMarkerList>(services);
    } catch (...) {
        return nullptr;
    }
}

CMarkerList::CMarkerList(IVServicesManager* services) : services_(services) {
    if (services_ != nullptr) services_->AddRef();
}

CMarkerList::~CMarkerList() {
    {
        // The inner block releases the lock before services_ is released, so that outside call
        // does not run under it.
        CountedLockGuard guard(lock_, &lockDepth_);
        for (Record& record : markers_) FreeTexts(record);
        markers_.clear();
        markers_.shrink_to_fit();
    }
    if (services_ != nullptr) services_->Release();
}

void CMarkerList::FreeTexts(Record& record) {
    FreeBuffer(record.name);
    FreeBuffer(record.datum);
    record.name = nullptr;
    record.datum = nullptr;
}

void CMarkerList::Destroy(uint32_t flags) {
    DestroyObject(this, flags);
}

VResult CMarkerList::QueryInterface(const _VGUID& iid, void** out) {
    return AnswerInterface(static_cast<IVMarkerList*>(this), kIID_IVMarkerList, iid, out);
}

uint32_t CMarkerList::AddRef() {
    return AddReference(references_, lock_, &lockDepth_);
}

uint32_t CMarkerList::Release() {
    return DropReference(this, references_, lock_, &lockDepth_);
}

VResult CMarkerList::AddTimelineObject(const TonvelTimelineObject* marker, TonvelTimeCode position) {
    CountedLockGuard guard(lock_, &lockDepth_);
    if (marker == nullptr) return kVErrNullPointer;
    // Tested as a bit, so kinds 4, 5 and 12 are all refused, before anything is allocated.
    if ((marker->kind & kKindRefused) != 0) return kVNotSupported;
    Record record{*marker, position};
    if (marker->note != nullptr) {
        record.name = CopyWideText(marker->note, WideLength(marker->note));
        if (record.name == nullptr) return kVErrNoMemory;
    }
    // The stored marker must point to the list's copy, not to the caller's text.
    record.marker.note = record.name;
    if ((marker->kind & kKindTextBits) != 0 && marker->firstText != nullptr) {
        const size_t length = WideLength(marker->firstText);
        record.datum = CopyWideText(marker->firstText, length);
        if (record.datum == nullptr) {
            FreeTexts(record);
            return kVErrNoMemory;
        }
        record.marker.firstText = record.datum;
        // Counted in bytes with the terminator: four characters give 10.
        record.marker.firstTextLength = uint32_t(2 * (length + 1));
    }
    try {
        // The stored record takes over the text pointers, so they are freed here only when
        // push_back throws.
        markers_.push_back(record);
    } catch (...) {
        FreeTexts(record);
        return kVErrNoMemory;
    }
    return kVOk;
}

VResult CMarkerList::GetMarkerCount(uint32_t* count) {
    if (count == nullptr) return kVErrNullPointer;
    *count = uint32_t(markers_.size());
    return kVOk;
}

VResult CMarkerList::RemoveMarker(uint32_t index) {
    CountedLockGuard guard(lock_, &lockDepth_);
    if (index >= markers_.size()) return kVErrOutOfRange;
    // The texts must be freed before erase drops the pointers to them. Later markers then move
    // down one index, and text pointers that GetMarkerInFrames gave out for this marker are no
    // longer valid.
    FreeTexts(markers_[index]);
    markers_.erase(markers_.begin() + index);
    return kVOk;
}

VResult CMarkerList::GetMarker(uint32_t index, void* buffer, uint32_t* size, TonvelTimeCode* position) {
    if (size == nullptr) return kVErrNullPointer;
    if (index >= markers_.size()) return kVErrOutOfRange;
    const Record& record = markers_[index];
    const size_t nameBytes = TextBytes(record.name);
    // A 3-character note takes 8 bytes and a 2-character first text 6, so the total is the
    // structure plus 16.
    const uint64_t needed =
        uint64_t{sizeof(TonvelTimelineObject)} + nameBytes + record.marker.firstTextLength + 2;
    if (needed > 0xFFFFFFFFu) return kVErrNotFound;
    *size = uint32_t(needed);
    if (buffer != nullptr) {
        auto* bytes = static_cast<uint8_t*>(buffer);
        // The marker is completed in a local copy and written last. Its text pointers lead into
        // the caller's buffer, so they hold only while that buffer stays where it is.
        TonvelTimelineObject copy = record.marker;
        uint8_t* next = bytes + sizeof copy;
        if (record.name != nullptr) {
            std::memcpy(next, record.name, nameBytes);
            copy.note = reinterpret_cast<const char16_t*>(next);
            next += nameBytes;
        }
        if (record.datum != nullptr) {
            std::memcpy(next, record.datum, TextBytes(record.datum));
            copy.firstText = reinterpret_cast<const char16_t*>(next);
        }
        std::memcpy(bytes, &copy, sizeof copy);
    }
    if (position != nullptr) *position = record.position;
    return kVOk;
}

VResult CMarkerList::IsKindSupported(uint32_t kind, uint32_t, uint8_t* supported, uint32_t) {
    if (supported == nullptr) return kVErrNullPointer;
    // Kinds are compared as whole values: a combination such as 3 answers kVErrNotFound and leaves
    // *supported untouched.
    switch (kind) {
    case 1:
    case 256:
        *supported = 1;
        return kVOk;
    case 2:
    case 4:
    case 8:
    case 16:
        *supported = 0;
        return kVOk;
    default:
        return kVErrNotFound;
    }
}

void CMarkerList::SetFrameRate(double rate) {
    frameRate_ = rate;
}

VResult CMarkerList::GetMarkerInFrames(uint32_t index, TonvelTimelineObject* marker,
                                       TonvelTimeCode* position) {
    if (marker == nullptr || position == nullptr) return kVErrNullPointer;
    if (index >= markers_.size()) return kVErrOutOfRange;
    const Record& record = markers_[index];
    *marker = record.marker;
    *position = record.position;
    // Only the caller's copy is converted, so after another SetFrameRate the same marker is worked
    // out afresh from its original time. Without a positive rate the position keeps its own form.
    if (position->form != 3 && frameRate_ > 0) {
        position->values[0] = MarkerFrame(*position, frameRate_);
        position->form = 3;
    }
    if (marker->kind != kKindDuration) return kVOk;
    TonvelTimeCode duration = DurationOf(*marker);
    switch (duration.form) {
    case 0:
        return kVOk;
    case 1:
        // From 100 ns units to milliseconds: 10,000,000 becomes 1000.
        duration.values[0] = Rounded(double(Units(duration)) * 0.0001);
        break;
    case 2:
        duration.values[0] = ClockMilliseconds(duration);
        break;
    default:
        // By now the marker and the converted position have already been written to the caller.
        return kVErrNotFound;
    }
    duration.form = 0;
    SetDuration(marker, duration);
    return kVOk;
}

} // namespace gildane
