// What the importer's tests share: an application object of their own and the machine's settings of
// the product key.
#pragma once

#include "video/panzoom/importer/app/FxApp.h"

#include "outside/win32-ui/MessageBox.h"
#include "outside/win32/Process.h"
#include "outside/win32/Registry.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace importer_test {

// The importer's application object without the kernel's or the entry's own texts.
class TestApp : public panzoom::CFxApp {
public:
    uint32_t GetFileTypeName(char*, uint32_t) override { return 0; }
    bool GetProductText(panzoom::CFxString&) override { return false; }
};

inline constexpr char kProductKey[] = "SOFTWARE\\Fenwright\\Vantrel Demo";

// Stores a string value under the machine's product key.
inline void SetMachineString(const char* name, const std::string& value) {
    win32::HKey key = nullptr;
    ASSERT_EQ(win32::RegCreateKeyA(win32::kHKeyLocalMachine, kProductKey, &key), 0u);
    ASSERT_EQ(win32::RegSetValueExA(key, name, 0, win32::kRegSz,
                                    reinterpret_cast<const uint8_t*>(value.c_str()),
                                    static_cast<uint32_t>(value.size() + 1)),
              0u);
    win32::RegCloseKey(key);
}

// A folder of this process (with an "Images" folder inside) for the files the tests make, removed
// when the program ends.
inline const std::filesystem::path& WorkFolder() {
    struct Owner {
        Owner()
            : path(std::filesystem::temp_directory_path() /
                   ("panzoom-importer-" + std::to_string(getpid()))) {
            std::filesystem::create_directories(path / "Images");
        }
        ~Owner() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
        std::filesystem::path path;
    };
    static const Owner folder;
    return folder.path;
}

// Runs ImageMagick's convert; the test fails when it is missing or refuses.
inline void Magick(const std::string& arguments) {
    const std::string command = "convert " + arguments + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// The real global library and the bitmap library's installation folder under the product key, and
// no message boxes yet.
inline void UseInstalledLibraries() {
    win32::ResetMessageBoxes();
    SetMachineString("CommonDll", win32::HostPathToDriveC(MORVITH_FILE));
    SetMachineString("DestDir", win32::HostPathToDriveC(ZEPHREL_INSTALL_DIR));
}

} // namespace importer_test
