// Outside check of the file and folder targets: an image made by genisoimage copied through the file
// target (cmp judges) and cut into files by the folder target along the file map xorriso reports
// (diff -r against the source folder judges). A missing tool fails the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/image/targets/RealTimeTarget.h"
#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/schemas/image/ImageSink.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"

namespace {

// Both targets are built with this same value. It equals 1280 sectors of 2048 bytes, far more than
// the 100,000 bytes Feed writes at a time.
constexpr int32_t kOutsideRing = 2621440;

// The commands run through a shell, and single quotes make it take spaces and other special
// characters in a path literally. The path itself must hold no single quote.
std::string Quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

// One file of xorriso's report: where its data lies and how long it is.
struct ReportedFile {
    // The last step is the file's own name and the steps before it are its folders:
    // '/sub/deeper/c.bin' gives sub, deeper, c.bin.
    std::vector<std::string> steps; // the path below the root, one name a step
    uint32_t startLba = 0;
    uint32_t blocks = 0;
    uint64_t size = 0;
};

// Lines "File data lba:  0 ,      283 ,        3 ,     5000 , '/a.bin'" of report_lba.
std::vector<ReportedFile> ParseReport(const std::string& report) {
    std::vector<ReportedFile> files;
    std::istringstream lines(report);
    std::string line;
    while (std::getline(lines, line)) {
        // Whatever else the report holds, such as headings, is skipped. The prefix is 14
        // characters long, which is why the fields are read from position 14.
        if (line.rfind("File data lba:", 0) != 0) continue;
        std::istringstream fields(line.substr(14));
        ReportedFile file;
        int extentNumber = 0;
        char comma = 0;
        // Reading with >> skips the padding blanks around the numbers, and each comma is read into
        // a character that is thrown away. What remains of the line is the quoted path.
        fields >> extentNumber >> comma >> file.startLba >> comma >> file.blocks >> comma >> file.size >>
            comma;
        std::string rest;
        std::getline(fields, rest);
        // The first and the last quote are taken, so a quote inside the name does not cut the path
        // short. For " '/a.bin'" they lie at 1 and 8, and the substring from 3 with length 5 is
        // a.bin.
        const size_t open = rest.find('\'');
        const size_t close = rest.rfind('\'');
        // A line with no quote, or with just one (both searches then find the same place), gives
        // no file; without this check the length below would wrap around.
        if (open == std::string::npos || close <= open) continue;
        std::istringstream path(rest.substr(open + 2, close - open - 2)); // after "'/"
        std::string step;
        while (std::getline(path, step, '/')) file.steps.push_back(step);
        files.push_back(file);
    }
    return files;
}

// The directory tree of an image made from the report: folders as the paths name them, every file
// with its extent, sector count and size.
class ReportedTree {
public:
    explicit ReportedTree(const std::vector<ReportedFile>& files) {
        Image::RegisterDirEntryPrototypes();
        node_ = NodePtr(new AVTree(InternName("DirEntry")));
        Image::DirEntryEditorBase::kSchema.BindSchema(node_->AsMultiNode(), 0);
        root_ = Image::DirEntry(
            EditorLocator{node_->AsMultiNode(), node_->AsMultiNode(), AVUndoAccessor(), nullptr});
        root_.SetName("");
        root_.SetIsDirectory(true);
        for (const ReportedFile& file : files) {
            // Each file starts again at the root and walks down. Copies of a DirEntry are used as
            // handles here: what is added or set through one shows up in the tree under root_.
            Image::DirEntry folder = root_;
            std::string key;
            // Stops before the last step, which is the file name and is added after the loop.
            for (size_t i = 0; i + 1 < file.steps.size(); ++i) {
                // The key is the whole path so far, such as /sub and then /sub/deeper, so folders
                // of the same name under different parents stay apart.
                key += "/" + file.steps[i];
                auto found = folders_.find(key);
                // A folder is made when the first file below it turns up, and later files find it
                // in the map. Without the map, c.bin and d.bin would each get their own
                // sub/deeper.
                if (found == folders_.end()) {
                    Image::DirEntry made = Add(folder, file.steps[i]);
                    made.SetIsDirectory(true);
                    found = folders_.emplace(key, made).first;
                }
                folder = found->second;
            }
            Image::DirEntry entry = Add(folder, file.steps.back());
            entry.SetExtent(file.startLba);
            entry.SetSectors(file.blocks);
            // The size in bytes is needed beside the sector count: a.bin fills 3 sectors, 6144
            // bytes, of which only the first 5000 belong to the file.
            entry.SetRawSize(file.size);
        }
    }
    Image::DirEntry& Root() { return root_; }

private:
    static Image::DirEntry Add(Image::DirEntry& folder, const std::string& name) {
        Image::DirEntryArray entries = folder.GetEntries();
        const NodePtr blank(new AVTree(InternName("value")));
        // The index is the count before the insert, so the new entry goes last; the next line
        // reads it back at the new count minus one.
        entries.InsertChildAt(*blank->AsMultiNode(), entries.GetCount());
        Image::DirEntry entry = entries.GetAt(entries.GetCount() - 1);
        entry.SetName(name);
        return entry;
    }

    // Declared first and therefore destroyed last, after root_ and the folder handles that were
    // bound to its tree.
    NodePtr node_;
    Image::DirEntry root_;
    std::map<std::string, Image::DirEntry> folders_;
};

class TargetOutside : public filespectest::FileSpecDrive {
protected:
    // Builds the source folder, has genisoimage make g.iso from it and loads the image into
    // image_. A fatal failure here keeps the test body from running.
    void SetUp() override {
        FileSpecDrive::SetUp();
        ASSERT_TRUE(outsidetool::InUsrBin("genisoimage")) << "genisoimage is missing";
        ASSERT_TRUE(outsidetool::InUsrBin("xorriso")) << "xorriso is missing";
        // Files of several sizes (below, at and across sector ends), an empty one, three levels.
        const std::filesystem::path src = top_ / "src";
        const std::pair<const char*, size_t> files[] = {
            {"a.bin", 5000},
            {"VIDEO_TS/VTS_01_1.VOB", 3 * 262144 + 100},
            {"VIDEO_TS/VIDEO_TS.IFO", 2048},
            {"sub/empty.txt", 0},
            {"sub/deeper/c.bin", 1},
            {"sub/deeper/d.bin", 70001},
        };
        for (const auto& [name, size] : files) {
            std::filesystem::create_directories((src / name).parent_path());
            std::string bytes(size, '\0');
            // 37 * 2048 is a multiple of 256, so without the i / 509 term every sector of a file
            // would hold the same bytes and a swapped sector would go unnoticed. Adding the size
            // gives the non-empty files different first bytes, for example 136 for 5000 and 113
            // for 70001.
            for (size_t i = 0; i < size; ++i) bytes[i] = char((i * 37 + size + i / 509) & 0xFF);
            std::ofstream(src / name, std::ios::binary) << bytes;
        }
        // Starts as a failure, so a status that was never set cannot pass for success.
        int status = -1;
        outsidetool::Run("genisoimage -quiet -udf -J -V X -o " + Quoted(Host() / "g.iso") + " " +
                             Quoted(src) + " 2>&1",
                         &status);
        ASSERT_EQ(status, 0);
        std::ifstream in(Host() / "g.iso", std::ios::binary);
        image_ = streamrest::ReadRest(in);
        ASSERT_GT(image_.size(), 0u);
        // Feed announces the image in sectors of 2048 bytes, so its length must be a whole number
        // of them.
        ASSERT_EQ(image_.size() % 2048, 0u);
    }

    // The whole image written into the target's stream in 100,000-byte pieces.
    void Feed(ImageTarget& target) {
        // The order is begin, preroll, writes, end. The stream is asked for only after the first
        // two calls.
        target.BeginImage(int64_t(image_.size()), 0, 2048);
        target.Preroll(0, 0);
        uint32_t written = 0;
        // 100,000 bytes are 48 sectors and 1696 bytes, so most pieces end inside a sector and the
        // target has to join sectors across writes.
        for (size_t at = 0; at < image_.size(); at += 100000) {
            const uint32_t n = uint32_t(std::min<size_t>(100000, image_.size() - at));
            // A failed assertion leaves only this function, without EndImage. The tests therefore
            // wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
            ASSERT_EQ(target.GetStream()->Write(image_.data() + at, n, &written), 0);
        }
        target.EndImage();
    }

    std::vector<uint8_t> image_;
};

TEST_F(TargetOutside, TheFileTargetCopiesAGenisoimageImageByteForByte) {
    FileSpec path("T:\\copy.iso");
    {
        // The inner block destroys the target before cmp opens the copy. The T: drive of the test
        // stands for the folder Host().
        FileTarget target(Image::ImageSink(), path, 0, nullptr, kOutsideRing);
        ASSERT_NO_FATAL_FAILURE(Feed(target));
    }
    int status = -1;
    const std::string said = outsidetool::Run(
        "cmp " + Quoted(Host() / "g.iso") + " " + Quoted(Host() / "copy.iso") + " 2>&1", &status);
    // The exit status of cmp is 0 only for files of equal content and equal length, so missing or
    // extra bytes at the end fail too.
    EXPECT_EQ(status, 0) << said;
}

TEST_F(TargetOutside, TheFolderTargetCutsTheImageIntoTheSourceFilesAlongXorrisosMap) {
    int status = -1;
    // Error output is dropped instead of joined to the report, so that messages cannot break into
    // the lines being parsed.
    const std::string report = outsidetool::Run(
        "xorriso -indev " + Quoted(Host() / "g.iso") + " -find / -exec report_lba -- 2>/dev/null", &status);
    ASSERT_EQ(status, 0);
    const std::vector<ReportedFile> files = ParseReport(report);
    // All six source files must be reported, the empty one included. A parser that lost lines
    // would otherwise show up only as a puzzling diff.
    ASSERT_EQ(files.size(), 6u) << report;
    ReportedTree tree(files);
    std::filesystem::create_directories(Host() / "out");
    {
        // The target works from the tree's root entry, so the tree is declared outside the block
        // and outlives it.
        FolderTarget target(Image::ImageSink(), FileSpec("T:\\out"), tree.Root(), nullptr, kOutsideRing);
        ASSERT_NO_FATAL_FAILURE(Feed(target));
    }
    // With -r, diff also reports names found on one side only, so the empty file and each folder
    // must be there and nothing may be added.
    const std::string said =
        outsidetool::Run("diff -r " + Quoted(top_ / "src") + " " + Quoted(Host() / "out") + " 2>&1", &status);
    EXPECT_EQ(status, 0) << said;
}

} // namespace
