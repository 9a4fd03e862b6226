// Tests of the access-unit index stream: the index text of a GOP line by line, pictures listed
// by temporal reference, user data, what counts in positions, aborted closes, pass-through, and
// an index file that xmllint reads.
#include "encoder/gildane/streams/IndexStream.h"
#include "encoder/gildane/tests/MemoryStream.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "outside/win32/Process.h"

namespace gildane {
namespace {

using testing_services::MemoryStream;
using vivezudadev::bufstream;
using Bytes = std::vector<uint8_t>;

// Small MPEG video chunks are pushed through an indexing stream, and the XML text it leaves in a
// second memory stream is compared with literal expectations. The fixture opens the stream over
// main_ and index_, and its helpers imitate an encoder: Sequence() announces the frame rate,
// Picture() commits the bytes of a picture and then sends the access-unit message that describes
// them. That order matters, because durations come from the rate and positions from the bytes
// already committed. Most expected numbers can be worked out from the chunk lengths and a 27 MHz
// clock. The last three tests do without the fixture: they cover opening with null streams, the
// Base64 helper and a real file on disk.
const Bytes kSequenceAndGop = {0, 0, 1, 0xB3, 0x16, 0, 0xF0, 0x13, 0, 0, 1, 0xB8, 0, 8, 0, 0};
// A slice start code and two payload bytes. The slice marks where the picture header ends: the
// expected HeaderData strings hold the 8 header bytes before it and none of these 6.
const Bytes kSlice = {0, 0, 1, 1, 0x12, 0x34};

// A picture header of temporal reference t and coding type (1 I, 2 P, 3 B).
Bytes PictureHeader(uint32_t t, uint32_t type) {
    // The 10-bit temporal reference straddles two bytes: its upper eight bits fill byte 4 and its
    // lower two the top of byte 5, with the type below them at bits 3 to 5. For t = 1 and type 2,
    // byte 4 is 0 and byte 5 is 0x40 | 0x10 = 0x50, which shows up in the index as "AAABAABQ".
    return {0, 0, 1, 0, uint8_t(t >> 2), uint8_t((t & 3) << 6 | type << 3), 0xFF, 0xF8};
}

// Global because the message callback is a plain function pointer without a context argument.
// Whoever passes KeepIndexMessage clears the list first, so that messages of an earlier test
// aren't counted.
std::vector<std::string> g_indexMessages;
void KeepIndexMessage(const char* text) {
    g_indexMessages.emplace_back(text);
}

class IndexStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_indexMessages.clear();
        stream_ = open_bufstream_write_with_index(main_.Stream(), index_.Stream(), &KeepIndexMessage);
        ASSERT_NE(stream_, nullptr);
    }
    void TearDown() override {
        // The stream writes to main_ and index_ without owning them, so it is destroyed here,
        // while both members still exist. Tests that have already called close() come through here
        // too.
        if (stream_ != nullptr) stream_->destroy(stream_);
    }
    // Writes through reserve and commit, the path whose bytes count in the index's positions and
    // StreamSize; write_bytes is the path that doesn't. An ASSERT failing here leaves this helper
    // but not the calling test.
    void Put(const Bytes& bytes) {
        uint8_t* at = stream_->reserve(stream_, uint32_t(bytes.size()));
        ASSERT_NE(at, nullptr);
        std::memcpy(at, bytes.data(), bytes.size());
        stream_->commit(stream_, uint32_t(bytes.size()));
    }
    // Fills just the two fields the index tests depend on, the rate code at byte 4 and the
    // pulldown at byte 16. In MPEG video, rate code 1 is 23.976 and 3 is 25 frames per second.
    void Sequence(uint32_t rateCode, uint32_t pulldown = 0) {
        uint8_t record[vivezudadev::kSequenceRecordSize] = {};
        record[4] = uint8_t(rateCode);
        record[16] = uint8_t(pulldown);
        stream_->aux_info(stream_, 0, vivezudadev::kAuxSequence, record, sizeof record);
    }
    void Unit(uint32_t bytes, uint16_t flags, int64_t pts) {
        uint8_t record[vivezudadev::kAccessUnitRecordSize] = {};
        // Fields are laid down byte by byte, lowest first, so the record has the same layout on a
        // host of either byte order. A pts of 1080000 (0x107AC0) puts C0 7A 10 in bytes 24 to 26
        // and zeros after them.
        for (int i = 0; i < 4; ++i) record[i] = uint8_t(bytes >> (8 * i));
        record[6] = uint8_t(flags);
        record[7] = uint8_t(flags >> 8);
        // The cast to unsigned keeps the shift well defined for a negative pts as well.
        for (int i = 0; i < 8; ++i) record[24 + i] = uint8_t(uint64_t(pts) >> (8 * i));
        stream_->aux_info(stream_, 0, vivezudadev::kAuxAccessUnit, record, sizeof record);
    }
    // One picture in its own chunk (with the header block first when given) and its message.
    void Picture(const Bytes& header, uint32_t t, uint32_t type, uint16_t flags, int64_t pts) {
        Bytes chunk = header;
        const Bytes picture = PictureHeader(t, type);
        chunk.insert(chunk.end(), picture.begin(), picture.end());
        chunk.insert(chunk.end(), kSlice.begin(), kSlice.end());
        Put(chunk);
        // Sent after the commit, since the message describes bytes that have already passed. Its
        // size takes in the header block: 16 + 8 + 6 = 30 bytes for a first picture, 8 + 6 = 14
        // for one without a block.
        Unit(uint32_t(chunk.size()), flags, pts);
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::string text = index_.Text();
        size_t start = 0;
        // Cuts at newlines and drops the newline itself. Text after the last newline isn't
        // returned, so a comparison of lines can't see an unterminated tail; tests that care about
        // the exact ending compare index_.Text() instead.
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }

    // Both are declared before stream_ and outlive it; they keep what arrives so that it can be
    // read after the close.
    MemoryStream main_;
    MemoryStream index_;
    bufstream* stream_ = nullptr;
};

TEST_F(IndexStreamTest, GopAtTwentyFiveFramesGivesItsUnitLineByLine) {
    Sequence(3);
    // Timestamps go in at 27 MHz and come out at 90 kHz, a division by 300. One frame at 25 per
    // second is 1080000 ticks going in and 3600 coming out, so three frames give the Duration of
    // 10800. The chunks of 30, 14 and 14 bytes give the Size of 58 and the picture offsets 0, 30
    // and 44.
    Picture(kSequenceAndGop, 0, 1, vivezudadev::kUnitSequenceHeader | vivezudadev::kUnitGop, 0);
    Picture({}, 1, 2, 0, 1080000);
    Picture({}, 2, 2, 0, 2160000);
    stream_->close(stream_, 0);
    const std::vector<std::string> expected = {
        "<Stream>",
        " <AccessUnit>",
        "  <UnitType>SEQ</UnitType>",
        "  <Position>0</Position>",
        "  <PTS>0</PTS>",
        "  <Duration>10800</Duration>",
        "  <Size>58</Size>",
        "  <HeaderData>AAABsxYA8BMAAAG4AAgAAA==</HeaderData>",
        "  <PictureData>",
        "   <HeaderData>AAABAAAI//g=</HeaderData>",
        "   <Offset>0</Offset>",
        "  </PictureData>",
        "  <PictureData>",
        "   <HeaderData>AAABAABQ//g=</HeaderData>",
        "   <Offset>30</Offset>",
        "  </PictureData>",
        "  <PictureData>",
        "   <HeaderData>AAABAACQ//g=</HeaderData>",
        "   <Offset>44</Offset>",
        "  </PictureData>",
        " </AccessUnit>",
        " <StreamDuration>10800</StreamDuration>",
        " <StreamSize>58</StreamSize>",
        "</Stream>",
    };
    EXPECT_EQ(Lines(), expected);
    EXPECT_EQ(main_.bytes.size(), 58u);
    // One sequence message and three access-unit messages.
    EXPECT_EQ(main_.aux.size(), 4u) << "every message goes on to the main stream";
}

TEST_F(IndexStreamTest, PicturesAreListedByTemporalReferenceAndUnitsSplitAtGops) {
    Sequence(3);
    // I P B B: coded order 0, 3, 1, 2.
    Picture(kSequenceAndGop, 0, 1, vivezudadev::kUnitSequenceHeader | vivezudadev::kUnitGop, 1080000);
    // The timestamps follow display order while the calls follow coded order, hence 4 frames here,
    // before the 2 and 3 of the B pictures.
    Picture({}, 3, 2, 0, 4 * 1080000);
    Picture({}, 1, 3, 0, 2 * 1080000);
    Picture({}, 2, 3, 0, 3 * 1080000);
    // Skips the 8 bytes of the sequence header and keeps the 8 of the GOP header, so the second
    // unit is typed GOP instead of SEQ.
    const Bytes gopOnly(kSequenceAndGop.begin() + 8, kSequenceAndGop.end());
    Picture(gopOnly, 0, 1, vivezudadev::kUnitGop, 5 * 1080000);
    stream_->close(stream_, 0);
    const std::string text = index_.Text();
    // The sixth byte of a picture header tells these apart: 0x58 is B with reference 1, 0x98 is B
    // with reference 2 and 0xD0 is P with reference 3.
    const size_t p1 = text.find("AAABAABY"), p2 = text.find("AAABAACY"), p3 = text.find("AAABAADQ");
    ASSERT_NE(p1, std::string::npos);
    EXPECT_LT(p1, p2);
    EXPECT_LT(p2, p3) << "the P picture (reference 3) after both B pictures";
    EXPECT_NE(
        text.find("  <UnitType>GOP</UnitType>\n  <Position>72</Position>\n  <PTS>18000</PTS>\n"
                  "  <Duration>3600</Duration>\n  <Size>22</Size>\n  <HeaderData>AAABuAAIAAA=</HeaderData>"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("  <PTS>3600</PTS>\n  <Duration>14400</Duration>"), std::string::npos);
    // Sum of both units: 14400 for four frames and 3600 for one.
    EXPECT_NE(text.find(" <StreamDuration>18000</StreamDuration>"), std::string::npos);
}

TEST_F(IndexStreamTest, FieldFlagAndPulldownLengthenTheUnit) {
    Sequence(1, 2); // film with pulldown: the period of 29.97
    Sequence(3);    // later sequence messages change nothing
    uint8_t picture[vivezudadev::kPictureRecordSize] = {};
    // This flag adds half a frame to the picture. The message goes out before the picture's bytes
    // and its access-unit message, so that it applies to that unit.
    picture[8] = 1;
    stream_->aux_info(stream_, 0, vivezudadev::kAuxPicture, picture, sizeof picture);
    Picture(kSequenceAndGop, 0, 1, vivezudadev::kUnitSequenceHeader | vivezudadev::kUnitGop, 0);
    stream_->close(stream_, 0);
    // 1.5 x 3003 is 4504.5, and the fraction is dropped. Had the second sequence message taken
    // effect, the result would be 1.5 x 3600 = 5400.
    EXPECT_NE(index_.Text().find("<Duration>4504</Duration>"), std::string::npos)
        << index_.Text(); // 1.5 x 3003
}

TEST_F(IndexStreamTest, DirectWritesAndChunksWithoutPicturesCountOnlyWhereTheyShould) {
    const uint8_t raw[5] = {1, 2, 3, 4, 5};
    // These 5 bytes reach the main stream but stay out of StreamSize. The 7 committed next count
    // although they hold no picture, hence 12 bytes in main_ against a size of 7.
    EXPECT_EQ(stream_->write_bytes(stream_, raw, 5), 5u);
    Put({9, 9, 9, 9, 9, 9, 9});
    stream_->close(stream_, 0);
    EXPECT_EQ(main_.bytes.size(), 12u);
    EXPECT_EQ(index_.Text(),
              "<Stream>\n <StreamDuration>0</StreamDuration>\n <StreamSize>7</StreamSize>\n</Stream>\n");
}

TEST_F(IndexStreamTest, AbortedCloseWritesOnlyTheTrailer) {
    Sequence(3);
    Picture(kSequenceAndGop, 0, 1, vivezudadev::kUnitSequenceHeader | vivezudadev::kUnitGop, 0);
    // A nonzero second argument aborts. The unit still being collected is dropped and adds nothing
    // to StreamDuration, but its 30 committed bytes remain in StreamSize.
    stream_->close(stream_, 1);
    EXPECT_EQ(index_.Text(),
              "<Stream>\n <StreamDuration>0</StreamDuration>\n <StreamSize>30</StreamSize>\n</Stream>\n");
    EXPECT_EQ(main_.closes, 0) << "the main stream is its owner's to close";
    EXPECT_EQ(index_.closes, 0);
}

TEST_F(IndexStreamTest, UserDataGoesInAsGivenAndBadRecordsAreIgnored) {
    const std::string data = "<Creator>x</Creator>";
    // The record holds a pointer and a length, not the text, so data must stay alive during the
    // call. The tags come out unescaped, which lets a caller insert its own XML elements.
    vivezudadev::UserDataRecord record{uint32_t(data.size()), reinterpret_cast<const uint8_t*>(data.data())};
    stream_->aux_info(stream_, 0, vivezudadev::kAuxUserData, &record, sizeof record);
    // A size smaller than the record must be ignored even though the pointer is good; otherwise
    // the user data would appear twice.
    stream_->aux_info(stream_, 0, vivezudadev::kAuxUserData, &record, 4);
    stream_->aux_info(stream_, 0, vivezudadev::kAuxAccessUnit, nullptr, 32);
    uint8_t shortRecord[8] = {};
    stream_->aux_info(stream_, 0, vivezudadev::kAuxAccessUnit, shortRecord, sizeof shortRecord);
    // A picture reference of 128 or more is not recorded.
    Sequence(3);
    // The unit's one picture is left out, and the expected text then has no AccessUnit at all and
    // a duration of 0. The bytes still count towards StreamSize.
    Picture(kSequenceAndGop, 200, 1, vivezudadev::kUnitSequenceHeader | vivezudadev::kUnitGop, 0);
    stream_->close(stream_, 0);
    EXPECT_EQ(index_.Text(),
              "<Stream>\n<UserData><Creator>x</Creator></UserData>\n <StreamDuration>0</StreamDuration>\n"
              " <StreamSize>30</StreamSize>\n</Stream>\n");
}

TEST(IndexStreamOpen, NullMainIsRefusedAndNullIndexPassesThrough) {
    g_indexMessages.clear();
    EXPECT_EQ(open_bufstream_write_with_index(nullptr, nullptr, &KeepIndexMessage), nullptr);
    EXPECT_EQ(g_indexMessages, std::vector<std::string>{"No main stream buffer ."});
    MemoryStream main;
    // Without an index the result is still a separate stream object. Commits and split_file reach
    // the main stream, and destroying the wrapper leaves the main stream undestroyed.
    bufstream* stream = open_bufstream_write_with_index(main.Stream(), nullptr, nullptr);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->flags, 0u);
    uint8_t* at = stream->reserve(stream, 4);
    // The explicit length is needed because the literal contains zero bytes, at which a string
    // copy would stop.
    std::memcpy(at, "\0\0\1\0", 4);
    stream->commit(stream, 4);
    EXPECT_EQ(stream->split_file(stream), 0);
    EXPECT_EQ(main.splits, 1);
    stream->destroy(stream);
    EXPECT_EQ(main.bytes.size(), 4u);
    EXPECT_EQ(main.destroys, 0);
}

TEST(IndexStreamBase64, PaddingOfEachRemainder) {
    const uint8_t bytes[] = {0, 0, 1, 0xB3, 0xFF};
    EXPECT_EQ(Base64(bytes, 0), "");
    // Four bytes leave a remainder of one and get two padding signs; five leave two and get one; a
    // multiple of three gets none.
    EXPECT_EQ(Base64(bytes, 4), "AAABsw==");
    EXPECT_EQ(Base64(bytes, 5), "AAABs/8=");
    EXPECT_EQ(Base64(bytes, 3), "AAAB");
}

TEST(IndexStreamFile, XmllintReadsTheIndexFile) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    const fs::path folder = fs::temp_directory_path() / ("gildane-index-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // Removes the folder on scope exit, so it also goes when a failed ASSERT returns early.
    struct Cleanup {
        fs::path path;
        ~Cleanup() { fs::remove_all(path); }
    } cleanup{folder};
    bufstream* file =
        bufstream_open_file(win32::HostPathToDriveC((folder / "movie.xml").string()).c_str(), 4096, nullptr);
    ASSERT_NE(file, nullptr);
    MemoryStream main;
    bufstream* stream = open_bufstream_write_with_index(main.Stream(), file, nullptr);
    ASSERT_NE(stream, nullptr);
    uint8_t sequence[vivezudadev::kSequenceRecordSize] = {0, 0, 0, 0, 3};
    stream->aux_info(stream, 0, vivezudadev::kAuxSequence, sequence, sizeof sequence);
    Bytes chunk = kSequenceAndGop;
    for (const Bytes& part : {PictureHeader(0, 1), kSlice})
        chunk.insert(chunk.end(), part.begin(), part.end());
    std::memcpy(stream->reserve(stream, uint32_t(chunk.size())), chunk.data(), chunk.size());
    stream->commit(stream, uint32_t(chunk.size()));
    // Size 30 in the low byte and the flags in byte 6, the same layout that Unit() writes. The pts
    // stays 0.
    uint8_t unit[vivezudadev::kAccessUnitRecordSize] = {30, 0, 0, 0, 0, 0, 3};
    stream->aux_info(stream, 0, vivezudadev::kAuxAccessUnit, unit, sizeof unit);
    // No close() comes before this, so destroy has to finish the XML itself; without the closing
    // tag xmllint would reject the file. The wrapper goes before the file it writes to, and both
    // go before the command runs.
    stream->destroy(stream);
    file->destroy(file);
    const std::string command = "xmllint --noout '" + (folder / "movie.xml").string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0)
        << "xmllint must be installed (libxml2-utils) and accept the file";
}

} // namespace
} // namespace gildane
