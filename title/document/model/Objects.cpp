// The object records' operations with bodies, their copies and the cloning of objects for another
// layout.
#include "title/document/model/Objects.h"

#include "title/document/rendering/ObjectBounds.h"

namespace restrel {

// Written out because the measured layout is held by a unique_ptr, which has to be cloned for the
// copy to own its own. A field added to the class must be added here too, or copies silently get
// its default value. The id, chain key and group are taken over unchanged.
TE_RECORD::TE_RECORD(const TE_RECORD& other)
    : GenericRenderObject(other), rotation(other.rotation), objectLeading(other.objectLeading),
      remeasure(other.remeasure), contentChanged(other.contentChanged), txBase(other.txBase),
      XPos(other.XPos), id(other.id), baseId(other.baseId), group(other.group), chainKey(other.chainKey),
      directionCode(other.directionCode),
      verticalText(other.verticalText), extra{other.extra[0], other.extra[1]}, characters(other.characters),
      enclosingType(other.enclosingType), cursor(other.cursor), size(other.size), offset(other.offset),
      controlPoints(other.controlPoints), Alignment(other.Alignment), anchor(other.anchor),
      replace(other.replace), positionChanged(other.positionChanged), boxes(other.boxes),
      lineLayout(other.lineLayout ? other.lineLayout->Clone() : nullptr),
      textDescriptions(other.textDescriptions), styles(other.styles) {}

TE_RECORD::~TE_RECORD() = default;

// Vertical text that does not follow a spline is turned a quarter turn against its stored angle.
double TE_RECORD::GetRotation() const {
    // A stored angle of 30 reads as -60 here, so code that writes a wanted angle back to the field
    // must first add the 90 for such a line.
    if (enclosingType != kSplineText && verticalText) return rotation - 90.0;
    return rotation;
}

// Spline text is placed by its cursor, every other line by XPos and txBase, so changing the cursor
// of an ordinary line does not move the origin reported here.
Point2 TE_RECORD::GetOrigin() const {
    if (enclosingType == kSplineText) return cursor;
    return Point2{XPos, txBase};
}

Bounds TE_RECORD::GetBounds(LayoutRecord& layout, uint32_t boundFlags) {
    return GetObjectBoundsByKind(layout, *this, boundFlags);
}

Bounds GE_RECORD::GetBounds(LayoutRecord& layout, uint32_t boundFlags) {
    return GetGraphicBoundsByKind(layout, this, boundFlags);
}

std::unique_ptr<GenericRenderObject> CloneObject(LayoutRecord& layout, GenericRenderObject& source) {
    // Called only for its effect on the source, so the returned bounds are dropped; it has to come
    // before the copies below, which would otherwise take over stale cached boxes.
    static_cast<void>(source.GetBounds(layout, 162));
    // The clone still carries the source's id and group number, so a caller that needs different
    // ones must set them itself.
    if (const auto* text = dynamic_cast<const TE_RECORD*>(&source)) return std::make_unique<TE_RECORD>(*text);
    if (const auto* graphic = dynamic_cast<const GE_RECORD*>(&source))
        return std::make_unique<GE_RECORD>(*graphic);
    return nullptr;
}

} // namespace restrel
