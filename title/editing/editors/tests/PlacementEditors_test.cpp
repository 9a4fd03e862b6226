// The placement editors over real objects: merged positions written to each object with its own
// other values, the selection's size shown only with a common rotation, the centre moving the
// selection, vertical text switched, empty lists, and values read fresh after an invalidation.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "EditorTesting.h"
#include "title/editing/editors/PlacementEditors.h"

namespace {

using namespace Lumaret::Implementation;
using editor_tests::ChildStructure;
using editor_tests::ReadReal;
using editor_tests::TestReportLink;
using editor_tests::TestState;

// Fixture with one layout and two editors over the same selection. The structures editor gets the
// layout through this provider when it is invalidated, while the multi editor is given it in each
// Refresh. A value set on either tree stays pending in its editor and reaches the objects at that
// editor's Commit, so a test selects, writes, commits and then reads the document itself.
class Placement : public editor_tests::StartedEditors, public LayoutProvider {
protected:
    void SetUp() override {
        doc_ = LDCreateLayoutSized(720, 486, 1.0);
        ASSERT_NE(doc_, nullptr);
        structures_ = std::make_unique<PlacementStructures>(&state_, &link_);
        ASSERT_NE(structures_->GetStructure(), nullptr);
        multi_.reset(CreateMultiPlacement(&state_, &link_));
        ASSERT_NE(multi_, nullptr);
    }
    // Both editors end before the layout does. Left to the members' own destruction they would
    // still exist after the layout is gone.
    void TearDown() override {
        structures_.reset();
        multi_.reset();
        LDDestroyLayout(doc_);
    }
    LDLayout CurrentLayout() override { return doc_; }

    // X and y are set again after the width and height, so the place a test reads back is the one
    // it passed, whatever creating and resizing did to it.
    uint16_t Box(double x, double y, double rotation = 0.0) {
        const uint16_t id = LDCreateObject(doc_, 0, x, y, 10);
        EXPECT_NE(id, 0u);
        LDSetObjectWidth(doc_, id, 40);
        LDSetObjectHeight(doc_, id, 20);
        LDSetObjectX(doc_, id, x);
        LDSetObjectY(doc_, id, y);
        if (rotation != 0.0) LDSetObjectRotation(doc_, id, rotation);
        return id;
    }
    // The value starts as NaN, which equals nothing, so a reader that reports success without
    // writing a value fails the comparison in the test.
    double Get(uint8_t (*read)(LDLayout, uint32_t, double*), uint16_t id) {
        double value = std::numeric_limits<double>::quiet_NaN();
        EXPECT_NE(read(doc_, id, &value), 0);
        return value;
    }
    // Gives both editors the same ids. The structures editor must have its list pushed before it
    // is invalidated; the multi editor takes the ids as a begin and end pointer, so an empty list
    // is an empty range, and it is refreshed at once.
    void Select(const std::vector<uint16_t>& ids) {
        structures_->ClearObjects();
        for (const uint16_t id : ids) structures_->AddObject(id);
        structures_->PushObjects();
        structures_->Invalidate(this);
        multi_->SetObjects(ids.data(), ids.data() + ids.size());
        ASSERT_TRUE(multi_->Refresh(doc_));
    }
    Lumaret::Structure* Placed(const char* child) {
        return ChildStructure(structures_->GetStructure(), child);
    }
    Lumaret::Structure* Whole(const char* child) { return ChildStructure(multi_->GetStructure(), child); }

    LDLayout doc_ = nullptr;
    // Both editors hold on to the state and the link by address, so these two are declared ahead
    // of them.
    TestState state_;
    TestReportLink link_;
    std::unique_ptr<PlacementStructures> structures_;
    std::unique_ptr<MultiPlacementEditor> multi_;
};

TEST_F(Placement, MixedXWrittenToEveryObject) {
    const uint16_t a = Box(10, 50), b = Box(30, 80);
    Select({a, b});
    Lumaret::Structure* const position = Placed("position");
    // The x values 10 and 30 disagree, which reads as code 120; the widths are both 40 and read as
    // a plain value.
    EXPECT_EQ(ReadReal(position, "x").code, 120);
    EXPECT_EQ(ReadReal(Placed("size"), "width").value, 40.0);
    // A plain write to a mixed key is accepted and replaces the difference: 10 and 30 both become
    // 20.
    ASSERT_EQ(position->SetReal("x", 20.0), 0);
    ASSERT_TRUE(structures_->Commit(doc_));
    EXPECT_EQ(Get(LDGetObjectX, a), 20.0);
    EXPECT_EQ(Get(LDGetObjectX, b), 20.0);
    EXPECT_EQ(Get(LDGetObjectY, a), 50.0) << "each y rewritten with its own value";
    EXPECT_EQ(Get(LDGetObjectY, b), 80.0);
    // A relative change moves each object from its own place.
    structures_->Invalidate(this);
    ASSERT_EQ(position->AddReal("y", 5.0), 0);
    ASSERT_TRUE(structures_->Commit(doc_));
    EXPECT_EQ(Get(LDGetObjectY, a), 55.0);
    EXPECT_EQ(Get(LDGetObjectY, b), 85.0);
}

TEST_F(Placement, ValuesAreFreshAfterInvalidate) {
    const uint16_t a = Box(10, 50);
    Select({a});
    EXPECT_EQ(ReadReal(Placed("position"), "x").value, 10.0);
    // This changes the document directly, past the editor. The editor goes on answering 10 from
    // what it loaded until the invalidation makes it load again.
    LDSetObjectX(doc_, a, 70.0);
    EXPECT_EQ(ReadReal(Placed("position"), "x").value, 10.0) << "not yet invalidated";
    structures_->Invalidate(this);
    EXPECT_EQ(ReadReal(Placed("position"), "x").value, 70.0);
    EXPECT_EQ(ReadReal(structures_->GetStructure(), "angle").value, 0.0);
    // Nothing written, nothing committed.
    EXPECT_FALSE(structures_->Commit(doc_));
}

TEST_F(Placement, CommonRotationShowsTheSize) {
    // Rotations a quarter turn apart count as common: 10 and 100 degrees still show a size (code
    // 0), while 10 and 20 degrees give it no value (code 150). The position is readable in both
    // cases.
    struct Case {
        double first;
        double second;
        int32_t code;
    };
    for (const Case c : {Case{10, 100, 0}, Case{10, 20, 150}}) {
        const uint16_t a = Box(100, 100, c.first), b = Box(200, 150, c.second);
        Select({a, b});
        EXPECT_EQ(ReadReal(Whole("size"), "width").code, c.code) << c.first << " and " << c.second;
        EXPECT_EQ(ReadReal(Whole("size"), "height").code, c.code);
        EXPECT_EQ(ReadReal(Whole("position"), "x").code, 0);
        LDDeleteObject(doc_, a);
        LDDeleteObject(doc_, b);
    }
}

TEST_F(Placement, CentreMovesTheSelection) {
    const uint16_t a = Box(100, 100), b = Box(200, 160);
    Select({a, b});
    // The centre is written relative to what was read, so the whole selection shifts by the
    // difference: 30 to the right takes a from x 100 to 130, and 10 up takes b from y 160 to 150.
    const double centreX = ReadReal(Whole("centre"), "x").value;
    const double centreY = ReadReal(Whole("centre"), "y").value;
    ASSERT_EQ(Whole("centre")->SetReal("x", centreX + 30.0), 0);
    ASSERT_EQ(Whole("centre")->SetReal("y", centreY - 10.0), 0);
    ASSERT_TRUE(multi_->Commit(doc_));
    EXPECT_NEAR(Get(LDGetObjectX, a), 130.0, 1e-9);
    EXPECT_NEAR(Get(LDGetObjectY, b), 150.0, 1e-9);
    // With the size: resized first, then centred where written.
    ASSERT_TRUE(multi_->Refresh(doc_));
    const double width = ReadReal(Whole("size"), "width").value;
    // Both keys are pending in one commit. Doubling the width may shift the centre, so the centre
    // must be applied last for 300 to be what the next refresh reads.
    ASSERT_EQ(Whole("size")->SetReal("width", width * 2.0), 0);
    ASSERT_EQ(Whole("centre")->SetReal("x", 300.0), 0);
    ASSERT_TRUE(multi_->Commit(doc_));
    ASSERT_TRUE(multi_->Refresh(doc_));
    EXPECT_NEAR(ReadReal(Whole("size"), "width").value, width * 2.0, 1e-6);
    EXPECT_NEAR(ReadReal(Whole("centre"), "x").value, 300.0, 1e-6);
}

TEST_F(Placement, VerticalTextForEverySelectedText) {
    std::vector<uint16_t> texts;
    for (const double x : {50.0, 300.0}) {
        const uint16_t id = LDCreateObject(doc_, 0, x, 100, 100);
        LDSetObjectWidth(doc_, id, 200);
        LDSetObjectHeight(doc_, id, 200);
        restrel::TextCaret caret{id, 0, 0, 0};
        const std::u16string text = u"HH";
        // The length is counted in UTF-16 units, here 2, and the caret is passed by address.
        ASSERT_NE(LDInsertText(doc_, &caret, text.data(), uint32_t(text.size()), 0), 0);
        texts.push_back(id);
    }
    Select(texts);
    ASSERT_EQ(structures_->GetStructure()->SetBoolean("temporary vertical boolean", true), 0);
    ASSERT_TRUE(structures_->Commit(doc_));
    for (const uint16_t id : texts) {
        // Starting at 0 makes sure that a getter which leaves the flag alone cannot pass the
        // check.
        uint8_t vertical = 0;
        ASSERT_NE(LDGetVerticalText(doc_, id, &vertical), 0);
        EXPECT_NE(vertical, 0) << id;
    }
}

TEST_F(Placement, EmptyLists) {
    // With no objects the two editors answer differently: the multi editor's commit succeeds with
    // nothing to do, the structures editor's commit returns false. The position reads 150, no
    // value, and not 120, which stands for values that disagree.
    Select({});
    EXPECT_TRUE(multi_->Refresh(doc_));
    EXPECT_TRUE(multi_->Commit(doc_));
    EXPECT_EQ(ReadReal(Whole("position"), "x").code, 150);
    EXPECT_FALSE(structures_->Commit(doc_));
    EXPECT_FALSE(multi_->Refresh(nullptr));
}

TEST_F(Placement, NonFinitePositionsNeverReachTheDocument) {
    const uint16_t a = Box(10, 50);
    Select({a});
    // The results of the write and the commit are left unchecked on purpose of the rule tested
    // here: either step may turn the NaN away, as long as x stays 10 in the document.
    Placed("position")->SetReal("x", std::numeric_limits<double>::quiet_NaN());
    structures_->Commit(doc_);
    EXPECT_EQ(Get(LDGetObjectX, a), 10.0);
}

TEST_F(Placement, VanishedObjectIsSkipped) {
    const uint16_t a = Box(10, 50), b = Box(30, 80);
    Select({a, b});
    ASSERT_EQ(Placed("position")->SetReal("x", 25.0), 0);
    // The object goes after the write and before the commit, so its id is still in the editor's
    // list when the values are stored. The commit must pass over it and still reach b.
    LDDeleteObject(doc_, a);
    EXPECT_TRUE(structures_->Commit(doc_));
    EXPECT_EQ(Get(LDGetObjectX, b), 25.0);
}

} // namespace
