// The C interface of Restrel, the title document library, as its one caller (the layout engine) binds
// it by ordinal (RestrelExports.def). A layout handle is the address of a layout record; nothing is
// reported by exceptions: failures are the 0, null or false results each call names.
#pragma once

#include <cstdint>

#include "title/document/model/ChainDefaults.h"
#include "title/document/model/ChainObjects.h"
#include "title/document/model/ChainProperties.h"
#include "title/document/model/ChangeScopes.h"
#include "title/document/model/CharacterStyles.h"
#include "title/document/model/ControlPointEdits.h"
#include "title/document/model/DrawAttributes.h"
#include "title/document/model/GrabHandles.h"
#include "title/document/model/GraphicKinds.h"
#include "title/document/model/Groups.h"
#include "title/document/model/LayoutCopying.h"
#include "title/document/model/LayoutFrame.h"
#include "title/document/model/LegacyImport.h"
#include "title/document/model/ObjectLifetime.h"
#include "title/document/model/ObjectPlacement.h"
#include "title/document/model/ObjectResize.h"
#include "title/document/model/ObjectWalks.h"
#include "title/document/model/References.h"
#include "title/document/model/SelectionFrame.h"
#include "title/document/model/SelectionTransform.h"
#include "title/document/model/Shaders.h"
#include "title/document/model/Styles.h"
#include "title/document/model/TableRecords.h"
#include "title/document/model/TextEditing.h"
#include "title/document/model/TextNavigation.h"
#include "title/document/model/TextOrientation.h"
#include "title/document/model/TextQueries.h"
#include "title/layers/ulvane/Ulvane.h"

using LDLayout = restrel::LayoutRecord*;

namespace Lumaret {
class DataBlock;
}

// An iterator the library hands out; freed with LDFreeIterator.
class LDIterator {
public:
    virtual ~LDIterator() = default;
};

extern "C" {

int32_t LDInitialize();
void LDTerminate();
void CallViewer();
void LDFreeMemory(void* buffer);
void LDFreeIterator(LDIterator* iterator);

LDLayout LDCreateLayout(uint8_t setUp);
LDLayout LDCreateLayoutSized(double width, double height, double aspect);
LDLayout LDDuplicateLayout(LDLayout source);
LDLayout LDCopyLayout(LDLayout destination, LDLayout source, uint32_t flags);
LDLayout LDCopyLayoutEx(LDLayout destination, LDLayout source, const uint16_t* first, const uint16_t* end,
                        uint32_t flags);
void LDDestroyLayout(LDLayout layout);

restrel::HookRecord* LDSetChangeCallbacks(LDLayout layout, restrel::HookRecord* hook);
restrel::HookRecord* LDSetStyleChangedHook(LDLayout layout, restrel::HookRecord* hook);
restrel::HookRecord* LDSetShaderChangedHook(LDLayout layout, restrel::HookRecord* hook);
restrel::HookRecord* LDSetTextDescriptionChangedHook(LDLayout layout, restrel::HookRecord* hook);
restrel::HookRecord* LDSetSettingChangedHook(LDLayout layout, restrel::HookRecord* hook);
restrel::HookRecord* LDSetListChangedHook(LDLayout layout, restrel::HookRecord* hook);
void LDAddChangeListener(LDLayout layout, restrel::ChangeListener* listener);
void LDRemoveChangeListener(LDLayout layout, restrel::ChangeListener* listener);
#define RESTREL_CHANGE_SET(name)                                                                             \
    void LDVisitChanged##name(LDLayout layout, restrel::ChangeVisitor* visitor);                             \
    void LDClearChanged##name(LDLayout layout);
RESTREL_CHANGE_SET(Objects)
RESTREL_CHANGE_SET(ObjectKeys)
RESTREL_CHANGE_SET(Settings)
RESTREL_CHANGE_SET(Styles)
RESTREL_CHANGE_SET(TextDescriptions)
RESTREL_CHANGE_SET(Shaders)
RESTREL_CHANGE_SET(Lists)
RESTREL_CHANGE_SET(Extents)
RESTREL_CHANGE_SET(LayoutProperties)
#undef RESTREL_CHANGE_SET

uint32_t LDGetDefaultStyle(LDLayout layout);
uint32_t LDNextStyle(LDLayout layout, uint32_t id);
uint8_t LDStyleExists(LDLayout layout, uint32_t id);
uint32_t LDCreateStyle(LDLayout layout, uint32_t requested);
uint32_t LDDuplicateStyle(LDLayout layout, uint32_t source);
// Makes the style the module default look every new layout's default style is made from.
uint8_t LDSetDefaultStyleDescription(LDLayout layout, uint32_t style);
uint8_t LDRetainStyle(LDLayout layout, uint32_t id, uint32_t kind);
uint8_t LDReleaseStyle(LDLayout layout, uint32_t id, uint32_t kind);
uint8_t LDGetStyleUse(LDLayout layout, uint32_t id, uint8_t* contentUse, uint8_t* holderUse);
uint8_t LDGetStyleBase(LDLayout layout, uint32_t id, restrel::StyleBaseRecord* record);
uint8_t LDSetStyleBase(LDLayout layout, const restrel::StyleBaseRecord* record, uint32_t id);
uint8_t LDGetShaderRef(LDLayout layout, uint32_t id, int32_t painter, restrel::ShaderRefRecord* record);
uint8_t LDSetShaderRef(LDLayout layout, uint32_t id, int32_t painter, uint32_t shader);
uint32_t LDGetFragmentCount(LDLayout layout, uint32_t id);
uint8_t LDGetFragment(LDLayout layout, uint32_t id, uint32_t index, restrel::FragmentRecord* record);
uint8_t LDSetFragment(LDLayout layout, uint32_t id, uint32_t index, const restrel::FragmentRecord* record);
uint8_t LDInsertFragments(LDLayout layout, uint32_t id, uint32_t index, uint32_t count,
                          const restrel::FragmentRecord* records);
uint8_t LDDeleteFragments(LDLayout layout, uint32_t id, uint32_t first, uint32_t end);

uint32_t LDCreateShader(LDLayout layout, uint32_t requested);
uint32_t LDNextShader(LDLayout layout, uint32_t id);
uint8_t LDGetShader(LDLayout layout, uint32_t id, restrel::ShaderData* record);
uint8_t LDSetShader(LDLayout layout, uint32_t id, const restrel::ShaderData* record);
uint32_t LDCreateTexture(LDLayout layout, uint32_t requested);
uint32_t LDNextTexture(LDLayout layout, uint32_t id);
uint8_t LDGetTexture(LDLayout layout, uint32_t id, restrel::TextureData* record);
uint8_t LDSetTexture(LDLayout layout, uint32_t id, const restrel::TextureData* record);

uint32_t LDCreateLogo(LDLayout layout);
uint32_t LDNextLogo(LDLayout layout, uint32_t id);
uint8_t LDGetLogo(LDLayout layout, uint32_t id, restrel::LogoData* record);
uint8_t LDSetLogo(LDLayout layout, uint32_t id, const restrel::LogoData* record);
uint16_t LDAddLogoFileReference(LDLayout layout, const char16_t* path);
uint16_t LDAddTextureFileReference(LDLayout layout, const char16_t* path);
uint8_t LDGetLogoFileReference(LDLayout layout, uint32_t id, restrel::FileReferenceData* record);
uint8_t LDGetTextureFileReference(LDLayout layout, uint32_t id, restrel::FileReferenceData* record);
LDIterator* LDBeginFileReferences(LDLayout layout);
uint32_t LDGetFileReferencePath(LDIterator* iterator, char16_t* buffer, uint32_t length);
uint8_t LDSetFileReferencePath(LDIterator* iterator, const char16_t* path);
LDIterator* LDNextFileReference(LDIterator* iterator);
void LDEndFileReferences(LDIterator* iterator);
LDIterator* LDBeginLayoutTags(LDLayout layout, uint8_t filter);
uint8_t LDNextLayoutTag(LDIterator* iterator, char16_t* buffer, uint32_t length, uint32_t* tagClass,
                        uint32_t* code);
uint8_t LDGetBackground(LDLayout layout, restrel::BackgroundData* record);
uint8_t LDSetBackground(LDLayout layout, const restrel::BackgroundData* record);
uint8_t LDSetBackgroundShader(LDLayout layout, uint32_t shader);
uint8_t LDGetGraphicDefaults(LDLayout layout, restrel::GraphicDefaultsData* record);
uint8_t LDSetGraphicDefaults(LDLayout layout, const restrel::GraphicDefaultsData* record);

uint32_t LDGetDefaultTextDescription(LDLayout layout);
uint32_t LDNextTextDescription(LDLayout layout, uint32_t id);
uint8_t LDTextDescriptionExists(LDLayout layout, uint32_t id);
uint32_t LDCreateTextDescription(LDLayout layout, uint32_t requested);
uint32_t LDDuplicateTextDescription(LDLayout layout, uint32_t source);
uint8_t LDRetainTextDescription(LDLayout layout, uint32_t id, uint32_t kind);
uint8_t LDReleaseTextDescription(LDLayout layout, uint32_t id, uint32_t kind);
uint8_t LDGetTypeSpec(LDLayout layout, uint8_t* spec, uint32_t id, int32_t useMissing);
uint8_t LDSetTypeSpec(LDLayout layout, uint32_t id, const uint8_t* spec, int32_t substitution);
uint8_t LDSetDefaultTypeSpec(LDLayout layout, uint32_t id);

// The cached content extent alone (LDGetContentBounds) and combined with the frame for the layout's
// effect (LDGetContentExtent), as four doubles left, top, right, bottom; neither recomputes it. Nothing
// for a null layout or address.
void LDGetContentBounds(LDLayout layout, double* rect);
void LDGetContentExtent(LDLayout layout, double* rect);

// The frame: width in pixels, height in lines, screen aspect (stored as given, no re-layout); the effect
// type and growth direction.
// The layout emptied (as constructed) and given the frame.
LDLayout LDResetLayoutDimensions(LDLayout layout, uint32_t width, uint32_t height, double aspect);
uint32_t LDGetXPixels(LDLayout layout);
uint32_t LDSetXPixels(LDLayout layout, uint32_t value);
uint32_t LDGetYLines(LDLayout layout);
uint32_t LDSetYLines(LDLayout layout, uint32_t value);
double LDGetScreenAspect(LDLayout layout);
LDLayout LDSetScreenAspect(LDLayout layout, double aspect);
int32_t LDGetEffectType(LDLayout layout);
void LDSetEffectType(LDLayout layout, int16_t type);
int32_t LDGetGrowthDirection(LDLayout layout);
void LDSetGrowthDirection(LDLayout layout, int32_t direction);
// Safe areas as four doubles (left, top, right, bottom fractions of the frame); a null layout means
// the module's defaults.
void LDGetSafeTitleArea(LDLayout layout, double* area);
void LDSetSafeTitleArea(LDLayout layout, const double* area);
void LDGetSafeActionArea(LDLayout layout, double* area);
void LDSetSafeActionArea(LDLayout layout, const double* area);
// Chains laid out again (all, or the chain of one text object: always 0), and the content extent
// brought up to date.
void LDRelayoutChains(LDLayout layout);
int32_t LDRelayoutChain(LDLayout layout, uint32_t id);
void LDUpdateContentExtent(LDLayout layout);
// Removes the text descriptions, styles, shaders, textures, logos and file references nothing uses;
// 0 for a null layout.
int32_t LDRecalculateLayout(LDLayout layout);
// Imports an image of the older binary layout format (kLegacyImageSize bytes are read from it) with the
// code page (0: the ANSI code page); the result of the recalculation at the end.
int32_t LDImportLegacyLayout(LDLayout layout, const uint8_t* image, uint32_t codePage);
int32_t LDImportLegacyLayoutDefault(LDLayout layout, const uint8_t* image);
// Reads at most kLegacyImageSize bytes of the file and imports them; 0 only when it cannot be opened.
uint8_t LDImportLegacyLayoutFile(LDLayout layout, const char* path, uint32_t codePage);
uint8_t LDImportLegacyLayoutFileDefault(LDLayout layout, const char* path);
// Visits the background and the objects that a region draws.
void LDEnumRenderRects(LDLayout layout, restrel::RenderRectVisitor* visitor, const double* region);

// Rendering into a layer: flags 1 the background, 2 the objects, 0 both. The layer shows the layout
// from the render origin (the layout point, on whole pixels, drawn at the layer's first pixel). The
// rectangle of two corners (either order, layout coordinates) is clipped to the layer; 0 for a null
// layout or layer. A null rectangle draws the whole layer.
int32_t LDRenderLayoutRect(LDLayout layout, double x0, double y0, double x1, double y1, uint32_t flags,
                           PLLayer layer);
void LDRenderLayout(LDLayout layout, const double* rect, uint32_t flags, PLLayer layer);
void LDSetRenderOrigin(LDLayout layout, double x, double y);
// Forwards the character cache sizes (megabytes) to the glyph rasteriser.
void LDSetCharacterCacheSizes(int32_t grids, int32_t shadows, int32_t images);

// The module's fonts: their count, the 288-byte description of one (1 when it exists), and the best
// match of a description written back over it (1 when one was found).
int32_t LDGetFontCount();
uint8_t LDGetFontInfo(int32_t index, uint8_t* description);
uint8_t LDMapFont(uint8_t* description, const uint8_t* previous);

uint32_t LDGetLayerCount(LDLayout layout);
void LDSetLayerCount(LDLayout layout, uint32_t n);
uint8_t LDGetObjectLayer(LDLayout layout, uint32_t id, uint32_t* layer);
uint8_t LDMoveObjectToLayer(LDLayout layout, uint32_t id, uint32_t layer);
uint32_t LDGetGroupCount(LDLayout layout, uint32_t layer);
uint32_t LDGetGroupId(LDLayout layout, uint32_t layer, uint32_t n);
uint32_t LDGetGroupMemberCount(LDLayout layout, uint32_t layer, uint32_t n);
uint32_t LDGetGroupMember(LDLayout layout, uint32_t layer, uint32_t n, uint32_t m);
uint32_t LDGetFirstGroup(LDLayout layout, uint32_t layer);
uint32_t LDGetNextGroup(LDLayout layout, uint32_t group);
int32_t LDGetGroupLayer(LDLayout layout, uint32_t group);
int32_t LDGetGroupIndex(LDLayout layout, uint32_t group);
int32_t LDCompareGroupOrder(LDLayout layout, uint32_t a, uint32_t b);
uint32_t LDGetObjectGroup(LDLayout layout, uint32_t id);
uint32_t LDGetFirstGroupMember(LDLayout layout, uint32_t group);
uint32_t LDGetNextGroupMember(LDLayout layout, uint32_t id);
uint8_t LDGetGroupPropertiesAt(LDLayout layout, uint32_t layer, uint32_t n,
                               restrel::GroupPropertiesData* record);
uint8_t LDGetGroupProperties(LDLayout layout, uint32_t group, restrel::GroupPropertiesData* record);
uint8_t LDSetGroupProperties(LDLayout layout, uint32_t group, const restrel::GroupPropertiesData* record);
uint8_t LDAddObjectToGroup(LDLayout layout, uint32_t group, uint32_t id);
uint32_t LDCreateObjectGroup(LDLayout layout, uint32_t layer, uint32_t id);
uint32_t LDInsertGroup(LDLayout layout, uint32_t layer, uint32_t position, uint32_t id);
uint8_t LDMoveGroup(LDLayout layout, uint32_t group, uint32_t position);

uint8_t LDSortChainLines(LDLayout layout, int32_t key);
int32_t LDGetChainKey(LDLayout layout, uint32_t id);

// Text editing at carets (resolved along their chains; results in editing form).
uint8_t LDInsertText(LDLayout layout, restrel::TextCaret* caret, const char16_t* text, uint32_t length,
                     uint32_t mode);
uint8_t LDInsertLineBreak(LDLayout layout, restrel::TextCaret* caret, uint32_t mode);
uint8_t LDDeletePreviousChar(LDLayout layout, restrel::TextCaret* caret);
uint8_t LDDeleteTextRange(LDLayout layout, restrel::TextCaret* start, restrel::TextCaret* end);
uint8_t LDSetCharCode(LDLayout layout, uint32_t id, uint32_t index, uint16_t code);
uint8_t LDSetCharLogo(LDLayout layout, uint32_t id, int32_t offset, int32_t logo);
int32_t LDGetCharLogo(LDLayout layout, uint32_t id, int32_t offset);
int32_t LDSetCharAttributes(LDLayout layout, uint32_t chainKey, int32_t chainOffset, int32_t count,
                            const double* kerning, const double* postKerning, const double* baselineShift,
                            const int32_t* logos);
uint8_t LDFixLineBreaks(LDLayout layout, uint32_t chainKey);

// Text queries: hit tests (the text one answers an editing-form offset), text and attributes read back,
// line spans and leadings, the overflow mark and the character boxes of a selection (four (x, y)
// points each).
uint8_t LDHitTestText(LDLayout layout, uint32_t id, int32_t* offset, double x, double y);
uint8_t LDHitTestChain(LDLayout layout, uint32_t chainKey, double x, double y, int32_t* chainOffset);
uint8_t LDGetTextEnd(LDLayout layout, uint32_t id, int32_t* end);
int32_t LDHasLineMarker(LDLayout layout, uint32_t id);
int32_t LDGetCharAttributes(LDLayout layout, uint32_t chainKey, int32_t chainOffset, int32_t count,
                            double* kerning, double* postKerning, double* baselineShift, int32_t* logos,
                            int32_t* lineEnds);
// The chain's text with LF at hard ends and a terminating zero; the size needed without a buffer.
int32_t LDGetChainText(LDLayout layout, uint32_t id, char16_t* buffer, uint32_t capacity);
// Copies at most capacity codes (no terminating zero); answers the line's record count.
int32_t LDGetLineText(LDLayout layout, uint32_t id, char16_t* buffer, uint32_t capacity);
uint8_t LDGetLineSpan(LDLayout layout, uint32_t chainKey, int32_t start, int32_t end, int32_t* index,
                      int32_t* count);
int32_t LDSetLineLeadings(LDLayout layout, uint32_t chainKey, uint32_t first, uint32_t count,
                          const double* leadings);
int32_t LDGetLineLeadings(LDLayout layout, uint32_t chainKey, uint32_t first, uint32_t count,
                          double* leadings);
uint8_t LDGetChainOverflowPoint(LDLayout layout, uint32_t id, double* point);
// Where a further line of a boxed text object's chain would start.
uint8_t LDGetChainInsertPoint(LDLayout layout, uint32_t id, double* point);
// A path flattened to a polyline at a flatness in units scaled by the factors; with points, *count
// gives their room (pairs of doubles) and gets their number.
uint8_t LDFindNearestPathPoint(LDLayout layout, uint32_t id, double factorX, double factorY, double flatness,
                               double* points, uint32_t* count);
uint8_t LDGetPathOutlinePoints(LDLayout layout, uint32_t id, double scaleX, double scaleY, double lineWidth,
                               double* points, uint32_t* count);
uint8_t LDGetSelectionRegion(LDLayout layout, uint32_t startId, int32_t startOffset, uint32_t endId,
                             int32_t endOffset, restrel::SelectionRegionSink* sink);
int32_t LDGetSelectionQuads(LDLayout layout, uint32_t startId, int32_t startOffset, uint32_t endId,
                            int32_t endOffset, double* quads, uint32_t* count);
// Text positions: the codes between two positions (the count without a buffer, 0 when it is too
// small), steps and moves of a caret (results in its second pair), and the two forms converted and
// compared.
int32_t LDGetTextRange(LDLayout layout, uint32_t startId, int32_t startOffset, uint32_t endId,
                       int32_t endOffset, char16_t* buffer, uint32_t capacity);
uint8_t LDNextTextPosition(LDLayout layout, restrel::TextCaret* caret);
uint8_t LDPreviousTextPosition(LDLayout layout, restrel::TextCaret* caret);
uint8_t LDResolveTextPosition(LDLayout layout, uint32_t id, int32_t offset, uint32_t* chain,
                              int32_t* chainOffset);
uint8_t LDNormalizeTextPosition(LDLayout layout, uint32_t chain, int32_t chainOffset, uint16_t* id,
                                int32_t* offset);
uint8_t LDTextPositionsEqual(LDLayout layout, uint32_t chain, int32_t chainOffset, uint32_t id,
                             int32_t offset);
uint8_t LDMoveTextPosition(LDLayout layout, restrel::TextCaret* caret, uint32_t direction, uint32_t kind);
// Character styles and text descriptions: read before a position, along a chain, and set for a range,
// character by character or for every character of a chain that shares one.
uint8_t LDGetCharStyle(LDLayout layout, uint32_t id, uint32_t* style, int32_t index);
uint8_t LDGetCharTextDescription(LDLayout layout, uint32_t id, uint32_t* textDescription, int32_t index);
int32_t LDGetChainCharStyles(LDLayout layout, uint32_t id, int32_t offset, int32_t count, uint32_t* styles,
                             uint32_t* textDescriptions);
int32_t LDGetCharStyles(LDLayout layout, uint32_t chainKey, int32_t chainOffset, int32_t count,
                        uint32_t* styles, uint32_t* textDescriptions, int32_t* lineEnds);
uint8_t LDSetRangeStyle(LDLayout layout, uint32_t id, uint32_t style, int32_t offset, int32_t count);
uint8_t LDSetRangeTextDescription(LDLayout layout, uint32_t id, uint32_t textDescription, int32_t offset,
                                  int32_t count);
int32_t LDSetCharStyles(LDLayout layout, uint32_t chainKey, int32_t chainOffset, int32_t count,
                        const uint32_t* styles, const uint32_t* textDescriptions);
uint8_t LDReplaceChainStyle(LDLayout layout, uint32_t id, uint32_t style, int32_t offset);
uint8_t LDReplaceChainAttributes(LDLayout layout, uint32_t chainKey, uint32_t style, uint32_t textDescription,
                                 int32_t chainOffset);
// Object queries and placement: kind, rotation (about the centre), position (a linked chain moves by its
// first line only), centre, bounds, corners, skews and names.
uint8_t LDIsGraphicObject(LDLayout layout, uint32_t id);
uint8_t LDIsTextObject(LDLayout layout, uint32_t id);
uint8_t LDGetObjectRotation(LDLayout layout, uint32_t id, double* v);
uint8_t LDSetObjectRotation(LDLayout layout, uint32_t id, double v);
uint8_t LDGetObjectX(LDLayout layout, uint32_t id, double* v);
uint8_t LDGetObjectY(LDLayout layout, uint32_t id, double* v);
uint8_t LDSetObjectX(LDLayout layout, uint32_t id, double v);
uint8_t LDSetObjectY(LDLayout layout, uint32_t id, double v);
uint8_t LDGetObjectCenter(LDLayout layout, uint32_t id, double* p);
uint8_t LDGetObjectBounds(LDLayout layout, uint32_t id, double* box, uint32_t flags);
uint8_t LDGetObjectCorners(LDLayout layout, uint32_t id, double* corners);
uint8_t LDSetSkew(LDLayout layout, uint32_t id, const double* h, const double* v);
uint8_t LDGetSkew(LDLayout layout, uint32_t id, double* h, double* v);
uint8_t LDSetObjectName(LDLayout layout, uint32_t id, const restrel::ObjectNameData* r);
uint8_t LDGetObjectName(LDLayout layout, uint32_t id, restrel::ObjectNameData* r);
// Graphic primitives, logos and styles; the default style and text description; objects created (type
// 13 a free line, 14 spline text, 100 a box chain, 200 a block chain, else a graphic of that primitive),
// duplicated and deleted; walks over layers, chains and groups.
uint8_t LDGetGraphicPrimitive(LDLayout layout, uint32_t id, restrel::GraphicPrimitiveData* r);
uint8_t LDSetGraphicPrimitive(LDLayout layout, uint32_t id, const restrel::GraphicPrimitiveData* r);
uint32_t LDGetGraphicLogo(LDLayout layout, uint32_t id);
uint8_t LDSetGraphicLogo(LDLayout layout, uint32_t id, uint32_t logo);
uint8_t LDGetGraphicStyle(LDLayout layout, uint32_t id, uint32_t* style);
uint8_t LDSetGraphicStyle(LDLayout layout, uint32_t id, uint32_t style);
uint8_t LDAssignGraphicStyle(LDLayout layout, uint32_t id, uint32_t style);
uint8_t LDSetDefaultStyle(LDLayout layout, uint32_t style);
uint8_t LDSetDefaultTextDescription(LDLayout layout, uint32_t td);
uint16_t LDCreateObject(LDLayout layout, uint32_t layer, double x, double y, uint32_t type);
uint16_t LDCreateObjectEx(LDLayout layout, uint32_t layer, double x, double y, uint32_t type,
                          uint32_t option);
uint16_t LDDuplicateObject(LDLayout layout, uint32_t id, const double* at);
uint8_t LDDeleteObject(LDLayout layout, uint32_t id);
uint8_t LDCopyControlPoints(LDLayout layout, uint32_t to, uint32_t from);
uint16_t LDGetLayerFirstObject(LDLayout layout, uint32_t layer);
uint8_t LDGetNextObjectInLayer(LDLayout layout, uint32_t id, uint16_t* r);
uint8_t LDGetPreviousObjectInLayer(LDLayout layout, uint32_t id, uint16_t* r);
uint8_t LDForEachObjectInStackOrder(LDLayout layout, uint32_t layer, restrel::ObjectIdCallback* c);
uint8_t LDForEachTextObjectInLayer(LDLayout layout, uint32_t layer, restrel::ObjectIdCallback* c);
uint8_t LDForEachGraphicObjectInLayer(LDLayout layout, uint32_t layer, restrel::ObjectIdCallback* c);
uint8_t LDForEachGroupedObject(LDLayout layout, uint32_t layer, restrel::ObjectIdCallback* c);
uint8_t LDForEachGroupMember(LDLayout layout, uint32_t group, restrel::ObjectIdCallback* c);
uint8_t LDForEachChainObject(LDLayout layout, uint32_t chain, restrel::ObjectIdCallback* c);
uint8_t LDForEachObjectOutline(LDLayout layout, uint32_t layer, restrel::ObjectOutlineCallback* c);
uint8_t LDIsEmptyBoxChain(LDLayout layout, uint32_t chain);
// Text direction (a box or block chain switches by its first line), alignment, baseline and tab guides.
uint8_t LDGetVerticalText(LDLayout layout, uint32_t id, uint8_t* v);
uint8_t LDSetVerticalText(LDLayout layout, uint32_t id, uint8_t v, uint8_t swap);
uint8_t LDGetLineAlignment(LDLayout layout, uint32_t id, int32_t* a);
uint8_t LDSetLineAlignment(LDLayout layout, uint32_t id, int32_t a);
uint8_t LDEnumBaselines(LDLayout layout, uint32_t id, restrel::SegmentCallback* c);
uint8_t LDEnumTabLines(LDLayout layout, uint32_t id, restrel::SegmentCallback* c);
// A chain's properties in one record (version 8: the box is applied when boxGiven is set).
uint8_t LDGetChainProperties(LDLayout layout, int32_t key, restrel::ChainProperty* r);
uint8_t LDSetChainProperties(LDLayout layout, int32_t key, const restrel::ChainProperty* r);
void LDGetChainDefaults(LDLayout layout, uint32_t row, restrel::TextChainDefaults* r);
void LDSetChainDefaults(LDLayout layout, uint32_t row, const restrel::TextChainDefaults* r);
uint32_t LDGetChainDefaultsEx(LDLayout layout, uint32_t row, restrel::TextChainDefaults* r, uint8_t* tabs,
                              uint32_t* count);
void LDSetChainDefaultsEx(LDLayout layout, uint32_t row, const restrel::TextChainDefaults* r,
                          const uint8_t* tabs, uint32_t count);
uint8_t LDGetChainEnclosingType(LDLayout layout, int32_t key, int32_t* type);
uint8_t LDGetEnclosingObjectType(LDLayout layout, uint32_t id, int32_t* type);
uint8_t LDMoveTextObjectToChain(LDLayout layout, int32_t key, uint32_t id);
uint8_t LDSetChainLeading(LDLayout layout, int32_t key, double leading);
uint8_t LDGetChainLeading(LDLayout layout, int32_t key, double* leading);
uint8_t LDSetChainTabMode(LDLayout layout, int32_t key, int32_t mode);
uint8_t LDGetChainTabMode(LDLayout layout, int32_t key, int32_t* mode);
uint8_t LDGetChainTabCount(LDLayout layout, int32_t key, uint32_t* count);
uint8_t LDSetChainTabCount(LDLayout layout, int32_t key, uint32_t count);
// Tab stop records are 16 bytes: version (non-zero) at 0, position (f64) at 4, justification at 12.
uint8_t LDGetChainTab(LDLayout layout, int32_t key, uint32_t index, uint8_t* record);
uint8_t LDSetChainTab(LDLayout layout, int32_t key, uint32_t index, const uint8_t* record);
// A copy of the chain's line list as it is now; null for no chain or no lines.
LDIterator* LDBeginChainObjects(LDLayout layout, int32_t key);
uint32_t LDChainObjectsCurrent(LDIterator* iterator);
LDIterator* LDChainObjectsNext(LDIterator* iterator);
// The caret line at (id, offset): bottom and top points, and the angle (null: not wanted).
uint8_t LDGetCaretLine(LDLayout layout, uint32_t id, int32_t offset, double* bottom, double* top,
                       double* angle);
// The layout as layout XML text: recalculated first, then written into block when that is at least as
// large as the text (stored at *result as it is) or else into a new block whose only reference goes to
// *result. The byte size stored (a multiple of 8), 0 when nothing was stored. The flag is not used.
// The layout's XML text into the caller's block when it is large enough; the byte size either way (0 for a
// null layout or no text). Without a block, or with one too small, only the size needed comes back.
int32_t LDSaveLayout(LDLayout layout, Lumaret::DataBlock* block);
// Reads the layout from the block's layout XML (the reader at ordinal 700): 1 on success, 0 for a null
// argument or any error of the reader. The layout is finished after every read, failed or not.
uint8_t LDLoadLayout(LDLayout layout, Lumaret::DataBlock* block);
// Moving, enlarging and cleaning a layout.
void LDShiftContent(LDLayout layout, double dx, double dy);
void LDExtendLayout(LDLayout layout, double left, double top, double right, double bottom, uint32_t flags);
uint8_t LDDeleteEmptyObjects(LDLayout layout, const uint16_t* first, const uint16_t* end);
void LDSplitPlainChains(LDLayout layout);
// Copying objects and text between layouts, updating one from another, unlinking grouped resources.
void LDCopyObjectsFrom(LDLayout destination, uint32_t layer, LDLayout source, const uint16_t* first,
                       const uint16_t* end, uint32_t option, restrel::CopiedObjectCallback callback,
                       void* data);
uint8_t LDCopyTextRangeFrom(LDLayout destination, uint32_t id, int32_t offset, LDLayout source,
                            uint32_t startId, int32_t startOffset, uint32_t endId, int32_t endOffset,
                            uint16_t* copyStartId, int32_t* copyStartOffset, uint16_t* copyEndId,
                            int32_t* copyEndOffset);
void LDUpdateLayoutFrom(LDLayout destination, LDLayout source, uint32_t flags);
void LDUnlinkGroupedResources(LDLayout layout);
int32_t LDWriteLayoutXml(LDLayout layout, Lumaret::DataBlock** result, uint32_t flag,
                         Lumaret::DataBlock* block);

// Reads layout XML from the block into the layout and recalculates it: 0 read, -1 failed (the layout
// untouched when the bytes gave no document, else empty or partly read), -30 a null layout or block
// (nothing done). The block is only read.
int32_t LDReadLayoutXml(LDLayout layout, Lumaret::DataBlock* block);

// Line parameters of the path kinds (a 29-byte record: version, end caps, join, width, miter limit and,
// from version 2, the winding byte), their winding flag, and the eight corner fillets.
uint8_t LDSetLineParameters(LDLayout layout, uint32_t id, const uint8_t* r);
uint8_t LDGetLineParameters(LDLayout layout, uint32_t id, uint8_t* r);
uint8_t LDGetGraphicWinding(LDLayout layout, uint32_t id, uint8_t* w);
uint8_t LDSetGraphicWinding(LDLayout layout, uint32_t id, int32_t v);
uint8_t LDSetFillets(LDLayout layout, uint32_t id, const double* f);
uint8_t LDGetFillets(LDLayout layout, uint32_t id, double* f);

// Control points of path objects; points and handle vectors are two doubles in the layout frame. Parts:
// 1 position, 2 outgoing handle, 3 incoming handle, 4 the point of a segment (1 to the count) at t.
int32_t LDGetControlPointCount(LDLayout layout, uint32_t id);
uint8_t LDGetControlPoint(LDLayout layout, uint32_t id, uint32_t n, double* p, double* f, double* b);
uint8_t LDGetControlPointPart(LDLayout layout, uint32_t id, uint32_t n, uint32_t part, double* p, double t);
void LDSetControlPointPart(LDLayout layout, uint32_t id, uint32_t part, uint32_t n, const double* p,
                           double t);
void LDSetControlPointPartMid(LDLayout layout, uint32_t id, uint32_t part, uint32_t n, const double* p);
uint8_t LDGetControlPointContinuity(LDLayout layout, uint32_t id, uint32_t n, int32_t* c);
uint8_t LDSetControlPointContinuity(LDLayout layout, uint32_t id, uint32_t n, int32_t c);
uint8_t LDInsertControlPoint(LDLayout layout, uint32_t id, uint32_t n, const double* p);
int32_t LDAppendControlPoint(LDLayout layout, uint32_t id, const double* p);
uint8_t LDDeleteControlPoint(LDLayout layout, uint32_t id, uint32_t n);
// Hits of a mouse point (tolerance: one screen pixel in x and y, in layout units): the handle code of
// the object's frame and its cursor, the cursor of a code, and the control points and outline of a path.
int32_t LDHitTestHandles(LDLayout layout, uint32_t id, const double* p, int32_t* c, const double* tol);
int32_t LDGetHandleCursor(LDLayout layout, uint32_t id, int32_t code);
int32_t LDHitTestControlPoints(LDLayout layout, uint32_t id, const double* p, int32_t* n, const double* tol,
                               double* t);
int32_t LDHitTestControlPointsDefault(LDLayout layout, uint32_t id, const double* p, int32_t* n,
                                      const double* tol);
uint8_t LDGetHandleRect(LDLayout layout, uint32_t id, int32_t code, double* p);
// Every object under a point, top layer first, handed to the callback with what was hit.
uint8_t LDForEachObjectPoint(LDLayout layout, const double* p, restrel::ObjectPointCallback callback,
                             restrel::ObjectPointFilter filter, void* user, const double* tol);
uint8_t LDForEachObjectPointAll(LDLayout layout, const double* p, restrel::ObjectPointCallback callback,
                                void* user, const double* tol);
// Resizing one object by a handle from a snapshot taken when the drag starts; its width and height.
restrel::ObjectGeometry* LDCreateObjectGeometry(LDLayout layout, uint32_t id);
restrel::ObjectGeometry* LDCreateObjectGeometryScreenAspect(LDLayout layout, uint32_t id);
void LDFreeObjectGeometry(restrel::ObjectGeometry* g);
int32_t LDTransformObject(LDLayout layout, uint32_t id, int32_t h, restrel::Point2 p, uint8_t k, uint8_t m,
                          uint8_t s, const restrel::ObjectGeometry* g);
uint8_t LDGetObjectWidth(LDLayout layout, uint32_t id, double* v);
uint8_t LDGetObjectHeight(LDLayout layout, uint32_t id, double* v);
uint8_t LDSetObjectWidth(LDLayout layout, uint32_t id, double v);
uint8_t LDSetObjectHeight(LDLayout layout, uint32_t id, double v);
uint8_t LDSizeGraphicToLogo(LDLayout layout, uint32_t id);
uint8_t LDFitGraphicToLogoAspect(LDLayout layout, uint32_t id);
// The frame of a selection (ids from first to last, exclusive), turned by the common rotation.
double LDGetCommonRotation(LDLayout layout, const uint16_t* f, const uint16_t* e);
uint8_t LDHaveCommonRotation(LDLayout layout, const uint16_t* f, const uint16_t* e);
void LDGetSelectionCorners(LDLayout layout, const uint16_t* f, const uint16_t* e, double* out);
void LDGetSelectionOrigin(LDLayout layout, const uint16_t* f, const uint16_t* e, double* out);
void LDGetSelectionSize(LDLayout layout, const uint16_t* f, const uint16_t* e, double* out);
void LDGetSelectionCenter(LDLayout layout, const uint16_t* f, const uint16_t* e, double* out);
int32_t LDHitTestSelectionHandles(LDLayout layout, const uint16_t* f, const uint16_t* e, const double* p,
                                  const double* t);
uint8_t LDHitTestSelectionFrame(LDLayout layout, const uint16_t* f, const uint16_t* e, restrel::Point2 p,
                                const double* t);
int32_t LDGetSelectionHandleCursor(LDLayout layout, const uint16_t* f, const uint16_t* e, int32_t c);
uint8_t LDInsertControlPointOnCurve(LDLayout layout, uint32_t id, const double* p, int32_t* n);
uint8_t LDInsertControlPointAtParameter(LDLayout layout, uint32_t id, uint32_t k, double t);
// Resizing and placing a selection as one block: the snapshot taken when a drag of its frame starts.
restrel::SelectionGeometry* LDCreateSelectionGeometry(LDLayout layout, const uint16_t* f, const uint16_t* e);
void LDFreeSelectionGeometry(restrel::SelectionGeometry* g);
int32_t LDTransformSelection(LDLayout layout, int32_t h, restrel::Point2 p, uint8_t k, uint8_t m,
                             const restrel::SelectionGeometry* g);
void LDSetSelectionSize(LDLayout layout, const uint16_t* f, const uint16_t* e, const double* size);
void LDMoveSelectionTo(LDLayout layout, const uint16_t* f, const uint16_t* e, const double* point);

} // extern "C"
