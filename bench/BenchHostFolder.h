// A scratch folder of a benchmark run, named after the benchmark and the process, mapped as a drive
// of the file stand-in; with plug-ins, their copies in its "Plug-ins" folder mapped as P:. Removed
// with the object (a function-local static: at the program's end).
#pragma once

#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>

#include "outside/win32/files/Drives.h"

class BenchHostFolder {
public:
    BenchHostFolder(const char* name, char drive, std::initializer_list<const char*> plugins = {}) {
        path_ = std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(getpid()));
        std::filesystem::create_directories(path_);
        win32::DriveConfig media;
        media.hostFolder = path_.string();
        win32::MapDrive(drive, media);
        if (plugins.size() == 0) return;
        const std::filesystem::path folder = path_ / "Plug-ins";
        std::filesystem::create_directories(folder);
        for (const char* plugin : plugins)
            std::filesystem::copy_file(plugin, folder / std::filesystem::path(plugin).filename(),
                                       std::filesystem::copy_options::overwrite_existing);
        win32::DriveConfig modules;
        modules.hostFolder = folder.string();
        win32::MapDrive('P', modules);
    }
    BenchHostFolder(const BenchHostFolder&) = delete;
    BenchHostFolder& operator=(const BenchHostFolder&) = delete;
    ~BenchHostFolder() {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};
