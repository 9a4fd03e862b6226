// End to end on the test host: the export settings chosen through the scripted dialogs, then the
// export with the MPEG video codec module and its encoder library loaded from the codecs folder,
// judged by ffprobe, a strict decode and mpeg2desc's pack layout.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ios>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/StreamRest.h"
#include "encoder/sarnel/ExportRun.h"
#include "encoder/sarnel/SarnelModule.h"
#include "encoder/sarnel/tests/SarnelFixture.h"
#include "outside/encoder-framework/ConfigManagers.h"
#include "outside/encoder-framework/PresetReader.h"
#include "outside/encoder-framework/tests/OutsideTools.h"
#include "outside/host/Ivrane.h"
#include "outside/host/TestHost.h"
#include "outside/win32-ui/FileDialogs.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32/tests/FileSizeLimit.h"

namespace {

namespace fs = std::filesystem;
using Tondrel::outside_tools::KeyValues;
using Tondrel::outside_tools::RunCommand;

class SarnelEndToEnd : public sarnel_test::AppDataTest {
protected:
    void SetUp() override {
        AppDataTest::SetUp();
        Tondrel::ClearOptionsDialogAnswers();
        win32::ResetFileDialogs();
        const fs::path codecs = root_ / "base" / "Sarnel" / "Codecs";
        fs::create_directories(codecs);
        fs::create_directories(root_ / "out");
        fs::copy_file(SARNEL_GILDANE_CODEC, codecs / "Gildane.jyx");
        fs::copy_file(SARNEL_MPGVOUT, codecs / "mpgvout.dll");
        savedBase_ = sarnel::Module().baseFolder;
        sarnel::Module().baseFolder = win32::HostPathToDriveC((root_ / "base").string()) + "\\";
        savedPath_ = win32::EnvironmentValue("Path");
        win32::SetEnvironmentVariableA("Path",
                                       (win32::HostPathToDriveC(codecs.string()) + ";" + savedPath_).c_str());
        fs::create_directories(Folder() / "Sarnel" / "Presets");
    }
    void TearDown() override {
        if (host_ != nullptr) host::MqDisposePtr(host_->Compile().settingsBlock);
        host_.reset();
        win32::SetEnvironmentVariableA("Path", savedPath_.empty() ? nullptr : savedPath_.c_str());
        sarnel::Module().baseFolder = savedBase_;
        sarnel::Module().settingsSuite = nullptr;
        sarnel::Module().errorSuite = nullptr;
        Tondrel::ClearOptionsDialogAnswers();
        win32::ResetFileDialogs();
        AppDataTest::TearDown();
    }
    // A preset of the MPEG video codec (its default settings, or the settings tree given), the audio
    // codec (MPEG audio unless given) and the writer's profile.
    void WriteDiscPreset(const char* name, const char* profile,
                         std::vector<Tondrel::PresetProperty> videoTree = {},
                         const char* audioCodec = Tondrel::kAudioCodecMpeg) {
        Tondrel::Preset preset;
        preset.name = name;
        // The passes are the codec's own: its default settings encode in two (the index file is
        // written in the last), a tree at a constant rate in one.
        preset.components.push_back({"Video", {{"codec", Tondrel::TextPresetValue("MCVd")}}});
        if (!videoTree.empty())
            preset.components.push_back({Tondrel::kPresetTreeComponent, std::move(videoTree)});
        preset.components.push_back({"Audio", {{"codec", Tondrel::TextPresetValue(audioCodec)}}});
        preset.components.push_back({"Writer", {{"profile", Tondrel::TextPresetValue(profile)}}});
        const std::vector<uint8_t> bytes = sarnel_test::StoredPreset(preset);
        std::ofstream(Folder() / "Sarnel" / "Presets" / (std::string(name) + ".preset"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // The host's timeline: frames frames of width x height at value / scale frames a second, its
    // sound at rate in the layout (1 mono, 2 stereo, 3 5.1).
    struct Timeline {
        int32_t frames = 30;
        int32_t width = 720;
        int32_t height = 480;
        int32_t value = 30000;
        int32_t scale = 1001;
        double sampleRate = 48000;
        int32_t layout = 2;
        int32_t cancelAtProgressCall = 0; // the host's progress answers abort at that call
    };
    // Selector 15 with the format, preset and path scripted, then selector 14 over the timeline;
    // the export's result, with the host's errors and message boxes in *errors.
    int32_t TryExport(const char16_t* format, const char16_t* preset, const fs::path& output,
                      const Timeline& timeline, std::string* errors) {
        host::TestHostConfig config;
        config.width = timeline.width;
        config.height = timeline.height;
        config.wholeRange = {0, timeline.frames};
        config.range = {0, timeline.frames};
        config.sampleRate = int32_t(timeline.sampleRate);
        config.cancelAtProgressCall = timeline.cancelAtProgressCall;
        host_ = std::make_unique<host::TestHost>(config);
        sarnel_test::WorkingRecord record;
        host::SetOutputU32(record.bytes, 0, 1);
        host::SetOutputU32(record.bytes, 4, 1);
        record.Size(timeline.width, timeline.height)
            .Rate(timeline.value, timeline.scale)
            .SampleRate(timeline.sampleRate);
        host::SetOutputU32(record.bytes, 585, 0);
        host::SetOutputU32(record.bytes, 597, 3);
        host::SetOutputU32(record.bytes, 601, uint32_t(timeline.layout));
        std::memcpy(host_->Compile().output, record.bytes, sizeof record.bytes);
        Tondrel::QueueOptionsDialogAnswer({format, preset, true});
        win32::QueueFileDialogAnswer(
            win32::FileDialogAnswer::ChooseFile(win32::HostPathToDriveC(output.string())));
        EXPECT_EQ(sarnel::RunExportSettings(*host_->Parms(), host_->Compile()), 0);
        const int32_t result = sarnel::RunExport(*host_->Parms(), host_->Compile(), host_->Range());
        errors->clear();
        for (const std::string& error : host_->Journal().errors) *errors += error + "\n";
        for (const win32::MessageBoxCall& box : win32::MessageBoxCalls()) *errors += box.text + "\n";
        return result;
    }
    // The same, which must succeed. The host's frames and the working record are width x height.
    void Export(const char16_t* format, const char16_t* preset, const fs::path& output, int32_t frames,
                int32_t width = 720, int32_t height = 480) {
        std::string errors;
        ASSERT_EQ(
            TryExport(format, preset, output, {.frames = frames, .width = width, .height = height}, &errors),
            0)
            << errors;
    }
    // ffprobe's values of the stream (and the format) of the file.
public:
    static std::map<std::string, std::string> Probe(const fs::path& file, const char* stream) {
        const auto [text, status] =
            RunCommand("ffprobe -v error -select_streams " + std::string(stream) +
                       " -show_streams -show_format -of default=nw=1 '" + file.string() + "'");
        EXPECT_EQ(status, 0) << text;
        return KeyValues(text);
    }
    // The same for the first video and the first audio stream, both from one run.
    static std::pair<std::map<std::string, std::string>, std::map<std::string, std::string>>
    ProbeVideoAndAudio(const fs::path& file) {
        const auto [text, status] =
            RunCommand("ffprobe -v error -show_streams -show_format -of default '" + file.string() + "'");
        EXPECT_EQ(status, 0) << text;
        std::map<std::string, std::string> streams = Tondrel::outside_tools::FirstStreamOfEachKind(text);
        return {KeyValues(streams["video"]), KeyValues(streams["audio"])};
    }
    static void ExpectStrictDecode(const fs::path& file) {
        const auto [text, status] =
            RunCommand("ffmpeg -v error -threads 1 -err_detect crccheck+bitstream+explode -xerror -i '" +
                       file.string() + "' -f null - 2>&1");
        EXPECT_EQ(status, 0) << text;
        EXPECT_EQ(text, "");
    }

protected:
    std::unique_ptr<host::TestHost> host_;
    std::string savedBase_;
    std::string savedPath_;
};

// Counts of mpeg2desc's pack and packet lines that begin with each of the texts.
std::map<std::string, int> Layout(const fs::path& file, const std::vector<std::string>& texts) {
    const auto [listing, status] = RunCommand("mpeg2desc < '" + file.string() + "' 2>&1");
    EXPECT_EQ(status, 0) << listing;
    std::map<std::string, int> counts;
    for (const std::string& text : texts) {
        for (size_t at = listing.find(": " + text); at != std::string::npos;
             at = listing.find(": " + text, at + 1))
            ++counts[text];
    }
    return counts;
}

// The access units of the index file (unit type and position), and the video of the output copied
// out as an elementary stream, whose bytes the positions count.
void ExpectIndexOfSequenceHeaders(const fs::path& index, const fs::path& output) {
    ASSERT_TRUE(fs::exists(index));
    const auto [lint, valid] = RunCommand("xmllint --noout '" + index.string() + "' 2>&1");
    EXPECT_EQ(valid, 0) << lint;
    const fs::path elementary = output.parent_path() / "copied.m2v";
    const auto [copied, status] =
        RunCommand("ffmpeg -v error -threads 1 -i '" + output.string() +
                   "' -map 0:v -c copy -f mpeg2video -y '" + elementary.string() + "' 2>&1");
    ASSERT_EQ(status, 0) << copied;
    std::ifstream in(elementary, std::ios::binary);
    const std::string video(streamrest::ReadRest(in));
    std::ifstream indexIn(index);
    const std::string text(streamrest::ReadRest(indexIn));
    int sequences = 0;
    int units = 0;
    for (size_t at = text.find("<UnitType>"); at != std::string::npos; at = text.find("<UnitType>", at + 1)) {
        const std::string type = text.substr(at + 10, 3);
        const size_t position = text.find("<Position>", at);
        ASSERT_NE(position, std::string::npos);
        const size_t offset = std::stoull(text.substr(position + 10));
        ASSERT_LE(offset + 4, video.size()) << "unit " << units;
        // A unit with a sequence header starts at one; a unit of a group of pictures at the
        // group's header.
        EXPECT_EQ(video.substr(offset, 4), std::string("\0\0\1", 3) + (type == "SEQ" ? '\xB3' : '\xB8'))
            << "unit " << units << " of type " << type << " at " << offset;
        if (type == "SEQ") ++sequences;
        ++units;
    }
    EXPECT_GT(sequences, 0);
    EXPECT_GT(units, 0);
}

// The sound at the disc's own rate: 48 kHz on a DVD, 44.1 kHz on a VCD.
void ExpectVideoOf(const fs::path& output, const char* codec, const char* width, const char* height,
                   const char* aspect, const char* sampleRate = "48000") {
    auto [video, audio] = SarnelEndToEnd::ProbeVideoAndAudio(output);
    EXPECT_EQ(video["codec_name"], codec);
    EXPECT_EQ(video["width"], width);
    EXPECT_EQ(video["height"], height);
    EXPECT_EQ(video["display_aspect_ratio"], aspect);
    EXPECT_EQ(video["r_frame_rate"], "30000/1001");
    EXPECT_EQ(video["duration"], "1.001000"); // 30 frames at 30000/1001
    EXPECT_EQ(audio["codec_name"], "mp2");
    EXPECT_EQ(audio["sample_rate"], sampleRate);
    SarnelEndToEnd::ExpectStrictDecode(output);
}

TEST_F(SarnelEndToEnd, ADvdExportIsAProgramStreamWithANavigationPackPerVobuAndAnIndexFile) {
    WriteDiscPreset("DVD", "MPEG2-DVD");
    const fs::path output = root_ / "out" / "movie.mpg";
    Export(u"MPEG2-DVD", u"DVD", output, 30);
    ExpectVideoOf(output, "mpeg2video", "720", "480", "4:3");
    std::map<std::string, int> layout = Layout(output, {"pes private2, PCI", "pes private2, DSI", "GOP:"});
    EXPECT_GT(layout["GOP:"], 0);
    EXPECT_EQ(layout["pes private2, PCI"], layout["GOP:"]);
    EXPECT_EQ(layout["pes private2, DSI"], layout["GOP:"]);
    EXPECT_EQ(fs::file_size(output) % 2048, 0u);
    ExpectIndexOfSequenceHeaders(root_ / "out" / "movie.m2v.mcses", output);
}

// The MPEG-1 format (video type 0, 406), whose rules give the video buffer its largest size (1023
// units): an MPEG-1 program stream that decodes strictly.
TEST_F(SarnelEndToEnd, AnMpegOneExportEncodes) {
    WriteDiscPreset("M1", "MPEG1",
                    {Tondrel::PresetTreeVersion("1.0"), Tondrel::PresetTreeList(406, "0", "")});
    const fs::path output = root_ / "out" / "movie.mpg";
    Export(u"MPEG1", u"M1", output, 30);
    std::map<std::string, std::string> video = Probe(output, "v:0");
    EXPECT_EQ(video["codec_name"], "mpeg1video");
    EXPECT_EQ(video["r_frame_rate"], "30000/1001");
    ExpectStrictDecode(output);
}

// A one-pass DVD preset (constant rate, 31; one pass, 27) writes its index in its only pass.
TEST_F(SarnelEndToEnd, AOnePassDvdExportWritesItsIndexToo) {
    using Tondrel::PresetTreeList;
    WriteDiscPreset("DVD1", "MPEG2-DVD",
                    {Tondrel::PresetTreeVersion("1.0"), PresetTreeList(406, "4", ""),
                     PresetTreeList(32, "0", ""), PresetTreeList(27, "1", ""), PresetTreeList(31, "1", "")});
    const fs::path output = root_ / "out" / "movie.mpg";
    Export(u"MPEG2-DVD", u"DVD1", output, 30);
    ExpectVideoOf(output, "mpeg2video", "720", "480", "4:3");
    ExpectIndexOfSequenceHeaders(root_ / "out" / "movie.m2v.mcses", output);
}

// A VCD preset: video type VCD (406), NTSC (32), one pass (27) at the constant rate (31) of
// 1.15 Mbit/s (30) with the VCD video buffer of 20 units of 2 KiB (408).
TEST_F(SarnelEndToEnd, AVcdExportIsAnMpegOneProgramStreamAtTheVcdSize) {
    using Tondrel::PresetTreeList;
    using Tondrel::PresetTreeNumber;
    WriteDiscPreset("VCD", "MPEG1-VCD",
                    {Tondrel::PresetTreeVersion("1.0"), PresetTreeList(406, "1", ""),
                     PresetTreeList(32, "0", ""), PresetTreeList(27, "1", ""), PresetTreeList(31, "1", ""),
                     PresetTreeNumber(30, Tondrel::kVDouble, 1.15)});
    const fs::path output = root_ / "out" / "movie.mpg";
    Export(u"MPEG1-VCD", u"VCD", output, 30, 352, 240);
    // The VCD's pel aspect code 12 (the 525-line CCIR 601 4:3 shape), which ffprobe reads as
    // 200:219 samples: 880:657, 4:3 within a third of a percent.
    ExpectVideoOf(output, "mpeg1video", "352", "240", "880:657", "44100");
    std::map<std::string, std::string> video = Probe(output, "v:0");
    EXPECT_EQ(video["bit_rate"], "1150000");
    EXPECT_FALSE(fs::exists(root_ / "out" / "movie.m2v.mcses"));
    // vcdimager makes a Video CD of it without a word on its streams (its one warning is of the
    // short stream, a second long), and vcd-info reads the disc.
    const fs::path disc = root_ / "disc";
    fs::create_directories(disc);
    const auto [made, status] =
        RunCommand("cd '" + disc.string() + "' && vcdimager -t vcd2 -c vcd.cue -b vcd.bin '" +
                   output.string() + "' 2>&1");
    EXPECT_EQ(status, 0) << made;
    EXPECT_EQ(made.find("should be"), std::string::npos) << made;
    EXPECT_EQ(RunCommand("vcd-info -q -c '" + (disc / "vcd.cue").string() + "' >/dev/null 2>&1").second, 0);
}

// The video's picture types in display order, as ffprobe reads them from the output.
std::string PictureTypes(const fs::path& file) {
    const auto [text, status] = RunCommand("ffprobe -v error -threads 1 -select_streams v -show_entries "
                                           "frame=pict_type -of csv=p=0 '" +
                                           file.string() + "' | tr -d ',\\n'");
    EXPECT_EQ(status, 0) << text;
    return text;
}
// Constant-rate exports of four seconds: groups of the 15 pictures the NTSC settings ask for (the
// last one shorter), the video at its rate (within the share of the video buffer that the buffer's
// starting fullness leaves open over four seconds), the duration of all 120 pictures, and a strict
// decode.
TEST_F(SarnelEndToEnd, ConstantRateExportsHoldTheirRateInGroupsOfFifteenPictures) {
    using Tondrel::PresetTreeList;
    using Tondrel::PresetTreeNumber;
    const struct {
        const char* name;
        const char* profile;
        const char16_t* format;
        std::vector<Tondrel::PresetProperty> tree;
        int32_t width, height;
        double rate; // bits per second
    } kCases[] = {
        {"DVD at 6 Mbit/s",
         "MPEG2-DVD",
         u"MPEG2-DVD",
         {Tondrel::PresetTreeVersion("1.0"), PresetTreeList(406, "4", ""), PresetTreeList(32, "0", ""),
          PresetTreeList(27, "1", ""), PresetTreeList(31, "1", ""),
          PresetTreeNumber(30, Tondrel::kVDouble, 6.0)},
         720,
         480,
         6000000},
        {"VCD at 1.15 Mbit/s",
         "MPEG1-VCD",
         u"MPEG1-VCD",
         {Tondrel::PresetTreeVersion("1.0"), PresetTreeList(406, "1", ""), PresetTreeList(32, "0", ""),
          PresetTreeList(27, "1", ""), PresetTreeList(31, "1", ""),
          PresetTreeNumber(30, Tondrel::kVDouble, 1.15)},
         352,
         240,
         1150000},
    };
    for (const auto& c : kCases) {
        WriteDiscPreset("CBR", c.profile, c.tree);
        const fs::path output = root_ / "out" / "movie.mpg";
        fs::remove(output);
        Export(c.format, u"CBR", output, 120, c.width, c.height);
        const std::string types = PictureTypes(output);
        ASSERT_EQ(types.size(), 120u) << c.name << ": " << types;
        for (size_t at = 0; at < types.size(); at += 15) {
            EXPECT_EQ(types[at], 'I') << c.name << " at " << at << ": " << types;
            EXPECT_EQ(types.substr(at + 1, 14).find('I'), std::string::npos) << c.name << ": " << types;
        }
        EXPECT_NEAR(Tondrel::outside_tools::MeasuredVideoRate(output.string()), c.rate, c.rate * 0.03)
            << c.name;
        // The video stream's duration, and the file's.
        const auto duration = [&output](const char* entries) {
            return RunCommand("ffprobe -v error -threads 1 -select_streams v -show_entries " +
                              std::string(entries) + " -of default=nw=1:nk=1 '" + output.string() + "'")
                .first;
        };
        EXPECT_EQ(duration("stream=duration"), "4.004000\n") << c.name;
        EXPECT_NEAR(std::atof(duration("format=duration").c_str()), 4.004, 0.1) << c.name;
        ExpectStrictDecode(output);
        if (host_ != nullptr) host::MqDisposePtr(host_->Compile().settingsBlock);
        host_.reset();
    }
}

// An SVCD preset: video type SVCD (406), NTSC (32), one pass (27) at the codec's SVCD rates: MPEG-2
// video at 480 x 480 with MP2 sound at 44.1 kHz, which vcdimager makes a Super Video CD of without
// a word on its streams and vcd-info reads.
TEST_F(SarnelEndToEnd, AnSvcdExportIsAnMpegTwoProgramStreamThatMakesASuperVideoCd) {
    using Tondrel::PresetTreeList;
    WriteDiscPreset("SVCD", "MPEG2-SVCD",
                    {Tondrel::PresetTreeVersion("1.0"), PresetTreeList(406, "3", ""),
                     PresetTreeList(32, "0", ""), PresetTreeList(27, "1", "")});
    const fs::path output = root_ / "out" / "movie.mpg";
    Export(u"MPEG2-SVCD", u"SVCD", output, 30, 480, 480);
    ExpectVideoOf(output, "mpeg2video", "480", "480", "4:3", "44100");
    const fs::path disc = root_ / "disc";
    fs::create_directories(disc);
    const auto [made, status] =
        RunCommand("cd '" + disc.string() + "' && vcdimager -t svcd -c svcd.cue -b svcd.bin '" +
                   output.string() + "' 2>&1");
    EXPECT_EQ(status, 0) << made;
    EXPECT_EQ(made.find("should be"), std::string::npos) << made;
    EXPECT_EQ(RunCommand("vcd-info -q -c '" + (disc / "svcd.cue").string() + "' >/dev/null 2>&1").second, 0);
}

} // namespace

namespace {

// Timelines a disc format cannot take as they are: each export ends either with a file that decodes
// or with the host's error in words (the codec's own text where the codec refused), never with a
// bare failure code.
TEST_F(SarnelEndToEnd, TimelinesADvdCannotTakeEndInAFileOrAnErrorInWords) {
    WriteDiscPreset("DVD", "MPEG2-DVD");
    const struct {
        const char* name;
        Timeline timeline;
    } kCases[] = {
        {"no frames", {.frames = 0}},
        {"1 x 1", {.width = 1, .height = 1}},
        {"4096 x 2160", {.frames = 10, .width = 4096, .height = 2160}},
        {"60 fps", {.value = 60, .scale = 1}},
        {"44.1 kHz", {.sampleRate = 44100}},
        {"5.1", {.layout = 3}},
    };
    for (const auto& c : kCases) {
        const fs::path output = root_ / "out" / "movie.mpg";
        fs::remove(output);
        win32::ResetMessageBoxes();
        std::string errors;
        const int32_t result = TryExport(u"MPEG2-DVD", u"DVD", output, c.timeline, &errors);
        if (result == 0) {
            // The host rendered what the DVD takes: 720 x 480 pictures, stereo sound at 48 kHz.
            auto [video, audio] = ProbeVideoAndAudio(output);
            EXPECT_EQ(video["width"], "720") << c.name;
            EXPECT_EQ(audio["sample_rate"], "48000") << c.name;
            EXPECT_EQ(audio["channels"], "2") << c.name;
            ExpectStrictDecode(output);
        } else {
            EXPECT_EQ(result, 25) << c.name;
            EXPECT_GT(errors.size(), 12u) << c.name << ": " << errors;
        }
        if (host_ != nullptr) host::MqDisposePtr(host_->Compile().settingsBlock);
        host_.reset();
    }
}

} // namespace

namespace {

// The sound of a DVD export as the timeline's layout and the audio codec leave it: MPEG audio
// carries stereo (a 5.1 timeline mixed down to it), PCM carries stereo and 5.1 as linear PCM, each
// with ffprobe's channel layout, at 48 kHz, decoding strictly.
TEST_F(SarnelEndToEnd, DvdSoundKeepsTheChannelsItsCodecCarries) {
    using Tondrel::PresetTreeList;
    const std::vector<Tondrel::PresetProperty> tree = {
        Tondrel::PresetTreeVersion("1.0"), PresetTreeList(406, "4", ""), PresetTreeList(32, "0", ""),
        PresetTreeList(27, "1", ""), PresetTreeList(31, "1", "")};
    WriteDiscPreset("MPEG", "MPEG2-DVD", tree);
    WriteDiscPreset("PCM", "MPEG2-DVD", tree, Tondrel::kAudioCodecPcm);
    const struct {
        const char* name;
        const char16_t* preset;
        int32_t layout; // the timeline's: 1 mono, 2 stereo, 3 5.1
        const char* codec;
        const char* channels;
        const char* channelLayout;
    } kCases[] = {
        {"5.1 through MPEG audio", u"MPEG", 3, "mp2", "2", "stereo"},
        {"stereo through PCM", u"PCM", 2, "pcm_dvd", "2", "stereo"},
        {"5.1 through PCM", u"PCM", 3, "pcm_dvd", "6", "5.1"},
        {"mono through PCM", u"PCM", 1, "pcm_dvd", "1", "mono"},
    };
    for (const auto& c : kCases) {
        const fs::path output = root_ / "out" / "movie.mpg";
        fs::remove(output);
        std::string errors;
        ASSERT_EQ(TryExport(u"MPEG2-DVD", c.preset, output, {.layout = c.layout}, &errors), 0)
            << c.name << errors;
        std::map<std::string, std::string> audio = Probe(output, "a:0");
        EXPECT_EQ(audio["codec_name"], c.codec) << c.name;
        EXPECT_EQ(audio["channels"], c.channels) << c.name;
        EXPECT_EQ(audio["channel_layout"], c.channelLayout) << c.name;
        EXPECT_EQ(audio["sample_rate"], "48000") << c.name;
        ExpectStrictDecode(output);
        if (host_ != nullptr) host::MqDisposePtr(host_->Compile().settingsBlock);
        host_.reset();
    }
}

using win32_test::FileSizeLimit;

std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// An export the user cancels (in the first of two passes, or in the last pass) or that the disk
// cannot hold: the host's answer (cancel) or its error in words, and nothing left in the output
// folder: neither the user's file, nor its index, nor the codecs' streams.
TEST_F(SarnelEndToEnd, ACancelledOrFullDiskExportLeavesNothingBehind) {
    using Tondrel::PresetTreeList;
    using Tondrel::PresetTreeNumber;
    WriteDiscPreset("DVD", "MPEG2-DVD"); // two passes
    WriteDiscPreset("VCD", "MPEG1-VCD",
                    {Tondrel::PresetTreeVersion("1.0"), PresetTreeList(406, "1", ""),
                     PresetTreeList(32, "0", ""), PresetTreeList(27, "1", ""), PresetTreeList(31, "1", ""),
                     PresetTreeNumber(30, Tondrel::kVDouble, 1.15)});
    const struct {
        const char* name;
        const char16_t* format;
        const char16_t* preset;
        int32_t width, height;
        int32_t cancelAt; // the host's progress call that answers cancel (its first starts the display,
                          // then one a frame; a cancel counts at a pass's last frame); 0: the disk fills
        rlim_t room;      // with the disk full: the bytes a file may hold, fewer than the export needs
        int32_t result;
    } kCases[] = {
        {"DVD cancelled in pass 1", u"MPEG2-DVD", u"DVD", 720, 480, 31, 0, 2},
        {"DVD cancelled in the last pass", u"MPEG2-DVD", u"DVD", 720, 480, 61, 0, 2},
        {"DVD on a full disk", u"MPEG2-DVD", u"DVD", 720, 480, 0, 96 * 1024, 25},
        {"VCD cancelled", u"MPEG1-VCD", u"VCD", 352, 240, 31, 0, 2},
        {"VCD on a full disk", u"MPEG1-VCD", u"VCD", 352, 240, 0, 24 * 1024, 25},
    };
    for (const auto& c : kCases) {
        win32::ResetMessageBoxes();
        const fs::path output = root_ / "out" / "movie.mpg";
        std::string errors;
        int32_t result = 0;
        {
            std::optional<FileSizeLimit> full;
            if (c.cancelAt == 0) full.emplace(c.room);
            result = TryExport(c.format, c.preset, output,
                               {.width = c.width, .height = c.height, .cancelAtProgressCall = c.cancelAt},
                               &errors);
        }
        EXPECT_EQ(result, c.result) << c.name << ": " << errors;
        if (c.result == 25) {
            EXPECT_GT(errors.size(), 12u) << c.name;
        }
        EXPECT_EQ(FilesIn(root_ / "out"), std::vector<std::string>{}) << c.name;
        if (host_ != nullptr) host::MqDisposePtr(host_->Compile().settingsBlock);
        host_.reset();
    }
}

} // namespace
