// The VOB, cell and VOBU nodes: creation with their debug lines, copies that re-point their children,
// sums over the tree and the shift of a VOB's time base.
#include "dvd/build/VobNodes.h"

#include <ostream>

#include "dvd/build/BlockLists.h"
#include "dvd/build/BuildLogs.h"
#include "dvd/build/ESPlan.h"
#include "dvd/build/NavSyncTracker.h"
#include "dvd/build/PackList.h"
#include "dvd/build/PackPlanners.h"
#include "dvd/build/StreamMuxers.h"
#include "dvd/build/VOBUIterator.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Builds and maintains the tree of a VOB, its cells and their VOBUs, and turns the VOB's streams
// into planners and muxers. Cells and VOBUs live by value in vectors, so a copied cell has to
// re-point its VOBUs at itself. Control runs from stream keys and access-unit lists to pack
// planners, which register the VOB's pack lists, and from those lists to stream muxers;
// MakeStreamMuxers does nothing while no list is registered.
constexpr int kVobNodeAppendChannel = 60;
constexpr int kVobNodeCopyChannel = 61;
constexpr int kVobuAppendChannel = 62;
// "AssetCompliance" value of a VOB set that takes the large video buffer.
constexpr uint32_t kLargeVideoBufferCompliance = 3;

[[noreturn]] void ThrowIllegalStreamType() {
    ThrowDVDErrMsg(-1, "Illegal stream type in VOB.");
}

void WriteVobNodeLine(int channel, const char* text) {
    LogChannelScope log(channel);
    if (log.IsEnabled()) log.Stream() << "  " << text << std::endl;
}

} // namespace

// --- CVobuNode ---------------------------------------------------------------------------------------

CVobuNode::CVobuNode() {
    // The array has no initializer in the class, so without this fill the steps would hold
    // indeterminate values instead of 0xFFFF.
    SRI_Indexes_.fill(kNoSearchIndex);
}

uint8_t CVobuNode::CellID() const {
    return cell_ ? cell_->ID : 0;
}

// Climbs the parent links one at a time and stops at the first null, so a node not yet hung in a
// volume answers false.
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
    // The copied VOBUs still point at the source cell until this runs. The VOB pointer stays the
    // source's, so a cell copied into another VOB needs SetVOB.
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

// Must follow any step that fills vobus_ from another cell; otherwise CellID and IsCSSEnabled
// would go through the source cell, which is destroyed after a reallocation.
void CCellNode::RepointVOBUs() {
    for (CVobuNode& vobu : vobus_) vobu.SetCell(this);
}

// The returned reference holds until the next append to this cell, which may relocate the VOBUs.
// Their pointers survive that because they name the cell, not a VOBU.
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

CVNode::CVNode() : tracker_(std::make_unique<NavSyncTracker>()) {}
// Defined here because destroying the unique_ptr needs the complete NavSyncTracker, which the
// header merely declares.
CVNode::~CVNode() = default;

void CVNode::SetVOBID(uint32_t id) {
    vobID_ = id;
    tracker_->SetVOBID(id);
}

void CVNode::MakePackPlanners(PackPlannerSet& planners) {
    if (Reused || Streams().empty()) return;
    for (const KeyIndexPair& key : Streams()) {
        // Checks the kind before the access-unit list is looked up, so an unknown kind reports the
        // stream type and not a missing list.
        switch (key.kind) {
        case kStreamNAV:
        case kStreamVideo:
        case kStreamAC3:
        case kStreamMPA:
        case kStreamPCM:
        case kStreamDTS:
        case kStreamSPU:
        case kStreamDIVX:
            break;
        default:
            ThrowIllegalStreamType();
        }
        const AUList& aus = AUListAs<AUList>(auLists_.Find(key.kind, key.number));
        const VOBUIterator vobus(*this, false);
        std::shared_ptr<PackPlanner> planner;
        switch (key.kind) {
        case kStreamNAV:
            planner = std::make_shared<NAVPackPlanner>(packLists_, *this, aus, vobus);
            break;
        case kStreamVideo:
            planner = std::make_shared<VideoPackPlanner>(packLists_, *this, aus, vobus);
            break;
        case kStreamAC3:
            planner = std::make_shared<AC3PackPlanner>(packLists_, *this, aus, vobus, key.number);
            break;
        case kStreamMPA:
            planner = std::make_shared<MPAPackPlanner>(packLists_, *this, aus, vobus, key.number);
            break;
        case kStreamPCM:
            planner = std::make_shared<PCMPackPlanner>(packLists_, *this, aus, vobus, key.number);
            break;
        case kStreamDTS:
            planner = std::make_shared<DTSPackPlanner>(packLists_, *this, aus, vobus, key.number);
            break;
        case kStreamSPU:
            planner = std::make_shared<SPUPackPlanner>(packLists_, *this, aus, vobus, key.number);
            break;
        // Reached by DIVX alone, since the first switch has thrown for other kinds.
        default:
            planner = std::make_shared<DIVXPackPlanner>(packLists_, *this, aus, vobus);
            break;
        }
        // Replaces a planner already stored under the key, so two VOBs that share a stream key
        // need separate sets.
        planners[key] = std::move(planner);
    }
}

std::vector<CVNode*> CVNode::InStepVOBs() {
    std::vector<CVNode*> vobs;
    if (block_ != nullptr && block_->BlockType != kBlockContiguous) {
        const auto& siblings = block_->VOBs();
        // Starts at 1 because the first VOB has no predecessor. With siblings A, B, C, a call on B
        // gives A, B and a call on A gives A alone.
        for (size_t i = 1; i < siblings.size(); ++i)
            if (siblings[i].get() == this) vobs.push_back(siblings[i - 1].get());
    }
    vobs.push_back(this);
    return vobs;
}

void CVNode::MakeStreamMuxers(MuxScheduler& scheduler) {
    if (packLists_.empty()) return;
    const std::vector<CVNode*> vobs = InStepVOBs();
    const VOBSNode* set = block_ != nullptr ? block_->Owner() : nullptr;
    const int32_t videoBuffer = set != nullptr && set->AssetCompliance == kLargeVideoBufferCompliance
                                    ? kLargeVideoMuxBuffer
                                    : kVideoMuxBuffer;
    for (auto& [key, list] : packLists_) {
        std::unique_ptr<StreamMuxer> muxer;
        switch (list->Key().kind) {
        case kStreamNAV:
            muxer = std::make_unique<NAVStreamMuxer>(*list, scheduler, vobs, AngleNumber);
            break;
        case kStreamVideo:
            muxer = std::make_unique<VideoStreamMuxer>(*list, scheduler, vobs, videoBuffer);
            break;
        case kStreamAC3:
            muxer = std::make_unique<AC3StreamMuxer>(*list, scheduler, vobs);
            break;
        case kStreamMPA:
            muxer = std::make_unique<MPAStreamMuxer>(*list, scheduler, vobs);
            break;
        case kStreamPCM:
            muxer = std::make_unique<PCMStreamMuxer>(*list, scheduler, vobs);
            break;
        case kStreamDTS:
            muxer = std::make_unique<DTSStreamMuxer>(*list, scheduler, vobs);
            break;
        case kStreamSPU:
            muxer = std::make_unique<SPUStreamMuxer>(*list, scheduler, vobs);
            break;
        case kStreamDIVX:
            muxer = std::make_unique<DIVXStreamMuxer>(*list, scheduler, vobs);
            break;
        default:
            ThrowIllegalStreamType();
        }
        // The scheduler takes over the muxer here, so an illegal kind met later leaves the earlier
        // muxers with it.
        scheduler.AddMuxer(std::move(muxer));
    }
}

uint32_t CVNode::GetLBN() const {
    return cells_.empty() ? 0 : cells_.front().GetLBN();
}

// Takes an absolute offset, not a step: going from 27,000,000 to 81,000,000 moves a cell start of
// 30,000,000 to 84,000,000, and a second call with 81,000,000 changes nothing. Durations and the
// span fields stay as they are.
void CVNode::SetTimeOffset(int64_t offset) {
    if (offset == timeOffset_) return;
    // Must be taken before timeOffset_ is overwritten, or the shift would be 0.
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
    // Growth may reallocate, which ends references from earlier calls. CCellNode declares its copy
    // operations and so has no implicit move: the existing cells are copied, with a line on
    // channel 61 for each.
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

// Uses find and not operator[], which would insert a null list that MakeStreamMuxers would then
// dereference.
PackList* CVNode::FindPackList(const KeyIndexPair& key) const {
    auto it = packLists_.find(key);
    return it == packLists_.end() ? nullptr : it->second.get();
}
