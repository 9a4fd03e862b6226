// The list operations of the (S)VCD description's editors: counts and clears of absent lists, elements
// of static lists with their defaults, the elementary-stream entries of an AV track.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "dvd/model/DREditor.h"
#include "dvd/model/SvcdEditors.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/tree/formats/TreeText.h"
#include "dvd/tree/undo/AVUndoAccessor.h"

namespace svcd_lists_test {

// A project whose root (and so its "SVCD" node) is bound to its schema.
struct ListsProject {
    NodePtr root{new AVTree(InternName("DR"))};
    DREditor project;
    SVCDEditor svcd;
    ListsProject() : project(root->AsMultiNode(), AVUndoAccessor()) {
        // Prototypes are registered before the root is bound, and the SVCD editor is fetched after
        // the binding, so lists reached through it belong to a bound node.
        roottest::EnsurePrototypes();
        project.BindSchema(8);
        svcd = project.GetSVCD();
    }
    std::string Text() const {
        std::ostringstream out;
        out << *root->AsMultiNode();
        return out.str();
    }
};

TEST(SvcdLists, AbsentListsCountZeroAndClearingChangesNothing) {
    ListsProject p;
    // The text is taken after the constructor has fetched the SVCD node, so any difference later
    // on comes from the counts or the clears, for example a list created just to be counted.
    const std::string before = p.Text();
    EXPECT_EQ(p.svcd.GetSVCDTrackCount(), 0u);
    EXPECT_EQ(p.svcd.GetSVCDPlayListCount(), 0u);
    EXPECT_EQ(p.svcd.GetSVCDSelectListCount(), 0u);
    EXPECT_EQ(p.svcd.GetSVCDLotCount(), 0u);
    p.svcd.ClearSVCDPlayLists();
    p.svcd.ClearSVCDSelectLists();
    EXPECT_EQ(p.Text(), before);
}

TEST(SvcdLists, ElementsOfStaticListsReadTheirDefaults) {
    ListsProject p;
    SVCDTrackEditor track = p.svcd.GetSVCDTracks().Append();
    EXPECT_EQ(p.svcd.GetSVCDTrackCount(), 1u);
    EXPECT_EQ(track.GetAudioDescription(), 2u);
    EXPECT_EQ(track.GetVideoDescription(), 6u);
    EXPECT_EQ(track.GetAVTrackCount(), 0u);
    EXPECT_EQ(track.GetEntryPointCount(), 0u);

    AVTrackEditor video = track.GetAVTracks().Append();
    EStreamEditor first = video.AppendEStream();
    first.SetStreamBytes(1000);
    // The insert at 0 pushes the entry that holds 1000 bytes to index 1, and the new front entry
    // reads the default 0.
    EStreamEditor front = video.InsertEStreamAt(0);
    EXPECT_EQ(front.GetStreamBytes(), 0u);
    ASSERT_EQ(video.GetEStreamCount(), 2u);
    EXPECT_EQ(video.GetEStreamAt(1).GetStreamBytes(), 1000u);
    // The count is read again through a new editor obtained from the track, which shows that both
    // entries are in the tree and not just in the editor named video.
    EXPECT_EQ(track.GetAVTrackAt(0).GetEStreamCount(), 2u);

    SVCDPlayListEditor list = p.svcd.GetSVCDPlayLists().Append();
    list.GetPlayItemNos().Append().SetPlayItemNo(7);
    EXPECT_EQ(list.GetPlayItemNoCount(), 1u);
    EXPECT_EQ(list.GetPlayItemNoAt(0).GetPlayItemNo(), 7u);
    EXPECT_EQ(p.svcd.GetSVCDPlayListCount(), 1u);
    // Here the list exists and has one element, so the clear has something to remove, unlike the
    // clear of an absent list.
    p.svcd.ClearSVCDPlayLists();
    EXPECT_EQ(p.svcd.GetSVCDPlayListCount(), 0u);
}

TEST(SvcdLists, AnIndexBeyondTheListFailsWithTheEditorError) {
    ListsProject p;
    p.svcd.GetSVCDLot().Append();
    EXPECT_EQ(p.svcd.GetSVCDLotCount(), 1u);
    // One entry is present, so index 1 is the first one past it. The track below has no entry
    // points at all, and there even index 0 fails.
    EXPECT_ANY_THROW(p.svcd.GetSVCDLotEntryAt(1));
    SVCDTrackEditor track = p.svcd.GetSVCDTracks().Append();
    EXPECT_ANY_THROW(track.GetEntryPointAt(0));
}

} // namespace svcd_lists_test
