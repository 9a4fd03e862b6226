// The video manager's table builder: fills the VMGI of a volume from the project and the volume tree,
// then, once the volume is placed, stores its sector addresses and finishes its program chains.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dvd/platform/base/streams/CountedPtr.h"

class BSPMolecule;
class CPGCNode;
class CVolumeNode;
class DREditor;
class PGCI;
class PGCInfoBuilder;
class VMGEditor;
class VMGI;
struct DomainContent;

// One per compilation, made on the volume after planning. The back end calls BuildAll, then (after the
// title sets were built and the volume placed) the title sets' finish steps and Finish. The builder
// reads the project through its own editors and never changes it; the records it fills belong to the
// volume's manager node. Not copyable.
class ManagerTableBuilder {
public:
    // Takes the project editor, the manager's record and menus from the volume, binds the manager's
    // editor. Nothing is built yet.
    explicit ManagerTableBuilder(CVolumeNode& context);
    ManagerTableBuilder(const ManagerTableBuilder&) = delete;
    ManagerTableBuilder& operator=(const ManagerTableBuilder&) = delete;
    ~ManagerTableBuilder();

    // Every step below in order, then lays the VMGI out from byte 0 and sets the information sectors
    // (at least 1). Errors propagate; the builder stays destructible.
    void BuildAll();

    // The management table and the first-play chain.
    void FillManagementTable();
    // TT_SRPT: one title search pointer per title of the project, in title-set and title order.
    void BuildTitleSearchTable();
    // VMGM_PGCI_UT: one language unit per unit of the project once some unit has a search pointer.
    void BuildMenuUnitTable();
    // PTL_MAIT: one country per entry of the overview's parental countries.
    void BuildParentalTable();
    // VTS_ATRT: one search pointer and one cleared VTS_ATR per title set; the attributes are copied by
    // Finish.
    void BuildAttributeTable();
    // TXTDT_MG, when the project asks for a text data manager. A unit with more than 99 items of
    // identifier code 2 is refused (std::runtime_error): the unit has 99 further text pointers.
    void BuildTextData();
    // VMGM_C_ADT and VMGM_VOBU_ADMAP, only when the manager's menus hold VOB data.
    void BuildMenuCellAddressTable();
    void BuildMenuVOBUAddressMap();

    // After the volume is placed: sector addresses, end addresses, title-set attributes, parental blocks
    // of the menus, and every chain's finish, in creation order.
    void Finish();
    // The first step of Finish: VTS_ATR d := the attributes of title set d of the volume plan.
    void CopyTitleSetAttributes();

    // Clears cell piece n (from 1) of the VMGM_C_ADT of the VMGI `record` and sets its four fields.
    static void StoreMenuCell(BSPMolecule& record, uint32_t n, uint32_t vobId, uint32_t cellId,
                              uint32_t first, uint32_t last);

    // Size of the VMGI in 2048-byte sectors; 0 until BuildAll ends.
    uint32_t InformationSectors() const noexcept { return sectors_; }
    // (title-set name, title name) per title, in TT_SRP order.
    const std::vector<std::pair<std::string, std::string>>& TitleList() const noexcept { return titles_; }
    const std::vector<CountedPtr<PGCInfoBuilder>>& ChainBuilders() const noexcept { return chains_; }
    // The first-play chain's node, null without a first-play chain.
    const CPGCNode* FirstPlayNode() const noexcept { return firstPlay_.get(); }

private:
    // Makes, runs and keeps the information builder of one manager chain (first play or menu).
    void AddChainBuilder(PGCI& record, CPGCNode& node);
    // The TT_SRP fields known only after placement (start sector, title-set number, UOP0).
    void FinishTitleSearchPointers();

    CVolumeNode& context_;
    std::unique_ptr<DREditor> project_;
    VMGI& info_;
    DomainContent& menu_;
    bool ntsc_;
    std::unique_ptr<VMGEditor> manager_;
    std::vector<std::pair<std::string, std::string>> titles_;
    std::unique_ptr<CPGCNode> firstPlay_;
    uint32_t sectors_ = 0;
    std::vector<CountedPtr<PGCInfoBuilder>> chains_;
};
