// The (S)VCD description's accessors for the (S)VCD build: sector counts of the search and tracks
// files, and the elements of the track, play-list and selection-list arrays.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dvd/model/DREditor.h"
#include "dvd/model/SvcdEditors.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/undo/AVUndoAccessor.h"
#include "dvd/vocabulary/SvcdModelKeys.h"

namespace svcd_accessors_test {

// A project whose "SVCD" node is bound to its schema or plain.
struct SvcdProject {
    NodePtr root{new AVTree(InternName("DR"))};
    DREditor project;
    SVCDEditor svcd;
    // Members are initialised in the order of their declaration, so root has to stay above
    // project, which is built on its node. The SVCD editor is fetched last, after the optional
    // binding, so that it refers to the node in its final form.
    explicit SvcdProject(bool bound) : project(root->AsMultiNode(), AVUndoAccessor()) {
        if (bound) project.BindSchema(8);
        svcd = project.GetSVCD();
    }
};

TEST(SvcdAccessors, SectorCountsAreReadAndWrittenApart) {
    for (const bool bound : {false, true}) {
        SCOPED_TRACE(bound);
        SvcdProject p(bound);
        EXPECT_EQ(p.svcd.GetSearchSectorCount(), 0u);
        EXPECT_EQ(p.svcd.GetTracksSectorCount(), 0u);
        p.svcd.SetSearchSectorCount(3);
        // 4000000000 is above 2147483647, the largest signed 32-bit value, so it comes back
        // unchanged only if the count is handled as unsigned all the way.
        p.svcd.SetTracksSectorCount(4000000000u);
        EXPECT_EQ(p.svcd.GetSearchSectorCount(), 3u);
        EXPECT_EQ(p.svcd.GetTracksSectorCount(), 4000000000u);
        AVTreeMultiNode* svcdNode = p.svcd.GetNode();
        // The counts are looked up again straight in the tree. Both subtrees use the same key
        // name, NoOfSectors, so this shows that each setter wrote below its own parent.
        const AVTree* search = FieldKey::FindSubtree(DravelCore::SVCDKeys::SearchSectors, *svcdNode);
        const AVTree* tracks = FieldKey::FindSubtree(DravelCore::SVCDKeys::TracksSectors, *svcdNode);
        ASSERT_NE(search, nullptr);
        ASSERT_NE(tracks, nullptr);
        EXPECT_EQ(search->FindConstPath("NoOfSectors")->GetInt(), 3u);
        EXPECT_EQ(tracks->FindConstPath("NoOfSectors")->GetInt(), 4000000000u);
    }
}

// One of the three element lists, through its accessors.
struct ListAccess {
    const char* name;
    // The std::function members hide the element class, so that one loop can drive all three
    // lists. The editors returned by get, insert and add are clones on the heap, and the caller
    // has to delete them.
    std::function<EditorLocator(SVCDEditor&)> list;
    std::function<EditorBase*(SVCDEditor&, uint32_t)> get;
    std::function<EditorBase*(SVCDEditor&, uint32_t)> insert;
    std::function<EditorBase*(SVCDEditor&)> add;
};

template <class Element, class Get, class Insert, class Add>
ListAccess MakeAccess(const char* name, EditorLocator (SVCDEditor::*list)(), Get get, Insert insert,
                      Add add) {
    // Element is named by the caller and the accessor types are deduced. For that reason an
    // overloaded accessor cannot be passed by name alone: the compiler would have no target type
    // to pick the overload by.
    return ListAccess{
        name,
        [list](SVCDEditor& s) { return (s.*list)(); },
        [get](SVCDEditor& s, uint32_t i) {
            Element out;
            (s.*get)(i, out);
            // The local editor ends with the lambda, so a clone of it is returned; the clone
            // refers to the same node, which the tests compare.
            return out.Clone();
        },
        [insert](SVCDEditor& s, uint32_t i) {
            Element out;
            (s.*insert)(i, out);
            return out.Clone();
        },
        [add](SVCDEditor& s) {
            Element out;
            (s.*add)(out);
            return out.Clone();
        },
    };
}

std::vector<ListAccess> Lists() {
    using S = SVCDEditor;
    // The order is get, insert, add. Get and insert are called with the same arguments, so
    // swapping them would still compile and show up only when the tests run.
    return {
        MakeAccess<SVCDTrackEditor>("tracks", &S::GetSVCDTracksNode, &S::GetTrack, &S::InsertTrack,
                                    &S::AddTrack),
        MakeAccess<SVCDPlayListEditor>("play lists", &S::GetSVCDPlayListsNode, &S::GetPlayList,
                                       &S::InsertPlayList, &S::AddPlayList),
        MakeAccess<SVCDSelectListEditor>("select lists", &S::GetSVCDSelectListsNode, &S::GetSelectList,
                                         &S::InsertSelectList, &S::AddSelectList),
    };
}

// Adding to three elements makes a fourth at the end; inserting at 0 puts the new one first; the
// getters reach each existing element and nothing beyond.
TEST(SvcdAccessors, ElementsAreAddedInsertedAndRead) {
    for (const ListAccess& access : Lists()) {
        for (const bool bound : {false, true}) {
            SCOPED_TRACE(std::string(access.name) + (bound ? " bound" : " plain"));
            SvcdProject p(bound);
            // The nodes of the first three elements are remembered, so that the later steps can
            // tell a moved element from a replaced one.
            AVTreeMultiNode* nodes[3] = {};
            for (AVTreeMultiNode*& node : nodes) {
                const std::unique_ptr<EditorBase> added(access.add(p.svcd));
                node = added->GetNode();
            }
            const EditorLocator list = access.list(p.svcd);
            ASSERT_EQ(list.node->ChildCount(), 3u);

            const std::unique_ptr<EditorBase> fourth(access.add(p.svcd));
            ASSERT_EQ(list.node->ChildCount(), 4u);
            EXPECT_EQ(list.node->At(3u).GetNode(), fourth->GetNode());
            // A new element under a bound list already has children, while a plain one starts
            // empty.
            EXPECT_EQ(fourth->GetNode()->ChildCount() == 0, !bound);
            EXPECT_EQ(fourth->GetNode()->HasStaticContainer(), bound);

            const std::unique_ptr<EditorBase> first(access.insert(p.svcd, 0));
            ASSERT_EQ(list.node->ChildCount(), 5u);
            EXPECT_EQ(list.node->At(0u).GetNode(), first->GetNode());
            // The insert at 0 moved the first three elements up by one, so the element remembered
            // as nodes[0] is now at index 1, and nodes[2] is at index 3.
            for (uint32_t i = 0; i < 3; ++i) {
                const std::unique_ptr<EditorBase> got(access.get(p.svcd, i + 1));
                EXPECT_EQ(got->GetNode(), nodes[i]);
            }
            // The list now has five elements, at 0 to 4, so 5 is the first index past the end. The
            // delete frees the clone should the call return one after all.
            EXPECT_EQ(testsupport::Raised([&] { delete access.get(p.svcd, 5); }),
                      "Use of invalid editor : Not multi-node in container.");
        }
    }
}

// A bound project's new track reads its keys' defaults through its class.
TEST(SvcdAccessors, ANewTrackOfABoundProjectReadsItsDefaults) {
    SvcdProject p(true);
    SVCDTrackEditor track;
    p.svcd.InsertTrack(7, track); // clamped to the end
    EXPECT_EQ(track.GetVideoDescription(), 6u);
    EXPECT_EQ(track.GetAudioDescription(), 2u);
    SVCDTrackEditor again;
    // The list was empty, so index 7 ended up as position 0, and reading position 0 gives the node
    // just inserted.
    EXPECT_TRUE(p.svcd.GetTrack(0, again).IsSameNode(track));
}

} // namespace svcd_accessors_test
