// End-to-end exports through the host's selectors with the real engine library over a simulated DVD
// recorder, one of each road its threads take: the disc image as lsdvd and a strict decode read it, a
// test-only burn that writes nothing, several copies on blank discs, the own dialog, the engine's
// refusal, a cancel during the burn and a full disk, with no temporary file left.
#include "encoder/korvel/tests/RealEngineFixture.h"

namespace korvel_test::real_engine {
namespace {

TEST_F(RealEngineTest, OneCopyIsADiscOfOneTitleWithTheMarkersChaptersAndOneSoundTrack) {
    Export();
    ASSERT_TRUE(fs::exists(Image(1)));
    EXPECT_GT(qorvel::GetRecorderState(adapter_, 0).blocksWritten, 0);
    // A chapter at the start and one at each marker.
    ExpectTheDisc(Image(1));
    EXPECT_TRUE(Leftovers().empty()) << Leftovers().front();
}

TEST_F(RealEngineTest, ATestOnlyBurnWritesNothingAndThreeCopiesFillThreeBlankDiscs) {
    g_disc.burnMode = 1;
    Export();
    EXPECT_EQ(qorvel::GetRecorderState(adapter_, 0).blocksWritten, 0);
    EXPECT_TRUE(Leftovers().empty());

    g_disc = {};
    g_disc.copies = 3;
    // Before each further copy a new blank disc goes in while the prompt is up; until the recorder
    // has settled on it the prompt comes again.
    // (The recorder counts the blocks it wrote across discs.)
    int loaded = 1;
    int32_t blocksAtLoad = qorvel::GetRecorderState(adapter_, 0).blocksWritten;
    win32::SetMessageBoxObserver([this, &loaded, &blocksAtLoad](const win32::MessageBoxCall&) {
        const int32_t blocks = qorvel::GetRecorderState(adapter_, 0).blocksWritten;
        if (blocks > blocksAtLoad && loaded < 3) {
            qorvel::LoadBlankMedium(adapter_, 0, Image(++loaded).string());
            blocksAtLoad = blocks;
        }
    });
    for (int i = 0; i < 6; ++i) win32::QueueMessageBoxAnswer(win32::kIdOk);
    Export();
    EXPECT_EQ(loaded, 3);
    EXPECT_GE(win32::MessageBoxCalls().size(), 2u);
    for (int copy = 1; copy <= 3; ++copy) {
        const std::string xml = LsdvdXml(Image(copy));
        EXPECT_EQ(Count(xml, "<track>"), 1u) << "copy " << copy;
        EXPECT_EQ(Element(xml, "title"), "TRIP") << "copy " << copy;
    }
    EXPECT_TRUE(Leftovers().empty());
}

// The whole road with the module's own dialog over the real engine: the settings selector opens it,
// the user waits for the recorders, picks the system preset and the simulated recorder, asks for
// two copies and burns; the export selector then writes two discs that lsdvd and libdvdread read.
TEST_F(RealEngineTest, TheOwnDialogChoosesAPresetAndTheRecorderAndTwoCopiesAreBurnt) {
    std::string label; // the default label the General page shows
    ChooseInOwnDialog(OnePassPreset(), {.copies = "2", .label = &label, .probePal = true});
    // Before the second copy a blank disc goes in while the prompt is up.
    int loaded = 1;
    win32::SetMessageBoxObserver([this, &loaded](const win32::MessageBoxCall&) {
        if (loaded < 2 && qorvel::GetRecorderState(adapter_, 0).blocksWritten > 0)
            qorvel::LoadBlankMedium(adapter_, 0, Image(++loaded).string());
    });
    for (int i = 0; i < 4; ++i) win32::QueueMessageBoxAnswer(win32::kIdOk);
    Export();
    EXPECT_EQ(loaded, 2);
    EXPECT_NE(label, "");
    // lsdvd prints each space of the volume name as '_'.
    std::replace(label.begin(), label.end(), ' ', '_');
    for (int copy = 1; copy <= 2; ++copy) {
        const std::string xml = LsdvdXml(Image(copy));
        EXPECT_EQ(Count(xml, "<track>"), 1u) << "copy " << copy << xml;
        EXPECT_EQ(Element(xml, "title"), label) << "copy " << copy;
        ExpectNavigation(Image(copy));
    }
    EXPECT_TRUE(Leftovers().empty());
}

// A cancel the user confirms while the second copy burns (pressed while the blank-disc prompt is
// up, so that the engine's first report of that burn finds it): the engine stops before it writes,
// the second disc holds no partial image, the first disc stays whole, the window closes without an
// error and nothing temporary is left.
TEST_F(RealEngineTest, ACancelDuringTheBurnLeavesNoPartialImage) {
    g_disc.copies = 2;
    int32_t blocksOfFirst = -1;
    // The prompt comes again until the recorder has settled on the new disc: OK each time; the
    // question whether to cancel the write: yes.
    win32::SetMessageBoxObserver([this, &blocksOfFirst](const win32::MessageBoxCall& call) {
        if (call.caption != korvel::KorvelText(korvel::kTextInsertBlankCaption)) {
            win32::QueueMessageBoxAnswer(win32::kIdYes);
            return;
        }
        if (blocksOfFirst < 0) {
            blocksOfFirst = qorvel::GetRecorderState(adapter_, 0).blocksWritten;
            qorvel::LoadBlankMedium(adapter_, 0, Image(2).string());
            // The user presses the progress window's Cancel while the prompt is up.
            const win32::Hwnd window = win32::RunningDialog();
            ASSERT_NE(window, 0);
            win32::SendMessageA(win32::GetDlgItem(window, korvel::kIdCancelButton), win32::kBmClick, 0, 0);
        }
        win32::QueueMessageBoxAnswer(win32::kIdOk);
    });
    const std::string shown = ExportShowing();
    ASSERT_GT(blocksOfFirst, 0);
    const std::vector<win32::MessageBoxCall> calls = win32::MessageBoxCalls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.front().caption, korvel::KorvelText(korvel::kTextInsertBlankCaption));
    EXPECT_EQ(calls.back().caption, korvel::KorvelText(korvel::kTextCancelBurnCaption)) << shown;
    EXPECT_EQ(qorvel::GetRecorderState(adapter_, 0).blocksWritten, blocksOfFirst) << shown;
    EXPECT_EQ(fs::file_size(Image(2)), 0u) << shown;
    EXPECT_EQ(shown, "") << "a cancel closes the window without an error";
    EXPECT_EQ(Count(LsdvdXml(Image(1)), "<track>"), 1u);
    EXPECT_TRUE(Leftovers().empty()) << Leftovers().front();
}

// A disk too small for the encoded streams: the progress window ends in the encoder's error, the
// host is not brought down, and no temporary file and nothing of a disc is left.
TEST_F(RealEngineTest, AFullDiskEndsTheExportInAnErrorAndLeavesNothing) {
    UseTheMpegVideoCodec();
    ChooseInOwnDialog(CodecPreset("PAL DVD", true, Tondrel::kAudioCodecMpeg), {});
    std::string shown;
    {
        const win32_test::FileSizeLimit full(64 * 1024);
        shown = ExportShowing();
    }
    EXPECT_NE(shown, "");
    EXPECT_EQ(qorvel::GetRecorderState(adapter_, 0).blocksWritten, 0);
    EXPECT_TRUE(Leftovers().empty()) << Leftovers().front();
}

} // namespace
} // namespace korvel_test::real_engine
