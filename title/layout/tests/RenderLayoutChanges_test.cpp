// The render targets of an editing state, driven with recording render-queue entries.
#include "title/layout/RenderLayoutChanges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "outside/morlane/Morlane.h"
#include "title/framework/DeferredTasks.h"
#include "title/framework/MutexThreadSafe.h"
#include "title/framework/TransactionSafety.h"
#include "title/layout/RenderQueueEntry.h"
#include "title/layout/tests/LayoutTestSupport.h"
#include "title/layout/tests/SurfaceDoubles.h"

namespace {

using layout_tests::DrainDeferredTasks;
using Lumaret::Box;
using Lumaret::ChangedObject;
using Lumaret::Implementation::RenderLayoutChanges;

// What the test objects were asked, in order.
class CallLog {
public:
    void Add(std::string entry) {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.push_back(std::move(entry));
    }
    // Empties the log as it returns it, so a check sees just the entries added since the previous
    // call. Tests also call it and drop the result to discard the lines of their setup.
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::exchange(entries_, {});
    }

private:
    std::mutex mutex_;
    std::vector<std::string> entries_;
};

// Shared by the surfaces, displays and entries of all tests in this file, and written from both
// the test thread and the deferred-task thread, hence the lock inside. Lines left by one test
// would show up in the next if the fixture did not clear it.
CallLog g_log;

// A counted object that notes its releases.
template <class Interface>
class Counted : public Interface,
                public Lumaret::Implementation::ReferenceCount,
                public Lumaret::Implementation::MutexThreadSafe {
public:
    explicit Counted(std::string name) : ReferenceCount("Counted"), name_(std::move(name)) {}
    bool Release() override {
        // Noted before the count drops, because the last release may end the object and name_ with
        // it. A line therefore means that a release was asked for, not that the object is gone.
        g_log.Add(name_ + " released");
        return ReferenceCount::Release();
    }
    const std::string& name() const { return name_; }

private:
    std::string name_;
};
using TestSurface = Counted<layout_tests::SurfaceDouble>;
using TestDisplay = Counted<layout_tests::DisplayDouble>;

// An entry that notes each request under its surface's name; its destruction is noted too.
class NotingEntry : public QueuedRender, public Lumaret::Implementation::MutexThreadSafe {
public:
    explicit NotingEntry(std::string name)
        : name_(std::move(name)), idle_(morlane::SysCreateEvent(1, 1, nullptr)) {}
    ~NotingEntry() override {
        g_log.Add(name_ + " destroyed");
        morlane::SysDestroyEvent(idle_);
    }
    void AddRects(const Box* first, const Box* last) override {
        // Records just the length of the half-open range, so three boxes give "rects 3"; the
        // contents of the boxes are not checked.
        g_log.Add(name_ + " rects " + std::to_string(last - first));
    }
    void RenderAll() override { g_log.Add(name_ + " all"); }
    void AddChanges(const ChangedObject* first, const ChangedObject* last) override {
        g_log.Add(name_ + " changes " + std::to_string(last - first));
    }
    void MarkLayoutReplaced() override { g_log.Add(name_ + " replaced"); }
    morlane::SysHandle GetIdleEvent() override { return idle_; }
    void Process() override {}
    void ClearQueued() override { g_log.Add(name_ + " cancelled"); }

private:
    std::string name_;
    // Created and destroyed by the entry itself; GetIdleEvent lends the handle out without giving
    // up ownership.
    const morlane::SysHandle idle_;
};

// The maker the state uses: an entry named after the surface, noting what it was made over.
Lumaret::Implementation::HasLayoutRec* g_madeFor = nullptr;
QueuedRender* MakeNotingEntry(Lumaret::Implementation::HasLayoutRec* state, Lumaret::RenderTarget* surface,
                              Lumaret::UIDisplay*) {
    g_madeFor = state;
    // The surface must be a TestSurface, since the cast result is used unchecked. The new entry
    // takes no reference to the surface or display, so the counts in these tests show the state's
    // own references alone.
    return new NotingEntry(dynamic_cast<TestSurface*>(surface)->name());
}

class TestState final
    : public RenderLayoutChanges,
      public Lumaret::Implementation::ReferenceCount,
      public Lumaret::Implementation::TransactionSafety_base<Lumaret::Implementation::MutexThreadSafe> {
public:
    TestState() : ReferenceCount("TestState") {}
    // No document is needed here: NotingEntry just logs its requests and never asks the state for
    // a layout.
    LDLayout GetLayoutRec() override { return nullptr; }
};

class RenderTargets : public ::testing::Test {
protected:
    RenderTargets() {
        // The maker is a process-wide setting consulted when a target is added, so installing it
        // after state_ has been constructed is early enough.
        Lumaret::Implementation::SetRenderEntryMaker(MakeNotingEntry);
        g_log.Take();
    }
    ~RenderTargets() override {
        // The state goes first and the deferred tasks are drained next, so that releases still
        // pending on surfaces and displays are done before the fixture gives up its own
        // references. The pointer is null when a test has already released the state.
        if (state_ != nullptr) state_->Release();
        DrainDeferredTasks();
        // Puts the real maker back, since other tests in the same program may depend on it.
        Lumaret::Implementation::SetRenderEntryMaker(Lumaret::Implementation::CreateRenderQueueEntry);
        surfaceA_->Release();
        surfaceB_->Release();
        displayA_->Release();
        displayB_->Release();
        g_log.Take();
    }

    TestState* state_ = new TestState;
    TestSurface* surfaceA_ = new TestSurface("surface A");
    TestSurface* surfaceB_ = new TestSurface("surface B");
    TestDisplay* displayA_ = new TestDisplay("display A");
    TestDisplay* displayB_ = new TestDisplay("display B");
};

TEST_F(RenderTargets, AddTargetWithANullArgumentDoesNothing) {
    g_madeFor = nullptr;
    state_->AddTarget(nullptr, displayA_);
    state_->AddTarget(surfaceA_, nullptr);
    // Still null, so the maker was not even called for either half-filled pair.
    EXPECT_EQ(g_madeFor, nullptr);
    EXPECT_TRUE(state_->Targets().empty());
    EXPECT_EQ(displayA_->GetReferenceCount(), 1);
    EXPECT_EQ(surfaceA_->GetReferenceCount(), 1);
}

TEST_F(RenderTargets, AddTargetKeepsTheSurfaceAndDisplayAndQueuesNothing) {
    state_->AddTarget(surfaceA_, displayA_);
    EXPECT_EQ(g_madeFor, static_cast<Lumaret::Implementation::HasLayoutRec*>(state_));
    ASSERT_EQ(state_->Targets().size(), 1u);
    EXPECT_EQ(state_->Targets()[0].surface, surfaceA_);
    EXPECT_EQ(state_->Targets()[0].display, displayA_);
    // Two references: the fixture's own from construction and the one the state's record holds.
    EXPECT_EQ(surfaceA_->GetReferenceCount(), 2);
    EXPECT_EQ(displayA_->GetReferenceCount(), 2);
    EXPECT_TRUE(g_log.Take().empty());

    // Without a maker no entry is made and nothing is kept.
    Lumaret::Implementation::SetRenderEntryMaker(nullptr);
    state_->AddTarget(surfaceB_, displayB_);
    // The one record is still surface A's, and B's count of 1 below shows that no reference was
    // left behind by the refused call.
    EXPECT_EQ(state_->Targets().size(), 1u);
    EXPECT_EQ(surfaceB_->GetReferenceCount(), 1);
}

TEST_F(RenderTargets, RequestsReachEveryEntryOrTheSurfacesOwn) {
    state_->AddTarget(surfaceA_, displayA_);
    state_->AddTarget(surfaceB_, displayB_);
    const ChangedObject changes[] = {{3, 2}, {8, 1}};
    const Box rects[] = {{0, 0, 4, 4}, {5, 5, 2, 2}, {1, 1, 1, 1}};
    auto* stranger = new TestSurface("stranger");

    state_->RenderAllTargets();
    state_->AddChangesToAllTargets(std::begin(changes), std::end(changes));
    state_->MarkAllLayoutReplaced();
    state_->AddSurfaceRects(surfaceB_, std::begin(rects), std::end(rects));
    // An empty range is not dropped: it asks the entry for a full redraw, which is why the
    // expected log ends in "surface A all" and not "surface A rects 0".
    state_->AddSurfaceRects(surfaceA_, rects, rects);
    // This surface was never added, so no record matches and nothing is logged.
    state_->AddSurfaceRects(stranger, std::begin(rects), std::end(rects));
    EXPECT_EQ(g_log.Take(),
              (std::vector<std::string>{"surface A all", "surface B all", "surface A changes 2",
                                        "surface B changes 2", "surface A replaced", "surface B replaced",
                                        "surface B rects 3", "surface A all"}));
    // The qualified call bypasses the logging override, so this cleanup leaves no "stranger
    // released" line.
    stranger->ReferenceCount::Release();
}

TEST_F(RenderTargets, RemoveTargetDisposesTheEntryAndReleasesOnTheDeferredThread) {
    state_->AddTarget(surfaceA_, displayA_);
    state_->AddTarget(surfaceB_, displayB_);
    g_log.Take();
    state_->RemoveTarget(surfaceA_);
    DrainDeferredTasks();
    const std::vector<std::string> log = g_log.Take();
    // The entry is cancelled and destroyed before the display and surface are released; when the
    // whole state is destroyed, the releases come first instead.
    EXPECT_EQ(log, (std::vector<std::string>{"surface A cancelled", "surface A destroyed",
                                             "display A released", "surface A released"}));
    ASSERT_EQ(state_->Targets().size(), 1u);
    EXPECT_EQ(state_->Targets()[0].surface, surfaceB_);
    EXPECT_EQ(surfaceA_->GetReferenceCount(), 1);
    EXPECT_EQ(displayA_->GetReferenceCount(), 1);
    // Removing a surface that no longer has a record does nothing, so the log stays empty and the
    // counts are not lowered twice.
    state_->RemoveTarget(surfaceA_);
    DrainDeferredTasks();
    EXPECT_TRUE(g_log.Take().empty());
}

// The last release of the state runs the destroy code: per record the display, then the surface is
// released, then the entry is disposed of (destroyed on the deferred-task thread).
TEST_F(RenderTargets, DestructionReleasesDisplayAndSurfaceThenDisposesEachEntry) {
    state_->AddTarget(surfaceA_, displayA_);
    state_->AddTarget(surfaceB_, displayB_);
    g_log.Take();
    state_->Release();
    // Keeps the fixture's destructor from releasing the state a second time.
    state_ = nullptr;
    DrainDeferredTasks();
    // The releases and cancels run on this thread in record order; each entry is destroyed on the
    // deferred-task thread, which may take A's while this thread still releases B's record.
    const std::vector<std::string> log = g_log.Take();
    std::vector<std::string> here, deferred;
    // Splitting keeps the relative order within each list, so both can be compared exactly
    // although the way the two threads interleave varies from run to run.
    for (const std::string& line : log) (line.ends_with(" destroyed") ? deferred : here).push_back(line);
    EXPECT_EQ(here,
              (std::vector<std::string>{"display A released", "surface A released", "surface A cancelled",
                                        "display B released", "surface B released", "surface B cancelled"}));
    EXPECT_EQ(deferred, (std::vector<std::string>{"surface A destroyed", "surface B destroyed"}));
    // Gives the index of a line in the combined log. A missing line would give log.size(), but the
    // two list comparisons above already cover absence.
    const auto at = [&log](const char* line) {
        return std::find(log.begin(), log.end(), line) - log.begin();
    };
    // Across the threads, just the order within one entry is fixed. "surface A destroyed" may come
    // before or after "display B released", and both runs pass.
    EXPECT_GT(at("surface A destroyed"), at("surface A cancelled"));
    EXPECT_GT(at("surface B destroyed"), at("surface B cancelled"));
    EXPECT_EQ(surfaceA_->GetReferenceCount(), 1);
    EXPECT_EQ(displayB_->GetReferenceCount(), 1);
}

} // namespace
