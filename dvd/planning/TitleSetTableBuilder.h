// The table builder of one title set: fills the title set's information record (VTSI) from the project and
// the planned volume tree, lays it out to learn its size, and after the volume has been placed stores its
// sector addresses and finishes its program chains.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dvd/platform/base/streams/CountedPtr.h"

class CBlockNode;
class CLUNode;
class CPGCNode;
class CVTSNode;
class CVolumeNode;
class DREditor;
class PGCI;
class PGCInfoBuilder;
class VMGI;
class VTSEditor;
class VTSI;

// One per title set, made by the back end after the manager's builder, from the title set's name. The
// records belong to the title-set node; the builder reads the project through its own editors and changes
// only the "timeInterval" of title chains whose time map would hold too many entries. Not copyable.
class TitleSetTableBuilder {
public:
    // Takes the project editor, the manager's record, the title-set node of the name (KV_X 'DVer' -1 "VTS "
    // + name + " not found." when the volume has none), its record and the units and blocks of its menus
    // and titles, and binds the title-set editor to the project's title set of the name.
    TitleSetTableBuilder(CVolumeNode& context, const std::string& name);
    TitleSetTableBuilder(const TitleSetTableBuilder&) = delete;
    TitleSetTableBuilder& operator=(const TitleSetTableBuilder&) = delete;
    // Releases the chain builders, then the title-set editor and the project editor.
    ~TitleSetTableBuilder();

    // The steps below in this order, then lays the VTSI out from byte 0: its last-sector field holds the
    // size - 1 until Finish, and the information sectors the size in sectors (at least 1). Errors propagate;
    // the tables built so far stay and the builder stays destructible.
    void Build();

    // 1. Identification and stream attributes of the management table.
    void FillAttributes();
    // 2. VTS_PTT_SRPT: one title unit per title of the set with its chapters.
    void BuildPTTSearchTable();
    // 3. VTS_PGCIT: one search pointer and one chain per chain of the title part's first language unit, each
    // chain's information builder made and run at once.
    void BuildTitleChainTable();
    // 4. VTSM_PGCI_UT: the menu language units.
    void BuildMenuUnitTable();
    // 5. VTS_TMAPT: one time map per title chain; a chain whose playing time holds more than 2048 of its
    // intervals gets the interval widened second by second, in the project too.
    void BuildTimeMapTable();
    // 6. and 7. VTSM_C_ADT and VTSM_VOBU_ADMAP, only when the menus hold VOB data.
    void BuildMenuCellAddressTable();
    void BuildMenuVOBUAddressMap();
    // 8. and 9. VTS_C_ADT and VTS_VOBU_ADMAP, always; the VOBU map is sorted by sector when a title block
    // is a multi-angle block.
    void BuildCellAddressTable();
    void BuildVOBUAddressMap();

    // After the volume has been placed (the title set's entry in the build's layout has its sizes and
    // start): last sectors, VOB-set starts, table starts as sector numbers, end addresses and start bytes,
    // parental blocks when the manager has a parental management table, then every chain's finish in
    // creation order. Without menu VOBs the menu attributes are cleared.
    void Finish();

    // Clear cell piece n (from 1) of the VTSM_C_ADT / VTS_C_ADT and set its four fields.
    static void StoreMenuCell(VTSI& record, uint32_t n, uint32_t vobId, uint32_t cellId, uint32_t first,
                              uint32_t last);
    static void StoreTitleCell(VTSI& record, uint32_t n, uint32_t vobId, uint32_t cellId, uint32_t first,
                               uint32_t last);
    // Sectors an information file of the byte size occupies: at least 1 (0 to 2048 bytes give 1).
    static uint32_t InformationSectorsOfSize(uint32_t bytes);

    // Makes the information builder of one chain placed in a table of this title set, runs it and keeps it.
    PGCInfoBuilder& AddChainBuilder(PGCI& record, CPGCNode& node, bool ntsc);

    const std::string& Name() const noexcept { return name_; }
    CVolumeNode& Context() const noexcept { return context_; }
    DREditor& Project() const noexcept { return *project_; }
    VTSEditor& TitleSet() const noexcept { return *titleSet_; }
    CVTSNode& Node() const noexcept { return node_; }
    VTSI& Info() const noexcept { return info_; }
    // Whether the video format code of the menus / titles is 2.
    bool MenusAreNTSC() const;
    bool TitlesAreNTSC() const;
    // The size of the VTSI in 2048-byte sectors; 0 until Build ends.
    uint32_t InformationSectors() const noexcept { return sectors_; }
    const std::vector<CountedPtr<PGCInfoBuilder>>& ChainBuilders() const noexcept { return chains_; }

private:
    std::string name_;
    CVolumeNode& context_;
    std::unique_ptr<DREditor> project_;
    VMGI& manager_;
    CVTSNode& node_;
    std::unique_ptr<VTSEditor> titleSet_;
    VTSI& info_;
    std::vector<CLUNode>& menuUnits_;
    std::vector<CBlockNode>& menuBlocks_;
    std::vector<CLUNode>& titleUnits_;
    std::vector<CBlockNode>& titleBlocks_;
    uint32_t sectors_ = 0;
    std::vector<CountedPtr<PGCInfoBuilder>> chains_;
};
