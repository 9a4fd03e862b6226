// The frame encoder: the DVD size table, aspect and format rules, the process-wide quality, failures that
// leave no file, bad pictures, and the allocation watchdog.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "dvd/transcode/M2VFrameEncoder.h"
#include "dvd/transcode/MallocDog.h"
#include "dvd/transcode/mpeg2enc/StillEncodeCore.h"
#include "dvd/transcode/tests/StillTestSupport.h"
#include "outside/win32/files/Drives.h"

namespace frameencoder_test {

using stilltest::SolidPicture;
using stilltest::StillMode;

TEST(M2VFrameEncoder, SizeTableRowsAndTheirRestrictions) {
    // Refused rows carry zeros in the last two columns, which are not compared. Accepted wide rows
    // have aspect code 3 and display width 540 whatever the coded width. The others show their own
    // width, with code 2 for MPEG-2, and for MPEG-1 12 with ntsc 1 or 8 with ntsc 0.
    const struct {
        int32_t ntsc, mpeg2, width, height, wide;
        int32_t result, aspectCode, displayWidth;
    } rows[] = {
        {1, 1, 720, 480, 0, 0, 2, 720}, {0, 1, 720, 576, 1, 0, 3, 540},  {1, 1, 720, 576, 0, -1, 0, 0},
        {1, 0, 720, 480, 0, -1, 0, 0},  {1, 0, 704, 480, 1, 0, 3, 540},  {1, 0, 704, 480, 0, 0, 12, 704},
        {0, 0, 704, 576, 0, 0, 8, 704}, {1, 1, 480, 480, 1, 0, 3, 540},  {0, 0, 480, 576, 0, -1, 0, 0},
        {1, 1, 352, 240, 0, 0, 2, 352}, {1, 0, 352, 480, 0, 0, 12, 352}, {0, 1, 352, 288, 0, 0, 2, 352},
        {0, 1, 352, 576, 0, 0, 2, 352}, {1, 1, 352, 240, 1, -1, 0, 0},   {1, 1, 352, 288, 0, -1, 0, 0},
        {1, 1, 176, 112, 0, 0, 2, 176}, {0, 0, 176, 144, 0, 0, 8, 176},  {1, 1, 176, 112, 1, -1, 0, 0},
        {1, 1, 96, 64, 0, 0, 2, 96},    {0, 1, 96, 80, 0, 0, 2, 96},     {0, 1, 96, 64, 0, -1, 0, 0},
        {2, 1, 720, 480, 0, -1, 0, 0},  {-1, 1, 720, 576, 0, -1, 0, 0},  {1, 1, 640, 480, 0, -1, 0, 0},
        {1, 1, 720, 0, 0, -1, 0, 0},
    };
    for (const auto& row : rows) {
        M2VFrameEncoder encoder;
        // This must be a copy, taken after the constructor, which sets a mode of its own. The
        // reference taken after SetMode sees the changed state and could not show what was there
        // before.
        const StillEncodeState before = GetStillEncodeState();
        const int32_t result =
            encoder.SetMode(row.ntsc, row.mpeg2, row.width, row.height, row.wide, 0, false);
        EXPECT_EQ(result, row.result)
            << row.ntsc << " " << row.mpeg2 << " " << row.width << "x" << row.height;
        const StillEncodeState& s = GetStillEncodeState();
        // A refused size must leave the stored mode as it was.
        if (result != 0) {
            EXPECT_STREQ(encoder.errorText.get(), "Illegal mode and size for DVD.");
            EXPECT_EQ(s.horizontalSize, before.horizontalSize);
            EXPECT_EQ(s.verticalSize, before.verticalSize);
            EXPECT_EQ(s.aspectCode, before.aspectCode);
            continue;
        }
        EXPECT_STREQ(encoder.errorText.get(), "");
        EXPECT_EQ(s.horizontalSize, row.width);
        EXPECT_EQ(s.verticalSize, row.height);
        EXPECT_EQ(s.displayVerticalSize, row.height);
        EXPECT_EQ(s.aspectCode, row.aspectCode);
        EXPECT_EQ(s.displayHorizontalSize, row.displayWidth);
        EXPECT_EQ(s.mpeg1, row.mpeg2 == 0);
        // These are the codes of the MPEG-2 headers: video format 2 is NTSC and 1 is PAL, frame
        // rate code 4 is 29.97 and 3 is 25 pictures a second.
        EXPECT_EQ(s.videoFormat, row.ntsc == 1 ? 2 : 1);
        EXPECT_EQ(s.frameRateCode, row.ntsc == 1 ? 4 : 3);
        // SetMode was given a bit rate of 0, which selects the default for the format.
        EXPECT_EQ(s.bitRate, row.mpeg2 == 1 ? 9000000.0 : 5000000.0);
    }
}

TEST(M2VFrameEncoder, OutOfRangeWideOrFormatKeepsTheTextAndTheStoredSizes) {
    M2VFrameEncoder encoder;
    // The failed SetQuality plants a known text, so the checks below can tell that SetMode neither
    // replaces nor clears it.
    ASSERT_EQ(encoder.SetQuality(0), -1);
    ASSERT_STREQ(encoder.errorText.get(), "Illegal quality setting.");
    // Unlike a size missing from the table, a wide value of 2 is refused after the mode has been
    // stored: the width of 704 and the progressive flag are already in the shared state.
    EXPECT_EQ(encoder.SetMode(1, 1, 704, 480, 2, 0, true), -1);
    EXPECT_STREQ(encoder.errorText.get(), "Illegal quality setting.");
    EXPECT_EQ(GetStillEncodeState().horizontalSize, 704);
    EXPECT_TRUE(GetStillEncodeState().progressiveSequence);
    // The same holds for an mpeg2 value of 2, seen here by the height of 576.
    EXPECT_EQ(encoder.SetMode(0, 2, 704, 576, 0, 0, false), -1);
    EXPECT_STREQ(encoder.errorText.get(), "Illegal quality setting.");
    EXPECT_EQ(GetStillEncodeState().verticalSize, 576);
    // A given bit rate is kept as it is.
    EXPECT_EQ(encoder.SetMode(1, 0, 352, 240, 0, 1150000, false), 0);
    EXPECT_EQ(GetStillEncodeState().bitRate, 1150000.0);
}

TEST(M2VFrameEncoder, QualityRangeAndItsTexts) {
    M2VFrameEncoder encoder;
    // The accepted range is 1 to 31. The list has both direct neighbours, -1 and the limits of
    // int8_t.
    for (const int8_t bad : {int8_t(0), int8_t(32), int8_t(-1), int8_t(127), int8_t(-128)}) {
        // Setting 5 again in each round clears the last text and gives the refusal a known value
        // to preserve.
        ASSERT_EQ(encoder.SetQuality(5), 0);
        EXPECT_EQ(encoder.SetQuality(bad), -1) << int(bad);
        EXPECT_STREQ(encoder.errorText.get(), "Illegal quality setting.");
        EXPECT_EQ(GetStillEncodeState().quality, 5);
    }
    EXPECT_EQ(encoder.SetQuality(31), 0);
    EXPECT_STREQ(encoder.errorText.get(), "");
    // Quality is process-wide, so this test leaves it at 1 for whatever runs next; a test that
    // depends on a quality has to set it.
    EXPECT_EQ(encoder.SetQuality(1), 0);
}

class FrameEncoder : public stilltest::StillTest {};

TEST_F(FrameEncoder, QualityHoldsForEveryLaterEncoderAndANewEncoderResetsTheMode) {
    {
        // The first encoder sets a mode that differs from the defaults in size, format and
        // progressive flag, and is gone before the second is made. What the second finds therefore
        // comes from the shared state or from its own constructor.
        M2VFrameEncoder first;
        ASSERT_EQ(first.SetQuality(9), 0);
        ASSERT_EQ(first.SetMode(0, 0, 352, 288, 0, 0, true), 0);
    }
    M2VFrameEncoder second;
    const StillEncodeState& s = GetStillEncodeState();
    EXPECT_EQ(s.quality, 9);
    EXPECT_EQ(s.horizontalSize, 720);
    EXPECT_EQ(s.verticalSize, 480);
    EXPECT_FALSE(s.mpeg1);
    EXPECT_FALSE(s.progressiveSequence);
    EXPECT_EQ(s.bitRate, 9000000.0);
    ASSERT_EQ(second.SetOutputFile(File("q9.m2v")), 0);
    EXPECT_EQ(second.outputPath, "T:\\work\\q9.m2v");
    auto picture = SolidPicture(720, 480, 10, 200, 30);
    ASSERT_EQ(second.EncodeFrame(picture.get()), 0);
    EXPECT_STREQ(second.errorText.get(), "");
    // The quality is read back from the written stream. The blank after q=9 keeps a longer number
    // that begins with 9 from matching.
    EXPECT_NE(stilltest::DumpStill(Bytes("q9.m2v")).find("slice 2 q=9 "), std::string::npos);
}

TEST_F(FrameEncoder, MissingFolderIsRefusedAndLeavesNothing) {
    M2VFrameEncoder encoder;
    // The path is accepted even though its folder is missing; the failure comes when EncodeFrame
    // creates the file.
    ASSERT_EQ(encoder.SetOutputFile(File("none/s.m2v")), 0);
    auto picture = SolidPicture(720, 480, 0, 0, 0);
    EXPECT_EQ(encoder.EncodeFrame(picture.get()), -1);
    EXPECT_STREQ(encoder.errorText.get(), "Couldn't create file for MPEG video.");
    EXPECT_FALSE(Exists(File("none")));
    // The encode must not leave its watchdog behind as the current one when it fails.
    EXPECT_EQ(MallocDog::Current(), nullptr);
}

// A still the disc cannot hold is a failure, not a truncated file reported as written.
TEST_F(FrameEncoder, AWriteThatFailsAtCloseIsRefusedAndLeavesNothing) {
    // On Linux /dev/full can be opened, but writes to it fail as on a full disc. This gets past
    // the creation of the file and reaches the other error text.
    std::filesystem::create_symlink("/dev/full", HostOf(File("full.m2v")));
    M2VFrameEncoder encoder;
    ASSERT_EQ(encoder.SetOutputFile(File("full.m2v")), 0);
    auto picture = SolidPicture(720, 480, 10, 200, 30);
    EXPECT_EQ(encoder.EncodeFrame(picture.get()), -1);
    EXPECT_STREQ(encoder.errorText.get(), "Couldn't write file for MPEG video.");
    // is_symlink looks at the link itself; a check that follows it would find the device, which is
    // there in any case.
    EXPECT_FALSE(std::filesystem::is_symlink(HostOf(File("full.m2v"))));
    EXPECT_EQ(MallocDog::Current(), nullptr);
}

TEST_F(FrameEncoder, PicturesThatDoNotFitAreRefusedAndTheFileIsRemoved) {
    const struct {
        int32_t width, height, depth;
        const char* name;
    } rows[] = {
        {720, 480, 24, "24-bit"},
        {719, 480, 32, "narrow"},
        {720, 479, 32, "short"},
        {0, 0, 0, "null"},
    };
    for (const auto& row : rows) {
        // A file from before is in place, and a refused picture removes it too, so an older still
        // cannot pass for the new one.
        WriteBytes(File("bad.m2v"), "an older still");
        M2VFrameEncoder encoder;
        ASSERT_EQ(encoder.SetOutputFile(File("bad.m2v")), 0);
        std::unique_ptr<WinPIPixmap> picture;
        // The row with depth 0 leaves the pointer null, which must be refused with the same text
        // as a wrong size.
        if (row.depth != 0) picture = std::make_unique<WinPIPixmap>(row.width, -row.height, row.depth);
        EXPECT_EQ(encoder.EncodeFrame(picture.get()), -1) << row.name;
        EXPECT_STREQ(encoder.errorText.get(), "Picture is not a 32-bit pixmap of the set size.") << row.name;
        EXPECT_FALSE(Exists(File("bad.m2v"))) << row.name;
    }
    // A larger picture is read from its top-left corner; the next encode starts afresh.
    M2VFrameEncoder encoder;
    ASSERT_EQ(encoder.SetOutputFile(File("big.m2v")), 0);
    auto big = SolidPicture(800, 600, 0, 0, 0);
    EXPECT_EQ(encoder.EncodeFrame(big.get()), 0);
    // rfind with position 0 tests how the dump begins. The header must carry the set 720 x 480,
    // not the 800 x 600 of the picture.
    EXPECT_EQ(stilltest::DumpStill(Bytes("big.m2v")).rfind("sequence_header size=720x480 ", 0), 0u);
}

TEST(MallocDog, CountsEveryRequestAndFreesAllBlocksAtItsEnd) {
    EXPECT_EQ(dog_malloc(16), nullptr); // no watchdog
    {
        MallocDog dog;
        EXPECT_EQ(MallocDog::Current(), &dog);
        void* a = dog_malloc(100);
        void* b = dog.Allocate(28);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        std::memset(a, 1, 100);
        // A negative request returns null but is still entered in the totals: three requests, 100
        // + 28 - 5 = 123 bytes, two blocks.
        EXPECT_EQ(dog.Allocate(-5), nullptr);
        EXPECT_EQ(dog.GetAllocationCount(), 3);
        EXPECT_EQ(dog.GetTotalBytes(), 123);
        EXPECT_EQ(dog.GetBlockCount(), 2u);
        {
            // A second watchdog takes over as the current one while it lives.
            MallocDog inner;
            EXPECT_EQ(MallocDog::Current(), &inner);
        }
        // Any watchdog's end clears the pointer.
        EXPECT_EQ(MallocDog::Current(), nullptr);
    }
    EXPECT_EQ(MallocDog::Current(), nullptr);
}

// A relative output path lands in the process's current folder, as the host program's own relative
// paths do, not in the root of the drive that maps the host root.
TEST(M2VFrameEncoder, RelativeOutputPathWritesIntoTheCurrentFolder) {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array.
    char pattern[] = "/tmp/corvane-relative-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern, saved = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    // The drives are reset after each change of the current folder, here before the encoder is
    // given a path.
    win32::ResetDrives();
    M2VFrameEncoder encoder;
    ASSERT_EQ(encoder.SetMode(1, 1, 720, 480, 0, 0, false), 0);
    ASSERT_EQ(encoder.SetOutputFile("still.m2v"), 0);
    auto picture = SolidPicture(720, 480, 10, 200, 30);
    // The result is kept and checked after the old folder is restored.
    const int32_t result = encoder.EncodeFrame(picture.get());
    std::filesystem::current_path(saved);
    win32::ResetDrives();
    EXPECT_EQ(result, 0) << encoder.errorText.get();
    // file_size throws when the file is missing, so this line checks its existence as well as its
    // content.
    EXPECT_GT(std::filesystem::file_size(folder / "still.m2v"), 0u);
    EXPECT_FALSE(std::filesystem::exists("/still.m2v"));
    std::filesystem::remove_all(folder);
}

} // namespace frameencoder_test
