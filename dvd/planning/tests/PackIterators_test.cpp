// Tests of the pack iterators (SCR order within a VOB, interleaved units across the VOBs of a block,
// blocks of a title) and of the walk over the cells of a volume.
#include "dvd/build/PackIterators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "dvd/planning/tests/PackTestStreams.h"

namespace {

using packtest::FixedChunkPlan;
using packtest::HandAUList;
using packtest::UnitsOfSizes;

// A VOB with one cell whose VOBUs carry the given interleaved-unit numbers, and pack lists built by hand.
class HandVOB {
public:
    HandVOB(CVNode& vob, const std::vector<uint16_t>& unitNumbers) : vob_(vob) {
        CCellNode& cell = vob.AppendCell();
        for (uint16_t n : unitNumbers) cell.AppendVOBU().ILVUNum = n;
    }
    // A list of the kind whose packs lie in the VOBUs given by index, with these absolute SCRs.
    void AddStream(int32_t kind, uint32_t number, const std::vector<std::pair<size_t, int64_t>>& packs) {
        aus_.push_back(std::make_unique<HandAUList>(kind, UnitsOfSizes({100000})));
        auto list =
            std::make_unique<PackList>(*aus_.back(), &vob_, std::make_unique<FixedChunkPlan>(20, 0, 0));
        list->SetStreamNumber(int32_t(number));
        PackList& stored = PackList::AddList(vob_.PackLists(), std::move(list));
        for (const auto& [vobu, scr] : packs) stored.AppendPack(100, &vob_.Cells()[0].VOBUs().at(vobu));
        stored.ResizeSCRs(uint32_t(stored.PackCount()));
        PackCursor c = stored.Begin();
        for (const auto& [vobu, scr] : packs) {
            c.SetSCR(scr);
            c.Next();
        }
    }

private:
    CVNode& vob_;
    std::vector<std::unique_ptr<HandAUList>> aus_;
};

// (VOB ID, stream kind, pack index) of each pack an iterator delivers until its count is reached.
using Delivered = std::vector<std::tuple<uint32_t, int32_t, uint32_t>>;

Delivered WalkAll(ProgramStreamPackIterator& it) {
    Delivered out;
    for (int guard = 0; !it.Done() && guard < 1000; ++guard) {
        PackCursor& c = it.Current();
        out.emplace_back(c.List().Owner()->VOBID(), c.List().AUs().StreamType(), c.Index());
        it.Next();
    }
    return out;
}

TEST(VOBPackIteratorTest, SmallestSCRFirstAndTheLaterKeyAmongEqualOnes) {
    CVNode vob;
    vob.SetVOBID(1);
    HandVOB hand(vob, {0, 0});
    hand.AddStream(kStreamNAV, 0, {{0, 0}, {1, 1000}});
    hand.AddStream(kStreamVideo, 0, {{0, 0}, {0, 500}, {1, 1000}});
    hand.AddStream(kStreamSPU, 0, {}); // never selected
    VOBPackIterator it(vob.PackLists());
    EXPECT_EQ(it.PackCount(), 5);
    const Delivered expected = {{1, kStreamVideo, 0},
                                {1, kStreamNAV, 0},
                                {1, kStreamVideo, 1},
                                {1, kStreamVideo, 2},
                                {1, kStreamNAV, 1}};
    std::unique_ptr<ProgramStreamPackIterator> start = it.Clone();
    EXPECT_EQ(WalkAll(it), expected);
    it.Next(); // past the end: nothing
    EXPECT_EQ(it.PackIndex(), 5);
    EXPECT_EQ(WalkAll(*start), expected); // the clone kept its own position

    VOBPackIterator fresh(vob.PackLists());
    ASSERT_NE(fresh.FindStream({kStreamNAV, 0}), nullptr);
    EXPECT_EQ(fresh.FindStream({kStreamNAV, 0})->List().AUs().StreamType(), kStreamNAV);
    EXPECT_EQ(fresh.FindStream({kStreamAC3, 0}), nullptr);
    EXPECT_EQ(&fresh.CurrentVOB(), &fresh);
}

// Per VOB: units of one NAV pack and two video packs, SCRs rising within the VOB.
void AddUnits(HandVOB& hand, size_t units) {
    std::vector<std::pair<size_t, int64_t>> nav, video;
    for (size_t u = 0; u < units; ++u) {
        const int64_t t = int64_t(u) * 100;
        nav.push_back({u, t});
        video.push_back({u, t + 1});
        video.push_back({u, t + 2});
    }
    hand.AddStream(kStreamNAV, 0, nav);
    hand.AddStream(kStreamVideo, 0, video);
}

// The VOB IDs of the delivered packs, one entry per run of packs from the same VOB, with run lengths.
std::vector<std::pair<uint32_t, int>> VOBRuns(const Delivered& packs) {
    std::vector<std::pair<uint32_t, int>> runs;
    for (const auto& [vob, kind, index] : packs) {
        if (runs.empty() || runs.back().first != vob)
            runs.emplace_back(vob, 1);
        else
            ++runs.back().second;
    }
    return runs;
}

TEST(BlockPackIteratorTest, InterleavedUnitsTakeTurnsAcrossTheVOBs) {
    CBlockNode block;
    block.BlockType = kBlockMultiAngle;
    std::vector<std::unique_ptr<HandVOB>> hands;
    for (uint32_t id = 1; id <= 2; ++id) {
        CVNode& vob = block.AppendVNode();
        vob.SetVOBID(id);
        hands.push_back(std::make_unique<HandVOB>(vob, std::vector<uint16_t>{0, 1}));
        AddUnits(*hands.back(), 2);
    }
    BlockPackIterator it(block);
    EXPECT_EQ(it.PackCount(), 12);
    const Delivered packs = WalkAll(it);
    const std::vector<std::pair<uint32_t, int>> expected = {{1, 3}, {2, 3}, {1, 3}, {2, 3}};
    EXPECT_EQ(VOBRuns(packs), expected);
    EXPECT_EQ(std::get<1>(packs[3]), kStreamNAV); // every unit opens with its NAV pack
    EXPECT_EQ(it.Round(), 1);
    it.Next();
    EXPECT_EQ(it.PackIndex(), 12);
}

TEST(BlockPackIteratorTest, AVOBThatRunsOutOfUnitsIsSkipped) {
    CBlockNode block;
    block.BlockType = kBlockInterleaved;
    std::vector<std::unique_ptr<HandVOB>> hands;
    const size_t units[] = {1, 2, 2};
    for (uint32_t id = 1; id <= 3; ++id) {
        CVNode& vob = block.AppendVNode();
        vob.SetVOBID(id);
        std::vector<uint16_t> numbers;
        for (size_t u = 0; u < units[id - 1]; ++u) numbers.push_back(uint16_t(u));
        hands.push_back(std::make_unique<HandVOB>(vob, numbers));
        AddUnits(*hands.back(), units[id - 1]);
    }
    BlockPackIterator it(block);
    ASSERT_EQ(it.PackCount(), 15);
    const Delivered packs = WalkAll(it);
    ASSERT_EQ(packs.size(), 15u);
    const std::vector<std::pair<uint32_t, int>> expected = {{1, 3}, {2, 3}, {3, 3}, {2, 3}, {3, 3}};
    EXPECT_EQ(VOBRuns(packs), expected);
    // No pack is delivered twice.
    Delivered sorted = packs;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
}

TEST(TitlePackIteratorTest, BlocksFollowEachOtherAndEmptyOnesArePassed) {
    VOBSNode title;
    std::vector<std::unique_ptr<HandVOB>> hands;
    const size_t packsPerBlock[] = {3, 0, 5};
    for (uint32_t b = 0; b < 3; ++b) {
        CBlockNode& block = title.AppendBlock();
        CVNode& vob = block.AppendVNode();
        vob.SetVOBID(b + 1);
        hands.push_back(std::make_unique<HandVOB>(vob, std::vector<uint16_t>{0}));
        std::vector<std::pair<size_t, int64_t>> video;
        for (size_t p = 0; p < packsPerBlock[b]; ++p) video.push_back({0, int64_t(p)});
        hands.back()->AddStream(kStreamVideo, 0, video);
    }
    TitlePackIterator it(title);
    EXPECT_EQ(it.PackCount(), 8);
    std::vector<size_t> blockOfPack;
    std::unique_ptr<ProgramStreamPackIterator> middle;
    for (int guard = 0; !it.Done() && guard < 100; ++guard) {
        blockOfPack.push_back(it.CurrentBlockIndex());
        EXPECT_EQ(it.Current().List().Owner()->VOBID(), it.CurrentBlockIndex() + 1);
        if (it.PackIndex() == 2) middle = it.Clone();
        it.Next();
    }
    EXPECT_EQ(blockOfPack, (std::vector<size_t>{0, 0, 0, 2, 2, 2, 2, 2}));
    it.Next();
    EXPECT_EQ(it.PackIndex(), 8);
    ASSERT_NE(middle, nullptr);
    EXPECT_EQ(middle->PackIndex(), 2);
    middle->Next();
    EXPECT_EQ(middle->CurrentVOB().Current().List().Owner()->VOBID(), 3u);
    ASSERT_NE(middle->FindStream({kStreamVideo, 0}), nullptr);
}

TEST(DiscCellIteratorTest, WalksTheCellsOfEveryDomainWithChains) {
    CVolumeNode volume;
    CVTSNode& first = volume.AppendTitleSet("A");
    CVTSNode& second = volume.AppendTitleSet("B");
    {
        CPGCNode& chain = first.Title().nav.AppendPGCToFirstLU();
        chain.AppendPG().AppendCell().Name = "t1.a";
        chain.AppendPG().AppendCell().Name = "t1.b";
    }
    first.Title().nav.AppendPGCToFirstLU().AppendPG().AppendCell().Name = "t1.c";
    second.Menu().nav.AppendLU(); // a unit without chains before the one with a chain
    second.Menu().nav.AppendLU().AppendPGC().AppendPG().AppendCell().Name = "m2.a";

    DiscCellIterator it(volume);
    EXPECT_EQ(it.Domain(), DiscCellIterator::kTitleSetTitles);
    EXPECT_EQ(it.TitleSet(), 1);
    ASSERT_NE(it.CurrentCell(), nullptr);
    std::vector<std::string> names = {it.CurrentCell()->Name};
    for (CellRef* cell = it.Advance(); it.Passes() == 0; cell = it.Advance()) {
        ASSERT_NE(cell, nullptr);
        names.push_back(cell->Name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"t1.a", "t1.b", "t1.c", "m2.a"}));
    // The pass ended by wrapping round to the first domain with chains.
    EXPECT_EQ(it.Passes(), 1);
    ASSERT_NE(it.CurrentCell(), nullptr);
    EXPECT_EQ(it.CurrentCell()->Name, "t1.a");
    EXPECT_EQ(it.CurrentPGC(), &first.Title().nav.LUs()[0].PGCs()[0]);
}

TEST(DiscCellIteratorTest, AVolumeWithoutChainsEndsWithoutACell) {
    CVolumeNode none;
    DiscCellIterator bare(none);
    EXPECT_EQ(bare.CurrentCell(), nullptr);
    EXPECT_GE(bare.Passes(), 1);
    EXPECT_LE(bare.Passes(), 2);

    CVolumeNode empty;
    empty.AppendTitleSet("A").Title().nav.AppendLU();
    DiscCellIterator it(empty);
    EXPECT_EQ(it.CurrentCell(), nullptr);
    EXPECT_EQ(it.CurrentPGC(), nullptr);
    EXPECT_GE(it.Passes(), 1);
    EXPECT_LE(it.Passes(), 2);
    EXPECT_EQ(it.Advance(), nullptr); // stops: a pass is complete
}

} // namespace
