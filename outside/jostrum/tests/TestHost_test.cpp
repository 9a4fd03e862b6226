// Tests of the effect interface's test host: the probe effects loaded by their property list, the
// records and callbacks the entry is driven with, host memory, copies, checkouts and frames made by
// ffmpeg.
#include "outside/jostrum/TestHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <utility>
#include <vector>

#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Process.h"

namespace jostrum {
namespace {

// Frames of 8 x 6 pixels: frame n has alpha 255 and red, green, blue n, 2n, 3n.
ArgbFrames SmallFrames(int32_t count) {
    ArgbFrames frames{8, 6, {}};
    for (int32_t n = 0; n < count; ++n) {
        std::vector<uint8_t> picture;
        for (int32_t i = 0; i < 8 * 6; ++i)
            picture.insert(picture.end(), {255, uint8_t(n), uint8_t(2 * n), uint8_t(3 * n)});
        frames.pictures.push_back(picture);
    }
    return frames;
}

class JostrumHost : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host_.Load(win32::HostPathToDriveC(JOSTRUMPROBE_FILE))) << host_.LoadError();
        host_.SetFrames(SmallFrames(4));
    }
    TestHost host_;
};

TEST_F(JostrumHost, ReadsBothCopiesOfThePropertyListAndBindsTheEntryTheyName) {
    const EffectDescription& us = host_.Description();
    EXPECT_EQ(us.propertyCount, 11u);
    EXPECT_TRUE(us.oneVendor);
    EXPECT_EQ(us.vendor, win32::PropertyCode('P', 'R', 'B', '1'));
    EXPECT_EQ(us.kind, kKindEffect);
    EXPECT_EQ(us.name, "Probe");
    EXPECT_EQ(us.category, "Lab");
    EXPECT_EQ(us.entryName, "main");
    EXPECT_EQ(us.pluginVersion, 3u);
    EXPECT_EQ(us.interfaceMajor, 1);
    EXPECT_EQ(us.interfaceMinor, 2);
    EXPECT_EQ(us.version, 0x00010203u);
    EXPECT_EQ(us.info, 7);
    EXPECT_EQ(us.globalFlags, 0x11u);
    EXPECT_EQ(us.matchName, "Probe X");
    EXPECT_EQ(us.aeFlags, 5u);
    const EffectDescription& british = host_.BritishDescription();
    EXPECT_EQ(british.interfaceMinor, 1);
    EXPECT_EQ(british.globalFlags, 0x22u);
    EXPECT_EQ(british.aeFlags, 6u);
    EXPECT_EQ(british.name, "Probe");
    EXPECT_EQ(host_.Entry(), reinterpret_cast<EffectEntry>(win32::GetProcAddress(host_.Module(), "main")));
}

TEST(JostrumHostLoad, RefusesFilesThatAreNoEffect) {
    TestHost bare;
    EXPECT_FALSE(bare.Load(win32::HostPathToDriveC(JOSTRUMPROBEBARE_FILE)));
    EXPECT_EQ(bare.LoadError(), "no effect property list");
    EXPECT_EQ(bare.Module(), nullptr);
    TestHost missing;
    EXPECT_FALSE(missing.Load("C:\\no\\such\\effect.jfx"));
    EXPECT_EQ(missing.LoadError(), "not a module");
}

TEST(JostrumDescription, RefusesListsWithoutTheEffectsProperties) {
    const std::vector<uint8_t> onlyKind = {1,   0,   0,   0, 0, 0, 1, 0, 0, 0, 'B', 'R', '4', 'Y', 'd',
                                           'n', 'i', 'k', 0, 0, 0, 0, 4, 0, 0, 0,   'T', 'K', 'F', 'e'};
    EXPECT_FALSE(ReadEffectDescription(onlyKind.data(), onlyKind.size()));
    EXPECT_FALSE(ReadEffectDescription(onlyKind.data(), onlyKind.size() - 1));
    EXPECT_FALSE(ReadEffectDescription(nullptr, 0));
}

TEST_F(JostrumHost, DrivesGlobalParameterAndSequenceCommandsThroughTheCallbacks) {
    const size_t handlesBefore = LiveHandleCount();
    std::unique_ptr<TestInstance> first = host_.NewInstance();
    ASSERT_EQ(first->Command(kCommandGlobalSetup), kErrNone);
    EXPECT_EQ(first->Output().version, 0x10203u);
    ASSERT_NE(host_.GlobalData(), nullptr);
    void* module = nullptr;
    std::memcpy(&module, *host_.GlobalData(), sizeof module);
    EXPECT_EQ(module, host_.Module());
    ASSERT_EQ(first->Command(kCommandParamsSetup), kErrNone);
    ASSERT_EQ(host_.DefinedParams().size(), 1u);
    ASSERT_EQ(host_.RegisteredUis().size(), 1u);
    EXPECT_EQ(host_.RegisteredUis()[0].eventMask, kEventMaskEffectWindow);

    // Instances made after the parameter set-up list the input layer and the slider at its default.
    std::unique_ptr<TestInstance> second = host_.NewInstance();
    ASSERT_EQ(second->ParamCount(), 2u);
    EXPECT_STREQ(second->Param(1).name, "Level");
    EXPECT_EQ(second->Param(1).slider.value, 3);
    ASSERT_EQ(second->Command(kCommandSequenceSetup), kErrNone);
    ASSERT_NE(second->SequenceData(), nullptr);
    EXPECT_EQ(second->Input().callbacks->handleSize(second->SequenceData()), 16u);
    EXPECT_EQ(static_cast<uint8_t*>(*second->SequenceData())[15], 0); // new blocks are zeros
    EXPECT_EQ(LiveHandleCount(), handlesBefore + 2);
    FailNextHandles(1);
    std::unique_ptr<TestInstance> third = host_.NewInstance();
    EXPECT_EQ(third->Command(kCommandSequenceSetup), kErrNoSequenceMemory);
    ASSERT_EQ(second->Command(kCommandSequenceSetdown), kErrNone);
    EXPECT_EQ(second->SequenceData(), nullptr);
    ASSERT_EQ(first->Command(kCommandGlobalSetdown), kErrNone);
    EXPECT_EQ(host_.GlobalData(), nullptr);
    EXPECT_EQ(LiveHandleCount(), handlesBefore);

    ASSERT_EQ(first->Command(kCommandAbout), kErrNone);
    EXPECT_STREQ(first->Output().message, "probe 7");
}

TEST_F(JostrumHost, RendersThroughCheckoutCopyAndProgress) {
    std::unique_ptr<TestInstance> instance = host_.NewInstance();
    ASSERT_EQ(instance->Render(1, 1), kErrNone);
    // The probe shows the frame after the current one.
    const std::vector<uint8_t>& pixels = instance->OutputPixels();
    ASSERT_EQ(pixels.size(), 8u * 6u * 4u);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        ASSERT_EQ(pixels[i], 255);
        ASSERT_EQ(pixels[i + 3], 6) << i;
    }
    ASSERT_EQ(host_.Checkouts().size(), 1u);
    EXPECT_EQ(host_.Checkouts()[0].time, 200);
    EXPECT_EQ(host_.Checkouts()[0].timeStep, 100);
    EXPECT_EQ(host_.Checkouts()[0].timeScale, 2500u);
    EXPECT_EQ(host_.Checkins(), 1);
    EXPECT_EQ(host_.ProgressCalls(), 1);
    EXPECT_EQ(instance->Input().totalTime, 400);
    EXPECT_EQ(instance->Input().currentTime, 100);
}

TEST_F(JostrumHost, TheOutputWorldFollowsTheFramesSizeAsAPreviewDoes) {
    std::unique_ptr<TestInstance> instance = host_.NewInstance();
    ASSERT_EQ(instance->Render(1, 1), kErrNone);
    EXPECT_EQ(instance->OutputWorld().width, 8);
    // The same clip at half the size: the world and the extent are the smaller frames'.
    ArgbFrames half{4, 3, {}};
    for (int32_t n = 0; n < 4; ++n) half.pictures.emplace_back(std::vector<uint8_t>(4 * 3 * 4, uint8_t(n)));
    host_.SetFrames(half);
    ASSERT_EQ(instance->Render(1, 1), kErrNone);
    EXPECT_EQ(instance->OutputWorld().width, 4);
    EXPECT_EQ(instance->OutputWorld().height, 3);
    EXPECT_EQ(instance->OutputWorld().rowBytes, 16);
    EXPECT_EQ(instance->OutputPixels().size(), 4u * 3u * 4u);
    EXPECT_EQ(instance->Input().extent.right, 4);
    EXPECT_EQ(instance->Input().extent.bottom, 3);
    EXPECT_EQ(instance->OutputPixels()[4 * 5 + 3], 2); // the probe shows frame 2, at the smaller size
}

TEST_F(JostrumHost, TheProgressHookHearsWhatTheEffectReportsAndAnswersForTheHost) {
    std::vector<std::pair<int32_t, int32_t>> heard;
    host_.Config().onProgress = [&heard](int32_t done, int32_t total) {
        heard.emplace_back(done, total);
        return ErrorCode{1}; // the user asked to stop
    };
    std::unique_ptr<TestInstance> instance = host_.NewInstance();
    EXPECT_EQ(instance->Render(1, 1), 1); // the probe passes the answer on
    EXPECT_EQ(heard, (std::vector<std::pair<int32_t, int32_t>>{{1, 1}}));
    EXPECT_EQ(host_.ProgressCalls(), 1);
}

TEST_F(JostrumHost, CopiesScaleByTheNearestPixelAndRefuseRectanglesOutsideTheWorlds) {
    std::unique_ptr<TestInstance> instance = host_.NewInstance();
    std::vector<uint8_t> sourcePixels(4 * 4 * 4);
    for (size_t i = 0; i < 16; ++i) sourcePixels[4 * i + 1] = uint8_t(i); // red = index
    World source{4, 4, 16, sourcePixels.data()};
    std::vector<uint8_t> targetPixels(8 * 8 * 4, 0xEE);
    World target{8, 8, 32, targetPixels.data()};
    const HostCallbacks& host = *instance->Input().callbacks;
    const EffectRef ref = instance->Input().effectRef;
    const Rect32 from{1, 1, 3, 3}, to{0, 0, 4, 4};
    ASSERT_EQ(host.copy(ref, &source, &target, &from, &to), kErrNone);
    EXPECT_EQ(targetPixels[1], 5);            // (0, 0) from (1, 1)
    EXPECT_EQ(targetPixels[4 * 3 + 1], 6);    // (3, 0) from (2, 1)
    EXPECT_EQ(targetPixels[32 * 3 + 1], 9);   // (0, 3) from (1, 2)
    EXPECT_EQ(targetPixels[4 * 4 + 1], 0xEE); // (4, 0) outside the target rectangle
    const std::vector<Rect32> bad = {{3, 3, 1, 1}, {0, 0, 5, 4}, {-1, 0, 2, 2}, {1, 1, 1, 3}};
    for (const Rect32& rect : bad) EXPECT_EQ(host.copy(ref, &source, &target, &rect, &to), kErrBadParameter);
    ASSERT_EQ(host_.Copies().size(), 5u);
    EXPECT_EQ(host_.Copies()[1].answer, kErrBadParameter);
}

TEST(JostrumFrames, ReadsTheArgbPicturesFfmpegWrites) {
    ASSERT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is missing";
    outsidetool::ScratchFolder folder("jostrum-frames-");
    ASSERT_TRUE(folder.IsMade());
    const std::string path = folder.Path("red.argb");
    int status = 0;
    outsidetool::Run("ffmpeg -v error -nostdin -y -threads 1 -f lavfi -i color=c=red:s=8x6:r=25 -frames:v 3 "
                     "-f rawvideo -pix_fmt argb '" +
                         path + "' 2>&1",
                     &status);
    ASSERT_EQ(status, 0);
    const std::optional<ArgbFrames> frames = ReadArgbFrames(path, 8, 6);
    ASSERT_TRUE(frames);
    ASSERT_EQ(frames->pictures.size(), 3u);
    // Alpha, then red, green and blue (ffmpeg's red passes through limited-range YUV).
    EXPECT_EQ(frames->pictures[2][0], 255);
    EXPECT_GT(frames->pictures[2][1], 240);
    EXPECT_LT(frames->pictures[2][2], 16);
    EXPECT_LT(frames->pictures[2][3], 16);
    // Not whole pictures, no pictures, no file.
    EXPECT_FALSE(ReadArgbFrames(path, 7, 6));
    std::ofstream(folder.Path("empty.argb")).close();
    EXPECT_FALSE(ReadArgbFrames(folder.Path("empty.argb"), 8, 6));
    EXPECT_FALSE(ReadArgbFrames(folder.Path("none.argb"), 8, 6));
}

TEST_F(JostrumHost, GivesDrawEventsTheInstancesDeviceContext) {
    std::unique_ptr<TestInstance> instance = host_.NewInstance();
    EventRecord event;
    event.kind = kEventDraw;
    event.frame = {10, 20, 40, 50};
    event.context = instance->Context();
    ASSERT_EQ(instance->Event(event), kErrNone);
    EXPECT_EQ(event.outFlags, kEventOutHandled);
    EXPECT_EQ(instance->DrawnPixel(10, 20), 0x000000FFu); // red as 0x00BBGGRR
    EXPECT_EQ(instance->DrawnPixel(13, 23), 0x000000FFu);
    EXPECT_EQ(instance->DrawnPixel(14, 20), 0x00FFFFFFu);
    event.context = nullptr;
    EXPECT_EQ(instance->Event(event), kErrBadParameter);
}

} // namespace
} // namespace jostrum
