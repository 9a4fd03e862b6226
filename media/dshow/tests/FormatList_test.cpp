// Tests of the announced format lists: copies in global memory, a count of 0 that keeps the list, a
// failed allocation that keeps it too, and the bitmap header read only from a whole video block.
#include "media/dshow/shared/FormatList.h"

#include "outside/win32/GlobalMemory.h"

#include <gtest/gtest.h>

namespace media::dshow {
namespace {

TEST(FormatList, CopiesKeptUntilReplaced) {
    const size_t before = win32::LiveGlobalBlocksForTesting();
    {
        FormatList list;
        gdi::BitmapInfoHeader headers[2]{};
        headers[0].width = 720;
        headers[1].width = 352;
        const ::dshow::Guid subtypes[2] = {::dshow::kSubtypeRGB24, ::dshow::kSubtypeYUY2};
        ASSERT_EQ(list.Set(headers, subtypes, 2), 0);
        headers[0].width = 1; // the list holds its own copy
        EXPECT_EQ(list.Count(), 2);
        EXPECT_EQ(list.Header(0).width, 720);
        EXPECT_TRUE(list.HasSubtype(::dshow::kSubtypeYUY2));
        EXPECT_FALSE(list.HasSubtype(::dshow::kSubtypeRGB32));
        EXPECT_EQ(win32::LiveGlobalBlocksForTesting(), before + 2);

        EXPECT_EQ(list.Set(nullptr, nullptr, 0), 0);
        EXPECT_EQ(list.Count(), 2);
        win32::FailNextGlobalAllocForTesting();
        EXPECT_EQ(list.Set(headers, subtypes, 1), int32_t(0x8007000E));
        EXPECT_EQ(list.Count(), 2); // the old list stays in force
        EXPECT_EQ(list.Header(1).width, 352);
        ASSERT_EQ(list.Set(headers + 1, subtypes + 1, 1), 0);
        EXPECT_EQ(list.Count(), 1);
        EXPECT_EQ(win32::LiveGlobalBlocksForTesting(), before + 2);
    }
    EXPECT_EQ(win32::LiveGlobalBlocksForTesting(), before);
}

TEST(FormatList, HeaderOnlyFromAWholeVideoBlock) {
    ::dshow::VideoInfoHeader info;
    info.header.width = 640;
    ::dshow::MediaType type;
    type.format = reinterpret_cast<uint8_t*>(&info);
    type.formatSize = sizeof info;
    gdi::BitmapInfoHeader header{};
    ASSERT_TRUE(VideoHeaderOf(type, header));
    EXPECT_EQ(header.width, 640);
    type.formatSize = sizeof info - 1;
    EXPECT_FALSE(VideoHeaderOf(type, header));
    type.format = nullptr;
    type.formatSize = sizeof info;
    EXPECT_FALSE(VideoHeaderOf(type, header));
}

} // namespace
} // namespace media::dshow
