// Stream kind codes of the compilation planner, the stream key that orders its tables, and the
// linear-PCM / MLP coding mode with its legality rules and access-unit size and duration.
#pragma once

#include <cstdint>
#include <iosfwd>

// Stream kind codes (32-bit). Codes 5 to 12 are the audio sub-kinds; 4 is audio of any coding.
enum StreamKind : int32_t {
    kStreamNone = 0,
    kStreamNAV = 1,
    kStreamHLI = 2,
    kStreamVideo = 3,
    kStreamAudio = 4,
    kStreamAC3 = 5,
    kStreamMPA = 6,
    kStreamPCM = 7,
    kStreamAPCM48 = 8,
    kStreamAPCM441 = 9,
    kStreamMLP48 = 10,
    kStreamMLP441 = 11,
    kStreamDTS = 12,
    kStreamSPU = 13,
    kStreamRTI = 14,
    kStreamVBI = 15,
    kStreamDIVX = 16,
    kStreamProgramEnd = 17,
};

// Audio sub-kinds (5 to 12) become 4; every other code is returned unchanged.
int32_t CollapseAudioKind(int32_t code);
// False for the audio sub-kinds 5 to 12, true for every other code.
bool IsNotAudioSubKind(int32_t code);
// -1, 0 or 1. The generic audio kind equals every audio sub-kind, two sub-kinds compare by code, and a
// sub-kind compared with any non-audio kind counts as code 4.
int CompareStreamKinds(int32_t a, int32_t b);
// The printed name of a kind ("NONE", "NAV", ... "Program End"); "" for an unknown code.
const char* StreamKindName(int32_t code);
// Writes StreamKindName(code); returns the stream.
std::ostream& PrintStreamKind(std::ostream& out, int32_t code);

// Key of one stream in the planner's tables: its kind and its stream number.
struct KeyIndexPair {
    int32_t kind = kStreamNone;
    uint32_t number = 0;

    // Kinds compare equal (CompareStreamKinds) and the numbers are equal.
    bool Equal(const KeyIndexPair& other) const;
    // Orders by CompareStreamKinds, then by number (unsigned). A search for kind 4 finds an audio key
    // of any sub-kind with that number.
    static bool Less(const KeyIndexPair& a, const KeyIndexPair& b);
    friend bool operator<(const KeyIndexPair& a, const KeyIndexPair& b) { return Less(a, b); }
};

// Writes the kind's name and, for kinds 2, 4, 5, 6, 7, 12, 13 and 14, "#" and the number in decimal.
std::ostream& PrintStreamKey(std::ostream& out, const KeyIndexPair& key);

// A linear-PCM or MLP audio stream as one or two channel groups. Group arguments are 1 or 2; any other
// group throws std::runtime_error "PCMCodingMode : illegal group number.".
class PCMCodingMode {
public:
    // Legality codes of Check(): 0 legal, then the reasons Validate() names.
    enum CheckResult : int {
        kLegal = 0,
        kBitRateTooHigh = 1,
        kBadChannels = 2,
        kBadSamplingRate = 3,
        kBadBits = 4,
        kBadCodingMode = 5,
        kBadAudioType = 6,
    };

    // Both groups 0 channels, 16 bits, 48,000 Hz; channel assignment 1; audio type 7 (PCM).
    void Reset() { *this = PCMCodingMode(); }

    uint16_t GetChannels(int group) const;
    void SetChannels(uint16_t value, int group);
    uint16_t GetBits(int group) const;
    void SetBits(uint16_t value, int group);
    uint32_t GetSamplingRate(int group) const;
    // Rates of the 44.1 kHz family (44100, 88200, 176400) turn type 8 into 9 and 10 into 11; rates of the
    // 48 kHz family (48000, 96000, 192000) turn 9 into 8 and 11 into 10; then the rate is stored. Any
    // other rate throws std::runtime_error "PCMCodingMode : illegal sampling rate." and changes nothing.
    // A bad group throws after the type change.
    void SetSamplingRate(uint32_t rate, int group);

    uint8_t GetChannelAssignment() const { return channelAssignment_; }
    void SetChannelAssignment(uint8_t index) { channelAssignment_ = index; }
    int32_t GetAudioType() const { return audioType_; }
    void SetAudioType(int32_t type) { audioType_ = type; }
    uint32_t GetTotalChannels() const { return uint32_t(channels1_) + channels2_; }

    // Sum over both groups of channels x bits x rate, in bits per second (32-bit; the limits of Check
    // keep every legal mode far below the wrap).
    uint32_t GetBitRate() const;
    // Duration of one access unit in ticks of 1/1,323,000,000 s: type 7 2,205,000 (1/600 s); types 8
    // and 10 1,102,500; types 9 and 11 1,200,000; other types 0.
    int64_t GetAccessUnitTicks() const;
    // Bytes of one access unit: per group bits x channels x samples / 8 with 80, 160 or 320 samples by
    // the group's rate family step; halved for types 8 and 9. A total of 0 throws std::runtime_error
    // "Unknown audio sampling rate.".
    uint32_t GetAccessUnitBytes() const;
    // A DVD-Video linear-PCM stream of n channels in group 1: type 7, no group 2, and the channel
    // assignment of the last channel-count table entry equal to n (0 when none).
    void SetLinearPCM(uint16_t channels);

    // The first rule the mode breaks (CheckResult), 0 when legal.
    int Check() const;
    // Throws std::runtime_error with the text of Check()'s code; returns for a legal mode.
    void Validate() const;

private:
    uint16_t channels1_ = 0;
    uint16_t bits1_ = 16;
    uint32_t rate1_ = 48000;
    uint16_t channels2_ = 0;
    uint16_t bits2_ = 16;
    uint32_t rate2_ = 48000;
    uint8_t channelAssignment_ = 1;
    int32_t audioType_ = kStreamPCM;
};
