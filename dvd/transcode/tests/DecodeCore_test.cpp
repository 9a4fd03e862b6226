// The decoding core's handling of stream kinds, headers, field pictures, short and damaged data: what it
// decodes, which failure it reports, and that it never reaches outside its buffers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include "dvd/transcode/tests/DecodeTestSupport.h"
#include "dvd/transcode/tests/PlainDct.h"

namespace decodecore_test {

using decodetest::BitWriter;
using decodetest::DecodeTest;

// A 48 x 32 MPEG-2 frame of flat macroblocks: macroblock i has Y 40 + 20 i, Cb 100 + i, Cr 150 - i.
void FlatValues(int32_t i, int32_t v[3]) {
    v[0] = 40 + 20 * i;
    v[1] = 100 + i;
    v[2] = 150 - i;
}
std::string FlatFrame(BitWriter& w) {
    w.Picture(1, 3);
    for (int32_t row = 0; row < 2; ++row)
        w.IntraSlice(row, 3, [row](int32_t i, int32_t v[3]) { FlatValues(3 * row + i, v); });
    return w.Bytes();
}
std::string FlatStream() {
    BitWriter w;
    w.Sequence(48, 32, true, 1);
    w.Gop();
    return FlatFrame(w);
}
// The planes FlatStream decodes to.
std::string FlatPlanes() {
    std::string y(48 * 32, '\0'), cb(24 * 16, '\0'), cr(24 * 16, '\0');
    for (int32_t line = 0; line < 32; ++line)
        for (int32_t x = 0; x < 48; ++x) {
            int32_t v[3];
            FlatValues((line / 16) * 3 + x / 16, v);
            y[size_t(line) * 48 + x] = char(v[0]);
            if (line < 16 && x < 24) {
                FlatValues((line / 8) * 3 + x / 8, v);
                cb[size_t(line) * 24 + x] = char(v[1]);
                cr[size_t(line) * 24 + x] = char(v[2]);
            }
        }
    return y + cb + cr;
}

class DecodeCore : public DecodeTest {};

TEST_F(DecodeCore, BitWrittenFlatFrameDecodesToItsValuesAsFfmpegAgrees) {
    const std::string bytes = FlatStream();
    const decodetest::Picture p = decodetest::DecodeFirst(bytes);
    EXPECT_EQ(p.planes, FlatPlanes());
    decodetest::WriteFile(Path("flat.m2v"), bytes);
    EXPECT_EQ(FfmpegPlanes("flat.m2v"), FlatPlanes());
}

TEST_F(DecodeCore, StreamKindsAndHeadersAreRecognisedOrRefused) {
    const std::string flat = FlatStream();
    BitWriter gopFirst;
    gopFirst.Gop();
    gopFirst.Sequence(48, 32);
    BitWriter sizeZero;
    sizeZero.Sequence(0, 0);
    sizeZero.Picture(1, 3);
    // Sizes at and past the largest a stream may declare, with a picture header that would allocate.
    const auto sized = [](int32_t width, int32_t height) {
        BitWriter w;
        w.Sequence(width, height);
        w.Picture(1, 3);
        return w.Bytes();
    };
    BitWriter noPicture;
    noPicture.Sequence(48, 32);
    noPicture.StartCode(0xB7);
    // The picture coding extension is followed by an extension of the given identifier.
    auto withPictureExtension = [&](uint32_t id) {
        BitWriter w;
        w.Sequence(48, 32, true, 1);
        w.Picture(1, 3);
        w.StartCode(0xB5);
        w.Put(id, 4);
        w.Put(0, 30);
        w.Put(0, 30);
        for (int32_t row = 0; row < 2; ++row)
            w.IntraSlice(row, 3, [](int32_t i, int32_t v[3]) { FlatValues(i, v); });
        return w.Bytes();
    };
    const struct {
        const char* name;
        std::string bytes;
        const char* failure; // "" for a decode
    } rows[] = {
        {"transport", std::string("\x47\x40\x00\x10", 4) + flat,
         "Decoder currently does not parse transport streams\n"},
        {"zeros then sequence", std::string(37, '\0') + flat, ""},
        {"group first", gopFirst.Bytes(), "Unexpected startcode in system layer."},
        {"empty", "", "Unable to recognize stream type\n"},
        {"end code first", std::string("\x00\x00\x01\xB7", 4) + flat, "Unable to recognize stream type\n"},
        {"slice first", std::string("\x00\x00\x01\x01", 4) + flat, "Unable to recognize stream type\n"},
        {"size zero", sizeZero.Bytes(), "Picture size out of range in sequence header.\n"},
        {"4095 x 4095", sized(4095, 4095), "Picture size out of range in sequence header.\n"},
        {"1921 x 1080", sized(1921, 1080), "Picture size out of range in sequence header.\n"},
        {"1920 x 1153", sized(1920, 1153), "Picture size out of range in sequence header.\n"},
        {"1920 x 1152", sized(1920, 1152), ""},
        {"no picture", noPicture.Bytes(), "No picture follows the start position.\n"},
        {"temporal scalable", withPictureExtension(10), "temporal scalability not supported\n"},
        {"spatial scalable", withPictureExtension(9), "Couldn;t open YUV file for reading."},
        {"reserved extension", withPictureExtension(6), ""},
        // The data ends inside the video packet, right after the picture: the padding ends the picture.
        {"program stream ending after its picture", decodetest::OnePacketProgramStream(flat), ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string failure;
        decodetest::DecodeFirst(row.bytes, 0, &failure);
        EXPECT_EQ(failure, row.failure);
    }
    EXPECT_NE(decodetest::CollectedDiagnostics().find("E:reserved extension start code ID 6\n"),
              std::string::npos);
}

TEST_F(DecodeCore, RepeatedSequenceExtensionsSetTheHighBitsOfTheRates) {
    // A sequence header (bit rate 0x3FFFF, VBV 112) followed by five sequence extensions whose bit-rate
    // and VBV extensions are all ones: the rates take the extension's bits once, however often it comes.
    BitWriter w;
    w.Sequence(48, 32, true, 1);
    for (int32_t i = 0; i < 5; ++i) {
        w.StartCode(0xB5);
        w.Put(1, 4);
        w.Put(0x48, 8);
        w.Put(1, 1);
        w.Put(1, 2);
        w.Put(0, 4);
        w.Put(0xFFF, 12);
        w.Put(1, 1);
        w.Put(0xFF, 8);
        w.Put(0, 1);
        w.Put(0, 7);
    }
    w.Gop();
    std::string failure;
    decodetest::DecodeFirst(FlatFrame(w), 0, &failure);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(GetDecodeState().bitRateValue, (0xFFF << 18) | 0x3FFFF);
    EXPECT_EQ(GetDecodeState().vbvBufferSize, (0xFF << 10) | 112);
}

TEST_F(DecodeCore, SpatialScalabilityOpensNoFilesInTheCurrentFolder) {
    BitWriter w;
    w.Sequence(48, 32, true, 1);
    w.Picture(1, 3);
    w.StartCode(0xB5);
    w.Put(9, 4);
    w.Put(0, 30);
    w.Put(0, 30);
    const std::string bytes = w.Bytes();
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    for (const char* name : {" .Y", " .U", " .V"})
        decodetest::WriteFile(folder_ / name, std::string(4096, 'x'));
    std::string failure;
    decodetest::DecodeFirst(bytes, 0, &failure);
    std::filesystem::current_path(before);
    EXPECT_EQ(failure, "Couldn;t open YUV file for reading.");
}

TEST_F(DecodeCore, SequenceScalableExtensionDecodesTheBaseLayer) {
    std::string bytes = FlatStream();
    // After the sequence extension (header 12 bytes, extension 10): a sequence scalable extension.
    bytes.insert(22, std::string("\x00\x00\x01\xB5\x50\x00\x00", 7));
    const decodetest::Picture p = decodetest::DecodeFirst(bytes);
    EXPECT_EQ(p.planes, FlatPlanes());
    EXPECT_NE(decodetest::CollectedDiagnostics().find("E:Scalable_extension not supported\n"),
              std::string::npos);
}

TEST_F(DecodeCore, AFirstFieldPullsInTheSecondAndFfmpegAgrees) {
    BitWriter w;
    w.Sequence(48, 64, true, 0);
    w.Gop();
    // Top field: Y 60 + 10 i; bottom field: Y 200 - 10 i; chroma of each field its own.
    for (int32_t structure : {1, 2}) {
        w.Picture(1, structure);
        for (int32_t row = 0; row < 2; ++row)
            w.IntraSlice(row, 3, [&](int32_t i, int32_t v[3]) {
                const int32_t n = 3 * row + i;
                v[0] = structure == 1 ? 60 + 10 * n : 200 - 10 * n;
                v[1] = structure == 1 ? 90 : 170;
                v[2] = structure == 1 ? 110 + n : 130 - n;
            });
    }
    const std::string bytes = w.Bytes();
    const decodetest::Picture p = decodetest::DecodeFirst(bytes);
    ASSERT_EQ(p.planes.size(), size_t(48 * 64 * 3 / 2));
    for (int32_t line = 0; line < 64; ++line) {
        const int32_t n = 3 * ((line / 2) / 16);
        EXPECT_EQ(uint8_t(p.planes[size_t(line) * 48]), line % 2 == 0 ? 60 + 10 * n : 200 - 10 * n) << line;
    }
    EXPECT_EQ(uint8_t(p.planes[48 * 64]), 90);
    EXPECT_EQ(uint8_t(p.planes[48 * 64 + 24]), 170);
    decodetest::WriteFile(Path("fields.m2v"), bytes);
    EXPECT_EQ(FfmpegPlanes("fields.m2v"), p.planes);
}

TEST_F(DecodeCore, PredictedFieldAndDualPrimePicturesMatchFfmpeg) {
    BitWriter w;
    w.Sequence(48, 64, true, 0);
    w.Gop();
    // An intra top field with a different value in every macroblock.
    w.Picture(1, 1);
    for (int32_t row = 0; row < 2; ++row)
        w.IntraSlice(row, 3, [&](int32_t i, int32_t v[3]) {
            v[0] = 40 + 30 * (3 * row + i);
            v[1] = 100 + 10 * i;
            v[2] = 150 - 10 * row;
        });
    // A predicted bottom field taking every macroblock from the top field of its own frame (field select 0,
    // vector 0), and the macroblock at (16, 0) displaced by one sample right and one line down.
    w.Picture(2, 2, 1);
    for (int32_t row = 0; row < 2; ++row) {
        w.StartCode(uint32_t(row + 1));
        w.Put(8, 5);
        w.Put(0, 1);
        for (int32_t i = 0; i < 3; ++i) {
            w.PutBits("1");   // address increment 1
            w.PutBits("001"); // forward, not coded
            w.PutBits("01");  // field prediction
            w.PutBits("0");   // from the top field
            const bool moved = row == 0 && i == 1;
            // Vectors: the predictor runs along the slice, so the macroblock after the moved one returns.
            w.PutBits(moved ? "010" : (row == 0 && i == 2 ? "011" : "1"));
            w.PutBits(moved ? "010" : (row == 0 && i == 2 ? "011" : "1"));
        }
    }
    // A predicted frame in dual prime from that frame: vector 0 with differentials (+1, -1) for the middle
    // macroblock of the second row, zero frame vectors elsewhere.
    w.Picture(2, 3, 1, 1, 0);
    for (int32_t row = 0; row < 4; ++row) {
        w.StartCode(uint32_t(row + 1));
        w.Put(8, 5);
        w.Put(0, 1);
        for (int32_t i = 0; i < 3; ++i) {
            w.PutBits("1");
            w.PutBits("001");
            if (row == 1 && i == 1) {
                w.PutBits("11");  // dual prime
                w.PutBits("110"); // horizontal 0, differential -1
                w.PutBits("110"); // vertical 0, differential -1
            } else {
                w.PutBits("10"); // frame prediction
                w.PutBits("11");
            }
        }
    }
    w.StartCode(0xB7);
    const std::string bytes = w.Bytes();
    const std::vector<decodetest::Picture> pictures = decodetest::DecodeAll(bytes);
    ASSERT_EQ(pictures.size(), 2u);
    decodetest::WriteFile(Path("predicted.m2v"), bytes);
    const std::string ffmpeg = FfmpegPlanes("predicted.m2v");
    const size_t frame = size_t(48 * 64 * 3 / 2);
    ASSERT_EQ(ffmpeg.size(), 2 * frame);
    EXPECT_EQ(pictures[0].planes, ffmpeg.substr(0, frame));
    EXPECT_EQ(pictures[1].planes, ffmpeg.substr(frame, frame));
    // The bottom field repeats the top field line for line where the vector is 0.
    EXPECT_EQ(pictures[0].planes.substr(48, 16), pictures[0].planes.substr(0, 16));
    // Nothing was damaged: every macroblock decoded without a diagnostic.
    EXPECT_EQ(decodetest::CollectedDiagnostics(), "");
}

TEST_F(DecodeCore, Mpeg1DcOnlyPictureDecodesItsDcValues) {
    BitWriter w;
    w.Sequence(48, 32, false);
    w.Gop();
    w.StartCode(0x00);
    w.Put(0, 10);
    w.Put(4, 3); // D picture
    w.Put(0xFFFF, 16);
    w.Put(0, 1);
    for (int32_t row = 0; row < 2; ++row) {
        w.StartCode(uint32_t(row + 1));
        w.Put(8, 5);
        w.Put(0, 1);
        int32_t predictor[3] = {0, 0, 0};
        for (int32_t i = 0; i < 3; ++i) {
            int32_t v[3];
            FlatValues(3 * row + i, v);
            w.PutBits("1"); // address increment 1
            w.PutBits("1"); // intra
            for (int32_t b = 0; b < 6; ++b) {
                const int32_t cc = b < 4 ? 0 : b - 3;
                const int32_t diff = (b == 0 || b >= 4) ? (v[cc] - 128) - predictor[cc] : 0;
                predictor[cc] += diff;
                w.DcOnly(diff, b < 4); // a D picture's blocks carry nothing more
            }
            w.PutBits("1"); // end_of_macroblock
        }
    }
    w.StartCode(0xB7);
    const decodetest::Picture p = decodetest::DecodeFirst(w.Bytes());
    EXPECT_EQ(p.planes, FlatPlanes());
    EXPECT_EQ(decodetest::CollectedDiagnostics(), "");
}

TEST_F(DecodeCore, DataCutMidPictureEndsThereAndLeavesClearedStoresNotOldPictures) {
    const std::string full = Make("cut.m2v", 176, 144, 1, "-c:v mpeg2video -q:v 2");
    const decodetest::Picture whole = decodetest::DecodeFirst(full);
    ASSERT_EQ(whole.planes.size(), size_t(176 * 144 * 3 / 2));
    // Cut inside the fourth of nine slice rows; the first three rows come out whole, the last rows black.
    size_t fourth = full.find(std::string("\x00\x00\x01\x04", 4));
    ASSERT_NE(fourth, std::string::npos);
    const decodetest::Picture cut = decodetest::DecodeFirst(full.substr(0, fourth + 40));
    ASSERT_EQ(cut.planes.size(), whole.planes.size());
    EXPECT_EQ(cut.planes.substr(0, 176 * 48), whole.planes.substr(0, 176 * 48));
    EXPECT_EQ(cut.planes.substr(176 * 80, 176 * 64), std::string(176 * 64, '\0'));
    EXPECT_NE(decodetest::CollectedDiagnostics().find("O:start_of_slice(): Premature end of picture\n"),
              std::string::npos);
}

TEST_F(DecodeCore, DvdProgramStreamWithAudioAndSubpicturesDecodesItsVideo) {
    int status = -1;
    const std::string errors = outsidetool::Run(
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=352x288:rate=25 -f lavfi -i "
        "sine=frequency=440:sample_rate=48000 -f lavfi -i sine=frequency=660:sample_rate=48000 -map 0 -map 1 "
        "-map 2 -frames:v 6 -t 0.24 -threads 1 -c:v mpeg2video -g 15 -bf 2 -b:v 3M -c:a:0 ac3 -c:a:1 mp2 -f "
        "vob '" +
            Path("dvd.vob") + "' 2>&1",
        &status);
    ASSERT_EQ(status, 0) << errors;
    const std::string bytes = decodetest::ReadFile(Path("dvd.vob"));
    const decodetest::Picture p = decodetest::DecodeFirst(bytes);
    ASSERT_EQ(p.width, 352);
    decodetest::ExpectClose(p.planes, FfmpegPlanes("dvd.vob").substr(0, p.planes.size()), "ffmpeg");
    EXPECT_NE(decodetest::CollectedDiagnostics().find("O:MPEG-2 PES packet\n"), std::string::npos);
}

TEST_F(DecodeCore, DamagedDataNeverCrashes) {
    const std::string flat = FlatStream();
    // A P picture whose only coded macroblock points 8 samples left of the picture.
    BitWriter outside;
    outside.Sequence(48, 32, true, 1);
    outside.Picture(2, 3, 1);
    outside.StartCode(0x01);
    outside.Put(8, 5);
    outside.Put(0, 1);
    outside.PutBits("1");           // address increment 1
    outside.PutBits("001");         // forward, not coded
    outside.PutBits("00000011001"); // motion_code -16 horizontally
    outside.PutBits("1");           // 0 vertically
    BitWriter beyond;
    beyond.Sequence(48, 32, true, 1);
    beyond.Picture(1, 3);
    beyond.IntraSlice(40, 3, [](int32_t i, int32_t v[3]) { FlatValues(i, v); });
    BitWriter farIncrement;
    farIncrement.Sequence(48, 32, true, 1);
    farIncrement.Picture(1, 3);
    farIncrement.StartCode(0x02);
    farIncrement.Put(8, 5);
    farIncrement.Put(0, 1);
    for (int32_t i = 0; i < 5; ++i) farIncrement.PutBits("00000001000"); // escapes: +165
    farIncrement.PutBits("1");
    farIncrement.PutBits("1");
    farIncrement.DcBlock(5, true);
    std::mt19937 random(7);
    std::string garbage = flat.substr(0, 22);
    for (int32_t i = 0; i < 20000; ++i) garbage += char(random() & 0xFF);
    // Program streams: a pack, then a video packet far longer than the file, or shorter than its header.
    const std::string pack("\x00\x00\x01\xBA\x44\x00\x04\x00\x04\x01\x01\x89\xC3\xF8", 14);
    const std::string longPacket =
        pack + std::string("\x00\x00\x01\xE0\xFF\xFF\x81\x80\x05\x21\x00\x01\x00\x01", 14) + flat;
    const std::string shortPacket =
        pack + std::string("\x00\x00\x01\xE0\x00\x02\x81\x80\x05\x21\x00\x01\x00\x01", 14) + flat;
    const struct {
        const char* name;
        std::string bytes;
    } rows[] = {
        {"motion vector outside", flat + outside.Bytes()},    {"slice below the picture", beyond.Bytes()},
        {"address beyond the picture", farIncrement.Bytes()}, {"garbage after the sequence header", garbage},
        {"packet longer than the file", longPacket},          {"packet shorter than its header", shortPacket},
        {"truncated everywhere", flat.substr(0, 31)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string failure;
        decodetest::DecodeFirst(row.bytes, 0, &failure);
        // Decoding a P picture after the I picture of the same stream: drive the core over both.
        decodetest::DecodeAll(row.bytes, row.bytes.compare(0, 4, pack.substr(0, 4)) == 0);
    }
    EXPECT_NE(decodetest::CollectedDiagnostics().find("motion vector points outside the reference picture"),
              std::string::npos);
    std::string failure;
    decodetest::DecodeFirst(shortPacket, 0, &failure);
    EXPECT_EQ(failure, "Error in packet header.");
}

// The decoder's transform gives the plain transform's every bit on seeded blocks of each shape its
// shortcuts take: empty, DC only, one row, one column, sparse and dense, with levels up to +-2048.
TEST(DecodeCoreIdct, EqualsThePlainTransformBitForBit) {
    InitDecoderTables();
    std::mt19937 random(84);
    std::uniform_int_distribution<int32_t> level(-2048, 2047), small(-40, 40), position(0, 63), lane(0, 7);
    const struct {
        const char* name;
        int32_t count; // coefficients set; -1 one row, -2 one column, 64 dense
        bool large;
    } shapes[] = {{"empty", 0, false},       {"DC only", 1, true},     {"one row", -1, false},
                  {"one column", -2, false}, {"sparse", 4, false},     {"sparse large", 6, true},
                  {"dense", 64, false},      {"dense large", 64, true}};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.name);
        int32_t mismatches = 0;
        for (int32_t n = 0; n < 20000; ++n) {
            int16_t block[64] = {};
            const auto value = [&] { return int16_t(shape.large ? level(random) : small(random)); };
            if (shape.count == 1) {
                block[0] = value();
            } else if (shape.count == -1) {
                const int32_t u = lane(random);
                for (int32_t v = 0; v < 8; ++v) block[8 * u + v] = value();
            } else if (shape.count == -2) {
                const int32_t v = lane(random);
                for (int32_t u = 0; u < 8; ++u) block[8 * u + v] = value();
            } else if (shape.count == 64) {
                for (int16_t& f : block) f = value();
            } else {
                for (int32_t k = 0; k < shape.count; ++k) block[position(random)] = value();
            }
            int16_t ours[64], plain[64];
            std::copy(block, block + 64, ours);
            std::copy(block, block + 64, plain);
            InverseDct8x8(ours);
            plaindct::InverseDct(plain);
            mismatches += !std::equal(ours, ours + 64, plain);
        }
        EXPECT_EQ(mismatches, 0);
    }
    ReleaseDecoderFrames();
}

} // namespace decodecore_test
