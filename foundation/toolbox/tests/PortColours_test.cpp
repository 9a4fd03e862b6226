// Tests of the port colours: classic numbers and palette indexes to RGB and the dc's colours, the
// Win32 value's bytes, saving and restoring, the operation colour, and the bevel colour table.
#include "ToolboxTestSupport.h"

#include "foundation/toolbox/PixMaps.h"
#include "foundation/toolbox/PortColours.h"
#include "foundation/toolbox/Ports.h"

#include "outside/gdi/Gdi.h"
#include "outside/gdi/Palettes.h"
#include "outside/gdi/tests/GdiTestDibs.h"
#include "outside/win32-ui/ColourDialog.h"
#include "outside/win32-ui/Monitors.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks that colour calls on the current port reach both the port's stored RGB fields and the
// text and background colours of its dc. SetUp makes a small 32-bit world and makes it current,
// since calls such as ForeColor and RGBForeColor take no port and act on the current one. TearDown
// restores the former port before it disposes the world, so the current port does not point at
// freed memory. The screen pixel and bevel table tests use the same fixture but don't draw into
// the world, and the colour dialog has a fixture of its own.
class PortColoursTest : public toolboxtest::GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        const Rect bounds{0, 0, 2, 2};
        ASSERT_EQ(NewGWorld(&world_, 32, &bounds, nullptr, nullptr, 0), 0);
        previous_ = qd.thePort;
        _SetPort(world_);
        dc_ = (*world_->colour.portPixMap)->dc;
    }
    void TearDown() override {
        _SetPort(previous_);
        DisposeGWorld(world_);
        GraphicsTest::TearDown();
    }
    GWorldPtr world_ = nullptr;
    GrafPtr previous_ = nullptr;
    gdi::HDC dc_ = nullptr;
};

TEST_F(PortColoursTest, ClassicNumbersAndPaletteIndexes) {
    // The last column is the GDI colour with red in the lowest byte: number 69 has full red and
    // green, which gives 0x00FFFF.
    const struct {
        int32_t number;
        uint16_t red, green, blue;
        uint32_t value;
    } classic[] = {
        {30, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFFFF}, {33, 0, 0, 0, 0},
        {69, 0xFFFF, 0xFFFF, 0, 0x00FFFF},      {137, 0xFFFF, 0, 0xFFFF, 0xFF00FF},
        {205, 0xFFFF, 0, 0, 0x0000FF},          {273, 0, 0xFFFF, 0xFFFF, 0xFFFF00},
        {341, 0, 0xFFFF, 0, 0x00FF00},          {409, 0, 0, 0xFFFF, 0xFF0000},
    };
    for (const auto& row : classic) {
        ForeColor(row.number);
        EXPECT_EQ(world_->rgbFgColor.red, row.red) << row.number;
        EXPECT_EQ(world_->rgbFgColor.green, row.green) << row.number;
        EXPECT_EQ(world_->rgbFgColor.blue, row.blue) << row.number;
        EXPECT_EQ(gdi::GetTextColor(dc_), row.value) << row.number;
        BackColor(row.number);
        EXPECT_EQ(gdi::GetBkColor(dc_), row.value) << row.number;
    }
    ForeColor(1234); // not a classic number: unchanged
    // Still the blue of number 409, the last row of the table.
    EXPECT_EQ(gdi::GetTextColor(dc_), 0xFF0000u);
    // These indexes give grays, so red and blue share one level. Both 0 and 9 come out black.
    const struct {
        int16_t index;
        uint16_t level;
    } palette[] = {{1, 0xFFFF}, {2, 0x7FFF}, {6, 0xDCDC}, {0, 0}, {9, 0}};
    for (const auto& row : palette) {
        PmForeColor(row.index);
        EXPECT_EQ(world_->rgbFgColor.red, row.level) << row.index;
        EXPECT_EQ(world_->rgbFgColor.blue, row.level) << row.index;
    }
    // Index 4 is not a gray: full red and green without blue.
    PmBackColor(4);
    EXPECT_EQ(gdi::GetBkColor(dc_), 0x00FFFFu);
}

TEST_F(PortColoursTest, RgbValuesSaveRestoreAndTheOperationColour) {
    const RGBColor colour{0x1234, 0x5678, 0x9ABC};
    RGBForeColor(&colour);
    // The high byte of each 16-bit channel is kept: 0x1234, 0x5678 and 0x9ABC become 0x12, 0x56
    // and 0x9A, packed with blue on top as 0x9A5612.
    EXPECT_EQ(GetPortForeColor(world_), 0x9A5612);
    EXPECT_EQ(gdi::GetTextColor(dc_), 0x9A5612u);
    // The dc is changed behind the port's back. GetForeColor answers from the port, with the full
    // 0x5678, and puts the port's colour on the dc again.
    gdi::SetTextColor(dc_, 0);
    RGBColor read{};
    GetForeColor(&read);
    EXPECT_EQ(read.green, 0x5678);
    EXPECT_EQ(gdi::GetTextColor(dc_), 0x9A5612u) << "set on the dc again";

    ColorSpec saved{};
    SaveFore(&saved);
    EXPECT_EQ(saved.value, 0);
    EXPECT_EQ(saved.rgb.blue, 0x9ABC);
    // Black in between makes it visible whether a restore took place.
    ForeColor(33);
    ColorSpec other = saved;
    // SaveFore marks an RGB colour with value 0, and RestoreFore takes that one but leaves the
    // port alone for value 1.
    other.value = 1;
    RestoreFore(&other);
    EXPECT_EQ(GetPortForeColor(world_), 0) << "value 1: nothing";
    RestoreFore(&saved);
    EXPECT_EQ(GetPortForeColor(world_), 0x9A5612);

    OpColor(&colour);
    // The operation colour is the first thing in grafVars: three 16-bit channels, 6 bytes.
    EXPECT_EQ(std::memcmp(*world_->colour.grafVars, &colour, 6), 0);
}

// Screen pixels, in screen coordinates, read through a dc of the display driver.
TEST_F(PortColoursTest, ScreenPixelsAreReadBack) {
    gdi::HDC screen = gdi::CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(screen, nullptr);
    {
        // A height of -1 asks for a top-down section. The block releases it before the pixels are
        // read back from the screen.
        const gditest::SectionDc row(gditest::TestDib(2, -1, 32));
        const uint8_t pixels[8] = {0x56, 0x34, 0x12, 0, 0, 0, 0, 0}; // (0x12, 0x34, 0x56), then black
        std::memcpy(row.Bits(), pixels, sizeof pixels);
        ASSERT_TRUE(gdi::BitBlt(screen, 30, 40, 2, 1, row.Dc(), 0, 0, gdi::kSrcCopy));
    }
    gdi::DeleteDC(screen);

    RGBColor colour{1, 2, 3};
    GetCPixel(30, 40, &colour);
    // The 8-bit level becomes the high byte and the low byte stays zero: 0x12 gives 0x1200, not
    // 0x1212.
    EXPECT_EQ(colour.red, 0x1200);
    EXPECT_EQ(colour.green, 0x3400);
    EXPECT_EQ(colour.blue, 0x5600);
    EXPECT_EQ(_GetPixel(30, 40), 1);
    GetCPixel(31, 40, &colour);
    EXPECT_EQ(colour.red | colour.green | colour.blue, 0);
    EXPECT_EQ(_GetPixel(31, 40), 0); // black
    // Off the screen nothing is read: the colour stays as it was.
    colour = RGBColor{7, 8, 9};
    GetCPixel(-1, 40, &colour);
    EXPECT_EQ(colour.red, 7);
    EXPECT_EQ(colour.blue, 9);
    // Off the screen the result is 0, the same as for a black pixel, so the two can't be told
    // apart by it.
    EXPECT_EQ(_GetPixel(-1, 40), 0);
    // A null colour is accepted; returning at all is what is checked.
    GetCPixel(30, 40, nullptr);
}

TEST_F(PortColoursTest, BevelTableTakesTheButtonColours) {
    CTabHandle table = GetBevelColorsFromSystem();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(GetBevelColorsFromSystem(), table) << "made once";
    // By the classic convention ctSize is the index of the last entry, so there are 234 entries.
    EXPECT_EQ((*table)->ctSize, 233);
    // Copies an entry out by its byte offset. An entry is 8 bytes, a 16-bit value and three 16-bit
    // channels, so entry 15 lies 120 bytes into ctTable.
    const auto entry = [&](int32_t i) {
        ColorEntry read;
        std::memcpy(&read,
                    reinterpret_cast<const uint8_t*>(*table) + offsetof(ColorTable, ctTable) + 8 * size_t(i),
                    sizeof read);
        return read;
    };
    const uint32_t face = win32::GetSysColor(win32::kColorBtnFace);
    const uint32_t highlight = win32::GetSysColor(win32::kColorBtnHighlight);
    EXPECT_EQ(entry(0).rgb.red, 0xFF00);
    // System colours are widened by a shift, which leaves the low byte zero, while the cube
    // further on uses the full 0xFFFF.
    EXPECT_EQ(entry(1).rgb.red, uint16_t((face & 0xFF) << 8));
    EXPECT_EQ(entry(1).rgb.blue, uint16_t(((face >> 16) & 0xFF) << 8));
    EXPECT_EQ(entry(7).rgb.green, 0);
    EXPECT_EQ(entry(9).rgb.green, uint16_t(((highlight >> 8) & 0xFF) << 8));
    EXPECT_EQ(entry(14).value, 14);
    EXPECT_EQ(entry(15).rgb.red, 0xFFFF) << "the cube from entry 15 on";
    // TearDown passes this to _SetPort, and the old pointer would by then be stale.
    previous_ = nullptr; // the default port goes with the shut-down
    EMUL_ShutdownGraf();
    CTabHandle again = GetBevelColorsFromSystem();
    ASSERT_NE(again, nullptr) << "made again after shut-down";
    EXPECT_EQ((*again)->ctSize, 233);
}

} // namespace

namespace {

// The queued answers, the recorded calls and the custom colours outlive a single dialog. They are
// reset on both sides because the test counts calls and expects the custom slots to fill from the
// first one.
class ColourPickerTest : public toolboxtest::GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        win32::ResetColourDialogs();
        elvast::toolbox::ResetCustomColoursForTesting();
    }
    void TearDown() override {
        win32::ResetColourDialogs();
        elvast::toolbox::ResetCustomColoursForTesting();
        GraphicsTest::TearDown();
    }
};

TEST_F(ColourPickerTest, ChoiceCancelAndTheKeptCustomColours) {
    const RGBColor in{0x1200, 0x3400, 0x5600};
    RGBColor out{1, 2, 3};
    // Red is the lowest byte, so this answer comes back as red 0xA000, green 0xB000, blue 0xC000.
    win32::QueueColourChoice(0x00C0B0A0);
    EXPECT_EQ(GetColor(Point{0, 0}, nullptr, &in, &out), 1);
    EXPECT_EQ(out.red, 0xA000);
    EXPECT_EQ(out.green, 0xB000);
    EXPECT_EQ(out.blue, 0xC000);
    win32::QueueColourCancel();
    const RGBColor other{0xFF00, 0, 0};
    EXPECT_EQ(GetColor(Point{0, 0}, nullptr, &other, &out), 0);
    EXPECT_EQ(out.red, 0xA000) << "a cancel leaves the out colour";
    EXPECT_EQ(GetColor(Point{0, 0}, nullptr, &in, &out), 0) << "nothing queued: a cancel";
    const auto calls = win32::ColourDialogCalls();
    ASSERT_EQ(calls.size(), 3u);
    // The incoming 0x1200, 0x3400, 0x5600 are packed as 0x563412, which is also put into the first
    // custom slot.
    EXPECT_EQ(calls[0].record.result, 0x563412u) << "preselected";
    EXPECT_EQ(calls[0].record.flags, win32::kCcRgbInit | win32::kCcFullOpen | win32::kCcAnyColor);
    EXPECT_EQ(calls[0].record.owner, 0u) << "no front window";
    EXPECT_EQ(calls[0].customColours[0], 0x563412u);
    // The second call was cancelled, yet its colour is in the list, so the incoming colour is
    // added before the dialog is answered.
    EXPECT_EQ(calls[1].customColours[1], 0x0000FFu) << "kept between calls, the next empty slot";
    EXPECT_EQ(calls[2].customColours[2], 0u) << "already among them: not added again";
}

} // namespace
