// The session-file manager's copies, assignment and its stream slots.
#include <gtest/gtest.h>

#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/tests/StreamTestSupport.h"

namespace {

// A stream of 10 s over a session without file: it refuses every seek past its end.
struct ShortStreamSession {
    streamobj::Summary summary;
    CountedPtr<DVDBaseSession> session;
    ShortStreamSession() {
        summary.AddStream(1, 0x10003, "short", 10.0);
        session = CountedPtr<DVDBaseSession>(new DVDBaseSession(summary.editor, FileSpec()));
    }
};

TEST(SessionFileMgr, CopiesShareStreamAndCountTheCacheEntry) {
    SessionCacheEntry entry;
    CountedPtr<DVDStream> stream(new DVDStream);
    {
        BasicSessionFileMgr mgr(stream, &entry, 100, 200, true);
        EXPECT_EQ(entry.usageCount, 1);
        BasicSessionFileMgr copy(mgr);
        EXPECT_EQ(entry.usageCount, 2);
        EXPECT_EQ(copy.GetCurrentStream(), stream.Get());
        EXPECT_EQ(copy.GetTime(), 100);
        EXPECT_EQ(copy.GetPosition(), 200);
        EXPECT_TRUE(copy.GetFrameRateFlag());
        EXPECT_EQ(stream.UseCount(), 3);
    }
    EXPECT_EQ(entry.usageCount, 0);
    EXPECT_EQ(stream.UseCount(), 1);
}

TEST(SessionFileMgr, AssignmentMovesTheUsageCount) {
    SessionCacheEntry first;
    SessionCacheEntry second;
    CountedPtr<DVDStream> a(new DVDStream);
    CountedPtr<DVDStream> b(new DVDStream);
    BasicSessionFileMgr left(a, &first, 1, 2, false);
    BasicSessionFileMgr right(b, &second, 3, 4, true);
    left = right;
    EXPECT_EQ(first.usageCount, 0);
    EXPECT_EQ(second.usageCount, 2);
    EXPECT_EQ(left.GetCurrentStream(), b.Get());
    EXPECT_EQ(left.GetTime(), 3);
    EXPECT_EQ(left.GetPosition(), 4);
    EXPECT_TRUE(left.GetFrameRateFlag());
    EXPECT_EQ(a.UseCount(), 1);

    BasicSessionFileMgr& self = left;
    left = self;
    EXPECT_EQ(second.usageCount, 2);
}

TEST(SessionFileMgr, SeekAndPositionGoToTheCurrentStream) {
    BasicSessionFileMgr none;
    EXPECT_EQ(none.GetCurrentStream(), nullptr);
    EXPECT_FALSE(none.SeekToSeconds(1.0));
    EXPECT_DOUBLE_EQ(none.GetCurrentPosition().seconds, 0.0);

    ShortStreamSession short10;
    BasicSessionFileMgr mgr(
        CountedPtr<DVDStream>(new DVDStream(new streamobj::ScriptedNavStream(short10.session, 1, 10.0))),
        nullptr);
    double reached = -1.0;
    EXPECT_TRUE(mgr.SeekToSeconds(4.0, &reached));
    EXPECT_DOUBLE_EQ(reached, 4.0);
    EXPECT_DOUBLE_EQ(mgr.GetCurrentPosition().seconds, 4.0);
    EXPECT_FALSE(mgr.SeekToSeconds(11.0, &reached));
    EXPECT_DOUBLE_EQ(reached, 4.0);
}

} // namespace
