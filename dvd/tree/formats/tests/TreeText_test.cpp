// Tests of the tree text format: writer, tokens, errors, line numbers, nesting, round trip, bad input.
// Expected texts are written down from the format's definition; the round trip of random trees and the
// mutation loop over valid texts (a tree or a parse error, never a crash) are seeded and bounded.
#include "dvd/tree/formats/TreeText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include "dvd/platform/base/text/NameAtom.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/formats/tests/DeepTreeSupport.h"
#include "dvd/tree/tests/TreeTestSupport.h"

namespace {

using treetest::Parse;
using treetest::TwoFieldSchema;

std::string Write(const AVTreeBase& root) {
    std::ostringstream out;
    out << root;
    return out.str();
}

// The text of the error parsing raises, or "(none)".
std::string ParseError(const std::string& text) {
    try {
        Parse(text);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "(none)";
}

// The tree of the format's example: prefs with Version 3, Items [1, {}] and Sub {Name "x"}.
NodePtr ExampleTree() {
    NodePtr root(new AVTree(InternName("prefs")));
    AVTree* prefs = root.AsTree();
    prefs->AddChild(new AVTreeLeaf(InternName("Version"), uint32_t{3}));
    AVTreeArray* items = prefs->NewChildArray("Items");
    items->AddChild(new AVTreeLeaf(NameAtom(), uint32_t{1}));
    items->AddChild(new AVTree());
    prefs->NewChildTree("Sub")->AddChild(new AVTreeLeaf(InternName("Name"), std::string("x")));
    return root;
}

// The example as the format's definition prints it.
const char kExampleText[] = "prefs = \n"
                            "{\n"
                            "\tItems = \n"
                            "\t[\n"
                            "/*0*/\t1,\n"
                            "/*1*/\t{}\n"
                            "\t];\n"
                            "\tSub = \n"
                            "\t{\n"
                            "\t\tName = \"x\";\n"
                            "\t};\n"
                            "\tVersion = 3;\n"
                            "}";

// Name, storage class, format bits and value of every node agree (AVTreeRef::Equals leaves the format
// bits out). Reports the first difference.
::testing::AssertionResult SameTree(const AVTreeBase& a, const AVTreeBase& b) {
    if (a.GetNameText() != b.GetNameText()) {
        return ::testing::AssertionFailure() << "names " << a.GetNameText() << " / " << b.GetNameText();
    }
    if (!ConstAVTreeRef(&a).Equals(ConstAVTreeRef(&b))) {
        return ::testing::AssertionFailure() << "values differ under " << a.GetPathText();
    }
    std::vector<std::pair<const AVTreeBase*, const AVTreeBase*>> pending{{&a, &b}};
    while (!pending.empty()) {
        const auto [x, y] = pending.back();
        pending.pop_back();
        if (x->GetFormatFlags() != y->GetFormatFlags()) {
            return ::testing::AssertionFailure() << "format bits differ at " << x->GetPathText();
        }
        const AVTreeMultiNode* mx = x->AsMultiNode();
        const AVTreeMultiNode* my = y->AsMultiNode();
        if (mx == nullptr) continue;
        for (uint32_t i = 0; i < mx->ChildCount(); ++i) {
            pending.emplace_back(mx->GetChildRefAt(i)->GetNode(), my->GetChildRefAt(i)->GetNode());
        }
    }
    return ::testing::AssertionSuccess();
}

// ---- Writer ---------------------------------------------------------------------------------

TEST(TreeTextWriter, ExampleByteForByte) {
    NodePtr root = ExampleTree();
    EXPECT_EQ(Write(*root), kExampleText);
}

TEST(TreeTextWriter, EmptyContainersAndRoots) {
    NodePtr tree(new AVTree());
    EXPECT_EQ(Write(*tree), "{}");
    NodePtr array(new AVTreeArray(InternName("list")));
    EXPECT_EQ(Write(*array), "list = \n[]");
    NodePtr leaf(new AVTreeLeaf(InternName("n"), uint32_t{255}, kFormatHex));
    EXPECT_EQ(Write(*leaf), "n = $ff");
    NodePtr unnamed(new AVTreeLeaf(NameAtom(), uint64_t{5}));
    EXPECT_EQ(Write(*unnamed), "5ULL");
}

TEST(TreeTextWriter, MembersInCaseInsensitiveNameOrder) {
    NodePtr root(new AVTree());
    for (const char* name : {"Zed", "Name", "age"})
        root.AsTree()->AddChild(new AVTreeLeaf(InternName(name), true));
    const std::string text = Write(*root);
    EXPECT_EQ(text, "{\n\tage = true;\n\tName = true;\n\tZed = true;\n}");
    NodePtr back = Parse(text);
    EXPECT_TRUE(SameTree(*root, *back));
    EXPECT_EQ(back.AsTree()->GetChildRefAt(1)->GetName().Text(), "Name");
}

TEST(TreeTextWriter, StaticTreeWritesOnlyFieldsOffTheirDefaults) {
    NodePtr root(new AVTree(InternName("s")));
    AVTree* tree = root.AsTree();
    const TwoFieldSchema& schema = TwoFieldSchema::Get();
    tree->SetStatic(schema.keys, schema.keys + 2, 0);
    EXPECT_EQ(Write(*root), "s = \n{}");
    tree->SetAt<uint32_t>(0, 9);
    EXPECT_EQ(Write(*root), "s = \n{\n\tCount = 9;\n}");
    tree->GetChild("Inner").AsTree()->AddChild(new AVTreeLeaf(InternName("x"), 1.0));
    EXPECT_EQ(Write(*root),
              "s = \n{\n\tCount = 9;\n\tInner = \n\t{\n\t\tx = 1.0000000000000000000;\n\t};\n}");
}

TEST(TreeTextWriter, ChildLineOfAnArrayElement) {
    NodePtr root(new AVTreeArray());
    root.AsArray()->AddChild(new AVTreeLeaf(InternName("v"), std::string("a\tb")));
    std::ostringstream out;
    root.AsArray()->At(0u).WriteNamed(out, 2, 12);
    EXPECT_EQ(out.str(), "/*12*/\tv = \"a\\tb\"");
}

TEST(TreeTextWriter, NothingIsWrittenToAFailedStream) {
    NodePtr root = ExampleTree();
    std::ostringstream out;
    out.setstate(std::ios_base::failbit);
    out << *root;
    out.clear();
    EXPECT_EQ(out.str(), "");
}

TEST(TreeTextWriter, IndexCommentsStayDecimalAfterHexValues) {
    NodePtr root(new AVTreeArray());
    for (uint32_t i = 0; i < 11; ++i) root.AsArray()->AddChild(new AVTreeLeaf(NameAtom(), i, kFormatHex));
    const std::string text = Write(*root);
    const std::string tail = "/*9*/$9,\n/*10*/$a\n]";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
}

// ---- Parser: tokens ---------------------------------------------------------------------------

struct ScalarRow {
    std::string text;
    int32_t storageClass;
    uint16_t format;
    uint64_t integer;  // Bool, Int, Int64
    double real;       // Float
    std::string bytes; // String
};

TEST(TreeTextParser, ScalarTokens) {
    using namespace std::string_literals;
    const ScalarRow rows[] = {
        {"-5", StorageClass::Float, 0, 0, -5.0, ""},
        {"5", StorageClass::Int, 0, 5, 0, ""},
        {"5ULL", StorageClass::Int64, 0, 5, 0, ""},
        {"$5", StorageClass::Int, kFormatHex, 5, 0, ""},
        {"%101", StorageClass::Int, kFormatBinary, 5, 0, ""},
        {"4294967295", StorageClass::Int, 0, 4294967295u, 0, ""},
        {"4294967296", StorageClass::Int, 0, 4294967295u, 0, ""}, // saturates
        {"99999999999999999999999", StorageClass::Int, 0, 4294967295u, 0, ""},
        {"+7", StorageClass::Int, 0, 7, 0, ""},
        {"7U", StorageClass::Int, 0, 7, 0, ""},
        {"7UL", StorageClass::Int, 0, 7, 0, ""},
        {"18446744073709551617ULL", StorageClass::Int64, 0, 1, 0, ""}, // modulo 2^64
        {"$", StorageClass::Int, kFormatHex, 0, 0, ""},
        {"$FfFfFfFf", StorageClass::Int, kFormatHex, 0xFFFFFFFFu, 0, ""},
        {"$123456789", StorageClass::Int64, kFormatHex, 0x123456789u, 0, ""},
        {"$000000001", StorageClass::Int64, kFormatHex, 1, 0, ""}, // more than 8 digits
        {"$11112222333344445555", StorageClass::Int64, kFormatHex, 0x2222333344445555u, 0, ""},
        {"%", StorageClass::Int, kFormatBinary, 0, 0, ""},
        {"%" + std::string(33, '1'), StorageClass::Int64, kFormatBinary, 0x1FFFFFFFFu, 0, ""},
        {".5", StorageClass::Float, 0, 0, 0.5, ""},
        {"5.", StorageClass::Float, 0, 0, 5.0, ""},
        {"+2.5", StorageClass::Float, 0, 0, 2.5, ""},
        {"-.25", StorageClass::Float, 0, 0, -0.25, ""},
        {"1.5e3", StorageClass::Float, 0, 0, 1500.0, ""},
        {"2.5E-2", StorageClass::Float, 0, 0, 0.025, ""},
        {"1.0000000000000000000e+021", StorageClass::Float, 0, 0, 1e21, ""},
        {"1.0e999", StorageClass::Float, 0, 0, HUGE_VAL, ""},
        {"-1.0e-999", StorageClass::Float, 0, 0, -0.0, ""},
        {"-", StorageClass::Float, 0, 0, 0.0, ""},
        {"true", StorageClass::Bool, 0, 1, 0, ""},
        {"FALSE", StorageClass::Bool, 0, 0, 0, ""},
        {"tRuE", StorageClass::Bool, 0, 1, 0, ""},
        {R"("a\tb\n\r")", StorageClass::String, 0, 0, 0, "a\tb\n\r"},
        {R"("\x41\xe9\x00")", StorageClass::String, 0, 0, 0, "A\xe9\0"s},
        {R"("\"\\\q")", StorageClass::String, 0, 0, 0, "\"\\q"},
        {R"("x\$y")", StorageClass::String, 0, 0, 0, "x$y"}, // \$ past the start is a dollar sign
        {"\"raw\r\nbreak\"", StorageClass::String, 0, 0, 0, "raw\r\nbreak"},
        {"\"a\0b\""s, StorageClass::String, 0, 0, 0, "a\0b"s},
        {"\"unclosed", StorageClass::String, 0, 0, 0, "unclosed"},
        {R"("\$01020304 05")", StorageClass::String, kFormatHex, 0, 0, "\x01\x02\x03\x04\x05"},
        {"\"\\$0a0B\n\t   ff\"", StorageClass::String, kFormatHex, 0, 0, "\x0a\x0b\xff"},
        {R"("\$")", StorageClass::String, kFormatHex, 0, 0, ""},
        {"\"\\$01", StorageClass::String, kFormatHex, 0, 0, "\x01"},
    };
    for (const ScalarRow& row : rows) {
        SCOPED_TRACE(row.text);
        NodePtr node = Parse(row.text);
        ASSERT_TRUE(node);
        EXPECT_EQ(node->GetRefCount(), 1);
        ASSERT_EQ(node->GetStorageClass(), row.storageClass);
        EXPECT_EQ(node->GetFormatFlags(), row.format);
        EXPECT_TRUE(node->GetName().IsNull());
        const AVTreeLeaf* leaf = node.AsLeaf();
        switch (row.storageClass) {
        case StorageClass::Bool:
            EXPECT_EQ(leaf->GetBool(), row.integer != 0);
            break;
        case StorageClass::Int:
            EXPECT_EQ(leaf->GetInt(), row.integer);
            break;
        case StorageClass::Int64:
            EXPECT_EQ(static_cast<uint64_t>(leaf->GetInt64()), row.integer);
            break;
        case StorageClass::Float:
            EXPECT_EQ(leaf->GetFloat(), row.real);
            EXPECT_EQ(std::signbit(leaf->GetFloat()), std::signbit(row.real));
            break;
        default:
            EXPECT_EQ(leaf->GetString(), row.bytes);
            break;
        }
    }
}

TEST(TreeTextParser, NamedRootAndMembers) {
    NodePtr root = Parse("prefs = { a = -5 b = 5; c = 5ULL; d = $5 e = %101 }");
    EXPECT_EQ(root->GetNameText(), "prefs");
    AVTree* tree = root.AsTree();
    EXPECT_EQ(tree->GetChild("a").GetFloat(), -5.0);
    EXPECT_EQ(tree->GetChild("b").GetStorageClass(), StorageClass::Int);
    EXPECT_EQ(tree->GetChild("c").GetStorageClass(), StorageClass::Int64);
    EXPECT_EQ(tree->GetChild("d").GetFlags() & kFormatBits, kFormatHex);
    EXPECT_EQ(tree->GetChild("e").GetInt(), 5u);
    EXPECT_EQ(tree->GetChild("e").GetFlags() & kFormatBits, kFormatBinary);
}

TEST(TreeTextParser, ExampleReadsBackAsTheTree) {
    NodePtr expected = ExampleTree();
    NodePtr parsed = Parse(kExampleText);
    EXPECT_TRUE(SameTree(*expected, *parsed));
    EXPECT_EQ(parsed->GetRefCount(), 1); // returned with a count of 0, now held once
}

TEST(TreeTextParser, SemicolonsAndIndexCommentsAreOptionalDecoration) {
    NodePtr with = Parse("{a=1;b=[/*0*/1,/*1*/2];c=\"x\";}");
    NodePtr without = Parse("{a=1 b=[1,2] // line comment\n c=\"x\"}");
    EXPECT_TRUE(SameTree(*with, *without));
    EXPECT_EQ(with.AsTree()->GetChild("b").AsArray()->ChildCount(), 2u);
}

TEST(TreeTextParser, ArrayElementsMayBeNamed) {
    NodePtr root = Parse("[first = 1, 2, first = {}]");
    AVTreeArray* array = root.AsArray();
    ASSERT_EQ(array->ChildCount(), 3u);
    EXPECT_EQ(array->At(0u).GetName().Text(), "first");
    EXPECT_TRUE(array->At(1u).GetName().IsNull());
    EXPECT_EQ(array->At(2u).GetStorageClass(), StorageClass::Tree);
}

TEST(TreeTextParser, TextAfterTheRootIsNotRead) {
    for (const char* text : {"5 rest", "{a=1} rest", "\"s\" rest", "[] rest", "$f rest"}) {
        SCOPED_TRACE(text);
        std::istringstream in(text);
        NodePtr root(ParseAVTreeText(in));
        std::string rest;
        std::getline(in, rest);
        EXPECT_EQ(rest, " rest");
    }
}

TEST(TreeTextParser, LongTokensAreCutButStringsAreNot) {
    const std::string longName(5000, 'n');
    NodePtr root = Parse("{" + longName + " = " + std::string(5000, '9') + "; s = \"" + longName + "\"}");
    AVTree* tree = root.AsTree();
    ASSERT_EQ(tree->ChildCount(), 2u);
    const AVTreeRef number = tree->At(0u);
    EXPECT_EQ(number.GetName().Text(), std::string(4095, 'n'));
    EXPECT_EQ(number.GetInt(), 4294967295u);
    EXPECT_EQ(tree->GetChild("s").GetString(), longName);
}

// ---- Parser: errors ---------------------------------------------------------------------------

struct ErrorRow {
    std::string text;
    std::string error;
};

TEST(TreeTextParser, ErrorsAndTheirLines) {
    using namespace std::string_literals;
    const std::string prefix = "Error parsing AVTree: line ";
    const ErrorRow rows[] = {
        {"", prefix + "0; unexpected EOF"},
        {" \n\t \r\n ", prefix + "2; unexpected EOF"}, // only white space
        {"/* unclosed comment", prefix + "0; unexpected EOF"},
        {"a =", prefix + "0; unexpected EOF"},
        {"[1 2]", prefix + "0; comma expected"},
        {"[1", prefix + "0; comma expected"},
        {"[1,2,]", "Urecognized node at line 0"},
        {"[,1]", "Urecognized node at line 0"},
        {"{a=1 b}", prefix + "0; equals sign required"},
        {"a", prefix + "0; equals sign required"},
        {"{5=1}", prefix + "0; identifier required"},
        {"{true=1}", prefix + "0; identifier required"},
        {"{a=1", prefix + "0; identifier required"}, // the end inside a tree
        {"{a=1,}", prefix + "0; identifier required"},
        {"a = b", "Urecognized node at line 0"}, // a lone identifier
        {"}", "Urecognized node at line 0"},
        {";", "Urecognized node at line 0"},
        {"/ 1", "Urecognized node at line 0"},
        {"+", "Urecognized node at line 0"},
        {"[\0]"s, "Urecognized node at line 0"},
        {"\xff", "Urecognized node at line 0"},
        {R"("\x4g")", prefix + "0; bad token"},
        {R"("\x4)", prefix + "0; bad token"},
        {R"("\)", prefix + "0; bad token"},
        {R"("\$0g")", prefix + "0; bad token"},
        {R"("\$012")", prefix + "0; bad token"}, // odd number of hex digits
        {R"("\$0\1")", prefix + "0; bad token"},
        {"{a=1;A=2}", "Item A already exists in tree "},
        {"{a=1;a={}}", "Item a already exists in tree "},
        // Line breaks count wherever they stand; escaped ones do not.
        {"{\n\n\n a = \"x\\ny\" b }", prefix + "3; equals sign required"},
        {"{ a = \"x\ny\" b }", prefix + "1; equals sign required"},
        {"{\r\n\r\n a }", prefix + "2; equals sign required"},
        {"{\r\r a }", prefix + "2; equals sign required"},
        {"{\n\r a }", prefix + "2; equals sign required"},
        {"/*\n\n*/ }", "Urecognized node at line 2"},
        {"// comment\r\n}", "Urecognized node at line 1"},
        {"\"\\$01\n02\" x", "(none)"},
        {"[\"\\$01\n\r\n02\" x]", prefix + "2; comma expected"},
        {std::string(kMaxTreeTextNesting, '['), prefix + "0; unexpected EOF"},
        {std::string(kMaxTreeTextNesting + 1, '['), prefix + "0; nesting too deep"},
        {"\n" + std::string(1000000, '['), prefix + "1; nesting too deep"},
    };
    for (const ErrorRow& row : rows) {
        SCOPED_TRACE(row.text.substr(0, 40));
        EXPECT_EQ(ParseError(row.text), row.error);
    }
}

// Text of `depth` containers inside one another, trees and arrays in turn, around the int 1.
std::string NestedText(uint32_t depth) {
    std::string text = "r = ";
    for (uint32_t i = 0; i < depth; ++i) text += i % 2 == 0 ? "{a=" : "[";
    text += "1";
    for (uint32_t i = depth; i-- > 0;) text += i % 2 == 0 ? "}" : "]";
    return text;
}

using deeptree::CountingBuffer;

TEST(TreeTextParser, NestingUpToTheLimitReadsAndWrites) {
    NodePtr root = Parse(NestedText(kMaxTreeTextNesting));
    // Each level is indented by its depth, so this text is some 150 MB: count it instead of keeping it.
    CountingBuffer sink;
    std::ostream out(&sink);
    out << *root;
    EXPECT_TRUE(out.good());
    EXPECT_GT(sink.count, std::size_t{100} * 1000 * 1000);
    EXPECT_EQ(ParseError("x = {a=" + NestedText(kMaxTreeTextNesting).substr(4) + "}"),
              "Error parsing AVTree: line 0; nesting too deep");
}

TEST(TreeTextRoundTrip, DeeplyNestedText) {
    NodePtr root = Parse(NestedText(1000));
    const std::string written = Write(*root);
    NodePtr back = Parse(written);
    EXPECT_TRUE(SameTree(*root, *back));
    EXPECT_EQ(Write(*back), written);
}

// ---- Round trip -------------------------------------------------------------------------------

// Random trees of every storage class and format, with identifier names, which the format promises to
// read back as equal trees with the same format bits.
class RandomTextTrees {
public:
    explicit RandomTextTrees(uint32_t seed) : rng_(seed) {}

    NodePtr Root() { return Value(Pick(3) == 0 ? NameAtom() : NewName(), 0); }

private:
    uint32_t Pick(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng_); }

    NameAtom NewName() {
        static const char kStart[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_";
        static const char kRest[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789";
        std::string name(1, kStart[Pick(sizeof kStart - 1)]);
        for (uint32_t n = Pick(10); n > 0; --n) name += kRest[Pick(sizeof kRest - 1)];
        name += std::to_string(serial_++); // unique even without regard to case; never true or false
        return InternName(name);
    }

    AVTreeBase* Scalar(const NameAtom& name) {
        const uint16_t formats[] = {0, kFormatHex, kFormatBinary};
        switch (Pick(5)) {
        case 0:
            return new AVTreeLeaf(name, Pick(2) == 1);
        case 1: {
            const uint32_t value = Pick(4) == 0 ? Pick(3) * 0x7FFFFFFFu : static_cast<uint32_t>(rng_());
            return new AVTreeLeaf(name, value, formats[Pick(3)]);
        }
        case 2: {
            const uint16_t format = formats[Pick(3)];
            uint64_t value = (static_cast<uint64_t>(rng_()) << 32 | rng_()) >> Pick(64);
            // Hex int64 values below 2^32 read back as ints: the format does not keep them apart.
            if (format == kFormatHex && value <= UINT32_MAX) value |= uint64_t{1} << 32;
            return new AVTreeLeaf(name, value, format);
        }
        case 3: {
            double value = 0;
            do {
                const uint64_t bits = static_cast<uint64_t>(rng_()) << 32 | rng_();
                std::memcpy(&value, &bits, sizeof value);
                if (Pick(2) == 0)
                    value = std::ldexp(static_cast<double>(rng_()) - 2e9, -static_cast<int>(Pick(40)));
            } while (!std::isfinite(value));
            return new AVTreeLeaf(name, value);
        }
        default: {
            std::string bytes;
            for (uint32_t n = Pick(40); n > 0; --n) bytes += static_cast<char>(Pick(256));
            return new AVTreeLeaf(name, bytes, Pick(3) == 0 ? kFormatHex : 0);
        }
        }
    }

    AVTreeBase* Value(const NameAtom& name, int depth) {
        const uint32_t kind = depth >= 4 ? 2 : Pick(3);
        if (kind == 2) return Scalar(name);
        AVTreeMultiNode* node =
            kind == 0 ? static_cast<AVTreeMultiNode*>(new AVTree(name)) : new AVTreeArray(name);
        NodePtr hold(node);
        for (uint32_t n = Pick(6); n > 0; --n) {
            const NameAtom childName = kind == 0 || Pick(2) == 0 ? NewName() : NameAtom();
            node->AddChild(Value(childName, depth + 1));
        }
        return hold.Detach();
    }

    std::mt19937 rng_;
    uint32_t serial_ = 0;
};

TEST(TreeTextRoundTrip, RandomTreesReadBackEqual) {
    RandomTextTrees trees(20240917);
    for (int i = 0; i < 200; ++i) {
        NodePtr root = trees.Root();
        const std::string text = Write(*root);
        NodePtr back;
        ASSERT_NO_THROW(back = Parse(text)) << "tree " << i;
        ASSERT_TRUE(SameTree(*root, *back)) << "tree " << i;
        ASSERT_EQ(Write(*back), text) << "tree " << i;
    }
}

TEST(TreeTextRoundTrip, HexInt64BelowTwoToThe32ReadsBackAsInt) {
    NodePtr root(new AVTreeLeaf(InternName("v"), uint64_t{0xabc}, kFormatHex));
    NodePtr back = Parse(Write(*root));
    EXPECT_EQ(back->GetStorageClass(), StorageClass::Int);
    EXPECT_EQ(back.AsLeaf()->GetInt(), 0xabcu);
}

// ---- Bad input --------------------------------------------------------------------------------

// Valid texts with every token kind, comments and line-break styles, as mutation seeds.
std::vector<std::string> SeedTexts() {
    std::vector<std::string> seeds = {
        kExampleText,
        "cfg = {\r\n\tName = \"a\\x01\\tb\\\"\"; // note\r\n\tBlob = \"\\$00ff10 20\";\r\n"
        "\tList = [/*0*/1U, /*1*/-2.5e-3, name = $7fffffffff, %1010, 5ULL, true, {}, []];\r}",
        "[[[[{a=[{b=\"\n\"}]}]]]]",
    };
    RandomTextTrees trees(77);
    for (int i = 0; i < 4; ++i) seeds.push_back(Write(*trees.Root()));
    return seeds;
}

// Parses any bytes: a tree, or a runtime error of the format. A parsed tree is written, and when that
// text reads back (infinities are written in a form the parser refuses) it writes the same text again.
void ParseAnything(const std::string& text) {
    NodePtr root;
    try {
        root = Parse(text);
    } catch (const std::runtime_error&) {
        return;
    }
    const std::string written = Write(*root);
    NodePtr back;
    try {
        back = Parse(written);
    } catch (const std::runtime_error&) {
        return;
    }
    ASSERT_EQ(Write(*back), written);
}

TEST(TreeTextBadInput, SeededMutationsGiveATreeOrAnError) {
    const std::vector<std::string> seeds = SeedTexts();
    const char kSpecial[] = "{}[]\"\\/*$%,;=\n\r\t x.-+UL0\xff";
    std::mt19937 rng(4242);
    const auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
    };
    for (int iteration = 0; iteration < 1000; ++iteration) {
        std::string text = seeds[pick(seeds.size())];
        for (std::size_t edits = 1 + pick(4); edits > 0 && !text.empty(); --edits) {
            const std::size_t at = pick(text.size());
            const char byte = pick(2) == 0 ? static_cast<char>(pick(256)) : kSpecial[pick(sizeof kSpecial)];
            switch (pick(5)) {
            case 0:
                text[at] = byte;
                break;
            case 1:
                text.insert(at, 1, byte);
                break;
            case 2:
                text.erase(at, 1 + pick(8));
                break;
            case 3:
                text.insert(at, text.substr(at, 1 + pick(16)));
                break;
            default:
                text.resize(at);
                break;
            }
        }
        ASSERT_NO_FATAL_FAILURE(ParseAnything(text)) << "iteration " << iteration;
    }
}

TEST(TreeTextBadInput, KnownHostileTexts) {
    using namespace std::string_literals;
    const std::string hostile[] = {
        "\"" + std::string(100000, 'a'), // unclosed long string
        "/*" + std::string(100000, '*'), // unclosed comment
        std::string(100000, '/'),        // slashes without comments
        std::string(5000, '9') + "." + std::string(5000, '9') + "e99999999999999999999",
        "{" + std::string(5000, '_') + "=\"\\x\"}", // bad escape after a cut name
        "[" + std::string(200000, '{') + "",        // deep and unfinished
        std::string(50000, '[') + std::string(50000, ']'),
        "\0\0\0"s,
        "{a=\"\0\"}"s,
    };
    for (const std::string& text : hostile) ParseAnything(text);
}

} // namespace
