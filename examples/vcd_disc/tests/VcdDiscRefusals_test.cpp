// Sources a disc cannot carry, and bad input, through the VideoCD example: the engine's refusal with its
// cause and file before anything of the volume is written, and the failure line in build.log.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <ios>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>

#include "base/StreamRest.h"
#include "dvd/files/FileError.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/TrackSchemas.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/schemas/stream/StreamSchemas.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vcd/plan/SVCDAUPlanners.h"
#include "examples/tests/ProgramRuns.h"
#include "examples/vcd_disc/VcdDisc.h"
#include "outside/win32/files/Drives.h"

namespace {

using RefusalHook = std::function<void(DREditor&)>;

// The first title's first segment of the track kind (1 video, 2 audio).
SegmentEditor RefusalSegment(DREditor& project, int32_t type) {
    for (uint32_t i = 0; i < project.GetPGCCount(); ++i) {
        PGCEditor pgc = project.GetPGCAt(i);
        if (pgc.GetDomainType() == 4) return pgc.GetTrackOfType(type, 0).GetFirstSegment();
    }
    ADD_FAILURE() << "no title";
    return SegmentEditor();
}

RefusalHook StoredAudioBitRate(uint32_t bitRate) {
    return [bitRate](DREditor& project) {
        SegmentEditor segment = RefusalSegment(project, 2);
        SVCDSegmentStream opened = OpenSVCDSegmentStream(project, segment);
        opened.stream->GetStreamInfo().SetBitRate(bitRate);
        opened.manager->GetSession().Save();
    };
}

RefusalHook VideoSegmentTimes(double start, double playTime) {
    return [start, playTime](DREditor& project) {
        SegmentEditor segment = RefusalSegment(project, 1);
        segment.SetPgcRelativeStartTime(start);
        segment.SetPgcRelativePlayTime(playTime);
    };
}

using programruns::ReadOnlyFolder;

class VcdDiscRefusals : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(scratch_.IsMade()); }
    void TearDown() override { win32::ResetDrives(); }
    // Has ffmpeg (one thread) write `folder`/source.mpg from the arguments and maps drive V: to the
    // folder; a failure is fatal to the test.
    static void MakeSourceAndDrive(const std::filesystem::path& folder, const std::string& arguments) {
        ASSERT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is missing";
        std::filesystem::create_directories(folder);
        int status = 0;
        outsidetool::MadeOnce("ffmpeg -nostdin -loglevel error -y " + arguments + " -threads 1",
                              folder / "source.mpg", &status);
        ASSERT_EQ(status, 0);
        ASSERT_TRUE(vcddisc::StartEngine('V', folder.string()));
    }
    outsidetool::ScratchFolder scratch_{"vcd-refusals-"};
};

const char kRefusalVcd[] =
    "-c:v mpeg1video -b:v 1150k -maxrate 1150k -bufsize 327680 -c:a mp2 -b:a 224k -ar 44100 "
    "-ac 2 -f vcd";

// ffmpeg's arguments for a VideoCD source of test picture and tone of the given seconds.
std::string RefusalVcdSource(int seconds) {
    return "-f lavfi -i testsrc=size=352x240:rate=30000/1001 -f lavfi -i sine=sample_rate=44100 -t " +
           std::to_string(seconds) + " " + kRefusalVcd;
}

// Each row: a source (lavfi picture and tone, then coding), the disc kind, what the project is made
// to say, and the words of the refusal. Every refusal comes before the volume's files are written.
TEST_F(VcdDiscRefusals, SourcesTheDiscCannotCarryAreRefusedBeforeWriting) {
    ASSERT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is missing";
    const std::string tone = " -f lavfi -i sine=sample_rate=44100 -t 2 -threads 1 ";
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        std::string ffmpeg;
        bool svcd;
        uint32_t titles;
        RefusalHook hook;
        const char* cause;
        bool namesFile;
    } rows[] = {
        {"720x480 MPEG-1 on a VideoCD",
         "-f lavfi -i testsrc=size=720x480:rate=30000/1001" + tone + kRefusalVcd, false, 1, nullptr,
         "a picture of 720x480 cannot go on a Video CD", true},
        {"MPEG-2 352x240 on a VideoCD",
         "-f lavfi -i testsrc=size=352x240:rate=30000/1001" + tone +
             "-c:v mpeg2video -b:v 1150k -c:a mp2 -b:a 224k -ar 44100 -f vcd",
         false, 1, nullptr, "MPEG-2 video cannot go on a Video CD", true},
        {"MPEG-2 480x480 on a VideoCD",
         "-f lavfi -i testsrc=size=480x480:rate=30000/1001" + tone + "-target ntsc-svcd", false, 1, nullptr,
         "MPEG-2 video cannot go on a Video CD", true},
        {"MPEG-1 on a Super VideoCD", "-f lavfi -i testsrc=size=352x240:rate=30000/1001" + tone + kRefusalVcd,
         true, 1, nullptr, "MPEG-1 video cannot go on a Super Video CD", true},
        {"48 kHz audio",
         "-f lavfi -i testsrc=size=352x240:rate=30000/1001 -f lavfi -i sine=sample_rate=48000 "
         "-t 2 -threads 1 -c:v mpeg1video -b:v 1150k -c:a mp2 -b:a 224k -ar 48000 -f vcd",
         false, 1, nullptr, "audio at 48000 Hz cannot go on the disc", true},
        {"a stored bit rate its frames do not have",
         "-f lavfi -i testsrc=size=352x240:rate=30000/1001" + tone + kRefusalVcd, false, 1,
         StoredAudioBitRate(32000),
         "the stored audio bit rate 32000 does not match its frames of 224000 bit/s", true},
        {"a NaN play time", "-f lavfi -i testsrc=size=352x240:rate=30000/1001" + tone + kRefusalVcd, false, 1,
         VideoSegmentTimes(0.0, nan), "A segment play time of program chain", false},
        {"a negative play time", "-f lavfi -i testsrc=size=352x240:rate=30000/1001" + tone + kRefusalVcd,
         false, 1, VideoSegmentTimes(0.0, -1.0), "A segment play time of program chain", false},
        {"a start beyond the clock", "-f lavfi -i testsrc=size=352x240:rate=30000/1001" + tone + kRefusalVcd,
         false, 1, VideoSegmentTimes(1e12, 2.0), "A segment start of program chain", false},
        {"99 MPEG tracks",
         "-f lavfi -i testsrc=size=352x240:rate=30000/1001 -f lavfi -i sine=sample_rate=44100 "
         "-t 0.5 -threads 1 " +
             std::string(kRefusalVcd),
         false, 99, nullptr, "The project makes 99 MPEG tracks: a disc holds at most 98", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        win32::ResetDrives();
        const std::filesystem::path folder = scratch_.Path(std::to_string(&row - rows));
        std::filesystem::create_directories(folder);
        int status = 0;
        // Rows of the same source share one made file.
        outsidetool::MadeOnce("ffmpeg -nostdin -loglevel error -y " + row.ffmpeg, folder / "source.mpg",
                              &status);
        ASSERT_EQ(status, 0);
        ASSERT_TRUE(vcddisc::StartEngine('V', folder.string()));
        std::string message;
        int32_t code = 0;
        try {
            (void)vcddisc::BuildVcdFolder('V', folder.string(), "source.mpg", row.svcd,
                                          row.titles > 1 ? row.titles : 0, row.hook);
        } catch (const KV_X& error) {
            code = error.GetError();
            message = error.what();
        }
        EXPECT_EQ(code, -50003) << message;
        EXPECT_NE(message.find(row.cause), std::string::npos) << message;
        if (row.namesFile) {
            EXPECT_NE(message.find("source.mpg"), std::string::npos) << message;
        }
        std::ifstream log(folder / "out" / "build.log");
        std::stringstream text;
        text << log.rdbuf();
        EXPECT_NE(text.str().find("Error: " + message), std::string::npos) << text.str();
        // No file of the volume was written (its empty folders are made with the plan).
        const std::filesystem::path volume = folder / "out" / (row.svcd ? "SVDVolume" : "VCDVolume");
        if (std::filesystem::exists(volume)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(volume))
                EXPECT_TRUE(entry.is_directory()) << entry.path();
        }
    }
}

// A disk that fills while the volume is written (files may not grow past 256 KiB, the track needs
// more): the write error comes out, build.log has the failure line, and the volume's folders are gone
// instead of holding a part of the disc.
TEST_F(VcdDiscRefusals, AFullDiskLeavesNoVolumeBehind) {
    const std::filesystem::path folder = scratch_.Path("full");
    ASSERT_NO_FATAL_FAILURE(MakeSourceAndDrive(folder, RefusalVcdSource(4)));
    std::string message;
    bool failed = false;
    {
        // The limit holds for this process only while the volume is built; a write past it fails
        // with EFBIG instead of raising SIGXFSZ.
        rlimit before{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
        void (*const previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = before;
        limited.rlim_cur = 256 * 1024;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        try {
            (void)vcddisc::BuildVcdFolder('V', folder.string(), "source.mpg");
        } catch (const KV_X& error) {
            failed = true;
            message = error.what();
        }
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previous);
    }
    ASSERT_TRUE(failed);
    std::ifstream log(folder / "out" / "build.log");
    std::stringstream text;
    text << log.rdbuf();
    // The failure line names the track file that could not be written.
    EXPECT_NE(text.str().find("Error: " + message + ": "), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("AVSEQ01.DAT"), std::string::npos) << text.str();
    for (const char* part : {"VCD", "MPEGAV", "EXT", "SEGMENT"})
        EXPECT_FALSE(std::filesystem::exists(folder / "out" / "VCDVolume" / part)) << part;
}

// A volume folder that cannot be written (left read-only by an earlier build): the engine's error
// names the folder or file it could not make, build.log has the failure line, and nothing of the
// volume is left as if the disc were written.
TEST_F(VcdDiscRefusals, AReadOnlyVolumeFolderEndsInTheEnginesError) {
    const std::filesystem::path folder = scratch_.Path("read-only");
    const std::filesystem::path volume = folder / "out" / "VCDVolume";
    std::filesystem::create_directories(volume);
    ASSERT_NO_FATAL_FAILURE(MakeSourceAndDrive(folder, RefusalVcdSource(2)));
    std::string message;
    int32_t code = 0;
    {
        const ReadOnlyFolder locked(volume);
        ASSERT_TRUE(locked.IsReadOnly()) << "the folder could not be made read-only";
        try {
            (void)vcddisc::BuildVcdFolder('V', folder.string(), "source.mpg");
        } catch (const KV_X& error) {
            code = error.GetError();
            message = error.what();
            if (const auto* file = dynamic_cast<const FileError*>(&error)) message += ": " + file->GetPath();
        }
    }
    ASSERT_NE(code, 0) << "the build claimed success";
    EXPECT_NE(message.find("VCDVolume"), std::string::npos) << message;
    std::ifstream log(folder / "out" / "build.log");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("Error: " + message), std::string::npos) << text.str();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(volume))
        EXPECT_TRUE(entry.is_directory()) << entry.path();
}

// Sources that are no MPEG program stream with video, named as the example names any source: the
// engine's error with the user's file (the link's target), and no volume or build of it begun.
TEST_F(VcdDiscRefusals, BadSourcesNameTheirFile) {
    const struct {
        const char* name;
        std::string ffmpeg; // empty: the bytes below instead
        std::string bytes;
        int32_t code;
        const char* text;
        int damagedPacket = 0; // from 1: the audio packet whose length is set to 0xFFFF
    } rows[] = {
        {"random bytes", "", std::string(200000, '\0'), -19011, ": cannot import "},
        {"an empty file", "", "", -19011, ": cannot import "},
        {"a WAV file", "-f lavfi -i sine=sample_rate=44100 -t 2 -f wav", "", -19011, ": cannot import "},
        {"audio only", "-f lavfi -i sine=sample_rate=44100 -t 2 -c:a mp2 -b:a 224k -ar 44100 -f vcd", "",
         -50003, ": the source holds no MPEG video stream"},
        // A packet that claims the packs after its own: a stream of lost sound and foreign picture bytes.
        {"a packet length of 0xFFFF", RefusalVcdSource(3), "", -20400,
         " runs past the end of its pack: its length is damaged", 20},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        win32::ResetDrives();
        const std::filesystem::path folder = scratch_.Path("bad-" + std::to_string(&row - rows));
        const std::filesystem::path user = scratch_.Path("user-" + std::to_string(&row - rows) + ".mpg");
        if (row.ffmpeg.empty()) {
            std::string bytes = row.bytes;
            uint32_t seed = 83; // a fixed pseudo-random fill, no MPEG start code by chance
            for (char& c : bytes) {
                seed = seed * 1103515245u + 12345u;
                c = char((seed >> 16) & 0xFF);
                if (c == 0) c = 1;
            }
            std::ofstream(user, std::ios::binary) << bytes;
            std::filesystem::create_directories(folder);
            ASSERT_TRUE(vcddisc::StartEngine('V', folder.string()));
        } else {
            ASSERT_NO_FATAL_FAILURE(MakeSourceAndDrive(folder, row.ffmpeg));
            std::filesystem::rename(folder / "source.mpg", user);
            if (row.damagedPacket > 0) {
                std::fstream file(user, std::ios::binary | std::ios::in | std::ios::out);
                std::string bytes(streamrest::ReadRest(file));
                const std::string audio("\x00\x00\x01\xC0", 4);
                size_t at = std::string::npos;
                for (int n = 0; n < row.damagedPacket; ++n) {
                    at = bytes.find(audio, at == std::string::npos ? 0 : at + 4);
                    ASSERT_NE(at, std::string::npos) << "the source has fewer audio packets";
                }
                file.seekp(std::streamoff(at + 4));
                file.write("\xFF\xFF", 2);
                ASSERT_TRUE(file.good());
            }
        }
        // The example's own way with a named source: a link to it in the work folder.
        std::filesystem::create_symlink(user, folder / "source.mpg");
        std::string message;
        int32_t code = 0;
        try {
            (void)vcddisc::BuildVcdFolder('V', folder.string(), "source.mpg");
        } catch (const KV_X& error) {
            code = error.GetError();
            message = error.what();
        }
        EXPECT_EQ(code, row.code) << message;
        EXPECT_NE(message.find(std::string(row.text)), std::string::npos) << message;
        EXPECT_NE(message.find(user.string()), std::string::npos) << message;
        EXPECT_FALSE(std::filesystem::exists(folder / "out")) << "a build was begun";
    }
}

} // namespace
