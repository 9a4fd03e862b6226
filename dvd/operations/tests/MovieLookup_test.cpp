// Movies and menus by number over a mixed program-chain array, their selection, the content
// questions, the selection focus with select all and deselect all, and the language look-up.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/operations/media/MovieLookup.h"
#include "dvd/operations/media/SelectionFocus.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/schemas/menu/MenuItemEditor.h"
#include "dvd/session/streams/LanguageTable.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/editors/EditorErrors.h"
#include "dvd/tree/undo/AVUndoAccessor.h"
#include "outside/win32-ui/MessageBox.h"

namespace movie_lookup_test {

using filespectest::RaisedBy;

// The array [menu, title, first play, title, menu] (domains 3, 4, 1, 4, 2).
class MovieLookup : public ::testing::Test {
protected:
    void SetUp() override {
        roottest::EnsurePrototypes();
        tree = roottest::ParseTree("DR = { }");
        ASSERT_TRUE(tree);
        root = DREditor(tree->AsMultiNode(), AVUndoAccessor());
        root.BindSchema(10);
        // One chain per listed domain, so array indexes are 0 to 4. The titles stand at 1 and 3,
        // the menus at 0 and 4, and the first-play chain at 2 belongs to neither count. The index
        // numbers expected below rest on this order.
        for (int32_t domain : {3, 4, 1, 4, 2}) root.AppendPGC().SetDomainType(domain);
    }
    // Gives a new editor on each call. The selection lives in the tree, so a flag set through one
    // editor is read back through another.
    PGCEditor At(uint32_t index) { return root.GetPGCAt(index); }
    // The context text of the engine error the call raises ("" when none).
    template <class Call> static std::string ContextOf(Call&& call) {
        // Only KV_X is caught, so an exception of another type leaves the helper and fails the
        // test. An empty result therefore means no error, or a KV_X without context text.
        try {
            call();
        } catch (const KV_X& error) {
            return error.GetContext();
        }
        return std::string();
    }
    // Indexes of the selected chains, in array order.
    std::vector<uint32_t> SelectedChains() {
        // Reads the flags anew on each call, across all domains, so a test sees chains that an
        // operation should have left alone as well as those it changed.
        std::vector<uint32_t> selected;
        for (uint32_t i = 0; i < root.GetPGCCount(); ++i)
            if (At(i).IsSelected()) selected.push_back(i);
        return selected;
    }

    // Declared before the editor, so it is destroyed after it and the nodes outlive the editor
    // that works on them.
    NodePtr tree;
    DREditor root;
};

TEST_F(MovieLookup, NumbersOfMoviesAndMenusInAMixedArray) {
    EXPECT_EQ(CountMovies(root), 2u);
    EXPECT_EQ(CountMenus(root), 2u);
    PGCEditor pgc;
    // Numbers are zero-based and count titles only: number 1 skips the menu at 0 and the
    // first-play chain at 2 and lands on index 3.
    GetMovieAt(root, 1, pgc);
    ASSERT_TRUE(pgc.IsValid());
    EXPECT_EQ(pgc.GetIndexInParent(), 3);
    GetMenuAt(root, 1, pgc);
    ASSERT_TRUE(pgc.IsValid());
    EXPECT_EQ(pgc.GetIndexInParent(), 4);
    GetMenuAt(root, 0, pgc);
    EXPECT_EQ(pgc.GetIndexInParent(), 0);
    const PGCArray pgcs = root.GetPGCArray();
    // These give array indexes, and the chain count (5) when there is no such title or menu: title
    // 2 would be a third title, so the answer is 5, which must not be used as an index.
    EXPECT_EQ(pgcs.IndexOfTitle(0), 1u);
    EXPECT_EQ(pgcs.IndexOfTitle(2), 5u);
    EXPECT_EQ(pgcs.IndexOfMenu(1), 4u);
    EXPECT_EQ(pgcs.IndexOfMenu(7), 5u);
    // 2 is the first number past the end for both kinds, and 4000000000 would turn negative in a
    // signed 32-bit comparison. The editor still holds a menu from above, so a failed look-up must
    // clear it and not just leave it.
    for (uint32_t past : {2u, 3u, 4000000000u}) {
        GetMovieAt(root, past, pgc);
        EXPECT_FALSE(pgc.IsValid()) << past;
        GetMenuAt(root, past, pgc);
        EXPECT_FALSE(pgc.IsValid()) << past;
    }
    PGCEditor second = At(3);
    EXPECT_EQ(TitleNumberOfPGC(second), 1u);
    EXPECT_EQ(pgcs.TitleNumberOf(At(1).GetName()), 0u);
    const std::string menuName = At(0).GetName();
    // The menu is in the array, yet the look-up covers titles only and raises its own not-found
    // error for the name.
    try {
        pgcs.TitleNumberOf(menuName);
        ADD_FAILURE() << "a menu has no movie number";
    } catch (const NamedItemNotFound& error) {
        EXPECT_EQ(std::string(error.what()), "Item " + menuName + " not found in array.");
    }
}

TEST_F(MovieLookup, SelectedMovieAndTrackAndTheTrackSelection) {
    PGCEditor movie;
    GetSelectedMovie(root, movie);
    EXPECT_FALSE(movie.IsValid());
    PGCEditor second = At(3);
    TrackEditor video = second.InsertTrackOfType(1, true);
    TrackEditor audio = second.InsertTrackOfType(2, true);
    SelectPGC(second);
    EXPECT_EQ(GetSelectionFocus(root), 3u);
    GetSelectedMovie(root, movie);
    EXPECT_EQ(movie.GetIndexInParent(), 3);
    // The last argument decides whether the other tracks keep their selection. With false the new
    // track is the only selected one; with true, as for the audio track below, it joins the video
    // track.
    SelectTrack(root, second, video, true, false);
    EXPECT_EQ(GetSelectionFocus(root), 5u);
    SelectTrack(root, second, audio, true, true);
    TrackEditor selected;
    // Both tracks are selected here, and the look-up answers with the video track, not with the
    // one selected last.
    GetSelectedTrack(second, selected);
    EXPECT_EQ(selected.GetName(), video.GetName());
    EXPECT_TRUE(audio.GetOverview().GetSelected()); // kept beside the first
    SelectTrack(root, second, audio, true, false);
    EXPECT_FALSE(video.GetOverview().GetSelected());
    PGCEditor first = At(1);
    first.InsertTrackOfType(1, true);
    first.InsertTrackOfType(1, true);
    TrackEditor foreign = first.InsertTrackOfType(3, true);
    // Guards the two checks below: if the second movie had a track of the same name, a look-up by
    // name could succeed and the error would not be tested.
    ASSERT_FALSE(second.GetTrackByName(foreign.GetName()).IsValid()) << foreign.GetName();
    EXPECT_EQ(RaisedBy([&] { SelectTrack(root, second, foreign, true, false); }), "KV_X DVer -43007");
    EXPECT_EQ(ContextOf([&] { SelectTrack(root, second, foreign, true, false); }),
              "PGC must own track being selected");
    // Selecting a menu moves the focus to menus and leaves the movie selected.
    PGCEditor menu = At(4);
    SelectPGC(menu);
    EXPECT_EQ(GetSelectionFocus(root), 1u);
    EXPECT_EQ(SelectedChains(), (std::vector<uint32_t>{3, 4}));
}

TEST_F(MovieLookup, EmptyMoviesAndMoviesWithAudio) {
    // Emptiness is judged by video segments and the dummy flag, audio by audio segments. The steps
    // add one ingredient at a time, so each expectation changes for one reason only.
    PGCEditor pgc = At(1);
    EXPECT_TRUE(IsMovieEmpty(pgc));
    EXPECT_FALSE(MovieHasAudio(pgc));
    TrackEditor audio = pgc.InsertTrackOfType(2, true);
    EXPECT_TRUE(IsMovieEmpty(pgc)); // no video track
    EXPECT_FALSE(MovieHasAudio(pgc));
    audio.AppendSegment();
    EXPECT_TRUE(MovieHasAudio(pgc));
    TrackEditor video = pgc.InsertTrackOfType(1, true);
    pgc.SetIsDummyMovie(true);
    EXPECT_TRUE(IsMovieEmpty(pgc));
    pgc.SetIsDummyMovie(false);
    EXPECT_TRUE(IsMovieEmpty(pgc)); // a video track without segments, whatever the dummy flag
    video.AppendSegment();
    EXPECT_FALSE(IsMovieEmpty(pgc));
    pgc.SetIsDummyMovie(true);
    EXPECT_TRUE(IsMovieEmpty(pgc));
}

TEST_F(MovieLookup, SelectAllAndDeselectAllByFocus) {
    // Everything starts selected, the first-play chain included, so that a deselection shows
    // exactly which chains it reaches.
    for (uint32_t i = 0; i < root.GetPGCCount(); ++i) At(i).SetSelected(true);
    struct Case {
        uint32_t focus;
        bool select;
        const char* raised;
        std::vector<uint32_t> selected;
        size_t beeps;
    };
    // The rows run in order and each starts from the selection the one before left. Focus 1 with
    // deselect clears the menus 0 and 4, leaving 1, 2, 3; focus 3 then clears the titles 1 and 3.
    // Chain 2 stays selected throughout, as neither focus covers it. A new row in the middle
    // changes what the later ones must expect.
    const Case cases[] = {
        {0, true, "KV_X DVer -42000", {0, 1, 2, 3, 4}, 0},
        {0, false, "KV_X DVer -42000", {0, 1, 2, 3, 4}, 0},
        {4, true, "KV_X DVer -19010", {0, 1, 2, 3, 4}, 0},
        {9, false, "KV_X DVer -19010", {0, 1, 2, 3, 4}, 0},
        {1, true, "no error", {0, 1, 2, 3, 4}, 1},
        {3, true, "no error", {0, 1, 2, 3, 4}, 1},
        {1, false, "no error", {1, 2, 3}, 0},
        {3, false, "no error", {2}, 0},
        {5, true, "no error", {2}, 0}, // no selected movie: nothing
        {6, true, "no error", {2}, 0},
        {7, false, "no error", {2}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus);
        SetSelectionFocus(root, c.focus);
        // The list of beeps grows over the whole run, so only the difference belongs to this row.
        const size_t before = win32::MessageBeeps().size();
        EXPECT_EQ(RaisedBy([&] { SetAllSelected(root, c.select); }), c.raised);
        EXPECT_EQ(SelectedChains(), c.selected);
        EXPECT_EQ(win32::MessageBeeps().size() - before, c.beeps);
    }
    SetSelectionFocus(root, 0);
    EXPECT_EQ(ContextOf([&] { DeselectAll(root); }), "SelectDeselectAll - selection focus not set");
    SetSelectionFocus(root, 4);
    EXPECT_EQ(ContextOf([&] { DeselectAll(root); }), "SetSelected - operation not implemented yet");
    // Focus 5 with a selected movie: every track of it.
    PGCEditor movie = At(3);
    TrackEditor a = movie.InsertTrackOfType(1, true);
    TrackEditor b = movie.InsertTrackOfType(2, true);
    // The focus alone is not enough: the rows above show focus 5 doing nothing while no movie is
    // selected.
    movie.SetSelected(true);
    SetSelectionFocus(root, 5);
    SetAllSelected(root, true);
    EXPECT_TRUE(a.GetOverview().GetSelected());
    EXPECT_TRUE(b.GetOverview().GetSelected());
    DeselectAll(root);
    EXPECT_FALSE(b.GetOverview().GetSelected());
}

TEST_F(MovieLookup, FocusTwoSelectsTheSelectableItemsOfTheSelectedMenuAfterItsBackground) {
    SFEditor entry = root.AddSessionFileEntry();
    entry.SetSFType(static_cast<DravelCore::SFType>(1));
    MenuCore::MenuEditor menu;
    entry.GetMenu(menu);
    MenuCore::MenuItemArray items = menu.GetMenuItems();
    // Each item is shown by a command of its highlight layer.
    const auto shownItem = [&] {
        MenuCore::MenuItemEditor item = items.Append();
        MenuCore::HLILayerEditor layer;
        item.GetHLILayer(layer);
        layer.GetCommands().Append();
        return item;
    };
    // With the disabled one this makes four items: index 0 is the background, 1 and 2 can be
    // selected, and 3 is held back by its flag.
    for (int i = 0; i < 3; ++i) shownItem();
    MenuCore::MenuItemEditor disabled = shownItem();
    disabled.SetDisabled(true);
    PGCEditor chain = At(4);
    // The chain reaches the menu through this segment, whose stream reference names the session
    // file that holds the items.
    chain.InsertTrackOfType(4, true).AppendSegment().GetStreamRef().SetSFRef(entry.GetName());
    SetSelectionFocus(root, 2);
    SetAllSelected(root, true); // no menu selected: nothing
    EXPECT_FALSE(items.GetAt(1).GetSelected());
    // Set on the chain directly, because SelectPGC on a menu would also move the focus from 2 to
    // 1.
    chain.SetSelected(true);
    SetAllSelected(root, true);
    EXPECT_FALSE(items.GetAt(0).GetSelected()); // the background
    EXPECT_TRUE(items.GetAt(1).GetSelected());
    EXPECT_TRUE(items.GetAt(2).GetSelected());
    EXPECT_FALSE(disabled.GetSelected());
    DeselectAll(root);
    EXPECT_FALSE(items.GetAt(2).GetSelected());
}

TEST(LanguageLookup, ByExactNameElseTheTableSize) {
    std::string name;
    LanguageTable::NameAt(0, name);
    EXPECT_EQ(FindLanguageIndex(name), 0u);
    // The first and the last entry together check both ends of the search.
    LanguageTable::NameAt(LanguageTable::kCount - 1, name);
    EXPECT_EQ(FindLanguageIndex(name), LanguageTable::kCount - 1);
    // The table size is one past the last valid index, so callers must compare the result with it
    // before using it as an index.
    EXPECT_EQ(FindLanguageIndex("Klingon"), LanguageTable::Count());
    EXPECT_EQ(FindLanguageIndex(""), LanguageTable::Count());
}

} // namespace movie_lookup_test
