// Tests of Yolvin through its exports, linked as the QuickTime plug-ins link it: the names and their
// ordinals, the record accessors, start-up, the 64-bit calls (their forms seen in the QuickTime
// stand-in's call log, the installed version scripted in a child process each, as the library caches
// it once), and sample references judged against ffprobe's packet list.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/StreamRest.h"
#include "media/quicktime/Yolvin.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Process.h"

namespace {

// The library's names in ordinal order, as its interface lists them.
const char* const kExportNames[] = {
#include "media/quicktime/tests/YolvinNames.inc"
};

struct BuiltExport {
    uint16_t ordinal;
    const char* name;
};

const BuiltExport kBuilt[] = {
#define YOLVIN_EXPORT(ordinal, name) {ordinal, #name},
#include "media/quicktime/YolvinExports.def"
#undef YOLVIN_EXPORT
};

std::string RunTool(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
    return pclose(pipe) == 0 ? out : std::string();
}

// A scratch folder of this process.
std::filesystem::path Scratch() {
    const char* base = std::getenv("TMPDIR");
    std::filesystem::path folder =
        std::filesystem::path(base != nullptr ? base : "/tmp") / ("yolvin-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

// Runs the checks in a child process whose QuickTime answers 'qtim' with the version; the child's
// exit code is the number of the first failed check (0: all held). It ends without the process's exit
// handlers, which would clear the parent's scratch folders.
void WithVersion(int32_t qtim, const std::function<int()>& checks) {
    EXPECT_EXIT(
        {
            qt::SetQuickTimeVersionForTesting(qtim, false);
            _exit(checks());
        },
        testing::ExitedWithCode(0), "");
}

TEST(YolvinExports, OrdinalsNumberTheNamesInAsciiOrderAndResolveByPath) {
    ASSERT_EQ(std::size(kExportNames), 210u);
    for (size_t i = 1; i < std::size(kExportNames); ++i)
        EXPECT_LT(std::string(kExportNames[i - 1]), std::string(kExportNames[i])) << i;
    win32::HMODULE module = win32::LoadLibraryA(win32::HostPathToDriveC(YOLVIN_FILE).c_str());
    ASSERT_NE(module, nullptr);
    for (const BuiltExport& row : kBuilt) {
        ASSERT_GE(row.ordinal, 1);
        ASSERT_LE(row.ordinal, 210);
        EXPECT_STREQ(kExportNames[row.ordinal - 1], row.name);
        void* byOrdinal = win32::GetProcAddress(module, win32::OrdinalArgument(row.ordinal));
        EXPECT_NE(byOrdinal, nullptr) << row.name;
        EXPECT_EQ(byOrdinal, win32::GetProcAddress(module, row.name)) << row.name;
    }
    EXPECT_TRUE(win32::FreeLibrary(module));
}

TEST(YolvinAccessors, ReadThePixelMapAndPortRecords) {
    qt::GWorldPtr world = nullptr;
    const qt::Rect box{0, 0, 10, 33};
    ASSERT_EQ(qtNewGWorld(&world, qt::k32BGRAPixelFormat, &box), qt::noErr);
    qt::Handle pixMap = GetPortPixMap(world);
    ASSERT_NE(pixMap, nullptr);
    // 33 pixels of 4 bytes with the pixel-map flag: 0x8084, sign-extended.
    EXPECT_EQ(GetPixRowBytes(pixMap), -32636);
    EXPECT_EQ(GetPixRowBytes(pixMap) & 0x3FFF, 132);
    qt::Rect bounds;
    GetPixBounds(pixMap, &bounds);
    EXPECT_EQ(bounds.bottom, 10);
    EXPECT_EQ(bounds.right, 33);
    qt::Rect port{1, 2, 3, 4};
    EXPECT_EQ(::GetPortBounds(world, &port), &port);
    EXPECT_EQ(port.bottom, 10);
    EXPECT_EQ(port.right, 33);
    qt::Rect untouched{1, 2, 3, 4};
    EXPECT_EQ(::GetPortBounds(nullptr, &untouched), &untouched);
    EXPECT_EQ(untouched.right, 4);
    qtDisposeGWorld(world);
}

TEST(YolvinStartup, NeedsAGrexComponentAndPairsEveryStartWithItsEnd) {
    // The child's checks report through gtest there and its exit code.
    WithVersion(0x06508000, [] {
        qt::ResetStartLogForTesting();
        qt::SetGrexComponentsPresentForTesting(false);
        EXPECT_EQ(qtQTInitialize(), -1);
        qt::SetGrexComponentsPresentForTesting(true);
        EXPECT_EQ(qt::QTMLStartsForTesting(), 0);
        EXPECT_EQ(qt::StartLogForTesting(), (std::vector<std::string>{"InitializeQTML", "TerminateQTML"}));

        qt::ResetStartLogForTesting();
        qt::SetStartFailsForTesting(false, true);
        EXPECT_NE(qtQTInitialize(), 0);
        qt::SetStartFailsForTesting(false, false);
        EXPECT_EQ(qt::QTMLStartsForTesting(), 0);

        EXPECT_EQ(qtQTInitialize(), 0);
        EXPECT_EQ(qt::MoviesEntriesForTesting(), 1);
        qt::ResetStartLogForTesting();
        qtQTTerminate();
        EXPECT_EQ(qt::StartLogForTesting(), (std::vector<std::string>{"ExitMovies", "TerminateQTML"}));
        EXPECT_EQ(qt::QTMLStartsForTesting(), 0);
        return testing::Test::HasFailure() ? 1 : 0;
    });
}

TEST(YolvinStartup, CachesTheHighWordOfTheFirstVersionAnswer) {
    WithVersion(0x05028000, [] {
        qt::SetQuickTimeVersionForTesting(0, true);
        if (qtQTVersion() != 0) return 1;
        qt::SetQuickTimeVersionForTesting(0x05028000, false);
        if (qtQTInitialize() != 0) return 2;
        qt::SetQuickTimeVersionForTesting(0x07000000, false);
        if (qtQTVersion() != 0x0502) return 3;
        qtQTTerminate();
        return 0;
    });
}

TEST(YolvinWide, ComparesAndSubtractsWithBorrow) {
    const qt::wide high{0, 1}, below{0xFFFFFFFFu, 0};
    EXPECT_GT(qtWCompare(&high, &below), 0);
    EXPECT_LT(qtWCompare(&below, &high), 0);
    EXPECT_EQ(qtWCompare(&high, &high), 0);
    const qt::wide negative{0xFFFFFFFFu, -1};
    EXPECT_LT(qtWCompare(&negative, &below), 0);
    struct Case {
        qt::wide value;
        uint32_t amount;
        qt::wide after;
    };
    const Case cases[] = {
        {{0, 1}, 1, {0xFFFFFFFFu, 0}},
        {{5, 0}, 3, {2, 0}},
        {{0, 0}, 1, {0xFFFFFFFFu, -1}},
    };
    for (const Case& c : cases) {
        qt::wide value = c.value;
        EXPECT_EQ(qtWUSub(&value, c.amount), c.after.lo);
        EXPECT_EQ(value.hi, c.after.hi);
    }
}

// A 16-byte file of the bytes 0..15 opened through a data handler with the flags.
struct HandlerFile {
    std::filesystem::path path = Scratch() / "data.bin";
    qt::DataHandler handler = nullptr;
    qt::OSErr opened = 0;

    explicit HandlerFile(int32_t flags) {
        std::ofstream out(path, std::ios::binary);
        for (char b = 0; b < 16; ++b) out.put(b);
        out.close();
        qt::FSSpec spec;
        spec.path = path.string();
        opened = qtDHOpen(&spec, flags, &handler);
    }
    ~HandlerFile() { qtDHClose(handler); }
};

TEST(YolvinDataHandler, FileOffsetsBeyond31BitsNeedQuickTime4) {
    WithVersion(0x03028000, [] {
        HandlerFile file(1);
        if (file.opened != 0 || file.handler == nullptr) return 1;
        char bytes[4] = {};
        const qt::wide at4{4, 0};
        if (qtDHRead(file.handler, bytes, &at4, 4) != 0 || bytes[0] != 4 || bytes[3] != 7) return 2;
        qt::ResetMediaCallsForTesting();
        const qt::wide last31{0x7FFFFFFFu, 0}, bit31{0x80000000u, 0};
        // Past the end of the file, through the 32-bit read.
        if (qtDHRead(file.handler, bytes, &last31, 4) != qt::eofErr) return 3;
        const qt::OSErr refused = qtDHRead(file.handler, bytes, &bit31, 4);
        if (refused != -2125 || (uint32_t(refused) & 0xFFFF) != 0xF7B3) return 4;
        if (qtDHSetEOF(file.handler, &bit31) != -2125) return 5;
        if (qt::MediaCallsForTesting() != std::vector<std::string>{"DataHScheduleData"}) return 6;
        return 0;
    });
    WithVersion(0x06508000, [] {
        HandlerFile file(1 | 8);
        if (file.opened != 0) return 1;
        qt::ResetMediaCallsForTesting();
        char bytes[4] = {'a', 'b', 'c', 'd'};
        const qt::wide bit31{0x80000000u, 0}, at2{2, 0}, size8{8, 0};
        if (qtDHRead(file.handler, bytes, &bit31, 4) != qt::eofErr) return 2;
        if (qtDHWrite(file.handler, bytes, &at2, 4) != 0) return 3;
        if (qtDHSetEOF(file.handler, &size8) != 0) return 4;
        const std::vector<std::string> forms{"DataHScheduleData64", "DataHWrite", "DataHSetFileSize"};
        if (qt::MediaCallsForTesting() != forms) return 5;
        std::ifstream in(file.path, std::ios::binary);
        const std::string content = streamrest::ReadRest(in);
        if (content != std::string("\x00\x01"
                                   "abcd\x06\x07",
                                   8))
            return 6;
        return 0;
    });
}

TEST(YolvinDataHandler, OpensForWritingOnlyWithFlag8AndAnswersAMissingFile) {
    HandlerFile readOnly(1);
    ASSERT_EQ(readOnly.opened, 0);
    char bytes[1] = {'x'};
    const qt::wide at0{0, 0};
    EXPECT_EQ(qtDHWrite(readOnly.handler, bytes, &at0, 1), qt::wrPermErr);
    qt::FSSpec missing;
    missing.path = (Scratch() / "missing.bin").string();
    qt::DataHandler handler = reinterpret_cast<qt::DataHandler>(1);
    EXPECT_EQ(qtDHOpen(&missing, 1, &handler), qt::fnfErr);
    EXPECT_EQ(handler, nullptr);
}

TEST(YolvinSampleReferences, AZeroHighWordAddsThroughThe32BitCall) {
    WithVersion(0x03028000, [] {
        qt::ResetMediaCallsForTesting();
        const qt::wide low{0xFFFFFFF0u, 0}, high{0x10u, 1};
        qt::Media none;
        qtAddMediaSampleReference64(none, &low, 8, 1, nullptr, 1, 0, nullptr);
        if (qtAddMediaSampleReference64(none, &high, 8, 1, nullptr, 1, 0, nullptr) != -2125) return 1;
        if (qt::MediaCallsForTesting() != std::vector<std::string>{"AddMediaSampleReference"}) return 2;
        return 0;
    });
    WithVersion(0x06508000, [] {
        qt::ResetMediaCallsForTesting();
        const qt::wide high{0x10u, 1};
        qt::Media none;
        qtAddMediaSampleReference64(none, &high, 8, 1, nullptr, 1, 0, nullptr);
        return qt::MediaCallsForTesting() == std::vector<std::string>{"AddMediaSampleReferences64"} ? 0 : 1;
    });
}

// One picture packet as ffprobe lists it.
struct Packet {
    long long pos = 0;
    int size = 0;
    bool key = false;
};

class YolvinMovie : public testing::Test {
protected:
    static void SetUpTestSuite() {
        path_ = new std::string((Scratch() / "frames.mov").string());
        RunTool("ffmpeg -nostdin -v error -y -threads 1 -f lavfi -i testsrc=size=64x48:rate=25 -frames:v 6 "
                "-c:v mpeg4 -g 3 -bf 0 -bitexact -threads 1 " +
                *path_);
        std::istringstream lines(
            RunTool("ffprobe -v error -select_streams v -show_entries packet=pos,size,flags "
                    "-of csv=p=0 " +
                    *path_));
        packets_ = new std::vector<Packet>;
        for (std::string line; std::getline(lines, line);) {
            Packet p;
            char flags[8] = {};
            if (std::sscanf(line.c_str(), "%d,%lld,%7s", &p.size, &p.pos, flags) == 3) {
                p.key = flags[0] == 'K';
                packets_->push_back(p);
            }
        }
    }
    static void TearDownTestSuite() {
        delete path_;
        delete packets_;
    }

    // Opens the movie and answers its picture media (its movie in movie_).
    qt::Media OpenMedia() {
        qt::FSSpec spec;
        spec.path = *path_;
        int16_t ref = 0;
        if (qtOpenMovieFile(&spec, &ref, qt::fsRdPerm) != 0) return {};
        int16_t resId = 0;
        qtNewMovieFromFile(&movie_, ref, &resId, nullptr, 0, nullptr);
        qtCloseMovieFile(ref);
        return qtGetTrackMedia(
            qtGetMovieIndTrackType(movie_, 1, qt::kVideoMediaType, qt::movieTrackMediaType));
    }
    void TearDown() override { qtDisposeMovie(movie_); }

    static std::string* path_;
    static std::vector<Packet>* packets_;
    qt::Movie movie_ = nullptr;
};

std::string* YolvinMovie::path_ = nullptr;
std::vector<Packet>* YolvinMovie::packets_ = nullptr;

TEST_F(YolvinMovie, SampleReferencesGiveWhereFfprobeSeesEachPacket) {
    ASSERT_EQ(packets_->size(), 6u) << "ffmpeg or ffprobe failed";
    const qt::Media media = OpenMedia();
    ASSERT_NE(media.index, 0);
    const qt::TimeScale scale = qtGetMediaTimeScale(media);
    ASSERT_EQ(scale % 25, 0);
    // On QuickTime 3 the 32-bit lookup serves, the high word 0; on 6.5 the 64-bit one.
    for (const int32_t version : {0x03028000, 0x06508000}) {
        WithVersion(version, [&] {
            for (size_t i = 0; i < packets_->size(); ++i) {
                qt::ResetMediaCallsForTesting();
                qt::wide offset{0xDEADBEEFu, 7};
                int32_t size = 0, count = 0;
                int16_t flags = -1;
                const qt::TimeValue at = qt::TimeValue(i) * (scale / 25);
                if (qtGetMediaSampleReference64(media, &offset, &size, at, nullptr, nullptr, nullptr, nullptr,
                                                1, &count, &flags) != 0)
                    return 10 + int(i);
                const Packet& p = (*packets_)[i];
                if (offset.hi != 0 || offset.lo != uint32_t(p.pos) || size != p.size || count != 1)
                    return 20 + int(i);
                if ((flags == 0) != p.key) return 30 + int(i);
                const std::string form =
                    version < 0x04000000 ? "GetMediaSampleReference" : "GetMediaSampleReferences64";
                if (qt::MediaCallsForTesting() != std::vector<std::string>{form}) return 40 + int(i);
            }
            return 0;
        });
    }
}

TEST_F(YolvinMovie, SampleAndSyncSampleSearchesFollowTheFile) {
    ASSERT_EQ(packets_->size(), 6u) << "ffmpeg or ffprobe failed";
    const qt::Media media = OpenMedia();
    ASSERT_NE(media.index, 0);
    const qt::TimeValue frame = qtGetMediaTimeScale(media) / 25;
    // Forward from 0 with the edge counting: each sample in turn, one frame long.
    qt::TimeValue at = 0, duration = 0;
    for (int32_t i = 0; i < 6; ++i) {
        qtGetMediaNextInterestingTime(media, qt::nextTimeMediaSample | qt::nextTimeEdgeOK, at, 0x10000, &at,
                                      &duration);
        EXPECT_EQ(at, i * frame);
        EXPECT_EQ(duration, frame);
        at += duration;
    }
    qtGetMediaNextInterestingTime(media, qt::nextTimeMediaSample | qt::nextTimeEdgeOK, at, 0x10000, &at,
                                  &duration);
    EXPECT_EQ(at, -1);
    // Backward to the sync sample each sample depends on, as ffprobe flags the key packets.
    for (size_t i = 0; i < packets_->size(); ++i) {
        size_t key = i;
        while (key > 0 && !(*packets_)[key].key) --key;
        qt::TimeValue sync = 0;
        qtGetMediaNextInterestingTime(media, qt::nextTimeSyncSample | qt::nextTimeEdgeOK,
                                      qt::TimeValue(i) * frame, -0x10000, &sync, nullptr);
        EXPECT_EQ(sync, qt::TimeValue(key) * frame) << i;
    }
    // The description in QuickTime's memory layout: its size first, 'mp4v' at 4, the width at 32.
    qt::Handle description = qtNewHandle(0);
    ASSERT_EQ(qtGetMediaSampleDescription(media, 1, description), qt::noErr);
    const std::vector<char>& bytes = description->bytes;
    ASSERT_GE(bytes.size(), size_t(qt::kImageDescriptionBytes));
    const auto le = [&](size_t at, int count) {
        uint32_t value = 0;
        for (int i = count - 1; i >= 0; --i) value = value << 8 | uint8_t(bytes[at + size_t(i)]);
        return value;
    };
    EXPECT_EQ(le(0, 4), bytes.size());
    EXPECT_EQ(le(4, 4), 0x6D703476u); // 'mp4v'
    EXPECT_EQ(le(32, 2), 64u);
    EXPECT_EQ(qtGetMediaSampleDescription(media, 2, description), qt::paramErr);
    qtDisposeHandle(description);
}

TEST_F(YolvinMovie, TimeCodeResultsAreNarrowedTo16BitErrors) {
    const qt::Media media = OpenMedia();
    ASSERT_NE(media.index, 0);
    qt::MediaHandler handler = qtGetMediaHandler(media);
    ASSERT_NE(handler, nullptr);
    // The picture media has no time-code calls: badComponentSelector 0x80008002 becomes 0x8002.
    qt::Handle source = nullptr;
    EXPECT_EQ(qtTCGetSourceRef(handler, nullptr, &source), -32766);
    EXPECT_EQ(qtTCSetSourceRef(handler, nullptr, nullptr), -32766);
    EXPECT_EQ(qtTCSetTimeCodeFlags(handler, 0, 0), -32766);
}

} // namespace
