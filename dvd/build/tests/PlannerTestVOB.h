// A VOB built in memory for the pack planner, muxer and NAV sync tests: a block holding one VOB of one
// cell of equal VOBUs, with hand-made access-unit lists registered under their stream keys.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dvd/build/BlockLists.h"
#include "dvd/build/VobNodes.h"
#include "dvd/planning/tests/PackTestStreams.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace plannertest {

using packtest::HandAUList;
using packtest::HandUnit;

// 25 frames a second.
inline constexpr int64_t kFrameTicks = 1080000;

class PlannerVOB {
public:
    // `vobus` VOBUs of `vobuTicks` each from time 0, in cell 1 of the only VOB of a contiguous block.
    PlannerVOB(int vobus, int64_t vobuTicks) : PlannerVOB(ownSet, vobus, vobuTicks) {}
    // The same in a VOB set held elsewhere (a domain of a volume).
    PlannerVOB(VOBSNode& into, int vobus, int64_t vobuTicks)
        : set(into), block(set.AppendBlock()), vob(block.AppendVNode()) {
        CCellNode& cell = vob.AppendCell();
        cell.ID = 1;
        cell.AngleCount = 1;
        for (int i = 0; i < vobus; ++i) {
            CVobuNode& vobu = cell.AppendVOBU();
            vobu.StartTime = i * vobuTicks;
            vobu.PlayTime = vobuTicks;
        }
        cell.PlayTime = vobus * vobuTicks;
        vob.PlayTime = vobus * vobuTicks;
    }
    PlannerVOB(const PlannerVOB&) = delete;
    PlannerVOB& operator=(const PlannerVOB&) = delete;

    CVobuNode& VOBU(size_t i) { return vob.Cells()[0].VOBUs().at(i); }
    size_t VOBUCount() const { return vob.Cells()[0].VOBUs().size(); }

    // Registers an empty list of the kind under (kind, number), adds the stream key, fills the list.
    HandAUList& AddStream(int32_t kind, uint32_t number, const std::vector<HandUnit>& units) {
        AUList* stored =
            vob.AULists().Register(std::make_unique<HandAUList>(kind, std::vector<HandUnit>{}), number);
        HandAUList& list = AUListAs<HandAUList>(stored);
        for (const HandUnit& unit : units) list.Add(unit);
        vob.Streams().insert(KeyIndexPair{kind, number});
        return list;
    }

    VOBSNode ownSet;
    VOBSNode& set;
    CBlockNode& block;
    CVNode& vob;
};

// `count` units of one size, one every `period` ticks from `first`, decoded at their presentation time.
inline std::vector<HandUnit> EvenUnits(int count, uint32_t size, int64_t period, int64_t first = 0) {
    std::vector<HandUnit> units;
    for (int i = 0; i < count; ++i) {
        const int64_t t = first + i * period;
        units.push_back(HandUnit{size, t, t, period, false, 0});
    }
    return units;
}

// One second per VOBU as an encoder with B pictures sends it: a closed GOP of 25 pictures in decoding
// order I P B B P B B ... (I of 24,000 bytes, P of 9,000, B of 3,000); each picture is decoded one frame
// before the next in decoding order and shown at its place in display order.
inline std::vector<HandUnit> MuxVideoWithB(int seconds) {
    std::vector<HandUnit> units;
    for (int g = 0; g < seconds; ++g) {
        const int64_t gop = int64_t(g) * 25;
        for (int k = 0; k < 25; ++k) {
            // Display index: I 0; then per triple m: P 3m+3, B 3m+1, B 3m+2.
            const int m = (k - 1) / 3;
            const int shown = k == 0 ? 0 : (k - 1) % 3 == 0 ? 3 * m + 3 : 3 * m + (k - 1) % 3;
            const uint32_t type = k == 0 ? 1u : (k - 1) % 3 == 0 ? 2u : 3u;
            const uint32_t bytes = type == 1 ? 24000 : type == 2 ? 9000 : 3000;
            units.push_back(HandUnit{bytes, (gop + shown) * kFrameTicks, (gop + k - 1) * kFrameTicks,
                                     kFrameTicks, false, 0, type, 3});
        }
    }
    return units;
}

// The text of the engine error a call raises: "code <n>" for codes other than -1, the message for -1,
// "no error" when nothing is raised.
inline std::string ErrorText(const std::function<void()>& call) {
    try {
        call();
    } catch (const KV_X& e) {
        if (e.GetError() != -1) return "code " + std::to_string(e.GetError());
        return e.what();
    }
    return "no error";
}

} // namespace plannertest
