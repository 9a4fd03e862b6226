// Kind names and g:type keywords.
#include "tools/aaf/ElementFrame.h"

#include <iterator>

namespace {

// One row per kind, in the order of their values.
constexpr const char* kKindNames[] = {
    "Unknown", "None",   "Ignore", "Root",     "MetaObject",   "Member",         "Item",        "Object",
    "Unit",    "Scalar", "List",   "Property", "ItemProperty", "RecordProperty", "Determining", "Rogue",
};

// Pairs a keyword's exact spelling with the number typeKeywordOf returns for it.
struct Keyword {
    const char16_t* text;
    int32_t number;
};
// Numbers start at 2 because 1 is the answer for text that matches no row.
constexpr Keyword kKeywords[] = {
    {u"Rename", 2},          {u"Object", 3},        {u"Weak", 4},
    {u"SetStrong", 5},       {u"SetWeak", 6},       {u"Set", 7},
    {u"FixedStrong", 8},     {u"FixedWeak", 9},     {u"FixedArray", 10},
    {u"VariableStrong", 11}, {u"VariableWeak", 12}, {u"VariableArray", 13},
    {u"Indirect", 14},       {u"Opaque", 15},       {u"Record", 16},
};

} // namespace

// The limit follows the table's length, so a new kind needs its row at the matching index; 16 and
// -1 both give "".
const char* kindName(int32_t kind) {
    if (kind < 0 || kind >= int32_t(std::size(kKindNames))) return "";
    return kKindNames[kind];
}

// Compares whole strings, so "SetWeak" never matches the "Set" row, and "rename" in lower case
// gives 1.
int32_t typeKeywordOf(const std::u16string& text) {
    for (const Keyword& keyword : kKeywords)
        if (text == keyword.text) return keyword.number;
    return 1;
}
