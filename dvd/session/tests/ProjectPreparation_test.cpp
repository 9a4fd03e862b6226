// Project preparation: titles' audio trimmed to their video on access units of an ffmpeg-made MP2
// stream (ffprobe's packet times the judge) or by the overhang without data, media files found in
// the session files, and file-system results raised in their domain.
#include "dvd/session/streams/ProjectPreparation.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/files/FileError.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/SupportFiles.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/VolInfoEditor.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/image/ImageOptions.h"
#include "dvd/schemas/image/ImageSchemas.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/sessions/tests/GOPClipSupport.h"
#include "dvd/sessions/tests/SessionMgrTestSupport.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/formats/TreeText.h"
#include "outside/win32/Process.h"

namespace project_preparation_test {

using namespace ProjectPreparation;

class ProjectPreparationTest : public gopclip::MovieTest {
protected:
    void SetUp() override {
        MovieTest::SetUp();
        audio = movie.InsertTrackOfType(2, true);
    }
    void TearDown() override {
        audio = TrackEditor();
        MovieTest::TearDown();
    }
    // A video record without data playing `seconds` from 0.
    void Video(double seconds) {
        project->AddStream(
            {.id = 1, .classType = 0x10003, .tvSystem = 2, .duration = seconds, .partFile = ""});
        project->AddSegment(video, 1, 0.0, seconds);
    }
    // 90 s of MP2 at 44.1 kHz (frames of 1152 samples) imported; ffprobe's packet times from the
    // first in `units`; the stream's unique id.
    uint32_t Tone() {
        gopclip::Tone tone = gopclip::ImportTone(*project, (Host() / "proj" / "tone.mpg").string(),
                                                 "T:\\proj\\tone.mpg", 90.0, project->sfName);
        units = tone.units;
        return tone.id;
    }
    double LastUnitAtOrBefore(double seconds) const {
        double found = 0.0;
        for (double t : units)
            if (t <= seconds + 1e-9) found = t;
        return found;
    }

    TrackEditor audio;
    std::vector<double> units;
};

// The last segment ends with the video: on the access unit boundary where the video ends on one,
// else at the video's end inside the frame that plays then (the build keeps that frame whole).
TEST_F(ProjectPreparationTest, AudioPastTheVideoIsDeletedAndTheLastSegmentEndsWithTheVideo) {
    for (const double videoEnd : {60.0, 0.0}) {
        SCOPED_TRACE(videoEnd);
        if (videoEnd == 0.0) {
            // A video that ends on a frame boundary of the sound (ffprobe's times are rounded to 90 kHz
            // ticks, microseconds in its text): the segment ends on that boundary.
            ASSERT_GT(units.size(), 2000u);
            const double boundary = units[2000] - units[0];
            movie.GetVideoTrack().GetLastSegment().SetPgcRelativePlayTime(boundary);
            audio.GetLastSegment().SetPgcRelativePlayTime(90.0);
            TrimAudioToVideo(project->editor);
            EXPECT_NEAR(audio.GetSegmentAt(0).GetPgcRelativePlayTime(), boundary, 2e-5);
            continue;
        }
        Video(videoEnd);
        const uint32_t tone = Tone();
        ASSERT_NE(tone, 0u);
        ASSERT_GT(units.size(), 3000u);
        project->AddSegment(audio, tone, 0.0, 90.0);
        project->AddSegment(audio, tone, 70.0, 20.0);
        TrimAudioToVideo(project->editor);
        ASSERT_EQ(audio.GetSegmentCount(), 1u);
        // 60 s lies inside a frame of 1152 samples at 44.1 kHz: the segment ends at the video's end.
        ASSERT_LT(LastUnitAtOrBefore(60.0), 60.0 - 1e-4);
        EXPECT_DOUBLE_EQ(audio.GetSegmentAt(0).GetPgcRelativePlayTime(), 60.0);
    }
}

TEST_F(ProjectPreparationTest, WithoutDataTheOverhangIsCutAndSegmentsAfterTheVideoGo) {
    Video(40.0);
    project->AddStream({.id = 2, .classType = 0x30003, .tvSystem = 2, .duration = 90.0, .partFile = ""});
    project->AddSegment(audio, 2, 20.0, 30.0);
    TrackEditor second = movie.InsertTrackOfType(2, true);
    project->AddSegment(second, 2, 40.0, 5.0);
    project->AddSegment(second, 2, 45.0, 5.0);
    TrimAudioToVideo(project->editor);
    ASSERT_EQ(audio.GetSegmentCount(), 1u);
    EXPECT_DOUBLE_EQ(audio.GetSegmentAt(0).GetPgcRelativePlayTime(), 20.0);
    EXPECT_EQ(second.GetSegmentCount(), 0u);
}

TEST_F(ProjectPreparationTest, MediaFilesAreFoundAtTheirFirstSessionFile) {
    MakeClip();
    SFEditor other = project->editor.GetSessionFilesSet().AddNew();
    {
        BasicSessionFileMgr manager(project->editor, other.GetName());
        std::vector<DVDStream> streams;
        manager.GetSession().ImportFile(FileSpec("T:\\proj\\clip.m2v"), 6, 0, streams, Tickler());
    }
    std::string name = "untouched";
    uint32_t index = 99;
    uint32_t count = 99;
    ASSERT_TRUE(FindMediaFileInProject(project->editor, FileSpec("T:\\proj\\clip.m2v"), name, index, count));
    EXPECT_EQ(name, project->sfName);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(count, 1u);
    name = "untouched";
    EXPECT_FALSE(
        FindMediaFileInProject(project->editor, FileSpec("T:\\proj\\other.m2v"), name, index, count));
    EXPECT_EQ(name, "untouched");
    EXPECT_EQ(count, 0u);
    project->AddSegment(video, clip.id, 0.0, 1.0);
    SegmentEditor segment = video.GetSegmentAt(0);
    FileSpec data;
    EXPECT_EQ(GetSegmentDataFile(data, project->editor, segment).GetName(), "clip.m2v");
}

// Media keys cut names at 256 characters, but no path the file layer takes reaches that length: a path
// is at most 259 characters and the long-path form is refused. An over-long name is the file
// layer's error, never a match or a crash.
TEST_F(ProjectPreparationTest, MediaNamesLongerThanAPathAreTheFileLayersError) {
    project->AddStream(
        {.id = 3, .classType = 0x10001, .duration = 4.0, .partFile = std::string(240, 'n') + ".m2v"});
    std::string name = "untouched";
    uint32_t index = 99;
    uint32_t count = 99;
    EXPECT_TRUE(FindMediaFileInProject(
        project->editor, FileSpec("T:\\proj\\" + std::string(240, 'n') + ".m2v"), name, index, count));
    EXPECT_EQ(name, project->sfName);
    for (const std::string& path : {"T:\\proj\\" + std::string(256, 'n') + "A.m2v",
                                    "\\\\?\\T:\\proj\\" + std::string(256, 'n') + "A.m2v"}) {
        SCOPED_TRACE(path.size());
        EXPECT_EQ(mgrtest::Outcome(
                      [&] { FindMediaFileInProject(project->editor, FileSpec(path), name, index, count); }),
                  path[1] == ':' ? "KV_X MFer 206" : "KV_X MFer -16074");
    }
}

TEST(FileSystemResults, ZeroReturnsAndOtherCodesRaiseInTheFileDomain) {
    EXPECT_NO_THROW(ThrowIfFileSystemError(0));
    EXPECT_EQ(mgrtest::Outcome([] { ThrowIfFileSystemError(-16019); }), "KV_X MFer -16019");
}

} // namespace project_preparation_test

namespace project_preparation_test {

class ApplicationFoldersTest : public mgrtest::SessionMgrTest {
protected:
    void SetUp() override {
        SessionMgrTest::SetUp();
        MakeHostFile("app/prog.exe", "program");
        win32::SetHostProgramPathForTesting("T:\\app\\prog.exe");
        // The engine keeps the program's place once asked: forget what an earlier test left.
        ReleaseAppSpec();
    }
    void TearDown() override {
        win32::SetHostProgramPathForTesting("");
        ReleaseAppSpec();
        SessionMgrTest::TearDown();
    }
    std::string ScriptText() {
        std::ostringstream out;
        out << *project->editor.GetImageScript().GetNode();
        return out.str();
    }
};

TEST_F(ApplicationFoldersTest, FolderZeroIsTheAuthoringScriptAndTakesTheResourcesFolderWhenPresent) {
    for (bool resources : {false, true}) {
        SCOPED_TRACE(resources);
        if (resources) MakeHostFile("app/TesmarResources/readme.txt", "resources");
        SetApplicationNameAndFolders(project->editor, "Host");
        EXPECT_EQ(project->editor.GetVolInfo().GetApplication_name(), "Host");
        Image::ImageScript script = project->editor.GetImageScript();
        Image::ImageSource source;
        script.GetSource(source);
        Image::ImageFolders folders;
        source.GetFolders(folders);
        EXPECT_EQ(folders.GetCount(), 5u);
        Image::FileDescriptor folder = folders.GetAt(0);
        EXPECT_TRUE(folder.GetIsAuthoringScript());
        EXPECT_EQ(static_cast<uint32_t>(folder.GetIncludeAs()), 2u);
        const std::string text = ScriptText();
        EXPECT_EQ(text.find("include_as = 2") != std::string::npos, true) << text;
        EXPECT_EQ(text.find("click_me_application = \"Host\"") != std::string::npos, resources);
        EXPECT_EQ(text.find("TesmarResources") != std::string::npos, resources);
        Image::ImageOptions options;
        script.GetOptions(options);
        EXPECT_EQ(options.GetApplicationName() == "Host", resources) << options.GetApplicationName();
    }
}

} // namespace project_preparation_test
