// Tests of the settings pages' toolkit: the slider and check-box handlers against their controls, the
// settings-page protocol with the host window, dialog creation through the host's hook, and pages
// that delete themselves with their window.
#include "media/exporters/zpi/DialogToolkit.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "media/exporters/zpi/ExporterModule.h"
#include "outside/win32-ui/FileDialogs.h"
#include "outside/win32/Resources.h"

namespace {

using namespace zpi;

// These ids have to match the controls of dialog template 900, since the tests fetch the windows
// with GetDlgItem.
constexpr int32_t kTrackbar = 10, kEdit = 11, kCheck = 12, kBrowse = 13;

// The handlers know their field by its byte offset in this struct, so it has to stay a plain
// standard-layout type for offsetof.
struct Record {
    double keyFrames = 0;
    uint8_t flags = 0;
};

// Collects what the callbacks saw. It is a global because the window procedure and the creation
// hook are plain functions with no place for a context pointer.
struct Seen {
    std::vector<int32_t> changed;
    std::vector<int32_t> levels;
    std::vector<win32::LParam> hostNotices;
    int browses = 0;
    int deleted = 0;
    std::vector<int32_t> hookCodes;
    int hookCreations = 0;
};
Seen g_seen;

// The end of the chain: what the page does with a changed value.
class ChangeRecorder final : public MessageHandler {
public:
    void ValueChanged(int32_t id) override { g_seen.changed.push_back(id); }
    intptr_t OnInitDialog(win32::Hwnd, win32::LParam) override { return 1; }
};

// The "..." button: the save dialog, then the host is told.
class BrowseButton final : public ControlHandler {
public:
    std::function<void()> pressed;
    intptr_t OnCommand(win32::Hwnd, uint16_t, win32::Hwnd) override {
        ++g_seen.browses;
        pressed();
        return 1;
    }
};

class TestPage final : public SettingsPage {
public:
    // The id given to the base class is the button the page presses by itself on opening, which is
    // why a test sees one browse without clicking.
    TestPage() : SettingsPage(kBrowse) {
        slider.Bind(this, kTrackbar, offsetof(Record, keyFrames));
        // Steps of 5 from 0 to 50 give trackbar positions 0 to 10; position times 5 is the value.
        slider.SetRange(0, 50, 5);
        slider.BindEdit(kEdit, 1, 0);
        check.Bind(this, kCheck, offsetof(Record, flags));
        check.SetMask(1);
        browse.Bind(this, kBrowse, 0);
        browse.pressed = [this] {
            char path[260] = "";
            // A cancelled dialog returns false and the host hears nothing; a chosen file leads to
            // one notice.
            if (Module().FileDialog(path, true, 4, 5, "avi", nullptr)) NotifyParent();
        };
        // The chain holds pointers to members of this page, so the handlers live exactly as long
        // as the page does.
        Handlers().Append(&slider);
        Handlers().Append(&check);
        Handlers().Append(&browse);
        Handlers().Append(&recorder);
    }
    // The count outlives the page, so tests can check the deletion without touching the freed
    // object.
    ~TestPage() override { ++g_seen.deleted; }
    static ZPIExporterModule& Module() { return *ZPIExporterModule::Current(); }

    SliderControl slider;
    CheckBoxControl check;
    BrowseButton browse;
    ChangeRecorder recorder;
    bool valid = true;

private:
    // Receives the wParam of the page message as its level, and its result becomes the answer to
    // that message.
    bool Validate(int32_t level) override {
        g_seen.levels.push_back(level);
        return valid;
    }
};

win32::LResult HostProc(win32::Hwnd window, uint32_t message, win32::WParam wParam, win32::LParam lParam) {
    // A page message with wParam 0 is the page's notice to its host, and lParam carries the page's
    // window handle.
    if (message == kZpiPageMessage && wParam == 0) g_seen.hostNotices.push_back(lParam);
    return win32::DefWindowProcA(window, message, wParam, lParam);
}

win32::Hwnd HostCreate(win32::HInstance instance, const char* dialogTemplate, win32::Hwnd parent,
                       win32::DlgProc procedure, win32::LParam parameter) {
    ++g_seen.hookCreations;
    return win32::CreateDialogParamA(instance, dialogTemplate, parent, procedure, parameter);
}
// Hands out a creation function for the dialog code and null for other codes.
void* CreationHook(int32_t code) {
    g_seen.hookCodes.push_back(code);
    return code == kZpiHookCreateDialog ? reinterpret_cast<void*>(&HostCreate) : nullptr;
}

void Pump() {
    win32::Msg message;
    while (win32::PeekMessageA(&message, 0, 0, 0, win32::kPmRemove)) win32::DispatchMessageA(&message);
}

std::string Text(win32::Hwnd window) {
    char text[64] = {};
    win32::GetWindowTextA(window, text, sizeof text);
    return text;
}

class DialogToolkitTest : public testing::Test {
protected:
    // Registered once for the suite, because a window class name can be registered just once per
    // process and a second attempt fails.
    static void SetUpTestSuite() {
        win32::WndClassA hostClass;
        hostClass.windowProc = &HostProc;
        hostClass.className = "ZpiTestHost";
        win32::RegisterClassA(&hostClass);
    }
    void SetUp() override {
        g_seen = {};
        win32::ResetFileDialogs();
        host_ =
            win32::CreateWindowExA(0, "ZpiTestHost", "", 0xCF0000, 0, 0, 640, 480, 0, 0, nullptr, nullptr);
        ASSERT_NE(host_, 0u);
    }
    void TearDown() override {
        win32::DestroyWindow(host_);
        win32::ResetFileDialogs();
    }
    // A page inside the host window; the file dialog it opens at once is answered with a cancel.
    TestPage* OpenPage() {
        // The page is owned by its window and deletes itself when that is destroyed. Tests
        // therefore end with DestroyWindow and must not use the pointer afterwards.
        auto* page = new TestPage;
        const win32::Hwnd window = SettingsPage::Open(page, nullptr, host_, win32::MakeIntResourceA(900));
        EXPECT_NE(window, 0u);
        // Runs the messages posted while the page opened, so that the browse is over before the
        // test goes on.
        Pump();
        return page;
    }

    // The browse handler dereferences ZPIExporterModule::Current(), so a module has to exist while
    // a page is open; as a fixture member it also outlives TearDown.
    ZPIExporterModule module_{nullptr, 0, ZPIEntry{}};
    win32::Hwnd host_ = 0;
};

TEST_F(DialogToolkitTest, SliderSnapsClampsAndShowsTheValue) {
    TestPage* page = OpenPage();
    const win32::Hwnd edit = win32::GetDlgItem(page->Handle(), kEdit);
    const win32::Hwnd bar = win32::GetDlgItem(page->Handle(), kTrackbar);
    EXPECT_EQ(win32::SendMessageA(bar, win32::kTbmGetRangeMax, 0, 0), 10);
    struct Row {
        double minimum, maximum, step, set;
        const char* shown;
        int32_t position;
    };
    // Values are clamped to the range, then snapped to the nearest step with halves going up. 250
    // becomes 100 at position (100 - 10) / 1 = 90; 12 / 5 = 2.4 gives position 2 and "10"; 12.5 /
    // 5 = 2.5 gives position 3 and "15".
    const Row rows[] = {
        {10, 100, 1, 250, "100", 90}, {10, 100, 1, 9.6, "10", 0}, {0, 50, 5, 12, "10", 2},
        {0, 50, 5, 12.5, "15", 3},    {0, 50, 5, -3, "0", 0},
    };
    for (const Row& row : rows) {
        page->slider.SetRange(row.minimum, row.maximum, row.step);
        page->slider.SetValue(row.set);
        EXPECT_EQ(Text(edit), row.shown) << row.set;
        EXPECT_EQ(win32::SendMessageA(bar, win32::kTbmGetPos, 0, 0), row.position) << row.set;
    }
    // Values set by code do not notify the chain; user input does.
    EXPECT_TRUE(g_seen.changed.empty());
    win32::DestroyWindow(page->Handle());
}

TEST_F(DialogToolkitTest, TypedValueCommitsOnEnterAndNotifiesTheChain) {
    TestPage* page = OpenPage();
    const win32::Hwnd dialog = page->Handle();
    const win32::Hwnd edit = win32::GetDlgItem(dialog, kEdit);
    page->slider.SetValue(20);
    // Focus on the edit makes it the default button, so Enter commits what was typed.
    win32::SetFocus(edit);
    // The message returns the id in the low word and a flag in the high word, hence the mask.
    EXPECT_EQ(win32::SendMessageA(dialog, win32::kDmGetDefId, 0, 0) & 0xFFFF, kEdit);
    win32::SetWindowTextA(edit, "33");
    // 33 / 5 = 6.6 snaps to step 7, so the edit is rewritten as 35.
    win32::PressDialogEnter(dialog);
    EXPECT_EQ(Text(edit), "35");
    EXPECT_EQ(page->slider.Value(), 35);
    EXPECT_EQ(g_seen.changed, std::vector<int32_t>{kTrackbar});
    // Text that is no number: the key-frame range (0 to 50) gives 0, a range from 10 gives 10.
    win32::SetWindowTextA(edit, "many");
    win32::PressDialogEnter(dialog);
    EXPECT_EQ(Text(edit), "0");
    page->slider.SetRange(10, 100, 1);
    page->slider.SetValue(50);
    win32::SetWindowTextA(edit, "many");
    // Losing the focus commits as Enter does, and gives the default button back to id 1.
    win32::SetFocus(host_);
    EXPECT_EQ(Text(edit), "10");
    EXPECT_EQ(win32::SendMessageA(dialog, win32::kDmGetDefId, 0, 0) & 0xFFFF, 1);
    EXPECT_EQ(g_seen.changed, (std::vector<int32_t>{kTrackbar, kTrackbar, kTrackbar}));
    win32::DestroyWindow(dialog);
}

TEST_F(DialogToolkitTest, ScrollingNotifiesAtTheEndOfTrackingUnlessAlways) {
    TestPage* page = OpenPage();
    const win32::Hwnd dialog = page->Handle();
    const win32::Hwnd bar = win32::GetDlgItem(dialog, kTrackbar);
    // Moves the bar, then sends the scroll message a user's drag would cause. The position is not
    // in the message's high word, so the handler has to read it from the bar: 4 × 5 = 20.
    const auto scroll = [&](uint16_t code, int32_t position) {
        win32::SendMessageA(bar, win32::kTbmSetPos, 1, position);
        win32::SendMessageA(dialog, win32::kWmHScroll, code, static_cast<win32::LParam>(bar));
    };
    scroll(win32::kTbThumbTrack, 4);
    EXPECT_EQ(Text(win32::GetDlgItem(dialog, kEdit)), "20");
    EXPECT_TRUE(g_seen.changed.empty());
    scroll(win32::kTbEndTrack, 4);
    EXPECT_EQ(g_seen.changed.size(), 1u);
    page->slider.SetNotifyAlways(true);
    scroll(win32::kTbThumbTrack, 6);
    // Position 6 gives 30, and this time the tracking message alone adds the second notice.
    EXPECT_EQ(page->slider.Value(), 30);
    EXPECT_EQ(g_seen.changed.size(), 2u);
    win32::DestroyWindow(dialog);
}

TEST_F(DialogToolkitTest, CheckBoxKeepsItsBitAndTheOthers) {
    TestPage* page = OpenPage();
    const win32::Hwnd box = win32::GetDlgItem(page->Handle(), kCheck);
    Record record;
    // Bits outside the box's mask are set beforehand to show that Store changes bit 0 and keeps
    // the rest.
    record.flags = 0xF0;
    win32::SendMessageA(box, win32::kBmClick, 0, 0);
    EXPECT_EQ(g_seen.changed, std::vector<int32_t>{kCheck});
    page->Handlers().Store(&record);
    EXPECT_EQ(record.flags, 0xF1);
    win32::SendMessageA(box, win32::kBmClick, 0, 0);
    page->Handlers().Store(&record);
    EXPECT_EQ(record.flags, 0xF0);
    // Bit 0 of 0x03 checks the box; bit 1 lies outside the mask and has no say.
    record.flags = 0x03;
    record.keyFrames = 25;
    page->Handlers().Load(&record);
    EXPECT_EQ(win32::SendMessageA(box, win32::kBmGetCheck, 0, 0), win32::kBstChecked);
    EXPECT_EQ(page->slider.Value(), 25);
    win32::DestroyWindow(page->Handle());
}

TEST_F(DialogToolkitTest, PageOpensTheSaveDialogAtOnceAndAnswersThroughTheResultSlot) {
    // Has to be queued before the page opens, since the dialog runs inside OpenPage.
    win32::QueueFileDialogAnswer(win32::FileDialogAnswer::ChooseFile("/tmp/take.avi"));
    TestPage* page = OpenPage();
    const win32::Hwnd dialog = page->Handle();
    EXPECT_EQ(g_seen.browses, 1);
    ASSERT_EQ(win32::FileDialogCalls().size(), 1u);
    EXPECT_TRUE(win32::FileDialogCalls()[0].save);
    EXPECT_EQ(g_seen.hostNotices, std::vector<win32::LParam>{static_cast<win32::LParam>(dialog)});

    for (const bool valid : {true, false})
        for (const win32::WParam level : {1u, 2u, 3u}) {
            page->valid = valid;
            // A dialog procedure's own return value just says whether the message was handled, so
            // the verdict has to travel through the window's result slot to reach SendMessage.
            EXPECT_EQ(win32::SendMessageA(dialog, kZpiPageMessage, level, 0), valid ? 1 : 0) << level;
        }
    EXPECT_EQ(g_seen.levels, (std::vector<int32_t>{1, 2, 3, 1, 2, 3}));
    // Levels 1 to 3 reach Validate; 4 does not, so the count stays at six.
    win32::SendMessageA(dialog, kZpiPageMessage, 4, 0);
    EXPECT_EQ(g_seen.levels.size(), 6u);

    EXPECT_EQ(g_seen.deleted, 0);
    win32::DestroyWindow(dialog);
    EXPECT_EQ(g_seen.deleted, 1);
}

TEST_F(DialogToolkitTest, PagesAreMadeThroughTheHostsCreationHook) {
    ZPIHostServices services{sizeof(ZPIHostServices), 0, 0, &CreationHook, nullptr};
    // The hook is known to the module from here on, so this has to precede OpenPage.
    ASSERT_EQ(module_.Initialize(&services), kZpiOk);
    TestPage* page = OpenPage();
    EXPECT_EQ(g_seen.hookCreations, 1);
    EXPECT_EQ(win32::GetParent(page->Handle()), host_);
    win32::DestroyWindow(page->Handle());
    EXPECT_EQ(g_seen.deleted, 1);
    // A template the library lacks: no window, and the page is deleted at once.
    EXPECT_EQ(SettingsPage::Open(new TestPage, nullptr, host_, win32::MakeIntResourceA(901)), 0u);
    // One deletion from the closed page above and one from the page that got no window.
    EXPECT_EQ(g_seen.deleted, 2);
}

} // namespace
