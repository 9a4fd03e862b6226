// The QuickTime importer's pixel aspect from 'pasp' terms and from DV display modes.
#include "media/importers/shared/QtPixelRatio.h"

#include "outside/host/HostRecords.h"

#include <gtest/gtest.h>

namespace {

TEST(QtPixelAspect, TakesPaspTermsSwappedForOneMakerAndMapsTenToEleven) {
    // The length of 37 is given because a plain C string would end at the zero after 32
    // characters, and that zero is part of what marks this maker.
    const std::string swapped("Created with Corvane Marquel 6.0\0rest", 37);
    struct Case {
        int32_t h, v;
        std::string maker;
        int32_t x, y;
    };
    // The swap comes before the mapping: 11:10 from the swapped maker turns into 10:11 and only
    // then into 648:720. Other terms pass through unreduced.
    const Case cases[] = {
        {40, 33, "", 40, 33},
        {10, 11, "", 648, 720},
        {11, 10, swapped, 648, 720},
        {40, 33, swapped, 33, 40},
        // Without its terminating zero the text is some other maker's.
        {40, 33, "Created with Corvane Marquel 6.0", 40, 33},
        {40, 33, "Created with Corvane Marquel 6.01", 40, 33},
    };
    for (const Case& c : cases) {
        const auto aspect = media::AspectFromPasp(c.h, c.v, c.maker);
        // This has to stop the test, as reading through an empty optional below is undefined.
        ASSERT_TRUE(aspect.has_value()) << c.h << ":" << c.v;
        EXPECT_EQ(aspect->horizontal, c.x) << c.h << ":" << c.v << " " << c.maker.size();
        EXPECT_EQ(aspect->vertical, c.y) << c.h << ":" << c.v << " " << c.maker.size();
    }
}

TEST(QtPixelAspect, AZeroPaspTermIsNoAspect) {
    // Passed on, 0:11 or 10:0 would make the host divide by zero.
    EXPECT_FALSE(media::AspectFromPasp(0, 11, "").has_value());
    EXPECT_FALSE(media::AspectFromPasp(10, 0, "").has_value());
    EXPECT_FALSE(media::AspectFromPasp(0, 0, "").has_value());
}

TEST(QtPixelAspect, CountsDvDisplayModes) {
    const uint32_t ntsc = host::FourCC('d', 'v', 'c', ' ');
    const uint32_t ntscPro = host::FourCC('d', 'v', 'p', 'n');
    const uint32_t pal = host::FourCC('d', 'v', 'c', 'p');
    const uint32_t palPro = host::FourCC('d', 'v', 'p', 'p');
    struct Case {
        std::vector<int32_t> modes;
        uint32_t compression;
        int32_t x; // 0: no aspect
    };
    // A mode counts when all frames but at most one have it: nine 2s and a 0 still give 1024, four
    // 0s and a 2 give 768. Mode 2 leads to 864 or 1024 and mode 0 to 648 or 768, by the
    // compression; mode 1 gives no aspect.
    const Case cases[] = {
        {{2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, ntsc, 864},
        {{2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, ntscPro, 864},
        {{2, 2, 2, 2, 2, 2, 2, 2, 2, 0}, pal, 1024},
        {{2, 2}, palPro, 1024},
        {{0, 0, 0, 0, 0}, ntsc, 648},
        {{0, 0, 0, 0, 2}, pal, 768},
        {{2}, ntsc, 864},
        // Two of each: neither holds for all but one frame.
        {{0, 0, 2, 2}, ntsc, 0},
        {{}, ntsc, 0},
        {{1, 1, 1}, pal, 0},
    };
    for (const Case& c : cases) {
        const auto aspect = media::AspectFromDvModes(c.modes, c.compression);
        if (c.x == 0) {
            EXPECT_FALSE(aspect.has_value()) << c.modes.size();
            continue;
        }
        ASSERT_TRUE(aspect.has_value()) << c.modes.size();
        EXPECT_EQ(aspect->horizontal, c.x);
        // The vertical term is 720 for both standards, so only the horizontal one tells the rows
        // apart: 864:720 is 1.2 and 648:720 is 0.9.
        EXPECT_EQ(aspect->vertical, 720);
    }
}

} // namespace
