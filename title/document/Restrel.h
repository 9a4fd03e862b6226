// The C interface of Restrel, the title document library, as its one caller (the layout engine) binds
// it by ordinal (RestrelExports.def). A layout handle is the address of a layout record; nothing is
// reported by exceptions: failures are the 0, null or false results each call names.
#pragma once

#include <cstdint>

#include "title/document/model/ChainObjects.h"
#include "title/document/model/ChangeScopes.h"
#include "title/document/model/Groups.h"
#include "title/document/model/LayoutFrame.h"
#include "title/document/model/References.h"
#include "title/document/model/Shaders.h"
#include "title/document/model/Styles.h"
#include "title/document/model/TableRecords.h"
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
// Visits the background and the objects that a region draws.
void LDEnumRenderRects(LDLayout layout, restrel::RenderRectVisitor* visitor, const double* region);

// Rendering into a layer: flags 1 the background, 2 the objects, 0 both. The rectangle of two corners
// (either order) is clipped to the layer; 0 for a null layout or layer. A null rectangle draws the whole
// layer placed at the render origin.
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

// The layout as layout XML text: recalculated first, then written into block when that is at least as
// large as the text (stored at *result as it is) or else into a new block whose only reference goes to
// *result. The byte size stored (a multiple of 8), 0 when nothing was stored. The flag is not used.
// The layout's XML text into the caller's block when it is large enough; the byte size either way (0 for a
// null layout or no text). Without a block, or with one too small, only the size needed comes back.
int32_t LDSaveLayout(LDLayout layout, Lumaret::DataBlock* block);
int32_t LDWriteLayoutXml(LDLayout layout, Lumaret::DataBlock** result, uint32_t flag,
                         Lumaret::DataBlock* block);

} // extern "C"
