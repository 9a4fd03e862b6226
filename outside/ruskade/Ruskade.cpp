// The font library stand-in over FreeType: font objects for the faces of the shared listing, their
// attributes, glyph contexts, metrics, kerning and paths, and the lock check.
#include "outside/ruskade/Ruskade.h"

#include "outside/belvin/Belvin.h"
#include "outside/gdi/FontFiles.h"
#include "outside/gdi/GdiFonts.h"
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
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ruskade {

struct Encoding {
    int32_t kind = 0;
};

struct Font {
    gdi::fonts::InstalledFace listed;
    FT_Face face = nullptr;
    int32_t technology = 3;
    std::string fullName, styleName, familyName, fontName; // Latin-1, from the English names
    std::string fullNative, styleNative, familyNative;     // UTF-8, from the Japanese names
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

struct PathElement {
    int32_t kind = kPathEnd;
    Fixed values[6] = {};
};

struct Path {
    std::vector<PathElement> elements;
    size_t next = 0;
};

struct Converter {
    Font* font = nullptr;
};

namespace {

std::atomic<int32_t> g_unlockedCalls{0};

void CheckLocked(const char* call) {
    if (belvin::GetBelvinInitializerCriticalSection()->HeldByCallingThread()) return;
    ++g_unlockedCalls;
    std::fprintf(stderr, "ruskade: %s called outside the font-library lock\n", call);
}

// The library's FreeType objects and font objects; closed when the process ends.
class Store {
public:
    static Store& Instance() {
        static Store store;
        return store;
    }

    std::vector<Family> families;
    std::map<std::string, Font*> byName; // PostScript name -> font, for the current listing
    bool indexed = false;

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
        for (auto& entry : grouped) families.push_back(std::move(entry.second));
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
    Store() {
        if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
    }
    ~Store() {
        for (auto& entry : fonts_)
            if (entry.second->face) FT_Done_Face(entry.second->face);
        fonts_.clear();
        if (library_) FT_Done_FreeType(library_);
    }

    FT_Library library_ = nullptr;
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
    FT_Face face = nullptr;
    if (!library_ || FT_New_Face(library_, listed.file.c_str(), listed.index, &face) != 0 || !face)
        return nullptr;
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

// Font units as 16.16 em; 0 for a face without an em square (bitmap faces).
Fixed ToEm(const Font& font, double units) {
    const int32_t upem = UnitsPerEm(font);
    if (upem == 0) return 0;
    const double value = std::clamp(units * 65536.0 / upem, -2147483648.0, 2147483647.0);
    return static_cast<Fixed>(value < 0 ? value - 0.5 : value + 0.5); // to the nearest, halves away from 0
}

const std::string* StringAttribute(const Font& font, const std::string& key) {
    if (key == "fullname") return &font.fullName;
    if (key == "fullnameNative") return &font.fullNative;
    if (key == "stylename") return &font.styleName;
    if (key == "stylenameNative") return &font.styleNative;
    if (key == "familyname") return &font.familyName;
    if (key == "familynameNative") return &font.familyNative;
    if (key == "fontname") return &font.fontName;
    return nullptr;
}

// A fixed-size attribute as bytes in host order (the caller's 32-bit fields), or empty when unknown.
std::vector<uint8_t> FixedAttribute(const Font& font, const std::string& key) {
    std::vector<int32_t> words;
    const FT_Face face = font.face;
    if (key == "technology") {
        words = {font.technology};
    } else if (key == "stylebits") {
        words = {((face->style_flags & FT_STYLE_FLAG_ITALIC) ? 1 : 0) |
                 ((face->style_flags & FT_STYLE_FLAG_BOLD) ? 2 : 0)};
    } else if (key == "writingscript") {
        words = {font.listed.japanese ? 1 : 0};
    } else if (key == "unitsPerEm") {
        words = {UnitsPerEm(font)};
    } else if (key == "notdefglyphid") {
        words = {0};
    } else if (key == "fontbbox") {
        words = {ToEm(font, face->bbox.xMin), ToEm(font, face->bbox.yMin), ToEm(font, face->bbox.xMax),
                 ToEm(font, face->bbox.yMax)};
    } else if (key == "horizontalmetrics") {
        const double gap = double(face->height) - (double(face->ascender) - face->descender);
        words = {ToEm(font, face->ascender), ToEm(font, face->descender), ToEm(font, gap)};
    } else if (key == "embox") {
        const double span = double(face->ascender) - face->descender;
        const Fixed d = span == 0 ? 0 : static_cast<Fixed>(std::lround(face->descender / span * 65536.0));
        words = {0, d, 65536, d + 65536};
    } else if (key == "winlogfont") {
        gdi::LogFontA record;
        record.weight = gdi::fonts::LogFontWeight(font.listed.weight);
        record.italic = font.listed.slant != 0 ? 1 : 0;
        record.charSet = gdi::fonts::CharacterSet(font.listed);
        const std::string name = font.listed.families.empty() ? std::string() : font.listed.families.front();
        std::memcpy(record.faceName, name.data(), std::min(name.size(), sizeof record.faceName - 1));
        std::vector<uint8_t> bytes(gdi::kLogFontSize);
        gdi::PackLogFont(record, bytes.data());
        return bytes;
    } else {
        return {};
    }
    std::vector<uint8_t> bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

bool Scalable(const Font* font) {
    return font && font->face && UnitsPerEm(*font) != 0 && (font->face->face_flags & FT_FACE_FLAG_SCALABLE);
}

// Selects the charmap of the encoding; false when the face has none to use.
bool SelectCharmap(FT_Face face, const Encoding* encoding) {
    const FT_Encoding wanted =
        encoding && encoding->kind == kEncodingSymbol ? FT_ENCODING_MS_SYMBOL : FT_ENCODING_UNICODE;
    if (FT_Select_Charmap(face, wanted) == 0) return true;
    if (face->num_charmaps > 0 && FT_Set_Charmap(face, face->charmaps[0]) == 0) return true;
    return false;
}

uint32_t MapOne(const Font& font, const Encoding* encoding, uint32_t code) {
    if (!SelectCharmap(font.face, encoding)) return 0;
    uint32_t glyph = FT_Get_Char_Index(font.face, code);
    if (glyph == 0 && encoding && encoding->kind == kEncodingSymbol && code < 0x100)
        glyph = FT_Get_Char_Index(font.face, 0xF000 | code);
    return glyph;
}

bool LoadGlyph(const Font& font, uint32_t glyph, bool turned) {
    FT_Int32 flags = FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP;
    if (turned) flags |= FT_LOAD_VERTICAL_LAYOUT;
    return FT_Load_Glyph(font.face, glyph, flags) == 0;
}

// Collects the elements of an outline in font units.
class PathCollector {
public:
    explicit PathCollector(const Font& font) : font_(font) {}

    std::vector<PathElement> Take(const FT_Outline& outline) {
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
        if (FT_Outline_Decompose(&copy, &funcs, this) != 0) return {};
        Close();
        return std::move(elements_);
    }

private:
    struct Point {
        double x = 0, y = 0;
    };

    void Add(int32_t kind, std::initializer_list<Point> points) {
        PathElement element;
        element.kind = kind;
        size_t i = 0;
        for (Point p : points) {
            element.values[i++] = ToEm(font_, p.x);
            element.values[i++] = ToEm(font_, p.y);
        }
        elements_.push_back(element);
    }
    void Close() {
        if (!open_) return;
        // The format closes contours itself: a last line back to the start point is left out.
        if (!elements_.empty() && elements_.back().kind == kPathLine && current_.x == start_.x &&
            current_.y == start_.y)
            elements_.pop_back();
        Add(kPathClose, {});
        open_ = false;
    }
    int Move(const FT_Vector& to) {
        Close();
        start_ = current_ = {double(to.x), double(to.y)};
        Add(kPathMove, {current_});
        open_ = true;
        return 0;
    }
    int Line(const FT_Vector& to) {
        current_ = {double(to.x), double(to.y)};
        Add(kPathLine, {current_});
        return 0;
    }
    int Conic(const FT_Vector& control, const FT_Vector& to) {
        const Point q{double(control.x), double(control.y)}, end{double(to.x), double(to.y)};
        const Point c1{current_.x + 2.0 / 3.0 * (q.x - current_.x),
                       current_.y + 2.0 / 3.0 * (q.y - current_.y)};
        const Point c2{end.x + 2.0 / 3.0 * (q.x - end.x), end.y + 2.0 / 3.0 * (q.y - end.y)};
        current_ = end;
        Add(kPathCurve, {c1, c2, end});
        return 0;
    }
    int Cubic(const FT_Vector& a, const FT_Vector& b, const FT_Vector& to) {
        current_ = {double(to.x), double(to.y)};
        Add(kPathCurve, {{double(a.x), double(a.y)}, {double(b.x), double(b.y)}, current_});
        return 0;
    }

    const Font& font_;
    std::vector<PathElement> elements_;
    Point start_, current_;
    bool open_ = false;
};

} // namespace

int32_t RuskadeCountList(void* list, const char* key) {
    CheckLocked("RuskadeCountList");
    if (list || !key || std::strcmp(key, "familyname") != 0) return 0;
    Store& store = Store::Instance();
    store.List();
    return static_cast<int32_t>(store.families.size());
}

Family* RuskadeGetListEntry(void* list, const char* key, int32_t index, void* /*scratch*/) {
    CheckLocked("RuskadeGetListEntry");
    Store& store = Store::Instance();
    if (list || !key || std::strcmp(key, "familyname") != 0 || index < 0 ||
        size_t(index) >= store.families.size())
        return nullptr;
    return &store.families[size_t(index)];
}

int32_t RuskadeCountFaces(void* /*list*/, Family* family) {
    CheckLocked("RuskadeCountFaces");
    return family ? static_cast<int32_t>(family->faces.size()) : 0;
}

Font* RuskadeGetFace(void* /*list*/, Family* family, int32_t index) {
    CheckLocked("RuskadeGetFace");
    if (!family || index < 0 || size_t(index) >= family->faces.size()) return nullptr;
    return Store::Instance().Open(family->faces[size_t(index)]);
}

Font* RuskadeFindFont(void* /*list*/, const char* name, int32_t /*which*/) {
    CheckLocked("RuskadeFindFont");
    if (!name || !*name) return nullptr;
    return Store::Instance().Find(name);
}

int32_t RuskadeAttributeSize(Font* font, const char* key) {
    CheckLocked("RuskadeAttributeSize");
    if (!font || !key) return 0;
    if (const std::string* text = StringAttribute(*font, key))
        return text->empty() ? 0 : int32_t(text->size() + 1);
    return static_cast<int32_t>(FixedAttribute(*font, key).size());
}

int32_t RuskadeGetAttribute(Font* font, const char* key, void* buffer, int32_t size) {
    CheckLocked("RuskadeGetAttribute");
    if (!font || !key || !buffer || size <= 0) return 0;
    if (const std::string* text = StringAttribute(*font, key)) {
        if (text->empty() || size_t(size) < text->size() + 1) return 0;
        std::memcpy(buffer, text->c_str(), text->size() + 1);
        return 1;
    }
    const std::vector<uint8_t> bytes = FixedAttribute(*font, key);
    if (bytes.empty() || size_t(size) < bytes.size()) return 0;
    std::memcpy(buffer, bytes.data(), bytes.size());
    return 1;
}

Encoding* RuskadeCreateEncoding(int32_t kind) {
    CheckLocked("RuskadeCreateEncoding");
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
    CheckLocked("RuskadeUseEncoding");
    if (font && font->face) SelectCharmap(font->face, encoding);
}

GlyphContext* RuskadeCreateGlyphContext(Font* font, const Fixed matrix[4], int32_t /*reserved*/,
                                        Encoding* encoding, int32_t turned) {
    CheckLocked("RuskadeCreateGlyphContext");
    if (!Scalable(font) || !matrix || !encoding) return nullptr;
    auto* context = new GlyphContext;
    context->font = font;
    context->encoding = encoding;
    std::copy(matrix, matrix + 4, context->matrix);
    context->turned = turned != 0;
    FT_Matrix transform{matrix[0], matrix[1], matrix[2], matrix[3]};
    FT_Set_Transform(font->face, &transform, nullptr); // unscaled loads are not transformed
    return context;
}

void RuskadeReleaseGlyphContext(GlyphContext* context) {
    CheckLocked("RuskadeReleaseGlyphContext");
    if (context) FT_Set_Transform(context->font->face, nullptr, nullptr);
    delete context;
}

uint32_t RuskadeMapCode(GlyphContext* context, const uint8_t* bytes, int32_t count, int32_t /*reserved*/) {
    CheckLocked("RuskadeMapCode");
    if (!context || !bytes || count < 1) return 0;
    const uint32_t code = bytes[0] | (count > 1 ? uint32_t(bytes[1]) << 8 : 0);
    return MapOne(*context->font, context->encoding, code);
}

void RuskadeGlyphMetrics(GlyphContext* context, uint32_t glyph, Fixed* ax, Fixed* ay, Fixed box[4], Fixed* e1,
                         Fixed* e2) {
    CheckLocked("RuskadeGlyphMetrics");
    if (!context || !LoadGlyph(*context->font, glyph, context->turned)) return;
    const Font& font = *context->font;
    const FT_Glyph_Metrics& m = font.face->glyph->metrics;
    if (ax) *ax = ToEm(font, m.horiAdvance);
    if (ay) *ay = 0;
    if (box) {
        box[0] = ToEm(font, m.horiBearingX);
        box[1] = ToEm(font, -double(m.horiBearingY));
        box[2] = ToEm(font, double(m.horiBearingX) + m.width);
        box[3] = ToEm(font, double(m.height) - m.horiBearingY);
    }
    // The vertical values in font units: bearing above the glyph and advance down the line.
    if (e1) *e1 = static_cast<Fixed>(m.vertBearingY);
    if (e2) *e2 = static_cast<Fixed>(m.vertAdvance);
}

int32_t RuskadeHasKerning(GlyphContext* context) {
    CheckLocked("RuskadeHasKerning");
    return context && FT_HAS_KERNING(context->font->face) ? 1 : 0;
}

void RuskadeGetKerning(GlyphContext* context, uint32_t left, uint32_t right, int32_t /*reserved*/,
                       Fixed* kerning, Fixed* other) {
    CheckLocked("RuskadeGetKerning");
    if (!context) return;
    FT_Vector value{0, 0};
    if (FT_Get_Kerning(context->font->face, left, right, FT_KERNING_UNSCALED, &value) != 0) return;
    if (kerning) *kerning = ToEm(*context->font, value.x);
    if (other) *other = ToEm(*context->font, value.y);
}

void RuskadeMapString(Font* font, const uint8_t* bytes, int32_t byteCount, Encoding* encoding,
                      int32_t /*reserved*/, GlyphRecord* records, int32_t* count) {
    CheckLocked("RuskadeMapString");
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
    CheckLocked("RuskadePositionGlyphs");
    if (!Scalable(font) || !records) return;
    for (int32_t i = 0; i < count; ++i) {
        if (!LoadGlyph(*font, records[i].glyph, turned != 0)) continue;
        const FT_Glyph_Metrics& m = font->face->glyph->metrics;
        const Fixed advance = ToEm(*font, turned ? m.vertAdvance : m.horiAdvance);
        records[i].advance = matrix ? static_cast<Fixed>(FT_MulFix(advance, matrix[0])) : advance;
    }
}

void RuskadeBuildPath(Font* font, Path** path, const Fixed /*matrix*/[4], int32_t /*reserved*/,
                      const GlyphRecord* records, int32_t count, int32_t /*reserved2*/) {
    CheckLocked("RuskadeBuildPath");
    if (!path) return;
    *path = nullptr;
    if (!Scalable(font) || !records || count < 1 || !LoadGlyph(*font, records[0].glyph, false)) return;
    auto built = std::make_unique<Path>();
    const FT_GlyphSlot slot = font->face->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) built->elements = PathCollector(*font).Take(slot->outline);
    *path = built.release();
}

int32_t RuskadeNextPathElement(Path* path, Fixed* x, Fixed* y, Fixed* x1, Fixed* y1, Fixed* x2, Fixed* y2) {
    CheckLocked("RuskadeNextPathElement");
    if (!path || path->next >= path->elements.size()) return kPathEnd;
    const PathElement& element = path->elements[path->next++];
    Fixed* outs[] = {x, y, x1, y1, x2, y2};
    for (size_t i = 0; i < 6; ++i)
        if (outs[i]) *outs[i] = element.values[i];
    return element.kind;
}

void RuskadeEndPath(Path* path) {
    CheckLocked("RuskadeEndPath");
    delete path;
}

Converter* RuskadeCreateConverter(Font* font, Encoding* encoding) {
    CheckLocked("RuskadeCreateConverter");
    if (!font || !encoding || encoding->kind != kEncodingUtf8) return nullptr;
    auto* converter = new Converter;
    converter->font = font;
    return converter;
}

void RuskadeConvertText(Converter* converter, const char* text, int32_t length, Encoding* /*encoding*/,
                        char16_t* out, int32_t capacity, int32_t* count, int32_t /*reserved*/) {
    CheckLocked("RuskadeConvertText");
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
    CheckLocked("RuskadeReleaseConverter");
    delete converter;
}

int32_t UnlockedCallsForTesting() {
    return g_unlockedCalls.load();
}

} // namespace ruskade
