// The flag key accessor's operation table: for a flag and for any other key (other letter case, a
// name not in the list, a null key), every read, write and action with its code.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "title/framework/FlagKeyAccessor.h"
#include "title/framework/tests/FrameworkTesting.h"
#include "title/framework/tests/StructureTesting.h"

namespace {

using Lumaret::Implementation::FlagKeyAccessor;
using Lumaret::Implementation::HeavyKeyAccessor;
using Lumaret::Implementation::TriggerRecord;
using structure_testing::Held;

class FlagKeys : public ::testing::Test {
protected:
    void SetUp() override { flags_ = Held<HeavyKeyAccessor>(FlagKeyAccessor::Create(names_, &owner_)); }
    framework_testing::MutexObject owner_;
    std::vector<const char*> names_{"Bold", "Italic", nullptr, "Bold"};
    Held<HeavyKeyAccessor> flags_;
};

TEST_F(FlagKeys, EveryOperationAnswersByTheTable) {
    using Operation = std::function<int32_t(HeavyKeyAccessor&, const char*)>;
    char text[8] = "keep";
    char16_t wide[8] = u"keep";
    const struct {
        const char* what;
        Operation run;
        int32_t flag;
        int32_t other;
    } rows[] = {
        {"GetType", [](HeavyKeyAccessor& a, const char* k) { return a.GetType(k); }, 110, -1},
        {"GetInteger",
         [](HeavyKeyAccessor& a, const char* k) {
             int32_t v = 0;
             return a.GetInteger(k, &v);
         },
         130, 100},
        {"GetReal",
         [](HeavyKeyAccessor& a, const char* k) {
             double v = 0;
             return a.GetReal(k, &v);
         },
         130, 100},
        {"GetIdentifier",
         [](HeavyKeyAccessor& a, const char* k) {
             Lumaret::Guid v;
             return a.GetIdentifier(k, &v);
         },
         130, 100},
        {"GetAlias",
         [](HeavyKeyAccessor& a, const char* k) {
             const char* v = nullptr;
             return a.GetAlias(k, &v);
         },
         130, 100},
        {"GetOpaque",
         [](HeavyKeyAccessor& a, const char* k) {
             int32_t v = 0;
             return a.GetOpaque(k, &v);
         },
         130, 100},
        {"GetLength",
         [](HeavyKeyAccessor& a, const char* k) {
             return static_cast<Lumaret::KeyAccess::Read::String&>(a).GetLength(k);
         },
         0, 0},
        {"GetLength wide",
         [](HeavyKeyAccessor& a, const char* k) {
             return static_cast<Lumaret::KeyAccess::Read::WString&>(a).GetLength(k);
         },
         0, 0},
        {"Get text",
         [&](HeavyKeyAccessor& a, const char* k) {
             return static_cast<Lumaret::KeyAccess::Read::String&>(a).Get(k, text, 8);
         },
         130, 100},
        {"Get wide text",
         [&](HeavyKeyAccessor& a, const char* k) {
             return static_cast<Lumaret::KeyAccess::Read::WString&>(a).Get(k, wide, 8);
         },
         130, 100},
        {"GetStructure read-only",
         [](HeavyKeyAccessor& a, const char* k) {
             Lumaret::ReadOnlyStructure* v = nullptr;
             return static_cast<Lumaret::KeyAccess::Read::ReadOnlyHighLevelTypes&>(a).GetStructure(k, &v);
         },
         130, 100},
        {"GetList read-only",
         [](HeavyKeyAccessor& a, const char* k) {
             Lumaret::ReadOnlyList* v = nullptr;
             return static_cast<Lumaret::KeyAccess::Read::ReadOnlyHighLevelTypes&>(a).GetList(k, &v);
         },
         130, 100},
        {"GetEnumeration read-only",
         [](HeavyKeyAccessor& a, const char* k) {
             Lumaret::ReadOnlyEnumeration* v = nullptr;
             return static_cast<Lumaret::KeyAccess::Read::ReadOnlyHighLevelTypes&>(a).GetEnumeration(k, &v);
         },
         130, 100},
        {"GetStructure",
         [](HeavyKeyAccessor& a, const char* k) {
             Lumaret::Structure* v = nullptr;
             return static_cast<Lumaret::KeyAccess::Read::HighLevelTypes&>(a).GetStructure(k, &v);
         },
         130, 100},
        {"GetDynamicList",
         [](HeavyKeyAccessor& a, const char* k) {
             Lumaret::DynamicList* v = nullptr;
             return a.GetDynamicList(k, &v);
         },
         130, 100},
        {"GetTrigger",
         [](HeavyKeyAccessor& a, const char* k) {
             TriggerRecord v;
             return a.GetTrigger(k, &v);
         },
         130, 100},
        {"SetBoolean", [](HeavyKeyAccessor& a, const char* k) { return a.SetBoolean(k, true); }, 140, 140},
        {"SetInteger", [](HeavyKeyAccessor& a, const char* k) { return a.SetInteger(k, 1); }, 140, 140},
        {"SetReal", [](HeavyKeyAccessor& a, const char* k) { return a.SetReal(k, 1.0); }, 140, 140},
        {"SetIdentifier", [](HeavyKeyAccessor& a, const char* k) { return a.SetIdentifier(k, {}); }, 140,
         140},
        {"SetAlias", [](HeavyKeyAccessor& a, const char* k) { return a.SetAlias(k, "x"); }, 140, 140},
        {"SetOpaque", [](HeavyKeyAccessor& a, const char* k) { return a.SetOpaque(k, 1); }, 140, 140},
        {"Set terminated text",
         [](HeavyKeyAccessor& a, const char* k) {
             return static_cast<Lumaret::KeyAccess::Write::String&>(a).Set(k, "x");
         },
         140, 140},
        {"Set text",
         [](HeavyKeyAccessor& a, const char* k) {
             return static_cast<Lumaret::KeyAccess::Write::String&>(a).Set(k, 2, "x");
         },
         140, 140},
        {"Set wide text",
         [](HeavyKeyAccessor& a, const char* k) {
             return static_cast<Lumaret::KeyAccess::Write::WString&>(a).Set(k, u"x");
         },
         140, 140},
        {"SetStructure", [](HeavyKeyAccessor& a, const char* k) { return a.SetStructure(k, nullptr); }, 140,
         140},
        {"SetList", [](HeavyKeyAccessor& a, const char* k) { return a.SetList(k, nullptr); }, 140, 140},
        {"SetEnumeration", [](HeavyKeyAccessor& a, const char* k) { return a.SetEnumeration(k, nullptr); },
         140, 140},
        {"Add integer", [](HeavyKeyAccessor& a, const char* k) { return a.AddInteger(k, 1); }, 130, 100},
        {"Add real", [](HeavyKeyAccessor& a, const char* k) { return a.AddReal(k, 1.0); }, 130, 100},
        {"MultiplyBy integer", [](HeavyKeyAccessor& a, const char* k) { return a.MultiplyInteger(k, 2); },
         130, 100},
        {"MultiplyBy real", [](HeavyKeyAccessor& a, const char* k) { return a.MultiplyReal(k, 2.0); }, 130,
         100},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.run(*flags_.get(), "Italic"), row.flag) << row.what;
        for (const char* other : {"italic", "Ital", "Italics", "Missing", static_cast<const char*>(nullptr)})
            EXPECT_EQ(row.run(*flags_.get(), other), row.other)
                << row.what << " " << (other ? other : "(null)");
    }
    EXPECT_STREQ(text, "keep");
    EXPECT_EQ(std::u16string(wide), u"keep");
}

TEST_F(FlagKeys, FlagReadsTrueAndOtherKeysLeaveTheAnswer) {
    bool value = false;
    EXPECT_EQ(flags_->GetBoolean("Bold", &value), 0);
    EXPECT_TRUE(value);
    value = false;
    EXPECT_EQ(flags_->GetBoolean("BOLD", &value), 100);
    EXPECT_FALSE(value);
    EXPECT_EQ(flags_->GetBoolean("Bold", nullptr), 0) << "no place for the answer: nothing written";
    TriggerRecord record{nullptr, &value, nullptr};
    EXPECT_EQ(flags_->GetTrigger("Bold", &record), 130);
    EXPECT_EQ(record.userData, &value);
}

TEST_F(FlagKeys, KeyListHoldsTheNamesInOrderWithDuplicates) {
    EXPECT_EQ(flags_->GetKeyCount(), 4);
    std::vector<const char*> list{"stale", "names"};
    EXPECT_EQ(flags_->GetKeyList(&list), 0);
    EXPECT_EQ(list, names_);
}

TEST_F(FlagKeys, LocksAreTheOwners) {
    const Lumaret::LockToken token = dynamic_cast<Lumaret::ThreadSafetyWrite&>(*flags_.get()).Lock();
    bool ownerFree = true;
    std::thread other([&] {
        const Lumaret::LockToken held = framework_testing::WriteSide(owner_).TryLock();
        ownerFree = held != 0;
        if (ownerFree) framework_testing::WriteSide(owner_).Unlock(held);
    });
    other.join();
    EXPECT_FALSE(ownerFree);
    dynamic_cast<Lumaret::ThreadSafetyWrite&>(*flags_.get()).Unlock(token);
}

} // namespace
