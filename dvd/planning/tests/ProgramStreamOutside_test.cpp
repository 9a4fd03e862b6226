// A program stream made of a navigation pack and data packs (MPEG audio with an ffmpeg-made MP2
// frame, AC-3 with an ffmpeg-made frame, linear PCM and a subpicture unit), read back by mpeg2desc
// and ffprobe: pack clock references, time stamps and stream and substream ids as written.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "dvd/planning/PackWriters.h"
#include "dvd/streams/mpeg/tests/MpegOutside.h"

namespace ps_outside_test {
namespace {

using PsPack = std::array<uint8_t, 2048>;

struct PsData {
    DataPackKind kind;
    uint8_t number;
    int64_t scr;
    int64_t pts;
    std::vector<uint8_t> payload;
};

// One data pack of the kind with the payload after its headers.
PsPack PsDataPack(const PsData& data) {
    PsPack pack{};
    DataPackWriter writer;
    writer.Attach(pack.data());
    writer.SetStreamNumber(data.number);
    writer.SetSCR(data.scr);
    writer.SetTimeStamps(data.pts, data.pts);
    writer.SetBufferExtension(true);
    writer.SetPayloadSize(static_cast<uint32_t>(data.payload.size()));
    writer.BuildHeaders(data.kind);
    const uint32_t headers = writer.Position();
    switch (data.kind) {
    case DataPackKind::AC3:
        writer.WriteAudioHeader(1, headers + 4);
        break;
    case DataPackKind::LPCM:
        // One frame, 16 bits, two channels, 48 kHz.
        writer.WriteLPCMHeader(1, headers + 7, 0, 0, 0, 16, 1, 0x80, 0);
        break;
    case DataPackKind::Subpicture:
        writer.WriteSubpictureHeader();
        break;
    default:
        writer.SetStreamId();
        break;
    }
    std::memcpy(pack.data() + writer.Position(), data.payload.data(), data.payload.size());
    return pack;
}

class ProgramStreamOutside : public mpegoutside::Scratch {
protected:
    std::vector<uint8_t> MakeAudio(const std::string& name, const std::string& codec) {
        EXPECT_TRUE(mpegoutside::HaveTool("ffmpeg")) << "ffmpeg is missing";
        const std::string path = Path(name);
        mpegoutside::Run(std::string(mpegoutside::Ffmpeg()) +
                         "-f lavfi -i sine=frequency=440:sample_rate=48000 -t 0.024 -ac 2 -b:a 192k -c:a " +
                         codec + " -frames:a 1 '" + path + "'");
        return mpegoutside::ReadFile(path);
    }
};

// The lines of a listing that start with an 8-digit hexadecimal offset.
std::vector<std::string> PsListing(const std::string& text) {
    std::vector<std::string> lines;
    const std::regex line("^[0-9a-f]{8}: .*$", std::regex::multiline);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it)
        lines.push_back(it->str());
    return lines;
}

TEST_F(ProgramStreamOutside, Mpeg2descAndFfprobeReadClocksTimeStampsAndStreamIds) {
    ASSERT_TRUE(mpegoutside::HaveTool("mpeg2desc")) << "mpeg2desc (dvdauthor) is missing";
    ASSERT_TRUE(mpegoutside::HaveTool("ffprobe")) << "ffprobe is missing";
    const std::vector<uint8_t> mp2 = MakeAudio("a.mp2", "mp2");
    const std::vector<uint8_t> ac3 = MakeAudio("a.ac3", "ac3");
    ASSERT_EQ(mp2.size(), 576u);    // 1152 samples at 192 kbit/s
    ASSERT_EQ(ac3.size(), 768u);    // 1536 samples at 192 kbit/s
    std::vector<uint8_t> lpcm(320); // one 1/600 s frame of 16-bit stereo at 48 kHz
    for (size_t k = 0; k < lpcm.size(); ++k) lpcm[k] = static_cast<uint8_t>(k * 7);
    // A subpicture unit of 12 bytes: size, control offset 6, two pixel bytes, one control sequence
    // (delay 0, next 6, start display, end).
    const std::vector<uint8_t> spu = {0x00, 0x0C, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x06, 0x01, 0xFF};

    // Pack k at SCR k/4 s; the time stamps 1 s, 33,333,300 ticks (111,111 at 90 kHz), 1.5 s, 1.75 s.
    const PsData packs[] = {{DataPackKind::MPEGAudio, 0, 6'750'000, 27'000'000, mp2},
                            {DataPackKind::AC3, 0, 13'500'000, 33'333'300, ac3},
                            {DataPackKind::LPCM, 0, 20'250'000, 40'500'000, lpcm},
                            {DataPackKind::Subpicture, 0, 27'000'000, 47'250'000, spu}};
    std::vector<uint8_t> stream;
    PsPack nav{};
    NavPackWriter navWriter;
    navWriter.Attach(nav.data());
    navWriter.SetSCR(0, 1, false);
    stream.insert(stream.end(), nav.begin(), nav.end());
    for (const PsData& data : packs) {
        const PsPack pack = PsDataPack(data);
        stream.insert(stream.end(), pack.begin(), pack.end());
    }
    stream.insert(stream.end(), {0x00, 0x00, 0x01, 0xB9});
    const std::string path = Path("s.mpg");
    mpegoutside::WriteFile(path, stream);

    // mpeg2desc (times cut to milliseconds): every pack and packet where it was written. PES length = 3 + 8
    // bytes of header data (PTS and buffer extension) + the substream header + the payload; the rest of the
    // pack is padding.
    auto pes = [](size_t substream, size_t payload) { return std::to_string(3 + 8 + substream + payload); };
    auto pad = [](size_t substream, size_t payload) {
        return std::to_string(2048 - 14 - 6 - (3 + 8 + substream + payload) - 6);
    };
    const std::vector<std::string> expected = {
        "00000000: mpeg2 pack hdr, 0.000 sec",
        "0000000e: system header; length=18",
        "00000026: pes private2, PCI; length=980",
        "00000400: pes private2, DSI; length=1018",
        "00000800: mpeg2 pack hdr, 0.250 sec",
        "0000080e: pes audio 0; length=" + pes(0, 576) +
            "; hdr=11; pts 1.000 sec; (pext); pstd=4096 (scale=128)",
        "00000a5f: pes padding; length=" + pad(0, 576),
        "00001000: mpeg2 pack hdr, 0.500 sec",
        "0000100e: pes private1, AC3 audio 0; length=" + pes(4, 768) +
            "; hdr=11; pts 1.234 sec; (pext); pstd=59392 (scale=1024)",
        "00001323: pes padding; length=" + pad(4, 768),
        "00001800: mpeg2 pack hdr, 0.750 sec",
        "0000180e: pes private1, LPCM audio 0; length=" + pes(7, 320) +
            "; hdr=11; pts 1.500 sec; (pext); pstd=59392 (scale=1024)",
        "00001966: pes padding; length=" + pad(7, 320),
        "00002000: mpeg2 pack hdr, 1.000 sec",
        "0000200e: pes private1, subpicture 0; length=" + pes(1, 12) +
            "; hdr=11; pts 1.750 sec; (pext); pstd=59392 (scale=1024)",
        "0000202c: pes padding; length=" + pad(1, 12),
        "00002800: end of program stream",
    };
    EXPECT_EQ(PsListing(mpegoutside::Run("mpeg2desc < '" + path + "' 2>&1")), expected);

    // ffprobe: the streams by id (private stream 1 substreams by their substream id) and one packet
    // each with its 90 kHz time stamp and payload.
    const std::string streams = mpegoutside::Run("ffprobe -v error -show_entries stream=index,id,codec_name "
                                                 "-of compact=nokey=1 '" +
                                                 path + "' 2>&1");
    for (const char* row : {"stream|0|dvd_nav_packet|0x1bf", "stream|1|mp2|0x1c0", "stream|2|ac3|0x80",
                            "stream|3|pcm_dvd|0xa0", "stream|4|dvd_subtitle|0x20"})
        EXPECT_NE(streams.find(std::string(row) + "\n"), std::string::npos) << row << "\n" << streams;
    const std::string packets =
        mpegoutside::Run("ffprobe -v error -show_entries packet=stream_index,pts,size,pos "
                         "-of compact=nokey=1 '" +
                         path + "' 2>&1");
    // The LPCM packet keeps the last 3 bytes of its substream header (the format bytes) in front.
    for (const char* row : {"packet|1|90000|576|2062", "packet|2|111111|768|4110", "packet|3|135000|323|6158",
                            "packet|4|157500|12|8206"})
        EXPECT_NE(packets.find(std::string(row) + "\n"), std::string::npos) << row << "\n" << packets;
}

} // namespace
} // namespace ps_outside_test
