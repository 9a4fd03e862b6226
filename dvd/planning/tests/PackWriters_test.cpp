// Navigation and data pack writers: field placement, padding rules, dumps, and a read-back with libdvdread.
#include <gtest/gtest.h>

#include <dvdread/nav_read.h>
#include <dvdread/nav_types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/planning/PackWriters.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

struct NavField {
    uint32_t offset;
    uint32_t bytes;
    const char* field;
    std::vector<const char*> labels;
};

const std::vector<NavField> kNavFields = {
#include "NavPackLayout.inc"
};

// The offset of a row of the field table by its field text.
uint32_t FieldOffset(const std::string& field) {
    for (const NavField& row : kNavFields)
        if (field == row.field) return row.offset;
    ADD_FAILURE() << "no row " << field;
    return 0;
}

// A field of libdvdread's packed records, copied out (a reference to it may be misaligned).
template <class T> T Copy(T value) {
    return value;
}

uint32_t U32At(const uint8_t* pack, uint32_t offset) {
    return ReadU32BE(pack + offset);
}

class NavPack : public ::testing::Test {
protected:
    void SetUp() override {
        pack_.fill(0xEE);
        writer_.Attach(pack_.data());
    }
    std::array<uint8_t, 2048> pack_{};
    NavPackWriter writer_;
};

TEST_F(NavPack, FieldTableTilesThePack) {
    uint32_t next = 0;
    for (const NavField& row : kNavFields) {
        EXPECT_EQ(row.offset, next) << row.field;
        next = row.offset + row.bytes;
    }
    EXPECT_EQ(next, 2048u);
    for (uint8_t byte : pack_) EXPECT_NE(byte, 0xEE); // Attach writes every byte
}

TEST_F(NavPack, EverySetterWritesItsFieldsAtTheTableOffsets) {
    writer_.SetSCR(27'000'000, 1, true);
    writer_.SetLBN(0x00012345);
    writer_.SetUOPs(0x12345678);
    writer_.SetPTMs(300 * 1000, 300 * 2000, 300 * 1999);
    writer_.SetCellTime(0x00010203);
    writer_.SetVOBUEnd(77);
    writer_.SetRefEnd(0, 11);
    writer_.SetRefEnd(1, 22);
    writer_.SetRefEnd(2, 33);
    writer_.SetRefEnd(3, 44); // no such field: nothing
    writer_.SetIds(0x0102, 5, 9);
    const uint8_t* p = pack_.data();
    EXPECT_EQ(std::vector<uint8_t>(p + FieldOffset("SCR"), p + FieldOffset("SCR") + 6),
              (std::vector<uint8_t>{0x44, 0x00, 0x16, 0xFC, 0x84, 0x01}));
    EXPECT_EQ(p[23], 0x04);
    EXPECT_EQ(p[25] & 0x80, 0x80);
    EXPECT_EQ(U32At(p, 45), 0x00012345u);
    EXPECT_EQ(U32At(p, FieldOffset("NV_PCK_SCR")), 90'000u);
    EXPECT_EQ(U32At(p, 1035), 0x00012345u);
    EXPECT_EQ(U32At(p, FieldOffset("VOBU_UOP_CTL")), 0x12345678u & 0x01FDFFF8u);
    EXPECT_EQ(U32At(p, FieldOffset("VOBU_S_PTM")), 1000u);
    EXPECT_EQ(U32At(p, FieldOffset("VOBU_E_PTM")), 2000u);
    EXPECT_EQ(U32At(p, FieldOffset("VOBU_SE_E_PTM")), 1999u);
    EXPECT_EQ(U32At(p, 69), 0x00010203u);
    EXPECT_EQ(U32At(p, 1059), 0x00010203u);
    EXPECT_EQ(U32At(p, FieldOffset("VOBU_EA")), 77u);
    EXPECT_EQ(U32At(p, 1043), 11u);
    EXPECT_EQ(U32At(p, 1047), 22u);
    EXPECT_EQ(U32At(p, 1051), 33u);
    EXPECT_EQ(U32At(p, 1055), 0x01020905u); // VOB id, the extra byte, then the cell id
    EXPECT_EQ(p[FieldOffset("VOBU_C_IDN")], 5);
    writer_.SetSCR(0, 0, false);
    EXPECT_EQ(p[25] & 0x80, 0x00);
}

TEST_F(NavPack, ProtectionAndUserOperationMasks) {
    const int apsBits[][2] = {{0, 0x00}, {1, 0x40}, {2, 0x80}, {3, 0xC0}};
    for (const auto& c : apsBits) {
        writer_.SetAPS(c[0]);
        EXPECT_EQ(pack_[49], c[1]) << c[0];
    }
    writer_.SetAPS(4); // out of range: unchanged
    EXPECT_EQ(pack_[49], 0xC0);
    writer_.SetUOPs(0xFFFFFFFF);
    EXPECT_EQ(U32At(pack_.data(), 53), 0x01FDFFF8u);
}

TEST_F(NavPack, HighlightTimesBecomeAbsoluteExceptNoEnd) {
    WriteU32BE(pack_.data() + 147, 0xFFFFFFFF);
    WriteU32BE(pack_.data() + 151, 0xFFFFFFFF);
    writer_.SetHighlight(1, 300 * 500);
    EXPECT_EQ(ReadU16BE(pack_.data() + 141), 1);
    EXPECT_EQ(U32At(pack_.data(), 143), 500u);
    EXPECT_EQ(U32At(pack_.data(), 147), 0xFFFFFFFFu);
    EXPECT_EQ(U32At(pack_.data(), 151), 0xFFFFFFFFu);
    WriteU32BE(pack_.data() + 147, 100);
    WriteU32BE(pack_.data() + 151, 40);
    writer_.SetHighlight(7, 300 * 500); // status out of range: kept
    EXPECT_EQ(ReadU16BE(pack_.data() + 141), 1);
    EXPECT_EQ(U32At(pack_.data(), 147), 600u);
    EXPECT_EQ(U32At(pack_.data(), 151), 540u);
}

TEST_F(NavPack, DumpPrintsTheLabelsInTableOrder) {
    std::ostringstream out;
    DumpNavPack(out, pack_.data());
    const std::string text = out.str();
    ASSERT_EQ(text.rfind("Nav Pack Header\n", 0), 0u);
    std::size_t at = 0;
    for (const NavField& row : kNavFields) {
        for (const char* label : row.labels) {
            const std::size_t found = text.find(label, at);
            ASSERT_NE(found, std::string::npos) << label << " after " << at;
            at = found + std::strlen(label);
        }
    }
    EXPECT_NE(text.find("----Header Len        18\n"), std::string::npos); // 22-character label column
    EXPECT_NE(text.find("----pack_start_code   00.00.01.ba.\n"), std::string::npos);
}

// libdvdread reads the PCI from byte 45 and the DSI from byte 1031 of the pack.
TEST_F(NavPack, LibdvdreadReadsBackEveryWrittenField) {
    writer_.SetSCR(27'000'000 + 299, 1, true);
    writer_.SetLBN(1234);
    writer_.SetAPS(2);
    writer_.SetUOPs(0x00000008);
    writer_.SetPTMs(300 * 3600, 300 * 48'648, 300 * 48'000);
    writer_.SetCellTime(0x00012345);
    WriteU32BE(pack_.data() + 147, 0xFFFFFFFF);
    WriteU32BE(pack_.data() + 151, 9);
    writer_.SetHighlight(0, 300 * 3600); // status 0: libdvdread asks for buttons otherwise
    writer_.SetVOBUEnd(200);
    writer_.SetRefEnd(0, 50);
    writer_.SetRefEnd(1, 80);
    writer_.SetRefEnd(2, 120);
    writer_.SetIds(3, 4, 0);
    NavSeamlessInfo seamless;
    seamless.preunit = true;
    seamless.unitEnd = true;
    seamless.unitEndAddress = 0x1111;
    seamless.nextUnitStart = 0x2222;
    seamless.nextUnitSize = 0x3333;
    seamless.videoStart = 3600;
    seamless.videoEnd = 90'000;
    for (uint32_t k = 0; k < 8; ++k) {
        seamless.stop1[k] = 100 + k;
        seamless.stop2[k] = 200 + k;
        seamless.gap1[k] = 300 + k;
        seamless.gap2[k] = 400 + k;
    }
    writer_.SetSeamless(seamless);
    std::array<uint32_t, 9> addresses{};
    std::array<uint16_t, 9> sizes{};
    for (uint32_t i = 0; i < 9; ++i)
        addresses[i] = 0x80000000u | (10 * i), sizes[i] = static_cast<uint16_t>(i + 1);
    writer_.SetAngles(addresses, sizes);
    std::array<uint32_t, 42> search{};
    for (uint32_t i = 0; i < 42; ++i) search[i] = 0x80000000u | (i * 7);
    search[20] = 0x3FFFFFFF;
    writer_.SetSearch(search);
    for (int i = 0; i < 8; ++i) writer_.SetAudioSync(i, static_cast<uint16_t>(i * 3));
    for (int i = 0; i < 32; ++i) writer_.SetSubpictureSync(i, static_cast<uint32_t>(i * 5));

    pci_t pci{};
    dsi_t dsi{};
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    navRead_PCI(&pci, pack_.data() + 45);
    navRead_DSI(&dsi, pack_.data() + 1031);
    const std::string reports =
        ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(reports.find("CHECK_VALUE"), std::string::npos) << reports;
    EXPECT_EQ(Copy(pci.pci_gi.nv_pck_lbn), 1234u);
    EXPECT_EQ(Copy(pci.pci_gi.vobu_cat), 0x8000);
    uint32_t uops = 0;
    std::memcpy(&uops, &pci.pci_gi.vobu_uop_ctl, sizeof(uops));
    EXPECT_NE(uops, 0u); // the one allowed bit arrives
    EXPECT_EQ(Copy(pci.pci_gi.vobu_s_ptm), 3600u);
    EXPECT_EQ(Copy(pci.pci_gi.vobu_e_ptm), 48'648u);
    EXPECT_EQ(Copy(pci.pci_gi.vobu_se_e_ptm), 48'000u);
    EXPECT_EQ(Copy(pci.pci_gi.e_eltm.hour), 0x00);
    EXPECT_EQ(Copy(pci.pci_gi.e_eltm.minute), 0x01);
    EXPECT_EQ(Copy(pci.pci_gi.e_eltm.second), 0x23);
    EXPECT_EQ(Copy(pci.pci_gi.e_eltm.frame_u), 0x45);
    EXPECT_EQ(Copy(pci.hli.hl_gi.hli_ss), 0);
    EXPECT_EQ(Copy(pci.hli.hl_gi.hli_s_ptm), 3600u);
    EXPECT_EQ(Copy(pci.hli.hl_gi.hli_e_ptm), 0xFFFFFFFFu);
    EXPECT_EQ(Copy(pci.hli.hl_gi.btn_se_e_ptm), 3609u);

    EXPECT_EQ(Copy(dsi.dsi_gi.nv_pck_scr), 90'000u);
    EXPECT_EQ(Copy(dsi.dsi_gi.nv_pck_lbn), 1234u);
    EXPECT_EQ(Copy(dsi.dsi_gi.vobu_ea), 200u);
    EXPECT_EQ(Copy(dsi.dsi_gi.vobu_1stref_ea), 50u);
    EXPECT_EQ(Copy(dsi.dsi_gi.vobu_2ndref_ea), 80u);
    EXPECT_EQ(Copy(dsi.dsi_gi.vobu_3rdref_ea), 120u);
    EXPECT_EQ(Copy(dsi.dsi_gi.vobu_vob_idn), 3);
    EXPECT_EQ(Copy(dsi.dsi_gi.zero1), 0);
    EXPECT_EQ(Copy(dsi.dsi_gi.vobu_c_idn), 4);
    EXPECT_EQ(Copy(dsi.dsi_gi.c_eltm.minute), 0x01);
    EXPECT_EQ(Copy(dsi.sml_pbi.category), 0x9000);
    EXPECT_EQ(Copy(dsi.sml_pbi.ilvu_ea), 0x1111u);
    EXPECT_EQ(Copy(dsi.sml_pbi.ilvu_sa), 0x2222u);
    EXPECT_EQ(Copy(dsi.sml_pbi.size), 0x3333);
    EXPECT_EQ(Copy(dsi.sml_pbi.vob_v_s_s_ptm), 3600u);
    EXPECT_EQ(Copy(dsi.sml_pbi.vob_v_e_e_ptm), 90'000u);
    for (uint32_t k = 0; k < 8; ++k) {
        EXPECT_EQ(Copy(dsi.sml_pbi.vob_a[k].stp_ptm1), 100 + k);
        EXPECT_EQ(Copy(dsi.sml_pbi.vob_a[k].stp_ptm2), 200 + k);
        EXPECT_EQ(Copy(dsi.sml_pbi.vob_a[k].gap_len1), 300 + k);
        EXPECT_EQ(Copy(dsi.sml_pbi.vob_a[k].gap_len2), 400 + k);
    }
    for (uint32_t i = 0; i < 9; ++i) {
        EXPECT_EQ(Copy(dsi.sml_agli.data[i].address), addresses[i]);
        EXPECT_EQ(Copy(dsi.sml_agli.data[i].size), sizes[i]);
    }
    // The 42 search values in libdvdread's grouping: next video, 19 forward, next, previous, 19 backward,
    // previous video.
    std::vector<uint32_t> read;
    read.push_back(Copy(dsi.vobu_sri.next_video));
    for (int i = 0; i < 19; ++i) read.push_back(Copy(dsi.vobu_sri.fwda[i]));
    read.push_back(Copy(dsi.vobu_sri.next_vobu));
    read.push_back(Copy(dsi.vobu_sri.prev_vobu));
    for (int i = 0; i < 19; ++i) read.push_back(Copy(dsi.vobu_sri.bwda[i]));
    read.push_back(Copy(dsi.vobu_sri.prev_video));
    EXPECT_EQ(read, std::vector<uint32_t>(search.begin(), search.end()));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Copy(dsi.synci.a_synca[i]), i * 3);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(Copy(dsi.synci.sp_synca[i]), static_cast<uint32_t>(i * 5));
}

TEST_F(NavPack, ThirdIdValueLandsInTheByteLibdvdreadCallsReserved) {
    writer_.SetIds(1, 2, 7);
    dsi_t dsi{};
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    navRead_DSI(&dsi, pack_.data() + 1031);
    const std::string reports =
        ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    EXPECT_NE(reports.find("dsi_gi.zero1"), std::string::npos) << reports;
    EXPECT_EQ(Copy(dsi.dsi_gi.zero1), 7);
    EXPECT_EQ(Copy(dsi.dsi_gi.vobu_c_idn), 2);
}

// ---- Data packs ----

struct PaddingCase {
    uint32_t payload;
    uint32_t stuffing; // bytes of 0xFF in the PES header
    uint32_t padding;  // bytes of the padding packet
    uint16_t pesLength;
};

TEST(DataPack, SpareBytesBecomeStuffingOrAPaddingPacket) {
    // Video, no time stamps or extension: the payload starts at 23.
    const PaddingCase cases[] = {
        {2025, 0, 0, 2028}, {2018, 7, 0, 2028}, {2024, 1, 0, 2028}, {2017, 0, 8, 2020}, {100, 0, 1925, 103},
    };
    for (const PaddingCase& c : cases) {
        std::array<uint8_t, 2048> pack{};
        DataPackWriter writer;
        writer.Attach(pack.data());
        writer.SetPayloadSize(c.payload);
        writer.BuildHeaders(DataPackKind::Video);
        writer.SetStreamId();
        EXPECT_EQ(pack[17], 0xE0);
        EXPECT_EQ(GetPESPacketLength(pack.data() + 14), c.pesLength) << c.payload;
        EXPECT_EQ(pack[22], c.stuffing) << c.payload;
        EXPECT_EQ(writer.Position(), 23 + c.stuffing) << c.payload;
        for (uint32_t i = 0; i < c.stuffing; ++i) EXPECT_EQ(pack[23 + i], 0xFF);
        if (c.padding) {
            const uint32_t at = 2048 - c.padding;
            EXPECT_EQ(std::vector<uint8_t>(pack.begin() + at, pack.begin() + at + 4),
                      (std::vector<uint8_t>{0x00, 0x00, 0x01, 0xBE}));
            EXPECT_EQ(ReadU16BE(pack.data() + at + 4), c.padding - 6);
            EXPECT_EQ(pack[2047], 0xFF);
            EXPECT_EQ(pack[at - 1], 0x00); // the payload's last byte is not touched
        }
        // Pack header plus PES packet plus padding cover the pack exactly.
        EXPECT_EQ(14u + 6u + GetPESPacketLength(pack.data() + 14) + c.padding, 2048u);
    }
}

TEST(DataPack, PayloadThatDoesNotFitIsRefusedWithoutWriting) {
    std::array<uint8_t, 2048> pack{};
    DataPackWriter writer;
    writer.Attach(pack.data());
    writer.SetPayloadSize(2026);
    EXPECT_THROW(writer.BuildHeaders(DataPackKind::Video), KV_X);
    writer.SetPayloadSize(0xFFFFFFFFu);
    EXPECT_THROW(writer.BuildHeaders(DataPackKind::AC3), KV_X);
}

struct SubstreamCase {
    DataPackKind kind;
    uint8_t number;
    uint8_t pesId;
    uint8_t substreamId;
    uint32_t headerBytes; // substream header
};

TEST(DataPack, StreamAndSubstreamIdsByKind) {
    const SubstreamCase cases[] = {
        {DataPackKind::Video, 0, 0xE0, 0, 0},          {DataPackKind::MPEGAudio, 9, 0xC1, 0, 0},
        {DataPackKind::AC3, 2, 0xBD, 0x82, 4},         {DataPackKind::LPCM, 1, 0xBD, 0xA1, 7},
        {DataPackKind::Subpicture, 33, 0xBD, 0x21, 1}, {DataPackKind::DIVX, 0, 0xBD, 0xFF, 9},
        {DataPackKind::DTS, 3, 0xBD, 0x8B, 4},
    };
    for (const SubstreamCase& c : cases) {
        std::array<uint8_t, 2048> pack{};
        DataPackWriter writer;
        writer.Attach(pack.data());
        writer.SetStreamNumber(c.number);
        writer.SetSCR(27'000'000);
        writer.SetTimeStamps(27'000'000, 27'000'000);
        writer.SetBufferExtension(true);
        writer.SetPayloadSize(500);
        writer.BuildHeaders(c.kind);
        const uint32_t headers = writer.Position();
        switch (c.kind) {
        case DataPackKind::Video:
        case DataPackKind::MPEGAudio:
            writer.SetStreamId();
            break;
        case DataPackKind::AC3:
        case DataPackKind::DTS:
            writer.WriteAudioHeader(2, headers + 4 + 10);
            break;
        case DataPackKind::LPCM:
            writer.WriteLPCMHeader(1, headers + 7, 1, 0, 33, 24, 1, 0x80, 1);
            break;
        case DataPackKind::Subpicture:
            writer.WriteSubpictureHeader();
            break;
        case DataPackKind::DIVX:
            writer.WriteDIVXHeader();
            break;
        }
        EXPECT_EQ(pack[17], c.pesId) << static_cast<int>(c.kind);
        EXPECT_EQ(writer.Position() - headers, c.headerBytes) << static_cast<int>(c.kind);
        if (c.headerBytes) {
            EXPECT_EQ(pack[headers], c.substreamId) << static_cast<int>(c.kind);
        }
        const uint32_t expectedHeaderData = (c.kind == DataPackKind::Video ? 10 : 5) + 3;
        EXPECT_EQ(pack[22], expectedHeaderData) << static_cast<int>(c.kind);
    }
}

TEST(DataPack, AudioSubstreamHeadersCarryFramesPointerAndLPCMFormat) {
    std::array<uint8_t, 2048> pack{};
    DataPackWriter writer;
    writer.Attach(pack.data());
    writer.SetStreamNumber(0);
    writer.SetPayloadSize(1000);
    writer.BuildHeaders(DataPackKind::LPCM);
    ASSERT_EQ(writer.Position(), 23u);
    writer.WriteLPCMHeader(3, 23 + 7 + 16, 1, 1, 0x25, 20, 5, 0x80, 1);
    EXPECT_EQ(std::vector<uint8_t>(pack.begin() + 23, pack.begin() + 30),
              (std::vector<uint8_t>{0xA0, 0x03, 0x00, 0x14, 0xC5, 0x55, 0x80}));
    EXPECT_EQ(writer.Position(), 30u);
}

TEST(DataPack, DumpsCarryTheirTitlesAndLabelsInOrder) {
    struct DumpCase {
        DataPackKind kind;
        void (*dump)(std::ostream&, const uint8_t*);
        std::vector<const char*> labels;
    };
    const DumpCase cases[] = {
        {DataPackKind::Video,
         DumpVideoPack,
         {"Video Pack Header", "----pack_start_code", "----scr", "----mux&stuff", "--Packet Header",
          "----packet_start_code", "----streamID", "----PESLen", "----PES", "----PTS", "----DTS",
          "----PES private"}},
        {DataPackKind::AC3,
         DumpAudioPack,
         {"Audio Pack Header", "--Packet Header", "----streamID", "----PTS", "----PES private",
          "----Stuffing", "----AC3Private"}},
        {DataPackKind::LPCM, DumpAudioPack, {"Audio Pack Header", "----PES", "----PCMPrivate"}},
        {DataPackKind::Subpicture,
         DumpSubpicturePack,
         {"SubPicture Pack Header", "----PTS", "----SP substream id"}},
        {DataPackKind::DIVX,
         DumpDIVXPack,
         {"DIVX Pack Header", "----DIVX substream id", "----DIVX", "----Version"}},
    };
    for (const DumpCase& c : cases) {
        std::array<uint8_t, 2048> pack{};
        DataPackWriter writer;
        writer.Attach(pack.data());
        writer.SetTimeStamps(27'000'000, 26'000'000);
        writer.SetBufferExtension(true);
        // AC-3: leave 3 spare bytes so that the dump shows stuffing.
        writer.SetPayloadSize(c.kind == DataPackKind::AC3 ? 2048 - 31 - 4 - 3 : 700);
        writer.BuildHeaders(c.kind);
        if (c.kind == DataPackKind::Video) writer.SetStreamId();
        if (c.kind == DataPackKind::AC3) writer.WriteAudioHeader(1, writer.Position() + 4);
        if (c.kind == DataPackKind::LPCM)
            writer.WriteLPCMHeader(1, writer.Position() + 7, 0, 0, 0, 16, 1, 0x80, 0);
        if (c.kind == DataPackKind::Subpicture) writer.WriteSubpictureHeader();
        if (c.kind == DataPackKind::DIVX) writer.WriteDIVXHeader();
        std::ostringstream out;
        c.dump(out, pack.data());
        const std::string text = out.str();
        std::size_t at = 0;
        for (const char* label : c.labels) {
            const std::size_t found = text.find(label, at);
            ASSERT_NE(found, std::string::npos) << label << " in\n" << text;
            at = found + std::strlen(label);
        }
        if (c.kind == DataPackKind::Video) {
            EXPECT_NE(text.find("----PTS               90000\n"), std::string::npos) << text;
            EXPECT_NE(text.find("----streamID          e0\n"), std::string::npos) << text;
        }
    }
}

} // namespace
