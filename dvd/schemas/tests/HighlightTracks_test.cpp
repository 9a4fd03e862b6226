// Highlight parameters and tracks: the first entry, lookup by time in list order, binding and registration.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <string>
#include <vector>

#include "dvd/schemas/stream/HighlightTracks.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/undo/UndoLog.h"

namespace highlight_tracks_test {

using Stream::hli_infoEditor;
using Stream::HLIEditor;
using Stream::HLIParamsEditor;
using Stream::HLITracksEditor;

// Drives highlight tracks through their editors on an in-memory document, with the parameters node
// either left dynamic or bound to its schema keys, so both storage forms must give the same
// answers. A fixture test takes a new parameters node, fills its track through the track editor,
// then asks the parameters editor for a highlight and checks which entry came back. Entries are
// kept in list order, and that order decides lookups by time. Nodes made in one test share one
// root and one undo log. The two schema tests at the end do without the fixture.
template <class F> std::string TrackRaised(F&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

// Comparisons with a NaN through <, <=, >, >= or == are false, so the lookup table uses it both as
// probe and as stored time.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A document root with an undo log and an "HLIParams" node below it, dynamic or bound to its keys.
class HighlightTrackDoc : public ::testing::TestWithParam<bool> {
protected:
    AVTreeMultiNode* Root() const { return root->AsMultiNode(); }
    // The counter gives the nodes of one test different names, "HLIParams0" then "HLIParams1", so
    // several can sit under the same root.
    HLIParamsEditor NewParams() {
        const std::string name = "HLIParams" + std::to_string(made++);
        AVTreeMultiNode* node = Root()->AddChild(new AVTree(InternName(name.c_str()))).AsMultiNode();
        // The node is bound while still empty. What the editors create below it later comes out
        // bound too, which the HasStaticContainer check on a new highlight relies on.
        if (GetParam()) Stream::HLIParamsEditorBase::kSchema.BindSchema(node, 0);
        return HLIParamsEditor(EditorLocator{node, Root(), accessor, nullptr});
    }
    static HLITracksEditor Tracks(HLIParamsEditor& params) {
        HLITracksEditor tracks;
        return params.GetHLITracks(tracks);
    }
    // Entries with the stored times given, in this order ("time" has no setter: generic access).
    static void AddEntries(HLIParamsEditor& params, const std::vector<double>& times) {
        // Appending keeps the caller's order, so {10.0, 5.0} is stored unsorted. AppendHLInfo
        // binds the local entry editor to the new node, and the time is then written there.
        HLITracksEditor tracks = Tracks(params);
        for (const double t : times) {
            hli_infoEditor entry;
            tracks.AppendHLInfo(entry);
            StdFieldEditor<double>(entry, Stream::hli_infoKeys::time).Set(t);
        }
    }
    // The index of the entry whose "data" the highlight is bound to; -1 when unbound.
    static int32_t EntryIndexOf(HLIParamsEditor& params, const HLIEditor& highlight) {
        // Two negative answers are kept apart: -1 means the editor is unbound, -2 that it is bound
        // to a node which no entry of this track owns. A lookup that binds the wrong node
        // therefore cannot pass for "not found".
        if (!highlight.IsValid()) return -1;
        HLITracksEditor tracks = Tracks(params);
        for (uint32_t i = 0; i < tracks.GetHLInfoCount(); ++i) {
            hli_infoEditor entry;
            HLIEditor data;
            // Node identity is compared, not content, because entries made by AddEntries differ
            // only in their time and their highlights would look equal.
            if (tracks.GetHLInfoAt(i, entry).GetData(data).IsSameNode(highlight))
                return static_cast<int32_t>(i);
        }
        return -2;
    }
    uint32_t ChangeCount() const { return accessor.GetLog().Changes().Count(); }

    uint32_t made = 0;
    NodePtr root{new AVTree(InternName("StreamFile"))};
    // Must stay declared before the accessor, which is built from this node. Members are
    // constructed in declaration order and destroyed in reverse.
    NodePtr undoRoot{new AVTree(InternName("Undo"))};
    AVUndoAccessor accessor{undoRoot.Get()};
};

INSTANTIATE_TEST_SUITE_P(DynamicAndBound, HighlightTrackDoc, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Bound" : "Dynamic");
                         });

TEST_P(HighlightTrackDoc, GetHLIMakesOneEntryAtZeroAndReusesIt) {
    HLIParamsEditor params = NewParams();
    EXPECT_EQ(Tracks(params).GetHLInfoCount(), 0u);
    HLIEditor first;
    params.GetHLI(first);
    ASSERT_TRUE(first.IsValid());
    HLITracksEditor tracks = Tracks(params);
    ASSERT_EQ(tracks.GetHLInfoCount(), 1u);
    hli_infoEditor entry;
    // This call also binds the entry editor, which the name check below and the identity check at
    // the end of the test depend on.
    EXPECT_EQ(tracks.GetHLInfoAt(0, entry).GetTime(), 0.0);
    EXPECT_EQ(entry.EditorBase::GetName(), "Ahli_info");
    EXPECT_EQ(first.GetNButtonGroups(), 1u);
    EXPECT_EQ(first.GetButtonCount(), 0u);
    EXPECT_EQ(first.GetDuration(), 0.0);
    // In a bound entry "data" is bound to the highlight's keys.
    EXPECT_EQ(first.GetNode()->HasStaticContainer(), GetParam());

    HLIEditor second;
    params.GetHLI(second);
    // The track editor fetched earlier still reads the live list: a second GetHLI finds the entry
    // at index 0 and adds none.
    EXPECT_EQ(tracks.GetHLInfoCount(), 1u);
    EXPECT_TRUE(second.IsSameNode(first));
    hli_infoEditor same;
    params.GetFirstHLInfo(same);
    EXPECT_TRUE(same.IsSameNode(entry));
}

TEST_P(HighlightTrackDoc, SetHLIReplacesTheFirstEntrysHighlight) {
    HLIParamsEditor params = NewParams();
    HLIEditor stored;
    params.GetHLI(stored);
    stored.AddButton("Old");

    // A menu compiler's free-standing "HLI" tree.
    const NodePtr built(new AVTree(InternName("HLI")));
    // The locator has no root and an empty undo accessor, so SetHLI has to copy from a tree
    // outside the document into one inside it.
    HLIEditor menu(EditorLocator{built->AsMultiNode(), nullptr, AVUndoAccessor(), nullptr});
    menu.AddButton("Play");
    menu.AddButton("Stop");
    menu.SetDuration(-1.0);
    params.SetHLI(menu);

    EXPECT_EQ(Tracks(params).GetHLInfoCount(), 1u);
    HLIEditor read;
    params.GetHLI(read);
    // Two buttons, not three: the stored highlight is replaced as a whole and "Old" does not
    // survive beside the new ones.
    EXPECT_EQ(read.GetButtonCount(), 2u);
    EXPECT_EQ(read.GetDuration(), -1.0);
    EXPECT_EQ(read.GetButton(2, 1).EditorBase::GetName(), "Stop");
    // A copy: the menu's tree is not shared.
    menu.SetDuration(4.0);
    EXPECT_EQ(read.GetDuration(), -1.0);
    // SetHLI on an empty track makes the first entry.
    HLIParamsEditor fresh = NewParams();
    fresh.SetHLI(menu);
    EXPECT_EQ(Tracks(fresh).GetHLInfoCount(), 1u);
    // The same editor is bound anew, from the first node's highlight to the fresh one's. It reads
    // 4.0 because the menu's duration was changed before this second copy.
    fresh.GetHLI(read);
    EXPECT_EQ(read.GetDuration(), 4.0);
}

TEST_P(HighlightTrackDoc, SetHLIWithTheStoredHighlightItselfKeepsIt) {
    HLIParamsEditor params = NewParams();
    HLIEditor stored;
    params.GetHLI(stored);
    stored.AddButton("Keep");
    // Source and destination are the same node here. Emptying the destination before reading the
    // source would lose the "Keep" button.
    params.SetHLI(stored);
    HLIEditor read;
    params.GetHLI(read);
    EXPECT_EQ(read.GetButtonCount(), 1u);
    EXPECT_EQ(read.GetButton(1, 1).EditorBase::GetName(), "Keep");
}

struct FindCase {
    std::vector<double> times; // stored entry times, in list order
    double probe;
    int32_t found; // entry index, -1 for unbound
};

// An entry matches when the probe is no later than its time plus two tolerances, about 0.03337 s,
// so 0.0333 still finds an entry at 0.0 and 0.0334 does not. The scan stops at the first match:
// probe 7.0 takes index 0 in {10.0, 5.0}, but index 1 in {5.0, 10.0}, where 5.0 is already too
// early.
TEST_P(HighlightTrackDoc, FindHLIAtTakesTheFirstEntryNotEarlierInListOrder) {
    const FindCase cases[] = {
        {{0.0}, 0.0, 0},
        {{0.0}, 0.0333, 0},  // within two tolerances of 1001/60000 s
        {{0.0}, 0.0334, -1}, // beyond them
        {{0.0}, -5.0, 0},
        {{10.0, 5.0}, 4.0, 0}, // list order, not time order
        {{10.0, 5.0}, 7.0, 0},
        {{10.0, 5.0}, 10.0, 0},
        {{10.0, 5.0}, 11.0, -1},
        {{5.0, 10.0}, 7.0, 1},
        {{}, 0.0, -1},
        // Not-a-number: a probe matches nothing, a stored time is passed over.
        {{0.0, 4.0}, kNaN, -1},
        {{kNaN, 4.0}, 1.0, 1},
        {{kNaN}, 0.0, -1},
        {{1.0}, std::numeric_limits<double>::infinity(), -1},
        {{1.0}, -std::numeric_limits<double>::infinity(), 0},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "probe " << c.probe << " over " << c.times.size() << " entries");
        // A new node for each row keeps the entries of earlier rows out of the list.
        HLIParamsEditor params = NewParams();
        AddEntries(params, c.times);
        HLIEditor found;
        HLIEditor& answer = params.FindHLIAt(c.probe, found);
        // The returned reference is the caller's own editor, which is what allows calls to be
        // chained on the result.
        EXPECT_EQ(&answer, &found);
        EXPECT_EQ(EntryIndexOf(params, found), c.found);
        EXPECT_EQ(Tracks(params).GetHLInfoCount(), c.times.size()); // a lookup adds no entry
    }
}

TEST_P(HighlightTrackDoc, FindHLIAtUnbindsAnEditorThatWasBound) {
    HLIParamsEditor params = NewParams();
    AddEntries(params, {0.0});
    HLIEditor found;
    params.FindHLIAt(0.0, found);
    ASSERT_TRUE(found.IsValid());
    // Probe 1.0 lies beyond the only entry at 0.0. The editor has to be unbound on a miss, or the
    // caller would go on changing the highlight of the previous lookup.
    params.FindHLIAt(1.0, found);
    EXPECT_FALSE(found.IsValid());
    EXPECT_EQ(TrackRaised([&] { found.GetButton(1, 1); }), "Use of invalid editor : Stream::HLIEditorBase");
}

TEST_P(HighlightTrackDoc, EntriesPastTheEndFail) {
    HLIParamsEditor params = NewParams();
    HLITracksEditor tracks = Tracks(params);
    hli_infoEditor entry;
    // The first index past the end is tried on an empty list and again with one entry. The message
    // comes from the container lookup and not from an unbound track editor, which would name its
    // class.
    EXPECT_EQ(TrackRaised([&] { tracks.GetHLInfoAt(0, entry); }),
              "Use of invalid editor : Not multi-node in container.");
    AddEntries(params, {0.0});
    EXPECT_EQ(TrackRaised([&] { tracks.GetHLInfoAt(1, entry); }),
              "Use of invalid editor : Not multi-node in container.");
}

TEST_P(HighlightTrackDoc, GetHLIOnAnEmptyTrackIsUndoneAsOneAction) {
    HLIParamsEditor params = NewParams();
    Tracks(params).GetHLInfo(); // the track and its list exist before the action
    {
        AVUndo::Action action(accessor, 1, root.Get());
        HLIEditor highlight;
        params.GetHLI(highlight);
        action.Commit();
    }
    EXPECT_EQ(Tracks(params).GetHLInfoCount(), 1u);
    // A single Undo must take back whatever GetHLI created in the action, entry and highlight
    // together.
    accessor.Undo(root.Get(), false);
    EXPECT_EQ(Tracks(params).GetHLInfoCount(), 0u);
}

TEST(HighlightTrackSchema, DescriptorsFactoryAndRecursiveBinding) {
    const SchemaClass& params = Stream::HLIParamsEditorBase::kSchema;
    EXPECT_STREQ(params.className, "Stream::HLIParamsEditorBase");
    EXPECT_STREQ(Stream::HLITracksEditorBase::kSchema.className, "Stream::HLITracksEditorBase");
    EXPECT_STREQ(Stream::hli_infoEditorBase::kSchema.className, "Stream::hli_infoEditorBase");
    // Schemas are compared by address, so a row has to point at the very descriptor object of the
    // child's class.
    EXPECT_EQ(params.FindExactChildRow("HLITracks")->schema, &Stream::HLITracksEditorBase::kSchema);
    const SchemaChild* list = Stream::HLITracksEditorBase::kSchema.FindExactChildRow("HL_Info");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->kind, SchemaChildKind::Array);
    // New entries take their generated names from this element text: "hli_info" becomes
    // "Ahli_info" for the first one.
    EXPECT_EQ(list->element->Text(), "hli_info");
    EXPECT_EQ(Stream::hli_infoEditorBase::kSchema.FindExactChildRow("data")->schema,
              &Stream::HLIEditorBase::kSchema);

    // Registration stores the parameters' prototype and nothing below it.
    Stream::RegisterHighlightPrototypes();
    // The empty path asks for the prototype of the class itself. The cast checks its concrete
    // editor type, not just that something was found.
    EXPECT_NE(dynamic_cast<HLIParamsEditor*>(params.FindEditor("")), nullptr);
    for (const char* path :
         {"HLITracks", "HLITracks/HL_Info", "HLITracks/HL_Info/Ahli_info", "HLITracks/HL_Info/Ahli_info/data",
          "HLITracks/HL_Info/Ahli_info/data/buttons1",
          "HLITracks/HL_Info/Ahli_info/data/buttonColor1/actionColor", "hlitracks", "time"}) {
        EXPECT_EQ(params.FindEditor(path), nullptr) << path;
    }

    // A dynamic tree read from a file, bound with recursion: every level takes its keys.
    const NodePtr root(new AVTree(InternName("HLIParams")));
    HLIParamsEditor editor(EditorLocator{root->AsMultiNode(), nullptr, AVUndoAccessor(), nullptr});
    HLIEditor highlight;
    editor.GetHLI(highlight);
    highlight.AddButton("B");
    Stream::HLIButtonColorEditor set;
    Stream::HLIColorEditor record;
    highlight.GetButtonColor1(set).GetActionColor(record).SetValues(1, 2, 3, 4);
    // Proves the tree was dynamic up to here, so the static containers found later must come from
    // BindSchema.
    ASSERT_FALSE(highlight.GetNode()->HasStaticContainer());
    // The colour record lies six levels below the parameters: HLITracks, HL_Info, the entry, data,
    // buttonColor1, actionColor.
    editor.BindSchema(8);
    HLITracksEditor tracks;
    hli_infoEditor entry;
    editor.GetHLITracks(tracks).GetHLInfoAt(0, entry);
    // The highlight, set and record editors were bound before BindSchema and must still refer to
    // live nodes afterwards. The casts give the braced list one element type, without which it
    // could not be deduced.
    for (const EditorBase* bound :
         {static_cast<const EditorBase*>(&editor), static_cast<const EditorBase*>(&tracks),
          static_cast<const EditorBase*>(&entry), static_cast<const EditorBase*>(&highlight),
          static_cast<const EditorBase*>(&set), static_cast<const EditorBase*>(&record)}) {
        EXPECT_TRUE(bound->GetNode()->HasStaticContainer());
    }
    EXPECT_TRUE(highlight.GetButton(1, 1).GetNode()->HasStaticContainer());
    uint32_t back = 0, pat = 0, e1 = 0, e2 = 0;
    // Binding has to carry the stored values over: set 1 is buttonColor1, where 1, 2, 3, 4 were
    // written while the tree was dynamic.
    highlight.GetActionColorValues(1, back, pat, e1, e2);
    EXPECT_EQ(std::vector<uint32_t>({back, pat, e1, e2}), std::vector<uint32_t>({1, 2, 3, 4}));
}

TEST(HighlightTrackSchema, UnboundParametersRaiseTheUnboundError) {
    HLIParamsEditor params;
    HLIEditor highlight;
    // An unbound parameters editor raises, unlike a lookup that finds nothing, which returns
    // quietly with the highlight unbound. The message names the parameters' class, not the
    // highlight's.
    EXPECT_EQ(TrackRaised([&] { params.FindHLIAt(0.0, highlight); }),
              "Use of invalid editor : Stream::HLIParamsEditorBase");
    EXPECT_EQ(TrackRaised([&] { params.GetHLI(highlight); }),
              "Use of invalid editor : Stream::HLIParamsEditorBase");
    HLITracksEditor tracks;
    EXPECT_EQ(TrackRaised([&] { tracks.GetHLInfoCount(); }),
              "Use of invalid editor : Stream::HLITracksEditorBase");
}

} // namespace highlight_tracks_test
