// Build progress: the presenter's percentages, step positions, texts and sink call order, and the progress
// adapter that the planners' ticklers report into.
#include "dvd/build/BuildProgress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dvd/build/BlockLists.h"
#include "dvd/build/VobNodes.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/files/SupportFiles.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/files/tests/TestSupport.h"
#include "dvd/image/ImageFeedBack.h"
#include "dvd/tree/diagnostics/ErrorText.h"
#include "outside/win32/Process.h"

namespace {

// A sink that records every call as text, in order.
class ProgressRecordingSink final : public CFeedBackThreadBase {
public:
    void FirstNotice() override { calls.push_back("FirstNotice"); }
    void SecondNotice() override { calls.push_back("SecondNotice"); }
    void ThirdNotice() override { calls.push_back("ThirdNotice"); }
    void SetOverallRange(int32_t low, int32_t high) override {
        calls.push_back("SetOverallRange " + std::to_string(low) + " " + std::to_string(high));
    }
    void SetOverallPercent(int32_t percent) override {
        calls.push_back("SetOverallPercent " + std::to_string(percent));
    }
    // Recorded as SetStepRange, which sets it apart from the overall range; SetPosition likewise
    // appears as SetStepPos in the expected lists.
    void SetRange(int32_t start, int32_t end) override {
        calls.push_back("SetStepRange " + std::to_string(start) + " " + std::to_string(end));
    }
    void SetPosition(int32_t position) override { calls.push_back("SetStepPos " + std::to_string(position)); }
    // The expected lists show this call as CompleteStep, and SetText as SetStatusText.
    void Restart() override { calls.push_back("CompleteStep"); }
    void FourthNotice() override { calls.push_back("FourthNotice"); }
    void FifthNotice() override { calls.push_back("FifthNotice"); }
    void SetText(const std::string& text) override { calls.push_back("SetStatusText " + text); }
    void Refresh(int32_t flag) override { calls.push_back("Refresh " + std::to_string(flag)); }

    // Hands over the recorded calls and leaves the list empty, so the next check sees only what
    // came after this one.
    std::vector<std::string> Take() { return std::exchange(calls, {}); }
    std::vector<std::string> calls;
};

// Adds one VOB of one cell with one VOBU of `sectors` sectors to a domain.
void AddDomainSectors(DomainContent& domain, uint32_t sectors) {
    // PackCount is the only size given to the VOBU, and the sector totals expected below rest on
    // it.
    CVNode& vob = domain.vobs.AppendBlock().AppendVNode();
    vob.AppendCell().AppendVOBU().PackCount = sectors;
}

// Menus in the manager (20 sectors); title set 1 with menus (20) and titles (100); title set 2 with titles
// (200) only.
class BuildProgressTest : public ::testing::Test {
protected:
    // The tree holds 340 sectors in all, in three domains as the navigation phase counts them: the
    // manager and the two title sets.
    void SetUp() override {
        AddDomainSectors(volume_.Manager().Menu(), 20);
        CVTSNode& first = volume_.AppendTitleSet("one");
        AddDomainSectors(first.Menu(), 20);
        AddDomainSectors(first.Title(), 100);
        AddDomainSectors(volume_.AppendTitleSet("two").Title(), 200);
    }

    CVolumeNode volume_;
    // Declared before the presenter, which keeps a pointer to it; members are built in this order
    // and destroyed in reverse, so the sink outlives its user.
    ProgressRecordingSink sink_;
    CMainUI presenter_{&sink_};
};

// Planning owns 30 points, which four steps share at 7.5 each. The sums 27.5, 35, 42.5 and 50 are
// cut to whole numbers, giving 27, 35, 42 and 50.
TEST_F(BuildProgressTest, FourPlanningStepsTakeTheOverallFrom20To50) {
    presenter_.SetPhase(6, 0, &volume_);
    EXPECT_EQ(sink_.Take(),
              (std::vector<std::string>{"SetOverallPercent 20", "SetStepRange 0 100", "SetStepPos 0",
                                        "SetStatusText Planning project...", "Refresh 1"}));
    // A finished step moves only the overall percentage; it neither touches the step position nor
    // refreshes.
    for (int step = 0; step < 4; ++step) presenter_.StepDone();
    EXPECT_EQ(sink_.Take(), (std::vector<std::string>{"SetOverallPercent 27", "SetOverallPercent 35",
                                                      "SetOverallPercent 42", "SetOverallPercent 50"}));
    // The planning sub-phases restart the step and keep the phase, so progress still shows.
    presenter_.SetPhase(9, 0, nullptr);
    // 0.426 is 42.6 percent, which is also cut and not rounded.
    presenter_.SetProgress(0.426);
    EXPECT_EQ(sink_.Take(), (std::vector<std::string>{"SetStepRange 0 100", "SetStepPos 0",
                                                      "SetStatusText Planning project: VIDEO", "Refresh 1",
                                                      "SetStepPos 42", "Refresh 1"}));
}

// A bad fraction still sends a position and a refresh, but with the last good value of 50. NaN
// fails every comparison, so a check that merely rejects values below 0 or above 1 would let it
// through.
TEST_F(BuildProgressTest, AFractionOutsideZeroToOneKeepsTheStepPercent) {
    presenter_.SetPhase(15, 0, nullptr);
    presenter_.SetProgress(0.5);
    for (double fraction : {1.5, -0.25, std::nan("")}) presenter_.SetProgress(fraction);
    presenter_.SetProgress(1.0);
    std::vector<std::string> positions;
    // Keeps only the positions. The first one, 0, comes from SetPhase, the other five from the
    // five progress reports.
    for (const std::string& call : sink_.Take())
        if (call.rfind("SetStepPos", 0) == 0) positions.push_back(call);
    EXPECT_EQ(positions, (std::vector<std::string>{"SetStepPos 0", "SetStepPos 50", "SetStepPos 50",
                                                   "SetStepPos 50", "SetStepPos 50", "SetStepPos 100"}));
}

TEST_F(BuildProgressTest, NavigationSharesFivePointsAmongTheDomains) {
    presenter_.SetPhase(6, 0, &volume_); // three domains: the manager and two title sets
    // No volume is passed here, so the number of domains must survive from phase 6.
    presenter_.SetPhase(16, 0, nullptr);
    sink_.Take();
    // The five points run from 55 to 60, so each of the three steps is worth 1.67: 56.67, 58.33
    // and 60 become 56, 58 and 60.
    for (int step = 0; step < 3; ++step) presenter_.StepDone();
    EXPECT_EQ(sink_.Take(), (std::vector<std::string>{"SetOverallPercent 56", "SetOverallPercent 58",
                                                      "SetOverallPercent 60"}));
}

// In this phase each progress report counts as one written sector, whatever its fraction says; the
// fraction moves only the step position.
TEST_F(BuildProgressTest, WritingCountsAStepPerProgressReportOverTheVolumesSectors) {
    // 20 manager menu sectors + 100 + 200 title sectors = 320; title-set menus are not counted.
    presenter_.SetPhase(17, 0, &volume_);
    sink_.Take();
    for (int report = 0; report < 41; ++report) presenter_.SetProgress(0.5);
    const std::vector<std::string> calls = sink_.Take();
    // Each report makes three calls: overall percentage, step position, refresh. The check is
    // fatal because the lines below index into the list.
    ASSERT_EQ(calls.size(), 41u * 3);
    // The first report is already counted, but 1 of 320 sectors is only 0.125 of a point, so the
    // overall still shows 60.
    EXPECT_EQ(calls[0], "SetOverallPercent 60");
    EXPECT_EQ(calls[1], "SetStepPos 50");
    EXPECT_EQ(calls[2], "Refresh 1");
    EXPECT_EQ(calls[calls.size() - 3], "SetOverallPercent 65"); // 41 of 320 sectors: 5.125 points of 40
}

TEST(BuildProgress, PhasesCallTheSinkInTheirOrder) {
    struct Row {
        uint32_t code;
        std::vector<std::string> calls;
    };
    // The order within a row is part of the check. Phases 2 to 4 restart the step instead of
    // setting its range and position, phase 13 leaves the overall percentage alone, and codes
    // without a phase, such as 20, only refresh.
    const Row rows[] = {
        {0,
         {"SetOverallRange 0 100", "FifthNotice", "SetOverallPercent 0", "SetStepRange 0 100", "SetStepPos 0",
          "SetStatusText Please specify a project...", "Refresh 1"}},
        {1,
         {"FifthNotice", "SetOverallPercent 0", "SetStepRange 0 100", "SetStepPos 0",
          "SetStatusText Ready. Push START to continue.", "Refresh 1"}},
        {2,
         {"FirstNotice", "SecondNotice", "FourthNotice", "SetOverallPercent 0", "CompleteStep",
          "SetStatusText Reading Authoring Script...", "Refresh 1"}},
        {3,
         {"SetOverallPercent 5", "CompleteStep", "SetStatusText Initializing Format Server...", "Refresh 1"}},
        {4,
         {"SetOverallPercent 10", "CompleteStep", "SetStatusText Verifying Authoring Script...",
          "Refresh 1"}},
        {5,
         {"SetOverallPercent 15", "SetStepRange 0 100", "SetStepPos 0",
          "SetStatusText Analysing Authoring Script...", "Refresh 1"}},
        {13,
         {"SetStepRange 0 100", "SetStepPos 0", "SetStatusText Planning project: MULTIPLEXING", "Refresh 1"}},
        {15,
         {"SetOverallPercent 50", "SetStepRange 0 100", "SetStepPos 0",
          "SetStatusText Building navigation information...", "Refresh 1"}},
        {17,
         {"SetOverallPercent 60", "SetStepRange 0 100", "SetStepPos 0", "SetStatusText Writing DVD data...",
          "Refresh 1"}},
        {18,
         {"ThirdNotice", "FifthNotice", "SetOverallPercent 100", "SetStepRange 0 100", "SetStepPos 0",
          "SetStatusText Project completed.", "Refresh 1"}},
        {19, {"SetStatusText Build terminated in error.", "Refresh 1"}},
        {20, {"Refresh 1"}},
        {0xFFFFFFFF, {"Refresh 1"}},
    };
    // Each row gets a new sink and presenter, so no phase depends on what an earlier row left
    // behind.
    for (const Row& row : rows) {
        ProgressRecordingSink sink;
        CMainUI presenter(&sink);
        presenter.SetPhase(row.code, 0, nullptr); // no volume: phases 6 and 17 count nothing
        EXPECT_EQ(sink.calls, row.calls) << row.code;
    }
}

TEST(BuildProgress, EveryPhaseTextHasItsDefault) {
    // The index is the phase code, so an entry must not be moved or left out.
    const char* const texts[] = {
        "Please specify a project...",
        "Ready. Push START to continue.",
        "Reading Authoring Script...",
        "Initializing Format Server...",
        "Verifying Authoring Script...",
        "Analysing Authoring Script...",
        "Planning project...",
        "Planning project: BLOCKS",
        "Planning project: VOB",
        "Planning project: VIDEO",
        "Planning project: VOBU",
        "Planning project: AUDIO/SPU",
        "Planning project: INTERLEAVING",
        "Planning project: MULTIPLEXING",
        "Planning project: Audio Zone",
        "Building navigation information...",
        "Verifying navigation information...",
        "Writing DVD data...",
        "Project completed.",
        "Build terminated in error.",
    };
    ProgressRecordingSink sink;
    CMainUI presenter(&sink);
    for (uint32_t code = 0; code < std::size(texts); ++code) {
        presenter.SetPhase(code, 0, nullptr);
        ASSERT_GE(sink.calls.size(), 2u);
        // The refresh is the last call of every phase, which puts the status text second from the
        // end.
        EXPECT_EQ(sink.calls[sink.calls.size() - 2], std::string("SetStatusText ") + texts[code]) << code;
        // Emptied each time, so the size check above speaks for the current phase alone.
        sink.Take();
    }
}

// The host program at T:\app\prog.exe with a high-level message file that names phase 6 only.
class BuildProgressMessageFiles : public filespectest::FileSpecDrive {
protected:
    void SetUp() override {
        // The base class must come first, as the message file and the host program below are
        // placed on its drive.
        FileSpecDrive::SetUp();
        // The file is written as UTF-16 little-endian: first the byte order mark, then each ASCII
        // character followed by a zero byte.
        std::string bytes("\xFF\xFE", 2);
        for (char c : std::string("-806 S Planning the disc\n")) bytes += std::string{c, '\0'};
        MakeHostFile("app/Error Strings/English/HighLevelErrMessages.txt", bytes);
        testsupport::SetUpHostProgram(Host());
        ASSERT_TRUE(CErrorMessageFinder::SetLanguage(2)); // finds this folder
    }
    void TearDown() override {
        // The finder keeps its folder beyond this fixture. The host program is taken down before
        // the language is set again, so that the second lookup no longer finds the message file
        // and later tests get the default texts.
        testsupport::TearDownHostProgram();
        ASSERT_TRUE(CErrorMessageFinder::SetLanguage(2)); // forgets it
        FileSpecDrive::TearDown();
    }
};

// The lookup is made for each text separately: phase 6 is in the file and gets the new wording,
// while phase 7 is not and keeps its default.
TEST_F(BuildProgressMessageFiles, APhaseTextFromTheMessageFilesReplacesItsDefault) {
    ProgressRecordingSink sink;
    CMainUI presenter(&sink);
    presenter.SetPhase(6, 0, nullptr);
    presenter.SetPhase(7, 0, nullptr);
    std::vector<std::string> texts;
    for (const std::string& call : sink.calls)
        if (call.rfind("SetStatusText", 0) == 0) texts.push_back(call);
    EXPECT_EQ(texts, (std::vector<std::string>{"SetStatusText Planning the disc",
                                               "SetStatusText Planning project: BLOCKS"}));
}

// The first step took the overall to 27. After phase 19 the next one is still counted as the
// second of four planning steps and gives 35, and progress is still shown.
TEST_F(BuildProgressTest, PhaseNineteenChangesOnlyTheText) {
    presenter_.SetPhase(6, 0, &volume_);
    presenter_.StepDone();
    presenter_.SetPhase(19, 0, &volume_);
    presenter_.StepDone(); // the planning share still applies
    presenter_.SetProgress(0.3);
    const std::vector<std::string> calls = sink_.Take();
    // Only the last five calls matter here, from the error text onwards.
    EXPECT_EQ(std::vector<std::string>(calls.end() - 5, calls.end()),
              (std::vector<std::string>{"SetStatusText Build terminated in error.", "Refresh 1",
                                        "SetOverallPercent 35", "SetStepPos 30", "Refresh 1"}));
}

TEST_F(BuildProgressTest, WithoutASinkNothingHappens) {
    CMainUI detached;
    // Without a sink the phase is not kept either. Had it been, StepDone would later send a
    // planning percentage instead of 0.
    detached.SetPhase(6, 0, &volume_);
    detached.StepDone();
    detached.SetProgress(0.5);
    detached.Refresh();
    detached.ThirdNotice();
    detached.SecondNotice();
    // The calls made so far are not replayed; the sink receives only what follows.
    detached.SetSink(&sink_);
    detached.SetProgress(0.7); // no phase was set: phase 0 shows no progress
    detached.StepDone();       // nor any share
    detached.ThirdNotice();
    detached.SecondNotice();
    detached.Refresh();
    EXPECT_EQ(sink_.Take(),
              (std::vector<std::string>{"SetOverallPercent 0", "ThirdNotice", "SecondNotice", "Refresh 1"}));
}

// A presenter that records what the adapter passes on.
class ProgressRecordingPresenter final : public CBaseUI {
public:
    void Refresh() override { calls.push_back("Refresh"); }
    // std::to_string prints six decimals, hence the 0.750000 expected below.
    void SetProgress(double fraction) override { calls.push_back("SetProgress " + std::to_string(fraction)); }
    std::vector<std::string> calls;
};

TEST(TickleImplBaseUI, ForwardsRefreshAndProgressAndDropsTexts) {
    ProgressRecordingPresenter presenter;
    TickleImplBaseUI adapter(&presenter);
    // The tickler covers the upper half of the range, so its own 0.5 becomes 0.5 + 0.5 * 0.5 =
    // 0.75.
    const Tickler half(&adapter, 0.5, 0.5);
    half.Tickle(0.5);
    half.SetStatusText("dropped");
    adapter.Refresh();
    EXPECT_EQ(presenter.calls, (std::vector<std::string>{"SetProgress 0.750000", "Refresh"}));

    // An adapter without a presenter must accept every call and do nothing, so planners need not
    // check for one.
    TickleImplBaseUI none;
    Tickler(&none).Tickle(0.25);
    none.Refresh();
    none.SetStatusText("nothing");
}

TEST(TickleImplBaseUI, PlannerProgressReachesTheSinkThroughThePresenter) {
    ProgressRecordingSink sink;
    CMainUI presenter(&sink);
    // A phase that shows progress has to be set first, because phase 0 would swallow the report.
    presenter.SetPhase(15, 0, nullptr);
    sink.Take();
    TickleImplBaseUI adapter(&presenter);
    // The fraction passes from the tickler through the adapter and presenter to the sink, where
    // 0.25 arrives as position 25. The refresh comes from the presenter, since the adapter adds
    // none of its own.
    Tickler(&adapter).Tickle(0.25);
    EXPECT_EQ(sink.Take(), (std::vector<std::string>{"SetStepPos 25", "Refresh 1"}));
}

} // namespace
