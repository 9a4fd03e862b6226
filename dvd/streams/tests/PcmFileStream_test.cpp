// Linear PCM file streams (WAV, AIFF, headerless PCM) and the format set-up of audio file streams,
// over files made by ffmpeg and sox: samples checked against ffmpeg's big-endian decode, header
// values against soxi.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/streams/AudioStream.h"
#include "dvd/streams/StreamClassTypes.h"
#include "dvd/streams/tests/StreamTestSupport.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// "<code> <text>" of the KV_X a call raised, or "no error".
template <class Call> std::string PcmRaised(Call&& call) {
    // Only KV_X is turned into text; an exception of another type leaves this helper and fails the
    // test. The code comes first, so a caller that cares only about the code can compare a prefix,
    // as substr(0, 6) does for "-19923".
    try {
        call();
    } catch (const KV_X& error) {
        return std::to_string(error.GetError()) + " " + error.what();
    }
    return "no error";
}

// Holds one summary and one lazily made session per test, so several streams can be opened side by
// side. A test makes its source file first, calls Open, and then navigates or sets a format before
// it reads units.
class PcmFileStreamTest : public streamobj::FilesTest {
protected:
    // Runs `tool` with its arguments in the working folder; fails when it is missing or fails.
    void Tool(const char* tool, const std::string& arguments) {
        // A failed ASSERT here returns from Tool alone: the test is marked as failed, but its body
        // carries on with the next statement.
        ASSERT_TRUE(outsidetool::InUsrBin(tool)) << tool << " is not installed";
        int status = 0;
        // The cd lets callers pass bare file names in the arguments, and the quotes keep a folder
        // path with spaces in one piece.
        outsidetool::Run("cd '" + HostOf(Folder()) + "' && " + tool + " " + arguments + " >/dev/null 2>&1",
                         &status);
        ASSERT_EQ(status, 0) << tool << " " << arguments;
    }
    // A 440 Hz tone of that many seconds made by ffmpeg with the output arguments.
    void Sine(const std::string& name, int rate, const std::string& output, const char* seconds = "1") {
        // The options in `output` must stand before the name, because ffmpeg applies them to the
        // output file that follows. The generator is mono, so -ac 2 gives both channels the tone,
        // and a 16-bit sample pair takes 4 bytes.
        Tool("ffmpeg", "-v error -y -f lavfi -i sine=frequency=440:sample_rate=" + std::to_string(rate) +
                           " -t " + seconds + " -ac 2 " + output + " " + name);
    }
    // What ffmpeg decodes the file to as 16-bit big-endian samples.
    std::string DecodeS16be(const std::string& name) {
        // The s16be format has no header, so the bytes returned are samples alone and can be
        // compared with what the stream delivers.
        Tool("ffmpeg", "-v error -y -i " + name + " -f s16be " + name + ".be");
        return ReadBytes(File(name + ".be"));
    }
    // A stream record of that class over the file and its stream object.
    std::unique_ptr<AudioStream> Open(const std::string& name, uint32_t classType, uint32_t id = 1) {
        // The record and its file are set before the session and the stream are made from the
        // summary. Later calls in the same test reuse the session, so each of them passes an id of
        // its own.
        Stream::StreamFileEditor file = summary_.AddStream(id, classType, "a", 1.0);
        streamobj::SetPartFile(file, File(name), Folder());
        if (!session_) session_ = streamobj::MakeSession(summary_, Folder());
        // The maker is looked up by class type and returns the base type. The cast checks that it
        // built an audio stream; otherwise the expectation fails and the caller gets a null
        // pointer.
        DVDBaseStream* made = DVDBaseSession::FindStreamMaker(classType)(session_, id);
        auto* audio = dynamic_cast<AudioStream*>(made);
        EXPECT_NE(audio, nullptr);
        return std::unique_ptr<AudioStream>(audio);
    }
    // Every payload byte of the stream, read unit by unit from the first.
    static std::string ReadAllUnits(AudioStream& stream) {
        std::string all;
        // Seeking first makes the result independent of where the stream stood. After the seek the
        // first unit is already current, so the loop reads before it advances and stops when
        // NextAccessUnit returns false.
        EXPECT_TRUE(stream.SeekToTime(0.0));
        do {
            const uint32_t size = stream.GetCurrentAccessUnit()->size;
            std::string unit(size, '\0');
            EXPECT_EQ(stream.ReadData(unit.data(), size, 0), static_cast<int64_t>(size));
            all += unit;
        } while (stream.NextAccessUnit());
        return all;
    }

    // The session is made from this summary and declared after it, so it is destroyed first.
    streamobj::Summary summary_;
    CountedPtr<DVDBaseSession> session_;
};

TEST_F(PcmFileStreamTest, WavHeaderGoesToStreamInfoAndSamplesComeBigEndian) {
    Sine("w.wav", 44100, "-c:a pcm_s16le");
    auto stream = Open("w.wav", Stream::eStreamClassAudioWAV);
    stream->OpenNavigation();
    Stream::StreamInfoEditor& info = stream->GetStreamInfo();
    EXPECT_EQ(info.GetSampleRate(), 44100u);
    EXPECT_EQ(info.GetSampleSize(), 16u);
    EXPECT_EQ(info.GetNumChannels(), 2u);
    EXPECT_EQ(info.GetTCFormat(), 0u);
    // 80 samples of two 16-bit channels per unit; every sample in the file makes one frame count
    const std::string samples = DecodeS16be("w.wav");
    EXPECT_EQ(stream->GetCurrentAccessUnit()->size, 320u);
    // One second at 44100 Hz is 176400 bytes, or 551.25 units of 320; the division drops the last
    // quarter unit. That is why the samples read are compared with only the front part of ffmpeg's
    // decode.
    EXPECT_EQ(stream->GetFrameCount(), samples.size() / 320);
    const std::string read = ReadAllUnits(*stream);
    ASSERT_EQ(read.size(), stream->GetFrameCount() * 320u);
    EXPECT_TRUE(read == samples.substr(0, read.size()));
}

TEST_F(PcmFileStreamTest, AiffWithACommentChunkFirstReadsFromItsSoundData) {
    Tool("sox", "-n -r 48000 -c 2 -b 16 x.aiff synth 1 sine 440");
    ASSERT_TRUE(outsidetool::InUsrBin("soxi")) << "soxi is not installed";
    // soxi runs without a change of folder, so it needs the full host path.
    const std::string host = HostOf(File("x.aiff"));
    const int rate = std::stoi(outsidetool::Run("soxi -r '" + host + "'"));
    const int channels = std::stoi(outsidetool::Run("soxi -c '" + host + "'"));
    const int bits = std::stoi(outsidetool::Run("soxi -b '" + host + "'"));
    const std::string file = ReadBytes(File("x.aiff"));
    // Bytes 0 to 11 hold the FORM header, so the first chunk's id is at 12. The check makes sure
    // the file really has a chunk for the parser to step over.
    ASSERT_EQ(file.substr(12, 4), "COMT"); // the chunk sox writes before "COMM"
    auto stream = Open("x.aiff", Stream::eStreamClassAudioAIFF);
    stream->OpenNavigation();
    Stream::StreamInfoEditor& info = stream->GetStreamInfo();
    EXPECT_EQ(info.GetSampleRate(), static_cast<uint32_t>(rate));
    EXPECT_EQ(info.GetNumChannels(), static_cast<uint32_t>(channels));
    EXPECT_EQ(info.GetSampleSize(), static_cast<uint32_t>(bits));
    EXPECT_EQ(info.GetTCFormat(), 0u);
    const std::string samples = DecodeS16be("x.aiff");
    EXPECT_EQ(stream->GetFrameCount(), samples.size() / 320);
    const std::string read = ReadAllUnits(*stream);
    // An empty read would equal an empty prefix and pass the comparison below, so it is ruled out
    // first.
    ASSERT_FALSE(read.empty());
    EXPECT_TRUE(read == samples.substr(0, read.size()));
}

TEST_F(PcmFileStreamTest, HeaderlessPcmTakesItsFormatFromSetAudioFormat) {
    Sine("p.wav", 48000, "-c:a pcm_s16le");
    const std::string samples = DecodeS16be("p.wav");
    // The 100 filler bytes differ from the start of the tone, so a read that ignored the file
    // offset would not match the samples.
    WriteBytes(File("p.pcm"), std::string(100, '\x55') + samples);
    auto stream = Open("p.pcm", Stream::eStreamClassAudioPCM);
    stream->SetAudioFormat(48000, 16, 2, 100, 0, 0.0);
    Stream::StreamInfoEditor& info = stream->GetStreamInfo();
    EXPECT_EQ(info.GetFileOffset(), 100u);
    // 48000 samples x 16 bits x 2 channels = 1536000 bits per second.
    EXPECT_EQ(info.GetBitRate(), 1536000u);
    EXPECT_EQ(info.GetSampleRate(), 48000u);
    EXPECT_EQ(info.GetSampleSize(), 16u);
    const uint32_t frames = static_cast<uint32_t>(samples.size() / 320);
    // A unit holds 80 samples per channel, so 48000 / 80 = 600 units make one second.
    EXPECT_DOUBLE_EQ(info.GetDuration(), frames / 600.0);
    EXPECT_EQ(info.GetAssetModDate(), stream->GetDataModDate());
    const std::string read = ReadAllUnits(*stream);
    ASSERT_EQ(read.size(), frames * 320u);
    EXPECT_TRUE(read == samples.substr(0, read.size()));
}

TEST_F(PcmFileStreamTest, ARateOutsideTheAudioRatesIsRefusedAfterTheChannelsAreWritten) {
    WriteBytes(File("q.pcm"), std::string(6400, '\0'));
    auto stream = Open("q.pcm", Stream::eStreamClassAudioPCM);
    // A valid rate is stored beforehand to show that the refused call leaves it in place, although
    // the channel count has already changed to 1.
    stream->GetStreamInfo().SetSampleRate(48000);
    EXPECT_EQ(PcmRaised([&] { stream->SetAudioFormat(32000, 16, 1, 0, 0, 0.0); }),
              "-19923 Audio files must have a sample rate of 48k");
    EXPECT_EQ(stream->GetStreamInfo().GetNumChannels(), 1u);
    EXPECT_EQ(stream->GetStreamInfo().GetSampleRate(), 48000u);
    // the same through SetFormat of a file stream
    EXPECT_EQ(PcmRaised([&] { stream->SetFormat(22050, 16, 6, 0, 0); }).substr(0, 6), "-19923");
    EXPECT_EQ(stream->GetStreamInfo().GetNumChannels(), 6u);
}

struct PcmRefusal {
    const char* what;
    uint32_t sampleRate;
    uint32_t sampleSize;
    uint32_t channels;
    const char* raised;
};

// A format in StreamInfo that the PCM parser does not take is refused with the setter's code.
TEST_F(PcmFileStreamTest, StoredFormatsThePcmParserRefusesRaiseTheSettersText) {
    WriteBytes(File("r.pcm"), std::string(6400, '\0'));
    // Every row departs from 48000 Hz, 16 bits and 2 channels in one value, so the text raised
    // must name that value. 0x80000000 turns negative as a signed 32-bit number, where a test of
    // the upper limit alone would let it through.
    const PcmRefusal cases[] = {
        {"rate 0", 0, 16, 2, "-12010 error setting sampleRate from pcm stream"},
        {"bits 0", 48000, 0, 2, "-12010 error setting numBits from pcm stream"},
        {"bits 8", 48000, 8, 2, "-12010 error setting numBits from pcm stream"},
        {"no channels", 48000, 16, 0, "-12010 error setting numChannels from pcm stream"},
        {"9 channels", 48000, 16, 9, "-12010 error setting numChannels from pcm stream"},
        {"channels past 31 bits", 48000, 16, 0x80000000u, "-12010 error setting numChannels from pcm stream"},
    };
    uint32_t id = 1;
    for (const PcmRefusal& c : cases) {
        SCOPED_TRACE(c.what);
        auto stream = Open("r.pcm", Stream::eStreamClassAudioPCM, id++);
        Stream::StreamInfoEditor& info = stream->GetStreamInfo();
        // The values go straight into StreamInfo, not through SetAudioFormat, so nothing refuses
        // them until OpenNavigation sets up the parser.
        info.SetSampleRate(c.sampleRate);
        info.SetSampleSize(c.sampleSize);
        info.SetNumChannels(c.channels);
        EXPECT_EQ(PcmRaised([&] { stream->OpenNavigation(); }), c.raised);
    }
}

struct WavRefusal {
    const char* output; // ffmpeg output arguments
    int rate;
    int32_t code;
};

TEST_F(PcmFileStreamTest, WavFilesTheReaderRefusesRaiseItsCodesWhenNavigating) {
    // The first row has a sample format that is accepted at other rates, so its rate is what is
    // refused; the other two keep 48000 Hz and vary the sample format.
    const WavRefusal cases[] = {
        {"-c:a pcm_s16le", 32000, -26203},
        {"-c:a pcm_u8", 48000, -26202},
        {"-c:a pcm_s24le", 48000, -26207}, // ffmpeg writes 24-bit WAV with the extensible tag
    };
    uint32_t id = 1;
    for (const WavRefusal& c : cases) {
        SCOPED_TRACE(c.output);
        const std::string name = "bad" + std::to_string(id) + ".wav";
        Sine(name, c.rate, c.output, "0.1");
        auto stream = Open(name, Stream::eStreamClassAudioWAV, id++);
        try {
            stream->OpenNavigation();
            // ADD_FAILURE lets the remaining rows run, where FAIL would leave the test.
            ADD_FAILURE() << "no error";
        } catch (const KV_X& error) {
            EXPECT_EQ(error.GetError(), c.code);
        }
    }
}

struct SideFileCase {
    const char* what;
    std::string text; // empty: no side file
    uint32_t tcFormat;
};

// UpdateFromSource stores what the parser found; an MPEG audio side file names the time-code mode.
TEST_F(PcmFileStreamTest, MpegAudioSideFileGivesTheTimeCodeModeAndLayerIsStored) {
    Sine("m.mp2", 48000, "-c:a mp2 -b:a 192k", "0.5");
    // The row without a side file must stay first: m.mp2.ts is never deleted, and each later row
    // overwrites it. The 64-byte row starts with the same 15 characters as the PAL row and pads
    // them with 49 spaces, so its length alone makes the difference.
    const SideFileCase cases[] = {
        {"no side file", "", 0},
        {"PAL", "PAL\n00:00:10:00", 6},
        {"29.97 NDF", "29.97 NDF\n01:00:00:00", 19},
        {"64 bytes are no side file", "PAL\n00:00:10:00" + std::string(64 - 15, ' '), 0},
        {"an unknown mode line", "24 fps\n00:00:10:00", 0},
    };
    uint32_t id = 1;
    for (const SideFileCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.text.empty()) WriteBytes(File("m.mp2.ts"), c.text);
        auto stream = Open("m.mp2", Stream::eStreamClassAudioMPEG, id++);
        stream->UpdateFromSource(FileSpec(File("m.mp2")));
        Stream::StreamInfoEditor& info = stream->GetStreamInfo();
        EXPECT_EQ(info.GetTCFormat(), c.tcFormat);
        EXPECT_EQ(static_cast<uint32_t>(info.GetLayer()), 1u); // Layer II
        EXPECT_EQ(info.GetSampleRate(), 48000u);
        EXPECT_EQ(info.GetBitRate(), 192000u);
        EXPECT_EQ(info.GetNumChannels(), 2u);
        // 576-byte frames of 1/41.67 s: the duration of the whole frames in the file
        const uint64_t bytes = ReadBytes(File("m.mp2")).size();
        // A Layer II frame has 1152 samples, which is 0.024 s at 48000 Hz and 576 bytes at 192
        // kbit/s. The integer division leaves out a partial frame at the end, while the stored
        // size counts every byte.
        EXPECT_NEAR(info.GetDuration(), static_cast<double>(bytes / 576) * 0.024, 1e-9);
        EXPECT_EQ(info.GetSize(), bytes);
        EXPECT_DOUBLE_EQ(info.GetStartTime(), 0.0);
    }
}

TEST_F(PcmFileStreamTest, StoringBeforeNavigationIsRefused) {
    WriteBytes(File("s.pcm"), std::string(640, '\0'));
    auto stream = Open("s.pcm", Stream::eStreamClassAudioPCM);
    try {
        // Neither OpenNavigation nor SetAudioFormat has run on this stream, so there is no parsed
        // format to store.
        stream->StoreStreamInfo();
        FAIL() << "no error";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetDomain(), kDomainKV);
        EXPECT_EQ(error.GetError(), 1);
    }
    EXPECT_THROW(stream->SetupInfoFromLowerStream(), KV_X);
}

TEST_F(PcmFileStreamTest, EncoderParamsAreCopiedIntoAnotherStreamFileReplacingWhatItHad) {
    WriteBytes(File("e.pcm"), std::string(640, '\0'));
    auto stream = Open("e.pcm", Stream::eStreamClassAudioPCM);
    Stream::AudioEncParamsEditor& own = stream->GetAudioEncParams();
    own.SetAudioBitRate(224000);
    own.SetAudioChannels(2);
    // The addresses are compared: the general accessor must hand out the same editor object, not a
    // copy with equal content.
    EXPECT_EQ(&stream->GetEncoderParams(), static_cast<EditorBase*>(&own));
    Stream::StreamFileEditor other = summary_.AddStream(7, Stream::eStreamClassAudioPCM, "b", 1.0);
    Stream::AudioEncParamsEditor theirs;
    other.GetAudioEncParams(theirs);
    // This value exists only in the target. It has to be gone after the copy, which tells a
    // replacement from a merge.
    theirs.SetAudioSamplingRate(44100);
    stream->CopyEncoderParams(other);
    other.GetAudioEncParams(theirs);
    EXPECT_TRUE(theirs.HasEqualTree(own));
    EXPECT_EQ(theirs.GetAudioBitRate(), 224000u);
    EXPECT_FALSE(theirs.HasChild("AudioSamplingRate"));
    // copying onto its own record changes nothing
    stream->CopyEncoderParams(stream->GetStreamFile());
    EXPECT_EQ(stream->GetAudioEncParams().GetAudioBitRate(), 224000u);
}

} // namespace
