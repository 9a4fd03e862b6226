// The scanline compositor on a memory overlay: exact pixels inside and outside the damage, groups
// merged by larger alpha, depths laid over each other by Ulvane's straight-alpha over, clipping at the
// image's edges, the spans adornments are asked for, and hosts whose images cannot be painted.
#include <gtest/gtest.h>

#include <algorithm>

#include "title/editing/tools/AdornmentGeometry.h"
#include "title/editing/tools/tests/AdornmentManagerFixture.h"
#include "title/layers/common/tests/ImageMagickOver.h"
#include "title/layers/ulvane/Ulvane.h"

namespace {

using Lumaret::Implementation::Rect;
using tools_tests::AdornmentManagerFixture;
using tools_tests::MemoryOverlay;
using tools_tests::RecordingAdornment;
using tools_tests::SpanCall;

constexpr uint32_t kOverlaySentinel = MemoryOverlay::kSentinel;

bool InArea(const Rect& r, int32_t x, int32_t y) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

using AdornmentCompositorTest = AdornmentManagerFixture;

TEST_F(AdornmentCompositorTest, PixelsOutsideTheDamageKeepTheirValue) {
    Attach();
    const Rect area{10, 10, 5, 5};
    RecordingAdornment* a = Make({area}, 0xFF112233u);
    manager->AddAdornment(a, 1);
    manager->Draw();
    for (int32_t y = 0; y < 100; ++y) {
        for (int32_t x = 0; x < 200; ++x) {
            ASSERT_EQ(overlay->At(x, y), InArea(area, x, y) ? 0xFF112233u : kOverlaySentinel)
                << x << ", " << y;
        }
    }
    EXPECT_EQ(overlay->OpenAccesses(), 0);
    // Removed: its pixels become transparent, nothing else changes.
    manager->RemoveAdornment(a->GetHandle());
    manager->Draw();
    EXPECT_EQ(overlay->At(10, 10), 0u);
    EXPECT_EQ(overlay->At(14, 14), 0u);
    EXPECT_EQ(overlay->At(15, 14), kOverlaySentinel);
}

TEST(AdornmentSpans, TouchingSpansStaySeparateOverlappingOnesMerge) {
    struct Case {
        std::vector<Rect> in, out;
    };
    const Case cases[] = {
        {{{15, 0, 5, 1}, {10, 0, 5, 1}}, {{10, 0, 5, 1}, {15, 0, 5, 1}}},
        {{{14, 0, 6, 1}, {10, 0, 5, 1}}, {{10, 0, 10, 1}}},
        {{{10, 0, 2, 1}, {10, 0, 8, 1}, {12, 0, 1, 1}}, {{10, 0, 8, 1}}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        std::vector<Rect> spans = c.in;
        Lumaret::Implementation::SortAndMergeSpans(spans);
        EXPECT_EQ(spans, c.out);
    }
}

TEST(AdornmentSpans, DisjointUnionCoversTheSameAreaWithoutOverlaps) {
    std::vector<Rect> in{{0, 0, 10, 10}, {5, 5, 10, 10}, {5.00001, 5, 10, 10}, {30, 0, 2, 2}, {0, 0, 0, 5}};
    std::vector<Rect> out;
    std::vector<double> scratch;
    Lumaret::Implementation::DisjointUnion(out, in, scratch, 1e-4);
    double area = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        area += out[i].width * out[i].height;
        for (size_t j = i + 1; j < out.size(); ++j)
            EXPECT_FALSE(Lumaret::Implementation::RectsOverlap(out[i], out[j]));
    }
    EXPECT_NEAR(area, 100 + 100 - 25 + 4, 1e-3);
}

TEST_F(AdornmentCompositorTest, InOneGroupTheLargerAlphaWinsAndEqualAlphaTakesTheLaterPixel) {
    Attach();
    struct Case {
        uint32_t first, second, overlap;
    };
    const Case cases[] = {
        {0x80FF0000u, 0xC000FF00u, 0xC000FF00u},
        {0xC0FF0000u, 0x8000FF00u, 0xC0FF0000u},
        {0x80FF0000u, 0x8000FF00u, 0x8000FF00u},
    };
    for (const Case& c : cases) {
        const int32_t group = manager->CreateGroup(5);
        RecordingAdornment* a = Make({{10, 10, 10, 1}}, c.first);
        RecordingAdornment* b = Make({{15, 10, 10, 1}}, c.second);
        manager->AddToGroup(group, a);
        manager->AddToGroup(group, b);
        manager->Draw();
        EXPECT_EQ(overlay->At(10, 10), c.first);
        EXPECT_EQ(overlay->At(14, 10), c.first);
        EXPECT_EQ(overlay->At(15, 10), c.overlap) << std::hex << c.first << " " << c.second;
        EXPECT_EQ(overlay->At(19, 10), c.overlap);
        EXPECT_EQ(overlay->At(20, 10), c.second);
        EXPECT_EQ(overlay->At(24, 10), c.second);
        EXPECT_EQ(overlay->At(25, 10), kOverlaySentinel);
        manager->RemoveGroup(group);
        manager->Draw();
    }
}

TEST_F(AdornmentCompositorTest, HigherDepthIsCompositedOverLowerAndCopiedOverEmptyOverlay) {
    Attach();
    RecordingAdornment* low = Make({{10, 10, 10, 2}}, 0xFF0000FFu);
    RecordingAdornment* high = Make({{15, 10, 10, 2}}, 0x80FF0000u);
    // Registered high first: depth, not registration, orders the layers.
    manager->AddAdornment(high, 2);
    manager->AddAdornment(low, 1);
    manager->Draw();
    // Ulvane's straight-alpha over of the two colours, through the deliverable.
    uint32_t over = 0;
    const uint32_t top = 0x80FF0000u, bottom = 0xFF0000FFu;
    PLGetCompositeOverRoutine()(&over, &top, &bottom, 1);
    for (int32_t y : {10, 11}) {
        EXPECT_EQ(overlay->At(12, y), 0xFF0000FFu);
        EXPECT_EQ(overlay->At(15, y), over);
        EXPECT_EQ(overlay->At(19, y), over);
        EXPECT_EQ(overlay->At(20, y), 0x80FF0000u) << "copied, its own alpha kept";
        EXPECT_EQ(overlay->At(24, y), 0x80FF0000u);
    }
    EXPECT_EQ(over >> 24, 0xFFu);
    manager->RemoveAdornment(low->GetHandle());
    manager->RemoveAdornment(high->GetHandle());
}

TEST_F(AdornmentCompositorTest, DamageHalfOffTheImageIsClipped) {
    // The image starts at display column 50 (origin -50) and ends at row 99.
    host->SetViewTransform({-50, 0, 1, 1});
    host->SetVisibleLayoutRect({0, 0, 300, 200});
    Attach();
    RecordingAdornment* a = Make({{40, 97, 20, 5}}, 0xFF445566u);
    manager->AddAdornment(a, 1);
    manager->Draw();
    EXPECT_EQ(manager->LastDamage(), (std::vector<Rect>{{40, 97, 20, 5}}));
    EXPECT_EQ(a->spans, (std::vector<SpanCall>{{50, 10, 97}, {50, 10, 98}, {50, 10, 99}}));
    for (int32_t y = 97; y < 100; ++y) {
        for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(overlay->At(x, y), 0xFF445566u);
        EXPECT_EQ(overlay->At(10, y), kOverlaySentinel);
    }
    EXPECT_EQ(overlay->At(0, 96), kOverlaySentinel);
    manager->RemoveAdornment(a->GetHandle());
}

TEST_F(AdornmentCompositorTest, AdornmentsAreAskedOnlyForRowsTheirAreaReaches) {
    Attach();
    RecordingAdornment* a = Make({{10, 10, 5, 3}});
    RecordingAdornment* b = Make({{10, 20, 5, 2}, {30, 21, 4, 1}});
    manager->AddAdornment(a, 1);
    manager->AddAdornment(b, 1);
    manager->Draw();
    EXPECT_EQ(a->spans, (std::vector<SpanCall>{{10, 5, 10}, {10, 5, 11}, {10, 5, 12}}));
    EXPECT_EQ(b->spans, (std::vector<SpanCall>{{10, 5, 20}, {10, 5, 21}, {30, 4, 21}}));
    manager->RemoveAdornment(a->GetHandle());
    manager->RemoveAdornment(b->GetHandle());
}

// Images a host may hand over that cannot be painted: the damage is still reported.
TEST_F(AdornmentCompositorTest, ImagesThatCannotBePaintedAreLeftAloneAndDamageStillReported) {
    Attach();
    RecordingAdornment* a = Make({{10, 10, 5, 5}});
    manager->AddAdornment(a, 1);
    struct Case {
        int32_t width, height, stride;
        bool refuse;
    };
    const Case cases[] = {{0, 100, 800, false},
                          {200, 0, 800, false},
                          {200, 100, 796, false},
                          {200, 100, -4, false},
                          {200, 100, 800, true}};
    for (const Case& c : cases) {
        overlay->ReportSize(c.width, c.height, c.stride);
        overlay->RefuseAccess(c.refuse);
        a->MarkDirty();
        const size_t told = host->InvalidatedRects().size();
        manager->Draw();
        EXPECT_GT(host->InvalidatedRects().size(), told);
        EXPECT_EQ(overlay->At(10, 10), kOverlaySentinel);
        EXPECT_EQ(overlay->OpenAccesses(), 0);
    }
    EXPECT_TRUE(a->spans.empty());
    host->SetImage(nullptr);
    a->MarkDirty();
    manager->Draw();
    EXPECT_EQ(manager->LastDamage().size(), 1u);
    manager->RemoveAdornment(a->GetHandle());
}

// A bottom-up buffer (negative stride) is painted row by row at the right addresses.
class BottomUpOverlayTest : public AdornmentManagerFixture {
protected:
    BottomUpOverlayTest() {
        host->SetImage(nullptr);
        overlay->Release();
        overlay = new MemoryOverlay(200, 100, -800);
        host->SetImage(overlay);
    }
};

TEST_F(BottomUpOverlayTest, NegativeStrideWorks) {
    Attach();
    const Rect area{10, 0, 5, 3};
    RecordingAdornment* a = Make({area}, 0xFF778899u);
    manager->AddAdornment(a, 1);
    manager->Draw();
    for (int32_t y = 0; y < 5; ++y) {
        for (int32_t x = 8; x < 17; ++x)
            EXPECT_EQ(overlay->At(x, y), InArea(area, x, y) ? 0xFF778899u : kOverlaySentinel);
    }
    manager->RemoveAdornment(a->GetHandle());
}

// What the user sees: two overlapping groups painted into one overlay equal ImageMagick's over of each
// group painted alone, upper over lower.
class TransparentOverlayTest : public AdornmentManagerFixture {
protected:
    TransparentOverlayTest() : AdornmentManagerFixture(60, 30, 0) {}

    std::vector<uint32_t> Pixels() const {
        std::vector<uint32_t> all;
        for (int32_t y = 0; y < 30; ++y) {
            const auto row = Row(y, 0, 60);
            all.insert(all.end(), row.begin(), row.end());
        }
        return all;
    }
};

TEST_F(TransparentOverlayTest, TwoGroupsEqualImageMagickOverOfEachAlone) {
    Attach();
    // Each group is two adornments with alphas that differ where they overlap.
    const int32_t lower = manager->CreateGroup(1);
    const int32_t upper = manager->CreateGroup(2);
    RecordingAdornment* l1 = Make({{5, 5, 25, 10}}, 0x80FF4020u);
    RecordingAdornment* l2 = Make({{20, 8, 10, 12}}, 0xC0206040u);
    RecordingAdornment* u1 = Make({{15, 10, 30, 10}}, 0x9020A0FFu);
    RecordingAdornment* u2 = Make({{35, 2, 20, 25}}, 0x40FFFF00u);
    manager->AddToGroup(lower, l1);
    manager->AddToGroup(lower, l2);
    manager->Draw();
    const std::vector<uint32_t> lowerAlone = Pixels();
    manager->RemoveGroup(lower);
    manager->Draw();
    manager->AddToGroup(upper, u1);
    manager->AddToGroup(upper, u2);
    manager->Draw();
    const std::vector<uint32_t> upperAlone = Pixels();
    const int32_t lowerAgain = manager->CreateGroup(1);
    manager->AddToGroup(lowerAgain, l1);
    manager->AddToGroup(lowerAgain, l2);
    manager->Draw();
    const std::vector<uint32_t> both = Pixels();
    const std::vector<uint32_t> judged = ImageMagickOver(upperAlone, lowerAlone, "adornment_groups");
    ASSERT_EQ(judged.size(), both.size());
    int touched = 0;
    for (size_t i = 0; i < both.size(); ++i) {
        EXPECT_LE(PremultipliedDistance(both[i], judged[i]), 1.0)
            << "pixel " << i % 60 << ", " << i / 60 << std::hex << " ours " << both[i] << " judged "
            << judged[i];
        touched += both[i] != 0 ? 1 : 0;
    }
    EXPECT_GT(touched, 500);
    manager->RemoveGroup(upper);
    manager->RemoveGroup(lowerAgain);
}

} // namespace
