// Tests of the pen pattern: the pattern brush built from the shared bitmap, selected into the port's
// dc and rebuilt only on a change, light gray for gray in 1-bit worlds, one retry after a refusal,
// and the dc's own brush given back when the port lets go of its dc.
#include "ToolboxTestSupport.h"

#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/Pens.h"
#include "foundation/toolbox/PixMaps.h"
#include "foundation/toolbox/Ports.h"

#include "outside/gdi/Brushes.h"
#include "outside/win32-ui/Windows.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

gdi::BrushDescription BrushOf(void* brush) {
    gdi::BrushDescription description;
    EXPECT_TRUE(gdi::DescribeBrush(static_cast<gdi::HBRUSH>(brush), &description));
    return description;
}

class PenPatternTest : public toolboxtest::GraphicsTest {
protected:
    void TearDown() override {
        DisposeGWorld(world_);
        GraphicsTest::TearDown();
    }
    GWorldPtr world_ = nullptr;
};

TEST_F(PenPatternTest, BeforeStartUpOnlyThePatternIsStored) {
    EMUL_ShutdownGraf();
    GrafPtr port = CreateNewPort();
    ASSERT_NE(port, nullptr);
    PenPat(&qd.gray);
    EXPECT_EQ(std::memcmp(&port->pnPat, &qd.gray, 8), 0);
    EXPECT_EQ(port->patternBrush, nullptr);
    DisposePort(port);
}

TEST_F(PenPatternTest, BrushFollowsThePatternAndSitsInTheDc) {
    const Rect bounds{0, 0, 4, 4};
    ASSERT_EQ(NewGWorld(&world_, 32, &bounds, nullptr, nullptr, 0), 0);
    ASSERT_NE(world_->patternBrush, nullptr) << "opening sets the pen pattern black";
    EXPECT_EQ(BrushOf(world_->patternBrush).style, gdi::kBsPattern);
    EXPECT_EQ(BrushOf(world_->patternBrush).rows[0], 0x00);
    GrafPtr caller = qd.thePort;
    _SetPort(world_);
    gdi::HDC dc = (*world_->colour.portPixMap)->dc;
    EXPECT_EQ(gdi::SelectedBrush(dc), world_->patternBrush);

    void* black = world_->patternBrush;
    PenPat(&qd.gray);
    void* gray = world_->patternBrush;
    ASSERT_NE(gray, black);
    gdi::BrushDescription described;
    EXPECT_FALSE(gdi::DescribeBrush(static_cast<gdi::HBRUSH>(black), &described))
        << "the old brush is deleted";
    const uint8_t rows[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    EXPECT_EQ(std::memcmp(BrushOf(gray).rows, rows, 8), 0);
    EXPECT_EQ(gdi::SelectedBrush(dc), gray);
    PenPat(&qd.gray);
    EXPECT_EQ(world_->patternBrush, gray) << "no change, no new brush";

    // Letting go of the dc gives it its own brush back.
    _SetPort(caller);
    EXPECT_EQ(gdi::SelectedBrush(dc), gdi::GetStockWhiteBrush());
    _SetPort(world_);
    EXPECT_EQ(gdi::SelectedBrush(dc), gray);

    // One refusal is retried after a purge; two leave the old brush and the new pattern.
    gdi::FailNextCreationsForTesting(1);
    PenPat(&qd.dkGray);
    gdi::FailNextCreationsForTesting(0);
    EXPECT_EQ(BrushOf(world_->patternBrush).rows[0], 0xA2);
    void* dark = world_->patternBrush;
    gdi::FailNextCreationsForTesting(2);
    PenPat(&qd.white);
    gdi::FailNextCreationsForTesting(0);
    EXPECT_EQ(world_->patternBrush, dark);
    EXPECT_EQ(world_->pnPat.pat[0], 0xFF);
    _SetPort(caller);
}

TEST_F(PenPatternTest, OneBitWorldsTakeLightGrayForGray) {
    const Rect bounds{0, 0, 8, 8};
    ASSERT_EQ(NewGWorld(&world_, 1, &bounds, nullptr, nullptr, 0), 0);
    GrafPtr caller = qd.thePort;
    _SetPort(world_);
    PenPat(&qd.gray);
    EXPECT_EQ(std::memcmp(&world_->pnPat, &qd.ltGray, 8), 0);
    EXPECT_EQ(BrushOf(world_->patternBrush).rows[0], 0xDD);
    _SetPort(caller);
}

} // namespace
