// Search pointers of the VOBUs of every cell and the values of their navigation packs.
#include "dvd/planning/VobuSearch.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "dvd/build/BlockLists.h"

namespace {

// Search offsets in 27 MHz ticks: 0.5 s x 1, 2, ..., 15, 20, 60, 120, 240. Offset i serves forward
// entry 19 - i and backward entry 22 + i.
constexpr int64_t kVobuSearchHalfSecond = 13500000;
constexpr int64_t kVobuSearchOffsetSteps[19] = {1,  2,  3,  4,  5,  6,  7,  8,   9,  10,
                                                11, 12, 13, 14, 15, 20, 60, 120, 240};
constexpr std::size_t kVobuSearchForwardLast = 19;
constexpr std::size_t kVobuSearchBackwardFirst = 22;
constexpr uint32_t kVobuSearchNoTarget = 0xFFFFFFFF;
constexpr uint16_t kVobuSearchNoneBit = 0x8000;

bool VobuHasVideo(const CVobuNode& vobu) {
    return vobu.VidPlayTime > 0;
}

uint16_t VobuSearchIndex(std::size_t index) {
    return uint16_t(index);
}

void ComputeCellSearchIndices(CCellNode& cell) {
    std::vector<CVobuNode>& vobus = cell.VOBUs();
    const std::size_t n = vobus.size();
    for (CVobuNode& vobu : vobus)
        for (std::size_t k = 0; k < kVobuSearchSteps; ++k) vobu.SetSearchIndex(k, kNoSearchIndex);

    uint16_t lastVideo = kNoSearchIndex;
    for (std::size_t k = 0; k < n; ++k) {
        vobus[k].SetSearchIndex(kSearchPreviousVideo, lastVideo);
        vobus[k].SetSearchIndex(kSearchPrevious, k == 0 ? kNoSearchIndex : VobuSearchIndex(k - 1));
        if (VobuHasVideo(vobus[k])) lastVideo = VobuSearchIndex(k);
    }
    uint16_t nextVideo = kNoSearchIndex;
    for (std::size_t k = n; k-- > 0;) {
        vobus[k].SetSearchIndex(kSearchNextVideo, nextVideo);
        vobus[k].SetSearchIndex(kSearchNext, k + 1 < n ? VobuSearchIndex(k + 1) : kNoSearchIndex);
        if (VobuHasVideo(vobus[k])) nextVideo = VobuSearchIndex(k);
    }

    for (std::size_t r = 0; r < n; ++r) {
        const int64_t t = vobus[r].StartTime;
        const std::size_t first = r > kSearchBackLimit ? r - kSearchBackLimit : 0;
        for (std::size_t i = 0; i < 19; ++i) {
            const int64_t o = kVobuSearchHalfSecond * kVobuSearchOffsetSteps[i];
            for (std::size_t m = first; m < n; ++m) {
                if (m > first && vobus[m - 1].StartTime > t + o) break;
                const int64_t s = vobus[m].StartTime;
                const int64_t d = vobus[m].PlayTime;
                if (s <= t + o && t + o < s + d)
                    vobus[r].SetSearchIndex(kVobuSearchForwardLast - i, VobuSearchIndex(m));
                else if (s <= t - o && t - o < s + d)
                    vobus[r].SetSearchIndex(kVobuSearchBackwardFirst + i, VobuSearchIndex(m));
            }
        }
    }
}

// The VOBU of the cell an entry of u names, or null for none (bit 15 set) and for an index outside the
// cell.
const CVobuNode* VobuSearchTarget(const CCellNode* cell, const CVobuNode& u, std::size_t entry) {
    const uint16_t x = u.SearchIndex(entry);
    if (cell == nullptr || (x & kVobuSearchNoneBit) != 0 || x >= cell->VOBUs().size()) return nullptr;
    return &cell->VOBUs()[x];
}

// The cell index an entry of u names, or kVobuSearchNoTarget.
uint32_t VobuSearchTargetIndex(const CCellNode* cell, const CVobuNode& u, std::size_t entry) {
    const CVobuNode* target = VobuSearchTarget(cell, u, entry);
    return target != nullptr ? u.SearchIndex(entry) : kVobuSearchNoTarget;
}

uint32_t SearchEntryValue(const CCellNode* cell, const CVobuNode& u, std::size_t entry) {
    const CVobuNode* x = VobuSearchTarget(cell, u, entry);
    const uint32_t base = x == nullptr ? kSearchNoTarget : x->LBNumber;
    if (entry == kSearchNextVideo || entry == kSearchPreviousVideo) return base | kSearchHasVideo;
    if (x == nullptr) return kSearchNoTarget;
    return VobuHasVideo(*x) ? base | kSearchHasVideo : base;
}

// Whether a VOBU of the cell with an index from `from` to `to` has video (none when from > to).
bool VobuSearchVideoIn(const CCellNode& cell, int64_t from, int64_t to) {
    for (int64_t k = std::max<int64_t>(from, 0); k <= to && k < int64_t(cell.VOBUs().size()); ++k)
        if (VobuHasVideo(cell.VOBUs()[std::size_t(k)])) return true;
    return false;
}

// Video lies after the target of entry a and before that of entry b (up to the cell's last VOBU when
// b has none).
bool VideoBetweenForward(const CCellNode* cell, const CVobuNode& u, std::size_t a, std::size_t b) {
    const uint32_t d = VobuSearchTargetIndex(cell, u, a);
    if (d == kVobuSearchNoTarget) return false;
    const int64_t n = int64_t(cell->VOBUs().size());
    if (int64_t(d) >= n - 1) return false;
    const uint32_t e = VobuSearchTargetIndex(cell, u, b);
    const int64_t last = e == kVobuSearchNoTarget ? n - 1 : int64_t(e) - 1;
    return VobuSearchVideoIn(*cell, int64_t(d) + 1, last);
}

// Video lies before the target of entry a and after that of entry b (from the cell's first VOBU when
// b has none).
bool VideoBetweenBackward(const CCellNode* cell, const CVobuNode& u, std::size_t a, std::size_t b) {
    const uint32_t h = VobuSearchTargetIndex(cell, u, a);
    if (h == kVobuSearchNoTarget || h == 0) return false;
    const uint32_t g = VobuSearchTargetIndex(cell, u, b);
    const int64_t first = g == kVobuSearchNoTarget ? 0 : int64_t(g) + 1;
    return VobuSearchVideoIn(*cell, first, int64_t(h) - 1);
}

uint32_t VobuSearchDistance(uint32_t a, uint32_t b) {
    return a > b ? a - b : b - a;
}

} // namespace

void ComputeSearchIndices(VOBSNode& blocks) {
    for (CBlockNode& block : blocks.Blocks())
        for (const std::shared_ptr<CVNode>& vob : block.VOBs())
            for (CCellNode& cell : vob->Cells()) ComputeCellSearchIndices(cell);
}

uint32_t ComputeSearchInformation(const CVobuNode& vobu, SearchInformation& values) {
    const CCellNode* cell = vobu.Cell();
    for (std::size_t k = 0; k < kVobuSearchSteps; ++k) values[k] = SearchEntryValue(cell, vobu, k);

    // Video between the targets of neighbouring long jumps: 10 s and 7.5 s, 30 s and 10 s, 60 s and
    // 30 s, 120 s and 60 s, each way.
    for (std::size_t entry = 1; entry <= 4; ++entry)
        if (VideoBetweenForward(cell, vobu, entry + 1, entry)) values[entry] |= kSearchVideoBetween;
    for (std::size_t entry = 37; entry <= 40; ++entry)
        if (VideoBetweenBackward(cell, vobu, entry - 1, entry)) values[entry] |= kSearchVideoBetween;

    const uint32_t own = vobu.LBNumber;
    for (uint32_t& value : values) {
        const uint32_t low = value & kSearchNoTarget;
        if (low == kSearchNoTarget) continue;
        value = (value & ~kSearchNoTarget) | (VobuSearchDistance(low, own) & kSearchNoTarget);
    }
    return own;
}
