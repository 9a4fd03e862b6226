// Tests of interactive open and save against the scripted common dialogs and folder browser of the
// user-interface stand-in: cancels, cleaned names, the no-dialog option, several picks in order,
// the type filter, the starting folder and the dialog location kinds.
#include "FileTestSupport.h"

#include "foundation/file/FileDialogs.h"
#include "foundation/file/FilePackage.h"
#include "foundation/file/FileSpecs.h"
#include "foundation/frame/Memory.h"
#include "foundation/toolbox/StandardFile.h"

#include "outside/win32-ui/FileDialogs.h"
#include "outside/win32-ui/FolderBrowser.h"
#include "outside/win32/GlobalMemory.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace ef = elvast::file;
using win32::FileDialogAnswer;
using win32::FolderBrowserAnswer;

// A literal's bytes, its inner zero bytes included.
template <size_t N> std::string FilterText(const char (&text)[N]) {
    // N includes the zero that closes the literal, so N - 1 drops just that one: "a\0b" has N of 4
    // and gives 3 bytes. Building the string from the pointer alone would stop at the first inner
    // zero.
    return std::string(text, N - 1);
}

// Receives the extension with its dot and writes into the caller's description. For an extension
// other than these two it leaves the description as it was handed in.
Boolean DescribeForDialogTest(const char* extension, char* description) {
    if (std::strcmp(extension, ".avi") == 0) std::strcpy(description, "Video Clip");
    if (std::strcmp(extension, ".mov") == 0) std::strcpy(description, "Movie");
    return 0; // keep the text written here
}

// The scripted answers, the recorded calls, the remembered folder and the description callback
// belong to the process and not to a test, so they are reset here. Tests hand file records to
// Keep, which leaves them for TearDown to dispose of, but they free selection lists themselves,
// and the block count checks that they did.
class FileDialogTest : public filetest::MappedDriveTest {
protected:
    void SetUp() override {
        MappedDriveTest::SetUp();
        win32::ResetFileDialogs();
        win32::ResetFolderBrowser();
        elvast::toolbox::ResetStandardFileForTesting();
        // Taken after the resets, so the comparison in TearDown covers what the test itself
        // allocates.
        blocks_ = win32::LiveGlobalBlocksForTesting();
        std::filesystem::create_directories(folder_ / "media");
    }
    void TearDown() override {
        // Compared while the kept file records are still alive. Only the selection lists have to
        // be gone at this point.
        EXPECT_EQ(win32::LiveGlobalBlocksForTesting(), blocks_) << "a selection list was kept or freed twice";
        for (Handle spec : made_) EXPECT_EQ(ef::Dispose(spec), 0);
        // Removes the callback a test may have installed, which would otherwise put its
        // descriptions into the filters of later tests.
        EMUL_InstallExtToDescProc(nullptr);
        win32::ResetFileDialogs();
        win32::ResetFolderBrowser();
        elvast::toolbox::ResetStandardFileForTesting();
        MappedDriveTest::TearDown();
    }
    // Passes the handle through so that it can wrap an expression. Null is let through without
    // being stored, but duplicates are not looked for: a handle kept twice would be disposed of
    // twice.
    Handle Keep(Handle spec) {
        if (spec != nullptr) made_.push_back(spec);
        return spec;
    }
    Handle PathSpec(const char* path) {
        FILEp_FlatLoc location{};
        location.kind = kFILELocPath;
        std::strcpy(location.buffer, path);
        // The path points into the record's own buffer, so the location has to stay in place until
        // New returns.
        location.path = location.buffer;
        Handle spec = nullptr;
        EXPECT_EQ(ef::New(&location, nullptr, &spec), 0) << path;
        return Keep(spec);
    }
    static std::string FullPathOf(Handle spec) {
        char path[ef::kNameTextSize] = "";
        EXPECT_EQ(ef::InqName(spec, ef::kFullPath, path), 0);
        return path;
    }
    static win32::FileDialogCall LastCall() {
        const auto calls = win32::FileDialogCalls();
        // Without a recorded call an empty one is returned, so that a comparison fails in the
        // ordinary way. Calling back() on an empty list would be undefined.
        return calls.empty() ? win32::FileDialogCall() : calls.back();
    }
    size_t blocks_ = 0;
    std::vector<Handle> made_;
};

TEST_F(FileDialogTest, CancellingAnyDialogMakesNothing) {
    FILE_DialogOptions several{};
    several.flags = kFILEDialogSeveral;
    FILE_DialogOptions folder{};
    folder.flags = kFILEDialogFolder;
    // The variable's own address serves as a non-null value. It is never used as a file record,
    // and finding null afterwards proves that the call cleared its output.
    Handle spec = reinterpret_cast<Handle>(&spec);
    // No answer has been queued, and the scripted dialogs take that as a cancel. A cancel is a
    // result of 0 with a null handle, so callers have to check the handle too.
    EXPECT_EQ(ef::DoOpenInteractiveSingle(nullptr, nullptr, nullptr, 0, &spec), 0);
    EXPECT_EQ(spec, nullptr);
    Handle list = reinterpret_cast<Handle>(&list);
    int32_t count = -1;
    EXPECT_EQ(ef::DoOpenInteractiveMultiple(nullptr, &several, nullptr, 0, &list, &count), 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(ef::DoOpenInteractiveMultiple(nullptr, &folder, nullptr, 0, &list, &count), 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(win32::FolderBrowserCalls().size(), 1u);
    spec = reinterpret_cast<Handle>(&spec);
    EXPECT_EQ(ef::DoSaveInteractive(nullptr, nullptr, 0, 0, "a.txt", &spec), 0);
    EXPECT_EQ(spec, nullptr);
    EXPECT_EQ(ef::CreateLocSaveInteractive(nullptr, "a.txt", "Save as", &spec), 0);
    EXPECT_EQ(spec, nullptr);
    // Four file dialogs: the single open, the multiple open and the two saves. The folder pick
    // went to the folder browser and is counted there.
    EXPECT_EQ(win32::FileDialogCalls().size(), 4u);
    EXPECT_EQ(LastCall().title, "Save as");
    EXPECT_TRUE(Reports().empty());

    // Through the dialog location kinds the cancel is 779, reported by no one.
    for (const int16_t kind : {kFILELocSaveDialog, kFILELocOpenDialog}) {
        FILEp_FlatLoc location{};
        location.kind = kind;
        location.h = -1;
        location.v = -1;
        spec = reinterpret_cast<Handle>(&spec);
        EXPECT_EQ(ef::New(&location, nullptr, &spec), ef::kNothingChosen) << kind;
        EXPECT_EQ(spec, nullptr) << kind;
    }
    // The two location kinds add one dialog each to the four above.
    EXPECT_EQ(win32::FileDialogCalls().size(), 6u);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(FileDialogTest, DefaultAndTypedNamesAreCleaned) {
    // Answers are queued before the call, since the dialog takes one while it runs.
    win32::QueueFileDialogAnswer(FileDialogAnswer::ChooseFile("T:\\media\\.take*1.mov"));
    Handle spec = nullptr;
    // Cleaning turns a leading dot into an underscore and characters such as ':' and '?' into '-',
    // and leaves the later dot alone: ".clip:one?.mov" is shown as "_clip-one-.mov". The typed
    // ".take*1.mov" goes through the same rules after the dialog and becomes "_take-1.mov".
    ASSERT_EQ(ef::DoSaveInteractive(nullptr, nullptr, 0, 0, ".clip:one?.mov", &spec), 0);
    Keep(spec);
    EXPECT_EQ(LastCall().initialFile, "_clip-one-.mov");
    EXPECT_TRUE(LastCall().save);
    ASSERT_NE(spec, nullptr);
    char name[ef::kNameTextSize] = "";
    EXPECT_EQ(ef::InqName(spec, ef::kNameOnly, name), 0);
    EXPECT_STREQ(name, "_take-1.mov");
    EXPECT_EQ(FullPathOf(spec), "T:\\media\\_take-1.mov");

    // The save location kind shows its default name cleaned the same way.
    win32::QueueFileDialogAnswer(FileDialogAnswer::ChooseFile("T:\\media\\b.txt"));
    char defaultName[] = "a|b.txt";
    FILEp_FlatLoc location{};
    location.kind = kFILELocSaveDialog;
    location.h = -1;
    location.v = -1;
    location.defaultName = defaultName;
    ASSERT_EQ(ef::New(&location, nullptr, &spec), 0);
    Keep(spec);
    EXPECT_EQ(LastCall().initialFile, "a-b.txt");
    EXPECT_EQ(FullPathOf(spec), "T:\\media\\b.txt");
}

TEST_F(FileDialogTest, TheNoDialogOptionPicksNothing) {
    FILE_DialogOptions options{};
    // The two options are combined to show that picking nothing wins over picking several.
    options.flags = kFILEDialogNothing | kFILEDialogSeveral;
    // A dialog that did open would take this answer and return a file, so the null results below
    // could not come from a cancel.
    win32::QueueFileDialogAnswer(FileDialogAnswer::ChooseFile("T:\\media\\a.avi"));
    Handle list = nullptr;
    int32_t count = -1;
    EXPECT_EQ(ef::DoOpenInteractiveMultiple(nullptr, &options, nullptr, 0, &list, &count), 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0);
    Handle spec = nullptr;
    EXPECT_EQ(ef::DoOpenInteractiveSingle(nullptr, &options, nullptr, 0, &spec), 0);
    EXPECT_EQ(ef::DoSaveInteractive(nullptr, &options, 0, 0, "a.avi", &spec), 0);
    EXPECT_EQ(spec, nullptr);
    EXPECT_TRUE(win32::FileDialogCalls().empty());
    win32::ResetFileDialogs(); // the queued answer was never taken
}

TEST_F(FileDialogTest, SeveralPicksComeInTheDialogsOrder) {
    // The names are deliberately out of alphabetical order, so a sorted list would fail the
    // comparison.
    win32::QueueFileDialogAnswer(FileDialogAnswer::ChooseFiles("T:\\media", {"c.avi", "a.avi", "b.mov"}));
    FILE_DialogOptions options{};
    options.flags = kFILEDialogSeveral;
    Handle list = nullptr;
    int32_t count = 0;
    ASSERT_EQ(ef::DoOpenInteractiveMultiple(nullptr, &options, nullptr, 0, &list, &count), 0);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(count, 3);
    uint64_t size = 0;
    EXPECT_EQ(U_GetHandleSize(list, &size), 0);
    EXPECT_EQ(size, 3 * sizeof(Handle));
    // The list is a handle to a block of file handles, one for each pick, and so holds three here.
    const Handle* entries = reinterpret_cast<const Handle*>(*list);
    const char* expected[] = {"T:\\media\\c.avi", "T:\\media\\a.avi", "T:\\media\\b.mov"};
    // The list and the records in it have separate lifetimes: Keep takes over each record, and the
    // block that listed them is freed on its own below.
    for (int32_t i = 0; i < count; ++i) EXPECT_EQ(FullPathOf(Keep(entries[i])), expected[i]) << i;
    EXPECT_EQ(U_FreeHandle(list), 0);
    EXPECT_NE(LastCall().flags & win32::kOfnAllowMultiSelect, 0u);

    // Without the option the dialog allows one pick only; the single form hands out the first of
    // several and keeps none of the others.
    Handle spec = nullptr;
    // With nothing queued this call is cancelled. It is made only to record the flags the dialog
    // was given.
    ASSERT_EQ(ef::DoOpenInteractiveSingle(nullptr, nullptr, nullptr, 0, &spec), 0);
    EXPECT_EQ(LastCall().flags & win32::kOfnAllowMultiSelect, 0u);
    win32::QueueFileDialogAnswer(FileDialogAnswer::ChooseFiles("T:\\media", {"b.mov", "a.avi"}));
    ASSERT_EQ(ef::DoOpenInteractiveSingle(nullptr, &options, nullptr, 0, &spec), 0);
    EXPECT_EQ(FullPathOf(Keep(spec)), "T:\\media\\b.mov");
}

TEST_F(FileDialogTest, TheTypeListGivesOnePairEachThenAllFormats) {
    EMUL_InstallExtToDescProc(DescribeForDialogTest);
    // An entry has room for four letters, and a shorter extension is filled up with zero, so these
    // become "*.avi" and "*.mov".
    const FILE_TypeEntry types[] = {{{'a', 'v', 'i', 0}, 0}, {{'m', 'o', 'v', 0}, 0}};
    win32::QueueFileDialogAnswer(FileDialogAnswer::ChooseFile("T:\\media\\a.avi"));
    Handle spec = nullptr;
    ASSERT_EQ(ef::DoOpenInteractiveSingle(nullptr, nullptr, types, 2, &spec), 0);
    Keep(spec);
    const win32::FileDialogCall call = LastCall();
    EXPECT_EQ(call.filterBytes, FilterText("Video Clip (*.avi)\0*.avi\0Movie (*.mov)\0*.mov\0"
                                           "All File Formats (*.*)\0*.*\0\0"));
    // The filter index counts from 1, so the first type of the list is preselected, not the
    // closing entry for all formats.
    EXPECT_EQ(call.filterIndex, 1u);
    EXPECT_FALSE(call.save);
    EXPECT_EQ(FullPathOf(spec), "T:\\media\\a.avi");

    // The open location kind reads its own type list; four letters fill an entry.
    const FILE_TypeEntry mpeg[] = {{{'m', 'p', 'e', 'g'}, 0}};
    win32::QueueFileDialogAnswer(FileDialogAnswer::ChooseFile("T:\\media\\b.mpeg"));
    FILEp_FlatLoc location{};
    location.kind = kFILELocOpenDialog;
    location.h = 40;
    location.v = 60;
    location.typeCount = 1;
    location.typeList = reinterpret_cast<const OSType*>(mpeg);
    ASSERT_EQ(ef::New(&location, nullptr, &spec), 0);
    Keep(spec);
    // The callback has no text for this extension, so the entry begins directly with the pattern
    // in parentheses.
    EXPECT_EQ(LastCall().filterBytes, FilterText("(*.mpeg)\0*.mpeg\0All File Formats (*.*)\0*.*\0\0"));
    EXPECT_EQ(FullPathOf(spec), "T:\\media\\b.mpeg");
}

TEST_F(FileDialogTest, TheDefaultItemStartsTheDialogWhenItExists) {
    Handle media = PathSpec("T:\\media");
    // A record can be made for a path that does not exist. The miss only matters when the dialog
    // looks for its starting folder.
    Handle missing = PathSpec("T:\\gone");
    Handle spec = nullptr;
    ASSERT_EQ(ef::DoOpenInteractiveSingle(media, nullptr, nullptr, 0, &spec), 0);
    EXPECT_EQ(LastCall().initialDir, "T:\\media");
    ASSERT_EQ(ef::DoSaveInteractive(media, nullptr, 0, 0, "x", &spec), 0);
    EXPECT_EQ(LastCall().initialDir, "T:\\media");
    // Clears the earlier calls and their starting folders, so that the last call recorded can only
    // be the one for the missing item.
    win32::ResetFileDialogs();
    elvast::toolbox::ResetStandardFileForTesting(); // no remembered folder either
    ASSERT_EQ(ef::DoOpenInteractiveSingle(missing, nullptr, nullptr, 0, &spec), 0);
    EXPECT_FALSE(LastCall().hasInitialDir);
    EXPECT_TRUE(Reports().empty()) << "a missing default item is no failure";
    // A damaged default file record is.
    Handle bogus = reinterpret_cast<Handle>(&spec);
    EXPECT_EQ(ef::DoOpenInteractiveSingle(bogus, nullptr, nullptr, 0, &spec), ef::kDamaged);
}

TEST_F(FileDialogTest, AFolderPickMakesAPathRecord) {
    Handle media = PathSpec("T:\\media");
    win32::QueueFolderBrowserAnswer(FolderBrowserAnswer::Choose("T:\\media"));
    FILE_DialogOptions options{};
    options.flags = kFILEDialogFolder;
    options.prompt = "Choose the capture folder";
    Handle list = nullptr;
    int32_t count = 0;
    ASSERT_EQ(ef::DoOpenInteractiveMultiple(media, &options, nullptr, 0, &list, &count), 0);
    ASSERT_EQ(count, 1);
    // Read out before the list is freed, because the block holds the handle while the record lives
    // on in the fixture's care.
    Handle folder = Keep(reinterpret_cast<Handle*>(*list)[0]);
    EXPECT_EQ(U_FreeHandle(list), 0);
    EXPECT_EQ(FullPathOf(folder), "T:\\media");
    int32_t type = 0;
    EXPECT_EQ(ef::InqFileType(folder, &type, nullptr), 0);
    EXPECT_EQ(type, ef::kDirectoryType);
    const auto calls = win32::FolderBrowserCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].title, "Choose the capture folder");
    // The default item, which gives a file dialog its starting folder, becomes the folder
    // browser's initial selection here.
    EXPECT_EQ(calls[0].selections, std::vector<std::string>{"T:\\media"});
    EXPECT_TRUE(win32::FileDialogCalls().empty());
}

} // namespace
