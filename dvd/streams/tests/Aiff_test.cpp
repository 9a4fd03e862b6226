// Tests of the AIFF header reader: files made by sox (a comment chunk before "COMM") and ffmpeg agree
// with soxi, the data offset follows the "SSND" chunk, and damaged headers are refused.
#include "dvd/streams/mpeg/AiffInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "dvd/files/api/fsapi/tests/WinBackEndTest.h"
#include "dvd/files/tests/TestSupport.h"
#include "dvd/streams/tests/WavTestTools.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

using wavtest::ReadBytes;
using wavtest::WriteBytes;

// Checks ReadAIFFInfo in two ways: on files written by outside tools, with soxi and a plain byte
// search as the reference, and on small files assembled here byte by byte, where the expected
// offset or error text is known beforehand. AiffDrive writes the files into the host folder, and
// the reader opens them through drive T:. AiffBigAt reads the big-endian 32-bit fields and needs
// four bytes present from `at` on.
uint32_t AiffBigAt(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
           bytes[at + 3];
}

// Drive T: on a temporary folder; the tools write into it.
class AiffDrive : public wintest::WinBackEnd {
protected:
    // An ASSERT needs a void function and leaves only that function, so after a failure here the
    // calling test still runs on.
    void Make(const char* tool, const std::string& arguments) const {
        ASSERT_TRUE(outsidetool::InUsrBin(tool)) << tool << " is not installed";
        int status = 0;
        // The tool runs inside the drive's folder, which lets the arguments name the output file
        // without a path. Its own output is dropped; only the exit status counts.
        outsidetool::Run("cd '" + Host().string() + "' && " + tool + " " + arguments + " >/dev/null 2>&1",
                         &status);
        ASSERT_EQ(status, 0) << tool << " " << arguments;
    }
    // Line ends and blanks are cut from soxi's answer so that it can equal the plain digits of
    // std::to_string.
    std::string Soxi(const char* option, const char* name) const {
        std::string out =
            outsidetool::Run(std::string("soxi ") + option + " '" + (Host() / name).string() + "'");
        while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
        return out;
    }
};

TEST_F(AiffDrive, HeaderValuesEqualSoxisAndTheDataFollowsSsnd) {
    struct Case {
        const char* name;
        const char* tool;
        const char* make;
        const char* firstChunk;
    };
    // Between them the cases vary the writing tool, sample rate, channel count and sample size. A
    // null firstChunk skips the check on which chunk comes first.
    const Case cases[] = {
        {"sox.aiff", "sox", "-n -r 48000 -c 2 -b 16 sox.aiff synth 0.5 sine 440", "COMT"},
        {"sox24.aiff", "sox", "-n -r 44100 -c 1 -b 24 sox24.aiff synth 0.3 sine 1000", "COMT"},
        {"ff.aiff", "ffmpeg",
         "-v error -y -f lavfi -i sine=frequency=440:sample_rate=48000 -t 0.5 -ac 2 -c:a pcm_s16be -f aiff "
         "ff.aiff",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(c.tool, c.make);
        ASSERT_TRUE(outsidetool::InUsrBin("soxi"));
        const std::vector<uint8_t> bytes = ReadBytes(Host() / c.name);
        if (c.firstChunk) {
            // The first chunk's id sits at byte 12, after the 8-byte FORM header and the 4-byte
            // form type.
            EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), c.firstChunk);
        }
        // Where the samples begin, found by a plain search for the sound chunk: after its 8-byte
        // header and its offset and block-size fields, plus the offset.
        size_t ssnd = 12;
        // Stepping byte by byte, not by chunk sizes, keeps the expected place independent of the
        // chunk walking under test. The bound of 16 leaves room for the header and both fields
        // that are read next.
        while (ssnd + 16 <= bytes.size() && std::string(bytes.begin() + std::ptrdiff_t(ssnd),
                                                        bytes.begin() + std::ptrdiff_t(ssnd + 4)) != "SSND")
            ++ssnd;
        ASSERT_LE(ssnd + 16, bytes.size());

        const AIFFInfo info = ReadAIFFInfo(std::string("T:\\") + c.name);
        // The offset field lies right after the 8-byte chunk header. A sound chunk at 100 with
        // offset 0 puts the samples at 116.
        EXPECT_EQ(info.dataOffset, int64_t(ssnd + 16 + AiffBigAt(bytes, ssnd + 8)));
        EXPECT_EQ(std::to_string(info.channels), Soxi("-c", c.name));
        EXPECT_EQ(std::to_string(int64_t(info.sampleRate)), Soxi("-r", c.name));
        // The comparison above drops any fraction of the rate, so this line makes sure there was
        // none.
        EXPECT_EQ(info.sampleRate, std::floor(info.sampleRate));
        EXPECT_EQ(std::to_string(info.sampleSize), Soxi("-b", c.name));
        EXPECT_EQ(std::to_string(info.sampleFrames), Soxi("-s", c.name));
        // The samples must fill the file exactly to its end: half a second at 48000 Hz is 24000
        // frames x 2 channels x 2 bytes = 96000 bytes. This holds only while the sound chunk is
        // the last one and needs no pad byte.
        EXPECT_EQ(int64_t(bytes.size()) - info.dataOffset,
                  int64_t(info.sampleFrames) * info.channels * (info.sampleSize / 8));

        int64_t offset = 0;
        double rate = 0;
        uint16_t bits = 0;
        uint16_t channels = 0;
        // The overload with separate results has to agree with the structure for the same file.
        ReadAIFFInfo(std::string("T:\\") + c.name, offset, rate, bits, channels);
        EXPECT_EQ(offset, info.dataOffset);
        EXPECT_EQ(rate, info.sampleRate);
        EXPECT_EQ(bits, info.sampleSize);
        EXPECT_EQ(channels, info.channels);
    }
}

// A hand-made AIFF file: FORM header, then the chunks given (each padded to an even size).
std::vector<uint8_t> AiffFile(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& chunks) {
    std::vector<uint8_t> body = {'A', 'I', 'F', 'F'};
    for (const auto& [id, data] : chunks) {
        body.insert(body.end(), id.begin(), id.end());
        // The stored size leaves out the pad byte: three data bytes are written with size 3 but
        // take 8 + 3 + 1 = 12 bytes in the file.
        const uint32_t size = uint32_t(data.size());
        body.insert(body.end(),
                    {uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size)});
        body.insert(body.end(), data.begin(), data.end());
        if (size & 1) body.push_back(0);
    }
    // The FORM size covers the form type and all chunks with their padding, but not the 8 bytes of
    // the FORM header itself.
    const uint32_t size = uint32_t(body.size());
    std::vector<uint8_t> file = {
        'F', 'O', 'R', 'M', uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size)};
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// A "COMM" body: 2 channels, 4 frames, 16 bits, and the rate's 10 extended bytes.
std::vector<uint8_t> AiffCommon(const std::vector<uint8_t>& rate) {
    std::vector<uint8_t> body = {0, 2, 0, 0, 0, 4, 0, 16};
    body.insert(body.end(), rate.begin(), rate.end());
    return body;
}

// The rate that the readable cases below must give back as exactly 48000.0.
const std::vector<uint8_t> kAiffRate48000 = {0x40, 0x0E, 0xBB, 0x80, 0, 0, 0, 0, 0, 0};

TEST_F(AiffDrive, HandMadeHeaders) {
    // The offset field is 6, so the six 9s after the block size are to be skipped and the samples
    // start at the 1.
    const std::vector<uint8_t> sound = {0, 0, 0, 6, 0, 0, 0, 0, 9, 9, 9, 9, 9, 9, 1, 2, 3, 4, 5, 6, 7, 8};
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        const char* raised; // null: read, data offset expected
        int64_t dataOffset;
    };
    std::vector<uint8_t> notForm = AiffFile({{"COMM", AiffCommon(kAiffRate48000)}, {"SSND", sound}});
    notForm[0] = 'f';
    // Copied from the file spoiled above, so the first letter is put back before the last letter
    // of the form type is changed.
    std::vector<uint8_t> aifc = notForm;
    aifc[0] = 'F';
    aifc[11] = 'C';
    std::vector<uint8_t> pastEnd =
        AiffFile({{"COMM", AiffCommon(kAiffRate48000)}, {"junk", {1, 2}}, {"SSND", sound}});
    // The common chunk takes 8 + 18 = 26 bytes after the 12-byte start, so the junk chunk begins
    // at 38 and the high byte of its size is at 42.
    pastEnd[12 + 26 + 4] = 0x7F; // the junk chunk's size now runs far past the end of the file
    // Offsets are written as sums of what comes before the samples. The first is 12 for the start,
    // 12 for the padded ANNO, 26 for COMM, 16 for the sound header and fields, and 6 for the
    // offset, 72 in all.
    const Case cases[] = {
        {"odd chunk, offset 6",
         AiffFile({{"ANNO", {'a', 'b', 'c'}}, {"COMM", AiffCommon(kAiffRate48000)}, {"SSND", sound}}),
         nullptr, 12 + 12 + 26 + 16 + 6},
        {"sound before common", AiffFile({{"SSND", sound}, {"COMM", AiffCommon(kAiffRate48000)}}), nullptr,
         12 + 16 + 6},
        {"not FORM", notForm, "KV_X DVer -1 No FORM ID in AIFF file", 0},
        {"AIFC", aifc, "KV_X DVer -1 No AIFF ID in AIFF file", 0},
        {"cut short", {'F', 'O', 'R', 'M', 0, 0}, "KV_X DVer -1 No FORM ID in AIFF file", 0},
        {"no sound", AiffFile({{"COMM", AiffCommon(kAiffRate48000)}}),
         "KV_X DVer -1 No SSND chunk in AIFF file", 0},
        {"no common", AiffFile({{"SSND", sound}}), "KV_X DVer -1 No COMM chunk in AIFF file", 0},
        {"chunk past the end", pastEnd, "KV_X DVer -1 No SSND chunk in AIFF file", 0},
        {"infinite rate",
         AiffFile({{"COMM", AiffCommon({0x7F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0})}, {"SSND", sound}}),
         "KV_X DVer -1 Invalid sample rate in AIFF file", 0},
        {"NaN rate",
         AiffFile({{"COMM", AiffCommon({0xFF, 0xFF, 0xC0, 0, 0, 0, 0, 0, 0, 1})}, {"SSND", sound}}),
         "KV_X DVer -1 Invalid sample rate in AIFF file", 0},
        {"zero rate", AiffFile({{"COMM", AiffCommon({0, 0, 0, 0, 0, 0, 0, 0, 0, 0})}, {"SSND", sound}}),
         "KV_X DVer -1 Invalid sample rate in AIFF file", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(Host() / "hand.aiff", c.file);
        if (c.raised) {
            EXPECT_EQ(testsupport::RaisedWithMessage([] { ReadAIFFInfo("T:\\hand.aiff"); }), c.raised);
        } else {
            const AIFFInfo info = ReadAIFFInfo("T:\\hand.aiff");
            EXPECT_EQ(info.dataOffset, c.dataOffset);
            EXPECT_EQ(info.sampleRate, 48000.0);
            EXPECT_EQ(info.channels, 2);
            EXPECT_EQ(info.sampleFrames, 4u);
            EXPECT_EQ(info.sampleSize, 16);
        }
    }
    // Only the start of the message is compared: a missing file must raise the other error domain,
    // whatever follows it.
    EXPECT_EQ(testsupport::RaisedWithMessage([] { ReadAIFFInfo("T:\\missing.aiff"); }).substr(0, 9),
              "KV_X OSer");
}

} // namespace
