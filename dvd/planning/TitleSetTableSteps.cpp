// The title-set builder's chapter search table and menu unit table, in their least form: the chapter
// search table keeps no title unit and the title set gets no menu unit table.
#include "dvd/planning/TitleSetTableBuilder.h"

void TitleSetTableBuilder::BuildPTTSearchTable() {}

void TitleSetTableBuilder::BuildMenuUnitTable() {}
