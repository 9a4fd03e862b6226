// Tests of the stored forms: the stream's header and plain encodings against the byte tables of
// outside/vxl/README.md, the points, patches, pointer and video description layouts byte for byte,
// round trips, and one fixture per damaged stream, each of which must fail the stream and leave an
// empty set.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "outside/vxl/vsl/vsl_binary_io.h"
#include "video/stabiliser/zkl/FeaturePoints.h"
#include "video/stabiliser/zkl/FeatureServices.h"

namespace zkl_feature_streams_test {

using Bytes = std::vector<uint8_t>;

const Bytes kHeader = {0x01, 0x00, 0x4E, 0x2C, 0x2B, 0x47};

Bytes WithHeader(const Bytes& body) {
    Bytes out = kHeader;
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// What a write call leaves in a large buffer, header included.
template <class Write> Bytes Written(Write write) {
    Bytes buffer(4096);
    vsl_b_ostream os(buffer.data(), buffer.size());
    write(os);
    EXPECT_TRUE(os.good());
    buffer.resize(os.size());
    return buffer;
}

TEST(VslStream, HeaderAndPlainEncodings) {
    EXPECT_EQ(Written([](vsl_b_ostream&) {}), kHeader);
    struct Row {
        uint32_t value;
        Bytes bytes;
    };
    const Row unsigned_rows[] = {
        {0, {0x80}},         {1, {0x81}},         {127, {0xFF}},
        {128, {0x00, 0x81}}, {300, {0x2C, 0x82}}, {0xFFFFFFFFu, {0x7F, 0x7F, 0x7F, 0x7F, 0x8F}},
    };
    for (const Row& row : unsigned_rows) {
        EXPECT_EQ(Written([&](vsl_b_ostream& os) { vsl_b_write(os, row.value); }), WithHeader(row.bytes))
            << row.value;
        const Bytes stream = WithHeader(row.bytes);
        vsl_b_istream is(stream.data(), stream.size());
        uint32_t read = 12345;
        vsl_b_read(is, read);
        EXPECT_TRUE(is.good());
        EXPECT_EQ(read, row.value);
        EXPECT_EQ(is.bytes_left(), 0u);
    }
    struct SignedRow {
        int32_t value;
        Bytes bytes;
    };
    const SignedRow signed_rows[] = {
        {0, {0x80}},
        {-1, {0x81}},
        {1, {0x82}},
        {2, {0x84}},
        {-64, {0xFF}},
        {64, {0x00, 0x81}},
        {INT32_MIN, {0x7F, 0x7F, 0x7F, 0x7F, 0x8F}},
    };
    for (const SignedRow& row : signed_rows) {
        EXPECT_EQ(Written([&](vsl_b_ostream& os) { vsl_b_write(os, row.value); }), WithHeader(row.bytes))
            << row.value;
        const Bytes stream = WithHeader(row.bytes);
        vsl_b_istream is(stream.data(), stream.size());
        int32_t read = 12345;
        vsl_b_read(is, read);
        EXPECT_TRUE(is.good());
        EXPECT_EQ(read, row.value);
    }
    EXPECT_EQ(Written([](vsl_b_ostream& os) { vsl_b_write(os, int16_t(2)); }), WithHeader({0x84}));
    EXPECT_EQ(Written([](vsl_b_ostream& os) {
                  vsl_b_write(os, true);
                  vsl_b_write(os, false);
                  vsl_b_write(os, 1.5f);
                  vsl_b_write(os, -2.0f);
              }),
              WithHeader({0x01, 0x00, 0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x00, 0xC0}));
}

TEST(VslStream, SixtyFourBitIntegersHaveTheBytesOfNarrowerOnes) {
    struct Row {
        int64_t value;
        Bytes bytes;
    };
    const Row rows[] = {{0, {0x80}},
                        {-1, {0x81}},
                        {64, {0x00, 0x81}},
                        {100000, {0x40, 0x1A, 0x8C}},
                        {2147583647, {0x3E, 0x1A, 0x0C, 0x00, 0x90}}, // frame 2^31 - 1's id
                        {INT64_MIN, {0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x81}}};
    for (const Row& row : rows) {
        EXPECT_EQ(Written([&](vsl_b_ostream& os) { vsl_b_write(os, row.value); }), WithHeader(row.bytes))
            << row.value;
        const Bytes stream = WithHeader(row.bytes);
        vsl_b_istream is(stream.data(), stream.size());
        int64_t read = 12345;
        vsl_b_read(is, read);
        EXPECT_TRUE(is.good()) << row.value;
        EXPECT_EQ(read, row.value);
        // Where the value fits 32 bits a 32-bit reader takes the same bytes; else it refuses them.
        vsl_b_istream narrow(stream.data(), stream.size());
        int32_t read32 = 12345;
        vsl_b_read(narrow, read32);
        const bool fits = row.value >= INT32_MIN && row.value <= INT32_MAX;
        EXPECT_EQ(narrow.good(), fits) << row.value;
        EXPECT_EQ(read32, fits ? row.value : 12345);
    }
    const Bytes top = WithHeader({0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x81});
    vsl_b_istream is(top.data(), top.size());
    uint64_t value = 0;
    vsl_b_read(is, value);
    EXPECT_TRUE(is.good());
    EXPECT_EQ(value, UINT64_MAX);
    EXPECT_EQ(Written([](vsl_b_ostream& os) { vsl_b_write(os, UINT64_MAX); }), top);
    // A tenth group above 1 overflows 64 bits, an eleventh is one too many: both fail the stream.
    for (const Bytes& bad :
         {WithHeader({0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x82}),
          WithHeader({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80})}) {
        vsl_b_istream failing(bad.data(), bad.size());
        int64_t kept = 7;
        vsl_b_read(failing, kept);
        EXPECT_FALSE(failing.good());
        EXPECT_EQ(kept, 7);
    }
}

TEST(VslStream, FailStates) {
    // Writing past the capacity fails and keeps what fitted.
    uint8_t small[8];
    vsl_b_ostream os(small, sizeof small);
    vsl_b_write(os, 1.0f);
    EXPECT_FALSE(os.good());
    EXPECT_EQ(os.size(), 6u);
    uint8_t tiny[4];
    EXPECT_FALSE(vsl_b_ostream(tiny, sizeof tiny).good());
    // A varint of more groups than 32 bits need, and one that overflows, fail the stream; so do a
    // header that is not ours and a read past the end.
    const Bytes bad[] = {
        WithHeader({0x00, 0x00, 0x00, 0x00, 0x00, 0x80}),
        WithHeader({0x7F, 0x7F, 0x7F, 0x7F, 0x90}),
        WithHeader({0x7F}),
        {0x01, 0x00, 0x4E, 0x2C, 0x2B, 0x48, 0x80},
        {0x01, 0x00, 0x4E},
    };
    for (const Bytes& stream : bad) {
        vsl_b_istream is(stream.data(), stream.size());
        uint32_t value = 7;
        vsl_b_read(is, value);
        EXPECT_FALSE(is.good());
        EXPECT_EQ(value, 7u);
    }
    // A 16-bit value needs at most three groups and must fit.
    const Bytes wide = WithHeader({0x7E, 0x7F, 0x87});
    vsl_b_istream is(wide.data(), wide.size());
    int16_t value = 5;
    vsl_b_read(is, value);
    EXPECT_FALSE(is.good());
    EXPECT_EQ(value, 5);
}

const Bytes kTwoPoints = WithHeader({0x2C, 0x82, 0x82,                                 // max_size 300, n 2
                                     0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x00, 0xC0,   // (1.5, -2)
                                     0x00, 0x00, 0x80, 0x3E, 0x00, 0x00, 0xC8, 0x42}); // (0.25, 100)

TEST(ZklFeatureStreams, PointsLayoutAndRoundTrip) {
    zkl_feature_points points(300);
    points.points = {{1.5f, -2.0f}, {0.25f, 100.0f}};
    points.n = 2;
    EXPECT_EQ(Written([&](vsl_b_ostream& os) { vsl_b_write(os, points); }), kTwoPoints);
    vsl_b_istream is(kTwoPoints.data(), kTwoPoints.size());
    zkl_feature_points read;
    read.points = {{9, 9}};
    vsl_b_read(is, read);
    ASSERT_TRUE(is.good());
    EXPECT_EQ(read.max_size, 300u);
    EXPECT_EQ(read.n, 2u);
    EXPECT_EQ(read.points, points.points);
    EXPECT_GE(read.points.capacity(), 300u);
}

TEST(ZklFeatureStreams, AFailedReaderLeavesPointsUntouched) {
    const Bytes stream = WithHeader({0x7F});
    vsl_b_istream is(stream.data(), stream.size());
    uint32_t ignored = 0;
    vsl_b_read(is, ignored);
    ASSERT_FALSE(is.good());
    zkl_feature_points points(5);
    points.points = {{1, 2}};
    points.n = 1;
    vsl_b_read(is, points);
    EXPECT_EQ(points.max_size, 5u);
    EXPECT_EQ(points.n, 1u);
    EXPECT_EQ(points.points, (std::vector<zkl_point>{{1, 2}}));
}

TEST(ZklFeatureStreams, PatchesLayoutAndRoundTrip) {
    zkl_feature_patches patches(3, 3);
    for (uint32_t i = 0; i < 27; ++i) patches.data[i] = uint8_t(i + 1);
    patches.n = 2;
    Bytes expected = WithHeader({0x83, 0x82, 0x83, 0x89});   // max_size 3, n 2, side 3, 9 bytes each
    for (uint8_t i = 1; i <= 18; ++i) expected.push_back(i); // the two valid patches, no flag before
    EXPECT_EQ(Written([&](vsl_b_ostream& os) { vsl_b_write(os, patches); }), expected);
    vsl_b_istream is(expected.data(), expected.size());
    zkl_feature_patches read(1, 5);
    vsl_b_read(is, read);
    ASSERT_TRUE(is.good());
    EXPECT_EQ(read.max_size, 3u);
    EXPECT_EQ(read.n, 2u);
    EXPECT_EQ(read.patch_size, 3u);
    EXPECT_EQ(read.patch_bytes, 9u);
    ASSERT_NE(read.data, nullptr);
    EXPECT_EQ(std::memcmp(read.data.get(), patches.data.get(), 18), 0);
    // No valid patch: the counts only, and a set without a buffer when read.
    zkl_feature_patches empty(4, 7);
    const Bytes written = Written([&](vsl_b_ostream& os) { vsl_b_write(os, empty); });
    EXPECT_EQ(written, WithHeader({0x84, 0x80, 0x87, 0xB1})); // max_size 4, n 0, side 7, 49 bytes
    vsl_b_istream again(written.data(), written.size());
    vsl_b_read(again, read);
    ASSERT_TRUE(again.good());
    EXPECT_EQ(read.max_size, 4u);
    EXPECT_EQ(read.n, 0u);
    EXPECT_EQ(read.data, nullptr);
}

TEST(ZklFeatureStreams, APatchesSetReadHoldsTheValidPatchesAloneWhateverCapacityItStates) {
    // One 63 x 63 patch in a set that claims room for 100000: a buffer of max_size x patch_bytes would be
    // 397 MB, where the stream holds 3969 bytes. The set read has room for its one patch, and so has a
    // copy; patches extracted into it get the room they need.
    Bytes stream = WithHeader({0x20, 0x0D, 0x86, 0x81, 0xBF, 0x01, 0x9F}); // 100000, 1, 63, 3969
    for (int i = 0; i < 3969; ++i) stream.push_back(uint8_t(i));
    vsl_b_istream is(stream.data(), stream.size());
    zkl_feature_patches read;
    vsl_b_read(is, read);
    ASSERT_TRUE(is.good());
    EXPECT_EQ(read.max_size, 100000u);
    EXPECT_EQ(read.n, 1u);
    EXPECT_EQ(read.room(), 1u);
    ASSERT_NE(read.data, nullptr);
    EXPECT_EQ(read.patch(0)[3968], uint8_t(3968));
    const zkl_feature_patches copy = read;
    EXPECT_EQ(copy.room(), 1u);
    EXPECT_EQ(copy.patch(0)[3968], uint8_t(3968));
    // Written again, the set keeps its stated capacity.
    EXPECT_EQ(Written([&](vsl_b_ostream& os) { vsl_b_write(os, read); }), stream);
    // Three points extracted into it: room for three, the first patch of the new image.
    zkl_feature_points points(3);
    points.points = {{31, 31}, {40, 40}, {50, 50}};
    points.n = 3;
    std::vector<uint8_t> grey(100 * 100, 9);
    zkl_image_handle image;
    zkl_image_init(image, 100, 100, zkl_packing_grey, 8);
    image.data = grey.data();
    zkl_extract_patches(image, points, read);
    EXPECT_EQ(read.n, 3u);
    EXPECT_EQ(read.room(), 3u);
    EXPECT_EQ(read.patch(2)[0], 9);
}

TEST(ZklFeatureStreams, PointerForms) {
    zkl_feature_points points(300);
    points.points = {{1.5f, -2.0f}, {0.25f, 100.0f}};
    points.n = 2;
    const Bytes stream = Written([&](vsl_b_ostream& os) {
        vsl_b_write(os, static_cast<const zkl_feature_points*>(nullptr));
        vsl_b_write(os, &points);
        vsl_b_write(os, static_cast<const zkl_feature_patches*>(nullptr));
    });
    Bytes expected = WithHeader({0x00, 0x01});
    expected.insert(expected.end(), kTwoPoints.begin() + 6, kTwoPoints.end());
    expected.push_back(0x00);
    EXPECT_EQ(stream, expected);
    vsl_b_istream is(stream.data(), stream.size());
    auto first = std::make_unique<zkl_feature_points>(3);
    std::unique_ptr<zkl_feature_points> second;
    auto third = std::make_unique<zkl_feature_patches>(2, 3);
    vsl_b_read(is, first);
    vsl_b_read(is, second);
    vsl_b_read(is, third);
    ASSERT_TRUE(is.good());
    EXPECT_EQ(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->n, 2u);
    EXPECT_EQ(second->points, points.points);
    EXPECT_EQ(third, nullptr);
}

TEST(ZklFeatureStreams, VideoDescription) {
    StabiliserVideoDescription description;
    description.width = 720;
    description.height = 576;
    description.interlaced = true;
    description.field_order = 7;
    description.field_selection = 1;
    description.pixel_aspect = 1.0926f;
    const Bytes stream = Written([&](vsl_b_ostream& os) { vsl_b_write(os, description); });
    // 720, 576, true, tri-states 2 and 1 (signed), then the float's bytes (0x3F8BDA51).
    EXPECT_EQ(stream, WithHeader({0x50, 0x85, 0x40, 0x84, 0x01, 0x84, 0x82, 0x51, 0xDA, 0x8B, 0x3F}));
    vsl_b_istream is(stream.data(), stream.size());
    StabiliserVideoDescription read;
    vsl_b_read(is, read);
    ASSERT_TRUE(is.good());
    EXPECT_EQ(read.width, 720);
    EXPECT_EQ(read.height, 576);
    EXPECT_TRUE(read.interlaced);
    EXPECT_EQ(read.field_order, 2);
    EXPECT_EQ(read.field_selection, 1);
    uint32_t written_bits, read_bits;
    std::memcpy(&written_bits, &description.pixel_aspect, 4);
    std::memcpy(&read_bits, &read.pixel_aspect, 4);
    EXPECT_EQ(read_bits, written_bits);
    // A stored tri-state other than 0 and 1 reads as 2.
    const Bytes other = WithHeader({0x80, 0x80, 0x00, 0x8A, 0x81, 0x00, 0x00, 0x80, 0x3F});
    vsl_b_istream is2(other.data(), other.size());
    vsl_b_read(is2, read);
    ASSERT_TRUE(is2.good());
    EXPECT_EQ(read.field_order, 2);     // 5
    EXPECT_EQ(read.field_selection, 2); // -1
    EXPECT_EQ(read.pixel_aspect, 1.0f);
}

// Damaged streams, as a saved project may bring them: each fails the stream and leaves an empty set.
TEST(ZklFeatureStreams, DamagedStreamsLeaveEmptySets) {
    struct Fixture {
        const char* name;
        Bytes body;
    };
    const Fixture points_fixtures[] = {
        {"n above max_size", {0x82, 0x83, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"max_size above the limit", {0x21, 0x0D, 0x86, 0x80}}, // 100001, n 0
        {"n beyond the bytes left", {0x2C, 0x82, 0xE4, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"second point cut short", {0x2C, 0x82, 0x82, 0, 0, 0xC0, 0x3F, 0, 0, 0, 0xC0, 0, 0, 0x80}},
        {"count of six groups", {0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x80}},
        {"overflowing count", {0x7F, 0x7F, 0x7F, 0x7F, 0x90, 0x80}},
        {"nothing after the header", {}},
    };
    for (const Fixture& fixture : points_fixtures) {
        const Bytes stream = WithHeader(fixture.body);
        vsl_b_istream is(stream.data(), stream.size());
        zkl_feature_points points(4);
        points.points = {{1, 1}};
        points.n = 1;
        vsl_b_read(is, points);
        EXPECT_FALSE(is.good()) << fixture.name;
        EXPECT_EQ(points.max_size, 0u) << fixture.name;
        EXPECT_EQ(points.n, 0u) << fixture.name;
        EXPECT_TRUE(points.points.empty()) << fixture.name;
    }
    const Fixture patches_fixtures[] = {
        {"patch_bytes not the square", {0x83, 0x81, 0x83, 0x88, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"side above the limit", {0x81, 0x80, 0xC0, 0x00, 0xA0}},           // side 64, 4096 bytes, n 0
        {"max_size above the limit", {0x21, 0x0D, 0x86, 0x80, 0x83, 0x89}}, // 100001
        {"n above max_size", {0x81, 0x82, 0x81, 0x81, 1, 2}},
        {"patches beyond the bytes left", {0x84, 0x82, 0x83, 0x89, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"counts cut short", {0x84, 0x82}},
    };
    for (const Fixture& fixture : patches_fixtures) {
        const Bytes stream = WithHeader(fixture.body);
        vsl_b_istream is(stream.data(), stream.size());
        zkl_feature_patches patches(2, 3);
        patches.n = 1;
        vsl_b_read(is, patches);
        EXPECT_FALSE(is.good()) << fixture.name;
        EXPECT_EQ(patches.max_size, 0u) << fixture.name;
        EXPECT_EQ(patches.n, 0u) << fixture.name;
        EXPECT_EQ(patches.patch_size, 0u) << fixture.name;
        EXPECT_EQ(patches.patch_bytes, 0u) << fixture.name;
        EXPECT_EQ(patches.data, nullptr) << fixture.name;
    }
    // A present flag before a damaged set gives an empty object, not a half-read one.
    const Bytes stream = WithHeader({0x01, 0x2C, 0x82, 0x82, 0, 0, 0xC0});
    vsl_b_istream is(stream.data(), stream.size());
    std::unique_ptr<zkl_feature_points> points;
    vsl_b_read(is, points);
    EXPECT_FALSE(is.good());
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->n, 0u);
    EXPECT_TRUE(points->points.empty());
}

} // namespace zkl_feature_streams_test
