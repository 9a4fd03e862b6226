// Tests of the file choosers over the scripted common dialogs and folder browser.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dvd/files/FileChoosers.h"
#include "dvd/files/FileKinds.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "outside/win32-ui/CurrentDirectory.h"
#include "outside/win32-ui/FileDialogs.h"
#include "outside/win32-ui/FolderBrowser.h"
#include "outside/win32/Version.h"

namespace {

using namespace std::string_literals;
using filespectest::RaisedBy;
using win32::FileDialogAnswer;

// Only its address matters: the tests check that it reaches the dialog record and comes back from
// GetHook.
uintptr_t TestHook(uint32_t, uint32_t, uintptr_t, intptr_t) {
    return 0;
}

// Drive T: and drive D: (folder "f" holding a, b and c, and folder "work") behind the local back
// ends; the dialogs' scripts empty before and after each test.
class FileChooserTest : public filespectest::FileSpecDrive {
protected:
    // The base class must be set up first, since the extra drive and the files written under top_
    // depend on it.
    void SetUp() override {
        FileSpecDrive::SetUp();
        MapExtraDrive('D', Config(), "d");
        for (const char* name : {"f/a", "f/b", "f/c", "work/clip.mpg"}) {
            std::filesystem::create_directories((top_ / "d" / name).parent_path());
            // The temporary stream closes at the end of the statement, so the one-byte file is
            // complete before the test body starts.
            std::ofstream(top_ / "d" / name) << "x";
        }
        // Dialog scripts and the kind table are shared by the whole process. Clearing them at both
        // ends keeps a leftover answer from being consumed by another test.
        ResetScripts();
        FileKindTable::Clear();
    }
    void TearDown() override {
        FileKindTable::Clear();
        ResetScripts();
        FileSpecDrive::TearDown();
    }
    static void ResetScripts() {
        win32::ResetFileDialogs();
        win32::ResetFolderBrowser();
    }
    // Returns the most recent dialog record. An ASSERT cannot be used in a function that returns a
    // value, so an empty log is reported with EXPECT and answered with a blank record, which
    // avoids calling back() on an empty vector.
    static win32::FileDialogCall LastDialog() {
        const auto calls = win32::FileDialogCalls();
        EXPECT_FALSE(calls.empty());
        return calls.empty() ? win32::FileDialogCall() : calls.back();
    }

    const FileFlavorList twoFlavors_ = {FileFlavor("TIFF", 1, "*.tif;*.tiff"),
                                        FileFlavor("Movies", 2, "*.mpg")};
};

// Checks the whole record of a plain open dialog, so later tests need to look only at what differs
// from it.
TEST_F(FileChooserTest, OpenDialogOffersFlavoursThenAllFiles) {
    WinFileChooser chooser("Open Media", nullptr);
    win32::QueueFileDialogAnswer(FileDialogAnswer::ChooseFile("D:\\work\\clip.mpg"));
    FileSpec chosen;
    ASSERT_TRUE(chooser.OpenFile(twoFlavors_, chosen, 0));
    EXPECT_EQ(chosen.GetPath(), "D:\\work\\clip.mpg");
    EXPECT_TRUE(chosen.Exists());

    const win32::FileDialogCall call = LastDialog();
    EXPECT_FALSE(call.save);
    // The filter is a run of name and pattern pairs, each text ended by a zero, with one more zero
    // closing the list. The s suffix keeps the embedded zeros, where a plain literal would end at
    // the first.
    EXPECT_EQ(call.filterBytes, "TIFF\0*.tif;*.tiff\0Movies\0*.mpg\0All Files\0*.*\0\0"s);
    EXPECT_EQ(call.flags, 0x81806u);
    EXPECT_EQ(call.structSize, 88u);
    // The record counts filters from 1, while SetFilterIndex counts from 0. An untouched chooser
    // therefore preselects the first flavour.
    EXPECT_EQ(call.filterIndex, 1u);
    // Room for ten paths of 260 characters, ten being the chooser's initial maximum, even though
    // this dialog asks for one file.
    EXPECT_EQ(call.maxFile, 10u * 260u);
    EXPECT_EQ(call.title, "Open Media");
    EXPECT_EQ(call.owner, 0u);
    EXPECT_EQ(call.hook, nullptr);
    EXPECT_FALSE(call.hasDefExt);
    EXPECT_EQ(call.initialDir, "");
}

TEST_F(FileChooserTest, SettingsReachTheDialogRecord) {
    WinFileChooser chooser("Open", &TestHook);
    chooser.SetOwner(42);
    chooser.SetDefaultExtension("mpg");
    chooser.SetFolder(FileSpec("D:\\work"));
    // Zero-based, so 1 means the second flavour and shows up as 2 in the record.
    chooser.SetFilterIndex(1);
    FileSpec chosen;
    EXPECT_FALSE(chooser.OpenFile(twoFlavors_, chosen, 0)); // nothing queued: cancelled
    const win32::FileDialogCall call = LastDialog();
    // Installing a hook adds 0x20 to the usual flags. Without a hook that bit stays clear.
    EXPECT_EQ(call.flags, 0x81806u | 0x20u);
    EXPECT_EQ(call.hook, &TestHook);
    EXPECT_EQ(call.owner, 42u);
    EXPECT_EQ(call.defExt, "mpg");
    EXPECT_EQ(call.initialDir, "D:\\work");
    EXPECT_EQ(call.filterIndex, 2u);
}

// The same chooser serves both halves, so the size has to be worked out when a dialog opens and
// not when the chooser is built.
TEST_F(FileChooserTest, RecordSizeFollowsTheSystemVersion) {
    win32::SetWindows9xForTesting(true); // 4.10
    WinFileChooser chooser("Open", nullptr);
    FileSpec chosen;
    EXPECT_FALSE(chooser.OpenFile({}, chosen, 0));
    EXPECT_EQ(LastDialog().structSize, 76u);
    win32::SetWindows9xForTesting(false); // 5.1
    EXPECT_FALSE(chooser.SaveFileAnyType(chosen, ""));
    EXPECT_EQ(LastDialog().structSize, 88u);
}

// In a multiple choice the dialog returns the folder once and then bare names, and the chooser
// joins the folder with each name. A single choice has no separate folder part and must be taken
// as it is.
TEST_F(FileChooserTest, SeveralFilesAreTheFolderJoinedWithEachName) {
    WinFileChooser chooser("Open", nullptr);
    FileDialogAnswer answer;
    answer.kind = FileDialogAnswer::Kind::Choose;
    answer.bytes = "D:\\f\0a\0b\0c\0\0"s;
    // Index of the first name: the folder takes characters 0 to 3, its zero is at 4, and "a"
    // starts at 5.
    answer.fileOffset = 5;
    win32::QueueFileDialogAnswer(answer);
    // Begins with two empty specs, so a final size of 3 shows that the results replace the old
    // contents and are not appended.
    std::vector<FileSpec> chosen(2);
    ASSERT_TRUE(chooser.OpenFiles(twoFlavors_, chosen, 0));
    ASSERT_EQ(chosen.size(), 3u);
    EXPECT_EQ(chosen[0].GetPath(), "D:\\f\\a");
    EXPECT_EQ(chosen[1].GetPath(), "D:\\f\\b");
    EXPECT_EQ(chosen[2].GetPath(), "D:\\f\\c");
    // The several-files dialogs add 512 to the flags of the single-file dialog.
    EXPECT_EQ(LastDialog().flags, 0x81806u | 512u);

    // One file chosen in the several-files dialog: the first text is its full path.
    win32::QueueFileDialogAnswer(FileDialogAnswer::ChooseFile("D:\\f\\b"));
    ASSERT_TRUE(chooser.OpenFiles(twoFlavors_, chosen, 0));
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].GetPath(), "D:\\f\\b");

    // Cancelled: the list is emptied all the same.
    EXPECT_FALSE(chooser.OpenFiles(twoFlavors_, chosen, 0));
    EXPECT_TRUE(chosen.empty());
}

TEST_F(FileChooserTest, FlavourWithoutPatternOffersOnlyAllFiles) {
    WinFileChooser chooser("Locate", nullptr);
    FileSpec chosen;
    std::vector<FileSpec> list;
    // The empty pattern drops the flavour altogether. Its name "clip.mpg" must not show up as a
    // filter without anything to match.
    EXPECT_FALSE(chooser.OpenFileOfFlavor(FileFlavor("clip.mpg", 0, ""), chosen, 0));
    EXPECT_EQ(LastDialog().filterBytes, "All Files\0*.*\0\0"s);
    EXPECT_FALSE(chooser.OpenFilesOfFlavor(FileFlavor("Movies", 0, "*.mpg"), list, 0));
    EXPECT_EQ(LastDialog().filterBytes, "Movies\0*.mpg\0All Files\0*.*\0\0"s);
    EXPECT_EQ(LastDialog().flags, 0x81806u | 512u);
}

// Notes every flavour the one-flavour open receives, then shows the dialog as usual.
class FlavorRecorder : public WinFileChooser {
public:
    using WinFileChooser::WinFileChooser;
    // Overrides the virtual that OpenFileOfKind goes through, which lets a test see the flavour
    // built from the table entry. It is recorded before the dialog opens, so a cancelled dialog
    // counts as well.
    bool OpenFileOfFlavor(const FileFlavor& flavor, FileSpec& out, int32_t unused) override {
        seen.push_back(flavor);
        return WinFileChooser::OpenFileOfFlavor(flavor, out, unused);
    }
    std::vector<FileFlavor> seen;
};

// A kind's entry becomes the one flavour offered (display text, value, pattern); an entry without
// a pattern offers only "All Files".
TEST_F(FileChooserTest, OpenFileOfKindOffersTheKindsEntry) {
    // An entry holds display text, pattern and value. The key below is negative to show that a
    // kind may be any integer with an entry.
    FileKindTable::Set(3, {"TIFF Images", "*.tif;*.tiff", 0x54494646u});
    FileKindTable::Set(-2, {"Any Clip", "", 7u});
    const struct {
        int32_t kind;
        const char* chosen; // "" cancels
        std::string filterBytes;
        const char* name;
        uint32_t code;
        const char* pattern;
    } rows[] = {
        {3, "D:\\f\\a", "TIFF Images\0*.tif;*.tiff\0All Files\0*.*\0\0"s, "TIFF Images", 0x54494646u,
         "*.tif;*.tiff"},
        {3, "", "TIFF Images\0*.tif;*.tiff\0All Files\0*.*\0\0"s, "TIFF Images", 0x54494646u, "*.tif;*.tiff"},
        {-2, "D:\\work\\clip.mpg", "All Files\0*.*\0\0"s, "Any Clip", 7u, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.kind << " " << row.chosen);
        FlavorRecorder chooser("Open", nullptr);
        // An empty path means that no answer is queued, and a dialog without an answer behaves as
        // cancelled.
        const bool choose = row.chosen[0] != '\0';
        if (choose) win32::QueueFileDialogAnswer(FileDialogAnswer::ChooseFile(row.chosen));
        // Preset to another file, so a cancelled dialog can be seen to leave the caller's spec as
        // it was.
        FileSpec out("D:\\f\\c");
        EXPECT_EQ(chooser.OpenFileOfKind(row.kind, out), choose);
        EXPECT_EQ(out.GetPath(), choose ? row.chosen : "D:\\f\\c");
        ASSERT_EQ(chooser.seen.size(), 1u);
        EXPECT_EQ(chooser.seen[0].GetName(), row.name);
        EXPECT_EQ(chooser.seen[0].GetCode(), row.code);
        EXPECT_EQ(chooser.seen[0].GetSecondText(), row.pattern);
        const win32::FileDialogCall call = LastDialog();
        EXPECT_EQ(call.filterBytes, row.filterBytes);
        EXPECT_EQ(call.flags, 0x81806u);
    }
}

// The lookup comes before the dialog: a kind without an entry throws, the dialog log stays empty
// and the output spec stays unset.
TEST_F(FileChooserTest, OpenFileOfKindWithoutEntryThrowsBeforeAnyDialog) {
    FileKindTable::Set(3, {"TIFF Images", "*.tif;*.tiff", 1u});
    WinFileChooser chooser("Open", nullptr);
    FileSpec out;
    // Only kind 3 is registered. Its neighbours 2 and 4 show that the match is exact, and the
    // extreme values that no arithmetic on the kind goes wrong.
    for (int32_t kind : {0, 2, 4, -1, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(RaisedBy([&] { chooser.OpenFileOfKind(kind, out); }), "KV_X KVer 1") << kind;
    }
    FileKindTable::Clear();
    // Kind 3 worked as a key until the table was cleared, so nothing may be remembered from the
    // earlier entry.
    EXPECT_EQ(RaisedBy([&] { chooser.OpenFileOfKind(3, out); }), "KV_X KVer 1");
    EXPECT_TRUE(win32::FileDialogCalls().empty());
    EXPECT_FALSE(out.IsSet());
}

TEST_F(FileChooserTest, SaveDialogHasNoAllFilesAndAcceptsANewName) {
    WinFileChooser chooser("Save Project", nullptr);
    win32::QueueFileDialogAnswer(FileDialogAnswer::ChooseFile("D:\\work\\new.prj"));
    FileSpec out;
    ASSERT_TRUE(chooser.SaveFile(twoFlavors_, out, "Untitled"));
    EXPECT_TRUE(out.IsSet());
    // A save target need not exist yet. The spec is set and usable even though no file is there.
    EXPECT_FALSE(out.Exists());
    EXPECT_EQ(out.GetPath(), "D:\\work\\new.prj");
    const win32::FileDialogCall call = LastDialog();
    EXPECT_TRUE(call.save);
    EXPECT_EQ(call.filterBytes, "TIFF\0*.tif;*.tiff\0Movies\0*.mpg\0\0"s);
    // The open dialog's 0x81806 without 0x1800.
    EXPECT_EQ(call.flags, 0x80006u);
    // One path only, unlike the open dialog, whose buffer grows with the maximum number of files.
    EXPECT_EQ(call.maxFile, 260u);
    EXPECT_EQ(call.initialFile, "Untitled");
}

// The preselected filter is the index plus 1 while the index is below the number of flavours,
// otherwise 0 for none. Of two flavours, index 1 gives 2 and index 2 gives 0. With an empty list
// even index 0 gives 0, as a save dialog adds no filter of its own.
TEST_F(FileChooserTest, SavePreselectsOnlyAFilterThatExists) {
    const struct {
        uint32_t index;
        size_t flavors;
        uint32_t preselected;
    } rows[] = {{0, 2, 1}, {1, 2, 2}, {2, 2, 0}, {5, 2, 0}, {0, 0, 0}};
    for (const auto& row : rows) {
        WinFileChooser chooser("Save", nullptr);
        chooser.SetFilterIndex(row.index);
        // The first row.flavors entries of the shared list, so the same index can be tried against
        // lists of different length.
        const FileFlavorList flavors(twoFlavors_.begin(), twoFlavors_.begin() + row.flavors);
        FileSpec out;
        EXPECT_FALSE(chooser.SaveFile(flavors, out, ""));
        EXPECT_EQ(LastDialog().filterIndex, row.preselected) << row.index << " of " << row.flavors;
    }
}

TEST_F(FileChooserTest, SaveInitialNameKeepsItsTerminator) {
    WinFileChooser chooser("Save", nullptr);
    FileSpec out;
    EXPECT_FALSE(chooser.SaveFile({}, out, std::string(300, 'n')));
    // The name buffer holds 260 characters, so 300 are cut to 259 and the last place stays for the
    // terminating zero.
    EXPECT_EQ(LastDialog().initialFile, std::string(259, 'n'));
}

// Filter lists too long for the fixed buffers (1000 bytes open, 1024 save) are refused before
// any dialog shows; the longest list that fits still shows.
TEST_F(FileChooserTest, FilterListTooLongIsRefused) {
    WinFileChooser chooser("Open", nullptr);
    FileSpec out;
    // Open: name + 1 + "*.x" + 1 + "All Files" + 1 + "*.*" + 1 + 1 = name + 20 bytes.
    EXPECT_FALSE(chooser.OpenFile({FileFlavor(std::string(980, 'n'), 0, "*.x")}, out, 0));
    // A refusal and a cancelled dialog both return false. The number of dialogs shown is what
    // tells them apart, here and below.
    EXPECT_EQ(win32::FileDialogCalls().size(), 1u);
    EXPECT_EQ(LastDialog().filterBytes.size(), 1000u);
    // One character more makes 1001 bytes, which no longer fits in 1000.
    EXPECT_FALSE(chooser.OpenFile({FileFlavor(std::string(981, 'n'), 0, "*.x")}, out, 0));
    // Many short entries must be caught as well as one long one. Each takes 6 + 1 + 5 + 1 = 13
    // bytes, so 200 of them need 2600.
    EXPECT_FALSE(chooser.OpenFile(FileFlavorList(200, FileFlavor("Movies", 0, "*.mpg")), out, 0));
    EXPECT_EQ(win32::FileDialogCalls().size(), 1u);
    // Save: name + 1 + "*.x" + 1 + 1 = name + 6 bytes.
    EXPECT_FALSE(chooser.SaveFile({FileFlavor(std::string(1018, 'n'), 0, "*.x")}, out, ""));
    EXPECT_EQ(win32::FileDialogCalls().size(), 2u);
    // 1019 + 6 = 1025 bytes, one over the save buffer, so the count stays at 2.
    EXPECT_FALSE(chooser.SaveFile({FileFlavor(std::string(1019, 'n'), 0, "*.x")}, out, ""));
    EXPECT_EQ(win32::FileDialogCalls().size(), 2u);
}

// SetMaxFiles returns the previous maximum, and values of 0 or below change nothing. That is why
// setting 3 still returns 10 and only the next query gives 3.
TEST_F(FileChooserTest, MaxFilesIgnoresZeroAndSizesTheBuffer) {
    WinFileChooser chooser("Open", nullptr);
    EXPECT_EQ(chooser.SetMaxFiles(0), 10);
    EXPECT_EQ(chooser.GetMaxFiles(), 10);
    EXPECT_EQ(chooser.SetMaxFiles(-4), 10);
    EXPECT_EQ(chooser.SetMaxFiles(3), 10);
    EXPECT_EQ(chooser.GetMaxFiles(), 3);
    std::vector<FileSpec> out;
    EXPECT_FALSE(chooser.OpenFiles({}, out, 0));
    // The buffer follows the new maximum: 3 * 260 = 780.
    EXPECT_EQ(LastDialog().maxFile, 780u);
}

// A path whose file is missing still gives a set spec, which a save dialog relies on. Paths that
// cannot be resolved for other reasons raise an error with a code of their own.
TEST_F(FileChooserTest, SpecFromPathAcceptsOnlyFoundAndNotFound) {
    WinFileChooser chooser("Open", nullptr);
    FileSpec spec;
    chooser.SpecFromPath(spec, "D:\\f\\a");
    EXPECT_TRUE(spec.Exists());
    chooser.SpecFromPath(spec, "D:\\f\\missing");
    EXPECT_TRUE(spec.IsSet());
    EXPECT_FALSE(spec.Exists());
    EXPECT_EQ(spec.GetPath(), "D:\\f\\missing");
    EXPECT_EQ(RaisedBy([&] { chooser.SpecFromPath(spec, "no drive"); }), "KV_X MFer -16049");
    EXPECT_EQ(RaisedBy([&] { chooser.SpecFromPath(spec, "\\\\server\\share"); }), "KV_X MFer -16074");
    // Caught by hand because the message text is checked along with the code.
    try {
        // The path has a doubled separator before its last part, which is refused and not
        // collapsed into one.
        chooser.SpecFromPath(spec, "D:\\f\\\\a");
        // Reached only when nothing was thrown; without it the test would pass silently in that
        // case.
        FAIL() << "no error";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetError(), -16071);
        EXPECT_STREQ(error.what(), "Parameter Error");
    }
}

// The root is taken from the current directory's first three characters, "D:\". The backslash
// belongs to the volume root, while the root name reported below comes without it.
TEST_F(FileChooserTest, CurrentDriveRootKeepsThreeCharacters) {
    ASSERT_TRUE(win32::SetCurrentDirectoryA("D:\\work"));
    WinFileChooser chooser("Open", nullptr);
    FileSpec root;
    ASSERT_TRUE(chooser.GetCurrentDriveRoot(root));
    EXPECT_TRUE(root.IsVolumeRoot());
    EXPECT_TRUE(root == FileSpec("D:\\"));
    EXPECT_EQ(root.GetRootNameW(), u"D:");
}

TEST_F(FileChooserTest, ChooseFolderThroughTheBrowser) {
    WinFileChooser chooser("My Title", nullptr);
    chooser.SetOwner(9);
    win32::QueueFolderBrowserAnswer(win32::FolderBrowserAnswer::Choose("D:\\work"));
    FileSpec folder;
    ASSERT_TRUE(chooser.ChooseFolder(folder));
    EXPECT_EQ(folder.GetPath(), "D:\\work");
    EXPECT_TRUE(folder.IsFolder());
    // The browser's answer is an item list that the caller has to release. Zero live lists shows
    // that ChooseFolder did so.
    EXPECT_EQ(win32::LiveItemIdLists(), 0);
    const auto calls = win32::FolderBrowserCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].owner, 9u);
    EXPECT_TRUE(calls[0].desktopRoot);
    // The browser shows this fixed title, not the "My Title" given to the chooser.
    EXPECT_EQ(calls[0].title, "Choose Directory");
    EXPECT_EQ(calls[0].flags, 0x1u | 0x8u);
    EXPECT_EQ(calls[0].selections, std::vector<std::string>{""});

    // Cancelled, or an item that is no file-system folder: false, the out spec untouched.
    win32::QueueFolderBrowserAnswer(win32::FolderBrowserAnswer::ChooseUnreadable());
    // Takes the queued unreadable item. The queue is then empty, so the next call is the cancelled
    // case.
    EXPECT_FALSE(chooser.ChooseFolder(folder));
    EXPECT_FALSE(chooser.ChooseFolder(folder));
    EXPECT_EQ(folder.GetPath(), "D:\\work");
    // The unreadable item's list must be released too, although no path came out of it.
    EXPECT_EQ(win32::LiveItemIdLists(), 0);
}

TEST_F(FileChooserTest, FileChooserForwardsToItsImplementation) {
    FileChooser chooser("Locate", &TestHook);
    EXPECT_EQ(chooser.GetTitle(), "Locate");
    EXPECT_EQ(chooser.GetHook(), &TestHook);
    EXPECT_EQ(chooser.SetMaxFiles(0), 10);
    chooser.SetFilterIndex(1);
    FileSpec out;
    EXPECT_FALSE(chooser.SaveFile(twoFlavors_, out, ""));
    // The index set on the outer object arrives in the dialog as 2, so the setting and the call
    // reach the same implementation.
    EXPECT_EQ(LastDialog().filterIndex, 2u);

    FileChooser other("Other", nullptr);
    other.SetFolder(FileSpec("D:\\f"));
    // Copies title and folder but leaves the receiver's hook alone, as the last check shows:
    // `other` has none, yet TestHook is still there.
    chooser.CopyFrom(other);
    EXPECT_EQ(chooser.GetTitle(), "Other");
    EXPECT_EQ(chooser.GetFolder().GetPath(), "D:\\f");
    EXPECT_EQ(chooser.GetHook(), &TestHook);
}

TEST_F(FileChooserTest, FileChooserWithoutImplementationThrows) {
    // Built around a null implementation pointer. Each forwarded call has to test the pointer
    // first and throw instead of going through it.
    FileChooser empty(std::unique_ptr<WinFileChooser>{});
    FileChooser full("x", nullptr);
    FileSpec spec;
    std::vector<FileSpec> list;
    // Getters, setters and dialogs are wrapped as functions so one loop can check them alike.
    // CopyFrom appears twice because either side may lack an implementation.
    const std::vector<std::function<void()>> calls = {
        [&] { empty.GetTitle(); },
        [&] { empty.SetTitle("t"); },
        [&] { empty.GetDefaultExtension(); },
        [&] { empty.SetFolder(spec); },
        [&] { empty.GetOwner(); },
        [&] { empty.SetMaxFiles(3); },
        [&] { empty.SaveFileAnyType(spec, ""); },
        [&] { empty.OpenFile({}, spec, 0); },
        [&] { empty.OpenFilesOfFlavor(FileFlavor(), list, 0); },
        [&] { empty.ChooseFolder(spec); },
        [&] { empty.GetCurrentDriveRoot(spec); },
        [&] { empty.SetFilterIndex(1); },
        [&] { empty.CopyFrom(full); },
        [&] { full.CopyFrom(empty); },
    };
    for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(RaisedBy(calls[i]), "KV_X KVer 1") << "call " << i;
    // The throw has to come before any dialog is shown.
    EXPECT_TRUE(win32::FileDialogCalls().empty());
}

} // namespace
