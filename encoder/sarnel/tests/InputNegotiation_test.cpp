// Tests of the encode job's input negotiation: the working record bent to capability answers that
// the push encoder is scripted to give, the messages shown through the host, and the input
// properties and media the encoder is left with.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "encoder/sarnel/EncodeJob.h"
#include "encoder/sarnel/SarnelModule.h"
#include "encoder/sarnel/tests/SarnelFixture.h"
#include "outside/encoder-framework/Ports.h"
#include "outside/encoder-framework/Presets.h"
#include "outside/encoder-framework/PushEncoder.h"
#include "outside/host/HostRecords.h"
#include "outside/host/TestHost.h"
#include "outside/win32/Process.h"

namespace {

using host::OutputU32;
using host::SetOutputU32;
using Tondrel::CPushEncoder;
using Tondrel::VResult;

// Checks how an encode job bends a working record to what its encoder accepts. A test loads a
// preset, which also scripts a DVD-like set of capability answers, then replaces the answers it
// cares about, fills a record and calls the job's video step, audio step or SetInputProperties,
// which can run both. The job edits the record in place, so results are read back at byte offsets:
// 565 and 569 for the size, 573 and 577 for the rate, 597 to 609 for audio. Replacement answers
// must follow LoadPreset, which scripts the full set again.
uint32_t NegotiationFloatBits(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// A scripted answer of 32-bit words.
CPushEncoder::ScriptedCaps NegotiationWords(std::vector<uint32_t> words,
                                            std::optional<uint32_t> preferred = std::nullopt) {
    CPushEncoder::ScriptedCaps caps;
    // Four bytes for each word: {2, 720, 480, 704, 480} becomes a 20-byte answer.
    caps.answer.resize(words.size() * 4);
    // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
    if (!words.empty()) std::memcpy(caps.answer.data(), words.data(), caps.answer.size());
    caps.preferred = preferred;
    return caps;
}

// An encoder that takes 32-bit BGRA at 23 to 30 frames per second, 720 x 480 or 704 x 480, 16-bit
// interleaved stereo or mono at 48 kHz, any chunk.
void ScriptDvdLikeEncoder(CPushEncoder& encoder) {
    encoder.ScriptInputCaps(Tondrel::kCapsVideoInputs, NegotiationWords({1}));
    // The preferred value is 0x20, yet the job settles on 0x80: it needs bit 7 and refuses an
    // encoder without it, whatever is preferred.
    encoder.ScriptInputCaps(Tondrel::kCapsColourSpaces, NegotiationWords({0x80 | 0x20}, 0x20));
    encoder.ScriptInputCaps(Tondrel::kCapsFrameRate,
                            NegotiationWords({NegotiationFloatBits(23.0f), NegotiationFloatBits(30.0f)}));
    // A count comes first, then that many width and height pairs: 2 is followed by four words.
    encoder.ScriptInputCaps(Tondrel::kCapsFrameSize, NegotiationWords({2, 720, 480, 704, 480}));
    // A word of flags, not a count-led list like the sizes, layouts and rates.
    encoder.ScriptInputCaps(Tondrel::kCapsSampleSizes, NegotiationWords({2}));
    encoder.ScriptInputCaps(Tondrel::kCapsInterleaving, NegotiationWords({1}));
    // Two masks follow the count: 3 is stereo and 4 is mono. Stereo stands first, which matters
    // when a 5.1 record has to be reduced.
    encoder.ScriptInputCaps(Tondrel::kCapsChannelLayouts, NegotiationWords({2, 3, 4}));
    encoder.ScriptInputCaps(Tondrel::kCapsSampleRates, NegotiationWords({1, 48000}));
    // As the first word of a size, layout, rate or chunk answer, 0x40000000 stands for no
    // restriction.
    encoder.ScriptInputCaps(Tondrel::kCapsAudioChunk, NegotiationWords({0x40000000}));
}

// Video and audio exported: 720 x 480 at 30000/1001, 16-bit stereo at 48 kHz.
struct NegotiationRecord : sarnel_test::WorkingRecord {
    NegotiationRecord() {
        SetOutputU32(bytes, 0, 1); // export video
        SetOutputU32(bytes, 4, 1); // export audio
        // These values all lie within the scripted answers, so a test that changes one field sees
        // the effect of that field alone. The fields sit at odd byte offsets, hence the access
        // through helpers.
        Size(720, 480).Rate(30000, 1001).SampleRate(48000);
        SetOutputU32(bytes, 597, 3); // 16-bit
        // The layout code is 1 for mono, 2 for stereo and 3 for 5.1; it is not a channel count.
        SetOutputU32(bytes, 601, 2); // stereo
    }
};

class SarnelNegotiation : public sarnel_test::AppDataTest {
protected:
    void SetUp() override {
        AppDataTest::SetUp();
        host_ = std::make_unique<host::TestHost>(host::TestHostConfig{});
        compile_ = std::make_unique<host::CompileRecord>();
        // Ties this separate compile record to the host, which did not make it.
        compile_->sequenceId = host_->Config().sequenceId;
        const void* suite = nullptr;
        ASSERT_EQ(host::TestHost::AcquireSuite(host::kErrorSuiteName, 1, &suite), 0);
        // The job's messages reach the host's journal through this pointer, so it has to be set
        // before a test provokes one.
        sarnel::Module().errorSuite = static_cast<const host::ErrorSuite*>(suite);
        job_ = std::make_unique<sarnel::EncodeJob>(compile_.get());
    }
    void TearDown() override {
        // The job was given a raw pointer to compile_ and reports through the host, so it goes
        // before either of them.
        job_.reset();
        sarnel::Module().errorSuite = nullptr;
        host_.reset();
        AppDataTest::TearDown();
    }
    // Loads a preset of PCM audio and video whose codec settings (component 5) hold the keys, with a
    // writer component of the writer keys when there are any, for the format name, and scripts the
    // encoder as ScriptDvdLikeEncoder does.
    void LoadPreset(const char16_t* format,
                    std::initializer_list<std::pair<const char*, Tondrel::PresetValue>> videoKeys = {},
                    bool audio = true, bool video = true,
                    const std::vector<std::pair<const char*, Tondrel::PresetValue>>& writerKeys = {}) {
        Tondrel::Preset preset;
        preset.name = "negotiation";
        if (audio)
            preset.components.push_back(
                {"Audio", {{"codec", Tondrel::TextPresetValue(Tondrel::kAudioCodecPcm)}}});
        if (video) {
            Tondrel::PresetComponent component{"Video", {}};
            for (const auto& [key, value] : videoKeys) component.properties.push_back({key, value});
            preset.components.push_back(component);
        }
        if (!writerKeys.empty()) {
            Tondrel::PresetComponent writer{"Writer", {}};
            for (const auto& [key, value] : writerKeys) writer.properties.push_back({key, value});
            preset.components.push_back(writer);
        }
        std::vector<uint8_t> block(4096);
        Tondrel::CStaticRamFilePort port(block.data(), uint32_t(block.size()), 0);
        // The ASSERT macros need a function returning void, and a failure here ends this helper,
        // not the calling test.
        ASSERT_EQ(Tondrel::WritePreset(port, preset), 0u);
        // The port writes into the fixed 4096-byte block; Tell() then gives the length used, and
        // trimming to it keeps the unused tail out of the size passed to the job.
        block.resize(size_t(port.Tell()));
        ASSERT_EQ(job_->LoadPresetBytes(int32_t(block.size()), block.data()), 0u);
        // The format name is not part of the stored preset, so it is set by hand. It decides
        // whether the job fills in an aspect and a field order.
        job_->Names().format = format;
        ScriptDvdLikeEncoder(*job_->Encoder());
    }
    CPushEncoder& Encoder() { return *job_->Encoder(); }

    std::unique_ptr<host::TestHost> host_;
    std::unique_ptr<host::CompileRecord> compile_;
    std::unique_ptr<sarnel::EncodeJob> job_;
};

TEST_F(SarnelNegotiation, FrameRatesAndSizesFollowTheVideoCodecsAnswers) {
    // As a 32-bit float, 23.976 is about 23.9759998. Times 1000 that is 23975.9998, which gives
    // 23975 when cut and 23976 when rounded. The rows expect the first for the low end of a range
    // and the second for a preferred rate.
    const float ntsc = 29.97f, film = 23.976f;
    // A preferred rate wins over both the record and the range, even a range of 0 to 0. Without
    // one, a rate outside the range drops to its low end, not to the nearer limit: 60 against 24
    // to 30 becomes 24. A rate inside keeps its exact fraction, so 30000/1001 is not rewritten
    // over 1000.
    const struct {
        const char* name;
        CPushEncoder::ScriptedCaps rates;
        uint32_t value, scale; // of the record
        uint32_t wantValue, wantScale;
    } rows[] = {
        {"preferred 29.97", NegotiationWords({0, 0}, NegotiationFloatBits(ntsc)), 25, 1, 29970, 1000},
        {"60 fps against 24..30",
         NegotiationWords({NegotiationFloatBits(24.0f), NegotiationFloatBits(30.0f)}), 60, 1, 24000, 1000},
        {"out of range, lowest 23.976",
         NegotiationWords({NegotiationFloatBits(film), NegotiationFloatBits(30.0f)}), 60, 1, 23975, 1000},
        {"preferred 23.976", NegotiationWords({0, 0}, NegotiationFloatBits(film)), 60, 1, 23976, 1000},
        {"inside the range", NegotiationWords({NegotiationFloatBits(24.0f), NegotiationFloatBits(30.0f)}),
         30000, 1001, 30000, 1001},
    };
    for (const auto& row : rows) {
        LoadPreset(u"MPEG1");
        // Replaces the 23 to 30 range that LoadPreset has just scripted.
        Encoder().ScriptInputCaps(Tondrel::kCapsFrameRate, row.rates);
        NegotiationRecord record;
        record.Rate(row.value, row.scale).Size(640, 480);
        ASSERT_EQ(job_->AdaptVideoToCaps(record.bytes), 0u) << row.name;
        EXPECT_EQ(OutputU32(record.bytes, 573), row.wantValue) << row.name;
        EXPECT_EQ(OutputU32(record.bytes, 577), row.wantScale) << row.name;
        // 640 x 480 is not among (720, 480), (704, 480): it becomes the first.
        EXPECT_EQ(OutputU32(record.bytes, 565), 720u) << row.name;
        // 704 would be the nearer width, so the choice goes by list order and not by distance.
        EXPECT_EQ(OutputU32(record.bytes, 569), 480u) << row.name;
    }
}

TEST_F(SarnelNegotiation, AnySizeTakesTheCodecsSettingsAndMpeg2TheAspectOfItsCode) {
    const struct {
        const char16_t* format;
        // The aspect is that of one pixel: height times 16 over width times 9. For 352 x 240 that
        // is 3840 over 3168, and 352/240 multiplied by it gives 16/9 for the whole picture.
        uint32_t wantWidth, wantHeight, wantNumerator, wantDenominator;
    } rows[] = {
        {u"MPEG2-DVD", 352, 240, 240 * 16, 352 * 9}, // aspect code 3: 16:9
        {u"MPEG1", 352, 240, 0, 0},                  // no aspect for MPEG-1
        {u"Windows Media", 640, 480, 0, 0},          // no codec to make a writer with: the size stays
    };
    for (const auto& row : rows) {
        // Keys "1" and "2" are the codec's width and height, and "8" is its aspect code. All rows
        // carry the same three, so differing results come from the format name.
        LoadPreset(row.format, {{"1", Tondrel::IntegerPresetValue(352)},
                                {"2", Tondrel::IntegerPresetValue(240)},
                                {"8", Tondrel::IntegerPresetValue(3)}});
        // With no size list to choose from, the job has to look for a size in the preset instead.
        Encoder().ScriptInputCaps(Tondrel::kCapsFrameSize, NegotiationWords({0x40000000}));
        NegotiationRecord record;
        record.Size(640, 480);
        ASSERT_EQ(job_->AdaptVideoToCaps(record.bytes), 0u);
        EXPECT_EQ(OutputU32(record.bytes, 565), row.wantWidth);
        EXPECT_EQ(OutputU32(record.bytes, 569), row.wantHeight);
        EXPECT_EQ(OutputU32(record.bytes, 613), row.wantNumerator);
        EXPECT_EQ(OutputU32(record.bytes, 617), row.wantDenominator);
    }
    // MPEG-2 aspect code 3 at 720 x 480.
    LoadPreset(u"MPEG2", {{"8", Tondrel::IntegerPresetValue(3)}});
    NegotiationRecord record;
    ASSERT_EQ(job_->AdaptVideoToCaps(record.bytes), 0u);
    // 480 x 16 = 7680 and 720 x 9 = 6480. The size is on the scripted list here, so the aspect is
    // filled in even when the size did not change.
    EXPECT_EQ(OutputU32(record.bytes, 613), 7680u);
    EXPECT_EQ(OutputU32(record.bytes, 617), 6480u);
}

// Windows Media output over a codecs folder holding the framework's probe codec, so that the
// encoder can make the writer whose profile holds the frame size.
class SarnelWindowsMediaSize : public SarnelNegotiation {
protected:
    void SetUp() override {
        SarnelNegotiation::SetUp();
        // The folder has to be in place before a preset is loaded, because the encoder looks there
        // for the codec when it makes the writer.
        codecs_ = std::make_unique<sarnel_test::ProbeCodecsFolder>(root_);
    }
    void TearDown() override {
        job_.reset(); // the encoder frees the codec module before the folder goes
        codecs_.reset();
        // The base resets job_ a second time, which does nothing on an empty pointer.
        SarnelNegotiation::TearDown();
    }
    // A PCM and probe-codec preset for "Windows Media" whose writer component holds the keys.
    void LoadWriterPreset(const std::vector<std::pair<const char*, Tondrel::PresetValue>>& writerKeys) {
        // The codec's 352 x 240 differs from the sizes in the writer keys and in the record, so a
        // result shows which of the three it came from.
        LoadPreset(u"Windows Media",
                   {{"1", Tondrel::IntegerPresetValue(352)}, {"2", Tondrel::IntegerPresetValue(240)}}, true,
                   true, writerKeys);
        // Has to follow LoadPreset, whose two-size list would otherwise send the job to 720 x 480.
        Encoder().ScriptInputCaps(Tondrel::kCapsFrameSize, NegotiationWords({0x40000000}));
    }
    std::unique_ptr<sarnel_test::ProbeCodecsFolder> codecs_;
};

TEST_F(SarnelWindowsMediaSize, AnySizeTakesTheWriterProfilesVideoStreamSize) {
    const struct {
        const char* name;
        std::vector<std::pair<const char*, Tondrel::PresetValue>> writer;
        // Width and height are taken separately: a key that is missing leaves the record's own
        // value, so a width of 320 alone turns 640 x 480 into 320 x 480.
        uint32_t wantWidth, wantHeight;
    } rows[] = {
        // Not the codec's own 352 x 240: the profile's size.
        {"width and height",
         {{"profile", Tondrel::TextPresetValue("Windows Media")},
          {"width", Tondrel::IntegerPresetValue(320)},
          {"height", Tondrel::IntegerPresetValue(176)}},
         320,
         176},
        {"width alone", {{"width", Tondrel::IntegerPresetValue(320)}}, 320, 480},
        {"height alone", {{"height", Tondrel::IntegerPresetValue(176)}}, 640, 176},
        {"a profile without a size", {{"profile", Tondrel::TextPresetValue("Windows Media")}}, 640, 480},
    };
    for (const auto& row : rows) {
        LoadWriterPreset(row.writer);
        NegotiationRecord record;
        record.Size(640, 480);
        ASSERT_EQ(job_->AdaptVideoToCaps(record.bytes), 0u) << row.name;
        EXPECT_EQ(OutputU32(record.bytes, 565), row.wantWidth) << row.name;
        EXPECT_EQ(OutputU32(record.bytes, 569), row.wantHeight) << row.name;
    }
}

TEST_F(SarnelNegotiation, VideoAnswersThatRefuseOrFailEndTheNegotiation) {
    const struct {
        const char* name;
        uint32_t code;
        CPushEncoder::ScriptedCaps caps;
        // An error from the encoder comes back unchanged. Malformed answers get kVErrOutOfRange: a
        // count of 3 sizes needs six words after it and finds two, and a rate range needs two
        // floats and finds none.
        VResult result;
    } rows[] = {
        {"no colour space with bit 7", Tondrel::kCapsColourSpaces, NegotiationWords({0x20 | 0x800}, 0x20),
         0xc0080003},
        {"a failing first question", Tondrel::kCapsVideoInputs, {0xc00b0002, {}, {}}, 0xc00b0002},
        {"a failing rate question", Tondrel::kCapsFrameRate, {0xc0010001, {}, {}}, 0xc0010001},
        {"a size list counting more than it holds", Tondrel::kCapsFrameSize, NegotiationWords({3, 720, 480}),
         Tondrel::kVErrOutOfRange},
        {"a rate answer without its range", Tondrel::kCapsFrameRate, NegotiationWords({}),
         Tondrel::kVErrOutOfRange},
    };
    for (const auto& row : rows) {
        LoadPreset(u"MPEG1");
        Encoder().ScriptInputCaps(row.code, row.caps);
        NegotiationRecord record;
        EXPECT_EQ(job_->AdaptVideoToCaps(record.bytes), row.result) << row.name;
        // The scripted answer is not used up by the first call, so the full path meets the same
        // failure and has to return the same code.
        EXPECT_EQ(job_->SetInputProperties(record.bytes, true), row.result) << row.name;
    }
}

TEST_F(SarnelNegotiation, ChannelLayoutsNeverUpmixAndSayWhyThroughTheHost) {
    const struct {
        const char* name;
        uint32_t layout;
        std::vector<uint32_t> masks;
        VResult result;
        // Stereo against 63 and 4 becomes mono: 63 has six channels and would be an upmix, so the
        // job passes over it and mixes down. Mono against 3 has nowhere lower to go and is
        // refused. In the refused and failing rows the record keeps its layout.
        uint32_t wantLayout;
        std::vector<std::string> messages;
    } rows[] = {
        {"stereo against 63, 4", 2, {2, 63, 4}, 0, 1, {}},
        {"mono against 3",
         1,
         {1, 3},
         0x40000001,
         1,
         {": Audio upmixing is not allowed. Cancelling the operation."}},
        {"stereo against an unknown mask",
         2,
         {1, 7},
         0x40000001,
         2,
         {": Invalid audio type set. Corvane Marquel Pro only supports Mono, Stereo, or 5.1 encoding. "
          "Cancelling the operation."}},
        {"any layout", 3, {0x40000000}, 0, 3, {}},
        {"a list counting more than it holds", 2, {4, 3}, Tondrel::kVErrOutOfRange, 2, {}},
    };
    for (const auto& row : rows) {
        LoadPreset(u"MPEG1");
        // The framework refuses lists that count more than they hold before they reach us.
        Encoder().ScriptInputCaps(Tondrel::kCapsChannelLayouts, NegotiationWords(row.masks));
        NegotiationRecord record;
        SetOutputU32(record.bytes, 601, row.layout);
        // The journal runs on through all the rows, so only the messages added after this point
        // belong to the current one.
        const size_t shown = host_->Journal().errors.size();
        EXPECT_EQ(job_->AdaptAudioToCaps(record.bytes), row.result) << row.name;
        EXPECT_EQ(OutputU32(record.bytes, 601), row.wantLayout) << row.name;
        EXPECT_EQ(std::vector<std::string>(host_->Journal().errors.begin() + long(shown),
                                           host_->Journal().errors.end()),
                  row.messages)
            << row.name;
        // The message was shown: reporting the result shows nothing more.
        if (row.result == 0x40000001) {
            job_->ReportError(row.result, true);
            EXPECT_EQ(host_->Journal().errors.size(), shown + row.messages.size()) << row.name;
        }
    }
}

TEST_F(SarnelNegotiation, SampleRatesTypesInterleavingAndChunk) {
    const struct {
        const char* name;
        CPushEncoder::ScriptedCaps rates;
        // 22050 is not on the list and becomes 48000, not the next rate up, 32000. A preferred
        // rate replaces the record's even when any rate is allowed. An empty list is no refusal:
        // the rate stays.
        double rate, want;
    } rows[] = {
        {"22050 against 32000, 44100, 48000", NegotiationWords({3, 32000, 44100, 48000}), 22050, 48000},
        {"listed", NegotiationWords({3, 32000, 44100, 48000}), 44100, 44100},
        {"preferred", NegotiationWords({0x40000000}, 32000), 44100, 32000},
        {"any rate", NegotiationWords({0x40000000}), 22050, 22050},
        {"an empty list keeps the rate", NegotiationWords({0}), 22050, 22050},
    };
    for (const auto& row : rows) {
        LoadPreset(u"MPEG1");
        Encoder().ScriptInputCaps(Tondrel::kCapsSampleRates, row.rates);
        // The flags 3 allow both arrangements, so the preferred 2 decides, and it overrides the 1
        // that the record asks for below.
        Encoder().ScriptInputCaps(Tondrel::kCapsInterleaving, NegotiationWords({3}, 2));
        Encoder().ScriptInputCaps(Tondrel::kCapsAudioChunk, NegotiationWords({1152}));
        NegotiationRecord record;
        record.SampleRate(row.rate);
        // Type 6 has to come back as 3, the record's code for 16-bit, since the baseline answer
        // offers no other size.
        SetOutputU32(record.bytes, 597, 6); // float: the encoder takes 16-bit only
        SetOutputU32(record.bytes, 609, 1);
        ASSERT_EQ(job_->AdaptAudioToCaps(record.bytes), 0u) << row.name;
        EXPECT_EQ(record.SampleRate(), row.want) << row.name;
        EXPECT_EQ(OutputU32(record.bytes, 597), 3u) << row.name;
        EXPECT_EQ(OutputU32(record.bytes, 609), 0u) << row.name; // preferred 2: planes
        EXPECT_EQ(OutputU32(record.bytes, 605), 1152u) << row.name;
    }
    // No sample size of the four flags.
    LoadPreset(u"MPEG1");
    Encoder().ScriptInputCaps(Tondrel::kCapsSampleSizes, NegotiationWords({4}));
    NegotiationRecord record;
    // The same code that the video step gives for an encoder without a usable colour space.
    EXPECT_EQ(job_->AdaptAudioToCaps(record.bytes), 0xc0080003u);
    // A failing interleaving question is passed over; a failing chunk question is not.
    LoadPreset(u"MPEG1");
    Encoder().ScriptInputCaps(Tondrel::kCapsInterleaving, {0xc00b0002, {}, {}});
    EXPECT_EQ(job_->AdaptAudioToCaps(record.bytes), 0u);
    // No preset is loaded in between, so the interleaving question still fails as well; the job
    // has to get past it to reach this one.
    Encoder().ScriptInputCaps(Tondrel::kCapsAudioChunk, {0xc00b0002, {}, {}});
    EXPECT_EQ(job_->AdaptAudioToCaps(record.bytes), 0xc00b0002u);
}

TEST_F(SarnelNegotiation, TheEncoderIsToldTheAdaptedRecord) {
    LoadPreset(u"MPEG2-DVD",
               {{"416", Tondrel::IntegerPresetValue(0)}, {"323", Tondrel::IntegerPresetValue(1)}});
    NegotiationRecord record;
    // 640 x 480 is not on the list and becomes 720 x 480, while 25 lies within 23 to 30 and stays.
    record.Size(640, 480).Rate(25, 1);
    SetOutputU32(record.bytes, 601, 3); // 5.1: the encoder takes stereo
    ASSERT_EQ(job_->SetInputProperties(record.bytes, true), 0u);
    // Key "323" picks the field order: 1 gives 2, upper first, and 0 gives 3, lower first, as the
    // second half shows.
    EXPECT_EQ(OutputU32(record.bytes, 585), 2u); // upper field first
    const Tondrel::CInputProps& video = *Encoder().GetInputProps(Tondrel::kMediaVideo);
    // 128 is bit 7, chosen although the encoder prefers 0x20.
    EXPECT_EQ(video.ColourSpace(), 128u);
    EXPECT_EQ(video.Width(), 720u);
    EXPECT_EQ(video.Height(), 480u);
    EXPECT_EQ(video.FrameRate(), 25.0f);
    EXPECT_TRUE(video.TopFieldFirst());
    const Tondrel::CInputProps& audio = *Encoder().GetInputProps(Tondrel::kMediaAudio);
    EXPECT_EQ(audio.SampleSize(), 16u);
    EXPECT_EQ(audio.ChannelCount(), 2u);
    // 5.1 was reduced to the first listed mask, 3, which has two channels.
    EXPECT_EQ(audio.ChannelMask(), 3u);
    EXPECT_EQ(audio.AudioFrequency(), 48000u);

    // Lower field first, and without negotiation the record is taken as it is.
    LoadPreset(u"MPEG2", {{"416", Tondrel::IntegerPresetValue(0)}, {"323", Tondrel::IntegerPresetValue(0)}});
    NegotiationRecord plain;
    plain.Size(640, 360);
    SetOutputU32(plain.bytes, 601, 1);
    // With false the capability answers are not applied, so 640 x 360 survives although the
    // encoder lists no such size. The field order is still filled in from the preset.
    ASSERT_EQ(job_->SetInputProperties(plain.bytes, false), 0u);
    EXPECT_EQ(OutputU32(plain.bytes, 585), 3u);
    EXPECT_FALSE(Encoder().GetInputProps(Tondrel::kMediaVideo)->TopFieldFirst());
    EXPECT_EQ(Encoder().GetInputProps(Tondrel::kMediaVideo)->Width(), 640u);
    // Layout 1, mono, is turned into mask 4 even without negotiation.
    EXPECT_EQ(Encoder().GetInputProps(Tondrel::kMediaAudio)->ChannelMask(), 4u);
}

TEST_F(SarnelNegotiation, FieldOrderOneLayoutsOutsideTheTableAndMediaNotExported) {
    // Field order 1 is kept by a format that leaves the field order alone.
    LoadPreset(u"AVI");
    NegotiationRecord record;
    SetOutputU32(record.bytes, 585, 1);
    // The MPEG-2 formats overwrite this field from the codec's keys, so a 1 put there by hand
    // would not last; under "AVI" it reaches the check and ends the call.
    EXPECT_EQ(job_->SetInputProperties(record.bytes, true), 0xFFFFFFFFu);

    LoadPreset(u"MPEG1");
    NegotiationRecord odd;
    // Layout codes run from 1 to 3. Negotiation is off in this call, so the refusal comes from
    // turning the layout into a channel mask and not from the encoder's answers.
    SetOutputU32(odd.bytes, 601, 4);
    EXPECT_EQ(job_->SetInputProperties(odd.bytes, false), 0xc0080003u);

    LoadPreset(u"MPEG1");
    NegotiationRecord silent;
    // The preset still has an audio component; the export flag in the record alone turns audio
    // off.
    SetOutputU32(silent.bytes, 4, 0);
    ASSERT_EQ(job_->SetInputProperties(silent.bytes, true), 0u);
    EXPECT_TRUE(job_->HasVideo());
    EXPECT_FALSE(job_->HasAudio());
    NegotiationRecord still;
    SetOutputU32(still.bytes, 0, 0);
    // The same job is used without a reload, so HasVideo, true a moment ago, has to be cleared by
    // this call.
    ASSERT_EQ(job_->SetInputProperties(still.bytes, true), 0u);
    EXPECT_FALSE(job_->HasVideo());
}

} // namespace
