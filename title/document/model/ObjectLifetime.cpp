// Creating, duplicating and deleting objects.
#include "title/document/model/ObjectLifetime.h"

#include <algorithm>
#include <map>

#include "title/document/model/ChainObjects.h"
#include "title/document/model/Fonts.h"
#include "title/document/model/GraphicKinds.h"
#include "title/document/model/Groups.h"
#include "title/document/model/ModelUtilities.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/ObjectPlacement.h"
#include "title/document/model/References.h"
#include "title/document/model/Styles.h"
#include "title/document/model/TableRecords.h"
#include "title/document/model/TextPlacement.h"
#include "title/document/rendering/ChainFlow.h"
#include "title/document/rendering/GraphicPaths.h"
#include "title/document/rendering/Measurement.h"

namespace restrel {

namespace {

// Makes, copies and deletes the objects of a layout, keeping its draw lists, text chains, groups,
// identifier sets and holds on shared records in step. The entry points check their arguments,
// open a ChangeScopes and hand over to a text or a graphic path. New and copied text both start in
// CreateTextChain, while a copied graphic goes through CopyGraphicInto. A ReferenceMapping decides
// which styles, text descriptions and logos a copy shares and which it gets anew. Deletion gives
// back what a record holds before the record itself is destroyed.
constexpr size_t kTextCounter = 13;
constexpr size_t kSplineTextCounter = 14;
// Indexes the layout's chainDefaults, so a kind passed to CreateTextChain has to lie between 0 and
// 3.
constexpr uint32_t kChainRowOf[4] = {0, 2, 4, 6}; // by chain kind

ControlPoint PointAt(double x, double y, uint32_t continuity = 0) {
    ControlPoint p;
    p.point = {x, y};
    p.kind = continuity;
    return p;
}

// The default control points of a new spline text (text) or control-point graphic for the option.
void SetDefaultSpline(ControlPoints& points, Point2& size, bool text, uint32_t option) {
    // Option 1 starts with a single point of continuity 2 at the origin, to be extended later.
    // Options other than 1 and 2 leave points and size as they are.
    if (option == 1) {
        points.push_back(PointAt(0.0, 0.0, 2));
        if (text) size = {1.0, 1.0};
    } else if (option == 2) {
        // Text gets a fixed size first because the points are fractions of it: 150 by 50 gives (0,
        // 33.35), (49.95, 0), (100.05, 49) and (149, 16.65). A graphic keeps the size it came
        // with, and its four points sit at the middles of the box's sides: 100 by 100 gives (0,
        // 50), (50, 99), (99, 50) and (50, 0).
        if (text) size = {150.0, 50.0};
        const double w = size.x, h = size.y;
        if (text)
            points = {PointAt(0.0, 0.667 * h), PointAt(0.333 * w, 0.0), PointAt(0.667 * w, h - 1.0),
                      PointAt(w - 1.0, 0.333 * h)};
        else
            points = {PointAt(0.0, 0.5 * h), PointAt(0.5 * w, h - 1.0), PointAt(w - 1.0, 0.5 * h),
                      PointAt(0.5 * w, 0.0)};
    }
}

// Records a change of kind 1 for an object that is already complete, since the box is read from
// its present state.
void RecordCreated(LayoutRecord& layout, GenericRenderObject& object) {
    ChangeRecord record = MakeChangeRecord(object);
    record.kind = 1;
    // The bounds are worked out only when a change hook is set; without one newBox keeps what
    // MakeChangeRecord put there.
    if (layout.hooks[kChangeHook]) {
        const Bounds b = object.GetBounds(layout, 0x2);
        record.newBox[0] = b.left;
        record.newBox[1] = b.top;
        record.newBox[2] = b.right;
        record.newBox[3] = b.bottom;
    }
    RecordObjectChange(layout, record);
}

// Every kind begins as a free line in a chain of its own and is then turned into the wanted kind.
// The layer must already be checked. The result is the line's id, not the chain's, and 0 when the
// line or its chain could not be had.
uint16_t CreateTextChain(LayoutRecord& layout, uint32_t layer, double x, double y, uint32_t kind) {
    const uint32_t id = CreateTextObjectInNewChain(layout, layer, 0, x, y);
    TE_RECORD* line = id ? LookupTextObject(layout, id) : nullptr;
    TextChain* chain = line ? FindChainOfObject(layout, line->chainKey) : nullptr;
    if (!chain) return 0;
    // A free line is finished here: the rows of chain defaults are applied to the other kinds
    // only.
    if (kind == kNormalText) return uint16_t(id);
    const ChainDefaultRow& row = layout.defaults.chainDefaults[kChainRowOf[kind]];
    ApplyChainDefaults(*chain, row);
    line->enclosingType = kind;
    line->Alignment = row.Alignment;
    if (kind == kSplineText) {
        // Spline text counts its anonymous ids apart from other lines.
        std::array<uint32_t, 19>& counters = layout.defaults.anonymousIds;
        // The line was numbered as ordinary text when it was made. That number is given back only
        // if it is still the latest: with the text counter at 8 and the line numbered 8, the
        // counter returns to 7, and a spline counter of 3 moves to 4 for this line. A number that
        // is not the latest stays used, so no other line's number is handed out twice.
        if (counters[kTextCounter] == line->anonymousID) --counters[kTextCounter];
        line->anonymousID = ++counters[kSplineTextCounter];
        return uint16_t(id);
    }
    // From here on only box and block chains are left. Position and size have to be set before
    // ChainFirstLineOrigin is asked, because the anchor is derived from the chain.
    chain->positionX = x;
    chain->positionY = y;
    if (kind == kBoxText) {
        chain->sizeX = 2.0;
        chain->sizeY = 2.0;
    } else {
        // For a block, y is the baseline of the line, whereas the chain's position is its top. The
        // largest baseline offset among the characters is taken off: y 200 with offsets 24 and 30
        // puts the chain at 170. Without characters or known descriptions the offset is 0 and the
        // chain stays at y.
        double ascent = 0.0;
        for (const TextCharacter& c : line->characters)
            if (const TextDescriptionRecord* td = layout.tables.textDescriptions.Find(c.textDescription))
                ascent = std::max(ascent, BaselineOffset(layout, *td, false));
        chain->positionY = y - ascent;
        chain->sizeX = 2.0;
        chain->sizeY = LineHeight(layout, *line);
    }
    const Point2 first = ChainFirstLineOrigin(layout, *chain);
    chain->anchorX = first.x;
    chain->anchorY = first.y;
    ComputeAnchor(layout, *line, true);
    // A box chain's line stands on its box from the start, where every re-flow and every read of the
    // layout puts it: its baseline one first-baseline offset below the box's top.
    if (kind == kBoxText) StackLines(layout, *chain);
    return uint16_t(id);
}

// The layer must be valid, as it indexes the pages unchecked. The record joins the draw list
// before it is grouped and moved, and the change is recorded last, when style, primitive and path
// are in place.
uint16_t CreateGraphic(LayoutRecord& layout, uint32_t layer, double x, double y, uint32_t primitive,
                       uint32_t option) {
    const uint16_t id = AllocateObjectId(layout, 0);
    GE_RECORD* graphic = id ? CreateGraphicObjectRecord(layout, id) : nullptr;
    if (!graphic) return 0;
    graphic->primitive = 0;
    graphic->anonymousID = NextAnonymousId(layout, *graphic);
    layout.pages[layer]->drawObjects.push_back(graphic);
    static_cast<void>(CreateObjectGroup(&layout, layer, id));
    // The move is made in two steps, first y with the present x, then x. CopyGraphicInto places
    // its copy the same way.
    static_cast<void>(MoveObjectTo(layout, *graphic, Point2{graphic->cursor.x, y}));
    static_cast<void>(MoveObjectTo(layout, *graphic, Point2{x, y}));
    ChangePrimitive(layout, *graphic, primitive);
    // Its own style: a copy of the layout's default, with absolute embellishment sizes.
    graphic->style = DuplicateStyle(&layout, layout.tables.defaultStyle);
    if (StyleRecord* style = layout.tables.styles.Find(graphic->style)) style->EmbellishmentSizeRule = 1;
    // Only primitives built from control points get a default spline. The path is rebuilt
    // afterwards because it has to follow the new points.
    if (IsControlPointPrimitive(primitive)) {
        SetDefaultSpline(graphic->controlPoints, graphic->size, false, option);
        RebuildGraphicPath(*graphic, layout.pSCREENAR);
    }
    RecordCreated(layout, *graphic);
    return id;
}

// The references a copy uses for the source's: shared resources are held again, others duplicated the
// first time they are met.
class ReferenceTranslation : public ReferenceMapping {
public:
    // One instance serves one copy operation: its maps remember what each source reference became,
    // so records that shared a style in the source share one in the copy too.
    explicit ReferenceTranslation(LayoutRecord& layout) : layout_(layout) {}
    uint32_t Style(uint32_t source) override {
        // The entry is made before the answer is known. If ten characters use one unlinked style,
        // the first call duplicates it and the other nine add a hold to that duplicate, so each
        // character owns one hold.
        auto [at, fresh] = styles_.try_emplace(source, 0);
        if (!fresh) {
            static_cast<void>(RetainStyle(&layout_, at->second, kContentUse));
            return at->second;
        }
        const StyleRecord* style = layout_.tables.styles.Find(source);
        if (!style) return at->second = 0;
        // A linked style is shared with the source and is held once more instead of being
        // duplicated.
        if (style->linked) {
            static_cast<void>(RetainStyle(&layout_, source, kContentUse));
            return at->second = source;
        }
        return at->second = DuplicateStyle(&layout_, source);
    }
    uint32_t TextDescription(uint32_t source) override {
        // Follows the same scheme as Style: the first meeting decides between sharing and
        // duplicating, and later ones add a hold to the result.
        auto [at, fresh] = descriptions_.try_emplace(source, 0);
        if (!fresh) {
            static_cast<void>(RetainTextDescription(&layout_, at->second, 1));
            return at->second;
        }
        const TextDescriptionRecord* td = layout_.tables.textDescriptions.Find(source);
        if (!td) return at->second = 0;
        if (td->linked) {
            static_cast<void>(RetainTextDescription(&layout_, source, 1));
            return at->second = source;
        }
        return at->second = DuplicateTextDescription(&layout_, source);
    }
    // Logos are not remembered: each reference gets an entry of its own, even when two characters
    // name the same source logo.
    uint32_t Logo(uint32_t source) override { return DuplicateLogoEntry(layout_, source); }

private:
    LayoutRecord& layout_;
    std::map<uint32_t, uint32_t> styles_, descriptions_;
};

// The copy starts as a free line, and CopyLineContent then gives it the source's enclosingType.
// One ReferenceTranslation serves all the lines, so styles shared between lines stay shared in the
// copy.
uint16_t DuplicateText(LayoutRecord& layout, TE_RECORD& source, uint32_t layer, Point2 at) {
    TextChain* from = FindChainOfTextObject(layout, source.GetId(), nullptr);
    const uint16_t id = CreateTextChain(layout, layer, at.x, at.y, kNormalText);
    TE_RECORD* line = LookupTextObject(layout, id);
    TextChain* chain = line ? FindChainOfObject(layout, line->chainKey) : nullptr;
    if (!from || !chain) return id;
    CopyChainSettings(*chain, *from);
    ReferenceTranslation refs(layout);
    CopyLineContent(layout, *line, source, refs);
    // For box and block chains the point places the chain, so it is set on the chain and the lines
    // are stacked from there. A free or spline line was already placed when it was created.
    if (IsBoxOrBlockLine(source)) {
        chain->positionX = at.x;
        chain->positionY = at.y;
        const std::vector<TE_RECORD*> lines = from->lines;
        // Copying starts at the line asked for and runs to the chain's end: asking for the second
        // of four lines copies lines two, three and four, and the second becomes the first of the
        // new chain.
        for (size_t i = FindObjectInChain(*from, source.GetId()) + 1; i < lines.size(); ++i) {
            TE_RECORD* added = AddTextObjectToChain(*chain, layout, chain->lines.size(), line, 0);
            if (!added) break;
            CopyLineContent(layout, *added, *lines[i], refs);
        }
        const Point2 first = ChainFirstLineOrigin(layout, *chain);
        chain->anchorX = first.x;
        chain->anchorY = first.y;
        StackLines(layout, *chain);
    }
    static_cast<void>(ReflowChain(layout, *chain));
    return id;
}

uint16_t DuplicateGraphic(LayoutRecord& layout, GE_RECORD& source, uint32_t layer, Point2 at) {
    ReferenceTranslation refs(layout);
    return CopyGraphicInto(layout, source, layer, at, refs);
}

// An object without a group has nothing to give or take. The target is written only when the
// source's properties could be read, so the filled-in version and opacity are never applied by
// themselves.
void CopyGroupSettings(LayoutRecord& layout, const GenericRenderObject& source,
                       const GenericRenderObject& copy) {
    if (source.GetGroup() == 0 || copy.GetGroup() == 0) return;
    GroupPropertiesData properties{};
    properties.version = 2;
    properties.opacity = 1.0;
    if (GetGroupProperties(&layout, source.GetGroup(), &properties))
        static_cast<void>(SetGroupProperties(&layout, copy.GetGroup(), &properties));
}

// Takes the line out of the layout: its records and their holds, its groups, its id and its record.
// Each line of a chain that goes tells the batch of its own deletion; the line asked for is told last,
// by the caller.
void RemoveLine(LayoutRecord& layout, uint32_t layer, TextChain& chain, TE_RECORD& line, uint16_t asked) {
    const uint16_t id = line.GetId();
    // Taken before ClearTextObject, while the line still has its content to describe.
    ChangeRecord gone = MakeChangeRecord(line);
    gone.kind = 2;
    ClearTextObject(layout, line, false);
    if (id != asked) RecordObjectChange(layout, gone);
    RemoveObjectFromGroup(layout, layer, id, true);
    static_cast<void>(ReleaseObjectId(layout, id));
    // The pointer leaves the chain before the record is destroyed at the end; otherwise the chain
    // would keep a dangling pointer. The cached positions go too, since they were worked out with
    // this line present.
    chain.lines.erase(std::remove(chain.lines.begin(), chain.lines.end(), &line), chain.lines.end());
    chain.positionCache.clear();
    DeleteObjectRecord(layout, id);
}

} // namespace

uint32_t DuplicateLogoEntry(LayoutRecord& layout, uint32_t source) {
    const LogoRecord* from = FindLogo(&layout, source);
    if (!from) return 0;
    // Kept by value, so the content does not depend on the source entry staying where it is while
    // CreateLogo adds another.
    const LogoRecord content = *from;
    const uint32_t id = CreateLogo(&layout);
    if (LogoRecord* to = FindLogo(&layout, id)) {
        *to = content;
        // The assignment overwrote the new entry's id with the source's, so it is put back.
        to->id = id;
    }
    return id;
}

// The line's id, anonymous id, chain and cursor stay its own. Whatever it held before is cleared
// first, so the characters appended below are the only ones.
void CopyLineContent(LayoutRecord& layout, TE_RECORD& line, const TE_RECORD& source, ReferenceMapping& refs) {
    ClearTextObject(layout, line, false);
    line.name = source.name;
    line.rotation = source.rotation;
    line.objectLeading = source.objectLeading;
    line.directionCode = source.directionCode;
    line.verticalText = source.verticalText;
    line.enclosingType = source.enclosingType;
    line.Alignment = source.Alignment;
    line.controlPoints = source.controlPoints;
    line.size = source.size;
    line.offset = source.offset;
    line.extra[0] = source.extra[0];
    line.extra[1] = source.extra[1];
    // Each character is a copy whose references are replaced before it is appended; the source
    // line is left unchanged. A mapping is asked once per character, which gives each its own
    // hold.
    for (TextCharacter c : source.characters) {
        c.style = refs.Style(c.style);
        c.textDescription = refs.TextDescription(c.textDescription);
        if (c.logoReference != 0) c.logoReference = int32_t(refs.Logo(uint32_t(c.logoReference)));
        line.characters.push_back(c);
    }
    line.remeasure |= 3;
    static_cast<void>(RemeasureTextObject(layout, line));
    // The line's cached boxes are marked invalid after measuring so that none of them is taken as
    // current for the new content.
    for (CachedBox& box : line.boxes) box.valid = 0;
    line.contentChanged = 1;
}

// Key, position, anchor and lines are left out: they belong to the target chain, and callers set
// its position themselves.
void CopyChainSettings(TextChain& chain, const TextChain& from) {
    chain.tabs = from.tabs;
    chain.wordWrap = from.wordWrap;
    chain.sizeX = from.sizeX;
    chain.sizeY = from.sizeY;
    chain.leading = from.leading;
    chain.lockedLinesX = from.lockedLinesX;
    chain.lockedLinesY = from.lockedLinesY;
    chain.boxCanGrow = from.boxCanGrow;
    chain.tabModeStyle = from.tabModeStyle;
    chain.implicitTabSpacing = from.implicitTabSpacing;
    chain.implicitTabType = from.implicitTabType;
}

uint16_t CopyGraphicInto(LayoutRecord& layout, const GE_RECORD& source, uint32_t layer, Point2 at,
                         ReferenceMapping& refs) {
    GE_RECORD* copy = CreateGraphicObject(layout, false, layer, 0);
    if (!copy) return 0;
    const uint16_t id = copy->GetId();
    // The group and the style made for the new graphic are kept aside and restored, so that the
    // block of copied settings cannot replace them.
    const uint32_t group = copy->group;
    const uint32_t style = copy->style;
    copy->rotation = source.rotation;
    copy->skewHorizontal = source.skewHorizontal;
    copy->skewVertical = source.skewVertical;
    std::copy(std::begin(source.fillets), std::end(source.fillets), copy->fillets);
    copy->endCaps = source.endCaps;
    copy->joinType = source.joinType;
    copy->lineWidth = source.lineWidth;
    copy->miterLimit = source.miterLimit;
    copy->windBeziers = source.windBeziers;
    // Cursor and path are taken as they stand in the source, so the moves below start from the
    // source's place and end at the wanted point.
    copy->cursor = source.cursor;
    copy->size = source.size;
    copy->primitive = source.primitive;
    copy->attributes = source.attributes;
    copy->controlPoints = source.controlPoints;
    copy->path = source.path;
    copy->name = source.name;
    copy->group = group;
    copy->style = style;
    // Stays 0 unless the copy is a logo primitive with a source logo, in which case it gets its
    // own entry below.
    copy->logo = 0;
    copy->anonymousID = NextAnonymousId(layout, *copy);
    static_cast<void>(MoveObjectTo(layout, *copy, Point2{copy->cursor.x, at.y}));
    static_cast<void>(MoveObjectTo(layout, *copy, at));
    if (source.logo != 0 && copy->primitive == kLogoPrimitive) copy->logo = refs.Logo(source.logo);
    // The mapped style is already held for the copy, so only the hold on the default style has to
    // be released. When the mapping answers 0 the copy keeps that default style.
    if (const uint32_t mapped = refs.Style(source.style)) {
        const uint32_t old = copy->style;
        copy->style = mapped;
        static_cast<void>(ReleaseStyle(&layout, old, kContentUse));
    }
    return id;
}

// Types 13, 14, 100 and 200 make text; any other number is passed on as a graphic primitive. A
// null layout or a layer past the last page gives 0.
uint16_t CreateObject(LayoutRecord* layout, uint32_t layer, double x, double y, uint32_t type,
                      uint32_t option) {
    if (!layout || layer >= layout->pages.size()) return 0;
    ChangeScopes scopes(*layout);
    switch (type) {
    case kCreateFreeLine:
        return CreateTextChain(*layout, layer, x, y, kNormalText);
    case kCreateBoxChain:
        return CreateTextChain(*layout, layer, x, y, kBoxText);
    case kCreateBlockChain:
        return CreateTextChain(*layout, layer, x, y, kBlockText);
    case kCreateSplineText: {
        const uint16_t id = CreateTextChain(*layout, layer, x, y, kSplineText);
        if (TE_RECORD* line = LookupTextObject(*layout, id)) {
            SetDefaultSpline(line->controlPoints, line->size, true, option);
            // Set here because CreateTextChain returns early for spline text, before it places a
            // chain.
            line->cursor = {x, y};
        }
        return id;
    }
    default:
        return CreateGraphic(*layout, layer, x, y, type, option);
    }
}

// The position is read as two doubles, x then y. The copy lands on the source's layer, and its
// creation is recorded only after the group settings are copied, so the recorded box is that of
// the finished object.
uint16_t DuplicateObject(LayoutRecord* layout, uint32_t id, const double* position) {
    GenericRenderObject* source = layout && position ? LookupObject(*layout, id) : nullptr;
    if (!source) return 0;
    const int32_t layer = GetObjectLayerIndex(*layout, id);
    if (layer < 0 || size_t(layer) >= layout->pages.size()) return 0;
    ChangeScopes scopes(*layout);
    const Point2 at{position[0], position[1]};
    uint16_t copy = 0;
    if (auto* text = dynamic_cast<TE_RECORD*>(source))
        copy = DuplicateText(*layout, *text, uint32_t(layer), at);
    else if (auto* graphic = dynamic_cast<GE_RECORD*>(source))
        copy = DuplicateGraphic(*layout, *graphic, uint32_t(layer), at);
    GenericRenderObject* made = copy ? LookupObject(*layout, copy) : nullptr;
    if (!made) return 0;
    CopyGroupSettings(*layout, *LookupObject(*layout, id), *made);
    RecordCreated(*layout, *made);
    return copy;
}

// Deleting one line of a box or block deletes its whole chain; a free or spline line goes alone.
// Returns 1 when something was deleted, else 0.
uint8_t DeleteObject(LayoutRecord* layout, uint32_t id) {
    GenericRenderObject* object = layout ? LookupObject(*layout, id) : nullptr;
    if (!object) return 0;
    ChangeScopes scopes(*layout);
    // Made while the object still exists, as the record is gone by the time the change is reported
    // at the end.
    ChangeRecord change = MakeChangeRecord(*object);
    const int32_t layerIndex = GetObjectLayerIndex(*layout, id);
    const uint32_t layer = layerIndex < 0 ? 0 : uint32_t(layerIndex);
    if (auto* line = dynamic_cast<TE_RECORD*>(object)) {
        TextChain* chain = FindChainOfTextObject(*layout, id, nullptr);
        if (!chain) return 0;
        const int32_t key = chain->key;
        if (IsBoxOrBlockLine(*line)) {
            // A copy of the list, because RemoveLine erases from chain->lines during the loop.
            const std::vector<TE_RECORD*> lines = chain->lines;
            for (TE_RECORD* each : lines) {
                if (each->characters.size() >= 2) {
                    each->remeasure |= 3;
                    static_cast<void>(RemeasureTextObjectRecorded(*layout, *each));
                }
                RemoveLine(*layout, layer, *chain, *each, uint16_t(id));
            }
        } else {
            RemoveLine(*layout, layer, *chain, *line, uint16_t(id));
        }
        // A chain goes with its last line; one that still has lines stays.
        if (chain->lines.empty()) static_cast<void>(RemoveEmptyChainAnywhere(*layout, uint32_t(key)));
    } else if (auto* graphic = dynamic_cast<GE_RECORD*>(object)) {
        std::vector<GE_RECORD*>& list = GetDrawListOf(*layout, *graphic);
        const auto at = std::find(list.begin(), list.end(), graphic);
        if (at == list.end()) return 0;
        RemoveObjectFromGroup(*layout, layer, uint16_t(id), true);
        if (graphic->logo != 0) static_cast<void>(RemoveLogoEntries(*layout, graphic->logo));
        // Gives back the style hold along with the id, and reads both from the record, so it has
        // to come before DeleteObjectRecord.
        static_cast<void>(ReleaseGraphicObjectId(*layout, *graphic));
        list.erase(at);
        DeleteObjectRecord(*layout, uint16_t(id));
    } else {
        return 0;
    }
    change.kind = 2;
    RecordObjectChange(*layout, change);
    return 1;
}

uint8_t CopyControlPoints(LayoutRecord* layout, uint32_t destination, uint32_t source) {
    GenericRenderObject* s = layout ? LookupObject(*layout, source) : nullptr;
    GenericRenderObject* d = layout ? LookupObject(*layout, destination) : nullptr;
    // An empty source is refused, so a destination never loses its points through this call. A
    // graphic destination must also have a primitive that uses control points.
    if (!s || !d || !s->HasControlPoints() || s->GetControlPoints().empty()) return 0;
    if (auto* graphic = dynamic_cast<GE_RECORD*>(d); graphic && !IsControlPointPrimitive(graphic->primitive))
        return 0;
    ChangeScopes scopes(*layout);
    const ChangeRecord change = MakeChangeRecord(*d);
    d->GetControlPoints() = s->GetControlPoints();
    *d->SizeRef() = s->GetSize();
    const auto* from = dynamic_cast<const TE_RECORD*>(s);
    // The offset exists on text only, so it is carried over just between two text objects.
    if (auto* to = dynamic_cast<TE_RECORD*>(d); to && from) to->offset = from->offset;
    RebuildGraphicPath(*d, layout->pSCREENAR);
    RecordObjectChange(*layout, change);
    return 1;
}

} // namespace restrel
