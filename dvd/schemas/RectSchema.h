// The rectangle record: a node with four integer edges, and its editor RectEditor.
#pragma once

#include <cstdint>

#include "dvd/platform/base/geometry/Rectangles.h"
#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/GeometryKeys.h"

namespace Geometry {

// "Rect" nodes (keys Bottom, Left, Right, Top; signed 32-bit, default 0). No children; no prototype is
// registered, so the class's factory answers null for every path.
class RectEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    RectEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit RectEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    int32_t GetBottom() const { return GetField<StdFieldEditor<int32_t>>(RectKeys::Bottom); }
    void SetBottom(int32_t v) { SetField<StdFieldEditor<int32_t>>(RectKeys::Bottom, v); }
    int32_t GetLeft() const { return GetField<StdFieldEditor<int32_t>>(RectKeys::Left); }
    void SetLeft(int32_t v) { SetField<StdFieldEditor<int32_t>>(RectKeys::Left, v); }
    int32_t GetRight() const { return GetField<StdFieldEditor<int32_t>>(RectKeys::Right); }
    void SetRight(int32_t v) { SetField<StdFieldEditor<int32_t>>(RectKeys::Right, v); }
    int32_t GetTop() const { return GetField<StdFieldEditor<int32_t>>(RectKeys::Top); }
    void SetTop(int32_t v) { SetField<StdFieldEditor<int32_t>>(RectKeys::Top, v); }

    // Writes Left, Top, Right = left + width and Bottom = top + height, in that order, each its own
    // change. A negative width or height is stored as it is (Right below Left).
    void SetRect(const PixelRect& rect);
    // The rectangle from the stored edges: width and height raised to 0 when negative.
    PixelRect GetRect() const;
};

} // namespace Geometry

// The hand-written rectangle editor (outside the namespace, as its callers name it).
class RectEditor : public Geometry::RectEditorBase {
public:
    using Geometry::RectEditorBase::RectEditorBase;
    EditorBase* Clone() const override { return new RectEditor(*this); }
};
