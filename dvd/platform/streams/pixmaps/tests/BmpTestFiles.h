// Test helper of the BMP tests: a temporary folder mapped as a drive, and pixmaps filled with a known
// pattern.
#pragma once

#include "base/StreamRest.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "outside/win32/files/Drives.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace bmptest {

// A temporary folder mapped as drive P:.
class BmpFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/corvane-bmp-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        top_ = pattern;
        std::filesystem::create_directory(Host());
        std::filesystem::create_directory(top_ / "streams");
        std::filesystem::permissions(top_ / "streams", std::filesystem::perms::owner_all); // private
        win32::SetStreamStoreFolder((top_ / "streams").string());
        ASSERT_TRUE(win32::MapDrive('P', Config()));
    }
    void TearDown() override {
        win32::ResetDrives();
        win32::SetStreamStoreFolder("");
        std::error_code ignored;
        std::filesystem::remove_all(top_, ignored);
    }

    win32::DriveConfig Config() const {
        win32::DriveConfig config;
        config.hostFolder = Host().string();
        return config;
    }
    std::filesystem::path Host() const { return top_ / "drive"; }

    std::vector<uint8_t> ReadHost(const std::string& name) const {
        std::ifstream in(Host() / name, std::ios::binary);
        return std::vector<uint8_t>(streamrest::ReadRest(in));
    }
    void WriteHost(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream(Host() / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

private:
    std::filesystem::path top_;
};

// Fills every pixel of a pixmap with a pattern that uses each index of an indexed depth and
// distinct colours otherwise; indexed pixmaps get a table of distinct colours.
inline void FillPattern(WinPIPixmap& pixmap) {
    const int32_t depth = pixmap.GetDepth();
    if (depth <= 8) {
        const uint32_t entries = pixmap.GetPaletteSize();
        for (uint32_t i = 0; i < entries; ++i)
            pixmap.SetPaletteEntry(i, uint8_t(i * 37 + 11), uint8_t(255 - i * 5), uint8_t(i * 91 + 7));
    }
    for (uint16_t row = 0; row < pixmap.GetHeight(); ++row) {
        uint8_t* bytes = pixmap.GetRowPointer(row);
        for (uint32_t i = 0; i < pixmap.GetRowBytes(); ++i) bytes[i] = uint8_t(row * 59 + i * 13 + 5);
    }
}

} // namespace bmptest
