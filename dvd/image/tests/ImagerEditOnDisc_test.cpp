// The imager's edit-on-disc steps over a simulated recorder holding a UDF disc: the sinks that may
// edit, the disc's files the project uses entered before planning, the moves off the disc after
// planning and the second plan of a disc that must be defragmented.
#include "dvd/image/Imager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "dvd/build/BuildErrors.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/image/formatters/DVDFormatter.h"
#include "dvd/image/tests/ImagerScriptDoc.h"
#include "dvd/image/tests/RecorderTargetTest.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/operations/compilation/FileMovers.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/platform/io/Status.h"
#include "dvd/schemas/image/DeviceInfo.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/image/ImageOptions.h"
#include "dvd/schemas/image/ImageSchemas.h"
#include "dvd/schemas/image/ImageSink.h"
#include "dvd/tree/AVTree.h"
#include "outside/qorvel/Simulator.h"
#include "outside/win32/files/Drives.h"

namespace {

// The project uses the disc's first title VOB, through the drive the disc is mounted as.
constexpr const char* kEditProject =
    "DR = { sessionFiles = { Asf = { SFType = 0; session = { CurrentVersion = 6; StreamFileArray = [ "
    "s = { StreamInfo = { UniqueID = 1 }; SystemStreamParts = [ p = { File = { version = 2; "
    "Path = \"E:\\\\VIDEO_TS\\\\VTS_01_1.VOB\" } } ] } ] } } } }";
constexpr const char* kEditUsedVob = "E:\\VIDEO_TS\\VTS_01_1.VOB";

// What the formatter was asked and saw.
struct EditRecord {
    int defragments = 0; // plans that end in "must defragment" before one succeeds
    std::string keepAs;  // a name the plan keeps the used VOB under (skipped extent)
    std::vector<uint32_t> rootEntriesAtPlan;
    std::string basePath;
    DREditorMacros::PathSet collected;
    DREditor project;
};

// The DVD formatter's editable-disc slots over a plan that only marks what a layout would.
class EditFormatter final : public Image::DVDFormatter {
public:
    explicit EditFormatter(EditRecord* record) : Image::DVDFormatter(nullptr), record_(record) {}
    void PrepareVolume(DREditor& project, Image::ImageSink&, Image::FileDescriptor& folder) override {
        Image::DirEntry root;
        folder.GetDirEntry(root);
        record_->rootEntriesAtPlan.push_back(root.GetEntries().GetChildCount());
        record_->project = project;
        Image::DirEntry videoTS;
        Image::DirEntry used;
        if (!record_->keepAs.empty() && root.LookupEntry("VIDEO_TS", videoTS, true) &&
            videoTS.LookupEntry("VTS_01_1.VOB", used, true)) {
            used.SetName(record_->keepAs);
            used.SetSkipExtent(true);
        }
        if (record_->defragments > 0) {
            --record_->defragments;
            throw EditDisc::errMustDefragmentThisDisc();
        }
        // The written volume's folder, as the layout enters it.
        root.SetIsDirectory(true);
        if (!root.LookupEntry("VIDEO_TS", videoTS, true)) {
            videoTS = root.GetEntries().Append();
            videoTS.SetName("VIDEO_TS");
            videoTS.SetIsDirectory(true);
        }
        Image::DirEntry manager;
        if (!videoTS.LookupEntry("VIDEO_TS.IFO", manager, true)) {
            manager = videoTS.GetEntries().Append();
            manager.SetName("VIDEO_TS.IFO");
            manager.SetSectors(1);
            manager.SetSectorSize(2048);
        }
    }
    void CollectSources(Image::FileDescriptor& folder, const FileSpec& volumeRoot,
                        const std::string& basePath, DREditorMacros::DRCollector* collector) override {
        record_->basePath = basePath;
        record_->collected = collector->GetPaths();
        Image::DVDFormatter::CollectSources(folder, volumeRoot, basePath, collector);
    }
    void CompletePlan() override {}
    void SetImageAdditions(Image::ImageAdditions&) override {}

private:
    EditRecord* record_;
};

class EditImager final : public Image::image {
public:
    EditImager(const Image::ImageScript& script, TesmarStatus* status, EditRecord* record)
        : Image::image(script, status), record_(record) {}

protected:
    std::unique_ptr<Image::Formatter> CreateFormatter(uint32_t) override {
        return std::make_unique<EditFormatter>(record_);
    }

private:
    EditRecord* record_;
};

// A recorder at target 1 whose disc (a UDF image genisoimage made of the host folder "disc") is
// mounted as drive E:, and the running project P:\work\proj\p.dr that uses one of its VOBs.
class ImagerEditOnDisc : public recordertest::RecorderTargetTest {
protected:
    void SetUp() override {
        recordertest::RecorderTargetTest::SetUp();
        std::filesystem::create_directories(top_ / "disc" / "VIDEO_TS");
        std::filesystem::create_directories(top_ / "work" / "proj");
        std::ofstream(top_ / "disc" / "VIDEO_TS" / "VTS_01_1.VOB") << std::string(4096, 'a');
        std::ofstream(top_ / "disc" / "VIDEO_TS" / "VTS_02_1.VOB") << std::string(2048, 'b');
        std::ofstream(top_ / "disc" / "VIDEO_TS" / "VIDEO_TS.IFO") << std::string(2048, 'i');
        std::ofstream(top_ / "work" / "proj" / "p.dr") << "project";
        win32::DriveConfig drive;
        drive.hostFolder = (top_ / "disc").string();
        drive.driveType = win32::kDriveCdrom;
        drive.fileSystemName = "UDF";
        ASSERT_TRUE(win32::MapDrive('E', drive));
        ASSERT_TRUE(outsidetool::OnPath("genisoimage")) << "genisoimage is missing (scripts/packages.txt)";
        const std::string image = (top_ / "disc.iso").string();
        int status = -1;
        const std::string made = outsidetool::Run("genisoimage -quiet -udf -V DISC -o '" + image + "' '" +
                                                      (top_ / "disc").string() + "' 2>&1",
                                                  &status);
        ASSERT_EQ(status, 0) << made;
        qorvel::RecorderConfig config = recordertest::BlankDvdR();
        config.sequential = false;
        config.imagePath = image;
        ASSERT_GT(qorvel::AddRecorder(0, 1, config), 0);

        roottest::EnsurePrototypes();
        projectTree = roottest::ParseTree(kEditProject);
        ASSERT_TRUE(projectTree);
        running = DREditor(projectTree->AsMultiNode(), AVUndoAccessor());
        running.BindSchema(10);
        running.SetProjectFile(FileSpec("P:\\work\\proj\\p.dr"));
        script = running.GetImageScript();
        folder = imagertest::AppendProjectFolder(script);
        imagertest::AimAtEditableRecorder(script, 1, "E:");
    }
    void TearDown() override {
        win32::UnmapDrive('E');
        recordertest::RecorderTargetTest::TearDown();
    }
    void SetMode(uint32_t mode) {
        Image::ImageOptions options;
        script.GetOptions(options);
        options.SetEditOnDisk(static_cast<Image::edit_on_disk>(mode));
    }
    Image::DeviceInfo Device() {
        Image::ImageSink sink;
        script.GetSink(sink);
        Image::DeviceInfo device;
        sink.GetDevice(device);
        return device;
    }
    // The folder's VIDEO_TS entry of the given name.
    bool FolderEntry(const std::string& name, Image::DirEntry& out) {
        Image::DirEntry root;
        folder.GetDirEntry(root);
        Image::DirEntry videoTS;
        return root.LookupEntry("VIDEO_TS", videoTS, true) && videoTS.LookupEntry(name, out, true);
    }
    // The files the planned project uses now.
    static DREditorMacros::PathSet Uses(DREditor project) {
        DREditorMacros::PathSet paths;
        DREditorMacros::DRCollector collector(paths);
        collector.ApplyToProject(project, true);
        return paths;
    }

    NodePtr projectTree;
    DREditor running;
    Image::ImageScript script;
    Image::FileDescriptor folder; // the project's
    TesmarStatus status;
    EditRecord record;
};

TEST_F(ImagerEditOnDisc, OnlyADeviceThatSupportsEditingMayEditItsDisc) {
    const struct {
        bool pathSink;
        bool supports;
    } rows[] = {{true, true}, {false, false}};
    for (const auto& row : rows) {
        SetMode(1);
        Image::ImageSink sink;
        script.GetSink(sink).SetPathName(row.pathSink ? "P:\\out.iso" : "");
        Device().SetSupportsEditOnDisk(row.supports);
        EditImager imager(script, &status, &record);
        EXPECT_EQ(filespectest::RaisedBy([&] { imager.Prepare(); }), "KV_X DVer -19024") << row.pathSink;
        EXPECT_TRUE(record.rootEntriesAtPlan.empty()); // refused before planning
    }
}

TEST_F(ImagerEditOnDisc, TheDiscsVOBsTheProjectUsesAreEnteredAndKeptWhereTheyAre) {
    SetMode(2);
    record.keepAs = "VTS_01_1.VOB"; // the plan keeps it under its own name
    EditImager imager(script, &status, &record);
    imager.Prepare();
    EXPECT_EQ(record.basePath, "E:");
    EXPECT_EQ(record.collected.count(FileSpec(kEditUsedVob).GetPath()), 1u);
    EXPECT_TRUE(Device().GetDontEjectOnCompletion());
    Image::DirEntry used;
    ASSERT_TRUE(FolderEntry("VTS_01_1.VOB", used));
    EXPECT_TRUE(used.GetExistsOnTarget());
    EXPECT_EQ(used.GetSectors(), 2u);
    EXPECT_NE(used.GetExtent(), 0u);
    Image::DirEntry unused;
    EXPECT_FALSE(FolderEntry("VTS_02_1.VOB", unused)); // the project no longer uses it
    // Only VOB files are taken from the disc: its IFO is the plan's own.
    ASSERT_TRUE(FolderEntry("VIDEO_TS.IFO", unused));
    EXPECT_FALSE(unused.GetExistsOnTarget());
    // Kept in place: nothing copied, the reference unchanged.
    EXPECT_FALSE(std::filesystem::exists(top_ / "work" / "Sources"));
    EXPECT_EQ(Uses(record.project).count(FileSpec(kEditUsedVob).GetPath()), 1u);
}

TEST_F(ImagerEditOnDisc, FilesThePlanRewritesAreCopiedIntoSourcesAndTheProjectFollowsThem) {
    SetMode(1);
    EditImager imager(script, &status, &record);
    imager.Prepare();
    const std::filesystem::path copy = top_ / "work" / "Sources" / "VIDEO_TS" / "VTS_01_1.VOB";
    ASSERT_TRUE(std::filesystem::exists(copy));
    EXPECT_EQ(std::filesystem::file_size(copy), 4096u);
    const DREditorMacros::PathSet uses = Uses(record.project);
    EXPECT_EQ(uses.count(FileSpec("P:\\work\\Sources\\VIDEO_TS\\VTS_01_1.VOB").GetPath()), 1u);
    EXPECT_EQ(uses.count(FileSpec(kEditUsedVob).GetPath()), 0u);
    // The running project keeps its own reference: only the planned copy follows.
    EXPECT_EQ(Uses(running).count(FileSpec(kEditUsedVob).GetPath()), 1u);
}

TEST_F(ImagerEditOnDisc, ADiscThatMustBeDefragmentedIsPlannedOnceMoreFromTheCopies) {
    const struct {
        int defragments;
        const char* raised;
    } rows[] = {{1, "no error"}, {2, "KV_X DVer -31202"}};
    for (const auto& row : rows) {
        std::filesystem::remove_all(top_ / "work" / "Sources");
        SetMode(1);
        record = EditRecord();
        record.defragments = row.defragments;
        EditImager imager(script, &status, &record);
        EXPECT_EQ(filespectest::RaisedBy([&] { imager.Prepare(); }), row.raised) << row.defragments;
        // The first plan saw the disc's VOB entered; the second an empty folder tree.
        ASSERT_EQ(record.rootEntriesAtPlan.size(), 2u);
        EXPECT_EQ(record.rootEntriesAtPlan[0], 1u);
        EXPECT_EQ(record.rootEntriesAtPlan[1], 0u);
        EXPECT_TRUE(std::filesystem::exists(top_ / "work" / "Sources" / "VIDEO_TS" / "VTS_01_1.VOB"));
        EXPECT_EQ(Uses(record.project).count(FileSpec("P:\\work\\Sources\\VIDEO_TS\\VTS_01_1.VOB").GetPath()),
                  1u);
    }
}

TEST_F(ImagerEditOnDisc, AFileKeptUnderANewNameIsRenamedInPlaceAndAFailedBuildPointsBackToIt) {
    SetMode(2);
    record.keepAs = "VTS_03_1.VOB"; // the plan keeps the used VOB where it lies, under a new name
    EditImager imager(script, &status, &record);
    imager.Prepare();
    // Renamed on the new disc only: nothing copied, the planned project names the new name.
    EXPECT_FALSE(std::filesystem::exists(top_ / "work" / "Sources"));
    EXPECT_FALSE(std::filesystem::exists(top_ / "disc" / "VIDEO_TS" / "VTS_03_1.VOB"));
    EXPECT_EQ(Uses(record.project).count(FileSpec(kEditUsedVob).GetPath()), 0u);
    // The build fails before writing: the disc still holds the file under its old name.
    imager.Abort();
    EXPECT_EQ(Uses(record.project).count(FileSpec(kEditUsedVob).GetPath()), 1u);
}

TEST_F(ImagerEditOnDisc, ADiscThatCannotBeMountedNamesTheDrive) {
    SetMode(1);
    // A blank disc: no volume to mount.
    qorvel::LoadBlankMedium(0, 1, (top_ / "blank.iso").string());
    EditImager imager(script, &status, &record);
    const std::string raised = filespectest::RaisedBy([&] { imager.Prepare(); });
    EXPECT_EQ(raised.substr(0, 10), "FileError ") << raised;
    EXPECT_NE(raised.find("[E:]"), std::string::npos) << raised;
}

} // namespace
