// The editing host's importer interface: the entry's selectors and answers, the records it hands an
// importer's entry point, and the importer's resources. The records hold the host's fields in the host's
// order with the host's widths, and the host's unused bytes between them; pointer fields are
// pointer-sized here and every field is aligned to its size, so the host's byte offsets (in the
// comments) name the fields rather than give their places.
#pragma once

#include <cstddef>
#include <cstdint>

#include "outside/host/HostRecords.h"

namespace host {

struct Vrpix;

// Selectors of xImportEntry.
inline constexpr uint32_t ImportSel_Startup = 0;
inline constexpr uint32_t ImportSel_Shutdown = 1;
inline constexpr uint32_t ImportSel_FileSetup = 2;
inline constexpr uint32_t ImportSel_GetFileInfoOld = 4;
inline constexpr uint32_t ImportSel_ImportFrame = 5;
inline constexpr uint32_t ImportSel_OpenFile = 7;
inline constexpr uint32_t ImportSel_ReleaseFile = 8;
inline constexpr uint32_t ImportSel_CloseFile = 9;
inline constexpr uint32_t ImportSel_GetTimeInfo = 10;
inline constexpr uint32_t ImportSel_SetTimeInfo = 11;
inline constexpr uint32_t ImportSel_FileAnalysis = 12;
inline constexpr uint32_t ImportSel_FrameSizeAnalysis = 13;
inline constexpr uint32_t ImportSel_GetIndexedFormat = 14;
inline constexpr uint32_t ImportSel_GetCompressedFrame = 15;
inline constexpr uint32_t ImportSel_DisposeCompressedFrame = 16;
inline constexpr uint32_t ImportSel_ReadRawFrame = 17;
inline constexpr uint32_t ImportSel_DisposeRawFrame = 18;
inline constexpr uint32_t ImportSel_CopyFile = 19;
inline constexpr uint32_t ImportSel_GetMetaData = 23;
inline constexpr uint32_t ImportSel_SetMetaData = 24;
inline constexpr uint32_t ImportSel_ImportAudio = 25;
inline constexpr uint32_t ImportSel_GetFileInfo = 26;
inline constexpr uint32_t ImportSel_GetIndexedPixelFormat = 27;
// Answered 100 by every importer without reading its arguments.
inline constexpr uint32_t ImportSel_Probe28 = 28;

// Answers of xImportEntry.
inline constexpr int32_t kImportOk = 0;
inline constexpr int32_t kImportNothing = 1; // no private data, no such frame, past the end, empty list
inline constexpr int32_t kImportLibraryError =
    2; // media library error while describing, failed metadata write
inline constexpr int32_t kImportUnsupported = 3;    // selector not handled, unsupported frame rate
inline constexpr int32_t kImportNoMemory = 4;       // missing private data or host buffer, out of memory
inline constexpr int32_t kImportBufferTooSmall = 5; // metadata buffer too small, metadata without a file
inline constexpr int32_t kImportNoMedia = 6;        // neither video nor audio
inline constexpr int32_t kImportCodecMissing = 8;   // described, but a video or audio codec is missing
inline constexpr int32_t kImportNoDecompressor = 9;
inline constexpr int32_t kImportConvertFailed = 11; // audio conversion failed
inline constexpr int32_t kImportNoTimecode = 12;
inline constexpr int32_t kImportCannotStart = 13;
inline constexpr int32_t kImportCopyFailed = 14;
inline constexpr int32_t kImportNotAvailable = 16;
inline constexpr int32_t kImportNoAudioRead = 38; // the audio read delivered nothing
inline constexpr int32_t kImportFrameFailed =
    99; // Windows Media importer: no destination, failed read or stretch
inline constexpr int32_t kImportProbeAnswer = 100;
inline constexpr int32_t kImportLibraryFailed = 300;
inline constexpr int32_t kImportNoFormat = 301; // index past the last format

// The host's pixel formats and file types of the importer records.
inline constexpr uint32_t kImportPixelBgra = LowFirstCode('b', 'g', 'r', 'a');
inline constexpr uint32_t kImportPixelDvNtsc = LowFirstCode('d', 'v', 'n', '2'); // 120,000-byte frames
inline constexpr uint32_t kImportPixelDvPal = LowFirstCode('d', 'v', 'p', '2');  // 144,000-byte frames

// An importer's resources: TYPE 1000 holds two zero bytes and 'IMPT' as a little-endian 32-bit value;
// a plug-in may instead describe itself in a property list 'PIPL' 16000 whose 'kind' is 'IMPT'.
inline constexpr uint32_t kImporterType = FourCC('I', 'M', 'P', 'T');
inline constexpr uint16_t kPropertyListId = 16000;
inline constexpr char kImportEntryName[] = "xImportEntry";

// First argument of ImportSel_Startup: flag words the importer sets to describe itself.
struct ImporterInfoRec {
    int32_t unused0;
    int32_t flags4;  // 4
    int32_t flags8;  // 8
    int32_t flags12; // 12
    int32_t unused16[2];
    int32_t flags24; // 24
    int32_t flags28; // 28
    int32_t flags32; // 32
    int32_t flags36; // 36
    int32_t flags40; // 40
    int32_t flags44; // 44
    int32_t flags48; // 48
    int32_t flags52; // 52
    int32_t flags56; // 56
    int32_t unused60;
};

// The file: second argument of ImportSel_OpenFile, first of ImportSel_GetFileInfo.
struct ImportFileRec {
    int32_t hostFileId;     // 0: checked with ValidFileID, retyped with SetFileTypeID
    uint32_t fileType;      // 4: file type code
    int16_t volume;         // 8: volume of the file's folder
    int32_t folderId;       // 10
    char fileName[256];     // 14: full path
    intptr_t fileRef;       // 270: the file reference the importer stored at ImportSel_OpenFile
    void** privateCell;     // 274: the cell that holds the private data (a null cell: none yet)
    uint8_t unused278[4];   // 278
    int32_t openForWriting; // 282: 1 when the file is opened for writing
};

// What the file holds: second argument of ImportSel_GetFileInfo.
struct ImportFileInfoRec {
    uint8_t hasVideo;        // 0
    uint8_t hasAudio;        // 1
    int32_t width;           // 2
    int32_t height;          // 6
    uint8_t unused10[2];     // 10
    int16_t depth;           // 12: pixel depth of the video
    uint32_t videoCodec;     // 14
    uint8_t dvKind;          // 18: 2 for DV (QuickTime importer)
    uint8_t unused19[3];     // 19
    uint8_t alphaKind;       // 22: 1 with an alpha channel, else 5
    uint8_t unused23[8];     // 23
    uint8_t isStill;         // 31
    uint8_t byte32;          // 32
    uint8_t unused33;        // 33
    int32_t pixelAspectX;    // 34: written only when known
    int32_t pixelAspectY;    // 38
    uint8_t unused42[120];   // 42
    int32_t videoScale;      // 162: units per second
    int32_t frameDuration;   // 166: in those units
    int32_t videoDuration;   // 170: in those units, a whole number of frames
    int32_t channelKind;     // 174: audio channels, 6 standing for more than two
    float sampleRate;        // 178
    int32_t sampleType;      // 182: 2 8-bit, 3 16-bit, 4 24-bit, 5 32-bit, 14 other
    int64_t sampleFrames;    // 186
    int32_t sequentialAudio; // 194: 1 when positions are ignored
    void* privateData;       // 198
    uint8_t unused202[4];    // 202
    uint8_t byte206;         // 206
    uint8_t unused207[261];  // 207 to the host's 468 bytes
};

// A frame to draw: second argument of ImportSel_ImportFrame.
struct ImportFrameRec {
    int32_t unused0;
    int32_t width;            // 4: of the destination box
    int32_t height;           // 8
    int32_t left;             // 12: of the box in the host pixel buffer
    int32_t top;              // 16
    uint8_t unused20[24];     // 20
    int32_t rowBytes;         // 44: of the destination at offset 48
    void* destination;        // 48: destination pixels (a stored DV frame for pass-through)
    int32_t unused52;         // 52
    uint32_t pixelFormat;     // 56: 'bgra', 'dvn2', 'dvp2'
    uint8_t unused60[8];      // 60
    int32_t timeBase;         // 68: ticks per second
    int32_t frameDuration;    // 72: ticks per frame
    int32_t clipStart;        // 76: the clip's start, in the units of time
    int32_t clipEnd;          // 80: the clip's end
    int32_t time;             // 84: the requested frame time
    void* privateData;        // 88
    intptr_t* privateCell;    // 92: the clip's private-data cell of ImportSel_FileSetup
    uint8_t unused96[64];     // 96
    Vrpix* pixelBuffer;       // 160: host pixel buffer to draw into
    int16_t pixelBufferIndex; // 164
    uint8_t unused166[2];     // 166
};

// The older file information: second argument of ImportSel_GetFileInfoOld.
struct ImportFileInfoOldRec {
    uint8_t hasVideo;       // 0
    uint8_t hasAudio;       // 1
    int32_t width;          // 2
    int32_t height;         // 6
    uint8_t unused10[2];    // 10
    int16_t depth;          // 12
    uint8_t unused14[8];    // 14
    uint8_t alphaKind;      // 22: 1 when the frames carry transparency
    uint8_t unused23[3];    // 23
    uint8_t byte26;         // 26
    uint8_t unused27[4];    // 27
    uint8_t isStill;        // 31
    uint8_t byte32;         // 32
    uint8_t unused33;       // 33
    int32_t pixelAspectX;   // 34
    int32_t pixelAspectY;   // 38
    uint8_t unused42[128];  // 42
    int32_t videoDuration;  // 170: frames, or hundredths of frames with the 2997 time base
    uint8_t unused174[148]; // 174
    void* privateData;      // 322: the file's private pointer
};

// The clip's settings: second argument of ImportSel_FileSetup.
struct ImportSetupRec {
    intptr_t* privateCell; // 0: the clip's private-data cell, or null
    int32_t status;        // 4: set to 4 by an importer that finds no cell
    uint8_t isNew;         // 8: non-zero when the clip's settings are new
};

// Time texts: second argument of ImportSel_GetTimeInfo and ImportSel_SetTimeInfo.
struct ImportTimeInfoRec {
    void* privateData;      // 0
    int32_t unused4;        // 4
    char timeText[18];      // 8
    char startTimecode[18]; // 26
    char reelText[40];      // 44
    char reelName[40];      // 84
    char comment[256];      // 124
};

// The host's buffer of ImportSel_FileAnalysis holds kAnalysisTextBytes bytes.
inline constexpr int32_t kAnalysisTextBytes = 32768;
struct ImportAnalysisRec {
    void* privateData;  // 0
    uint8_t unused4[8]; // 4
    char* text;         // 12: receives the report, "\r\n" line ends, zero-terminated
};

// Stored frame sizes: 8 bytes an entry (frames spanned, bit 31 for a key frame; stored size).
struct ImportFrameSizeRec {
    void* privateData;           // 0
    int32_t unused4;             // 4
    int32_t listBytes;           // 8: out
    uint8_t* list;               // 12: null asks for the length only
    int32_t audioBytesPerSecond; // 16
};

struct ImportFormatRec {
    uint32_t fileType;     // 0
    uint32_t flags;        // 4
    int32_t word8;         // 8
    char description[256]; // 12
    char shortName[32];    // 268
    char extensions[256];  // 300: zero-terminated extensions, an empty one last
};

struct ImportCompressedFrameRequest {
    intptr_t fileRef;  // 0
    void* privateData; // 4
    int32_t frame;     // 8
};
struct ImportCompressedFrameRec {
    int32_t size;     // 0: stored size
    int32_t isDelta;  // 4: 1 when keyFrame names the key frame the frame depends on
    int32_t keyFrame; // 8
    void* format;     // 12: handed back at ImportSel_DisposeCompressedFrame
};

struct ImportRawFrameRequest {
    intptr_t fileRef;  // 0
    void* privateData; // 4
    int32_t frame;     // 8
};

struct ImportCopyFileRec {
    void* privateData;         // 0
    uint8_t unused4[4];        // 4
    int16_t sourceVolume;      // 8
    int32_t sourceFolder;      // 10
    char sourcePath[256];      // 14
    int16_t destinationVolume; // 270
    int32_t destinationFolder; // 272
    char destinationPath[256]; // 276
    uint8_t move;              // 532: 1 to move, 0 to copy
};

struct ImportMetaDataRec {
    void* privateData; // 0
    int32_t unused4;   // 4
    uint32_t key;      // 8: first character most significant
    int32_t size;      // 12: capacity in, item size out (get)
    void* data;        // 16: null asks for the size (get)
};

struct ImportAudioRec {
    int64_t start;     // 0: first sample frame; negative continues after the last read
    int32_t frames;    // 8
    float** buffers;   // 12: one buffer a channel
    void* privateData; // 16
};

struct ImportPixelFormatRec {
    void* privateData;    // 0
    uint32_t pixelFormat; // 4: out
};

static_assert(sizeof(ImporterInfoRec) == 64);

using ImportEntry = int32_t (*)(uint32_t selector, const HostStandardParams* parms, void* first,
                                void* second);

} // namespace host
