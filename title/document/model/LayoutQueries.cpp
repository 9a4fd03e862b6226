// The writer's queries over the layout's records.
#include "title/document/model/LayoutQueries.h"

#include "title/document/model/TextPlacement.h"

#include <algorithm>

#include "title/document/model/Bytes.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/References.h"
#include "title/document/model/Styles.h"

namespace restrel {

namespace {

// Answers read-only questions about a layout by copying fields into records the caller owns. Line,
// Graphic and Chain turn a null layout or an unknown id into null, so the queries built on them
// need to test just one pointer. Where a record's version is tested, the caller must have set it
// beforehand, as it decides which later fields are written. The walks go Begin, Current, Next;
// their cursors hold pointers, indexes and iterators into the layout's own containers, which is
// why the layout must stay unchanged meanwhile.
TE_RECORD* Line(LayoutRecord* layout, uint32_t id) {
    return layout ? LookupTextObject(*layout, id) : nullptr;
}

GE_RECORD* Graphic(LayoutRecord* layout, uint32_t id) {
    return layout ? LookupGraphicObject(*layout, id) : nullptr;
}

// Key 0 is refused before the search, since 0 is what CurrentChainKey gives at the end of a walk.
TextChain* Chain(LayoutRecord* layout, int32_t key) {
    return layout && key != 0 ? FindChainOfObject(*layout, key) : nullptr;
}

} // namespace

bool GetLayoutDimension(LayoutRecord* layout, LayoutDimensionData* record) {
    if (!layout || !record) return false;
    record->pXPIXELS = layout->pXPIXELS;
    record->pYLINES = layout->pYLINES;
    record->pSCREENAR = layout->pSCREENAR;
    record->growthDirection = layout->growthDirection;
    return true;
}

// The count is capacity on the way in and total on the way out. With 5 stops and *count 3, three
// tab records are written, then *count becomes 5 and 5 is returned. With a null tab array the
// incoming count is not read, so a first call can ask for the size. A result of 0 can also mean a
// valid row without stops; only then is *count set to 0, as a refused call leaves it alone.
uint32_t GetChainDefaultsEx(LayoutRecord* layout, uint32_t row, TextChainDefaults* record, uint8_t* tabs,
                            uint32_t* count) {
    if (!layout || !count || row >= layout->defaults.chainDefaults.size()) return 0;
    const ChainDefaultRow& defaults = layout->defaults.chainDefaults[row];
    if (record) {
        record->leading = defaults.leading;
        record->wordWrap = defaults.wordWrap;
        record->lockedLinesX = defaults.lockedLinesX;
        record->lockedLinesY = defaults.lockedLinesY;
        record->boxCanGrow = defaults.boxCanGrow;
        record->Alignment = defaults.Alignment;
        record->tabModeStyle = defaults.tabModeStyle;
        record->implicitTabSpacing = defaults.implicitTabSpacing;
        record->implicitTabType = defaults.implicitTabType;
    }
    const uint32_t stops = uint32_t(defaults.tabs.size());
    if (tabs) {
        // Must be taken before *count is overwritten with the total below.
        const uint32_t n = std::min(*count, stops);
        for (uint32_t i = 0; i < n; ++i) WriteTabRecord(tabs + i * tabrecord::kSize, defaults.tabs[i]);
    }
    *count = stops;
    return stops;
}

// The buffer must hold at least kFontPartSize bytes. Clearing comes first, as it would otherwise
// wipe the size at offset 0 and the version at offset 4.
void InitFontDescription(uint8_t* description) {
    std::fill_n(description, kFontPartSize, uint8_t(0));
    SetWord(description, 0, uint32_t(kFontPartSize));
    SetWord(description, 4, 1);
}

// A failed lookup and a reference whose shader is 0 look the same to the caller.
uint32_t GetStylePainterShader(LayoutRecord* layout, uint32_t style, int32_t painter) {
    ShaderRefRecord record{1, 0};
    return GetShaderRef(layout, style, painter, &record) ? record.shader : 0;
}

Page* GetLayerDrawList(LayoutRecord* layout, uint32_t layer) {
    return layout && layer < layout->pages.size() ? layout->pages[layer].get() : nullptr;
}

// The cursor is set even when the answer is false, so CurrentDrawId and NextDraw can still be
// called on it and give 0 and false.
bool BeginDrawList(Page* page, DrawObjectCursor& cursor) {
    cursor = DrawObjectCursor{page, 0};
    return page && !page->drawObjects.empty();
}

// 0 comes back at the end but also for a null slot in the middle, so a walk should stop on
// NextDraw's answer and not on a 0 id.
uint32_t CurrentDrawId(const DrawObjectCursor& cursor) {
    if (!cursor.page || cursor.index >= cursor.page->drawObjects.size()) return 0;
    const GE_RECORD* object = cursor.page->drawObjects[cursor.index];
    return object ? object->id : 0;
}

bool NextDraw(DrawObjectCursor& cursor) {
    if (!cursor.page || cursor.index >= cursor.page->drawObjects.size()) return false;
    // On a page of 3 objects the index goes 0, 1, 2 and then 3, where the answer is false. Further
    // calls stop at the check above and leave it at 3.
    return ++cursor.index < cursor.page->drawObjects.size();
}

bool GetGraphicStyle(LayoutRecord* layout, uint32_t id, uint32_t* style) {
    const GE_RECORD* object = Graphic(layout, id);
    if (!object || !style) return false;
    *style = object->style;
    return true;
}

bool GetGraphicPrimitive(LayoutRecord* layout, uint32_t id, GraphicPrimitiveData* record) {
    const GE_RECORD* object = Graphic(layout, id);
    if (!object || !record) return false;
    record->primitive = object->primitive;
    return true;
}

// The logo field is reported only for primitive 12; whatever it holds on another primitive is
// hidden behind 0.
uint32_t GetGraphicLogo(LayoutRecord* layout, uint32_t id) {
    const GE_RECORD* object = Graphic(layout, id);
    return object && object->primitive == 12 ? object->logo : 0;
}

bool GetGraphicGeometry(LayoutRecord* layout, uint32_t id, GraphicGeometryData* record) {
    const GE_RECORD* object = Graphic(layout, id);
    if (!object || !record) return false;
    record->gRotate = object->rotation;
    // The record has room for 8 fillets, so the object's array must not grow past that without the
    // record changing too.
    std::copy(std::begin(object->fillets), std::end(object->fillets), record->fillets);
    record->gCrsrX = object->cursor.x;
    record->gCrsrY = object->cursor.y;
    record->gSizeX = object->size.x;
    record->gSizeY = object->size.y;
    record->gAttribute = object->attributes;
    // A caller with a lower version gets the skew fields back untouched, while the call still
    // succeeds.
    if (record->version >= 3) {
        record->horizontal = object->skewHorizontal;
        record->vertical = object->skewVertical;
    }
    return true;
}

// Primitive 18 succeeds without touching the caps, join, width or miter fields. With version 1 it
// succeeds and writes nothing, so a caller should not read those fields on the strength of the
// answer alone.
bool GetLineParameters(LayoutRecord* layout, uint32_t id, LineParametersData* record) {
    const GE_RECORD* object = Graphic(layout, id);
    if (!object || !record || object->primitive < 16 || object->primitive > 18) return false;
    if (object->primitive != 18) {
        record->EndCaps = object->endCaps;
        record->JoinType = object->joinType;
        record->LineWidth = object->lineWidth;
        record->MiterLimit = object->miterLimit;
    }
    if (record->version >= 2) record->windBeziers = object->windBeziers;
    return true;
}

// Gives 0 for an object that is not a path even if it has points stored, whereas GetControlPoint
// checks only the index against the stored points. A writer that loops up to this count therefore
// skips such points.
uint32_t GetControlPointCount(LayoutRecord* layout, uint32_t id) {
    GE_RECORD* object = Graphic(layout, id);
    return object && object->IsPathObject() ? uint32_t(object->controlPoints.size()) : 0;
}

bool GetControlPoint(LayoutRecord* layout, uint32_t id, uint32_t index, ControlPointData* record) {
    const GE_RECORD* object = Graphic(layout, id);
    if (!object || !record || index >= object->controlPoints.size()) return false;
    const ControlPoint& point = object->controlPoints[index];
    record->cp = point.point;
    // The record's forward handle is the point's out side and its backward handle the in side;
    // swapping them would reverse the curve's tangents.
    record->forward = point.out;
    record->backward = point.in;
    record->continuity = int32_t(point.kind);
    return true;
}

namespace {

// The first line of a chain that has an id; null when none has one (such a chain has nothing to write).
const TE_RECORD* FirstNamedLine(const TextChain& chain) {
    for (const TE_RECORD* line : chain.lines)
        if (line && line->id != 0) return line;
    return nullptr;
}

// Leaves the cursor on a chain that has a line with an id, or at the end. BeginLayerChains and
// NextChain both finish with it, so CurrentChainKey needs to test only for the end.
void SkipChainsWithoutLines(LayerChainCursor& cursor) {
    while (cursor.at != cursor.chains->end() && !FirstNamedLine(*cursor.at)) ++cursor.at;
}

// Keeps the rule ChainObjectsCurrent relies on: the index is either at the end or on a non-null
// line with a nonzero id.
void SkipLinesWithoutId(ChainObjectCursor& cursor) {
    const std::vector<TE_RECORD*>& lines = cursor.chain->lines;
    while (cursor.index < lines.size() && (!lines[cursor.index] || lines[cursor.index]->id == 0))
        ++cursor.index;
}

} // namespace

// True means the layer has chains, not that one is worth writing: if none has a line with an id,
// the cursor is already at the end and CurrentChainKey gives 0. On false the cursor is not
// changed, so it should be a fresh one.
bool BeginLayerChains(LayoutRecord* layout, uint32_t layer, LayerChainCursor& cursor) {
    Page* page = GetLayerDrawList(layout, layer);
    if (!page || page->chains.empty()) return false;
    cursor.chains = &page->chains;
    cursor.at = page->chains.begin();
    SkipChainsWithoutLines(cursor);
    return true;
}

int32_t CurrentChainKey(const LayerChainCursor& cursor) {
    if (!cursor.chains || cursor.at == cursor.chains->end()) return 0;
    return cursor.at->key;
}

void NextChain(LayerChainCursor& cursor) {
    // Stepping an iterator past the end is undefined, so a call at the end does nothing.
    if (!cursor.chains || cursor.at == cursor.chains->end()) return;
    ++cursor.at;
    SkipChainsWithoutLines(cursor);
}

uint8_t GetChainProperties(LayoutRecord* layout, int32_t key, ChainProperty* record) {
    TextChain* chain = Chain(layout, key);
    if (!chain || !record) return 0;
    record->wordWrap = chain->wordWrap;
    record->Position[0] = chain->positionX;
    record->Position[1] = chain->positionY;
    // The box as a caller reads it: the stored width times the screen aspect (the setter divides).
    const Point2 size = ChainBoxSize(*layout, *chain, false);
    record->Size[0] = size.x;
    record->Size[1] = size.y;
    record->leading = chain->leading;
    record->lockedLinesX = chain->lockedLinesX;
    record->lockedLinesY = chain->lockedLinesY;
    record->tabModeStyle = chain->tabModeStyle;
    // Below that version the caller's boxCanGrow stays as it was.
    if (record->version >= kChainPropertyVersion) record->boxCanGrow = chain->boxCanGrow;
    return 1;
}

uint8_t GetChainTabCount(LayoutRecord* layout, int32_t key, uint32_t* count) {
    const TextChain* chain = Chain(layout, key);
    if (!chain || !count) return 0;
    *count = uint32_t(chain->tabs.size());
    return 1;
}

uint8_t GetChainTab(LayoutRecord* layout, int32_t key, uint32_t index, uint8_t* record) {
    const TextChain* chain = Chain(layout, key);
    TabStop ignored;
    // Reading the caller's record first serves as the check of its version; the stop read is
    // thrown away. This must come before WriteTabRecord, which overwrites the record.
    if (!chain || !record || !ReadTabRecord(record, ignored) || index >= chain->tabs.size()) return 0;
    WriteTabRecord(record, chain->tabs[index]);
    return 1;
}

// Unlike BeginLayerChains, this answers false when the chain exists but has no line with an id.
bool BeginChainObjects(LayoutRecord* layout, int32_t key, ChainObjectCursor& cursor) {
    cursor = ChainObjectCursor{Chain(layout, key), 0};
    if (!cursor.chain) return false;
    SkipLinesWithoutId(cursor);
    return cursor.index < cursor.chain->lines.size();
}

uint32_t ChainObjectsCurrent(const ChainObjectCursor& cursor) {
    if (!cursor.chain || cursor.index >= cursor.chain->lines.size()) return 0;
    // Dereferenced without a null test, which holds only as long as the cursor was moved by
    // BeginChainObjects and ChainObjectsNext.
    return cursor.chain->lines[cursor.index]->id;
}

void ChainObjectsNext(ChainObjectCursor& cursor) {
    if (!cursor.chain || cursor.index >= cursor.chain->lines.size()) return;
    ++cursor.index;
    SkipLinesWithoutId(cursor);
}

bool GetBaseProperties(LayoutRecord* layout, uint32_t id, BasePropertiesData* record) {
    if (!layout || !record) return false;
    const TE_RECORD* line = Line(layout, id);
    // An unknown id also answers true, so the caller should fill the record with usable defaults
    // beforehand.
    if (!line) return true;
    record->txBase = line->txBase;
    record->XPos = line->XPos;
    record->angle = line->rotation;
    record->verticalText = line->verticalText;
    record->directionCode = line->directionCode;
    if (record->version >= 5) record->objectLeading = line->objectLeading;
    return true;
}

bool GetSplineData(LayoutRecord* layout, uint32_t id, SplineDataRecord* record) {
    const TE_RECORD* line = Line(layout, id);
    // Either condition is enough: a spline line without control points succeeds with none, and a
    // line of another type succeeds once it has points.
    if (!line || !record || (line->enclosingType != kSplineText && line->controlPoints.empty())) return false;
    record->offset = line->offset;
    record->crsrX = line->cursor.x;
    record->crsrY = line->cursor.y;
    record->sizeX = line->size.x;
    record->sizeY = line->size.y;
    record->points = line->controlPoints;
    return true;
}

bool GetEnclosingObjectType(LayoutRecord* layout, uint32_t id, uint32_t* type) {
    const TE_RECORD* line = Line(layout, id);
    if (!line || !type) return false;
    *type = line->enclosingType;
    return true;
}

// With a null alignment this serves as a test of whether the id names a text line.
bool GetLineAlignment(LayoutRecord* layout, uint32_t id, int32_t* alignment) {
    const TE_RECORD* line = Line(layout, id);
    if (!line) return false;
    if (alignment) *alignment = line->Alignment;
    return true;
}

bool GetLayoutTag(LayoutRecord* layout, uint32_t id, LayoutTagData* record) {
    if (!Line(layout, id) || !record) return false;
    const LayoutTag* found = AccessObjectTag(*layout, kObjectTagKind, uint16_t(id), 0);
    if (!found) return false;
    const LayoutTag& tag = *found;
    // One unit is kept for the terminator: a path of 80 characters is cut to 74 with the 0 at
    // index 74, while one of 10 gets its 0 at index 10 and the units after that are not cleared.
    const size_t n = std::min(tag.fileString.size(), kLayoutTagUnits - 1);
    std::copy_n(tag.fileString.data(), n, record->fileString);
    record->fileString[n] = 0;
    record->seClass = tag.seClass;
    record->seCode = tag.seCode;
    return true;
}

// Returns the full count whatever the capacity: for 6 records and capacity 4, four codes are
// written and 6 is returned. A caller can pass a null buffer first to learn the size, and must
// compare the result with its capacity to notice a cut.
uint32_t GetLineText(LayoutRecord* layout, uint32_t id, char16_t* buffer, uint32_t capacity) {
    const TE_RECORD* line = Line(layout, id);
    if (!line) return 0;
    const uint32_t count = uint32_t(line->characters.size());
    if (buffer)
        for (uint32_t i = 0; i < std::min(capacity, count); ++i)
            buffer[i] = char16_t(line->characters[i].code);
    return count;
}

uint8_t HasLineMarker(LayoutRecord* layout, uint32_t id) {
    const TE_RECORD* line = Line(layout, id);
    // A negative advance on the last record is the sign of a hard end. The empty test has to stand
    // first, because back() on an empty vector is undefined.
    return line && !line->characters.empty() && line->characters.back().advance < 0.0 ? 1 : 0;
}

bool GetObjectName(LayoutRecord* layout, uint32_t id, ObjectNameData* record) {
    GenericRenderObject* object = layout ? LookupObject(*layout, id) : nullptr;
    if (!object || !record) return false;
    record->anonymousID = object->anonymousID;
    // The pointer leads into the object's own string, so it must be used or copied before the
    // object is renamed or deleted. A version 1 caller's name field is not written.
    if (record->version >= 2) record->name = object->name.empty() ? nullptr : object->name.c_str();
    return true;
}

} // namespace restrel
