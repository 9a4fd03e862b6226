// The deliverable Restrel loaded as a module: exactly its exports and ordinal table among its dynamic
// symbols, every ordinal found through GetProcAddress under its name, and a layout made by ordinal.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "outside/ruskade/tests/TestFontFolder.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Process.h"
#include "outside/win32/tests/DynamicSymbols.h"

namespace restrel {
struct LayoutRecord;
}

namespace {

using Layout = restrel::LayoutRecord*;

struct OrdinalRow {
    uint16_t ordinal;
    const char* name;
};

// The ordinals of the calls built so far, as the layout engine binds them.
const OrdinalRow kOrdinals[] = {
    {1, "LDInitialize"},
    {2, "LDTerminate"},
    {3, "CallViewer"},
    {5, "LDCreateLayout"},
    {6, "LDDuplicateLayout"},
    {7, "LDCopyLayout"},
    {8, "LDDestroyLayout"},
    {9, "LDCreateLayoutSized"},
    {20, "LDBeginFileReferences"},
    {21, "LDGetFileReferencePath"},
    {22, "LDSetFileReferencePath"},
    {23, "LDNextFileReference"},
    {24, "LDEndFileReferences"},
    {25, "LDNextTextDescription"},
    {60, "LDBeginLayoutTags"},
    {61, "LDNextLayoutTag"},
    {62, "LDFreeMemory"},
    {89, "LDSortChainLines"},
    {95, "LDFreeIterator"},
    {98, "LDGetChainKey"},
    {118, "LDGetDefaultStyle"},
    {119, "LDGetDefaultTextDescription"},
    {121, "LDSetDefaultTypeSpec"},
    {171, "LDCreateLogo"},
    {172, "LDSetLogo"},
    {173, "LDGetLogo"},
    {174, "LDNextLogo"},
    {253, "LDDuplicateStyle"},
    {254, "LDDuplicateTextDescription"},
    {258, "LDSetLayerCount"},
    {268, "LDMoveObjectToLayer"},
    {269, "LDGetObjectLayer"},
    {273, "LDGetLayerCount"},
    {274, "LDSetShaderChangedHook"},
    {275, "LDSetStyleChangedHook"},
    {276, "LDSetChangeCallbacks"},
    {277, "LDSetListChangedHook"},
    {278, "LDSetTextDescriptionChangedHook"},
    {279, "LDSetSettingChangedHook"},
    {350, "LDAddChangeListener"},
    {351, "LDRemoveChangeListener"},
    {360, "LDVisitChangedObjects"},
    {361, "LDClearChangedObjects"},
    {362, "LDVisitChangedObjectKeys"},
    {363, "LDClearChangedObjectKeys"},
    {364, "LDVisitChangedSettings"},
    {365, "LDClearChangedSettings"},
    {366, "LDVisitChangedStyles"},
    {367, "LDClearChangedStyles"},
    {368, "LDVisitChangedTextDescriptions"},
    {369, "LDClearChangedTextDescriptions"},
    {370, "LDVisitChangedShaders"},
    {371, "LDClearChangedShaders"},
    {372, "LDVisitChangedLists"},
    {373, "LDClearChangedLists"},
    {374, "LDVisitChangedExtents"},
    {375, "LDClearChangedExtents"},
    {376, "LDVisitChangedLayoutProperties"},
    {377, "LDClearChangedLayoutProperties"},
    {519, "LDNextTexture"},
    {520, "LDGetTexture"},
    {523, "LDNextShader"},
    {524, "LDGetShader"},
    {527, "LDNextStyle"},
    {528, "LDGetStyleUse"},
    {530, "LDGetShaderRef"},
    {534, "LDGetFragment"},
    {536, "LDGetStyleBase"},
    {538, "LDStyleExists"},
    {601, "LDSetTexture"},
    {602, "LDSetShader"},
    {603, "LDSetShaderRef"},
    {604, "LDSetFragment"},
    {605, "LDSetStyleBase"},
    {618, "LDTextDescriptionExists"},
    {619, "LDRetainStyle"},
    {622, "LDGetLogoFileReference"},
    {623, "LDCreateStyle"},
    {624, "LDGetFragmentCount"},
    {626, "LDCreateShader"},
    {627, "LDCreateTexture"},
    {628, "LDInsertFragments"},
    {629, "LDDeleteFragments"},
    {630, "LDGetTextureFileReference"},
    {631, "LDGetTypeSpec"},
    {632, "LDSetTypeSpec"},
    {633, "LDGetGroupCount"},
    {634, "LDGetGroupId"},
    {635, "LDGetGroupMemberCount"},
    {636, "LDGetGroupMember"},
    {641, "LDCreateTextDescription"},
    {642, "LDAddTextureFileReference"},
    {644, "LDAddLogoFileReference"},
    {645, "LDGetBackground"},
    {646, "LDSetBackgroundShader"},
    {647, "LDSetBackground"},
    {650, "LDCreateObjectGroup"},
    {651, "LDGetGroupLayer"},
    {652, "LDAddObjectToGroup"},
    {653, "LDGetGroupIndex"},
    {654, "LDGetObjectGroup"},
    {655, "LDMoveGroup"},
    {656, "LDCompareGroupOrder"},
    {657, "LDGetFirstGroupMember"},
    {658, "LDGetNextGroupMember"},
    {659, "LDGetFirstGroup"},
    {660, "LDGetNextGroup"},
    {661, "LDInsertGroup"},
    {662, "LDGetGroupPropertiesAt"},
    {663, "LDSetGroupProperties"},
    {664, "LDGetGroupProperties"},
    {680, "LDGetGraphicDefaults"},
    {681, "LDSetGraphicDefaults"},
    {1200, "LDCopyLayoutEx"},
    {1201, "LDReleaseStyle"},
    {1202, "LDRetainTextDescription"},
    {1203, "LDReleaseTextDescription"},
    // Looks.
    {120, "LDSetDefaultStyleDescription"},
    // Bounds and extent.
    {233, "LDGetContentBounds"},
    {232, "LDGetContentExtent"},
    // Frame, effect and rendering.
    {195, "LDGetXPixels"},
    {191, "LDSetXPixels"},
    {196, "LDGetYLines"},
    {192, "LDSetYLines"},
    {203, "LDGetScreenAspect"},
    {197, "LDSetScreenAspect"},
    {189, "LDGetEffectType"},
    {201, "LDGetGrowthDirection"},
    {31, "LDRenderLayoutRect"},
    {35, "LDRenderLayout"},
    {125, "LDSetRenderOrigin"},
    {130, "LDSetCharacterCacheSizes"},
    {190, "LDSetEffectType"},
    {202, "LDSetGrowthDirection"},
    {133, "LDGetSafeTitleArea"},
    {132, "LDSetSafeTitleArea"},
    {135, "LDGetSafeActionArea"},
    {134, "LDSetSafeActionArea"},
    {90, "LDRelayoutChains"},
    {86, "LDRelayoutChain"},
    {83, "LDUpdateContentExtent"},
    {352, "LDEnumRenderRects"},
    // Layout files.
    {305, "LDSaveLayout"},
    {701, "LDWriteLayoutXml"},
    {700, "LDReadLayoutXml"},
    {780, "LDGetFontCount"},
    {781, "LDGetFontInfo"},
    {782, "LDMapFont"},
    {11, "LDResetLayoutDimensions"},
    // Line parameters, winding and fillets.
    {303, "LDSetLineParameters"},
    {304, "LDGetLineParameters"},
    {140, "LDGetGraphicWinding"},
    {141, "LDSetGraphicWinding"},
    {142, "LDSetFillets"},
    {143, "LDGetFillets"},
    // Control points.
    {295, "LDGetControlPointCount"},
    {53, "LDGetControlPoint"},
    {54, "LDGetControlPointPart"},
    {64, "LDSetControlPointPart"},
    {67, "LDSetControlPointPartMid"},
    {301, "LDGetControlPointContinuity"},
    {302, "LDSetControlPointContinuity"},
    {298, "LDInsertControlPoint"},
    {300, "LDAppendControlPoint"},
    {297, "LDDeleteControlPoint"},
    {296, "LDInsertControlPointAtParameter"},
    {299, "LDInsertControlPointOnCurve"},
    // Grab handles and hit tests.
    {65, "LDHitTestHandles"},
    {69, "LDGetHandleCursor"},
    {63, "LDHitTestControlPoints"},
    {66, "LDHitTestControlPointsDefault"},
    {58, "LDGetHandleRect"},
    {56, "LDForEachObjectPoint"},
    {57, "LDForEachObjectPointAll"},
    // Resizing one object.
    {55, "LDCreateObjectGeometry"},
    {71, "LDCreateObjectGeometryScreenAspect"},
    {50, "LDFreeObjectGeometry"},
    {59, "LDTransformObject"},
    {102, "LDGetObjectWidth"},
    {103, "LDGetObjectHeight"},
    {100, "LDSetObjectWidth"},
    {101, "LDSetObjectHeight"},
    {217, "LDSizeGraphicToLogo"},
    {218, "LDFitGraphicToLogoAspect"},
    // The frame of a selection.
    {841, "LDGetCommonRotation"},
    {839, "LDHaveCommonRotation"},
    {842, "LDGetSelectionCorners"},
    {845, "LDGetSelectionOrigin"},
    {843, "LDGetSelectionSize"},
    {847, "LDGetSelectionCenter"},
    {848, "LDHitTestSelectionHandles"},
    {840, "LDHitTestSelectionFrame"},
    {849, "LDGetSelectionHandleCursor"},
    // Resizing and placing a selection.
    {851, "LDCreateSelectionGeometry"},
    {852, "LDFreeSelectionGeometry"},
    {850, "LDTransformSelection"},
    {844, "LDSetSelectionSize"},
    {846, "LDMoveSelectionTo"},
    // Text editing.
    {280, "LDInsertText"},
    {286, "LDInsertLineBreak"},
    {287, "LDDeletePreviousChar"},
    {284, "LDDeleteTextRange"},
    {282, "LDSetCharCode"},
    {176, "LDSetCharLogo"},
    {175, "LDGetCharLogo"},
    {42, "LDSetCharAttributes"},
    {292, "LDFixLineBreaks"},
    // Text queries and the caret line.
    {281, "LDHitTestText"},
    {78, "LDHitTestChain"},
    {283, "LDGetTextEnd"},
    {84, "LDHasLineMarker"},
    {46, "LDGetCharAttributes"},
    {285, "LDGetChainText"},
    {289, "LDGetLineText"},
    {880, "LDGetLineSpan"},
    {881, "LDSetLineLeadings"},
    {882, "LDGetLineLeadings"},
    {239, "LDGetChainOverflowPoint"},
    {308, "LDGetSelectionRegion"},
    {1006, "LDGetPathOutlinePoints"},
    {1009, "LDGetChainInsertPoint"},
    {1010, "LDFindNearestPathPoint"},
    {309, "LDGetSelectionQuads"},
    {291, "LDGetCaretLine"},
    // Text positions.
    {1000, "LDGetTextRange"},
    {1001, "LDNextTextPosition"},
    {1002, "LDPreviousTextPosition"},
    {1003, "LDResolveTextPosition"},
    {1004, "LDNormalizeTextPosition"},
    {1005, "LDTextPositionsEqual"},
    {1007, "LDMoveTextPosition"},
    // Character styles and text descriptions.
    {37, "LDGetCharStyle"},
    {638, "LDGetCharTextDescription"},
    {36, "LDGetChainCharStyles"},
    {870, "LDGetCharStyles"},
    {38, "LDSetRangeStyle"},
    {639, "LDSetRangeTextDescription"},
    {871, "LDSetCharStyles"},
    {39, "LDReplaceChainStyle"},
    {872, "LDReplaceChainAttributes"},
    // Object queries and placement.
    {260, "LDIsGraphicObject"},
    {261, "LDIsTextObject"},
    {208, "LDGetObjectRotation"},
    {207, "LDSetObjectRotation"},
    {264, "LDGetObjectX"},
    {266, "LDGetObjectY"},
    {263, "LDSetObjectX"},
    {265, "LDSetObjectY"},
    {236, "LDGetObjectCenter"},
    {267, "LDGetObjectBounds"},
    {235, "LDGetObjectCorners"},
    {104, "LDSetSkew"},
    {106, "LDGetSkew"},
    {72, "LDSetObjectName"},
    {73, "LDGetObjectName"},
    // Graphic kinds, object creation and deletion, and walks.
    {250, "LDGetGraphicPrimitive"},
    {251, "LDSetGraphicPrimitive"},
    {215, "LDGetGraphicLogo"},
    {216, "LDSetGraphicLogo"},
    {32, "LDGetGraphicStyle"},
    {252, "LDSetGraphicStyle"},
    {33, "LDAssignGraphicStyle"},
    {116, "LDSetDefaultStyle"},
    {117, "LDSetDefaultTextDescription"},
    {15, "LDCreateObject"},
    {16, "LDCreateObjectEx"},
    {107, "LDDuplicateObject"},
    {290, "LDDeleteObject"},
    {111, "LDCopyControlPoints"},
    {262, "LDGetLayerFirstObject"},
    {270, "LDGetNextObjectInLayer"},
    {271, "LDGetPreviousObjectInLayer"},
    {340, "LDForEachObjectInStackOrder"},
    {343, "LDForEachTextObjectInLayer"},
    {344, "LDForEachGraphicObjectInLayer"},
    {341, "LDForEachGroupedObject"},
    {345, "LDForEachGroupMember"},
    {342, "LDForEachChainObject"},
    {346, "LDForEachObjectOutline"},
    {6001, "LDIsEmptyBoxChain"},
    // Text orientation, alignment and guides.
    {312, "LDGetVerticalText"},
    {311, "LDSetVerticalText"},
    {1100, "LDGetLineAlignment"},
    {1101, "LDSetLineAlignment"},
    {237, "LDEnumBaselines"},
    {238, "LDEnumTabLines"},
    // Chain properties.
    {87, "LDGetChainProperties"},
    {88, "LDSetChainProperties"},
    // Chain defaults, leading, tab mode, tab stops and line walks.
    {75, "LDGetChainDefaults"},
    {76, "LDSetChainDefaults"},
    {79, "LDGetChainDefaultsEx"},
    {80, "LDSetChainDefaultsEx"},
    {77, "LDGetChainEnclosingType"},
    {313, "LDGetEnclosingObjectType"},
    {99, "LDMoveTextObjectToChain"},
    {91, "LDSetChainLeading"},
    {92, "LDGetChainLeading"},
    {330, "LDSetChainTabMode"},
    {331, "LDGetChainTabMode"},
    {755, "LDGetChainTabCount"},
    {750, "LDSetChainTabCount"},
    {756, "LDGetChainTab"},
    {751, "LDSetChainTab"},
    {94, "LDBeginChainObjects"},
    {96, "LDChainObjectsCurrent"},
    {97, "LDChainObjectsNext"},
    // Loading a layout.
    {306, "LDLoadLayout"},
    // Moving, enlarging and cleaning a layout.
    {821, "LDShiftContent"},
    {820, "LDExtendLayout"},
    {93, "LDDeleteEmptyObjects"},
    {1008, "LDSplitPlainChains"},
    {320, "LDCopyObjectsFrom"},
    {321, "LDCopyTextRangeFrom"},
    {800, "LDUpdateLayoutFrom"},
    {822, "LDUnlinkGroupedResources"},
    // Recalculation.
    {10, "LDRecalculateLayout"},
    // Import of the older binary layout format.
    {243, "LDImportLegacyLayout"},
    {241, "LDImportLegacyLayoutDefault"},
    {242, "LDImportLegacyLayoutFile"},
    {240, "LDImportLegacyLayoutFileDefault"},
};

TEST(RestrelDeliverable, ExportsOnlyItsOrdinals) {
    std::map<std::string, std::string> exported = win32_test::DefinedDynamicSymbols(RESTREL_FILE);
    // The bounds of the data sections the linker defines in a library linked against the GL libraries.
    for (const char* bound : {"__bss_start", "_edata", "_end"}) exported.erase(bound);
    std::set<std::string> names;
    for (const auto& [name, kind] : exported) names.insert(name);
    std::set<std::string> expected{"win32_ordinal_exports"};
    for (const OrdinalRow& row : kOrdinals) expected.insert(row.name);
    EXPECT_EQ(names, expected);
    for (const OrdinalRow& row : kOrdinals) EXPECT_EQ(exported[row.name], "T") << row.name;

    win32::HMODULE module = win32::LoadLibraryA(win32::HostPathToDriveC(RESTREL_FILE).c_str());
    ASSERT_NE(module, nullptr);
    for (const OrdinalRow& row : kOrdinals) {
        void* byOrdinal = win32::GetProcAddress(module, win32::OrdinalArgument(row.ordinal));
        EXPECT_NE(byOrdinal, nullptr) << row.name;
        EXPECT_EQ(byOrdinal, win32::GetProcAddress(module, row.name)) << row.name;
    }
    for (uint16_t unused : {4, 12, 999, 1204})
        EXPECT_EQ(win32::GetProcAddress(module, win32::OrdinalArgument(unused)), nullptr);
    win32::FreeLibrary(module);
}

// The module's own start, layout and stop, reached only by ordinal.
TEST(RestrelDeliverable, ALayoutByOrdinal) {
    ASSERT_TRUE(ruskade_test::InstallTestFontFolder().Ready());
    win32::HMODULE module = win32::LoadLibraryA(win32::HostPathToDriveC(RESTREL_FILE).c_str());
    ASSERT_NE(module, nullptr);
    auto start = reinterpret_cast<int32_t (*)()>(win32::GetProcAddress(module, win32::OrdinalArgument(1)));
    auto stop = reinterpret_cast<void (*)()>(win32::GetProcAddress(module, win32::OrdinalArgument(2)));
    auto sized = reinterpret_cast<Layout (*)(double, double, double)>(
        win32::GetProcAddress(module, win32::OrdinalArgument(9)));
    auto destroy =
        reinterpret_cast<void (*)(Layout)>(win32::GetProcAddress(module, win32::OrdinalArgument(8)));
    auto defaultStyle =
        reinterpret_cast<uint32_t (*)(Layout)>(win32::GetProcAddress(module, win32::OrdinalArgument(118)));
    auto exists = reinterpret_cast<uint8_t (*)(Layout, uint32_t)>(
        win32::GetProcAddress(module, win32::OrdinalArgument(538)));
    ASSERT_TRUE(start && stop && sized && destroy && defaultStyle && exists);
    EXPECT_EQ(start(), 0);
    Layout layout = sized(1920.0, 1080.0, 1.0);
    ASSERT_NE(layout, nullptr);
    const uint32_t style = defaultStyle(layout);
    EXPECT_EQ(style, 4096u);
    EXPECT_EQ(exists(layout, style), 1);
    destroy(layout);
    stop();
    win32::FreeLibrary(module);
}

} // namespace
