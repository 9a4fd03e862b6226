// The font catalog: the descriptions the technology handlers report, grouped into families, with the key
// map and the font index over them and the registry of handlers. Not locked: one thread at a time.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "title/fonts/tirrel/FontRecords.h"

namespace tirrel {

class FontTypeInterface;

// One family: its name (the family map's key) and its faces ordered by style index, faces of equal
// style in insertion order. Owns the descriptions; their addresses stay put until the family goes.
struct FontFamily {
    std::u16string name;
    std::multimap<uint8_t, FontDescription> faces;
};

class FontCatalog {
public:
    // Font key -> the registered description inside its family (not owned).
    std::map<uint32_t, FontDescription*> keyMap;
    // Family name (unsigned 16-bit units) -> family; owns every description.
    std::map<std::u16string, FontFamily, std::less<>> familyMap;
    // Technology identifier -> handler; one handler object may stand under several identifiers. The
    // catalog's own handler is destroyed by FEDestroyEngine, not here.
    std::map<int32_t, FontTypeInterface*> handlers;
    // Registered descriptions whose full name does not begin with "@", in key order; built on demand.
    std::vector<FontDescription*> fontIndex;

    // The insertion step: the face goes into the family its familyName names (made when missing),
    // after the faces of its style index and before those of higher ones.
    void AddFace(const FontDescription& face);
    // Keeps the first handler registered under an identifier.
    void RegisterHandler(int32_t technology, FontTypeInterface* handler);
    // Null when no family has exactly that name.
    const FontFamily* FindFamily(std::u16string_view name) const;
    // Empties the key map, the index and the family map, in that order, so that nothing points into
    // freed families.
    void Clear();
};

} // namespace tirrel
