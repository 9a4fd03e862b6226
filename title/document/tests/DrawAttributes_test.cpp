// Stroke and shape attributes of draw objects through the flat interface: the 29-byte line parameters
// record laid out byte by byte, the winding flag by version and kind, fillets by kind, the reader's size
// setters and mirroring toggled twice.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "title/document/model/Bytes.h"
#include "title/document/model/ChangeScopes.h"
#include "title/document/model/DrawAttributes.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/rendering/GraphicPaths.h"
#include "title/document/tests/DocumentTesting.h"

namespace {

using restrel::ControlPoint;
using restrel::GE_RECORD;

// The record as the caller lays it out: version at 0, end caps 4, join 8, width 12, miter limit 20,
// winding byte 28.
std::vector<uint8_t> LineRecord(uint32_t version, int32_t caps, int32_t join, double width, double miter,
                                uint8_t winding) {
    // The fields are packed without padding: 4 + 4 + 4 + 8 + 8 + 1 = 29 bytes. The doubles
    // therefore start at 12 and 20, which aren't multiples of 8, and are written by offset instead
    // of through a struct.
    std::vector<uint8_t> r(29, 0);
    restrel::SetWord(r.data(), 0, version);
    restrel::SetWord(r.data(), 4, uint32_t(caps));
    restrel::SetWord(r.data(), 8, uint32_t(join));
    restrel::SetDouble(r.data(), 12, width);
    restrel::SetDouble(r.data(), 20, miter);
    r[28] = winding;
    return r;
}

// Gives each test a fresh 720 by 486 layout, which the base class destroys before it stops the
// library. Path makes objects with known points, and Graphic reaches into a record to preset or
// check fields behind the interface's back.
class DrawAttributesTest : public document_test::StartedModule {
protected:
    void SetUp() override {
        // The base set-up starts the library, so it has to come before the layout is created.
        StartedModule::SetUp();
        layout_ = Keep(LDCreateLayoutSized(720, 486, 1.0));
        ASSERT_NE(layout_, nullptr);
    }
    // Makes an object of the given primitive and replaces its points with (0, 0), (40, 0) and (40,
    // 30). Only the points are set here; a test that relies on the size must rebuild the path
    // first.
    uint16_t Path(uint32_t primitive) {
        const uint16_t id = LDCreateObject(layout_, 0, 100, 80, primitive);
        GE_RECORD& g = *restrel::LookupGraphicObject(*layout_, id);
        g.controlPoints = {ControlPoint{{0, 0}, {}, {3, 1}, 2}, ControlPoint{{40, 0}, {}, {}, 2},
                           ControlPoint{{40, 30}, {-2, 5}, {}, 1}};
        return id;
    }
    // The id must name a graphic object, since the lookup's result is dereferenced unchecked.
    GE_RECORD& Graphic(uint16_t id) { return *restrel::LookupGraphicObject(*layout_, id); }
    LDLayout layout_ = nullptr;
};

TEST_F(DrawAttributesTest, LineParametersByVersionAndKind) {
    const uint16_t stroked = Path(17), unstroked = Path(18);
    document_test::CallLog log;
    document_test::LogListener listener(log);
    restrel::AddChangeListener(*layout_, &listener);

    Graphic(stroked).windBeziers = 1;
    // The record's winding byte is 0 while the object holds 1, so a version 1 call that read the
    // byte would show.
    std::vector<uint8_t> r = LineRecord(1, 1, 2, 3.5, 7.25, 0);
    ASSERT_EQ(LDSetLineParameters(layout_, stroked, r.data()), 1);
    EXPECT_EQ(Graphic(stroked).endCaps, 1);
    EXPECT_EQ(Graphic(stroked).joinType, 2);
    EXPECT_EQ(Graphic(stroked).lineWidth, 3.5);
    EXPECT_EQ(Graphic(stroked).miterLimit, 7.25);
    EXPECT_EQ(Graphic(stroked).windBeziers, 1) << "version 1 leaves the winding alone";
    r = LineRecord(2, 0, 0, 2.0, 4.0, 5);
    ASSERT_EQ(LDSetLineParameters(layout_, stroked, r.data()), 1);
    EXPECT_EQ(Graphic(stroked).windBeziers, 1) << "a set flag is stored as 1";
    // Preset to 1 so that the clearing is visible; the record passed next still carries a winding
    // byte of 5.
    Graphic(unstroked).windBeziers = 1;
    ASSERT_EQ(LDSetLineParameters(layout_, unstroked, r.data()), 1);
    EXPECT_EQ(Graphic(unstroked).windBeziers, 0) << "an unstroked path is cleared whatever the record says";
    // A layout file stores the flag of a filled path in its line parameters: read back, it stays.
    restrel::LineParametersData stored{2, 0, 1, 0.0, 0.0, 1};
    // The same path whose flag was just cleared keeps it under this rule, so the rule decides and
    // not the kind alone.
    ASSERT_TRUE(
        restrel::SetLineParameters(layout_, unstroked, stored, restrel::LineParametersRule::kAsStored));
    EXPECT_EQ(Graphic(unstroked).windBeziers, 1);
    Graphic(unstroked).windBeziers = 0;
    // One line for each of the four successful setter calls, in order. Fields written straight
    // into the record, as just above, notify nobody.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"listener " + std::to_string(stroked),
                                                   "listener " + std::to_string(stroked),
                                                   "listener " + std::to_string(unstroked),
                                                   "listener " + std::to_string(unstroked)}));

    // Reading the unstroked path fills the winding byte only: bytes 4 to 27 stay as the caller left them.
    Graphic(unstroked).windBeziers = 3;
    std::vector<uint8_t> out(29, 0xAB);
    // The version is input even when reading: the caller sets it to say whether the record has a
    // winding byte.
    restrel::SetWord(out.data(), 0, 2);
    ASSERT_EQ(LDGetLineParameters(layout_, unstroked, out.data()), 1);
    std::vector<uint8_t> want(29, 0xAB);
    restrel::SetWord(want.data(), 0, 2);
    // The getter gives the stored byte as it is, 3 here, though the setter would have reduced a
    // nonzero flag to 1.
    want[28] = 3;
    EXPECT_EQ(out, want);
    ASSERT_EQ(LDGetLineParameters(layout_, stroked, out.data()), 1);
    EXPECT_EQ(out, LineRecord(2, 0, 0, 2.0, 4.0, 1));
    restrel::SetWord(out.data(), 0, 1);
    out[28] = 0x77;
    ASSERT_EQ(LDGetLineParameters(layout_, stroked, out.data()), 1);
    EXPECT_EQ(out[28], 0x77) << "version 1 has no winding byte";

    const uint16_t box = LDCreateObject(layout_, 0, 10, 10, 1);
    const uint16_t line = LDCreateObject(layout_, 0, 10, 10, 13);
    // Counted after both objects exist, so nothing their creation may log enters the comparison.
    const size_t recorded = log.lines.size();
    EXPECT_EQ(LDGetLineParameters(layout_, box, out.data()), 0);
    EXPECT_EQ(LDGetLineParameters(layout_, line, out.data()), 0);
    EXPECT_EQ(LDSetLineParameters(layout_, line, r.data()), 0);
    EXPECT_EQ(LDSetLineParameters(layout_, stroked, nullptr), 0);
    EXPECT_EQ(LDGetLineParameters(layout_, stroked, nullptr), 0);
    EXPECT_EQ(log.lines.size(), recorded) << "refused calls record nothing";
    // The listener is a local of this test, while the layout lives on until TearDown, so it must
    // be taken off before the body ends.
    restrel::RemoveChangeListener(*layout_, &listener);
}

TEST_F(DrawAttributesTest, WindingAndFilletsByKind) {
    const uint16_t path = Path(18), box = LDCreateObject(layout_, 0, 10, 10, 1);
    const uint16_t rounded = LDCreateObject(layout_, 0, 10, 10, 5);
    uint8_t winding = 9;
    // Unlike the line parameters, which turn 5 into 1, this setter keeps the value itself, cut to
    // one byte: 2 stays 2 and 0x1FF becomes 0xFF.
    ASSERT_EQ(LDSetGraphicWinding(layout_, path, 2), 1);
    ASSERT_EQ(LDGetGraphicWinding(layout_, path, &winding), 1);
    EXPECT_EQ(winding, 2);
    ASSERT_EQ(LDSetGraphicWinding(layout_, path, 0x1FF), 1);
    EXPECT_EQ(Graphic(path).windBeziers, 0xFF) << "the low byte, unchanged";
    EXPECT_EQ(LDSetGraphicWinding(layout_, box, 1), 0);
    EXPECT_EQ(LDGetGraphicWinding(layout_, box, &winding), 0);
    EXPECT_EQ(LDGetGraphicWinding(layout_, path, nullptr), 0);

    // Eight different values, so a swapped or skipped entry can't go unnoticed.
    const double fillets[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    double got[8] = {};
    ASSERT_EQ(LDSetFillets(layout_, box, fillets), 1) << "any kind stores them";
    EXPECT_EQ(std::memcmp(Graphic(box).fillets, fillets, sizeof fillets), 0);
    EXPECT_EQ(LDGetFillets(layout_, box, got), 0) << "only the rounded and clipped rectangles give them";
    ASSERT_EQ(LDSetFillets(layout_, rounded, fillets), 1);
    ASSERT_EQ(LDGetFillets(layout_, rounded, got), 1);
    EXPECT_EQ(std::memcmp(got, fillets, sizeof fillets), 0);
    EXPECT_EQ(LDGetFillets(layout_, rounded, nullptr), 0);
}

TEST_F(DrawAttributesTest, SizeSettersAndMirroring) {
    const uint16_t box = LDCreateObject(layout_, 0, 10, 10, 1);
    Graphic(box).size = {50, 20};
    // A width of zero is raised to 0.0001, so the stored size doesn't become zero.
    ASSERT_TRUE(restrel::SetGraphicWidth(layout_, box, 0.0));
    EXPECT_EQ(Graphic(box).size.x, 0.0001);
    ASSERT_TRUE(restrel::SetGraphicHeight(layout_, box, 40.0));
    EXPECT_EQ(Graphic(box).size.y, 40.0);
    EXPECT_TRUE(Graphic(box).controlPoints.empty());

    const uint16_t path = Path(18);
    GE_RECORD& g = Graphic(path);
    // Path left the size out of step with its points. Rebuilding derives it from them, which gives
    // the width setter a true base to scale from: twice the width moves the second point from 40
    // to 80.
    restrel::RebuildGraphicPath(g, layout_->pSCREENAR);
    const restrel::Point2 size = g.size;
    ASSERT_TRUE(restrel::SetGraphicWidth(layout_, path, 2 * size.x));
    EXPECT_NEAR(g.controlPoints[1].point.x, 2 * 40.0, 1e-9) << "the points follow the new width";
    EXPECT_EQ(g.size.x, 2 * size.x);

    // A copy is needed because g refers to the live record, whose points the mirroring changes in
    // place.
    const restrel::ControlPoints before = g.controlPoints;
    // Both mirror bits start cleared while other bits are set, so the final comparison also shows
    // that toggling leaves the rest of the word alone.
    const uint32_t word = 0x1234 & ~(restrel::kMirroredX | restrel::kMirroredY);
    ASSERT_TRUE(restrel::SetGraphicAttributeWord(layout_, path, word));
    restrel::ToggleMirror(g, true, false, 1.0);
    EXPECT_TRUE(restrel::IsMirroredX(g));
    EXPECT_FALSE(restrel::IsMirroredY(g));
    EXPECT_NE(g.controlPoints, before);
    // A second toggle undoes the first. The attribute word must return exactly, but the points
    // have been through arithmetic and are compared with a tolerance.
    restrel::ToggleMirror(g, true, false, 1.0);
    EXPECT_EQ(g.attributes, word);
    ASSERT_EQ(g.controlPoints.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_NEAR(g.controlPoints[i].point.x, before[i].point.x, 1e-9);
        EXPECT_NEAR(g.controlPoints[i].out.x, before[i].out.x, 1e-9);
        EXPECT_NEAR(g.controlPoints[i].in.x, before[i].in.x, 1e-9);
    }
    // Kind 13 has no mirroring to report and no width to set, so the query answers false and the
    // setter refuses.
    const uint16_t line = LDCreateObject(layout_, 0, 10, 10, 13);
    EXPECT_FALSE(restrel::IsMirroredX(*restrel::LookupObject(*layout_, line)));
    EXPECT_FALSE(restrel::SetGraphicWidth(layout_, line, 5.0));
}

} // namespace
