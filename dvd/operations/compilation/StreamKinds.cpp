// Stream kind codes, stream keys and the PCM coding mode of the compilation planner.
#include "dvd/operations/compilation/StreamKinds.h"

#include <ostream>
#include <stdexcept>

namespace {

// Names and orders stream kinds, compares stream keys made of a kind and a number, and models a
// PCM coding mode. Key equality and ordering both rest on CompareStreamKinds, which lets generic
// audio match its sub kinds. PCMCodingMode holds channels, bits and rate for two channel groups
// under one audio type. Its setters do not test whether the combination is legal, so Check belongs
// after all values are set; Validate turns the code Check returns into an exception.
const char* const kStreamKindNames[] = {"NONE", "NAV", "HLI",     "Video",    "Audio", "AC3",
                                        "MPA",  "PCM", "A_PCM48", "A_PCM441", "MLP48", "MLP441",
                                        "DTS",  "SPU", "RTI",     "VBI",      "DIVX",  "Program End"};

// Group 1 and group 2 channels of each channel assignment; row 21 ends the table and never matches.
const uint8_t kAssignmentChannels[22][2] = {{1, 0}, {2, 0}, {2, 1}, {2, 2}, {2, 1}, {2, 2}, {2, 3}, {2, 1},
                                            {2, 2}, {2, 3}, {2, 2}, {2, 3}, {2, 4}, {3, 1}, {3, 2}, {3, 1},
                                            {3, 2}, {3, 3}, {4, 1}, {4, 1}, {4, 2}, {0, 0}};

// Total channels of each position that SetLinearPCM matches a channel count against.
const uint8_t kLinearPCMChannelCounts[24] = {1, 2, 3, 4, 3, 4, 5, 3, 4, 5, 4, 5,
                                             6, 5, 6, 5, 6, 7, 5, 6, 7, 6, 7, 8};

[[noreturn]] void ThrowBadGroup() {
    throw std::runtime_error("PCMCodingMode : illegal group number.");
}

bool IsLegalPCMBits(uint16_t bits) {
    return bits == 16 || bits == 20 || bits == 24;
}

// Samples in one access unit at a rate: 80 at 44.1/48 kHz, 160 at 88.2/96 kHz, 320 at 176.4/192 kHz.
uint32_t SamplesPerPCMUnit(uint32_t rate) {
    switch (rate) {
    case 44100:
    case 48000:
        return 80;
    case 88200:
    case 96000:
        return 160;
    case 176400:
    case 192000:
        return 320;
    default:
        return 0;
    }
}

bool IsHalfRateDVDAudio(int32_t type) {
    return type == kStreamAPCM48 || type == kStreamAPCM441;
}

} // namespace

int32_t CollapseAudioKind(int32_t code) {
    return IsNotAudioSubKind(code) ? code : int32_t(kStreamAudio);
}

bool IsNotAudioSubKind(int32_t code) {
    // Relies on the sub kinds being consecutive codes from AC3 to DTS. The generic kStreamAudio
    // lies outside that range and so counts as no sub kind.
    return code < kStreamAC3 || code > kStreamDTS;
}

int CompareStreamKinds(int32_t a, int32_t b) {
    // A side that is not a sub kind turns a sub kind on the other side into generic audio: Audio
    // against AC3 is equal, while AC3 against DTS keeps both codes and differs. Equality therefore
    // does not chain, as AC3 and DTS each equal Audio but not each other.
    if (IsNotAudioSubKind(a)) b = CollapseAudioKind(b);
    if (IsNotAudioSubKind(b)) a = CollapseAudioKind(a);
    return a < b ? -1 : (a > b ? 1 : 0);
}

const char* StreamKindName(int32_t code) {
    // The code indexes the name table directly, so the table's order must follow the code values.
    // Codes outside it give an empty string, which PrintStreamKind can write, where a null pointer
    // could not be streamed.
    if (code < 0 || code > kStreamProgramEnd) return "";
    return kStreamKindNames[code];
}

std::ostream& PrintStreamKind(std::ostream& out, int32_t code) {
    return out << StreamKindName(code);
}

bool KeyIndexPair::Equal(const KeyIndexPair& other) const {
    return CompareStreamKinds(kind, other.kind) == 0 && number == other.number;
}

bool KeyIndexPair::Less(const KeyIndexPair& a, const KeyIndexPair& b) {
    const int order = CompareStreamKinds(a.kind, b.kind);
    if (order != 0) return order < 0;
    return a.number < b.number;
}

std::ostream& PrintStreamKey(std::ostream& out, const KeyIndexPair& key) {
    PrintStreamKind(out, key.kind);
    switch (key.kind) {
    case kStreamHLI:
    case kStreamAudio:
    case kStreamAC3:
    case kStreamMPA:
    case kStreamPCM:
    case kStreamDTS:
    case kStreamSPU:
    case kStreamRTI:
        out << "#" << key.number;
        break;
    default:
        break;
    }
    return out;
}

uint16_t PCMCodingMode::GetChannels(int group) const {
    if (group == 1) return channels1_;
    if (group == 2) return channels2_;
    ThrowBadGroup();
}

void PCMCodingMode::SetChannels(uint16_t value, int group) {
    if (group == 1)
        channels1_ = value;
    else if (group == 2)
        channels2_ = value;
    else
        ThrowBadGroup();
}

uint16_t PCMCodingMode::GetBits(int group) const {
    if (group == 1) return bits1_;
    if (group == 2) return bits2_;
    ThrowBadGroup();
}

void PCMCodingMode::SetBits(uint16_t value, int group) {
    if (group == 1)
        bits1_ = value;
    else if (group == 2)
        bits2_ = value;
    else
        ThrowBadGroup();
}

uint32_t PCMCodingMode::GetSamplingRate(int group) const {
    if (group == 1) return rate1_;
    if (group == 2) return rate2_;
    ThrowBadGroup();
}

void PCMCodingMode::SetSamplingRate(uint32_t rate, int group) {
    // The audio type follows the rate's family, whichever group is set: 96,000 on A_PCM441 turns
    // it into A_PCM48. Plain PCM keeps its type. An unlisted rate throws before anything changes.
    switch (rate) {
    case 44100:
    case 88200:
    case 176400:
        if (audioType_ == kStreamAPCM48) audioType_ = kStreamAPCM441;
        if (audioType_ == kStreamMLP48) audioType_ = kStreamMLP441;
        break;
    case 48000:
    case 96000:
    case 192000:
        if (audioType_ == kStreamAPCM441) audioType_ = kStreamAPCM48;
        if (audioType_ == kStreamMLP441) audioType_ = kStreamMLP48;
        break;
    default:
        throw std::runtime_error("PCMCodingMode : illegal sampling rate.");
    }
    if (group == 1)
        rate1_ = rate;
    else if (group == 2)
        rate2_ = rate;
    else
        ThrowBadGroup();
}

uint32_t PCMCodingMode::GetBitRate() const {
    // The products are formed in 64 bits and the return keeps the low 32. Two 16-bit channels at
    // 48,000 give 1,536,000 bit/s.
    const uint64_t rate = uint64_t(channels1_) * bits1_ * rate1_ + uint64_t(channels2_) * bits2_ * rate2_;
    return uint32_t(rate);
}

int64_t PCMCodingMode::GetAccessUnitTicks() const {
    switch (audioType_) {
    case kStreamPCM:
        return 2205000;
    case kStreamAPCM48:
    case kStreamMLP48:
        return 1102500;
    case kStreamAPCM441:
    case kStreamMLP441:
        return 1200000;
    default:
        return 0;
    }
}

uint32_t PCMCodingMode::GetAccessUnitBytes() const {
    const uint32_t total = uint32_t(bits1_) * channels1_ * SamplesPerPCMUnit(rate1_) / 8 +
                           uint32_t(bits2_) * channels2_ * SamplesPerPCMUnit(rate2_) / 8;
    // Two 16-bit channels at 48 kHz give 16 * 2 * 80 / 8 = 320 bytes, halved to 160 for the A_PCM
    // types. Zero bits or channels also lead to a zero total and this error.
    if (total == 0) throw std::runtime_error("Unknown audio sampling rate.");
    return IsHalfRateDVDAudio(audioType_) ? total >> 1 : total;
}

void PCMCodingMode::SetLinearPCM(uint16_t channels) {
    audioType_ = kStreamPCM;
    channels1_ = channels;
    channels2_ = 0;
    channelAssignment_ = 0;
    // There is no break, so the last position with the count wins: 6 channels give assignment 21
    // and 2 give 1. A count outside 1 to 8 keeps 0.
    for (uint8_t i = 0; i < 24; ++i)
        if (kLinearPCMChannelCounts[i] == channels) channelAssignment_ = i;
}

int PCMCodingMode::Check() const {
    if (!IsLegalPCMBits(bits1_)) return kBadBits;
    if (channels1_ == 0) return kBadChannels;
    if (audioType_ < kStreamPCM || audioType_ > kStreamMLP441) return kBadAudioType;
    if (audioType_ == kStreamPCM) {
        if (channels2_ != 0) return kBadChannels;
        if (rate1_ != 48000 && rate1_ != 96000) return kBadSamplingRate;
        if (channels1_ > 8) return kBadChannels;
        // Eight 16-bit channels at 48 kHz make exactly 6,144,000 and pass; at 20 bits they make
        // 7,680,000 and fail.
        if (GetBitRate() > 6144000) return kBitRateTooHigh;
        return kLegal;
    }
    // The two DVD-Audio / MLP families by their base rate.
    const uint32_t base = (audioType_ == kStreamAPCM48 || audioType_ == kStreamMLP48) ? 48000 : 44100;
    const bool hasGroup2 = channels2_ != 0;
    // Group 2 may not run faster than group 1: at the base rate it must match, at twice the base
    // it may use either, and at four times it must be absent and group 1 is held to two channels.
    if (rate1_ == base) {
        if (hasGroup2 && rate2_ != base) return kBadSamplingRate;
    } else if (rate1_ == 2 * base) {
        if (hasGroup2 && rate2_ != base && rate2_ != 2 * base) return kBadSamplingRate;
    } else if (rate1_ == 4 * base) {
        if (hasGroup2) return kBadChannels;
        if (channels1_ > 2) return kBadChannels;
    } else {
        return kBadSamplingRate;
    }
    // The bound must be tested before the table is indexed. Row 21 cannot pass, as a zero
    // channels1_ was refused above.
    if (channelAssignment_ > 21) return kBadCodingMode;
    if (channels1_ != kAssignmentChannels[channelAssignment_][0]) return kBadCodingMode;
    if (channels2_ != kAssignmentChannels[channelAssignment_][1]) return kBadCodingMode;
    if (hasGroup2 && !IsLegalPCMBits(bits2_)) return kBadBits;
    if (GetTotalChannels() > 6) return kBadChannels;
    // MLP modes have no bit-rate limit here: six 24-bit channels at 96 kHz make 13,824,000 and
    // fail as A_PCM48 but pass as MLP48.
    if (IsHalfRateDVDAudio(audioType_) && GetBitRate() > 9600000) return kBitRateTooHigh;
    return kLegal;
}

void PCMCodingMode::Validate() const {
    switch (Check()) {
    case kLegal:
        return;
    case kBitRateTooHigh:
        throw std::runtime_error("PCM Coding mode exceeds legal bit rate.");
    case kBadChannels:
        throw std::runtime_error("Illegal number of PCM channels.");
    case kBadSamplingRate:
        throw std::runtime_error("Illegal PCM sampling rate.");
    case kBadBits:
        throw std::runtime_error("Illegal PCM bit resolution.");
    case kBadCodingMode:
        throw std::runtime_error("Illegal PCM coding mode.");
    default:
        throw std::runtime_error("Illegal audio type.");
    }
}
