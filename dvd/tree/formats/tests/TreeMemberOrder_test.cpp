// Tests of reading tree members that a file lists out of name order, in the text and the binary format:
// the tree comes out in name order as the checked add builds it, duplicates are refused where they stand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/platform/base/text/NameAtom.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/formats/TreeBinary.h"
#include "dvd/tree/formats/TreeText.h"

namespace member_order_test {

constexpr uint32_t kManyMembers = 200000;

// m000000 to m199999.
std::string ManyName(uint32_t number) {
    char name[16];
    std::snprintf(name, sizeof name, "m%06u", number);
    return name;
}

NodePtr ParseOrderText(const std::string& text) {
    std::istringstream in(text);
    return NodePtr(ParseAVTreeText(in));
}

std::string OrderTextError(const std::string& text) {
    try {
        ParseOrderText(text);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "(none)";
}

// Little-endian word at p; returns the position after it.
uint8_t* PutOrderWord(uint8_t* p, uint32_t word) {
    p[0] = static_cast<uint8_t>(word);
    p[1] = static_cast<uint8_t>(word >> 8);
    p[2] = static_cast<uint8_t>(word >> 16);
    p[3] = static_cast<uint8_t>(word >> 24);
    return p + 4;
}

// A plain binary file of an unnamed root tree of int members, listed in the given order; member i
// has name index i + 1 and the value i. With `cut` the last bytes are missing.
std::vector<uint8_t> OrderFile(const std::vector<std::string>& names, uint32_t cut = 0) {
    std::size_t size = 8 + 8 + names.size() * 8;
    for (const std::string& name : names) size += 8 + (name.size() + 3) / 4 * 4;
    std::vector<uint8_t> bytes(size, 0); // padding stays zero
    uint8_t* p = PutOrderWord(bytes.data(), 0x0FFFFF0Fu);
    p = PutOrderWord(p, 0x01010101u);
    for (uint32_t i = 0; i < names.size(); ++i) {
        p = PutOrderWord(p, (1u << 28) | (i + 1));
        p = PutOrderWord(p, static_cast<uint32_t>(names[i].size()));
        std::memcpy(p, names[i].data(), names[i].size());
        p += (names[i].size() + 3) / 4 * 4;
    }
    p = PutOrderWord(p, 7u << 28);
    p = PutOrderWord(p, static_cast<uint32_t>(names.size() * 8));
    for (uint32_t i = 0; i < names.size(); ++i) {
        p = PutOrderWord(p, (3u << 28) | (i + 1));
        p = PutOrderWord(p, i);
    }
    bytes.erase(bytes.end() - std::ptrdiff_t(cut), bytes.end());
    return bytes;
}

// A read-only stream over bytes that keeps no log of its transfers, for files of many records.
class OrderFileStream : public file_rt_stream {
public:
    explicit OrderFileStream(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

    int32_t ReadAt(int64_t pos, void* buf, uint32_t n, uint32_t* got) override {
        const auto size = static_cast<int64_t>(bytes_.size());
        const int64_t end = pos < 0 ? pos : std::min<int64_t>(pos + n, size);
        *got = end > pos ? static_cast<uint32_t>(end - pos) : 0;
        if (*got > 0) std::memcpy(buf, bytes_.data() + pos, *got);
        return pos < 0 ? kStreamFailed : kStreamOK;
    }
    int32_t WriteAt(int64_t, const void*, uint32_t, uint32_t* written) override {
        *written = 0;
        return kStreamFailed;
    }
    int32_t GetSize(int64_t* size) override {
        *size = static_cast<int64_t>(bytes_.size());
        return kStreamOK;
    }
    int32_t SetSize(int64_t) override { return kStreamFailed; }

private:
    const std::vector<uint8_t>& bytes_;
};

NodePtr ReadOrderFile(const std::vector<uint8_t>& file) {
    OrderFileStream in(file);
    return NodePtr(ReadAVTreeBinary(in));
}

std::string OrderFileOutcome(const std::vector<uint8_t>& file) {
    try {
        return ReadOrderFile(file) ? "tree" : "null";
    } catch (const KV_X& e) {
        return "KV_X " + std::to_string(e.GetError());
    }
}

// The members' names in container order, and whether each names its tree as parent.
std::string MemberNames(const AVTreeMultiNode& tree) {
    std::string names;
    for (uint32_t i = 0; i < tree.ChildCount(); ++i) {
        const AVTreeBase* member = tree.GetChildRefAt(i)->GetNode();
        names += member->GetNameText() + (member->GetParent() == &tree ? " " : "(orphan) ");
    }
    return names;
}

// The tree the checked add builds from the same members, one after another.
NodePtr AddedOneByOne(const std::vector<std::pair<std::string, uint32_t>>& members) {
    NodePtr tree(new AVTree());
    for (const auto& [name, value] : members)
        tree.AsTree()->AddChild(new AVTreeLeaf(InternName(name), value));
    return tree;
}

// Descending members: the tree is in ascending order, every member parented, values kept.
void ExpectManyDescending(const NodePtr& root) {
    ASSERT_TRUE(root);
    const AVTreeMultiNode& tree = *root->AsMultiNode();
    ASSERT_EQ(tree.ChildCount(), kManyMembers);
    uint32_t wrong = 0;
    for (uint32_t i = 0; i < kManyMembers; ++i) {
        AVTreeRef ref;
        tree.GetChildRef(i, ref);
        const AVTreeBase* member = ref.Node();
        // Read as the (k - 1 - i)-th member.
        if (member->GetNameText() != ManyName(i) || member->GetParent() != &tree ||
            ref.Value()->intValue != kManyMembers - 1 - i) {
            ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_TRUE(root->IsChanged());
}

TEST(TreeMemberOrder, ManyDescendingTextMembers) {
    std::string text = "{";
    text.reserve(kManyMembers * 16);
    for (uint32_t i = 0; i < kManyMembers; ++i) {
        text += ManyName(kManyMembers - 1 - i) + "=" + std::to_string(i) + ";";
    }
    ExpectManyDescending(ParseOrderText(text + "}"));
}

TEST(TreeMemberOrder, ManyDescendingBinaryMembers) {
    std::vector<std::string> names;
    names.reserve(kManyMembers);
    for (uint32_t i = 0; i < kManyMembers; ++i) names.push_back(ManyName(kManyMembers - 1 - i));
    ExpectManyDescending(ReadOrderFile(OrderFile(names)));
}

// Members in mixed order and letter case come out as the checked add orders them, in both formats.
TEST(TreeMemberOrder, MixedOrderAsTheCheckedAddBuildsIt) {
    const std::vector<std::pair<std::string, uint32_t>> members = {
        {"Zed", 0}, {"age", 1}, {"Name", 2}, {"b_2", 3}, {"B", 4}, {"_x", 5}, {"a", 6}, {"name2", 7}};
    const NodePtr expected = AddedOneByOne(members);
    std::string text = "{";
    std::vector<std::string> names;
    for (const auto& [name, value] : members) {
        text += name + "=" + std::to_string(value) + "\n";
        names.push_back(name);
    }
    const NodePtr fromText = ParseOrderText(text + "}");
    const NodePtr fromFile = ReadOrderFile(OrderFile(names));
    for (const NodePtr* read : {&fromText, &fromFile}) {
        ASSERT_TRUE(*read);
        EXPECT_EQ(MemberNames(*(*read)->AsMultiNode()), "_x a age B b_2 Name name2 Zed ");
        EXPECT_TRUE(AVTreeRef(read->Get()).Equals(AVTreeRef(expected.Get())));
    }
}

// A duplicate far from its twin is refused as the member that repeats the name is read, before
// whatever follows it: the error is the same as for a duplicate in order.
TEST(TreeMemberOrder, TextDuplicatesOutOfOrder) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"{c=1;a=2;C=3}", "Item C already exists in tree "},
        {"{c=1;b=2;a=3;B={}}", "Item B already exists in tree "},
        {"x = {c=1;a=2;A=[]}", "Item A already exists in tree "},
        // The duplicate comes before the missing "}" and the stray "]".
        {"{c=1;a=2;c=3;", "Item c already exists in tree "},
        {"{c=1;a=2;c=3 ]", "Item c already exists in tree "},
        // Inside a nested tree, whose path is still its own (it joins its parent once complete).
        {"{s={z=1;y=2;Z=3}}", "Item Z already exists in tree "},
        // A tree of one member and a tree whose members come in order are not affected.
        {"{b=1;a={c=2;a=3;c=4}}", "Item c already exists in tree "},
    };
    for (const auto& c : cases) EXPECT_EQ(OrderTextError(c.text), c.error) << c.text;
}

TEST(TreeMemberOrder, BinaryDuplicatesOutOfOrder) {
    // The duplicate is refused before the records run out.
    const std::vector<std::vector<std::string>> duplicates = {
        {"c", "a", "C"}, {"c", "b", "a", "B"}, {"c", "a", "a"}, {"b", "", "a", ""}};
    for (const auto& names : duplicates) {
        EXPECT_EQ(OrderFileOutcome(OrderFile(names)), "KV_X -19013");
        EXPECT_EQ(OrderFileOutcome(OrderFile(names, 4)), "KV_X -16072"); // the duplicate is the cut record
        std::vector<std::string> longer = names;
        longer.push_back("zz");
        EXPECT_EQ(OrderFileOutcome(OrderFile(longer, 4)), "KV_X -19013");
    }
    EXPECT_EQ(OrderFileOutcome(OrderFile({"c", "", "a"})), "tree");
    EXPECT_EQ(OrderFileOutcome(OrderFile({"c", "", "a"}, 4)), "KV_X -16072");
}

} // namespace member_order_test
