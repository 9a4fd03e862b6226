// Menu style records: defaults, range errors that keep the old value, the masked font and shadow
// setters, the relative rectangle's unchanged fields, and the records' factories and registration.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "dvd/model/EditorPrototypes.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/undo/UndoLog.h"

namespace {

// One record node, dynamic unless bound, whose edits are recorded in an undo log.
class MenuStyle : public ::testing::Test {
protected:
    // The accessor is shared by every editor made here, including those on helper nodes such as a
    // separate colour. Their edits therefore count in ChangeCount too.
    EditorLocator At(const NodePtr& at) {
        return EditorLocator{at->AsMultiNode(), at->AsMultiNode(), accessor, nullptr};
    }
    uint32_t ChangeCount() const { return accessor.GetLog().Changes().Count(); }
    // Counts the children of whatever `node` points at now. Several tests replace the node inside
    // a loop, which starts this count afresh while ChangeCount keeps growing.
    uint32_t StoredCount() const { return node->AsMultiNode()->ChildCount(); }

    NodePtr node{new AVTree(InternName("Record"))};
    NodePtr undoRoot{new AVTree(InternName("Undo"))};
    // Takes its node from undoRoot and so has to be declared after it.
    AVUndoAccessor accessor{undoRoot.Get()};
};

// Runs `set` and expects the range error of `key`.
template <class Set> void ExpectStyleRangeError(Set&& set, const char* key) {
    // Only std::range_error is caught. An exception of another type leaves this function and fails
    // the test by escaping from it.
    try {
        set();
        ADD_FAILURE() << "no error for " << key;
    } catch (const std::range_error& e) {
        // The whole message is compared, so `key` must be the field's exact name. For "Blur" it
        // reads "FieldEditor<>::Set() : field Blur out of range".
        EXPECT_EQ(std::string(e.what()),
                  std::string("FieldEditor<>::Set() : field ") + key + " out of range");
    }
}

TEST_F(MenuStyle, NewFontReadsItsDefaultsDynamicAndBound) {
    // The same defaults have to come out whether the node is dynamic or has slots laid out by the
    // schema.
    for (const bool bound : {false, true}) {
        SCOPED_TRACE(bound ? "bound" : "dynamic");
        // A fresh node for each pass, so nothing stored or bound in one pass is seen by the other.
        node = NodePtr(new AVTree(InternName("Font")));
        if (bound) MenuCore::FontEditorBase::kSchema.BindSchema(node->AsMultiNode(), 0);
        const MenuCore::FontEditor font(At(node));
        EXPECT_EQ(font.GetFace(), "Arial");
        EXPECT_EQ(font.GetSize(), 12u);
        EXPECT_EQ(font.GetScript(), 0u);
        EXPECT_EQ(font.GetStyle(), 0u);
        EXPECT_EQ(font.GetUniCharSet(), 4294967295u); // the stored -1
    }
    // Writing the default back to a dynamic node stores nothing.
    node = NodePtr(new AVTree(InternName("Font")));
    MenuCore::FontEditor font(At(node));
    // Zero is not this field's default, so it is stored as a child. Code that wants the default
    // back has to write 4294967295, as below.
    font.SetUniCharSet(0);
    EXPECT_EQ(StoredCount(), 1u);
    font.SetUniCharSet(4294967295u);
    EXPECT_EQ(StoredCount(), 0u);
    EXPECT_EQ(font.GetUniCharSet(), 4294967295u);
}

TEST_F(MenuStyle, NewShadowReadsItsDefaultsAndOpacityBackToOneIsRemoved) {
    MenuCore::ShadowEditor shadow(At(node));
    EXPECT_DOUBLE_EQ(shadow.GetBlur(), 1.0);
    EXPECT_DOUBLE_EQ(shadow.GetOpacity(), 1.0);
    EXPECT_DOUBLE_EQ(shadow.GetAngle(), 0.0);
    EXPECT_DOUBLE_EQ(shadow.GetDistance(), 0.0);
    shadow.SetOpacity(0.25);
    EXPECT_EQ(StoredCount(), 1u);
    shadow.SetOpacity(1.0);
    EXPECT_EQ(StoredCount(), 0u);
    // One change for storing 0.25 and one for removing it when the default came back; an emptied
    // node does not mean an empty log.
    EXPECT_EQ(ChangeCount(), 2u);
}

// Each bounded field: values outside (NaN included) raise the field's range error and keep the value
// held before; the bounds themselves are accepted.
TEST_F(MenuStyle, OutOfRangeValuesThrowAndKeepTheOldValue) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Field {
        const char* key;
        // Both function pointers take both editors, so one table can cover shadow and colour
        // fields; each lambda ignores the editor it has no use for. The lambdas capture nothing,
        // which is what lets them convert to plain pointers.
        void (*set)(MenuCore::ShadowEditor&, MenuCore::HSLEditor&, double);
        double (*get)(MenuCore::ShadowEditor&, MenuCore::HSLEditor&);
        // `kept` is stored before the bad writes and must lie between the two bounds, which are
        // themselves allowed. It differs from the default, 3.0 against 1.0 for Blur, so a value
        // reset by a failed write would be noticed.
        double kept, low, high;
    };
    const Field fields[] = {
        {"Blur", [](auto& s, auto&, double v) { s.SetBlur(v); }, [](auto& s, auto&) { return s.GetBlur(); },
         3.0, 1.0, 2147483647.0},
        {"Opacity", [](auto& s, auto&, double v) { s.SetOpacity(v); },
         [](auto& s, auto&) { return s.GetOpacity(); }, 0.5, 0.0, 1.0},
        {"Angle", [](auto& s, auto&, double v) { s.SetAngle(v); },
         [](auto& s, auto&) { return s.GetAngle(); }, 0.5, 0.0, 1.0},
        {"Distance", [](auto& s, auto&, double v) { s.SetDistance(v); },
         [](auto& s, auto&) { return s.GetDistance(); }, 0.5, 0.0, 1.0},
        {"Hue", [](auto&, auto& c, double v) { c.SetHue(v); }, [](auto&, auto& c) { return c.GetHue(); }, 0.5,
         0.0, 1.0},
        {"Saturation", [](auto&, auto& c, double v) { c.SetSaturation(v); },
         [](auto&, auto& c) { return c.GetSaturation(); }, 0.5, 0.0, 1.0},
        {"Lightness", [](auto&, auto& c, double v) { c.SetLightness(v); },
         [](auto&, auto& c) { return c.GetLightness(); }, 0.5, 0.0, 1.0},
    };
    for (const Field& field : fields) {
        SCOPED_TRACE(field.key);
        // Both editors sit on this one dynamic node. Each round touches a single field, so sharing
        // it causes no clash.
        node = NodePtr(new AVTree(InternName("Record")));
        MenuCore::ShadowEditor shadow(At(node));
        MenuCore::HSLEditor color(At(node));
        field.set(shadow, color, field.kept);
        // Taken after the first write, which is itself recorded. From here on the rejected writes
        // must leave the count alone.
        const uint32_t changes = ChangeCount();
        // For Blur these are 0.5, 2147483647.5, NaN and minus infinity. NaN is the subtle one:
        // every ordered comparison with it is false, so a check written as "below low or above
        // high" would let it through.
        for (const double bad :
             {field.low - 0.5, field.high + 0.5, nan, -std::numeric_limits<double>::infinity()}) {
            ExpectStyleRangeError([&] { field.set(shadow, color, bad); }, field.key);
            EXPECT_DOUBLE_EQ(field.get(shadow, color), field.kept);
        }
        // The range check comes before any recording, so a rejected value leaves nothing to undo.
        EXPECT_EQ(ChangeCount(), changes);
        field.set(shadow, color, field.low);
        EXPECT_DOUBLE_EQ(field.get(shadow, color), field.low);
        field.set(shadow, color, field.high);
        EXPECT_DOUBLE_EQ(field.get(shadow, color), field.high);
    }
    // A bound node keeps its slot as well.
    node = NodePtr(new AVTree(InternName("Shadow")));
    MenuCore::ShadowEditorBase::kSchema.BindSchema(node->AsMultiNode(), 0);
    MenuCore::ShadowEditor bound(At(node));
    // The value 0.5 lies below Blur's minimum of 1.0, and the slot still reads its default
    // afterwards.
    ExpectStyleRangeError([&] { bound.SetBlur(0.5); }, "Blur");
    EXPECT_DOUBLE_EQ(bound.GetBlur(), 1.0);
}

TEST_F(MenuStyle, SetFontWritesOnlyTheMaskedFields) {
    NodePtr colorNode(new AVTree(InternName("Color")));
    MenuCore::HSLEditor color(At(colorNode));
    color.SetHSL(0.25, 0.5, 0.75, 0xe0);
    // The colour was written through the same accessor, so its changes are already in the log and
    // serve as the baseline for the font's.
    const uint32_t colorChanges = ChangeCount();

    MenuCore::FontEditor font(At(node));
    // The values are script, character set, face, size, style and colour, with the mask last. A
    // mask of 0 selects nothing, however much the other members differ from the stored font.
    MenuCore::FontRecord record{7, 0, "Times", 48, 3, color, 0};
    font.SetFont(record);
    EXPECT_EQ(StoredCount(), 0u);
    EXPECT_EQ(ChangeCount(), colorChanges);

    // One bit set, so one field is written. The other values in the record, such as "Times", are
    // ignored and the font keeps its defaults for them.
    record.mask = MenuCore::kFontSetSize;
    font.SetFont(record);
    EXPECT_EQ(font.GetSize(), 48u);
    EXPECT_EQ(font.GetFace(), "Arial");
    EXPECT_EQ(font.GetScript(), 0u);
    EXPECT_EQ(font.GetStyle(), 0u);
    EXPECT_EQ(font.GetUniCharSet(), 4294967295u);
    EXPECT_EQ(StoredCount(), 1u);
    EXPECT_EQ(ChangeCount(), colorChanges + 1);

    // 0x3f sets six bits, one for each of the font's six fields.
    record.mask = 0x3f;
    font.SetFont(record);
    // The outputs start at 1, which none of the expected results equals, so an output the getter
    // fails to fill in is noticed.
    uint32_t script = 1, uniCharSet = 1, size = 1, style = 1;
    std::string face;
    MenuCore::HSLEditor read;
    font.GetFont(script, uniCharSet, face, size, style, read);
    EXPECT_EQ(script, 7u);
    EXPECT_EQ(uniCharSet, 0u);
    EXPECT_EQ(face, "Times");
    EXPECT_EQ(size, 48u);
    EXPECT_EQ(style, 3u);
    EXPECT_DOUBLE_EQ(read.GetHue(), 0.25); // a copy of the given colour
    EXPECT_DOUBLE_EQ(read.GetLightness(), 0.75);
    // The font's colour is its own node, so later edits to `color` do not reach it.
    EXPECT_FALSE(read.IsSameNode(color));
    // Size unchanged this time: script, character set, face, style and colour.
    EXPECT_EQ(ChangeCount(), colorChanges + 6);
}

TEST_F(MenuStyle, SetShadowKeepsTheFieldsWrittenBeforeABadOne) {
    NodePtr colorNode(new AVTree(InternName("Color")));
    MenuCore::HSLEditor color(At(colorNode));
    color.SetHue(0.5);
    MenuCore::ShadowEditor shadow(At(node));
    // The values are colour, opacity, blur, distance and angle. Blur is 0.5, below its minimum of
    // 1.0, and it is the third field written, so the error falls in the middle of the record.
    MenuCore::ShadowRecord record{color,
                                  0.5,
                                  0.5,
                                  0.25,
                                  0.75,
                                  MenuCore::kShadowSetColor | MenuCore::kShadowSetOpacity |
                                      MenuCore::kShadowSetBlur | MenuCore::kShadowSetDistance |
                                      MenuCore::kShadowSetAngle};
    ExpectStyleRangeError([&] { shadow.SetShadow(record); }, "Blur");
    MenuCore::HSLEditor read;
    // Distance and angle start at 1 so that the zeros expected below can only have come from the
    // getter.
    double opacity = 0, blur = 0, distance = 1, angle = 1;
    shadow.GetShadow(read, opacity, blur, distance, angle);
    EXPECT_DOUBLE_EQ(read.GetHue(), 0.5); // written before the error
    EXPECT_DOUBLE_EQ(opacity, 0.5);
    EXPECT_DOUBLE_EQ(blur, 1.0);     // kept
    EXPECT_DOUBLE_EQ(distance, 0.0); // never reached
    EXPECT_DOUBLE_EQ(angle, 0.0);

    // Under an action the caller rolls the written fields back.
    record.opacity = 0.125;
    record.mask = MenuCore::kShadowSetOpacity | MenuCore::kShadowSetBlur;
    try {
        // The action uses the accessor that the editor writes through. Blur is still 0.5, so
        // SetShadow throws, Commit is skipped, and destroying the uncommitted action takes the
        // 0.125 back.
        AVUndo::Action action(accessor, 1, node.Get());
        shadow.SetShadow(record);
        action.Commit();
    } catch (const std::range_error&) {
    }
    // This 0.5 was written by the first SetShadow, outside an action, so the rollback stops there.
    EXPECT_DOUBLE_EQ(shadow.GetOpacity(), 0.5);

    record.blur = 2.0;
    // The opacity bit is left out, so the 0.125 still sitting in the record is not written.
    record.mask = MenuCore::kShadowSetBlur | MenuCore::kShadowSetDistance | MenuCore::kShadowSetAngle;
    shadow.SetShadow(record);
    EXPECT_DOUBLE_EQ(shadow.GetBlur(), 2.0);
    EXPECT_DOUBLE_EQ(shadow.GetDistance(), 0.25);
    EXPECT_DOUBLE_EQ(shadow.GetAngle(), 0.75);
}

TEST_F(MenuStyle, SetRectOfTheStoredValuesRecordsNoChange) {
    for (const bool bound : {false, true}) {
        SCOPED_TRACE(bound ? "bound" : "dynamic");
        node = NodePtr(new AVTree(InternName("Bounds")));
        if (bound) MenuCore::SubRectEditorBase::kSchema.BindSchema(node->AsMultiNode(), 0);
        MenuCore::SubRectEditor rect(At(node));
        // Taken anew in each pass, because the log carries over from the dynamic pass to the bound
        // one.
        const uint32_t before = ChangeCount();
        // The edges are stored, not the size: Left and Top are 0.25, and Right and Bottom are 0.25
        // + 0.5 = 0.75. That makes four changes.
        rect.SetRect(0.25, 0.25, 0.5, 0.5);
        EXPECT_EQ(ChangeCount(), before + 4);
        EXPECT_DOUBLE_EQ(rect.GetLeft(), 0.25);
        EXPECT_DOUBLE_EQ(rect.GetTop(), 0.25);
        EXPECT_DOUBLE_EQ(rect.GetRight(), 0.75);
        EXPECT_DOUBLE_EQ(rect.GetBottom(), 0.75);
        // The edges are worked out again and compared with the stored ones. These numbers are
        // exact in binary, so the sums match and nothing is recorded.
        rect.SetRect(0.25, 0.25, 0.5, 0.5);
        EXPECT_EQ(ChangeCount(), before + 4);
        rect.SetRect(DoubleRect{0.25, 0.5, 0.5, 0.25}); // only Top changes; Bottom stays 0.75
        EXPECT_EQ(ChangeCount(), before + 5);
        // The size is derived from the edges on reading: 0.75 - 0.25 = 0.5 wide and 0.75 - 0.5 =
        // 0.25 high.
        const DoubleRect read = rect.GetRect();
        EXPECT_DOUBLE_EQ(read.x, 0.25);
        EXPECT_DOUBLE_EQ(read.y, 0.5);
        EXPECT_DOUBLE_EQ(read.width, 0.5);
        EXPECT_DOUBLE_EQ(read.height, 0.25);
    }
}

TEST_F(MenuStyle, GetRectReadsNegativeSizesAsZeroAndAcceptsStoredNonsense) {
    MenuCore::SubRectEditor rect(At(node));
    // The single edge setters check neither the order of the edges nor for NaN, so a rectangle may
    // be stored with Right left of Left.
    rect.SetLeft(0.75);
    rect.SetRight(0.25);
    rect.SetTop(std::numeric_limits<double>::quiet_NaN());
    rect.SetBottom(1e30);
    const DoubleRect read = rect.GetRect();
    EXPECT_DOUBLE_EQ(read.x, 0.75);
    // The edges give 0.25 - 0.75 = -0.5, which is read as a width of 0; the stored edges stay as
    // they are.
    EXPECT_DOUBLE_EQ(read.width, 0.0);
    EXPECT_TRUE(std::isnan(read.y));
    // NaN equals nothing, so Top (NaN) and Bottom (NaN + 1) are written again; Left and Right
    // (0.75 - 0.5) are unchanged.
    const uint32_t before = ChangeCount();
    // A negative width is accepted here and used as given, putting Right at 0.75 - 0.5 = 0.25, the
    // value already stored.
    rect.SetRect(0.75, std::numeric_limits<double>::quiet_NaN(), -0.5, 1.0);
    EXPECT_EQ(ChangeCount(), before + 2);
    EXPECT_DOUBLE_EQ(rect.GetRight(), 0.25);
    EXPECT_TRUE(std::isnan(rect.GetBottom()));
}

TEST_F(MenuStyle, DefaultsEffectsGiveTheirFontAndShadowAndCopyAShadow) {
    MenuCore::DefaultsEffectsEditor defaults(At(node));
    // Merely asking for the font creates its node, unlike reading a plain field, which stores
    // nothing.
    EXPECT_EQ(defaults.GetFont().GetSize(), 12u);
    MenuCore::ShadowEditor shadow = defaults.GetShadow();
    EXPECT_DOUBLE_EQ(shadow.GetBlur(), 1.0);
    EXPECT_EQ(StoredCount(), 2u); // created when missing

    NodePtr other(new AVTree(InternName("Shadow")));
    MenuCore::ShadowEditor given(At(other));
    given.SetBlur(4.0);
    // This replaces the contents of the shadow child that GetShadow created above.
    defaults.SetShadow(given);
    EXPECT_DOUBLE_EQ(defaults.GetShadow().GetBlur(), 4.0);
    given.SetBlur(5.0); // a copy: the given node stays apart
    EXPECT_DOUBLE_EQ(defaults.GetShadow().GetBlur(), 4.0);
    // Emptying is not an error: the blur of 4.0 is dropped and the default 1.0 is read again.
    defaults.SetShadow(MenuCore::ShadowEditor()); // an unbound editor empties the child
    EXPECT_DOUBLE_EQ(defaults.GetShadow().GetBlur(), 1.0);
}

TEST(MenuStyleFactory, RecordPrototypesAndChildPaths) {
    RegisterProjectEditorPrototypes();
    struct Row {
        const SchemaClass* schema;
        const char* path;
        const char* expected; // class name of the answer; null: no editor
    };
    // An empty path asks for the schema's own prototype. AlphaMaskEditorBase has none and gives
    // null, yet still leads on to its Stream. A plain value such as "Hue" or "Left" has no editor,
    // and nothing can be reached below one, as "Width/x" shows.
    const Row rows[] = {
        {&MenuCore::RectEditorBase::kSchema, "", "MenuCore::RectEditorBase"},
        {&MenuCore::SubRectEditorBase::kSchema, "", "MenuCore::SubRectEditorBase"},
        {&MenuCore::PointEditorBase::kSchema, "", "MenuCore::PointEditorBase"},
        {&MenuCore::SizeEditorBase::kSchema, "", "MenuCore::SizeEditorBase"},
        {&MenuCore::FontEditorBase::kSchema, "", "MenuCore::FontEditorBase"},
        {&MenuCore::HSLEditorBase::kSchema, "", "MenuCore::HSLEditorBase"},
        {&MenuCore::DeltaHSLEditorBase::kSchema, "", "MenuCore::DeltaHSLEditorBase"},
        {&MenuCore::ShadowEditorBase::kSchema, "", "MenuCore::ShadowEditorBase"},
        {&MenuCore::ColorContrastEditorBase::kSchema, "", "MenuCore::ColorContrastEditorBase"},
        {&MenuCore::DefaultsEffectsEditorBase::kSchema, "", "MenuCore::DefaultsEffectsEditorBase"},
        {&MenuCore::AlphaMaskEditorBase::kSchema, "", nullptr},
        {&MenuCore::AlphaMaskEditorBase::kSchema, "Stream", "DravelCore::StreamRefEditorBase"},
        {&MenuCore::FontEditorBase::kSchema, "Color", "MenuCore::HSLEditorBase"},
        {&MenuCore::ShadowEditorBase::kSchema, "Color", "MenuCore::HSLEditorBase"},
        {&MenuCore::DefaultsEffectsEditorBase::kSchema, "DeltaHSL", "MenuCore::DeltaHSLEditorBase"},
        {&MenuCore::DefaultsEffectsEditorBase::kSchema, "Font/Color", "MenuCore::HSLEditorBase"},
        {&MenuCore::DefaultsEffectsEditorBase::kSchema, "HSL", "MenuCore::HSLEditorBase"},
        {&MenuCore::DefaultsEffectsEditorBase::kSchema, "Shadow/Color", "MenuCore::HSLEditorBase"},
        {&MenuCore::DefaultsEffectsEditorBase::kSchema, "shadow", nullptr}, // heads are exact
        {&MenuCore::HSLEditorBase::kSchema, "Hue", nullptr},
        {&MenuCore::SubRectEditorBase::kSchema, "Left", nullptr},
        {&MenuCore::SizeEditorBase::kSchema, "Width/x", nullptr},
        {&MenuCore::DeltaHSLEditorBase::kSchema, "Hue", nullptr},
        {&MenuCore::RectEditorBase::kSchema, "Top", nullptr},
    };
    for (const Row& row : rows) {
        // The trace identifies the row, since the checks below are shared by the whole table.
        SCOPED_TRACE(std::string(row.schema->className) + " '" + row.path + "'");
        const EditorBase* editor = row.schema->FindEditor(row.path);
        if (row.expected == nullptr) {
            EXPECT_EQ(editor, nullptr);
        } else {
            // Ends the test on null, because the class name is read from the pointer next.
            ASSERT_NE(editor, nullptr);
            EXPECT_STREQ(editor->GetClassName(), row.expected);
        }
    }
    // The prototypes are instances of the hand-written editors.
    EXPECT_NE(dynamic_cast<MenuCore::SubRectEditor*>(MenuCore::SubRectEditorBase::kSchema.GetPrototype()),
              nullptr);
    // The reported class name is that of the base, so only a cast can show that the prototype is
    // the full FontEditor.
    EXPECT_NE(dynamic_cast<MenuCore::FontEditor*>(MenuCore::FontEditorBase::kSchema.GetPrototype()), nullptr);
}

TEST(MenuStyleBinding, RecursiveBindingReachesTheNestedColours) {
    NodePtr defaults(new AVTree(InternName("Defaults")));
    // No undo log is involved here: the locator gets a default accessor. The editor is made before
    // the node is bound and is used again afterwards.
    MenuCore::DefaultsEffectsEditor editor(
        EditorLocator{defaults->AsMultiNode(), nullptr, AVUndoAccessor(), nullptr});
    // The chained getters create Font and then Color on the way down, so the tree has a nested
    // node for the binding to reach.
    editor.GetFont().GetColor().SetHue(0.5);
    editor.GetShadow().SetBlur(2.0);
    MenuCore::DefaultsEffectsEditorBase::kSchema.BindSchema(defaults->AsMultiNode(), 8);
    EXPECT_TRUE(defaults->AsMultiNode()->HasStaticContainer());
    // The colour lies two levels below the bound node, so this holds only if binding went through
    // Font and into its child.
    EXPECT_TRUE(defaults->AsMultiNode()->FindConstPath("Font/Color").AsMultiNode()->HasStaticContainer());
    // The values were stored while the nodes were dynamic and must still be read from the slots,
    // through the same editor.
    EXPECT_DOUBLE_EQ(editor.GetFont().GetColor().GetHue(), 0.5);
    EXPECT_DOUBLE_EQ(editor.GetShadow().GetBlur(), 2.0);
}

} // namespace
