// The reader a VOB writer hands the packers: payload bytes of one stream, the highlight fill of a
// navigation pack and the LPCM coding parameters.
#pragma once

#include <cstdint>
#include <string>

// The coding parameters an LPCM pack header states.
struct LPCMParameters {
    uint32_t channels = 2;
    uint32_t sampleRate = 48000; // samples per second
    bool emphasis = false;
    bool mute = false;
    uint32_t bitsPerSample = 16; // 16, 20 or 24
    uint8_t dynamicRange = 0x80; // dynamic range control byte (0x80: none)
};

// Reads one stream of a VOB in pack order. One thread at a time.
class StreamSourceReader {
public:
    virtual ~StreamSourceReader();

    // Reads the next `length` payload bytes of the stream into buffer; 0 or an error code (nothing is
    // promised of the buffer after an error).
    virtual int32_t ReadPayload(uint8_t* buffer, uint32_t length) = 0;
    // Fills the highlight information of a navigation pack's PCI (694 bytes from HL_GI on) for the
    // next VOBU of `vobuDuration` ticks (27 MHz); HLI_E_PTM and BTN_SL_E_PTM relative to the highlight
    // start, or 0xFFFFFFFF. 0 or an error code.
    virtual int32_t FillHighlight(uint8_t* destination, int64_t vobuDuration) = 0;
    // The stream's LPCM parameters (the defaults above for a stream that is not LPCM).
    virtual LPCMParameters GetLPCMParameters() = 0;
    // The name the read-error message states.
    virtual std::string ReaderName() const = 0;
    // Why the last ReadPayload that failed could not read, in words (the file and what failed), when
    // the reader knows; empty otherwise.
    virtual std::string FailureText() const { return std::string(); }
    // Whether the stream asks for its packs to be marked for scrambling (read by writers in mark mode 2,
    // the audio title sets' mode); none does unless its reader says so.
    virtual bool MarksSectors() { return false; }
};
