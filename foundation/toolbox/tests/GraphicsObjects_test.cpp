// Tests of graphics-object creation with purge and retry over the GDI stand-in's refused creations.
#include "ToolboxTestSupport.h"

#include "foundation/frame/Heaps.h"
#include "foundation/toolbox/GraphicsObjects.h"
#include "foundation/toolbox/MemoryManager.h"

#include "outside/win32/DebuggerOutput.h"

#include <string>
#include <vector>

namespace {

// Collects one string for each debug output, so its size tells how many purges were announced.
std::vector<std::string> g_debugText;
int g_graphicsGrowCalls = 0;
Boolean g_outOfResourcesDuringPurge = 0;

// Called back by the memory manager during a purge. The out-of-resources state has to be sampled
// here, because it is back to 0 by the time the creation call returns to the test.
int32_t GraphicsGrowZone(Size) {
    ++g_graphicsGrowCalls;
    g_outOfResourcesDuringPurge = EMUL_OutOfGDIResources();
    return 1;
}

class GraphicsObjectsTest : public toolboxtest::ToolboxTest {
protected:
    void SetUp() override {
        ToolboxTest::SetUp();
        // A fatal failure inside a helper ends only the helper, so this wrapper is needed to stop
        // the set-up as well.
        ASSERT_NO_FATAL_FAILURE(StartMemory());
        // Read after the memory has been started, since both limits are set relative to the
        // current usage.
        const auto usage = static_cast<uint32_t>(MEM_GetMemUsage());
        EMUL_SetMemUsageLimits(usage, usage + 100); // nothing under the purge limit: every purge calls
        SetGrowZone(GraphicsGrowZone);
        // Undoes what an earlier test changed, such as a purge amount of 0, before this test
        // creates anything.
        elvast::toolbox::ResetGraphicsPurgeForTesting();
        g_debugText.clear();
        g_graphicsGrowCalls = 0;
        win32::SetDebugOutputSink([](const std::string& text) { g_debugText.push_back(text); });
    }
    void TearDown() override {
        win32::SetDebugOutputSink({});
        // Drops refusals that were ordered but not used up, so that they do not hit creations in
        // the base tear-down or in the next test.
        gdi::FailNextCreationsForTesting(0);
        elvast::toolbox::ResetGraphicsPurgeForTesting();
        ToolboxTest::TearDown();
    }
};

TEST_F(GraphicsObjectsTest, ARefusedCreationIsRetriedOnceAfterAPurge) {
    EXPECT_EQ(EMUL_OutOfGDIResources(), 0);
    // Refuses exactly the next creation: the wrapper's first try fails, it purges, and its second
    // try succeeds.
    gdi::FailNextCreationsForTesting(1);
    const gdi::HDC dc = EMUL_CreateCompatibleDC(nullptr);
    EXPECT_NE(dc, nullptr); // the second handle
    EXPECT_EQ(g_debugText, std::vector<std::string>{
                               "JM: apparently out of GDI objects or memory is fragmented, purging...\n"});
    EXPECT_EQ(g_graphicsGrowCalls, 5);
    // The preference was not set by the test, so the value 1 was written while the creation was
    // being handled.
    EXPECT_EQ(PrefsValue("NewLowGDIHandling"), "1");
    gdi::DeleteDC(dc);
    gdi::FailNextCreationsForTesting(1);
    const gdi::HRGN region = EMUL_CreateRectRgn(0, 0, 5, 5);
    ASSERT_NE(region, nullptr);
    // A region leaves out its right and bottom edges, so 4, 4 is the last point inside a region
    // that reaches to 5, 5.
    EXPECT_TRUE(gdi::PtInRegion(region, 4, 4));
    gdi::DeleteObject(region);
    EXPECT_EQ(g_debugText.size(), 2u);
    // Refused twice: null, after one purge.
    gdi::FailNextCreationsForTesting(2);
    // Cleared so that the count below belongs to this call alone. One text for two refusals shows
    // that there is no third try.
    g_debugText.clear();
    EXPECT_EQ(elvast::toolbox::CreatePenRetrying(0, 1, 0), nullptr);
    EXPECT_EQ(g_debugText.size(), 1u);
    EXPECT_EQ(EMUL_OutOfGDIResources(), 0);
    EXPECT_EQ(g_outOfResourcesDuringPurge, 0); // the new handling raises no counter
}

TEST_F(GraphicsObjectsTest, NoPurgeAmountMeansNoRetryAndNoText) {
    // With nothing to purge the wrapper returns the first failure as it is. The refusal is used up
    // by that single try, which is why the next creation succeeds.
    elvast::toolbox::SetGraphicsPurgeBytes(0);
    gdi::FailNextCreationsForTesting(1);
    EXPECT_EQ(EMUL_CreateCompatibleDC(nullptr), nullptr);
    EXPECT_TRUE(g_debugText.empty());
    EXPECT_EQ(g_graphicsGrowCalls, 0);
    const gdi::HDC dc = EMUL_CreateCompatibleDC(nullptr);
    EXPECT_NE(dc, nullptr);
    gdi::DeleteDC(dc);
}

TEST_F(GraphicsObjectsTest, TheOldHandlingRaisesTheOutOfResourcesFlagWhilePurging) {
    // Written before the first creation, because these settings choose the handling of the refusal
    // that follows.
    WritePrefs({{"TrackMemoryWithGPMI", "0"}, {"NewLowGDIHandling", "0"}});
    gdi::FailNextCreationsForTesting(1);
    uint8_t header[40] = {40, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0, 1, 0, 32, 0};
    void* bits = nullptr;
    const gdi::HBITMAP bitmap =
        elvast::toolbox::CreateDIBSectionRetrying(nullptr, header, 0, &bits, nullptr, 0);
    EXPECT_NE(bitmap, nullptr);
    // The pixel pointer must come from the second try, as the refused one made no bitmap to point
    // into.
    EXPECT_NE(bits, nullptr);
    // Sampled by the grow-zone function during the purge. The new handling gives 0 at the same
    // point, and in both cases the flag reads 0 once the call is over.
    EXPECT_EQ(g_outOfResourcesDuringPurge, 1);
    EXPECT_EQ(EMUL_OutOfGDIResources(), 0);
    EXPECT_EQ(g_graphicsGrowCalls, 5); // the old purge starts past the call-free step
    gdi::DeleteObject(bitmap);
}

} // namespace

namespace {

// Every wrapper gives the handle of its second try after one refusal, and null after two.
TEST_F(GraphicsObjectsTest, EveryWrapperRetriesOnce) {
    // Made with the plain call before any refusal is ordered, since the pattern brush row needs a
    // valid bitmap in all of its tries.
    gdi::HBITMAP pattern = gdi::CreateBitmap(8, 8, 1, 1, nullptr);
    ASSERT_NE(pattern, nullptr);
    const uint8_t logPalette[8] = {0x00, 0x03, 1, 0, 10, 20, 30, 0};
    const gdi::Rect rect{0, 0, 4, 4};
    const gdi::Point triangle[3] = {{0, 0}, {8, 0}, {0, 8}};
    // Room for the header and one rectangle of four 32-bit numbers, which is all that the square
    // region below needs. Once its data has been copied the region itself can go.
    uint8_t regionData[gdi::kRegionDataHeaderBytes + 16] = {};
    gdi::HRGN source = gdi::CreateRectRgn(1, 1, 3, 3);
    gdi::GetRegionData(source, sizeof regionData, regionData);
    gdi::DeleteObject(source);
    gdi::LogBrush solid;
    solid.colour = 0x0000FF;
    // Each row makes an object and deletes it at once. Deleting a null handle fails, so the result
    // tells whether the wrapper returned a real object. The lambdas capture nothing, as they must
    // convert to plain function pointers, and so their data comes through the context argument.
    const struct {
        const char* name;
        bool (*make)(const void* context);
    } rows[] = {
        {"EMUL_CreateSolidBrush",
         [](const void*) { return gdi::DeleteObject(EMUL_CreateSolidBrush(0x102030)); }},
        {"EMUL_CreatePalette",
         [](const void* palette) { return gdi::DeleteObject(EMUL_CreatePalette(palette)); }},
        {"EMUL_CreateBitmap",
         [](const void*) { return gdi::DeleteObject(EMUL_CreateBitmap(8, 2, 1, 1, nullptr)); }},
        {"EMUL_CreateCompatibleBitmap",
         [](const void*) { return gdi::DeleteObject(EMUL_CreateCompatibleBitmap(nullptr, 4, 4)); }},
        {"CreateBrushIndirect",
         [](const void* brush) {
             return gdi::DeleteObject(
                 elvast::toolbox::CreateBrushIndirectRetrying(static_cast<const gdi::LogBrush*>(brush)));
         }},
        {"CreatePatternBrush",
         [](const void* bitmap) {
             // The context is passed as a pointer to const, while a bitmap handle is not one, so
             // the const is cast away only to get the handle back.
             return gdi::DeleteObject(elvast::toolbox::CreatePatternBrushRetrying(
                 static_cast<gdi::HBITMAP>(const_cast<void*>(bitmap))));
         }},
        {"CreateRectRgnIndirect",
         [](const void* box) {
             return gdi::DeleteObject(
                 elvast::toolbox::CreateRectRgnIndirectRetrying(static_cast<const gdi::Rect*>(box)));
         }},
        {"CreatePolygonRgn",
         [](const void* points) {
             return gdi::DeleteObject(elvast::toolbox::CreatePolygonRgnRetrying(
                 static_cast<const gdi::Point*>(points), 3, gdi::kWinding));
         }},
        {"ExtCreateRegion",
         [](const void* data) {
             return gdi::DeleteObject(
                 elvast::toolbox::ExtCreateRegionRetrying(nullptr, gdi::kRegionDataHeaderBytes + 16, data));
         }},
        {"EMUL_CreateDIBitmap",
         [](const void* dib) {
             // The same context serves twice, as the header that gives the size and as the
             // description of the pixel data. The four pixels fill the 2 by 2 image exactly, and
             // rows of 32-bit pixels need no padding.
             const auto* header = static_cast<const gdi::BitmapInfoHeader*>(dib);
             const uint32_t pixels[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF};
             return gdi::DeleteObject(EMUL_CreateDIBitmap(nullptr, header, gdi::kCbmInit, pixels, dib, 0));
         }},
        {"CreateBitmapIndirect",
         [](const void*) {
             gdi::BitmapDescription description;
             description.width = 16;
             description.height = 2;
             description.planes = 1;
             description.bitsPixel = 1;
             return gdi::DeleteObject(elvast::toolbox::CreateBitmapIndirectRetrying(&description));
         }},
        {"CreateRoundRectRgn",
         [](const void*) {
             return gdi::DeleteObject(elvast::toolbox::CreateRoundRectRgnRetrying(0, 0, 10, 10, 4, 4));
         }},
        {"CreateFontIndirectA",
         [](const void*) {
             const gdi::LogFontA font{};
             return gdi::DeleteObject(elvast::toolbox::CreateFontIndirectRetrying(&font));
         }},
        {"ExtCreatePen",
         [](const void* brush) {
             return gdi::DeleteObject(elvast::toolbox::ExtCreatePenRetrying(
                 gdi::kPsGeometric, 3, static_cast<const gdi::LogBrush*>(brush), 0, nullptr));
         }},
        {"CreateDCA",
         [](const void*) {
             // A device context is not a graphics object and is released with DeleteDC, unlike the
             // objects of the other rows.
             return gdi::DeleteDC(elvast::toolbox::CreateDCRetrying("DISPLAY", nullptr, nullptr, nullptr));
         }},
    };
    gdi::BitmapInfoHeader dib;
    dib.size = sizeof dib;
    dib.width = 2;
    dib.height = 2;
    dib.planes = 1;
    dib.bitCount = 32;
    // Matched to the rows by position, so a new row needs its context at the same index. Null
    // stands where the lambda ignores its argument.
    const void* contexts[] = {nullptr,    logPalette, nullptr, nullptr, &solid,  pattern, &rect,  triangle,
                              regionData, &dib,       nullptr, nullptr, nullptr, &solid,  nullptr};
    // Compares only the number of entries; a context in the wrong place would still compile.
    static_assert(std::size(contexts) == std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        g_debugText.clear();
        gdi::FailNextCreationsForTesting(1);
        EXPECT_TRUE(rows[i].make(contexts[i])) << rows[i].name << ": the second try's object";
        EXPECT_EQ(g_debugText.size(), 1u) << rows[i].name;
        // Both tries are refused, so the wrapper returns null and the row's delete reports
        // failure.
        gdi::FailNextCreationsForTesting(2);
        EXPECT_FALSE(rows[i].make(contexts[i])) << rows[i].name << ": refused twice";
        // Clears any refusal that the row did not use up, so that it cannot reach the next row.
        gdi::FailNextCreationsForTesting(0);
    }
    // Deleted only after the loop, since the pattern brush row reads it in both of its runs.
    gdi::DeleteObject(pattern);
}

} // namespace
