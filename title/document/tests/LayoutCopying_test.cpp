// Copying between layouts: lines sharing a style share one carried-over style, a text range copied with
// its ends either way round, a pasted style equal to the one at the insertion point reused, graphics
// with their logo files and groups, chains brought up to date, and grouped objects given unlinked
// copies of their resources.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "title/document/model/ChainObjects.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/References.h"
#include "title/document/tests/DocumentTesting.h"

namespace {

// Gives each test an empty source and an empty destination of the same size and with the same
// chain defaults. Differences seen after a copy therefore come from the copy and not from the
// set-up.
class LayoutCopyingTest : public document_test::StartedModule {
protected:
    void SetUp() override {
        StartedModule::SetUp();
        source_ = Keep(LDCreateLayoutSized(720, 486, 1.0));
        destination_ = Keep(LDCreateLayoutSized(720, 486, 1.0));
        ASSERT_NE(source_, nullptr);
        ASSERT_NE(destination_, nullptr);
        // Free lines that do not wrap: one line per chain.
        for (LDLayout layout : {source_, destination_}) {
            // The row is read first and written back with wordWrap as its one change, so the other
            // defaults keep their values. The version is filled in before the read.
            restrel::TextChainDefaults row{};
            row.version = 1;
            LDGetChainDefaults(layout, 0, &row);
            row.wordWrap = 0;
            LDSetChainDefaults(layout, 0, &row);
        }
    }
    // Creates a line and types the text at offset 0. A failed insertion is reported but the id is
    // still returned, so the test goes on.
    static uint16_t Line(LDLayout layout, double x, double y, const std::u16string& text) {
        const uint16_t id = LDCreateObject(layout, 0, x, y, 13);
        restrel::TextCaret caret{id, 0, 0, 0};
        EXPECT_EQ(LDInsertText(layout, &caret, text.data(), uint32_t(text.size()), 0), 1);
        return id;
    }
    // The buffer is zeroed and the result ends at the first zero, so a call that writes nothing
    // gives an empty string. Test texts have to stay well below 256 units.
    static std::u16string Text(LDLayout layout, uint32_t id) {
        char16_t buffer[256] = {};
        LDGetChainText(layout, id, buffer, 256);
        return buffer;
    }
    // The styles the line's records hold, with how many records hold each.
    static std::map<uint32_t, uint32_t> StylesOf(LDLayout layout, uint32_t id) {
        // The id must name a text line of this layout, as the lookup result is used without a null
        // check.
        std::map<uint32_t, uint32_t> held;
        for (const restrel::TextCharacter& c : restrel::LookupTextObject(*layout, id)->characters)
            ++held[c.style];
        return held;
    }
    // A style that is not in the table counts as having 0 uses, so a deleted style and an unused
    // one look the same here.
    static uint32_t ContentUses(LDLayout layout, uint32_t style) {
        const restrel::StyleRecord* record = layout->tables.styles.Find(style);
        return record ? record->contentUses : 0;
    }
    static size_t StyleCount(LDLayout layout) { return layout->tables.styles.entries.size(); }
    LDLayout source_ = nullptr;
    LDLayout destination_ = nullptr;
};

// Collects what a copy reports, in the order of the calls. Take is static so that it can be passed
// as a plain function pointer; the object itself travels through the data argument and must live
// until the copy returns.
struct Copied {
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    static void Take(uint32_t source, uint32_t copy, void* data) {
        static_cast<Copied*>(data)->pairs.emplace_back(source, copy);
    }
};

TEST_F(LayoutCopyingTest, LinesSharingAStyleShareOneCarriedOverStyle) {
    // No object 999 exists in the source. It stands last in the list to show that an unknown id
    // still gets its own report.
    const uint16_t ids[3] = {Line(source_, 50, 100, u"one"), Line(source_, 50, 200, u"two"), 999};
    Copied copied;
    LDCopyObjectsFrom(destination_, 0, source_, ids, ids + 3, 0, &Copied::Take, &copied);
    ASSERT_EQ(copied.pairs.size(), 3u);
    EXPECT_EQ(copied.pairs[2], (std::pair<uint32_t, uint32_t>{999, 0})) << "nothing to copy is reported as 0";
    const uint32_t a = copied.pairs[0].second, b = copied.pairs[1].second;
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_EQ(a, ids[0]) << "a source id free in the destination is kept";
    EXPECT_EQ(Text(destination_, a), u"one");
    EXPECT_EQ(Text(destination_, b), u"two");
    const auto first = StylesOf(destination_, a), second = StylesOf(destination_, b);
    // One entry in the map means that all records of the line hold the same style.
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    const uint32_t style = first.begin()->first;
    EXPECT_EQ(second.begin()->first, style) << "one destination style for the shared source style";
    // The expected use count is summed from the records of both lines instead of being written as
    // a number, so it holds however many records a line keeps besides its visible characters.
    EXPECT_EQ(ContentUses(destination_, style), first.begin()->second + second.begin()->second)
        << "one use per record that holds it";
    double x = 0, y = 0, sx = 0, sy = 0;
    ASSERT_EQ(LDGetObjectX(destination_, b, &x), 1);
    ASSERT_EQ(LDGetObjectY(destination_, b, &y), 1);
    ASSERT_EQ(LDGetObjectX(source_, ids[1], &sx), 1);
    ASSERT_EQ(LDGetObjectY(source_, ids[1], &sy), 1);
    // Positions are compared exactly: between two layouts of the same size the copy must not move
    // a line even by a rounding error.
    EXPECT_EQ(x, sx);
    EXPECT_EQ(y, sy);

    // Refused: a layer the destination does not have, or no source.
    const size_t before = destination_->objects.size();
    // Layers count from 0, so the layer count itself is the first index that does not exist.
    LDCopyObjectsFrom(destination_, LDGetLayerCount(destination_), source_, ids, ids + 2, 0, nullptr,
                      nullptr);
    LDCopyObjectsFrom(destination_, 0, nullptr, ids, ids + 2, 0, nullptr, nullptr);
    EXPECT_EQ(destination_->objects.size(), before);
}

TEST_F(LayoutCopyingTest, TextRangeEitherWayRoundAndTheInsertionStyleReused) {
    const uint16_t from = Line(source_, 50, 100, u"hello world");
    const uint16_t into = Line(destination_, 50, 100, u"[]");
    const uint16_t other = Line(destination_, 50, 200, u"[]");
    // Both counts are taken after the destination lines exist, so any growth would come from the
    // pastes alone.
    const size_t styles = StyleCount(destination_);
    const size_t descriptions = destination_->tables.textDescriptions.entries.size();
    uint16_t startId = 0, endId = 0;
    int32_t startOffset = -1, endOffset = -1;
    // Offsets 6 to 11 of "hello world" cover "world". Pasted at offset 1 of "[]" it gives
    // "[world]", and the reported range runs from 1 to 1 + 5 = 6.
    ASSERT_EQ(LDCopyTextRangeFrom(destination_, into, 1, source_, from, 6, from, 11, &startId, &startOffset,
                                  &endId, &endOffset),
              1);
    EXPECT_EQ(Text(destination_, into), u"[world]");
    EXPECT_EQ(startId, into);
    EXPECT_EQ(startOffset, 1);
    EXPECT_EQ(endOffset, 6);
    // The same range with its ends swapped must paste the same text, not a reversed or empty one.
    // The four result addresses may be null.
    ASSERT_EQ(LDCopyTextRangeFrom(destination_, other, 1, source_, from, 11, from, 6, nullptr, nullptr,
                                  nullptr, nullptr),
              1);
    EXPECT_EQ(Text(destination_, other), u"[world]");
    // Both layouts' lines take their default look: the pasted style equals the one at the insertion
    // point, which is reused.
    EXPECT_EQ(StyleCount(destination_), styles);
    // The brackets and the pasted word hold a single style between them.
    EXPECT_EQ(StylesOf(destination_, into).size(), 1u);
    EXPECT_EQ(destination_->tables.textDescriptions.entries.size(), descriptions)
        << "and so is its description";

    // An unknown line is refused with 0, first as the insertion point and then as the end of the
    // source range.
    EXPECT_EQ(LDCopyTextRangeFrom(destination_, 999, 0, source_, from, 0, from, 2, nullptr, nullptr, nullptr,
                                  nullptr),
              0);
    EXPECT_EQ(LDCopyTextRangeFrom(destination_, into, 0, source_, from, 0, 999, 2, nullptr, nullptr, nullptr,
                                  nullptr),
              0);
}

TEST_F(LayoutCopyingTest, ABoxChainsFirstLineBringsItsChain) {
    const uint16_t first = LDCreateObject(source_, 0, 40, 60, 100);
    restrel::TextCaret caret{first, 0, 0, 0};
    const std::u16string text = u"one\ntwo\nthree";
    ASSERT_EQ(LDInsertText(source_, &caret, text.data(), uint32_t(text.size()), 0), 1);
    const restrel::TextChain* from = restrel::FindChainOfTextObject(*source_, first, nullptr);
    ASSERT_NE(from, nullptr);
    // Three parts separated by newlines need at least three lines. The copy is compared with the
    // count actually found, so the test does not depend on how the box breaks its lines.
    ASSERT_GE(from->lines.size(), 3u);
    // The first line's id alone is passed, yet the whole chain has to arrive and be reported as
    // one pair.
    const uint16_t ids[1] = {first};
    Copied copied;
    LDCopyObjectsFrom(destination_, 0, source_, ids, ids + 1, 0, &Copied::Take, &copied);
    ASSERT_EQ(copied.pairs.size(), 1u);
    const uint32_t made = copied.pairs[0].second;
    const restrel::TextChain* chain = restrel::FindChainOfTextObject(*destination_, made, nullptr);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->lines.size(), from->lines.size());
    // The id reported for the copy is that of the new chain's first line, which makes it usable
    // for further chain lookups.
    EXPECT_EQ(chain->lines.front()->GetId(), made);
    EXPECT_EQ(Text(destination_, made), text);
    EXPECT_EQ(chain->positionX, from->positionX);
    EXPECT_EQ(chain->positionY, from->positionY);
    EXPECT_EQ(chain->sizeX, from->sizeX);
    // The copied chain needs a group of its own in the destination, and every one of its lines
    // must belong to it.
    const uint32_t group = LDGetObjectGroup(destination_, made);
    ASSERT_NE(group, 0u);
    for (const restrel::TE_RECORD* line : chain->lines) EXPECT_EQ(line->GetGroup(), group);
}

TEST_F(LayoutCopyingTest, GraphicsKeepTheirLogoFileAndTheirGroups) {
    // Built from the bottom up, because each step needs the id of the one before: the file
    // reference goes into the logo, and the logo goes onto the graphic.
    const uint32_t file = restrel::AddFileReference(source_, u"/images/mark.png", restrel::kLogoFile);
    ASSERT_NE(file, 0u);
    const uint32_t logo = LDCreateLogo(source_);
    restrel::LogoData record{2, 0, file, 0, 0.5, 1.0, 1.0};
    ASSERT_EQ(LDSetLogo(source_, logo, &record), 1);
    const uint16_t mark = LDCreateObject(source_, 0, 30, 40, 12);
    ASSERT_EQ(LDSetGraphicLogo(source_, mark, logo), 1);
    const uint16_t box = LDCreateObject(source_, 0, 200, 150, 1);
    // The graphic already has a group from its creation; the box joins that one, so both objects
    // share the properties set below.
    const uint32_t group = LDGetObjectGroup(source_, mark);
    ASSERT_EQ(LDAddObjectToGroup(source_, group, box), 1);
    restrel::GroupPropertiesData properties{2, 1, 0.25};
    ASSERT_EQ(LDSetGroupProperties(source_, group, &properties), 1);

    // Take the source ids in the destination first: the copies get new ones.
    LDCreateObject(destination_, 0, 0, 0, 1);
    LDCreateObject(destination_, 0, 0, 0, 1);
    const uint16_t ids[2] = {mark, box};
    Copied copied;
    LDCopyObjectsFrom(destination_, 0, source_, ids, ids + 2, 0, &Copied::Take, &copied);
    ASSERT_EQ(copied.pairs.size(), 2u);
    const uint32_t newMark = copied.pairs[0].second, newBox = copied.pairs[1].second;
    const restrel::GE_RECORD* g = restrel::LookupGraphicObject(*destination_, newMark);
    ASSERT_NE(g, nullptr);
    // The logo id on the copy belongs to the destination's own tables, so it and its file
    // reference are resolved there. An id carried over unchanged from the source could be missing
    // or name something else.
    const restrel::LogoRecord* carried = restrel::FindLogo(destination_, g->logo);
    ASSERT_NE(carried, nullptr);
    EXPECT_EQ(carried->alphaScale, 0.5);
    restrel::FileReferenceData path{};
    path.version = 1;
    ASSERT_EQ(restrel::GetFileReference(destination_, carried->fileReference, restrel::kLogoFile, &path), 1);
    EXPECT_EQ(std::u16string(path.fileString), u"/images/mark.png");
    double x = 0, y = 0;
    LDGetObjectX(destination_, newBox, &x);
    LDGetObjectY(destination_, newBox, &y);
    EXPECT_EQ(x, 200.0);
    EXPECT_EQ(y, 150.0);
    const uint32_t made = LDGetObjectGroup(destination_, newMark);
    ASSERT_NE(made, 0u);
    EXPECT_EQ(LDGetObjectGroup(destination_, newBox), made) << "the members of one group stay together";
    // Both values start at zero, so the 1 and the 0.25 checked below can only come from the call.
    restrel::GroupPropertiesData read{2, 0, 0.0};
    ASSERT_EQ(LDGetGroupProperties(destination_, made, &read), 1);
    EXPECT_EQ(read.punchThru, 1u);
    EXPECT_EQ(read.opacity, 0.25);
}

TEST_F(LayoutCopyingTest, UpdatingPairsNearestChains) {
    // The far line is created first on purpose. The source line at 52, 101 lies 2 across and 1
    // down from the near line but 348 and 299 away from this one, so pairing by order would
    // overwrite the wrong text.
    const uint16_t lonely = Line(destination_, 400, 400, u"stays");
    const uint16_t near = Line(destination_, 50, 100, u"old");
    Line(source_, 52, 101, u"new text");
    const size_t before = destination_->objects.size();
    LDUpdateLayoutFrom(destination_, source_, 0);
    EXPECT_EQ(Text(destination_, near), u"new text") << "paired with the nearest chain, not the first";
    EXPECT_EQ(Text(destination_, lonely), u"stays");
    EXPECT_EQ(destination_->objects.size(), before) << "without flags unpaired chains stay as they are";
    // The source is unchanged, so the near line is paired again and keeps its text, while the far
    // line has no partner and goes.
    LDUpdateLayoutFrom(destination_, source_, 2);
    EXPECT_EQ(restrel::LookupObject(*destination_, lonely), nullptr) << "flag 2 deletes the unpaired";
    EXPECT_EQ(Text(destination_, near), u"new text");

    // Now the source has two chains and the destination one. "new text" takes the near line, which
    // leaves "extra" without a partner.
    Line(source_, 600, 50, u"extra");
    LDUpdateLayoutFrom(destination_, source_, 1);
    std::vector<std::u16string> texts;
    // Graphics are skipped by the cast, and the checks below use a count and a search, so the
    // order of the object map does not matter.
    for (const auto& [id, object] : destination_->objects)
        if (dynamic_cast<restrel::TE_RECORD*>(object.get())) texts.push_back(Text(destination_, id));
    EXPECT_EQ(texts.size(), 2u);
    EXPECT_NE(std::find(texts.begin(), texts.end(), u"extra"), texts.end()) << "flag 1 copies the unpaired";
}

TEST_F(LayoutCopyingTest, GroupedObjectsGetUnlinkedCopies) {
    const uint16_t a = Line(destination_, 50, 100, u"ab");
    const uint16_t b = Line(destination_, 50, 200, u"cd");
    const uint16_t box = LDCreateObject(destination_, 0, 10, 10, 1);
    const uint32_t shared = StylesOf(destination_, a).begin()->first;
    // The test rests on both lines starting with one common style; without it, the check for a
    // single duplicate would prove nothing.
    ASSERT_EQ(StylesOf(destination_, b).begin()->first, shared);
    const uint32_t usesBefore = ContentUses(destination_, shared);
    const uint32_t boxStyle = restrel::LookupGraphicObject(*destination_, box)->style;
    const uint32_t description = restrel::LookupTextObject(*destination_, a)->characters[0].textDescription;
    // The test adds no object to a group itself: the lines and the box are affected just as they
    // were created.
    LDUnlinkGroupedResources(destination_);
    const uint32_t newDescription =
        restrel::LookupTextObject(*destination_, a)->characters[0].textDescription;
    EXPECT_NE(newDescription, description);
    // Both lines move to the same new description, so a shared description is duplicated once and
    // not per line.
    EXPECT_EQ(restrel::LookupTextObject(*destination_, b)->characters[0].textDescription, newDescription);
    EXPECT_EQ(destination_->tables.textDescriptions.Find(newDescription)->linked, 0);
    const auto now = StylesOf(destination_, a);
    ASSERT_EQ(now.size(), 1u);
    const uint32_t copy = now.begin()->first;
    EXPECT_NE(copy, shared);
    EXPECT_EQ(StylesOf(destination_, b).begin()->first, copy) << "one duplicate per replaced style";
    EXPECT_EQ(destination_->tables.styles.Find(copy)->linked, 0);
    EXPECT_EQ(ContentUses(destination_, copy),
              now.begin()->second + StylesOf(destination_, b).begin()->second);
    // Uses move and are not lost: what the duplicate gains across both lines is exactly what the
    // shared style gives up.
    EXPECT_EQ(ContentUses(destination_, shared), usesBefore - ContentUses(destination_, copy));
    const uint32_t boxNow = restrel::LookupGraphicObject(*destination_, box)->style;
    EXPECT_NE(boxNow, boxStyle);
    // The box's new style has the box as its single user, so changing it would affect no other
    // content.
    EXPECT_EQ(ContentUses(destination_, boxNow), 1u);
}

} // namespace
