// The VOB, block and title pack iterators and the walk over the cells of a volume.
#include "dvd/build/PackIterators.h"

#include <limits>
#include <stdexcept>

// Puts planned packs into writing order at three nested levels and walks a volume's cells. A VOB
// iterator merges its streams by SCR, a block iterator switches between its VOBs at interleaved
// unit borders, and a title iterator runs the blocks one after another. Each level keeps its own
// pack index and total, and moves only through the level below it. Clone gives an independent
// position, which the NAV look-ahead relies on. DiscCellIterator is separate: it steps through
// domains, chains and cells by index and counts its full passes.
ProgramStreamPackIterator::~ProgramStreamPackIterator() = default;

// --- VOBPackIterator -------------------------------------------------------------------------------------

VOBPackIterator::VOBPackIterator(VOBPackLists& lists) {
    streams_.reserve(lists.size());
    for (auto& [key, list] : lists) {
        // Keys without a list get no cursor, so the merge and the pack total cover existing lists
        // only.
        if (!list) continue;
        streams_.emplace_back(key, list->Begin());
        packCount_ += list->PackCount();
    }
    Select();
}

std::unique_ptr<ProgramStreamPackIterator> VOBPackIterator::Clone() const {
    auto copy = std::make_unique<VOBPackIterator>(*this);
    copy->Select();
    return copy;
}

// Picks the stream whose next pack has the lowest SCR: with 100, 80 and 80 the third wins. When
// all cursors are spent current_ keeps its old value, so a value of 0 or more does not mean that a
// pack is left.
void VOBPackIterator::Select() {
    int64_t best = std::numeric_limits<int64_t>::max();
    for (std::size_t i = 0; i < streams_.size(); ++i) {
        const PackCursor& cursor = streams_[i].second;
        if (cursor.AtEnd()) continue;
        const int64_t scr = cursor.SCR();
        if (scr <= best) { // among equal SCRs the later key wins
            best = scr;
            current_ = std::ptrdiff_t(i);
        }
    }
}

PackCursor& VOBPackIterator::Current() {
    if (current_ < 0) throw std::out_of_range("VOBPackIterator: no pack");
    return streams_[std::size_t(current_)].second;
}

const PackCursor& VOBPackIterator::Current() const {
    if (current_ < 0) throw std::out_of_range("VOBPackIterator: no pack");
    return streams_[std::size_t(current_)].second;
}

const KeyIndexPair* VOBPackIterator::CurrentKey() const {
    return current_ < 0 ? nullptr : &streams_[std::size_t(current_)].first;
}

// The cursor has to move before Select runs, or the same pack would be chosen again. Past the end
// the call does nothing.
void VOBPackIterator::Next() {
    if (Done() || current_ < 0) return;
    streams_[std::size_t(current_)].second.Next();
    ++packIndex_;
    Select();
}

// The pointer leads into streams_, so moving the cursor through it bypasses packIndex_ and the
// choice of the current stream.
PackCursor* VOBPackIterator::FindStream(const KeyIndexPair& key) {
    for (auto& [k, cursor] : streams_)
        if (k.Equal(key)) return &cursor;
    return nullptr;
}

// --- BlockPackIterator -----------------------------------------------------------------------------------

BlockPackIterator::BlockPackIterator(CBlockNode& block) {
    vobs_.reserve(block.VOBCount());
    for (const std::shared_ptr<CVNode>& vob : block.VOBs()) {
        if (!vob) continue;
        vobs_.emplace_back(vob->PackLists());
        packCount_ += vobs_.back().PackCount();
    }
    // A first VOB without packs is passed over (no wrap is possible: a later VOB has packs).
    if (!Done() && vobs_.front().Done()) MoveToNextVOB();
}

std::unique_ptr<ProgramStreamPackIterator> BlockPackIterator::Clone() const {
    return std::make_unique<BlockPackIterator>(*this);
}

VOBPackIterator& BlockPackIterator::CurrentVOB() {
    if (vobs_.empty()) throw std::out_of_range("BlockPackIterator: no VOB");
    return vobs_[current_];
}

const PackCursor& BlockPackIterator::Current() const {
    if (vobs_.empty()) throw std::out_of_range("BlockPackIterator: no VOB");
    return vobs_[current_].Current();
}

// Tries each VOB once at most, coming back to the present one last, so a block with a single VOB
// stays on it. Each wrap to the first VOB raises round_, which Next compares with the unit
// numbers.
void BlockPackIterator::MoveToNextVOB() {
    for (std::size_t k = 0; k < vobs_.size(); ++k) {
        if (++current_ >= vobs_.size()) {
            current_ = 0;
            ++round_;
        }
        if (!vobs_[current_].Done()) return;
    }
}

void BlockPackIterator::Next() {
    if (Done()) return;
    ++packIndex_;
    VOBPackIterator& vob = vobs_[current_];
    vob.Next();
    if (!vob.Done()) {
        // A VOB is left only at a NAV pack, as units begin there, and only if that VOBU's ILVUNum
        // is not the current round. In round 2 the first VOB delivers all its VOBUs numbered 2;
        // its NAV pack numbered 3 passes the turn to the next VOB, and that pack waits until the
        // wrap makes round_ 3.
        const KeyIndexPair* key = vob.CurrentKey();
        if (key == nullptr || key->kind != kStreamNAV) return;
        const ProgramStreamEntry* entry = vob.Current().Entry();
        if (entry != nullptr && entry->ILVUNum == uint32_t(round_)) return;
    }
    // A VOB that ran out of units before the others is skipped from now on rather than delivered again.
    if (!Done()) MoveToNextVOB();
}

// --- TitlePackIterator -----------------------------------------------------------------------------------

TitlePackIterator::TitlePackIterator(VOBSNode& blocks) {
    blocks_.reserve(blocks.BlockCount());
    for (CBlockNode& block : blocks.Blocks()) {
        blocks_.emplace_back(block);
        packCount_ += blocks_.back().PackCount();
    }
    // Leading blocks without packs are passed here, so that Current() starts on a real pack if
    // there is one.
    SkipSpentBlocks();
}

std::unique_ptr<ProgramStreamPackIterator> TitlePackIterator::Clone() const {
    return std::make_unique<TitlePackIterator>(*this);
}

BlockPackIterator& TitlePackIterator::CurrentBlock() {
    if (blocks_.empty()) throw std::out_of_range("TitlePackIterator: no block");
    return blocks_[current_];
}

const PackCursor& TitlePackIterator::Current() const {
    if (blocks_.empty()) throw std::out_of_range("TitlePackIterator: no block");
    return blocks_[current_].Current();
}

// Stops at the last block even when that one is spent, so current_ stays a valid index.
void TitlePackIterator::SkipSpentBlocks() {
    while (current_ + 1 < blocks_.size() && blocks_[current_].Done()) ++current_;
}

void TitlePackIterator::Next() {
    if (Done()) return;
    blocks_[current_].Next();
    SkipSpentBlocks();
    ++packIndex_;
}

// --- DiscCellIterator ------------------------------------------------------------------------------------

namespace {

// The i-th program chain of a domain across its language units; null past the last.
CPGCNode* DiscChainAt(DomainContent& domain, std::size_t i) {
    // The index is lowered by the size of each unit passed: with units of 3 and 2 chains, index 4
    // becomes 1 in the second unit.
    for (CLUNode& unit : domain.nav.LUs()) {
        if (i < unit.PGCs().size()) return &unit.PGCs()[i];
        i -= unit.PGCs().size();
    }
    return nullptr;
}

// The i-th cell entry of a chain across its programs; null past the last.
CellRef* DiscCellAt(CPGCNode& chain, std::size_t i) {
    for (CPGNode& program : chain.PGs()) {
        if (i < program.Cells().size()) return &program.Cells()[i];
        i -= program.Cells().size();
    }
    return nullptr;
}

} // namespace

DiscCellIterator::DiscCellIterator(CVolumeNode& plan) : plan_(&plan) {
    // Moves on to the first domain that has chains; the pass count ends the loop when the plan has
    // none. A chain without cells is not skipped here, so CurrentCell() may still be null after
    // construction.
    if (CurrentCell() == nullptr)
        while (ChainCount() == 0 && passes_ == 0) NextDomain();
}

DomainContent* DiscCellIterator::CurrentDomain() const {
    if (domain_ == kManagerMenus) return &plan_->Manager().Menu();
    // Title sets are numbered from 1, while the manager's menus, handled above, need no number. A
    // number out of range gives null, which ChainCount reports as 0 chains.
    if (titleSet_ < 1 || std::size_t(titleSet_) > plan_->TitleSetCount()) return nullptr;
    CVTSNode& titleSet = plan_->TitleSets()[std::size_t(titleSet_ - 1)];
    return domain_ == kTitleSetMenus ? &titleSet.Menu() : &titleSet.Title();
}

std::size_t DiscCellIterator::ChainCount() const {
    DomainContent* domain = CurrentDomain();
    if (domain == nullptr) return 0;
    std::size_t count = 0;
    for (const CLUNode& unit : domain->nav.LUs()) count += unit.PGCs().size();
    return count;
}

CPGCNode* DiscCellIterator::CurrentPGC() const {
    DomainContent* domain = CurrentDomain();
    return domain == nullptr || pgc_ < 0 ? nullptr : DiscChainAt(*domain, std::size_t(pgc_));
}

CellRef* DiscCellIterator::CurrentCell() const {
    CPGCNode* chain = CurrentPGC();
    return chain == nullptr || cell_ < 0 ? nullptr : DiscCellAt(*chain, std::size_t(cell_));
}

// One step may land on a chain without cells and return null in the middle of the volume. Null is
// therefore no sign of the end; passes_ is.
CellRef* DiscCellIterator::Next() {
    ++cell_;
    CPGCNode* chain = CurrentPGC();
    if (chain == nullptr || std::size_t(cell_) >= chain->CellCount()) {
        ++pgc_;
        cell_ = 0;
        if (std::size_t(pgc_) >= ChainCount()) {
            pgc_ = 0;
            NextDomain();
        }
    }
    return CurrentCell();
}

// Steps over chains without cells. The step that completes the pass may already return the first
// cell of the next one, so a caller that wants a single pass must look at the pass count, not only
// at null.
CellRef* DiscCellIterator::Advance() {
    CellRef* cell = nullptr;
    do {
        cell = Next();
    } while (cell == nullptr && passes_ == 0);
    return cell;
}

void DiscCellIterator::NextDomain() {
    // Two wraps are allowed because the walk may start in mid-volume, and the second lets every
    // domain be tried. Without the bound a volume with no chains would loop forever.
    const int32_t passesBefore = passes_;
    do {
        // With two title sets the order is manager menus, set 1 menus, set 1 titles, set 2 menus,
        // set 2 titles, then the manager again with passes_ raised by one.
        if (domain_ == kManagerMenus) {
            domain_ = kTitleSetMenus;
            titleSet_ = 1;
        } else if (domain_ == kTitleSetMenus) {
            domain_ = kTitleSetTitles;
        } else {
            domain_ = kTitleSetMenus;
            ++titleSet_;
        }
        if (std::size_t(titleSet_) > plan_->TitleSetCount()) {
            domain_ = kManagerMenus;
            titleSet_ = 0;
            ++passes_;
        }
    } while (ChainCount() == 0 && passes_ - passesBefore < 2);
}
