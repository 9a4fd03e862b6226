// The font library stand-in over FreeType: font objects for the faces of the shared listing, their
// attributes, glyph contexts, metrics, kerning and paths, and the lock check.
#include "outside/ruskade/Ruskade.h"

#include "outside/belvin/Belvin.h"
#include "outside/gdi/FontFiles.h"
#include "outside/gdi/GdiFonts.h"
#include "outside/win32/DebuggerOutput.h"
#include "outside/win32/Sync.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H
#include FT_OUTLINE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TYPE1_TABLES_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace ruskade {

struct Encoding {
    int32_t kind = 0;
};

struct PathElement {
    int32_t kind = kPathEnd;
    Fixed values[6] = {};
};

struct Font {
    gdi::fonts::InstalledFace listed;
    FT_Face face = nullptr; // of the shared face store
    int32_t technology = 3;
    std::string fullName, styleName, familyName, fontName; // Latin-1, from the English names
    std::string fullNative, styleNative, familyNative;     // UTF-8, from the Japanese names
    // The glyph loaded last, copied out of the shared face (measuring, positioning and outlining one
    // glyph load it once): its load flags (-1: none), metrics and outline path.
    uint32_t loadedGlyph = 0;
    int32_t loadedFlags = -1;
    FT_Glyph_Metrics loadedMetrics{};
    std::vector<PathElement> loadedPath;
};

struct Family {
    std::string name;
    std::vector<gdi::fonts::InstalledFace> faces;
};

struct GlyphContext {
    Font* font = nullptr;
    Encoding* encoding = nullptr;
    Fixed matrix[4] = {};
    bool turned = false;
};

struct Path {
    std::vector<PathElement> elements;
    size_t next = 0;
};

// The glyph context this thread released last, kept for the next one it makes.
std::unique_ptr<GlyphContext>& SpareGlyphContext() {
    static thread_local std::unique_ptr<GlyphContext> spare;
    return spare;
}

// The storage of the last path this thread ended, kept for the next glyph it loads: one allocation
// serves glyph after glyph.
std::vector<PathElement>& SparePathStorage() {
    static thread_local std::vector<PathElement> spare;
    return spare;
}

struct Converter {
    Font* font = nullptr;
};

namespace {

std::atomic<int32_t> g_unlockedCalls{0};

// One call into the library: checks that the caller holds Belvin's critical section; a call made
// outside it is counted and noted in the debug log.
class Entry {
public:
    explicit Entry(const char* call) {
        static win32::CriticalSection* const section = belvin::GetBelvinInitializerCriticalSection();
        if (section->HeldByCallingThread()) return;
        ++g_unlockedCalls;
        win32::OutputDebugStringA(
            (std::string("ruskade: ") + call + " called outside the font-library lock\n").c_str());
    }
};

// A call that uses the FreeType faces or the listing: it also holds the lock of the shared faces while
// it runs, since the GDI and 2-D graphics stand-ins use the same faces. Calls that only read what a
// font object keeps (names, fixed attributes) or walk a path already built need not.
class FaceEntry : public Entry {
public:
    explicit FaceEntry(const char* call) : Entry(call), faces_(gdi::fonts::FontLock()) {}

private:
    std::lock_guard<std::recursive_mutex> faces_;
};

// A face counts as bold from fontconfig's demibold (Windows' semibold, 600) up: Type 1 and CFF faces
// named "Demi" carry no bold flag of their own, and a font configuration takes them for bold.
bool ListedBold(const gdi::fonts::InstalledFace& face) {
    return gdi::fonts::LogFontWeight(face.weight) >= 600;
}

bool ListedItalic(const gdi::fonts::InstalledFace& face) {
    return face.slant != 0;
}

// How far a face lies from the nominal face of its style: weight (fontconfig's scale, 80 regular, 200
// bold), then width (100 normal), then slant (100 italic), compared in that order.
std::tuple<int32_t, int32_t, int32_t> DistanceFromNominal(const gdi::fonts::InstalledFace& face) {
    const int32_t weight = ListedBold(face) ? 200 : 80;
    const int32_t slant = ListedItalic(face) ? 100 : 0;
    return {std::abs(face.weight - weight), std::abs(face.width - 100), std::abs(face.slant - slant)};
}

// The library's font objects over the shared faces, and the family listing; kept for the process.
class Store {
public:
    static Store& Instance() {
        static Store store;
        return store;
    }

    std::vector<Family> families;
    std::map<std::string, Font*> byName; // PostScript name -> font, for the current listing
    bool indexed = false;

    // The families in name order; within each, its faces nearest the nominal weight of their style
    // first (regular, or bold for a bold face), then nearest the normal width and the slant of their
    // style: the first face of each style is the one a font configuration picks for that style.
    void List() {
        families.clear();
        byName.clear();
        indexed = false;
        std::map<std::string, Family> grouped;
        for (gdi::fonts::InstalledFace& face : gdi::fonts::ListFaces()) {
            if (face.families.empty()) continue;
            Family& family = grouped[face.families.front()];
            family.name = face.families.front();
            family.faces.push_back(std::move(face));
        }
        for (auto& entry : grouped) {
            std::stable_sort(entry.second.faces.begin(), entry.second.faces.end(),
                             [](const gdi::fonts::InstalledFace& a, const gdi::fonts::InstalledFace& b) {
                                 return DistanceFromNominal(a) < DistanceFromNominal(b);
                             });
            families.push_back(std::move(entry.second));
        }
    }

    Font* Open(const gdi::fonts::InstalledFace& listed);

    Font* Find(const std::string& name) {
        if (families.empty()) List();
        if (!indexed) {
            for (const Family& family : families)
                for (const gdi::fonts::InstalledFace& listed : family.faces)
                    if (Font* font = Open(listed)) byName.emplace(font->fontName, font);
            indexed = true;
        }
        auto found = byName.find(name);
        return found == byName.end() ? nullptr : found->second;
    }

private:
    Store() = default;

    // The faces belong to the shared face store; the font objects only point at them.
    std::map<std::pair<std::string, int32_t>, std::unique_ptr<Font>> fonts_;
};

// UTF-16BE name bytes as Latin-1 (units above 255 become '?') or as UTF-8.
std::string FromUtf16Be(const FT_Byte* bytes, FT_UInt length, bool utf8) {
    std::string out;
    for (FT_UInt i = 0; i + 1 < length; i += 2) {
        uint32_t unit = (uint32_t(bytes[i]) << 8) | bytes[i + 1];
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < length) {
            const uint32_t low = (uint32_t(bytes[i + 2]) << 8) | bytes[i + 3];
            if (low >= 0xDC00 && low < 0xE000) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        if (!utf8)
            out += unit < 256 ? char(unit) : '?';
        else
            gdi::fonts::AppendUtf8(out, unit);
    }
    return out;
}

// A name entry of the face's naming table: Windows platform in the language, or for English the
// Macintosh Roman entry; "" when there is none.
std::string SfntName(FT_Face face, FT_UShort nameId, FT_UShort language, bool utf8) {
    std::string mac;
    const FT_UInt entries = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < entries; ++i) {
        FT_SfntName name;
        if (FT_Get_Sfnt_Name(face, i, &name) != 0 || name.name_id != nameId) continue;
        if (name.platform_id == TT_PLATFORM_MICROSOFT && name.language_id == language &&
            (name.encoding_id == TT_MS_ID_UNICODE_CS || name.encoding_id == TT_MS_ID_SYMBOL_CS))
            return FromUtf16Be(name.string, name.string_len, utf8);
        if (!utf8 && mac.empty() && name.platform_id == TT_PLATFORM_MACINTOSH &&
            name.encoding_id == TT_MAC_ID_ROMAN && name.language_id == TT_MAC_LANGID_ENGLISH)
            mac.assign(reinterpret_cast<const char*>(name.string), name.string_len);
    }
    return mac;
}

int32_t Technology(FT_Face face) {
    const char* format = FT_Get_Font_Format(face);
    const std::string kind = format ? format : "";
    if (kind == "Type 1" || kind == "CID Type 1") return 0;
    if (kind == "TrueType" || kind == "Type 42") return 1;
    if (kind == "CFF") return 2;
    return 3; // bitmap formats and whatever else cannot be outlined here
}

Font* Store::Open(const gdi::fonts::InstalledFace& listed) {
    const auto key = std::make_pair(listed.file, listed.index);
    auto found = fonts_.find(key);
    if (found != fonts_.end()) return found->second.get();
    FT_Face face = gdi::fonts::OpenFaceAsIs(listed.file, listed.index);
    if (!face) return nullptr;
    auto font = std::make_unique<Font>();
    font->listed = listed;
    font->face = face;
    font->technology = Technology(face);
    const char* postscript = FT_Get_Postscript_Name(face);
    font->fontName = postscript ? postscript : "";
    constexpr FT_UShort kEnglish = TT_MS_LANGID_ENGLISH_UNITED_STATES,
                        kJapanese = TT_MS_LANGID_JAPANESE_JAPAN;
    font->familyName = SfntName(face, TT_NAME_ID_FONT_FAMILY, kEnglish, false);
    font->styleName = SfntName(face, TT_NAME_ID_FONT_SUBFAMILY, kEnglish, false);
    font->fullName = SfntName(face, TT_NAME_ID_FULL_NAME, kEnglish, false);
    PS_FontInfoRec info;
    const bool postscriptInfo = FT_Get_PS_Font_Info(face, &info) == 0;
    if (font->familyName.empty())
        font->familyName = postscriptInfo && info.family_name ? info.family_name
                           : face->family_name                ? face->family_name
                                                              : "";
    if (font->styleName.empty() && face->style_name) font->styleName = face->style_name;
    if (font->fullName.empty())
        font->fullName =
            postscriptInfo && info.full_name ? info.full_name : font->familyName + " " + font->styleName;
    font->familyNative = SfntName(face, TT_NAME_ID_FONT_FAMILY, kJapanese, true);
    font->styleNative = SfntName(face, TT_NAME_ID_FONT_SUBFAMILY, kJapanese, true);
    font->fullNative = SfntName(face, TT_NAME_ID_FULL_NAME, kJapanese, true);
    Font* opened = font.get();
    fonts_.emplace(key, std::move(font));
    return opened;
}

int32_t UnitsPerEm(const Font& font) {
    return font.face->units_per_EM;
}

// Font units as 16.16 em, to the nearest (halves away from 0); 0 for a face without an em square
// (bitmap faces). For the face's boxes (outline points are converted the same way by the collector).
Fixed ToEm(const Font& font, double units) {
    const int32_t upem = UnitsPerEm(font);
    if (upem == 0) return 0;
    const double value = std::clamp(units * 65536.0 / upem, -2147483648.0, 2147483647.0);
    return static_cast<Fixed>(value < 0 ? value - 0.5 : value + 0.5);
}

// A whole number of font units as the 16.16 em value of the least magnitude that is not below it, so
// that multiplying by the units per em and truncating (as callers do with advances, widths and
// kerning) gives the units back: a value rounded to the nearest would come back one unit short about
// half the time whenever the units per em is no power of two. The excess stays below one unit.
Fixed ToEmAbove(const Font& font, int64_t units) {
    const int64_t upem = UnitsPerEm(font);
    if (upem == 0) return 0;
    const int64_t magnitude = std::min<int64_t>((std::abs(units) * 65536 + upem - 1) / upem, INT32_MAX);
    return static_cast<Fixed>(units < 0 ? -magnitude : magnitude);
}

const std::string* StringAttribute(const Font& font, const char* key) {
    const std::pair<const char*, const std::string Font::*> keys[] = {
        {"fullname", &Font::fullName},     {"fullnameNative", &Font::fullNative},
        {"stylename", &Font::styleName},   {"stylenameNative", &Font::styleNative},
        {"familyname", &Font::familyName}, {"familynameNative", &Font::familyNative},
        {"fontname", &Font::fontName}};
    for (const auto& [name, member] : keys)
        if (std::strcmp(key, name) == 0) return &(font.*member);
    return nullptr;
}

// A fixed-size attribute: its bytes in host order (the caller's 32-bit fields).
struct FixedBytes {
    uint8_t bytes[gdi::kLogFontSize] = {};
    int32_t size = 0; // 0: no such attribute

    void Words(std::initializer_list<int32_t> words) {
        for (int32_t word : words) {
            std::memcpy(bytes + size, &word, 4);
            size += 4;
        }
    }
};

FixedBytes FixedAttribute(const Font& font, const char* key) {
    FixedBytes out;
    const FT_Face face = font.face;
    auto is = [key](const char* name) { return std::strcmp(key, name) == 0; };
    if (is("technology")) {
        out.Words({font.technology});
    } else if (is("stylebits")) {
        // From the font configuration's weight and slant (FreeType's style flags mark no "Demi" face
        // of a Type 1 or CFF font bold).
        out.Words({(ListedItalic(font.listed) ? 1 : 0) | (ListedBold(font.listed) ? 2 : 0)});
    } else if (is("writingscript")) {
        out.Words({font.listed.japanese ? 1 : 0});
    } else if (is("unitsPerEm")) {
        out.Words({UnitsPerEm(font)});
    } else if (is("notdefglyphid")) {
        out.Words({0});
    } else if (is("fontbbox")) {
        out.Words({ToEm(font, face->bbox.xMin), ToEm(font, face->bbox.yMin), ToEm(font, face->bbox.xMax),
                   ToEm(font, face->bbox.yMax)});
    } else if (is("horizontalmetrics")) {
        const double gap = double(face->height) - (double(face->ascender) - face->descender);
        out.Words({ToEm(font, face->ascender), ToEm(font, face->descender), ToEm(font, gap)});
    } else if (is("embox")) {
        const double span = double(face->ascender) - face->descender;
        const Fixed d = span == 0 ? 0 : static_cast<Fixed>(std::lround(face->descender / span * 65536.0));
        out.Words({0, d, 65536, d + 65536});
    } else if (is("winlogfont")) {
        gdi::LogFontA record;
        record.weight = gdi::fonts::LogFontWeight(font.listed.weight);
        record.italic = font.listed.slant != 0 ? 1 : 0;
        record.charSet = gdi::fonts::CharacterSet(font.listed);
        const std::string name = font.listed.families.empty() ? std::string() : font.listed.families.front();
        std::memcpy(record.faceName, name.data(), std::min(name.size(), sizeof record.faceName - 1));
        gdi::PackLogFont(record, out.bytes);
        out.size = gdi::kLogFontSize;
    }
    return out;
}

bool Scalable(const Font* font) {
    return font && font->face && UnitsPerEm(*font) != 0 && (font->face->face_flags & FT_FACE_FLAG_SCALABLE);
}

// The glyph of a code in the encoding's character map. The face is shared with the other stand-ins
// over FreeType: the map selected before is selected again afterwards.
uint32_t MapOne(const Font& font, const Encoding* encoding, uint32_t code) {
    const FT_Face face = font.face;
    const FT_CharMap previous = face->charmap;
    const FT_Encoding wanted =
        encoding && encoding->kind == kEncodingSymbol ? FT_ENCODING_MS_SYMBOL : FT_ENCODING_UNICODE;
    uint32_t glyph = 0;
    if ((previous && previous->encoding == wanted) || FT_Select_Charmap(face, wanted) == 0 ||
        (face->num_charmaps > 0 && FT_Set_Charmap(face, face->charmaps[0]) == 0)) {
        glyph = FT_Get_Char_Index(face, code);
        if (glyph == 0 && encoding && encoding->kind == kEncodingSymbol && code < 0x100)
            glyph = FT_Get_Char_Index(face, 0xF000 | code);
    }
    if (previous && face->charmap != previous) FT_Set_Charmap(face, previous);
    return glyph;
}

// Collects the elements of an outline in font units.
class PathCollector {
    struct Point {
        double x, y;
    };

public:
    // The em scale is taken once for the glyph (a multiplication per coordinate, not a division). The
    // elements go into `into` (emptied first; its storage is kept from glyph to glyph).
    PathCollector(const Font& font, std::vector<PathElement>& into)
        : scale_(UnitsPerEm(font) != 0 ? 65536.0 / UnitsPerEm(font) : 0.0), elements_(into) {}

    // False (the elements cleared) when the outline cannot be walked.
    bool Take(const FT_Outline& outline) {
        elements_.clear();
        elements_.reserve(size_t(std::max<int>(outline.n_points, 0)) +
                          2 * size_t(std::max<int>(outline.n_contours, 0)));
        FT_Outline_Funcs funcs{};
        funcs.move_to = [](const FT_Vector* to, void* self) {
            return static_cast<PathCollector*>(self)->Move(*to);
        };
        funcs.line_to = [](const FT_Vector* to, void* self) {
            return static_cast<PathCollector*>(self)->Line(*to);
        };
        funcs.conic_to = [](const FT_Vector* control, const FT_Vector* to, void* self) {
            return static_cast<PathCollector*>(self)->Conic(*control, *to);
        };
        funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* self) {
            return static_cast<PathCollector*>(self)->Cubic(*c1, *c2, *to);
        };
        FT_Outline copy = outline;
        if (FT_Outline_Decompose(&copy, &funcs, this) != 0) {
            elements_.clear();
            return false;
        }
        Close();
        return true;
    }

private:
    // An element of no, one or three points (the values after them 0).
    PathElement& Add(int32_t kind) {
        PathElement& element = elements_.emplace_back();
        element.kind = kind;
        return element;
    }
    void Add(int32_t kind, const Point& a) {
        PathElement& element = Add(kind);
        element.values[0] = Em(a.x);
        element.values[1] = Em(a.y);
    }
    void Add(int32_t kind, const Point& a, const Point& b, const Point& c) {
        PathElement& element = Add(kind);
        element.values[0] = Em(a.x);
        element.values[1] = Em(a.y);
        element.values[2] = Em(b.x);
        element.values[3] = Em(b.y);
        element.values[4] = Em(c.x);
        element.values[5] = Em(c.y);
    }
    void Close() {
        if (!open_) return;
        // The format closes contours itself: a last line back to the start point is left out.
        if (!elements_.empty() && elements_.back().kind == kPathLine && current_.x == start_.x &&
            current_.y == start_.y)
            elements_.pop_back();
        static_cast<void>(Add(kPathClose));
        open_ = false;
    }
    int Move(const FT_Vector& to) {
        Close();
        start_ = current_ = {double(to.x), double(to.y)};
        Add(kPathMove, current_);
        open_ = true;
        return 0;
    }
    int Line(const FT_Vector& to) {
        current_ = {double(to.x), double(to.y)};
        Add(kPathLine, current_);
        return 0;
    }
    int Conic(const FT_Vector& control, const FT_Vector& to) {
        const Point q{double(control.x), double(control.y)}, end{double(to.x), double(to.y)};
        const Point c1{current_.x + 2.0 / 3.0 * (q.x - current_.x),
                       current_.y + 2.0 / 3.0 * (q.y - current_.y)};
        const Point c2{end.x + 2.0 / 3.0 * (q.x - end.x), end.y + 2.0 / 3.0 * (q.y - end.y)};
        current_ = end;
        Add(kPathCurve, c1, c2, end);
        return 0;
    }
    int Cubic(const FT_Vector& a, const FT_Vector& b, const FT_Vector& to) {
        current_ = {double(to.x), double(to.y)};
        Add(kPathCurve, {double(a.x), double(a.y)}, {double(b.x), double(b.y)}, current_);
        return 0;
    }

    // Font units as 16.16 em, to the nearest (halves away from 0).
    Fixed Em(double units) const {
        const double value = std::clamp(units * scale_, -2147483648.0, 2147483647.0);
        return static_cast<Fixed>(value < 0 ? value - 0.5 : value + 0.5);
    }

    double scale_;
    std::vector<PathElement>& elements_;
    Point start_{}, current_{};
    bool open_ = false;
};

// Loads a glyph in font units (the shared face's transform, if another user set one, ignored) and keeps
// its metrics and outline path in the font; a glyph loaded last with the same flags is not loaded again.
bool LoadGlyph(Font& font, uint32_t glyph, bool turned) {
    FT_Int32 flags = FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM;
    if (turned) flags |= FT_LOAD_VERTICAL_LAYOUT;
    if (font.loadedFlags == flags && font.loadedGlyph == glyph) return true;
    font.loadedFlags = -1;
    if (FT_Load_Glyph(font.face, glyph, flags) != 0) return false;
    const FT_GlyphSlot slot = font.face->glyph;
    font.loadedMetrics = slot->metrics;
    font.loadedPath.clear();
    if (font.loadedPath.capacity() < SparePathStorage().capacity()) font.loadedPath.swap(SparePathStorage());
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE)
        static_cast<void>(PathCollector(font, font.loadedPath).Take(slot->outline));
    font.loadedGlyph = glyph;
    font.loadedFlags = flags;
    return true;
}

// The sum of two 16.16 values held to 32 bits (the box of a glyph of a corrupt face).
Fixed Sum(Fixed a, Fixed b) {
    return static_cast<Fixed>(std::clamp<int64_t>(int64_t{a} + b, INT32_MIN, INT32_MAX));
}

} // namespace

int32_t RuskadeCountList(void* list, const char* key) {
    const FaceEntry entry("RuskadeCountList");
    if (list || !key || std::strcmp(key, "familyname") != 0) return 0;
    Store& store = Store::Instance();
    store.List();
    return static_cast<int32_t>(store.families.size());
}

Family* RuskadeGetListEntry(void* list, const char* key, int32_t index, void* /*scratch*/) {
    const FaceEntry entry("RuskadeGetListEntry");
    Store& store = Store::Instance();
    if (list || !key || std::strcmp(key, "familyname") != 0 || index < 0 ||
        size_t(index) >= store.families.size())
        return nullptr;
    return &store.families[size_t(index)];
}

int32_t RuskadeCountFaces(void* /*list*/, Family* family) {
    const FaceEntry entry("RuskadeCountFaces");
    return family ? static_cast<int32_t>(family->faces.size()) : 0;
}

Font* RuskadeGetFace(void* /*list*/, Family* family, int32_t index) {
    const FaceEntry entry("RuskadeGetFace");
    if (!family || index < 0 || size_t(index) >= family->faces.size()) return nullptr;
    return Store::Instance().Open(family->faces[size_t(index)]);
}

Font* RuskadeFindFont(void* /*list*/, const char* name, int32_t /*which*/) {
    const FaceEntry entry("RuskadeFindFont");
    if (!name || !*name) return nullptr;
    return Store::Instance().Find(name);
}

int32_t RuskadeAttributeSize(Font* font, const char* key) {
    const Entry entry("RuskadeAttributeSize");
    if (!font || !key) return 0;
    if (const std::string* text = StringAttribute(*font, key))
        return text->empty() ? 0 : int32_t(text->size() + 1);
    return FixedAttribute(*font, key).size;
}

int32_t RuskadeGetAttribute(Font* font, const char* key, void* buffer, int32_t size) {
    const Entry entry("RuskadeGetAttribute");
    if (!font || !key || !buffer || size <= 0) return 0;
    if (const std::string* text = StringAttribute(*font, key)) {
        if (text->empty() || size_t(size) < text->size() + 1) return 0;
        std::memcpy(buffer, text->c_str(), text->size() + 1);
        return 1;
    }
    const FixedBytes fixed = FixedAttribute(*font, key);
    if (fixed.size == 0 || size < fixed.size) return 0;
    std::memcpy(buffer, fixed.bytes, size_t(fixed.size));
    return 1;
}

Encoding* RuskadeCreateEncoding(int32_t kind) {
    const Entry entry("RuskadeCreateEncoding");
    static Encoding utf8{kEncodingUtf8}, unicode{kEncodingUnicode}, symbol{kEncodingSymbol};
    switch (kind) {
    case kEncodingUtf8:
        return &utf8;
    case kEncodingUnicode:
        return &unicode;
    case kEncodingSymbol:
        return &symbol;
    default:
        return nullptr;
    }
}

void RuskadeUseEncoding(Font* font, Encoding* encoding) {
    const Entry entry("RuskadeUseEncoding");
    // Each mapping selects the encoding's character map for itself (and restores the one before, the
    // face being shared): nothing to keep here.
    (void)font;
    (void)encoding;
}

GlyphContext* RuskadeCreateGlyphContext(Font* font, const Fixed matrix[4], int32_t /*reserved*/,
                                        Encoding* encoding, int32_t turned) {
    const Entry entry("RuskadeCreateGlyphContext");
    if (!Scalable(font) || !matrix || !encoding) return nullptr;
    // A context this thread released last is used again: one is made and released for every glyph.
    std::unique_ptr<GlyphContext>& spare = SpareGlyphContext();
    GlyphContext* context = spare ? spare.release() : new GlyphContext;
    *context = GlyphContext{};
    context->font = font;
    context->encoding = encoding;
    std::copy(matrix, matrix + 4, context->matrix);
    context->turned = turned != 0;
    return context;
}

void RuskadeReleaseGlyphContext(GlyphContext* context) {
    const Entry entry("RuskadeReleaseGlyphContext");
    std::unique_ptr<GlyphContext>& spare = SpareGlyphContext();
    if (context && !spare)
        spare.reset(context);
    else
        delete context;
}

uint32_t RuskadeMapCode(GlyphContext* context, const uint8_t* bytes, int32_t count, int32_t /*reserved*/) {
    const FaceEntry entry("RuskadeMapCode");
    if (!context || !bytes || count < 1) return 0;
    const uint32_t code = bytes[0] | (count > 1 ? uint32_t(bytes[1]) << 8 : 0);
    return MapOne(*context->font, context->encoding, code);
}

void RuskadeGlyphMetrics(GlyphContext* context, uint32_t glyph, Fixed* ax, Fixed* ay, Fixed box[4], Fixed* e1,
                         Fixed* e2) {
    const FaceEntry entry("RuskadeGlyphMetrics");
    if (!context || !LoadGlyph(*context->font, glyph, context->turned)) return;
    const Font& font = *context->font;
    const FT_Glyph_Metrics& m = font.loadedMetrics;
    if (ax) *ax = ToEmAbove(font, m.horiAdvance);
    if (ay) *ay = 0;
    if (box) {
        // The far sides as the near ones plus the extents, so that the width and height come back
        // whole as well as the bearings.
        box[0] = ToEmAbove(font, m.horiBearingX);
        box[1] = ToEmAbove(font, -int64_t{m.horiBearingY});
        box[2] = Sum(box[0], ToEmAbove(font, m.width));
        box[3] = Sum(box[1], ToEmAbove(font, m.height));
    }
    // The vertical values in font units: bearing above the glyph and advance down the line.
    if (e1) *e1 = static_cast<Fixed>(m.vertBearingY);
    if (e2) *e2 = static_cast<Fixed>(m.vertAdvance);
}

int32_t RuskadeHasKerning(GlyphContext* context) {
    const Entry entry("RuskadeHasKerning");
    return context && FT_HAS_KERNING(context->font->face) ? 1 : 0;
}

void RuskadeGetKerning(GlyphContext* context, uint32_t left, uint32_t right, int32_t /*reserved*/,
                       Fixed* kerning, Fixed* other) {
    const FaceEntry entry("RuskadeGetKerning");
    if (!context) return;
    FT_Vector value{0, 0};
    if (FT_Get_Kerning(context->font->face, left, right, FT_KERNING_UNSCALED, &value) != 0) return;
    if (kerning) *kerning = ToEmAbove(*context->font, value.x);
    if (other) *other = ToEmAbove(*context->font, value.y);
}

void RuskadeMapString(Font* font, const uint8_t* bytes, int32_t byteCount, Encoding* encoding,
                      int32_t /*reserved*/, GlyphRecord* records, int32_t* count) {
    const FaceEntry entry("RuskadeMapString");
    int32_t mapped = 0;
    if (Scalable(font) && bytes && records && byteCount > 0) {
        for (int32_t i = 0; i + 1 < byteCount; i += 2, ++mapped) {
            GlyphRecord& record = records[mapped];
            record = GlyphRecord{};
            record.code = bytes[i] | (int32_t(bytes[i + 1]) << 8);
            record.glyph = MapOne(*font, encoding, uint32_t(record.code));
        }
    }
    if (count) *count = mapped;
}

void RuskadePositionGlyphs(Font* font, GlyphRecord* records, int32_t count, const Fixed* matrix,
                           int32_t /*reserved*/, void* /*out*/, int32_t turned) {
    const FaceEntry entry("RuskadePositionGlyphs");
    if (!Scalable(font) || !records) return;
    for (int32_t i = 0; i < count; ++i) {
        if (!LoadGlyph(*font, records[i].glyph, turned != 0)) continue;
        const FT_Glyph_Metrics& m = font->loadedMetrics;
        const Fixed advance = ToEmAbove(*font, turned ? m.vertAdvance : m.horiAdvance);
        records[i].advance = matrix ? static_cast<Fixed>(FT_MulFix(advance, matrix[0])) : advance;
    }
}

void RuskadeBuildPath(Font* font, Path** path, const Fixed /*matrix*/[4], int32_t /*reserved*/,
                      const GlyphRecord* records, int32_t count, int32_t /*reserved2*/) {
    const FaceEntry entry("RuskadeBuildPath");
    if (!path) return;
    *path = nullptr;
    if (!Scalable(font) || !records || count < 1 || !LoadGlyph(*font, records[0].glyph, false)) return;
    // The path takes the loaded elements (a path is built last of the calls about one glyph; building
    // it again loads the glyph again).
    auto built = std::make_unique<Path>();
    built->elements.swap(font->loadedPath);
    font->loadedPath.clear();
    font->loadedFlags = -1;
    *path = built.release();
}

int32_t RuskadeNextPathElement(Path* path, Fixed* x, Fixed* y, Fixed* x1, Fixed* y1, Fixed* x2, Fixed* y2) {
    // Walking a path reads only the caller's own path object (built inside the lock by
    // RuskadeBuildPath): it is the one call not checked, as it comes once for every element.
    if (!path || path->next >= path->elements.size()) return kPathEnd;
    const PathElement& element = path->elements[path->next++];
    Fixed* outs[] = {x, y, x1, y1, x2, y2};
    for (size_t i = 0; i < 6; ++i)
        if (outs[i]) *outs[i] = element.values[i];
    return element.kind;
}

void RuskadeEndPath(Path* path) {
    const Entry entry("RuskadeEndPath");
    if (path && SparePathStorage().capacity() < path->elements.capacity()) {
        path->elements.clear();
        SparePathStorage().swap(path->elements);
    }
    delete path;
}

Converter* RuskadeCreateConverter(Font* font, Encoding* encoding) {
    const Entry entry("RuskadeCreateConverter");
    if (!font || !encoding || encoding->kind != kEncodingUtf8) return nullptr;
    auto* converter = new Converter;
    converter->font = font;
    return converter;
}

void RuskadeConvertText(Converter* converter, const char* text, int32_t length, Encoding* /*encoding*/,
                        char16_t* out, int32_t capacity, int32_t* count, int32_t /*reserved*/) {
    const Entry entry("RuskadeConvertText");
    int32_t written = 0;
    if (converter && text && out) {
        for (int32_t i = 0; i < length;) {
            const uint8_t lead = uint8_t(text[i]);
            const int32_t extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
            uint32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
            for (int32_t k = 1; k <= extra && i + k < length; ++k)
                c = (c << 6) | (uint8_t(text[i + k]) & 0x3F);
            i += extra + 1;
            const int32_t units = c >= 0x10000 ? 2 : 1;
            if (written + units > capacity) break;
            if (units == 2) {
                out[written++] = char16_t(0xD800 + ((c - 0x10000) >> 10));
                out[written++] = char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                out[written++] = char16_t(c);
            }
        }
    }
    if (count) *count = written;
}

void RuskadeReleaseConverter(Converter* converter) {
    const Entry entry("RuskadeReleaseConverter");
    delete converter;
}

int32_t UnlockedCallsForTesting() {
    return g_unlockedCalls.load();
}

FT_FaceRec_* FaceForTesting(Font* font) {
    return font ? font->face : nullptr;
}

} // namespace ruskade
