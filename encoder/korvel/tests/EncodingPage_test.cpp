// Tests of the Encoding page's preset list: its shape, the start entry, entries that cannot be
// chosen, the name lookup, the switch to the custom preset and a preset that cannot be loaded.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "encoder/korvel/EncoderServices.h"
#include "encoder/korvel/EncodingPage.h"
#include "encoder/korvel/ExportSession.h"
#include "encoder/korvel/ExportSettings.h"
#include "encoder/korvel/tests/PageDialog.h"
#include "encoder/korvel/tests/SummaryLines.h"
#include "outside/encoder-framework/ConfigManagers.h"
#include "outside/encoder-framework/Ports.h"
#include "outside/encoder-framework/Presets.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32-ui/Windows.h"
#include "outside/win32/CodePages.h"
#include "outside/win32/Process.h"
#include "outside/win32/files/WinPath.h"

namespace {

namespace fs = std::filesystem;
using korvel::CEncodingControls;

// "自定义预设" and "新建..." in code page 936.
const std::string kCustomPresetText = "\xD7\xD4\xB6\xA8\xD2\xE5\xD4\xA4\xC9\xE8";
const std::string kNewPresetText = "\xD0\xC2\xBD\xA8...";

struct Entry {
    std::string text;
    int32_t id;
    bool operator==(const Entry&) const = default;
};

class EncodingPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(win32::SetAnsiCodePage(936));
        root_ = fs::temp_directory_path() / ("korvel-encoding-" + std::to_string(getpid()));
        fs::create_directories(root_ / "user");
        fs::create_directories(root_ / "system");
        fs::create_directories(root_ / "temp");
        korvel::Module().temporaryFolder = win32::HostPathToDriveC((root_ / "temp").string()) + "\\";
        Tondrel::ClearOptionsDialogAnswers();
        win32::ResetMessageBoxes();
        dialog = korvel_test::MakePageDialog({{"combobox", 0u, korvel::kIdPresetList},
                                              {"edit", 0u, korvel::kIdDescription},
                                              {"combobox", 0u, korvel::kIdExportRange},
                                              {"combobox", 0u, korvel::kIdFieldOrder},
                                              {"button", win32::kBsAutoCheckBox, korvel::kIdMaxBitrate},
                                              {"button", win32::kBsAutoCheckBox, korvel::kIdForceVbr},
                                              {"static", 0u, korvel::kIdComputedRate}});
        Point(user_, "user");
        Point(system_, "system");
    }
    void TearDown() override {
        win32::DestroyWindow(dialog);
        korvel::Module().temporaryFolder.clear();
        Tondrel::ClearOptionsDialogAnswers();
        win32::ResetMessageBoxes();
        fs::remove_all(root_);
        win32::SetAnsiCodePage(1252);
    }

    // A preset file with video and audio; fieldOrder < 0 leaves the property out.
    void WritePreset(const char* folder, const char* name, int32_t fieldOrder = -1,
                     const char* description = "") {
        Tondrel::Preset preset;
        preset.name = name;
        preset.description = description;
        Tondrel::PresetComponent video{"Video", {}};
        if (fieldOrder >= 0) video.properties.push_back({"323", Tondrel::IntegerPresetValue(fieldOrder)});
        preset.components = {video, {"Audio", {}}};
        korvel::PresetStream stream;
        ASSERT_EQ(Tondrel::WritePreset(stream, preset), Tondrel::kVOk);
        std::ofstream(root_ / folder / (std::string(name) + ".preset"), std::ios::binary)
            .write(reinterpret_cast<const char*>(stream.Bytes().data()),
                   std::streamsize(stream.Bytes().size()));
    }
    void Point(korvel::CDVDConfigManager& manager, const char* folder) {
        ASSERT_EQ(manager.SetPresetsFolderPath(
                      win32::detail::AnsiToWide(win32::HostPathToDriveC((root_ / folder).string()).c_str())
                          .c_str()),
                  Tondrel::kVOk);
    }
    win32::Hwnd Item(int32_t id) const { return win32::GetDlgItem(dialog, id); }
    std::vector<Entry> Entries() const {
        std::vector<Entry> entries;
        const win32::Hwnd list = Item(korvel::kIdPresetList);
        const auto count = int32_t(win32::SendMessageA(list, win32::kCbGetCount, 0, 0));
        for (int32_t i = 0; i < count; ++i) {
            char text[300] = {};
            win32::SendMessageA(list, win32::kCbGetLbText, win32::WParam(i),
                                win32::LParam(reinterpret_cast<intptr_t>(text)));
            const auto record =
                uint64_t(win32::SendMessageA(list, win32::kCbGetItemData, win32::WParam(i), 0));
            entries.push_back({text, int32_t(uint32_t(record))});
        }
        return entries;
    }
    int32_t Selected() const {
        return int32_t(win32::SendMessageA(Item(korvel::kIdPresetList), win32::kCbGetCurSel, 0, 0));
    }
    // The user picks an entry of a list or clicks a box.
    void Pick(CEncodingControls& page, int32_t id, int32_t entry) {
        win32::SendMessageA(Item(id), win32::kCbSetCurSel, win32::WParam(entry), 0);
        int32_t handled = 0;
        page.OnCommand(win32::kCbnSelChange, id, Item(id), &handled);
        EXPECT_EQ(handled, 1);
    }
    void Click(CEncodingControls& page, int32_t id, bool on) {
        win32::SendMessageA(Item(id), win32::kBmSetCheck, on ? win32::kBstChecked : win32::kBstUnchecked, 0);
        int32_t handled = 0;
        page.OnCommand(uint16_t(win32::kBnClicked), id, Item(id), &handled);
        EXPECT_EQ(handled, 1);
    }

    fs::path root_;
    win32::Hwnd dialog = 0;
    korvel::CDVDConfigManager user_, system_; // over root_/user and root_/system
};

TEST_F(EncodingPageTest, TheListHasItsShapeAndStartsOnTheFirstChoosableEntry) {
    WritePreset("user", "Mine", -1, "my own");
    WritePreset("system", "DVD NTSC", 1, "NTSC disc");
    WritePreset("system", "DVD PAL");
    CEncodingControls page(&user_, &system_);
    page.Create(dialog);
    EXPECT_EQ(Entries(), (std::vector<Entry>{{"Mine", 0},
                                             {kCustomPresetText, -1},
                                             {"", -3},
                                             {"DVD NTSC", 0},
                                             {"DVD PAL", 1},
                                             {"", -3},
                                             {kNewPresetText, -2}}));
    EXPECT_EQ(Selected(), 0);
    EXPECT_EQ(page.Settings().presetName, "Mine");
    EXPECT_EQ(win32::WindowText(Item(korvel::kIdDescription)), "my own");
    ASSERT_NE(page.PresetStream(), nullptr);

    // Without user presets: no custom entry; the first system preset is chosen.
    fs::remove(root_ / "user" / "Mine.preset");
    CEncodingControls second(&user_, &system_);
    second.Create(dialog);
    EXPECT_EQ(Entries().front(), (Entry{kCustomPresetText, -1}));
    EXPECT_EQ(Selected(), 2);
    EXPECT_EQ(second.Settings().presetName, "DVD NTSC");
    EXPECT_EQ(second.Settings().presetList, 1);
    EXPECT_EQ(second.Settings().fields, 1); // the preset's upper field first
    EXPECT_EQ(win32::WindowText(Item(korvel::kIdDescription)), "NTSC disc");

    // Without managers the list is empty and nothing is loaded.
    CEncodingControls none(nullptr, nullptr);
    none.Create(dialog);
    EXPECT_TRUE(Entries().empty());
    EXPECT_EQ(none.PresetStream(), nullptr);
}

TEST_F(EncodingPageTest, NamesAreFoundInAnyCaseAndUnchoosableEntriesAreSkipped) {
    WritePreset("system", "DVD NTSC");
    WritePreset("system", "DVD PAL");
    CEncodingControls page(&user_, &system_);
    page.Settings().presetName = "dvd pal";
    page.Create(dialog);
    EXPECT_EQ(Selected(), 3);
    EXPECT_EQ(page.Settings().presetId, 1);
    EXPECT_EQ(page.SelectPresetByName("gone"), 2); // a name no longer listed: the first system preset
    EXPECT_EQ(page.SelectPresetByName(kCustomPresetText), 2); // the custom entry itself: two below it
    Pick(page, korvel::kIdPresetList, 0);                     // the custom entry: two down
    EXPECT_EQ(Selected(), 2);
    EXPECT_EQ(page.Settings().presetName, "DVD NTSC");
    Pick(page, korvel::kIdPresetList, 3);
    Pick(page, korvel::kIdPresetList, 1); // the separator: one down
    EXPECT_EQ(Selected(), 2);
    EXPECT_EQ(page.Settings().presetName, "DVD NTSC");
    // "新建..." while the options dialog is not opened: back to the preset chosen before.
    Pick(page, korvel::kIdPresetList, 3);
    EXPECT_EQ(page.Settings().presetName, "DVD PAL");
    Pick(page, korvel::kIdPresetList, 5);
    EXPECT_EQ(Selected(), 3);
    EXPECT_EQ(page.Settings().presetId, 1);
    EXPECT_EQ(page.Settings().presetName, "DVD PAL");
}

TEST_F(EncodingPageTest, AnotherFieldOrderOrTheMaximumRateSwitchesToTheCustomPreset) {
    WritePreset("system", "DVD NTSC", 1);
    for (const bool byFields : {true, false}) {
        CEncodingControls page(&user_, &system_);
        page.Settings().estimate.entireDuration = 3600;
        page.Create(dialog);
        ASSERT_EQ(Selected(), 2);
        if (byFields) {
            Pick(page, korvel::kIdFieldOrder, 1); // the preset's own order: no switch
            EXPECT_EQ(Selected(), 2);
            Pick(page, korvel::kIdFieldOrder, 2);
            EXPECT_EQ(page.Settings().fields, 2);
        } else {
            Click(page, korvel::kIdMaxBitrate, true);
            EXPECT_EQ(win32::WindowText(Item(korvel::kIdComputedRate)), "8.58");
        }
        EXPECT_EQ(Selected(), 0) << byFields;
        EXPECT_EQ(page.Settings().presetId, -1) << byFields;
        // Choosing a preset again resets the boxes and the preset's field order.
        Pick(page, korvel::kIdPresetList, 2);
        EXPECT_EQ(page.Settings().presetId, 0);
        EXPECT_EQ(page.Settings().fields, 1);
        EXPECT_EQ(win32::SendMessageA(Item(korvel::kIdMaxBitrate), win32::kBmGetCheck, 0, 0),
                  win32::kBstUnchecked);
        EXPECT_EQ(page.Settings().estimate.recomputed, 1);
    }
}

TEST_F(EncodingPageTest, AFailedLoadOrCopyKeepsThePreviousStream) {
    WritePreset("system", "A good");
    CEncodingControls page(&user_, &system_);
    page.Create(dialog);
    Tondrel::CPort* before = page.PresetStream();
    ASSERT_NE(before, nullptr);
    std::ofstream(root_ / "system" / "B corrupt.preset") << "not a preset";
    page.FillPresetList();
    page.LoadSelectedPreset(3); // "B corrupt"
    EXPECT_EQ(page.PresetStream(), before);
    EXPECT_EQ(page.Settings().presetName, "A good");
    // A copy without a temporary folder fails and keeps the stream; with one it replaces it.
    korvel::Module().temporaryFolder.clear();
    EXPECT_EQ(page.CopyPresetToTempFile(), 0);
    EXPECT_EQ(page.PresetStream(), before);
    korvel::Module().temporaryFolder = win32::HostPathToDriveC((root_ / "temp").string()) + "\\";
    const uint64_t size = before->Size();
    EXPECT_EQ(page.CopyPresetToTempFile(), 1);
    ASSERT_NE(page.PresetStream(), nullptr);
    EXPECT_EQ(page.PresetStream()->Size(), size);
    EXPECT_EQ(page.PresetStream()->Tell(), 0u);
    page.Cleanup();
    EXPECT_EQ(page.PresetStream(), nullptr);
    int32_t handled = 7;
    EXPECT_EQ(page.OnCommand(0, 1036, 0, &handled), 0);
    EXPECT_EQ(handled, 0);
}

// "自定义", the name under which an edited preset stays the custom one.
constexpr char16_t kCustomName[] = u"\u81EA\u5B9A\u4E49";
constexpr char kCustomNameUtf8[] = "\xE8\x87\xAA\xE5\xAE\x9A\xE4\xB9\x89";

TEST_F(EncodingPageTest, ACancelledNewPresetReturnsToThePreviousOne) {
    WritePreset("system", "DVD NTSC", 1);
    WritePreset("system", "DVD PAL", 1);
    CEncodingControls page(&user_, &system_);
    page.Create(dialog);
    Pick(page, korvel::kIdPresetList, 3);
    Pick(page, korvel::kIdPresetList, 5); // "新建...", the dialog cancelled
    EXPECT_EQ(Selected(), 3);
    EXPECT_EQ(page.Settings().presetId, 1);
    EXPECT_EQ(page.Settings().presetName, "DVD PAL");
    EXPECT_FALSE(user_.GetSystemListMode());

    // From the custom preset: it is kept, with its id.
    Pick(page, korvel::kIdFieldOrder, 2);
    ASSERT_EQ(page.Settings().presetId, -1);
    Pick(page, korvel::kIdPresetList, 5);
    EXPECT_EQ(Selected(), 0);
    EXPECT_EQ(page.Settings().presetId, -1);
    EXPECT_EQ(page.Settings().presetName, kCustomPresetText);
}

TEST_F(EncodingPageTest, AnEditKeptUnderTheCustomNameStaysCustomOverATemporaryFile) {
    WritePreset("user", kCustomNameUtf8, 2, "edited");
    WritePreset("system", "DVD NTSC", 1);
    CEncodingControls page(&user_, &system_);
    page.Create(dialog);
    ASSERT_EQ(Selected(), 0); // the user's preset
    Pick(page, korvel::kIdPresetList, 3);
    ASSERT_EQ(page.Settings().presetName, "DVD NTSC");
    Tondrel::QueueOptionsDialogAnswer({u"", kCustomName, true});
    int32_t handled = 0;
    page.OnCommand(uint16_t(win32::kBnClicked), korvel::kIdEditPreset, 0, &handled);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(Selected(), 1);
    EXPECT_EQ(page.Settings().presetId, -1);
    EXPECT_EQ(page.Settings().presetName, kCustomPresetText);
    EXPECT_EQ(page.Settings().fields, 2); // the edited preset's
    EXPECT_EQ(win32::WindowText(Item(korvel::kIdDescription)), "edited");
    const std::string& path = page.Settings().tempPresetPath;
    ASSERT_FALSE(path.empty());
    EXPECT_NE(path.find("\\Ton"), std::string::npos) << path;
    ASSERT_NE(page.PresetStream(), nullptr);
    EXPECT_EQ(page.PresetStream()->Tell(), 0u);
    Tondrel::Preset read;
    ASSERT_EQ(Tondrel::ReadPreset(*page.PresetStream(), &read), Tondrel::kVOk);
    EXPECT_EQ(read.name, kCustomNameUtf8);
    // The copy made before the dialog and the dialog's preset stay in the temporary folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "temp"), fs::directory_iterator()), 2);
}

TEST_F(EncodingPageTest, TheOptionsDialogOpensOnTheChosenPreset) {
    WritePreset("user", "Mine", 2);
    WritePreset("system", "DVD NTSC", 1, "NTSC disc");
    CEncodingControls page(&user_, &system_);
    page.Create(dialog);
    Pick(page, korvel::kIdPresetList, 3); // DVD NTSC, a system preset
    ASSERT_EQ(page.Settings().presetName, "DVD NTSC");
    // Confirmed as it was shown: the dialog's preset is the page's, so it is found again.
    win32::QueueMessageBoxAnswer(win32::kIdOk);
    int32_t handled = 0;
    page.OnCommand(uint16_t(win32::kBnClicked), korvel::kIdEditPreset, 0, &handled);
    ASSERT_EQ(win32::MessageBoxCalls().size(), 1u);
    EXPECT_EQ(win32::MessageBoxCalls().back().text, "DVD NTSC") << "the dialog shows the chosen preset";
    EXPECT_EQ(Selected(), 3);
    EXPECT_EQ(page.Settings().presetName, "DVD NTSC");
    // Both files of the temporary folder (the copy made before, the dialog's preset) hold it.
    size_t files = 0;
    for (const fs::directory_entry& file : fs::directory_iterator(root_ / "temp")) {
        ++files;
        Tondrel::CFilePort port;
        ASSERT_EQ(port.Open(win32::HostPathToDriveC(file.path().string()).c_str(), false), Tondrel::kVOk);
        Tondrel::Preset read;
        ASSERT_EQ(Tondrel::ReadPreset(port, &read), Tondrel::kVOk) << file.path();
        EXPECT_EQ(read.name, "DVD NTSC") << file.path();
        EXPECT_EQ(read.description, "NTSC disc");
    }
    EXPECT_EQ(files, 2u);
}

TEST_F(EncodingPageTest, ANewPresetConfirmedUnderItsNameIsSelected) {
    WritePreset("user", "Mine", 2);
    WritePreset("system", "DVD NTSC", 1);
    CEncodingControls page(&user_, &system_);
    page.Create(dialog);
    Pick(page, korvel::kIdPresetList, 3); // DVD NTSC
    Tondrel::QueueOptionsDialogAnswer({u"", u"mine", true});
    Pick(page, korvel::kIdPresetList, 5); // "新建..."
    EXPECT_EQ(Selected(), 0);
    EXPECT_EQ(page.Settings().presetId, 0);
    EXPECT_EQ(page.Settings().presetList, 0);
    EXPECT_EQ(page.Settings().presetName, "Mine");
    EXPECT_EQ(page.Settings().fields, 2);
}

TEST_F(EncodingPageTest, TheSummaryIsRebuiltWithThePresetsSectionsBetweenThePagesLines) {
    WritePreset("system", "DVD NTSC", 1, "NTSC disc");
    CEncodingControls page(&user_, &system_);
    page.Create(dialog);
    for (int round = 0; round < 2; ++round) { // a second rendering has no doubled lines
        const korvel::CSummary& summary = *page.GetSummary();
        ASSERT_EQ(summary.GetCategoryCount(), 4u) << round;
        EXPECT_STREQ(summary.GetCategoryName(0), "\xD4\xA4\xC9\xE8"); // 预设
        EXPECT_EQ(korvel_test::LinesOf(summary, 0),
                  (korvel_test::SummaryLines{{"", "DVD NTSC"}, {"\xCB\xB5\xC3\xF7", "NTSC disc"}})); // 说明
        EXPECT_STREQ(summary.GetCategoryName(1), "Video");
        EXPECT_EQ(korvel_test::LinesOf(summary, 1), (korvel_test::SummaryLines{{"323", "1"}}));
        EXPECT_STREQ(summary.GetCategoryName(2), "Audio");
        EXPECT_STREQ(summary.GetCategoryName(3), "\xB1\xE0\xC2\xEB"); // 编码
        EXPECT_EQ(korvel_test::LinesOf(summary, 3),
                  (korvel_test::SummaryLines{
                      {"\xCA\xE4\xB3\xF6\xB7\xB6\xCE\xA7", "\xC8\xAB\xB2\xBF\xCA\xB1\xBC\xE4\xCF\xDF"},
                      {"\xB3\xA1", "\xC9\xCF\xB0\xEB\xB3\xA1"},
                      {"\xD7\xEE\xB4\xF3\xC2\xEB\xC2\xCA", "\xB7\xF1"},
                      {"\xC7\xBF\xD6\xC6\xBF\xC9\xB1\xE4\xC2\xEB\xC2\xCA", "\xB7\xF1"}}));
    }
    // With the maximum bit rate on, the preset line reads "自定义预设".
    page.Settings().estimate.maxBitrate = 1;
    EXPECT_EQ(korvel_test::LinesOf(*page.GetSummary(), 0).front().second, kCustomPresetText);
}

} // namespace
