// Dialog objects over the importer's own template 200 (in this program's resources, as the plug-in
// has them): buttons and command aliases that end a modal dialog, refused system commands, help
// requests, the context-help style, the size from the template and the missing template.
#include "video/panzoom/importer/app/FxDialog.h"

#include "video/panzoom/importer/app/FxHelpLink.h"
#include "video/panzoom/importer/tests/ImporterTestSupport.h"

#include "outside/win32-ui/Dialogs.h"
#include "outside/win32/Process.h"
#include "outside/win32/Resources.h"
#include "outside/win32/tests/RegistryFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace dialog_test {

using namespace panzoom;
using importer_test::SetMachineString;

// Gives a test its own registry folder, an application object and an empty dialog script. TearDown
// drops the application object itself, and the registry folder goes later as a member, so the
// object never outlives the settings it was made over.
class DialogTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(registry_.path().empty());
        // Stored before the application object is made, so that a lookup under the product key
        // during its construction already finds the value.
        SetMachineString("CommonDll", win32::HostPathToDriveC(MORVITH_FILE));
        app_ = std::make_unique<importer_test::TestApp>();
        win32::ResetDialogScript();
    }
    void TearDown() override {
        win32::ResetDialogScript();
        // The size test sets 8 and 16 here; going back to 0 keeps them from reaching the next
        // test.
        win32::SetDialogBaseUnitsForTesting(0, 0);
        app_.reset();
    }
    // Runs the template modally; step runs once the dialog shows.
    intptr_t Run(CFxDialog& dialog, std::function<void(win32::Hwnd)> step) {
        // Queued before DoModal because that call does not return until the dialog ends. The step
        // therefore has to end the dialog itself. It is captured by copy, so the queue holds its
        // own.
        win32::QueueDialogStep([step](win32::Hwnd window) {
            step(window);
            return true;
        });
        return dialog.DoModal(0);
    }

    win32_test::RegistryFolder registry_;
    std::unique_ptr<importer_test::TestApp> app_;
};

TEST_F(DialogTest, ButtonsAndTheirAliasesEndTheModalDialog) {
    struct Case {
        uint16_t id;
        intptr_t result;
    };
    // A button and its alias give the same result: 1 and 3001 end with 1, 2 and 3002 end with 0.
    for (const Case c : {Case{1, 1}, Case{3001, 1}, Case{2, 0}, Case{3002, 0}}) {
        CFxDialog dialog(win32::MakeIntResourceA(200));
        win32::Hwnd seen = 0;
        EXPECT_EQ(Run(dialog,
                      [&](win32::Hwnd window) {
                          // The handle has to be copied while the dialog runs, as the object has
                          // cleared it by the time DoModal returns.
                          seen = dialog.dialogWindow;
                          win32::SendMessageA(window, win32::kWmCommand, c.id, 0);
                      }),
                  c.result)
            << c.id;
        EXPECT_NE(seen, 0u);
        EXPECT_EQ(dialog.dialogWindow, 0u); // cleared when the window went
        EXPECT_TRUE(dialog.modal);
    }
}

TEST_F(DialogTest, SystemCommandsHelpAndTheContextHelpStyle) {
    std::vector<win32::LResult> answers;
    // -1 has the context-help bit set, so the check for a clear bit fails if the step never stored
    // the real style.
    intptr_t exStyle = -1;
    CFxDialog plain(win32::MakeIntResourceA(200));
    Run(plain, [&](win32::Hwnd window) {
        // The 2 in the low bits of the first command must not hide it: Windows keeps the low four
        // bits of a system command for itself. The first two commands are refused with 1, the
        // third gets 0, and the dialog still takes the messages that follow.
        for (win32::WParam command : {win32::WParam{win32::kScScreenSave | 2u},
                                      win32::WParam{win32::kScMonitorPower}, win32::WParam{0xF060}}) {
            answers.push_back(win32::SendMessageA(window, win32::kWmSysCommand, command, 0));
        }
        win32::HelpInfo help;
        help.controlId = 0;
        answers.push_back(
            win32::SendMessageA(window, win32::kWmHelp, 0, reinterpret_cast<win32::LParam>(&help)));
        help.controlId = 2011; // no link: nothing to ask, still handled
        answers.push_back(
            win32::SendMessageA(window, win32::kWmHelp, 0, reinterpret_cast<win32::LParam>(&help)));
        answers.push_back(win32::SendMessageA(window, win32::kWmEnable, 1, 0));
        exStyle = win32::GetWindowLongPtrA(window, win32::kGwlExStyle);
        win32::EndDialog(window, 7);
    });
    // In the order sent: three system commands, two help requests, one enable message.
    EXPECT_EQ(answers, (std::vector<win32::LResult>{1, 1, 0, 1, 1, 0}));
    EXPECT_EQ(exStyle & win32::kWsExContextHelp, 0);

    // With a help link the title bar gets its help button.
    CFxHelpLink link;
    // Link and settings are declared before the dialog that is given their addresses, so they
    // outlive it.
    FxDialogSettings settings{nullptr, &link};
    CFxDialog linked(win32::MakeIntResourceA(200));
    linked.AttachSettings(&settings);
    linked.SetTitleText("Clip settings");
    char title[64] = {};
    Run(linked, [&](win32::Hwnd window) {
        // The variable still holds the first dialog's style with the bit clear, so a set bit
        // afterwards can come from this run alone.
        exStyle = win32::GetWindowLongPtrA(window, win32::kGwlExStyle);
        win32::GetWindowTextA(window, title, sizeof title);
        win32::EndDialog(window, 0);
    });
    EXPECT_NE(exStyle & win32::kWsExContextHelp, 0);
    EXPECT_STREQ(title, "Clip settings");
}

TEST_F(DialogTest, SizeComesFromTheTemplateAndAMissingOneMakesNothing) {
    CFxDialog dialog(win32::MakeIntResourceA(200));
    int16_t width = 0;
    int16_t height = 0;
    // A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the
    // base height: 211 * 8 / 4 = 422 and 53 * 16 / 8 = 106.
    win32::SetDialogBaseUnitsForTesting(8, 16);
    dialog.GetSize(&width, &height);
    EXPECT_EQ(width, 211 * 8 / 4); // 211 × 53 dialog units
    EXPECT_EQ(height, 53 * 16 / 8);

    CFxDialog missing(win32::MakeIntResourceA(999));
    EXPECT_EQ(missing.DoModal(0), -1);
    EXPECT_EQ(missing.Create(0, 10, 10), 0u);
    // Both variables still hold 422 and 106, so the zeros show that GetSize writes its outputs for
    // a missing template too.
    missing.GetSize(&width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);

    // Made modeless at a place, OK destroys it.
    const win32::Hwnd window = dialog.Create(0, 30, 40);
    ASSERT_NE(window, 0u);
    EXPECT_FALSE(dialog.modal);
    EXPECT_TRUE(dialog.IsWindowValid());
    win32::Rect rect;
    ASSERT_TRUE(win32::GetWindowRect(window, &rect));
    EXPECT_EQ(rect.left, 30);
    EXPECT_EQ(rect.top, 40);
    // SendMessageA returns after the message is handled, so the window can be checked at once
    // without running a message loop.
    win32::SendMessageA(window, win32::kWmCommand, 1, 0);
    EXPECT_FALSE(win32::IsWindow(window));
    EXPECT_EQ(dialog.GetWindow(), 0u);
}

// A window object that notes what reaches it and, made to, deletes itself at the window's end.
class NotingWindow : public CFxWindow {
public:
    // References, not copies: the object is gone before the test reads what it noted.
    explicit NotingWindow(std::vector<uint32_t>& heard, bool& deleted) : heard_(heard), deleted_(deleted) {}
    ~NotingWindow() override { deleted_ = true; }
    win32::LResult WindowProc(win32::Hwnd target, uint32_t message, win32::WParam wParam,
                              win32::LParam lParam) override {
        // Noted before the base class gets the message, because with autoDelete set the object may
        // be deleted inside that call and its members must not be touched afterwards.
        heard_.push_back(message);
        return CFxWindow::WindowProc(target, message, wParam, lParam);
    }

private:
    std::vector<uint32_t>& heard_;
    bool& deleted_;
};

TEST_F(DialogTest, TheSharedProcedureRoutesAWindowToItsObjectToTheEnd) {
    win32::WndClassA windowClass;
    windowClass.windowProc = FxSharedWindowProc;
    windowClass.className = "FxTestWindow";
    ASSERT_NE(win32::RegisterClassA(&windowClass), 0);
    std::vector<uint32_t> heard;
    bool deleted = false;
    // Made with new and never deleted here: autoDelete hands that to the object itself, which sets
    // the flag in its destructor.
    auto* object = new NotingWindow(heard, deleted);
    object->autoDelete = true;
    const win32::Hwnd window =
        win32::CreateWindowExA(0, "FxTestWindow", "", 0, 0, 0, 10, 10, 0, 0, nullptr, object);
    ASSERT_NE(window, 0u);
    // The tie runs both ways: the object holds the handle, and the window's user data holds the
    // object's address.
    EXPECT_EQ(object->window, window);
    EXPECT_EQ(win32::GetWindowLongPtrA(window, win32::kGwlUserData), reinterpret_cast<intptr_t>(object));
    ASSERT_FALSE(heard.empty());
    // The object already hears the first message of the creation, so the procedure has to find it
    // from the creation parameter before CreateWindowExA returns a handle.
    EXPECT_EQ(heard.front(), win32::kWmNcCreate);
    win32::DestroyWindow(window);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(heard.back(), win32::kWmNcDestroy);
    // A window made without an object gets the system's answers.
    const win32::Hwnd bare =
        win32::CreateWindowExA(0, "FxTestWindow", "", 0, 0, 0, 10, 10, 0, 0, nullptr, nullptr);
    ASSERT_NE(bare, 0u);
    EXPECT_EQ(win32::GetWindowLongPtrA(bare, win32::kGwlUserData), 0);
    win32::DestroyWindow(bare);
    // Comes after both windows are destroyed, since Windows does not unregister a class that still
    // has windows.
    win32::UnregisterClassA("FxTestWindow", nullptr);
}

} // namespace dialog_test
