// Tests of the still formats, their text, and the blank still streams of a project's "dummy" session.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include "dvd/ifo/StillFormats.h"
#include "dvd/ifo/tests/StillEncoderDouble.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/sessions/tests/SessionMgrTestSupport.h"

namespace stillformats_test {

// Stores the codes unchecked, so tests can also build formats whose codes have no name or which
// the encoder refuses.
StillFormat Format(int32_t mpeg, int32_t tv, int32_t aspect, uint16_t width, uint16_t height) {
    StillFormat format;
    format.mpegType = mpeg;
    format.tvSystem = tv;
    format.aspectRatio = aspect;
    format.width = width;
    format.height = height;
    return format;
}

// A code without a name adds nothing to the text: aspect 3 vanishes from "mp2NTSC720x480", and
// MPEG type 2 and TV system 3 both vanish from "4x3704x480", which reads as 4x3 followed by
// 704x480. No separators stand between the parts.
TEST(StillFormat, TextNamesEachPartFromItsTable) {
    const struct {
        StillFormat format;
        const char* text;
    } rows[] = {
        {StillFormat(), "mp24x3NTSC720x480"},          {Format(1, 1, 2, 720, 576), "mp216x9PAL720x576"},
        {Format(1, 2, 3, 720, 480), "mp2NTSC720x480"}, {Format(0, 1, 0, 352, 288), "mp11x1PAL352x288"},
        {Format(2, 3, 1, 704, 480), "4x3704x480"},
    };
    for (const auto& row : rows) {
        std::ostringstream out;
        StillFormatText(out, row.format);
        EXPECT_EQ(out.str(), row.text);
        // The overload that returns a string must agree with the one that writes to a stream.
        EXPECT_EQ(StillFormatText(row.format), row.text);
    }
}

// The first line pins the default values; each later one changes a single field, so a comparison
// that skipped that field would fail here.
TEST(StillFormat, AllFiveFieldsDecideEquality) {
    EXPECT_EQ(StillFormat(), Format(1, 2, 1, 720, 480));
    EXPECT_NE(StillFormat(), Format(1, 2, 1, 720, 576));
    EXPECT_NE(StillFormat(), Format(0, 2, 1, 720, 480));
    EXPECT_NE(StillFormat(), Format(1, 1, 1, 720, 480));
    EXPECT_NE(StillFormat(), Format(1, 2, 2, 720, 480));
    EXPECT_NE(StillFormat(), Format(1, 2, 1, 704, 480));
}

TEST(StillFormat, PictureOfTheRequestedSize) {
    std::unique_ptr<WinPIPixmap> picture = CreateStillPixmap(720, 576);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->GetWidth(), 720);
    EXPECT_EQ(picture->GetHeight(), 576);
    EXPECT_EQ(picture->GetDepth(), 32);
}

class BlankStill : public mgrtest::SessionMgrTest {
protected:
    // Writing a file into proj/Video makes the folder exist, which ffmpeg needs because it does
    // not create missing output folders.
    void SetUp() override {
        SessionMgrTest::SetUp();
        MakeHostFile("proj/Video/readme.txt", "video folder");
    }
    // Host side of T:\proj\Video, the folder that appears in the paths handed to the encoder.
    std::filesystem::path VideoFolder() const { return Host() / "proj" / "Video"; }
};

// The format decides whether a stream is reused: a match in the "dummy" session returns its id,
// and otherwise a file named after the format text is encoded and imported.
TEST_F(BlankStill, FirstRequestEncodesAndImportsSecondFindsTheStream) {
    stilldouble::FfmpegStillEncoder encoder(VideoFolder());
    std::string name;
    uint32_t first = 0;
    FindOrCreateBlankStill(name, first, StillFormat(), project->editor, encoder);
    EXPECT_EQ(name, "dummy");
    EXPECT_EQ(encoder.calls, 1);
    EXPECT_EQ(encoder.lastFile, "T:\\proj\\Video\\mp24x3NTSC720x480.mpg");
    EXPECT_TRUE(std::filesystem::exists(VideoFolder() / "mp24x3NTSC720x480.mpg"));
    {
        // The block ends this manager's life before the next request works on the same session.
        BasicSessionFileMgr files(project->editor, "dummy");
        ASSERT_EQ(files.GetStreamCount(), 1u);
        files.OpenStream(first);
        // The format read back from the imported stream must equal the requested one, or the
        // second request could not match it.
        EXPECT_EQ(StillFormatOfStream(files.GetStream()), StillFormat());
        EXPECT_EQ(files.GetStream().GetStreamClassType(), 0x20009u);
    }

    uint32_t second = 0;
    FindOrCreateBlankStill(name, second, StillFormat(), project->editor, encoder);
    EXPECT_EQ(encoder.calls, 1);
    EXPECT_EQ(second, first);

    // Another height is another format, with a file of its own.
    uint32_t pal = 0;
    FindOrCreateBlankStill(name, pal, Format(1, 1, 2, 720, 576), project->editor, encoder);
    EXPECT_EQ(encoder.calls, 2);
    EXPECT_NE(pal, first);
    EXPECT_TRUE(std::filesystem::exists(VideoFolder() / "mp216x9PAL720x576.mpg"));
    BasicSessionFileMgr files(project->editor, "dummy");
    // The new still is added beside the first one, not in its place.
    EXPECT_EQ(files.GetStreamCount(), 2u);
    files.OpenStream(pal);
    EXPECT_EQ(StillFormatOfStream(files.GetStream()), Format(1, 1, 2, 720, 576));
}

// Aspect code 0, written as 1x1 in the text, is not mapped to an aspect the encoder accepts. The
// error must reach the caller unchanged.
TEST_F(BlankStill, SquarePixelsAreRefusedByTheEncoder) {
    stilldouble::FfmpegStillEncoder encoder(VideoFolder());
    std::string name;
    uint32_t id = 0;
    try {
        FindOrCreateBlankStill(name, id, Format(1, 2, 0, 720, 480), project->editor, encoder);
        ADD_FAILURE() << "no error";
    } catch (const KV_X& error) {
        // The double throws a plain runtime_error if its message table lacks this code; the
        // handler above would not catch that, and the test would fail.
        EXPECT_EQ(error.GetError(), -19909);
        EXPECT_EQ(error.GetContext(), "incorrect aspect");
    }
    // A refused encode leaves no stream behind for a later request to find.
    EXPECT_EQ(BasicSessionFileMgr(project->editor, "dummy").GetStreamCount(), 0u);
}

} // namespace stillformats_test
