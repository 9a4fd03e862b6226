// Tests of the DVD burning page over a window holding its controls and the stand-in engine's
// recorders: the saved recorder, test mode, the copies edit and spinner, Rescan and the summary.
#include "encoder/korvel/tests/KorvelFixture.h"

#include <cstring>
#include <utility>
#include <vector>

#include "encoder/korvel/BurningPage.h"
#include "encoder/korvel/DiscBuilder.h"
#include "encoder/korvel/tests/SummaryLines.h"
#include "outside/win32-ui/Windows.h"
#include "outside/win32/files/Drives.h"

namespace korvel_test {
namespace {

using korvel::CDVDBurningControls;

const std::string kReady = "\xBE\xCD\xD0\xF7";                    // 就绪
const std::string kNotFound = "\xC3\xBB\xD3\xD0\xD5\xD2\xB5\xBD"; // 没有找到

class BurningPageTest : public KorvelTest {
protected:
    void SetUp() override {
        KorvelTest::SetUp();
        ASSERT_TRUE(MapRecorderDrive('E', root_ / "Temp"));
        ASSERT_TRUE(MapRecorderDrive('G', root_ / "Temp"));
        korvel::RecorderListCancel() = 0;
        ASSERT_EQ(core_.InitializeEngine(), 0);
        dialog = win32::CreateWindowExA(0, "static", "", win32::kWsVisible, 0, 0, 500, 400, 0, 0, nullptr,
                                        nullptr);
        struct Control {
            const char* className;
            uint32_t style;
            int32_t id;
        };
        for (const Control& c :
             {Control{"static", 0, 1037}, Control{"combobox", 0, 1038}, Control{"button", 0, 1039},
              Control{"static", 0, 1040}, Control{"static", 0, 1041}, Control{"static", 0, 1042},
              Control{win32::kUpDownClass, 0, 1051}, Control{"edit", 0, 1052}, Control{"static", 0, 1045},
              Control{"static", 0, 1046}, Control{"static", 0, 1047},
              Control{"button", win32::kBsAutoRadioButton, 1048},
              Control{"button", win32::kBsAutoRadioButton, 1049},
              Control{"button", win32::kBsAutoRadioButton, 1050}})
            win32::CreateWindowExA(0, c.className, "", win32::kWsChild | win32::kWsVisible | c.style, 0, 0,
                                   40, 12, dialog, win32::HMenu(uint32_t(c.id)), nullptr, nullptr);
    }
    void TearDown() override {
        win32::DestroyWindow(dialog);
        core_.ShutdownEngine();
        win32::UnmapDrive('E');
        win32::UnmapDrive('G');
        KorvelTest::TearDown();
    }
    // Two ready recorders: E: with a test mode, G: without.
    void TwoRecorders() {
        FakeRecorder withTest;
        FakeRecorder without;
        without.hasTestMode = 0;
        std::strcpy(without.driveLetter, "G:");
        std::strcpy(without.product, "NOTEST");
        const FakeRecorder recorders[] = {withTest, without};
        EngineControl<FakeEngineSetRecordersFn>("FakeEngineSetRecorders")(recorders, 2);
    }
    win32::Hwnd Item(int32_t id) const { return win32::GetDlgItem(dialog, id); }
    int32_t Command(CDVDBurningControls& page, uint16_t code, int32_t id) {
        int32_t handled = -1;
        page.OnCommand(code, id, Item(id), &handled);
        return handled;
    }
    bool Checked(int32_t id) const { return win32::SendMessageA(Item(id), win32::kBmGetCheck, 0, 0) == 1; }

    korvel::DiscBuilder core_;
    win32::Hwnd dialog = 0;
};

TEST_F(BurningPageTest, NoRecorderLeavesAnEmptyListNoIndexAndAnEmptySummaryLine) {
    CDVDBurningControls page(core_);
    page.Create(dialog);
    page.Load();
    EXPECT_EQ(win32::SendMessageA(Item(korvel::kIdRecorderList), win32::kCbGetCount, 0, 0), 0);
    EXPECT_EQ(page.Settings().recorderIndex, -1);
    EXPECT_EQ(page.Settings().notReady, 1);
    EXPECT_EQ(win32::WindowText(Item(korvel::kIdRecorderState)), kNotFound);
    korvel::CSummary* summary = page.GetSummary();
    EXPECT_STREQ(summary->GetCategoryName(0), "DVD \xC9\xD5\xC2\xBC\xC6\xF7");
    const char* label = nullptr;
    const char* value = nullptr;
    summary->GetItem(0, 0, &label, &value);
    EXPECT_STREQ(label, "\xC9\xD5\xC2\xBC\xC6\xF7"); // 烧录器
    EXPECT_STREQ(value, "");
}

TEST_F(BurningPageTest, TheSavedRecorderIsChosenByNameAndAMissingOneGivesTheFirst) {
    TwoRecorders();
    for (const auto& [saved, index] : {std::pair{std::string("G:\\QORVEL NOTEST"), 1},
                                       std::pair{std::string("H:\\GONE"), 0}, std::pair{std::string(), 0}}) {
        CDVDBurningControls page(core_);
        page.Settings().savedRecorder = saved;
        page.Create(dialog);
        win32::SendMessageA(Item(korvel::kIdRecorderList), win32::kCbResetContent, 0, 0);
        page.Load();
        EXPECT_EQ(page.Settings().recorderIndex, index) << saved;
        EXPECT_EQ(core_.ChosenRecorder(), index) << saved;
        EXPECT_EQ(page.Settings().recorderSpeed, 1);
        EXPECT_EQ(page.Settings().notReady, 0) << saved;
        EXPECT_EQ(page.Settings().stateText, kReady);
    }
}

TEST_F(BurningPageTest, WithoutTestModeOnlyBurnIsOfferedAndARecorderWithItReenablesTheOthers) {
    TwoRecorders();
    CDVDBurningControls page(core_);
    page.Settings().savedRecorder = "G:\\QORVEL NOTEST";
    page.Settings().burnOption = 2;
    page.Create(dialog);
    page.Load();
    EXPECT_EQ(page.Settings().burnOption, 0);
    EXPECT_TRUE(Checked(korvel::kIdBurnOnly));
    EXPECT_FALSE(Checked(korvel::kIdTestThenBurn));
    EXPECT_FALSE(win32::IsWindowEnabled(Item(korvel::kIdTestOnly)));
    EXPECT_FALSE(win32::IsWindowEnabled(Item(korvel::kIdTestThenBurn)));

    win32::SendMessageA(Item(korvel::kIdRecorderList), win32::kCbSetCurSel, 0, 0);
    EXPECT_EQ(Command(page, win32::kCbnSelChange, korvel::kIdRecorderList), 1);
    EXPECT_EQ(page.Settings().recorderIndex, 0);
    EXPECT_TRUE(win32::IsWindowEnabled(Item(korvel::kIdTestOnly)));
    EXPECT_TRUE(win32::IsWindowEnabled(Item(korvel::kIdTestThenBurn)));
    EXPECT_EQ(page.Settings().burnOption, 0);
    EXPECT_TRUE(Checked(korvel::kIdBurnOnly));
    EXPECT_EQ(page.Settings().refresh, 0); // choosing a recorder does not ask for the space line

    win32::SendMessageA(Item(korvel::kIdTestOnly), win32::kBmClick, 0, 0);
    EXPECT_EQ(Command(page, win32::kBnClicked, korvel::kIdTestOnly), 1);
    EXPECT_EQ(page.Settings().burnOption, 1);
}

TEST_F(BurningPageTest, EveryCopiesChangeSetsTheValueWithinOneToAHundred) {
    TwoRecorders();
    CDVDBurningControls page(core_);
    page.Settings().copies = 3;
    page.Create(dialog);
    page.Load();
    EXPECT_EQ(win32::WindowText(Item(korvel::kIdCopies)), "3");
    EXPECT_EQ(win32::SendMessageA(Item(korvel::kIdCopiesSpinner), win32::kUdmGetPos32, 0, 0), 3);
    struct Row {
        const char* typed;
        int32_t copies;
    };
    for (const Row& row : {Row{"7", 7}, Row{"", 1}, Row{"0", 1}, Row{"abc", 1}, Row{"100", 100},
                           Row{"101", 100}, Row{"99999999999999999999999", 100}, Row{"12x", 12}}) {
        win32::SetWindowTextA(Item(korvel::kIdCopies), row.typed);
        EXPECT_EQ(Command(page, win32::kEnChange, korvel::kIdCopies), 1);
        EXPECT_EQ(page.Settings().copies, row.copies) << row.typed;
        EXPECT_EQ(win32::SendMessageA(Item(korvel::kIdCopiesSpinner), win32::kUdmGetPos32, 0, 0), row.copies)
            << row.typed;
    }
    // The spinner writes its buddy, and that change is read too.
    win32::SendMessageA(Item(korvel::kIdCopiesSpinner), win32::kUdmSetPos32, 0, 42);
    Command(page, win32::kEnChange, korvel::kIdCopies);
    EXPECT_EQ(page.Settings().copies, 42);
}

TEST_F(BurningPageTest, RescanAsksForTheSpaceLineAndOtherIdsAreNotHandled) {
    CDVDBurningControls page(core_);
    page.Create(dialog);
    page.Load();
    EXPECT_EQ(page.Settings().recorderIndex, -1);
    TwoRecorders();
    EXPECT_EQ(Command(page, win32::kBnClicked, korvel::kIdRescan), 1);
    EXPECT_EQ(page.Settings().refresh, 1);
    EXPECT_EQ(page.Settings().recorderIndex, 0);
    EXPECT_EQ(win32::SendMessageA(Item(korvel::kIdRecorderList), win32::kCbGetCount, 0, 0), 2);
    EXPECT_EQ(Command(page, 0, 1010), 0);
    EXPECT_EQ(page.Settings().refresh, 0); // every command clears it first
    EXPECT_EQ(page.OnDrawItem(1038, nullptr), 1);
    EXPECT_EQ(page.OnMeasureItem(1038, nullptr), 1);
}

TEST_F(BurningPageTest, TheSummaryHasFiveLinesAndShowAndHideWaitForCreate) {
    TwoRecorders();
    CDVDBurningControls page(core_);
    page.Hide(); // before Create: nothing
    EXPECT_TRUE(win32::IsWindowVisible(Item(1046)));
    page.Settings().copies = 2;
    page.Create(0);
    EXPECT_EQ(page.DialogWindow(), 0u);
    page.Create(dialog);
    page.Load();
    win32::SendMessageA(Item(korvel::kIdTestThenBurn), win32::kBmClick, 0, 0);
    Command(page, win32::kBnClicked, korvel::kIdTestThenBurn);
    korvel::CSummary* summary = page.GetSummary();
    page.GetSummary(); // rebuilt, not doubled
    const SummaryLines lines = LinesOf(*summary, 0);
    const SummaryLines expected{
        {"\xC9\xD5\xC2\xBC\xC6\xF7", "E:\\QORVEL DVD-R SIM"},
        {"\xCB\xD9\xB6\xC8", "\xD7\xD4\xB6\xAF"},
        {"\xC9\xD5\xC2\xBC\xC6\xF7\xD7\xB4\xCC\xAC", kReady},
        {"\xB8\xB4\xD6\xC6\xB7\xDD\xCA\xFD", "2"},
        {"\xC9\xD5\xC2\xBC\xD1\xA1\xCF\xEE", "\xB2\xE2\xCA\xD4\xB2\xA2\xC9\xD5\xC2\xBC"},
    };
    EXPECT_EQ(lines, expected);
    page.Hide();
    for (const int32_t id :
         {1037, 1038, 1039, 1040, 1041, 1042, 1051, 1052, 1045, 1046, 1047, 1048, 1049, 1050})
        EXPECT_FALSE(win32::IsWindowVisible(Item(id))) << id;
}

} // namespace
} // namespace korvel_test
