// The volume root cut from drive paths, UNC paths and paths too long for the work buffer.
#include "foundation/file/VolumeRoot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct RootRow {
    const char* path;
    const char* root;
};

TEST(VolumeRootOfPath, CutsDrivesAndShares) {
    const RootRow rows[] = {
        {"C:\\Video\\clip.avi", "C:"},
        {"d:", "d:"},
        {"C", "C"},
        {"", ""},
        {"relative\\name", "re"},
        {"\\single\\slash", "\\s"},
        {"\\\\server\\share\\folder\\file", "\\\\server\\share"},
        {"\\\\server\\share\\", "\\\\server\\share"},
        {"\\\\server\\share", "\\\\server\\share"},
        {"\\\\server", "\\\\server"},
        {"\\\\server\\", "\\\\server\\"},
        {"\\\\", "\\\\"},
    };
    for (const RootRow& row : rows) {
        char root[elvast::kVolumeRootSize];
        std::memset(root, 'x', sizeof root);
        elvast::VolumeRootOfPath(row.path, root);
        EXPECT_STREQ(root, row.root) << row.path;
    }
}

TEST(VolumeRootOfPath, NullPathGivesEmpty) {
    char root[elvast::kVolumeRootSize] = {'x', 'y', 'z'};
    elvast::VolumeRootOfPath(nullptr, root);
    EXPECT_STREQ(root, "");
}

// Only the first 259 characters are read: a share name running past them is cut there, and the root
// always fits the 260-byte buffer.
TEST(VolumeRootOfPath, ReadsAtMost259Characters) {
    const std::string share = "\\\\server\\" + std::string(300, 's') + "\\file";
    char root[elvast::kVolumeRootSize];
    elvast::VolumeRootOfPath(share.c_str(), root);
    EXPECT_EQ(std::string(root), share.substr(0, 259));

    const std::string fits = "\\\\server\\" + std::string(245, 's') + "\\file";
    ASSERT_EQ(fits.size(), 259u);
    elvast::VolumeRootOfPath(fits.c_str(), root);
    EXPECT_EQ(std::string(root), fits.substr(0, 254));
}

} // namespace
