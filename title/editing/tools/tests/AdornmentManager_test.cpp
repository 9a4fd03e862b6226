// The adornment manager's registry, host attachment and blink phase, and the damage pass's choices,
// observed through what the host is told and what the adornments are asked.
#include "title/editing/tools/AdornmentManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "title/editing/tools/AdornmentTimer.h"
#include "title/editing/tools/tests/AdornmentManagerFixture.h"

namespace {

using Lumaret::Implementation::Rect;
using tools_tests::AdornmentManagerFixture;
using tools_tests::MemoryOverlay;
using tools_tests::RecordingAdornment;

// Builds the text for a failed expectation, as gtest cannot print a Rect readably itself. The
// order is x, y, width, height; an empty list gives an empty text.
std::string DescribeRects(const std::vector<Rect>& rects) {
    std::string text;
    for (const Rect& r : rects) {
        text += "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) +
                ", " + std::to_string(r.height) + ") ";
    }
    return text;
}

// Logs the three flags of each Refresh and counts DrawFinished. The tests make it a local, which
// ends before the fixture deletes the manager, so each test has to call RemoveSubManager itself
// first.
class CountingSubManager final : public Lumaret::Implementation::SubAdornmentManager {
public:
    void Refresh(bool rectChanged, bool scaleChanged, bool preferencesChanged) override {
        refreshes.push_back({rectChanged, scaleChanged, preferencesChanged});
    }
    void DrawFinished() override { ++finished; }
    std::vector<std::array<bool, 3>> refreshes;
    int finished = 0;
};

using AdornmentManagerTest = AdornmentManagerFixture;

TEST_F(AdornmentManagerTest, IdsStartAtOneAndAreNeverReused) {
    RecordingAdornment* a = Make({{10, 10, 5, 5}});
    RecordingAdornment* b = Make({{10, 10, 5, 5}});
    RecordingAdornment* c = Make({{10, 10, 5, 5}});
    // A null adornment gets 0 and uses up no handle: the next real one still gets 1.
    EXPECT_EQ(manager->AddAdornment(nullptr, 1), 0);
    EXPECT_EQ(manager->AddAdornment(a, 3), 1);
    EXPECT_EQ(a->GetGroup(), 1);
    EXPECT_TRUE(manager->RemoveAdornment(1));
    // Handle 1 is free again by now, but the counter goes on to 2. A stale handle can therefore
    // not reach a newer adornment.
    EXPECT_EQ(manager->AddAdornment(b, 3), 2);
    EXPECT_EQ(b->GetGroup(), 2);
    // A group CreateGroup never gave: registered, depth 0.
    EXPECT_EQ(manager->AddToGroup(77, c), 3);
    EXPECT_EQ(manager->Entries().back().depth, 0u);
    EXPECT_EQ(manager->Entries().back().group, 77);
    // The two AddAdornment calls took groups 1 and 2, and AddToGroup took none, so the next group
    // is 3. The foreign number 77 does not move the counter.
    EXPECT_EQ(manager->CreateGroup(9), 3);

    CountingSubManager s1, s2;
    // Sub-managers have a counter of their own: the first gets 1 although three adornments were
    // registered before it. Null gives 0 here as well.
    EXPECT_EQ(manager->AddSubManager(nullptr), 0);
    EXPECT_EQ(manager->AddSubManager(&s1), 1);
    manager->RemoveSubManager(1);
    EXPECT_EQ(manager->AddSubManager(&s2), 2);
    manager->RemoveSubManager(1); // already gone: nothing
    manager->RemoveSubManager(2);

    // Handle 0, an unknown handle and a removed one: false, nothing changes.
    EXPECT_FALSE(manager->RemoveAdornment(0));
    EXPECT_FALSE(manager->RemoveAdornment(99));
    EXPECT_FALSE(manager->RemoveAdornment(1));
    EXPECT_EQ(b->GetHandle(), 2);
    // The handle alone decides: b is in group 2, yet naming group 12345 still removes it.
    // Afterwards b has neither owner nor handle.
    EXPECT_TRUE(manager->RemoveFromGroup(12345, 2));
    EXPECT_EQ(b->GetOwner(), nullptr);
    EXPECT_EQ(b->GetHandle(), 0);
    EXPECT_TRUE(manager->RemoveAdornment(3));
}

TEST_F(AdornmentManagerTest, AttachingCallsAttachSetHostSetScaleSetVisibleRectInOrder) {
    RecordingAdornment* a = Make({{10, 10, 5, 5}});
    manager->AddAdornment(a, 1);
    // The same four calls are expected twice: when the adornment is added while there is no host,
    // and again when a host arrives. The order is compared too, as the log is a plain list.
    const std::vector<std::string> attach{"Attach", "SetHost", "SetScale", "SetVisibleRect"};
    EXPECT_EQ(a->calls, attach);
    EXPECT_EQ(a->GetOwner(), static_cast<Lumaret::Implementation::AdornmentDrawingManager*>(manager));
    a->calls.clear();
    Attach();
    EXPECT_EQ(a->calls, attach);
    EXPECT_EQ(a->GetHost(), host);
    // The same host again changes nothing: no new timer, no calls.
    a->calls.clear();
    Lumaret::Implementation::AdornmentTimer* const timer = manager->Timer();
    ASSERT_NE(timer, nullptr);
    manager->SetHost(host);
    EXPECT_EQ(manager->Timer(), timer);
    EXPECT_TRUE(a->calls.empty());
    // Detached: no timer, scale 1, 1 and an empty visible rectangle.
    host->SetViewTransform({5, 6, 2, 3});
    host->SetVisibleLayoutRect({1, 2, 30, 40});
    // The draw brings the host's new transform into View. Without it the scale would not be seen
    // to go from 2 back to 1 on detaching.
    manager->Draw();
    EXPECT_EQ(manager->View().scaleX, 2);
    manager->SetHost(nullptr);
    EXPECT_EQ(manager->Timer(), nullptr);
    EXPECT_EQ(manager->View().scaleX, 1);
    EXPECT_EQ(manager->View().scaleY, 1);
    EXPECT_TRUE(manager->View().visibleRect == Rect{});
    EXPECT_EQ(a->GetHost(), nullptr);
    manager->RemoveAdornment(a->GetHandle());
    // Removal ends with an Attach call too, the one that takes the owner away again.
    EXPECT_EQ(a->calls.back(), "Attach");
}

TEST_F(AdornmentManagerTest, BlinkPhaseFlipsUnlessSuspended) {
    // No adornments: a tick still flips the phase.
    EXPECT_TRUE(manager->BlinkPhase());
    // ToggleBlink is what a blink tick calls. The phase starts on, so one tick turns it off, which
    // the suspension below needs as its starting point.
    manager->ToggleBlink();
    EXPECT_FALSE(manager->BlinkPhase());
    RecordingAdornment* a = Make({{10, 10, 5, 5}});
    RecordingAdornment* b = Make({{20, 10, 5, 5}});
    manager->AddAdornment(a, 1);
    manager->AddAdornment(b, 1);
    // Suspending while the phase is off turns it on and tells every adornment.
    manager->SuspendBlinking();
    EXPECT_TRUE(manager->BlinkPhase());
    EXPECT_FALSE(manager->BlinkEnabled());
    // One entry only: adding an adornment while the phase was off did not report the phase to it.
    // The first report comes from SuspendBlinking.
    EXPECT_EQ(a->phases, std::vector<bool>{true});
    EXPECT_EQ(b->phases, std::vector<bool>{true});
    // Suspended: a tick changes nothing.
    manager->ToggleBlink();
    EXPECT_TRUE(manager->BlinkPhase());
    EXPECT_EQ(a->phases.size(), 1u);
    manager->ResumeBlinking();
    manager->ToggleBlink();
    EXPECT_FALSE(manager->BlinkPhase());
    // Resuming reports nothing by itself; the added false comes from the tick after it.
    EXPECT_EQ(a->phases, (std::vector<bool>{true, false}));
    // Suspending while on only stops the ticks.
    manager->ToggleBlink();
    manager->SuspendBlinking();
    // The third entry comes from the tick. SuspendBlinking found the phase on already and so told
    // nobody, otherwise there would be a fourth.
    EXPECT_EQ(a->phases, (std::vector<bool>{true, false, true}));
    manager->RemoveAdornment(a->GetHandle());
    manager->RemoveAdornment(b->GetHandle());
}

TEST_F(AdornmentManagerTest, RemovalInvalidatesJustTheLastPaintedArea) {
    Attach();
    RecordingAdornment* a = Make({{10.5, 10, 4, 5}});
    RecordingAdornment* b = Make({{100, 50, 5, 5}});
    manager->AddAdornment(a, 1);
    manager->AddAdornment(b, 1);
    // This draw computes and stores each displayArea. The removal below relies on that stored
    // area, since the adornment is no longer there to be asked.
    manager->Draw();
    ASSERT_EQ(manager->Entries()[0].displayArea.size(), 1u);
    // The area runs from 10.5 to 14.5. Its left edge goes down to 10 and its right edge up to 15,
    // so the width grows from 4 to 5 and no partly covered pixel is left behind.
    EXPECT_TRUE(manager->Entries()[0].displayArea[0] == (Rect{10, 10, 5, 5})) << "snapped outward";
    manager->RemoveAdornment(a->GetHandle());
    manager->Draw();
    EXPECT_EQ(manager->LastDamage(), (std::vector<Rect>{{10, 10, 5, 5}}))
        << DescribeRects(manager->LastDamage());
    // a is gone and b, at 100, 50, does not touch the damage, so nothing is drawn although an area
    // is repainted.
    EXPECT_EQ(manager->LastDrawCount(), 0u);
    manager->RemoveAdornment(b->GetHandle());
}

// The damage list for n invalid rectangles: copies of two far-apart squares (the union keeps two,
// the bounding box joins them), or n separate squares in a row (40 stay, 41 collapse).
TEST_F(AdornmentManagerTest, DamageRulesByCount) {
    Attach();
    const Rect a{0, 0, 10, 10}, b{150, 80, 10, 10};
    // The box reaches from a's corner at 0, 0 to b's far corner at 150 + 10 = 160 and 80 + 10 =
    // 90.
    const Rect box{0, 0, 160, 90}, whole{0, 0, 200, 100};
    struct Case {
        size_t count;
        bool separate;
        std::vector<Rect> expected;
    };
    std::vector<Rect> forty, fortyOne;
    // Squares 2 wide every 5 pixels leave gaps of 3, so the union cannot merge them. The last of
    // the 40 starts at 195.
    for (int i = 0; i < 40; ++i) forty.push_back({i * 5.0, 0, 2, 2});
    // The counts stand on both sides of each step. 5001 gives the whole view and 5000 the bounding
    // box; 101 still gives the box while 100 gives the exact union. A union of 40 rectangles is
    // kept, one of 41 becomes its bounding box. That box ends at 40 * 5 + 2 = 202, past the view's
    // 200, so the damage list is not cut to the view.
    const Case cases[] = {
        {5001, false, {whole}}, {5000, false, {box}},         {101, false, {box}},
        {100, false, {a, b}},   {40, true, std::move(forty)}, {41, true, {{0, 0, 202, 2}}},
    };
    for (const Case& c : cases) {
        for (size_t i = 0; i < c.count; ++i) {
            if (c.separate) {
                manager->Invalidate({i * 5.0, 0, 2, 2});
            } else {
                // Even turns give a and odd turns b, so both squares are in the list for each of
                // these counts, however many copies there are.
                manager->Invalidate(i % 2 == 0 ? a : b);
            }
        }
        // Draw uses up the collected rectangles. The next case depends on that: after the whole
        // view, 5000 copies could not come down to the box.
        manager->Draw();
        // The damage list comes sorted by top edge only: compare in x order.
        std::vector<Rect> damage = manager->LastDamage();
        std::sort(damage.begin(), damage.end(), [](const Rect& p, const Rect& q) { return p.x < q.x; });
        EXPECT_EQ(damage, c.expected) << c.count << ": " << DescribeRects(damage);
    }
}

TEST_F(AdornmentManagerTest, SmallDamageLeavesDistantAdornmentsOut) {
    Attach();
    RecordingAdornment* a = Make({{10, 10, 5, 5}});
    RecordingAdornment* b = Make({{100, 50, 5, 5}});
    manager->AddAdornment(a, 1);
    manager->AddAdornment(b, 1);
    manager->Draw();
    EXPECT_EQ(manager->LastDrawCount(), 2u);
    // The span count is kept because the draw count alone would not show which of the two
    // adornments was painted.
    const size_t bSpans = b->spans.size();
    a->MarkDirty();
    manager->Draw();
    EXPECT_EQ(manager->LastDrawCount(), 1u);
    EXPECT_EQ(b->spans.size(), bSpans);
    // Damage of the whole view paints everything.
    manager->InvalidateAll();
    manager->Draw();
    EXPECT_EQ(manager->LastDrawCount(), 2u);
    EXPECT_EQ(manager->LastDamage(), (std::vector<Rect>{{0, 0, 200, 100}}));
    manager->RemoveAdornment(a->GetHandle());
    manager->RemoveAdornment(b->GetHandle());
}

TEST_F(AdornmentManagerTest, ScaleChangeRecomputesEverythingAndRepaintsTheWholeView) {
    Attach();
    RecordingAdornment* a = Make({{10, 10, 5, 5}});
    RecordingAdornment* b = Make({{100, 50, 5, 5}});
    manager->AddAdornment(a, 1);
    manager->AddAdornment(b, 1);
    CountingSubManager sub;
    manager->AddSubManager(&sub);
    manager->Draw();
    // The counts are taken after the first draw, so that just the updates caused by the scale
    // change are compared.
    const int aUpdates = a->updates, bUpdates = b->updates;
    host->SetViewTransform({0, 0, 2, 2});
    manager->Draw();
    EXPECT_EQ(a->updates, aUpdates + 1);
    EXPECT_EQ(b->updates, bUpdates + 1);
    // The visible layout rectangle stays 200 x 100. At scale 2 it covers 400 x 200 display pixels,
    // and the damage is given in those.
    EXPECT_EQ(manager->LastDamage(), (std::vector<Rect>{{0, 0, 400, 200}}));
    ASSERT_EQ(sub.refreshes.size(), 2u);
    // Entry 0 belongs to the first draw. In the second only the scale flag is set: the rectangle
    // counts as unchanged because it is compared in layout units, though its size in pixels
    // doubled.
    EXPECT_EQ(sub.refreshes[1], (std::array<bool, 3>{false, true, false}));
    EXPECT_EQ(sub.finished, 2);
    manager->RemoveSubManager(1);
    manager->RemoveAdornment(a->GetHandle());
    manager->RemoveAdornment(b->GetHandle());
}

TEST_F(AdornmentManagerTest, VisibleRectChangeRepaintsTheUnionOfOldAndNewAreas) {
    Attach();
    RecordingAdornment* a = Make({{10, 10, 5, 5}});
    RecordingAdornment* c = Make({{20, 150, 5, 5}}); // below the view at first
    manager->AddAdornment(a, 1);
    manager->AddAdornment(c, 1);
    manager->Draw();
    // The view ends at y = 100 and c starts at 150, so only a is drawn.
    EXPECT_EQ(manager->LastDrawCount(), 1u);
    const int aUpdates = a->updates, cUpdates = c->updates;
    host->SetVisibleLayoutRect({0, 0, 200, 200});
    manager->Draw();
    // Neither adornment was marked; the changed rectangle alone makes the manager update both,
    // including c, which was out of view before.
    EXPECT_EQ(a->updates, aUpdates + 1);
    EXPECT_EQ(c->updates, cUpdates + 1);
    // a has the same area before and after, c comes into view. Only those two areas are repainted,
    // unlike a scale change, which repaints the whole view.
    EXPECT_EQ(manager->LastDamage(), (std::vector<Rect>{{10, 10, 5, 5}, {20, 150, 5, 5}}))
        << DescribeRects(manager->LastDamage());
    manager->RemoveAdornment(a->GetHandle());
    manager->RemoveAdornment(c->GetHandle());
}

TEST_F(AdornmentManagerTest, HandleMarkedTwiceIsRecomputedOnceAndNoChangeTellsAnEmptyList) {
    Attach();
    RecordingAdornment* a = Make({{10, 10, 5, 5}});
    manager->AddAdornment(a, 1);
    manager->Draw();
    const int updates = a->updates;
    a->MarkDirty();
    a->MarkDirty();
    manager->Draw();
    EXPECT_EQ(a->updates, updates + 1);
    // Nothing changed: nothing painted, the host told an empty list.
    const size_t calls = host->InvalidateCalls();
    const size_t told = host->InvalidatedRects().size();
    const size_t spans = a->spans.size();
    manager->Draw();
    EXPECT_TRUE(manager->LastDamage().empty());
    EXPECT_EQ(host->InvalidateCalls(), calls + 1);
    EXPECT_EQ(host->InvalidatedRects().size(), told);
    EXPECT_EQ(a->spans.size(), spans);
    manager->RemoveAdornment(a->GetHandle());
}

TEST_F(AdornmentManagerTest, DamageReachesTheHostInHostPixels) {
    host->SetViewTransform({3, 4, 1, 1});
    Attach();
    RecordingAdornment* a = Make({{10, 10, 5, 5}});
    manager->AddAdornment(a, 1);
    // Attaching may already have told the host something, so only the rectangles added after this
    // point are compared.
    const size_t told = host->InvalidatedRects().size();
    manager->Draw();
    const std::vector<Rect> all = host->InvalidatedRects();
    // The host gets the area moved by the view's origin: 10 + 3 = 13 and 10 + 4 = 14. LastDamage
    // stays in display pixels without that offset.
    EXPECT_EQ(std::vector<Rect>(all.begin() + told, all.end()), (std::vector<Rect>{{13, 14, 5, 5}}));
    EXPECT_EQ(manager->LastDamage(), (std::vector<Rect>{{10, 10, 5, 5}}));
    manager->RemoveAdornment(a->GetHandle());
}

TEST_F(AdornmentManagerTest, LayoutExtentsAreScaledToDisplayPixels) {
    host->SetViewTransform({0, 0, 2, 0.5});
    Attach();
    RecordingAdornment* a = Make({{10, 10, 5, 5}});
    a->ReportInLayoutUnits(true);
    manager->AddAdornment(a, 1);
    manager->Draw();
    ASSERT_EQ(manager->Entries()[0].displayArea.size(), 1u);
    // Across, 10 and 5 times 2 give 20 and 10. Down, 10 and 5 times 0.5 give 5 and 2.5; the bottom
    // edge at 7.5 goes up to 8, so the height is 3.
    EXPECT_TRUE(manager->Entries()[0].displayArea[0] == (Rect{20, 5, 10, 3})) << "2.5 high, snapped outward";
    manager->RemoveAdornment(a->GetHandle());
}

// A host whose view cannot be painted: nothing is drawn and nothing converted out of range.
TEST_F(AdornmentManagerTest, UnusableViewsDrawNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        Lumaret::ViewTransform view;
        Rect visible;
    };
    // Zero, negative and NaN scales, a NaN position, and sizes or origins far beyond int32_t, such
    // as 200 * 1e12. Converting such a double to an integer is undefined in C++, so the manager
    // has to refuse the view before it converts.
    const Case cases[] = {
        {{0, 0, 0, 1}, {0, 0, 200, 100}},   {{0, 0, -1, 1}, {0, 0, 200, 100}},
        {{0, 0, nan, 1}, {0, 0, 200, 100}}, {{0, 0, 1, 1}, {nan, 0, 200, 100}},
        {{0, 0, 1, 1}, {0, 0, 1e300, 100}}, {{0, 0, 1e12, 1}, {0, 0, 200, 100}},
        {{nan, 0, 1, 1}, {0, 0, 200, 100}}, {{0, 1e300, 1, 1}, {0, 0, 200, 100}},
    };
    RecordingAdornment* a = Make({{10, 10, 5, 5}});
    manager->AddAdornment(a, 1);
    for (const Case& c : cases) {
        host->SetViewTransform(c.view);
        host->SetVisibleLayoutRect(c.visible);
        // Setting the same host again would be ignored. Detaching first resets the view, so no
        // case starts with what the one before it left.
        manager->SetHost(nullptr);
        manager->SetHost(host);
        // A dirty adornment and a fully invalid view give the draw every reason to paint; the
        // empty results then come from the view alone.
        a->MarkDirty();
        manager->InvalidateAll();
        manager->Draw();
        EXPECT_EQ(manager->LastDrawCount(), 0u);
        EXPECT_TRUE(manager->LastDamage().empty());
        EXPECT_TRUE(a->spans.empty());
        // The pixel at 12, 12 lies inside the adornment's area of 10 to 15, so any paint at the
        // plain scale would have replaced the sentinel.
        EXPECT_EQ(overlay->At(12, 12), MemoryOverlay::kSentinel);
    }
    manager->RemoveAdornment(a->GetHandle());
}

} // namespace
