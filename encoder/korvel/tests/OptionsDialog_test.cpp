// Tests of Korvel's options dialog: presets with one medium only are refused with an error box, and
// a refusal of the framework's dialog passes through without one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encoder/korvel/ExportSettings.h"
#include "encoder/korvel/OptionsDialog.h"
#include "outside/encoder-framework/Presets.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32/CodePages.h"

namespace {

// "无效的预设" and "仅视频或仅音频的预设不被支持." in code page 936.
constexpr char kInvalidPresetTitle[] = "\xCE\xDE\xD0\xA7\xB5\xC4\xD4\xA4\xC9\xE8";
// The text is compared byte for byte with the box the dialog shows.
constexpr char kOneMediumText[] =
    "\xBD\xF6\xCA\xD3\xC6\xB5\xBB\xF2\xBD\xF6\xD2\xF4\xC6\xB5\xB5\xC4\xD4\xA4\xC9\xE8"
    "\xB2\xBB\xB1\xBB\xD6\xA7\xB3\xD6.";

class KorvelOptionsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set first, because the expected title and text are bytes of code page 936.
        ASSERT_TRUE(win32::SetAnsiCodePage(936));
        win32::ResetMessageBoxes();
    }
    void TearDown() override {
        win32::ResetMessageBoxes();
        win32::SetAnsiCodePage(1252);
    }
};

// Each row writes a preset with the listed components to a stream and imports it. Only a preset
// with both "Video" and "Audio" is accepted.
TEST_F(KorvelOptionsDialogTest, ImportNeedsVideoAndAudio) {
    struct Row {
        const char* what;
        std::vector<const char*> components;
        bool accepted;
    };
    // The "Writer" entries show that another component doesn't stand in for a missing medium, even
    // when it brings the count to two.
    const Row rows[] = {
        {"video and audio", {"Video", "Audio"}, true},
        {"video only", {"Video"}, false},
        {"audio only", {"Audio", "Writer"}, false},
        {"neither", {"Writer"}, false},
    };
    for (const Row& row : rows) {
        Tondrel::Preset preset;
        preset.name = row.what;
        for (const char* name : row.components) preset.components.push_back({name, {}});
        korvel::PresetStream stream;
        ASSERT_EQ(Tondrel::WritePreset(stream, preset), Tondrel::kVOk);
        // Writing moves the stream's position, so it goes back to the start before the import
        // reads it.
        ASSERT_EQ(stream.Seek(0), Tondrel::kVOk);
        // The boxes of earlier rows would otherwise be counted in this one.
        win32::ResetMessageBoxes();
        korvel::CKorvelEncOptionsDialog dialog;
        EXPECT_EQ(dialog.ImportPreset(stream) == Tondrel::kVOk, row.accepted) << row.what;
        // A refused preset must not be kept, so the stored preset has to agree with the result.
        EXPECT_EQ(dialog.ImportedPreset().has_value(), row.accepted) << row.what;
        // The import leaves the stream at its start whether it accepts the preset or refuses it.
        EXPECT_EQ(stream.Tell(), 0u) << row.what;
        const std::vector<win32::MessageBoxCall> calls = win32::MessageBoxCalls();
        if (row.accepted) {
            EXPECT_TRUE(calls.empty()) << row.what;
            continue;
        }
        ASSERT_EQ(calls.size(), 1u) << row.what;
        EXPECT_EQ(calls[0].caption, kInvalidPresetTitle);
        EXPECT_EQ(calls[0].text, kOneMediumText);
        EXPECT_EQ(calls[0].style, win32::kMbOk | win32::kMbIconStop);
    }
}

TEST_F(KorvelOptionsDialogTest, TheFrameworksRefusalPassesThroughWithoutABox) {
    // Neither an empty stream nor one of seven bytes yields a preset. The import passes on the
    // framework's error code and adds no box, so the user isn't told of a missing medium.
    for (const std::vector<uint8_t>& bytes :
         {std::vector<uint8_t>{}, std::vector<uint8_t>{'T', 'P', 'R', 'S', 1, 0, 0}}) {
        korvel::PresetStream stream(bytes);
        korvel::CKorvelEncOptionsDialog dialog;
        EXPECT_EQ(dialog.ImportPreset(stream), Tondrel::kVErrNotFound) << bytes.size();
        EXPECT_FALSE(dialog.ImportedPreset().has_value());
    }
    EXPECT_TRUE(win32::MessageBoxCalls().empty());
}

} // namespace
