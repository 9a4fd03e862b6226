// DIF sequences, VAUX packs and the display mode of a DV frame.
#include "media/player/DVFrame.h"

namespace delvar {

namespace {

constexpr uint32_t kVauxBlockBytes = 80;
constexpr uint32_t kPacksPerBlock = 15;
constexpr uint32_t kPackBytes = 5;
constexpr uint32_t kDIFIdBytes = 3;
// The byte whose bit 7 is the DSF bit: the first data byte of sequence 0's header block.
constexpr uint32_t kDsfByte = 3;

uint32_t PackOffset(uint32_t position) {
    const uint32_t block = position < 3 * kPacksPerBlock ? position / kPacksPerBlock : 0;
    return kDIFIdBytes + kVauxBlockBytes * block + kPackBytes * (position % kPacksPerBlock);
}

uint32_t SourceControlPosition(uint32_t sequence) {
    return sequence % 2 == 0 ? kSourceControlPositionEven : kSourceControlPositionOdd;
}

// (DISP, BCSYS) of a mode; false for a mode no row has.
bool DisplayFields(uint32_t mode, bool system525, uint8_t* disp, uint8_t* bcsys) {
    switch (mode) {
    case 0:
        *disp = 0, *bcsys = system525 ? 0 : 1;
        return true;
    case 1:
        *disp = 1, *bcsys = 0;
        return true;
    case 2:
        *disp = system525 ? 2 : 7, *bcsys = system525 ? 0 : 1;
        return true;
    case 3:
        *disp = 1, *bcsys = 1;
        return true;
    case 4:
        *disp = 6, *bcsys = 1;
        return true;
    default:
        return false;
    }
}

uint32_t ModeOf(uint8_t bcsys, uint8_t disp) {
    if (bcsys == 0) {
        if (disp == 1) return 1;
        if (disp == 2) return 2;
        return 0; // DISP 0, and the combinations no mode has
    }
    if (bcsys == 1) {
        switch (disp) {
        case 1:
        case 2:
            return 3;
        case 3:
        case 4:
        case 5:
            return 1;
        case 6:
            return 4;
        case 7:
            return 2;
        default:
            return 0;
        }
    }
    return 0;
}

} // namespace

void CDVVaux::ReadPack(uint32_t position, uint8_t* type, uint32_t* data) const {
    const uint8_t* pack = vaux_ + PackOffset(position);
    *type = pack[0];
    *data = uint32_t(pack[1]) | uint32_t(pack[2]) << 8 | uint32_t(pack[3]) << 16 | uint32_t(pack[4]) << 24;
}

void CDVVaux::WritePack(uint32_t position, uint8_t type, uint32_t data) {
    uint8_t* pack = vaux_ + PackOffset(position);
    pack[0] = type;
    for (uint32_t i = 0; i < 4; ++i) pack[1 + i] = uint8_t(data >> (8 * i));
}

uint32_t CDVFrame::GetSequenceCount() const {
    // A known length that ends before the DSF byte cannot carry the bit: such a buffer counts as 525/60.
    if (length_ != 0 && length_ <= kDsfByte) return 10;
    const bool dsf = (frame_[kDsfByte] & 0x80) != 0;
    if (!dsf) return 10;
    return length_ != 0 && length_ < kDVFrameBytes625 ? 10 : 12;
}

bool CDVFrame::Unreadable() const {
    if (length_ == 0) return false;
    // Below one sequence nothing is read, the DSF byte included.
    if (length_ < kDIFSequenceBytes) return true;
    if ((frame_[kDsfByte] & 0x80) != 0 && length_ < kDVFrameBytes625) return true;
    // A known length must hold every sequence visited; a short buffer with the DSF bit clear would
    // otherwise be read and written past its end.
    return length_ < GetSequenceCount() * kDIFSequenceBytes;
}

uint16_t CDVFrame::SetAspectMode(uint32_t mode) {
    if (Unreadable()) return kDVFailed;
    const uint32_t sequences = GetSequenceCount();
    uint8_t disp = 0;
    uint8_t bcsys = 0;
    if (!DisplayFields(mode, sequences == 10, &disp, &bcsys)) return kDVFailed;
    for (uint32_t i = 0; i < sequences; ++i) {
        CDVVaux vaux = GetSequence(i).GetVaux();
        const uint32_t position = SourceControlPosition(i);
        uint8_t type = 0;
        uint32_t data = 0;
        vaux.ReadPack(position, &type, &data);
        if (type != kSourceControlPack) continue;
        data = (data & ~(0x07u << 8) & ~(0x03u << 16)) | uint32_t(disp) << 8 | uint32_t(bcsys) << 16;
        vaux.WritePack(position, kSourceControlPack, data);
    }
    return kDVOk;
}

uint16_t CDVFrame::GetAspectMode(uint32_t* mode) const {
    if (Unreadable()) return kDVFailed;
    const uint32_t sequences = GetSequenceCount();
    uint32_t first = 0;
    for (uint32_t i = 0; i < sequences; ++i) {
        uint8_t type = 0;
        uint32_t data = 0;
        GetSequence(i).GetVaux().ReadPack(SourceControlPosition(i), &type, &data);
        const uint32_t value =
            type == kSourceControlPack ? ModeOf(uint8_t(data >> 16 & 0x03), uint8_t(data >> 8 & 0x07)) : 0;
        if (i == 0)
            first = value;
        else if (value != first)
            return kDVFailed;
    }
    *mode = first;
    return kDVOk;
}

} // namespace delvar
