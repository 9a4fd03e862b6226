// DejaVu Sans text in layouts of the title document library, for the benchmarks that measure text as
// users load it (a real face, not the module's first font, which need not be DejaVu): a description of
// the face, and a box chain made through the ordinals.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "title/document/Restrel.h"
#include "title/document/model/Fonts.h"
#include "title/document/model/TableRecords.h"

namespace benchdejavu {

// A new description of DejaVu Sans, as wide as it is high; exits when the face is not among the
// module's fonts (the library started over the test faces first).
inline uint32_t DejaVuDescription(LDLayout layout, double size) {
    uint8_t info[restrel::kFontPartSize] = {};
    for (int32_t i = 1, n = LDGetFontCount(); i <= n; ++i) {
        if (!LDGetFontInfo(i, info)) continue;
        std::u16string family;
        for (size_t k = 0; k < 32 && (info[136 + 2 * k] | info[137 + 2 * k]); ++k)
            family.push_back(char16_t(info[136 + 2 * k] | info[137 + 2 * k] << 8));
        if (family != u"DejaVu Sans") continue;
        const uint32_t td = restrel::CreateTextDescription(layout, 0);
        restrel::TextDescriptionRecord* d = layout->tables.textDescriptions.Find(td);
        d->fontKey = restrel::FontNumberOfIndex(*layout, i - 1);
        d->txWidth = d->txHeight = size;
        return td;
    }
    std::fprintf(stderr, "DejaVu Sans is not among the module's fonts\n");
    std::exit(1);
}

// A box chain at (x, y) of the size, fixed or growing, made and set as the chain editor sets it; its id.
inline uint16_t MakeBoxChain(LDLayout layout, double x, double y, double width, double height, bool grows) {
    const uint16_t id = LDCreateObject(layout, 0, x, y, 100);
    restrel::ChainProperty properties{};
    properties.version = restrel::kChainPropertyVersion;
    const int32_t key = LDGetChainKey(layout, id);
    LDGetChainProperties(layout, key, &properties);
    properties.Position[0] = x;
    properties.Position[1] = y;
    properties.Size[0] = width;
    properties.Size[1] = height;
    properties.boxCanGrow = grows ? 1 : 0;
    properties.boxGiven = 1;
    LDSetChainProperties(layout, key, &properties);
    return id;
}

} // namespace benchdejavu
