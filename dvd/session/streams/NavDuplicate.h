// Copies of program chains: a copy left unplaced, with its own copies of the menu session files it
// uses.
#pragma once

#include <cstdint>

class DREditor;
class PGCEditor;

namespace NavLayout {
// Appends a copy of `source` to the project's program chains (under a new unique name), binds
// `output` to it and returns it. The copy is unplaced (no domain, title, title set or search
// pointer; not selected). Every menu session file (type 1) its tracks use is duplicated under a new
// unique name, its stream records named after the copy, and the copy's references moved to the
// duplicate; other session files stay shared. Errors of the editors and of the session layer pass
// through, inside the caller's undo action.
PGCEditor& DuplicatePGC(DREditor& project, PGCEditor& source, PGCEditor& output);
// DuplicatePGC, then the copy placed by the source's domain (2 manager menu, 3 title-set menu, 4 title;
// PlaceDuplicate): any other domain leaves it unplaced. Returns `output`, bound to the copy.
PGCEditor& DuplicateAndPlacePGC(DREditor& project, PGCEditor& source, PGCEditor& output, int32_t domain);
} // namespace NavLayout
