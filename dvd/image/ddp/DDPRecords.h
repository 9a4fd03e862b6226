// The byte records of a DVD master in DDP form: the identifier record, the map-stream entries, one
// layer's bundle of them, the lead-in control data, the VOB table and the text block.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

#include "dvd/tree/editors/EditorArray.h"

class DDP_DVD_TapeDescriptor;
class DVD_DDPPackage;

namespace Image {
class T5Text;
class VobTable;
} // namespace Image

// Bytes of an identifier record and of a map-stream entry.
inline constexpr int kDDPRecordBytes = 128;

// Errors are KV_X 'DVer' with the disc-master message records (-27001 to -27009) or -19024
// "Internal Software Error"; diagnostic lines go to the standard output before the throw.

// Raises the disc-master message record of the code (KV_X 'DVer' with its text), or a bare 'DVer'
// error of the code when the group has none.
[[noreturn]] void ThrowDiscMasterError(int32_t code);

// The 128-byte identifier record of one layer (file "DDPID" or "DDVID.DAT"): ASCII digits and
// letters, blanks where unused. Under "DDP 2.00" the protection system type and the region mask are
// not in the record but kept in two private bytes, so that the lead-in control data can use them.
class DDPID_DescriptorAcc {
public:
    // "DDP 2.00", "DV", one side, side 0, one layer, layer 0, path 'I', size 'A', not protected.
    DDPID_DescriptorAcc();
    virtual ~DDPID_DescriptorAcc();

    const uint8_t* GetPacket() const noexcept { return packet_; }
    void SetPacket(const uint8_t* packet);
    void SetBundle(DDP_DVD_TapeDescriptor* bundle) noexcept { bundle_ = bundle; }

    // 3 "DDV 1.00", 1 "DDP 2.00", anything else "DDP ????". Read back as 3, 1, 2 ("DDP 2.10") or 0.
    void SetVersion(int32_t version);
    int32_t GetVersion() const;
    std::string GetVersionText() const;

    // Each setter refuses a value outside its range with its own error (-27001 to -27004).
    void SetSideCount(int32_t count);
    int32_t GetSideCount() const;
    void SetDiscSide(int32_t side);
    int32_t GetDiscSide() const;
    void SetLayerCount(int32_t count);
    int32_t GetLayerCount() const;
    void SetLayerNumber(int32_t layer);
    int32_t GetLayerNumber() const;

    // 1 'A' (8 cm), 2 'B' (12 cm); anything else -27005. Read back as 1, 2 or 0.
    void SetDiscSize(int32_t size);
    int32_t GetDiscSize() const;
    // "8cm", "12cm" or "unknown".
    const char* GetDiscSizeText() const;

    void SetParallelTrackPath();
    void SetOppositeTrackPath();
    char GetTrackPath() const;
    // The layer's start sector is 0x30000: layer 0, or any layer of a parallel-track-path disc.
    bool IsLayerStartFixed() const;

    // '0' unprotected; protected: '3' under "DDP 2.00", else '5' with sector headers, '4' without.
    void SetProtectionCode(bool isProtected, bool sectorHeaders);
    char GetProtectionCode() const;
    bool IsProtected() const;

    // Two upper-case hexadecimal digits, or under "DDP 2.00" blanks and the private byte.
    void SetProtectionSystemType(uint8_t type);
    void SetRegionMask(uint8_t mask);
    // Letter 'A' for 1 or 2, 'V' otherwise, with the value's two digits; under "DDP 2.00" all blank.
    void SetProtectionVariant(uint8_t variant);
    uint8_t GetProtectionSystemType() const;
    uint8_t GetRegionMask() const;
    char GetProtectionVariantLetter() const;
    // The value when the letter is 'A', else 0.
    uint8_t GetProtectionVariant() const;

    // Blank-padded, cut at 48 characters.
    void SetMasterId(const std::string& id);
    std::string GetMasterId() const;

private:
    bool IsLevel200() const;

    uint8_t packet_[kDDPRecordBytes];
    DDP_DVD_TapeDescriptor* bundle_ = nullptr;
    uint8_t privateSystemType_ = 0;
    uint8_t privateRegionMask_ = 0;
};

// One 128-byte map-stream entry: which stream, its length, start and sector size, its file name.
class DDPMS_DescriptorAcc {
public:
    // Stream kinds of the type field.
    enum StreamType : int32_t { kUnknown = 0, kControl = 1, kImage = 2, kText = 3, kVobTable = 4 };

    // Blanks, "VVVM", scrambled flag '0', identifier size "017"; valid; no bundle.
    DDPMS_DescriptorAcc();
    virtual ~DDPMS_DescriptorAcc();

    const uint8_t* GetPacket() const noexcept { return packet_; }
    void SetPacket(const uint8_t* packet);
    void SetBundle(DDP_DVD_TapeDescriptor* bundle) noexcept { bundle_ = bundle; }

    // 1 "D2", 2 "D0", 3 "T5", 4 "D5" with the mode field ("DV", blank for "T5"); else -27009.
    void SetStreamType(int32_t type);
    int32_t GetStreamType() const;

    // Control and image streams only (else -19024): above 0 and at most the layer maximum (else
    // -27007), written rounded up to a multiple of 16.
    void SetSectorCount(int32_t sectors);
    // Text (exactly 1024) and VOB-table (at most 19,168) streams only (else -19024); else -27007.
    void SetByteLength(int32_t bytes);
    uint32_t GetDataStreamLength() const;
    uint32_t GetDataStreamStart() const;
    uint32_t GetIdentifierSize() const;
    // asGiven: written unchanged. Otherwise the image start: 0x30000 when the bundle's layer start
    // is fixed, else (layer 1 of an opposite track path) the 24-bit complement of a sector above
    // 0x30000; one at or below it is -27008.
    void SetDataStreamStart(uint32_t sector, bool asGiven);

    // 0 blank, 2048 '0', 2054 '1', 2064 '7' ('6' with the flag); any other size -27006.
    void SetSectorSize(int32_t bytes, bool flag);
    // The size of the code; an unknown code -27006.
    int32_t GetSectorSize() const;
    char GetSourceStorageMode() const { return char(packet_[40]); }
    bool IsScrambled() const { return packet_[41] != '0'; }

    void SetIdentifier(const std::string& name);
    std::string GetIdentifier() const;

private:
    uint8_t valid_ = 1;
    uint8_t packet_[kDDPRecordBytes];
    DDP_DVD_TapeDescriptor* bundle_ = nullptr;
};

// The lead-in control data of one layer: 16 sectors, the physical format information in the first
// 17 data bytes of sector 0, zeros elsewhere but the headers of sectors 2 to 15 with 2054-byte sectors.
class DVD_DDP_LeadinControl {
public:
    DVD_DDP_LeadinControl();
    virtual ~DVD_DDP_LeadinControl();
    DVD_DDP_LeadinControl(const DVD_DDP_LeadinControl&) = delete;
    DVD_DDP_LeadinControl& operator=(const DVD_DDP_LeadinControl&) = delete;

    // Builds the data from the layer's records: its control entry's sector size (2048 or 2054, else
    // -27006), its disc size (else -27005), layer count and the package's layer sectors.
    void Build(const DDP_DVD_TapeDescriptor& layer);
    // 32,864 bytes with sector headers, else 32,768.
    const uint8_t* GetData(int32_t* length) const;
    // The fields of the physical format information in sector 0 (the low bits of each value are
    // kept; sector numbers are 24-bit, big-endian). Build writes all of them.
    void SetBookType(int32_t type);           // byte 0 bits 7-4
    void SetPartVersion(int32_t version);     // byte 0 bits 3-0
    void SetDiscSize(int32_t code);           // byte 1 bits 7-4: 1 for 8 cm, 0 for 12 cm
    void SetMaximumRate(int32_t code);        // byte 1 bits 3-0
    void SetNumberOfLayers(int32_t minusOne); // byte 2 bits 6-5: layers minus one
    void SetTrackPath(bool opposite);         // byte 2 bit 4
    void SetLayerType(int32_t type);          // byte 2 bits 3-0
    void SetLinearDensity(int32_t code);      // byte 3 bits 7-4
    void SetTrackDensity(int32_t code);       // byte 3 bits 3-0
    void SetDataStart(uint32_t sector);       // bytes 5-7
    void SetDataEnd(uint32_t sector);         // bytes 9-11
    void SetLayer0End(uint32_t sector);       // bytes 13-15
    void SetBurstCuttingArea(bool present);   // byte 16 bit 7
    // Track-path bit of the format information.
    bool IsOppositeTrackPath() const;
    // Bits 5 and 4 of format byte 2 are not both 0: the data describes a dual-layer disc.
    bool IsDualLayer() const;

private:
    // Replaces the bits of mask in format byte index with value (shifted to the mask).
    void SetFormatBits(int index, uint8_t mask, int shift, uint32_t value);

    std::unique_ptr<uint8_t[]> buffer_;
    bool headers_ = false;
};

// The VOB table stream: a 16-byte header and one 16-byte entry per VOB of the image.
class DVD_DDP_VOBTable {
public:
    DVD_DDP_VOBTable();
    virtual ~DVD_DDP_VOBTable();
    DVD_DDP_VOBTable(const DVD_DDP_VOBTable&) = delete;
    DVD_DDP_VOBTable& operator=(const DVD_DDP_VOBTable&) = delete;

    // Writes one entry per row (rows past the buffer are counted but not written); an empty array
    // leaves the table absent.
    void Fill(const EditorArray<Image::VobTable>& rows);
    bool IsPresent() const noexcept { return present_; }
    int32_t GetEntryCount() const noexcept { return entries_; }
    // used: (entries + 1) x 16 (0 without entries); written: used rounded down to 1024, plus 1024.
    const uint8_t* GetData(int32_t* used, int32_t* written) const;

private:
    std::unique_ptr<uint8_t[]> buffer_;
    int32_t entries_ = 0;
    bool present_ = false;
};

// The 1024-byte text block of a master.
class DVD_DDP_T5Text {
public:
    DVD_DDP_T5Text();
    virtual ~DVD_DDP_T5Text();
    DVD_DDP_T5Text(const DVD_DDP_T5Text&) = delete;
    DVD_DDP_T5Text& operator=(const DVD_DDP_T5Text&) = delete;

    // Copies the text fields of a bound editor and marks the block present; nothing when unbound.
    void Fill(const Image::T5Text& text);
    bool IsPresent() const noexcept { return present_; }
    const uint8_t* GetData(int32_t* length) const;

private:
    std::unique_ptr<uint8_t[]> buffer_;
    bool present_ = false;
};

// One layer's records: the identifier, the four map entries, the sector range, the creation time and
// the lead-in control data. Points back at its package (which may be null for a loose bundle).
class DDP_DVD_TapeDescriptor {
public:
    explicit DDP_DVD_TapeDescriptor(DVD_DDPPackage* package);
    virtual ~DDP_DVD_TapeDescriptor();
    DDP_DVD_TapeDescriptor(const DDP_DVD_TapeDescriptor&) = delete;
    DDP_DVD_TapeDescriptor& operator=(const DDP_DVD_TapeDescriptor&) = delete;

    // Copies the package pointer and the bytes of the identifier and the map entries; sectors, time
    // and lead-in data stay.
    void Assign(const DDP_DVD_TapeDescriptor& other);

    // Stores the first sector and makes it the image entry's start.
    void SetStartSector(uint32_t sector);
    void SetEndSector(uint32_t sector) noexcept { lastSector_ = sector; }
    uint32_t GetStartSector() const noexcept { return firstSector_; }
    uint32_t GetEndSector() const noexcept { return lastSector_; }
    // last - first + 1, or for an opposite-path layer 1 the count between the complements.
    uint32_t GetSectorCount(bool oppositePath) const;

    void SetCreationTime(const std::tm& time) noexcept { created_ = time; }
    const std::tm& GetCreationTime() const noexcept { return created_; }

    DVD_DDPPackage* GetPackage() const noexcept { return package_; }
    DDPID_DescriptorAcc& GetDDPID() noexcept { return ddpid_; }
    const DDPID_DescriptorAcc& GetDDPID() const noexcept { return ddpid_; }
    DDPMS_DescriptorAcc& GetVobTableStream() noexcept { return vobTable_; }
    const DDPMS_DescriptorAcc& GetVobTableStream() const noexcept { return vobTable_; }
    DDPMS_DescriptorAcc& GetT5TextStream() noexcept { return text_; }
    const DDPMS_DescriptorAcc& GetT5TextStream() const noexcept { return text_; }
    DDPMS_DescriptorAcc& GetLeadinStream() noexcept { return control_; }
    const DDPMS_DescriptorAcc& GetLeadinStream() const noexcept { return control_; }
    DDPMS_DescriptorAcc& GetImageStream() noexcept { return image_; }
    const DDPMS_DescriptorAcc& GetImageStream() const noexcept { return image_; }
    DVD_DDP_LeadinControl& GetLeadinControl() noexcept { return leadin_; }
    const DVD_DDP_LeadinControl& GetLeadinControl() const noexcept { return leadin_; }

private:
    DVD_DDPPackage* package_;
    uint32_t firstSector_ = 0;
    uint32_t lastSector_ = 0;
    std::tm created_{};
    DVD_DDP_LeadinControl leadin_;
    DDPID_DescriptorAcc ddpid_;
    DDPMS_DescriptorAcc vobTable_;
    DDPMS_DescriptorAcc text_;
    DDPMS_DescriptorAcc control_;
    DDPMS_DescriptorAcc image_;
};
