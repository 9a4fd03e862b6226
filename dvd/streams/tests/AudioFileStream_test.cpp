// Audio file streams over files made by ffmpeg: frame positions, counts and payload reads checked
// against ffprobe, a52dec and dcadec.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/streams/AudioStream.h"
#include "dvd/streams/StreamClassTypes.h"
#include "dvd/streams/tests/StreamTestSupport.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Runs audio streams over real files and holds their frame positions, sizes, counts, payload bytes
// and stored information against what ffprobe, a52dec and dcadec say of the same files; damaged,
// missing and unsupported files must be refused with the engine's error. The fixture's Make writes
// the file, puts a record for it in the summary, opens a session over that and makes the stream by
// class type. AudioFileRun supplies the tools' answers as text: it gives an empty string when the
// pipe can't be opened and doesn't report the exit status, so callers judge by the text.
std::string AudioFileRun(const std::string& command) {
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return text;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
    pclose(pipe);
    return text;
}

// The shell prints something for a command it can find and nothing otherwise, so text of any
// length means the tool is present.
bool AudioFileToolPresent(const char* name) {
    return AudioFileRun(std::string("command -v ") + name + " 2>/dev/null").size() > 0;
}

class AudioFileStreamTest : public streamobj::FilesTest {
protected:
    // Makes `name` with ffmpeg (`codec` arguments) and a stream record of that class over it.
    std::unique_ptr<DVDBaseStream> Make(const std::string& name, const std::string& codec, uint32_t classType,
                                        uint32_t sampleRate) {
        // EXPECT is used because ASSERT can't appear in a function that returns a value; a missing
        // tool is reported and the function carries on.
        EXPECT_TRUE(AudioFileToolPresent("ffmpeg")) << "ffmpeg is missing";
        // Since a file is made once per name, two tests that need different codec settings must
        // use different names.
        const std::string host = HostOf(File(name));
        // Tests that ask for the same file share one made by ffmpeg once per run.
        outsidetool::MadeOnce("ffmpeg -v error -y -f lavfi -i sine=frequency=440:sample_rate=" +
                                  std::to_string(sampleRate) + " -t 2 -ac 2 " + codec,
                              host);
        // The new record gets stream number 1, the number used again below for the session and the
        // maker. A test that calls Make twice therefore starts from a fresh summary.
        Stream::StreamFileEditor file = summary_.AddStream(1, classType, "a", 2.0);
        streamobj::SetPartFile(file, File(name), Folder());
        Stream::StreamInfoEditor info;
        file.GetStreamInfo(info);
        // The record is completed before the session is made over the summary.
        info.SetSampleRate(sampleRate);
        session_ = streamobj::MakeSession(summary_, Folder());
        DVDStream handle;
        session_->MakeStream(session_, 1, handle);
        // The caller owns the stream, while the session it was made from is also held by the
        // fixture.
        return std::unique_ptr<DVDBaseStream>(DVDBaseSession::FindStreamMaker(classType)(session_, 1));
    }
    // Frame starts ffprobe lists for the file.
    std::vector<int64_t> ProbePositions(const std::string& name) {
        EXPECT_TRUE(AudioFileToolPresent("ffprobe")) << "ffprobe is missing";
        // ffprobe prints one position for each packet, and the pattern picks out the runs of
        // digits whatever separators stand around them.
        const std::string text = AudioFileRun("ffprobe -v error -show_entries packet=pos -of csv=p=0 '" +
                                              HostOf(File(name)) + "'");
        std::vector<int64_t> positions;
        std::regex number("(\\d+)");
        for (std::sregex_iterator it(text.begin(), text.end(), number), end; it != end; ++it)
            positions.push_back(std::stoll((*it)[1]));
        return positions;
    }
    streamobj::Summary summary_;
    CountedPtr<DVDBaseSession> session_;
};

// At 44.1 kHz a frame of this bit rate is 128000 x 1152 / 8 / 44100 = 417.96 bytes, which can't be
// constant: frames are 417 bytes, or 418 with a padding byte. Positions must therefore come from
// the frames themselves and not from a fixed stride.
TEST_F(AudioFileStreamTest, Mpeg44kStepsFramesAtProbedPositionsWithPadding) {
    auto stream = Make("a44.mp2", "-c:a mp2 -b:a 128k -ar 44100", Stream::eStreamClassAudioMPEG, 44100);
    const std::vector<int64_t> positions = ProbePositions("a44.mp2");
    ASSERT_GT(positions.size(), 10u);
    ASSERT_TRUE(stream->SeekToTime(0.0));
    std::vector<int64_t> seen;
    std::vector<uint32_t> sizes;
    // The current unit is recorded before stepping, so frame 0 is included. Two seconds hold fewer
    // than 80 frames; the cap of 1000 ends the loop if the stream never reports its end.
    do {
        const VideoAccessUnit* unit = stream->GetCurrentAccessUnit();
        seen.push_back(static_cast<int64_t>(unit->secondPosition));
        sizes.push_back(unit->size);
    } while (stream->NextAccessUnit() && seen.size() < 1000);
    ASSERT_GE(seen.size(), positions.size() - 1);
    // A frame's expected size is the distance to the next probed position, so the last probed
    // frame has none and is left out.
    for (size_t i = 0; i + 1 < positions.size(); ++i) {
        EXPECT_EQ(seen[i], positions[i]) << "frame " << i;
        EXPECT_EQ(sizes[i], positions[i + 1] - positions[i]) << "frame " << i;
    }
    // Both sizes must turn up, otherwise the file had no mix of padded and unpadded frames and the
    // test would prove little.
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), 417u), sizes.end());
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), 418u), sizes.end());
    // a seek lands on the probed frame of that index, and going back from frame 0 resets to 0
    const double t10 = 10 * MPEGAudioStream::kTicksPerFrame / MPEGAudioStream::kTicksPerSecond;
    ASSERT_TRUE(stream->SeekToTime(t10));
    EXPECT_EQ(static_cast<int64_t>(stream->GetCurrentAccessUnit()->secondPosition), positions[10]);
    ASSERT_TRUE(stream->SeekToTime(0.0));
    // Stepping back from the first frame fails but must leave the stream on a usable unit at
    // position 0.
    EXPECT_FALSE(stream->PrevAccessUnit());
    EXPECT_EQ(stream->GetCurrentAccessUnit()->secondPosition, 0u);
}

// At 48 kHz the frame size comes out whole, so every frame has the same length and the stride can
// be checked directly.
TEST_F(AudioFileStreamTest, Mpeg48kUsesConstantStride) {
    auto stream = Make("a48.mp2", "-c:a mp2 -b:a 128k -ar 48000", Stream::eStreamClassAudioMPEG, 48000);
    const std::vector<int64_t> positions = ProbePositions("a48.mp2");
    ASSERT_GT(positions.size(), 10u);
    ASSERT_TRUE(stream->SeekToTime(0.0));
    auto* audio = dynamic_cast<AudioStream*>(stream.get());
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->GetStride(), 384u); // 128000 x 1152 / 8 / 48000
    EXPECT_EQ(audio->GetFrameCount(), positions.size());
    for (size_t i = 0; i < positions.size(); ++i) {
        EXPECT_EQ(static_cast<int64_t>(stream->GetCurrentAccessUnit()->secondPosition), positions[i]);
        // Stepping succeeds up to the last frame and fails on it, which ties the end of the walk
        // to the probed count.
        EXPECT_EQ(stream->NextAccessUnit(), i + 1 < positions.size());
    }
}

// One format to count: the ffmpeg arguments that make the file, the stream class that reads it and
// the decoder whose count is the reference.
struct DecoderCase {
    const char* file;
    const char* codec;
    uint32_t classType;
    const char* decoder;
};

// The reference decoders print "N frames decoded" after decoding to nowhere.
TEST_F(AudioFileStreamTest, Ac3AndDtsFrameCountsEqualTheDecoders) {
    const DecoderCase cases[] = {
        {"a.ac3", "-c:a ac3 -b:a 192k -ar 48000", 0x30004, "a52dec"},
        {"a.dts", "-c:a dca -strict -2 -b:a 768k -ar 48000 -f dts", 0x30005, "dcadec"},
    };
    for (const DecoderCase& c : cases) {
        SCOPED_TRACE(c.file);
        // Each round adds stream number 1 again, so the summary must be emptied first.
        summary_ = streamobj::Summary();
        auto stream = Make(c.file, c.codec, c.classType, 48000);
        ASSERT_TRUE(AudioFileToolPresent(c.decoder)) << c.decoder << " is missing";
        // Standard error is joined in, so the count is found whichever output the decoder prints
        // it on.
        const std::string text =
            AudioFileRun(std::string(c.decoder) + " -o null '" + HostOf(File(c.file)) + "' 2>&1");
        std::smatch match;
        ASSERT_TRUE(std::regex_search(text, match, std::regex("(\\d+) frames decoded"))) << text;
        // No seek is made in this test, so navigation is opened by hand before the frame count is
        // asked for.
        stream->OpenNavigation();
        auto* audio = dynamic_cast<AudioStream*>(stream.get());
        ASSERT_NE(audio, nullptr);
        EXPECT_EQ(audio->GetFrameCount(), std::stoul(match[1].str()));
    }
}

// The position given to ReadData counts payload bytes only, as if the header prefixes weren't in
// the file. Reading from 100 makes the range start and end inside a frame.
TEST_F(AudioFileStreamTest, ReadDataAcrossFramesSkipsHeaderPrefixes) {
    auto stream = Make("r.ac3", "-c:a ac3 -b:a 192k -ar 48000", 0x30004, 48000);
    const std::string bytes = ReadBytes(File("r.ac3"));
    ASSERT_TRUE(stream->SeekToTime(0.0));
    auto* audio = dynamic_cast<AudioStream*>(stream.get());
    const uint32_t unit = stream->GetCurrentAccessUnit()->size;
    ASSERT_EQ(unit, 768u); // 192000 x 1536 / 8 / 48000
    // Three units from payload byte 100 run to byte 2403, so with 768-byte units the read touches
    // frames 0 to 3 and crosses three frame borders.
    std::string got(3 * unit, '\0');
    ASSERT_EQ(stream->ReadData(got.data(), static_cast<int64_t>(got.size()), 100),
              static_cast<int64_t>(got.size()));
    std::string expected;
    const int64_t base = static_cast<int64_t>(stream->GetCurrentAccessUnit()->secondPosition);
    // Builds the same range straight from the file's bytes. Payload byte 800 is byte 32 of frame
    // 1, found one stride on from the base and past that frame's header prefix.
    for (int64_t payload = 100; expected.size() < got.size(); ++payload) {
        const int64_t frame = payload / unit;
        expected.push_back(
            bytes[base + frame * audio->GetStride() + audio->GetHeaderLength() + payload % unit]);
    }
    EXPECT_EQ(got, expected);
    // unit 1 starts with the sync word of frame 1
    EXPECT_EQ(static_cast<uint8_t>(got[unit - 100]), 0x0B);
}

TEST_F(AudioFileStreamTest, ReadPastTheEndIsRefused) {
    auto stream = Make("e.ac3", "-c:a ac3 -b:a 192k -ar 48000", 0x30004, 48000);
    ASSERT_TRUE(stream->SeekToTime(0.0));
    // Two seconds at 192 kbit/s are about 48000 bytes, so a request for 1 MiB is sure to run past
    // the end.
    std::vector<char> big(1 << 20);
    try {
        stream->ReadData(big.data(), static_cast<int64_t>(big.size()), 0);
        // FAIL returns from the test and throws nothing, so the handler below can't mistake it for
        // the expected error.
        FAIL() << "no error";
    } catch (const KV_X& e) {
        EXPECT_EQ(e.GetError(), -16072);
    }
}

TEST_F(AudioFileStreamTest, FreeFormatMpegAudioIsRefused) {
    // one frame header of bit-rate index 0 (free format) at 44.1 kHz, then zeros
    std::string bytes(4000, '\0');
    // The header is repeated at 0, 1000, 2000 and 3000, so a search for a following frame header
    // finds one too.
    for (size_t at = 0; at + 4 < bytes.size(); at += 1000) {
        bytes[at] = '\xFF';
        bytes[at + 1] = '\xFD';
        bytes[at + 2] = '\x00';
        bytes[at + 3] = '\x00';
    }
    WriteBytes(File("free.mp2"), bytes);
    Stream::StreamFileEditor file = summary_.AddStream(1, 0x30003, "a", 2.0);
    streamobj::SetPartFile(file, File("free.mp2"), Folder());
    session_ = streamobj::MakeSession(summary_, Folder());
    std::unique_ptr<DVDBaseStream> stream(DVDBaseSession::FindStreamMaker(0x30003)(session_, 1));
    // Making the stream succeeds; the refusal comes with the first seek, when the frames have to
    // be read.
    EXPECT_THROW(stream->SeekToTime(1.0), KV_X);
}

// One combination of stream class, file on disk and named side file, with the answer expected from
// IsDataAvailable.
struct AvailabilityCase {
    const char* what;
    uint32_t classType;
    bool fileThere;
    bool navDataNamed; // the stream file names an "MPEGAudioNavDataFile"
    bool available;
};

TEST_F(AudioFileStreamTest, DataIsAvailableWithAReadableFileAndForMpegAudioItsNavigationSideFile) {
    const AvailabilityCase cases[] = {
        {"AC-3 over its file", 0x30004, true, false, true},
        {"DTS over its file", 0x30005, true, false, true},
        {"AC-3 whose file is gone", 0x30004, false, false, false},
        {"MPEG audio without a navigation side file", 0x30003, true, false, false},
        {"MPEG audio with its navigation side file", 0x30003, true, true, true},
        {"MPEG audio whose file is gone", 0x30003, false, true, false},
    };
    for (const AvailabilityCase& c : cases) {
        SCOPED_TRACE(c.what);
        streamobj::Summary summary;
        // The case's index in the table goes into the file name, so a case whose file is gone
        // can't pick up one written by an earlier case. This needs `c` to be a reference into the
        // array, not a copy.
        const std::string name = std::string("avail") + std::to_string(&c - cases) + ".bin";
        // The content is all zeros and holds no frame, so the answer can't depend on the file
        // being decodable.
        if (c.fileThere) WriteBytes(File(name), std::string(64, '\0'));
        Stream::StreamFileEditor file = summary.AddStream(1, c.classType, "a", 2.0);
        streamobj::SetPartFile(file, File(name), Folder());
        if (c.navDataNamed) {
            NodePtr node(new AVTree(InternName("File")));
            FileRef reference(node->AsMultiNode());
            // The side file is only named in the record; this test doesn't write it.
            reference.SetFromSpec(FileSpec(File(name) + ".nav"), FileSpec(Folder()));
            file.SetMPEGAudioNavDataFile(reference);
        }
        CountedPtr<DVDBaseSession> session = streamobj::MakeSession(summary, Folder());
        std::unique_ptr<DVDBaseStream> stream(DVDBaseSession::FindStreamMaker(c.classType)(session, 1));
        EXPECT_EQ(stream->IsDataAvailable(), c.available);
    }
}

// Two streams share one session and neither data file is written. The classes differ on purpose:
// MPEG audio answers with its unit record, still of size 0, while AC-3 raises.
TEST_F(AudioFileStreamTest, CurrentUnitWithoutADataFileIsTheRecordForMpegAudioAndAnErrorOtherwise) {
    Stream::StreamFileEditor mpeg = summary_.AddStream(1, 0x30003, "a", 2.0);
    streamobj::SetPartFile(mpeg, File("gone.mp2"), Folder());
    Stream::StreamFileEditor ac3 = summary_.AddStream(2, 0x30004, "b", 2.0);
    streamobj::SetPartFile(ac3, File("gone.ac3"), Folder());
    session_ = streamobj::MakeSession(summary_, Folder());
    std::unique_ptr<DVDBaseStream> mpegStream(DVDBaseSession::FindStreamMaker(0x30003)(session_, 1));
    const VideoAccessUnit* unit = nullptr;
    // The result is assigned inside the macro so that it can be examined afterwards; the null
    // start value shows up in the next check if nothing was assigned.
    EXPECT_NO_THROW(unit = mpegStream->GetCurrentAccessUnit());
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->size, 0u);
    std::unique_ptr<DVDBaseStream> ac3Stream(DVDBaseSession::FindStreamMaker(0x30004)(session_, 2));
    EXPECT_THROW(ac3Stream->GetCurrentAccessUnit(), KV_X);
}

// DTS files away from 384 kbit/s and 48 kHz: the stream's bit rate and sample rate are ffprobe's, and
// its duration is the decoded frames of 512 samples each.
TEST_F(AudioFileStreamTest, DtsStreamInfoTakesRateAndSampleRateFromTheFrameHeader) {
    const struct {
        const char* file;
        uint32_t rate;
        const char* bitRate;
    } cases[] = {{"d48.dts", 48000, "768k"}, {"d44.dts", 44100, "768k"}, {"d44h.dts", 44100, "1536k"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        summary_ = streamobj::Summary();
        // The codec arguments give no output rate, so the rate of the generated sine carries
        // through to the file.
        auto stream =
            Make(c.file, std::string("-threads 1 -c:a dca -strict -2 -b:a ") + c.bitRate + " -f dts", 0x30005,
                 c.rate);
        ASSERT_TRUE(AudioFileToolPresent("dcadec")) << "dcadec is missing";
        const std::string host = HostOf(File(c.file));
        const std::string decoded = AudioFileRun("dcadec -o null '" + host + "' 2>&1");
        std::smatch match;
        ASSERT_TRUE(std::regex_search(decoded, match, std::regex("(\\d+) frames decoded"))) << decoded;
        const std::string probed =
            AudioFileRun("ffprobe -v error -show_entries stream=bit_rate,sample_rate -of "
                         "default=noprint_wrappers=1 '" +
                         host + "'");
        auto* audio = dynamic_cast<AudioStream*>(stream.get());
        ASSERT_NE(audio, nullptr);
        // The order matters: navigation is opened on the file, the information is then taken from
        // the lower stream, and only after it is stored does the record read below hold it.
        stream->OpenNavigation();
        audio->SetupInfoFromLowerStream();
        audio->StoreStreamInfo();
        Stream::StreamInfoEditor& info = stream->GetStreamInfo();
        // The line end is part of the searched text, so a number that is only the beginning of a
        // longer one doesn't match.
        EXPECT_NE(probed.find("bit_rate=" + std::to_string(info.GetBitRate()) + "\n"), std::string::npos)
            << probed;
        EXPECT_NE(probed.find("sample_rate=" + std::to_string(info.GetSampleRate()) + "\n"),
                  std::string::npos)
            << probed;
        EXPECT_EQ(info.GetSampleRate(), c.rate);
        // For 188 decoded frames at 48 kHz the duration is 188 x 512 / 48000, about 2.005 s: whole
        // frames, not the two seconds asked of ffmpeg.
        EXPECT_DOUBLE_EQ(info.GetDuration(), std::stod(match[1].str()) * 512.0 / c.rate);
    }
}

// Files cut inside their first frame's header, or after one frame: the stream refuses them with the
// parser's code through the engine's error; nothing hangs.
TEST_F(AudioFileStreamTest, CutDtsAndMpegAudioFilesAreRefusedWithTheParsersCode) {
    // Neither literal contains a zero byte, which would end the string early; they must stay 10
    // and 4 bytes long for the cuts below to fall where their names say.
    const std::string dts = "\x7F\xFE\x80\x01\xFC\x3C\x3F\xF0\xB5\xE0"; // 768k 48 kHz
    const std::string mp2 = "\xFF\xFD\xA4\x04";                         // 192k 48 kHz
    // The cases with one frame fill it up with zeros to its full length, 768000 x 512 / 8 / 48000
    // = 1024 bytes for DTS and 192000 x 1152 / 8 / 48000 = 576 for MPEG audio, so the cut header
    // begins exactly where the next frame is due.
    const struct {
        const char* name;
        uint32_t classType;
        std::string bytes;
    } cases[] = {
        {"sync only.dts", 0x30005, dts.substr(0, 4)},
        {"header cut before its rate.dts", 0x30005, dts.substr(0, 9)},
        {"one frame, then half a header.dts", 0x30005, dts + std::string(1024 - 10, '\0') + dts.substr(0, 6)},
        {"sync only.mp2", 0x30003, mp2.substr(0, 2)},
        {"header cut.mp2", 0x30003, mp2.substr(0, 3)},
        {"one frame, then half a header.mp2", 0x30003, mp2 + std::string(576 - 4, '\0') + mp2.substr(0, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        streamobj::Summary summary;
        WriteBytes(File(c.name), c.bytes);
        Stream::StreamFileEditor file = summary.AddStream(1, c.classType, "a", 2.0);
        streamobj::SetPartFile(file, File(c.name), Folder());
        CountedPtr<DVDBaseSession> session = streamobj::MakeSession(summary, Folder());
        std::unique_ptr<DVDBaseStream> stream(DVDBaseSession::FindStreamMaker(c.classType)(session, 1));
        try {
            stream->SeekToTime(0.0);
            // ADD_FAILURE records the miss and goes on, so the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const KV_X& e) {
            // Both formats must give the same code, wherever the header was cut.
            EXPECT_EQ(e.GetError(), -12016);
        }
    }
}

} // namespace
