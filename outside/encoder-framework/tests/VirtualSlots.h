// The table slot of a virtual operation, for tests that hold interfaces to the slot order that
// modules built apart from the framework rely on.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace Tondrel {

// On this ABI a pointer to a virtual member holds one more than the operation's byte offset in
// the table.
template <typename Member> size_t SlotOf(Member member) {
    static_assert(sizeof(Member) == 2 * sizeof(uintptr_t));
    uintptr_t words[2];
    std::memcpy(words, &member, sizeof words);
    return (words[0] - 1) / sizeof(void*);
}

struct SlotRow {
    const char* name;
    size_t slot;
    size_t expected;
};

inline void ExpectSlots(const std::vector<SlotRow>& rows) {
    for (const SlotRow& row : rows) EXPECT_EQ(row.slot, row.expected) << row.name;
}

} // namespace Tondrel
