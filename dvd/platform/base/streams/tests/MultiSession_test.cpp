// The multi-session accessor over session-file managers of a project: windows on one timeline,
// seeking by time, byte counts between times.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "dvd/platform/base/streams/tests/StreamTestBytes.h"
#include "dvd/platform/streams/MultiSession.h"
#include "dvd/sessions/tests/SessionMgrTestSupport.h"
#include "dvd/streams/VideoAccessUnit.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

using streamtest::Raised;

// Timeline times are integer ticks, 27,000,000 to the second, while the streams below are asked in
// seconds as doubles; 5 * kSecond / 2 is 67,500,000 ticks and means 2.5 s.
constexpr int64_t kSecond = 27000000;

// What the accessor asked of one scripted stream and its clones (the accessor keeps copies of the
// managers, whose streams are clones).
struct StreamScript {
    struct Call {
        double start;
        double end;
        bool wholeUnits;
    };
    std::vector<int64_t> sizes; // answered one per call, then 0
    // Index of the next answer in sizes. It lives in the script and not in the stream, so a stream
    // and its clones use up one common list.
    size_t next = 0;
    bool proxy = false;
    double seekLimit = 1e9; // seeks beyond fail
    std::vector<Call> calls;
    std::vector<double> seeks;
};

// A readable video stream object of the session whose answers come from the script.
class ScriptedStream : public DVDBaseStream {
public:
    ScriptedStream(const CountedPtr<DVDBaseSession>& session, uint32_t id,
                   std::shared_ptr<StreamScript> script)
        : DVDBaseStream(session, id, StreamDataMaker()), script_(std::move(script)) {}
    // The clone shares the script through its shared_ptr. A test can therefore read what was asked
    // of the accessor's clone through the pointer it got from Manager.
    DVDBaseStream* Clone() const override { return new ScriptedStream(*this); }

    bool IsProxy() override { return script_->proxy; }
    bool IsDataAvailable() override { return !script_->proxy; }
    // The call is logged before it is answered, so calls also counts queries that yield 0 bytes.
    // Tests rely on this to tell an empty answer from a stream that was not asked.
    uint64_t GetSizeBetween(double start, double end, bool wholeUnits) override {
        script_->calls.push_back({start, end, wholeUnits});
        return script_->next < script_->sizes.size() ? static_cast<uint64_t>(script_->sizes[script_->next++])
                                                     : 0;
    }
    // Each attempt is logged, even a failing one. A refused seek leaves reached and group_ as they
    // were, and the negated comparison also refuses NaN.
    bool SeekToTimeEx(double seconds, double& reached) override {
        script_->seeks.push_back(seconds);
        if (!(seconds >= 0.0) || seconds > script_->seekLimit) return false;
        reached = seconds;
        group_.presentationTime = seconds;
        return true;
    }
    // The pointer leads into this object, so it is good only while this stream lives. Its
    // presentationTime is that of the last successful seek of this very clone.
    const VideoAccessUnit* GetCurrentGOP() override { return &group_; }

private:
    // Copies the script pointer but takes group_ by value: clones log into the same script, yet
    // each keeps its own position.
    ScriptedStream(const ScriptedStream& other)
        : DVDBaseStream(other), script_(other.script_), group_(other.group_) {}

    std::shared_ptr<StreamScript> script_;
    VideoAccessUnit group_;
};

class MultiSessionTest : public mgrtest::SessionMgrTest {
protected:
    void SetUp() override {
        SessionMgrTest::SetUp();
        // The generic video class: a plain stream object, which has no map to navigate.
        project->AddStream(
            mgrtest::StreamRecord{.id = 1, .classType = 0x10000, .tvSystem = 2, .duration = 60.0});
    }

    // A manager of the project's session file whose stream follows a new script.
    BasicSessionFileMgr Manager(std::shared_ptr<StreamScript>* out, std::vector<int64_t> sizes = {},
                                bool proxy = false, double seekLimit = 1e9) {
        // A fresh script for each manager keeps windows apart even though they all open the same
        // session file.
        auto script = std::make_shared<StreamScript>();
        script->sizes = std::move(sizes);
        script->proxy = proxy;
        script->seekLimit = seekLimit;
        *out = script;
        mgrtest::OpenMgr mgr(project->editor, project->sfName);
        // Id 1 is the stream record that SetUp added to the project.
        mgr.Put(new ScriptedStream(mgr.SessionHolder(), 1, script));
        return mgr;
    }
    // Reads the count from the project's cache entry. The result of Find is dereferenced directly,
    // so the session file must have been opened before; the entry is still read after the last
    // manager is gone, when the count is 0.
    int32_t Users() { return project->editor.GetSessionFileMgrCache()->Find(project->sfName)->usageCount; }
};

TEST_F(MultiSessionTest, Add_AWindowAtThePreviousEndIsAcceptedOneTickEarlierIsNot) {
    MultiSessionFileAccessor accessor;
    std::shared_ptr<StreamScript> s;
    EXPECT_EQ(accessor.AddSession(Manager(&s), 0, 0, 10 * kSecond), 0);
    EXPECT_EQ(accessor.AddSession(Manager(&s), 0, 10 * kSecond, 5 * kSecond), 0);
    EXPECT_EQ(accessor.GetEnd(), 15 * kSecond);
    // The previous window ends at 15 s, so a start one tick earlier overlaps it. The window is
    // refused: the entry count stays 2 and the end stays at 15 s.
    EXPECT_EQ(accessor.AddSession(Manager(&s), 0, 15 * kSecond - 1, kSecond), -19895);
    EXPECT_EQ(accessor.GetError(), -19895);
    EXPECT_EQ(accessor.GetEntryCount(), 2);
    EXPECT_EQ(accessor.GetEnd(), 15 * kSecond);
    // A later window is stored, but the stored error is answered until cleared.
    EXPECT_EQ(accessor.AddSession(Manager(&s), 0, 20 * kSecond, kSecond), -19895);
    EXPECT_EQ(accessor.GetEntryCount(), 3);
    EXPECT_EQ(accessor.GetEnd(), 21 * kSecond);
    EXPECT_EQ(accessor.SetError(0), 0);
}

TEST_F(MultiSessionTest, Add_ManagersAreKeptAsCopiesThatCountAsUsersOfTheSessionFile) {
    {
        MultiSessionFileAccessor accessor;
        {
            BasicSessionFileMgr mgr(project->editor, project->sfName, 1);
            EXPECT_EQ(accessor.AddSession(mgr, 0, 0, kSecond), 0);
            // One user is mgr itself, the other the copy inside the accessor.
            EXPECT_EQ(Users(), 2);
        }
        EXPECT_EQ(Users(), 1);
        MultiSessionFileAccessor copy;
        copy = accessor;
        // Assigning an accessor copies its managers too, so the same file now has one user from
        // each accessor.
        EXPECT_EQ(Users(), 2);
        EXPECT_EQ(copy.GetEnd(), kSecond);
    }
    EXPECT_EQ(Users(), 0);
}

TEST_F(MultiSessionTest, Seek_ErrorsAreRaisedAndStored) {
    MultiSessionFileAccessor accessor;
    // Without any window a seek has nothing to choose from; the code is both raised and left in
    // the accessor.
    EXPECT_EQ(Raised([&] { accessor.SeekTime(0); }), std::make_pair(kDomainDVD, -19891));
    EXPECT_EQ(accessor.GetError(), -19891);

    std::shared_ptr<StreamScript> s;
    // The answer is the error stored by the seek above, not a refusal: the window from 2 s to 5 s
    // is kept, as the different codes below show.
    ASSERT_EQ(accessor.AddSession(Manager(&s), 0, 2 * kSecond, 3 * kSecond), -19891);
    accessor.SetError(0);
    EXPECT_EQ(Raised([&] { accessor.SeekTime(-1); }), std::make_pair(kDomainDVD, -19892));
    EXPECT_EQ(Raised([&] { accessor.SeekTime(5 * kSecond + 1); }), std::make_pair(kDomainDVD, -19892));
    // 1 s lies between 0 and the end at 5 s, but no window starts at or before it, which has its
    // own code.
    EXPECT_EQ(Raised([&] { accessor.SeekTime(kSecond); }), std::make_pair(kDomainDVD, -19893));
    EXPECT_EQ(accessor.GetError(), -19893);
    // All these times are turned down before the stream is asked to seek.
    EXPECT_TRUE(s->seeks.empty());
}

TEST_F(MultiSessionTest, Seek_TheLastWindowStartingAtOrBeforeTheTimeSeeksItsSessionFile) {
    MultiSessionFileAccessor accessor;
    std::shared_ptr<StreamScript> first;
    std::shared_ptr<StreamScript> second;
    // Timeline 0 s corresponds to 4 s in the first file, and timeline 10 s to 1 s in the second. A
    // seek adds the file start and subtracts the window start.
    ASSERT_EQ(accessor.AddSession(Manager(&first), 4 * kSecond, 0, 10 * kSecond), 0);
    ASSERT_EQ(accessor.AddSession(Manager(&second), kSecond, 10 * kSecond, 5 * kSecond), 0);

    EXPECT_TRUE(accessor.SeekTime(15 * kSecond)); // the end is accepted: 15 + 1 - 10 = 6 s
    EXPECT_EQ(second->seeks, std::vector<double>{6.0});
    EXPECT_EQ(accessor.GetCurrentIndex(), 1);
    EXPECT_TRUE(accessor.SeekTime(5 * kSecond / 2)); // 2.5 + 4 - 0 = 6.5 s
    EXPECT_EQ(first->seeks, std::vector<double>{6.5});
    EXPECT_EQ(accessor.GetCurrentIndex(), 0);
    // The position is in the session file's own time, 6.5 s, and not the 2.5 s of the timeline.
    EXPECT_DOUBLE_EQ(accessor.CurrentPosition().presentationTime, 6.5);
    EXPECT_TRUE(accessor.SeekTime(10 * kSecond)); // a window's own start belongs to it
    EXPECT_EQ(second->seeks.back(), 1.0);
    EXPECT_EQ(Raised([&] { accessor.SeekTime(15 * kSecond + 1); }), std::make_pair(kDomainDVD, -19892));
    EXPECT_EQ(accessor.GetError(), -19892);
}

TEST_F(MultiSessionTest, Seek_ASessionFileThatCannotSeekStoresEndOfStream) {
    MultiSessionFileAccessor accessor;
    std::shared_ptr<StreamScript> first;
    std::shared_ptr<StreamScript> second;
    ASSERT_EQ(accessor.AddSession(Manager(&first), 0, 0, kSecond), 0);
    ASSERT_EQ(accessor.AddSession(Manager(&second, {}, false, 0.5), kSecond, kSecond, kSecond), 0);
    EXPECT_TRUE(accessor.SeekTime(kSecond / 2));
    EXPECT_FALSE(accessor.SeekTime(kSecond)); // 1 s inside the second file: beyond what it can reach
    // Unlike a time outside the windows, this failure is not raised: SeekTime returns false and
    // only stores the code.
    EXPECT_EQ(accessor.GetError(), -19901);
    // The failed seek does not move the current window; index 0 is left from the successful seek
    // at 0.5 s.
    EXPECT_EQ(accessor.GetCurrentIndex(), 0);
}

TEST_F(MultiSessionTest, Seek_AProxyOfTheSessionIsSteppedByItsManager) {
    // The session's own stream object: a plain proxy without data.
    MultiSessionFileAccessor accessor;
    ASSERT_EQ(
        accessor.AddSession(BasicSessionFileMgr(project->editor, project->sfName, 1), 0, 0, 60 * kSecond), 0);
    EXPECT_TRUE(accessor.SeekTime(kSecond));
    // A window of 60 s without bytes is no error here because the stream is a proxy.
    EXPECT_EQ(accessor.TotalSize(), 0);
    EXPECT_EQ(accessor.GetError(), 0);
    // A plain stream object has no groups of pictures to report.
    EXPECT_EQ(Raised([&] { accessor.CurrentPosition(); }), std::make_pair(kDomainDVD, -19010));
}

TEST_F(MultiSessionTest, Size_TimesAreShiftedIntoTheSessionFileAndTurnedIntoSeconds) {
    MultiSessionFileAccessor accessor;
    std::shared_ptr<StreamScript> s;
    ASSERT_EQ(accessor.AddSession(Manager(&s, {1234}), 4 * kSecond, 10 * kSecond, 5 * kSecond), 0);
    // The query runs past the window, so its end is cut from 20 s to 15 s before the shift.
    EXPECT_EQ(accessor.SizeBetween(11 * kSecond, 20 * kSecond), 1234);
    ASSERT_EQ(s->calls.size(), 1u);
    EXPECT_DOUBLE_EQ(s->calls[0].start, 5.0); // [11 s, 15 s) shifted by 4 - 10
    EXPECT_DOUBLE_EQ(s->calls[0].end, 9.0);
    EXPECT_TRUE(s->calls[0].wholeUnits);
    EXPECT_EQ(accessor.GetError(), 0);
}

TEST_F(MultiSessionTest, Size_WindowsOutsideTheQueryAreNotAskedAndTheRestAddUp) {
    MultiSessionFileAccessor accessor;
    std::shared_ptr<StreamScript> a;
    std::shared_ptr<StreamScript> b;
    std::shared_ptr<StreamScript> c;
    // The first answer serves SizeBetween, the second TotalSize. The second window also has two,
    // so an unwanted early query would use up its 20 and turn the total below from 24 into 6.
    ASSERT_EQ(accessor.AddSession(Manager(&a, {100, 1}), 0, 0, 10 * kSecond), 0);
    ASSERT_EQ(accessor.AddSession(Manager(&b, {20, 2}), 0, 10 * kSecond, 10 * kSecond), 0);
    ASSERT_EQ(accessor.AddSession(Manager(&c, {3}), 0, 20 * kSecond, 10 * kSecond), 0);
    EXPECT_EQ(accessor.SizeBetween(0, 10 * kSecond), 100); // ends where the second window starts
    EXPECT_TRUE(b->calls.empty());
    EXPECT_EQ(accessor.TotalSize(), 1 + 20 + 3);
    ASSERT_EQ(b->calls.size(), 1u);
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

// The limit is 32,400,000 ticks, which is 1.2 s at 27,000,000 a second. Exactly that much silence
// is allowed; one tick more is an error unless bytes came or the stream is a proxy.
const SilentCase kSilent[] = {
    {"1.2 s without bytes", 32400000, 0, false, 0},
    {"one tick more without bytes", 32400001, 0, false, -19894},
    {"longer with bytes", 32400001, 5, false, 0},
    {"a long proxy", 100 * kSecond, 0, true, 0},
};

TEST_F(MultiSessionTest, Size_OnlyLongWindowsOfRealStreamsMustYieldBytes) {
    for (const SilentCase& c : kSilent) {
        SCOPED_TRACE(c.what);
        MultiSessionFileAccessor accessor;
        std::shared_ptr<StreamScript> s;
        ASSERT_EQ(accessor.AddSession(Manager(&s, {c.bytes}, c.proxy), 0, 0, c.length), 0);
        EXPECT_EQ(accessor.TotalSize(), c.bytes);
        EXPECT_EQ(accessor.GetError(), c.error);
        // A proxy is passed over without a size query, so its scripted answer stays unused.
        EXPECT_EQ(s->calls.size(), c.proxy ? 0u : 1u);
    }
}

TEST_F(MultiSessionTest, Size_WindowsWithoutStreamAreSkippedAndThePositionNeedsAWindow) {
    MultiSessionFileAccessor accessor;
    // With no window there is no stream to ask, and the answer is a unit at time 0 instead of an
    // error.
    EXPECT_DOUBLE_EQ(accessor.CurrentPosition().presentationTime, 0.0);
    // A default-made manager has no stream. The window is accepted and adds 0 bytes, and its 10 s
    // do not count as silence.
    ASSERT_EQ(accessor.AddSession(BasicSessionFileMgr(), 0, 0, 10 * kSecond), 0);
    EXPECT_EQ(accessor.TotalSize(), 0);
    EXPECT_EQ(accessor.GetError(), 0);
    // This manager knows the session file but was given no stream id, unlike the one in the proxy
    // test, so it too is skipped.
    ASSERT_EQ(accessor.AddSession(BasicSessionFileMgr(project->editor, project->sfName), 0, 10 * kSecond,
                                  10 * kSecond),
              0);
    EXPECT_EQ(accessor.TotalSize(), 0);
}

} // namespace
