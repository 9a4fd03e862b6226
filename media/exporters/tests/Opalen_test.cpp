// Tests of the deliverable Opalen as the second interface's host loads and drives it (its one export,
// its entry's texts and its check of the output description), and of its settings page.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "media/exporters/opalen/AviSettingsPage.h"
#include "media/exporters/zpi/ExporterModule.h"
#include "media/exporters/zpi/ZpiRecords.h"
#include "outside/win32-ui/FileDialogs.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32-ui/Windows.h"
#include "outside/win32/Modules.h"
#include "outside/win32/files/Drives.h"

#include <unistd.h>

namespace {

using namespace zpi;
using ZpiExecuteFunction = int32_t (*)(uintptr_t handle, uint32_t command, uintptr_t a, void* b);

// Runs nm over the plug-in's dynamic symbol table and compares the set of function names with the
// one name a host looks up.
TEST(OpalenDeliverable, ExportsZpiExecuteAlone) {
    std::string command = "nm -D --defined-only '";
    command.append(PLUGIN_OPALEN).append("'");
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> functions;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        // Each width is one less than its array, leaving room for the terminating null. A line
        // without all three fields is skipped.
        char address[64], kind[8], name[512];
        // T is a global function, W a weak symbol and i an indirect function. Other kinds, such as
        // data symbols, are not collected, so they do not affect the result.
        if (std::sscanf(line, "%63s %7s %511s", address, kind, name) == 3 &&
            (std::string(kind) == "T" || std::string(kind) == "W" || std::string(kind) == "i"))
            functions.insert(name);
    }
    // pclose gives nm's exit status, so a tool that could not run is reported as such and not as a
    // missing export.
    ASSERT_EQ(pclose(pipe), 0) << "nm failed";
    EXPECT_EQ(functions, std::set<std::string>{"ZPIExecute"});
}

// Loads the deliverable once for the suite and reaches it through the exported function pointer
// alone, as a host would. The recorded message boxes outlive a test, so they are reset on both
// sides of it and counts start from zero.
class OpalenTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        library_ = win32::LoadLibraryA(PLUGIN_OPALEN);
        ASSERT_NE(library_, nullptr);
        execute_ = reinterpret_cast<ZpiExecuteFunction>(win32::GetProcAddress(library_, "ZPIExecute"));
        ASSERT_NE(execute_, nullptr);
    }
    static void TearDownTestSuite() { win32::FreeLibrary(library_); }
    void SetUp() override { win32::ResetMessageBoxes(); }
    void TearDown() override { win32::ResetMessageBoxes(); }

    static inline win32::HMODULE library_ = nullptr;
    static inline ZpiExecuteFunction execute_ = nullptr;
};

TEST_F(OpalenTest, TheModuleAndItsEntryAsTheHostAsks) {
    ZPIModuleInfo info;
    info.size = sizeof info;
    // The first argument picks the addressee: 0 is the module, 1 its first entry, and larger
    // values such as 2 find no entry. Objects get handles of their own above these.
    ASSERT_EQ(execute_(0, ZPICmd_GetModuleInfo, 0, &info), kZpiOk);
    EXPECT_EQ(info.word1, 2);
    EXPECT_EQ(info.word2, 2);
    EXPECT_EQ(info.value, 1u);
    EXPECT_EQ(info.moduleValue, 0u);
    ZPIHostServices services{sizeof(ZPIHostServices), 0, 0, nullptr, nullptr};
    EXPECT_EQ(execute_(0, ZPICmd_Initialize, 0, &services), kZpiOk);
    char name[64], kind[64], description[64];
    // Each buffer is preceded by its size, in the order name, kind, description.
    ZPIEntryStrings strings{sizeof name, name, sizeof kind, kind, sizeof description, description};
    ASSERT_EQ(execute_(1, ZPICmd_GetEntryStrings, 0, &strings), kZpiOk);
    EXPECT_STREQ(name, "Microsoft AVI");
    EXPECT_STREQ(kind, "Exporter");
    EXPECT_STREQ(description, "Microsoft Direct Show Exporter.");
    EXPECT_EQ(execute_(2, ZPICmd_GetEntryInfo, 0, nullptr), kZpiNoEntry);
    EXPECT_EQ(execute_(1, ZPICmd_EntryHook, 0, nullptr), kZpiOk);
    EXPECT_EQ(execute_(0, ZPICmd_Terminate, 0, nullptr), kZpiOk);
}

TEST_F(OpalenTest, DescriptionsItCannotWriteAreRefusedAndLeaveTheOutputUnset) {
    uintptr_t object = 0;
    ASSERT_EQ(execute_(1, ZPICmd_CreateExporter, 0, &object), kZpiOk);
    // An object's handle must lie above the range kept for entries, or a later command could not
    // tell the object from an entry.
    ASSERT_GT(object, kZpiLastEntryHandle);
    struct Row {
        int32_t width, height, scale, duration;
    };
    // A time scale or duration of 0 would divide by zero; 100,000 × 100,000 pixels pass 32 bits.
    const Row refused[] = {
        {720, 480, 0, 1001}, {720, 480, 30000, 0}, {0, 480, 30000, 1001}, {100000, 100000, 25, 1}};
    // One record serves all rows. The loop overwrites four fields, while the size and the frame
    // count stay as set here.
    ZPIOutputRecord record;
    record.size = sizeof record;
    record.desc.frameCount = 10;
    for (const Row& row : refused) {
        record.desc.width = row.width;
        record.desc.height = row.height;
        record.desc.timeScale = row.scale;
        record.desc.frameDuration = row.duration;
        EXPECT_EQ(execute_(object, ZPICmd_SetOutput, 0, &record), kZpiUnsupported)
            << row.width << " " << row.scale;
    }
    // Four refused rows give one message each. The assertion stops the test before call 0 is read
    // from a list that may be empty.
    ASSERT_EQ(win32::MessageBoxCalls().size(), 4u);
    // Call 0 belongs to the row whose time scale is 0, so this text about the frame size answers a
    // bad rate too.
    EXPECT_EQ(win32::MessageBoxCalls()[0].text,
              "The configured frame size is not supported for this exporter!");
    EXPECT_EQ(win32::MessageBoxCalls()[0].style, win32::kMbIconStop);
    // Nothing was taken: a good description is accepted once.
    record.desc.width = 720;
    record.desc.height = 480;
    record.desc.timeScale = 30000;
    record.desc.frameDuration = 1001;
    EXPECT_EQ(execute_(object, ZPICmd_SetOutput, 0, &record), kZpiOk);
    // The second call is refused although the record is the same: the output can be set once per
    // object. This also proves that the call before it was stored.
    EXPECT_EQ(execute_(object, ZPICmd_SetOutput, 0, &record), kZpiWrongState);
    ZPISettingsRequest settings{sizeof(ZPISettingsRequest), 0, 0};
    // The third argument is 1 here. The page tests below pass 0 and get a page.
    EXPECT_EQ(execute_(object, ZPICmd_ShowSettings, 1, &settings), kZpiNotHandled);
    EXPECT_EQ(execute_(object, ZPICmd_Release, 0, nullptr), kZpiOk);
}

} // namespace

// ---- The settings page, made by the exporter object as ShowSettings makes it.

namespace {

// Filled by the window procedure, which has no access to the fixture, and cleared before each page
// test.
std::vector<win32::LParam> g_pageNotices;

win32::LResult PageHostProc(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                            win32::LParam lParam) {
    // The same message runs both ways: the page notifies its host with wParam 0 and its own handle
    // in lParam, while the host sends the page a validation command in wParam.
    if (message == zpi::kZpiPageMessage && wParam == 0) g_pageNotices.push_back(lParam);
    return win32::DefWindowProcA(window, message, wParam, lParam);
}

// Drives the exporter class linked into this test program instead of the loaded plug-in, so a test
// can read and set its settings directly. Each test gets its own host window, module and object.
class AviSettingsPageTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        win32::WndClassA hostClass;
        hostClass.windowProc = &PageHostProc;
        hostClass.className = "OpalenTestHost";
        win32::RegisterClassA(&hostClass);
    }
    void SetUp() override {
        g_pageNotices.clear();
        win32::ResetFileDialogs();
        win32::ResetMessageBoxes();
        host_ =
            win32::CreateWindowExA(0, "OpalenTestHost", "", 0xCF0000, 0, 0, 640, 480, 0, 0, nullptr, nullptr);
        entry_.create = &opalen::OpalenExporter::Make;
        // The module must exist before Execute is called, because Execute is not told which module
        // to use. The entry needs its create function by then, since handle 1 makes the object
        // through it.
        module_ = std::make_unique<zpi::ZPIExporterModule>(nullptr, 0, entry_);
        ASSERT_EQ(zpi::Execute(1, zpi::ZPICmd_CreateExporter, 0, &object_), zpi::kZpiOk);
    }
    void TearDown() override {
        win32::DestroyWindow(host_);
        // The object is released while its module still stands. Resetting the module first would
        // leave this command without one.
        EXPECT_EQ(zpi::Execute(object_, zpi::ZPICmd_Release, 0, nullptr), zpi::kZpiOk);
        module_.reset();
        win32::ResetFileDialogs();
        win32::ResetMessageBoxes();
    }
    // Takes the handle as the exporter's own address, so the cast holds only as long as the handle
    // is that pointer.
    opalen::OpalenExporter& Exporter() { return *reinterpret_cast<opalen::OpalenExporter*>(object_); }
    // Asks for the page, then dispatches queued messages until none is left, so that work the page
    // has posted is done before a test looks at it. The call fills in request.page.
    win32::Hwnd ShowPage() {
        zpi::ZPISettingsRequest request{sizeof(zpi::ZPISettingsRequest), host_, 0};
        EXPECT_EQ(zpi::Execute(object_, zpi::ZPICmd_ShowSettings, 0, &request), zpi::kZpiOk);
        win32::Msg message;
        while (win32::PeekMessageA(&message, 0, 0, 0, win32::kPmRemove)) win32::DispatchMessageA(&message);
        return request.page;
    }
    static std::string Text(win32::Hwnd page, int32_t id) {
        // Zero-filled, so the result is an empty string if nothing is written. Longer texts are
        // cut at 299 characters.
        char text[300] = {};
        win32::GetWindowTextA(win32::GetDlgItem(page, id), text, sizeof text);
        return text;
    }

    zpi::ZPIEntry entry_;
    std::unique_ptr<zpi::ZPIExporterModule> module_;
    uintptr_t object_ = 0;
    win32::Hwnd host_ = 0;
};

TEST_F(AviSettingsPageTest, OpensTheSaveDialogAtOnceAndStoresTheNameWithItsExtension) {
    // Queued before the page is made, because the save dialog opens while ShowPage is still
    // running.
    win32::QueueFileDialogAnswer(win32::FileDialogAnswer::ChooseFile("Q:\\takes\\scene"));
    const win32::Hwnd page = ShowPage();
    ASSERT_NE(page, 0u);
    ASSERT_EQ(win32::FileDialogCalls().size(), 1u);
    const win32::FileDialogCall call = win32::FileDialogCalls()[0];
    EXPECT_TRUE(call.save);
    EXPECT_EQ(call.title, "Microsoft AVI Exporter");
    // The length is given because the text holds nulls: 9 + 6 + 10 + 4 bytes for the four strings
    // and their terminators, plus the final null, make 30.
    EXPECT_EQ(call.filterBytes, std::string("AVI File\0*.AVI\0All Files\0*.*\0\0", 30));
    EXPECT_EQ(call.defExt, "AVI");
    // The edit box keeps the name as chosen. The extension is added when the settings are stored.
    EXPECT_EQ(Text(page, opalen::kIdFileName), "Q:\\takes\\scene");
    EXPECT_EQ(g_pageNotices, std::vector<win32::LParam>{static_cast<win32::LParam>(page)});
    // The page shows the exporter's defaults: uncompressed, quality 100 %, no key frames.
    char first[64] = {};
    win32::SendDlgItemMessageA(page, opalen::kIdCodecList, win32::kCbGetLbText, 0,
                               reinterpret_cast<win32::LParam>(first));
    EXPECT_STREQ(first, "Uncompressed RGBA");
    EXPECT_EQ(Text(page, opalen::kIdQualityEdit), "100");
    // The number is padded with spaces to three characters, and the comparison includes them.
    EXPECT_EQ(Text(page, opalen::kIdKeyFrameEdit), "  0");

    EXPECT_EQ(win32::SendMessageA(page, zpi::kZpiPageMessage, zpi::kZpiValidateAndStore, 0), 1);
    EXPECT_STREQ(Exporter().Settings().fileName, "Q:\\takes\\scene.AVI");
    EXPECT_EQ(Exporter().Settings().codec, opalen::kCodecUncompressed);
    // Quality is stored in hundredths of a percent: 100 in the edit box becomes 100 × 100 = 10000.
    EXPECT_EQ(Exporter().Settings().quality, 10000);
    EXPECT_EQ(Exporter().Settings().inputFormats, 4);
    // A dot in a folder's name counts: the name is kept as typed.
    win32::SetDlgItemTextA(page, opalen::kIdFileName, "Q:\\takes.v2\\scene");
    EXPECT_EQ(win32::SendMessageA(page, zpi::kZpiPageMessage, zpi::kZpiValidateAndStore, 0), 1);
    EXPECT_STREQ(Exporter().Settings().fileName, "Q:\\takes.v2\\scene");
    // An empty name is invalid, silently or not.
    win32::SetDlgItemTextA(page, opalen::kIdFileName, "");
    EXPECT_EQ(win32::SendMessageA(page, zpi::kZpiPageMessage, zpi::kZpiValidateSilently, 0), 0);
    EXPECT_EQ(win32::SendMessageA(page, zpi::kZpiPageMessage, zpi::kZpiValidateAsking, 0), 0);
    // Neither validation asks anything about an empty name, not even the one that is allowed to
    // ask.
    EXPECT_TRUE(win32::MessageBoxCalls().empty());
    win32::DestroyWindow(page);
}

TEST_F(AviSettingsPageTest, ACancelledSaveDialogKeepsThePreviousName) {
    opalen::AviSettings settings;
    std::strcpy(settings.fileName, "Q:\\old.avi");
    // The settings go in before the page is made, since the page takes its first name from them.
    // No dialog answer is queued, which counts as a cancel.
    Exporter().TakeSettings(settings);
    const win32::Hwnd page = ShowPage();
    ASSERT_EQ(win32::FileDialogCalls().size(), 1u);
    EXPECT_EQ(win32::FileDialogCalls()[0].initialFile, "Q:\\old.avi");
    EXPECT_EQ(Text(page, opalen::kIdFileName), "Q:\\old.avi");
    // The host is notified when a file is chosen, so a cancel leaves the list empty.
    EXPECT_TRUE(g_pageNotices.empty());
    win32::DestroyWindow(page);
}

TEST_F(AviSettingsPageTest, AnExistingFileIsOverwrittenOnlyWhenTheUserSaysYes) {
    // The process id in the name keeps test runs at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("opalen-page-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::FILE* file = std::fopen((folder / "exists.avi").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    win32::DriveConfig drive;
    drive.hostFolder = folder.string();
    ASSERT_TRUE(win32::MapDrive('O', drive));

    const win32::Hwnd page = ShowPage();
    const std::string question =
        "The selected filename already exists!\nDo you want to overwrite it?\n(O:\\exists.avi)";
    // The "..." button: a No keeps the name the edit box had.
    win32::QueueFileDialogAnswer(win32::FileDialogAnswer::ChooseFile("O:\\exists.avi"));
    win32::QueueMessageBoxAnswer(win32::kIdNo);
    // SendMessageA returns after the page has handled the click, so both answers must be waiting:
    // first the file dialog's, then the message box's.
    win32::SendMessageA(page, win32::kWmCommand, opalen::kIdBrowse, 0);
    EXPECT_EQ(Text(page, opalen::kIdFileName), "");
    ASSERT_EQ(win32::MessageBoxCalls().size(), 1u);
    EXPECT_EQ(win32::MessageBoxCalls()[0].text, question);
    EXPECT_EQ(win32::MessageBoxCalls()[0].style, win32::kMbIconQuestion | win32::kMbYesNo);

    // Validation: silently invalid; asked, No is invalid and Yes stores (the answer is not kept).
    win32::SetDlgItemTextA(page, opalen::kIdFileName, "O:\\exists.avi");
    EXPECT_EQ(win32::SendMessageA(page, zpi::kZpiPageMessage, zpi::kZpiValidateSilently, 0), 0);
    EXPECT_EQ(win32::MessageBoxCalls().size(), 1u);
    win32::QueueMessageBoxAnswer(win32::kIdNo);
    EXPECT_EQ(win32::SendMessageA(page, zpi::kZpiPageMessage, zpi::kZpiValidateAndStore, 0), 0);
    // A refused store leaves the settings as they were, here still without a name.
    EXPECT_STREQ(Exporter().Settings().fileName, "");
    win32::QueueMessageBoxAnswer(win32::kIdYes);
    EXPECT_EQ(win32::SendMessageA(page, zpi::kZpiPageMessage, zpi::kZpiValidateAndStore, 0), 1);
    EXPECT_STREQ(Exporter().Settings().fileName, "O:\\exists.avi");
    // One question came from the browse button and two from the storing validations. The silent
    // one added none.
    EXPECT_EQ(win32::MessageBoxCalls().size(), 3u);
    win32::DestroyWindow(page);
    win32::UnmapDrive('O');
    std::filesystem::remove_all(folder);
}

} // namespace
