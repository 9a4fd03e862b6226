// The exports' common set-up of composition: the rows a field selection takes, the first row of each
// image, and the row operation the formats and the alignment ask for.
#include "video/bitmap/Compose.h"

#include <utility>

#include "video/bitmap/ComposeRows.h"
#include "video/bitmap/Image.h"
#include "video/bitmap/Kernels.h"

namespace zephrel {

namespace {

// Rows of the field selection: from row flags bit 0, every row or every second one.
struct RowSelection {
    int32_t start = 0;
    int32_t step = 1;
    int32_t rows = 0;
};

RowSelection SelectRows(const bmp_image* destination, int32_t flags) {
    RowSelection selection;
    selection.start = flags & 1;
    selection.step = (flags & 2) != 0 ? 2 : 1;
    const int32_t rows = (destination->height - selection.start + selection.step - 1) >> (selection.step - 1);
    selection.rows = rows > 0 ? rows : 0;
    return selection;
}

RowPlane PlaneOf(const bmp_image* image, const RowSelection& selection) {
    return {PixelAddress(image, 0, selection.start), intptr_t(image->stride) * selection.step};
}

bool Aligned(const bmp_image* image) {
    return reinterpret_cast<uintptr_t>(image->pixels) % 16 == 0 && image->stride % 16 == 0;
}

int32_t RoundUp(int32_t value, int32_t multiple) {
    return (value + multiple - 1) / multiple * multiple;
}

const bmp_image* KeyOf(uintptr_t keyOrWeight) {
    return reinterpret_cast<const bmp_image*>(keyOrWeight);
}

// Pixels (bytes for the constant-weight operations) an operation processes per row.
int32_t CountOf(int op, const bmp_image* destination) {
    switch (op) {
    case kComposeRgbqKey8:
        return RoundUp(destination->width, 2);
    case kComposeYuy2Key16:
    case kComposeYuy2Key8:
        return RoundUp(destination->width, 4);
    case kComposeYuy2Key16Aligned:
    case kComposeYuy2Key8Aligned:
        return RoundUp(destination->width, 8);
    case kComposeBytesWeight:
        return RoundUp(destination->stride, 4);
    case kComposeBytesWeightAligned:
        return destination->stride;
    default:
        return destination->width;
    }
}

void Run(int op, const ComposeRows& rows) {
    if (rows.rows > 0 && rows.count > 0) ComposeKernel(op)(rows);
}

} // namespace

int ComposeChoice(const bmp_image* destination, const bmp_image* first, const bmp_image* second,
                  uintptr_t keyOrWeight, int32_t flags) {
    const bool imagesAligned = Aligned(destination) && Aligned(first) && Aligned(second);
    if ((flags & kComposeConstantWeight) != 0)
        return imagesAligned ? kComposeBytesWeightAligned : kComposeBytesWeight;
    const bmp_image* key = KeyOf(keyOrWeight);
    const bool key8 = key->format == kFormatWeight8;
    if (destination->format == kFormatRgbq) return key8 ? kComposeRgbqKey8 : kComposeRgbqKey16;
    if (destination->format != kFormatYuy2) return -1;
    // An 8-bit key is read without alignment; a 16-bit one must be aligned too.
    if (key8) return imagesAligned ? kComposeYuy2Key8Aligned : kComposeYuy2Key8;
    return imagesAligned && Aligned(key) ? kComposeYuy2Key16Aligned : kComposeYuy2Key16;
}

int ComposeColourChoice(const bmp_image* destination, const bmp_image* key2) {
    if (destination->format == kFormatRgbq)
        return key2 != nullptr ? kComposeColorRgbqTwoKeys : kComposeColorRgbqKey;
    if (destination->format == kFormatYuy2)
        return key2 != nullptr ? kComposeColorYuy2TwoKeys : kComposeColorYuy2Key;
    return -1;
}

namespace {

// The images an operation touches, located for the field selection; null images stay all zero.
struct Images {
    bmp_image *destination, *first, *second, *key1, *key2;
};

ComposeRows Locate(int op, const Images& images, int32_t flags) {
    const RowSelection selection = SelectRows(images.destination, flags);
    ComposeRows rows;
    rows.count = CountOf(op, images.destination);
    rows.rows = selection.rows;
    const std::pair<RowPlane*, const bmp_image*> planes[] = {{&rows.destination, images.destination},
                                                             {&rows.first, images.first},
                                                             {&rows.second, images.second},
                                                             {&rows.key1, images.key1},
                                                             {&rows.key2, images.key2}};
    for (const auto& [plane, image] : planes)
        if (image != nullptr) *plane = PlaneOf(image, selection);
    return rows;
}

} // namespace

void Compose(bmp_image* destination, bmp_image* first, bmp_image* second, uintptr_t keyOrWeight,
             int32_t flags) {
    const int op = ComposeChoice(destination, first, second, keyOrWeight, flags);
    if (op < 0) return;
    const bool constant = (flags & kComposeConstantWeight) != 0;
    bmp_image* key = constant ? nullptr : reinterpret_cast<bmp_image*>(keyOrWeight);
    ComposeRows rows = Locate(op, {destination, first, second, key, nullptr}, flags);
    if (constant) {
        const int32_t weight = int32_t(keyOrWeight);
        rows.weight1 = kFullWeight16 - weight;
        rows.weight2 = weight;
    }
    Run(op, rows);
}

void ComposeColour(bmp_image* destination, bmp_image* image, bmp_image* second, bmp_image* key1,
                   bmp_image* key2, uint32_t colour, int32_t flags) {
    const int op = ComposeColourChoice(destination, key2);
    if (op < 0) return;
    // Without a second key the second image is not looked at.
    ComposeRows rows =
        Locate(op, {destination, image, key2 != nullptr ? second : nullptr, key1, key2}, flags);
    rows.colour = colour;
    Run(op, rows);
}

} // namespace zephrel
