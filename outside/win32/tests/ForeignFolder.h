// Test support: a folder that belongs to another user, for the private-folder checks.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace win32test {

// A folder of another user below `parent`: made and given away when the tests run as root, else the
// host root, which belongs to root.
inline std::filesystem::path ForeignFolder(const std::filesystem::path& parent) {
    if (geteuid() != 0) return "/";
    const std::filesystem::path folder = parent / "foreign";
    std::filesystem::create_directory(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    EXPECT_EQ(chown(folder.c_str(), 4242, 4242), 0);
    return folder;
}

} // namespace win32test
