// The array key accessor over a record: lookup in any row order, the key list, the name order on
// signed bytes, lengths, the codes of unknown keys and keys without value, exact-kind writes with
// change marks, text cuts, triggers and null outputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "title/framework/ArrayKeyAccessor.h"
#include "title/framework/tests/FrameworkTesting.h"
#include "title/framework/tests/StructureTesting.h"

namespace {

using namespace structure_testing;
using Lumaret::Implementation::HeavyKeyAccessor;
using Lumaret::Implementation::KeyTableRow;
using Lumaret::Implementation::TriggerRecord;
using Lumaret::Implementation::Internal::ArrayKeyAccessor::CreateArrayKeyAccessorOverEntries;
using Lumaret::Implementation::Internal::ArrayKeyAccessor::CreateArrayKeyAccessorOverRecord;
using Lumaret::Implementation::Internal::ArrayKeyAccessor::KeyEntry;
using Lumaret::Implementation::Internal::ArrayKeyAccessor::KeyLess;
namespace ValueType = Lumaret::ValueType;

// The record behind the table, with a changed byte per key.
struct Fields {
    uint8_t flag = 1;
    int32_t count = 7;
    double scale = 2.5;
    Lumaret::Guid id{0x11223344, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    char title[8] = "hello";
    char16_t wide[4] = u"ab";
    Lumaret::ReadOnlyStructure* child = nullptr;
    const char* alias = "count";
    int32_t opaque = 99;
    TriggerRecord trigger{};
    uint8_t changed[10] = {};
};

constexpr int32_t Offset(size_t offset) {
    return static_cast<int32_t>(offset);
}

// Rows out of name order, one duplicate name and one key without value.
const KeyTableRow kRows[] = {
    {"scale", ValueType::kReal, 0, 0, offsetof(Fields, scale), Offset(offsetof(Fields, changed) + 2)},
    {"count", ValueType::kInteger, 0, 0, offsetof(Fields, count), Offset(offsetof(Fields, changed) + 1)},
    {"title", ValueType::kString, 8, 0, offsetof(Fields, title), Offset(offsetof(Fields, changed) + 4)},
    {"flag", ValueType::kBoolean, 0, 0, offsetof(Fields, flag), Offset(offsetof(Fields, changed) + 0)},
    {"id", ValueType::kGuid, 0, 0, offsetof(Fields, id), Offset(offsetof(Fields, changed) + 3)},
    {"wide", ValueType::kWString, 4, 0, offsetof(Fields, wide), Offset(offsetof(Fields, changed) + 5)},
    {"child", ValueType::kStructureReference, 0, 0, offsetof(Fields, child), -1},
    {"alias", ValueType::kAlias, 0, 0, offsetof(Fields, alias), Offset(offsetof(Fields, changed) + 7)},
    {"opaque", ValueType::kNone, 0, 0, offsetof(Fields, opaque), Offset(offsetof(Fields, changed) + 8)},
    {"go", ValueType::kTrigger, 0, 0, offsetof(Fields, trigger), -1},
    {"count", ValueType::kInteger, 0, 0, offsetof(Fields, count), -1},
};

class ArrayKeys : public ::testing::Test {
protected:
    void SetUp() override {
        accessor_ = Held<HeavyKeyAccessor>(CreateArrayKeyAccessorOverRecord(
            &owner_, &fields_, std::begin(kRows), std::end(kRows), &modified_));
        KeyEntry empty{"empty", ValueType::kInteger, 0, 0, nullptr, nullptr};
        valueless_ =
            Held<HeavyKeyAccessor>(CreateArrayKeyAccessorOverEntries(&owner_, &empty, &empty + 1, nullptr));
    }
    HeavyKeyAccessor& A() { return *accessor_.get(); }
    bool Clean() const {
        return modified_ == 0 && std::all_of(std::begin(fields_.changed), std::end(fields_.changed),
                                             [](uint8_t byte) { return byte == 0; });
    }

    framework_testing::MutexObject owner_;
    Fields fields_;
    uint8_t modified_ = 0;
    Held<HeavyKeyAccessor> accessor_;
    Held<HeavyKeyAccessor> valueless_;
};

TEST(ArrayKeyOrder, NamesCompareAsSignedBytes) {
    EXPECT_TRUE(KeyLess("\x80z", "a")) << "a byte of 0x80 or more sorts before ASCII";
    EXPECT_TRUE(KeyLess("ab", "abc")) << "a prefix sorts first";
    EXPECT_TRUE(KeyLess("ab\xC3", "ab")) << "unless the longer name goes on with a byte of 0x80 or more";
    EXPECT_FALSE(KeyLess("same", "same"));
    const char* name = "x";
    EXPECT_TRUE(KeyLess(nullptr, name)) << "a null name compares by address";
    EXPECT_FALSE(KeyLess(name, nullptr));
    EXPECT_FALSE(KeyLess(nullptr, nullptr));
}

TEST_F(ArrayKeys, UnsortedRowsLookUpAndListInRowOrder) {
    for (const KeyTableRow& row : kRows) EXPECT_EQ(A().GetType(row.key), row.type) << row.key;
    EXPECT_EQ(A().GetKeyCount(), 11);
    std::vector<const char*> names{"stale"};
    EXPECT_EQ(A().GetKeyList(&names), 0);
    std::vector<std::string> listed(names.begin(), names.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"scale", "count", "title", "flag", "id", "wide", "child",
                                                "alias", "opaque", "go", "count"}));
    int32_t count = 0;
    EXPECT_EQ(A().GetInteger("count", &count), 0);
    EXPECT_EQ(count, 7);
}

TEST_F(ArrayKeys, LengthsAndTheCodesOfUnknownKeysAndKeysWithoutValue) {
    auto& text = static_cast<Lumaret::KeyAccess::Read::String&>(A());
    auto& wide = static_cast<Lumaret::KeyAccess::Read::WString&>(A());
    EXPECT_EQ(text.GetLength("title"), 8);
    EXPECT_EQ(wide.GetLength("wide"), 4);
    EXPECT_EQ(text.GetLength("count"), 1024);
    EXPECT_EQ(text.GetLength("missing"), 0);
    EXPECT_EQ(text.GetLength(nullptr), 0);
    EXPECT_EQ(A().GetType("missing"), -1);
    EXPECT_EQ(A().GetType(nullptr), -1);
    EXPECT_EQ(A().GetType("Count"), -1) << "names are case-sensitive";
    int32_t value = 5;
    EXPECT_EQ(A().GetInteger("missing", &value), 100);
    EXPECT_EQ(A().SetInteger("missing", 1), 100);
    EXPECT_EQ(A().AddInteger("missing", 1), 100);
    TriggerRecord record;
    EXPECT_EQ(A().GetTrigger("missing", &record), 100);
    EXPECT_EQ(valueless_->GetType("empty"), ValueType::kInteger);
    EXPECT_EQ(static_cast<Lumaret::KeyAccess::Read::String&>(*valueless_.get()).GetLength("empty"), 0);
    EXPECT_EQ(valueless_->GetInteger("empty", &value), -1);
    EXPECT_EQ(valueless_->SetInteger("empty", 3), -1);
    EXPECT_EQ(value, 5);
}

TEST_F(ArrayKeys, WritesNeedTheExactStoredKind) {
    const struct {
        const char* what;
        std::function<int32_t(HeavyKeyAccessor&)> write;
    } wrongKinds[] = {
        {"integer on a real", [](HeavyKeyAccessor& a) { return a.SetInteger("scale", 2); }},
        {"real on an integer", [](HeavyKeyAccessor& a) { return a.SetReal("count", 2.0); }},
        {"boolean on an integer", [](HeavyKeyAccessor& a) { return a.SetBoolean("count", true); }},
        {"text on an integer",
         [](HeavyKeyAccessor& a) {
             return static_cast<Lumaret::KeyAccess::Write::String&>(a).Set("count", "1");
         }},
        {"wide text on a text",
         [](HeavyKeyAccessor& a) {
             return static_cast<Lumaret::KeyAccess::Write::WString&>(a).Set("title", u"1");
         }},
        {"name on an opaque", [](HeavyKeyAccessor& a) { return a.SetAlias("opaque", "x"); }},
        {"opaque on a name", [](HeavyKeyAccessor& a) { return a.SetOpaque("alias", 1); }},
        {"identifier on a real", [](HeavyKeyAccessor& a) { return a.SetIdentifier("scale", {}); }},
        {"structure on a structure", [](HeavyKeyAccessor& a) { return a.SetStructure("child", nullptr); }},
        {"list on an integer", [](HeavyKeyAccessor& a) { return a.SetList("count", nullptr); }},
        {"enumeration on an integer", [](HeavyKeyAccessor& a) { return a.SetEnumeration("count", nullptr); }},
    };
    for (const auto& row : wrongKinds) EXPECT_EQ(row.write(A()), 130) << row.what;
    EXPECT_TRUE(Clean());
    EXPECT_EQ(fields_.count, 7);
    EXPECT_EQ(fields_.scale, 2.5);
}

TEST_F(ArrayKeys, ChangeMarksFollowTheComparisonOfEachKind) {
    EXPECT_EQ(A().SetReal("scale", 2.5000005), 0);
    EXPECT_EQ(A().SetInteger("count", 7), 0);
    EXPECT_EQ(A().SetBoolean("flag", true), 0);
    EXPECT_EQ(A().SetIdentifier("id", fields_.id), 0);
    EXPECT_TRUE(Clean()) << "equal values (a real within 1e-6) set no mark";
    EXPECT_EQ(fields_.scale, 2.5);

    EXPECT_EQ(A().SetReal("scale", 2.6), 0);
    EXPECT_EQ(fields_.changed[2], 1);
    EXPECT_EQ(modified_, 1);
    EXPECT_EQ(A().SetAlias("alias", fields_.alias), 0);
    EXPECT_EQ(fields_.changed[7], 1) << "a name always counts as a change";
    EXPECT_EQ(A().SetOpaque("opaque", 99), 0);
    EXPECT_EQ(fields_.changed[8], 1);
}

TEST_F(ArrayKeys, TextIsCutToTheCapacityAndAlwaysChanges) {
    auto& text = static_cast<Lumaret::KeyAccess::Write::String&>(A());
    EXPECT_EQ(text.Set("title", "hello"), 0);
    EXPECT_EQ(fields_.changed[4], 1) << "the same text is a change too";
    EXPECT_EQ(text.Set("title", "a much longer text"), 0);
    EXPECT_STREQ(fields_.title, "a much ");
    const char unterminated[3] = {'x', 'y', 'z'};
    EXPECT_EQ(text.Set("title", 2, unterminated), 0);
    EXPECT_STREQ(fields_.title, "xy") << "nothing read past the text's count";
    EXPECT_EQ(text.Set("title", static_cast<const char*>(nullptr)), 0);
    EXPECT_STREQ(fields_.title, "");
    EXPECT_EQ(static_cast<Lumaret::KeyAccess::Write::WString&>(A()).Set("wide", u"wxyz"), 0);
    EXPECT_EQ(std::u16string(fields_.wide), u"wxy");

    std::strcpy(fields_.title, "hello");
    char small[4] = "###";
    EXPECT_EQ(static_cast<Lumaret::KeyAccess::Read::String&>(A()).Get("title", small, 4), 0);
    EXPECT_STREQ(small, "hel");
}

uint8_t Disabled(void*) {
    return 0;
}
void Act(Lumaret::Structure*, void* data) {
    ++*static_cast<int*>(data);
}

TEST_F(ArrayKeys, TriggersReadTheirEnabledStateAndHandOutTheirRecord) {
    int calls = 0;
    bool enabled = false;
    fields_.trigger = {nullptr, &calls, &Disabled};
    TriggerRecord record;
    EXPECT_EQ(A().GetTrigger("go", &record), -1) << "a null action is copied and answered -1";
    EXPECT_EQ(record.userData, &calls);
    EXPECT_EQ(A().GetBoolean("go", &enabled), 0);
    EXPECT_FALSE(enabled);
    fields_.trigger = {&Act, &calls, nullptr};
    EXPECT_EQ(A().GetTrigger("go", &record), 0);
    EXPECT_EQ(record.action, &Act);
    EXPECT_EQ(A().GetBoolean("go", &enabled), 0);
    EXPECT_TRUE(enabled) << "without a query a trigger is enabled";
    EXPECT_EQ(A().GetTrigger("count", &record), 130);
}

TEST_F(ArrayKeys, NullOutputsTakeNothing) {
    EXPECT_EQ(A().GetBoolean("flag", nullptr), 0);
    EXPECT_EQ(A().GetInteger("count", nullptr), 0);
    EXPECT_EQ(A().GetReal("scale", nullptr), 0);
    EXPECT_EQ(A().GetIdentifier("id", nullptr), 0);
    EXPECT_EQ(A().GetAlias("alias", nullptr), 0);
    EXPECT_EQ(A().GetOpaque("opaque", nullptr), 0);
    EXPECT_EQ(static_cast<Lumaret::KeyAccess::Read::String&>(A()).Get(
                  "title", static_cast<Lumaret::StringBuffer*>(nullptr)),
              -1);
    EXPECT_EQ(static_cast<Lumaret::KeyAccess::Read::String&>(A()).Get("title", nullptr, 8), -1);
    EXPECT_EQ(
        static_cast<Lumaret::KeyAccess::Read::ReadOnlyHighLevelTypes&>(A()).GetStructure("child", nullptr),
        -1);
    EXPECT_EQ(A().GetTrigger("go", nullptr), -1);
}

TEST_F(ArrayKeys, ReferenceReadsAddOneReference) {
    SampleRecord record;
    Held<ReadOnlyStructure> child = MakeStructure(record, {{"x", ValueType::kInteger, 0, 0}});
    fields_.child = child.get();
    const int32_t before = child->GetReferenceCount();
    Held<ReadOnlyStructure> read;
    EXPECT_EQ(
        static_cast<Lumaret::KeyAccess::Read::ReadOnlyHighLevelTypes&>(A()).GetStructure("child", read.out()),
        0);
    EXPECT_EQ(read.get(), child.get());
    EXPECT_EQ(child->GetReferenceCount(), before + 1);
    fields_.child = nullptr;
    Lumaret::ReadOnlyStructure* none = nullptr;
    EXPECT_EQ(
        static_cast<Lumaret::KeyAccess::Read::ReadOnlyHighLevelTypes&>(A()).GetStructure("child", &none), -1);
}

TEST_F(ArrayKeys, ArithmeticReadsThenWrites) {
    EXPECT_EQ(A().AddInteger("count", 5), 0);
    EXPECT_EQ(fields_.count, 12);
    EXPECT_EQ(A().MultiplyReal("scale", 2.0), 0);
    EXPECT_EQ(fields_.scale, 5.0);
    EXPECT_EQ(A().AddInteger("title", 1), 130) << "the read fails, nothing is written";
}

} // namespace
