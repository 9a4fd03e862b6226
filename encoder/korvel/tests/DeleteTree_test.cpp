// Tests of the export worker's clean-up: a folder goes with everything below it, and a link is
// removed itself, never followed into what it points at.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "encoder/korvel/ExportWorker.h"
#include "outside/win32/Process.h"

namespace {

namespace fs = std::filesystem;

class DeleteTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("korvel-tree-" + std::to_string(getpid()));
        fs::create_directories(root_ / "video_ses" / "inner" / "deeper");
        fs::create_directories(root_ / "keep");
        Touch(root_ / "keep" / "precious.txt");
        Touch(root_ / "keep-file.txt");
        Touch(root_ / "video_ses" / "a.bin");
        Touch(root_ / "video_ses" / "inner" / "b.bin");
        Touch(root_ / "video_ses" / "inner" / "deeper" / ".hidden");
        fs::create_directory_symlink(root_ / "keep", root_ / "video_ses" / "inner" / "link");
        fs::create_symlink(root_ / "keep-file.txt", root_ / "video_ses" / "file-link");
    }
    void TearDown() override { fs::remove_all(root_); }
    static void Touch(const fs::path& path) { std::ofstream(path) << "data"; }
    std::string Win(const fs::path& path) const { return win32::HostPathToDriveC(path.string()); }

    fs::path root_;
};

TEST_F(DeleteTreeTest, AFolderGoesWithEverythingBelowItButLinksAreNotFollowed) {
    EXPECT_EQ(korvel::DeleteTree(Win(root_ / "video_ses")), 0u); // no error left
    EXPECT_FALSE(fs::exists(fs::symlink_status(root_ / "video_ses")));
    EXPECT_TRUE(fs::exists(root_ / "keep" / "precious.txt"));
    EXPECT_TRUE(fs::exists(root_ / "keep-file.txt"));
}

TEST_F(DeleteTreeTest, AFileAnEmptyPathAndAMissingPath) {
    EXPECT_NE(korvel::DeleteTree(Win(root_ / "keep-file.txt")), 0u);
    EXPECT_FALSE(fs::exists(root_ / "keep-file.txt"));
    EXPECT_EQ(korvel::DeleteTree(""), 0u);
    EXPECT_EQ(korvel::DeleteTree(Win(root_ / "missing")), 0u);
}

TEST_F(DeleteTreeTest, ALinkGivenItselfIsRemovedAlone) {
    fs::create_directory_symlink(root_ / "keep", root_ / "top-link");
    EXPECT_EQ(korvel::DeleteTree(Win(root_ / "top-link")), 0u);
    EXPECT_FALSE(fs::exists(fs::symlink_status(root_ / "top-link")));
    EXPECT_TRUE(fs::exists(root_ / "keep" / "precious.txt"));
}

} // namespace
