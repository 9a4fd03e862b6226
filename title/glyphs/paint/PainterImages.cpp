// Soft-shadow and stack-painter mask images from the character's coverage, the casting-id mask, and
// attaching the images the caches found.
#include "title/glyphs/paint/PainterImages.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <vector>

#include "title/glyphs/outline/Bytes.h"
#include "title/glyphs/paint/Painter.h"
#include "title/glyphs/raster/CoverageBlur.h"
#include "title/glyphs/raster/FragmentRenderer.h"

namespace glyphs {

namespace {

// A one-byte image of (w + 2 mx) × (h + 2 my) pixels with those margins, zero-filled; null when the
// margins are not numbers of pixels or the block cannot be had.
std::unique_ptr<CImage> MarginImage(int32_t w, int32_t h, double mx, double my) {
    // The sizes are worked out in doubles so that a huge margin is caught before anything is
    // narrowed to 32 bits. With w = 10 and mx = 3 the image is 16 pixels wide.
    const double wide = double(w) + 2 * mx, high = double(h) + 2 * my;
    // The margin test is written as a negation so that a NaN fails it too; an infinite margin
    // fails one of the size tests.
    if (!(mx >= 0 && my >= 0) || wide > std::numeric_limits<int32_t>::max() ||
        high > std::numeric_limits<int32_t>::max())
        return nullptr;
    try {
        auto image = std::make_unique<CImage>(int32_t(wide), int32_t(high), 1);
        image->marginX = int32_t(mx);
        image->marginY = int32_t(my);
        return image;
    } catch (const std::exception&) {
        return nullptr;
    }
}

// The size told to the shadow includes the margin on both sides: w = 20 with m = 6 gives 32.
void TellShadow(CColorApplicator& shadow, int32_t m, int32_t w, int32_t h) {
    shadow.SetImageMarginX(m);
    shadow.SetImageMarginY(m);
    shadow.SetImageWidth(w + 2 * m);
    shadow.SetImageHeight(h + 2 * m);
}

} // namespace

int32_t SoftShadowMargin(int32_t softness) {
    // Softness 3 gives −7.5, cut to −7, so a margin of 8; softness 0 gives 1, raised to 3. The
    // upper cap keeps the callers' 2 × m inside 32 bits.
    const int64_t m = 1 - int64_t(std::trunc(-2.5 * double(softness)));
    return m < 3 ? 3 : int32_t(std::min<int64_t>(m, std::numeric_limits<int32_t>::max() / 4));
}

CImage* MakeBevelImage(CColorApplicator& painter, CPainter& set, CImage* found, CXyR* renderer, double u) {
    auto* bevel = dynamic_cast<CBevel*>(&painter);
    if (bevel == nullptr || bevel->needsImage == 0) return nullptr;
    // Null is returned for an image that was found, so the caller does not take it for a new one
    // to store.
    if (found != nullptr) {
        painter.AttachImage(found);
        return nullptr;
    }
    if (renderer == nullptr) return nullptr;
    const int32_t w = set.gridWidth, h = set.gridHeight;
    std::unique_ptr<CImage> image;
    try {
        image = std::make_unique<CImage>(w, h, 2);
    } catch (const std::exception&) {
        return nullptr;
    }
    // The size and the shine position are scaled by the same factor, so the two stay comparable;
    // the distance goes to the renderer as it is.
    const double s = bevel->size * u * 4, a = bevel->distance;
    // Bevels always join their spokes round.
    const uint8_t mitred = renderer->mitredJoins;
    renderer->mitredJoins = 0;
    if (bevel->kind == 1) {
        renderer->DrawInnerBevel(image->pixels.data(), s, a);
    } else if (bevel->kind == 2) {
        // The offset ramp's bytes become the heights; the shades stay 0.
        std::vector<uint8_t> plane(size_t(w) * size_t(h), 0);
        renderer->DrawOffsetRamp(plane.data(), s, a, bevel->shine.position * u * 4);
        // Pixel i owns bytes 2i and 2i + 1, so the ramp byte of pixel 3 lands in byte 7.
        for (size_t i = 0; i < plane.size(); ++i) image->pixels[2 * i + 1] = plane[i];
    } else {
        renderer->DrawOuterBevel(image->pixels.data(), s + 2, a);
    }
    // The renderer belongs to the caller, so its own join setting is put back before it draws
    // anything else.
    renderer->mitredJoins = mitred;
    CImage* made = image.release();
    painter.AttachImage(made);
    return made;
}

CImage* MakeSoftShadowImage(CPainter& set, CImage* found) {
    // An empty slot is covered as well, since a dynamic_cast of null gives null.
    auto* shadow = dynamic_cast<CSoftShadow*>(set.slots[kSoftShadowSlot]);
    if (shadow == nullptr || shadow->needsImage == 0) return nullptr;
    const int32_t m = SoftShadowMargin(shadow->softness);
    const int32_t w = set.gridWidth, h = set.gridHeight;
    if (found != nullptr) {
        shadow->AttachImage(found);
        // The margin comes from the present softness, not from the image, so a found image must
        // have been made for the same softness and grid size.
        TellShadow(*shadow, m, w, h);
        return nullptr;
    }
    std::unique_ptr<CImage> image = MarginImage(w, h, m, m);
    if (image == nullptr || set.grid == nullptr) return nullptr;
    // The coverage starts m pixels in from the top and left, which leaves a zero border for the
    // blur to spread into.
    CoverageToPlane(set.grid, w, h, image->pixels.data(), image->width, m, m);
    static_cast<void>(
        GaussianBlur8(image->pixels.data(), image->width, image->height, shadow->softness, shadow->softness));
    CImage* made = image.release();
    shadow->AttachImage(made);
    TellShadow(*shadow, m, w, h);
    return made;
}

CImage* MakeParameterImage(CStackPainter& painter, CPainter& set, int32_t, int32_t block, CImage* found,
                           CXyR* renderer, double u) {
    if (block < 0 || block >= 4) return nullptr;
    // A reference to the painter's own pointer, so the assignments below change what its shaders
    // read.
    CImage*& mask = painter.context.masks[block];
    if (found != nullptr) {
        // Releasing the mask when it is the found image itself would leave the slot pointing at a
        // released image.
        if (mask != found) ReleaseImage(mask);
        mask = found;
        return nullptr;
    }
    if (mask != nullptr || set.grid == nullptr) return nullptr;
    const uint8_t* parameters = painter.parameters[block];
    // The block is little-endian: the kind at byte 0, two doubles at 8 and 16, and for kind 7 a
    // count at 24.
    const int32_t kind = int32_t(byteorder::GetLE32(parameters));
    const double first = GetLEDouble(parameters + 8), second = GetLEDouble(parameters + 16);
    const int32_t w = set.gridWidth, h = set.gridHeight;
    std::unique_ptr<CImage> image;
    if (kind == 5) {
        // A first parameter of 3 gives a margin of 7. A negative or NaN value makes MarginImage
        // return null, and the mask stays empty.
        const double m = std::trunc(2.5 * first);
        image = MarginImage(w, h, m, m);
        if (image != nullptr) BlurCoverageGaussian(*image, set.grid, w, h, first);
    } else if (kind == 7) {
        const int32_t n = int32_t(byteorder::GetLE32(parameters + 24));
        // Each axis has its own margin: a count of 2 and a size of 1.5 give 3.75, rounded up to 4,
        // plus 1, so 5.
        const double mx = std::trunc(std::ceil(n * first * 1.25) + 1);
        const double my = std::trunc(std::ceil(n * second * 1.25) + 1);
        image = MarginImage(w, h, mx, my);
        if (image != nullptr) BlurCoverageBox(*image, set.grid, w, h, first, second, n);
    } else if (renderer != nullptr) {
        CImage* drawn = nullptr;
        renderer->DrawParameterImage(parameters, &drawn, u);
        image.reset(drawn);
    }
    // When nothing was made the mask stays null, so a later call tries again.
    mask = image.release();
    return mask;
}

void MaskCastingIds(uint16_t* grid, int32_t width, int32_t height, uint8_t casting) {
    if (grid == nullptr || casting == 0) return;
    // The casting id repeated over a 32-bit word of eight ids, complemented; a word is two 16-bit units,
    // the low one first.
    const uint32_t v = uint32_t(casting) + 1;
    // Casting 1 gives v = 2, the word 0x22222222 and the mask 0xDDDDDDDD, which clears bit 1 of
    // each four-bit id.
    uint32_t word = v | v << 4;
    word |= word << 8;
    word |= word << 16;
    const uint32_t mask = ~word;
    const auto low = uint16_t(mask), high = uint16_t(mask >> 16);
    // The last two rows are left as they are, and a grid of two rows or fewer is not touched.
    for (int32_t r = 0; r < height - 2; ++r) {
        // A pixel takes four 16-bit units, sixteen ids, so a row has an even number of units and
        // the pairs below never run past its end.
        uint16_t* row = grid + size_t(r) * size_t(width) * 4;
        for (int32_t i = 0; i < 4 * width; i += 2) {
            row[i] &= low;
            row[i + 1] &= high;
        }
    }
}

} // namespace glyphs
