// Tests of Korvel's disc builder against the logging stand-in engine: the project road, failures
// with the engine's texts, progress scaling and cancel, the test write and the copies, and the
// recorder list with its state messages.
#include "encoder/korvel/tests/KorvelFixture.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "outside/win32/files/Drives.h"

namespace korvel_test {
namespace {

using korvel::DiscBuilder;

// The progress the builder reports, as the controller would get it.
class RecordedProgress final : public korvel::BurnProgress {
public:
    // Defaulted equality lets a whole vector of steps be compared in one expectation, so a
    // missing, extra or reordered report fails a test just as a differing number does.
    struct Step {
        int32_t copy, step, position;
        bool operator==(const Step&) const = default;
    };
    void Advance(int32_t copy, int32_t step, int32_t position) override {
        steps.push_back({copy, step, position});
    }
    bool IsCancelled(bool ask) override {
        // The question is recorded before the throw, so a call that ends in the exception still
        // leaves its entry in asked.
        asked.push_back(ask);
        if (throwOnAsk) throw std::runtime_error("window gone");
        return cancel;
    }
    std::vector<Step> steps;
    std::vector<bool> asked;
    bool cancel = false;
    bool throwOnAsk = false;
};

// Each test gets a builder wired to progress_, the drives E: and G: mapped as CD-ROM drives over
// the Temp folder, and a log that can be read from a chosen point. Starting the engine is left to
// the test or to Prepare, because some tests script the engine first.
class DiscBuilderTest : public KorvelTest {
protected:
    void SetUp() override {
        KorvelTest::SetUp();
        // The trailing backslash is part of the value: names such as DVD are appended to it
        // directly.
        korvel::Module().TemporaryFolder = win32::HostPathToDriveC((root_ / "Temp").string()) + "\\";
        win32::DriveConfig cd;
        cd.hostFolder = (root_ / "Temp").string();
        cd.driveType = win32::kDriveCdrom;
        ASSERT_TRUE(win32::MapDrive('E', cd));
        ASSERT_TRUE(win32::MapDrive('G', cd));
        builder_.SetProgress(&progress_);
        // The cancel flag lives outside the builder, so a 1 left by one test would cut short the
        // recorder listing of the next. It is cleared here and again in TearDown.
        korvel::RecorderListCancel() = 0;
    }
    void TearDown() override {
        // The engine is stopped while progress_ still exists. builder_ is declared before
        // progress_ and is therefore destroyed after it, when the progress pointer it was given no
        // longer names a live object.
        builder_.ShutdownEngine();
        win32::UnmapDrive('E');
        win32::UnmapDrive('G');
        korvel::RecorderListCancel() = 0;
        KorvelTest::TearDown();
    }
    // Scripting the engine is not enough, since the builder learns of the recorders only by
    // enumerating them. PrepareProject checks the chosen index against that count, so this belongs
    // between InitializeEngine and PrepareProject.
    void Recorders(const std::vector<FakeRecorder>& recorders) {
        EngineControl<FakeEngineSetRecordersFn>("FakeEngineSetRecorders")(recorders.data(),
                                                                          int32_t(recorders.size()));
        std::vector<korvel::RecorderEntry> list;
        (void)builder_.EnumerateRecorders(list);
    }
    // Makes the named engine export answer this code and text from now on. The tests then expect
    // the builder to return the code unchanged and to give the text in LastErrorText.
    void Fail(const char* name, int32_t code, const std::string& text) {
        EngineControl<FakeEngineFailFn>("FakeEngineFail")(name, code, text.c_str());
    }
    // Sets the fractions that the named export hands to the builder's progress callback, in this
    // order, when it next runs.
    void Progress(const char* name, const std::vector<float>& fractions) {
        EngineControl<FakeEngineProgressFn>("FakeEngineProgress")(name, fractions.data(),
                                                                  int32_t(fractions.size()));
    }
    // Starts the engine, lists one ready recorder and prepares the project with these settings.
    void Prepare(korvel::ExportSettings& settings) {
        // A fatal assertion in a helper leaves only the helper, so after a failed start the
        // calling test still runs on and may report further failures.
        ASSERT_EQ(builder_.InitializeEngine(), 0);
        Recorders({FakeRecorder{}});
        // Only the unset value -1 is replaced, so a test may choose its own recorder beforehand.
        // The index is written back into the caller's settings, hence the non-const reference.
        if (settings.recorderIndex == -1) settings.recorderIndex = 0;
        (void)builder_.PrepareProject(settings);
        ResetLog();
    }
    void ResetLog() {
        // Empties the log only: the scripts set so far stay.
        log0_ = EngineLog();
    }
    // Cuts off as many characters as the log held at the last ResetLog. This relies on the log
    // only growing in between: substr throws std::out_of_range when the log has become shorter
    // than the saved one.
    std::string Log() const { return EngineLog().substr(log0_.size()); }

    DiscBuilder builder_;
    RecordedProgress progress_;
    std::string log0_;
};

// Runs the authoring calls in their working order: project, video with movie, audio, loop. The log
// is compared whole, so an additional engine call or a changed order fails too.
TEST_F(DiscBuilderTest, TheProjectRoadMakesOneMovieThatPlaysFirstWithAudioAndLoop) {
    korvel::ExportSettings settings;
    settings.discLabel = "HOLIDAY";
    settings.copies = 0;
    settings.recorderSpeed = 4;
    ASSERT_EQ(builder_.InitializeEngine(), 0);
    Recorders({FakeRecorder{}});
    settings.recorderIndex = 0;
    ResetLog();
    EXPECT_EQ(builder_.PrepareProject(settings), 1); // the folder was made
    const std::string folder = korvel::Module().TemporaryFolder + "DVD";
    EXPECT_TRUE(fs::is_directory(root_ / "Temp" / "DVD"));
    // The log was marked after the recorder listing, so this exact match also shows that
    // PrepareProject makes no other engine call. The 1 after the folder is the NTSC flag, which
    // becomes 0 for PAL.
    EXPECT_EQ(Log(), "DR_NewDR DVD " + folder + " 1 0 length 260\n");
    EXPECT_EQ(builder_.Copies(), 1); // copies 0 are one copy
    ResetLog();
    EXPECT_EQ(builder_.AddVideoAndMovie("C:\\t\\video.m2v", {}), 0);
    EXPECT_EQ(builder_.AddAudioTrack("C:\\t\\audio.mpa"), 0);
    EXPECT_EQ(builder_.SetLoopPlayback(), 0);
    // Handles link the calls. The import answers SF1, which DR_CreateMovie turns into PGC1, and
    // every later movie call names PGC1. The audio file gets its own handle SF2 before it is
    // joined to the movie. The loop is the movie's end action pointing back to the movie itself.
    EXPECT_EQ(Log(), "DR_AddMediaFile C:\\t\\video.m2v\n"
                     "DR_CreateMovie SF1 0\n"
                     "DR_GetMovieDuration PGC1\n"
                     "DR_SetChapterPoints PGC1 1.2\n" // no chapter times: one at 1.2 s
                     "DR_SetFirstPlay PGC1\n"
                     "DR_AddMediaFile C:\\t\\audio.mpa\n"
                     "DR_AddAudio SF2 0 PGC1 0\n"
                     "DR_SetMovieEndAction PGC1 PGC1\n");
}

TEST_F(DiscBuilderTest, ChapterTimesAndPalGoToTheEngineAsGiven) {
    korvel::ExportSettings settings;
    settings.isPAL = 1;
    ASSERT_EQ(builder_.InitializeEngine(), 0);
    ResetLog();
    (void)builder_.PrepareProject(settings);
    EXPECT_NE(Log().find(" 0 0 length 260\n"), std::string::npos) << Log(); // PAL: NTSC flag 0
    ResetLog();
    // 5.5 and 61.25 have exact binary forms, so the logged text carries no rounding digits.
    EXPECT_EQ(builder_.AddVideoAndMovie("C:\\v.m2v", {0.0, 5.5, 61.25}), 0);
    EXPECT_NE(Log().find("DR_SetChapterPoints PGC1 0 5.5 61.25\n"), std::string::npos) << Log();
}

TEST_F(DiscBuilderTest, NoChosenRecorderAnswersOneAndNoProjectFailsTheImport) {
    korvel::ExportSettings settings;
    settings.recorderIndex = 3; // beyond the recorder count (none listed)
    ASSERT_EQ(builder_.InitializeEngine(), 0);
    EXPECT_EQ(builder_.PrepareProject(settings), 1);
    // An index outside the list is not kept: the builder falls back to -1, its mark for no
    // recorder.
    EXPECT_EQ(builder_.ChosenRecorder(), -1);
    // This builder has neither started the engine nor prepared a project, so the import must
    // answer an error and a text by itself.
    DiscBuilder fresh;
    EXPECT_NE(fresh.AddVideoAndMovie("C:\\v.m2v", {}), 0);
    EXPECT_FALSE(fresh.LastErrorText().empty());
}

// Each row makes one export fail and then calls the builder method that reaches it.
// DR_SetChapterPoints and DR_SetFirstPlay run inside AddVideoAndMovie, so their rows use step 0
// like the import itself.
TEST_F(DiscBuilderTest, EveryFailureEndsWithTheEnginesTextCutToItsBuffer) {
    struct Row {
        const char* export_;
        int32_t code;
        int step; // 0 video, 1 audio, 2 loop
    };
    for (const Row row :
         {Row{"DR_AddMediaFile", -19803, 0}, Row{"DR_SetChapterPoints", -37011, 0},
          Row{"DR_SetFirstPlay", -1, 0}, Row{"DR_AddAudio", -19904, 1}, Row{"DR_SetMovieEndAction", -5, 2}}) {
        // Drops the failure scripted by the row before. With DR_AddMediaFile still refusing, the
        // second row would get -19803 and never reach DR_SetChapterPoints.
        ResetEngine();
        DiscBuilder builder;
        korvel::ExportSettings settings;
        ASSERT_EQ(builder.InitializeEngine(), 0);
        (void)builder.PrepareProject(settings);
        // The earlier steps must succeed first: audio needs the movie made with the video, and the
        // loop row follows both.
        if (row.step >= 1) {
            ASSERT_EQ(builder.AddVideoAndMovie("C:\\v.m2v", {1.0}), 0);
        }
        if (row.step >= 2) {
            ASSERT_EQ(builder.AddAudioTrack("C:\\a.mpa"), 0);
        }
        Fail(row.export_, row.code, std::string(row.export_) + " refused");
        const int32_t r = row.step == 0   ? builder.AddVideoAndMovie("C:\\v.m2v", {1.0})
                          : row.step == 1 ? builder.AddAudioTrack("C:\\a.mpa")
                                          : builder.SetLoopPlayback();
        EXPECT_EQ(r, row.code) << row.export_;
        EXPECT_EQ(builder.LastErrorText(), std::string(row.export_) + " refused");
        builder.ShutdownEngine();
    }
    // The script is set before the engine is initialised and still holds afterwards. The 5000
    // characters exceed the text buffer by far, so the result shows a cut and not an overflow.
    Fail("DR_AddMediaFile", -1, std::string(5000, 'x'));
    korvel::ExportSettings settings;
    ASSERT_EQ(builder_.InitializeEngine(), 0);
    (void)builder_.PrepareProject(settings);
    EXPECT_EQ(builder_.AddVideoAndMovie("C:\\v.m2v", {}), -1);
    EXPECT_EQ(builder_.LastErrorText(), std::string(1022, 'x')); // capacity 1023 less the NUL
}

TEST_F(DiscBuilderTest, AuthoringProgressScalesEachPhaseByFifty) {
    korvel::ExportSettings settings;
    Prepare(settings);
    // PrepareProject leaves the factor at 50, so two phases add up to 100.
    EXPECT_FLOAT_EQ(builder_.ProgressFactor(), 50.0f);
    Progress("DR_AddMediaFile", {0.0f, 0.5f, 1.0f});
    Progress("DR_CreateMovie", {0.25f, 1.0f});
    ASSERT_EQ(builder_.AddVideoAndMovie("C:\\v.m2v", {}), 0);
    // e = trunc(f×50 − q×50 + p×50 + 0.5): 0 reports nothing; f = 1.0 closes a phase.
    using Step = RecordedProgress::Step;
    // Here q is the fraction before this one in the same phase and p the number of closed phases.
    // 0.5 gives trunc(25.5) = 25, and 1.0 gives trunc(50 − 25 + 0.5) = 25 and closes the phase.
    // Then 0.25 gives trunc(12.5 + 50 + 0.5) = 63, and 1.0 gives trunc(50 − 12.5 + 50 + 0.5) = 88.
    EXPECT_EQ(progress_.steps, (std::vector<Step>{{1, 1, 25}, {1, 1, 25}, {1, 1, 63}, {1, 1, 88}}));
    // Five fractions bring five questions: cancel is checked even for the 0 that reports no step.
    EXPECT_EQ(progress_.asked, std::vector<bool>(5, false)); // authoring never asks
}

TEST_F(DiscBuilderTest, FractionsOutsideTheRangeOrNaNAreBroughtIntoIt) {
    korvel::ExportSettings settings;
    Prepare(settings);
    // The range must be enforced before the conversion to an integer, because converting NaN or
    // 1e30 × 50 to int32_t is undefined in C++.
    Progress("DR_AddMediaFile", {std::numeric_limits<float>::quiet_NaN(), -3.0f, 1e30f, 7.0f});
    ASSERT_EQ(builder_.AddVideoAndMovie("C:\\v.m2v", {}), 0);
    using Step = RecordedProgress::Step;
    // NaN: nothing; -3 is 0; 1e30 is 1 (closes phase 1); 7 is 1 again (closes phase 2).
    EXPECT_EQ(progress_.steps, (std::vector<Step>{{1, 1, 50}, {1, 1, 100}}));
}

TEST_F(DiscBuilderTest, CancelAnswersFFAndBurningAsksTheUserFirst) {
    korvel::ExportSettings settings;
    Prepare(settings);
    Progress("DR_AddMediaFile", {0.5f});
    progress_.cancel = true;
    ASSERT_EQ(builder_.AddVideoAndMovie("C:\\v.m2v", {}), 0); // the engine swallows a cancel
    EXPECT_NE(Log().find("DR_AddMediaFile cancelled"), std::string::npos);
    // False means that the user is not to be asked; the burn further down passes true.
    EXPECT_EQ(progress_.asked, std::vector<bool>{false});
    Progress("DR_DirectBuildToDisc", {0.5f});
    progress_.asked.clear();
    ResetLog();
    // The result is 0 although the write was cancelled, so only the engine's log tells the two
    // apart.
    EXPECT_EQ(builder_.BurnCopy(1), 0);
    EXPECT_NE(Log().find("DR_DirectBuildToDisc cancelled"), std::string::npos);
    EXPECT_EQ(progress_.asked, std::vector<bool>{true});
    // A failure inside the burn callback answers 0: the write goes on.
    progress_.throwOnAsk = true;
    ResetLog();
    EXPECT_EQ(builder_.BurnCopy(1), 0);
    // progress_.cancel is still true here. IsCancelled throws before it can return it, and the
    // exception does not come out of BurnCopy.
    EXPECT_EQ(Log().find("cancelled"), std::string::npos) << Log();
}

// The first four rows are burnt and differ only in the kind of disc. The last two are refused, one
// for the state of the device and one for that of the disc, and keep the factor 50 set by
// PrepareProject.
TEST_F(DiscBuilderTest, BurnCopyWritesOnlyAReadyDiscAndPicksTheFactorByDisc) {
    struct Row {
        FakeRecorder recorder;
        int32_t result;
        float factor;
    };
    FakeRecorder blank;
    FakeRecorder formattable5 = blank;
    formattable5.blank = 0;
    formattable5.formattable = 1;
    formattable5.mediaType = 5;
    FakeRecorder erasable = blank;
    erasable.blank = 0;
    erasable.erasable = 1;
    // Neither blank, formattable nor erasable: the disc is still written, with the same factor as
    // a blank one.
    FakeRecorder neither = blank;
    neither.blank = 0;
    FakeRecorder out = blank;
    out.deviceState = 2;
    FakeRecorder full = blank;
    full.mediaState = 6;
    for (const Row& row :
         {Row{blank, 0, 1.6666666f}, Row{formattable5, 0, 2.2222223f}, Row{erasable, 0, 1.3157895f},
          Row{neither, 0, 1.6666666f}, Row{out, 1, 50.0f}, Row{full, 1, 50.0f}}) {
        ResetEngine();
        DiscBuilder builder;
        korvel::ExportSettings settings;
        settings.recorderSpeed = 4;
        ASSERT_EQ(builder.InitializeEngine(), 0);
        // The fixture's Recorders() would enumerate into builder_, so the local builder is given
        // its list by hand.
        EngineControl<FakeEngineSetRecordersFn>("FakeEngineSetRecorders")(&row.recorder, 1);
        std::vector<korvel::RecorderEntry> list;
        (void)builder.EnumerateRecorders(list);
        settings.recorderIndex = 0;
        (void)builder.PrepareProject(settings);
        const size_t before = EngineLog().size();
        EXPECT_EQ(builder.BurnCopy(2), row.result);
        // The floats are compared exactly. The expected values are 100 ÷ 60, 100 ÷ 45 for the
        // formattable disc and 100 ÷ 76 for the erasable one, each rounded to float.
        EXPECT_EQ(builder.ProgressFactor(), row.factor);
        const std::string log = EngineLog().substr(before);
        if (row.result == 0) {
            // The argument 2 does not reach the engine, which is told to write one copy. The
            // number only labels the progress, so several copies take one call each.
            EXPECT_NE(log.find("DR_DirectBuildToDisc  device 0 test 0 speed 4 copies 1 eject 1\n"),
                      std::string::npos)
                << log;
        } else {
            EXPECT_EQ(log.find("DR_DirectBuildToDisc"), std::string::npos) << log;
            EXPECT_EQ(builder.LastErrorText(),
                      "\xC9\xE8\xB1\xB8\xC3\xBB\xD3\xD0\xBE\xCD\xD0\xF7"); // 设备没有就绪
        }
        // The expected ending is 18 characters long. It holds for refused rows as well, so the
        // device is released on every path tested here.
        EXPECT_EQ(log.substr(log.size() - 18), "DR_UnSelectDevice\n");
        builder.ShutdownEngine();
    }
}

TEST_F(DiscBuilderTest, BurnProgressCarriesTheCopyNumber) {
    korvel::ExportSettings settings;
    Prepare(settings);
    // The first 1.0 closes a phase, so the second one counts as the end of the next phase and not
    // as a repeat. The leading 0.0 gives trunc(0.5) = 0 and reports nothing.
    Progress("DR_DirectBuildToDisc", {0.0f, 0.5f, 1.0f, 1.0f});
    ASSERT_EQ(builder_.BurnCopy(3), 0);
    // Factor 100 ÷ 60 on a blank disc: 0.5 gives trunc(0.833 + 0.5) = 1, its closing 1.0
    // trunc(1.667 − 0.833 + 0.5) = 1, the next phase's 1.0 trunc(1.667 + 1.667 + 0.5) = 3.
    using Step = RecordedProgress::Step;
    EXPECT_EQ(progress_.steps, (std::vector<Step>{{3, 1, 1}, {3, 1, 1}, {3, 1, 3}}));
}

TEST_F(DiscBuilderTest, TestWriteSimulatesOnlyWithATestModeAndAlwaysUnselects) {
    korvel::ExportSettings settings;
    settings.recorderSpeed = 2;
    Prepare(settings);
    EXPECT_EQ(builder_.TestWrite(), 0);
    // Test mode is switched off before the device is released, so it cannot carry over into a real
    // copy. Unlike BurnCopy, the simulation does not eject the disc.
    EXPECT_EQ(Log(), "DR_SelectDevice 0\nDR_SetMediaInTest 1\n"
                     "DR_DirectBuildToDisc  device 0 test 1 speed 2 copies 1 eject 0\n"
                     "DR_SetMediaInTest 0\nDR_UnSelectDevice\n");
    EXPECT_FLOAT_EQ(builder_.ProgressFactor(), 100.0f / 60.0f);
    FakeRecorder noTest;
    noTest.hasTestMode = 0;
    Recorders({noTest});
    ResetLog();
    // Without a test mode the answer is still 0, so the result does not tell whether anything was
    // simulated. RecorderHasTestMode does.
    EXPECT_EQ(builder_.TestWrite(), 0);
    EXPECT_EQ(Log(), "DR_SelectDevice 0\nDR_UnSelectDevice\n");
    EXPECT_FALSE(builder_.RecorderHasTestMode());
}

TEST_F(DiscBuilderTest, TheRecorderListKeepsDvdWritersWithAKnownDriveLetter) {
    FakeRecorder ready;
    FakeRecorder reader = ready;
    reader.canBurnDVD = 0;
    FakeRecorder unmapped = ready;
    std::strcpy(unmapped.driveLetter, "F:");
    FakeRecorder longLetter = ready;
    // E: is a mapped drive, so only the three-character form keeps this recorder out of the list.
    std::strcpy(longLetter.driveLetter, "E:\\");
    FakeRecorder wide = ready;
    std::strcpy(wide.driveLetter, "G:");
    std::memset(wide.vendor, 'V', 299); // fills the 255-byte buffer
    wide.vendor[299] = '\0';
    std::vector<FakeRecorder> recorders{ready, reader, unmapped, longLetter, wide};
    EngineControl<FakeEngineSetRecordersFn>("FakeEngineSetRecorders")(recorders.data(), 5);
    ASSERT_EQ(builder_.InitializeEngine(), 0);
    std::vector<korvel::RecorderEntry> list;
    EXPECT_EQ(builder_.EnumerateRecorders(list), 0);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].index, 0);
    EXPECT_EQ(list[1].index, 4); // indexes keep their gaps
    EXPECT_EQ(list[0].displayName, "E:\\QORVEL DVD-R SIM");
    EXPECT_EQ(list[1].displayName, "G:\\" + std::string(254, 'V') + " DVD-R SIM");
    // 2295104 ÷ 512 is 4482.5, so the capacity keeps its fraction.
    EXPECT_DOUBLE_EQ(list[0].capacity, 2295104.0 / 512);
    EXPECT_EQ(builder_.Recorders().size(), 2u);
    // Lookup goes by the engine's index and not by the position in the list: 4 finds the second
    // entry, while 1 is the reader that was left out and gives an empty name.
    EXPECT_EQ(builder_.RecorderDisplayName(4), list[1].displayName);
    EXPECT_EQ(builder_.RecorderDisplayName(1), "");
    // No chosen recorder: 2063 and 4072 MB.
    EXPECT_EQ(builder_.RecorderStateText(), "\xC3\xBB\xD3\xD0\xD5\xD2\xB5\xBD"); // 没有找到
    EXPECT_DOUBLE_EQ(builder_.RecorderCapacity(), 4072.0);
    builder_.ChooseRecorder(0);
    EXPECT_EQ(builder_.RecorderStateText(), "\xBE\xCD\xD0\xF7"); // 就绪
    // The disc is taken out: the refreshed state reads so.
    recorders[0].deviceState = 2;
    // The changed recorder is handed to the engine first, because the refresh reads the state from
    // there.
    EngineControl<FakeEngineSetRecordersFn>("FakeEngineSetRecorders")(recorders.data(), 5);
    builder_.RefreshRecorderState(0);
    EXPECT_EQ(builder_.RecorderStateText(), korvel::KorvelText(2051));
}

TEST_F(DiscBuilderTest, TheCancelByteStopsBetweenRecorders) {
    std::vector<FakeRecorder> recorders(3);
    EngineControl<FakeEngineSetRecordersFn>("FakeEngineSetRecorders")(recorders.data(), 3);
    ASSERT_EQ(builder_.InitializeEngine(), 0);
    korvel::RecorderListCancel() = 1;
    ResetLog();
    std::vector<korvel::RecorderEntry> list;
    // The flag is set before the call, yet one recorder is listed: it is looked at after each
    // recorder, not before the first. The answer 1 marks the stop, and the entry gathered so far
    // is kept.
    EXPECT_EQ(builder_.EnumerateRecorders(list), 1);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(Log(), "DR_CountDevices\nDR_SelectDevice 0\nDR_UnSelectDevice\n");
}

TEST(RecorderStates, TheTableGivesEachStateItsMessage) {
    struct Row {
        int32_t device, media, type;
        uint32_t text;
    };
    // The device state decides alone, except for 5, where the media state decides. The media type
    // counts only for media state 12: type 3 gives 2059 and type 6 gives 2057. Values unknown at
    // any of these levels end at 2049.
    for (const Row row :
         {Row{0, 0, 0, 2050},   Row{1, 12, 3, 2050}, Row{2, 0, 0, 2051},   Row{3, 0, 0, 2052},
          Row{4, 0, 0, 2053},   Row{5, 0, 0, 2050},  Row{5, 11, 0, 2050},  Row{5, 13, 0, 2050},
          Row{5, 1, 0, 2054},   Row{5, 10, 0, 2054}, Row{5, 5, 0, 2055},   Row{5, 6, 0, 2056},
          Row{5, 7, 0, 2057},   Row{5, 9, 0, 2057},  Row{5, 8, 0, 2058},   Row{5, 12, 1, 2059},
          Row{5, 12, 3, 2059},  Row{5, 12, 5, 2059}, Row{5, 12, 6, 2057},  Row{5, 12, 7, 2057},
          Row{5, 12, 12, 2057}, Row{5, 12, 0, 2049}, Row{5, 12, 13, 2049}, Row{5, 14, 3, 2049},
          Row{5, -1, 3, 2049},  Row{6, 0, 0, 2060},  Row{7, 0, 0, 2061},   Row{8, 0, 0, 2062},
          Row{9, 0, 0, 2049},   Row{-1, 0, 0, 2049}}) {
        EXPECT_EQ(korvel::RecorderStateString(row.device, row.media, row.type), row.text)
            << row.device << " " << row.media << " " << row.type;
    }
    // The stored texts: 2055 "光盘记录面放反." and 2057 "不兼容的光盘." in code page 936.
    ASSERT_TRUE(win32::SetAnsiCodePage(936));
    EXPECT_EQ(korvel::KorvelText(2055), "\xB9\xE2\xC5\xCC\xBC\xC7\xC2\xBC\xC3\xE6\xB7\xC5\xB7\xB4.");
    EXPECT_EQ(korvel::KorvelText(2057), "\xB2\xBB\xBC\xE6\xC8\xDD\xB5\xC4\xB9\xE2\xC5\xCC.");
    // Put back by hand, since this plain TEST has no fixture to restore the code page for later
    // tests.
    win32::SetAnsiCodePage(1252);
}

} // namespace
} // namespace korvel_test
