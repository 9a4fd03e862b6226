// The read-only queries of a layout's pages, objects and chain defaults that the layout file's writer
// makes, each filling a caller's record by its version word. Walks over draw objects, chains and the
// lines of a chain are small cursors; a layout must not change while one is in use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>

#include "title/document/model/Layout.h"

namespace restrel {

struct LayoutDimensionData {
    uint32_t version;
    uint32_t pXPIXELS;
    uint32_t pYLINES;
    double pSCREENAR;
    int32_t growthDirection;
};
// False only for a null layout or record.
bool GetLayoutDimension(LayoutRecord* layout, LayoutDimensionData* record);

// Row 0 to 7 of the chain defaults: with a record its fields (version 2), with a tab array (16-byte tab
// records) the first min(*count, stops) stops. *count becomes the row's number of stops, which is
// answered; 0 for a row out of range or a null layout or count.
uint32_t GetChainDefaultsEx(LayoutRecord* layout, uint32_t row, TextChainDefaults* record, uint8_t* tabs,
                            uint32_t* count);

// A font description (288 bytes) made ready for a query to fill: size 288, version 1, the rest cleared.
void InitFontDescription(uint8_t* description);

// Painter 0 to 15, -1 or 1000 to 1015 of a style; 0 for any other number or an unknown style.
uint32_t GetStylePainterShader(LayoutRecord* layout, uint32_t style, int32_t painter);

// The layer's page; null for an index not below the layer count.
Page* GetLayerDrawList(LayoutRecord* layout, uint32_t layer);
struct DrawObjectCursor {
    Page* page = nullptr;
    size_t index = 0;
};
// At the page's first object; false (nothing to walk) when the page is empty or null.
bool BeginDrawList(Page* page, DrawObjectCursor& cursor);
uint32_t CurrentDrawId(const DrawObjectCursor& cursor);
// False at the end.
bool NextDraw(DrawObjectCursor& cursor);

// Graphic objects: false (0) for an id that names no graphic object.
bool GetGraphicStyle(LayoutRecord* layout, uint32_t id, uint32_t* style);
struct GraphicPrimitiveData {
    uint32_t size;
    uint32_t version;
    uint32_t primitive;
};
bool GetGraphicPrimitive(LayoutRecord* layout, uint32_t id, GraphicPrimitiveData* record);
uint32_t GetGraphicLogo(LayoutRecord* layout, uint32_t id);
struct GraphicGeometryData {
    uint32_t version;
    double gRotate;
    double fillets[8];
    double gCrsrX, gCrsrY, gSizeX, gSizeY;
    uint32_t gAttribute;
    double horizontal, vertical; // from version 3
};
bool GetGraphicGeometry(LayoutRecord* layout, uint32_t id, GraphicGeometryData* record);
struct LineParametersData {
    uint32_t version;
    int32_t EndCaps;
    int32_t JoinType;
    double LineWidth;
    double MiterLimit;
    uint8_t windBeziers; // from version 2
};
// True exactly for primitives 16 to 18; the four line fields are filled for 16 and 17 only.
bool GetLineParameters(LayoutRecord* layout, uint32_t id, LineParametersData* record);
uint32_t GetControlPointCount(LayoutRecord* layout, uint32_t id);
struct ControlPointData {
    uint32_t version;
    Point2 cp, forward, backward;
    int32_t continuity;
};
bool GetControlPoint(LayoutRecord* layout, uint32_t id, uint32_t index, ControlPointData* record);

// Chains of a layer, in the layer's order, and the lines of a chain. A line without an id (0) is passed
// over rather than ending the walk, so the lines and chains after it are still reached; a chain with no
// line that has an id is passed over.
struct LayerChainCursor {
    std::list<TextChain>* chains = nullptr;
    std::list<TextChain>::iterator at;
};
bool BeginLayerChains(LayoutRecord* layout, uint32_t layer, LayerChainCursor& cursor);
// The key of the current chain; 0 at the end (keys are never 0).
int32_t CurrentChainKey(const LayerChainCursor& cursor);
void NextChain(LayerChainCursor& cursor);

// The chain with that key: its box, flags and tab mode (boxCanGrow from version 8); the two implicit tab
// fields are left as the caller set them. 1, or 0 when no chain has the key.
uint8_t GetChainProperties(LayoutRecord* layout, int32_t key, ChainProperty* record);
uint8_t GetChainTabCount(LayoutRecord* layout, int32_t key, uint32_t* count);
// Stop n into a 16-byte tab record; 0 for a record of version 0 or an index not below the count.
uint8_t GetChainTab(LayoutRecord* layout, int32_t key, uint32_t index, uint8_t* record);
struct ChainObjectCursor {
    TextChain* chain = nullptr;
    size_t index = 0;
};
bool BeginChainObjects(LayoutRecord* layout, int32_t key, ChainObjectCursor& cursor);
uint32_t ChainObjectsCurrent(const ChainObjectCursor& cursor);
void ChainObjectsNext(ChainObjectCursor& cursor);

// Text lines.
struct BasePropertiesData {
    uint32_t version;
    double txBase;
    double XPos;
    double angle;
    int32_t verticalText;
    int32_t directionCode;
    double objectLeading; // from version 5
};
// True whenever layout and record are given; an unknown id leaves the record as it was.
bool GetBaseProperties(LayoutRecord* layout, uint32_t id, BasePropertiesData* record);
struct SplineDataRecord {
    uint32_t version;
    double offset;
    double crsrX, crsrY, sizeX, sizeY;
    ControlPoints points;
};
// For a spline line or a line with control points; false otherwise.
bool GetSplineData(LayoutRecord* layout, uint32_t id, SplineDataRecord* record);
bool GetEnclosingObjectType(LayoutRecord* layout, uint32_t id, uint32_t* type);
// True for a text line; the alignment is written when asked for.
bool GetLineAlignment(LayoutRecord* layout, uint32_t id, int32_t* alignment);
inline constexpr size_t kLayoutTagUnits = 75;
struct LayoutTagData {
    uint32_t version;
    char16_t fileString[kLayoutTagUnits];
    uint8_t seClass;
    uint16_t seCode;
};
// The tag's path is cut to 74 characters and terminated.
bool GetLayoutTag(LayoutRecord* layout, uint32_t id, LayoutTagData* record);
// The line's record count, terminator included (0 for an unknown id); with a buffer the codes of the
// first min(capacity, count) records, without a terminating 0.
uint32_t GetLineText(LayoutRecord* layout, uint32_t id, char16_t* buffer, uint32_t capacity);
// 1 when the line has records and its terminator ends the line hard.
uint8_t HasLineMarker(LayoutRecord* layout, uint32_t id);
struct ObjectNameData {
    uint32_t version;
    uint32_t anonymousID;
    const char16_t* name; // from version 2; null when the object has no name
};
bool GetObjectName(LayoutRecord* layout, uint32_t id, ObjectNameData* record);

} // namespace restrel
