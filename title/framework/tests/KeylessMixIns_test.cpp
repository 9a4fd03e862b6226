// The key-less mix-ins over a base that reads its current element's value in whatever kind is asked,
// as an enumeration does: every getter reads on the diagonal, the opaque read has no kind, no
// writable object is handed out, and every write is refused under the object's write lock.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "title/framework/ConvertingAccess.h"
#include "title/framework/ReferenceCount.h"
#include "title/framework/tests/StructureTesting.h"

namespace keyless_mixins_test {
namespace {

using namespace structure_testing;
namespace ValueType = Lumaret::ValueType;
using Lumaret::Implementation::RawValueSource;

// Reads the element's "Value" through the element's own keyed reads: the element converts.
class ElementValue : public RawValueSource {
public:
    static constexpr bool kReadsAsRequested = true;
    Lumaret::ReadOnlyStructure* element = nullptr;

    int32_t RawType(const char*) override { return element->GetType("Value"); }
    int32_t RawLength(const char*) override {
        return static_cast<Lumaret::KeyAccess::Read::String*>(element)->GetLength("Value");
    }
    int32_t RawWLength(const char*) override {
        return static_cast<Lumaret::KeyAccess::Read::WString*>(element)->GetLength("Value");
    }
    int32_t RawBoolean(const char*, bool* out) override { return element->GetBoolean("Value", out); }
    int32_t RawInteger(const char*, int32_t* out) override { return element->GetInteger("Value", out); }
    int32_t RawReal(const char*, double* out) override { return element->GetReal("Value", out); }
    int32_t RawGuid(const char*, Lumaret::Guid* out) override { return element->GetIdentifier("Value", out); }
    int32_t RawName(const char*, const char** out) override { return element->GetAlias("Value", out); }
    int32_t RawString(const char*, Lumaret::StringBuffer* record) override {
        return static_cast<Lumaret::KeyAccess::Read::String*>(element)->Get("Value", record);
    }
    int32_t RawWString(const char*, Lumaret::WStringBuffer* record) override {
        return static_cast<Lumaret::KeyAccess::Read::WString*>(element)->Get("Value", record);
    }
    int32_t RawStructure(const char*, Lumaret::ReadOnlyStructure** out) override {
        return element->GetStructure("Value", out);
    }
    int32_t RawList(const char*, Lumaret::ReadOnlyList** out) override {
        return element->GetList("Value", out);
    }
    int32_t RawEnumeration(const char*, Lumaret::ReadOnlyEnumeration** out) override {
        return element->GetEnumeration("Value", out);
    }
    // Flags are never available on an enumeration.
    int32_t RawFlag(const char*) override { return -1; }
};

// The same base read the plain converting way: the source kind is the base's type.
class TypedElementValue : public ElementValue {
public:
    static constexpr bool kReadsAsRequested = false;
};

// Locks that only count: a write's lock and unlock are seen.
class CountingLocks : public virtual Lumaret::Implementation::ThreadSafetyInternal {
public:
    int locks = 0, unlocks = 0;
    Lumaret::LockToken Lock() override { return ++locks, 2; }
    Lumaret::LockToken TryLock() override { return ++locks, 2; }
    bool Unlock(Lumaret::LockToken) override { return ++unlocks, true; }
    void DisableLocking() override {}
};

template <class Base>
class Value final
    : public Lumaret::Implementation::MixInAccessor<Lumaret::Implementation::ConvertingROAccess<Base>>,
      public Lumaret::Implementation::SimpleAccessorActions,
      public Lumaret::Implementation::ReferenceCount,
      public CountingLocks {
public:
    Value() : ReferenceCount("Value") {}
};

// A key-less getter's answer: its code and, on success, the value as text.
Answer ReadKeyless(Lumaret::Access::Read::ReadOnlyAccessor& value, Target target) {
    Answer answer{};
    switch (target) {
    case Target::kBoolean: {
        bool v = false;
        answer.code = value.GetBoolean(&v);
        if (answer.code == 0) answer.value = v ? "true" : "false";
        break;
    }
    case Target::kInteger: {
        int32_t v = 0;
        answer.code = value.GetInteger(&v);
        if (answer.code == 0) answer.value = std::to_string(v);
        break;
    }
    case Target::kReal: {
        double v = 0;
        answer.code = value.GetReal(&v);
        char text[32];
        std::snprintf(text, sizeof text, "%g", v);
        if (answer.code == 0) answer.value = text;
        break;
    }
    case Target::kName: {
        const char* v = nullptr;
        answer.code = value.GetAlias(&v);
        if (answer.code == 0) answer.value = v != nullptr ? v : "(null)";
        break;
    }
    default: {
        char text[32] = {};
        answer.code = static_cast<Lumaret::Access::Read::String&>(value).Get(text, sizeof text);
        if (answer.code == 0) answer.value = text;
        break;
    }
    }
    return answer;
}

class KeylessMixIns : public ::testing::Test {
protected:
    Held<Lumaret::ReadOnlyStructure> Make(int32_t type, size_t offset, int32_t parameter = 0) {
        return MakeStructure(record_, {{"Value", type, parameter, offset}});
    }
    SampleRecord record_;
};

TEST_F(KeylessMixIns, EachGetterReadsTheElementInItsOwnKind) {
    Held<Lumaret::ReadOnlyStructure> inner = MakeStructure(record_, {{"Default", ValueType::kReal, 0, 8}});
    record_.Put(0, int32_t{7});
    record_.Put(8, -0.5);
    std::memcpy(record_.bytes + 16, " 12 ", 5);
    record_.Put(32, inner.get());
    struct Row {
        int32_t type;
        size_t offset;
        int32_t parameter;
        Target target;
        Answer expected;
    };
    const Row rows[] = {
        {ValueType::kInteger, 0, 0, Target::kInteger, {0, "7"}},
        {ValueType::kInteger, 0, 0, Target::kBoolean, {0, "true"}},
        {ValueType::kInteger, 0, 0, Target::kName, {130, ""}},
        {ValueType::kInteger, 0, 0, Target::kText, {0, "7"}},
        {ValueType::kReal, 8, 0, Target::kInteger, {0, "-1"}},
        {ValueType::kString, 16, 8, Target::kInteger, {0, "12"}},
        {ValueType::kString, 16, 8, Target::kText, {0, " 12 "}},
        {ValueType::kStructureReference, 32, 0, Target::kReal, {0, "-0.5"}},
    };
    for (const Row& row : rows) {
        Held<Lumaret::ReadOnlyStructure> element = Make(row.type, row.offset, row.parameter);
        Value<ElementValue> value;
        value.element = element.get();
        EXPECT_EQ(ReadKeyless(value, row.target), row.expected)
            << row.type << " " << static_cast<int>(row.target);
        int32_t index = 5;
        EXPECT_EQ(value.GetOpaque(&index), -1) << "the opaque read has no kind";
        EXPECT_EQ(index, 5);
    }
}

// The read-only structure of a structure-valued element comes with one reference; the writable read
// gives nothing.
TEST_F(KeylessMixIns, OnlyTheReadOnlyStructureIsHandedOut) {
    Held<Lumaret::ReadOnlyStructure> inner = Make(ValueType::kReal, 8);
    record_.Put(32, inner.get());
    Held<Lumaret::ReadOnlyStructure> element = Make(ValueType::kStructureReference, 32);
    Value<ElementValue> value;
    value.element = element.get();
    Held<Lumaret::ReadOnlyStructure> readOnly;
    EXPECT_EQ(value.GetStructure(readOnly.out()), 0);
    EXPECT_EQ(readOnly.get(), inner.get());
    EXPECT_EQ(inner->GetReferenceCount(), 2);
    Lumaret::Structure* writable = nullptr;
    EXPECT_EQ(static_cast<Lumaret::Access::Read::HighLevelTypes&>(value).GetStructure(&writable), 130);
    EXPECT_EQ(writable, nullptr);
}

// Without a buffer: a text element copies nothing and answers 0 on the diagonal; a boolean element
// read through its type converts and refuses the missing buffer.
TEST_F(KeylessMixIns, TextReadsWithoutABuffer) {
    std::memcpy(record_.bytes + 16, "abc", 4);
    record_.Put(24, true);
    Held<Lumaret::ReadOnlyStructure> text = Make(ValueType::kString, 16, 8);
    Held<Lumaret::ReadOnlyStructure> yes = Make(ValueType::kBoolean, 24);
    Value<ElementValue> diagonal;
    diagonal.element = text.get();
    Lumaret::StringBuffer none{};
    EXPECT_EQ(static_cast<Lumaret::Access::Read::String&>(diagonal).Get(nullptr, 5), 0);
    EXPECT_EQ(static_cast<Lumaret::Access::Read::String&>(diagonal).Get(&none), 0);
    Value<TypedElementValue> typed;
    typed.element = yes.get();
    EXPECT_EQ(static_cast<Lumaret::Access::Read::String&>(typed).Get(nullptr, 5), -30);
}

// Every write takes and gives back the write lock and is refused; add and multiply read, then end
// with the refused write.
TEST_F(KeylessMixIns, WritesAreRefusedUnderTheWriteLock) {
    record_.Put(0, int32_t{7});
    Held<Lumaret::ReadOnlyStructure> element = Make(ValueType::kInteger, 0);
    Value<ElementValue> value;
    value.element = element.get();
    auto& writes = static_cast<Lumaret::Access::Write::Accessor&>(value);
    const int32_t answers[] = {
        writes.SetBoolean(true),
        writes.SetInteger(1),
        writes.SetReal(1.0),
        writes.SetIdentifier(Lumaret::Guid{}),
        writes.SetAlias("x"),
        writes.SetOpaque(0),
        static_cast<Lumaret::Access::Write::String&>(value).Set("abc"),
        static_cast<Lumaret::Access::Write::String&>(value).Set(static_cast<const char*>(nullptr)),
        static_cast<Lumaret::Access::Write::WString&>(value).Set(u"abc"),
        writes.SetStructure(nullptr),
        writes.SetList(nullptr),
        writes.SetEnumeration(nullptr),
    };
    for (int32_t answer : answers) EXPECT_EQ(answer, -40);
    EXPECT_EQ(value.locks, 12);
    EXPECT_EQ(value.unlocks, 12);
    EXPECT_EQ(static_cast<Lumaret::Access::Write::Delta&>(value).AddInteger(int32_t{1}), -40);
    EXPECT_EQ(record_.bytes[0], 7);
}

} // namespace
} // namespace keyless_mixins_test
