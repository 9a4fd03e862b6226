// The motion-menu frame size: the picture size of the project's MPEG encoding parameters.
#include "dvd/operations/MotionMenuSetup.h"

#include <gtest/gtest.h>

#include "dvd/model/DREditor.h"
#include "dvd/model/TranscodeParamsEditor.h"
#include "dvd/model/tests/RootTestSupport.h"

namespace {

TEST(MotionMenuSetup, FrameSizeIsThePictureSizeOfTheEncoding) {
    roottest::EnsurePrototypes();
    // A fresh project: the encoding's defaults, an NTSC full picture.
    roottest::Project fresh;
    fresh.editor.BindSchema(8);
    uint32_t width = 1;
    uint32_t height = 1;
    GetEncodeFrameSize(fresh.editor, width, height);
    EXPECT_EQ(width, 720u);
    EXPECT_EQ(height, 480u);

    const struct { uint32_t width, height; } rows[] = {{720, 576}, {352, 288}, {0, 0}, {0xFFFFFFFFu, 64}};
    for (const auto& row : rows) {
        roottest::Project p;
        p.editor.BindSchema(8);
        TranscodeParamsEditor params = p.editor.GetTranscodeParams();
        params.SetSrcHDim(row.width);
        params.SetSrcVDim(row.height);
        GetEncodeFrameSize(p.editor, width, height);
        EXPECT_EQ(width, row.width);
        EXPECT_EQ(height, row.height);
    }
}

TEST(MotionMenuSetup, AnUnboundProjectIsTheEditorsError) {
    DREditor unbound;
    uint32_t width = 0;
    uint32_t height = 0;
    EXPECT_EQ(roottest::Outcome([&] { GetEncodeFrameSize(unbound, width, height); }),
              "Use of invalid editor : DravelCore::DREditorBase");
}

} // namespace
