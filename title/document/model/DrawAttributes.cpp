// Line parameters, winding, fillets, mirror bits and box size of draw objects.
#include "title/document/model/DrawAttributes.h"

#include <algorithm>

#include "title/document/model/Bytes.h"
#include "title/document/model/ChangeScopes.h"
#include "title/document/model/LayoutQueries.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/rendering/GraphicPaths.h"

namespace restrel {

namespace {

// Reads and changes the stroke, winding, corner, rotation, mirror and size values of graphics.
// Setters find the graphic by id and refuse when there is none. Line parameters, winding, fillets
// and the attribute word are written inside a ChangeScopes, between MakeChangeRecord and
// RecordObjectChange, while rotation and box size are stored without a change record. Edits that
// alter the drawn shape also rebuild the path with the layout's pSCREENAR.
GE_RECORD* DrawObjectOf(LayoutRecord* layout, uint32_t id) {
    return layout ? LookupGraphicObject(*layout, id) : nullptr;
}

bool IsPathKind(const GE_RECORD& graphic) {
    return graphic.primitive >= 16 && graphic.primitive <= 18;
}

// Byte 28 is touched only from version 2 on, so a version 1 record may end after 28 bytes: the
// miter limit fills bytes 20 to 27.
LineParametersData UnpackLineParameters(const uint8_t* record) {
    LineParametersData data{};
    data.version = Word(record, 0);
    data.EndCaps = int32_t(Word(record, 4));
    data.JoinType = int32_t(Word(record, 8));
    data.LineWidth = Double(record, 12);
    data.MiterLimit = Double(record, 20);
    if (data.version >= 2) data.windBeziers = record[28];
    return data;
}

// A size setter of the reader: the points follow the box along one axis before the size is stored.
bool SetGraphicExtent(LayoutRecord* layout, uint32_t id, double value, bool horizontal) {
    GE_RECORD* graphic = DrawObjectOf(layout, id);
    if (!graphic) return false;
    // The floor keeps the stored size above zero, so the next resize can divide by it.
    value = std::max(value, 0.0001);
    double& stored = horizontal ? graphic->size.x : graphic->size.y;
    if (!graphic->controlPoints.empty() && stored > 0.0) {
        // A box 2.0 wide set to 3.0 gives 1.5, so the points stretch by half along x and keep
        // their y. The factor needs the old size, which is why the new one is stored last.
        const double factor = value / stored;
        ScaleControlPoints(*graphic, horizontal ? factor : 1.0, horizontal ? 1.0 : factor);
        RebuildGraphicPath(*graphic, layout->pSCREENAR);
    }
    // This runs after the rebuild, so the size ends up exactly as asked. It also serves graphics
    // without points, or with no earlier size to scale from.
    stored = value;
    return true;
}

} // namespace

bool SetLineParameters(LayoutRecord* layout, uint32_t id, const LineParametersData& data,
                       LineParametersRule rule) {
    GE_RECORD* graphic = DrawObjectOf(layout, id);
    if (!graphic) return false;
    ChangeScopes scopes(*layout);
    // Taken before the first field is written; RecordObjectChange gets it once all fields are in
    // place. Keep new assignments between the two.
    const ChangeRecord change = MakeChangeRecord(*graphic);
    graphic->endCaps = data.EndCaps;
    graphic->joinType = data.JoinType;
    graphic->lineWidth = data.LineWidth;
    graphic->miterLimit = data.MiterLimit;
    const bool stroked = graphic->primitive == 16 || graphic->primitive == 17;
    // An edited flag of 5 becomes 1 on kinds 16 and 17 and 0 on kind 18, whereas kAsStored gives 1
    // on any kind. A version 1 record leaves the graphic's flag alone.
    if (data.version >= 2)
        graphic->windBeziers = data.windBeziers != 0 && (rule == LineParametersRule::kAsStored || stroked);
    if (rule == LineParametersRule::kEdited) RebuildGraphicPath(*graphic, layout->pSCREENAR);
    RecordObjectChange(*layout, change);
    return true;
}

uint8_t SetLineParametersRecord(LayoutRecord* layout, uint32_t id, const uint8_t* record) {
    if (!record) return 0;
    return SetLineParameters(layout, id, UnpackLineParameters(record), LineParametersRule::kEdited) ? 1 : 0;
}

uint8_t GetLineParametersRecord(LayoutRecord* layout, uint32_t id, uint8_t* record) {
    if (!record) return 0;
    // Unpacking the caller's record first gives the version and preloads the fields, so whatever
    // GetLineParameters does not fill is written back below unchanged.
    LineParametersData data = UnpackLineParameters(record);
    if (!GetLineParameters(layout, id, &data)) return 0;
    SetWord(record, 4, uint32_t(data.EndCaps));
    SetWord(record, 8, uint32_t(data.JoinType));
    SetDouble(record, 12, data.LineWidth);
    SetDouble(record, 20, data.MiterLimit);
    if (data.version >= 2) record[28] = data.windBeziers;
    return 1;
}

uint8_t GetGraphicWinding(LayoutRecord* layout, uint32_t id, uint8_t* winding) {
    const GE_RECORD* graphic = DrawObjectOf(layout, id);
    if (!graphic || !winding || !IsPathKind(*graphic)) return 0;
    *winding = graphic->windBeziers;
    return 1;
}

uint8_t SetGraphicWinding(LayoutRecord* layout, uint32_t id, int32_t value) {
    GE_RECORD* graphic = DrawObjectOf(layout, id);
    if (!graphic || !IsPathKind(*graphic)) return 0;
    ChangeScopes scopes(*layout);
    const ChangeRecord change = MakeChangeRecord(*graphic);
    // Unlike SetLineParameters, this does not reduce the value to 0 or 1: 0x102 is stored as 2,
    // 256 as 0 and -1 as 255.
    graphic->windBeziers = uint8_t(uint32_t(value) & 0xFF);
    RecordObjectChange(*layout, change);
    return 1;
}

uint8_t SetFillets(LayoutRecord* layout, uint32_t id, const double* fillets) {
    GE_RECORD* graphic = DrawObjectOf(layout, id);
    if (!graphic || !fillets) return 0;
    ChangeScopes scopes(*layout);
    const ChangeRecord change = MakeChangeRecord(*graphic);
    // The caller's array must hold eight doubles, as no length is passed.
    std::copy(fillets, fillets + 8, graphic->fillets);
    RecordObjectChange(*layout, change);
    return 1;
}

uint8_t GetFillets(LayoutRecord* layout, uint32_t id, double* fillets) {
    const GE_RECORD* graphic = DrawObjectOf(layout, id);
    if (!graphic || !fillets || (graphic->primitive != 5 && graphic->primitive != 6)) return 0;
    std::copy(graphic->fillets, graphic->fillets + 8, fillets);
    return 1;
}

bool SetGraphicRotationValue(LayoutRecord* layout, uint32_t id, double degrees) {
    GE_RECORD* graphic = DrawObjectOf(layout, id);
    if (!graphic) return false;
    graphic->rotation = degrees;
    return true;
}

bool SetGraphicAttributeWord(LayoutRecord* layout, uint32_t id, uint32_t word) {
    GE_RECORD* graphic = DrawObjectOf(layout, id);
    if (!graphic) return false;
    ChangeScopes scopes(*layout);
    const ChangeRecord change = MakeChangeRecord(*graphic);
    graphic->attributes = word;
    RecordObjectChange(*layout, change);
    return true;
}

bool SetGraphicWidth(LayoutRecord* layout, uint32_t id, double width) {
    return SetGraphicExtent(layout, id, width, true);
}

bool SetGraphicHeight(LayoutRecord* layout, uint32_t id, double height) {
    return SetGraphicExtent(layout, id, height, false);
}

bool IsMirroredX(const GenericRenderObject& object) {
    // The cast gives null for an object that is not a graphic, which then answers false.
    const auto* graphic = dynamic_cast<const GE_RECORD*>(&object);
    return graphic && (graphic->attributes & kMirroredX) != 0;
}

bool IsMirroredY(const GenericRenderObject& object) {
    const auto* graphic = dynamic_cast<const GE_RECORD*>(&object);
    return graphic && (graphic->attributes & kMirroredY) != 0;
}

void ToggleMirror(GenericRenderObject& object, bool toggleX, bool toggleY, double aspect) {
    if (!toggleX && !toggleY) return;
    // Text on a spline has its points mirrored here, but it fails the cast below and so carries no
    // mirror bits.
    if (object.IsPathObject()) MirrorGraphicObject(object, toggleX, toggleY, aspect);
    if (auto* graphic = dynamic_cast<GE_RECORD*>(&object)) {
        // Exclusive or makes a second toggle on the same axis undo the first.
        if (toggleX) graphic->attributes ^= kMirroredX;
        if (toggleY) graphic->attributes ^= kMirroredY;
    }
}

} // namespace restrel
