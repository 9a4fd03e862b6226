// Menu language units: the manager's VMGM_PGCI_UT and a title set's VTSM_PGCI_UT, unit by unit and search
// pointer by search pointer in project order.
#include <cstddef>
#include <string>

#include "dvd/build/NavNodes.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/ifo/BSPLists.h"
#include "dvd/ifo/VMGI.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/LUArray.h"
#include "dvd/model/VMGEditor.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/planning/ManagerTableBuilder.h"
#include "dvd/planning/TitleSetTableBuilder.h"

namespace {

// Parental block mark of a chain of a parental group; the finish step turns runs into modes 1, 2, 3.
constexpr uint32_t kMenuBlockMarked = 1;

// The chain of that name in unit k of the manager's menus in the volume tree. A missing chain, or a
// unit the tree does not have, fails with the unit lookup's "PGC Reference not found" error.
CPGCNode& MenuChainNode(DomainContent& menu, std::size_t k, const std::string& name) {
    std::vector<CLUNode>& units = menu.nav.LUs();
    if (k < units.size()) return *units[k].FindPGC(name, true);
    CLUNode none;
    return *none.FindPGC(name, true);
}

// The existence flag a title-set menu identifier sets (3 root to 7 chapter); null for any other.
BSPAtom* MenuExistenceFlag(VTSM_EXST& exists, uint32_t menuId) {
    switch (menuId) {
    case 3:
        return &exists.root;
    case 4:
        return &exists.subpicture;
    case 5:
        return &exists.audio;
    case 6:
        return &exists.angle;
    case 7:
        return &exists.chapter;
    default:
        return nullptr;
    }
}

} // namespace

void TitleSetTableBuilder::BuildMenuUnitTable() {
    VTSEditor& vts = TitleSet();
    const uint32_t u = vts.GetMenuLUCount();
    if (u == 0) return;
    BSPResizeCleared(Info().menus, 1, &Info());
    VTSM_PGCI_UT& table = Info().menus.front();
    BSPResizeCleared(table.pointers, u, &table);
    BSPResizeCleared(table.units, u, &table);

    for (uint32_t i = 0; i < u; ++i) {
        LUEditor source = vts.GetMenuLUAt(i);
        VTSM_LU_SRP& unitPointer = table.pointers[i];
        VTSM_LU& unit = table.units[i];
        unitPointer.language.Set(source.GetLCD());
        const uint32_t m = source.GetSRPCount();
        BSPResizeCleared(unit.chains, m, &unit);
        BSPResizeCleared(unit.pointers, m, &unit);
        for (uint32_t j = 0; j < m; ++j) {
            SRPEditor srp = source.GetSRPAt(j);
            const std::string name = srp.GetBpIDReference();
            CPGCNode& node = Context().FindPGCByReference(name);
            PGCEditor pgc = Project().GetPGCByName(name);
            VTSM_PGCI_SRP& pointer = unit.pointers[j];
            VTSM_PGC_CAT& category = pointer.category;
            if (pgc.GetEntryType()) {
                category.entry.Set(1);
                const uint32_t menuId = srp.GetMenuID();
                if (BSPAtom* flag = MenuExistenceFlag(unitPointer.exists, menuId)) flag->Set(1);
                category.menuId.Set(menuId);
            }
            category.blockMode.Set(pgc.GetParentalGroupIDReference().empty() ? 0 : kMenuBlockMarked);
            category.mask.Set(pgc.GetPTL_ID_FLD());
            AddChainBuilder(unit.chains[j], node, MenusAreNTSC());
        }
    }
}

void ManagerTableBuilder::BuildMenuUnitTable() {
    LUArray units = manager_->GetVMGM_LUArray();
    bool anyPointer = false;
    for (LUEditor unit : units) anyPointer = anyPointer || unit.GetSRPCount() != 0;
    if (!anyPointer) return;

    const uint32_t u = manager_->GetMenuLUCount();
    BSPResizeCleared(info_.menus, 1, &info_);
    VMGM_PGCI_UT& table = info_.menus.front();
    BSPResizeCleared(table.pointers, u, &table);
    BSPResizeCleared(table.units, u, &table);

    std::size_t k = 0;
    for (LUEditor source : units) {
        VMGM_LU_SRP& unitPointer = table.pointers[k];
        VMGM_LU& unit = table.units[k];
        unitPointer.Clear();
        unit.Clear();
        unitPointer.language.Set(source.GetLCD());
        const uint32_t m = source.GetSRPCount();
        BSPResizeCleared(unit.pointers, m, &unit);
        BSPResizeCleared(unit.chains, m, &unit);
        std::size_t j = 0;
        for (SRPEditor srp : source.GetLU_PGCI_SRPArray()) {
            VMGM_PGCI_SRP& pointer = unit.pointers[j];
            PGCI& chain = unit.chains[j];
            pointer.Clear();
            chain.Clear();
            const std::string name = srp.GetBpIDReference();
            PGCEditor pgc = project_->GetPGCByName(name);
            VMGM_PGC_CAT& category = pointer.category;
            if (pgc.GetEntryType()) {
                category.entry.Set(1);
                unitPointer.exists.title.Set(1);
                category.menuId.Set(srp.GetMenuID());
            } else {
                category.entry.Set(0);
                category.menuId.Set(0);
            }
            category.blockMode.Set(pgc.GetParentalGroupIDReference().empty() ? 0 : kMenuBlockMarked);
            category.mask.Set(pgc.GetPTL_ID_FLD());
            AddChainBuilder(chain, MenuChainNode(menu_, k, name));
            ++j;
        }
        ++k;
    }
}
