// Tests of values: conversions, equality, storage-class changes and the text form of each class.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/tests/TreeTestSupport.h"

namespace {

using treetest::ErrorOf;
using treetest::N;

// Leaves serve as value headers with their slots.
NodePtr Bool(bool v) {
    // The C++ type of the argument selects the constructor and with it the storage class, so each
    // helper fixes its parameter type. Passing a plain int literal to the leaf directly could pick
    // another class.
    return new AVTreeLeaf(NameAtom(), v);
}
NodePtr Int(uint32_t v, uint16_t flags = 0) {
    return new AVTreeLeaf(NameAtom(), v, flags);
}
NodePtr Int64(int64_t v, uint16_t flags = 0) {
    return new AVTreeLeaf(NameAtom(), v, flags);
}
NodePtr Float(double v) {
    return new AVTreeLeaf(NameAtom(), v);
}
// The flags do not alter the stored text; the text-form tests use them to choose how it is
// written.
NodePtr String(const std::string& v, uint16_t flags = 0) {
    return new AVTreeLeaf(NameAtom(), v, flags);
}

// The converted value as text, or the error.
std::string Convert(const AVTreeValueHeader& header, const AVTreeSlot& slot, int32_t target) {
    AVTreeSlot result;
    result.raw = 0;
    // An unsupported conversion throws, and ErrorOf turns that into text, so one expected string
    // per row covers both outcomes.
    std::string error = ErrorOf([&] { StorageClass::DispatchScalar(header, result, slot, target); });
    if (error != "no error") return error;
    // The slot carries no type of its own, so the member read must be the one that belongs to the
    // target class.
    switch (target) {
    case StorageClass::Bool:
        return result.boolValue != 0 ? "true" : "false";
    case StorageClass::Int:
        return std::to_string(result.intValue);
    case StorageClass::Int64:
        return std::to_string(result.int64Value);
    case StorageClass::Float: {
        std::ostringstream out;
        // The stream's default precision of six digits shapes the expected text: 4294967295
        // appears as 4.29497e+09.
        out << result.floatValue;
        return out.str();
    }
    default:
        return "?";
    }
}

std::string Convert(const NodePtr& leaf, int32_t target) {
    return Convert(*leaf.AsLeaf(), leaf.AsLeaf()->GetValue(), target);
}

TEST(Values, ConversionTable) {
    using SC = StorageClass;
    struct Row {
        NodePtr source;
        int32_t target;
        std::string expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Narrowing keeps the low 32 bits: 0x100000005 becomes 5. Floats drop the fraction first, so
    // -2.9 becomes -2 and, as an unsigned int, 4294967294. NaN and values outside the 64-bit range
    // give the smallest int64, -9223372036854775808, whose low 32 bits are 0; that is why 1e300 to
    // Int expects 0. The value -0x1p63 gives the same number but is exactly representable.
    const Row rows[] = {
        {Bool(true), SC::Bool, "true"},
        {Bool(true), SC::Int, "1"},
        {Bool(false), SC::Int64, "0"},
        {Bool(true), SC::Float, "1"},
        {Bool(true), SC::String, "bad cast: bool_storage_class"},
        {Int(0), SC::Bool, "false"},
        {Int(7), SC::Bool, "true"},
        {Int(4294967295u), SC::Int64, "4294967295"},
        {Int(4294967295u), SC::Float, "4.29497e+09"},
        {Int(5), SC::String, "bad cast: int_storage_class"},
        {Int64(-1), SC::Float, "-1"},
        {Int64(-1), SC::Int, "4294967295"},
        {Int64(0x100000005LL), SC::Int, "5"},
        {Int64(0), SC::Bool, "false"},
        {Int64(5), SC::String, "bad cast: int64_storage_class"},
        {Float(2.9), SC::Int, "2"},
        {Float(-2.9), SC::Int, "4294967294"},
        {Float(-2.9), SC::Int64, "-2"},
        {Float(2.9), SC::Bool, "bad cast: float_storage_class"},
        {Float(2.9), SC::String, "bad cast: float_storage_class"},
        {Float(1e300), SC::Int64, "-9223372036854775808"},
        {Float(-1e300), SC::Int64, "-9223372036854775808"},
        {Float(nan), SC::Int64, "-9223372036854775808"},
        {Float(1e300), SC::Int, "0"},
        {Float(0x1p63), SC::Int64, "-9223372036854775808"},
        {Float(-0x1p63), SC::Int64, "-9223372036854775808"},
        {Float(0x1p62), SC::Int64, "4611686018427387904"},
        {String("5"), SC::Int, "bad cast: string_storage_class"},
        {String("5"), SC::Bool, "bad cast: string_storage_class"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Convert(row.source, row.target), row.expected)
            << "from " << row.source->GetStorageClass() << " to " << row.target;
    }
    // Classes without conversions: special names, subtrees, class 0.
    AVTreeLeaf special(AVTreeLeaf::SearchKey{}, "text", true);
    EXPECT_EQ(Convert(special, special.GetValue(), SC::Int), "bad cast: special_name_storage_class");
    AVTreeLeaf none(AVTreeLeaf::SearchKey{}, N("x"), true);
    // Class 0 has an empty name, so its error carries a general message instead of a class name.
    EXPECT_EQ(Convert(none, none.GetValue(), SC::Int), "bad cast: Cannot convert data type.");
    // Keys can act as value headers as well as leaves; here their default slots supply the values.
    const AVTreeKey tree = AVTreeKey::MakeTree("t", -1);
    const AVTreeKey array = AVTreeKey::MakeArray("a", -1);
    EXPECT_EQ(Convert(tree, tree.GetDefaultSlot(), SC::Bool), "bad cast: tree_storage_class");
    EXPECT_EQ(Convert(array, array.GetDefaultSlot(), SC::Float), "bad cast: array_storage_class");
}

TEST(Values, FailedConversionLeavesTheResultUntouched) {
    const NodePtr source = Float(2.9);
    AVTreeSlot result;
    // A pattern that fills all 64 bits exposes even a partial write, such as one setting only the
    // bool or the int.
    result.raw = 0x0123456789ABCDEFull;
    EXPECT_EQ(ErrorOf([&] {
                  StorageClass::DispatchScalar(*source.AsLeaf(), result, source.AsLeaf()->GetValue(),
                                               StorageClass::Bool);
              }),
              "bad cast: float_storage_class");
    EXPECT_EQ(result.raw, 0x0123456789ABCDEFull);
    // The source must survive the failed conversion as well.
    EXPECT_DOUBLE_EQ(source.AsLeaf()->GetFloat(), 2.9);
}

TEST(Values, StorageClassNames) {
    const char* const expected[] = {"",
                                    "special_name_storage_class",
                                    "bool_storage_class",
                                    "int_storage_class",
                                    "int64_storage_class",
                                    "float_storage_class",
                                    "string_storage_class",
                                    "tree_storage_class",
                                    "array_storage_class"};
    // The array index is the class code, so the order of the expected names is part of the check.
    for (int32_t code = 0; code <= 8; ++code) EXPECT_STREQ(StorageClass::Name(code), expected[code]);
    // A code past the last class yields an empty string, not a null pointer, which STREQ would
    // tell apart.
    EXPECT_STREQ(StorageClass::Name(9), "");
}

std::string LeafText(const NodePtr& leaf, int32_t indent = 0) {
    std::ostringstream out;
    leaf->WriteText(out, indent);
    return out.str();
}

// Building from numbers keeps a hex escape from swallowing the characters after it, and allows
// values above 0x7f.
std::string Bytes(std::initializer_list<int> bytes) {
    std::string text;
    for (int b : bytes) text.push_back(static_cast<char>(b));
    return text;
}

TEST(Values, TextForms) {
    struct Row {
        NodePtr leaf;
        int32_t indent;
        std::string expected;
    };
    std::string bytes33;
    // 33 bytes is one more than a line of hex text holds, so the last byte, 0x20, has to go on a
    // continuation line.
    for (int i = 0; i < 33; ++i) bytes33.push_back(static_cast<char>(i));
    // Binary output is padded to the full width: 5 takes 29 zeros plus 101 for 32 digits, or 61
    // zeros plus 101 for 64. Hex output is not padded, and binary wins when both flags are set.
    // 64-bit decimals are written unsigned, so -1 prints as 18446744073709551615. Floats show 20
    // significant digits, and 1e21 expects a three-digit exponent. Hex strings are grouped by four
    // bytes; the indent of 2 appears as two tabs before the continuation line.
    const Row rows[] = {
        {Bool(true), 0, "true"},
        {Bool(false), 0, "false"},
        {Int(255), 0, "255"},
        {Int(4294967295u), 0, "4294967295"},
        {Int(255, kFormatHex), 0, "$ff"},
        {Int(0, kFormatHex), 0, "$0"},
        {Int(255, kFormatBinary), 0, "%" + std::string(24, '0') + std::string(8, '1')},
        {Int(5, kFormatBinary | kFormatHex), 0, "%" + std::string(29, '0') + "101"},
        {Int64(5), 0, "5ULL"},
        {Int64(-1), 0, "18446744073709551615ULL"},
        {Int64(0x1FF, kFormatHex), 0, "$1ff"},
        {Int64(5, kFormatBinary), 0, "%" + std::string(61, '0') + "101"},
        {Float(1.0), 0, "1.0000000000000000000"},
        {Float(0.5), 0, "0.50000000000000000000"},
        {Float(1e21), 0, "1.0000000000000000000e+021"},
        {Float(-5.0), 0, "-5.0000000000000000000"},
        {String(Bytes({1, '\t'})), 0, "\"\\x01\\t\""},
        {String(Bytes({0xE9})), 0, "\"\\xe9\""},
        {String("a\"b\\c\r\n~\x7f"), 0, "\"a\\\"b\\\\c\\r\\n~\\x7f\""},
        {String(Bytes({1, 2, 3, 4, 5}), kFormatHex), 0, "\"\\$01020304 05\""},
        {String("", kFormatHex), 0, "\"\\$\""},
        {String(bytes33, kFormatHex), 2,
         "\"\\$00010203 04050607 08090a0b 0c0d0e0f 10111213 14151617 18191a1b 1c1d1e1f\n\t\t   20\""},
    };
    for (const Row& row : rows) EXPECT_EQ(LeafText(row.leaf, row.indent), row.expected);

    AVTreeLeaf special(AVTreeLeaf::SearchKey{}, "bare text", true);
    std::ostringstream out;
    // Unlike string values, special names are written without quotes.
    special.WriteText(out, 0);
    EXPECT_EQ(out.str(), "bare text");
}

TEST(Values, TextFormsLeaveTheStreamAsTheWriterSetIt) {
    std::ostringstream out;
    Float(1.0)->WriteText(out, 0);
    // Formatting set by WriteText stays on the stream, so whatever the caller prints next inherits
    // the precision, the forced decimal point and the zero fill. Code that restored them would
    // fail here.
    EXPECT_EQ(out.precision(), 20);
    EXPECT_TRUE((out.flags() & std::ios_base::showpoint) != 0);
    String("ab", kFormatHex)->WriteText(out, 0);
    EXPECT_EQ(out.fill(), '0');
}

TEST(Values, Equality) {
    const AVTreeKey treeKey = AVTreeKey::MakeTree("t", -1);
    AVTreeSlot a;
    AVTreeSlot b;
    EXPECT_TRUE(AVTreeValue::Equals(treeKey, a, b)); // both without subtree
    NodePtr empty = new AVTree(N("t"));
    // The slot gets a plain pointer, while the NodePtr declared above keeps the tree alive for the
    // comparisons.
    b.subtree = empty.AsTree();
    EXPECT_FALSE(AVTreeValue::Equals(treeKey, a, b)); // one empty subtree against none
    NodePtr other = new AVTree(N("other name"));
    a.subtree = other.AsTree();
    EXPECT_TRUE(AVTreeValue::Equals(treeKey, a, b)); // deep, own names ignored

    const NodePtr zero = Float(0.0);
    const NodePtr minusZero = Float(-0.0);
    const NodePtr nan = Float(std::nan(""));
    const AVTreeLeaf& z = *zero.AsLeaf();
    // Floats compare by value, not by bits: 0.0 equals -0.0 although their sign bits differ, and
    // NaN does not equal even itself.
    EXPECT_TRUE(AVTreeValue::Equals(z, z.GetValue(), minusZero.AsLeaf()->GetValue()));
    EXPECT_FALSE(AVTreeValue::Equals(z, nan.AsLeaf()->GetValue(), nan.AsLeaf()->GetValue()));
    // The header only tells how to compare. Its own text "x" plays no part; the two slots both
    // hold "ab". The temporary leaves live until the end of the full expression, so the slots stay
    // valid during the call.
    EXPECT_TRUE(AVTreeValue::Equals(*String("x").AsLeaf(), String("ab").AsLeaf()->GetValue(),
                                    String("ab").AsLeaf()->GetValue()));

    const char* text = "same";
    AVTreeLeaf s1(AVTreeLeaf::SearchKey{}, text, true);
    AVTreeLeaf s2(AVTreeLeaf::SearchKey{}, text, true);
    // The copy puts equal characters at another address, and it must outlive s3, whose comparison
    // depends on that address.
    const std::string copy = text;
    AVTreeLeaf s3(AVTreeLeaf::SearchKey{}, copy.c_str(), true);
    EXPECT_TRUE(AVTreeValue::Equals(s1, s1.GetValue(), s2.GetValue()));  // same pointer
    EXPECT_FALSE(AVTreeValue::Equals(s1, s1.GetValue(), s3.GetValue())); // same text elsewhere

    AVTreeLeaf none(AVTreeLeaf::SearchKey{}, N("n"), true);
    // Class 0 has no notion of equality, so even a slot compared with itself is unequal.
    EXPECT_FALSE(AVTreeValue::Equals(none, none.GetValue(), none.GetValue()));
}

TEST(Values, SetStorageClassKeepsTheValueOfTheSameClassAndResetsOtherwise) {
    NodePtr leaf = String("kept");
    AVTreeLeaf& l = *leaf.AsLeaf();
    // The reference and l reach the same leaf, so type changes made through ref are visible in l
    // without fetching it again.
    AVTreeRef ref(leaf.Get());
    // Setting the class the leaf already has must be a no-op, otherwise the text would be lost.
    ref.SetType(StorageClass::String);
    EXPECT_EQ(l.GetString(), "kept");
    ref.SetType(StorageClass::Int);
    EXPECT_EQ(l.GetStorageClass(), StorageClass::Int);
    EXPECT_EQ(l.GetInt(), 0u);
    ref.SetType(StorageClass::String);
    // The detour through Int discarded the text: returning to String starts empty and does not
    // bring "kept" back.
    EXPECT_EQ(l.GetString(), "");
}

TEST(Values, ReadsConvertThroughReferences) {
    NodePtr tree = new AVTree(N("root"));
    AVTreeMultiNode& root = *tree.AsTree();
    root.AddChild(new AVTreeLeaf(N("f"), 2.9));
    root.AddChild(new AVTreeLeaf(N("i"), 4294967295u));
    root.AddChild(new AVTreeLeaf(N("s"), std::string("text")));
    EXPECT_EQ(root.Find("f")->GetInt(), 2u);
    // Int is unsigned, so widening gives 4294967295 and not -1.
    EXPECT_EQ(root.Find("i")->GetInt64(), 4294967295LL);
    EXPECT_DOUBLE_EQ(root.Find("i")->GetFloat(), 4294967295.0);
    EXPECT_TRUE(root.Find("i")->GetBool());
    EXPECT_EQ(root.Find("s")->GetString(), "text");
    // Strings take no part in conversions in either direction: a float cannot be read as text, nor
    // text as a number. The error names the class of the stored value, not the requested one.
    EXPECT_EQ(ErrorOf([&] { (void)root.Find("f")->GetString(); }), "bad cast: float_storage_class");
    EXPECT_EQ(ErrorOf([&] { (void)root.Find("s")->GetInt(); }), "bad cast: string_storage_class");
}

TEST(Values, WideTextIsStoredAsUtf8OneUnitAtATime) {
    NodePtr leaf = new AVTreeLeaf(N("w"), std::u16string(u"\u00e9\u20ac"));
    // U+00E9 takes two bytes, C3 A9, and U+20AC takes three, E2 82 AC.
    EXPECT_EQ(leaf.AsLeaf()->GetString(), "\xC3\xA9\xE2\x82\xAC");
    NodePtr pair = new AVTreeLeaf(N("w"), std::u16string(u"\U0001F600"));
    // U+1F600 is two UTF-16 units, D83D and DE00. Each is encoded alone as three bytes, giving 6,
    // where the joined code point would take 4 in standard UTF-8.
    EXPECT_EQ(pair.AsLeaf()->GetString().size(), 6u); // two three-byte sequences
}

} // namespace
