// Tests of the settings-file import: files of the encoder library's dialog read over either
// default set, the format check, the PAL flag from the frame rate, the rebuilt tree and its
// handlers, and the failures.
#include "encoder/gildane/codec/SettingsImport.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "encoder/gildane/codec/CodecObject.h"
#include "encoder/gildane/properties/NumericProperties.h"
#include "encoder/gildane/properties/PropertyCollection.h"
#include "encoder/gildane/tests/GildaneTestServices.h"
#include "outside/encoder-framework/ConfigManagers.h"
#include "outside/encoder-framework/PresetReader.h"
#include "outside/win32/Environment.h"
#include "outside/win32/Process.h"

#include <gtest/gtest.h>

namespace gildane {
namespace {

using namespace Tondrel;
using namespace testing_services;
namespace fs = std::filesystem;

class SettingsImportTest : public GildaneTest {
protected:
    void SetUp() override {
        GildaneTest::SetUp();
        // The encoder libraries are found through "Path", as beside the codec in a codecs folder.
        savedPath_ = win32::EnvironmentValue("Path");
        const std::string folder = win32::HostPathToDriveC(fs::path(MPGVOUT_FILE).parent_path().string());
        win32::SetEnvironmentVariableA("Path", (folder + ";" + savedPath_).c_str());
        folder_ = fs::temp_directory_path() / ("gildane-settings-" + std::to_string(getpid()));
        fs::create_directories(folder_);
        registry_ = CreateDependencyRegistry();
        codec_ = NewObject<CCodecObject>(services_, registry_);
        ASSERT_NE(codec_, nullptr);
        ASSERT_EQ(codec_->Initialise(), kVOk);
    }
    void TearDown() override {
        if (codec_ != nullptr) {
            EXPECT_EQ(codec_->Release(), 0u);
        }
        registry_->Release();
        fs::remove_all(folder_);
        win32::SetEnvironmentVariableA("Path", savedPath_.c_str());
        GildaneTest::TearDown();
    }
    // A settings file of the dialog with the lines of its section; the Windows path to it.
    std::u16string File(const std::string& name, const std::string& lines) {
        std::ofstream(folder_ / name) << "[MPEG Video Settings]\n" << lines;
        const std::string path = win32::HostPathToDriveC((folder_ / name).string());
        return std::u16string(path.begin(), path.end());
    }
    IVPropertyCollection* Root() {
        IVUnknown* root = nullptr;
        EXPECT_EQ(codec_->GetSettingsRoot(&root), kVOk);
        root->Release();
        return static_cast<IVPropertyCollection*>(static_cast<CPropertyCollection*>(root));
    }
    uint32_t Selected(uint32_t key) {
        IVProperty* property = nullptr;
        EXPECT_EQ(Root()->FindByKey(key, &property), kVOk) << key;
        void* out = nullptr;
        uint32_t value = 0xFFFFFFFFu;
        if (property->QueryInterface(kIID_IVListProperty, &out) == kVOk)
            static_cast<IVListProperty*>(out)->GetSelectedValue(&value);
        else if (property->QueryInterface(kIID_IVEnumProperty, &out) == kVOk)
            static_cast<IVEnumProperty*>(out)->GetSelectedValue(&value);
        else if (property->QueryInterface(kIID_IVIntegerProperty, &out) == kVOk)
            static_cast<IVIntegerProperty*>(out)->GetValue(&value);
        if (out != nullptr) static_cast<IVUnknown*>(out)->Release();
        property->Release();
        return value;
    }

    std::string savedPath_;
    fs::path folder_;
    IVDependencyRegistry* registry_ = nullptr;
    CCodecObject* codec_ = nullptr;
};

TEST_F(SettingsImportTest, AFileForAnotherFormatChangesNothing) {
    ASSERT_EQ(codec_->SelectFormat(2), kVOk);
    IVPropertyCollection* before = Root();
    EXPECT_EQ(codec_->LoadSettingsFile(File("dvd.ini", "Standard=NTSC\nVideoType=4\nNFrames=12\n").c_str()),
              3u);
    EXPECT_EQ(Root(), before);
    EXPECT_EQ(Selected(406), 2u);
}

TEST_F(SettingsImportTest, AFileReadOnlyOverThePalDefaultsIsImported) {
    ASSERT_EQ(Selected(32), 0u);
    IVPropertyCollection* before = Root();
    const std::u16string path = File(
        "pal.ini", "Standard=PAL\nVideoType=4\nMFrames=2\nNFrames=12\nOnlineEncoding=1\nEncodingLevel=20\n");
    ASSERT_EQ(codec_->LoadSettingsFile(path.c_str()), kVOk);
    EXPECT_NE(Root(), before);
    EXPECT_EQ(Selected(32), 1u) << "frame-rate code 3 of the PAL defaults";
    EXPECT_EQ(Selected(411), 2u);
    EXPECT_EQ(Selected(410), 12u);
    EXPECT_EQ(Selected(240), 1u);
    EXPECT_EQ(Selected(241), 20u);
    uint32_t length = 0;
    ASSERT_EQ(Root()->GetVersion(nullptr, &length), kVOk);
    std::u16string version(length, u'\0');
    ASSERT_EQ(Root()->GetVersion(version.data(), &length), kVOk);
    EXPECT_EQ(version.c_str(), std::u16string(u"1.2"));
    uint32_t count = 0;
    Root()->GetCount(&count);
    EXPECT_GT(count, 100u) << "the whole tree is rebuilt in the new root";
}

TEST_F(SettingsImportTest, OnlyFrameRateCode3SetsPal) {
    struct Case {
        const char* lines;
        uint32_t pal;
    };
    const Case cases[] = {{"Standard=PAL\nVideoType=4\nFrameRateCode=6\n", 0},
                          {"Standard=NTSC\nVideoType=4\nFrameRateCode=3\n", 1},
                          {"Standard=NTSC\nVideoType=4\n", 0}};
    for (const Case& c : cases) {
        ASSERT_EQ(codec_->LoadSettingsFile(File("rate.ini", c.lines).c_str()), kVOk) << c.lines;
        EXPECT_EQ(Selected(32), c.pal) << c.lines;
    }
}

TEST_F(SettingsImportTest, UnreadableFilesAndNullPathsFailWithoutChanges) {
    IVPropertyCollection* before = Root();
    EXPECT_EQ(codec_->LoadSettingsFile(u"C:\\no such folder\\missing.ini"), kVErrSettingsUnreadable);
    EXPECT_EQ(codec_->LoadSettingsFile(File("foreign.ini", "Bitrate=6000000\n").c_str()),
              kVErrSettingsUnreadable);
    EXPECT_EQ(codec_->LoadSettingsFile(nullptr), kVErrNullPointer);
    EXPECT_EQ(Root(), before);
}

TEST_F(SettingsImportTest, TheRebuiltTreesHandlersWorkOnTheNewRoot) {
    ASSERT_EQ(codec_->LoadSettingsFile(File("dvd.ini", "Standard=NTSC\nVideoType=4\n").c_str()), kVOk);
    CEncOptionsDialog dialog;
    CRecordingChangeSink sink;
    // Video Type's item 1 is VCD; its handler fixes the VBV buffer at 20.
    const uint32_t vcd = 1;
    ASSERT_EQ(dialog.ChangeProperty(registry_, Root(), 406, &vcd, 4, &sink), kVOk);
    const CRecordingChangeSink::Change* buffer = sink.Find(408);
    ASSERT_NE(buffer, nullptr);
    uint32_t count = 0;
    for (const CRecordingChangeSink::Change& change : sink.Changes()) count += change.key == 408;
    EXPECT_EQ(count, 1u) << "one handler per key after the rebuild";
}

// The codec's preset slot copies into the tree it shows, also after an import replaced it.
TEST_F(SettingsImportTest, TheCodecLoadsPresetsIntoTheTreeItShows) {
    ASSERT_EQ(codec_->LoadSettingsFile(File("dvd.ini", "Standard=NTSC\nVideoType=4\n").c_str()), kVOk);
    Preset preset;
    preset.components.push_back(
        {kPresetTreeComponent, {PresetTreeVersion("1.0"), PresetTreeNumber(411, kVEnumeratedInt, 4)}});
    IVPresetReader* reader = CreatePresetReader(preset);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(codec_->LoadPreset(reader), kVOk);
    reader->Release();
    EXPECT_EQ(Selected(411), 4u);
    EXPECT_EQ(codec_->LoadPreset(nullptr), kVErrNullPointer);
}

} // namespace
} // namespace gildane
