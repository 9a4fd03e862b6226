// Session files: identities issued from the counter, element names after erase and undo, the cached
// location inside and outside a project, parts and thumbnails found relative to it, factory and binding.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "dvd/files/FileRef.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/schemas/stream/SessionFileEditor.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/undo/TreeCache.h"
#include "dvd/tree/undo/UndoLog.h"
#include "dvd/vocabulary/SessionFileKeys.h"

namespace session_file_schema_test {

// A session file as its own document, its edits recorded in an undo log.
struct OwnSession {
    NodePtr root{new AVTree(InternName("SessionFile"))};
    NodePtr undo{new AVTree(InternName("Undo"))};
    Stream::SessionFileEditor editor{root->AsMultiNode(), undo.Get()};
};

class ForeignSessionCache : public AVUndo::ClientCache {};

TEST(SessionFileSchema, IdentitiesComeFromTheCounter) {
    roottest::EnsurePrototypes();
    OwnSession doc;
    Stream::StreamFileEditor a, b, c, d, e;
    EXPECT_EQ(doc.editor.CreateStreamFile(a).GetUniqueID(), 1u);
    EXPECT_EQ(doc.editor.CreateStreamFile(b).GetUniqueID(), 2u);
    EXPECT_EQ(doc.editor.GetLastUniqueID(), 2u);
    EXPECT_TRUE(&doc.editor.CreateStreamFileWithID(10, c) == &c); // answers the caller's editor
    EXPECT_EQ(doc.editor.CreateStreamFile(d).GetUniqueID(), 11u);
    EXPECT_EQ(doc.editor.GetLastUniqueID(), 11u);
    doc.editor.CreateStreamFileWithID(4, e); // lower than the counter: the counter follows
    EXPECT_EQ(doc.editor.GetLastUniqueID(), 4u);
    Stream::StreamFileEditor found;
    doc.editor.FindStreamFileByID(11, found);
    EXPECT_TRUE(found.IsSameNode(d));
}

TEST(SessionFileSchema, ElementNamesNeverComeBackAfterEraseAndUndo) {
    roottest::EnsurePrototypes();
    OwnSession doc;
    AVUndoAccessor log(doc.undo.Get());
    Stream::StreamFileEditor stream;
    doc.editor.CreateStreamFile(stream);
    EXPECT_EQ(stream.GetName(), "AS");
    {
        AVUndo::Action action(log, 1, doc.root.Get());
        doc.editor.CreateStreamFile(stream);
        action.Commit();
    }
    EXPECT_EQ(stream.GetName(), "BS");
    log.Undo(doc.root.Get(), false); // BS is gone again
    EXPECT_EQ(doc.editor.GetStreamFileCount(), 1u);
    doc.editor.GetStreamFileArray().Erase(0);
    EXPECT_EQ(doc.editor.CreateStreamFile(stream).GetName(), "CS");
    EXPECT_EQ(doc.editor.CreateStreamFile(stream).GetName(), "DS");
}

TEST(SessionFileSchema, OutsideAProjectWithoutCacheTheLocationIsUnset) {
    roottest::EnsurePrototypes();
    OwnSession doc;
    EXPECT_FALSE(doc.editor.IsInProject());
    EXPECT_FALSE(doc.editor.GetSessionFileSpec().IsSet());
    EXPECT_FALSE(doc.editor.HasCache()); // nothing attached
}

TEST(SessionFileSchema, AForeignClientCacheIsAnEngineError) {
    roottest::EnsurePrototypes();
    OwnSession doc;
    doc.editor.SetCache(new ForeignSessionCache());
    EXPECT_TRUE(doc.editor.HasCache());
    EXPECT_EQ(testsupport::Raised([&] { doc.editor.GetSessionFileCache(); }), "KV_X KVer 1");
    EXPECT_EQ(testsupport::Raised([&] { doc.editor.GetSessionFileSpec(); }), "KV_X KVer 1");
    EXPECT_EQ(testsupport::Raised([&] { doc.editor.SetSessionFileSpec(FileSpec()); }), "KV_X KVer 1");
}

TEST(SessionFileSchema, FactoryAndBindingLeaveTheCountersAlone) {
    roottest::EnsurePrototypes();
    const SchemaClass& schema = Stream::SessionFileEditorBase::kSchema;
    EXPECT_EQ(schema.FindEditor("uniqueCounts"), nullptr);
    EXPECT_EQ(schema.FindEditor("uniqueCounts/S"), nullptr);
    EXPECT_NE(dynamic_cast<Stream::StreamFileArray*>(schema.FindEditor("StreamFileArray")), nullptr);
    EXPECT_NE(dynamic_cast<Stream::SessionFileEditor*>(schema.FindEditor("")), nullptr);

    NodePtr root = roottest::ParseTree(
        R"(SessionFile = { uniqueCounts = { S = 3; }; StreamFileArray = [ AS = { } ]; })");
    Stream::SessionFileEditor session(root->AsMultiNode(), nullptr);
    session.BindSchema(8);
    const AVTree* counts = FieldKey::FindSubtree(Stream::SessionFileKeys::uniqueCounts, *root->AsTree());
    ASSERT_NE(counts, nullptr);
    EXPECT_FALSE(counts->HasStaticContainer());
    EXPECT_EQ(FieldKey::FindSubtree(Stream::SessionFileKeys::TapeList, *root->AsTree()), nullptr);
    EXPECT_EQ(FieldKey::FindSubtree(Stream::SessionFileKeys::SessionFileRef, *root->AsTree()), nullptr);
    Stream::StreamFileEditor stream;
    session.GetStreamFile(0, stream);
    EXPECT_TRUE(stream.GetNode()->HasStaticContainer());
}

// Files on drive T:, resolved without the interactive search.
class SessionFileSchemaFiles : public filespectest::FileSpecDrive {
protected:
    void SetUp() override {
        FileSpecDrive::SetUp();
        roottest::EnsurePrototypes();
        savedFlags_ = SetDefaultResolveFlags(kResolveKnownFolders);
    }
    void TearDown() override {
        SetDefaultResolveFlags(savedFlags_);
        FileSpecDrive::TearDown();
    }

    // A session file as its own document, located at T:\media\show.ses, with one stream file.
    void MakeLocatedSession() {
        MakeHostFile("media/show.ses", "s");
        doc_.editor.SetSessionFileSpec(FileSpec("T:\\media\\show.ses"));
        doc_.editor.CreateStreamFile(stream_);
    }

    int32_t savedFlags_ = 0;
    OwnSession doc_;
    Stream::StreamFileEditor stream_;
};

TEST_F(SessionFileSchemaFiles, InAProjectTheLocationIsTheProjectFileOrTheResolvedReference) {
    MakeHostFile("proj/a.dvd", "p");
    MakeHostFile("proj/sessions/one.ses", "s");
    roottest::Project project;
    project.editor.SetProjectFile(FileSpec("T:\\proj\\a.dvd"));

    SFEditor plain = project.editor.AddSessionFileEntry();
    Stream::SessionFileEditor unreferenced;
    plain.GetSession(unreferenced);
    EXPECT_TRUE(unreferenced.IsInProject());
    EXPECT_TRUE(unreferenced.GetOwnerSF().IsSameNode(plain));
    EXPECT_FALSE(unreferenced.IsReferenced());
    EXPECT_FALSE(unreferenced.HasCache());
    EXPECT_EQ(unreferenced.GetSessionFileSpec().GetPath(), "T:\\proj\\a.dvd");
    EXPECT_TRUE(unreferenced.HasCache()); // stored

    std::string name;
    project.editor.AddSessionFile(name, FileSpec("T:\\proj\\sessions\\one.ses"));
    Stream::SessionFileEditor referenced;
    project.editor.GetSessionFilesSet().Find(name).GetSession(referenced);
    EXPECT_TRUE(referenced.IsReferenced());
    EXPECT_EQ(referenced.GetSessionFileSpec().GetPath(), "T:\\proj\\sessions\\one.ses");
    // Cached: the file moving away does not change the answer.
    std::filesystem::remove(Host() / "proj/sessions/one.ses");
    EXPECT_EQ(referenced.GetSessionFileSpec().GetPath(), "T:\\proj\\sessions\\one.ses");
}

TEST_F(SessionFileSchemaFiles, PartFoundByItsResolvedPathIgnoringCase) {
    MakeLocatedSession();
    EXPECT_TRUE(doc_.editor.HasCache());
    EXPECT_EQ(doc_.editor.GetSessionFileSpec().GetPath(), "T:\\media\\show.ses");
    Stream::SystemStreamPartEditor found;
    EXPECT_FALSE(stream_.FindSystemStreamPartByPath("T:\\media\\a.vob", found)); // no parts
    EXPECT_FALSE(stream_.HasSystemStreamParts());

    MakeHostFile("media/a.vob", "a");
    MakeHostFile("media/B.vob", "b");
    Stream::SystemStreamPartArray parts = stream_.GetSystemStreamParts();
    Stream::SystemStreamPartEditor first = parts.AppendNew();
    Stream::SystemStreamPartEditor second = parts.AppendNew();
    FileRef(first.GetFileNode()).SetFromPath("T:\\media\\a.vob", FileSpec());
    FileRef(second.GetFileNode()).SetFromPath("T:\\media\\B.vob", FileSpec());

    EXPECT_TRUE(stream_.FindSystemStreamPartByPath("t:\\MEDIA\\b.VOB", found));
    EXPECT_TRUE(found.IsSameNode(second));
    EXPECT_FALSE(stream_.FindSystemStreamPartByPath("T:\\media\\c.vob", found));
    EXPECT_TRUE(found.IsSameNode(second)); // left as it was
    EXPECT_TRUE(stream_.GetOwnerSessionFile().IsSameNode(doc_.editor));
}

TEST_F(SessionFileSchemaFiles, ThumbnailStoredRelativeToTheSessionFile) {
    MakeLocatedSession();
    MakeHostFile("media/thumbs/t.dat", "t");
    EXPECT_FALSE(stream_.HasThumbFile());
    stream_.SetThumbFileSpec(FileSpec("T:\\media\\thumbs\\t.dat"));
    EXPECT_TRUE(stream_.HasThumbFile());
    EXPECT_EQ(stream_.GetThumbFileSpec().GetPath(), "T:\\media\\thumbs\\t.dat");
    FileRef thumb;
    stream_.GetThumbFile(thumb);
    EXPECT_EQ(thumb.GetBaseFolder().GetPath(), "T:\\media");

    // A reference made elsewhere is copied; the stream's own node holds the copy.
    NodePtr scratch(new AVTree(InternName("file")));
    const FileRef other(scratch->AsMultiNode(), FileSpec("T:\\media\\show.ses"), FileSpec());
    stream_.SetThumbFileRef(other);
    EXPECT_EQ(stream_.GetThumbFileSpec().GetPath(), "T:\\media\\show.ses");
    stream_.GetThumbFile(thumb);
    EXPECT_FALSE(thumb.IsSameNode(other));
}

TEST(SessionFileSchema, AStreamFileOutsideASessionHasNoOwner) {
    roottest::EnsurePrototypes();
    NodePtr loose(new AVTree(InternName("StreamFile")));
    Stream::StreamFileEditor stream(
        EditorLocator{loose->AsMultiNode(), loose->AsMultiNode(), AVUndoAccessor(), nullptr});
    EXPECT_EQ(testsupport::Raised([&] { stream.GetOwnerSessionFile(); }), "Tree has no parent.");
    FileRef thumb;
    EXPECT_EQ(testsupport::Raised([&] { stream.GetThumbFile(thumb); }), "Tree has no parent.");
}

} // namespace session_file_schema_test
