// Discs of the VideoCD example read back by vcd-info, vcdxrip and ffmpeg: minute-long VideoCDs at the
// nominal rates of both video standards, and every control-file field vcd-info prints against what
// the disc must hold, taken from the ffmpeg-made source and the disc's own sectors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "examples/vcd_disc/VcdBinCue.h"
#include "examples/vcd_disc/VcdDisc.h"
#include "outside/win32/files/Drives.h"

namespace {

std::string ReadBackQuoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

// What ffprobe counts in the first video and the first audio stream of a file (0 for a stream it has
// not): decoded pictures and audio frames, both from one run.
struct ReadBackCounts {
    long video = 0;
    long audio = 0;
};
ReadBackCounts ReadBackFrames(const std::filesystem::path& file) {
    const std::string out = outsidetool::Run(
        "ffprobe -v error -threads 1 -count_frames -show_entries stream=codec_type,nb_read_frames "
        "-of csv=p=0 " +
        ReadBackQuoted(file) + " 2>/dev/null");
    ReadBackCounts counts;
    bool video = false;
    bool audio = false;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const size_t comma = line.find(',');
        if (comma == std::string::npos) continue;
        const std::string kind = line.substr(0, comma);
        const long count = std::strtol(line.c_str() + comma + 1, nullptr, 10);
        if (kind == "video" && !video) {
            counts.video = count;
            video = true;
        } else if (kind == "audio" && !audio) {
            counts.audio = count;
            audio = true;
        }
    }
    return counts;
}

// The 2324 user-data bytes of logical sector `lsn` of a BIN image of raw mode 2 sectors.
std::string ReadBackUserData(const std::filesystem::path& bin, uint32_t lsn) {
    std::ifstream in(bin, std::ios::binary);
    in.seekg(std::streamoff(lsn) * 2352 + 24);
    std::string data(2324, '\0');
    in.read(data.data(), std::streamsize(data.size()));
    if (!in) data.clear();
    return data;
}

bool ReadBackHoldsSequenceHeader(const std::string& sector) {
    return sector.find(std::string("\x00\x00\x01\xB3", 4)) != std::string::npos;
}

// One source made by ffmpeg in the test's folder, authored by the example into disc.bin/disc.cue.
struct ReadBackDisc {
    std::filesystem::path folder;
    vcddisc::BinCueLayout layout;
};

ReadBackDisc ReadBackAuthor(const std::filesystem::path& folder, const std::string& ffmpegArgs, bool svcd) {
    ReadBackDisc disc;
    disc.folder = folder;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    int status = 0;
    const std::string made = outsidetool::Run("ffmpeg -nostdin -loglevel error -y " + ffmpegArgs + " " +
                                                  ReadBackQuoted(folder / "source.mpg") + " 2>&1",
                                              &status);
    EXPECT_EQ(status, 0) << made;
    win32::ResetDrives();
    EXPECT_TRUE(vcddisc::StartEngine('V', folder.string()));
    disc.layout = vcddisc::BuildVcdFolder('V', folder.string(), "source.mpg", svcd);
    vcddisc::WriteVcdBinCue(disc.layout, (folder / "disc.bin").string(), (folder / "disc.cue").string());
    return disc;
}

std::string ReadBackInfo(const ReadBackDisc& disc, const char* parts) {
    int status = 0;
    const std::string info = outsidetool::Run(
        "cd " + ReadBackQuoted(disc.folder) + " && vcd-info -B -c disc.cue " + parts + " 2>&1", &status);
    EXPECT_EQ(status, 0) << info;
    return info;
}

void ExpectNoWarning(const std::string& info) {
    EXPECT_EQ(info.find("WARN"), std::string::npos) << info;
    EXPECT_EQ(info.find("warning"), std::string::npos) << info;
}

// vcdxrip's track 1 of the disc, decoded strictly (every stream) without complaint; empty when the
// rip made none.
std::filesystem::path ReadBackRippedTrack(const ReadBackDisc& disc) {
    int status = 0;
    const std::string rip = outsidetool::Run(
        "cd " + ReadBackQuoted(disc.folder) + " && vcdxrip -c disc.cue -o v.xml 2>&1", &status);
    EXPECT_EQ(status, 0) << rip;
    const std::filesystem::path track = disc.folder / "avseq01.mpg";
    if (!std::filesystem::exists(track)) {
        ADD_FAILURE() << "no track ripped: " << rip;
        return {};
    }
    EXPECT_EQ(outsidetool::Run("ffmpeg -nostdin -v error -xerror -threads 1 -i " + ReadBackQuoted(track) +
                               " -map 0 -threads 1 -f null - 2>&1"),
              "");
    return track;
}

// The ripped track 1 decodes strictly and holds as many pictures and audio frames as the source.
void ExpectRippedTrackAsSource(const ReadBackDisc& disc) {
    const std::filesystem::path track = ReadBackRippedTrack(disc);
    if (track.empty()) return;
    const ReadBackCounts ripped = ReadBackFrames(track);
    const ReadBackCounts source = ReadBackFrames(disc.folder / "source.mpg");
    EXPECT_EQ(ripped.video, source.video);
    EXPECT_EQ(ripped.audio, source.audio);
    EXPECT_GT(source.video, 0);
}

void ReadBackNeedTools() {
    for (const char* tool : {"ffmpeg", "ffprobe", "vcd-info", "vcdxrip"})
        ASSERT_TRUE(outsidetool::InUsrBin(tool)) << tool << " is missing";
}

// Minute-long VideoCDs at the standard's rates, as ffmpeg's VideoCD targets make them: 1,150 kbit/s
// video and 224 kbit/s audio. A low-detail picture keeps encoding cheap; the rates are constant.
class VcdNominalRate : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(scratch_.IsMade()); }
    void TearDown() override { win32::ResetDrives(); }
    outsidetool::ScratchFolder scratch_{"vcd-read-back-"};
    const std::filesystem::path folder_{scratch_.Path("")};
};

TEST_F(VcdNominalRate, MinuteLongNtscAndPalVideoCDsAuthorAndPlayWhole) {
    ReadBackNeedTools();
    const struct {
        const char* name;
        const char* picture;
        const char* target;
        const char* palFlags;
    } rows[] = {
        {"NTSC", "size=352x240:rate=30000/1001", "ntsc-vcd", "pal flags: 00000000"},
        {"PAL", "size=352x288:rate=25", "pal-vcd", "pal flags: 10000000"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ReadBackDisc disc = ReadBackAuthor(folder_ / row.name,
                                                 std::string("-f lavfi -i color=c=gray:") + row.picture +
                                                     " -f lavfi -i sine=sample_rate=44100 -t 60 -threads 1 "
                                                     "-target " +
                                                     row.target,
                                                 false);
        const std::string info = ReadBackInfo(disc, "-f -I -E -L -p");
        ExpectNoWarning(info);
        EXPECT_NE(info.find("VCD 2.0 detected"), std::string::npos) << info;
        // Track 1's video standard: bit 0 of the flags, which vcd-info prints first.
        EXPECT_NE(info.find(row.palFlags), std::string::npos) << info;
        ExpectRippedTrackAsSource(disc);
    }
}

// A minute-long Super VideoCD of a source with two audio streams at the standard's rates (ffmpeg's SVCD
// target: 2,040 kbit/s video, a detailed picture that uses it, and two streams of 224 kbit/s) keeps
// both: TRACKS.SVD says two, and the ripped track carries 0xC0 and 0xC1 with the source's own frames,
// byte for byte. Two audio streams of one frame rate are due together: both must still go in time.
TEST_F(VcdNominalRate, SuperVideoCdKeepsBothAudioStreams) {
    ReadBackNeedTools();
    const ReadBackDisc disc =
        ReadBackAuthor(folder_ / "two",
                       "-f lavfi -i testsrc2=size=480x480:rate=30000/1001,noise=alls=20:allf=t -f lavfi -i "
                       "sine=sample_rate=44100:frequency=440 -f lavfi -i "
                       "sine=sample_rate=44100:frequency=880 -t 60 -threads 1 "
                       "-map 0:v -map 1:a -map 2:a -target ntsc-svcd -scan_offset 0 -slices 1",
                       true);
    EXPECT_GT(std::filesystem::file_size(disc.folder / "source.mpg"), 18000000u); // the standard's rates
    const std::string info = ReadBackInfo(disc, "-f -I -E -L -p -X -T");
    ExpectNoWarning(info);
    EXPECT_NE(info.find("audio: 2 streams, video: NTSC stream"), std::string::npos) << info;
    const std::filesystem::path track = ReadBackRippedTrack(disc);
    ASSERT_FALSE(track.empty());
    int status = 0;
    const std::string ids = outsidetool::Run("ffprobe -v error -show_entries stream=id -of csv=p=0 " +
                                             ReadBackQuoted(track) + " 2>/dev/null");
    for (const char* id : {"0x1e0", "0x1c0", "0x1c1"}) EXPECT_NE(ids.find(id), std::string::npos) << ids;
    for (const char* stream : {"0:a:0", "0:a:1"}) {
        SCOPED_TRACE(stream);
        for (const auto& [from, to] : {std::pair{track, disc.folder / "ripped.mp2"},
                                       std::pair{disc.folder / "source.mpg", disc.folder / "source.mp2"}})
            outsidetool::Run("ffmpeg -nostdin -v error -y -i " + ReadBackQuoted(from) + " -map " + stream +
                             " -c copy -f mp2 " + ReadBackQuoted(to) + " 2>&1");
        const std::string ripped =
            outsidetool::Run("cmp " + ReadBackQuoted(disc.folder / "ripped.mp2") + " " +
                                 ReadBackQuoted(disc.folder / "source.mp2") + " 2>&1",
                             &status);
        EXPECT_EQ(status, 0) << ripped;
        EXPECT_GT(std::filesystem::file_size(disc.folder / "source.mp2"), 100000u);
    }
    EXPECT_EQ(ReadBackFrames(track).video, ReadBackFrames(disc.folder / "source.mpg").video);
}

// ffmpeg's SVCD target leaves a scan-information block in every picture: the disc updates the
// I-pictures' blocks instead of adding a second one, so the track holds exactly the source's blocks,
// and the first I-picture's block now says it has no previous I-picture (FF FF FF).
TEST_F(VcdNominalRate, SuperVideoCdUpdatesTheEncodersScanBlocks) {
    ReadBackNeedTools();
    const ReadBackDisc disc = ReadBackAuthor(folder_ / "scan",
                                             "-f lavfi -i testsrc=size=480x480:rate=30000/1001 -f lavfi -i "
                                             "sine=sample_rate=44100 -t 3 -threads 1 -target ntsc-svcd",
                                             true);
    ExpectNoWarning(ReadBackInfo(disc, "-f -I -E -L -p -X -T"));
    const std::string block("\x00\x00\x01\xB2\x10\x0E", 6);
    const auto count = [&block](const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes(streamrest::ReadRest(in));
        size_t n = 0;
        for (size_t at = bytes.find(block); at != std::string::npos; at = bytes.find(block, at + 1)) ++n;
        return n;
    };
    const size_t blocks = count(disc.folder / "source.mpg");
    EXPECT_GT(blocks, 0u);
    EXPECT_EQ(count(disc.layout.tracks.front().file), blocks);
    const std::string first =
        ReadBackUserData(disc.folder / "disc.bin", disc.layout.tracks.front().startAddress - 150 + 1);
    const size_t at = first.find(block);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(first.substr(at + 6, 3), std::string("\xFF\xFF\xFF"));
    ExpectRippedTrackAsSource(disc);
}

// TRACKS.SVD gives each MPEG track its real playing time, as vcd-info reads it, for tracks of 20 s,
// 20 min and 80 min. The long tracks stay cheap: the source is one closed group of 10 s of a still
// grey picture (ffmpeg's MPEG-2, no sound) repeated, put into a program stream by ffmpeg without
// encoding; the engine imports, plans and writes the whole of it.
TEST_F(VcdNominalRate, SuperVideoCdTracksPlayAsLongAsTheirPictures) {
    ReadBackNeedTools();
    const struct {
        const char* name;
        const char* picture;
        int groupPictures; // 10 s of them
        double pictureSeconds;
        int groups;
        const char* standard;
    } rows[] = {
        {"20 s", "480x480:rate=30000/1001", 300, 1001.0 / 30000.0, 2, "NTSC"},
        {"20 min", "480x480:rate=30000/1001", 300, 1001.0 / 30000.0, 120, "NTSC"},
        {"80 min", "480x576:rate=25", 250, 1.0 / 25.0, 480, "PAL"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::filesystem::path folder = folder_ / row.name;
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        int status = 0;
        const std::filesystem::path group = folder / "group.m2v";
        const std::string made = outsidetool::Run(
            "ffmpeg -nostdin -loglevel error -y -f lavfi -i color=c=gray:size=" + std::string(row.picture) +
                " -frames:v " + std::to_string(row.groupPictures) + " -threads 1 -c:v mpeg2video -g " +
                std::to_string(row.groupPictures) +
                " -bf 0 -flags +cgop -sc_threshold 1000000000 -b:v 50k -maxrate 100k -bufsize 327680 "
                "-aspect 4:3 -f mpeg2video " +
                ReadBackQuoted(group) + " 2>&1",
            &status);
        ASSERT_EQ(status, 0) << made;
        std::string bytes;
        {
            std::ifstream in(group, std::ios::binary);
            bytes = std::string(streamrest::ReadRest(in));
        }
        const std::string end("\x00\x00\x01\xB7", 4);
        if (bytes.ends_with(end)) bytes.resize(bytes.size() - end.size());
        {
            std::ofstream out(folder / "long.m2v", std::ios::binary);
            for (int g = 0; g < row.groups; ++g) out.write(bytes.data(), std::streamsize(bytes.size()));
            out.write(end.data(), std::streamsize(end.size()));
        }
        const std::string muxed = outsidetool::Run(
            "ffmpeg -nostdin -loglevel error -y -f mpegvideo -i " + ReadBackQuoted(folder / "long.m2v") +
                " -c copy -f svcd " + ReadBackQuoted(folder / "source.mpg") + " 2>&1",
            &status);
        ASSERT_EQ(status, 0) << muxed;
        win32::ResetDrives();
        ASSERT_TRUE(vcddisc::StartEngine('V', folder.string()));
        ReadBackDisc disc;
        disc.folder = folder;
        disc.layout = vcddisc::BuildVcdFolder('V', folder.string(), "source.mpg", true);
        vcddisc::WriteVcdBinCue(disc.layout, (folder / "disc.bin").string(), (folder / "disc.cue").string());
        const std::string info = ReadBackInfo(disc, "-T");
        ExpectNoWarning(info);
        // The pictures' time, to the 75th of a second below.
        const double seconds = double(row.groups) * row.groupPictures * row.pictureSeconds;
        const long seventyFifths = long(std::floor(seconds * 75.0 + 1e-6));
        char playing[32];
        std::snprintf(playing, sizeof playing, "%02ld:%02ld:%02ld", seventyFifths / 4500,
                      seventyFifths / 75 % 60, seventyFifths % 75);
        EXPECT_NE(info.find(std::string(" track[00]: ") + playing +
                            ", audio: no stream, video: " + row.standard + " stream"),
                  std::string::npos)
            << info;
        std::filesystem::remove_all(folder); // the long discs are large
    }
}

class VcdControlFields : public VcdNominalRate {};

// The fields vcd-info prints from INFO, ENTRIES, LOT, PSD, TRACKS.SVD and SEARCH.DAT, each against
// what the disc must hold: the counts and times of the source, the lists of the PSD, and the sectors
// the entry and scan points name, which must begin a sequence (a player starts decoding there).
TEST_F(VcdControlFields, EveryPrintedFieldAsTheDiscMustHoldIt) {
    ReadBackNeedTools();
    const struct {
        const char* name;
        bool svcd;
        const char* ffmpeg;
    } rows[] = {
        {"VCD", false,
         "-f lavfi -i testsrc=size=352x240:rate=30000/1001 -f lavfi -i sine=sample_rate=44100 -t 4 -threads "
         "1 "
         "-target ntsc-vcd"},
        {"SVCD", true,
         "-f lavfi -i testsrc=size=480x480:rate=30000/1001 -f lavfi -i sine=sample_rate=44100 -t 6 -threads "
         "1 "
         "-target ntsc-svcd -scan_offset 0 -slices 1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ReadBackDisc disc = ReadBackAuthor(folder_ / row.name, row.ffmpeg, row.svcd);
        const std::string info = ReadBackInfo(disc, "-f -I -E -L -p -X -T");
        ExpectNoWarning(info);
        const std::filesystem::path bin = disc.folder / "disc.bin";
        const std::filesystem::path volume = std::filesystem::path(disc.layout.control.front()).parent_path();

        // INFO.
        const std::string id = row.svcd ? "SUPERVCD" : "VIDEO_CD";
        EXPECT_NE(info.find(" ID: `" + id + "'\n version: " + (row.svcd ? "0x01" : "0x02") +
                            "\n system profile tag: 0x00\n album id: `TESMAR SOLUTIONS'\n volume count: 1\n"
                            " volume number: 1\n pal flags: 00000000 00000000"),
                  std::string::npos)
            << info;
        const std::string psdName = row.svcd ? "PSD.SVD" : "PSD.VCD";
        EXPECT_NE(info.find(" psd size: " + std::to_string(std::filesystem::file_size(volume / psdName))),
                  std::string::npos)
            << info;
        EXPECT_NE(info.find(" offset multiplier: 0x08\n maximum lid: 1\n number of segments: 0\n"),
                  std::string::npos)
            << info;

        // ENTRIES: one entry, in track 1, at a sector that begins a sequence.
        const std::regex entry(R"(ENTRY\[00\]: track#  1 \(SEQUENCE\[0\]\), LSN +([0-9]+))");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(info, m, entry)) << info;
        EXPECT_NE(info.find(" entries: 1\n"), std::string::npos) << info;
        const uint32_t entryLsn = uint32_t(std::stoul(m[1]));
        const uint32_t trackLsn = disc.layout.tracks.front().startAddress - 150;
        EXPECT_GE(entryLsn, trackLsn);
        EXPECT_TRUE(ReadBackHoldsSequenceHeader(ReadBackUserData(bin, entryLsn))) << entryLsn;

        // LOT and PSD: the one play list is list 1 at offset 0, named so by both files.
        EXPECT_NE(info.find(" LID[1]: offset = 0 (0x0000)\n---"), std::string::npos) << info;
        EXPECT_NE(info.find("PSD[00] (LID[1] @0x0000): play list descriptor\n  NOI: 1 | LID#: 1"),
                  std::string::npos)
            << info;
        EXPECT_NE(info.find("play-item[0]: SEQUENCE[0]"), std::string::npos) << info;

        // The track's stream ends with one end code, in its last sector.
        const uint32_t trackSectors =
            uint32_t(std::filesystem::file_size(disc.layout.tracks.front().file) / 2324);
        size_t endCodes = 0;
        uint32_t endSector = 0;
        for (uint32_t k = 0; k < trackSectors; ++k) {
            const std::string sector = ReadBackUserData(bin, trackLsn + k);
            for (size_t at = sector.find(std::string("\x00\x00\x01\xB9", 4)); at != std::string::npos;
                 at = sector.find(std::string("\x00\x00\x01\xB9", 4), at + 1))
                ++endCodes, endSector = k;
        }
        EXPECT_EQ(endCodes, 1u);
        EXPECT_EQ(endSector, trackSectors - 1);
        if (!row.svcd) {
            // The extended play sequence is in the image's EXT folder.
            EXPECT_NE(info.find("Detected extended VCD2.0 PBC files."), std::string::npos) << info;
            EXPECT_EQ(info.find("Missing EXT"), std::string::npos) << info;
            continue;
        }

        // TRACKS.SVD: the track plays as long as its pictures, to the 75th of a second below.
        const long pictures = ReadBackFrames(disc.folder / "source.mpg").video;
        ASSERT_GT(pictures, 0);
        const long seventyFifths = long(std::floor(double(pictures) * 1001.0 / 30000.0 * 75.0 + 1e-6));
        char playing[32];
        std::snprintf(playing, sizeof playing, "%02ld:%02ld:%02ld", seventyFifths / 4500,
                      seventyFifths / 75 % 60, seventyFifths % 75);
        EXPECT_NE(info.find(std::string(" tracks: 1\n track[00]: ") + playing +
                            ", audio: 1 stream, video: NTSC stream"),
                  std::string::npos)
            << info;

        // SEARCH.DAT: one scan point per half second begun; point k is the I-picture shown nearest
        // to k x 0.5 s, so points repeat a sector exactly where they share the nearest I-picture.
        const double seconds = double(pictures) * 1001.0 / 30000.0;
        const size_t points = size_t(std::ceil(seconds * 2.0 - 1e-9));
        EXPECT_NE(info.find(" scanpoints: " + std::to_string(points) + "\n"), std::string::npos) << info;
        const std::string frames =
            outsidetool::Run("ffprobe -v error -threads 1 -select_streams v:0 -show_entries "
                             "frame=pict_type,pts_time -of csv=p=0 " +
                             ReadBackQuoted(disc.folder / "source.mpg") + " 2>/dev/null");
        std::vector<double> iTimes;
        double firstTime = -1.0;
        const std::regex frame(R"(([0-9.]+),([IPB]))");
        for (auto it = std::sregex_iterator(frames.begin(), frames.end(), frame);
             it != std::sregex_iterator(); ++it) {
            const double t = std::stod((*it)[1]);
            if (firstTime < 0.0) firstTime = t;
            if ((*it)[2] == "I") iTimes.push_back(t - firstTime);
        }
        ASSERT_GE(iTimes.size(), 2u) << frames;
        const std::regex scan(R"(scanpoint\[([0-9]+)\]: \(real time: [0-9:.]+\)  sector: LSN ([0-9]+))");
        size_t seen = 0;
        long previousIndex = -1;
        uint32_t previousLsn = 0;
        for (auto it = std::sregex_iterator(info.begin(), info.end(), scan); it != std::sregex_iterator();
             ++it) {
            const size_t k = std::stoul((*it)[1]);
            const uint32_t lsn = uint32_t(std::stoul((*it)[2]));
            long nearest = 0;
            for (size_t i = 1; i < iTimes.size(); ++i)
                if (std::fabs(iTimes[i] - 0.5 * double(k)) <
                    std::fabs(iTimes[size_t(nearest)] - 0.5 * double(k)))
                    nearest = long(i);
            EXPECT_TRUE(ReadBackHoldsSequenceHeader(ReadBackUserData(bin, lsn))) << "point " << k;
            if (previousIndex >= 0 && k > 0) {
                if (nearest == previousIndex)
                    EXPECT_EQ(lsn, previousLsn) << "point " << k;
                else
                    EXPECT_GT(lsn, previousLsn) << "point " << k;
            }
            previousIndex = nearest;
            previousLsn = lsn;
            ++seen;
        }
        EXPECT_EQ(seen, std::min<size_t>(points, 32)) << info; // vcd-info prints up to 32 of them
    }
}

} // namespace
