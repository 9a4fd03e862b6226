// Test fixture of the codec module as the framework finds it: the module (and, when asked, its
// encoder library) in a codecs folder of drive G:, and a services manager whose Host Service names
// that folder.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "encoder/gildane/tests/GildaneTestServices.h"
#include "outside/encoder-framework/ServicesManager.h"
#include "outside/encoder-framework/tests/CodecsFolderHost.h"
#include "outside/win32/files/Drives.h"

namespace gildane::testing_services {

class GildaneModuleTest : public GildaneTest {
protected:
    void SetUp() override {
        GildaneTest::SetUp();
        root_ = std::filesystem::temp_directory_path() / ("gildane-codecs-" + std::to_string(getpid()));
        codecs_ = root_ / "Sarnel" / "Codecs";
        std::filesystem::create_directories(codecs_);
        std::filesystem::copy_file(GILDANE_FILE, codecs_ / "Gildane.jyx",
                                   std::filesystem::copy_options::overwrite_existing);
        win32::DriveConfig drive;
        drive.hostFolder = root_.string();
        ASSERT_TRUE(win32::MapDrive('G', drive));
        Tondrel::testing_host::g_codecsFolder = u"G:\\Sarnel\\Codecs\\";
        hosted_ = Tondrel::CreateServicesManager(&Tondrel::testing_host::CodecsProvider);
    }
    void TearDown() override {
        hosted_->Release();
        win32::UnmapDrive('G');
        std::filesystem::remove_all(root_);
        GildaneTest::TearDown();
    }
    // The encoder library beside the module, where the codec loads it from.
    void AddEncoderLibrary() {
        std::filesystem::copy_file(MPGVOUT_FILE, codecs_ / "mpgvout.dll",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    std::filesystem::path root_;
    std::filesystem::path codecs_;
    Tondrel::IVServicesManager* hosted_ = nullptr;
};

} // namespace gildane::testing_services
