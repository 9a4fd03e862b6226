// The VOB, cell and VOBU nodes: creation with their debug lines, copies that re-point their children,
// sums over the tree and the shift of a VOB's time base.
#include "dvd/build/VobNodes.h"

#include <ostream>

#include "dvd/build/BlockLists.h"
#include "dvd/build/BuildLogs.h"
#include "dvd/build/ESPlan.h"
#include "dvd/build/VolumeTree.h"

namespace {

constexpr int kVobNodeAppendChannel = 60;
constexpr int kVobNodeCopyChannel = 61;
constexpr int kVobuAppendChannel = 62;

void WriteVobNodeLine(int channel, const char* text) {
    LogChannelScope log(channel);
    if (log.IsEnabled()) log.Stream() << "  " << text << std::endl;
}

} // namespace

// --- CVobuNode ---------------------------------------------------------------------------------------

CVobuNode::CVobuNode() {
    SRI_Indexes_.fill(kNoSearchIndex);
}

uint8_t CVobuNode::CellID() const {
    return cell_ ? cell_->ID : 0;
}

bool CVobuNode::IsCSSEnabled() const {
    if (!cell_ || !cell_->VOB()) return false;
    const VOBSNode* vobs = VOBSOf(*cell_->VOB());
    if (!vobs || !vobs->Owner() || !vobs->Owner()->owner) return false;
    return vobs->Owner()->owner->IsCSSEnabled;
}

// --- CCellNode ---------------------------------------------------------------------------------------

CCellNode::CCellNode(const CCellNode& other)
    : StartTime(other.StartTime), PlayTime(other.PlayTime), ID(other.ID), Discon(other.Discon),
      AngleCount(other.AngleCount), UserOperations(other.UserOperations), owner_(other.owner_),
      vobus_(other.vobus_) {
    RepointVOBUs();
    WriteVobNodeLine(kVobNodeCopyChannel, " Copied a CNode:");
}

CCellNode& CCellNode::operator=(const CCellNode& other) {
    StartTime = other.StartTime;
    PlayTime = other.PlayTime;
    ID = other.ID;
    Discon = other.Discon;
    AngleCount = other.AngleCount;
    UserOperations = other.UserOperations;
    owner_ = other.owner_;
    vobus_ = other.vobus_;
    RepointVOBUs();
    return *this;
}

void CCellNode::RepointVOBUs() {
    for (CVobuNode& vobu : vobus_) vobu.SetCell(this);
}

CVobuNode& CCellNode::AppendVOBU() {
    WriteVobNodeLine(kVobuAppendChannel, "Appending New VOBUNode:");
    vobus_.emplace_back();
    vobus_.back().SetCell(this);
    return vobus_.back();
}

uint64_t CCellNode::PackCount() const {
    uint64_t sum = 0;
    for (const CVobuNode& vobu : vobus_) sum += vobu.PackCount;
    return sum;
}

uint32_t CCellNode::GetLBN() const {
    return vobus_.empty() ? 0 : vobus_.front().LBNumber;
}

// --- CVNode ------------------------------------------------------------------------------------------

CVNode::CVNode() = default;
CVNode::~CVNode() = default;

uint32_t CVNode::GetLBN() const {
    return cells_.empty() ? 0 : cells_.front().GetLBN();
}

void CVNode::SetTimeOffset(int64_t offset) {
    if (offset == timeOffset_) return;
    const int64_t d = offset - timeOffset_;
    timeOffset_ = offset;
    for (CCellNode& cell : cells_) {
        cell.StartTime += d;
        for (CVobuNode& vobu : cell.VOBUs()) vobu.StartTime += d;
    }
    for (AudioGap& gap : audioGaps_) {
        gap.Gap1Start += d;
        gap.Gap2Start += d;
    }
}

CCellNode& CVNode::AppendCell() {
    WriteVobNodeLine(kVobNodeAppendChannel, "Appending New CNode:");
    cells_.emplace_back();
    // A reallocation copied the cells, and their copies re-pointed their VOBUs.
    CCellNode& cell = cells_.back();
    cell.SetVOB(this);
    return cell;
}

uint64_t CVNode::CellVOBUCount() const {
    uint64_t sum = 0;
    for (const CCellNode& cell : cells_) sum += cell.VOBUs().size();
    return sum;
}

uint64_t CVNode::PackCount() const {
    uint64_t sum = 0;
    for (const CCellNode& cell : cells_) sum += cell.PackCount();
    return sum;
}

PackList* CVNode::FindPackList(const KeyIndexPair& key) const {
    auto it = packLists_.find(key);
    return it == packLists_.end() ? nullptr : it->second.get();
}
