// Tests of the GDI stand-in's printers: dcs of CreateDCA by driver and device, their capabilities and
// escapes, and what a deleted printer dc or another dc answers.
#include "outside/gdi/Printers.h"

#include "outside/gdi/Gdi.h"
#include "outside/gdi/Palettes.h"

#include <gtest/gtest.h>

namespace {

class PrintersTest : public ::testing::Test {
protected:
    void SetUp() override {
        gdi::PrinterForTesting printer;
        printer.driver = "winspool";
        printer.device = "Desk Jet";
        printer.caps = {{gdi::kLogPixelsX, 300}, {gdi::kHorzRes, 2400}};
        printer.escapes = {{gdi::kGetPrintingOffset, {1, 30, 45}}, {gdi::kGetPhysPageSize, {-1, 9, 9}}};
        gdi::AddPrinterForTesting(printer);
    }
    void TearDown() override { gdi::RemovePrintersForTesting(); }
};

TEST_F(PrintersTest, APrinterDcAnswersItsCapsAndEscapes) {
    gdi::HDC dc = gdi::CreateDCA("WINSPOOL", "desk jet", "LPT1:", nullptr); // letter case ignored
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(gdi::GetDeviceCaps(dc, gdi::kLogPixelsX), 300);
    EXPECT_EQ(gdi::GetDeviceCaps(dc, gdi::kHorzRes), 2400);
    EXPECT_EQ(gdi::GetDeviceCaps(dc, gdi::kBitsPixel), 0); // only what the printer sets
    int32_t point[2] = {7, 7};
    EXPECT_EQ(gdi::Escape(dc, gdi::kGetPrintingOffset, 0, nullptr, point), 1);
    EXPECT_EQ(point[0], 30);
    EXPECT_EQ(point[1], 45);
    point[0] = 7;
    EXPECT_EQ(gdi::Escape(dc, gdi::kGetPhysPageSize, 0, nullptr, point), -1); // failed: nothing written
    EXPECT_EQ(point[0], 7);
    EXPECT_EQ(gdi::Escape(dc, 4096, 0, nullptr, point), 0);
    EXPECT_TRUE(gdi::DeleteDC(dc));
    EXPECT_EQ(gdi::Escape(dc, gdi::kGetPrintingOffset, 0, nullptr, point), 0);
}

TEST_F(PrintersTest, OtherNamesAndDcsAreNoPrinters) {
    EXPECT_EQ(gdi::CreateDCA("winspool", "Other", "LPT1:", nullptr), nullptr);
    EXPECT_EQ(gdi::CreateDCA(nullptr, "Desk Jet", nullptr, nullptr), nullptr);
    gdi::HDC screen = gdi::CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(screen, nullptr);
    int32_t point[2] = {};
    EXPECT_EQ(gdi::Escape(screen, gdi::kGetPrintingOffset, 0, nullptr, point), 0);
    EXPECT_EQ(gdi::GetDeviceCaps(screen, gdi::kLogPixelsX), gdi::kScreenDpi); // the screen's, not a printer's
    EXPECT_TRUE(gdi::DeleteDC(screen));
    // A printer forgotten after its dc opened: the dc keeps answering.
    gdi::HDC dc = gdi::CreateDCA("winspool", "Desk Jet", "LPT1:", nullptr);
    ASSERT_NE(dc, nullptr);
    gdi::RemovePrintersForTesting();
    EXPECT_EQ(gdi::GetDeviceCaps(dc, gdi::kHorzRes), 2400);
    EXPECT_EQ(gdi::CreateDCA("winspool", "Desk Jet", "LPT1:", nullptr), nullptr);
    EXPECT_TRUE(gdi::DeleteDC(dc));
}

} // namespace
