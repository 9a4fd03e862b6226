// The "logo", "style manipulation" and "link" actions fired through the catalogue with the parameters
// a host writes beside their triggers, including parameters no document can take.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "title/editing/tests/ActionTesting.h"
#include "title/editing/tests/StyleTesting.h"

namespace action_tests {
namespace {

using Lumaret::Implementation::ObjectTextPosition;

// Fires catalogue actions by category and name against a layout, then checks the outcome in the
// document and in the editing state. Parameters travel through a key structure: a test gets it
// from Category(), writes keys through Writes(), calls Trigger() on it and reads the effect back
// from the layer, the text or the stored style. Fire() does for actions that need no parameter
// written first. Selection, caret and edited layout live in the shared state_, so they must be set
// before an action's availability is asked. A result of 0 doesn't prove that something was made,
// which is why the document is looked at afterwards.
class LogoActions : public ActionFixture {
protected:
    // SetReal and SetInteger are called on this interface. The cast checks nothing at run time and
    // passes a null pointer on as null, so the structure must exist before a setter is called on
    // the result.
    Lumaret::KeyAccess::Write::BasicTypes* Writes(Lumaret::Structure* structure) {
        return static_cast<Lumaret::KeyAccess::Write::BasicTypes*>(structure);
    }
    // Asks the state afresh on each call, so a test can look before and after a firing. EXPECT is
    // used because a gtest ASSERT can't stand in a function that returns a value; a failed query
    // is reported and the test goes on with the list as it is.
    std::vector<uint16_t> Layer() {
        std::vector<uint16_t> ids;
        EXPECT_TRUE(state_->GetObjectsInLayer(0, &ids));
        return ids;
    }
};

// One character goes in at the caret, so the caret moves from 0 to 1 and the new character is the
// one at index 0.
TEST_F(LogoActions, AnInsertedTextLogoIsANoBreakSpaceShowingIt) {
    const uint16_t text = LDCreateObject(doc_, 0, 50, 50, 100);
    ASSERT_NE(text, 0);
    ASSERT_TRUE(state_->SetCaret(text, 0));
    EXPECT_TRUE(Available("logo", "insert text logo", "insert"));
    EXPECT_EQ(Fire("logo", "insert text logo", "insert"), 0);
    ObjectTextPosition caret;
    ASSERT_TRUE(state_->GetCaret(&caret));
    EXPECT_EQ(caret, (ObjectTextPosition{text, 1}));
    char16_t characters[8] = {};
    ASSERT_GT(LDGetChainText(doc_, text, characters, 8), 0);
    EXPECT_EQ(characters[0], u'\u00A0');
    const int32_t logo = LDGetCharLogo(doc_, text, 0);
    EXPECT_NE(logo, 0) << "the character shows the new logo";
    // Without a caret or range there is nowhere to put it.
    Select({text});
    // The text stays selected, yet the action becomes unavailable: it depends on the caret mode,
    // not on a text object being selected.
    state_->SetCaretMode(0);
    EXPECT_FALSE(Available("logo", "insert text logo", "insert"));
}

// No key is written first, so this pins the defaults: place (0, 0), pixel aspect 1.0 and an empty
// file name.
TEST_F(LogoActions, AGraphicLogoWithoutParametersStandsAtTheOriginSelected) {
    EXPECT_TRUE(Available("logo", "create graphic logo", "create"));
    EXPECT_EQ(Fire("logo", "create graphic logo", "create"), 0);
    const std::vector<uint16_t> made = Layer();
    ASSERT_EQ(made.size(), 1u);
    const uint16_t id = made[0];
    EXPECT_EQ(Selected(), made);
    EXPECT_TRUE(state_->IsLogoGraphic(id));
    // Both start at -1 so that a getter leaving its output alone can't pass for the expected 0.
    double x = -1, y = -1;
    ASSERT_NE(LDGetObjectX(doc_, id, &x), 0);
    ASSERT_NE(LDGetObjectY(doc_, id, &y), 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    restrel::LogoData record{2, 0, 0, 0, 0, 0, 0};
    // The graphic holds only the id of its logo; the record comes from a second lookup, and the
    // file name from a third through the record's file reference.
    ASSERT_NE(LDGetLogo(doc_, LDGetGraphicLogo(doc_, id), &record), 0);
    restrel::FileReferenceData file{};
    // A logo without a file may have no reference record, so a failed lookup is accepted. Only a
    // record that exists must have an empty name.
    if (LDGetLogoFileReference(doc_, record.fileReference, &file) != 0) {
        EXPECT_EQ(file.fileString[0], u'\0') << "no name";
    }
    EXPECT_EQ(record.pixelAspect, 1.0);
    // With only text selected there is no logo graphic to size.
    const uint16_t text = Text(10, 200, u"t");
    Select({text});
    EXPECT_FALSE(Available("logo", "natural logo size"));
    EXPECT_FALSE(Available("logo", "natural logo aspect"));
    // One logo graphic in a mixed selection is enough; the text beside it doesn't block the
    // action.
    Select({id, text});
    EXPECT_TRUE(Available("logo", "natural logo size"));
    EXPECT_EQ(Fire("logo", "natural logo size"), 0);
}

// SetReal accepts NaN and infinity with 0, so the refusal happens when the action fires. The
// refused firing returns 0 as well, and only the empty layer shows that nothing was made.
TEST_F(LogoActions, ParametersAHostWritesAreCutOrRefusedAndKeepTheirLastValues) {
    Held<Lumaret::Structure> create = Category("logo", "create");
    ASSERT_NE(create.get(), nullptr);
    // A name past the field's 2,048 units is cut by the accessor.
    const std::u16string longName(3000, u'n');
    EXPECT_EQ(static_cast<Lumaret::KeyAccess::Write::WString*>(create.get())
                  ->Set("filename", int32_t(longName.size()), longName.data()),
              0);
    // The cut name stays in the structure, so the successful firing further down runs with it too.
    EXPECT_LT(static_cast<Lumaret::KeyAccess::Read::WString*>(create.get())->GetLength("filename"), 2049);
    // Non-finite places or aspects make nothing.
    for (const char* key : {"x", "y", "pixel aspect ratio"}) {
        for (const double bad :
             {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
            ASSERT_EQ(Writes(create.get())->SetReal(key, bad), 0);
            EXPECT_EQ(create->Trigger("create graphic logo"), 0);
            EXPECT_TRUE(Layer().empty()) << key;
            // Puts a valid value back, 1.0 for the key starting with 'p' and 0.0 for x and y. The
            // structure keeps what was written, so a bad value left behind would make the next
            // key's firing fail for the wrong reason.
            ASSERT_EQ(Writes(create.get())->SetReal(key, key[0] == 'p' ? 1.0 : 0.0), 0);
        }
    }
    ASSERT_EQ(Writes(create.get())->SetReal("x", 30), 0);
    ASSERT_EQ(Writes(create.get())->SetReal("y", 40), 0);
    EXPECT_EQ(create->Trigger("create graphic logo"), 0);
    // Exactly one object also confirms that none of the six refused firings left anything behind.
    ASSERT_EQ(Layer().size(), 1u);
    // The values stay for the next firing, through a new reference to the structure.
    Held<Lumaret::Structure> again = Category("logo", "create");
    double x = 0;
    EXPECT_EQ(static_cast<Lumaret::KeyAccess::Read::BasicTypes*>(again.get())->GetReal("x", &x), 0);
    EXPECT_EQ(x, 30);

    const uint16_t text = Text(10, 200, u"ab");
    ASSERT_TRUE(state_->SetCaret(text, 1));
    Held<Lumaret::Structure> insert = Category("logo", "insert");
    ASSERT_EQ(Writes(insert.get())->SetReal("pixel aspect ratio", std::numeric_limits<double>::infinity()),
              0);
    EXPECT_EQ(insert->Trigger("insert text logo"), 0);
    char16_t characters[8] = {};
    ASSERT_GT(LDGetChainText(doc_, text, characters, 8), 0);
    // The caret stood between the two letters, so an inserted no-break space would have become the
    // second character.
    EXPECT_EQ(std::u16string(characters).substr(0, 2), u"ab") << "nothing inserted";
}

// A move takes the embellishment out and puts it in at the destination, shifting those between by
// one place; it is no swap. From 2 to 5, size 3 leaves index 2, sizes 4, 5 and 6 move down to
// indexes 2 to 4, and 3 lands at index 5.
TEST_F(LogoActions, MovingAnEmbellishmentReordersTheSelectionsStyles) {
    using namespace Lumaret::Implementation;
    // A graphic whose style's twelve outer edges have the sizes 1 to 12 by place.
    StyleData numbered = style_tests::InitialStyle();
    for (int j = 0; j < kEmbellishmentCount; ++j) style_tests::Use(numbered, j, kEdgeEmbellishment, j + 1.0);
    const uint32_t style = StoreStyle(numbered, doc_, 0);
    const uint16_t graphic = Spline(3);
    ASSERT_NE(LDSetGraphicStyle(doc_, graphic, style), 0);
    Select({graphic});
    // Loads the style again under the id stored above, so the move must show in that stored style
    // and not in a copy with a new id.
    auto sizes = [&] {
        StyleData d = style_tests::InitialStyle();
        EXPECT_TRUE(LoadStyle(doc_, style, &d));
        std::vector<double> out;
        for (const EmbellishmentData& e : d.embellishments) out.push_back(e.size);
        return out;
    };
    Held<Lumaret::Structure> movement = Category("style manipulation", "embelishment movement");
    ASSERT_EQ(Writes(movement.get())->SetInteger("source embelishment", 2), 0);
    ASSERT_EQ(Writes(movement.get())->SetInteger("destination embelishment", 5), 0);
    EXPECT_EQ(movement->Trigger("move"), 0);
    EXPECT_EQ(sizes(), (std::vector<double>{1, 2, 4, 5, 6, 3, 7, 8, 9, 10, 11, 12}));
}

TEST_F(LogoActions, TheEmbellishmentIndexesAreKeptAndPassedOn) {
    Held<Lumaret::Structure> movement = Category("style manipulation", "embelishment movement");
    ASSERT_NE(movement.get(), nullptr);
    EXPECT_TRUE(Available("style manipulation", "move", "embelishment movement"));
    // The registered range "Min" 0, "Max" 11 bounds what a host writes; the action passes on what it reads.
    struct Case {
        int32_t written, kept;
    };
    // 2 is inside the range and stays, 12 is lowered to 11 and -1 is raised to 0. The write
    // returns 0 in all three cases, so the only way to notice the limit is to read the value back.
    for (const Case& row : {Case{2, 2}, Case{12, 11}, Case{-1, 0}}) {
        ASSERT_EQ(Writes(movement.get())->SetInteger("source embelishment", row.written), 0);
        ASSERT_EQ(Writes(movement.get())->SetInteger("destination embelishment", 5), 0);
        EXPECT_EQ(movement->Trigger("move"), 0);
        // -7 lies outside 0 to 11, so an output that was never written can't match an expected
        // value.
        int32_t read = -7, destination = -7;
        auto* const reads = static_cast<Lumaret::KeyAccess::Read::BasicTypes*>(movement.get());
        EXPECT_EQ(reads->GetInteger("source embelishment", &read), 0);
        EXPECT_EQ(reads->GetInteger("destination embelishment", &destination), 0);
        EXPECT_EQ(read, row.kept) << row.written;
        EXPECT_EQ(destination, 5);
    }
}

TEST_F(LogoActions, LinkingNeedsASelectionAndRaisesTheLinkFlag) {
    EXPECT_FALSE(Available("link", "link everything selected within objects"));
    const uint16_t box = Rectangle(0, 0, 10, 10);
    Select({box});
    EXPECT_TRUE(Available("link", "link everything selected within objects"));
    // The flag waits for the attribute editors' next refresh, which the end of the write bracket runs.
    const Lumaret::Implementation::WriteLock bracket(static_cast<Lumaret::TransactionSafety*>(state_));
    // Checked before firing, so that the flag seen afterwards comes from the action and not from
    // selecting the box.
    EXPECT_FALSE(state_->LinkRequested());
    EXPECT_EQ(Fire("link", "link everything selected within objects", nullptr, false), 0);
    // This must be read while the bracket is open, since closing it runs the refresh the flag
    // waits for.
    EXPECT_TRUE(state_->LinkRequested());
}

TEST_F(LogoActions, WithoutALayoutTheLogoActionsChangeNothing) {
    ASSERT_TRUE(state_->SetEditedLayout(nullptr));
    EXPECT_EQ(Fire("logo", "create graphic logo", "create"), 0);
    EXPECT_EQ(Fire("logo", "insert text logo", "insert"), 0);
    EXPECT_EQ(Fire("logo", "natural logo size"), 0);
    EXPECT_FALSE(Available("logo", "insert text logo", "insert"));
    EXPECT_EQ(Fire("style manipulation", "move", "embelishment movement"), 0);
    // Layer() asks the state, so the layout has to be attached again before the test can see that
    // nothing was added to it.
    ASSERT_TRUE(state_->SetEditedLayout(layout_));
    EXPECT_TRUE(Layer().empty());
}

} // namespace
} // namespace action_tests
