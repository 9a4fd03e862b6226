// Tests of the Summary page: bold headings, "label: value" lines, a value alone, an empty category,
// rendering afresh on each showing, and the page's share of the operation table.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "encoder/korvel/SummaryPage.h"
#include "outside/win32-ui/Monitors.h"
#include "outside/win32-ui/RichEdit.h"
#include "outside/win32-ui/Windows.h"

namespace {

using Runs = std::vector<std::pair<std::string, bool>>;

// Each test gets a dialog with one text box and two summaries. The box is never handed to the
// page: its control id and its parent are the only link between them. The summaries are passed by
// address, so they are fixture members and outlive the page made inside a test.
class SummaryPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        dialog = win32::CreateWindowExA(0, "static", "", win32::kWsVisible, 0, 0, 500, 400, 0, 0, nullptr,
                                        nullptr);
        box = win32::CreateWindowExA(
            0, win32::kRichEditClass, "",
            win32::kWsChild | win32::kWsVisible | win32::kEsMultiline | win32::kEsReadOnly, 0, 0, 300, 200,
            dialog, win32::HMenu(uint32_t(korvel::kIdSummaryText)), nullptr, nullptr);
        general.AddCategory("General");
        // The trailing blank is deliberate: the expected run "Label: DISC \r\n" shows that values
        // are not trimmed.
        general.SetItem(0, "Label", "DISC ");
        general.SetItem(0, "Loop", "no");
        encoding.AddCategory("Encoding");
        encoding.SetItem(0, "", "My preset"); // a value alone
        encoding.SetItem(0, "Range", "");     // a label without a value
        encoding.AddCategory("Audio");        // no lines
    }
    void TearDown() override { win32::DestroyWindow(dialog); }

    win32::Hwnd dialog = 0;
    win32::Hwnd box = 0;
    korvel::CSummary general;
    korvel::CSummary encoding;
};

TEST_F(SummaryPageTest, HeadingsAreBoldAndLinesReadLabelColonValue) {
    korvel::CSummaryControls page;
    page.Create(dialog);
    EXPECT_EQ(win32::RichEditBackground(box), win32::GetSysColor(win32::kColorBtnFace));
    page.SetSummaries({&general, &encoding});
    // Each category gives two runs: its bold heading, then its lines with a closing blank line in
    // one regular run. Audio has no lines, so only the closing "\r\n" is left.
    const Runs expected{{"General\r\n", true},  {"Label: DISC \r\nLoop: no\r\n\r\n", false},
                        {"Encoding\r\n", true}, {"My preset\r\nRange: \r\n\r\n", false},
                        {"Audio\r\n", true},    {"\r\n", false}};
    page.Show();
    EXPECT_EQ(win32::RichEditRuns(box), expected);
    page.Hide();
    EXPECT_FALSE(win32::IsWindowVisible(box));
    page.Show(); // afresh, nothing doubled
    EXPECT_TRUE(win32::IsWindowVisible(box));
    EXPECT_EQ(win32::RichEditRuns(box), expected);
    // Setting a label that is already there replaces its value, and the page reads the summary
    // again when shown, without another SetSummaries.
    general.SetItem(0, "Loop", "yes");
    page.Show();
    EXPECT_EQ(win32::RichEditRuns(box)[1].first, "Label: DISC \r\nLoop: yes\r\n\r\n");
}

TEST_F(SummaryPageTest, NothingHappensBeforeCreateAndNoCommandIsHandled) {
    korvel::CSummaryControls page;
    page.SetSummaries({&general});
    page.Hide();
    page.Show();
    // Hide came before any Create, so the box must still be visible.
    EXPECT_TRUE(win32::IsWindowVisible(box));
    EXPECT_EQ(win32::WindowText(box), "");
    page.Create(0);
    EXPECT_EQ(page.DialogWindow(), 0u);
    for (const int32_t id : {1053, 1010, 1}) {
        // Starts at -1 so that a 0 afterwards proves the call wrote it.
        int32_t handled = -1;
        EXPECT_EQ(page.OnCommand(0, id, 0, &handled), 0);
        EXPECT_EQ(handled, 0) << id;
    }
    EXPECT_EQ(page.OnDrawItem(1053, nullptr), 1);
    EXPECT_EQ(page.OnMeasureItem(1053, nullptr), 1);
    // The page's own summary stays empty even though SetSummaries was given one.
    EXPECT_EQ(page.GetSummary()->GetCategoryCount(), 0u);
}

} // namespace
