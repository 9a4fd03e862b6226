// Collecting DVD navigation data from aux messages and patching the navigation packs in place:
// end times, VOBU links, the time search tables and the synchronisation entries.
#include "encoder/gildane/streams/NavigationPatch.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "outside/win32/CRuntime.h"

namespace gildane {

namespace {

uint32_t NavWord(const uint8_t* record, size_t offset) {
    const uint8_t* at = record + offset;
    return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

void PutBe32(uint8_t* pack, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) pack[offset + i] = uint8_t(value >> (24 - 8 * i));
}

uint32_t GetBe32(const uint8_t* pack, size_t offset) {
    return uint32_t{pack[offset]} << 24 | uint32_t{pack[offset + 1]} << 16 | uint32_t{pack[offset + 2]} << 8 |
           pack[offset + 3];
}

// Byte offsets in the navigation pack.
constexpr size_t kVobuEndPtm = 61;
constexpr size_t kSequenceEndPtm = 65;
constexpr size_t kHighlightEnd = 147;
constexpr size_t kButtonSelectEnd = 151;
constexpr size_t kVobuEndAddress = 1039;
constexpr size_t kVobVideoEndPtm = 1079;
constexpr size_t kNextVideo = 1265;
constexpr size_t kForward = 1269;
constexpr size_t kNextVobu = 1345;
constexpr size_t kPreviousVobu = 1349;
constexpr size_t kBackward = 1353;
constexpr size_t kPreviousVideo = 1429;
constexpr size_t kFirstAudioSync = 1433;
constexpr size_t kSecondAudioSync = 1435;
constexpr size_t kSubpictureSync = 1449;

constexpr uint32_t kLongTimes[] = {900000, 2700000, 5400000, 10800000};
// Where the 10, 30, 60 and 120 s entries lie, forward and backward.
constexpr size_t kForwardLong[] = {1281, 1277, 1273, 1269};
constexpr size_t kBackwardLong[] = {1413, 1417, 1421, 1425};

uint32_t Link(uint32_t distance) {
    return 0x80000000u + (distance & 0x3FFFFFFFu);
}

// One direction of the time search table of VOBU i in the cell [cs, ce): for each time, the VOBU
// whose duration makes the sum reach it, summing D[i], D[i + 1], ... below ce forward and D[i - 1],
// D[i - 2], ... down to cs backward.
void SearchTable(const std::vector<uint32_t>& S, const std::vector<uint32_t>& D, uint32_t i, uint32_t cs,
                 uint32_t ce, bool forward, uint8_t* pack) {
    bool shorterLeft = false; // the next shorter time was found with VOBUs beyond its target
    for (uint32_t n = 0; n < 19; ++n) {
        const uint64_t time = n < 15 ? 45000ull * (n + 1) : kLongTimes[n - 15];
        uint64_t sum = 0;
        uint32_t target = i;
        bool found = false;
        for (uint32_t k = 0;; ++k) {
            if (forward ? i + k >= ce : i < cs + k + 1) break;
            const uint32_t j = forward ? i + k : i - 1 - k;
            sum += D[j];
            if (sum >= time) {
                target = j;
                found = true;
                break;
            }
        }
        const uint32_t distance = forward ? S[target] - S[i] : S[i] - S[target];
        uint32_t entry;
        if (n < 15)
            entry = found ? Link(distance) : 0x3FFFFFFFu;
        else
            entry = found ? (0xC0000000u | distance) : shorterLeft ? 0x7FFFFFFFu : 0x3FFFFFFFu;
        const size_t offset = forward ? (n < 15 ? kForward + 4 * (18 - n) : kForwardLong[n - 15])
                                      : (n < 15 ? kBackward + 4 * n : kBackwardLong[n - 15]);
        PutBe32(pack, offset, entry);
        shorterLeft = found && (forward ? target + 1 < ce : target > cs);
    }
}

} // namespace

void NavigationCollector::Clear() {
    collecting_ = false;
    sectors_ = {};
    durations_ = {};
    boundaries_ = {};
    firstAudio_ = {};
    secondAudio_ = {};
    subpicture_ = {};
    firstAudioMade_ = secondAudioMade_ = subpictureMade_ = false;
    segments_ = {};
}

bool NavigationCollector::Handle(uint32_t value, uint32_t id, const void* record, uint32_t recordSize,
                                 const char* currentPath) {
    const auto* bytes = static_cast<const uint8_t*>(record);
    const uint32_t size = bytes == nullptr ? 0 : recordSize & 0xFF;
    const auto append = [](bool made, std::vector<int32_t>& list, uint32_t item) {
        if (made && list.size() < kNavMaxVobus) list.push_back(int32_t(item));
    };
    switch (id) {
    case kNavCollect:
        if (collecting_) return true;
        try {
            sectors_.reserve(kNavMaxVobus);
            durations_.reserve(kNavMaxVobus);
            boundaries_.reserve(kNavMaxCells);
            segments_.push_back({0, 0, 0, currentPath == nullptr ? "" : currentPath});
            collecting_ = true;
        } catch (const std::bad_alloc&) {
            Clear();
        }
        return true;
    case kNavNoPatch:
        patch_ = false;
        return true;
    case kNavVobu:
    case kNavSegmentEnd:
    case kNavEndOfStream:
    case kNavHighlight:
    case kNavCellBoundary:
    case kNavFirstAudio:
    case kNavSecondAudio:
    case kNavSubpicture:
    case kNavFirstAudioValue:
    case kNavSecondAudioValue:
    case kNavSubpictureValue:
        break;
    default:
        return false;
    }
    if (!collecting_) return true;
    try {
        switch (id) {
        case kNavVobu:
            if (size >= 8 && sectors_.size() < kNavMaxVobus) {
                sectors_.push_back(NavWord(bytes, 0));
                durations_.push_back(NavWord(bytes, 4));
                ++segments_.back().vobuCount;
            }
            break;
        case kNavSegmentEnd:
            if (size >= 4) segments_.back().endTime = NavWord(bytes, 0);
            break;
        case kNavEndOfStream:
            if (size >= 16) {
                mode_ = NavWord(bytes, 0) != 0 ? 2 : 1;
                addressLimit_ = NavWord(bytes, 4);
                endAdjustment_ = NavWord(bytes, 8);
                if (!durations_.empty()) durations_.back() += NavWord(bytes, 12);
            }
            break;
        case kNavHighlight:
            highlight_ = true;
            break;
        case kNavCellBoundary:
            if (boundaries_.size() < kNavMaxCells) boundaries_.push_back(uint32_t(sectors_.size()));
            break;
        case kNavFirstAudio:
            firstAudio_.assign(0, 0), firstAudio_.reserve(kNavMaxVobus), firstAudioMade_ = true;
            break;
        case kNavSecondAudio:
            secondAudio_.assign(0, 0), secondAudio_.reserve(kNavMaxVobus), secondAudioMade_ = true;
            break;
        case kNavSubpicture:
            subpicture_.assign(0, 0), subpicture_.reserve(kNavMaxVobus), subpictureMade_ = true;
            break;
        case kNavFirstAudioValue:
            append(firstAudioMade_, firstAudio_, value);
            break;
        case kNavSecondAudioValue:
            append(secondAudioMade_, secondAudio_, value);
            break;
        case kNavSubpictureValue:
            append(subpictureMade_, subpicture_, value);
            break;
        default:
            break;
        }
    } catch (const std::bad_alloc&) {
        // A list that cannot be had stays absent; its entries are not patched.
    }
    return true;
}

void NavigationCollector::Split(const char* newPath) {
    if (!collecting_) return;
    try {
        segments_.push_back({uint32_t(sectors_.size()), 0, 0, newPath == nullptr ? "" : newPath});
    } catch (const std::bad_alloc&) {
        // Later VOBUs then count in the previous segment's file, which the patch stops at its end.
    }
}

void NavigationCollector::PatchPack(uint8_t* pack, uint32_t i, uint32_t cs, uint32_t ce, uint32_t segmentEnd,
                                    uint32_t endTime) const {
    const std::vector<uint32_t>& S = sectors_;
    const std::vector<uint32_t>& D = durations_;
    const bool last = i + 1 == segmentEnd;
    if (mode_ != 0 && last) PutBe32(pack, kVobuEndPtm, endTime);
    if (mode_ == 2 && last) PutBe32(pack, kSequenceEndPtm, endTime);
    if (mode_ != 0 && last && endAdjustment_ != 0)
        PutBe32(pack, kVobuEndAddress, GetBe32(pack, kVobuEndAddress) + endAdjustment_);
    if (highlight_) {
        PutBe32(pack, kHighlightEnd, endTime);
        PutBe32(pack, kButtonSelectEnd, endTime);
    }
    PutBe32(pack, kVobVideoEndPtm, endTime);
    const bool hasNext = i + 1 < ce;
    const bool hasPrevious = i > cs;
    PutBe32(pack, kNextVideo, hasNext ? Link(S[i + 1] - S[i]) : 0xBFFFFFFFu);
    PutBe32(pack, kNextVobu, hasNext ? Link(S[i + 1] - S[i]) : 0x3FFFFFFFu);
    PutBe32(pack, kPreviousVobu, hasPrevious ? Link(S[i] - S[i - 1]) : 0x3FFFFFFFu);
    PutBe32(pack, kPreviousVideo, hasPrevious ? Link(S[i] - S[i - 1]) : 0xBFFFFFFFu);

    SearchTable(S, D, i, cs, ce, true, pack);
    SearchTable(S, D, i, cs, ce, false, pack);

    const auto audio = [&](const std::vector<int32_t>& list, size_t offset) {
        if (i >= list.size()) return;
        int64_t v = list[i];
        uint8_t flag = 0;
        if (v < 0) {
            flag = 0x80;
            v = -v;
        }
        if (mode_ != 0 && flag == 0 && uint64_t{S[i]} + uint64_t(v) > addressLimit_) v -= 1;
        if (v > 0x7FFF) v = 0x7FFF;
        pack[offset] = uint8_t(((v >> 8) & 0x7F) | flag);
        pack[offset + 1] = uint8_t(v & 0xFF);
    };
    if (firstAudioMade_) audio(firstAudio_, kFirstAudioSync);
    if (firstAudioMade_ && secondAudioMade_) audio(secondAudio_, kSecondAudioSync);
    if (subpictureMade_ && i < subpicture_.size()) {
        uint32_t v = uint32_t(subpicture_[i]);
        if (v <= S[i]) {
            PutBe32(pack, kSubpictureSync, 0x7FFFFFFFu);
        } else {
            if (mode_ != 0 && uint64_t{S[i]} + v > addressLimit_) v -= 1;
            uint32_t target = i;
            for (uint32_t j = i; j < segmentEnd && S[j] < v; ++j) target = j;
            PutBe32(pack, kSubpictureSync, S[target] - S[i]);
        }
    }
}

void NavigationCollector::PatchSegment(const Segment& segment) const {
    std::FILE* file = win32::OpenFileA(segment.path.c_str(), "r+b");
    if (file == nullptr) return;
    const uint32_t first = segment.firstVobu;
    const uint32_t end = first + segment.vobuCount;
    uint32_t cs = first, ce = end;
    size_t cursor = 1;
    if (boundaries_.size() > 1) {
        cs = boundaries_[0];
        ce = boundaries_[1];
    }
    uint8_t pack[kNavPackBytes];
    for (uint32_t i = first; i < end && i < sectors_.size(); ++i) {
        // Every boundary reached moves the range on (a segment may begin past several).
        while (boundaries_.size() > 1 && cursor < boundaries_.size() && i >= boundaries_[cursor]) {
            cs = boundaries_[cursor];
            ce = cursor + 1 < boundaries_.size() ? boundaries_[cursor + 1] : end;
            ++cursor;
        }
        // The links never leave this file: its sectors count from its own start.
        const uint32_t low = cs < first ? first : cs;
        const uint32_t high = ce > end ? end : ce;
        const long offset = long(uint64_t{sectors_[i]} * kNavPackBytes);
        if (std::fseek(file, offset, SEEK_SET) != 0 || std::fread(pack, 1, sizeof pack, file) != sizeof pack)
            break;
        PatchPack(pack, i, low, high, end, segment.endTime);
        if (std::fseek(file, offset, SEEK_SET) != 0 || std::fwrite(pack, 1, sizeof pack, file) != sizeof pack)
            break;
    }
    std::fclose(file);
}

void NavigationCollector::Patch() {
    if (collecting_ && patch_)
        for (const Segment& segment : segments_) PatchSegment(segment);
    Clear();
}

} // namespace gildane
