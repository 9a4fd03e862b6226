// The DV audio shuffle, 12-bit quantisation and AAUX packs.
#include "media/player/DVAudioPacker.h"

#include "media/player/DVFrame.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace delvar {

// A configuration's sample-count pattern and the values its packs carry.
struct DVAudioSetup {
    int32_t rate;
    bool ntsc;
    std::vector<int32_t> counts; // samples of each frame of the pattern
    // The sum of counts, so whole patterns are skipped by one multiplication: 1600 + 4 x 1602 =
    // 8008.
    int32_t patternSamples;
    int32_t sizeBase;    // AF_SIZE base: the least count a frame can announce
    int32_t nominal;     // the count written with silence
    int32_t halves;      // sequences per channel half
    uint32_t secondHalf; // byte offset of the second channel half
    uint8_t pc2Earlier, pc2Later, pc3, pc4;
    uint8_t header3;
    // Nine blocks in each sequence of a half, times the samples that fit in 72 bytes: 45 x 36 =
    // 1620 at two bytes, 45 x 24 = 1080 at three.
    int32_t capacity; // sample pairs a frame holds
};

namespace {

std::vector<int32_t> Repeat(std::initializer_list<std::pair<int32_t, int32_t>> runs) {
    std::vector<int32_t> counts;
    for (const auto& [count, times] : runs) counts.insert(counts.end(), size_t(times), count);
    return counts;
}

constexpr uint32_t kSequenceBytes = kDIFSequenceBytes;
constexpr uint32_t kBlockBytes = 80;
constexpr uint32_t kSampleBytes = 72;
constexpr uint32_t kSampleStart = 8;
constexpr uint32_t kPackArea = 3;

// The first audio block follows six other blocks and the rest come every 16 blocks: block 0 starts
// at byte 480 of its sequence, block 8 at 10,720.
uint32_t AudioBlock(uint32_t sequence, uint32_t block) {
    return kSequenceBytes * sequence + kBlockBytes * (6 + 16 * block);
}

void PutPack(uint8_t* at, uint8_t type, uint8_t pc1, uint8_t pc2, uint8_t pc3, uint8_t pc4) {
    at[0] = type;
    at[1] = pc1;
    at[2] = pc2;
    at[3] = pc3;
    at[4] = pc4;
}

} // namespace

// Above 512 each doubling of the input halves the resolution, and the added constants make the
// segments meet: 1023 gives 767 and 1024 gives 768.
int32_t QuantiseTo12Bits(int16_t sample) {
    const int32_t x = sample;
    // Negative samples are mirrored by one's complement, which keeps -32768 within int16_t: it
    // becomes 32767, then 2047, then -2048.
    if (x < 0) return -QuantiseTo12Bits(int16_t(-x - 1)) - 1;
    if (x < 512) return x;
    if (x < 1024) return x / 2 + 256;
    if (x < 2048) return x / 4 + 512;
    if (x < 4096) return x / 8 + 768;
    if (x < 8192) return x / 16 + 1024;
    if (x < 16384) return x / 32 + 1280;
    return x / 64 + 1536;
}

namespace {

// Built on the first call and kept to the program's end, so the pointers SetupOf returns stay
// valid.
const std::array<DVAudioSetup, 4>& Setups() {
    static const std::array<DVAudioSetup, 4> setups = {{
        {48000,
         true,
         {1600, 1602, 1602, 1602, 1602},
         8008,
         1580,
         1602,
         5,
         60000,
         0x00,
         0x01,
         0xC0,
         0xC0,
         0x3F,
         1620},
        {48000, false, {1920}, 1920, 1896, 1920, 6, 72000, 0x00, 0x01, 0xE0, 0xC0, 0xBF, 1944},
        {32000, true, Repeat({{1066, 1}, {1068, 6}, {1066, 1}, {1068, 7}}), 16016, 1053, 1068, 5, 60000, 0x20,
         0x20, 0xC0, 0xD1, 0x3F, 1080},
        {32000, false, {1280}, 1280, 1264, 1280, 6, 72000, 0x20, 0x20, 0xE0, 0xD1, 0xBF, 1296},
    }};
    return setups;
}

} // namespace

int32_t CDVAudioPacker::Configure(bool ntsc, int32_t rate, bool stereo) {
    if (rate != 32000 && rate != 48000) return -1;
    ntsc_ = ntsc;
    rate_ = rate;
    stereo_ = stereo;
    return 0;
}

// A rate_ of 0, its value until Configure succeeds, matches no row, so null means unconfigured.
const DVAudioSetup* CDVAudioPacker::SetupOf() const {
    for (const DVAudioSetup& setup : Setups())
        if (setup.rate == rate_ && setup.ntsc == ntsc_) return &setup;
    return nullptr;
}

void CDVAudioPacker::GetFrameSamples(int32_t frame, int64_t* byteOffset, int32_t* byteLength) const {
    *byteOffset = 0;
    *byteLength = 0;
    const DVAudioSetup* setup = SetupOf();
    if (setup == nullptr || frame < 0) return;
    const int32_t length = int32_t(setup->counts.size());
    // Frame 7 of 48 kHz stereo 525/60: one whole pattern (8008) plus 1600 + 1602 gives sample
    // 11,210, so byte 44,840, and the length is 1602 x 4 = 6408.
    int64_t start = 0;
    for (int32_t i = 0; i < frame % length; ++i) start += setup->counts[size_t(i)];
    const int32_t bytesPerSample = (stereo_ ? 2 : 1) * 2;
    *byteOffset = (start + int64_t(frame / length) * setup->patternSamples) * bytesPerSample;
    *byteLength = setup->counts[size_t(frame % length)] * bytesPerSample;
}

void CDVAudioPacker::WriteAudio(uint8_t* frame, const uint8_t* samples, int32_t byteLength) const {
    const DVAudioSetup* setup = SetupOf();
    if (setup == nullptr || byteLength < 0) return;
    const uint32_t halves = uint32_t(setup->halves);
    // A run of this many samples puts one in each block of the half; n / rows is then the slot
    // inside the block.
    const uint32_t rows = 9 * halves;
    const uint32_t wordBytes = setup->rate == 48000 ? 2 : 3;
    // The cap keeps the slot within the 72 sample bytes: at 48 kHz 525/60 the last one is 1619 /
    // 45 = 35, bytes 70 and 71.
    const int32_t pairs = std::min(byteLength / 4, setup->capacity);
    for (int32_t i = 0; i < pairs; ++i) {
        const uint32_t n = uint32_t(i);
        // Pair 4 with 5 sequences per half: sequence (1 + 2) % 5 = 3, block 3 x 1 + 4 / 15 = 3,
        // slot 0, so left lands at byte 40,328 and right 60,000 further on.
        const uint32_t sequence = (n / 3 + 2 * (n % 3)) % halves;
        const uint32_t block = 3 * (n % 3) + (n % rows) / (rows / 3);
        const uint32_t at = AudioBlock(sequence, block) + kSampleStart + wordBytes * (n / rows);
        const auto left = int16_t(uint16_t(samples[4 * n] | samples[4 * n + 1] << 8));
        const auto right = int16_t(uint16_t(samples[4 * n + 2] | samples[4 * n + 3] << 8));
        uint8_t* first = frame + at;
        uint8_t* second = frame + at + setup->secondHalf;
        if (wordBytes == 2) {
            first[0] = uint8_t(uint16_t(left) >> 8);
            first[1] = uint8_t(left);
            second[0] = uint8_t(uint16_t(right) >> 8);
            second[1] = uint8_t(right);
        } else {
            // Two 12-bit codes share three bytes: the upper eight bits of each, then both low
            // nibbles. Left -1 (0xFFF) and right 1000 (0x2F4) give FF 2F F4.
            const uint32_t yl = uint32_t(QuantiseTo12Bits(left)) & 0xFFF;
            const uint32_t yr = uint32_t(QuantiseTo12Bits(right)) & 0xFFF;
            const uint8_t bytes[3] = {uint8_t(yl >> 4), uint8_t(yr >> 4),
                                      uint8_t((yl & 0xF) << 4 | (yr & 0xF))};
            std::memcpy(first, bytes, 3);
            std::memcpy(second, bytes, 3); // the second channel pair repeats the first
        }
    }
    WriteAux(frame, stereo_ ? byteLength / 4 : byteLength / 2);
}

void CDVAudioPacker::WriteSilence(uint8_t* frame) const {
    // The caller's buffer is a frame of the configured standard: a 525/60 frame whose broken header
    // sets the DSF bit would otherwise be cleared two sequences past its end.
    const DVAudioSetup* setup = SetupOf();
    const uint32_t sequences =
        setup != nullptr ? 2 * uint32_t(setup->halves) : CDVFrame(frame, 0).GetSequenceCount();
    for (uint32_t s = 0; s < sequences; ++s)
        for (uint32_t k = 0; k < 9; ++k)
            std::memset(frame + AudioBlock(s, k) + kSampleStart, 0, kSampleBytes);
    if (setup != nullptr) WriteAux(frame, setup->nominal);
}

// Needs a configured packer: SetupOf is dereferenced untested, so both callers test it first. In
// the audio blocks only bytes 0 to 7 are written, which leaves the samples from byte 8 on
// untouched.
void CDVAudioPacker::WriteAux(uint8_t* frame, int32_t count) const {
    const DVAudioSetup& setup = *SetupOf();
    const uint32_t sequences = 2 * uint32_t(setup.halves);
    for (uint32_t s = 0; s < sequences; ++s) {
        for (uint32_t k = 0; k < 9; ++k) {
            uint8_t* block = frame + AudioBlock(s, k);
            block[0] = 0x7F;
            block[1] = uint8_t(s << 4 | 0x07);
            block[2] = uint8_t(k);
            // Must come before the packs below; blocks that get none keep these five 0xFF bytes.
            std::memset(block + kPackArea, 0xFF, 5);
        }
        uint8_t* header = frame + kSequenceBytes * s;
        // Bit 7 is the DSF bit that CDVFrame::GetSequenceCount reads: clear in 0x3F (10
        // sequences), set in 0xBF (12).
        header[3] = setup.header3;
        header[4] = 0x08;
        header[5] = header[6] = header[7] = 0x78;
    }
    // The low six bits hold the count above sizeBase: 1602 - 1580 = 22 makes 0x56.
    const auto pc1 = uint8_t(0x40 | ((count - setup.sizeBase) & 0x3F));
    const uint32_t earlierPairs = setup.ntsc ? 2 : 3;
    // Each turn serves an even sequence and the odd one after it, so every sequence gets one pack
    // of each type.
    for (uint32_t i = 0; i < uint32_t(setup.halves); ++i) {
        const uint8_t pc2 = i < earlierPairs ? setup.pc2Earlier : setup.pc2Later;
        PutPack(frame + AudioBlock(2 * i, 3) + kPackArea, 0x50, pc1, pc2, setup.pc3, setup.pc4);
        PutPack(frame + AudioBlock(2 * i + 1, 0) + kPackArea, 0x50, pc1, pc2, setup.pc3, setup.pc4);
        PutPack(frame + AudioBlock(2 * i, 4) + kPackArea, 0x51, 0x13, 0xCF, 0xA0, 0xFF);
        PutPack(frame + AudioBlock(2 * i + 1, 1) + kPackArea, 0x51, 0x13, 0xCF, 0xA0, 0xFF);
    }
}

} // namespace delvar
