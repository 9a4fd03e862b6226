// The program-chain information builder: its run order, its finish step and the cell tables.
#include "dvd/planning/PGCInfoBuilder.h"

#include <string>
#include <vector>

#include "dvd/build/BlockLists.h"
#include "dvd/build/NavNodes.h"
#include "dvd/build/VobNodes.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/ifo/BSPLists.h"
#include "dvd/ifo/BitEngine.h"
#include "dvd/ifo/CommandTables.h"
#include "dvd/ifo/PGCInfo.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/TTEditor.h"
#include "dvd/operations/compilation/PGCError.h"
#include "dvd/operations/compilation/PlaybackTime.h"

namespace {

// The most cells a program chain's tables number (an 8-bit count).
constexpr std::size_t kPgcInfoMaxCells = 255;

// Cell block modes of an angle block.
constexpr uint32_t kPgcInfoFirstCell = 1;
constexpr uint32_t kPgcInfoInnerCell = 2;
constexpr uint32_t kPgcInfoLastCell = 3;

// Fills one cell's playback and position information from its entry and its VOB cell. `n` is the
// entry's place in its block (0 for the first entry of a block), `angles` the title's angle count.
void PgcInfoFillCell(const CellRef& entry, const CCellNode& cell, uint32_t n, uint32_t angles, bool ntsc,
                     C_PBI& playback, C_POSI& position) {
    const CVNode* vob = cell.VOB();
    const CBlockNode* block = vob != nullptr ? vob->Block() : nullptr;
    const int32_t kind = block != nullptr ? block->BlockType : kBlockContiguous;
    const bool interleaved = kind == kBlockInterleaved || kind == kBlockMultiAngle;

    C_CAT& category = playback.category;
    if (kind == kBlockMultiAngle) {
        category.blockType.Set(1);
        if (n % angles == 0)
            category.blockMode.Set(kPgcInfoFirstCell);
        else if ((n + 1) % angles == 0)
            category.blockMode.Set(kPgcInfoLastCell);
        else
            category.blockMode.Set(kPgcInfoInnerCell);
    }
    category.seamless.Set(entry.Seamless);
    category.interleaved.Set(interleaved ? 1u : 0u);
    category.stcDiscontinuity.Set(cell.Discon ? 1u : 0u);
    category.seamlessAngle.Set(1);
    category.playbackMode.Set(entry.VOBUStill);
    category.restricted.Set(entry.AccessRestriction);
    category.stillTime.Set(entry.StillTime);
    category.command.Set(entry.CellCommandNumber);

    PlaybackTime time;
    CalcPlaybackTime(static_cast<uint64_t>(cell.PlayTime), ntsc ? kVideoType30 : kVideoType25, time);
    CheckPlaybackTimeFits(static_cast<uint64_t>(cell.PlayTime), ntsc ? kVideoType30 : kVideoType25);
    playback.time.hours.Set(ToTwoDigitBCD(time.hours, "A playback time's hours"));
    playback.time.minutes.Set(ToTwoDigitBCD(time.minutes, "A playback time's minutes"));
    playback.time.seconds.Set(ToTwoDigitBCD(time.seconds, "A playback time's seconds"));
    playback.time.rate.Set(ntsc ? 3u : 1u);
    playback.time.frames.SetBCD6(time.frames);

    const std::vector<CVobuNode>& vobus = cell.VOBUs();
    if (!vobus.empty()) {
        const CVobuNode& first = vobus.front();
        const CVobuNode& last = vobus.back();
        playback.firstVobuStart.Set(first.LBNumber);
        if (interleaved) {
            // The end of the interleaved unit the cell starts in: its last VOBU within the cell.
            for (auto it = vobus.rbegin(); it != vobus.rend(); ++it) {
                if (it->ILVUNum == first.ILVUNum) {
                    playback.firstIlvuEnd.Set(it->LBNumber + it->PackCount - 1);
                    break;
                }
            }
        }
        playback.lastVobuStart.Set(last.LBNumber);
        playback.lastSector.Set(last.LBNumber + last.PackCount - 1);
    }

    position.vobId.Set(vob != nullptr ? vob->VOBID() : 0);
    position.cellId.Set(cell.ID);
}

} // namespace

PGCInfoBuilder::PGCInfoBuilder(CVolumeNode& context, PGCI& pgci, CPGCNode& node, bool ntsc, int32_t kind)
    : context_(context), pgci_(pgci), node_(node), pgc_(std::make_unique<PGCEditor>()), ntsc_(ntsc),
      kind_(kind) {
    *pgc_ = context_.ProjectTree().GetPGCByName(node_.Ref);
}

PGCInfoBuilder::~PGCInfoBuilder() = default;

void PGCInfoBuilder::Run() {
    CheckTimeInterval();
    FillGeneralInformation();
    SizeCommandTable(pgci_, *pgc_);
    SizeProgramMap(pgci_, node_);
    BuildCellTables();
}

void PGCInfoBuilder::Finish() {
    if (pgci_.cellPlayback.empty()) {
        for (PGC_SP_PLT& entry : pgci_.general.palette) {
            entry.luminance.Set(0);
            entry.cr.Set(0);
            entry.cb.Set(0);
        }
    }
    CompileCommandTable(context_, pgci_, *pgc_);
}

void PGCInfoBuilder::BuildCellTables() {
    const std::size_t count = node_.CellCount();
    if (count > kPgcInfoMaxCells) {
        const std::string name = pgc_->IsValid() ? pgc_->GetUserName() : std::string();
        throw pgc_error("More than 255 cells in PGC.",
                        PGCInfo(0, node_.Ref, name.empty() ? node_.Ref : name));
    }
    if (count == 0) return;

    BSPResizeCleared(pgci_.cellPlayback, 1, &pgci_);
    C_PBIT& playback = pgci_.cellPlayback[0];
    BSPResizeCleared(playback.cells, count, &playback);
    BSPResizeCleared(pgci_.cellPositions, 1, &pgci_);
    C_POSIT& positions = pgci_.cellPositions[0];
    BSPResizeCleared(positions.cells, count, &positions);

    // The title's angles number the cells of a multi-angle block; every other chain has one angle. A
    // title that gives 0 angles counts as one, so that every cell of such a block begins an angle group.
    uint32_t angles = 1;
    if (pgc_->GetDomainType() == 4) angles = pgc_->GetTT().GetAGL_Ns();
    if (angles == 0) angles = 1;

    std::size_t k = 0;
    const CBlockNode* previousBlock = nullptr;
    uint32_t n = 0;
    for (const CPGNode& program : node_.PGs()) {
        for (const CellRef& entry : program.Cells()) {
            const CCellNode& cell = entry.Resolve();
            const CBlockNode* block = cell.VOB() != nullptr ? cell.VOB()->Block() : nullptr;
            n = (k == 0 || block != previousBlock) ? 0 : n + 1;
            previousBlock = block;
            PgcInfoFillCell(entry, cell, n, angles, ntsc_, playback.cells[k], positions.cells[k]);
            ++k;
        }
    }
}
