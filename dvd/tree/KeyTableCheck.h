// Checks that a schema's key table is in case-insensitive name order with matching slot indexes.
#pragma once

#include <string>
#include <vector>

class AVTreeKey;

// One text per problem found in [first, last); empty when the table is sound. A table is sound
// when every entry is set, each name sorts strictly after the one before it (ASCII letters folded
// to lower case, bytes compared unsigned, so "_" sorts before any letter and equal names differing
// only in case are a problem), and every slot index is either -1 (a key used by name) or the
// key's position in the table.
std::vector<std::string> CheckKeyTable(const AVTreeKey* const* first, const AVTreeKey* const* last);
