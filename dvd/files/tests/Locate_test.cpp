// Tests of the search for moved files: each step of it, the disc prompt, the locate dialog and its filter.
#include "dvd/files/LocateFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dvd/files/FileChoosers.h"
#include "dvd/files/FileRef.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/platform/base/text/NameAtom.h"
#include "dvd/tree/AVTree.h"
#include "outside/win32-ui/FileDialogs.h"
#include "outside/win32-ui/FolderBrowser.h"
#include "outside/win32-ui/MessageBox.h"

namespace {

using filespectest::RaisedBy;

// 0x32 is 0x20 + 0x10 + 0x02. Bits 0x01 (prompt) and 0x80 (disc check) are clear, and so is 0x08,
// so bare names are still looked for in the known folders.
constexpr int32_t kNoPrompts = 0x32; // no dialog, no disc check

// Fixed drives C: and D:, and E: a removable drive without a disc; one reference node. Message
// boxes, file dialogs and the search-folder list start empty.
class LocateTest : public filespectest::FileSpecDrive {
protected:
    // The base fixture must be set up first, since the drives mapped here live in folders below
    // its top_. The third argument of MapExtraDrive is the drive letter in lower case, the folder
    // name that MakeOn and MakeFolderOn work out again.
    void SetUp() override {
        FileSpecDrive::SetUp();
        MapExtraDrive('C', Config(), "c");
        MapExtraDrive('D', Config(), "d");
        // E: is a drive that exists but holds no disc, which the disc check answers with -16073.
        // Q: is not mapped here at all and gives -16049.
        win32::DriveConfig removable = Config();
        removable.driveType = win32::kDriveRemovable;
        removable.mediumPresent = false;
        MapExtraDrive('E', removable, "e");
        // The node has to exist before the next line, because Node() reads through node_.
        node_ = NodePtr(new AVTree(InternName("ref")));
        FileReference::FileReferenceEditorBase::kSchema.BindSchema(Node(), 8);
        // Queued answers, recorded calls and search folders outlive a single test. They are
        // cleared here and again in TearDown, so neither a leftover answer nor a remembered folder
        // can decide another test.
        win32::ResetMessageBoxes();
        win32::ResetFileDialogs();
        ClearSearchFolders();
    }
    // Undoes SetUp, with the base fixture last because the mapped folders belong to it.
    void TearDown() override {
        ClearSearchFolders();
        win32::ResetMessageBoxes();
        win32::ResetFileDialogs();
        node_.Reset();
        FileSpecDrive::TearDown();
    }
    // Borrowed pointer: node_ keeps the node alive, and the pointer is valid until TearDown resets
    // it.
    AVTreeMultiNode* Node() { return node_->AsMultiNode(); }
    // A file "x" on drive C: or D: (path with slashes, below the drive's root).
    void MakeOn(char drive, const std::string& relative) {
        // Adding 32 turns 'C' (67) into 'c' (99), the name of the drive's folder. Only a capital
        // letter gives a mapped folder.
        const std::filesystem::path path = top_ / std::string(1, char(drive + 32)) / relative;
        // An ofstream does not create folders, so they are made first.
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before a search looks for it.
        std::ofstream(path, std::ios::binary) << "x";
    }
    void MakeFolderOn(char drive, const std::string& relative) {
        std::filesystem::create_directories(top_ / std::string(1, char(drive + 32)) / relative);
    }
    // A reference to `path` stored against `base`, with clean resolved and modified flags.
    FileRef Reference(const std::string& path, const std::string& base) {
        // An empty base text stands for no base folder. Every reference in a test is given the
        // same node.
        FileRef ref(Node(), path, base.empty() ? FileSpec() : FileSpec(base));
        // Both flags are lowered after construction, so that a raised flag seen later comes from
        // the search under test and not from storing the path.
        ref.SetModified(false);
        ref.SetResolved(false);
        return ref;
    }

    // FileRef locals of a test body are destroyed before TearDown runs, so the node outlives the
    // references that were given it.
    NodePtr node_;
};

// The prompt names the full path first and then the drive with its colon. Both the direct disc
// check and Resolve must show exactly this text.
const char kDiscPrompt[] = "Please insert the disc containing E:\\clips\\intro.mpg into drive E:";

// ---- Below the base folder.

TEST_F(LocateTest, ShorterFormsBelowTheBaseFolderFindAFileThatLostItsFolders) {
    // The file lies directly in Show, while the reference stores it two folders deeper.
    MakeOn('C', "Show/c.mpg");
    FileRef ref = Reference("C:\\Show\\a\\b\\c.mpg", "C:\\Show\\");
    ASSERT_EQ(ref.GetRelativePath(), "a\\b\\c.mpg");
    // a\b\c.mpg and b\c.mpg are tried first; c.mpg is the third try.
    const FileSpec found = ref.ResolveRelative("a\\b\\c.mpg", kNoPrompts);
    EXPECT_EQ(found.GetPath(), "C:\\Show\\c.mpg");
    EXPECT_TRUE(ref.IsResolved());
    EXPECT_TRUE(ref.IsModified());
}

TEST_F(LocateTest, FileInItsStoredPlaceIsNotMarkedModified) {
    // The counterpart of the test above: the whole relative path matches at once, so nothing in
    // the reference changes and only the resolved flag is raised.
    MakeOn('C', "Show/a/c.mpg");
    FileRef ref = Reference("C:\\Show\\a\\c.mpg", "C:\\Show\\");
    EXPECT_EQ(ref.Locate("a\\c.mpg", kNoPrompts, nullptr).GetPath(), "C:\\Show\\a\\c.mpg");
    EXPECT_TRUE(ref.IsResolved());
    EXPECT_FALSE(ref.IsModified());
}

TEST_F(LocateTest, ProjectMovedToAnotherDriveIsFoundBelowTheNewBaseAndRewritten) {
    // The files exist on D: only, so the stored full paths on C: cannot be what finds them.
    MakeOn('D', "Backup/Show/media/clip.mpg");
    MakeOn('D', "Backup/Show/title.png");
    const char* const kStored[][2] = {
        {"C:\\Show\\media\\clip.mpg", "D:\\Backup\\Show\\media\\clip.mpg"},
        {"C:\\Show\\title.png", "D:\\Backup\\Show\\title.png"},
    };
    for (const auto& row : kStored) {
        SCOPED_TRACE(row[0]);
        FileRef ref = Reference(row[0], "C:\\Show\\");
        FileSpec out;
        ref.ResolveFrom(out, FileSpec("D:\\Backup\\Show\\"), kNoPrompts, nullptr);
        EXPECT_EQ(out.GetPath(), row[1]);
        // The new place is written into the reference itself and not only into `out`, and the base
        // folder changes with it. The base reads back without the trailing backslash it was given
        // with.
        EXPECT_EQ(ref.GetFullPath(), row[1]);
        EXPECT_EQ(ref.GetBaseFolder().GetPath(), "D:\\Backup\\Show");
    }
}

TEST_F(LocateTest, UncPathCountsAsRelativeAndIsLookedForBelowTheBaseFolder) {
    MakeOn('C', "Show/clip.mpg");
    // The stored x.mpg does not exist, so a hit can come only from the UNC text passed to Locate.
    FileRef ref = Reference("C:\\Show\\x.mpg", "C:\\Show\\");
    const std::string unc = "\\\\server\\share\\clip.mpg";
    // A UNC path has no drive letter and is therefore treated as relative. Its leading parts are
    // dropped until clip.mpg remains, which lies in C:\Show. GetPath is called inside the lambda
    // so that an error from it would be reported too.
    EXPECT_EQ(
        RaisedBy([&] { EXPECT_EQ(ref.Locate(unc, kNoPrompts, nullptr).GetPath(), "C:\\Show\\clip.mpg"); }),
        "no error");
    EXPECT_TRUE(ref.IsResolved());
}

// ---- The stored full path and the disc.

TEST_F(LocateTest, StoredFullPathIsTriedWhenNothingLiesBelowTheBaseFolder) {
    // The base is on another drive than the file, so no form of the path can match below C:\Show,
    // which exists but stays empty.
    MakeOn('D', "Media/clip.mpg");
    FileRef ref = Reference("D:\\Media\\clip.mpg", "C:\\Show\\");
    MakeFolderOn('C', "Show");
    EXPECT_EQ(ref.Locate(ref.GetRelativePath(), kNoPrompts, nullptr).GetPath(), "D:\\Media\\clip.mpg");
    // The path asked for does not name the real folder, yet the stored full path still leads to
    // the file. The reference ends up modified although the file lies where the full path says,
    // unlike a file found by its relative path below the base.
    EXPECT_EQ(ref.Locate("elsewhere\\clip.mpg", kNoPrompts, nullptr).GetPath(), "D:\\Media\\clip.mpg");
    EXPECT_TRUE(ref.IsModified());
}

TEST_F(LocateTest, MissingDiscPromptsUntilCancelAndAnswersNoDisc) {
    FileRef ref = Reference("E:\\clips\\intro.mpg", "");
    // Two Retry answers and one Cancel make three prompts: each Retry checks the drive again,
    // finds it still empty and asks once more.
    win32::QueueMessageBoxAnswer(win32::kIdRetry);
    win32::QueueMessageBoxAnswer(win32::kIdRetry);
    win32::QueueMessageBoxAnswer(win32::kIdCancel);
    EXPECT_EQ(ref.EnsureVolumePresent("E:\\clips\\intro.mpg", kResolveCheckDisc | kResolveInteractive),
              -16073);
    const auto calls = win32::MessageBoxCalls();
    ASSERT_EQ(calls.size(), 3u); // Retry looks again; Cancel ends
    for (const auto& call : calls) {
        EXPECT_EQ(call.text, kDiscPrompt);
        EXPECT_EQ(call.caption, "Alert");
        // The low four bits of a message box style hold the set of buttons. The mask leaves out
        // icon and other style bits.
        EXPECT_EQ(call.style & 0xF, win32::kMbRetryCancel);
    }
}

// Disc check answers by flags and drive: without 0x80 nothing is checked; without 0x01 no prompt.
TEST_F(LocateTest, DiscCheckAnswersByFlagsAndDrive) {
    MakeOn('C', "Show/clip.mpg");
    struct Row {
        const char* path;
        int32_t flags;
        int32_t expected;
    };
    // The check concerns the volume and not the file, so a missing file on C: still answers 0. For
    // E: the missing disc is reported only with kResolveCheckDisc, and no row for E: has both
    // flags. Q: does not exist, which is an error of its own and is not prompted for even when
    // prompting is allowed.
    const Row kRows[] = {
        {"E:\\clips\\intro.mpg", 0, 0},
        {"E:\\clips\\intro.mpg", kResolveInteractive, 0},
        {"E:\\clips\\intro.mpg", kResolveCheckDisc, -16073},
        {"C:\\Show\\clip.mpg", kResolveCheckDisc | kResolveInteractive, 0},
        {"C:\\nothing\\here.mpg", kResolveCheckDisc | kResolveInteractive, 0},
        {"Q:\\clips\\intro.mpg", kResolveCheckDisc | kResolveInteractive, -16049},
    };
    FileRef ref = Reference("E:\\clips\\intro.mpg", "");
    for (const Row& row : kRows) {
        SCOPED_TRACE(std::string(row.path) + " " + std::to_string(row.flags));
        EXPECT_EQ(ref.EnsureVolumePresent(row.path, row.flags), row.expected);
    }
    EXPECT_TRUE(win32::MessageBoxCalls().empty());
}

TEST_F(LocateTest, CancelledDiscPromptEndsInFileNotFoundFromResolve) {
    FileRef ref = Reference("E:\\clips\\intro.mpg", "");
    // Only the message box gets an answer. A file dialog with nothing queued counts as cancelled.
    win32::QueueMessageBoxAnswer(win32::kIdCancel);
    FileSpec out;
    // The failure of the disc check does not reach the caller as -16073. The search goes on, and
    // when it ends without a file, Resolve raises -16019 with the stored path.
    EXPECT_EQ(RaisedBy([&] { ref.Resolve(out, kResolveCheckDisc | kResolveInteractive, nullptr); }),
              "FileError -16019 [E:\\clips\\intro.mpg]");
    ASSERT_EQ(win32::MessageBoxCalls().size(), 1u);
    EXPECT_EQ(win32::MessageBoxCalls()[0].text, kDiscPrompt);
    // The locate dialog came next and was cancelled (nothing queued).
    EXPECT_EQ(win32::FileDialogCalls().size(), 1u);
}

// ---- Alias record and the folders above.

TEST_F(LocateTest, AliasRecordTheServerCannotResolveGivesNothing) {
    FileRef ref = Reference("C:\\Show\\clip.mpg", "");
    // Three ways to get nothing: the flag without a record, a record without the flag, and both
    // together with a record that cannot be resolved. The last must give an unset result and not
    // an error.
    EXPECT_FALSE(ref.ResolveAliasRecord(kResolveAlias).IsSet()); // no record
    ref.SetMacAlias("record");
    EXPECT_FALSE(ref.ResolveAliasRecord(0).IsSet());
    EXPECT_EQ(RaisedBy([&] { EXPECT_FALSE(ref.ResolveAliasRecord(kResolveAlias).IsSet()); }), "no error");
    EXPECT_FALSE(ref.IsResolved());
}

TEST_F(LocateTest, FoldersAboveTheBaseFolderAreSearchedUpToTheRoot) {
    // The base folder itself must exist, while the files are placed in folders above it.
    MakeFolderOn('C', "Work/Show/Sub");
    MakeOn('C', "clip.mpg");
    MakeOn('C', "Work/media/title.png");
    FileRef ref = Reference("C:\\Work\\Show\\Sub\\x.mpg", "C:\\Work\\Show\\Sub\\");
    // No folder named lost exists, so the bare name is tried too, and the climb goes as far as the
    // drive's root. The search from known folders stops before the root.
    EXPECT_EQ(ref.SearchUpwards("lost\\clip.mpg").GetPath(), "C:\\clip.mpg");
    // Found two levels up: Sub, then Show, then Work, where media\title.png matches with its
    // folder.
    EXPECT_EQ(ref.SearchUpwards("media\\title.png").GetPath(), "C:\\Work\\media\\title.png");
    EXPECT_FALSE(ref.SearchUpwards("gone.mpg").IsSet());
    EXPECT_FALSE(ref.SearchUpwards("").IsSet());
}

// ---- Known folders.

TEST_F(LocateTest, KnownFoldersSkipBareNamesUnder0x08AndNeverSearchTheRoot) {
    MakeFolderOn('D', "Lib/Sub");
    MakeOn('D', "Lib/clip.mpg");
    MakeOn('D', "Lib/media/title.png");
    MakeOn('D', "root.mpg");
    // The folder registered is Sub, but the files lie in Lib above it, so each hit shows that
    // parent folders are searched too.
    AddSearchFolder(FileSpec("D:\\Lib\\Sub\\"));
    FileRef ref = Reference("C:\\Show\\x.mpg", "");
    struct Row {
        const char* relative;
        int32_t flags;
        const char* expected; // "" for nothing found
    };
    const Row kRows[] = {
        {"media\\clip.mpg", 0, "D:\\Lib\\clip.mpg"},
        {"media\\clip.mpg", kResolveKnownFolders, ""},
        {"media\\title.png", kResolveKnownFolders, "D:\\Lib\\media\\title.png"},
        {"x\\media\\title.png", kResolveKnownFolders, "D:\\Lib\\media\\title.png"},
        {"root.mpg", 0, ""},
        {"x\\root.mpg", 0, ""},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(std::string(row.relative) + " " + std::to_string(row.flags));
        // An unset result gives an empty text here, so one comparison serves both found and not
        // found.
        EXPECT_EQ(ref.SearchKnownFolders(row.relative, row.flags).GetPathNoThrow(), row.expected);
    }
}

TEST_F(LocateTest, SearchFolderGivenAsAFileStandsForItsFolder) {
    MakeOn('D', "Lib/a.mpg");
    MakeOn('D', "Lib/b.mpg");
    AddSearchFolder(FileSpec("D:\\Lib\\a.mpg"));
    FileRef ref = Reference("C:\\Show\\b.mpg", "");
    EXPECT_EQ(ref.SearchKnownFolders("b.mpg", 0).GetPath(), "D:\\Lib\\b.mpg");
    // Shutting down empties the list of search folders: the same question that was just answered
    // now finds nothing, though the file is still there.
    ShutdownFileSystem();
    EXPECT_FALSE(ref.SearchKnownFolders("b.mpg", 0).IsSet());
}

// ---- The locate dialog.

TEST_F(LocateTest, LocateFilterShowsFoldersAndFilesOfTheExactName) {
    MakeOn('D', "A/clip.mpg");
    MakeOn('D', "B/Clip.mpg");
    MakeOn('D', "A/other.mpg");
    FileRef ref = Reference("C:\\Show\\clip.mpg", "");
    EXPECT_TRUE(ref.IsActive());
    // The name must agree in letter case as well, so Clip.mpg is refused. Folders are accepted
    // whatever their name, as the user has to be able to walk through them.
    EXPECT_TRUE(ref.Accept(FileSpec("D:\\A\\clip.mpg")));
    EXPECT_FALSE(ref.Accept(FileSpec("D:\\B\\Clip.mpg")));
    EXPECT_FALSE(ref.Accept(FileSpec("D:\\A\\other.mpg")));
    EXPECT_TRUE(ref.Accept(FileSpec("D:\\B")));
    // The same refusal through the FileFilter base, the type by which a reference can serve as a
    // filter.
    FileFilter& filter = ref;
    EXPECT_FALSE(filter.Accept(FileSpec("D:\\B\\Clip.mpg")));
}

TEST_F(LocateTest, LocatedFileMakesTheNextReferenceInItsFolderFoundWithoutADialog) {
    MakeOn('D', "New/clip.mpg");
    MakeOn('D', "New/title.png");
    FileRef first = Reference("C:\\Old\\clip.mpg", "");
    // One answer is queued for two searches. If the second reference opened a dialog, it would be
    // cancelled and the file not found.
    win32::QueueFileDialogAnswer(win32::FileDialogAnswer::ChooseFile("D:\\New\\clip.mpg"));
    EXPECT_EQ(first.Locate("C:\\Old\\clip.mpg", kResolveInteractive, nullptr).GetPath(), "D:\\New\\clip.mpg");
    auto dialogs = win32::FileDialogCalls();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, "Locate File: clip.mpg");

    FileRef second = Reference("C:\\Old\\title.png", "");
    // title.png comes from the same old folder as clip.mpg, and the folder chosen for the first
    // now serves the second. The dialog count staying at 1 proves that no one was asked.
    EXPECT_EQ(second.Locate("C:\\Old\\title.png", kResolveInteractive, nullptr).GetPath(),
              "D:\\New\\title.png");
    EXPECT_EQ(win32::FileDialogCalls().size(), 1u);
    EXPECT_TRUE(second.IsResolved());
}

// Prompt shown for the chooser's prompt text and the flags; the prompt is put back afterwards.
TEST_F(LocateTest, DialogPromptReplacesThePercentSign) {
    struct Row {
        const char* chooserPrompt;
        int32_t flags;
        const char* shown;
    };
    // The name takes the place of the percent sign, and the text after the sign is dropped. With
    // kResolveKnownFolders the relative path is shown alone in place of the chooser's text. A
    // prompt without a sign is shown unchanged.
    const Row kRows[] = {
        {"Where is % now?", kResolveInteractive, "Where is clip.mpg"},
        {"Where is % now?", kResolveInteractive | kResolveKnownFolders, "clips\\clip.mpg"},
        {"No sign", kResolveInteractive, "No sign"},
    };
    FileRef ref = Reference("C:\\Show\\clips\\clip.mpg", "");
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.chooserPrompt);
        // Cleared for each row, so that the count of one and call [0] belong to this row.
        win32::ResetFileDialogs();
        FileChooser chooser(row.chooserPrompt, nullptr);
        EXPECT_FALSE(ref.AskUser("clips\\clip.mpg", row.flags, &chooser).IsSet()); // cancelled
        ASSERT_EQ(win32::FileDialogCalls().size(), 1u);
        EXPECT_EQ(win32::FileDialogCalls()[0].title, row.shown);
        EXPECT_EQ(chooser.GetTitle(), row.chooserPrompt);
    }
}

TEST_F(LocateTest, ReferenceToAFolderAsksForAFolderAndAChoiceThatIsGoneCountsAsNothing) {
    MakeFolderOn('D', "New/media");
    // The trailing backslash marks the reference as a folder, which sends the question to the
    // folder browser and not to the file dialog.
    FileRef ref = Reference("C:\\Old\\media\\", "");
    // The fixture does not reset the folder browser, so this test does so itself before and after.
    win32::ResetFolderBrowser();
    win32::QueueFolderBrowserAnswer(win32::FolderBrowserAnswer::Choose("D:\\New\\media"));
    EXPECT_EQ(ref.AskUser("C:\\Old\\media\\", kResolveInteractive, nullptr).GetPath(), "D:\\New\\media");
    EXPECT_EQ(win32::FolderBrowserCalls().size(), 1u);
    EXPECT_TRUE(win32::FileDialogCalls().empty());
    // A file chosen that does not exist is no result.
    ref.SetResolved(false);
    win32::QueueFileDialogAnswer(win32::FileDialogAnswer::ChooseFile("D:\\New\\missing.mpg"));
    EXPECT_FALSE(ref.AskUser("C:\\Old\\missing.mpg", kResolveInteractive, nullptr).IsSet());
    // The resolved flag was lowered after the folder was found, so this shows that the vanished
    // choice did not raise it again.
    EXPECT_FALSE(ref.IsResolved());
    win32::ResetFolderBrowser();
}

TEST_F(LocateTest, FlagsWithoutInteractionOrDiscCheckNeverPrompt) {
    MakeFolderOn('C', "Show");
    // A known folder without the files makes that step run as well and come back empty.
    AddSearchFolder(FileSpec("C:\\Show\\"));
    // One path on the drive without a disc and one on a drive that is present, as these could lead
    // to different prompts.
    for (const char* path : {"E:\\clips\\intro.mpg", "C:\\Show\\gone.mpg"}) {
        SCOPED_TRACE(path);
        FileRef ref = Reference(path, "C:\\Show\\");
        EXPECT_FALSE(ref.Locate(ref.GetRelativePath(), kNoPrompts, nullptr).IsSet());
        EXPECT_FALSE(ref.IsResolved());
        FileSpec out;
        // With kResolveNoThrow a failed search comes back as an unset result. Without it, Resolve
        // raises -16019.
        EXPECT_FALSE(ref.Resolve(out, kNoPrompts | kResolveNoThrow, nullptr).IsSet());
    }
    EXPECT_TRUE(win32::MessageBoxCalls().empty());
    EXPECT_TRUE(win32::FileDialogCalls().empty());
}

TEST_F(LocateTest, ShutdownDeletesTheInstalledChooser) {
    // SetLocateChooser takes over the chooser: the test must not delete it, and ShutdownFileSystem
    // leaves the pointer null.
    SetLocateChooser(new FileChooser("Locate", nullptr));
    AddSearchFolder(FileSpec("C:\\"));
    ShutdownFileSystem();
    EXPECT_EQ(GetLocateChooser(), nullptr);
}

} // namespace
