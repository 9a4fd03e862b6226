// Overflow menu program chains.
#include "dvd/operations/compilation/OverflowMenuPGC.h"

#include "dvd/model/DREditor.h"
#include "dvd/session/model/NavLayout.h"

namespace {
// Adds a new chain to the project, then places it as a menu of a title set or, with an empty title
// set name, of the manager.
constexpr uint16_t kOverflowMenuLanguage = 0x656E; // "en"
}

void AddOverflowTitleSetMenuPGC(DREditor& root, const std::string& titleSetName, PGCEditor& pgc) {
    // Binds `pgc`, which the placing needs.
    root.AddPGC(pgc);
    NavLayout::PlacePGC(root, pgc, 3, false, titleSetName, 0, 3, kOverflowMenuLanguage, true);
}

void AddOverflowManagerMenuPGC(DREditor& root, PGCEditor& pgc) {
    root.AddPGC(pgc);
    NavLayout::PlacePGC(root, pgc, 2, false, std::string(), 0, 2, kOverflowMenuLanguage, true);
}
