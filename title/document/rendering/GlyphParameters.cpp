// The glyph parameter objects.
#include "title/document/rendering/GlyphParameters.h"

#include <algorithm>
#include <cmath>

namespace restrel {

GlyphCallbackStruct::~GlyphCallbackStruct() = default;

UnderlineGlyphParameters::UnderlineGlyphParameters(LayoutRecord* owner, double lineLength, double textHeight)
    : GlyphCallbackStruct(owner), length(lineLength), height(textHeight) {
    const double thickness = height * 0.05;
    double u;
    if (std::ceil(thickness) > kOutlineCoordinateLimit || std::ceil(length) > kOutlineCoordinateLimit) {
        const double r = std::min(kOutlineCoordinateLimit / std::ceil(thickness),
                                  kOutlineCoordinateLimit / std::ceil(length));
        u = std::floor(r * height + 0.00001);
    } else {
        u = std::ceil(height - 0.00001);
    }
    // A size or length read from a file may be NaN or huge: such an underline gets no units rather
    // than an undefined conversion.
    units = std::isfinite(u) && u > 0.0 ? int32_t(std::min(u, 2147483647.0)) : 0;
    scale = height > 0.00001 && std::isfinite(height) ? units / height : 0.0;
}

} // namespace restrel
