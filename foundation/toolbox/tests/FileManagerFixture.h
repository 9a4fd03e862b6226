// A fixture for the File Manager's tests: temporary folders mapped as P: and Q: and as the share
// \\srv\share, the File Manager's tables forgotten and every file it opened closed around each test.
#pragma once

#include "ToolboxTestSupport.h"

#include "foundation/toolbox/FileManager.h"

#include "base/StreamRest.h"
#include "outside/win32/files/Drives.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace filemanagertest {

// A length-prefixed copy of a text (at most 255 characters).
struct Str255 {
    explicit Str255(const std::string& text) {
        bytes[0] = uint8_t(text.size() > 255 ? 255 : text.size());
        std::memcpy(bytes.data() + 1, text.data(), bytes[0]);
    }
    const uint8_t* get() const { return bytes.data(); }
    uint8_t* get() { return bytes.data(); }
    std::array<uint8_t, 256> bytes{};
};

inline std::string FromPascal(const uint8_t* text) {
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

class FileManagerTest : public toolboxtest::ToolboxTest {
protected:
    void SetUp() override {
        ToolboxTest::SetUp();
        elvast::toolbox::ClearDirectories();
        std::filesystem::create_directories(folder_ / "q");
        std::filesystem::create_directories(folder_ / "share");
        win32::DriveConfig drive;
        drive.hostFolder = (folder_ / "q").string();
        ASSERT_TRUE(win32::MapDrive('Q', drive));
        drive.hostFolder = (folder_ / "share").string();
        ASSERT_TRUE(win32::MapShare("\\\\srv\\share", drive));
    }
    void TearDown() override {
        for (int16_t refNum = 1; refNum <= 64; ++refNum) FSClose(refNum);
        EXPECT_EQ(EMUL_ClearIndexedFileNameCache(), 0);
        elvast::toolbox::ClearDirectories();
        win32::UnmapShare("\\\\srv\\share");
        win32::UnmapDrive('Q');
        ToolboxTest::TearDown();
    }
    // Writes a host file below the folder of P: (relative uses '/').
    void Write(const std::string& relative, const std::string& bytes) const {
        std::filesystem::create_directories((folder_ / relative).parent_path());
        std::ofstream(folder_ / relative, std::ios::binary) << bytes;
    }
    std::string Read(const std::string& relative) const {
        std::ifstream in(folder_ / relative, std::ios::binary);
        return std::string(streamrest::ReadRest(in));
    }
    // Opens a P: path through EMUL_FSOpen; 0 on failure.
    int16_t Open(const std::string& path, bool asynchronous = false) const {
        int16_t refNum = 0;
        const OSErr result = EMUL_FSOpen(Str255(path).get(), 0, asynchronous, &refNum);
        EXPECT_EQ(result, 0) << path;
        return result == 0 ? refNum : 0;
    }
};

} // namespace filemanagertest
