// Outside check of the elementary audio parsers: AC-3, DTS and MPEG audio files made by ffmpeg at
// test time are read by the parsers and by mediainfo, a52dec, dcadec and mpg123; header fields and
// frame counts must agree. A missing tool fails the test.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <ios>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/streams/ElementaryAudio.h"
#include "dvd/streams/mpeg/tests/MpegOutside.h"

namespace {

// Looks in /usr/bin and nowhere else, not along PATH, so a tool installed in another folder counts
// as missing and fails the test that asserts on it.
bool AudioToolPresent(const char* name) {
    const std::string path = std::string("/usr/bin/") + name;
    return access(path.c_str(), X_OK) == 0;
}

// Runs the command through the shell and collects its standard output; messages on standard error
// are included when the command itself ends in 2>&1. The exit status is dropped and a failed popen
// gives an empty string, so callers have to judge success by the text they get back.
std::string AudioToolOutput(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    pclose(pipe);
    return output;
}

std::vector<uint8_t> AudioFileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(streamrest::ReadRest(file));
}

// Frames found one after the other by the parser's frame geometry, each starting with a sync word.
int WalkFrames(dvd_audio_stream& stream, int64_t size) {
    int count = 0;
    // No upper limit here: the walk ends at the first frame that does not fit whole or has no sync
    // word. With 768-byte frames in 2000 bytes, frames 0 and 1 fit, frame 2 would end at 2304, and
    // the count is 2.
    for (int32_t frame = 0;; ++frame) {
        int64_t pos = 0;
        stream.FrameToOffset(&pos, &frame);
        // The size test stands first, so the stream is not asked for a sync word of a frame that
        // runs past the end of the data.
        if (pos + stream.GetFrameSize() > size || !stream.IsSyncAt(pos)) break;
        ++count;
    }
    return count;
}

// "N frames decoded" of a52dec / dcadec.
int DecodedFrames(const std::string& output) {
    std::smatch m;
    static const std::regex line(R"((\d+) frames decoded)");
    // -1 stands for output without the line, as after a failed run. Callers assert more than 10
    // frames, so such a run stops the test before the parser is compared with it.
    if (!std::regex_search(output, m, line)) return -1;
    return std::stoi(m[1].str());
}

// The first value mediainfo --Details=1 lists for an AC-3 field, e.g. "bsid - ...:   8 (0x08)".
int MediainfoField(const std::string& details, const std::string& field) {
    // The word boundary keeps the name from matching the tail of a longer one, and [^:]* skips the
    // description up to the colon. The field goes into the pattern unescaped, so it must be a
    // plain word.
    const std::regex line("\\b" + field + " - [^:]*:\\s+(\\d+|Yes|No)");
    std::smatch m;
    if (!std::regex_search(details, m, line)) return -1;
    // Flags are listed as words; they become 1 and 0 so that they compare with the header bit the
    // parser returns, as for lfeon.
    if (m[1].str() == "Yes") return 1;
    if (m[1].str() == "No") return 0;
    return std::stoi(m[1].str());
}

// Gives each test a temporary folder of its own, so output names may repeat between tests. The
// files live until TearDown; nothing from one test can be reused by the next.
class AudioParserOutside : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be a writable array, not a pointer to a literal: mkdtemp replaces the six X
        // characters in place with the name it chose.
        char pattern[] = "/tmp/audio_outside_XXXXXX";
        // A fatal failure here makes GoogleTest skip the test body but still call TearDown.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        // folder_ is still empty when mkdtemp failed, and then there is nothing to remove.
        if (!folder_.empty()) AudioToolOutput("rm -rf '" + folder_ + "'");
    }
    // The arguments reach the shell as written, so characters special to it must already be quoted
    // by the caller; only the output path is quoted here. The path is returned whether or not
    // ffmpeg succeeded, and its messages are discarded, so a failed run shows up later as a short
    // file or a missing frame count.
    std::string Make(const std::string& name, const std::string& arguments) {
        const std::string path = folder_ + "/" + name;
        AudioToolOutput("ffmpeg -nostdin -hide_banner -loglevel error -y " + arguments + " '" + path +
                        "' 2>&1");
        return path;
    }
    // One ffmpeg run over 1 s of a 48 kHz 440 Hz tone makes every output the arguments name.
    void MakeFromTone(const std::string& outputs) {
        // The outputs text is joined directly to the tone's sample rate, so it must begin with a
        // space. Because -t 1 stands before -i, it limits the input and thereby each output made
        // from it.
        AudioToolOutput("ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -t 1 -i "
                        "sine=frequency=440:sample_rate=48000" +
                        outputs + " 2>&1");
    }
    std::string folder_;
};

TEST_F(AudioParserOutside, Ac3FieldsAndFramesMatchMediainfoAndA52dec) {
    ASSERT_TRUE(AudioToolPresent("ffmpeg")) << "ffmpeg is not installed";
    ASSERT_TRUE(AudioToolPresent("mediainfo")) << "mediainfo is not installed";
    ASSERT_TRUE(AudioToolPresent("a52dec")) << "a52dec (liba52-0.7.4-dev) is not installed";
    struct Case {
        const char* name;
        const char* arguments;
        // Counts the LFE channel too, hence 6 for the 5.1 case.
        int32_t channels;
    } cases[] = {
        {"stereo.ac3", "-f lavfi -i sine=frequency=440:sample_rate=48000 -t 2 -ac 2 -c:a ac3 -b:a 192k", 2},
        {"surround.ac3",
         "-f lavfi -i sine=frequency=440:sample_rate=48000 -t 1 -af "
         "pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0"
         " -c:a ac3 -b:a 448k",
         6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string arguments = c.arguments;
        // The filter text holds '|': quote it for the shell.
        const size_t pan = arguments.find("pan=");
        // The stereo case has no pan filter and passes unchanged.
        if (pan != std::string::npos) {
            const size_t end = arguments.find(' ', pan);
            // The closing quote goes in first. Inserting the opening one first would shift the
            // text by one and leave end pointing a character too early.
            arguments.insert(end, "'");
            arguments.insert(pan, "'");
        }
        const std::string path = Make(c.name, arguments);
        const std::vector<uint8_t> bytes = AudioFileBytes(path);
        // Two seconds at 192 kbit/s are about 48000 bytes and one second at 448 kbit/s about
        // 56000, so this bound catches an encoding that failed or broke off early without
        // depending on the exact size.
        ASSERT_GT(bytes.size(), 10000u);
        const std::string details = AudioToolOutput("mediainfo --Details=1 '" + path + "'");
        const int decoded = DecodedFrames(AudioToolOutput("a52dec -o null '" + path + "' 2>&1"));
        ASSERT_GT(decoded, 10);

        // The file as made, and byte-swapped as dd conv=swab leaves it.
        std::vector<uint8_t> swapped = bytes;
        // Stopping at i + 1 leaves the last byte of an odd-sized file where it is.
        for (size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
        // The cast gives both list elements the same pointer type; without it the element type of
        // the braced list could not be deduced, as swapped is not const.
        for (const std::vector<uint8_t>* data :
             {&bytes, static_cast<const std::vector<uint8_t>*>(&swapped)}) {
            MemoryStream file(*data);
            ac3_stream ac3(&file);
            ASSERT_EQ(ac3.Parse(), 0);
            // The address tells which pass this is: 1 is expected for the file as made, 0 for the
            // swapped copy.
            EXPECT_EQ(ac3.GetByteOrder(), data == &bytes ? 1 : 0);
            EXPECT_EQ(ac3.GetChannels(), c.channels);
            const struct {
                int32_t index;
                const char* field;
            } fields[] = {{kAc3Bsid, "bsid"},
                          {kAc3Bsmod, "bsmod"},
                          {kAc3Acmod, "acmod"},
                          {kAc3Lfeon, "lfeon"},
                          {kAc3Dialnorm, "dialnorm"}};
            for (const auto& f : fields) {
                int32_t v = -1;
                ASSERT_EQ(ac3.GetParam(f.index, &v), 0) << f.field;
                // The mediainfo values come from the unswapped file in both passes, so the parser
                // has to undo the swapping before it reads the fields.
                EXPECT_EQ(v, MediainfoField(details, f.field)) << f.field;
            }
            EXPECT_EQ(WalkFrames(ac3, static_cast<int64_t>(data->size())), decoded);
        }
    }
}

TEST_F(AudioParserOutside, Ac3SubstreamOfProgramStreamMatchesA52dec) {
    ASSERT_TRUE(AudioToolPresent("ffmpeg")) << "ffmpeg is not installed";
    ASSERT_TRUE(AudioToolPresent("a52dec")) << "a52dec (liba52-0.7.4-dev) is not installed";
    const std::string& ps = mpegoutside::SharedDvd().programStream;
    // a52dec takes substream 0x80 out of the program stream by itself, while the parser below
    // reads the already separated AC-3 file. Equal counts therefore also check that the separation
    // lost no frames.
    const int decoded = DecodedFrames(AudioToolOutput("a52dec -s0x80 -o null '" + ps + "' 2>&1"));
    ASSERT_GT(decoded, 10);
    const std::string& sub = mpegoutside::SharedDvd().ac3;
    const std::vector<uint8_t> bytes = AudioFileBytes(sub);
    MemoryStream file(bytes);
    ac3_stream ac3(&file);
    ASSERT_EQ(ac3.Parse(), 0);
    EXPECT_EQ(WalkFrames(ac3, static_cast<int64_t>(bytes.size())), decoded);
}

TEST_F(AudioParserOutside, DtsFramesMatchDcadec) {
    ASSERT_TRUE(AudioToolPresent("ffmpeg")) << "ffmpeg is not installed";
    ASSERT_TRUE(AudioToolPresent("dcadec")) << "dcadec (libdca-utils) is not installed";
    // The -strict -2 option is needed because ffmpeg marks its DTS encoder as experimental and
    // refuses to use it otherwise.
    const std::string path = Make(
        "a.dts",
        "-f lavfi -i sine=frequency=440:sample_rate=48000 -t 2 -ac 2 -c:a dca -strict -2 -b:a 768k -f dts");
    const std::vector<uint8_t> bytes = AudioFileBytes(path);
    const int decoded = DecodedFrames(AudioToolOutput("dcadec -o null '" + path + "' 2>&1"));
    ASSERT_GT(decoded, 10);
    MemoryStream file(bytes);
    dts_stream dts(&file);
    ASSERT_EQ(dts.Parse(), 0);
    int32_t fsize = 0;
    ASSERT_EQ(dts.GetParam(kDtsFsize, &fsize), 0);
    // The header stores the frame length less one: a frame of 1024 bytes carries 1023.
    EXPECT_EQ(dts.GetFrameBytes(), fsize + 1);
    EXPECT_EQ(dts.GetChannels(), 2);
    EXPECT_EQ(WalkFrames(dts, static_cast<int64_t>(bytes.size())), decoded);
}

// The values ffprobe -show_streams gives the file's first audio stream, by key.
std::map<std::string, std::string> ProbeStream(const std::string& path) {
    std::istringstream text(AudioToolOutput(
        "ffprobe -v error -select_streams a:0 -show_entries stream=bit_rate,sample_rate,channels -of "
        "default=noprint_wrappers=1 '" +
        path + "' 2>&1"));
    std::map<std::string, std::string> fields;
    for (std::string line; std::getline(text, line);) {
        // Splits key=value at the first equals sign. Error text without one, which 2>&1 mixes in,
        // is skipped, so a failed probe leaves keys missing.
        const size_t equals = line.find('=');
        if (equals != std::string::npos) fields[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return fields;
}

TEST_F(AudioParserOutside, DtsBitRateAndSampleRateMatchFfprobe) {
    ASSERT_TRUE(AudioToolPresent("ffmpeg")) << "ffmpeg is not installed";
    ASSERT_TRUE(AudioToolPresent("ffprobe")) << "ffprobe is not installed";
    ASSERT_TRUE(AudioToolPresent("dcadec")) << "dcadec (libdca-utils) is not installed";
    // The bit rate stays text because it serves both as ffmpeg argument and as part of the file
    // name, as in 44100_1411.2k.dts.
    const struct {
        int rate;
        const char* bitRate;
    } cases[] = {{48000, "768k"}, {44100, "768k"}, {48000, "1536k"}, {44100, "1411.2k"}, {32000, "384k"}};
    std::string outputs;
    for (const auto& c : cases)
        outputs += " -ar " + std::to_string(c.rate) + " -ac 2 -threads 1 -c:a dca -strict -2 -b:a " +
                   c.bitRate + " -f dts '" + folder_ + "/" + std::to_string(c.rate) + "_" + c.bitRate +
                   ".dts'";
    // All files are made in a single run before the loop reads them; the loop rebuilds each path
    // in the same way, so the two expressions must stay alike.
    MakeFromTone(outputs);
    for (const auto& c : cases) {
        const std::string path = folder_ + "/" + std::to_string(c.rate) + "_" + c.bitRate + ".dts";
        SCOPED_TRACE(path);
        const std::vector<uint8_t> bytes = AudioFileBytes(path);
        ASSERT_GT(bytes.size(), 10000u);
        MemoryStream file(bytes);
        dts_stream dts(&file);
        ASSERT_EQ(dts.Parse(), 0);
        std::map<std::string, std::string> probed = ProbeStream(path);
        // A key that ffprobe did not give reads as an empty string here and fails the comparison.
        // The lookup may insert, which is why the map is not const.
        EXPECT_EQ(std::to_string(dts.GetBitRate()), probed["bit_rate"]);
        EXPECT_EQ(std::to_string(std::lround(dts.GetSampleRate())), probed["sample_rate"]);
        EXPECT_EQ(std::to_string(dts.GetChannels()), probed["channels"]);
        // Every frame of the file steps by the header's frame length and lasts 512 samples.
        const int decoded = DecodedFrames(AudioToolOutput("dcadec -o null '" + path + "' 2>&1"));
        EXPECT_EQ(WalkFrames(dts, static_cast<int64_t>(bytes.size())), decoded);
        EXPECT_DOUBLE_EQ(dts.GetFrameDuration(), 512.0 / c.rate);
    }
}

TEST_F(AudioParserOutside, MpegAudioFrameSizeIsTheFirstPacketOfFfprobe) {
    ASSERT_TRUE(AudioToolPresent("ffmpeg")) << "ffmpeg is not installed";
    ASSERT_TRUE(AudioToolPresent("ffprobe")) << "ffprobe is not installed";
    // layerBits is the two-bit layer code of the header, 2 for Layer II and 1 for Layer III. The
    // extra MP3 options keep an information frame and an ID3v2 tag from being written ahead of the
    // first audio frame.
    const struct {
        const char* name;
        const char* codec;
        int32_t layerBits;
    } cases[] = {
        {"a44.mp2", "-ar 44100 -c:a mp2 -b:a 128k", 2},
        {"a44_192.mp2", "-ar 44100 -c:a mp2 -b:a 192k", 2},
        {"a32.mp2", "-ar 32000 -c:a mp2 -b:a 128k", 2},
        {"a44.mp3", "-ar 44100 -c:a libmp3lame -b:a 128k -write_xing 0 -id3v2_version 0", 1},
    };
    std::string outputs;
    for (const auto& c : cases)
        outputs += std::string(" -ac 2 -threads 1 ") + c.codec + " '" + folder_ + "/" + c.name + "'";
    MakeFromTone(outputs);
    for (const auto& c : cases) {
        const std::string path = folder_ + "/" + c.name;
        SCOPED_TRACE(path);
        const std::vector<uint8_t> bytes = AudioFileBytes(path);
        ASSERT_GT(bytes.size(), 5000u);
        const std::string packets = AudioToolOutput(
            "ffprobe -v error -read_intervals %+#1 -show_entries packet=pos,size -of csv=p=0 '" + path + "'");
        unsigned long size = 0, pos = 0;
        // ffprobe prints size before pos although the request names them the other way round, so
        // the order of the two variables matters. Both numbers must be read, or the output is
        // shown in the failure.
        ASSERT_EQ(sscanf(packets.c_str(), "%lu,%lu", &size, &pos), 2) << packets;
        MemoryStream file(bytes);
        mpeg_audio_stream mpeg(&file);
        ASSERT_EQ(mpeg.Parse(), 0);
        EXPECT_EQ(mpeg.GetLayerBits(), c.layerBits);
        EXPECT_EQ(mpeg.GetBaseOffset(), static_cast<int64_t>(pos));
        // At 44.1 kHz the frame length is not whole: 144 x 128000 / 44100 = 417.96, so frames of
        // 417 and 418 bytes mix in one file. The comparison is with the first packet alone.
        EXPECT_EQ(mpeg.GetFrameSize(), static_cast<int32_t>(size));
        std::map<std::string, std::string> probed = ProbeStream(path);
        EXPECT_EQ(std::to_string(mpeg.GetBitRate()), probed["bit_rate"]);
        EXPECT_EQ(std::to_string(std::lround(mpeg.GetSampleRate())), probed["sample_rate"]);
    }
}

TEST_F(AudioParserOutside, MpegAudioFramesMatchMpg123) {
    ASSERT_TRUE(AudioToolPresent("ffmpeg")) << "ffmpeg is not installed";
    ASSERT_TRUE(AudioToolPresent("mpg123")) << "mpg123 is not installed";
    for (int rate : {44100, 48000}) {
        SCOPED_TRACE(rate);
        const std::string path = Make("a" + std::to_string(rate) + ".mp2",
                                      "-f lavfi -i sine=frequency=440:sample_rate=" + std::to_string(rate) +
                                          " -t 2 -ac 2 -c:a mp2 -b:a 192k");
        const std::vector<uint8_t> bytes = AudioFileBytes(path);
        // mpg123 -t -v ends its progress line with "played+left" frames, e.g. "77+00".
        const std::string listing = AudioToolOutput("mpg123 -t -v '" + path + "' 2>&1");
        static const std::regex progress(R"((\d+)\+(\d+) )");
        int played = -1;
        // Each match overwrites the one before, so the last progress value counts; played and left
        // are added, "77+00" giving 77. Without a match played stays -1 and the assertion below
        // fails.
        for (std::sregex_iterator it(listing.begin(), listing.end(), progress), end; it != end; ++it)
            played = std::stoi((*it)[1].str()) + std::stoi((*it)[2].str());
        ASSERT_GT(played, 10);
        MemoryStream file(bytes);
        mpeg_audio_stream mpeg(&file);
        ASSERT_EQ(mpeg.Parse(), 0);
        EXPECT_EQ(mpeg.GetBitRate(), 192000);
        EXPECT_EQ(mpeg.GetSampleRate(), rate);
        // Counts frames by dividing the bytes after the base offset by the bytes per frame;
        // rounding absorbs the fraction that remains when frame lengths vary.
        const double frames = static_cast<double>(bytes.size() - static_cast<size_t>(mpeg.GetBaseOffset())) /
                              mpeg.GetBytesPerFrame();
        EXPECT_EQ(static_cast<int>(std::lround(frames)), played);
        // At 48 kHz a 192 kbit/s frame is exactly 576 bytes and can be walked in equal steps. At
        // 44.1 kHz it averages 626.94 bytes, with real frames of 626 or 627, so there the count by
        // size has to do.
        if (rate == 48000) {
            EXPECT_EQ(WalkFrames(mpeg, static_cast<int64_t>(bytes.size())), played);
        }
    }
}

} // namespace
