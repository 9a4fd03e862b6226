// The video manager's table builder: construction, the driver, the parental and title-set attribute
// tables, the menu VOBU map and the finish step.
#include "dvd/planning/ManagerTableBuilder.h"

#include <algorithm>
#include <cstddef>

#include "dvd/build/NavNodes.h"
#include "dvd/build/VIDEOTSLayout.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/ifo/BSPLists.h"
#include "dvd/ifo/VMGI.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/VMGEditor.h"
#include "dvd/planning/CellPieceEnumerator.h"
#include "dvd/planning/PGCInfoBuilder.h"

namespace {

// Builds the manager's tables in two phases around the placement of the volume. BuildAll fills the
// records in info_ and lays them out, which leaves byte offsets in the start fields and gives the
// size in sectors. Once sectors are assigned, Finish copies the title-set attributes, turns those
// offsets into sector numbers, stores the end addresses and finishes the kept chains. Finish must
// run after BuildAll and only once, because a second run would divide the converted offsets again.
constexpr uint32_t kMtbSector = 2048;
// A VTS_ATR's size: end address, category and the 768-byte attribute block.
constexpr uint32_t kMtbTitleSetAttributesSize = 776;
// The first `count` stream attribute entries copied, the others cleared. The counts are 4 and 6 bits wide
// (up to 15 and 63) while the tables hold 8 and 32 entries: a larger count copies the whole table.
template <class Entries> void MtbCopyStreams(Entries& to, const Entries& from, uint32_t count) {
    for (std::size_t i = 0; i < to.size() && i < from.size(); ++i) {
        if (i < count)
            to[i].CopyFrom(from[i]);
        else
            to[i].Clear();
    }
}

// A byte offset the layout stored, as a sector number (0 stays 0).
void MtbToSector(BSPAtom& start) {
    // Whole sectors only, the remainder is dropped: offset 6144 becomes sector 3.
    start.Set(start.Get() / kMtbSector);
}

// The menu attributes of an attribute block, all 0.
void MtbClearMenuAttributes(VTSM_V_ATR& video, VTSM_AST_Ns& audioCount, VTSM_AST_ATR& audio,
                            VTSM_SPST_Ns& subpictureCount, VTSM_SPST_ATR& subpicture) {
    // The fields come one by one because both the management table and a title set's attribute
    // block hold these five, in different enclosing types.
    video.Clear();
    audioCount.Clear();
    audio.Clear();
    subpictureCount.Clear();
    subpicture.Clear();
}

} // namespace

// Initialisation follows the member order in the class: menu_ must come before ntsc_, which reads
// its video format, and project_ before manager_, which is made from it. Reordering the members
// would break this.
ManagerTableBuilder::ManagerTableBuilder(CVolumeNode& context)
    : context_(context), project_(std::make_unique<DREditor>(context.ProjectTree())),
      info_(context.Manager().Info()), menu_(context.Manager().Menu()), ntsc_(menu_.video.VideoFormat == 2),
      manager_(std::make_unique<VMGEditor>(project_->GetVMG())) {}

// Teardown runs from user to used: chains before the first-play node they were built on, and the
// manager's editor before the project editor it came from.
ManagerTableBuilder::~ManagerTableBuilder() {
    for (CountedPtr<PGCInfoBuilder>& chain : chains_) chain.Release();
    chains_.clear();
    firstPlay_.reset();
    titles_.clear();
    manager_.reset();
    project_.reset();
}

void ManagerTableBuilder::BuildAll() {
    FillManagementTable();
    BuildTitleSearchTable();
    BuildMenuUnitTable();
    BuildParentalTable();
    BuildAttributeTable();
    BuildTextData();
    BuildMenuCellAddressTable();
    BuildMenuVOBUAddressMap();
    // Needs every table at its final length, so a new build step belongs above this call.
    const uint32_t size = info_.Layout(0, nullptr);
    // Rounds up: 2048 bytes give 1 sector, 2049 give 2. The separate small case also keeps size -
    // 1 from wrapping at 0.
    sectors_ = size < kMtbSector ? 1 : (size - 1) / kMtbSector + 1;
}

void ManagerTableBuilder::BuildParentalTable() {
    const uint32_t countries = manager_->GetParentalCountryCount();
    if (countries == 0) return;
    BSPResizeCleared(info_.parental, 1, &info_);
    PTL_MAIT& table = info_.parental.front();
    BSPResizeCleared(table.pointers, countries, &table);
    BSPResizeCleared(table.countries, countries, &table);

    const uint32_t titleSets = static_cast<uint32_t>(context_.TitleSetCount());
    // Starts count in bytes from the beginning of the table: an 8-byte header, then 8 bytes per
    // country pointer. With 2 countries and 3 title sets the first block starts at 24 and, after 8
    // levels of 8 bytes, the second at 88.
    uint32_t offset = 8 + 8 * countries;
    for (uint32_t i = 0; i < countries; ++i) {
        PTL_MAI_SRP& pointer = table.pointers[i];
        PTL_MAI& block = table.countries[i];
        pointer.Clear();
        block.Clear();
        const uint16_t country = manager_->GetParentalCountry(i);
        pointer.country.Set(country);
        pointer.start.Set(offset);
        // The block lists the levels from 8 down to 1.
        for (std::size_t p = 0; p < block.levels.size(); ++p) {
            PTL_LVLI& level = block.levels[p];
            // Entry p holds level 8 - p, so p = 0 asks for level 8 and p = 7 for level 1.
            const uint32_t mask = manager_->GetParentalIDField(country, static_cast<int32_t>(8 - p));
            level.vmgField.Set(mask);
            // Counts the manager's 2-byte field plus 2 bytes per title set. It stands before the
            // skip below because the manager's field takes space even without title sets.
            offset += 2 + 2 * titleSets;
            if (titleSets == 0) continue;
            BSPResizeCleared(level.vts, titleSets, &level);
            for (PTL_ID_FLD_VTS& field : level.vts) {
                field.Clear();
                // Every title set receives the same mask as the manager; Finish may later zero the
                // manager's field but leaves these.
                field.field.Set(mask);
            }
        }
    }
}

void ManagerTableBuilder::BuildAttributeTable() {
    const uint32_t titleSets = static_cast<uint32_t>(context_.TitleSetCount());
    if (titleSets == 0) return;
    VTS_ATRT& table = info_.attributes;
    BSPResizeCleared(table.pointers, titleSets, &table);
    BSPResizeCleared(table.records, titleSets, &table);
    // An 8-byte header and one 4-byte pointer per title set precede the records. Three title sets
    // give starts 20, 796 and 1572. The starts can be set now because the record size is fixed,
    // although the attributes arrive only in Finish.
    uint32_t offset = 8 + 4 * titleSets;
    for (uint32_t i = 0; i < titleSets; ++i) {
        table.pointers[i].Clear();
        table.records[i].Clear();
        table.pointers[i].start.Set(offset);
        offset += kMtbTitleSetAttributesSize;
    }
}

void ManagerTableBuilder::BuildMenuVOBUAddressMap() {
    if (menu_.vobs.SectorCount() == 0) return;
    BSPResizeCleared(info_.menuVobus, 1, &info_);
    VMGM_VOBU_ADMAP& map = info_.menuVobus.front();
    // Sized from the tree's own count, which must agree with the walk below: too low a count makes
    // the checked access fail, too high a count leaves cleared entries at the end.
    BSPResizeCleared(map.vobus, static_cast<std::size_t>(menu_.vobs.VOBUCount()), &map);
    std::size_t k = 0;
    for (const CBlockNode& block : menu_.vobs.Blocks())
        for (const auto& vob : block.VOBs())
            for (const CCellNode& cell : vob->Cells())
                for (const CVobuNode& vobu : cell.VOBUs()) {
                    VMGM_VOBU_AD& entry = map.vobus.at(k++);
                    entry.Clear();
                    // Written during the build and not touched by Finish, so the VOBU numbers must
                    // be settled before BuildAll.
                    entry.sector.Set(vobu.LBNumber);
                }
}

void ManagerTableBuilder::StoreMenuCell(BSPMolecule& record, uint32_t n, uint32_t vobId, uint32_t cellId,
                                        uint32_t first, uint32_t last) {
    // The cast is unchecked: the caller must pass a VMGI whose menuCells is already sized, as
    // BuildMenuCellAddressTable does. Numbers start at 1, so piece 1 goes to entry 0.
    StoreCellPiece(static_cast<VMGI&>(record).menuCells.at(0).pieces.at(n - 1), vobId, cellId, first, last);
}

void ManagerTableBuilder::CopyTitleSetAttributes() {
    VIDEOTSLayout& layout = context_.Layout();
    VTS_ATRT& table = info_.attributes;
    const std::size_t titleSets = std::min(layout.Count(), table.records.size());
    // Plan numbers start at 1 and records at 0, so title set d fills record d - 1.
    for (std::size_t d = 1; d <= titleSets; ++d) {
        const std::string& name = layout.GetByNumber(static_cast<int32_t>(d)).GetName();
        // The plan supplies only a name, which leads to the title set's node. Its own management
        // table must already be filled, since the values are taken from there.
        const VTSI_MAT& source = context_.FindTitleSetByName(name).Info().mat;
        const VTS_ATRI& from = source.attributes;
        VTS_ATR& target = table.records[d - 1];
        VTS_ATRI& to = target.attributes;
        target.category.CopyFrom(source.category);
        to.menuVideo.CopyFrom(from.menuVideo);
        to.menuAudioCount.CopyFrom(from.menuAudioCount);
        to.menuAudio.CopyFrom(from.menuAudio);
        to.menuSubpictureCount.CopyFrom(from.menuSubpictureCount);
        to.menuSubpicture.CopyFrom(from.menuSubpicture);
        to.video.CopyFrom(from.video);
        to.audioCount.CopyFrom(from.audioCount);
        to.subpictureCount.CopyFrom(from.subpictureCount);
        // The limit is the source's count, so entries beyond it end up cleared whatever the source
        // holds there.
        MtbCopyStreams(to.audio.entries, from.audio.entries, from.audioCount.count.Get());
        MtbCopyStreams(to.subpictures.entries, from.subpictures.entries, from.subpictureCount.count.Get());
    }
}

void ManagerTableBuilder::Finish() {
    // Stands first because a later loop clears the menu attributes of title sets without menus;
    // copying after it would bring them back.
    CopyTitleSetAttributes();

    VIDEOTSLayout::VTS& plan = context_.Layout().Manager();
    VMGI_MAT& mat = info_.mat;
    // End addresses name the last unit, not the length: an extent of 10 sectors stores 9. This
    // field and the next count sectors, matEnd counts bytes.
    mat.vmgEa.Set(plan.GetExtent() - 1);
    mat.vmgiEa.Set(plan.GetIFOSize() - 1);
    mat.matEnd.Set(mat.Size(0) - 1);
    if (plan.GetMenuVOBSize() != 0) {
        // Relative to the manager's IFO, not to the volume: menus at sector 300 behind an IFO at
        // 280 store 20.
        mat.menuVobsStart.Set(plan.GetMenuVOBSector() - plan.GetIFOSector());
    } else {
        // Without menu VOBs the attributes set by FillManagementTable describe nothing, so they
        // are cleared, as are the manager's own parental masks.
        MtbClearMenuAttributes(mat.menuVideo, mat.menuAudioCount, mat.menuAudio, mat.menuSubpictureCount,
                               mat.menuSubpicture);
        for (PTL_MAIT& table : info_.parental)
            for (PTL_MAI& country : table.countries)
                for (PTL_LVLI& level : country.levels) level.vmgField.Set(0);
    }
    // These fields hold byte offsets from the layout until here. A start field added to the table
    // must join this list or it stays in bytes.
    for (BSPAtom* start : {&mat.titleSearchStart, &mat.menuTableStart, &mat.parentalStart,
                           &mat.attributesStart, &mat.textStart, &mat.menuCellsStart, &mat.menuVobusStart})
        MtbToSector(*start);
    info_.titleSearch.info.end.Set(info_.titleSearch.Size(0) - 1);

    FinishTitleSearchPointers();

    // Parental blocks of the menu chains only when the volume has a parental table.
    for (VMGM_PGCI_UT& menus : info_.menus) FinishPGCTable(menus, !info_.parental.empty());
    for (PTL_MAIT& table : info_.parental) table.info.end.Set(table.Size(0) - 1);

    VTS_ATRT& attributes = info_.attributes;
    attributes.info.end.Set(attributes.Size(0) - 1);
    // The last byte counted from the record's own start, so 776 bytes store 775.
    for (VTS_ATR& record : attributes.records) record.end.Set(record.Size(0) - 1);
    const CVolumeNode::TitleSetList& titleSets = context_.TitleSets();
    for (std::size_t i = 0; i < titleSets.size() && i < attributes.records.size(); ++i)
        if (titleSets[i].Menu().vobs.BlockCount() == 0) {
            VTS_ATRI& block = attributes.records[i].attributes;
            MtbClearMenuAttributes(block.menuVideo, block.menuAudioCount, block.menuAudio,
                                   block.menuSubpictureCount, block.menuSubpicture);
        }
    for (TXTDT_MG& text : info_.text) text.info.end.Set(text.Size(0) - 1);

    // Only chains that passed through AddChainBuilder are finished here.
    for (CountedPtr<PGCInfoBuilder>& chain : chains_) chain->Finish();
}
