// Tests of the MPEG video file parser: start-code search at the end of the data, MPEG-1 and MPEG-2
// sequence headers, the display duration of pictures in fields, frame rates above 30 and the outside
// checks against mediainfo and ffprobe on streams made by ffmpeg and mpeg2enc (3:2 pulldown).
#include "dvd/streams/mpeg/MPEGFileParser.h"
#include "dvd/streams/mpeg/SliceParser.h"

#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/streams/mpeg/tests/MpegOutside.h"
#include "dvd/tree/diagnostics/KV_X.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace {

using VfBytes = std::vector<uint8_t>;

// Writes bit fields most significant bit first, as the video syntax lays them out.
class VfBits {
public:
    // Bits go from position n - 1 of the value down to 0, and a new zero byte is appended whenever
    // the previous one is full. Put(1, 4) followed by Put(0x48, 8) gives 0x14 and 0x80, with half
    // of the second byte still free. Returning the object allows chained calls.
    VfBits& Put(uint32_t value, int n) {
        for (int i = n - 1; i >= 0; --i) {
            if (bit_ == 0) bytes_.push_back(0);
            if (value >> i & 1) bytes_.back() |= uint8_t(0x80 >> bit_);
            bit_ = (bit_ + 1) % 8;
        }
        return *this;
    }
    // A last byte that is only partly filled keeps zeros in its unused low bits, so the result is
    // padded to whole bytes.
    VfBytes Done() const { return bytes_; }

private:
    VfBytes bytes_;
    // Position of the next bit in the last byte, counted from the top; 0 means that a new byte has
    // to be started.
    int bit_ = 0;
};

void VfAppend(VfBytes& out, const VfBytes& more) {
    out.insert(out.end(), more.begin(), more.end());
}

// The fixed bytes give 720 by 480, aspect code 2, a bit rate value of 250 and a buffer size value
// of 112. A negative progressiveSequence leaves out the sequence extension, which is what marks a
// stream as MPEG-1. The header takes 12 bytes, and the extension adds a 4-byte start code and 6
// bytes of fields.
VfBytes VfSequence(uint32_t frameRateCode, int progressiveSequence, int frn = 0, int frd = 0) {
    VfBytes out = {0, 0, 1, 0xB3, 0x2D, 0x01, 0xE0, uint8_t(0x20 | frameRateCode), 0x00, 0x3E, 0x83, 0x80};
    if (progressiveSequence < 0) return out; // MPEG-1
    VfAppend(out, {0, 0, 1, 0xB5});
    VfAppend(out, VfBits()
                      .Put(1, 4)
                      .Put(0x48, 8)
                      .Put(uint32_t(progressiveSequence), 1)
                      .Put(1, 2)
                      .Put(0, 4)
                      .Put(1, 12) // bit_rate_extension
                      .Put(1, 1)
                      .Put(0, 8)
                      .Put(0, 1)
                      .Put(uint32_t(frn), 2)
                      .Put(uint32_t(frd), 5)
                      .Done());
    return out;
}

// The temporal reference is fixed at 7. A negative structure leaves out the picture coding
// extension and so makes an MPEG-1 picture; the last three parameters then have no effect.
VfBytes VfPicture(uint32_t type, int structure, int tff, int rff, int pf) {
    VfBytes out = {0, 0, 1, 0x00};
    VfBits header;
    header.Put(7, 10).Put(type, 3).Put(0xFFFF, 16);
    if (type == 2 || type == 3) header.Put(0, 1).Put(7, 3);
    if (type == 3) header.Put(0, 1).Put(7, 3);
    header.Put(0, 1);
    VfAppend(out, header.Done());
    if (structure < 0) return out; // MPEG-1
    VfAppend(out, {0, 0, 1, 0xB5});
    // The 16 one bits set all four motion codes to 15. The pf value is written twice, because the
    // chroma 4:2:0 type bit stands before the progressive frame bit and follows it in 4:2:0 video.
    VfAppend(out, VfBits()
                      .Put(8, 4)
                      .Put(0xFFFF, 16)
                      .Put(0, 2)
                      .Put(uint32_t(structure), 2)
                      .Put(uint32_t(tff), 1)
                      .Put(1, 1)
                      .Put(0, 4)
                      .Put(uint32_t(rff), 1)
                      .Put(uint32_t(pf), 1)
                      .Put(uint32_t(pf), 1)
                      .Put(0, 1)
                      .Done());
    return out;
}

// A start code for the first slice with three filler bytes, seven in all. The tests using it stop
// at the start code, so the filler need not be a decodable slice, but it must not contain another
// start code prefix.
VfBytes VfSlice() {
    return {0, 0, 1, 0x01, 0x12, 0x34, 0x56};
}

TEST(VideoFileParser, ACutStartCodeAtTheEndGivesMinusOne) {
    // The prefix 00 00 01 is complete, but the byte naming the code is cut off, so there is no
    // start code to report.
    MemoryStream s({0xAA, 0x00, 0x00, 0x01});
    CMPEGFileParser parser(&s);
    ASSERT_EQ(parser.GetErrorCode(), 0);
    EXPECT_EQ(parser.PeekStartCode(), kMPEGNoMoreData);
    MemoryStream whole({0x00, 0x00, 0x01, 0xB3});
    CMPEGFileParser atStart(&whole);
    // The first byte of the data is read, not skipped.
    EXPECT_EQ(atStart.PeekStartCode(), kMPEGSequenceHeaderCode);
    EXPECT_EQ(atStart.GetPosition(), 0u);
    // Stepping over the only start code leaves fewer than four bytes: that code is the answer.
    EXPECT_EQ(atStart.FindStartCode(kMPEGPictureCode), kMPEGSequenceHeaderCode);
    MemoryStream tiny({0x00, 0x00});
    CMPEGFileParser tinyParser(&tiny);
    EXPECT_EQ(tinyParser.FindStartCode(kMPEGSequenceHeaderCode), kMPEGHeaderMissing);
}

// One stream is read in order: sequence header at 0, GOP header at 12, picture at 20, then a
// slice. Each parse call has to leave the position on the next start code, so the later checks
// depend on the earlier ones.
TEST(VideoFileParser, MPEG1SequenceHasFlag0AndBitRateValueOnly) {
    VfBytes data = VfSequence(3, -1);
    // The four bytes after the GOP start code hold the time 1:02:03 with picture 4, followed by
    // the closed GOP bit.
    VfAppend(data, {0, 0, 1, 0xB8, 0x04, 0x28, 0x62, 0x40});
    VfAppend(data, VfPicture(1, -1, 0, 0, 0));
    VfAppend(data, VfSlice());
    MemoryStream s(data);
    CMPEGFileParser parser(&s);
    parser.SetVerbosity(0);
    // The flag is 2 until a sequence header has been parsed. It then becomes 0 for this MPEG-1
    // stream, and the header's own mpeg2 field agrees.
    EXPECT_EQ(parser.GetMPEG2Flag(), 2);
    SequenceHeaderInfo seq;
    ASSERT_EQ(parser.ParseSequenceHeader(seq), 0);
    EXPECT_EQ(parser.GetMPEG2Flag(), 0);
    EXPECT_EQ(seq.mpeg2, 0);
    EXPECT_EQ(seq.horizontalSize, 720u);
    EXPECT_EQ(seq.verticalSize, 480u);
    EXPECT_EQ(seq.aspectRatio, 2);
    EXPECT_FLOAT_EQ(seq.frameRate, 25.0f);
    EXPECT_EQ(seq.bitRate, 250u); // bit_rate_value 0x000FA
    // The header stores the buffer size in units of 16384 bits, so the value 112 becomes 1835008.
    EXPECT_EQ(seq.vbvBufferSize, 112u * 16384);
    GOPHeaderInfo gop;
    PictureHeaderInfo early;
    PictureCodingValues earlyValues;
    PictureDisplayOffsets earlyOffsets;
    // The GOP header comes first: no picture here, nothing consumed.
    EXPECT_EQ(parser.ParsePictureHeader(early, earlyValues, earlyOffsets), kMPEGHeaderMissing);
    ASSERT_EQ(parser.ParseGOPHeader(gop), 0);
    EXPECT_EQ(gop.position, 12u);
    EXPECT_EQ(gop.hours, 1);
    EXPECT_EQ(gop.minutes, 2);
    EXPECT_EQ(gop.seconds, 3);
    EXPECT_EQ(gop.pictures, 4);
    EXPECT_EQ(gop.closedGop, 1);
    PictureHeaderInfo picture;
    PictureCodingValues values;
    ASSERT_EQ(parser.ParsePictureHeaderOnly(picture, values), 0);
    EXPECT_EQ(picture.position, 20u);
    EXPECT_EQ(picture.temporalReference, 7);
    EXPECT_EQ(picture.pictureCodingType, 1);
    // Without a coding extension the parser fills in structure 3 and a progressive frame, which
    // makes a full picture of two fields.
    EXPECT_EQ(picture.fields, 2);
    EXPECT_EQ(values.pictureStructure, 3);
    EXPECT_EQ(values.progressiveFrame, 1);
    EXPECT_EQ(values.extensionPresent, 0);
    EXPECT_EQ(parser.PeekStartCode(), kMPEGFirstSliceCode);
    // Another slice than the one there: nothing is walked.
    SliceResult result;
    // The caller names the slice it expects. With 0x102 asked for and 0x101 present, the call
    // reports a missing header, and the next peek still finds the same slice.
    EXPECT_EQ(parser.ParseSlice(0x102, &result, 0), kMPEGHeaderMissing);
    EXPECT_EQ(parser.PeekStartCode(), kMPEGFirstSliceCode);
}

struct VfFieldCase {
    const char* name;
    uint32_t frameRateCode;
    int progressiveSequence;
    int structure, tff, rff, pf;
    int fields; // -1: refused
};

TEST(VideoFileParser, PicturesCountTheirFieldsByTheRules) {
    const std::vector<VfFieldCase> cases = {
        {"interlaced frame", 4, 0, 3, 1, 0, 0, 2},
        {"interlaced, rff and progressive frame", 4, 0, 3, 1, 1, 1, 3},
        {"interlaced, rff without progressive frame", 4, 0, 3, 1, 1, 0, 2},
        {"field picture", 4, 0, 1, 0, 0, 0, 1},
        {"progressive sequence", 1, 1, 3, 0, 0, 1, 2},
        {"progressive, rff, top field first", 1, 1, 3, 1, 1, 1, 6},
        {"progressive, rff, bottom field first", 1, 1, 3, 0, 1, 1, 4},
        {"59.94 frame picture", 7, 1, 3, 0, 0, 1, 1},
        {"50 frame picture", 6, 0, 3, 1, 0, 0, 1},
        {"59.94 field picture", 7, 0, 2, 0, 0, 0, -1},
        {"50 frame with rff", 6, 0, 3, 1, 1, 1, -1},
    };
    for (const VfFieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        VfBytes data = VfSequence(c.frameRateCode, c.progressiveSequence);
        VfAppend(data, VfPicture(2, c.structure, c.tff, c.rff, c.pf));
        // A picture display extension and user data after it.
        VfAppend(data, {0, 0, 1, 0xB2, 0x41, 0x42});
        VfAppend(data, {0, 0, 1, 0xB5});
        VfBits display;
        display.Put(7, 4);
        // Three offset pairs are written for every case, though a picture may use fewer. The
        // checks therefore ask for at least one pair and look at the first, and any rest must be
        // stepped over on the way to the slice.
        for (int i = 0; i < 3; ++i) display.Put(0x0102, 16).Put(1, 1).Put(0x0304, 16).Put(1, 1);
        VfAppend(data, display.Done());
        VfAppend(data, VfSlice());
        MemoryStream s(data);
        CMPEGFileParser parser(&s);
        parser.SetVerbosity(0);
        SequenceHeaderInfo seq;
        ASSERT_EQ(parser.ParseSequenceHeader(seq), 0);
        EXPECT_EQ(seq.mpeg2, 1);
        // The extension's 12 bits sit above the 18 bits of the header's value, so 1 and 250
        // combine to 262144 + 250 = 262394.
        EXPECT_EQ(seq.bitRate, 1u << 18 | 250u);
        PictureHeaderInfo picture;
        PictureCodingValues values;
        PictureDisplayOffsets offsets;
        // The refusal arrives as a std::runtime_error and not as a return code, so callers of
        // ParsePictureHeader need to handle both. Nothing after it is checked for these cases.
        if (c.fields < 0) {
            try {
                parser.ParsePictureHeader(picture, values, offsets);
                ADD_FAILURE() << "no error";
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "Only support 2 field pictures at 50fps and 59.94fps");
            }
            continue;
        }
        ASSERT_EQ(parser.ParsePictureHeader(picture, values, offsets), 0);
        EXPECT_EQ(picture.fields, c.fields);
        EXPECT_EQ(picture.pictureCodingType, 2);
        EXPECT_EQ(values.extensionPresent, 1);
        EXPECT_EQ(values.pictureStructure, c.structure);
        EXPECT_EQ(values.repeatFirstField, c.rff);
        // The motion codes are not returned in the picture structures. The parser leaves them in
        // values reached through MPEGSliceValues, so they belong to the most recently parsed
        // picture.
        EXPECT_EQ(MPEGSliceValues().fCode[1][1], 15);
        EXPECT_EQ(MPEGSliceValues().forwardFCode, 7);
        ASSERT_GE(offsets.count, 1u);
        EXPECT_EQ(offsets.horizontal[0], 0x0102);
        EXPECT_EQ(offsets.vertical[0], 0x0304);
        // Extensions and user data are stepped over: the slice comes next.
        EXPECT_EQ(parser.PeekStartCode(), kMPEGFirstSliceCode);
    }
}

TEST(VideoFileParser, FrameRateExtensionScalesTheRate) {
    // Rate code 3 means 25 frames per second, scaled by (n + 1) / (d + 1). With n = 1 that is 25 *
    // 2 = 50, and with d = 1 it is 25 / 2 = 12.5.
    for (auto [n, d, rate] : {std::tuple{0, 0, 25.0f}, std::tuple{1, 0, 50.0f}, std::tuple{0, 1, 12.5f}}) {
        VfBytes data = VfSequence(3, 1, n, d);
        VfAppend(data, VfSlice());
        MemoryStream s(data);
        CMPEGFileParser parser(&s);
        parser.SetVerbosity(0);
        SequenceHeaderInfo seq;
        SequenceExtensionInfo extension;
        ASSERT_EQ(parser.ReadSequenceInfo(seq, extension), 0);
        EXPECT_FLOAT_EQ(seq.frameRate, rate);
        EXPECT_EQ(extension.frameRateExtensionN, uint32_t(n));
        EXPECT_EQ(extension.progressiveSequence, 1u);
    }
}

TEST(VideoFileParser, AWrongExtensionIdentifierIsAMissingHeader) {
    VfBytes data = VfSequence(4, 0);
    // The sequence header takes 12 bytes and the extension start code 4, so byte 16 is the first
    // of the extension. Its top four bits change from 1 to 2 while the low four stay as they were.
    // The header before it is intact, yet the whole parse is refused.
    data[16] = 0x24; // sequence extension identifier 2
    MemoryStream s(data);
    CMPEGFileParser parser(&s);
    parser.SetVerbosity(0);
    SequenceHeaderInfo seq;
    EXPECT_EQ(parser.ParseSequenceHeader(seq), kMPEGHeaderMissing);
}

// What the progress callback last received and how often it ran. The parser gets a pointer to it
// and hands that back as user.
struct VfProgress {
    uint64_t position = 0, size = 0;
    int calls = 0;
};

int32_t VfReport(uint64_t position, uint64_t size, void* user) {
    auto* progress = static_cast<VfProgress*>(user);
    progress->position = position;
    progress->size = size;
    ++progress->calls;
    // A value other than 0 shows that ReportProgress passes the callback's answer on to its
    // caller.
    return 7;
}

TEST(VideoFileParser, UserDataSearchesSkipsAndProgress) {
    // The layout is two stray bytes, an extension at 2, user data at 7, a slice at 14, 300 filler
    // bytes from 21 and the sequence end code at 321. The total is 325 bytes, and the numbers
    // checked below follow from these positions.
    VfBytes data = {0x11, 0x22};
    VfAppend(data, {0, 0, 1, 0xB5, 0x10, 0, 0, 1, 0xB2, 'A', 'B', 'C'});
    VfAppend(data, VfSlice());
    VfBytes big(300, 0x77);
    VfAppend(data, big);
    VfAppend(data, {0, 0, 1, 0xB7});
    MemoryStream s(data);
    VfProgress progress;
    CMPEGFileParser parser(&s, &VfReport, &progress);
    EXPECT_EQ(parser.GetFileSize(), data.size());
    // Four bytes are read with the first as the most significant, and the position stays at 0.
    EXPECT_EQ(parser.Peek32(), 0x11220000u);
    // The extension code begins two bytes ahead, so a limit of 1 does not reach it and a limit of
    // 10 does. The successful search moves the position onto the code.
    EXPECT_EQ(parser.PeekStartCodeWithin(1), kMPEGHeaderMissing);
    EXPECT_EQ(parser.PeekStartCodeWithin(10), kMPEGExtensionCode);
    EXPECT_EQ(parser.GetPosition(), 2u);
    uint8_t buffer[256] = {};
    bool found = false;
    // The search starts at the extension, so ReadUserData has to pass over it to reach the user
    // data. It copies the three characters and leaves the slice as the next start code.
    ASSERT_EQ(parser.ReadUserData(buffer, found), 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 3), "ABC");
    EXPECT_EQ(parser.PeekStartCode(), kMPEGFirstSliceCode);
    EXPECT_EQ(parser.ReportProgress(), 7);
    EXPECT_EQ(progress.position, parser.GetPosition());
    EXPECT_EQ(progress.size, data.size());
    // A long skip reloads the window and lands on the sequence end code.
    parser.Skip(7 + 300);
    // From 14, skipping 307 bytes leads to 321, which leaves exactly the four bytes of the end
    // code.
    EXPECT_EQ(parser.GetBytesLeft(), 4u);
    // Success is 0 here, not the code found, and the position stays on the code. That is why four
    // more bytes must be skipped to reach the end of the data.
    EXPECT_EQ(parser.FindStartCode(kMPEGSequenceEndCode), 0);
    parser.Skip(4);
    EXPECT_EQ(parser.GetBytesLeft(), 0u);
    EXPECT_EQ(parser.PeekStartCode(), kMPEGNoMoreData);
}

TEST(VideoFileParser, PathsOver1023CharactersAreRefused) {
    // One character more than the longest accepted path. The length has its own error code, while
    // a short path that cannot be opened raises KV_X as well.
    const std::string path(1024, 'a');
    try {
        CMPEGFileParser parser(path.c_str());
        ADD_FAILURE() << "no error";
    } catch (const KV_X& e) {
        EXPECT_EQ(e.GetError(), -19911);
    }
    EXPECT_THROW(CMPEGFileParser("/nonexistent/folder/file.m2v"), KV_X);
}

// ---------------------------------------------------------------------------------------------------
// Outside checks

struct VfUnit {
    std::string kind;
    uint64_t offset = 0;
    // Sequence and GOP units keep -1 here and in codingType. Both lists use the same defaults, so
    // such units compare equal by kind and offset.
    int temporalReference = -1;
    int codingType = -1;
    int fields = 0;
    // The field count is left out, because the mediainfo list never fills it. It is compared with
    // ffprobe in the pulldown test instead.
    bool operator==(const VfUnit& o) const {
        return kind == o.kind && offset == o.offset && temporalReference == o.temporalReference &&
               codingType == o.codingType;
    }
};

// Lets the test framework print readable units when two lists differ.
std::ostream& operator<<(std::ostream& out, const VfUnit& u) {
    return out << u.kind << "@" << u.offset << " tr " << u.temporalReference << " type " << u.codingType;
}

// Walks the file as the navigation pass does.
std::vector<VfUnit> VfWalk(const std::string& path) {
    std::vector<VfUnit> units;
    // The stream is declared before the parser, which works through a pointer to it, so it is
    // destroyed after the parser.
    MemoryStream file(mpegoutside::ReadFile(path));
    CMPEGFileParser parser(&file);
    parser.SetVerbosity(0);
    // A header parser moves past its own unit, and any other code is stepped over by its four
    // bytes. Without that skip the next peek would answer the same code again and the loop would
    // not end. A failed parse ends the walk early, and the shorter list then fails the comparison.
    for (;;) {
        const int32_t code = parser.PeekStartCode();
        if (code < 0) break;
        if (code == kMPEGSequenceHeaderCode) {
            SequenceHeaderInfo seq;
            if (parser.ParseSequenceHeader(seq) != 0) break;
            units.push_back({"sequence_header", seq.position});
        } else if (code == kMPEGGOPCode) {
            GOPHeaderInfo gop;
            if (parser.ParseGOPHeader(gop) != 0) break;
            units.push_back({"group_start", gop.position});
        } else if (code == kMPEGPictureCode) {
            PictureHeaderInfo picture;
            PictureCodingValues values;
            PictureDisplayOffsets offsets;
            if (parser.ParsePictureHeader(picture, values, offsets) != 0) break;
            units.push_back({"picture_start", picture.position, picture.temporalReference,
                             picture.pictureCodingType, picture.fields});
        } else {
            parser.Skip(4);
        }
    }
    return units;
}

std::vector<VfUnit> VfMediainfo(const std::string& path) {
    // The two patterns differ in the spacing after the hexadecimal offset: one blank comes before
    // a unit's name and two before a field of that unit.
    static const std::regex start(R"(^([0-9A-F]{5,}) (sequence_header|group_start|picture_start)\b.*)");
    static const std::regex field(R"(^[0-9A-F]{5,}  (temporal_reference|picture_coding_type): +(\d+) .*)");
    std::vector<VfUnit> units;
    std::istringstream in(mpegoutside::Run("mediainfo --Details=1 '" + path + "'"));
    std::string row;
    while (std::getline(in, row)) {
        std::smatch m;
        // A unit row opens a new entry, with its offset read in base 16. A field row fills in the
        // entry last opened, and only when that is a picture, so a field listed ahead of the first
        // picture is ignored.
        if (std::regex_match(row, m, start)) {
            units.push_back({m[2].str(), std::stoull(m[1].str(), nullptr, 16)});
        } else if (!units.empty() && units.back().kind == "picture_start" &&
                   std::regex_match(row, m, field)) {
            (m[1].str() == "temporal_reference" ? units.back().temporalReference : units.back().codingType) =
                std::stoi(m[2].str());
        }
    }
    return units;
}

class VideoFileOutside : public mpegoutside::Scratch {};

TEST_F(VideoFileOutside, HeadersMatchMediainfoAndFfprobe) {
    // A tool that is not installed fails the test instead of skipping it, so these tests need a
    // machine with every tool named here.
    ASSERT_TRUE(mpegoutside::HaveTool("ffmpeg")) << "ffmpeg is not installed";
    ASSERT_TRUE(mpegoutside::HaveTool("ffprobe")) << "ffprobe is not installed";
    ASSERT_TRUE(mpegoutside::HaveTool("mediainfo")) << "mediainfo is not installed";
    const std::string path = Path("v.m2v");
    mpegoutside::Run(std::string(mpegoutside::Ffmpeg()) +
                     "-f lavfi -i testsrc2=size=720x480:rate=30000/1001 -t 1 -c:v mpeg2video -threads 1 -b:v "
                     "4M -g 15 -bf 2"
                     " -f mpeg2video '" +
                     path + "' 2>&1");
    const std::vector<VfUnit> ours = VfWalk(path);
    const std::vector<VfUnit> listed = VfMediainfo(path);
    // Two empty lists would compare equal, so a minimum length is required first. One second at
    // 29.97 frames gives 30 pictures, and the headers bring the list above that.
    ASSERT_GT(listed.size(), 30u);
    EXPECT_EQ(ours, listed);
    // ffprobe: the same number of pictures of each coding type.
    std::istringstream frames(
        mpegoutside::Run("ffprobe -v error -select_streams v:0 -show_frames -show_entries"
                         " frame=pict_type -of default=nw=1 '" +
                         path + "'"));
    std::string row;
    // Indexed by the picture coding type, 1 for I, 2 for P and 3 for B; entry 0 stays unused.
    int counts[4] = {0, 0, 0, 0};
    while (std::getline(frames, row)) {
        if (row == "pict_type=I") ++counts[1];
        if (row == "pict_type=P") ++counts[2];
        if (row == "pict_type=B") ++counts[3];
    }
    // Sequence and GOP units have type -1 and so do not enter any of the three counts.
    for (int type = 1; type <= 3; ++type) {
        EXPECT_EQ(
            std::count_if(ours.begin(), ours.end(), [&](const VfUnit& u) { return u.codingType == type; }),
            counts[type])
            << "type " << type;
    }
}

// The stream is walked slice by slice, and the number that parse with the expected width is
// compared with the number met. GOP headers are not parsed here but stepped over like any other
// code.
TEST_F(VideoFileOutside, SlicesOfEveryPictureHoldTheirMacroblocks) {
    ASSERT_TRUE(mpegoutside::HaveTool("ffmpeg")) << "ffmpeg is not installed";
    const std::string path = Path("s.m2v");
    mpegoutside::Run(std::string(mpegoutside::Ffmpeg()) +
                     "-f lavfi -i testsrc2=size=720x480:rate=30000/1001 -t 0.5 -c:v mpeg2video -threads 1 "
                     "-b:v 6M -g 15 -bf 2"
                     " -f mpeg2video '" +
                     path + "' 2>&1");
    MemoryStream file(mpegoutside::ReadFile(path));
    CMPEGFileParser parser(&file);
    parser.SetVerbosity(0);
    int pictures = 0, slices = 0, good = 0;
    for (;;) {
        const int32_t code = parser.PeekStartCode();
        if (code < 0) break;
        if (code == kMPEGSequenceHeaderCode) {
            SequenceHeaderInfo seq;
            ASSERT_EQ(parser.ParseSequenceHeader(seq), 0);
        } else if (code == kMPEGPictureCode) {
            PictureHeaderInfo picture;
            PictureCodingValues values;
            PictureDisplayOffsets offsets;
            ASSERT_EQ(parser.ParsePictureHeader(picture, values, offsets), 0);
            ++pictures;
        } else if (code >= kMPEGFirstSliceCode && code <= 0x1AF) {
            // 720 pixels make 45 macroblocks per slice.
            SliceResult result;
            ++slices;
            // ParseSlice answers 0 when the slice is accepted with 45 macroblocks. Failures are
            // counted instead of stopping the loop, so the final comparison shows how many slices
            // were refused.
            good += parser.ParseSlice(code, &result, 45) == 0;
        } else {
            parser.Skip(4);
        }
    }
    EXPECT_EQ(pictures, 15);
    // 480 lines make 30 rows of 16, with one slice per row here, so 15 pictures hold 450 slices.
    EXPECT_EQ(slices, pictures * 30);
    EXPECT_EQ(good, slices);
}

TEST_F(VideoFileOutside, PulldownFieldsMatchFfprobeRepeatPict) {
    ASSERT_TRUE(mpegoutside::HaveTool("ffmpeg")) << "ffmpeg is not installed";
    ASSERT_TRUE(mpegoutside::HaveTool("ffprobe")) << "ffprobe is not installed";
    ASSERT_TRUE(mpegoutside::HaveTool("mpeg2enc")) << "mpeg2enc (mjpegtools) is not installed";
    const std::string path = Path("p.m2v");
    // Half a second (13 pictures, 6 of them of three fields): mpeg2enc codes slowly.
    mpegoutside::Run(std::string(mpegoutside::Ffmpeg()) +
                     "-f lavfi -i testsrc2=size=720x480:rate=24000/1001 -t 0.5 -f yuv4mpegpipe - 2>/dev/null"
                     " | mpeg2enc -v 0 -f 8 -p -o '" +
                     path + "' 2>&1");
    const std::vector<VfUnit> ours = VfWalk(path);
    // ffprobe lists frames and no headers, so the sequence and GOP units are dropped before the
    // two lists are paired by index.
    std::vector<VfUnit> pictures;
    for (const VfUnit& u : ours)
        if (u.kind == "picture_start") pictures.push_back(u);
    ASSERT_GT(pictures.size(), 10u);
    // ffprobe's frames in decoding order (by packet position) with their repeat_pict.
    std::istringstream frames(
        mpegoutside::Run("ffprobe -v error -select_streams v:0 -show_frames -show_entries"
                         " frame=pkt_pos,repeat_pict -of csv=p=0 '" +
                         path + "'"));
    std::vector<std::pair<uint64_t, int>> listed;
    std::string row;
    while (std::getline(frames, row)) {
        unsigned long long pos = 0;
        int repeat = 0;
        // A row without both numbers is passed over. A frame lost this way shows up in the size
        // comparison below.
        if (sscanf(row.c_str(), "%llu,%d", &pos, &repeat) == 2) listed.push_back({pos, repeat});
    }
    // ffprobe prints frames in display order, while the walk meets them in coding order. Sorting
    // the pairs by packet position brings both into the same order.
    std::sort(listed.begin(), listed.end());
    // This has to stop the test on a mismatch, since the loop below uses one index for both lists.
    ASSERT_EQ(listed.size(), pictures.size());
    int threes = 0;
    for (size_t i = 0; i < pictures.size(); ++i) {
        // A repeat_pict of 1 means one extra field, so the picture lasts three; the other pictures
        // are expected to last two.
        EXPECT_EQ(pictures[i].fields, listed[i].second == 1 ? 3 : 2) << "picture " << i;
        threes += pictures[i].fields == 3;
    }
    // Without this check a stream with no repeated fields would pass, as every picture would agree
    // on two.
    EXPECT_GT(threes, 3);
}

} // namespace
