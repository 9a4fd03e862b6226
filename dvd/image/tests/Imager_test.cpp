// The imager: copies of an image file to a path sink and to the dummy target, the copy rules, the
// automation switches, and the one project an image builds.
#include "dvd/image/Imager.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/files/FileRef.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/files/tests/TestSupport.h"
#include "dvd/image/FileCache.h"
#include "dvd/image/ImageServices.h"
#include "dvd/image/formatters/Formatter.h"
#include "dvd/image/targets/DummyTarget.h"
#include "dvd/image/targets/PhysicalTarget.h"
#include "dvd/image/tests/ImagerScriptDoc.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/VolInfoEditor.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/platform/io/Status.h"
#include "dvd/platform/io/ThreadedStreams.h"
#include "dvd/schemas/image/ImageInfoEditors.h"
#include "dvd/schemas/image/ImageOptions.h"
#include "dvd/session/streams/ProjectFiles.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/TesmarMessage.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32/Process.h"
#include "outside/win32/files/Files.h"

namespace {

using filespectest::RaisedBy;

std::string ImagerPattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 31 + i / 2048 + 3);
    return bytes;
}

// Counts the passes (the "Preroll" messages) and records every message.
class PassStatus final : public TesmarStatus {
public:
    void SetMessageText(const std::string& text) override {
        texts.push_back(text);
        if (text == "Preroll") ++passes;
        TesmarStatus::SetMessageText(text);
    }
    std::vector<std::string> texts;
    int passes = 0;
};

// An imager whose wait for a new disc is recorded.
class PromptingImager final : public Image::image {
public:
    using Image::image::image;
    std::vector<std::string> prompts;

protected:
    void WaitForNextMedium(const TesmarMessage& prompt) override {
        prompts.push_back(prompt.GetDefaultText());
    }
};

class ImagerDrive : public filespectest::FileSpecDrive {
protected:
    void SetUp() override {
        FileSpecDrive::SetUp();
        win32::ResetMessageBoxes();
        testsupport::SetUpHostProgram(Host());
    }
    void TearDown() override {
        testsupport::TearDownHostProgram();
        win32::ResetMessageBoxes();
        AutomatedTestMode = false;
        FileSpecDrive::TearDown();
    }
    // The script copies the image file T:\in.iso of `bytes` bytes, `length` of them, in units.
    void UseImageFile(size_t bytes, uint64_t length, uint32_t unit = 2048) {
        MakeHostFile("in.iso", ImagerPattern(bytes));
        Image::ImageSource source;
        doc.Script().GetSource(source);
        FileRef(source.GetFileNode()).SetFromPath("T:\\in.iso", FileSpec());
        Image::ImageInfo info;
        doc.Script().GetInfo(info);
        info.SetTransferByteCount(length);
        info.SetSectorSize(unit);
    }
    std::string HostBytes(const std::string& name) const {
        std::ifstream in(Host() / name, std::ios::binary);
        return std::string(streamrest::ReadRest(in));
    }
    // One whole build as the engine runs it.
    static void RunBuild(Image::image& imager) {
        imager.Prepare();
        imager.Build();
        imager.Finish();
        imager.set_exclusive_access(false);
    }

    imagertest::ScriptDoc doc;
    PassStatus status;
};

TEST_F(ImagerDrive, APathSinkGetsOneCopyOfTheImageFileWhateverCopiesSays) {
    const struct {
        size_t fileBytes;
        uint64_t length;
        uint32_t unit;
    } rows[] = {
        {3 * 0x140000 + 4096, 3 * 0x140000 + 4096, 2048}, // several rounds of the copy
        {10000, 2054 * 4 + 100, 2054},                    // a last partial unit, written as read
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.length);
        imagertest::ScriptDoc fresh;
        doc.root = fresh.root;
        UseImageFile(row.fileBytes, row.length, row.unit);
        Image::ImageSink sink = doc.Sink();
        sink.SetPathName("T:\\out.iso");
        sink.SetCopies(3);
        PassStatus passStatus;
        {
            PromptingImager imager(doc.Script(), &passStatus);
            RunBuild(imager);
            EXPECT_TRUE(imager.prompts.empty());
        }
        EXPECT_EQ(passStatus.passes, 1);
        EXPECT_EQ(HostBytes("out.iso"), ImagerPattern(row.fileBytes).substr(0, row.length));
        EXPECT_EQ(passStatus.texts.back(), "Build completed successfully. Cleaning up.");
    }
}

// An image file copied to a path goes through the host kernel, none of it through WriteFile; where the
// host cannot copy between the two files (another file system, one without the copy) the buffer
// carries it. Either way the path holds the transfer's bytes of the file, a last partial unit too.
TEST_F(ImagerDrive, AnImageFileReachesAPathThroughTheKernelOrTheBuffer) {
    const struct {
        int refusal; // the kernel's answer forced on its copy; 0 for its own
        size_t fileBytes;
        uint64_t length;
        uint32_t unit;
    } rows[] = {
        {0, 3 * 0x140000 + 4096, 3 * 0x140000 + 4096, 2048},
        {0, 10000, 2054 * 4 + 100, 2054},
        {EXDEV, 3 * 0x140000 + 4096, 3 * 0x140000 + 4096, 2048},
        {EOPNOTSUPP, 10000, 2054 * 4 + 100, 2054},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.refusal << " " << row.length);
        imagertest::ScriptDoc fresh;
        doc.root = fresh.root;
        UseImageFile(row.fileBytes, row.length, row.unit);
        doc.Sink().SetPathName("T:\\out.iso");
        win32::SetKernelCopyFailureForTesting(row.refusal, 0);
        const uint64_t before = win32::WriteFileCallsForTesting().bytes;
        {
            Image::image imager(doc.Script(), &status);
            RunBuild(imager);
        }
        win32::SetKernelCopyFailureForTesting(0, 0);
        const uint64_t written = win32::WriteFileCallsForTesting().bytes - before;
        if (row.refusal == 0) {
            EXPECT_EQ(written, 0u);
        } else {
            EXPECT_GE(written, row.length);
        }
        EXPECT_EQ(HostBytes("out.iso"), ImagerPattern(row.fileBytes).substr(0, row.length));
    }
}

TEST_F(ImagerDrive, AnImageFileShorterThanTheTransferFailsBeforeWriting) {
    UseImageFile(4096, 8192);
    doc.Sink().SetPathName("T:\\out.iso");
    Image::image imager(doc.Script(), &status);
    imager.Prepare();
    imager.Build();
    EXPECT_EQ(RaisedBy([&] { imager.Finish(); }), "KV_X DVer -19024");
    imager.Abort();
    // Not one byte of the image reached the file, and the failed build leaves no file of the image's
    // length that would pass for one: it is cut to nothing.
    EXPECT_EQ(HostBytes("out.iso"), std::string());
}

TEST_F(ImagerDrive, APhysicalSinkWrapsItsTargetAndRefusesOtherSectorSizes) {
    UseImageFile(4096, 4096, 2054);
    Image::ImageSink sink = doc.Sink();
    sink.SetPathName("T:\\out.iso");
    sink.SetIsPhysical(true);
    Image::image imager(doc.Script(), &status);
    imager.Prepare();
    EXPECT_EQ(RaisedBy([&] { imager.Build(); }), "KV_X DVer 8938000");
    ASSERT_NE(dynamic_cast<PhysicalTarget*>(imager.GetTarget()), nullptr);
}

class ImagerDummy : public ImagerDrive {
protected:
    void SetUp() override {
        ImagerDrive::SetUp();
        MakeHostFile("app/build_to_dummy_target", "");
        UseImageFile(8192, 8192);
    }
    // Passes and prompts of one build with the device's copies and test option.
    std::pair<int, std::vector<std::string>> Run(uint32_t copies, uint32_t intest) {
        Image::ImageSink sink = doc.Sink();
        sink.SetCopies(copies);
        doc.Device().SetIntest(static_cast<Image::testOptions>(intest));
        PassStatus passStatus;
        PromptingImager imager(doc.Script(), &passStatus);
        RunBuild(imager);
        EXPECT_NE(dynamic_cast<DummyTarget*>(imager.GetTarget()), nullptr);
        return {passStatus.passes, imager.prompts};
    }
};

TEST_F(ImagerDummy, CopiesWithATestPassAskForADiscBeforeEveryPassButTheFirst) {
    const struct {
        uint32_t copies, intest;
        int passes;
    } rows[] = {{3, 2, 4}, {3, 1, 3}, {3, 0, 3}, {0, 0, 1}, {1, 2, 2}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.copies << " " << row.intest);
        const auto [passes, prompts] = Run(row.copies, row.intest);
        EXPECT_EQ(passes, row.passes);
        ASSERT_EQ(prompts.size(), size_t(row.passes - 1));
        for (const std::string& prompt : prompts)
            EXPECT_EQ(prompt, "Please insert media for the next copy... ");
    }
    // The switch is announced before every target is made.
    const auto boxes = win32::MessageBoxCalls();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].text, "Writing to dummy target. To stop delete the file: \"build_to_dummy_target\"");
}

TEST_F(ImagerDummy, AutomationFilesSetTheCopyCount) {
    const struct {
        const char* file;
        const char* content;
        int passes;
    } rows[] = {
        {"automate.write", "1", 20},    {"automate.write", "5000", 999}, {"automate.write", "7\r\n", 7},
        {"automate.write", "junk", 20}, // no number: the count (1) keeps its value, then the rule
        {"automate.test", "3", 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.file) + " " + row.content);
        MakeHostFile(std::string("app/") + row.file, row.content);
        const auto [passes, prompts] = Run(1, 0);
        EXPECT_EQ(passes, row.passes);
        EXPECT_EQ(prompts.size(), size_t(row.passes - 1));
        EXPECT_TRUE(AutomatedTestMode.load());
        std::filesystem::remove(Host() / "app" / row.file);
    }
    // Without a switch the flag is cleared again.
    Run(1, 0);
    EXPECT_FALSE(AutomatedTestMode.load());
}

} // namespace

namespace {

// A data folder T:\data as the image's only source.
class ImagerData : public ImagerDrive {
protected:
    void SetUp() override {
        ImagerDrive::SetUp();
        MakeHostFile("data/readme.txt", ImagerPattern(5000));
        MakeHostFile("data/sub/big.bin", ImagerPattern(300000));
        Image::ImageSource source;
        doc.Script().GetSource(source);
        Image::ImageFolders folders;
        source.GetFolders(folders);
        folders.Append().SetFileRef(FileSpec("T:\\data"), FileSpec());
    }
};

TEST_F(ImagerData, AFileSinkGetsAUdfImageThatAnOutsideReaderExtracts) {
    doc.Sink().SetPathName("T:\\out.iso");
    {
        Image::image imager(doc.Script(), &status);
        RunBuild(imager);
        EXPECT_EQ(imager.GetFileCache(), nullptr); // a path sink reads every file itself
    }
    Image::ImageInfo info;
    doc.Script().GetInfo(info);
    EXPECT_EQ(std::filesystem::file_size(Host() / "out.iso"), info.GetTransferByteCount());
    ASSERT_TRUE(outsidetool::OnPath("7z"));
    const std::filesystem::path out = Host() / "x";
    int exitStatus = -1;
    outsidetool::Run("7z x -tUdf -y -o" + out.string() + " " + (Host() / "out.iso").string(), &exitStatus);
    EXPECT_EQ(exitStatus, 0);
    EXPECT_TRUE(HostBytes("x/readme.txt") == ImagerPattern(5000));
    EXPECT_TRUE(HostBytes("x/sub/big.bin") == ImagerPattern(300000));
}

// The sinks whose target is made of host files: an image file, and a folder (its files cut from the
// image along the tree).
struct HostSink {
    const char* path;
    bool folder;
};
constexpr HostSink kHostSinks[] = {{"T:\\out.iso", false}, {"T:\\outdir", true}};

// The files of the image as the user gets them: 7z's extraction of an image file into host/x, or the
// folder sink's folder of the image's root (named after the source folder).
std::filesystem::path ExtractedSink(const std::filesystem::path& host, const HostSink& sink) {
    if (sink.folder) return host / "outdir" / "data";
    const std::filesystem::path into = host / "x";
    std::filesystem::remove_all(into);
    int exitStatus = -1;
    outsidetool::Run("7z x -tUdf -y -o" + into.string() + " " + (host / "out.iso").string() + " >/dev/null",
                     &exitStatus);
    EXPECT_EQ(exitStatus, 0);
    return into;
}

std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(streamrest::ReadRest(in));
}

// A file of the disk of a megabyte or more goes from its file into the image file or the folder
// through the host's kernel, never through WriteFile, and arrives whole beside the smaller files that
// take the image's road: an image file that 7z reads back, a folder that holds the same bytes.
TEST_F(ImagerData, LargeFilesOfTheDiskReachImageFilesAndFoldersThroughTheKernel) {
    ASSERT_TRUE(outsidetool::OnPath("7z"));
    const size_t sizes[] = {(size_t{3} << 20) + 5, size_t{1} << 20, size_t{4} << 20};
    for (const HostSink& sink : kHostSinks) {
        for (const size_t bytes : sizes) {
            SCOPED_TRACE(testing::Message() << sink.path << " " << bytes);
            std::filesystem::remove_all(Host() / "outdir");
            std::filesystem::remove(Host() / "out.iso");
            MakeHostFile("data/huge/huge.bin", ImagerPattern(bytes));
            doc.Sink().SetPathName(sink.path);
            doc.Sink().SetIsFolder(sink.folder);
            const uint64_t before = win32::WriteFileCallsForTesting().bytes;
            {
                Image::image imager(doc.Script(), &status);
                RunBuild(imager);
            }
            const uint64_t written = win32::WriteFileCallsForTesting().bytes - before;
            Image::ImageInfo info;
            doc.Script().GetInfo(info);
            EXPECT_LE(written, info.GetTransferByteCount() - bytes);
            const std::filesystem::path files = ExtractedSink(Host(), sink);
            EXPECT_TRUE(FileBytes(files / "huge" / "huge.bin") == ImagerPattern(bytes));
            EXPECT_TRUE(FileBytes(files / "readme.txt") == ImagerPattern(5000));
            EXPECT_TRUE(FileBytes(files / "sub" / "big.bin") == ImagerPattern(300000));
        }
    }
}

// A large file that has become shorter since the scan measured it fails the build as it did when every
// file went through the image's stream: the file error -16053 naming it, and nothing left that would
// pass for an image (an empty image file, no files in the folder).
TEST_F(ImagerData, ALargeFileCutShortSinceTheScanFailsTheBuildNamingIt) {
    for (const HostSink& sink : kHostSinks) {
        SCOPED_TRACE(sink.path);
        MakeHostFile("data/huge/huge.bin", ImagerPattern(size_t{3} << 20));
        doc.Sink().SetPathName(sink.path);
        doc.Sink().SetIsFolder(sink.folder);
        Image::image imager(doc.Script(), &status);
        imager.Prepare();
        std::filesystem::resize_file(Host() / "data" / "huge" / "huge.bin", size_t{2} << 20);
        imager.Build();
        EXPECT_EQ(RaisedBy([&] { imager.Finish(); }), "FileError -16053 [T:\\data\\huge\\huge.bin]");
        imager.Abort();
        imager.set_exclusive_access(false);
        if (sink.folder) {
            EXPECT_FALSE(std::filesystem::exists(Host() / "outdir" / "data" / "huge" / "huge.bin"));
            EXPECT_FALSE(std::filesystem::exists(Host() / "outdir" / "data" / "readme.txt"));
        } else {
            EXPECT_EQ(std::filesystem::file_size(Host() / "out.iso"), 0u);
        }
    }
}

// Where the host cannot copy between the files (another file system, one without the copy), the file
// of the disk takes the image's road after all: the image file and the folder hold the same bytes,
// WriteFile having carried them.
TEST_F(ImagerData, WhereTheKernelCannotCopyALargeFileTakesTheImagesRoad) {
    ASSERT_TRUE(outsidetool::OnPath("7z"));
    const size_t bytes = (size_t{3} << 20) + 5;
    MakeHostFile("data/huge/huge.bin", ImagerPattern(bytes));
    for (const int error : {EXDEV, EOPNOTSUPP}) {
        for (const HostSink& sink : kHostSinks) {
            SCOPED_TRACE(testing::Message() << sink.path << " " << error);
            std::filesystem::remove_all(Host() / "outdir");
            std::filesystem::remove(Host() / "out.iso");
            doc.Sink().SetPathName(sink.path);
            doc.Sink().SetIsFolder(sink.folder);
            win32::SetKernelCopyFailureForTesting(error, 0);
            const uint64_t before = win32::WriteFileCallsForTesting().bytes;
            {
                Image::image imager(doc.Script(), &status);
                RunBuild(imager);
            }
            win32::SetKernelCopyFailureForTesting(0, 0);
            EXPECT_GE(win32::WriteFileCallsForTesting().bytes - before, bytes);
            const std::filesystem::path files = ExtractedSink(Host(), sink);
            EXPECT_TRUE(FileBytes(files / "huge" / "huge.bin") == ImagerPattern(bytes));
            EXPECT_TRUE(FileBytes(files / "readme.txt") == ImagerPattern(5000));
            EXPECT_TRUE(FileBytes(files / "sub" / "big.bin") == ImagerPattern(300000));
        }
    }
}

// A drive that fills while a large file of the disk goes to it fails the build through the imager's
// error path, the image file cut to nothing and the folder's files removed, whether the kernel's copy
// meets the full disk (it refuses before anything moves) or the buffer's writes do after a kernel that
// copied part of the file and then failed.
TEST_F(ImagerData, ADriveThatFillsWithALargeFileFailsTheBuildLeavingNothing) {
    MakeHostFile("data/huge/huge.bin", ImagerPattern(size_t{3} << 20));
    win32::DriveConfig small = Config();
    small.capacityBytes = size_t{2} << 20;
    MapExtraDrive('S', small, "small");
    const std::filesystem::path folder = top_ / "small";
    for (const int error : {0, EIO}) {
        for (const HostSink& sink : {HostSink{"S:\\out.iso", false}, HostSink{"S:\\outdir", true}}) {
            SCOPED_TRACE(testing::Message() << sink.path << " " << error);
            doc.Sink().SetPathName(sink.path);
            doc.Sink().SetIsFolder(sink.folder);
            win32::SetKernelCopyFailureForTesting(error, 4096);
            std::string raised;
            {
                Image::image imager(doc.Script(), &status);
                imager.Prepare();
                raised = RaisedBy([&] {
                    imager.Build();
                    imager.Finish();
                });
                imager.Abort();
                imager.set_exclusive_access(false);
            }
            win32::SetKernelCopyFailureForTesting(0, 0);
            EXPECT_EQ(raised, "KV_X TMer -16006"); // no free blocks
            if (sink.folder) {
                EXPECT_FALSE(std::filesystem::exists(folder / "outdir" / "data" / "huge" / "huge.bin"));
                EXPECT_FALSE(std::filesystem::exists(folder / "outdir" / "data" / "readme.txt"));
            } else {
                EXPECT_EQ(std::filesystem::file_size(folder / "out.iso"), 0u);
            }
        }
    }
}

TEST_F(ImagerData, ADeviceSinkReadsSmallFilesFromTheCacheInTheWorkingFolder) {
    MakeHostFile("app/build_to_dummy_target", "");
    std::filesystem::create_directories(Host() / "tmp");
    Image::ImageOptions options;
    doc.Script().GetOptions(options);
    FileRef(options.GetTempDirectoryNode()).SetFromPath("T:\\tmp", FileSpec());
    Image::image imager(doc.Script(), &status);
    imager.Prepare();
    ASSERT_NE(imager.GetFileCache(), nullptr);
    EXPECT_EQ(imager.GetFileCache()->GetCachePath(), "T:\\tmp\\imager_temp_stream.v0");
    EXPECT_EQ(std::filesystem::file_size(Host() / "tmp" / "imager_temp_stream.v0"), 1024u + 5000u);
    imager.Build();
    imager.Finish();
    const auto* dummy = dynamic_cast<DummyTarget*>(imager.GetTarget());
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(dummy->GetDrain()->GetTotal(), imager.GetTransferBytes());
}

} // namespace

namespace {

// A formatter that records the projects it is given and puts one generated file into the folder.
class ProjectFormatter final : public Image::Formatter {
public:
    explicit ProjectFormatter(std::vector<std::string>* projects)
        : Image::Formatter(nullptr), projects_(projects) {}
    void ReplanVolume(DREditor&, Image::FileDescriptor&) override {}
    void PrepareVolume(DREditor& project, Image::ImageSink&, Image::FileDescriptor& folder) override {
        projects_->push_back(project.GetProjectFile().GetPath());
        project_ = project;
        diskName = project_.GetVolInfo().GetDisk_name();
        project_.GetVolInfo().SetSectorSize(1); // replaced by the layout's
        Image::DirEntry top;
        folder.GetDirEntry(top);
        top.SetName("DISC");
        top.SetIsDirectory(true);
        Image::DirEntry file = top.GetEntries().AppendNew();
        file.SetName("PLAN.TXT");
        file.SetSectors(1);
        file.SetSectorSize(2048);
    }
    void WriteVolume() override {}
    // The layout's sector size has reached the project the formatter works on.
    void CompletePlan() override {
        ++completed;
        sectorSize = project_.GetVolInfo().GetSectorSize();
    }
    void RelinkTitles(DREditor&, Image::FileDescriptor&, Image::NameMap&) override {}
    void AddDiscSessionFiles(DREditor&, Image::FileDescriptor&, Image::NameMap&) override {}
    void GetFormatFolders(std::set<std::string>& folders) override { folders = {"VIDEO_TS"}; }
    void GetFormatFileStream(CountedPtr<rt_stream>& out, Image::DirEntry&, uint32_t) override {
        out = CountedPtr<rt_stream>();
    }
    std::string GetDiscKindName() override { return "TEST"; }
    int completed = 0;
    uint32_t sectorSize = 0;
    std::u16string diskName;

private:
    std::vector<std::string>* projects_;
    DREditor project_;
};

class ProjectImager final : public Image::image {
public:
    using Image::image::image;
    std::vector<std::string> projects;
    int created = 0;

protected:
    std::unique_ptr<Image::Formatter> CreateFormatter(uint32_t) override {
        ++created;
        return std::make_unique<ProjectFormatter>(&projects);
    }
};

TEST_F(ImagerDrive, OnlyTheFirstProjectFolderIsBuilt) {
    roottest::EnsurePrototypes();
    std::filesystem::create_directories(Host() / "work" / "a");
    std::filesystem::create_directories(Host() / "work" / "b");
    std::filesystem::create_directories(Host() / "tmp");
    for (const char* name : {"T:\\work\\a\\a.dr", "T:\\work\\b\\b.dr"}) {
        NodePtr tree(new AVTree(InternName("DR")));
        ProjectFile::Create(*tree->AsMultiNode(), FileSpec(name), FileSpec("T:\\tmp"), AVUndoAccessor());
    }
    Image::ImageSource source;
    doc.Script().GetSource(source);
    Image::ImageFolders folders;
    source.GetFolders(folders);
    for (const char* name : {"T:\\work\\a\\a.dr", "T:\\work\\b\\b.dr"}) {
        Image::FileDescriptor folder = folders.Append();
        folder.SetIsAuthoringScript(true);
        folder.SetFileRef(FileSpec(name), FileSpec());
    }
    // The second folder has a tree of its own; it is scanned, never formatted.
    Image::FileDescriptor second = folders.GetAt(1);
    Image::DirEntry extra;
    second.GetDirEntry(extra);
    extra.SetName("MORE");
    extra.SetIsDirectory(true);
    Image::DirEntry more = extra.GetEntries().AppendNew();
    more.SetName("MORE.TXT");
    more.SetSectors(1);
    more.SetSectorSize(2048);
    doc.Sink().SetPathName("T:\\out.iso");
    ProjectImager imager(doc.Script(), &status);
    imager.Prepare();
    EXPECT_EQ(imager.created, 1);
    EXPECT_EQ(imager.projects, (std::vector<std::string>{"T:\\work\\a\\a.dr"}));
    EXPECT_EQ(static_cast<ProjectFormatter*>(imager.GetFormatter())->completed, 1);
    EXPECT_EQ(static_cast<ProjectFormatter*>(imager.GetFormatter())->sectorSize, 2048u);
    Image::DirEntry root = imager.GetDirectoryRoot();
    Image::DirEntry found;
    EXPECT_TRUE(root.LookupEntry("PLAN.TXT", found, true));
    EXPECT_TRUE(root.LookupEntry("MORE.TXT", found, true));
}

} // namespace

namespace {

TEST_F(ImagerData, AFolderDeeperThanEightLevelsAsksAndCancelStopsThePreparation) {
    MakeHostFile("data/1/2/3/4/5/6/7/8/9/deep.txt", "d");
    doc.Sink().SetPathName("T:\\out.iso");
    win32::QueueMessageBoxAnswer(win32::kIdCancel);
    Image::image imager(doc.Script(), &status);
    EXPECT_EQ(RaisedBy([&] { imager.Prepare(); }), "KV_X DVer -19012");
    const auto boxes = win32::MessageBoxCalls();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("Exceeds 8 levels"), std::string::npos);
}

} // namespace

namespace {

// A running project of that disc name whose image script has one authoring-script folder without a
// project file and the sink T:\out.iso.
struct ImagerRunningProject {
    NodePtr root;
    DREditor project;
    Image::ImageScript script;
    Image::FileDescriptor folder;
    Image::ImageSink sink;
};

ImagerRunningProject MakeRunningProject(const char16_t* diskName) {
    roottest::EnsurePrototypes();
    ImagerRunningProject made;
    made.root = roottest::ParseTree("DR = { }");
    made.project = DREditor(made.root->AsMultiNode(), AVUndoAccessor());
    made.project.GetVolInfo().SetDisk_name(diskName);
    made.script = made.project.GetImageScript();
    made.folder = imagertest::AppendProjectFolder(made.script);
    made.script.GetSink(made.sink).SetPathName("T:\\out.iso");
    return made;
}

TEST_F(ImagerDrive, AFolderWithoutAProjectFileBuildsTheRunningProject) {
    ImagerRunningProject made = MakeRunningProject(u"RUNNING");
    DREditor& running = made.project;
    ProjectImager imager(made.script, &status);
    imager.Prepare();
    ASSERT_EQ(imager.created, 1);
    // The formatter works on a copy of the running project.
    EXPECT_EQ(static_cast<ProjectFormatter*>(imager.GetFormatter())->diskName, u"RUNNING");
    // The running project itself is left as it was.
    EXPECT_NE(running.GetVolInfo().GetSectorSize(), 1u);

    // A script of its own belongs to no project.
    imagertest::ScriptDoc alone;
    Image::ImageSource aloneSource;
    alone.Script().GetSource(aloneSource);
    Image::ImageFolders aloneFolders;
    aloneSource.GetFolders(aloneFolders);
    aloneFolders.Append().SetIsAuthoringScript(true);
    ProjectImager orphan(alone.Script(), &status);
    EXPECT_EQ(RaisedBy([&] { orphan.Prepare(); }), "KV_X KVer 1");
}

TEST_F(ImagerDrive, AFormatterHandedOverWithItsPlanIsNotAskedToPlanAgain) {
    ImagerRunningProject made = MakeRunningProject(u"PLANNED");
    DREditor& running = made.project;
    // The caller's plan: the formatter fills the folder's entry and works on the running project.
    std::vector<std::string> planned;
    auto formatter = std::make_unique<ProjectFormatter>(&planned);
    ProjectFormatter* kept = formatter.get();
    formatter->PrepareVolume(running, made.sink, made.folder);
    ProjectImager imager(made.script, &status);
    imager.UsePlannedFormatter(std::move(formatter), running);
    imager.Prepare();
    EXPECT_EQ(imager.created, 0);
    EXPECT_EQ(planned.size(), 1u);
    EXPECT_TRUE(imager.projects.empty());
    ASSERT_EQ(imager.GetFormatter(), kept);
    // The layout reached the project the plan was made on, and the plan's entry is in the image.
    EXPECT_EQ(kept->completed, 1);
    EXPECT_EQ(kept->sectorSize, 2048u);
    EXPECT_EQ(running.GetVolInfo().GetSectorSize(), 2048u);
    Image::DirEntry found;
    EXPECT_TRUE(imager.GetDirectoryRoot().LookupEntry("PLAN.TXT", found, true));

    // A missing formatter is refused.
    ProjectImager refusing(made.script, &status);
    EXPECT_EQ(RaisedBy([&] { refusing.UsePlannedFormatter(nullptr, running); }), "KV_X DVer -19024");
}

} // namespace
