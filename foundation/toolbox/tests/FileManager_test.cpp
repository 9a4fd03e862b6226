// Tests of the File Manager's directory table: ids from 3, letter case and one trailing backslash
// ignored, the answer for no path, over-long paths, and the table forgotten at the memory shut-down.
#include "ToolboxTestSupport.h"

#include "foundation/toolbox/FileManager.h"
#include "foundation/toolbox/MemoryManager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class DirectoryTableTest : public toolboxtest::ToolboxTest {
protected:
    void SetUp() override {
        ToolboxTest::SetUp();
        elvast::toolbox::ClearDirectories();
    }
    void TearDown() override {
        elvast::toolbox::ClearDirectories();
        ToolboxTest::TearDown();
    }
};

TEST_F(DirectoryTableTest, IdsFromThreeOnePerPathWhateverItsCase) {
    EXPECT_EQ(GetDirectoryID(nullptr), 0) << "none registered";
    struct Row {
        const char* path;
        int32_t id;
    };
    const Row rows[] = {
        {"C:\\a", 3},          {"c:\\A\\", 3}, {"C:\\a\\b", 4},  {"C:\\A\\B\\", 4},
        {"\\\\srv\\share", 5}, {"C:", 6},      {"C:\\a\\\\", 7}, // only one trailing backslash is ignored
    };
    for (const Row& row : rows) EXPECT_EQ(GetDirectoryID(row.path), row.id) << row.path;
    EXPECT_EQ(GetDirectoryID(""), 3) << "the first registered";
    EXPECT_EQ(elvast::toolbox::DirectoryPath(3), "C:\\a");
    EXPECT_EQ(elvast::toolbox::DirectoryPath(5), "\\\\srv\\share");
    EXPECT_EQ(elvast::toolbox::DirectoryPath(2), "") << "2 is no directory";
    EXPECT_EQ(elvast::toolbox::DirectoryPath(99), "");
    EXPECT_EQ(GetDirectoryID(("C:\\" + std::string(257, 'x')).c_str()), 0) << "260 characters";
    EXPECT_EQ(GetDirectoryID(("C:\\" + std::string(256, 'x')).c_str()), 8) << "259 characters";
}

TEST_F(DirectoryTableTest, TheMemoryShutDownForgetsTheTable) {
    ASSERT_NO_FATAL_FAILURE(StartMemory());
    EXPECT_EQ(GetDirectoryID("P:\\one"), 3);
    EXPECT_EQ(GetDirectoryID("P:\\two"), 4);
    EMUL_ShutdownMemory();
    EXPECT_EQ(elvast::toolbox::DirectoryPath(3), "");
    EXPECT_EQ(GetDirectoryID("P:\\two"), 3);
}

} // namespace
