// The handler over Ruskade: enumeration, binding, the metric block, glyph metrics (plain and turned),
// string glyphs, kerning and glyph outlines, each font-library call inside Belvin's critical section.
#include "title/fonts/tirrel/FontTypeT1.h"

#include <bit>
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

win32::CriticalSection* FontLibrarySection() {
    static win32::CriticalSection* const section = belvin::GetBelvinInitializerCriticalSection();
    return section;
}

// One Ruskade call inside the font-library lock: enter, call, leave. A thread that already holds the
// lock (the calls about one glyph outline run under one entry, see GetGlyphOutline) makes the call
// as it is.
template <class F> auto Locked(F call) {
    win32::CriticalSection* section = FontLibrarySection();
    if (section->HeldByCallingThread()) return call();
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

ctT1FontPointer* Link(const FontHandle& handle) {
    return dynamic_cast<ctT1FontPointer*>(handle.link.get());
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

// The unchanging facts of the link's font, asked of the font library the first time (an unbound link
// keeps the defaults).
ctT1FontPointer& Facts(ctT1FontPointer& link) {
    if (link.factsRead || !link.font) return link;
    link.unitsPerEm = UnitsPerEm(link.font);
    ReadWord(link.font, "writingscript", link.writingScript);
    ReadWord(link.font, "technology", link.technology);
    link.factsRead = true;
    return link;
}

// The encoding of the link's font by the symbol rule, chosen once.
ruskade::Encoding* FontEncoding(ctT1FontPointer& link) {
    if (!link.encoding) link.encoding = ChooseEncoding(link.font);
    return link.encoding;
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

// The metrics of a glyph, plain or turned, through the glyph context made for it.
GlyphMetrics MeasureGlyph(ctT1FontPointer& link, ruskade::GlyphContext* context, uint32_t glyph,
                          uint32_t code, bool turned) {
    GlyphMetrics metrics;
    const RawGlyphMetrics raw = ReadGlyph(context, glyph);
    const int32_t upem = Facts(link).unitsPerEm;
    if (turned) {
        const bool fixedDash = link.technology >= 0 && link.technology != kTechnologyTrueType &&
                               (code == 0x30FC || code == 0x2015);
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

// The path elements of one glyph (its code mapped to glyph in the glyph context made for it), and in
// `length` the bytes its outline takes, counted on the way by the contour rules of ForEachContour;
// false when the path cannot be had.
bool ReadPath(ctT1FontPointer& link, uint32_t code, uint32_t glyph, bool turned, std::vector<PathStep>& steps,
              size_t& length) {
    ruskade::Font* font = link.font;
    ruskade::Encoding* encoding = FontEncoding(link);
    Locked([&] {
        ruskade::RuskadeUseEncoding(font, encoding);
        return 0;
    });
    ruskade::GlyphRecord record;
    record.code = int32_t(code);
    record.glyph = glyph;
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
    length = 0;
    size_t pending = 0;
    Locked([&] {
        for (;;) {
            // Read in place: a step copied after the call writes it value by value would wait for
            // those narrow stores before its wide load could go on.
            PathStep& step = steps.emplace_back();
            int32_t* v = step.values;
            step.kind = ruskade::RuskadeNextPathElement(path, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
            if (step.kind == ruskade::kPathEnd) {
                steps.pop_back();
                break;
            }
            if (step.kind == ruskade::kPathRestart) length = pending = 0;
            if (step.kind == ruskade::kPathLine) pending += 4 + 8;
            if (step.kind == ruskade::kPathCurve) pending += 4 + 8 * 3;
            if (step.kind == ruskade::kPathClose) {
                length += kContourHeaderSize + pending;
                pending = 0;
            }
        }
        return 0;
    });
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

// The closed contours of a path in order, each handed to `contour` as (index of the step that gave its
// start point, −1 for none: the point (0, 0); the range [from, to) of steps whose lines and curves are
// its segments). A restart drops every contour and pending segment before it; a move sets the start of
// the pending contour, a close ends it (the next contour starts where it started unless a move
// follows); segments without a close are dropped.
template <typename Contour> void ForEachContour(const std::vector<PathStep>& steps, Contour contour) {
    size_t first = 0;
    for (size_t i = steps.size(); i-- > 0;)
        if (steps[i].kind == ruskade::kPathRestart) {
            first = i + 1;
            break;
        }
    ptrdiff_t start = -1;
    size_t from = first;
    for (size_t i = first; i < steps.size(); ++i) {
        if (steps[i].kind == ruskade::kPathMove) start = ptrdiff_t(i);
        if (steps[i].kind != ruskade::kPathClose) continue;
        contour(start, from, i);
        from = i + 1;
    }
}

bool IsSegment(const PathStep& step) {
    return step.kind == ruskade::kPathLine || step.kind == ruskade::kPathCurve;
}

template <typename Point> OutlineSegment SegmentOf(const PathStep& step, const Point& point) {
    const int32_t* v = step.values;
    if (step.kind == ruskade::kPathLine) return OutlineSegment::Line(point(v[0], v[1]));
    return OutlineSegment::Cubic(point(v[0], v[1]), point(v[2], v[3]), point(v[4], v[5]));
}

template <typename Point>
OutlinePoint StartOf(const std::vector<PathStep>& steps, ptrdiff_t start, const Point& point) {
    return start < 0 ? OutlinePoint{} : point(steps[size_t(start)].values[0], steps[size_t(start)].values[1]);
}

// Little-endian 32-bit words: each stored whole on a little-endian host, byte by byte elsewhere.
void StoreWord(uint8_t* out, uint32_t word) {
    if constexpr (std::endian::native == std::endian::little)
        std::memcpy(out, &word, 4);
    else
        byteorder::PutLE32(out, word);
}
// A segment's type-and-count word and its first point.
void StoreWords(uint8_t* out, uint32_t head, OutlinePoint first) {
    StoreWord(out, head);
    StoreWord(out + 4, uint32_t(first.x));
    StoreWord(out + 8, uint32_t(first.y));
}
void StorePoints(uint8_t* out, OutlinePoint a, OutlinePoint b) {
    StoreWord(out, uint32_t(a.x));
    StoreWord(out + 4, uint32_t(a.y));
    StoreWord(out + 8, uint32_t(b.x));
    StoreWord(out + 12, uint32_t(b.y));
}

// Writes the GlyphOutline bytes of a path straight from its steps into out, by the contour rules of
// BuildOutline (without building its contours).
template <typename Point>
void WritePath(const std::vector<PathStep>& steps, const Point& point, uint8_t* out) {
    ForEachContour(steps, [&](ptrdiff_t start, size_t from, size_t to) {
        size_t length = kContourHeaderSize;
        for (size_t i = from; i < to; ++i)
            if (IsSegment(steps[i])) length += 4 + 8 * size_t{steps[i].kind == ruskade::kPathLine ? 1u : 3u};
        out = WriteContourHeader(out, length, StartOf(steps, start, point));
        // Each segment written straight from its step (what WriteSegment writes of SegmentOf), its words
        // stored whole: a segment record made first and copied would be read back across the narrow
        // stores that made it.
        for (size_t i = from; i < to; ++i) {
            const int32_t* v = steps[i].values;
            if (steps[i].kind == ruskade::kPathLine) {
                StoreWords(out, uint32_t(uint16_t(kLineSegment)) | 1u << 16, point(v[0], v[1]));
                out += 12;
            } else if (steps[i].kind == ruskade::kPathCurve) {
                StoreWords(out, uint32_t(uint16_t(kCubicSegment)) | 3u << 16, point(v[0], v[1]));
                StorePoints(out + 12, point(v[2], v[3]), point(v[4], v[5]));
                out += 28;
            }
        }
    });
}

// The outline's length with a null buffer or size 0 (nothing written), 0 when the buffer is too small,
// else the length of what it wrote; `length` is what the path's bytes take.
template <typename Point>
int32_t EmitOutline(const std::vector<PathStep>& steps, size_t length, const Point& point, int32_t size,
                    uint8_t* buffer) {
    if (length > size_t(INT32_MAX)) return 0;
    if (buffer == nullptr || size == 0) return int32_t(length);
    if (size < 0 || size_t(size) < length) return 0;
    WritePath(steps, point, buffer);
    return int32_t(length);
}

} // namespace

Outline BuildOutline(const std::vector<PathStep>& steps,
                     const std::function<OutlinePoint(int32_t x, int32_t y)>& point) {
    Outline outline;
    ForEachContour(steps, [&](ptrdiff_t start, size_t from, size_t to) {
        OutlineContour contour{StartOf(steps, start, point), {}};
        for (size_t i = from; i < to; ++i)
            if (IsSegment(steps[i])) contour.segments.push_back(SegmentOf(steps[i], point));
        outline.push_back(std::move(contour));
    });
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
    ctT1FontPointer* link = Link(font);
    if (!link) return 0;
    ruskade::Font* face = link->font;
    const int32_t upem = Facts(*link).unitsPerEm;
    ruskade::Encoding* encoding = FontEncoding(*link);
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
    // The font-library calls about one glyph (a glyph context, the metrics, the path and every one of
    // its elements, some forty calls) run under one entry of the lock rather than one entry each:
    // entering it per call would take longer than FreeType takes to load and walk the glyph. No other
    // thread enters the font library meanwhile, as with one entry a call.
    win32::CriticalSection* section = FontLibrarySection();
    section->Enter();
    struct Leave {
        win32::CriticalSection* section;
        ~Leave() { section->Leave(); }
    } leave{section};
    ctT1FontPointer* link = Link(font);
    ruskade::Font* face = link ? link->font : nullptr;
    if (!face) {
        // Unbound: no glyph context can be made, so the metrics stay zero.
        if (metrics) *metrics = GlyphMetrics{};
        return 0;
    }
    Facts(*link);
    const int32_t upem = link->unitsPerEm;
    const bool turned =
        (font.style & kStyleVertical) != 0 && IsRotatedInVertical(code, uint32_t(link->writingScript), true);
    if (!metrics) return 0;
    // One glyph context serves the metrics and the path (the same encoding, matrix and turn).
    const Context context(face, FontEncoding(*link), kIdentity, turned);
    if (!context.get()) {
        *metrics = GlyphMetrics{};
        return 0;
    }
    const uint32_t glyph = MapCode(context.get(), code);
    *metrics = MeasureGlyph(*link, context.get(), glyph, code, turned);
    // The steps of this thread's last path, their storage kept for the next glyph.
    static thread_local std::vector<PathStep> steps;
    steps.clear();
    size_t length = 0;
    if (!ReadPath(*link, code, glyph, turned, steps, length)) return 0;
    if (turned) {
        int32_t em[4] = {};
        ReadFixed(face, "embox", em);
        const PointD centre = TurnCentre(em, upem);
        const Outline centred =
            BuildOutline(steps, [&](int32_t x, int32_t y) { return VerticalPoint(x, y, upem, centre, {}); });
        const OutlineBox box = OutlineBounds(centred);
        const PointD moved = TurnDisplacement(code, em, upem, box.minY, box.maxY);
        return EmitOutline(
            steps, length, [&](int32_t x, int32_t y) { return VerticalPoint(x, y, upem, centre, moved); },
            size, buffer);
    }
    return EmitOutline(
        steps, length,
        [upem](int32_t x, int32_t y) {
            return OutlinePoint{EmTo16_16Units(x, upem),
                                y == INT32_MIN ? RoundTo16_16(-F(y) * upem) : EmTo16_16Units(-y, upem)};
        },
        size, buffer);
}

int32_t FontTypeT1::GetKerning(FontHandle& font, uint32_t left, uint32_t right) {
    ctT1FontPointer* link = Link(font);
    if (!link) return 0;
    ruskade::Font* face = link->font;
    const uint8_t bytes[4] = {uint8_t(left & 0xFF), uint8_t((left >> 8) & 0xFF), uint8_t(right & 0xFF),
                              uint8_t((right >> 8) & 0xFF)};
    ruskade::Encoding* encoding = FontEncoding(*link);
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
    return TruncToInt32(F(kerning) * Facts(*link).unitsPerEm);
}

std::unique_ptr<FontTypeInterface> MakeFontTypeT1() {
    return std::make_unique<FontTypeT1>();
}

} // namespace tirrel
