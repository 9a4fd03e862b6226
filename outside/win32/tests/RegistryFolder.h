// A private registry for one test: a fresh temporary folder named by CORVANE_WIN32_REGISTRY while
// the object lives, removed with it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace win32_test {

class RegistryFolder {
public:
    RegistryFolder() {
        char pattern[] = "/tmp/corvane-registry-XXXXXX";
        if (mkdtemp(pattern) != nullptr) path_ = pattern;
        if (!path_.empty()) setenv("CORVANE_WIN32_REGISTRY", path_.c_str(), 1);
    }
    ~RegistryFolder() {
        unsetenv("CORVANE_WIN32_REGISTRY");
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    RegistryFolder(const RegistryFolder&) = delete;
    RegistryFolder& operator=(const RegistryFolder&) = delete;

    // Empty when no folder could be made.
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace win32_test
