// Tests of the slice walker over MPEG-1 and MPEG-2 video made by ffmpeg at test time: every slice
// holds the macroblocks its picture width gives, miscounts and damage are reported with the fault
// codes, and the repair bytes of a damaged last macroblock end the slice cleanly. A missing ffmpeg
// fails the test.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/platform/base/streams/BitReader.h"
#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/streams/mpeg/SliceParser.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"

namespace {

bool SliceToolPresent(const char* name) {
    const std::string path = std::string("/usr/bin/") + name;
    return access(path.c_str(), X_OK) == 0;
}

void SliceToolRun(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return;
    char buffer[4096];
    while (fread(buffer, 1, sizeof buffer, pipe) > 0) {
    }
    pclose(pipe);
}

// Header fields read most significant bit first.
class HeaderBits {
public:
    HeaderBits(const std::vector<uint8_t>& data, size_t at) : data_(data), bit_(at * 8) {}
    uint32_t Get(int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i, ++bit_) {
            const size_t byte = bit_ / 8;
            v = (v << 1) | (byte < data_.size() ? (data_[byte] >> (7 - bit_ % 8)) & 1u : 0u);
        }
        return v;
    }

private:
    const std::vector<uint8_t>& data_;
    size_t bit_;
};

struct SliceRef {
    size_t start = 0; // position of the slice start code
    size_t end = 0;   // position of the next start code (or the end of the data)
    uint8_t row = 0;  // slice_vertical_position
    SliceCodingValues values;
};

// The slices of a video elementary stream with the coding values of their pictures.
std::vector<SliceRef> ListSlices(const std::vector<uint8_t>& d) {
    std::vector<size_t> codes;
    for (size_t i = 0; i + 3 < d.size(); ++i)
        if (d[i] == 0 && d[i + 1] == 0 && d[i + 2] == 1) codes.push_back(i);
    std::vector<SliceRef> slices;
    SliceCodingValues values;
    values.mpeg2 = 0;
    for (size_t k = 0; k < codes.size(); ++k) {
        const size_t at = codes[k];
        const uint8_t id = d[at + 3];
        HeaderBits bits(d, at + 4);
        if (id == 0xB5) {
            const uint32_t ext = bits.Get(4);
            if (ext == 1) {
                values.mpeg2 = 1;
                bits.Get(8 + 1);
                values.chromaFormat = static_cast<uint8_t>(bits.Get(2));
            } else if (ext == 8) {
                for (auto& s : values.fCode)
                    for (auto& t : s) t = static_cast<uint8_t>(bits.Get(4));
                bits.Get(2);
                values.pictureStructure = static_cast<uint8_t>(bits.Get(2));
                bits.Get(1);
                values.framePredFrameDct = static_cast<uint8_t>(bits.Get(1));
                values.concealmentMotionVectors = static_cast<uint8_t>(bits.Get(1));
                bits.Get(1);
                values.intraVlcFormat = static_cast<uint8_t>(bits.Get(1));
                bits.Get(2);
                values.chroma420Type = static_cast<uint8_t>(bits.Get(1));
            }
        } else if (id == 0x00) {
            bits.Get(10);
            values.pictureCodingType = static_cast<uint8_t>(bits.Get(3));
            bits.Get(16);
            if (values.pictureCodingType == 2 || values.pictureCodingType == 3) {
                values.fullPelForward = static_cast<uint8_t>(bits.Get(1));
                values.forwardFCode = static_cast<uint8_t>(bits.Get(3));
            }
            if (values.pictureCodingType == 3) {
                values.fullPelBackward = static_cast<uint8_t>(bits.Get(1));
                values.backwardFCode = static_cast<uint8_t>(bits.Get(3));
            }
        } else if (id >= 0x01 && id <= 0xAF) {
            SliceRef s;
            s.start = at;
            s.end = k + 1 < codes.size() ? codes[k + 1] : d.size();
            s.row = id;
            s.values = values;
            slices.push_back(s);
        }
    }
    return slices;
}

std::vector<uint8_t> SliceFileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(streamrest::ReadRest(file));
}

struct SliceRun {
    int32_t rc = 0;
    SliceResult result;
    int64_t position = 0; // byte position of the reader afterwards
    int32_t bitsLeft = 0;
    std::string output;
};

// Walks the slice at start of data with the expected number of macroblocks.
SliceRun WalkSlice(MemoryStream& file, const SliceRef& slice, int32_t expected) {
    StreamBitReader reader(&file);
    // A reader's bit count stays 0 across a seek: its next bits come from the byte after.
    reader.Seek(static_cast<int64_t>(slice.start) + 3);
    CMPEGSliceParser parser(&reader, slice.values);
    SliceRun run;
    debugcapture::Start();
    run.rc = parser.Slice(&run.result, expected);
    run.output = debugcapture::Take();
    run.position = reader.GetPosition();
    run.bitsLeft = reader.GetBitsLeft();
    return run;
}

SliceRun WalkSlice(const std::vector<uint8_t>& data, const SliceRef& slice, int32_t expected) {
    MemoryStream file(data);
    return WalkSlice(file, slice, expected);
}

// The streams the tests read: four pictures of 720x480 (45 macroblocks a row) each, coded with the
// options. The first is the plain MPEG-2 stream most tests take.
struct SliceStreamKind {
    const char* name;
    const char* options;
};
const SliceStreamKind kSliceStreams[] = {
    {"plain.m2v", "-c:v mpeg2video -threads 1 -f mpeg2video"},
    {"vlc.m2v", "-c:v mpeg2video -threads 1 -intra_vlc 1 -f mpeg2video"},
    {"interlaced.m2v", "-c:v mpeg2video -threads 1 -flags +ildct+ilme -top 1 -f mpeg2video"},
    {"alternate.m2v",
     "-c:v mpeg2video -threads 1 -flags +ildct+ilme -top 1 -intra_vlc 1 -qscale:v 2 -f mpeg2video"},
    {"chroma422.m2v", "-c:v mpeg2video -threads 1 -pix_fmt yuv422p -f mpeg2video"},
    {"mpeg1.m1v", "-c:v mpeg1video -threads 1 -slices 8 -f mpeg1video"},
};

// The bytes of every stream of kSliceStreams, in its order, made by one ffmpeg run once per program run
// (each output coded from the same source pictures, as separate runs would). Empty when ffmpeg failed.
const std::vector<std::vector<uint8_t>>& SliceMadeStreams() {
    static const std::vector<std::vector<uint8_t>> made = [] {
        std::vector<std::vector<uint8_t>> bytes(std::size(kSliceStreams));
        char pattern[] = "/tmp/slice_parser_XXXXXX";
        if (mkdtemp(pattern) == nullptr) return bytes;
        const std::string folder = pattern;
        std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "
                              "testsrc2=size=720x480:rate=30000/1001";
        for (const SliceStreamKind& kind : kSliceStreams)
            command += std::string(" -frames:v 4 -b:v 4M -g 3 -bf 1 ") + kind.options + " '" + folder + "/" +
                       kind.name + "'";
        SliceToolRun(command + " 2>&1");
        // Each stream ends with a sequence end code, which ffmpeg leaves out: the last slice then ends
        // at a start code like every other, not at the end of the data.
        for (size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = SliceFileBytes(folder + "/" + kSliceStreams[i].name);
            if (!bytes[i].empty()) bytes[i].insert(bytes[i].end(), {0x00, 0x00, 0x01, 0xB7});
        }
        SliceToolRun("rm -rf '" + folder + "'");
        return bytes;
    }();
    return made;
}

class SliceParser : public ::testing::Test {
protected:
    void SetUp() override { EXPECT_TRUE(SliceToolPresent("ffmpeg")) << "ffmpeg is not installed"; }
    // The plain MPEG-2 stream.
    static const std::vector<uint8_t>& Plain() { return SliceMadeStreams()[0]; }
};

TEST_F(SliceParser, EverySliceOfMadeStreamsHoldsItsMacroblocks) {
    for (size_t i = 0; i < std::size(kSliceStreams); ++i) {
        SCOPED_TRACE(kSliceStreams[i].name);
        const std::vector<uint8_t>& data = SliceMadeStreams()[i];
        const std::vector<SliceRef> slices = ListSlices(data);
        ASSERT_GE(slices.size(), 4u * 4u);
        MemoryStream file(data);
        int types[5] = {};
        for (size_t k = 0; k < slices.size(); ++k) {
            const SliceRef& slice = slices[k];
            ++types[slice.values.pictureCodingType & 3];
            // A slice runs up to the next slice of its picture, or to the end of the picture's rows.
            const bool lastOfPicture = k + 1 == slices.size() || slices[k + 1].row <= slice.row;
            const int32_t rows = lastOfPicture ? 31 - slice.row : slices[k + 1].row - slice.row;
            const SliceRun run = WalkSlice(file, slice, rows * 45);
            ASSERT_EQ(run.rc, 0) << "slice " << k << " row " << int(slice.row) << " type "
                                 << int(slice.values.pictureCodingType) << ": " << run.output;
            EXPECT_EQ(run.position, static_cast<int64_t>(slice.end)) << k;
            EXPECT_EQ(run.bitsLeft, 8) << k;
            EXPECT_EQ(run.output, "");
        }
        EXPECT_GT(types[1], 0);
        EXPECT_GT(types[2], 0);
        EXPECT_GT(types[3], 0);
    }
}

TEST_F(SliceParser, ExpectedCountDecidesTheResult) {
    const std::vector<uint8_t>& data = Plain();
    const std::vector<SliceRef> slices = ListSlices(data);
    ASSERT_FALSE(slices.empty());
    const SliceRef& slice = slices[0];
    const struct {
        int32_t expected;
        int32_t rc;
        int32_t fault;
        const char* output;
    } cases[] = {
        {45, 0, 0, ""},
        {0, 0, 0, ""},
        {44, -1, 2,
         "CMPEGSliceParser::slice() - unable to find next start code - all macroblocks accounted for\n"},
        {46, -1, -1, "CMPEGSliceParser::slice() - do not have all macroblocks\n"},
        {90, -1, -1, "CMPEGSliceParser::slice() - do not have all macroblocks\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        const SliceRun run = WalkSlice(data, slice, c.expected);
        EXPECT_EQ(run.rc, c.rc);
        EXPECT_EQ(run.result.fault, c.fault);
        EXPECT_EQ(run.output, c.output);
        EXPECT_EQ(run.result.repairLength, 0);
        if (c.fault == 2) {
            // The byte after the 44th macroblock: inside the slice.
            EXPECT_GT(run.result.repairPosition, slice.start + 4);
            EXPECT_LT(run.result.repairPosition, slice.end);
        }
    }
    // The slice cut off at the end of the data: with all macroblocks present it still counts.
    std::vector<uint8_t> cut(data.begin(), data.begin() + static_cast<long>(slice.end));
    SliceRef last = slice;
    last.end = cut.size();
    EXPECT_EQ(WalkSlice(cut, last, 45).rc, 0);
    const SliceRun shortRun = WalkSlice(cut, last, 46);
    EXPECT_EQ(shortRun.rc, -1);
    // The padding bits after the last macroblock read as the zeros before a start code.
    EXPECT_EQ(shortRun.output, "CMPEGSliceParser::slice() - do not have all macroblocks\n");
    EXPECT_EQ(shortRun.result.fault, -1);
}

TEST_F(SliceParser, DamagedLastMacroblockGetsRepairBytes) {
    const std::vector<uint8_t>& data = Plain();
    const std::vector<SliceRef> slices = ListSlices(data);
    int repaired = 0;
    for (size_t k = 0; k < slices.size() && repaired < 8; ++k) {
        const SliceRef& slice = slices[k];
        if (slice.values.pictureCodingType != 1 || slice.end - slice.start < 200) continue;
        SCOPED_TRACE(k);
        // Zero bytes over the end of the last macroblock's coefficients.
        std::vector<uint8_t> damaged = data;
        for (size_t i = slice.end - 3; i < slice.end; ++i) damaged[i] = 0;
        const SliceRun run = WalkSlice(damaged, slice, 45);
        ASSERT_EQ(run.rc, -1);
        ASSERT_EQ(run.result.fault, 1) << run.output;
        EXPECT_EQ(run.output, "invalid Huffman code in Decode_MPEG2_Intra_Block() \n");
        EXPECT_GE(run.result.repairLength, 1);
        EXPECT_LE(run.result.repairLength, 4);
        EXPECT_EQ(run.result.keptByteFlag, 1);
        EXPECT_EQ(run.result.keptBytePosition, run.result.repairPosition);
        ASSERT_LT(run.result.keptBytePosition, slice.end);
        EXPECT_EQ(run.result.keptByte, damaged[run.result.keptBytePosition]);
        // The repair bytes in place of the damage, then the next start code: a whole slice again.
        std::vector<uint8_t> fixed(damaged.begin(),
                                   damaged.begin() + static_cast<long>(run.result.repairPosition));
        fixed.insert(fixed.end(), run.result.repairBytes, run.result.repairBytes + run.result.repairLength);
        const size_t end = fixed.size();
        fixed.insert(fixed.end(), {0x00, 0x00, 0x01, 0xB7});
        SliceRef again = slice;
        again.end = end;
        const SliceRun check = WalkSlice(fixed, again, 45);
        EXPECT_EQ(check.rc, 0) << check.output;
        EXPECT_EQ(check.position, static_cast<int64_t>(end));
        ++repaired;
    }
    EXPECT_GT(repaired, 0);

    // The same damage in the middle of a slice: no repair.
    const SliceRef& slice = slices[0];
    std::vector<uint8_t> damaged = data;
    const size_t middle = slice.start + (slice.end - slice.start) / 3;
    for (size_t i = middle; i < middle + 4; ++i) damaged[i] = 0;
    const SliceRun run = WalkSlice(damaged, slice, 45);
    EXPECT_EQ(run.rc, -1);
    EXPECT_EQ(run.result.fault, -1);
    EXPECT_EQ(run.result.repairLength, 0);
    EXPECT_EQ(run.result.keptByteFlag, 0);
}

TEST_F(SliceParser, BadInputFailsWithoutCrash) {
    const std::vector<uint8_t>& data = Plain();
    const std::vector<SliceRef> slices = ListSlices(data);
    ASSERT_FALSE(slices.empty());
    // chroma_format 0 and an unknown picture type are slice damage.
    SliceRef slice = slices[0];
    slice.values.chromaFormat = 0;
    SliceRun run = WalkSlice(data, slice, 45);
    EXPECT_EQ(run.rc, -1);
    EXPECT_EQ(run.result.fault, -1);
    slice = slices[0];
    slice.values.pictureCodingType = 5;
    run = WalkSlice(data, slice, 45);
    EXPECT_EQ(run.rc, -1);
    EXPECT_EQ(run.output, "Get_macroblock_type(): unrecognized picture coding type\n");
    // Random bytes after a slice start code, under every picture type and format.
    std::mt19937 random(149);
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> bytes(4 + random() % 600);
        for (auto& b : bytes) b = static_cast<uint8_t>(random());
        bytes[0] = 0;
        bytes[1] = 0;
        bytes[2] = 1;
        bytes[3] = 1;
        SliceRef r;
        r.start = 0;
        r.end = bytes.size();
        r.values.mpeg2 = static_cast<uint8_t>(random() % 2);
        r.values.pictureCodingType = static_cast<uint8_t>(1 + random() % 4);
        r.values.chromaFormat = static_cast<uint8_t>(random() % 4);
        r.values.pictureStructure = static_cast<uint8_t>(1 + random() % 3);
        r.values.framePredFrameDct = static_cast<uint8_t>(random() % 2);
        r.values.concealmentMotionVectors = static_cast<uint8_t>(random() % 2);
        r.values.intraVlcFormat = static_cast<uint8_t>(random() % 2);
        r.values.fCode[0][0] = static_cast<uint8_t>(1 + random() % 15);
        const SliceRun random_run = WalkSlice(bytes, r, static_cast<int32_t>(random() % 50));
        EXPECT_TRUE(random_run.rc == 0 || random_run.rc == -1);
        EXPECT_LE(random_run.result.repairLength, 4);
    }
}

} // namespace
