// A temporary host folder mapped as drive B: for the file-layer benchmarks, with the named-stream store
// beside it and the file layer's local back ends installed; removed when the program ends.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "dvd/files/api/fsapi/WinFileSystems.h"
#include "outside/win32/files/Drives.h"

class BenchDrive {
public:
    // `name` starts the folder's name below $TMPDIR (or /tmp); B: is its "drive" sub-folder.
    explicit BenchDrive(const char* name) {
        std::string pattern = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
        pattern.append("/").append(name).append("_XXXXXX");
        std::vector<char> folder(pattern.begin(), pattern.end());
        folder.push_back('\0');
        if (mkdtemp(folder.data()) == nullptr) return;
        top_ = folder.data();
        std::error_code error;
        std::filesystem::create_directories(top_ + "/drive", error);
        std::filesystem::create_directories(top_ + "/streams", error);
        if (!error) std::filesystem::permissions(top_ + "/streams", std::filesystem::perms::owner_all, error);
        if (error) return;
        win32::SetStreamStoreFolder(top_ + "/streams");
        win32::DriveConfig config;
        config.hostFolder = top_ + "/drive";
        mapped_ = win32::MapDrive('B', config);
        InstallWindowsFileSystems();
    }
    BenchDrive(const BenchDrive&) = delete;
    BenchDrive& operator=(const BenchDrive&) = delete;
    ~BenchDrive() {
        std::error_code ignored;
        if (!top_.empty()) std::filesystem::remove_all(top_, ignored);
    }

    // True when B: is mapped to the folder.
    bool mapped() const { return mapped_; }
    // The host folder that B:\ stands for.
    std::string hostFolder() const { return top_ + "/drive"; }

private:
    std::string top_;
    bool mapped_ = false;
};
