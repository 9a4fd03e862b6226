// QuickTime stand-in: the Image Compression Manager and the Sound Manager's compression calls: the
// codec table (the image compressors of the component table), codec information and the largest
// compressed size, image descriptions of pixel maps and their extensions, compression sequences over
// libavcodec's encoders (decompression sequences cannot begin), codec settings, sound compression names
// and packet sizes, and the calls of sound components.
#pragma once

#include "outside/quicktime/Movies.h"
#include "outside/quicktime/QuickDraw.h"
#include "outside/quicktime/Sound.h"
#include "outside/quicktime/Startup.h"

#include <cstdint>
#include <vector>

namespace qt {

using CodecType = OSType;
using CodecQ = uint32_t;
using CodecFlags = uint16_t;
using CodecComponent = Component;
using ImageSequence = int32_t;
using ImageSequenceDataSource = int32_t;

// No codec of the type is installed (or none runs here).
inline constexpr OSErr noCodecErr = -8961;
// The DV compressor ('dvc ') and the compressed size of one DV frame of 525 and 625 lines.
inline constexpr CodecType kDVCNTSCCodecType = 0x64766320; // 'dvc '
inline constexpr CodecType kDVCPALCodecType = 0x64766370;  // 'dvcp'
inline constexpr CodecType kRawCodecType = 0x72617720;     // 'raw '
inline constexpr CodecType kJPEGCodecType = 0x6A706567;    // 'jpeg'
inline constexpr CodecType kPNGCodecType = 0x706E6720;     // 'png '
inline constexpr CodecType kCinepakCodecType = 0x63766964; // 'cvid'
inline constexpr int32_t kDVNTSCFrameBytes = 120000;
inline constexpr int32_t kDVPALFrameBytes = 144000;

// One installed codec: its component, type and name (a Pascal string of up to 31 characters).
struct CodecNameEntry {
    CodecComponent codec = nullptr;
    CodecType cType = 0;
    uint8_t typeName[32] = {};
    Handle name = nullptr;
};
struct CodecNameList {
    int16_t count = 0;
    CodecNameEntry* list = nullptr;
};
// The installed codecs (the component table's image compressors) in a new list for
// DisposeCodecNameList; showAll is unused (every codec shows).
OSErr GetCodecNameList(CodecNameList** list, int16_t showAll);
OSErr DisposeCodecNameList(CodecNameList* list);

// What a codec can do: its name (Pascal string), vendor, and the flags of what it decompresses,
// compresses and which formats it takes.
inline constexpr uint32_t codecInfoDoes32 = 1u << 2;
inline constexpr uint32_t codecInfoDoesTemporal = 1u << 10;
inline constexpr uint32_t codecInfoDoesRateConstrain = 1u << 23;
inline constexpr uint32_t codecInfoDepth8 = 1u << 3;
inline constexpr uint32_t codecInfoDepth16 = 1u << 4;
inline constexpr uint32_t codecInfoDepth32 = 1u << 5;
inline constexpr uint32_t codecInfoDepth24 = 1u << 6;
struct CodecInfo {
    uint8_t typeName[32] = {};
    int16_t version = 0;
    int16_t revisionLevel = 0;
    int32_t vendor = 0;
    uint32_t decompressFlags = 0;
    uint32_t compressFlags = 0;
    uint32_t formatFlags = 0;
};
// noCodecErr for a type the table has no codec for.
OSErr GetCodecInfo(CodecInfo* info, CodecType cType, CodecComponent codec);
// The compressor and decompressor of the type (the same component here); noCodecErr when none.
OSErr FindCodec(CodecType cType, CodecComponent preferredCodec, CodecComponent* compressor,
                CodecComponent* decompressor);
// The largest compressed size of the rectangle: one DV frame for 'dvc ' (625 lines above 480 lines of
// height) and 'dvcp' (625 lines), four bytes a pixel for 'raw ', four bytes a pixel and 1,024 more for
// 'jpeg', 'png ' and 'cvid'; noCodecErr for other types, paramErr for an empty rectangle.
OSErr GetMaxCompressionSize(Handle sourcePixMap, const Rect* sourceRect, int16_t colorDepth, CodecQ quality,
                            CodecType cType, CodecComponent codec, int32_t* size);
// A new uncompressed ('raw ') picture description of the pixel map (as GetGWorldPixMap lays it out:
// bounds at 6, pixel size at 32), in the memory layout of GetMediaSampleDescription; paramErr for a
// handle too short to be a pixel map.
OSErr MakeImageDescriptionForPixMap(Handle pixMap, Handle* description);
// Appends an extension atom (big-endian size and type, then the handle's bytes) to a picture or sound
// description and adds its size to the description's size at byte 0; paramErr for a handle shorter
// than the description's own size field says or than its kind's fixed part.
OSErr AddImageDescriptionExtension(Handle description, Handle extension, OSType type);
OSErr AddSoundDescriptionExtension(Handle description, Handle extension, OSType type);

// Compression sequences: the source is a pixel map of GetGWorldPixMap, compressed by the codec of the
// type over libavcodec ('raw ': the pixels as they are, 24-bit R, G, B or, at depth 32, A, R, G, B rows
// without padding, or at depth 8 with a colour table the index of the table's nearest colour, the table
// then following the description's fixed part with colour table id 0 (paramErr for a table cut short);
// 'jpeg', 'png ', 'cvid' and DV by their encoders; DV frames are 720 × 480 for 'dvc '
// and 720 × 576 for both). Begin fills the description handle (GetMediaSampleDescription's picture
// layout: the codec's type, name and depth, the qualities at 20 and 24); noCodecErr for a type the table
// lacks, paramErr for a pixel map of no buffer or a rectangle of another size than DV needs. Each frame
// writes the compressed bytes into `data` and their size; the similarity is 0 for a key frame (the
// first, one asked by flag codecFlagForceKeyFrame, or after keyFrameRate frames), else 128; only 'cvid'
// makes difference frames. Qualities (0 to 1023) set the JPEG quantiser. Decompression sequences never
// begin (noCodecErr); calls on a sequence or data source that does not exist answer paramErr.
inline constexpr CodecFlags codecFlagUpdatePrevious = 4;
inline constexpr CodecFlags codecFlagForceKeyFrame = 128;
inline constexpr OSErr codecErr = -8960;
OSErr CompressSequenceBegin(ImageSequence* sequence, Handle sourcePixMap, Handle previousPixMap,
                            const Rect* sourceRect, const Rect* previousRect, int16_t colorDepth,
                            CodecType cType, CodecComponent codec, CodecQ spatialQuality,
                            CodecQ temporalQuality, int32_t keyFrameRate, CTabHandle table, CodecFlags flags,
                            Handle description);
OSErr CompressSequenceFrame(ImageSequence sequence, Handle sourcePixMap, const Rect* sourceRect,
                            CodecFlags flags, Ptr data, int32_t* dataSize, uint8_t* similarity,
                            void* completion);
OSErr DecompressSequenceBeginS(ImageSequence* sequence, Handle description, Ptr data, int32_t dataSize,
                               GWorldPtr port, GDHandle device, const Rect* sourceRect, void* matrix,
                               int16_t mode, RgnHandle mask, CodecFlags flags, CodecQ accuracy,
                               CodecComponent codec);
// The time of a frame to decompress: a value in a scale.
struct ICMFrameTimeRecord {
    wide value;
    TimeScale scale = 0;
    void* base = nullptr;
    int32_t duration = 0;
    Fixed rate = 0;
    int32_t recordSize = 0;
    int32_t frameNumber = 0;
    int32_t flags = 0;
};
OSErr DecompressSequenceFrameWhen(ImageSequence sequence, Ptr data, int32_t dataSize, CodecFlags inFlags,
                                  CodecFlags* outFlags, void* completion,
                                  const ICMFrameTimeRecord* frameTime);
OSErr CDSequenceEnd(ImageSequence sequence);
OSErr CDSequenceNewDataSource(ImageSequence sequence, ImageSequenceDataSource* source, OSType sourceType,
                              int16_t sourceInputNumber, Handle dataDescription, void* transferProc,
                              void* refCon);
OSErr CDSequenceDisposeDataSource(ImageSequenceDataSource source);
OSErr CDSequenceSetSourceData(ImageSequenceDataSource source, void* data, int32_t dataSize);
OSErr CDSequenceSetTimeBase(ImageSequence sequence, void* timeBase);
// Data-rate limits of a compression sequence.
struct DataRateParams {
    int32_t dataRate = 0;
    int32_t dataOverrun = 0;
    int32_t frameDuration = 0;
    int32_t keyFrameRate = 0;
    CodecQ minSpatialQuality = 0;
    CodecQ minTemporalQuality = 0;
};
// Kept with the sequence (the table's codecs do not follow a data rate) and seen in the call log.
OSErr SetCSequenceDataRateParams(ImageSequence sequence, DataRateParams* params);
OSErr SetCSequenceKeyFrameRate(ImageSequence sequence, int32_t keyFrameRate);
OSErr SetCSequenceQuality(ImageSequence sequence, CodecQ spatialQuality, CodecQ temporalQuality);
// What a sequence was last given: its qualities, key-frame rate and data-rate parameters; false for a
// sequence that does not exist.
struct SequenceSettingsForTesting {
    CodecQ spatialQuality = 0;
    CodecQ temporalQuality = 0;
    int32_t keyFrameRate = 0;
    DataRateParams rate;
};
bool GetSequenceSettingsForTesting(ImageSequence sequence, SequenceSettingsForTesting* settings);
// Test switch: 'cvid' sequences make frames of scripted sizes instead of Cinepak pictures: key frames
// 2,000 + 30 × the spatial quality bytes, difference frames 500 + 8 × the temporal quality (qualities up
// to 1023). Every compressed frame of any sequence is logged with the sequence's qualities, whether it
// is a key frame, its size and the data rate the sequence was last given.
void SetScriptedCinepakForTesting(bool scripted);
struct CompressedFrameForTesting {
    CodecQ spatialQuality = 0;
    CodecQ temporalQuality = 0;
    bool key = false;
    int32_t size = 0;
    int32_t dataRate = 0;
};
std::vector<CompressedFrameForTesting> CompressedFramesForTesting();
void ResetCompressedFramesForTesting();

// Codec settings asked of and given to an image compressor's instance (OpenDefaultComponent 'imco' and a
// type of the table). Only the 'jpeg' compressor has settings: 4 bytes, big-endian, its chroma sampling
// (0 4:2:0, the default; 1 4:2:2; 2 4:4:4). SetSettings takes such a block (an empty one restores the
// default; paramErr for another size or code); RequestSettings runs the settings dialog from the
// instance's settings, noting the rectangle it is placed at: the choice SetCodecSettingsChoiceForTesting
// scripted goes into the handle (resized) and the instance, userCanceledErr when none is. The other
// compressors and instances answer badComponentSelector; null instances or handles paramErr. A sequence
// begun with such an instance as its codec compresses with the instance's settings.
inline constexpr int32_t kCodecSettingsBytes = 4;
ComponentResult ImageCodecRequestSettings(MovieExportComponent codec, Handle settings, Rect* where,
                                          void* filterProc);
ComponentResult ImageCodecSetSettings(MovieExportComponent codec, Handle settings);
// The sampling code the next settings dialog ends with; -1: the user cancels it.
void SetCodecSettingsChoiceForTesting(int32_t sampling);
// Where the last settings dialog was placed.
Rect LastCodecSettingsRectForTesting();
// Whether the instance has the selector: an image compressor with settings has the settings dialog
// (selector 11); 0 for everything else.
inline constexpr int16_t kCodecSettingsDialogSelector = 11;
ComponentResult CallComponentCanDo(MovieExportComponent instance, int16_t selector);

// A sound compression format: its packets' samples and bytes of one channel (PCM formats one sample a
// packet of the sample's bytes; 'ima4' 64 samples in 34 bytes; 'MAC3' 6 samples in 2 bytes, 'MAC6' 6 in
// 1; 'ulaw' and 'alaw' one byte a sample), and the bytes of a decompressed sample; paramErr for a
// format the table does not know.
struct CompressionInfo {
    int32_t recordSize = 0;
    OSType format = 0;
    int16_t compressionID = 0;
    uint16_t samplesPerPacket = 0;
    uint16_t bytesPerPacket = 0;
    uint16_t bytesPerSample = 0;
    uint16_t futureUse1 = 0;
};
OSErr GetCompressionInfo(int16_t compressionID, OSType format, int16_t numChannels, int16_t sampleSize,
                         CompressionInfo* info);
// The format's name into a 256-byte Pascal string; siInvalidCompression with an empty name for a format
// the table does not know.
inline constexpr OSErr siInvalidCompression = -223;
OSErr GetCompressionName(OSType format, uint8_t* name);

} // namespace qt
