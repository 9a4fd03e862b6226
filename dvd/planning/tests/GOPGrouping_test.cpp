// Tests of the GOP grouping pass: VOBUs of every cell from its GOPs, synthetic GOPs where the video does
// not reach, the checking walk and its flags, long VOBUs and the errors with their context.
#include "dvd/planning/GOPGrouping.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <ios>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dvd/build/BlockLists.h"
#include "dvd/build/BuildLogs.h"
#include "dvd/build/VobNodes.h"
#include "dvd/planning/AUList.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/win32/Process.h"

namespace {

constexpr int64_t kGGPALField = 540000;
constexpr int64_t kGGNTSCField = 450450;
constexpr int64_t kGGSecond = 27000000;

// A domain of one block with one VOB whose video list is filled from closed GOPs of frame pictures.
struct GGDomain {
    explicit GGDomain(int64_t field = kGGPALField) : field(field) {
        vob = &vobs.AppendBlock().AppendVNode();
        video = &AUListAs<VideoAUList>(vob->AULists().Register(std::make_unique<VideoAUList>(field), 0));
    }
    int64_t Frame() const { return 2 * field; }
    // A closed GOP of `frames` frames (I then P pictures) displayed from `start`.
    void AddGOP(int64_t start, int frames) {
        for (int i = 0; i < frames; ++i) {
            VideoAURecord r;
            r.size = 4000;
            r.pts = start + i * Frame();
            r.duration = Frame();
            r.gopStart = i == 0 ? 1 : 0;
            r.pictureType = i == 0 ? 1 : 2;
            video->AddAU(r);
        }
    }
    // `count` GOPs of `frames` frames from `start`; answers their end.
    int64_t AddGOPs(int64_t start, int count, int frames) {
        for (int g = 0; g < count; ++g) AddGOP(start + g * frames * Frame(), frames);
        return start + count * frames * Frame();
    }
    CCellNode& AddCell(int64_t start, int64_t end) {
        CCellNode& cell = vob->AppendCell();
        cell.ID = uint8_t(vob->Cells().size());
        cell.StartTime = start;
        cell.PlayTime = end - start;
        vob->PlayTime = end;
        return cell;
    }
    // Decoding times against the VOB's end, then the pass.
    void Run() {
        video->ComputeDTS(vob->PlayTime);
        VobuPlanner(vobs);
    }

    int64_t field;
    VOBSNode vobs;
    CVNode* vob;
    VideoAUList* video;
};

std::string GGErrorText(const std::function<void()>& action) {
    try {
        action();
    } catch (const KV_X& e) {
        if (e.GetDomain() != kDomainDVD || e.GetError() != -1) return "not a 'DVer' -1 error";
        return e.what();
    }
    return "no error";
}

// The VOBUs of a cell cover it without gaps and their video durations add up to `video`.
void ExpectCellCovered(const CCellNode& cell, int64_t video) {
    int64_t t = cell.StartTime;
    int64_t sum = 0;
    for (const CVobuNode& vobu : cell.VOBUs()) {
        EXPECT_EQ(vobu.StartTime, t);
        t += vobu.PlayTime;
        sum += vobu.VidPlayTime;
    }
    EXPECT_EQ(t, cell.StartTime + cell.PlayTime);
    EXPECT_EQ(sum, video);
}

// One GOP as the partitioner's input channel shows it.
struct GGLoggedGOP {
    int64_t start;
    int64_t duration;
    bool video;
};

class GOPGroupingLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "gopgroupXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        std::bitset<kDebugChannelCount> on;
        on.set(24);
        on.set(25);
        SetDebugChannels(on);
        OpenDebugLog(win32::HostPathToDriveC(folder_.string()));
    }
    void TearDown() override {
        CloseDebugLog();
        SetDebugChannels({});
        std::filesystem::remove_all(folder_);
    }
    std::string LogText() {
        CloseDebugLog();
        std::ifstream in(folder_ / "debug.log", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The GOP lines of the partitioner's input channel: start, duration, video Y/N, last Y/N.
    static std::vector<GGLoggedGOP> LoggedGOPs(const std::string& log) {
        std::vector<GGLoggedGOP> gops;
        std::istringstream lines(log);
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            GGLoggedGOP gop{};
            std::string video, last, rest;
            if (fields >> gop.start >> gop.duration >> video >> last && !(fields >> rest) &&
                (video == "Y" || video == "N")) {
                gop.video = video == "Y";
                gops.push_back(gop);
            }
        }
        return gops;
    }

    std::filesystem::path folder_;
};

} // namespace

TEST_F(GOPGroupingLogTest, VideoEndingBeforeTheCellEndIsFollowedBySyntheticGOPs) {
    const struct {
        const char* what;
        int64_t field;
        int gopFrames;
        int64_t limit;
    } rows[] = {
        {"PAL: 22 field periods", kGGPALField, 12, 11880000},
        {"NTSC: 26 field periods", kGGNTSCField, 15, 11711700},
    };
    std::vector<std::pair<int64_t, int64_t>> gaps; // (video end, cell end) per row
    for (const auto& row : rows) {
        GGDomain d(row.field);
        const int64_t videoEnd = d.AddGOPs(0, 16, row.gopFrames);
        const int64_t cellEnd = videoEnd + 2 * kGGSecond;
        d.AddCell(0, cellEnd);
        d.Run();
        const CCellNode& cell = d.vob->Cells()[0];
        ExpectCellCovered(cell, videoEnd);
        for (const CVobuNode& vobu : cell.VOBUs())
            if (vobu.StartTime >= videoEnd) {
                EXPECT_EQ(vobu.VidPlayTime, 0) << row.what;
            }
        gaps.emplace_back(videoEnd, cellEnd);
    }
    const std::string log = LogText();
    EXPECT_NE(log.find("  **VobuPlanning\n    GOPGrouping a block with 1 VOB.\n"), std::string::npos);

    // The GOPs without video of each run: full synthetic GOPs from the video end, the last one shorter,
    // ending at the cell end.
    std::vector<std::vector<GGLoggedGOP>> runs(1);
    for (const GGLoggedGOP& gop : LoggedGOPs(log)) {
        if (gop.start == 0 && !runs.back().empty()) runs.emplace_back();
        if (!gop.video) runs.back().push_back(gop);
    }
    ASSERT_EQ(runs.size(), 2u);
    for (size_t r = 0; r < 2; ++r) {
        const std::vector<GGLoggedGOP>& synthetic = runs[r];
        ASSERT_EQ(synthetic.size(), 5u) << rows[r].what;
        int64_t t = gaps[r].first;
        for (size_t i = 0; i < synthetic.size(); ++i) {
            EXPECT_EQ(synthetic[i].start, t) << rows[r].what << " " << i;
            if (i + 1 < synthetic.size()) {
                EXPECT_EQ(synthetic[i].duration, rows[r].limit) << rows[r].what;
            }
            t += synthetic[i].duration;
        }
        EXPECT_LT(synthetic.back().duration, rows[r].limit) << rows[r].what;
        EXPECT_EQ(t, gaps[r].second) << rows[r].what;
    }
}

TEST_F(GOPGroupingLogTest, StillInTheMiddleIsFollowedBySyntheticGOPsUpToTheNextGOP) {
    GGDomain d;
    const int64_t F = d.Frame();
    d.AddGOP(0, 12);     // 0 - 0.48 s
    d.AddGOP(12 * F, 1); // the still: 0.48 - 0.52 s, then nothing until 3.48 s
    const int64_t resume = 87 * F;
    const int64_t end = d.AddGOPs(resume, 2, 12);
    d.AddCell(0, end);
    d.Run();

    std::vector<GGLoggedGOP> gops = LoggedGOPs(LogText());
    ASSERT_EQ(gops.size(), 2u + 7u + 2u);
    EXPECT_TRUE(gops[0].video && gops[1].video);
    EXPECT_EQ(gops[1].start, 12 * F);
    int64_t t = 13 * F;
    for (size_t i = 2; i < 9; ++i) {
        EXPECT_FALSE(gops[i].video) << i;
        EXPECT_EQ(gops[i].start, t) << i;
        EXPECT_EQ(gops[i].duration, i < 8 ? 11880000 : resume - t) << i;
        t += gops[i].duration;
    }
    EXPECT_TRUE(gops[9].video);
    EXPECT_EQ(gops[9].start, resume);
    EXPECT_TRUE(gops[10].video);

    const CCellNode& cell = d.vob->Cells()[0];
    ExpectCellCovered(cell, 13 * F + 24 * F);
    bool resumed = false;
    for (const CVobuNode& vobu : cell.VOBUs()) {
        if (vobu.StartTime >= 13 * F && vobu.StartTime < resume) {
            EXPECT_EQ(vobu.VidPlayTime, 0);
        }
        if (vobu.StartTime == resume) resumed = vobu.VidPlayTime > 0;
        // The still's VOBU ends its video early.
        if (vobu.StartTime <= 12 * F && 12 * F < vobu.StopTime()) {
            EXPECT_TRUE(vobu.VideoEnds);
        }
    }
    EXPECT_TRUE(resumed);
}

TEST(GOPGrouping, CellStartingWithoutVideoFailsAfterItsVOBUsAreMade) {
    GGDomain d;
    const int64_t videoEnd = d.AddGOPs(0, 2, 12); // 0.96 s of video
    d.AddCell(0, videoEnd);
    d.AddCell(videoEnd, 3 * kGGSecond);
    EXPECT_EQ(GGErrorText([&] { d.Run(); }), "Video is required a the cell start 00:00:00:24 in PGC \"\".");
    const CCellNode& first = d.vob->Cells()[0];
    ExpectCellCovered(first, videoEnd);
    // The last VOBU of the first cell is full of video and still ends it: the next VOBU has none.
    const CVobuNode& before = first.VOBUs().back();
    EXPECT_EQ(before.PlayTime, before.VidPlayTime);
    EXPECT_TRUE(before.VideoEnds);
    EXPECT_FALSE(d.vob->Cells()[1].VOBUs().empty());
}

TEST(GOPGrouping, StepsTenCellsAtATimeThenChecksThem) {
    GGDomain d;
    for (int c = 0; c < 12; ++c) {
        const int64_t start = c * 12 * d.Frame();
        d.AddCell(start, d.AddGOPs(start, 1, 12));
        d.vob->Cells().back().UserOperations = 0x100u + uint32_t(c);
    }
    d.video->ComputeDTS(d.vob->PlayTime);
    GOPGroupingState state(*d.vob, 0);
    const size_t steps[] = {10, 2, 10, 2, 0};
    for (size_t expected : steps) EXPECT_EQ(StepGOPGrouping(state, 10), expected);
    for (int c = 0; c < 12; ++c) {
        const CCellNode& cell = d.vob->Cells()[size_t(c)];
        ASSERT_EQ(cell.VOBUs().size(), 1u);
        EXPECT_EQ(cell.VOBUs()[0].PlayTime, 12 * d.Frame());
        EXPECT_EQ(cell.VOBUs()[0].UserOperations, 0x100u + uint32_t(c));
        EXPECT_FALSE(cell.VOBUs()[0].VideoEnds);
    }
}

TEST(GOPGrouping, PreservedVOBAndVOBWithoutCellsAreDoneAtOnce) {
    GGDomain preserved;
    preserved.vob->Preserved = true;
    preserved.AddCell(0, kGGSecond);
    GOPGroupingState state(*preserved.vob, 0);
    EXPECT_EQ(StepGOPGrouping(state, 10), 0u);
    EXPECT_TRUE(preserved.vob->Cells()[0].VOBUs().empty());

    GGDomain empty;
    GOPGroupingState emptyState(*empty.vob, 0);
    EXPECT_EQ(StepGOPGrouping(emptyState, 10), 0u);
}

TEST(GOPGrouping, LongVOBUsOnlyAtCompliance2) {
    // GOPs of 2 s: longer than a VOBU may be, unless the domain allows long VOBUs.
    for (uint32_t compliance : {0u, 1u, 2u}) {
        GGDomain d;
        d.vobs.AssetCompliance = compliance;
        d.AddCell(0, d.AddGOPs(0, 3, 50));
        if (compliance != 2) {
            EXPECT_EQ(GGErrorText([&] { d.Run(); }), "Too many pictures in GOP") << compliance;
            continue;
        }
        d.Run();
        const CCellNode& cell = d.vob->Cells()[0];
        ExpectCellCovered(cell, 6 * kGGSecond);
        for (const CVobuNode& vobu : cell.VOBUs()) EXPECT_LE(vobu.PlayTime, 5 * kGGSecond);
    }
}

TEST(GOPGrouping, MissingVideoListNamesTheChain) {
    VOBSNode vobs;
    CVNode& vob = vobs.AppendBlock().AppendVNode();
    CCellNode& cell = vob.AppendCell();
    cell.PlayTime = kGGSecond;
    EXPECT_EQ(GGErrorText([&] { VobuPlanner(vobs); }), "PGC .");
}

TEST(GOPGrouping, RuntimeErrorOfThePartitionerCarriesTheContext) {
    // One-frame GOPs keep the partitioner's full candidate set: its choice memory runs out after
    // 131,072 GOPs.
    GGDomain d;
    const int gops = 131100;
    d.video->Reserve(gops);
    d.AddCell(0, d.AddGOPs(0, gops, 1));
    const std::string text = GGErrorText([&] { d.Run(); });
    EXPECT_EQ(text.rfind("GOP grouper error at ", 0), 0u) << text;
    EXPECT_NE(text.find(" in PGC \"\" : No more room in VobuPartionerMemory."), std::string::npos) << text;
}
