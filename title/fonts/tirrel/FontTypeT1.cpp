// The handler over Ruskade: enumeration, binding, the metric block, glyph metrics (plain and turned),
// string glyphs, kerning and glyph outlines, each font-library call inside Belvin's critical section.
#include "title/fonts/tirrel/FontTypeT1.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "outside/belvin/Belvin.h"
#include "outside/gdi/GdiFonts.h"
#include "outside/ruskade/Ruskade.h"
#include "outside/win32/CodePages.h"
#include "outside/win32/DebuggerOutput.h"
#include "outside/win32/Sync.h"
#include "title/fonts/tirrel/FontCatalog.h"
#include "title/fonts/tirrel/FontRecords.h"
#include "title/fonts/tirrel/VerticalGlyphs.h"

namespace tirrel {
namespace {

using ruskade::Fixed;

constexpr int32_t kOne = 65536;
constexpr Fixed kIdentity[4] = {kOne, 0, 0, kOne};
constexpr int32_t kTechnologyTrueType = 1;
constexpr float kAdvanceScale = 3.84f;

// One Ruskade call inside the font-library lock: enter, call, leave.
template <class F> auto Locked(F call) {
    win32::CriticalSection* section = belvin::GetBelvinInitializerCriticalSection();
    section->Enter();
    struct Leave {
        win32::CriticalSection* section;
        ~Leave() { section->Leave(); }
    } leave{section};
    return call();
}

double F(Fixed value) {
    return value / 65536.0;
}

ruskade::Font* LinkedFont(const FontHandle& handle) {
    const auto* link = dynamic_cast<const ctT1FontPointer*>(handle.link.get());
    return link ? link->font : nullptr;
}

// A 32-bit attribute; false (value untouched) when it cannot be read.
bool ReadWord(ruskade::Font* font, const char* key, int32_t& value) {
    int32_t read = value;
    if (Locked([&] { return ruskade::RuskadeGetAttribute(font, key, &read, 4); }) == 0) return false;
    value = read;
    return true;
}

// Four or three 16.16 values; zeros when unreadable.
template <size_t N> void ReadFixed(ruskade::Font* font, const char* key, int32_t (&values)[N]) {
    int32_t read[N] = {};
    Locked([&] { return ruskade::RuskadeGetAttribute(font, key, read, int32_t(sizeof read)); });
    std::memcpy(values, read, sizeof read);
}

int32_t UnitsPerEm(ruskade::Font* font) {
    int32_t upem = 0;
    ReadWord(font, "unitsPerEm", upem);
    return upem;
}

// A string attribute; empty when absent.
std::string ReadText(ruskade::Font* font, const char* key) {
    const int32_t size = Locked([&] { return ruskade::RuskadeAttributeSize(font, key); });
    if (size <= 0) return {};
    std::string text(size_t(size), '\0');
    Locked([&] { return ruskade::RuskadeGetAttribute(font, key, text.data(), size); });
    text.resize(std::strlen(text.c_str()));
    return text;
}

// The symbol rule: a face whose writing script reads 0 and whose "a" maps to its missing glyph through
// a Unicode context uses the symbol encoding; every other face Unicode.
ruskade::Encoding* ChooseEncoding(ruskade::Font* font) {
    int32_t script = -1;
    bool symbol = false;
    if (ReadWord(font, "writingscript", script) && script == 0) {
        ruskade::Encoding* unicode =
            Locked([] { return ruskade::RuskadeCreateEncoding(ruskade::kEncodingUnicode); });
        ruskade::GlyphContext* context =
            unicode
                ? Locked([&] { return ruskade::RuskadeCreateGlyphContext(font, kIdentity, 0, unicode, 0); })
                : nullptr;
        if (context) {
            const uint8_t a[2] = {0x61, 0x00};
            const uint32_t glyph = Locked([&] { return ruskade::RuskadeMapCode(context, a, 2, 0); });
            int32_t notdef = 0;
            ReadWord(font, "notdefglyphid", notdef);
            symbol = glyph == uint32_t(notdef);
            Locked([&] {
                ruskade::RuskadeReleaseGlyphContext(context);
                return 0;
            });
        }
    }
    const int32_t kind = symbol ? ruskade::kEncodingSymbol : ruskade::kEncodingUnicode;
    return Locked([&] { return ruskade::RuskadeCreateEncoding(kind); });
}

// A glyph context released at scope end.
class Context {
public:
    Context(ruskade::Font* font, ruskade::Encoding* encoding, const Fixed matrix[4], bool turned) {
        if (encoding)
            context_ = Locked([&] {
                return ruskade::RuskadeCreateGlyphContext(font, matrix, 0, encoding, turned ? 1 : 0);
            });
    }
    ~Context() {
        if (context_)
            Locked([&] {
                ruskade::RuskadeReleaseGlyphContext(context_);
                return 0;
            });
    }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    ruskade::GlyphContext* get() const { return context_; }

private:
    ruskade::GlyphContext* context_ = nullptr;
};

uint32_t MapCode(ruskade::GlyphContext* context, uint32_t code) {
    const uint8_t bytes[2] = {uint8_t(code & 0xFF), uint8_t((code >> 8) & 0xFF)};
    return Locked([&] { return ruskade::RuskadeMapCode(context, bytes, 2, 0); });
}

RawGlyphMetrics ReadGlyph(ruskade::GlyphContext* context, uint32_t glyph) {
    RawGlyphMetrics raw;
    Fixed box[4] = {};
    Locked([&] {
        ruskade::RuskadeGlyphMetrics(context, glyph, &raw.ax, &raw.ay, box, &raw.e1, &raw.e2);
        return 0;
    });
    raw.b0 = box[0], raw.b1 = box[1], raw.b2 = box[2], raw.b3 = box[3];
    return raw;
}

// The metrics of a glyph, plain or turned; zero when no encoding or context can be made.
GlyphMetrics MeasureGlyph(ruskade::Font* font, uint32_t code, bool turned) {
    GlyphMetrics metrics;
    ruskade::Encoding* encoding = ChooseEncoding(font);
    Context context(font, encoding, kIdentity, turned);
    if (!context.get()) return metrics;
    const RawGlyphMetrics raw = ReadGlyph(context.get(), MapCode(context.get(), code));
    const int32_t upem = UnitsPerEm(font);
    if (turned) {
        int32_t technology = 0;
        const bool fixedDash = ReadWord(font, "technology", technology) &&
                               technology != kTechnologyTrueType && (code == 0x30FC || code == 0x2015);
        return TurnedGlyphMetrics(raw, upem, fixedDash);
    }
    metrics.width = TruncToInt32(F(raw.b2 - raw.b0) * upem);
    if (metrics.width == 0) metrics.width = TruncToInt32(F(raw.ax) * upem);
    metrics.height = TruncToInt32(F(raw.b3 - raw.b1) * upem);
    if (metrics.height == 0) metrics.height = TruncToInt32(F(raw.ay) * upem);
    metrics.left = TruncToInt32(F(raw.b0) * upem);
    metrics.rise = TruncToInt32(F(-raw.b1) * upem);
    metrics.advance = static_cast<int16_t>(TruncToInt32(F(raw.ax) * upem));
    return metrics;
}

// The path elements of one glyph; false when the encoding, context, glyph or path cannot be had.
bool ReadPath(ruskade::Font* font, uint32_t code, bool turned, std::vector<PathStep>& steps) {
    ruskade::Encoding* encoding = ChooseEncoding(font);
    if (!encoding) return false;
    Locked([&] {
        ruskade::RuskadeUseEncoding(font, encoding);
        return 0;
    });
    Context context(font, encoding, kIdentity, turned);
    if (!context.get()) return false;
    ruskade::GlyphRecord record;
    record.code = int32_t(code);
    record.glyph = MapCode(context.get(), code);
    Locked([&] {
        ruskade::RuskadePositionGlyphs(font, &record, 1, nullptr, 0, nullptr, turned ? 1 : 0);
        return 0;
    });
    ruskade::Path* path = nullptr;
    Locked([&] {
        ruskade::RuskadeBuildPath(font, &path, kIdentity, 0, &record, 1, 0);
        return 0;
    });
    if (!path) return false;
    steps.reserve(64);
    for (;;) {
        PathStep step;
        int32_t* v = step.values;
        step.kind = Locked(
            [&] { return ruskade::RuskadeNextPathElement(path, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]); });
        if (step.kind == ruskade::kPathEnd) break;
        steps.push_back(step);
    }
    Locked([&] {
        ruskade::RuskadeEndPath(path);
        return 0;
    });
    return true;
}

// Latin-1 bytes widened one byte to one unit (bytes above 127 stay U+0080 to U+00FF).
std::u16string Widen(const char* text) {
    std::u16string wide;
    for (const char* p = text ? text : ""; *p; ++p) wide.push_back(char16_t(static_cast<uint8_t>(*p)));
    return wide;
}

// The system default font as GDI gives it for an all-zero LOGFONTA, made once.
struct DefaultFont {
    int32_t height = 0, averageWidth = 0, weight = 0;
    uint8_t italic = 0, underline = 0, strikeOut = 0, charSet = 0, pitchAndFamily = 0;
    char faceName[32] = {};
};

const DefaultFont& SystemDefaultFont() {
    static const DefaultFont record = [] {
        DefaultFont made;
        gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
        const gdi::LogFontA zero{};
        gdi::HFONT font = dc ? gdi::CreateFontIndirectA(&zero) : nullptr;
        if (font) {
            gdi::HFONT previous = gdi::SelectObject(dc, font);
            gdi::GetTextFaceA(dc, 32, made.faceName);
            gdi::TextMetricA metrics;
            if (gdi::GetTextMetricsA(dc, &metrics)) {
                made.height = metrics.height;
                made.averageWidth = metrics.aveCharWidth;
                made.weight = metrics.weight;
                made.italic = metrics.italic;
                made.underline = metrics.underlined;
                made.strikeOut = metrics.struckOut;
                made.charSet = metrics.charSet;
                made.pitchAndFamily = metrics.pitchAndFamily;
            }
            if (previous) gdi::SelectObject(dc, previous);
            gdi::DeleteObject(font);
        }
        if (dc) gdi::DeleteDC(dc);
        return made;
    }();
    return record;
}

bool IsDefaultFontFace(ruskade::Font* font) {
    uint8_t record[gdi::kLogFontSize] = {};
    if (Locked([&] {
            return ruskade::RuskadeGetAttribute(font, "winlogfont", record, int32_t(sizeof record));
        }) == 0)
        return false;
    const DefaultFont& system = SystemDefaultFont();
    const int32_t weight =
        int32_t(record[16] | (record[17] << 8) | (record[18] << 16) | (uint32_t(record[19]) << 24));
    if (weight != system.weight || record[20] != system.italic || record[23] != system.charSet) return false;
    return std::strncmp(reinterpret_cast<const char*>(record + 28), system.faceName, 32) == 0;
}

// A native name converted to UTF-16 into a zeroed buffer of `size` units (the name's reported size).
std::u16string NativeName(ruskade::Font* font, const std::string& text, int32_t size) {
    std::u16string converted;
    if (size <= 0 || text.empty() || int32_t(text.size()) > size) return converted;
    ruskade::Encoding* utf8 = Locked([] { return ruskade::RuskadeCreateEncoding(ruskade::kEncodingUtf8); });
    if (!utf8) return converted;
    ruskade::Converter* converter = Locked([&] { return ruskade::RuskadeCreateConverter(font, utf8); });
    if (!converter) return converted;
    std::vector<char16_t> buffer(size_t(size) + 1, 0);
    int32_t count = 0;
    Locked([&] {
        ruskade::RuskadeConvertText(converter, text.c_str(), int32_t(text.size()), utf8, buffer.data(), size,
                                    &count, 4);
        return 0;
    });
    Locked([&] {
        ruskade::RuskadeReleaseConverter(converter);
        return 0;
    });
    converted.assign(buffer.data());
    return converted;
}

// Enumeration (forward slot 2).
int32_t Enumerate(EnumeratedFace& record) {
    int32_t reported = 0;
    const int32_t families = Locked([] { return ruskade::RuskadeCountList(nullptr, "familyname"); });
    for (int32_t i = 0; i < families; ++i) {
        ruskade::Family* family =
            Locked([&] { return ruskade::RuskadeGetListEntry(nullptr, "familyname", i, nullptr); });
        const int32_t faces = Locked([&] { return ruskade::RuskadeCountFaces(nullptr, family); });
        for (int32_t d = 0; d < faces; ++d) {
            ruskade::Font* font = Locked([&] { return ruskade::RuskadeGetFace(nullptr, family, d); });
            int32_t technology = -1;
            if (!font || !ReadWord(font, "technology", technology) || technology < 0 || technology > 2)
                continue;
            const char* keys[] = {"fullname",   "fullnameNative",   "stylename", "stylenameNative",
                                  "familyname", "familynameNative", "fontname"};
            std::string texts[7];
            int32_t sizes[7] = {};
            for (size_t k = 0; k < 7; ++k) {
                sizes[k] = Locked([&] { return ruskade::RuskadeAttributeSize(font, keys[k]); });
                if (sizes[k] > 0) texts[k] = ReadText(font, keys[k]);
            }
            int32_t styleBits = 0, script = 0;
            ReadWord(font, "stylebits", styleBits);
            ReadWord(font, "writingscript", script);
            record.bold = (styleBits & 2) ? 1 : 0;
            record.italic = (styleBits & 1) ? 1 : 0;
            record.flags = uint32_t(script);
            if (IsDefaultFontFace(font)) record.flags |= 0x80000000u;
            const std::u16string nativeFull = NativeName(font, texts[1], sizes[1]);
            const std::u16string nativeStyle = NativeName(font, texts[3], sizes[3]);
            const std::u16string nativeFamily = NativeName(font, texts[5], sizes[5]);
            const bool japanese = !texts[5].empty() && !nativeFamily.empty() && !texts[4].empty() &&
                                  (win32::GetSystemDefaultLangID() & 0x3FF) == 0x11 && script == 1;
            auto text = [&](size_t k) { return texts[k].empty() ? nullptr : texts[k].c_str(); };
            if (japanese) {
                record.nativeFullName = nativeFull.c_str();
                record.nativeStyleName = nativeStyle.c_str();
                record.nativeFamilyName = nativeFamily.c_str();
                record.namesWide = 1;
                record.fullName8 = text(1), record.styleName8 = text(3), record.familyName8 = text(5);
            } else {
                record.nativeFullName = record.nativeStyleName = record.nativeFamilyName = nullptr;
                record.namesWide = 0;
                record.fullName8 = text(0), record.styleName8 = text(2), record.familyName8 = text(4);
            }
            record.fontName8 = text(6);
            record.technology = technology == kTechnologyTrueType ? kSecondTechnology : kMainTechnology;
            AddEnumeratedFace(record);
            ++reported;
        }
    }
    return reported;
}

// The metric block (forward slot 3).
void FillMetricBlock(ruskade::Font* font, FontMetricBlock& block) {
    block = FontMetricBlock{};
    const int32_t upem = UnitsPerEm(font);
    int32_t em[4] = {}, box[4] = {}, horizontal[3] = {};
    ReadFixed(font, "embox", em);
    ReadFixed(font, "fontbbox", box);
    ReadFixed(font, "horizontalmetrics", horizontal);
    const double descent = std::fabs(F(horizontal[1])) * upem;
    block.descent = TruncToInt32(descent);
    block.ascent = TruncToInt32((F(box[3]) - F(box[1])) * upem - descent);
    block.height = block.ascent + block.descent;
    block.averageWidth = block.maximumWidth = TruncToInt32(std::fabs(F(em[2]) - F(em[0])) * upem);
    int32_t styleBits = 0;
    if (ReadWord(font, "stylebits", styleBits)) {
        block.weight = (styleBits & 2) ? 700 : 400;
        block.italic = (styleBits & 1) ? 1 : 0;
    }
    block.lastChar = 255;
}

} // namespace

Outline BuildOutline(const std::vector<PathStep>& steps,
                     const std::function<OutlinePoint(int32_t x, int32_t y)>& point) {
    Outline outline;
    OutlineContour pending;
    for (const PathStep& step : steps) {
        const int32_t* v = step.values;
        switch (step.kind) {
        case ruskade::kPathRestart:
            outline.clear();
            pending = OutlineContour{};
            break;
        case ruskade::kPathMove:
            pending.start = point(v[0], v[1]);
            break;
        case ruskade::kPathLine:
            pending.segments.push_back(OutlineSegment::Line(point(v[0], v[1])));
            break;
        case ruskade::kPathCurve:
            pending.segments.push_back(
                OutlineSegment::Cubic(point(v[0], v[1]), point(v[2], v[3]), point(v[4], v[5])));
            break;
        case ruskade::kPathClose:
            outline.push_back(std::move(pending));
            pending = OutlineContour{outline.back().start, {}};
            break;
        default:
            break;
        }
    }
    return outline;
}

void AddEnumeratedFace(EnumeratedFace& face) {
    FontDescription description;
    description.Initialise();
    description.set(description::kBold, face.bold ? 1 : 0);
    description.set(description::kItalic, face.italic ? 1 : 0);
    description.set(description::kVerticalCompanion, 0);
    description.set(description::kTechnology, uint32_t(face.technology));
    description.set(description::kWritingScript, face.flags);
    if (face.namesWide) {
        description.SetFamilyName(face.nativeFamilyName ? face.nativeFamilyName : u"");
        description.SetStyleName(face.nativeStyleName ? face.nativeStyleName : u"");
    } else {
        description.SetFamilyName(Widen(face.familyName8));
        description.SetStyleName(Widen(face.styleName8));
    }
    const std::u16string fullName = Widen(face.fontName8);
    description.SetFullName(fullName);
    reference::WriteLong(description.reference(), uint16_t(face.technology),
                         face.italic ? reference::kItalicSlant : reference::kUprightSlant,
                         uint16_t(face.weight), fullName);
    face.index += 1;
    description.set(description::kKey, uint32_t(face.index));
    if (face.catalog) face.catalog->AddFace(description);
}

int32_t FontTypeT1::EnumerateFonts(FontCatalog& catalog, int32_t /*option*/) {
    EnumeratedFace record;
    record.catalog = &catalog;
    return Enumerate(record);
}

void FontTypeT1::Attach(FontCatalog& /*catalog*/, int32_t /*option*/, int32_t /*reserved*/) {}

bool FontTypeT1::GetCharMetrics(FontHandle& font, uint32_t code, CharMetrics& out) {
    GlyphMetrics g;
    GetGlyphOutline(font.catalog, font, code, 0, &g, 0, nullptr, 0);
    int16_t first = static_cast<int16_t>(font.metrics.ascent - g.rise + 1);
    if (first < 0) first = 0;
    out.firstRow = first;
    out.lastRow = static_cast<int16_t>(first + g.height - 1);
    out.width = static_cast<int16_t>(g.width);
    out.left = static_cast<int16_t>(g.left);
    const int16_t average =
        static_cast<int16_t>(TruncToInt32(float(font.metrics.averageWidth) * kAdvanceScale));
    const int16_t a = static_cast<int16_t>(TruncToInt32(float(g.advance) * kAdvanceScale));
    if (code == 127)
        out.advance = average;
    else if (code == 32 && a == 0)
        out.advance = average;
    else
        out.advance = a;
    return true;
}

void FontTypeT1::GetFontMetrics(FontHandle& font, FontLineMetrics& out) {
    out = LineMetricsFromBlock(font.metrics);
}

FontHandle* FontTypeT1::OpenFont(FontCatalog& catalog, const uint8_t* reference, int32_t /*size*/,
                                 uint32_t style) {
    auto link = std::make_unique<ctT1FontPointer>();
    ctT1FontPointer* bound = link.get();
    std::unique_ptr<FontHandle> handle = NewFontHandle(&catalog, reference, style, std::move(link));
    if (FontHandle* cached = TakeCachedFont(handle)) return cached;
    // Binding (forward slot 0): the 8-bit name is the low byte of each of at most 255 units.
    const std::u16string name = reference::Name(reference).substr(0, 255);
    std::string narrow;
    for (char16_t unit : name) narrow.push_back(static_cast<char>(unit & 0xFF));
    bound->font = Locked([&] { return ruskade::RuskadeFindFont(nullptr, narrow.c_str(), -1); });
    if (bound->font) FillMetricBlock(bound->font, handle->metrics);
    return AdoptOpenFont(std::move(handle), this);
}

void FontTypeT1::ReleaseFont(FontCatalog* /*catalog*/, FontHandle& font) {
    ReleaseFontReference(font);
}

int32_t FontTypeT1::GetStringGlyphs(FontHandle& font, const char16_t* text, int32_t count, GlyphRun& run) {
    if (!text || count <= 0) return 0;
    // A run holds 256 glyphs: a longer string is cut there rather than written past the record.
    if (count > int32_t(GlyphRun::kCapacity)) count = int32_t(GlyphRun::kCapacity);
    run.codes.fill(0);
    run.positions[0] = 0;
    // Reached only through paths that were not meant to get here (glyph-code fonts): a note in the
    // debug log rather than a dialog that would block a rendering thread.
    win32::OutputDebugStringA("You should not be here.");
    ruskade::Font* face = LinkedFont(font);
    const int32_t upem = UnitsPerEm(face);
    ruskade::Encoding* encoding = ChooseEncoding(face);
    if (!encoding) return 0;
    // Each unit as its two bytes (low, high), the form the font library maps codes in.
    std::vector<uint8_t> bytes;
    for (int32_t i = 0; i < count; ++i) {
        bytes.push_back(uint8_t(text[i] & 0xFF));
        bytes.push_back(uint8_t(text[i] >> 8));
    }
    std::vector<ruskade::GlyphRecord> records(static_cast<size_t>(count));
    int32_t mapped = 0;
    Locked([&] {
        ruskade::RuskadeMapString(face, bytes.data(), int32_t(bytes.size()), encoding, 0, records.data(),
                                  &mapped);
        return 0;
    });
    const Fixed matrix[4] = {upem, 0, 0, upem};
    Locked([&] {
        ruskade::RuskadePositionGlyphs(face, records.data(), mapped, matrix, 0, nullptr, 0);
        return 0;
    });
    Context context(face, encoding, matrix, false);
    int32_t total = 0;
    for (int32_t i = 0; i < count; ++i) {
        const ruskade::GlyphRecord& record = records[size_t(i)];
        run.codes[size_t(i)] = static_cast<uint16_t>(record.glyph);
        run.advances[size_t(i)] = record.advance;
        total += record.advance;
        run.positions[size_t(i)] = total;
        run.indices[size_t(i)] = i;
    }
    run.count = count;
    run.flags = 0;
    return total;
}

int32_t FontTypeT1::GetGlyphOutline(FontCatalog* /*catalog*/, FontHandle& font, uint32_t code,
                                    int32_t /*unused*/, GlyphMetrics* metrics, int32_t size, uint8_t* buffer,
                                    int32_t /*unused2*/) {
    ruskade::Font* face = LinkedFont(font);
    int32_t script = 0;
    ReadWord(face, "writingscript", script);
    const bool turned =
        (font.style & kStyleVertical) != 0 && IsRotatedInVertical(code, uint32_t(script), true);
    if (metrics) *metrics = MeasureGlyph(face, code, turned);
    const int32_t upem = UnitsPerEm(face);
    if (!face || !metrics) return 0;
    const bool measureOnly = buffer == nullptr || size == 0;
    std::vector<PathStep> steps;
    if (!ReadPath(face, code, turned, steps)) return 0;
    Outline outline;
    if (turned) {
        int32_t em[4] = {};
        ReadFixed(face, "embox", em);
        const PointD centre = TurnCentre(em, upem);
        outline =
            BuildOutline(steps, [&](int32_t x, int32_t y) { return VerticalPoint(x, y, upem, centre, {}); });
        const OutlineBox box = OutlineBounds(outline);
        const PointD moved = TurnDisplacement(code, em, upem, box.minY, box.maxY);
        outline = BuildOutline(
            steps, [&](int32_t x, int32_t y) { return VerticalPoint(x, y, upem, centre, moved); });
    } else {
        outline = BuildOutline(steps, [&](int32_t x, int32_t y) {
            return OutlinePoint{RoundTo16_16(F(x) * upem), RoundTo16_16(-F(y) * upem)};
        });
    }
    const size_t length = OutlineLength(outline);
    if (length > size_t(INT32_MAX)) return 0;
    if (measureOnly) return int32_t(length);
    if (size < 0 || size_t(size) < length) return 0;
    WriteOutline(outline, buffer);
    return int32_t(length);
}

int32_t FontTypeT1::GetKerning(FontHandle& font, uint32_t left, uint32_t right) {
    ruskade::Font* face = LinkedFont(font);
    const uint8_t bytes[4] = {uint8_t(left & 0xFF), uint8_t((left >> 8) & 0xFF), uint8_t(right & 0xFF),
                              uint8_t((right >> 8) & 0xFF)};
    ruskade::Encoding* encoding = ChooseEncoding(face);
    Context context(face, encoding, kIdentity, false);
    if (!context.get()) return 0;
    if (Locked([&] { return ruskade::RuskadeHasKerning(context.get()); }) == 0) return 0;
    ruskade::GlyphRecord records[2];
    int32_t mapped = 0;
    Locked([&] {
        ruskade::RuskadeMapString(face, bytes, 4, encoding, 0, records, &mapped);
        return 0;
    });
    if (mapped < 2) return 0;
    Fixed kerning = 0, other = 0;
    Locked([&] {
        ruskade::RuskadeGetKerning(context.get(), records[0].glyph, records[1].glyph, 2, &kerning, &other);
        return 0;
    });
    return TruncToInt32(F(kerning) * UnitsPerEm(face));
}

std::unique_ptr<FontTypeInterface> MakeFontTypeT1() {
    return std::make_unique<FontTypeT1>();
}

} // namespace tirrel
