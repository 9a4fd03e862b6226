// Sorted header containers of an MPEG video elementary stream: one unit per sequence header, GOP header
// and picture, ordered by display position in fields, ending in a sentinel unit, with their binary file
// form inside the session's parameter data file.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class file_rt_stream;

namespace MPVNav {

// Codes and texts of the containers (domain 'DVer').
inline constexpr int32_t kSaveBeforeComplete = -26101;
inline constexpr int32_t kReadOnlyContainer = -26102;
inline constexpr int32_t kContainerCompleted = -26103;
inline constexpr int32_t kContainerShortTransfer = -19013;

// The key part of every unit: the byte offset of a header's access unit in the video data and its
// display position in video fields. File form: offset (8 bytes), key (4 bytes).
struct HeaderSortUnit {
    uint64_t offset = 0;
    uint32_t key = 0;
    bool operator==(const HeaderSortUnit& other) const noexcept {
        return offset == other.offset && key == other.key;
    }
};

// The element of sequence-header units: nothing (4 zero bytes in the file).
struct NullElement {
    bool operator==(const NullElement&) const noexcept { return true; }
};

// The element of picture units. File form: header bytes (2), temporal_reference (2), fields (1),
// flags (1), 2 zero bytes.
struct PictureHeader {
    // Bytes in front of the picture header that belong to its access unit (sequence and GOP headers).
    uint16_t headerBytes = 0;
    uint16_t temporalReference = 0;
    // Display duration in fields.
    uint8_t fields = 0;
    // picture_coding_type << 6 | (picture_structure - 1) << 4 | top_field_first << 3 |
    // repeat_first_field << 2 | progressive_frame << 1.
    uint8_t flags = 0;

    uint8_t CodingType() const noexcept { return uint8_t(flags >> 6); }
    // 1 top field, 2 bottom field, 3 frame.
    uint8_t Structure() const noexcept { return uint8_t((flags >> 4 & 3) + 1); }
    bool TopFieldFirst() const noexcept { return (flags & 0x08) != 0; }
    bool RepeatFirstField() const noexcept { return (flags & 0x04) != 0; }
    bool ProgressiveFrame() const noexcept { return (flags & 0x02) != 0; }
    static uint8_t MakeFlags(uint32_t codingType, uint32_t structure, bool topFieldFirst,
                             bool repeatFirstField, bool progressiveFrame) noexcept {
        return uint8_t((codingType & 3) << 6 | ((structure - 1) & 3) << 4 | uint32_t(topFieldFirst) << 3 |
                       uint32_t(repeatFirstField) << 2 | uint32_t(progressiveFrame) << 1);
    }
    bool operator==(const PictureHeader& o) const noexcept {
        return headerBytes == o.headerBytes && temporalReference == o.temporalReference &&
               fields == o.fields && flags == o.flags;
    }
};

// Flags of the picture container's sentinel: an I frame picture, top field first.
inline constexpr uint8_t kSentinelPictureFlags = 0x68;

// Order of units: "less" by one field of the key part.
template <class K> class Comparator {
public:
    virtual ~Comparator() = default;
    // Key order.
    virtual bool Less(const K& a, const K& b) const { return a.key < b.key; }
};

class HeaderFieldComparator : public Comparator<HeaderSortUnit> {
public:
    bool Less(const HeaderSortUnit& a, const HeaderSortUnit& b) const override { return a.key < b.key; }
};

class HeaderOffsetComparator : public Comparator<HeaderSortUnit> {
public:
    bool Less(const HeaderSortUnit& a, const HeaderSortUnit& b) const override { return a.offset < b.offset; }
};

// The comparator a container searches and sorts with: its own key order, or one borrowed from the caller
// (which must outlive the container).
class UnitComparator {
public:
    UnitComparator() noexcept : comparator_(&keyOrder_) {}
    UnitComparator(const UnitComparator&) = delete;
    UnitComparator& operator=(const UnitComparator&) = delete;
    void Use(const Comparator<HeaderSortUnit>* comparator) noexcept {
        comparator_ = comparator != nullptr ? comparator : &keyOrder_;
    }
    bool Less(const HeaderSortUnit& a, const HeaderSortUnit& b) const { return comparator_->Less(a, b); }
    // True while the container's own key order is in use (searches may then compare keys directly).
    bool IsKeyOrder() const noexcept { return comparator_ == &keyOrder_; }

private:
    Comparator<HeaderSortUnit> keyOrder_;
    const Comparator<HeaderSortUnit>* comparator_;
};

// File form of the elements.
template <class E> struct ElementCodec;
template <> struct ElementCodec<NullElement> {
    static constexpr size_t kSize = 4;
    static void Put(const NullElement&, uint8_t* p) noexcept { p[0] = p[1] = p[2] = p[3] = 0; }
    static NullElement Get(const uint8_t*, bool) noexcept { return {}; }
};
template <> struct ElementCodec<bool> {
    static constexpr size_t kSize = 4;
    static void Put(const bool& closed, uint8_t* p) noexcept {
        p[0] = closed ? 1 : 0;
        p[1] = p[2] = p[3] = 0;
    }
    static bool Get(const uint8_t* p, bool) noexcept { return p[0] != 0; }
};
template <> struct ElementCodec<PictureHeader> {
    static constexpr size_t kSize = 8;
    static void Put(const PictureHeader& e, uint8_t* p) noexcept {
        p[0] = uint8_t(e.headerBytes);
        p[1] = uint8_t(e.headerBytes >> 8);
        p[2] = uint8_t(e.temporalReference);
        p[3] = uint8_t(e.temporalReference >> 8);
        p[4] = e.fields;
        p[5] = e.flags;
        p[6] = p[7] = 0;
    }
    static PictureHeader Get(const uint8_t* p, bool littleEndian) noexcept {
        PictureHeader e;
        e.headerBytes = littleEndian ? uint16_t(p[0] | p[1] << 8) : uint16_t(p[0] << 8 | p[1]);
        e.temporalReference = littleEndian ? uint16_t(p[2] | p[3] << 8) : uint16_t(p[2] << 8 | p[3]);
        e.fields = p[4];
        e.flags = p[5];
        return e;
    }
};

// Helpers of the template below (raise the containers' errors, move bytes).
namespace detail {
[[noreturn]] void ThrowContainer(int32_t code);
[[noreturn]] void ThrowNotFound();
// Reads size bytes at offset into out; checks first that the stream holds them.
void ReadUnits(file_rt_stream& stream, uint64_t offset, uint64_t size, std::vector<uint8_t>& out);
void WriteUnits(file_rt_stream& stream, uint64_t offset, const std::vector<uint8_t>& bytes);
void PutSortUnit(const HeaderSortUnit& unit, uint8_t* p) noexcept;
HeaderSortUnit GetSortUnit(const uint8_t* p, bool littleEndian) noexcept;
} // namespace detail

// Units of one kind of header in one contiguous array, ordered by the comparator and, once completed,
// ending in a sentinel (end of the video data, end position in fields). Single-threaded.
template <class Key, class Element> class ContiguousSortedContainer {
public:
    struct Unit {
        Key sort;
        Element element;
        bool operator==(const Unit& other) const noexcept {
            return sort == other.sort && element == other.element;
        }
    };
    static constexpr size_t kUnitSize = 12 + ElementCodec<Element>::kSize;

    // A position in the unit array of one container.
    class Iterator {
    public:
        Iterator(const ContiguousSortedContainer* owner, size_t index) noexcept
            : owner_(owner), index_(index) {}
        virtual ~Iterator() = default;
        Iterator(const Iterator&) = default;
        Iterator& operator=(const Iterator&) = default;
        size_t Index() const noexcept { return index_; }
        const Unit& operator*() const { return owner_->units_.at(index_); }
        const Unit* operator->() const { return &owner_->units_.at(index_); }
        Iterator& operator++() noexcept {
            ++index_;
            return *this;
        }
        Iterator& operator--() noexcept {
            --index_;
            return *this;
        }
        bool operator==(const Iterator& other) const noexcept {
            return owner_ == other.owner_ && index_ == other.index_;
        }

    private:
        const ContiguousSortedContainer* owner_;
        size_t index_;
    };

    // Empty: writable, not completed, not modified.
    ContiguousSortedContainer() noexcept : writable_(true) {}
    // Reads (count + 1) units at offset of the stream, fields little-endian or else big-endian. The
    // stream must hold them all (checked before anything is allocated): -19013 otherwise.
    ContiguousSortedContainer(file_rt_stream& stream, uint64_t offset, uint32_t count, bool writable,
                              bool littleEndian = true)
        : writable_(writable), completed_(true) {
        std::vector<uint8_t> bytes;
        detail::ReadUnits(stream, offset, (uint64_t(count) + 1) * kUnitSize, bytes);
        units_.reserve(size_t(count) + 1);
        for (size_t at = 0; at < bytes.size(); at += kUnitSize)
            units_.push_back({detail::GetSortUnit(&bytes[at], littleEndian),
                              ElementCodec<Element>::Get(&bytes[at + 12], littleEndian)});
    }
    ContiguousSortedContainer(const ContiguousSortedContainer&) = delete;
    ContiguousSortedContainer& operator=(const ContiguousSortedContainer&) = delete;
    virtual ~ContiguousSortedContainer() = default;

    bool IsWritable() const noexcept { return writable_; }
    bool IsCompleted() const noexcept { return completed_; }
    bool IsModified() const noexcept { return modified_; }
    const std::vector<Unit>& Units() const noexcept { return units_; }
    // Units without the sentinel; 0 when empty.
    uint32_t NumEntries() const noexcept { return units_.empty() ? 0 : uint32_t(units_.size() - 1); }

    // Appends a unit; the caller adds units in comparator order.
    void Add(const Element& element, const Key& unit) {
        if (!writable_) detail::ThrowContainer(kReadOnlyContainer);
        if (completed_) detail::ThrowContainer(kContainerCompleted);
        units_.push_back({unit, element});
        modified_ = true;
    }
    // Opens the container for more units: removes its last unit (the sentinel of a completed one).
    void BeginEdits() {
        if (!writable_) detail::ThrowContainer(kReadOnlyContainer);
        modified_ = true;
        if (!units_.empty()) units_.pop_back();
        completed_ = false;
    }
    // Appends the sentinel with the given element and marks the container completed.
    void CompleteWith(const Key& end, const Element& element) {
        units_.push_back({end, element});
        completed_ = true;
        modified_ = true;
    }
    void CompleteEdits(const Key& end) { CompleteWith(end, SentinelElement()); }

    // Writes every unit, sentinel included, little-endian at pos.
    void Save(file_rt_stream& stream, uint64_t pos) {
        if (!completed_) detail::ThrowContainer(kSaveBeforeComplete);
        std::vector<uint8_t> bytes(units_.size() * kUnitSize);
        for (size_t i = 0; i < units_.size(); ++i) {
            detail::PutSortUnit(units_[i].sort, &bytes[i * kUnitSize]);
            ElementCodec<Element>::Put(units_[i].element, &bytes[i * kUnitSize + 12]);
        }
        detail::WriteUnits(stream, pos, bytes);
        modified_ = false;
    }

    // Binary search by the comparator over the whole array, sentinel included. Not before:
    // the first unit not below (inclusive) or above (exclusive) the key, never the sentinel; before: the
    // last unit not above (inclusive) or below (exclusive) the key, the unit before the sentinel when
    // the search runs past it. Without a match: raises ('DVer', 0) when found is null, else stores 0 in
    // it and answers the candidate position.
    Iterator Find(const Key& key, bool before, bool inclusive, int32_t* found = nullptr) const {
        const size_t n = units_.size();
        auto fail = [&](size_t at) {
            if (found == nullptr) detail::ThrowNotFound();
            *found = 0;
            return Iterator(this, at);
        };
        if (n == 0 || (before && n == 1)) return fail(0);
        const bool lower = before ? !inclusive : inclusive;
        size_t bound = 0;
        if (comparator_.IsKeyOrder()) {
            // The common case without a call through the comparator per step.
            const uint32_t k = key.key;
            bound =
                size_t((lower ? std::lower_bound(units_.begin(), units_.end(), k,
                                                 [](const Unit& u, uint32_t v) { return u.sort.key < v; })
                              : std::upper_bound(units_.begin(), units_.end(), k,
                                                 [](uint32_t v, const Unit& u) { return v < u.sort.key; })) -
                       units_.begin());
        } else {
            const auto unitLess = [this](const Unit& u, const Key& k) { return comparator_.Less(u.sort, k); };
            const auto keyLess = [this](const Key& k, const Unit& u) { return comparator_.Less(k, u.sort); };
            bound = size_t((lower ? std::lower_bound(units_.begin(), units_.end(), key, unitLess)
                                  : std::upper_bound(units_.begin(), units_.end(), key, keyLess)) -
                           units_.begin());
        }
        const size_t sentinel = completed_ ? n - 1 : n;
        if (!before) {
            if (bound >= sentinel) return fail(bound);
        } else {
            if (bound == 0) return fail(0);
            size_t at = bound - 1;
            if (at >= sentinel) at = sentinel - 1;
            if (found != nullptr) *found = 1;
            return Iterator(this, at);
        }
        if (found != nullptr) *found = 1;
        return Iterator(this, bound);
    }

    Iterator First() const noexcept { return Iterator(this, 0); }
    // The sentinel (the last unit).
    Iterator Last() const noexcept { return Iterator(this, units_.empty() ? 0 : units_.size() - 1); }

    // Searches and sorts by another comparator from now on (borrowed; null: key order) and stable-sorts
    // every unit but the sentinel by it.
    void Resort(const Comparator<Key>* comparator) {
        comparator_.Use(comparator);
        const size_t end = completed_ && !units_.empty() ? units_.size() - 1 : units_.size();
        std::stable_sort(units_.begin(), units_.begin() + long(end),
                         [this](const Unit& a, const Unit& b) { return comparator_.Less(a.sort, b.sort); });
    }

protected:
    virtual Element SentinelElement() const { return Element(); }

private:
    std::vector<Unit> units_;
    bool writable_ = false;
    bool completed_ = false;
    bool modified_ = false;
    UnitComparator comparator_;
};

class SeqHeaderContainer : public ContiguousSortedContainer<HeaderSortUnit, NullElement> {
public:
    using ContiguousSortedContainer::ContiguousSortedContainer;
    ~SeqHeaderContainer() override;
};

class GOPHeaderContainer : public ContiguousSortedContainer<HeaderSortUnit, bool> {
public:
    using ContiguousSortedContainer::ContiguousSortedContainer;
    ~GOPHeaderContainer() override;
};

class PicHeaderContainer : public ContiguousSortedContainer<HeaderSortUnit, PictureHeader> {
public:
    using ContiguousSortedContainer::ContiguousSortedContainer;
    ~PicHeaderContainer() override;

protected:
    PictureHeader SentinelElement() const override {
        PictureHeader sentinel;
        sentinel.flags = kSentinelPictureFlags;
        return sentinel;
    }
};

} // namespace MPVNav
