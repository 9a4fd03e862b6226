// The compositor's frames through the engine's own retrieval (no fixture source): a project stream's
// frame through the project's frame cache, the same picture the grab decodes, and a menu background
// drawn from an ffmpeg clip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "dvd/files/FrameCache.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/operations/engine/FrameGrab.h"
#include "dvd/operations/tests/DecoderSetProject.h"
#include "dvd/platform/base/geometry/Rectangles.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/platform/streams/pixmaps/PixmapUtilities.h"
#include "dvd/preview/compositor/CompositorMgr.h"
#include "dvd/preview/compositor/MenuCompositor.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/schemas/menu/MenuStyleRecords.h"
#include "dvd/session/engine/FrameRetrieval.h"
#include "dvd/session/streams/EditorMacros.h"
#include "dvd/session/streams/MenuPGC.h"
#include "dvd/session/streams/MenuTemplate.h"
#include "dvd/session/streams/ProjectFiles.h"
#include "dvd/session/tests/MenuPagesSupport.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace compositor_frames_test {

// Runs the compositor on real frames: no frame source is set, the project's stream retrieval is
// installed, and one clip is imported. The tests reach that clip through `clip` and
// `clipEntries[0]`.
class CompositorFramesTest : public decoderproject::DecoderSetProjectTest {
protected:
    void SetUp() override {
        // Comes first, because the import and the cache set-up below work on the project that the
        // base class prepares.
        DecoderSetProjectTest::SetUp();
        DREditorMacros::SetFrameSource(nullptr);
        DREditorMacros::InstallStreamFrameRetrieval(&DREditorMacros::RetrieveProjectStreamFrame);
        ImportClip("2", "");
        ProjectFile::SetUpCache(root, true);
    }
    void TearDown() override {
        // The installed retrieval is shared state and would otherwise carry over into later tests.
        // Clearing it again is harmless after the test that has already removed it.
        DREditorMacros::InstallStreamFrameRetrieval(nullptr);
        DecoderSetProjectTest::TearDown();
    }
};

TEST_F(CompositorFramesTest, TheRetrievalIsTheGrabThroughTheProjectsCache) {
    const std::string entry = clipEntries[0].GetName();
    // Starts at 0 by 0, so the size checked below comes from the retrieval.
    WinPIPixmap retrieved(0, 0, 32);
    DREditorMacros::RetrieveFrame(root, entry, clip.GetUniqueID(), 0.48, &retrieved);
    CWinDecoders decoders;
    WinPIPixmap grabbed;
    FrameGrab::GetFrame(decoders, clip, 0.48, grabbed, 0, nullptr);
    ASSERT_EQ(retrieved.GetWidth(), 720);
    // The absolute value accepts either sign, since a bitmap's height can carry its row order.
    ASSERT_EQ(std::abs(retrieved.GetHeight()), 480);
    // Has to hold before the rows are compared, because the byte count is worked out from the
    // depth: at 32 bits, 720 * 32 / 8 = 2880 bytes a row.
    ASSERT_EQ(grabbed.GetDepth(), retrieved.GetDepth());
    // Steps of 37 sample 13 rows, from 0 to 444, which is enough to catch a shifted or flipped
    // picture without comparing them all.
    for (int32_t y = 0; y < 480; y += 37)
        EXPECT_EQ(std::memcmp(retrieved.GetRowAddress(uint16_t(y)), grabbed.GetRowAddress(uint16_t(y)),
                              size_t(720) * grabbed.GetDepth() / 8),
                  0)
            << y;
    // The project's frame cache now holds it (12 = 0.48 s at 25 frames per second).
    BasicSessionFileMgr again(root, entry, clip.GetUniqueID());
    const std::string id = again.GetStream().GetFrameCacheID(12);
    EXPECT_FALSE(id.empty());

    // A stream the project does not have fails; with no retrieval at all, -47001.
    EXPECT_ANY_THROW(DREditorMacros::RetrieveFrame(root, "nosuch", 1, 0.0, &retrieved));
    DREditorMacros::InstallStreamFrameRetrieval(nullptr);
    try {
        // The entry and stream are the ones that worked above, so the missing retrieval is the
        // only reason left for this call to fail.
        DREditorMacros::RetrieveFrame(root, entry, clip.GetUniqueID(), 0.0, &retrieved);
        ADD_FAILURE() << "no retrieval installed";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetError(), -47001);
    }
}

// A menu page of one chapter button, as the menu compiler draws its content picture: with
// `background` the clip's frame at 0 s fills the canvas; the button C1 at (360, 240) to (540, 360)
// shows the title's picture at its entry point (the clip at 0 s).
TesmarCompositor::MenuCompositor* DrawMenu(TesmarCompositor::CompositorMgr& manager, DREditor& root,
                                           SFEditor& entry, DVDStream& clip, bool background) {
    InstallTemplateMapFactory();
    PGCEditor page = menupages::AddPage(root, 1);
    MenuCore::MenuEditor menu;
    MenuPGC::GetMenu(page, menu);
    // Item 0 serves as the background. Bounds are fractions of the menu, so 0, 0, 1, 1 covers the
    // whole canvas.
    MenuCore::MenuItemEditor back = menu.GetMenuItem(0);
    (void)back.SetBounds(DoubleRect{0, 0, 1, 1});
    if (background) {
        MenuCore::ImageLayerEditor image;
        back.GetImageLayer(image);
        image.SetOn(true);
        MenuCore::SubRectEditor whole;
        image.GetSubRect(whole).SetRect(0, 0, 1, 1);
        StreamRefEditor stream;
        image.GetStream(stream);
        stream.SetSFRef(entry.GetName());
        stream.SetStreamID(clip.GetUniqueID());
    } else {
        // The thumbnail needs a title to show: its segment refers to the clip, and its entry point
        // is what the button links to.
        PGCEditor title = root.AppendPGC();
        title.SetDomainType(4);
        EntryPointEditor point = title.InsertEntryPointAt(0);
        SegmentEditor segment = title.InsertTrackOfType(1, true).AppendSegment();
        segment.GetStreamRef().SetSFRef(entry.GetName());
        segment.GetStreamRef().SetStreamID(clip.GetUniqueID());
        segment.SetPgcRelativePlayTime(2.0);
        MenuPGC::SetButtonLinkToEntryPoint(title, point, page, MenuTemplate::kChapter, 1);
        // The lookup uses the same index, 1, that the link was made with. The bounds give x = 0.5
        // * 720 = 360, y = 0.5 * 480 = 240, width 0.25 * 720 = 180 and height 0.25 * 480 = 120.
        MenuCore::MenuItemEditor button;
        MenuPGC::GetChapterLinkItem(page, 1, button);
        (void)button.SetBounds(DoubleRect{0.5, 0.5, 0.25, 0.25});
        MenuCore::ThumbLayerEditor thumb;
        button.GetThumbLayer(thumb);
        thumb.SetOn(true);
        MenuCore::SubRectEditor rect;
        thumb.GetThumbRect(rect).SetRect(0, 0, 1, 1);
    }
    // Obtained from the manager, so callers keep the manager alive while they use the compositor
    // or its pixmap.
    TesmarCompositor::MenuCompositor* compositor = manager.GetBuildCompositor();
    compositor->SetMenu(menu, page, false, false);
    compositor->SetSize(720, 480);
    compositor->ClearCanvas();
    // Only the content is drawn. Subpictures, button numbers or frames over the picture would
    // change the pixels that the tests compare.
    compositor->SetContentSwitch(true);
    compositor->SetSubpictureSwitch(false);
    compositor->SetButtonNumberSwitch(false);
    compositor->SetFrameSwitch(false);
    compositor->RedrawAll();
    return compositor;
}

TEST_F(CompositorFramesTest, AMenuBackgroundIsTheClipsFrameAsFfmpegDecodesIt) {
    TesmarCompositor::CompositorMgr manager;
    manager.Initialize();
    WinPIPixmap* canvas = DrawMenu(manager, root, clipEntries[0], clip, true)->GetPixmap();
    ASSERT_NE(canvas, nullptr);
    ASSERT_EQ(canvas->GetWidth(), 720);
    // Compares by signal-to-noise ratio and not byte for byte, which leaves room for small
    // rounding differences between two decoding paths.
    EXPECT_GT(LumaPsnr(*canvas, FfmpegFrame("clip.m2v", 0.0)), 40.0);
}

TEST_F(CompositorFramesTest, AButtonThumbnailIsTheLinkedTitlesPicture) {
    TesmarCompositor::CompositorMgr manager;
    manager.Initialize();
    WinPIPixmap* canvas = DrawMenu(manager, root, clipEntries[0], clip, false)->GetPixmap();
    ASSERT_NE(canvas, nullptr);
    // The clip's frame scaled into the button: compared with ffmpeg's frame scaled the same way.
    std::vector<uint8_t> reference = FfmpegFrame("clip.m2v", 0.0);
    // 24 bits match the reference's three bytes per pixel. Copying row by row avoids assuming that
    // the pixmap's rows follow each other without padding.
    WinPIPixmap full(720, 480, 24);
    {
        PixLock held(&full);
        for (int32_t y = 0; y < 480; ++y)
            std::memcpy(full.GetRowPointer(uint16_t(y)), &reference[size_t(y) * 720 * 3], 720 * 3);
    }
    // Made after the lock on `full` has been released at the end of the block. 180 by 120 is the
    // button's size on the canvas.
    WinPIPixmap scaled(&full, 180, 120);
    std::vector<uint8_t> expected(size_t(180) * 120 * 3);
    WinPIPixmap button(180, 120, 32);
    {
        PixLock heldScaled(&scaled);
        PixLock heldButton(&button);
        PixLock heldCanvas(canvas);
        // Cuts the button out of the canvas: row y comes from canvas row 240 + y, up to 359,
        // starting 360 * 4 = 1440 bytes in, at four bytes per pixel.
        for (int32_t y = 0; y < 120; ++y) {
            std::memcpy(&expected[size_t(y) * 180 * 3], scaled.GetRowPointer(uint16_t(y)), 180 * 3);
            std::memcpy(button.GetRowPointer(uint16_t(y)), canvas->GetRowPointer(uint16_t(240 + y)) + 360 * 4,
                        180 * 4);
        }
    }
    // The limit is lower than the background's 40, as this picture has also been scaled on both
    // sides.
    EXPECT_GT(LumaPsnr(button, expected), 35.0);
}

} // namespace compositor_frames_test
