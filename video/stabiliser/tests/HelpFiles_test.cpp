// Tests of the document lookup: the four places in their order over a mapped drive, the folder read
// from the registry (missing, too long, not text), and the message that lists every place sought.
#include "video/stabiliser/HelpFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "outside/win32/Registry.h"
#include "outside/win32/files/Drives.h"
#include "outside/win32/tests/RegistryFolder.h"

namespace stabiliser_test {
namespace {

namespace fs = std::filesystem;

class HelpFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.IsMade());
        root_ = folder_.Path("h");
        fs::create_directories(root_ / fs::path("Host/Plug-ins/Qelfilters"));
        fs::create_directories(root_ / fs::path("Host/Help"));
        fs::create_directories(root_ / fs::path("Work"));
        win32::DriveConfig drive;
        drive.hostFolder = root_.string();
        ASSERT_TRUE(win32::MapDrive('H', drive));
        ASSERT_TRUE(win32::SetCurrentDirectoryA("H:\\Work"));
    }
    void TearDown() override { win32::ResetDrives(); }

    // Writes the host's plug-ins folder value: bytes as given, of the type.
    void SetFolderValue(const std::string& bytes, uint32_t type = win32::kRegSz) {
        win32::HKey key = nullptr;
        ASSERT_EQ(win32::RegCreateKeyA(win32::kHKeyLocalMachine, stabiliser::kHostKey, &key), 0u);
        ASSERT_EQ(win32::RegSetValueExA(key, stabiliser::kPlugInsValue, 0, type,
                                        reinterpret_cast<const uint8_t*>(bytes.data()),
                                        uint32_t(bytes.size())),
                  0u);
        win32::RegCloseKey(key);
    }
    void MakeFile(const std::string& relative) { std::ofstream(root_ / fs::path(relative)) << "pdf"; }

    win32_test::RegistryFolder registry_;
    outsidetool::ScratchFolder folder_{"scalmor-help-"};
    fs::path root_;
};

TEST_F(HelpFiles, TakesTheFirstOfTheFourPlacesThatHoldsTheFile) {
    SetFolderValue(std::string("H:\\Host\\Plug-ins") + '\0');
    struct Row {
        const char* file; // made, with those of the rows before it removed
        const char* found;
    };
    const Row rows[] = {
        {"Host/Help/Guide.pdf", "H:\\Host\\Help\\Guide.pdf"},
        {"Host/Plug-ins/Guide.pdf", "H:\\Host\\Plug-ins\\Guide.pdf"},
        {"Host/Plug-ins/Qelfilters/Guide.pdf", "H:\\Host\\Plug-ins\\Qelfilters\\Guide.pdf"},
        {"Work/Guide.pdf", "H:\\Work\\Guide.pdf"},
    };
    for (const Row& row : rows) {
        MakeFile(row.file); // each file made lies earlier in the order than the ones before it
        std::string path;
        EXPECT_TRUE(stabiliser::find_help_file("Guide.pdf", &path)) << row.file;
        EXPECT_EQ(path, row.found);
    }
}

TEST_F(HelpFiles, ListsEveryPlaceSoughtWhenNoneHoldsTheFile) {
    SetFolderValue(std::string("H:\\Host\\Plug-ins") + '\0');
    fs::create_directories(root_ / fs::path("Host/Plug-ins/Guide.pdf")); // a folder is no file
    std::string message;
    EXPECT_FALSE(stabiliser::find_help_file("Guide.pdf", &message));
    EXPECT_EQ(message, "File Guide.pdf not found\n\nDirectories searched\n"
                       "\nH:\\Work\\Guide.pdf"
                       "\nH:\\Host\\Plug-ins\\Qelfilters\\Guide.pdf"
                       "\nH:\\Host\\Plug-ins\\Guide.pdf"
                       "\nH:\\Host\\Help\\Guide.pdf");
}

TEST_F(HelpFiles, SeeksWithAnEmptyFolderWhenTheValueCannotBeRead) {
    const std::string unread =
        "File Guide.pdf not found\n\nDirectories searched\n"
        "\nH:\\Work\\Guide.pdf\n\\Qelfilters\\Guide.pdf\n\\Guide.pdf\n\\Help\\Guide.pdf";
    struct Row {
        const char* what;
        std::string value;
        uint32_t type;
    };
    const Row rows[] = {
        {"257 bytes", std::string(256, 'x') + '\0', win32::kRegSz},
        {"a number", std::string("\1\0\0\0", 4), win32::kRegDword},
    };
    std::string message;
    EXPECT_FALSE(stabiliser::find_help_file("Guide.pdf", &message)) << "no key";
    EXPECT_EQ(message, unread);
    for (const Row& row : rows) {
        SetFolderValue(row.value, row.type);
        EXPECT_FALSE(stabiliser::find_help_file("Guide.pdf", &message)) << row.what;
        EXPECT_EQ(message, unread) << row.what;
    }
    // 256 bytes without a terminator are read whole.
    SetFolderValue("H:\\" + std::string(253, 'y'));
    EXPECT_FALSE(stabiliser::find_help_file("Guide.pdf", &message));
    EXPECT_NE(message.find("\nH:\\" + std::string(253, 'y') + "\\Guide.pdf"), std::string::npos);
    EXPECT_NE(message.find("\nH:\\Help\\Guide.pdf"), std::string::npos);
}

} // namespace
} // namespace stabiliser_test
