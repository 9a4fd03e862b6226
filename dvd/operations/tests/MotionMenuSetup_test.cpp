// The motion-menu frame size: the picture size of the project's MPEG encoding parameters; the
// motion-menu segment of a menu chain.
#include "dvd/operations/MotionMenuSetup.h"

#include <gtest/gtest.h>

#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/TranscodeParamsEditor.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/schemas/menu/MenuEditors.h"

namespace {

TEST(MotionMenuSetup, FrameSizeIsThePictureSizeOfTheEncoding) {
    roottest::EnsurePrototypes();
    // A fresh project: the encoding's defaults, an NTSC full picture.
    roottest::Project fresh;
    fresh.editor.BindSchema(8);
    uint32_t width = 1;
    uint32_t height = 1;
    GetEncodeFrameSize(fresh.editor, width, height);
    EXPECT_EQ(width, 720u);
    EXPECT_EQ(height, 480u);

    const struct { uint32_t width, height; } rows[] = {{720, 576}, {352, 288}, {0, 0}, {0xFFFFFFFFu, 64}};
    for (const auto& row : rows) {
        roottest::Project p;
        p.editor.BindSchema(8);
        TranscodeParamsEditor params = p.editor.GetTranscodeParams();
        params.SetSrcHDim(row.width);
        params.SetSrcVDim(row.height);
        GetEncodeFrameSize(p.editor, width, height);
        EXPECT_EQ(width, row.width);
        EXPECT_EQ(height, row.height);
    }
}

TEST(MotionMenuSetup, AnUnboundProjectIsTheEditorsError) {
    DREditor unbound;
    uint32_t width = 0;
    uint32_t height = 0;
    EXPECT_EQ(roottest::Outcome([&] { GetEncodeFrameSize(unbound, width, height); }),
              "Use of invalid editor : DravelCore::DREditorBase");
}

// A menu chain "P" with a video track of one segment, and the 12.5-second menu of the session file
// "SF", whose background moves or not.
struct MenuChain {
    explicit MenuChain(bool moving) {
        roottest::EnsurePrototypes();
        tree = roottest::ReadProject(
            std::string("DR = { PGC = [ P = { domain = \"VMGM\" } ]; sessionFiles = { SF = "
                        "{ SFType = 1; menu = { MenuItems = [ Bg = { ImageLayer = { On = "
                        "true; IsMotion = ") +
            (moving ? "true" : "false") + " } } ] } } } }");
        root = DREditor(tree->AsMultiNode(), AVUndoAccessor());
        pgc = root.GetPGCByName("P");
        root.GetSessionFileByName("SF").GetMenu(menu);
        menu.SetMotionDuration(12.5);
        segment = pgc.InsertTrackOfType(1, true).AppendSegment();
        segment.SetStreamName("Background");
        segment.SetPgcRelativeStartTime(3.0);
        segment.SetPgcRelativePlayTime(4.0);
    }
    NodePtr tree;
    DREditor root;
    PGCEditor pgc;
    MenuCore::MenuEditor menu;
    SegmentEditor segment;
};

TEST(MotionMenuSetup, AMovingMenuPlaysItsOwnVideoInSegmentZero) {
    MenuChain moving(true);
    ASSERT_TRUE(moving.menu.IsMotionMenu());
    MotionMenu::SetupFromTrack(moving.pgc, moving.menu, false);
    EXPECT_EQ(moving.segment.GetStreamName(), "MotionMenu");
    EXPECT_EQ(uint32_t(moving.segment.GetStreamClassType()), 0x10003u);
    EXPECT_EQ(moving.segment.GetPgcRelativeStartTime(), 0.0);
    EXPECT_EQ(moving.segment.GetPgcRelativePlayTime(), 12.5);

    // A still menu keeps its segment.
    MenuChain still(false);
    MotionMenu::SetupFromTrack(still.pgc, still.menu, true);
    EXPECT_EQ(still.segment.GetStreamName(), "Background");
    EXPECT_EQ(still.segment.GetPgcRelativeStartTime(), 3.0);
    EXPECT_EQ(still.segment.GetPgcRelativePlayTime(), 4.0);
}

} // namespace
