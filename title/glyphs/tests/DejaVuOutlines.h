// Test helper: DejaVu Sans opened in the font engine Tirrel at 2048 units per em, and the outline
// callback of the caller's road (the font engine's glyph outline).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "outside/ruskade/tests/TestFontFolder.h"
#include "title/fonts/tirrel/FontEngine.h"
#include "title/fonts/tirrel/FontRecords.h"
#include "title/fonts/tirrel/FontTypeT1.h"
#include "title/glyphs/GlyphRecords.h"

namespace glyphs_test {

struct DejaVuOutlines {
    // False (with the reason reported) when the face cannot be opened.
    bool Open() {
        if (!ruskade_test::InstallTestFontFolder().Ready()) {
            ADD_FAILURE() << "the test faces of scripts/packages.txt are not installed";
            return false;
        }
        previous = tirrel::SetHandlerFactory(tirrel::MakeFontTypeT1);
        catalog = tirrel::FECreateEngine(0, 0);
        if (catalog == nullptr || tirrel::FERebuildFontList(catalog, 0) != 1) return false;
        uint8_t reference[tirrel::kFontReferenceSize] = {};
        tirrel::reference::WriteLong(reference, 5, tirrel::reference::kUprightSlant, 400, u"DejaVuSans");
        font = tirrel::FEOpenFont(catalog, reference, 2048, 0);
        return font != nullptr;
    }
    void Close() {
        if (font) tirrel::FEReleaseFont(catalog, font);
        if (catalog) tirrel::FEDestroyEngine(catalog);
        font = nullptr;
        catalog = nullptr;
        tirrel::SetHandlerFactory(std::move(previous));
    }
    // The outline callback; the context is the DejaVuOutlines.
    static int32_t Outline(void* context, uint16_t code, uint8_t* metrics, int32_t size, uint8_t* buffer,
                           const GRFixedMatrix*) {
        auto* self = static_cast<DejaVuOutlines*>(context);
        return tirrel::FEGetGlyphOutline(self->catalog, self->font, code, 0, metrics, size, buffer, 0);
    }

    tirrel::FontCatalog* catalog = nullptr;
    tirrel::FontHandle* font = nullptr;
    tirrel::HandlerFactory previous;
};

} // namespace glyphs_test
