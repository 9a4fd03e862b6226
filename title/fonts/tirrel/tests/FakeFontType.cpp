// The scripted technology handler of the font engine's tests.
#include "title/fonts/tirrel/tests/FakeFontType.h"

#include <cstring>

#include "title/fonts/tirrel/FontCatalog.h"
#include "title/fonts/tirrel/OpenFonts.h"

namespace tirrel_test {

int32_t FakeFontType::EnumerateFonts(tirrel::FontCatalog& catalog, int32_t /*option*/) {
    ++calls[0];
    int32_t index = 0;
    for (const ScriptedFace& face : faces_) {
        // As the handler over the font library builds a description.
        tirrel::FontDescription description;
        description.Initialise();
        description.set(tirrel::description::kBold, face.bold ? 1 : 0);
        description.set(tirrel::description::kItalic, face.italic ? 1 : 0);
        description.set(tirrel::description::kVerticalCompanion, 0);
        description.set(tirrel::description::kTechnology, face.technology);
        description.SetFamilyName(face.family);
        description.SetStyleName(face.style);
        description.SetFullName(face.fullName);
        tirrel::reference::WriteLong(description.reference(), static_cast<uint16_t>(face.technology),
                                     face.italic ? 6 : 7, 400,
                                     face.referenceName.empty() ? face.fullName : face.referenceName);
        description.set(tirrel::description::kKey, static_cast<uint32_t>(++index));
        catalog.AddFace(description);
    }
    return index;
}

void FakeFontType::Attach(tirrel::FontCatalog& /*catalog*/, int32_t option, int32_t reserved) {
    ++calls[1];
    attachOption = option;
    attachReserved = reserved;
}

bool FakeFontType::GetCharMetrics(tirrel::FontHandle& /*font*/, uint32_t code, tirrel::CharMetrics& out) {
    ++calls[2];
    if (failing.count(code) != 0) {
        out = {-1, -1, -1, -1, -1, -1}; // a handler may leave its out record half-written when it fails
        return false;
    }
    out = {static_cast<int16_t>(code & 0xFF), 40, 7, 1, static_cast<int16_t>(code / 2), 0};
    return true;
}

void FakeFontType::GetFontMetrics(tirrel::FontHandle& font, tirrel::FontLineMetrics& out) {
    ++calls[3];
    out = tirrel::LineMetricsFromBlock(font.metrics);
}

tirrel::FontHandle* FakeFontType::OpenFont(tirrel::FontCatalog& catalog, const uint8_t* reference,
                                           int32_t /*size*/, uint32_t style) {
    ++calls[4];
    std::unique_ptr<tirrel::FontHandle> handle =
        tirrel::NewFontHandle(&catalog, reference, style, std::make_unique<tirrel::FontPointer>());
    if (tirrel::FontHandle* cached = tirrel::TakeCachedFont(handle)) return cached;
    ++binds;
    handle->metrics.ascent = 0x1FFFF;
    handle->metrics.descent = 400;
    handle->metrics.height = 2400;
    handle->metrics.averageWidth = 1000;
    handle->metrics.lastChar = 255;
    return tirrel::AdoptOpenFont(std::move(handle), this);
}

void FakeFontType::ReleaseFont(tirrel::FontCatalog* /*catalog*/, tirrel::FontHandle& font) {
    ++calls[5];
    tirrel::ReleaseFontReference(font);
}

int32_t FakeFontType::GetStringGlyphs(tirrel::FontHandle& /*font*/, const char16_t* text, int32_t count,
                                      tirrel::GlyphRun& run) {
    ++calls[6];
    int32_t total = 0;
    for (int32_t i = 0; i < count; ++i) {
        run.codes[size_t(i)] = static_cast<uint16_t>(text[i] - 29);
        run.advances[size_t(i)] = 10;
        total += 10;
        run.positions[size_t(i)] = total;
        run.indices[size_t(i)] = i;
    }
    run.count = count;
    return total;
}

int32_t FakeFontType::GetGlyphOutline(tirrel::FontCatalog* /*catalog*/, tirrel::FontHandle& /*font*/,
                                      uint32_t code, int32_t unused, tirrel::GlyphMetrics* metrics,
                                      int32_t size, uint8_t* buffer, int32_t unused2) {
    ++calls[7];
    outlineCode = code;
    outlineUnused = unused;
    outlineSize = size;
    outlineBuffer = buffer;
    outlineUnused2 = unused2;
    if (metrics == nullptr) return 0;
    *metrics = {static_cast<int32_t>(code), 20, -3, 15, 9, 0};
    constexpr int32_t kLength = 28; // a contour header and one line segment of one point
    if (buffer == nullptr || size == 0) return kLength;
    if (size < kLength) return 0;
    std::memset(buffer, 0, kLength);
    buffer[0] = kLength;
    buffer[4] = 24;
    buffer[16] = 1;
    buffer[18] = 1;
    return kLength;
}

int32_t FakeFontType::GetKerning(tirrel::FontHandle& font, uint32_t left, uint32_t right) {
    ++calls[8];
    return FontTypeInterface::GetKerning(font, left, right);
}

void FakeFontType::Shutdown(tirrel::FontCatalog& /*catalog*/) {
    ++calls[10];
}

bool FakeFontType::FindSubstitute(tirrel::FontCatalog& /*catalog*/, const char16_t* /*family*/,
                                  char16_t* out) {
    ++calls[11];
    if (substitute.empty()) return false;
    std::copy(substitute.begin(), substitute.end(), out);
    out[substitute.size()] = 0;
    return true;
}

} // namespace tirrel_test
