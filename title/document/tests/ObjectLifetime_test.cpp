// Objects made, copied, walked and deleted through the flat interface, and graphic primitives changed:
// a layer index past the last, a box chain deleted by any line, a copied logo graphic with a logo entry
// of its own, the stack order of a linked chain and two graphics, and the primitive changes that keep or
// release what the old kind had.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "title/document/model/ChainObjects.h"
#include "title/document/model/GraphicKinds.h"
#include "title/document/model/ObjectLifetime.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/ObjectWalks.h"
#include "title/document/model/References.h"
#include "title/document/model/TextPlacement.h"
#include "title/document/tests/DocumentTesting.h"

namespace {

using restrel::GE_RECORD;
using restrel::GraphicPrimitiveData;

// Drives the flat LD calls on a fresh 720 by 486 layout in each test, then checks the outcome
// through getter calls and by reading the layout's records directly. Objects are named by 16-bit
// ids and chains by 32-bit keys, so tests go from a line's id to its chain with a lookup before
// checking chain state. Several tests keep a chain pointer or a graphic reference across LD calls,
// and so also rely on those records staying at the same address. Plain numbers passed to
// LDCreateObject choose the kind of object, and for graphics the same number is stored as the
// primitive.
class ObjectLifetimeTest : public document_test::StartedModule {
protected:
    void SetUp() override {
        StartedModule::SetUp();
        layout_ = Keep(LDCreateLayoutSized(720, 486, 1.0));
        // A fatal failure here makes gtest skip the test body, so no test runs on a null layout.
        ASSERT_NE(layout_, nullptr);
    }
    // A box chain of three lines (a box of the given width; a new box is 2 wide).
    uint16_t BoxChain(double width = 0.0) {
        const uint16_t id = LDCreateObject(layout_, 0, 20, 30, 100);
        // With the default width the text may wrap into more lines than its line breaks make, so
        // the caller that counts lines there asks for at least three; callers that need exactly
        // three pass 400.
        if (width > 0.0) {
            const int32_t key = LDGetChainKey(layout_, id);
            restrel::ChainProperty properties{};
            // The version is set before the read, because the record is input to the get call as
            // well as output.
            properties.version = restrel::kChainPropertyVersion;
            // Reading first keeps the properties not assigned below at their current values, since
            // the set call is handed the whole record.
            EXPECT_EQ(LDGetChainProperties(layout_, key, &properties), 1);
            properties.Size[0] = width;
            properties.Size[1] = 300.0;
            properties.boxGiven = 1;
            EXPECT_EQ(LDSetChainProperties(layout_, key, &properties), 1);
        }
        restrel::TextCaret caret{id, 0, 0, 0};
        const std::u16string text = u"one\ntwo\nthree";
        // The length is in UTF-16 units, 13 here: 3 + 1 + 3 + 1 + 5. The result is not checked, so
        // tests that depend on the lines check them themselves.
        LDInsertText(layout_, &caret, text.data(), uint32_t(text.size()), 0);
        return id;
    }
    // Callers dereference the result without a test, so the id must be that of a graphic in this
    // layout.
    GE_RECORD* Graphic(uint16_t id) { return restrel::LookupGraphicObject(*layout_, id); }
    // The index is the primitive number: Counter(1) counts rectangles and Counter(12) logo
    // graphics.
    uint32_t Counter(size_t i) const { return layout_->defaults.anonymousIds[i]; }
    LDLayout layout_ = nullptr;
};

// Collects the ids a walk hands over and ends the walk by answering 0. The id is stored before the
// limit is tested, so a limit of 1 stores one id (1 < 1 is false) and a limit of 0 would store one
// too. The ids are not cleared between walks.
struct Recorder : restrel::ObjectIdCallback {
    explicit Recorder(size_t stopAfter = 1000) : stop(stopAfter) {}
    uint8_t Visit(uint16_t id) override {
        ids.push_back(id);
        return ids.size() < stop ? 1 : 0;
    }
    std::vector<uint16_t> ids;
    size_t stop;
};

TEST_F(ObjectLifetimeTest, NoObjectOnALayerPastTheLast) {
    const size_t before = layout_->objects.size();
    // Layers count from 0, so the layer count itself is the first index past the end. A text line
    // (13) and a graphic (1) are both tried, and an id of 0 means nothing was made.
    EXPECT_EQ(LDCreateObject(layout_, LDGetLayerCount(layout_), 10, 10, 13), 0);
    EXPECT_EQ(LDCreateObject(layout_, LDGetLayerCount(layout_), 10, 10, 1), 0);
    // The unchanged size shows that a refused call leaves no half-made object in the map.
    EXPECT_EQ(layout_->objects.size(), before);
}

TEST_F(ObjectLifetimeTest, DeletingAnyLineOfABoxChainDeletesTheChain) {
    const uint16_t first = BoxChain();
    restrel::TextChain* chain = restrel::FindChainOfTextObject(*layout_, first, nullptr);
    ASSERT_NE(chain, nullptr);
    ASSERT_GE(chain->lines.size(), 3u);
    // Key and ids are copied out now because the chain is expected to be gone after the delete;
    // the chain pointer must not be used past that call.
    const int32_t key = chain->key;
    const std::vector<uint16_t> ids = chain->LineIds();
    ASSERT_EQ(LDDeleteObject(layout_, ids[1]), 1);
    for (uint16_t id : ids) EXPECT_EQ(restrel::LookupObject(*layout_, id), nullptr);
    EXPECT_EQ(restrel::FindChainOfObject(*layout_, key), nullptr);
    // An id that has already gone with its chain is refused with 0.
    EXPECT_EQ(LDDeleteObject(layout_, ids[0]), 0);
    // The layout's defaults outlive the lines that held them: a new line can be typed into.
    EXPECT_NE(layout_->tables.textDescriptions.Find(layout_->tables.defaultTextDescription), nullptr);
    const uint16_t typed = LDCreateObject(layout_, 0, 20, 200, 13);
    restrel::TextCaret at{typed, 0, 0, 0};
    EXPECT_EQ(LDInsertText(layout_, &at, u"ab", 2, 0), 1);
    // A free chain of two lines keeps the chain when one goes.
    const uint16_t free = LDCreateObject(layout_, 0, 20, 100, 13);
    restrel::TextChain* freeChain = restrel::FindChainOfTextObject(*layout_, free, nullptr);
    ASSERT_NE(restrel::AddChainLine(*layout_, 0, freeChain->key, 0), 0u);
    ASSERT_EQ(freeChain->lines.size(), 2u);
    // The pointer to the free chain stays usable after this delete because the chain survives with
    // its remaining line.
    ASSERT_EQ(LDDeleteObject(layout_, freeChain->lines[1]->GetId()), 1);
    EXPECT_EQ(freeChain->lines.size(), 1u);
}

// Every line of a chain that goes is reported gone, the line asked for last.
TEST_F(ObjectLifetimeTest, EachLineOfADeletedChainIsReportedGone) {
    const uint16_t first = BoxChain(400.0);
    const std::vector<uint16_t> ids = restrel::FindChainOfTextObject(*layout_, first, nullptr)->LineIds();
    ASSERT_EQ(ids.size(), 3u);
    document_test::CallLog log;
    // The hook pairs a function, cast to an untyped pointer, with the context it writes to, here
    // the local log.
    restrel::HookRecord hook{reinterpret_cast<void*>(&document_test::LogChange), &log};
    LDSetChangeCallbacks(layout_, &hook);
    ASSERT_EQ(LDDeleteObject(layout_, ids[1]), 1);
    // The hook carries the address of a local, so it is detached once the delete has been
    // recorded.
    LDSetChangeCallbacks(layout_, nullptr);
    std::vector<std::string> gone;
    // Keeps the entries that end in "kind 2". The length test comes first because size() - 6 would
    // wrap round on a shorter entry and compare would throw. "change 5 kind 2" has 15 characters
    // and matches from index 9, while "change 5 kind 12" ends in "ind 12" and is passed over.
    for (const std::string& line : log.lines)
        if (line.size() > 7 && line.compare(line.size() - 6, 6, "kind 2") == 0) gone.push_back(line);
    const auto record = [](uint16_t id) { return "change " + std::to_string(id) + " kind 2"; };
    // Comparing whole vectors checks order and number together, so a line reported twice fails as
    // well. With the middle line deleted, the others come in chain order, 0 then 2, and 1 closes
    // the list.
    EXPECT_EQ(gone, (std::vector<std::string>{record(ids[0]), record(ids[2]), record(ids[1])}));
}

// A copied box chain: a new chain at the point with the source chain's settings, every line copied with
// its own fields and characters, one copy of the style the characters shared.
TEST_F(ObjectLifetimeTest, ACopiedChainCopiesEveryLine) {
    const uint16_t first = BoxChain(400.0);
    restrel::TextChain* source = restrel::FindChainOfTextObject(*layout_, first, nullptr);
    // Chain and line fields are given distinct values straight in the records, so the comparisons
    // below test copying and not just two chains with the same starting values.
    source->tabs = {restrel::TabStop{1, 40.0}};
    source->leading = 3.0;
    for (restrel::TE_RECORD* line : source->lines) {
        line->directionCode = 5;
        line->objectLeading = 2.0;
    }
    const double at[2] = {300.0, 200.0};
    const uint16_t copy = LDDuplicateObject(layout_, first, at);
    ASSERT_NE(copy, 0);
    restrel::TextChain* made = restrel::FindChainOfTextObject(*layout_, copy, nullptr);
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made, source);
    EXPECT_EQ(made->positionX, 300.0);
    EXPECT_EQ(made->positionY, 200.0);
    EXPECT_EQ(made->tabs, source->tabs);
    EXPECT_EQ(made->leading, 3.0);
    EXPECT_EQ(made->sizeX, source->sizeX);
    // Equal line counts must hold before the loop, which indexes both chains with the same i.
    ASSERT_EQ(made->lines.size(), source->lines.size());
    const uint32_t style = source->lines[0]->characters[0].style;
    // One style is taken from the first copied character and each other character is held against
    // it, so a separate copy per line or per character would fail.
    const uint32_t copied = made->lines[0]->characters[0].style;
    EXPECT_NE(copied, style) << "a style that is not shared is duplicated";
    for (size_t i = 0; i < made->lines.size(); ++i) {
        const restrel::TE_RECORD& from = *source->lines[i];
        const restrel::TE_RECORD& to = *made->lines[i];
        EXPECT_EQ(to.directionCode, 5);
        EXPECT_EQ(to.objectLeading, 2.0);
        ASSERT_EQ(to.characters.size(), from.characters.size()) << i;
        for (size_t k = 0; k < to.characters.size(); ++k) {
            EXPECT_EQ(to.characters[k].code, from.characters[k].code);
            EXPECT_EQ(to.characters[k].style, copied) << "one copy serves every character";
        }
    }
}

// A copied path text is a path text with the same points and text, standing at the point given.
TEST_F(ObjectLifetimeTest, ACopiedPathTextStandsAtThePoint) {
    const uint16_t path = LDCreateObject(layout_, 0, 50, 60, 14);
    restrel::TextCaret caret{path, 0, 0, 0};
    ASSERT_EQ(LDInsertText(layout_, &caret, u"wave", 4, 0), 1);
    const double at[2] = {200.0, 150.0};
    const uint16_t copy = LDDuplicateObject(layout_, path, at);
    ASSERT_NE(copy, 0);
    const restrel::TE_RECORD& from = *restrel::LookupTextObject(*layout_, path);
    const restrel::TE_RECORD& to = *restrel::LookupTextObject(*layout_, copy);
    EXPECT_EQ(to.enclosingType, uint32_t(restrel::kSplineText));
    // The points match unchanged although the source was made at (50, 60) and the copy stands at
    // (200, 150), because they are kept relative to the text's origin.
    EXPECT_EQ(to.controlPoints, from.controlPoints);
    EXPECT_EQ(to.size, from.size);
    EXPECT_EQ(to.GetOrigin(), (restrel::Point2{200.0, 150.0}));
    ASSERT_EQ(to.characters.size(), from.characters.size());
    for (size_t k = 0; k < to.characters.size(); ++k)
        EXPECT_EQ(to.characters[k].code, from.characters[k].code);
}

TEST_F(ObjectLifetimeTest, ACopiedLogoGraphicShowsALogoOfItsOwn) {
    const uint16_t logo = LDCreateObject(layout_, 0, 40, 50, 12);
    ASSERT_NE(logo, 0);
    const uint32_t shown = LDGetGraphicLogo(layout_, logo);
    ASSERT_NE(shown, 0u);
    // Two marks are set: the alpha scale lives in the logo entry and the rotation in the graphic's
    // own record, so the checks below show that both records were copied.
    restrel::FindLogo(layout_, shown)->alphaScale = 0.5;
    Graphic(logo)->rotation = 12.0;
    const double at[2] = {200.0, 150.0};
    const uint16_t copy = LDDuplicateObject(layout_, logo, at);
    ASSERT_NE(copy, 0);
    EXPECT_NE(copy, logo);
    const uint32_t copied = LDGetGraphicLogo(layout_, copy);
    EXPECT_NE(copied, 0u);
    // A shared entry would be a hazard: changing a logo graphic to another primitive removes its
    // logo entry, as PrimitiveChanges shows, and the other graphic would be left pointing at
    // nothing.
    EXPECT_NE(copied, shown);
    EXPECT_EQ(restrel::FindLogo(layout_, copied)->alphaScale, 0.5);
    EXPECT_EQ(Graphic(copy)->primitive, 12u);
    EXPECT_EQ(Graphic(copy)->rotation, 12.0);
    EXPECT_EQ(Graphic(copy)->cursor, (restrel::Point2{200.0, 150.0}));
    EXPECT_NE(Graphic(copy)->anonymousID, Graphic(logo)->anonymousID);
}

TEST_F(ObjectLifetimeTest, TheStackOrderGivesALinkedChainOnce) {
    const uint16_t first = BoxChain();
    const uint16_t a = LDCreateObject(layout_, 0, 10, 10, 1), b = LDCreateObject(layout_, 0, 60, 10, 2);
    Recorder all;
    ASSERT_EQ(LDForEachObjectInStackOrder(layout_, 0, &all), 1);
    // The chain has several lines but appears once, by its first line, followed by the graphics in
    // the order they were made.
    EXPECT_EQ(all.ids, (std::vector<uint16_t>{first, a, b}));
    Recorder once(1);
    // The call still answers 1 when the visitor stops it early, so the result does not tell
    // whether the walk was complete.
    ASSERT_EQ(LDForEachObjectInStackOrder(layout_, 0, &once), 1);
    EXPECT_EQ(once.ids.size(), 1u);
    EXPECT_EQ(LDForEachObjectInStackOrder(layout_, 7, &all), 0);
    uint16_t next = 0;
    EXPECT_EQ(LDGetNextObjectInLayer(layout_, b, &next), 0) << "the last graphic";
    // The two ends differ: stepping on from the last object answers 0, but stepping back from the
    // first answers 1 with the same id. A backward loop has to stop when the id no longer changes.
    ASSERT_EQ(LDGetPreviousObjectInLayer(layout_, first, &next), 1);
    EXPECT_EQ(next, first) << "the first object is its own previous one";
    ASSERT_EQ(LDGetNextObjectInLayer(layout_, first, &next), 1);
    // The step goes from the chain's first line straight to the graphic, past the chain's other
    // lines.
    EXPECT_EQ(next, a);
    EXPECT_EQ(LDGetLayerFirstObject(layout_, 0), first);
}

TEST_F(ObjectLifetimeTest, PrimitiveChanges) {
    const uint16_t id = LDCreateObject(layout_, 0, 10, 10, 12);
    // The reference is used through all the changes below, which alter the record in place under
    // the same id.
    GE_RECORD& g = *Graphic(id);
    const uint32_t anonymous = g.anonymousID;
    const uint32_t logo = g.logo;
    // The last field is the primitive asked for. Asking for the one the graphic already has must
    // neither take a new anonymous id nor replace the logo.
    GraphicPrimitiveData same{12, 1, 12};
    ASSERT_EQ(LDSetGraphicPrimitive(layout_, id, &same), 1);
    EXPECT_EQ(g.anonymousID, anonymous);
    EXPECT_EQ(g.logo, logo);

    // 12 to 1: the logo goes; the anonymous id moves to the rectangle's counter.
    GraphicPrimitiveData rectangle{12, 1, 1};
    // Read before the change, because the call advances this counter and gives the graphic the
    // next number.
    const uint32_t rectangles = Counter(1);
    ASSERT_EQ(LDSetGraphicPrimitive(layout_, id, &rectangle), 1);
    EXPECT_EQ(g.logo, 0u);
    EXPECT_EQ(restrel::FindLogo(layout_, logo), nullptr);
    EXPECT_EQ(g.anonymousID, rectangles + 1);
    // The graphic held the latest number of its old kind, and that number is given back: had it
    // been 1, the counter would return to 0.
    EXPECT_EQ(Counter(12), anonymous - 1);

    // 16 to 17 keeps points and line parameters.
    GraphicPrimitiveData open{12, 1, 16}, closed{12, 1, 17};
    ASSERT_EQ(LDSetGraphicPrimitive(layout_, id, &open), 1);
    g.lineWidth = 9.0;
    g.joinType = 3;
    // Where the points stand in the layout: the outline's rebuild may move them against the origin.
    auto placed = [&g] {
        std::vector<restrel::Point2> at;
        for (const restrel::ControlPoint& p : g.controlPoints)
            at.push_back({g.cursor.x + p.point.x, g.cursor.y + p.point.y});
        return at;
    };
    const std::vector<restrel::Point2> points = placed();
    // Without this check an empty list would let the comparison loop pass having compared nothing.
    ASSERT_FALSE(points.empty());
    ASSERT_EQ(LDSetGraphicPrimitive(layout_, id, &closed), 1);
    EXPECT_EQ(g.lineWidth, 9.0);
    EXPECT_EQ(g.joinType, 3);
    const std::vector<restrel::Point2> after = placed();
    ASSERT_EQ(after.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(after[i].x, points[i].x, 1e-9);
        EXPECT_NEAR(after[i].y, points[i].y, 1e-9);
    }

    // 5 to 6 keeps fillets.
    GraphicPrimitiveData round{12, 1, 5}, clipped{12, 1, 6};
    ASSERT_EQ(LDSetGraphicPrimitive(layout_, id, &round), 1);
    EXPECT_EQ(g.fillets[0], 37.5);
    // Replacing the starting value with 4.0 tells a kept fillet from one that the change to 6 set
    // afresh.
    g.fillets[0] = 4.0;
    ASSERT_EQ(LDSetGraphicPrimitive(layout_, id, &clipped), 1);
    EXPECT_EQ(g.fillets[0], 4.0);
    EXPECT_TRUE(g.controlPoints.empty());
    // A style the layout lacks is refused but the call answers true.
    const uint32_t style = g.style;
    // Since the answer is 1 either way, a caller has to read the style back to learn whether it
    // was taken; an unknown logo, by contrast, answers 0.
    EXPECT_EQ(LDSetGraphicStyle(layout_, id, 987654), 1);
    EXPECT_EQ(g.style, style);
    EXPECT_EQ(LDSetGraphicLogo(layout_, id, 987654), 0);
}

} // namespace

namespace {

TEST_F(ObjectLifetimeTest, ABoxChainKeepsWrappingAndTakesItsBox) {
    const uint16_t id = LDCreateObject(layout_, 0, 20, 30, 100);
    const int32_t key = LDGetChainKey(layout_, id);
    restrel::ChainProperty p{};
    p.version = restrel::kChainPropertyVersion;
    ASSERT_EQ(LDGetChainProperties(layout_, key, &p), 1);
    EXPECT_EQ(p.wordWrap, 1);
    p.wordWrap = 0;
    p.Position[0] = 50.0;
    p.Position[1] = 60.0;
    p.Size[0] = 300.0;
    p.Size[1] = 120.0;
    p.boxGiven = 1;
    ASSERT_EQ(LDSetChainProperties(layout_, key, &p), 1);
    // A second, zeroed record is read into, so the values checked come from the layout and not
    // from the request.
    restrel::ChainProperty back{};
    back.version = restrel::kChainPropertyVersion;
    ASSERT_EQ(LDGetChainProperties(layout_, key, &back), 1);
    // The request asked for 0. Only that field is overridden; the position and size sent in the
    // same record are taken.
    EXPECT_EQ(back.wordWrap, 1) << "a box chain always wraps";
    EXPECT_EQ(back.Position[0], 50.0);
    EXPECT_EQ(back.Position[1], 60.0);
    EXPECT_EQ(back.Size[0], 300.0);
    EXPECT_EQ(back.Size[1], 120.0);
    EXPECT_EQ(back.lockedLinesX, 1);
    EXPECT_EQ(LDSetChainProperties(layout_, key + 9, &p), 0);
}

} // namespace

namespace {

TEST_F(ObjectLifetimeTest, TheOutlineOfAPathGraphic) {
    const uint16_t path = LDCreateObject(layout_, 0, 100, 80, 17);
    GE_RECORD& g = *Graphic(path);
    g.controlPoints = {restrel::ControlPoint{{0, 0}, {}, {}, 0}, restrel::ControlPoint{{40, 0}, {}, {}, 0},
                       restrel::ControlPoint{{40, 30}, {}, {}, 0}};
    uint32_t count = 0;
    // The first call passes no buffer and only asks for the number of points; the second fills x,
    // y pairs, hence two doubles for each point.
    ASSERT_EQ(LDGetPathOutlinePoints(layout_, path, 1.0, 1.0, 4.0, nullptr, &count), 1);
    ASSERT_GT(count, 3u);
    std::vector<double> points(2 * count, -1.0);
    ASSERT_EQ(LDGetPathOutlinePoints(layout_, path, 1.0, 1.0, 4.0, points.data(), &count), 1);
    // The stroke reaches at most half the line width past the points, which stand at the graphic's
    // origin.
    double left = 1e9, right = -1e9;
    for (size_t i = 0; i < count; ++i) {
        // Outline points come in layout coordinates, so the origin is subtracted before comparing
        // with the control points. With a width of 4 the stroke adds 2 on each side, and x must
        // stay within -2 to 42.
        left = std::min(left, points[2 * i] - g.cursor.x);
        right = std::max(right, points[2 * i] - g.cursor.x);
    }
    EXPECT_LE(left, 0.0);
    EXPECT_GE(left, -2.0 - 1e-9);
    EXPECT_GE(right, 40.0);
    EXPECT_LE(right, 42.0 + 1e-9);
    const uint16_t box = LDCreateObject(layout_, 0, 10, 10, 1);
    EXPECT_EQ(LDGetPathOutlinePoints(layout_, box, 1.0, 1.0, 4.0, nullptr, &count), 0)
        << "no path of its own";
    // A refused request also clears the count, which still held the path's number of points.
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(LDGetPathOutlinePoints(layout_, path, 0.0, 1.0, 4.0, nullptr, &count), 0);
}

} // namespace

namespace {

// A quarter-circle-like curve from (0, 0) to (40, 40), its handles pulled out along the axes.
uint16_t CurvedPath(LDLayout layout, GE_RECORD** graphic) {
    const uint16_t path = LDCreateObject(layout, 0, 100, 80, 16);
    GE_RECORD& g = *restrel::LookupGraphicObject(*layout, path);
    // Handles are offsets from their own point, the second field towards the previous point and
    // the third towards the next. The curve's inner control points are therefore (22, 0) and (40,
    // 40 - 22) = (40, 18). A length of 22 is about 0.55 of the radius 40, the usual value for a
    // quarter circle.
    g.controlPoints = {restrel::ControlPoint{{0, 0}, {}, {22, 0}, 0},
                       restrel::ControlPoint{{40, 40}, {0, -22}, {}, 0}};
    *graphic = &g;
    return path;
}

TEST_F(ObjectLifetimeTest, APathFlattenedAtAFlatness) {
    GE_RECORD* g = nullptr;
    const uint16_t path = CurvedPath(layout_, &g);
    const auto count = [&](double fx, double fy, double flatness) {
        uint32_t n = 0;
        // A refusal turns into 0 points, which the check for at least two below then catches.
        return LDFindNearestPathPoint(layout_, path, fx, fy, flatness, nullptr, &n) == 1 ? n : 0u;
    };
    const uint32_t coarse = count(1, 1, 1.6), fine = count(1, 1, 0.05);
    ASSERT_GE(coarse, 2u);
    EXPECT_GT(fine, coarse) << "a smaller flatness gives more points";
    // With factors of 20, a flatness of 1.6 is 1.6 / 20 = 0.08 in layout units, so the curve needs
    // more points than at factor 1.
    EXPECT_GT(count(20, 20, 1.6), coarse) << "the flatness is measured after the factors";

    // On entry n is the room in points, not doubles; on return it is the number of points in the
    // polyline.
    uint32_t n = fine;
    std::vector<double> points(2 * n, -1.0);
    ASSERT_EQ(LDFindNearestPathPoint(layout_, path, 1, 1, 0.05, points.data(), &n), 1);
    ASSERT_EQ(n, fine);
    // The polyline runs from the first control point to the last, in layout units.
    double first[2] = {}, last[2] = {};
    // This call gives layout coordinates, unlike the stored points, which are relative to the
    // origin, so the results compare directly with the polyline.
    ASSERT_EQ(LDGetControlPoint(layout_, path, 0, first, nullptr, nullptr), 1);
    ASSERT_EQ(LDGetControlPoint(layout_, path, 1, last, nullptr, nullptr), 1);
    EXPECT_NEAR(points[0], first[0], 1e-6);
    EXPECT_NEAR(points[1], first[1], 1e-6);
    EXPECT_NEAR(points[2 * (n - 1)], last[0], 1e-6);
    EXPECT_NEAR(points[2 * (n - 1) + 1], last[1], 1e-6);
    // Every point lies within the box the curve's four control points span.
    for (uint32_t i = 0; i < n; ++i) {
        EXPECT_GE(points[2 * i], first[0] - 1e-6);
        EXPECT_LE(points[2 * i], last[0] + 1e-6);
        EXPECT_GE(points[2 * i + 1], first[1] - 1e-6);
        EXPECT_LE(points[2 * i + 1], last[1] + 1e-6);
    }
}

TEST_F(ObjectLifetimeTest, APathFlattenedRefusesBadRequests) {
    GE_RECORD* g = nullptr;
    const uint16_t path = CurvedPath(layout_, &g);
    uint32_t n = 0;
    ASSERT_EQ(LDFindNearestPathPoint(layout_, path, 1, 1, 1.6, nullptr, &n), 1);
    std::vector<double> points(2 * n, -1.0);
    // The buffer has space for all n points; only the stated room is one short, so the refusal
    // must come from the count passed in.
    uint32_t room = n - 1;
    EXPECT_EQ(LDFindNearestPathPoint(layout_, path, 1, 1, 1.6, points.data(), &room), 0) << "too little room";
    // The buffer was filled with -1.0, so an untouched first value shows that the refusal came
    // before writing began.
    EXPECT_EQ(points[0], -1.0) << "nothing written";
    EXPECT_EQ(LDFindNearestPathPoint(layout_, path, 1, 1, 1.6, points.data(), nullptr), 0) << "room unknown";
    EXPECT_EQ(LDFindNearestPathPoint(layout_, path, 1, 1, 1.6, nullptr, nullptr), 0);
    EXPECT_EQ(LDFindNearestPathPoint(nullptr, path, 1, 1, 1.6, nullptr, &n), 0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN fails every ordered comparison and infinity is greater than 0, so a plain test for
    // values at or below 0 would let both through; they need a check for finite values.
    for (const double bad : {0.0, -1.0, nan, std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(LDFindNearestPathPoint(layout_, path, bad, 1, 1.6, nullptr, &n), 0) << bad;
        EXPECT_EQ(LDFindNearestPathPoint(layout_, path, 1, 1, bad, nullptr, &n), 0) << bad;
    }
    // Cuts the path down in place, so the checks that need a usable curve have to come before this
    // line.
    g->controlPoints.resize(1);
    EXPECT_EQ(LDFindNearestPathPoint(layout_, path, 1, 1, 1.6, nullptr, &n), 0) << "one control point";
    const uint16_t box = LDCreateObject(layout_, 0, 10, 10, 1);
    EXPECT_EQ(LDFindNearestPathPoint(layout_, box, 1, 1, 1.6, nullptr, &n), 0) << "no path of its own";
}

} // namespace
