// A fixture for Sarnel's tests: a temporary application-data folder holding the preferences
// folder "Corvane\Marquel Pro\7.0", named by "APPDATA" for the length of a test.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "outside/win32/Environment.h"
#include "outside/win32/Process.h"

namespace sarnel_test {

namespace fs = std::filesystem;

class AppDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("sarnel-" + std::to_string(getpid()));
        fs::create_directories(Folder());
        savedAppData_ = win32::EnvironmentValue("APPDATA");
        win32::SetEnvironmentVariableA("APPDATA",
                                       win32::HostPathToDriveC((root_ / "AppData").string()).c_str());
    }
    void TearDown() override {
        win32::SetEnvironmentVariableA("APPDATA", savedAppData_.empty() ? nullptr : savedAppData_.c_str());
        fs::remove_all(root_);
    }
    fs::path Folder() const { return root_ / "AppData" / "Corvane" / "Marquel Pro" / "7.0"; }
    fs::path File() const { return Folder() / "Sarnel.preferences"; }

    fs::path root_;
    std::string savedAppData_;
};

} // namespace sarnel_test
