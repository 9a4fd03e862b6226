// The codec module under the framework's push encoder, as an exporter meets it: the numbered
// properties of component 5 are the codec's own settings (read, changed through its rules, the
// number of passes), and a pass the encoder library refuses fails with the codec's own message.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "encoder/gildane/tests/GildaneModuleTest.h"
#include "outside/encoder-framework/PresetReader.h"
#include "outside/encoder-framework/Presets.h"
#include "outside/encoder-framework/PushEncoder.h"

namespace gildane {
namespace {

using namespace Tondrel;
using namespace testing_services;

class PushEncoderSettingsTest : public GildaneModuleTest {
protected:
    // Loads a preset of the codec (tag "MCVd") whose settings tree holds the entries given.
    void Load(CPushEncoder& encoder, std::vector<PresetProperty> tree) {
        Preset preset;
        preset.name = "settings";
        // The preset's own numbered values say otherwise: the codec's settings must win.
        preset.components.push_back({"Video",
                                     {{"codec", TextPresetValue("MCVd")},
                                      {"passes", IntegerPresetValue(1)},
                                      {"32", IntegerPresetValue(0)}}});
        tree.insert(tree.begin(), PresetTreeVersion("1.0"));
        preset.components.push_back({kPresetTreeComponent, std::move(tree)});
        bytes_.assign(1 << 16, 0);
        CStaticRamFilePort out(bytes_.data(), uint32_t(bytes_.size()), 0);
        ASSERT_EQ(WritePreset(out, preset), kVOk);
        CStaticRamFilePort in(bytes_.data(), uint32_t(bytes_.size()), uint32_t(out.Size()));
        ASSERT_EQ(encoder.Init(&testing_host::CodecsProvider), kVOk);
        ASSERT_EQ(encoder.LoadPreset(in), kVOk);
    }
    static uint32_t Word(CPushEncoder& encoder, uint32_t key, uint32_t expectedType) {
        uint32_t type = 0, value = 0, size = sizeof value;
        EXPECT_EQ(encoder.GetProperty(5, key, &type, &value, &size), kVOk) << key;
        EXPECT_EQ(type, expectedType) << key;
        EXPECT_EQ(size, 4u) << key;
        return value;
    }
    static float Real(CPushEncoder& encoder, uint32_t key) {
        uint32_t type = 0, size = 4;
        float value = 0;
        EXPECT_EQ(encoder.GetProperty(5, key, &type, &value, &size), kVOk) << key;
        EXPECT_EQ(type, kDataFloat) << key;
        return value;
    }
    std::vector<uint8_t> bytes_;
};

TEST_F(PushEncoderSettingsTest, TheVideoCodecsSettingsAreItsOwnTree) {
    CPushEncoder encoder;
    Load(encoder, {PresetTreeList(406, "4", ""), PresetTreeList(32, "1", ""), PresetTreeList(31, "1", "")});
    // The television standard and the other values as the codec holds them.
    EXPECT_EQ(Word(encoder, 32, kDataEnum), 1u);
    EXPECT_EQ(Word(encoder, 406, kDataEnum), 4u);
    EXPECT_EQ(Word(encoder, 2, kDataUInt32), 576u);
    // Upper field first is value 1 of "Field Order", the first item.
    uint32_t upper = 1;
    ASSERT_EQ(encoder.SetProperty(5, 323, &upper, 4, 0), kVOk);
    EXPECT_EQ(Word(encoder, 323, kDataEnum), 1u);
    // A key the codec lacks, and the wrong size for a real.
    uint32_t type = 0, size = 4;
    EXPECT_EQ(encoder.GetProperty(5, 99999, &type, nullptr, &size), kVErrNotFound);
    EXPECT_EQ(size, 0u);
    const double wide = 5.0;
    EXPECT_EQ(encoder.SetProperty(5, 30, &wide, 8, 0), kVErrOutOfRange);
}

// The exporter's bit-rate override: variable rate (31 = 0), then the maximum, target and constant
// rates; the codec's rules show the variable-rate keys and two passes, and the values stay set.
TEST_F(PushEncoderSettingsTest, ChangesRunTheCodecsRulesAndSetThePassCount) {
    CPushEncoder encoder;
    Load(encoder, {PresetTreeList(406, "4", ""), PresetTreeList(32, "0", ""), PresetTreeList(31, "1", ""),
                   PresetTreeList(27, "1", "")});
    EXPECT_EQ(encoder.GetNumPassesVideo(), 1u);
    const uint32_t variable = 0;
    ASSERT_EQ(encoder.SetProperty(5, 31, &variable, 4, 0), kVOk);
    EXPECT_EQ(encoder.GetNumPassesVideo(), 2u); // variable rate encodes in two passes
    const float rate = 7.5f;
    for (const uint32_t key : {9u, 10u, 30u})
        ASSERT_EQ(encoder.SetProperty(5, key, &rate, 4, 0), kVOk) << key;
    EXPECT_FLOAT_EQ(Real(encoder, 9), 7.5f);
    EXPECT_FLOAT_EQ(Real(encoder, 10), 7.5f);
    // Back to a constant rate: one pass again.
    const uint32_t constant = 1;
    ASSERT_EQ(encoder.SetProperty(5, 31, &constant, 4, 0), kVOk);
    EXPECT_EQ(encoder.GetNumPassesVideo(), 1u);
    // "Automatic GOP placement" is one byte.
    const uint8_t off = 0;
    EXPECT_EQ(encoder.SetProperty(5, 476, &off, 1, 0), kVOk);
    EXPECT_EQ(encoder.SetProperty(5, 476, &off, 4, 0), kVErrOutOfRange);
}

// A pass the encoder library's check refuses (a 8 x 8 picture) fails with the codec's own message,
// which its Error Manager report carries, not the framework's own words.
TEST_F(PushEncoderSettingsTest, ARefusedPassFailsWithTheCodecsMessage) {
    AddEncoderLibrary();
    CPushEncoder encoder;
    Load(encoder, {PresetTreeList(406, "4", "")});
    ASSERT_EQ(encoder.SetOutputDestination(u"G:\\movie.mpg"), kVOk);
    CInputProps& video = *encoder.GetInputProps(kMediaVideo);
    video.SetVideoFrameSize(8, 8);
    video.SetVideoFrameRate(29.97f);
    video.SetColorSpace(kColourBgra32);
    const VResult begun = encoder.BeginWriting(1);
    EXPECT_EQ(begun, kVErrEncoderLibrary);
    EXPECT_EQ(encoder.GetErrorMessage().rfind("Transcoding cannot progress", 0), 0u)
        << encoder.GetErrorMessage();
    uint32_t length = 0;
    ASSERT_EQ(encoder.GetErrorMessage(begun, nullptr, &length), kVOk);
    EXPECT_GT(length, 40u);
}

} // namespace
} // namespace gildane
