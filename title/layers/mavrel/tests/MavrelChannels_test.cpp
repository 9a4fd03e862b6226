// Tests of Mavrel's channels: creation limits, windows, copies, fill and tile, each also through a
// ChannelAccess in a channel's place.
#include <gtest/gtest.h>

#include <vector>

#include "title/layers/hesker/Hesker.h"
#include "title/layers/mavrel/Mavrel.h"

namespace {

// Fills a channel with y × 16 + x + 1 so that every pixel tells where it came from.
void Number(Channel* channel) {
    for (int32_t y = 0; y < channel->height; ++y)
        for (int32_t x = 0; x < channel->width; ++x)
            channel->data[y * channel->stride + x] = uint8_t(y * 16 + x + 1);
}

std::vector<uint8_t> Bytes(const Channel* channel) {
    std::vector<uint8_t> out;
    for (int32_t y = 0; y < channel->height; ++y)
        for (int32_t x = 0; x < channel->width; ++x) out.push_back(channel->data[y * channel->stride + x]);
    return out;
}

Channel* AsChannel(ChannelAccess* access) {
    return reinterpret_cast<Channel*>(access);
}

TEST(MavrelChannels, CreationRefusesBadSizes) {
    EXPECT_EQ(CreateChannel(0, 5), nullptr);
    EXPECT_EQ(CreateChannel(5, -1), nullptr);
    EXPECT_EQ(CreateChannel(70000, 70000), nullptr); // past INT32_MAX bytes
    EXPECT_EQ(CreateCompatibleChannel(0, 2, nullptr), nullptr);
    EXPECT_EQ(CreateSimilarChannel(nullptr), nullptr);
    EXPECT_EQ(CreateClippedChannel(nullptr), nullptr);
    EXPECT_EQ(CreateSizedChannel(nullptr), nullptr);
    Channel* c = CreateChannel(3, 2);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->stride, 3);
    EXPECT_EQ(c->ownsData, 1);
    EXPECT_EQ(Bytes(c), std::vector<uint8_t>(6, 0));
    Channel* similar = CreateSimilarChannel(c);
    ASSERT_NE(similar, nullptr);
    EXPECT_EQ(similar->width, 3);
    EXPECT_EQ(similar->height, 2);
    DeleteChannel(similar);
    DeleteChannel(c);
    DeleteChannel(nullptr);

    CompositLayer* layer = CreateLayer(7, 4, 1);
    Channel* sized = CreateSizedChannel(layer);
    ASSERT_NE(sized, nullptr);
    EXPECT_EQ(sized->width, 7);
    EXPECT_EQ(sized->height, 4);
    DeleteChannel(sized);
    DeleteLayer(layer);
}

TEST(MavrelChannels, ClippingAndWindows) {
    Channel* parent = CreateChannel(6, 4);
    Number(parent);
    EXPECT_EQ(ClipChannel(parent, 1, 1, 2, 2), reinterpret_cast<intptr_t>(parent));
    EXPECT_EQ(parent->width, 6);
    EXPECT_EQ(ClipChannel(nullptr, 0, 0, 1, 1), 0);
    Channel* clipped = CreateClippedChannel(parent);
    ASSERT_NE(clipped, nullptr);
    EXPECT_EQ(clipped->parent, parent);
    // Corners swapped first, the far ones clamped to the parent.
    EXPECT_EQ(ClipChannel(clipped, 9, 3, 4, 1), reinterpret_cast<intptr_t>(parent->data + 6 + 4));
    EXPECT_EQ(clipped->width, 2);
    EXPECT_EQ(clipped->height, 2);
    EXPECT_EQ(Bytes(clipped), (std::vector<uint8_t>{21, 22, 37, 38}));
    // A window beginning beyond the parent is empty.
    ClipChannel(clipped, 8, 0, 9, 2);
    EXPECT_EQ(clipped->width, 0);
    DeleteChannel(clipped);

    struct Case {
        int32_t x0, y0, x1, y1;
        int32_t width, height, left, top;
    };
    const Case cases[] = {
        {1, 1, 3, 3, 2, 2, 1, 1},    {3, 3, 1, 1, 2, 2, 1, 1},   {-5, -5, 100, 100, 6, 4, 0, 0},
        {10, 0, 20, 4, 0, 4, 10, 0}, {0, -9, 6, -2, 6, 0, 0, 0},
    };
    for (const Case& c : cases) {
        ChannelAccess a;
        BeginChannelAccess(&a, parent, c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(a.width, c.width) << c.x0 << "," << c.y0;
        EXPECT_EQ(a.height, c.height) << c.x0 << "," << c.y0;
        EXPECT_EQ(a.left, c.left);
        EXPECT_EQ(a.top, c.top);
        EXPECT_EQ(a.stride, 6);
        if (a.width > 0 && a.height > 0) {
            EXPECT_EQ(a.first, parent->data + c.top * 6 + c.left);
        }
        EndChannelAccess(&a);
        EXPECT_EQ(a.first, nullptr);
        EXPECT_EQ(a.bottom, 0);
    }
    ChannelAccess none{};
    none.width = 5;
    BeginChannelAccess(&none, nullptr, 0, 0, 1, 1);
    EXPECT_EQ(none.width, 0);
    BeginChannelAccess(nullptr, parent, 0, 0, 1, 1);
    DeleteChannel(parent);
}

TEST(MavrelChannels, FillAcceptsAnAccessInPlaceOfAChannel) {
    Channel* c = CreateChannel(4, 3);
    ChannelAccess a;
    BeginChannelAccess(&a, c, 1, 1, 3, 3);
    EXPECT_EQ(FillChannel(AsChannel(&a), 0x1C8), 1); // the low byte only
    EXPECT_EQ(Bytes(c), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0xC8, 0xC8, 0, 0, 0xC8, 0xC8, 0}));
    EXPECT_EQ(FillChannel(c, 7), 1);
    EXPECT_EQ(Bytes(c), std::vector<uint8_t>(12, 7));
    EXPECT_EQ(FillChannel(nullptr, 1), 0);
    DeleteChannel(c);
}

TEST(MavrelChannels, CopiesClipAndClear) {
    Channel* small = CreateChannel(2, 2);
    Number(small);
    Channel* big = CreateChannel(4, 3);
    FillChannel(big, 99);
    EXPECT_EQ(CopyChannel(big, small), 1);
    EXPECT_EQ(Bytes(big), (std::vector<uint8_t>{1, 2, 0, 0, 17, 18, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(CopyChannel(big, nullptr), 0);

    // Rectangle copy: the same rectangle in both, the rest of the destination window cleared.
    Channel* source = CreateChannel(4, 3);
    Number(source);
    FillChannel(big, 99);
    EXPECT_EQ(CopyChannelRect(big, small, 1, 0, 4, 3), 1);
    EXPECT_EQ(Bytes(big), (std::vector<uint8_t>{99, 2, 0, 0, 99, 18, 0, 0, 99, 0, 0, 0}));
    EXPECT_EQ(CopyChannelRect(nullptr, small, 0, 0, 1, 1), 0);

    // Offset copy: only the overlap changes.
    struct Case {
        int32_t dx, dy, result;
        std::vector<uint8_t> expected;
    };
    const std::vector<Case> cases = {
        {-1, 0, 1, {2, 3, 4, 99, 18, 19, 20, 99, 34, 35, 36, 99}},
        {2, 1, 1, {99, 99, 99, 99, 99, 99, 1, 2, 99, 99, 17, 18}},
        {4, 0, 0, std::vector<uint8_t>(12, 99)},
        {-4, 0, 0, std::vector<uint8_t>(12, 99)},
        {0, 3, 0, std::vector<uint8_t>(12, 99)},
    };
    for (const Case& c : cases) {
        FillChannel(big, 99);
        EXPECT_EQ(CopyChannelOffset(big, source, c.dx, c.dy), c.result) << c.dx << "," << c.dy;
        EXPECT_EQ(Bytes(big), c.expected) << c.dx << "," << c.dy;
    }
    // An access stands for the source.
    ChannelAccess window;
    BeginChannelAccess(&window, source, 2, 1, 4, 3);
    FillChannel(big, 0);
    EXPECT_EQ(CopyChannel(big, AsChannel(&window)), 1);
    EXPECT_EQ(Bytes(big), (std::vector<uint8_t>{19, 20, 0, 0, 35, 36, 0, 0, 0, 0, 0, 0}));
    DeleteChannel(source);
    DeleteChannel(big);
    DeleteChannel(small);
}

TEST(MavrelChannels, TileWrapsTheOrigin) {
    Channel* source = CreateChannel(3, 2);
    Number(source);
    Channel* out = CreateChannel(5, 3);
    struct Case {
        int32_t x, y;
        std::vector<uint8_t> expected;
    };
    const std::vector<Case> cases = {
        {1, 0, {3, 1, 2, 3, 1, 19, 17, 18, 19, 17, 3, 1, 2, 3, 1}},
        {3, 2, {1, 2, 3, 1, 2, 17, 18, 19, 17, 18, 1, 2, 3, 1, 2}},
        {-2, -1, {19, 17, 18, 19, 17, 3, 1, 2, 3, 1, 19, 17, 18, 19, 17}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TileChannel(out, source, c.x, c.y), 1);
        EXPECT_EQ(Bytes(out), c.expected) << c.x << "," << c.y;
    }
    EXPECT_EQ(TileChannel(out, nullptr, 0, 0), 0);
    DeleteChannel(out);
    DeleteChannel(source);
}

} // namespace
