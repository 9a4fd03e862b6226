// Chapter-button thumbnails over a real clip (black for its first second): which pages a refresh
// touches, the poster frame's offset, user-picked pictures, the compositor only for the page passed
// in, the source's base name and the highlight colour list.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/operations/tests/DecoderSetProject.h"
#include "dvd/platform/base/pixmaps/ColourConversion.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/preview/compositor/CompositorCache.h"
#include "dvd/preview/compositor/CompositorMgr.h"
#include "dvd/preview/compositor/MenuButtonItem.h"
#include "dvd/preview/compositor/MenuCompositor.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/session/engine/ChapterThumbs.h"
#include "dvd/session/engine/MenuCreation.h"
#include "dvd/session/engine/StyleButtons.h"
#include "dvd/session/streams/MenuPGC.h"
#include "dvd/session/streams/MenuTemplate.h"
#include "dvd/session/tests/MenuPagesSupport.h"
#include "dvd/session/tests/NavProject.h"
#include "dvd/session/tests/StyleTemplate.h"

namespace chapter_thumbs_test {

class ChapterThumbsTest : public decoderproject::DecoderSetProjectTest {
protected:
    void SetUp() override {
        DecoderSetProjectTest::SetUp();
        InstallTemplateMapFactory();
        ImportMade("-f lavfi -i color=black:size=720x480:rate=25:duration=1 -f lavfi -i "
                   "testsrc2=size=720x480:rate=25:duration=6 -filter_complex [0][1]concat=n=2:v=1:a=0 "
                   "-threads 1 -c:v mpeg2video -slices 1 -g 12 -bitexact -f mpeg2video",
                   "source.m2v");
        if (HasFatalFailure()) return;

        // The movie: one video segment on the clip, 8 entry points; chapter 5's is at 0 s (black).
        movie = root.AppendPGC();
        movie.SetDomainType(4);
        SegmentEditor segment = movie.InsertTrackOfType(1, true).AppendSegment();
        segment.GetStreamRef().SetSFRef(clipEntries[0].GetName());
        segment.GetStreamRef().SetStreamID(clip.GetUniqueID());
        const double times[8] = {2.0, 3.0, 4.0, 5.0, 0.0, 2.5, 3.5, 4.5};
        for (uint32_t i = 0; i < 8; ++i) movie.InsertEntryPointAt(i).SetPgcRelativeTime(times[i]);
        other = root.AppendPGC();
        other.SetDomainType(4);
        other.InsertEntryPointAt(0);

        chain = menupages::AddChain(root, 2, 4);
        for (uint32_t i = 0; i < 8; ++i) {
            EntryPointEditor entry = movie.GetEntryPointAt(i);
            MenuPGC::SetButtonLinkToEntryPoint(movie, entry, chain[i / 4], MenuTemplate::kChapter, i % 4 + 1);
        }
        // Chapter 8 leads to another title; chapter 7's picture was picked by the user.
        EntryPointEditor elsewhere = other.GetEntryPointAt(0);
        MenuPGC::SetButtonLinkToEntryPoint(other, elsewhere, chain[1], MenuTemplate::kChapter, 4);
        MenuPGC::SetChapterThumbPosition(2.5, true, chain[1], 3);
    }
    void TearDown() override {
        manager.reset();
        DecoderSetProjectTest::TearDown();
    }
    uint32_t Notified(PGCEditor& page, uint32_t n) {
        MenuCore::MenuItemEditor item;
        MenuPGC::GetChapterLinkItem(page, n, item);
        return item.GetNotifyID();
    }
    double Position(PGCEditor& page, uint32_t n, bool& edited) {
        return MenuPGC::GetChapterThumbPosition(page, n, edited);
    }
    // The width of the thumbnail picture the running compositor's button of chapter n holds (0 when
    // none).
    int32_t CompositorThumbWidth(uint32_t n) {
        auto* button = dynamic_cast<TesmarCompositor::MenuItem*>(
            manager->GetPreviewCompositor()->FindItemByName("C" + std::to_string(n)));
        WinPIPixmap* picture = button != nullptr ? button->GetThumbCache()->GetPicture() : nullptr;
        return picture != nullptr ? picture->GetWidth() : 0;
    }
    void StartCompositorOn(PGCEditor& page) {
        manager = std::make_unique<TesmarCompositor::CompositorMgr>();
        manager->Initialize();
        MenuCore::MenuEditor menu;
        MenuPGC::GetMenu(page, menu);
        manager->GetPreviewCompositor()->SetMenu(menu, page, true, true);
    }

    PGCEditor movie;
    PGCEditor other;
    std::vector<PGCEditor> chain;
    std::unique_ptr<TesmarCompositor::CompositorMgr> manager;
};

TEST_F(ChapterThumbsTest, ChaptersFiveToEightRefreshPageTwoOnlyAndPushNothingFromPageOne) {
    StartCompositorOn(chain[1]);
    std::vector<uint32_t> before;
    for (uint32_t n = 1; n <= 4; ++n) before.push_back(Notified(chain[0], n));
    const uint32_t otherBefore = Notified(chain[1], 4);

    ChapterThumbs::Refresh(chain[0], movie, 5, true);
    for (uint32_t n = 1; n <= 4; ++n) EXPECT_EQ(Notified(chain[0], n), before[n - 1]) << n;
    bool edited = true;
    // Chapter 5 starts in the black second: the first varied picture is at its end (0.33 s steps).
    const double offset = Position(chain[1], 1, edited);
    EXPECT_GE(offset, 0.98);
    EXPECT_LT(offset, 1.7);
    EXPECT_FALSE(edited);
    EXPECT_EQ(Position(chain[1], 2, edited), 0.0);
    EXPECT_EQ(Position(chain[1], 3, edited), 2.5); // the user's pick stays
    EXPECT_TRUE(edited);
    EXPECT_EQ(Notified(chain[1], 4), otherBefore); // another title's chapter is skipped
    for (uint32_t n = 1; n <= 4; ++n) EXPECT_NE(CompositorThumbWidth(n), 720) << n;

    // Passed page 2 itself, its buttons get their pictures in the compositor.
    ChapterThumbs::Refresh(chain[1], movie, 1, true);
    EXPECT_EQ(CompositorThumbWidth(1), 720);
    EXPECT_EQ(CompositorThumbWidth(2), 720);
    EXPECT_NE(CompositorThumbWidth(3), 720); // user-picked
    EXPECT_NE(CompositorThumbWidth(4), 720); // another title
}

// A movie linked to a style menu's next free button shows itself there: each new chapter button's
// thumbnail is the poster frame from its chapter time (the clip's first second is black).
TEST_F(ChapterThumbsTest, AMovieLinkedToAMenuGivesItsButtonsTheirThumbnails) {
    PGCEditor page = styletemplate::AddPage(root);
    MenuPGC::ResetStyleButtons(page);
    PGCEditor film = root.AppendPGC();
    film.SetDomainType(4);
    SegmentEditor segment = film.InsertTrackOfType(1, true).AppendSegment();
    segment.GetStreamRef().SetSFRef(clipEntries[0].GetName());
    segment.GetStreamRef().SetStreamID(clip.GetUniqueID());
    film.InsertEntryPointAt(0).SetPgcRelativeTime(0.0);
    film.InsertEntryPointAt(1).SetPgcRelativeTime(3.0);

    MenuPGC::LinkMovieToMenu(page, film, u"Film");
    bool edited = true;
    const double offset = Position(page, 1, edited);
    EXPECT_GE(offset, 0.98);
    EXPECT_LT(offset, 1.7);
    EXPECT_FALSE(edited);
    EXPECT_EQ(Position(page, 2, edited), 0.0);

    // A movie without video is linked without a picture.
    PGCEditor silent = root.AppendPGC();
    silent.SetDomainType(4);
    silent.InsertEntryPointAt(0);
    MenuPGC::LinkMovieToMenu(page, silent, u"Silent");
    PGCEditor target;
    EntryPointEditor entry;
    MenuPGC::GetButtonTarget(target, entry, page, 3, false);
    EXPECT_TRUE(target.IsSameNode(silent));
    EXPECT_EQ(Position(page, 3, edited), 0.0);
}

TEST_F(ChapterThumbsTest, ALoopingChainEndsTheRefresh) {
    menupages::LinkPages(chain[1], chain[0]);
    ChapterThumbs::Refresh(chain[1], movie, 1, false); // rewinds from page 2 to page 1 and stops
    bool edited = true;
    EXPECT_GE(Position(chain[1], 1, edited), 0.98);
    // A chapter number beyond every page refreshes nothing.
    ChapterThumbs::Refresh(chain[0], movie, 40, true);
}

TEST_F(ChapterThumbsTest, TheSourceBaseNameOfTheEarliestSegment) {
    // A later segment first in the list, naming a session file the project does not have.
    SegmentEditor later = movie.GetVideoTrack().InsertSegmentAt(0);
    later.SetPgcRelativeStartTime(5.0);
    later.GetStreamRef().SetSFRef("nosuch");
    movie.GetVideoTrack().GetSegmentAt(1).SetPgcRelativeStartTime(0.0);
    EXPECT_EQ(ChapterThumbs::GetSourceBaseName(movie), u"source");
}

TEST(HighlightColourList, WhiteFirstWhateverTheFirstIndexThenThePalette) {
    navproject::Project p;
    PGCEditor pgc = p.root.AppendPGC();
    pgc.SetUseGlobalPalette(false);
    pgc.SetPaletteEntry(3, 81, 240, 90);
    pgc.SetPaletteEntry(5, 145, 34, 54);
    pgc.SetPaletteEntry(0, 16, 128, 128);
    PixmapColourList list{PixmapColour{1, 2, 3, 4, 5, 6}};
    BuildHighlightColourList(pgc, 3, 3, 5, 0, list);
    ASSERT_EQ(list.size(), 4u);
    const int32_t expected[4][3] = {{255, 255, 255}, {81, 240, 90}, {145, 34, 54}, {16, 128, 128}};
    size_t i = 0;
    for (const PixmapColour& entry : list) {
        uint8_t r = 255, g = 255, b = 255;
        if (i > 0) YCrCbToRGBBytes(expected[i][0], expected[i][1], expected[i][2], r, g, b);
        EXPECT_EQ(entry.red, r) << i;
        EXPECT_EQ(entry.green, g) << i;
        EXPECT_EQ(entry.blue, b) << i;
        EXPECT_EQ(entry.alpha, 0) << i;
        EXPECT_EQ(entry.count, 1u) << i;
        EXPECT_EQ(entry.alphaFlag, 0) << i;
        ++i;
    }
    // Y 81, Cr 240, Cb 90 is the studio-range red.
    const PixmapColour red = *std::next(list.begin());
    EXPECT_GE(red.red, 250);
    EXPECT_LE(red.green, 2);
    EXPECT_LE(red.blue, 2);
}

} // namespace chapter_thumbs_test
