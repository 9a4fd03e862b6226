// Font matching: turns a stored or edited description into an installed face, guided by its key, full
// name, family, style bits and style name and by the description the font had before the edit.
#include "title/fonts/tirrel/FontCatalog.h"
#include "title/fonts/tirrel/FontEngine.h"
#include "title/fonts/tirrel/NameNumbers.h"

#include <cstring>

namespace tirrel {
namespace {

// Picks a catalog face for a description and overwrites the description with that face's record.
// One candidate is carried through: a key or full name proposes it, a family is settled, then the
// style bits and the style name confirm or replace it. When an earlier description is given, a
// field that differs from it counts as the edit and can outweigh fields left alone. Nothing is
// written before a face is settled, so a result of 0 leaves the caller's record untouched.
constexpr uint8_t kNoStyle = 255;
constexpr uint32_t kSimulatedItalic = 5; // italic wanted, to be made by slanting an upright face

// The public fields matching reads, taken once.
struct Wanted {
    std::u16string fullName, familyName, styleName;
    uint8_t style = 0;
    uint32_t key = 0;
    // Reads offsets below 288 only, so the public part is enough here; the record being matched
    // still needs room for all 1064 bytes, as a whole face is copied over it.
    explicit Wanted(const uint8_t* at)
        : fullName(description::FullName(at)), familyName(description::FamilyName(at)),
          styleName(description::StyleName(at)), style(description::StyleIndex(at)),
          key(description::Field(at, description::kKey)) {}
};

const FontDescription* RegisteredFace(const FontCatalog& catalog, uint32_t key) {
    auto found = catalog.keyMap.find(key);
    return found == catalog.keyMap.end() ? nullptr : found->second;
}

// The first face of the style's run whose full name is the wanted one, else the run's first; null
// for an empty run.
const FontDescription* FaceOfRun(const FontFamily& family, uint8_t style, const std::u16string& fullName) {
    auto [first, last] = family.faces.equal_range(style);
    if (first == last) return nullptr;
    for (auto it = first; it != last; ++it)
        if (it->second.FullName() == fullName) return &it->second;
    return &first->second;
}

} // namespace

int32_t FEMapFont(FontCatalog* catalog, uint8_t* desc, const uint8_t* prev) {
    if (catalog == nullptr || desc == nullptr) return 0;
    const Wanted want(desc);
    const bool hasPrev = prev != nullptr;
    const Wanted before(hasPrev ? prev : desc);

    const FontDescription* hint = nullptr;
    // An unchanged key must not count beside an earlier description: it would bring back the old
    // face, which a family edit with the same style would then keep.
    if ((!hasPrev && want.key != 0) || (hasPrev && want.key != before.key))
        hint = RegisteredFace(*catalog, want.key);

    const bool nameChanged = hasPrev && want.fullName != before.fullName;
    if ((!hasPrev && !want.fullName.empty()) || nameChanged) {
        // A known full name replaces the key's candidate; an unknown one leaves it standing.
        if (const FontDescription* named = RegisteredFace(*catalog, NameNumber(want.fullName))) hint = named;
    }

    std::u16string familyName;
    if (hint != nullptr && hint->FamilyName() == want.familyName) {
        familyName = hint->FamilyName();
    } else if (hasPrev && before.familyName != want.familyName) {
        familyName = want.familyName;
    } else if (hint != nullptr && !hint->FamilyName().empty()) {
        familyName = hint->FamilyName();
    } else if (!want.familyName.empty()) {
        familyName = want.familyName;
    } else if (hasPrev && !before.familyName.empty()) {
        familyName = before.familyName;
    } else if (want.fullName.empty()) {
        return 0;
    } else {
        // An unchanged full name was not looked up above, so it gets its turn here once no family
        // name is left to go by.
        const FontDescription* named = RegisteredFace(*catalog, NameNumber(want.fullName));
        if (named == nullptr) return 0;
        familyName = named->FamilyName();
    }
    if (familyName.empty()) return 0;

    const FontFamily* family = catalog->FindFamily(familyName);
    if (family == nullptr || family->faces.empty()) return 0;
    const FontDescription* firstFace = &family->faces.begin()->second;

    const uint8_t s = want.style;
    // StyleIndex gives 0 to 3, so 255 for a missing side can never equal the wanted style.
    const uint8_t sH = hint != nullptr ? hint->StyleIndex() : kNoStyle;
    const uint8_t sP = hasPrev ? before.style : kNoStyle;
    bool simulate = false;

    // The candidate stands if it has the wanted style or the edit left the style alone. With a new
    // key naming a regular face while both descriptions say bold, s = 2, sH = 0 and sP = 2, so the
    // regular face is kept.
    if (!(hint != nullptr && (s == sH || s == sP))) {
        bool italicFromUpright = false;
        const FontDescription* chosen = FaceOfRun(*family, s, want.fullName);
        if (chosen == nullptr && (s == 1 || s == 3)) {
            // Style 1 falls back to 0 and 3 to 2: the weight is kept and only the slant has to be
            // made.
            chosen = FaceOfRun(*family, static_cast<uint8_t>(s - 1), want.fullName);
            italicFromUpright = chosen != nullptr;
        }
        if (chosen == nullptr && want.styleName.empty()) chosen = firstFace;
        if (!nameChanged) {
            hint = chosen;
            simulate = italicFromUpright;
        } else if (chosen != nullptr && chosen->FullName() == want.fullName) {
            hint = chosen;
            simulate = italicFromUpright;
        }
    }

    if (!want.styleName.empty()) {
        const bool styleNameChanged = hasPrev && want.styleName != before.styleName;
        // An old style name is ignored while there is a candidate; otherwise an edit from regular
        // to bold would be undone by a leftover "Regular".
        if (styleNameChanged || !hasPrev || hint == nullptr) {
            const FontDescription* named = nullptr;
            for (const auto& [style, face] : family->faces) {
                if (face.StyleName() == want.styleName) {
                    named = &face;
                    break;
                }
            }
            if (named != nullptr) {
                if (hint == nullptr || hint->StyleName() != want.styleName) {
                    hint = named;
                    simulate = false;
                }
            } else if (hint == nullptr) {
                hint = firstFace;
            }
        }
    }

    if (hint == nullptr) return 0;
    std::memcpy(desc, hint->data(), kFontDescriptionSize);
    if (simulate) {
        // The value is odd, so StyleIndex reads the copied upright face as italic. The style name
        // is emptied because it names the upright face and would lead a later match back to it.
        description::SetField(desc, description::kItalic, kSimulatedItalic);
        WriteUnits(desc + description::kStyleName, kStyleNameUnits, u"");
    }
    return 1;
}

} // namespace tirrel
