// Tests of the project root editor: binding, its cache and file locations, the saved mark, children,
// look-ups.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dvd/files/FileRef.h"
#include "dvd/files/SupportFiles.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/model/AudioZoneEditors.h"
#include "dvd/model/DREditorCache.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/SvcdEditors.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/model/VideoManagerSchemas.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/schemas/stream/StreamFileEditors.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/undo/TreeCache.h"
#include "dvd/vocabulary/ProjectRootKeys.h"

namespace {

using roottest::ParseTree;
using roottest::Project;

// A client cache of a class the project root does not use.
class RootForeignCache : public AVUndo::ClientCache {};

TEST(RootEditor, ReportsItsSchemaClassAndRefusesUseWhenUnbound) {
    const DREditor unbound;
    EXPECT_STREQ(unbound.GetClassName(), "DravelCore::DREditorBase");
    DREditor other;
    EXPECT_EQ(testsupport::Raised([&] { (void)other.GetAMG(); }),
              "Use of invalid editor : DravelCore::DREditorBase");
    EXPECT_EQ(testsupport::Raised([&] { other.BindSchema(10); }),
              "Use of invalid editor : DravelCore::DREditorBase");
    Project project;
    EXPECT_STREQ(project.editor.GetClassName(), "DravelCore::DREditorBase");
    std::unique_ptr<EditorBase> clone(project.editor.Clone());
    ASSERT_NE(dynamic_cast<DREditor*>(clone.get()), nullptr);
    EXPECT_TRUE(clone->IsSameNode(project.editor));
}

TEST(RootEditor, BindingAReadProjectKeepsKnownKeysAndDropsUnknownOnes) {
    // Flags 10 (read from a file): unknown names and wrong storage classes are dropped at every
    // level; the overview's videoPlayFirst belongs to the overview's keys and survives.
    NodePtr root = ParseTree("DR = { VersionNumber = 12; bogus = 1; AssetCompliance = \"text\";\n"
                             "overview = { isNTSC = false; videoPlayFirst = true; stray = 3 };\n"
                             "VTS = [ { junk = 1 } ] }");
    ASSERT_TRUE(root);
    DREditor editor(root->AsMultiNode(), AVUndoAccessor());
    editor.BindSchema(10);
    EXPECT_TRUE(root->AsMultiNode()->HasStaticContainer());
    EXPECT_EQ(editor.GetVersionNumber(), 12u);
    EXPECT_EQ(editor.GetAssetCompliance(), 0u);
    EXPECT_FALSE(editor.HasChild("bogus"));
    DROverViewEditor overview = editor.GetOverview();
    EXPECT_TRUE(overview.GetNode()->HasStaticContainer());
    EXPECT_FALSE(overview.GetIsNTSC());
    EXPECT_TRUE(FieldKey::Get<bool>(DravelCore::DROverviewKeys::videoPlayFirst, overview.AsTree()));
    EXPECT_FALSE(overview.HasChild("stray"));
    ASSERT_EQ(editor.GetVTSCount(), 1u);
    EXPECT_TRUE(editor.GetVTSAt(0).GetNode()->HasStaticContainer());

    // Session-file entries: their stray keys dropped, any entry type kept; a leaf where a list
    // element belongs refuses the file (the tree's bad cast, with the element's path).
    NodePtr withEntries =
        ParseTree("DR = { sessionFiles = { Asf = { SFType = 77; junk = 2; menu = { bogus = 1 } } } }");
    DREditor entries(withEntries->AsMultiNode(), AVUndoAccessor());
    entries.BindSchema(10);
    const SFEditor entry = entries.GetSessionFileByName("Asf");
    EXPECT_TRUE(entry.GetNode()->HasStaticContainer());
    EXPECT_EQ(static_cast<uint32_t>(entry.GetSFType()), 77u);
    EXPECT_FALSE(entry.HasChild("junk"));
    NodePtr leafElement = ParseTree("DR = { VTS = [ 5 ] }");
    DREditor leaf(leafElement->AsMultiNode(), AVUndoAccessor());
    EXPECT_EQ(roottest::RefusalOf([&] { leaf.BindSchema(10); }), "bad cast at DR/VTS/0");

    // Flags 8 on a new project: every slot there, the version 0 until set.
    Project fresh;
    fresh.editor.BindSchema(8);
    EXPECT_EQ(fresh.Root().ChildCount(), 28u);
    EXPECT_EQ(fresh.editor.GetVersionNumber(), 0u);
    // Without flag 2 an unknown name is refused and the node stays as it was.
    NodePtr bad = ParseTree("DR = { bogus = 1 }");
    DREditor strict(bad->AsMultiNode(), AVUndoAccessor());
    EXPECT_EQ(roottest::RefusalOf([&] { strict.BindSchema(8); }),
              "Named item (bogus) not found in container at DR");
    EXPECT_FALSE(bad->AsMultiNode()->HasStaticContainer());
}

TEST(RootEditor, AudioZoneIsNeverCreatedButTheAudioManagerIs) {
    for (const bool bound : {false, true}) {
        SCOPED_TRACE(bound ? "bound" : "plain");
        Project project;
        if (bound) project.editor.BindSchema(8);
        EXPECT_FALSE(project.editor.GetAudioZone().IsValid());
        EXPECT_FALSE(project.editor.HasAMG());
        EXPECT_TRUE(project.editor.GetAMG().IsValid());
        EXPECT_TRUE(project.editor.HasAMG());
        EXPECT_FALSE(project.editor.GetAudioZone().IsValid());
        if (!bound) {
            EXPECT_TRUE(project.editor.HasChild("AMG"));
            EXPECT_FALSE(project.editor.HasChild("AudioZone"));
        }
    }
    // An existing audio zone is handed out.
    NodePtr root = ParseTree("DR = { AudioZone = { } }");
    DREditor editor(root->AsMultiNode(), AVUndoAccessor());
    EXPECT_TRUE(editor.GetAudioZone().IsValid());
}

TEST(RootEditor, ModifiedAfterAChangeSinceTheSavedMark) {
    Project project(true);
    EXPECT_FALSE(project.editor.IsModified());
    project.editor.SetVersionNumber(12);
    EXPECT_TRUE(project.editor.IsModified());
    project.editor.MarkSaved();
    EXPECT_FALSE(project.editor.IsModified());
    project.editor.SetVersionNumber(12); // the current value: nothing recorded
    EXPECT_FALSE(project.editor.IsModified());
    project.editor.SetVersionNumber(11);
    EXPECT_TRUE(project.editor.IsModified());
    const ChangeMark current = project.editor.GetCurrentChangeMark();
    project.editor.SetSavedChangeMark(current);
    EXPECT_FALSE(project.editor.IsModified());

    // Engine editors carry no undo accessor: nothing is ever recorded.
    Project unlogged;
    unlogged.editor.SetVersionNumber(12);
    EXPECT_EQ(unlogged.editor.GetCurrentChangeMark(), ChangeMark{});
    EXPECT_FALSE(unlogged.editor.IsModified());
}

TEST(RootEditor, ACacheOfAnotherClassIsAnEngineError) {
    Project project;
    project.editor.SetCache(new RootForeignCache());
    EXPECT_EQ(testsupport::Raised([&] { (void)project.editor.GetProjectFile(); }), "KV_X KVer 1");
    EXPECT_EQ(testsupport::Raised([&] { (void)project.editor.IsTemporaryCopy(); }), "KV_X KVer 1");
}

TEST(RootEditor, CacheCloneCopiesEveryField) {
    DREditorCache cache;
    cache.savedMark = ChangeMark{3, 7};
    cache.temporaryCopy = false;
    std::unique_ptr<AVUndo::ClientCache> copy(cache.Clone());
    auto* same = dynamic_cast<DREditorCache*>(copy.get());
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->savedMark, (ChangeMark{3, 7}));
    EXPECT_FALSE(same->temporaryCopy);
    EXPECT_FALSE(same->projectFile.IsSet());
}

TEST(RootEditor, NewTitleSetsFollowTheBindingOfTheRoot) {
    for (const bool bound : {false, true}) {
        SCOPED_TRACE(bound ? "bound" : "plain");
        Project project;
        if (bound) project.editor.BindSchema(8);
        VTSEditor first = project.editor.AppendVTS();
        VTSEditor second = project.editor.InsertVTSAt(0);
        ASSERT_EQ(project.editor.GetVTSCount(), 2u);
        EXPECT_EQ(first.GetName(), "Avts");
        EXPECT_EQ(second.GetName(), "Bvts");
        EXPECT_TRUE(project.editor.GetVTSAt(0).IsSameNode(second));
        EXPECT_EQ(first.GetNode()->HasStaticContainer(), bound);
        EXPECT_TRUE(project.editor.GetVTSByName("Avts").IsSameNode(first));
        EXPECT_FALSE(project.editor.GetVTSByName("Zvts").IsValid());
        project.editor.RemoveVTS(0);
        EXPECT_EQ(project.editor.GetVTSCount(), 1u);
        EXPECT_EQ(testsupport::Raised([&] { (void)project.editor.GetVTSAt(1); }),
                  "Use of invalid editor : Not multi-node in container.");
    }
}

// ---- File locations: drive T: on a temporary folder.

class RootFiles : public filespectest::FileSpecDrive {
protected:
    // A file reference to `path` in the first part of the first stream of the entry's session.
    static void AddSourceEntry(AVTreeMultiNode& sessionFiles, const char* name, uint32_t type,
                               const char* path) {
        AVTree* entry = sessionFiles.AsTree()->GetOrCreateChildTree(name);
        entry->AddChild(new AVTreeLeaf(InternName("SFType"), type));
        AVTree* session = entry->GetOrCreateChildTree("session");
        if (path == nullptr) return;
        AVTreeArray* streams = session->NewChildArray("StreamFileArray");
        auto* stream = new AVTree(InternName("S"));
        streams->AddChild(stream);
        AVTreeArray* parts = stream->NewChildArray("SystemStreamParts");
        auto* part = new AVTree(InternName("SystemStreamPart"));
        parts->AddChild(part);
        AVTree* file = part->GetOrCreateChildTree("File");
        FileRef(file, FileSpec(std::string(path)), FileSpec()).GetFullPath();
    }
};

TEST_F(RootFiles, FreshCacheIsATemporaryCopyWithTheSystemTemporaryFolder) {
    Project project;
    EXPECT_TRUE(project.editor.IsTemporaryCopy());
    EXPECT_FALSE(project.editor.GetProjectFile().IsSet());
    EXPECT_FALSE(project.editor.GetProjectFolder().IsSet());
    EXPECT_FALSE(project.editor.IsProjectReadOnly());
    // The system temporary folder is shared with other programs' runs: asking for the folder must
    // not create it, whether or not an earlier build left one.
    const bool existedBefore = FileSpec(GetTempFolderSpec().GetPath() + "\\Tesmar").Exists();
    const FileSpec temp = project.editor.GetTempFolder();
    EXPECT_EQ(temp.GetName(), "Tesmar");
    EXPECT_EQ(temp.GetPath(), GetTempFolderSpec().GetPath() + "\\Tesmar");
    EXPECT_EQ(temp.Exists(), existedBefore);

    project.editor.SetTemporaryCopy(false);
    EXPECT_FALSE(project.editor.IsTemporaryCopy());
    MakeHostFile("elsewhere/x.txt", "x");
    project.editor.SetTempFolder(FileSpec("T:\\elsewhere"));
    EXPECT_EQ(project.editor.GetTempFolder().GetPath(), "T:\\elsewhere");
}

TEST_F(RootFiles, ProjectFolderIsTheFilesFolderUntilSet) {
    MakeHostFile("proj/a.dvd", "p");
    MakeHostFile("work/w.txt", "w");
    Project project;
    project.editor.SetProjectFile(FileSpec("T:\\proj\\a.dvd"));
    EXPECT_EQ(project.editor.GetProjectFile().GetPath(), "T:\\proj\\a.dvd");
    EXPECT_EQ(project.editor.GetProjectFileFolder().GetPath(), "T:\\proj");
    EXPECT_EQ(project.editor.GetProjectFolder().GetPath(), "T:\\proj");
    project.editor.SetProjectFolder(FileSpec("T:\\work"));
    EXPECT_EQ(project.editor.GetProjectFolder().GetPath(), "T:\\work");
    EXPECT_EQ(project.editor.GetProjectFileFolder().GetPath(), "T:\\proj");
}

TEST_F(RootFiles, ReadOnlyByTheAttributesOfTheFileElseOfItsFolder) {
    // The tests run as root, for whom every file is writable: read-only is the attribute bit.
    struct Row {
        bool fileExists;
        uint32_t fileAttributes;
        uint32_t folderAttributes;
        bool readOnly;
    };
    const Row rows[] = {
        {true, 0, 0, false},  {true, 0x20, 0, true},  {true, 0, 0x20, false},
        {false, 0, 0, false}, {false, 0, 0x20, true},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(n);
        const std::string folder = "p" + std::to_string(n++);
        MakeHostFile(folder + "/keep.txt", "k");
        if (row.fileExists) MakeHostFile(folder + "/a.dvd", "p");
        FileSpec file("T:\\" + folder + "\\a.dvd");
        FileSpec parent("T:\\" + folder);
        if (row.fileExists) file.SetAttributes(row.fileAttributes);
        parent.SetAttributes(row.folderAttributes);
        Project project;
        project.editor.SetProjectFile(file);
        EXPECT_EQ(project.editor.IsProjectReadOnly(), row.readOnly);
        parent.SetAttributes(0);
        if (row.fileExists) file.SetAttributes(0);
    }
}

TEST_F(RootFiles, SourceLookUpSkipsMenusAndIgnoresExtensionAndCase) {
    MakeHostFile("proj/a.dvd", "p");
    MakeHostFile("media/clip.mpg", "m");
    Project project;
    project.editor.SetProjectFile(FileSpec("T:\\proj\\a.dvd"));
    AVTreeMultiNode& set = *project.editor.GetSessionFilesSet().GetNode();
    AddSourceEntry(set, "Asf", 1, "T:\\media\\clip.mpg"); // a menu entry: skipped
    AddSourceEntry(set, "Bsf", 0, nullptr);               // no stream files
    AddSourceEntry(set, "Csf", 0, "T:\\MEDIA\\Clip.MPG"); // the match
    AddSourceEntry(set, "Dsf", 7, "T:\\media\\clip.mpg"); // a later match
    const SFEditor found = project.editor.FindSessionFileOfSource(FileSpec("T:\\media\\clip.m2v"));
    ASSERT_TRUE(found.IsValid());
    EXPECT_EQ(found.GetName(), "Csf");
    EXPECT_FALSE(project.editor.FindSessionFileOfSource(FileSpec("T:\\media\\clipper.m2v")).IsValid());
    EXPECT_FALSE(project.editor.FindSessionFileOfSource(FileSpec("T:\\proj\\clip.mpg")).IsValid());
}

} // namespace

namespace {

TEST(RootEditor, FirstPlayIsTheFirstProgramChainOfThatDomain) {
    NodePtr root = ParseTree("DR = { PGC = [ Apgc = { domain = \"VTS\" }, Bpgc = { domain = \"FP\" },\n"
                             "Cpgc = { domain = \"FP\" } ] }");
    DREditor editor(root->AsMultiNode(), AVUndoAccessor());
    EXPECT_EQ(editor.GetFirstPlayPGC().GetName(), "Bpgc");
    EXPECT_EQ(editor.GetPGCCount(), 3u);
    EXPECT_TRUE(editor.GetPGCByName("Cpgc").IsSameNode(editor.GetPGCAt(2)));
    NodePtr none = ParseTree("DR = { PGC = [ Apgc = { domain = \"VTSM\" } ] }");
    EXPECT_FALSE(DREditor(none->AsMultiNode(), AVUndoAccessor()).GetFirstPlayPGC().IsValid());

    // Copies go in under new names and keep what they hold.
    const PGCEditor copy = editor.InsertPGCCopyAt(editor.GetPGCAt(1), 0);
    EXPECT_TRUE(copy.IsFirstPlay());
    EXPECT_TRUE(editor.GetPGCAt(0).IsSameNode(copy));
    EXPECT_EQ(editor.GetFirstPlayPGC().GetName(), copy.GetName());
    EXPECT_EQ(editor.AppendPGC().GetIndexInParent(), 4);
}

TEST(RootEditor, TextArraysReadTheirDefaultWhenAbsent) {
    Project project;
    EXPECT_EQ(project.editor.GetOrphanedPGCsCount(), 0u);
    EXPECT_EQ(project.editor.GetOrphanedPGCsAt(3), "");
    NodePtr root = ParseTree("DR = { FEversions = [ \"4.0\", \"5.1\" ] }");
    DREditor editor(root->AsMultiNode(), AVUndoAccessor());
    editor.BindSchema(10);
    EXPECT_EQ(editor.GetFEversionsCount(), 2u);
    EXPECT_EQ(editor.GetFEversionsAt(1), "5.1");
    EXPECT_EQ(editor.GetFEversionsAt(2), "");
    EXPECT_EQ(editor.GetOrphanedPGCsCount(), 0u);
}

TEST(RootEditor, AnUnboundEditorClearsTheSVCDChild) {
    for (const bool bound : {false, true}) {
        SCOPED_TRACE(bound ? "bound" : "plain");
        NodePtr root = ParseTree("DR = { SVCD = { AlbumID = \"disc\" } }");
        DREditor editor(root->AsMultiNode(), AVUndoAccessor());
        if (bound) editor.BindSchema(10);
        EXPECT_EQ(editor.GetSVCD().GetAlbumID(), "disc");
        editor.SetSVCD(SVCDEditor());
        if (bound) {
            // The slot is back at its default: an empty tree.
            const AVTree* svcd = FieldKey::FindSubtree(DravelCore::DRKeys::SVCD, *root);
            EXPECT_TRUE(svcd == nullptr || SVCDEditor(editor.GetSVCDNode()).GetAlbumID().empty());
        } else {
            EXPECT_FALSE(editor.HasChild("SVCD"));
        }
    }
}

TEST(RootEditor, TheToDoGetterInstallsNoFactoryButOthersDo) {
    roottest::EnsurePrototypes();
    Project project;
    const EditorLocator todo = project.editor.GetToDoNode();
    const AVUndo::AVTreeCache* cache = AVUndo::FindCache(todo.node);
    EXPECT_TRUE(cache == nullptr || !cache->GetChildFactory());
    const EditorLocator vmg = project.editor.GetVMGNode();
    ASSERT_NE(AVUndo::FindCache(vmg.node), nullptr);
    EXPECT_TRUE(AVUndo::FindCache(vmg.node)->GetChildFactory() ==
                DravelCore::VMGEditorBase::kSchema.GetChildFactory());
}

} // namespace

namespace {

TEST_F(RootFiles, SessionFilesFoundByTheirReferenceWithoutRegardToCase) {
    MakeHostFile("proj/a.dvd", "p");
    MakeHostFile("proj/sessions/one.ses", "s");
    MakeHostFile("proj/sessions/two.ses", "s");
    Project project;
    project.editor.SetProjectFile(FileSpec("T:\\proj\\a.dvd"));
    std::string first;
    std::string second;
    project.editor.AddSessionFile(first, FileSpec("T:\\proj\\sessions\\one.ses"));
    project.editor.AddSessionFile(second, FileSpec("T:\\proj\\sessions\\two.ses"));
    EXPECT_EQ(first, "Asf");
    EXPECT_EQ(second, "Bsf");
    EXPECT_EQ(project.editor.GetSessionFileByName("Bsf").GetSessionFileRef().GetFileName(), "two.ses");
    const SFEditor found =
        project.editor.FindSessionFileOfSessionFile(FileSpec("T:\\PROJ\\Sessions\\TWO.ses"));
    ASSERT_TRUE(found.IsValid());
    EXPECT_EQ(found.GetName(), "Bsf");
    // A menu entry is never a session's entry.
    project.editor.GetSessionFileByName("Bsf").SetSFType(static_cast<DravelCore::SFType>(1));
    EXPECT_FALSE(
        project.editor.FindSessionFileOfSessionFile(FileSpec("T:\\proj\\sessions\\two.ses")).IsValid());
    EXPECT_FALSE(
        project.editor.FindSessionFileOfSessionFile(FileSpec("T:\\proj\\sessions\\three.ses")).IsValid());
}

TEST_F(RootFiles, DirectoryReferenceResolvesAgainstTheProjectFile) {
    MakeHostFile("proj/a.dvd", "p");
    MakeHostFile("proj/extras/readme.txt", "r");
    Project project;
    project.editor.SetProjectFile(FileSpec("T:\\proj\\a.dvd"));
    EXPECT_EQ(project.editor.GetDirectoryReferencePath(), "");
    FileSpec folder("T:\\proj");
    project.editor.GetDirectoryReferenceFolder(folder);
    EXPECT_FALSE(folder.IsSet());

    project.editor.SetDirectoryReferencePath("T:\\proj\\extras\\");
    EXPECT_EQ(project.editor.GetDirectoryReferencePath(), "T:\\proj\\extras");
    project.editor.GetDirectoryReferenceFolder(folder);
    EXPECT_EQ(folder.GetPath(), "T:\\proj\\extras");
    EXPECT_TRUE(project.editor.GetDirectoryReference().IsRelative());

    project.editor.SetDirectoryReferenceFile(FileSpec("T:\\proj\\extras\\readme.txt"));
    EXPECT_EQ(project.editor.GetDirectoryReferencePath(), "T:\\proj\\extras\\readme.txt");
    project.editor.SetDirectoryReference(FileRef());
    EXPECT_EQ(project.editor.GetDirectoryReferencePath(), "");
}

TEST_F(RootFiles, StreamFileOfAFileComparesResolvedPaths) {
    MakeHostFile("media/a.mpg", "a");
    MakeHostFile("media/b.mpg", "b");
    Project project;
    AVTreeMultiNode& set = *project.editor.GetSessionFilesSet().GetNode();
    AddSourceEntry(set, "Asf", 0, "T:\\media\\a.mpg");
    SFEditor entry = project.editor.GetSessionFileByName("Asf");
    NodePtr wanted(new AVTree(InternName("File")));
    FileRef reference(wanted->AsMultiNode(), FileSpec("T:\\media\\a.mpg"), FileSpec());
    Stream::StreamFileEditor out;
    entry.GetStreamFileAt(0, out);
    Stream::StreamFileEditor found = out;
    entry.FindStreamFileByFile(reference, found);
    EXPECT_TRUE(found.IsSameNode(out));
    FileRef other(wanted->AsMultiNode(), FileSpec("T:\\media\\b.mpg"), FileSpec());
    entry.FindStreamFileByFile(other, found);
    EXPECT_FALSE(found.IsValid());
}

} // namespace
