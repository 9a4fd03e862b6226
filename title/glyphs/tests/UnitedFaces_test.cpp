// Real glyph faces through the fragment renderer: a face painted with one id (the constant routine,
// which unites each draw's triangles) covers exactly the samples that the mapping routine covers
// triangle by triangle, at small, medium and large sizes, scaled, slanted, rotated, in perspective
// and thrown by an offset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "title/glyphs/Surface.h"
#include "title/glyphs/outline/OutlineCache.h"
#include "title/glyphs/raster/CoverageGrid.h"
#include "title/glyphs/raster/FragmentRenderer.h"
#include "title/glyphs/render/Character.h"
#include "title/glyphs/tests/DejaVuOutlines.h"

namespace {

using namespace glyphs;
using namespace glyphs_test;

// The face's values: size (pixels), scales, shears, rotation (degrees), perspective and the fragment's
// offset (pixels along an angle in degrees).
struct UnitedFace {
    const char* name;
    double size, vertical, horizontal, shearX, rotate;
    double perspective[2];
    double offset, offsetAngle;
};

const UnitedFace kUnitedFaces[] = {
    {"plain 12 px", 12.0, 1.0, 1.0, 0.0, 0.0, {0.0, 0.0}, 0.0, 0.0},
    {"plain 48 px", 48.0, 1.0, 1.0, 0.0, 0.0, {0.0, 0.0}, 0.0, 0.0},
    {"plain 200 px", 200.0, 1.0, 1.0, 0.0, 0.0, {0.0, 0.0}, 0.0, 0.0},
    {"wide and slanted", 31.0, 0.8, 1.7, 0.3, 0.0, {0.0, 0.0}, 0.0, 0.0},
    {"rotated", 40.0, 1.0, 1.0, 0.0, 33.0, {0.0, 0.0}, 0.0, 0.0},
    {"perspective", 44.0, 1.0, 1.0, 0.0, 0.0, {25.0, -15.0}, 0.0, 0.0},
    {"offset", 27.0, 1.0, 1.0, 0.0, 0.0, {0.0, 0.0}, 3.3, 40.0},
};

// One face drawn with the sixteen ids given into a fresh grid.
std::vector<uint16_t> DrawUnitedFace(COutlineSource* source, const UnitedFace& c, const uint8_t ids[16]) {
    CFace face;
    face.aspectRatio = kDefaultAspectRatio;
    const double none[2] = {0.0, 0.0};
    face.SetFaceFromOutline(source, c.size, c.vertical, c.horizontal, c.shearX, 0.0, c.rotate, 20.0, 60.0,
                            c.perspective, none);
    CFragment fill;
    fill.face = &face;
    fill.kind = kFragmentFace;
    fill.skip = 0;
    fill.offset = c.offset;
    fill.angle = c.offsetAngle;
    std::copy(ids, ids + 16, std::begin(fill.ids));
    fill.PrepareFragment();
    std::vector<CFragment> fragments{fill};
    face.ComputeImageSize();
    if (face.gridWidth <= 0 || face.gridHeight <= 0) return {};
    std::vector<uint16_t> grid(size_t(face.gridWidth) * size_t(face.gridHeight) / 4, 0xABCDu);
    CXyR renderer;
    renderer.RenderFragments(grid.data(), fragments);
    return grid;
}

TEST(UnitedFaces, ConstantFacesCoverWhatTheMappingRoutineCovers) {
    DejaVuOutlines outlines;
    ASSERT_TRUE(outlines.Open());
    // Id 6 everywhere: the constant routine. The mapping one turns the cleared grid's id 0 into 6 and
    // keeps 6 where triangles overlap; its other entries differ, so it is not taken for a constant.
    uint8_t constant[16], mapping[16];
    std::fill(std::begin(constant), std::end(constant), uint8_t(6));
    for (int k = 0; k < 16; ++k) mapping[k] = uint8_t(15 - k);
    mapping[0] = mapping[6] = 6;
    int64_t covered = 0;
    for (uint32_t code = 33; code < 127; ++code) {
        CCachedOutlineSource source;
        source.AddFlags(2);
        source.Request(&outlines, kFlagDirectOutline, 2048, &DejaVuOutlines::Outline, int32_t(code),
                       kFinishRequestKind);
        if (source.IsEmpty()) continue;
        for (const UnitedFace& c : kUnitedFaces) {
            const std::vector<uint16_t> united = DrawUnitedFace(&source, c, constant);
            const std::vector<uint16_t> oneByOne = DrawUnitedFace(&source, c, mapping);
            ASSERT_FALSE(united.empty()) << c.name << ", code " << code;
            ASSERT_EQ(united, oneByOne) << c.name << ", code " << code;
            covered += std::count_if(united.begin(), united.end(), [](uint16_t unit) { return unit != 0; });
        }
    }
    outlines.Close();
    // Every face drew something: the comparison is not between two empty grids.
    EXPECT_GT(covered, 100000);
}

} // namespace
