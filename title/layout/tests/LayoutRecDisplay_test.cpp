// The layout display over a real editing state and layout: zoom and geometry, invalidation, revealing
// the caret or the selected objects after the transaction, surfaces attached and detached with their
// render targets, blink timers and tool handling, and the environment's displays.
#include "title/layout/LayoutRecDisplay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "title/framework/DeferredTasks.h"
#include "title/framework/ScopedLocks.h"
#include "title/layout/Environment.h"
#include "title/layout/LayoutRec.h"
#include "title/layout/LayoutServices.h"
#include "title/layout/tests/BoxChecks.h"
#include "title/layout/tests/EditingSession.h"
#include "title/layout/tests/LayoutTestSupport.h"
#include "title/layout/tests/SurfaceDoubles.h"

// What the fake adornment and tool libraries were asked.
struct HookLog {
    std::atomic<int> managers{0}, managersDestroyed{0}, objectManagers{0}, objectManagersDestroyed{0};
    std::atomic<int> surfacesSet{0}, invalidated{0}, updates{0}, blinkSteps{0}, starts{0}, stops{0};
    std::atomic<int> procs{0}, procsDestroyed{0};
    std::function<void()> onDestroyProcs;
};
HookLog g_hooks;

// Stand-ins for the objects the hooks make, handed out as the library's opaque types.
struct FakeManager {};
struct FakeProcs {
    Lumaret::RenderTarget* surface = nullptr;
};
Lumaret::RenderTarget* ProcsSurface(UIProcs* procs) {
    return reinterpret_cast<FakeProcs*>(procs)->surface;
}

namespace layout_tests {
namespace {

using Lumaret::Box;
using Lumaret::Implementation::ActualAdornmentManager;
using Lumaret::Implementation::DisplayAdornmentHooks;
using Lumaret::Implementation::LayoutRecInterface;
using Lumaret::Implementation::LayoutRecState;
using Lumaret::Implementation::ReadLock;
using Lumaret::Implementation::WriteLock;

Box B(double x, double y, double w, double h) {
    return Box{x, y, w, h};
}

const DisplayAdornmentHooks kFakeHooks{
    [](Lumaret::UIDisplay*) {
        ++g_hooks.managers;
        return reinterpret_cast<ActualAdornmentManager*>(new FakeManager);
    },
    [](ActualAdornmentManager* manager) {
        ++g_hooks.managersDestroyed;
        delete reinterpret_cast<FakeManager*>(manager);
    },
    [](LayoutRecState*, ActualAdornmentManager*) {
        ++g_hooks.objectManagers;
        return reinterpret_cast<ObjectAdornmentManager*>(new FakeManager);
    },
    [](ObjectAdornmentManager* manager) {
        ++g_hooks.objectManagersDestroyed;
        delete reinterpret_cast<FakeManager*>(manager);
    },
    [](ActualAdornmentManager*, Lumaret::RenderTarget*) { ++g_hooks.surfacesSet; },
    [](ActualAdornmentManager*, const Box&) { ++g_hooks.invalidated; },
    [](ActualAdornmentManager*) { ++g_hooks.updates; },
    [](ActualAdornmentManager*) { ++g_hooks.blinkSteps; },
    [](ActualAdornmentManager*) { ++g_hooks.starts; },
    [](ActualAdornmentManager*) { ++g_hooks.stops; },
    [](Lumaret::RenderTarget* surface, LayoutRecState* state, Lumaret::Structure*) -> UIProcs* {
        if (surface == nullptr || state == nullptr) return nullptr;
        ++g_hooks.procs;
        return reinterpret_cast<UIProcs*>(new FakeProcs{surface});
    },
    [](UIProcs* procs) {
        ++g_hooks.procsDestroyed;
        if (g_hooks.onDestroyProcs) g_hooks.onDestroyProcs();
        delete reinterpret_cast<FakeProcs*>(procs);
    },
};

class Display : public StartedLibrary {
protected:
    static void SetUpTestSuite() {
        Lumaret::Implementation::GetDeferredTaskManager();
        RenderQueue::StartWorker();
    }
    void SetUp() override {
        StartedLibrary::SetUp();
        // The display's own behaviour, without the library's adornments and tools (a test sets its fakes).
        Lumaret::Implementation::SetDisplayAdornmentHooks(nullptr);
        g_hooks.onDestroyProcs = nullptr;
        layout_ = Lumaret::Implementation::CreateLayoutRec(720, 480, 1.0, 0);
        ASSERT_NE(layout_, nullptr);
        display_ = MakeDisplay();
        ASSERT_NE(display_, nullptr);
        state_ = display_->GetLayoutRecState();
        ASSERT_EQ(display_->AttachLayout(layout_), 0);
        document_ = layout_->GetLayoutRec();
    }
    void TearDown() override {
        if (display_ != nullptr) {
            EXPECT_EQ(display_->AttachInteractive(nullptr), 0);
            display_->Release();
        }
        RenderQueue::Flush();
        DrainDeferredTasks();
        DrainDeferredTasks();
        layout_->Release();
        surface_->Release();
        Lumaret::Implementation::SetDisplayAdornmentHooks(Lumaret::Implementation::LibraryDisplayHooks());
        StartedLibrary::TearDown();
    }
    static LayoutRecDisplay* MakeDisplay() {
        Lumaret::UIDisplay* const made = Lumaret::Implementation::CreateLayoutRecDisplay();
        return dynamic_cast<LayoutRecDisplay*>(made);
    }
    Lumaret::ThreadSafety* StateLock() { return static_cast<Lumaret::ThreadSafety*>(state_); }
    // A rectangle made through the document library under the state's write lock.
    uint16_t Rectangle(double x, double y, double w, double h) {
        WriteLock lock(StateLock());
        return AddRectangle(document_, x, y, w, h);
    }
    void Settle() {
        RenderQueue::Flush();
        DrainDeferredTasks();
        RenderQueue::Flush();
    }

    LayoutRecInterface* layout_ = nullptr;
    LayoutRecDisplay* display_ = nullptr;
    LayoutRecState* state_ = nullptr;
    LDLayout document_ = nullptr;
    TestSurface* surface_ = new TestSurface(720, 480);
};

TEST_F(Display, ZoomOfAFreshDisplayAndItsGeometry) {
    ASSERT_EQ(display_->AttachInteractive(surface_), 0);
    Rectangle(100, 100, 50, 40);
    Settle();
    const size_t passes = surface_->Presented().size();
    int32_t width = 0, height = 0;
    double aspect = 0;
    display_->GetRenderGeometry(nullptr, nullptr, &width, &height, &aspect);
    EXPECT_EQ(width * 1000 + height, 720480);
    EXPECT_EQ(aspect, 1.0);

    display_->SetZoom(1.0, 0.0); // what it has: nothing happens
    Settle();
    EXPECT_EQ(surface_->Presented().size(), passes);

    display_->SetZoom(2.0, 0.0);
    display_->GetRenderGeometry(nullptr, nullptr, &width, &height, &aspect);
    EXPECT_EQ(width * 10000 + height, 14400960);
    Settle();
    ASSERT_EQ(surface_->Presented().size(), passes + 1);
    EXPECT_EQ(surface_->Presented().back(), std::vector<Box>{B(0, 0, 720, 480)}) << "a full redraw";
    double zoom = 0;
    display_->GetZoom(&zoom, &aspect);
    EXPECT_EQ(zoom, 2.0);
    EXPECT_EQ(aspect, 0.0);

    // 720 pixels at aspect 1 shown at 4/3: 960 wide; the areas scaled and widened to whole pixels.
    display_->SetZoom(1.0, 4.0 / 3.0);
    Box area, second;
    display_->GetRenderGeometry(&area, &second, &width, &height, &aspect);
    EXPECT_EQ(width, 960);
    EXPECT_EQ(height, 480);
    EXPECT_EQ(aspect, 4.0 / 3.0);
    Box extent;
    display_->GetLayoutGeometry(&extent, nullptr, nullptr, nullptr, nullptr);
    const double x0 = std::floor(extent.x * 4 / 3), x1 = std::ceil((extent.x + extent.width) * 4 / 3);
    EXPECT_EQ(area, B(x0, extent.y, x1 - x0, extent.height));
    EXPECT_EQ(second, area);
}

TEST_F(Display, BadZoomsAspectsAndAMissingLayoutGiveZeroSizes) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const auto& [zoom, aspect] : std::vector<std::pair<double, double>>{
             {0.0, 0.0}, {-1.0, 0.0}, {nan, 0.0}, {1.0, nan}, {1.0, -2.0}, {1e300, 0.0}}) {
        display_->SetZoom(zoom, aspect);
        Box area{1, 2, 3, 4};
        int32_t width = -1, height = -1;
        double shown = 0;
        display_->GetRenderGeometry(&area, nullptr, &width, &height, &shown);
        EXPECT_EQ(width, 0) << zoom << " " << aspect;
        EXPECT_EQ(height, 0);
        EXPECT_EQ(area, Box{});
        EXPECT_TRUE(shown > 0 && std::isfinite(shown));
    }
    display_->SetZoom(1.0, 0.0);
    // A foreign object: the state edits no layout, as the state reports it.
    EXPECT_EQ(display_->AttachLayout(nullptr), 0);
    Box area{1, 2, 3, 4};
    int32_t width = -1, height = -1;
    double aspect = 0;
    display_->GetLayoutGeometry(&area, nullptr, &width, &height, &aspect);
    EXPECT_EQ(area, Box{});
    EXPECT_EQ(width * 10 + height, 0);
    EXPECT_EQ(aspect, 1.0);
    display_->GetRenderGeometry(&area, nullptr, &width, &height, &aspect);
    EXPECT_EQ(width * 10 + height, 0);
    EXPECT_EQ(state_->GetLayoutRecInterface(), nullptr);
    // Drawn at no size: nothing reaches the surface, nothing breaks.
    ASSERT_EQ(display_->AttachInteractive(surface_), 0);
    display_->InvalidateRect(0, 0, 10, 10);
    Settle();
    EXPECT_TRUE(surface_->Presented().empty());
}

TEST_F(Display, InvalidatedRectanglesReachTheSurfacesEntry) {
    Rectangle(10, 10, 30, 30);
    display_->InvalidateRect(0, 0, 5, 5); // no surface: nothing
    ASSERT_EQ(display_->AttachInteractive(surface_), 0);
    Settle();
    const size_t passes = surface_->Presented().size();
    display_->InvalidateRects(nullptr, nullptr);
    Settle();
    EXPECT_EQ(surface_->Presented().size(), passes) << "an empty list does nothing";
    display_->InvalidateRect(300, 200, 16, 8);
    Settle();
    ASSERT_EQ(surface_->Presented().size(), passes + 1);
    EXPECT_EQ(surface_->Presented().back(), std::vector<Box>{B(300, 200, 16, 8)});
}

// The caret's line at the end of the text range, widened by 3 on either side, reaches the surface on
// the deferred-task worker once the transaction that set it has ended.
TEST_F(Display, TheCaretIsRevealedAfterTheTransactionOnTheDeferredTaskWorker) {
    ASSERT_EQ(display_->AttachInteractive(surface_), 0);
    uint16_t text = 0;
    {
        WriteLock lock(StateLock());
        text = LDCreateObject(document_, 0, 10, 20, 13);
        restrel::TextCaret caret{text, 0, 0, 0};
        ASSERT_EQ(LDInsertText(document_, &caret, u"ab", 2, 0), 1);
    }
    Settle();
    ASSERT_TRUE(surface_->Revealed().empty());
    {
        WriteLock lock(StateLock());
        state_->SetCaretMode(1); // text editing: a caret, not the object
        ASSERT_TRUE(state_->SetCaret(text, 1));
        EXPECT_TRUE(surface_->Revealed().empty()) << "not before the transaction ends";
    }
    DrainDeferredTasks();
    Lumaret::Implementation::Point top, bottom;
    ASSERT_TRUE(state_->GetCaretLine(text, 1, &top, &bottom));
    ASSERT_EQ(top.x, bottom.x);
    const double length = bottom.y - top.y;
    ASSERT_GT(length, 0);
    ASSERT_EQ(surface_->Revealed().size(), 1u);
    EXPECT_EQ(surface_->Revealed()[0], B(top.x - 3, top.y, 6, length));
    EXPECT_EQ(surface_->RevealThreads(), std::vector<std::string>{"VexilTaskQ"});
    EXPECT_FALSE(display_->RevealPending());

    // A new zoom brings the caret into view again, at zoom 2 and aspect 4/3 over the layout's 1: x
    // scaled by 8/3, y by 2.
    display_->SetZoom(2.0, 4.0 / 3.0);
    DrainDeferredTasks();
    ASSERT_EQ(surface_->Revealed().size(), 2u);
    const double sx = 8.0 / 3.0;
    EXPECT_EQ(surface_->Revealed()[1], B(sx * top.x - 3, 2 * top.y, 6, 2 * bottom.y - 2 * top.y));
}

TEST_F(Display, SelectedObjectsAreRevealedAsTheirUnitedBounds) {
    ASSERT_EQ(display_->AttachInteractive(surface_), 0);
    const uint16_t a = Rectangle(100, 100, 50, 40), b = Rectangle(300, 200, 20, 20);
    {
        WriteLock lock(StateLock());
        ASSERT_TRUE(state_->SelectObjects({a, b}));
    }
    DrainDeferredTasks();
    Box bounds;
    ASSERT_TRUE(state_->GetSelectionBounds({a, b}, &bounds));
    ASSERT_EQ(surface_->Revealed().size(), 1u);
    EXPECT_EQ(surface_->Revealed()[0], bounds);
    EXPECT_GE(bounds.width, 220.0);
    // A transaction that changes no selection reveals nothing; a new zoom reveals at its scale.
    Rectangle(5, 5, 5, 5);
    DrainDeferredTasks();
    EXPECT_EQ(surface_->Revealed().size(), 1u);
    display_->SetZoom(2.0, 0.0);
    DrainDeferredTasks();
    ASSERT_EQ(surface_->Revealed().size(), 2u);
    EXPECT_EQ(surface_->Revealed()[1], B(2 * bounds.x, 2 * bounds.y, 2 * bounds.width, 2 * bounds.height));
}

TEST_F(Display, DetachingWithoutASurfaceWaitsForNothing) {
    // The render worker is held in a pass: a call that waited for it would not return.
    RecordingEntry gate(nullptr, 0);
    Latch started, release;
    gate.duringPass = [&] {
        started.Open();
        release.Wait();
    };
    gate.RenderAll();
    started.Wait();
    EXPECT_EQ(display_->AttachInteractive(nullptr), 0);
    EXPECT_EQ(display_->Surface(), nullptr);
    release.Open();
    RenderQueue::Flush();
}

TEST_F(Display, EachSurfaceBindsItsTargetToolsAndBlinkTimer) {
    ASSERT_EQ(display_->AttachLayout(nullptr), 0); // the layout goes to the second display's state
    Lumaret::Implementation::SetDisplayAdornmentHooks(&kFakeHooks);
    LayoutRecDisplay* const display = MakeDisplay();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(g_hooks.managers.load(), 1);
    EXPECT_EQ(g_hooks.objectManagers.load(), 1);
    TestSurface* const other = new TestSurface(720, 480);
    ASSERT_EQ(display->AttachLayout(layout_), 0);
    auto* const state =
        dynamic_cast<Lumaret::Implementation::RenderLayoutChanges*>(display->GetLayoutRecState());
    ASSERT_NE(state, nullptr);

    ASSERT_EQ(display->AttachInteractive(surface_), 0);
    ASSERT_EQ(state->Targets().size(), 1u);
    EXPECT_EQ(state->Targets()[0].surface, surface_);
    EXPECT_EQ(state->Targets()[0].display, static_cast<Lumaret::UIDisplay*>(display));
    ASSERT_NE(display->ToolHandling(), nullptr);
    EXPECT_EQ(ProcsSurface(display->ToolHandling()), surface_);
    const auto timers = surface_->RunningTimers();
    ASSERT_EQ(timers.size(), 1u);
    EXPECT_EQ(timers.begin()->second, 600u);
    const int steps = g_hooks.blinkSteps.load(), updates = g_hooks.updates.load();
    surface_->FireTimers();
    EXPECT_EQ(g_hooks.blinkSteps.load(), steps + 1);
    EXPECT_EQ(g_hooks.updates.load(), updates + 1);

    // The old surface's target, tools and timer go; the new one's come. The test lets go of the old
    // surface first and the deferred releases run before the timer moves: the timer is still stopped
    // on a live surface.
    g_hooks.onDestroyProcs = [] { DrainDeferredTasks(); };
    TestSurface* const old = std::exchange(surface_, other);
    old->Release();
    ASSERT_EQ(display->AttachInteractive(other), 0);
    g_hooks.onDestroyProcs = nullptr;
    EXPECT_EQ(g_hooks.procsDestroyed.load(), 1);
    ASSERT_EQ(state->Targets().size(), 1u);
    EXPECT_EQ(state->Targets()[0].surface, other);
    EXPECT_EQ(other->RunningTimers().size(), 1u);
    EXPECT_EQ(ProcsSurface(display->ToolHandling()), other);

    display->StartBlinking();
    display->StopBlinking();
    display->InvalidateAdornments(1, 2, 3, 4);
    EXPECT_EQ(g_hooks.starts.load() * 100 + g_hooks.stops.load() * 10 + g_hooks.invalidated.load(), 111);

    EXPECT_EQ(display->AttachInteractive(nullptr), 0);
    EXPECT_TRUE(other->RunningTimers().empty());
    EXPECT_TRUE(state->Targets().empty());
    display->Release();
    EXPECT_EQ(g_hooks.managersDestroyed.load(), 1);
    EXPECT_EQ(g_hooks.objectManagersDestroyed.load(), 1);
}

// Requests racing the detachment: once AttachInteractive(null) returns, the surface's entry neither
// runs nor is queued again.
TEST_F(Display, RequestsRacingTheDetachmentNeverRunAfterIt) {
    Rectangle(10, 10, 30, 30);
    TestSurface* const small = new TestSurface(16, 16);
    RaceDetachment(
        *small, 1000, [&] { ASSERT_EQ(display_->AttachInteractive(small), 0); },
        [&](int round) {
            display_->InvalidateRect(0, 0, 8, 8);
            display_->SetZoom(round % 2 == 0 ? 1.0 : 1.5, 0.0);
        },
        [&] { ASSERT_EQ(display_->AttachInteractive(nullptr), 0); });
    small->Release();
}

// The editing session through the real road: a display over an editing state, attached to a layout and
// to a surface; fifty edits under the state's write lock while "VexilRender" repaints at zoom 1; the
// surface then equals a full render of the document.
TEST_F(Display, AnEditingSessionThroughTheDisplayEndsEqualToAFullRender) {
    constexpr int32_t kW = 96, kH = 64;
    const TempFolder folder("title-display-session-");
    EditingSession session;
    session.name = "display";
    session.seed = 541;
    LayoutRecInterface* const layout = Lumaret::Implementation::CreateLayoutRec(kW, kH, 1.0, 0);
    ASSERT_NE(layout, nullptr);
    ASSERT_EQ(display_->AttachLayout(layout), 0);
    {
        WriteLock lock(StateLock());
        FillDocument(session, layout->GetLayoutRec());
    }
    TestSurface* const surface = new TestSurface(kW, kH);
    WatchPresents(session, *surface);
    ASSERT_EQ(display_->AttachInteractive(surface), 0);
    display_->InvalidateRect(0, 0, kW, kH);
    RunEdits(session, layout->GetLayoutRec(), StateLock(), layout, kW, kH);
    ExpectLikeFullRender(session, layout->GetLayoutRec(), *surface, folder.Path());
    ASSERT_EQ(display_->AttachInteractive(nullptr), 0);
    ASSERT_EQ(display_->AttachLayout(layout_), 0);
    surface->Release();
    layout->Release();
}

TEST_F(Display, TheEnvironmentsDisplaysShareStatesWithWhatTheyAttachTo) {
    LayoutServices* const environment = &LayoutServices::Instance();
    Lumaret::UIDisplay* const display = environment->NewDisplay();
    ASSERT_NE(display, nullptr);
    auto* const made = dynamic_cast<LayoutRecDisplay*>(display);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(display->GetReferenceCount(), 1);
    EXPECT_STREQ(made->TypeName(), "LayoutRecDisplay");
    LayoutRecState* const state = made->GetLayoutRecState();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(static_cast<Lumaret::ReferenceCount*>(state)->GetReferenceCount(), 1) << "the display alone";

    Lumaret::UIDisplay* const attached = environment->NewAttachedDisplay(display);
    ASSERT_NE(attached, nullptr);
    EXPECT_EQ(dynamic_cast<LayoutRecDisplay*>(attached)->GetLayoutRecState(), state);
    Lumaret::UIDialog* const dialog = environment->NewAttachedDialog(display);
    ASSERT_NE(dialog, nullptr);
    Lumaret::UIDisplay* const overDialog = environment->NewAttachedDisplay(dialog);
    ASSERT_NE(overDialog, nullptr);
    EXPECT_EQ(dynamic_cast<LayoutRecDisplay*>(overDialog)->GetLayoutRecState(), state);
    EXPECT_EQ(environment->NewAttachedDisplay(nullptr), nullptr);

    // Attached through one, the layout shows in the other.
    ASSERT_EQ(attached->AttachLayout(layout_), 0);
    int32_t width = 0;
    display->GetRenderGeometry(nullptr, nullptr, &width, nullptr, nullptr);
    EXPECT_EQ(width, 720);
    overDialog->Release();
    dialog->Release();
    attached->Release();
    display->Release();
}

} // namespace
} // namespace layout_tests
