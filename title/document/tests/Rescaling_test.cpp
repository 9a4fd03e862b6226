// Rescaling a layout onto another frame, the finishing of a loaded layout, and loading through the
// reader entry.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "title/document/Restrel.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/Rescaling.h"
#include "title/document/model/TextChains.h"
#include "title/document/rendering/LayoutLoading.h"
#include "title/document/tests/DocumentTesting.h"

namespace rescaling_test {

using restrel::FrameSize;
using restrel::GE_RECORD;

constexpr double kNtscAspect = 1.1111111111111112, kPalAspect = 0.9375;

class RescalingTest : public document_test::StartedModule {
protected:
    void SetUp() override {
        StartedModule::SetUp();
        layout_ = Keep(LDCreateLayoutSized(720, 486, kNtscAspect));
        ASSERT_NE(layout_, nullptr);
    }
    GE_RECORD* Graphic(double x, double y, uint32_t type = 1) {
        const uint16_t id = LDCreateObject(layout_, 0, x, y, type);
        return restrel::LookupGraphicObject(*layout_, id);
    }
    LDLayout layout_ = nullptr;
};

TEST_F(RescalingTest, NtscToPalKeepsXPositionsAndScalesSizesEvenly) {
    const restrel::ScaleRecord k =
        restrel::MakeScaleRecord(FrameSize{720, 486, kNtscAspect}, FrameSize{720, 576, kPalAspect});
    ASSERT_TRUE(k.usable);
    EXPECT_DOUBLE_EQ(k.sx, 1.1851851851851851);
    EXPECT_DOUBLE_EQ(k.sy, 1.1851851851851851);
    EXPECT_NEAR(k.qx, 1.0, 1e-15);

    GE_RECORD* listed = Graphic(100, 50, 17);
    GE_RECORD* other = Graphic(300, 200);
    ASSERT_TRUE(listed && other);
    const GE_RECORD before = *listed, otherBefore = *other;
    const double row0 = layout_->defaults.chainDefaults[0].implicitTabSpacing;
    layout_->defaults.chainDefaults[7].leading = 4.0;
    layout_->defaults.chainDefaults[6].leading = 4.0;
    const uint16_t ids[] = {listed->id};
    const FrameSize pal{720, 576, kPalAspect};
    restrel::RescaleLayout(*layout_, FrameSize{720, 486, kNtscAspect}, &pal, false, ids, ids + 1);

    EXPECT_NEAR(listed->cursor.x, before.cursor.x, 1e-9);
    EXPECT_NEAR(listed->cursor.y, before.cursor.y * k.sy, 1e-9);
    EXPECT_NEAR(listed->size.x, before.size.x * k.sx, 1e-9);
    EXPECT_NEAR(listed->size.y, before.size.y * k.sy, 1e-9);
    ASSERT_FALSE(listed->controlPoints.empty());
    EXPECT_NEAR(listed->controlPoints[1].point.x, before.controlPoints[1].point.x * k.sx, 1e-9);
    EXPECT_EQ(other->cursor, otherBefore.cursor); // outside the id list
    EXPECT_EQ(other->size, otherBefore.size);
    // Tables and defaults in full: row 6 scaled, row 7 left as it is.
    EXPECT_NEAR(layout_->defaults.chainDefaults[0].implicitTabSpacing, row0 * k.qx, 1e-9);
    EXPECT_NEAR(layout_->defaults.chainDefaults[6].leading, 4.0 * k.sy, 1e-12);
    EXPECT_EQ(layout_->defaults.chainDefaults[7].leading, 4.0);
    EXPECT_EQ(layout_->pYLINES, 576u);
    EXPECT_EQ(layout_->pSCREENAR, kPalAspect);
}

// A chain a range copy left with a null line between its records rescales its real lines.
TEST_F(RescalingTest, ANullLineInAChainIsPassedOver) {
    const uint16_t object = LDCreateObject(layout_, 0, 100, 200, 13);
    restrel::TE_RECORD* line = restrel::LookupTextObject(*layout_, object);
    ASSERT_NE(line, nullptr);
    restrel::TextChain* chain = restrel::FindChainOfObject(*layout_, line->chainKey);
    ASSERT_NE(chain, nullptr);
    chain->lines.insert(chain->lines.begin(), nullptr);
    chain->lines.push_back(nullptr);
    const double y = line->txBase;
    const FrameSize pal{720, 576, kPalAspect};
    restrel::RescaleLayout(*layout_, FrameSize{720, 486, kNtscAspect}, &pal, false, nullptr, nullptr);
    EXPECT_NEAR(line->txBase, y * 576.0 / 486.0, 1e-6);
    std::erase(chain->lines, nullptr);
}

TEST_F(RescalingTest, AZeroFrameLeavesEveryCoordinateAsItWas) {
    GE_RECORD* graphic = Graphic(100, 50);
    ASSERT_NE(graphic, nullptr);
    const GE_RECORD before = *graphic;
    for (const FrameSize& current : {FrameSize{720, 0, kNtscAspect}, FrameSize{720, 486, 0.0},
                                     FrameSize{NAN, 486, 1.0}, FrameSize{-720, 486, 1.0}}) {
        const FrameSize pal{720, 576, kPalAspect};
        restrel::RescaleLayout(*layout_, current, &pal, false, nullptr, nullptr);
        EXPECT_EQ(graphic->cursor, before.cursor);
        EXPECT_EQ(graphic->size, before.size);
        EXPECT_EQ(layout_->pYLINES, 486u);
    }
}

TEST_F(RescalingTest, AShaderNamedTwiceIsScaledOnce) {
    ASSERT_FALSE(layout_->tables.styles.entries.empty());
    restrel::StyleRecord& style = layout_->tables.styles.entries.front().record;
    ASSERT_FALSE(layout_->tables.shaders.entries.empty());
    restrel::ShaderRecord& shader = layout_->tables.shaders.entries.front().record;
    shader.glintSize = 10.0;
    style.EmbellishmentSizeRule = 1;
    style.painterShaders[0] = style.painterShaders[1] = shader.id;
    style.placeHolderShaders[0] = shader.id;
    const FrameSize twice{1440, 972, kNtscAspect};
    restrel::RescaleLayout(*layout_, FrameSize{720, 486, kNtscAspect}, &twice, false, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(shader.glintSize, 20.0);
}

TEST_F(RescalingTest, ALoadedLayoutGetsItsAspectAndLosesEmptyGraphics) {
    GE_RECORD* kept = Graphic(100, 50);
    GE_RECORD* empty = Graphic(200, 50);
    ASSERT_TRUE(kept && empty);
    const uint16_t emptyId = empty->id;
    empty->primitive = 0;
    struct Case {
        uint32_t width, height;
        double aspect;
    };
    for (const Case c : {Case{720, 480, kNtscAspect}, Case{720, 512, kNtscAspect}, Case{720, 513, kPalAspect},
                         Case{640, 480, 1.0}}) {
        layout_->pXPIXELS = c.width;
        layout_->pYLINES = c.height;
        layout_->pSCREENAR = 0.0;
        restrel::NormaliseLoadedLayout(*layout_, nullptr, 0);
        EXPECT_EQ(layout_->pSCREENAR, c.aspect) << c.height;
    }
    EXPECT_EQ(restrel::LookupGraphicObject(*layout_, emptyId), nullptr);
    EXPECT_EQ(layout_->pages[0]->drawObjects, std::vector<GE_RECORD*>{kept});
}

// A reader standing in at the reader's entry: answers what the test sets and notes the loading state.
struct FakeReader {
    static inline int32_t answer = 0;
    static inline int calls = 0;
    static inline uint8_t sawLoading = 0;
    static int32_t Read(restrel::LayoutRecord* layout, Lumaret::DataBlock*) {
        ++calls;
        sawLoading = layout->state->loading;
        layout->tables.contentExtentValid = 0;
        if (answer == 99) throw std::runtime_error("reader failed");
        return answer;
    }
};

TEST_F(RescalingTest, LoadingFinishesTheLayoutOnEveryPath) {
    auto* block = new HeapDataBlock(16);
    const uint32_t nesting = layout_->state->batchNesting;
    FakeReader::calls = 0;
    EXPECT_EQ(restrel::LoadLayout(layout_, nullptr, &FakeReader::Read), 0);
    EXPECT_EQ(FakeReader::calls, 0);
    for (const int32_t answer : {0, 5, 99}) {
        SCOPED_TRACE(answer);
        FakeReader::answer = answer;
        layout_->pSCREENAR = 0.0;
        EXPECT_EQ(restrel::LoadLayout(layout_, block, &FakeReader::Read), answer == 0 ? 1 : 0);
        EXPECT_EQ(FakeReader::sawLoading, 1);
        EXPECT_EQ(layout_->state->loading, 0);
        EXPECT_EQ(layout_->state->batchNesting, nesting);
        EXPECT_EQ(layout_->pSCREENAR, kNtscAspect);        // normalised
        EXPECT_NE(layout_->tables.contentExtentValid, 0u); // extent computed again
    }
    // Through the export: a block that holds no layout text loads nothing.
    EXPECT_EQ(LDLoadLayout(layout_, block), 0);
    EXPECT_EQ(LDLoadLayout(layout_, nullptr), 0);
    EXPECT_EQ(LDLoadLayout(nullptr, block), 0);
    EXPECT_EQ(layout_->state->loading, 0);
    block->Release();
}

TEST_F(RescalingTest, ASavedLayoutLoadsBackAndAHalfOneFails) {
    GE_RECORD* graphic = Graphic(100, 50);
    ASSERT_NE(graphic, nullptr);
    const int32_t size = LDSaveLayout(layout_, nullptr);
    ASSERT_GT(size, 0);
    auto* whole = new HeapDataBlock(uint32_t(size));
    ASSERT_EQ(LDSaveLayout(layout_, whole), size);

    LDLayout loaded = Keep(LDCreateLayout(1));
    ASSERT_EQ(LDLoadLayout(loaded, whole), 1);
    ASSERT_EQ(loaded->pages.size(), layout_->pages.size());
    ASSERT_EQ(loaded->pages[0]->drawObjects.size(), 1u);
    EXPECT_EQ(loaded->pages[0]->drawObjects[0]->cursor, graphic->cursor);
    EXPECT_EQ(loaded->pSCREENAR, layout_->pSCREENAR);

    // The first half of the text: the reader fails, the layout is still finished and usable.
    auto* half = new HeapDataBlock(uint32_t(size / 2));
    void* bytes = whole->LockData();
    ASSERT_NE(bytes, nullptr);
    half->Write(bytes, uint32_t(size / 2));
    whole->UnlockData(bytes);
    LDLayout broken = Keep(LDCreateLayout(1));
    EXPECT_EQ(LDLoadLayout(broken, half), 0);
    EXPECT_EQ(broken->state->loading, 0);
    EXPECT_NE(LDCreateObject(broken, 0, 10, 10, 1), 0); // its id sets hand out ids again
    whole->Release();
    half->Release();
}

} // namespace rescaling_test
