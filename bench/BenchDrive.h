// A temporary host folder mapped as drive B: for the file-layer benchmarks, with the named-stream store
// beside it and the file layer's local back ends installed; removed when the program ends. Several
// benchmarks of one program each have a drive of their own, and the drive table is the process's: a
// benchmark takes B: (and the store) again with Use before it reaches a B: path, since random
// interleaving runs the benchmarks of a program in any order and the drive made or used last holds B:.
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
        mapped_ = Use();
        InstallWindowsFileSystems();
    }
    BenchDrive(const BenchDrive&) = delete;
    BenchDrive& operator=(const BenchDrive&) = delete;
    ~BenchDrive() {
        std::error_code ignored;
        if (!top_.empty()) std::filesystem::remove_all(top_, ignored);
    }

    // Maps B: to this drive's folder and points the named-stream store at its store, replacing what
    // another drive (or benchmark) mapped; true when B: is this drive's. Cheap enough for every
    // benchmark's start, not meant for a timed loop.
    bool Use() const {
        if (top_.empty()) return false;
        win32::SetStreamStoreFolder(top_ + "/streams");
        win32::DriveConfig config;
        config.hostFolder = top_ + "/drive";
        return win32::MapDrive('B', config);
    }

    // True when B: was mapped to the folder when the drive was made.
    bool mapped() const { return mapped_; }
    // The host folder that B:\ stands for.
    std::string hostFolder() const { return top_ + "/drive"; }

private:
    std::string top_;
    bool mapped_ = false;
};
