// The rectangle record's descriptor and its conversions to and from PixelRect.
#include "dvd/schemas/RectSchema.h"

namespace Geometry {

constinit const SchemaClass RectEditorBase::kSchema{"Geometry::RectEditorBase", &RectKeys::kGroup, nullptr,
                                                    nullptr};

void RectEditorBase::SetRect(const PixelRect& rect) {
    // The sums wrap like the stored 32-bit fields rather than overflowing a signed int.
    const auto right =
        static_cast<int32_t>(static_cast<uint32_t>(rect.left) + static_cast<uint32_t>(rect.width));
    const auto bottom =
        static_cast<int32_t>(static_cast<uint32_t>(rect.top) + static_cast<uint32_t>(rect.height));
    SetLeft(rect.left);
    SetTop(rect.top);
    SetRight(right);
    SetBottom(bottom);
}

PixelRect RectEditorBase::GetRect() const {
    const int32_t bottom = GetBottom();
    const int32_t right = GetRight();
    const int32_t top = GetTop();
    const int32_t left = GetLeft();
    return PixelRect::FromEdges(left, top, right, bottom);
}

} // namespace Geometry
