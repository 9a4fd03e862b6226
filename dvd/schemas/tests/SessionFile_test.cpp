// Session files: stream files found and added by identity, the version, the session-file reference, the first
// part file.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "dvd/schemas/stream/SessionFileEditor.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/formats/TreeText.h"
#include "dvd/tree/undo/UndoLog.h"
#include "dvd/vocabulary/SessionFileKeys.h"
#include "dvd/vocabulary/StreamInfoKeys.h"

namespace {

NodePtr ParseSession(const char* text) {
    std::istringstream in(text);
    return NodePtr(ParseAVTreeText(in));
}

// A session file as its own document, its edits recorded in an undo log.
class SessionFile : public ::testing::Test {
protected:
    Stream::SessionFileEditor Session() {
        return Stream::SessionFileEditor(
            EditorLocator{root->AsMultiNode(), root->AsMultiNode(), accessor, nullptr});
    }
    uint32_t ChangeCount() const { return accessor.GetLog().Changes().Count(); }
    static uint32_t IDOf(Stream::StreamFileEditor& stream) {
        AVTreeMultiNode* info = Stream::StreamInfoEditor(stream.GetStreamInfoNode()).GetNode();
        return FieldKey::Get<uint32_t>(Stream::StreamInfoKeys::UniqueID, *info);
    }

    NodePtr root{new AVTree(InternName("SessionFile"))};
    NodePtr undoRoot{new AVTree(InternName("Undo"))};
    AVUndoAccessor accessor{undoRoot.Get()};
};

TEST_F(SessionFile, AddedStreamFilesCarryTheirIdentity) {
    Stream::SessionFileEditor session = Session();
    Stream::StreamFileEditor first, second, third, fourth;
    session.CreateStreamFileWithID(1, first);
    session.CreateStreamFileWithID(2, second);
    EXPECT_EQ(session.GetLastUniqueID(), 2u);
    session.CreateStreamFileWithID(10, third);
    EXPECT_EQ(session.GetLastUniqueID(), 10u);
    session.CreateStreamFileWithID(5, fourth); // an explicit identity may lower the counter
    EXPECT_EQ(session.GetLastUniqueID(), 5u);

    EXPECT_EQ(first.GetName(), "AS");
    EXPECT_EQ(fourth.GetName(), "DS");
    EXPECT_EQ(IDOf(third), 10u);
    EXPECT_EQ(session.GetStreamFileCount(), 4u);
    EXPECT_STREQ(first.GetClassName(), "Stream::StreamFileEditorBase");

    Stream::StreamFileEditor found;
    session.FindStreamFileByID(10, found);
    EXPECT_TRUE(found.IsSameNode(third));
    EXPECT_TRUE(session.HasStreamFileID(1));
    EXPECT_TRUE(session.HasStreamFileID(5));
    EXPECT_FALSE(session.HasStreamFileID(3));

    session.FindStreamFileByID(3, found); // no match: left as it was
    EXPECT_TRUE(found.IsSameNode(third));
    Stream::StreamFileEditor none;
    session.FindStreamFileByID(3, none);
    EXPECT_FALSE(none.IsValid());

    session.GetStreamFile(1, found);
    EXPECT_TRUE(found.IsSameNode(second));
    EXPECT_THROW(session.GetStreamFile(4, found), BadEditorExcept);
}

TEST_F(SessionFile, FindTakesTheFirstOfEqualIdentities) {
    root = ParseSession(R"(SessionFile = {
        LastUniqueID = 7;
        StreamFileArray = [ AS = { }, BS = { StreamInfo = { UniqueID = 7; }; }, CS = { StreamInfo = { UniqueID = 7; }; } ];
    })");
    Stream::SessionFileEditor session = Session();
    Stream::StreamFileEditor found;
    session.FindStreamFileByID(7, found);
    EXPECT_EQ(found.GetName(), "BS");
    session.FindStreamFileByID(0, found); // a stream file without stream information has identity 0
    EXPECT_EQ(found.GetName(), "AS");
}

TEST_F(SessionFile, AddingIsUndoneAsOneAction) {
    Stream::SessionFileEditor session = Session();
    Stream::StreamFileEditor stream;
    session.CreateStreamFileWithID(3, stream);
    {
        AVUndo::Action action(accessor, 1, root.Get());
        session.CreateStreamFileWithID(8, stream);
        action.Commit();
    }
    EXPECT_EQ(session.GetStreamFileCount(), 2u);
    accessor.Undo(root.Get(), false);
    EXPECT_EQ(session.GetStreamFileCount(), 1u);
    EXPECT_EQ(session.GetLastUniqueID(), 3u);
    EXPECT_FALSE(session.HasStreamFileID(8));
}

TEST_F(SessionFile, StreamFilesOfABoundSessionAreBound) {
    Stream::SessionFileEditor session = Session();
    session.BindSchema(0);
    Stream::StreamFileEditor stream;
    session.CreateStreamFileWithID(4, stream);
    EXPECT_TRUE(stream.GetNode()->HasStaticContainer());
    Stream::StreamInfoEditor info(stream.GetStreamInfoNode());
    EXPECT_TRUE(info.GetNode()->HasStaticContainer());
    EXPECT_EQ(FieldKey::Get<uint32_t>(Stream::StreamInfoKeys::UniqueID, *info.GetNode()), 4u);
    EXPECT_EQ(session.GetLastUniqueID(), 4u);
}

TEST_F(SessionFile, VersionAndSessionFileReference) {
    Stream::SessionFileEditor session = Session();
    EXPECT_EQ(session.GetCurrentVersion(), 0u);
    session.SetCurrentVersion(6);
    EXPECT_EQ(session.GetCurrentVersion(), 6u);

    NodePtr elsewhere(new AVTree(InternName("ref")));
    const FileRef source(elsewhere->AsMultiNode(), std::string("C:\\Media\\show.ses"), FileSpec());
    const uint32_t changes = ChangeCount();
    session.SetSessionFileRef(source);
    EXPECT_EQ(ChangeCount(), changes + 1);
    FileRef stored = session.GetSessionFileRef();
    EXPECT_FALSE(stored.IsSameNode(source)); // a copy
    EXPECT_EQ(stored.GetStoredPath(), "C:\\Media\\show.ses");

    session.SetSessionFileRef(FileRef()); // an unbound editor erases the child
    EXPECT_FALSE(session.HasChild("SessionFileRef"));
    EXPECT_TRUE(session.GetSessionFileRef().IsEmpty());
}

TEST_F(SessionFile, FirstPartFile) {
    Stream::SessionFileEditor session = Session();
    Stream::StreamFileEditor stream;
    session.CreateStreamFileWithID(1, stream);
    const uint32_t changes = ChangeCount();
    NodePtr scratch(new AVTree(InternName("x")));
    FileRef file(scratch->AsMultiNode());
    stream.GetFirstPartFile(file);
    EXPECT_FALSE(file.IsValid()); // was bound: now unbound
    EXPECT_FALSE(stream.HasSystemStreamParts());
    EXPECT_EQ(ChangeCount(), changes); // nothing created

    Stream::SystemStreamPartArray parts(stream.GetSystemStreamPartsNode());
    Stream::SystemStreamPartEditor a = parts.Append();
    Stream::SystemStreamPartEditor b = parts.Append();
    EXPECT_EQ(a.GetName(), "ASystemStreamPart");
    FileRef(a.GetFileNode()).SetFromPath("C:\\Media\\a.vob", FileSpec());
    FileRef(b.GetFileNode()).SetFromPath("C:\\Media\\b.vob", FileSpec());
    b.SetFrom(500);
    b.SetTo(800);
    EXPECT_TRUE(stream.HasSystemStreamParts());
    stream.GetFirstPartFile(file);
    ASSERT_TRUE(file.IsValid());
    EXPECT_EQ(file.GetStoredPath(), "C:\\Media\\a.vob");
    EXPECT_EQ(parts.GetAt(1).GetFrom(), 500u);
    EXPECT_EQ(parts.GetAt(1).GetTo(), 800u);
}

TEST(SessionFileRegistration, PrototypesOfStreamFilesAndTheirLists) {
    for (int run = 0; run < 2; ++run) {
        Stream::RegisterSessionFileEditorPrototypes();
        ASSERT_NE(Stream::StreamFileEditorBase::kSchema.GetPrototype(), nullptr);
        EXPECT_STREQ(Stream::StreamFileEditorBase::kSchema.FindEditor("")->GetClassName(),
                     "Stream::StreamFileEditorBase");
        EXPECT_STREQ(Stream::StreamFileEditorBase::kSchema.FindEditor("SystemStreamParts/x")->GetClassName(),
                     "Stream::SystemStreamPartEditorBase");
        EXPECT_NE(GetElementPrototype(Stream::SessionFileKeys::StreamFileArrayElement), nullptr);
    }
}

} // namespace
