// The title-set table builder: its set-up, the order of its steps, the title program-chain table, the time
// map table, the cell address tables and the VOBU address maps, and the lay-out that gives its size.
#include "dvd/planning/TitleSetTableBuilder.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "dvd/build/BlockLists.h"
#include "dvd/build/NavNodes.h"
#include "dvd/build/VobNodes.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/ifo/BSPLists.h"
#include "dvd/ifo/VTSI.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PGCStreamInfo.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/planning/CellPieceEnumerator.h"
#include "dvd/planning/PGCInfoBuilder.h"
#include "dvd/planning/TimeMapBuilder.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// The most entries a time map may hold: a chain's interval is widened until its playing time holds no
// more intervals than this.
constexpr double kTstbMaxTimeMapEntries = 2048.0;

// The chains of a part: those of its first language unit; none without units.
std::vector<CPGCNode>* TstbFirstUnitChains(std::vector<CLUNode>& units) {
    return units.empty() ? nullptr : &units.front().PGCs();
}

// The start sectors of every VOBU of the blocks, walking blocks, VOBs, cells and VOBUs in order.
std::vector<uint32_t> TstbVOBUSectors(const std::vector<CBlockNode>& blocks) {
    std::vector<uint32_t> sectors;
    for (const CBlockNode& block : blocks)
        for (const auto& vob : block.VOBs())
            for (const CCellNode& cell : vob->Cells())
                for (const CVobuNode& vobu : cell.VOBUs()) sectors.push_back(vobu.LBNumber);
    return sectors;
}

// Fills a VOBU address map's entries (already sized and bound) with the sectors.
template <class Map> void TstbFillVOBUMap(Map& map, const std::vector<uint32_t>& sectors) {
    BSPResizeCleared(map.vobus, sectors.size(), &map);
    for (std::size_t k = 0; k < sectors.size(); ++k) map.vobus[k].sector.Set(sectors[k]);
}

// The cell pieces of every block of the part, stored through `store`, into a table whose piece list is
// sized to their total first.
template <class Table>
void TstbFillCellTable(Table& table, VTSI& record, std::vector<CBlockNode>& blocks, uint64_t vobCount,
                       CellPieceStore store) {
    table.info.vobs.Set(static_cast<uint32_t>(vobCount));
    std::size_t total = 0;
    for (const CBlockNode& block : blocks) total += CellPieceEnumerator(block, 0).CountPieces();
    BSPResizeCleared(table.pieces, total, &table);
    uint32_t before = 0;
    for (const CBlockNode& block : blocks) {
        CellPieceEnumerator pieces(block, before);
        before += pieces.CountPieces();
        pieces.Enumerate(store, record);
    }
}

void TstbStoreMenuPiece(BSPMolecule& record, uint32_t n, uint32_t vobId, uint32_t cellId, uint32_t first,
                        uint32_t last) {
    TitleSetTableBuilder::StoreMenuCell(static_cast<VTSI&>(record), n, vobId, cellId, first, last);
}

void TstbStoreTitlePiece(BSPMolecule& record, uint32_t n, uint32_t vobId, uint32_t cellId, uint32_t first,
                         uint32_t last) {
    TitleSetTableBuilder::StoreTitleCell(static_cast<VTSI&>(record), n, vobId, cellId, first, last);
}

} // namespace

TitleSetTableBuilder::TitleSetTableBuilder(CVolumeNode& context, const std::string& name)
    : name_(name), context_(context), project_(std::make_unique<DREditor>(context.ProjectTree())),
      manager_(context.Manager().Info()), node_(context.FindTitleSetByName(name_)),
      titleSet_(std::make_unique<VTSEditor>()), info_(node_.Info()), menuUnits_(node_.Menu().nav.LUs()),
      menuBlocks_(node_.Menu().vobs.Blocks()), titleUnits_(node_.Title().nav.LUs()),
      titleBlocks_(node_.Title().vobs.Blocks()) {
    *titleSet_ = project_->GetVTSByName(name_);
}

TitleSetTableBuilder::~TitleSetTableBuilder() {
    for (CountedPtr<PGCInfoBuilder>& chain : chains_) chain.Release();
    chains_.clear();
    titleSet_.reset();
    project_.reset();
}

bool TitleSetTableBuilder::MenusAreNTSC() const {
    return node_.Menu().video.VideoFormat == 2;
}

bool TitleSetTableBuilder::TitlesAreNTSC() const {
    return node_.Title().video.VideoFormat == 2;
}

uint32_t TitleSetTableBuilder::InformationSectorsOfSize(uint32_t bytes) {
    return LastSectorIndex(bytes) + 1;
}

void TitleSetTableBuilder::Build() {
    FillAttributes();
    BuildPTTSearchTable();
    BuildTitleChainTable();
    BuildMenuUnitTable();
    BuildTimeMapTable();
    BuildMenuCellAddressTable();
    BuildMenuVOBUAddressMap();
    BuildCellAddressTable();
    BuildVOBUAddressMap();

    const uint32_t size = info_.Layout(0, nullptr);
    info_.mat.vtsiEa.Set(size - 1);
    sectors_ = InformationSectorsOfSize(size);
}

PGCInfoBuilder& TitleSetTableBuilder::AddChainBuilder(PGCI& record, CPGCNode& node, bool ntsc) {
    CountedPtr<PGCInfoBuilder> builder(
        new PGCInfoBuilder(context_, record, node, ntsc, PGCInfoBuilder::kTitleSetFile));
    builder->Run();
    chains_.push_back(builder);
    return *builder;
}

void TitleSetTableBuilder::BuildTitleChainTable() {
    std::vector<CPGCNode>* nodes = TstbFirstUnitChains(titleUnits_);
    const std::size_t n = nodes != nullptr ? nodes->size() : 0;
    if (n == 0) return;

    VTS_PGCIT& table = info_.titleChains;
    BSPResizeCleared(table.pointers, n, &table);
    BSPResizeCleared(table.chains, n, &table);
    const bool ntsc = TitlesAreNTSC();
    for (std::size_t i = 0; i < n; ++i) {
        CPGCNode& node = (*nodes)[i];
        PGCEditor pgc = project_->GetPGCByName(node.Ref);
        VTS_PGC_CAT& category = table.pointers[i].category;
        category.entry.Set(pgc.GetEntryType() ? 1 : 0);
        category.title.Set(node.TitleNum);
        // A chain of a parental group starts as a block of its own; the finish step joins neighbours.
        if (!pgc.GetParentalGroupIDReference().empty()) category.blockMode.Set(1);
        category.mask.Set(pgc.GetPTL_ID_FLD());
        AddChainBuilder(table.chains[i], node, ntsc);
    }
}

void TitleSetTableBuilder::BuildTimeMapTable() {
    TimeMapBuilder maps(info_);
    std::vector<CPGCNode>* nodes = TstbFirstUnitChains(titleUnits_);
    const std::size_t n = nodes != nullptr ? nodes->size() : 0;
    if (n == 0) return;

    BSPResizeCleared(info_.timeMaps, 1, &info_);
    VTS_TMAPT& table = info_.timeMaps.front();
    BSPResizeCleared(table.pointers, n, &table);
    BSPResizeCleared(table.maps, n, &table);
    const bool ntsc = TitlesAreNTSC();
    for (std::size_t i = 0; i < n; ++i) {
        CPGCNode& node = (*nodes)[i];
        VTS_TMAP& map = table.maps[i];
        map.Clear();
        PGCEditor pgc = project_->GetPGCByName(node.Ref);
        uint32_t unit = pgc.GetTimeInterval();
        if (unit != 0) {
            const double seconds = PGCStreamInfo::GetPGCDuration(pgc);
            while (seconds / unit > kTstbMaxTimeMapEntries) {
                ++unit;
                pgc.SetTimeInterval(unit);
            }
        }
        map.timeUnit.Set(pgc.GetTimeInterval());
        if (map.timeUnit.Get() == 0) continue;

        maps.Start(static_cast<uint32_t>(i + 1), node.PlayTime(), ntsc);
        for (const CPGNode& program : node.PGs()) {
            const std::vector<CellRef>& cells = program.Cells();
            std::size_t k = 0;
            while (k < cells.size()) {
                const CCellNode& cell = cells[k].Resolve();
                // The cells of an angle block stand for one stretch of time: the first one is mapped.
                const std::size_t group = std::max<std::size_t>(1, cell.AngleCount);
                if (group > cells.size() - k)
                    ThrowDVDErrMsg(-1, "Error while processing navigation information.");
                maps.AddCell(cell);
                k += group;
            }
        }
        maps.End();
    }
}

void TitleSetTableBuilder::BuildMenuCellAddressTable() {
    if (node_.Menu().vobs.SectorCount() == 0) return;
    BSPResizeCleared(info_.menuCells, 1, &info_);
    TstbFillCellTable(info_.menuCells.front(), info_, menuBlocks_, node_.Menu().vobs.VOBCount(),
                      &TstbStoreMenuPiece);
}

void TitleSetTableBuilder::BuildMenuVOBUAddressMap() {
    if (node_.Menu().vobs.SectorCount() == 0) return;
    BSPResizeCleared(info_.menuVobus, 1, &info_);
    TstbFillVOBUMap(info_.menuVobus.front(), TstbVOBUSectors(menuBlocks_));
}

void TitleSetTableBuilder::BuildCellAddressTable() {
    TstbFillCellTable(info_.cells, info_, titleBlocks_, node_.Title().vobs.VOBCount(), &TstbStoreTitlePiece);
}

void TitleSetTableBuilder::BuildVOBUAddressMap() {
    std::vector<uint32_t> sectors = TstbVOBUSectors(titleBlocks_);
    // The VOBs of an angle block, and those of an interleaved (directors cut) block, are interleaved on the
    // disc: the walk visits each VOB's VOBUs in turn, the map lists them in disc order, which players
    // search as ascending.
    const bool interleaved =
        std::any_of(titleBlocks_.begin(), titleBlocks_.end(), [](const CBlockNode& block) {
            return block.BlockType == kBlockMultiAngle || block.BlockType == kBlockInterleaved;
        });
    if (interleaved) std::stable_sort(sectors.begin(), sectors.end());
    TstbFillVOBUMap(info_.vobus, sectors);
}
