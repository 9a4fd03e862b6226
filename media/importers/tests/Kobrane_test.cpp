// Tests of the QuickTime importer Kobrane through the test host, as the host calls it: its resources,
// start-up over the QuickTime wrapper (each start in a child process, as the wrapper caches the installed
// version once), and its formats.
#include "media/importers/tests/ImportTesting.h"

#include "outside/host/Ivrane.h"
#include "outside/host/IvraneWindows.h"
#include "outside/quicktime/Memory.h"
#include "outside/quicktime/MovieSettings.h"
#include "outside/quicktime/Movies.h"
#include "outside/quicktime/Startup.h"
#include "outside/quicktime/WindowPorts.h"
#include "outside/vfw/tests/VfwMedia.h"
#include "outside/win32/Clock.h"
#include "outside/win32/CodePages.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <ios>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace importers::testing {
namespace {

// A file opened as the host opens a QuickTime movie: with a cell for the private data.
struct QtFile {
    host::ImportFileRec record{};
    host::ImportFileInfoRec info{};
    void* privateCell = nullptr;
    void* movieCell = nullptr;
    int32_t opened = -1;
    int32_t described = -1;
};

class KobraneTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        MapFolders("Kobrane", {PLUGIN_KOBRANE});
        win32::SetAnsiCodePage(936); // the string table is the Simplified-Chinese build's
    }
    static void TearDownTestSuite() {
        win32::SetAnsiCodePage(1252);
        UnmapFolders();
    }
    void SetUp() override {
        testHost_ = LoadedHost();
        ASSERT_EQ(testHost_->Importers().size(), 1u);
        ASSERT_EQ(testHost_->Importers()[0].name, "QuickTime Importer");
    }
    void TearDown() override { testHost_.reset(); }

    int32_t Call(uint32_t selector, void* first, void* second) {
        return testHost_->CallImporter(0, selector, first, second);
    }

    // Runs the checks in a child process whose QuickTime answers 'qtim' with the version; the child
    // exits with 1 when a check failed there, without the process's exit handlers (which would clear
    // the parent's scratch folders).
    void InChild(int32_t qtim, const std::function<void()>& checks) {
        EXPECT_EXIT(
            {
                qt::SetQuickTimeVersionForTesting(qtim, false);
                checks();
                _exit(::testing::Test::HasFailure() ? 1 : 0);
            },
            ::testing::ExitedWithCode(0), "");
    }

    // Opens a file as the host does, with a cell for the private data and the importer's movie as the
    // file's reference; the answer of opening.
    int32_t Open(QtFile& file, const std::string& path,
                 uint32_t fileType = host::FourCC('M', 'o', 'o', 'V')) {
        file.record = testHost_->FileRecord(path, fileType);
        file.record.privateCell = &file.privateCell;
        const int32_t answer = Call(host::ImportSel_OpenFile, &file.movieCell, &file.record);
        file.record.fileRef = reinterpret_cast<intptr_t>(file.movieCell);
        return answer;
    }
    // The file information into file.info; the answer.
    int32_t Describe(QtFile& file) { return Call(host::ImportSel_GetFileInfo, &file.record, &file.info); }
    int32_t Close(QtFile& file) {
        intptr_t cell = file.record.fileRef;
        return Call(host::ImportSel_CloseFile, &cell, file.privateCell);
    }

    // Reads the first frame as stored, as the host does, and disposes of it; both succeed.
    void ReadFirstRawFrame(QtFile& file) {
        host::ImportRawFrameRequest raw{};
        raw.fileRef = file.record.fileRef;
        raw.privateData = file.privateCell;
        void* block = nullptr;
        EXPECT_EQ(Call(host::ImportSel_ReadRawFrame, &raw, &block), host::kImportOk);
        if (block != nullptr) {
            EXPECT_EQ(Call(host::ImportSel_DisposeRawFrame, block, nullptr), host::kImportOk);
        }
    }

    // The pixel aspect the file's description reports.
    void ExpectPixelAspect(const std::string& name, int32_t horizontal, int32_t vertical) {
        QtFile file;
        ASSERT_EQ(Open(file, "M:\\" + name), host::kImportOk) << name;
        ASSERT_EQ(Describe(file), host::kImportOk) << name;
        EXPECT_EQ(file.info.pixelAspectX, horizontal) << name;
        EXPECT_EQ(file.info.pixelAspectY, vertical) << name;
        EXPECT_EQ(Close(file), host::kImportOk);
    }

    std::unique_ptr<host::TestHost> testHost_;
};

TEST_F(KobraneTest, ResourcesHoldTheHostsBytes) {
    void* module = testHost_->Importers()[0].module;
    EXPECT_EQ(Resource(module, "TYPE", 1000), std::string("\0\0TPMI", 6));
    EXPECT_EQ(Resource(module, "IMPT", 1000), std::string("\0\0VooM", 6));
    EXPECT_EQ(Resource(module, "TEXT", 1000), std::string("\0\0QuickTime Importer\0", 21));
    EXPECT_EQ(Resource(module, "DRVS", 1000), std::string("\0\0\2\0", 4));
    EXPECT_EQ(Resource(module, "TEXT", 10000), std::string("\0\0mov\0\0", 7));
    EXPECT_EQ(Resource(module, "TEXT", 10001), std::string("\0\0gif\0\0", 7));
    EXPECT_EQ(Resource(module, "TEXT", 10003), std::string("\0\0dv\0\0", 6));
    // A zero, the count 6, then lists 10000 to 10005 in blocks 100 to 105.
    std::string lists("\0\0\6\0", 4);
    for (int i = 0; i < 6; ++i) {
        const int list = 10000 + i, block = 100 + i;
        lists += char(list & 0xFF);
        lists += char(list >> 8);
        lists += char(block);
        lists += '\0';
    }
    EXPECT_EQ(Resource(module, "STR#", 1000), lists);
}

TEST_F(KobraneTest, StartsOverQuickTimeAndSetsItsFlagsAndGlobals) {
    InChild(0x06508000, [this] {
        host::SetAGlobal(87, 0);
        host::SetAGlobal(88, 0);
        host::ImporterInfoRec info{};
        EXPECT_EQ(Call(host::ImportSel_Startup, &info, nullptr), host::kImportOk);
        EXPECT_EQ(info.flags4, 1);
        EXPECT_EQ(info.flags8, 1);
        EXPECT_EQ(info.flags48, 1);
        EXPECT_EQ(info.flags12, 0);
        EXPECT_EQ(host::GetAGlobal(87), 30000);
        EXPECT_EQ(host::GetAGlobal(88), 30000);
        EXPECT_EQ(qt::MoviesEntriesForTesting(), 1);
        EXPECT_EQ(Call(host::ImportSel_Shutdown, nullptr, nullptr), host::kImportOk);
        EXPECT_EQ(qt::QTMLStartsForTesting(), 0);
    });
}

TEST_F(KobraneTest, AnswersThirteenWhenQuickTimeCannotStart) {
    InChild(0x06508000, [this] {
        qt::SetStartFailsForTesting(true, false);
        host::ImporterInfoRec info{};
        EXPECT_EQ(Call(host::ImportSel_Startup, &info, nullptr), host::kImportCannotStart);
        EXPECT_EQ(info.flags4, 1);
        EXPECT_EQ(info.flags48, 1);
        qt::SetStartFailsForTesting(false, false);
        qt::SetGrexComponentsPresentForTesting(false);
        EXPECT_EQ(Call(host::ImportSel_Startup, &info, nullptr), host::kImportCannotStart);
        EXPECT_EQ(qt::QTMLStartsForTesting(), 0);
    });
}

TEST_F(KobraneTest, StopsTooOldAQuickTimeAndStillAnswersZero) {
    // 4.0.2 is below 4.0.3; version 0 (the query failing) is too.
    for (const bool queryFails : {false, true}) {
        InChild(0x04028000, [this, queryFails] {
            qt::SetQuickTimeVersionForTesting(0x04028000, queryFails);
            host::SetAGlobal(87, 0);
            host::ImporterInfoRec info{};
            EXPECT_EQ(Call(host::ImportSel_Startup, &info, nullptr), host::kImportOk);
            EXPECT_EQ(info.flags8, 1);
            EXPECT_EQ(qt::QTMLStartsForTesting(), 0);
            EXPECT_EQ(qt::MoviesEntriesForTesting(), 0);
            EXPECT_EQ(host::GetAGlobal(87), 30000);
        });
    }
}

// What ffprobe tells of a file's picture stream: frames, rate and size.
struct Probed {
    long long frames = 0;
    long long rateNum = 0, rateDen = 1;
    int32_t width = 0, height = 0;
};
Probed Probe(const std::string& file) {
    Probed p;
    const std::string out =
        vfw::testing::Run("ffprobe -v error -count_packets -select_streams v:0 -show_entries "
                          "stream=nb_read_packets,r_frame_rate,width,height -of csv=p=0 '" +
                          file + "'");
    // width,height,r_frame_rate,nb_read_packets
    std::sscanf(out.c_str(), "%d,%d,%lld/%lld,%lld", &p.width, &p.height, &p.rateNum, &p.rateDen, &p.frames);
    return p;
}

TEST_F(KobraneTest, HandsDvFramesOverAsStored) {
    struct Case {
        std::string name, arguments;
        uint32_t format, otherFormat, secondPixelFormat;
        size_t frameBytes;
    };
    const Case cases[] = {
        {"ntsc-dv.mov",
         "-f lavfi -i testsrc=size=720x480:rate=30000/1001 -t 0.5 -c:v dvvideo -pix_fmt yuv411p",
         host::kImportPixelDvNtsc, host::kImportPixelDvPal, host::kImportPixelDvNtsc, 120000},
        {"pal-dv.mov",
         "-f lavfi -i testsrc=size=720x576:rate=25 -f lavfi -i sine=sample_rate=48000 -t 0.5 -c:v dvvideo "
         "-pix_fmt yuv420p -c:a pcm_s16be -ac 2",
         host::kImportPixelDvPal, host::kImportPixelDvNtsc, host::kImportPixelDvPal, 144000},
    };
    for (const Case& c : cases) {
        const std::string dv = Make(c.name, c.arguments);
        ASSERT_FALSE(dv.empty()) << c.name;
        const std::string stored = Decode(dv, "-map 0:v -c copy -f rawvideo");
        ASSERT_EQ(stored.size() % c.frameBytes, 0u) << c.name;
        ASSERT_GE(stored.size(), c.frameBytes * 10) << c.name;
        QtFile file;
        ASSERT_EQ(Open(file, "M:\\" + c.name), host::kImportOk);
        ASSERT_EQ(Describe(file), host::kImportOk);
        EXPECT_EQ(file.info.dvKind, 2) << c.name;
        host::ImportPixelFormatRec pixels{};
        pixels.privateData = file.privateCell;
        EXPECT_EQ(Call(host::ImportSel_GetIndexedPixelFormat, reinterpret_cast<void*>(1), &pixels), 0);
        EXPECT_EQ(pixels.pixelFormat, c.secondPixelFormat) << c.name;
        std::vector<uint8_t> frame(c.frameBytes);
        const size_t frames = stored.size() / c.frameBytes;
        for (size_t i = 0; i < frames; ++i) {
            host::ImportFrameRec request{};
            request.pixelFormat = c.format;
            request.destination = frame.data();
            request.time = int32_t(i) * file.info.frameDuration;
            request.privateData = file.privateCell;
            ASSERT_EQ(Call(host::ImportSel_ImportFrame, file.movieCell, &request), host::kImportOk) << i;
            EXPECT_EQ(std::memcmp(frame.data(), stored.data() + i * c.frameBytes, c.frameBytes), 0)
                << c.name << " frame " << i;
        }
        // The other line count's frames are not passed through but drawn, and without a host buffer
        // to draw into that answers 4; a frame past the end is not passed through either.
        host::ImportFrameRec request{};
        request.destination = frame.data();
        request.privateData = file.privateCell;
        request.pixelFormat = c.otherFormat;
        request.pixelBufferIndex = 999;
        EXPECT_EQ(Call(host::ImportSel_ImportFrame, file.movieCell, &request), host::kImportNoMemory);
        request.pixelFormat = c.format;
        request.time = int32_t(frames + 5) * file.info.frameDuration;
        EXPECT_EQ(Call(host::ImportSel_ImportFrame, file.movieCell, &request), host::kImportUnsupported);
        EXPECT_EQ(Close(file), host::kImportOk);
    }
}

TEST_F(KobraneTest, DescribesMoviesAsFfprobeSeesThem) {
    const std::string dv = Make("ntsc-dv.mov", "-f lavfi -i testsrc=size=720x480:rate=30000/1001 -t 0.5 "
                                               "-c:v dvvideo -pix_fmt yuv411p");
    const std::string jpeg =
        Make("jpeg.mov", "-f lavfi -i testsrc=size=64x48:rate=25 -frames:v 12 -c:v mjpeg -pix_fmt yuvj420p");
    ASSERT_FALSE(dv.empty());
    ASSERT_FALSE(jpeg.empty());
    struct Case {
        std::string name, path;
        uint32_t codec;
        uint8_t dvKind;
        uint32_t secondPixelFormat; // 0: none
    };
    const Case cases[] = {
        {"ntsc-dv.mov", dv, host::FourCC('d', 'v', 'c', ' '), 2, host::kImportPixelDvNtsc},
        {"jpeg.mov", jpeg, host::FourCC('j', 'p', 'e', 'g'), 0, 0},
    };
    for (const Case& c : cases) {
        const Probed probed = Probe(c.path);
        ASSERT_GT(probed.frames, 0) << c.name;
        QtFile file;
        file.record = testHost_->FileRecord("M:\\" + c.name, host::FourCC('M', 'o', 'o', 'V'));
        file.record.privateCell = &file.privateCell;
        ASSERT_EQ(Call(host::ImportSel_OpenFile, &file.movieCell, &file.record), host::kImportOk) << c.name;
        ASSERT_NE(file.privateCell, nullptr);
        ASSERT_NE(file.movieCell, nullptr);
        file.record.fileRef = reinterpret_cast<intptr_t>(file.movieCell);
        qt::ResetMediaCallsForTesting();
        ASSERT_EQ(Call(host::ImportSel_GetFileInfo, &file.record, &file.info), host::kImportOk) << c.name;
        // Described from a flattened copy of the whole movie.
        const std::vector<std::string> calls = qt::MediaCallsForTesting();
        EXPECT_NE(std::find(calls.begin(), calls.end(), "AddMovieSelection"), calls.end()) << c.name;
        EXPECT_EQ(file.info.hasVideo, 1);
        EXPECT_EQ(file.info.hasAudio, 0);
        EXPECT_EQ(file.info.width, probed.width);
        EXPECT_EQ(file.info.height, probed.height);
        EXPECT_EQ(file.info.videoCodec, c.codec) << c.name;
        EXPECT_EQ(file.info.dvKind, c.dvKind) << c.name;
        EXPECT_EQ(file.info.byte206, 1);
        EXPECT_EQ(file.info.alphaKind, 5);
        // The rate the importer reports is ffprobe's, to a hundredth of a frame a second.
        ASSERT_GT(file.info.frameDuration, 0);
        const double rate = double(file.info.videoScale) / file.info.frameDuration;
        EXPECT_NEAR(rate, double(probed.rateNum) / double(probed.rateDen), 0.01) << c.name;
        EXPECT_EQ(file.info.videoDuration, probed.frames * file.info.frameDuration) << c.name;

        host::ImportPixelFormatRec pixels{};
        pixels.privateData = file.privateCell;
        const int32_t second =
            Call(host::ImportSel_GetIndexedPixelFormat, reinterpret_cast<void*>(1), &pixels);
        if (c.secondPixelFormat != 0) {
            EXPECT_EQ(second, host::kImportOk);
            EXPECT_EQ(pixels.pixelFormat, c.secondPixelFormat);
        } else {
            EXPECT_EQ(second, host::kImportNoFormat);
        }

        // Released and described again: the stored values, at once.
        EXPECT_EQ(Call(host::ImportSel_ReleaseFile, &file.movieCell, file.privateCell), host::kImportOk);
        host::ImportFileInfoRec again{};
        EXPECT_EQ(Call(host::ImportSel_GetFileInfo, &file.record, &again), host::kImportOk);
        EXPECT_EQ(again.videoDuration, file.info.videoDuration);
        EXPECT_EQ(again.privateData, file.privateCell);

        intptr_t cell = file.record.fileRef;
        EXPECT_EQ(Call(host::ImportSel_CloseFile, &cell, file.privateCell), host::kImportOk);
        EXPECT_EQ(cell, -1);
    }
}

TEST_F(KobraneTest, RefusesDvFramesCutOffByATruncatedFile) {
    // The movie first, then the samples; the file cut in the middle of its samples.
    const std::string whole =
        Make("faststart-dv.mov", "-f lavfi -i testsrc=size=720x480:rate=30000/1001 -t 0.5 "
                                 "-c:v dvvideo -pix_fmt yuv411p -movflags faststart");
    ASSERT_FALSE(whole.empty());
    std::vector<uint8_t> bytes = Bytes(whole);
    ASSERT_GT(bytes.size(), 120000u * 10);
    bytes.resize(bytes.size() / 2);
    WriteFile("cut-dv.mov", bytes);
    QtFile file;
    ASSERT_EQ(Open(file, "M:\\cut-dv.mov"), host::kImportOk);
    ASSERT_EQ(Describe(file), host::kImportOk);
    const int32_t frames = file.info.videoDuration / file.info.frameDuration;
    std::vector<uint8_t> frame(120000);
    int32_t delivered = 0, refused = 0;
    for (int32_t i = 0; i < frames; ++i) {
        host::ImportFrameRec request{};
        request.pixelFormat = host::kImportPixelDvNtsc;
        request.destination = frame.data();
        request.time = i * file.info.frameDuration;
        request.privateData = file.privateCell;
        const int32_t answer = Call(host::ImportSel_ImportFrame, file.movieCell, &request);
        (answer == host::kImportOk ? delivered : refused) += 1;
        if (answer != host::kImportOk) {
            EXPECT_EQ(answer, host::kImportUnsupported) << i;
        }
    }
    // The first frames lie within what is left, the last ones beyond it.
    EXPECT_GT(delivered, 0);
    EXPECT_GT(refused, 0);
    EXPECT_EQ(Close(file), host::kImportOk);
}

TEST_F(KobraneTest, StoredFramesAreWhereFfprobeSeesThemWithTheirKeyFrames) {
    const std::string movie =
        Make("gop3.mov", "-f lavfi -i testsrc=size=64x48:rate=25 -frames:v 8 -c:v mpeg4 -g 3 "
                         "-bf 0 -threads 1");
    ASSERT_FALSE(movie.empty());
    struct Packet {
        long long pos = 0;
        int size = 0;
        bool key = false;
    };
    std::vector<Packet> packets;
    std::istringstream lines(vfw::testing::Run(
        "ffprobe -v error -select_streams v -show_entries packet=pos,size,flags -of csv=p=0 '" + movie +
        "'"));
    for (std::string line; std::getline(lines, line);) {
        Packet p;
        char flags[8] = {};
        if (std::sscanf(line.c_str(), "%d,%lld,%7s", &p.size, &p.pos, flags) == 3) {
            p.key = flags[0] == 'K';
            packets.push_back(p);
        }
    }
    ASSERT_EQ(packets.size(), 8u);
    const std::vector<uint8_t> bytes = Bytes(movie);
    QtFile file;
    ASSERT_EQ(Open(file, "M:\\gop3.mov"), host::kImportOk);
    ASSERT_EQ(Describe(file), host::kImportOk);
    int32_t key = 0;
    for (int32_t i = 0; i < 8; ++i) {
        const Packet& p = packets[size_t(i)];
        if (p.key) key = i;
        host::ImportCompressedFrameRequest request{};
        request.fileRef = file.record.fileRef;
        request.privateData = file.privateCell;
        request.frame = i;
        host::ImportCompressedFrameRec frame{};
        ASSERT_EQ(Call(host::ImportSel_GetCompressedFrame, &request, &frame), host::kImportOk) << i;
        EXPECT_EQ(frame.size, p.size) << i;
        EXPECT_EQ(frame.isDelta, p.key ? 0 : 1) << i;
        EXPECT_EQ(frame.keyFrame, key) << i;
        ASSERT_NE(frame.format, nullptr);
        EXPECT_EQ(Call(host::ImportSel_DisposeCompressedFrame, frame.format, nullptr), host::kImportOk);

        host::ImportRawFrameRequest raw{};
        raw.fileRef = file.record.fileRef;
        raw.privateData = file.privateCell;
        raw.frame = i;
        void* block = nullptr;
        ASSERT_EQ(Call(host::ImportSel_ReadRawFrame, &raw, &block), host::kImportOk) << i;
        ASSERT_NE(block, nullptr) << i;
        ASSERT_EQ(host::MqGetPtrSize(block), p.size) << i;
        EXPECT_EQ(std::memcmp(block, bytes.data() + p.pos, size_t(p.size)), 0) << i;
        EXPECT_EQ(Call(host::ImportSel_DisposeRawFrame, block, nullptr), host::kImportOk);
    }
    // Past the last frame: no size and no handle; the raw cell is left as it was.
    host::ImportCompressedFrameRequest request{};
    request.privateData = file.privateCell;
    request.frame = 20;
    host::ImportCompressedFrameRec frame{};
    frame.size = 5;
    EXPECT_EQ(Call(host::ImportSel_GetCompressedFrame, &request, &frame), host::kImportNothing);
    EXPECT_EQ(frame.size, 0);
    EXPECT_EQ(frame.format, nullptr);
    host::ImportRawFrameRequest raw{};
    raw.privateData = file.privateCell;
    raw.frame = 20;
    void* untouched = &raw;
    EXPECT_EQ(Call(host::ImportSel_ReadRawFrame, &raw, &untouched), host::kImportOk);
    EXPECT_EQ(untouched, &raw);
    raw.privateData = nullptr;
    EXPECT_EQ(Call(host::ImportSel_ReadRawFrame, &raw, &untouched), host::kImportNothing);
    EXPECT_EQ(Close(file), host::kImportOk);
}

TEST_F(KobraneTest, AnswersTheOpenErrorOfAFileThatIsNoMovie) {
    WriteFile("not-a-movie.mov", std::vector<uint8_t>(64, 0x5A));
    QtFile file;
    file.record = testHost_->FileRecord("M:\\not-a-movie.mov", host::FourCC('M', 'o', 'o', 'V'));
    file.record.privateCell = &file.privateCell;
    const int32_t opened = Call(host::ImportSel_OpenFile, &file.movieCell, &file.record);
    EXPECT_EQ(opened, -2010);
    EXPECT_EQ(file.movieCell, nullptr);
    intptr_t cell = 0;
    EXPECT_EQ(Call(host::ImportSel_CloseFile, &cell, file.privateCell), host::kImportOk);
    EXPECT_EQ(Call(host::ImportSel_CloseFile, &cell, nullptr), host::kImportOk);
}

TEST_F(KobraneTest, OpeningAgainKeepsTheOpenMovieOnlyWhileHostGlobal381IsSet) {
    // Opened again after the file was replaced by one that is no movie: a kept movie answers 0 with
    // the same reference, a movie opened afresh the open error.
    for (const intptr_t keep : {intptr_t(1), intptr_t(0)}) {
        const std::string name = "reopened-" + std::to_string(keep) + ".mov";
        const std::string path =
            Make(name, "-f lavfi -i testsrc=size=64x48:rate=25 -frames:v 3 -c:v mjpeg -pix_fmt yuvj420p");
        ASSERT_FALSE(path.empty());
        QtFile file;
        ASSERT_EQ(Open(file, "M:\\" + name), host::kImportOk);
        void* first = file.movieCell;
        WriteFile(name, std::vector<uint8_t>(64, 0x5A));
        host::SetAGlobal(381, keep);
        const int32_t again = Call(host::ImportSel_OpenFile, &file.movieCell, &file.record);
        host::SetAGlobal(381, 0);
        if (keep != 0) {
            EXPECT_EQ(again, host::kImportOk);
            EXPECT_EQ(file.movieCell, first);
        } else {
            EXPECT_EQ(again, -2010);
            EXPECT_EQ(file.movieCell, nullptr);
        }
        EXPECT_EQ(Close(file), host::kImportOk);
    }
}

TEST_F(KobraneTest, OffersMoviesAndStillsAndTheirPixelFormats) {
    struct Case {
        intptr_t index;
        uint32_t type;
        uint32_t flags;
    };
    for (const Case& c : {Case{0, host::FourCC('M', 'o', 'o', 'V'), 0xE608},
                          Case{1, host::FourCC('Q', 'S', 'T', 'L'), 0xE018}}) {
        host::ImportFormatRec format{};
        ASSERT_EQ(Call(host::ImportSel_GetIndexedFormat, reinterpret_cast<void*>(c.index), &format), 0);
        EXPECT_EQ(format.fileType, c.type);
        EXPECT_EQ(format.flags, c.flags);
        // "QuickTime 影片" in the Simplified-Chinese code page.
        EXPECT_STREQ(format.description, "QuickTime \xD3\xB0\xC6\xAC");
        EXPECT_STREQ(format.shortName, "QuickTime");
        EXPECT_EQ(std::string(format.extensions, 5), std::string("mov\0\0", 5));
    }
    host::ImportFormatRec format{};
    EXPECT_EQ(Call(host::ImportSel_GetIndexedFormat, reinterpret_cast<void*>(2), &format),
              host::kImportNoFormat);

    host::ImportPixelFormatRec pixels{};
    EXPECT_EQ(Call(host::ImportSel_GetIndexedPixelFormat, nullptr, &pixels), host::kImportOk);
    EXPECT_EQ(pixels.pixelFormat, host::kImportPixelBgra);
    // Without a described DV file there is no second format.
    EXPECT_EQ(Call(host::ImportSel_GetIndexedPixelFormat, reinterpret_cast<void*>(1), &pixels),
              host::kImportNoFormat);
    EXPECT_EQ(Call(host::ImportSel_GetIndexedPixelFormat, reinterpret_cast<void*>(2), &pixels),
              host::kImportNoFormat);
    int32_t record[64] = {};
    EXPECT_EQ(Call(host::ImportSel_Probe28, record, record), host::kImportProbeAnswer);
    for (const uint32_t selector : {2u, 3u, 4u, 6u, 20u, 21u, 22u, 29u})
        EXPECT_EQ(Call(selector, record, record), host::kImportUnsupported) << selector;
}

// What ffmpeg decodes of a file's sound, as 32-bit floats interleaved.
std::vector<float> DecodedSound(const std::string& file, int channels) {
    const std::string bytes = Decode(file, "-map 0:a -ac " + std::to_string(channels) + " -f f32le");
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

TEST_F(KobraneTest, DeliversTheSoundFfmpegDecodes) {
    struct Case {
        std::string name, arguments;
        int32_t rate, channels, sampleType;
        int32_t padding = 0; // frames ffmpeg decodes past the track's length (a last packet's)
    };
    // 16-bit 'twos' beside DV, 8-bit offset-binary and 'twos' sound alone, 16-bit little-endian 'sowt'.
    const Case cases[] = {
        {"pal-dv-sound.mov",
         "-f lavfi -i testsrc=size=720x576:rate=25 -f lavfi -i sine=frequency=440:sample_rate=48000 -t 1.6 "
         "-c:v dvvideo -pix_fmt yuv420p -c:a pcm_s16be -ac 2",
         48000, 2, 3},
        {"raw8.mov", "-f lavfi -i sine=frequency=300:sample_rate=22050 -t 2.3 -c:a pcm_u8", 22050, 1, 2},
        {"twos8.mov", "-f lavfi -i sine=frequency=500:sample_rate=11025 -t 1.2 -c:a pcm_s8 -ac 2", 11025, 2,
         2},
        {"sowt16.mov",
         "-f lavfi -i testsrc=size=64x48:rate=25 -f lavfi -i sine=frequency=700:sample_rate=32000 -t 1.4 "
         "-c:v mjpeg -pix_fmt yuvj420p -c:a pcm_s16le",
         32000, 1, 3},
        // IMA ADPCM in 1024-byte blocks of 2041 frames: a version-1 description; each second's export
        // starts at the block holding it.
        {"imablocks.mov", "-f lavfi -i sine=frequency=440:sample_rate=22050 -t 2.3 -c:a adpcm_ima_wav", 22050,
         1, 3, 2041},
    };
    for (const Case& c : cases) {
        const std::string path = Make(c.name, c.arguments);
        ASSERT_FALSE(path.empty()) << c.name;
        const std::vector<float> expected = DecodedSound(path, c.channels);
        const size_t decodedFrames = expected.size() / size_t(c.channels);
        ASSERT_GT(decodedFrames, size_t(c.rate)) << c.name;
        QtFile file;
        ASSERT_EQ(Open(file, "M:\\" + c.name), host::kImportOk) << c.name;
        ASSERT_EQ(Describe(file), host::kImportOk) << c.name;
        EXPECT_EQ(file.info.hasAudio, 1) << c.name;
        EXPECT_EQ(file.info.sampleRate, float(c.rate)) << c.name;
        EXPECT_EQ(file.info.channelKind, c.channels) << c.name;
        EXPECT_EQ(file.info.sampleType, c.sampleType) << c.name;
        EXPECT_EQ(file.info.sequentialAudio, 0);
        // The length covers what ffmpeg decodes, rounded up to whole frames at most.
        const auto total = int64_t(file.info.sampleFrames);
        EXPECT_GE(total + c.padding, int64_t(decodedFrames)) << c.name;
        const size_t compared = std::min(decodedFrames, size_t(total));
        EXPECT_LE(total, int64_t(decodedFrames) + c.rate / 25) << c.name;

        // Read in slices across the one-second exports, then once more at a position far in.
        std::vector<std::vector<float>> channels(size_t(c.channels), std::vector<float>(size_t(total)));
        std::vector<float*> buffers;
        for (auto& channel : channels) buffers.push_back(channel.data());
        const int32_t slice = 7919;
        for (int64_t at = 0; at < total; at += slice) {
            std::vector<float*> out;
            for (float* b : buffers) out.push_back(b + at);
            host::ImportAudioRec request{};
            request.start = at;
            request.frames = int32_t(std::min<int64_t>(slice, total - at));
            request.buffers = out.data();
            request.privateData = file.privateCell;
            ASSERT_EQ(Call(host::ImportSel_ImportAudio, file.movieCell, &request), host::kImportOk) << at;
        }
        size_t differing = 0;
        for (size_t i = 0; i < compared; ++i)
            for (int ch = 0; ch < c.channels; ++ch)
                differing += channels[size_t(ch)][i] != expected[i * size_t(c.channels) + size_t(ch)] ? 1 : 0;
        EXPECT_EQ(differing, 0u) << c.name;

        std::vector<float> again(size_t(c.channels) * 300);
        std::vector<float*> againBuffers;
        for (int ch = 0; ch < c.channels; ++ch) againBuffers.push_back(again.data() + ch * 300);
        host::ImportAudioRec request{};
        request.start = int64_t(compared) - 1000;
        request.frames = 300;
        request.buffers = againBuffers.data();
        request.privateData = file.privateCell;
        ASSERT_EQ(Call(host::ImportSel_ImportAudio, file.movieCell, &request), host::kImportOk);
        for (int ch = 0; ch < c.channels; ++ch)
            EXPECT_EQ(again[size_t(ch) * 300 + 17],
                      expected[(compared - 1000 + 17) * size_t(c.channels) + size_t(ch)])
                << c.name;

        // At the end: silence and 0; after it: 1.
        std::fill(again.begin(), again.end(), 1.0f);
        request.start = total;
        ASSERT_EQ(Call(host::ImportSel_ImportAudio, file.movieCell, &request), host::kImportOk) << c.name;
        EXPECT_EQ(std::count(again.begin(), again.end(), 0.0f), std::ptrdiff_t(again.size())) << c.name;
        request.start = total + 1;
        EXPECT_EQ(Call(host::ImportSel_ImportAudio, file.movieCell, &request), host::kImportNothing)
            << c.name;
        EXPECT_EQ(Close(file), host::kImportOk);
    }
}

TEST_F(KobraneTest, TakesSoundBelowAThousandHertzAsNone) {
    const std::string path = Make("slow-sound.mov", "-f lavfi -i testsrc=size=64x48:rate=25 -f lavfi -i "
                                                    "sine=frequency=100:sample_rate=800 -t 1 -c:v mjpeg "
                                                    "-pix_fmt yuvj420p -c:a pcm_s16be");
    ASSERT_FALSE(path.empty());
    ASSERT_EQ(vfw::testing::Run("ffprobe -v error -select_streams a:0 -show_entries stream=sample_rate -of "
                                "csv=p=0 '" +
                                path + "'"),
              "800\n");
    QtFile file;
    ASSERT_EQ(Open(file, "M:\\slow-sound.mov"), host::kImportOk);
    ASSERT_EQ(Describe(file), host::kImportOk);
    EXPECT_EQ(file.info.hasVideo, 1);
    EXPECT_EQ(file.info.hasAudio, 0);
    float sample = 1.0f;
    float* buffers[1] = {&sample};
    host::ImportAudioRec request{};
    request.frames = 1;
    request.buffers = buffers;
    request.privateData = file.privateCell;
    EXPECT_EQ(Call(host::ImportSel_ImportAudio, file.movieCell, &request), host::kImportNothing);
    EXPECT_EQ(Close(file), host::kImportOk);
}

// Adds a clip region to an ffmpeg-made movie, whose 'moov' ends the file: a 'clip' atom holding a
// 'crgn' of the region's words (its size word first), appended to the 'moov' and counted in its size.
void AddClipRegion(const std::string& path, const std::vector<uint16_t>& words) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const auto be32 = [&bytes](size_t at) {
        return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
               uint32_t(uint8_t(bytes[at + 2])) << 8 | uint8_t(bytes[at + 3]);
    };
    size_t moov = 0;
    while (moov + 8 <= bytes.size() && std::string(bytes.data() + moov + 4, 4) != "moov") moov += be32(moov);
    ASSERT_LE(moov + 8, bytes.size());
    ASSERT_EQ(moov + be32(moov), bytes.size());
    std::vector<char> region;
    for (const uint16_t word : words) region.insert(region.end(), {char(word >> 8), char(word & 0xFF)});
    const auto atom = [](const char* type, const std::vector<char>& body) {
        const auto size = uint32_t(8 + body.size());
        std::vector<char> made{char(size >> 24), char(size >> 16), char(size >> 8), char(size)};
        made.insert(made.end(), type, type + 4);
        made.insert(made.end(), body.begin(), body.end());
        return made;
    };
    const std::vector<char> clip = atom("clip", atom("crgn", region));
    const uint32_t size = be32(moov) + uint32_t(clip.size());
    for (int i = 0; i < 4; ++i) bytes[moov + size_t(i)] = char(size >> (24 - 8 * i));
    bytes.insert(bytes.end(), clip.begin(), clip.end());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), std::streamsize(bytes.size()));
}

// The movie's clip region: read from the file as handles hold it (16-bit words little-endian); a
// region whose size word is not its atom's is none. The importer describes each movie (its flattened
// copy asks for the region and releases it).
TEST_F(KobraneTest, HandsOutTheClipRegionAMovieCarries) {
    struct Case {
        std::string name;
        std::vector<uint16_t> words; // empty: no clip atom
        std::vector<char> region;    // as GetMovieClipRgn hands it out, empty for none
    };
    const Case cases[] = {
        {"clip-none.mov", {}, {}},
        {"clip-rect.mov", {10, 2, 4, 40, 60}, {10, 0, 2, 0, 4, 0, 40, 0, 60, 0}},
        {"clip-bad-size.mov", {12, 2, 4, 40, 60}, {}},
    };
    for (const Case& c : cases) {
        const std::string path =
            Make(c.name, "-f lavfi -i testsrc=size=64x48:rate=25 -frames:v 3 -c:v mjpeg -pix_fmt yuvj420p");
        ASSERT_FALSE(path.empty()) << c.name;
        if (!c.words.empty()) AddClipRegion(path, c.words);
        // The movie still reads as ffmpeg sees it.
        EXPECT_EQ(vfw::testing::Run("ffmpeg -nostdin -v error -xerror -threads 1 -i '" + path +
                                    "' -f null - && echo =ok"),
                  "=ok\n")
            << c.name;
        qt::FSSpec spec;
        int16_t ref = 0;
        qt::Movie movie = nullptr;
        ASSERT_EQ(qt::NativePathNameToFSSpec(path.c_str(), &spec), qt::noErr);
        ASSERT_EQ(qt::OpenMovieFile(&spec, &ref), qt::noErr);
        ASSERT_EQ(qt::NewMovieFromFile(&movie, ref), qt::noErr);
        qt::CloseMovieFile(ref);
        // The movie's own region, and a new movie's once the settings are copied to it.
        qt::Movie copy = qt::NewMovie(0);
        ASSERT_EQ(qt::CopyMovieSettings(movie, copy), qt::noErr);
        for (const qt::Movie asked : {movie, copy}) {
            qt::RgnHandle region = qt::GetMovieClipRgn(asked);
            EXPECT_EQ(region != nullptr ? region->bytes : std::vector<char>{}, c.region) << c.name;
            qt::DisposeHandle(region);
        }
        qt::DisposeMovie(copy);
        qt::DisposeMovie(movie);

        QtFile file;
        ASSERT_EQ(Open(file, "M:\\" + c.name), host::kImportOk) << c.name;
        ASSERT_EQ(Describe(file), host::kImportOk) << c.name;
        EXPECT_EQ(Close(file), host::kImportOk);
    }
}

TEST_F(KobraneTest, ReportsThePixelAspectOfThePictureDescription) {
    struct Case {
        std::string name, sar;
        int32_t horizontal, vertical; // 0: none reported
    };
    // 10:11 is the host's 648:720; a plain ratio is passed on as the file states it.
    const Case cases[] = {
        {"sar-10-11.mov", "10/11", 648, 720},
        {"sar-40-33.mov", "40/33", 40, 33},
    };
    for (const Case& c : cases) {
        const std::string path =
            Make(c.name, "-f lavfi -i testsrc=size=64x48:rate=25 -frames:v 3 -vf setsar=" + c.sar +
                             " -c:v mjpeg -pix_fmt yuvj420p");
        ASSERT_FALSE(path.empty()) << c.name;
        // The container states the ratio, as ffprobe reads it.
        std::string probed = vfw::testing::Run(
            "ffprobe -v error -select_streams v:0 -show_entries stream=sample_aspect_ratio -of csv=p=0 '" +
            path + "'");
        std::replace(probed.begin(), probed.end(), ':', '/');
        EXPECT_EQ(probed, c.sar + "\n") << c.name;
        ExpectPixelAspect(c.name, c.horizontal, c.vertical);
    }
}

TEST_F(KobraneTest, ReportsThePixelAspectOfDvFramesWithoutAPixelSpacing) {
    struct Case {
        std::string name, size, sar, pixels, display;
        int32_t horizontal, vertical;
    };
    // The display mode the encoder stamps from the sample aspect: 16:9 and 4:3 of each line count.
    const Case cases[] = {
        {"pal-wide.mov", "720x576", "64/45", "yuv420p", "16:9", 1024, 720},
        {"pal-narrow.mov", "720x576", "16/15", "yuv420p", "4:3", 768, 720},
        {"ntsc-wide.mov", "720x480", "32/27", "yuv411p", "16:9", 864, 720},
        {"ntsc-narrow.mov", "720x480", "8/9", "yuv411p", "4:3", 648, 720},
    };
    for (const Case& c : cases) {
        const std::string rate = c.size == "720x576" ? "25" : "30000/1001";
        const std::string path =
            Make(c.name, "-f lavfi -i testsrc=size=" + c.size + ":rate=" + rate +
                             " -frames:v 3 -vf setsar=" + c.sar + " -c:v dvvideo -pix_fmt " + c.pixels);
        ASSERT_FALSE(path.empty()) << c.name;
        // The picture description loses its spacing: the 'pasp' atom becomes free space.
        std::string bytes;
        {
            std::ifstream in(path, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        const size_t at = bytes.find("pasp");
        if (at != std::string::npos) {
            bytes.replace(at, 4, "free");
            std::ofstream(path, std::ios::binary | std::ios::trunc)
                .write(bytes.data(), std::streamsize(bytes.size()));
        }
        ASSERT_EQ(bytes.find("pasp"), std::string::npos);
        // ffprobe still reads the aspect from the frames themselves.
        std::string probed = vfw::testing::Run(
            "ffprobe -v error -select_streams v:0 -show_entries stream=display_aspect_ratio -of csv=p=0 '" +
            path + "'");
        EXPECT_EQ(probed, c.display + "\n") << c.name;
        ExpectPixelAspect(c.name, c.horizontal, c.vertical);
    }
}

TEST_F(KobraneTest, TypesStillsAndReportsAGifStillAsNothing) {
    // One picture of 24 units at scale 600: not longer than the 100 units a lone sample is given.
    const std::string path =
        Make("still.mov", "-f lavfi -i testsrc=size=64x48:rate=25 -frames:v 1 -c:v mjpeg "
                          "-pix_fmt yuvj420p -video_track_timescale 600");
    ASSERT_FALSE(path.empty());
    struct Case {
        uint32_t fileType;
        uint8_t hasVideo, isStill;
        uint32_t typedAs; // 0: not retyped
    };
    const Case cases[] = {
        {host::FourCC('M', 'o', 'o', 'V'), 1, 1, host::FourCC('Q', 'S', 'T', 'L')},
        {host::FourCC('G', 'I', 'F', 'f'), 0, 1, 0},
    };
    for (const Case& c : cases) {
        QtFile file;
        ASSERT_EQ(Open(file, "M:\\still.mov", c.fileType), host::kImportOk);
        ASSERT_EQ(Describe(file), host::kImportOk);
        EXPECT_EQ(file.info.hasVideo, c.hasVideo);
        EXPECT_EQ(file.info.hasAudio, 0);
        EXPECT_EQ(file.info.isStill, c.isStill);
        EXPECT_EQ(file.info.byte206, 0);
        EXPECT_EQ(file.info.frameDuration, 0);
        EXPECT_EQ(host::FileTypeOfID(file.record.hostFileId), c.typedAs);
        if (c.hasVideo != 0) {
            EXPECT_EQ(file.info.width, 64);
            EXPECT_EQ(file.info.height, 48);
        }
        EXPECT_EQ(Close(file), host::kImportOk);
    }
}

TEST_F(KobraneTest, GatheringAFileThatCannotBeReopenedAnswersTwoOnceThenTheStoredValues) {
    const std::string path = Make("gone.mov", "-f lavfi -i testsrc=size=64x48:rate=25 -frames:v 3 -c:v mjpeg "
                                              "-pix_fmt yuvj420p");
    ASSERT_FALSE(path.empty());
    QtFile file;
    ASSERT_EQ(Open(file, "M:\\gone.mov"), host::kImportOk);
    // Released, then the file goes away before the host asks for the information.
    ASSERT_EQ(Call(host::ImportSel_ReleaseFile, &file.movieCell, file.privateCell), host::kImportOk);
    ASSERT_TRUE(std::filesystem::remove(path));
    EXPECT_EQ(Call(host::ImportSel_GetFileInfo, &file.record, &file.info), host::kImportLibraryError);
    host::ImportFileInfoRec again{};
    EXPECT_EQ(Call(host::ImportSel_GetFileInfo, &file.record, &again), host::kImportOk);
    EXPECT_EQ(again.hasVideo, 0);
    EXPECT_EQ(Close(file), host::kImportOk);
}

// A 'bgra' frame of the file into the box of a host buffer; the answer, with the time shown.
int32_t DrawnFrame(host::TestHost& testHost, QtFile& file, host::Vrpix* pixels, int32_t frame,
                   const host::Rect& box, int32_t* shown = nullptr) {
    host::ImportFrameRec request{};
    request.left = box.left;
    request.top = box.top;
    request.width = box.right - box.left;
    request.height = box.bottom - box.top;
    request.time = frame * file.info.frameDuration;
    request.privateData = file.privateCell;
    request.pixelBuffer = pixels;
    request.pixelBufferIndex = host::pwEnterVrpix(pixels);
    request.pixelFormat = host::kImportPixelBgra;
    const int32_t answer = testHost.CallImporter(0, host::ImportSel_ImportFrame, file.movieCell, &request);
    host::pwForgetVrpix(request.pixelBufferIndex);
    if (shown != nullptr) *shown = request.time;
    return answer;
}

TEST_F(KobraneTest, DrawsFramesAsFfmpegDecodesThem) {
    struct Case {
        std::string name, arguments;
        int32_t width, height;
    };
    const Case cases[] = {
        {"draw-jpeg.mov", "-f lavfi -i testsrc=size=96x64:rate=25 -frames:v 8 -c:v mjpeg -pix_fmt yuvj444p",
         96, 64},
        {"draw-raw.mov", "-f lavfi -i testsrc=size=80x48:rate=25 -frames:v 8 -c:v rawvideo -pix_fmt rgb24",
         80, 48},
    };
    for (const Case& c : cases) {
        const std::string path = Make(c.name, c.arguments);
        ASSERT_FALSE(path.empty()) << c.name;
        const std::string reference = Decode(path, "-map 0:v -pix_fmt bgra -f rawvideo");
        const size_t frameBytes = size_t(c.width) * size_t(c.height) * 4;
        ASSERT_EQ(reference.size(), 8 * frameBytes) << c.name;
        QtFile file;
        ASSERT_EQ(Open(file, "M:\\" + c.name), host::kImportOk) << c.name;
        ASSERT_EQ(Describe(file), host::kImportOk) << c.name;
        // The whole buffer, and a box of it offset from its corner.
        host::Vrpix* pixels = host::vrpixNew(c.width, c.height);
        host::Vrpix* larger = host::vrpixNew(c.width + 20, c.height + 10);
        for (const int32_t frame : {0, 5, 2}) {
            int32_t shown = -1;
            ASSERT_EQ(DrawnFrame(*testHost_, file, pixels, frame, {0, 0, c.width, c.height}, &shown),
                      host::kImportOk)
                << c.name;
            EXPECT_EQ(shown, frame * file.info.frameDuration);
            std::vector<uint8_t> ours;
            for (int32_t y = 0; y < c.height; ++y)
                ours.insert(ours.end(), PixelRow(pixels, y), PixelRow(pixels, y) + size_t(c.width) * 4);
            const auto* theirs =
                reinterpret_cast<const uint8_t*>(reference.data()) + size_t(frame) * frameBytes;
            EXPECT_GE(Psnr(ours.data(), theirs, frameBytes), 40.0) << c.name << " frame " << frame;

            ASSERT_EQ(DrawnFrame(*testHost_, file, larger, frame, {12, 7, 12 + c.width, 7 + c.height}),
                      host::kImportOk);
            std::vector<uint8_t> boxed;
            for (int32_t y = 0; y < c.height; ++y)
                boxed.insert(boxed.end(), PixelRow(larger, 7 + y) + 12 * 4,
                             PixelRow(larger, 7 + y) + 12 * 4 + size_t(c.width) * 4);
            EXPECT_EQ(boxed, ours) << c.name;
            // Outside the box the buffer stays as it was.
            EXPECT_EQ(PixelRow(larger, 3)[0], 0);
            EXPECT_EQ(PixelRow(larger, 7 + c.height)[4 * 13], 0);
        }
        host::vrpixDispose(pixels);
        host::vrpixDispose(larger);
        EXPECT_EQ(Close(file), host::kImportOk);
    }
}

// Movies of widths and heights that are no multiple of 16, decoded (MJPEG) or stored (RGB): every pixel
// of every column the host draws is what ffmpeg decodes.
TEST_F(KobraneTest, PicturesOfEveryWidthAreFfmpegsDecodePixelForPixel) {
    for (const PictureSize& size : kOddPictureSizes) {
        for (const char* codec : {"mjpeg", "rawvideo -pix_fmt rgb24"}) {
            const std::string dimensions = std::to_string(size.width) + "x" + std::to_string(size.height);
            const std::string name = std::string("width-") + codec[0] + "-" + dimensions + ".mov";
            SCOPED_TRACE(name);
            ASSERT_FALSE(
                Make(name, "-f lavfi -i testsrc2=size=" + dimensions + ":rate=25 -frames:v 2 -c:v " + codec)
                    .empty());
            const std::string reference =
                Decode((Scratch() / name).string(), "-map 0:v -pix_fmt bgra -f rawvideo");
            const size_t pixels = size_t(size.width) * size_t(size.height);
            ASSERT_EQ(reference.size(), 2 * pixels * 4);
            QtFile file;
            ASSERT_EQ(Open(file, "M:\\" + name), host::kImportOk);
            ASSERT_EQ(Describe(file), host::kImportOk);
            host::Vrpix* buffer = host::vrpixNew(size.width, size.height);
            ASSERT_EQ(DrawnFrame(*testHost_, file, buffer, 1, {0, 0, size.width, size.height}),
                      host::kImportOk);
            EXPECT_EQ(FirstDifference(BgrOfBox(buffer, {0, 0, size.width, size.height}),
                                      BgrOfBgra(reference.data() + pixels * 4, pixels), size.width),
                      "");
            host::vrpixDispose(buffer);
            EXPECT_EQ(Close(file), host::kImportOk);
        }
    }
}

// Movies of today's cameras and editors: H.264 with B pictures and AAC sound, ProRes 422, and a copy
// of the H.264 movie cut 0.3 s in, whose edit lists start each track inside its media (at a picture
// that is no key frame, and past the AAC encoder's priming). The frames the host draws and the sound it
// reads are what FFmpeg decodes of the same movie, edits applied: as many frames, each picture and the
// whole sound within rounding of FFmpeg's.
TEST_F(KobraneTest, ModernCodecsAndEditListsAsFfmpegDecodesThem) {
    const std::string avc =
        Make("avc-aac.mov", "-f lavfi -i testsrc=size=96x64:rate=25 -f lavfi -i "
                            "sine=frequency=1000:sample_rate=48000 -t 1 -c:v libx264 "
                            "-preset ultrafast -g 12 -bf 2 -pix_fmt yuv420p -c:a aac -b:a 128k");
    ASSERT_FALSE(avc.empty());
    struct Case {
        std::string name, arguments;
        bool sound;
    };
    const Case cases[] = {
        {"avc-aac.mov", "", true},
        {"prores.mov", "-f lavfi -i testsrc=size=96x64:rate=25 -t 0.4 -c:v prores_ks -profile:v 2", false},
        {"avc-cut.mov", "-ss 0.3 -i '" + avc + "' -c copy -t 0.5", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.arguments.empty() ? avc : Make(c.name, c.arguments);
        ASSERT_FALSE(path.empty());
        const std::vector<std::string> decoded =
            c.sound ? vfw::testing::Decodes(path, {"-map 0:v -pix_fmt bgra -f rawvideo", "-map 0:a -f f32le"})
                    : vfw::testing::Decodes(path, {"-map 0:v -pix_fmt bgra -f rawvideo"});
        const size_t frameBytes = 96 * 64 * 4;
        const size_t frames = decoded[0].size() / frameBytes;
        ASSERT_GE(frames, 8u);
        QtFile file;
        ASSERT_EQ(Open(file, "M:\\" + c.name), host::kImportOk);
        ASSERT_EQ(Describe(file), host::kImportOk);
        EXPECT_EQ(file.info.width, 96);
        EXPECT_EQ(file.info.height, 64);
        ASSERT_GT(file.info.frameDuration, 0);
        EXPECT_EQ(file.info.videoDuration / file.info.frameDuration, int32_t(frames));
        host::Vrpix* pixels = host::vrpixNew(96, 64);
        for (const size_t frame : {size_t(0), size_t(1), frames / 2, frames - 1}) {
            ASSERT_EQ(DrawnFrame(*testHost_, file, pixels, int32_t(frame), {0, 0, 96, 64}), host::kImportOk);
            std::vector<uint8_t> ours;
            for (int32_t y = 0; y < 64; ++y)
                ours.insert(ours.end(), PixelRow(pixels, y), PixelRow(pixels, y) + 96 * 4);
            EXPECT_GE(Psnr(ours.data(),
                           reinterpret_cast<const uint8_t*>(decoded[0].data()) + frame * frameBytes,
                           frameBytes),
                      46.0) // neighbouring pictures of the source lie 41 to 43 dB apart
                << "frame " << frame;
        }
        host::vrpixDispose(pixels);
        EXPECT_EQ(file.info.hasAudio, c.sound ? 1 : 0);
        if (c.sound) {
            // FFmpeg's decode is mono; the host reads its one channel in one request.
            std::vector<float> theirs(decoded[1].size() / sizeof(float));
            std::memcpy(theirs.data(), decoded[1].data(), theirs.size() * sizeof(float));
            EXPECT_EQ(file.info.sampleRate, 48000.0f);
            EXPECT_EQ(file.info.channelKind, 1);
            const int64_t total = file.info.sampleFrames;
            EXPECT_NEAR(double(total), double(theirs.size()), 1024.0);
            std::vector<float> ours(size_t(total), 7.0f);
            float* buffers[1] = {ours.data()};
            host::ImportAudioRec request{};
            request.start = 0;
            request.frames = int32_t(total);
            request.buffers = buffers;
            request.privateData = file.privateCell;
            ASSERT_EQ(Call(host::ImportSel_ImportAudio, file.movieCell, &request), host::kImportOk);
            double signal = 0, noise = 0;
            const size_t compared = std::min(ours.size(), theirs.size());
            for (size_t i = 0; i < compared; ++i) {
                signal += double(theirs[i]) * theirs[i];
                noise += (double(ours[i]) - theirs[i]) * (double(ours[i]) - theirs[i]);
            }
            EXPECT_GE(10 * std::log10(signal / std::max(noise, 1e-12)), 45.0);
        }
        EXPECT_EQ(Close(file), host::kImportOk);
    }
}

TEST_F(KobraneTest, DrawingAnswersFourWithoutABufferOrWorld) {
    const std::string path = Make(
        "draw-jpeg.mov", "-f lavfi -i testsrc=size=96x64:rate=25 -frames:v 8 -c:v mjpeg -pix_fmt yuvj444p");
    ASSERT_FALSE(path.empty());
    QtFile file;
    ASSERT_EQ(Open(file, "M:\\draw-jpeg.mov"), host::kImportOk);
    ASSERT_EQ(Describe(file), host::kImportOk);
    host::ImportFrameRec request{};
    request.width = 96;
    request.height = 64;
    request.privateData = file.privateCell;
    request.pixelBufferIndex = 999; // no such buffer
    request.pixelFormat = host::kImportPixelBgra;
    EXPECT_EQ(Call(host::ImportSel_ImportFrame, file.movieCell, &request), host::kImportNoMemory);
    host::Vrpix* pixels = host::vrpixNew(96, 64);
    qt::SetNewGWorldFailsForTesting(true);
    EXPECT_EQ(DrawnFrame(*testHost_, file, pixels, 0, {0, 0, 96, 64}), host::kImportNoMemory);
    qt::SetNewGWorldFailsForTesting(false);
    EXPECT_EQ(DrawnFrame(*testHost_, file, pixels, 0, {0, 0, 96, 64}), host::kImportOk);
    host::vrpixDispose(pixels);
    request.privateData = nullptr;
    EXPECT_EQ(Call(host::ImportSel_ImportFrame, file.movieCell, &request), host::kImportNothing);
    EXPECT_EQ(Close(file), host::kImportOk);
}

TEST_F(KobraneTest, TimesFramesOfIrregularSamplesThroughTheFrameTimeTable) {
    // 25 frames a second at scale 2500; each shifted frame starts 50 units late, so the sample before
    // it lasts 150 units (longer, not a whole multiple) and its own 50 (shorter than 90 %): two
    // irregular samples a shift.
    struct Case {
        std::string name, shifted;
        bool profiled;
        std::vector<std::pair<int32_t, int32_t>> shown; // frame asked, time shown
        std::vector<int32_t> cursors;
    };
    const Case cases[] = {
        {"shift-one.mov", "eq(N\\,3)", true, {{0, 0}, {2, 200}, {3, 350}, {4, 400}, {9, 900}}, {42, 0}},
        {"shift-one.mov", "eq(N\\,3)", false, {{3, 300}}, {}},
        // Four irregular samples: more than three, no table.
        {"shift-two.mov", "eq(N\\,3)+eq(N\\,9)", true, {{3, 300}, {9, 900}}, {42, 0}},
    };
    WriteFile("kobrane.ini", [] {
        const std::string text = "[parsecodec]\r\njpeg=1\r\n";
        return std::vector<uint8_t>(text.begin(), text.end());
    }());
    for (const Case& c : cases) {
        const std::string path =
            Make(c.name,
                 "-f lavfi -i testsrc=size=64x48:rate=25 -frames:v 20 -vf \"settb=1/2500,setpts='PTS+if(" +
                     c.shifted +
                     "\\,50\\,0)'\" -fps_mode passthrough -enc_time_base 1/2500 -c:v mjpeg -pix_fmt yuvj420p "
                     "-video_track_timescale 2500");
        ASSERT_FALSE(path.empty()) << c.name;
        host::SetHostProfile(c.profiled ? "M:\\kobrane.ini" : "");
        host::ClearCursorsSetForTesting();
        QtFile file;
        ASSERT_EQ(Open(file, "M:\\" + c.name), host::kImportOk) << c.name;
        ASSERT_EQ(Describe(file), host::kImportOk) << c.name;
        ASSERT_EQ(file.info.videoScale, 2500) << c.name;
        ASSERT_EQ(file.info.frameDuration, 100) << c.name;
        EXPECT_EQ(host::CursorsSetForTesting(), c.cursors) << c.name;
        host::Vrpix* pixels = host::vrpixNew(64, 48);
        for (const auto& [frame, time] : c.shown) {
            int32_t shown = -1;
            ASSERT_EQ(DrawnFrame(*testHost_, file, pixels, frame, {0, 0, 64, 48}, &shown), host::kImportOk);
            EXPECT_EQ(shown, time) << c.name << " frame " << frame;
        }
        host::vrpixDispose(pixels);
        EXPECT_EQ(Close(file), host::kImportOk);
    }
    host::SetHostProfile("");
}

// How far the frozen clocks move when the busy cursor is shown.
int64_t gBusyAdvanceMs = 0;
void AdvanceWhenBusy(int32_t cursor) {
    static int64_t moved = 0;
    if (cursor == 42) win32::SetClockOffsetForTesting(moved += gBusyAdvanceMs);
}

TEST_F(KobraneTest, TellsTheHostOnceWhenTheFrameTimeTableTakesThreeSeconds) {
    const std::string path =
        Make("shift-one.mov",
             "-f lavfi -i testsrc=size=64x48:rate=25 -frames:v 20 -vf \"settb=1/2500,setpts='PTS+if("
             "eq(N\\,3)\\,50\\,0)'\" -fps_mode passthrough -enc_time_base 1/2500 -c:v mjpeg "
             "-pix_fmt yuvj420p -video_track_timescale 2500");
    ASSERT_FALSE(path.empty());
    WriteFile("kobrane.ini", [] {
        const std::string text = "[parsecodec]\r\njpeg=1\r\n";
        return std::vector<uint8_t>(text.begin(), text.end());
    }());
    host::SetHostProfile("M:\\kobrane.ini");
    win32::SetClockFrozenForTesting(true);
    host::SetCursorHookForTesting(&AdvanceWhenBusy);
    // 180 ticks of 1/60 s are 3 s: the message goes once, however many samples follow; 177 ticks send
    // nothing.
    const std::pair<int64_t, size_t> cases[] = {{3000, 1}, {2950, 0}};
    for (const auto& [advance, messages] : cases) {
        gBusyAdvanceMs = advance;
        host::ClearHostMessagesForTesting();
        QtFile file;
        ASSERT_EQ(Open(file, "M:\\shift-one.mov"), host::kImportOk);
        ASSERT_EQ(Describe(file), host::kImportOk);
        const auto sent = host::HostMessagesForTesting();
        ASSERT_EQ(sent.size(), messages) << advance;
        if (messages == 1) {
            EXPECT_EQ(sent[0].first, 0x48494445u); // 'HIDE'
            EXPECT_EQ(sent[0].second, 28);
        }
        EXPECT_EQ(Close(file), host::kImportOk);
    }
    host::SetCursorHookForTesting(nullptr);
    win32::SetClockFrozenForTesting(false);
    host::SetHostProfile("");
}

TEST_F(KobraneTest, ListsFrameSizesAndSyncSamplesAsFfprobeSeesThePackets) {
    const std::string path =
        Make("gop.mov", "-f lavfi -i testsrc=size=64x48:rate=25 -frames:v 12 -c:v mpeg4 -g 5 -bf 0");
    ASSERT_FALSE(path.empty());
    // size,flags per packet, as ffprobe reads them.
    std::istringstream packets(vfw::testing::Run(
        "ffprobe -v error -select_streams v:0 -show_entries packet=size,flags -of csv=p=0 '" + path + "'"));
    std::vector<std::pair<uint32_t, bool>> expected;
    for (std::string line; std::getline(packets, line);) {
        const size_t comma = line.find(',');
        expected.emplace_back(uint32_t(std::stoul(line.substr(0, comma))),
                              line.find('K', comma) != std::string::npos);
    }
    ASSERT_EQ(expected.size(), 12u);
    QtFile file;
    ASSERT_EQ(Open(file, "M:\\gop.mov"), host::kImportOk);
    ASSERT_EQ(Describe(file), host::kImportOk);
    host::ImportFrameSizeRec sizes{};
    sizes.privateData = file.privateCell;
    ASSERT_EQ(Call(host::ImportSel_FrameSizeAnalysis, file.movieCell, &sizes), host::kImportOk);
    ASSERT_EQ(sizes.listBytes, 12 * 8);
    std::vector<uint8_t> list(size_t(sizes.listBytes));
    sizes.list = list.data();
    ASSERT_EQ(Call(host::ImportSel_FrameSizeAnalysis, file.movieCell, &sizes), host::kImportOk);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(vfw::Le32(list.data() + 8 * i), (expected[i].second ? 0x80000000u : 0u) | 1u) << i;
        EXPECT_EQ(vfw::Le32(list.data() + 8 * i + 4), expected[i].first) << i;
    }
    // Without private data or a picture: 1.
    sizes.privateData = nullptr;
    EXPECT_EQ(Call(host::ImportSel_FrameSizeAnalysis, file.movieCell, &sizes), host::kImportNothing);
    EXPECT_EQ(Close(file), host::kImportOk);

    const std::string sound =
        Make("sound-only.mov", "-f lavfi -i sine=frequency=300:sample_rate=22050 -t 0.5 -c:a pcm_s16be");
    ASSERT_FALSE(sound.empty());
    QtFile audio;
    ASSERT_EQ(Open(audio, "M:\\sound-only.mov"), host::kImportOk);
    ASSERT_EQ(Describe(audio), host::kImportOk);
    host::ImportFrameSizeRec none{};
    none.privateData = audio.privateCell;
    EXPECT_EQ(Call(host::ImportSel_FrameSizeAnalysis, audio.movieCell, &none), host::kImportNothing);
    EXPECT_EQ(none.listBytes, 0);
    EXPECT_EQ(Close(audio), host::kImportOk);
}

// A text in the Simplified-Chinese code page, as the string table gives it to the host.
std::string Gbk(const std::u16string& text) {
    std::string out(text.size() * 2 + 1, '\0');
    const int32_t bytes =
        win32::WideCharToMultiByte(936, text.data(), int32_t(text.size()), out.data(), int32_t(out.size()));
    out.resize(size_t(std::max(bytes, 0)));
    return out;
}

// The report the importer writes for a file.
std::string Report(host::TestHost& testHost, const std::string& name) {
    QtFile file;
    file.record = testHost.FileRecord("M:\\" + name, host::FourCC('M', 'o', 'o', 'V'));
    file.record.privateCell = &file.privateCell;
    if (testHost.CallImporter(0, host::ImportSel_OpenFile, &file.movieCell, &file.record) != 0) return "open";
    file.record.fileRef = reinterpret_cast<intptr_t>(file.movieCell);
    std::vector<char> text(host::kAnalysisTextBytes, 'x');
    host::ImportAnalysisRec request{};
    request.privateData = file.privateCell;
    request.text = text.data();
    const int32_t answer = testHost.CallImporter(0, host::ImportSel_FileAnalysis, file.movieCell, &request);
    intptr_t cell = file.record.fileRef;
    testHost.CallImporter(0, host::ImportSel_CloseFile, &cell, file.privateCell);
    return answer == 0 ? std::string(text.data()) : "answer " + std::to_string(answer);
}

TEST_F(KobraneTest, ReportsAMovieInTheHostsWords) {
    ASSERT_FALSE(Make("report.mov", "-f lavfi -i testsrc=size=64x48:rate=25 -f lavfi -i "
                                    "sine=frequency=300:sample_rate=22050 -frames:v 12 -t 0.48 -c:v mjpeg "
                                    "-pix_fmt yuvj420p -video_track_timescale 600 -c:a pcm_s16be")
                     .empty());
    const std::string expected = Gbk(
        u"QuickTime 详细资料:\r\n影片包含 1 视频轨道, 1 音频轨道和 0 时基码轨道。\r\n"
        u"视频:\r\n"
        u" 12 帧在持续时间 1/25th.\r\n"
        u"视频轨道 1:\r\n时间长度 0:00:00:12\r\n平均帧率 25.00 fps\r\n\r\n视频轨道 1 包含 1 类型视频数据:\r\n"
        u"视频数据块 #1:\r\n帧大小 = 64 x 48\r\n压缩 = mjpeg\r\n质量 = 至少 (5)\r\n"
        u"音频:\r\n"
        u"音频轨道 1 包含 1 类型的音频数据:\r\n"
        u"音频数据块 #1:\r\n格式 = 16 bit - 单声道\r\n码率 = 22050.0000 Hz\r\n压缩 = 16-bit Big "
        u"Endian(未压缩)");
    EXPECT_EQ(Report(*testHost_, "report.mov"), expected);
}

TEST_F(KobraneTest, ReportsFrameRatesAsFractionsOfASecond) {
    struct Case {
        std::string name, arguments;
        std::u16string line;
    };
    const Case cases[] = {
        // 29.97 at scale 2997: one line over "29.97".
        {"rate-2997.mov",
         "-f lavfi -i testsrc=size=64x48:rate=2997/100 -frames:v 6 -c:v mjpeg -pix_fmt yuvj420p "
         "-video_track_timescale 2997",
         u" 6 帧在持续时间 1/29.97th."},
        // 25 at 600: 24 units a frame.
        {"rate-600.mov",
         "-f lavfi -i testsrc=size=64x48:rate=25 -frames:v 5 -c:v mjpeg -pix_fmt yuvj420p "
         "-video_track_timescale 600",
         u" 5 帧在持续时间 1/25th."},
        // 19 and 21 units alternating at 600: one duration of 20.
        {"rate-19-21.mov",
         "-f lavfi -i testsrc=size=64x48:rate=30 -frames:v 8 -vf \"settb=1/600,setpts='N*20-mod(N\\,2)'\" "
         "-fps_mode passthrough -enc_time_base 1/600 -c:v mjpeg -pix_fmt yuvj420p -video_track_timescale 600",
         u" 8 帧在持续时间 1/30th."},
        // Two seconds a frame: whole seconds, plural.
        {"rate-half.mov",
         "-f lavfi -i testsrc=size=64x48:rate=1/2 -frames:v 3 -c:v mjpeg -pix_fmt yuvj420p "
         "-video_track_timescale 600",
         u" 3 帧在持续时间 2/秒s."},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(Make(c.name, c.arguments).empty()) << c.name;
        const std::string report = Report(*testHost_, c.name);
        const std::string heading = Gbk(u"视频:\r\n");
        const size_t at = report.find(heading);
        ASSERT_NE(at, std::string::npos) << c.name;
        const size_t start = at + heading.size();
        EXPECT_EQ(report.substr(start, report.find("\r\n", start) - start), Gbk(c.line)) << c.name;
    }
}

void PutBe32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}
std::vector<uint8_t> AtomBytes(uint32_t type, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> atom(8);
    PutBe32(atom, 0, uint32_t(8 + body.size()));
    PutBe32(atom, 4, type);
    atom.insert(atom.end(), body.begin(), body.end());
    return atom;
}

// The header offset of the first atom of the type in a movie's bytes (searched at every byte, enough for
// the small movies of the tests), 0 when there is none.
size_t AtomOf(const std::vector<uint8_t>& bytes, const char* type) {
    for (size_t at = 4; at + 4 <= bytes.size(); ++at)
        if (std::memcmp(bytes.data() + at, type, 4) == 0) return at - 4;
    return 0;
}

// Makes the picture samples of an ffmpeg movie (its first track's durations, media header and edit
// list at the offsets given) a little over 196,608 units long once the media, its scale (3,276,800 a
// second) finer than a movie time holds, is counted in the default scale: each 2^30 + 1 units, the
// media as long as 32 bits allow, its edit list gone.
void LengthenSamplesPastWholeUnits(std::vector<uint8_t>& bytes, size_t stts, size_t mdhd, size_t edts) {
    PutBe32(bytes, stts + 20, 0x40000001);
    PutBe32(bytes, mdhd + 20, 3276800);
    PutBe32(bytes, mdhd + 24, 0x7FFFFFFF);
    std::memcpy(bytes.data() + edts + 4, "free", 4);
}

// Movies whose sample tables lie: counts beyond their tables' bytes, or more sizes than durations, are
// refused at opening (the reader would set aside memory for entries the file does not hold); durations
// that pass 32 bits of movie time and an empty stored sample are described and read within bounds.
TEST_F(KobraneTest, MoviesWithLyingSampleTablesEndThroughTheErrorPath) {
    const std::string made =
        Make("tables.mov", "-f lavfi -i testsrc=size=64x48:rate=25 -frames:v 6 -c:v mjpeg -pix_fmt yuvj420p");
    ASSERT_FALSE(made.empty());
    const std::vector<uint8_t> source = Bytes(made);
    const size_t stco = AtomOf(source, "stco"), stsz = AtomOf(source, "stsz"), stts = AtomOf(source, "stts"),
                 mdhd = AtomOf(source, "mdhd"), edts = AtomOf(source, "edts");
    ASSERT_GT(stco, 0);
    ASSERT_GT(stsz, 0);
    ASSERT_GT(stts, 0);
    ASSERT_GT(mdhd, 0);
    ASSERT_GT(edts, 0);
    struct Row {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        bool opens;
    };
    const Row rows[] = {
        {"chunk-offsets-max.mov", [&](std::vector<uint8_t>& b) { PutBe32(b, stco + 12, 0xFFFFFFFF); }, false},
        {"sizes-max.mov", [&](std::vector<uint8_t>& b) { PutBe32(b, stsz + 16, 0xFFFFFFFF); }, false},
        // One size for all, and nine million of them against six durations.
        {"sizes-past-durations.mov",
         [&](std::vector<uint8_t>& b) {
             PutBe32(b, stsz + 12, 100);
             PutBe32(b, stsz + 16, 9000000);
         },
         false},
        {"durations-past-32-bits.mov", [&](std::vector<uint8_t>& b) { PutBe32(b, stts + 20, 0x7FFFFFF0); },
         true},
        // The second sample starts within 32 bits and ends past them (the media as long as 32 bits
        // allow, its edit list gone).
        {"durations-reaching-32-bits.mov",
         [&](std::vector<uint8_t>& b) {
             PutBe32(b, stts + 20, 0x40000001);
             PutBe32(b, mdhd + 24, 0x7FFFFFFF);
             std::memcpy(b.data() + edts + 4, "free", 4);
         },
         true},
        {"empty-sample.mov", [&](std::vector<uint8_t>& b) { PutBe32(b, stsz + 20, 0); }, true},
        // Samples of no whole number of units: each sample is walked once.
        {"no-whole-units.mov",
         [&](std::vector<uint8_t>& b) { LengthenSamplesPastWholeUnits(b, stts, mdhd, edts); }, true},
        // One size for all and a million samples with as many durations, in a file of a few
        // kilobytes: more samples than the file has bytes.
        {"one-size-past-the-file.mov",
         [&](std::vector<uint8_t>& b) {
             PutBe32(b, stsz + 12, 1000);
             PutBe32(b, stsz + 16, 1000000);
             PutBe32(b, stts + 16, 1000000);
         },
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> bytes = source;
        row.damage(bytes);
        WriteFile(row.name, bytes);
        QtFile file;
        const int32_t opened = Open(file, std::string("M:\\") + row.name);
        EXPECT_EQ(opened == host::kImportOk, row.opens) << opened;
        if (opened == host::kImportOk) {
            (void)Describe(file);
            ReadFirstRawFrame(file);
            // The stored frames' sizes, counted and then listed, stop where the movie's time does.
            host::ImportFrameSizeRec sizes{};
            sizes.privateData = file.privateCell;
            EXPECT_EQ(Call(host::ImportSel_FrameSizeAnalysis, file.movieCell, &sizes), host::kImportOk);
            std::vector<uint8_t> list(size_t(std::max(sizes.listBytes, 0)));
            sizes.list = list.data();
            EXPECT_EQ(Call(host::ImportSel_FrameSizeAnalysis, file.movieCell, &sizes), host::kImportOk);
            EXPECT_EQ(sizes.listBytes, int32_t(list.size()));
        }
        EXPECT_EQ(Close(file), host::kImportOk);
        if (opened == host::kImportOk) {
            EXPECT_EQ(Report(*testHost_, row.name).rfind("answer", 0), std::string::npos);
        }
    }
}

// A movie whose samples are no whole number of media units long (just over 2^30 units each in a scale
// finer than a movie time holds, counted in the default scale): the frame-size list holds each sample
// once, its size as ffprobe reads the packet, after one sample-reference call a sample.
TEST_F(KobraneTest, ListsEachSampleOnceWhenSamplesAreNoWholeNumberOfUnitsLong) {
    const std::string made =
        Make("units.mov", "-f lavfi -i testsrc=size=64x48:rate=25 -frames:v 3 -c:v mjpeg -pix_fmt yuvj420p");
    ASSERT_FALSE(made.empty());
    std::vector<uint8_t> bytes = Bytes(made);
    const size_t stts = AtomOf(bytes, "stts"), mdhd = AtomOf(bytes, "mdhd"), edts = AtomOf(bytes, "edts");
    ASSERT_GT(stts, 0u);
    ASSERT_GT(mdhd, 0u);
    ASSERT_GT(edts, 0u);
    LengthenSamplesPastWholeUnits(bytes, stts, mdhd, edts);
    WriteFile("units-damaged.mov", bytes);
    std::istringstream probed(
        vfw::testing::Run("ffprobe -v quiet -select_streams v -show_entries packet=size "
                          "-of csv=p=0 '" +
                          (Scratch() / "units-damaged.mov").string() + "'"));
    std::vector<uint32_t> packets;
    for (std::string line; std::getline(probed, line);) packets.push_back(uint32_t(std::atol(line.c_str())));
    ASSERT_EQ(packets.size(), 3u);
    QtFile file;
    ASSERT_EQ(Open(file, "M:\\units-damaged.mov"), host::kImportOk);
    ASSERT_EQ(Describe(file), host::kImportOk);
    host::ImportFrameSizeRec sizes{};
    sizes.privateData = file.privateCell;
    qt::ResetMediaCallsForTesting();
    ASSERT_EQ(Call(host::ImportSel_FrameSizeAnalysis, file.movieCell, &sizes), host::kImportOk);
    const std::vector<std::string> calls = qt::MediaCallsForTesting();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "GetMediaSampleReference"), 3);
    ASSERT_EQ(sizes.listBytes, 3 * 8);
    std::vector<uint8_t> list(size_t(sizes.listBytes));
    sizes.list = list.data();
    ASSERT_EQ(Call(host::ImportSel_FrameSizeAnalysis, file.movieCell, &sizes), host::kImportOk);
    ASSERT_EQ(sizes.listBytes, 3 * 8);
    for (size_t i = 0; i < 3; ++i) {
        uint32_t size = 0;
        for (int k = 3; k >= 0; --k) size = size << 8 | list[i * 8 + 4 + size_t(k)];
        EXPECT_EQ(size, packets[i]) << i;
    }
    EXPECT_EQ(Close(file), host::kImportOk);
}

// A picture track without its media header takes the movie's units (here 512 a second, a frame of 4,
// 128 frames a second) and its length from the movie's, stated as 2^31 - 1 units: about 48 days, more
// frames of 4 units than 32 bits hold in the normalised scale. The description holds the length as a
// whole number of frames, as long as 32 bits allow.
TEST_F(KobraneTest, DescribesAMovieLongerThan32BitsOfFramesAsLongAsTheyHold) {
    const std::string made = Make("long.mov", "-f lavfi -i testsrc=size=64x48:rate=128 -f lavfi -i "
                                              "sine=sample_rate=8000 -t 0.1 -c:v mjpeg -pix_fmt yuvj420p "
                                              "-c:a pcm_s16be");
    ASSERT_FALSE(made.empty());
    std::vector<uint8_t> bytes = Bytes(made);
    // ffmpeg writes the picture track first: its media header and durations come before the sound's.
    const size_t mvhd = AtomOf(bytes, "mvhd"), mdhd = AtomOf(bytes, "mdhd"), stts = AtomOf(bytes, "stts");
    ASSERT_GT(mvhd, 0u);
    ASSERT_GT(mdhd, 0u);
    ASSERT_GT(stts, 0u);
    PutBe32(bytes, mvhd + 20, 512);
    PutBe32(bytes, mvhd + 24, 0x7FFFFFFF);
    std::memcpy(bytes.data() + mdhd + 4, "free", 4);
    PutBe32(bytes, stts + 20, 4);
    WriteFile("long-damaged.mov", bytes);
    QtFile file;
    ASSERT_EQ(Open(file, "M:\\long-damaged.mov"), host::kImportOk);
    ASSERT_EQ(Describe(file), host::kImportOk);
    ASSERT_GT(file.info.frameDuration, 0);
    EXPECT_GT(file.info.videoDuration, INT32_MAX - file.info.frameDuration);
    EXPECT_EQ(file.info.videoDuration % file.info.frameDuration, 0);
    ReadFirstRawFrame(file);
    EXPECT_EQ(Close(file), host::kImportOk);
}

// A track with a sizes table and no durations table (its 'stts' made a 'free' atom) is a broken track
// to ffprobe, which opens the movie, gives that track no samples and reads the others whole; so does
// the importer. Without the sound track's durations the pictures are all there and the sound is
// silence; without the picture track's, the picture has no frame times and the file's description
// answers an unsupported frame rate, through the error path.
TEST_F(KobraneTest, ATrackWithSizesAndNoDurationsOpensWithoutItsSamples) {
    const std::string made = Make("no-durations.mov", "-f lavfi -i testsrc=size=64x48:rate=25 -f lavfi -i "
                                                      "sine=frequency=440:sample_rate=22050 -t 1 -c:v mjpeg "
                                                      "-pix_fmt yuvj420p -c:a pcm_s16le");
    ASSERT_FALSE(made.empty());
    const std::vector<uint8_t> source = Bytes(made);
    // ffmpeg writes the picture track first: its 'stts', then the sound track's.
    const size_t picture = AtomOf(source, "stts");
    ASSERT_GT(picture, 0u);
    const size_t sound =
        picture + 8 +
        AtomOf(std::vector<uint8_t>(source.begin() + ptrdiff_t(picture) + 8, source.end()), "stts");
    ASSERT_GT(sound, picture + 8);
    const struct Row {
        const char* name;
        size_t stts;
        long long pictures, sounds; // packets ffprobe reads of each stream
    } rows[] = {{"no-sound-durations.mov", sound, 25, 0}, {"no-picture-durations.mov", picture, 0, 22}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> bytes = source;
        std::memcpy(bytes.data() + row.stts + 4, "free", 4);
        WriteFile(row.name, bytes);
        // Packets per stream, a line each; "N/A" for a stream ffprobe reads nothing of.
        std::istringstream probed(vfw::testing::Run(
            "ffprobe -v quiet -count_packets -show_entries stream=nb_read_packets -of csv=p=0 '" +
            (Scratch() / row.name).string() + "'"));
        std::vector<long long> packets;
        for (std::string line; std::getline(probed, line);) packets.push_back(std::atoll(line.c_str()));
        EXPECT_EQ(packets, (std::vector<long long>{row.pictures, row.sounds}));
        QtFile file;
        ASSERT_EQ(Open(file, std::string("M:\\") + row.name), host::kImportOk);
        if (row.pictures == 0) {
            EXPECT_EQ(Describe(file), host::kImportUnsupported);
        } else {
            ASSERT_EQ(Describe(file), host::kImportOk);
            EXPECT_EQ(file.info.hasVideo, 1);
            ASSERT_GT(file.info.frameDuration, 0);
            EXPECT_EQ(file.info.videoDuration, row.pictures * file.info.frameDuration);
            ReadFirstRawFrame(file);
            // The sound track's time holds no sample: what is read of it (if anything) is silence.
            std::vector<float> heard(size_t(std::max<int64_t>(file.info.sampleFrames, 0)), 5.0f);
            if (file.info.hasAudio && !heard.empty()) {
                ASSERT_EQ(file.info.channelKind, 1);
                float* buffers[1] = {heard.data()};
                host::ImportAudioRec request{};
                request.frames = int32_t(heard.size());
                request.buffers = buffers;
                request.privateData = file.privateCell;
                EXPECT_EQ(Call(host::ImportSel_ImportAudio, file.movieCell, &request), host::kImportOk);
                EXPECT_EQ(std::count(heard.begin(), heard.end(), 0.0f), std::ptrdiff_t(heard.size()));
            }
        }
        EXPECT_EQ(Close(file), host::kImportOk);
    }
}

// A sample-to-group table of version 1 carries the grouping type's parameter before its count: a
// movie with one is read by its true count, a parameter that would pass for a huge count refusing no
// movie, and a count beyond the table's bytes still refused.
TEST_F(KobraneTest, SampleGroupTablesOfVersionOneAreCountedPastTheirParameter) {
    const std::string made =
        Make("groups.mov", "-f lavfi -i testsrc=size=64x48:rate=25 -frames:v 6 -c:v mjpeg -pix_fmt yuvj420p");
    ASSERT_FALSE(made.empty());
    const std::vector<uint8_t> source = Bytes(made);
    struct Row {
        const char* name;
        uint32_t parameter, count;
        bool opens;
    };
    const Row rows[] = {
        {"groups-v1.mov", 0x10000000, 1, true},
        {"groups-v1-lying.mov", 0, 0xFFFFFFFF, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> bytes = source;
        // 'sbgp' version 1: version and flags, grouping type, its parameter, the count, one entry of
        // six samples in no group.
        std::vector<uint8_t> body(24, 0);
        body[0] = 1;
        std::memcpy(body.data() + 4, "roll", 4);
        PutBe32(body, 8, row.parameter);
        PutBe32(body, 12, row.count);
        PutBe32(body, 16, 6);
        const std::vector<uint8_t> sbgp = AtomBytes(0x73626770, body);
        // Appended to the sample table; every atom holding it grows by its size (the 'moov' is last,
        // so no chunk offset moves).
        const size_t stbl = AtomOf(bytes, "stbl");
        ASSERT_GT(stbl, 0);
        const size_t end = stbl + (size_t(bytes[stbl]) << 24 | size_t(bytes[stbl + 1]) << 16 |
                                   size_t(bytes[stbl + 2]) << 8 | bytes[stbl + 3]);
        for (const char* parent : {"moov", "trak", "mdia", "minf", "stbl"}) {
            const size_t at = AtomOf(bytes, parent);
            ASSERT_GT(at, 0) << parent;
            const uint32_t size = uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
                                  uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
            ASSERT_GE(at + size, end) << parent;
            PutBe32(bytes, at, uint32_t(size + sbgp.size()));
        }
        bytes.insert(bytes.begin() + ptrdiff_t(end), sbgp.begin(), sbgp.end());
        WriteFile(row.name, bytes);
        QtFile file;
        const int32_t opened = Open(file, std::string("M:\\") + row.name);
        EXPECT_EQ(opened == host::kImportOk, row.opens) << opened;
        EXPECT_EQ(Close(file), host::kImportOk);
    }
}

// A text item's body: its length, language 0, the text.
std::vector<uint8_t> TextItem(const std::string& text) {
    std::vector<uint8_t> body{uint8_t(text.size() >> 8), uint8_t(text.size()), 0, 0};
    body.insert(body.end(), text.begin(), text.end());
    return body;
}

// A copy of an ffmpeg-made movie (its 'moov' last) with a 'udta' atom of the items added to the 'moov'.
std::string WithUserData(const std::string& source, const std::string& name,
                         const std::vector<uint8_t>& items) {
    std::vector<uint8_t> bytes = Bytes(source);
    size_t at = 0, moov = std::string::npos;
    while (at + 8 <= bytes.size()) {
        const uint32_t size = uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
                              uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
        if (std::memcmp(bytes.data() + at + 4, "moov", 4) == 0) moov = at;
        if (size < 8) return "";
        at += size;
    }
    if (moov == std::string::npos || at != bytes.size()) return "";
    const std::vector<uint8_t> udta = AtomBytes(0x75647461, items);
    bytes.insert(bytes.end(), udta.begin(), udta.end());
    PutBe32(bytes, moov, uint32_t(bytes.size() - moov));
    WriteFile(name, bytes);
    return name;
}

constexpr uint32_t kComment = 0xA9434F4Du, kReel = 0xA952454Cu, kTime = 0xA954494Du;
constexpr uint32_t kRawItem = host::FourCC('M', 'Q', 'X', 'Y');

std::vector<uint8_t> TheItems() {
    std::vector<uint8_t> items;
    for (const auto& atom :
         {AtomBytes(kComment, TextItem("a take in the rain")), AtomBytes(kReel, TextItem("R-12")),
          AtomBytes(kTime, TextItem("09:15")), AtomBytes(kRawItem, {1, 2, 3, 4, 5, 6, 7, 8, 9})})
        items.insert(items.end(), atom.begin(), atom.end());
    return items;
}

TEST_F(KobraneTest, ReportsTimeCodeTracksAndTheDroppedFrameMark) {
    const std::string made =
        Make("made-tc-report.mov", "-f lavfi -i testsrc=size=64x48:rate=25 -frames:v 4 -c:v mjpeg -pix_fmt "
                                   "yuvj420p -timecode 10:00:00:12 -metadata:s:v:0 "
                                   "reel_name=ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    ASSERT_FALSE(made.empty());
    struct Case {
        std::string name, dropped;
        std::u16string frameRateSection; // what follows the heading "视频:" up to the track's entry
    };
    const Case cases[] = {
        {"tc-report.mov", "", u" 4 帧在持续时间 1/25th.\r\n"},
        // A marked count, even one of a regular movie, is the section's (empty) text.
        {"tc-report-dropped.mov", "3", u"\r\n 4 帧在持续时间 1/25th.\r\n"},
        {"tc-report-none-dropped.mov", "0", u" 4 帧在持续时间 1/25th.\r\n"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> items;
        if (!c.dropped.empty()) {
            const std::vector<uint8_t> body(c.dropped.begin(), c.dropped.end());
            items = AtomBytes(host::FourCC('@', 'M', 'Q', 'D'), body);
        }
        ASSERT_FALSE(WithUserData(made, c.name, items).empty()) << c.name;
        const std::string report = Report(*testHost_, c.name);
        EXPECT_EQ(report.substr(0, report.find(Gbk(u"视频:"))),
                  Gbk(u"QuickTime 详细资料:\r\n影片包含 1 视频轨道, 0 音频轨道和 1 时基码轨道。\r\n"))
            << c.name;
        const std::string heading = Gbk(u"视频:\r\n");
        const size_t at = report.find(heading);
        ASSERT_NE(at, std::string::npos) << c.name;
        EXPECT_EQ(report.substr(at + heading.size(), report.find(Gbk(u"视频轨道 1:")) - at - heading.size()),
                  Gbk(c.frameRateSection))
            << c.name;
        // The time-code section ends the report: the start as the host writes it, the reel name cut at
        // 31 characters.
        const std::string section =
            Gbk(u"\r\n时基码:\r\n时基码轨道 1 包含 1 类型数据:\r\n时基码数据块 #1:\r\n"
                u"开始时间 = 10:00:00:12\r\n卷名称 = ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");
        ASSERT_GE(report.size(), section.size()) << c.name;
        EXPECT_EQ(report.substr(report.size() - section.size()), section) << c.name;
    }
}

TEST_F(KobraneTest, ReadsTheStartTimeCodeReelAndTextItems) {
    struct Case {
        std::string name, rate, timecode;
        bool timeCodeTrack;
        std::string reel;
        int32_t answer;
        std::string shown = ""; // the text read back, when it differs from what ffmpeg was given
    };
    const Case cases[] = {
        {"tc-pal.mov", "25", "10:00:00:12", true, "REEL7", host::kImportOk},
        {"tc-film.mov", "24", "00:59:59:23", true, "", host::kImportOk, "00:59:59.23"},
        {"tc-ntsc-drop.mov", "30000/1001", "01:02:03;04", true, "", host::kImportOk},
        {"tc-ntsc-drop-ten.mov", "30000/1001", "00:10:00;00", true, "", host::kImportOk},
        {"tc-none.mov", "25", "", false, "", host::kImportNoTimecode},
    };
    for (const Case& c : cases) {
        std::string arguments =
            "-f lavfi -i testsrc=size=64x48:rate=" + c.rate + " -frames:v 3 -c:v mjpeg -pix_fmt yuvj420p";
        if (c.timeCodeTrack) arguments += " -timecode '" + c.timecode + "'";
        if (!c.reel.empty()) arguments += " -metadata:s:v:0 reel_name=" + c.reel;
        const std::string made = Make("made-" + c.name, arguments);
        ASSERT_FALSE(made.empty()) << c.name;
        ASSERT_FALSE(WithUserData(made, c.name, TheItems()).empty()) << c.name;
        // The items leave the movie whole to ffmpeg, and its time code as it was.
        EXPECT_EQ(vfw::testing::StrictDecode((vfw::testing::Scratch() / c.name).string()), 0) << c.name;
        QtFile file;
        ASSERT_EQ(Open(file, "M:\\" + c.name), host::kImportOk) << c.name;
        host::ImportTimeInfoRec times;
        std::memset(&times, 0x55, sizeof times);
        times.privateData = file.privateCell;
        EXPECT_EQ(Call(host::ImportSel_GetTimeInfo, file.movieCell, &times), c.answer) << c.name;
        if (c.timeCodeTrack) {
            EXPECT_STREQ(times.startTimecode, (c.shown.empty() ? c.timecode : c.shown).c_str()) << c.name;
            EXPECT_EQ(std::string(times.reelName, c.reel.size()), c.reel) << c.name;
        } else {
            EXPECT_EQ(uint8_t(times.startTimecode[0]), 0x55) << c.name;
        }
        // Copied without a terminator.
        EXPECT_EQ(std::string(times.comment, 19), "a take in the rain\x55") << c.name;
        EXPECT_EQ(std::string(times.reelText, 5), "R-12\x55") << c.name;
        EXPECT_EQ(std::string(times.timeText, 6), "09:15\x55") << c.name;
        EXPECT_EQ(Close(file), host::kImportOk);
    }
}

TEST_F(KobraneTest, ReadsUserDataItemsByKey) {
    const std::string made =
        Make("made-items.mov", "-f lavfi -i testsrc=size=64x48:rate=25 -frames:v 3 -c:v mjpeg "
                               "-pix_fmt yuvj420p");
    ASSERT_FALSE(made.empty());
    ASSERT_FALSE(WithUserData(made, "items.mov", TheItems()).empty());
    QtFile file;
    ASSERT_EQ(Open(file, "M:\\items.mov"), host::kImportOk);
    struct Case {
        uint32_t key;
        int32_t size; // the host's buffer; -1 for none
        int32_t answer, sizeAfter;
        std::vector<uint8_t> data;
    };
    const std::vector<uint8_t> raw{1, 2, 3, 4, 5, 6, 7, 8, 9};
    const Case cases[] = {
        {kRawItem, -1, host::kImportOk, 9, {}},
        {kRawItem, 9, host::kImportOk, 9, raw},
        {kRawItem, 20, host::kImportOk, 9, raw},
        // One byte short: nothing written, the size as given.
        {kRawItem, 8, host::kImportBufferTooSmall, 8, std::vector<uint8_t>(8, 0xEE)},
        {kReel, 20, host::kImportOk, 8, {0, 4, 0, 0, 'R', '-', '1', '2'}},
        {host::FourCC('n', 'o', 'n', 'e'), 20, host::kImportNotAvailable, 20, std::vector<uint8_t>(20, 0xEE)},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> buffer(size_t(std::max(c.size, 0)), 0xEE);
        host::ImportMetaDataRec request{};
        request.privateData = file.privateCell;
        request.key = c.key;
        request.size = std::max(c.size, 0);
        request.data = c.size < 0 ? nullptr : buffer.data();
        EXPECT_EQ(Call(host::ImportSel_GetMetaData, file.movieCell, &request), c.answer) << c.size;
        EXPECT_EQ(request.size, c.sizeAfter) << c.size;
        buffer.resize(c.data.size());
        EXPECT_EQ(buffer, c.data) << c.size;
    }
    EXPECT_EQ(Close(file), host::kImportOk);
}

TEST_F(KobraneTest, KeepsTheUserDataBeforeAnItemThatRunsPastItsAtom) {
    const std::string made =
        Make("made-items.mov", "-f lavfi -i testsrc=size=64x48:rate=25 -frames:v 3 -c:v mjpeg "
                               "-pix_fmt yuvj420p");
    ASSERT_FALSE(made.empty());
    struct Case {
        std::string name;
        uint32_t badSize;
    };
    // The second item claims more bytes than its 'udta' holds, or fewer than its own header.
    const Case cases[] = {{"past.mov", 0x7FFFFFF0u}, {"short.mov", 4}, {"huge.mov", 0xFFFFFFFFu}};
    for (const Case& c : cases) {
        std::vector<uint8_t> items = AtomBytes(kReel, TextItem("R-12"));
        std::vector<uint8_t> bad = AtomBytes(kComment, TextItem("lost"));
        PutBe32(bad, 0, c.badSize);
        items.insert(items.end(), bad.begin(), bad.end());
        ASSERT_FALSE(WithUserData(made, c.name, items).empty());
        QtFile file;
        ASSERT_EQ(Open(file, "M:\\" + c.name), host::kImportOk) << c.name;
        host::ImportTimeInfoRec times{};
        times.privateData = file.privateCell;
        EXPECT_EQ(Call(host::ImportSel_GetTimeInfo, file.movieCell, &times), host::kImportNoTimecode);
        EXPECT_EQ(std::string(times.reelText), "R-12") << c.name;
        EXPECT_EQ(std::string(times.comment), "") << c.name;
        EXPECT_EQ(Close(file), host::kImportOk);
    }
}

// The open movie, the first member of the importer's private data (null when none is open).
void* PrivateMovie(const QtFile& file) {
    return file.privateCell != nullptr ? **static_cast<void***>(file.privateCell) : nullptr;
}

TEST_F(KobraneTest, CopiesAndMovesTheMovieFileAndKeepsTheNewOneOpen) {
    const std::string made =
        Make("made-copy.mov", "-f lavfi -i testsrc=size=64x48:rate=25 -frames:v 4 -c:v mjpeg "
                              "-pix_fmt yuvj420p");
    ASSERT_FALSE(made.empty());
    const std::vector<uint8_t> movie = Bytes(made);
    const std::filesystem::path scratch = vfw::testing::Scratch();
    struct Case {
        std::string name;
        bool privateData, move, junkSource;
        std::string destination; // in the scratch folder
        int32_t answer;
        bool sourceAfter, destinationAfter, movieOpen;
    };
    const Case cases[] = {
        {"copy", true, false, false, "copy-to.mov", host::kImportOk, true, true, true},
        {"move", true, true, false, "move-to.mov", host::kImportOk, false, true, true},
        {"plain copy", false, false, false, "plain-to.mov", host::kImportOk, true, true, false},
        {"plain move", false, true, false, "plain-move-to.mov", host::kImportNoMemory, true, false, false},
        {"copy into no folder", true, false, false, "missing\\to.mov", host::kImportCopyFailed, true, false,
         true},
        {"move into no folder", true, true, false, "missing\\to.mov", host::kImportCopyFailed, true, false,
         true},
        // The file changed under the open movie: the copy is no movie and goes; the moved file stays.
        {"copy of no movie", true, false, true, "junk-copy.mov", host::kImportCopyFailed, true, false, false},
        {"move of no movie", true, true, true, "junk-move.mov", host::kImportCopyFailed, false, true, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string sourceName = "copy-source-" + std::to_string(n++) + ".mov";
        WriteFile(sourceName, movie);
        QtFile file;
        ASSERT_EQ(Open(file, "M:\\" + sourceName), host::kImportOk) << c.name;
        ASSERT_EQ(Describe(file), host::kImportOk) << c.name;
        if (c.junkSource) WriteFile(sourceName, std::vector<uint8_t>(200, 0x33));
        host::ImportCopyFileRec request{};
        request.privateData = c.privateData ? file.privateCell : nullptr;
        std::snprintf(request.sourcePath, sizeof request.sourcePath, "M:\\%s", sourceName.c_str());
        std::snprintf(request.destinationPath, sizeof request.destinationPath, "M:\\%s",
                      c.destination.c_str());
        request.move = c.move ? 1 : 0;
        EXPECT_EQ(Call(host::ImportSel_CopyFile, file.movieCell, &request), c.answer) << c.name;
        std::string destination = c.destination;
        std::replace(destination.begin(), destination.end(), '\\', '/');
        EXPECT_EQ(std::filesystem::exists(scratch / sourceName), c.sourceAfter) << c.name;
        EXPECT_EQ(std::filesystem::exists(scratch / destination), c.destinationAfter) << c.name;
        if (c.destinationAfter && !c.junkSource) {
            EXPECT_EQ(Bytes((scratch / destination).string()), movie) << c.name;
            // What the user gets is the same movie to ffmpeg.
            EXPECT_EQ(vfw::testing::StrictDecode((scratch / destination).string()), 0) << c.name;
        }
        // The movie kept open reads its frames, the new file's after a copy or move.
        if (c.privateData) {
            if (c.answer == host::kImportOk) std::filesystem::remove(scratch / sourceName);
            host::ImportRawFrameRequest raw{};
            raw.privateData = file.privateCell;
            raw.frame = 1;
            void* block = nullptr;
            if (c.movieOpen) {
                EXPECT_EQ(Call(host::ImportSel_ReadRawFrame, &raw, &block), host::kImportOk) << c.name;
                EXPECT_NE(block, nullptr) << c.name;
                host::MqDisposePtr(block);
            } else {
                EXPECT_EQ(PrivateMovie(file), nullptr) << c.name;
            }
        }
        EXPECT_EQ(Close(file), host::kImportOk);
        std::filesystem::remove(scratch / destination);
    }
}

TEST_F(KobraneTest, WritesUserDataItemsThatFfmpegAndMediainfoRead) {
    constexpr uint32_t kCommentItem = 0xA9636D74u; // '©cmt'
    struct Case {
        std::string name, movflags;
    };
    // The movie last (rewritten in place) and first (moved behind the samples, its place left free).
    const Case cases[] = {{"meta-last.mov", ""}, {"meta-first.mov", " -movflags faststart"}};
    for (const Case& c : cases) {
        const std::string path =
            Make(c.name,
                 "-f lavfi -i testsrc=size=64x48:rate=25 -frames:v 5 -c:v mjpeg -pix_fmt yuvj420p -metadata "
                 "comment=first" +
                     c.movflags);
        ASSERT_FALSE(path.empty()) << c.name;
        QtFile file;
        ASSERT_EQ(Open(file, "M:\\" + c.name), host::kImportOk) << c.name;
        for (const std::string text : {"a quiet take", "the second take, longer than the first one"}) {
            std::vector<uint8_t> body = TextItem(text);
            host::ImportMetaDataRec request{};
            request.privateData = file.privateCell;
            request.key = kCommentItem;
            request.size = int32_t(body.size());
            request.data = body.data();
            ASSERT_EQ(Call(host::ImportSel_SetMetaData, file.movieCell, &request), host::kImportOk) << c.name;
            EXPECT_EQ(vfw::testing::StrictDecode(path), 0) << c.name;
            EXPECT_EQ(vfw::testing::Run(
                          "ffprobe -v error -show_entries format_tags=comment -of default=nw=1:nk=1 '" +
                          path + "'"),
                      text + "\n")
                << c.name;
            EXPECT_EQ(vfw::testing::Run("mediainfo --Inform='General;%Comment%' '" + path + "'"), text + "\n")
                << c.name;
            // Read back through the movie that replaced the open one.
            std::vector<uint8_t> back(64, 0);
            host::ImportMetaDataRec read{};
            read.privateData = file.privateCell;
            read.key = kCommentItem;
            read.size = int32_t(back.size());
            read.data = back.data();
            ASSERT_EQ(Call(host::ImportSel_GetMetaData, file.movieCell, &read), host::kImportOk) << c.name;
            back.resize(size_t(read.size));
            EXPECT_EQ(back, body) << c.name;
        }
        EXPECT_EQ(Close(file), host::kImportOk);
    }
}

TEST_F(KobraneTest, WritingUserDataAnswersSixteenOrTwoAndLeavesTheFileAsItWas) {
    const std::string path =
        Make("meta-fails.mov", "-f lavfi -i testsrc=size=64x48:rate=25 -frames:v 3 -c:v mjpeg "
                               "-pix_fmt yuvj420p");
    ASSERT_FALSE(path.empty());
    const std::vector<uint8_t> before = Bytes(path);
    QtFile file;
    ASSERT_EQ(Open(file, "M:\\meta-fails.mov"), host::kImportOk);
    std::vector<uint8_t> body = TextItem("never written");
    host::ImportMetaDataRec request{};
    request.privateData = file.privateCell;
    request.key = 0xA9636D74u;
    request.size = int32_t(body.size());
    request.data = body.data();
    // A file that is gone cannot be opened for writing: 16.
    std::filesystem::rename(path, path + ".away");
    EXPECT_EQ(Call(host::ImportSel_SetMetaData, file.movieCell, &request), host::kImportNotAvailable);
    std::filesystem::rename(path + ".away", path);
    // Saving fails: 2, and the open movie stays.
    qt::SetUpdateMovieResourceFailsForTesting(true);
    EXPECT_EQ(Call(host::ImportSel_SetMetaData, file.movieCell, &request), host::kImportLibraryError);
    qt::SetUpdateMovieResourceFailsForTesting(false);
    EXPECT_EQ(PrivateMovie(file), file.movieCell);
    EXPECT_EQ(Bytes(path), before);
    EXPECT_EQ(Close(file), host::kImportOk);
}

TEST_F(KobraneTest, AttachesMoviesToOnePortOfTheHostWindowKeptInItsClassBlock) {
    const std::string path =
        Make("attach.mov", "-f lavfi -i testsrc=size=64x48:rate=25 -frames:v 3 -c:v mjpeg "
                           "-pix_fmt yuvj420p");
    ASSERT_FALSE(path.empty());
    // Started as the host starts it (in a child: the wrapper keeps the version it found), so that the
    // importer holds the host's class-data functions.
    InChild(0x06508000, [this] {
        host::ImporterInfoRec info{};
        ASSERT_EQ(Call(host::ImportSel_Startup, &info, nullptr), host::kImportOk);
        constexpr uint32_t kKey = host::LowFirstCode('I', 'M', 'Q', 'T');
        const win32::Hwnd window = host::GetMainWnd();
        ASSERT_NE(window, 0u);
        void* firstBlock = nullptr;
        for (int round = 0; round < 2; ++round) {
            QtFile file;
            ASSERT_EQ(Open(file, "M:\\attach.mov"), host::kImportOk);
            ASSERT_EQ(Describe(file), host::kImportOk);
            auto* block = static_cast<uint8_t*>(host::GetClassData(kKey));
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(host::MqGetPtrSize(block), 36);
            qt::GWorldPtr port = nullptr;
            std::memcpy(&port, block + 20, sizeof port);
            EXPECT_EQ(port, qt::GetNativeWindowPort(window));
            EXPECT_NE(port, nullptr);
            // One block and one port for the host's run.
            if (round == 0) firstBlock = block;
            EXPECT_EQ(block, firstBlock);
            EXPECT_EQ(Close(file), host::kImportOk);
        }
        Call(host::ImportSel_Shutdown, nullptr, nullptr);
    });
}

TEST_F(KobraneTest, TakesThePixelSpacingOfTheHostsOwnMoviesSwapped) {
    const std::string made = Make("sar-40-33.mov", "-f lavfi -i testsrc=size=64x48:rate=25 -frames:v 3 -vf "
                                                   "setsar=40/33 -c:v mjpeg -pix_fmt yuvj420p");
    ASSERT_FALSE(made.empty());
    struct Case {
        std::string name, maker;
        int32_t horizontal, vertical;
    };
    const std::string mark = "Created with Corvane Marquel 6.0";
    const Case cases[] = {
        {"maker-own.mov", mark + std::string(1, '\0') + "more", 33, 40},
        {"maker-unended.mov", mark + "1", 40, 33},
        {"maker-other.mov", std::string("Created elsewhere") + std::string(1, '\0'), 40, 33},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> body(c.maker.begin(), c.maker.end());
        ASSERT_FALSE(WithUserData(made, c.name, AtomBytes(host::FourCC('@', 'M', 'Q', 'M'), body)).empty());
        ExpectPixelAspect(c.name, c.horizontal, c.vertical);
    }
}

TEST_F(KobraneTest, WritesATimeCodeTrackAndTextsThatFfmpegAndMediainfoRead) {
    struct Case {
        std::string name, arguments, written, probed;
    };
    // The written texts and ffprobe's reading of the track made from them.
    const Case cases[] = {
        {"write-pal.mov", "-f lavfi -i testsrc=size=64x48:rate=25 -frames:v 5 -c:v mjpeg -pix_fmt yuvj420p",
         "10:11:12:13", "10:11:12:13"},
        {"write-replace.mov",
         "-f lavfi -i testsrc=size=64x48:rate=25 -frames:v 5 -c:v mjpeg -pix_fmt yuvj420p -timecode "
         "01:00:00:00 "
         "-movflags faststart",
         "02:30:00:05", "02:30:00:05"},
        {"write-drop.mov",
         "-f lavfi -i testsrc=size=64x48:rate=30000/1001 -f lavfi -i sine=sample_rate=48000 -t 0.3 -c:v "
         "mjpeg "
         "-pix_fmt yuvj420p -c:a pcm_s16be",
         "01:02:03;04", "01:02:03;04"},
    };
    for (const Case& c : cases) {
        const std::string path = Make(c.name, c.arguments);
        ASSERT_FALSE(path.empty()) << c.name;
        QtFile file;
        ASSERT_EQ(Open(file, "M:\\" + c.name), host::kImportOk) << c.name;
        host::ImportTimeInfoRec times{};
        times.privateData = file.privateCell;
        std::snprintf(times.startTimecode, sizeof times.startTimecode, "%s", c.written.c_str());
        std::snprintf(times.reelName, sizeof times.reelName, "REEL-9");
        std::snprintf(times.comment, sizeof times.comment, "written by the importer");
        std::snprintf(times.timeText, sizeof times.timeText, "06:30");
        ASSERT_EQ(Call(host::ImportSel_SetTimeInfo, file.movieCell, &times), host::kImportOk) << c.name;
        EXPECT_EQ(vfw::testing::StrictDecode(path), 0) << c.name;
        // ffprobe's time code of the time-code track, and mediainfo's of the first frame.
        EXPECT_EQ(
            vfw::testing::Run("ffprobe -v error -select_streams d:0 -show_entries stream_tags=timecode -of "
                              "default=nw=1:nk=1 '" +
                              path + "'"),
            c.probed + "\n")
            << c.name;
        EXPECT_EQ(
            vfw::testing::Run("ffprobe -v error -select_streams d -show_entries stream=index -of csv=p=0 '" +
                              path + "' | wc -l"),
            "1\n")
            << c.name;
        const std::string first =
            vfw::testing::Run("mediainfo --Inform='Other;%TimeCode_FirstFrame%' '" + path + "'");
        EXPECT_EQ(first.substr(0, 11), c.probed) << c.name << ": " << first;
        // Read back through the saved movie the importer now keeps.
        host::ImportTimeInfoRec back{};
        back.privateData = file.privateCell;
        EXPECT_EQ(Call(host::ImportSel_GetTimeInfo, file.movieCell, &back), host::kImportOk) << c.name;
        EXPECT_STREQ(back.startTimecode, c.written.c_str()) << c.name;
        EXPECT_EQ(std::string(back.reelName), "REEL-9") << c.name;
        EXPECT_EQ(std::string(back.comment), "written by the importer") << c.name;
        EXPECT_EQ(std::string(back.timeText), "06:30") << c.name;
        EXPECT_EQ(Close(file), host::kImportOk);
    }
}

TEST_F(KobraneTest, DeliversTheSoundAfterATimeCodeWriteMovesItsTrack) {
    // Picture, time code, then sound: the time-code track taken out went before the sound track.
    const std::string coded =
        Make("reorder-tc.mov", "-f lavfi -i testsrc=size=64x48:rate=25 -frames:v 5 -c:v "
                               "mjpeg -pix_fmt yuvj420p -timecode 01:00:00:00");
    ASSERT_FALSE(coded.empty());
    const std::string path =
        Make("reorder.mov", "-i '" + coded +
                                "' -f lavfi -i sine=frequency=300:sample_rate=22050 -t 0.2 "
                                "-map 0:v -map 0:d -map 1:a -c:v copy -c:d copy -c:a pcm_s16be");
    ASSERT_FALSE(path.empty());
    ASSERT_EQ(
        vfw::testing::Run("ffprobe -v error -show_entries stream=codec_type -of csv=p=0 '" + path + "'"),
        "video\ndata\naudio\n");
    QtFile file;
    ASSERT_EQ(Open(file, "M:\\reorder.mov"), host::kImportOk);
    ASSERT_EQ(Describe(file), host::kImportOk);
    ASSERT_EQ(file.info.hasAudio, 1);
    host::ImportTimeInfoRec times{};
    times.privateData = file.privateCell;
    std::snprintf(times.startTimecode, sizeof times.startTimecode, "%s", "02:00:00:00");
    ASSERT_EQ(Call(host::ImportSel_SetTimeInfo, file.movieCell, &times), host::kImportOk);
    // ffprobe sees the sound second now; the importer still delivers it as ffmpeg decodes it.
    EXPECT_EQ(
        vfw::testing::Run("ffprobe -v error -show_entries stream=codec_type -of csv=p=0 '" + path + "'"),
        "video\naudio\ndata\n");
    const std::vector<float> expected = DecodedSound(path, 1);
    ASSERT_GE(expected.size(), 4000u);
    std::vector<float> got(expected.size(), 9.0f);
    float* buffers[1] = {got.data()};
    host::ImportAudioRec request{};
    request.start = 0;
    request.frames = int32_t(got.size());
    request.buffers = buffers;
    request.privateData = file.privateCell;
    ASSERT_EQ(Call(host::ImportSel_ImportAudio, file.movieCell, &request), host::kImportOk);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(Close(file), host::kImportOk);
}

} // namespace
} // namespace importers::testing
