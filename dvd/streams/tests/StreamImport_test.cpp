// Adding streams to a session: empty streams, single media files, described streams, and the refusals
// of file and class types the imports do not take.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/streams/DVDBaseSession.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/streams/tests/StreamTestSupport.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"

namespace stream_import_test {

using streamobj::MakeSession;
using streamobj::Summary;

// A 16-bit stereo 48 kHz RIFF WAVE file of `frames` silent sample frames.
std::string SilentWav(uint32_t frames) {
    // RIFF numbers are little-endian, so the bytes are put together by shifts, lowest first,
    // whatever the byte order of the host.
    auto le32 = [](uint32_t v) {
        return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
    };
    auto le16 = [](uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; };
    // Two channels of two bytes make 4 bytes a frame, and 48000 * 4 gives the byte rate 192000
    // below. The header takes 44 bytes; the RIFF size leaves out its first 8, hence 36 + data. 100
    // frames give 400 data bytes, a RIFF size of 436 and a file of 444 bytes.
    const uint32_t data = frames * 4;
    std::string bytes = "RIFF" + le32(36 + data) + "WAVEfmt " + le32(16) + le16(1) + le16(2) + le32(48000) +
                        le32(192000) + le16(4) + le16(16) + "data" + le32(data);
    bytes.append(data, '\0');
    return bytes;
}

// Gives the import tests a session on a summary and an array of stream descriptions that belongs
// to no session. Tests that make a session per loop pass use a Summary of their own instead of
// summary_.
class ImportFixture : public streamobj::FilesTest {
protected:
    // A session saved as `name` in the working folder, its "LastUniqueID" `lastID`.
    CountedPtr<DVDBaseSession> NewSession(const std::string& name, uint32_t lastID = 0) {
        auto session = MakeSession(summary_, Folder());
        session->Open(FileSpec(File(name)));
        // New streams are numbered on from this value: with 4, the next one gets ID 5.
        session->GetCurrentEditor().SetLastUniqueID(lastID);
        return session;
    }
    // A free-standing description of file type, class, ID and name.
    Stream::StreamInfoEditor Describe(uint32_t fileType, uint32_t classType, uint32_t id,
                                      const std::string& name = "") {
        Stream::StreamInfoEditor info;
        // Attaches info to a new entry of descriptions_, so the setters have to come after it. The
        // values 2.5 and 77 are easy to recognise later: the duration turns up in the imported
        // copies, while the suggested index is replaced by the session's own count.
        descriptions_.AddStreamInfo(id, info);
        info.SetStreamFileType(static_cast<Stream::eStreamFileType>(fileType));
        info.SetStreamClassType(static_cast<Stream::eStreamClassType>(classType));
        info.SetName(name);
        info.SetDuration(2.5);
        info.SetSuggestedIndex(77);
        return info;
    }

    Summary summary_;
    // Has to stay above descriptions_, whose initializer takes this node's tree; members are
    // initialized in the order of their declaration.
    NodePtr descriptionNode_{new AVTreeArray(InternName("decoded"))};
    Stream::StreamInfoArray descriptions_{descriptionNode_->AsMultiNode(), AVUndoAccessor()};
};

class StreamImport_Create : public ImportFixture {};
class StreamImport_File : public ImportFixture {};
class StreamImport_Streams : public ImportFixture {};

TEST_F(StreamImport_Create, AddStreamNamesTheStreamAfterTheSessionFileAndTheNewID) {
    auto session = NewSession("clip.ses", 4);
    DVDSession handle(session);
    DVDStream audio;
    handle.AddStream(3, 0x30003, audio);
    DVDStream second;
    handle.AddStream(3, 0x30001, second);
    // The name is the session file's name without its extension, an underscore and the new ID: the
    // last ID was 4, so this is 5.
    EXPECT_EQ(audio.GetName(), "clip_5");
    EXPECT_EQ(audio.GetUniqueID(), 5u);
    EXPECT_EQ(second.GetName(), "clip_6");
    Stream::StreamInfoEditor info = second.GetStreamInfo();
    EXPECT_EQ(info.GetSuggestedIndex(), 2u); // after the first audio stream
    EXPECT_EQ(info.GetDecoderIDOffset(), 0u);
    EXPECT_EQ(info.GetStartTime(), 0.0);
    EXPECT_EQ(second.GetStreamFileType(), 3u);
    EXPECT_EQ(second.GetStreamClassType(), 0x30001u);
    EXPECT_EQ(session->GetCurrentEditor().GetLastUniqueID(), 6u);
}

TEST_F(StreamImport_Create, CreateStreamWritesEveryFieldAndTakesAGivenID) {
    auto session = NewSession("s.ses", 2);
    DVDStream stream;
    // The session is passed twice, as the object called and as a counted pointer. The last three
    // arguments are the unique ID, the decoder ID offset and the start time, read back below as
    // 40, 3 and 1.25.
    session->CreateStream(session, 7, 0x40000, "menu", 9, stream, 40, 3, 1.25);
    Stream::StreamInfoEditor info = stream.GetStreamInfo();
    EXPECT_EQ(info.GetName(), "menu");
    EXPECT_EQ(static_cast<uint32_t>(info.GetStreamFileType()), 7u);
    EXPECT_EQ(static_cast<uint32_t>(info.GetStreamClassType()), 0x40000u);
    EXPECT_EQ(info.GetSuggestedIndex(), 9u);
    EXPECT_EQ(info.GetUniqueID(), 40u);
    EXPECT_EQ(info.GetDecoderIDOffset(), 3u);
    EXPECT_EQ(info.GetStartTime(), 1.25);
    // A given ID above the last one moves the last one up, from 2 to 40. The next automatic ID is
    // therefore 41 and cannot meet the given one.
    EXPECT_EQ(session->GetCurrentEditor().GetLastUniqueID(), 40u);
    DVDStream next;
    session->CreateStream(session, 7, 0x40000, "next", 1, next, 0, 0, 0.0);
    EXPECT_EQ(next.GetUniqueID(), 41u); // 0 asks for a new ID
}

TEST_F(StreamImport_Create, ARefusedClassAddsNoStreamFile) {
    auto session = NewSession("s.ses");
    DVDStream stream;
    EXPECT_EQ(
        testsupport::Raised([&] { session->CreateStream(session, 2, 0x60000, "x", 1, stream, 0, 0, 0.0); }),
        "KV_X DVer -19801");
    EXPECT_EQ(testsupport::Raised([&] { DVDSession(session).AddStream(2, 0x3000A, stream); }),
              "KV_X DVer -19801");
    EXPECT_EQ(session->GetStreamCount(), 0u);
    // The refused calls used up no ID either.
    EXPECT_EQ(session->GetCurrentEditor().GetLastUniqueID(), 0u);
}

TEST_F(StreamImport_File, RefusedFileAndClassTypesAddNothing) {
    // The rows with file type 2 vary the class, the others vary the file type. Some of these types
    // are refused for a single file only: a description may have file type 2 with class 0x30000,
    // or file type 4, 5 or 7, as the description test shows.
    const struct {
        uint32_t fileType;
        uint32_t classType;
    } rows[] = {{2, 0x30009}, {2, 0x10000}, {2, 0x10002}, {2, 0x30000},  {2, 0x30007},
                {2, 0x40000}, {0, 0x30001}, {1, 0x30001}, {3, 0x30001},  {4, 0x10003},
                {5, 0x10003}, {7, 0x30001}, {8, 0x10003}, {10, 0x10003}, {0xFFFFFFFF, 0x10003}};
    WriteBytes(File("a.wav"), SilentWav(100));
    auto session = NewSession("s.ses");
    DVDSession handle(session);
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.fileType) + " " + std::to_string(row.classType));
        std::vector<DVDStream> made;
        EXPECT_EQ(testsupport::Raised([&] {
                      handle.ImportFile(FileSpec(File("a.wav")), row.fileType, row.classType, made,
                                        Tickler());
                  }),
                  "KV_X DVer -19011");
        EXPECT_TRUE(made.empty());
    }
    // One session serves all the rows, so this count covers them together.
    EXPECT_EQ(session->GetStreamCount(), 0u);
}

TEST_F(StreamImport_File, ASingleFileGetsOneStreamOverItNamedUniquely) {
    const std::string wav = SilentWav(1000);
    WriteBytes(File("take.wav"), wav);
    auto session = NewSession("s.ses", 2);
    DVDSession handle(session);
    std::vector<DVDStream> made;
    handle.ImportFile(FileSpec(File("take.wav")), 2, 0x30001, made, Tickler());
    // The second import of the same file appends to made and gets a stream of its own. Its name
    // would repeat the first, so it becomes an underscore, the file's stem, a three-digit number
    // and the extension.
    handle.ImportFile(FileSpec(File("take.wav")), 2, 0x30001, made, Tickler());
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].GetName(), "take.wav");
    EXPECT_EQ(made[1].GetName(), "_take001.wav");
    EXPECT_EQ(made[0].GetUniqueID(), 3u);
    EXPECT_EQ(made[1].GetUniqueID(), 4u);
    EXPECT_EQ(made[1].GetStreamInfo().GetSuggestedIndex(), 2u);
    // The size is that of the whole file, header included: 44 + 1000 * 4 = 4044 bytes.
    EXPECT_EQ(made[0].GetStreamInfo().GetSize(), wav.size());
    EXPECT_EQ(made[0].GetStreamFileType(), 2u);
    EXPECT_EQ(made[0].GetDataPath(), File("take.wav"));
    EXPECT_EQ(session->GetStreamCount(), 2u);
}

TEST_F(StreamImport_Streams, DescriptionsAreCopiedWithIDsAndDecoderOffsetsAfterTheSession) {
    // 100 samples last 1/480 s. An audio frame of 1/600 s takes 80 samples, so one whole frame
    // fits and 20 samples are left over.
    WriteBytes(File("m.wav"), SilentWav(100));
    auto session = NewSession("s.ses");
    DVDSession handle(session);
    DVDStream first;
    handle.AddStream(3, 0x30001, first); // one stream file before the import: n = 1
    std::vector<Stream::StreamInfoEditor> list = {Describe(2, 0x30000, 1, "kept"), Describe(4, 0x10003, 2),
                                                  Describe(5, 0x30004, 3), Describe(5, 0x40000, 4, "spu"),
                                                  Describe(7, 0x30001, 5)};
    std::vector<DVDStream> made;
    handle.ImportFromStreamInfo(FileSpec(File("m.wav")), list, made, Tickler());
    ASSERT_EQ(made.size(), 5u);
    // IDs 1 to 5 become 2 to 6, after the stream already there. Empty names are filled from the
    // media file: the first gets m.wav, later ones a number. The suggested index counts streams of
    // a kind: the audio classes continue from the existing audio stream with 2, 3 and 4, while the
    // video and the 0x40000 stream both start at 1. File type 4 turns class 0x10003 into 0x10000,
    // and file type 5 turns 0x30004 into 0x30000 but leaves 0x40000 alone.
    const struct {
        uint32_t id;
        uint32_t classType;
        const char* name;
        uint32_t suggestedIndex;
    } expected[] = {{2, 0x30000, "kept", 2},
                    {3, 0x10000, "m.wav", 1},
                    {4, 0x30000, "_m001.wav", 3},
                    {5, 0x40000, "spu", 1},
                    {6, 0x30001, "_m002.wav", 4}};
    for (size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(i);
        Stream::StreamInfoEditor info = made[i].GetStreamInfo();
        EXPECT_EQ(made[i].GetUniqueID(), expected[i].id);
        EXPECT_EQ(made[i].GetStreamClassType(), expected[i].classType);
        EXPECT_EQ(made[i].GetName(), expected[i].name);
        EXPECT_EQ(info.GetSuggestedIndex(), expected[i].suggestedIndex);
        EXPECT_EQ(info.GetDecoderIDOffset(), 1u);
        // The description's own fields are copied; a WAV stream then measures its file, in whole
        // 1/600 s audio frames (100 samples at 48 kHz hold one).
        if (expected[i].classType == 0x30001)
            EXPECT_DOUBLE_EQ(info.GetDuration(), 1.0 / 600.0);
        else
            EXPECT_EQ(info.GetDuration(), 2.5);
        EXPECT_EQ(made[i].GetDataPath(), File("m.wav"));
    }
    // The new ID 2 went into the session's copy; a caller can use the list again.
    EXPECT_EQ(list[0].GetUniqueID(), 1u); // the descriptions stay as they were
}

TEST_F(StreamImport_Streams, ARefusedTypeStopsTheImportAndKeepsEarlierStreams) {
    WriteBytes(File("m.wav"), SilentWav(100));
    const uint32_t refused[] = {0, 1, 8, 10, 200};
    for (uint32_t type : refused) {
        SCOPED_TRACE(type);
        // A new summary and session for each pass, so IDs and counts start again and the first
        // stream has ID 1 every time.
        Summary summary;
        auto session = MakeSession(summary, Folder());
        session->Open(FileSpec(File("r" + std::to_string(type) + ".ses")));
        // The refused description stands between two good ones. The first is already imported and
        // stays, and the third is not reached: the import is not undone as a whole.
        std::vector<Stream::StreamInfoEditor> list = {Describe(2, 0x30001, 1), Describe(type, 0x30001, 2),
                                                      Describe(2, 0x30001, 3)};
        std::vector<DVDStream> made;
        EXPECT_EQ(testsupport::Raised([&] {
                      DVDSession(session).ImportFromStreamInfo(FileSpec(File("m.wav")), list, made,
                                                               Tickler());
                  }),
                  "KV_X DVer -19011");
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0].GetUniqueID(), 1u);
        EXPECT_EQ(session->GetStreamCount(), 1u);
    }
}

TEST_F(StreamImport_Streams, ADescriptionOfAnUnknownClassLeavesNoStreamFile) {
    WriteBytes(File("m.wav"), SilentWav(100));
    auto session = NewSession("s.ses");
    // File type 3 with an unknown class fails with -19801, the code CreateStream raises for such a
    // class, and not with the -19011 of a refused file type. The second stream would have had ID
    // 2, which is looked up at the end.
    std::vector<Stream::StreamInfoEditor> list = {Describe(2, 0x30001, 1), Describe(3, 0x60000, 2)};
    std::vector<DVDStream> made;
    EXPECT_EQ(testsupport::Raised([&] {
                  session->ImportFromStreamInfo(session, FileSpec(File("m.wav")), list, made, Tickler());
              }),
              "KV_X DVer -19801");
    EXPECT_EQ(made.size(), 1u);
    EXPECT_EQ(session->GetStreamCount(), 1u);
    EXPECT_FALSE(session->HasStream(2));
}

// ---- MPEG imports

// Program streams made once per test program by ffmpeg: 2 s of 29.97 frames/s video with one MPEG
// audio stream, and 1 s of video alone as an elementary stream. Empty when ffmpeg failed.
struct ImportMedia {
    std::string twoStreams;
    std::string videoOnly;
};

// The static local runs the lambda on the first call and keeps its result, failures included, so
// ffmpeg is not tried again. A string left empty is how a failure reaches the caller.
const ImportMedia& MadeMedia() {
    static const ImportMedia media = [] {
        ImportMedia made;
        if (!outsidetool::InUsrBin("ffmpeg")) return made;
        std::string folder = (std::filesystem::temp_directory_path() / "importtestXXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs the string's own writable
        // buffer, and folder holds the real path afterwards.
        if (mkdtemp(folder.data()) == nullptr) return made;
        const std::string source = "ffmpeg -nostdin -loglevel error -y -f lavfi -i "
                                   "testsrc2=size=720x480:rate=30000/1001 -f lavfi -i "
                                   "sine=frequency=440:sample_rate=48000 ";
        auto read = [](const std::string& path) {
            std::ifstream in(path, std::ios::binary);
            return std::string(streamrest::ReadRest(in));
        };
        int status = 0;
        outsidetool::Run(
            source +
                "-t 2 -map 0:v -map 1:a -c:v mpeg2video -threads 1 -b:v 4M -g 15 -bf 2 -c:a mp2 -ar 48000 "
                "-ac 2 -f dvd '" +
                folder + "/ps.mpg' >/dev/null 2>&1",
            &status);
        // The file is read into memory before the folder is deleted below. If one command fails,
        // its string stays empty and the other command still runs.
        if (status == 0) made.twoStreams = read(folder + "/ps.mpg");
        outsidetool::Run(source + "-t 1 -map 0:v -c:v mpeg2video -threads 1 -g 15 -f mpeg2video '" + folder +
                             "/v.m2v' >/dev/null 2>&1",
                         &status);
        if (status == 0) made.videoOnly = read(folder + "/v.m2v");
        std::error_code ignored;
        // The overload with an error code does not throw, so a folder that cannot be deleted does
        // not spoil media already read.
        std::filesystem::remove_all(folder, ignored);
        return made;
    }();
    return media;
}

// Progress that throws the user's cancel ('DVer' -19012) on its `throwAt`-th report.
class CancelAt : public TickleImplBase {
public:
    explicit CancelAt(int throwAt) : throwAt_(throwAt) {}
    void Refresh() override {}
    void Progress(double) override {
        // Counts first and then compares, so throwAt is counted from 1: with 3, two reports return
        // and the third throws. Later reports would pass, which lets the public count show whether
        // the import went on after the cancel.
        if (++reports == throwAt_) throw KV_X(kDomainDVD, -19012);
    }
    int reports = 0;

private:
    int throwAt_;
};

// Puts the two generated files into the working folder for each test. A failed ASSERT in SetUp is
// fatal, so gtest skips the test body when ffmpeg made nothing.
class StreamImport_MPEG : public ImportFixture {
protected:
    void SetUp() override {
        ImportFixture::SetUp();
        ASSERT_FALSE(MadeMedia().twoStreams.empty()) << "ffmpeg could not make the program stream";
        ASSERT_FALSE(MadeMedia().videoOnly.empty()) << "ffmpeg could not make the video stream";
        WriteBytes(File("ps.mpg"), MadeMedia().twoStreams);
        WriteBytes(File("v.m2v"), MadeMedia().videoOnly);
    }
};

TEST_F(StreamImport_MPEG, NewStreamsAreNumberedAfterTheLastIDPlusTheirCount) {
    const struct {
        const char* file;
        uint32_t fileType;
        uint32_t classType;
        // The first new ID is the last ID plus the number of streams found: 10 + 2 = 12, then 13,
        // with 11 left unused. The lone video stream gets 10 + 1 = 11.
        std::vector<uint32_t> ids;
        // The classes come from the parsed data and not from the class asked for: asking for
        // 0x10003 also brings in the audio stream, and asking for 0x10001 gives 0x10003.
        std::vector<uint32_t> classes;
    } rows[] = {
        {"ps.mpg", 6, 0, {12, 13}, {0x10003, 0x30008}},
        {"ps.mpg", 9, 0, {12, 13}, {0x10003, 0x30008}},
        {"ps.mpg", 2, 0x10003, {12, 13}, {0x10003, 0x30008}},
        {"v.m2v", 2, 0x10001, {11}, {0x10003}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.file) + " " + std::to_string(row.fileType));
        Summary summary;
        auto session = MakeSession(summary, Folder());
        session->Open(FileSpec(File("m" + std::to_string(row.fileType) + row.file + ".ses")));
        session->GetCurrentEditor().SetLastUniqueID(10);
        std::vector<DVDStream> made;
        DVDSession(session).ImportFile(FileSpec(File(row.file)), row.fileType, row.classType, made,
                                       Tickler());
        ASSERT_EQ(made.size(), row.ids.size());
        for (size_t i = 0; i < made.size(); ++i) {
            EXPECT_EQ(made[i].GetUniqueID(), row.ids[i]);
            EXPECT_EQ(made[i].GetStreamClassType(), row.classes[i]);
            EXPECT_EQ(made[i].GetDataPath(), File(row.file));
        }
        // The last ID ends at the highest one handed out, 13 or 11, so a following stream does not
        // collide.
        EXPECT_EQ(session->GetCurrentEditor().GetLastUniqueID(), row.ids.back());
        EXPECT_EQ(session->GetStreamCount(), row.ids.size());
    }
}

TEST_F(StreamImport_MPEG, ADescriptionOfAProgramStreamParsesTheMediaFile) {
    auto session = NewSession("s.ses");
    std::vector<Stream::StreamInfoEditor> list = {Describe(2, 0x30000, 1, "first"), Describe(9, 0x10003, 2)};
    std::vector<DVDStream> made;
    session->ImportFromStreamInfo(session, FileSpec(File("ps.mpg")), list, made, Tickler());
    // Two descriptions give three streams: the one with file type 9 makes the import parse the
    // file, which adds both its video and its audio stream.
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0].GetName(), "first");
    EXPECT_EQ(made[1].GetStreamClassType(), 0x10003u);
    EXPECT_EQ(made[2].GetStreamClassType(), 0x30008u);
    EXPECT_EQ(made[1].GetUniqueID(), 3u); // last ID 1, two streams: 1 + 2
    EXPECT_EQ(made[2].GetUniqueID(), 4u);
}

TEST_F(StreamImport_MPEG, AFailedOrEmptyParseLeavesNoNewStreamFile) {
    // An MPEG-2 video elementary stream whose slices skip a row: bad stream data once a stream file exists.
    const std::string badSlices("\x00\x00\x01\xB3\x2D\x01\xE0\x34\xFF\xFF\xE0\x18"
                                "\x00\x00\x01\xB5\x14\x8A\x00\x01\x00\x00"
                                "\x00\x00\x01\xB8\x00\x08\x00\x00"
                                "\x00\x00\x01\x00\x00\x0F\xFF\xF8"
                                "\x00\x00\x01\x01\x12\x34\x56"
                                "\x00\x00\x01\x03\x12\x34\x56",
                                52);
    WriteBytes(File("slices.m2v"), badSlices);
    // A file that starts with a PES packet maps nothing.
    WriteBytes(File("pes.mpg"), std::string("\x00\x00\x01\xE0\x00\x08\x81\x80\x05\x21\x00\x01\x00\x01", 14) +
                                    badSlices.substr(0, 38));
    WriteBytes(File("noise.bin"), std::string(5000, '\x5A'));
    auto session = NewSession("s.ses", 3);
    DVDSession handle(session);
    // A stream from before the imports. The clean-up after a failure must remove the new stream
    // files and leave this one, so the count has to be 1 after each row.
    DVDStream kept;
    handle.AddStream(3, 0x30001, kept);
    // Lives outside the loop, as the Tickler gets just a pointer to it and its count is read at
    // the end. The other rows pass a null pointer and report no progress here.
    CancelAt cancel(3);
    const struct {
        const char* file;
        TickleImplBase* progress;
        const char* outcome;
    } rows[] = {{"slices.m2v", nullptr, "KV_X DVer -20400"},
                {"pes.mpg", nullptr, "KV_X DVer -19011"},
                {"noise.bin", nullptr, "KV_X DVer -19011"},
                {"ps.mpg", &cancel, "KV_X DVer -19012"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        std::vector<DVDStream> made;
        EXPECT_EQ(testsupport::Raised([&] {
                      handle.ImportFile(FileSpec(File(row.file)), 6, 0, made, Tickler(row.progress));
                  }),
                  row.outcome);
        // The caller's list stays empty even for the row that fails after a stream file was made,
        // so it holds no handle to a removed stream.
        EXPECT_TRUE(made.empty());
        ASSERT_EQ(session->GetStreamCount(), 1u);
        EXPECT_TRUE(session->HasStream(kept.GetUniqueID()));
    }
    // Exactly three reports: the import made none after the one that threw.
    EXPECT_EQ(cancel.reports, 3);
    // Ending the failed parse fails again: the console gets the line and the clean-up goes on.
    debugcapture::Start();
    std::vector<DVDStream> made;
    // The error that reaches the caller is still that of the parse; the second failure, met while
    // cleaning up, goes to the console and does not replace it.
    EXPECT_EQ(
        testsupport::Raised([&] { handle.ImportFile(FileSpec(File("slices.m2v")), 6, 0, made, Tickler()); }),
        "KV_X DVer -20400");
    const std::string console = debugcapture::Take();
    EXPECT_NE(console.find("Exception DVD err in ~MyMPEGMapBuilder()\n"), std::string::npos) << console;
    EXPECT_EQ(session->GetStreamCount(), 1u);
}
} // namespace stream_import_test
