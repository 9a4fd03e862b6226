// The editing host's compiler interface: the records and suite tables it hands an exporter's entry
// point, the selectors, suite names and result codes. Records that hold pointers are structs in the
// host's field order; the output record is a packed little-endian block.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host {

// Exporter entry selectors.
inline constexpr int32_t CompileSel_Startup = 0;
inline constexpr int32_t CompileSel_Shutdown = 1;
inline constexpr int32_t CompileSel_GetIndexedVideoCodec = 2;
inline constexpr int32_t CompileSel_VideoCodecSettings = 6;
inline constexpr int32_t CompileSel_GetIndexedAudioFormat = 12;
inline constexpr int32_t CompileSel_CompileWithSuites = 13;
inline constexpr int32_t CompileSel_Export = 14;
inline constexpr int32_t CompileSel_ExportSettings = 15;

// Exporter results.
inline constexpr int32_t kCompileErrNone = 0;
inline constexpr int32_t kCompileErrFailed = 1;
inline constexpr int32_t kCompileErrAbort = 2;

// Suite results; kSuiteErrAbort becomes kCompileErrAbort.
inline constexpr int32_t kSuiteErrNone = 0;
inline constexpr int32_t kSuiteErrGeneric = 1;
inline constexpr int32_t kSuiteErrAbort = 2;
inline constexpr int32_t kSuiteErrUnsupported = 3;
inline constexpr int32_t kSuiteErrBadParameter = 4;

inline constexpr uint32_t FourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(b)) << 16 | uint32_t(uint8_t(c)) << 8 | uint8_t(d);
}
// The host's class-data keys, pixel formats of its importer records and DirectShow codes keep the
// first character in the least significant byte, so that their bytes in memory read in order.
inline constexpr uint32_t LowFirstCode(char a, char b, char c, char d) {
    return uint32_t(uint8_t(d)) << 24 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(b)) << 8 | uint8_t(a);
}
inline constexpr uint32_t kPixelFormatBgra = FourCC('b', 'g', 'r', 'a');
// TYPE 1000 of an exporter: two zero bytes and "MPMC".
inline constexpr char kExporterTypeResource[] = "TYPE";
inline constexpr char kExporterTextResource[] = "TEXT";
inline constexpr uint16_t kExporterResourceId = 1000;
inline constexpr char kExporterType[] = "MPMC";

// Settings-query selectors; every answer is pointer-sized.
inline constexpr int32_t kSettingFrameWidth = 1;
inline constexpr int32_t kSettingFrameHeight = 2;
inline constexpr int32_t kSettingTempFolder = 4; // pointer to the NUL-terminated narrow folder text
inline constexpr int32_t kSettingSampleRate = 10;
// The sequence's frame rate in the host's time units (those of the range record, of markers and of the
// render suite's times): 11 answers the duration of one frame, 12 the time base (the units of one
// second), so that frames per second = time base / frame duration; 1001 and 30000 at 29.97 frames a
// second.
inline constexpr int32_t kSettingFrameDuration = 11;
inline constexpr int32_t kSettingTimeBase = 12;
inline constexpr int32_t kSettingAspectWidth = 21;
inline constexpr int32_t kSettingAspectHeight = 22;

// Suites, version 1.
inline constexpr char kRenderSuiteName[] = "Marquel Compiler Render Suite";
inline constexpr char kAudioSuiteName[] = "Marquel Compiler Audio Suite";
inline constexpr char kSettingsSuiteName[] = "Marquel Compiler Settings Suite";
inline constexpr char kErrorSuiteName[] = "Marquel Error Suite";
inline constexpr int32_t kSuiteVersion = 1;

// A rendered frame. Rows lie bottom-up: pixels is the bottom row, each row rowBytes long.
struct FrameInfo {
    uint8_t* pixels;
    int32_t rowBytes;
    int32_t width;
    int32_t height;
    uint32_t pixelFormat;
    int32_t marker; // 1 when a timeline marker lies within the frame
};

// Suite functions take the sequence id last and answer a suite result (kSuiteErrBadParameter for
// another sequence id). The frame's pixels stay valid until the next render.
// renderFrame and prefetchFrame take a time: once an exporter has set up its export (the settings
// suite's setUpExport with a record of a frame rate), a frame number at that record's rate, as the
// range it set up with; before, a time in the host's units (kSettingFrameDuration of them a frame).
// getFrame renders timeline frame `frame` (a frame of the compile record's rate) as one of the formats;
// *repeats receives how many following frames are the same picture (may be null).
// Frames rendered ahead: queueFrame asks for a frame as getFrame does, and the host hands it to the
// function setFrameReady registered (null: none), on any thread and possibly before queueFrame
// returns, with its repeat count and the render's suite result; a rendered frame's pixels stay
// valid until releaseFrame gives them back, which may be called on any thread.
// What a timeline frame is made of. Kind kSourceFrameStored: the frame is a stored frame of a source
// file, which getStoredFrame gives as stored (compression first character lowest, 0 uncompressed;
// keyFrame 1 for a key frame, else keyFrameNumber is the source frame of its key frame).
inline constexpr int32_t kSourceFrameRendered = 1;
inline constexpr int32_t kSourceFrameStored = 2;
struct SourceFrameInfo {
    int32_t kind;
    uint32_t fileType; // 'AVIV' for an AVI source
    int32_t width;
    int32_t height;
    int32_t depth;
    uint32_t compression;
    int32_t keyFrame;
    int32_t keyFrameNumber;
    int32_t storedBytes;
    int32_t sourceId;
    int32_t sourceFrame;
};
using FrameReadyFunction = void (*)(void* context, int32_t frame, const FrameInfo* info, int32_t repeats,
                                    int32_t result);
struct RenderSuite {
    int32_t (*renderFrame)(int32_t time, const uint32_t* formats, int32_t formatCount, FrameInfo* frame,
                           int32_t sequenceId);
    int32_t (*prefetchFrame)(int32_t time, int32_t sequenceId);
    int32_t (*getFrame)(int32_t frame, const uint32_t* formats, int32_t formatCount, FrameInfo* info,
                        int32_t* repeats, int32_t sequenceId);
    int32_t (*queueFrame)(int32_t frame, const uint32_t* formats, int32_t formatCount, int32_t sequenceId);
    int32_t (*setFrameReady)(FrameReadyFunction ready, void* context, int32_t sequenceId);
    int32_t (*releaseFrame)(const FrameInfo* info, int32_t sequenceId);
    // The frame's source description; its stored bytes (valid until the next call), for a frame of
    // kind kSourceFrameStored.
    int32_t (*getSourceInfo)(int32_t frame, SourceFrameInfo* info, int32_t sequenceId);
    int32_t (*getStoredFrame)(int32_t frame, const uint8_t** bytes, int32_t* size, int32_t sequenceId);
};
// Samples of the timeline into one float buffer per channel; reset goes back to its start.
struct AudioSuite {
    int32_t (*getAudio)(float** channels, int32_t channelCount, int32_t sampleFrames, int32_t sequenceId);
    int32_t (*reset)(int32_t sequenceId);
};
struct RenderSettings {
    int32_t width;
    int32_t height;
    uint32_t pixelFormat;
    int32_t fieldOrder;
};
// queryItem's id is the sequence id or the compile record's host value. setUpExport hands the host
// the output record it is to render at (kOutputRecordBytes) with the compile record's block after
// the output record, and the range in frames of that record's rate.
struct SettingsSuite {
    int32_t (*announceSettings)(const RenderSettings* settings, int32_t sequenceId);
    int32_t (*announceRange)(int32_t start, int32_t end, int32_t sequenceId);
    int32_t (*queryItem)(int32_t item, intptr_t* value, int32_t sequenceId);
    int32_t (*setUpExport)(const uint8_t* outputRecord, void* block, int32_t start, int32_t end,
                           int32_t sequenceId);
};
struct ErrorSuite {
    int32_t (*showError)(const char* title, const char* message, int32_t sequenceId);
};

// Suites by name and version: stores the suite table and answers kSuiteErrNone, or stores null
// and answers kSuiteErrUnsupported for an unknown name or version.
struct SuiteAcquirer {
    int32_t (*acquireSuiteByName)(const char* name, int32_t version, const void** suite);
    int32_t (*releaseSuite)(const char* name, int32_t version);
};

// The file functions: slot 0 is given the 262-byte file record of an output file (16-bit 0,
// 32-bit 0, then the narrow path, NUL-terminated, from byte 6) and the mode 1; 0 accepts the file.
// The host may change the record's bytes.
inline constexpr size_t kFileRecordBytes = 262;
inline constexpr size_t kFileRecordPath = 6;
struct FileFunctions {
    int32_t (*fileCallback)(uint8_t* fileRecord, int32_t mode);
};
// Class data: blocks the host keeps under four-character keys (ClassDataKey) while it runs, shared by
// every instance of a plug-in. set stores the block (null forgets the key) and answers
// kSuiteErrNone; get answers the block, or null for a key nothing is stored under.
struct ClassDataFuncs {
    int32_t (*setClassData)(uint32_t key, void* block);
    void* (*getClassData)(uint32_t key);
};
// Host memory an exporter hands back in 32-bit record fields (rate lists, compressor state blocks):
// newBlock answers the block's reference (0 when memory is short), address its bytes (null for a
// reference the host does not hold), size its length (0 likewise); dispose frees it.
struct MemoryFunctions {
    uint32_t (*newBlock)(int32_t size);
    void* (*address)(uint32_t reference);
    int32_t (*size)(uint32_t reference);
    void (*dispose)(uint32_t reference);
};
// The progress display: start opens it (value 0, or the exporter's), then progress reports the frame
// done with the exporter's value once a frame. Both answer kSuiteErrAbort (or 7) once the user has
// stopped the export.
struct ProgressFunctions {
    int32_t (*start)(int32_t value);
    int32_t (*progress)(int32_t done, int32_t value);
};
// The older compile selector's picture functions. getFrame renders timeline frame `frame` as 32-bit
// B, G, R, A rows, bottom row first, the host's until the next call (or, when wantCompressed is set and
// the frame is stored compressed, hands out the stored bytes with rowBytes their size), and fills the
// repeat record: the timeline frames the picture stands for (at least 1) and whether a key frame is
// asked for. frameInformation fills a frame's source record (kind 2: stored compressed).
struct RepeatRecord {
    int32_t frames;
    int32_t keyFrame;
};
struct CompileFrameInformation {
    int32_t kind;
    uint32_t fileType;
    int32_t width;
    int32_t height;
    int32_t storedBytes;
    int32_t difference;
    void* description;
    int32_t sourceId;
    int32_t sourceFrame;
    int32_t keyFrameNumber;
};
// The palette services (palettes and builders are host references): make a builder, dispose of it,
// add a 32-bit B, G, R, A picture to it, make a palette of n colours with its 32,768-byte lookup table,
// dispose of a palette, map 32-bit pixels to 8-bit through a lookup table. Slots 0 and 1 are the older
// compile selector's picture functions.
struct PaletteFunctions {
    int32_t (*getFrame)(int32_t frame, void** pixels, int32_t* rowBytes, RepeatRecord* repeat,
                        int32_t wantCompressed, int32_t hostValue);
    int32_t (*frameInformation)(int32_t frame, CompileFrameInformation* information, int32_t hostValue);
    uint32_t (*newBuilder)();
    void (*disposeBuilder)(uint32_t builder);
    int32_t (*addPicture)(uint32_t builder, const void* pixels, int32_t rowBytes, int32_t width,
                          int32_t height);
    uint32_t (*makePalette)(uint32_t builder, uint8_t* lookup, int32_t colours);
    void (*disposePalette)(uint32_t palette);
    void (*map32To8)(const void* source, int32_t sourceRowBytes, void* destination,
                     int32_t destinationRowBytes, int32_t width, int32_t height, const uint8_t* lookup);
};
// The older compile selector's audio functions. getAudio appends the audio of `*frames` timeline frames
// from `frame` (16-bit big-endian samples, interleaved) to the host's buffer handle at byte `offset`
// (growing it), hands the handle out and the bytes added; it answers 8 when the timeline's end was
// reached with what is in the buffer. bytesPerFrame answers the audio bytes of one timeline frame.
inline constexpr int32_t kCompileAudioEnd = 8;
struct CompileAudioFunctions {
    int32_t (*getAudio)(int32_t frame, int32_t* frames, int32_t* bytes, int32_t offset, void*** buffer,
                        int32_t hostValue);
    int32_t (*bytesPerFrame)(int32_t hostValue);
};
// Callback table (slot = the host's byte offset / 4): slot 0 the class data, slot 1 the older compile
// selector's audio functions, slot 2 the palette services with its picture functions, slot 4 the memory
// functions, slot 5 the progress display, slot 6 the file functions.
struct HostCallbackTable {
    const ClassDataFuncs* classData;
    const CompileAudioFunctions* audio;
    const PaletteFunctions* palette;
    void* unused3;
    const MemoryFunctions* memory;
    const ProgressFunctions* progress;
    const FileFunctions* files;
};
struct WindowFunctions {
    void* unused0;
    void* (*mainWindow)();
};
// Slot 0 the settings query; slot 7 the suite acquirer.
struct HostUtilityFuncs {
    int32_t (*settingsQuery)(int32_t selector, intptr_t* value);
    void* unused[6];
    const SuiteAcquirer* suiteAcquirer;
};
// Data of a timeline marker: 1 its time and 2 its second time (32-bit values, in the host's time
// units), 3 to 6 its texts (narrow, NUL-terminated, or null when it has none).
inline constexpr int32_t kMarkerTime = 1;
inline constexpr int32_t kMarkerSecondTime = 2;
inline constexpr int32_t kMarkerFirstText = 3;
inline constexpr int32_t kMarkerLastText = 6;

// Timeline markers of a marker handle (slots 0 to 3 unused): first and next answer a marker, or
// -1 at the end (next also for a marker the handle does not hold); datum stores one datum of a
// marker: an int32_t at value for numbers 1 and 2, a const char* for 3 to 6. datum answers
// kSuiteErrNone, or kSuiteErrBadParameter (nothing stored) for another marker, number or a null
// value. Texts stay valid while the host lives.
struct MarkerFunctions {
    void* unused[4];
    intptr_t (*first)(const void* markers);
    intptr_t (*next)(const void* markers, intptr_t after);
    int32_t (*datum)(intptr_t marker, int32_t number, void* value);
};
// Slot 2 window functions, slot 4 utility functions, slot 5 markers.
struct HostSuitesTable {
    void* unused0;
    void* unused1;
    const WindowFunctions* windows;
    void* unused3;
    const HostUtilityFuncs* utilities;
    const MarkerFunctions* markers;
};
struct HostStandardParams {
    int32_t interfaceVersion;
    const HostCallbackTable* callbacks;
    const HostSuitesTable* suites;
};

// The output record: a packed block; read and write it with the accessors below.
inline constexpr size_t kOutputRecordBytes = 621;
// Its frame size, 32-bit each: what the host renders at once an exporter has set it up.
inline constexpr size_t kOutFrameWidth = 565;
inline constexpr size_t kOutFrameHeight = 569;
// Its frame rate, 32-bit each (frames per second = value / scale): the frames the render suite counts
// once an exporter has set it up.
inline constexpr size_t kOutFrameRateValue = 573;
inline constexpr size_t kOutFrameRateScale = 577;
// Its sample rate, a 64-bit float: what the host renders sound at once an exporter has set it up.
inline constexpr size_t kOutSampleRate = 589;

// The host's byte offsets 0x245 and 0x249 of this record are bytes 573 and 577 of the output record,
// 0x275 the byte after it.
struct CompileRecord {
    int32_t hostValue;
    void* settingsBlock;
    uint8_t output[kOutputRecordBytes];
    uint8_t afterOutput; // the host's byte after the output record
    char outputFileName[260];
    int32_t wholeStart;
    int32_t wholeEnd;
    int32_t sequenceId;
    const void* markers;
    int32_t unused;
    int32_t clipFlag;
};

// The second record of the export selector: the part of the timeline to export, host time units.
struct RangeRecord {
    int32_t start;
    int32_t end;
};

// The exporter description that the startup selector fills; its layout is the host's, byte for byte.
struct ExporterInfo {
    int32_t unused0;
    uint32_t fileType;
    uint32_t subtype;
    int32_t flags12;
    int32_t flags16;
    int32_t flags20;
    int32_t unused24[2];
    int32_t flags32;
    int32_t unused36;
    char displayName[256];
    int32_t flags296;
    int32_t unused300;
    int32_t flags304;
    int32_t flags308;
};
static_assert(offsetof(ExporterInfo, fileType) == 4 && offsetof(ExporterInfo, flags32) == 32);
static_assert(offsetof(ExporterInfo, displayName) == 40 && offsetof(ExporterInfo, flags296) == 296);
static_assert(offsetof(ExporterInfo, flags304) == 304 && offsetof(ExporterInfo, flags308) == 308);

using CompileEntry = int32_t (*)(int32_t selector, const HostStandardParams* parms, void* first,
                                 void* second);
inline constexpr char kCompileEntryName[] = "xCompileEntry";

// Little-endian fields of the output record; offsets beyond the record read 0 and are not written.
uint32_t OutputU32(const uint8_t* record, size_t offset);
void SetOutputU32(uint8_t* record, size_t offset, uint32_t value);
uint16_t OutputU16(const uint8_t* record, size_t offset);
void SetOutputU16(uint8_t* record, size_t offset, uint16_t value);

} // namespace host
