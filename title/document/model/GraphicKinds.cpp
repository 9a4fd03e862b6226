// Graphic primitive, logo and style.
#include "title/document/model/GraphicKinds.h"

#include <algorithm>

#include "title/document/model/ObjectMap.h"
#include "title/document/model/ObjectPlacement.h"
#include "title/document/model/Outlines.h"
#include "title/document/model/References.h"
#include "title/document/model/Styles.h"
#include "title/document/model/TableRecords.h"
#include "title/document/rendering/GraphicPaths.h"

namespace restrel {

// Changes what kind of shape a graphic is, which logo and style it uses, and which style and text
// description a layout has as defaults. The setters that take an id look the graphic up, make its
// change record before touching it and pass that record on once the change is done.
// ChangePrimitive does its conversions while the graphic still carries the old kind, and stores
// the new one just before the control points are rebuilt or cleared. Styles and text descriptions
// are counted uses, so the new one is retained before the old one is released.
void ChangePrimitive(LayoutRecord& layout, GE_RECORD& graphic, uint32_t n) {
    const uint32_t o = graphic.primitive;
    std::array<uint32_t, 19>& counters = layout.defaults.anonymousIds;
    if (graphic.anonymousID != 0 && n != o) {
        // The counter steps back only when this graphic holds the latest number of its old kind:
        // with the counter at 3, number 3 gives it back, while number 2 leaves the counter alone.
        if (o < counters.size() && counters[o] == graphic.anonymousID) --counters[o];
        // The graphic still has its old primitive here, so a probe carrying only the new kind asks
        // for the next number.
        GE_RECORD probe;
        probe.primitive = n;
        graphic.anonymousID = NextAnonymousId(layout, probe);
    }
    if (n == o) return;
    if (n == kLogoPrimitive) {
        graphic.logo = CreateLogo(&layout);
    } else {
        if (graphic.logo != 0) static_cast<void>(RemoveLogoEntries(layout, graphic.logo));
        graphic.logo = 0;
    }
    const GraphicObjectDefaults& defaults = layout.defaults.graphics;
    // Only a graphic that was no bezier takes these defaults and is converted; a change among the
    // three bezier kinds keeps its line settings.
    if (IsControlPointPrimitive(n) && !IsControlPointPrimitive(o)) {
        if (n == kFilledBezier) {
            graphic.windBeziers = defaults.windBeziers;
        } else {
            graphic.endCaps = defaults.endCapType;
            graphic.joinType = n == kOpenBezier ? defaults.joinTypeOpen : defaults.joinTypeClosed;
            graphic.lineWidth = defaults.lineWidth;
            graphic.miterLimit = defaults.miterLimit;
            graphic.windBeziers = 0;
        }
        ConvertPrimitiveToPath(n, graphic);
    }
    // A change between the two cornered kinds keeps the fillets the graphic already has.
    const bool cornered = o == kRoundCornerRectangle || o == kClippedCornerRectangle;
    if (!cornered && (n == kRoundCornerRectangle || n == kClippedCornerRectangle)) {
        const std::array<double, 8>& fillets =
            n == kRoundCornerRectangle ? defaults.roundCornerFillets : defaults.clippedCornerFillets;
        std::copy(fillets.begin(), fillets.end(), graphic.fillets);
    }
    graphic.primitive = n;
    if (IsControlPointPrimitive(n))
        RebuildGraphicPath(graphic, layout.pSCREENAR);
    else
        graphic.controlPoints.clear();
}

bool GiveGraphicStyle(LayoutRecord& layout, GE_RECORD& graphic, uint32_t style) {
    if (style == 0 || style == graphic.style || !layout.tables.styles.Find(style)) return false;
    // Retaining first means the new style is counted before the old one can lose its last use.
    static_cast<void>(RetainStyle(&layout, style, kContentUse));
    const uint32_t old = graphic.style;
    graphic.style = style;
    static_cast<void>(ReleaseStyle(&layout, old, kContentUse));
    return true;
}

uint8_t SetGraphicPrimitive(LayoutRecord* layout, uint32_t id, const GraphicPrimitiveData* record) {
    GE_RECORD* graphic = layout && record ? LookupGraphicObject(*layout, id) : nullptr;
    if (!graphic) return 0;
    ChangeScopes scopes(*layout);
    const ChangeRecord change = MakeChangeRecord(*graphic);
    ChangePrimitive(*layout, *graphic, record->primitive);
    RecordObjectChange(*layout, change);
    return 1;
}

uint8_t SetGraphicLogo(LayoutRecord* layout, uint32_t id, uint32_t logo) {
    GE_RECORD* graphic = layout ? LookupGraphicObject(*layout, id) : nullptr;
    // Only a graphic that already is a logo primitive takes a logo, and only one that FindLogo
    // knows.
    if (!graphic || graphic->primitive != kLogoPrimitive || !FindLogo(layout, logo)) return 0;
    ChangeScopes scopes(*layout);
    const ChangeRecord change = MakeChangeRecord(*graphic);
    graphic->logo = logo;
    RecordObjectChange(*layout, change);
    return 1;
}

namespace {

// Answers 1 whenever the graphic exists, even when the style was refused; always decides whether a
// refused or equal style is still recorded as a change.
uint8_t GiveStyleRecorded(LayoutRecord* layout, uint32_t id, uint32_t style, bool always) {
    GE_RECORD* graphic = layout ? LookupGraphicObject(*layout, id) : nullptr;
    if (!graphic) return 0;
    ChangeScopes scopes(*layout);
    const ChangeRecord change = MakeChangeRecord(*graphic);
    // GiveGraphicStyle has to stay on the left: with always first, the short circuit would skip
    // giving the style.
    if (GiveGraphicStyle(*layout, *graphic, style) || always) RecordObjectChange(*layout, change);
    return 1;
}

} // namespace

uint8_t SetGraphicStyle(LayoutRecord* layout, uint32_t id, uint32_t style) {
    return GiveStyleRecorded(layout, id, style, false);
}

uint8_t AssignGraphicStyle(LayoutRecord* layout, uint32_t id, uint32_t style) {
    return GiveStyleRecorded(layout, id, style, true);
}

uint8_t SetDefaultStyle(LayoutRecord* layout, uint32_t style) {
    if (!layout || style == 0 || !layout->tables.styles.Find(style)) return 0;
    NotificationScope scope(*layout);
    // The style may already be the default; retaining before releasing then leaves its count as it
    // was, without a dip in between.
    static_cast<void>(RetainStyle(layout, style, kContentUse));
    const uint32_t old = layout->tables.defaultStyle;
    layout->tables.defaultStyle = style;
    static_cast<void>(ReleaseStyle(layout, old, kContentUse));
    return 1;
}

uint8_t SetDefaultTextDescription(LayoutRecord* layout, uint32_t textDescription) {
    if (!layout || textDescription == 0 || !layout->tables.textDescriptions.Find(textDescription)) return 0;
    NotificationScope scope(*layout);
    // Same order as for the default style, with one use taken for the new description and one
    // given back for the old.
    static_cast<void>(RetainTextDescription(layout, textDescription, 1));
    const uint32_t old = layout->tables.defaultTextDescription;
    layout->tables.defaultTextDescription = textDescription;
    static_cast<void>(ReleaseTextDescription(layout, old, 1));
    return 1;
}

} // namespace restrel
