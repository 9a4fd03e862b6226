// The stream object base and the handles: empty handles, copies, navigation opening, data files and
// their names, chapter points, and the operations a plain stream does not support.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dvd/streams/DVDBaseSession.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/streams/tests/StreamTestSupport.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace stream_object_test {

using streamobj::MakeSession;
using streamobj::ScriptedNavStream;
using streamobj::Summary;
using Files = streamobj::FilesTest;

// Checks the DVDStream and DVDSession handles and the base stream object behind them, over a
// session record built in memory. Most tests start from OneStream, which fills a Summary with one
// stream file, may give it a data file on the test drive, and then makes the session; Scripted()
// wraps a ScriptedNavStream over that session in a handle. Errors are mostly compared as the text
// that testsupport::Raised returns for a call, "no error" when nothing was thrown. The three
// fixture classes add nothing to FilesTest and only sort the tests into groups.
class StreamHandle : public streamobj::FilesTest {};
class SessionHandle : public streamobj::FilesTest {};
class StreamBase : public streamobj::FilesTest {};

// One session with one stream file (ID 7), with or without a data file.
struct OneStream {
    Summary summary;
    Stream::StreamFileEditor file;
    CountedPtr<DVDBaseSession> session;

    OneStream(const streamobj::FilesTest& files, bool withData, double duration = 20.0,
              const std::string& name = "Intro Menu", uint32_t classType = 0x40000) {
        // The record is filled in before the session is made over it, so class, name, duration and
        // part file are in place when the session first sees them.
        file = summary.AddStream(7, classType, name, duration);
        if (withData) {
            files.WriteBytes(Files::File("intro.spu"), "data");
            // The reference is set relative to the working folder, which is why GetDataPath later
            // answers "intro.spu" and not the full drive path.
            streamobj::SetPartFile(file, Files::File("intro.spu"), Files::Folder());
        }
        session = MakeSession(summary, Files::Folder());
    }
    DVDStream Scripted(double duration = 20.0) {
        // Nothing here deletes the new object: the handle takes it over.
        return DVDStream(new ScriptedNavStream(session, 7, duration));
    }
};

TEST_F(StreamHandle, AnEmptyHandleAnswersOnlyItsEmptyValues) {
    DVDStream empty;
    // These three getters have a neutral answer without an object. The calls in the table below
    // need one and raise the same error each time.
    EXPECT_EQ(empty.GetName(), "");
    EXPECT_EQ(empty.GetStartTime(), 0.0);
    EXPECT_FALSE(empty.GetStreamInfo().IsValid());
    double reached = 0;
    DVDChapterPoint point;
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"GetDuration", [&] { empty.GetDuration(); }},
        {"SetName", [&] { empty.SetName("x"); }},
        {"SeekToTimeEx", [&] { empty.SeekToTimeEx(1.0, reached); }},
        {"GetCurrentAccessUnit", [&] { empty.GetCurrentAccessUnit(); }},
        {"IsProxy", [&] { empty.IsProxy(); }},
        {"GetSizeBetween", [&] { empty.GetSizeBetween(0, 1, true); }},
        {"GetChapterPointAtTime", [&] { empty.GetChapterPointAtTime(1.0, point); }},
        {"SetSourcePixmap", [&] { empty.SetSourcePixmap(nullptr, 0, 0, 1, 1); }},
        {"GetDataFileSpec", [&] { empty.GetDataFileSpec(0); }},
    };
    for (const auto& [what, call] : calls) {
        // Names the failing call, since the expected text is the same for the whole table.
        SCOPED_TRACE(what);
        EXPECT_EQ(testsupport::Raised(call), "KV_X DVer -19926");
    }
}

TEST_F(StreamHandle, CopiesCloneAndSelfAssignmentKeepsTheObject) {
    OneStream one(*this, false);
    DVDStream a = one.Scripted(5.0);
    DVDBaseStream* original = a.Get();
    DVDStream& alias = a;
    // Self-assignment must neither clone nor release: either would leave a with another pointer or
    // with none.
    a = alias;
    EXPECT_EQ(a.Get(), original);
    // Copying a handle makes a second object through the virtual Clone(), so the address differs
    // while the class and the session stay the same.
    DVDStream b(a);
    ASSERT_NE(b.Get(), nullptr);
    EXPECT_NE(b.Get(), original);
    EXPECT_NE(dynamic_cast<ScriptedNavStream*>(b.Get()), nullptr); // same class
    EXPECT_EQ(b.Get()->GetSessionHolder().Get(), one.session.Get());
    // The clone shares the stream data with its original. openCount counts the objects using it: 2
    // with the copy, and back to 1 once b is emptied below.
    EXPECT_EQ(original->GetStreamData()->openCount, 2u);
    b = DVDStream();
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_EQ(original->GetStreamData()->openCount, 1u);
    // ScriptedNavStream does not override this call, so the base class answers. The code differs
    // from the -19926 of an empty handle.
    EXPECT_EQ(testsupport::Raised([&] { a.SetSourcePixmap(nullptr, 0, 0, 4, 4); }), "KV_X DVer -19010");
}

TEST_F(SessionHandle, AnEmptyHandleAnswersOnlyItsEmptyValues) {
    DVDSession empty;
    EXPECT_EQ(empty.GetStreamCount(), 0u);
    EXPECT_FALSE(empty.GetStreamFiles().IsValid());
    EXPECT_FALSE(empty.GetSessionFile().IsValid());
    EXPECT_FALSE(empty.GetSessionFileSpec().IsSet());
    DVDStream out;
    // An empty session handle has its own error code, -19811, distinct from the -19926 of an empty
    // stream handle.
    EXPECT_EQ(testsupport::Raised([&] { empty.HasStream(1); }), "KV_X DVer -19811");
    EXPECT_EQ(testsupport::Raised([&] { empty.GetStreamByUniqueID(1, out); }), "KV_X DVer -19811");
    EXPECT_EQ(testsupport::Raised([&] { empty.IsReadOnly(); }), "KV_X DVer -19811");
    EXPECT_EQ(testsupport::Raised([&] { empty.Save(); }), "KV_X DVer -19811");
}

TEST_F(SessionHandle, StreamsOutliveTheLastSessionHandle) {
    Summary summary;
    summary.AddStream(3, 0x30001, "voice");
    DVDStream stream;
    {
        DVDSession session(summary.editor, FileSpec(File("p.dvd")));
        session.GetStreamByUniqueID(3, stream);
        EXPECT_TRUE(session.HasStream(3));
    }
    EXPECT_EQ(stream.GetName(), "voice");
    // The block above has destroyed the session handle, so a count of 1 means the stream's own
    // holder is what keeps the session alive.
    EXPECT_EQ(stream.Get()->GetSessionHolder().UseCount(), 1);
}

TEST_F(StreamBase, OpeningNavigationNeedsARealDataFileAndRunsOnce) {
    OneStream proxy(*this, false);
    DVDStream p = proxy.Scripted();
    // Without a part file the stream is a proxy, and opening stops before PrepareNavigation is
    // reached.
    EXPECT_EQ(testsupport::Raised([&] { p.Get()->OpenNavigation(); }), "KV_X DVer -19915");

    OneStream real(*this, true);
    DVDStream s = real.Scripted();
    auto* scripted = static_cast<ScriptedNavStream*>(s.Get());
    s.Get()->OpenNavigation();
    // The second call finds navigation already open and must not prepare it again. Close() ends
    // that state, so the next opening prepares once more and the counter goes to 2.
    s.Get()->OpenNavigation();
    EXPECT_EQ(scripted->prepared, 1);
    s.Close();
    s.Get()->OpenNavigation();
    EXPECT_EQ(scripted->prepared, 2);
}

// Claims to be no proxy but has no navigation data.
class NoDataStream : public DVDBaseStream {
public:
    using DVDBaseStream::DVDBaseStream;
    // The record used below has no part file, so the inherited answer would be true and opening
    // would end with the proxy error. Answering false lets OpenNavigation get as far as the
    // missing data.
    bool IsProxy() override { return false; }
};

TEST_F(StreamBase, NavigationWithoutDataIsNotEncodedYet) {
    OneStream one(*this, false);
    NoDataStream stream(one.session, 7, StreamDataMaker());
    // Caught by hand because the message and the context are checked as well as the code.
    try {
        stream.OpenNavigation();
        FAIL() << "no error";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetError(), -19902);
        EXPECT_STREQ(error.what(), "Stream has not yet been encoded");
        EXPECT_EQ(error.GetContext(), "Navigation services are not available");
    }
}

TEST_F(StreamBase, AProxyWithoutPartFileHasNoPathAndNoDate) {
    OneStream one(*this, false);
    DVDStream s = one.Scripted();
    EXPECT_FALSE(s.HasSourceFile());
    EXPECT_TRUE(s.IsProxy());
    EXPECT_EQ(testsupport::Raised([&] { s.GetDataPath(); }), "KV_X DVer -19911");
    EXPECT_EQ(s.Get()->GetDataModDate(), 0u);
    EXPECT_FALSE(s.Get()->IsSourceModified());
    // Closing a stream whose navigation was never opened is allowed.
    EXPECT_EQ(testsupport::Raised([&] { s.Close(); }), "no error");
}

TEST_F(StreamBase, AProxyWithAMissingPartFileAnswersItsStoredPath) {
    OneStream one(*this, true);
    // Removed after the reference was stored: HasSourceFile goes by the record and stays true,
    // while IsProxy goes by the file itself and turns true.
    std::filesystem::remove(HostOf(File("intro.spu")));
    DVDStream s = one.Scripted();
    EXPECT_TRUE(s.HasSourceFile());
    EXPECT_TRUE(s.IsProxy());
    EXPECT_EQ(s.GetDataPath(), "intro.spu");
}

struct NameCase {
    std::string name;
    std::string file;
};

TEST_F(StreamBase, DataFileNamesLieBesideTheSessionFile) {
    const NameCase cases[] = {
        {"Intro Menu", "Intro Menu_7.spu"},
        {"clip.m2v", "clip_7.spu"},
        {std::string(300, 'n'), std::string(248, 'n') + "_7.spu"},
    };
    // An extension in the stream name is dropped, then the stream ID and the extension from
    // GetDataFileExtension() are added. The 300-letter name is cut to 248, which with the six
    // characters of "_7.spu" makes 254.
    for (const NameCase& c : cases) {
        OneStream one(*this, false, 20.0, c.name);
        // MakeSession gives the session no file of its own; this call names one in the working
        // folder, where the data file names are then expected.
        one.session->Open(FileSpec(File("menu.ses")));
        DVDStream s = one.Scripted();
        EXPECT_EQ(s.Get()->GetDataFileName(), File(c.file));
    }
}

TEST_F(StreamBase, ChapterPointsMatchWithinFiveMicroseconds) {
    OneStream one(*this, false);
    DVDStream s = one.Scripted(20.0);
    s.AddChapterPoint({10.0, 1.5, 2});
    EXPECT_EQ(s.GetChapterPointCount(), 1u);
    DVDChapterPoint found;
    // 4 microseconds off still matches, and the stored time comes back rather than the one asked
    // for. 10.00002 is 20 microseconds off and does not match.
    EXPECT_TRUE(s.GetChapterPointAtTime(10.000004, found));
    EXPECT_DOUBLE_EQ(found.time, 10.0);
    EXPECT_DOUBLE_EQ(found.thumbnailOffset, 1.5);
    EXPECT_EQ(found.type, 2u);
    EXPECT_FALSE(s.GetChapterPointAtTime(10.00002, found));
    // The point is both input and output: the search starts after its time and overwrites it with
    // the point found. From 0 it moves to 10, and from 10 there is nothing further.
    DVDChapterPoint next{0.0, 0.0, 0};
    EXPECT_TRUE(s.GetNextChapterPoint(next));
    EXPECT_DOUBLE_EQ(next.time, 10.0);
    EXPECT_FALSE(s.GetNextChapterPoint(next));
    s.RemoveChapterPoint(10.000004);
    EXPECT_EQ(s.GetChapterPointCount(), 0u);
}

TEST_F(StreamBase, AChapterPointPastTheEndOfAStreamWithDataIsRefused) {
    OneStream one(*this, true);
    DVDStream s = one.Scripted(20.0);
    // 25 seconds lies beyond the 20 of the stream, and the refused point is not kept: the count
    // below is 1 after the valid one.
    EXPECT_EQ(testsupport::Raised([&] { s.AddChapterPoint({25.0, 0.0, 0}); }), "KV_X DVer -19901");
    s.AddChapterPoint({19.0, 0.0, 0});
    EXPECT_EQ(s.GetChapterPointCount(), 1u);
}

TEST_F(StreamBase, APlainStreamReportsWhatItCannotCollect) {
    // A generic still picture: the factory makes the plain stream object for it.
    OneStream one(*this, false, 20.0, "Intro Menu", 0x20000);
    one.session->Open(FileSpec(File("menu.ses")));
    DVDStream s;
    one.session->GetStreamByUniqueID(one.session, 7, s);
    std::vector<std::string> paths;
    EXPECT_EQ(testsupport::Raised([&] { s.Get()->CollectDataFiles(paths); }), "KV_X DVer -19010");
    // The call raises its error and still leaves one entry behind, a text naming the stream, so
    // the list is checked after the throw.
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0], "stream type not implemented stream=(" + Folder() + "Intro Menu.str)");
    double reached = 0;
    EXPECT_EQ(testsupport::Raised([&] { s.SeekToTimeEx(1.0, reached); }), "KV_X DVer -19010");
    EXPECT_EQ(testsupport::Raised([&] { s.SetLine21Data(1, "a", 0.0, 1, "b", 0.0); }), "KV_X DVer -19904");
}

TEST_F(StreamBase, LineTwentyOneDataIsTakenByMPEGStillsAlone) {
    // Each stream class the factory makes, without media: its answer to caption data for both fields.
    const struct {
        uint32_t classType;
        const char* outcome;
    } rows[] = {
        {0x20009, "no error"},         // MPEG still: accepted, nothing changes
        {0x10001, "KV_X DVer -19010"}, // MPEG video over its tree
        {0x10002, "KV_X DVer -19010"}, // the encoder's MPEG video
        {0x10003, "KV_X DVer -19010"}, // MPEG video over its map
        {0x20000, "KV_X DVer -19904"}, // a generic still
        {0x30003, "KV_X DVer -19904"}, // MPEG audio
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.classType);
        // The class is part of the record, so each row needs a new record and session; the factory
        // picks the stream object from it.
        OneStream one(*this, false, 20.0, "Captioned", row.classType);
        one.session->Open(FileSpec(File("captioned.ses")));
        DVDStream s;
        one.session->GetStreamByUniqueID(one.session, 7, s);
        EXPECT_EQ(testsupport::Raised([&] { s.SetLine21Data(1, "C:\\field1.scc", 2.5, 0, "", 0.0); }),
                  row.outcome);
    }
    DVDStream empty;
    // An empty handle fails before any stream class can answer.
    EXPECT_EQ(testsupport::Raised([&] { empty.SetLine21Data(1, "", 0.0, 1, "", 0.0); }), "KV_X DVer -19926");
}

TEST_F(StreamBase, FrameCacheEntriesAreReadEmptyUntilSet) {
    OneStream one(*this, false);
    DVDStream s = one.Scripted();
    EXPECT_FALSE(s.HasFrameCacheRef(1200));
    EXPECT_EQ(s.GetFrameCacheID(1200), "");
    s.SetFrameCacheID(1200, "frame");
    // The frame and thumbnail IDs of one key are kept apart: setting the second leaves the first
    // as it was.
    s.SetThumbCacheID(1200, "thumb");
    EXPECT_TRUE(s.HasFrameCacheRef(1200));
    EXPECT_EQ(s.GetFrameCacheID(1200), "frame");
    EXPECT_EQ(s.GetThumbCacheID(1200), "thumb");
}

} // namespace stream_object_test
