// Tests of the preset summary: one page summary category per preset component after the page's
// own lines, texts in code page 936 with "x" for what it lacks, and a stream that holds no preset.
#include <gtest/gtest.h>

#include <vector>

#include "encoder/korvel/EncoderServices.h"
#include "encoder/korvel/ExportSettings.h"
#include "encoder/korvel/PageBase.h"
#include "encoder/korvel/PresetSummary.h"
#include "encoder/korvel/tests/SummaryLines.h"
#include "outside/encoder-framework/Presets.h"
#include "outside/win32/CodePages.h"

namespace {

using korvel_test::LinesOf;
using korvel_test::SummaryLines;

// Runs presets through the summary builder and compares the resulting page categories with
// expected bytes. The fixture sets the ANSI code page to 936 before each test, since the expected
// texts are encoded in it, and sets 1252 afterwards so that later tests do not inherit 936. One
// test writes a preset and rewinds the stream, the other supplies bytes that hold none; both check
// the final stream position and category count.
class PresetSummaryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(win32::SetAnsiCodePage(936)); }
    void TearDown() override { win32::SetAnsiCodePage(1252); }
};

TEST_F(PresetSummaryTest, EachComponentBecomesACategoryAfterThePagesOwnLines) {
    Tondrel::Preset preset;
    preset.name = "DVD";
    // Names and texts go in as UTF-8, while the page is expected to hold code page 936 bytes.
    preset.components = {
        {"Video", {{"31", Tondrel::IntegerPresetValue(1)}, {"30", Tondrel::RealPresetValue(6.0)}}},
        {"\xE9\x9F\xB3\xE9\xA2\x91",
         {{"name", Tondrel::TextPresetValue("\xE4\xB8\xAD \xF0\x9F\x98\x80")}}}, // 音频; 中 😀
        {"Writer", {}},
    };
    korvel::PresetStream stream;
    ASSERT_EQ(Tondrel::WritePreset(stream, preset), Tondrel::kVOk);
    ASSERT_EQ(stream.Seek(0), Tondrel::kVOk);

    korvel::CSummary page;
    page.AddCategory("\xB1\xE0\xC2\xEB"); // 编码
    page.SetItem(0, "", "DVD");
    korvel::CDVDConfigManager manager;
    korvel::CPresetSummary summary(manager);
    ASSERT_EQ(summary.Summarize(stream, &page), Tondrel::kVOk);
    EXPECT_EQ(stream.Tell(), 0u);
    // One category of the page's own plus three components, so the components sit at indexes 1 to
    // 3.
    ASSERT_EQ(page.GetCategoryCount(), 4u);
    EXPECT_EQ(LinesOf(page, 0), (SummaryLines{{"", "DVD"}}));
    EXPECT_STREQ(page.GetCategoryName(1), "Video");
    // Items keep the preset's order, 31 before 30, and the real 6.0 reads "6".
    EXPECT_EQ(LinesOf(page, 1), (SummaryLines{{"31", "1"}, {"30", "6"}}));
    EXPECT_STREQ(page.GetCategoryName(2), "\xD2\xF4\xC6\xB5");           // 音频
    // The emoji's four UTF-8 bytes give a single x.
    EXPECT_EQ(LinesOf(page, 2), (SummaryLines{{"name", "\xD6\xD0 x"}})); // 中, and x for the emoji
    EXPECT_STREQ(page.GetCategoryName(3), "Writer");
    // A component without values still gets its category.
    EXPECT_EQ(LinesOf(page, 3), SummaryLines{});
}

TEST_F(PresetSummaryTest, AStreamWithoutAPresetLeavesTheTargetAsItWas) {
    for (const std::vector<uint8_t>& bytes :
         {std::vector<uint8_t>{}, std::vector<uint8_t>{'T', 'P', 'R', 'S', 1, 0, 0},
          std::vector<uint8_t>(64, 0xFF)}) {
        korvel::PresetStream stream(bytes);
        korvel::CSummary page;
        page.AddCategory("a");
        korvel::CDVDConfigManager manager;
        korvel::CPresetSummary summary(manager);
        // The inputs are 0, 7 and 64 bytes long, so the printed size identifies the failing one.
        EXPECT_NE(summary.Summarize(stream, &page), Tondrel::kVOk) << bytes.size();
        EXPECT_EQ(page.GetCategoryCount(), 1u);
        EXPECT_EQ(stream.Tell(), 0u);
    }
}

} // namespace
