// Tests of Mavrel's channel arithmetic and plane exchange with layers: the value table of each
// operation, overlaps, luminance, and the selectors that change nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "title/layers/hesker/Hesker.h"
#include "title/layers/mavrel/Mavrel.h"
#include "title/layers/mavrel/tests/LayerPixels.h"

namespace {

using ChannelPair = int32_t (*)(Channel*, Channel*);
using ChannelValue = int32_t (*)(Channel*, int32_t);
using LayerPlane = int32_t (*)(CompositLayer*, Channel*, int32_t);

// A 1 × 1 channel holding one byte.
Channel* OneByte(uint8_t value) {
    // The caller deletes the channel.
    Channel* c = CreateChannel(1, 1);
    c->data[0] = value;
    return c;
}

TEST(MavrelArithmetic, ChannelWithChannelTable) {
    struct Case {
        const char* name;
        ChannelPair op;
        uint8_t a, b, expected;
    };
    // Sums and differences saturate: 200 + 100 is held at 255 and 100 − 200 at 0. 255 × 255 must
    // give 255, which a plain shift by 8 would miss (254), while 128 × 128 gives 64 either way.
    const Case cases[] = {
        {"add", AddChannel, 200, 100, 255},
        {"add", AddChannel, 20, 100, 120},
        {"sub", SubChannel, 100, 200, 0},
        {"sub", SubChannel, 200, 100, 100},
        {"mult", MultChannel, 255, 255, 255},
        {"mult", MultChannel, 128, 128, 64},
        {"intersect", IntersectChannel, 128, 128, 64},
        {"xor", XorChannel, 0xF0, 0x3C, 0xCC},
    };
    for (const Case& c : cases) {
        Channel* a = OneByte(c.a);
        Channel* b = OneByte(c.b);
        // The operation works in place on the first channel, so its byte is read before the null
        // calls, of which only the answers matter.
        EXPECT_EQ(c.op(a, b), 1) << c.name;
        EXPECT_EQ(a->data[0], c.expected) << c.name << " " << int(c.a) << " " << int(c.b);
        EXPECT_EQ(c.op(nullptr, b), 0) << c.name;
        EXPECT_EQ(c.op(a, nullptr), 0) << c.name;
        DeleteChannel(b);
        DeleteChannel(a);
    }
    Channel* one = OneByte(55);
    EXPECT_EQ(InvertChannel(one), 1);
    // 255 − 55 = 200.
    EXPECT_EQ(one->data[0], 200);
    EXPECT_EQ(InvertChannel(nullptr), 0);
    struct ValueCase {
        ChannelValue op;
        int32_t value;
        uint8_t expected;
    };
    // Only the low byte of the value counts: 0x1FA acts as 0xFA = 250, which beats the 100 in the
    // channel. 100 × 128 scales down to 50.
    for (const ValueCase& v : {ValueCase{MaxChannelValue, 0x1FA, 250}, ValueCase{MinChannelValue, 100, 100},
                               ValueCase{MultChannelValue, 128, 50}}) {
        // The operations write in place, so the byte is put back to 100 before each one.
        one->data[0] = 100;
        EXPECT_EQ(v.op(one, v.value), 1);
        EXPECT_EQ(one->data[0], v.expected) << v.value;
        EXPECT_EQ(v.op(nullptr, v.value), 0);
    }
    DeleteChannel(one);
}

TEST(MavrelArithmetic, OverlapOnlyExceptIntersectClearsTheRest) {
    Channel* big = CreateChannel(4, 4);
    Channel* small = CreateChannel(2, 2);
    FillChannel(small, 128);
    FillChannel(big, 128);
    // The overlap is the top left 2 × 2, bytes 0, 1, 4 and 5 of the 4 × 4 buffer. There 128 + 128
    // saturates to 255; byte 2 (same row) and byte 15 (last row) lie outside and keep 128.
    EXPECT_EQ(AddChannel(big, small), 1);
    EXPECT_EQ(big->data[0], 255);
    EXPECT_EQ(big->data[2], 128);
    EXPECT_EQ(big->data[15], 128);
    // The addition left 255 in the overlap, so the channel is refilled to give the intersection
    // 128 × 128 = 64.
    FillChannel(big, 128);
    EXPECT_EQ(IntersectChannel(big, small), 1);
    int zeros = 0;
    for (int i = 0; i < 16; ++i) zeros += big->data[i] == 0;
    // 16 bytes less the 4 of the overlap.
    EXPECT_EQ(zeros, 12);
    EXPECT_EQ(big->data[0], 64);
    EXPECT_EQ(big->data[5], 64);
    // A window in place of the second channel.
    ChannelAccess window;
    // The 1 × 1 window covers only the byte 64 left by the intersection, so 10 + 64 = 74 in the
    // first byte and the second, beyond the window, keeps 10.
    BeginChannelAccess(&window, big, 0, 0, 1, 1);
    FillChannel(small, 10);
    EXPECT_EQ(AddChannel(small, reinterpret_cast<Channel*>(&window)), 1);
    EXPECT_EQ(small->data[0], 74);
    EXPECT_EQ(small->data[1], 10);
    DeleteChannel(small);
    DeleteChannel(big);
}

TEST(MavrelArithmetic, LayerPlanesWithAChannel) {
    CompositLayer* layer = CreateLayer(1, 1, 1);
    struct Case {
        LayerPlane op;
        int32_t plane;
        uint32_t before;
        uint8_t c;
        uint32_t after;
    };
    // Multiplying a plane scales differently from MultChannel: 255 with 255 gives 0xFE here, not
    // 255. The other rows change one byte of the pixel and leave its neighbours, and plane 7 names
    // no plane, so the pixel stays while the answer is still 1.
    const Case cases[] = {
        {MultChannelLayer, 3, 0xFF000000u, 255, 0xFE000000u},
        {MaxChannelLayer, 0, 0x0000000Au, 200, 0x000000C8u},
        {MinChannelLayer, 2, 0x00C80000u, 10, 0x000A0000u},
        {SetChannel, 1, 0x11223344u, 0x99, 0x11229944u},
        {SetChannel, 7, 0x11223344u, 0x99, 0x11223344u},
    };
    for (const Case& c : cases) {
        SetLayerPixel(layer, 0, 0, c.before);
        Channel* one = OneByte(c.c);
        EXPECT_EQ(c.op(layer, one, c.plane), 1);
        EXPECT_EQ(LayerPixel(layer, 0, 0), c.after) << std::hex << c.before;
        // The two nulls answer differently: a missing channel is a failure, a missing layer counts
        // as a layer that cannot be accessed and gives 1.
        EXPECT_EQ(c.op(layer, nullptr, c.plane), 0);
        EXPECT_EQ(c.op(nullptr, one, c.plane), 1);
        DeleteChannel(one);
    }
    Channel* nine = OneByte(9);
    // Starting from 0 shows that ChannelToLayer writes the alpha byte as 0xFF itself, besides the
    // grey in the three colour bytes.
    SetLayerPixel(layer, 0, 0, 0);
    EXPECT_EQ(ChannelToLayer(layer, nine), 1);
    EXPECT_EQ(LayerPixel(layer, 0, 0), 0xFF090909u);
    // Only the top byte changes, from 0xFF to 9.
    EXPECT_EQ(SetAlphaChannel(layer, nine), 1);
    EXPECT_EQ(LayerPixel(layer, 0, 0), 0x09090909u);
    DeleteChannel(nine);
    DeleteLayer(layer);
}

TEST(MavrelArithmetic, GetChannelLuminanceAndClearing) {
    CompositLayer* layer = CreateLayer(2, 1, 1);
    Channel* channel = CreateChannel(3, 2);
    struct Case {
        uint32_t pixel;
        int32_t selector;
        uint8_t expected;
    };
    // Pure red has a luminance of 77 out of 255. Selector 4 brings white at alpha 0x80 down to
    // 128. Selector 9 reads nothing, so the overlap keeps the 0xEE of the fill.
    const Case cases[] = {
        {0xFFFF0000u, 5, 77},   {0xFFFFFFFFu, 5, 255},  {0x80FFFFFFu, 4, 128},
        {0x11223344u, 0, 0x44}, {0x11223344u, 3, 0x11}, {0x11223344u, 9, 0xEE},
    };
    for (const Case& c : cases) {
        SetLayerPixel(layer, 0, 0, c.pixel);
        // The fill is nonzero so that the bytes expected to be 0 must really have been cleared.
        // The channel is 3 × 2 and the layer 2 × 1, so byte 2 is right of the overlap and byte 3
        // starts the row below it.
        FillChannel(channel, 0xEE);
        EXPECT_EQ(GetChannel(channel, layer, c.selector), 1);
        EXPECT_EQ(channel->data[0], c.expected) << std::hex << c.pixel << " " << c.selector;
        // Right of the overlap and the rows below become 0 whatever the selector.
        EXPECT_EQ(channel->data[2], 0);
        EXPECT_EQ(channel->data[3], 0);
    }
    EXPECT_EQ(GetChannel(nullptr, layer, 0), 0);
    FillChannel(channel, 0xEE);
    // Without a layer the answer is 1 but the clearing is skipped as well: the last byte keeps its
    // fill.
    EXPECT_EQ(GetRedChannel(channel, nullptr), 1);
    EXPECT_EQ(channel->data[5], 0xEE);
    DeleteChannel(channel);
    DeleteLayer(layer);
}

} // namespace
