// Tests of the export run on the test host: the range and the prefetch window, audio chunks and
// the samples after the frame loop, the passes each medium is written in, and the failure table
// with its messages and results.
#include "encoder/sarnel/ExportRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "encoder/sarnel/EncodeJob.h"
#include "encoder/sarnel/SarnelModule.h"
#include "encoder/sarnel/SettingsBlob.h"
#include "encoder/sarnel/tests/SarnelFixture.h"
#include "outside/encoder-framework/Ports.h"
#include "outside/encoder-framework/Presets.h"
#include "outside/encoder-framework/tests/OutsideTools.h"
#include "outside/host/HostRecords.h"
#include "outside/host/Ivrane.h"
#include "outside/host/TestHost.h"
#include "outside/win32/Process.h"

namespace {

namespace fs = std::filesystem;
using host::OutputU32;
using host::SetOutputU32;

// The framework's preset of the components given.
std::vector<uint8_t> RunPresetBytes(bool video, const char* audioCodec) {
    Tondrel::Preset preset;
    preset.name = "run";
    if (audioCodec != nullptr)
        preset.components.push_back({"Audio", {{"codec", Tondrel::TextPresetValue(audioCodec)}}});
    if (video) preset.components.push_back({"Video", {}});
    return sarnel_test::StoredPreset(preset);
}

class SarnelExportRun : public sarnel_test::AppDataTest {
protected:
    void SetUp() override {
        AppDataTest::SetUp();
        codecs_ = std::make_unique<sarnel_test::ProbeCodecsFolder>(root_);
        fs::create_directories(root_ / "out");
    }
    void TearDown() override {
        if (host_ != nullptr) host::MqDisposePtr(host_->Compile().settingsBlock);
        host_.reset();
        codecs_.reset();
        sarnel::Module().errorSuite = nullptr;
        sarnel::Module().settingsSuite = nullptr;
        AppDataTest::TearDown();
    }
    std::string OutputPath(const char* name) const {
        return win32::HostPathToDriveC((root_ / "out" / name).string());
    }
    // The format name the next job reads from the preferences.
    void RememberFormat(const char16_t* format) {
        host::CompileRecord compile{};
        sarnel::EncodeJob job(&compile);
        job.Names().format = format;
    }
    // A test host whose output record exports 720 x 480 BGRA and 16-bit stereo at 48 kHz at the
    // rate value and scale, with a blob of the whole range start..end (frames).
    void StartHost(host::TestHostConfig config, uint32_t rateValue, uint32_t rateScale, int32_t start,
                   int32_t end, const std::vector<uint8_t>& preset, const std::string& output) {
        config.width = 720;
        config.height = 480;
        host_ = std::make_unique<host::TestHost>(config);
        sarnel_test::WorkingRecord record;
        SetOutputU32(record.bytes, 0, 1);
        SetOutputU32(record.bytes, 4, 1);
        record.Size(720, 480).Rate(rateValue, rateScale).SampleRate(48000);
        SetOutputU32(record.bytes, 585, 0);
        SetOutputU32(record.bytes, 597, 3);
        SetOutputU32(record.bytes, 601, 2);
        std::memcpy(host_->Compile().output, record.bytes, sizeof record.bytes);
        host_->Compile().settingsBlock =
            sarnel::MakeSettingsBlob(sarnel::MakeFileRecord(output), 0, start, end, preset);
        ASSERT_NE(host_->Compile().settingsBlock, nullptr);
    }
    int32_t Run() { return sarnel::RunExport(*host_->Parms(), host_->Compile(), host_->Range()); }
    // The messages the host was shown, as the string ids they are.
    std::vector<std::string> Errors() const { return host_->Journal().errors; }

    std::unique_ptr<sarnel_test::ProbeCodecsFolder> codecs_;
    std::unique_ptr<host::TestHost> host_;
};

std::string MessageOf(int32_t id) {
    char text[256];
    sarnel::LoadPlugInString(text, id);
    return std::string(": ") + text;
}

TEST(SarnelPassPlan, EachMediumGoesInItsPasses) {
    const struct {
        const char* name;
        const char16_t* format;
        uint32_t videoPasses, audioPasses;
        std::vector<sarnel::PassPlan> want; // pass by pass: audio, video, reset
    } rows[] = {
        {"two video passes, other format",
         u"Windows Media",
         2,
         1,
         {{false, true, false}, {true, true, false}}},
        {"two video passes, MPEG format", u"MPEG2-DVD", 2, 1, {{true, true, false}, {false, true, false}}},
        {"two audio passes: reset before the last",
         u"Windows Media",
         1,
         2,
         {{true, false, false}, {true, true, true}}},
        {"one pass", u"MPEG1", 1, 1, {{true, true, false}}},
    };
    for (const auto& row : rows) {
        const auto passes = uint32_t(row.want.size());
        for (uint32_t p = 1; p <= passes; ++p) {
            const sarnel::PassPlan plan =
                sarnel::PlanPass(row.format, p, passes, row.videoPasses, row.audioPasses, true, true);
            EXPECT_EQ(plan.audio, row.want[p - 1].audio) << row.name << " pass " << p;
            EXPECT_EQ(plan.video, row.want[p - 1].video) << row.name << " pass " << p;
            EXPECT_EQ(plan.resetAudio, row.want[p - 1].resetAudio) << row.name << " pass " << p;
        }
    }
    // A medium not exported is written in no pass.
    EXPECT_FALSE(sarnel::PlanPass(u"MPEG1", 1, 1, 1, 1, false, false).audio);
    EXPECT_FALSE(sarnel::PlanPass(u"MPEG1", 1, 1, 1, 1, false, false).video);
}

TEST_F(SarnelExportRun, ThreeFramesArePrefetchedOnceAndEncodedWithTheirAudio) {
    RememberFormat(u"MPEG2");
    StartHost({}, 30000, 1001, 0, 3, RunPresetBytes(true, Tondrel::kAudioCodecMpeg), OutputPath("movie.mpg"));
    ASSERT_EQ(Run(), 0) << (Errors().empty() ? "" : Errors()[0]);
    const host::HostJournal& journal = host_->Journal();
    EXPECT_EQ(journal.prefetchedTimes, (std::vector<int32_t>{0, 1, 2})); // all by the first frame
    EXPECT_EQ(journal.renderedTimes, (std::vector<int32_t>{0, 1, 2}));
    // 3 frames at 29.97 are round(4804.8) = 4805 samples in the framework's chunks of a tenth of a
    // second: 4800 with frame 0, 5 with frame 1.
    EXPECT_EQ(journal.audioRequests, (std::vector<int32_t>{4800, 5}));
    ASSERT_EQ(journal.setUpRecords.size(), 1u);
    EXPECT_EQ(OutputU32(journal.setUpRecords[0].data(), 8), 0x52415720u); // "RAW "
    EXPECT_EQ(OutputU32(journal.setUpRecords[0].data(), 49), 0x52415720u);
    ASSERT_EQ(journal.ranges.size(), 1u);
    EXPECT_EQ(journal.ranges[0].start, 0);
    EXPECT_EQ(journal.ranges[0].end, 3);
    EXPECT_EQ(std::string(host_->Compile().outputFileName), OutputPath("movie.mpg"));
    EXPECT_TRUE(Errors().empty());
    // What a player gets: three 720 x 480 pictures at 29.97 and 48 kHz MPEG audio.
    const std::string movie = (root_ / "out" / "movie.mpg").string();
    // One run describes the first video stream (its pictures counted) and the first audio stream.
    const auto [probe, status] = Tondrel::outside_tools::RunCommand(
        "ffprobe -v error -count_frames -show_entries "
        "stream=codec_type,codec_name,width,height,r_frame_rate,nb_read_frames,sample_rate -of default '" +
        movie + "'");
    ASSERT_EQ(status, 0) << probe;
    std::map<std::string, std::string> streams = Tondrel::outside_tools::FirstStreamOfEachKind(probe);
    const auto pictures = Tondrel::outside_tools::KeyValues(streams["video"]);
    EXPECT_EQ(pictures.at("codec_name"), "mpeg2video");
    EXPECT_EQ(pictures.at("width"), "720");
    EXPECT_EQ(pictures.at("height"), "480");
    EXPECT_EQ(pictures.at("r_frame_rate"), "30000/1001");
    EXPECT_EQ(pictures.at("nb_read_frames"), "3");
    const std::string& audio = streams["audio"];
    EXPECT_EQ(Tondrel::outside_tools::KeyValues(audio).at("codec_name"), "mp2");
    EXPECT_EQ(Tondrel::outside_tools::KeyValues(audio).at("sample_rate"), "48000");
}

TEST(SarnelAudioChunk, TheEncodersChunkOrTheSamplesPerFrame) {
    const struct {
        uint32_t encoder;
        int64_t total;
        uint32_t frames, want;
    } rows[] = {
        {0, 4805, 10, 480},          // 4,800 in the frame loop, 5 after it
        {0x40000000, 4805, 10, 480}, // any
        {4800, 4805, 10, 4800},
        {0, 5, 10, 1}, // fewer samples than frames: not a chunk of none
        {0, 0, 10, 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(sarnel::ExportAudioChunk(row.encoder, row.total, row.frames), row.want)
            << row.encoder << " " << row.total;
}

TEST_F(SarnelExportRun, AudioBeyondTheFrameLoopIsWrittenAfterIt) {
    // Audio alone at 4.999 frames per second: 3 frames are round(28805.76) = 28806 samples, in the
    // framework's chunks of 4800: three in the frame loop, the rest after it.
    StartHost({}, 4999, 1000, 0, 3, RunPresetBytes(false, Tondrel::kAudioCodecPcm), OutputPath("sound.wav"));
    ASSERT_EQ(Run(), 0) << (Errors().empty() ? "" : Errors()[0]);
    EXPECT_EQ(host_->Journal().audioRequests, (std::vector<int32_t>{4800, 4800, 4800, 4800, 4800, 4800, 6}));
    EXPECT_TRUE(host_->Journal().renderedTimes.empty());
    EXPECT_EQ(host_->Journal().audioFramesServed, 28806);
}

TEST_F(SarnelExportRun, FailuresShowTheirMessageAndGiveTheirResult) {
    const struct {
        const char* name;
        host::TestHostConfig config;
        int32_t start, end;
        int32_t message; // 0: none
        int32_t result;
    } rows[] = {
        {"an empty range", {}, 2, 2, sarnel::kMessageNothingToExport, 25},
        {"nothing allowed",
         [] {
             host::TestHostConfig c;
             c.audioAllowed = c.videoAllowed = 0;
             return c;
         }(),
         0, 3, sarnel::kMessageNothingToExport, 25},
        {"the settings refused",
         [] {
             host::TestHostConfig c;
             c.setUpAnswer = host::kSuiteErrGeneric;
             return c;
         }(),
         0, 3, sarnel::kMessageSettingsRefused, 25},
        {"a frame refused",
         [] {
             host::TestHostConfig c;
             c.renderFailTime = 1;
             c.renderFailAnswer = host::kSuiteErrGeneric;
             return c;
         }(),
         0, 3, sarnel::kMessageRenderFailed, 25},
        {"a frame cancelled",
         [] {
             host::TestHostConfig c;
             c.renderFailTime = 1;
             c.renderFailAnswer = host::kSuiteErrAbort;
             return c;
         }(),
         0, 3, 0, 2},
        {"audio refused",
         [] {
             host::TestHostConfig c;
             c.audioFailCall = 2;
             c.audioFailAnswer = host::kSuiteErrGeneric;
             return c;
         }(),
         0, 3, sarnel::kMessageAudioFailed, 25},
        {"audio cancelled",
         [] {
             host::TestHostConfig c;
             c.audioFailCall = 2;
             c.audioFailAnswer = host::kSuiteErrAbort;
             return c;
         }(),
         0, 3, 0, 2},
        // The begin call is the first; frames 0, 1, 2 the next three.
        {"progress cancelled on the last frame",
         [] {
             host::TestHostConfig c;
             c.cancelAtProgressCall = 4;
             return c;
         }(),
         0, 3, 0, 2},
        {"progress cancelled before the last frame",
         [] {
             host::TestHostConfig c;
             c.cancelAtProgressCall = 3;
             return c;
         }(),
         0, 3, 0, 0},
    };
    RememberFormat(u"MPEG2");
    for (const auto& row : rows) {
        if (host_ != nullptr) host::MqDisposePtr(host_->Compile().settingsBlock);
        host_.reset();
        StartHost(row.config, 30000, 1001, row.start, row.end, RunPresetBytes(true, Tondrel::kAudioCodecMpeg),
                  OutputPath("failing.mpg"));
        EXPECT_EQ(Run(), row.result) << row.name;
        const std::vector<std::string> errors = Errors();
        if (row.message == 0) {
            EXPECT_TRUE(errors.empty()) << row.name << ": " << errors[0];
        } else {
            ASSERT_EQ(errors.size(), 1u) << row.name;
            EXPECT_EQ(errors[0], MessageOf(row.message)) << row.name;
        }
        if (row.message == sarnel::kMessageNothingToExport) {
            EXPECT_TRUE(host_->Journal().renderedTimes.empty());
        }
    }
}

TEST_F(SarnelExportRun, WithoutABlobNothingIsExported) {
    StartHost({}, 30000, 1001, 0, 3, RunPresetBytes(true, Tondrel::kAudioCodecMpeg), OutputPath("none.mpg"));
    host::MqDisposePtr(host_->Compile().settingsBlock);
    host_->Compile().settingsBlock = nullptr;
    EXPECT_EQ(Run(), 25);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], MessageOf(sarnel::kMessageNothingToExport));
    // Through the entry, a missing record is a failure.
    EXPECT_EQ(sarnel::CompileEntry(host::CompileSel_Export, host_->Parms(), nullptr, nullptr), 18);
}

} // namespace
