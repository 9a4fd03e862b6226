// The VOB planner: blocks, VOBs and cells of the volume tree from a block-plan collection, VOB IDs, and
// the cell entries of every program node.
#include "dvd/planning/VOBPlanner.h"

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "dvd/build/ESPlan.h"
#include "dvd/build/NavNodes.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/VolInfoEditor.h"
#include "dvd/planning/AUPlanners.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// The first three texts of a plan segment name the chain, track and segment its piece was cut from;
// they tell where a fault lies but do not change what the VOB holds, so two chains that play the same
// clip with the same cuts give plans of the same content.
constexpr int kVobPlannerNameTexts = 3;

// Cell IDs are bytes counted from 1: a VOB holds at most 255 cells.
constexpr std::size_t kVobPlannerMaxCells = 255;

bool VobPlannerSameSegment(const ESSegment& a, const ESSegment& b) {
    ESSegment x = a;
    ESSegment y = b;
    for (int i = 0; i < kVobPlannerNameTexts; ++i) x.texts[i] = y.texts[i] = std::string();
    return x == y;
}

// Equal plans (tracks and mode bytes) but for the naming texts of their segments.
bool VobPlannerSameContent(const ESPlan& a, const ESPlan& b) {
    if (a.Count() != b.Count() || a.ModeA() != b.ModeA() || a.ModeB() != b.ModeB()) return false;
    for (std::size_t i = 0; i < a.Count(); ++i) {
        const ESTrack& s = a.At(i);
        const ESTrack& t = b.At(i);
        if (s.trackNumber != t.trackNumber || s.decodeNumber != t.decodeNumber ||
            s.decodeType != t.decodeType || s.format != t.format || s.segments.size() != t.segments.size())
            return false;
        if (!std::equal(s.segments.begin(), s.segments.end(), t.segments.begin(), VobPlannerSameSegment))
            return false;
    }
    return true;
}

} // namespace

void VobPlanner::Run(BlockPlanCollection& collection, VOBSNode& blocks, DomainContent& domain) {
    CVolumeNode* volume = domain.owner != nullptr ? domain.owner->Volume() : nullptr;
    if (volume == nullptr) ThrowDVDErrMsg(-1, "VobPlanner: the domain is in no volume.");
    root_ = &volume->ProjectTree();
    domain_ = &domain;
    collection_ = &collection;
    blocks_ = &blocks;
    nextVOBID_ = 1;
    VOBIDs_.clear();
    BuildVOBs();
    AttachCellNodes();
}

uint16_t VobPlanner::VOBIDOf(uint32_t k) const {
    if (k == 0 || k > VOBIDs_.size()) throw std::out_of_range("invalid vector<T> subscript");
    return VOBIDs_[k - 1];
}

void VobPlanner::BuildVOBs() {
    const bool reuse = static_cast<uint32_t>(root_->GetVolInfo().GetDiscLayerCount()) < 2;
    for (const BlockPlan& entry : collection_->blocks) {
        CBlockNode block;
        block.BlockType = entry.BlockType();
        block.Flag = 0;
        if (entry.firstVOB >= 1 && entry.firstVOB <= collection_->VOBs.size()) {
            const VOBPlan& first = collection_->VOBs[entry.firstVOB - 1];
            if (!first.cells.empty()) block.Flag = first.cells.front().seamless;
        }
        BuildVOBNodes(entry.firstVOB, entry.VOBCount, block);

        const CBlockNode* equal = nullptr;
        if (reuse) {
            for (const CBlockNode& existing : blocks_->Blocks()) {
                if (BlocksEqual(existing, block)) {
                    equal = &existing;
                    break;
                }
            }
        }
        if (equal != nullptr) {
            // Both collection VOBs point at the VOBs already stored; this block is dropped.
            for (const auto& vob : equal->VOBs()) VOBIDs_.push_back(static_cast<uint16_t>(vob->VOBID()));
            continue;
        }
        CBlockNode& stored = blocks_->AppendBlock(block);
        for (const auto& vob : stored.VOBs()) {
            vob->SetVOBID(nextVOBID_);
            VOBIDs_.push_back(nextVOBID_);
            ++nextVOBID_;
        }
    }
}

void VobPlanner::BuildVOBNodes(uint32_t firstVOB, uint32_t count, CBlockNode& block) {
    uint8_t angle = 1;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t number = firstVOB + i;
        if (number == 0 || number > collection_->VOBs.size())
            throw std::out_of_range("invalid vector<T> subscript");
        const std::vector<CellPlan>& cells = collection_->VOBs[number - 1].cells;
        CVNode& vob = block.AppendVNode();
        if (block.BlockType == kBlockMultiAngle) vob.AngleNumber = angle++;
        BuildCellNodes(cells, vob);
        int64_t duration = 0;
        for (const CCellNode& cell : vob.Cells()) duration += cell.PlayTime;
        vob.PlayTime = duration;
        std::shared_ptr<ESPlan> plan(BuildStreamPlan(cells, blocks_->Flag1, blocks_->Flag2));
        plan->SetDomain(domain_);
        vob.AudioTrackCount = CountAudioTracks(*plan);
        vob.SetStreamPlan(std::move(plan));
    }
}

void VobPlanner::BuildCellNodes(const std::vector<CellPlan>& cells, CVNode& vob) {
    // A longer chain of seamless cells would wrap the byte cell IDs and give two cells one ID.
    if (cells.size() > kVobPlannerMaxCells) ThrowDVDErrMsg(-1, "Too many cells in VOB.");
    int64_t start = 0;
    uint8_t id = 1;
    for (const CellPlan& plan : cells) {
        CCellNode& cell = vob.AppendCell();
        cell.StartTime = start;
        cell.PlayTime = plan.duration;
        cell.AngleCount = static_cast<uint8_t>(plan.angleCount);
        cell.ID = id++;
        cell.UserOperations = plan.further;
        start += plan.duration;
    }
    if (!vob.Cells().empty()) vob.Cells().front().Discon = true;
}

bool VobPlanner::BlocksEqual(const CBlockNode& p, const CBlockNode& q) {
    if (p.BlockType != q.BlockType || p.VOBCount() != q.VOBCount()) return false;
    for (std::size_t i = 0; i < p.VOBCount(); ++i)
        if (!VOBsEqual(p.VOB(i), q.VOB(i))) return false;
    return true;
}

bool VobPlanner::VOBsEqual(const CVNode& u, const CVNode& w) {
    if (u.PlayTime != w.PlayTime || u.Cells().size() != w.Cells().size()) return false;
    const ESPlan* a = u.StreamPlan().get();
    const ESPlan* b = w.StreamPlan().get();
    if ((a == nullptr) != (b == nullptr) || (a != nullptr && !VobPlannerSameContent(*a, *b))) return false;
    for (std::size_t i = 0; i < u.Cells().size(); ++i) {
        if (u.Cells()[i].PlayTime != w.Cells()[i].PlayTime ||
            u.Cells()[i].UserOperations != w.Cells()[i].UserOperations)
            return false;
    }
    return true;
}

void VobPlanner::AttachCellNodes() {
    // The summary holds one entry per chain node of the domain's units, in the same order.
    std::size_t entry = 0;
    for (CLUNode& unit : domain_->nav.LUs()) {
        for (CPGCNode& node : unit.PGCs()) {
            const PlacementSummaryPGC& summary = collection_->summary.at(entry++);
            PGCEditor pgc = root_->GetPGCByName(summary.name);
            // Cell-command numbers count entry points, so that every angle entry of one cell shares
            // its cell's number.
            uint16_t counter = 0;
            std::map<std::string, uint16_t> numbers;
            for (std::size_t p = 0; p < summary.programs.size(); ++p) {
                CPGNode& program = node.PGs().at(p);
                for (const CellPlacement& placement : summary.programs[p].placements) {
                    CellRef& cell = program.AppendCell();
                    EntryPointEditor point = pgc.GetEntryPointByName(placement.name);
                    cell.Name = point.GetName();
                    cell.AccessRestriction = point.GetAccessRestrictionFlag() ? 1 : 0;
                    cell.Seamless = point.GetSeamlessFlag() ? 1 : 0;
                    cell.StillTime = static_cast<uint8_t>(point.GetStillTime() & 0xFF);
                    cell.VOBUStill = point.GetVOBUStill() ? 1 : 0;
                    const auto known = numbers.find(placement.name);
                    if (known != numbers.end()) {
                        cell.CellCommandNumber = known->second;
                    } else {
                        if (point.HasCellCommands()) cell.CellCommandNumber = ++counter;
                        numbers.emplace(placement.name, cell.CellCommandNumber);
                    }
                    cell.VobID = VOBIDOf(placement.VOBNumber);
                    cell.CellID = static_cast<uint8_t>(placement.cellID);
                }
            }
        }
    }
}
