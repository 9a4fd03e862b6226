// Track editor: keyword codes of the track and decode types, and the way up to the program chain.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <typeinfo>

#include "PgcTestSupport.h"
#include "dvd/model/SmallEditors.h"
#include "dvd/model/TextDataEditor.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/vocabulary/TrackKeys.h"

using namespace pgctest;

namespace {

// A plain track (its program chain is plain, so the list hands out plain tracks).
TrackEditor PlainTrack(PgcDocument& doc) {
    // Inserts at position 0 of the document's track list and returns an editor for the new track,
    // so the tests below start from a track on which neither keyword has been set.
    return doc.Tracks().InsertNewAt(0);
}

} // namespace

// The two keywords have different defaults. An unset track type reads as the empty text and still
// gives code 0, while an unset decode type reads as the text "NONE" with code 3. The tables below
// depend on this difference.
TEST(TrackEditorCodes, FreshTrackReadsNoneForBothKeywords) {
    PgcDocument doc;
    const TrackEditor track = PlainTrack(doc);
    EXPECT_EQ(track.GetTrackTypeCode(), 0);
    EXPECT_EQ(track.GetDecodeTypeCode(), 3);
    EXPECT_EQ(track.GetTrackType(), "");
    EXPECT_EQ(track.GetDecodeType(), "NONE");
}

// Each row stores a code, or a keyword as the file holds it, and reads both forms back.
TEST(TrackEditorCodes, TrackTypeTable) {
    struct Row {
        // Ignored when `keyword` is given, apart from the trace text.
        int32_t code;           // set with SetTrackTypeCode unless `keyword` is given
        const char* keyword;    // stored through SetTrackType instead
        bool stored;            // a "trackType" child remains in the plain node
        const char* storedText; // GetTrackType
        int32_t readCode;       // GetTrackTypeCode
    };
    // Code 0 is stored as "NONE" because that text differs from the empty default. Codes 9 and -1
    // have no keyword, so they turn into the empty text, which is the default, and the child goes
    // away. A keyword set as text is kept letter for letter, but the lookup is case-sensitive:
    // "video" stays "video" and reads as code 0, not 1.
    const Row rows[] = {
        {1, nullptr, true, "VIDEO", 1},
        {2, nullptr, true, "AUDIO", 2},
        {3, nullptr, true, "SUBPICTURE", 3},
        {4, nullptr, true, "HILITE", 4},
        {5, nullptr, true, "BITRATE", 5},
        {6, nullptr, true, "TIMELINEVIDEO", 6},
        {7, nullptr, true, "TIMELINEAUDIO", 7},
        {0, nullptr, true, "NONE", 0},
        {9, nullptr, false, "", 0},
        {-1, nullptr, false, "", 0},
        {0, "video", true, "video", 0},
        {0, "Subpicture", true, "Subpicture", 0},
    };
    for (const Row& row : rows) {
        PgcDocument doc;
        TrackEditor track = PlainTrack(doc);
        track.SetTrackTypeCode(1); // something stored before, so that a default must remove it
        if (row.keyword != nullptr) {
            track.SetTrackType(row.keyword);
        } else {
            track.SetTrackTypeCode(row.code);
        }
        SCOPED_TRACE(std::to_string(row.code) + (row.keyword ? std::string(" ") + row.keyword : ""));
        // Checks the node itself as well as the getters, because a removed child and a stored
        // default would read the same through GetTrackType.
        EXPECT_EQ(track.HasChild("trackType"), row.stored);
        EXPECT_EQ(track.GetTrackType(), row.storedText);
        EXPECT_EQ(track.GetTrackTypeCode(), row.readCode);
    }
}

// Mirrors the track type table, with the outcomes for default and unknown codes swapped. Here
// "NONE" is the default, so code 3 removes the child. The empty text made from 9 or -1 is not the
// default, so it stays stored and reads back as -1.
TEST(TrackEditorCodes, DecodeTypeTable) {
    struct Row {
        int32_t code;
        const char* keyword;
        bool stored;
        const char* storedText;
        int32_t readCode;
    };
    const Row rows[] = {
        {0, nullptr, true, "PANSCAN", 0}, {1, nullptr, true, "WIDE", 1}, {2, nullptr, true, "LETTERBOX", 2},
        {3, nullptr, false, "NONE", 3}, // the default: removed
        {9, nullptr, true, "", -1},       {-1, nullptr, true, "", -1},   {0, "wide", true, "wide", -1},
    };
    for (const Row& row : rows) {
        PgcDocument doc;
        TrackEditor track = PlainTrack(doc);
        // Stores "WIDE" first, so the row for code 3 shows a removal and not just a child that was
        // never there.
        track.SetDecodeTypeCode(1);
        if (row.keyword != nullptr) {
            track.SetDecodeType(row.keyword);
        } else {
            track.SetDecodeTypeCode(row.code);
        }
        SCOPED_TRACE(std::to_string(row.code) + (row.keyword ? std::string(" ") + row.keyword : ""));
        EXPECT_EQ(track.HasChild("decodeType"), row.stored);
        EXPECT_EQ(track.GetDecodeType(), row.storedText);
        EXPECT_EQ(track.GetDecodeTypeCode(), row.readCode);
    }
}

// The lookups are static and need no node. A code outside the table gives the empty text in both
// tables, but an unknown keyword gives 0 for track types and -1 for decode types. The match is
// exact: the trailing blank in "NONE " is enough to miss code 3.
TEST(TrackEditorCodes, TableLookupsWithoutEditor) {
    EXPECT_EQ(TrackEditor::TrackTypeText(3), "SUBPICTURE");
    EXPECT_EQ(TrackEditor::TrackTypeText(8), "");
    EXPECT_EQ(TrackEditor::TrackTypeCode("HILITE"), 4);
    EXPECT_EQ(TrackEditor::TrackTypeCode(""), 0);
    EXPECT_EQ(TrackEditor::DecodeTypeText(0), "PANSCAN");
    EXPECT_EQ(TrackEditor::DecodeTypeText(4), "");
    EXPECT_EQ(TrackEditor::DecodeTypeCode("LETTERBOX"), 2);
    EXPECT_EQ(TrackEditor::DecodeTypeCode("NONE "), -1);
}

TEST(TrackEditorCodes, UnboundTrackRaisesTheInvalidEditorError) {
    // A default-constructed editor has no node. Reading and writing both raise the error, so
    // neither falls back to a default value.
    const TrackEditor track;
    EXPECT_THROW((void)track.GetTrackTypeCode(), BadEditorExcept);
    TrackEditor unbound;
    EXPECT_THROW(unbound.SetDecodeTypeCode(1), BadEditorExcept);
    EXPECT_EQ(RaisedText<BadEditorExcept>([&] { track.CheckValid(); }),
              "Use of invalid editor : DravelCore::TrackEditorBase");
    // The class name is available without a node, and the error text above ends with the same
    // name.
    EXPECT_STREQ(track.GetClassName(), "DravelCore::TrackEditorBase");
}

// The way up goes from the track to its list and from there to the program chain. IsSameNode
// compares the nodes below the editors, since the editor returned here need not be the object the
// document holds.
TEST(TrackEditorParent, TrackOfAProgramChainFindsIt) {
    PgcDocument doc;
    TrackArray tracks = doc.WithTracks({1, 2});
    const TrackEditor audio = tracks.GetAt(1);
    PGCEditor* pgc = audio.GetParentPGC();
    ASSERT_NE(pgc, nullptr);
    EXPECT_TRUE(pgc->IsSameNode(doc.pgc));
    EXPECT_EQ(audio.GetParentPGC(), pgc); // the parent's cache keeps one editor
}

// The list is a proper track list, but its parent is a node of another class. The search then ends
// with null for the list and for the track in it, without an exception.
TEST(TrackEditorParent, TrackListUnderAnotherClassGivesNull) {
    ForeignDocument doc;
    AVTreeArray* array = doc.root->AsTree()->NewChildArray("track");
    // The element class is handed over explicitly, which lets the list create tracks although it
    // hangs under a foreign root.
    TrackArray tracks(doc.On(array, &DravelCore::PGCKeys::trackElement));
    const TrackEditor track = tracks.AddTrack(1, true);
    EXPECT_EQ(tracks.GetParentPGC(), nullptr);
    EXPECT_EQ(track.GetParentPGC(), nullptr);
}

// The track node sits directly in a tree, so the step from the track to its list already fails.
// That is a bad_cast, unlike the null result for a proper list under a foreign parent.
TEST(TrackEditorParent, TrackOutsideATrackListRaisesBadCast) {
    ForeignDocument doc;
    AVTree* loose = doc.root->AsTree()->NewChildTree("trk1");
    const TrackEditor track(doc.On(loose));
    EXPECT_THROW((void)track.GetParentPGC(), std::bad_cast);
}

TEST(TrackEditorParent, TrackListWithoutParentRaisesNoParent) {
    NodePtr array(new AVTreeArray(InternName("track")));
    // No document helper is built in this test, so the prototypes are registered by a direct call
    // before the list editor is made.
    PGCEditor::RegisterPrototypes();
    // The locator is built from pointers taken from `array`. That variable is declared first and
    // so is destroyed after the editor.
    const TrackArray tracks(EditorLocator{array->AsMultiNode(), array->AsMultiNode(), AVUndoAccessor(),
                                          &DravelCore::PGCKeys::trackElement});
    EXPECT_EQ(RaisedText<std::runtime_error>([&] { (void)tracks.GetParentPGC(); }), "Tree has no parent.");
}

// Elements appended without a name get one from their list: the first audio channel is
// "AAudioChannel" and the first text unit is "Atd".
TEST(TrackEditorChildren, AudioChannelAndTextDataListsAndTheirPrototypes) {
    PgcDocument doc;
    TrackEditor track = doc.Tracks().AddTrack(2, true);
    AudioChannelArray channels = track.GetAudioChannelsArray();
    channels.Append();
    EXPECT_EQ(channels.GetChildCount(), 1u);
    EXPECT_EQ(channels.GetAt(0).GetName(), "AAudioChannel");
    TextDataArray units = track.GetTXTDT_LUArray();
    units.Append();
    EXPECT_EQ(units.GetAt(0).GetName(), "Atd");

    const SchemaClass& schema = DravelCore::TrackEditorBase::kSchema;
    EXPECT_NE(schema.FindEditor("AudioChannels"), nullptr);
    // Below a list head the element name is free: "x" is no existing child, yet it resolves to the
    // channel prototype, and the path can continue from there into the channel's own text list.
    EXPECT_NE(dynamic_cast<AudioChannelEditor*>(schema.FindEditor("AudioChannels/x")), nullptr);
    EXPECT_NE(schema.FindEditor("AudioChannels/x/TXTDT_LU"), nullptr);
    EXPECT_NE(schema.FindEditor("TXTDT_LU"), nullptr);
    EXPECT_NE(dynamic_cast<TextDataEditor*>(schema.FindEditor("TXTDT_LU/Atd")), nullptr);
    for (const char* path : {"Effect", "TextOverlay", "Transition", "stream"}) {
        EXPECT_EQ(schema.FindEditor(path), nullptr) << path;
    }
}
