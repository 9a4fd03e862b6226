// The current tool in the editor preferences, and the order of 8-bit key names.
#include <gtest/gtest.h>

#include "title/editing/tools/ToolServices.h"
#include "title/editing/tools/ToolTable.h"
#include "title/framework/ArrayKeyAccessor.h"
#include "title/framework/EditorPreferences.h"
#include "title/framework/Enumerations.h"
#include "title/framework/FrameworkStructures.h"
#include "title/layout/Environment.h"

namespace {

using Lumaret::Implementation::GetCurrentTool;
using Lumaret::Implementation::SetCurrentTool;

class ToolPreferences : public ::testing::Test {
protected:
    // The tools' items come from the registered tools enumeration.
    static void SetUpTestSuite() {
        GetLumaretEnvironment();
        Lumaret::Implementation::RegisterFrameworkStructures();
    }
    // The tool is kept in the shared preferences, so a code set by one test would still be there
    // for the next; the code found at the start is put back after each test.
    void SetUp() override { saved_ = GetCurrentTool(); }
    void TearDown() override { SetCurrentTool(saved_); }
    int32_t saved_ = 0;
};

// The index "current tool" stands on.
int32_t CurrentIndex() {
    Lumaret::Structure* editor = nullptr;
    // A structure or enumeration that is not found gives -1, which no check here expects, so a
    // failed lookup cannot pass for index 0.
    if (static_cast<Lumaret::KeyAccess::Read::HighLevelTypes*>(GetPreferencesBall())
            ->GetStructure("CG Preferences", &editor) != 0)
        return -1;
    Lumaret::Enumeration* tool = nullptr;
    int32_t index = -1;
    if (static_cast<Lumaret::KeyAccess::Read::HighLevelTypes*>(editor)->GetEnumeration("current tool",
                                                                                       &tool) == 0) {
        static_cast<Lumaret::ReadOnlyEnumerationIndex*>(tool)->GetIndex(&index);
        tool->Release();
    }
    editor->Release();
    return index;
}

TEST_F(ToolPreferences, ACodeIsWrittenAsTheIndexOfItsItemAndTheOldCodeAnswered) {
    // Every row of the tools table: the item at that index carries the code back.
    const int32_t codes[] = {0,   200, 204, 205, 100, 101, 103, 104, 105, 106, 102, 107, 110, 111, 112,
                             113, 114, 115, 116, 130, 120, 121, 123, 206, 409, 410, 402, 403, 408};
    int32_t previous = GetCurrentTool();
    for (size_t i = 0; i < std::size(codes); ++i) {
        EXPECT_EQ(SetCurrentTool(codes[i]), previous) << codes[i];
        // Index 0 is the first item, whose code 500 is not in the list, so the list starts at
        // index 1: 200 at i = 1 must stand on index 2.
        EXPECT_EQ(CurrentIndex(), int32_t(i + 1)) << codes[i];
        EXPECT_EQ(GetCurrentTool(), codes[i]);
        previous = codes[i];
    }
    // 102 is at position 10 of the list, hence index 11.
    EXPECT_EQ(SetCurrentTool(102), previous);
    EXPECT_EQ(CurrentIndex(), 11);
    EXPECT_EQ(SetCurrentTool(1), 102) << "the code held before";
    // Index 0 for a code outside the table: the first item, "Select-Move" (500).
    EXPECT_EQ(CurrentIndex(), 0);
    // Reading goes by the index, so code 1 is not kept: index 0 leads back to its own item and
    // gives 500.
    EXPECT_EQ(GetCurrentTool(), 500);
}

TEST(NameOrder, NullFirstPrefixesFirstAndHighBytesBeforeAscii) {
    const Lumaret::Implementation::CStringLess less;
    struct Case {
        const char* a;
        const char* b;
        bool expected;
    };
    // High bytes order as signed values: \x80 is -128 and comes before 'a' at 97, and in "x\xC3z"
    // the second byte, -61, comes before 'a' too. Equal names and two nulls give false, as an
    // ordered container needs of its comparison.
    const Case cases[] = {
        {nullptr, "a", true}, {"a", nullptr, false}, {nullptr, nullptr, false}, {"ab", "abc", true},
        {"abc", "abd", true}, {"b", "a", false},     {"abc", "ab", false},      {"same", "same", false},
        {"\x80", "a", true},  {"a", "\x80", false},  {"x\xC3z", "xa", true},    {"", "a", true},
    };
    for (const Case& row : cases)
        EXPECT_EQ(less(row.a, row.b), row.expected)
            << (row.a ? row.a : "(null)") << " < " << (row.b ? row.b : "(null)");
}

} // namespace
