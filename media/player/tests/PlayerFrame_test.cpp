// Player frames over the host's pixel-buffer suite and the ready-made DV frames.
#include "media/player/PlayerFrame.h"

#include "host/gorvel/Gorvel.h"
#include "media/player/HostSupport.h"
#include "outside/host/VrpixSuite.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using delvar::PlayerFrame;
using delvar::ReadyFrame;

class PlayerFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::ResetVrpixSuiteForTesting();
        delvar::SetSuiteAcquirer(host::VrpixSuiteAcquirer());
    }
    void TearDown() override {
        host::ResetVrpixSuiteForTesting();
        delvar::SetSuiteAcquirer(nullptr);
    }
};

TEST_F(PlayerFrameTest, ReadyMadeFramesCarryTheirStandardKeyAndBytes) {
    using Reader = void (*)(void*, uint32_t);
    // A PAL frame is 12 DIF sequences of 12000 bytes, 144000 in all; an NTSC frame has 10, so
    // 120000. Size, format and height must change together with the ntsc argument.
    const struct {
        ReadyFrame kind;
        bool ntsc;
        Reader reader;
        int32_t bytes;
        uint32_t format;
        int32_t bottom;
    } rows[] = {
        {ReadyFrame::PlayingOnHardware, false, &ExportedGorvel_ReadPlayingOnHardwareDVFramePAL, 144000,
         0x32707664, 576},
        {ReadyFrame::PlayingOnHardware, true, &ExportedGorvel_ReadPlayingOnHardwareDVFrameNTSC, 120000,
         0x326E7664, 480},
        {ReadyFrame::Black, false, &ExportedGorvel_ReadBlackDVFramePAL, 144000, 0x32707664, 576},
        {ReadyFrame::Black, true, &ExportedGorvel_ReadBlackDVFrameNTSC, 120000, 0x326E7664, 480},
        {ReadyFrame::NotYetRendered, false, &ExportedGorvel_ReadNotYetRenderedDVFramePAL, 144000, 0x32707664,
         576},
        {ReadyFrame::NotYetRendered, true, &ExportedGorvel_ReadNotYetRenderedDVFrameNTSC, 120000, 0x326E7664,
         480},
    };
    for (const auto& row : rows) {
        // The trace packs the kind and the standard into one number: black is kind 1, so its PAL
        // row reads 10 and its NTSC row 11.
        SCOPED_TRACE(int(row.kind) * 10 + row.ntsc);
        PlayerFrame frame(row.kind, row.ntsc);
        EXPECT_EQ(frame.GetDVSize(), row.bytes);
        EXPECT_EQ(frame.GetPixelFormat(), row.format);
        const host::Rect bounds = frame.GetBounds();
        EXPECT_EQ(std::vector<int32_t>({bounds.left, bounds.top, bounds.right, bounds.bottom}),
                  std::vector<int32_t>({0, 0, 720, row.bottom}));
        // The kind is the first part of the key and the standard is no part of it, so the PAL and
        // NTSC frames of one kind share a key.
        EXPECT_EQ(frame.GetUniqueKey(), (std::array<int32_t, 3>{int32_t(row.kind), 0, 0}));
        EXPECT_EQ(frame.GetFrameNumber(), -1);
        EXPECT_EQ(frame.GetUseStamp(), 0);
        std::vector<uint8_t> expected(size_t(row.bytes));
        row.reader(expected.data(), uint32_t(expected.size()));
        EXPECT_EQ(std::memcmp(frame.GetDVData(), expected.data(), expected.size()), 0);
        EXPECT_EQ(frame.GetPixels(), frame.GetDVData());
        EXPECT_TRUE(frame.IsDVOfStandard(row.ntsc));
        EXPECT_FALSE(frame.IsDVOfStandard(!row.ntsc));
        EXPECT_EQ(frame.GetRowBytes(), 0);
        EXPECT_EQ(frame.GetRenderTime(), 0);
    }
    PlayerFrame blank(ReadyFrame::None, false);
    EXPECT_EQ(blank.GetUniqueKey(), (std::array<int32_t, 3>{0, 0, 0}));
    EXPECT_EQ(blank.GetDVData()[0], 0);
}

TEST_F(PlayerFrameTest, AHostBufferAnswersThroughTheSuite) {
    const struct {
        uint32_t format;
        int32_t dvSize;
        bool ntsc, pal;
    } rows[] = {
        {0x61726762, 0, false, false}, {0x326E7664, 120000, true, false}, {0x32707664, 144000, false, true}};
    for (const auto& row : rows) {
        // The frame takes ownership and disposes of the buffer at the end of the loop body, so
        // each row needs a new buffer and the test must not dispose of it.
        host::Vrpix* buffer = host::vrpixNew(720, 480);
        ASSERT_NE(buffer, nullptr);
        host::SetVrpixFormat(buffer, row.format);
        host::SetVrpixUniqueKey(buffer, {11, 12, 13});
        host::SetVrpixRenderTime(buffer, 23);
        PlayerFrame frame(buffer);
        EXPECT_EQ(frame.GetPixelFormat(), row.format);
        EXPECT_EQ(frame.GetDVSize(), row.dvSize);
        EXPECT_EQ(frame.IsDVOfStandard(true), row.ntsc);
        EXPECT_EQ(frame.IsDVOfStandard(false), row.pal);
        EXPECT_EQ(frame.GetUniqueKey(), (std::array<int32_t, 3>{11, 12, 13}));
        EXPECT_EQ(frame.GetBounds().right, 720);
        EXPECT_EQ(frame.GetBounds().bottom, 480);
        // 720 pixels of 4 bytes make 2880, in the DV rows too: setting the format leaves the
        // buffer's layout as it was.
        EXPECT_EQ(frame.GetRowBytes(), 2880);
        EXPECT_EQ(frame.GetRenderTime(), 23);
        EXPECT_EQ(frame.GetPixels(), host::vrpixGetPixels(buffer));
        // This holds even for the first row, whose DV size is 0, so a caller must check the size
        // or the standard before reading these bytes as DV.
        EXPECT_EQ(frame.GetDVData(), host::vrpixGetPixels(buffer));
    }
    EXPECT_EQ(host::VrpixSuiteDisposals(), 3); // each frame disposed of its buffer
}

TEST_F(PlayerFrameTest, AHostBufferWithItsEncodingAnswersEachFromItsOwnSide) {
    host::Vrpix* buffer = host::vrpixNew(720, 576);
    PlayerFrame frame(buffer);
    // The buffer has the PAL height while the encoding is NTSC, so the answers show where they
    // come from: 120000 bytes can only be the encoding's.
    EXPECT_TRUE(frame.AllocateDV(true));
    EXPECT_EQ(frame.GetPixels(), host::vrpixGetPixels(buffer));
    EXPECT_NE(frame.GetDVData(), frame.GetPixels());
    EXPECT_EQ(frame.GetDVSize(), 120000);
    EXPECT_FALSE(frame.IsDVOfStandard(false));
    EXPECT_TRUE(frame.IsDVOfStandard(true));
    frame.Release();
    EXPECT_EQ(host::VrpixSuiteDisposals(), 1);
    EXPECT_EQ(frame.GetHostBuffer(), nullptr);
    EXPECT_EQ(frame.GetPixels(), nullptr);
    EXPECT_EQ(frame.GetDVSize(), 0);
}

TEST_F(PlayerFrameTest, AFailingSuiteCallInTheConstructorDisposesOfTheBufferFirst) {
    for (const int32_t position : {2, 5, 6}) {
        host::ResetVrpixSuiteForTesting();
        host::FailVrpixSuiteCallForTesting(position, true);
        // A destructor doesn't run for an object whose constructor threw, so the constructor
        // itself must dispose of the buffer before the exception leaves it.
        EXPECT_THROW(PlayerFrame(host::vrpixNew(8, 8)), ZSL::SuiteCallFailed) << position;
        EXPECT_EQ(host::VrpixSuiteDisposals(), 1) << position;
    }
    host::ResetVrpixSuiteForTesting();
    host::SetVrpixSuiteMissingForTesting(true);
    delvar::SetSuiteAcquirer(nullptr);
    delvar::SetSuiteAcquirer(host::VrpixSuiteAcquirer());
    host::Vrpix* buffer = host::vrpixNew(8, 8);
    // The braces matter: as a statement, PlayerFrame(buffer) with parentheses would declare a new
    // variable called buffer instead of constructing a frame from the existing one.
    EXPECT_THROW(PlayerFrame{buffer}, ZSL::NullVrpixSuiteException);
    host::vrpixDispose(buffer); // the host keeps a buffer no suite could take
}

} // namespace
