// The graphics properties editors: which objects give fillets, line parameters, shape and winding,
// what a commit changes on each, and the layout's graphic defaults.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "title/editing/editors/GraphicsEditors.h"
#include "title/editing/editors/tests/EditorTesting.h"

namespace graphics_tests {

using namespace editor_tests;
using Lumaret::Implementation::DefaultGraphicsPropertiesEditorImpl;
using Lumaret::Implementation::GraphicsPropertiesEditorImpl;

// The document's 29-byte line parameters: version, end cap, join, width, miter limit, winding.
struct Line {
    // Braced initialisers in the tests follow this order, so {0, 2, 3.0, 5.0} means end cap 0,
    // join 2, width 3.0 and miter limit 5.0.
    uint32_t cap, join;
    double width, miter;
};
// Fills in the version byte before the call and leaves the other 28 bytes zero. The fields are
// copied out with memcpy because the doubles start at offsets 12 and 20, which are not multiples
// of 8. The winding in the last byte is not returned.
Line ReadLine(LDLayout layout, uint32_t id) {
    uint8_t bytes[29] = {2};
    EXPECT_NE(LDGetLineParameters(layout, id, bytes), 0);
    Line line{};
    std::memcpy(&line.cap, bytes + 4, 4);
    std::memcpy(&line.join, bytes + 8, 4);
    std::memcpy(&line.width, bytes + 12, 8);
    std::memcpy(&line.miter, bytes + 20, 8);
    return line;
}
// Uses the same offsets as ReadLine. The last byte stays zero, so a winding of 0 goes along with
// every line written here. A failed assertion leaves only this helper, and the calling test runs
// on.
void WriteLine(LDLayout layout, uint32_t id, const Line& line) {
    uint8_t bytes[29] = {2};
    std::memcpy(bytes + 4, &line.cap, 4);
    std::memcpy(bytes + 8, &line.join, 4);
    std::memcpy(bytes + 12, &line.width, 8);
    std::memcpy(bytes + 20, &line.miter, 8);
    ASSERT_NE(LDSetLineParameters(layout, id, bytes), 0);
}

// The editor is given pointers to state and link, so both are declared before it and outlive it.
// The structure comes from the editor and is not released here; it must not be used after the
// editor is reset.
class Graphics : public StartedEditors {
protected:
    void SetUp() override {
        layout = LDCreateLayoutSized(720, 486, 1.0);
        ASSERT_NE(layout, nullptr);
        editor = std::make_unique<GraphicsPropertiesEditorImpl>(&state, &link);
        structure = editor->GetStructure();
        ASSERT_NE(structure, nullptr);
    }
    // The editor goes first, while the layout it was refreshed from still exists.
    void TearDown() override {
        editor.reset();
        LDDestroyLayout(layout);
    }
    // Objects stand side by side, 50 units apart: the first at x = 60, the second at 110, the
    // third at 160. An id of 0 means that the document created nothing.
    uint32_t Make(uint32_t primitive) {
        const uint16_t id = LDCreateObject(layout, 0, 60 + 50.0 * made++, 80, primitive);
        EXPECT_NE(id, 0) << primitive;
        return id;
    }
    // Asks the document and not the editor, so a test sees what a commit really stored.
    uint32_t Primitive(uint32_t id) {
        restrel::GraphicPrimitiveData record{12, 1, 0};
        EXPECT_NE(LDGetGraphicPrimitive(layout, id, &record), 0);
        return record.primitive;
    }
    // Targets are set before the refresh because the refresh reads the objects chosen by then.
    // Call it again after changing the document directly, or the keys keep the values read
    // earlier.
    void Target(std::vector<uint32_t> ids) {
        editor->SetTargets(ids);
        ASSERT_TRUE(editor->Refresh(layout));
    }
    // Gives the result code of reading a key, not its value: 0 when the objects that have the key
    // agree, 120 when they differ. Enumerations are read by name and the other keys as reals,
    // where the null pointer says that the number is not wanted.
    int32_t Code(const char* key) {
        int32_t code = -1;
        if (structure->GetType(key) == Lumaret::ValueType::kEnumeration)
            ReadName(structure, key, &code);
        else
            code = structure->GetReal(key, nullptr);
        return code;
    }

    TestState state;
    TestReportLink link;
    LDLayout layout = nullptr;
    int made = 0;
    std::unique_ptr<GraphicsPropertiesEditorImpl> editor;
    Lumaret::Structure* structure = nullptr;
};

// The plain rectangle stands first in the target list, yet the key reads 12.0 with no sign of a
// mixture. An object that gives no fillets therefore takes no part in the merge, and the commit
// still succeeds with it in the list.
TEST_F(Graphics, FilletsComeFromTheRoundCornerRectangleAlone) {
    int32_t type = 0;
    EXPECT_TRUE(structure->GetStructureType(&type));
    EXPECT_EQ(type, 67836);
    const uint32_t plain = Make(1), round = Make(5);
    const double fillets[8] = {12, 12, 12, 12, 12, 12, 12, 12};
    ASSERT_NE(LDSetFillets(layout, round, fillets), 0);
    Target({plain, round});
    EXPECT_EQ(ReadReal(structure, "fillet").value, 12.0);
    ASSERT_EQ(structure->SetReal("fillet", 20.0), 0);
    ASSERT_TRUE(editor->Commit(layout));
    double after[8] = {};
    ASSERT_NE(LDGetFillets(layout, round, after), 0);
    // One written number goes to all eight values of the object.
    for (const double fillet : after) EXPECT_EQ(fillet, 20.0);
    EXPECT_EQ(LDGetFillets(layout, plain, after), 0) << "a rectangle gives no fillets and is skipped";
}

// Four objects take part, but each key merges only those that have it. The end cap comes from the
// open bezier alone, the join, width and miter limit from the three unfilled ones, and the winding
// from the filled one.
TEST_F(Graphics, ClosedBeziersGiveNoEndCapAndAFilledOneOnlyItsWinding) {
    const uint32_t a = Make(17), b = Make(17), open = Make(16), filled = Make(18);
    // Joins 0, 2, 0, widths 2.0, 3.0, 2.0 and miter limits 4.0, 5.0, 4.0 each differ among the
    // unfilled beziers, so those three keys read 120.
    WriteLine(layout, a, {0, 0, 2.0, 4.0});
    WriteLine(layout, b, {0, 2, 3.0, 5.0});
    WriteLine(layout, open, {2, 0, 2.0, 4.0});
    // These values are chosen to show up if they were merged: cap 1 against the open bezier's 2
    // would turn the end cap's code from 0 into 120.
    WriteLine(layout, filled, {1, 1, 9.0, 9.0});
    // Set after WriteLine, which passes a winding of 0.
    ASSERT_NE(LDSetGraphicWinding(layout, filled, 1), 0);
    Target({a, b, open, filled});
    int32_t code = -1;
    EXPECT_EQ(ReadName(structure, "line cap", &code), "square");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Code("line join"), 120);
    EXPECT_EQ(Code("line width"), 120);
    EXPECT_EQ(Code("miter limit"), 120);
    bool winding = false;
    EXPECT_EQ(structure->GetBoolean("winding", &winding), 0);
    EXPECT_TRUE(winding) << "the filled bezier's own";
    // Relative: each line's own width moves by the same amount.
    ASSERT_EQ(structure->AddReal("line width", 1.0), 0);
    ASSERT_TRUE(editor->Commit(layout));
    EXPECT_EQ(ReadLine(layout, a).width, 3.0);
    EXPECT_EQ(ReadLine(layout, b).width, 4.0);
    // Only the width was written, so the commit leaves the join, which read as mixed, at this
    // object's own 2.
    EXPECT_EQ(ReadLine(layout, b).join, 2u);
}

// Writing one name over a mixed key gives both objects the same primitive: 1 and 5 both become 2,
// the ellipse.
TEST_F(Graphics, AGraphicTypeWrittenReshapesEveryReadableObject) {
    const uint32_t a = Make(1), b = Make(5), logo = Make(12);
    Target({logo});
    int32_t code = -1;
    EXPECT_EQ(ReadName(structure, "graphic type", &code), "logo");
    Target({a, b});
    EXPECT_EQ(Code("graphic type"), 120);
    ASSERT_EQ(WriteName(structure, "graphic type", "ellipse"), 0);
    ASSERT_TRUE(editor->Commit(layout));
    EXPECT_EQ(Primitive(a), 2u);
    EXPECT_EQ(Primitive(b), 2u);
    // The first object is an ellipse by now and the new one has primitive 8, which translates to
    // no graphic type. It is not left out of the merge as a rectangle is for fillets: the key
    // reads 120 instead of the ellipse alone.
    const uint32_t odd = Make(8);
    ASSERT_EQ(Primitive(odd), 8u);
    Target({a, odd});
    EXPECT_EQ(Code("graphic type"), 120) << "code 8 has no graphic type";
}

// The index is the graphic type and the entry is the document's primitive. The two run in step
// only up to type 6 with primitive 7; after that type 7 is 12, and types 8 to 10 are 16 to 18. A
// number outside the table gives -1 in either direction.
TEST_F(Graphics, TheTranslationTableBothWays) {
    const int32_t primitives[] = {1, 2, 3, 4, 5, 6, 7, 12, 16, 17, 18};
    for (int32_t type = 0; type < 11; ++type) {
        EXPECT_EQ(Lumaret::Implementation::GraphicTypeToPrimitive(type), primitives[type]);
        EXPECT_EQ(Lumaret::Implementation::PrimitiveToGraphicType(primitives[type]), type);
    }
    EXPECT_EQ(Lumaret::Implementation::GraphicTypeToPrimitive(11), -1);
    EXPECT_EQ(Lumaret::Implementation::GraphicTypeToPrimitive(-1), -1);
    EXPECT_EQ(Lumaret::Implementation::PrimitiveToGraphicType(8), -1);
    EXPECT_EQ(Lumaret::Implementation::PrimitiveToGraphicType(0), -1);
}

// The defaults have one join key and one fillet key over several fields of the record. Reading
// merges the fields as if they were separate objects, and writing the join sets both of its
// fields.
TEST_F(Graphics, TheDefaultsMergeBothJoinsAndAllSixteenFillets) {
    DefaultGraphicsPropertiesEditorImpl defaults(&state, &link);
    Lumaret::Structure* keys = defaults.GetStructure();
    int32_t type = 0;
    EXPECT_TRUE(keys->GetStructureType(&type));
    EXPECT_EQ(type, 68046);
    EXPECT_EQ(keys->GetType("graphic type"), -1);
    restrel::GraphicDefaultsData record{};
    // The version is filled in before the first read, and the same record then serves all later
    // reads and writes.
    record.version = 2;
    ASSERT_NE(LDGetGraphicDefaults(layout, &record), 0);
    // Closed 0 against open 2 makes the join read 120, while the fillets below agree on 5.0.
    record.joinTypeClosed = 0;
    record.joinTypeOpen = 2;
    for (double& f : record.roundCornerFillets) f = 5.0;
    for (double& f : record.clippedCornerFillets) f = 5.0;
    ASSERT_NE(LDSetGraphicDefaults(layout, &record), 0);
    ASSERT_TRUE(defaults.Refresh(layout));
    int32_t code = -1;
    ReadName(keys, "line join", &code);
    EXPECT_EQ(code, 120);
    EXPECT_EQ(ReadReal(keys, "fillet").value, 5.0) << "sixteen equal fillets are one value";
    ASSERT_EQ(WriteName(keys, "line join", "round"), 0);
    ASSERT_TRUE(defaults.Commit(layout));
    // Reading the record again also matters for the next write: the copy from before the commit
    // still holds joins 0 and 2 and would put them back.
    ASSERT_NE(LDGetGraphicDefaults(layout, &record), 0);
    EXPECT_EQ(record.joinTypeClosed, 1u);
    EXPECT_EQ(record.joinTypeOpen, 1u);
    // One value of 5.5 among fifteen of 5.0, in the last place of the second array, is enough to
    // turn the key to 120.
    record.clippedCornerFillets[7] = 5.5;
    ASSERT_NE(LDSetGraphicDefaults(layout, &record), 0);
    ASSERT_TRUE(defaults.Refresh(layout));
    EXPECT_EQ(ReadReal(keys, "fillet").code, 120);
    EXPECT_FALSE(defaults.Refresh(nullptr));
}

} // namespace graphics_tests
