// Fonts of the 2-D graphics stand-in: families from fontconfig, faces and metrics from FreeType,
// and the text measuring of Graphics::MeasureString.
#include "outside/gdiplus/Fonts.h"

#include "outside/gdi/FontFiles.h"
#include "outside/gdiplus/Graphics.h"
#include "outside/gdiplus/Outlines.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace gdiplus {
namespace detail {

// One face of a family: where it lives, its style, and (once opened) its metrics in font units.
struct FaceRecord {
    // FindFamily fills these five style fields from the fontconfig listing, and FaceForStyle picks
    // among them. Records made by Face leave weight, width and the style bits at their defaults.
    std::string file;
    int32_t index = 0;
    bool bold = false;
    bool italic = false;
    int32_t weight = FC_WEIGHT_REGULAR;
    int32_t width = FC_WIDTH_NORMAL;

    // A font unit is 1/unitsPerEm of the em, so a metric turns into pixels as value * em pixels /
    // unitsPerEm.
    uint16_t unitsPerEm = 0;
    int16_t ascent = 0;       // above the baseline
    int16_t descent = 0;      // below the baseline, positive
    uint16_t lineSpacing = 0; // baseline to baseline

    // Advance widths in font units by code point, filled as text is measured (under the
    // library lock).
    mutable std::unordered_map<char32_t, int32_t> advances;
    // Not owned by the record: copies made for different styles may point to the same FreeType
    // face, and no destructor here closes it.
    mutable FT_Face face = nullptr;
};

// Shared by pointer between FontFamily and Font objects and not changed after FindFamily returns
// it. FindFamily gives back no family without faces.
struct FamilyRecord {
    std::string name; // as the font files spell it
    std::vector<std::shared_ptr<const FaceRecord>> faces;
};

namespace {

constexpr const char16_t kGenericSansSerif[] = u"DejaVu Sans";

// The faces of the shared font listing (outside/gdi/FontFiles.h) with their metrics. FreeType objects
// are not safe to use from several threads, so every use holds the shared font lock.
class FontLibrary {
public:
    static FontLibrary& Instance() {
        static FontLibrary library;
        return library;
    }

    // The lock is recursive, so a thread that already holds it can take it again in a nested call.
    std::recursive_mutex& Lock() { return gdi::fonts::FontLock(); }

    // The face record of a file, opened and measured on first use; null when FreeType cannot
    // read it. The caller holds the lock.
    std::shared_ptr<FaceRecord> Face(const std::string& file, int32_t index) {
        // One font file can hold several faces, so the index is part of the key.
        const auto key = std::make_pair(file, index);
        auto found = faces_.find(key);
        if (found != faces_.end()) return found->second;
        FT_Face face = gdi::fonts::OpenFace(file, index);
        // A failure is not remembered; the next request for the same face tries to open it again.
        if (!face) return nullptr;
        auto record = std::make_shared<FaceRecord>();
        record->file = file;
        record->index = index;
        record->face = face;
        record->unitsPerEm = face->units_per_EM;
        record->ascent = face->ascender;
        // FreeType usually gives the descender as a negative number. It is stored as a depth, so
        // -480 becomes 480 and can be added to the ascent.
        record->descent = int16_t(face->descender < 0 ? -face->descender : face->descender);
        // Lines are at least as far apart as ascent plus descent, so that they don't overlap. With
        // ascent 1900, descent 480 and a face height of 2300, the spacing becomes 2380.
        record->lineSpacing = uint16_t(std::max<int32_t>(face->height, record->ascent + record->descent));
        faces_.emplace(key, record);
        return record;
    }

    // Advance of a code point in font units; the face's missing-glyph advance for code points it
    // lacks. The caller holds the lock.
    int32_t Advance(const FaceRecord& record, char32_t codePoint) {
        // The cache belongs to the record, not to the FreeType face, so each styled copy made by
        // FindFamily starts with an empty one.
        auto found = record.advances.find(codePoint);
        if (found != record.advances.end()) return found->second;
        int32_t advance = 0;
        if (record.face) {
            // FreeType returns glyph 0, the missing-glyph shape, for a code point the face lacks.
            // AppendTextOutlines looks glyphs up the same way, so measured and drawn glyphs agree.
            const FT_UInt glyph = FT_Get_Char_Index(record.face, codePoint);
            FT_Fixed value = 0;
            // With FT_LOAD_NO_SCALE the value is in font units and does not depend on the size
            // AppendTextOutlines last set on the shared face.
            if (FT_Get_Advance(record.face, glyph, FT_LOAD_NO_SCALE, &value) == 0) advance = int32_t(value);
        }
        // A failed lookup is stored too, as width 0, and is not tried again for this record.
        record.advances.emplace(codePoint, advance);
        return advance;
    }

private:
    FontLibrary() = default;

    // The faces themselves belong to the shared listing and are closed with it.
    std::map<std::pair<std::string, int32_t>, std::shared_ptr<FaceRecord>> faces_;
};

// Reads up to the terminating zero and joins surrogate pairs into one code point. A surrogate
// without its partner is passed on as it is.
std::string ToUtf8(const char16_t* text) {
    std::string out;
    for (const char16_t* p = text; *p; ++p) {
        char32_t c = *p;
        // Reading p[1] stays within the string because *p is not the terminator; at the end p[1]
        // is the zero, which fails the range test.
        if (c >= 0xD800 && c < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) {
            // For example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(p[1]) - 0xDC00);
            ++p;
        }
        gdi::fonts::AppendUtf8(out, c);
    }
    return out;
}

// A lenient decoder that reports no errors: a stray continuation byte becomes a character of its
// own value, and a sequence cut off by the end of the text yields the bits read so far.
std::u16string FromUtf8(const std::string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        const uint8_t lead = uint8_t(text[i]);
        char32_t c = lead;
        size_t extra = 0;
        if (lead >= 0xF0) {
            c = lead & 0x07;
            extra = 3;
        } else if (lead >= 0xE0) {
            c = lead & 0x0F;
            extra = 2;
        } else if (lead >= 0xC0) {
            c = lead & 0x1F;
            extra = 1;
        }
        ++i;
        // Each further byte adds six bits. E2 82 AC starts as 0x2, becomes 0x82 and ends as
        // 0x20AC.
        for (size_t k = 0; k < extra && i < text.size(); ++k, ++i) c = (c << 6) | (uint8_t(text[i]) & 0x3F);
        if (c >= 0x10000) {
            // Code points above the 16-bit range become a surrogate pair: 0x1F600 leaves 0xF600,
            // whose upper bits give D83D and whose low ten bits give DE00.
            c -= 0x10000;
            out += char16_t(0xD800 + (c >> 10));
            out += char16_t(0xDC00 + (c & 0x3FF));
        } else {
            out += char16_t(c);
        }
    }
    return out;
}

// Folds ASCII letters only. The bytes of other UTF-8 characters must match exactly, so accented
// letters differing in case count as different names.
bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

// Every installed face whose family names include `name`, through the current font
// configuration; null when there is none.
std::shared_ptr<const FamilyRecord> FindFamily(const std::string& name) {
    FontLibrary& library = FontLibrary::Instance();
    std::lock_guard guard(library.Lock());
    auto family = std::make_shared<FamilyRecord>();
    for (const gdi::fonts::InstalledFace& listed : gdi::fonts::ListFaces(&name)) {
        // The first matching spelling wins and is the name the family reports, so a request for
        // "dejavu sans" can yield "DejaVu Sans".
        for (const std::string& spelled : listed.families)
            if (family->name.empty() && SameName(spelled, name)) family->name = spelled;
        std::shared_ptr<FaceRecord> face = library.Face(listed.file, listed.index);
        // One unreadable file doesn't spoil the family; its other faces are still used.
        if (!face) continue;
        // The same file may be listed under several configurations; its style comes from
        // the listing, which a configuration may have edited.
        auto styled = std::make_shared<FaceRecord>();
        // A fresh record is filled rather than the cached one changed, because that one is shared
        // by every family that lists the same file.
        styled->file = face->file;
        styled->index = face->index;
        styled->weight = listed.weight;
        styled->width = listed.width;
        // Weights are reduced to one bit here: demibold and heavier count as bold, while medium
        // and lighter count as regular. FaceForStyle later uses the exact weight to choose among
        // them.
        styled->bold = listed.weight >= FC_WEIGHT_DEMIBOLD;
        // Oblique faces count as italic as well.
        styled->italic = listed.slant != FC_SLANT_ROMAN;
        styled->unitsPerEm = face->unitsPerEm;
        styled->ascent = face->ascent;
        styled->descent = face->descent;
        styled->lineSpacing = face->lineSpacing;
        styled->face = face->face;
        family->faces.push_back(std::move(styled));
    }
    // Also reached when faces were listed but FreeType could open none of them.
    if (family->faces.empty()) return nullptr;
    return family;
}

// The families the font configuration names as metric-compatible stand-ins for `name` (its
// aliases bound strongly or as "same", as "Liberation Sans" is for "Arial", not the weak
// preference lists), in the configuration's order.
std::vector<std::string> MetricSubstitutes(const std::string& name) {
    std::vector<std::string> names;
    FontLibrary& library = FontLibrary::Instance();
    std::lock_guard guard(library.Lock());
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return names;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    // A null configuration means fontconfig's current one. The substitution adds the aliases to
    // the pattern's family values, which the loop then reads in order.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcValue value;
    FcValueBinding binding = FcValueBindingWeak;
    // Starts at 1, passing over the first family value, which is the requested name itself unless
    // a rule has put another before it.
    for (int k = 1; FcPatternGetWithBinding(pattern, FC_FAMILY, k, &value, &binding) == FcResultMatch; ++k) {
        if (binding == FcValueBindingWeak || value.type != FcTypeString) continue;
        const std::string alias(reinterpret_cast<const char*>(value.u.s));
        // Names equal to the request are left out, since FontFamily::Create has already tried that
        // one. The alias was copied into a string because the value points into the pattern, which
        // is destroyed below.
        if (!SameName(alias, name)) names.push_back(alias);
    }
    FcPatternDestroy(pattern);
    return names;
}

// The face of the family that carries the bold and italic bits of the style: normal width
// first, then the weight nearest to regular (or bold).
std::shared_ptr<const FaceRecord> FaceForStyle(const FamilyRecord& family, int32_t style) {
    // Other style bits, such as underline, play no part in choosing a face.
    const bool bold = (style & FontStyleBold) != 0, italic = (style & FontStyleItalic) != 0;
    std::shared_ptr<const FaceRecord> best;
    int32_t bestScore = INT32_MAX;
    for (const auto& face : family.faces) {
        // Both bits must match exactly. No face is slanted or thickened to stand in, so a family
        // without a bold face gives null for bold.
        if (face->bold != bold || face->italic != italic) continue;
        // The factor 1000 makes any difference in width outweigh the weight. For regular, a medium
        // face of normal width scores |100 - 80| = 20 and a light one |50 - 80| = 30, while a
        // semi-condensed regular scores 13 * 1000 = 13000, so medium wins.
        const int32_t score = std::abs(face->width - FC_WIDTH_NORMAL) * 1000 +
                              std::abs(face->weight - (bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR));
        // The strict comparison keeps the first face on a tie, so a face listed twice is taken
        // from its first entry.
        if (score < bestScore) {
            bestScore = score;
            best = face;
        }
    }
    return best;
}

// Assumes 96 pixels to the inch whatever the target surface. A 12 point font is 12 * 96 / 72 = 16
// pixels, and 300 document units are 96 pixels.
float PixelsPerUnit(Unit unit) {
    switch (unit) {
    case UnitPoint:
        return 96.0f / 72.0f;
    case UnitInch:
        return 96.0f;
    case UnitDocument:
        return 96.0f / 300.0f;
    case UnitMillimeter:
        return 96.0f / 25.4f;
    default: // world, display and pixel
        return 1.0f;
    }
}

} // namespace
} // namespace detail

// ---- FontFamily

FontFamily::FontFamily(std::shared_ptr<const detail::FamilyRecord> family) : family_(std::move(family)) {}

FontFamily::~FontFamily() = default;

std::unique_ptr<FontFamily> FontFamily::Create(const char16_t* name, const FontCollection* collection,
                                               Status* status) {
    // Only the installed fonts are searched, so a private collection is refused rather than
    // ignored.
    if (!name || !*name || collection) {
        detail::SetStatus(status, InvalidParameter);
        return nullptr;
    }
    const std::string wanted = detail::ToUtf8(name);
    auto family = detail::FindFamily(wanted);
    // Substitutes are tried only when the name itself has no usable face. The first one found
    // becomes the family, and GetFamilyName then returns its name, not the requested one.
    if (!family)
        for (const std::string& alias : detail::MetricSubstitutes(wanted))
            if ((family = detail::FindFamily(alias))) break;
    if (!family) {
        detail::SetStatus(status, FontFamilyNotFound);
        return nullptr;
    }
    detail::SetStatus(status, Ok);
    // The constructor is not open to std::make_unique, hence the plain new.
    return std::unique_ptr<FontFamily>(new FontFamily(std::move(family)));
}

std::unique_ptr<FontFamily> FontFamily::GenericSansSerif(Status* status) {
    return Create(detail::kGenericSansSerif, nullptr, status);
}

std::unique_ptr<FontFamily> FontFamily::Clone() const {
    // The copy shares the same immutable family record, so no font is looked up again.
    return std::unique_ptr<FontFamily>(new FontFamily(family_));
}

bool FontFamily::IsStyleAvailable(int32_t style) const {
    return detail::FaceForStyle(*family_, style) != nullptr;
}

std::u16string FontFamily::GetFamilyName() const {
    return detail::FromUtf8(family_->name);
}

uint16_t FontFamily::GetEmHeight(int32_t style) const {
    auto face = detail::FaceForStyle(*family_, style);
    // The metric getters return 0 when the family lacks the style, so callers must check before
    // dividing by the em height.
    return face ? face->unitsPerEm : 0;
}

uint16_t FontFamily::GetCellAscent(int32_t style) const {
    auto face = detail::FaceForStyle(*family_, style);
    return face ? uint16_t(face->ascent) : 0;
}

uint16_t FontFamily::GetCellDescent(int32_t style) const {
    auto face = detail::FaceForStyle(*family_, style);
    return face ? uint16_t(face->descent) : 0;
}

uint16_t FontFamily::GetLineSpacing(int32_t style) const {
    auto face = detail::FaceForStyle(*family_, style);
    return face ? face->lineSpacing : 0;
}

// ---- Font

Font::~Font() = default;

std::unique_ptr<Font> Font::Create(const char16_t* familyName, float emSize, int32_t style, Unit unit,
                                   const FontCollection* collection, Status* status) {
    if (collection) {
        detail::SetStatus(status, InvalidParameter);
        return nullptr;
    }
    // The status of this first attempt is not passed on, because a missing family is not an error
    // here: the generic sans serif takes its place and its result is what the caller sees.
    std::unique_ptr<FontFamily> family = familyName ? FontFamily::Create(familyName) : nullptr;
    if (!family) family = FontFamily::GenericSansSerif(status);
    if (!family) return nullptr;
    return Create(*family, emSize, style, unit, status);
}

std::unique_ptr<Font> Font::Create(const FontFamily& family, float emSize, int32_t style, Unit unit,
                                   Status* status) {
    // Written as !(emSize > 0) so that NaN is refused along with zero and negative sizes; isfinite
    // then refuses infinity.
    if (!(emSize > 0.0f) || !std::isfinite(emSize) || unit < UnitWorld || unit > UnitMillimeter) {
        detail::SetStatus(status, InvalidParameter);
        return nullptr;
    }
    auto face = detail::FaceForStyle(family.Record(), style);
    if (!face) {
        detail::SetStatus(status, FontStyleNotFound);
        return nullptr;
    }
    std::unique_ptr<Font> font(new Font);
    // Font shares ownership of both records, so it stays valid after the FontFamily it was made
    // from is destroyed.
    font->family_ = family.family_;
    font->face_ = std::move(face);
    font->emSize_ = emSize;
    // The whole style is kept, though only its bold and italic bits chose the face.
    font->style_ = style;
    font->unit_ = unit;
    detail::SetStatus(status, Ok);
    return font;
}

std::unique_ptr<Font> Font::Clone() const {
    std::unique_ptr<Font> font(new Font);
    font->family_ = family_;
    font->face_ = face_;
    font->emSize_ = emSize_;
    font->style_ = style_;
    font->unit_ = unit_;
    return font;
}

std::unique_ptr<FontFamily> Font::GetFamily() const {
    return std::unique_ptr<FontFamily>(new FontFamily(family_));
}

float Font::GetEmPixels() const {
    return emSize_ * detail::PixelsPerUnit(unit_);
}

float Font::GetHeight() const {
    // With a 16 pixel em, line spacing 2384 and 2048 units per em, the height is 16 * 2384 / 2048
    // = 18.625 pixels.
    return GetEmPixels() * float(face_->lineSpacing) / float(face_->unitsPerEm);
}

// ---- StringFormat

Status StringFormat::SetAlignment(StringAlignment alignment) {
    // The setters share one pattern: a value out of range is recorded as the last status and
    // leaves the setting as it was. A success returns Ok but does not clear an earlier recorded
    // failure.
    if (alignment < StringAlignmentNear || alignment > StringAlignmentFar)
        return lastStatus_ = InvalidParameter;
    alignment_ = alignment;
    return Ok;
}

Status StringFormat::SetLineAlignment(StringAlignment alignment) {
    if (alignment < StringAlignmentNear || alignment > StringAlignmentFar)
        return lastStatus_ = InvalidParameter;
    lineAlignment_ = alignment;
    return Ok;
}

Status StringFormat::SetTrimming(StringTrimming trimming) {
    if (trimming < StringTrimmingNone || trimming > StringTrimmingEllipsisPath)
        return lastStatus_ = InvalidParameter;
    trimming_ = trimming;
    return Ok;
}

Status StringFormat::SetMeasurableCharacterRanges(int32_t count, const CharacterRange* ranges) {
    // All ranges are checked before any is stored, so a refused call keeps the previous ones. A
    // count of 0 is valid even with a null pointer and clears the list.
    if (count < 0 || (count > 0 && !ranges)) return lastStatus_ = InvalidParameter;
    for (int32_t i = 0; i < count; ++i)
        if (ranges[i].First < 0 || ranges[i].Length < 0) return lastStatus_ = InvalidParameter;
    ranges_.assign(ranges, ranges + count);
    return Ok;
}

// ---- Measuring

namespace detail {
namespace {

struct Glyph {
    char32_t codePoint;
    // Lets LayoutCore report the fitted length in UTF-16 units although it works on whole code
    // points.
    int32_t firstUnit; // index of its first UTF-16 unit
    int32_t units;     // 1 or 2
    double advance;    // pixels
};

struct Line {
    size_t begin = 0, end = 0; // glyphs [begin, end)
    // Trailing spaces are left out too, unless the format asks for them to be measured.
    double width = 0.0;        // without the margins
};

// These are the places where a line may wrap. A no-break space is not among them, so it holds its
// neighbours together.
bool IsSpace(char32_t c) {
    return c == u' ' || c == u'\t' || c == 0x3000;
}

double LineWidth(const std::vector<Glyph>& glyphs, size_t begin, size_t end, bool countTrailingSpaces) {
    if (!countTrailingSpaces)
        while (end > begin && IsSpace(glyphs[end - 1].codePoint)) --end;
    double width = 0.0;
    for (size_t i = begin; i < end; ++i) width += glyphs[i].advance;
    return width;
}

// What one layout of a text gives: its glyphs, lines, the lines kept, the box and the units
// fitted, and the metrics placing needs.
struct TextLayout {
    std::vector<Glyph> glyphs;
    std::vector<Line> lines;
    // The count of leading lines that the layout height allows; the lines after them stay in the
    // list but are neither measured nor placed.
    size_t kept = 0;
    RectF box;
    int32_t fitted = 0;
    double lineHeight = 0.0;
    double ascent = 0.0;
    // Added once at each side of a line.
    double margin = 0.0;
};

// Largest magnitude, in pixels, of a layout value, an em size or a placed glyph position: 2^24, past
// which a float no longer holds whole pixels and no surface reaches. Larger, infinite or NaN values are
// refused before anything is rounded to the integers of the outlines.
constexpr double kTextCoordinateLimit = 16777216.0;

bool UsableTextValue(double v) {
    return std::isfinite(v) && std::fabs(v) <= kTextCoordinateLimit;
}

// The one layout routine behind both MeasureText and PlaceText, so measured and drawn text break
// alike. It checks the input, turns text into glyphs, breaks them into lines, drops lines that
// don't fit the height and aligns the box.
Status LayoutCore(const char16_t* text, int32_t length, const Font& font, const RectF& layout,
                  const StringFormat* format, TextLayout& out) {
    if (!text || length < -1) return InvalidParameter;
    // The far edges are checked as well as the parts: X and Width of 10,000,000 each pass alone,
    // but their sum of 20,000,000 is over the limit.
    if (!UsableTextValue(layout.X) || !UsableTextValue(layout.Y) || !UsableTextValue(layout.Width) ||
        !UsableTextValue(layout.Height) || !UsableTextValue(double(layout.X) + layout.Width) ||
        !UsableTextValue(double(layout.Y) + layout.Height) || !UsableTextValue(font.GetEmPixels()))
        return InvalidParameter;
    if (length == -1) {
        length = 0;
        while (text[length]) ++length;
    }
    const int32_t flags = format ? format->GetFormatFlags() : 0;
    // A width of 0 or less means unlimited, so nothing wraps and no horizontal alignment is
    // applied.
    const bool wrap = !(flags & StringFormatFlagsNoWrap) && layout.Width > 0.0f;
    const bool trailing = (flags & StringFormatFlagsMeasureTrailingSpaces) != 0;
    const FaceRecord& face = font.Face();
    const double em = font.GetEmPixels();
    const double scale = em / face.unitsPerEm;
    const double lineHeight = face.lineSpacing * scale;
    const double margin = em / 6.0;
    out.lineHeight = lineHeight;
    out.ascent = face.ascent * scale;
    out.margin = margin;
    std::vector<Glyph>& glyphs = out.glyphs;
    std::vector<Line>& lines = out.lines;
    // Glyphs with their advances; line ends are kept as glyphs of no width.
    {
        FontLibrary& library = FontLibrary::Instance();
        std::lock_guard guard(library.Lock());
        for (int32_t i = 0; i < length;) {
            char32_t c = text[i];
            int32_t units = 1;
            // The bound i + 1 < length is needed here because a text given with a length need not
            // end in a zero.
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < length && text[i + 1] >= 0xDC00 &&
                text[i + 1] < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
                units = 2;
            }
            double advance = 0.0;
            // A tab is a fixed four spaces wide, wherever it stands in the line; it does not
            // advance to a tab stop.
            if (c == u'\t')
                advance = 4.0 * library.Advance(face, u' ') * scale;
            else if (c != u'\n' && c != u'\r')
                advance = library.Advance(face, c) * scale;
            glyphs.push_back({c, i, units, advance});
            i += units;
        }
    }

    // Break into lines.
    const double available = std::max(0.0, double(layout.Width) - 2.0 * margin);
    size_t start = 0;
    // An empty text makes no pass, so it has no lines and its box has no size.
    while (start < glyphs.size()) {
        Line line;
        line.begin = start;
        size_t i = start;
        size_t lastBreak = SIZE_MAX; // the glyph after the last space passed
        double width = 0.0;
        bool hardBreak = false;
        for (; i < glyphs.size(); ++i) {
            const char32_t c = glyphs[i].codePoint;
            if (c == u'\n') {
                hardBreak = true;
                break;
            }
            // Spaces don't overflow a line, and i > start ensures at least one glyph per line, or
            // a glyph wider than the layout would loop forever. With 50 pixels available and
            // glyphs of 12, "aa bb" overflows at the last b (48 + 12 = 60); i goes back to 3, so
            // the lines are "aa " and "bb".
            if (wrap && !IsSpace(c) && width + glyphs[i].advance > available && i > start) {
                // The line is full: it ends after its last space, or between letters.
                if (lastBreak != SIZE_MAX) i = lastBreak;
                break;
            }
            width += glyphs[i].advance;
            if (IsSpace(c)) lastBreak = i + 1;
        }
        line.end = i;
        if (hardBreak) {
            // Steps over the line feed, which belongs to neither line.
            start = i + 1;
        } else {
            // The spaces at which a line broke belong to it.
            while (wrap && i < glyphs.size() && IsSpace(glyphs[i].codePoint)) ++i;
            line.end = start = i;
        }
        // Measured afresh, since the running width may include trailing spaces and letters that
        // moved to the next line.
        line.width = LineWidth(glyphs, line.begin, line.end, trailing);
        lines.push_back(line);
        // Text ending in a line break has an empty last line.
        if (hardBreak && start == glyphs.size()) lines.push_back(Line{start, start, 0.0});
    }

    // Keep the lines the layout height allows.
    size_t kept = lines.size();
    if (layout.Height > 0.0f) {
        const bool wholeOnly = (flags & StringFormatFlagsLineLimit) != 0;
        kept = 0;
        while (kept < lines.size()) {
            // A line is kept if its top lies above the bottom edge, even when partly cut off; the
            // line-limit flag demands the whole line. With line height 18.625 and layout height
            // 30, two lines are kept, but one with the flag, as 37.25 exceeds 30.
            const double top = double(kept) * lineHeight;
            if (top >= layout.Height || (wholeOnly && top + lineHeight > layout.Height)) break;
            ++kept;
        }
    }

    double width = 0.0;
    for (size_t k = 0; k < kept; ++k) width = std::max(width, lines[k].width);
    // Everything before the first line left out fits.
    int32_t fitted = length;
    // An empty last line has no glyph to take an index from; if that is the first line left out,
    // the whole length counts as fitted.
    if (kept < lines.size() && lines[kept].begin < glyphs.size())
        fitted = glyphs[lines[kept].begin].firstUnit;
    double boxWidth = kept > 0 && !glyphs.empty() ? width + 2.0 * margin : 0.0;
    double boxHeight = double(kept) * lineHeight;
    // The reported box stays within a sized layout even if a single wide glyph or a partly visible
    // line runs past it.
    if (layout.Width > 0.0f) boxWidth = std::min(boxWidth, double(layout.Width));
    if (layout.Height > 0.0f) boxHeight = std::min(boxHeight, double(layout.Height));

    double x = layout.X, y = layout.Y;
    const StringAlignment alignment = format ? format->GetAlignment() : StringAlignmentNear;
    const StringAlignment lineAlignment = format ? format->GetLineAlignment() : StringAlignmentNear;
    // Moves the box as a whole, by the widest kept line: a box 80 wide centred in 200 shifts by
    // 60. PlaceText aligns each line separately.
    if (layout.Width > 0.0f) {
        if (alignment == StringAlignmentCenter) x += (layout.Width - boxWidth) / 2.0;
        if (alignment == StringAlignmentFar) x += layout.Width - boxWidth;
    }
    if (layout.Height > 0.0f) {
        if (lineAlignment == StringAlignmentCenter) y += (layout.Height - boxHeight) / 2.0;
        if (lineAlignment == StringAlignmentFar) y += layout.Height - boxHeight;
    }
    out.box = RectF{float(x), float(y), float(boxWidth), float(boxHeight)};
    out.kept = kept;
    out.fitted = fitted;
    return Ok;
}

} // namespace

// The outputs are written only on Ok, so after a failure they keep what the caller had in them.
Status MeasureText(const char16_t* text, int32_t length, const Font& font, const RectF& layout,
                   const StringFormat* format, RectF* box, int32_t* codepointsFitted, int32_t* linesFilled) {
    if (!box) return InvalidParameter;
    TextLayout laid;
    const Status status = LayoutCore(text, length, font, layout, format, laid);
    if (status != Ok) return status;
    *box = laid.box;
    if (codepointsFitted) *codepointsFitted = laid.fitted;
    if (linesFilled) *linesFilled = int32_t(laid.kept);
    return Ok;
}

Status PlaceText(const char16_t* text, int32_t length, const Font& font, const RectF& layout,
                 const StringFormat* format, double scaleX, double scaleY, std::vector<PlacedGlyph>* placed) {
    // Only finiteness is asked of the scales here; the scaled results are checked glyph by glyph
    // below.
    if (!placed || !std::isfinite(scaleX) || !std::isfinite(scaleY)) return InvalidParameter;
    TextLayout laid;
    const Status status = LayoutCore(text, length, font, layout, format, laid);
    if (status != Ok) return status;
    // A glyph out of range later on ends the call with the earlier ones already in the list, so
    // its contents count only when the status is Ok.
    placed->clear();
    const StringAlignment alignment = format ? format->GetAlignment() : StringAlignmentNear;
    for (size_t k = 0; k < laid.kept; ++k) {
        const Line& line = laid.lines[k];
        double x = layout.X + laid.margin;
        if (layout.Width > 0.0f) {
            // Each line is aligned by its own width. Trailing spaces not counted in that width
            // hang past the edge instead of shifting the visible text.
            const double used = line.width + 2.0 * laid.margin;
            if (alignment == StringAlignmentCenter) x += (layout.Width - used) / 2.0;
            if (alignment == StringAlignmentFar) x += layout.Width - used;
        }
        // The box's Y already includes the vertical alignment, so it is not applied again here.
        const double top = double(laid.box.Y) + double(k) * laid.lineHeight;
        // The start of the line and the baseline are rounded to whole device pixels, after
        // scaling, so that rows of text sit evenly on the pixel grid.
        double pen = std::round(x * scaleX);
        const double baseline = std::round((top + laid.ascent) * scaleY);
        for (size_t i = line.begin; i < line.end && i < laid.glyphs.size(); ++i) {
            const Glyph& glyph = laid.glyphs[i];
            if (glyph.codePoint == u'\n' || glyph.codePoint == u'\r') continue;
            PlacedGlyph made;
            made.codePoint = glyph.codePoint;
            made.firstUnit = glyph.firstUnit;
            made.units = glyph.units;
            made.x = pen;
            made.baseline = baseline;
            made.advance = glyph.advance * scaleX;
            made.lineTop = top * scaleY;
            made.lineHeight = laid.lineHeight * scaleY;
            // A scale or a long line can still carry a glyph past the range the outlines hold.
            if (!UsableTextValue(made.x) || !UsableTextValue(made.baseline) ||
                !UsableTextValue(made.advance) || !UsableTextValue(made.lineTop) ||
                !UsableTextValue(made.lineHeight))
                return InvalidParameter;
            placed->push_back(made);
            // Advances are added without rounding, so no error builds up along a line: from 3 with
            // advances of 9.3 the glyphs stand at 3, 12.3 and 21.6.
            pen += made.advance;
        }
    }
    return Ok;
}

// Adds one piece per visible glyph to what the outline already holds. If placing fails, the
// outline is left untouched.
Status AppendTextOutlines(const char16_t* text, int32_t length, const Font& font, const RectF& layout,
                          const StringFormat* format, double scaleX, double scaleY, PathOutline& outline) {
    std::vector<PlacedGlyph> placed;
    const Status status = PlaceText(text, length, font, layout, format, scaleX, scaleY, &placed);
    if (status != Ok) return status;
    const FaceRecord& face = font.Face();
    if (!face.face) return Ok;
    FontLibrary& library = FontLibrary::Instance();
    std::lock_guard guard(library.Lock());
    // FreeType sizes are in 1/64 points, and at 72 dpi a point is a pixel, so a 16 pixel em is
    // passed as 1024. The clamp keeps the size within 1 to 16384 pixels.
    const FT_F26Dot6 size =
        FT_F26Dot6(std::llround(std::clamp(double(font.GetEmPixels()), 1.0, 16384.0) * 64.0));
    // The size is a state of the shared face, so the lock must be held from here until the last
    // glyph is loaded, or another thread could change it in between.
    if (FT_Set_Char_Size(face.face, 0, size, 72, 72) != 0) return Ok;
    for (const PlacedGlyph& glyph : placed) {
        // White space has moved the pen in PlaceText already and has nothing to draw.
        if (IsSpace(glyph.codePoint) || glyph.codePoint == u'\t') continue;
        const FT_UInt index = FT_Get_Char_Index(face.face, glyph.codePoint);
        // Without hinting the shapes keep their designed proportions, in line with the unhinted
        // advances used for placing. A glyph that fails to load is skipped, and the rest keep
        // their places.
        if (FT_Load_Glyph(face.face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) continue;
        const FT_GlyphSlot slot = face.face->glyph;
        if (slot->format != FT_GLYPH_FORMAT_OUTLINE) continue;
        // The slot is overwritten by the next load, which is why points, tags and contours are
        // copied into the piece.
        const FT_Outline& source = slot->outline;
        if (source.n_points <= 0 || source.n_contours <= 0) continue;
        OutlinePiece piece;
        // Positions go to 1/64 pixel like the outline points, so x = 12.3 becomes 787.
        const int64_t dx = std::llround(glyph.x * 64.0), dy = std::llround(glyph.baseline * 64.0);
        for (int i = 0; i < source.n_points; ++i) {
            const double px = double(source.points[i].x) * scaleX, py = double(source.points[i].y) * scaleY;
            // At a scale of 1 the integer coordinates are taken over unchanged, without a trip
            // through floating point.
            piece.xs.push_back((scaleX == 1.0 ? int64_t(source.points[i].x) : std::llround(px)) + dx);
            // Outline y grows upwards while the baseline is measured downwards, hence the
            // subtraction. For baseline 20 (dy = 1280), a point 10 pixels above it has y = 640 -
            // 1280 = -640, that is 10 pixels below the top.
            piece.ys.push_back((scaleY == 1.0 ? int64_t(source.points[i].y) : std::llround(py)) - dy);
            piece.tags.push_back(source.tags[i]);
        }
        // Each entry is the index of a contour's last point, counted within this piece, so pieces
        // can be used independently of each other.
        for (int i = 0; i < source.n_contours; ++i) piece.contourEnds.push_back(int16_t(source.contours[i]));
        piece.flags = source.flags;
        outline.pieces.push_back(std::move(piece));
    }
    return Ok;
}

} // namespace detail

Status Graphics::MeasureString(const char16_t* text, int32_t length, const Font* font, const RectF& layout,
                               const StringFormat* format, RectF* box, int32_t* codepointsFitted,
                               int32_t* linesFilled) {
    // Must be tested here because MeasureText takes the font by reference; a null text or box is
    // refused further down.
    if (!font) return Record(InvalidParameter);
    return Record(
        detail::MeasureText(text, length, *font, layout, format, box, codepointsFitted, linesFilled));
}

} // namespace gdiplus
