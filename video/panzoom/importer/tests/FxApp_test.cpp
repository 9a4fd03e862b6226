// The application object: binding the global library by the "CommonDll" value (stand-ins of three
// kinds and the real library), its error state with texts and titles, the repetition guard under a
// frozen clock, paths under the installation folder, the help link and the bitmap library's binding.
#include "video/panzoom/importer/app/FxApp.h"
#include "video/panzoom/importer/app/FxBitmapLibrary.h"
#include "video/panzoom/importer/app/FxHelpLink.h"
#include "video/panzoom/importer/tests/ImporterTestSupport.h"

#include "outside/win32-ui/MessageBox.h"
#include "outside/win32/CodePages.h"
#include "outside/win32/Environment.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Process.h"
#include "outside/win32/Registry.h"
#include "outside/win32/SystemTime.h"
#include "outside/win32/tests/RegistryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace panzoom;

using importer_test::kProductKey;
using importer_test::SetMachineString;
using importer_test::TestApp;

// Stores a four-byte number, which lets a test offer a value that exists but is not text. A
// failing ASSERT leaves only this helper, not the test that called it.
void SetMachineNumber(const char* name, uint32_t value) {
    win32::HKey key = nullptr;
    ASSERT_EQ(win32::RegCreateKeyA(win32::kHKeyLocalMachine, kProductKey, &key), 0u);
    ASSERT_EQ(
        win32::RegSetValueExA(key, name, 0, win32::kRegDword, reinterpret_cast<const uint8_t*>(&value), 4),
        0u);
    win32::RegCloseKey(key);
}

std::string DrivePath(const std::string& hostPath) {
    return win32::HostPathToDriveC(hostPath);
}

// The kind is appended to FAKE_MORVITH_DIR as it stands, so any separator has to come from the
// macro.
std::string FakeMorvithFolder(const char* kind) {
    return DrivePath(std::string(FAKE_MORVITH_DIR) + kind);
}

// What a stand-in of the global library logged since it was last asked.
std::string FakeLog(void* module) {
    // The log function is looked up by name, so a library without it yields a readable mismatch
    // instead of a call through null.
    auto log = reinterpret_cast<const char* (*)()>(win32::GetProcAddress(module, "FakeMorvithLog"));
    return log != nullptr ? log() : "(no log)";
}

// Declared ahead of its definition because tests above that point use it.
uint32_t FreezeClock(uint16_t second);

// Gives each test its own registry folder and resets the state that is shared by the whole
// process: message boxes, Path, clock, language and code page. Tests may change any of these
// without undoing it.
class AppTest : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body, so no test runs without its registry folder.
        ASSERT_FALSE(registry_.path().empty());
        win32::ResetMessageBoxes();
        win32::SetEnvironmentVariableA("Path", nullptr);
    }
    void TearDown() override {
        win32::SetEnvironmentVariableA("Path", nullptr);
        win32::SetSystemTimeForTesting(nullptr);
        win32::SetSystemDefaultLangIDForTesting(0x0409);
        win32::SetAnsiCodePage(1252);
    }
    // An application over the real global library.
    std::unique_ptr<TestApp> RealApp() {
        // The value must be stored before the object is made, because the constructor does the
        // binding.
        SetMachineString("CommonDll", DrivePath(MORVITH_FILE));
        auto app = std::make_unique<TestApp>();
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_NE(app->commonLibrary, nullptr);
        EXPECT_EQ(app->CurrentError(), 0u);
        return app;
    }

    win32_test::RegistryFolder registry_;
};

// Runs once with no value and once with a number in its place; both must end at the default name,
// found through Path.
TEST_F(AppTest, WithoutAStringValueTheDefaultNameIsFoundByTheLibrarySearch) {
    win32::SetEnvironmentVariableA("Path", FakeMorvithFolder("complete").c_str());
    for (const bool numberValue : {false, true}) {
        if (numberValue) {
            SetMachineNumber("CommonDll", 7);
        }
        // Declared inside the loop so that it is gone before the next pass, which expects its own
        // object to become g_app.
        TestApp app;
        ASSERT_NE(app.commonLibrary, nullptr) << numberValue;
        EXPECT_EQ(g_app, &app);
        EXPECT_EQ(app.CurrentError(), 0u);
        // The whole log is compared, so an extra logged call would fail as well.
        EXPECT_EQ(FakeLog(app.commonLibrary), "init 20 10003;");
        EXPECT_EQ(app.dialogStyle.size, 12u);
        EXPECT_EQ(app.dialogStyle.flags, 0x7F7Fu);
        EXPECT_EQ(app.dialogStyle.scheme, 4u);
        const std::vector<std::pair<void*, const char*>> slots = {
            {app.createStage, "FXSCreateStage"},
            {app.destroyStage, "FXSDestroyStage"},
            {app.checkVideoFormat, "FXSCheckVideoFormat"},
            {reinterpret_cast<void*>(app.allocateBuffer), "FXSAllocateBuffer"},
            {reinterpret_cast<void*>(app.releaseBuffer), "FXSReleaseBuffer"},
            {app.loadImage, "FXSLoadImage"},
            {reinterpret_cast<void*>(app.loadImageBuffer), "FXSLoadImageBuffer"},
            {app.getOpenFileName, "FXSGetOpenFileName"},
            {app.registerScene, "FXSRegisterScene"},
            {app.setRichText, "FXSSetRichText"},
            {app.getRichText, "FXSGetRichText"},
            {app.renderText, "FXSRenderText"},
        };
        for (const auto& [slot, name] : slots) {
            // Checked before the comparison below, where a null slot and a failed lookup would
            // count as equal.
            EXPECT_NE(slot, nullptr) << name;
            EXPECT_EQ(slot, win32::GetProcAddress(app.commonLibrary, name)) << name;
        }
        // A second object binds on its own but is not the process's.
        TestApp second;
        EXPECT_EQ(g_app, &app);
        EXPECT_NE(second.commonLibrary, nullptr);
    }
    // Locals go in reverse order, second before app, so both objects are gone here and g_app has
    // been cleared.
    EXPECT_EQ(g_app, nullptr);
}

TEST_F(AppTest, MissingLibraryShowsOneMessageOnly) {
    SetMachineString("CommonDll", "C:\\no such folder\\Fx.DLL");
    TestApp app;
    EXPECT_EQ(app.commonLibrary, nullptr);
    EXPECT_EQ(app.ShowPendingError(0, true), kErrorNoCommonLibrary);
    const auto boxes = win32::MessageBoxCalls();
    ASSERT_EQ(boxes.size(), 1u);
    // No global library is bound, so this text has to come from the importer's own strings, where
    // it has the number 417 (0x1A1).
    EXPECT_EQ(boxes[0].text, "Installation Error: Can't find common components!");
    EXPECT_EQ(boxes[0].caption, "Vantrel Demo Error");
    EXPECT_EQ(boxes[0].style, 0x12010u);
    // Showing the error cleared it, so nothing is left to report.
    EXPECT_EQ(app.ShowPendingError(0, true), 0u);
}

TEST_F(AppTest, OldOrIncompleteLibraryIsTheWrongVersion) {
    uint16_t second = 0;
    for (const char* kind : {"old", "partial"}) {
        win32::ResetMessageBoxes();
        // The message is guarded: the second one comes more than 5 seconds later.
        FreezeClock(second);
        // The passes run at seconds 0 and 30. Both raise the same error and share one registry
        // folder, so closer times would hold back the second box.
        second += 30;
        SetMachineString("CommonDll", FakeMorvithFolder(kind) + "\\Fx.DLL");
        TestApp app;
        // The library loads and stays bound; only the error tells that it cannot be used.
        ASSERT_NE(app.commonLibrary, nullptr) << kind;
        EXPECT_EQ(app.CurrentError(), kErrorWrongVersion) << kind;
        EXPECT_EQ(app.ShowPendingError(0, true), kErrorWrongVersion);
        const auto boxes = win32::MessageBoxCalls();
        ASSERT_EQ(boxes.size(), 1u) << kind;
        EXPECT_EQ(boxes[0].text, "Installation Error: Wrong version installed!") << kind;
    }
}

// Two records are kept side by side: the first report of any kind (404) and the first fatal one
// (kErrorNoMemory). The later kErrorCannotInitialise replaces neither.
TEST_F(AppTest, FirstReportStandsAndTheFatalOneIsPreferredOnRequest) {
    auto app = RealApp();
    for (const bool preferFatal : {true, false}) {
        win32::ResetMessageBoxes();
        app->ReportError(404);
        app->ReportError(kErrorNoMemory);
        app->ReportError(kErrorCannotInitialise);
        EXPECT_EQ(app->CurrentError(), 404u);
        EXPECT_EQ(app->FatalError(), kErrorNoMemory);
        EXPECT_EQ(app->ShowPendingError(0, preferFatal), preferFatal ? kErrorNoMemory : 404u);
        const auto boxes = win32::MessageBoxCalls();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Memory allocation failed.");
        // Both codes have the same text, so the caption shows which one was chosen.
        EXPECT_EQ(boxes[0].caption, preferFatal ? "Vantrel Demo Error" : "Vantrel Demo Warning");
        EXPECT_EQ(boxes[0].style, 0x12010u);
        // Showing clears the pending report, which lets the next pass record 404 as a first report
        // again on the same object.
        EXPECT_EQ(app->CurrentError(), 0u);
    }
}

TEST_F(AppTest, TextsTakeTheReportsArguments) {
    auto app = RealApp();
    struct Row {
        uint32_t code;
        const char* text;
    };
    // The argument itself contains %s, which must appear unchanged: the finished text is not
    // formatted a second time.
    app->ReportError(508, "C:\\Images\\%s.bmp");
    EXPECT_STREQ(app->CurrentText().Text(),
                 "Could not load image file.  Default image will be used instead. \n(C:\\Images\\%s.bmp)");
    // Needed before each new report, since the first one stands until it is cleared and the text
    // would still be that of 508.
    app->ResetErrors();
    app->ReportError(514, 100, 100, 25000, 25000);
    EXPECT_STREQ(app->CurrentText().Text(),
                 "This is an unsupported image size.  Supported image sizes are between "
                 "100 x 100 and 25000 x 25000.\n The default image will be used instead.");
    // Unknown codes are printed in hexadecimal, padded with blanks to eight places: 0x1000abcd
    // fills them, 0xabcd gets four blanks in front.
    const Row rows[] = {
        {5, "Initialization failed."},
        {0x1000abcd, "Unknown Error Value: 1000abcd"},
        {0xabcd, "Unknown Error Value:     abcd"},
        {kErrorCannotInitialise, "Could not initialize application"},
    };
    for (const Row& row : rows) {
        app->ResetErrors();
        app->ReportError(row.code);
        EXPECT_STREQ(app->CurrentText().Text(), row.text) << std::hex << row.code;
    }
    // Shown at once, without recording.
    app->ResetErrors();
    win32::ResetMessageBoxes();
    app->ShowError(0, 516);
    ASSERT_EQ(win32::MessageBoxCalls().size(), 1u);
    EXPECT_EQ(win32::MessageBoxCalls()[0].text, "Could not launch Vantrel");
    EXPECT_EQ(win32::MessageBoxCalls()[0].caption, "Vantrel Demo Warning");
    // ShowError leaves the pending state alone, so there is still no current error.
    EXPECT_EQ(app->CurrentError(), 0u);
}

TEST_F(AppTest, JapaneseTitlesUnderTheJapaneseLanguage) {
    auto app = RealApp();
    // Code page 932 is Shift-JIS, the encoding of the title bytes expected below; TearDown
    // restores 1252.
    ASSERT_TRUE(win32::SetAnsiCodePage(932));
    win32::SetSystemDefaultLangIDForTesting(0x0411);
    // The two codes differ only in their high bits: 0x300001A3 gets the error title, plain 0x1A3
    // the warning title. Both carry text 419, which is 0x1A3.
    app->ShowError(0, 0x300001A3);
    app->ShowError(0, 0x1A3);
    const auto boxes = win32::MessageBoxCalls();
    ASSERT_EQ(boxes.size(), 2u);
    // Shift-JIS bytes of the titles: half-width katakana for "error", two kanji for "warning".
    EXPECT_EQ(boxes[0].caption, "Vantrel Demo \xB4\xD7\xB0");
    EXPECT_EQ(boxes[1].caption, "Vantrel Demo \x8C\x78\x8D\x90");
    // Only the titles change with the language; the message stays English.
    EXPECT_EQ(boxes[0].text, "Installation Error: Wrong version installed!");
}

TEST_F(AppTest, ImportersOwnTextsInBothLanguages) {
    // Not named again, but it keeps the global library bound, and text 404 near the end comes from
    // there.
    auto app = RealApp();
    struct Row {
        uint32_t id;
        const char* text;
    };
    const Row rows[] = {
        {200, "Vantrel Demo Filter"},
        {220, "Vantrel Demo Project"},
        {221, "Vantrel Demo Project"},
        {370, "FenwrightPanZoomTmpBmp"},
        {417, "Installation Error: Can't find common components!"},
        {419, "Installation Error: Wrong version installed!"},
        {1010, "X"},
        {1011, "Y"},
        {1012, "Scale"},
        {1013, "X Angle"},
        {1014, "Y Angle"},
        {1015, "Z Angle"},
        {1016, "Perspective"},
    };
    for (const uint16_t language : {0x0409, 0x0411}) {
        win32::SetSystemDefaultLangIDForTesting(language);
        for (const Row& row : rows) {
            CFxString text(row.id);
            EXPECT_STREQ(text.Text(), row.text) << row.id << " " << language;
            // Length counts the terminating zero, so "X" has length 2.
            EXPECT_EQ(text.Length(), std::strlen(row.text) + 1);
        }
    }
    // A text the importer lacks comes from the global library; one neither has is empty.
    win32::SetSystemDefaultLangIDForTesting(0x0409);
    EXPECT_STREQ(CFxString(404).Text(), "Memory allocation failed.");
    EXPECT_FALSE(CFxString(0xABCD).LoadResourceText(0xABCD));
}

// Seconds since 1970 of a time on 1 March 2026.
uint32_t FreezeClock(uint16_t second) {
    win32::SystemTime time;
    time.year = 2026;
    time.month = 3;
    time.day = 1;
    time.hour = 12;
    time.minute = 0;
    time.second = second;
    win32::SetSystemTimeForTesting(&time);
    // Noon on that day is 20513 days of 86400 seconds plus 43200, which gives 1772366400. The
    // number has to change together with the date fields above.
    return 1772366400u + second;
}

// Reads the time the guard stored for the missing-library error. A missing key, a missing value or
// one of another type gives 0.
uint32_t StoredGuard() {
    win32::HKey key = nullptr;
    if (win32::RegOpenKeyExA(win32::kHKeyCurrentUser, "SOFTWARE\\Fenwright\\Vantrel Demo\\Errors", 0,
                             win32::kKeyRead, &key) != 0) {
        return 0;
    }
    uint32_t value = 0, type = 0, size = 4;
    // The value is named after the error code in hexadecimal. If the query fails, type keeps its 0
    // and the function returns 0.
    win32::RegQueryValueExA(key, "300001a1", nullptr, &type, reinterpret_cast<uint8_t*>(&value), &size);
    win32::RegCloseKey(key);
    return type == win32::kRegDword ? value : 0;
}

// Each load uses a new object, so the guard can only work through the time kept in the registry.
TEST_F(AppTest, GuardedErrorIsHeldBackForFiveSeconds) {
    SetMachineString("CommonDll", "C:\\no such folder\\Fx.DLL");
    const uint32_t start = FreezeClock(10);
    {
        TestApp app;
        EXPECT_EQ(app.ShowPendingError(0, true), kErrorNoCommonLibrary);
    }
    EXPECT_EQ(StoredGuard(), start);
    EXPECT_EQ(win32::MessageBoxCalls().size(), 1u);
    // A second load 4 seconds later shows nothing and stores the time again.
    const uint32_t later = FreezeClock(14);
    {
        TestApp app;
        // The code is returned even though no box appears, so callers still learn of the error.
        EXPECT_EQ(app.ShowPendingError(0, true), kErrorNoCommonLibrary);
    }
    EXPECT_EQ(win32::MessageBoxCalls().size(), 1u);
    // The suppressed report moved the stored time from second 10 to 14, so the wait starts over
    // with each attempt.
    EXPECT_EQ(StoredGuard(), later);
    // 5 seconds after that it shows again.
    FreezeClock(19);
    {
        TestApp app;
        app.ShowPendingError(0, true);
    }
    EXPECT_EQ(win32::MessageBoxCalls().size(), 2u);
    // A registry that cannot be read or written only disables the guard.
    ASSERT_EQ(chmod(registry_.path().c_str(), 0755), 0);
    // The clock still stands at 19, where a working guard would hold both loads back. Each shows
    // its box instead, taking the count from 2 to 4.
    for (int load = 0; load < 2; ++load) {
        TestApp app;
        app.ShowPendingError(0, true);
    }
    EXPECT_EQ(win32::MessageBoxCalls().size(), 4u);
    chmod(registry_.path().c_str(), 0700);
}

TEST_F(AppTest, DotPathsGoUnderTheInstallationFolder) {
    win32::SetEnvironmentVariableA("Path", FakeMorvithFolder("complete").c_str());
    TestApp app;
    CFxString out;
    EXPECT_FALSE(app.ResolveInstallPath(".\\Images\\a.bmp", out)); // no installation folder
    EXPECT_STREQ(out.Text(), ".\\Images\\a.bmp");
    // Set after app was made, yet the next call uses it: the folder is looked up when a path is
    // resolved, not at construction.
    SetMachineString("DestDir", "C:\\Tools");
    EXPECT_TRUE(app.ResolveInstallPath(".\\Images\\a.bmp", out));
    EXPECT_STREQ(out.Text(), "C:\\Tools\\Images\\a.bmp");
    // Without the leading ".\" the path comes back unchanged and the result is false, even with a
    // folder installed.
    EXPECT_FALSE(app.ResolveInstallPath("Images\\a.bmp", out));
    EXPECT_STREQ(out.Text(), "Images\\a.bmp");
    // A path is a format argument, never a format.
    EXPECT_TRUE(app.ResolveInstallPath(".\\%s%n.bmp", out));
    EXPECT_STREQ(out.Text(), "C:\\Tools\\%s%n.bmp");
}

TEST_F(AppTest, HelpLinkSendsTheServersRecords) {
    win32::SetEnvironmentVariableA("Path", FakeMorvithFolder("complete").c_str());
    TestApp app;
    // Reading the log empties it of the start-up entry, so the comparison at the end sees help
    // calls only.
    FakeLog(app.commonLibrary);
    CFxHelpLink link;
    link.Close(); // not bound: nothing
    link.Bind();
    ASSERT_NE(link.server, nullptr);
    EXPECT_TRUE(link.Open("MarquelFile", 0, 1));
    // The session number comes from the server's answer to Open and is passed with the calls that
    // follow.
    EXPECT_EQ(link.session, 77);
    link.Request(0x1234, 15, -3, 3210);
    link.Close();
    // Entries begin with 0 for open, 2 for request and 1 for close, followed by the session, which
    // is 0 before one exists. 0x1234 is logged as 4660. The early Close left no entry.
    EXPECT_EQ(FakeLog(app.commonLibrary),
              "help 0 0 {2, MarquelFile, 0, 1};help 2 77 {4660, 15, -3, 3210};help 1 77 0;");
}

// g_bitmapLibrary is one object for the whole process, so it is unloaded after each test and the
// next one starts unbound.
class BitmapLibraryTest : public AppTest {
protected:
    void TearDown() override {
        g_bitmapLibrary.Unload();
        // Repeated here in case a test stops before it lifts the failure itself.
        win32::SetProcLookupFailureForTesting("bmp_clear", false);
        AppTest::TearDown();
    }
};

TEST_F(BitmapLibraryTest, LoadsFromTheFolderAsStoredOnce) {
    EXPECT_FALSE(g_bitmapLibrary.Bind()); // no installation folder
    // A number in place of the folder counts as no folder. The failed calls leave nothing behind
    // that would stop a later Bind.
    SetMachineNumber("DestDir", 3);
    EXPECT_FALSE(g_bitmapLibrary.Bind()); // one that is no text
    const std::string folder = DrivePath(ZEPHREL_INSTALL_DIR);
    SetMachineString("DestDir", folder);
    // The exact name asked for: the folder, then ".\Zephrel.DLL".
    const std::string asked = folder + ".\\Zephrel.DLL";
    // The failure applies to this exact spelling, so Bind returning false proves that it asked for
    // this name; under any other spelling the library would have loaded.
    win32::SetModuleLoadFailureForTesting(asked.c_str(), win32::kErrorModNotFound);
    EXPECT_FALSE(g_bitmapLibrary.Bind());
    win32::SetModuleLoadFailureForTesting(asked.c_str(), 0);
    ASSERT_TRUE(g_bitmapLibrary.Bind());
    void* module = g_bitmapLibrary.module;
    EXPECT_EQ(reinterpret_cast<void*>(g_bitmapLibrary.create), win32::GetProcAddress(module, "bmp_create"));
    EXPECT_EQ(reinterpret_cast<void*>(g_bitmapLibrary.mapPolygon),
              win32::GetProcAddress(module, "bmp_map_polygon"));
    // Later binds read no registry.
    ASSERT_EQ(chmod(registry_.path().c_str(), 0755), 0);
    EXPECT_TRUE(g_bitmapLibrary.Bind());
    EXPECT_EQ(g_bitmapLibrary.module, module);
    chmod(registry_.path().c_str(), 0700);
}

TEST_F(BitmapLibraryTest, OneMissingExportBindsNothing) {
    SetMachineString("DestDir", DrivePath(ZEPHREL_INSTALL_DIR) + "\\");
    // One failing lookup must undo the whole binding: the module and the pointers checked below
    // are null, so callers never meet a half-filled table.
    win32::SetProcLookupFailureForTesting("bmp_clear", true);
    EXPECT_FALSE(g_bitmapLibrary.Bind());
    EXPECT_EQ(g_bitmapLibrary.module, nullptr);
    EXPECT_EQ(g_bitmapLibrary.create, nullptr);
    EXPECT_EQ(g_bitmapLibrary.destroy, nullptr);
    win32::SetProcLookupFailureForTesting("bmp_clear", false);
    // A folder ending in a backslash gives "folder\.\Zephrel.DLL".
    EXPECT_TRUE(g_bitmapLibrary.Bind());
}

} // namespace
