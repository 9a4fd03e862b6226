// The (S)VCD track list from program chains over ffmpeg-made stills and movies: segment items of
// still and motion menus and slideshows, their play times and codes, MPEG tracks, and the VCD's
// refusal of two 704-pixel-wide pictures.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SchemaEnums.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SvcdEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/VolInfoEditor.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/sessions/tests/SessionMgrTestSupport.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/vcd/SVCDFormatter.h"
#include "dvd/vcd/plan/SVCDVolumePlan.h"
#include "dvd/vcd/tests/SVCDProjectTestSupport.h"
#include "dvd/vocabulary/ProgramChainKeys.h"
#include "dvd/vocabulary/SlideTransitionKeys.h"
#include "dvd/vocabulary/SvcdModelKeys.h"
#include "dvd/vocabulary/SvcdTrackListKeys.h"

namespace {

// A key of the track that its editor has no getter for.
template <class T> T KeyOf(SVCDTrackEditor& track, const AVTreeKey& key) {
    return FieldKey::Get<T>(key, track.AsTree());
}

using SVCDTrackListTest = svcdtest::SVCDProjectTest;

// Each segment of a still menu becomes its own item, numbered from 0 in list order. The stream and
// item numbers both follow that index here because nothing merges, unlike in the slideshow with
// audio.
TEST_F(SVCDTrackListTest, StillMenuItemsAndTheirPlayTimes) {
    Kind(false);
    PGCEditor menu = Chain(3, false, 0.0);
    Segments(menu.InsertTrackOfType(1, true), Still(352, 240), {0.0, 5.0, 6.5}, 3.0);
    formatter->AddTracksForPGC(menu, 0);
    // Stops the test on a wrong count, so that the loop never asks for an entry that is not there.
    ASSERT_EQ(TrackCount(), 3u);
    // Segments works the lengths out from the starts: 5.0, then 6.5 - 5.0 = 1.5, then the closing
    // 3.0. Only the first item keeps its segment's length; the other two must come out as 255.
    const double times[] = {5.0, 255.0, 255.0};
    for (uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        SVCDTrackEditor t = TrackAt(i);
        EXPECT_TRUE(t.GetIsSPItem());
        EXPECT_EQ(t.GetStreamNo(), i);
        EXPECT_EQ(KeyOf<uint32_t>(t, DravelCore::SVCDTrackKeys::SPItemNo), i);
        EXPECT_EQ(KeyOf<bool>(t, DravelCore::SVCDTrackKeys::IsNotFirstSPItem), i != 0);
        EXPECT_DOUBLE_EQ(t.GetPlayTime(), times[i]);
        EXPECT_EQ(t.GetVideoDescription(), 1u);
        EXPECT_EQ(t.GetAudioDescription(), 0u);
        EXPECT_EQ(t.GetMPEGType(), 0u);
        EXPECT_FALSE(t.GetIsPal());
        EXPECT_EQ(KeyOf<uint32_t>(t, DravelCore::SVCDTrackKeys::NumOfButtons), 0u);
    }
    // Segment items have a counter of their own, so three items in the list still leave the number
    // of MPEG tracks at 0.
    SVCDEditor node = project->editor.GetSVCD();
    EXPECT_EQ(FieldKey::Get<uint32_t>(DravelCore::SVCDKeys::NumOfSPItems, node.AsTree()), 3u);
    EXPECT_EQ(project->editor.GetSVCD().GetNumOfTracks(), 0u);
}

TEST_F(SVCDTrackListTest, AMotionMenuIsOneItem) {
    Kind(true);
    PGCEditor menu = Chain(3, false, 0.0);
    // The stream class 0x10001 replaces the default 0x20009 that the still menus use. With it the
    // three segments give one item instead of three, although the picture behind them is an
    // ordinary imported still.
    Segments(menu.InsertTrackOfType(1, true), Still(480, 576), {0.0, 2.0, 4.0}, 2.0, 0x10001);
    formatter->AddTracksForPGC(menu, 0);
    ASSERT_EQ(TrackCount(), 1u);
    EXPECT_TRUE(TrackAt(0).GetIsMotionSPItem());
    // Motion changes the code as well: a still menu of the same 480x576 size gets 5 in
    // StillDescriptionsByKindAndHeight.
    EXPECT_EQ(TrackAt(0).GetVideoDescription(), 7u);
    EXPECT_TRUE(TrackAt(0).GetIsPal());
    EXPECT_TRUE(TrackAt(0).GetIsHighRes());
}

TEST_F(SVCDTrackListTest, SlideshowWithAudioOverTheFirstFour) {
    Kind(false);
    PGCEditor show = Chain(4, true, 0.0);
    // Ten slides of 3 seconds each; the closing 3.0 gives the last one the same length as the
    // others.
    Segments(show.InsertTrackOfType(1, true), Still(352, 240), {0, 3, 6, 9, 12, 15, 18, 21, 24, 27}, 3.0);
    TrackEditor audio = show.InsertTrackOfType(2, true);
    // The audio segment gets only its times and no stream reference, as the test needs just its
    // span.
    SegmentEditor a = audio.AppendSegment();
    a.SetPgcRelativeStartTime(0.0);
    a.SetPgcRelativePlayTime(10.0); // slides at 0, 3, 6 and 9 s play under it
    formatter->AddTracksForPGC(show, 0);
    // The four slides that start before 10 s share one item, and the six after it get one each: 1
    // + 6 = 7. The slide at 9 s counts as covered although it runs on to 12 s.
    ASSERT_EQ(TrackCount(), 7u);
    EXPECT_TRUE(TrackAt(0).GetIsSlideShow());
    EXPECT_EQ(TrackAt(0).GetAudioDescription(), 2u);
    // The stream number is the index of an item's first slide, so it jumps from 0 to 4 past the
    // merged slides, while the list index goes on without a gap.
    const uint32_t streams[] = {0, 4, 5, 6, 7, 8, 9};
    for (uint32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(TrackAt(i).GetStreamNo(), streams[i]);
        if (i > 0) {
            EXPECT_EQ(TrackAt(i).GetAudioDescription(), 0u);
        }
    }
}

TEST_F(SVCDTrackListTest, StillDescriptionsByKindAndHeight) {
    const struct {
        bool svcd;
        int width, height;
        uint32_t code;
        bool pal;
    } rows[] = {
        {true, 480, 480, 1, false}, {true, 480, 576, 5, true},   {false, 352, 288, 5, true},
        {false, 704, 576, 6, true}, {false, 704, 480, 2, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height));
        // A new plan and formatter for each row, since the disc kind changes between rows. The
        // project and its track list stay the same.
        Kind(row.svcd);
        PGCEditor menu = Chain(3, false, 0.0);
        Segments(menu.InsertTrackOfType(1, true), Still(row.width, row.height), {0.0}, 3.0);
        // The list grows by one entry per row, so the new entry is found at the old count: index 0
        // for the first row and 4 for the fifth.
        const uint32_t before = TrackCount();
        formatter->AddTracksForPGC(menu, 0);
        ASSERT_EQ(TrackCount(), before + 1);
        EXPECT_EQ(TrackAt(before).GetVideoDescription(), row.code);
        EXPECT_EQ(TrackAt(before).GetIsPal(), row.pal);
        EXPECT_EQ(TrackAt(before).GetMPEGType(), row.svcd ? 1u : 0u);
    }
}

TEST_F(SVCDTrackListTest, VcdHighResolutionPairsAndTheIllegalPair) {
    Kind(false);
    PGCEditor pair = Chain(3, false, 0.0);
    // Two video tracks in one chain, each with a single still. The pair must give one item
    // carrying both sizes, not two items.
    Segments(pair.InsertTrackOfType(1, true), Still(352, 240), {0.0}, 3.0);
    Segments(pair.InsertTrackOfType(1, true), Still(704, 480), {0.0}, 3.0);
    formatter->AddTracksForPGC(pair, 0);
    ASSERT_EQ(TrackCount(), 1u);
    EXPECT_TRUE(TrackAt(0).GetIsHighRes());
    EXPECT_EQ(TrackAt(0).GetVideoDescription(), 2u); // the larger height, 480

    PGCEditor wide = Chain(3, false, 0.0);
    Segments(wide.InsertTrackOfType(1, true), Still(704, 480), {0.0}, 3.0);
    Segments(wide.InsertTrackOfType(1, true), Still(704, 480), {0.0}, 3.0);
    try {
        formatter->AddTracksForPGC(wide, 1);
        // Reached only if nothing was thrown. An exception of another type is not caught below and
        // fails the test too.
        ADD_FAILURE() << "two 704-wide pictures were accepted";
    } catch (const KV_X& e) {
        EXPECT_EQ(e.GetDomain(), kDomainDVD);
        EXPECT_EQ(e.GetError(), -50002);
    }
    // The refused chain leaves nothing behind: the one entry is still that of the accepted pair.
    EXPECT_EQ(TrackCount(), 1u);
}

TEST_F(SVCDTrackListTest, MpegTrackPlayTimeAndEntryPoints) {
    Kind(true);
    PGCEditor title = Chain(4, false, 0.0);
    // Neither a menu nor a slideshow, so the motion class makes this an MPEG track. The segments
    // run from 0 to 10 and from 10 to 30 s.
    Segments(title.InsertTrackOfType(1, true), Still(480, 480), {0.0, 10.0}, 20.0, 0x10001);
    title.InsertEntryPointAt(0).SetPgcRelativeTime(0.0);
    title.InsertEntryPointAt(1).SetPgcRelativeTime(12.5);
    formatter->AddTracksForPGC(title, 0);
    ASSERT_EQ(TrackCount(), 1u);
    SVCDTrackEditor t = TrackAt(0);
    EXPECT_FALSE(t.GetIsSPItem());
    // One second more than the 30 seconds that the segments cover.
    EXPECT_DOUBLE_EQ(t.GetPlayTime(), 31.0);
    EXPECT_EQ(t.GetAVTrackNo(), 0u);
    EXPECT_EQ(t.GetVideoDescription(), 3u);
    EXPECT_EQ(t.GetAudioDescription(), 0u);
    ASSERT_EQ(t.GetEntryPointCount(), 2u);
    // The entry point lies inside the second segment and keeps its time from the start of the
    // chain: 12.5, not 2.5.
    EXPECT_DOUBLE_EQ(t.GetEntryPointAt(1).GetRelativeTime(), 12.5);
    EXPECT_EQ(project->editor.GetSVCD().GetNumOfTracks(), 1u);
}

// The build's formatter: its volume folder by the volume name, and the "SVCD" node started afresh.
TEST_F(SVCDTrackListTest, BuildFormatterNamesItsVolumeAndStartsTheTrackListAfresh) {
    const struct {
        bool svcd;
        const char16_t* name;
        // The name DVDVolume is replaced by one that depends on the disc kind; a different name
        // such as MYDISC is kept for the folder.
        const char* folder;
    } rows[] = {
        {true, u"DVDVolume", "SVDVolume"}, {false, u"DVDVolume", "VCDVolume"}, {false, u"MYDISC", "MYDISC"}};
    project->editor.SetDirectoryReferencePath("T:\\proj");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.folder);
        project->editor.SetProjectType(static_cast<eProjectType>(row.svcd ? 1u : 2u));
        project->editor.GetVolInfo().SetDisk_name(row.name);
        // A leftover entry, so that the count of 0 below shows the constructor emptied the list
        // rather than found it empty.
        project->editor.GetSVCD().GetSVCDTracks().Append();
        // Built from the project editor instead of a ready plan, so it sets up its own volume.
        // This local hides the fixture's member of the same name and ends with each row.
        CSVCDFormatter formatter(project->editor);
        EXPECT_EQ(formatter.GetVolumePlan()->GetVolumeName(), row.folder);
        EXPECT_TRUE(std::filesystem::is_directory(Host() / "proj" / row.folder));
        EXPECT_EQ(project->editor.GetSVCD().GetSVCDTrackCount(), 0u);
        EXPECT_EQ(formatter.CountMenusWithButtons(), 0);
    }
}

} // namespace
