// Media exports on a program stream ffmpeg makes (NTSC DVD video and AC-3 audio), called as a C
// program calls them.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ios>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/api/DravelAPI.h"
#include "dvd/api/tests/ApiTestSupport.h"
#include "outside/win32/files/Drives.h"

namespace {

namespace fs = std::filesystem;
using apitest::CancelAtOnce;
using apitest::OnDriveC;
using apitest::Text;

class ApiMedia : public apitest::EngineFolder {
protected:
    void SetUp() override {
        EngineFolder::SetUp();
        if (HasFatalFailure()) return;
        clip_ = base_ / "clip.mpg";
        ASSERT_TRUE(apitest::MakeDVDClip(clip_, 4)) << "ffmpeg is required (scripts/packages.txt)";
        MakeProject("media");
    }

    fs::path clip_;
};

TEST_F(ApiMedia, AddedStreamsAreNamedCountedAndKnownByKind) {
    Text clip(OnDriveC(clip_));
    DR_MediaFileInfo info{};
    ASSERT_EQ(DR_AddMediaFile(project_, clip.record, &info, nullptr, 0), 0);
    ASSERT_NE(info.name[0], '\0');
    // The import named its phase; reading the status empties it.
    DR_String* status = DR_NewString(0, 256);
    EXPECT_EQ(DR_GetStatusMessage(status), 0);
    EXPECT_EQ(std::string(static_cast<const char*>(status->data)).rfind("Adding ", 0), 0u);
    EXPECT_EQ(DR_GetStatusMessage(status), 0);
    EXPECT_EQ(status->length, 0u);
    DR_FreeString(status);
    EXPECT_LT(std::strlen(info.name), sizeof info.name);
    ASSERT_EQ(info.streamCount, 2u);

    int videos = 0, audios = 0;
    for (uint32_t index = 0; index < info.streamCount; ++index) {
        DR_MediaStream stream{};
        std::memcpy(stream.name, info.name, sizeof stream.name);
        stream.stream = index;
        const bool video = DR_IsVideo(project_, stream), audio = DR_IsAudio(project_, stream);
        EXPECT_FALSE(DR_IsStill(project_, stream));
        EXPECT_NE(video, audio) << index;
        videos += video;
        audios += audio;
        EXPECT_NEAR(DR_GetMediaStreamDuration(project_, stream), 4.0, 0.1) << index;
        Text none("");
        EXPECT_EQ(DR_SetLine21Data(project_, stream, 0, none.record, 0, 0, none.record, 0),
                  video ? -19010 : -19904);
    }
    EXPECT_EQ(videos, 1);
    EXPECT_EQ(audios, 1);

    DR_MediaStream past{};
    std::memcpy(past.name, info.name, sizeof past.name);
    past.stream = info.streamCount;
    EXPECT_EQ(DR_GetMediaStreamDuration(project_, past), 0.0);
    EXPECT_EQ(DR_GetLastError(), -19803);
    EXPECT_FALSE(DR_IsVideo(project_, past));

    DR_MediaFileInfo again{};
    EXPECT_TRUE(DR_HasTheMediaFileAdded(project_, clip.record, &again));
    EXPECT_STREQ(again.name, info.name);
    EXPECT_EQ(again.streamCount, 2u);
}

TEST_F(ApiMedia, ASourceReplacedUnderItsNameIsReadAfresh) {
    // The 4 s clip is added (its session file is left beside it), then replaced by an 8 s clip of the
    // same name; a new project adding it reads the new clip, not the session of the old one.
    Text clip(OnDriveC(clip_));
    DR_MediaFileInfo info{};
    ASSERT_EQ(DR_AddMediaFile(project_, clip.record, &info, nullptr, 0), 0);
    DR_MediaStream stream{};
    std::memcpy(stream.name, info.name, sizeof stream.name);
    EXPECT_NEAR(DR_GetMediaStreamDuration(project_, stream), 4.0, 0.1);
    DR_DisposeProject(project_);
    project_ = nullptr;
    ASSERT_TRUE(apitest::MakeDVDClip(clip_, 8));
    MakeProject("replaced");
    DR_MediaFileInfo again{};
    ASSERT_EQ(DR_AddMediaFile(project_, clip.record, &again, nullptr, 0), 0) << DR_GetLastError();
    ASSERT_EQ(again.streamCount, 2u);
    for (uint32_t index = 0; index < again.streamCount; ++index) {
        DR_MediaStream replaced{};
        std::memcpy(replaced.name, again.name, sizeof replaced.name);
        replaced.stream = index;
        EXPECT_NEAR(DR_GetMediaStreamDuration(project_, replaced), 8.0, 0.1) << index;
    }
}

TEST_F(ApiMedia, FileNotInTheProjectIsNotFound) {
    Text other(OnDriveC(base_ / "other.mpg"));
    DR_MediaFileInfo info{};
    std::memcpy(info.name, "stale", 6);
    info.firstStream = 7;
    info.streamCount = 9;
    EXPECT_FALSE(DR_HasTheMediaFileAdded(project_, other.record, &info));
    EXPECT_EQ(info.name[0], '\0');
    EXPECT_EQ(info.firstStream, 7u);
    EXPECT_EQ(info.streamCount, 0u);
}

TEST_F(ApiMedia, CancelledImportAnswersSuccessAndFillsNothing) {
    Text clip(OnDriveC(clip_));
    DR_MediaFileInfo info{};
    std::memcpy(info.name, "kept", 5);
    info.streamCount = 5;
    EXPECT_EQ(DR_AddMediaFile(project_, clip.record, &info, CancelAtOnce, 0), 0);
    EXPECT_EQ(DR_GetLastError(), 0);
    EXPECT_STREQ(info.name, "kept");
    EXPECT_EQ(info.streamCount, 5u);
}

// A path that names no file the engine can look up is refused with what is wrong with it, each with
// its own code, before anything is imported.
TEST_F(ApiMedia, PathsThatNameNoFileSayWhy) {
    struct Case {
        const char* what;
        DR_String* record;
        int32_t code;
        const char* text;
    };
    const std::u16string outside = u"C:\\media\\\u4e2d\u6587.mpg"; // no ANSI (1252) characters
    DR_String* wide = DR_NewString(2, int32_t(outside.size()));
    std::memcpy(wide->data, outside.data(), outside.size() * sizeof(char16_t));
    Text linux(clip_.string()), relative("clip.mpg"), empty("");
    DR_String* noUnits = DR_NewString(0, 0);
    DR_String* otherKind = DR_NewString(3, 8);
    const Case cases[] = {
        {"a Linux path", linux.record, -16049, "Volume not found: the engine takes Windows paths"},
        {"a relative name", relative.record, -16049, "Volume not found: the engine takes Windows paths"},
        {"a name outside the code page", wide, -16022, "the name holds characters the ANSI code page lacks"},
        {"an empty text", empty.record, -16034, "No name for file"},
        {"a record of length 0", noUnits, -16034, "No name for file"},
        {"a record of a kind without text", otherKind, -16034, "No name for file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DR_MediaFileInfo info{};
        EXPECT_EQ(DR_AddMediaFile(project_, c.record, &info, nullptr, 0), c.code);
        EXPECT_NE(apitest::LastErrorText().find(c.text), std::string::npos) << apitest::LastErrorText();
        EXPECT_FALSE(DR_HasTheMediaFileAdded(project_, c.record, &info));
        EXPECT_EQ(DR_GetLastError(), c.code);
    }
    DR_FreeString(wide);
    DR_FreeString(noUnits);
    DR_FreeString(otherKind);
    EXPECT_EQ(ParvaneTestPaletteEntries(project_, false), 0);
}

TEST_F(ApiMedia, NullAndUnknownSelectorsFail) {
    DR_MediaFileInfo info{};
    EXPECT_EQ(DR_AddMediaFile(project_, nullptr, &info, nullptr, 0), -1);
    EXPECT_EQ(DR_AddMediaFile(nullptr, nullptr, nullptr, nullptr, 0), -1);
    EXPECT_FALSE(DR_HasTheMediaFileAdded(nullptr, nullptr, nullptr));
    DR_MediaStream unknown{};
    std::memcpy(unknown.name, "nosuch", 7);
    EXPECT_FALSE(DR_IsAudio(project_, unknown));
    EXPECT_NE(DR_GetLastError(), 0);
    DR_MediaStream unterminated;
    std::memset(&unterminated, 'z', sizeof unterminated);
    EXPECT_FALSE(DR_IsVideo(project_, unterminated));
    EXPECT_NE(DR_GetLastError(), 0);
}

} // namespace

namespace {

// A still picture (a 320x240 picture ffmpeg makes) is neither video nor audio. Line-21 data is taken
// by MPEG stills alone; an imported picture is a plain still and refuses it as audio does.
TEST_F(ApiMedia, StillPictureIsOnlyAStill) {
    const fs::path still = base_ / "still.bmp";
    const std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=320x240 -frames:v 1 "
                                "-threads 1 -bitexact '" +
                                still.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << "ffmpeg is required (scripts/packages.txt)";
    Text path(OnDriveC(still));
    DR_MediaFileInfo info{};
    ASSERT_EQ(DR_AddMediaFile(project_, path.record, &info, nullptr, 0), 0);
    ASSERT_EQ(info.streamCount, 1u);
    DR_MediaStream stream{};
    std::memcpy(stream.name, info.name, sizeof stream.name);
    stream.stream = info.firstStream;
    EXPECT_TRUE(DR_IsStill(project_, stream));
    EXPECT_FALSE(DR_IsVideo(project_, stream));
    EXPECT_FALSE(DR_IsAudio(project_, stream));
    Text caption("C:\\captions.scc"), none("");
    EXPECT_EQ(DR_SetLine21Data(project_, stream, 1, caption.record, 30, 0, none.record, 0), -19904);
    EXPECT_EQ(DR_SetLine21Data(project_, stream, 1, nullptr, 0, 0, nullptr, 0), -1); // no path records
}

// A stream whose palette element the user deleted gets one again when the file is looked up.
TEST_F(ApiMedia, LookingUpAFileRestoresItsDeletedPaletteElements) {
    Text clip(OnDriveC(clip_));
    DR_MediaFileInfo info{};
    ASSERT_EQ(DR_AddMediaFile(project_, clip.record, &info, nullptr, 0), 0);
    const int32_t listed = ParvaneTestPaletteEntries(project_, true);
    ASSERT_GT(listed, 0);
    ASSERT_EQ(ParvaneTestPaletteEntries(project_, false), 0);
    DR_MediaFileInfo again{};
    again.firstStream = 5;
    EXPECT_TRUE(DR_HasTheMediaFileAdded(project_, clip.record, &again));
    EXPECT_STREQ(again.name, info.name);
    EXPECT_EQ(again.firstStream, info.firstStream);
    EXPECT_EQ(again.streamCount, 2u);
    EXPECT_EQ(ParvaneTestPaletteEntries(project_, false), listed);
    // Found again, nothing is added twice.
    EXPECT_TRUE(DR_HasTheMediaFileAdded(project_, clip.record, &again));
    EXPECT_EQ(ParvaneTestPaletteEntries(project_, false), listed);
    // A movie can be made from it as before.
    DR_MediaStream video{};
    std::memcpy(video.name, info.name, sizeof video.name);
    for (video.stream = 0; video.stream < 2 && !DR_IsVideo(project_, video); ++video.stream) {
    }
    char movie[DR_MOVIE_NAME_SIZE] = {};
    EXPECT_EQ(DR_CreateMovie(project_, video, movie, nullptr, 0), 0);
}

// A file with a picture's name is what its bytes are: an MPEG program stream named .jpg imports as
// its video and audio; bytes that are neither picture nor stream are refused by the still
// decoders, naming the file.
TEST_F(ApiMedia, AStreamNamedAsAPictureImportsAsTheStreamItIs) {
    const fs::path named = base_ / "clip.jpg";
    fs::copy_file(clip_, named);
    Text path(OnDriveC(named));
    DR_MediaFileInfo info{};
    ASSERT_EQ(DR_AddMediaFile(project_, path.record, &info, nullptr, 0), 0) << apitest::LastErrorText();
    ASSERT_EQ(info.streamCount, 2u);
    DR_MediaStream first{};
    std::memcpy(first.name, info.name, sizeof first.name);
    first.stream = info.firstStream;
    DR_MediaStream second = first;
    second.stream = first.stream + 1;
    EXPECT_NE(DR_IsVideo(project_, first), DR_IsVideo(project_, second));
    EXPECT_FALSE(DR_IsStill(project_, first) || DR_IsStill(project_, second));

    const fs::path junk = base_ / "junk.jpg";
    std::ofstream(junk, std::ios::binary) << std::string(3000, '\x5A');
    Text junkPath(OnDriveC(junk));
    EXPECT_EQ(DR_AddMediaFile(project_, junkPath.record, &info, nullptr, 0), -47004);
    EXPECT_NE(
        apitest::LastErrorText().find("No still decoder available for this stream type. " + OnDriveC(junk)),
        std::string::npos)
        << apitest::LastErrorText();
}

// The palette check of a lookup reads the top elements of the palette only: streams that stand in a
// group alone (as a layered picture's do) get top elements of their own, once.
TEST_F(ApiMedia, ALookupLooksAtThePalettesTopElementsOnly) {
    Text clip(OnDriveC(clip_));
    DR_MediaFileInfo info{};
    ASSERT_EQ(DR_AddMediaFile(project_, clip.record, &info, nullptr, 0), 0);
    const int32_t streams = ParvaneTestGroupPaletteEntries(project_, "layers");
    ASSERT_GT(streams, 0);
    ASSERT_EQ(ParvaneTestPaletteEntries(project_, false), 1); // the group
    DR_MediaFileInfo again{};
    EXPECT_TRUE(DR_HasTheMediaFileAdded(project_, clip.record, &again));
    EXPECT_EQ(ParvaneTestPaletteEntries(project_, false), 1 + streams);
    EXPECT_TRUE(DR_HasTheMediaFileAdded(project_, clip.record, &again));
    EXPECT_EQ(ParvaneTestPaletteEntries(project_, false), 1 + streams);
}

} // namespace

namespace {

// Adds the files of `cases` (path, code, text) to a project of a fresh engine in `base`, after the
// clip `clip` cut at 300001 bytes and a text named .mpg are made there; every difference is printed
// on stderr. Answers the number of differences (2 when the media could not be made).
struct RefusedFile {
    fs::path file;
    int32_t code;
    std::string text;
};

int CheckRefusedFiles(const fs::path& base, const std::vector<RefusedFile>& cases) {
    int differences = 0;
    const auto differ = [&](const std::string& what, const std::string& got, const std::string& wanted) {
        if (got == wanted) return;
        std::fprintf(stderr, "%s: got [%s], wanted [%s]\n", what.c_str(), got.c_str(), wanted.c_str());
        ++differences;
    };
    const fs::path clip = base / "clip.mpg";
    if (!apitest::MakeDVDClip(clip, 4)) {
        std::fprintf(stderr, "ffmpeg is required (scripts/packages.txt)\n");
        return 2;
    }
    {
        std::ifstream whole(clip, std::ios::binary);
        const std::string bytes(streamrest::ReadRest(whole));
        if (bytes.size() <= 300001) return 2;
        std::ofstream(base / "cut.mpg", std::ios::binary).write(bytes.data(), 300001);
        std::ofstream(base / "notes.mpg") << "These are notes, not a movie.\n";
    }
    if (DR_Initialize() != 0) return 2;
    fs::create_directories(base / "projects");
    Text projectName("refused"), folder(OnDriveC(base / "projects"));
    DR_Project project = DR_NewDR(projectName.record, folder.record, 1, 0);
    for (const RefusedFile& row : cases) {
        Text path(OnDriveC(row.file));
        DR_MediaFileInfo info{};
        const std::string name = row.file.filename().string();
        differ(name + " answer", std::to_string(DR_AddMediaFile(project, path.record, &info, nullptr, 0)),
               std::to_string(row.code));
        differ(name + " last error", std::to_string(DR_GetLastError()), std::to_string(row.code));
        differ(name + " message", apitest::LastErrorText(), row.text);
        DR_MediaFileInfo found{};
        differ(name + " added", DR_HasTheMediaFileAdded(project, path.record, &found) ? "yes" : "no", "no");
    }
    // The whole clip is still taken.
    Text whole(OnDriveC(clip));
    DR_MediaFileInfo info{};
    differ("clip answer", std::to_string(DR_AddMediaFile(project, whole.record, &info, nullptr, 0)), "0");
    differ("clip streams", std::to_string(info.streamCount), "2");
    DR_DisposeProject(project);
    DR_Deinitialize();
    return differences;
}

// The cases in a fresh folder below /tmp, which goes again before the process exits: with 0 when
// every case matched.
[[noreturn]] void CheckRefusedFilesAndExit() {
    char pattern[] = "/tmp/corvane-api-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::_Exit(3);
    const fs::path base = pattern;
    // The named streams of the files the engine writes go with the folder.
    win32::SetStreamStoreFolder((base / "streams").string());
    const std::string intro = "Could not complete the last command because:  ";
    const std::vector<RefusedFile> cases = {
        {base / "cut.mpg", -20400,
         intro + "File is not valid MPEG: " + OnDriveC(base / "cut.mpg") +
             " (the file ends inside a packet: it is cut short) (DVDErr, -20400)"},
        {base / "notes.mpg", -19011,
         intro + "File is not valid MPEG: " + OnDriveC(base / "notes.mpg") +
             " (no MPEG stream found) (DVDErr, -19011)"},
        {base / "gone.mpg", -16019,
         intro + "File not found (FileErr, -16019) File: " + OnDriveC(base / "gone.mpg")},
    };
    const int differences = CheckRefusedFiles(base, cases);
    std::error_code ignored;
    fs::remove_all(base, ignored);
    std::exit(differences == 0 ? 0 : 1);
}

// A file the engine's MPEG parser refuses and no decoder of the set opens: the caller learns the
// parser's reason and the file, not that no decoder was found. The engine runs in a process of its
// own, as a host that has not initialised COM starts it: no decoder of the set then opens a file
// (a host with COM may have a decoder play the part of a cut file that is there).
TEST(ApiMediaRefusedDeathTest, ARefusedFileIsReportedByTheParsersReason) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CheckRefusedFilesAndExit(), ::testing::ExitedWithCode(0), "");
}

} // namespace
