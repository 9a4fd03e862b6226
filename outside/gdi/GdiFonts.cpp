// Logical fonts of the GDI stand-in: the font table, selection into dcs and text metrics from the
// matched face's own metrics.
#include "outside/gdi/GdiFonts.h"

#include "outside/gdi/DcTable.h"
#include "outside/gdi/Fail.h"
#include "outside/gdi/FontFiles.h"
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

namespace gdi {
namespace {

constexpr double kDefaultEmPixels = 16;

struct Font {
    std::string faceName;
    TextMetricA metrics;
    bool stock = false;
};

int32_t Up(double value) {
    return static_cast<int32_t>(std::ceil(value));
}

// The font of a record, or null when the configuration matches no face.
std::shared_ptr<Font> MakeFont(const LogFontA& request) {
    const std::string wanted(request.faceName, strnlen(request.faceName, sizeof request.faceName));
    fonts::InstalledFace face;
    if (!fonts::MatchFace(wanted, request.weight, request.italic != 0, &face)) return nullptr;
    auto font = std::make_shared<Font>();
    font->faceName = face.families.empty() ? std::string() : face.families.front();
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
    std::lock_guard guard(fonts::FontLock());
    FT_Face ft = fonts::OpenFace(face.file, face.index);
    if (!ft) return font; // listed but unreadable: a face name without metrics
    const double ascender = ft->ascender, descender = -double(ft->descender);
    double em = kDefaultEmPixels;
    if (request.height < 0) em = -double(request.height);
    if (request.height > 0 && ascender + descender > 0)
        em = request.height * double(ft->units_per_EM) / (ascender + descender);
    const double scale = em / ft->units_per_EM;
    metrics.ascent = Up(ascender * scale);
    metrics.descent = Up(descender * scale);
    metrics.height = metrics.ascent + metrics.descent;
    metrics.internalLeading = metrics.height - static_cast<int32_t>(std::lround(em));
    if (metrics.internalLeading < 0) metrics.internalLeading = 0;
    FT_Fixed advance = 0;
    if (FT_Get_Advance(ft, FT_Get_Char_Index(ft, 'x'), FT_LOAD_NO_SCALE, &advance) == 0)
        metrics.aveCharWidth = static_cast<int32_t>(std::lround(advance * scale));
    metrics.maxCharWidth = Up(ft->max_advance_width * scale);
    if ((ft->face_flags & FT_FACE_FLAG_FIXED_WIDTH) == 0) metrics.pitchAndFamily |= 1; // variable pitch
    if ((ft->face_flags & FT_FACE_FLAG_SCALABLE) != 0) metrics.pitchAndFamily |= 4;    // outline face
    return font;
}

class FontTable {
public:
    uintptr_t Add(std::shared_ptr<Font> font) {
        std::lock_guard lock(mutex_);
        const uintptr_t id = next_++;
        fonts_.emplace(id, std::move(font));
        return id;
    }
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
        const uintptr_t stock = StockId();
        std::lock_guard lock(mutex_);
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

private:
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
    std::once_flag stockOnce_;
    uintptr_t stockId_ = 0;
    uintptr_t next_ = uintptr_t{1} << 30; // apart from the ids of bitmaps and dcs
    std::unordered_map<uintptr_t, std::shared_ptr<Font>> fonts_, kept_;
    std::unordered_map<uintptr_t, uintptr_t> selected_;
};

FontTable& Fonts() {
    static FontTable table;
    return table;
}

uintptr_t FontId(const void* handle) {
    return reinterpret_cast<uintptr_t>(handle);
}

} // namespace

void PackLogFont(const LogFontA& font, uint8_t* out) {
    const int32_t words[] = {font.height, font.width, font.escapement, font.orientation, font.weight};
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
    return reinterpret_cast<HFONT>(Fonts().Add(std::move(made)));
}

HFONT SelectObject(HDC dc, HFONT font) {
    if (!detail::IsMemoryDc(dc) || !Fonts().Known(FontId(font)))
        return Fail<HFONT>(win32::kErrorInvalidHandle, nullptr);
    return reinterpret_cast<HFONT>(Fonts().Select(FontId(dc), FontId(font)));
}

bool DeleteObject(HFONT font) {
    Fonts().Keep(FontId(font));
    if (!Fonts().Remove(FontId(font))) return Fail(win32::kErrorInvalidHandle, false);
    return true;
}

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

} // namespace gdi
