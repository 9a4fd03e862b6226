// Structure estimates: IFO and backup sizes from the project, scripted domain sizes asked once, totals,
// and domain sizes from the volume's program chain nodes with the context of a node that fails.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "dvd/build/BlockLists.h"
#include "dvd/build/NavNodes.h"
#include "dvd/build/VobNodes.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/VolInfoEditor.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/operations/compilation/StructureEstimator.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/VolumeInfoKeys.h"

namespace structureestimatortest {

// Title search pointers p0 .. p<count-1>.
std::string SearchPointers(int count) {
    std::string text = "VTS_PGCI_SRP = [ ";
    for (int i = 0; i < count; ++i) text += (i ? ", p" : "p") + std::to_string(i) + " = { }";
    return text + " ]";
}

const std::string kMenus = "VTSM = { VTSM_LU = [ L = { LCD = 25966 } ] }";

struct EstimatedProject {
    NodePtr tree;
    DREditor root;
    explicit EstimatedProject(const std::string& text)
        : tree(roottest::ParseTree(text)), root(tree->AsMultiNode(), AVUndoAccessor()) {
        roottest::EnsurePrototypes();
        root.BindSchema(10);
    }
};

TEST(StructureEstimator, StructureFilesDomainsAndTotals) {
    EstimatedProject project(
        "DR = { VMG = { overview = { initialHasPTL = true }; VMGM_LU = [ G = { LCD = 1 } ] };\n"
        "  VTS = [ A = { " +
        SearchPointers(12) + "; " + kMenus + " }, B = { " + SearchPointers(12) + " }, C = { " +
        SearchPointers(3) + " } ] }");
    std::map<std::pair<int, std::size_t>, int> asked;
    const int32_t menus[] = {10, 0, 5};
    const int32_t titles[] = {1000, 2000, 3000};
    StructureEstimator estimator(project.root, 3, [&](StructureEstimator::Domain domain, std::size_t index) {
        ++asked[{static_cast<int>(domain), index}];
        switch (domain) {
        case StructureEstimator::Domain::VMGMenus:
            return int32_t(100);
        case StructureEstimator::Domain::VTSMenus:
            return menus[index];
        case StructureEstimator::Domain::VTSTitles:
            return titles[index];
        }
        return int32_t(0);
    });
    EXPECT_EQ(estimator.VMGIFOSectors(), 15); // 3 * 3 + (3 + 6 + 3) - 6
    EXPECT_EQ(estimator.VMGBackupSectors(), 31);
    EXPECT_EQ(estimator.VTSIFOSectors(0), 23); // 11 + 48 - 36
    EXPECT_EQ(estimator.VTSIFOSectors(1), 17); // 5 + 48 - 36
    EXPECT_EQ(estimator.VTSIFOSectors(2), 5);
    EXPECT_EQ(estimator.FileSystemSectors(), 293);
    // 15 + 100 + 31 + (23 + 10 + 1000 + 23) + (17 + 0 + 2000 + 17) + (5 + 5 + 3000 + 5)
    EXPECT_EQ(estimator.TotalSectors(), 6251);
    EXPECT_EQ(estimator.TotalWithFileSystemSectors(), 6544);
    EXPECT_EQ(estimator.VTSTitleSectors(1), 2000);
    EXPECT_EQ(asked.size(), 7u);
    for (const auto& [domain, count] : asked) EXPECT_EQ(count, 1) << domain.first << " " << domain.second;
}

TEST(StructureEstimator, SmallVolumesAndNoSizeSource) {
    EstimatedProject project("DR = { VTS = [ A = { " + SearchPointers(9) + " }, B = { " + SearchPointers(10) +
                             " } ] }");
    StructureEstimator estimator(project.root, 2, nullptr);
    EXPECT_EQ(estimator.VMGIFOSectors(), 3);
    EXPECT_EQ(estimator.VTSIFOSectors(0), 5);
    EXPECT_EQ(estimator.VTSIFOSectors(1), 9); // 5 + 40 - 36
    EXPECT_EQ(estimator.VMGMenuSectors(), 0);
    EXPECT_EQ(estimator.TotalSectors(), 3 + 0 + 19 + 2 * 5 + 2 * 9);
    EXPECT_EQ(estimator.FileSystemSectors(), 288);
}

// The DVD-ROM part of the disc: files below "dvdROMPath" on drive T:, counted once and then read from
// "dvdROMbudget".
class DVDROMEstimateTest : public filespectest::FileSpecDrive {
protected:
    void SetUp() override {
        FileSpecDrive::SetUp();
        roottest::EnsurePrototypes();
        project_ = std::make_unique<EstimatedProject>("DR = { VTS = [ A = { } ] }");
    }
    void TearDown() override {
        project_.reset();
        FileSpecDrive::TearDown();
    }
    int32_t Estimate(const std::string& path) {
        FieldKey::Set<std::string>(DravelCore::VolInfoKeys::dvdROMPath, project_->root.GetVolInfo().AsTree(),
                                   path);
        StructureEstimator estimator(project_->root, 1, nullptr);
        return estimator.DVDROMSectors();
    }
    uint64_t Budget() { return project_->root.GetVolInfo().GetDvdROMbudget(); }
    std::unique_ptr<EstimatedProject> project_;
};

TEST_F(DVDROMEstimateTest, FilesCountTheirBlocksAndOneEachLinkedFoldersNothing) {
    // 4,095 bytes take 2 blocks, 2,048 one, an empty file none, a byte in a sub-folder one: 4 blocks
    // and 4 files. A linked folder (here onto a folder of 10 blocks) and an empty folder add nothing.
    MakeHostFile("rom/a.dat", std::string(4095, 'a'));
    MakeHostFile("rom/b.dat", std::string(2048, 'b'));
    MakeHostFile("rom/empty.dat", "");
    MakeHostFile("rom/sub/c.dat", "c");
    MakeHostFile("elsewhere/big.dat", std::string(10 * 2048, 'd'));
    std::filesystem::create_directory(Host() / "rom" / "nothing");
    std::filesystem::create_directory_symlink(Host() / "elsewhere", Host() / "rom" / "linked");
    EXPECT_EQ(Estimate("T:\\rom"), 8);
    EXPECT_EQ(Budget(), 8u);
    // Stored once: a new file is not seen until the budget is cleared.
    MakeHostFile("rom/late.dat", std::string(3000, 'e'));
    EXPECT_EQ(Estimate("T:\\rom"), 8);
    project_->root.GetVolInfo().SetDvdROMbudget(0);
    EXPECT_EQ(Estimate("T:\\rom"), 11);
}

TEST_F(DVDROMEstimateTest, NoPathMissingFolderAndEmptyFolderCountNothing) {
    EXPECT_EQ(Estimate(""), 0);
    EXPECT_EQ(Estimate("T:\\absent"), 0);
    EXPECT_EQ(Budget(), 0u);
    std::filesystem::create_directory(Host() / "hollow");
    EXPECT_EQ(Estimate("T:\\hollow"), 0);
    // A single file as the path: its blocks, no file count.
    MakeHostFile("one.dat", std::string(4097, 'f'));
    EXPECT_EQ(Estimate("T:\\one.dat"), 3);
}

// A DVD project whose chains short_ (one 2 s video segment naming no session file) and odd_ (a track
// of a kind a DVD cannot carry), and a volume of one title set whose nodes play cells of given times.
class NodeEstimateTest : public ::testing::Test {
protected:
    void SetUp() override {
        roottest::EnsurePrototypes();
        project_.editor.BindSchema(8);
        short_ = Chain(0x10001);
        odd_ = Chain(0x60001);
        volume_.AppendTitleSet("one");
    }
    // The new chain's name.
    std::string Chain(uint32_t classType) {
        PGCEditor pgc = project_.editor.GetPGCArray().Append();
        pgc.SetDomainType(4);
        SegmentEditor segment = pgc.InsertTrackOfType(1, true).AppendSegment();
        segment.SetPgcRelativePlayTime(2.0);
        segment.SetStreamClassType(static_cast<Stream::eStreamClassType>(classType));
        return pgc.GetName();
    }
    // A node of the domain naming `ref` that plays one cell of `ticks` in a VOB of its own.
    static void Node(DomainContent& domain, const std::string& ref, int64_t ticks) {
        CVNode& vob = domain.vobs.AppendBlock().AppendVNode();
        vob.AppendCell().PlayTime = ticks;
        CPGCNode& pgc = domain.nav.AppendPGCToFirstLU();
        pgc.Ref = ref;
        CellRef& cell = pgc.AppendPG().AppendCell();
        cell.VobID = static_cast<uint16_t>(domain.vobs.VOBCount());
        cell.CellID = 1;
    }

    roottest::Project project_;
    std::string short_, odd_;
    CVolumeNode volume_;
};

TEST_F(NodeEstimateTest, DomainsSumTheirNodesOverTheNodesPlayTime) {
    // Navigation only, 2.5 sectors a second of the node's play time (not the chain's 2 s): 10 s and
    // 4.4 s give 25 and 11; a Ref naming no chain adds nothing; the empty domains count 0.
    CVTSNode& titles = volume_.TitleSets().front();
    Node(titles.Title(), short_, 10 * 27000000LL);
    Node(titles.Title(), short_, 44 * 2700000LL);
    Node(titles.Title(), "Gone", 27000000LL);
    StructureEstimator estimator(project_.editor, volume_);
    EXPECT_EQ(estimator.VTSTitleSectors(0), 36);
    EXPECT_EQ(estimator.VTSMenuSectors(0), 0);
    EXPECT_EQ(estimator.VMGMenuSectors(), 0);
}

TEST_F(NodeEstimateTest, AFailingNodeNamesItsChainInTheError) {
    // The engine error keeps its domain and code; its text becomes the node's context.
    DomainContent& menus = volume_.TitleSets().front().Menu();
    Node(menus, short_, 27000000LL);
    Node(menus, odd_, 27000000LL);
    StructureEstimator estimator(project_.editor, volume_);
    try {
        (void)estimator.VTSMenuSectors(0);
        FAIL() << "a track of an unknown kind was estimated";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetDomain(), kDomainDVD);
        EXPECT_EQ(error.GetError(), -19023);
        EXPECT_EQ(std::string(error.what()), "Error accessing 00:00:00:00 in PGC \"" + odd_ + "\"\n");
    }
}

} // namespace structureestimatortest
