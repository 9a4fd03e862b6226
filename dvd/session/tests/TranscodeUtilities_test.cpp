// Pieces of the audio re-encode: the WAV header against the RIFF/WAVE layout, read back by soxi,
// and the encoder, extension and imported class each target format asks for.
#include "dvd/session/engine/TranscodeUtilities.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/schemas/stream/StreamEnums.h"
#include "dvd/transcode/pipes/Filters.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/undo/AVUndoAccessor.h"

namespace {

class TranscodeAudioPiecesTest : public filespectest::FileSpecDrive {};

TEST_F(TranscodeAudioPiecesTest, WavHeaderOfTwoAndAHalfSecondsOfStereo) {
    // 2.5 s at 48 kHz, 16 bits, 2 channels: 120,000 frames, 480,000 data bytes.
    MemoryStream stream;
    ASSERT_EQ(TranscodeUtilities::WriteWavHeader(stream, 2, 48000, 16, 120000), 0);
    const std::vector<uint8_t> expected = {
        'R',  'I',  'F',  'F',  0x24, 0x53, 0x07, 0x00, 'W',  'A',  'V',  'E',  'f',  'm',  't',
        ' ',  0x10, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x80, 0xBB, 0x00, 0x00, 0x00, 0xEE,
        0x02, 0x00, 0x04, 0x00, 0x10, 0x00, 'd',  'a',  't',  'a',  0x00, 0x53, 0x07, 0x00,
    };
    ASSERT_EQ(stream.Data(), expected);
    // The header and its zero-filled data make a file of 480,044 bytes that soxi reads as such.
    ASSERT_TRUE(outsidetool::InUsrBin("soxi")) << "soxi is required (scripts/packages.txt)";
    const std::string path = (Host() / "header.wav").string();
    {
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(expected.data()),
                   static_cast<std::streamsize>(expected.size()));
        file << std::string(480000, '\0');
    }
    EXPECT_EQ(outsidetool::Run("soxi -r '" + path + "'"), "48000\n");
    EXPECT_EQ(outsidetool::Run("soxi -c '" + path + "'"), "2\n");
    EXPECT_EQ(outsidetool::Run("soxi -b '" + path + "'"), "16\n");
    EXPECT_EQ(outsidetool::Run("soxi -D '" + path + "'"), "2.500000\n");
}

// A decoder that delivers less than the span (1,000 bytes short) gets zero padding up to the declared
// 480,000 data bytes; one that delivers exactly that is left alone; one that delivers 100 frames
// more (and half a frame) gets a header declaring what it delivered in whole frames, which soxi
// then reads as 120,100 frames.
TEST_F(TranscodeAudioPiecesTest, WavDataEndsAtTheDeclaredOrTheDeliveredLength) {
    struct Row {
        int64_t delivered; // data bytes the decoder wrote
        uint64_t fileBytes;
        uint32_t dataBytes; // as the header declares them at the end
        const char* soxiSamples;
    };
    const Row rows[] = {
        {479000, 480044, 480000, "120000\n"},
        {480000, 480044, 480000, "120000\n"},
        {480402, 480446, 480400, "120100\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.delivered);
        MemoryStream stream;
        ASSERT_EQ(stream.SetWritePos(8), 0); // the header need not open the stream
        ASSERT_EQ(TranscodeUtilities::WriteWavHeader(stream, 2, 48000, 16, 120000), 0);
        const std::vector<uint8_t> pcm(size_t(row.delivered), 0x11);
        uint32_t written = 0;
        ASSERT_EQ(stream.Write(pcm.data(), uint32_t(pcm.size()), &written), 0);
        ASSERT_EQ(TranscodeUtilities::FinishWavData(stream, 8, 2, 48000, 16, 120000), 0);
        EXPECT_EQ(stream.GetWritePos(), int64_t(8 + row.fileBytes));
        const std::vector<uint8_t> bytes(stream.Data().begin() + 8, stream.Data().end());
        ASSERT_EQ(bytes.size(), row.fileBytes);
        const auto le32 = [&](size_t at) {
            return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
                   uint32_t(bytes[at + 3]) << 24;
        };
        EXPECT_EQ(le32(40), row.dataBytes);
        EXPECT_EQ(le32(4), row.dataBytes + 36);
        if (row.delivered < 480000) {
            EXPECT_EQ(bytes[44 + size_t(row.delivered) - 1], 0x11);
            EXPECT_EQ(bytes[44 + size_t(row.delivered)], 0x00);
            EXPECT_EQ(bytes.back(), 0x00);
        }
        ASSERT_TRUE(outsidetool::InUsrBin("soxi")) << "soxi is required (scripts/packages.txt)";
        const std::string path = (Host() / "finished.wav").string();
        {
            std::ofstream file(path, std::ios::binary);
            file.write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        }
        EXPECT_EQ(outsidetool::Run("soxi -s '" + path + "' 2>&1"), row.soxiSamples);
    }
}

TEST_F(TranscodeAudioPiecesTest, EncoderExtensionAndClassByTargetFormat) {
    NodePtr root(new AVTree(InternName("TranscodeParams")));
    AVTreeMultiNode* node =
        root->AsMultiNode()->AddChild(new AVTree(InternName("AudioEncodeParams"))).AsMultiNode();
    Stream::AudioEncParamsEditor target(EditorLocator{node, root->AsMultiNode(), AVUndoAccessor(), nullptr});
    target.BindSchema(8);
    target.SetAudioSamplingRate(48000);
    target.SetAudioBitsPerChannel(16);
    target.SetAudioChannels(2);
    const struct {
        uint32_t audioFormat, pcmFormat;
        const char* name;
        uint32_t importClass;
        bool pins;
    } rows[] = {
        {0, 1, "holiday_.wav", 0x30001, true},
        {0, 0, "holiday_.bin", 0x30002, true},
        {0, 3, "holiday_.bin", 0x30002, true},
        {1, 1, "holiday_", 0, false}, // no encoder: name and class unchanged
        {7, 0, "holiday_", 0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.audioFormat) + "/" + std::to_string(row.pcmFormat));
        target.SetAudioFormat(static_cast<eAudioSelector>(row.audioFormat));
        target.SetPCMFormat(static_cast<ePCMAudioFormat>(row.pcmFormat));
        TesmarPipes::FilterNet net;
        FileSpec output("T:\\holiday_");
        uint32_t importClass = 0;
        const auto pins = TranscodeUtilities::BuildAudioEncodeChain(net, output, importClass, target);
        EXPECT_EQ(output.GetName(), row.name);
        EXPECT_EQ(importClass, row.importClass);
        EXPECT_EQ(pins.first != nullptr && pins.second != nullptr, row.pins);
    }
}

} // namespace
