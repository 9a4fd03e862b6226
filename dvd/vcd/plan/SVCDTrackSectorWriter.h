// The (S)VCD track sector writer: walks a track's pack plan and lets the pack writers build each
// 2324-byte sector, into a caller's buffer or into the track's AVSEQ or ITEM file.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dvd/model/PGCEditor.h"
#include "dvd/model/SvcdEditors.h"
#include "dvd/vcd/plan/SVCDPackWriters.h"

class SVCDPackInfo;
class SVCDVolumePlan;
class Tickler;

// Produces the sectors of one track in plan order; used by one thread at a time. The plan, the pack
// plan and the two sector sequences are not owned and must outlive the writer.
class SVCDTrackSectorWriter {
public:
    SVCDTrackSectorWriter(SVCDVolumePlan& plan, const PGCEditor& pgc,
                          const std::vector<SVCDPackInfo>& packPlan,
                          const std::vector<uint32_t>& iPictureSectors,
                          const std::vector<uint32_t>& fiveSecondSectors, const SVCDTrackEditor& track);
    SVCDTrackSectorWriter(const SVCDTrackSectorWriter&) = delete;
    SVCDTrackSectorWriter& operator=(const SVCDTrackSectorWriter&) = delete;
    // Frees the pack writers and the editors; called when the last holder reference goes.
    virtual ~SVCDTrackSectorWriter();

    // Writes as many whole sectors as fit into `capacity` bytes of `buffer` and reports the bytes in
    // *written: 0 once the plan is exhausted, or when less than one sector's room is offered (the plan
    // position then stays). Errors of the pack writers and the payload sources raise their KV_X; the
    // sectors of that call are then incomplete and the position is the failing sector.
    virtual void FillSectors(uint8_t* buffer, uint32_t capacity, uint32_t* written);
    // Writes the whole track into its file (the plan's item file `fileNumber` for a segment item,
    // else its track file), 64 sectors a round, advancing *sectorsDone and reporting *sectorsDone /
    // totalSectors to the tickler. A file that cannot be made or a write that fails raises FileError
    // naming the file (the stream's code).
    void WriteTrackFile(const Tickler& progress, uint32_t fileNumber, uint32_t totalSectors,
                        uint32_t* sectorsDone);
    // 2324.
    uint32_t GetSectorSize() const noexcept { return sectorSize_; }

protected:
    // A writer without plan, for derived writers that make their own sectors.
    SVCDTrackSectorWriter() noexcept;

private:
    SVCDVolumePlan* plan_ = nullptr;
    PGCEditor pgc_;
    SVCDTrackEditor track_;
    const std::vector<SVCDPackInfo>* packPlan_ = nullptr;
    const std::vector<uint32_t>* iPictures_ = nullptr;
    const std::vector<uint32_t>* fiveSeconds_ = nullptr;
    bool isSVCD_ = false;
    uint32_t videoCount_ = 0;
    uint32_t streamCount_ = 0;
    uint32_t headerSectors_ = 0;
    uint32_t sectorSize_ = kSVCDSectorSize;
    uint32_t streamIds_[3] = {};
    std::vector<std::unique_ptr<SvcdPack>> svcdPacks_;
    std::vector<std::unique_ptr<VcdPack>> vcdPacks_;
    uint32_t iCursor_ = 0;
    uint32_t fiveCursor_ = 0;
    uint32_t entryCount_ = 0;
    uint32_t sectorsDone_ = 0;
    uint32_t sectorIndex_ = 0;
    uint32_t cursor_ = 0;
};
