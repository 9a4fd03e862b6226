// DDP package: layer sector ranges, levels and sector sizes by sink and protection, the lead-in control
// data, the VOB table and text block, and the script errors.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "dvd/image/ddp/DDPPackage.h"
#include "dvd/image/ddp/DDPRecords.h"
#include "dvd/image/tests/DDPTestScript.h"
#include "dvd/platform/devices/tests/DeviceTestSim.h"
#include "dvd/schemas/image/DeviceInfo.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/image/ImageInfoEditors.h"
#include "dvd/schemas/image/ImageOptions.h"
#include "dvd/schemas/image/ImageSink.h"
#include "dvd/schemas/image/MasterOptions.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"
#include "dvd/tree/undo/UndoLog.h"
#include "outside/qorvel/Simulator.h"

namespace ddp_package_test {

using ddptest::DDPScript;

// The engine error f raises: code, 0 when none.
int32_t RaisedCode(const std::function<void()>& f) {
    // KV_X is the one type caught here, so an exception of another type leaves the helper and
    // fails the calling test. A normal return gives 0, which lets the error table further down use
    // 0 for its accepted rows.
    try {
        f();
    } catch (const KV_X& error) {
        return error.GetError();
    }
    return 0;
}

std::string Bytes(const uint8_t* p, size_t n) {
    return std::string(reinterpret_cast<const char*>(p), n);
}

TEST(DDPPackage, SingleLayerOfTwoMillionSectorsSpansTheDataZoneStart) {
    DDPScript doc;
    doc.SetSectors(2000000);
    DVD_DDPPackage package(nullptr);
    Image::ImageScript script = doc.Script();
    package.FillFromScript(script);
    const DDP_DVD_TapeDescriptor& layer = package.GetDescriptor(0);
    // The end sector is inclusive: 196608 + 2000000 - 1 = 2196607, which is 0x21847F.
    EXPECT_EQ(layer.GetStartSector(), 0x30000u);
    EXPECT_EQ(layer.GetEndSector(), 0x21847Fu);
    EXPECT_EQ(package.GetVersion(), 1);
    EXPECT_EQ(layer.GetDDPID().GetVersionText(), "DDP 2.00");
    // The image entry: "VVVM", "D0", 2,000,000 sectors from 0x30000 (196608), code '0' (2048 bytes).
    const uint8_t* image = layer.GetImageStream().GetPacket();
    EXPECT_EQ(Bytes(image, 6), "VVVMD0");
    EXPECT_EQ(Bytes(image + 14, 16), "0200000000196608");
    EXPECT_EQ(Bytes(image + 38, 4), "DV00");
    // The identifier: "DV", one side, side 0, one layer, layer 0, path 'I', 12 cm, unprotected.
    EXPECT_EQ(Bytes(layer.GetDDPID().GetPacket() + 87, 10), "DV1010IB00");
    EXPECT_EQ(layer.GetLeadinStream().GetSectorSize(), 2048);
}

TEST(DDPPackage, OppositeTrackPathLayerOneCountsDownFromTheComplement) {
    DDPScript doc;
    // The second argument is the total of both layers, so layer 1 gets 1900000 - 1000000 = 900000
    // sectors.
    doc.SetTwoLayers(1000000, 1900000, true);
    DVD_DDPPackage package(nullptr);
    Image::ImageScript script = doc.Script();
    package.FillFromScript(script);
    EXPECT_TRUE(package.IsOppositeTrackPath());
    EXPECT_EQ(package.GetDescriptor(0).GetStartSector(), 0x30000u);
    EXPECT_EQ(package.GetDescriptor(0).GetEndSector(), 0x12423Fu);
    const DDP_DVD_TapeDescriptor& layer1 = package.GetDescriptor(1);
    // Layer 0 ends at 196608 + 999999 = 1196607 (0x12423F). Layer 1 starts at the 24-bit
    // complement of that, 0xFFFFFF - 0x12423F = 0xEDBDC0, and its 900000 sectors end at 0xFB795F.
    EXPECT_EQ(layer1.GetStartSector(), 0xEDBDC0u);
    EXPECT_EQ(layer1.GetEndSector(), 0xFB795Fu);
    EXPECT_EQ(layer1.GetSectorCount(true), 900000u);
    // Layer 1's image entry holds the complement of its start: layer 0's last sector (1,196,607).
    EXPECT_EQ(layer1.GetImageStream().GetDataStreamStart(), 0x12423Fu);
    EXPECT_EQ(layer1.GetDDPID().GetTrackPath(), 'O');
    // Lead-in format byte 2: two layers (bit 5), opposite path (bit 4), layer type 1; end sectors.
    int32_t length = 0;
    // Without sector headers the 16 control sectors take 16 * 2048 = 32768 bytes and format byte n
    // sits at control[n]. With 2054-byte sectors it would sit at n + 6.
    const uint8_t* control = package.GetDescriptor(0).GetLeadinControl().GetData(&length);
    ASSERT_EQ(length, 32768);
    EXPECT_EQ(control[2], 0x31);
    EXPECT_EQ(control[3], 0x10);
    // Three four-byte big-endian numbers: data start 0x030000, data end 0xFB795F (the last sector
    // of layer 1) and layer 0 end 0x12423F. The explicit 12 keeps the zero bytes of the literal.
    EXPECT_EQ(Bytes(control + 4, 12), Bytes((const uint8_t*)"\0\x03\0\0\0\xFB\x79\x5F\0\x12\x42\x3F", 12));
}

TEST(DDPPackage, LevelAndSectorSizesFollowProtectionAndRegions) {
    struct Case {
        uint32_t cssType;
        bool headers;
        uint32_t regions;
        const char* level;
        int32_t imageSector, controlSector;
        char protection;
        const char* variantField; // bytes 97-103
    };
    // In these rows the image sector size follows the headers flag alone, while the control
    // sectors grow to 2054 bytes for headers or for a region bit. The last row shows the two sizes
    // apart.
    const Case cases[] = {
        {0, false, 0, "DDP 2.00", 2048, 2048, '0', "       "},
        {0, true, 0, "DDP 2.00", 2054, 2054, '0', "       "},     // a file sink keeps the headers
        {1, false, 0, "DDP 2.00", 2048, 2048, '3', "       "},    // protected under 2.00: '3', no hex
        {2, false, 0, "DDV 1.00", 2048, 2048, '4', "A010001"},    // type 2 raises the level
        {2, true, 0xFE, "DDV 1.00", 2054, 2054, '5', "A01FE01"},  // headers: '5'; regions in hex
        {0, false, 0x01, "DDP 2.00", 2048, 2054, '0', "       "}, // any region bit: 2054 control
    };
    for (const Case& c : cases) {
        DDPScript doc;
        doc.AddFile(c.cssType, c.headers);
        doc.SetSectors(32, c.headers ? 2054 : 2048);
        doc.Master().SetPlayableRegions(c.regions);
        DVD_DDPPackage package(nullptr);
        Image::ImageScript script = doc.Script();
        package.FillFromScript(script);
        const DDP_DVD_TapeDescriptor& layer = package.GetDescriptor(0);
        SCOPED_TRACE(std::to_string(c.cssType) + (c.headers ? " headers " : " ") + std::to_string(c.regions));
        EXPECT_EQ(layer.GetDDPID().GetVersionText(), c.level);
        EXPECT_EQ(layer.GetImageStream().GetSectorSize(), c.imageSector);
        EXPECT_EQ(layer.GetLeadinStream().GetSectorSize(), c.controlSector);
        EXPECT_EQ(layer.GetDDPID().GetProtectionCode(), c.protection);
        // The field is 'A', then two hex digits each for system type, region mask and variant:
        // "A01FE01" is type 01, mask FE, variant 01. The script's type 2 is written as 01.
        EXPECT_EQ(Bytes(layer.GetDDPID().GetPacket() + 97, 7), c.variantField);
        // In the last row the field above is blank and the mask still reads back as 0x01, so
        // GetRegionMask does not depend on those bytes.
        EXPECT_EQ(layer.GetDDPID().GetRegionMask(), uint8_t(c.regions));
        int32_t length = 0;
        layer.GetLeadinControl().GetData(&length);
        EXPECT_EQ(length, 16 * c.controlSector);
    }
}

TEST(DDPPackage, HeadersOfTheControlSectorsCarryTypeAndRegions) {
    DDPScript doc;
    doc.AddFile(1, false);
    doc.SetSectors(16);
    // The file has no headers; the region bits are what make the control sectors 2054 bytes, hence
    // 16 * 2054 = 32864 below.
    doc.Master().SetPlayableRegions(0xFE);
    DVD_DDPPackage package(nullptr);
    Image::ImageScript script = doc.Script();
    package.FillFromScript(script);
    int32_t length = 0;
    const uint8_t* data = package.GetDescriptor(0).GetLeadinControl().GetData(&length);
    ASSERT_EQ(length, 32864);
    for (int sector = 0; sector < 16; ++sector) {
        const uint8_t* header = data + sector * 2054;
        // Sectors 0 and 1 keep six zero header bytes. From sector 2 on, byte 0 holds the
        // protection type and byte 5 the region mask.
        const bool filled = sector >= 2;
        EXPECT_EQ(Bytes(header, 6),
                  filled ? Bytes((const uint8_t*)"\x01\0\0\0\0\xFE", 6) : std::string(6, '\0'))
            << sector;
    }
    EXPECT_EQ(data[6], 0x01);
    EXPECT_EQ(data[7], 0x02); // 12 cm, rate 2
}

TEST(DDPPackage, VobTableAndTextStreamsTakeTheirLengths) {
    DDPScript doc;
    doc.SetSectors(16);
    // The table has a 16-byte header and 16 bytes per row: 16 + 63 * 16 = 1024 bytes used.
    doc.AddVobRows(63);
    Image::T5Text text;
    doc.Master().GetT5Text(text);
    text.SetDiskId("DISC 1");
    DVD_DDPPackage package(nullptr);
    Image::ImageScript script = doc.Script();
    package.FillFromScript(script);
    int32_t used = 0, written = 0;
    const uint8_t* table = package.GetVobTable().GetData(&used, &written);
    EXPECT_EQ(used, 1024);
    // The data is padded to a whole 2048-byte sector, so more is written than used. The map entry
    // checked below records the used length.
    EXPECT_EQ(written, 2048);
    EXPECT_EQ(Bytes(table, 16), "VOBLT1.000000000");
    // The row ends with two four-byte big-endian addresses, 0x30000 and 0x3000F, which match the
    // first and last sector of the 16-sector image.
    EXPECT_EQ(Bytes(table + 16, 16), Bytes((const uint8_t*)"\x01\x01\0\0\0\0\0\0\0\x03\0\0\0\x03\0\x0F", 16));
    const DDP_DVD_TapeDescriptor& layer = package.GetDescriptor(0);
    EXPECT_EQ(layer.GetVobTableStream().GetDataStreamLength(), 1024u);
    EXPECT_EQ(Bytes(layer.GetVobTableStream().GetPacket() + 4, 2), "D5");
    ASSERT_TRUE(package.GetT5Text().IsPresent());
    EXPECT_EQ(layer.GetT5TextStream().GetDataStreamLength(), 1024u);
    const uint8_t* block = package.GetT5Text().GetData(&used);
    EXPECT_EQ(Bytes(block, 16), "DVDVideoDISC 1  ");
    EXPECT_EQ(Bytes(block + 408, 4), "Tape");
}

TEST(DDPPackage, ScriptErrorsRaiseTheirCodes) {
    struct Case {
        const char* what;
        std::function<void(DDPScript&)> edit;
        int32_t code;
    };
    // Two limits are tested on both sides. A single 12 cm layer takes up to 2294912 sectors. A VOB
    // table takes up to 19168 bytes: 1197 rows need 16 + 1197 * 16 = 19168, and one more needs
    // 19184.
    const Case cases[] = {
        {"no layers", [](DDPScript& d) { d.Master().SetLayerCount(0); }, -27003},
        {"three layers", [](DDPScript& d) { d.Master().SetLayerCount(3); }, -27003},
        {"three sides", [](DDPScript& d) { d.Master().SetSideCount(3); }, -27001},
        {"disc size 3", [](DDPScript& d) { d.Master().SetDiscSize(DDPMasterDefs::eDiscDiameter(3)); },
         -27005},
        {"one sector too many", [](DDPScript& d) { d.SetSectors(2294913); }, -27007},
        {"the largest layer", [](DDPScript& d) { d.SetSectors(2294912); }, 0},
        {"empty image", [](DDPScript& d) { d.SetSectors(0); }, -27007},
        {"1,198 VOB rows", [](DDPScript& d) { d.AddVobRows(1198); }, -27007},
        {"1,197 VOB rows", [](DDPScript& d) { d.AddVobRows(1197); }, 0},
        {"layer 0 beyond the image", [](DDPScript& d) { d.SetTwoLayers(2000, 1000, false); }, -27007},
        {"8 cm two layers over the limit",
         [](DDPScript& d) {
             d.Master().SetDiscSize(DDPMasterDefs::eDiscDiameter(1));
             // Both layers get 649409 sectors, one above the 8 cm two-layer limit of 649408. The
             // smaller disc size is what brings that limit in; 12 cm would allow 2084960.
             d.SetTwoLayers(649409, 649409 * 2, false);
         },
         -27007},
    };
    for (const Case& c : cases) {
        DDPScript doc;
        // An accepted size goes in before the edit, so a row that changes something else is not
        // refused for its sector count.
        doc.SetSectors(1600);
        c.edit(doc);
        DVD_DDPPackage package(nullptr);
        Image::ImageScript script = doc.Script();
        debugcapture::Start();
        EXPECT_EQ(RaisedCode([&] { package.FillFromScript(script); }), c.code) << c.what;
        debugcapture::Take();
    }
}

TEST(DDPPackage, ARemainderIsReportedThenRefused) {
    DDPScript doc;
    // 32868 bytes leave 32868 mod 2048 = 100, the number quoted in the message.
    doc.Info().SetTransferByteCount(16 * 2048 + 100);
    DVD_DDPPackage package(nullptr);
    Image::ImageScript script = doc.Script();
    debugcapture::Start();
    const int32_t code = RaisedCode([&] { package.FillFromScript(script); });
    const std::string printed = debugcapture::Take();
    // Without a trace, find returns npos and substr yields the whole text, so the comparison works
    // either way.
    EXPECT_EQ(
        printed.substr(0, printed.find("EXCEPTION")), // the engine's throw trace may follow
        "The source image for layer 0 is not an integral number of 2048 byte DVD sectors, it has 100 bytes "
        "remaining.");
    EXPECT_EQ(code, -27011);
}

TEST(DDPPackage, LongMasterIdIsCutToFortyEightCharacters) {
    DDPScript doc;
    doc.SetSectors(16);
    // This makes 50 characters; the 48th is the X, so Y and Z are dropped.
    doc.Master().SetMasterId(std::string(47, 'M') + "XYZ");
    DVD_DDPPackage package(nullptr);
    Image::ImageScript script = doc.Script();
    package.FillFromScript(script);
    EXPECT_EQ(package.GetDescriptor(0).GetDDPID().GetMasterId(), std::string(47, 'M') + "X");
    // The id fills bytes 38-85. Byte 86 has to stay blank, which shows that the cut characters do
    // not run on towards the "DV" at byte 87.
    EXPECT_EQ(Bytes(package.GetDescriptor(0).GetDDPID().GetPacket() + 86, 1), " ");
}

// ---- Device sinks on the simulated drives

class DDPPackageDevices : public devicetest::DeviceTestSim {};

TEST_F(DDPPackageDevices, ARecorderGetsTheDDVLevelAndPlainSectorsATapeKeepsBoth) {
    AddRecorder(1);
    AddTape(2);
    struct Case {
        int target;
        const char* level;
        int32_t sector;
    };
    // Both targets get the same unprotected script with 2054-byte source sectors. The recorder
    // raises the level and drops the headers, the tape does neither, so level and sector size
    // depend on the sink as well as on the protection type.
    const Case cases[] = {{1, "DDV 1.00", 2048}, {2, "DDP 2.00", 2054}};
    for (const Case& c : cases) {
        DDPScript doc;
        doc.SetDeviceSink(c.target);
        doc.AddFile(0, true);
        doc.SetSectors(32, 2054);
        DVD_DDPPackage package(nullptr);
        Image::ImageScript script = doc.Script();
        package.FillFromScript(script);
        EXPECT_EQ(package.GetDescriptor(0).GetDDPID().GetVersionText(), c.level) << c.target;
        EXPECT_EQ(package.GetDescriptor(0).GetImageStream().GetSectorSize(), c.sector) << c.target;
    }
}

} // namespace ddp_package_test
