// A scripted font technology handler for the font engine's tests and benchmarks: reports the faces it
// is given, opens any name, answers metrics, glyphs and outlines from simple rules, and counts the
// calls of every slot.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "title/fonts/tirrel/FontTypeInterface.h"

namespace tirrel_test {

struct ScriptedFace {
    ScriptedFace(std::u16string familyName, std::u16string styleName, std::u16string full,
                 bool isBold = false, bool isItalic = false, uint32_t tech = 6,
                 std::u16string referenced = {})
        : family(std::move(familyName)), style(std::move(styleName)), fullName(std::move(full)), bold(isBold),
          italic(isItalic), technology(tech), referenceName(std::move(referenced)) {}
    std::u16string family, style, fullName;
    bool bold = false, italic = false;
    uint32_t technology = 6;
    // The name the face's stored reference carries; empty: the full name.
    std::u16string referenceName;
};

// Counts of calls by slot (0 to 11, as the interface numbers them).
using SlotCounts = std::array<int32_t, 12>;

class FakeFontType final : public tirrel::FontTypeInterface {
public:
    explicit FakeFontType(std::vector<ScriptedFace> faces) : faces_(std::move(faces)) { ++live_; }
    ~FakeFontType() override { --live_; }

    int32_t EnumerateFonts(tirrel::FontCatalog& catalog, int32_t option) override;
    void Attach(tirrel::FontCatalog& catalog, int32_t option, int32_t reserved) override;
    // Metrics (first row = low byte of the code, advance = code / 2); fails for the codes in failing,
    // scribbling over out.
    bool GetCharMetrics(tirrel::FontHandle& font, uint32_t code, tirrel::CharMetrics& out) override;
    void GetFontMetrics(tirrel::FontHandle& font, tirrel::FontLineMetrics& out) override;
    // Opens any name through the open-font cache; the metric block's ascent is 0x1FFFF, height 2400.
    tirrel::FontHandle* OpenFont(tirrel::FontCatalog& catalog, const uint8_t* reference, int32_t size,
                                 uint32_t style) override;
    void ReleaseFont(tirrel::FontCatalog* catalog, tirrel::FontHandle& font) override;
    // Glyph code = character - 29, advance 10 each.
    int32_t GetStringGlyphs(tirrel::FontHandle& font, const char16_t* text, int32_t count,
                            tirrel::GlyphRun& run) override;
    // A 28-byte outline of one straight segment; its metrics carry the code as width.
    int32_t GetGlyphOutline(tirrel::FontCatalog* catalog, tirrel::FontHandle& font, uint32_t code,
                            int32_t unused, tirrel::GlyphMetrics* metrics, int32_t size, uint8_t* buffer,
                            int32_t unused2) override;
    int32_t GetKerning(tirrel::FontHandle& font, uint32_t left, uint32_t right) override;
    void Shutdown(tirrel::FontCatalog& catalog) override;
    bool FindSubstitute(tirrel::FontCatalog& catalog, const char16_t* family, char16_t* out) override;

    SlotCounts calls{};
    std::set<uint32_t> failing;
    std::u16string substitute; // empty: FindSubstitute finds none
    int32_t attachOption = -1, attachReserved = -1;
    int32_t binds = 0; // fonts opened afresh (not from the cache)
    // The last arguments of GetGlyphOutline.
    uint32_t outlineCode = 0;
    int32_t outlineUnused = 0, outlineSize = 0, outlineUnused2 = 0;
    const uint8_t* outlineBuffer = nullptr;

    static int32_t live() { return live_; }

private:
    std::vector<ScriptedFace> faces_;
    static inline int32_t live_ = 0;
};

} // namespace tirrel_test
