// The (S)VCD volume plan: folders and file names by kind, set-up and its removal, the directory
// entries of the volume, the control-file writers' file output, and the formatter's project queries.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SchemaEnums.h"
#include "dvd/model/SvcdEditors.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/vcd/SVCDFormatter.h"
#include "dvd/vcd/control/SVCDBaseWriter.h"
#include "dvd/vcd/plan/SVCDVolumePlan.h"

namespace {

namespace fs = std::filesystem;

// A bound project of the kind (1 SVCD, 2 VCD).
struct PlanProject {
    // Declared before project because members are built in declaration order and the editor's
    // constructor already needs the node that root holds.
    NodePtr root{new AVTree(InternName("DR"))};
    DREditor project;
    explicit PlanProject(uint32_t type) : project(root->AsMultiNode(), AVUndoAccessor()) {
        roottest::EnsurePrototypes();
        project.BindSchema(8);
        project.SetProjectType(static_cast<eProjectType>(type));
    }
    // Appends tracks: a segment item of n sectors for n > 0, an MPEG track of -n sectors otherwise.
    void Tracks(const std::vector<int32_t>& tracks) {
        // The sign carries the kind, so -1000 is stored as an MPEG track of 1000 sectors. A zero
        // would also become an MPEG track, with no sectors.
        EditorArray<SVCDTrackEditor> list = project.GetSVCD().GetSVCDTracks();
        for (const int32_t n : tracks) {
            SVCDTrackEditor track = list.Append();
            track.SetIsSPItem(n > 0);
            track.SetNoOfSectors(static_cast<uint32_t>(n > 0 ? n : -n));
        }
    }
};

// Drive T: on a temporary host folder behind the file layer.
class PlanFiles : public filespectest::FileSpecDrive {
protected:
    // The plan is given paths on this drive, while the tests look at the same folder through
    // HostRoot with std::filesystem, so the checks don't depend on the file layer under test.
    static std::string Engine() { return "T:"; }
    fs::path HostRoot() const { return Host(); }
};

// (name, sectors, sector size, children) of an entry and everything below it, in order.
void Describe(const Image::DirEntry& entry, std::ostream& out, int depth) {
    std::string name;
    entry.GetName(&name);
    out << std::string(depth * 2, ' ') << name;
    // The volume's own line at depth 0 and folder lines show just the name; the expected texts
    // below rely on that.
    if (depth > 0 && !entry.GetIsDirectory())
        out << " " << entry.GetSectors() << "x" << entry.GetSectorSize();
    out << "\n";
    // GetEntries isn't callable on a const entry, hence the cast. The walk only reads.
    const Image::DirEntryArray children = const_cast<Image::DirEntry&>(entry).GetEntries();
    for (uint32_t i = 0; i < children.GetCount(); ++i) Describe(children.GetAt(i), out, depth + 1);
}

// Fills a fresh, empty image root from the plan and returns it as indented text, two spaces a
// level, so one string comparison checks names, sizes, nesting and order together. The top line is
// the volume name that FillDirectory gives the root.
std::string Directory(SVCDVolumePlan& plan) {
    Image::RegisterDirEntryPrototypes();
    NodePtr root(new AVTree(InternName("DirEntry")));
    Image::DirEntryEditorBase::kSchema.BindSchema(root->AsMultiNode(), 0);
    Image::DirEntry top(EditorLocator{root->AsMultiNode(), root->AsMultiNode(), AVUndoAccessor(), nullptr});
    plan.FillDirectory(top);
    plan.FillDirectory(top); // entries that exist are left as they are: nothing doubles
    std::ostringstream out;
    Describe(top, out, 0);
    return out.str();
}

TEST(SVCDVolumePlan, NamesByKind) {
    PlanProject svcd(1), vcd(2);
    SVCDVolumePlan s(svcd.project), v(vcd.project);
    EXPECT_TRUE(s.IsSVCD());
    EXPECT_FALSE(v.IsSVCD());
    EXPECT_EQ(s.GetVolumeName(), "SVCDVolume");
    EXPECT_EQ(v.GetVolumeName(), "VCDVolume");
    // Indexes count from 0 but names from 1: items get four digits and tracks two, so index 11 is
    // ITEM0012 and index 9 is AVSEQ10. The extension follows the disc kind.
    EXPECT_EQ(s.GetItemFileName(0), "ITEM0001.MPG");
    EXPECT_EQ(v.GetItemFileName(11), "ITEM0012.DAT");
    EXPECT_EQ(s.GetTrackFileName(0), "AVSEQ01.MPG");
    EXPECT_EQ(v.GetTrackFileName(9), "AVSEQ10.DAT");
    EXPECT_EQ(s.GetSectorPayload(), 2324u);
}

TEST_F(PlanFiles, VolumePlanDirectoryOfAnSvcdAndOfAVcd) {
    PlanProject svcd(1);
    // Items and tracks are numbered differently. Segment items keep their place in the whole list,
    // so positions 0, 2 and 3 become ITEM0001, ITEM0003 and ITEM0004, while the MPEG track at
    // position 1 is still AVSEQ01.
    svcd.Tracks({200, -1000, 1, 300});
    SVCDEditor node = svcd.project.GetSVCD();
    // An exact multiple of 2048 is chosen on purpose: the listing counts size / 2048 + 1 sectors,
    // so 2048 bytes give 2. The VCD half below shows the same rule with 2047 giving 1 and 4096
    // giving 3.
    node.SetPSDSize(2048);
    node.SetSearchSectorCount(3);
    node.SetTracksSectorCount(1);
    SVCDVolumePlan s(svcd.project);
    const FileSpec folder(Engine());
    // With false no folders are made on the drive; the directory listing needs only the volume
    // name from this call.
    s.SetUp(&folder, "DISC", false);
    EXPECT_EQ(Directory(s), "DISC\n"
                            "  SVCD\n"
                            "    INFO.SVD 1x2048\n"
                            "    ENTRIES.SVD 1x2048\n"
                            "    LOT.SVD 32x2048\n"
                            "    PSD.SVD 2x2048\n"
                            "    SEARCH.DAT 3x2048\n"
                            "    TRACKS.SVD 1x2048\n"
                            "  MPEG2\n"
                            "    AVSEQ01.MPG 1000x2324\n"
                            "  SEGMENT\n"
                            "    ITEM0001.MPG 200x2324\n"
                            "    ITEM0003.MPG 1x2324\n"
                            "    ITEM0004.MPG 300x2324\n"
                            "  EXT\n");

    PlanProject vcd(2);
    vcd.Tracks({-10});
    vcd.project.GetSVCD().SetPSDSize(2047);
    vcd.project.GetSVCD().SetPSD_XSize(4096);
    // SetUp is not called here, so the root entry falls back to the default name of the kind,
    // VCDVolume. The X files appear in EXT for a VCD, whereas the SVCD listing above leaves that
    // folder empty.
    SVCDVolumePlan v(vcd.project);
    EXPECT_EQ(Directory(v), "VCDVolume\n"
                            "  VCD\n"
                            "    INFO.VCD 1x2048\n"
                            "    ENTRIES.VCD 1x2048\n"
                            "    LOT.VCD 32x2048\n"
                            "    PSD.VCD 1x2048\n"
                            "  MPEGAV\n"
                            "    AVSEQ01.DAT 10x2324\n"
                            "  SEGMENT\n"
                            "  EXT\n"
                            "    LOT_X.VCD 32x2048\n"
                            "    PSD_X.VCD 3x2048\n");
}

TEST_F(PlanFiles, VolumePlanSetUpMakesTheFoldersAndEmptiesAnEarlierRun) {
    PlanProject svcd(1);
    SVCDVolumePlan plan(svcd.project);
    const FileSpec folder(Engine());
    plan.SetUp(&folder, "DISC", true);
    for (const char* sub : {"SVCD", "MPEG2", "SEGMENT", "EXT"})
        EXPECT_TRUE(fs::is_directory(HostRoot() / "DISC" / sub));
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the next SetUp has to delete it.
    std::ofstream(HostRoot() / "DISC" / "MPEG2" / "old.mpg") << "x";
    plan.SetUp(&folder, "DISC", true);
    EXPECT_FALSE(fs::exists(HostRoot() / "DISC" / "MPEG2" / "old.mpg"));
    // The returned paths are in the drive's form with backslashes, not host paths. Each getter
    // picks its own folder, and the name handed in is appended unchanged, even one such as X that
    // belongs to no known file.
    EXPECT_EQ(plan.GetControlFilePath("INFO.SVD"), Engine() + "\\DISC\\SVCD\\INFO.SVD");
    EXPECT_EQ(plan.GetExtFilePath("X"), Engine() + "\\DISC\\EXT\\X");
    EXPECT_EQ(plan.GetItemFilePath(2), Engine() + "\\DISC\\SEGMENT\\ITEM0003.MPG");
    EXPECT_EQ(plan.GetTrackFilePath(0), Engine() + "\\DISC\\MPEG2\\AVSEQ01.MPG");

    // An empty volume name builds under the root and removes nothing.
    std::ofstream(HostRoot() / "keep.txt") << "x";
    // With no name the volume folder is the output folder itself, so emptying it would delete
    // files such as keep.txt that don't belong to the volume. The flag therefore only makes
    // folders here, and the paths lose their volume level.
    plan.SetUp(&folder, "", true);
    EXPECT_TRUE(fs::exists(HostRoot() / "keep.txt"));
    EXPECT_TRUE(fs::is_directory(HostRoot() / "SVCD"));
    EXPECT_EQ(plan.GetFolderPath("EXT"), Engine() + "\\EXT");
}

TEST_F(PlanFiles, VolumePlanAVolumeNameThatLeavesTheRootIsRefusedBeforeAnythingIsRemoved) {
    fs::create_directories(HostRoot() / "inner");
    std::ofstream(HostRoot() / "sibling.txt") << "x";
    PlanProject svcd(1);
    SVCDVolumePlan plan(svcd.project);
    // The output folder sits one level below the drive's root, so a name that climbs out would
    // reach sibling.txt and its loss would be noticed.
    const FileSpec folder(Engine() + "\\inner");
    // ".." and "a\..\.." lead to the parent, "." is the output folder itself and "C:\x" names
    // another place. "a/b" would stay inside but is refused as well.
    for (const char* name : {"..", ".", "a\\..\\..", "C:\\x", "a/b"}) {
        SCOPED_TRACE(name);
        try {
            plan.SetUp(&folder, name, true);
            // FAIL returns from the test body, so the first accepted name ends the test and the
            // remaining names are not tried.
            FAIL() << "accepted";
        } catch (const KV_X& error) {
            EXPECT_EQ(error.GetError(), -1);
            EXPECT_STREQ(error.what(), "Volume folder outside the output folder.");
        }
        // Checked after each refusal: the name has to be judged before the emptying starts, since
        // an error raised afterwards would come too late for these files.
        EXPECT_TRUE(fs::exists(HostRoot() / "sibling.txt"));
        EXPECT_TRUE(fs::is_directory(HostRoot() / "inner"));
    }
}

// A writer of fixed bytes that writes its file through the shared file output.
class BytesWriter : public SVCDBaseWriter {
public:
    BytesWriter(SVCDVolumePlan* plan, std::string bytes, bool emptyFirst)
        : SVCDBaseWriter(plan), bytes_(std::move(bytes)), emptyFirst_(emptyFirst) {}
    void Prepare() override {}
    void WriteTo(std::ostream& out) override {
        // Written by length rather than as a C string, because the test's bytes contain a zero.
        out.write(bytes_.data(), static_cast<std::streamsize>(bytes_.size()));
    }
    // The target path comes from the plan, so SetUp must have run on it before Write is called.
    void Write() override { WriteFileAt(plan->GetControlFilePath("TEST.SVD"), emptyFirst_); }
    uint32_t GetSize() override { return static_cast<uint32_t>(bytes_.size()); }

private:
    std::string bytes_;
    bool emptyFirst_;
};

std::string FileText(const fs::path& path) {
    // Binary mode keeps the bytes as they are on disk; text mode could translate line ends on
    // Windows and spoil the comparison.
    std::ifstream in(path, std::ios::binary);
    return std::string(streamrest::ReadRest(in));
}

TEST_F(PlanFiles, ControlWritersWriteToWriteAndGetSizeAgree) {
    PlanProject svcd(1);
    SVCDVolumePlan plan(svcd.project);
    const FileSpec folder(Engine());
    plan.SetUp(&folder, "V", true);
    // The length is passed explicitly because the second byte is zero, where a plain C string
    // would end.
    const std::string bytes("\x01\x00\x02\xFF tail", 8);
    const fs::path file = HostRoot() / "V" / "SVCD" / "TEST.SVD";
    std::ofstream(file) << std::string(100, 'z'); // an existing longer file is replaced
    // The first pass meets the 100-byte file and the second the short one left by the first. Both
    // settings must yield exactly the bytes of WriteTo, so any leftover z would fail the
    // comparison.
    for (const bool emptyFirst : {false, true}) {
        BytesWriter writer(&plan, bytes, emptyFirst);
        std::ostringstream memory;
        writer.WriteTo(memory);
        writer.Write();
        EXPECT_EQ(FileText(file), memory.str()) << emptyFirst;
        EXPECT_EQ(writer.GetSize(), memory.str().size());
    }
}

TEST_F(PlanFiles, ControlWritersAFileThatCannotBeWrittenIsAnError) {
    PlanProject svcd(1);
    SVCDVolumePlan plan(svcd.project);
    const FileSpec folder(Engine());
    plan.SetUp(&folder, "V", false); // no folders made: the control folder is missing
    BytesWriter writer(&plan, "abc", false);
    EXPECT_THROW(writer.Write(), KV_X);
}

TEST_F(PlanFiles, ControlWritersTheFormatterWritesTheFilesOfTheVolumesKind) {
    struct Row {
        uint32_t type;
        std::vector<std::string> present, absent;
    };
    const Row rows[] = {
        {1,
         {"SVCD/INFO.SVD", "SVCD/ENTRIES.SVD", "SVCD/LOT.SVD", "SVCD/SEARCH.DAT", "SVCD/TRACKS.SVD",
          "SVCD/PSD.SVD"},
         {"EXT/LOT_X.VCD", "EXT/PSD_X.VCD"}},
        {2,
         {"VCD/INFO.VCD", "VCD/ENTRIES.VCD", "VCD/LOT.VCD", "VCD/PSD.VCD", "EXT/LOT_X.VCD", "EXT/PSD_X.VCD"},
         {"VCD/SEARCH.DAT", "VCD/TRACKS.SVD"}},
    };
    // Both rows use the same volume folder V. SetUp with true empties it, so a file found in the
    // second row can't be left over from the first.
    for (const Row& row : rows) {
        PlanProject project(row.type);
        SVCDVolumePlan plan(project.project);
        const FileSpec folder(Engine());
        plan.SetUp(&folder, "V", true);
        CSVCDFormatter formatter(&plan);
        formatter.WriteControlFiles();
        for (const std::string& name : row.present) EXPECT_TRUE(fs::exists(HostRoot() / "V" / name)) << name;
        for (const std::string& name : row.absent) EXPECT_FALSE(fs::exists(HostRoot() / "V" / name)) << name;
        // WriterForFile returns null for a name that the volume's kind doesn't have, as well as
        // for an unknown name.
        EXPECT_EQ(plan.WriterForFile("PSD_X.VCD") != nullptr, row.type == 2);
        EXPECT_EQ(plan.WriterForFile("SEARCH.DAT") != nullptr, row.type == 1);
        // Holds in both rows: a VCD plan also answers to the SVD name of its info file.
        EXPECT_EQ(plan.WriterForFile("INFO.SVD"), plan.GetInfoWriter());
        EXPECT_EQ(plan.WriterForFile("OTHER.SVD"), nullptr);
    }
}

TEST(SVCDFormatterQueries, ProgramChainIndexByNodeName) {
    PlanProject p(1);
    // This chain takes index 0 and only serves to make the searched one differ from the first.
    p.project.AppendPGC();
    PGCEditor second = p.project.AppendPGC();
    SVCDVolumePlan plan(p.project);
    CSVCDFormatter formatter(&plan);
    EXPECT_EQ(formatter.FindPGCIndex(second), 1);
    // An editor on a node that is no program chain is not found and gives -1, not an error.
    EXPECT_EQ(formatter.FindPGCIndex(p.project.GetSVCD()), -1);
}

TEST(SVCDFormatterQueries, ATitleHasNoMenuButtons) {
    PlanProject p(1);
    PGCEditor title = p.project.AppendPGC();
    // In this test domain type 4 stands for a title and 2, set further down, for a menu; both
    // count 0 buttons, for different reasons.
    title.SetDomainType(4);
    EXPECT_EQ(MenuButtonCount(title), 0u);
    PGCEditor menu = p.project.AppendPGC();
    menu.SetDomainType(2);
    EXPECT_EQ(MenuButtonCount(menu), 0u); // a menu without a menu track or session file
}

} // namespace
