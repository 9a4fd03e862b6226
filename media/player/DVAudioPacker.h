// Packs a frame's sound into a DV frame: 16-bit stereo samples shuffled over the audio DIF blocks of
// every sequence (12-bit non-linear at 32 kHz), and the AAUX packs and header bytes that announce them.
#pragma once

#include <cstdint>

namespace delvar {

// The 12-bit non-linear code of a signed 16-bit sample, as a 12-bit two's-complement value in the
// low bits (-1 is -1, read as 0xFFF in 12 bits).
int32_t QuantiseTo12Bits(int16_t sample);

// One of the four configurations (rate by standard).
struct DVAudioSetup;

class CDVAudioPacker {
public:
    // 0, or -1 for a rate other than 32000 and 48000 (the configuration in force stays).
    int32_t Configure(bool ntsc, int32_t rate, bool stereo);

    // The byte offset of the frame's first sample in the continuous stream of 16-bit samples, and
    // the byte length of its samples; both 0 for a negative frame number or an unconfigured packer.
    void GetFrameSamples(int32_t frame, int64_t* byteOffset, int32_t* byteLength) const;

    // Shuffles byteLength / 4 sample pairs (little-endian left, right) into a whole frame of the
    // configured standard and writes its aux packs for that count; pairs beyond what a frame holds are
    // left out. Nothing on an unconfigured packer.
    void WriteAudio(uint8_t* frame, const uint8_t* samples, int32_t byteLength) const;
    // Zeroes the sample bytes of every audio block and, when configured, writes the aux packs with the
    // nominal count. A configured packer's frame holds the configured standard's sequences (10 or 12),
    // whatever a damaged frame's DSF bit claims; an unconfigured one goes by the DSF bit.
    void WriteSilence(uint8_t* frame) const;

    int32_t Rate() const { return rate_; }
    bool Ntsc() const { return ntsc_; }

private:
    const DVAudioSetup* SetupOf() const;
    void WriteAux(uint8_t* frame, int32_t count) const;

    bool ntsc_ = true;
    bool stereo_ = true;
    int32_t rate_ = 0;
};

} // namespace delvar
