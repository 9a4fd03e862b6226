// The packs of a VOB, a block and a title in on-disc order (merged across streams by SCR, interleaved
// units taken in turn), and the walk over every cell of every program chain of a volume.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "dvd/build/BlockLists.h"
#include "dvd/build/NavNodes.h"
#include "dvd/build/PackList.h"
#include "dvd/build/VolumeTree.h"

class VOBPackIterator;

// Common base of the pack iterators: how many packs were delivered and how many will be. Every walk is
// bounded by the pack count: Next at the end changes nothing.
class ProgramStreamPackIterator {
public:
    virtual ~ProgramStreamPackIterator();

    virtual std::unique_ptr<ProgramStreamPackIterator> Clone() const = 0;
    // The cursor of the pack to deliver; std::out_of_range when the iterator has no pack.
    virtual PackCursor& Current() = 0;
    virtual const PackCursor& Current() const = 0;
    // Advances by one pack (here: the count only).
    virtual void Next() { ++packIndex_; }
    // The cursor of the stream in the current VOB; null when the VOB has no list of that key.
    virtual PackCursor* FindStream(const KeyIndexPair& key) = 0;
    virtual VOBPackIterator& CurrentVOB() = 0;

    int32_t PackIndex() const { return packIndex_; }
    int32_t PackCount() const { return packCount_; }
    // Every pack delivered.
    bool Done() const { return packIndex_ >= packCount_; }

protected:
    ProgramStreamPackIterator() = default;
    ProgramStreamPackIterator(const ProgramStreamPackIterator&) = default;
    ProgramStreamPackIterator& operator=(const ProgramStreamPackIterator&) = default;

    int32_t packIndex_ = 0;
    int32_t packCount_ = 0;
};

// The packs of one VOB, merged across its streams: always the pack with the smallest absolute SCR next,
// the stream later in key order first among equal SCRs. The VOB's lists must outlive the iterator and
// have their SCRs sized (std::out_of_range otherwise).
class VOBPackIterator : public ProgramStreamPackIterator {
public:
    explicit VOBPackIterator(VOBPackLists& lists);

    std::unique_ptr<ProgramStreamPackIterator> Clone() const override;
    PackCursor& Current() override;
    const PackCursor& Current() const override;
    void Next() override;
    PackCursor* FindStream(const KeyIndexPair& key) override;
    VOBPackIterator& CurrentVOB() override { return *this; }

    // The stream of the pack to deliver; null when none is selected.
    const KeyIndexPair* CurrentKey() const;

private:
    void Select();

    std::vector<std::pair<KeyIndexPair, PackCursor>> streams_; // in key order
    std::ptrdiff_t current_ = -1;                              // none before the first selection
};

// The packs of one block: a single VOB's in order, or those of the VOBs of an interleaved block taken
// one interleaved unit at a time (unit 0 of every VOB, then unit 1, ...), switching at the NAV pack
// that opens a unit of another number. VOBs that ran out of packs are skipped.
class BlockPackIterator : public ProgramStreamPackIterator {
public:
    explicit BlockPackIterator(CBlockNode& block);

    std::unique_ptr<ProgramStreamPackIterator> Clone() const override;
    PackCursor& Current() override { return CurrentVOB().Current(); }
    const PackCursor& Current() const override;
    void Next() override;
    PackCursor* FindStream(const KeyIndexPair& key) override { return CurrentVOB().FindStream(key); }
    VOBPackIterator& CurrentVOB() override;

    std::size_t CurrentVOBIndex() const { return current_; }
    // Complete passes over the VOBs.
    int32_t Round() const { return round_; }

private:
    // To the next VOB with packs left, wrapping to the first (and one round more) after the last.
    void MoveToNextVOB();

    std::vector<VOBPackIterator> vobs_;
    std::size_t current_ = 0;
    int32_t round_ = 0;
};

// The packs of a title: its blocks' packs, block after block (blocks without packs are skipped).
class TitlePackIterator : public ProgramStreamPackIterator {
public:
    // One block iterator per block of the title's VOB set, in order.
    explicit TitlePackIterator(VOBSNode& blocks);

    std::unique_ptr<ProgramStreamPackIterator> Clone() const override;
    PackCursor& Current() override { return CurrentBlock().Current(); }
    const PackCursor& Current() const override;
    void Next() override;
    PackCursor* FindStream(const KeyIndexPair& key) override { return CurrentBlock().FindStream(key); }
    VOBPackIterator& CurrentVOB() override { return CurrentBlock().CurrentVOB(); }

    BlockPackIterator& CurrentBlock();
    std::size_t CurrentBlockIndex() const { return current_; }

private:
    void SkipSpentBlocks();

    std::vector<BlockPackIterator> blocks_;
    std::size_t current_ = 0;
};

// Visits every cell entry of every program chain of a volume, domain by domain: the manager's menus
// (2), then per title set its menus (3) and its titles (4). A domain's program chains are those of its
// language units in order; a chain's cells are those of its programs in order. The volume must outlive
// the iterator and keep its nodes in place.
class DiscCellIterator {
public:
    static constexpr int32_t kManagerMenus = 2;
    static constexpr int32_t kTitleSetMenus = 3;
    static constexpr int32_t kTitleSetTitles = 4;

    // On the first cell of the first domain that has program chains.
    explicit DiscCellIterator(CVolumeNode& plan);

    // The current cell entry; null when the domain has no chains, or the position is past the last
    // chain or past the chain's last cell.
    CellRef* CurrentCell() const;
    // The current program chain; null when there is none at the position.
    CPGCNode* CurrentPGC() const;
    // One cell on (into the next chain, the next domain); answers CurrentCell.
    CellRef* Next();
    // Next until a cell is reached or a pass over all domains is complete.
    CellRef* Advance();
    // To the next domain with program chains, adding a pass when wrapping back to the manager's menus;
    // gives up after two passes added in one call (a volume without any chain).
    void NextDomain();

    int32_t Domain() const { return domain_; }
    int32_t TitleSet() const { return titleSet_; }
    int32_t PGC() const { return pgc_; }
    int32_t Cell() const { return cell_; }
    int32_t Passes() const { return passes_; }

private:
    DomainContent* CurrentDomain() const;
    std::size_t ChainCount() const;

    CVolumeNode* plan_;
    int32_t domain_ = kManagerMenus;
    int32_t titleSet_ = 0;
    int32_t pgc_ = 0;
    int32_t cell_ = 0;
    int32_t passes_ = 0;
};
