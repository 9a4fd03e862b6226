// Style records and the panels' values converted both ways: the initial values, colours, the two
// forms of the distort offset, embellishment sizes and existence, and seeded records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <vector>

#include "title/editing/editors/StyleValues.h"
#include "title/editing/tests/RandomStyles.h"

namespace style_tests {
namespace {

// Converts style records to the panels' values and back without any document, and checks both
// directions. Loaded turns a record into values, and Stored writes values over a freshly
// initialised record, so anything the values can't hold comes back as its initial value. The tests
// go from fixed values through the distort offset, colours, sizes and existence to seeded records.
// The seeded test evens out the known losses before it compares whole records.
ColourValues Colour(double red, double green, double blue, double alpha) {
    ColourValues colour;
    colour.red = red;
    colour.green = green;
    colour.blue = blue;
    colour.alpha = alpha;
    return colour;
}

PolarOffsetValues Offset(double angle, double magnitude) {
    PolarOffsetValues offset;
    offset.angle = angle;
    offset.magnitude = magnitude;
    return offset;
}

StyleRecord Initialised() {
    StyleRecord record;
    InitStyleRecord(&record);
    return record;
}

StyleValueRecord Loaded(const StyleRecord& record) {
    StyleValueRecord values;
    LoadStyleValues(record, &values);
    return values;
}

StyleRecord Stored(const StyleValueRecord& values) {
    // Starting from an initialised record matters, because a field that StoreStyleValues doesn't
    // write would otherwise be indeterminate.
    StyleRecord record = Initialised();
    StoreStyleValues(values, &record);
    return record;
}

TEST(StyleValues, InitialRecordLoadsTheInitialValues) {
    const StyleValueRecord v = Loaded(Initialised());
    EXPECT_EQ(v.face.colouringType, 5);
    EXPECT_EQ(v.face.rememberedColouringType, 5);
    EXPECT_EQ(v.face.solidColour, Colour(0.0, 0.0, 0.0, 1.0));
    EXPECT_EQ(v.face.on, 1);
    for (const EmbellishmentValues& e : v.embellishments) {
        EXPECT_EQ(e.existence, kUnusedExistence);
        EXPECT_EQ(e.type, kEdgeEmbellishment);
        EXPECT_EQ(e.edgeSize, 10.0);
    }
    EXPECT_EQ(v.innerEmbellishmentCount, 0);
    EXPECT_EQ(v.shadow.on, 0);
    // Alpha is the reverse of the stored transparency. 128 / 255 is about 0.50196, and the
    // tolerance is narrow enough to reject 127 / 255, about 0.498.
    EXPECT_NEAR(v.shadow.colour.alpha, 0.502, 0.0005);
    EXPECT_EQ(v.shadow.offset.angle, 45.0);
    EXPECT_EQ(v.shadow.offset.magnitude, 10.0);
    EXPECT_EQ(v.face.texture.textureAlphaIsKey, 1);
    EXPECT_EQ(v.face.texture.on, 0);
    // Written as the byte times 1/255 because the comparison is exact, and dividing 250 by 255
    // could differ in the last bit.
    EXPECT_EQ(v.face.sheen.colour,
              Colour(250 * 0.00392156862745098, 250 * 0.00392156862745098, 250 * 0.00392156862745098, 1.0));
}

TEST(StyleValues, DistortInBothForms) {
    StyleRecord record = Initialised();
    record.distortX = 3.0;
    record.distortY = 4.0;
    StyleValueRecord v = Loaded(record);
    // The length of (3, 4) is 5. Angles run from the positive y axis towards negative x, so the
    // direction is 360 - 36.87 = 323.13 degrees.
    EXPECT_EQ(v.distort.magnitude, 5.0);
    EXPECT_NEAR(v.distort.angle, 323.13, 0.005);
    // Loading must leave both flags clear, since they tell the store which form a panel has
    // changed.
    EXPECT_EQ(v.distort.polarWritten + v.distort.cartesianWritten, 0);
    StyleRecord back = Stored(v);
    EXPECT_NEAR(back.distortX, 3.0, 1e-9);
    EXPECT_NEAR(back.distortY, 4.0, 1e-9);

    // Only "x" written: the new x and the loaded y.
    StyleValueRecord x = v;
    x.distort.x = 7.0;
    // The flag makes the store take x and y as they stand. The polar fields still describe (3, 4)
    // and are ignored, and with no trigonometry involved the results are exact.
    x.distort.cartesianWritten = 1;
    back = Stored(x);
    EXPECT_EQ(back.distortX, 7.0);
    EXPECT_EQ(back.distortY, 4.0);

    // "angle" written, alone or with "x": both from angle and magnitude.
    for (uint8_t cartesian : {0, 1}) {
        // The copy still has the x of 7, which must lose to the polar form. Angle 90 with
        // magnitude 5 gives x = -5 sin 90 = -5 and y = 5 cos 90 = 0.
        StyleValueRecord polar = x;
        polar.distort.cartesianWritten = cartesian;
        polar.distort.polarWritten = 1;
        polar.distort.angle = 90.0;
        back = Stored(polar);
        EXPECT_NEAR(back.distortX, -5.0, 1e-9);
        EXPECT_NEAR(back.distortY, 0.0, 1e-9);
    }
}

TEST(StyleValues, AngleFromOffset) {
    struct Case {
        double x, y, angle;
    };
    // Components of 0.000009 count as zero. For (0.000009, -3) the exact angle would be about
    // 180.00017, which is outside the tolerance of 1e-6, so the snap to 180 is really tested. A
    // zero offset gives angle 0.
    const Case cases[] = {
        {0.0, 1.0, 0.0},        {0.0, -1.0, 180.0}, {0.000009, -3.0, 180.0}, {-0.000009, 3.0, 0.0},
        {-1.0, 0.0, 90.0},      {1.0, 0.0, 270.0},  {-2.0, 0.000009, 90.0},  {2.0, -0.000009, 270.0},
        {1.0, 1.0, 315.0},      {-1.0, 1.0, 45.0},  {1.0, -1.0, 225.0},      {-1.0, -1.0, 135.0},
        {3.0, 4.0, 323.130102}, {0.0, 0.0, 0.0},
    };
    for (const Case& c : cases) EXPECT_NEAR(AngleFromOffset(c.x, c.y), c.angle, 1e-6) << c.x << ", " << c.y;
    // Stored back through the distort formula the direction is the same.
    for (const Case& c : cases) {
        const double length = std::hypot(c.x, c.y);
        // The zero offset has no direction to compare.
        if (length < 0.001) continue;
        const double radians = AngleFromOffset(c.x, c.y) * 3.141592653589793 / 180.0;
        // The tolerance is wider here because the snapped components of 0.000009 come back as
        // almost exactly zero.
        EXPECT_NEAR(-length * std::sin(radians), c.x, 1e-4);
        EXPECT_NEAR(length * std::cos(radians), c.y, 1e-4);
    }
}

TEST(StyleValues, ColoursSizesAndExistence) {
    StyleValueRecord v = Loaded(Initialised());
    v.face.solidColour = Colour(0.5, 1.0, 0.0, 0.5);
    // Out of range (the limits keep the keys within 0 to 1) the channel is held to its byte.
    v.face.fourColourRamp.topLeft = Colour(1.5, -1.0, std::numeric_limits<double>::quiet_NaN(), 2.0);
    struct Case {
        int32_t type;
        double size;
    };
    // The type picks the source of the size: depth takes depthSize, edge takes edgeSize, and a
    // drop face has no size and stores 0.
    const Case sizes[] = {
        {kDepthEmbellishment, 4.0}, {kEdgeEmbellishment, 3.0}, {kDropFaceEmbellishment, 0.0}};
    for (int i = 0; i < 3; ++i) {
        v.embellishments[i].type = sizes[i].type;
        v.embellishments[i].depthSize = 4.0;
        v.embellishments[i].edgeSize = 3.0;
        // The offset and angle are stored whatever the type, so each of the three is given them.
        v.embellishments[i].dropOffset = Offset(30.0, 6.0);
    }
    const int32_t existences[] = {kUnusedExistence, kHiddenExistence, kInvisibleExistence, kExistsExistence};
    struct Bytes {
        bool on, off, excluded;
    };
    // In the order of the existences above: unused sets on and excluded, hidden clears all three,
    // invisible sets on and off, and existing sets only on.
    const Bytes bytes[] = {
        {true, false, true}, {false, false, false}, {true, true, false}, {true, false, false}};
    // Slots 4 to 7 keep clear of the three used for the sizes.
    for (int i = 0; i < 4; ++i) v.embellishments[4 + i].existence = existences[i];

    const StyleRecord r = Stored(v);
    // 0.5 * 255 = 127.5 is cut to 127. The transparency is 255 less the alpha byte, so the same
    // 0.5 becomes 128 there.
    EXPECT_EQ(r.face.solidColour, (PackedColour{127, 255, 0, 128}));
    // Red 1.5 is held to 255, red's neighbours -1 and NaN both give 0, and alpha 2 becomes fully
    // opaque, a transparency of 0.
    EXPECT_EQ(r.face.fourColourRamp[0], (PackedColour{255, 0, 0, 0}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r.embellishments[i].size, sizes[i].size) << i;
        EXPECT_EQ(r.embellishments[i].offset, 6.0);
        EXPECT_EQ(r.embellishments[i].angle, 30.0);
        EXPECT_EQ(r.embellishments[i].type, sizes[i].type);
    }
    for (int i = 0; i < 4; ++i) {
        const StyleFragmentRecord& e = r.embellishments[4 + i];
        EXPECT_EQ(e.on, bytes[i].on) << existences[i];
        EXPECT_EQ(e.off, bytes[i].off) << existences[i];
        EXPECT_EQ(e.excluded, bytes[i].excluded) << existences[i];
        EXPECT_EQ(Loaded(r).embellishments[4 + i].existence, existences[i]);
    }
}

TEST(StyleValues, WhatTheValuesDoNotHold) {
    StyleRecord record = Initialised();
    record.personality = 42;
    record.face.texture.classicTint = true;
    StyleValueRecord v;
    // Set before loading, and without the Loaded helper, to show that LoadStyleValues leaves the
    // style reference and its flag alone.
    v.styleRef = 12;
    v.styleRefWritten = 1;
    LoadStyleValues(record, &v);
    EXPECT_EQ(v.styleRef, 12);
    EXPECT_EQ(v.styleRefWritten, 1);
    EXPECT_EQ(v.personality, 42);
    const StyleRecord back = Stored(v);
    EXPECT_EQ(back.personality, 42u);
    EXPECT_FALSE(back.face.texture.classicTint); // no key: as initialised
}

// Every colour of a record, in one order.
void ForEachColour(StyleRecord& r, const std::function<void(PackedColour&)>& visit) {
    // The order must be the same on each call, because the seeded test pairs the colours of two
    // records by position. A colour left out here would skip the one-step allowance and could fail
    // the final comparison.
    auto shader = [&](ShaderData& s) {
        for (PackedColour& c : s.fourColourRamp) visit(c);
        visit(s.twoColourRamp.top);
        visit(s.twoColourRamp.bottom);
        visit(s.bevel.colour0);
        visit(s.bevel.colour1);
        visit(s.solidColour);
        visit(s.sheen.colour);
    };
    shader(r.face);
    for (EmbellishmentData& e : r.embellishments) shader(e.colouring);
    visit(r.shadow.colour);
}

TEST(StyleValues, SeededRecordsComeBack) {
    RandomStyle random(35112);
    for (int round = 0; round < 200; ++round) {
        StyleRecord in = random.Make();
        StyleRecord back = Stored(Loaded(in));
        // Red, green and blue may lose one step; transparency is kept.
        std::vector<PackedColour*> mine;
        // The pointers lead into the record itself and stay valid, as it is neither moved nor
        // replaced during the round.
        ForEachColour(in, [&](PackedColour& c) { mine.push_back(&c); });
        size_t at = 0;
        ForEachColour(back, [&](PackedColour& c) {
            PackedColour& wanted = *mine[at++];
            // The channels are subtracted as int, so a value that came back larger gives a
            // negative number and fails.
            for (int lost : {wanted.red - c.red, wanted.green - c.green, wanted.blue - c.blue})
                EXPECT_TRUE(lost == 0 || lost == 1) << round << ": " << lost;
            EXPECT_EQ(wanted.transparency, c.transparency) << round;
            // Once checked, the original colour is put back, so that the comparison of whole
            // records isn't upset by the allowed step.
            c = wanted;
        });
        // The distort comes back through its polar form.
        EXPECT_NEAR(back.distortX, in.distortX, 1e-9);
        EXPECT_NEAR(back.distortY, in.distortY, 1e-9);
        // Replaced by the exact originals for the same reason: the final comparison has no
        // tolerance.
        back.distortX = in.distortX;
        back.distortY = in.distortY;
        // Classic tint has no value; existence is one of four values.
        auto texture = [](ShaderData& s) { s.texture.classicTint = false; };
        texture(in.face);
        for (EmbellishmentData& e : in.embellishments) {
            texture(e.colouring);
            // An unused embellishment is stored with on set, whatever the random record had.
            if (e.excluded) e.on = true;
            // Off counts only for an embellishment that is on and not excluded. For example, on
            // false with off true loads as hidden and comes back with both false.
            if (e.excluded || !e.on) e.off = false;
        }
        EXPECT_EQ(back, in) << round;
        if (HasFailure()) break;
    }
}

} // namespace
} // namespace style_tests
