// The MPEG stream identifier over files made by ffmpeg and written here: program streams, elementary
// streams, late packs, RIFF CDXA files and the video records.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/streams/tests/StreamTestSupport.h"
#include "dvd/transcode/MPEGStreamIdentifier.h"
#include "dvd/transcode/tests/DecodeTestSupport.h"

namespace streamidentifier_test {

using MPEGStreamIdentifier::MPEGStreamParser;
using MPEGStreamIdentifier::VideoStreamInfo;

// Checks what the parser reports about a file: whether it is a program stream, how many audio
// streams it has and one record for each video stream. Real streams come from ffmpeg through Make,
// which fails the test when the tool reports an error; edge cases are built by hand, by padding,
// by wrapping in CD sectors or bit by bit. Parse runs the full parse and also checks that the
// quick static Identify gives the same answer, so each parsed file tests both ways in. Results
// come back through the caller's vector and counter.
class StreamIdentifier : public streamobj::FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        ASSERT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is missing (scripts/packages.txt)";
    }
    // ffmpeg with the inputs and options, writing T:\work\<name>; answers the file's bytes.
    std::string Make(const std::string& name, const std::string& arguments) {
        // Starts as a failure, so a run that sets no status cannot pass for a success.
        int status = -1;
        // ffmpeg gets the path through HostOf while ReadBytes takes the plain File path, both for
        // the same file. Its error output is joined to the standard output, so it appears in the
        // failure message below.
        const std::string errors = outsidetool::Run("ffmpeg -nostdin -v error -y " + arguments +
                                                        " -threads 1 '" + HostOf(File(name)) + "' 2>&1",
                                                    &status);
        EXPECT_EQ(status, 0) << errors;
        return ReadBytes(File(name));
    }
    bool Parse(const std::string& name, std::vector<VideoStreamInfo>& videos, uint16_t& audio) {
        MPEGStreamParser parser;
        parser.ParseFile(FileSpec(File(name)), videos, audio);
        // Identify is static and opens the file by itself, so the comparison is between two
        // separate reads.
        EXPECT_EQ(MPEGStreamParser::Identify(FileSpec(File(name))), parser.IsProgramStream());
        return parser.IsProgramStream();
    }
};

// This is the first input of each command, so "-map 0" picks the picture and the sine inputs are
// counted from 1.
const char* const kVideoSource = "-f lavfi -i testsrc2=size=352x288:rate=25";

TEST_F(StreamIdentifier, Mpeg2ProgramStreamWithTwoAudioStreams) {
    Make("dvd.mpg",
         std::string(kVideoSource) +
             " -f lavfi -i sine=sample_rate=48000 -f lavfi -i sine=frequency=880:sample_rate=48000 "
             "-map 0 -map 1 -map 2 -t 2 -c:v mpeg2video -g 12 -c:a mp2 -f vob");
    std::vector<VideoStreamInfo> videos;
    // A value that cannot be right, so the 2 expected below must have been written by the parser.
    uint16_t audio = 99;
    EXPECT_TRUE(Parse("dvd.mpg", videos, audio));
    EXPECT_EQ(audio, 2);
    // Stops the test here if there is no record, since the lines below index the first one.
    ASSERT_EQ(videos.size(), 1u);
    const VideoStreamInfo& v = videos[0];
    EXPECT_EQ(v.sequenceHeader[0], 352);
    EXPECT_EQ(v.sequenceHeader[1], 288);
    EXPECT_EQ(v.sequenceHeader[3], 3); // 25 Hz
    EXPECT_EQ(v.mpeg1, 0);
    EXPECT_EQ(v.singlePicture, 0);
    EXPECT_EQ(v.sequenceExtension[2], 1); // 4:2:0
    EXPECT_EQ(v.gopWithoutSequenceHeader, 0);
}

TEST_F(StreamIdentifier, ElementaryStreamsLatePacksAndMissingFilesAreNotProgramStreams) {
    Make("video.m2v", std::string(kVideoSource) + " -frames:v 3 -c:v mpeg2video");
    const std::string program =
        Make("p.mpg", std::string(kVideoSource) + " -frames:v 3 -c:v mpeg2video -f vob");
    // The zeros contain no start code, so the first pack is found at the end of the padding. At
    // 1,048,576 bytes it is too late to count; 4096 bytes earlier, at 1,044,480, it is still
    // accepted. The missing file in the table gives false and not an exception.
    WriteBytes(File("late.mpg"), std::string(1048576, '\0') + program);
    WriteBytes(File("early.mpg"), std::string(1048576 - 4096, '\0') + program);
    const struct {
        const char* name;
        bool programStream;
    } rows[] = {
        {"video.m2v", false}, {"late.mpg", false}, {"early.mpg", true}, {"p.mpg", true}, {"none.mpg", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MPEGStreamParser::Identify(FileSpec(File(row.name))), row.programStream);
    }
}

// A RIFF CDXA file of 2352-byte Mode 2 sectors carrying the data 2324 bytes at a time.
std::string CdxaFile(const std::string& data) {
    // Each sector is built as 12 sync bytes, 4 header bytes, 8 subheader bytes, 2324 data bytes
    // and 4 closing bytes, which makes 2352.
    std::string body;
    for (size_t at = 0; at < data.size(); at += 2324) {
        // The length is given because the literal begins with a zero byte; without it the string
        // would be empty.
        std::string sector("\x00\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x00", 12);
        sector += std::string("\x00\x02\x00\x02", 4) + std::string("\x01\x00\x62\x0F\x01\x00\x62\x0F", 8);
        std::string payload = data.substr(at, 2324);
        // The last piece is usually short and is filled up with zeros; otherwise the last sector
        // would be smaller than the 2352 bytes the layout needs.
        payload.resize(2324, '\0');
        body += sector + payload + std::string(4, '\0');
    }
    // Lowest byte first: 2352, which is 0x930, becomes 30 09 00 00.
    auto le32 = [](uint32_t v) {
        return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
    };
    // The RIFF size counts everything after itself: 4 bytes of form type, 24 of the format chunk
    // and 8 of the data chunk's header make 36, plus the sectors. With the first 8 bytes the
    // sectors start at offset 44, on which the cut in the next test relies.
    std::string riff = "RIFF" + le32(uint32_t(36 + body.size())) + "CDXAfmt " + le32(16);
    riff += std::string("\x00\x00\x00\x00\x11\x11\x58\x41\x01\x00\x00\x00\x00\x00\x00\x00", 16);
    riff += "data" + le32(uint32_t(body.size()));
    return riff + body;
}

TEST_F(StreamIdentifier, VcdDatFileIsReadThroughItsSectorPayloads) {
    const std::string mpg =
        Make("vcd.mpg", std::string(kVideoSource) + " -f lavfi -i sine=sample_rate=44100 -map 0 -map 1 -t 1 "
                                                    "-target pal-vcd");
    WriteBytes(File("AVSEQ01.DAT"), CdxaFile(mpg));
    std::vector<VideoStreamInfo> videos;
    uint16_t audio = 0;
    EXPECT_TRUE(Parse("AVSEQ01.DAT", videos, audio));
    EXPECT_EQ(audio, 1);
    ASSERT_EQ(videos.size(), 1u);
    EXPECT_EQ(videos[0].mpeg1, 1);
    EXPECT_EQ(videos[0].sequenceHeader[0], 352);
    EXPECT_EQ(videos[0].sequenceHeader[1], 288);
    // A file cut inside a sector: the whole sectors before the cut are still read.
    WriteBytes(File("SHORT.DAT"), CdxaFile(mpg).substr(0, 44 + 2352 * 3 + 100));
    // The cut file has 44 + 7056 + 100 = 7200 bytes, and its three whole sectors carry 6972 bytes
    // of the stream. The vector still holds the record of the first parse, so a size of 1 also
    // shows that parsing replaces old records instead of adding to them.
    EXPECT_TRUE(Parse("SHORT.DAT", videos, audio));
    ASSERT_EQ(videos.size(), 1u);
    EXPECT_EQ(videos[0].sequenceHeader[0], 352);
}

TEST_F(StreamIdentifier, VideoRecordFlagsFollowPicturesAndGroups) {
    // One sequence header, one group and one picture: the case that must set the single picture
    // flag.
    decodetest::BitWriter single;
    single.Sequence(48, 32);
    single.Gop();
    single.Picture(1, 3);
    decodetest::BitWriter repeated;
    // The last argument leaves this video marked as MPEG-1 in the result, where the one above is
    // not.
    repeated.Sequence(48, 32, false);
    // The sequence header stands before the first group only, so the second group is the one that
    // sets gopWithoutSequenceHeader. Two pictures also keep the single picture flag at 0.
    for (int32_t i = 0; i < 2; ++i) {
        repeated.Gop();
        repeated.StartCode(0x00);
        // A picture header written field by field: 10 bits of temporal reference, 3 bits of
        // picture type with 1 for an intra picture, 16 bits of buffer delay and one closing bit.
        // No picture data follows, as the flags depend on the headers alone.
        repeated.Put(0, 10);
        repeated.Put(1, 3);
        repeated.Put(0xFFFF, 16);
        repeated.Put(0, 1);
    }
    // Both videos get the sequence end code appended, with its length of 4 given because it starts
    // with zero bytes.
    const struct {
        const char* name;
        std::string video;
        uint8_t mpeg1, singlePicture, gopWithoutSequenceHeader;
    } rows[] = {
        {"single.mpg", single.Bytes() + std::string("\x00\x00\x01\xB7", 4), 0, 1, 0},
        {"repeated.mpg", repeated.Bytes() + std::string("\x00\x00\x01\xB7", 4), 1, 0, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WriteBytes(File(row.name), decodetest::OnePacketProgramStream(row.video));
        std::vector<VideoStreamInfo> videos;
        uint16_t audio = 0;
        EXPECT_TRUE(Parse(row.name, videos, audio));
        ASSERT_EQ(videos.size(), 1u);
        EXPECT_EQ(videos[0].sequenceHeader[0], 48);
        EXPECT_EQ(videos[0].mpeg1, row.mpeg1);
        EXPECT_EQ(videos[0].singlePicture, row.singlePicture);
        EXPECT_EQ(videos[0].gopWithoutSequenceHeader, row.gopWithoutSequenceHeader);
    }
}

} // namespace streamidentifier_test
