// Tests of the export-settings selector on the test host: the blob it leaves, the old blob freed,
// the host's file callback and the dialogs' cancels.

#include "encoder/sarnel/ExportRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "encoder/sarnel/EncodeJob.h"
#include "encoder/sarnel/SarnelModule.h"
#include "encoder/sarnel/SettingsBlob.h"
#include "encoder/sarnel/tests/SarnelFixture.h"
#include "outside/encoder-framework/ConfigManagers.h"
#include "outside/host/Ivrane.h"
#include "outside/host/TestHost.h"
#include "outside/win32-ui/FileDialogs.h"
#include "outside/win32-ui/MessageBox.h"

namespace {

namespace fs = std::filesystem;

// Runs the export-settings selector against a fake host, with both dialogs' answers queued
// beforehand. SetUp writes one preset file and starts a host; each test then queues answers, calls
// Run and looks at three results: the returned code, the blob in the compile record and the host's
// journal. The blob belongs to the test once Run returns, so the fixture disposes of it before it
// drops the host. Dialog queues and the module's suite pointer outlive a single test and are
// cleared around each one.
class SarnelExportSettings : public sarnel_test::AppDataTest {
protected:
    void SetUp() override {
        AppDataTest::SetUp();
        Tondrel::ClearOptionsDialogAnswers();
        win32::ResetFileDialogs();
        // An ofstream does not create missing folders, and its state goes unchecked below, so the
        // folder has to exist first.
        fs::create_directories(Folder() / "Sarnel" / "Presets");
        preset_ = sarnel_test::PcmPreset();
        preset_.name = "Disc";
        const std::vector<uint8_t> bytes = sarnel_test::StoredPreset(preset_);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the selector runs. Binary mode keeps bytes of value 10 from being widened on Windows.
        std::ofstream(Folder() / "Sarnel" / "Presets" / "Disc.preset", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        host::TestHostConfig config;
        config.wholeRange = {12, 340};
        config.outputFileName = "C:\\Temp\\before.mpg";
        Start(config);
    }
    void TearDown() override {
        // The block is reached through the host's own compile record, so it must be released
        // before the host goes.
        if (host_ != nullptr) host::MqDisposePtr(host_->Compile().settingsBlock);
        host_.reset();
        Tondrel::ClearOptionsDialogAnswers();
        win32::ResetFileDialogs();
        sarnel::Module().settingsSuite = nullptr;
        AppDataTest::TearDown();
    }
    void Start(const host::TestHostConfig& config) {
        if (host_ != nullptr) host::MqDisposePtr(host_->Compile().settingsBlock);
        // Assigning alone would build the new host while the old one still lived; the reset keeps
        // them from overlapping.
        host_.reset();
        host_ = std::make_unique<host::TestHost>(config);
    }
    // The user's answers of one selector call: the options dialog's, then the save dialog's.
    static void Answer(bool accept, const std::string& path) {
        // Both answers are queued even when accept is false. The save dialog's answer then stays
        // unused until the file dialogs are reset.
        Tondrel::QueueOptionsDialogAnswer({u"MPEG2-DVD", u"Disc", accept});
        win32::QueueFileDialogAnswer(path.empty() ? win32::FileDialogAnswer::Cancel()
                                                  : win32::FileDialogAnswer::ChooseFile(path));
    }
    int32_t Run() { return sarnel::RunExportSettings(*host_->Parms(), host_->Compile()); }
    // Fetch this again after each Run: the next call frees the block an earlier pointer refers to.
    const uint8_t* Blob() const { return static_cast<const uint8_t*>(host_->Compile().settingsBlock); }

    Tondrel::Preset preset_;
    std::unique_ptr<host::TestHost> host_;
};

TEST_F(SarnelExportSettings, TheChoicesLeaveABlobAndTheFileName) {
    Answer(true, "C:\\out\\movie.mpg");
    ASSERT_EQ(Run(), 0);
    const uint8_t* blob = Blob();
    ASSERT_NE(blob, nullptr);
    const std::vector<uint8_t> preset = sarnel_test::StoredPreset(preset_);
    EXPECT_EQ(sarnel::BlobPath(blob), "C:\\out\\movie.mpg");
    // The next field starts at byte 2, so a four-byte read at 0 overlaps it; the mask keeps the
    // two bytes that belong here.
    EXPECT_EQ(sarnel::BlobI32(blob, 0) & 0xFFFF, 0);
    EXPECT_EQ(sarnel::BlobI32(blob, 2), 0);
    EXPECT_EQ(sarnel::BlobI32(blob, 264), 0);
    // 12 and 340 are the wholeRange that SetUp gave the host.
    EXPECT_EQ(sarnel::BlobI32(blob, 268), 12);
    EXPECT_EQ(sarnel::BlobI32(blob, 272), 340);
    EXPECT_EQ(sarnel::BlobI32(blob, 276), int32_t(preset.size()));
    EXPECT_EQ(std::vector<uint8_t>(blob + 280, blob + 280 + preset.size()), preset);
    EXPECT_EQ(std::string(host_->Compile().outputFileName), "C:\\out\\movie.mpg");
    EXPECT_EQ(host_->Journal().acceptedFiles, (std::vector<std::string>{"C:\\out\\movie.mpg"}));
    // The job saved the chosen names.
    host::CompileRecord compile{};
    // This record is zeroed and unconnected to host_, so the names can come only from what the
    // earlier job stored.
    sarnel::EncodeJob next(&compile);
    EXPECT_EQ(next.Names().format, u"MPEG2-DVD");
    EXPECT_EQ(next.Names().preset, u"Disc");
}

TEST_F(SarnelExportSettings, ASecondCallFreesTheFirstBlob) {
    // Counts are compared with this starting value, since the host may hold pointers of its own.
    const uint32_t before = host::LiveHostPointers();
    Answer(true, "C:\\out\\one.mpg");
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(host::LiveHostPointers(), before + 1);
    Answer(true, "C:\\out\\two.mpg");
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(host::LiveHostPointers(), before + 1); // the first was freed before the second was made
    EXPECT_EQ(sarnel::BlobPath(Blob()), "C:\\out\\two.mpg");
    // A cancel after a blob leaves none.
    Answer(false, "");
    EXPECT_EQ(Run(), 2);
    EXPECT_EQ(Blob(), nullptr);
    EXPECT_EQ(host::LiveHostPointers(), before);
}

TEST_F(SarnelExportSettings, ARefusedFileLeavesNoBlobAndNoFileName) {
    host::TestHostConfig config;
    config.outputFileName = "C:\\Temp\\before.mpg";
    // The callback's 5 is not passed on: the selector answers 18.
    config.fileCallbackAnswer = 5;
    Start(config);
    Answer(true, "C:\\out\\movie.mpg");
    EXPECT_EQ(Run(), 18);
    EXPECT_EQ(Blob(), nullptr);
    EXPECT_EQ(std::string(host_->Compile().outputFileName), "C:\\Temp\\before.mpg");
    EXPECT_EQ(host_->Journal().offeredFiles, (std::vector<std::string>{"C:\\out\\movie.mpg"}));
    EXPECT_TRUE(host_->Journal().acceptedFiles.empty());
}

TEST_F(SarnelExportSettings, EitherDialogsCancelAnswersTwo) {
    Answer(false, "C:\\out\\movie.mpg"); // the options dialog cancelled: no save dialog shown
    EXPECT_EQ(Run(), 2);
    EXPECT_TRUE(win32::FileDialogCalls().empty());
    // Drops the unused movie.mpg answer from the first half, which the next save dialog would
    // otherwise receive in place of the cancel.
    win32::ResetFileDialogs();
    Answer(true, ""); // the save dialog cancelled
    EXPECT_EQ(Run(), 2);
    EXPECT_EQ(win32::FileDialogCalls().size(), 1u);
    EXPECT_EQ(Blob(), nullptr);
    EXPECT_TRUE(host_->Journal().offeredFiles.empty());
    EXPECT_EQ(std::string(host_->Compile().outputFileName), "C:\\Temp\\before.mpg");
}

} // namespace
