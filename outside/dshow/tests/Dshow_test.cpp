// Tests of the video graph stand-in: record layouts, identifiers and the memory sample.
#include "outside/dshow/MediaSample.h"
#include "outside/dshow/MediaType.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The offsets follow from the field sizes: a 16-byte GUID precedes subtype; two 16-byte rectangles
// and two 4-byte rates put averageTimePerFrame at 40, and its 8 bytes put header at 48. The second
// header record has 24 more bytes before it, hence 72.
TEST(DshowTest, RecordsKeepTheirLayout) {
    EXPECT_EQ(offsetof(dshow::MediaType, subtype), 16u);
    EXPECT_EQ(offsetof(dshow::VideoInfoHeader, header), 48u);
    EXPECT_EQ(offsetof(dshow::VideoInfoHeader2, header), 72u);
    EXPECT_EQ(offsetof(dshow::VideoInfoHeader, averageTimePerFrame), 40u);
}

TEST(DshowTest, FourCharacterSubtypesHoldTheirCodeInMemoryOrder) {
    uint8_t bytes[16];
    std::memcpy(bytes, &dshow::kSubtypeYUY2, 16);
    EXPECT_EQ(std::memcmp(bytes, "YUY2", 4), 0);
    std::memcpy(bytes, &dshow::kSubtypeUYVY, 16);
    EXPECT_EQ(std::memcmp(bytes, "UYVY", 4), 0);
    std::memcpy(bytes, &dshow::kMediaTypeVideo, 16);
    EXPECT_EQ(std::memcmp(bytes, "vids", 4), 0);
    // The RGB subtypes carry no character code, so they are only checked to be distinct.
    EXPECT_FALSE(dshow::kSubtypeRGB24 == dshow::kSubtypeRGB32);
}

TEST(DshowTest, MemorySampleBoundsItsDataLength) {
    dshow::MemoryMediaSample sample(16);
    uint8_t* buffer = nullptr;
    ASSERT_EQ(sample.GetPointer(&buffer), dshow::kOk);
    EXPECT_EQ(buffer, sample.Bytes().data());
    EXPECT_EQ(sample.GetPointer(nullptr), dshow::kErrorPointer);
    EXPECT_EQ(sample.GetSize(), 16);
    // The full capacity is allowed; one byte more, or a negative length, is refused.
    EXPECT_EQ(sample.SetActualDataLength(16), dshow::kOk);
    EXPECT_EQ(sample.SetActualDataLength(17), dshow::kErrorBufferOverflow);
    EXPECT_EQ(sample.SetActualDataLength(-1), dshow::kErrorBufferOverflow);
    // A refused length leaves the last accepted one in place.
    EXPECT_EQ(sample.GetActualDataLength(), 16);
}

} // namespace
