// The passes of the program chain information builder that need the command tables and the cell tables,
// in their least form: no command table, no program map and no cell tables are made, and the final pass
// only blackens the palette of a chain without cells.
#include "dvd/planning/PGCInfoBuilder.h"

#include "dvd/ifo/PGCInfo.h"

void PGCInfoBuilder::Run() {
    CheckTimeInterval();
    FillGeneralInformation();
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
}

void PGCInfoBuilder::BuildCellTables() {}
