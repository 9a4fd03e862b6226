// The builder's time-interval check and general information fill.
#include "dvd/planning/PGCInfoBuilder.h"

// Placeholders until the time-interval check and the general information fill are built here: the
// interval is left as the project gives it and PGC_GI keeps its cleared values.
void PGCInfoBuilder::CheckTimeInterval() {}

void PGCInfoBuilder::FillGeneralInfo() {}
