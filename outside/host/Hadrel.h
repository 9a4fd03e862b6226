// The host media-utility library Hadrel: suite results turned into exporter results; AVI files opened on
// the host's system file through the Video for Windows stand-in (stream records from the file's 'strh' and
// 'strf' chunks, stored chunks with their key flags, frames decoded into bottom-up bitmaps, audio blocks
// and PCM samples) under one process-wide lock; codec lists and checks; the analysis report built from
// the strings of the current resource file; time texts and metadata items kept in a side store per file.
#pragma once

#include <cstdint>

#include "outside/vfw/AviFile.h"

namespace vfw {
struct CompressorInstance;
}

namespace host {

struct Rect;
struct ImportAnalysisRec;

// kSuiteErrNone -> kCompileErrNone, kSuiteErrAbort -> kCompileErrAbort, anything else ->
// kCompileErrFailed.
int32_t SuiteErrorToCompilerError(int32_t suiteError);

// Results of the AVI calls: 0 success, else one of these.
inline constexpr int32_t kAviNotOpened = 1;  // the file is no AVI file, or cannot be read
inline constexpr int32_t kAviBadRequest = 2; // a null handle or argument, a frame or block outside the stream
inline constexpr int32_t kAviReadFailed =
    3; // stored bytes outside the file or unreadable, or too big a buffer
inline constexpr int32_t kAviNoDecoder = 4; // no decompressor for the video
inline constexpr int32_t kAviNoFrame = 5;   // the frame cannot be decoded

struct AviHandleRecord;
using AviHandle = AviHandleRecord*;
struct AviFrameReader;

// A stream record: the stream type ('vids', 'auds', first character in the lowest byte), its 'strh'
// scale, rate, length and sample size, its frame rectangle's width and height, and its 'strf' bytes.
struct AviStreamRecord {
    uint32_t type = 0;
    uint32_t handler = 0;
    uint32_t scale = 0;
    uint32_t rate = 0;
    uint32_t start = 0;
    uint32_t length = 0;
    uint32_t sampleSize = 0;
    int16_t width = 0;
    int16_t height = 0;
    const uint8_t* format = nullptr;
    int32_t formatLength = 0;
};

// Opens the AVI file on the host's system file (a kernel file handle) and stores the handle in *slot;
// flags must be 0. 0, or kAviNotOpened (*slot null).
int32_t aviOpen(AviHandle* slot, intptr_t fileRef, int32_t flags);
// Reads on through another system file handle of the same file.
int32_t aviSetFileRef(AviHandle avi, intptr_t fileRef);
// Closes the file (not the system file); readers made of it must be ended first.
void aviClose(AviHandle avi);
// The 'avih' chunk; null for a null handle.
const vfw::AviMainHeader* aviGetAVIHeader(AviHandle avi);
int32_t aviGetStreamCount(AviHandle avi);
// Null for a null handle or an index outside the streams. Valid while the file is open.
const AviStreamRecord* aviGetAVIStream(AviHandle avi, int32_t index);

// The frame reader of the file's first video stream (*reader null on failure: kAviNoDecoder).
int32_t aviGetFrameInit(AviHandle avi, AviFrameReader** reader);
// The decoded frame's format block holds this much: a 40-byte bitmap header and its colour table.
inline constexpr int32_t kAviFrameFormatBytes = 4136;
// Decodes frame `frame`: format receives the bitmap header (and the colour table at 8 bits and
// below) of the decoded frame, *bits its rows bottom-up (padded to 4 bytes). The library decodes
// into a block of its own and sets *freeBits to 1: the caller frees *bits with GlobalFree. A field
// destination (field not 0) still gets the whole frame. The source rectangle, host global 253 and
// the host file identifier are taken as the host passes them. kAviBadRequest for a null argument or a
// frame outside the stream, kAviNoFrame when it cannot be decoded (outputs untouched).
int32_t aviGetFrame(AviFrameReader* reader, int32_t frame, uint8_t* format, void* destination, void** bits,
                    int32_t* freeBits, int32_t field, const Rect* source, intptr_t global253,
                    int32_t hostFile);
int32_t aviGetFrameTerm(AviFrameReader* reader, intptr_t global253, int32_t hostFile);

// The library's process-wide lock around frame decoding; the same thread may take it again.
void GetAVIMutex();
void ReleaseAVIMutex();

inline constexpr int32_t kAviKeyFrameFlag = 0x10;
// The stored frame of the first video stream: *size receives its size, and with a buffer (of *size
// bytes on entry) its bytes are copied; *flags (may be null) kAviKeyFrameFlag for a key frame.
int32_t aviReadFrame(AviHandle avi, int32_t frame, void* buffer, int32_t* size, int32_t* flags);
// The key frame at or before *frame (0 and *frame changed, or kAviBadRequest).
int32_t aviFindKeyFrame(AviHandle avi, int32_t* frame);
// Stored blocks (samples) [first, first + count) of the first stream of the kind (0 video, 1 audio)
// into buffer: *bytes holds its room on entry and what was read on return; the last two arguments
// must be 0.
int32_t aviReadData(AviHandle avi, int32_t kind, int32_t first, int32_t count, void* buffer, int32_t* bytes,
                    int32_t reserved1, int32_t reserved2);
// PCM sample frames [first, first + frames) of the first audio stream into buffer (capacity bytes);
// *bytesRead what was read (fewer at the end of the stream).
int32_t aviReadAudSamples(AviHandle avi, int64_t first, int32_t frames, void* buffer, int32_t capacity,
                          int32_t* bytesRead);
// The frame-size list of the first video stream, 8 bytes a stored frame (32-bit frames spanned with
// bit 31 for a key frame, 32-bit stored size): *listBytes receives the list's size; with a list, the
// entries are written as far as *listBytes (its room on entry) holds them.
int32_t aviGetVideoFrameData(AviHandle avi, uint8_t* list, int32_t* listBytes);

// Video codecs: IsDSCodec for formats (a 'strf' bitmap header) of the DV family, which the video
// graph stand-in decodes; HaveCodec 1 when a decoder for the format is installed, else 0;
// BiType2FccType the host code (first character most significant) of a compression field: 'DIB '
// for 0, 'RLE ' for 1 and 2, the field's characters otherwise.
bool IsDSCodec(const uint8_t* format);
int16_t HaveCodec(const uint8_t* format);
uint32_t BiType2FccType(uint32_t compression);
// The bitmap compression (first character lowest) a compressor code writes: 0 for 'DIB ', 1 for
// 'RLE ', 'dvsd' for the DV codes 'dsvn' and 'dsvp', else the code's own characters.
uint32_t FccType2BiType(uint32_t code);
// The video compressor list: a host handle (MqNewHandle) of 123-byte entries, the built-in entries of
// the current resource file's 'CDEC' 1000 in their order, then one of kind 0 for each installed video
// compressor (its handler as the code, its description as the name, depths 24 and 32 bits): kind (16-bit) at
// 0, code at 2, handler at 6, depth flags at 10, capability flags at 14, a cached compressor handle at 18 (0
// here), default quality (16-bit, 0xFFFF none) at 22, a 16-bit value at 24, width, height, rate and scale at
// 26, the zero-terminated name at 83; little-endian. Null when there are none.
void** GetAVICodecs();
// Host memory (MqNewPtr) listing the audio formats of the compression manager: a 32-bit count, then
// per format an entry of kAcmCodecEntryBytes: its format tag, a 60-byte zero-terminated name, the
// number of its sample rates (at most 32) and 32 rates as 32-bit integers (unused ones 0); all
// little-endian. Null when there are none.
inline constexpr int32_t kAcmCodecEntryBytes = 4 + 60 + 4 + 32 * 4;
void* GetACMCodecs();
// Indeo 4.1's extra settings, kept beside its state: GetIVIData copies them into data (room `size`;
// null asks) and answers their size, 0 when the compressor keeps none; SetIVIData hands them back to
// the compressor (0, or -1 when it refuses them). Both go through the compressor's own messages
// kIcmIviGetData (first the room or 0, second its size) and kIcmIviSetData (first the data, second its
// size).
inline constexpr uint32_t kIcmIviGetData = 0x4200;
inline constexpr uint32_t kIcmIviSetData = 0x4201;
int32_t GetIVIData(vfw::CompressorInstance* compressor, void* data, int32_t size);
int32_t SetIVIData(vfw::CompressorInstance* compressor, const void* data, int32_t size);
// Enters the video graph stand-in's system filters and decoders.
void RegisterDSFilters();

// Writes the analysis report of the file into the request's text (kAnalysisTextBytes, cut there):
// its streams, durations, sizes, key frames, rates and formats, in the texts of the current resource
// file's string table (10001 onward). 0, or kAviBadRequest.
int32_t Analyze(AviHandle avi, intptr_t fileRef, int32_t flags, ImportAnalysisRec* request);

// Time texts of the file, kept beside it in the library's side store: time text, start timecode,
// reel text, reel name of the timecode source and comment, each at most 255 characters and
// zero-terminated. Get answers 0 (empty texts when none were added); Add takes a block of the five
// fields at 18, 18, 40, 40 and 256 bytes (kTimeDataBytes).
inline constexpr int32_t kTimeDataBytes = 372;
int32_t vfwGetTimeCode(AviHandle avi, char (*texts)[256]);
int32_t vfwAddTimeData(AviHandle avi, const uint8_t* block);
// Metadata items of the file by key (first character in the lowest byte), in the side store. Get:
// *size receives the item's size; with data (room *size on entry) the bytes are copied, 5 when they
// do not fit, 16 when there is no such item. Set: 0, or 2 for a null item or negative size.
int32_t vfwGetMetaData(AviHandle avi, uint32_t key, void* data, int32_t* size);
int32_t vfwSetMetaData(AviHandle avi, uint32_t key, const void* data, int32_t size);

} // namespace host
