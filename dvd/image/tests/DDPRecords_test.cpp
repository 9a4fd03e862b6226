// The DDP master records: identifier and map-entry fields, the layer limits, the lead-in control data
// and the text block, checked against the byte tables of the format.
#include "dvd/image/ddp/DDPRecords.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "dvd/image/ddp/DDPPackage.h"
#include "dvd/image/tests/DDPTestScript.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/MasterOptionKeys.h"

namespace {

std::string RecordText(const uint8_t* p, size_t n) {
    return std::string(reinterpret_cast<const char*>(p), n);
}

int32_t RecordError(const std::function<void()>& f) {
    try {
        f();
    } catch (const KV_X& e) {
        // A KV_X from another domain fails the test here, but its code is still returned, so the
        // caller's comparison runs too.
        EXPECT_EQ(e.GetDomain(), kDomainDVD);
        return e.GetError();
    }
    return 0;
}

TEST(DDPRecords, TheIdentifierRecordHasItsDefaultsAtTheirOffsets) {
    DDPID_DescriptorAcc id;
    // The whole 128-byte record is modelled as blanks with fields laid over it, so a write at a
    // wrong offset shows up anywhere in the packet.
    std::string want(128, ' ');
    want.replace(0, 8, "DDP 2.00");
    want.replace(87, 2, "DV");
    want.replace(89, 8, "1010IA00");
    EXPECT_EQ(RecordText(id.GetPacket(), 128), want);
    id.SetVersion(3);
    id.SetSideCount(2);
    id.SetDiscSide(1);
    id.SetLayerCount(2);
    id.SetLayerNumber(1);
    id.SetOppositeTrackPath();
    id.SetDiscSize(2);
    id.SetProtectionCode(true, true);
    id.SetProtectionSystemType(0x1A);
    id.SetRegionMask(0xFE);
    id.SetProtectionVariant(2);
    id.SetMasterId(std::string(60, 'M'));
    want.replace(0, 8, "DDV 1.00");
    // The 60 characters set above are cut to the field's 48, bytes 38-85.
    want.replace(38, 48, std::string(48, 'M'));
    // From byte 89: two sides, side 1, two layers, layer 1, path 'O', size 'B', protection '5' and
    // '0', then 'A', type 1A, mask FE and variant 02.
    want.replace(89, 15, "2121OB50A1AFE02");
    EXPECT_EQ(RecordText(id.GetPacket(), 128), want);
    EXPECT_EQ(id.GetProtectionVariant(), 2);
    EXPECT_EQ(id.GetRegionMask(), 0xFE);
}

TEST(DDPRecords, VersionCodesAndRangeErrors) {
    DDPID_DescriptorAcc id;
    const struct {
        int32_t set;
        const char* text;
        int32_t back;
    } versions[] = {{1, "DDP 2.00", 1}, {3, "DDV 1.00", 3}, {2, "DDP ????", 0}, {0, "DDP ????", 0}};
    for (const auto& v : versions) {
        id.SetVersion(v.set);
        EXPECT_EQ(id.GetVersionText(), v.text);
        EXPECT_EQ(id.GetVersion(), v.back);
    }
    // Code 2 can be read though not written: a packet that carries "DDP 2.10" yields 2. The copy
    // replaces the eight text bytes alone, without a terminator.
    uint8_t packet[128];
    std::memcpy(packet, id.GetPacket(), 128);
    std::memcpy(packet, "DDP 2.10", 8);
    id.SetPacket(packet);
    EXPECT_EQ(id.GetVersion(), 2);
    EXPECT_EQ(RecordError([&] { id.SetSideCount(3); }), -27001);
    // Side and layer numbers count from 0 while the two counts start at 1, so side 2 and layer
    // count 0 are both out of range.
    EXPECT_EQ(RecordError([&] { id.SetDiscSide(2); }), -27002);
    EXPECT_EQ(RecordError([&] { id.SetLayerCount(0); }), -27003);
    EXPECT_EQ(RecordError([&] { id.SetLayerNumber(-1); }), -27004);
    EXPECT_EQ(RecordError([&] { id.SetDiscSize(3); }), -27005);
}

TEST(DDPRecords, SectorCountsAreRoundedAndBoundedByTheLayerMaximum) {
    // Counts are rounded up to a multiple of 16: 17 is stored as 00000032. The four limits are
    // multiples of 16 themselves (2294912 = 143432 * 16), so one sector more is refused with or
    // without rounding.
    const struct {
        int32_t size; // 1 8 cm, 2 12 cm
        int32_t layers;
        int32_t sectors;
        const char* digits; // nullptr: refused with -27007
    } cases[] = {
        {2, 1, 16, "00000016"},     {2, 1, 17, "00000032"},      {2, 1, 2294912, "02294912"},
        {2, 1, 2294913, nullptr},   {2, 2, 2084960, "02084960"}, {2, 2, 2084961, nullptr},
        {1, 1, 712880, "00712880"}, {1, 1, 712881, nullptr},     {1, 2, 649408, "00649408"},
        {1, 2, 649409, nullptr},    {2, 1, 0, nullptr},          {2, 1, -5, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sectors);
        DDP_DVD_TapeDescriptor layer(nullptr);
        // The limit comes from the disc size and layer count in the identifier, so both are set
        // before the sector count.
        layer.GetDDPID().SetDiscSize(c.size);
        layer.GetDDPID().SetLayerCount(c.layers);
        DDPMS_DescriptorAcc& image = layer.GetImageStream();
        if (c.digits == nullptr) {
            EXPECT_EQ(RecordError([&] { image.SetSectorCount(c.sectors); }), -27007);
        } else {
            image.SetSectorCount(c.sectors);
            EXPECT_EQ(RecordText(image.GetPacket() + 14, 8), c.digits);
        }
    }
    DDP_DVD_TapeDescriptor layer(nullptr);
    // The text entry is measured in bytes and the image entry in sectors. Using the setter of the
    // other unit raises -19024 instead of converting.
    EXPECT_EQ(RecordError([&] { layer.GetT5TextStream().SetSectorCount(16); }), -19024);
    EXPECT_EQ(RecordError([&] { layer.GetImageStream().SetByteLength(1024); }), -19024);
    // The text block is 1024 bytes long, so 1023 is refused. The VOB table limit of 19168 is its
    // 16-byte header plus 1197 rows of 16.
    EXPECT_EQ(RecordError([&] { layer.GetT5TextStream().SetByteLength(1023); }), -27007);
    EXPECT_EQ(RecordError([&] { layer.GetVobTableStream().SetByteLength(19169); }), -27007);
    layer.GetVobTableStream().SetByteLength(19168);
    EXPECT_EQ(layer.GetVobTableStream().GetDataStreamLength(), 19168u);
}

TEST(DDPRecords, TheMapEntriesOfALayerAndTheirSectorSizeCodes) {
    DDP_DVD_TapeDescriptor layer(nullptr);
    std::string control(128, ' ');
    control.replace(0, 6, "VVVMD2");
    // Sixteen sectors from 193024 (0x2F200), which lies 3584 sectors before the data zone at
    // 196608.
    control.replace(14, 16, "0000001600193024");
    // Byte 40, between "DV" and '0', is the storage mode. It is blank because no sector size has
    // been set yet.
    control.replace(38, 4, "DV 0");
    control.replace(71, 14, "017CONTROL.DAT");
    EXPECT_EQ(RecordText(layer.GetLeadinStream().GetPacket(), 128), control);
    EXPECT_EQ(RecordText(layer.GetT5TextStream().GetPacket() + 36, 6), "     0");
    // The flag tells the two 2064-byte codes apart, '7' without it and '6' with it. Size 0 is the
    // unset state and gives a blank.
    const struct {
        int32_t bytes;
        bool flag;
        char code;
    } sizes[] = {
        {0, false, ' '}, {2048, false, '0'}, {2054, false, '1'}, {2064, false, '7'}, {2064, true, '6'}};
    DDPMS_DescriptorAcc& image = layer.GetImageStream();
    for (const auto& s : sizes) {
        image.SetSectorSize(s.bytes, s.flag);
        EXPECT_EQ(image.GetSourceStorageMode(), s.code);
        EXPECT_EQ(image.GetSectorSize(), s.bytes);
    }
    EXPECT_EQ(RecordError([&] { image.SetSectorSize(2052, false); }), -27006);
    EXPECT_EQ(RecordError([&] { image.SetStreamType(5); }), -27009);
}

TEST(DDPRecords, AnOppositePathSecondLayerStoresTheComplementOfItsStart) {
    DDP_DVD_TapeDescriptor layer(nullptr);
    layer.GetDDPID().SetLayerCount(2);
    layer.GetDDPID().SetLayerNumber(1);
    layer.GetDDPID().SetOppositeTrackPath();
    const uint32_t layer0Last = 0x0FFFFF;
    // The complement is taken on 32 bits, so the mask is needed to bring it back to 24: the start
    // is 0xF00000. SetStartSector complements it again and stores 0x0FFFFF.
    layer.SetStartSector(~layer0Last & 0xFFFFFF);
    EXPECT_EQ(layer.GetImageStream().GetDataStreamStart(), layer0Last);
    EXPECT_EQ(RecordError([&] { layer.SetStartSector(0x30000); }), -27008);
    // On a parallel path the entry reads 0x30000 although the start given is 0x123456; the
    // complement belongs to the opposite path.
    layer.GetDDPID().SetParallelTrackPath();
    layer.SetStartSector(0x123456);
    EXPECT_EQ(layer.GetImageStream().GetDataStreamStart(), 0x30000u);
}

TEST(DDPRecords, LeadinControlFieldsAndHeaders) {
    DDP_DVD_TapeDescriptor layer(nullptr);
    layer.GetDDPID().SetDiscSize(2);
    layer.GetDDPID().SetVersion(3);
    layer.GetDDPID().SetProtectionSystemType(0x01);
    layer.GetDDPID().SetRegionMask(0x3C);
    layer.GetLeadinStream().SetSectorSize(2054, false);
    layer.SetStartSector(0x30000);
    // The end is inclusive, so 100 sectors end at 0x30063, seen as 00 03 00 63 in format bytes
    // 8-11. The layer 0 end in bytes 12-15 stays zero for a single layer.
    layer.SetEndSector(0x30000 + 99);
    DVD_DDP_LeadinControl& control = layer.GetLeadinControl();
    control.Build(layer);
    int32_t length = 0;
    const uint8_t* data = control.GetData(&length);
    ASSERT_EQ(length, 32864);
    const uint8_t pfi[17] = {0x01, 0x02, 0x01, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,
                             0x03, 0x00, 0x63, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(data + 6, pfi, sizeof pfi), 0);
    for (int s = 0; s < 16; ++s) {
        const uint8_t* header = data + s * 2054;
        const uint8_t want[6] = {uint8_t(s >= 2 ? 0x01 : 0), 0, 0, 0, 0, uint8_t(s >= 2 ? 0x3C : 0)};
        EXPECT_EQ(std::memcmp(header, want, 6), 0) << s;
    }
    // The field setters place their values as the format information table does.
    control.SetBookType(6);
    control.SetPartVersion(5);
    control.SetDiscSize(1);
    control.SetMaximumRate(15);
    // The stored value is the layer count less one, so 1 means two layers and sets 0x20. The
    // opposite path adds 0x10 and layer type 2 adds 0x02, which gives 0x32.
    control.SetNumberOfLayers(1);
    control.SetTrackPath(true);
    control.SetLayerType(2);
    control.SetLinearDensity(1);
    control.SetTrackDensity(1);
    // Addresses are cut to 24 bits: the leading 0x01 is lost and format bytes 4-7 hold 00 03 00
    // 00.
    control.SetDataStart(0x1030000);
    control.SetDataEnd(0xABCDEF);
    control.SetLayer0End(0x123456);
    control.SetBurstCuttingArea(true);
    // The pointer fetched after Build is still used here, so the setters have to change the same
    // buffer in place.
    const uint8_t set[17] = {0x65, 0x1F, 0x32, 0x11, 0x00, 0x03, 0x00, 0x00, 0x00,
                             0xAB, 0xCD, 0xEF, 0x00, 0x12, 0x34, 0x56, 0x80};
    EXPECT_EQ(std::memcmp(data + 6, set, sizeof set), 0);
    EXPECT_TRUE(control.IsOppositeTrackPath());
    // A stream entry accepts 2064 bytes, but the control data cannot be built with that sector
    // size.
    layer.GetLeadinStream().SetSectorSize(2064, false);
    EXPECT_EQ(RecordError([&] { control.Build(layer); }), -27006);
}

// A T5 text editor that can set the memo and content id, which the schema gives no setter.
class T5TextWriter : public Image::T5Text {
public:
    using Image::T5Text::T5Text;
    void Put(const AVTreeKey& key, const std::string& v) { SetField<StdFieldEditor<std::string>>(key, v); }
};

TEST(DDPRecords, TheTextBlockCutsTheMemoAndKeepsItsDefaults) {
    ddptest::DDPScript doc;
    Image::T5Text bound;
    doc.Master().GetT5Text(bound);
    // The writer takes the locator of the bound editor, so Put changes the text that belongs to
    // the script's master options.
    T5TextWriter text(bound.GetLocator());
    text.Put(Image::T5TextKeys::memo, std::string(500, 'x'));
    text.Put(Image::T5TextKeys::content_id, "");
    DVD_DDP_T5Text block;
    block.Fill(text);
    int32_t length = 0;
    const uint8_t* p = block.GetData(&length);
    ASSERT_EQ(length, 1024);
    EXPECT_TRUE(block.IsPresent());
    EXPECT_EQ(RecordText(p, 8), "DVDVideo");
    EXPECT_EQ(RecordText(p + 408, 16), "Tape            ");
    // The length field records the full 500 characters, not the stored part. The memo starts at
    // byte 556 and runs to the end of the block, 556 + 468 = 1024, so 32 characters are lost.
    EXPECT_EQ(RecordText(p + 552, 4), "0500");
    EXPECT_EQ(RecordText(p + 556, 468), std::string(468, 'x'));
}

} // namespace
