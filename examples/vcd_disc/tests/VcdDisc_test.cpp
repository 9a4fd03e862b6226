// The VideoCD example: the raw sector bytes of the BIN/CUE writer, the marking of track sectors by
// their packs, and a whole disc from an ffmpeg-made source read by vcd-info, vcdxrip, ffmpeg and
// cd-info.
#include "examples/vcd_disc/VcdBinCue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "examples/vcd_disc/VcdDisc.h"
#include "outside/win32/files/Drives.h"

namespace {

// Sync, the BCD address of LSN + 150 with mode 2, and the subheader twice.
TEST(VcdBinCue, RawSectorHeaderAndSubheader) {
    const struct {
        uint32_t lsn;
        uint8_t minute, second, frame;
        uint8_t submode;
    } rows[] = {
        {0, 0x00, 0x02, 0x00, 0x08},   {16, 0x00, 0x02, 0x16, 0x08},   {150, 0x00, 0x04, 0x00, 0x08},
        {224, 0x00, 0x04, 0x74, 0x62}, {4350, 0x01, 0x00, 0x00, 0x64}, {269849, 0x59, 0x59, 0x74, 0x20},
    };
    std::array<uint8_t, 2324> data{};
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + 1);
    for (const auto& row : rows) {
        std::array<uint8_t, 2352> raw{};
        vcddisc::MakeRawSector(row.lsn, 1, row.submode, 0x0F, data.data(), uint32_t(data.size()), raw.data());
        const std::array<uint8_t, 12> sync = {0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                              0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};
        EXPECT_TRUE(std::equal(sync.begin(), sync.end(), raw.begin())) << row.lsn;
        EXPECT_EQ(raw[12], row.minute) << row.lsn;
        EXPECT_EQ(raw[13], row.second) << row.lsn;
        EXPECT_EQ(raw[14], row.frame) << row.lsn;
        EXPECT_EQ(raw[15], 2) << row.lsn;
        for (size_t copy : {16u, 20u}) {
            EXPECT_EQ(raw[copy], 1);
            EXPECT_EQ(raw[copy + 1], 1);
            EXPECT_EQ(raw[copy + 2], row.submode);
            EXPECT_EQ(raw[copy + 3], 0x0F);
        }
        // Form 1 carries 2048 bytes, form 2 (submode bit 0x20) 2324; the rest stays zero.
        const size_t carried = (row.submode & 0x20) != 0 ? 2324 : 2048;
        EXPECT_TRUE(std::equal(data.begin(), data.begin() + long(carried), raw.begin() + 24)) << row.lsn;
        EXPECT_EQ(raw[24 + carried], 0) << row.lsn;
    }
}

// A track sector's subheader follows its first packet: video, audio, or neither (padding, an empty
// sector), which is still a real-time form 2 sector of the track.
TEST(VcdBinCue, TrackSectorsMarkedByTheirPackets) {
    // MPEG-1 pack header (12 bytes), then the packet start code of the stream id.
    const auto sector = [](uint8_t first, uint8_t second) {
        std::vector<uint8_t> s(2324, 0);
        const uint8_t pack[12] = {0, 0, 1, 0xBA, 0x21, 0, 1, 0, 1, 0x80, 0x1B, 0x83};
        std::copy(pack, pack + 12, s.begin());
        s[12] = 0, s[13] = 0, s[14] = 1, s[15] = first;
        s[16] = 0, s[17] = 6; // a 6-byte packet (system header) when `first` is 0xBB
        s[24] = 0, s[25] = 0, s[26] = 1, s[27] = second;
        return s;
    };
    const struct {
        std::vector<uint8_t> bytes;
        uint8_t submode, coding, channel;
    } rows[] = {
        {sector(0xE0, 0), 0x62, 0x0F, 1},    {sector(0xC0, 0), 0x64, 0x7F, 1},
        {sector(0xBB, 0xE0), 0x62, 0x0F, 1}, {sector(0xBB, 0xC0), 0x64, 0x7F, 1},
        {sector(0xBE, 0), 0x60, 0, 0},       {std::vector<uint8_t>(2324, 0), 0x60, 0, 0},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        uint8_t submode = 0xAA, coding = 0xAA, channel = 0xAA;
        vcddisc::ClassifyTrackSector(rows[i].bytes.data(), submode, coding, channel);
        EXPECT_EQ(submode, rows[i].submode) << i;
        EXPECT_EQ(coding, rows[i].coding) << i;
        EXPECT_EQ(channel, rows[i].channel) << i;
    }
}

class VcdDiscOutside : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vcd-disc-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        win32::ResetDrives();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::string Quoted(const std::filesystem::path& path) const { return "'" + path.string() + "'"; }

    std::filesystem::path folder_;
};

// One disc kind of the whole example: ffmpeg's source and what vcd-info names the format.
struct DiscKind {
    const char* name;
    bool svcd;
    const char* ffmpeg;
    const char* format;
    uint32_t buttons; // menu buttons, one title each; 0: one title, no menu
};

const DiscKind kDiscKinds[] = {
    {"VCD", false,
     "-f lavfi -i testsrc=size=352x240:rate=30000/1001 -f lavfi -i sine=sample_rate=44100 -t 4 -threads 1 "
     "-c:v mpeg1video -b:v 1150k -maxrate 1150k -bufsize 327680 -g 18 -c:a mp2 -b:a 224k -ar 44100 -ac 2 -f "
     "vcd",
     "VCD 2.0", 0},
    {"VCD with a two-button menu", false,
     "-f lavfi -i testsrc=size=352x240:rate=30000/1001 -f lavfi -i sine=sample_rate=44100 -t 2 -threads 1 "
     "-c:v mpeg1video -b:v 1150k -maxrate 1150k -bufsize 327680 -g 18 -c:a mp2 -b:a 224k -ar 44100 -ac 2 -f "
     "vcd",
     "VCD 2.0", 2},
    {"SVCD", true,
     "-f lavfi -i testsrc=size=480x480:rate=30000/1001 -f lavfi -i sine=sample_rate=44100 -t 3 -threads 1 "
     "-target ntsc-svcd -scan_offset 0 -slices 1",
     "SVCD", 0},
};

// The sample source is made at any path the user names: ffmpeg gets the path as one argument, so
// quotes, spaces and shell words in it are only part of the name (through a shell, the quote ended
// the argument and the rest ran as a command).
TEST_F(VcdDiscOutside, TheSampleSourceIsMadeAtAPathWithQuotesAndShellWords) {
    ASSERT_TRUE(outsidetool::InUsrBin("ffprobe")) << "ffprobe is missing";
    const std::filesystem::path odd = folder_ / "it's \"odd\"; touch made-by-shell; $(touch made-too)";
    std::filesystem::create_directories(odd);
    const std::filesystem::path source = odd / "source.mpg";
    ASSERT_TRUE(vcddisc::MakeSampleSource(source.string(), false));
    int status = 0;
    const std::string streams =
        outsidetool::Run("ffprobe -v error -count_frames -show_entries "
                         "stream=codec_name,width,height,nb_read_frames -of csv=p=0 " +
                             Quoted(folder_) + "/*/source.mpg 2>&1",
                         &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(streams, "mpeg1video,352,240,120\nmp2,154\n");
    for (const char* stray : {"made-by-shell", "made-too"}) {
        EXPECT_FALSE(std::filesystem::exists(folder_ / stray)) << stray;
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / stray)) << stray;
    }
}

// Each kind's source through the whole example (the menu disc: two titles and a menu whose PSD
// selection list leads to them): the volume folder, then disc.bin/disc.cue, which
// vcd-info reads without a warning, vcdxrip rips into an MPEG file that ffmpeg decodes strictly,
// and cd-info lists with the MPEG track as an XA track at its LSN.
TEST_F(VcdDiscOutside, DiscsOfEachKindReadByTheOutsideTools) {
    for (const char* tool : {"ffmpeg", "vcd-info", "vcdxrip", "cd-info"})
        ASSERT_TRUE(outsidetool::InUsrBin(tool)) << tool << " is missing";
    for (const DiscKind& kind : kDiscKinds) {
        SCOPED_TRACE(kind.name);
        win32::ResetDrives();
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        int status = 0;
        outsidetool::Run(std::string("ffmpeg -nostdin -loglevel error -y ") + kind.ffmpeg + " " +
                             Quoted(folder_ / "source.mpg") + " 2>&1",
                         &status);
        ASSERT_EQ(status, 0);
        ASSERT_TRUE(vcddisc::StartEngine('V', folder_.string()));
        const vcddisc::BinCueLayout layout =
            vcddisc::BuildVcdFolder('V', folder_.string(), "source.mpg", kind.svcd, kind.buttons);
        const size_t titles = kind.buttons == 0 ? 1 : kind.buttons;
        ASSERT_EQ(layout.tracks.size(), titles);
        EXPECT_EQ(layout.segments.size(), kind.buttons == 0 ? 0u : 1u); // the menu's still
        vcddisc::WriteVcdBinCue(layout, (folder_ / "disc.bin").string(), (folder_ / "disc.cue").string());

        // Whole raw sectors up to the end of the last track.
        const uint64_t trackSectors = std::filesystem::file_size(layout.tracks.back().file) / 2324;
        EXPECT_EQ(std::filesystem::file_size(folder_ / "disc.bin"),
                  (layout.tracks.back().startAddress - 150 + trackSectors) * 2352);

        const std::string info = outsidetool::Run(
            "cd " + Quoted(folder_) + " && vcd-info -B -c disc.cue -f -I -E -L -p -X 2>&1", &status);
        EXPECT_EQ(status, 0) << info;
        EXPECT_EQ(info.find("++ WARN"), std::string::npos) << info;
        EXPECT_NE(info.find(std::string(kind.format) + " detected"), std::string::npos) << info;
        if (kind.buttons != 0) {
            // The PSD: the menu's selection list shows the still segment and offers one selection per
            // button, each leading to the play list of its title.
            EXPECT_NE(info.find("selection list descriptor"), std::string::npos) << info;
            EXPECT_NE(info.find("NOS: " + std::to_string(kind.buttons) + " | BSN: 1"), std::string::npos)
                << info;
            EXPECT_NE(info.find("play-item: SEGMENT[0]"), std::string::npos) << info;
            // Counted in the PSD's own section: vcd-info lists the extended PSD_X after it.
            const size_t psd = info.find("VCD/PSD.VCD");
            ASSERT_NE(psd, std::string::npos) << info;
            const std::string section = info.substr(psd, info.find("\n-----", psd) - psd);
            size_t playLists = 0;
            for (size_t at = section.find("play list descriptor"); at != std::string::npos;
                 at = section.find("play list descriptor", at + 1))
                ++playLists;
            EXPECT_EQ(playLists, titles) << info;
            for (size_t t = 0; t < titles; ++t)
                EXPECT_NE(info.find("ofs[" + std::to_string(t) + "]: LID[" + std::to_string(t + 2) + "]"),
                          std::string::npos)
                    << info;
        }

        const std::string rip =
            outsidetool::Run("cd " + Quoted(folder_) + " && vcdxrip -c disc.cue -o v.xml 2>&1", &status);
        EXPECT_EQ(status, 0) << rip;
        for (size_t t = 1; t <= titles; ++t) {
            const std::filesystem::path track = folder_ / ("avseq0" + std::to_string(t) + ".mpg");
            ASSERT_TRUE(std::filesystem::exists(track)) << rip;
            EXPECT_EQ(outsidetool::Run("ffmpeg -nostdin -v error -xerror -threads 1 -i " + Quoted(track) +
                                       " -threads 1 -f null - 2>&1"),
                      "");
        }
        if (kind.buttons != 0) {
            EXPECT_TRUE(std::filesystem::exists(folder_ / "item0001.mpg")) << rip;
        }

        const std::string toc = outsidetool::Run(
            "cd " + Quoted(folder_) + " && cd-info --no-header --no-analyze --cue-file disc.cue 2>&1",
            &status);
        EXPECT_EQ(status, 0) << toc;
        for (size_t t = 0; t < titles; ++t) {
            const size_t at = toc.find("  " + std::to_string(t + 2) + ": ");
            ASSERT_NE(at, std::string::npos) << toc;
            const std::string line = toc.substr(at, toc.find('\n', at) - at);
            EXPECT_NE(line.find("XA"), std::string::npos) << line;
            EXPECT_NE(line.find(std::to_string(layout.tracks[t].startAddress - 150)), std::string::npos)
                << line;
        }
    }
}

} // namespace
