// The movie road through the exports, as a C program drives it: a clip ffmpeg makes becomes a movie
// with chapters, audio and a first play, built into a volume folder that lsdvd, dvdunauthor, a strict
// ffmpeg decode and libdvdnav read, then recorded to a simulated recorder as a bridge image that
// udfinfo and 7z read.
#include <gtest/gtest.h>

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "dvd/api/DravelAPI.h"
#include "dvd/api/tests/ApiTestSupport.h"
#include "dvd/ifo/tests/DvdNavPlay.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "outside/win32/Process.h"

namespace {

namespace fs = std::filesystem;
using apitest::OnDriveC;
using apitest::Text;

// What the build's progress callback saw; it answers `answer`.
struct BuildCalls {
    std::vector<float> fractions;
    std::vector<uintptr_t> users;
    int32_t answer = 0;
};
BuildCalls* gBuildCalls = nullptr;
int32_t LogBuildProgress(float fraction, uintptr_t user) {
    gBuildCalls->fractions.push_back(fraction);
    gBuildCalls->users.push_back(user);
    return gBuildCalls->answer;
}

// The folder below `top` that holds VIDEO_TS ("" when none does).
fs::path VolumeBelow(const fs::path& top) {
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(top, ignored))
        if (entry.is_directory() && entry.path().filename() == "VIDEO_TS") return entry.path().parent_path();
    return fs::path();
}

using apitest::Quoted;

class ApiBuilds : public apitest::EngineFolder {
protected:
    void SetUp() override {
        EngineFolder::SetUp();
        if (HasFatalFailure()) return;
        const fs::path clip = base_ / "clip.mpg";
        ASSERT_TRUE(apitest::MakeDVDClip(clip, 4)) << "ffmpeg is required (scripts/packages.txt)";
        MakeProject("road");
        if (HasFatalFailure()) return;
        DR_MediaStream video{}, audio{};
        AddClip(clip, video, audio);
        if (HasFatalFailure()) return;
        ASSERT_EQ(DR_CreateMovie(project_, video, movie_, nullptr, 0), 0);
        const double chapters[] = {2.0};
        ASSERT_EQ(DR_SetChapterPoints(project_, movie_, chapters, 1), 0);
        ASSERT_EQ(DR_AddAudio(project_, audio, movie_, 0), 0);
        ASSERT_EQ(DR_SetFirstPlay(project_, movie_), 0);
        out_ = base_ / "out";
    }
    // DR_BuildVolume into out_ with LogBuildProgress answering `answer`; its result.
    int32_t Build(BuildCalls& calls) {
        gBuildCalls = &calls;
        Text folder(OnDriveC(out_));
        const int32_t result = DR_BuildVolume(project_, folder.record, &LogBuildProgress, 77);
        gBuildCalls = nullptr;
        return result;
    }

    char movie_[DR_MOVIE_NAME_SIZE] = {};
    fs::path out_;
};

TEST_F(ApiBuilds, TheMovieRoadBuildsAVolumePlayersTake) {
    ASSERT_EQ(DR_SetAudioLanguageCode(project_, movie_, 0, 0), 0); // "ab"
    BuildCalls calls;
    ASSERT_EQ(Build(calls), 0) << apitest::LastErrorText();
    EXPECT_EQ(DR_GetLastError(), 0);
    // Phases: each opens at 0.0, rises, and the last report is 1.0; the user value passes through.
    ASSERT_FALSE(calls.fractions.empty());
    EXPECT_EQ(calls.fractions.front(), 0.0f);
    EXPECT_EQ(calls.fractions.back(), 1.0f);
    int phases = 0;
    for (size_t i = 0; i < calls.fractions.size(); ++i) {
        const float value = calls.fractions[i];
        EXPECT_TRUE(value >= 0.0f && value <= 1.0f) << value;
        if (i > 0 && !(value > calls.fractions[i - 1])) {
            EXPECT_EQ(value, 0.0f) << "call " << i;
            EXPECT_EQ(calls.fractions[i - 1], 1.0f) << "call " << i;
        }
        if (value == 0.0f) ++phases;
        EXPECT_EQ(calls.users[i], 77u);
    }
    EXPECT_GE(phases, 2);

    const fs::path volume = VolumeBelow(out_);
    ASSERT_FALSE(volume.empty()) << "no VIDEO_TS";
    for (const char* tool : {"lsdvd", "dvdunauthor", "ffmpeg"})
        ASSERT_TRUE(outsidetool::InUsrBin(tool)) << tool << " is required (scripts/packages.txt)";
    // One title with the project's chapters and its audio in Abkhazian.
    const int32_t chapters = DR_ChapterCount(project_, movie_);
    ASSERT_EQ(chapters, 2);
    const std::string listing = outsidetool::Run("lsdvd -a -c " + Quoted(volume) + " 2>/dev/null");
    EXPECT_NE(listing.find("Title: 01"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("Title: 02"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Chapters: 02"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Language: ab"), std::string::npos) << listing;
    // First play jumps to title 1.
    const fs::path unauthored = base_ / "unauthored";
    fs::create_directories(unauthored);
    int status = 0;
    const std::string said =
        outsidetool::Run("cd " + Quoted(unauthored) + " && dvdunauthor " + Quoted(volume) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << said;
    const std::string xml = outsidetool::Run("cat " + Quoted(unauthored / "dvdauthor.xml"));
    EXPECT_NE(xml.find("<fpc>\n      jump title 1;\n    </fpc>"), std::string::npos) << xml;
    // Every picture of the title decodes strictly.
    const std::string decode =
        outsidetool::Run("ffmpeg -nostdin -v error -threads 1 -err_detect explode -i " +
                             Quoted(volume / "VIDEO_TS" / "VTS_01_1.VOB") + " -f null - 2>&1",
                         &status);
    EXPECT_EQ(status, 0) << decode;
    // A player starts in title 1 and stops at its end.
    int32_t title = 0;
    const std::string played = dvdnavplay::Play(volume, 20000, [&](dvdnav_t* nav, int event, const uint8_t*) {
        if (event == DVDNAV_BLOCK_OK && title == 0) title = dvdnavplay::CurrentTitle(nav);
    });
    EXPECT_EQ(played, "");
    EXPECT_EQ(title, 1);
}

// The engine writes nothing to its caller's standard output or standard error: not the lines of a
// build, nor those of a refused call's exception; and its preferences are not written into the
// current folder.
TEST_F(ApiBuilds, TheEngineWritesNothingToTheCallersOutput) {
    const fs::path prefsHere = fs::current_path() / "GrenwickPrefs.cfg";
    const bool prefsWereHere = fs::exists(prefsHere);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int32_t refused = DR_AddVideo(project_, DR_MediaStream{}, "no such movie", 1);
    BuildCalls calls;
    const int32_t built = Build(calls);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(refused, 0);
    EXPECT_EQ(built, 0) << apitest::LastErrorText();
    EXPECT_EQ(output, "");
    EXPECT_EQ(errors, "");
    EXPECT_EQ(fs::exists(prefsHere), prefsWereHere);
}

// A build enters the project's history (a project without menus as kind 1), and a data-file folder
// that lists files is marked as the folder the image's root takes them from.
TEST_F(ApiBuilds, ABuildIsRecordedAndItsDataFolderIsMarkedAFolder) {
    uint32_t kind = 0, date = 0;
    char application[64] = {};
    ASSERT_EQ(ParvaneTestLastEdit(project_, &kind, &date, application), 1);
    const fs::path notes = base_ / "notes.txt";
    std::ofstream(notes) << "disc notes";
    ASSERT_TRUE(ParvaneTestAddDataFile(project_, OnDriveC(notes).c_str()));
    bool hasFile = false, isDirectory = true;
    char name[64] = {};
    ASSERT_TRUE(ParvaneTestDataFolder(project_, &hasFile, &isDirectory, name));
    ASSERT_TRUE(hasFile);
    ASSERT_FALSE(isDirectory);
    BuildCalls calls;
    ASSERT_EQ(Build(calls), 0) << apitest::LastErrorText();
    EXPECT_EQ(ParvaneTestLastEdit(project_, &kind, &date, application), 2);
    EXPECT_EQ(kind, 1u);
    EXPECT_STREQ(application, "Dravel");
    ASSERT_TRUE(ParvaneTestDataFolder(project_, &hasFile, &isDirectory, name));
    EXPECT_TRUE(hasFile) << "the imager leaves a data folder without a reference off the disc";
    EXPECT_TRUE(isDirectory);
    EXPECT_STREQ(name, "") << "a folder build names no data folder";
    ASSERT_FALSE(VolumeBelow(out_).empty());
}

// Files added through the data-file exports name their sources by full path in a tree without a
// folder reference of its own: the volume holds them in their folders beside VIDEO_TS.
TEST_F(ApiBuilds, DataFilesOfTheExportsGoIntoTheVolume) {
    const fs::path notes = base_ / "notes.txt";
    std::ofstream(notes) << "disc notes";
    Text path(OnDriveC(notes)), docs("\\Docs");
    DR_String* paths[] = {path.record};
    ASSERT_TRUE(DR_ROMAdd(project_, paths, 1, docs.record));
    BuildCalls calls;
    ASSERT_EQ(Build(calls), 0) << apitest::LastErrorText();
    const fs::path volume = VolumeBelow(out_);
    ASSERT_FALSE(volume.empty());
    int status = 0;
    const std::string compared = outsidetool::Run(
        "cmp " + Quoted(volume / "Docs" / "notes.txt") + " " + Quoted(notes) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << compared;
}

TEST_F(ApiBuilds, ACancelAtTheFirstReportWritesNothing) {
    BuildCalls calls;
    calls.answer = 1;
    EXPECT_EQ(Build(calls), 0);
    EXPECT_EQ(DR_GetLastError(), 0);
    EXPECT_EQ(calls.fractions, std::vector<float>{0.0f});
    const fs::path volume = VolumeBelow(out_);
    EXPECT_TRUE(volume.empty() || !fs::exists(volume / "VIDEO_TS" / "VIDEO_TS.IFO")) << volume;
}

// Every process of the user shares the system temporary folder: a build assembles its project
// archive in its own project's temporary folder and leaves another build's working files there, as
// they stood mid-build, alone. The volume still carries the archived project.
TEST_F(ApiBuilds, ABuildLeavesTheWorkingFilesOfABuildInAnotherProcessAlone) {
    const std::string temporary = win32::PrivateTempHostFolder();
    ASSERT_FALSE(temporary.empty());
    const fs::path other = fs::path(temporary) / "TesmarDRWork0000";
    fs::create_directories(other / "Velmarin" / "Sources");
    const std::string written = "the project another build is archiving";
    std::ofstream(other / "Egg0000.dr", std::ios::binary) << written;
    BuildCalls calls;
    const int32_t built = Build(calls);
    std::ifstream egg(other / "Egg0000.dr", std::ios::binary);
    const std::string left{std::istreambuf_iterator<char>(egg), std::istreambuf_iterator<char>()};
    const bool sourcesLeft = fs::is_directory(other / "Velmarin" / "Sources");
    std::error_code ignored;
    fs::remove_all(other, ignored);
    ASSERT_EQ(built, 0) << apitest::LastErrorText();
    EXPECT_TRUE(left == written) << "the other build's project was replaced by " << left.size() << " bytes";
    EXPECT_TRUE(sourcesLeft);
    const fs::path volume = VolumeBelow(out_);
    ASSERT_FALSE(volume.empty());
    ASSERT_TRUE(fs::is_regular_file(volume / "Velmarin" / "road.dvd"));
    EXPECT_GT(fs::file_size(volume / "Velmarin" / "road.dvd"), written.size());
}

// The questions a build asks before it deletes what its target holds: the status text when the
// callback is called, and the answer it gives to a question (0 to anything else).
struct Questions {
    std::vector<std::string> asked;
    int32_t answer = 0;
};
Questions* gQuestions = nullptr;
int32_t AnswerQuestions(float, uintptr_t) {
    DR_String* text = DR_NewString(0, 1024);
    (void)DR_GetStatusMessage(text);
    const std::string status(static_cast<const char*>(text->data));
    DR_FreeString(text);
    const bool question = status.rfind("There is already a VIDEO_TS folder", 0) == 0 ||
                          status.rfind("Target is not a folder", 0) == 0;
    if (!question) return 0;
    gQuestions->asked.push_back(status);
    return gQuestions->answer;
}

// Building into a folder that holds a volume, or onto a file: without a callback nobody can answer
// the build's question, which fails the build with its own code and text and leaves what is there; a
// callback that cancels at the question leaves it too (a cancel, 0); one that goes on replaces it.
TEST_F(ApiBuilds, WhatTheTargetHoldsIsReplacedOnlyWhenTheCallerSaysSo) {
    Text folder(OnDriveC(out_));
    ASSERT_EQ(DR_BuildVolume(project_, folder.record, nullptr, 0), 0) << apitest::LastErrorText();
    const fs::path volume = VolumeBelow(out_);
    ASSERT_FALSE(volume.empty());
    const fs::path ifo = volume / "VIDEO_TS" / "VIDEO_TS.IFO";
    std::ofstream(volume / "VIDEO_TS" / "mark.txt") << "from the first build";

    EXPECT_EQ(DR_BuildVolume(project_, folder.record, nullptr, 0), -27316);
    const std::string said = apitest::LastErrorText();
    EXPECT_NE(said.find("There is already a VIDEO_TS folder at this location."), std::string::npos) << said;
    EXPECT_NE(said.find("nobody answered the question: nothing was changed"), std::string::npos) << said;
    EXPECT_TRUE(fs::exists(volume / "VIDEO_TS" / "mark.txt"));

    Questions questions;
    gQuestions = &questions;
    questions.answer = 1;
    EXPECT_EQ(DR_BuildVolume(project_, folder.record, &AnswerQuestions, 0), 0);
    EXPECT_EQ(DR_GetLastError(), 0);
    EXPECT_EQ(questions.asked.size(), 1u);
    EXPECT_TRUE(fs::exists(volume / "VIDEO_TS" / "mark.txt"));

    questions.answer = 0;
    ASSERT_EQ(DR_BuildVolume(project_, folder.record, &AnswerQuestions, 0), 0) << apitest::LastErrorText();
    EXPECT_EQ(questions.asked.size(), 2u);
    EXPECT_FALSE(fs::exists(volume / "VIDEO_TS" / "mark.txt"));
    EXPECT_TRUE(fs::is_regular_file(ifo));

    // A file where the volume folder goes: refused unanswered, replaced by the volume on a go.
    fs::remove_all(out_);
    std::ofstream(out_) << "a file";
    EXPECT_EQ(DR_BuildVolume(project_, folder.record, nullptr, 0), -27315);
    EXPECT_NE(apitest::LastErrorText().find("Target is not a folder."), std::string::npos)
        << apitest::LastErrorText();
    EXPECT_TRUE(fs::is_regular_file(out_));
    ASSERT_EQ(DR_BuildVolume(project_, folder.record, &AnswerQuestions, 0), 0) << apitest::LastErrorText();
    EXPECT_EQ(questions.asked.size(), 3u);
    EXPECT_FALSE(VolumeBelow(out_).empty());
    gQuestions = nullptr;
}

// The README's road (a movie with a chapter at 5 s and its audio, a menu over the video with a button
// to the movie and one to each chapter, first play to the menu, the movie back to it) over ordinary
// sources of several patterns and lengths: each builds. The project archive's session file of the title
// VOBs is laid out for a map that grows with the pictures and VOBUs, which a source that compresses
// well (few sectors for its pictures) holds many of; a map larger than its layout fails the build.
// Each volume decodes strictly and carries the session file in whole sectors. Each source is a test of
// its own, so that the sharded runs share the long ones.
struct PatternSource {
    const char* name;
    const char* source; // lavfi input
    int seconds;
    const char* aspect;
};
const PatternSource kPatternSources[] = {
    {"TestPattern10s", "testsrc2=size=720x480:rate=30000/1001", 10, "4:3"},
    {"ColourBars40sWide", "rgbtestsrc=size=720x480:rate=30000/1001", 40, "16:9"},
    {"SmpteBars45s", "smptebars=size=720x480:rate=30000/1001", 45, "4:3"},
    {"Mandelbrot30s", "mandelbrot=size=720x480:rate=30000/1001:maxiter=64", 30, "4:3"},
    {"GreyNoise20s", "color=c=gray:size=720x480:rate=30000/1001,noise=alls=30:allf=t", 20, "4:3"},
    {"ColourBars180sWide", "rgbtestsrc=size=720x480:rate=30000/1001", 180, "16:9"},
};

class ApiBuildPatterns : public ApiBuilds, public ::testing::WithParamInterface<PatternSource> {};

TEST_P(ApiBuildPatterns, SourcesOfManyPatternsAndLengthsBuild) {
    const PatternSource& c = GetParam();
    ASSERT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is required (scripts/packages.txt)";
    const std::string n = c.name;
    const fs::path source = base_ / ("pattern" + n + ".mpg");
    int status = 0;
    const std::string made = outsidetool::Run(
        "ffmpeg -nostdin -v error -y -f lavfi -i " + std::string(c.source) +
            " -f lavfi -i sine=frequency=440:sample_rate=48000 -t " + std::to_string(c.seconds) +
            " -threads 1 -target ntsc-dvd -aspect " + c.aspect + " -slices 1 " + Quoted(source) + " 2>&1",
        &status);
    ASSERT_EQ(status, 0) << made;
    Text name("pattern" + n), folder(OnDriveC(base_ / "projects"));
    DR_Project project = DR_NewDR(name.record, folder.record, 1, 0);
    ASSERT_EQ(DR_GetLastError(), 0);
    DR_MediaStream video{}, audio{};
    Text path(OnDriveC(source));
    DR_MediaFileInfo info{};
    ASSERT_EQ(DR_AddMediaFile(project, path.record, &info, nullptr, 0), 0) << apitest::LastErrorText();
    for (uint32_t i = 0; i < info.streamCount; ++i) {
        DR_MediaStream stream{};
        std::memcpy(stream.name, info.name, sizeof stream.name);
        stream.stream = info.firstStream + i;
        (DR_IsVideo(project, stream) ? video : audio) = stream;
    }
    char movie[DR_MOVIE_NAME_SIZE] = {}, menu[DR_MENU_NAME_SIZE] = {};
    ASSERT_EQ(DR_CreateMovie(project, video, movie, nullptr, 0), 0);
    const double second = 5.0;
    ASSERT_EQ(DR_SetChapterPoints(project, movie, &second, 1), 0);
    ASSERT_EQ(DR_AddAudio(project, audio, movie, 0), 0);
    ASSERT_EQ(DR_CreateMenu(project, video, nullptr, menu), 0);
    for (int32_t i = 0; i < DR_ChapterCount(project, movie) + 1; ++i) {
        int32_t button = -1;
        ASSERT_EQ(DR_AddHighLightButton(project, menu, 200, 80 + 70 * i, 520, 130 + 70 * i, &button), 0);
        ASSERT_EQ(i == 0 ? DR_LinkButtonToDst(project, menu, button, movie)
                         : DR_LinkButtonAndChapterPoint(project, menu, movie, button, i - 1),
                  0);
    }
    ASSERT_EQ(DR_SetFirstPlay(project, menu), 0);
    ASSERT_EQ(DR_SetMovieEndAction(project, movie, menu), 0);
    const fs::path out = base_ / ("patterns" + n);
    Text target(OnDriveC(out));
    EXPECT_EQ(DR_BuildVolume(project, target.record, nullptr, 0), 0) << apitest::LastErrorText();
    DR_DisposeProject(project);
    const fs::path volume = VolumeBelow(out);
    ASSERT_FALSE(volume.empty());
    const std::string decode =
        outsidetool::Run("ffmpeg -nostdin -v error -threads 1 -err_detect explode -i " +
                             Quoted(volume / "VIDEO_TS" / "VTS_01_1.VOB") + " -f null - 2>&1",
                         &status);
    EXPECT_EQ(status, 0) << decode;
    const fs::path session = volume / "Velmarin" / "Sources" / "VTS_01_1_VOB" / "VTS_01_1_VOB.ses";
    ASSERT_TRUE(fs::is_regular_file(session));
    EXPECT_EQ(fs::file_size(session) % 2048, 0u);
    fs::remove_all(out);
    fs::remove(source);
}

INSTANTIATE_TEST_SUITE_P(Sources, ApiBuildPatterns, ::testing::ValuesIn(kPatternSources),
                         [](const ::testing::TestParamInfo<PatternSource>& info) { return info.param.name; });

TEST_F(ApiBuilds, AVolumeFolderWhoseParentIsMissingFails) {
    Text folder(OnDriveC(base_ / "missing" / "out"));
    EXPECT_NE(DR_BuildVolume(project_, folder.record, nullptr, 0), 0);
    EXPECT_NE(DR_GetLastError(), 0);
    EXPECT_FALSE(fs::exists(base_ / "missing"));
    EXPECT_EQ(DR_BuildVolume(project_, nullptr, nullptr, 0), -1);
    EXPECT_EQ(DR_BuildVolume(nullptr, folder.record, nullptr, 0), -1);
}

// A disc that every region excludes stops the build before anything is written: 0x1FF stores all eight
// region flags (bit 8 names no region), as 0xFF does. With region 1 left playable the volume builds and
// libdvdread opens its video manager, whose category carries the mask (bits 16 to 23: regions 2 to 8
// excluded).
TEST_F(ApiBuilds, ADiscThatNoRegionMayPlayIsRefused) {
    for (const int32_t region : {0x1FF, 0xFF}) {
        SCOPED_TRACE(region);
        out_ = base_ / ("out-" + std::to_string(region)); // a folder the failed build may have begun
        ASSERT_EQ(DR_SetDiscRegion(project_, region), 0);
        BuildCalls calls;
        EXPECT_EQ(Build(calls), -27351);
        EXPECT_EQ(DR_GetLastError(), -27351);
        EXPECT_NE(apitest::LastErrorText().find("Region Codes are Invalid"), std::string::npos)
            << apitest::LastErrorText();
        const fs::path volume = VolumeBelow(out_);
        EXPECT_TRUE(volume.empty() || !fs::exists(volume / "VIDEO_TS" / "VIDEO_TS.IFO")) << volume;
    }
    ASSERT_EQ(DR_SetDiscRegion(project_, 0xFE), 0);
    out_ = base_ / "out-playable";
    BuildCalls calls;
    ASSERT_EQ(Build(calls), 0) << apitest::LastErrorText();
    const fs::path volume = VolumeBelow(out_);
    ASSERT_FALSE(volume.empty());
    dvd_reader_t* dvd = DVDOpen(volume.string().c_str());
    ASSERT_NE(dvd, nullptr);
    ifo_handle_t* vmg = ifoOpen(dvd, 0);
    ASSERT_NE(vmg, nullptr);
    EXPECT_EQ(vmg->vmgi_mat->vmg_nr_of_title_sets, 1u);
    const uint32_t category = vmg->vmgi_mat->vmg_category; // a packed field: read by value
    EXPECT_EQ(category, 0x00FE0000u);
    ifoClose(vmg);
    DVDClose(dvd);
}

// Why a build fails reaches the caller in the last error, with its own code, text and file: a source
// replaced under its name after it was added (a clip of another length). No volume is written.
class ApiBuildReasons : public apitest::EngineFolder {
protected:
    // A clip with the display aspect given, its movie with its sound, the clip replaced by a shorter one
    // when asked; the build's result.
    int32_t BuildClip(const std::string& aspect, bool replace) {
        clip_ = base_ / "reason.mpg";
        if (!Make(aspect, 4)) return 1;
        MakeProject("reasons");
        DR_MediaStream video{}, audio{};
        AddClip(clip_, video, audio);
        char movie[DR_MOVIE_NAME_SIZE] = {};
        if (DR_CreateMovie(project_, video, movie, nullptr, 0) != 0) return 1;
        if (DR_AddAudio(project_, audio, movie, 0) != 0) return 1;
        if (DR_SetFirstPlay(project_, movie) != 0) return 1;
        if (replace && !Make(aspect, 2)) return 1;
        Text folder(OnDriveC(base_ / "out"));
        return DR_BuildVolume(project_, folder.record, nullptr, 0);
    }
    bool Make(const std::string& aspect, int seconds) {
        const std::string command =
            "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=720x480:rate=30000/1001 -f lavfi -i "
            "sine=sample_rate=48000 -t " +
            std::to_string(seconds) + " -threads 1 -target ntsc-dvd -aspect " + aspect +
            " -slices 1 -bitexact '" + clip_.string() + "' 2>&1";
        return std::system(command.c_str()) == 0;
    }
    fs::path clip_;
};

TEST_F(ApiBuildReasons, ASourceReplacedAfterItWasAddedFailsNamingTheFile) {
    EXPECT_EQ(BuildClip("4:3", true), -19922);
    EXPECT_EQ(DR_GetLastError(), -19922);
    const std::string text = apitest::LastErrorText();
    EXPECT_NE(text.find(OnDriveC(clip_) + ": the file changed after it was added to the project"),
              std::string::npos)
        << text;
    const fs::path volume = VolumeBelow(base_ / "out");
    EXPECT_TRUE(volume.empty() || !fs::exists(volume / "VIDEO_TS" / "VTS_01_1.VOB")) << volume;
}

// Recording the volume (its audio of no language): in test mode the disc stays unwritten; otherwise it holds
// the volume as a UDF bridge image of that label, whose title VOB 7z extracts byte for byte.
class ApiRecordedBuilds : public ApiBuilds {
protected:
    void SetUp() override {
        sim_.Start();
        if (HasFatalFailure()) return;
        ApiBuilds::SetUp();
    }
    void TearDown() override {
        ApiBuilds::TearDown();
        sim_.Stop();
    }
    int32_t Record(const fs::path& volume, const char* label) {
        Text folder(OnDriveC(volume)), name(label);
        return DR_BuildVolumeToDisc(project_, folder.record, name.record, 2, nullptr, 0);
    }
    apitest::SimRecorders sim_;
};

TEST_F(ApiRecordedBuilds, TheVolumeIsRecordedAsABridgeImage) {
    sim_.AddDvdRecorder(1);
    sim_.AddDvdRecorder(2);
    BuildCalls calls;
    ASSERT_EQ(Build(calls), 0) << apitest::LastErrorText();
    const fs::path volume = VolumeBelow(out_);
    ASSERT_FALSE(volume.empty());
    EXPECT_EQ(Record(base_ / "nosuch", "ROAD"), -19005);
    EXPECT_EQ(DR_BuildVolumeToDisc(project_, nullptr, nullptr, 0, nullptr, 0), -1);

    // Recorder 1 in test mode (the default of a selection): nothing reaches its disc.
    ASSERT_EQ(DR_SelectDevice(1), 0);
    ASSERT_EQ(Record(volume, "ROAD"), 0) << apitest::LastErrorText();
    std::error_code missing;
    const auto tested = fs::file_size(sim_.ImagePath(2), missing);
    EXPECT_TRUE(
        missing || tested == 0 ||
        outsidetool::Run("cmp -n 1048576 " + Quoted(sim_.ImagePath(2)) + " /dev/zero 2>&1").find("differ") ==
            std::string::npos)
        << "a test recording wrote to the disc";
    DR_UnSelectDevice();

    ASSERT_EQ(DR_SelectDevice(0), 0);
    DR_SetMediaInTest(false);
    ASSERT_EQ(Record(volume, "ROAD"), 0) << apitest::LastErrorText();
    DR_UnSelectDevice();
    const fs::path image = sim_.ImagePath(1);
    ASSERT_TRUE(fs::is_regular_file(image));
    for (const char* tool : {"udfinfo", "7z", "cmp"})
        ASSERT_TRUE(outsidetool::InUsrBin(tool)) << tool << " is required (scripts/packages.txt)";
    int status = 0;
    const std::string udf = outsidetool::Run("udfinfo " + Quoted(image) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << udf;
    EXPECT_NE(udf.find("vid=ROAD"), std::string::npos) << udf;
    const fs::path unpacked = base_ / "unpacked";
    const std::string extracted = outsidetool::Run(
        "7z x -y -o" + Quoted(unpacked) + " " + Quoted(image) + " VIDEO_TS/VTS_01_1.VOB 2>&1", &status);
    ASSERT_EQ(status, 0) << extracted;
    const std::string compared =
        outsidetool::Run("cmp " + Quoted(unpacked / "VIDEO_TS" / "VTS_01_1.VOB") + " " +
                             Quoted(volume / "VIDEO_TS" / "VTS_01_1.VOB") + " 2>&1",
                         &status);
    EXPECT_EQ(status, 0) << compared;
}

// A disc built straight from the project: the recorder's disc holds a bridge image of that label that
// lsdvd and a strict decode take as they take a folder build, and its data files at its root; the
// user's project keeps its own volume name and data folder, and records the build.
TEST_F(ApiRecordedBuilds, AProjectIsBuiltStraightToTheDisc) {
    sim_.AddDvdRecorder(1);
    ASSERT_EQ(DR_SelectDevice(0), 0);
    DR_SetMediaInTest(false);
    const fs::path notes = base_ / "notes.txt";
    std::ofstream(notes) << "disc notes";
    ASSERT_TRUE(ParvaneTestAddDataFile(project_, OnDriveC(notes).c_str()));
    Text label("STRAIGHT");
    BuildCalls calls;
    gBuildCalls = &calls;
    ASSERT_EQ(DR_DirectBuildToDisc(project_, label.record, &LogBuildProgress, 5), 0)
        << apitest::LastErrorText();
    gBuildCalls = nullptr;
    uint32_t kind = 0, date = 0;
    char application[64] = {};
    EXPECT_EQ(ParvaneTestLastEdit(project_, &kind, &date, application), 2);
    EXPECT_EQ(kind, 1u);
    bool hasFile = false, isDirectory = true;
    char name[64] = {};
    ASSERT_TRUE(ParvaneTestDataFolder(project_, &hasFile, &isDirectory, name));
    EXPECT_TRUE(hasFile);
    EXPECT_FALSE(isDirectory);
    EXPECT_STREQ(name, "");
    ASSERT_FALSE(calls.fractions.empty());
    EXPECT_EQ(calls.fractions.back(), 1.0f);
    DR_UnSelectDevice();
    BuildCalls folderCalls;
    ASSERT_EQ(Build(folderCalls), 0) << apitest::LastErrorText();
    const fs::path volume = VolumeBelow(out_);
    ASSERT_FALSE(volume.empty());
    EXPECT_NE(volume.filename(), "STRAIGHT");

    const fs::path image = sim_.ImagePath(1);
    for (const char* tool : {"udfinfo", "7z", "cmp"})
        ASSERT_TRUE(outsidetool::InUsrBin(tool)) << tool << " is required (scripts/packages.txt)";
    int status = 0;
    const std::string udf = outsidetool::Run("udfinfo " + Quoted(image) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << udf;
    EXPECT_NE(udf.find("vid=STRAIGHT"), std::string::npos) << udf;
    // The data file sits at the disc's root, whole.
    const fs::path dataFiles = base_ / "datafiles";
    const std::string data =
        outsidetool::Run("7z x -y -o" + Quoted(dataFiles) + " " + Quoted(image) + " notes.txt 2>&1", &status);
    EXPECT_EQ(status, 0) << data;
    const std::string same =
        outsidetool::Run("cmp " + Quoted(dataFiles / "notes.txt") + " " + Quoted(notes) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << same;
    const fs::path unpacked = base_ / "unpacked";
    const std::string extracted = outsidetool::Run(
        "7z x -y -o" + Quoted(unpacked) + " " + Quoted(image) + " VIDEO_TS/VTS_01_1.VOB 2>&1", &status);
    ASSERT_EQ(status, 0) << extracted;
    // Its title VOB is as long as the folder build's and decodes strictly; a player's reader lists the
    // disc as the folder: one title of the project's chapters.
    EXPECT_EQ(fs::file_size(unpacked / "VIDEO_TS" / "VTS_01_1.VOB"),
              fs::file_size(volume / "VIDEO_TS" / "VTS_01_1.VOB"));
    const std::string decode =
        outsidetool::Run("ffmpeg -nostdin -v error -threads 1 -err_detect explode -i " +
                             Quoted(unpacked / "VIDEO_TS" / "VTS_01_1.VOB") + " -f null - 2>&1",
                         &status);
    EXPECT_EQ(status, 0) << decode;
    const std::string listing = outsidetool::Run("lsdvd " + Quoted(image) + " 2>/dev/null");
    EXPECT_NE(listing.find("Title: 01"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("Title: 02"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Chapters: 02"), std::string::npos) << listing;
}

// Files added through the data-file exports reach a disc built straight from the project too, in
// their folders.
TEST_F(ApiRecordedBuilds, DataFilesOfTheExportsGoOntoTheDisc) {
    for (const char* tool : {"7z", "cmp"})
        ASSERT_TRUE(outsidetool::InUsrBin(tool)) << tool << " is required (scripts/packages.txt)";
    sim_.AddDvdRecorder(1);
    ASSERT_EQ(DR_SelectDevice(0), 0);
    DR_SetMediaInTest(false);
    const fs::path notes = base_ / "notes.txt";
    std::ofstream(notes) << "disc notes";
    Text path(OnDriveC(notes)), docs("\\Docs"), label("WITHDATA");
    DR_String* paths[] = {path.record};
    ASSERT_TRUE(DR_ROMAdd(project_, paths, 1, docs.record));
    ASSERT_EQ(DR_DirectBuildToDisc(project_, label.record, nullptr, 0), 0) << apitest::LastErrorText();
    DR_UnSelectDevice();
    const fs::path image = sim_.ImagePath(1), unpacked = base_ / "datafiles";
    int status = 0;
    const std::string data = outsidetool::Run(
        "7z x -y -o" + Quoted(unpacked) + " " + Quoted(image) + " Docs/notes.txt 2>&1", &status);
    EXPECT_EQ(status, 0) << data;
    const std::string same = outsidetool::Run(
        "cmp " + Quoted(unpacked / "Docs" / "notes.txt") + " " + Quoted(notes) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << same;
}

} // namespace
namespace {

// A Video CD holds 98 MPEG tracks (a CD holds 99 tracks and the first is the file system): a project
// of 99 movies is refused when its build starts, with the limit, before anything is written.
class ApiVcdBuilds : public apitest::EngineFolder {};

TEST_F(ApiVcdBuilds, ANinetyNinthMpegTrackIsRefusedBeforeAnythingIsWritten) {
    const fs::path clip = base_ / "vcd.mpg";
    int status = 0;
    const std::string made = outsidetool::Run(
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=352x240:rate=30000/1001 -f lavfi -i "
        "sine=sample_rate=44100 -t 0.5 -threads 1 -c:v mpeg1video -b:v 1150k -maxrate 1150k -bufsize 327680 "
        "-c:a mp2 -b:a 224k -ar 44100 -ac 2 -aspect 4:3 -f vcd " +
            Quoted(clip) + " 2>&1",
        &status);
    ASSERT_EQ(status, 0) << made;
    fs::create_directories(base_ / "projects");
    Text name("vcd"), projects(OnDriveC(base_ / "projects"));
    project_ = DR_NewDR(name.record, projects.record, 1, 2);
    ASSERT_EQ(DR_GetLastError(), 0);
    DR_MediaStream video{}, audio{};
    AddClip(clip, video, audio);
    if (HasFatalFailure()) return;
    for (int i = 0; i < 99; ++i) {
        char movie[DR_MOVIE_NAME_SIZE] = {};
        ASSERT_EQ(DR_CreateMovie(project_, video, movie, nullptr, 0), 0) << apitest::LastErrorText();
        ASSERT_EQ(DR_AddAudio(project_, audio, movie, 0), 0);
        if (i == 0) {
            ASSERT_EQ(DR_SetFirstPlay(project_, movie), 0);
        }
    }
    const fs::path out = base_ / "out";
    Text target(OnDriveC(out));
    EXPECT_EQ(DR_BuildVolume(project_, target.record, nullptr, 0), -50003);
    EXPECT_NE(apitest::LastErrorText().find("The project makes 99 MPEG tracks: a disc holds at most 98"),
              std::string::npos)
        << apitest::LastErrorText();
    // At most the folder the call was given: nothing in it.
    if (fs::exists(out))
        for (const auto& entry : fs::recursive_directory_iterator(out)) ADD_FAILURE() << entry.path();
}

} // namespace
