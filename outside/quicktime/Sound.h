// QuickTime stand-in: a movie's sound flattened into a 'snd ' resource, the resource's header parser,
// and the Sound Manager's sound converter over libswresample.
#pragma once

#include "outside/quicktime/Movies.h"

#include <cstdint>

namespace qt {

// The converter cannot take the format, or a call came out of order.
inline constexpr OSErr badFormat = -206;
inline constexpr OSErr notEnoughHardwareErr = -201;
inline constexpr OSErr siUnknownInfoType = -231;

// The flattened type of a movie's sound.
inline constexpr OSType SoundDataHandleType = 0x736E6420; // 'snd '
// Sample formats: 8-bit offset binary, 8/16-bit big-endian signed, 16-bit little-endian signed.
inline constexpr OSType kOffsetBinary = 0x4E4F4E45;            // 'NONE'
inline constexpr OSType kRawFormat = 0x72617720;               // 'raw '
inline constexpr OSType kTwosComplement = 0x74776F73;          // 'twos'
inline constexpr OSType k16BitLittleEndianFormat = 0x736F7774; // 'sowt'
// Compressed formats a converter writes: IMA 4:1 (64 sample frames a packet of 34 bytes a channel), IMA
// ADPCM in blocks of 1024 bytes holding every channel (2041 sample frames of one channel, 1017 of two),
// and mu-law and A-law (one byte a sample).
inline constexpr OSType kIma4Format = 0x696D6134;     // 'ima4'
inline constexpr OSType kImaBlockFormat = 0x6D730011; // 'ms', 0, 17
inline constexpr OSType kMuLawFormat = 0x756C6177;    // 'ulaw'
inline constexpr OSType kALawFormat = 0x616C6177;     // 'alaw'
// The converter's compression-info selectors: the compression factor, and the output's packets
// (a CompressionInfo of Compression.h).
inline constexpr OSType siCompressionFactor = 0x63706374; // 'cpct'
inline constexpr OSType siCompressionInfo = 0x636D6661;   // 'cmfa'
// The converter's decompression information: a handle of atoms a movie keeps in a 'wave' extension of
// the sound description ('frma' naming the format, the format's own atom, an 8-byte terminator).
inline constexpr OSType siDecompressionParams = 0x77617665; // 'wave'
// A sound compressor's options dialog: whether it has one, and running it.
inline constexpr OSType kOptionsDialogInfo = 0x6F707464; // 'optd'
// Flag of SoundComponentData: the input data sits in a locked block (the converter reads it in place).
inline constexpr int32_t kSoundDataLocked = 0x80;

// A sample format: rate in 16.16 fixed point; the buffer and count describe data when one is given.
struct SoundComponentData {
    int32_t flags = 0;
    OSType format = 0;
    int16_t numChannels = 0;
    int16_t sampleSize = 0;
    UnsignedFixed sampleRate = 0;
    int32_t sampleCount = 0;
    uint8_t* buffer = nullptr;
    int32_t reserved = 0;
};

// The movie exporter of 'snd ' resources ('spit' 'snd '), which takes the sound description it is to
// write, and the sound compressors ('scom' and a subtype of the component table): OpenDefaultComponent
// gives an instance of those (null otherwise).
struct MovieExportRecord;
using MovieExportComponent = MovieExportRecord*;
MovieExportComponent OpenDefaultComponent(OSType componentType, OSType componentSubType);

// A sound compressor's settings. GetInfo 'optd' (info an int32_t*) tells whether it has an options
// dialog (the IMA block format has: its block size, 256 to 4096 bytes a power of two; the others none),
// 'wave' (info a Handle, resized) its decompression information: 'frma' naming the format, the block
// format's atom of a block description holding only the block bytes at 12, and a terminator. SetInfo
// 'wave' (info a Handle) takes such information back (badFormat when its 'frma' names another
// format or its block size is none of those), 'optd' (info null) runs the options dialog: the choice
// SetSoundOptionsChoiceForTesting scripted, userCanceledErr when none is (or the compressor has no
// dialog). badComponentSelector for other selectors and other instances; paramErr for null ones.
inline constexpr OSErr userCanceledErr = -128;
ComponentResult SoundComponentGetInfo(MovieExportComponent instance, void* source, OSType selector,
                                      void* info);
ComponentResult SoundComponentSetInfo(MovieExportComponent instance, void* source, OSType selector,
                                      void* info);
// The block size the next options dialog ends with; 0: the user cancels it.
void SetSoundOptionsChoiceForTesting(int32_t blockBytes);
// The description to write, from a 36-byte sound description in QuickTime's memory layout (format at 4,
// channels at 24, sample size at 26, little-endian): 'raw ' (offset binary) or 'twos' samples of 8 or
// 16 bits of the track's channels (badFormat for others, paramErr for a short handle, another media
// type or a null exporter).
OSErr MovieExportSetSampleDescription(MovieExportComponent exporter, Handle description, OSType mediaType);
void CloseComponent(MovieExportComponent exporter);

// Flattens the sound of the movie's first enabled sound track (targetTrack must be null: all tracks)
// from the movie time `start` for `duration` units into the handle as a 'snd ' resource of format 1
// with an extended sound header: 16-bit big-endian ('twos') samples at the track's own rate (halved
// until it fits the header's 16.16 rate) and channel count, the data at byte 84. With an exporter
// (userComp) that was given a description, its samples instead: 8-bit ones offset binary (one channel
// under a standard header, the data at byte 42), 16-bit 'raw ' ones offset binary little-endian. Calls the
// movie's progress procedure with the opening message, the fractions done and the closing message.
// Sound stored in packets of more than 256 sample frames starts at the packet holding `start` (such a
// packet decodes only as a whole) and still ends at start + duration. invalidMovie when the movie has no
// sound or it cannot be decoded; paramErr for another type, a null handle or a negative range.
OSErr PutMovieIntoTypedHandle(Movie movie, Track* targetTrack, OSType handleType, Handle publicMovie,
                              TimeValue start, TimeValue duration, int32_t flags, void* userComp);

// Reads a 'snd ' resource of format 1 with one bufferCmd and a standard or extended header: the sample
// format (buffer null), the frame count and the offset of the sample data in the handle. badFormat when
// the handle holds no such resource or its data would lie beyond the handle.
OSErr ParseSndHeader(Handle sndHandle, SoundComponentData* sndInfo, uint32_t* numFrames,
                     uint32_t* dataOffset);

struct SoundConverterRecord;
using SoundConverter = SoundConverterRecord*;

// A converter between two formats of 'NONE', 'raw ', 'twos' (8 or 16 bits) or 'sowt' (16 bits), 1 or 2
// channels, any rate, or into 'ima4', the IMA block format, 'ulaw' or 'alaw' (libavcodec's encoders;
// whole packets come out, EndConversion pads the rest with silence to one): badFormat otherwise.
OSErr SoundConverterOpen(const SoundComponentData* inputFormat, const SoundComponentData* outputFormat,
                         SoundConverter* converter);
OSErr SoundConverterClose(SoundConverter converter);
// For about `inputBytesTarget` input bytes: whole input frames per step, their bytes, and the output
// bytes one step (and the final EndConversion) may produce at most.
OSErr SoundConverterGetBufferSizes(SoundConverter converter, uint32_t inputBytesTarget, uint32_t* inputFrames,
                                   uint32_t* inputBytes, uint32_t* outputBytes);
// 'cpct' gives the compression factor (1:1 for these sample formats); 'cmfa' the output's packets;
// 'wave' (infoPtr a Handle*) a new handle of the output's decompression information for the block
// format (its 'frma', its 'ms', 0, 17 atom with the little-endian block description: format tag 17,
// channels, rate, bytes a second, block bytes, 4 bits, 2 extra bytes, sample frames a block), and for
// the other formats no handle and siUnknownInfoType; siUnknownInfoType for other selectors.
OSErr SoundConverterGetInfo(SoundConverter converter, OSType selector, void* infoPtr);
// 'wave' (info a Handle) takes kept decompression information before the conversion begins: noErr
// when its 'frma' atom names the output's format (a block description's block bytes, when it has one
// of 256 to 4096 a power of two, become the block format's), badFormat otherwise; siUnknownInfoType for
// other selectors.
OSErr SoundConverterSetInfo(SoundConverter converter, OSType selector, void* info);
OSErr SoundConverterBeginConversion(SoundConverter converter);
// Converts the frames; the output is what the resampler gives so far.
OSErr SoundConverterConvertBuffer(SoundConverter converter, const void* inputPtr, uint32_t inputFrames,
                                  void* outputPtr, uint32_t* outputFrames, uint32_t* outputBytes);
// Gives what the resampler still holds.
OSErr SoundConverterEndConversion(SoundConverter converter, void* outputPtr, uint32_t* outputFrames,
                                  uint32_t* outputBytes);

// Test switch: SoundConverterBeginConversion answers notEnoughHardwareErr while set.
void SetSoundConverterBeginFailsForTesting(bool fails);

} // namespace qt
