// Tests of the DV exporter Rosvane as the second interface's host loads and drives it: its entry, its
// check of the output description, and its settings page with and without the DV encoder's RGB-219 mode.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "media/exporters/rosvane/DvSettingsPage.h"
#include "media/exporters/rosvane/RosvaneExporter.h"
#include "media/exporters/tests/ZpiPlugin.h"
#include "media/exporters/zpi/ZpiRecords.h"
#include "outside/dshow/DvEncoder.h"
#include "outside/vfw/tests/VfwMedia.h"
#include "outside/win32-ui/FileDialogs.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32-ui/Windows.h"
#include "outside/win32/Modules.h"
#include "outside/win32/files/Drives.h"

namespace rosvane_tests {
namespace {

using namespace zpi;
using namespace zpitest;

int32_t NoVideo(intptr_t, ZPIFrameRecord*) {
    return 2;
}
int32_t NoAudio(intptr_t, ZPIAudioRecord*) {
    return 2;
}

class RosvaneTest : public zpitest::ZpiPluginTest {
protected:
    static void SetUpTestSuite() { LoadPlugin(PLUGIN_ROSVANE); }
    void SetUp() override {
        win32::ResetMessageBoxes();
        win32::ResetFileDialogs();
        PageNotices().clear();
        object_ = NewExporter();
    }
    void TearDown() override {
        EXPECT_EQ(execute_(object_, ZPICmd_Release, 0, nullptr), kZpiOk);
        dshow::SetDvEncoderRgb219(false);
        win32::ResetMessageBoxes();
        win32::ResetFileDialogs();
    }
    // The exporter of the deliverable (the same class as the tests').
    rosvane::RosvaneExporter& Exporter() { return *reinterpret_cast<rosvane::RosvaneExporter*>(object_); }
    // The box's own visible flag (the host's window is not shown).
    static bool Shown(win32::Hwnd page) {
        return (win32::GetWindowLongPtrA(win32::GetDlgItem(page, rosvane::kIdRgb219), win32::kGwlStyle) &
                win32::kWsVisible) != 0;
    }
    static bool Checked(win32::Hwnd page) {
        return win32::SendDlgItemMessageA(page, rosvane::kIdRgb219, win32::kBmGetCheck, 0, 0) ==
               static_cast<win32::LResult>(win32::kBstChecked);
    }
    static void Click(win32::Hwnd page, bool check) {
        win32::SendDlgItemMessageA(page, rosvane::kIdRgb219, win32::kBmSetCheck,
                                   check ? win32::kBstChecked : win32::kBstUnchecked, 0);
        win32::SendMessageA(page, win32::kWmCommand, rosvane::kIdRgb219,
                            static_cast<win32::LParam>(win32::GetDlgItem(page, rosvane::kIdRgb219)));
    }

    uintptr_t object_ = 0;
};

TEST_F(RosvaneTest, TakesOnlyTheTwoDvFormatsInEitherFieldOrder) {
    char name[64], kind[64], description[64];
    ZPIEntryStrings strings{sizeof name, name, sizeof kind, kind, sizeof description, description};
    ASSERT_EQ(execute_(1, ZPICmd_GetEntryStrings, 0, &strings), kZpiOk);
    EXPECT_STREQ(name, "Microsoft DV");
    EXPECT_STREQ(kind, "Exporter");
    EXPECT_STREQ(description, "Exports to the Video for Windows (DV) file format.");

    const std::string fieldOrder =
        "Only 'Upper First' and 'Lower First' frame modes are supported by this exporter.\n";
    const std::string rate = "The configured frame rate is not supported by this exporter.\n";
    const std::string size = "The configured frame size is not supported for this exporter!\n";
    struct Row {
        int32_t fieldOrder, width, height, scale, duration;
        int32_t answer;
        std::string text; // empty: no message
        int32_t dvFormat;
    };
    const Row rows[] = {
        {1, 720, 480, 30000, 1001, kZpiOk, "", 2000},
        {2, 720, 480, 60000, 2002, kZpiOk, "", 2000}, // the same rate in double precision
        {2, 720, 576, 25, 1, kZpiOk, "", 2001},
        {1, 720, 576, 50, 2, kZpiOk, "", 2001},
        // The field order is looked at before the rate.
        {0, 720, 480, 2997, 100, kZpiUnsupported, fieldOrder, 0},
        {3, 720, 480, 30000, 1001, kZpiUnsupported, fieldOrder, 0},
        {1, 720, 480, 2997, 100, kZpiUnsupported, rate, 0},
        {1, 720, 480, 30, 1, kZpiUnsupported, rate, 0},
        {1, 720, 480, 25, 0, kZpiUnsupported, rate, 0},
        {1, 720, 480, 25, 1, kZpiUnsupported, size + "(720x480)", 0},
        {2, 720, 576, 30000, 1001, kZpiUnsupported, size + "(720x576)", 0},
        {2, 856, 480, 30000, 1001, kZpiUnsupported, size + "(856x480)", 0},
    };
    for (const Row& row : rows) {
        win32::ResetMessageBoxes();
        const uintptr_t object = NewExporter();
        ZPIOutputRecord record;
        record.size = sizeof record;
        record.desc.width = row.width;
        record.desc.height = row.height;
        record.desc.fieldOrder = row.fieldOrder;
        record.desc.timeScale = row.scale;
        record.desc.frameDuration = row.duration;
        record.desc.frameCount = 10;
        const std::string label = std::to_string(row.fieldOrder) + " " + std::to_string(row.width) + "x" +
                                  std::to_string(row.height) + " " + std::to_string(row.scale) + "/" +
                                  std::to_string(row.duration);
        EXPECT_EQ(execute_(object, ZPICmd_SetOutput, 0, &record), row.answer) << label;
        EXPECT_EQ(MessageTexts(),
                  row.text.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.text})
            << label;
        if (row.answer == kZpiOk) {
            EXPECT_EQ(reinterpret_cast<rosvane::RosvaneExporter*>(object)->DvFormat(), row.dvFormat) << label;
        } else {
            EXPECT_EQ(win32::MessageBoxCalls()[0].style, win32::kMbIconStop);
            // A refused description leaves the output unset.
            ZPIExportRequest request{sizeof(ZPIExportRequest), 0, 0, &NoVideo, &NoAudio};
            EXPECT_EQ(execute_(object, ZPICmd_Export, 0, &request), kZpiWrongState) << label;
        }
        EXPECT_EQ(execute_(object, ZPICmd_Release, 0, nullptr), kZpiOk);
    }
}

TEST_F(RosvaneTest, TheRgb219BoxIsHiddenWhenTheEncoderLacksIt) {
    const win32::Hwnd host = MakeHostWindow();
    win32::QueueFileDialogAnswer(win32::FileDialogAnswer::ChooseFile("R:\\tape"));
    const win32::Hwnd page = ShowPage(object_, host);
    ASSERT_NE(page, 0u);
    ASSERT_EQ(win32::FileDialogCalls().size(), 1u);
    const win32::FileDialogCall call = win32::FileDialogCalls()[0];
    EXPECT_TRUE(call.save);
    EXPECT_EQ(call.title, "Save As DV");
    EXPECT_EQ(call.filterBytes, std::string("AVI File\0*.AVI\0All Files\0*.*\0\0", 30));
    EXPECT_EQ(call.defExt, "AVI");
    EXPECT_EQ(PageNotices(), std::vector<win32::LParam>{static_cast<win32::LParam>(page)});
    EXPECT_FALSE(Shown(page));
    // Validating alone stores nothing; storing takes the name with ".AVI" and both flags 0.
    EXPECT_EQ(win32::SendMessageA(page, kZpiPageMessage, kZpiValidateAsking, 0), 1);
    EXPECT_STREQ(Exporter().Settings().fileName, "");
    EXPECT_EQ(win32::SendMessageA(page, kZpiPageMessage, kZpiValidateAndStore, 0), 1);
    EXPECT_STREQ(Exporter().Settings().fileName, "R:\\tape.AVI");
    EXPECT_EQ(Exporter().Settings().rgb219Supported, 0u);
    EXPECT_EQ(Exporter().Settings().rgb219On, 0u);
    win32::SetDlgItemTextA(page, rosvane::kIdFileName, "");
    EXPECT_EQ(win32::SendMessageA(page, kZpiPageMessage, kZpiValidateSilently, 0), 0);
    EXPECT_TRUE(MessageTexts().empty());
    win32::DestroyWindow(host);
}

TEST_F(RosvaneTest, TheRgb219BoxStoresItsStateWhenTheEncoderHasIt) {
    dshow::SetDvEncoderRgb219(true);
    const std::filesystem::path folder = vfw::testing::Scratch() / "rosvane";
    std::filesystem::create_directories(folder);
    std::FILE* file = std::fopen((folder / "taken.avi").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    win32::DriveConfig drive;
    drive.hostFolder = folder.string();
    ASSERT_TRUE(win32::MapDrive('R', drive));

    const win32::Hwnd host = MakeHostWindow();
    win32::QueueFileDialogAnswer(win32::FileDialogAnswer::Cancel());
    const win32::Hwnd page = ShowPage(object_, host);
    ASSERT_NE(page, 0u);
    EXPECT_TRUE(Shown(page));
    EXPECT_FALSE(Checked(page));
    win32::SetDlgItemTextA(page, rosvane::kIdFileName, "R:\\out.avi");
    Click(page, true);
    EXPECT_EQ(win32::SendMessageA(page, kZpiPageMessage, kZpiValidateAndStore, 0), 1);
    EXPECT_EQ(Exporter().Settings().rgb219Supported, 1u);
    EXPECT_EQ(Exporter().Settings().rgb219On, 1u);
    Click(page, false);
    EXPECT_EQ(win32::SendMessageA(page, kZpiPageMessage, kZpiValidateAndStore, 0), 1);
    EXPECT_EQ(Exporter().Settings().rgb219On, 0u);

    // An existing file: silently invalid, asked with text 21, the Yes kept for the next validation.
    win32::SetDlgItemTextA(page, rosvane::kIdFileName, "R:\\taken.avi");
    EXPECT_EQ(win32::SendMessageA(page, kZpiPageMessage, kZpiValidateSilently, 0), 0);
    win32::QueueMessageBoxAnswer(win32::kIdYes);
    EXPECT_EQ(win32::SendMessageA(page, kZpiPageMessage, kZpiValidateAndStore, 0), 1);
    EXPECT_EQ(win32::SendMessageA(page, kZpiPageMessage, kZpiValidateSilently, 0), 1);
    EXPECT_EQ(MessageTexts(),
              std::vector<std::string>{
                  "The selected filename already exists!\nDo you want to overwrite it?\n(R:\\taken.avi)"});
    EXPECT_STREQ(Exporter().Settings().fileName, "R:\\taken.avi");
    win32::DestroyWindow(host);

    // A page made again shows the stored state.
    dshow::SetDvEncoderRgb219(true);
    Exporter().TakeSettings(rosvane::DvSettings{{}, 1, 1});
    const win32::Hwnd host2 = MakeHostWindow();
    win32::QueueFileDialogAnswer(win32::FileDialogAnswer::Cancel());
    EXPECT_TRUE(Checked(ShowPage(object_, host2)));
    win32::DestroyWindow(host2);
    win32::UnmapDrive('R');
}

} // namespace
} // namespace rosvane_tests
