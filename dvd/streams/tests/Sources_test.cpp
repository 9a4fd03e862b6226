// Sources: tapes of a session's tape list as time ranges, their numbering, and the source record.
#include <gtest/gtest.h>

#include <array>

#include "dvd/schemas/stream/StreamRecordSchemas.h"
#include "dvd/streams/DVDBaseSession.h"
#include "dvd/streams/Sources.h"
#include "dvd/streams/tests/StreamTestSupport.h"
#include "dvd/tree/AVTree.h"

namespace sources_test {

// Builds tape lists from literal time codes and checks the sources that BuildSourceList and the
// SourceList constructor make of them. Tapes writes names, start and end codes into a summary's
// tape list through the two writers; the list then becomes EncoderTapeSource objects with times in
// seconds. One test reaches the same list through a session, which has none until it is opened.
// The last test leaves the list out and writes a single source into a tree. Refusals are compared
// as text: error domain and code, or the exception's name.
class Sources : public streamobj::FilesTest {};

// Writes the tape keys that the schema has no setters for.
struct TapeWriter : Stream::TapeEditor {
    // The copied editor still writes to the tape it was copied from: Tapes drops its writers at
    // once, and the values are there when the list is read later.
    explicit TapeWriter(const Stream::TapeEditor& tape) : Stream::TapeEditor(tape) {}
    // Time codes are stored as plain strings without a check, so a malformed one gets into the
    // list and is refused only when sources are built from it.
    void Set(const AVTreeKey& key, const std::string& value) {
        SetField<StdFieldEditor<std::string>>(key, value);
    }
};
struct TapeListWriter : Stream::TapeListEditor {
    explicit TapeListWriter(const Stream::TapeListEditor& list) : Stream::TapeListEditor(list) {}
    void SetFormat(uint32_t value) {
        SetField<StdFieldEditor<uint32_t>>(Stream::TapeListKeys::TCFormat, value);
    }
};

// A tape list in PAL time codes (25 frames per second) with the given tapes.
struct Tapes {
    // Declared before list, so it is built first and destroyed last; the constructor fills list
    // from its editor.
    streamobj::Summary summary;
    Stream::TapeListEditor list;
    // Empty braces, as in "Tapes none{}", also arrive here, since there is no default constructor.
    // The result is a list with its format set and no tapes.
    Tapes(std::initializer_list<std::array<const char*, 3>> tapes) {
        summary.editor.GetTapeList(list);
        TapeListWriter(list).SetFormat(6);
        for (const auto& [name, start, end] : tapes) {
            TapeWriter tape(list.GetTapes().AppendNew());
            tape.Set(Stream::TapeKeys::TapeName, name);
            tape.Set(Stream::TapeKeys::TapeStart, start);
            tape.Set(Stream::TapeKeys::TapeEnd, end);
        }
    }
};

TEST_F(Sources, TapesBecomeNumberedEncoderSourcesWithTheirDurations) {
    Tapes tapes{{"A", "00:00:00:00", "00:00:10:00"}, {"B", "00:01:00:00", "00:01:30:00"}};
    SourceList list(tapes.list, kSourceKindEncoderTape);
    ASSERT_EQ(list.GetCount(), 2u);
    // Durations are end minus start: 10 - 0 and 90 - 60. The total further down is their sum, 40,
    // and not the span from 0 to 90, so the gap between the tapes does not count.
    EXPECT_DOUBLE_EQ(list.GetAt(0).GetDuration(), 10.0);
    EXPECT_DOUBLE_EQ(list.GetAt(1).GetDuration(), 30.0);
    EXPECT_DOUBLE_EQ(list.GetAt(1).GetStreamStart(), 60.0);
    EXPECT_DOUBLE_EQ(list.GetAt(1).GetSourceStart(), 60.0);
    EXPECT_EQ(list.GetAt(1).GetName(), "B");
    EXPECT_EQ(list.GetAt(1).GetType(), 3u);
    EXPECT_EQ(list.GetAt(1).GetTCMode(), 6u);
    // A cast to a reference throws std::bad_cast on another class, so this line also checks which
    // class the list built. Indexes start at 1, one more than the position given to GetAt.
    auto& second = dynamic_cast<EncoderTapeSource&>(list.GetAt(1));
    EXPECT_EQ(dynamic_cast<EncoderTapeSource&>(list.GetAt(0)).GetIndex(), 1);
    EXPECT_EQ(second.GetIndex(), 2);
    EXPECT_EQ(second.GetMovieTCMode(), 1); // PAL
    EXPECT_DOUBLE_EQ(second.GetEndTime().GetSeconds(), 90.0);
    EXPECT_DOUBLE_EQ(list.GetTotalDuration(), 40.0);
    EXPECT_TRUE(list.GetAt(0).StartsBefore(list.GetAt(1)));
    EXPECT_FALSE(list.GetAt(1).StartsBefore(list.GetAt(0)));

    // Appending keeps the sources and numbers them together with the new ones.
    BuildSourceList(list, tapes.list, kSourceKindEncoderTape, true);
    ASSERT_EQ(list.GetCount(), 4u);
    // The same two tapes are added again without merging duplicates. The old sources have 1 and 2,
    // so the last new one is 4, and the total doubles from 40 to 80.
    EXPECT_EQ(dynamic_cast<EncoderTapeSource&>(list.GetAt(3)).GetIndex(), 4);
    EXPECT_DOUBLE_EQ(list.GetTotalDuration(), 80.0);
}

TEST_F(Sources, OtherKindsAndBadTimeCodesAreRefused) {
    Tapes none{};
    SourceList empty(none.list, kSourceKindTape); // nothing to number: no error
    EXPECT_EQ(empty.GetCount(), 0u);
    EXPECT_DOUBLE_EQ(empty.GetTotalDuration(), 0.0);

    Tapes one{{"A", "00:00:00:00", "00:00:10:00"}};
    SourceList list;
    // This kind passed above with an empty list; with one tape in the list it is refused. The next
    // kind, 2, is refused with an error of another domain.
    EXPECT_EQ(testsupport::Raised([&] { BuildSourceList(list, one.list, kSourceKindTape, false); }),
              "KV_X KVer 1");
    EXPECT_EQ(testsupport::Raised([&] { BuildSourceList(list, one.list, 2, false); }), "KV_X DVer -26003");

    Tapes bad{{"A", "1:2:3:4:5:6", "00:00:10:00"}};
    // The kind is the accepted one here, so the error comes from the start code, which has six
    // fields where the others have four.
    EXPECT_EQ(testsupport::Raised([&] { BuildSourceList(list, bad.list, kSourceKindEncoderTape, false); }),
              "KV_X DVer -4804");
}

TEST_F(Sources, TheSessionBuildsItsListOnceFromTheLoadedFile) {
    Tapes tapes{{"A", "00:00:00:00", "00:00:10:00"}};
    tapes.summary.AddStream(1, 0x10002); // a session with streams keeps its tape list
    auto session = streamobj::MakeSession(tapes.summary, Folder());
    EXPECT_EQ(session->GetSourceList(), nullptr); // nothing loaded
    session->Open(FileSpec(File("tape.ses")));
    SourceList* list = session->GetSourceList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetCount(), 1u);
    // The same pointer comes back, so a second call hands out the existing list instead of
    // building another.
    EXPECT_EQ(session->GetSourceList(), list);
}

TEST_F(Sources, WrittenRecordsHaveEveryKeyAndRefuseChildrenOfAnotherClass) {
    EncoderTapeSource source("Tape 1", 60.0, 60.0, 30.0, 6);
    NodePtr node(new AVTree(InternName("source")));
    AVTreeMultiNode& tree = *node->AsMultiNode();
    source.WriteTo(tree);
    auto text = [&](const char* key) { return tree.GetChild(key).GetString(); };
    auto number = [&](const char* key) { return tree.GetChild(key).GetFloat(); };
    auto integer = [&](const char* key) { return tree.GetChild(key).GetInt(); };
    EXPECT_EQ(text("Name"), "Tape 1");
    EXPECT_EQ(number("StreamStart"), 60.0);
    EXPECT_EQ(number("SourceStart"), 60.0);
    EXPECT_EQ(number("Duration"), 30.0);
    EXPECT_EQ(integer("TCMode"), 6u);
    EXPECT_EQ(integer("Type"), 3u);
    EXPECT_EQ(integer("Version"), 1u);
    EXPECT_EQ(integer("CompatibleVersion"), 1u);
    // Looks at how the leaf is stored, not just at the number that GetInt returns.
    EXPECT_EQ(tree.GetChild("Type").GetStorageClass(), StorageClass::Int);
    source.WriteTo(tree); // existing leaves are replaced
    // Eight is the number of keys read above. A second write that appended would give sixteen, and
    // a key not checked here would also raise the count.
    EXPECT_EQ(tree.ChildCount(), 8u);

    // Name must be a string leaf. An existing integer leaf, and below it a subtree, makes the
    // write throw instead of being replaced like a leaf of the right class.
    NodePtr wrongLeaf = roottest::ParseTree("source = { Name = 5; }");
    EXPECT_EQ(testsupport::Raised([&] { source.WriteTo(*wrongLeaf->AsMultiNode()); }), "bad_cast");
    NodePtr wrongTree = roottest::ParseTree("source = { Name = { x = 1; }; }");
    EXPECT_EQ(testsupport::Raised([&] { source.WriteTo(*wrongTree->AsMultiNode()); }), "bad_cast");
}

} // namespace sources_test
