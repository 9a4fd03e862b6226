// The session object: construction from the project's record, loading and saving its file, the
// shared stream data, the stream factory, names and indices, moving the session, and bad files.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

#include "dvd/streams/DVDBaseSession.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/streams/tests/StreamTestSupport.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace session_object_test {

using streamobj::MakeSession;
using streamobj::Summary;

// Session files on drive T:.
class SessionFixture : public streamobj::FilesTest {
protected:
    // A session file written by a session: `streams` stream files with a part each, saved at
    // `path`. The summary that results refers to it.
    void WriteSessionFile(Summary& summary, const std::string& path, int streams) {
        // Counts from 1 because the number is also the stream's ID, and 0 is not a valid one.
        // Stream 2 is "clip2", lasts 20.0 and uses media2.wav.
        for (int i = 1; i <= streams; ++i) {
            const std::string media = File("media" + std::to_string(i) + ".wav");
            auto file =
                summary.AddStream(static_cast<uint32_t>(i), 0x30001, "clip" + std::to_string(i), 10.0 * i);
            WriteBytes(media, "RIFF");
            streamobj::SetPartFile(file, media, Folder());
        }
        auto session = MakeSession(summary, Folder());
        // Open gives the session its path and also writes the file, so no Save is needed. The
        // summary then holds the reference and the file's date.
        session->Open(FileSpec(path));
    }
    // The summary refers to the session file at `path`.
    void ReferTo(Summary& summary, const std::string& path) {
        auto reference = summary.editor.GetSessionFileRef();
        reference.SetFromSpec(FileSpec(path), FileSpec(Folder()));
    }
};

// These classes add nothing to the fixture; they only group the tests by the part of the session
// they exercise.
class Session_Construction : public SessionFixture {};
class Session_Load : public SessionFixture {};
class Session_Save : public SessionFixture {};
class Session_StreamData : public SessionFixture {};
class Session_Factory : public SessionFixture {};
class Session_Names : public SessionFixture {};
class Session_Open : public SessionFixture {};
class Session_AddStream : public SessionFixture {};

// The message of the KV_X the call throws; "" when it throws none.
template <class Call> std::string MessageOf(Call&& call) {
    try {
        // Only KV_X is caught here. An exception of another type passes through to the caller,
        // which some tests use to tell the two apart.
        call();
    } catch (const KV_X& error) {
        return error.what();
    }
    return "";
}

TEST_F(Session_Construction, AnEmptyRecordBecomesANewSessionAndNothingIsRead) {
    Summary summary;
    // A left-over counter in a record that has no session file. It must be back at 0 once the
    // session is made.
    summary.editor.SetLastUniqueID(7);
    summary.editor.SetCurrentVersion(6);
    auto session = MakeSession(summary, Folder());
    EXPECT_EQ(summary.editor.GetCurrentVersion(), 6u);
    EXPECT_EQ(summary.editor.GetLastUniqueID(), 0u);
    EXPECT_EQ(summary.editor.GetSessionFileModDate(), 0u);
    EXPECT_FALSE(session->GetSessionFileSpec().IsSet());
    EXPECT_FALSE(session->IsLoaded());
    // An empty record alone does not make IsNew true; it becomes true after a load that finds no
    // file, as the test of the disappearing file shows.
    EXPECT_FALSE(session->IsNew());
    EXPECT_FALSE(session->IsReadOnly());
}

TEST_F(Session_Construction, ACurrentSummaryIsNotReadUntilItsFileIsTouched) {
    Summary summary;
    const std::string path = File("movie.ses");
    WriteSessionFile(summary, path, 2);
    ASSERT_TRUE(Exists(path));
    // The stored date is compared with the file's own. While they agree, the summary counts as
    // current and the file is not read.
    EXPECT_NE(summary.editor.GetSessionFileModDate(), 0u);
    {
        auto session = MakeSession(summary, Folder());
        EXPECT_FALSE(session->IsLoaded());
        EXPECT_EQ(session->GetStreamCount(), 2u); // answered from the summary
    }
    // The summary's name of stream 1 differs from the file's; touching the file makes the next
    // session read it and refresh the summary.
    Stream::StreamFileEditor first;
    summary.editor.FindStreamFileByID(1, first);
    Stream::StreamInfoEditor info;
    // Changes the summary only. The file still holds "clip1", so the name tells which of the two a
    // later answer comes from.
    first.GetStreamInfo(info).SetName("stale");
    // Moves the file's date away from the stored one, which makes the next session read the file.
    Touch(path, 10);
    auto session = MakeSession(summary, Folder());
    EXPECT_TRUE(session->IsLoaded());
    // The editor was bound before the reload and must still work afterwards, now showing the
    // refreshed record.
    EXPECT_EQ(first.GetStreamInfo(info).GetName(), "clip1");
}

struct VersionCase {
    uint32_t version;
    std::string outcome;
};

// Version 5 is converted (here a summary without legacy records becomes an empty current one).
TEST_F(Session_Construction, VersionsOtherThanTheCurrentOneAndFiveAreRefused) {
    // The current version is 6. Higher numbers give -19015, numbers below 5 give -19813, and 5 is
    // upgraded without an error.
    const VersionCase cases[] = {{7, "KV_X DVer -19015"},
                                 {100, "KV_X DVer -19015"},
                                 {5, "no error"},
                                 {4, "KV_X DVer -19813"},
                                 {0, "KV_X DVer -19813"}};
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.version);
        Summary summary;
        summary.AddStream(1, 0x30001);
        summary.editor.SetCurrentVersion(c.version);
        EXPECT_EQ(testsupport::Raised([&] { MakeSession(summary, Folder()); }), c.outcome);
    }
    Summary newer;
    // This summary has no streams and no file, yet it is refused: the version is checked before an
    // empty record can be turned into a new session.
    newer.editor.SetCurrentVersion(7);
    EXPECT_EQ(MessageOf([&] { MakeSession(newer, "/tmp"); }),
              "DVDBaseSession: The version of the session file is newer than this software!!");
}

TEST_F(Session_Load, TheTextFormReadsWhenTheBinaryReaderRefusesTheHeader) {
    const std::string path = File("text.ses");
    WriteBytes(path, "SessionFile = { CurrentVersion = 6; LastUniqueID = 3; StreamFileArray = [ S = { "
                     "StreamInfo = { Name = \"from text\"; UniqueID = 3; }; } ]; }");
    Summary summary;
    ReferTo(summary, path);
    auto session = MakeSession(summary, Folder());
    ASSERT_TRUE(session->IsLoaded());
    EXPECT_TRUE(session->HasStream(3));
    EXPECT_EQ(session->GetCurrentEditor().GetLastUniqueID(), 3u);
    Stream::StreamFileEditor copied;
    summary.editor.FindStreamFileByID(3, copied);
    EXPECT_TRUE(copied.IsValid()); // the load refreshed the summary
}

TEST_F(Session_Load, BadFilesGiveTheSessionFileErrorAndLeaveTheSummary) {
    // The fixed seed gives the same 3000 bytes on each run, so a failure can be repeated.
    std::mt19937 random(30);
    std::string noise(3000, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    const std::pair<const char*, std::string> cases[] = {
        {"random bytes", noise},
        {"empty", ""},
        {"unfinished text", "SessionFile = {\n\tCurrentVersion = 6,"},
        {"a leaf root", "x = 3"},
        {"an array root", "SessionFile = [ 1; 2 ]"},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        const std::string path = File("bad.ses");
        WriteBytes(path, bytes);
        Summary summary;
        ReferTo(summary, path);
        const std::string before = roottest::TreeText(*summary.root);
        std::string message;
        // MessageOf takes the expected KV_X, so Raised sees an exception only when it is of
        // another type. "no error" therefore means that nothing but the session file error was
        // thrown.
        EXPECT_EQ(testsupport::Raised([&] { message = MessageOf([&] { MakeSession(summary, Folder()); }); }),
                  "no error");
        // The five kinds of bad content share one message, whether the text does not parse or
        // parses to a root that is not a tree.
        EXPECT_EQ(message, "could not get tree from file " + path + " either corrupt file or no memory");
        EXPECT_EQ(roottest::TreeText(*summary.root), before);
    }
}

TEST_F(Session_Load, ATruncatedFileIsCorruptAndLeavesTheSummary) {
    Summary written;
    const std::string path = File("movie.ses");
    WriteSessionFile(written, path, 3);
    const std::string bytes = ReadBytes(path);
    // Cuts the binary file in half, one byte before its end, and after 9 bytes, so both a nearly
    // complete file and a mere beginning are covered.
    for (size_t keep : {bytes.size() / 2, bytes.size() - 1, size_t{9}}) {
        SCOPED_TRACE(keep);
        WriteBytes(path, bytes.substr(0, keep));
        Summary summary;
        summary.AddStream(1, 0x30001, "kept");
        ReferTo(summary, path);
        // The text includes the stream "kept", so a load that replaced the records before failing
        // would be seen.
        const std::string before = roottest::TreeText(*summary.root);
        EXPECT_EQ(testsupport::Raised([&] { MakeSession(summary, Folder()); }), "KV_X DVer -19013");
        EXPECT_EQ(roottest::TreeText(*summary.root), before);
    }
}

TEST_F(Session_Load, AFileThatDisappearsBeforeTheLoadIsASessionFileError) {
    Summary summary;
    const std::string path = File("movie.ses");
    WriteSessionFile(summary, path, 1);
    auto session = MakeSession(summary, Folder());
    // The summary is current, so making the session did not read the file. That leaves room to
    // delete it before the explicit load.
    ASSERT_FALSE(session->IsLoaded());
    std::filesystem::remove(HostOf(path));
    EXPECT_EQ(testsupport::Raised([&] { session->Load(); }), "KV_X DVer -19013");
    // A second load fails in the same way as the first, so the failed attempt leaves the session
    // usable for another try.
    EXPECT_EQ(MessageOf([&] { session->Load(); }), "Session file does not exist");
    EXPECT_TRUE(session->IsNew());
}

TEST_F(Session_Save, AShorterTreeOverALongerFileReadsBack) {
    Summary summary;
    const std::string path = File("movie.ses");
    WriteSessionFile(summary, path, 6);
    const auto longSize = std::filesystem::file_size(HostOf(path));
    {
        // Without a changed date the session would answer from the summary, and an unloaded
        // session is not written by Save.
        Touch(path, 5);
        auto session = MakeSession(summary, Folder());
        ASSERT_TRUE(session->IsLoaded());
        // Removes streams 2 to 6 and leaves only stream 1, which makes the tree to be saved much
        // shorter than the file on disk.
        for (uint32_t id = 2; id <= 6; ++id) session->RemoveStream(id);
        session->Save();
    }
    // The file itself must shrink. If the old tail stayed behind the new tree, its size would not
    // go down.
    EXPECT_LT(std::filesystem::file_size(HostOf(path)), longSize);
    Summary reread;
    ReferTo(reread, path);
    auto session = MakeSession(reread, Folder());
    ASSERT_TRUE(session->IsLoaded());
    EXPECT_EQ(session->GetStreamCount(), 1u);
    EXPECT_EQ(reread.editor.GetSessionFileModDate(), 0u); // a load does not store the date
}

TEST_F(Session_Save, OnlyALoadedChangedSessionIsWrittenAndItsDateStored) {
    Summary summary;
    const std::string path = File("movie.ses");
    WriteSessionFile(summary, path, 1);
    const std::string written = ReadBytes(path);
    EXPECT_EQ(summary.editor.GetSessionFileModDate(),
              static_cast<uint32_t>(FileSpec(path).GetModifiedDate()));
    Touch(path, 5);
    auto session = MakeSession(summary, Folder());
    ASSERT_TRUE(session->IsLoaded());
    // With the file gone, any write by Save shows as the file coming back.
    std::filesystem::remove(HostOf(path));
    session->Save(); // loaded but unchanged: nothing written
    EXPECT_FALSE(Exists(path));
    session->MarkModified();
    session->Save();
    // The tree has not changed since it was loaded, so marking and saving it must give the same
    // bytes as before.
    EXPECT_EQ(ReadBytes(path), written);
    uint32_t type = 0;
    uint32_t creator = 0;
    FileSpec(path).GetTypeCreator(type, creator);
    EXPECT_EQ(type, 0x5871536Eu);    // 'XqSn'
    EXPECT_EQ(creator, 0x5162576Bu); // 'QbWk'
}

TEST_F(Session_Save, AReadOnlyFolderWritesNothingAndClearsTheMarks) {
    Summary summary;
    summary.AddStream(1, 0x30001);
    auto session = MakeSession(summary, Folder());
    const std::string sub = File("locked");
    std::filesystem::create_directory(HostOf(sub));
    // Sets the attribute that makes IsReadOnly answer true for the folder; the next line confirms
    // it before the test relies on it.
    FileSpec(sub).SetAttributes(0x20);
    ASSERT_TRUE(FileSpec(sub).IsReadOnly());
    // Open normally writes the file at once. In a read-only folder it writes nothing and throws
    // nothing.
    session->Open(FileSpec(sub + "\\movie.ses"));
    EXPECT_FALSE(Exists(sub + "\\movie.ses"));
    session->Save();
    EXPECT_FALSE(Exists(sub + "\\movie.ses"));
    // Clears the attribute again, so the folder does not stay read-only after the test.
    FileSpec(sub).SetAttributes(0);
}

TEST_F(Session_StreamData, ObjectsMadeBeforeTheLoadSeeTheLoadedRecords) {
    Summary summary;
    const std::string path = File("movie.ses");
    WriteSessionFile(summary, path, 1);
    Stream::StreamFileEditor first;
    summary.editor.FindStreamFileByID(1, first);
    Stream::StreamInfoEditor info;
    first.GetStreamInfo(info);
    info.SetName("summary name");
    // Stores the file's present date, so the summary counts as current despite its changed name
    // and the session starts without loading.
    summary.editor.SetSessionFileModDate(static_cast<uint32_t>(FileSpec(path).GetModifiedDate()));
    auto session = MakeSession(summary, Folder());
    ASSERT_FALSE(session->IsLoaded());
    DVDBaseStream stream(session, 1, StreamDataMaker());
    EXPECT_EQ(stream.GetName(), "summary name");
    // The stream object looks up its record through the session and not through a fixed node, so
    // after the load it reads the file's record.
    session->Load();
    EXPECT_EQ(stream.GetName(), "clip1"); // the record of the file now
    stream.SetName("renamed");
    EXPECT_EQ(info.GetName(), "summary name"); // the summary is not the file
}

TEST_F(Session_StreamData, TwoObjectsOfOneIDShareTheirDataAndKeepTheSessionAlive) {
    Summary summary;
    auto file = summary.AddStream(4, 0x30001, "clip", 5.0);
    WriteBytes(File("a.wav"), "RIFF");
    streamobj::SetPartFile(file, File("a.wav"), Folder());
    auto session = MakeSession(summary, Folder());
    // The raw pointer is handed to the DVDStream below and is not deleted here; it is kept only to
    // compare identities.
    auto* a = new DVDBaseStream(session, 4, StreamDataMaker());
    DVDStream first(a);
    // Copying the handle makes a second stream object for the same ID; the two share the stream
    // data, not the object.
    DVDStream second(first);
    ASSERT_NE(second.Get(), a);
    EXPECT_EQ(a->GetStreamData().Get(), second.Get()->GetStreamData().Get());
    // Each stream object counts as one opening of the shared data, so two objects give 2 and
    // resetting one later gives 1.
    EXPECT_EQ(a->GetStreamData()->openCount, 2u);
    EXPECT_EQ(session->GetStreamDataCount(), 1u);

    // The date of the data file is read from disk once for both objects.
    const uint32_t date = first.Get()->GetDataModDate();
    EXPECT_NE(date, 0u);
    // Changes the date on disk after the first object has read it. The second object must still
    // return the earlier value from the shared data.
    Touch(File("a.wav"), 100);
    EXPECT_EQ(second.Get()->GetDataModDate(), date);

    // A name set through one is seen through the other.
    first.SetName("shared");
    EXPECT_EQ(second.GetName(), "shared");

    // Kept only for comparing addresses after the test has released its own reference to the
    // session.
    DVDBaseSession* raw = session.Get();
    session.Release();
    first.Reset();
    EXPECT_EQ(second.Get()->GetStreamData()->openCount, 1u);
    EXPECT_EQ(second.Get()->GetSession(), raw); // the stream keeps its session alive
    EXPECT_EQ(second.GetName(), "shared");
}

TEST_F(Session_StreamData, AHugeStoredIDTakesOneEntryNotATableOfThatSize) {
    Summary summary;
    // The ID fits in 32 unsigned bits but is above 2147483647, so signed arithmetic or a table
    // indexed by ID would show up here.
    summary.AddStream(4000000000u, 0x30001, "far");
    auto session = MakeSession(summary, Folder());
    DVDStream stream;
    session->GetStreamByUniqueID(session, 4000000000u, stream);
    EXPECT_EQ(session->GetStreamDataCount(), 1u);
    EXPECT_EQ(session->GetStreamData(4000000000u).Get(), stream.Get()->GetStreamData().Get());
    // Asking for the data of an unknown ID gives null and adds no entry, as the count of 0 after
    // the removal confirms.
    EXPECT_FALSE(session->GetStreamData(3));
    // Removes the entry while a stream object of that ID still exists in the test.
    session->RemoveStream(4000000000u);
    EXPECT_EQ(session->GetStreamDataCount(), 0u);
    EXPECT_FALSE(session->HasStream(4000000000u));
}

TEST_F(Session_Factory, KnownClassesMakeStreamsUnknownOnesAndIDsAreRefused) {
    Summary summary;
    summary.AddStream(1, 0x30009);
    summary.AddStream(2, 0x3000A); // made by old conversions; no class exists
    summary.AddStream(3, 0);
    summary.AddStream(0, 0x30001); // no stream has identity 0
    auto session = MakeSession(summary, Folder());
    DVDStream stream;
    session->GetStreamByUniqueID(session, 1, stream);
    // The class 0x30009 belongs to the major type 0x30000, which is its upper half.
    EXPECT_EQ(stream.GetStreamMajorType(), 0x30000u);
    EXPECT_TRUE(stream.IsAudio());
    // The record exists but its class has no maker, which gives -19801. An ID without a record
    // gives -19803 instead.
    EXPECT_EQ(testsupport::Raised([&] { session->GetStreamByUniqueID(session, 2, stream); }),
              "KV_X DVer -19801");
    EXPECT_EQ(testsupport::Raised([&] { session->GetStreamByUniqueID(session, 3, stream); }),
              "KV_X DVer -19801");
    EXPECT_EQ(testsupport::Raised([&] { session->GetStreamByUniqueID(session, 9, stream); }),
              "KV_X DVer -19803");
    // The summary does hold a record numbered 0, so the refusal comes from the ID itself and not
    // from a failed search.
    EXPECT_EQ(testsupport::Raised([&] { session->GetStreamByUniqueID(session, 0, stream); }),
              "KV_X DVer -19803");
    EXPECT_EQ(testsupport::Raised([&] { session->MakeStream(session, 0, stream); }), "KV_X DVer -19803");
    EXPECT_EQ(DVDBaseSession::FindStreamMaker(0x40003) != nullptr, true);
    // Here an unknown class is a null result and not an exception; the caller has to turn it into
    // an error.
    EXPECT_EQ(DVDBaseSession::FindStreamMaker(0x50001), nullptr);
}

TEST_F(Session_Names, SuggestedIndicesFillTheFirstGapOfTheSameKind) {
    Summary summary;
    // Indices 1 and 2 are taken and 4 is too, so the first free one is 3, not 5.
    const uint32_t audio[] = {1, 2, 4};
    uint32_t id = 1;
    for (uint32_t index : audio) {
        Stream::StreamInfoEditor info;
        summary.AddStream(id++, 0x30001).GetStreamInfo(info).SetSuggestedIndex(index);
    }
    Stream::StreamInfoEditor video;
    summary.AddStream(id++, 0x10003).GetStreamInfo(video).SetSuggestedIndex(3);
    auto session = MakeSession(summary, Folder());
    // Asks with 0x30004 while the stored streams are 0x30001: the indices are shared by the whole
    // major type, not kept for each class.
    EXPECT_EQ(session->NextSuggestedIndex(0x30004), 3u);
    EXPECT_EQ(session->NextSuggestedIndex(0x10001), 1u); // video index 3 leaves a gap from 0
    // No stream of this kind exists, so numbering starts at 1.
    EXPECT_EQ(session->NextSuggestedIndex(0x40000), 1u);
}

TEST_F(Session_Names, UniqueNamesAreNumberedFromOne) {
    Summary summary;
    summary.AddStream(1, 0x30001, "clip.wav");
    // Takes the first numbered form of "clip.wav", so the search has to go on to the next number.
    summary.AddStream(2, 0x30001, "_clip001.wav");
    auto session = MakeSession(summary, Folder());
    // "clip.wav" is in use, "_clip001.wav" is in use as well, and "_clip002.wav" is the first free
    // name. A name that is not in use comes back unchanged, as the next line shows.
    EXPECT_EQ(session->MakeUniqueStreamName("clip.wav"), "_clip002.wav");
    EXPECT_EQ(session->MakeUniqueStreamName("other.wav"), "other.wav");
    EXPECT_EQ(session->MakeUniqueStreamName("Clip.wav"), "Clip.wav"); // exact comparison
}

TEST_F(Session_Open, PartsAreRebasedOntoTheNewFileWhichIsSaved) {
    Summary summary;
    auto file = summary.AddStream(1, 0x30001, "clip", 3.0);
    WriteBytes(File("a.wav"), "RIFF");
    streamobj::SetPartFile(file, File("a.wav"), Folder());
    auto session = MakeSession(summary, Folder());
    // Neither sub nor dir exists yet; Open has to create both before it can write the file.
    const std::string target = File("sub/dir/movie.ses");
    session->Open(FileSpec(target));
    ASSERT_TRUE(Exists(target));
    EXPECT_EQ(session->GetSessionFolderSpec().GetPath(), File("sub/dir"));
    Stream::StreamFileEditor loaded;
    ASSERT_TRUE(session->FindStreamFile(1, loaded));
    FileRef part;
    loaded.GetFirstPartFile(part);
    // The stored path is relative to the session's folder. From sub\dir it takes two steps up to
    // reach a.wav in the test folder.
    EXPECT_EQ(part.GetStoredPath(), "..\\..\\a.wav");
    DVDStream stream;
    session->GetStreamByUniqueID(session, 1, stream);
    EXPECT_FALSE(stream.IsProxy());
    // The rewritten relative path must still lead to the original file, which was not moved or
    // copied.
    EXPECT_EQ(stream.GetDataPath(), File("a.wav"));
}

TEST_F(Session_AddStream, NewStreamsAreNamedAfterTheSessionFile) {
    Summary summary;
    auto session = MakeSession(summary, Folder());
    // Must come before the stream is added: the new stream's name is built from the session file's
    // name without its extension, here "movie".
    session->Open(FileSpec(File("movie.ses")));
    DVDStream stream;
    DVDSession handle(session);
    handle.AddStream(0, 0x40000, stream);
    EXPECT_EQ(stream.GetName(), "movie_1");
    EXPECT_EQ(stream.GetUniqueID(), 1u);
    EXPECT_EQ(handle.GetStreamCount(), 1u);
    // The class 0x60000 is unknown, so adding it is refused with the same error as making a stream
    // of an unknown class.
    EXPECT_EQ(testsupport::Raised([&] { handle.AddStream(0, 0x60000, stream); }), "KV_X DVer -19801");
}

} // namespace session_object_test
