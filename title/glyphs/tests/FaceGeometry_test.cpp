// Tests of the face geometry: the outline box, the fragment margins and the image size, with the faces
// that must give no image.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "title/glyphs/raster/Angles.h"
#include "title/glyphs/render/Character.h"
#include "title/glyphs/tests/GlyphFixtures.h"

namespace {

using namespace glyphs;
using namespace glyphs_test;

// A face over a 40 x 20 unit box at u = 1 (scale value 4, outline size 1) with the values given.
struct Face {
    // The scales go in vertical first, then horizontal, and the outline size comes last, so a row
    // that names only some values has to keep to this order.
    explicit Face(double aspect = 1.0, double rotation = 0.0, double vertical = 1.0, double horizontal = 1.0,
                  double size = 1.0)
        : source({{{0, 0}, {40, 0}, {40, 20}, {0, 20}}}, 4) {
        const double none[2] = {0.0, 0.0};
        // The aspect ratio is a field of the face and not an argument, so it is written before the
        // outline is handed over.
        face.aspectRatio = aspect;
        face.SetFaceFromOutline(&source, size, vertical, horizontal, 0.0, 0.0, rotation, 0.0, 0.0, none,
                                none);
    }
    RecordSource source;
    CFace face;
};

TEST(FaceGeometry, BoxFortyByTwentyAtOneUnitPerSubSample) {
    Face f;
    EXPECT_EQ(f.face.unitsPerSubSample, 1.0);
    EXPECT_EQ(f.face.centreX, 20.0);
    EXPECT_EQ(f.face.centreY, 10.0);
    const double box[8] = {0, 0, 40, 0, 40, 20, 0, 20};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(f.face.box[i], box[i]);
        EXPECT_EQ(f.face.outerBox[i], box[i]);
    }
    f.face.ComputeImageSize();
    // Each side is twice the half extent plus 48 sub-samples: 2 · 20 + 48 = 88 and 2 · 10 + 48 =
    // 68. Four sub-samples make a pixel, which gives 22 x 17. The reference sizes are the half
    // extents without the 48.
    EXPECT_EQ(f.face.gridWidthF, 88.0f);
    EXPECT_EQ(f.face.gridHeightF, 68.0f);
    EXPECT_EQ(f.face.gridWidth, 88);
    EXPECT_EQ(f.face.gridHeight, 68);
    EXPECT_EQ(f.face.imageWidth, 22);
    EXPECT_EQ(f.face.imageHeight, 17);
    EXPECT_EQ(f.face.halfWidth, 44.0);
    EXPECT_EQ(f.face.halfHeight, 34.0);
    EXPECT_EQ(f.face.referenceWidth, 20.0);
    EXPECT_EQ(f.face.referenceHeight, 10.0);
}

// The last row tells the two scales apart: horizontal 0.5 gives 40 · 0.5 + 48 = 68, vertical 2
// gives 20 · 2 + 48 = 88. Swapped scales would give 128 x 58 before rounding.
TEST(FaceGeometry, SizesByAspectRotationAndScale) {
    const struct Row {
        const char* name;
        double aspect, rotation, vertical, horizontal;
        int32_t gridWidth, gridHeight;
    } rows[] = {
        {"aspect 1.1111: Wf 44.444 rounds up to 92", 1.1111, 0.0, 1.0, 1.0, 92, 68},
        {"a quarter turn swaps the sides", 1.0, kPi / 2, 1.0, 1.0, 68, 88},
        {"negative scales count as their absolute values", 1.0, 0.0, -1.0, -1.0, 88, 68},
        {"double scale", 1.0, 0.0, 2.0, 0.5, 68, 88},
    };
    for (const Row& row : rows) {
        Face f(row.aspect, row.rotation, row.vertical, row.horizontal);
        f.face.ComputeImageSize();
        EXPECT_EQ(f.face.gridWidth, row.gridWidth) << row.name;
        EXPECT_EQ(f.face.gridHeight, row.gridHeight) << row.name;
        EXPECT_EQ(f.face.imageWidth, row.gridWidth / 4) << row.name;
    }
    // The half extent along x is |20 cos| + |10 sin|, which is the same for all four angles. Sine
    // and cosine are rounded differently for each, hence the tolerance on the half width.
    Face quarter(1.0, kPi / 4), threeQuarters(1.0, 3 * kPi / 4), beyond(1.0, kPi / 4 + 2 * kPi),
        back(1.0, -kPi / 4);
    for (Face* f : {&quarter, &threeQuarters, &beyond, &back}) f->face.ComputeImageSize();
    for (Face* f : {&threeQuarters, &beyond, &back}) {
        EXPECT_EQ(f->face.gridWidth, quarter.face.gridWidth);
        EXPECT_EQ(f->face.gridHeight, quarter.face.gridHeight);
        EXPECT_NEAR(f->face.halfWidth, quarter.face.halfWidth, 1e-9);
    }
    // 45°: both half extents are (20 + 10) / √2.
    EXPECT_EQ(quarter.face.gridWidth, 92) << "2 · 21.21 + 48 = 90.4, rounded up";
}

TEST(FaceGeometry, ComputedOnce) {
    Face f;
    f.face.ComputeImageSize();
    EXPECT_EQ(f.face.sizeDirty, 0);
    // The margin is changed without setting sizeDirty again, so the second call has to keep the
    // first result.
    f.face.marginX = 100.0;
    f.face.ComputeImageSize();
    EXPECT_EQ(f.face.gridWidth, 88);
    EXPECT_EQ(f.face.halfWidth, 44.0);
}

// Widths and offsets are given in pixels and become sub-samples times 4. The margins of the face
// only grow: each fragment raises them where it reaches further than the ones before.
TEST(FaceGeometry, FragmentsWidenTheMargins) {
    Face f;
    CFragment plain, sideways, hidden;
    plain.width = 1.5;
    sideways.width = 0.5;
    // At 90 degrees the offset of 2 pixels runs along x alone: 8 sub-samples plus the width of 2
    // make 10 in x, while y would need just 2 and stays at 6.
    sideways.angle = 90.0;
    sideways.offset = 2.0;
    hidden.width = 3.0; // given without ids: not drawn, still widens
    hidden.skip = 1;
    for (CFragment* p : {&plain, &sideways}) {
        p->skip = 0;
        p->face = &f.face;
    }
    // The fragment writes its margins into the face, so the pointer is needed even for the skipped
    // one.
    hidden.face = &f.face;
    plain.PrepareFragment();
    EXPECT_EQ(plain.derivedWidth, 6.0);
    EXPECT_EQ(f.face.marginX, 6.0);
    EXPECT_EQ(f.face.marginY, 6.0);
    sideways.PrepareFragment();
    EXPECT_EQ(sideways.derivedWidth, 2.0);
    EXPECT_NEAR(sideways.offsetDx, 8.0, 1e-12);
    EXPECT_NEAR(f.face.marginX, 10.0, 1e-12) << "4uL + w";
    EXPECT_EQ(f.face.marginY, 6.0) << "the earlier, wider fragment";
    hidden.PrepareFragment();
    EXPECT_EQ(f.face.marginY, 12.0);
    f.face.ComputeImageSize();
    EXPECT_EQ(f.face.referenceWidth, 32.0) << "half width 20 + margin 12";
    // 2 · (20 + 12) + 48 = 112.
    EXPECT_EQ(f.face.gridWidth, 112);
}

// The last row passes the limit by its width: 40 · 900 = 36000 sub-samples are 9000 pixels.
TEST(FaceGeometry, FacesThatGiveNoImage) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct Row {
        const char* name;
        double size, vertical, horizontal;
    } rows[] = {
        {"outline size 0", 0.0, 1.0, 1.0},
        {"NaN size", nan, 1.0, 1.0},
        {"NaN scale", 1.0, nan, 1.0},
        {"huge scale", 1.0, 1e30, 1.0},
        {"a side past 8192 pixels", 1.0, 1.0, 900.0},
    };
    for (const Row& row : rows) {
        // The table lists the size first, but the constructor takes it last.
        Face f(1.0, 0.0, row.vertical, row.horizontal, row.size);
        f.face.ComputeImageSize();
        EXPECT_EQ(f.face.imageWidth, 0) << row.name;
        EXPECT_EQ(f.face.imageHeight, 0) << row.name;
    }
    // An outline without points has no extent to measure, so the half width stays 0 as well.
    RecordSource empty({}, 4);
    CFace face;
    const double none[2] = {0.0, 0.0};
    face.SetFaceFromOutline(&empty, 1.0, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, none, none);
    face.ComputeImageSize();
    EXPECT_EQ(face.imageWidth, 0);
    EXPECT_EQ(face.halfWidth, 0.0);
}

} // namespace
