// Tests of the elementary-stream parsers: video units decoded one start code late and the last by Finish,
// header and extension fields from literal bytes, slices never captured, user data cut at the capture
// limit, short units reported; MPEG audio frame lengths by layer, bit rate and sampling frequency, false
// syncs and the headers that end the parsing; all fed whole and in random block sizes.
#include "dvd/streams/mpeg/ElementaryParsers.h"
#include "dvd/streams/mpeg/ProgramStreamParser.h"
#include "dvd/streams/mpeg/tests/MpegOutside.h"
#include "dvd/streams/mpeg/tests/PackWalker.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

// A named namespace keeps the using-directive below out of the other sources of a unity build.
namespace elementary_tests {
namespace {

using namespace MPEGSystemStreamParser;
using EsBytes = std::vector<uint8_t>;
using EsLog = std::vector<std::string>;

// Every field passes through uint64_t, so flags and narrow integers print as plain decimal
// numbers; a 16-bit value with its top bit set, such as 0xFF00, appears as 65280.
std::string EsNum(uint64_t v) {
    return std::to_string(v);
}

// Turns each callback into one line of text. Units and errors share the same log, so comparing it
// with an expected list checks the order of the callbacks as well as their values.
class LoggingVideo : public VideoElementaryParser {
public:
    EsLog log;
    std::unique_ptr<Base> Clone() override { return std::make_unique<LoggingVideo>(*this); }
    // Holds the size of the latest user data unit only, since each OnUserData overwrites it; the
    // log keeps the sizes of all of them.
    uint64_t userDataBits = 0;

protected:
    void Error(int32_t code) override { log.push_back("error " + std::to_string(code)); }
    void OnPictureHeader(const PictureHeader& h) override {
        log.push_back("picture " + EsNum(h.temporalReference) + " " + EsNum(h.pictureCodingType) + " " +
                      EsNum(h.vbvDelay));
    }
    void OnSequenceHeader(const SequenceHeader& h) override {
        log.push_back("sequence " + EsNum(h.horizontalSizeValue) + "x" + EsNum(h.verticalSizeValue) + " a" +
                      EsNum(h.aspectRatioInformation) + " f" + EsNum(h.frameRateCode) + " b" +
                      EsNum(h.bitRateValue) + " v" + EsNum(h.vbvBufferSizeValue) + " c" +
                      EsNum(h.constrainedParametersFlag));
    }
    void OnSequenceExtension(const SequenceExtension& e) override {
        log.push_back("seqext p" + EsNum(e.profileAndLevelIndication) + " s" + EsNum(e.progressiveSequence) +
                      " c" + EsNum(e.chromaFormat) + " b" + EsNum(e.bitRateExtension) + " v" +
                      EsNum(e.vbvBufferSizeExtension) + " l" + EsNum(e.lowDelay) + " n" +
                      EsNum(e.frameRateExtensionN) + " d" + EsNum(e.frameRateExtensionD));
    }
    void OnGOPHeader(const GOPHeader& g) override {
        log.push_back("gop " + EsNum(g.dropFrameFlag) + " " + EsNum(g.timeCodeHours) + ":" +
                      EsNum(g.timeCodeMinutes) + ":" + EsNum(g.timeCodeSeconds) + ":" +
                      EsNum(g.timeCodePictures) + " c" + EsNum(g.closedGop) + " b" + EsNum(g.brokenLink));
    }
    void OnPictureCodingExtension(const PictureCodingExtension& e) override {
        // The four f codes are written without separators, first index outermost, so codes 1, 2, 3
        // and 4 read as f1234.
        log.push_back("coding f" + EsNum(e.fCode[0][0]) + EsNum(e.fCode[0][1]) + EsNum(e.fCode[1][0]) +
                      EsNum(e.fCode[1][1]) + " dc" + EsNum(e.intraDcPrecision) + " s" +
                      EsNum(e.pictureStructure) + " tff" + EsNum(e.topFieldFirst) + " q" +
                      EsNum(e.qScaleType) + " rff" + EsNum(e.repeatFirstField) + " pf" +
                      EsNum(e.progressiveFrame));
    }
    void OnCopyrightExtension(const CopyrightExtension& e) override {
        log.push_back("copyright " + EsNum(e.copyrightFlag) + " " + EsNum(e.copyrightIdentifier) + " " +
                      EsNum(e.originalOrCopy) + " " + EsNum(e.copyrightNumber1) + " " +
                      EsNum(e.copyrightNumber2) + " " + EsNum(e.copyrightNumber3));
    }
    void OnPictureDisplayExtension(const PictureDisplayExtension& e) override {
        std::string text = "display " + EsNum(e.count);
        // Only the first count entries are printed, so the expected text fixes both the number of
        // offsets decoded and their values.
        for (uint32_t i = 0; i < e.count; ++i)
            text +=
                " " + EsNum(e.frameCentreHorizontalOffset[i]) + "/" + EsNum(e.frameCentreVerticalOffset[i]);
        log.push_back(text);
    }
    void OnSequenceEnd() override { log.push_back("end"); }
    void OnUserData(BitExtractor& bits) override {
        userDataBits = bits.Available();
        log.push_back("user " + EsNum(bits.Available() / 8));
    }
};

void EsAppend(EsBytes& out, std::initializer_list<int> bytes) {
    for (int b : bytes) out.push_back(uint8_t(b));
}

// A fresh parser is made for each run, so no state passes from one block split to the next. The
// position check finds bytes that were lost or counted twice. Feed also ends the parser: the
// expected logs contain units that no later start code closes.
EsLog EsRunVideo(const EsBytes& data, const std::vector<size_t>& blocks) {
    LoggingVideo parser;
    pushtest::Feed(parser, data.data(), blocks);
    EXPECT_EQ(parser.GetPosition(), data.size());
    return parser.log;
}

// The log from one single block is the reference, and the other splits must give the same one.
// Blocks of one byte put a boundary inside every start code and every field, which the random
// splits only do by chance.
EsLog EsRunVideoEverySplit(const EsBytes& data) {
    const EsLog whole = EsRunVideo(data, {data.size()});
    for (uint32_t seed : {4u, 5u})
        EXPECT_EQ(EsRunVideo(data, pushtest::RandomBlocks(data.size(), seed, 30)), whole);
    EXPECT_EQ(EsRunVideo(data, std::vector<size_t>(data.size(), 1)), whole);
    // The reference log goes back to the caller, which compares it with literal text; agreement
    // between the splits alone would not show that the values are right.
    return whole;
}

// Sequence header 720x480, aspect 2, frame rate code 4, bit_rate_value 262143, vbv 112; sequence
// extension profile 0x48, 4:2:0, bit_rate_extension 5, vbv extension 3, low delay, n 1, d 2; GOP
// 01:02:03:04 closed; picture 5, I, vbv_delay 0xFFFF; picture coding extension f_codes 1 2 3 4.
EsBytes EsHeaders() {
    EsBytes data;
    // 0x2D0 is 720 and 0x1E0 is 480; 0x24 holds aspect 2 and rate code 4. The 18 one bits after
    // them are the bit rate, then come a marker bit and the ten bits 0001110000, which are 112.
    EsAppend(data, {0, 0, 1, 0xB3, 0x2D, 0x01, 0xE0, 0x24, 0xFF, 0xFF, 0xE3, 0x80});
    // The first four bits are the extension's id, 1, so the profile byte 0x48 straddles 0x14 and
    // 0x82. The last byte, 0xA2, is 1 01 00010: low delay, n 1 and d 2.
    EsAppend(data, {0, 0, 1, 0xB5, 0x14, 0x82, 0x00, 0x0B, 0x03, 0xA2});
    // Split by fields this is 0, 00001, 000010, a marker, 000011, 000100, closed 1 and broken 0,
    // which gives 1:2:3:4.
    EsAppend(data, {0, 0, 1, 0xB8, 0x04, 0x28, 0x62, 0x40});
    // The ten bits 0000000101 are temporal reference 5 and the next three, 001, are type I; the 16
    // one bits after them are the vbv_delay, and three zero bits fill the byte.
    EsAppend(data, {0, 0, 1, 0x00, 0x01, 0x4F, 0xFF, 0xF8});
    // After id 8 come the f codes as nibbles 1 2 3 4. The nibble 0xB is 10 11, precision 2 and
    // structure 3, and 0x92 sets top field first, the quantiser scale type and repeat first field.
    EsAppend(data, {0, 0, 1, 0xB5, 0x81, 0x23, 0x4B, 0x92, 0x00});
    return data;
}

TEST(ElementaryVideo, HeadersAndExtensionsAreDecodedInOrderFromLiteralBytes) {
    EsBytes data = EsHeaders();
    EsAppend(data, {0, 0, 1, 0xB5, 0x48, 0x3C, 0x04, 0x48, 0xD1, 0x75, 0x5E, 0x6F, 0x40, 0x00, 0x09});
    // Picture display extension, id 7. Each pair of offsets takes 34 bits, two 16-bit values with
    // a marker after each, so 4 + 2 * 34 = 72 bits fill the nine bytes exactly and the count is 2.
    EsAppend(data, {0, 0, 1, 0xB5, 0x70, 0x10, 0x0F, 0xF8, 0x04, 0x00, 0x0A, 0x00, 0x07});
    EsAppend(data, {0, 0, 1, 0xB7});
    EXPECT_EQ(EsRunVideoEverySplit(data),
              (EsLog{"sequence 720x480 a2 f4 b262143 v112 c0", "seqext p72 s0 c1 b5 v3 l1 n1 d2",
                     "gop 0 1:2:3:4 c1 b0", "picture 5 1 65535", "coding f1234 dc2 s3 tff1 q1 rff1 pf0",
                     "copyright 1 7 1 74565 2800862 9", "display 2 256/65280 2/3", "end"}));
}

// The stream is offered in three pieces of 22, 5 and 20 bytes, and the log is checked after each
// to see which units have been decoded so far.
TEST(ElementaryVideo, AUnitIsDecodedWhenTheNextStartCodeArrivesAndTheLastByFinish) {
    const EsBytes data = EsHeaders();
    LoggingVideo parser;
    // Everything up to the GOP header's start code: the sequence header and its extension are open.
    const size_t gop = 22;
    // Here the test calls Consume itself, so it must raise bytesOffered by the size of each piece
    // first. The three additions make up the 47 bytes that the position is compared with at the
    // end.
    parser.bytesOffered += gop;
    parser.Consume(data.data(), data.data() + gop);
    // The extension's start code lies within these 22 bytes and has closed the sequence header.
    // The extension is complete too, but nothing after it has shown that yet, so it is missing
    // from the log.
    EXPECT_EQ(parser.log, (EsLog{"sequence 720x480 a2 f4 b262143 v112 c0"}));
    // The GOP start code and the byte after it: the extension is decoded.
    parser.bytesOffered += 5;
    parser.Consume(data.data() + gop, data.data() + gop + 5);
    EXPECT_EQ(parser.log.size(), 2u);
    parser.bytesOffered += data.size() - gop - 5;
    parser.Consume(data.data() + gop + 5, data.data() + data.size());
    // The picture's start code closes the GOP header and the coding extension's start code closes
    // the picture, which makes four lines. The coding extension itself stays open until EndOnce.
    EXPECT_EQ(parser.log.size(), 4u);
    parser.EndOnce();
    EXPECT_EQ(parser.log.back(), "coding f1234 dc2 s3 tff1 q1 rff1 pf0");
    EXPECT_EQ(parser.GetPosition(), data.size());
}

TEST(ElementaryVideo, SlicesAreNeverCapturedAndUserDataIsCutAtTheLimit) {
    EsBytes data = {0, 0, 1, 0x00, 0x01, 0x4F, 0xFF, 0xF8};
    // A slice of 5000 bytes with no start code in it: the picture's unit ends at the slice.
    EsAppend(data, {0, 0, 1, 0x01});
    // Setting the top bit keeps every byte from 0x80 to 0xFF. With no zero byte among them, the
    // slice can't contain a start code by accident.
    for (int i = 0; i < 5000; ++i) data.push_back(uint8_t(0x80 | (i & 0x7F)));
    EsAppend(data, {0, 0, 1, 0xB2});
    for (int i = 0; i < 3000; ++i) data.push_back(0x55);
    EsAppend(data, {0, 0, 1, 0xB2, 0x41, 0x42});
    LoggingVideo parser;
    pushtest::Feed(parser, data.data(), pushtest::RandomBlocks(data.size(), 9, 700));
    // The 3000 bytes of user data come out as 2044, which with the four bytes of the start code
    // makes 2048. The second unit reports its own 2 bytes, so the cut doesn't carry over to the
    // next unit, and the slice leaves no line at all.
    EXPECT_EQ(parser.log, (EsLog{"picture 5 1 65535", "user 2044", "user 2"}));
    EXPECT_LE(parser.GetHeader().size(), StateMachineBase::kHeaderLimit);
}

TEST(ElementaryVideo, ShortUnitsAreReportedAndUnknownExtensionsIgnored) {
    EsBytes data;
    // A picture start code with nothing after it, then one with two bytes: both too short.
    EsAppend(data, {0, 0, 1, 0x00});
    EsAppend(data, {0, 0, 1, 0x00, 0x12, 0x34});
    // Extensions 6 and 11 and an extension start code alone: no error.
    EsAppend(data, {0, 0, 1, 0xB5, 0x60, 0xFF});
    EsAppend(data, {0, 0, 1, 0xB5, 0xB0, 0xFF});
    EsAppend(data, {0, 0, 1, 0xB5});
    // A GOP header cut by the end of the stream.
    EsAppend(data, {0, 0, 1, 0xB8, 0x04});
    // The three errors are the two short pictures and the GOP header. The GOP header is the last
    // unit, so it is found to be short only when the parser is ended.
    EXPECT_EQ(EsRunVideoEverySplit(data), (EsLog{"error -20400", "error -20400", "error -20400"}));
}

// ---------------------------------------------------------------------------------------------------
// Audio

class LoggingAudio : public AudioElementaryParser {
public:
    std::vector<AudioFrame> frames;
    // Errors are only counted, as the audio tests expect none: junk, partial headers and reserved
    // values must all pass without one.
    int errors = 0;
    std::unique_ptr<Base> Clone() override { return std::make_unique<LoggingAudio>(*this); }

protected:
    void OnFrame(const AudioFrame& frame) override { frames.push_back(frame); }
    void Error(int32_t) override { ++errors; }
};

// One header with the values to be read from it. The length is that of the whole frame, including
// the four header bytes, and it is rounded down to whole bytes or, in Layer I, to four-byte slots.
struct EsAudioCase {
    const char* name;
    EsBytes header;
    uint32_t length;
    uint32_t bitRate;
    uint32_t sampleRate;
    uint32_t channels;
};

TEST(ElementaryAudio, FrameLengthsFollowLayerBitRateAndSamplingFrequency) {
    const std::vector<EsAudioCase> cases = {
        {"Layer II 192k 48 kHz", {0xFF, 0xFD, 0xA4, 0x04}, 576, 192000, 48000, 2},
        {"Layer II 192k 44.1 kHz", {0xFF, 0xFD, 0xA0, 0x04}, 626, 192000, 44100, 2},
        {"Layer II 192k 44.1 kHz padded", {0xFF, 0xFD, 0xA2, 0x04}, 627, 192000, 44100, 2},
        {"Layer I 384k 32 kHz", {0xFF, 0xFF, 0xC8, 0xC4}, 576, 384000, 32000, 1},
        {"Layer I 384k 32 kHz padded", {0xFF, 0xFF, 0xCA, 0xC4}, 580, 384000, 32000, 1},
        {"Layer III 128k 44.1 kHz with CRC", {0xFF, 0xFA, 0x90, 0x44}, 417, 128000, 44100, 2},
    };
    for (const EsAudioCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Junk, a lone 0xFF with three bytes after it, two frames, a partial third header.
        EsBytes data = {0x12, 0x00, 0xFF, 0x12, 0x34, 0x56};
        for (int f = 0; f < 2; ++f) {
            data.insert(data.end(), c.header.begin(), c.header.end());
            // The header is already in place, so length - 4 zeros complete the frame. Zeros can't
            // be taken for a sync, so a wrong length would show up as a missing or misplaced
            // second frame.
            data.resize(data.size() + c.length - 4, 0x00);
        }
        // Two bytes of a header are too few to report a frame from, and ending the stream inside
        // them must not count as an error either.
        EsAppend(data, {0xFF, 0xFD});
        // Seed 0 stands for the whole stream in one block; the other seeds pick random block
        // sizes.
        for (uint32_t seed : {0u, 1u, 2u}) {
            LoggingAudio parser;
            pushtest::Feed(parser, data.data(),
                           seed == 0 ? std::vector<size_t>{data.size()}
                                     : pushtest::RandomBlocks(data.size(), seed, 100));
            // This one must be an ASSERT, because the loop below indexes the first two frames.
            ASSERT_EQ(parser.frames.size(), 2u);
            EXPECT_EQ(parser.errors, 0);
            for (size_t f = 0; f < 2; ++f) {
                EXPECT_EQ(parser.frames[f].frameLength, c.length);
                // The first frame starts after the six junk bytes and the second one frame length
                // later: with length 576 they are at 6 and 582.
                EXPECT_EQ(parser.frames[f].framePosition, 6 + f * c.length);
                EXPECT_EQ(parser.frames[f].bitRate, c.bitRate);
                EXPECT_EQ(parser.frames[f].sampleRate, c.sampleRate);
                EXPECT_EQ(parser.frames[f].channelCount, c.channels);
            }
        }
    }
}

TEST(ElementaryAudio, ReservedFieldsAndFreeFormatEndTheParsingWithoutError) {
    const std::vector<EsBytes> stoppers = {
        {0xFF, 0xFD, 0xAC, 0x04}, // sampling_frequency 3
        {0xFF, 0xF9, 0xA4, 0x04}, // layer 0
        {0xFF, 0xFD, 0x04, 0x04}, // free format
        {0xFF, 0xFD, 0xF4, 0x04}, // bitrate_index 15
    };
    // A good frame of 576 bytes comes first, then the stopper, 600 zeros and another complete good
    // frame at offset 1180. The last frame would be reported if the parser looked for a sync
    // again, so a count of one shows that parsing ended at the stopper.
    for (const EsBytes& stopper : stoppers) {
        EsBytes data = {0xFF, 0xFD, 0xA4, 0x04};
        data.resize(576, 0);
        data.insert(data.end(), stopper.begin(), stopper.end());
        data.resize(data.size() + 600, 0);
        EsAppend(data, {0xFF, 0xFD, 0xA4, 0x04});
        data.resize(data.size() + 572, 0);
        LoggingAudio parser;
        pushtest::Feed(parser, data.data(), pushtest::RandomBlocks(data.size(), 3, 64));
        EXPECT_EQ(parser.frames.size(), 1u);
        EXPECT_EQ(parser.errors, 0);
        // Although no more frames are reported, the rest of the data must still be consumed and
        // counted.
        EXPECT_EQ(parser.GetPosition(), data.size());
    }
}

// ---------------------------------------------------------------------------------------------------
// Outside checks

class ElementaryOutside : public mpegoutside::Scratch {};

TEST_F(ElementaryOutside, AudioFramesMatchFfprobePackets) {
    ASSERT_TRUE(mpegoutside::HaveTool("ffmpeg")) << "ffmpeg is not installed";
    ASSERT_TRUE(mpegoutside::HaveTool("ffprobe")) << "ffprobe is not installed";
    // At 48000 Hz every frame has 576 bytes. At 44100 Hz the exact length is 626.9, so lengths of
    // 626 and 627 alternate as padding requires and the positions depend on each padding bit.
    for (const char* rate : {"44100", "48000"}) {
        SCOPED_TRACE(rate);
        const std::string path = Path(std::string("a") + rate + ".mp2");
        mpegoutside::Run(std::string(mpegoutside::Ffmpeg()) + "-f lavfi -i sine=frequency=440:sample_rate=" +
                         rate + " -t 3 -c:a mp2 -b:a 192k '" + path + "' 2>&1");
        const EsBytes data = mpegoutside::ReadFile(path);
        ASSERT_GT(data.size(), 10000u);
        std::istringstream listing(
            mpegoutside::Run("ffprobe -v error -show_packets -show_entries packet=pos,size"
                             " -of csv=p=0 '" +
                             path + "'"));
        std::vector<std::pair<uint64_t, uint32_t>> expected;
        std::string row;
        while (std::getline(listing, row)) {
            unsigned long size = 0, pos = 0;
            // The size is read first although pos was asked for first: ffprobe prints fields in
            // its own order. Rows that don't hold two numbers are skipped.
            if (sscanf(row.c_str(), "%lu,%lu", &size, &pos) == 2) expected.push_back({pos, uint32_t(size)});
        }
        // Three seconds at 1152 samples a frame give well over 100 frames; the limit stops an
        // empty or broken listing from matching an empty result.
        ASSERT_GT(expected.size(), 50u);
        LoggingAudio parser;
        pushtest::Feed(parser, data.data(), pushtest::RandomBlocks(data.size(), 5, 5000));
        ASSERT_EQ(parser.frames.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(parser.frames[i].framePosition, expected[i].first) << i;
            EXPECT_EQ(parser.frames[i].frameLength, expected[i].second) << i;
        }
        EXPECT_EQ(parser.errors, 0);
    }
}

// Counts the pictures of each coding type.
class CountingVideo : public VideoElementaryParser {
public:
    std::map<uint32_t, int> types;
    int sequences = 0, gops = 0, errors = 0;
    std::unique_ptr<Base> Clone() override { return std::make_unique<CountingVideo>(*this); }

protected:
    // A key comes into being only when its type occurs. The test compares whole maps, so a type
    // that ffprobe doesn't list would make them differ.
    void OnPictureHeader(const PictureHeader& h) override { ++types[h.pictureCodingType]; }
    void OnSequenceHeader(const SequenceHeader&) override { ++sequences; }
    void OnGOPHeader(const GOPHeader&) override { ++gops; }
    void Error(int32_t) override { ++errors; }
};

// The video of a program stream through a PES parser that hands its payload to the video parser.
class VideoPES : public PESParser {
public:
    CountingVideo video;
    VideoPES() : PESParser(0xE0) {}
    std::unique_ptr<Base> Clone() override { return nullptr; }
    void Finish() override {
        PESParser::Finish();
        // The last video unit has no start code after it and is decoded only here; without this
        // call its picture or extension would be lost.
        video.EndOnce();
    }

protected:
    const uint8_t* Payload(const uint8_t* first, const uint8_t*) override {
        // The rest of the current packet, from the present position to its end, goes to the video
        // parser. Returning first unchanged claims no payload byte for this class.
        Capture(&video, int64_t(PacketEnd() - GetPosition()));
        return first;
    }
};

class VideoProgramStream : public ProgramStreamParser {
public:
    // Doesn't own the parser: CreateStreamParser hands ownership to its caller. The pointer can be
    // used only while the program stream parser still holds that object, and it stays null if no
    // packet with id 0xE0 arrives.
    VideoPES* pes = nullptr;
    std::unique_ptr<Base> Clone() override { return nullptr; }

protected:
    std::unique_ptr<Base> CreateStreamParser(uint8_t id) override {
        if (id != 0xE0) return nullptr;
        auto p = std::make_unique<VideoPES>();
        pes = p.get();
        return p;
    }
};

TEST_F(ElementaryOutside, VideoPicturesOfAProgramStreamMatchFfprobeFrames) {
    ASSERT_TRUE(mpegoutside::HaveTool("ffmpeg")) << "ffmpeg is not installed";
    ASSERT_TRUE(mpegoutside::HaveTool("ffprobe")) << "ffprobe is not installed";
    const std::string path = Path("ps.mpg");
    mpegoutside::Run(std::string(mpegoutside::Ffmpeg()) +
                     "-f lavfi -i testsrc2=size=720x480:rate=30000/1001 -t 2 -c:v mpeg2video -threads 1 -b:v "
                     "4M -g 15 -bf 2 -f "
                     "dvd '" +
                     path + "' 2>&1");
    const EsBytes data = mpegoutside::ReadFile(path);
    ASSERT_GT(data.size(), 100000u);
    std::map<uint32_t, int> expected;
    std::istringstream listing(
        mpegoutside::Run("ffprobe -v error -select_streams v:0 -show_frames -show_entries frame=pict_type"
                         " -of default=nw=1 '" +
                         path + "'"));
    std::string row;
    while (std::getline(listing, row)) {
        // The keys are the picture_coding_type values of the MPEG header, 1 for I, 2 for P and 3
        // for B, so this map can be compared directly with the parser's.
        if (row == "pict_type=I") ++expected[1];
        if (row == "pict_type=P") ++expected[2];
        if (row == "pict_type=B") ++expected[3];
    }
    ASSERT_GT(expected[1], 1);
    VideoProgramStream parser;
    pushtest::Feed(parser, data.data(), pushtest::RandomBlocks(data.size(), 8, 4000));
    ASSERT_NE(parser.pes, nullptr);
    EXPECT_EQ(parser.pes->video.types, expected);
    EXPECT_EQ(parser.pes->video.gops, expected[1]);
    EXPECT_GE(parser.pes->video.sequences, 1);
    EXPECT_EQ(parser.pes->video.errors, 0);
}

} // namespace
} // namespace elementary_tests
