// A VOB built in memory for the muxer tests: one cell of equal VOBUs, streams of hand-made access units
// cut into packs the way a pack planner does, and test muxers with the buffer sizes and arrival offsets
// of the stream kinds.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dvd/build/MuxScheduler.h"
#include "dvd/build/PackList.h"
#include "dvd/build/StreamMuxer.h"
#include "dvd/build/VobNodes.h"
#include "dvd/planning/tests/PackTestStreams.h"

namespace muxtest {

using packtest::FixedChunkPlan;
using packtest::HandAUList;
using packtest::HandUnit;

// Decoder buffer size and arrival offset of a stream kind's muxer.
struct MuxerShape {
    int32_t kind;
    int32_t bufferSize;
    int32_t arrivalOffset;
};

// NAV, video, AC-3, MPEG audio, PCM, DTS, subpicture, DIVX; video with the ordinary video buffer.
inline constexpr MuxerShape kMuxerShapes[] = {
    {kStreamNAV, 2940, 1},  {kStreamVideo, 237568, 0}, {kStreamAC3, 4096, 18}, {kStreamMPA, 4096, 14},
    {kStreamPCM, 4096, 21}, {kStreamDTS, 4096, 14},    {kStreamSPU, 53248, 1}, {kStreamDIVX, 2940, 0},
};

inline MuxerShape ShapeOf(int32_t kind) {
    for (const MuxerShape& shape : kMuxerShapes)
        if (shape.kind == kind) return shape;
    return MuxerShape{kind, 4096, 0};
}

// A muxer with the base readiness rules.
class TestMuxer : public StreamMuxer {
public:
    TestMuxer(PackList& list, MuxScheduler& scheduler, std::vector<CVNode*> vobs)
        : StreamMuxer(list, scheduler, std::move(vobs), ShapeOf(list.Key().kind).bufferSize,
                      ShapeOf(list.Key().kind).arrivalOffset) {}
    TestMuxer(const TestMuxer&) = default;
    std::unique_ptr<StreamMuxer> Clone() const override { return std::make_unique<TestMuxer>(*this); }
};

// Makes one TestMuxer per pack list of the VOB, in step with the given VOBs (the VOB itself last).
class TestMuxerSource : public StreamMuxerSource {
public:
    TestMuxerSource(CVNode& vob, std::vector<CVNode*> inStep) : vob_(vob), inStep_(std::move(inStep)) {}
    void MakeStreamMuxers(MuxScheduler& scheduler) override {
        for (auto& entry : vob_.PackLists())
            scheduler.AddMuxer(std::make_unique<TestMuxer>(*entry.second, scheduler, inStep_));
    }

private:
    CVNode& vob_;
    std::vector<CVNode*> inStep_;
};

// A VOB of one cell (ID 1) with `vobus` VOBUs of `vobuLength` ticks from time 0.
class MuxVOB {
    // Declared first so that the pack lists that refer to them go first.
    std::vector<std::unique_ptr<HandAUList>> lists_;

public:
    MuxVOB(int vobus, int64_t vobuLength) {
        CCellNode& cell = vob.AppendCell();
        cell.ID = 1;
        for (int i = 0; i < vobus; ++i) {
            CVobuNode& vobu = cell.AppendVOBU();
            vobu.StartTime = i * vobuLength;
            vobu.PlayTime = vobuLength;
        }
        cell.PlayTime = vobus * vobuLength;
        vob.PlayTime = vobus * vobuLength;
    }
    MuxVOB(const MuxVOB&) = delete;
    MuxVOB& operator=(const MuxVOB&) = delete;

    CVobuNode& VOBU(size_t i) { return vob.Cells()[0].VOBUs()[i]; }
    // The last VOBU that starts at or before t (the first one for earlier times).
    CVobuNode* VOBUAt(int64_t t) {
        std::vector<CVobuNode>& vobus = vob.Cells()[0].VOBUs();
        size_t i = 0;
        while (i + 1 < vobus.size() && vobus[i + 1].StartTime <= t) ++i;
        return &vobus[i];
    }

    // Cuts the units into packs with fixed header sizes, each pack taking as many bytes as fit (at most
    // maxPayload when not 0) and belonging to the VOBU of its first unit's decoding time, and registers
    // the list.
    PackList& AddStream(int32_t kind, int32_t number, std::vector<HandUnit> units, int32_t header,
                        int32_t privateHeader, int32_t maxPayload = 0) {
        lists_.push_back(std::make_unique<HandAUList>(kind, std::move(units)));
        const HandAUList& au = *lists_.back();
        auto list = std::make_shared<PackList>(
            au, &vob, std::make_unique<FixedChunkPlan>(header, privateHeader, INT64_MAX));
        list->SetStreamNumber(number);
        FixedChunkPlan plan(header, privateHeader, INT64_MAX);
        AUByteCursor cursor(au.Begin());
        while (!cursor.Iterator().AtEnd()) {
            CVobuNode* vobu = VOBUAt(cursor.Iterator().DecodingTime());
            plan.Plan(vobu, cursor, maxPayload != 0 ? maxPayload : kPackBytes - header - privateHeader);
            list->AppendPack(plan.auBytes, vobu);
            cursor.Advance(plan.auBytes);
        }
        list->ResizeSCRs(uint32_t(list->PackCount()));
        vob.PackLists()[list->Key()] = list;
        return *list;
    }

    // Units of one size, one every `period` ticks from `first`, decoded at their presentation time.
    static std::vector<HandUnit> EvenUnits(int count, uint32_t size, int64_t first, int64_t period) {
        std::vector<HandUnit> units;
        for (int i = 0; i < count; ++i) {
            const int64_t t = first + i * period;
            units.push_back(HandUnit{size, t, t, period, false, 0});
        }
        return units;
    }

    CVNode vob;
};

} // namespace muxtest
