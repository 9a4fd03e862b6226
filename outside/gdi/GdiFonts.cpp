// Logical fonts of the GDI stand-in: the font table, selection into dcs and text metrics from the
// matched face's own metrics.
#include "outside/gdi/GdiFonts.h"

#include "outside/gdi/DcTable.h"
#include "outside/gdi/Fail.h"
#include "outside/gdi/FontFiles.h"
#include "outside/gdi/PixelValues.h"
#include "outside/gdi/Raster.h"
#include "outside/win32/CodePages.h"
#include "outside/win32/LastError.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace gdi {
namespace {

// Matches requested logical fonts to installed faces, keeps them in a process-wide table under
// numeric handles, and measures and draws ANSI text with FreeType. MakeFont turns a request into a
// Font with finished metrics; FontTable stores it and remembers which font each dc has selected.
// Text calls fetch the dc's font, turn bytes into code points by its character set, then size the
// face and advance or render glyph by glyph. FreeType faces are used only while FontLock is held,
// whereas the table has its own mutex. This constant is the em size when a request gives no usable
// height.
constexpr double kDefaultEmPixels = 16;

// A matched font with its metrics worked out. Everything, the stock flag included, is set before
// the font enters the table and not changed afterwards, so callers can read a shared_ptr copy
// without holding the table's mutex.
struct Font {
    std::string faceName;
    TextMetricA metrics;
    bool stock = false;
    std::string file; // the matched face; empty when FreeType could not read it
    int32_t index = 0;
    double em = kDefaultEmPixels; // pixels per em
    bool syntheticBold = false;   // bold asked of a regular face: drawn twice, a pixel apart
};

// Rounds up so that a partly covered pixel row still counts in the cell: 14.48 becomes 15.
int32_t Up(double value) {
    return static_cast<int32_t>(std::ceil(value));
}

// The font of a record, or null when the configuration matches no face.
std::shared_ptr<Font> MakeFont(const LogFontA& request) {
    // The name may fill the whole array without a terminating zero, hence the bounded length.
    std::string wanted(request.faceName, strnlen(request.faceName, sizeof request.faceName));
    // A leading @ asks for the vertical form of a face. It is taken off for matching and put back
    // in front of the family name that was found.
    const bool vertical = !wanted.empty() && wanted.front() == '@';
    if (vertical) wanted.erase(0, 1);
    fonts::InstalledFace face;
    if (!fonts::MatchFace(wanted, request.weight, request.italic != 0, &face)) return nullptr;
    auto font = std::make_shared<Font>();
    font->faceName = (vertical ? "@" : "") + (face.families.empty() ? std::string() : face.families.front());
    if (font->faceName.size() > 31) font->faceName.resize(31);
    TextMetricA& metrics = font->metrics;
    metrics.weight = fonts::LogFontWeight(face.weight);
    metrics.italic = face.slant != 0 ? 1 : 0;
    metrics.underlined = request.underline;
    metrics.struckOut = request.strikeOut;
    metrics.charSet = fonts::CharacterSet(face);
    metrics.firstChar = 32;
    metrics.lastChar = 255;
    metrics.defaultChar = 31;
    metrics.breakChar = 32;
    metrics.digitizedAspectX = metrics.digitizedAspectY = 96;
    // Held until return, because the face is read right down to the last metric.
    std::lock_guard guard(fonts::FontLock());
    FT_Face ft = fonts::OpenFace(face.file, face.index);
    if (!ft) return font; // listed but unreadable: a face name without metrics
    // Set only once the face has opened. An empty file name is what later tells SizedFace that
    // there is nothing to draw with.
    font->file = face.file;
    font->index = face.index;
    font->syntheticBold = face.embolden;
    if (font->syntheticBold) {
        // The second, shifted drawing makes a line one pixel wider. The weight taken from the
        // regular face is replaced too, so that callers see a bold font.
        metrics.overhang = 1;
        metrics.weight = 700;
    }
    // FreeType gives the descender as a negative number below the baseline; it is negated so that
    // both distances add up to the cell height in font units.
    const double ascender = ft->ascender, descender = -double(ft->descender);
    double em = kDefaultEmPixels;
    // A negative height is the em size itself, a positive one the height of the whole cell. With
    // 2048 units per em, ascender 1854 and descender -434, height -16 gives em 16, while height 16
    // gives 16 * 2048 / 2288, about 14.3.
    if (request.height < 0) em = -double(request.height);
    if (request.height > 0 && ascender + descender > 0)
        em = request.height * double(ft->units_per_EM) / (ascender + descender);
    font->em = em;
    // Pixels per font unit. In the example with em 16 the ascent is 14.48, rounded up to 15, the
    // descent 3.39, rounded up to 4, so the height is 19 and the internal leading 19 - 16 = 3.
    const double scale = em / ft->units_per_EM;
    metrics.ascent = Up(ascender * scale);
    metrics.descent = Up(descender * scale);
    metrics.height = metrics.ascent + metrics.descent;
    metrics.internalLeading = metrics.height - static_cast<int32_t>(std::lround(em));
    if (metrics.internalLeading < 0) metrics.internalLeading = 0;
    // FT_LOAD_NO_SCALE gives the advance in font units, so it does not depend on whatever size the
    // face was last set to. The letter x stands for the average character.
    FT_Fixed advance = 0;
    if (FT_Get_Advance(ft, FT_Get_Char_Index(ft, 'x'), FT_LOAD_NO_SCALE, &advance) == 0)
        metrics.aveCharWidth = static_cast<int32_t>(std::lround(advance * scale));
    metrics.maxCharWidth = Up(ft->max_advance_width * scale);
    if ((ft->face_flags & FT_FACE_FLAG_FIXED_WIDTH) == 0) metrics.pitchAndFamily |= 1; // variable pitch
    if ((ft->face_flags & FT_FACE_FLAG_SCALABLE) != 0) metrics.pitchAndFamily |= 4;    // outline face
    return font;
}

// Maps font ids to fonts and dcs to the id of their selected font. Each public method takes the
// mutex itself, and the mutex is not recursive, so no method may call another locking one while
// holding it.
class FontTable {
public:
    uintptr_t Add(std::shared_ptr<Font> font) {
        std::lock_guard lock(mutex_);
        const uintptr_t id = next_++;
        fonts_.emplace(id, std::move(font));
        return id;
    }
    // Takes the font out of the live table, after which its id is no longer accepted for
    // selection. Stock fonts and unknown ids are refused.
    bool Remove(uintptr_t id) {
        std::lock_guard lock(mutex_);
        auto found = fonts_.find(id);
        if (found == fonts_.end() || found->second->stock) return false;
        fonts_.erase(found);
        return true;
    }
    bool Known(uintptr_t id) {
        std::lock_guard lock(mutex_);
        return fonts_.count(id) != 0;
    }
    // The previous font of the dc (the stock font when none was selected).
    uintptr_t Select(uintptr_t dc, uintptr_t font) {
        // Must come before the lock: on first use StockId calls Add, which locks the same mutex
        // and would otherwise deadlock.
        const uintptr_t stock = StockId();
        std::lock_guard lock(mutex_);
        // Inserts the stock font only when the dc has no entry yet, so the first selection into a
        // dc answers the stock font as the previous one. The id passed in is not checked here;
        // SelectObject does that first.
        auto [slot, made] = selected_.try_emplace(dc, stock);
        const uintptr_t previous = slot->second;
        slot->second = font;
        return previous;
    }
    // The font selected into the dc (the stock font when none was); a deleted one stays in use.
    std::shared_ptr<Font> Selected(uintptr_t dc) {
        const uintptr_t stock = StockId();
        std::lock_guard lock(mutex_);
        auto slot = selected_.find(dc);
        const uintptr_t id = slot == selected_.end() ? stock : slot->second;
        auto found = fonts_.find(id);
        // Live fonts are looked up first, then those kept after deletion.
        if (found != fonts_.end()) return found->second;
        auto kept = kept_.find(id);
        return kept == kept_.end() ? nullptr : kept->second;
    }
    // Keeps a font that is deleted while selected, so that the dc can go on using it.
    void Keep(uintptr_t id) {
        std::lock_guard lock(mutex_);
        auto found = fonts_.find(id);
        if (found != fonts_.end()) kept_[id] = found->second;
    }

    // The default GUI font: the configuration's default face at 11 pixels per em (8 points at 96
    // dots per inch), made on first use; like the stock font it is never deleted.
    uintptr_t GuiFontId() {
        // The font is made and marked as stock before Add publishes it, so no other thread can
        // find it while it could still be deleted. When no face matches, an empty Font takes its
        // place and the id is valid all the same.
        std::call_once(guiOnce_, [this] {
            LogFontA record;
            record.height = -11;
            record.charSet = kDefaultCharSet;
            std::shared_ptr<Font> gui = MakeFont(record);
            if (!gui) gui = std::make_shared<Font>();
            gui->stock = true;
            guiId_ = Add(std::move(gui));
        });
        return guiId_;
    }

private:
    // Makes the font of a default request once and answers its id. Callers must not hold the
    // mutex.
    uintptr_t StockId() {
        std::call_once(stockOnce_, [this] {
            std::shared_ptr<Font> stock = MakeFont(LogFontA{});
            if (!stock) stock = std::make_shared<Font>();
            stock->stock = true;
            stockId_ = Add(std::move(stock));
        });
        return stockId_;
    }

    std::mutex mutex_;
    std::once_flag stockOnce_, guiOnce_;
    uintptr_t stockId_ = 0, guiId_ = 0;
    uintptr_t next_ = uintptr_t{1} << 30; // apart from the ids of bitmaps and dcs
    std::unordered_map<uintptr_t, std::shared_ptr<Font>> fonts_, kept_;
    std::unordered_map<uintptr_t, uintptr_t> selected_;
};

FontTable& Fonts() {
    static FontTable table;
    return table;
}

// Handles serve here as plain numbers for table keys, for dcs as well as fonts.
uintptr_t FontId(const void* handle) {
    return reinterpret_cast<uintptr_t>(handle);
}

} // namespace

// Writes the record field by field: five 32-bit numbers, eight single bytes from offset 20, then
// the face name from offset 28. out must have room for 28 bytes plus the whole name array.
void PackLogFont(const LogFontA& font, uint8_t* out) {
    const int32_t words[] = {font.height, font.width, font.escapement, font.orientation, font.weight};
    // Shifting gives little-endian bytes on any host. Height -11 is 0xFFFFFFF5 and is written as
    // F5 FF FF FF.
    for (size_t i = 0; i < 5; ++i)
        for (size_t b = 0; b < 4; ++b)
            out[4 * i + b] = static_cast<uint8_t>(static_cast<uint32_t>(words[i]) >> (8 * b));
    const uint8_t bytes[] = {font.italic,       font.underline,     font.strikeOut, font.charSet,
                             font.outPrecision, font.clipPrecision, font.quality,   font.pitchAndFamily};
    std::memcpy(out + 20, bytes, sizeof bytes);
    std::memcpy(out + 28, font.faceName, sizeof font.faceName);
}

HFONT CreateFontIndirectA(const LogFontA* font) {
    if (!font) return Fail<HFONT>(win32::kErrorInvalidParameter, nullptr);
    if (CreationRefused()) return nullptr;
    std::shared_ptr<Font> made = MakeFont(*font);
    if (!made) return Fail<HFONT>(win32::kErrorInvalidParameter, nullptr);
    // The handle is the table id cast to a pointer type. It points at nothing and must not be
    // dereferenced.
    return reinterpret_cast<HFONT>(Fonts().Add(std::move(made)));
}

HFONT GetDefaultGuiFont() {
    return reinterpret_cast<HFONT>(Fonts().GuiFontId());
}

HFONT SelectObject(HDC dc, HFONT font) {
    // Known looks at live fonts only: a deleted font goes on serving the dcs that have it selected
    // but cannot be selected again.
    if (!detail::IsMemoryDc(dc) || !Fonts().Known(FontId(font)))
        return Fail<HFONT>(win32::kErrorInvalidHandle, nullptr);
    return reinterpret_cast<HFONT>(Fonts().Select(FontId(dc), FontId(font)));
}

bool DeleteObject(HFONT font) {
    // Has to come before Remove, which erases the entry that Keep copies from.
    Fonts().Keep(FontId(font));
    if (!Fonts().Remove(FontId(font))) return Fail(win32::kErrorInvalidHandle, false);
    return true;
}

// count includes the terminating zero, the answer does not: with count 5, Arial is cut to Aria and
// the answer is 4.
int32_t GetTextFaceA(HDC dc, int32_t count, char* name) {
    if (!detail::IsMemoryDc(dc) || count < 1 || !name) return Fail(win32::kErrorInvalidParameter, 0);
    std::shared_ptr<Font> font = Fonts().Selected(FontId(dc));
    const std::string face = font ? font->faceName : std::string();
    const size_t copied = std::min(face.size(), size_t(count - 1));
    std::memcpy(name, face.data(), copied);
    name[copied] = 0;
    return static_cast<int32_t>(copied);
}

bool GetTextMetricsA(HDC dc, TextMetricA* metrics) {
    if (!detail::IsMemoryDc(dc) || !metrics) return Fail(win32::kErrorInvalidParameter, false);
    std::shared_ptr<Font> font = Fonts().Selected(FontId(dc));
    if (!font) return Fail(win32::kErrorInvalidHandle, false);
    *metrics = font->metrics;
    return true;
}

// Groups the installed faces by their first family name, then calls proc once for each family and
// accepted character set. The answer is proc's last one, or 1 when nothing was listed.
int32_t EnumFontFamiliesExA(HDC dc, const LogFontA* filter, FontEnumProc proc, intptr_t data, uint32_t) {
    if (!detail::IsMemoryDc(dc) || !filter || !proc) return Fail(win32::kErrorInvalidParameter, 0);
    const std::string wanted(filter->faceName, strnlen(filter->faceName, sizeof filter->faceName));
    struct Listed {
        std::string name;
        // Each family starts with character set 0 and gains the double-byte sets of its faces. A
        // family with set 128 is reported twice under kDefaultCharSet, but once when the filter
        // asks for 128.
        std::vector<uint8_t> sets{0};
        bool trueType = false;
    };
    std::vector<Listed> families;
    for (const fonts::InstalledFace& face : fonts::ListFaces(wanted.empty() ? nullptr : &wanted)) {
        if (face.families.empty()) continue;
        const std::string& name = face.families.front();
        auto found =
            std::find_if(families.begin(), families.end(), [&](const Listed& l) { return l.name == name; });
        if (found == families.end()) found = families.insert(families.end(), Listed{name});
        for (uint8_t set : face.doubleByteSets)
            if (std::find(found->sets.begin(), found->sets.end(), set) == found->sets.end())
                found->sets.push_back(set);
        // Without a dot rfind answers npos, and npos + 1 wraps to 0, so the whole file name is
        // taken as the extension.
        std::string extension = face.file.substr(std::min(face.file.size(), face.file.rfind('.') + 1));
        for (char& c : extension) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        found->trueType = found->trueType || extension == "ttf" || extension == "ttc" || extension == "otf";
    }
    int32_t answer = 1;
    for (const Listed& family : families)
        for (uint8_t set : family.sets) {
            if (filter->charSet != kDefaultCharSet && filter->charSet != set) continue;
            LogFontA font{};
            const size_t length = std::min(family.name.size(), sizeof font.faceName - 1);
            std::memcpy(font.faceName, family.name.data(), length);
            font.charSet = set;
            // Only the character set and the pitch byte are filled in; no face is opened or
            // measured for the listing.
            TextMetricA metrics;
            metrics.charSet = set;
            metrics.pitchAndFamily = family.trueType ? 4 : 0;
            answer = proc(&font, &metrics, family.trueType ? kTrueTypeFontType : 0, data);
            // A zero from proc ends the whole enumeration, not just the current family.
            if (answer == 0) return 0;
        }
    return answer;
}

// CodePoints and the dx loop of DrawTextBytes both take their page from here. They have to agree,
// or the byte pairs would no longer line up with the converted characters.
uint32_t CharSetCodePage(uint8_t charSet) {
    switch (charSet) {
    case 128:
        return 932;
    case 134:
        return 936;
    case 129:
        return 949;
    case 136:
        return 950;
    default:
        return 1252;
    }
}

namespace {

// ANSI bytes as code points, through the code page of the font's character set (bytes it cannot map,
// a lone lead byte at the end included, become '?').
std::vector<uint32_t> CodePoints(const Font& font, const char* text, int32_t count) {
    std::vector<uint32_t> points;
    if (!text || count <= 0) return points;
    const uint32_t page = CharSetCodePage(font.metrics.charSet);
    // One UTF-16 unit per input byte is enough for these code pages; the extra element is spare.
    std::vector<char16_t> units(size_t(count) + 1);
    const int32_t made = win32::MultiByteToWideChar(page, text, count, units.data(), int32_t(units.size()));
    for (int32_t i = 0; i < made; ++i) {
        uint32_t unit = units[size_t(i)];
        // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600. The ++i skips the second half.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < made && units[size_t(i) + 1] >= 0xDC00 &&
            units[size_t(i) + 1] < 0xE000)
            unit = 0x10000 + ((unit - 0xD800) << 10) + (units[size_t(++i)] - 0xDC00);
        points.push_back(unit);
    }
    return points;
}

// The face of a font at its size, or null when it has none; the caller holds FontLock().
FT_Face SizedFace(const Font& font) {
    if (font.file.empty()) return nullptr;
    FT_Face face = fonts::OpenFace(font.file, font.index);
    if (!face) return nullptr;
    // FreeType takes the size in 64ths of a point. At 72 dots per inch a point is a pixel, so em
    // 11 is passed as 704.
    if (FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(font.em * 64)), 72, 72) != 0) return nullptr;
    return face;
}

// Whole-pixel advance of one character, the font's synthetic overhang not counted.
int32_t Advance(FT_Face face, const Font& font, uint32_t point) {
    FT_Fixed advance = 0;
    if (!face || FT_Get_Advance(face, FT_Get_Char_Index(face, point), FT_LOAD_NO_SCALE, &advance) != 0)
        return 0;
    return static_cast<int32_t>(std::lround(double(advance) * font.em / face->units_per_EM));
}

std::shared_ptr<Font> DcFont(HDC dc) {
    if (!detail::IsMemoryDc(dc)) return nullptr;
    return Fonts().Selected(FontId(dc));
}

// The rectangles text may change: the dc's clip region (the whole bitmap without one), cut to an
// optional rectangle.
std::vector<Rect> TextClip(HDC dc, const PixelImage& image, const Rect* cut) {
    std::vector<Rect> clip;
    if (!detail::ClipDeviceRectangles(dc, clip)) clip.push_back(Rect{0, 0, image.width, image.height});
    std::vector<Rect> kept;
    for (Rect r : clip) {
        r.left = std::max(r.left, 0), r.top = std::max(r.top, 0);
        r.right = std::min(r.right, image.width), r.bottom = std::min(r.bottom, image.height);
        if (cut) {
            r.left = std::max(r.left, cut->left), r.top = std::max(r.top, cut->top);
            r.right = std::min(r.right, cut->right), r.bottom = std::min(r.bottom, cut->bottom);
        }
        if (r.left < r.right && r.top < r.bottom) kept.push_back(r);
    }
    return kept;
}

void FillClipped(const detail::PixelValues& pixels, const std::vector<Rect>& clip, const Rect& area,
                 uint32_t value) {
    for (const Rect& r : clip)
        for (int32_t y = std::max(r.top, area.top); y < std::min(r.bottom, area.bottom); ++y)
            for (int32_t x = std::max(r.left, area.left); x < std::min(r.right, area.right); ++x)
                pixels.Write(x, y, value);
}

bool InClip(const std::vector<Rect>& clip, int32_t x, int32_t y) {
    for (const Rect& r : clip)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
}

// Shared body of TextOutA and ExtTextOutA. The order matters: coordinates become device ones
// first, then the opaque rectangle, the text background and the glyphs are painted over each
// other.
bool DrawTextBytes(HDC dc, int32_t x, int32_t y, uint32_t options, const Rect* rect, const char* text,
                   int32_t count, const int32_t* dx) {
    std::shared_ptr<Font> font = DcFont(dc);
    PixelImage image;
    Point origin;
    if (!font || !GetDCImage(dc, image) || !GetWindowOrgEx(dc, &origin))
        return Fail(win32::kErrorInvalidHandle, false);
    if (count < 0 || (count > 0 && !text)) return Fail(win32::kErrorInvalidParameter, false);
    x -= origin.x;
    y -= origin.y;
    // From here on y is the top of the cell. With an ascent of 15, baseline text at y 100 gets top
    // 85, and the baseline computed below is 100 again.
    if (GetTextAlign(dc) == kTaBaseline) y -= font->metrics.ascent;
    Rect moved;
    if (rect) {
        moved = Rect{rect->left - origin.x, rect->top - origin.y, rect->right - origin.x,
                     rect->bottom - origin.y};
        // Points to the shifted copy, so later code sees device coordinates and the caller's
        // rectangle stays unchanged.
        rect = &moved;
    }
    detail::PixelValues pixels(image);
    if (!pixels.Drawable()) return true;
    const std::vector<Rect> all = TextClip(dc, image, nullptr);
    // Background and glyphs are cut to the rectangle only with kEtoClipped; otherwise text may run
    // beyond it, even when the rectangle is filled.
    const std::vector<Rect> clip = TextClip(dc, image, rect && (options & kEtoClipped) ? rect : nullptr);
    const uint32_t background = pixels.FromColour(GetBkColor(dc));
    const uint32_t foreground = pixels.FromColour(GetTextColor(dc));
    if (rect && (options & kEtoOpaque)) FillClipped(pixels, all, *rect, background);
    const std::vector<uint32_t> points = CodePoints(*font, text, count);
    // Held to the end of the function, since the face's size and its glyph slot are used until the
    // last pixel.
    std::lock_guard guard(fonts::FontLock());
    FT_Face face = SizedFace(*font);
    // Where each character starts; dx gives one advance per byte, a double-byte character taking the
    // advances of both its bytes.
    std::vector<int32_t> starts;
    int32_t pen = x;
    const uint32_t page = CharSetCodePage(font->metrics.charSet);
    int32_t byte = 0;
    for (uint32_t point : points) {
        starts.push_back(pen);
        if (dx) {
            // A lead byte at the very end counts as a single byte, which also keeps dx[byte + 1]
            // inside the array. For a pair with advances 7 and 7 the pen moves 14 and byte moves
            // 2.
            const bool pair = byte + 1 < count && win32::IsDBCSLeadByteEx(page, uint8_t(text[byte]));
            pen += dx[byte] + (pair ? dx[byte + 1] : 0);
            byte += pair ? 2 : 1;
        } else {
            pen += Advance(face, *font, point);
        }
    }
    // Needs the final pen position for its width, and must come before the glyphs, which it would
    // otherwise erase.
    if (GetBkMode(dc) == kOpaque && !points.empty())
        FillClipped(pixels, clip, Rect{x, y, pen + font->metrics.overhang, y + font->metrics.height},
                    background);
    // Without a usable face the backgrounds are still painted and the call succeeds.
    if (!face) return true;
    const int32_t baseline = y + font->metrics.ascent;
    for (size_t i = 0; i < points.size(); ++i) {
        // A glyph that fails to load leaves a gap; the later ones keep their places because all
        // starts are already computed.
        if (FT_Load_Glyph(face, FT_Get_Char_Index(face, points[i]), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) !=
            0)
            continue;
        const FT_Bitmap& bits = face->glyph->bitmap;
        if (bits.pixel_mode != FT_PIXEL_MODE_MONO) continue;
        // bitmap_top is the distance from the baseline up to the bitmap's first row: baseline 100
        // and bitmap_top 12 put that row at y 88.
        const int32_t left = starts[i] + face->glyph->bitmap_left, top = baseline - face->glyph->bitmap_top;
        for (uint32_t row = 0; row < bits.rows; ++row) {
            // pitch is signed, so row is made signed before multiplying.
            const uint8_t* line = bits.buffer + std::ptrdiff_t(row) * bits.pitch;
            for (uint32_t column = 0; column < bits.width; ++column) {
                // The highest bit is the leftmost pixel: column 10 is tested in byte 1 with mask
                // 0x20.
                if ((line[column / 8] & (0x80 >> (column % 8))) == 0) continue;
                // Synthetic bold sets each pixel again one to the right, which is the extra pixel
                // that metrics.overhang accounts for.
                for (int32_t extra = 0; extra <= (font->syntheticBold ? 1 : 0); ++extra) {
                    const int32_t px = left + int32_t(column) + extra, py = top + int32_t(row);
                    if (InClip(clip, px, py)) pixels.Write(px, py, foreground);
                }
            }
        }
    }
    return true;
}

} // namespace

bool GetTextExtentPoint32A(HDC dc, const char* text, int32_t count, Size* size) {
    std::shared_ptr<Font> font = DcFont(dc);
    if (!font) return Fail(win32::kErrorInvalidHandle, false);
    if (!size || count < 0 || (count > 0 && !text)) return Fail(win32::kErrorInvalidParameter, false);
    const std::vector<uint32_t> points = CodePoints(*font, text, count);
    std::lock_guard guard(fonts::FontLock());
    FT_Face face = SizedFace(*font);
    int32_t width = 0;
    for (uint32_t point : points) width += Advance(face, *font, point);
    // The overhang counts once for the whole string: three characters of 9 pixels in a synthetic
    // bold font measure 28. Empty text has width 0 but still the font's height.
    size->cx = points.empty() ? 0 : width + font->metrics.overhang;
    size->cy = font->metrics.height;
    return true;
}

// Fills last - first + 1 widths, both ends included, without the overhang. Codes are single bytes,
// so a lead byte is measured as the question mark it converts to.
bool GetCharWidthA(HDC dc, uint32_t first, uint32_t last, int32_t* widths) {
    std::shared_ptr<Font> font = DcFont(dc);
    if (!font) return Fail(win32::kErrorInvalidHandle, false);
    // The limit of 255 also keeps the loop below finite, as its counter cannot wrap around.
    if (!widths || first > last || last > 255) return Fail(win32::kErrorInvalidParameter, false);
    std::lock_guard guard(fonts::FontLock());
    FT_Face face = SizedFace(*font);
    for (uint32_t code = first; code <= last; ++code) {
        const char byte = static_cast<char>(code);
        const std::vector<uint32_t> points = CodePoints(*font, &byte, 1);
        widths[code - first] = points.empty() ? 0 : Advance(face, *font, points.front());
    }
    return true;
}

bool TextOutA(HDC dc, int32_t x, int32_t y, const char* text, int32_t count) {
    return DrawTextBytes(dc, x, y, 0, nullptr, text, count, nullptr);
}

// options take effect only together with rect; dx may be null, in which case the font's own
// advances place the characters.
bool ExtTextOutA(HDC dc, int32_t x, int32_t y, uint32_t options, const Rect* rect, const char* text,
                 int32_t count, const int32_t* dx) {
    return DrawTextBytes(dc, x, y, options, rect, text, count, dx);
}

} // namespace gdi
