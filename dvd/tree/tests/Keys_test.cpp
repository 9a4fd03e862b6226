// Tests of key definitions, typed field access through keys and the key-table check.
#include <gtest/gtest.h>

#include <sstream>

#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/KeyTableCheck.h"
#include "dvd/tree/tests/TreeTestSupport.h"

namespace {

using namespace treetest;

// The fixed 32-bit underlying type lets the values be stored in integer keys.
enum class Mode : uint32_t { Off = 0, Fast = 3, Slow = 7 };

// The constants at namespace scope live for the whole program and so outlast the keys built from
// them.
const int32_t kGlobalDefault = 640;
const std::string kGlobalText = "from a constant";
const bool kTrue = true;

// Checks each way of declaring a key by reading back its default, flags, class and slot index. The
// reference forms take no flags, and the global forms take no slot index either and get -1, which
// means lookup by name.
TEST(Keys, DeclarationForms) {
    const AVTreeKey boolKey = AVTreeKey::MakeBool("b", true, 0, 0);
    const AVTreeKey boolRef = AVTreeKey::MakeBoolRef("b", kTrue, 1);
    const AVTreeKey hexInt = AVTreeKey::MakeInt("i", 5, 4, 2);
    const AVTreeKey allFlags = AVTreeKey::MakeInt("i", 5u, 0xFFFF, 2);
    const AVTreeKey enumKey = AVTreeKey::MakeInt("e", Mode::Slow, 0, 3);
    const AVTreeKey fromGlobal = AVTreeKey::MakeIntFromGlobal("g", kGlobalDefault);
    const AVTreeKey intRef = AVTreeKey::MakeIntRef("r", kGlobalDefault, 4);
    // The double is given as two 32-bit halves, low half first. 1072693248 is 0x3FF00000, the high
    // half of 1.0 in IEEE 754 format.
    const AVTreeKey one = AVTreeKey::MakeDouble("d", 0u, 1072693248u, 0, 5);
    // The low half comes first here too: 0 + 1 * 2^32 = 4294967296.
    const AVTreeKey big = AVTreeKey::MakeInt64("l", 0u, 1u, 0, 6);
    const AVTreeKey negative = AVTreeKey::MakeInt64("l", int64_t{-2}, 0, 6);
    const AVTreeKey wideEmpty = AVTreeKey::MakeWideString("w", u"", 0, 7);
    const AVTreeKey wide = AVTreeKey::MakeWideString("w", u"DVDVolume", 0, 7);
    const AVTreeKey accented = AVTreeKey::MakeWideString("w", u"\u00e9", 0, 7);
    // The explicit length keeps the zero byte inside the text. Built from a plain character
    // pointer, the view would end after "a".
    const AVTreeKey withZero = AVTreeKey::MakeString("s", std::string_view("a\0b", 3), 0, 8);
    const AVTreeKey textGlobal = AVTreeKey::MakeStringFromGlobal("t", kGlobalText);
    const AVTreeKey tree = AVTreeKey::MakeTree("tree", 9);
    const AVTreeKey elements = AVTreeKey::MakeArray("list", "PTLLevel", 10);

    EXPECT_TRUE(boolKey.GetDefault<bool>());
    EXPECT_TRUE(boolRef.GetDefault<bool>());
    EXPECT_EQ(hexInt.GetFlags(), 0);
    // Bits 2 and 4 are removed from the flags: 0xFFFF becomes 0xFFF9, and the 4 given to hexInt
    // becomes 0.
    EXPECT_EQ(allFlags.GetFlags(), 0xFFF9);
    EXPECT_EQ(enumKey.GetDefault<Mode>(), Mode::Slow);
    EXPECT_EQ(enumKey.GetStorageClass(), StorageClass::Int);
    EXPECT_EQ(fromGlobal.GetDefault<int32_t>(), 640);
    EXPECT_EQ(fromGlobal.GetSlotIndex(), -1);
    EXPECT_EQ(intRef.GetDefault<int32_t>(), 640);
    EXPECT_EQ(intRef.GetSlotIndex(), 4);
    EXPECT_EQ(one.GetDefault<double>(), 1.0);
    EXPECT_EQ(big.GetDefault<uint64_t>(), 4294967296u);
    EXPECT_EQ(negative.GetDefault<int64_t>(), -2);
    EXPECT_EQ(wideEmpty.GetDefault<std::string>(), "");
    EXPECT_EQ(wide.GetDefault<std::string>(), "DVDVolume");
    EXPECT_EQ(wide.GetDefault<std::string>().size(), 9u);
    // The one UTF-16 unit takes two bytes when read as UTF-8, and reading it as u16string gives
    // the single unit back.
    EXPECT_EQ(accented.GetDefault<std::string>(), "\xC3\xA9");
    EXPECT_EQ(accented.GetDefault<std::u16string>(), u"\u00e9");
    EXPECT_EQ(withZero.GetDefault<std::string>().size(), 3u);
    EXPECT_EQ(textGlobal.GetDefault<std::string>(), "from a constant");
    EXPECT_EQ(textGlobal.GetSlotIndex(), -1);
    EXPECT_EQ(tree.GetStorageClass(), StorageClass::Tree);
    EXPECT_EQ(tree.GetDefaultSlot().subtree, nullptr);
    EXPECT_EQ(elements.GetStorageClass(), StorageClass::Array);
    EXPECT_EQ(elements.GetElementClassName(), "PTLLevel");
    EXPECT_EQ(elements.GetSlotIndex(), 10);
    // A tree key has no scalar default. Its default slot holds a null subtree, and asking for a
    // number throws instead of giving 0.
    EXPECT_EQ(ErrorOf([&] { (void)tree.GetDefault<int32_t>(); }), "bad cast: tree_storage_class");
}

// Reading an element that is missing, or whose array is missing, gives the key's element default.
// Writing creates the array if needed and fills the gap before the index with that default.
TEST(Keys, TypedArraysReadTheElementDefaultAndPadOnSet) {
    const AVTreeKey flags = AVTreeKey::MakeBoolArray("Flags", false, 0, -1);
    const AVTreeKey levels = AVTreeKey::MakeIntArray("Levels", -1, 0, -1);
    const AVTreeKey gains = AVTreeKey::MakeDoubleArray("Gains", 0u, 1072693248u, 0, -1);
    const AVTreeKey labels = AVTreeKey::MakeStringArray("Labels", "none", 0, -1);
    NodePtr root = new AVTree(N("root"));
    AVTree& tree = *root.AsTree();

    EXPECT_FALSE(FieldKey::GetElement<bool>(flags, tree, 0)); // no array at all
    // There is no array yet, so writing index 1 creates one and adds element 0 with the default,
    // which makes two elements.
    FieldKey::SetElement<bool>(flags, tree, 1, true);
    ASSERT_NE(FieldKey::FindArray(flags, tree), nullptr);
    EXPECT_EQ(FieldKey::FindArray(flags, tree)->ChildCount(), 2u);
    EXPECT_FALSE(FieldKey::GetElement<bool>(flags, tree, 5)); // past the end
    // The array grows from two elements to six: indexes 2 to 4 are padding and 5 takes the value.
    FieldKey::SetElement<bool>(flags, tree, 5, true);
    AVTreeArray& array = *FieldKey::FindArray(flags, tree);
    EXPECT_EQ(array.ChildCount(), 6u);
    const bool expected[] = {false, true, false, false, false, true};
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(FieldKey::GetElement<bool>(flags, tree, i), expected[i]) << i;
    // The padding consists of real children with the element class of the key, not of empty
    // places.
    EXPECT_EQ(array.At(3u).GetStorageClass(), StorageClass::Bool);

    EXPECT_EQ(FieldKey::GetElement<int32_t>(levels, tree, 3), -1);
    FieldKey::SetElement<int32_t>(levels, tree, 2, 8);
    // The padding is the key's default -1, not zero.
    EXPECT_EQ(FieldKey::GetElement<int32_t>(levels, tree, 0), -1);
    EXPECT_EQ(FieldKey::GetElement<int32_t>(levels, tree, 2), 8);
    EXPECT_EQ(FieldKey::GetElement<double>(gains, tree, 9), 1.0);
    EXPECT_EQ(FieldKey::GetElement<std::string>(labels, tree, 0), "none");
    FieldKey::SetElement<std::string>(labels, tree, 1, "one");
    EXPECT_EQ(FieldKey::GetElement<std::string>(labels, tree, 0), "none");
    EXPECT_EQ(FieldKey::GetElement<std::string>(labels, tree, 1), "one");
}

TEST(Keys, SettingTheDefaultRemovesTheChildAndSettingTheCurrentValueMarksNothing) {
    const AVTreeKey visible = AVTreeKey::MakeBool("Visible", true, 0, -1);
    NodePtr root = new AVTree(N("root"));
    AVTree& tree = *root.AsTree();
    // The value differs from the default true, so a child is created to hold it.
    FieldKey::Set<bool>(visible, tree, false);
    EXPECT_EQ(Names(tree), "Visible");
    EXPECT_FALSE(FieldKey::Get<bool>(visible, tree));
    root->ClearChanged();
    FieldKey::Set<bool>(visible, tree, false);
    EXPECT_FALSE(root->IsChanged());
    // In a dynamic tree a default is represented by the missing child, so this write removes
    // Visible. It still counts as a change and marks the root.
    FieldKey::Set<bool>(visible, tree, true);
    EXPECT_EQ(tree.ChildCount(), 0u);
    EXPECT_TRUE(FieldKey::Get<bool>(visible, tree));
    EXPECT_TRUE(root->IsChanged());
}

TEST(Keys, GetConvertsAndFallsBackToTheDefault) {
    NodePtr root = new AVTree(N("root"));
    AVTree& tree = *root.AsTree();
    EXPECT_EQ(FieldKey::Get<int32_t>(kExtra, tree), 11);
    tree.AddChild(new AVTreeLeaf(N("Extra"), 2.9));
    // The conversion from 2.9 to an integer cuts off the fraction and does not round to 3.
    EXPECT_EQ(FieldKey::Get<int32_t>(kExtra, tree), 2);
    EXPECT_EQ(FieldKey::Get<uint32_t>(kExtra, tree), 2u);
    tree.RemoveChild("Extra");
    // A child of the wrong kind is not treated as missing: Get throws instead of falling back to
    // 11. The leaf had to be removed first because names in a tree are unique.
    tree.NewChildTree("Extra");
    EXPECT_EQ(ErrorOf([&] { (void)FieldKey::Get<int32_t>(kExtra, tree); }),
              "bad cast: Attempt to convert a tree/array to a scalar data type.");
}

TEST(Keys, SetReplacesTheChildWithTheKeysFormat) {
    NodePtr root = new AVTree(N("root"));
    AVTree& tree = *root.AsTree();
    // The last argument sets the format of the stored leaf, so 255 is written as "$ff".
    FieldKey::Set<int32_t>(kExtra, tree, 255, nullptr, kFormatHex);
    EXPECT_EQ(tree.Find("Extra")->GetFlags() & kFormatBits, kFormatHex);
    std::ostringstream out;
    tree.Find("Extra")->WriteValue(out, 0);
    EXPECT_EQ(out.str(), "$ff");
    // Gives the leaf a class that does not fit the key. The next Set restores the integer class
    // and leaves one child, not two.
    tree.Find("Extra").GetRef().SetType(StorageClass::Float);
    FieldKey::Set<int32_t>(kExtra, tree, 3);
    EXPECT_EQ(tree.Find("Extra")->GetStorageClass(), StorageClass::Int);
    EXPECT_EQ(FieldKey::Get<int32_t>(kExtra, tree), 3);
    EXPECT_EQ(tree.ChildCount(), 1u);
}

TEST(Keys, AKeyDeclaredHexWritesPlainDecimal) {
    NodePtr root = new AVTree(N("root"));
    // No format is passed to Set, and that decides the output: the key's own declaration does not
    // make the stored leaf hexadecimal.
    FieldKey::Set<int32_t>(kCount, *root, 255);
    std::ostringstream out;
    root.AsTree()->Find("Count")->WriteValue(out, 0);
    EXPECT_EQ(out.str(), "255");
}

// In static form a write goes to the slot even when the value equals the default or the current
// value, and it marks the tree and its parent. This differs from dynamic trees, where such writes
// remove the child or do nothing.
TEST(Keys, StaticTreesUseSlotsAndMarkOnWrite) {
    NodePtr root = new AVTree(N("root"));
    AVTree* prefs = root.AsTree()->NewChildTree("prefs");
    prefs->SetStatic(kPrefsBegin, kPrefsEnd, 0);
    root->ClearChanged();
    EXPECT_EQ(FieldKey::Get<uint32_t>(kCount, *prefs), 7u);
    FieldKey::Set<uint32_t>(kCount, *prefs, 7u, nullptr, kFormatHex); // default or not, the slot is written
    EXPECT_TRUE(root->IsChanged());
    root->ClearChanged();
    FieldKey::Set<uint32_t>(kCount, *prefs, 12u, nullptr, kFormatHex);
    EXPECT_EQ(FieldKey::Get<uint32_t>(kCount, *prefs), 12u);
    EXPECT_EQ(prefs->At(1u).GetFlags(), 0); // format flags are not applied to slots
    EXPECT_TRUE(prefs->IsChanged());
    EXPECT_TRUE(root->IsChanged());
    EXPECT_TRUE(FieldKey::Exists(kCount, *prefs));
    // The entry cannot disappear from a static tree, so Reset puts the default 7 back in place of
    // 12.
    FieldKey::Reset(kCount, *prefs);
    EXPECT_EQ(FieldKey::Get<uint32_t>(kCount, *prefs), 7u);
    // A slot keeps the class of its key. Signed and unsigned 32-bit access both fit an integer
    // slot, but a bool is refused and not converted.
    EXPECT_EQ(ErrorOf([&] { FieldKey::Set<bool>(kCount, *prefs, true); }), "bad cast: bad cast");

    FieldKey::Set<std::u16string>(kTitle, *prefs, u"Disc \u00e9");
    // The same slot can be read as UTF-16 or as UTF-8, with the text converted on access.
    EXPECT_EQ(FieldKey::Get<std::u16string>(kTitle, *prefs), u"Disc \u00e9");
    EXPECT_EQ(FieldKey::Get<std::string>(kTitle, *prefs), "Disc \xC3\xA9");
    FieldKey::Set<uint64_t>(kLanguage, *prefs, 5u);
    EXPECT_EQ(FieldKey::Get<uint64_t>(kLanguage, *prefs), 5u);
}

TEST(Keys, AKeyWithoutSlotIsLookedUpByNameInAStaticTree) {
    NodePtr root = new AVTree(N("prefs"));
    root.AsTree()->SetStatic(kPrefsBegin, kPrefsEnd, 0);
    // Slot index -1 leads to a lookup by name ignoring case, which finds Font. The slot then
    // supplies its value Arial, so this key's own default is not used.
    const AVTreeKey fontByName = AVTreeKey::MakeString("FONT", "unused", 0, -1);
    EXPECT_EQ(FieldKey::Get<std::string>(fontByName, *root), "Arial");
    // The prefs table has no such key. That is no error for a read, which gives the default 11 of
    // the key passed in.
    EXPECT_FALSE(FieldKey::Exists(kExtra, *root));
    EXPECT_EQ(FieldKey::Get<int32_t>(kExtra, *root), 11);
    FieldKey::Set<std::string>(fontByName, *root, "Mono");
    EXPECT_EQ(FieldKey::Get<std::string>(kFont, *root), "Mono");
}

TEST(Keys, SubtreeFields) {
    NodePtr root = new AVTree(N("root"));
    AVTree& tree = *root.AsTree();
    // FindSubtree only looks and gives null when there is nothing, while Locate creates the
    // missing tree and returns the same one on later calls.
    EXPECT_EQ(FieldKey::FindSubtree(kShadow, tree), nullptr);
    AVTree* shadow = FieldKey::Locate(kShadow, tree);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(FieldKey::Locate(kShadow, tree), shadow);
    EXPECT_EQ(FieldKey::FindSubtree(kShadow, tree), shadow);
    EXPECT_EQ(FieldKey::FindArray(kShadow, tree), nullptr); // another kind
    AVTreeArray* items = FieldKey::LocateArray(kItems, tree);
    EXPECT_EQ(FieldKey::FindArray(kItems, tree), items);
    EXPECT_EQ(FieldKey::FindSubtree(kItems, tree), nullptr);
    // A child of another kind is replaced.
    tree.RemoveChild("Shadow");
    tree.AddChild(new AVTreeLeaf(N("Shadow"), 1));
    // Locate discards the leaf to make room for a tree. GetOrCreateChildTree would return null in
    // this case.
    AVTree* replaced = FieldKey::Locate(kShadow, tree);
    EXPECT_EQ(replaced->GetStorageClass(), StorageClass::Tree);
    EXPECT_EQ(tree.ChildCount(), 2u);

    NodePtr model = new AVTree(N("anything"));
    model.AsTree()->AddChild(new AVTreeLeaf(N("v"), 1));
    // The contents of the model are copied into a tree named after the key, which takes the place
    // of the existing Shadow. The model stays outside the tree, without a parent.
    AVTree* inserted = FieldKey::InsertChild(kShadow, tree, model.Get());
    EXPECT_EQ(inserted->GetNameText(), "Shadow");
    EXPECT_EQ(Names(*inserted), "v");
    EXPECT_EQ(model->GetParent(), nullptr); // the caller keeps its node
    EXPECT_EQ(FieldKey::AppendName("path/", kShadow), "path/Shadow");
}

TEST(Keys, StaticSubtreeFieldsAreAbsentUntilCreated) {
    NodePtr root = new AVTree(N("prefs"));
    AVTree& prefs = *root.AsTree();
    prefs.SetStatic(kPrefsBegin, kPrefsEnd, 0);
    EXPECT_EQ(FieldKey::FindSubtree(kShadow, prefs), nullptr);
    EXPECT_EQ(FieldKey::FindArray(kItems, prefs), nullptr);
    // Creates the subtree in its slot and links it to the static parent. Until then both lookups
    // above give null, although the keys are part of the table.
    AVTree* shadow = FieldKey::Locate(kShadow, prefs);
    EXPECT_EQ(shadow->GetParent(), &prefs);
    EXPECT_EQ(FieldKey::FindSubtree(kShadow, prefs), shadow);
    // A subtree in a slot starts out without a key table of its own and needs this call before its
    // fields live in slots.
    shadow->SetStatic(std::begin(kShadowKeys), std::end(kShadowKeys), 0);
    EXPECT_EQ(FieldKey::Get<double>(kBlur, *shadow), 2.5);
    EXPECT_TRUE(FieldKey::Get<bool>(kEnabled, *shadow));
}

TEST(Keys, EnumerationsReadAndWriteAsTheir32BitValue) {
    const AVTreeKey mode = AVTreeKey::MakeInt("Mode", Mode::Fast, 0, -1);
    NodePtr root = new AVTree(N("root"));
    EXPECT_EQ(FieldKey::Get<Mode>(mode, *root), Mode::Fast);
    FieldKey::Set(mode, *root, Mode::Slow);
    EXPECT_EQ(FieldKey::Get<Mode>(mode, *root), Mode::Slow);
    // The enumeration is stored as a plain integer leaf, readable without knowing the type: Slow
    // is 7.
    EXPECT_EQ(root.AsTree()->Find("Mode")->GetInt(), 7u);
}

TEST(KeyTables, TheTestTablesAreSound) {
    // CheckKeyTable returns a list of problem texts, so an empty list means a sound table. The
    // other tests depend on this, since a table out of order makes lookups miss keys.
    EXPECT_TRUE(CheckKeyTable(kPrefsBegin, kPrefsEnd).empty());
    EXPECT_TRUE(CheckKeyTable(std::begin(kShadowKeys), std::end(kShadowKeys)).empty());
}

TEST(KeyTables, OrderAndSlotProblems) {
    const AVTreeKey application = AVTreeKey::MakeString("application_name", "", 0, 0);
    const AVTreeKey build = AVTreeKey::MakeBool("BuildJoliet", false, 0, 1);
    const AVTreeKey discSize = AVTreeKey::MakeInt("discSize", 0, 0, 2);
    const AVTreeKey diskName = AVTreeKey::MakeString("disk_name", "", 0, 3);
    const AVTreeKey divx = AVTreeKey::MakeInt("divxFrequency", 0, 0, 4);
    const AVTreeKey byName = AVTreeKey::MakeInt("extra", 0, 0, -1);
    // The order ignores case, so application_name comes before BuildJoliet. A slot index must
    // equal the position in the table, except for -1, which is accepted anywhere.
    const AVTreeKey* const sound[] = {&application, &build, &discSize, &diskName, &divx, &byName};
    EXPECT_TRUE(CheckKeyTable(std::begin(sound), std::end(sound)).empty());

    const AVTreeKey avSetup = AVTreeKey::MakeTree("AVSetup", 0);
    const AVTreeKey avSetupInit = AVTreeKey::MakeBool("avSetupInitialized", false, 0, 1);
    const AVTreeKey encode = AVTreeKey::MakeTree("EncodeSetup", 2);
    // The second name begins with the first when case is ignored, and the shorter one has to come
    // first.
    const AVTreeKey* const mixedCase[] = {&avSetup, &avSetupInit, &encode};
    EXPECT_TRUE(CheckKeyTable(std::begin(mixedCase), std::end(mixedCase)).empty());

    const AVTreeKey* const swapped[] = {&build, &application};
    const auto problems = CheckKeyTable(std::begin(swapped), std::end(swapped));
    // Problems are reported entry by entry: first the slot index of entry 0, then the order and
    // the slot index of entry 1.
    ASSERT_EQ(problems.size(), 3u); // order, and both slot indexes
    EXPECT_EQ(problems[0], "key \"BuildJoliet\" at 0 has slot index 1");
    EXPECT_EQ(problems[1], "key \"application_name\" at 1 sorts before \"BuildJoliet\"");

    const AVTreeKey upper = AVTreeKey::MakeInt("FONT", 0, 0, -1);
    const AVTreeKey lower = AVTreeKey::MakeInt("font", 0, 0, -1);
    // Both keys have slot index -1, so only their equal names are reported. The null entry is
    // reported by its position and not read as a key.
    const AVTreeKey* const duplicate[] = {&upper, &lower, nullptr};
    const auto duplicateProblems = CheckKeyTable(std::begin(duplicate), std::end(duplicate));
    ASSERT_EQ(duplicateProblems.size(), 2u);
    EXPECT_EQ(duplicateProblems[0], "key \"font\" at 1 has the same name as \"FONT\" before it");
    EXPECT_EQ(duplicateProblems[1], "entry 2 is not set");
}

TEST(KeyTables, ATableOutOfOrderMissesExistingKeys) {
    const AVTreeKey a = AVTreeKey::MakeInt("Alpha", 1, 0, 0);
    const AVTreeKey z = AVTreeKey::MakeInt("Zulu", 2, 0, 1);
    const AVTreeKey m = AVTreeKey::MakeInt("Mike", 3, 0, 2);
    // Zulu stands before Alpha and Mike. SetStatic accepts the table without an error, so the
    // wrong order shows only in lookups.
    const AVTreeKey* const unordered[] = {&z, &a, &m};
    NodePtr root = new AVTree(N("t"));
    root.AsTree()->SetStatic(std::begin(unordered), std::end(unordered), 0);
    // Lookup by name relies on the order. Halving the three entries starts at Alpha, turns right
    // for Zulu and meets only Mike, so Zulu at index 0 is missed while Mike is found.
    EXPECT_FALSE(root->Find("Zulu").IsValid());
    EXPECT_TRUE(root->Find("Mike").IsValid());
}

} // namespace
