// What a technology handler does where it does not say otherwise.
#include "title/fonts/tirrel/FontTypeInterface.h"

#include "title/fonts/tirrel/OpenFonts.h"

namespace tirrel {

int32_t FontTypeInterface::GetStringGlyphs(FontHandle& /*font*/, const char16_t* /*text*/, int32_t /*count*/,
                                           GlyphRun& /*run*/) {
    return 0;
}

int32_t FontTypeInterface::GetKerning(FontHandle& font, uint32_t left, uint32_t right) {
    auto found = font.kerning.find({left, right});
    return found == font.kerning.end() ? 0 : found->second;
}

FontTypeInterface::~FontTypeInterface() = default;

void FontTypeInterface::Shutdown(FontCatalog& /*catalog*/) {}

bool FontTypeInterface::FindSubstitute(FontCatalog& /*catalog*/, const char16_t* /*family*/,
                                       char16_t* /*out*/) {
    return false;
}

} // namespace tirrel
