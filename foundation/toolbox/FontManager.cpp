// The family table of the Font Manager and its cache of GDI fonts.
#include "foundation/toolbox/FontManager.h"
#include "foundation/toolbox/GraphicsObjects.h"
#include "foundation/toolbox/Ports.h"
#include "foundation/toolbox/Profile.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kFontBadParameter = 3;
constexpr int32_t kFontNotLocked = 4;
constexpr int32_t kFontNameTooLong = 5;
constexpr int32_t kFontBadNumber = 6;
constexpr int32_t kFontNotMade = 7;
constexpr int32_t kFontLocked = 8;
constexpr size_t kTableGrowth = 25;
constexpr size_t kLongestFace = 31;
constexpr int32_t kBoldWeight = 700;
constexpr int32_t kNormalWeight = 400;
constexpr uint8_t kDefaultCharSet = 1;
constexpr uint8_t kSwissFamily = 0x20;
constexpr uint8_t kProofQuality = 2;

struct Family {
    std::string face;
    std::vector<std::unique_ptr<FontEntry>> entries;
};

struct Triple {
    int16_t number = 0, size = 0, style = 0;
};

std::vector<Family*> g_table;                    // slot index = font number; a family may fill several
std::vector<std::unique_ptr<Family>> g_families; // the owners
Triple g_appFont, g_smallFont;
FontEntry* g_smallEntry = nullptr;
FontEntry* g_appEntry = nullptr;
Boolean g_fractEnable = 0;

// DBCS-safe mode: every font is made of the saved double-byte face, and sizes 9, 10 and 12 become the
// small, medium and large interface sizes.
struct DbcsSafeMode {
    bool on = false;
    gdi::LogFontA face{};
    int16_t small = 0, medium = 0, large = 0;
};
DbcsSafeMode g_dbcs;

Family* FamilyOf(int16_t number) {
    return number >= 0 && size_t(number) < g_table.size() ? g_table[size_t(number)] : nullptr;
}

// The first empty slot, the table grown by 25 when there is none.
int16_t FreeSlot() {
    for (size_t slot = 0; slot < g_table.size(); ++slot)
        if (g_table[slot] == nullptr) return int16_t(slot);
    const size_t first = g_table.size();
    g_table.resize(first + kTableGrowth, nullptr);
    return int16_t(first);
}

int16_t InterfaceSize(int16_t size) {
    if (size == 9) return g_dbcs.small;
    if (size == 10) return g_dbcs.medium;
    if (size == 12) return g_dbcs.large;
    return size;
}

int32_t MakeFont(Family& family, int16_t size, int16_t style, FontEntry** made) {
    if (g_dbcs.on) {
        gdi::LogFontA description = g_dbcs.face;
        description.height = -InterfaceSize(size);
        description.width = 0;
        description.weight = kNormalWeight;
        description.italic = description.underline = 0;
        description.quality = kProofQuality;
        gdi::HFONT font = elvast::toolbox::CreateFontIndirectRetrying(&description);
        if (font == nullptr) return kFontNotMade;
        family.entries.push_back(std::make_unique<FontEntry>(FontEntry{font, size, style, 0}));
        *made = family.entries.back().get();
        return 0;
    }
    if (family.face.size() > kLongestFace) return kFontNameTooLong;
    gdi::LogFontA description;
    description.height = -size;
    description.weight = (style & 1) != 0 ? kBoldWeight : kNormalWeight;
    description.italic = (style & 2) != 0 ? 1 : 0;
    description.underline = (style & 4) != 0 ? 1 : 0;
    description.charSet = kDefaultCharSet;
    description.quality = kProofQuality;
    if (family.face == "Helvetica") {
        description.pitchAndFamily = kSwissFamily;
        description.charSet = 0; // ANSI
    }
    std::memcpy(description.faceName, family.face.c_str(), family.face.size() + 1);
    gdi::HFONT font = elvast::toolbox::CreateFontIndirectRetrying(&description);
    if (font == nullptr) return kFontNotMade;
    family.entries.push_back(std::make_unique<FontEntry>(FontEntry{font, size, style, 0}));
    *made = family.entries.back().get();
    return 0;
}

int32_t EntryOf(Family& family, int16_t size, int16_t style, FontEntry** entry) {
    for (const auto& item : family.entries) // entries whose font was remade keep none
        if (item->font != nullptr && item->size == size && item->style == style) {
            *entry = item.get();
            return 0;
        }
    return MakeFont(family, size, style, entry);
}

struct DbcsSearch {
    bool found = false;
    gdi::LogFontA face{};
    int16_t small = 0;
};

int32_t OfferDbcsFace(const gdi::LogFontA* font, const gdi::TextMetricA*, uint32_t fontType, intptr_t data) {
    auto& search = *reinterpret_cast<DbcsSearch*>(data);
    if (font->faceName[0] == '@') return 1;
    if (font->charSet == 128 || font->charSet == 129)
        search.small = 10; // Shift-JIS, Hangul
    else if (font->charSet == 134 || font->charSet == 136)
        search.small = 12; // GB2312, Big5
    else
        return 1;
    search.face = *font;
    search.found = true;
    return fontType == gdi::kTrueTypeFontType ? 0 : 1;
}

} // namespace

OSErr InitFonts() {
    // A table of an earlier start-up goes whole, locked fonts too.
    for (const auto& family : g_families)
        for (const auto& entry : family->entries)
            if (entry->font != nullptr) gdi::DeleteObject(entry->font);
    g_families.clear();
    g_smallEntry = g_appEntry = nullptr;
    g_table.assign(kTableGrowth, nullptr);
    g_families.push_back(std::make_unique<Family>(Family{"TqvJMLg", {}}));
    g_table[0] = g_table[1] = g_families.back().get();
    g_families.push_back(std::make_unique<Family>());
    for (int32_t number : {2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 20, 21, 22, 23, 24})
        g_table[size_t(number)] = g_families.back().get();
    return 0;
}

int32_t EMUL_ShutdownFonts() {
    for (FontEntry** singled : {&g_smallEntry, &g_appEntry}) {
        if (*singled != nullptr && (*singled)->locks > 0) --(*singled)->locks;
        *singled = nullptr;
    }
    while (!g_families.empty()) {
        Family& family = *g_families.back();
        for (auto& entry : family.entries) {
            if (entry->locks > 0) return kFontLocked;
            if (entry->font != nullptr) gdi::DeleteObject(entry->font);
            entry->font = nullptr;
        }
        for (Family*& slot : g_table)
            if (slot == &family) slot = nullptr;
        g_families.pop_back();
    }
    g_table.clear();
    return 0;
}

int32_t GetFNum(const uint8_t* name, int16_t* number) {
    if (name == nullptr || name[0] == 0) return 0;
    const std::string face(reinterpret_cast<const char*>(name + 1), name[0]);
    for (size_t slot = 0; slot < g_table.size(); ++slot)
        if (g_table[slot] != nullptr && g_table[slot]->face == face) {
            if (number != nullptr) *number = int16_t(slot);
            return 0;
        }
    const int16_t slot = FreeSlot();
    g_families.push_back(std::make_unique<Family>(Family{face, {}}));
    g_table[size_t(slot)] = g_families.back().get();
    if (number != nullptr) *number = slot;
    return 0;
}

int16_t FMGetFontFamilyFromName(const uint8_t* name) {
    int16_t number = 0;
    GetFNum(name, &number);
    return number;
}

void GetFontName(int16_t number, uint8_t* name) {
    if (name == nullptr) return;
    const Family* family = FamilyOf(number);
    const size_t length = family != nullptr ? std::min<size_t>(family->face.size(), 255) : 0;
    name[0] = uint8_t(length);
    if (length != 0) std::memcpy(name + 1, family->face.data(), length);
}

int16_t GetDefFontSize() {
    return qd.thePort != nullptr ? qd.thePort->txSize : 0;
}

int16_t GetSysFont() {
    return qd.thePort != nullptr ? qd.thePort->txFont : 0;
}

void SetFractEnable(Boolean enable) {
    g_fractEnable = enable;
}

int32_t EMUL_GetHFntFromFacename(const char* face, int16_t size, int16_t style, FontEntry** entry) {
    if (face == nullptr || entry == nullptr) return kFontBadParameter;
    if (std::strlen(face) > 255) return kFontNameTooLong;
    uint8_t name[256];
    name[0] = uint8_t(std::strlen(face));
    std::memcpy(name + 1, face, name[0]);
    int16_t number = 0;
    if (name[0] == 0) {
        number = 2; // the family of the system's default face
    } else {
        const int32_t found = GetFNum(name, &number);
        if (found != 0) return found;
    }
    return EMUL_GetHFntFromFNum(number, size, style, entry);
}

int32_t EMUL_GetHFntFromFNum(int16_t number, int16_t size, int16_t style, FontEntry** entry) {
    if (entry == nullptr) return kFontBadParameter;
    Family* family = FamilyOf(number);
    if (family == nullptr) return kFontBadNumber;
    return EntryOf(*family, size, style, entry);
}

int32_t EMUL_LockHFnt(FontEntry* entry, gdi::HFONT* font) {
    if (entry == nullptr) return kFontBadParameter;
    ++entry->locks;
    if (font != nullptr) *font = entry->font;
    return 0;
}

int32_t EMUL_UnlockHFnt(FontEntry* entry) {
    if (entry == nullptr) return kFontBadParameter;
    if (--entry->locks < 0) {
        entry->locks = 0;
        return kFontNotLocked;
    }
    return 0;
}

void EMUL_SetAppFont(int16_t number, int16_t size, int16_t style) {
    g_appFont = Triple{number, size, style};
}

void EMUL_SetSmallFont(int16_t number, int16_t size, int16_t style) {
    g_smallFont = Triple{number, size, style};
}

namespace {

// A singled-out font of its triple, made and locked on first use.
int32_t SingledOutFont(const Triple& triple, FontEntry*& kept, gdi::HFONT* font) {
    if (kept == nullptr) {
        FontEntry* entry = nullptr;
        const int32_t made = EMUL_GetHFntFromFNum(triple.number, triple.size, triple.style, &entry);
        if (made != 0) return made;
        EMUL_LockHFnt(entry, nullptr);
        kept = entry;
    }
    if (font != nullptr) *font = kept->font;
    return 0;
}

} // namespace

int32_t EMUL_GetSmallHFnt(gdi::HFONT* font) {
    return SingledOutFont(g_smallFont, g_smallEntry, font);
}

int32_t elvast::toolbox::ApplicationFont(gdi::HFONT* font) {
    return SingledOutFont(g_appFont, g_appEntry, font);
}

void EMUL_SetDBCSSafeModeFonts() {
    gdi::HDC dc = elvast::toolbox::ScratchDc();
    gdi::HDC own = dc == nullptr ? gdi::CreateCompatibleDC(nullptr) : nullptr;
    DbcsSearch search;
    gdi::LogFontA every{};
    every.charSet = gdi::kDefaultCharSet;
    gdi::EnumFontFamiliesExA(dc != nullptr ? dc : own, &every, OfferDbcsFace,
                             reinterpret_cast<intptr_t>(&search), 0);
    if (own != nullptr) gdi::DeleteDC(own);
    if (!search.found) return;
    g_dbcs.on = true;
    g_dbcs.face = search.face;
    g_dbcs.small = int16_t(EMUL_GetRequiredProfileInt("SmallInterfaceFontSize", search.small));
    g_dbcs.medium = int16_t(EMUL_GetRequiredProfileInt("MediumInterfaceFontSize", 12));
    g_dbcs.large = int16_t(EMUL_GetRequiredProfileInt("LargeInterfaceFontSize", 14));
    char name[33] = {};
    elvast::toolbox::GetProfileText("InterfaceFontName", name, sizeof name);
    if (name[0] != 0)
        std::memcpy(g_dbcs.face.faceName, name, std::min(std::strlen(name) + 1, sizeof g_dbcs.face.faceName));
    else
        (void)elvast::toolbox::SetProfileText("InterfaceFontName", search.face.faceName);
    g_dbcs.face.faceName[sizeof g_dbcs.face.faceName - 1] = 0;
    Family* family = FamilyOf(0);
    if (family == nullptr) return;
    family->face = g_dbcs.face.faceName;
    const size_t made = family->entries.size();
    for (size_t i = 0; i < made; ++i) {
        FontEntry& old = *family->entries[i];
        if (old.font == nullptr) continue;
        gdi::DeleteObject(old.font);
        old.font = nullptr;
        FontEntry* remade = nullptr;
        MakeFont(*family, old.size, old.style, &remade);
    }
}

namespace elvast::toolbox {

void LeaveDbcsSafeModeForTesting() {
    g_dbcs = DbcsSafeMode{};
}

} // namespace elvast::toolbox
