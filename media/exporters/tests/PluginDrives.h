// The drives the exporter tests run on: the plug-in copied into a plug-ins folder of its own, mapped as
// "P:\", and the scratch folder as "M:\".
#pragma once

#include "outside/vfw/tests/VfwMedia.h"
#include "outside/win32/files/Drives.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace exporters::testing {

inline void MapPluginDrives(const std::string& plugin, const std::string& folderName) {
    namespace fs = std::filesystem;
    const fs::path folder = vfw::testing::Scratch() / folderName;
    fs::create_directories(folder);
    fs::copy_file(plugin, folder / fs::path(plugin).filename(), fs::copy_options::overwrite_existing);
    win32::DriveConfig plugins;
    plugins.hostFolder = folder.string();
    ASSERT_TRUE(win32::MapDrive('P', plugins));
    win32::DriveConfig media;
    media.hostFolder = vfw::testing::Scratch().string();
    ASSERT_TRUE(win32::MapDrive('M', media));
}

inline void UnmapPluginDrives() {
    win32::UnmapDrive('P');
    win32::UnmapDrive('M');
}

} // namespace exporters::testing
