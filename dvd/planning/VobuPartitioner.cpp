// Grouping of GOPs into VOBUs: candidate search with a paged backtracking memory.
#include "dvd/planning/VobuPartitioner.h"

#include <iomanip>
#include <ostream>
#include <stdexcept>

#include "dvd/build/BuildLogs.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Debug channels of the grouping: the GOPs as they come, and the chosen grouping.
constexpr int kGOPInputChannel = 25;
constexpr int kGOPFreezeChannel = 26;

constexpr int64_t kVobuMinimum = 10800000;         // 0.4 s
constexpr int64_t kVobuMaximum = 27000000;         // 1.0 s
constexpr int64_t kVobuEndMaximum = 32400000;      // 1.2 s
constexpr int64_t kLongVobuMaximum = 135000000;    // 5.0 s
constexpr int64_t kLongVobuEndMaximum = 162000000; // 6.0 s

constexpr uint8_t kStartsVobu = 0x80;
constexpr uint8_t kDistanceMask = 0x7F;

const char* YesNo(bool value) {
    return value ? "Y" : "N";
}

} // namespace

// The upper bits of the position pick the page and the lower 16 the byte in it: position 65536 is
// byte 0 of page 1. The limit of 32 pages allows 2,097,152 choice bytes per stretch. New pages are
// zeroed by make_unique, which is what lets Read answer 0 for bytes not yet written.
void VobuPartionerMemory::Write(uint32_t position, uint8_t value) {
    const uint32_t page = position >> kPageShift;
    while (page >= pages_.size()) {
        if (pages_.size() >= kMaxPages) throw std::runtime_error("No more room in VobuPartionerMemory.");
        pages_.push_back(std::make_unique<uint8_t[]>(size_t(kPageMask) + 1));
    }
    pages_[page][position & kPageMask] = value;
}

uint8_t VobuPartionerMemory::Read(uint32_t position) const {
    const uint32_t page = position >> kPageShift;
    return page < pages_.size() ? pages_[page][position & kPageMask] : 0;
}

VobuPartitioner::VobuPartitioner(bool longMode)
    : minimum_(kVobuMinimum), maximum_(longMode ? kLongVobuMaximum : kVobuMaximum),
      endMaximum_(longMode ? kLongVobuEndMaximum : kVobuEndMaximum) {
    Reset(false, true);
}

void VobuPartitioner::Reset(bool endOfCell, bool large) {
    large_ = large;
    endOfCell_ = endOfCell;
    frozen_ = false;
    last_ = false;
    // The memory keeps its pages. Only the write position goes back, so the next stretch
    // overwrites the old choice bytes from the start.
    writePosition_ = 0;
    vobuCount_ = 0;
    chosenPosition_ = 0;
    // The index of the current buffer is not reset: AddGOP seeds whichever buffer is current, so
    // either one can begin a stretch.
    currentCount_ = 0;
    nextCount_ = 0;
    gops_.clear();
    gopCounts_.clear();

    LogChannelScope log(kGOPInputChannel);
    if (log.IsEnabled()) {
        log.Stream() << "\n  --- GOPGroupting Reset:"
                     << "  " << (endOfCell ? "End of Cell" : "Not end of cell") << "  "
                     << (large ? "Large VOBU" : "Small VOBU") << "\n  Time         Duration     Video Last"
                     << std::endl;
    }
}

void VobuPartitioner::AppendCandidate(const VobuCandidate& from, int64_t duration, uint32_t vobuCount,
                                      bool startsVobu) {
    // More candidates than the buffers hold: the later ones (least preferred) are dropped, which keeps
    // every choice distance within the seven bits of a choice byte.
    if (nextCount_ >= kMaxCandidates) return;
    // The sets of two successive GOPs lie next to each other in the memory, each at most 16 bytes
    // long, so the distance lies between 1 and 31 and the mask cuts nothing off.
    const uint32_t distance = writePosition_ - from.position;
    memory_.Write(writePosition_, uint8_t((startsVobu ? kStartsVobu : 0) | (distance & kDistanceMask)));
    buffers_[1 - current_][nextCount_++] = VobuCandidate{writePosition_, duration, vobuCount};
    ++writePosition_;
}

void VobuPartitioner::AddGOP(int64_t start, int64_t duration, bool hasVideo, bool last) {
    {
        LogChannelScope log(kGOPInputChannel);
        if (log.IsEnabled()) {
            log.Stream() << "  " << std::setw(12) << start << " " << std::setw(12) << duration << "  "
                         << YesNo(hasVideo) << "   "
                         << "  " << YesNo(last) << std::endl;
            if (!gops_.empty()) {
                const int64_t end = gops_.back().start + gops_.back().duration;
                if (start != end)
                    log.Stream() << "###GOPInfo was skipped from " << end << " to " << start << std::endl;
            }
        }
    }

    const int64_t maximum = MaximumFor(last);
    // Checked before anything is stored, so a refused GOP leaves the list and the candidates
    // unchanged.
    if (duration > maximum) ThrowDVDErrMsg(-1, "Too many pictures in GOP");
    // Video that begins after a GOP without video must open a new VOBU. This switches off
    // extension below, so only a candidate whose open VOBU has reached the minimum can go on. The
    // opposite change, from video to none, may stay within one VOBU.
    const bool videoStart = !gops_.empty() && !gops_.back().hasVideo && hasVideo;
    last_ = last;
    gops_.push_back(
        GOPInfo{start, uint32_t(duration), hasVideo ? uint32_t(duration) : 0u, uint8_t(hasVideo ? 1 : 0)});

    // A write position of 0 means that this is the stretch's first GOP. Its choice byte has the
    // start bit and distance 0, which is where the walk back in Freeze ends.
    if (writePosition_ == 0) {
        memory_.Write(0, kStartsVobu);
        buffers_[current_][0] = VobuCandidate{0, duration, 1};
        currentCount_ = 1;
        writePosition_ = 1;
        return;
    }

    nextCount_ = 0;
    bool closed = false;
    for (size_t i = 0; i < currentCount_; ++i) {
        const VobuCandidate c = buffers_[current_][i];
        const bool mayExtend = !videoStart && c.duration + duration <= maximum;
        if (large_ && mayExtend) AppendCandidate(c, c.duration + duration, c.vobuCount, false);
        // Only the first candidate able to close its VOBU does so. Every such branch would have
        // the same open length, this GOP's duration, so later ones would only repeat it with a
        // less preferred history.
        if (!closed && c.duration >= minimum_) {
            AppendCandidate(c, duration, c.vobuCount + 1, true);
            closed = true;
        }
        if (!large_ && mayExtend) AppendCandidate(c, c.duration + duration, c.vobuCount, false);
    }
    current_ = 1 - current_;
    // The set can become empty: after a GOP of 0.3 s, one of 0.9 s can neither extend (1.2 s
    // exceeds 1.0 s) nor start a VOBU (0.3 s is below 0.4 s). It then stays empty until Reset, and
    // Freeze finds no VOBU.
    currentCount_ = nextCount_;
    if (videoStart && !closed) ThrowDVDErrMsg(-1, "Couldn't vobulate stream cell.");
}

void VobuPartitioner::Freeze() {
    LogChannelScope log(kGOPFreezeChannel);
    if (log.IsEnabled()) log.Stream() << "  Freezing GOP List" << std::endl;
    frozen_ = true;

    const VobuCandidate* chosen = nullptr;
    const VobuCandidate* candidates = buffers_[current_];
    for (size_t i = 0; i < currentCount_ && chosen == nullptr; ++i)
        if (candidates[i].duration >= minimum_ && candidates[i].duration <= maximum_) chosen = &candidates[i];
    // Reached only when no open VOBU lies within the normal limits. At the end of a cell the last
    // GOP may have stretched one to 1.1 s, for example, and that one is taken here.
    for (size_t i = 0; i < currentCount_ && chosen == nullptr; ++i)
        if (candidates[i].duration >= minimum_) chosen = &candidates[i];
    vobuCount_ = chosen != nullptr ? chosen->vobuCount : 0;
    chosenPosition_ = chosen != nullptr ? chosen->position : 0;
    if (log.IsEnabled()) log.Stream() << "  Total VOBU count:" << vobuCount_ << std::endl;

    // Walk back from the chosen candidate's choice byte, one VOBU at a time from the last.
    gopCounts_.assign(vobuCount_, 0);
    // Example in Large mode with three GOPs of 0.5 s: the chosen byte is at 3, a start with
    // distance 2, so the last VOBU has one GOP. Byte 1 is no start and has distance 1, which leads
    // to byte 0, a start. The counts are therefore 2 and 1.
    uint32_t position = chosenPosition_;
    for (uint32_t v = vobuCount_; v > 0; --v) {
        uint32_t count = 1;
        uint8_t choice = memory_.Read(position);
        while ((choice & kStartsVobu) == 0) {
            position -= choice & kDistanceMask;
            ++count;
            choice = memory_.Read(position);
        }
        gopCounts_[v - 1] = uint8_t(count);
        position -= choice & kDistanceMask;
    }

    // This listing has to come before the merge below, because it prints the single GOPs.
    if (log.IsEnabled()) {
        log.Stream() << "  GOPInfo " << (gopCounts_.empty() ? 0u : uint32_t(gopCounts_[0])) << " GOPS."
                     << std::endl;
        log.Stream() << "    "
                     << "        Time  Duration   Vid Dur  HasVid" << std::endl;
        size_t g = 0;
        for (uint8_t count : gopCounts_) {
            for (uint32_t k = 0; k < count && g < gops_.size(); ++k, ++g) {
                const GOPInfo& info = gops_[g];
                log.Stream() << (k == 0 ? "   +" : "   -") << std::setw(12) << info.start << std::setw(10)
                             << info.duration << std::setw(10) << info.videoDuration << std::setw(8)
                             << YesNo(info.hasVideo != 0) << std::endl;
            }
        }
    }

    std::vector<GOPInfo> merged;
    merged.reserve(gopCounts_.size());
    size_t g = 0;
    for (uint8_t count : gopCounts_) {
        if (g >= gops_.size()) break;
        // The merged entry keeps the start and the video flag of its first GOP. The flag holds for
        // the group, since AddGOP lets no video begin inside a VOBU.
        GOPInfo vobu = gops_[g++];
        for (uint32_t k = 1; k < count && g < gops_.size(); ++k, ++g) {
            vobu.duration += gops_[g].duration;
            vobu.videoDuration += gops_[g].videoDuration;
        }
        merged.push_back(vobu);
    }
    gops_.swap(merged);
}
