// Graphic creation with default geometry and the box geometry of objects.
#include "title/document/model/ModelUtilities.h"

#include <cmath>

#include "title/document/model/ChainObjects.h"
#include "title/document/model/Groups.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/Styles.h"
#include "title/document/rendering/GraphicPaths.h"

namespace restrel {

namespace {

constexpr uint32_t kBlockChainBoundsFlag = 512;
constexpr uint32_t kUnturnedBoundsWithTabs = 13;

} // namespace

// Makes a graphic with the layout's default style at the front or end of a layer's list. Null when
// the layer can't be reached or no id or record is obtained; layers added on the way stay.
GE_RECORD* CreateGraphicObject(LayoutRecord& layout, bool atFront, uint32_t layer, uint32_t requested) {
    // Asking for layer 3 in a layout of one layer raises the count to 4. The size is tested again
    // because the call may not have reached it.
    if (layer >= layout.pages.size()) SetLayerCount(&layout, layer + 1);
    if (layer >= layout.pages.size()) return nullptr;
    const uint16_t id = AllocateObjectId(layout, requested);
    GE_RECORD* graphic = id ? CreateGraphicObjectRecord(layout, id) : nullptr;
    if (!graphic) return nullptr;
    std::vector<GE_RECORD*>& list = layout.pages[layer]->drawObjects;
    list.insert(atFront ? list.begin() : list.end(), graphic);
    graphic->style = layout.tables.defaultStyle;
    // Registers the graphic's use of the style it was just given.
    static_cast<void>(RetainStyle(&layout, graphic->style, kContentUse));
    SetGraphicDefaults(*graphic);
    static_cast<void>(CreateObjectGroup(&layout, layer, id));
    return graphic;
}

// Resets geometry and attributes but leaves the style alone, so it can run after the style is set.
void SetGraphicDefaults(GE_RECORD& graphic) {
    graphic.cursor = {50.0, 50.0};
    graphic.size = {1.0, 1.0};
    graphic.primitive = 1;
    graphic.attributes = 0;
    graphic.rotation = 0.0;
    graphic.skewHorizontal = 0.0;
    graphic.skewVertical = 0.0;
    std::fill(std::begin(graphic.fillets), std::end(graphic.fillets), 0.0);
}

void RotateCorners(BoxCorners& corners, Point2 centre, double radians, double aspect) {
    // Turns this small are skipped, which keeps the corners exact.
    if (std::fabs(radians) <= 1e-6) return;
    for (Point2& p : corners) RotatePointAbout(p, centre, radians, aspect);
}

// Corners go round the box from left top through right top, so neighbours in the array share an
// edge.
BoxCorners CornersOfBox(const Bounds& box) {
    return {Point2{box.left, box.top}, Point2{box.right, box.top}, Point2{box.right, box.bottom},
            Point2{box.left, box.bottom}};
}

Point2 GetObjectCenter(const GenericRenderObject& object, double aspect) {
    const Point2 cursor = object.GetCursor(), size = object.GetSize();
    return {cursor.x + size.x * aspect * 0.5, cursor.y + size.y * 0.5};
}

// 0 for objects that aren't text lines, where the cast gives null, and for lines outside block
// text.
uint32_t BlockBoundsFlag(const GenericRenderObject& object) {
    const auto* line = dynamic_cast<const TE_RECORD*>(&object);
    return line && line->enclosingType == kBlockText ? kBlockChainBoundsFlag : 0;
}

Bounds GetObjectBounds(LayoutRecord& layout, GenericRenderObject& object, bool withBlockFlag) {
    return object.GetBounds(layout, kUnturnedBoundsWithTabs | (withBlockFlag ? BlockBoundsFlag(object) : 0));
}

// Includes the block flag, so the result matches GetObjectBounds called with withBlockFlag set.
Point2 GetObjectExtent(LayoutRecord& layout, GenericRenderObject& object) {
    const Bounds b = object.GetBounds(layout, kUnturnedBoundsWithTabs | BlockBoundsFlag(object));
    return {b.right - b.left, b.bottom - b.top};
}

// In mode 1, box and block text answer with their chain's position, or (0, 0) when no chain is
// found. Other objects and modes use the object's own origin.
Point2 GetObjectOrigin(LayoutRecord& layout, GenericRenderObject& object, int32_t mode) {
    auto* line = dynamic_cast<TE_RECORD*>(&object);
    if (mode == 1 && line && (line->enclosingType == kBoxText || line->enclosingType == kBlockText)) {
        const TextChain* chain = FindChainOfTextObject(layout, line->GetId(), nullptr);
        return chain ? Point2{chain->positionX, chain->positionY} : Point2{};
    }
    return object.GetOrigin();
}

} // namespace restrel
