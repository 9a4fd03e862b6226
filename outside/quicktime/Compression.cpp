// QuickTime stand-in: the codec table, image descriptions of pixel maps, description extensions and
// the sound compression table.
#include "outside/quicktime/Compression.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace qt {

namespace {

struct SoundFormat {
    OSType format;
    const char* name;
    uint16_t samplesPerPacket;
    uint16_t bytesPerPacketPerChannel; // 0: the sample size's bytes
};

// The sound compression formats the stand-in knows, one row each.
constexpr SoundFormat kSoundFormats[] = {
    {0x72617720, "8-bit Offset Binary", 1, 0},   // 'raw '
    {0x4E4F4E45, "Uncompressed", 1, 0},          // 'NONE'
    {0x74776F73, "16-bit Big Endian", 1, 0},     // 'twos'
    {0x736F7774, "16-bit Little Endian", 1, 0},  // 'sowt'
    {0x696E3234, "24-bit Integer", 1, 3},        // 'in24'
    {0x696E3332, "32-bit Integer", 1, 4},        // 'in32'
    {0x666C3332, "32-bit Floating Point", 1, 4}, // 'fl32'
    {0x666C3634, "64-bit Floating Point", 1, 8}, // 'fl64'
    {0x696D6134, "IMA 4:1", 64, 34},             // 'ima4'
    {0x4D414333, "MACE 3:1", 6, 2},              // 'MAC3'
    {0x4D414336, "MACE 6:1", 6, 1},              // 'MAC6'
    {0x756C6177, "mu-Law 2:1", 1, 1},            // 'ulaw'
    {0x616C6177, "A-Law 2:1", 1, 1},             // 'alaw'
};

const SoundFormat* FindSoundFormat(OSType format) {
    for (const SoundFormat& row : kSoundFormats)
        if (row.format == format) return &row;
    return nullptr;
}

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

uint32_t DescriptionLe(const Handle h, size_t at, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | uint8_t(h->bytes[at + size_t(i)]);
    return value;
}

void PutDescriptionLe(Handle h, size_t at, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) h->bytes[at + size_t(i)] = char(value >> (8 * i) & 0xFF);
}

OSErr AddExtension(Handle description, Handle extension, OSType type, int32_t fixedBytes) {
    if (description == nullptr || extension == nullptr || GetHandleSize(description) < fixedBytes)
        return paramErr;
    const uint32_t size = DescriptionLe(description, 0, 4);
    const size_t payload = extension->bytes.size();
    if (size < uint32_t(fixedBytes) || size > description->bytes.size() ||
        uint64_t(size) + 8 + payload > uint64_t(INT32_MAX))
        return paramErr;
    // The extension goes at the end of what the description's size counts; bytes beyond it are dropped.
    if (SetHandleSize(description, int32_t(size + 8 + payload)) != noErr) return memFullErr;
    const uint32_t atom = uint32_t(8 + payload);
    for (int i = 0; i < 4; ++i) {
        description->bytes[size + size_t(i)] = char(atom >> (24 - 8 * i));
        description->bytes[size + 4 + size_t(i)] = char(type >> (24 - 8 * i));
    }
    std::copy(extension->bytes.begin(), extension->bytes.end(), description->bytes.begin() + size + 8);
    PutDescriptionLe(description, 0, size + atom, 4);
    return noErr;
}

} // namespace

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

OSErr DisposeCodecNameList(CodecNameList* list) {
    if (list != nullptr) delete[] list->list;
    delete list;
    return noErr;
}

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
    return noErr;
}

OSErr FindCodec(CodecType cType, CodecComponent, CodecComponent* compressor, CodecComponent* decompressor) {
    const Component c = CodecOf(cType);
    if (compressor != nullptr) *compressor = c;
    if (decompressor != nullptr) *decompressor = c;
    return c != nullptr ? noErr : noCodecErr;
}

OSErr GetMaxCompressionSize(Handle, const Rect* sourceRect, int16_t, CodecQ, CodecType cType, CodecComponent,
                            int32_t* size) {
    if (size == nullptr || EmptyRect(sourceRect)) return paramErr;
    const int32_t width = sourceRect->right - sourceRect->left;
    const int32_t height = sourceRect->bottom - sourceRect->top;
    if (cType == kDVCNTSCCodecType && CodecOf(cType) != nullptr)
        *size = height > 480 ? kDVPALFrameBytes : kDVNTSCFrameBytes;
    else if (cType == kRawCodecType)
        *size = width * height * 4;
    else
        return noCodecErr;
    return noErr;
}

OSErr MakeImageDescriptionForPixMap(Handle pixMap, Handle* description) {
    if (pixMap == nullptr || description == nullptr || GetHandleSize(pixMap) < kPixMapRecordSize)
        return paramErr;
    const int16_t top = int16_t(DescriptionLe(pixMap, 6, 2)), left = int16_t(DescriptionLe(pixMap, 8, 2));
    const int16_t bottom = int16_t(DescriptionLe(pixMap, 10, 2)),
                  right = int16_t(DescriptionLe(pixMap, 12, 2));
    Handle d = NewHandle(kImageDescriptionBytes);
    if (d == nullptr) return memFullErr;
    PutDescriptionLe(d, 0, kImageDescriptionBytes, 4);
    PutDescriptionLe(d, 4, kRawCodecType, 4);
    PutDescriptionLe(d, 14, 1, 2);
    PutDescriptionLe(d, 32, uint32_t(std::max(0, right - left)), 2);
    PutDescriptionLe(d, 34, uint32_t(std::max(0, bottom - top)), 2);
    PutDescriptionLe(d, 36, 72u << 16, 4);
    PutDescriptionLe(d, 40, 72u << 16, 4);
    PutDescriptionLe(d, 48, 1, 2);
    PutDescriptionLe(d, 82, DescriptionLe(pixMap, 32, 2), 2);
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

OSErr CompressSequenceBegin(ImageSequence* sequence, Handle, Handle, const Rect*, const Rect*, int16_t,
                            CodecType, CodecComponent, CodecQ, CodecQ, int32_t, CTabHandle, CodecFlags,
                            Handle) {
    if (sequence != nullptr) *sequence = 0;
    return noCodecErr;
}

OSErr CompressSequenceFrame(ImageSequence, Handle, const Rect*, CodecFlags, Ptr, int32_t* dataSize, uint8_t*,
                            void*) {
    if (dataSize != nullptr) *dataSize = 0;
    return paramErr;
}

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

OSErr CDSequenceEnd(ImageSequence) {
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

OSErr SetCSequenceDataRateParams(ImageSequence, DataRateParams*) {
    return paramErr;
}

OSErr SetCSequenceKeyFrameRate(ImageSequence, int32_t) {
    return paramErr;
}

OSErr SetCSequenceQuality(ImageSequence, CodecQ, CodecQ) {
    return paramErr;
}

ComponentResult ImageCodecRequestSettings(MovieExportComponent, Handle, Rect*, void*) {
    return badComponentSelector;
}

ComponentResult ImageCodecSetSettings(MovieExportComponent, Handle) {
    return badComponentSelector;
}

ComponentResult CallComponentCanDo(MovieExportComponent, int16_t) {
    return 0;
}

OSErr GetCompressionInfo(int16_t compressionID, OSType format, int16_t numChannels, int16_t sampleSize,
                         CompressionInfo* info) {
    const SoundFormat* row = FindSoundFormat(format);
    if (info == nullptr || row == nullptr || numChannels < 1 || sampleSize < 1) return paramErr;
    *info = CompressionInfo{};
    info->recordSize = 20;
    info->format = format;
    info->compressionID = compressionID;
    info->samplesPerPacket = row->samplesPerPacket;
    const uint16_t sampleBytes = uint16_t((sampleSize + 7) / 8);
    const uint16_t perChannel =
        row->bytesPerPacketPerChannel != 0 ? row->bytesPerPacketPerChannel : sampleBytes;
    info->bytesPerPacket = perChannel;
    info->bytesPerSample = sampleBytes;
    return noErr;
}

OSErr GetCompressionName(OSType format, uint8_t* name) {
    if (name == nullptr) return paramErr;
    const SoundFormat* row = FindSoundFormat(format);
    PutPascalName(row != nullptr ? row->name : "", name, 256);
    return row != nullptr ? noErr : siInvalidCompression;
}

ComponentResult SoundComponentGetInfo(MovieExportComponent, void*, OSType, void*) {
    return badComponentSelector;
}

ComponentResult SoundComponentSetInfo(MovieExportComponent, void*, OSType, void*) {
    return badComponentSelector;
}

OSErr SoundConverterSetInfo(SoundConverter converter, OSType, void*) {
    return converter != nullptr ? siUnknownInfoType : paramErr;
}

} // namespace qt
