// The multi-session accessor: windows on one timeline, seeking by time, byte counts between times.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "dvd/platform/streams/MultiSession.h"
#include "dvd/platform/streams/tests/StreamTestBytes.h"
#include "dvd/streams/tests/StreamTestSupport.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

using streamtest::Raised;

// Checks how the accessor places session files on a timeline, seeks in them and adds up their
// bytes. Times go in as integer ticks, 27000000 to the second, and reach the streams as seconds in
// double. A test wraps a scripted stream in a manager, adds it as a window and then compares what
// the accessor answers with the calls the stream recorded. The accessor also stores its last
// error, and AddSession answers that stored value, so a test that provokes an error has to clear
// it before it can expect 0 again.
constexpr int64_t kSecond = 27000000;

// The session of the scripted streams: one MPEG-map video stream file (ID 1), no session file.
const CountedPtr<DVDBaseSession>& ScriptSession() {
    // Static and declared before the session, so it is destroyed after the session built on its
    // editor. The lambda runs once, so the stream is added a single time however many scripted
    // streams share the session.
    static streamobj::Summary summary;
    static const CountedPtr<DVDBaseSession> session = [] {
        summary.AddStream(1, 0x10003);
        return CountedPtr<DVDBaseSession>(new DVDBaseSession(summary.editor, FileSpec()));
    }();
    return session;
}

// Answers scripted byte counts (one per call, then 0), records every call and seeks only within
// [0, seekLimit] seconds.
class ScriptedStream : public DVDBaseStream {
public:
    struct Call {
        double start;
        double end;
        int32_t flag;
    };
    explicit ScriptedStream(std::vector<int64_t> sizes, bool proxy = false, double seekLimit = 1e9)
        : DVDBaseStream(ScriptSession(), 1, StreamDataMaker()), sizes_(std::move(sizes)), proxy_(proxy),
          seekLimit_(seekLimit) {}
    uint64_t GetSizeBetween(double start, double end, bool wholeUnits) override {
        calls.push_back({start, end, wholeUnits ? 1 : 0});
        // Answers are consumed in call order, whatever range is asked for, so a test must list its
        // sizes in the order of its queries.
        return next_ < sizes_.size() ? static_cast<uint64_t>(sizes_[next_++]) : 0;
    }
    bool IsProxy() override { return proxy_; }
    bool SeekToTimeEx(double seconds, double& reached) override {
        // Recorded before the range check, so a refused seek shows up here too; an empty list
        // proves that the stream was not asked at all.
        seeks.push_back(seconds);
        // The negated comparison also refuses NaN, which a plain seconds < 0.0 would let through.
        // On refusal, reached stays untouched.
        if (!(seconds >= 0.0) || seconds > seekLimit_) return false;
        reached = seconds;
        return true;
    }
    std::vector<Call> calls;
    std::vector<double> seeks;

private:
    std::vector<int64_t> sizes_;
    size_t next_ = 0;
    bool proxy_;
    double seekLimit_;
};

// A manager over a new scripted stream; the stream stays reachable through *out.
BasicSessionFileMgr Manager(ScriptedStream** out, std::vector<int64_t> sizes = {}, bool proxy = false,
                            double seekLimit = 1e9) {
    // The raw pointer handed out owns nothing. Tests may read through it while an accessor still
    // holds its copy of the manager.
    auto* stream = new ScriptedStream(std::move(sizes), proxy, seekLimit);
    *out = stream;
    return BasicSessionFileMgr(CountedPtr<DVDStream>(new DVDStream(stream)), nullptr);
}

TEST(MultiSession_Add, AWindowAtThePreviousEndIsAcceptedOneTickEarlierIsNot) {
    MultiSessionFileAccessor accessor;
    ScriptedStream* s = nullptr;
    // After the manager come the start inside the session file, the start on the timeline and the
    // length, all in ticks.
    EXPECT_EQ(accessor.AddSession(Manager(&s), 0, 0, 10 * kSecond), 0);
    EXPECT_EQ(accessor.AddSession(Manager(&s), 0, 10 * kSecond, 5 * kSecond), 0);
    EXPECT_EQ(accessor.GetEnd(), 15 * kSecond);
    EXPECT_EQ(accessor.AddSession(Manager(&s), 0, 15 * kSecond - 1, kSecond), -19895);
    EXPECT_EQ(accessor.GetError(), -19895);
    EXPECT_EQ(accessor.GetEntryCount(), 2);
    EXPECT_EQ(accessor.GetEnd(), 15 * kSecond);
    // A later window is stored, but the stored error is answered until cleared.
    EXPECT_EQ(accessor.AddSession(Manager(&s), 0, 20 * kSecond, kSecond), -19895);
    EXPECT_EQ(accessor.GetEntryCount(), 3);
    // Windows may leave gaps: this one starts 5 s after the previous end, and the end becomes 20 +
    // 1 = 21 s.
    EXPECT_EQ(accessor.GetEnd(), 21 * kSecond);
    EXPECT_EQ(accessor.SetError(0), 0);
}

TEST(MultiSession_Add, ManagersAreKeptAsCopies) {
    // Declared outside the block so that it outlives the managers that count themselves in it.
    SessionCacheEntry cache;
    {
        MultiSessionFileAccessor accessor;
        {
            BasicSessionFileMgr mgr(CountedPtr<DVDStream>(new DVDStream), &cache);
            EXPECT_EQ(accessor.AddSession(mgr, 0, 0, kSecond), 0);
            // One use for mgr and one for the accessor's copy; leaving the inner block drops the
            // first.
            EXPECT_EQ(cache.usageCount, 2);
        }
        EXPECT_EQ(cache.usageCount, 1);
        MultiSessionFileAccessor copy;
        copy = accessor;
        // Assigning an accessor copies its managers as well, so the count rises again.
        EXPECT_EQ(cache.usageCount, 2);
        EXPECT_EQ(copy.GetEnd(), kSecond);
    }
    EXPECT_EQ(cache.usageCount, 0);
}

TEST(MultiSession_Seek, ErrorsAreRaisedAndStored) {
    MultiSessionFileAccessor accessor;
    EXPECT_EQ(Raised([&] { accessor.SeekTime(0); }), std::make_pair(kDomainDVD, -19891));
    EXPECT_EQ(accessor.GetError(), -19891);

    ScriptedStream* s = nullptr;
    // The window is stored although the call answers -19891, the error left by the seek on the
    // empty accessor.
    ASSERT_EQ(accessor.AddSession(Manager(&s), 0, 2 * kSecond, 3 * kSecond), -19891);
    accessor.SetError(0);
    EXPECT_EQ(Raised([&] { accessor.SeekTime(-1); }), std::make_pair(kDomainDVD, -19892));
    EXPECT_EQ(Raised([&] { accessor.SeekTime(5 * kSecond + 1); }), std::make_pair(kDomainDVD, -19892));
    // The window covers 2 s to 5 s, so 1 s lies within the timeline but before the first window,
    // which has its own code, -19893.
    EXPECT_EQ(Raised([&] { accessor.SeekTime(kSecond); }), std::make_pair(kDomainDVD, -19893));
    EXPECT_EQ(accessor.GetError(), -19893);
    EXPECT_TRUE(s->seeks.empty());
}

TEST(MultiSession_Seek, TheLastWindowStartingAtOrBeforeTheTimeSeeksItsSessionFile) {
    MultiSessionFileAccessor accessor;
    ScriptedStream* first = nullptr;
    ScriptedStream* second = nullptr;
    ASSERT_EQ(accessor.AddSession(Manager(&first), 4 * kSecond, 0, 10 * kSecond), 0);
    ASSERT_EQ(accessor.AddSession(Manager(&second), kSecond, 10 * kSecond, 5 * kSecond), 0);

    EXPECT_TRUE(accessor.SeekTime(15 * kSecond)); // the end is accepted: 15 + 1 - 10 = 6 s
    EXPECT_EQ(second->seeks, std::vector<double>{6.0});
    EXPECT_EQ(accessor.GetCurrentIndex(), 1);
    EXPECT_TRUE(accessor.SeekTime(5 * kSecond / 2)); // 2.5 + 4 - 0 = 6.5 s
    EXPECT_EQ(first->seeks, std::vector<double>{6.5});
    EXPECT_EQ(accessor.GetCurrentIndex(), 0);
    // The position is measured inside the current session file, not on the timeline, where it
    // would be 2.5 s.
    EXPECT_DOUBLE_EQ(accessor.CurrentPosition().seconds, 6.5);
    EXPECT_TRUE(accessor.SeekTime(10 * kSecond)); // a window's own start belongs to it
    // 10 + 1 - 10 = 1 s in the second file; had the first window been chosen, it would be 10 + 4 -
    // 0 = 14 s.
    EXPECT_EQ(second->seeks.back(), 1.0);
    EXPECT_EQ(Raised([&] { accessor.SeekTime(15 * kSecond + 1); }), std::make_pair(kDomainDVD, -19892));
    EXPECT_EQ(accessor.GetError(), -19892);
}

TEST(MultiSession_Seek, ASessionFileThatCannotSeekStoresEndOfStream) {
    MultiSessionFileAccessor accessor;
    ScriptedStream* first = nullptr;
    ScriptedStream* second = nullptr;
    ASSERT_EQ(accessor.AddSession(Manager(&first), 0, 0, kSecond), 0);
    ASSERT_EQ(accessor.AddSession(Manager(&second, {}, false, 0.5), kSecond, kSecond, kSecond), 0);
    // Makes window 0 current, so that the last check can show that a failed seek does not move the
    // index.
    EXPECT_TRUE(accessor.SeekTime(kSecond / 2));
    EXPECT_FALSE(accessor.SeekTime(kSecond)); // 1 s inside the second file: beyond what it can reach
    EXPECT_EQ(accessor.GetError(), -19901);
    EXPECT_EQ(accessor.GetCurrentIndex(), 0);
}

TEST(MultiSession_Size, TimesAreShiftedIntoTheSessionFileAndTurnedIntoSeconds) {
    MultiSessionFileAccessor accessor;
    ScriptedStream* s = nullptr;
    ASSERT_EQ(accessor.AddSession(Manager(&s, {1234}), 4 * kSecond, 10 * kSecond, 5 * kSecond), 0);
    // The query runs to 20 s but the window ends at 15 s, so the range is cut to the window before
    // it is shifted.
    EXPECT_EQ(accessor.SizeBetween(11 * kSecond, 20 * kSecond), 1234);
    ASSERT_EQ(s->calls.size(), 1u);
    EXPECT_DOUBLE_EQ(s->calls[0].start, 5.0); // [11 s, 15 s) shifted by 4 - 10
    EXPECT_DOUBLE_EQ(s->calls[0].end, 9.0);
    EXPECT_EQ(s->calls[0].flag, 1);
    EXPECT_EQ(accessor.GetError(), 0);
}

TEST(MultiSession_Size, WindowsOutsideTheQueryAreNotAskedAndTheRestAddUp) {
    MultiSessionFileAccessor accessor;
    ScriptedStream* a = nullptr;
    ScriptedStream* b = nullptr;
    ScriptedStream* c = nullptr;
    ASSERT_EQ(accessor.AddSession(Manager(&a, {100, 1}), 0, 0, 10 * kSecond), 0);
    ASSERT_EQ(accessor.AddSession(Manager(&b, {20, 2}), 0, 10 * kSecond, 10 * kSecond), 0);
    ASSERT_EQ(accessor.AddSession(Manager(&c, {3}), 0, 20 * kSecond, 10 * kSecond), 0);
    EXPECT_EQ(accessor.SizeBetween(0, 10 * kSecond), 100); // ends where the second window starts
    // Must come before TotalSize, which does ask the second window.
    EXPECT_TRUE(b->calls.empty());
    // The first stream is on its second answer, 1, while the second stream still gives its first,
    // 20.
    EXPECT_EQ(accessor.TotalSize(), 1 + 20 + 3);
    EXPECT_DOUBLE_EQ(b->calls[0].start, 0.0);
    EXPECT_DOUBLE_EQ(b->calls[0].end, 10.0);
    EXPECT_EQ(MultiSessionFileAccessor().TotalSize(), 0);
}

struct SilentCase {
    const char* what;
    int64_t length;
    int64_t bytes;
    bool proxy;
    int32_t error;
};

// The limit is 1.2 * 27000000 = 32400000 ticks: a window of exactly that length may be silent, one
// tick more may not.
const SilentCase kSilent[] = {
    {"1.2 s without bytes", 32400000, 0, false, 0},
    {"one tick more without bytes", 32400001, 0, false, -19894},
    {"longer with bytes", 32400001, 5, false, 0},
    {"a long proxy", 100 * kSecond, 0, true, 0},
};

TEST(MultiSession_Size, OnlyLongWindowsOfRealStreamsMustYieldBytes) {
    for (const SilentCase& c : kSilent) {
        SCOPED_TRACE(c.what);
        // A new accessor for each row, since an error stored by one row would make the next
        // AddSession answer it.
        MultiSessionFileAccessor accessor;
        ScriptedStream* s = nullptr;
        ASSERT_EQ(accessor.AddSession(Manager(&s, {c.bytes}, c.proxy), 0, 0, c.length), 0);
        EXPECT_EQ(accessor.TotalSize(), c.bytes);
        EXPECT_EQ(accessor.GetError(), c.error);
        // A proxy is not asked for its size, which is why its 100 s without bytes raise no error.
        EXPECT_EQ(s->calls.size(), c.proxy ? 0u : 1u);
    }
}

TEST(MultiSession_Size, WindowsWithoutStreamAreSkippedAndThePositionNeedsAWindow) {
    MultiSessionFileAccessor accessor;
    EXPECT_DOUBLE_EQ(accessor.CurrentPosition().seconds, 0.0);
    // A default manager has no stream; its 10 s exceed the silent limit, yet no error is stored.
    ASSERT_EQ(accessor.AddSession(BasicSessionFileMgr(), 0, 0, 10 * kSecond), 0);
    EXPECT_EQ(accessor.TotalSize(), 0);
    EXPECT_EQ(accessor.GetError(), 0);
}

} // namespace
