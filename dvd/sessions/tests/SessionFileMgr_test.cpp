// The session-file manager: the shared cache entry and its usage count, opening streams, reloads,
// copies, and the frame stepping of picture streams without data.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/sessions/tests/SessionMgrTestSupport.h"
#include "dvd/tree/formats/TreeText.h"

namespace {

using mgrtest::StreamRecord;
using SessionFileMgrTest = mgrtest::SessionMgrTest;

// The first manager names stream 1 and opens it at construction; the second names none, so its
// stream handle stays empty although it shares the entry. Leaving the inner block ends both
// managers and takes the usage count from 2 to 0, yet the entry and its session stay in the cache.
TEST_F(SessionFileMgrTest, Cache_TwoManagersShareOneSessionThatOutlivesThem) {
    mgrtest::MgrProject& project = *this->project;
    project.AddStream(StreamRecord{});
    DVDBaseSession* shared = nullptr;
    {
        BasicSessionFileMgr first(project.editor, project.sfName, 1);
        BasicSessionFileMgr second(project.editor, project.sfName);
        // The raw pointer serves only to compare identity. It still names the session after the
        // block because the cache entry holds the session, not just the managers.
        shared = first.GetSession().Get();
        ASSERT_NE(shared, nullptr);
        EXPECT_EQ(second.GetSession().Get(), shared);
        EXPECT_EQ(first.GetCacheEntry(), second.GetCacheEntry());
        EXPECT_EQ(first.GetCacheEntry()->usageCount, 2);
        EXPECT_EQ(first.GetStreamCount(), 1u);
        EXPECT_EQ(first.GetStream().GetUniqueID(), 1u);
        EXPECT_TRUE(second.GetStream().IsEmpty());
    }
    SessionFileMgrCache* cache = project.editor.GetSessionFileMgrCache();
    ASSERT_NE(cache, nullptr);
    SessionFileMgrCache::CacheEntry* entry = cache->Find(project.sfName);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->usageCount, 0);
    ASSERT_TRUE(entry->session);
    EXPECT_EQ(entry->session->Get(), shared);

    // Uncaching is allowed here because the count has dropped to 0. With a manager still alive the
    // same call raises a range error.
    UncacheSessionFile(project.Entry());
    EXPECT_EQ(cache->Find(project.sfName), nullptr);
}

TEST_F(SessionFileMgrTest, Cache_UncachingASessionInUseIsARangeErrorAndKeepsIt) {
    mgrtest::MgrProject& project = *this->project;
    project.AddStream(StreamRecord{});
    BasicSessionFileMgr mgr(project.editor, project.sfName);
    try {
        UncacheSessionFile(project.Entry());
        FAIL() << "no error";
    } catch (const std::range_error& error) {
        EXPECT_STREQ(error.what(), "RemoveSessionFromCache: Usage count not zero.");
    }
    // The refusal must leave the entry as it was, because the living manager still works on its
    // session.
    ASSERT_NE(project.editor.GetSessionFileMgrCache()->Find(project.sfName), nullptr);
    EXPECT_NE(mgr.GetSession().Get(), nullptr);
    // An absent name is no error.
    RemoveCachedSession(project.editor, "no such entry");
}

TEST_F(SessionFileMgrTest, Cache_RemovingTheEntryFromTheProjectUncachesItsSession) {
    mgrtest::MgrProject& project = *this->project;
    project.AddStream(StreamRecord{});
    SFSet set = project.editor.GetSessionFilesSet();
    set.NotifySubtree(); // the set's present entries are known before the removal
    { BasicSessionFileMgr mgr(project.editor, project.sfName); }
    SessionFileMgrCache* cache = project.editor.GetSessionFileMgrCache();
    ASSERT_NE(cache->Find(project.sfName), nullptr);
    project.editor.RemoveSessionFile(project.sfName);
    // The cache is registered as a listener of the set, and it learns of the removal through this
    // call.
    set.NotifySubtree();
    EXPECT_EQ(cache->Find(project.sfName), nullptr);
}

TEST_F(SessionFileMgrTest, Cache_RemovingAnEntryStillInUseRaisesTheRangeError) {
    mgrtest::MgrProject& project = *this->project;
    project.AddStream(StreamRecord{});
    SFSet set = project.editor.GetSessionFilesSet();
    set.NotifySubtree();
    BasicSessionFileMgr mgr(project.editor, project.sfName);
    project.editor.RemoveSessionFile(project.sfName);
    // The removal itself goes through; the error comes out of the notification, where the cache
    // tries to drop an entry that still has one user. The entry stays cached even though the
    // project no longer lists it.
    EXPECT_EQ(testsupport::Raised([&] { set.NotifySubtree(); }),
              "RemoveSessionFromCache: Usage count not zero.");
    EXPECT_NE(project.editor.GetSessionFileMgrCache()->Find(project.sfName), nullptr);
}

TEST_F(SessionFileMgrTest, Cache_ACloneSharesTheEntriesAndListensToNothing) {
    mgrtest::MgrProject& project = *this->project;
    project.AddStream(StreamRecord{});
    BasicSessionFileMgr mgr(project.editor, project.sfName);
    SessionFileMgrCache* cache = project.editor.GetSessionFileMgrCache();
    // The clone is handed over as a raw base pointer, so the unique_ptr takes ownership and the
    // cast below only looks at it.
    std::unique_ptr<AVUndo::ClientCache> clone(cache->Clone());
    auto* copy = dynamic_cast<SessionFileMgrCache*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetProject(), nullptr);
    // Both caches hold the very same entry object, not an equal one, so a usage count changed
    // through one is seen through the other.
    EXPECT_EQ(copy->Find(project.sfName), mgr.GetCacheEntry());
    EXPECT_FALSE(project.editor.GetSessionFilesSet().IsNotifyRegistered(copy));
    EXPECT_TRUE(project.editor.GetSessionFilesSet().IsNotifyRegistered(cache));
}

TEST_F(SessionFileMgrTest, Open_UnknownNamesStreamsAndIndicesAreStreamRequestedDoesNotExist) {
    mgrtest::MgrProject& project = *this->project;
    project.AddStream(StreamRecord{});
    // The second record has index 1 but ID 5, so a mix-up of index and ID shows up in the checks
    // below.
    project.AddStream(StreamRecord{.id = 5, .classType = 0x30003});
    EXPECT_EQ(testsupport::Raised([&] { BasicSessionFileMgr(project.editor, "Zsf"); }), "KV_X DVer -19803");
    // The name is found here and only the stream is missing, so the failure comes after the
    // session has been cached. The count must therefore be given back on the way out.
    EXPECT_EQ(testsupport::Raised([&] { BasicSessionFileMgr(project.editor, project.sfName, 9); }),
              "KV_X DVer -19803");
    // A failed construction leaves no user behind.
    EXPECT_EQ(project.editor.GetSessionFileMgrCache()->Find(project.sfName)->usageCount, 0);

    BasicSessionFileMgr mgr(project.editor, project.sfName);
    EXPECT_EQ(testsupport::Raised([&] { mgr.OpenStream(0); }), "KV_X DVer -19803");
    DVDStream out;
    // Opening by index fills the caller's handle and also makes the stream the manager's current
    // one. The major type drops the low part of the class type: 0x30003 gives 0x30000.
    mgr.OpenStreamByIndex(1, out);
    EXPECT_EQ(out.GetUniqueID(), 5u);
    EXPECT_EQ(mgr.GetStream().GetUniqueID(), 5u);
    EXPECT_EQ(mgr.GetStreamMajorType(), 0x30000u);
    // The count is 2 and the indices are 0 and 1, so the count itself is the first index out of
    // range. The failure empties the handle that held stream 5, while the manager stays ready.
    EXPECT_EQ(testsupport::Raised([&] { mgr.OpenStreamByIndex(mgr.GetStreamCount(), out); }),
              "KV_X DVer -19803");
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_TRUE(mgr.IsReady());
}

TEST_F(SessionFileMgrTest, Open_TheRateFlagIsSetForPictureStreamsOf525Lines) {
    struct Row {
        uint32_t classType;
        uint32_t tvSystem;
        bool flag;
    };
    // Both conditions are needed: 0x10003 and 0x20009 are picture classes and set the flag with
    // system 2, system 1 clears it, and 0x30004 never sets it, even with system 2.
    const Row rows[] = {{0x10003, 2, true}, {0x10003, 1, false}, {0x20009, 2, true}, {0x30004, 2, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.classType);
        // A new project for each row lets every record use the default ID 1, which the manager
        // then opens.
        mgrtest::MgrProject project;
        project.AddStream(StreamRecord{.classType = row.classType, .tvSystem = row.tvSystem});
        BasicSessionFileMgr mgr(project.editor, project.sfName, 1);
        EXPECT_EQ(mgr.GetRateFlag(), row.flag);
    }
}

TEST_F(SessionFileMgrTest, Open_WithoutAnEntryTheSessionIsAnEngineError) {
    // A manager without an entry still returns an empty stream handle, but asking for the session
    // or the major type raises, each with its own error.
    BasicSessionFileMgr none;
    EXPECT_EQ(testsupport::Raised([&] { (void)none.GetSession(); }), "KV_X KVer 1");
    EXPECT_TRUE(none.GetStream().IsEmpty());
    EXPECT_EQ(testsupport::Raised([&] { (void)none.GetStreamMajorType(); }), "KV_X DVer -19926");
}

TEST_F(SessionFileMgrTest, Reload_WithTwoUsersItFailsKeepsTheSessionAndEmptiesTheCallersStream) {
    mgrtest::MgrProject& project = *this->project;
    project.AddStream(StreamRecord{});
    BasicSessionFileMgr first(project.editor, project.sfName, 1);
    BasicSessionFileMgr second(project.editor, project.sfName, 1);
    DVDBaseSession* session = first.GetSession().Get();
    // The reload is refused because the usage count is 2. By then the caller has already let go of
    // its own stream, so after a false result it must open one again; the other manager notices
    // nothing.
    EXPECT_FALSE(first.ReloadCurrentStream());
    EXPECT_TRUE(first.GetStream().IsEmpty());
    EXPECT_FALSE(second.GetStream().IsEmpty());
    EXPECT_EQ(second.GetSession().Get(), session);
}

TEST_F(SessionFileMgrTest, Reload_ASessionWithoutFileCannotBeReadAgain) {
    mgrtest::MgrProject& project = *this->project;
    project.AddStream(StreamRecord{});
    BasicSessionFileMgr mgr(project.editor, project.sfName, 1);
    // No file reference was set on this entry, so there is nothing to read the session from. The
    // old session is gone all the same: the entry remains, but its session handle is null.
    EXPECT_FALSE(mgr.Reload(1));
    EXPECT_TRUE(mgr.GetStream().IsEmpty());
    EXPECT_EQ(mgr.GetSession().Get(), nullptr);
    // The error differs from the one for an unknown stream, because here the session itself is
    // missing.
    EXPECT_EQ(testsupport::Raised([&] { mgr.OpenStream(1); }), "KV_X DVer -19811");
}

TEST_F(SessionFileMgrTest, Copy_ACopyIsASecondUserWithItsOwnStreamAndNoParamManager) {
    mgrtest::MgrProject& project = *this->project;
    project.AddStream(StreamRecord{});
    project.AddStream(StreamRecord{.id = 2, .tvSystem = 1});
    mgrtest::OpenMgr mgr(project.editor, project.sfName, 1);
    // A byte position other than 0 shows that the copy takes it over.
    mgr.SeekToTime(0.5, 77);
    ASSERT_NE(mgr.GetParamManager(), nullptr);
    {
        mgrtest::OpenMgr copy(mgr);
        EXPECT_EQ(mgr.GetCacheEntry()->usageCount, 2);
        EXPECT_FALSE(copy.HasParamManager());
        // The copy has a stream object of its own for the same ID 1, so replacing or closing one
        // manager's stream leaves the other's alone.
        EXPECT_NE(copy.GetStream().Get(), mgr.GetStream().Get());
        EXPECT_EQ(copy.GetStream().GetUniqueID(), 1u);
        EXPECT_EQ(copy.GetBytePosition(), 77u);
        EXPECT_DOUBLE_EQ(copy.GetCurrentTime(), mgr.GetCurrentTime());
        EXPECT_TRUE(copy.GetRateFlag());

        BasicSessionFileMgr other(project.editor, project.sfName, 2);
        EXPECT_EQ(mgr.GetCacheEntry()->usageCount, 3);
        // The copy gives up its use of the entry and takes one on the same entry, so the count
        // stays 3 for mgr, copy and other. Stream, flag and position all come from the source:
        // stream 2 has system 1, so the flag turns false, and the position goes from 77 to 0.
        copy = other;
        EXPECT_EQ(mgr.GetCacheEntry()->usageCount, 3);
        EXPECT_EQ(copy.GetStream().GetUniqueID(), 2u);
        EXPECT_FALSE(copy.GetRateFlag());
        EXPECT_EQ(copy.GetBytePosition(), 0u);

        mgrtest::OpenMgr& self = mgr;
        DVDBaseStream* before = mgr.GetStream().Get();
        // Self-assignment must change nothing. Releasing and reopening would yield a different
        // stream object and lose the param manager, as copying does.
        mgr = self;
        EXPECT_EQ(mgr.GetStream().Get(), before);
        EXPECT_TRUE(mgr.HasParamManager());
    }
    EXPECT_EQ(mgr.GetCacheEntry()->usageCount, 1);
    BasicSessionFileMgr empty;
    // Assigning a manager without an entry gives up the last use: the count goes from 1 to 0, but
    // the session stays cached.
    mgr = empty;
    EXPECT_TRUE(mgr.GetStream().IsEmpty());
    EXPECT_EQ(mgr.GetCacheEntry(), nullptr);
    EXPECT_EQ(project.editor.GetSessionFileMgrCache()->Find(project.sfName)->usageCount, 0);
}

TEST_F(SessionFileMgrTest, Reload_TheOnlyUserReadsTheSessionFileAgainAndReopensItsStream) {
    mgrtest::MgrProject& project = *this->project;
    project.AddStream(StreamRecord{.id = 3, .tvSystem = 2});
    // The session file on disk holds the same records, in the text form.
    std::ostringstream text;
    // The text is taken after the record was added, so the file contains stream 3, which the
    // reload has to find again.
    text << *project.Session().GetNode();
    MakeHostFile("proj/clip.ses", text.str());
    NodePtr scratch(new AVTree(InternName("SessionFileRef")));
    const FileRef reference(scratch->AsMultiNode(), FileSpec("T:\\proj\\clip.ses"), FileSpec("T:\\proj\\"));
    project.Entry().SetSessionFileRef(reference);

    BasicSessionFileMgr mgr(project.editor, project.sfName, 3);
    ASSERT_NE(mgr.GetSession().Get(), nullptr);
    // The reload succeeds because this manager is the only user. The rate flag is worked out anew
    // from the record read from the file, whose system is 2.
    EXPECT_TRUE(mgr.Reload(3));
    ASSERT_NE(mgr.GetSession().Get(), nullptr);
    EXPECT_EQ(mgr.GetStream().GetUniqueID(), 3u);
    EXPECT_TRUE(mgr.GetRateFlag());
    EXPECT_FALSE(mgr.IsSessionFileMissing());
    EXPECT_TRUE(mgr.ReloadCurrentStream());
    EXPECT_EQ(mgr.GetStream().GetUniqueID(), 3u);
    // Reloading without a stream to reopen leaves the stream empty.
    EXPECT_TRUE(mgr.Reload(0));
    EXPECT_TRUE(mgr.GetStream().IsEmpty());
}

TEST_F(SessionFileMgrTest, Save_CachedSessionsAreWrittenWhenChanged) {
    mgrtest::MgrProject& project = *this->project;
    project.AddStream(StreamRecord{.id = 3});
    std::ostringstream text;
    text << *project.Session().GetNode();
    MakeHostFile("proj/clip.ses", text.str());
    NodePtr scratch(new AVTree(InternName("SessionFileRef")));
    const FileRef reference(scratch->AsMultiNode(), FileSpec("T:\\proj\\clip.ses"), FileSpec("T:\\proj\\"));
    project.Entry().SetSessionFileRef(reference);
    {
        BasicSessionFileMgr mgr(project.editor, project.sfName, 3);
        // The new name is set through the manager's stream, and the manager ends before the save.
        // Only the cache still holds the changed session then.
        mgr.GetStream().SetName("renamed");
    }
    SaveCachedSessions(project.editor);
    // Written again in the binary form, and the project's copy follows.
    const std::string written = ReadAll("T:\\proj\\clip.ses");
    // This shows only that the file was rewritten; the new name is checked through the project's
    // session below.
    EXPECT_NE(written, text.str());
    Stream::StreamFileEditor file;
    project.Session().GetStreamFile(0, file);
    Stream::StreamInfoEditor info;
    EXPECT_EQ(file.GetStreamInfo(info).GetName(), "renamed");

    // A project without a cache has nothing to save.
    mgrtest::MgrProject other;
    SaveCachedSessions(other.editor);
    // Saving must not create a cache as a side effect.
    EXPECT_EQ(other.editor.GetSessionFileMgrCache(), nullptr);
}

// A readable video stream that records its reads.
class RecordingStream : public DVDBaseStream {
public:
    RecordingStream(const CountedPtr<DVDBaseSession>& session, uint32_t id)
        : DVDBaseStream(session, id, StreamDataMaker()) {}
    // The copy constructor also copies the reads recorded so far; afterwards each object records
    // on its own.
    DVDBaseStream* Clone() const override { return new RecordingStream(*this); }
    bool IsProxy() override { return false; }
    bool IsDataAvailable() override { return true; }
    // The buffer is left untouched and the full length is reported, so the manager sees a complete
    // read.
    int64_t ReadData(void*, int64_t length, int64_t position) override {
        reads.push_back({length, position});
        return length;
    }
    std::vector<std::pair<int64_t, int64_t>> reads;
};

TEST_F(SessionFileMgrTest, Read_ReadsAtTheBytePositionAndAdvancesIt) {
    mgrtest::MgrProject& project = *this->project;
    project.AddStream(StreamRecord{});
    mgrtest::OpenMgr mgr(project.editor, project.sfName, 1);
    // Put hands the object to the manager's handle, so the test keeps only a pointer to look at
    // and must not delete it.
    auto* stream = new RecordingStream(mgr.SessionHolder(), 1);
    mgr.Put(stream);
    char buffer[16];
    // The position is 2 to the power of 32, which a 32-bit value would cut to 0. The two reads add
    // 16 and 4 bytes, which is 0x14.
    EXPECT_EQ(mgr.SetBytePosition(0x100000000ull), 0x100000000ull);
    mgr.ReadData(buffer, 16);
    mgr.ReadData(buffer, 4);
    EXPECT_EQ(mgr.GetBytePosition(), 0x100000014ull);
    ASSERT_EQ(stream->reads.size(), 2u);
    EXPECT_EQ(stream->reads[0], std::make_pair(int64_t{16}, int64_t{0x100000000}));
    EXPECT_EQ(stream->reads[1], std::make_pair(int64_t{4}, int64_t{0x100000010}));
    // The 32-bit setter replaces the whole position; nothing of the former high part may remain.
    mgr.SetBytePosition32(8);
    EXPECT_EQ(mgr.GetBytePosition(), 8u);
}

// ---- Stepping a picture stream without data.

TEST_F(SessionFileMgrTest, Steps_AnNTSCProxySnapsToFramesOf1001Over30000) {
    mgrtest::MgrProject& project = *this->project;
    project.AddStream(StreamRecord{.duration = 1.05});
    BasicSessionFileMgr mgr(project.editor, project.sfName, 1);
    // The time goes to the nearest frame: 1.0 * 30000 / 1001 is about 29.97, so frame 30 at 30 *
    // 1001 / 30000 = 1.001 s.
    EXPECT_TRUE(mgr.SeekToTime(1.0, 99));
    EXPECT_DOUBLE_EQ(mgr.GetCurrentTime(), 1.001);
    EXPECT_EQ(mgr.GetBytePosition(), 99u);
    // Frame 31 lies at about 1.03437 s. The step also clears the byte position, which belonged to
    // the former time.
    EXPECT_TRUE(mgr.NextFrame());
    EXPECT_NEAR(mgr.GetCurrentTime() - 1.001, 0.0333667, 1e-7);
    EXPECT_EQ(mgr.GetBytePosition(), 0u);
    EXPECT_EQ(mgr.GetFrameDuration(), 0.03336666666666666);
    // The next GOP would be past the 1.05 s of the stream: it stops at the duration.
    EXPECT_TRUE(mgr.NextGOP());
    EXPECT_DOUBLE_EQ(mgr.GetCurrentTime(), 1.05);

    double reached = -1.0;
    mgr.SetBytePosition(5);
    // The out value reports the requested 0.01 s, while the current time snaps to frame 0, since
    // 0.01 s is only about 0.3 of a frame.
    EXPECT_TRUE(mgr.SeekToTimeEx(0.01, &reached));
    EXPECT_DOUBLE_EQ(reached, 0.01);
    EXPECT_DOUBLE_EQ(mgr.GetCurrentTime(), 0.0);
    EXPECT_EQ(mgr.GetBytePosition(), 0u);
    // At the start, a step back still succeeds and stays at 0 rather than going negative.
    EXPECT_TRUE(mgr.PrevGOP());
    EXPECT_EQ(mgr.GetCurrentTime(), 0.0);
}

TEST_F(SessionFileMgrTest, Steps_APALStillSteps25FramesASecond) {
    mgrtest::MgrProject& project = *this->project;
    project.AddStream(StreamRecord{.classType = 0x20009, .tvSystem = 1, .duration = 5.0});
    BasicSessionFileMgr mgr(project.editor, project.sfName, 1);
    // 1.01 * 25 is 25.25, so the seek lands on frame 25. Without data a GOP step moves a single
    // frame: on to 26 (1.04 s), then back twice to 24 (0.96 s).
    EXPECT_TRUE(mgr.SeekToTime(1.01));
    EXPECT_DOUBLE_EQ(mgr.GetCurrentTime(), 1.0);
    EXPECT_TRUE(mgr.NextGOP());
    EXPECT_DOUBLE_EQ(mgr.GetCurrentTime(), 1.04);
    EXPECT_TRUE(mgr.PrevGOP());
    EXPECT_TRUE(mgr.PrevGOP());
    EXPECT_DOUBLE_EQ(mgr.GetCurrentTime(), 0.96);
    EXPECT_EQ(mgr.GetFrameDuration(), 0.04);
}

TEST_F(SessionFileMgrTest, Steps_OtherStreamsWithoutDataKeepTheirTimesAndHaveNoGroups) {
    mgrtest::MgrProject& project = *this->project;
    // The generic audio class is represented by the plain stream object.
    project.AddStream(StreamRecord{.classType = 0x30000});
    BasicSessionFileMgr mgr(project.editor, project.sfName, 1);
    EXPECT_TRUE(mgr.SeekToTime(1.0));
    // The record has system 2, yet the time stays exactly 1.0 and not 1.001: only picture streams
    // snap to frames.
    EXPECT_EQ(mgr.GetCurrentTime(), 1.0);
    mgr.SetBytePosition32(12);
    // The step reports failure but still clears the byte position, from 12 to 0.
    EXPECT_FALSE(mgr.NextGOP());
    EXPECT_EQ(mgr.GetBytePosition(), 0u);
    EXPECT_FALSE(mgr.PrevGOP());
    double reached = 0.0;
    EXPECT_TRUE(mgr.SeekToTimeEx(2.5, &reached));
    EXPECT_EQ(reached, 2.5);
    EXPECT_EQ(mgr.GetCurrentTime(), 2.5);
    // A plain stream object has no access units of its own.
    EXPECT_EQ(testsupport::Raised([&] { mgr.NextFrame(); }), "KV_X DVer -19010");
}

} // namespace
