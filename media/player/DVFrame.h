// The structure of one 25 Mbit/s DV frame held in memory (525/60 or 625/50): its DIF sequences, the
// 5-byte packs of their VAUX sections and the frame's display (aspect) mode. Pictures and sound are
// not decoded here.
#pragma once

#include <cstdint>

namespace delvar {

inline constexpr uint32_t kDVFrameBytes525 = 120000;
inline constexpr uint32_t kDVFrameBytes625 = 144000;
inline constexpr uint32_t kDIFSequenceBytes = 12000;

// Results of the operations that answer codes (callers test the low 16 bits only).
inline constexpr uint16_t kDVOk = 0;
inline constexpr uint16_t kDVFailed = 0xFFFF;

// The VAUX source control pack: its type and where it stands in even and odd sequences.
inline constexpr uint8_t kSourceControlPack = 0x61;
inline constexpr uint32_t kSourceControlPositionEven = 40;
inline constexpr uint32_t kSourceControlPositionOdd = 1;

// A sequence's VAUX section (sequence bytes 240-479): 45 packs by position, 15 in each of its three
// blocks. A pack's data travels as PC1 in bits 0-7 up to PC4 in bits 24-31.
class CDVVaux {
public:
    explicit CDVVaux(uint8_t* vaux) : vaux_(vaux) {}
    // Positions above 44 are taken in the first block (position mod 15).
    void ReadPack(uint32_t position, uint8_t* type, uint32_t* data) const;
    void WritePack(uint32_t position, uint8_t type, uint32_t data);

private:
    uint8_t* vaux_;
};

// One DIF sequence of 12,000 bytes.
class CDVSequence {
public:
    explicit CDVSequence(uint8_t* sequence) : sequence_(sequence) {}
    CDVVaux GetVaux() const { return CDVVaux(sequence_ + 240); }

private:
    uint8_t* sequence_;
};

// Display modes: 0 4:3 full format, 1 16:9 letterbox, 2 16:9 anamorphic, 3 14:9 letterbox, 4 14:9
// full format.
//
// A frame over a buffer its caller owns and keeps alive; the length is 0 when the caller does not
// know it, and the DSF bit alone then tells the system.
class CDVFrame {
public:
    CDVFrame(uint8_t* frame, uint32_t length) : frame_(frame), length_(length) {}
    virtual ~CDVFrame() = default;

    // The sequence starting at byte 12,000 x index; the index is not range-tested.
    CDVSequence GetSequence(uint32_t index) const { return CDVSequence(frame_ + kDIFSequenceBytes * index); }
    // 12 when the DSF bit (bit 7 of byte 3) is set, else 10; 10 too for a known length below
    // 144,000 with the bit set, and for a known length that ends before byte 3 (not read).
    uint32_t GetSequenceCount() const;

    // Stamps the mode into every source control pack, keeping every other bit; a sequence without
    // the pack is left alone. Fails, touching nothing, for a mode above 4, a known length below one
    // sequence (nothing is read), a set DSF bit with a known length below 144,000, or a known length
    // too short for the sequences counted.
    uint16_t SetAspectMode(uint32_t mode);
    // The mode every sequence carries (0 for one without the pack or with a combination no mode
    // has); fails for mixed modes and for the short buffers SetAspectMode refuses.
    uint16_t GetAspectMode(uint32_t* mode) const;

private:
    bool Unreadable() const;

    uint8_t* frame_;
    uint32_t length_;
};

} // namespace delvar
