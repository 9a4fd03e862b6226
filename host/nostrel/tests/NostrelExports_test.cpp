// The Nostrel deliverable shows its named exports and nothing else.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "title/layers/common/tests/DynamicSymbols.h"

namespace {

// Reads the dynamic symbols that the built library defines and compares them as one set with a
// fixed list, so a dropped or renamed export fails the test just as an extra symbol does. A change
// to the library's exports therefore needs the same change in the list here.
TEST(NostrelDeliverable, ShowsOnlyItsExports) {
    bool ok = false;
    const std::set<std::string> shown = DefinedDynamicSymbols(NOSTREL_FILE, ok);
    // Ends the test here, so that a failed listing is reported as such and not as a long run of
    // missing exports.
    ASSERT_TRUE(ok) << "nm failed";
    // The order is free because the set sorts its names, and a name entered twice counts once.
    // Names must match exactly: an ExportedIR_Add that lost its C linkage would show under a
    // mangled name, giving one missing and one extra entry.
    const std::set<std::string> expected{
        "ExportedNostrel_Initialize",
        "ExportedNostrel_Terminate",
        "ExportedIR_MultiplyByConstant",
        "ExportedIR_AddConstant",
        "ExportedIR_SubtractConstant",
        "ExportedIR_Add",
        "ExportedIR_CompositeWithConstantAlpha",
        "ExportedIR_AlphaGain",
        "ExportedIR_CopyAndSetAlpha",
        "ExportedIR_CompositeToBlack",
        "ExportedIR_Dissolve",
        "ExportedIR_PremultiplyAlpha",
        "ExportedIR_PremultiplyAlphaWithConstantAlpha",
        "ExportedIR_Fill",
        "ExportedIR_Convert_32f32sSfs",
        "ExportedIR_Convert_32f16sSfs",
        "ExportedIR_MinMaxRectified",
        "ExportedIR_Fast16ByteBlockCopy",
        "ExportedIR_CopyScaleConvert",
        "ExportedIR_DecompressDV",
        "ExportedIR_CompressDV",
        "ExportedIR_Composite",
        "ExportedIR_WarpAffineQuad",
        "ExportedNewMotionRenderer",
        "ExportedNewOpacityRenderer",
        "ExportedDisposeMotionRenderer",
        "ExportedDisposeOpacityRenderer",
        "ExportedMotionDefaultParameters",
        "ExportedOpacityDefaultParameters",
        "ExportedMotionSupportedTypes",
        "ExportedOpacitySupportedTypes",
        "ExportedMotionGetNumberOfInputs",
        "ExportedOpacityGetNumberOfInputs",
        "ExportedMotionSetupFilter",
        "ExportedOpacitySetupFilter",
        "ExportedMotionRenderOneInput",
        "ExportedOpacityRenderOneInput",
        "ExportedMotionSetScale",
        "ExportedMotionSetTranslate",
        "ExportedMotionSetAnchorPoint",
        "ExportedMotionSetRotate",
        "ExportedMotionSetCrop",
        "ExportedMotionSetAlphaGain",
        "ExportedMotionSetSourceIsProgressive",
        "ExportedMotionSetDoCompositeOver",
        "ExportedMotionSetSrcHasAlpha",
        "ExportedMotionSetFieldRenderOffset",
        "ExportedOpacitySetOpacity",
        "ExportedMapToMotion",
        "ExportedMapFromMotion",
    };
    // GoogleTest prints only the first 32 elements of a container, so the differing name may be
    // cut from the failure message.
    EXPECT_EQ(shown, expected);
}

} // namespace
