// Tests of the shared library Elvast's names as a client finds them: every committed name of the
// groups built so far resolves with dlsym, and Toolbox names that clash with the platform or the C
// runtime are shown only in their Mac or underscore forms (ShowWindow and MoveWindow are the FILE
// package's Win32 calls, tested with it).
#include "foundation/toolbox/OSUtilities.h"
#include "foundation/toolbox/Types.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

namespace {

TEST(ToolboxExportsTest, EveryCommittedNameResolves) {
    void* library = dlopen(ELVAST_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    std::ifstream list(CORVANE_SOURCE_DIR "/foundation/frame/tests/elvast-exports.txt");
    ASSERT_TRUE(list.good());
    std::string name;
    size_t names = 0;
    while (std::getline(list, name)) {
        if (name.empty() || name[0] == '#') continue;
        ++names;
        EXPECT_NE(dlsym(library, name.c_str()), nullptr) << name;
    }
    EXPECT_GT(names, 290u);
    // Clashing names: only the prefixed forms exist.
    for (const char* clash : {"GetCursor", "FindWindow", "InsertMenu", "SetPort", "CopyRgn", "OffsetRgn",
                              "UnionRgn", "XorRgn", "EqualRgn", "SetRectRgn"})
        EXPECT_EQ(dlsym(library, clash), nullptr) << clash;
    EXPECT_EQ(dlclose(library), 0);
}

TEST(ToolboxExportsTest, RecordLayoutsOnThisPlatform) {
    static_assert(sizeof(Point) == 4);
    static_assert(offsetof(Point, v) == 0 && offsetof(Point, h) == 2);
    static_assert(sizeof(DateTimeRec) == 14 && offsetof(DateTimeRec, dayOfWeek) == 12);
    const Point point{3, -2};
    uint32_t word = 0;
    static_assert(sizeof word == sizeof point);
    __builtin_memcpy(&word, &point, sizeof word);
    EXPECT_EQ(word, 0xFFFE0003u); // v low, h high
}

} // namespace
