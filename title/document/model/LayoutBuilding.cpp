// The least creators and setters of a layout read from a file, over the model's records.
#include "title/document/model/LayoutBuilding.h"

#include <algorithm>
#include <cmath>

#include "title/document/model/Bytes.h"
#include "title/document/model/ChainObjects.h"
#include "title/document/model/Groups.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/References.h"
#include "title/document/model/Styles.h"
#include "title/document/model/TableRecords.h"

namespace restrel {

namespace building {

constexpr double kLeastGraphicSize = 0.0001;

TE_RECORD* Line(LayoutRecord& layout, uint32_t id) {
    return id ? LookupTextObject(layout, id) : nullptr;
}
GE_RECORD* Graphic(LayoutRecord& layout, uint32_t id) {
    return id ? LookupGraphicObject(layout, id) : nullptr;
}

void Invalidate(TE_RECORD& line) {
    for (CachedBox& box : line.boxes) box.valid = 0;
    line.remeasure |= 3;
    line.contentChanged = 1;
}

void RelayoutChainOf(LayoutRecord& layout, int32_t key) {
    if (TextChain* chain = FindChain(layout, key)) {
        chain->relayout = 1;
        chain->boundsStale = 1;
    }
}

std::vector<TabStop> TabList(const uint8_t* tabs, uint32_t count) {
    std::vector<TabStop> list;
    for (uint32_t i = 0; tabs && i < count; ++i) {
        TabStop stop;
        if (!ReadTabRecord(tabs + size_t(i) * tabrecord::kSize, stop)) break;
        list.push_back(stop);
    }
    return list;
}

} // namespace building

using building::Graphic;
using building::Invalidate;
using building::Line;
using building::RelayoutChainOf;
using building::TabList;

void ClearLayout(LayoutRecord& layout) {
    LayoutRecord* empty = ConstructLayout();
    if (empty == nullptr) {
        ResetLayout(layout);
        return;
    }
    static_cast<void>(CopyLayout(&layout, empty, nullptr, nullptr, 0));
    DestroyLayout(empty);
}

bool SetChainDefaults(LayoutRecord* layout, uint32_t row, const TextChainDefaults* record) {
    if (!layout || !record || row >= layout->defaults.chainDefaults.size()) return false;
    ChainDefaultRow& r = layout->defaults.chainDefaults[row];
    r.leading = record->leading;
    r.wordWrap = uint8_t(record->wordWrap != 0);
    r.lockedLinesX = uint8_t(record->lockedLinesX != 0);
    r.lockedLinesY = uint8_t(record->lockedLinesY != 0);
    r.boxCanGrow = uint8_t(record->boxCanGrow != 0);
    r.Alignment = record->Alignment;
    r.tabModeStyle = record->tabModeStyle;
    r.implicitTabSpacing = record->implicitTabSpacing;
    r.implicitTabType = record->implicitTabType;
    return true;
}

bool SetChainDefaultsEx(LayoutRecord* layout, uint32_t row, const TextChainDefaults* record,
                        const uint8_t* tabs, uint32_t count) {
    if (!layout || row >= layout->defaults.chainDefaults.size()) return false;
    if (record && !SetChainDefaults(layout, row, record)) return false;
    layout->defaults.chainDefaults[row].tabs = TabList(tabs, count);
    return true;
}

bool SetDefaultStyle(LayoutRecord* layout, uint32_t style) {
    if (!layout || !StyleExists(layout, style)) return false;
    const uint32_t previous = layout->tables.defaultStyle;
    if (previous == style) return true;
    static_cast<void>(RetainStyle(layout, style, kContentUse));
    layout->tables.defaultStyle = style;
    if (previous != 0) static_cast<void>(ReleaseStyle(layout, previous, kContentUse));
    return true;
}

bool SetDefaultTextDescription(LayoutRecord* layout, uint32_t description) {
    if (!layout || !TextDescriptionExists(layout, description)) return false;
    const uint32_t previous = layout->tables.defaultTextDescription;
    if (previous == description) return true;
    static_cast<void>(RetainTextDescription(layout, description, 1));
    layout->tables.defaultTextDescription = description;
    if (previous != 0) static_cast<void>(ReleaseTextDescription(layout, previous, 1));
    return true;
}

int32_t CreateTextChain(LayoutRecord& layout, uint32_t layer) {
    return CreateChain(layout, layer, 0);
}

uint32_t CreateTextObject(LayoutRecord& layout, uint32_t layer, uint32_t requested, int32_t chain) {
    const uint32_t id = AddChainLine(layout, layer, chain, requested);
    // A line made here belongs to no render group until one takes it.
    if (id != 0) RemoveObjectFromGroup(layout, layer, uint16_t(id), true);
    // The empty text's one record holds its style and text description as every record does.
    if (TE_RECORD* line = Line(layout, id))
        for (const TextCharacter& record : line->characters) {
            static_cast<void>(RetainStyle(&layout, record.style, kContentUse));
            static_cast<void>(RetainTextDescription(&layout, record.textDescription, 1));
        }
    return id;
}

uint32_t CreateGraphicObject(LayoutRecord& layout, uint32_t layer, double x, double y, uint32_t primitive,
                             uint32_t requested) {
    if (layer >= layout.pages.size()) return 0;
    const uint16_t id = AllocateObjectId(layout, requested);
    GE_RECORD* graphic = id ? CreateGraphicObjectRecord(layout, id) : nullptr;
    if (!graphic) return 0;
    graphic->cursor = {x, y};
    graphic->primitive = primitive;
    layout.pages[layer]->drawObjects.push_back(graphic);
    return id;
}

uint32_t CreateRenderGroup(LayoutRecord& layout, uint32_t layer) {
    return NewGroup(layout, layer, 0);
}

bool SetTextObjectText(LayoutRecord& layout, uint32_t id, const char16_t* text, size_t length) {
    TE_RECORD* line = Line(layout, id);
    if (!line) return false;
    if (line->characters.empty()) {
        line->characters.emplace_back(uint16_t(0), layout.tables.defaultStyle,
                                      layout.tables.defaultTextDescription);
        static_cast<void>(RetainStyle(&layout, layout.tables.defaultStyle, kContentUse));
        static_cast<void>(RetainTextDescription(&layout, layout.tables.defaultTextDescription, 1));
    }
    while (line->characters.size() > 1) RemoveCharacter(layout, *line, 0);
    TextCharacter model = line->characters.back();
    model.logoReference = 0;
    model.advance = 0.0;
    std::vector<TextCharacter> records;
    for (size_t i = 0; text && i < length; ++i) {
        if (text[i] != 0x09 && text[i] < 0x20) continue;
        model.code = text[i];
        records.push_back(model);
        static_cast<void>(RetainStyle(&layout, model.style, kContentUse));
        static_cast<void>(RetainTextDescription(&layout, model.textDescription, 1));
    }
    line->characters.insert(line->characters.begin(), records.begin(), records.end());
    Invalidate(*line);
    return true;
}

bool InsertText(LayoutRecord& layout, uint32_t id, uint32_t offset, const char16_t* text, size_t length) {
    TE_RECORD* line = Line(layout, id);
    if (!line || line->characters.empty() || !text) return false;
    const size_t at = std::min<size_t>(offset, line->characters.size() - 1);
    TextCharacter model = line->characters[at];
    model.logoReference = 0;
    model.advance = 0.0;
    std::vector<TextCharacter> inserted;
    for (size_t i = 0; i < length; ++i) {
        model.code = text[i];
        inserted.push_back(model);
        static_cast<void>(RetainStyle(&layout, model.style, kContentUse));
        static_cast<void>(RetainTextDescription(&layout, model.textDescription, 1));
    }
    line->characters.insert(line->characters.begin() + ptrdiff_t(at), inserted.begin(), inserted.end());
    Invalidate(*line);
    return true;
}

bool SetLineMarker(LayoutRecord& layout, uint32_t id) {
    TE_RECORD* line = Line(layout, id);
    if (!line || line->characters.empty()) return false;
    SetLineHardEnd(*line);
    return true;
}

bool SetCharacterValues(LayoutRecord& layout, uint32_t id, uint32_t flags, const double* values, uint32_t n) {
    TE_RECORD* line = Line(layout, id);
    if (!line) return false;
    SetCharacterArrays(layout, *line, flags, values, n);
    return true;
}

bool RefreshTextObject(LayoutRecord& layout, uint32_t id) {
    TE_RECORD* line = Line(layout, id);
    if (!line) return false;
    Invalidate(*line);
    RelayoutChainOf(layout, line->chainKey);
    return true;
}

bool SetVerticalText(LayoutRecord& layout, uint32_t id, uint8_t flag) {
    TE_RECORD* line = Line(layout, id);
    if (!line) return false;
    line->verticalText = uint8_t(flag != 0);
    RelayoutChainOf(layout, line->chainKey);
    return true;
}

bool GetVerticalText(LayoutRecord& layout, uint32_t id, uint8_t* flag) {
    TE_RECORD* line = Line(layout, id);
    if (!line || !flag) return false;
    *flag = line->verticalText;
    return true;
}

double TopLeftXToBaseX(LayoutRecord& layout, uint32_t id, double x) {
    TE_RECORD* line = Line(layout, id);
    return line && !line->characters.empty() ? x - line->characters.front().leftOffset : x;
}

bool SetTextObjectLeading(LayoutRecord& layout, uint32_t id, double leading) {
    TE_RECORD* line = Line(layout, id);
    if (!line) return false;
    SetObjectLeading(*line, leading);
    return true;
}

bool SetLayoutTag(LayoutRecord& layout, uint32_t id, const LayoutTagData* record) {
    if (!Line(layout, id) || !record) return false;
    LayoutTag tag;
    for (size_t i = 0; i < kLayoutTagUnits - 1 && record->fileString[i] != 0; ++i)
        tag.fileString.push_back(record->fileString[i]);
    tag.seClass = record->seClass;
    tag.seCode = record->seCode;
    layout.tables.layoutTags[uint32_t(uint16_t(id)) << 16 | 5] = std::move(tag);
    return true;
}

bool SetCharLogo(LayoutRecord& layout, uint32_t id, uint32_t index, uint32_t logo) {
    TE_RECORD* line = Line(layout, id);
    if (!line || index >= line->characters.size()) return false;
    line->characters[index].logoReference = int32_t(logo);
    Invalidate(*line);
    return true;
}

bool SetTextSplineData(LayoutRecord& layout, uint32_t id, const SplineDataRecord* record) {
    TE_RECORD* line = Line(layout, id);
    if (!line || !record) return false;
    line->enclosingType = record->points.empty() ? kNormalText : kSplineText;
    line->offset = record->offset;
    line->size = {record->sizeX, record->sizeY};
    line->controlPoints = record->points;
    if (record->points.empty()) {
        line->XPos = record->crsrX;
        line->txBase = record->crsrY;
    }
    line->cursor = {record->crsrX, record->crsrY};
    Invalidate(*line);
    return true;
}

bool SetLineAlignment(LayoutRecord& layout, uint32_t id, int32_t alignment) {
    TE_RECORD* line = Line(layout, id);
    if (!line || alignment < 0 || alignment > 3) return false;
    line->Alignment = alignment;
    Invalidate(*line);
    return true;
}

bool SetObjectName(LayoutRecord& layout, uint32_t id, const char16_t* name) {
    GenericRenderObject* object = id ? LookupObject(layout, id) : nullptr;
    if (!object) return false;
    if (name == nullptr || *name == 0) {
        object->name.clear();
        return true;
    }
    const std::u16string wanted(name);
    for (const auto& [other, record] : layout.objects)
        if (record && record.get() != object && record->name == wanted) return false;
    object->name = wanted;
    object->anonymousID = 0;
    return true;
}

bool SetChainTabMode(LayoutRecord& layout, int32_t key, int32_t mode) {
    TextChain* chain = FindChain(layout, key);
    if (!chain) return false;
    chain->tabModeStyle = mode;
    chain->relayout = 1;
    return true;
}

bool SetChainProperties(LayoutRecord& layout, int32_t key, const ChainProperty* record) {
    TextChain* chain = FindChain(layout, key);
    if (!chain || !record) return false;
    chain->wordWrap = uint8_t(record->wordWrap != 0);
    chain->leading = record->leading;
    chain->lockedLinesX = uint8_t(record->lockedLinesX != 0);
    chain->lockedLinesY = uint8_t(record->lockedLinesY != 0);
    if (record->version > 7) {
        chain->boxCanGrow = uint8_t(record->boxCanGrow != 0);
        if (record->boxGiven) {
            chain->positionX = record->Position[0];
            chain->positionY = record->Position[1];
            chain->sizeX = record->Size[0];
            chain->sizeY = record->Size[1];
        }
    }
    chain->relayout = 1;
    return true;
}

bool SetChainTabCount(LayoutRecord& layout, int32_t key, uint32_t count) {
    TextChain* chain = FindChain(layout, key);
    if (!chain) return false;
    if (count != chain->tabs.size()) {
        chain->tabs.resize(count);
        chain->relayout = 1;
    }
    return true;
}

bool SetChainTab(LayoutRecord& layout, int32_t key, uint32_t index, const uint8_t* record) {
    TextChain* chain = FindChain(layout, key);
    TabStop stop;
    if (!chain || !record || index > chain->tabs.size() || !ReadTabRecord(record, stop)) return false;
    if (index == chain->tabs.size())
        chain->tabs.push_back(stop);
    else
        chain->tabs[index] = stop;
    chain->relayout = 1;
    return true;
}

bool SetGraphicPrimitive(LayoutRecord& layout, uint32_t id, const GraphicPrimitiveData* record) {
    GE_RECORD* graphic = Graphic(layout, id);
    if (!graphic || !record) return false;
    graphic->primitive = record->primitive;
    return true;
}

bool SetGraphicWinding(LayoutRecord& layout, uint32_t id, uint8_t flag) {
    GE_RECORD* graphic = Graphic(layout, id);
    if (!graphic) return false;
    graphic->windBeziers = uint8_t(flag != 0);
    return true;
}

bool SetLineParameters(LayoutRecord& layout, uint32_t id, const LineParametersData* record) {
    GE_RECORD* graphic = Graphic(layout, id);
    if (!graphic || !record) return false;
    graphic->endCaps = record->EndCaps;
    graphic->joinType = record->JoinType;
    graphic->lineWidth = record->LineWidth;
    graphic->miterLimit = record->MiterLimit;
    if (record->version >= 2) graphic->windBeziers = uint8_t(record->windBeziers != 0);
    return true;
}

bool SetGraphicLogo(LayoutRecord& layout, uint32_t id, uint32_t logo) {
    GE_RECORD* graphic = Graphic(layout, id);
    if (!graphic || !FindLogo(&layout, logo)) return false;
    graphic->logo = logo;
    return true;
}

bool SetGraphicStyle(LayoutRecord& layout, uint32_t id, uint32_t style) {
    GE_RECORD* graphic = Graphic(layout, id);
    if (!graphic || !StyleExists(&layout, style)) return false;
    if (graphic->style == style) return true;
    static_cast<void>(RetainStyle(&layout, style, 1));
    if (graphic->style != 0) static_cast<void>(ReleaseStyle(&layout, graphic->style, 1));
    graphic->style = style;
    return true;
}

bool SetGraphicDefaultStyle(LayoutRecord& layout, uint32_t id) {
    return Graphic(layout, id) && SetGraphicStyle(layout, id, GetDefaultStyle(&layout));
}

bool SetGraphicRotation(LayoutRecord& layout, uint32_t id, double angle) {
    GE_RECORD* graphic = Graphic(layout, id);
    if (!graphic) return false;
    graphic->rotation = angle;
    return true;
}

bool SetFillets(LayoutRecord& layout, uint32_t id, const double* fillets) {
    GE_RECORD* graphic = Graphic(layout, id);
    if (!graphic || !fillets) return false;
    std::copy(fillets, fillets + 8, graphic->fillets);
    return true;
}

bool SetGraphicAttributes(LayoutRecord& layout, uint32_t id, uint32_t value) {
    GE_RECORD* graphic = Graphic(layout, id);
    if (!graphic) return false;
    graphic->attributes = value;
    return true;
}

bool SetObjectX(LayoutRecord& layout, uint32_t id, double x) {
    GenericRenderObject* object = id ? LookupObject(layout, id) : nullptr;
    if (!object) return false;
    const Point2 origin = object->GetOrigin();
    return SetObjectPosition(layout, *object, Point2{x, origin.y}, 0);
}

bool SetObjectY(LayoutRecord& layout, uint32_t id, double y) {
    GenericRenderObject* object = id ? LookupObject(layout, id) : nullptr;
    if (!object) return false;
    const Point2 origin = object->GetOrigin();
    return SetObjectPosition(layout, *object, Point2{origin.x, y}, 0);
}

namespace building {

// One side of a graphic's size, its points scaled along that axis by new over old.
bool SetGraphicExtent(LayoutRecord& layout, uint32_t id, double value, bool horizontal) {
    GE_RECORD* graphic = Graphic(layout, id);
    if (!graphic) return false;
    if (!(value >= building::kLeastGraphicSize)) value = building::kLeastGraphicSize;
    double& side = horizontal ? graphic->size.x : graphic->size.y;
    if (side > 0.0 && std::isfinite(value / side) && !graphic->controlPoints.empty()) {
        const double factor = value / side;
        const double origin = horizontal ? graphic->cursor.x : graphic->cursor.y;
        for (ControlPoint& p : graphic->controlPoints)
            for (Point2* q : {&p.point, &p.in, &p.out}) {
                double& c = horizontal ? q->x : q->y;
                c = origin + (c - origin) * factor;
            }
    }
    side = value;
    return true;
}

} // namespace building

bool SetGraphicWidth(LayoutRecord& layout, uint32_t id, double value) {
    return building::SetGraphicExtent(layout, id, value, true);
}

bool SetGraphicHeight(LayoutRecord& layout, uint32_t id, double value) {
    return building::SetGraphicExtent(layout, id, value, false);
}

bool SetSkew(LayoutRecord& layout, uint32_t id, const double* horizontal, const double* vertical) {
    GenericRenderObject* object = id ? LookupObject(layout, id) : nullptr;
    if (!object) return false;
    if (horizontal) object->SetSkewHorizontal(*horizontal);
    if (vertical) object->SetSkewVertical(*vertical);
    return true;
}

} // namespace restrel
