// Tests of the kind names and the g:type keyword numbers against their table.
#include "tools/aaf/ElementFrame.h"

#include <gtest/gtest.h>

namespace {

TEST(ElementFrame, KindNamesFollowTheirValues) {
    // A name's position is its kind's number: 0 is Unknown, 13 is RecordProperty. A kind inserted
    // in the middle moves all those after it.
    const char* names[] = {
        "Unknown", "None",   "Ignore", "Root",     "MetaObject",   "Member",         "Item",        "Object",
        "Unit",    "Scalar", "List",   "Property", "ItemProperty", "RecordProperty", "Determining", "Rogue"};
    for (int32_t kind = 0; kind < 16; ++kind) EXPECT_STREQ(kindName(kind), names[kind]) << kind;
    // Past either end the result is an empty string, not a null pointer, so it can be printed as
    // it is.
    EXPECT_STREQ(kindName(16), "");
    EXPECT_STREQ(kindName(-1), "");
    EXPECT_EQ(kindName(kRecordProperty), std::string("RecordProperty"));
}

TEST(ElementFrame, TypeKeywordsAreComparedExactly) {
    // 1 is the answer for text that is no keyword: the empty text, another case as in "record", or
    // a trailing blank as in "Set ".
    const struct {
        const char16_t* text;
        int32_t number;
    } cases[] = {
        {u"Rename", 2},        {u"Object", 3},
        {u"Weak", 4},          {u"SetStrong", 5},
        {u"SetWeak", 6},       {u"Set", 7},
        {u"FixedStrong", 8},   {u"FixedWeak", 9},
        {u"FixedArray", 10},   {u"VariableStrong", 11},
        {u"VariableWeak", 12}, {u"VariableArray", 13},
        {u"Indirect", 14},     {u"Opaque", 15},
        {u"Record", 16},       {u"", 1},
        {u"record", 1},        {u"Sequence", 1},
        {u"Set ", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(typeKeywordOf(c.text), c.number);
}

} // namespace
