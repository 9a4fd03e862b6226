// The system DV Video Encoder's settings: the formats it takes and the RGB-219 mode of systems that have it.
#include "outside/dshow/DvEncoder.h"

#include <gtest/gtest.h>

namespace {

using dshow::Ref;

Ref<dshow::IDVEnc> MakeEncoder() {
    Ref<dshow::IDVEnc> encoder;
    EXPECT_EQ(com::CoCreateInstance(dshow::kClsidDvVideoEnc, nullptr, com::kClsctxInprocServer,
                                    dshow::kIidIDVEnc, encoder.OutVoid()),
              com::kSOk);
    return encoder;
}

TEST(DvEncoderStandIn, TakesTheDvFormatsAndOffersRgb219OnlyWhereTheSystemHasIt) {
    com::CoInitialize(nullptr);
    dshow::RegisterSystemClasses();
    Ref<dshow::IDVEnc> encoder = MakeEncoder();
    ASSERT_TRUE(encoder);
    Ref<dshow::IDVRGB219> rgb219;
    EXPECT_EQ(encoder->QueryInterface(dshow::kIidIDVRGB219, rgb219.OutVoid()), com::kENoInterface);
    EXPECT_EQ(encoder->put_IFormatResolution(dshow::kDvEncPal, dshow::kDvEncDvsd, dshow::kDvEncFullResolution,
                                             0, nullptr),
              com::kSOk);
    int32_t format = 0, dv = 0, resolution = 0;
    EXPECT_EQ(encoder->get_IFormatResolution(&format, &dv, &resolution, 0, nullptr), com::kSOk);
    EXPECT_EQ(format, 2001);
    EXPECT_EQ(dv, 2007);
    EXPECT_EQ(resolution, 2012);
    EXPECT_EQ(
        encoder->put_IFormatResolution(2002, dshow::kDvEncDvsd, dshow::kDvEncFullResolution, 0, nullptr),
        com::kEInvalidArg);
    EXPECT_EQ(dshow::LastDvEncoderSettings().videoFormat, 2001);
    EXPECT_EQ(dshow::LastDvEncoderSettings().rgb219, -1);

    dshow::SetDvEncoderRgb219(true);
    encoder = MakeEncoder();
    ASSERT_EQ(encoder->QueryInterface(dshow::kIidIDVRGB219, rgb219.OutVoid()), com::kSOk);
    EXPECT_EQ(rgb219->SetRGB219(1), com::kSOk);
    EXPECT_EQ(dshow::LastDvEncoderSettings().rgb219, 1);
    dshow::SetDvEncoderRgb219(false);
    com::CoUninitialize();
}

} // namespace
