// Block lists of a domain: blocks and VOB-set nodes with their sums and cell lookup, block plans, and the
// program-chain context of a VOB position.
#include "dvd/build/BlockLists.h"

#include <memory>
#include <ostream>

#include "dvd/build/BuildLogs.h"
#include "dvd/build/VolumePlanDump.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/operations/compilation/PGCError.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

constexpr int kBlockAppendChannel = 60;
constexpr int kBlockCopyChannel = 61;

void WriteBlockLine(int channel, const char* indent, const char* text) {
    LogChannelScope log(channel);
    if (log.IsEnabled()) log.Stream() << indent << text << std::endl;
}

} // namespace

// --- CBlockNode --------------------------------------------------------------------------------------

CBlockNode::CBlockNode(const CBlockNode& other)
    : BlockType(other.BlockType), Flag(other.Flag), owner_(other.owner_), vobs_(other.vobs_) {
    // The copy shares its VOBs with the source, because only the shared pointers are copied. A VOB
    // holds one back pointer, so from here on the shared VOBs name this copy as their block and no
    // longer the source.
    Repoint();
}

// As with the copy constructor, the VOBs are shared and then claimed by this block. The VOBs held
// before are released and survive only if another block still holds them.
CBlockNode& CBlockNode::operator=(const CBlockNode& other) {
    BlockType = other.BlockType;
    Flag = other.Flag;
    owner_ = other.owner_;
    vobs_ = other.vobs_;
    Repoint();
    return *this;
}

// Must run whenever the list is copied or the block gets a new address, since VOBSOf reaches the
// VOB set through this raw back pointer.
void CBlockNode::Repoint() {
    for (const std::shared_ptr<CVNode>& vob : vobs_) vob->SetBlock(this);
}

// The back pointer is set before the reference is handed out, so the caller can already look up
// the block's owner through the VOB.
CVNode& CBlockNode::AppendVNode() {
    WriteBlockLine(kBlockAppendChannel, "  ", "Appending New VNode:");
    vobs_.push_back(std::make_shared<CVNode>());
    vobs_.back()->SetBlock(this);
    return *vobs_.back();
}

// Counted afresh from the VOBs at each call, so a change to a VOB needs no update here. An empty
// block gives 0.
uint64_t CBlockNode::CellCount() const {
    uint64_t sum = 0;
    for (const auto& vob : vobs_) sum += vob->Cells().size();
    return sum;
}

uint64_t CBlockNode::VOBUCount() const {
    uint64_t sum = 0;
    for (const auto& vob : vobs_) sum += vob->CellVOBUCount();
    return sum;
}

// A DVD pack fills exactly one sector, so the pack counts add up to sectors.
uint64_t CBlockNode::SectorCount() const {
    uint64_t sum = 0;
    for (const auto& vob : vobs_) sum += vob->PackCount();
    return sum;
}

// The index is found by comparing addresses, not contents: a copy held outside the owner's list
// keeps the owner but matches no element, and ends in the error just as a block without an owner
// does.
std::size_t CBlockNode::GetIterator() const {
    if (owner_) {
        const std::vector<CBlockNode>& blocks = owner_->Blocks();
        for (std::size_t i = 0; i < blocks.size(); ++i)
            if (&blocks[i] == this) return i;
    }
    ThrowDVDErrMsg(-1, "CBlockNode::GetIterator() failed.");
}

// --- VOBSNode ----------------------------------------------------------------------------------------

VOBSNode::VOBSNode(const VOBSNode& other)
    : Flag1(other.Flag1), Flag2(other.Flag2), AssetCompliance(other.AssetCompliance), owner_(other.owner_),
      blocks_(other.blocks_) {
    // Copying the blocks has already pointed the shared VOBs at the new blocks, but those blocks
    // still carry the source's owner.
    Repoint();
    WriteBlockLine(kBlockCopyChannel, "", " Copied a VOBSNode:");
}

VOBSNode& VOBSNode::operator=(const VOBSNode& other) {
    Flag1 = other.Flag1;
    Flag2 = other.Flag2;
    AssetCompliance = other.AssetCompliance;
    owner_ = other.owner_;
    blocks_ = other.blocks_;
    Repoint();
    return *this;
}

void VOBSNode::Repoint() {
    for (CBlockNode& block : blocks_) block.SetOwner(this);
}

// The argument is copied, yet its VOBs are shared and afterwards belong to the stored block. The
// returned reference holds only until the list next reallocates.
CBlockNode& VOBSNode::AppendBlock(const CBlockNode& block) {
    WriteBlockLine(kBlockAppendChannel, "  ", "Appending New Block:");
    blocks_.push_back(block);
    // A reallocation copied the blocks; their copies re-pointed their VOBs but keep this owner.
    Repoint();
    return blocks_.back();
}

uint64_t VOBSNode::VOBCount() const {
    uint64_t sum = 0;
    for (const CBlockNode& block : blocks_) sum += block.VOBCount();
    return sum;
}

uint64_t VOBSNode::VOBUCount() const {
    uint64_t sum = 0;
    for (const CBlockNode& block : blocks_) sum += block.VOBUCount();
    return sum;
}

uint64_t VOBSNode::SectorCount() const {
    uint64_t sum = 0;
    for (const CBlockNode& block : blocks_) sum += block.SectorCount();
    return sum;
}

// VOB numbers start at 1 and run on through the blocks; cell numbers start at 1 within their VOB.
// With blocks of 2 and 3 VOBs, number 4 leaves 2 after the first block and so names the second VOB
// of the second. Number 0, or one past the last VOB, raises the error at the end.
CCellNode& VOBSNode::FindCell(uint16_t vobNumber, uint8_t cellNumber) const {
    std::size_t remaining = vobNumber;
    for (const CBlockNode& block : blocks_) {
        if (remaining == 0) break;
        if (remaining > block.VOBCount()) {
            remaining -= block.VOBCount();
            continue;
        }
        CVNode& vob = block.VOB(remaining - 1);
        if (cellNumber == 0 || cellNumber > vob.Cells().size())
            ThrowDVDErrMsg(-1, "Couldn't find specificed CELL in the VOB from FindCell.");
        return vob.Cells()[cellNumber - 1u];
    }
    ThrowDVDErrMsg(-1, "Couldn't find specificed VOB in the BLOCK from FindCell.");
}

void VOBSNode::DumpBlocks(std::ostream& out) const {
    for (const CBlockNode& block : blocks_) {
        out << "    "
            << "  "
            << "##BLOCK" << std::endl;
        out << "    "
            << "  "
            << "BlockType: " << block.BlockType << std::endl;
        for (const std::shared_ptr<CVNode>& vob : block.VOBs()) DumpVOBNode(out, *vob);
    }
}

// Multi-angle is tested first, so a plan with both flags set counts as multi-angle.
int32_t BlockPlan::BlockType() const {
    if (multiAngle) return kBlockMultiAngle;
    if (interleaved) return kBlockInterleaved;
    return kBlockContiguous;
}

const VOBSNode* VOBSOf(const CVNode& vob) {
    return vob.Block() ? vob.Block()->Owner() : nullptr;
}

// A VOB outside any VOB set reports 0, the same as a set whose value is 0.
uint32_t AssetComplianceOf(const CVNode& vob) {
    const VOBSNode* vobs = VOBSOf(vob);
    return vobs ? vobs->AssetCompliance : 0;
}

// --- PGCInfo: the context of a VOB position -----------------------------------------------------------

namespace {

// The name the author gave the chain of that Ref (its node name) in the project the volume is built
// from; empty when the volume has no project or the project no such chain. Never throws.
std::string ChainUserName(const DomainContent& content, const std::string& reference) {
    // The name only adds detail to a context, so every failure of the project lookup, whatever its
    // type, becomes an empty name.
    try {
        CVolumeNode* volume = content.owner != nullptr ? content.owner->Volume() : nullptr;
        if (volume == nullptr || !volume->ProjectTree().IsValid()) return std::string();
        PGCEditor chain = volume->ProjectTree().GetPGCByName(reference);
        return chain.IsValid() ? chain.GetUserName() : std::string();
    } catch (...) {
        return std::string();
    }
}

} // namespace

// Fills the context in stages, from the time within the VOB to the chain, and returns what it has
// as soon as a link is missing.
PGCInfo PGCInfo::At(const CVNode& vob, int64_t t) {
    PGCInfo info;
    info.time = t - vob.StartTime();
    if (const AUList* video = vob.AULists().Find(kStreamVideo, 0)) {
        if (const auto* pictures = dynamic_cast<const VideoAUList*>(video))
            info.SetTimeKind(static_cast<uint64_t>(pictures->FieldPeriod()));
    }
    const std::vector<CCellNode>& cells = vob.Cells();
    if (cells.empty()) return info;
    // The last cell starting strictly before t wins. With starts 0, 100 and 200, t = 200 picks the
    // cell at 100 and t = 201 the one at 200; a t at or before every start keeps the first cell.
    const CCellNode* cell = &cells.front();
    for (const CCellNode& candidate : cells)
        if (candidate.StartTime < t) cell = &candidate;
    const VOBSNode* vobs = VOBSOf(vob);
    DomainContent* content = vobs ? vobs->Owner() : nullptr;
    if (!content) return info;
    // The context is made while another error is raised: a navigation tree whose cell references do
    // not resolve leaves the context without a chain rather than replacing that error.
    try {
        // The fields are assigned only after the lookup returns, so a failed one keeps the time
        // counted from the VOB's start. On success, t = 250 in a cell starting at 200 with an
        // offset of 1000 gives 1050.
        int64_t offset = 0;
        if (CPGCNode* pgc = content->nav.FindPGCOfCell(*cell, offset)) {
            info.time = (t - cell->StartTime) + offset;
            info.reference = pgc->Ref;
            info.name = ChainUserName(*content, pgc->Ref);
        }
    } catch (const KV_X&) {
    }
    return info;
}

PGCInfo PGCInfo::FromNode(const CVNode& vob) {
    return At(vob, vob.StartTime());
}

PGCInfo PGCInfo::FromNodeAtTime(const CVNode& vob, int64_t t) {
    return At(vob, t);
}

// Only the VOB and the start time are passed on, so At chooses the cell again by time.
PGCInfo PGCInfo::FromCell(const CCellNode& cell) {
    return cell.VOB() ? At(*cell.VOB(), cell.StartTime) : PGCInfo();
}

// Entries that are not VOBUs, or whose cell or VOB is not linked, give an empty context instead of
// an error.
PGCInfo PGCInfo::FromVOBU(const ProgramStreamEntry& entry, int64_t t) {
    const auto* vobu = dynamic_cast<const CVobuNode*>(&entry);
    if (!vobu || !vobu->Cell() || !vobu->Cell()->VOB()) return PGCInfo();
    return At(*vobu->Cell()->VOB(), t);
}

std::string PGCInfo::NameOf(const CVNode& vob) {
    return FromNode(vob).name;
}
