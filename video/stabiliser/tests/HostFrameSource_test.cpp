// Tests of the host frame source over a recording host: the frame range and description from the
// host's fields, one checked-out frame at a time, progress, and the state behind the block's marker.
#include "video/stabiliser/HostFrameSource.h"

#include "video/stabiliser/StabiliserEntry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace stabiliser {
namespace {

struct Journal {
    std::vector<std::string> calls;
    std::vector<uint8_t> pixels = std::vector<uint8_t>(8 * 4 * 2, 7);
    jostrum::ErrorCode progressAnswer = 0;
};
Journal* gJournal = nullptr;

jostrum::ErrorCode Checkout(jostrum::EffectRef, int32_t index, int32_t time, int32_t step, uint32_t scale,
                            jostrum::ParamDef* out) {
    gJournal->calls.push_back("out " + std::to_string(index) + " " + std::to_string(time) + " " +
                              std::to_string(step) + " " + std::to_string(scale));
    out->layer = {8, 2, 32, gJournal->pixels.data()};
    return 0;
}
jostrum::ErrorCode Checkin(jostrum::EffectRef, jostrum::ParamDef*) {
    gJournal->calls.push_back("in");
    return 0;
}
jostrum::ErrorCode Progress(jostrum::EffectRef, int32_t done, int32_t total) {
    gJournal->calls.push_back("progress " + std::to_string(done) + "/" + std::to_string(total));
    return gJournal->progressAnswer;
}
uint64_t HandleSize(jostrum::Handle handle) {
    return handle == nullptr ? 0 : 64;
}

class HostFrameSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        gJournal = &journal_;
        callbacks_.checkoutParam = &Checkout;
        callbacks_.checkinParam = &Checkin;
        callbacks_.progress = &Progress;
        callbacks_.handleSize = &HandleSize;
        in_.callbacks = &callbacks_;
        in_.totalTime = 300;
        in_.timeStep = 10;
        in_.currentTime = 125;
        in_.timeScale = 25;
        in_.pixelAspectNum = 59;
        in_.pixelAspectDen = 54;
        input_.layer = {720, 576, 2880, nullptr};
        blockPointer_ = block_.data();
        out_.sequenceData = &blockPointer_;
    }
    void TearDown() override { gJournal = nullptr; }

    Journal journal_;
    jostrum::HostCallbacks callbacks_{};
    jostrum::InputRecord in_;
    jostrum::OutputRecord out_;
    jostrum::ParamDef input_;
    std::vector<uint8_t> block_ = std::vector<uint8_t>(64, 0);
    void* blockPointer_ = nullptr;
};

TEST_F(HostFrameSourceTest, RangeAndDescriptionComeFromTheHostsFields) {
    HostFrameSource source(in_, out_, input_);
    const StabiliserFrameRange range = source.FrameRange();
    EXPECT_EQ(range.first, 0);
    EXPECT_EQ(range.last, 29);
    EXPECT_EQ(range.current, 12);
    EXPECT_EQ(range.fieldSelection, 2);
    const StabiliserVideoDescription video = source.VideoDescription();
    EXPECT_EQ(video.width, 720);
    EXPECT_EQ(video.height, 576);
    EXPECT_FALSE(video.interlaced);
    EXPECT_EQ(video.field_selection, 2);
    EXPECT_EQ(video.pixel_aspect, 59.0f / 54.0f);
    EXPECT_EQ(source.TimeBase().timeStep, 10);
    EXPECT_EQ(source.TimeBase().timeScale, 25u);
    in_.timeStep = 0;
    EXPECT_FALSE(HostFrameSource::TimingUsable(in_));
}

TEST_F(HostFrameSourceTest, OneFrameIsHeldAtATime) {
    {
        HostFrameSource source(in_, out_, input_);
        const zkl_image_handle first = source.GetFrame(3, 2);
        EXPECT_EQ(first.width, 8);
        EXPECT_EQ(first.stride, 32);
        EXPECT_EQ(first.packing, zkl_packing_argb);
        EXPECT_EQ(first.data, journal_.pixels.data());
        source.GetFrame(4, 2);
        journal_.progressAnswer = 1;
        EXPECT_TRUE(source.Progress(1, 2));
    } // the last frame goes back with the source
    EXPECT_EQ(journal_.calls,
              (std::vector<std::string>{"out 0 30 10 25", "in", "out 0 40 10 25", "progress 1/2", "in"}));
}

TEST_F(HostFrameSourceTest, TheStateLiesBehindTheMarker) {
    HostFrameSource source(in_, out_, input_);
    EXPECT_EQ(source.StoredState(), nullptr); // a fresh block
    EXPECT_EQ(source.StateCapacity(), 60u);
    EXPECT_EQ(source.BeginState(61), nullptr); // more than the block holds: no state at all
    EXPECT_EQ(block_[0], 0);
    uint8_t* state = source.BeginState(60);
    ASSERT_EQ(state, block_.data() + 4);
    EXPECT_EQ(block_[0] | block_[1] << 8 | block_[2] << 16 | uint32_t(block_[3]) << 24, kStateMarker);
    EXPECT_EQ(source.StoredState(), state);
    out_.sequenceData = nullptr;
    EXPECT_EQ(source.BeginState(1), nullptr);
    EXPECT_EQ(source.StoredState(), nullptr);
}

} // namespace
} // namespace stabiliser
