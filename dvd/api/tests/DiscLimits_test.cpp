// A disc's limits through the exports, as a C program meets them: a project that makes more titles than
// a DVD holds, an image larger than the disc in the recorder (the project archive left out when the rest
// fits, a refusal naming the sizes before anything is written otherwise), a disc whose room runs out
// while it is written, sources that cannot be read, and a DVD as large as the disc holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "dvd/api/DravelAPI.h"
#include "dvd/api/tests/ApiTestSupport.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "outside/qorvel/Simulator.h"

namespace {

namespace fs = std::filesystem;
using apitest::OnDriveC;
using apitest::Quoted;
using apitest::Text;

// The stream: 10 s of noisy pictures at about 8.6 Mbit/s, looped so that it ends past 4 GiB (where
// 32-bit byte counts and positions end) and well inside a single-layer disc's 4.7 GB.
constexpr int kFullDiscSeconds = 10;
constexpr int kFullDiscCopies = 408;
constexpr uint64_t kFullDiscFourGiB = uint64_t(1) << 32;
// Sectors of 2048 bytes a 12 cm single-layer disc holds (4,700,000,000 bytes), the room a build
// plans with; the simulated recorder's blank DVD-R holds a little more.
constexpr uint64_t kFullDiscSectors = 2294921;
constexpr uint32_t kFullDiscRecorderBlocks = 2295104;

// "1,234,567".
std::string FullDiscGrouped(uint64_t count) {
    std::string digits = std::to_string(count);
    for (std::size_t at = digits.size(); at > 3;) digits.insert(at -= 3, ",");
    return digits;
}

// Sectors of 2048 bytes the files below a folder take.
uint64_t LimitSectorsBelow(const fs::path& folder) {
    uint64_t sectors = 0;
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ignored))
        if (entry.is_regular_file()) sectors += (entry.file_size() + 2047) / 2048;
    return sectors;
}

// Every file and folder below a folder but the build's log, which stays to tell why a build failed,
// one per line ("" when there is none, or no folder).
std::string LimitFilesBelow(const fs::path& folder) {
    std::string files;
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ignored))
        if (entry.path().filename() != "build.log") files += entry.path().string() + "\n";
    return files;
}

// The text of the first "build.log" below a folder ("" when there is none).
std::string LimitBuildLog(const fs::path& folder) {
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ignored)) {
        if (entry.path().filename() != "build.log") continue;
        std::ifstream in(entry.path());
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return std::string();
}

// The project of one movie of a 4 s clip, first play, and, when asked, a menu over the clip's video
// (whose background the project archive keeps a copy of the clip for).
class ApiDiscLimits : public apitest::EngineFolder {
protected:
    void SetUp() override {
        sim_.Start();
        if (HasFatalFailure()) return;
        EngineFolder::SetUp();
    }
    void TearDown() override {
        EngineFolder::TearDown();
        sim_.Stop();
    }
    void MakeMovie(bool withMenu) {
        clip_ = base_ / "clip.mpg";
        ASSERT_TRUE(apitest::MakeDVDClip(clip_, 4)) << "ffmpeg is required (scripts/packages.txt)";
        MakeProject("limits");
        if (HasFatalFailure()) return;
        DR_MediaStream video{}, audio{};
        AddClip(clip_, video, audio);
        if (HasFatalFailure()) return;
        AuthorMovie(video, audio, withMenu);
    }
    // A movie of the streams with its sound, first play; with a menu over its video that links to it
    // and that it goes back to, the menu the first play.
    void AuthorMovie(const DR_MediaStream& video, const DR_MediaStream& audio, bool withMenu) {
        char movie[DR_MOVIE_NAME_SIZE] = {};
        ASSERT_EQ(DR_CreateMovie(project_, video, movie, nullptr, 0), 0) << apitest::LastErrorText();
        ASSERT_EQ(DR_AddAudio(project_, audio, movie, 0), 0);
        if (!withMenu) {
            ASSERT_EQ(DR_SetFirstPlay(project_, movie), 0);
            return;
        }
        char menu[DR_MENU_NAME_SIZE] = {};
        ASSERT_EQ(DR_CreateMenu(project_, video, nullptr, menu), 0) << apitest::LastErrorText();
        int32_t button = -1;
        ASSERT_EQ(DR_AddHighLightButton(project_, menu, 200, 80, 520, 130, &button), 0);
        ASSERT_EQ(DR_LinkButtonToDst(project_, menu, button, movie), 0);
        ASSERT_EQ(DR_SetFirstPlay(project_, menu), 0);
        ASSERT_EQ(DR_SetMovieEndAction(project_, movie, menu), 0);
    }
    // A blank DVD-R of `blocks` blocks (0: the usual size) in a recorder at target 1, its file given
    // `hostRoom` bytes of the host (0: as many as the host has), selected, test mode off.
    void SelectRecorder(uint32_t blocks, uint64_t hostRoom = 0) {
        qorvel::RecorderConfig config = sim_.DvdRecorder(1);
        if (blocks != 0) {
            config.capacityBlocks = blocks;
            config.formatCapacities = {blocks};
        }
        config.hostRoomBytes = hostRoom;
        ASSERT_GE(qorvel::AddRecorder(sim_.Adapter(), 1, config), 0);
        ASSERT_EQ(DR_SelectDevice(0), 0);
        DR_SetMediaInTest(false);
    }
    int32_t BuildToDisc() {
        Text label("LIMITS");
        const int32_t result = DR_DirectBuildToDisc(project_, label.record, nullptr, 0);
        DR_UnSelectDevice();
        return result;
    }
    int32_t BlocksWritten(int target) {
        return qorvel::GetRecorderState(sim_.Adapter(), target).blocksWritten;
    }

    fs::path clip_;
    apitest::SimRecorders sim_;
};

// A DVD holds 99 titles: a 100th movie is refused when the build starts, naming the limit, before
// anything is written; 99 are not.
TEST_F(ApiDiscLimits, AHundredthTitleIsRefusedNamingTheLimit) {
    const fs::path clip = base_ / "short.mpg";
    ASSERT_TRUE(apitest::MakeDVDClip(clip, 1)) << "ffmpeg is required (scripts/packages.txt)";
    MakeProject("titles");
    DR_MediaStream video{}, audio{};
    AddClip(clip, video, audio);
    if (HasFatalFailure()) return;
    char last[DR_MOVIE_NAME_SIZE] = {};
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(DR_CreateMovie(project_, video, last, nullptr, 0), 0) << apitest::LastErrorText();
        if (i == 0) ASSERT_EQ(DR_SetFirstPlay(project_, last), 0);
    }
    const fs::path out = base_ / "out";
    Text target(OnDriveC(out));
    EXPECT_EQ(DR_BuildVolume(project_, target.record, nullptr, 0), -50003);
    EXPECT_NE(apitest::LastErrorText().find("The project makes 100 titles: a DVD holds at most 99"),
              std::string::npos)
        << apitest::LastErrorText();
    EXPECT_EQ(LimitFilesBelow(out), "");

    ASSERT_TRUE(outsidetool::InUsrBin("lsdvd")) << "lsdvd is required (scripts/packages.txt)";
    ASSERT_EQ(DR_DeleteMovie(project_, last), 0);
    ASSERT_EQ(DR_BuildVolume(project_, target.record, nullptr, 0), 0) << apitest::LastErrorText();
    const std::string titles =
        outsidetool::Run("lsdvd " + Quoted(out / "DVDVolume") + " 2>/dev/null | grep -c '^Title: '");
    EXPECT_EQ(titles, "99\n");
}

// An image that a disc holds only without the project archive is made without it, as "dont.add.egg"
// leaves it out, and the build log says so with the sizes: the disc holds the title, which a player's
// reader lists, and no "Velmarin" folder. The sizes are learnt from the same project on a disc of the
// usual size, whose image holds the archive.
TEST_F(ApiDiscLimits, TheArchiveIsLeftOutWhereTheRestFitsTheDisc) {
    MakeMovie(true);
    if (HasFatalFailure()) return;
    for (const char* tool : {"lsdvd", "7z"})
        ASSERT_TRUE(outsidetool::InUsrBin(tool)) << tool << " is required (scripts/packages.txt)";
    SelectRecorder(0);
    ASSERT_EQ(BuildToDisc(), 0) << apitest::LastErrorText();
    const uint32_t whole = uint32_t(BlocksWritten(1));
    int status = 0;
    const std::string listed = outsidetool::Run("7z l " + Quoted(sim_.ImagePath(1)) + " 2>&1", &status);
    ASSERT_NE(listed.find("Velmarin"), std::string::npos) << listed;
    const uint64_t archive = (fs::file_size(clip_) + 2047) / 2048; // at least the clip's copy

    // A disc of fewer blocks in its place, which the recorder identifies when it is selected again.
    const uint32_t room = uint32_t(whole - archive / 2);
    const fs::path smaller = sim_.Folder() / "smaller.img";
    qorvel::LoadBlankMedium(sim_.Adapter(), 1, smaller.string(), room);
    // The first look at the drive meets its report of the disc change; the next one reads the disc.
    for (int look = 0; look < 3 && DR_GetDiscCapacity() != room; ++look) ASSERT_EQ(DR_SelectDevice(0), 0);
    DR_SetMediaInTest(false);
    ASSERT_EQ(DR_GetDiscCapacity(), room);
    const int32_t before = BlocksWritten(1);
    ASSERT_EQ(BuildToDisc(), 0) << apitest::LastErrorText();
    const int32_t written = BlocksWritten(1) - before;
    EXPECT_GT(written, 0);
    EXPECT_LE(uint32_t(written), room);
    const std::string log = LimitBuildLog(base_);
    EXPECT_NE(
        log.find("The project archive \"Velmarin\" is left out of the image: with it the image would take "),
        std::string::npos)
        << log;
    EXPECT_NE(log.find("the disc holds " + std::to_string(room)), std::string::npos) << log;
    const std::string without = outsidetool::Run("7z l " + Quoted(smaller) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << without;
    EXPECT_EQ(without.find("Velmarin"), std::string::npos) << without;
    EXPECT_NE(without.find("VIDEO_TS"), std::string::npos) << without;
    const std::string titles = outsidetool::Run("lsdvd " + Quoted(smaller) + " 2>/dev/null", &status);
    EXPECT_NE(titles.find("Title: 01, Length: 00:00:04"), std::string::npos) << titles;
}

// A disc too small for the image even without the archive: refused before any block is written,
// naming the sizes; the same disc under a volume folder recorded as it stands is refused the same way.
TEST_F(ApiDiscLimits, AnImageLargerThanTheDiscIsRefusedBeforeAnythingIsWritten) {
    MakeMovie(true);
    if (HasFatalFailure()) return;
    const uint32_t room = uint32_t((fs::file_size(clip_) + 2047) / 2048 / 2);
    SelectRecorder(room);
    EXPECT_EQ(BuildToDisc(), -27804);
    const std::string text = apitest::LastErrorText();
    EXPECT_NE(text.find("Insufficient Space (DVDErr, -27804): the image takes "), std::string::npos) << text;
    EXPECT_NE(
        text.find(" sectors of 2048 bytes even without the project archive \"Velmarin\" (which would add "),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("; the disc holds " + std::to_string(room)), std::string::npos) << text;
    EXPECT_EQ(BlocksWritten(1), 0);

    Text folder(OnDriveC(base_ / "out"));
    ASSERT_EQ(DR_BuildVolume(project_, folder.record, nullptr, 0), 0) << apitest::LastErrorText();
    ASSERT_EQ(DR_SelectDevice(0), 0);
    DR_SetMediaInTest(false);
    Text volume(OnDriveC(base_ / "out" / "DVDVolume")), label("LIMITS");
    EXPECT_EQ(DR_BuildVolumeToDisc(project_, volume.record, label.record, 0, nullptr, 0), -27804);
    DR_UnSelectDevice();
    const std::string recorded = apitest::LastErrorText();
    EXPECT_NE(recorded.find("Insufficient Space (DVDErr, -27804): the image takes "), std::string::npos)
        << recorded;
    EXPECT_NE(
        recorded.find("; the disc in drive R: (recorder SIMCORP SIMWRITER 1) holds " + std::to_string(room)),
        std::string::npos)
        << recorded;
    EXPECT_EQ(BlocksWritten(1), 0);
}

// The room of the recorder's disc runs out while it is written (its file fills the host's room): the
// build ends with the words for a full disc and the disc it was writing, not with a bare code.
TEST_F(ApiDiscLimits, ADiscThatFillsWhileItIsWrittenSaysSo) {
    MakeMovie(false);
    if (HasFatalFailure()) return;
    SelectRecorder(0, 256 * 2048);
    EXPECT_EQ(BuildToDisc(), 0x056301);
    const std::string text = apitest::LastErrorText();
    EXPECT_NE(
        text.find("No free blocks: the image cannot be written to the disc in drive R: (recorder SIMCORP "
                  "SIMWRITER 1): illegal request, packet does not fit in available space (sense 5/63/01)"),
        std::string::npos)
        << text;
}

// A source that cannot be read says so, naming the file and why: one that is gone when the build
// starts, and one that is a folder in a file's place when it is added (it cannot be opened).
TEST_F(ApiDiscLimits, ASourceThatCannotBeReadIsNamedWithTheReason) {
    MakeMovie(false);
    if (HasFatalFailure()) return;
    fs::remove(clip_);
    Text folder(OnDriveC(base_ / "out"));
    EXPECT_EQ(DR_BuildVolume(project_, folder.record, nullptr, 0), -16019);
    std::string text = apitest::LastErrorText();
    EXPECT_NE(
        text.find("The source cannot be found: it was moved or removed after it was added to the project: "
                  "File not found (FileErr, -16019) File: "),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("clip.mpg"), std::string::npos) << text;

    const fs::path named = base_ / "folder.mpg";
    fs::create_directory(named);
    Text path(OnDriveC(named));
    DR_MediaFileInfo info{};
    EXPECT_EQ(DR_AddMediaFile(project_, path.record, &info, nullptr, 0), -16000);
    text = apitest::LastErrorText();
    EXPECT_NE(text.find(OnDriveC(named) + " cannot be opened for reading: Access denied (DVDErr, -16000)"),
              std::string::npos)
        << text;
}

// A DVD as large as a single-layer disc holds, on the road of the example program (a movie and a menu
// over its video, built into a volume folder and then recorded): a program stream past 4 GiB authors
// to a single-layer image that a player's reader lists, the project archive left out of it since with
// the archive's copy of the stream the disc could not hold it; on a disc smaller than the stream the
// volume is refused before anything is written. Run as a test of its own (CMakeLists.txt): it takes
// minutes and about twice the stream's size on disk at its peak, each file removed as soon as it has
// been judged.
class ApiFullDisc : public ApiDiscLimits {};

TEST_F(ApiFullDisc, AStreamAsLargeAsTheDiscMakesASingleLayerImageAndASmallerDiscIsRefused) {
    for (const char* tool : {"ffmpeg", "lsdvd"})
        ASSERT_TRUE(outsidetool::InUsrBin(tool)) << tool << " is required (scripts/packages.txt)";
    const fs::path piece = base_ / "piece.mpg", stream = base_ / "stream.mpg";
    int status = 0;
    std::string said = outsidetool::Run(
        "ffmpeg -nostdin -v error -y -f lavfi -i "
        "'testsrc2=size=720x480:rate=30000/1001,noise=alls=60:allf=t+u' "
        "-f lavfi -i sine=sample_rate=48000 -t " +
            std::to_string(kFullDiscSeconds) +
            " -threads 1 -target ntsc-dvd -aspect 4:3 -b:v 8000k -maxrate 9000k -slices 1 -bitexact " +
            Quoted(piece) + " 2>&1",
        &status);
    ASSERT_EQ(status, 0) << said;
    said =
        outsidetool::Run("ffmpeg -nostdin -v error -y -stream_loop " + std::to_string(kFullDiscCopies - 1) +
                             " -i " + Quoted(piece) + " -c copy -f dvd " + Quoted(stream) + " 2>&1",
                         &status);
    ASSERT_EQ(status, 0) << said;
    fs::remove(piece);
    ASSERT_GT(fs::file_size(stream), kFullDiscFourGiB);
    ASSERT_LT(fs::file_size(stream) / 2048, kFullDiscSectors);

    MakeProject("full");
    DR_MediaStream video{}, audio{};
    AddClip(stream, video, audio);
    if (HasFatalFailure()) return;
    AuthorMovie(video, audio, true);
    if (HasFatalFailure()) return;

    // One title of the stream fits the disc only without the archive's copy of it: the volume is built
    // without the archive, and the build log says so.
    const fs::path out = base_ / "out";
    Text folder(OnDriveC(out));
    ASSERT_EQ(DR_BuildVolume(project_, folder.record, nullptr, 0), 0) << apitest::LastErrorText();
    const std::string log = LimitBuildLog(out);
    EXPECT_NE(
        log.find("The project archive \"Velmarin\" is left out of the image: with it the image would take "),
        std::string::npos)
        << log;
    EXPECT_NE(log.find("; the disc holds 2,294,921"), std::string::npos) << log;
    const fs::path volume = out / "DVDVolume";
    EXPECT_FALSE(fs::exists(volume / "Velmarin"));
    ASSERT_TRUE(fs::exists(volume / "VIDEO_TS" / "VTS_01_5.VOB"));
    fs::remove(stream); // the recordings read the volume folder alone

    // On a disc of a quarter of the stream's size the volume is refused, naming the sizes, before any
    // block is written.
    const auto quarter = uint32_t(LimitSectorsBelow(volume) / 4);
    SelectRecorder(quarter);
    Text recorded(OnDriveC(volume)), label("FULLDISC");
    EXPECT_EQ(DR_BuildVolumeToDisc(project_, recorded.record, label.record, 0, nullptr, 0), -27804);
    said = apitest::LastErrorText();
    EXPECT_NE(said.find("Insufficient Space (DVDErr, -27804): the image takes "), std::string::npos) << said;
    EXPECT_NE(said.find(" holds " + FullDiscGrouped(quarter)), std::string::npos) << said;
    EXPECT_EQ(BlocksWritten(1), 0);

    // Recorded onto a blank single-layer disc, which then holds an image past 4 GiB.
    qorvel::LoadBlankMedium(sim_.Adapter(), 1, sim_.ImagePath(1).string(), kFullDiscRecorderBlocks);
    for (int look = 0; look < 3 && DR_GetDiscCapacity() != kFullDiscRecorderBlocks; ++look)
        ASSERT_EQ(DR_SelectDevice(0), 0);
    DR_SetMediaInTest(false);
    ASSERT_EQ(DR_BuildVolumeToDisc(project_, recorded.record, label.record, 0, nullptr, 0), 0)
        << apitest::LastErrorText();
    DR_UnSelectDevice();
    fs::remove_all(out);
    const fs::path image = sim_.ImagePath(1);
    const uint64_t blocks = uint64_t(BlocksWritten(1));
    EXPECT_GT(blocks * 2048, kFullDiscFourGiB);
    EXPECT_LE(blocks, kFullDiscSectors);
    EXPECT_EQ(fs::file_size(image), blocks * 2048);
    // A player's reader lists the one title at the stream's length.
    const std::string listing = outsidetool::Run("lsdvd -x " + Quoted(image) + " 2>/dev/null", &status);
    EXPECT_EQ(status, 0) << listing;
    EXPECT_NE(listing.find("Disc Title: FULLDISC"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Title: 01, Length: 01:08:0"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("Title: 02"), std::string::npos) << listing;
    fs::remove(image);
}

} // namespace
