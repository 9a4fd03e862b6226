// Tests of the stream attribute editors: stream records by index, resizing and its limit, new records under
// bound and plain blocks, the factory paths.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "dvd/model/StreamAttributeEditors.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/tree/AVTree.h"
#include "dvd/vocabulary/StreamAttributeKeys.h"

namespace {

// A stream attributes node as a project file holds it, below a plain document root "doc" (which
// keeps the unique-name counters), bound as a read project is (flags 10) or left plain; edits are
// logged.
struct StreamAttrDocument {
    NodePtr tree;
    // The tree and the undo log are owned here, while node below is a bare pointer into tree and
    // the editor works on both, so none of them may be used after this struct is gone.
    NodePtr undo{new AVTree(InternName("undo"))};
    AVTreeMultiNode* node = nullptr;
    StreamAttributesEditor attributes;

    explicit StreamAttrDocument(const std::string& text, bool bound)
        : tree(roottest::ParseTree("doc = { " + text + " }")) {
        roottest::EnsurePrototypes();
        // Takes the first child of "doc", so the text handed in has to begin with the stream
        // attributes node itself; each test calls that node "SA".
        node = tree->AsMultiNode()->At(0u).AsMultiNode();
        // Binding comes before the editor is made and before a test asks for a block, so blocks
        // and records are reached through a node already in its final form, bound or plain.
        if (bound) DravelCore::StreamAttributesEditorBase::kSchema.BindSchema(node, 10);
        attributes = StreamAttributesEditor(
            EditorLocator{node, tree->AsMultiNode(), AVUndoAccessor(undo.Get()), nullptr});
    }
};

struct Values {
    uint32_t type, code, extension;
    bool operator==(const Values& o) const {
        return type == o.type && code == o.code && extension == o.extension;
    }
};

// The getter hands its result back through three reference parameters. What it throws passes
// straight through this helper, which the tests of indexes past the last record depend on.
Values StreamValues(AudioSPUAttributeEditor& block, uint32_t index) {
    Values v{};
    block.GetStreamAttributes(index, v.type, v.code, v.extension);
    return v;
}

// The dynamic class of the editor; "null" for none.
std::string ClassOf(const EditorBase* editor) {
    // The null case has to be split off first, because typeid on a dereferenced null pointer to a
    // polymorphic class throws std::bad_typeid. The names differ between compilers, so callers
    // compare with typeid(X).name() and not with a literal.
    return editor == nullptr ? "null" : typeid(*editor).name();
}

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the same
// namespace as Values.
void PrintTo(const Values& v, std::ostream* out) {
    *out << "(" << v.type << ", " << v.code << ", " << v.extension << ")";
}

} // namespace

TEST(StreamAttrResize, GrowsShrinksAndKeepsRecordsBelowTheCount) {
    struct Row {
        const char* subpicture; // the "Subpicture" child's text
        uint32_t had;           // records before
        uint32_t n;
        uint32_t records;
        Values first; // record 0 afterwards
    };
    // In the second row three records shrink to one: Aattr keeps type 1 and code 25966, and its
    // extension, which was not stored, reads 0. The last row has no streamCount but one record,
    // and grows to 32, the largest size accepted, so records 1 to 31 are the appended ones.
    const Row rows[] = {
        {"Subpicture = { }", 0, 3, 3, {0, 0, 0}},
        {"Subpicture = { streamCount = 3; Streams = [ Aattr = { type = 1; specificCode = 25966 }, "
         "Battr = { type = 2 }, Cattr = { type = 3 } ] }",
         3,
         1,
         1,
         {1, 25966, 0}},
        {"Subpicture = { streamCount = 2; Streams = [ Aattr = { specificCodeExtension = 9 }, Battr = { } ] }",
         2,
         2,
         2,
         {0, 0, 9}},
        {"Subpicture = { streamCount = 2; Streams = [ Aattr = { type = 1 }, Battr = { } ] }", 2, 0, 0, {}},
        {"Subpicture = { Streams = [ Aattr = { type = 1 } ] }", 1, 32, 32, {1, 0, 0}},
    };
    for (const bool bound : {false, true}) {
        for (const Row& row : rows) {
            StreamAttrDocument doc(std::string("SA = { ") + row.subpicture + " }", bound);
            AudioSPUAttributeEditor block = doc.attributes.GetSubpicture();
            block.ResizeStreams(row.n);
            SCOPED_TRACE(std::string(row.subpicture) + (bound ? " bound" : " plain"));
            EXPECT_EQ(block.GetStreamCount(), row.n);
            // This has to stop the test on a mismatch, because the reads below index the records
            // and would raise for one that is not there.
            ASSERT_EQ(block.GetStreams().GetChildCount(), row.records);
            // An emptied list has no record 0 to compare, and reading it would raise the editor
            // error.
            if (row.records == 0) continue;
            EXPECT_EQ(StreamValues(block, 0), row.first);
            // Appended records hold the defaults.
            for (uint32_t i = row.had; i < row.records; ++i)
                EXPECT_EQ(StreamValues(block, i), (Values{0, 0, 0})) << i;
        }
    }
}

TEST(StreamAttrResize, TwoToTwoOnlyRewritesTheCount) {
    // The stored count of 5 disagrees with the two records. Resizing to 2 goes by the records, so
    // neither is dropped or added, and streamCount is corrected from 5 to 2.
    StreamAttrDocument doc(
        "SA = { Audio = { streamCount = 5; Streams = [ Aattr = { type = 1 }, Battr = { type = 2 } ] } }",
        true);
    AudioSPUAttributeEditor block = doc.attributes.GetAudio();
    const AVTreeMultiNode* first = block.GetStreams().GetAt(0).GetNode();
    block.ResizeStreams(2);
    EXPECT_EQ(block.GetStreamCount(), 2u);
    EXPECT_EQ(block.GetStreams().GetChildCount(), 2u);
    EXPECT_EQ(block.GetStreams().GetAt(0).GetNode(), first); // the same record, not a new one
    EXPECT_EQ(StreamValues(block, 1), (Values{2, 0, 0}));
}

TEST(StreamAttrResize, CountsAboveThirtyTwoAreRefusedChangingNothing) {
    // 33 is the first size past the limit. The two large values are negative when taken as signed
    // 32-bit numbers (0xFFFFFFFF is -1), so a signed comparison with 32 would let them through.
    for (const uint32_t n : {33u, 4000000000u, 0xFFFFFFFFu}) {
        StreamAttrDocument doc(
            "SA = { Subpicture = { streamCount = 1; Streams = [ Aattr = { type = 3 } ] } }", true);
        AudioSPUAttributeEditor block = doc.attributes.GetSubpicture();
        // The whole document is compared as text, so a refused call that had already changed the
        // count or appended a record would show up here.
        const std::string before = roottest::TreeText(*doc.tree);
        EXPECT_EQ(testsupport::Raised([&] { block.ResizeStreams(n); }), "KV_X EDer -53000") << n;
        EXPECT_EQ(roottest::TreeText(*doc.tree), before) << n;
    }
    // The size 1 is within the limit, so the error comes from the editor having no node, and it
    // names the editor's schema class.
    AudioSPUAttributeEditor unbound;
    EXPECT_EQ(testsupport::Raised([&] { unbound.ResizeStreams(1); }),
              "Use of invalid editor : DravelCore::AudioSPUAttributeEditorBase");
}

TEST(StreamAttrValues, StreamOneSetReadsBackAndStreamZeroIsUntouched) {
    for (const bool bound : {false, true}) {
        StreamAttrDocument doc("SA = { Audio = { streamCount = 2; Streams = [ Aattr = { type = 1; "
                               "specificCode = 28261; specificCodeExtension = 1 }, Battr = { } ] } }",
                               bound);
        AudioSPUAttributeEditor audio;
        // This overload fills an editor the caller already has; the other tests use the one that
        // returns the block by value.
        doc.attributes.GetAudio(audio);
        audio.SetStreamAttributes(1, 2, 3, 4);
        EXPECT_EQ(StreamValues(audio, 1), (Values{2, 3, 4})) << bound;
        EXPECT_EQ(StreamValues(audio, 0), (Values{1, 28261, 1})) << bound;
        // The same record is read again through its own editor, which shows that the block's
        // setter stored each number under the key the record editor reads.
        StreamAttributeEditor record = audio.GetStreams().GetAt(1);
        EXPECT_EQ(record.GetType(), 2u);
        EXPECT_EQ(record.GetSpecificCode(), 3u);
        EXPECT_EQ(record.GetSpecificCodeExtension(), 4u);
    }
}

TEST(StreamAttrValues, AStreamCountBeyondTheRecordsNeverReachesPastThem) {
    // The file says 32 streams but holds two records.
    StreamAttrDocument doc(
        "SA = { Subpicture = { streamCount = 32; Streams = [ Aattr = { type = 1 }, Battr = { } ] } }", true);
    AudioSPUAttributeEditor block = doc.attributes.GetSubpicture();
    // The count is the stored number as it stands, not the number of records, so a loop that runs
    // to GetStreamCount can step past the list.
    EXPECT_EQ(block.GetStreamCount(), 32u);
    EXPECT_EQ(StreamValues(block, 1), (Values{0, 0, 0}));
    // Index 2 is the first one past the two records, and 31 is still below the stored count of 32.
    // Both fail alike, so the records decide the range and not the count.
    for (const uint32_t index : {2u, 31u, 0xFFFFFFFFu}) {
        EXPECT_EQ(testsupport::Raised([&] { StreamValues(block, index); }),
                  "Use of invalid editor : Not multi-node in container.")
            << index;
        EXPECT_EQ(testsupport::Raised([&] { block.SetStreamAttributes(index, 1, 1, 1); }),
                  "Use of invalid editor : Not multi-node in container.")
            << index;
    }
    // The refused writes have not added records to make room for the index.
    EXPECT_EQ(block.GetStreams().GetChildCount(), 2u);
}

TEST(StreamAttrValues, MissingBlocksReadZeroAfterTheGetterMadeThem) {
    StreamAttrDocument doc("SA = { }", true);
    EXPECT_EQ(doc.attributes.GetAudio().GetStreamCount(), 0u);
    EXPECT_EQ(doc.attributes.GetSubpicture().GetStreams().GetChildCount(), 0u);
    EXPECT_TRUE(doc.node->HasStaticContainer());
}

TEST(StreamAttrArray, NewRecordsAreBoundUnderABoundBlockAndPlainOtherwise) {
    for (const bool bound : {false, true}) {
        StreamAttrDocument doc("SA = { Audio = { } }", bound);
        StreamAttributeArray streams = doc.attributes.GetAudio().GetStreams();
        StreamAttributeEditor inserted = streams.InsertAt(0);
        StreamAttributeEditor appended = streams.Append();
        for (const StreamAttributeEditor* record : {&inserted, &appended}) {
            EXPECT_EQ(record->GetNode()->HasStaticContainer(), bound);
            // Starting at 9 makes sure that the zeros compared below were written by GetAttributes
            // and are not left over from the initialisation.
            uint32_t type = 9, code = 9, extension = 9;
            record->GetAttributes(type, code, extension);
            EXPECT_EQ((Values{type, code, extension}), (Values{0, 0, 0}));
        }
        // Names are given out in order of creation: the insert came first and took "Aattr", the
        // append came second and took "Battr".
        EXPECT_EQ(streams.GetAt(0).GetName(), "Aattr");
        EXPECT_EQ(streams.GetAt(1).GetName(), "Battr");
        // A plain record binds itself on request.
        if (!bound) {
            inserted.BindNode(0);
            EXPECT_TRUE(inserted.GetNode()->HasStaticContainer());
        }
    }
}

TEST(StreamAttrArray, FactoryPathsAndCloneClass) {
    roottest::EnsurePrototypes();
    const SchemaClass& schema = DravelCore::StreamAttributesEditorBase::kSchema;
    const EditorBase* list = schema.FindEditor("Subpicture/Streams");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(typeid(*list), typeid(StreamAttributeArray));
    // The list node's prototype also knows the class of its elements, and it has to be the very
    // object the key table declares, hence the comparison of addresses.
    EXPECT_EQ(dynamic_cast<const EditorContainerBase*>(list)->GetElementClass(),
              &DravelCore::AudioSPUAttributeKeys::StreamsElement);
    EXPECT_EQ(ClassOf(schema.FindEditor("Audio/Streams")), typeid(StreamAttributeArray).name());
    EXPECT_EQ(schema.FindEditor("Video/Streams"), nullptr);
    // An empty path stands for the schema's own prototype, not for a missing child.
    const EditorBase* root = schema.FindEditor("");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(typeid(*root), typeid(StreamAttributesEditor));
    EXPECT_EQ(ClassOf(schema.FindEditor("Video")), typeid(VideoAttributeEditor).name());

    const StreamAttributeArray streams;
    std::unique_ptr<EditorBase> clone(streams.Clone());
    EXPECT_EQ(ClassOf(clone.get()), typeid(StreamAttributeArray).name());
}

TEST(StreamAttrBinding, FlagEightBindsTheRecordsOfBothBlocks) {
    // The fixture binds with 10, which is 8 + 2, so flag 8 is set. The records are in the text
    // before the binding, so it is the binding that has to reach them, not a later insert or
    // append.
    StreamAttrDocument doc(
        "SA = { Audio = { Streams = [ Aattr = { } ] }; Subpicture = { Streams = [ Aattr = { }, "
        "Battr = { } ] } }",
        true);
    for (AudioSPUAttributeEditor block : {doc.attributes.GetAudio(), doc.attributes.GetSubpicture()}) {
        for (const StreamAttributeEditor record : block.GetStreams())
            EXPECT_TRUE(record.GetNode()->HasStaticContainer()) << record.GetName();
    }
}
