// The VOB, cell and VOBU nodes, navigation nodes, block lists, VOBU iterators, stream plans and
// back-end error classes of the volume tree.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "dvd/build/BlockLists.h"
#include "dvd/build/BuildErrors.h"
#include "dvd/build/ESPlan.h"
#include "dvd/build/NavNodes.h"
#include "dvd/build/VOBUIterator.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/operations/compilation/PGCError.h"
#include "dvd/platform/base/text/NameAtom.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/undo/AVUndoAccessor.h"

namespace {

// Turns the outcome of a call into text that a test can compare. The message is returned just for
// a KV_X with domain kDomainDVD and code -1; other KV_X errors give a fixed sentence that matches
// no expected message. Exceptions of other types pass through and fail the test.
std::string NodeErrorText(const std::function<void()>& call) {
    try {
        call();
    } catch (const KV_X& e) {
        if (e.GetDomain() != kDomainDVD || e.GetError() != -1) return "not a 'DVer' -1 error";
        return e.what();
    }
    return "no error";
}

// A VOB of cells, each with the given VOBU count; every VOBU lasts 1 s and has 10 sectors.
CVNode& AddPlannedVOB(CBlockNode& block, std::initializer_list<int> vobusPerCell, int64_t cellTicks = 0) {
    CVNode& vob = block.AppendVNode();
    // Runs on across cells, so the cells follow each other without a gap. For {2, 1} they start at
    // 0 and 54000000, last 54000000 and 27000000, and the VOB lasts 81000000.
    int64_t time = 0;
    uint8_t id = 1;
    for (int count : vobusPerCell) {
        CCellNode& cell = vob.AppendCell();
        // Cell IDs count from 1 while Cells() is indexed from 0, so the cell with ID 5 is
        // Cells()[4].
        cell.ID = id++;
        cell.AngleCount = 1;
        cell.StartTime = time;
        for (int i = 0; i < count; ++i) {
            CVobuNode& vobu = cell.AppendVOBU();
            vobu.StartTime = time;
            vobu.PlayTime = 27000000;
            vobu.PackCount = 10;
            time += 27000000;
        }
        // A cellTicks other than 0 replaces the cell's length only; the start times still follow
        // the VOBUs.
        cell.PlayTime = cellTicks ? cellTicks : time - cell.StartTime;
    }
    vob.PlayTime = time;
    return vob;
}

} // namespace

TEST(VobNodes, TimeOffsetShiftsCellsVobusAndGapsAndBack) {
    CBlockNode block;
    CVNode& vob = AddPlannedVOB(block, {2, 1});
    // The fields are the start and duration of the first gap, then of the second. An offset moves
    // the two starts and leaves the durations 5 and 6 alone.
    vob.AudioGaps().push_back(AudioGap{100, 5, 200, 6});
    vob.SetTimeOffset(0); // unchanged offset: nothing moves
    EXPECT_EQ(vob.Cells()[1].StartTime, 54000000);
    vob.SetTimeOffset(900000);
    EXPECT_EQ(vob.Cells()[0].StartTime, 900000);
    // The third VOBU starts at 54000000 in the VOB, plus the offset of 900000.
    EXPECT_EQ(vob.Cells()[1].VOBUs()[0].StartTime, 54900000);
    EXPECT_EQ(vob.AudioGaps()[0].Gap1Start, 900100);
    EXPECT_EQ(vob.AudioGaps()[0].Gap2Duration, 6);
    // The offset is an absolute value, not a step: setting 0 after 900000 takes the earlier shift
    // back out, and the times return to those planned.
    vob.SetTimeOffset(0);
    EXPECT_EQ(vob.Cells()[0].VOBUs()[1].StartTime, 27000000);
    EXPECT_EQ(vob.AudioGaps()[0].Gap2Start, 200);
}

TEST(VobNodes, EmptyVobAndFreshVobuDefaults) {
    CVNode vob;
    EXPECT_EQ(vob.GetLBN(), 0u);
    EXPECT_EQ(vob.PackCount(), 0u);
    CVobuNode vobu;
    // 0xFFFF stands for a search entry that has not been set; angle addresses and sizes start at 0
    // instead.
    for (std::size_t i = 0; i < kVobuSearchSteps; ++i) EXPECT_EQ(vobu.SearchIndex(i), 0xFFFF);
    for (std::size_t i = 0; i < kMaxAngles; ++i) {
        EXPECT_EQ(vobu.AngleAddress(i), 0u);
        EXPECT_EQ(vobu.AngleSize(i), 0u);
    }
    EXPECT_EQ(vobu.MuxRate, 10080000.0);
    // Both accessors check their index and throw, on reading as well as on writing, rather than
    // touch memory outside their tables.
    EXPECT_THROW(vobu.SearchIndex(42), std::out_of_range);
    EXPECT_THROW(vobu.SetAngleAddress(9, 1), std::out_of_range);
}

TEST(VobNodes, GrowingCellListKeepsVobusPointingAtTheirCells) {
    CBlockNode block;
    CVNode& vob = block.AppendVNode();
    for (uint8_t id = 1; id <= 20; ++id) {
        CCellNode& cell = vob.AppendCell();
        cell.ID = id;
        // The VOBU is attached while the cell list is still growing. If a later AppendCell moves
        // the cells, the VOBU's pointer to its cell has to move along, which the loop below checks
        // for all 20 cells.
        cell.AppendVOBU().PackCount = id;
    }
    for (const CCellNode& cell : vob.Cells()) {
        EXPECT_EQ(cell.VOB(), &vob);
        EXPECT_EQ(cell.VOBUs()[0].Cell(), &cell);
        EXPECT_EQ(cell.VOBUs()[0].CellID(), cell.ID);
    }
    // The pack counts are 1 to 20, and 20 * 21 / 2 = 210.
    EXPECT_EQ(vob.PackCount(), 210u);
    EXPECT_EQ(vob.CellVOBUCount(), 20u);
}

TEST(BlockLists, FindCellCountsVobsAcrossBlocks) {
    VOBSNode vobs;
    // Three blocks of 2, 1 and 3 VOBs, each VOB with two cells of one VOBU.
    for (int count : {2, 1, 3}) {
        CBlockNode& block = vobs.AppendBlock();
        for (int i = 0; i < count; ++i) AddPlannedVOB(block, {1, 1});
    }
    EXPECT_EQ(vobs.VOBCount(), 6u);
    // VOB and cell numbers count from 1 and run on across blocks. The first two blocks hold 2 + 1
    // = 3 VOBs, so number 4 is the first VOB of the third block.
    EXPECT_EQ(&vobs.FindCell(4, 1), &vobs.Blocks()[2].VOB(0).Cells()[0]);
    EXPECT_EQ(&vobs.FindCell(6, 2), &vobs.Blocks()[2].VOB(2).Cells()[1]);
    // Just past the end in each respect: there are six VOBs, and each has two cells. The two cases
    // carry different messages.
    EXPECT_EQ(NodeErrorText([&] { vobs.FindCell(7, 1); }),
              "Couldn't find specificed VOB in the BLOCK from FindCell.");
    EXPECT_EQ(NodeErrorText([&] { vobs.FindCell(1, 3); }),
              "Couldn't find specificed CELL in the VOB from FindCell.");
    // The block's own position among its owner's blocks, counted from 0.
    EXPECT_EQ(vobs.Blocks()[1].GetIterator(), 1u);
    // 6 VOBs of 2 VOBUs with 10 sectors each make 120.
    EXPECT_EQ(vobs.SectorCount(), 120u);
    EXPECT_EQ(vobs.VOBUCount(), 12u);
}

TEST(BlockLists, CopiesReOwnBlocksAndVobs) {
    VOBSNode vobs;
    // The count 0 makes a VOB with one cell and no VOBU in it.
    AddPlannedVOB(vobs.AppendBlock(), {0});
    EXPECT_TRUE(vobs.IsEmpty()); // VOBs without VOBUs hold no sector
    VOBSNode copy(vobs);
    // Copying the list makes new blocks, and each has to name the list it now sits in; the
    // source's blocks keep their owner.
    EXPECT_EQ(copy.Blocks()[0].Owner(), &copy);
    EXPECT_EQ(vobs.Blocks()[0].Owner(), &vobs);
    // The VOB is shared and follows the block that last took it.
    EXPECT_EQ(copy.Blocks()[0].VOB(0).Block(), &copy.Blocks()[0]);
    // A block outside a list has no owner in which to find its position, so asking for it is an
    // error.
    CBlockNode orphan;
    EXPECT_EQ(NodeErrorText([&] { orphan.GetIterator(); }), "CBlockNode::GetIterator() failed.");
}

TEST(BlockLists, BlockTypeOfPlan) {
    EXPECT_EQ((BlockPlan{false, false}.BlockType()), kBlockContiguous);
    // With the first flag alone the block is interleaved; with the second set as well it is a
    // multi-angle block.
    EXPECT_EQ((BlockPlan{true, false}.BlockType()), kBlockInterleaved);
    EXPECT_EQ((BlockPlan{true, true}.BlockType()), kBlockMultiAngle);
}

namespace {

// A title set whose title domain has one block of one VOB with cells of 1 s each (the middle one an
// angle block of 3 cells) and one chain playing them.
struct NavFixture {
    // The pointers below come from references handed out while this volume is filled, so they are
    // good only as long as it lives.
    CVolumeNode volume;
    CVTSNode* vts;
    CVNode* vob;
    CPGCNode* pgc;

    NavFixture() {
        vts = &volume.AppendTitleSet("Main");
        vob = &AddPlannedVOB(vts->Title().vobs.AppendBlock(), {1, 1, 1, 1, 1});
        // Indexes 1 to 3 are the cells with IDs 2 to 4. Each of them carries the angle count of
        // the whole block.
        for (std::size_t i = 1; i <= 3; ++i) vob->Cells()[i].AngleCount = 3;
        pgc = &vts->Title().nav.AppendPGCToFirstLU();
        pgc->Ref = "PGC 1";
        CPGNode& pg = pgc->AppendPG();
        // The references name the cells by the IDs that AddPlannedVOB gave them, one for each
        // angle too, so the chain has five.
        for (uint8_t id = 1; id <= 5; ++id) pg.AppendCell().CellID = id;
    }
};

} // namespace

TEST(NavNodes, PlayTimeCountsAnAngleBlockOnce) {
    NavFixture f;
    // Cell 1, one angle of the block and cell 5 make 3 s, although the VOB holds 5 s of cells.
    EXPECT_EQ(f.pgc->PlayTime(), 3 * 27000000);
    // Unlike the play time, this counts each reference, angles included.
    EXPECT_EQ(f.pgc->CellCount(), 5u);
    // Only 2 references left for an angle block of 3.
    f.pgc->PGs()[0].Cells().pop_back();
    // The chain now refers to cells 1, 2 and 3. The block that begins at cell 2 needs references
    // to 2, 3 and 4, so the play time cannot be worked out and an error is raised.
    f.pgc->PGs()[0].Cells().pop_back();
    EXPECT_EQ(NodeErrorText([&] { f.pgc->PlayTime(); }), "Error while processing navigation information.");
}

TEST(NavNodes, LookupsAndFirstUnit) {
    CNavNode nav;
    // With no unit at all the count is simply 0, while asking for the chains themselves is an
    // error. Code that may meet an empty nav can test the count first.
    EXPECT_EQ(nav.FirstLUPGCCount(), 0u);
    EXPECT_EQ(NodeErrorText([&] { nav.FirstLUPGCs(); }), "No LU's in nav, so no PGCNodes.");
    nav.AppendPGCToFirstLU().Ref = "A";
    nav.AppendPGCToFirstLU().TitleNum = 7;
    // Both chains now have the same Ref, so the lookup below shows which one wins: the first in
    // order.
    nav.LUs()[0].PGCs()[1].Ref = "A";
    EXPECT_EQ(nav.FirstLUPGCCount(), 2u);
    EXPECT_EQ(nav.FindPGC("A", true), &nav.LUs()[0].PGCs()[0]);
    // The second argument decides how a miss is reported: false returns a null pointer, true
    // raises an error that quotes the reference.
    EXPECT_EQ(nav.LUs()[0].FindPGC("B", false), nullptr);
    EXPECT_EQ(NodeErrorText([&] { nav.FindPGC("B", true); }), "ERROR: PGC Reference 'B' not found.\n");
    for (const CPGCNode& pgc : nav.LUs()[0].PGCs()) EXPECT_EQ(pgc.Owner(), &nav.LUs()[0]);
}

TEST(NavNodes, VolumeSearchesMenusBeforeTitles) {
    NavFixture f;
    // The same Ref is now in the title domain and in the menu of the title set, and the menu's
    // chain is found. Once the manager's menu has it as well, that one comes before both.
    f.vts->Menu().nav.AppendPGCToFirstLU().Ref = "PGC 1";
    EXPECT_EQ(&f.volume.FindPGCByReference("PGC 1"), &f.vts->Menu().nav.FirstLUPGCs()[0]);
    f.volume.Manager().Menu().nav.AppendPGCToFirstLU().Ref = "PGC 1";
    EXPECT_EQ(&f.volume.FindPGCByReference("PGC 1"), &f.volume.Manager().Menu().nav.FirstLUPGCs()[0]);
    EXPECT_EQ(NodeErrorText([&] { f.volume.FindPGCByReference("X"); }),
              "ERROR: PGC Reference 'X' not found.\n");
}

TEST(NavNodes, CopiedTitleSetPointsItsContentsAtTheCopy) {
    NavFixture f;
    // Set before the copy is made, so both title sets carry the flag.
    f.vts->IsCSSEnabled = true;
    CVTSNode copy(*f.vts);
    // Every level that keeps a pointer to its parent is checked from the top down to a cell
    // reference. A plain member copy would leave these pointing into the original title set.
    EXPECT_EQ(copy.Title().owner, &copy);
    EXPECT_EQ(copy.Title().nav.Owner(), &copy.Title());
    EXPECT_EQ(copy.Title().vobs.Owner(), &copy.Title());
    EXPECT_EQ(copy.Title().nav.FirstLUPGCs()[0].PGs()[0].Cells()[0].Owner(),
              &copy.Title().nav.FirstLUPGCs()[0].PGs()[0]);
    EXPECT_EQ(copy.Name(), "Main");
    // The VOBU looks the flag up through its parents rather than holding it. VOBs are shared by
    // copies of a block list, so this checks that the path still leads to a title set after
    // copying.
    EXPECT_TRUE(f.vob->Cells()[0].VOBUs()[0].IsCSSEnabled());
}

TEST(PGCContext, TimeWithinTheChainThatPlaysTheCell) {
    NavFixture f;
    // Cell 5 starts at 4 s; the angle block before it counts once: 2 s before it in the chain.
    const PGCInfo info = PGCInfo::At(*f.vob, 4 * 27000000 + 500);
    EXPECT_EQ(info.reference, "PGC 1");
    EXPECT_EQ(info.time, 2 * 27000000 + 500);
    // FromCell takes the cell's own start: cell 1 and the angle block, counted once, lie before it
    // in the chain, hence 2 s and not the 4 s of the VOB.
    EXPECT_EQ(PGCInfo::FromCell(f.vob->Cells()[4]).time, 2 * 27000000);
    EXPECT_EQ(PGCInfo::FromVOBU(f.vob->Cells()[4].VOBUs()[0], 4 * 27000000).reference, "PGC 1");
}

// The chain a fault lies in is named as its author named it in the volume's project.
TEST(PGCContext, TheChainCarriesTheNameItsAuthorGaveIt) {
    NodePtr tree(new AVTree(InternName("DVDTitle")));
    DREditor project(tree->AsMultiNode(), AVUndoAccessor());
    PGCEditor chain = project.GetPGCArray().Append();
    chain.SetUserName("Main menu");
    // The volume is built on the project here, which is what lets PGCInfo turn a chain's reference
    // into the name given by its author.
    CVolumeNode volume(project);
    CVTSNode& vts = volume.AppendTitleSet("Main");
    CVNode& vob = AddPlannedVOB(vts.Title().vobs.AppendBlock(), {1});
    CPGCNode& pgc = vts.Title().nav.AppendPGCToFirstLU();
    // Chains are matched by the editor's GetName, not by the user name. The info reports both:
    // this one as reference and "Main menu" as name.
    pgc.Ref = chain.GetName();
    pgc.AppendPG().AppendCell().CellID = 1;
    const PGCInfo info = PGCInfo::At(vob, 500);
    EXPECT_EQ(info.reference, chain.GetName());
    EXPECT_EQ(info.name, "Main menu");
    // A Ref the project has no chain of leaves the name empty.
    pgc.Ref = "gone";
    EXPECT_EQ(PGCInfo::At(vob, 500).name, "");
}

TEST(PGCContext, WithoutNavigationTimeIsRelativeToTheVob) {
    CBlockNode block;
    CVNode& vob = AddPlannedVOB(block, {2});
    // The block belongs to no domain, so there is no chain to measure from. The VOB then starts at
    // 1000, and time 5000 lies 4000 into it.
    vob.SetTimeOffset(1000);
    const PGCInfo info = PGCInfo::At(vob, 5000);
    EXPECT_EQ(info.time, 4000);
    EXPECT_EQ(info.reference, "");
    EXPECT_EQ(info.name, "");
    EXPECT_EQ(info.videoType, 0);
}

TEST(VOBUIterator, WalksAcrossCellsBothWays) {
    CBlockNode block;
    CVNode& vob = AddPlannedVOB(block, {2, 1});
    // With true the iterator starts behind the last VOBU, so one step back is needed before
    // Current has something to return.
    VOBUIterator it(vob, true);
    EXPECT_TRUE(it.AtEnd());
    it.Previous();
    EXPECT_EQ(&it.Current(), &vob.Cells()[1].VOBUs()[0]);
    // The VOBU is the first of its cell, yet this is false: AtCellStart tells whether the last
    // step crossed from one cell into another, and the step back from the end stayed within the
    // last cell.
    EXPECT_FALSE(it.AtCellStart());
    VOBUIterator forward(vob, false);
    EXPECT_TRUE(forward.AtBegin());
    forward.Next();
    forward.Next();
    // The second step goes from the last VOBU of the first cell into the second cell, so this time
    // the border was crossed.
    EXPECT_TRUE(forward.AtCellStart());
    EXPECT_EQ(forward.CellIndex(), 1u);
    // The postfix form returns a copy that stays on the last VOBU while forward itself moves to
    // the end.
    VOBUIterator old = forward++;
    EXPECT_FALSE(forward.AtCellStart());
    EXPECT_TRUE(forward.AtEnd());
    EXPECT_EQ(&old.Current(), &vob.Cells()[1].VOBUs()[0]);
    forward.Next(); // stays at the end
    EXPECT_TRUE(forward.AtEnd());
    --forward;
    --forward;
    // Two steps back from the end reach the second VOBU of the first cell. It is the last VOBU
    // there, but the step crossed the border backwards, which counts as well.
    EXPECT_TRUE(forward.AtCellStart());
    EXPECT_EQ(&forward.Current(), &vob.Cells()[0].VOBUs()[1]);
}

TEST(VOBUIterator, UnplannedVobAndEmptyLeaf) {
    CBlockNode block;
    // A cell without VOBUs is refused like a VOB without cells, for either starting end.
    CVNode& vob = AddPlannedVOB(block, {0});
    EXPECT_EQ(NodeErrorText([&] { VOBUIterator it(vob, false); }),
              "VOBUIterator constructed on an unplanned VOB.");
    CVNode empty;
    EXPECT_EQ(NodeErrorText([&] { VOBUIterator it(empty, true); }),
              "VOBUIterator constructed on an unplanned VOB.");
    // A default iterator has no leaf. It can still be stepped from begin to end, so a loop over it
    // finishes, but reading through it raises an error.
    LeafIterator leaf;
    EXPECT_TRUE(leaf.AtBegin());
    EXPECT_FALSE(leaf.AtEnd());
    leaf.Next();
    EXPECT_TRUE(leaf.AtEnd());
    EXPECT_EQ(NodeErrorText([&] { leaf.Current(); }), "Dereferenced NULL LeafIterator.");
}

TEST(ESPlan, TrackAccessEqualityAndDump) {
    ESPlan plan(1, 2);
    plan.AppendTrack().trackNumber = 1;
    plan.AppendTrack().trackNumber = 2;
    EXPECT_EQ(plan.At(1).trackNumber, 2);
    // A track keeps a pointer to the plan it was appended to.
    EXPECT_EQ(plan.At(1).plan, &plan);
    EXPECT_EQ(NodeErrorText([&] { plan.At(2); }), "Invalid Track Index");

    ESPlan a(0, 0), b(0, 0);
    a.AppendTrack().segments.emplace_back();
    b.AppendTrack().segments.emplace_back();
    EXPECT_TRUE(a == b);
    // Equality goes down to the fields of each segment, so one differing Split is enough to make
    // the plans unequal.
    b.At(0).segments.front().Split = 1;
    EXPECT_FALSE(a == b);

    ESPlan fresh(0, 0);
    fresh.AppendTrack();
    std::ostringstream out;
    out << fresh;
    // The exact text of a track with default values, tabs and spaces included; its decode type
    // starts at 3, not 0.
    EXPECT_EQ(out.str(),
              "\nESPLAN\n  esTRACK:\n\t   track#: \t0\n    decode#:\t0\ndecode type:\t3\n    format: \t0\n");
}

TEST(BuildErrors, CaughtAsEngineErrorOrByType) {
    struct Case {
        std::function<void()> raise;
        int32_t code;
        const char* text;
    };
    const Case cases[] = {
        {[] { throw EditDisc::errInconsistantDisc(); }, -31200, "EditOnDisc -- disc in inconsistant state."},
        {[] { throw EditDisc::errCannotEditThisDisc(); }, -31201, "EditOnDisc -- Cannot edit this disc."},
        {[] { throw EditDisc::errMustDefragmentThisDisc(); }, -31202,
         "EditOnDisc -- This disc must be defragmented."},
        {[] { throw EditDisc::errMustSetLayerBreak(); }, -31203,
         "DualLayer -- This disc requires a layer break."},
        {[] { throw EditDisc::errNoDualLayerEOD(); }, -31204, "EditOnDisc -- Cannot edit a dual layer disc."},
        {[] { throw EditDisc::errVMGDoesNotFitOnLayer1(); }, -31205,
         "EditOnDisc -- VMG does not fit on layer 1."},
    };
    for (const Case& c : cases) {
        // The handler names the base class KV_X, so the table shows that domain, code and text
        // survive when the caller does not know the exact type.
        try {
            c.raise();
            ADD_FAILURE() << "no error";
        } catch (const KV_X& e) {
            EXPECT_EQ(e.GetDomain(), kDomainDVD);
            EXPECT_EQ(e.GetError(), c.code);
            EXPECT_STREQ(e.what(), c.text);
        }
    }
    EXPECT_THROW(throw EditDisc::errMustSetLayerBreak(), EditDisc::errMustSetLayerBreak);
    bool caughtOther = false;
    try {
        // The inner handler names a sibling class and must not take the error, which then reaches
        // the outer handler for the base class.
        try {
            throw EditDisc::errNoDualLayerEOD();
        } catch (const EditDisc::errMustSetLayerBreak&) {
        }
    } catch (const KV_X&) {
        caughtOther = true;
    }
    EXPECT_TRUE(caughtOther);
    InexplicableValueError value("not allowed with missing stream", -101);
    // This error belongs to kDomainKV, not to the kDomainDVD of the disc errors above, so its code
    // has to be read together with its domain.
    EXPECT_EQ(value.GetDomain(), kDomainKV);
    EXPECT_EQ(value.GetError(), -101);
}

TEST(VolumeTreeHelpers, LastSectorIndexAndFieldPeriod) {
    // The index of the sector that holds the last byte: 2048 bytes still end in sector 0, and byte
    // 2049 opens sector 1. Zero bytes give 0 instead of wrapping below zero.
    const std::pair<uint64_t, uint32_t> cases[] = {{0, 0}, {1, 0}, {2048, 0}, {2049, 1}, {4096, 1}};
    for (const auto& [bytes, index] : cases) EXPECT_EQ(LastSectorIndex(bytes), index) << bytes;
    // In ticks of 27 MHz, 50 fields a second last 27000000 / 50 = 540000 each, and 60000/1001
    // fields a second last 450450.
    EXPECT_EQ(FieldPeriod(1), 540000);
    EXPECT_EQ(FieldPeriod(2), 450450);
    EXPECT_EQ(NodeErrorText([] { FieldPeriod(3); }), "Video format not supported on DVD.");
    CVolumeNode volume;
    EXPECT_TRUE(volume.ManagerHasNoMenus());
    DomainContent content;
    content.audio.resize(8);
    // Setting Coding is what marks an entry as used here; the other seven keep their defaults and
    // are not counted.
    content.audio[2].Coding = 0;
    EXPECT_EQ(CVolumeNode::CountUsedAudioInfos(content), 1u);
}
