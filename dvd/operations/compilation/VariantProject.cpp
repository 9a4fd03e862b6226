// The variant build's extra project preparation in its least form.
#include "dvd/operations/compilation/VariantProject.h"

void PrepareVariantProject(DREditor&) {}
