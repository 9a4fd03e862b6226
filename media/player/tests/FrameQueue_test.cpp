// The frame queue: lookups by play direction, use stamps, ageing and renumbering.
#include "media/player/FrameQueue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using delvar::FrameQueue;
using delvar::PlayerFrameHandle;

PlayerFrameHandle Frame(int32_t number, int32_t stamp = 0) {
    auto frame = std::make_shared<delvar::PlayerFrame>(delvar::ReadyFrame::None, true);
    frame->SetFrameNumber(number);
    frame->SetUseStamp(stamp);
    return frame;
}

TEST(FrameQueue, FindFrameTakesTheNearestFrameBehindThePlayDirection) {
    FrameQueue queue;
    PlayerFrameHandle found;
    EXPECT_EQ(queue.FindFrame(10, 1.0, &found), delvar::kFrameNotFound) << "empty";
    queue.InsertFrame(Frame(8));
    queue.InsertFrame(Frame(12));
    const struct {
        int32_t asked;
        double rate;
        int32_t answer;
        int32_t frame;
    } cases[] = {
        {10, 1.0, 2, 8}, {10, -1.0, 2, 12}, {8, 1.0, 1, 8},   {12, -1.0, 1, 12},
        {7, 1.0, 0, -1}, {13, -1.0, 0, -1}, {13, 0.0, 2, 12}, {7, -0.5, 2, 8},
    };
    for (const auto& c : cases) {
        PlayerFrameHandle handle;
        EXPECT_EQ(queue.FindFrame(c.asked, c.rate, &handle), c.answer) << c.asked << " at " << c.rate;
        if (c.frame < 0) {
            EXPECT_EQ(handle, nullptr);
            continue;
        }
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(handle->GetFrameNumber(), c.frame);
    }
}

TEST(FrameQueue, InsertingReplacesTheEntryOfTheSameNumber) {
    FrameQueue queue;
    const PlayerFrameHandle first = Frame(4, 1);
    queue.InsertFrame(first);
    queue.InsertFrame(Frame(4, 2));
    EXPECT_EQ(queue.Count(), 1u);
    EXPECT_EQ(first.use_count(), 1) << "the replaced entry is dropped";
    PlayerFrameHandle found;
    ASSERT_EQ(queue.FindFrame(4, 1.0, &found), delvar::kFrameExact);
    EXPECT_EQ(found->GetUseStamp(), 2);
}

TEST(FrameQueue, IsQueuedRestampsAFrameNotJustStamped) {
    FrameQueue queue;
    queue.SetCounter(10);
    queue.InsertFrame(Frame(3, 9));
    queue.InsertFrame(Frame(5, 2));
    EXPECT_FALSE(queue.IsQueued(4));
    EXPECT_TRUE(queue.IsQueued(3)) << "stamp 9 is the one just given";
    EXPECT_EQ(queue.Counter(), 10);
    EXPECT_TRUE(queue.IsQueued(5));
    EXPECT_EQ(queue.Counter(), 11);
    PlayerFrameHandle found;
    queue.FindFrame(5, 1.0, &found);
    EXPECT_EQ(found->GetUseStamp(), 10);
    EXPECT_TRUE(queue.IsQueued(5));
    EXPECT_EQ(queue.Counter(), 11) << "now just stamped";
}

bool Holds(const FrameQueue& queue, int32_t frame) {
    PlayerFrameHandle found;
    return queue.FindFrame(frame, 1.0, &found) == delvar::kFrameExact;
}

TEST(FrameQueue, PruningAgesOutOneOldEntryPerCallAboveOneHundredTen) {
    FrameQueue queue;
    queue.SetCounter(400);
    for (int32_t i = 0; i < 108; ++i) queue.InsertFrame(Frame(i, 300 + i));
    queue.InsertFrame(Frame(111, 1));
    queue.InsertFrame(Frame(110, 5));
    EXPECT_EQ(queue.PruneQueue(), 110u) << "110 entries are kept whatever their age";
    // Above 110 the first old one in frame order goes (stamps below 400 - 110 = 290), one a call.
    queue.InsertFrame(Frame(112, 290));
    EXPECT_EQ(queue.PruneQueue(), 110u);
    EXPECT_FALSE(Holds(queue, 110));
    EXPECT_TRUE(Holds(queue, 111));
    queue.InsertFrame(Frame(113, 350));
    EXPECT_EQ(queue.PruneQueue(), 110u);
    EXPECT_FALSE(Holds(queue, 111));
    queue.InsertFrame(Frame(114, 350));
    EXPECT_EQ(queue.PruneQueue(), 111u) << "stamp 290 is not below 290";
    EXPECT_TRUE(Holds(queue, 112));
}

TEST(FrameQueue, RenumberingStampsInWalkingOrder) {
    FrameQueue queue;
    for (const int32_t n : {2, 5, 9}) queue.InsertFrame(Frame(n));
    queue.SetCounter(20);
    EXPECT_EQ(queue.RenumberQueue(5, true), 9);
    PlayerFrameHandle found;
    queue.FindFrame(5, 1.0, &found);
    EXPECT_EQ(found->GetUseStamp(), 20);
    queue.FindFrame(9, 1.0, &found);
    EXPECT_EQ(found->GetUseStamp(), 21);
    EXPECT_EQ(queue.RenumberQueue(6, false), 2);
    queue.FindFrame(5, 1.0, &found);
    EXPECT_EQ(found->GetUseStamp(), 22);
    queue.FindFrame(2, 1.0, &found);
    EXPECT_EQ(found->GetUseStamp(), 23);
    EXPECT_EQ(queue.RenumberQueue(10, true), 10) << "nothing at or above";
    EXPECT_EQ(queue.RenumberQueue(1, false), 1) << "nothing at or below";
    EXPECT_EQ(queue.Counter(), 24);
}

TEST(FrameQueue, StampsAheadAndTheDeviceFrame) {
    FrameQueue queue;
    queue.SetCounter(30);
    queue.SetLastPlayedStamp(12);
    EXPECT_EQ(queue.FramesAhead(), 18);
    queue.SetLastPlayedStamp(40);
    EXPECT_EQ(queue.FramesAhead(), 0) << "a last played stamp above the counter";
    queue.InsertFrame(Frame(1));
    queue.SetDeviceFrame(Frame(7));
    queue.EmptyQueue();
    EXPECT_EQ(queue.Count(), 0u);
    EXPECT_EQ(queue.Counter(), 0);
    EXPECT_EQ(queue.LastPlayedStamp(), 0);
    const PlayerFrameHandle device = queue.TakeDeviceFrame();
    ASSERT_NE(device, nullptr) << "emptying leaves the device frame";
    EXPECT_EQ(device->GetFrameNumber(), 7);
    EXPECT_EQ(queue.TakeDeviceFrame(), nullptr);
}

} // namespace
