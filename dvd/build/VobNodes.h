// The VOB, cell and VOBU nodes of the volume tree, with the VOBU record base and the VOB's stream base.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "dvd/operations/compilation/StreamKinds.h"
#include "dvd/planning/AUList.h"

class CBlockNode;
class CCellNode;
class CVNode;
class ESPlan;
class MuxScheduler;
class NavSyncTracker;
class PackList;
class PackPlanner;

// Default multiplex rate of a VOBU in bits per second.
inline constexpr double kDefaultMuxRate = 10080000.0;
// Search steps of a VOBU's navigation pack and the angles of an angle block.
inline constexpr std::size_t kVobuSearchSteps = 42;
inline constexpr std::size_t kMaxAngles = 9;
inline constexpr uint16_t kNoSearchIndex = 0xFFFF;

// One VOBU as the pack planners, muxers and iterators see it. Times are 27 MHz ticks; sizes and
// addresses count 2048-byte sectors. The span fields hold the VOBU's presentation start and end before
// the first multiplex of its block and the SCRs of its NAV pack and last pack after each multiplex.
class ProgramStreamEntry {
public:
    ProgramStreamEntry() = default;
    ProgramStreamEntry(const ProgramStreamEntry&) = default;
    ProgramStreamEntry& operator=(const ProgramStreamEntry&) = default;
    virtual ~ProgramStreamEntry() = default;

    // The byte the stream muxer keeps of the pack's entry: for a VOBU node the ID of its cell; 0 here.
    virtual uint8_t CellID() const { return 0; }
    // Whether the domain above the entry is written with CSS; false here.
    virtual bool IsCSSEnabled() const { return false; }

    int64_t StartTime = 0;
    int64_t PlayTime = 0;
    int64_t StopTime() const { return StartTime + PlayTime; }
    int64_t SpanStart = 0;  // first pack SCR once multiplexed
    int64_t SpanEnd = 0;    // last pack SCR once multiplexed
    uint32_t LBNumber = 0;  // LBN of the VOBU's NAV pack
    uint32_t PackCount = 0; // the VOBU's size in sectors; each planned pack adds one
    double MuxRate = kDefaultMuxRate;
    uint16_t ILVUNum = 0;  // interleaved-unit number
    uint8_t ILVUStart = 0; // 1 on the first VOBU of an interleaved unit
};

// One record of an audio gap of a VOB (27 MHz ticks).
struct AudioGap {
    int64_t Gap1Start = 0;
    int64_t Gap1Duration = 0;
    int64_t Gap2Start = 0;
    int64_t Gap2Duration = 0;
};

// A VOBU node: held by value in its cell, pointing back at it.
class CVobuNode final : public ProgramStreamEntry {
public:
    CVobuNode();
    // Copies every field of both classes (the cell pointer too; the owner re-points copies).
    CVobuNode(const CVobuNode&) = default;
    CVobuNode& operator=(const CVobuNode&) = default;
    ~CVobuNode() override = default;

    // The owning cell's ID; 0 without a cell.
    uint8_t CellID() const override;
    // IsCSSEnabled of the domain node above (cell, VOB, block, VOB set, content, domain); false when
    // the chain is not complete.
    bool IsCSSEnabled() const override;

    CCellNode* Cell() const noexcept { return cell_; }
    void SetCell(CCellNode* cell) noexcept { cell_ = cell; }

    int64_t VideoEndTime() const { return StartTime + VidPlayTime; }
    // Angle tables: index 0 to 8; search indexes: 0 to 41. Other indexes throw std::out_of_range.
    uint32_t AngleAddress(std::size_t angle) const { return angleAddresses_.at(angle); }
    void SetAngleAddress(std::size_t angle, uint32_t address) { angleAddresses_.at(angle) = address; }
    uint16_t AngleSize(std::size_t angle) const { return angleSizes_.at(angle); }
    void SetAngleSize(std::size_t angle, uint16_t size) { angleSizes_.at(angle) = size; }
    uint16_t SearchIndex(std::size_t step) const { return SRI_Indexes_.at(step); }
    void SetSearchIndex(std::size_t step, uint16_t index) { SRI_Indexes_.at(step) = index; }

    int64_t VidPlayTime = 0;   // VOBU start to the end of its last picture (or the sequence end)
    bool SeqEnd = false;       // the VOBU ends with a sequence end code
    uint32_t SeqEndOffset = 0; // byte offset of that code in the VOBU's video
    bool VideoEnds = false;    // the cell's video ends in this VOBU
    bool UnitStart = false;    // seamless category flags of an interleaved unit
    bool UnitEnd = false;
    uint32_t ILVUEnd = 0;
    uint32_t NextILVUStart = 0;
    uint16_t NextILVUSize = 0;
    uint32_t UserOperations = 0; // copied from the cell

private:
    CCellNode* cell_ = nullptr;
    std::array<uint32_t, kMaxAngles> angleAddresses_{};
    std::array<uint16_t, kMaxAngles> angleSizes_{};
    std::array<uint16_t, kVobuSearchSteps> SRI_Indexes_;
};

// A cell of a VOB: held by value in its VOB, owning its VOBUs. Copies re-point their VOBUs.
class CCellNode {
public:
    CCellNode() = default;
    // Copies every field and the VOBUs and writes " Copied a CNode:" on channel 61.
    CCellNode(const CCellNode& other);
    CCellNode& operator=(const CCellNode& other);
    ~CCellNode() = default;

    CVNode* VOB() const noexcept { return owner_; }
    void SetVOB(CVNode* vob) noexcept { owner_ = vob; }

    // Appends a fresh VOBU pointing at this cell; writes "Appending New VOBUNode:" on channel 62.
    CVobuNode& AppendVOBU();
    std::vector<CVobuNode>& VOBUs() noexcept { return vobus_; }
    const std::vector<CVobuNode>& VOBUs() const noexcept { return vobus_; }

    // Sectors of all VOBUs; LBN of the first VOBU (0 when none).
    uint64_t PackCount() const;
    uint32_t GetLBN() const;
    int64_t StopTime() const { return StartTime + PlayTime; }

    int64_t StartTime = 0; // on the VOB's time base
    int64_t PlayTime = 0;
    uint8_t ID = 0;         // cell number within the VOB, from 1
    bool Discon = false;    // first cell of a VOB: time-base discontinuity
    uint8_t AngleCount = 0; // consecutive cells forming one angle block (1 for an ordinary cell)
    uint32_t UserOperations = 0;

private:
    void RepointVOBUs();

    CVNode* owner_ = nullptr;
    std::vector<CVobuNode> vobus_;
};

// The VOB's elementary streams, keyed by (stream kind, number), and its ID. Streams are only keys here:
// the stream objects of the project analysis are not held.
class ProgramStream {
public:
    ProgramStream() = default;
    ProgramStream(const ProgramStream&) = delete;
    ProgramStream& operator=(const ProgramStream&) = delete;
    virtual ~ProgramStream() = default;

    uint32_t VOBID() const noexcept { return vobID_; }
    std::set<KeyIndexPair>& Streams() noexcept { return streams_; }
    const std::set<KeyIndexPair>& Streams() const noexcept { return streams_; }

protected:
    uint32_t vobID_ = 0;

private:
    std::set<KeyIndexPair> streams_;
};

// The pack lists of one VOB by stream key. Shared pointers so that the map can be destroyed where the
// pack list's class is not complete; the VOB node is their only owner.
using VOBPackLists = std::map<KeyIndexPair, std::shared_ptr<PackList>>;
// The pack planners a caller collects, by stream key.
using PackPlannerSet = std::map<KeyIndexPair, std::shared_ptr<PackPlanner>>;

// A VOB node: created by its block, held by a shared pointer there, not copyable. Times are 27 MHz
// ticks on the VOB's time base; the VOB starts at its time offset and lasts PlayTime.
class CVNode : public ProgramStream {
public:
    CVNode();
    ~CVNode() override;

    // Stores the ID here and in the VOB's NAV sync tracker.
    virtual void SetVOBID(uint32_t id);
    virtual int64_t GetPlayTime() const { return PlayTime; }
    // LBN of the first VOBU of the first cell; 0 when there is no cell or VOBU.
    virtual uint32_t GetLBN() const;
    // Moves every cell and VOBU start and every audio gap start by the change of offset.
    virtual void SetTimeOffset(int64_t offset);
    virtual int64_t GetTimeOffset() const { return timeOffset_; }
    // Unless the VOB is reused or has no stream: one pack planner per stream, in key order, by the
    // stream's kind (NAV, video, AC-3, MPEG audio, LPCM, DTS, subpicture, DIVX), each registering its
    // pack list in the VOB's map and stored in `planners` under the stream's key. Any other kind throws
    // KV_X 'DVer' -1 "Illegal stream type in VOB." (planners made before it stay); a stream without an
    // access-unit list throws KV_X 'KVer' 1; a VOB without VOBUs the VOBU iterator's error.
    virtual void MakePackPlanners(PackPlannerSet& planners);
    // One stream muxer per pack list of the VOB, by the list's kind, handed to the scheduler. The
    // muxers keep in step with the VOB before this one in an interleaved block (when there is one) and
    // this VOB. The video buffer is 1,425,408 bytes when the block's VOB set has "AssetCompliance" 3,
    // else 237,568. Other kinds throw "Illegal stream type in VOB." as above.
    virtual void MakeStreamMuxers(MuxScheduler& scheduler);

    int64_t StartTime() const { return timeOffset_; }
    int64_t EndTime() const { return timeOffset_ + PlayTime; }
    int64_t Duration() const { return PlayTime; }

    CBlockNode* Block() const noexcept { return block_; }
    void SetBlock(CBlockNode* block) noexcept { block_ = block; }

    // Appends an empty cell pointing at this VOB; writes "Appending New CNode:" on channel 60.
    CCellNode& AppendCell();
    std::vector<CCellNode>& Cells() noexcept { return cells_; }
    const std::vector<CCellNode>& Cells() const noexcept { return cells_; }
    std::vector<AudioGap>& AudioGaps() noexcept { return audioGaps_; }
    const std::vector<AudioGap>& AudioGaps() const noexcept { return audioGaps_; }

    // VOBUs of all cells; sectors of all VOBUs of all cells (the VOB's size).
    uint64_t CellVOBUCount() const;
    uint64_t PackCount() const;

    AUListRegistry& AULists() noexcept { return auLists_; }
    const AUListRegistry& AULists() const noexcept { return auLists_; }
    VOBPackLists& PackLists() noexcept { return packLists_; }
    const VOBPackLists& PackLists() const noexcept { return packLists_; }
    // The list of the key, or null.
    PackList* FindPackList(const KeyIndexPair& key) const;

    // The VOBs the VOB's muxers keep in step with: the VOB before it in an interleaved block, then
    // itself.
    std::vector<CVNode*> InStepVOBs();
    NavSyncTracker& Tracker() noexcept { return *tracker_; }
    const NavSyncTracker& Tracker() const noexcept { return *tracker_; }

    // The VOB's elementary-stream plan, shared with whoever made it; may be null.
    const std::shared_ptr<ESPlan>& StreamPlan() const noexcept { return esPlan_; }
    void SetStreamPlan(std::shared_ptr<ESPlan> plan) { esPlan_ = std::move(plan); }

    // Subpicture streams present (bit n = stream n).
    uint32_t SubpictureStreams = 0;
    uint8_t AudioTrackCount = 0;
    int64_t PlayTime = 0;
    uint8_t AudioBound = 0;
    uint8_t AngleNumber = 0; // within an interleaved block; 0 when none
    bool Reused = false;     // packs taken from the disc being edited: no pack planners
    bool Preserved = false;  // imported from the disc being edited

private:
    CBlockNode* block_ = nullptr;
    std::vector<CCellNode> cells_;
    std::vector<AudioGap> audioGaps_;
    int64_t timeOffset_ = 0;
    AUListRegistry auLists_;
    VOBPackLists packLists_;
    std::shared_ptr<ESPlan> esPlan_;
    std::unique_ptr<NavSyncTracker> tracker_;
};
