// The MPEG still encoder behind the blank-still seam: a real still is written into the project's "Video"
// folder, imported, found again, and refused formats reach the caller with the encoder's context.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "base/StreamRest.h"
#include "dvd/ifo/StillFormats.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/planning/VideoFillIn.h"
#include "dvd/session/model/NavLayout.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/sessions/tests/SessionMgrTestSupport.h"
#include "dvd/transcode/MPEGStillEncoder.h"
#include "dvd/transcode/tests/StillTestSupport.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"

namespace stillseam_test {

// Fills the five fields in argument order; anything else in StillFormat keeps its default.
StillFormat SeamFormat(int32_t mpeg, int32_t tv, int32_t aspect, uint16_t width, uint16_t height) {
    StillFormat format;
    format.mpegType = mpeg;
    format.tvSystem = tv;
    format.aspectRatio = aspect;
    format.width = width;
    format.height = height;
    return format;
}

class StillSeam : public mgrtest::SessionMgrTest {
protected:
    // The base SetUp runs first, then placing a file in "Video" makes that folder exist for the
    // tests. The readme itself is never read.
    void SetUp() override {
        SessionMgrTest::SetUp();
        MakeHostFile("proj/Video/readme.txt", "video folder");
    }
    std::filesystem::path Video(const std::string& name) const { return Host() / "proj" / "Video" / name; }
    // Binary mode keeps the bytes as stored, since the tests compare exact MPEG start codes.
    std::string HostBytes(const std::filesystem::path& path) const {
        std::ifstream in(path, std::ios::binary);
        return std::string(streamrest::ReadRest(in));
    }
    // Builds a new manager on each call, so the count reflects the project at that moment and no
    // manager stays open between checks.
    uint32_t DummyCount() { return BasicSessionFileMgr(project->editor, "dummy").GetStreamCount(); }

    MPEGStillEncoder encoder;
};

TEST_F(StillSeam, BlankStillIsEncodedImportedAndFoundAgain) {
    std::string name;
    uint32_t first = 0;
    FindOrCreateBlankStill(name, first, StillFormat(), project->editor, encoder);
    const std::string bytes = HostBytes(Video("mp24x3NTSC720x480.mpg"));
    // Fatal on purpose: with fewer than 4 bytes, size() - 4 would wrap around and substr would
    // throw.
    ASSERT_GT(bytes.size(), 4u);
    // The explicit length 4 is needed because the literal begins with zero bytes; without it the
    // string would end up empty. 00 00 01 B7 is the MPEG sequence end code.
    EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string("\x00\x00\x01\xB7", 4));
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(stilltest::DumpStill(bytes).rfind("sequence_header size=720x480 aspect=2 frame_rate=4 ", 0),
              0u);
    {
        // The inner scope destroys this manager before the next request works on the same project.
        BasicSessionFileMgr files(project->editor, "dummy");
        ASSERT_EQ(files.GetStreamCount(), 1u);
        files.OpenStream(first);
        EXPECT_EQ(StillFormatOfStream(files.GetStream()), StillFormat());
    }
    // The second request finds the stream and encodes nothing.
    std::filesystem::remove(Video("mp24x3NTSC720x480.mpg"));
    uint32_t second = 0;
    FindOrCreateBlankStill(name, second, StillFormat(), project->editor, encoder);
    EXPECT_EQ(second, first);
    // The file was deleted above, so a second encoding would have brought it back.
    EXPECT_FALSE(std::filesystem::exists(Video("mp24x3NTSC720x480.mpg")));

    uint32_t wide = 0;
    // A different format must not be answered with the existing still; reading the format back
    // from the returned id shows that it was not.
    FindOrCreateBlankStill(name, wide, SeamFormat(1, 1, 2, 720, 576), project->editor, encoder);
    BasicSessionFileMgr files(project->editor, "dummy");
    files.OpenStream(wide);
    EXPECT_EQ(StillFormatOfStream(files.GetStream()), SeamFormat(1, 1, 2, 720, 576));
}

TEST_F(StillSeam, AProjectWithoutAVideoFolderGetsOneForItsFirstBlankStill) {
    // Undoes the folder made in SetUp, readme included.
    std::filesystem::remove_all(Host() / "proj" / "Video");
    std::string name;
    uint32_t id = 0;
    FindOrCreateBlankStill(name, id, StillFormat(), project->editor, encoder);
    EXPECT_EQ(DummyCount(), 1u);
    const std::string bytes = HostBytes(Video("mp24x3NTSC720x480.mpg"));
    EXPECT_EQ(stilltest::DumpStill(bytes).rfind("sequence_header size=720x480 ", 0), 0u);
}

TEST_F(StillSeam, RefusedFormatsReachTheCallerWithTheEncodersContext) {
    // Each row departs from 1, 2, 1, 720, 480 in one field: aspect 0, TV system 3, MPEG type 2.
    const struct {
        StillFormat format;
        const char* context;
    } rows[] = {
        {SeamFormat(1, 2, 0, 720, 480), "incorrect aspect"},
        {SeamFormat(1, 3, 1, 720, 480), "incorrect video mode"},
        {SeamFormat(2, 2, 1, 720, 480), "incorrect format"},
    };
    for (const auto& row : rows) {
        std::string name;
        uint32_t id = 0;
        try {
            FindOrCreateBlankStill(name, id, row.format, project->editor, encoder);
            // Non-fatal, so the remaining rows still run.
            ADD_FAILURE() << "no error for " << row.context;
        } catch (const KV_X& error) {
            EXPECT_EQ(error.GetError(), -19909);
            EXPECT_EQ(error.GetContext(), row.context);
        }
        // A refusal leaves neither a stream nor a file, so every row starts from an empty project.
        EXPECT_EQ(DummyCount(), 0u);
        EXPECT_FALSE(std::filesystem::exists(Video(StillFormatText(row.format) + ".mpg")));
    }
}

TEST_F(StillSeam, PalProjectWithoutMenuVideoGetsAPalStill) {
    // Set before the fill, which takes no format argument and so must get PAL from the project.
    project->editor.GetOverview().SetIsNTSC(false);
    PGCEditor menu;
    project->editor.AddPGC(menu);
    NavLayout::PlacePGC(project->editor, menu, 2, true, "", 0, 2, 0x656E, true);
    // Capture starts just before the fill, so the text searched below comes from that call.
    debugcapture::Start();
    FillEmptyVideo(project->editor, encoder);
    const std::string printed = debugcapture::Take();
    EXPECT_NE(printed.find("mp24x3PAL720x576"), std::string::npos);
    const std::string dump = stilltest::DumpStill(HostBytes(Video("mp24x3PAL720x576.mpg")));
    // Frame rate code 3 means 25 frames per second in MPEG, against code 4 (30000/1001) in the
    // NTSC still above.
    EXPECT_EQ(dump.rfind("sequence_header size=720x576 aspect=2 frame_rate=3 ", 0), 0u) << dump;
    EXPECT_NE(
        dump.find("display_extension video_format=1 colour_description=1 6/6/6 display=720 marker=1 576\n"),
        std::string::npos);
    EXPECT_EQ(DummyCount(), 1u);
}

} // namespace stillseam_test
