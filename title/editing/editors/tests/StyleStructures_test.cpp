// The style structures: a caret's style changed in place or copied over its chain, a range of two
// styles linked into one new style, "style ref" written as an existing and as a free style, graphic
// uses, the targets' change report, a range beyond 65,535 characters and a caret in the second object
// of a chain.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "title/document/model/Layout.h"
#include "title/editing/editors/StyleStructures.h"
#include "title/editing/editors/tests/StyleEditorsTesting.h"

namespace style_tests {
namespace {

// Drives StyleStructures as an editor panel would and checks the result in a real document. A test
// gives text its styles, names the targets with AddTarget, calls Refresh to load them, writes
// values through the structure and then calls Commit. What Commit did is read back from the
// characters' styles, the style records and their use counts. The target checks alone need neither
// Refresh nor Commit. Every test gets a fresh layout and a fresh StyleStructures.
class StyleStructuresTest : public EditedStyles {
protected:
    // The base creates the layout first. ASSERT on the structure stops a test before it would use
    // a null pointer.
    void SetUp() override {
        EditedStyles::SetUp();
        structures_ = std::make_unique<StyleStructures>(&state_, &link_);
        ASSERT_NE(structures_->GetStructure(), nullptr);
    }
    // The structures go while the layout still exists, and only then does the base destroy it.
    void TearDown() override {
        structures_.reset();
        EditedStyles::TearDown();
    }
    // Text in a box; its chain key.
    uint32_t Text(const std::u16string& text, double width = 600) {
        const uint16_t id = LDCreateObject(doc_, 0, 40, 60, 100);
        LDSetObjectWidth(doc_, id, width);
        LDSetObjectHeight(doc_, id, 200);
        restrel::TextCaret caret{id, 0, 0, 0};
        // EXPECT is needed here because ASSERT can only be used in a function that returns void.
        EXPECT_NE(LDInsertText(doc_, &caret, text.data(), uint32_t(text.size()), 0), 0);
        return uint32_t(LDGetChainKey(doc_, id));
    }
    // A style of its own: the face colour.
    uint32_t Style(PackedColour face, uint32_t id = 0) {
        // Everything but the face colour stays initial, so such a style has a shadow softness of
        // 0. The tests use the colour to tell which style a new one was made from.
        StyleRecord record = Initial();
        record.face.solidColour = face;
        return Write(record, id);
    }
    void SetStyles(uint32_t chain, int32_t first, int32_t count, uint32_t style) {
        const std::vector<uint32_t> styles(size_t(count), style);
        // The call takes one style per character, and its result must equal the count. A failing
        // ASSERT leaves this helper only, not the test that called it.
        ASSERT_EQ(LDSetCharStyles(doc_, chain, first, count, styles.data(), nullptr), count);
    }
    std::vector<uint32_t> Styles(uint32_t chain, int32_t first, int32_t count) {
        std::vector<uint32_t> styles(size_t(count), 0);
        EXPECT_EQ(LDGetCharStyles(doc_, chain, first, count, styles.data(), nullptr, nullptr), count);
        return styles;
    }
    size_t StyleCount() {
        size_t count = 0;
        // Id 0 is no style: it starts the walk and also ends it.
        for (uint32_t id = LDNextStyle(doc_, 0); id != 0; id = LDNextStyle(doc_, id)) ++count;
        return count;
    }
    uint32_t Uses(uint32_t style) {
        // The count is read straight from the document's table. A missing style gives 0 too, so 0
        // alone doesn't tell an unused style from one that is gone.
        const restrel::StyleRecord* record = doc_->tables.styles.Find(style);
        return record != nullptr ? record->contentUses : 0;
    }
    // The shadow's softness written through "style data", as a panel writes it.
    void WriteSoftness(double softness) {
        // Callers run Refresh first and Commit afterwards; until the commit the style in the
        // document isn't expected to change.
        ASSERT_EQ(At(structures_->GetStructure(), {"shadow"})->SetReal("softness", softness), 0);
    }

    // It is given the addresses of state_ and link_, which are members of the base class and
    // therefore outlive it.
    std::unique_ptr<StyleStructures> structures_;
};

// A caret alone is never linked: with the link flag clear or set its style changes in place.
TEST_F(StyleStructuresTest, CaretChangesItsStyleInPlace) {
    for (const bool link : {false, true}) {
        const uint32_t chain = Text(u"Hello world");
        const uint32_t style = Style(kRed);
        SetStyles(chain, 0, 11, style);
        // Without this the second round would still have the first round's chain as a target.
        structures_->ClearTargets();
        // The arguments are style, chain key, first character, count and a graphic flag. A count
        // of 0 makes the target a caret.
        structures_->AddTarget(style, chain, 4, 0, 0);
        structures_->Refresh(doc_);
        WriteSoftness(link ? 35.0 : 30.0);
        // Counted just before the commit, so a style made by the commit itself would show.
        const size_t styles = StyleCount();
        structures_->Commit(doc_, link);
        EXPECT_EQ(StyleCount(), styles) << link;
        EXPECT_EQ(Styles(chain, 0, 11), std::vector<uint32_t>(11, style)) << link;
        EXPECT_EQ(Read(style).shadow.softness, link ? 35.0 : 30.0);
        EXPECT_EQ(Read(style).face.solidColour, kRed);
    }
}

TEST_F(StyleStructuresTest, CaretWithCopyOnCommitGivesTheChainANewStyle) {
    const uint32_t chain = Text(u"Hello world");
    const uint32_t other = Style(kBlue);
    const uint32_t style = Style(kRed);
    SetStyles(chain, 0, 3, other);
    SetStyles(chain, 3, 8, style);
    // Taken before the commit, which moves the characters away from this style.
    const uint32_t uses = Uses(style);
    structures_->AddTarget(style, chain, 5, 0, 0);
    // This is what separates the test from the in-place one: the caret's style is left behind and
    // a copy takes the change.
    structures_->SetCopyOnCommit(true);
    structures_->Refresh(doc_);
    WriteSoftness(30.0);
    structures_->Commit(doc_, false);
    const std::vector<uint32_t> after = Styles(chain, 0, 11);
    // Character 3 is the first that had the caret's style. The new style must reach all characters
    // from 3 to 10 although the caret is at 5, and the first three keep theirs.
    const uint32_t made = after[3];
    EXPECT_NE(made, style);
    EXPECT_NE(made, other);
    EXPECT_EQ(after,
              (std::vector<uint32_t>{other, other, other, made, made, made, made, made, made, made, made}));
    EXPECT_EQ(Read(made).shadow.softness, 30.0);
    EXPECT_EQ(Read(made).face.solidColour, kRed);
    EXPECT_EQ(Uses(made), uses) << "the creation use given back: only the characters use it";
}

// The caret stands in the second object of a chain: its chain position is not a position of the
// chain's first object.
TEST_F(StyleStructuresTest, CaretInTheSecondObjectOfAChain) {
    // A free line's chain, whose characters the document flows into objects of their own.
    const uint16_t first = LDCreateObject(doc_, 0, 40, 60, 13);
    restrel::TextCaret caret{first, 0, 0, 0};
    const std::u16string text = u"Hello";
    ASSERT_NE(LDInsertText(doc_, &caret, text.data(), uint32_t(text.size()), 0), 0);
    const auto chain = uint32_t(LDGetChainKey(doc_, first));
    uint16_t object = 0;
    int32_t offset = 0;
    // Confirms the premise: chain position 3 must fall in an object other than the first, or the
    // test would pass without trying the case it is for.
    ASSERT_NE(LDNormalizeTextPosition(doc_, chain, 3, &object, &offset), 0);
    ASSERT_NE(object, chain) << "the caret must stand in another object than the chain's first";
    const uint32_t style = Style(kRed);
    SetStyles(chain, 0, 5, style);
    structures_->AddTarget(style, chain, 3, 0, 0);
    structures_->SetCopyOnCommit(true);
    structures_->Refresh(doc_);
    WriteSoftness(30.0);
    structures_->Commit(doc_, false);
    const std::vector<uint32_t> after = Styles(chain, 0, 5);
    EXPECT_NE(after[0], style);
    // All five characters change, including those in objects before and after the caret's.
    EXPECT_EQ(after, std::vector<uint32_t>(5, after[0]));
    EXPECT_EQ(Read(after[0]).shadow.softness, 30.0);
}

TEST_F(StyleStructuresTest, LinkedRangeOverTwoStylesBecomesOneNewStyleOfTheFirst) {
    const uint32_t chain = Text(u"Hello world");
    // The ids are asserted because the rest of the test uses 5 and 7 as literals.
    ASSERT_EQ(Style(kRed, 5), 5u);
    ASSERT_EQ(Style(kBlue, 7), 7u);
    SetStyles(chain, 0, 5, 5);
    SetStyles(chain, 5, 6, 7);
    // The order of the targets decides: the new style is made from the first one's style, hence
    // the red face expected below.
    structures_->AddTarget(5, chain, 0, 5, 0);
    structures_->AddTarget(7, chain, 5, 6, 0);
    structures_->Refresh(doc_);
    WriteSoftness(40.0);
    TakeStyleChanges();
    structures_->Commit(doc_, true);
    const std::vector<uint32_t> after = Styles(chain, 0, 11);
    const uint32_t made = after[0];
    EXPECT_NE(made, 5u);
    EXPECT_NE(made, 7u);
    EXPECT_EQ(after, std::vector<uint32_t>(11, made));
    EXPECT_EQ(Read(made).face.solidColour, kRed) << "made from style 5";
    EXPECT_EQ(Read(made).shadow.softness, 40.0);
    // Once no character uses them the old styles may be gone, and either outcome is accepted. The
    // check is needed because Read fails on a missing style.
    if (LDStyleExists(doc_, 7) != 0) {
        EXPECT_EQ(Read(7).shadow.softness, 0.0) << "style 7 is not written";
    }
    if (LDStyleExists(doc_, 5) != 0) {
        EXPECT_EQ(Read(5).shadow.softness, 0.0);
    }
}

TEST_F(StyleStructuresTest, StyleRefOfAnExistingStyleRepointsAndLeavesItUnwritten) {
    const uint32_t chain = Text(u"Hello world");
    const uint32_t style = Style(kRed);
    const uint32_t chosen = Style(kBlue, 12);
    ASSERT_EQ(chosen, 12u);
    SetStyles(chain, 0, 11, style);
    structures_->AddTarget(style, chain, 0, 11, 0);
    structures_->Refresh(doc_);
    const StyleRecord before = Read(chosen);
    // The reference is set before the softness, so a later edit must not reach style 12 either.
    ASSERT_EQ(structures_->GetStructure()->SetInteger("style ref", 12), 0);
    WriteSoftness(40.0);
    structures_->Commit(doc_, false);
    EXPECT_EQ(Styles(chain, 0, 11), std::vector<uint32_t>(11, 12u));
    // The whole record is compared, so the 40 written above must appear nowhere in it.
    EXPECT_EQ(Read(chosen), before);
}

TEST_F(StyleStructuresTest, StyleRefOfAFreeIdMakesItFromTheOldStyle) {
    const uint32_t chain = Text(u"Hello world");
    const uint32_t style = Style(kRed);
    const uint16_t rectangle = layout_tests::AddRectangle(doc_, 10, 300, 40, 30);
    ASSERT_NE(LDSetGraphicStyle(doc_, rectangle, style), 0);
    SetStyles(chain, 0, 11, style);
    structures_->AddTarget(style, chain, 0, 11, 0);
    // With the graphic flag set, the object's id stands in place of a chain key and there is no
    // character range.
    structures_->AddTarget(style, rectangle, 0, 0, 1);
    structures_->Refresh(doc_);
    // Both the characters and the rectangle use the style by now, so the count covers the two
    // kinds of use that the commit has to move.
    const uint32_t uses = Uses(style);
    const uint32_t free = 7000;
    ASSERT_EQ(LDStyleExists(doc_, free), 0);
    ASSERT_EQ(structures_->GetStructure()->SetInteger("style ref", int32_t(free)), 0);
    WriteSoftness(25.0);
    structures_->Commit(doc_, false);
    ASSERT_NE(LDStyleExists(doc_, free), 0);
    EXPECT_EQ(Styles(chain, 0, 11), std::vector<uint32_t>(11, free));
    uint32_t graphic = 0;
    ASSERT_NE(LDGetGraphicStyle(doc_, rectangle, &graphic), 0);
    EXPECT_EQ(graphic, free);
    EXPECT_EQ(Read(free).face.solidColour, kRed);
    EXPECT_EQ(Read(free).shadow.softness, 25.0);
    EXPECT_EQ(Uses(free), uses) << "every use of the old style, the creation use given back";
}

TEST_F(StyleStructuresTest, TargetsChangedOnlyForOtherStyles) {
    // These styles don't exist in the document: the target list works on ids alone.
    structures_->AddTarget(4100, 3, 0, 4, 0);
    structures_->AddTarget(4101, 3, 4, 2, 0);
    EXPECT_TRUE(structures_->UsesAnyStyle({9, 4101}));
    EXPECT_FALSE(structures_->UsesAnyStyle({9}));
    EXPECT_FALSE(structures_->UsesAnyStyle({}));
    structures_->ClearTargets();
    EXPECT_FALSE(structures_->UsesAnyStyle({4101}));
    structures_->AddTarget(4101, 3, 0, 1, 0);
    structures_->AddTarget(4100, 3, 1, 1, 0);
    // The ids return in another order and with other ranges. Only the set of styles counts, so
    // this is no change.
    EXPECT_FALSE(structures_->TakeTargetsChanged()) << "the same styles";
    structures_->ClearTargets();
    structures_->AddTarget(4100, 3, 0, 1, 0);
    structures_->AddTarget(4102, 3, 1, 1, 0);
    EXPECT_TRUE(structures_->TakeTargetsChanged()) << "another style";
    structures_->ClearTargets();
    structures_->AddTarget(4100, 3, 0, 1, 0);
    // The remaining style was already a target before, so looking only for new ids would miss this
    // change.
    EXPECT_TRUE(structures_->TakeTargetsChanged()) << "fewer styles";
}

// Chain offsets beyond 16 bits: a range at 66,000 restyles those characters and no others.
TEST_F(StyleStructuresTest, RangeBeyondSixteenBitsRestylesOnlyItself) {
    // 70,000 characters in lines of 500 (one long line would take the library far longer to lay out).
    std::u16string text;
    for (int i = 0; i < 70000; ++i) text.push_back(i % 500 == 499 ? u'\r' : u'a');
    const uint32_t chain = Text(text);
    const uint32_t style = Style(kRed);
    SetStyles(chain, 0, 70000, style);
    // Makes sure that styling itself reaches past 65,535 before the commit is tested there.
    ASSERT_EQ(Styles(chain, 69990, 10), std::vector<uint32_t>(10, style));
    // Unlike a caret, a range with copying on gives the new style to its own ten characters only,
    // though the whole chain shares the old one.
    structures_->AddTarget(style, chain, 66000, 10, 0);
    structures_->SetCopyOnCommit(true);
    structures_->Refresh(doc_);
    WriteSoftness(30.0);
    structures_->Commit(doc_, false);
    // 66,000 - 65,536 = 464, so a position cut to 16 bits would restyle these characters instead.
    const std::vector<uint32_t> low = Styles(chain, 464, 10); // where 66,000 lands in 16 bits
    EXPECT_EQ(low, std::vector<uint32_t>(10, style));
    // One character more on each side: entries 1 to 10 are the range, and entries 0 and 11 are
    // neighbours that must keep the old style.
    const std::vector<uint32_t> range = Styles(chain, 65999, 12);
    EXPECT_EQ(range.front(), style);
    EXPECT_EQ(range.back(), style);
    EXPECT_NE(range[1], style);
    EXPECT_EQ(std::vector<uint32_t>(range.begin() + 1, range.end() - 1), std::vector<uint32_t>(10, range[1]));
}

} // namespace
} // namespace style_tests
