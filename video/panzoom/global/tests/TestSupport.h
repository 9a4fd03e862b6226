// What the global library's tests share: naming an installation folder as set-up leaves it, and
// 32-bit sections to draw into.
#pragma once

#include "outside/gdi/Gdi.h"
#include "outside/win32/Process.h"
#include "outside/win32/Registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace morvith_test {

// Stores the host folder, in drive-letter form, as "DestDir" under the machine's product key.
inline void NameInstallation(const std::filesystem::path& install) {
    win32::HKey key = nullptr;
    ASSERT_EQ(win32::RegCreateKeyA(win32::kHKeyLocalMachine, "SOFTWARE\\Fenwright\\Vantrel Demo", &key), 0u);
    const std::string folder = win32::HostPathToDriveC(install.string());
    ASSERT_EQ(win32::RegSetValueExA(key, "DestDir", 0, win32::kRegSz,
                                    reinterpret_cast<const uint8_t*>(folder.c_str()),
                                    static_cast<uint32_t>(folder.size() + 1)),
              0u);
    win32::RegCloseKey(key);
}

// A top-down 32-bit section of width x height and its pixels.
inline gdi::HBITMAP TopDownSection(int32_t width, int32_t height, void** bits) {
    gdi::BitmapInfoHeader header;
    header.size = sizeof header;
    header.width = width;
    header.height = -height;
    header.planes = 1;
    header.bitCount = 32;
    return gdi::CreateDIBSection(nullptr, &header, gdi::kDibRgbColors, bits, nullptr, 0);
}

} // namespace morvith_test
