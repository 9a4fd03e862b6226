// The build driver over a project without titles built into a folder on drive T:: the user's project
// saved (unless a temporary copy) and left without what the build copy got, the volume folders
// written, the last progress 1.0; a cancel while the imager runs returns normally.
#include "dvd/operations/BuildDriver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/RemoteCommandEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/VolInfoEditor.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/operations/PGCSizeEstimate.h"
#include "dvd/operations/Tickler.h"
#include "dvd/platform/system/tests/OutsideTools.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/image/ImageSink.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/session/CommandLinks.h"
#include "dvd/session/NavLayout.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/sessions/SessionFileBuildHook.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/undo/AVUndoAccessor.h"

namespace {

// Records what the build reports; cancels at the first progress value past `cancelAbove`.
class BuildProgress : public TickleImplBase {
public:
    void Refresh() override {}
    void Progress(double value) override {
        values.push_back(value);
        if (value > cancelAbove) SetCancelled();
    }
    void SetStatusText(const std::string& text) override { texts.push_back(text); }
    std::vector<double> values;
    std::vector<std::string> texts;
    double cancelAbove = 2.0;
};

class BuildDriverTest : public filespectest::FileSpecDrive {
protected:
    void SetUp() override {
        FileSpecDrive::SetUp();
        roottest::EnsurePrototypes();
        Image::RegisterDirEntryPrototypes();
        std::filesystem::create_directory(Host() / "work");
        root_ = roottest::ReadProject("DR = { }");
        project_ = DREditor(root_->AsMultiNode(), AVUndoAccessor());
        ToDoEditor(project_.GetToDoNode()).SetHasBeenChecked(true);
        project_.SetProjectFile(FileSpec("T:\\work\\p.dr"));
        project_.SetTemporaryCopy(false);
        project_.GetVolInfo().SetDisk_name(u"DISC");
        Image::ImageScript script = project_.GetImageScript();
        Image::ImageSource source;
        script.GetSource(source);
        Image::FileDescriptor folder;
        source.GetAuthoringScriptFolder(folder);
        folder.SetIsAuthoringScript(true);
        folder.SetIncludeAs(static_cast<Image::as_inclusions>(0));
        Image::ImageSink sink;
        script.GetSink(sink);
        sink.SetIsFolder(true);
        sink.SetPathName("T:\\out");
        // A root key the build copy loses (there is no menu); the user's project keeps it.
        CommandEditor command = project_.GetRemoteCommand().GetRootCommandArray().Append();
        CommandLinks::MakeDefaultLink(command);
    }
    void TearDown() override {
        project_ = DREditor();
        root_ = NodePtr();
        FileSpecDrive::TearDown();
    }
    // A title of ten seconds of NTSC DVD video and AC-3 audio made by ffmpeg, chapters at 0 and 5 s,
    // and a first play that jumps to it.
    void AddTitle(const std::string& aspect = "4:3") {
        InstallSessionFileMgrBuildHook();
        NavLayout::InstallNavLayoutBuildHooks();
        ASSERT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is required (scripts/packages.txt)";
        int status = 0;
        const std::string out = (Host() / "work" / "clip.mpg").string();
        const std::string log = outsidetool::Run(
            "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=720x480:rate=30000/1001 -f lavfi -i "
            "sine=sample_rate=48000 -t 10 -threads 1 -target ntsc-dvd -aspect " +
                aspect + " -slices 1 -bitexact '" + out + "' 2>&1",
            &status);
        ASSERT_EQ(status, 0) << log;
        SFEditor entry = project_.GetSessionFilesSet().AddNew();
        const std::string name = entry.GetName();
        std::vector<DVDStream> made;
        {
            BasicSessionFileMgr manager(project_, name);
            manager.GetSession().ImportFile(FileSpec("T:\\work\\clip.mpg"), 6, 0, made, Tickler());
        }
        ASSERT_EQ(made.size(), 2u);
        const double seconds = made[0].GetStreamInfo().GetDuration();
        PGCEditor title;
        project_.AddPGC(title);
        title.SetUserPlayTime(seconds);
        for (int32_t type : {1, 2}) {
            const DVDStream& stream = made[type - 1];
            SegmentEditor segment = title.InsertTrackOfType(type, true).AppendSegment();
            segment.GetStreamRef().SetSFRef(name);
            segment.GetStreamRef().SetStreamID(stream.GetUniqueID());
            segment.SetStreamClassType(stream.GetStreamInfo().GetStreamClassType());
            segment.SetPgcRelativePlayTime(seconds);
        }
        NavLayout::PlaceTitleInOwnTitleSet(project_, title);
        EntryPointEditor chapter = title.InsertEntryPointAtTime(5.0);
        chapter.SetPgcRelativeTime(5.0);
        chapter.SetIsPTT(true);
        chapter.SetBPointType("PGENTRY");
        PGCEditor firstPlay;
        project_.AddPGC(firstPlay);
        NavLayout::PlacePGC(project_, firstPlay, 1, true, "", 0, 0, 0, true);
        CommandArray commands = firstPlay.GetPreCommandArray();
        CommandEditor jump = CommandLinks::InsertCommandAt(commands, 0);
        CommandLinks::SetLinkToPGC(jump, title);
    }
    NodePtr root_;
    DREditor project_;
};

TEST_F(BuildDriverTest, AProjectIsSavedAndBuiltFromItsCopy) {
    AddTitle();
    if (HasFatalFailure()) return;
    BuildProgress progress;
    BuildDriver::Build(project_, Tickler(&progress));
    EXPECT_TRUE(std::filesystem::is_regular_file(Host() / "work" / "p.dr"));
    EXPECT_TRUE(std::filesystem::is_directory(Host() / "out" / "DISC" / "VIDEO_TS"));
    ASSERT_FALSE(progress.values.empty());
    EXPECT_EQ(progress.values.back(), 1.0);
    ASSERT_FALSE(progress.texts.empty());
    EXPECT_EQ(progress.texts.front(), "Building Menus...");
    EXPECT_EQ(project_.GetRemoteCommand().GetRootCommandArray().GetCount(), 1u);
    EXPECT_FALSE(project_.IsModified());
    EXPECT_EQ(project_.GetSessionFileMgrCache(), nullptr);
    // Nothing needed re-encoding; the title's estimate lies within 5 % of its VOB files; each IFO
    // equals its backup.
    EXPECT_FALSE(std::filesystem::exists(Host() / "work" / "Transcodes"));
    const std::filesystem::path videoTS = Host() / "out" / "DISC" / "VIDEO_TS";
    uint64_t vobBytes = 0;
    for (const auto& file : std::filesystem::directory_iterator(videoTS)) {
        const std::string name = file.path().filename().string();
        if (name.rfind("VTS_01_", 0) == 0 && name.size() == 12 && name.substr(8) == ".VOB" && name[7] != '0')
            vobBytes += std::filesystem::file_size(file.path());
    }
    PGCEditor title = project_.GetPGCArray().GetAt(0);
    const double estimate = double(PGCSizeEstimate::EstimatePGCSectors(title)) * 2048.0;
    ASSERT_GT(vobBytes, 0u);
    EXPECT_NEAR(estimate / double(vobBytes), 1.0, 0.05)
        << estimate << " estimated, " << vobBytes << " written";
    for (const char* stem : {"VIDEO_TS", "VTS_01_0"}) {
        std::ifstream ifo(videoTS / (std::string(stem) + ".IFO"), std::ios::binary);
        std::ifstream bup(videoTS / (std::string(stem) + ".BUP"), std::ios::binary);
        const std::string a((std::istreambuf_iterator<char>(ifo)), std::istreambuf_iterator<char>());
        const std::string b((std::istreambuf_iterator<char>(bup)), std::istreambuf_iterator<char>());
        EXPECT_FALSE(a.empty()) << stem;
        EXPECT_EQ(a, b) << stem;
    }
    // A player's view of the folder: one title of two chapters with AC-3 audio at 48 kHz.
    ASSERT_TRUE(outsidetool::InUsrBin("lsdvd")) << "lsdvd is required (scripts/packages.txt)";
    const std::string listing =
        outsidetool::Run("lsdvd -a -c '" + (Host() / "out" / "DISC").string() + "' 2>/dev/null");
    EXPECT_NE(listing.find("Title: 01"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("Title: 02"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Chapters: 02"), std::string::npos) << listing;
    EXPECT_NE(listing.find("ac3"), std::string::npos) << listing;
    EXPECT_NE(listing.find("48000"), std::string::npos) << listing;
}

TEST_F(BuildDriverTest, ATemporaryCopyIsBuiltWithoutBeingSaved) {
    AddTitle();
    if (HasFatalFailure()) return;
    project_.SetTemporaryCopy(true);
    BuildProgress progress;
    BuildDriver::Build(project_, Tickler(&progress));
    EXPECT_FALSE(std::filesystem::exists(Host() / "work" / "p.dr"));
    EXPECT_TRUE(std::filesystem::is_directory(Host() / "out" / "DISC" / "VIDEO_TS"));
}

TEST_F(BuildDriverTest, ACancelWhileImagingReturnsNormally) {
    AddTitle();
    if (HasFatalFailure()) return;
    BuildProgress progress;
    progress.cancelAbove = -1.0; // the first value the imager reports
    EXPECT_NO_THROW(BuildDriver::Build(project_, Tickler(&progress)));
    EXPECT_TRUE(progress.values.empty() || progress.values.back() != 1.0);
}

// A source the disc cannot carry (square pixels of 720 x 480: a 3:2 picture) stops the build in the
// transcode pass; the failure reaches the caller unchanged, and the user's project keeps its form.
TEST_F(BuildDriverTest, AFailureThatIsNoCancelReachesTheCaller) {
    AddTitle("3:2");
    if (HasFatalFailure()) return;
    BuildProgress progress;
    try {
        BuildDriver::Build(project_, Tickler(&progress));
        FAIL() << "the build passed";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetError(), -26558);
        EXPECT_EQ(error.GetDomain(), kDomainDVD);
    }
    EXPECT_EQ(project_.GetRemoteCommand().GetRootCommandArray().GetCount(), 1u);
}

} // namespace
