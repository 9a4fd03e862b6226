// Tests of pixel buffers: format codes and masks by depth and setting, the forced bit fields, the
// tables of indexed buffers, device-dependent 1-bit bitmaps, accounting both ways, refusals; and the
// display settings read with their bit-field proof.
#include "ToolboxTestSupport.h"

#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/PixelBuffers.h"

#include "outside/gdi/Raster.h"
#include "outside/win32-ui/Monitors.h"

#include <gtest/gtest.h>

namespace {

using elvast::toolbox::CurrentDisplaySettings;

// Checks the creation and deletion of pixel buffers, and the display settings that steer their
// format. The settings and gCreate_DIB_B are shared by the whole process, so SetUp saves the
// former and TearDown puts both back. The memory dc made here supplies the background colour for
// 1-bit tables, and passing it or null to the deletion decides whether the buffer leaves the
// allocation count. Refusals are staged by telling the GDI layer how many of the next creations
// must fail.
class PixelBuffersTest : public toolboxtest::ToolboxTest {
protected:
    void SetUp() override {
        ToolboxTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartMemory());
        saved_ = CurrentDisplaySettings();
        dc_ = gdi::CreateCompatibleDC(nullptr);
    }
    void TearDown() override {
        gdi::DeleteDC(dc_);
        CurrentDisplaySettings() = saved_;
        gCreate_DIB_B = 0;
        ToolboxTest::TearDown();
    }
    elvast::toolbox::DisplaySettings saved_;
    gdi::HDC dc_ = nullptr;
};

TEST_F(PixelBuffersTest, FormatCodesAndMasksByDepthAndSetting) {
    // At 16 and 32 bits the code is 0 without bit fields and 1 with them, whether they come from
    // the setting or from the forced mode. At 8 and 1 bits it is 2, and the setting has no effect
    // there, as the 8-bit row shows. The masks depend on the depth alone.
    const struct {
        int16_t depth;
        Boolean bitfields;
        int32_t force;
        int32_t code;
        uint32_t red, alpha;
    } rows[] = {
        {32, 0, 0, 0, 0x0000FF00, 0x000000FF}, {32, 0, 1, 1, 0x0000FF00, 0x000000FF},
        {32, 1, 0, 1, 0x0000FF00, 0x000000FF}, {16, 1, 0, 1, 0x00F0, 0x000F},
        {16, 0, 0, 0, 0x00F0, 0x000F},         {8, 1, 0, 2, 0x00FF0000, 0xFF000000},
        {1, 0, 0, 2, 0x00FF0000, 0xFF000000},
    };
    for (const auto& row : rows) {
        CurrentDisplaySettings().useBitfieldsIfPossible = row.bitfields;
        for (int32_t i = 0; i < row.force; ++i) EMUL_ForceBitmapCreationBitfields(1);
        // A base that is not null and a code of -1 show that the creation writes both, including
        // the null base of a 1-bit buffer.
        void* base = reinterpret_cast<void*>(1);
        int32_t code = -1;
        uint32_t masks[4] = {};
        gdi::HBITMAP bitmap = CreatePixelBuffer(dc_, 4, 3, row.depth, &base, &code, masks);
        // The forcing is undone as often as it was asked for, and before the assertions, since a
        // failed one leaves the test and would keep it on for later tests.
        for (int32_t i = 0; i < row.force; ++i) EMUL_ForceBitmapCreationBitfields(0);
        ASSERT_NE(bitmap, nullptr) << row.depth;
        EXPECT_EQ(code, row.code) << row.depth << " " << int(row.bitfields);
        EXPECT_EQ(masks[0], row.red) << row.depth;
        EXPECT_EQ(masks[3], row.alpha) << row.depth;
        gdi::BitmapDescription description;
        ASSERT_NE(gdi::GetObjectA(bitmap, sizeof description, &description), 0);
        EXPECT_EQ(description.bitsPixel, row.depth);
        EXPECT_EQ(description.height, 3);
        // A 1-bit buffer is a device-dependent bitmap without base address while gCreate_DIB_B is 0.
        EXPECT_EQ(base == nullptr, row.depth == 1) << row.depth;
        // The address handed out must be the one GDI itself reports for the bitmap's bits.
        EXPECT_EQ(base, description.bits);
        EXPECT_EQ(DeletePixelBuffer(dc_, bitmap), 0);
    }
}

TEST_F(PixelBuffersTest, IndexedTablesComeFromTheSystemColoursAndTheBackground) {
    // A GDI colour has red in its lowest byte, so 0x00302010 is red 0x10, green 0x20, blue 0x30.
    // It turns up as entry 1 of the 1-bit table, with black as entry 0.
    gdi::SetBkColor(dc_, 0x00302010);
    // With a nonzero value a 1-bit buffer becomes a section with a colour table that can be read
    // back.
    gCreate_DIB_B = 1;
    gdi::HBITMAP mono = CreatePixelBuffer(dc_, 8, 2, 1, nullptr, nullptr, nullptr);
    gdi::HBITMAP eight = CreatePixelBuffer(dc_, 8, 2, 8, nullptr, nullptr, nullptr);
    ASSERT_NE(mono, nullptr);
    ASSERT_NE(eight, nullptr);
    gdi::HDC reader = gdi::CreateCompatibleDC(nullptr);
    // GetDIBColorTable reads the bitmap selected into the dc. The stock bitmap is kept so that it
    // can go back in before the buffers are deleted, because GDI does not delete a bitmap that is
    // still selected.
    gdi::HGDIOBJ stock = gdi::SelectObject(reader, mono);
    gdi::RgbQuad table[256] = {};
    ASSERT_EQ(gdi::GetDIBColorTable(reader, 0, 2, table), 2u);
    EXPECT_EQ(table[0].red | table[0].green | table[0].blue, 0);
    EXPECT_EQ(table[1].red, 0x10);
    EXPECT_EQ(table[1].green, 0x20);
    EXPECT_EQ(table[1].blue, 0x30);
    gdi::SelectObject(reader, eight);
    ASSERT_EQ(gdi::GetDIBColorTable(reader, 0, 256, table), 256u);
    // Entries 0 to 19 are the system colours of the same index, and entry 20 is black again.
    for (int32_t i = 0; i < 20; ++i) {
        const uint32_t colour = win32::GetSysColor(i);
        EXPECT_EQ(table[i].red, uint8_t(colour)) << i;
        EXPECT_EQ(table[i].blue, uint8_t(colour >> 16)) << i;
    }
    EXPECT_EQ(table[20].red | table[20].green | table[20].blue, 0);
    gdi::SelectObject(reader, stock);
    gdi::DeleteDC(reader);
    EXPECT_EQ(DeletePixelBuffer(dc_, mono), 0);
    EXPECT_EQ(DeletePixelBuffer(dc_, eight), 0);
}

TEST_F(PixelBuffersTest, AccountingFollowsEachBufferAndOnlyWithADc) {
    int32_t before = 0, highest = 0, now = 0;
    // The count belongs to the process, so the test compares with the value at its start and does
    // not expect zero.
    elvast::toolbox::GlobalAllocationCounts(&before, &highest);
    gdi::HBITMAP a = CreatePixelBuffer(dc_, 100, 10, 32, nullptr, nullptr, nullptr);
    // A negative height is accepted, and this buffer is counted although no dc is passed.
    gdi::HBITMAP b = CreatePixelBuffer(nullptr, 100, -10, 8, nullptr, nullptr, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    elvast::toolbox::GlobalAllocationCounts(&now, &highest);
    EXPECT_EQ(now, before + 2);
    EXPECT_EQ(DeletePixelBuffer(dc_, a), 0);
    EXPECT_EQ(DeletePixelBuffer(nullptr, b), 0); // deleted, still counted
    elvast::toolbox::GlobalAllocationCounts(&now, &highest);
    // Two were added and one taken off: the deletion of a had a dc, the deletion of b had none.
    EXPECT_EQ(now, before + 1);
    // A bitmap that is already gone is refused with -50, like null.
    EXPECT_EQ(DeletePixelBuffer(dc_, a), -50);
    EXPECT_EQ(DeletePixelBuffer(dc_, nullptr), -50);
}

TEST_F(PixelBuffersTest, RefusalsGiveNull) {
    // Zero in either direction, a negative width and a size whose byte count overflows 32 bits are
    // refused before a buffer exists.
    for (const auto& size :
         {std::pair{0, 10}, std::pair{10, 0}, std::pair{-4, 4}, std::pair{0x7FFFFFFF, 0x7FFFFFFF}})
        EXPECT_EQ(CreatePixelBuffer(dc_, size.first, size.second, 32, nullptr, nullptr, nullptr), nullptr)
            << size.first << "x" << size.second;
    // The platform refusing twice (before and after the purge).
    gdi::FailNextCreationsForTesting(2);
    // The failed call has to overwrite this with null, so a caller can't go on with a stale
    // address.
    void* base = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreatePixelBuffer(dc_, 4, 4, 32, &base, nullptr, nullptr), nullptr);
    EXPECT_EQ(base, nullptr);
    // With one refusal the purge is followed by a second try, which succeeds.
    gdi::FailNextCreationsForTesting(1);
    gdi::HBITMAP second = CreatePixelBuffer(dc_, 4, 4, 32, nullptr, nullptr, nullptr);
    gdi::FailNextCreationsForTesting(0);
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(DeletePixelBuffer(dc_, second), 0);
}

TEST_F(PixelBuffersTest, DisplaySettingsAreReadWrittenBackAndBitfieldsProved) {
    CurrentDisplaySettings() = elvast::toolbox::DisplaySettings{};
    // The result is the former state: 1 from the defaults, then the 0 just set.
    EXPECT_EQ(EMUL_EnableCopyBitsDirectDraw(0), 1);
    EXPECT_EQ(EMUL_EnableCopyBitsDirectDraw(1), 0);
    // Reading also writes the values back, so the settings file holds these defaults although the
    // test has written none of them.
    elvast::toolbox::ReadDisplaySettings();
    EXPECT_EQ(PrefsValue("UseDirectDraw"), "1");
    EXPECT_EQ(PrefsValue("UseStretchBlt"), "0");
    EXPECT_EQ(PrefsValue("UseBitfieldsIfPossible"), "0");
    EXPECT_EQ(PrefsValue("WorkaroundStretchDIBitsBug"), "1");

    WritePrefs({{"UseBitfieldsIfPossible", "1"}, {"UseStretchBlt", "1"}});
    elvast::toolbox::ReadDisplaySettings();
    EXPECT_EQ(CurrentDisplaySettings().useBitfieldsIfPossible, 1);
    EXPECT_EQ(CurrentDisplaySettings().useStretchBlt, 1);
    // The proof's section cannot be made: both are turned off.
    gdi::FailNextCreationsForTesting(2);
    // The file still says 1 for both, so it is the failed section that turns them off. Two
    // refusals are needed because a single one would be made good by the retry.
    elvast::toolbox::ReadDisplaySettings();
    gdi::FailNextCreationsForTesting(0);
    EXPECT_EQ(CurrentDisplaySettings().useBitfieldsIfPossible, 0);
    EXPECT_EQ(CurrentDisplaySettings().useStretchBlt, 0);
}

} // namespace
