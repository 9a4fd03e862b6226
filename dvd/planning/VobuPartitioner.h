// Grouping of the GOPs of one stretch of a cell into VOBUs of admissible length, by keeping every
// admissible grouping as a small set of candidates with a compact backtracking memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// One GOP of the grouping pass's list (after Freeze, one merged entry per VOBU). 27 MHz ticks.
struct GOPInfo {
    int64_t start = 0;
    uint32_t duration = 0;
    uint32_t videoDuration = 0; // the duration when the GOP has video, else 0
    uint8_t hasVideo = 0;
};

// One admissible grouping of the GOPs so far: where its last choice byte lies, the length of its open
// VOBU and the number of VOBUs including the open one.
struct VobuCandidate {
    uint32_t position = 0;
    int64_t duration = 0;
    uint32_t vobuCount = 0;
};

// Choice bytes, written sequentially into pages of 64 KiB that are allocated on first write; at most 32
// pages. A choice byte: bit 7 set when the GOP starts a VOBU; bits 0-6 the distance back to the choice
// byte of the candidate it came from.
class VobuPartionerMemory {
public:
    static constexpr uint32_t kPageShift = 16;
    static constexpr uint32_t kPageMask = 0xFFFF;
    static constexpr uint32_t kMaxPages = 32;

    // Throws std::runtime_error "No more room in VobuPartionerMemory." past the last page.
    void Write(uint32_t position, uint8_t value);
    // A byte written earlier (0 for one never written).
    uint8_t Read(uint32_t position) const;

private:
    std::vector<std::unique_ptr<uint8_t[]>> pages_;
};

class VobuPartitioner {
public:
    // Candidates kept after each GOP; the first ones in candidate order (the preferred ones) are kept.
    static constexpr size_t kMaxCandidates = 16;

    // Limits in 27 MHz ticks: minimum 0.4 s; maximum 1.0 s (1.2 s for the last GOP of a cell), or with
    // longMode 5.0 s (6.0 s). Starts reset for a stretch that does not end its cell, in Large VOBU mode.
    explicit VobuPartitioner(bool longMode = false);

    // Starts a new stretch: Large VOBU mode prefers growing the open VOBU, Small VOBU mode prefers
    // starting a new one; endOfCell allows the longer maximum for the stretch's last GOP. Writes its
    // header on debug channel 25.
    void Reset(bool endOfCell, bool large);
    // Adds the next GOP in presentation order (start and duration in 27 MHz ticks). Throws KV_X 'DVer' -1
    // "Too many pictures in GOP" for a GOP longer than the maximum, and "Couldn't vobulate stream cell."
    // when video starts after a GOP without video while no open VOBU may close.
    void AddGOP(int64_t start, int64_t duration, bool hasVideo, bool last);
    // Chooses the grouping (the first candidate between minimum and maximum, else the first at or above
    // the minimum; none gives no VOBU), fills the GOP counts and merges the GOP list into one entry per
    // VOBU. Writes the result on debug channel 26.
    void Freeze();

    bool IsFrozen() const { return frozen_; }
    uint32_t VobuCount() const { return vobuCount_; }
    // GOPs of each VOBU, after Freeze.
    const std::vector<uint8_t>& GOPCounts() const { return gopCounts_; }
    // The GOPs as added; after Freeze one merged entry per VOBU.
    const std::vector<GOPInfo>& GOPs() const { return gops_; }

    int64_t MinimumDuration() const { return minimum_; }
    int64_t MaximumDuration() const { return maximum_; }
    int64_t EndOfCellMaximumDuration() const { return endMaximum_; }

private:
    int64_t MaximumFor(bool last) const { return endOfCell_ && last ? endMaximum_ : maximum_; }
    // Appends a candidate to the next set and writes its choice byte; nothing once the set is full.
    void AppendCandidate(const VobuCandidate& from, int64_t duration, uint32_t vobuCount, bool startsVobu);

    int64_t minimum_;
    int64_t maximum_;
    int64_t endMaximum_;
    VobuCandidate buffers_[2][kMaxCandidates];
    int current_ = 0; // buffer holding the current candidates
    size_t currentCount_ = 0;
    size_t nextCount_ = 0;
    VobuPartionerMemory memory_;
    uint32_t writePosition_ = 0;
    std::vector<GOPInfo> gops_;
    std::vector<uint8_t> gopCounts_;
    bool large_ = true;
    bool endOfCell_ = false;
    bool frozen_ = false;
    bool last_ = false;
    uint32_t chosenPosition_ = 0;
    uint32_t vobuCount_ = 0;
};
