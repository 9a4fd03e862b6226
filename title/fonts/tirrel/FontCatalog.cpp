// The catalog's insertion step, handler registry and family look-up.
#include "title/fonts/tirrel/FontCatalog.h"

namespace tirrel {

void FontCatalog::AddFace(const FontDescription& face) {
    const std::u16string name = face.FamilyName();
    auto family = familyMap.find(name);
    if (family == familyMap.end()) {
        family = familyMap.emplace(name, FontFamily{}).first;
        family->second.name = name;
    }
    // A multimap puts an element after the equal keys already present: insertion order within a style.
    family->second.faces.emplace(face.StyleIndex(), face);
}

void FontCatalog::RegisterHandler(int32_t technology, FontTypeInterface* handler) {
    handlers.emplace(technology, handler);
}

const FontFamily* FontCatalog::FindFamily(std::u16string_view name) const {
    auto found = familyMap.find(name);
    return found == familyMap.end() ? nullptr : &found->second;
}

void FontCatalog::Clear() {
    keyMap.clear();
    fontIndex.clear();
    familyMap.clear();
}

} // namespace tirrel
