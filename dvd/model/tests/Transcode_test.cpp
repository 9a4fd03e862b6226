// Tests of the transcode parameters: the flat accessors' defaults on a bare project, the sampling
// rate's conversions, the "Enabled" flag through load and save, and the factory paths.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <typeinfo>

#include "dvd/model/TranscodeParamsEditor.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/schemas/stream/VideoEncoderParams.h"

namespace {

// Runs each test on a plain tree (false) and on a tree bound to its schema (true), so both storage
// forms must give the same values.
class TranscodeParamsTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // The order matters: prototypes first, then the binding, and the parameters editor last,
        // so that it is taken from the tree in its final form.
        roottest::EnsurePrototypes();
        if (GetParam()) project.editor.BindSchema(8);
        params = project.editor.GetTranscodeParams();
    }
    roottest::Project project{true};
    TranscodeParamsEditor params;
};

// Reading is not free of side effects here. The first video getter creates the encoder parameters
// and their static array in the tree, so a caller that only asks for the bit rate still changes
// the project.
TEST_P(TranscodeParamsTest, VideoDefaultsOnABareProjectCreateTheFirstStaticItem) {
    // The text is taken before the first getter runs; a later snapshot would already contain the
    // created nodes.
    const std::string bare = roottest::TreeText(project.Root());
    EXPECT_EQ(bare.find("MPVSTATIC_ARRAY"), std::string::npos);
    EXPECT_EQ(params.GetMeanBitrate(), 4000000u);
    const std::string after = roottest::TreeText(project.Root());
    EXPECT_NE(after.find("MPEGEncodeParams"), std::string::npos) << after;
    EXPECT_NE(after.find("MPVSTATIC_ARRAY"), std::string::npos) << after;
    EXPECT_EQ(params.GetSrcHDim(), 720u);
    EXPECT_EQ(params.GetSrcVDim(), 480u);
    EXPECT_EQ(params.GetMPEGFormat(), eMPEGType(1));
    EXPECT_EQ(params.GetAspectRatio(), eAspectRatioType(1));
    EXPECT_EQ(params.GetVideoFormat(), eVideoFormatType(2));
    EXPECT_FALSE(params.GetProgressiveSeq());
    // The editor is filled through the out parameter, and the child count shows that it reaches a
    // node with content.
    Stream::MPVEPARAMEditor video;
    params.GetMPEGEncodeParams(video);
    EXPECT_EQ(video.GetChildCount() > 0, true);
}

// These defaults are independent of each other: 48000 samples with 2 channels of 8 bits would be
// 768000 bits per second, not the 96000 that is read.
TEST_P(TranscodeParamsTest, AudioDefaultsOnABareProject) {
    EXPECT_EQ(params.GetAudioBitRate(), 96000u);
    EXPECT_EQ(params.GetAudioChannels(), 2u);
    EXPECT_EQ(params.GetAudioBitsPerChannel(), 8u);
    EXPECT_EQ(params.GetAudioFormat(), eAudioSelector(1));
    EXPECT_EQ(params.GetAudioSamplingRate(), 48000.0);
}

// The settings the authoring operations give a VCD project with PCM audio, read back.
TEST_P(TranscodeParamsTest, SettersWriteTheFieldsTheGettersRead) {
    params.SetMPEGFormat(eMPEGType(0));
    params.SetAspectRatio(eAspectRatioType(1));
    params.SetSrcHDim(352);
    params.SetSrcVDim(288);
    params.SetVideoFormat(eVideoFormatType(1));
    params.SetProgressiveSeq(true);
    params.SetMeanBitrate(1100000);
    params.SetAudioFormat(eAudioSelector(0));
    params.SetAudioBitsPerChannel(16);
    params.SetAudioChannels(2);
    params.SetAudioSamplingRate(48000.0);
    // The product is 1536000, the value expected below; the test computes it itself from rate,
    // channels and bits.
    params.SetAudioBitRate(48000 * 2 * 16);
    // Reads through a second editor fetched from the root, which shows that the setters wrote to
    // the tree and not just to `params`.
    TranscodeParamsEditor again = project.editor.GetTranscodeParams();
    EXPECT_EQ(again.GetMPEGFormat(), eMPEGType(0));
    EXPECT_EQ(again.GetSrcHDim(), 352u);
    EXPECT_EQ(again.GetSrcVDim(), 288u);
    EXPECT_EQ(again.GetVideoFormat(), eVideoFormatType(1));
    EXPECT_TRUE(again.GetProgressiveSeq());
    EXPECT_EQ(again.GetMeanBitrate(), 1100000u);
    EXPECT_EQ(again.GetAudioFormat(), eAudioSelector(0));
    EXPECT_EQ(again.GetAudioBitsPerChannel(), 16u);
    EXPECT_EQ(again.GetAudioBitRate(), 1536000u);
}

// Stored values of the sampling rate for doubles of every kind: truncation toward zero, the low 32
// bits of the 64-bit result; NaN, infinities and values outside 64 bits convert to 2^63 (so 0).
TEST_P(TranscodeParamsTest, SamplingRateTruncatesAndKeepsTheLow32Bits) {
    // Worked rows: 4294967296 + 7.5 truncates to 2^32 + 7, whose low 32 bits are 7. -1.0 becomes a
    // 64-bit value with every bit set, so the low half reads as 4294967295. 2^63 has a low half of
    // zero, which gives 0 for NaN, infinities and 1e300.
    const struct {
        double given;
        double readBack;
    } rows[] = {
        {44100.9, 44100.0},
        {44100.0, 44100.0},
        {0.99, 0.0},
        {-1.0, 4294967295.0},         // low 32 bits of -1
        {4294967296.0 + 7.5, 7.0},    // above 32 bits
        {2147483648.0, 2147483648.0}, // top bit set: read as unsigned
        {std::nan(""), 0.0},
        {std::numeric_limits<double>::infinity(), 0.0},
        {-std::numeric_limits<double>::infinity(), 0.0},
        {1e300, 0.0},
        {-1e300, 0.0},
    };
    // The rows share one editor and overwrite each other. NaN comes right after 2147483648, so its
    // 0 cannot be a value left from the row before.
    for (const auto& row : rows) {
        params.SetAudioSamplingRate(row.given);
        EXPECT_EQ(params.GetAudioSamplingRate(), row.readBack) << row.given;
    }
}

// Bool() yields false and then true, which are the plain and the bound case of the fixture.
INSTANTIATE_TEST_SUITE_P(PlainAndBound, TranscodeParamsTest, ::testing::Bool());

// 4294967280 is 2^32 - 16, too large for a signed 32-bit number, so a signed step anywhere between
// parsing, reading and writing would show as a different value. The flag has to come through the
// same way.
TEST(TranscodeParamsFile, StoredRateWithTopBitAndEnabledSurviveLoadAndSave) {
    roottest::EnsurePrototypes();
    const std::string text = "DR = { TranscodeParams = { Enabled = true; AudioEncodeParams = { "
                             "AudioSamplingRate = 4294967280; }; }; }";
    NodePtr root = roottest::ParseTree(text);
    // Stops the test here when parsing fails, because the next line dereferences the root.
    ASSERT_TRUE(root);
    DREditor editor(root->AsMultiNode(), AVUndoAccessor());
    editor.BindSchema(10);
    EXPECT_EQ(editor.GetTranscodeParams().GetAudioSamplingRate(), 4294967280.0) << roottest::TreeText(*root);
    const std::string saved = roottest::TreeText(*root);
    EXPECT_NE(saved.find("Enabled = true"), std::string::npos) << saved;
    NodePtr again = roottest::ParseTree(saved);
    ASSERT_TRUE(again);
    // Binds the second tree straight through the schema without an editor. Equal text afterwards
    // means that another load and save changes nothing more.
    DravelCore::DREditorBase::kSchema.BindSchema(again->AsMultiNode(), 10);
    EXPECT_EQ(roottest::TreeText(*again), saved);
}

// The empty path gives the class's own prototype, and the path from the root reaches that same
// object. Names match case-sensitively, so "mpegEncodeParams" finds nothing, and neither does the
// plain value "Enabled" nor an unknown name below an encoder head.
TEST(TranscodeParamsFactory, OnlyTheTwoEncoderHeadsResolve) {
    roottest::EnsurePrototypes();
    const SchemaClass& transcode = DravelCore::TranscodeParamsEditorBase::kSchema;
    const EditorBase* own = transcode.FindEditor("");
    // Must stop the test on null, since typeid on a dereferenced null pointer throws
    // std::bad_typeid.
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(typeid(*own), typeid(TranscodeParamsEditor));
    EXPECT_EQ(DravelCore::DREditorBase::kSchema.FindEditor("TranscodeParams"), own);
    EXPECT_EQ(transcode.FindEditor("MPEGEncodeParams"), Stream::MPVEPARAMEditorBase::kSchema.GetPrototype());
    EXPECT_EQ(transcode.FindEditor("AudioEncodeParams"),
              Stream::AudioEncParamsEditorBase::kSchema.GetPrototype());
    // Two null pointers would pass the comparison above, so the audio prototype is also required
    // to exist.
    EXPECT_NE(transcode.FindEditor("AudioEncodeParams"), nullptr);
    for (const char* path : {"Enabled", "mpegEncodeParams", "Video", "AudioEncodeParams/Nothing"}) {
        EXPECT_EQ(transcode.FindEditor(path), nullptr) << path;
    }
}

} // namespace
