// Tests of the host frame source over a recording host: the frame range and description from the
// host's fields, one checked-out frame at a time, progress, and the state behind the block's marker.
#include "video/stabiliser/HostFrameSource.h"

#include "video/stabiliser/StabiliserEntry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace stabiliser {
namespace {

// The tests run a HostFrameSource against a fake host made of plain callback functions that write
// each call, with its arguments, into one shared Journal. The fixture points the global at its own
// Journal, wires the callbacks into the input record and lends a 64-byte block as sequence data. A
// test sets the answers and the layer the fake host gives, drives the source, then compares the
// recorded calls in order. Sources live inside the test body, so their closing check-in still
// finds the Journal.
struct Journal {
    std::vector<std::string> calls;
    std::vector<uint8_t> pixels = std::vector<uint8_t>(8 * 4 * 2, 7);
    jostrum::ErrorCode progressAnswer = 0;
    jostrum::ErrorCode checkoutAnswer = 0;
    jostrum::World layer{8, 2, 32, nullptr}; // 8 wide without data: over pixels
};
// The callbacks are plain function pointers and ignore the effect reference, so they reach the
// running test's Journal through this global. It must be set before a callback runs.
Journal* gJournal = nullptr;

jostrum::ErrorCode Checkout(jostrum::EffectRef, int32_t index, int32_t time, int32_t step, uint32_t scale,
                            jostrum::ParamDef* out) {
    gJournal->calls.push_back("out " + std::to_string(index) + " " + std::to_string(time) + " " +
                              std::to_string(step) + " " + std::to_string(scale));
    out->layer = gJournal->layer;
    // Width 8 without data stands for the usual good frame. A row that needs a layer to keep its
    // null data must therefore use another width, as the "no pixels" row does with 4.
    if (out->layer.data == nullptr && out->layer.width == 8) out->layer.data = gJournal->pixels.data();
    return gJournal->checkoutAnswer;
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
    // The 64 must match the size of the fixture's block_, since the capacity of 60 expected below
    // is 64 less the 4 marker bytes.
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
        // The host's handle is a pointer to a pointer, so the record gets the address of
        // blockPointer_, which in turn points at the bytes.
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
    // Total time 300 at step 10 makes 30 frames, numbered 0 to 29. Current time 125 falls inside
    // frame 12, as 125 / 10 rounds down.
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
        // Asking for frame 4 gives frame 3 back first, so "in" stands before the second "out" in
        // the journal.
        source.GetFrame(4, 2);
        journal_.progressAnswer = 1;
        EXPECT_TRUE(source.Progress(1, 2));
    } // the last frame goes back with the source
    // Frame 3 is checked out at time 3 * 10 = 30, with step 10 and scale 25.
    EXPECT_EQ(journal_.calls,
              (std::vector<std::string>{"out 0 30 10 25", "in", "out 0 40 10 25", "progress 1/2", "in"}));
}

TEST_F(HostFrameSourceTest, AFailedCheckoutIsAMissingFrame) {
    // A refused checkout, a layer of no size and one whose rows are shorter than its width give an
    // image without pixels, and nothing is given back for them.
    struct Row {
        const char* what;
        jostrum::ErrorCode answer;
        jostrum::World layer;
    };
    std::vector<uint8_t> pixels(64, 1);
    // The refused row gets real pixels from Checkout, so only the error code can make it fail. In
    // "short rows" 8 pixels of 4 bytes need 32 bytes, and the row has 28.
    const Row rows[] = {{"refused", 5, {8, 2, 32, nullptr}},
                        {"no size", 0, {0, 0, 0, nullptr}},
                        {"no pixels", 0, {4, 2, 16, nullptr}},
                        {"short rows", 0, {8, 2, 28, pixels.data()}},
                        {"no rows", 0, {8, 0, 32, pixels.data()}}};
    for (const Row& row : rows) {
        journal_.calls.clear();
        journal_.checkoutAnswer = row.answer;
        journal_.layer = row.layer;
        {
            HostFrameSource source(in_, out_, input_);
            const zkl_image_handle image = source.GetFrame(1, 2);
            EXPECT_EQ(image.data, nullptr) << row.what;
            EXPECT_EQ(image.width, 0) << row.what;
        }
        // No "in" may follow, even after the source is gone.
        EXPECT_EQ(journal_.calls, (std::vector<std::string>{"out 0 10 10 25"})) << row.what;
    }
}

TEST_F(HostFrameSourceTest, TheStateLiesBehindTheMarker) {
    HostFrameSource source(in_, out_, input_);
    EXPECT_EQ(source.StoredState(), nullptr); // a fresh block
    EXPECT_EQ(source.StateCapacity(), 60u);
    EXPECT_EQ(source.BeginState(61), nullptr); // more than the block holds: no state at all
    // The refused request leaves the block's first byte untouched, so no marker appears for a
    // state that was never begun.
    EXPECT_EQ(block_[0], 0);
    uint8_t* state = source.BeginState(60);
    ASSERT_EQ(state, block_.data() + 4);
    // The marker is stored lowest byte first. The top byte is widened to unsigned before the
    // shift, so it cannot run into the sign bit of an int.
    EXPECT_EQ(block_[0] | block_[1] << 8 | block_[2] << 16 | uint32_t(block_[3]) << 24, kStateMarker);
    EXPECT_EQ(source.StoredState(), state);
    out_.sequenceData = nullptr;
    EXPECT_EQ(source.BeginState(1), nullptr);
    EXPECT_EQ(source.StoredState(), nullptr);
}

} // namespace
} // namespace stabiliser
