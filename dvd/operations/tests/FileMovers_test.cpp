// Tests of the file-reference collector and movers: rewriting references by a table of moves, the
// planning of folder trees, the copy of planned files and the walk over a project's sessions.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dvd/files/FileRef.h"
#include "dvd/files/FileSpec.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/operations/compilation/FileMovers.h"
#include "dvd/platform/io/Status.h"
#include "dvd/schemas/stream/SessionFileEditor.h"
#include "dvd/session/tests/SessionFilesSupport.h"
#include "dvd/tree/AVTree.h"

namespace file_movers_test {

using namespace DREditorMacros;
using filespectest::RaisedBy;

// T:\work\proj\p.dr, media in T:\work\media (a.mpg, b.mpg, sub\c.mpg, x.txt unreferenced).
class FileMoversTest : public sessionfiles::SessionFilesTest {
protected:
    void SetUp() override {
        SessionFilesTest::SetUp();
        for (const char* folder : {"proj", "media", "media/sub", "dest"})
            std::filesystem::create_directories(HostOf(File(folder)));
        WriteBytes(File("proj/p.dr"), "project");
        WriteBytes(File("media/a.mpg"), "aaaa");
        WriteBytes(File("media/b.mpg"), "bbbbbb");
        WriteBytes(File("media/sub/c.mpg"), "cc");
        WriteBytes(File("media/x.txt"), "x");
    }
    // A reference node holding `target` relative to `base`.
    FileRef MakeRef(NodePtr& node, const std::string& target, const std::string& base) {
        node = NodePtr(new AVTree(InternName("FileReference")));
        return FileRef(node->AsMultiNode(), FileSpec(target), FileSpec(base));
    }
};

TEST_F(FileMoversTest, MoverRewritesByTheTableAndTheMovedBase) {
    const struct {
        const char* target; // the file the reference names
        const char* base;   // the base it is relative to
        bool baseMoved;     // the base's path is a source of the table
        const char* after;  // where it resolves after the mapping; "" when it resolves to nothing
        const char* relative;
    } rows[] = {
        // A planned file: the table's destination, relative to the base's destination.
        {"media/a.mpg", "proj/p.dr", true, "dest/a.mpg", "a.mpg"},
        // A file not planned, beside a moved base: same target, new relative path.
        {"media/b.mpg", "proj/p.dr", true, "media/b.mpg", "..\\media\\b.mpg"},
        // Neither the file nor the base moved: nothing changes.
        {"media/b.mpg", "proj/p.dr", false, "media/b.mpg", "..\\media\\b.mpg"},
        // A file that does not exist: nothing.
        {"media/gone.mpg", "proj/p.dr", true, "", ""},
    };
    for (const auto& row : rows) {
        MoveTable moves{{FileSpec(File("media/a.mpg")).GetPath(), File("dest/a.mpg")}};
        if (row.baseMoved) moves[FileSpec(File("proj/p.dr")).GetPath()] = File("dest/p.dr");
        WriteBytes(File("dest/a.mpg"), "aaaa");
        WriteBytes(File("dest/p.dr"), "project");
        NodePtr node;
        FileRef ref = MakeRef(node, File(row.target), File(row.base));
        DRMover mover(moves);
        const FileSpec result = mover.MapReference(ref, FileSpec(File(row.base)));
        if (*row.after == '\0') {
            EXPECT_FALSE(result.IsSet()) << row.target;
            EXPECT_EQ(mover.GetRewriteCount(), 0u);
            continue;
        }
        ASSERT_TRUE(result.IsSet()) << row.target;
        EXPECT_EQ(result.GetPath(), FileSpec(File(row.after)).GetPath()) << row.target;
        const std::string newBase = row.baseMoved ? File("dest/p.dr") : File(row.base);
        FileSpec again;
        ref.ResolveFrom(again, FileSpec(newBase), kMoverResolveFlags, nullptr);
        EXPECT_EQ(again.GetPath(), FileSpec(File(row.after)).GetPath()) << row.target;
        EXPECT_EQ(ref.GetRelativePath(), row.relative) << row.target;
    }
}

TEST_F(FileMoversTest, EggMoverSetsWithoutResolvingAgainWhereTheMoverRefuses) {
    MoveTable moves{{FileSpec(File("media/a.mpg")).GetPath(), File("dest/later.mpg")}}; // not made yet
    NodePtr node;
    FileRef ref = MakeRef(node, File("media/a.mpg"), File("proj/p.dr"));
    DREggMover egg(moves);
    FileSpec result;
    EXPECT_EQ(RaisedBy([&] { result = egg.MapReference(ref, FileSpec(File("proj/p.dr"))); }), "no error");
    EXPECT_EQ(result.GetPath(), FileSpec(File("media/a.mpg")).GetPath()); // the old entry
    EXPECT_EQ(ref.GetFullPath(), File("dest/later.mpg"));
    EXPECT_FALSE(egg.ReresolvesAfterMove());
    EXPECT_FALSE(egg.CopiesWithinFolder());
    EXPECT_TRUE(egg.RewritesSessionFiles());

    NodePtr other;
    FileRef second = MakeRef(other, File("media/a.mpg"), File("proj/p.dr"));
    DRMover mover(moves);
    EXPECT_EQ(RaisedBy([&] {
                  mover.MapReference(second, FileSpec(File("proj/p.dr")));
              }).rfind("FileError -16019", 0),
              0u);
    EXPECT_TRUE(mover.ReresolvesAfterMove());
    EXPECT_TRUE(mover.CopiesWithinFolder());
}

TEST_F(FileMoversTest, EggMoverOfMissingFilesMovesAReferenceByItsStoredPath) {
    // The reference names a file that was never made ("later.mpg"); the table points it back.
    MoveTable back{{File("dest/later.mpg"), FileSpec(File("media/a.mpg")).GetPath()}};
    for (const bool missingToo : {false, true}) {
        NodePtr node;
        FileRef ref = MakeRef(node, File("dest/later.mpg"), File("proj/p.dr"));
        DREggMover egg(back, missingToo);
        EXPECT_FALSE(egg.MapReference(ref, FileSpec(File("proj/p.dr"))).IsSet());
        EXPECT_EQ(ref.GetFullPath(),
                  missingToo ? FileSpec(File("media/a.mpg")).GetPath() : File("dest/later.mpg"));
        EXPECT_EQ(egg.GetRewriteCount(), missingToo ? 1u : 0u);
    }
}

TEST_F(FileMoversTest, CollectorRecordsExistingTargetsAndChangesNothing) {
    PathSet paths;
    DRCollector collector(paths);
    NodePtr a, gone;
    FileRef ra = MakeRef(a, File("media/a.mpg"), File("proj/p.dr"));
    FileRef rg = MakeRef(gone, File("media/gone.mpg"), File("proj/p.dr"));
    const std::string before = ra.GetRelativePath();
    EXPECT_TRUE(collector.MapReference(ra, FileSpec(File("proj/p.dr"))).IsSet());
    EXPECT_FALSE(collector.MapReference(rg, FileSpec(File("proj/p.dr"))).IsSet());
    EXPECT_EQ(paths, PathSet{FileSpec(File("media/a.mpg")).GetPath()});
    EXPECT_EQ(ra.GetRelativePath(), before);
    EXPECT_FALSE(collector.RewritesSessionFiles());
    EXPECT_EQ(collector.GetMoves(), nullptr);
}

TEST_F(FileMoversTest, PlanTreeMakesTheFoldersAndPlansOnlyReferencedFiles) {
    const PathSet referenced{FileSpec(File("media/a.mpg")).GetPath(),
                             FileSpec(File("media/sub/c.mpg")).GetPath()};
    // A link to a folder outside the tree, and a link loop: neither is entered.
    std::filesystem::create_directory_symlink(HostOf(File("proj")), HostOf(File("media/out")));
    std::filesystem::create_directory_symlink(HostOf(File("media")), HostOf(File("media/sub/loop")));
    MoveTable moves;
    DRMover mover(moves);
    mover.PlanTree(referenced, FileSpec(File("media")), FileSpec(File("copy/media")));
    EXPECT_TRUE(std::filesystem::is_directory(HostOf(File("copy/media/sub"))));
    EXPECT_FALSE(Exists(File("copy/media/a.mpg"))); // planned, not copied
    EXPECT_EQ(moves,
              (MoveTable{{FileSpec(File("media/a.mpg")).GetPath(), File("copy\\media\\a.mpg")},
                         {FileSpec(File("media/sub/c.mpg")).GetPath(), File("copy\\media\\sub\\c.mpg")}}));
    EXPECT_FALSE(Exists(File("copy/media/out")));
    EXPECT_FALSE(Exists(File("copy/media/sub/loop")));
}

TEST_F(FileMoversTest, CopyPlannedFilesCopiesWhatIsDue) {
    WriteBytes(File("media/empty1"), "");
    WriteBytes(File("media/empty2"), "");
    {
        // Planned files that hold no byte: nothing is made.
        MoveTable moves{{File("media\\empty1"), File("dest\\empty1")},
                        {File("media\\empty2"), File("dest\\empty2")}};
        DRMover mover(moves);
        TesmarStatus status;
        mover.CopyPlannedFiles(&status);
        EXPECT_FALSE(Exists(File("dest/empty1")));
        EXPECT_EQ(status.GetTotal(), 0);
    }
    // b: destination of the same date is not due; a: missing, copied; c: another date, copied.
    WriteBytes(File("dest/b.mpg"), "old");
    FileSpec(File("dest/b.mpg")).SetModifiedDate(FileSpec(File("media/b.mpg")).GetModifiedDate());
    WriteBytes(File("dest/c.mpg"), "old");
    FileSpec(File("dest/c.mpg")).SetModifiedDate(FileSpec(File("media/sub/c.mpg")).GetModifiedDate() - 100);
    MoveTable moves{{File("media\\a.mpg"), File("dest\\a.mpg")},
                    {File("media\\b.mpg"), File("dest\\b.mpg")},
                    {File("media\\sub\\c.mpg"), File("dest\\c.mpg")},
                    {File("media\\x.txt"), File("media\\y.txt")}}; // within one folder
    {
        MoveTable eggMoves = moves;
        DREggMover egg(eggMoves);
        TesmarStatus status;
        egg.CopyPlannedFiles(&status);
        EXPECT_EQ(status.GetTotal(), 4 + 2);
        EXPECT_FALSE(Exists(File("media/y.txt"))); // the egg mover leaves same-folder copies out
    }
    EXPECT_EQ(ReadBytes(File("dest/a.mpg")), "aaaa");
    EXPECT_EQ(ReadBytes(File("dest/b.mpg")), "old");
    EXPECT_EQ(ReadBytes(File("dest/c.mpg")), "cc");
    DRMover mover(moves);
    TesmarStatus status;
    mover.CopyPlannedFiles(&status);
    EXPECT_EQ(status.GetTotal(), 1); // only x.txt is still due
    EXPECT_EQ(ReadBytes(File("media/y.txt")), "x");
}

// A project with one session kept in the project, its stream file naming media\a.mpg.
constexpr const char* kSessionProject =
    "DR = { sessionFiles = { Asf = { SFType = 0; session = { CurrentVersion = 6; StreamFileArray = [ "
    "s = { StreamInfo = { UniqueID = 1 }; SystemStreamParts = [ p = { File = { version = 2; "
    "Path = \"..\\\\media\\\\a.mpg\" } } ] } ] } } } }";

TEST_F(FileMoversTest, ApplyToProjectWalksTheSessionsReferences) {
    LoadProject(kSessionProject);
    root.SetProjectFile(FileSpec(File("proj/p.dr")));
    {
        // The collector finds the project file and the session's media.
        PathSet paths;
        DRCollector collector(paths);
        collector.ApplyToProject(root, true);
        EXPECT_EQ(paths,
                  (PathSet{FileSpec(File("proj/p.dr")).GetPath(), FileSpec(File("media/a.mpg")).GetPath()}));
    }
    {
        // An empty table rewrites nothing.
        MoveTable moves;
        DRMover mover(moves);
        mover.ApplyToProject(root, true);
        EXPECT_EQ(mover.GetRewriteCount(), 0u);
    }
    // The media moves: the session's part follows it.
    WriteBytes(File("dest/a.mpg"), "aaaa");
    MoveTable moves{{FileSpec(File("media/a.mpg")).GetPath(), File("dest\\a.mpg")}};
    DRMover mover(moves);
    mover.ApplyToProject(root, true);
    EXPECT_EQ(mover.GetRewriteCount(), 1u);
    PathSet after;
    DRCollector collector(after);
    collector.ApplyToProject(root, true);
    EXPECT_EQ(after.count(FileSpec(File("dest/a.mpg")).GetPath()), 1u);
    EXPECT_EQ(after.count(FileSpec(File("media/a.mpg")).GetPath()), 0u);
}

TEST_F(FileMoversTest, ApplyToProjectSkipsMissingSessionFilesAndRefusesUnboundStreamFiles) {
    LoadProject(
        "DR = { sessionFiles = { Asf = { SFType = 0; session = { CurrentVersion = 6; SessionFileRef = { "
        "version = 2; Path = \"gone.ses\" } } } } }");
    root.SetProjectFile(FileSpec(File("proj/p.dr")));
    MoveTable moves;
    DRMover mover(moves);
    EXPECT_EQ(RaisedBy([&] { mover.ApplyToProject(root, true); }), "no error");

    // A stream-file entry that is a value, not a record (a damaged session).
    LoadProject(kSessionProject);
    root.SetProjectFile(FileSpec(File("proj/p.dr")));
    Stream::StreamFileArray files;
    root.GetSessionFileByName("Asf").GetStreamFileArray(files);
    files.GetNode()->AddChild(new AVTreeLeaf(InternName("t"), int32_t(5)));
    DRMover second(moves);
    EXPECT_EQ(RaisedBy([&] { second.ApplyToProject(root, true); }), "KV_X DVer -16019");
}

} // namespace file_movers_test
