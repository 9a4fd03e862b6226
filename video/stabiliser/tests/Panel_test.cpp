// Tests of the control panel through the test host's events: the bitmaps drawn into the host's
// device context where the slider table puts them, drawing skipped without its context, module or
// bitmaps, slider clicks and drags, the link areas opening documents and pages, idle, cursor and
// events of other kinds.
#include "video/stabiliser/StabiliserPanel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "outside/gdi/Gdi.h"
#include "outside/jostrum/TestHost.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Registry.h"
#include "outside/win32/Resources.h"
#include "outside/win32/files/Drives.h"
#include "outside/win32/shell/ShellExecute.h"
#include "outside/win32/tests/RegistryFolder.h"
#include "video/stabiliser/tests/ScalmorHost.h"

namespace stabiliser_test {
namespace {

using namespace jostrum;

// Both offsets are non-zero and differ, so a panel that forgets to subtract the frame's origin, or
// swaps the axes, lands in the wrong place and fails the position checks.
constexpr int32_t kLeft = 20; // where the host puts the panel in its window
constexpr int32_t kTop = 30;

// Takes x and y relative to the panel and stores the mouse in window coordinates: panel point (79,
// 96) becomes (99, 126). The defaults aim at the control area in the effect controls window; a
// test that needs another window, area or input flag overwrites that field before sending the
// event.
EventRecord PanelEvent(TestInstance& instance, int32_t kind, int32_t x = 0, int32_t y = 0) {
    EventRecord event;
    event.kind = kind;
    event.windowKind = kWindowEffectControls;
    event.area = kAreaControl;
    event.paramIndex = 1;
    // As wide as the background bitmap but five rows taller (370 against 365), so a background
    // stretched to the frame would fail the size checks.
    event.frame = {kLeft, kTop, kLeft + 245, kTop + 370};
    event.mouse = {kLeft + x, kTop + y};
    event.context = instance.Context();
    return event;
}

// The pixel colours of a bitmap resource of the module, as the GDI stand-in shows it.
class BitmapPixels {
public:
    // The object owns the bitmap and the device context until its destructor. When the resource
    // can't be loaded, width and height stay 0, so a size check in the test reports it before
    // pixels are compared.
    BitmapPixels(void* module, uint16_t id) {
        bitmap_ = gdi::LoadBitmapA(module, win32::MakeIntResourceA(id));
        dc_ = gdi::CreateCompatibleDC(nullptr);
        // The context's own bitmap is kept, because it has to be selected back before either
        // object is deleted.
        if (bitmap_ != nullptr) previous_ = gdi::SelectObject(dc_, bitmap_);
        gdi::BitmapDescription description;
        if (bitmap_ != nullptr && gdi::GetObjectA(bitmap_, sizeof description, &description) != 0) {
            width = description.width;
            height = description.height;
        }
    }
    // The order matters: GDI does not delete a bitmap that is still selected into a device
    // context, so the earlier one goes back first, then the context goes, then the bitmap.
    ~BitmapPixels() {
        if (previous_ != nullptr) gdi::SelectObject(dc_, previous_);
        gdi::DeleteDC(dc_);
        if (bitmap_ != nullptr) gdi::DeleteObject(bitmap_);
    }
    // The point must lie within width and height; there is no range check here.
    uint32_t At(int32_t x, int32_t y) const { return gdi::GetPixel(dc_, x, y); }
    int32_t width = 0;
    int32_t height = 0;

private:
    gdi::HBITMAP bitmap_ = nullptr;
    gdi::HDC dc_ = nullptr;
    gdi::HGDIOBJ previous_ = nullptr;
};

// Whether the drawn rectangle at (x, y) shows the bitmap pixel for pixel.
::testing::AssertionResult ShowsBitmap(TestInstance& instance, const BitmapPixels& bitmap, int32_t x,
                                       int32_t y, int32_t width, int32_t height) {
    // Stops at the first pixel that differs and names its place within the bitmap, not within the
    // window. The compared area may be smaller than the bitmap, which lets a test leave out parts
    // that a later transfer has covered.
    for (int32_t row = 0; row < height; ++row)
        for (int32_t column = 0; column < width; ++column)
            if (instance.DrawnPixel(x + column, y + row) != bitmap.At(column, row))
                return ::testing::AssertionFailure() << "differs at (" << column << ", " << row << ")";
    return ::testing::AssertionSuccess();
}

// The block transfers drawn into the instance's device context since recording began (loading a
// bitmap fills it through a transfer of its own, which is not the panel's drawing).
std::vector<gdi::BlitCall> PanelBlits(TestInstance& instance) {
    std::vector<gdi::BlitCall> calls;
    gdi::BlitCall call;
    // RecordedBlit answers false once the index passes the last recorded transfer, which ends the
    // loop. The calls keep the order in which they were drawn.
    for (uint32_t i = 0; gdi::RecordedBlit(i, &call); ++i)
        if (call.kind == gdi::BlitKind::BitBlt && call.dest == instance.DrawingDc()) calls.push_back(call);
    return calls;
}

using ScalmorPanel = ScalmorHost;

TEST_F(ScalmorPanel, DrawsTheBackgroundTracksAndThumbsWhereTheTableSays) {
    TestInstance& instance = Instance();
    // Recording starts after the instance is made and stops before the bitmaps are loaded for
    // comparison below.
    gdi::RecordBlitsForTesting(true);
    EventRecord draw = PanelEvent(instance, kEventDraw);
    ASSERT_EQ(instance.Event(draw), kErrNone);
    EXPECT_EQ(draw.outFlags, kEventOutHandled);
    // Background at the panel's origin, each track at its place, each thumb at
    // trunc((value - min) / (max - min) x 142 + 6 + 68): Smoothness 80 of 0..100 gives 187, Max
    // Correction 7 of 5..15 gives 102; one row below the track.
    struct Blit {
        int32_t x, y, width, height;
    };
    // In drawing order, since calls are compared index by index: a thumb drawn before its track
    // would be covered by it. Worked through, 80 of 0..100 gives 0.8 x 142 + 74 = 187.6, cut to
    // 187, and 7 of 5..15 gives 0.2 x 142 + 74 = 102.4, cut to 102.
    const Blit expected[] = {{kLeft, kTop, 245, 365},
                             {kLeft + 68, kTop + 86, 164, 21},
                             {kLeft + 187, kTop + 87, 11, 21},
                             {kLeft + 68, kTop + 139, 164, 21},
                             {kLeft + 102, kTop + 140, 11, 21}};
    const std::vector<gdi::BlitCall> calls = PanelBlits(instance);
    // Fatal on purpose of the loop below, which indexes calls by the expected count.
    ASSERT_EQ(calls.size(), std::size(expected));
    for (uint32_t i = 0; i < std::size(expected); ++i) {
        const gdi::BlitCall& call = calls[i];
        EXPECT_EQ(call.xDest, expected[i].x) << i;
        EXPECT_EQ(call.yDest, expected[i].y) << i;
        EXPECT_EQ(call.destWidth, expected[i].width) << i;
        EXPECT_EQ(call.destHeight, expected[i].height) << i;
        EXPECT_EQ(call.rop, gdi::kSrcCopy);
    }
    gdi::RecordBlitsForTesting(false);

    // The pixels are the bitmaps': the background (its rows above the first track), the tracks and
    // the thumbs, and nothing beside the panel.
    void* module = host_->Module();
    const BitmapPixels background(module, 116), thumb(module, 117), smooth(module, 118),
        correction(module, 119);
    // The sizes are asserted before the pixels, so that the comparisons below stay inside the
    // bitmaps.
    ASSERT_EQ(background.width, 245);
    ASSERT_EQ(background.height, 365);
    ASSERT_EQ(thumb.width, 11);
    ASSERT_EQ(thumb.height, 21);
    ASSERT_EQ(smooth.width, 164);
    // Just the 86 rows above the first track, because the tracks and thumbs cover parts of the
    // background further down.
    EXPECT_TRUE(ShowsBitmap(instance, background, kLeft, kTop, 245, 86));
    // The 119 columns are those left of the thumb, 187 - 68; the single row is the one above the
    // thumb's top, which sits a row lower than the track's.
    EXPECT_TRUE(ShowsBitmap(instance, smooth, kLeft + 68, kTop + 86, 119, 1));
    EXPECT_TRUE(ShowsBitmap(instance, thumb, kLeft + 187, kTop + 87, 11, 21));
    // Here the thumb starts at 102, so 102 - 68 = 34 columns of the track remain visible at its
    // left over the full height.
    EXPECT_TRUE(ShowsBitmap(instance, correction, kLeft + 68, kTop + 139, 34, 21));
    EXPECT_TRUE(ShowsBitmap(instance, thumb, kLeft + 102, kTop + 140, 11, 21));
    // White is what the host's context holds where nothing was drawn; this point and the next lie
    // one pixel outside the panel's left and right edges.
    EXPECT_EQ(instance.DrawnPixel(kLeft - 1, kTop), 0x00FFFFFFu);
    EXPECT_EQ(instance.DrawnPixel(kLeft + 245, kTop + 10), 0x00FFFFFFu);
}

TEST_F(ScalmorPanel, DrawsTheBackgroundOnlyIntoTheControlArea) {
    TestInstance& instance = Instance();
    gdi::RecordBlitsForTesting(true);
    EventRecord draw = PanelEvent(instance, kEventDraw);
    draw.area = 1;
    ASSERT_EQ(instance.Event(draw), kErrNone);
    // Two tracks and two thumbs remain of the five transfers, and the point checked below, which
    // belongs to the background alone, stays white.
    EXPECT_EQ(PanelBlits(instance).size(), 4u);
    gdi::RecordBlitsForTesting(false);
    EXPECT_EQ(instance.DrawnPixel(kLeft + 5, kTop + 5), 0x00FFFFFFu);
}

TEST_F(ScalmorPanel, SkipsDrawingThatShouldNotOrCannotBeDone) {
    struct Row {
        const char* what;
        int32_t inFlags, windowKind;
        bool givesDc;
        ModuleAnswer module;
    };
    // The first two rows are events that ask for no drawing here; in the other three the host
    // withholds something the drawing needs. All of them must still answer without error and mark
    // the event handled.
    const Row rows[] = {
        {"do not draw", kEventInDontDraw, kWindowEffectControls, true, ModuleAnswer::Loaded},
        {"another window", 0, 2, true, ModuleAnswer::Loaded},
        {"no device context", 0, kWindowEffectControls, false, ModuleAnswer::Loaded},
        {"no module instance", 0, kWindowEffectControls, true, ModuleAnswer::None},
        {"a module without the bitmaps", 0, kWindowEffectControls, true, ModuleAnswer::Other},
    };
    for (const Row& row : rows) {
        TestHostConfig config;
        config.givesDrawingDc = row.givesDc;
        config.moduleAnswer = row.module;
        // The module that contains LiveHandleCount serves as one that is really loaded but has no
        // panel bitmaps, so the lookup of the resources fails rather than the module handle.
        config.otherModule = win32::ModuleOfAddress(reinterpret_cast<const void*>(&LiveHandleCount));
        ASSERT_NE(config.otherModule, nullptr);
        // The answers of the host are fixed when it is made, so each row needs a new one. LoadWith
        // releases again, which does nothing by then because the instances are cleared and both
        // pointers are null.
        TearDown();
        LoadWith(config);
        TestInstance& instance = Instance();
        gdi::RecordBlitsForTesting(true);
        EventRecord draw = PanelEvent(instance, kEventDraw);
        draw.inFlags = row.inFlags;
        draw.windowKind = row.windowKind;
        EXPECT_EQ(instance.Event(draw), kErrNone) << row.what;
        EXPECT_EQ(draw.outFlags, kEventOutHandled) << row.what;
        EXPECT_TRUE(PanelBlits(instance).empty()) << row.what;
        gdi::RecordBlitsForTesting(false);
        // Panel point (100, 96) lies on the first track and over the background, so either of them
        // being drawn would change it from white.
        EXPECT_EQ(instance.DrawnPixel(kLeft + 100, kTop + 96), 0x00FFFFFFu) << row.what;
    }
}

TEST_F(ScalmorPanel, ClicksAndDragsSetTheSliderUnderTheMouse) {
    struct Row {
        const char* what;
        int32_t kind, windowKind, x, y;
        // The state expected after the event: both slider values, whether the host is asked to
        // send drags, and the index of the parameter flagged as changed, 0 for none.
        int32_t smoothness, maxCorrection, sendDrag, changed;
    };
    // The travel's origin is 68 + 11 = 79, the middle of the 11-pixel thumb when it stands at its
    // leftmost place, 74. From there 142 pixels span the range: 71 past it on 5..15 gives 5 + 0.5
    // x 10 = 10. Hits left of the origin or beyond the travel are held to the range's ends. The
    // hit area begins at x 68 and includes y 107 but not y 108. A click on a track asks for drags;
    // a drag event leaves that request at 0.
    const Row rows[] = {
        {"click at the origin: minimum", kEventMouseDown, 1, 68 + 11, 86 + 10, 0, 7, 1, 2},
        {"click at the travel's end: maximum", kEventMouseDown, 1, 68 + 11 + 142, 86, 100, 7, 1, 2},
        {"click beyond the travel", kEventMouseDown, 1, 68 + 160, 86 + 21, 100, 7, 1, 2},
        {"click on the track's left edge", kEventMouseDown, 1, 68, 90, 0, 7, 1, 2},
        {"click 71 past the origin on 5..15", kEventMouseDown, 1, 68 + 11 + 71, 139 + 5, 80, 10, 1, 3},
        {"drag half way", kEventDrag, 1, 68 + 11 + 71, 86 + 21, 50, 7, 0, 2},
        {"beside the track", kEventMouseDown, 1, 67, 96, 80, 7, 0, 0},
        {"below the track", kEventMouseDown, 1, 100, 86 + 22, 80, 7, 0, 0},
        {"another window", kEventMouseDown, 2, 68 + 11, 96, 80, 7, 0, 0},
        {"drag in another window", kEventDrag, 3, 68 + 11, 96, 80, 7, 0, 0},
        {"outside the panel", kEventMouseDown, 1, -300, -300, 80, 7, 0, 0},
    };
    for (const Row& row : rows) {
        // A new instance for each row starts again from the defaults 80 and 7, so the untouched
        // slider shows its default and no row depends on the one before.
        TestInstance& instance = Instance();
        EventRecord event = PanelEvent(instance, row.kind, row.x, row.y);
        event.windowKind = row.windowKind;
        EXPECT_EQ(instance.Event(event), kErrNone) << row.what;
        EXPECT_EQ(event.outFlags, kEventOutHandled) << row.what;
        EXPECT_EQ(instance.Param(2).slider.value, row.smoothness) << row.what;
        EXPECT_EQ(instance.Param(3).slider.value, row.maxCorrection) << row.what;
        EXPECT_EQ(event.sendDrag, row.sendDrag) << row.what;
        // The change flag is what tells the host that a value was altered, so it is checked apart
        // from the value itself; a miss must leave both parameters unflagged.
        const int32_t changed = instance.Param(2).changeFlags == kChangeValue   ? 2
                                : instance.Param(3).changeFlags == kChangeValue ? 3
                                                                                : 0;
        EXPECT_EQ(changed, row.changed) << row.what;
    }
}

// Calls the arithmetic directly, without a host or module, which reaches ranges and coordinates
// that the panel's own events don't produce.
TEST(ScalmorSliderArithmetic, PlacesTheThumbAndReadsTheValueOfThePanelTable) {
    const stabiliser::StabiliserPanelSlider& slider = stabiliser::kPanelSliders[0];
    EXPECT_EQ(stabiliser::ThumbLeft(slider, 80, 0, 100), 187);
    EXPECT_EQ(stabiliser::ThumbLeft(slider, 0, 0, 100), 74);
    EXPECT_EQ(stabiliser::ThumbLeft(slider, 100, 0, 100), 216);
    EXPECT_EQ(stabiliser::ThumbLeft(slider, 500, 0, 100), 216); // held to the track
    // With minimum equal to maximum the fraction would divide by zero; the thumb is expected at
    // the start of its travel, 68 + 6 = 74.
    EXPECT_EQ(stabiliser::ThumbLeft(slider, 5, 5, 5), 74);      // an empty range
    // The second argument is the mouse and the third the panel's left edge: 160 - 10 - 79 = 71,
    // half of 142, so the value is midway between 5 and 15.
    EXPECT_EQ(stabiliser::ValueAt(slider, 10 + 68 + 11 + 71, 10, 5, 15), 10);
    EXPECT_EQ(stabiliser::ValueAt(slider, 10 + 68 + 11 + 1, 10, 0, 100), 1); // 0.70 rounds to 1
    // The difference of these two coordinates is -4000000000, which does not fit in 32 bits; the
    // result must still be held to the minimum instead of wrapping round to a large positive
    // offset.
    EXPECT_EQ(stabiliser::ValueAt(slider, -2000000000, 2000000000, 0, 100), 0);
}

TEST_F(ScalmorPanel, IdleAsksForARefreshAndTheCursorMarksOnlyLinks) {
    win32::ResetShellExecuteCalls();
    TestInstance& instance = Instance();
    EventRecord idle = PanelEvent(instance, kEventIdle);
    // Starting from flags that are already set shows that idle adds its bit and keeps the others:
    // 0x8003 with 0x20000 added is 0x28003.
    instance.Output().flags = 0x8003;
    ASSERT_EQ(instance.Event(idle), kErrNone);
    EXPECT_EQ(instance.Output().flags, 0x28003);
    EXPECT_EQ(idle.outFlags, kEventOutHandled);
    struct Row {
        int32_t x, y, cursor;
    };
    // Points in and around the link areas. On row 136 the first area includes x 69 and excludes x
    // 70. Where there is no link, the cursor must keep the 5 that it held before the event.
    const Row rows[] = {{15, 115, kCursorLink}, {69, 136, kCursorLink},  {70, 136, 5},
                        {21, 300, kCursorLink}, {223, 319, kCursorLink}, {51, 346, kCursorLink},
                        {127, 361, 5},          {100, 200, 5},           {-5, -5, 5}};
    for (const Row& row : rows) {
        EventRecord cursor = PanelEvent(instance, kEventAdjustCursor, row.x, row.y);
        cursor.cursor = 5;
        ASSERT_EQ(instance.Event(cursor), kErrNone);
        EXPECT_EQ(cursor.cursor, row.cursor) << row.x << ", " << row.y;
        EXPECT_EQ(cursor.outFlags, kEventOutHandled);
    }
    // The point (30, 120) lies inside the first link area, so a kind wrongly treated as a click
    // could show up as an opened document, and one treated as idle as a changed output flag.
    for (const int32_t kind : {0, 1, 5, 6, 8, 10, 42, -3}) {
        EventRecord other = PanelEvent(instance, kind, 30, 120);
        const int32_t flags = instance.Output().flags;
        EXPECT_EQ(instance.Event(other), kErrNone) << kind;
        EXPECT_EQ(other.outFlags, kEventOutHandled) << kind;
        EXPECT_EQ(instance.Output().flags, flags) << kind;
        EXPECT_EQ(win32::ShellExecuteCalls().size(), 0u) << kind;
    }
}

// The links: drive C: mapped to a folder of the test's own, the host's key naming C:\Host\Plug-ins.
class ScalmorLinks : public ScalmorHost {
protected:
    // The members are constructed before SetUp runs, so registry_ is in place before the key is
    // written. A fatal failure here skips the test body, but TearDown still runs and has to cope
    // with a half-made set-up.
    void SetUp() override {
        ScalmorHost::SetUp();
        ASSERT_TRUE(folder_.IsMade());
        root_ = folder_.Path("c");
        std::filesystem::create_directories(std::filesystem::path(root_) / "Host" / "Plug-ins");
        // The current directory is kept apart from the plug-in folder, so that the two show up as
        // separate places in the search.
        std::filesystem::create_directories(std::filesystem::path(root_) / "Work");
        win32::DriveConfig drive;
        drive.hostFolder = root_;
        // The drive has to be mapped before the current directory can be set to a path on it.
        ASSERT_TRUE(win32::MapDrive('C', drive));
        ASSERT_TRUE(win32::SetCurrentDirectoryA("C:\\Work"));
        win32::HKey key = nullptr;
        ASSERT_EQ(win32::RegCreateKeyA(win32::kHKeyLocalMachine, "SOFTWARE\\Corvane\\Marquel\\CurrentVersion",
                                       &key),
                  0u);
        // An array rather than a pointer, so that sizeof counts the characters together with the
        // terminating zero, which belongs to the data of a registry string.
        const char folder[] = "C:\\Host\\Plug-ins";
        ASSERT_EQ(win32::RegSetValueExA(key, "Plug-InsDir", 0, win32::kRegSz,
                                        reinterpret_cast<const uint8_t*>(folder), sizeof folder),
                  0u);
        win32::RegCloseKey(key);
        // The records of opened documents and message boxes outlive a single instance, so they are
        // emptied here and again in TearDown to let each test count from zero.
        win32::ResetShellExecuteCalls();
        win32::ResetMessageBoxes();
    }
    void TearDown() override {
        // The mapping refers to a path inside folder_, which is destroyed with the fixture after
        // TearDown, so it is undone first.
        win32::ResetDrives();
        win32::ResetShellExecuteCalls();
        win32::ResetMessageBoxes();
        ScalmorHost::TearDown();
    }
    // Each click goes to a new instance. A link must not ask for drags, hence sendDrag 0, unlike a
    // click on a slider. The fatal check leaves just this helper, not the test that called it.
    void Click(int32_t x, int32_t y) {
        TestInstance& instance = Instance();
        EventRecord click = PanelEvent(instance, kEventMouseDown, x, y);
        ASSERT_EQ(instance.Event(click), kErrNone);
        EXPECT_EQ(click.outFlags, kEventOutHandled);
        EXPECT_EQ(click.sendDrag, 0);
    }

    win32_test::RegistryFolder registry_;
    outsidetool::ScratchFolder folder_{"scalmor-links-"};
    std::string root_;
};

TEST_F(ScalmorLinks, HelpOpensTheDocumentItFinds) {
    // The temporary stream is closed at the end of this statement, so the file is complete on disk
    // before the click looks for it.
    std::ofstream(std::filesystem::path(root_) / "Host" / "Plug-ins" / "Scalmor_documentation.pdf") << "pdf";
    Click(20, 120);
    const std::vector<win32::ShellExecuteCall> calls = win32::ShellExecuteCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].verb, "open");
    EXPECT_EQ(calls[0].file, "C:\\Host\\Plug-ins\\Scalmor_documentation.pdf");
    EXPECT_EQ(calls[0].parameters, "");
    EXPECT_EQ(calls[0].show, 5);
    EXPECT_TRUE(win32::MessageBoxCalls().empty());
}

TEST_F(ScalmorLinks, AMissingDocumentShowsWhereItWasSought) {
    Click(30, 310);
    EXPECT_TRUE(win32::ShellExecuteCalls().empty());
    const std::vector<win32::MessageBoxCall> boxes = win32::MessageBoxCalls();
    // The order of the paths in the text is part of the check: the current directory, then a
    // subfolder of the registry's folder, that folder itself, and last the Help folder beside it.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, 0u);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].style, win32::kMbOk);
    EXPECT_EQ(boxes[0].text, "File ScalmorPro.pdf not found\n\nDirectories searched\n"
                             "\nC:\\Work\\ScalmorPro.pdf"
                             "\nC:\\Host\\Plug-ins\\Qelfilters\\ScalmorPro.pdf"
                             "\nC:\\Host\\Plug-ins\\ScalmorPro.pdf"
                             "\nC:\\Host\\Help\\ScalmorPro.pdf");
}

TEST_F(ScalmorLinks, TheWebLinksOpenTheirAddresses) {
    Click(130, 305);
    Click(60, 350);
    const std::vector<win32::ShellExecuteCall> calls = win32::ShellExecuteCalls();
    // Fatal because both entries are read below; they stand in the order of the clicks.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].file, stabiliser::kProductPage);
    EXPECT_EQ(calls[1].file, stabiliser::kHomePage);
    for (const win32::ShellExecuteCall& call : calls) {
        EXPECT_EQ(call.verb, "open");
        EXPECT_EQ(call.show, 5);
        EXPECT_EQ(call.parameters, "");
    }
    // A click between the areas opens nothing.
    Click(122, 310);
    EXPECT_EQ(win32::ShellExecuteCalls().size(), 2u);
    EXPECT_TRUE(win32::MessageBoxCalls().empty());
}

} // namespace
} // namespace stabiliser_test
