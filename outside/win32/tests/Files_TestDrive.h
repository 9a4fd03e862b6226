// Test fixture of the Windows file stand-in: a temporary folder mapped as drive T:.
#pragma once

#include "outside/win32/LastError.h"
#include "outside/win32/files/Drives.h"
#include "outside/win32/files/Files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace win32::filetest {

// Gives each test a fresh host folder with two subfolders, one mapped as drive T: and one holding
// the stream store. A test can therefore work on one file from both sides: through the Windows
// calls, or straight on the host below Host(). Drives, stream store and completion mode are set by
// free functions rather than held in the fixture, so TearDown puts them back before the folder is
// deleted.
class TestDrive : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/corvane-files-XXXXXX";
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array,
        // and it names the new folder afterwards.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        top_ = pattern;
        std::filesystem::create_directory(Host());
        std::filesystem::create_directory(top_ / "streams");
        std::filesystem::permissions(top_ / "streams", std::filesystem::perms::owner_all); // private
        SetStreamStoreFolder((top_ / "streams").string());
        ASSERT_TRUE(MapDrive('T', Config()));
    }

    void TearDown() override {
        SetOverlappedCompletion(OverlappedCompletion::Immediate);
        ResetDrives();
        SetStreamStoreFolder("");
        std::error_code ignored;
        // The error_code overload reports a failed removal without throwing out of TearDown.
        std::filesystem::remove_all(top_, ignored);
    }

    // The drive's settings; tests change them and map again.
    DriveConfig Config() const {
        DriveConfig config;
        config.hostFolder = Host().string();
        config.label = "TESTVOL";
        return config;
    }

    std::filesystem::path Host() const { return top_ / "drive"; }
    std::filesystem::path StreamStore() const { return top_ / "streams"; }

    // Writes a host file below the drive's folder.
    void MakeHostFile(const std::string& relative, const std::string& content) const {
        std::filesystem::create_directories((Host() / relative).parent_path());
        std::ofstream(Host() / relative, std::ios::binary) << content;
    }

    // Creates a file through the stand-in, with content.
    void MakeFile(const char* path, const std::string& content) const {
        const Handle file =
            CreateFileA(path, kGenericWrite, 0, nullptr, kCreateNew, kFileAttributeNormal, nullptr);
        // A fatal assertion leaves only this helper; the calling test runs on unless it checks for
        // the failure itself.
        ASSERT_NE(file, kInvalidHandleValue) << path << " error " << GetLastError();
        uint32_t written = 0;
        ASSERT_TRUE(
            WriteFile(file, content.data(), static_cast<uint32_t>(content.size()), &written, nullptr));
        ASSERT_TRUE(CloseHandle(file));
    }

    // Reads a whole file through the stand-in.
    std::string ReadAll(const char* path) const {
        const Handle file =
            CreateFileA(path, kGenericRead, kFileShareRead, nullptr, kOpenExisting, 0, nullptr);
        // A failed open becomes text such as "<error 2>", so a comparison in the test shows the
        // cause.
        if (file == kInvalidHandleValue) return "<error " + std::to_string(GetLastError()) + ">";
        std::string content(4096, '\0');
        uint32_t read = 0;
        ReadFile(file, content.data(), static_cast<uint32_t>(content.size()), &read, nullptr);
        CloseHandle(file);
        content.resize(read);
        return content;
    }

    std::filesystem::path top_;
};

} // namespace win32::filetest
