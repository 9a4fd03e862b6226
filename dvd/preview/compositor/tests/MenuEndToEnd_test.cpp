// A two-button menu drawn as the menu compiler draws it: the content picture, encoded as an MPEG
// still and judged by ffmpeg, then the subpicture picture of recoloured highlights.
#include "dvd/files/FileSpec.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/platform/streams/pixmaps/GdiPlusPixmap.h"
#include "dvd/preview/compositor/CompositorMgr.h"
#include "dvd/preview/compositor/MenuButtonItem.h"
#include "dvd/preview/compositor/MenuCompositor.h"
#include "dvd/session/streams/EditorMacros.h"
#include "dvd/transcode/MPEGStillEncoder.h"
#include "dvd/transcode/tests/StillTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using namespace TesmarCompositor;

// Bg names the stream "bg" and both buttons name "sp", which is how the frame source tells the
// requests apart. Contrast 15 for all three elements makes the highlights opaque.
const char kTwoButtonMenu[] =
    "DR = { M = { ColorInfo = { SPUContrast = { pat = 15; e1 = 15; e2 = 15; }; }; MenuItems = [ "
    "Bg = { Bounds = { Right = 1.0; Bottom = 1.0; }; ImageLayer = { On = true; SubRect = { Right = 1.0; "
    "Bottom = "
    "1.0; }; Stream = { SFRef = \"bg\"; }; }; }, "
    "B1 = { Bounds = { Left = 0.125; Top = 0.5; Right = 0.375; Bottom = 0.625; }; HLILayer = { ButtonNumber "
    "= 1; "
    "Commands = [ Acmd = { } ]; }; SubpictureLayer = { On = true; Source = 4; SubRect = { Right = 1.0; "
    "Bottom = "
    "1.0; }; Stream = { SFRef = \"sp\"; }; }; }, "
    "B2 = { Bounds = { Left = 0.625; Top = 0.5; Right = 0.875; Bottom = 0.625; }; HLILayer = { ButtonNumber "
    "= 2; "
    "Commands = [ Acmd = { } ]; }; SubpictureLayer = { On = true; Source = 4; SubRect = { Right = 1.0; "
    "Bottom = "
    "1.0; }; Stream = { SFRef = \"sp\"; }; }; } ]; }; P = { UseGlobalPalette = false; }; }";

// Sets up the project, the palette and both source pictures without the menu test fixture. The
// test then renders the content picture and the subpicture one after the other on the same build
// compositor.
class MenuEndToEnd : public stilltest::StillTest {
protected:
    void SetUp() override {
        StillTest::SetUp();
        // A failed ASSERT in SetUp keeps the test body from running, so a missing tool shows up as
        // this one message.
        ASSERT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is missing (scripts/packages.txt)";
        roottest::EnsurePrototypes();
        manager_ = std::make_unique<CompositorMgr>();
        manager_->Initialize();
        project_ = roottest::ParseTree(kTwoButtonMenu);
        AVTreeMultiNode* root = project_->AsMultiNode();
        AVTreeMultiNode* menuNode = roottest::NodeAt(project_, {"M"});
        AVTreeMultiNode* pgcNode = roottest::NodeAt(project_, {"P"});
        AVUndo::SetChildFactory(root, DravelCore::DREditorBase::kSchema.GetChildFactory());
        // Both editors get the same root and the same accessor, so menu and palette belong to one
        // project.
        menu_ = MenuCore::MenuEditor(EditorLocator{menuNode, root, accessor_, nullptr});
        pgc_ = PGCEditor(EditorLocator{pgcNode, root, accessor_, nullptr});
        // State 0: pattern red, emphasis 1 green, emphasis 2 blue.
        pgc_.SetPaletteEntry(1, 81, 240, 90);
        // The arguments are luma, Cr, Cb. Green in the video range is Y 145, Cb 54, Cr 34, so the
        // last two stand the other way round from the usual Y, Cb, Cr.
        pgc_.SetPaletteEntry(2, 145, 34, 54);
        pgc_.SetPaletteEntry(3, 41, 110, 240);
        // The background: ffmpeg's test picture; the highlight: black, red and blue thirds.
        background_ =
            outsidetool::Run("ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=720x480 -frames:v 1 "
                             "-threads 1 -pix_fmt bgra -f rawvideo -");
        // The frame source copies 480 rows of 2880 bytes out of this string, so a short result
        // from ffmpeg has to stop the test here.
        ASSERT_EQ(background_.size(), size_t(720) * 480 * 4);
        DREditorMacros::SetFrameSource(
            [this](const std::string& file, uint32_t, double, WinPIPixmap* target) {
                if (file == "bg") {
                    target->Allocate(720, 480, 32, nullptr, false, false);
                    PixLock held(target);
                    for (int32_t y = 0; y < 480; ++y) {
                        const int32_t row = target->IsTopDown() ? y : 479 - y;
                        std::memcpy(target->GetRowPointer(uint16_t(row)), &background_[size_t(y) * 720 * 4],
                                    720 * 4);
                    }
                    return;
                }
                // Any other name gets the highlight picture. Its rows are all alike, so the
                // direction of storage does not matter here.
                target->Allocate(30, 10, 32, nullptr, false, false);
                PixLock held(target);
                for (int32_t y = 0; y < 10; ++y) {
                    uint8_t* p = target->GetRowPointer(uint16_t(y));
                    for (int32_t x = 0; x < 30; ++x) {
                        // Bytes are blue, green, red, alpha: columns 0 to 9 become black, 10 to 19
                        // red and 20 to 29 blue, all opaque.
                        p[4 * x] = x >= 20 ? 255 : 0;
                        p[4 * x + 1] = 0;
                        p[4 * x + 2] = x >= 10 && x < 20 ? 255 : 0;
                        p[4 * x + 3] = 255;
                    }
                }
            });
    }
    // The frame source captures this fixture and is shared by the whole program, so it is cleared
    // before anything it uses goes away.
    void TearDown() override {
        DREditorMacros::SetFrameSource(nullptr);
        manager_.reset();
        StillTest::TearDown();
    }
    // One picture as the menu compiler renders it.
    MenuCompositor* Render(bool subpicture) {
        MenuCompositor* build = manager_->GetBuildCompositor();
        build->SetMenu(menu_, pgc_, false, false);
        // The size is set before the canvas is cleared and drawn, and the bounds check at the end
        // confirms that it still holds.
        build->SetSize(720, 480);
        build->ClearCanvas();
        // Exactly one of content and subpicture is on, so neither picture can hold parts of the
        // other.
        build->SetContentSwitch(!subpicture);
        build->SetSubpictureSwitch(subpicture);
        build->SetButtonNumberSwitch(false);
        build->SetFrameSwitch(false);
        // Render never switches this off again, so on the shared build compositor it stays on for
        // later calls. The test therefore renders the content picture first.
        if (subpicture) build->SetOpaqueHighlightSwitch(true);
        build->RedrawAll();
        EXPECT_EQ(build->GetBounds(), (PixelRect{0, 0, 720, 480}));
        return build;
    }
    // Returns 0xAARRGGBB. The y value is used as the row number without a flip, which suits a
    // canvas stored top line first.
    static uint32_t At(WinPIPixmap* pixmap, int32_t x, int32_t y) {
        PixLock held(pixmap);
        const uint8_t* p = pixmap->GetRowPointer(uint16_t(y)) + 4 * x;
        return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }

    std::unique_ptr<CompositorMgr> manager_;
    NodePtr project_;
    NodePtr undoRoot_{new AVTree(InternName("Undo"))};
    // Points at undoRoot_, so it must be declared after it: members are built in the order of
    // their declaration.
    AVUndoAccessor accessor_{undoRoot_.Get()};
    MenuCore::MenuEditor menu_;
    PGCEditor pgc_;
    std::string background_;
};

TEST_F(MenuEndToEnd, ContentPictureEncodesCleanlyAndSubpictureHoldsTheHighlightsOnly) {
    MenuCompositor* build = Render(false);
    WinPIPixmap* canvas = build->GetPixmap();
    // The canvas is copied out row by row under the lock, and the copy then serves both as the
    // encoder's input and as the reference for the decoded picture.
    std::string bgra(size_t(720) * 480 * 4, '\0');
    {
        PixLock held(canvas);
        for (int32_t y = 0; y < 480; ++y)
            std::memcpy(&bgra[size_t(y) * 720 * 4], canvas->GetRowPointer(uint16_t(y)), 720 * 4);
    }
    EXPECT_EQ(bgra, background_); // the background fills the canvas; the buttons show no content
    auto picture = stilltest::PictureFromBgra(720, 480, bgra);
    MPEGStillEncoder encoder;
    encoder.quality = 1;
    encoder.EncodeFile(FileSpec(File("menu.m2v")), picture.get(), nullptr, nullptr);
    // ffmpeg's strict decode: the whole file with error concealment off, and the stream up to its
    // sequence end code with the bitstream checks too (ffmpeg's slice decoder counts the bits of an
    // end code after the last slice as slice data, and refuses its own encoder's stills so).
    const std::string bytes = ReadBytes(File("menu.m2v"));
    // 00 00 01 B7 is the MPEG sequence end code. The length of 4 is given because the string would
    // otherwise end at its first zero byte.
    ASSERT_EQ(bytes.substr(bytes.size() - 4), std::string("\x00\x00\x01\xB7", 4));
    WriteBytes(File("body.m2v"), bytes.substr(0, bytes.size() - 4));
    // Starts as a failure, so a run that never reports a status cannot pass.
    int status = -1;
    const std::string errors =
        outsidetool::Run("ffmpeg -nostdin -v error -xerror -err_detect crccheck+explode -i '" +
                             HostOf(File("menu.m2v")) + "' -err_detect crccheck+bitstream+explode -i '" +
                             HostOf(File("body.m2v")) + "' -map 0:v -f null - -map 1:v -f null - 2>&1",
                         &status);
    EXPECT_EQ(status, 0) << errors;
    const std::string yuv = outsidetool::Run("ffmpeg -nostdin -v error -i '" + HostOf(File("menu.m2v")) +
                                             "' -f rawvideo -pix_fmt yuv420p -");
    // One 4:2:0 frame has a byte of luma per pixel and half as many chroma bytes: 345600 + 172800
    // = 518400. A second frame would double it.
    ASSERT_EQ(yuv.size(), size_t(720) * 480 * 3 / 2);
    double squared = 0;
    // The luma plane comes first, so the first 720 x 480 bytes line up with the pixels.
    for (size_t i = 0; i < size_t(720) * 480; ++i) {
        const double y = 0.299 * uint8_t(bgra[4 * i + 2]) + 0.587 * uint8_t(bgra[4 * i + 1]) +
                         0.114 * uint8_t(bgra[4 * i]);
        // Luma is brought to the video range and rounded before comparing: black gives 16 and
        // white 255 x 219 / 256 + 16.5 = 234.6, cut to 234.
        const double difference = int32_t(y * 219.0 / 256.0 + 16.5) - uint8_t(yuv[i]);
        squared += difference * difference;
    }
    const double mse = squared / (720.0 * 480);
    // 40 dB allows a mean squared error of about 6.5, or some 2.5 steps per pixel. A perfect match
    // would divide by zero and counts as 99.
    EXPECT_GE(mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse), 40.0);

    // The subpicture: each button's thirds in the state-0 colours, opaque.
    build = Render(true);
    canvas = build->GetPixmap();
    auto* button = dynamic_cast<MenuItem*>(build->FindItemByName("B1"));
    ASSERT_NE(button, nullptr);
    uint32_t colours[3];
    // The expected colours come from the button itself, so the rounding of the palette conversion
    // cannot fail the pixel checks. The check for red below ties them to the palette that was set.
    for (int32_t e = 0; e < 3; ++e) {
        const HighlightRGB c = button->GetHighlightColour(0, e);
        colours[e] = 0xFF000000u | uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue;
    }
    EXPECT_GT(colours[0] & 0xFF0000u, 0x800000u); // red
    // B1 spans x 90..270, y 240..300; B2 x 450..630.
    for (int32_t left : {90, 450}) {
        // Each 180-pixel button shows thirds of 60, and the offsets 20, 90 and 160 lie well inside
        // them, away from the seams where stretching the 30-pixel source might mix colours. Black
        // must show the pattern colour, red emphasis 1 and blue emphasis 2.
        EXPECT_EQ(At(canvas, left + 20, 270), colours[0]) << left;
        EXPECT_EQ(At(canvas, left + 90, 270), colours[1]) << left;
        EXPECT_EQ(At(canvas, left + 160, 270), colours[2]) << left;
    }
    // Nothing of the highlight colours outside the buttons.
    for (const auto& [x, y] :
         {std::pair{10, 10}, std::pair{360, 270}, std::pair{700, 470}, std::pair{100, 230}}) {
        // The points include the gap between the buttons at their own height and, at (100, 230), a
        // spot 10 pixels above B1, where a misplaced highlight would show first.
        const uint32_t pixel = At(canvas, x, y);
        for (uint32_t colour : colours) EXPECT_NE(pixel, colour) << x << "," << y;
    }
}

} // namespace
