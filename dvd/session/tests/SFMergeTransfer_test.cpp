// Program chains moved between projects over a clipboard, on an ffmpeg clip imported into both: a
// medium the target has analysed already is not taken twice, links are renamed or fall back, and a
// medium that cannot be found makes the copy report false while still completing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dvd/model/CommandEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/operations/tests/DecoderSetProject.h"
#include "dvd/session/model/CommandLinks.h"
#include "dvd/session/model/NavLayout.h"
#include "dvd/session/streams/MenuPGC.h"
#include "dvd/session/streams/MenuTemplate.h"
#include "dvd/session/streams/SFMerge.h"
#include "dvd/session/tests/MenuPagesSupport.h"
#include "dvd/tree/editors/EditorClipboard.h"

namespace sf_merge_transfer_test {

// The number of session files of the project that are not menus.
uint32_t MediaFiles(DREditor& project) {
    SFSet set = project.GetSessionFilesSet();
    uint32_t count = 0;
    for (uint32_t i = 0; i < set.GetChildCount(); ++i)
        if (uint32_t(set.GetAt(i).GetSFType()) != 1) ++count;
    return count;
}

class TransferTest : public decoderproject::DecoderSetProjectTest {
protected:
    void SetUp() override {
        DecoderSetProjectTest::SetUp();
        InstallTemplateMapFactory();
        ImportClip("1", "");
        if (HasFatalFailure()) return;
        // The source: menu pages A and B linked to each other; A plays the clip as its video, its
        // first chapter button and its pre-command lead to a title T that stays behind.
        a = menupages::AddPage(root, 2);
        b = menupages::AddPage(root, 2);
        a.InsertEntryPointAt(0);
        b.InsertEntryPointAt(0);
        NavLayout::PlaceRootMenu(root, a);
        NavLayout::PlaceRootMenu(root, b);
        menupages::LinkPages(a, b);
        StreamRefEditor video = a.InsertTrackOfType(1, true).AppendSegment().GetStreamRef();
        video.SetSFRef(clipEntries[0].GetName());
        video.SetStreamID(clip.GetUniqueID());
        PGCEditor title = root.AppendPGC();
        title.InsertEntryPointAt(0);
        NavLayout::PlaceTitle(root, title);
        MenuPGC::SetButtonLinkToPGC(title, a, MenuTemplate::kChapter, 1);
        CommandEditor pre = a.GetPreCommandArray().Append();
        CommandLinks::SetJumpAnywhere(pre, title.GetName(), "");

        // The target: its own project that has imported the same clip.
        targetTree = roottest::ParseTree("DR = { }");
        target = DREditor(targetTree->AsMultiNode(), AVUndoAccessor());
        target.BindSchema(10);
        target.SetProjectFile(FileSpec(File("q.dr")));
        target.SetProjectFolder(FileSpec(Folder()));
        SourceMediaImporter importer;
        ImportMediaFile(target, FileSpec(File("clip.m2v")), FileSpec(), importer, clipTickler, targetEntries);
        ASSERT_EQ(targetEntries.size(), 1u);
    }
    void TearDown() override {
        targetEntries.clear();
        target = DREditor();
        targetTree.Reset();
        DecoderSetProjectTest::TearDown();
    }
    std::string Destination(PGCEditor& page, int32_t category, uint32_t index) {
        std::string main, sub;
        MenuPGC::GetButtonDestination(main, sub, page, category, index);
        return main;
    }

    PGCEditor a, b;
    NodePtr targetTree;
    DREditor target;
    std::vector<SFEditor> targetEntries;
    OwnedTree clipTree{"DrCopy"};
    EditorClipboard clipboard{clipTree->AsMultiNode(), AVUndoAccessor()};
};

TEST_F(TransferTest, PastedMenusReuseTheAnalysedMediumAndNameEachOtherAnew) {
    ASSERT_TRUE(SFMerge::CopyToClipboard(root, {a, b}, clipboard, 0));
    const uint32_t media = MediaFiles(target);
    std::vector<PGCEditor> pasted;
    SFMerge::PasteFromClipboard(target, clipboard, &pasted, 0);
    ASSERT_EQ(pasted.size(), 2u);
    // No second session file for the clip: the pasted video plays the target's own.
    EXPECT_EQ(MediaFiles(target), media);
    EXPECT_EQ(pasted[0].GetVideoTrack().GetFirstSegment().GetStreamRef().GetSFRef(),
              targetEntries[0].GetName());
    // The pages name each other by their new names.
    EXPECT_EQ(Destination(pasted[0], MenuTemplate::kNext, 0), pasted[1].GetName());
    EXPECT_EQ(Destination(pasted[1], MenuTemplate::kPrevious, 0), pasted[0].GetName());
    // The title stayed behind: the button falls back to its own page, the pre-command list empties.
    EXPECT_EQ(Destination(pasted[0], MenuTemplate::kChapter, 1), pasted[0].GetName());
    EXPECT_EQ(pasted[0].GetPreCommandArray().GetChildCount(), 0u);
    // The pasted menus play menu session files of their own.
    const std::string menuFile = pasted[0].GetHiliteTrack().GetFirstSegment().GetStreamRef().GetSFRef();
    EXPECT_TRUE(target.HasSessionFile(menuFile));
    EXPECT_EQ(uint32_t(target.GetSessionFileByName(menuFile).GetSFType()), 1u);
}

TEST_F(TransferTest, AMissingMediumMakesTheCopyFalseButComplete) {
    ASSERT_EQ(std::rename(HostOf(File("clip.m2v")).c_str(), HostOf(File("gone.m2v")).c_str()), 0);
    EXPECT_FALSE(SFMerge::CopyToClipboard(root, {a, b}, clipboard, 0));
    DREditor clip(clipboard.GetNode(), clipboard.GetAccessor());
    EXPECT_EQ(clip.GetPGCArray().GetChildCount(), 2u);
    EXPECT_EQ(clip.GetSessionFilesSet().GetChildCount(), 3u); // the clip's and both menus'
}

} // namespace sf_merge_transfer_test
