// Tests of the save dialog: the path and file-name rules with their suggestions, the filter, and
// the loop over the user-interface stand-in's scripted answers with the messages it shows.
#include "encoder/sarnel/SaveDialog.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ios>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "encoder/sarnel/EncodeJob.h"
#include "encoder/sarnel/tests/SarnelFixture.h"
#include "outside/encoder-framework/ConfigManagers.h"
#include "outside/encoder-framework/Ports.h"
#include "outside/encoder-framework/Presets.h"
#include "outside/encoder-framework/PushEncoder.h"
#include "outside/host/HostRecords.h"
#include "outside/win32-ui/FileDialogs.h"
#include "outside/win32-ui/MessageBox.h"

namespace {

// Each text with its zero byte, and the empty text that closes the list.
const std::string kDvdFilter("MPEG2-DVD(*.mpg)\0*.mpg\0\0", sizeof "MPEG2-DVD(*.mpg)\0*.mpg\0\0" - 1);
// The length is passed because a string built from the literal alone would end at its first zero
// byte. sizeof also counts the literal's own terminator, hence the minus 1: 21 - 1 = 20 bytes
// here.
const std::string kAllFilesFilter("All Files(*.*)\0*.*\0\0", sizeof "All Files(*.*)\0*.*\0\0" - 1);

// A path of n characters: the folder C:\out\, then x's and the extension.
std::string PathOf(size_t n, const std::string& extension) {
    // The folder takes 7 characters, so 240 with "mpg" means 229 x's and a tail of 4. n must not
    // be less than folder and tail together, or the unsigned subtraction wraps.
    const std::string folder = "C:\\out\\";
    const std::string tail = extension.empty() ? "" : "." + extension;
    return folder + std::string(n - folder.size() - tail.size(), 'x') + tail;
}

// A path may have up to 239 characters. A name, counted with its extension, must stay below the
// writer's limit: with 8, "abc.mpg" (7) passes and "abcd.mpg" (8) does not. The suggested name
// comes without its extension and leaves room for it: 8 - 1 - 4 = 3 characters.
TEST(SarnelSavePath, LongPathsAndNamesAreRefusedWithAShorterSuggestion) {
    const struct {
        const char* name;
        std::string path;
        std::optional<uint32_t> limit;
        int32_t message;
        std::string suggestion;
    } rows[] = {
        {"239 characters", PathOf(239, "mpg"), std::nullopt, 0, ""},
        {"240 characters", PathOf(240, "mpg"), std::nullopt, 11009, PathOf(239, "mpg")},
        {"300 characters", PathOf(300, "mpg"), std::nullopt, 11009,
         PathOf(300, "mpg").substr(0, 235) + ".mpg"},
        {"300 characters without an extension", PathOf(300, ""), std::nullopt, 11009,
         PathOf(300, "").substr(0, 239)},
        {"a name over the limit", "C:\\out\\abcdefghij.mpg", 8u, 11010, "C:\\out\\abc"},
        {"a name of the limit", "C:\\out\\abcd.mpg", 8u, 11010, "C:\\out\\abc"},
        {"a name under the limit", "C:\\out\\abc.mpg", 8u, 0, ""},
        {"no backslash", "abcdefghij.mpg", 8u, 0, ""},
        {"no limit", "C:\\out\\" + std::string(200, 'n') + ".mpg", std::nullopt, 0, ""},
        // A limit no longer than the extension keeps one character of the name.
        {"a limit of the extension", "C:\\out\\abcdefghij.mpg", 3u, 11010, "C:\\out\\a"},
        // Too long a path whose name is over the limit too: cut for both, one message.
        {"both", "C:\\" + std::string(300, 'p'), 8u, 11009, "C:\\ppp"},
    };
    for (const auto& row : rows) {
        // The extension passed is "mpg" in each row. A path that does not end in it is simply cut
        // to 239 characters, while one that does is cut to 235 and gets ".mpg" back.
        const sarnel::PathVerdict verdict = sarnel::CheckChosenPath(row.path, "mpg", row.limit);
        EXPECT_EQ(verdict.message, row.message) << row.name;
        if (row.message != 0) {
            EXPECT_EQ(verdict.suggestion, row.suggestion) << row.name;
        }
        // The suggestion is offered in the next dialog, so it has to pass the path rule itself.
        if (row.message == 11009) {
            EXPECT_LE(verdict.suggestion.size(), 239u) << row.name;
        }
    }
}

class SarnelSaveDialog : public sarnel_test::AppDataTest {
protected:
    void SetUp() override {
        AppDataTest::SetUp();
        win32::ResetFileDialogs();
        win32::ResetMessageBoxes();
        job_ = std::make_unique<sarnel::EncodeJob>(&compile_);
        const std::vector<uint8_t> preset = sarnel_test::StoredPreset(sarnel_test::PcmPreset());
        ASSERT_EQ(job_->LoadPresetBytes(int32_t(preset.size()), preset.data()), 0u);
        job_->Names().format = u"MPEG2-DVD";
        job_->Extension() = u"mpg";
    }
    void TearDown() override {
        // The job goes first, while its compile record, the folder and "APPDATA" are still there.
        job_.reset();
        win32::ResetFileDialogs();
        win32::ResetMessageBoxes();
        AppDataTest::TearDown();
    }
    // Makes the encoder answer the query 0x1000000 with four bytes holding the limit, which
    // ChooseOutputFile then applies to the file name.
    void Limit(uint32_t limit) {
        Tondrel::CPushEncoder::ScriptedCaps caps;
        caps.answer.resize(4);
        std::memcpy(caps.answer.data(), &limit, 4);
        job_->Encoder()->ScriptInputCaps(0x1000000, caps);
    }
    // Declared before job_, which is given its address, so that it is destroyed after it.
    host::CompileRecord compile_{};
    std::unique_ptr<sarnel::EncodeJob> job_;
};

// Both the format and the extension are needed: with either one empty the filter falls back to all
// files.
TEST_F(SarnelSaveDialog, TheFilterNamesTheFormatOrAllFiles) {
    EXPECT_EQ(job_->BuildFileFilter(), kDvdFilter);
    job_->Extension().clear();
    EXPECT_EQ(job_->BuildFileFilter(), kAllFilesFilter);
    job_->Extension() = u"mpg";
    job_->Names().format.clear();
    EXPECT_EQ(job_->BuildFileFilter(), kAllFilesFilter);
}

TEST_F(SarnelSaveDialog, ANameOverTheWritersLimitIsOfferedAgainShortened) {
    Limit(8);
    // The first name has 14 characters and is refused, so the loop shows a second dialog and needs
    // a second answer; the 7 characters of "abc.mpg" pass.
    win32::QueueFileDialogAnswer(win32::FileDialogAnswer::ChooseFile("C:\\out\\abcdefghij.mpg"));
    win32::QueueFileDialogAnswer(win32::FileDialogAnswer::ChooseFile("C:\\out\\abc.mpg"));
    ASSERT_EQ(job_->ChooseOutputFile(), 0);
    EXPECT_EQ(job_->ChosenPath(), "C:\\out\\abc.mpg");
    const std::vector<win32::FileDialogCall> calls = win32::FileDialogCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[0].save);
    EXPECT_EQ(calls[0].structSize, 88u);
    EXPECT_EQ(calls[0].title, "Save File");
    EXPECT_EQ(calls[0].flags, 0x8C8C66u);
    EXPECT_EQ(calls[0].defExt, "mpg");
    EXPECT_EQ(calls[0].filterBytes, kDvdFilter);
    // The buffer is larger than the longest accepted path, so a path of 240 characters still
    // reaches the job's own check and message.
    EXPECT_EQ(calls[0].maxFile, 290u);
    EXPECT_EQ(calls[0].initialFile, "");
    // The suggestion has no extension; the dialog's default extension makes it "abc.mpg" again.
    EXPECT_EQ(calls[1].initialFile, "C:\\out\\abc");
    const std::vector<win32::MessageBoxCall> boxes = win32::MessageBoxCalls();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].text, "The selected format requires a filename less than 8 characters in length.");
    // The mask keeps the icon bits of the style and drops the button bits.
    EXPECT_EQ(boxes[0].style & 0xF0u, win32::kMbIconStop);
}

TEST_F(SarnelSaveDialog, ACancelKeepsThePathAndLimitsOfAnyOrNoneAcceptEveryName) {
    Limit(0x40000000);
    const std::string longName = "C:\\out\\" + std::string(100, 'n') + ".mpg";
    win32::QueueFileDialogAnswer(win32::FileDialogAnswer::ChooseFile(longName));
    ASSERT_EQ(job_->ChooseOutputFile(), 0);
    EXPECT_EQ(job_->ChosenPath(), longName);
    // The first answer is refused with a message and the dialog comes back; the cancel then ends
    // the loop with 1. The path is replaced only when a choice is accepted.
    win32::QueueFileDialogAnswer(win32::FileDialogAnswer::ChooseFile(PathOf(240, "mpg")));
    win32::QueueFileDialogAnswer(win32::FileDialogAnswer::Cancel());
    EXPECT_EQ(job_->ChooseOutputFile(), 1);
    EXPECT_EQ(job_->ChosenPath(), longName); // left as it was
    ASSERT_EQ(win32::MessageBoxCalls().size(), 1u);
    EXPECT_EQ(win32::MessageBoxCalls()[0].text, "File path needs to be less than 240 characters.");
    // A limit of 0 is taken as none.
    Limit(0);
    // Taken literally, a limit of 0 would refuse even the 5 characters of "a.mpg".
    win32::QueueFileDialogAnswer(win32::FileDialogAnswer::ChooseFile("C:\\out\\a.mpg"));
    EXPECT_EQ(job_->ChooseOutputFile(), 0);
}

} // namespace

namespace {

TEST_F(SarnelSaveDialog, TheRangeListIsSetUpAndItsChoiceStaysAfterACancel) {
    win32::FileDialogAnswer answer = win32::FileDialogAnswer::Cancel();
    // The hook messages play while the dialog is open, so the selection reaches the job although
    // the dialog ends in a cancel.
    answer.hookMessages = {win32::HookMessage::InitDone(), win32::HookMessage::Select(sarnel::kRangeList, 1)};
    win32::QueueFileDialogAnswer(answer);
    EXPECT_EQ(job_->ChooseOutputFile(), 1);
    EXPECT_EQ(job_->ExportRange(), 1);
    EXPECT_EQ(job_->ChosenPath(), "");
    std::vector<win32::FileDialogCall> calls = win32::FileDialogCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].flags, 0x8C8C66u);
    ASSERT_EQ(calls[0].templateControls.size(), 3u);
    const win32::FileDialogCall::Control& list = calls[0].templateControls[1];
    const win32::FileDialogCall::Control& button = calls[0].templateControls[2];
    EXPECT_EQ(list.items, (std::vector<std::string>{"Entire Sequence", "Work Area"}));
    EXPECT_EQ(list.selection, 1);
    // The stand-in's dialog: OK 470,330-545,353, Cancel 470,360-545,383, the file-type list
    // 100,360-440,382, the template at 0,392 made as wide as the dialog (560).
    EXPECT_EQ(calls[0].templateRect.right - calls[0].templateRect.left, 560);
    // The space between OK and Cancel, 7, is reused as the distance between the placed controls.
    const int32_t gap = 360 - 353;
    EXPECT_EQ(button.rect.left, 470);
    EXPECT_EQ(button.rect.right, 545);
    // Subtracting 392 turns dialog coordinates into the template's own: 383 + 7 - 392 = -2, just
    // above its top edge. The list below gets 382 + 14 - 392 = 4.
    EXPECT_EQ(button.rect.top, 383 + gap - 392);
    EXPECT_EQ(button.rect.bottom - button.rect.top, 23); // OK's height
    EXPECT_EQ(list.rect.left, 100);
    EXPECT_EQ(list.rect.right, 440);
    EXPECT_EQ(list.rect.top, 382 + 2 * gap - 392);
    EXPECT_EQ(list.rect.bottom - list.rect.top, 22);

    // A clip offers its own entries, with the job's range selected; a new size places them again.
    compile_.clipFlag = 1;
    // Drops the first dialog's record so that the next one is again calls[0].
    win32::ResetFileDialogs();
    // The answer is still a cancel. No selection is sent this time, so the 1 found in the list
    // comes from the range the job kept.
    answer.hookMessages = {win32::HookMessage::Size(700, 500)};
    win32::QueueFileDialogAnswer(answer);
    EXPECT_EQ(job_->ChooseOutputFile(), 1);
    calls = win32::FileDialogCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].templateControls[1].items, (std::vector<std::string>{"Entire Clip", "In to Out"}));
    EXPECT_EQ(calls[0].templateControls[1].selection, 1);
    EXPECT_EQ(calls[0].templateRect.right - calls[0].templateRect.left, 700);
}

TEST_F(SarnelSaveDialog, TheSettingsButtonRunsTheOptionsDialog) {
    std::filesystem::create_directories(Folder() / "Sarnel" / "Presets");
    // The name differs from the "pcm" preset loaded in SetUp, so the bytes compared at the end
    // show which of the two the job holds.
    Tondrel::Preset preset = sarnel_test::PcmPreset();
    preset.name = "Disc";
    const std::vector<uint8_t> bytes = sarnel_test::StoredPreset(preset);
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the options dialog names it.
    std::ofstream(Folder() / "Sarnel" / "Presets" / "Disc.preset", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    Tondrel::ClearOptionsDialogAnswers();
    Tondrel::QueueOptionsDialogAnswer({u"MPEG1", u"Disc", true});
    win32::FileDialogAnswer answer = win32::FileDialogAnswer::ChooseFile("C:\\out\\movie.mpg");
    // The click comes before the file is chosen, so one call of ChooseOutputFile changes the
    // format, the preset and the path.
    answer.hookMessages = {win32::HookMessage::Click(sarnel::kSettingsButton)};
    win32::QueueFileDialogAnswer(answer);
    EXPECT_EQ(job_->ChooseOutputFile(), 0);
    EXPECT_EQ(job_->ChosenPath(), "C:\\out\\movie.mpg");
    EXPECT_EQ(job_->Names().format, u"MPEG1");
    EXPECT_EQ(job_->Names().preset, u"Disc");
    EXPECT_EQ(job_->PresetBytes(), bytes);
    Tondrel::ClearOptionsDialogAnswers();
}

} // namespace
