// The (S)VCD multiplex planner on access-unit lists made in the test: header sectors, where
// I-pictures and time stamps fall, idle sectors, scan and entry points, late data, and the forward
// buffer model.
#include "dvd/vcd/plan/SVCDMuxPlanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dvd/model/DREditor.h"
#include "dvd/model/SchemaEnums.h"
#include "dvd/model/SvcdEditors.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/operations/compilation/StreamKinds.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/planning/AUList.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/vcd/plan/SVCDAUPlanners.h"

namespace {

constexpr int64_t kMuxTestFrame = 900900; // NTSC frame, 27 MHz
constexpr uint16_t kMuxTestAudioFrame = 731;

// A bound project with one (S)VCD track.
struct MuxTrack {
    NodePtr root{new AVTree(InternName("DR"))};
    DREditor project;
    SVCDTrackEditor track;
    explicit MuxTrack(bool svcd) : project(root->AsMultiNode(), AVUndoAccessor()) {
        roottest::EnsurePrototypes();
        project.BindSchema(8);
        project.SetProjectType(static_cast<eProjectType>(svcd ? 1 : 2));
        track = project.GetSVCD().GetSVCDTracks().Append();
        track.SetMPEGType(svcd ? 1 : 0);
    }
};

// Pictures in decode order: a type letter (I, P, B) and a size each, one NTSC frame apiece, with
// presentation times as an encoder with one B-picture run between anchors gives them.
void AddPictures(AUListRegistry& lists, const std::vector<std::pair<char, uint32_t>>& pictures,
                 uint32_t index = 0) {
    auto owned = std::make_unique<VideoAUList>(kMuxTestFrame / 2);
    VideoAUList& list = AUListAs<VideoAUList>(lists.Register(std::move(owned), index));
    // Display position: an anchor is shown after the B-pictures that follow it in decode order.
    std::vector<int64_t> display(pictures.size());
    int64_t shown = 0;
    for (size_t i = 0; i < pictures.size();) {
        size_t b = i + 1;
        while (b < pictures.size() && pictures[b].first == 'B') ++b;
        for (size_t k = i + 1; k < b; ++k) display[k] = shown++;
        display[i] = shown++;
        i = b;
    }
    for (size_t i = 0; i < pictures.size(); ++i) {
        VideoAURecord record;
        record.size = pictures[i].second;
        record.pts = display[i] * kMuxTestFrame;
        record.duration = kMuxTestFrame;
        record.pictureType = pictures[i].first == 'I' ? 1 : pictures[i].first == 'P' ? 2 : 3;
        record.gopStart = pictures[i].first == 'I';
        list.AddAU(record);
    }
    list.SetTotalDuration(int64_t(pictures.size()) * kMuxTestFrame);
}

// GOPs of `gop` pictures (I then P) of the given sizes, `count` pictures in all.
std::vector<std::pair<char, uint32_t>> Gops(uint32_t count, uint32_t gop, uint32_t iSize, uint32_t pSize) {
    std::vector<std::pair<char, uint32_t>> pictures;
    for (uint32_t i = 0; i < count; ++i)
        pictures.emplace_back(i % gop == 0 ? 'I' : 'P', i % gop == 0 ? iSize : pSize);
    return pictures;
}

void AddAudio(AUListRegistry& lists, uint32_t frames, uint32_t index = 0) {
    MP2AUList44K& list = AUListAs<MP2AUList44K>(lists.Register(std::make_unique<MP2AUList44K>(), index));
    for (uint32_t i = 0; i < frames; ++i)
        list.AddAU(uint16_t(kMuxTestAudioFrame + (i % 3 == 0 ? 1 : 0)), int64_t(i) * kSVCDAudioFrameTicks);
}

struct MuxResult {
    int32_t code = 0;
    std::vector<SVCDPackInfo> plan;
    std::vector<uint32_t> entries, halfSeconds, iPictures, fiveSeconds;
};

// The formatter gives the planner the source's bit rate; these are the kinds' usual ones.
MuxResult RunPlan(MuxTrack& t, const AUListRegistry& lists) {
    MuxResult r;
    const uint64_t bitRate = t.track.GetMPEGType() == 1 ? 2600000 : 1150000;
    SVCDMuxPlanner planner(t.track, lists, r.plan, r.entries, r.halfSeconds, r.iPictures, r.fiveSeconds);
    planner.SetSourceBitRate(bitRate);
    r.code = planner.Plan(Tickler());
    return r;
}

uint64_t PayloadOf(const MuxResult& r, uint16_t streamId) {
    uint64_t bytes = 0;
    for (const SVCDPackInfo& p : r.plan)
        if (p.streamId == streamId) bytes += p.payload;
    return bytes;
}

TEST(SVCDMuxPlanner, HeaderSectorsByKind) {
    for (const bool svcd : {true, false}) {
        SCOPED_TRACE(svcd ? "SVCD" : "VCD");
        MuxTrack t(svcd);
        AUListRegistry lists;
        AddPictures(lists, Gops(30, 15, 9000, 3000));
        AddAudio(lists, 40);
        const MuxResult r = RunPlan(t, lists);
        ASSERT_EQ(r.code, 0);
        ASSERT_GE(r.plan.size(), 3u);
        EXPECT_EQ(r.plan[0].scr, 0u);
        EXPECT_EQ(r.plan[0].streamId, 0xE0);
        EXPECT_EQ(r.plan[0].payload, 0u);
        if (svcd) {
            // One header sector whatever the audio; the next sector is the first video packet.
            EXPECT_EQ(r.plan[0].padding, 2295 - 3);
            EXPECT_EQ(r.plan[1].streamId, 0xE0);
            EXPECT_EQ(r.plan[1].kind, SVCDPackInfo::kFirstPacket);
            EXPECT_EQ(r.plan[1].scr, 600u);
            EXPECT_EQ(r.entries, std::vector<uint32_t>{1});
        } else {
            // Video, then audio: two header sectors 1200 ticks of 90 kHz apart.
            EXPECT_EQ(r.plan[0].padding, 2297);
            EXPECT_EQ(r.plan[1].streamId, 0xC0);
            EXPECT_EQ(r.plan[1].streamClass, 0x30003u);
            EXPECT_EQ(r.plan[1].padding, 2297);
            EXPECT_EQ(r.plan[1].scr, 1200u);
            EXPECT_EQ(r.plan[2].streamId, 0xE0);
            EXPECT_EQ(r.plan[2].kind, SVCDPackInfo::kFirstPacket);
            EXPECT_EQ(r.entries, std::vector<uint32_t>{2});
        }
        // Every byte of both lists is planned exactly once.
        EXPECT_EQ(PayloadOf(r, 0xE0), lists.Find(kStreamVideo, 0)->TotalSize());
        EXPECT_EQ(PayloadOf(r, 0xC0), lists.Find(kStreamMPA, 0)->TotalSize());
    }
}

TEST(SVCDMuxPlanner, EachIPictureStartsASectorWithTimeStamps) {
    for (const bool svcd : {true, false}) {
        SCOPED_TRACE(svcd ? "SVCD" : "VCD");
        MuxTrack t(svcd);
        AUListRegistry lists;
        // Sizes that leave I-pictures to start in the middle of a sector if nothing forced them.
        const auto pictures = Gops(60, 6, 7001, 1333);
        AddPictures(lists, pictures);
        const MuxResult r = RunPlan(t, lists);
        ASSERT_EQ(r.code, 0);
        // Byte offsets at which I-pictures start in the video stream.
        std::map<uint64_t, bool> iStarts;
        uint64_t offset = 0;
        for (const auto& [type, size] : pictures) {
            if (type == 'I') iStarts[offset] = false;
            offset += size;
        }
        offset = 0;
        std::vector<uint32_t> stamped;
        uint32_t previousDts = 0;
        for (uint32_t i = 0; i < r.plan.size(); ++i) {
            const SVCDPackInfo& p = r.plan[i];
            if (p.streamId != 0xE0 || p.payload == 0) continue;
            const bool startsI = iStarts.count(offset) != 0;
            EXPECT_EQ(p.pts != 0, startsI) << "sector " << i;
            if (startsI) {
                iStarts[offset] = true;
                stamped.push_back(i);
                EXPECT_GT(p.dts, previousDts);
                EXPECT_GE(p.pts, p.dts);
                EXPECT_LE(p.dts * 300ull, uint64_t(p.scr) * 300 + 27000000);
                EXPECT_GT(uint64_t(p.dts), p.scr); // decoded after it arrives
                previousDts = p.dts;
            }
            offset += p.payload;
        }
        for (const auto& [at, seen] : iStarts) EXPECT_TRUE(seen) << "I-picture at byte " << at;
        EXPECT_EQ(stamped.size(), 10u);
        if (svcd)
            EXPECT_EQ(r.iPictures, stamped);
        else
            EXPECT_TRUE(r.iPictures.empty());
    }
}

TEST(SVCDMuxPlanner, IdleSectorsByKind) {
    // Small pictures: the buffers run ahead of the decoder and the planner waits.
    for (const bool svcd : {true, false}) {
        SCOPED_TRACE(svcd ? "SVCD" : "VCD");
        MuxTrack t(svcd);
        AUListRegistry lists;
        AddPictures(lists, Gops(90, 15, 3000, 500));
        const MuxResult r = RunPlan(t, lists);
        ASSERT_EQ(r.code, 0);
        const uint32_t period90k = svcd ? 600 : 1200;
        uint32_t idle = 0;
        uint32_t jumps = 0;
        for (size_t i = 1; i + 1 < r.plan.size(); ++i) {
            const SVCDPackInfo& p = r.plan[i];
            const uint32_t step = r.plan[i + 1].scr - p.scr;
            if (p.payload != 0 || p.kind == SVCDPackInfo::kLastPacket) {
                EXPECT_EQ(step, period90k) << "sector " << i;
                continue;
            }
            ++idle;
            EXPECT_EQ(p.pts, 0u);
            EXPECT_EQ(p.stuffing, 0u);
            EXPECT_EQ(p.streamId, 0xE0);
            if (svcd) {
                EXPECT_EQ(p.padding, 2301);
                EXPECT_LE(step, 18000u); // at most 0.2 s
                EXPECT_EQ(step % period90k, 0u);
                if (step > period90k) ++jumps;
            } else {
                EXPECT_EQ(p.padding, 2324); // all-zero sector
                EXPECT_EQ(step, period90k);
            }
        }
        EXPECT_GT(idle, 0u);
        if (svcd) {
            EXPECT_GT(jumps, 0u);
        }
    }
}

// Scan points lie on a half-second grid of the track's playing time: one per 0.5 s begun, each the
// I-picture shown nearest to its time (the earlier of two equally near), so points repeat where
// I-pictures are further apart than 0.5 s.
TEST(SVCDMuxPlanner, HalfSecondPointsFollowTheGridAndItemsHaveNone) {
    const struct {
        uint32_t pictures, gop;
        size_t points;
    } rows[] = {{450, 6, 31}, {600, 18, 41}, {599, 18, 40}, {15, 15, 2}, {14, 15, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pictures);
        MuxTrack t(true);
        AUListRegistry lists;
        AddPictures(lists, Gops(row.pictures, row.gop, 20000, 6000));
        const MuxResult r = RunPlan(t, lists);
        ASSERT_EQ(r.code, 0);
        ASSERT_EQ(r.halfSeconds.size(), row.points);
        ASSERT_EQ(r.iPictures.size(), (row.pictures + row.gop - 1) / row.gop);
        for (size_t k = 0; k < r.halfSeconds.size(); ++k) {
            // I-picture m is shown m x gop frames after the first picture.
            const int64_t t = int64_t(k) * 13500000;
            size_t nearest = 0;
            for (size_t m = 1; m < r.iPictures.size(); ++m) {
                const int64_t d = std::abs(int64_t(m * row.gop) * kMuxTestFrame - t);
                if (d < std::abs(int64_t(nearest * row.gop) * kMuxTestFrame - t)) nearest = m;
            }
            EXPECT_EQ(r.halfSeconds[k], r.iPictures[nearest]) << "point " << k;
        }
    }
    {
        MuxTrack t(true);
        AUListRegistry lists;
        AddPictures(lists, Gops(450, 6, 20000, 6000)); // 15 s
        const MuxResult r = RunPlan(t, lists);
        ASSERT_EQ(r.code, 0);
        ASSERT_GE(r.fiveSeconds.size(), 3u);
        for (size_t i = 1; i < r.fiveSeconds.size(); ++i)
            EXPECT_GE(int64_t(r.plan[r.fiveSeconds[i]].scr - r.plan[r.fiveSeconds[i - 1]].scr) * 300,
                      135000000);
    }
    {
        MuxTrack t(true);
        t.track.SetIsSPItem(true);
        t.track.SetIsMotionSPItem(true);
        AUListRegistry lists;
        AddPictures(lists, Gops(60, 6, 20000, 6000));
        const MuxResult r = RunPlan(t, lists);
        ASSERT_EQ(r.code, 0);
        EXPECT_TRUE(r.halfSeconds.empty());
        EXPECT_TRUE(r.entries.empty());
        EXPECT_EQ(r.iPictures.size(), 10u);
        EXPECT_EQ(r.fiveSeconds, std::vector<uint32_t>{1});
    }
}

TEST(SVCDMuxPlanner, StillItemUsesTheStillStream) {
    MuxTrack t(true);
    t.track.SetIsSPItem(true);
    AUListRegistry lists;
    AddPictures(lists, {{'I', 60000}});
    const MuxResult r = RunPlan(t, lists);
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.plan[0].streamId, 0xE1);
    EXPECT_EQ(r.plan[0].streamClass, 0x20009u);
    EXPECT_EQ(PayloadOf(r, 0xE1), 60000u);
    EXPECT_EQ(r.iPictures, std::vector<uint32_t>{1});
}

TEST(SVCDMuxPlanner, HighResolutionItemCarriesTwoStillStreams) {
    MuxTrack t(false);
    t.track.SetIsSPItem(true);
    t.track.SetIsHighRes(true);
    AUListRegistry lists;
    AddPictures(lists, {{'I', 20000}}, 0);
    AddPictures(lists, {{'I', 90000}}, 1);
    const MuxResult r = RunPlan(t, lists);
    ASSERT_EQ(r.code, 0);
    // The header names the second stream and leaves room for its buffer fields.
    EXPECT_EQ(r.plan[0].streamId, 0xE2);
    EXPECT_EQ(r.plan[0].streamClass, 0x20009u);
    EXPECT_EQ(r.plan[0].padding, 2297 - 3);
    // The first two choices are the two streams, each opening with its first packet.
    EXPECT_EQ(r.plan[1].streamId, 0xE1);
    EXPECT_EQ(r.plan[1].kind, SVCDPackInfo::kFirstPacket);
    EXPECT_EQ(r.plan[2].streamId, 0xE2);
    EXPECT_EQ(r.plan[2].kind, SVCDPackInfo::kFirstPacket);
    EXPECT_EQ(PayloadOf(r, 0xE1), 20000u);
    EXPECT_EQ(PayloadOf(r, 0xE2), 90000u);
    // Both pictures are decoded two seconds after the start (54,000,000 ticks).
    EXPECT_EQ(r.plan[1].dts, 180000u);
    EXPECT_EQ(r.plan[2].dts, 180000u);
}

TEST(SVCDMuxPlanner, EntryPointsFollowTheTrackAndStopAfterTheLast) {
    MuxTrack t(true);
    for (const double time : {0.0, 1.0, 2.0}) t.track.GetEntryPoints().Append().SetRelativeTime(time);
    AUListRegistry lists;
    AddPictures(lists, Gops(150, 15, 20000, 6000)); // 5 s, an I-picture every 0.5 s
    const MuxResult r = RunPlan(t, lists);
    ASSERT_EQ(r.code, 0);
    ASSERT_EQ(r.entries.size(), 3u);
    EXPECT_EQ(r.entries[0], 1u);
    for (size_t i = 1; i < 3; ++i) {
        const SVCDPackInfo& p = r.plan[r.entries[i]];
        EXPECT_NE(p.pts, 0u);
        EXPECT_GE(int64_t(p.scr) * 300, int64_t(i) * 27000000);
        EXPECT_LT(int64_t(p.scr) * 300, int64_t(i) * 27000000 + 15000000);
    }
}

TEST(SVCDMuxPlanner, VideoTooFastForTheSectorRateFails) {
    MuxTrack t(false);
    AUListRegistry lists;
    AddPictures(lists, Gops(60, 15, 40000, 30000)); // about 7 Mbit/s against VCD's 1.4
    const MuxResult r = RunPlan(t, lists);
    EXPECT_EQ(r.code, SVCDMuxPlanner::kTooLate);
    EXPECT_GT(r.plan.size(), 1u); // what was planned is kept
}

// A VideoCD at its nominal rates: 1,150 kbit/s of NTSC video in 18-picture GOPs and 224 kbit/s of
// audio leave about 1.5 % of the 75 sectors a second, less than starting every I-picture in a new
// sector costs. The track is planned with I-pictures beginning inside sectors: each such sector
// carries the time stamps of the I-picture that begins in it, and entry points stay on them.
TEST(SVCDMuxPlanner, NominalRateVcdLetsIPicturesShareSectors) {
    MuxTrack t(false);
    t.track.GetEntryPoints().Append().SetRelativeTime(0.0);
    t.track.GetEntryPoints().Append().SetRelativeTime(20.0);
    AUListRegistry lists;
    const uint32_t pictures = 1800, gop = 18, iSize = 12000;
    const uint32_t pSize = (4796 * gop - iSize) / (gop - 1); // 4,796 bytes a picture on average
    const auto list = Gops(pictures, gop, iSize, pSize);
    AddPictures(lists, list);
    AddAudio(lists, 2297); // 60 s of 44.1 kHz frames
    const MuxResult r = RunPlan(t, lists);
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(PayloadOf(r, 0xC0), 2297 * 731ull + 766);

    // Where each I-picture begins: its sector, and whether that sector is stamped with its times.
    std::vector<uint64_t> iStarts;
    uint64_t offset = 0;
    for (const auto& [type, size] : list) {
        if (type == 'I') iStarts.push_back(offset);
        offset += size;
    }
    offset = 0;
    size_t next = 0, shared = 0;
    std::vector<uint32_t> iSectors;
    for (uint32_t i = 0; i < r.plan.size(); ++i) {
        const SVCDPackInfo& p = r.plan[i];
        if (p.streamId != 0xE0 || p.payload == 0) continue;
        const bool beginsI = next < iStarts.size() && iStarts[next] < offset + p.payload;
        EXPECT_EQ(p.pts != 0, beginsI) << "sector " << i;
        if (beginsI) {
            const uint64_t gopIndex = next;
            // The I-picture of GOP g is shown after its GOP's first picture slot: PTS - DTS is one
            // frame, and the DTS is the picture's place in decode order after the start-up delay.
            EXPECT_EQ(int64_t(p.pts) - int64_t(p.dts), kMuxTestFrame / 300) << "sector " << i;
            if (!iSectors.empty()) {
                EXPECT_EQ(p.dts - r.plan[iSectors.back()].dts, gop * 3003u) << gopIndex;
            }
            EXPECT_EQ(p.stuffing, 0u); // the time stamps take the place of the stuffing byte
            EXPECT_LE(12u + 6 + 10 + p.payload + p.padding, 2324u);
            if (iStarts[next] != offset) ++shared;
            iSectors.push_back(i);
            ++next;
        }
        offset += p.payload;
    }
    EXPECT_EQ(offset, (pictures / gop) * (iSize + (gop - 1) * pSize));
    EXPECT_EQ(next, iStarts.size());
    EXPECT_GT(shared, iStarts.size() / 2);
    // Entry points: the track's start, then the first I-picture at or after 20 s.
    ASSERT_EQ(r.entries.size(), 2u);
    EXPECT_EQ(r.entries[0], 2u);
    EXPECT_NE(std::find(iSectors.begin(), iSectors.end(), r.entries[1]), iSectors.end());
    EXPECT_GE(r.plan[r.entries[1]].scr, 20u * 90000);
    EXPECT_LT(r.plan[r.entries[1]].scr, 21u * 90000);
}

// A track ends with one end code, after the last byte of every stream: on a VCD with audio the video's
// own end gives way to the audio's, and an SVCD, whose streams plan none, gets a final sector for it.
TEST(SVCDMuxPlanner, OneEndCodeAfterEveryStream) {
    const struct {
        bool svcd;
        uint32_t audioFrames;
    } rows[] = {{false, 0}, {false, 160}, {true, 0}, {true, 160}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.svcd ? "SVCD" : "VCD") + (row.audioFrames ? " with audio" : ""));
        MuxTrack t(row.svcd);
        AUListRegistry lists;
        AddPictures(lists, Gops(150, 15, 9000, 3000));
        if (row.audioFrames) AddAudio(lists, row.audioFrames);
        const MuxResult r = RunPlan(t, lists);
        ASSERT_EQ(r.code, 0);
        size_t ends = 0, end = 0, lastData = 0;
        for (size_t i = 0; i < r.plan.size(); ++i) {
            if (r.plan[i].payload > 0) lastData = i;
            if (r.plan[i].kind == SVCDPackInfo::kLastPacket) ++ends, end = i;
        }
        EXPECT_EQ(ends, 1u);
        EXPECT_GE(end, lastData);
        EXPECT_EQ(PayloadOf(r, 0xE0), 10 * (9000 + 14 * 3000u));
    }
}

// An SVCD with two audio streams (0xC0, 0xC1) beside 1.8 Mbit/s video: each stream's frames go
// out when they fall due, so both arrive whole and in time.
TEST(SVCDMuxPlanner, TwoAudioStreamsBothArriveInTime) {
    MuxTrack t(true);
    AUListRegistry lists;
    AddPictures(lists, Gops(300, 15, 15000, 7200)); // 10 s
    AddAudio(lists, 383, 0);
    AddAudio(lists, 383, 1);
    const MuxResult r = RunPlan(t, lists);
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(PayloadOf(r, 0xC0), 383 * 731ull + 128);
    EXPECT_EQ(PayloadOf(r, 0xC1), 383 * 731ull + 128);
    EXPECT_EQ(PayloadOf(r, 0xE0), 20 * (15000 + 14 * 7200ull));
}

TEST(SVCDMuxPlanner, AudioListOfAnotherKindIsRefused) {
    MuxTrack t(true);
    AUListRegistry lists;
    AddPictures(lists, Gops(30, 15, 9000, 3000));
    lists.Register(std::make_unique<AudioAUList48K>(int32_t(kStreamMPA)), 0); // 48 kHz DVD audio
    std::vector<SVCDPackInfo> plan;
    std::vector<uint32_t> entries, half, iPictures, five;
    SVCDMuxPlanner planner(t.track, lists, plan, entries, half, iPictures, five);
    try {
        (void)planner.Plan(Tickler());
        ADD_FAILURE() << "no error";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetError(), 1);
    }
    EXPECT_TRUE(plan.empty());
}

TEST(SVCDMuxPlanner, AudioDueWithinASectorGoesFirst) {
    MuxTrack t(true);
    AUListRegistry lists;
    AddPictures(lists, Gops(120, 15, 20000, 8000));
    AddAudio(lists, 150);
    const MuxResult r = RunPlan(t, lists);
    ASSERT_EQ(r.code, 0);
    // Every audio frame reaches its buffer before it is decoded: the PTS of a packet is never
    // before the clock of its sector.
    uint32_t audioSectors = 0;
    for (const SVCDPackInfo& p : r.plan) {
        if (p.streamId != 0xC0 || p.payload == 0) continue;
        ++audioSectors;
        if (p.pts != 0) {
            EXPECT_GE(p.pts, p.scr);
        }
    }
    EXPECT_GE(audioSectors, 150u * kMuxTestAudioFrame / 2296);
    EXPECT_EQ(PayloadOf(r, 0xC0), lists.Find(kStreamMPA, 0)->TotalSize());
}

// Records every progress value.
class MuxProgress : public TickleImplBase {
public:
    void Refresh() override {}
    void Progress(double value) override { values.push_back(value); }
    std::vector<double> values;
};

TEST(SVCDMuxPlanner, ProgressEvery50SectorsEndsAtOne) {
    MuxTrack t(true);
    AUListRegistry lists;
    AddPictures(lists, Gops(300, 15, 20000, 6000));
    MuxProgress progress;
    MuxResult r;
    SVCDMuxPlanner planner(t.track, lists, r.plan, r.entries, r.halfSeconds, r.iPictures, r.fiveSeconds);
    planner.SetSourceBitRate(2600000);
    ASSERT_EQ(planner.Plan(Tickler(&progress)), 0);
    // One report per 50 planned sectors (the header is not counted), then the final 1.
    ASSERT_EQ(progress.values.size(), (r.plan.size() - 1) / 50 + 1);
    for (size_t i = 1; i < progress.values.size(); ++i) {
        EXPECT_GE(progress.values[i], progress.values[i - 1]);
        EXPECT_LE(progress.values[i], 1.0);
    }
    EXPECT_EQ(progress.values.back(), 1.0);
}

TEST(SVCDStreamBuffer, DeliveredUnitsLeaveAtTheirDecodeTime) {
    SVCDStreamBuffer buffer(4096);
    EXPECT_EQ(buffer.FreeSpace(), 4096u);
    buffer.BeginUnit(1000, 100);
    buffer.Deliver(600);
    EXPECT_EQ(buffer.Occupancy(), 600u);
    EXPECT_FALSE(buffer.HasQueued()); // still arriving
    buffer.Deliver(400);
    ASSERT_TRUE(buffer.HasQueued());
    EXPECT_EQ(buffer.EarliestQueued(), 100);
    buffer.BeginUnit(3000, 200);
    buffer.Deliver(3000);
    EXPECT_EQ(buffer.FreeSpace(), 96u);
    buffer.RemoveDecoded(99);
    EXPECT_EQ(buffer.Occupancy(), 4000u);
    buffer.RemoveDecoded(100);
    EXPECT_EQ(buffer.Occupancy(), 3000u);
    EXPECT_EQ(buffer.EarliestQueued(), 200);
    buffer.RemoveDecoded(1000);
    EXPECT_EQ(buffer.Occupancy(), 0u);
    EXPECT_FALSE(buffer.HasQueued());
}

} // namespace
