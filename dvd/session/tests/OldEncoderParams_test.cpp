// Tests of the conversion of older projects' encoder parameters to the current field types.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "dvd/model/DREditor.h"
#include "dvd/model/TranscodeParamsEditor.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/schemas/stream/VideoEncoderParams.h"
#include "dvd/session/engine/OldEncoderParams.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/undo/AVUndoAccessor.h"
#include "dvd/vocabulary/AudioEncoderKeys.h"
#include "dvd/vocabulary/MpegVideoEncoderKeys.h"

namespace old_encoder_params_test {

// An older project as read from its file (not yet bound to the current schema).
struct OldProject {
    NodePtr tree;
    DREditor root;
    explicit OldProject(const std::string& text) : tree(roottest::ParseTree(text)) {
        roottest::EnsurePrototypes();
        root = DREditor(tree->AsMultiNode(), AVUndoAccessor());
    }
    Stream::AudioEncParamsEditor Audio() {
        Stream::AudioEncParamsEditor audio;
        root.GetTranscodeParams().GetAudioEncodeParams(audio);
        return audio;
    }
    Stream::MPVSEditor Video() {
        Stream::MPVEPARAMEditor video;
        root.GetTranscodeParams().GetMPEGEncodeParams(video);
        Stream::MPVSTATICITEMEditor first;
        EXPECT_TRUE(video.GetFirstStaticItem(first, false));
        Stream::MPVSEditor settings;
        first.GetMPVSTATICENTRY(settings);
        return settings;
    }
};

// Older fields stored as plain numbers read back through the current keys with their converted values.
TEST(OldEncoderParams, StoredNumbersTakeTheCurrentTypes) {
    OldProject project(R"(DR = { VersionNumber = 8; TranscodeParams = {
        AudioEncodeParams = { AudioMakeStdMPEG = 2; DolbyCopyright = 1; AudioSamplingRate = 44100.9;
                              AudioBitRate = 224000; DolbyDialogNormalization = 4294967270 };
        MPEGEncodeParams = { MPVSTATIC_ARRAY = [ i = { TIME = 0.0; MPVSTATIC_ENTRY = {
            GOPOPEN = 7; GOPTC = 3600.5; MEANBITRATE = 6000000; ASPECTRATIO = 3; GOPSIZE = 12 } } ] } } })");
    ConvertOldEncoderParameters(project.root);

    Stream::AudioEncParamsEditor audio = project.Audio();
    const AVTreeBase& a = *audio.GetNode();
    EXPECT_TRUE(FieldKey::Get<bool>(Stream::AudioEncParamsKeys::AudioMakeStdMPEG, a));
    EXPECT_TRUE(FieldKey::Get<bool>(Stream::AudioEncParamsKeys::DolbyCopyright, a));
    EXPECT_EQ(audio.GetAudioSamplingRate(), 44100u);
    EXPECT_EQ(audio.GetAudioBitRate(), 224000u);
    EXPECT_EQ(FieldKey::Get<int32_t>(Stream::AudioEncParamsKeys::DolbyDialogNormalization, a), -26);

    Stream::MPVSEditor video = project.Video();
    const AVTreeBase& v = *video.GetNode();
    EXPECT_TRUE(FieldKey::Get<bool>(Stream::MPVSKeys::GOPOPEN, v));
    EXPECT_DOUBLE_EQ(FieldKey::Get<double>(Stream::MPVSKeys::GOPTC, v), 3600.5);
    EXPECT_EQ(video.GetMEANBITRATE(), 6000000u);
    EXPECT_EQ(video.GetASPECTRATIO(), static_cast<eAspectRatioType>(3));
    EXPECT_EQ(video.GetGOPSIZE(), 12u);

    // The older -26, written as the current default, is not stored.
    EXPECT_FALSE(FieldKey::Exists(Stream::AudioEncParamsKeys::DolbyDialogNormalization, a));
}

// Zero flags become false, which is the current default and so not stored; the older 0 of a field
// whose current default differs is stored.
TEST(OldEncoderParams, ZeroesAndDefaults) {
    OldProject project(R"(DR = { VersionNumber = 8; TranscodeParams = { AudioEncodeParams = {
        AudioMakeStdMPEG = 0; AudioSamplingRate = 48000.0 }; MPEGEncodeParams = {
        MPVSTATIC_ARRAY = [ i = { TIME = 0.0; MPVSTATIC_ENTRY = { GOPSIZE = 15 } } ] } } })");
    ConvertOldEncoderParameters(project.root);
    Stream::AudioEncParamsEditor audio = project.Audio();
    const AVTreeBase& a = *audio.GetNode();
    EXPECT_FALSE(FieldKey::Get<bool>(Stream::AudioEncParamsKeys::AudioMakeStdMPEG, a));
    EXPECT_FALSE(FieldKey::Exists(Stream::AudioEncParamsKeys::AudioMakeStdMPEG, a));
    EXPECT_FALSE(FieldKey::Exists(Stream::AudioEncParamsKeys::AudioSamplingRate, a));
    // Absent older "DolbyDialogNormalization" reads 0; the current default is -26, so 0 is stored.
    EXPECT_TRUE(FieldKey::Exists(Stream::AudioEncParamsKeys::DolbyDialogNormalization, a));
    EXPECT_EQ(FieldKey::Get<int32_t>(Stream::AudioEncParamsKeys::DolbyDialogNormalization, a), 0);
}

// No static item: one is appended at "TIME" 0.0 and takes the older view's values.
TEST(OldEncoderParams, MissingStaticItemIsAppended) {
    OldProject project(
        R"(DR = { VersionNumber = 8; TranscodeParams = { MPEGEncodeParams = { TCMODE = 0 } } })");
    ConvertOldEncoderParameters(project.root);
    Stream::MPVEPARAMEditor video;
    project.root.GetTranscodeParams().GetMPEGEncodeParams(video);
    Stream::MPVSTATICITEMEditor first;
    ASSERT_TRUE(video.GetFirstStaticItem(first, false));
    EXPECT_DOUBLE_EQ(first.GetTIME(), 0.0);
    Stream::MPVSEditor settings = project.Video();
    EXPECT_EQ(settings.GetGOPSIZE(), 0u); // the older default, stored over the current one
}

} // namespace old_encoder_params_test
