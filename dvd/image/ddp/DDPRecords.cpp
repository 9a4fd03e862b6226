// The byte records of a DDP master: identifier, map entries, lead-in control data, VOB table and text.
#include "dvd/image/ddp/DDPRecords.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/ByteOrder.h"
#include "dvd/image/ddp/DDPPackage.h"
#include "dvd/schemas/image/ImageInfoEditors.h"
#include "dvd/schemas/image/MasterOptions.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/DiscMasterMessages.h"

namespace {

// Builds and reads back the fixed-column records that describe a DVD layer, along with the
// lead-in, VOB table and text data streams. A tape descriptor owns one identifier and four map
// entries and gives each a pointer to itself, so a map entry can consult the identifier for limits
// and addresses. This makes order matter: version before protection fields, stream type before
// length, and disc size, layer count, layer number and track path before sector count and start.
// The lead-in is built last, from the finished descriptor and, on an opposite path, from both
// layers through the package.
constexpr int32_t kDdpInternalError = -19024;
// Stream limits.
constexpr int32_t kDdpTextBytes = 1024;
// Room for the heading and 1,197 entries: 1,198 * 16 = 19,168.
constexpr int32_t kDdpVobTableMaxBytes = 19168;
// 19 blocks of 1024 bytes, which is what the largest permitted table occupies once GetData has
// rounded it up.
constexpr int32_t kDdpVobTableBufferBytes = 19456;
// Must cover 16 sectors of 2054 bytes, 32,864 in all.
constexpr int32_t kDdpLeadinBufferBytes = 33047;
constexpr int32_t kDdpLeadinSectors = 16;
constexpr uint32_t kDdpDataStart = 0x30000;

[[noreturn]] void ThrowDdpInternal() {
    throw KV_X(kDomainDVD, kDdpInternalError, "Internal Software Error");
}

// Writes text into width bytes at p, blank padded, cut at width.
void PutDdpText(uint8_t* p, size_t width, const std::string& text) {
    std::memset(p, ' ', width);
    std::memcpy(p, text.data(), std::min(width, text.size()));
}

// value as width zero-padded decimal digits, keeping the last digits when it is wider.
void PutDdpDigits(uint8_t* p, int width, uint64_t value) {
    for (int i = width - 1; i >= 0; --i) {
        p[i] = uint8_t('0' + value % 10);
        value /= 10;
    }
}

// The decimal value of width digits; characters below '0' are skipped.
uint32_t GetDdpDigits(const uint8_t* p, int width) {
    uint32_t value = 0;
    for (int i = 0; i < width; ++i) {
        // Blanks sort below '0', so an unfilled field reads as 0.
        if (p[i] < '0') continue;
        value = value * 10 + uint32_t(p[i] - '0');
    }
    return value;
}

void PutDdpHex(uint8_t* p, uint8_t value) {
    static const char kDigits[] = "0123456789ABCDEF";
    p[0] = uint8_t(kDigits[value >> 4]);
    p[1] = uint8_t(kDigits[value & 0x0F]);
}

// Any other character counts as 0, so a blanked hex field reads as 0 instead of failing.
int HexDigitValue(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

uint8_t GetDdpHex(const uint8_t* p) {
    return uint8_t(HexDigitValue(p[0]) << 4 | HexDigitValue(p[1]));
}

} // namespace

// Raises the table's message for the code, or the bare code when the table has none. Setters rely
// on this not returning: they write their field straight after the range check.
void ThrowDiscMasterError(int32_t code) {
    for (const TesmarMessage& record : DiscMasterMessages::kDiscMasterMessages) {
        if (record.GetCode() == code) ThrowTesmarMessage(record);
    }
    ThrowDVDErr(code);
}

// ---- DDPID_DescriptorAcc

DDPID_DescriptorAcc::DDPID_DescriptorAcc() {
    std::memset(packet_, ' ', sizeof packet_);
    std::memcpy(packet_, "DDP 2.00", 8);
    // These ten characters fill columns 87 to 96 with valid defaults: one side, side 0, one layer,
    // layer 0, parallel path, 8cm, unprotected. The setters below overwrite them one column at a
    // time.
    std::memcpy(packet_ + 87, "DV1010IA00", 10);
    packet_[97] = ' ';
}

DDPID_DescriptorAcc::~DDPID_DescriptorAcc() = default;

void DDPID_DescriptorAcc::SetPacket(const uint8_t* packet) {
    std::memcpy(packet_, packet, sizeof packet_);
}

// The text stored here is also the switch that IsLevel200 tests, so changing the version after the
// protection fields are set leaves those fields in the other level's form.
void DDPID_DescriptorAcc::SetVersion(int32_t version) {
    const char* text = version == 3 ? "DDV 1.00" : version == 1 ? "DDP 2.00" : "DDP ????";
    std::memcpy(packet_, text, 8);
}

int32_t DDPID_DescriptorAcc::GetVersion() const {
    const std::string text = GetVersionText();
    if (text == "DDV 1.00") return 3;
    if (text == "DDP 2.00") return 1;
    if (text == "DDP 2.10") return 2;
    return 0;
}

std::string DDPID_DescriptorAcc::GetVersionText() const {
    return std::string(packet_, packet_ + 8);
}

bool DDPID_DescriptorAcc::IsLevel200() const {
    return std::memcmp(packet_, "DDP 2.00", 8) == 0;
}

void DDPID_DescriptorAcc::SetSideCount(int32_t count) {
    // The check also guarantees that the value fits the single digit column written below.
    if (count < 1 || count > 2) ThrowDiscMasterError(-27001);
    packet_[89] = uint8_t('0' + count);
}
int32_t DDPID_DescriptorAcc::GetSideCount() const {
    return packet_[89] - '0';
}

void DDPID_DescriptorAcc::SetDiscSide(int32_t side) {
    if (side < 0 || side > 1) ThrowDiscMasterError(-27002);
    packet_[90] = uint8_t('0' + side);
}
int32_t DDPID_DescriptorAcc::GetDiscSide() const {
    return packet_[90] - '0';
}

void DDPID_DescriptorAcc::SetLayerCount(int32_t count) {
    if (count < 1 || count > 2) ThrowDiscMasterError(-27003);
    packet_[91] = uint8_t('0' + count);
}
int32_t DDPID_DescriptorAcc::GetLayerCount() const {
    return packet_[91] - '0';
}

// Counted from 0, unlike the layer count, which runs from 1.
void DDPID_DescriptorAcc::SetLayerNumber(int32_t layer) {
    if (layer < 0 || layer > 1) ThrowDiscMasterError(-27004);
    packet_[92] = uint8_t('0' + layer);
}
int32_t DDPID_DescriptorAcc::GetLayerNumber() const {
    return packet_[92] - '0';
}

void DDPID_DescriptorAcc::SetDiscSize(int32_t size) {
    if (size != 1 && size != 2) ThrowDiscMasterError(-27005);
    packet_[94] = size == 1 ? 'A' : 'B';
}

// Gives 0 for any other letter, which Build refuses with -27005.
int32_t DDPID_DescriptorAcc::GetDiscSize() const {
    return packet_[94] == 'A' ? 1 : packet_[94] == 'B' ? 2 : 0;
}

const char* DDPID_DescriptorAcc::GetDiscSizeText() const {
    switch (GetDiscSize()) {
    case 1:
        return "8cm";
    case 2:
        return "12cm";
    default:
        return "unknown";
    }
}

void DDPID_DescriptorAcc::SetParallelTrackPath() {
    packet_[93] = 'I';
}
void DDPID_DescriptorAcc::SetOppositeTrackPath() {
    packet_[93] = 'O';
}
char DDPID_DescriptorAcc::GetTrackPath() const {
    return char(packet_[93]);
}
// True for layer 0 and for both layers of a parallel disc. Only layer 1 of an opposite-path disc
// has a start that depends on where layer 0 ends.
bool DDPID_DescriptorAcc::IsLayerStartFixed() const {
    return packet_[92] == '0' || packet_[93] == 'I';
}

// '0' means unprotected. A protected disc gets '3' at level 2.00, and otherwise '5' with sector
// headers or '4' without.
void DDPID_DescriptorAcc::SetProtectionCode(bool isProtected, bool sectorHeaders) {
    if (!isProtected)
        packet_[95] = '0';
    else if (IsLevel200())
        packet_[95] = '3';
    else
        packet_[95] = sectorHeaders ? '5' : '4';
}
char DDPID_DescriptorAcc::GetProtectionCode() const {
    return char(packet_[95]);
}
bool DDPID_DescriptorAcc::IsProtected() const {
    return packet_[95] != '0';
}

// At level 2.00 the record's columns stay blank and the value is kept in the object, so the getter
// can still supply it to the lead-in headers. At other levels the record itself holds it as two
// hex digits.
void DDPID_DescriptorAcc::SetProtectionSystemType(uint8_t type) {
    if (IsLevel200()) {
        privateSystemType_ = type;
        std::memset(packet_ + 98, ' ', 2);
    } else {
        PutDdpHex(packet_ + 98, type);
    }
}

// Split between object and record in the same way as the system type. At other levels a mask of
// 0xFE is stored as the characters FE.
void DDPID_DescriptorAcc::SetRegionMask(uint8_t mask) {
    if (IsLevel200()) {
        privateRegionMask_ = mask;
        std::memset(packet_ + 100, ' ', 2);
    } else {
        PutDdpHex(packet_ + 100, mask);
    }
}

void DDPID_DescriptorAcc::SetProtectionVariant(uint8_t variant) {
    if (IsLevel200()) {
        packet_[97] = ' ';
        return;
    }
    // The letter tells GetProtectionVariant whether the hex digits count: under 'V' it returns 0
    // without reading them.
    packet_[97] = (variant == 1 || variant == 2) ? 'A' : 'V';
    PutDdpHex(packet_ + 102, variant);
}

uint8_t DDPID_DescriptorAcc::GetProtectionSystemType() const {
    return IsLevel200() ? privateSystemType_ : GetDdpHex(packet_ + 98);
}
uint8_t DDPID_DescriptorAcc::GetRegionMask() const {
    return IsLevel200() ? privateRegionMask_ : GetDdpHex(packet_ + 100);
}
char DDPID_DescriptorAcc::GetProtectionVariantLetter() const {
    return char(packet_[97]);
}
uint8_t DDPID_DescriptorAcc::GetProtectionVariant() const {
    return packet_[97] == 'A' ? GetDdpHex(packet_ + 102) : 0;
}

void DDPID_DescriptorAcc::SetMasterId(const std::string& id) {
    PutDdpText(packet_ + 38, 48, id);
}
// Returns the full 48 columns, including the padding blanks.
std::string DDPID_DescriptorAcc::GetMasterId() const {
    return std::string(packet_ + 38, packet_ + 86);
}

// ---- DDPMS_DescriptorAcc

DDPMS_DescriptorAcc::DDPMS_DescriptorAcc() {
    std::memset(packet_, ' ', sizeof packet_);
    std::memcpy(packet_, "VVVM", 4);
    packet_[41] = '0';
    // The width of the name field that SetIdentifier fills, as three digits.
    std::memcpy(packet_ + 71, "017", 3);
}

DDPMS_DescriptorAcc::~DDPMS_DescriptorAcc() = default;

void DDPMS_DescriptorAcc::SetPacket(const uint8_t* packet) {
    std::memcpy(packet_, packet, sizeof packet_);
    valid_ = 1;
}

void DDPMS_DescriptorAcc::SetStreamType(int32_t type) {
    // The position in this table plus one is the stream type. GetStreamType has the same table,
    // and the two must stay in the same order.
    static const char* const kTypes[] = {"D2", "D0", "T5", "D5"};
    if (type < 1 || type > 4) ThrowDiscMasterError(-27009);
    std::memcpy(packet_ + 4, kTypes[type - 1], 2);
    std::memcpy(packet_ + 38, type == kText ? "  " : "DV", 2);
}

int32_t DDPMS_DescriptorAcc::GetStreamType() const {
    static const char* const kTypes[] = {"D2", "D0", "T5", "D5"};
    for (int32_t i = 0; i < 4; ++i) {
        if (std::memcmp(packet_ + 4, kTypes[i], 2) == 0) return i + 1;
    }
    return kUnknown;
}

// Accepts only control and image streams, so the type must already be set. The limit comes from
// the identifier's disc size and layer count, which must therefore be set first too; an entry with
// no bundle gets the one-layer limit for the small disc.
void DDPMS_DescriptorAcc::SetSectorCount(int32_t sectors) {
    const int32_t type = GetStreamType();
    if (type != kControl && type != kImage) ThrowDdpInternal();
    int32_t maximum = 712880;
    if (bundle_ != nullptr) {
        const DDPID_DescriptorAcc& id = bundle_->GetDDPID();
        const bool twoLayers = id.GetLayerCount() == 2;
        if (id.GetDiscSize() == 2)
            maximum = twoLayers ? 2084960 : 2294912;
        else
            maximum = twoLayers ? 649408 : 712880;
    }
    if (sectors > maximum) {
        std::printf("The number of DVD sectors for this layer (%d) is larger than the allowed maximum (%d)",
                    sectors, maximum);
        ThrowDiscMasterError(-27007);
    }
    if (sectors < 0) {
        std::printf("Software error, the number of DVD sectors (%d) must not be negative.", sectors);
        ThrowDiscMasterError(-27007);
    }
    if (sectors == 0) ThrowDiscMasterError(-27007);
    // Rounds up to a multiple of 16, so 1000 sectors are recorded as 1008 while 1008 stays as it
    // is. The four limits are themselves multiples of 16, so rounding cannot pass them.
    PutDdpDigits(packet_ + 14, 8, (uint64_t(sectors) + 15) / 16 * 16);
}

// The counterpart of SetSectorCount for text and VOB table streams. It writes the same columns but
// in bytes and unrounded; a text must be exactly 1024 bytes.
void DDPMS_DescriptorAcc::SetByteLength(int32_t bytes) {
    const int32_t type = GetStreamType();
    if (type != kText && type != kVobTable) ThrowDdpInternal();
    if (bytes < 0) {
        std::printf("Software error, the number of bytes in the data stream length cannot be negative.");
        ThrowDiscMasterError(-27007);
    }
    if ((type == kText && bytes != kDdpTextBytes) || (type == kVobTable && bytes > kDdpVobTableMaxBytes))
        ThrowDiscMasterError(-27007);
    PutDdpDigits(packet_ + 14, 8, uint64_t(bytes));
}

// The unit follows the stream type: sectors for control and image, bytes for text and VOB table.
uint32_t DDPMS_DescriptorAcc::GetDataStreamLength() const {
    return GetDdpDigits(packet_ + 14, 8);
}
uint32_t DDPMS_DescriptorAcc::GetDataStreamStart() const {
    return GetDdpDigits(packet_ + 22, 8);
}
uint32_t DDPMS_DescriptorAcc::GetIdentifierSize() const {
    return GetDdpDigits(packet_ + 71, 3);
}

// With asGiven the number is written unchanged. Otherwise the entry gets 0x30000, except for layer
// 1 of an opposite-path disc, whose start is complemented back.
void DDPMS_DescriptorAcc::SetDataStreamStart(uint32_t sector, bool asGiven) {
    uint32_t value = sector;
    if (!asGiven) {
        if (bundle_ == nullptr || bundle_->GetDDPID().IsLayerStartFixed()) {
            value = kDdpDataStart;
        } else if (sector <= kDdpDataStart) {
            std::printf(
                "Software error, layer start sector %Xh is not valid for opposite track path layer 1.",
                sector);
            ThrowDiscMasterError(-27008);
        } else {
            // For example, a start of 0xFCF000 becomes 0x30FFF and is written as 00200703.
            value = ~sector & 0xFFFFFF;
        }
    }
    PutDdpDigits(packet_ + 22, 8, value);
}

// The size is stored as one code character, with a blank for streams that have no sector size.
// flag matters only for 2064, where it picks between two codes that read back as the same size.
void DDPMS_DescriptorAcc::SetSectorSize(int32_t bytes, bool flag) {
    switch (bytes) {
    case 0:
        packet_[40] = ' ';
        break;
    case 2048:
        packet_[40] = '0';
        break;
    case 2054:
        packet_[40] = '1';
        break;
    case 2064:
        packet_[40] = flag ? '6' : '7';
        break;
    default:
        ThrowDiscMasterError(-27006);
    }
}

int32_t DDPMS_DescriptorAcc::GetSectorSize() const {
    switch (packet_[40]) {
    case ' ':
        return 0;
    case '0':
        return 2048;
    case '1':
        return 2054;
    case '6':
    case '7':
        return 2064;
    default:
        ThrowDiscMasterError(-27006);
    }
}

void DDPMS_DescriptorAcc::SetIdentifier(const std::string& name) {
    // A name longer than 17 characters is cut, and a shorter one is padded with blanks that
    // GetIdentifier returns as well.
    PutDdpText(packet_ + 74, 17, name);
    std::memcpy(packet_ + 71, "017", 3);
}

std::string DDPMS_DescriptorAcc::GetIdentifier() const {
    return std::string(packet_ + 74, packet_ + 91);
}

// ---- DVD_DDP_LeadinControl

DVD_DDP_LeadinControl::DVD_DDP_LeadinControl()
    : buffer_(new (std::nothrow) uint8_t[kDdpLeadinBufferBytes]()) {
    // The allocation does not throw, so failure shows up as a null buffer and is raised here as a
    // KV error.
    if (!buffer_) ThrowKVErr(kErrOutOfMemory);
}

DVD_DDP_LeadinControl::~DVD_DDP_LeadinControl() = default;

// Both checks come before the buffer is touched, so a refused layer leaves the earlier contents
// intact. The layer's sector size, identifier and end sector must be final by now, since the
// results are copied in.
void DVD_DDP_LeadinControl::Build(const DDP_DVD_TapeDescriptor& layer) {
    const int32_t sectorSize = layer.GetLeadinStream().GetSectorSize();
    if (sectorSize != 2048 && sectorSize != 2054) ThrowDiscMasterError(-27006);
    const DDPID_DescriptorAcc& id = layer.GetDDPID();
    const int32_t discSize = id.GetDiscSize();
    if (discSize != 1 && discSize != 2) ThrowDiscMasterError(-27005);
    headers_ = sectorSize == 2054;
    // Clearing first keeps values from an earlier build out of bytes that this one does not set.
    std::memset(buffer_.get(), 0, kDdpLeadinBufferBytes);

    const DVD_DDPPackage* package = layer.GetPackage();
    const bool opposite = package != nullptr && package->IsOppositeTrackPath();
    const bool twoLayers = id.GetLayerCount() > 1;
    uint32_t dataEnd = layer.GetEndSector();
    uint32_t layer0End = 0;
    // On an opposite path both layers get the same pair: the data end from layer 1 and the layer 0
    // end from layer 0, such as 0xFCFFFF and 0x30FFF. Otherwise each layer gets its own end, and
    // the second field is 0.
    if (opposite && package != nullptr) {
        dataEnd = package->GetDescriptor(1).GetEndSector();
        layer0End = package->GetDescriptor(0).GetEndSector();
    }
    SetBookType(0);
    SetPartVersion(1);
    // The lead-in uses a different code from the identifier: 8cm is 1 here and 12cm is 0.
    SetDiscSize(discSize == 1 ? 1 : 0);
    SetMaximumRate(2);
    SetNumberOfLayers(twoLayers ? 1 : 0);
    SetTrackPath(opposite);
    SetLayerType(1);
    SetLinearDensity(twoLayers ? 1 : 0);
    SetTrackDensity(0);
    SetDataStart(kDdpDataStart);
    SetDataEnd(dataEnd);
    SetLayer0End(layer0End);
    SetBurstCuttingArea(false);
    if (headers_) {
        // Each 2054-byte sector starts with a 6-byte header. The headers of sectors 0 and 1 stay
        // zero; sectors 2 to 15 carry the protection system type in byte 0 and the region mask in
        // byte 5.
        for (int sector = 2; sector < kDdpLeadinSectors; ++sector) {
            uint8_t* header = buffer_.get() + sector * 2054;
            header[0] = id.GetProtectionSystemType();
            header[5] = id.GetRegionMask();
        }
    }
}

const uint8_t* DVD_DDP_LeadinControl::GetData(int32_t* length) const {
    if (length != nullptr) *length = kDdpLeadinSectors * (headers_ ? 2054 : 2048);
    // The format bytes always start at offset 6, after sector 0's header. Without headers, the
    // returned pointer skips those 6 bytes and the 2048-byte sectors follow one another from
    // there. The buffer stays owned by this object and the next Build overwrites it.
    return headers_ ? buffer_.get() : buffer_.get() + 6;
}

void DVD_DDP_LeadinControl::SetFormatBits(int index, uint8_t mask, int shift, uint32_t value) {
    uint8_t& b = buffer_[size_t(6 + index)];
    // Only the bits under the mask change, so fields sharing a byte can be set in any order, and
    // an oversized value cannot spill into its neighbour. Two layers, opposite path and layer type
    // 1 combine in byte 2 as 0x20 | 0x10 | 0x01 = 0x31.
    b = uint8_t((b & ~mask) | ((value << shift) & mask));
}

void DVD_DDP_LeadinControl::SetBookType(int32_t type) {
    SetFormatBits(0, 0xF0, 4, uint32_t(type));
}
void DVD_DDP_LeadinControl::SetPartVersion(int32_t version) {
    SetFormatBits(0, 0x0F, 0, uint32_t(version));
}
void DVD_DDP_LeadinControl::SetDiscSize(int32_t code) {
    SetFormatBits(1, 0xF0, 4, uint32_t(code));
}
void DVD_DDP_LeadinControl::SetMaximumRate(int32_t code) {
    SetFormatBits(1, 0x0F, 0, uint32_t(code));
}
void DVD_DDP_LeadinControl::SetNumberOfLayers(int32_t minusOne) {
    SetFormatBits(2, 0x60, 5, uint32_t(minusOne));
}
void DVD_DDP_LeadinControl::SetTrackPath(bool opposite) {
    SetFormatBits(2, 0x10, 4, opposite ? 1u : 0u);
}
void DVD_DDP_LeadinControl::SetLayerType(int32_t type) {
    SetFormatBits(2, 0x0F, 0, uint32_t(type));
}
void DVD_DDP_LeadinControl::SetLinearDensity(int32_t code) {
    SetFormatBits(3, 0xF0, 4, uint32_t(code));
}
void DVD_DDP_LeadinControl::SetTrackDensity(int32_t code) {
    SetFormatBits(3, 0x0F, 0, uint32_t(code));
}
void DVD_DDP_LeadinControl::SetDataStart(uint32_t sector) {
    // Stored as three bytes, high byte first, so 0x30000 becomes 03 00 00.
    byteorder::PutBE24(buffer_.get() + 6 + 5, sector & 0xFFFFFF);
}
void DVD_DDP_LeadinControl::SetDataEnd(uint32_t sector) {
    byteorder::PutBE24(buffer_.get() + 6 + 9, sector & 0xFFFFFF);
}
void DVD_DDP_LeadinControl::SetLayer0End(uint32_t sector) {
    byteorder::PutBE24(buffer_.get() + 6 + 13, sector & 0xFFFFFF);
}
void DVD_DDP_LeadinControl::SetBurstCuttingArea(bool present) {
    SetFormatBits(16, 0x80, 7, present ? 1u : 0u);
}

bool DVD_DDP_LeadinControl::IsOppositeTrackPath() const {
    return (buffer_[6 + 2] & 0x10) != 0;
}
bool DVD_DDP_LeadinControl::IsDualLayer() const {
    return (buffer_[6 + 2] & 0x30) != 0;
}

// ---- DVD_DDP_VOBTable

DVD_DDP_VOBTable::DVD_DDP_VOBTable() : buffer_(new (std::nothrow) uint8_t[kDdpVobTableBufferBytes]()) {
    if (!buffer_) ThrowKVErr(kErrOutOfMemory);
    // The heading takes the first 16-byte slot, which is why entries start at offset 16 and sizes
    // are computed with one entry more.
    std::memcpy(buffer_.get(), "VOBLT1.000000000", 16);
}

DVD_DDP_VOBTable::~DVD_DDP_VOBTable() = default;

void DVD_DDP_VOBTable::Fill(const EditorArray<Image::VobTable>& rows) {
    // An empty list leaves the table as it was, including its present flag, so no VOB table is
    // announced for a new package.
    if (rows.GetCount() == 0) return;
    int32_t count = 0;
    for (const Image::VobTable row : rows) {
        const int64_t at = int64_t(count + 1) * 16;
        // Rows that do not fit the buffer are not stored but are still counted. The total then
        // exceeds the length limit, and SetByteLength refuses the table instead of it being
        // silently shortened.
        if (at + 16 <= kDdpVobTableBufferBytes) {
            uint8_t* entry = buffer_.get() + at;
            std::memset(entry, 0, 16);
            entry[0] = 1;
            entry[1] = uint8_t(row.GetVTSNumber());
            entry[2] = uint8_t(row.GetVCPRMAI());
            // Both addresses are big-endian, at bytes 8 and 12. Bytes 3 to 7 stay zero from the
            // clearing above.
            byteorder::PutBE32(entry + 8, row.GetStartAddress());
            byteorder::PutBE32(entry + 12, row.GetEndAddress());
        }
        ++count;
    }
    entries_ = count;
    present_ = true;
}

const uint8_t* DVD_DDP_VOBTable::GetData(int32_t* used, int32_t* written) const {
    const int32_t usedBytes = entries_ == 0 ? 0 : (entries_ + 1) * 16;
    if (used != nullptr) *used = usedBytes;
    // The written length covers whole 1024-byte blocks: 3 entries use 64 bytes and write 1024, and
    // the largest permitted table uses 19,168 and writes 19,456. An empty table reports 0 used but
    // still 1024 written.
    if (written != nullptr) *written = usedBytes / 1024 * 1024 + 1024;
    return buffer_.get();
}

// ---- DVD_DDP_T5Text

DVD_DDP_T5Text::DVD_DDP_T5Text() : buffer_(new (std::nothrow) uint8_t[kDdpTextBytes]) {
    if (!buffer_) ThrowKVErr(kErrOutOfMemory);
    // The buffer is allocated without being zeroed, so this fill is what gives every byte a
    // defined value.
    std::memset(buffer_.get(), ' ', kDdpTextBytes);
    std::memcpy(buffer_.get(), "DVDVideo", 8);
    std::memcpy(buffer_.get() + 408, "Tape", 4);
}

DVD_DDP_T5Text::~DVD_DDP_T5Text() = default;

void DVD_DDP_T5Text::Fill(const Image::T5Text& text) {
    // An invalid text changes nothing, and the present flag is not set.
    if (!text.IsValid()) return;
    uint8_t* p = buffer_.get();
    // A text replaces as many bytes as it has (cut to the field); the rest keeps its default.
    const auto put = [p](int offset, size_t width, const std::string& value) {
        std::memcpy(p + offset, value.data(), std::min(width, value.size()));
    };
    put(0, 8, text.GetContentId());
    put(8, 48, text.GetDiskId());
    put(56, 64, text.GetTitleName());
    put(120, 64, text.GetCustomerId());
    put(184, 64, text.GetAuthoringId());
    put(248, 16, text.GetAuthoringDate());
    PutDdpDigits(p + 392, 8, text.GetMaximumDiscSetNumber());
    PutDdpDigits(p + 400, 8, text.GetDiscSetNumber());
    // An empty media type leaves the constructor's "Tape" in place.
    put(408, 16, text.GetMediaType());
    const std::string memo = text.GetMemo();
    PutDdpDigits(p + 552, 4, memo.size());
    // 556 + 468 = 1024, so the memo field ends exactly at the end of the block.
    put(556, 468, memo);
    present_ = true;
}

const uint8_t* DVD_DDP_T5Text::GetData(int32_t* length) const {
    if (length != nullptr) *length = kDdpTextBytes;
    return buffer_.get();
}

// ---- DDP_DVD_TapeDescriptor

DDP_DVD_TapeDescriptor::DDP_DVD_TapeDescriptor(DVD_DDPPackage* package) : package_(package) {
    // The links are set first because the sector count and start setters below look up the
    // identifier through them. They point at this object, so its address must not change
    // afterwards.
    ddpid_.SetBundle(this);
    vobTable_.SetBundle(this);
    text_.SetBundle(this);
    control_.SetBundle(this);
    image_.SetBundle(this);
    vobTable_.SetIdentifier("VOBTBL.DAT");
    vobTable_.SetStreamType(DDPMS_DescriptorAcc::kVobTable);
    text_.SetIdentifier("T5TXT.DAT");
    text_.SetStreamType(DDPMS_DescriptorAcc::kText);
    control_.SetIdentifier("CONTROL.DAT");
    // Must precede SetSectorCount, which raises an internal error for an entry whose type is not
    // control or image.
    control_.SetStreamType(DDPMS_DescriptorAcc::kControl);
    // Written as given, because the lead-in lies below 0x30000 and the derived form would replace
    // it with that value.
    control_.SetDataStreamStart(0x2F200, true);
    control_.SetSectorCount(16);
    image_.SetIdentifier("IMAGE.DAT");
    image_.SetStreamType(DDPMS_DescriptorAcc::kImage);
}

DDP_DVD_TapeDescriptor::~DDP_DVD_TapeDescriptor() = default;

// Copies record bytes and the package pointer, not the links between records and bundle, so this
// object's entries go on consulting its own identifier.
void DDP_DVD_TapeDescriptor::Assign(const DDP_DVD_TapeDescriptor& other) {
    if (&other == this) return;
    package_ = other.package_;
    ddpid_.SetPacket(other.ddpid_.GetPacket());
    vobTable_.SetPacket(other.vobTable_.GetPacket());
    text_.SetPacket(other.text_.GetPacket());
    control_.SetPacket(other.control_.GetPacket());
    image_.SetPacket(other.image_.GetPacket());
}

// The object keeps the address as given, while the map entry gets the derived start. The
// identifier's layer number and track path must already be set, since they decide that derivation.
void DDP_DVD_TapeDescriptor::SetStartSector(uint32_t sector) {
    firstSector_ = sector;
    image_.SetDataStreamStart(sector, false);
}

uint32_t DDP_DVD_TapeDescriptor::GetSectorCount(bool oppositePath) const {
    // Complementing swaps the order of the two addresses, so they are subtracted the other way
    // round. For 0xFCF000 to 0xFCFFFF this is 0x30FFF - 0x30000 + 1 = 0x1000, the same count the
    // plain form gives.
    if (oppositePath) return (~firstSector_ & 0xFFFFFF) - (~lastSector_ & 0xFFFFFF) + 1;
    return lastSector_ - firstSector_ + 1;
}
