// Tests of Sarnel's encoder options dialog: the configuration per format, the marks it sets while
// the framework lists formats and presets, the property filters of the disc formats, and the
// job's run of the dialog with its answers from the script.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "encoder/sarnel/EncodeJob.h"
#include "encoder/sarnel/OptionsDialog.h"
#include "encoder/sarnel/tests/SarnelFixture.h"
#include "outside/encoder-framework/CodecInfoDefaults.h"
#include "outside/encoder-framework/PresetReader.h"
#include "outside/encoder-framework/UnknownImpl.h"
#include "outside/encoder-framework/WriterObjects.h"
#include "outside/host/HostRecords.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32/files/WinPath.h"

namespace {

using Tondrel::VResult;
namespace fs = std::filesystem;

class SarnelOptionsDialog : public sarnel_test::AppDataTest {
protected:
    void SetUp() override {
        AppDataTest::SetUp();
        Tondrel::ClearOptionsDialogAnswers();
        fs::create_directories(Presets());
    }
    void TearDown() override {
        Tondrel::ClearOptionsDialogAnswers();
        AppDataTest::TearDown();
    }
    fs::path Presets() const { return Folder() / "Sarnel" / "Presets"; }
    void WritePresetFile(const Tondrel::Preset& preset) const {
        const std::vector<uint8_t> bytes = sarnel_test::StoredPreset(preset);
        std::ofstream(Presets() / (preset.name + ".preset"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
};

TEST_F(SarnelOptionsDialog, EachFormatGetsItsConfigurationAndDefaultPreset) {
    struct Case {
        std::u16string format;
        std::u16string preset; // after set-up
        bool advancedShown;
        uint32_t categories;
    };
    const Case cases[] = {
        {u"RealMedia", u"RM9 NTSC download 256", false, 0},
        {u"Windows Media", u"WM9 NTSC 256K download", false, 0},
        {u"MPEG2-DVD", u"", true, 0x3C},
        {u"MPEG1-VCD", u"", true, 0x3E},
        {u"MPEG2-SVCD", u"", true, 0x3E},
        {u"MPEG1", u"", true, 0x3E},
    };
    for (const Case& c : cases) {
        sarnel::CSarnelEncOptionsDialog dialog(3, c.format, u"", false);
        ASSERT_EQ(dialog.OnSetupDialog(), 0u);
        EXPECT_EQ(dialog.PresetName(), c.preset);
        EXPECT_EQ((dialog.VisibleElements() & 0x400) != 0, c.advancedShown);
        EXPECT_EQ(dialog.EnabledElements() & 1, 0u);
        Tondrel::CConfigManager* config = dialog.GetConfigManager();
        ASSERT_NE(config, nullptr);
        EXPECT_EQ(config->GetActiveCategories(), c.categories);
        EXPECT_EQ(config->PresetsFolderPath(),
                  win32::detail::AnsiToWide(win32::HostPathToDriveC(Presets().string()).c_str()) + u"\\");
        EXPECT_EQ(config->GetDialogRef(), nullptr); // set by the framework when the dialog opens
        const bool wmv = dynamic_cast<sarnel::CMqWMVConfigManager*>(config) != nullptr;
        EXPECT_EQ(wmv, c.format == u"RealMedia" || c.format == u"Windows Media");
    }
    sarnel::CSarnelEncOptionsDialog kept(3, u"RealMedia", u"mine", true);
    ASSERT_EQ(kept.OnSetupDialog(), 0u);
    EXPECT_EQ(kept.PresetName(), u"mine");
    EXPECT_EQ(kept.EnabledElements() & 1, 1u);
    sarnel::CSarnelEncOptionsDialog none(3, u"", u"", true);
    ASSERT_EQ(none.OnSetupDialog(), 0u);
    EXPECT_NE(dynamic_cast<sarnel::CMqGeneralConfigManager*>(none.GetConfigManager()), nullptr);
}

TEST_F(SarnelOptionsDialog, TheSameFormatAgainChangesNothingAnotherCarriesTheFolder) {
    sarnel::CSarnelEncOptionsDialog dialog(3, u"MPEG2-DVD", u"High", true);
    ASSERT_EQ(dialog.OnSetupDialog(), 0u);
    Tondrel::CConfigManager* dvd = dialog.GetConfigManager();
    ASSERT_NE(dynamic_cast<sarnel::CMqDVDConfigManager*>(dvd), nullptr);
    EXPECT_TRUE(dialog.OnFormatChanged(0, u"MPEG2-DVD"));
    EXPECT_EQ(dialog.GetConfigManager(), dvd);
    EXPECT_EQ(dialog.PresetName(), u"High");

    const std::u16string folder = dvd->PresetsFolderPath();
    EXPECT_TRUE(dialog.OnFormatChanged(0, u"MPEG1-VCD"));
    ASSERT_NE(dynamic_cast<sarnel::CMqVCDConfigManager*>(dialog.GetConfigManager()), nullptr);
    EXPECT_EQ(dialog.GetConfigManager()->PresetsFolderPath(), folder);
    EXPECT_EQ(dialog.FormatName(), u"MPEG1-VCD");
    EXPECT_EQ(dialog.PresetName(), u"");
    EXPECT_TRUE(dialog.OnFormatChanged(0, u"Windows Media"));
    EXPECT_EQ(dialog.PresetName(), u"WM9 NTSC 256K download");
    EXPECT_EQ(dialog.VisibleElements() & 0x400, 0u);
    EXPECT_TRUE(dialog.OnPresetChosen(2, u"Low"));
    EXPECT_TRUE(dialog.OnPresetSaved(2, 0, u"Mine"));
    EXPECT_EQ(dialog.PresetName(), u"Mine");
}

TEST_F(SarnelOptionsDialog, TheListsMarkTheDialogsFormatAndPreset) {
    for (const char* name : {"A", "B"}) {
        Tondrel::Preset preset = sarnel_test::PcmPreset();
        preset.name = name;
        WritePresetFile(preset);
    }
    sarnel::CSarnelEncOptionsDialog dialog(3, u"MPEG2-SVCD", u"", true);
    ASSERT_EQ(dialog.OnSetupDialog(), 0u);
    Tondrel::CConfigManager& config = *dialog.GetConfigManager();
    std::u16string name = u"MPEG2-DVD";
    bool leaveOut = true, selected = true;
    ASSERT_EQ(config.OnListNextEncodingFormat(0, &name, &leaveOut, &selected), 0u);
    EXPECT_FALSE(leaveOut);
    EXPECT_FALSE(selected);
    name = u"MPEG2-SVCD";
    ASSERT_EQ(config.OnListNextEncodingFormat(1, &name, &leaveOut, &selected), 0u);
    EXPECT_TRUE(selected);

    // No remembered preset: only the first listed with number 0 and the flag set is taken.
    ASSERT_EQ(config.OnListNextPresetEx(0, false, &name, &leaveOut, &selected), 0u);
    EXPECT_FALSE(selected);
    EXPECT_EQ(dialog.PresetName(), u"");
    ASSERT_EQ(config.OnListNextPresetEx(1, true, &name, &leaveOut, &selected), 0u);
    EXPECT_FALSE(selected);
    ASSERT_EQ(config.OnListNextPresetEx(0, true, &name, &leaveOut, &selected), 0u);
    EXPECT_EQ(name, u"A");
    EXPECT_TRUE(selected);
    EXPECT_FALSE(leaveOut);
    EXPECT_EQ(dialog.PresetName(), u"A");
    ASSERT_EQ(config.OnListNextPresetEx(1, true, &name, &leaveOut, &selected), 0u);
    EXPECT_EQ(name, u"B");
    EXPECT_FALSE(selected);
}

// A codec object with a tag and a settings tree of the given keys.
class KeyedCodec final : public Tondrel::CCodecInfoDefaults {
public:
    KeyedCodec(uint32_t tag, const std::vector<uint32_t>& keys) : tag_(tag) {
        std::vector<Tondrel::PresetProperty> entries;
        for (const uint32_t key : keys)
            entries.push_back(Tondrel::PresetTreeNumber(key, Tondrel::kVUInt32, 1));
        Tondrel::Preset preset;
        preset.name = "tree";
        preset.components.push_back({Tondrel::kPresetTreeComponent, entries});
        reader_ = Tondrel::CreatePresetReader(preset);
    }
    VResult GetFourCC(uint32_t* tag) override {
        *tag = tag_;
        return 0;
    }
    VResult GetSettingsRoot(Tondrel::IVUnknown** root) override {
        Tondrel::IVPropertyCollection* tree = nullptr;
        const VResult result = reader_->GetComponentTree(1, &tree);
        *root = tree;
        return result;
    }

private:
    ~KeyedCodec() override { reader_->Release(); }
    uint32_t tag_;
    Tondrel::IVPresetReader* reader_ = nullptr;
};

// A writer that has only its profile.
class ProfileWriter final : public Tondrel::VUnknownImpl<Tondrel::IVWriter, &Tondrel::kIID_IVWriter> {
public:
    explicit ProfileWriter(Tondrel::IVWriterProfile* profile) : profile_(profile) {}
    VResult GetCodec(uint32_t, Tondrel::IVCodecInfo**) override { return Tondrel::kVErrNotFound; }
    VResult GetMode(int32_t*) override { return Tondrel::kVNotSupported; }
    VResult GetOutputPath(char16_t*, uint32_t*) override { return Tondrel::kVNotSupported; }
    VResult GetFileExtension(uint32_t, char16_t*, uint32_t*) override { return Tondrel::kVNotSupported; }
    VResult Reserved7(void*) override { return 0; }
    VResult Reserved8(void*) override { return 0; }
    VResult Reserved9(void*) override { return 0; }
    VResult Reserved10(void*) override { return 0; }
    VResult Reserved11(void*) override { return 0; }
    VResult Reserved12(void*) override { return 0; }
    VResult GetMetadata(Tondrel::IVUnknown**) override { return Tondrel::kVNotSupported; }
    VResult GetProfile(Tondrel::IVUnknown** profile) override {
        profile_->AddRef();
        *profile = profile_;
        return 0;
    }

private:
    ~ProfileWriter() override { profile_->Release(); }
    Tondrel::IVWriterProfile* profile_;
};

// Which of keys the configuration hides with the dialog's writer over the two codecs (a tag of 0:
// no codec of that medium; no tags at all: no writer).
std::vector<uint32_t> Hidden(const std::u16string& format, uint32_t videoTag, uint32_t audioTag,
                             const std::vector<uint32_t>& videoKeys, const std::vector<uint32_t>& audioKeys,
                             const std::vector<uint32_t>& keys) {
    sarnel::CSarnelEncOptionsDialog dialog(3, format, u"", true);
    EXPECT_EQ(dialog.OnSetupDialog(), 0u);
    if (videoTag != 0 || audioTag != 0) {
        Tondrel::IVCodecInfo* video = videoTag != 0 ? new KeyedCodec(videoTag, videoKeys) : nullptr;
        Tondrel::IVCodecInfo* audio = audioTag != 0 ? new KeyedCodec(audioTag, audioKeys) : nullptr;
        auto* writer = new ProfileWriter(Tondrel::MakeWriterProfile({}, video, audio));
        dialog.SetWriter(writer);
        writer->Release();
        if (video != nullptr) video->Release();
        if (audio != nullptr) audio->Release();
    }
    std::vector<uint32_t> hidden;
    for (const uint32_t key : keys) {
        bool hide = false;
        EXPECT_EQ(dialog.GetConfigManager()->OnListNextProperty(key, nullptr, &hide), 0u);
        if (hide) hidden.push_back(key);
    }
    return hidden;
}

TEST_F(SarnelOptionsDialog, DiscFormatsShowTheirKeyTablesOfTheMpegCodecs) {
    constexpr uint32_t kMcvd = 0x4D435664, kMcau = 0x4D434175, kPcma = 0x50434D41;
    // Every key of the tables and some the tables lack, in both codecs.
    const std::vector<uint32_t> all = {3,   5,   8,   9,   10,  11,  25,  27,  30,  31,  32,  50,  200, 201,
                                       202, 250, 315, 316, 323, 325, 408, 409, 410, 411, 416, 476, 999};
    const std::vector<uint32_t> video(all.begin(), all.end() - 1); // 999 in neither codec
    const std::vector<uint32_t> audio = {25, 50, 200, 201, 202, 7};
    // Video keys the video table lacks are hidden; the audio codec's own keys (7) are shown only
    // through the audio table, which lacks 7.
    EXPECT_EQ(
        Hidden(u"MPEG1-VCD", kMcvd, kMcau, video, audio, all),
        (std::vector<uint32_t>{9, 10, 11, 25, 50, 201, 202, 250, 315, 316, 323, 325, 409, 416, 476, 999}));
    EXPECT_EQ(Hidden(u"MPEG2-SVCD", kMcvd, kPcma, video, audio, all),
              (std::vector<uint32_t>{25, 50, 201, 202, 250, 476, 999}));
    EXPECT_EQ(Hidden(u"MPEG2-DVD", kMcvd, kMcau, video, audio, all),
              (std::vector<uint32_t>{25, 50, 201, 202, 250, 315, 316, 325, 408, 416, 476, 999}));
    EXPECT_EQ(Hidden(u"MPEG2-DVD", kMcvd, kMcau, {}, audio, {7, 201, 202}), (std::vector<uint32_t>{7, 201}));
    // A video codec other than "MCVd" shows every key it has; a key no codec has is the fallback's.
    EXPECT_EQ(Hidden(u"MPEG2-DVD", 0x58564944, kMcau, video, audio, all), (std::vector<uint32_t>{999}));
    // No writer: 200 and 250 alone are shown.
    std::vector<uint32_t> fallback;
    for (const uint32_t key : all) {
        if (key != 200 && key != 250) fallback.push_back(key);
    }
    EXPECT_EQ(Hidden(u"MPEG1-VCD", 0, 0, {}, {}, all), fallback);
    EXPECT_EQ(Hidden(u"Windows Media", 0, 0, {}, {}, {114, 115, 200}), (std::vector<uint32_t>{115}));
    EXPECT_TRUE(Hidden(u"MPEG2", 0, 0, {}, {}, all).empty());

    sarnel::CSarnelEncOptionsDialog dialog(3, u"MPEG2-DVD", u"", true);
    ASSERT_EQ(dialog.OnSetupDialog(), 0u);
    bool leaveOut = true;
    EXPECT_EQ(dialog.GetConfigManager()->OnListNextCodec(7, 0, &leaveOut), 0u);
    EXPECT_FALSE(leaveOut);
}

class SarnelRunOptions : public SarnelOptionsDialog {
protected:
    void SetUp() override {
        SarnelOptionsDialog::SetUp();
        compile_ = std::make_unique<host::CompileRecord>();
        for (const char* name : {"First", "Second"}) {
            Tondrel::Preset preset = sarnel_test::PcmPreset();
            preset.name = name;
            WritePresetFile(preset);
        }
    }
    std::unique_ptr<host::CompileRecord> compile_;
};

TEST_F(SarnelRunOptions, AcceptedPresetBecomesTheJobsAndTheEncodersCancelLeavesAll) {
    {
        sarnel::EncodeJob job(compile_.get());
        job.Names() = {u"MPEG1", u"Old"};
        Tondrel::QueueOptionsDialogAnswer({u"", u"", false});
        EXPECT_EQ(job.RunOptionsDialog(3, true), 1);
        EXPECT_EQ(job.Names().format, u"MPEG1");
        EXPECT_EQ(job.Names().preset, u"Old");
        EXPECT_TRUE(job.PresetBytes().empty());
        EXPECT_FALSE(job.HasAudio());
    }
    {
        sarnel::EncodeJob job(compile_.get());
        EXPECT_EQ(job.Names().preset, u"Old"); // the preferences kept the old names
        job.Names().preset.clear();
        // No remembered preset: the first listed is taken.
        Tondrel::QueueOptionsDialogAnswer({u"MPEG2-DVD", u"", true});
        ASSERT_EQ(job.RunOptionsDialog(3, true), 0);
        EXPECT_EQ(job.Names().format, u"MPEG2-DVD");
        EXPECT_EQ(job.Names().preset, u"First");
        Tondrel::Preset first = sarnel_test::PcmPreset();
        first.name = "First";
        EXPECT_EQ(job.PresetBytes(), sarnel_test::StoredPreset(first));
        EXPECT_TRUE(job.HasAudio());

        Tondrel::QueueOptionsDialogAnswer({u"MPEG2-DVD", u"Second", true});
        ASSERT_EQ(job.RunOptionsDialog(3, false), 0);
        EXPECT_EQ(job.Names().preset, u"Second");
    }
    sarnel::EncodeJob after(compile_.get());
    EXPECT_EQ(after.Names().format, u"MPEG2-DVD");
    EXPECT_EQ(after.Names().preset, u"Second");
}

TEST_F(SarnelRunOptions, APresetThatCannotBeStoredIsReported) {
    sarnel::EncodeJob job(compile_.get());
    job.Names() = {u"MPEG2-DVD", u"Missing"};
    job.SetParentWindow(9);
    Tondrel::QueueOptionsDialogAnswer({u"", u"", true}); // nothing loaded: no current preset
    EXPECT_EQ(job.RunOptionsDialog(3, true), 1);
    EXPECT_EQ(job.Names().preset, u"Missing");
    EXPECT_TRUE(job.PresetBytes().empty());
}

} // namespace
