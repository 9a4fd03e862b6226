// The export settings dialog driven through its modal loop: opening, the loading thread held at the
// recorder enumeration, Cancel and its timer, page switching and routing, the space status line,
// the Burn rule, Burn's hand-over and free-space check, and Help.
#include <gtest/gtest.h>

#include <iconv.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "encoder/korvel/ExportDialog.h"
#include "encoder/korvel/ProgressWindow.h"
#include "encoder/korvel/tests/KorvelFixture.h"
#include "outside/win32-ui/Icons.h"
#include "outside/win32-ui/ListBox.h"
#include "outside/win32-ui/Monitors.h"
#include "outside/win32-ui/RichEdit.h"
#include "outside/win32-ui/StatusBar.h"
#include "outside/win32-ui/Timers.h"
#include "outside/win32/Registry.h"
#include "outside/win32/files/Drives.h"
#include "outside/win32/shell/ShellExecute.h"
#include "outside/win32/tests/RegistryFolder.h"

namespace korvel_test {
namespace {

using korvel::CKorvelUIDlg;

// UTF-8 text in code page 936, as Korvel's string table holds it.
std::string Gbk(const std::string& utf8) {
    // The target encoding comes first and the source second.
    iconv_t convert = iconv_open("CP936", "UTF-8");
    // On failure the helper returns a plain phrase, so the comparison in the test fails with
    // something readable.
    if (convert == iconv_t(-1)) return "no iconv";
    // A character takes at most two bytes in code page 936 and at least one in UTF-8, so twice the
    // input length is always enough room.
    std::string out(utf8.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* to = out.data();
    size_t outLeft = out.size();
    const size_t done = iconv(convert, &in, &inLeft, &to, &outLeft);
    iconv_close(convert);
    if (done == size_t(-1)) return "bad text";
    // iconv lowers outLeft by what it writes, so the difference is the length of the converted
    // text.
    out.resize(out.size() - outLeft);
    return out;
}

std::string StatusText(win32::Hwnd bar) {
    // The low word of the answer is the length and the high word the way the part is drawn, so the
    // high word is masked off.
    const auto length = size_t(win32::SendMessageA(bar, win32::kSbGetTextLengthA, 0, 0) & 0xFFFF);
    // One byte more for the terminator that the control writes; the resize below drops it again.
    std::string text(length + 1, '\0');
    win32::SendMessageA(bar, win32::kSbGetTextA, 0, reinterpret_cast<win32::LParam>(text.data()));
    text.resize(length);
    return text;
}

std::string ListText(win32::Hwnd list, int32_t index) {
    const auto length = win32::SendMessageA(list, win32::kLbGetTextLen, win32::WParam(index), 0);
    // The list answers an index out of range with a negative number, which must not be turned into
    // a size.
    if (length < 0) return "none";
    std::string text(size_t(length) + 1, '\0');
    win32::SendMessageA(list, win32::kLbGetText, win32::WParam(index),
                        reinterpret_cast<win32::LParam>(text.data()));
    text.resize(size_t(length));
    return text;
}

// Runs the real dialog in its modal loop. Since Run returns only when the dialog has ended, a test
// queues its steps and clicks first and makes its checks inside them.
class ExportDialogTest : public KorvelTest {
protected:
    void SetUp() override {
        // The base set-up comes first because the folders below hang from its root_; TearDown
        // calls the base last for the same reason.
        KorvelTest::SetUp();
        ASSERT_TRUE(MapRecorderDrive('E', root_ / "Temp"));
        fs::create_directories(root_ / "Scratch");
        win32::DriveConfig scratch;
        scratch.hostFolder = (root_ / "Scratch").string();
        // 5000 MB of 1048576 bytes each are 5242880000 bytes, more than 32 bits can hold, hence
        // the suffix. The free-space test relies on this size.
        scratch.capacityBytes = 5000ull * 1048576;
        ASSERT_TRUE(win32::MapDrive('T', scratch));
        korvel::Module().TemporaryFolder = "T:\\";
        ASSERT_EQ(core_.InitializeEngine(), 0);
        settings_.timelineDuration = 600;
        settings_.workAreaDuration = 60;
        win32::ResetShellExecuteCalls();
    }
    void TearDown() override {
        // Must come first. If a test stopped early with the enumeration held, the loading thread
        // would still be waiting and destroying the dialog would wait for it forever.
        EngineControl<FakeEngineHoldEnumerationFn>("FakeEngineHoldEnumeration")(0);
        // The dialog was given core_ by reference and its thread uses the engine, so it goes
        // before the engine is shut down.
        dialog_.reset();
        core_.ShutdownEngine();
        korvel::Module().TemporaryFolder.clear();
        win32::UnmapDrive('E');
        win32::UnmapDrive('T');
        win32::ResetShellExecuteCalls();
        KorvelTest::TearDown();
    }

    // One recorder on E: with a disc of capacityMB; deviceState 5 is ready.
    void OneRecorder(double capacityMB = 4072, int32_t deviceState = 5) {
        FakeRecorder recorder;
        // The engine counts in units of 2048 bytes, 512 to the megabyte: 4072 MB become 2084864
        // units.
        recorder.capacity = uint64_t(capacityMB * 512);
        recorder.deviceState = deviceState;
        EngineControl<FakeEngineSetRecordersFn>("FakeEngineSetRecorders")(&recorder, 1);
    }
    void HoldEnumeration(bool hold) {
        EngineControl<FakeEngineHoldEnumerationFn>("FakeEngineHoldEnumeration")(hold ? 1 : 0);
    }
    // True once the loading thread has reached the held enumeration, so a step waiting on it knows
    // that the dialog is still loading.
    static bool EnumerationWaits() {
        return EngineControl<FakeEngineEnumerationWaitingFn>("FakeEngineEnumerationWaiting")() != 0;
    }
    // A step on the dialog's thread, run once `when` holds; gives up (ending the dialog with -5)
    // after ten seconds.
    void Step(std::function<bool()> when, std::function<void(win32::Hwnd)> action) {
        // Counted from the moment of queueing, so the ten seconds include the time taken by the
        // steps queued before.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The condition and the action are copied, because this closure runs long after Step has
        // returned. Returning false asks to be called again, and returning true removes the step.
        win32::QueueDialogStep([=](win32::Hwnd dialog) {
            if (!when()) {
                if (std::chrono::steady_clock::now() < deadline) return false;
                ADD_FAILURE() << "step never became due";
                // Ends the dialog so that Run returns; otherwise a condition that never holds
                // would hang the test program.
                win32::EndDialog(dialog, -5);
                return true;
            }
            action(dialog);
            return true;
        });
    }
    std::function<bool()> Loaded() {
        // dialog_ is read when the condition is tested, not when it is built, because Run creates
        // the dialog after the steps are queued.
        return [this] { return dialog_->Ready() && !dialog_->LoadingRuns(); };
    }
    static std::function<bool()> Always() {
        return [] { return true; };
    }
    intptr_t Run(win32::Hwnd owner = 0) {
        // Stored before the modal loop starts, since the steps reach the dialog through this
        // member. When a test runs several dialogs, the new one is built before the old one is
        // destroyed.
        dialog_ = std::make_unique<CKorvelUIDlg>(owner, core_, nullptr, nullptr);
        return dialog_->Run(&settings_);
    }
    static bool Enabled(win32::Hwnd dialog, int32_t id) {
        return win32::IsWindowEnabled(win32::GetDlgItem(dialog, id));
    }
    static bool Visible(win32::Hwnd dialog, int32_t id) {
        // A window counts as visible here only if its parents are visible too.
        return win32::IsWindowVisible(win32::GetDlgItem(dialog, id));
    }

    // Declared before dialog_, so it is destroyed after it.
    korvel::DiscBuilder core_;
    // Passed to the dialog by pointer and written back on Burn, so the tests compare it after Run.
    korvel::ExportSettings settings_;
    std::unique_ptr<CKorvelUIDlg> dialog_;
};

// Stops the loading thread in the middle to look at the dialog's waiting state, then lets it
// finish and looks at the ready state.
TEST_F(ExportDialogTest, OpensLoadingAndBecomesReadyWhenTheEnumerationEnds) {
    OneRecorder();
    HoldEnumeration(true);
    // Left at 1, the flag would tell the enumeration to stop before it had listed anything.
    korvel::RecorderListCancel() = 1; // cleared when the dialog opens
    // Set inside the steps, so that the test fails if one of them never ran.
    bool checkedLoading = false, checkedReady = false;
    // SetCursor returns the cursor it replaces. Setting none and then putting the old one back is
    // a way of reading the current cursor.
    const win32::HCursor before = win32::SetCursor(nullptr);
    win32::SetCursor(before);
    Step(EnumerationWaits, [&](win32::Hwnd dialog) {
        checkedLoading = true;
        EXPECT_EQ(korvel::RecorderListCancel().load(), 0);
        EXPECT_FALSE(dialog_->Ready());
        const win32::Hwnd bar = dialog_->StatusBar();
        EXPECT_EQ(StatusText(bar), Gbk("加载 DVD 刻录机.  请稍后..."));
        const auto icon = win32::HIcon(win32::SendMessageA(bar, win32::kSbGetIcon, 0, 0));
        EXPECT_EQ(icon, dialog_->InformationIcon());
        int32_t width = 0, height = 0;
        EXPECT_TRUE(win32::IconSize(icon, &width, &height));
        EXPECT_EQ(width, 14);
        EXPECT_EQ(height, 14);
        const win32::Hwnd list = win32::GetDlgItem(dialog, korvel::kIdCategoryList);
        EXPECT_EQ(win32::SendMessageA(list, win32::kLbGetCount, 0, 0), 4);
        EXPECT_EQ(ListText(list, 0), Gbk("通用"));
        EXPECT_EQ(ListText(list, 1), Gbk("编码"));
        EXPECT_EQ(ListText(list, 2), Gbk("DVD 烧录器"));
        EXPECT_EQ(ListText(list, 3), Gbk("概要"));
        EXPECT_EQ(win32::SendMessageA(list, win32::kLbGetCurSel, 0, 0), 0);
        // With the list disabled the user can't change pages during loading; of the three buttons,
        // Cancel alone stays usable.
        EXPECT_FALSE(win32::IsWindowEnabled(list));
        EXPECT_FALSE(Enabled(dialog, korvel::kIdBurnButton));
        EXPECT_FALSE(Enabled(dialog, korvel::kIdHelpButton));
        EXPECT_TRUE(Enabled(dialog, korvel::kIdCancelButton));
        // Only the disabled General page shows.
        EXPECT_TRUE(Visible(dialog, korvel::kIdLabelChoice));
        EXPECT_FALSE(Enabled(dialog, korvel::kIdLabelChoice));
        EXPECT_FALSE(Visible(dialog, korvel::kIdPresetList));
        EXPECT_FALSE(Visible(dialog, korvel::kIdRecorderList));
        EXPECT_FALSE(Visible(dialog, korvel::kIdSummaryText));
        EXPECT_FALSE(Visible(dialog, 1012));
        // Released at the end of the step, after all checks of the waiting state. The next step
        // becomes due once the thread has ended.
        HoldEnumeration(false);
    });
    Step(Loaded(), [&](win32::Hwnd dialog) {
        checkedReady = true;
        EXPECT_TRUE(win32::IsWindowEnabled(win32::GetDlgItem(dialog, korvel::kIdCategoryList)));
        EXPECT_TRUE(Enabled(dialog, korvel::kIdBurnButton));
        EXPECT_TRUE(Enabled(dialog, korvel::kIdHelpButton));
        EXPECT_TRUE(Enabled(dialog, korvel::kIdLabelChoice));
        // The Encoding page's Load computed the estimate, and the status line shows it.
        EXPECT_GT(dialog_->Encoding().Settings().estimate.estimatedSize, 0);
        // A search limited to position 0 tests whether the text starts with the phrase; the
        // figures that follow have a test of their own.
        EXPECT_EQ(StatusText(dialog_->StatusBar()).rfind(Gbk("磁盘需要空间:"), 0), 0u);
        EXPECT_EQ(win32::SendMessageA(dialog_->StatusBar(), win32::kSbGetIcon, 0, 0),
                  win32::LResult(dialog_->InformationIcon()));
        // The wait cursor is gone again.
        EXPECT_EQ(win32::SetCursor(before), before);
    });
    // Steps and clicks are taken in the order of queueing, so Cancel is pressed after both checks.
    win32::QueueDialogClick(korvel::kIdCancelButton);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(Run(), korvel::kIdCancelButton);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_TRUE(checkedLoading);
    EXPECT_TRUE(checkedReady);
    EXPECT_NE(EngineLog().find("DR_CountDevices\n"), std::string::npos);
    const size_t icons = win32::OwnIconCount();
    dialog_.reset();
    // Destroying the dialog frees exactly one icon, the information icon of its status line.
    EXPECT_EQ(win32::OwnIconCount(), icons - 1);
}

TEST_F(ExportDialogTest, OpensCentredOverItsOwnerOrTheWorkAreaAndInsideTheWorkArea) {
    // One monitor whose work area leaves a task bar of 40 pixels at the bottom.
    win32::SetMonitorsForTesting({{{0, 0, 1600, 1000}, {0, 0, 1600, 960}}});
    // One opening of the dialog: whether it has an owner, whether that owner is visible, and where
    // it stands.
    struct Row {
        const char* name;
        bool owner;
        bool visible;
        win32::Rect ownerPlace;
    };
    const Row rows[] = {
        {"no owner: over the work area", false, false, {}},
        {"a visible owner", true, true, {100, 100, 900, 700}},
        {"a hidden owner: over the work area", true, false, {100, 100, 900, 700}},
        {"an owner near the corner: pulled inside", true, true, {1400, 800, 1600, 1000}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        win32::Hwnd owner = 0;
        if (row.owner) {
            const win32::Rect& p = row.ownerPlace;
            // A plain popup without frame or title, so its window rectangle is exactly the place
            // given in the row.
            owner = win32::CreateWindowExA(0, "static", "host",
                                           win32::kWsPopup | (row.visible ? win32::kWsVisible : 0), p.left,
                                           p.top, p.right - p.left, p.bottom - p.top, 0, 0, nullptr, nullptr);
            ASSERT_NE(owner, 0u);
        }
        win32::Rect placed{};
        // Read inside the dialog's loop, because the window no longer exists when Run returns. The
        // position does not depend on loading, so the step need not wait.
        Step(Always(), [&](win32::Hwnd dialog) { win32::GetWindowRect(dialog, &placed); });
        win32::QueueDialogClick(korvel::kIdCancelButton);
        EXPECT_EQ(Run(owner), korvel::kIdCancelButton);
        const int32_t width = placed.right - placed.left, height = placed.bottom - placed.top;
        ASSERT_GT(width, 0);
        // visible is false for the row without an owner too, so both that row and the hidden owner
        // are centred on the work area.
        const win32::Rect over = row.visible ? row.ownerPlace : win32::Rect{0, 0, 1600, 960};
        // Works out the place from the dialog's own size. For a width of 600 over the owner at 100
        // to 900 this gives 100 + (800 - 600) / 2 = 200.
        int32_t left = over.left + (over.right - over.left - width) / 2;
        int32_t top = over.top + (over.bottom - over.top - height) / 2;
        // For the corner row the same width gives 1400 + (200 - 600) / 2 = 1200, which the right
        // edge limits to 1000. The max comes last, so a dialog wider than the work area would keep
        // its left edge in view.
        left = std::max(0, std::min(left, 1600 - width));
        top = std::max(0, std::min(top, 960 - height));
        EXPECT_EQ(placed.left, left);
        EXPECT_EQ(placed.top, top);
        EXPECT_LE(placed.bottom, 960);
        // The dialog goes first, as its owner is destroyed right after.
        dialog_.reset();
        if (owner != 0) win32::DestroyWindow(owner);
    }
    // The monitor list holds for the whole process, so the test's own monitor is taken out again.
    win32::SetMonitorsForTesting({});
}

// Cancel can't close the dialog while the thread is still running. It sets the stop flag and
// starts a timer, and a later tick closes the dialog once the thread has ended.
TEST_F(ExportDialogTest, CancelWhileLoadingWaitsForTheThreadOnTheTimer) {
    OneRecorder();
    HoldEnumeration(true);
    // Keeps the handle for the check after Run that no timer of this window is left.
    win32::Hwnd shown = 0;
    Step(EnumerationWaits, [&](win32::Hwnd dialog) {
        shown = dialog;
        // Sent, not posted, so the click has been fully handled when the next line reads the flag.
        win32::SendMessageA(win32::GetDlgItem(dialog, korvel::kIdCancelButton), win32::kBmClick, 0, 0);
        EXPECT_EQ(korvel::RecorderListCancel().load(), 1);
        EXPECT_EQ(StatusText(dialog_->StatusBar()), Gbk("取消中. 请稍候..."));
        bool timer = false;
        for (const win32::TimerRecord& t : win32::ActiveTimers())
            timer = timer || (t.window == dialog && t.id == korvel::kCancelTimer && t.periodMs == 1000);
        EXPECT_TRUE(timer);
        // Other timers, and the cancel timer while the thread runs, change nothing.
        win32::SendMessageA(dialog, win32::kWmTimer, 10001, 0);
        win32::SendMessageA(dialog, win32::kWmTimer, korvel::kCancelTimer, 0);
        // The tick sent by hand came while the thread was still held, so it must not have ended
        // the dialog.
        EXPECT_EQ(win32::RunningDialog(), dialog);
        // From here the thread can finish, and one of the real ticks, a second apart, closes the
        // dialog.
        HoldEnumeration(false);
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(Run(), korvel::kIdCancelButton);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
    EXPECT_NE(shown, 0u);
    EXPECT_FALSE(dialog_->LoadingRuns());
    // The thread ended after the enumeration, without the Encoding page's Load.
    EXPECT_EQ(dialog_->Encoding().Settings().estimate.estimatedSize, 0);
    EXPECT_FALSE(dialog_->Ready());
    // The flag is back at 0 after the cancel, so it does not stop the next enumeration.
    EXPECT_EQ(korvel::RecorderListCancel().load(), 0);
    for (const win32::TimerRecord& t : win32::ActiveTimers()) EXPECT_NE(t.window, shown);
}

TEST_F(ExportDialogTest, DestroyingTheDialogStopsAndJoinsALoadingThread) {
    FakeRecorder two[2];
    EngineControl<FakeEngineSetRecordersFn>("FakeEngineSetRecorders")(two, 2);
    HoldEnumeration(true);
    // Ends the modal loop directly, without the Cancel path, so neither the flag nor the timer is
    // set and the thread is still waiting when Run returns.
    Step(EnumerationWaits, [&](win32::Hwnd dialog) { win32::EndDialog(dialog, 77); });
    EXPECT_EQ(Run(), 77);
    EXPECT_TRUE(dialog_->LoadingRuns());
    // Released once the destructor has asked the enumeration to stop.
    std::thread release([this] {
        // The destructor blocks this test's thread until the loading thread ends, so the release
        // has to come from another one. Waiting for the flag ensures that the stop request is in
        // place before the enumeration goes on.
        while (korvel::RecorderListCancel().load() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        HoldEnumeration(false);
    });
    dialog_.reset();
    release.join();
    // The enumeration stopped after the first of the two recorders.
    const std::string log = EngineLog();
    EXPECT_NE(log.find("DR_SelectDevice 0\n"), std::string::npos);
    // The stop is noticed between two recorders: the first was already being read, and the second
    // is not touched.
    EXPECT_EQ(log.find("DR_SelectDevice 1\n"), std::string::npos);
}

TEST_F(ExportDialogTest, PagesSwitchOnTheListAndCommandsReachTheirPages) {
    OneRecorder();
    // Put into the record before the dialog opens, so the summary's count of 3 shows that the
    // value passed through the Burn page.
    settings_.copies = 3;
    std::string firstSummary;
    Step(Loaded(), [&](win32::Hwnd dialog) {
        const win32::Hwnd list = win32::GetDlgItem(dialog, korvel::kIdCategoryList);
        ASSERT_TRUE(win32::ClickListBoxEntry(list, 0));
        EXPECT_TRUE(Visible(dialog, korvel::kIdLabelChoice));
        EXPECT_FALSE(Visible(dialog, korvel::kIdPresetList));
        ASSERT_TRUE(win32::ClickListBoxEntry(list, 1));
        EXPECT_FALSE(Visible(dialog, korvel::kIdLabelChoice));
        EXPECT_TRUE(Visible(dialog, korvel::kIdPresetList));
        ASSERT_TRUE(win32::ClickListBoxEntry(list, 2));
        EXPECT_FALSE(Visible(dialog, korvel::kIdPresetList));
        EXPECT_TRUE(Visible(dialog, korvel::kIdRecorderList));
        ASSERT_TRUE(win32::ClickListBoxEntry(list, 3));
        EXPECT_FALSE(Visible(dialog, korvel::kIdRecorderList));
        EXPECT_TRUE(Visible(dialog, korvel::kIdSummaryText));
        EXPECT_EQ(dialog_->Categories().Current(), 3);
        // The control holds its text in runs of one format, and a line may span several, so they
        // are joined before the search.
        for (const auto& run : win32::RichEditRuns(win32::GetDlgItem(dialog, korvel::kIdSummaryText)))
            firstSummary += run.first;
        EXPECT_NE(firstSummary.find(Gbk("复制份数: 3\r\n")), std::string::npos) << firstSummary;

        // The copies edit reaches its page with the update notification, not with the change one.
        const win32::Hwnd copies = win32::GetDlgItem(dialog, korvel::kIdCopies);
        win32::SetWindowTextA(copies, "5");
        // The control's id fills the low word of wParam and the notification code the high word.
        // The page must still say 3 after this one.
        win32::SendMessageA(dialog, win32::kWmCommand, korvel::kIdCopies | (win32::kEnChange << 16),
                            win32::LParam(copies));
        EXPECT_EQ(dialog_->Burning().Settings().copies, 3);
        win32::SendMessageA(dialog, win32::kWmCommand, korvel::kIdCopies | (korvel::kEnUpdate << 16),
                            win32::LParam(copies));
        EXPECT_EQ(dialog_->Burning().Settings().copies, 5);
        // Loop playback through the General page; the Summary is built afresh when shown again.
        win32::SendMessageA(win32::GetDlgItem(dialog, korvel::kIdLoopPlayback), win32::kBmClick, 0, 0);
        EXPECT_EQ(dialog_->General().Settings().loopPlayback, 1);
        // Leaves the Summary page and comes back, because showing it is what rebuilds its text.
        ASSERT_TRUE(win32::ClickListBoxEntry(list, 0));
        ASSERT_TRUE(win32::ClickListBoxEntry(list, 3));
        std::string second;
        for (const auto& run : win32::RichEditRuns(win32::GetDlgItem(dialog, korvel::kIdSummaryText)))
            second += run.first;
        EXPECT_NE(second, firstSummary);
        EXPECT_NE(second.find(Gbk("复制份数: 5\r\n")), std::string::npos) << second;
    });
    win32::QueueDialogClick(korvel::kIdCancelButton);
    EXPECT_EQ(Run(), korvel::kIdCancelButton);
}

TEST_F(ExportDialogTest, TheStatusLineShowsEstimateAndCapacityInTheirUnits) {
    OneRecorder(4072);
    // An estimate in megabytes with the figure and unit expected for it, and whether it exceeds
    // the disc's 4072 MB.
    struct Case {
        double estimate;
        const char* figure;
        const char* unit;
        bool tooSmall;
    };
    // From 1024 MB on the figure is divided by 1024: 3500 gives 3.42 GB, while 1023.999 stays in
    // MB and rounds to 1024.00. At the small end 0.01 is still MB, but 0.005 times 1048576 gives
    // 5242.88 bytes. An estimate equal to the capacity, 4072, still fits.
    const Case cases[] = {
        {3500, "3.42", "GB. ", false}, {1023.999, "1024.00", "MB. ", false}, {0.01, "0.01", "MB. ", false},
        {1024, "1.00", "GB. ", false}, {0.005, "5242.88", "字节. ", false},  {4072, "3.98", "GB. ", false},
        {5000, "4.88", "GB. ", true},
    };
    Step(Loaded(), [&](win32::Hwnd dialog) {
        for (const Case& c : cases) {
            // Written straight into the page's settings, so the line is computed from exactly this
            // number and not from a preset.
            dialog_->Encoding().Settings().estimate.estimatedSize = c.estimate;
            dialog_->UpdateSpaceStatus();
            const std::string expected =
                Gbk(std::string("磁盘需要空间:") + c.figure + c.unit + "磁盘有效空间:3.98GB. " +
                    (c.tooSmall ? "光盘记录空间不足." : ""));
            EXPECT_EQ(StatusText(dialog_->StatusBar()), expected) << c.estimate;
            EXPECT_EQ(dialog_->Encoding().Settings().notEnoughSpace, c.tooSmall ? 1 : 0) << c.estimate;
            // The status line is updated first, because that sets notEnoughSpace, and the button's
            // state is checked after it.
            dialog_->ApplyBurnRule();
            EXPECT_EQ(Enabled(dialog, korvel::kIdBurnButton), !c.tooSmall) << c.estimate;
        }
    });
    win32::QueueDialogClick(korvel::kIdCancelButton);
    EXPECT_EQ(Run(), korvel::kIdCancelButton);
}

TEST_F(ExportDialogTest, WithoutAReadyRecorderTheLineIsEmptyAndBurnStaysDisabled) {
    // First no recorder at all, then one that is listed but reports a state other than ready; the
    // dialog has to treat both alike.
    for (const bool listed : {false, true}) {
        if (listed) OneRecorder(4072, 3); // listed but not ready
        Step(Loaded(), [&](win32::Hwnd dialog) {
            EXPECT_EQ(StatusText(dialog_->StatusBar()), "") << listed;
            EXPECT_EQ(win32::SendMessageA(dialog_->StatusBar(), win32::kSbGetIcon, 0, 0), 0) << listed;
            EXPECT_EQ(dialog_->Encoding().Settings().notEnoughSpace, 1) << listed;
            EXPECT_FALSE(Enabled(dialog, korvel::kIdBurnButton)) << listed;
            // An Encoding change leaves Burn disabled.
            win32::SendMessageA(win32::GetDlgItem(dialog, korvel::kIdMaxBitrate), win32::kBmClick, 0, 0);
            EXPECT_FALSE(Enabled(dialog, korvel::kIdBurnButton)) << listed;
            EXPECT_EQ(StatusText(dialog_->StatusBar()), "") << listed;
        });
        win32::QueueDialogClick(korvel::kIdCancelButton);
        EXPECT_EQ(Run(), korvel::kIdCancelButton);
    }
    // The second recorder's capacity was read even though it isn't ready, so the empty line comes
    // from its state and not from a missing figure.
    EXPECT_EQ(core_.RecorderCapacity(), 4072.0);
}

// Runs the dialog once with an estimate too large for the temporary folder and once with one that
// just fits, and expects the record to be filled from the pages both times.
TEST_F(ExportDialogTest, BurnWritesTheRecordAndChecksTheTemporaryFolder) {
    OneRecorder();
    // Several start values differ from what the pages will write, such as audio 0, speed 7 and a
    // bit rate of 0, so a record left untouched would be noticed.
    settings_.outputAudio = 0;
    settings_.chaptersAtEdits = 1;
    settings_.recorderSpeed = 7;
    settings_.copies = 3;
    settings_.burnMode = 2;
    settings_.loopPlayback = 1;
    settings_.videoBitrate = 0;
    std::memset(settings_.burnerName, 'x', sizeof settings_.burnerName); // no NUL
    settings_.discLabel = "OLD";
    // 5000 MB free: an estimate of 5000.9 MB passes, 5001 does not.
    for (const double estimate : {5001.0, 5000.9}) {
        // The estimate is captured by value and the rest by reference, which works because Run
        // returns before any of those locals go away.
        Step(Loaded(), [&, estimate](win32::Hwnd dialog) {
            dialog_->Encoding().Settings().estimate.estimatedSize = estimate;
            // Sent straight to the dialog, so the state of the Burn button plays no part. Both
            // estimates exceed the disc's 4072 MB, but the space status is not refreshed after the
            // change.
            win32::SendMessageA(dialog, win32::kWmCommand, korvel::kIdBurnButton, 0);
        });
        // A failed check leaves the dialog open, so this round needs a Cancel to end. The limit
        // 5000.95 lies between the two estimates and avoids comparing doubles for equality.
        if (estimate > 5000.95) win32::QueueDialogClick(korvel::kIdCancelButton);
        // Cleared for each round, so the number of boxes counted is this round's own.
        win32::ResetMessageBoxes();
        const intptr_t result = Run();
        const std::vector<win32::MessageBoxCall> boxes = win32::MessageBoxCalls();
        if (estimate > 5000.95) {
            EXPECT_EQ(result, korvel::kIdCancelButton);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].caption, Gbk("超出临时磁盘空间"));
            EXPECT_EQ(boxes[0].text, Gbk("没有足够空间在磁盘 T:\\ 用于临时文件.\n请释放一些空间并重试."));
            EXPECT_EQ(boxes[0].style, win32::kMbOk | win32::kMbIconExclamation);
            EXPECT_NE(boxes[0].owner, 0u);
        } else {
            EXPECT_EQ(result, korvel::kIdBurnButton);
            EXPECT_TRUE(boxes.empty());
        }
        // Written in both cases, from the pages.
        EXPECT_EQ(settings_.outputAudio, 1);
        EXPECT_EQ(settings_.outputVideo, 1);
        EXPECT_EQ(settings_.chaptersAtEdits, 0);
        EXPECT_EQ(settings_.recorderIndex, 0);
        EXPECT_EQ(settings_.recorderSpeed, 1);
        EXPECT_EQ(settings_.copies, 3);
        EXPECT_EQ(settings_.burnMode, 2);
        EXPECT_EQ(settings_.loopPlayback, 1);
        EXPECT_EQ(settings_.videoBitrate, 5.0);
        EXPECT_STREQ(settings_.burnerName, "E:\\QORVEL DVD-R SIM");
        EXPECT_EQ(settings_.discLabel, dialog_->General().Settings().discLabel);
        // The label comes from the General page, which does not take over the old label of the
        // record.
        EXPECT_NE(settings_.discLabel, "OLD");
    }
}

TEST_F(ExportDialogTest, ABadRecordGoesThroughThePagesAndLongNamesAreCut) {
    FakeRecorder recorder;
    // With 299 letters in each part, the recorder's display name becomes longer than the 259
    // characters the record keeps.
    std::memset(recorder.vendor, 'V', 299);
    std::memset(recorder.product, 'P', 299);
    EngineControl<FakeEngineSetRecordersFn>("FakeEngineSetRecorders")(&recorder, 1);
    // One recorder is listed, so index 7 points to nothing and the page falls back to the first.
    settings_.recorderIndex = 7;
    settings_.copies = -3;
    // Filled to the last byte without a terminator, so code reading it has to stop at the size of
    // the array.
    std::memset(settings_.presetName, 'n', sizeof settings_.presetName);
    std::memset(settings_.burnerName, 'b', sizeof settings_.burnerName);
    Step(Loaded(), [&](win32::Hwnd dialog) {
        dialog_->Encoding().Settings().estimate.estimatedSize = 1;
        win32::SendMessageA(dialog, win32::kWmCommand, korvel::kIdBurnButton, 0);
    });
    EXPECT_EQ(Run(), korvel::kIdBurnButton);
    EXPECT_EQ(settings_.recorderIndex, 0);
    // -3 is written into the copies edit as an unsigned number, which the page pulls in.
    EXPECT_EQ(settings_.copies, korvel::kMaxCopies);
    const std::string name = core_.RecorderDisplayName(0);
    // Makes sure that the name really is too long; otherwise the next check would pass without any
    // cutting.
    ASSERT_GT(name.size(), 259u);
    EXPECT_EQ(std::string(settings_.burnerName), name.substr(0, 259));
    // A length below the array's size shows that the written name has its terminator.
    EXPECT_LT(strnlen(settings_.presetName, sizeof settings_.presetName), sizeof settings_.presetName);
}

TEST_F(ExportDialogTest, FreeSpaceThatCannotBeReadStopsBurn) {
    OneRecorder();
    // No drive Q is mapped by this fixture, so the free space can't be read.
    korvel::Module().TemporaryFolder = "Q:\\";
    Step(Loaded(), [&](win32::Hwnd dialog) {
        // At 1 MB the estimate would fit on almost any drive, so the box can only come from the
        // failed reading.
        dialog_->Encoding().Settings().estimate.estimatedSize = 1;
        win32::SendMessageA(dialog, win32::kWmCommand, korvel::kIdBurnButton, 0);
    });
    win32::QueueDialogClick(korvel::kIdCancelButton);
    EXPECT_EQ(Run(), korvel::kIdCancelButton);
    EXPECT_EQ(win32::MessageBoxCalls().size(), 1u);
}

TEST_F(ExportDialogTest, HelpOpensTheRegisteredFileAndIsSilentWithout) {
    // Gives the test a registry of its own for its whole run, so the keys made below stay inside
    // it.
    win32_test::RegistryFolder registry;
    OneRecorder();
    const std::string longValue(300, 'h');
    struct Case {
        bool key;
        std::string value; // empty: no value
        std::string opened;
    };
    // Without the key, and with the key but no value, Help stays silent. A normal path is opened
    // as it stands, and one of 300 characters is cut to 259.
    const Case cases[] = {{false, "", ""},
                          {true, "", ""},
                          {true, "C:\\Help\\dvd.chm", "C:\\Help\\dvd.chm"},
                          {true, longValue, longValue.substr(0, 259)}};
    for (const Case& c : cases) {
        // Removes what the previous case left, so the first two cases really start without a
        // value.
        win32::RegDeleteTreeA(win32::kHKeyLocalMachine, "SOFTWARE\\Corvane");
        if (c.key) {
            win32::HKey key = nullptr;
            ASSERT_EQ(
                win32::RegCreateKeyA(win32::kHKeyLocalMachine, "SOFTWARE\\Corvane\\Marquel\\7.0\\Help", &key),
                0u);
            // The size passed is that of the text alone, without a terminating NUL.
            if (!c.value.empty())
                win32::RegSetValueExA(key, "ExportToDVD", 0, win32::kRegSz,
                                      reinterpret_cast<const uint8_t*>(c.value.data()),
                                      uint32_t(c.value.size()));
            win32::RegCloseKey(key);
        }
        win32::ResetShellExecuteCalls();
        win32::Hwnd shown = 0;
        Step(Loaded(), [&](win32::Hwnd dialog) {
            shown = dialog;
            win32::SendMessageA(win32::GetDlgItem(dialog, korvel::kIdHelpButton), win32::kBmClick, 0, 0);
        });
        win32::QueueDialogClick(korvel::kIdCancelButton);
        EXPECT_EQ(Run(), korvel::kIdCancelButton);
        const std::vector<win32::ShellExecuteCall> calls = win32::ShellExecuteCalls();
        // For the silent cases the test ends here, since there is no call whose parts could be
        // compared.
        if (c.opened.empty()) {
            EXPECT_TRUE(calls.empty()) << c.value;
            continue;
        }
        ASSERT_EQ(calls.size(), 1u);
        // The help window gets the dialog as its owner, not the dialog's own owner, which is 0
        // here.
        EXPECT_EQ(calls[0].owner, shown);
        EXPECT_EQ(calls[0].verb, "open");
        EXPECT_EQ(calls[0].file, c.opened);
        EXPECT_EQ(calls[0].show, win32::kSwShowNormal);
    }
}

} // namespace
} // namespace korvel_test

namespace korvel_test {
namespace {

// The settings selector with the module's own dialog: the user waits for the recorders, asks for
// two copies and burns; the session then holds the choices, the preferences file is written, and
// the export selector runs the export (which fails at once in its encoding here).
TEST_F(KorvelTest, TheSettingsSelectorRunsTheDialogAndKeepsItsChoices) {
    ASSERT_TRUE(MapRecorderDrive('E', root_ / "Temp"));
    FakeRecorder recorder;
    EngineControl<FakeEngineSetRecordersFn>("FakeEngineSetRecorders")(&recorder, 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // This dialog is created inside the module, so the test has no object to ask. An enabled Burn
    // button is its sign that the loading has ended.
    win32::QueueDialogStep([deadline](win32::Hwnd dialog) {
        if (!win32::IsWindowEnabled(win32::GetDlgItem(dialog, korvel::kIdBurnButton)))
            return std::chrono::steady_clock::now() > deadline;
        const win32::Hwnd copies = win32::GetDlgItem(dialog, korvel::kIdCopies);
        win32::SetWindowTextA(copies, "2");
        // Changing the text alone is not enough: the page takes the number over when it gets the
        // update notification.
        win32::SendMessageA(dialog, win32::kWmCommand, korvel::kIdCopies | (korvel::kEnUpdate << 16),
                            win32::LParam(copies));
        return true;
    });
    // Queued before the call below, which doesn't return until the dialog has ended.
    win32::QueueDialogClick(korvel::kIdBurnButton);
    ASSERT_EQ(Call(15), 0);
    ASSERT_NE(korvel::Module().currentSession, nullptr);
    // A reference into the session. The export call further down ends the session, so the choices
    // have to be checked before it.
    const korvel::ExportSettings& chosen = korvel::Module().currentSession->settings;
    EXPECT_EQ(chosen.copies, 2);
    EXPECT_EQ(chosen.recorderIndex, 0);
    EXPECT_STREQ(chosen.burnerName, "E:\\QORVEL DVD-R SIM");
    EXPECT_EQ(chosen.outputVideo, 1);
    EXPECT_EQ(fs::file_size(PreferencesFile()), korvel::kPreferencesBytes);
    // The selector answers 0 although the encoding fails, and it releases the session in that case
    // too.
    EXPECT_EQ(Call(14), 0);
    EXPECT_EQ(korvel::Module().currentSession, nullptr);
    win32::UnmapDrive('E');
}

} // namespace
} // namespace korvel_test
