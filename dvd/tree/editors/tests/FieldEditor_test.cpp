// Field editors: bounds and checks of each template, reads and writes through the key.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "EditorTestSupport.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/editors/FieldEditor.h"
#include "dvd/tree/undo/TreeCache.h"

using namespace editortest;

namespace {

// Checks field editors, which pair one shared key with a node and read or write that key's field.
// Most tests build a Node, create field editors from its plain editor, write through them, then
// look at the value read back, the child's storage class or the error text. A write passes the
// template's own value check first and only then needs a usable node, so a refused value leaves
// the stored one alone. Reads of a field that was never set answer the key's default. The keys are
// shared constants, and their slot numbers matter once a node is made static.
enum class Colour : uint32_t { Red = 0, Green = 1, Blue = 2 };

// Keys in case-insensitive name order, slots 0 to 8.
const AVTreeKey kFieldBig = AVTreeKey::MakeInt64("big", int64_t{5}, 0, 0);
// The default is Green rather than the zero enumerator, so a read that merely produced zero would
// show up as Red.
const AVTreeKey kFieldColour = AVTreeKey::MakeInt("colour", Colour::Green, 0, 1);
const AVTreeKey kFieldCount = AVTreeKey::MakeInt("count", 0u, 0, 2);
const AVTreeKey kFieldFlag = AVTreeKey::MakeBool("flag", true, 0, 3);
const AVTreeKey kFieldGain = AVTreeKey::MakeDouble("gain", 0.5, 0, 4);
const AVTreeKey kFieldScale = AVTreeKey::MakeDouble("scale", 1.0, 0, 5);
const AVTreeKey kFieldSigned = AVTreeKey::MakeInt("signed", -1, 0, 6);
const AVTreeKey kFieldTitle = AVTreeKey::MakeString("title", "Untitled", 0, 7);
const AVTreeKey kFieldWide = AVTreeKey::MakeWideString("wide", u"", 0, 8);
// A key's position here equals the slot given as its last argument. The static node test hands
// over this list and then reads count at 2 and title at 7, so a key added in the middle means
// renumbering those after it.
const AVTreeKey* const kFieldKeys[] = {&kFieldBig,   &kFieldColour, &kFieldCount, &kFieldFlag, &kFieldGain,
                                       &kFieldScale, &kFieldSigned, &kFieldTitle, &kFieldWide};

// The message carries the key's name, so this text fits only editors built on kFieldCount,
// whichever template refused the value.
const char kCountOutOfRange[] = "FieldEditor<>::Set() : field count out of range";

// A dynamic node and an editor on it.
struct Node {
    // The tree must stay declared before the editor: the editor's initialiser uses it, and reverse
    // destruction order lets the editor go first.
    NodePtr tree = NewTree("Node");
    PlainEditor editor{On(tree->AsMultiNode())};

    // The storage class of the named child; 0 when there is none.
    int32_t ClassOf(const char* name) const {
        const AVTreeBase::ConstChildIterator it = std::as_const(*tree).FindConst(name);
        return it.IsValid() ? it->GetStorageClass() : 0;
    }
};

// A rule that accepts even numbers up to its maximum and remembers what was applied.
class EvenRule : public FieldRule<uint32_t> {
public:
    // Only records the value. That the node still ends up holding it shows that the editor does
    // the write itself.
    void Apply(const uint32_t& value) override { applied.push_back(value); }
    uint32_t GetMin() const override { return 2; }
    uint32_t GetMax() const override { return 10; }
    // Looks at parity and the upper limit, not at GetMin: 0 passes although the minimum reads 2,
    // while 5 fails although it lies between the two bounds.
    bool IsValueValid(const uint32_t& value) const override { return value % 2 == 0 && value <= 10; }
    std::vector<uint32_t> applied;
};

} // namespace

TEST(FieldEditors, LimitsAcceptTheClosedRangeOnly) {
    Node node;
    LimitsFieldEditor<uint32_t, 0, 2> count(node.editor, kFieldCount);
    EXPECT_EQ(count.GetMin(), 0u);
    EXPECT_EQ(count.GetMax(), 2u);
    for (uint32_t value : {0u, 1u, 2u}) {
        count.Set(value);
        EXPECT_EQ(count.Get(), value);
    }
    // 3 is the first value past the upper bound. The refused write must leave the 2 from the
    // loop's last pass in place.
    EXPECT_EQ(Raised<std::range_error>([&] { count.Set(3); }), kCountOutOfRange);
    EXPECT_EQ(count.Get(), 2u);

    struct Row {
        double value;
        bool unit;  // accepted by DoubleLimitsFieldEditor<0, 1>
        bool large; // accepted by DoubleLimitsFieldEditor<1, 2147483647>
    };
    // The rows sit on and just beside the bounds: 1.0 belongs to both ranges, 1.0000001 is just
    // above the first, and 2147483648 is one above the second. NaN compares false with everything,
    // so a check written as "neither below nor above" would wrongly let it through.
    const Row rows[] = {
        {0.0, true, false},           {1.0, true, true},
        {-0.5, false, false},         {1.0000001, false, true},
        {0.5, true, false},           {2147483647.0, false, true},
        {2147483648.0, false, false}, {std::nan(""), false, false},
    };
    DoubleLimitsFieldEditor<0, 1> gain(node.editor, kFieldGain);
    DoubleLimitsFieldEditor<1, 2147483647> scale(node.editor, kFieldScale);
    EXPECT_EQ(gain.GetMin(), 0.0);
    EXPECT_EQ(gain.GetMax(), 1.0);
    EXPECT_EQ(scale.GetMin(), 1.0);
    EXPECT_EQ(scale.GetMax(), 2147483647.0);
    // The query and the write are both tried on each row, so IsValueValid and Set cannot drift
    // apart. Raised answers "no error" when nothing was thrown.
    for (const Row& row : rows) {
        EXPECT_EQ(gain.IsValueValid(row.value), row.unit) << row.value;
        EXPECT_EQ(scale.IsValueValid(row.value), row.large) << row.value;
        EXPECT_EQ(Raised<std::range_error>([&] { gain.Set(row.value); }),
                  row.unit ? "no error" : "FieldEditor<>::Set() : field gain out of range")
            << row.value;
        EXPECT_EQ(Raised<std::range_error>([&] { scale.Set(row.value); }),
                  row.large ? "no error" : "FieldEditor<>::Set() : field scale out of range")
            << row.value;
    }
    EXPECT_EQ(gain.Get(), 0.5); // the last accepted value
    // The sixth row is the last one scale accepts; the two rows after it are refused and leave it
    // stored. Both final values therefore depend on the order of the rows.
    EXPECT_EQ(scale.Get(), 2147483647.0);
}

TEST(FieldEditors, TheRangeCheckComesBeforeTheUnboundCheck) {
    const PlainEditor unbound;
    LimitsFieldEditor<uint32_t, 0, 2> count(unbound, kFieldCount);
    // 3 is outside 0 to 2, so the range error wins even though there is no node to write to.
    EXPECT_EQ(Raised<std::range_error>([&] { count.Set(3); }), kCountOutOfRange);
    // 1 passes the range check, and only then does the missing node raise.
    EXPECT_EQ(Raised<BadEditorExcept>([&] { count.Set(1); }), "Use of invalid editor : EditorBase");
    EXPECT_EQ(Raised<BadEditorExcept>([&] { count.Get(); }), "Use of invalid editor : EditorBase");

    const NodePtr array = NewArray("list");
    // Building a field editor on an array raises nothing; the complaint comes with the first
    // access, and with its own text, because the editor is bound but to the wrong kind of node.
    StdFieldEditor<uint32_t> onArray(PlainEditor(On(array->AsMultiNode())), kFieldCount);
    EXPECT_EQ(Raised<BadEditorExcept>([&] { onArray.Set(1); }),
              "Use of invalid editor : Using an array as a tree.");
}

TEST(FieldEditors, StandardBounds) {
    // An unbound editor is enough here: bounds and validity come from the template and its value
    // type, without touching a node.
    const PlainEditor unbound;
    static_assert(sizeof(StdFieldEditor<int32_t>::ValueType) == 4, "long is 32 bits");
    static_assert(sizeof(StdFieldEditor<uint32_t>::ValueType) == 4, "unsigned long is 32 bits");
    const StdFieldEditor<bool> flag(unbound, kFieldFlag);
    EXPECT_EQ(flag.GetMin(), false);
    EXPECT_EQ(flag.GetMax(), true);
    const StdFieldEditor<int32_t> signedValue(unbound, kFieldSigned);
    // Widening to int64_t keeps both sides the same signed type, so the comparison cannot hide a
    // bound of the wrong width.
    EXPECT_EQ(int64_t{signedValue.GetMin()}, -2147483648LL);
    EXPECT_EQ(int64_t{signedValue.GetMax()}, 2147483647LL);
    const StdFieldEditor<uint32_t> count(unbound, kFieldCount);
    EXPECT_EQ(count.GetMin(), 0u);
    EXPECT_EQ(count.GetMax(), 4294967295u);
    const StdFieldEditor<double> gain(unbound, kFieldGain);
    // For double the minimum follows std::numeric_limits<double>::min(), which is positive. It is
    // not a lower limit for values: -1e300 is accepted below.
    EXPECT_EQ(gain.GetMin(), 2.2250738585072014e-308); // the smallest positive normalised double
    EXPECT_EQ(gain.GetMax(), std::numeric_limits<double>::max());
    const StdFieldEditor<uint64_t> big(unbound, kFieldBig);
    EXPECT_EQ(big.GetMin(), 0u);
    EXPECT_EQ(big.GetMax(), 0xFFFFFFFFFFFFFFFFu);
    const StdFieldEditor<std::string> title(unbound, kFieldTitle);
    // Strings and enums have no numeric limits, so both bounds are the value-initialised object:
    // an empty string here, and the enumerator with value 0, Red, for Colour. The maximum of
    // Colour is thus not Blue.
    EXPECT_EQ(title.GetMin(), "");
    EXPECT_EQ(title.GetMax(), "");
    const StdFieldEditor<std::u16string> wide(unbound, kFieldWide);
    EXPECT_EQ(wide.GetMax(), u"");
    const StdFieldEditor<Colour> colour(unbound, kFieldColour);
    EXPECT_EQ(colour.GetMin(), Colour::Red);
    EXPECT_EQ(colour.GetMax(), Colour::Red);

    // Nothing is ever rejected.
    EXPECT_TRUE(gain.IsValueValid(-1e300));
    EXPECT_TRUE(gain.IsValueValid(std::nan("")));
    // 99 names no enumerator, yet the cast is well defined because Colour has a fixed underlying
    // type. The standard editor does not check enum membership.
    EXPECT_TRUE(colour.IsValueValid(static_cast<Colour>(99)));
    EXPECT_TRUE(signedValue.IsValueValid(std::numeric_limits<int32_t>::min()));
}

TEST(FieldEditors, ValuesOfEveryTypeInADynamicNode) {
    Node node;
    // Never set: the key's default.
    EXPECT_EQ(StdFieldEditor<uint64_t>(node.editor, kFieldBig).Get(), 5u);
    EXPECT_EQ(StdFieldEditor<Colour>(node.editor, kFieldColour).Get(), Colour::Green);
    EXPECT_EQ(StdFieldEditor<bool>(node.editor, kFieldFlag).Get(), true);
    EXPECT_EQ(StdFieldEditor<int32_t>(node.editor, kFieldSigned).Get(), -1);
    EXPECT_EQ(StdFieldEditor<std::string>(node.editor, kFieldTitle).Get(), "Untitled");
    EXPECT_EQ(StdFieldEditor<std::u16string>(node.editor, kFieldWide).Get(), u"");
    // Reading defaults must not create children; the six reads above leave the node empty.
    EXPECT_EQ(node.tree->AsMultiNode()->ChildCount(), 0u);

    // The value needs 33 bits, so a cut to 32 bits anywhere on the way would read back as
    // 0x23456789.
    StdFieldEditor<uint64_t>(node.editor, kFieldBig).Set(0x123456789ull);
    StdFieldEditor<Colour>(node.editor, kFieldColour).Set(Colour::Blue);
    StdFieldEditor<bool>(node.editor, kFieldFlag).Set(false);
    StdFieldEditor<int32_t>(node.editor, kFieldSigned).Set(-7);
    StdFieldEditor<std::string>(node.editor, kFieldTitle).Set("Road");
    // The non-ASCII letter shows that wide text survives the round trip, although its child has
    // the same storage class as narrow text.
    StdFieldEditor<std::u16string>(node.editor, kFieldWide).Set(u"Stra\u00dfe");
    EXPECT_EQ(StdFieldEditor<uint64_t>(node.editor, kFieldBig).Get(), 0x123456789ull);
    EXPECT_EQ(StdFieldEditor<Colour>(node.editor, kFieldColour).Get(), Colour::Blue);
    EXPECT_EQ(StdFieldEditor<bool>(node.editor, kFieldFlag).Get(), false);
    EXPECT_EQ(StdFieldEditor<int32_t>(node.editor, kFieldSigned).Get(), -7);
    EXPECT_EQ(StdFieldEditor<std::string>(node.editor, kFieldTitle).Get(), "Road");
    EXPECT_EQ(StdFieldEditor<std::u16string>(node.editor, kFieldWide).Get(), u"Stra\u00dfe");
    EXPECT_EQ(node.ClassOf("big"), StorageClass::Int64);
    // The enum has no storage class of its own: it is kept as a plain integer, and the editor's
    // type turns it back into Colour on reading.
    EXPECT_EQ(node.ClassOf("colour"), StorageClass::Int);
    EXPECT_EQ(node.ClassOf("flag"), StorageClass::Bool);
    EXPECT_EQ(node.ClassOf("signed"), StorageClass::Int);
    EXPECT_EQ(node.ClassOf("title"), StorageClass::String);
    EXPECT_EQ(node.ClassOf("wide"), StorageClass::String);

    // The default removes the child; Get still answers the default.
    StdFieldEditor<std::string>(node.editor, kFieldTitle).Set("Untitled");
    EXPECT_EQ(node.ClassOf("title"), 0);
    EXPECT_EQ(StdFieldEditor<std::string>(node.editor, kFieldTitle).Get(), "Untitled");
    // The flag was stored as false above. Writing true, the key's default, removes the child
    // instead of storing it, so an absent child and a default value are the same state.
    StdFieldEditor<bool>(node.editor, kFieldFlag).Set(true);
    EXPECT_EQ(node.ClassOf("flag"), 0);
}

TEST(FieldEditors, ValuesInAStaticNode) {
    Node node;
    // Switches the node to slots taken from the key list. The plain editor made earlier keeps
    // working, and field editors built from it now reach those slots.
    node.tree->AsMultiNode()->SetStatic(std::begin(kFieldKeys), std::end(kFieldKeys), 0);
    LimitsFieldEditor<uint32_t, 0, 2> count(node.editor, kFieldCount);
    EXPECT_EQ(count.Get(), 0u);
    count.Set(2);
    EXPECT_EQ(count.Get(), 2u);
    // Reads by slot number, without key or editor, which proves that the write landed in slot 2
    // and not in a child elsewhere.
    EXPECT_EQ(node.tree->AsMultiNode()->GetAt<uint32_t>(2), 2u);
    StdFieldEditor<std::string>(node.editor, kFieldTitle).Set("Road");
    EXPECT_EQ(node.tree->AsMultiNode()->GetAt<std::string>(7), "Road");
    EXPECT_EQ(Raised<std::range_error>([&] { count.Set(5); }), kCountOutOfRange);
}

TEST(FieldEditors, RuleEditorDefersToItsRule) {
    Node node;
    // Without a rule: the type's numeric limits and every value.
    RuleFieldEditor<uint32_t> plain(node.editor, kFieldCount);
    EXPECT_EQ(plain.GetMin(), 0u);
    EXPECT_EQ(plain.GetMax(), 4294967295u);
    EXPECT_TRUE(plain.IsValueValid(4294967295u));
    // 77 is far outside the later rule's range, so it shows that an editor without a rule
    // restricts nothing.
    plain.Set(77);
    EXPECT_EQ(plain.Get(), 77u);
    RuleFieldEditor<double> plainDouble(node.editor, kFieldGain);
    EXPECT_EQ(plainDouble.GetMin(), std::numeric_limits<double>::min());
    EXPECT_EQ(plainDouble.GetMax(), std::numeric_limits<double>::max());
    EXPECT_TRUE(plainDouble.IsValueValid(-3.0));

    // The rule is passed by address and declared before its editor, so it outlives the editor that
    // calls it.
    EvenRule rule;
    RuleFieldEditor<uint32_t> ruled(node.editor, kFieldCount, &rule);
    EXPECT_EQ(ruled.GetMin(), 2u);
    EXPECT_EQ(ruled.GetMax(), 10u);
    ruled.Set(4);
    // 5 lies within the bounds but is odd, and 12 is even but above 10. Each fails a different
    // half of the rule.
    EXPECT_EQ(Raised<std::range_error>([&] { ruled.Set(5); }), kCountOutOfRange);
    EXPECT_EQ(Raised<std::range_error>([&] { ruled.Set(12); }), kCountOutOfRange);
    // Only the accepted 4 reached Apply: the check comes before it, and neither refused value was
    // applied.
    EXPECT_EQ(rule.applied, (std::vector<uint32_t>{4}));
    EXPECT_EQ(ruled.Get(), 4u);

    // Clone hands back a base pointer that the caller must delete; the cast then confirms that the
    // concrete template type was kept.
    EditorBase* copy = ruled.Clone();
    auto* ruleCopy = dynamic_cast<RuleFieldEditor<uint32_t>*>(copy);
    ASSERT_NE(ruleCopy, nullptr);
    // The clone shares the node but not the rule, so code that needs the restriction must not
    // expect it from a copy.
    EXPECT_EQ(ruleCopy->GetRule(), nullptr);
    EXPECT_TRUE(ruleCopy->IsSameNode(ruled));
    delete copy;
}

TEST(FieldEditors, FieldNamesClassNameAndClones) {
    Node node;
    const StdFieldEditor<uint32_t> count(node.editor, kFieldCount);
    EXPECT_TRUE(count.IsField("count"));
    // Field names compare with case here, unlike the case-insensitive order of the key list.
    EXPECT_FALSE(count.IsField("Count"));
    EXPECT_TRUE(count.IsFieldIn({"a", "count"}));
    EXPECT_FALSE(count.IsFieldIn({"COUNT"}));
    // Field editors report the base class name, which is why the errors on unbound ones end in
    // "EditorBase".
    EXPECT_STREQ(count.GetClassName(), "EditorBase");
    // The addresses are compared: the editor refers to the caller's key instead of copying it, so
    // a key must outlive its editors.
    EXPECT_EQ(&count.GetKey(), &kFieldCount);

    // The original is a temporary that dies at the end of this statement, so the clone has to
    // stand on its own.
    EditorBase* copy = LimitsFieldEditor<uint32_t, 0, 2>(node.editor, kFieldCount).Clone();
    auto* limits = dynamic_cast<LimitsFieldEditor<uint32_t, 0, 2>*>(copy);
    ASSERT_NE(limits, nullptr);
    EXPECT_EQ(&limits->GetKey(), &kFieldCount);
    // The bounds are part of the template type, so a clone keeps them, unlike a rule.
    EXPECT_EQ(Raised<std::range_error>([&] { limits->Set(3); }), kCountOutOfRange);
    delete copy;
}

TEST(FieldEditors, EachFieldEditorRegistersWhileItLives) {
    Node node;
    const AVTreeMultiNode* tree = node.tree->AsMultiNode();
    // The one registration is the Node's own plain editor.
    EXPECT_EQ(RegisteredEditors(tree), 1u);
    {
        // A field editor registers separately from the editor it was built from, and leaves again
        // when the scope ends.
        StdFieldEditor<uint32_t> count(node.editor, kFieldCount);
        EXPECT_EQ(RegisteredEditors(tree), 2u);
        EXPECT_EQ(count.GetRoot(), node.editor.GetRoot());
    }
    EXPECT_EQ(RegisteredEditors(tree), 1u);
    // A field editor outlived by nothing: its node dies first and it turns invalid.
    StdFieldEditor<uint32_t> orphan(node.editor, kFieldCount);
    // The plain editor is unbound first, leaving the orphan as the field editor still on the node
    // when Reset drops the tree. Registration does not keep a node alive.
    node.editor.Rebind(EditorLocator{});
    node.tree.Reset();
    EXPECT_FALSE(orphan.IsValid());
    EXPECT_EQ(Raised<BadEditorExcept>([&] { orphan.Get(); }), "Use of invalid editor : EditorBase");
}
