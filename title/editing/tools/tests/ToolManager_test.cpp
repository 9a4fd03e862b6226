// The tool manager driven through the host's handlers: the gesture's exclusive lock, the drag change
// test, the release's final drag, the Ctrl rule for selection tools under a creation tool, hover
// cursors and the tool mode, and the end of a gesture when the entry is destroyed.
#include "title/editing/tools/ToolManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "title/editing/tools/ToolServices.h"
#include "title/editing/tools/tests/ToolTesting.h"

namespace tools_tests {
namespace {

using namespace Lumaret::Implementation;
using Call = RecordingTool::Call;

using ToolManagerTest = ToolFixture;

// Whether another thread gets the state's write lock without waiting.
bool OtherThreadMayWrite(LayoutRecState* state) {
    // std::launch::async forces a separate thread, so the answer is about a thread other than the
    // one running the gesture; get() then waits for that answer.
    return std::async(std::launch::async,
                      [state] {
                          auto* const write = static_cast<Lumaret::ThreadSafetyWrite*>(state);
                          // A token of 0 means the lock was refused. A lock that was granted is
                          // given back at once, so the probe leaves nothing held and can be
                          // repeated within a test.
                          const Lumaret::LockToken token = write->TryLock();
                          if (token != 0) write->Unlock(token);
                          return token != 0;
                      })
        .get();
}

// A writer on another thread that waits for the lock; ready once it held it.
std::future<void> WaitingWriter(LayoutRecState* state) {
    // The caller must keep the returned future. The destructor of a future from std::async waits
    // for its task, so dropping it during a gesture would block the very thread that has to end
    // the gesture.
    return std::async(std::launch::async,
                      [state] { const WriteLock lock(static_cast<Lumaret::ThreadSafety*>(state)); });
}

TEST_F(ToolManagerTest, APressHoldsTheExclusiveLockUntilEscape) {
    RecordingTool& tool = recordA_;
    Tools().SetToolForTesting(kSelectMoveTool, &tool);
    EXPECT_TRUE(OtherThreadMayWrite(state_));
    Press(10, 10);
    ASSERT_TRUE(Tools().IsCapturing());
    EXPECT_EQ(Tools().CapturedId(), kSelectMoveTool);
    EXPECT_EQ(state_->GetCaretMode(), 0) << "no creation tool current: objects mode";
    EXPECT_TRUE(state_->GetToolModeFlag());
    EXPECT_FALSE(OtherThreadMayWrite(state_)) << "a gesture excludes other threads' writers";
    // Started while the gesture still holds the lock, so the writer has to wait and its completion
    // proves a release.
    std::future<void> writer = WaitingWriter(state_);
    // 27 is the key code of Escape; no Release is sent in this test, so the key alone ends the
    // gesture.
    EXPECT_TRUE(host_->KeyDown(27));
    ASSERT_EQ(writer.wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << "the waiting writer gets the lock once Escape ends the gesture";
    EXPECT_TRUE(OtherThreadMayWrite(state_));
}

TEST_F(ToolManagerTest, ADragEqualToTheLastEventReachesNoTool) {
    RecordingTool& tool = recordA_;
    Tools().SetToolForTesting(kSelectMoveTool, &tool);
    Press(10, 10);
    DragTo(10, 10);
    // Each coordinate is 5e-7 away from the press at (10, 10), which still counts as the same
    // place, so neither this move nor the one before it is recorded.
    DragTo(10 + 5e-7, 10 - 5e-7);
    Lumaret::PointerEvent event;
    event.x = 10;
    event.y = 10;
    event.detail[2] = 0.5;
    host_->Pointer(2, event);
    // An exact repeat of the event before it, which must add no second Drag.
    host_->Pointer(2, event);
    event.detailCode = 3;
    host_->Pointer(2, event);
    DragTo(10, 10, {16});
    DragTo(10, 10, {16});
    // Seven moves follow the press and three arrive: the first with detail[2] at 0.5, the one with
    // detailCode 3, and the first with key 16, which shows as the second flag.
    EXPECT_EQ(tool.calls, (std::vector<Call>{{"Begin", 10, false, false, false},
                                             {"Drag", 10, false, false, false},
                                             {"Drag", 10, false, false, false},
                                             {"Drag", 10, false, true, false}}))
        << "a third double, the integer and a modifier each count as a change";
}

TEST_F(ToolManagerTest, AReleaseDeliversAFinalDragAndAReleaseWithoutAPressNothing) {
    RecordingTool& tool = recordA_;
    Tools().SetToolForTesting(kSelectMoveTool, &tool);
    // Nothing is captured yet, so neither this release nor the move after it may reach the tool or
    // start a gesture.
    Release(40, 40);
    DragTo(41, 41);
    EXPECT_TRUE(tool.calls.empty());
    EXPECT_FALSE(Tools().IsCapturing());
    Press(10, 10);
    Press(11, 10);
    // The last event was at 11, so the tool gets a Drag at 20 before its End at 20 and needs no
    // separate handling of the release position.
    Release(20, 10);
    EXPECT_EQ(tool.calls, (std::vector<Call>{{"Begin", 10, false, false, false},
                                             {"Begin", 11, false, false, false},
                                             {"Drag", 20, false, false, false},
                                             {"End", 20, false, false, false}}))
        << "a second press goes to the captured tool's Begin";
    // Presses are not counted: one release ends the capture and frees the lock although two
    // presses came before it.
    EXPECT_FALSE(Tools().IsCapturing());
    EXPECT_TRUE(OtherThreadMayWrite(state_));
}

TEST_F(ToolManagerTest, UnderACreationToolASelectionToolSeesNoCtrlAfterThePress) {
    RecordingTool& creation = recordA_;
    RecordingTool& selection = recordB_;
    // The creation tool passes the press on, so the current tool and the captured tool differ for
    // the whole gesture.
    creation.routeTo = kSelectBoxTool;
    Tools().SetToolForTesting(110, &creation);
    Tools().SetToolForTesting(kSelectBoxTool, &selection);
    SetCurrentTool(110);
    // Key 17 is Ctrl, the first flag of a recorded call. Begin still sees it; the later calls show
    // false although the key is sent with every event.
    Press(10, 10, {17});
    EXPECT_EQ(Tools().CapturedId(), kSelectBoxTool);
    EXPECT_EQ(state_->GetCaretMode(), 1) << "creation tool current, selection tool routed";
    EXPECT_TRUE(state_->GetToolModeFlag());
    DragTo(20, 10, {17});
    // During a capture a hover reaches the captured tool as a Drag followed by GetCursor, not as a
    // Hover.
    Hover(30, 10, {17});
    Release(40, 10, {17});
    EXPECT_EQ(selection.calls, (std::vector<Call>{{"Begin", 10, true, false, false},
                                                  {"Drag", 20, false, false, false},
                                                  {"Drag", 30, false, false, false},
                                                  {"GetCursor", 30, false, false, false},
                                                  {"Drag", 40, false, false, false},
                                                  {"End", 40, false, false, false}}));
    EXPECT_TRUE(creation.calls.empty());
    EXPECT_EQ(host_->AppliedCursors(), std::vector<uint32_t>{77});
}

TEST_F(ToolManagerTest, HoverRoutesWithoutCapturingAndShowsTheCursor) {
    RecordingTool& creation = recordA_;
    Tools().SetToolForTesting(110, &creation);
    SetCurrentTool(110);
    creation.cursor = 0x1000C8;
    Hover(12, 13, {16});
    EXPECT_FALSE(Tools().IsCapturing());
    EXPECT_EQ(creation.calls,
              (std::vector<Call>{{"Hover", 12, false, true, false}, {"GetCursor", 12, false, true, false}}));
    EXPECT_EQ(host_->AppliedCursors(), std::vector<uint32_t>{0x1000C8});
    EXPECT_EQ(state_->GetCaretMode(), 2) << "creation tool current and routed";
    EXPECT_TRUE(OtherThreadMayWrite(state_)) << "hovering takes no gesture lock";
}

TEST_F(ToolManagerTest, ClickAtPointRunsARoutedToolAtOnceWithoutCapture) {
    RecordingTool& move = recordA_;
    Tools().SetToolForTesting(kMoveTool, &move);
    SetCurrentTool(0);
    // Key 18 is Alt. It is held on the host because the pointer call below passes no keys, and it
    // shows as the third flag.
    host_->HoldKeys({18});
    // This one message runs Begin, Drag and End at the same place, so no release has to follow.
    ASSERT_TRUE(host_->Pointer(21, 15, 16));
    EXPECT_EQ(move.calls, (std::vector<Call>{{"Begin", 15, false, false, true},
                                             {"Drag", 15, false, false, true},
                                             {"End", 15, false, false, true}}))
        << "routing starts at the move tool, not at the current tool";
    EXPECT_FALSE(Tools().IsCapturing());
}

TEST_F(ToolManagerTest, AnIdWithoutAToolIgnoresThePress) {
    // Presses reach this id when no other tool is made current, as in the first test. With its
    // tool removed the press must take neither capture nor lock, since no tool would be there to
    // finish the gesture.
    Tools().SetToolForTesting(kSelectMoveTool, nullptr);
    Press(10, 10);
    EXPECT_FALSE(Tools().IsCapturing());
    EXPECT_TRUE(OtherThreadMayWrite(state_));
}

TEST_F(ToolManagerTest, DestroyingTheEntryDuringAGestureEndsItAndGivesTheLockBack) {
    const uint16_t box = Rectangle(100, 100, 100, 40);
    SelectOnly({box});
    double x = 0, y = 0;
    ASSERT_TRUE(HandlePoint(14, &x, &y));
    Press(x, y);
    ASSERT_EQ(Tools().CapturedId(), kMoveControlPointTool);
    EXPECT_FALSE(OtherThreadMayWrite(state_));
    std::future<void> writer = WaitingWriter(state_);
    // The exchange sets procs_ to null before the destruction runs, so later code in the fixture
    // cannot find the destroyed entry through it.
    DestroyUIProcs(std::exchange(procs_, nullptr));
    // Neither Release nor Escape was sent, so the writer getting through shows that the
    // destruction itself gave the lock back.
    ASSERT_EQ(writer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(host_->LiveRegistrations(), 0u);
}

} // namespace
} // namespace tools_tests
