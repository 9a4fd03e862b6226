// Session-file entries of the oldest projects: descriptors against the documented key tables,
// their getters and defaults, the stream-kind tests of a described stream, bad stored trees, and
// the same-folder test of the project copy.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/files/FileRef.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/schemas/menu/MenuSchemas.h"
#include "dvd/sessions/LegacyProjectEntries.h"
#include "dvd/sessions/SameFolder.h"
#include "dvd/sessions/tests/SchemaRows.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/formats/TreeText.h"

namespace legacy_entries_test {

// The map is built on the first call and lives until the program ends, so the returned reference
// and iterators into it stay valid. Its keys are the node names that EntryChildClass also looks
// up.
const std::map<std::string, const SchemaClass*>& EntryDescriptors() {
    static const std::map<std::string, const SchemaClass*> all = {
        {"SF", &OldSF::SFEditorBase::kSchema},
        {"SFStream", &OldSF::SFStreamEditorBase::kSchema},
        {"SFStreamDescription", &OldSF::kSFStreamDescriptionSchema},
        {"FrameCacheRef", &OldSF::kFrameCacheRefSchema},
        {"SourceMediaInfo", &OldSF::SourceMediaInfoEditorBase::kSchema},
        {"StreamSesInfo", &OldSF::kStreamSesInfoSchema},
        {"StreamStrInfo", &OldSF::kStreamStrInfoSchema},
    };
    return all;
}

// Five names belong to classes outside this table and are answered first; the others, such as
// "SourceMediaInfo", fall through to EntryDescriptors. A new child class from another header needs
// its own line here, or the lookup reports a failure.
const SchemaClass* EntryChildClass(const std::string& name) {
    if (name == "file reference") return &FileReference::FileReferenceEditorBase::kSchema;
    if (name == "Menu") return &MenuCore::MenuEditorBase::kSchema;
    if (name == "SrcAudioParams") return &OldStreams::SrcAudioParamsEditorBase::kSchema;
    if (name == "SrcBasicParams") return &OldStreams::SrcBasicParamsEditorBase::kSchema;
    if (name == "SrcVideoParams") return &OldStreams::SrcVideoParamsEditorBase::kSchema;
    const auto found = EntryDescriptors().find(name);
    // An ASSERT macro cannot be used in a function that returns a value. The test therefore goes
    // on after a failure here, and the return below must handle the missing entry itself.
    EXPECT_NE(found, EntryDescriptors().end()) << name;
    return found != EntryDescriptors().end() ? found->second : nullptr;
}

TEST(LegacyProjectEntries, DescriptorsFollowTheDocumentedTables) {
    const std::vector<schemarows::Row> rows = schemarows::Read("old_entry_rows.tsv");
    // The exact count means that adding or dropping a row in the table file also requires a change
    // here.
    ASSERT_EQ(rows.size(), 25u);
    // Collections in these tables are sets; the tables of the OldStreams session classes pass
    // "array" and SchemaChildKind::Array to the same check.
    schemarows::Check(rows, EntryDescriptors(), EntryChildClass, "set", SchemaChildKind::Set);
    // The factory answers null for a path below a free-form tree too.
    EXPECT_EQ(OldSF::kSFStreamDescriptionSchema.FindEditor("StreamTree/anything"), nullptr);
}

TEST(LegacyProjectEntries, ClassNamesAreTheQualifiedGeneratedNames) {
    const OldSF::SFEditor entry;
    const OldSF::SFStreamEditor stream;
    const OldSF::SourceMediaInfoEditor media;
    EXPECT_STREQ(entry.GetClassName(), "OldSF::SFEditorBase");
    EXPECT_STREQ(stream.GetClassName(), "OldSF::SFStreamEditorBase");
    EXPECT_STREQ(media.GetClassName(), "OldSF::SourceMediaInfoEditorBase");
    // Clone is called on an editor without a node. The copy, seen through the base class, still
    // reports the derived class name and is just as unbound as its source.
    const std::unique_ptr<EditorBase> copy(media.Clone());
    EXPECT_STREQ(copy->GetClassName(), "OldSF::SourceMediaInfoEditorBase");
    EXPECT_FALSE(copy->IsValid());
}

NodePtr ParseEntry(const char* text) {
    std::istringstream in(text);
    return NodePtr(ParseAVTreeText(in));
}

// Null stands for two cases, a name that is not found and a slot that is found but empty.
AVTreeMultiNode* ChildOf(AVTreeBase* node, const char* name) {
    auto found = node->AsMultiNode()->Find(name);
    return found.IsValid() && !found->IsEmpty() ? found->AsMultiNode() : nullptr;
}

// The values are picked to show the width and sign of each field: -3 and -7 need signed reads, and
// 5000000000 is above 4294967295, so it would not survive a 32-bit read. ID_2 stores nothing and
// serves the default checks.
constexpr const char* kOldEntry = R"(SF = {
    SFType = -3;
    streamDescriptions = {
        ID_1 = { id = -7; Name = "clip"; size = 5000000000ULL; DecoderIDOffset = 224; sizeEnd = 2.5;
                 sizeLine21 = true; sizeStart = 0.5;
                 SourceMediaInfo = { BasicParams = { StreamType = 262147; }; VideoParams = { FrameRate = 25.0; }; }; };
        ID_2 = { };
    };
})";

TEST(LegacyProjectEntries, GettersReadStoredValuesAndDefaults) {
    NodePtr stored = ParseEntry(kOldEntry);
    // The entry node is also passed as the document root. No schema is bound in this test, so the
    // getters and their defaults are shown to work on a plain parsed tree.
    OldSF::SFEditor entry(
        EditorLocator{stored->AsMultiNode(), stored->AsMultiNode(), AVUndoAccessor(), nullptr});
    EXPECT_EQ(entry.GetSFType(), -3);
    OldSF::SFStreamSet streams = entry.GetstreamDescriptions();
    ASSERT_EQ(streams.GetCount(), 2u);
    // The set is searched by the node name ID_1, not by the stored "Name" value, which is "clip".
    OldSF::SFStreamEditor clip = streams.FindByName("ID_1");
    EXPECT_EQ(clip.GetId(), -7);
    EXPECT_EQ(clip.GetName(), "clip");
    EXPECT_EQ(clip.GetSize(), uint64_t{5000000000});
    EXPECT_EQ(clip.GetDecoderIDOffset(), 224u);
    EXPECT_DOUBLE_EQ(clip.GetSizeEnd(), 2.5);
    EXPECT_TRUE(clip.GetSizeLine21());
    EXPECT_DOUBLE_EQ(clip.GetSizeStart(), 0.5);
    OldStreams::SrcVideoParamsEditor video;
    // The getter binds the editor passed in and hands it back, which allows the chained call. The
    // frame rate lies two levels down, in VideoParams below SourceMediaInfo.
    EXPECT_DOUBLE_EQ(clip.GetVideoParams(video).GetFrameRate(), 25.0);

    OldSF::SFStreamEditor empty = streams.FindByName("ID_2");
    EXPECT_EQ(empty.GetId(), 0);
    EXPECT_EQ(empty.GetName(), "");
    EXPECT_EQ(empty.GetSize(), 0u);
    EXPECT_FALSE(empty.GetSizeLine21());

    // This node is built directly instead of being parsed, and the locator has a null root.
    // Reading a default needs neither stored text nor a root.
    NodePtr bare(new AVTree(InternName("SF")));
    EXPECT_EQ(
        OldSF::SFEditor(EditorLocator{bare->AsMultiNode(), nullptr, AVUndoAccessor(), nullptr}).GetSFType(),
        0);
}

// The kind tests by the legacy "StreamType" of the basic parameters.
TEST(LegacyProjectEntries, KindTestsFollowTheLegacyNumbering) {
    struct KindCase {
        uint32_t streamType;
        bool video, still, audio;
    };
    // The rows agree with a kind held in the upper 16 bits: 0x40000, 0x40003 and 0x4FFFF all have
    // 4 there and are stills, 1 means video and 2 audio. Kinds 0, 3, 5 and 0xFFFF answer false to
    // all three tests.
    const KindCase cases[] = {
        {0x40003, false, true, false},  {0x40000, false, true, false}, {0x4FFFF, false, true, false},
        {0x10000, true, false, false},  {0x1FFFF, true, false, false}, {0x20005, false, false, true},
        {0x30000, false, false, false}, {0, false, false, false},      {0xFFFFFFFF, false, false, false},
        {0x50000, false, false, false},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.streamType);
        // The signed cast writes 0xFFFFFFFF as -1, while the smaller values keep their usual
        // decimal form, for example 262147 for 0x40003.
        const std::string text = "SFStream = { SourceMediaInfo = { BasicParams = { StreamType = " +
                                 std::to_string(static_cast<int32_t>(c.streamType)) + "; }; }; }";
        NodePtr stored = ParseEntry(text.c_str());
        OldSF::SFStreamEditor stream(
            EditorLocator{stored->AsMultiNode(), nullptr, AVUndoAccessor(), nullptr});
        EXPECT_EQ(stream.IsVideoStream(), c.video);
        EXPECT_EQ(stream.IsStillStream(), c.still);
        EXPECT_EQ(stream.IsAudioStream(), c.audio);
    }
}

// A stream without source parameters reads the kind 0 and gains the missing children; when the
// stream is bound, the added child is bound too.
TEST(LegacyProjectEntries, MissingSourceParametersAreAdded) {
    for (const bool bound : {false, true}) {
        SCOPED_TRACE(bound);
        NodePtr stored(new AVTree(InternName("SFStream")));
        // The node has no children yet, so this binds only the stream. What the later checks see
        // on the added children must therefore come from their parent.
        if (bound) OldSF::SFStreamEditorBase::kSchema.BindSchema(stored->AsMultiNode(), 8);
        OldSF::SFStreamEditor stream(
            EditorLocator{stored->AsMultiNode(), nullptr, AVUndoAccessor(), nullptr});
        // FindSubtree only looks and never adds, so it can show the state before and after the
        // getters, which do add.
        EXPECT_EQ(FieldKey::FindSubtree(OldSF::SFStreamKeys::SourceMediaInfo, *stored), nullptr);
        const EditorLocator media = stream.GetSourceMediaInfoLocator();
        ASSERT_NE(media.node, nullptr);
        EXPECT_EQ(FieldKey::FindSubtree(OldSF::SFStreamKeys::SourceMediaInfo, *stored), media.node);
        // Asking for the locator has added one level only. This check must stay ahead of
        // IsStillStream, which adds BasicParams while it looks for the stream type.
        EXPECT_EQ(FieldKey::FindSubtree(OldSF::SourceMediaInfoKeys::BasicParams, *media.node), nullptr);
        EXPECT_EQ(media.node->HasStaticContainer(), bound);
        // The missing type reads as 0, which is no still. The query also changes the tree, as the
        // next lookup shows.
        EXPECT_FALSE(stream.IsStillStream());
        AVTree* basic = FieldKey::FindSubtree(OldSF::SourceMediaInfoKeys::BasicParams, *media.node);
        ASSERT_NE(basic, nullptr);
        EXPECT_EQ(basic->HasStaticContainer(), bound);
    }
}

TEST(LegacyProjectEntries, BindingWithFlag8ReachesOnlyExistingParameters) {
    NodePtr stored =
        ParseEntry("SourceMediaInfo = { BasicParams = { FileType = 65538; }; VideoParams = { }; }");
    // AudioParams is left out of the text on purpose, to show that binding does not create
    // children the way the locator getters do.
    OldSF::SourceMediaInfoEditorBase::BindSchema(stored->AsMultiNode(), 8);
    EXPECT_TRUE(stored->AsMultiNode()->HasStaticContainer());
    EXPECT_TRUE(ChildOf(stored.Get(), "BasicParams")->HasStaticContainer());
    EXPECT_TRUE(ChildOf(stored.Get(), "VideoParams")->HasStaticContainer());
    EXPECT_EQ(FieldKey::FindSubtree(OldSF::SourceMediaInfoKeys::AudioParams, *stored),
              nullptr);                                       // not created
    OldSF::SourceMediaInfoEditorBase::BindSchema(nullptr, 8); // a null node is left alone

    NodePtr flat = ParseEntry("SourceMediaInfo = { BasicParams = { FileType = 65538; }; }");
    // Without flag 8 the binding stops at the node, so the stored BasicParams child stays unbound.
    OldSF::SourceMediaInfoEditorBase::BindSchema(flat->AsMultiNode(), 0);
    EXPECT_TRUE(flat->AsMultiNode()->HasStaticContainer());
    EXPECT_FALSE(ChildOf(flat.Get(), "BasicParams")->HasStaticContainer());
}

TEST(LegacyProjectEntries, WronglyTypedValuesRaiseTheTreeErrors) {
    NodePtr stored = ParseEntry(R"(SF = { SFType = "three"; })");
    OldSF::SFEditor entry(EditorLocator{stored->AsMultiNode(), nullptr, AVUndoAccessor(), nullptr});
    // The wrong type goes unnoticed while the editor is built and raises the error only when the
    // value is read.
    EXPECT_EQ(testsupport::Raised([&] { entry.GetSFType(); }), "bad_cast");
    // An editor without a node must fail too, but which error it raises is left open.
    EXPECT_NE(testsupport::Raised([&] { OldSF::SFEditor().GetSFType(); }), "no error");
}

class LegacySameFolder : public filespectest::FileSpecDrive {};

TEST_F(LegacySameFolder, ComparesParentPathsAsText) {
    // Only the folders are created; none of the files named in the cases exists as far as this
    // test is concerned. The nested folder makes the case of a parent and its subfolder possible.
    for (const char* folder : {"one", "two", "one/sub"}) std::filesystem::create_directories(Host() / folder);
    struct FolderCase {
        const char* a;
        const char* b;
        bool same;
    };
    // Only the direct parent counts: T:\one and T:\one\sub differ although one contains the other.
    // Equal file names in different folders do not match, and a path matches itself.
    const FolderCase cases[] = {
        {"T:\\one\\a.mpg", "T:\\one\\b.wav", true},
        {"T:\\one\\a.mpg", "T:\\two\\a.mpg", false},
        {"T:\\one\\a.mpg", "T:\\one\\sub\\a.mpg", false},
        {"T:\\one\\a.mpg", "T:\\one\\a.mpg", true},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " " + c.b);
        EXPECT_EQ(IsSameFolder(FileSpec(c.a), FileSpec(c.b)), c.same);
    }
}

} // namespace legacy_entries_test
