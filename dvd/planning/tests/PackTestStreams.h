// Hand-made streams for the pack-plan tests: an access-unit list of units with any size, times,
// sequence-end flag and header offset, and a chunk plan with fixed header sizes and time limit.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "dvd/planning/AUList.h"
#include "dvd/planning/ChunkPlan.h"

namespace packtest {

struct HandUnit {
    uint32_t size = 0;
    int64_t pts = 0; // relative, 27 MHz
    int64_t dts = 0;
    int64_t duration = 0;
    bool sequenceEnd = false;
    uint32_t frameStart = 0;
    uint32_t pictureType = 1;      // 1 I, 2 P, 3 B
    uint32_t pictureStructure = 3; // 1 top field, 2 bottom field, 3 frame
};

// A list of hand-made units of any stream type.
class HandAUList : public AUList {
public:
    HandAUList(int32_t type, std::vector<HandUnit> units) : type_(type), units_(std::move(units)) {
        count_ = uint32_t(units_.size());
        for (const HandUnit& u : units_) totalSize_ += u.size;
    }
    std::unique_ptr<AUList> Clone() const override { return std::make_unique<HandAUList>(*this); }
    int32_t StreamType() const override { return type_; }
    Iterator Begin() const override { return Iterator(std::make_unique<HandState>(this, 0, 0)); }
    Iterator End() const override { return Iterator(std::make_unique<HandState>(this, count_, totalSize_)); }
    void Reserve(uint32_t) override {}
    const std::vector<HandUnit>& Units() const { return units_; }
    // Appends a unit (lists are registered empty, as registering clones them, and filled afterwards).
    void Add(const HandUnit& unit) {
        units_.push_back(unit);
        ++count_;
        totalSize_ += unit.size;
    }
    void SetCodingMode(const PCMCodingMode& mode) { codingMode_ = mode; }

private:
    class HandState : public State {
    public:
        HandState(const HandAUList* list, uint32_t index, uint64_t offset)
            : State(list, index, offset), hand_(list) {}
        std::unique_ptr<State> Clone() const override { return std::make_unique<HandState>(*this); }
        uint32_t Size() const override { return Unit().size; }
        int64_t PTS() const override { return Unit().pts; }
        int64_t DTS() const override { return Unit().dts; }
        int64_t Duration() const override { return Unit().duration; }
        bool HasSequenceEnd() const override { return Unit().sequenceEnd; }
        uint32_t FrameStartOffset() const override { return Unit().frameStart; }
        uint32_t PictureType() const override { return Unit().pictureType; }
        uint32_t PictureStructure() const override { return Unit().pictureStructure; }
        HandState(const HandState&) = default;

    private:
        const HandUnit& Unit() const { return hand_->units_.at(index_); }
        const HandAUList* hand_;
    };

    int32_t type_;
    std::vector<HandUnit> units_;
};

// A plan with fixed header sizes and time limit; it takes a PTS from the first unit it starts.
class FixedChunkPlan : public ChunkPlan {
public:
    FixedChunkPlan(int32_t header, int32_t privateHeader, int64_t timeLimit)
        : header_(header), private_(privateHeader), timeLimit_(timeLimit) {}
    std::unique_ptr<ChunkPlan> Clone() const override { return std::make_unique<FixedChunkPlan>(*this); }
    void Plan(const ProgramStreamEntry*, const AUByteCursor& cursor, int32_t maxPayload) override {
        ChunkRequest request{cursor, header_, private_, maxPayload, timeLimit_};
        Fill(request);
    }
    bool AddAU(ChunkRequest& request, int32_t bytes) override {
        if (!hasPTS && request.cursor.Offset() == 0 && !request.cursor.Iterator().AtEnd()) {
            hasPTS = true;
            pts = request.cursor.Iterator().AbsolutePTS();
        }
        return ChunkPlan::AddAU(request, bytes);
    }

private:
    int32_t header_;
    int32_t private_;
    int64_t timeLimit_;
};

// Units of the sizes, one frame period (900,900 ticks) apart, decoded at their PTS.
inline std::vector<HandUnit> UnitsOfSizes(const std::vector<uint32_t>& sizes) {
    std::vector<HandUnit> units;
    int64_t t = 0;
    for (uint32_t size : sizes) {
        units.push_back({size, t, t, 900900, false, 0});
        t += 900900;
    }
    return units;
}

} // namespace packtest
