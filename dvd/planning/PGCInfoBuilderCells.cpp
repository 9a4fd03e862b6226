// The cell tables of the program chain information builder, in their least form: no cell playback and no
// cell position table yet.
#include "dvd/planning/PGCInfoBuilder.h"

void PGCInfoBuilder::BuildCellTables() {}
