// Super Video CDs built through the build driver without a menu of their own: the formatter gives them
// the default menu (and, without a movie, the black dummy movie); the volume folder is written as a
// BIN/CUE image that vcd-info reads, and the movie track keeps every picture of the source.
#include "dvd/operations/engine/BuildDriver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/ProjectRootSchemas.h"
#include "dvd/operations/compilation/VCDDefaults.h"
#include "dvd/operations/engine/DefaultVCDMenu.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/operations/tests/MenuBuildProject.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/session/engine/MediaActions.h"
#include "examples/vcd_disc/VcdBinCue.h"

namespace svcd_default_menu_disc_test {

std::string SvcdDiscBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(streamrest::ReadRest(in));
}

// "AVSEQ01.MPG" for track 1.
std::string SvcdTrackName(uint32_t track) {
    return std::string("AVSEQ") + (track < 10 ? "0" : "") + std::to_string(track) + ".MPG";
}

uint32_t SvcdFromBCD(uint8_t value) {
    return uint32_t(value >> 4) * 10 + (value & 0x0F);
}

// The number of pictures ffprobe decodes from the first video stream of a host file.
std::string SvcdPictureCount(const std::filesystem::path& file) {
    EXPECT_TRUE(outsidetool::InUsrBin("ffprobe")) << "ffprobe is required (scripts/packages.txt)";
    std::string text = outsidetool::Run("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                        "stream=nb_read_frames -of csv=p=0 '" +
                                        file.string() + "' 2>&1");
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ','))
        text.pop_back();
    return text;
}

class SVCDDefaultMenuDiscTest : public menubuild::MenuBuildProjectTest {
protected:
    void SetUp() override {
        MenuBuildProjectTest::SetUp();
        // The engine's start-up installs the default menu's maker; the formatter calls it.
        InstallDefaultVCDMenuBuilder(&BuildDefaultVCDMenu);
        root.SetProjectType(static_cast<eProjectType>(1));
    }
    void TearDown() override {
        InstallDefaultVCDMenuBuilder(nullptr);
        MenuBuildProjectTest::TearDown();
    }

    // The volume folder the build wrote, as a BIN/CUE image beside it: control files, the segment
    // items from the first segment address INFO.SVD gives, and the movie tracks in their order where
    // the formatter places them (a 150-sector gap after the last segment item's unit and after each
    // track of whole 2,324-byte sectors).
    vcddisc::BinCueLayout WriteImage() {
        const std::filesystem::path volume = Host() / "out" / "DISC";
        vcddisc::BinCueLayout layout;
        layout.volumeLabel = "SUPERVIDEOCD";
        layout.controlFolder = "SVCD";
        layout.trackFolder = "MPEG2";
        const std::filesystem::path control = volume / "SVCD";
        for (const char* name : {"INFO.SVD", "ENTRIES.SVD", "LOT.SVD", "PSD.SVD", "SEARCH.DAT", "TRACKS.SVD"})
            layout.control.push_back((control / name).string());
        const std::string info = SvcdDiscBytes(control / "INFO.SVD");
        EXPECT_GE(info.size(), 0x38u);
        if (info.size() < 0x38) return layout;
        // First segment address (minutes, seconds; frames 0) at 0x30, the item count at 0x36.
        layout.firstSegmentAddress =
            SvcdFromBCD(uint8_t(info[0x30])) * 4500 + SvcdFromBCD(uint8_t(info[0x31])) * 75;
        const uint32_t items = uint32_t(uint8_t(info[0x36])) << 8 | uint8_t(info[0x37]);
        for (uint32_t i = 1; i <= items; ++i) {
            const std::string name = "ITEM" + std::string(i < 10 ? "000" : "00") + std::to_string(i) + ".MPG";
            layout.segments.push_back((volume / "SEGMENT" / name).string());
        }
        uint32_t start = layout.firstSegmentAddress + 150 * items + 150;
        for (uint32_t t = 1; std::filesystem::exists(volume / "MPEG2" / SvcdTrackName(t)); ++t) {
            const std::filesystem::path track = volume / "MPEG2" / SvcdTrackName(t);
            layout.tracks.push_back({track.string(), start});
            start += uint32_t(std::filesystem::file_size(track) / 2324) + 150;
        }
        vcddisc::WriteVcdBinCue(layout, (Host() / "disc.bin").string(), (Host() / "disc.cue").string());
        return layout;
    }
    // `count` movies of the same "movie.mpg", that many seconds of SVCD video and sound ffmpeg makes.
    void AddMovies(const std::string& seconds, int count) {
        Ffmpeg("-f lavfi -i testsrc=size=480x480:rate=30000/1001 -f lavfi -i sine=sample_rate=44100 -t " +
               seconds +
               " -threads 1 -target ntsc-svcd -aspect 4:3 -scan_offset 0 -slices 1 -bitexact movie.mpg");
        if (HasFailure()) return;
        MediaActions::AddMediaFile(root, FileSpec(File("movie.mpg")), FileSpec(), Tickler());
        uint32_t index = 0, streams = 0;
        const std::string session =
            MediaActions::FindAddedMediaFile(root, FileSpec(File("movie.mpg")), index, streams);
        for (int m = 0; m < count; ++m) {
            PGCEditor movie;
            MediaActions::CreateMovieFromStream(root, session, index, movie, Tickler());
            ASSERT_TRUE(movie.IsValid());
        }
    }
    // vcd-info's report of the image: info, entries, LOT and PSD.
    std::string VcdInfo() {
        EXPECT_TRUE(outsidetool::InUsrBin("vcd-info")) << "vcd-info is required (scripts/packages.txt)";
        int status = -1;
        const std::string said = outsidetool::Run(
            "cd '" + Host().string() + "' && vcd-info -B --cue-file disc.cue -f -I -E -L -p 2>&1", &status);
        EXPECT_EQ(status, 0) << said;
        return said;
    }
};

// vcd-info's warnings but the one on the PSD's size: the formatter's directory gives every control
// file whole sectors (PSD.SVD one sector more than INFO's PSD size rounded down to sectors), where
// vcd-info expects the exact size; players read INFO's size and play the disc.
std::string UnexpectedWarnings(const std::string& info) {
    std::string left;
    for (size_t at = info.find("++ WARN"); at != std::string::npos; at = info.find("++ WARN", at + 1)) {
        const std::string line = info.substr(at, info.find('\n', at) - at);
        if (line != "++ WARN: ISO9660 psd size != INFO psd size") left += line + "\n";
    }
    return left;
}

// The PSD section of vcd-info's report.
std::string SvcdPsdSection(const std::string& info) {
    const size_t at = info.find("SVCD/PSD.SVD");
    if (at == std::string::npos) return "";
    return info.substr(at, info.find("\n-----", at) - at);
}

TEST_F(SVCDDefaultMenuDiscTest, OneMovieGetsTheDefaultMenuWhoseButtonPlaysIt) {
    AddMovies("3", 1);
    if (HasFailure()) return;
    const uint32_t chains = root.GetPGCCount();

    ASSERT_EQ(filespectest::RaisedBy([&] { BuildDriver::Build(root, Tickler()); }), "no error");
    // The menu and its still were made on the build copy: the user's project is unchanged.
    EXPECT_EQ(root.GetPGCCount(), chains);

    const vcddisc::BinCueLayout layout = WriteImage();
    if (HasFailure()) return;
    ASSERT_EQ(layout.segments.size(), 1u); // the menu's still, no dummy movie beside the movie
    EXPECT_TRUE(Exists(File("Sources\\Video\\defaultvcdmenu.bmp")));
    EXPECT_FALSE(Exists(File("Sources\\Video\\defaultVCDDummyMovie.m2v")));
    const std::string info = VcdInfo();
    EXPECT_EQ(UnexpectedWarnings(info), "") << info;
    EXPECT_NE(info.find("SVCD detected"), std::string::npos) << info;
    // The menu's selection list shows the still and offers one selection, leading to the play list
    // of the movie's track.
    const std::string psd = SvcdPsdSection(info);
    EXPECT_NE(psd.find("selection list descriptor"), std::string::npos) << info;
    EXPECT_NE(psd.find("NOS: 1 | BSN: 1"), std::string::npos) << info;
    EXPECT_NE(psd.find("play-item: SEGMENT[0]"), std::string::npos) << info;
    EXPECT_NE(psd.find("ofs[0]: LID[2]"), std::string::npos) << info;
    // The selection's area is the default button, 32 x 32 at (16, 16) of the 720 x 480 frame, in the
    // list's 0 to 255 coordinates; the still is one picture.
    EXPECT_NE(psd.find("area[0]: [  5,  8] - [ 17, 25]"), std::string::npos) << info;
    EXPECT_EQ(SvcdPictureCount(layout.segments.front()), "1");
    EXPECT_NE(psd.find("play list descriptor"), std::string::npos) << info;
    EXPECT_NE(psd.find("play-item[0]: SEQUENCE[0]"), std::string::npos) << info;
    // Every picture of the source is on the track.
    EXPECT_EQ(SvcdPictureCount(Host() / "out" / "DISC" / "MPEG2" / "AVSEQ01.MPG"),
              SvcdPictureCount(Host() / "work" / "movie.mpg"));
}

// 98 movies, as many as a disc has MPEG tracks: the default menu holds the 36 buttons a menu holds,
// for the first 36 movies, and the disc every movie as a track of its own, which vcd-info lists and
// whose entries it reads; before, the 37th button refused the build (-37011) and nothing was written.
TEST_F(SVCDDefaultMenuDiscTest, NinetyEightMoviesBuildWithTheThirtySixButtonsAMenuHolds) {
    AddMovies("0.5", 98);
    if (HasFailure()) return;
    ASSERT_EQ(filespectest::RaisedBy([&] { BuildDriver::Build(root, Tickler()); }), "no error");

    const vcddisc::BinCueLayout layout = WriteImage();
    if (HasFailure()) return;
    ASSERT_EQ(layout.segments.size(), 1u); // the menu's still
    ASSERT_EQ(layout.tracks.size(), 98u);
    const std::string info = VcdInfo();
    EXPECT_EQ(UnexpectedWarnings(info), "") << info;
    // 98 MPEG tracks, each entered once.
    EXPECT_NE(info.find(" entries: 98\n"), std::string::npos) << info;
    EXPECT_NE(info.find("ENTRY[97]: track# 98 (SEQUENCE[97])"), std::string::npos) << info;
    // The menu's selection list offers 36 selections, the first leading to the first movie's list.
    const std::string psd = SvcdPsdSection(info);
    EXPECT_NE(psd.find("NOS: 36 | BSN: 1"), std::string::npos) << psd;
    EXPECT_NE(psd.find("ofs[35]:"), std::string::npos) << psd;
    EXPECT_EQ(psd.find("ofs[36]:"), std::string::npos) << psd;
    // Every movie's pictures are on its track: the last's as the first's.
    EXPECT_EQ(SvcdPictureCount(layout.tracks.back().file), SvcdPictureCount(Host() / "work" / "movie.mpg"));
}

TEST_F(SVCDDefaultMenuDiscTest, AnEmptyProjectGetsTheDefaultMenuAndTheDummyMovie) {
    ASSERT_EQ(filespectest::RaisedBy([&] { BuildDriver::Build(root, Tickler()); }), "no error");
    // Both were made (into the project's folders, on the build copy's chains): the menu first, while
    // there was no title to give a button, then the black movie.
    EXPECT_TRUE(Exists(File("Sources\\Video\\defaultvcdmenu.bmp")));
    EXPECT_TRUE(Exists(File("Sources\\Video\\defaultVCDDummyMovie.m2v")));
    EXPECT_EQ(root.GetPGCCount(), 0u);

    const vcddisc::BinCueLayout layout = WriteImage();
    if (HasFailure()) return;
    const std::string info = VcdInfo();
    EXPECT_EQ(UnexpectedWarnings(info), "") << info;
    EXPECT_NE(info.find("SVCD detected"), std::string::npos) << info;
    // A menu without buttons offers nothing to select and stays off the disc; the disc plays the
    // dummy movie's track: one black 480 x 480 picture.
    EXPECT_TRUE(layout.segments.empty()) << info;
    const std::string psd = SvcdPsdSection(info);
    EXPECT_EQ(psd.find("selection list descriptor"), std::string::npos) << info;
    EXPECT_NE(psd.find("play-item[0]: SEQUENCE[0]"), std::string::npos) << info;
    EXPECT_EQ(SvcdPictureCount(Host() / "out" / "DISC" / "MPEG2" / "AVSEQ01.MPG"), "1");
}

} // namespace svcd_default_menu_disc_test
