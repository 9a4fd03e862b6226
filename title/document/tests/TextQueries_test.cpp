// Reading text back through the flat interface over a box chain of DejaVu Sans: hits in the gap
// between lines and below the last, chain and line text into buffers of every size, leadings past the
// line count, the overflow mark, selection boxes into short buffers and line-end flags.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "title/document/model/TextQueries.h"
#include "title/document/rendering/ObjectBounds.h"
#include "title/document/tests/ChainTesting.h"

namespace {

using restrel::Bounds;
using restrel::Point2;
using restrel::TE_RECORD;

class TextQueriesTest : public document_test::ChainTest {
protected:
    // Lines stacked in the box from its top, 10 px of chain leading between them.
    void Stack() {
        chain_->leading = 10;
        restrel::StackLines(*layout_, *chain_);
        for (TE_RECORD* line : chain_->lines)
            for (restrel::CachedBox& box : line->boxes) box.valid = 0;
    }
    static Bounds HitBox(LDLayout layout, TE_RECORD& line) { return line.GetBounds(*layout, 133); }
};

TEST_F(TextQueriesTest, PointsBetweenAndBelowLines) {
    TE_RECORD* a = AddLine(u"abc|", 40);
    TE_RECORD* b = AddLine(u"de", 70);
    Stack();
    const Bounds ba = HitBox(layout_, *a), bb = HitBox(layout_, *b);
    ASSERT_LT(ba.bottom, bb.top) << "the lines leave a gap";
    const double gap = bb.top - ba.bottom;
    struct Case {
        const char* name;
        Point2 point;
        uint16_t line;
        int32_t offset;
    };
    const Case cases[] = {
        {"nearer the first line's corner", {ba.left + 1.0, ba.bottom + gap * 0.25}, a->id, 3},
        {"nearer the second line's corner", {bb.left + 1.0, bb.top - gap * 0.25}, b->id, 0},
        {"below the last line", {bb.left + 5.0, bb.bottom + 30.0}, b->id, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        uint16_t line = 0;
        int32_t offset = -1;
        ASSERT_TRUE(restrel::HitTestChainLines(*layout_, *chain_, k.point, line, offset));
        EXPECT_EQ(line, k.line);
        EXPECT_EQ(offset, k.offset);
        // The same hit through the flat interface: an editing offset on the chain's first line (the
        // first line holds four records), and a chain offset (the first line holds four positions).
        int32_t editing = -1, chainOffset = -1;
        ASSERT_EQ(LDHitTestText(layout_, a->id, &editing, k.point.x, k.point.y), 1);
        EXPECT_EQ(editing, (k.line == b->id ? 4 : 0) + k.offset);
        ASSERT_EQ(LDHitTestChain(layout_, uint32_t(key_), k.point.x, k.point.y, &chainOffset), 1);
        EXPECT_EQ(chainOffset, (k.line == b->id ? 4 : 0) + k.offset);
    }
    int32_t offset = 0;
    EXPECT_EQ(LDHitTestText(layout_, 999, &offset, 0, 0), 0);
    EXPECT_EQ(LDHitTestText(layout_, a->id, nullptr, 0, 0), 0);
}

TEST_F(TextQueriesTest, ChainAndLineTextIntoBuffers) {
    TE_RECORD* a = AddLine(u"ab|", 40);
    AddLine(u"cd", 70);
    struct Case {
        const char* name;
        bool buffer;
        uint32_t capacity;
        int32_t result;
        std::u16string text; // the buffer's first units as written
    };
    const Case cases[] = {
        {"room for all", true, 16, 6, std::u16string(u"ab\ncd\0", 6)},
        {"no buffer: the size needed", false, 0, 6, u""},
        {"a buffer of no room writes nothing", true, 0, 6, u"######"},
        {"exactly the text and its zero", true, 6, 6, std::u16string(u"ab\ncd\0", 6)},
        {"a short buffer ends in a zero", true, 3, 5, std::u16string(u"ab\0###", 6)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::u16string buffer(16, u'#');
        const int32_t got = LDGetChainText(layout_, a->id, k.buffer ? buffer.data() : nullptr, k.capacity);
        EXPECT_EQ(got, k.result);
        if (k.buffer) {
            EXPECT_EQ(buffer.substr(0, 6), k.text);
        }
    }
    std::u16string line(4, u'#');
    EXPECT_EQ(LDGetLineText(layout_, a->id, line.data(), 2), 3);
    EXPECT_EQ(line, u"ab##");
    EXPECT_EQ(LDGetLineText(layout_, a->id, nullptr, 0), 3);
    int32_t end = 0;
    ASSERT_EQ(LDGetTextEnd(layout_, a->id, &end), 1);
    EXPECT_EQ(end, 5); // six records less one
    EXPECT_EQ(LDHasLineMarker(layout_, a->id), 1);
    EXPECT_EQ(LDHasLineMarker(layout_, chain_->lines[1]->id), 0);
}

TEST_F(TextQueriesTest, AttributesLeadingsAndSpans) {
    AddLine(u"ab|", 40);
    AddLine(u"cd", 70);
    double kerning[5] = {};
    int32_t ends[5] = {9, 9, 9, 9, 9};
    // Positions a, b, the hard end, c, d.
    EXPECT_EQ(LDGetCharAttributes(layout_, uint32_t(key_), 0, 5, kerning, nullptr, nullptr, nullptr, ends),
              5);
    EXPECT_EQ(std::vector<int32_t>(ends, ends + 5), (std::vector<int32_t>{0, 0, 1, 0, 0}));
    const double leadings[2] = {3.0, 4.0};
    EXPECT_EQ(LDSetLineLeadings(layout_, uint32_t(key_), 1, 2, leadings), 2);
    EXPECT_EQ(chain_->lines[1]->objectLeading, 0.0);
    EXPECT_EQ(LDSetLineLeadings(layout_, uint32_t(key_), 0, 2, leadings), 2);
    double back[2] = {};
    EXPECT_EQ(LDGetLineLeadings(layout_, uint32_t(key_), 0, 2, back), 2);
    EXPECT_EQ(back[1], 4.0);
    EXPECT_EQ(LDGetLineLeadings(layout_, uint32_t(key_), 0, 2, nullptr), 0);
    EXPECT_EQ(LDGetLineLeadings(layout_, uint32_t(key_) + 9, 0, 2, back), 0);
    int32_t index = -1, count = -1;
    ASSERT_EQ(LDGetLineSpan(layout_, uint32_t(key_), 1, 4, &index, &count), 1);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(count, 2);
}

TEST_F(TextQueriesTest, TheOverflowMarkOfABoxTooSmall) {
    TE_RECORD* a = AddLine(u"one|", 40);
    AddLine(u"two|", 70);
    TE_RECORD* c = AddLine(u"three", 100);
    Stack();
    double point[2] = {};
    chain_->boxCanGrow = 1;
    EXPECT_EQ(LDGetChainOverflowPoint(layout_, a->id, point), 0) << "a growing box";
    chain_->boxCanGrow = 0;
    EXPECT_EQ(LDGetChainOverflowPoint(layout_, a->id, point), 0) << "the text fits";
    // A box whose bottom lies between the second and third baselines.
    const TE_RECORD& b = *chain_->lines[1];
    chain_->sizeY = (b.txBase + c->txBase) / 2.0 - chain_->positionY;
    ASSERT_EQ(LDGetChainOverflowPoint(layout_, a->id, point), 1);
    EXPECT_DOUBLE_EQ(point[0], chain_->positionX + chain_->sizeX);
    EXPECT_DOUBLE_EQ(point[1], b.txBase - 0.25 * restrel::LineHeight(*layout_, b));
}

TEST_F(TextQueriesTest, SelectionBoxesIntoBuffers) {
    TE_RECORD* a = AddLine(u"abc|", 40);
    AddLine(u"de", 70);
    Stack();
    uint32_t count = 0;
    EXPECT_EQ(LDGetSelectionQuads(layout_, a->id, 1, a->id, 6, nullptr, nullptr), 1);
    // From after "a" to after "d" (editing offset 5: the second line's offset 1): b, c and d; a line's
    // end gets no box.
    ASSERT_EQ(LDGetSelectionQuads(layout_, a->id, 1, a->id, 5, nullptr, &count), 1);
    EXPECT_EQ(count, 3u);
    std::vector<double> quads(8 * 3, -1.0);
    uint32_t small = 2;
    EXPECT_EQ(LDGetSelectionQuads(layout_, a->id, 1, a->id, 5, quads.data(), &small), 0);
    EXPECT_EQ(quads[0], -1.0);
    ASSERT_EQ(LDGetSelectionQuads(layout_, a->id, 1, a->id, 5, quads.data(), &count), 1);
    // The first box lies between the caret after "b" (top, then bottom) and the caret before it
    // (bottom, then top).
    const double bx = restrel::LocateCharacter(*layout_, *a, 1).first.x;
    const double cx = restrel::LocateCharacter(*layout_, *a, 2).first.x;
    EXPECT_DOUBLE_EQ(quads[0], cx);
    EXPECT_DOUBLE_EQ(quads[2], cx);
    EXPECT_DOUBLE_EQ(quads[4], bx);
    EXPECT_DOUBLE_EQ(quads[6], bx);
    EXPECT_LT(quads[1], quads[3]) << "top above bottom";

    // The region: b and c merge into one box on the first line, d stands alone on the second; each is
    // widened on both sides.
    struct Region : restrel::SelectionRegionSink {
        void AddPolygon(const Point2* begin, const Point2* end) override {
            polygons.emplace_back(begin, end);
        }
        std::vector<std::vector<Point2>> polygons;
    } region;
    ASSERT_EQ(LDGetSelectionRegion(layout_, a->id, 1, a->id, 5, &region), 1);
    ASSERT_EQ(region.polygons.size(), 2u);
    ASSERT_EQ(region.polygons[0].size(), 4u);
    const double dx = restrel::LocateCharacter(*layout_, *a, 3).first.x;
    EXPECT_NEAR(region.polygons[0][0].x, dx + 2.0, 1e-9) << "after c, a pixel from each caret line out";
    EXPECT_NEAR(region.polygons[0][3].x, bx - 2.0, 1e-9);
    EXPECT_EQ(LDGetSelectionRegion(layout_, a->id, 1, 999, 0, &region), 0);
}

} // namespace

namespace {

TEST_F(TextQueriesTest, TheInsertPointOfABoxChainFollowsItsLineStep) {
    TE_RECORD* a = AddLine(u"one|", 40);
    TE_RECORD* b = AddLine(u"two|", 70);
    TE_RECORD* c = AddLine(u"six", 100);
    Stack();
    // Lines of one face follow each other by one step; the next line would start one step below the last.
    const Point2 ab{b->GetOrigin().x - a->GetOrigin().x, b->GetOrigin().y - a->GetOrigin().y};
    ASSERT_GT(ab.y, 10.0);
    double point[2] = {-1, -1};
    ASSERT_EQ(LDGetChainInsertPoint(layout_, a->id, point), 1);
    EXPECT_NEAR(point[0], c->GetOrigin().x + ab.x, 1e-9);
    EXPECT_NEAR(point[1], c->GetOrigin().y + ab.y, 1e-9);
    double fromLast[2] = {};
    ASSERT_EQ(LDGetChainInsertPoint(layout_, c->id, fromLast), 1) << "any object of the chain";
    EXPECT_EQ(fromLast[0], point[0]);
    EXPECT_EQ(fromLast[1], point[1]);

    const uint16_t plain = LDCreateObject(layout_, 0, 10, 10, 13);
    const uint16_t graphic = LDCreateObject(layout_, 0, 10, 10, 1);
    double untouched[2] = {7, 7};
    EXPECT_EQ(LDGetChainInsertPoint(layout_, plain, untouched), 0) << "a plain text object";
    EXPECT_EQ(LDGetChainInsertPoint(layout_, graphic, untouched), 0);
    EXPECT_EQ(LDGetChainInsertPoint(layout_, 999, untouched), 0);
    EXPECT_EQ(untouched[0], 7);
    EXPECT_EQ(LDGetChainInsertPoint(layout_, a->id, nullptr), 0);
    EXPECT_EQ(LDGetChainInsertPoint(nullptr, a->id, untouched), 0);
}

} // namespace
