// QuickTime stand-in: the codec table, image descriptions of pixel maps, description extensions and
// the sound compression table.
#include "outside/quicktime/Compression.h"

#include "outside/avload/PictureRows.h"
#include "outside/quicktime/ComponentInstance.h"
#include "outside/quicktime/GWorldRecord.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace qt {

namespace {

// Answers the codec and sound-format queries, edits image and sound descriptions, and compresses
// pictures in numbered sequences. A sequence is begun from a pixel map's world, which fixes its
// size, codec, encoder and largest frame; each frame call then converts the world's rows and
// writes one compressed frame to the caller's buffer, until the sequence is ended and its record
// freed. Begin must come before the frame and setting calls, which find the record by number under
// one lock shared with the test switches and the frame log. Decompression calls only answer with
// errors.
struct SoundFormat {
    OSType format;
    const char* name;
    uint16_t samplesPerPacket;
    uint16_t bytesPerPacketPerChannel; // 0: the sample size's bytes
};

// The sound compression formats the stand-in knows, one row each.
constexpr SoundFormat kSoundFormats[] = {
    {0x72617720, "8-bit Offset Binary", 1, 0},    // 'raw '
    {0x4E4F4E45, "Uncompressed", 1, 0},           // 'NONE'
    {0x74776F73, "16-bit Big Endian", 1, 0},      // 'twos'
    {0x736F7774, "16-bit Little Endian", 1, 0},   // 'sowt'
    {0x696E3234, "24-bit Integer", 1, 3},         // 'in24'
    {0x696E3332, "32-bit Integer", 1, 4},         // 'in32'
    {0x666C3332, "32-bit Floating Point", 1, 4},  // 'fl32'
    {0x666C3634, "64-bit Floating Point", 1, 8},  // 'fl64'
    {0x696D6134, "IMA 4:1", 64, 34},              // 'ima4'
    {0x6D730011, "IMA ADPCM Blocks", 2041, 1024}, // IMA ADPCM in 1024-byte blocks (one channel's)
    {0x4D414333, "MACE 3:1", 6, 2},               // 'MAC3'
    {0x4D414336, "MACE 6:1", 6, 1},               // 'MAC6'
    {0x756C6177, "mu-Law 2:1", 1, 1},             // 'ulaw'
    {0x616C6177, "A-Law 2:1", 1, 1},              // 'alaw'
};

// The result points into the constant table, so it stays valid and is not freed; null means the
// format has no row.
const SoundFormat* FindSoundFormat(OSType format) {
    for (const SoundFormat& row : kSoundFormats)
        if (row.format == format) return &row;
    return nullptr;
}

// Writes a length byte and then the characters, with no terminator. The capacity counts the length
// byte and must be from 1 to 256: at 0 the subtraction would wrap, and above 256 the length would
// not fit its byte. Longer text is cut, so 40 characters into 32 bytes keep 31.
void PutPascalName(const std::string& text, uint8_t* name, size_t capacity) {
    const size_t length = std::min(text.size(), capacity - 1);
    name[0] = uint8_t(length);
    std::memcpy(name + 1, text.data(), length);
}

// The compressor components of the table, in its order.
template <typename Visit> void ForEachCodec(Visit visit) {
    ComponentDescription looking;
    looking.componentType = ImageCompressorComponentType;
    for (Component c = FindNextComponent(nullptr, &looking); c != nullptr; c = FindNextComponent(c, &looking))
        visit(c);
}

// The first component of the subtype in table order wins. The visit cannot be stopped early, so
// the null test on the found component keeps later ones from replacing it.
Component CodecOf(CodecType cType) {
    Component found = nullptr;
    ForEachCodec([&](Component c) {
        ComponentDescription d;
        if (found == nullptr && GetComponentInfo(c, &d, nullptr, nullptr, nullptr) == noErr &&
            d.componentSubType == cType)
            found = c;
    });
    return found;
}

// GetComponentInfo delivers the name as a Pascal string in a handle, which is unpacked here. The
// length byte is held to the bytes that really follow it, and a failed call or an empty handle
// gives an empty string.
std::string NameOf(Component c) {
    Handle name = NewHandle(0);
    std::string text;
    if (name != nullptr && GetComponentInfo(c, nullptr, name, nullptr, nullptr) == noErr &&
        !name->bytes.empty())
        text.assign(name->bytes.begin() + 1,
                    name->bytes.begin() + 1 +
                        std::min<size_t>(uint8_t(name->bytes[0]), name->bytes.size() - 1));
    DisposeHandle(name);
    return text;
}

// Reads from the highest byte down, so that each earlier byte ends up lower: the bytes 56 00 (hex)
// read as 86. Nothing is checked against the handle's size; callers check it first.
uint32_t DescriptionLe(const Handle h, size_t at, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | uint8_t(h->bytes[at + size_t(i)]);
    return value;
}

// Stores only the lowest count bytes of the value and drops the rest, so a 2-byte field takes a
// value modulo 65536. The handle must already be large enough.
void PutDescriptionLe(Handle h, size_t at, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) h->bytes[at + size_t(i)] = char(value >> (8 * i) & 0xFF);
}

// Shared by the image and sound versions, which differ only in the length of the fixed part. Every
// check comes before the resize, so a refused call leaves the description as it was.
OSErr AddExtension(Handle description, Handle extension, OSType type, int32_t fixedBytes) {
    if (description == nullptr || extension == nullptr || GetHandleSize(description) < fixedBytes)
        return paramErr;
    // The description's own size word, not the handle's length, decides where the extension goes.
    // It must cover the fixed part and lie within the handle.
    const uint32_t size = DescriptionLe(description, 0, 4);
    const size_t payload = extension->bytes.size();
    // The sum is made in 64 bits so that a huge payload cannot wrap round and pass; the result
    // must also fit the signed size SetHandleSize takes.
    if (size < uint32_t(fixedBytes) || size > description->bytes.size() ||
        uint64_t(size) + 8 + payload > uint64_t(INT32_MAX))
        return paramErr;
    // The extension goes at the end of what the description's size counts; bytes beyond it are dropped.
    if (SetHandleSize(description, int32_t(size + 8 + payload)) != noErr) return memFullErr;
    // The extension's length counts its own 8-byte header. With a description of 86 bytes and a
    // payload of 10, the atom is 18 bytes and the description grows to 104.
    const uint32_t atom = uint32_t(8 + payload);
    // The atom's length and type are written big-endian, highest byte first, unlike the
    // description's own fields, which are kept little-endian in memory.
    for (int i = 0; i < 4; ++i) {
        description->bytes[size + size_t(i)] = char(atom >> (24 - 8 * i));
        description->bytes[size + 4 + size_t(i)] = char(type >> (24 - 8 * i));
    }
    std::copy(extension->bytes.begin(), extension->bytes.end(), description->bytes.begin() + size + 8);
    // The size word is updated last to take in the new atom, so a further extension is placed
    // after this one.
    PutDescriptionLe(description, 0, size + atom, 4);
    return noErr;
}

} // namespace

// The list and its entry array are separate allocations that pass to the caller, who returns both
// through DisposeCodecNameList.
OSErr GetCodecNameList(CodecNameList** list, int16_t) {
    if (list == nullptr) return paramErr;
    std::vector<Component> codecs;
    ForEachCodec([&](Component c) { codecs.push_back(c); });
    auto* names = new CodecNameList;
    names->count = int16_t(codecs.size());
    names->list = new CodecNameEntry[codecs.size()];
    for (size_t i = 0; i < codecs.size(); ++i) {
        ComponentDescription d;
        GetComponentInfo(codecs[i], &d, nullptr, nullptr, nullptr);
        names->list[i].codec = codecs[i];
        names->list[i].cType = d.componentSubType;
        PutPascalName(NameOf(codecs[i]), names->list[i].typeName, sizeof names->list[i].typeName);
    }
    *list = names;
    return noErr;
}

// The entries go before the list that points to them, and a null list is accepted.
OSErr DisposeCodecNameList(CodecNameList* list) {
    if (list != nullptr) delete[] list->list;
    delete list;
    return noErr;
}

// A component given by the caller takes precedence and the type is then ignored; without one, the
// type is looked up in the table.
OSErr GetCodecInfo(CodecInfo* info, CodecType cType, CodecComponent codec) {
    if (info == nullptr) return paramErr;
    const Component c = codec != nullptr ? codec : CodecOf(cType);
    if (c == nullptr) return noCodecErr;
    ComponentDescription d;
    GetComponentInfo(c, &d, nullptr, nullptr, nullptr);
    *info = CodecInfo{};
    PutPascalName(NameOf(c), info->typeName, sizeof info->typeName);
    info->version = 1;
    info->vendor = int32_t(d.componentManufacturer);
    info->decompressFlags = codecInfoDoes32;
    info->compressFlags = codecInfoDoes32;
    info->formatFlags = codecInfoDepth24;
    // 'raw ' also keeps 32-bit pixels and 8-bit ones through a colour table; Cinepak compresses
    // temporally and keeps to a data rate.
    if (d.componentSubType == kRawCodecType) info->formatFlags |= codecInfoDepth32 | codecInfoDepth8;
    if (d.componentSubType == kCinepakCodecType)
        info->compressFlags |= codecInfoDoesTemporal | codecInfoDoesRateConstrain;
    return noErr;
}

// The component selector passed in is ignored, and one component serves as both compressor and
// decompressor. When the type is unknown both outputs are still written, as null.
OSErr FindCodec(CodecType cType, CodecComponent, CodecComponent* compressor, CodecComponent* decompressor) {
    const Component c = CodecOf(cType);
    if (compressor != nullptr) *compressor = c;
    if (decompressor != nullptr) *decompressor = c;
    return c != nullptr ? noErr : noCodecErr;
}

// CompressSequenceBegin keeps this figure as the limit of every frame, so a caller's buffer of
// this size holds whatever CompressSequenceFrame writes for the same rectangle and type.
OSErr GetMaxCompressionSize(Handle, const Rect* sourceRect, int16_t, CodecQ, CodecType cType, CodecComponent,
                            int32_t* size) {
    if (size == nullptr || EmptyRect(sourceRect)) return paramErr;
    const int32_t width = sourceRect->right - sourceRect->left;
    const int32_t height = sourceRect->bottom - sourceRect->top;
    if (CodecOf(cType) == nullptr) return noCodecErr;
    // DV frames have a fixed size that depends on the picture's height rather than its area: the
    // NTSC type with more than 480 lines is given the larger PAL frame.
    if (cType == kDVCNTSCCodecType)
        *size = height > 480 ? kDVPALFrameBytes : kDVNTSCFrameBytes;
    else if (cType == kDVCPALCodecType)
        *size = kDVPALFrameBytes;
    else if (cType == kRawCodecType)
        *size = width * height * 4;
    else
        *size = width * height * 4 + 1024;
    return noErr;
}

// The new handle passes to the caller. It describes an uncompressed picture of the map's size and
// depth, reading the map's bounds and depth at fixed offsets once the handle is known to hold a
// whole record.
OSErr MakeImageDescriptionForPixMap(Handle pixMap, Handle* description) {
    if (pixMap == nullptr || description == nullptr || GetHandleSize(pixMap) < kPixMapRecordSize)
        return paramErr;
    // The casts to int16_t restore the sign, so bounds that start left of or above the origin
    // still give the right width: left -10 and right 310 make 320.
    const int16_t top = int16_t(DescriptionLe(pixMap, 6, 2)), left = int16_t(DescriptionLe(pixMap, 8, 2));
    const int16_t bottom = int16_t(DescriptionLe(pixMap, 10, 2)),
                  right = int16_t(DescriptionLe(pixMap, 12, 2));
    Handle d = NewHandle(kImageDescriptionBytes);
    if (d == nullptr) return memFullErr;
    PutDescriptionLe(d, 0, kImageDescriptionBytes, 4);
    PutDescriptionLe(d, 4, kRawCodecType, 4);
    PutDescriptionLe(d, 14, 1, 2);
    // Bounds that are the wrong way round give 0 rather than a negative number that would be
    // stored as a huge unsigned one.
    PutDescriptionLe(d, 32, uint32_t(std::max(0, right - left)), 2);
    PutDescriptionLe(d, 34, uint32_t(std::max(0, bottom - top)), 2);
    // Resolutions are 16.16 fixed-point numbers, so 72 dots per inch is 72 shifted up by 16 bits.
    PutDescriptionLe(d, 36, 72u << 16, 4);
    PutDescriptionLe(d, 40, 72u << 16, 4);
    PutDescriptionLe(d, 48, 1, 2);
    PutDescriptionLe(d, 82, DescriptionLe(pixMap, 32, 2), 2);
    // A colour table id of 0xFFFF (-1) says that no table follows the fixed part.
    PutDescriptionLe(d, 84, 0xFFFF, 2);
    *description = d;
    return noErr;
}

OSErr AddImageDescriptionExtension(Handle description, Handle extension, OSType type) {
    return AddExtension(description, extension, type, kImageDescriptionBytes);
}

OSErr AddSoundDescriptionExtension(Handle description, Handle extension, OSType type) {
    return AddExtension(description, extension, type, kSoundDescriptionBytes);
}

// No decompression sequence is ever begun: the sequence number is set to 0 and the caller is told
// there is no codec. The decompression calls below therefore have no sequence to work on, and
// answer paramErr after clearing their outputs.
OSErr DecompressSequenceBeginS(ImageSequence* sequence, Handle, Ptr, int32_t, GWorldPtr, GDHandle,
                               const Rect*, void*, int16_t, RgnHandle, CodecFlags, CodecQ, CodecComponent) {
    if (sequence != nullptr) *sequence = 0;
    return noCodecErr;
}

OSErr DecompressSequenceFrameWhen(ImageSequence, Ptr, int32_t, CodecFlags, CodecFlags* outFlags, void*,
                                  const ICMFrameTimeRecord*) {
    if (outFlags != nullptr) *outFlags = 0;
    return paramErr;
}

OSErr CDSequenceNewDataSource(ImageSequence, ImageSequenceDataSource* source, OSType, int16_t, Handle, void*,
                              void*) {
    if (source != nullptr) *source = 0;
    return paramErr;
}

OSErr CDSequenceDisposeDataSource(ImageSequenceDataSource) {
    return paramErr;
}

OSErr CDSequenceSetSourceData(ImageSequenceDataSource, void*, int32_t) {
    return paramErr;
}

OSErr CDSequenceSetTimeBase(ImageSequence, void*) {
    return paramErr;
}

namespace {

// The scripted answer of the settings dialog. Any value outside the sampling codes, such as the
// initial -1, stands for a cancelled dialog.
std::atomic<int32_t> gCodecSettingsChoice{-1};
std::mutex gSettingsRectLock;
Rect gSettingsRect{};

bool GoodSampling(int32_t code) {
    return code >= int32_t(JpegSampling::k420) && code <= int32_t(JpegSampling::k444);
}

} // namespace

// Plays the settings dialog without showing one. The rectangle is noted before the answer is
// looked at, so a cancelled dialog also leaves its place to be read back; the handle and the
// instance change only when a sampling was chosen.
ComponentResult ImageCodecRequestSettings(MovieExportComponent codec, Handle settings, Rect* where,
                                          void* filterProc) {
    (void)filterProc;
    if (codec == nullptr || settings == nullptr) return paramErr;
    if (codec->imageCompressor != kJPEGCodecType) return badComponentSelector;
    {
        const std::lock_guard<std::mutex> hold(gSettingsRectLock);
        gSettingsRect = where != nullptr ? *where : Rect{};
    }
    // The dialog ends with the scripted sampling, or is cancelled.
    const int32_t chosen = gCodecSettingsChoice;
    // The choice was copied out of the atomic once, so the value tested here is the one stored
    // below even if another thread changes the script meanwhile.
    if (!GoodSampling(chosen)) return userCanceledErr;
    if (SetHandleSize(settings, kCodecSettingsBytes) != noErr) return memFullErr;
    // The code is stored highest byte first, the order ImageCodecSetSettings reads: sampling 2
    // becomes zero bytes followed by a 2.
    for (int i = 0; i < kCodecSettingsBytes; ++i)
        settings->bytes[size_t(i)] = char(uint32_t(chosen) >> (8 * (kCodecSettingsBytes - 1 - i)));
    codec->sampling = JpegSampling(chosen);
    return noErr;
}

// Takes back what ImageCodecRequestSettings stored. An empty handle restores the default 4:2:0
// sampling; a wrong length or an unknown code is refused and leaves the instance's sampling as it
// was.
ComponentResult ImageCodecSetSettings(MovieExportComponent codec, Handle settings) {
    if (codec == nullptr || settings == nullptr) return paramErr;
    if (codec->imageCompressor != kJPEGCodecType) return badComponentSelector;
    if (settings->bytes.empty()) {
        codec->sampling = JpegSampling::k420;
        return noErr;
    }
    if (settings->bytes.size() != size_t(kCodecSettingsBytes)) return paramErr;
    uint32_t code = 0;
    for (const char byte : settings->bytes) code = code << 8 | uint8_t(byte);
    // The code is unsigned, so a single upper bound is enough to refuse everything outside the
    // three samplings.
    if (code > uint32_t(JpegSampling::k444)) return paramErr;
    codec->sampling = JpegSampling(code);
    return noErr;
}

void SetCodecSettingsChoiceForTesting(int32_t sampling) {
    gCodecSettingsChoice = sampling;
}

Rect LastCodecSettingsRectForTesting() {
    const std::lock_guard<std::mutex> hold(gSettingsRectLock);
    return gSettingsRect;
}

// Answers 1 for just one pairing, the settings dialog selector on a 'jpeg' compressor instance; a
// null instance gives 0.
ComponentResult CallComponentCanDo(MovieExportComponent instance, int16_t selector) {
    return instance != nullptr && instance->imageCompressor == kJPEGCodecType &&
                   selector == kCodecSettingsDialogSelector
               ? 1
               : 0;
}

// The packet figures are for one channel; the channel count is only checked to be at least 1 and
// does not scale them. For 'ima4' that gives 64 samples in 34 bytes, whatever the sample size.
OSErr GetCompressionInfo(int16_t compressionID, OSType format, int16_t numChannels, int16_t sampleSize,
                         CompressionInfo* info) {
    const SoundFormat* row = FindSoundFormat(format);
    if (info == nullptr || row == nullptr || numChannels < 1 || sampleSize < 1) return paramErr;
    *info = CompressionInfo{};
    info->recordSize = 20;
    info->format = format;
    info->compressionID = compressionID;
    info->samplesPerPacket = row->samplesPerPacket;
    // Rounds bits up to whole bytes: 8 bits take 1 byte, 12 and 16 take 2. Formats whose row has 0
    // bytes per packet use this as their packet size.
    const uint16_t sampleBytes = uint16_t((sampleSize + 7) / 8);
    const uint16_t perChannel =
        row->bytesPerPacketPerChannel != 0 ? row->bytesPerPacketPerChannel : sampleBytes;
    info->bytesPerPacket = perChannel;
    info->bytesPerSample = sampleBytes;
    return noErr;
}

// The caller's buffer is taken to hold a full Pascal string of 256 bytes. An unknown format still
// writes an empty name, so the buffer is readable even when the error is returned.
OSErr GetCompressionName(OSType format, uint8_t* name) {
    if (name == nullptr) return paramErr;
    const SoundFormat* row = FindSoundFormat(format);
    PutPascalName(row != nullptr ? row->name : "", name, 256);
    return row != nullptr ? noErr : siInvalidCompression;
}

namespace {

// One running compression sequence, with everything its frames need between calls. The record owns
// the encoder, frame and packet by raw pointer, which is why it cannot be copied: two copies would
// free them twice.
struct SequenceRecord {
    CodecType type = 0;
    // The JPEG chroma sampling of the instance the sequence was begun with (the default without one).
    JpegSampling sampling = JpegSampling::k420;
    int32_t width = 0;
    int32_t height = 0;
    int16_t depth = 24;
    // 8-bit 'raw ': the colour table as the description carries it, and its colours (red, green, blue).
    std::vector<char> table;
    std::vector<std::array<uint8_t, 3>> colours;
    // Remembers the table index found for each packed colour. The table does not change during a
    // sequence, so entries stay right from frame to frame.
    std::unordered_map<uint32_t, uint8_t> nearest;
    std::vector<uint8_t> rgb;
    CodecQ spatial = 0;
    CodecQ temporal = 0;
    int32_t keyFrameRate = 0;
    DataRateParams rate;
    // The most bytes a frame may take, as GetMaxCompressionSize gave it at the start; a frame
    // beyond it fails.
    int32_t maxSize = 0;
    int64_t sinceKey = -1; // frames since the last key frame, -1 before the first
    // Stays null for 'raw ', and CompressSequenceFrame takes that as the sign to copy pixels
    // itself.
    AVCodecContext* encoder = nullptr;
    avload::PictureRows rows; // the source world's rows into the compressor's pixels
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;

    SequenceRecord() = default;
    SequenceRecord(const SequenceRecord&) = delete;
    SequenceRecord& operator=(const SequenceRecord&) = delete;
    // The libav free functions accept pointers that are still null, so a record abandoned halfway
    // through CompressSequenceBegin is released here too.
    ~SequenceRecord() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&encoder);
    }
};

// Guards the sequence map, the records in it, the next number and the test switch and log below.
// Frames are compressed while it is held, so sequences do not run in parallel.
std::mutex gSequencesLock;
std::map<ImageSequence, std::unique_ptr<SequenceRecord>> gSequences;
// Test switch: 'cvid' frames of scripted sizes, and what each compressed frame was.
bool gScriptedCinepak = false;
std::vector<CompressedFrameForTesting> gCompressed;
ImageSequence gNextSequence = 1;

// The caller must hold the lock for as long as it uses the result, since CDSequenceEnd destroys
// the record.
SequenceRecord* SequenceOf(ImageSequence sequence) {
    const auto found = gSequences.find(sequence);
    return found != gSequences.end() ? found->second.get() : nullptr;
}

// The libavcodec encoder and its pixels for a type; AV_CODEC_ID_NONE for 'raw '.
struct EncoderChoice {
    AVCodecID id = AV_CODEC_ID_NONE;
    AVPixelFormat pixels = AV_PIX_FMT_NONE;
};
// An NTSC DV sequence of 576 lines is encoded with PAL's 4:2:0 pixels, one of 480 lines with
// 4:1:1. The JPEG format given here is only the default, which OpenEncoder replaces for other
// samplings.
EncoderChoice EncoderFor(CodecType type, int32_t height) {
    switch (type) {
    case kJPEGCodecType:
        return {AV_CODEC_ID_MJPEG, AV_PIX_FMT_YUV420P};
    case kPNGCodecType:
        return {AV_CODEC_ID_PNG, AV_PIX_FMT_RGB24};
    case kCinepakCodecType:
        return {AV_CODEC_ID_CINEPAK, AV_PIX_FMT_RGB24};
    case kDVCNTSCCodecType:
        return {AV_CODEC_ID_DVVIDEO, height > 480 ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_YUV411P};
    case kDVCPALCodecType:
        return {AV_CODEC_ID_DVVIDEO, AV_PIX_FMT_YUV420P};
    default:
        return {};
    }
}

// The JPEG quantiser of a quality: 1 at 1023 and above, 31 at 0.
int QuantiserOf(CodecQ quality) {
    // Held to 1023 before the multiplication, so a large quality can neither overflow nor give a
    // quantiser below 1. A quality of 512 gives 512 * 30 / 1023 = 15, so a quantiser of 16.
    const CodecQ q = std::min<CodecQ>(quality, 1023);
    return 31 - int(q * 30 / 1023);
}

// Worlds other than the ARGB format are told apart by their pixel size alone: 4 bytes are read as
// BGRA, any other size as BGR24.
AVPixelFormat PixelsOf(const GWorldRecord& world) {
    if (world.format == k32ARGBPixelFormat) return AV_PIX_FMT_ARGB;
    return world.bytesPerPixel == 4 ? AV_PIX_FMT_BGRA : AV_PIX_FMT_BGR24;
}

// A null handle is allowed and means the caller wants no description. The fixed part is cleared
// first, so the fields not set below read as 0 whatever the handle held before.
void FillDescription(Handle description, const SequenceRecord& seq, const std::string& name) {
    if (description == nullptr || SetHandleSize(description, kImageDescriptionBytes) != noErr) return;
    std::fill(description->bytes.begin(), description->bytes.end(), 0);
    PutDescriptionLe(description, 0, kImageDescriptionBytes, 4);
    PutDescriptionLe(description, 4, seq.type, 4);
    PutDescriptionLe(description, 14, 1, 2);
    PutDescriptionLe(description, 20, seq.temporal, 4);
    PutDescriptionLe(description, 24, seq.spatial, 4);
    PutDescriptionLe(description, 32, uint32_t(seq.width), 2);
    PutDescriptionLe(description, 34, uint32_t(seq.height), 2);
    PutDescriptionLe(description, 36, 72u << 16, 4);
    PutDescriptionLe(description, 40, 72u << 16, 4);
    PutDescriptionLe(description, 48, 1, 2);
    // The name field is a length byte at 50 and at most 31 characters, ending at byte 81 just
    // before the depth at 82.
    const size_t length = std::min<size_t>(name.size(), 31);
    description->bytes[50] = char(length);
    std::memcpy(description->bytes.data() + 51, name.data(), length);
    PutDescriptionLe(description, 82, uint32_t(seq.depth), 2);
    PutDescriptionLe(description, 84, seq.table.empty() ? 0xFFFF : 0, 2);
    // An 8-bit picture's colour table (id 0) follows the fixed part.
    if (!seq.table.empty() &&
        SetHandleSize(description, int32_t(kImageDescriptionBytes + seq.table.size())) == noErr) {
        std::copy(seq.table.begin(), seq.table.end(), description->bytes.begin() + kImageDescriptionBytes);
        PutDescriptionLe(description, 0, uint32_t(description->bytes.size()), 4);
    }
}

// The colours of a colour table handle (seed, flags, entries less one, then value and 16-bit red,
// green and blue per entry, big-endian); empty for a table that is cut short or holds none.
std::vector<std::array<uint8_t, 3>> TableColours(const std::vector<char>& table) {
    const auto be16 = [&table](size_t at) {
        return uint16_t(uint8_t(table[at]) << 8 | uint8_t(table[at + 1]));
    };
    if (table.size() < 8) return {};
    // The header stores the count less one, so 255 means 256 entries. Adding 1 as size_t keeps
    // 0xFFFF from wrapping to 0; it becomes 65536 and is refused, as an 8-bit pixel can index only
    // 256 colours.
    const size_t count = size_t(be16(6)) + 1;
    if (count > 256 || table.size() < 8 + 8 * count) return {};
    std::vector<std::array<uint8_t, 3>> colours(count);
    // Entry n starts at 8 + 8n; its first 2 bytes, the value, are skipped, and each 16-bit
    // component keeps its high byte, so 0x8000 becomes 128.
    for (size_t n = 0; n < count; ++n)
        for (size_t c = 0; c < 3; ++c) colours[n][c] = uint8_t(be16(8 + 8 * n + 2 + 2 * c) >> 8);
    return colours;
}

// Sets up the encoder and the frame that the sequence reuses for every picture. On failure,
// whatever was allocated stays in the record and goes with it.
OSErr OpenEncoder(SequenceRecord& seq) {
    EncoderChoice choice = EncoderFor(seq.type, seq.height);
    if (choice.id == AV_CODEC_ID_MJPEG && seq.sampling == JpegSampling::k422)
        choice.pixels = AV_PIX_FMT_YUV422P;
    if (choice.id == AV_CODEC_ID_MJPEG && seq.sampling == JpegSampling::k444)
        choice.pixels = AV_PIX_FMT_YUV444P;
    // 'raw ' needs no encoder: success with a null encoder is the expected outcome here.
    if (choice.id == AV_CODEC_ID_NONE) return noErr;
    const AVCodec* codec = avcodec_find_encoder(choice.id);
    if (codec == nullptr) return noCodecErr;
    seq.encoder = avcodec_alloc_context3(codec);
    seq.frame = av_frame_alloc();
    if (seq.encoder == nullptr || seq.frame == nullptr) return memFullErr;
    AVCodecContext* c = seq.encoder;
    c->width = seq.width;
    c->height = seq.height;
    c->pix_fmt = choice.pixels;
    // DV runs at the rate of its system, 25 frames a second with 576 lines and 30000/1001 with
    // 480; the others get a nominal 30.
    c->time_base = choice.id == AV_CODEC_ID_DVVIDEO
                       ? (seq.height > 480 ? AVRational{1, 25} : AVRational{1001, 30000})
                       : AVRational{1, 30};
    // One thread keeps the encoder from queueing frames, since CompressSequenceFrame expects the
    // packet straight after sending the picture.
    c->thread_count = 1;
    c->flags |= AV_CODEC_FLAG_BITEXACT;
    // Cinepak's own key frames follow the sequence's rate; the others make key frames only.
    c->gop_size = seq.keyFrameRate > 0 ? seq.keyFrameRate : 1 << 30;
    c->keyint_min = std::max(1, seq.keyFrameRate);
    if (choice.id == AV_CODEC_ID_MJPEG) {
        c->flags |= AV_CODEC_FLAG_QSCALE;
        // libavcodec takes the fixed quantiser in lambda units, hence the FF_QP2LAMBDA factor. The
        // full colour range set next is also what makes CompressSequenceFrame convert to
        // full-range luma and chroma.
        c->global_quality = FF_QP2LAMBDA * QuantiserOf(seq.spatial);
        c->color_range = AVCOL_RANGE_JPEG;
    }
    if (avcodec_open2(c, codec, nullptr) < 0) return noCodecErr;
    // The frame's format and size must be set before av_frame_get_buffer, which works out the
    // planes from them.
    seq.frame->format = c->pix_fmt;
    seq.frame->width = c->width;
    seq.frame->height = c->height;
    if (av_frame_get_buffer(seq.frame, 0) < 0) return memFullErr;
    return noErr;
}

} // namespace

// Builds the record without the lock and enters it in the map only when everything has succeeded,
// so a failed call leaves no sequence behind and the number at 0.
OSErr CompressSequenceBegin(ImageSequence* sequence, Handle sourcePixMap, Handle previousPixMap,
                            const Rect* sourceRect, const Rect* previousRect, int16_t colorDepth,
                            CodecType cType, CodecComponent codec, CodecQ spatialQuality,
                            CodecQ temporalQuality, int32_t keyFrameRate, CTabHandle table, CodecFlags flags,
                            Handle description) {
    (void)previousPixMap, (void)previousRect, (void)flags;
    NoteMediaCallForTesting("CompressSequenceBegin");
    if (sequence == nullptr) return paramErr;
    *sequence = 0;
    const Component found = CodecOf(cType);
    if (found == nullptr) return noCodecErr;
    if (WorldOfPixMap(sourcePixMap) == nullptr || EmptyRect(sourceRect)) return paramErr;
    auto seq = std::make_unique<SequenceRecord>();
    seq->type = cType;
    seq->width = sourceRect->right - sourceRect->left;
    seq->height = sourceRect->bottom - sourceRect->top;
    // Only 'raw ' at 32 bits keeps a depth of 32. The rest is described as 24, including 8-bit
    // 'raw ' without a colour table.
    seq->depth = cType == kRawCodecType && colorDepth == 32 ? 32 : 24;
    if (cType == kRawCodecType && colorDepth == 8 && table != nullptr) {
        // 8-bit 'raw ' pictures index the colour table given.
        seq->colours = TableColours(table->bytes);
        if (seq->colours.empty()) return paramErr;
        // Keeps just the header and the entries the count names, dropping extra bytes, because
        // this copy is appended to the image description as it stands.
        seq->table.assign(table->bytes.begin(),
                          table->bytes.begin() + std::ptrdiff_t(8 + 8 * seq->colours.size()));
        seq->depth = 8;
    }
    seq->spatial = spatialQuality;
    seq->temporal = temporalQuality;
    seq->keyFrameRate = keyFrameRate;
    // An image compressor's instance given as the codec brings its settings.
    if (OSType instanceType = 0; ImageCompressorSettingsOf(codec, &instanceType, &seq->sampling)) {
        // An instance can only begin a sequence of its own type: a 'jpeg' instance given with
        // another codec type is refused.
        if (instanceType != cType) return paramErr;
    }
    // Both DV types take 720 by 576, and the NTSC one also 720 by 480; other sizes are refused
    // before the encoder is opened.
    const bool dv = cType == kDVCNTSCCodecType || cType == kDVCPALCodecType;
    if (dv &&
        (seq->width != 720 || (seq->height != 576 && (cType == kDVCPALCodecType || seq->height != 480))))
        return paramErr;
    // The result needs no check: the codec was found and the rectangle tested above, which are the
    // cases it refuses.
    GetMaxCompressionSize(sourcePixMap, sourceRect, colorDepth, spatialQuality, cType, found, &seq->maxSize);
    seq->packet = av_packet_alloc();
    if (seq->packet == nullptr) return memFullErr;
    const OSErr opened = OpenEncoder(*seq);
    if (opened != noErr) return opened;
    FillDescription(description, *seq, NameOf(found));
    const std::lock_guard<std::mutex> hold(gSequencesLock);
    *sequence = gNextSequence++;
    gSequences[*sequence] = std::move(seq);
    return noErr;
}

// Compresses the top left part of the world, at the size given when the sequence began; the source
// rectangle passed here is ignored. One of four ways is taken: scripted Cinepak, indexed 'raw ',
// plain 'raw ' or the libavcodec encoder. Each tests the frame against the sequence's limit before
// it writes to the caller's data.
OSErr CompressSequenceFrame(ImageSequence sequence, Handle sourcePixMap, const Rect* sourceRect,
                            CodecFlags flags, Ptr data, int32_t* dataSize, uint8_t* similarity,
                            void* completion) {
    (void)sourceRect, (void)completion;
    // Cleared before any check, so a failed call reports no bytes.
    if (dataSize != nullptr) *dataSize = 0;
    const std::lock_guard<std::mutex> hold(gSequencesLock);
    SequenceRecord* seq = SequenceOf(sequence);
    GWorldRecord* world = WorldOfPixMap(sourcePixMap);
    if (seq == nullptr || world == nullptr || data == nullptr || dataSize == nullptr) return paramErr;
    if (world->width < seq->width || world->height < seq->height) return paramErr;
    // A key frame is due for the first picture, when the caller forces one, or when the rate has
    // run out. With a rate of 3 the count goes 0, 1, 2 after a key frame, and 2 + 1 >= 3 makes the
    // next a key: pictures 0, 3, 6. A rate of 0 sets no interval.
    const bool key = seq->sinceKey < 0 || (flags & codecFlagForceKeyFrame) != 0 ||
                     (seq->keyFrameRate > 0 && seq->sinceKey + 1 >= seq->keyFrameRate);
    const uint8_t* source = world->Base();
    const ptrdiff_t sourceStep = world->rowBytes;
    // The 'raw ' branches leave this as it is, since each of their frames stands alone; the other
    // two set it.
    bool madeKey = true;
    if (gScriptedCinepak && seq->type == kCinepakCodecType) {
        // Sizes that follow the quality (the spatial one for key frames, the temporal one else).
        madeKey = key;
        const CodecQ quality = std::min<CodecQ>(key ? seq->spatial : seq->temporal, 1023);
        // At the top quality of 1023 a key frame has 2000 + 30690 = 32690 bytes and a difference
        // frame 500 + 8184 = 8684.
        const int32_t size = key ? 2000 + int32_t(quality) * 30 : 500 + int32_t(quality) * 8;
        if (size > seq->maxSize) return codecErr;
        std::memset(data, key ? 'K' : 'D', size_t(size));
        *dataSize = size;
    } else if (seq->encoder == nullptr && seq->depth == 8) {
        // 8-bit 'raw ': each pixel the index of the table's nearest colour, rows unpadded.
        if (int64_t(seq->width) * seq->height > seq->maxSize) return codecErr;
        seq->rgb.resize(size_t(seq->width) * size_t(seq->height) * 3);
        if (!seq->rows.Convert(source, sourceStep, seq->width, seq->height, PixelsOf(*world), seq->width,
                               seq->height, AV_PIX_FMT_RGB24, {seq->rgb.data(), ptrdiff_t(seq->width) * 3},
                               SWS_POINT))
            return codecErr;
        auto* out = reinterpret_cast<uint8_t*>(data);
        for (size_t i = 0; i < size_t(seq->width) * size_t(seq->height); ++i) {
            const uint8_t* p = seq->rgb.data() + 3 * i;
            // This packed colour hides the outer key-frame flag of the same name inside the loop.
            const uint32_t key = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            auto found = seq->nearest.find(key);
            if (found == seq->nearest.end()) {
                // Searches by squared distance, at most 3 * 255 * 255 = 195075, so 32 bits are
                // ample. With white and black in the table, the grey 100, 100, 100 is 72075 from
                // white and 30000 from black and takes black. On a tie the earlier entry stays.
                int32_t best = 0, bestDistance = INT32_MAX;
                for (size_t n = 0; n < seq->colours.size(); ++n) {
                    int32_t distance = 0;
                    for (size_t c = 0; c < 3; ++c)
                        distance +=
                            (int32_t(p[c]) - seq->colours[n][c]) * (int32_t(p[c]) - seq->colours[n][c]);
                    if (distance < bestDistance) bestDistance = distance, best = int32_t(n);
                }
                found = seq->nearest.emplace(key, uint8_t(best)).first;
            }
            out[i] = found->second;
        }
        *dataSize = seq->width * seq->height;
    } else if (seq->encoder == nullptr) {
        // 'raw ': rows as QuickTime's 24- or 32-bit pixels, unpadded.
        const int bytes = seq->depth / 8;
        if (int64_t(seq->width) * seq->height * bytes > seq->maxSize) return codecErr;
        if (!seq->rows.Convert(source, sourceStep, seq->width, seq->height, PixelsOf(*world), seq->width,
                               seq->height, bytes == 4 ? AV_PIX_FMT_ARGB : AV_PIX_FMT_RGB24,
                               {reinterpret_cast<uint8_t*>(data), ptrdiff_t(seq->width) * bytes}, SWS_POINT))
            return codecErr;
        *dataSize = seq->width * seq->height * bytes;
    } else {
        AVCodecContext* c = seq->encoder;
        // The encoder may still hold a reference to the last picture's buffer; this gives the
        // frame a buffer of its own before new pixels overwrite it.
        if (av_frame_make_writable(seq->frame) < 0) return codecErr;
        const bool wholeRange = c->color_range == AVCOL_RANGE_JPEG;
        const auto range = [wholeRange](SwsContext* scaler) {
            // JPEG's luma and chroma span the whole byte.
            if (!wholeRange) return;
            const int* coefficients = sws_getCoefficients(SWS_CS_ITU601);
            // The two 1s mark source and destination as full range; brightness is left at 0, and
            // contrast and saturation at 1.0 in 16.16 fixed point.
            sws_setColorspaceDetails(scaler, coefficients, 1, coefficients, 1, 0, 1 << 16, 1 << 16);
        };
        if (!seq->rows.Convert(source, sourceStep, seq->width, seq->height, PixelsOf(*world), *seq->frame,
                               SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, range))
            return codecErr;
        seq->frame->pict_type = key ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        // Cinepak trades size for fidelity by the frame's lambda: the spatial quality for a key frame,
        // the temporal one for the others, so that a lower quality makes fewer bytes.
        if (seq->type == kCinepakCodecType)
            seq->frame->quality = FF_QP2LAMBDA * QuantiserOf(key ? seq->spatial : seq->temporal);
        // Timestamps start at 0 and rise by one, in units of the encoder's time base.
        seq->frame->pts = seq->sinceKey < 0 ? 0 : seq->frame->pts + 1;
        if (avcodec_send_frame(c, seq->frame) < 0 || avcodec_receive_packet(c, seq->packet) < 0)
            return codecErr;
        // The one packet serves every frame, so its data must be released on this way out as well
        // as after the copy.
        if (seq->packet->size > seq->maxSize) {
            av_packet_unref(seq->packet);
            return codecErr;
        }
        std::memcpy(data, seq->packet->data, size_t(seq->packet->size));
        *dataSize = seq->packet->size;
        // Read before the packet is released, because av_packet_unref resets the flags too.
        madeKey = (seq->packet->flags & AV_PKT_FLAG_KEY) != 0;
        av_packet_unref(seq->packet);
    }
    // Counts from what was really made, not from what was asked for, so a key frame the encoder
    // chose itself also restarts the interval.
    seq->sinceKey = madeKey ? 0 : seq->sinceKey + 1;
    // 0 marks a key frame, and every other frame gets the same middle value of 128; no likeness is
    // measured.
    if (similarity != nullptr) *similarity = madeKey ? 0 : 128;
    gCompressed.push_back({seq->spatial, seq->temporal, madeKey, *dataSize, seq->rate.dataRate});
    return noErr;
}

// Erasing the record also frees its encoder, frame and packet. An unknown number, or one already
// ended, answers paramErr.
OSErr CDSequenceEnd(ImageSequence sequence) {
    const std::lock_guard<std::mutex> hold(gSequencesLock);
    return gSequences.erase(sequence) == 1 ? noErr : paramErr;
}

// The parameters are kept for the frame log and the settings query only; they do not influence the
// size of the frames.
OSErr SetCSequenceDataRateParams(ImageSequence sequence, DataRateParams* params) {
    NoteMediaCallForTesting("SetCSequenceDataRateParams");
    const std::lock_guard<std::mutex> hold(gSequencesLock);
    SequenceRecord* seq = SequenceOf(sequence);
    if (seq == nullptr || params == nullptr) return paramErr;
    seq->rate = *params;
    return noErr;
}

// Applies from the next frame, both to the interval counted here and to the encoder's own. A rate
// of 0 gives the encoder an interval too long to be reached in practice, as OpenEncoder does; a
// negative one is refused.
OSErr SetCSequenceKeyFrameRate(ImageSequence sequence, int32_t keyFrameRate) {
    const std::lock_guard<std::mutex> hold(gSequencesLock);
    SequenceRecord* seq = SequenceOf(sequence);
    if (seq == nullptr || keyFrameRate < 0) return paramErr;
    seq->keyFrameRate = keyFrameRate;
    if (seq->encoder != nullptr) seq->encoder->gop_size = keyFrameRate > 0 ? keyFrameRate : 1 << 30;
    return noErr;
}

// Only JPEG needs its encoder told, because its quantiser was set when it was opened. Cinepak
// reads the stored qualities afresh for each frame.
OSErr SetCSequenceQuality(ImageSequence sequence, CodecQ spatialQuality, CodecQ temporalQuality) {
    const std::lock_guard<std::mutex> hold(gSequencesLock);
    SequenceRecord* seq = SequenceOf(sequence);
    if (seq == nullptr) return paramErr;
    seq->spatial = spatialQuality;
    seq->temporal = temporalQuality;
    if (seq->encoder != nullptr && seq->type == kJPEGCodecType)
        seq->encoder->global_quality = FF_QP2LAMBDA * QuantiserOf(spatialQuality);
    return noErr;
}

void SetScriptedCinepakForTesting(bool scripted) {
    const std::lock_guard<std::mutex> hold(gSequencesLock);
    gScriptedCinepak = scripted;
}

// Returns a copy made under the lock, so the caller can go through it while further frames are
// logged.
std::vector<CompressedFrameForTesting> CompressedFramesForTesting() {
    const std::lock_guard<std::mutex> hold(gSequencesLock);
    return gCompressed;
}

void ResetCompressedFramesForTesting() {
    const std::lock_guard<std::mutex> hold(gSequencesLock);
    gCompressed.clear();
}

// Leaves the settings untouched and answers false when the sequence does not exist or has ended.
bool GetSequenceSettingsForTesting(ImageSequence sequence, SequenceSettingsForTesting* settings) {
    const std::lock_guard<std::mutex> hold(gSequencesLock);
    const SequenceRecord* seq = SequenceOf(sequence);
    if (seq == nullptr || settings == nullptr) return false;
    settings->spatialQuality = seq->spatial;
    settings->temporalQuality = seq->temporal;
    settings->keyFrameRate = seq->keyFrameRate;
    settings->rate = seq->rate;
    return true;
}

} // namespace qt
