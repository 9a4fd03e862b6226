// The audio compression manager of the Video for Windows stand-in: format suggestion and conversion
// streams from the compressed formats the shared audio decoder takes (MP3, IMA ADPCM, Microsoft
// ADPCM) to 16-bit or 8-bit PCM, and from 16-bit PCM to IMA ADPCM and Microsoft ADPCM through the
// shared audio encoder. Format blocks are wave format bytes (WaveFormat.h); a block is read
// as 18 bytes and the extra bytes its extra-size word announces, so the caller's block must hold them.
#pragma once

#include <cstdint>
#include <vector>

#include "outside/vfw/VideoDecoder.h"

namespace vfw {

using MMRESULT = uint32_t;
inline constexpr MMRESULT kMmsyserrNoError = 0;
inline constexpr MMRESULT kMmsyserrInvalHandle = 5;
inline constexpr MMRESULT kMmsyserrNoMem = 7;
inline constexpr MMRESULT kMmsyserrInvalFlag = 10;
inline constexpr MMRESULT kMmsyserrInvalParam = 11;
inline constexpr MMRESULT kAcmErrNotPossible = 512;
inline constexpr MMRESULT kAcmErrBusy = 513;
inline constexpr MMRESULT kAcmErrUnprepared = 514;

// acmFormatSuggest: the destination's format tag names what to suggest.
inline constexpr uint32_t kAcmFormatSuggestWFormatTag = 0x00010000;
// acmStreamOpen: the conversion need not keep pace with playback.
inline constexpr uint32_t kAcmStreamOpenNonRealtime = 0x00000004;
// acmStreamSize: the given length is of the source.
inline constexpr uint32_t kAcmStreamSizeSource = 0x00000000;
inline constexpr uint32_t kAcmStreamSizeDestination = 0x00000001;
// acmStreamConvert: whole source blocks only; the first conversion of a stream; its last.
inline constexpr uint32_t kAcmStreamConvertBlockAlign = 0x00000004;
inline constexpr uint32_t kAcmStreamConvertStart = 0x00000010;
inline constexpr uint32_t kAcmStreamConvertEnd = 0x00000020;
// Header status bits.
inline constexpr uint32_t kAcmStreamHeaderDone = 0x00010000;
inline constexpr uint32_t kAcmStreamHeaderPrepared = 0x00020000;

// The conversion header as the platform lays it out in memory.
struct AcmStreamHeader {
    uint32_t cbStruct = sizeof(AcmStreamHeader);
    uint32_t fdwStatus = 0;
    uintptr_t dwUser = 0;
    uint8_t* pbSrc = nullptr;
    uint32_t cbSrcLength = 0;
    uint32_t cbSrcLengthUsed = 0;
    uintptr_t dwSrcUser = 0;
    uint8_t* pbDst = nullptr;
    uint32_t cbDstLength = 0;
    uint32_t cbDstLengthUsed = 0;
    uintptr_t dwDstUser = 0;
    uint32_t dwReservedDriver[10] = {};
};

struct AcmStream;
using HACMSTREAM = AcmStream*;

// Fills destination (destinationBytes, at least 16) with the PCM format the source decodes to: the
// source's channels and rate, 16 bits. The driver must be null and the flags kAcmFormatSuggestWFormatTag
// with a PCM destination tag, or 0. kAcmErrNotPossible for a source no decoder takes. With
// kAcmFormatSuggestWFormatTag and an ADPCM destination tag, for a 16-bit PCM source of 1 or 2
// channels: the ADPCM format of its channels and rate (with its extra bytes; destinationBytes must
// hold them).
MMRESULT acmFormatSuggest(void* driver, const uint8_t* source, uint8_t* destination,
                          uint32_t destinationBytes, uint32_t flags);
// Opens a conversion from the source format to a PCM destination of 8 or 16 bits, or from 16-bit PCM
// to the ADPCM format acmFormatSuggest made of it; the filter, callback and instance must be null or
// 0. *stream is null on failure.
MMRESULT acmStreamOpen(HACMSTREAM* stream, void* driver, const uint8_t* source, const uint8_t* destination,
                       const void* filter, uintptr_t callback, uintptr_t instance, uint32_t flags);
MMRESULT acmStreamClose(HACMSTREAM stream, uint32_t flags);
// The destination bytes that `bytes` of the source give at most (kAcmStreamSizeSource), or the
// source bytes that give `bytes` of the destination (kAcmStreamSizeDestination), in whole blocks.
MMRESULT acmStreamSize(HACMSTREAM stream, uint32_t bytes, uint32_t* result, uint32_t flags);
MMRESULT acmStreamPrepareHeader(HACMSTREAM stream, AcmStreamHeader* header, uint32_t flags);
// Decodes the header's source bytes (all of them are taken) into its destination; output that does
// not fit stays with the stream for the next conversion. PCM to ADPCM: block-aligned conversions take
// whole blocks' samples only (cbSrcLengthUsed tells); the end conversion without block alignment pads
// the last samples with silence to a block. kAcmStreamConvertStart forgets what an
// earlier conversion left, kAcmStreamConvertEnd drains the decoder. kAcmErrUnprepared for a header
// that was not prepared on this stream.
MMRESULT acmStreamConvert(HACMSTREAM stream, AcmStreamHeader* header, uint32_t flags);
MMRESULT acmStreamUnprepareHeader(HACMSTREAM stream, AcmStreamHeader* header, uint32_t flags);

// The decoders of the manager: each format tag it converts, with the decoder's name.
std::vector<InstalledCodec> InstalledAcmDecoders();

// The sample rates the manager's formats of the tag come in (ascending); empty for a tag it does not
// have.
std::vector<uint32_t> AcmFormatRates(uint16_t tag);

// Conversion streams open, for tests of the callers' closing.
int32_t OpenAcmStreamsForTesting();

} // namespace vfw
