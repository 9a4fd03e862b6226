// The "Default" writers: the value reaches the structure's keyed write of its kind under "Default", or
// under the name a "Default" alias gives; 2 when that write took it, else 0.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "title/framework/tests/WritableTesting.h"
#include "title/layout/DescriptorDefault.h"

namespace {

namespace DescriptorDefault = Lumaret::Implementation::DescriptorDefault;
namespace ValueType = Lumaret::ValueType;

// A structure whose "Default" is a plain value or an alias naming "weight", and whose flag write
// notes its key and value and answers a chosen code.
class FlagTarget : public writable_testing::SlotStructure {
public:
    bool aliased = false;
    int32_t setterAnswer = 0;
    int32_t written = -1;

    int32_t GetType(const char* key) override {
        return std::string(key) == "Default" && aliased ? ValueType::kAlias : ValueType::kInteger;
    }
    int32_t GetAlias(const char* key, const char** out) override {
        if (std::string(key) != "Default" || !aliased) return Lumaret::Result::kNotHeld;
        *out = "weight";
        return 0;
    }
    int32_t SetOpaque(const char* key, int32_t value) override {
        lastKey = key;
        written = value;
        return setterAnswer;
    }
};

struct FlagCase {
    bool aliased;
    int32_t setterAnswer;
    int32_t expected;
    const char* key;
};

TEST(DefaultWriters, SetFlagWritesTheDefaultOrTheKeyItsAliasNames) {
    const FlagCase cases[] = {
        {false, 0, 2, "Default"},
        {true, 0, 2, "weight"},
        {false, 130, 0, "Default"},
        {true, 100, 0, "weight"},
    };
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " answering " + std::to_string(c.setterAnswer));
        FlagTarget target;
        target.aliased = c.aliased;
        target.setterAnswer = c.setterAnswer;
        Lumaret::Structure* structure = &target;
        const int32_t value = 0x40000007;
        EXPECT_EQ(DescriptorDefault::SetFlag(&structure, &value), c.expected);
        EXPECT_EQ(target.Took(), c.key);
        EXPECT_EQ(target.written, value);
    }
}

TEST(DefaultWriters, SetFlagWithoutStructureOrValueWritesNothing) {
    FlagTarget target;
    Lumaret::Structure* structure = &target;
    Lumaret::Structure* none = nullptr;
    const int32_t value = 5;
    EXPECT_EQ(DescriptorDefault::SetFlag(nullptr, &value), 0);
    EXPECT_EQ(DescriptorDefault::SetFlag(&none, &value), 0);
    EXPECT_EQ(DescriptorDefault::SetFlag(&structure, nullptr), 0);
    EXPECT_EQ(target.written, -1);
    EXPECT_EQ(target.Took(), "");
}

} // namespace
