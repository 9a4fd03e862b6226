// Tests of the General page over a window holding its controls: the label proposed from the local
// clock, the label dialog answered from the script, the check boxes and the summary lines.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "encoder/korvel/GeneralPage.h"
#include "encoder/korvel/tests/PageDialog.h"
#include "encoder/korvel/tests/SummaryLines.h"
#include "outside/win32-ui/Dialogs.h"
#include "outside/win32-ui/Windows.h"
#include "outside/win32/CodePages.h"
#include "outside/win32/SystemTime.h"

namespace {

using korvel::CGeneralControls;

// Korvel's texts in code page 936.
const std::string kYes = "\xCA\xC7";                                     // 是
// The two check box lines of the summary show this text or the one above as their value.
const std::string kNo = "\xB7\xF1";                                      // 否
const std::string kCustom = "\xD7\xD4\xB6\xA8\xD2\xE5...";               // 自定义...
// This and the next two constants are the labels of the summary lines, in the order the page lists
// them.
const std::string kDiscLabel = "\xB9\xE2\xC5\xCC\xBE\xED\xB1\xEA";       // 光盘卷标
const std::string kMarkers = "\xCA\xB1\xBC\xE4\xCF\xDF\xB1\xEA\xBC\xC7"; // 时间线标记
const std::string kLoop = "\xD1\xAD\xBB\xB7\xB2\xA5\xB7\xC5";            // 循环播放

// A window standing for the settings dialog with the General page's controls, code page 936 and
// the clock at 23 January 2004, 15:45:01 local time.
class GeneralPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The page's texts and the limit on typed labels depend on two-byte characters, so the
        // code page is set before a page is created.
        ASSERT_TRUE(win32::SetAnsiCodePage(936));
        const win32::SystemTime at{
            .year = 2004, .month = 1, .dayOfWeek = 5, .day = 23, .hour = 15, .minute = 45, .second = 1};
        // A fixed clock makes the proposed label predictable: year, day, month and then the time
        // give "20042301_154501 ", with the day before the month and a space at the end.
        win32::SetSystemTimeForTesting(&at);
        win32::ResetDialogScript();
        dialog = korvel_test::MakePageDialog({{"static", 0u, korvel::kIdLabelCaption},
                                              {"static", 0u, korvel::kIdChaptersCaption},
                                              {"combobox", 0u, korvel::kIdLabelChoice},
                                              {"button", win32::kBsAutoCheckBox, korvel::kIdMarkerChapters},
                                              {"button", win32::kBsAutoCheckBox, korvel::kIdLoopPlayback}});
    }
    void TearDown() override {
        win32::DestroyWindow(dialog);
        // The dialog script, the clock and the code page are shared by the whole program, so they
        // are put back for the tests that follow.
        win32::ResetDialogScript();
        win32::SetSystemTimeForTesting(nullptr);
        win32::SetAnsiCodePage(1252);
    }

    win32::Hwnd Item(int32_t id) const { return win32::GetDlgItem(dialog, id); }
    // The user picks an entry of the label list.
    void Pick(CGeneralControls& page, int32_t entry) {
        // Setting the selection by message doesn't notify the parent, so the change has to be
        // reported to the page through OnCommand. With entry 1 that call runs the label dialog,
        // and its typing and click must be queued before Pick.
        win32::SendMessageA(Item(korvel::kIdLabelChoice), win32::kCbSetCurSel, win32::WParam(entry), 0);
        int32_t handled = 0;
        page.OnCommand(win32::kCbnSelChange, korvel::kIdLabelChoice, Item(korvel::kIdLabelChoice), &handled);
        EXPECT_EQ(handled, 1);
    }
    korvel_test::SummaryLines Lines(CGeneralControls& page) {
        return korvel_test::LinesOf(*page.GetSummary(), 0);
    }

    win32::Hwnd dialog = 0;
};

TEST_F(GeneralPageTest, TheTableIgnoresANullDialogAndAnswersOnlyItsOwnIds) {
    CGeneralControls page;
    page.Create(0);
    EXPECT_EQ(page.DialogWindow(), 0u);
    page.Hide(); // nothing before Create
    page.Disable();
    EXPECT_TRUE(win32::IsWindowVisible(Item(korvel::kIdLabelChoice)));
    EXPECT_TRUE(win32::IsWindowEnabled(Item(korvel::kIdLabelChoice)));
    // Pairs of a control id and the expected handled value. The code 99 is no notification the
    // page acts on, yet its own ids 1010, 1011 and 1015 are still reported as handled.
    for (const auto& [id, mine] : {std::pair{1010, 1}, std::pair{1011, 1}, std::pair{1015, 1},
                                   std::pair{1012, 0}, std::pair{1022, 0}, std::pair{1, 0}}) {
        // Starts at -1 so that a written 0 can be told from an output left untouched.
        int32_t handled = -1;
        EXPECT_EQ(page.OnCommand(99, id, 0, &handled), 0);
        EXPECT_EQ(handled, mine) << id;
    }
    EXPECT_EQ(page.OnDrawItem(1010, nullptr), 1);
    EXPECT_EQ(page.OnMeasureItem(1010, nullptr), 1);

    page.Create(dialog);
    page.Hide();
    page.Disable();
    // The captions 1014 and 1016 are hidden and disabled together with the three controls that
    // send commands.
    for (const int32_t id : {1014, 1016, 1010, 1011, 1015}) {
        EXPECT_FALSE(win32::IsWindowVisible(Item(id))) << id;
        EXPECT_FALSE(win32::IsWindowEnabled(Item(id))) << id;
    }
    page.Show();
    page.Enable();
    EXPECT_TRUE(win32::IsWindowVisible(Item(1010)));
    EXPECT_TRUE(win32::IsWindowEnabled(Item(1015)));
}

TEST_F(GeneralPageTest, TheLabelComesFromTheLocalClockAndNeverFromTheRecord) {
    CGeneralControls page;
    // These values are in place before Create to show which of them survive: the label is replaced
    // and chaptersAtEdits cleared, while chaptersAtMarkers stays and checks its box.
    page.Settings().discLabel = "EARLIER";
    page.Settings().chaptersAtMarkers = 1;
    page.Settings().chaptersAtEdits = 1;
    page.Create(dialog);
    EXPECT_EQ(page.Settings().discLabel, "20042301_154501 ");
    EXPECT_EQ(page.Settings().chaptersAtEdits, 0);
    const win32::Hwnd choice = Item(korvel::kIdLabelChoice);
    // Entry 0 is the label from the clock and entry 1 opens the label dialog.
    ASSERT_EQ(win32::SendMessageA(choice, win32::kCbGetCount, 0, 0), 2);
    EXPECT_EQ(win32::SendMessageA(choice, win32::kCbGetCurSel, 0, 0), 0);
    // The message copies the entry without knowing the buffer's size, so the buffer must be larger
    // than the text.
    char text[64] = {};
    win32::SendMessageA(choice, win32::kCbGetLbText, 1, win32::LParam(reinterpret_cast<intptr_t>(text)));
    EXPECT_EQ(text, kCustom);
    EXPECT_EQ(win32::SendMessageA(Item(korvel::kIdMarkerChapters), win32::kBmGetCheck, 0, 0), 1);
    EXPECT_EQ(win32::SendMessageA(Item(korvel::kIdLoopPlayback), win32::kBmGetCheck, 0, 0), 0);
    EXPECT_STREQ(page.GetSummary()->GetCategoryName(0), "\xCD\xA8\xD3\xC3"); // 通用
}

TEST_F(GeneralPageTest, TheLabelDialogKeepsTheLastAcceptedTextAndCancelReselectsTheDefault) {
    CGeneralControls page;
    page.Create(dialog);
    win32::QueueDialogTyping(korvel::kIdLabelChoice, "MyDisc");
    // In the label dialog 1 accepts and 2 cancels.
    win32::QueueDialogClick(1);
    Pick(page, 1);
    EXPECT_EQ(page.Settings().discLabel, "MyDisc");

    win32::QueueDialogClick(1); // opens with "MyDisc" and accepts it unchanged
    Pick(page, 1);
    EXPECT_EQ(page.Settings().discLabel, "MyDisc");
    EXPECT_EQ(page.Settings().customLabel, "MyDisc");

    // The typed text is dropped by the cancel and the accepted label stays, although the list goes
    // back to entry 0.
    win32::QueueDialogTyping(korvel::kIdLabelChoice, "other");
    win32::QueueDialogClick(2);
    Pick(page, 1);
    EXPECT_EQ(page.Settings().discLabel, "MyDisc");
    EXPECT_EQ(win32::SendMessageA(Item(korvel::kIdLabelChoice), win32::kCbGetCurSel, 0, 0), 0);

    // Picking entry 0 as a user does, unlike the reselection after a cancel, brings back the label
    // from the clock.
    Pick(page, 0);
    EXPECT_EQ(page.Settings().discLabel, "20042301_154501 ");

    // An empty text that is accepted counts as a label and isn't replaced by the default.
    win32::QueueDialogTyping(korvel::kIdLabelChoice, "");
    win32::QueueDialogClick(1);
    Pick(page, 1);
    EXPECT_EQ(page.Settings().discLabel, "");
}

TEST_F(GeneralPageTest, ALabelLongerThan32BytesCannotBeTypedAndTwoByteCharactersStayWhole) {
    struct Row {
        std::string typed, kept;
    };
    // Seventeen characters of two bytes make 34 bytes, two more than the limit.
    std::string yes17;
    for (int i = 0; i < 17; ++i) yes17 += kYes;
    // The second row keeps 16 whole characters, 32 bytes. In the third the leading "a" shifts the
    // pairs, so the limit would fall inside the 16th character; 15 of them fit, and the label has
    // 1 + 30 = 31 bytes.
    for (const Row& row : {Row{std::string(40, 'a'), std::string(32, 'a')}, Row{yes17, yes17.substr(0, 32)},
                           Row{"a" + yes17, "a" + yes17.substr(0, 30)}}) {
        // A new page for each row, so that the text accepted in the row before isn't already in
        // the dialog.
        CGeneralControls page;
        page.Create(dialog);
        win32::QueueDialogTyping(korvel::kIdLabelChoice, row.typed);
        win32::QueueDialogClick(1);
        Pick(page, 1);
        EXPECT_EQ(page.Settings().discLabel, row.kept) << row.typed;
    }
}

TEST_F(GeneralPageTest, TheBoxesSetTheirBytesAndTheSummaryShowsThreeLines) {
    CGeneralControls page;
    page.Create(dialog);
    using Lines_t = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(Lines(page), (Lines_t{{kDiscLabel, "20042301_154501 "}, {kMarkers, kNo}, {kLoop, kNo}}));
    int32_t handled = 0;
    // Setting the check sends no notification, so the click is passed to OnCommand separately;
    // only then does the page read the box into its settings.
    win32::SendMessageA(Item(korvel::kIdMarkerChapters), win32::kBmSetCheck, win32::kBstChecked, 0);
    page.OnCommand(win32::kBnClicked, korvel::kIdMarkerChapters, Item(korvel::kIdMarkerChapters), &handled);
    win32::SendMessageA(Item(korvel::kIdLoopPlayback), win32::kBmSetCheck, win32::kBstChecked, 0);
    page.OnCommand(win32::kBnClicked, korvel::kIdLoopPlayback, Item(korvel::kIdLoopPlayback), &handled);
    EXPECT_EQ(page.Settings().chaptersAtMarkers, 1);
    EXPECT_EQ(page.Settings().loopPlayback, 1);
    EXPECT_EQ(Lines(page), (Lines_t{{kDiscLabel, "20042301_154501 "}, {kMarkers, kYes}, {kLoop, kYes}}));
    // The same path in the other direction: a cleared box sets the byte back, and the line changes
    // its value without moving.
    win32::SendMessageA(Item(korvel::kIdLoopPlayback), win32::kBmSetCheck, win32::kBstUnchecked, 0);
    page.OnCommand(win32::kBnClicked, korvel::kIdLoopPlayback, Item(korvel::kIdLoopPlayback), &handled);
    EXPECT_EQ(Lines(page), (Lines_t{{kDiscLabel, "20042301_154501 "}, {kMarkers, kYes}, {kLoop, kNo}}));
}

} // namespace
