// The render-queue entry over real documents: request coalescing, the processing pass with its copy
// of the document, full redraws and stale passes, failing surfaces, and a scripted editing session
// whose incremental repaints end equal to a full render.
#include "title/layout/RenderQueueEntry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "title/framework/DeferredTasks.h"
#include "title/framework/ScopedLocks.h"
#include "title/framework/TransactionSafety.h"
#include "title/layout/LayoutRec.h"
#include "title/layout/LayoutRenderer.h"
#include "title/layout/RenderLayoutChanges.h"
#include "title/layout/tests/BoxChecks.h"
#include "title/layout/tests/EditingSession.h"
#include "title/layout/tests/LayoutTestSupport.h"
#include "title/layout/tests/SurfaceDoubles.h"

namespace layout_tests {
namespace {

using Lumaret::Box;
using Lumaret::ChangedObject;
using Lumaret::Implementation::LayoutRecInterface;
using Lumaret::Implementation::ReadLock;
using Lumaret::Implementation::WriteLock;

// An editing state reduced to what the entries use: its lock, the document of a layout object, and the
// layout's changed objects passed on to every render target at each commit.
class DocumentState final
    : public Lumaret::Implementation::RenderLayoutChanges,
      public Lumaret::Implementation::ReferenceCount,
      public Lumaret::Implementation::TransactionSafety_base<Lumaret::Implementation::MutexThreadSafe> {
public:
    explicit DocumentState(LayoutRecInterface* layout) : ReferenceCount("DocumentState"), layout_(layout) {
        if (layout_ != nullptr) listener_ = layout_->AddObjectsChangedListener(&Forward, this);
    }
    ~DocumentState() override {
        if (layout_ != nullptr) {
            layout_->RemoveObjectsChangedListener(listener_);
            layout_->Release();
        }
    }
    LDLayout GetLayoutRec() override { return layout_ != nullptr ? layout_->GetLayoutRec() : nullptr; }
    LayoutRecInterface* Layout() const { return layout_; }

private:
    static void Forward(const ChangedObject* first, const ChangedObject* end, void* self) {
        static_cast<DocumentState*>(self)->AddChangesToAllTargets(first, end);
    }
    LayoutRecInterface* const layout_;
    int32_t listener_ = 0;
};

// The ids of the objects a document draws over a large region, in its order (background 0 first).
std::vector<uint16_t> DrawnIds(LDLayout document) {
    Lumaret::Implementation::LocationList list;
    Lumaret::Implementation::BuildLocationList(list, Box{-10000, -10000, 20000, 20000}, document);
    std::vector<uint16_t> ids;
    for (const auto& entry : list)
        if (entry.id != 0) ids.push_back(entry.id);
    return ids;
}

double ObjectX(LDLayout document, uint16_t id) {
    double x = std::numeric_limits<double>::quiet_NaN();
    LDGetObjectX(document, id, &x);
    return x;
}

class RenderEntry : public StartedLibrary {
protected:
    static void SetUpTestSuite() {
        Lumaret::Implementation::GetDeferredTaskManager();
        RenderQueue::StartWorker();
    }
    void SetUp() override {
        StartedLibrary::SetUp();
        layout_ = Lumaret::Implementation::CreateLayoutRec(64, 48, 1.0, 0);
        ASSERT_NE(layout_, nullptr);
        state_ = new DocumentState(layout_);
        document_ = layout_->GetLayoutRec();
    }
    void TearDown() override {
        for (InternalRenderQueueObject* entry : entries_) RenderQueue::Dispose(entry);
        RenderQueue::Flush();
        DrainDeferredTasks();
        state_->Release();
        surface_->Release();
        display_->Release();
        StartedLibrary::TearDown();
    }
    InternalRenderQueueObject* Make() {
        InternalRenderQueueObject* entry = InternalRenderQueueObject::Create(state_, surface_, display_);
        entries_.push_back(entry);
        return entry;
    }
    // Edits the document under the state's and the layout's write locks: the layout's commit hands
    // the changed objects to the state's render targets.
    template <class Change> void Edit(Change edit) {
        WriteLock stateLock(state_);
        WriteLock layoutLock(layout_);
        edit(document_);
    }
    // Keeps the worker in a pass until released, so that requests pile up.
    void HoldWorker() {
        gate_.duringPass = [this] {
            started_.Open();
            release_.Wait();
        };
        gate_.RenderAll();
        started_.Wait();
    }
    void ReleaseWorker() { release_.Open(); }

    LayoutRecInterface* layout_ = nullptr;
    DocumentState* state_ = nullptr;
    LDLayout document_ = nullptr;
    TestSurface* surface_ = new TestSurface(64, 48);
    TestDisplay* display_ = new TestDisplay;
    RecordingEntry gate_{nullptr, 0};
    Latch started_, release_;

private:
    std::vector<InternalRenderQueueObject*> entries_;
};

const Box kWhole{0, 0, 64, 48};

TEST_F(RenderEntry, ChangesMergeByIdWithTheirFlagsJoined) {
    InternalRenderQueueObject* const entry = Make();
    HoldWorker();
    const ChangedObject pending[] = {{3, 4}, {5, 1}};
    const ChangedObject added[] = {{3, 1}, {7, 2}};
    entry->AddChanges(std::begin(pending), std::end(pending));
    entry->AddChanges(std::begin(added), std::end(added));
    const auto state = entry->PendingState();
    EXPECT_EQ(state.changes, (std::vector<ChangedObject>{{3, 5}, {5, 1}, {7, 2}}));
    EXPECT_TRUE(state.queued);
    ReleaseWorker();
    RenderQueue::Flush();
    EXPECT_TRUE(entry->PendingState().changes.empty());
}

TEST_F(RenderEntry, AFullRedrawAndAHundredChangesBeforeThePassAreOnePass) {
    AddRectangle(document_, 4, 4, 10, 10);
    InternalRenderQueueObject* const entry = Make();
    HoldWorker();
    entry->RenderAll();
    for (uint16_t n = 0; n < 100; ++n) {
        const ChangedObject change{uint16_t(1 + n % 7), 1};
        entry->AddChanges(&change, &change + 1);
    }
    EXPECT_EQ(RenderQueue::WaitingEntries().size(), 1u) << "queued once";
    ReleaseWorker();
    RenderQueue::Flush();
    EXPECT_EQ(surface_->Presented(), (std::vector<std::vector<Box>>{{kWhole}}));
}

TEST_F(RenderEntry, MarkLayoutReplacedWaitsForTheNextRequestWhichCopiesEveryObjectAnew) {
    const uint16_t a = AddRectangle(document_, 4, 4, 10, 10);
    const uint16_t b = AddRectangle(document_, 30, 20, 10, 10);
    InternalRenderQueueObject* const entry = Make();
    entry->RenderAll();
    RenderQueue::Flush();
    ASSERT_EQ(DrawnIds(entry->WorkLayout()), (std::vector<uint16_t>{a, b}));

    // The document loses b without a change report: only a fresh copy of everything shows it.
    LDDeleteObject(document_, b);
    entry->MarkLayoutReplaced();
    EXPECT_TRUE(entry->PendingState().layoutReplaced);
    EXPECT_FALSE(entry->PendingState().queued);
    RenderQueue::Flush();
    EXPECT_EQ(surface_->Presented().size(), 1u) << "no pass of its own";
    const Box tiny{60, 44, 1, 1};
    entry->AddRects(&tiny, &tiny + 1);
    RenderQueue::Flush();
    EXPECT_EQ(DrawnIds(entry->WorkLayout()), std::vector<uint16_t>{a});
    EXPECT_EQ(LDGetXPixels(entry->WorkLayout()), 64u);
    EXPECT_EQ(LDGetYLines(entry->WorkLayout()), 48u);
    EXPECT_FALSE(entry->PendingState().layoutReplaced);
}

TEST_F(RenderEntry, OnlyTheChangedIdsAreCopiedRescaledToTheDisplaysSize) {
    display_->width = 128;
    display_->height = 96;
    const uint16_t a = AddRectangle(document_, 4, 4, 10, 10);
    const uint16_t b = AddRectangle(document_, 30, 20, 10, 10);
    InternalRenderQueueObject* const entry = Make();
    entry->RenderAll();
    RenderQueue::Flush();
    EXPECT_EQ(ObjectX(entry->WorkLayout(), a), 8.0) << "drawn at twice the size";
    EXPECT_EQ(ObjectX(entry->WorkLayout(), b), 60.0);
    LDSetObjectX(document_, a, 10);
    LDSetObjectX(document_, b, 40);
    const ChangedObject onlyA{a, 1};
    entry->AddChanges(&onlyA, &onlyA + 1);
    RenderQueue::Flush();
    EXPECT_EQ(ObjectX(entry->WorkLayout(), a), 20.0);
    EXPECT_EQ(ObjectX(entry->WorkLayout(), b), 60.0) << "outside the range: kept as it was";
}

TEST_F(RenderEntry, ASizeChangeBetweenThePassesTwoReadsDeliversNothingAndHoldsTheFullRedraw) {
    AddRectangle(document_, 4, 4, 10, 10);
    InternalRenderQueueObject* const entry = Make();
    display_->beforeGeometry = [this](int call) {
        if (call == 2) display_->width = 80;
    };
    entry->RenderAll();
    RenderQueue::Flush();
    EXPECT_TRUE(surface_->Presented().empty());
    auto pending = entry->PendingState();
    EXPECT_TRUE(pending.renderAll);
    EXPECT_FALSE(pending.queued) << "the full redraw waits for the next request";
    display_->beforeGeometry = nullptr;
    const Box tiny{1, 1, 1, 1};
    entry->AddRects(&tiny, &tiny + 1);
    RenderQueue::Flush();
    EXPECT_EQ(surface_->Presented(), (std::vector<std::vector<Box>>{{kWhole}}));
    EXPECT_EQ(LDGetXPixels(entry->WorkLayout()), 80u);
}

// The document's changed objects since its change set was last cleared.
class ChangeList final : public restrel::ChangeVisitor {
public:
    explicit ChangeList(LDLayout document) {
        LDVisitChangedObjects(document, this);
        LDClearChangedObjects(document);
    }
    void Visit(uint32_t key, uint32_t flags) override {
        changes.push_back(ChangedObject{uint16_t(key), flags});
    }
    std::vector<ChangedObject> changes;
};

// An edit that lands after a pass took its changes and before it copies the document (here: typing
// that gives a text chain a new line) is copied by that pass with every id it changed: a copy of the
// earlier ids alone would bind the chain to a line the working document lacks.
TEST_F(RenderEntry, AnEditLandingDuringAPassIsCopiedWithAllItsIds) {
    const uint16_t rect = AddRectangle(document_, 40, 30, 10, 10);
    const uint16_t text = LDCreateObject(document_, 0, 8, 20, 13);
    restrel::TextCaret caret{text, 0, 0, 0};
    ASSERT_EQ(LDInsertText(document_, &caret, u"ab", 2, 0), 1);
    InternalRenderQueueObject* const entry = Make();
    entry->RenderAll();
    RenderQueue::Flush();
    ChangeList{document_};
    const size_t objects = DrawnIds(document_).size();
    bool typed = false;
    display_->beforeGeometry = [&](int call) {
        if (call != 3 || std::exchange(typed, true)) return; // the second pass's first read
        restrel::TextCaret at{text, 1, 0, 0};
        LDInsertText(document_, &at, u"x", 1, 0);
        const ChangeList typing(document_);
        entry->AddChanges(typing.changes.data(), typing.changes.data() + typing.changes.size());
    };
    LDSetObjectX(document_, rect, 44);
    const ChangedObject moved{rect, 1};
    entry->AddChanges(&moved, &moved + 1);
    RenderQueue::Flush();
    ASSERT_TRUE(typed);
    ASSERT_GT(DrawnIds(document_).size(), objects) << "the typing made a new line";
    EXPECT_EQ(DrawnIds(entry->WorkLayout()), DrawnIds(document_));
    EXPECT_TRUE(entry->PendingState().changes.empty()) << "taken into the pass";
}

// A pass whose surface gives no image draws nothing, though the working document took the changes:
// the next request, however small, repaints everything.
TEST_F(RenderEntry, APassWithoutAnImageDrawsNothingAndTheNextRequestDrawsEverything) {
    const uint16_t a = AddRectangle(document_, 4, 4, 10, 10);
    InternalRenderQueueObject* const entry = Make();
    entry->RenderAll();
    RenderQueue::Flush();
    ASSERT_EQ(surface_->Presented().size(), 1u);
    const uint32_t before = surface_->image->At(8, 8);

    surface_->failImage = true;
    LDSetObjectX(document_, a, 40);
    const ChangedObject moved{a, 1};
    entry->AddChanges(&moved, &moved + 1);
    RenderQueue::Flush();
    EXPECT_EQ(surface_->Presented().size(), 1u);
    EXPECT_EQ(surface_->image->At(8, 8), before) << "nothing drawn";
    EXPECT_TRUE(entry->PendingState().renderAll);
    EXPECT_FALSE(entry->PendingState().queued);

    surface_->failImage = false;
    const Box far{62, 46, 1, 1};
    entry->AddRects(&far, &far + 1);
    RenderQueue::Flush();
    ASSERT_EQ(surface_->Presented().size(), 2u);
    EXPECT_EQ(surface_->Presented()[1], std::vector<Box>{kWhole});
    EXPECT_EQ(surface_->image->At(44, 8), before) << "drawn at its new place";
}

// The document draws over what the image holds: with the layout's background off, the old place of a
// moved object is cleared before it is drawn again.
TEST_F(RenderEntry, TheOldPlaceOfAMovedObjectIsClearedWithTheBackgroundOff) {
    const uint16_t a = AddRectangle(document_, 4, 4, 10, 10);
    InternalRenderQueueObject* const entry = Make();
    entry->RenderAll();
    RenderQueue::Flush();
    ASSERT_NE(surface_->image->At(8, 8), 0u);
    ASSERT_EQ(surface_->image->At(60, 40), 0u) << "no background";
    LDSetObjectX(document_, a, 40);
    const ChangedObject moved{a, 1};
    entry->AddChanges(&moved, &moved + 1);
    RenderQueue::Flush();
    EXPECT_EQ(surface_->image->At(8, 8), 0u);
    EXPECT_NE(surface_->image->At(44, 8), 0u);
}

TEST_F(RenderEntry, RectanglesThatAllTurnOutEmptyArePresentedAsAnEmptyRange) {
    InternalRenderQueueObject* const entry = Make();
    entry->RenderAll();
    RenderQueue::Flush();
    const Box outside{200, 200, 5, 5};
    entry->AddRects(&outside, &outside + 1);
    RenderQueue::Flush();
    ASSERT_EQ(surface_->Presented().size(), 2u);
    EXPECT_TRUE(surface_->Presented()[1].empty());
}

TEST_F(RenderEntry, PresentedRectanglesAreRelativeToTheVisibleArea) {
    AddRectangle(document_, 20, 20, 10, 10);
    surface_->SetVisibleArea({16, 8, 32, 32});
    InternalRenderQueueObject* const entry = Make();
    entry->RenderAll();
    RenderQueue::Flush();
    EXPECT_EQ(surface_->Presented(), (std::vector<std::vector<Box>>{{{0, 0, 32, 32}}}));
    const Box box{20, 10, 4, 4};
    entry->AddRects(&box, &box + 1);
    RenderQueue::Flush();
    EXPECT_EQ(surface_->Presented()[1], (std::vector<Box>{{4, 2, 4, 4}}));
}

// What a host may hand over: a NaN, empty or failing visible area, an image smaller than the render
// size, a zero render size. Nothing crashes or draws outside the image (the sanitizers watch).
TEST_F(RenderEntry, BadSurfacesAndSizesDrawNothingOutsideTheImage) {
    AddRectangle(document_, 4, 4, 50, 40);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Box& area : {Box{nan, 0, 64, 48}, Box{0, 0, nan, 48}, Box{0, 0, 0, 0}, Box{10, 10, -5, -5}}) {
        surface_->SetVisibleArea(area);
        InternalRenderQueueObject* const entry = Make();
        entry->RenderAll();
        RenderQueue::Flush();
        ASSERT_FALSE(surface_->Presented().empty());
        EXPECT_TRUE(surface_->Presented().back().empty());
    }
    surface_->SetVisibleArea(kWhole);
    surface_->failArea = true;
    Make()->RenderAll();
    RenderQueue::Flush();
    surface_->failArea = false;

    TestSurface* const small = new TestSurface(16, 8);
    small->SetVisibleArea(kWhole);
    InternalRenderQueueObject* const entry = InternalRenderQueueObject::Create(state_, small, display_);
    entry->RenderAll();
    RenderQueue::Flush();
    EXPECT_EQ(small->Presented(), (std::vector<std::vector<Box>>{{kWhole}}));
    EXPECT_NE(small->image->At(10, 6), 0u);
    RenderQueue::Dispose(entry);
    DrainDeferredTasks();
    small->Release();

    display_->width = 0;
    const size_t presented = surface_->Presented().size();
    Make()->RenderAll();
    RenderQueue::Flush();
    EXPECT_EQ(surface_->Presented().size(), presented) << "no render size, nothing drawn";
    EXPECT_EQ(InternalRenderQueueObject::Create(nullptr, surface_, display_), nullptr);
    EXPECT_EQ(InternalRenderQueueObject::Create(state_, nullptr, display_), nullptr);
}

TEST_F(RenderEntry, TheStatesRenderTargetsMakeEntriesThroughTheMaker) {
    const int32_t surfaceCount = surface_->GetReferenceCount();
    state_->AddTarget(surface_, display_);
    ASSERT_EQ(state_->Targets().size(), 1u);
    auto* const entry = dynamic_cast<InternalRenderQueueObject*>(state_->Targets()[0].entry);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(surface_->GetReferenceCount(), surfaceCount + 2) << "the record's and the entry's";
    EXPECT_FALSE(entry->PendingState().queued);
    Edit([](LDLayout document) { AddRectangle(document, 4, 4, 10, 10); });
    RenderQueue::Flush();
    EXPECT_EQ(surface_->Presented().size(), 1u) << "the layout's commit reached the entry";
    state_->RemoveTarget(surface_);
    DrainDeferredTasks();
    DrainDeferredTasks();
    EXPECT_EQ(surface_->GetReferenceCount(), surfaceCount);
}

// Requests racing the removal of their target: once RemoveTarget returns, the entry is neither run
// nor queued again.
TEST_F(RenderEntry, RequestsRacingRemoveTargetNeverRunAfterTheRemoval) {
    AddRectangle(document_, 4, 4, 10, 10);
    TestSurface* const small = new TestSurface(8, 8);
    const ChangedObject change{1, 1};
    RaceDetachment(
        *small, 1000, [&] { state_->AddTarget(small, display_); },
        [&](int) {
            state_->RenderAllTargets();
            state_->AddChangesToAllTargets(&change, &change + 1);
        },
        [&] { state_->RemoveTarget(small); });
    small->Release();
}

// Fifty scripted edits through the document library under the state's write lock while the render
// worker repaints the surface incrementally: afterwards the surface shows what a full render of the
// document shows, with the layout's background on and off (and with text lines), and every presented
// rectangle lay in the visible area. ImageMagick's compare agrees.
TEST_F(RenderEntry, AnEditingSessionRepaintedIncrementallyEndsEqualToAFullRender) {
    constexpr int32_t kW = 96, kH = 64;
    const TempFolder folder("title-render-entry-");
    struct Kind {
        bool backgroundOn, withText;
        const char* name;
        uint32_t seed;
    };
    for (const Kind& kind :
         {Kind{true, false, "on", 199}, Kind{false, false, "off", 117}, Kind{true, true, "text", 211}}) {
        SCOPED_TRACE(kind.name);
        EditingSession session;
        session.backgroundOn = kind.backgroundOn;
        session.withText = kind.withText;
        session.name = kind.name;
        session.seed = kind.seed;
        LayoutRecInterface* const layout = Lumaret::Implementation::CreateLayoutRec(kW, kH, 1.0, 0);
        ASSERT_NE(layout, nullptr);
        DocumentState* const state = new DocumentState(layout);
        const LDLayout document = layout->GetLayoutRec();
        FillDocument(session, document);
        TestSurface* const surface = new TestSurface(kW, kH);
        TestDisplay* const display = new TestDisplay;
        display->width = kW;
        display->height = kH;
        WatchPresents(session, *surface);
        state->AddTarget(surface, display);
        state->RenderAllTargets();
        RunEdits(session, document, state, layout, kW, kH);
        ExpectLikeFullRender(session, document, *surface, folder.Path());

        state->RemoveTarget(surface);
        RenderQueue::Flush();
        DrainDeferredTasks();
        DrainDeferredTasks();
        state->Release();
        surface->Release();
        display->Release();
    }
}

} // namespace
} // namespace layout_tests
