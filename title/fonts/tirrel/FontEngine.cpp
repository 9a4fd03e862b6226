// Catalog life and the font list: creating and destroying catalogs, rebuilding the list from the
// technology handlers, counting, listing and looking up faces, family styles and display names.
#include "title/fonts/tirrel/FontEngine.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "outside/belvin/Belvin.h"
#include "title/fonts/tirrel/ComponentClient.h"
#include "title/fonts/tirrel/FontCatalog.h"
#include "title/fonts/tirrel/FontTypeInterface.h"
#include "title/fonts/tirrel/NameNumbers.h"
#include "title/fonts/tirrel/OpenFonts.h"

namespace tirrel {
namespace {

constexpr size_t kLocalNameUnits = 70; // the display name's local buffer, terminator included
constexpr char16_t kAppendedTag[] = u" (TT)";

HandlerFactory& Factory() {
    static HandlerFactory factory;
    return factory;
}

constexpr uint32_t kItalicOther = 2, kBoldOther = 2; // bit 1: the face stands for the other slant, weight

// Marks which faces of a family stand in for a style the family lacks, from which of its four style
// runs (regular, italic, bold, bold italic) are empty before any change.
void StylePass(FontFamily& family) {
    bool empty[4];
    for (uint8_t s = 0; s < 4; ++s) empty[s] = family.faces.count(s) == 0;
    auto mark = [&family](uint8_t style, size_t offset, uint32_t bit) {
        auto [first, last] = family.faces.equal_range(style);
        for (auto it = first; it != last; ++it)
            it->second.set(offset, description::Field(it->second.data(), offset) | bit);
    };
    if (empty[0]) {
        mark(1, description::kItalic, kItalicOther);
        mark(2, description::kBold, kBoldOther);
        if (empty[1]) mark(3, description::kBold, kBoldOther);
    }
    if (empty[2]) {
        mark(0, description::kBold, kBoldOther);
        mark(3, description::kItalic, kItalicOther);
        if (empty[3]) mark(1, description::kBold, kBoldOther);
    }
}

// The n-th registered face in ascending key order, or null.
FontDescription* ByKeyPosition(FontCatalog& catalog, int32_t n) {
    if (n < 0 || size_t(n) >= catalog.keyMap.size()) return nullptr;
    return std::next(catalog.keyMap.begin(), n)->second;
}

void CopyUnits(char16_t* dst, std::u16string_view text) {
    std::copy(text.begin(), text.end(), dst);
    dst[text.size()] = 0;
}

// Whether a face's stored reference names the same face as the given one: two long forms compare from
// the slant code on as one unit string, anything else by name.
bool SameReference(const uint8_t* stored, const uint8_t* given) {
    if (reference::IsLong(stored) && reference::IsLong(given))
        return ReadUnits(stored + 2, kShortReferenceNameUnits) ==
               ReadUnits(given + 2, kShortReferenceNameUnits);
    return reference::Name(stored) == reference::Name(given);
}

} // namespace

HandlerFactory SetHandlerFactory(HandlerFactory factory) {
    HandlerFactory previous = std::move(Factory());
    Factory() = std::move(factory);
    return previous;
}

FontCatalog* FECreateEngine(int32_t /*unused*/, int32_t option) {
    FontCatalog* catalog = new (std::nothrow) FontCatalog;
    if (catalog == nullptr) return nullptr;
    if (belvin::LookupProc lookup = belvin::InitBelvinComponents()) {
        (void)ZVBBindClient(lookup); // the font code does not depend on the binding
    }
    try {
        std::unique_ptr<FontTypeInterface> handler = Factory() ? Factory()() : nullptr;
        if (handler) {
            FontTypeInterface* owned = handler.release();
            catalog->RegisterHandler(kMainTechnology, owned);
            catalog->RegisterHandler(kSecondTechnology, owned);
            owned->Attach(*catalog, option, 0);
        }
    } catch (...) {
        // Memory ran out (or the handler failed to start): no half-made catalog is handed out.
        FEDestroyEngine(catalog);
        return nullptr;
    }
    return catalog;
}

void FEDestroyEngine(FontCatalog* catalog) {
    if (catalog == nullptr) return;
    // While the handler still lives, so that no open of a later catalog gets a font of this one.
    DropCachedFontsOf(catalog);
    auto main = catalog->handlers.find(kMainTechnology);
    if (main != catalog->handlers.end() && main->second != nullptr) {
        main->second->Shutdown(*catalog);
        delete main->second;
        for (auto& entry : catalog->handlers)
            if (entry.second == main->second && &entry != &*main) entry.second = nullptr;
        main->second = nullptr;
    }
    ZVBUnbindClient();
    belvin::TerminateBelvinComponents();
    delete catalog; // frees the index, the registry, the families and the key map, in that order
}

int32_t FERebuildFontList(FontCatalog* catalog, int32_t option) {
    if (catalog == nullptr) return 0;
    // The key map and the index point into the families: both go before the families do.
    catalog->Clear();
    for (auto& [technology, handler] : catalog->handlers)
        if (handler != nullptr) handler->EnumerateFonts(*catalog, option);
    for (auto& [name, family] : catalog->familyMap) {
        StylePass(family);
        bool companion = false;
        if (name.empty() || name[0] != u'@') companion = catalog->familyMap.count(u"@" + name) != 0;
        for (auto& [style, face] : family.faces) {
            const uint32_t number = NameNumber(face.FullName());
            if (catalog->keyMap.count(number) != 0) continue;
            face.set(description::kKey, number);
            if (companion) face.set(description::kVerticalCompanion, 3);
            catalog->keyMap.emplace(number, &face);
        }
    }
    return 1;
}

int32_t FEGetFontCount(FontCatalog* catalog, uint32_t byKey) {
    if (catalog == nullptr) return 0;
    if ((byKey & 0xFF) != 0) return static_cast<int32_t>(catalog->keyMap.size());
    if (catalog->fontIndex.empty()) {
        for (auto& [key, face] : catalog->keyMap) {
            const std::u16string name = face->FullName();
            if (name.empty() || name[0] != u'@') catalog->fontIndex.push_back(face);
        }
    }
    return static_cast<int32_t>(catalog->fontIndex.size());
}

int32_t FEGetFontInfo(FontCatalog* catalog, int32_t position, uint8_t* out, uint32_t byKey) {
    if (catalog == nullptr || out == nullptr) return 0;
    const FontDescription* face = nullptr;
    if ((byKey & 0xFF) != 0)
        face = ByKeyPosition(*catalog, position);
    else if (position >= 0 && size_t(position) < catalog->fontIndex.size())
        face = catalog->fontIndex[size_t(position)];
    if (face == nullptr) return 0;
    std::memcpy(out, face->data(), kFontDescriptionSize);
    return 1;
}

uint8_t FEGetFontInfoByKey(FontCatalog* catalog, uint32_t key, uint8_t* out) {
    if (catalog == nullptr || out == nullptr || key == 0) return 0;
    auto found = catalog->keyMap.find(key);
    if (found == catalog->keyMap.end()) return 0;
    std::memcpy(out, found->second->data(), kFontDescriptionSize);
    return 1;
}

int32_t FEGetFamilyStyles(FontCatalog* catalog, int32_t position) {
    FontDescription local;
    local.Initialise();
    if (FEGetFontInfo(catalog, position - 1, local.data(), 1) == 0) return 0;
    const FontFamily* family = catalog->FindFamily(local.FamilyName());
    if (family == nullptr) return 0;
    int32_t mask = 0;
    if (family->faces.count(1) != 0) mask += 1;
    if (family->faces.count(2) != 0) mask += 2;
    if (family->faces.count(3) != 0) mask += 4;
    return mask;
}

char16_t* FEGetFontDisplayName(FontCatalog* catalog, char16_t* dst, const uint8_t* given, int32_t append) {
    if (dst == nullptr || given == nullptr) return dst;
    // The local buffer holds 69 units and the terminator: a longer name is cut there.
    const std::u16string name = ReadUnits(reference::NameAt(given), kLocalNameUnits - 1);
    std::u16string shown = name;
    if (const FontFamily* family = catalog == nullptr ? nullptr : catalog->FindFamily(name)) {
        for (const auto& [style, face] : family->faces) {
            if (SameReference(face.reference(), given)) {
                shown = face.FullName();
                break;
            }
        }
    }
    if (append != 0) shown += kAppendedTag;
    CopyUnits(dst, shown);
    return dst;
}

uint8_t FEFindSubstituteName(FontCatalog* catalog, const char16_t* family, char16_t* out) {
    if (catalog == nullptr) return 0;
    for (auto& [technology, handler] : catalog->handlers)
        if (handler != nullptr && handler->FindSubstitute(*catalog, family, out)) return 1;
    return 0;
}

} // namespace tirrel
