// The media-utility library: suite results, AVI files over the Video for Windows stand-in read through the
// host's system file, codec lists, the analysis report and the side store of time texts and metadata.
#include "outside/host/Hadrel.h"

#include "outside/dshow/Graph.h"
#include "outside/host/HostRecords.h"
#include "outside/host/ImporterRecords.h"
#include "outside/host/Ivrane.h"
#include "outside/vfw/Acm.h"
#include "outside/vfw/Compressors.h"
#include "outside/vfw/VideoDecoder.h"
#include "outside/vfw/WaveFormat.h"
#include "outside/win32/GlobalMemory.h"
#include "outside/win32/Resources.h"
#include "outside/win32/files/Files.h"
#include "outside/win32/files/Kernel.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <tuple>
#include <vector>

namespace host {

// Turns suite results into exporter results, serves AVI files through opaque handles, builds codec
// lists and keeps texts and metadata per file. aviOpen gathers the stream records once; the
// reading calls then go from the handle's first video or audio stream through vfw::AviFile to a
// HandleSource over the host's kernel file. Decoding runs aviGetFrameInit, aviGetFrame,
// aviGetFrameTerm, all before aviClose. The reading calls take no lock themselves: callers bracket
// them with GetAVIMutex and ReleaseAVIMutex. The side store has a mutex of its own and is keyed by
// file identity, so its records outlive a handle.
int32_t SuiteErrorToCompilerError(int32_t suiteError) {
    if (suiteError == kSuiteErrNone) return kCompileErrNone;
    if (suiteError == kSuiteErrAbort) return kCompileErrAbort;
    return kCompileErrFailed;
}

namespace {

// Reads through a kernel file handle, moving its file pointer to each read's offset.
class HandleSource final : public vfw::ByteSource {
public:
    // The handle is borrowed: nothing in this class closes it, so the host's file must stay open
    // for as long as reads may come.
    explicit HandleSource(intptr_t file) : file_(reinterpret_cast<win32::Handle>(file)) {}
    // Swaps the handle inside the same object, so whoever holds a reference to this source reads
    // on through the new file without being reopened.
    void Rebind(intptr_t file) { file_ = reinterpret_cast<win32::Handle>(file); }
    win32::Handle File() const { return file_; }
    // Answers the bytes read, which may be fewer than asked near the end of the file, or -1 for a
    // negative size, a failed seek or a failed read. Seek and read are two steps on one shared
    // file pointer, so two threads must not interleave here.
    int32_t ReadAt(int64_t offset, void* buffer, int32_t size) override {
        if (size < 0 || !win32::SetFilePointerEx(file_, offset, nullptr, win32::kFileBegin)) return -1;
        uint32_t read = 0;
        if (!win32::ReadFile(file_, buffer, uint32_t(size), &read, nullptr)) return -1;
        return int32_t(read);
    }
    int64_t Size() override {
        uint32_t high = 0;
        const uint32_t low = win32::GetFileSize(file_, &high);
        // An all-ones low word counts as failure only when the high word is 0; with a high word of
        // 1 it is simply the low half of a size just under 8 GiB.
        if (low == win32::kInvalidFileSize && high == 0) return -1;
        return int64_t(uint64_t(high) << 32 | low);
    }

private:
    win32::Handle file_;
};

// The side store's key: the file's volume and index, which every open of one file shares.
using FileIdentity = std::tuple<uint32_t, uint32_t, uint32_t>;

// What the store holds for one file: the five time texts in the order of the block vfwAddTimeData
// takes, and the metadata items by key.
struct SideRecord {
    std::array<std::string, 5> times;
    std::map<uint32_t, std::vector<uint8_t>> items;
};

// Guards g_side and is held for the whole of each lookup or change. It is not recursive, so code
// holding it must not call another side-store function.
std::mutex g_sideMutex;
// Records stay after aviClose, so a later open of the same file in this process finds its texts
// and items again.
std::map<FileIdentity, SideRecord> g_side;

// Recursive, so a thread already holding it may enter again; it must then release it as many times
// as it took it.
std::recursive_mutex g_aviMutex;

// Host codes keep the first character most significant; the file's fields keep it lowest.
uint32_t Swapped(uint32_t code) {
    // Reverses the four bytes: 0x11223344 becomes 0x44332211. Applying it twice gives the code
    // back, so one function serves both directions.
    return (code & 0xFF) << 24 | (code & 0xFF00) << 8 | (code >> 8 & 0xFF00) | code >> 24;
}

} // namespace

// One open AVI file. Members are destroyed in reverse order, so the parsed file goes before the
// source it was opened on; keep source declared first.
struct AviHandleRecord {
    std::unique_ptr<HandleSource> source;
    std::unique_ptr<vfw::AviFile> file;
    // Filled once in aviOpen and not resized afterwards, which keeps the pointers handed out by
    // aviGetAVIStream valid until aviClose.
    std::vector<AviStreamRecord> streams;
    // Indexes of the first stream of each kind, -1 when the file has none; the calls that need
    // such a stream test for the negative value before using it as an index.
    int32_t firstVideo = -1;
    int32_t firstAudio = -1;

    // Asks the kernel through the currently bound handle, so it fails when that handle can no
    // longer be queried, and the caller must not use identity then.
    bool Identity(FileIdentity& identity) const {
        win32::ByHandleFileInformation info;
        if (!win32::GetFileInformationByHandle(source->File(), &info)) return false;
        identity = {info.volumeSerialNumber, info.fileIndexHigh, info.fileIndexLow};
        return true;
    }
};

// Borrows the AVI handle and owns the decoder made from its file, so it has to be ended before
// that handle is closed.
struct AviFrameReader {
    AviHandle avi = nullptr;
    std::unique_ptr<vfw::VideoDecoder> decoder;
};

int32_t aviOpen(AviHandle* slot, intptr_t fileRef, int32_t flags) {
    if (slot == nullptr) return kAviBadRequest;
    *slot = nullptr;
    if (flags != 0) return kAviBadRequest;
    auto avi = std::unique_ptr<AviHandleRecord>(new (std::nothrow) AviHandleRecord());
    if (avi == nullptr) return kAviNotOpened;
    avi->source = std::make_unique<HandleSource>(fileRef);
    // On failure the unique_ptr discards the half-built record, and *slot, cleared above, stays
    // null.
    if (vfw::AviFile::Open(*avi->source, avi->file) != vfw::kAviErrOk) return kAviNotOpened;
    for (size_t i = 0; i < avi->file->StreamCount(); ++i) {
        const vfw::AviStreamHeader& header = avi->file->StreamHeader(i);
        const std::vector<uint8_t>& format = avi->file->StreamFormat(i);
        AviStreamRecord record;
        record.type = header.fccType;
        record.handler = header.fccHandler;
        record.scale = header.scale;
        record.rate = header.rate;
        record.start = header.start;
        record.length = header.length;
        record.sampleSize = header.sampleSize;
        record.width = int16_t(header.frameRight - header.frameLeft);
        record.height = int16_t(header.frameBottom - header.frameTop);
        // Points into the format bytes held by avi->file rather than copying them, so the record's
        // format lives exactly as long as the open file. An empty format gives null with length 0.
        record.format = format.empty() ? nullptr : format.data();
        record.formatLength = int32_t(format.size());
        // The test for a negative index lets only the first stream of a kind register: for audio,
        // video, video the result is firstAudio 0 and firstVideo 1.
        if (header.fccType == vfw::kStreamTypeVideo && avi->firstVideo < 0) avi->firstVideo = int32_t(i);
        if (header.fccType == vfw::kStreamTypeAudio && avi->firstAudio < 0) avi->firstAudio = int32_t(i);
        avi->streams.push_back(record);
    }
    *slot = avi.release();
    return 0;
}

int32_t aviSetFileRef(AviHandle avi, intptr_t fileRef) {
    if (avi == nullptr) return kAviBadRequest;
    // The stream records and headers from aviOpen are kept and not read again, so the new handle
    // must refer to the same file.
    avi->source->Rebind(fileRef);
    return 0;
}

void aviClose(AviHandle avi) {
    // Frees the record and all it owns; a null handle is a harmless no-op, and the host's system
    // file stays open.
    delete avi;
}

const vfw::AviMainHeader* aviGetAVIHeader(AviHandle avi) {
    return avi != nullptr ? &avi->file->MainHeader() : nullptr;
}

int32_t aviGetStreamCount(AviHandle avi) {
    return avi != nullptr ? int32_t(avi->streams.size()) : 0;
}

const AviStreamRecord* aviGetAVIStream(AviHandle avi, int32_t index) {
    if (avi == nullptr || index < 0 || size_t(index) >= avi->streams.size()) return nullptr;
    return &avi->streams[size_t(index)];
}

int32_t aviGetFrameInit(AviHandle avi, AviFrameReader** reader) {
    if (reader == nullptr) return kAviBadRequest;
    *reader = nullptr;
    // A file without a video stream is a bad request, distinct from kAviNoDecoder, which means
    // that there is a stream but nothing to decode it.
    if (avi == nullptr || avi->firstVideo < 0) return kAviBadRequest;
    auto made = std::unique_ptr<AviFrameReader>(new (std::nothrow) AviFrameReader());
    if (made == nullptr) return kAviNoDecoder;
    made->avi = avi;
    made->decoder = vfw::VideoDecoder::Create(*avi->file, size_t(avi->firstVideo));
    if (made->decoder == nullptr) return kAviNoDecoder;
    *reader = made.release();
    return 0;
}

int32_t aviGetFrame(AviFrameReader* reader, int32_t frame, uint8_t* format, void* /*destination*/,
                    void** bits, int32_t* freeBits, int32_t /*field*/, const Rect* /*source*/,
                    intptr_t /*global253*/, int32_t /*hostFile*/) {
    if (reader == nullptr || format == nullptr || bits == nullptr || freeBits == nullptr)
        return kAviBadRequest;
    // firstVideo needs no check here, because aviGetFrameInit makes no reader for a file without
    // video.
    if (frame < 0 || frame >= reader->avi->file->SampleCount(size_t(reader->avi->firstVideo)))
        return kAviBadRequest;
    const std::vector<uint8_t>* header = nullptr;
    const std::vector<uint8_t>* pixels = nullptr;
    // The pointers are set only by a successful Frame, so the size test must come second. It keeps
    // a header with its colour table from overrunning the caller's kAviFrameFormatBytes block.
    if (!reader->decoder->Frame(frame, header, pixels) || header->size() > size_t(kAviFrameFormatBytes))
        return kAviNoFrame;
    // The pixels belong to the decoder, so the caller gets its own copy. A fixed block's handle is
    // its address, which lets the caller pass *bits straight to GlobalFree. Allocating before the
    // first write to an output keeps them all untouched on failure.
    void* block = win32::GlobalAlloc(win32::kGmemFixed, pixels->size());
    if (block == nullptr) return kAviNoFrame;
    std::memcpy(block, pixels->data(), pixels->size());
    std::memcpy(format, header->data(), header->size());
    *bits = block;
    *freeBits = 1;
    return 0;
}

int32_t aviGetFrameTerm(AviFrameReader* reader, intptr_t /*global253*/, int32_t /*hostFile*/) {
    // Ends the decoder along with the reader; a null reader is accepted. The AVI handle it
    // borrowed stays open.
    delete reader;
    return 0;
}

void GetAVIMutex() {
    g_aviMutex.lock();
}

void ReleaseAVIMutex() {
    // Must run on the thread that took the lock, once for each GetAVIMutex.
    g_aviMutex.unlock();
}

int32_t aviReadFrame(AviHandle avi, int32_t frame, void* buffer, int32_t* size, int32_t* flags) {
    if (avi == nullptr || size == nullptr || avi->firstVideo < 0) return kAviBadRequest;
    const size_t stream = size_t(avi->firstVideo);
    uint32_t stored = 0;
    bool key = false;
    // Also the range check: a frame for which there is no sample information is answered as a bad
    // request.
    if (!avi->file->SampleInfo(stream, frame, &stored, &key)) return kAviBadRequest;
    if (flags != nullptr) *flags = key ? kAviKeyFrameFlag : 0;
    if (buffer != nullptr) {
        // *size is still the caller's room here, so it is changed only after a successful copy.
        // When the buffer is too small, *flags has already been set but *size keeps its old value.
        if (*size < 0 || uint32_t(*size) < stored) return kAviReadFailed;
        int64_t got = 0;
        // A stored frame of 0 bytes is valid: the read is skipped and the call succeeds with *size
        // 0.
        if (stored > 0 && avi->file->Read(stream, frame, 1, buffer, *size, &got, nullptr) != vfw::kAviErrOk)
            return kAviReadFailed;
    }
    *size = int32_t(stored);
    return 0;
}

int32_t aviFindKeyFrame(AviHandle avi, int32_t* frame) {
    if (avi == nullptr || frame == nullptr || avi->firstVideo < 0) return kAviBadRequest;
    // A negative answer means that no key frame was found; *frame is then left as it was.
    const int64_t key = avi->file->KeyFrameAtOrBefore(size_t(avi->firstVideo), *frame);
    if (key < 0) return kAviBadRequest;
    *frame = int32_t(key);
    return 0;
}

int32_t aviReadData(AviHandle avi, int32_t kind, int32_t first, int32_t count, void* buffer, int32_t* bytes,
                    int32_t reserved1, int32_t reserved2) {
    if (avi == nullptr || buffer == nullptr || bytes == nullptr || reserved1 != 0 || reserved2 != 0 ||
        count < 0)
        return kAviBadRequest;
    // Any kind other than 0 or 1 falls to -1 and is refused together with a kind the file lacks.
    const int32_t stream = kind == 0 ? avi->firstVideo : kind == 1 ? avi->firstAudio : -1;
    if (stream < 0) return kAviBadRequest;
    int64_t got = 0;
    // A negative room is treated as 0. After the read *bytes is overwritten even on failure, with
    // whatever count was reached, while the argument checks above leave it alone.
    const int32_t read =
        avi->file->Read(size_t(stream), first, count, buffer, std::max(*bytes, 0), &got, nullptr);
    *bytes = int32_t(got);
    if (read == vfw::kAviErrNoData) return kAviBadRequest;
    return read == vfw::kAviErrOk ? 0 : kAviReadFailed;
}

int32_t aviReadAudSamples(AviHandle avi, int64_t first, int32_t frames, void* buffer, int32_t capacity,
                          int32_t* bytesRead) {
    // Cleared before the checks, so a refused call also reports 0 bytes instead of a stale count.
    if (bytesRead != nullptr) *bytesRead = 0;
    if (avi == nullptr || buffer == nullptr || avi->firstAudio < 0 || frames < 0 || capacity < 0)
        return kAviBadRequest;
    int64_t got = 0;
    const int32_t read =
        avi->file->Read(size_t(avi->firstAudio), first, frames, buffer, capacity, &got, nullptr);
    if (bytesRead != nullptr) *bytesRead = int32_t(got);
    // Having no data at the asked position is the caller's range error; other failures count as
    // read errors.
    if (read == vfw::kAviErrNoData) return kAviBadRequest;
    return read == vfw::kAviErrOk ? 0 : kAviReadFailed;
}

int32_t aviGetVideoFrameData(AviHandle avi, uint8_t* list, int32_t* listBytes) {
    if (avi == nullptr || listBytes == nullptr || avi->firstVideo < 0) return kAviBadRequest;
    const size_t stream = size_t(avi->firstVideo);
    const int64_t samples = avi->file->SampleCount(stream);
    // Bounds the count so that samples * 8 fits the 32-bit *listBytes: at most 268435455 frames.
    if (samples > 0x7FFFFFFF / 8) return kAviReadFailed;
    const int32_t room = std::max(*listBytes, 0);
    if (list != nullptr) {
        // Writes whole entries only. With room 20 and 5 frames, entries 0 and 1 fill 16 bytes and
        // the third, ending at 24, is left out; *listBytes still returns 40, by which the caller
        // can tell that the list was cut.
        for (int64_t sample = 0; sample < samples && (sample + 1) * 8 <= room; ++sample) {
            uint32_t size = 0;
            bool key = false;
            avi->file->SampleInfo(stream, sample, &size, &key);
            // Each stored frame spans one frame of the stream's rate.
            vfw::PutLe32(list + sample * 8, 1u | (key ? 0x80000000u : 0));
            vfw::PutLe32(list + sample * 8 + 4, size);
        }
    }
    *listBytes = int32_t(samples * 8);
    return 0;
}

bool IsDSCodec(const uint8_t* format) {
    if (format == nullptr) return false;
    // Offset 16 is the compression field of a bitmap header, so format must hold at least 20
    // bytes. The comparison is case-sensitive: only the spellings listed match.
    const uint32_t compression = vfw::Le32(format + 16);
    for (const uint32_t dv :
         {vfw::Fcc('d', 'v', 's', 'd'), vfw::Fcc('D', 'V', 'S', 'D'), vfw::Fcc('d', 'v', 'h', 'd'),
          vfw::Fcc('d', 'v', 's', 'l'), vfw::Fcc('d', 'v', '2', '5'), vfw::Fcc('d', 'v', '5', '0'),
          vfw::Fcc('c', 'd', 'v', 'c'), vfw::Fcc('C', 'D', 'V', 'C')})
        if (compression == dv) return true;
    return false;
}

int16_t HaveCodec(const uint8_t* format) {
    if (format == nullptr) return 0;
    // Copies exactly the 40-byte bitmap header, so the caller must supply that much; a colour
    // table behind it is not passed on.
    return vfw::HaveDecoder(std::vector<uint8_t>(format, format + 40)) ? 1 : 0;
}

uint32_t BiType2FccType(uint32_t compression) {
    if (compression == 0) return FourCC('D', 'I', 'B', ' ');
    // Compressions 1 and 2, the 8-bit and 4-bit run-length forms, share one host code, so
    // FccType2BiType turns a 2 back into 1.
    if (compression == 1 || compression == 2) return FourCC('R', 'L', 'E', ' ');
    // For example, the field with the characters 'cvid' is 0x64697663 and becomes the host code
    // 0x63766964.
    return Swapped(compression);
}

uint32_t FccType2BiType(uint32_t code) {
    if (code == FourCC('D', 'I', 'B', ' ')) return 0;
    if (code == FourCC('R', 'L', 'E', ' ')) return 1;
    // One-way: both DV codes are written as 'dvsd', which BiType2FccType turns into the host code
    // 'dvsd', not back into either of these.
    if (code == FourCC('d', 's', 'v', 'n') || code == FourCC('d', 's', 'v', 'p'))
        return vfw::Fcc('d', 'v', 's', 'd');
    return Swapped(code);
}

namespace {

// A codec list in host memory: count, then per entry its code, 60-byte name, rate count and rates.
struct ListedCodec {
    uint32_t code = 0;
    std::string name;
    std::vector<uint32_t> rates;
};
// Packs the entries into one MqNewPtr block that passes to the caller. Each takes 196 bytes, so
// two codecs need 4 + 2 * 196 = 396. An empty list and a failed allocation both give null.
void* CodecList(const std::vector<ListedCodec>& codecs) {
    if (codecs.empty()) return nullptr;
    auto* list = static_cast<uint8_t*>(MqNewPtr(int32_t(4 + codecs.size() * kAcmCodecEntryBytes)));
    if (list == nullptr) return nullptr;
    vfw::PutLe32(list, uint32_t(codecs.size()));
    for (size_t i = 0; i < codecs.size(); ++i) {
        uint8_t* entry = list + 4 + i * kAcmCodecEntryBytes;
        // Clearing first leaves the unused rates and the bytes behind the name at 0.
        std::memset(entry, 0, kAcmCodecEntryBytes);
        vfw::PutLe32(entry, codecs[i].code);
        // The name is cut to 59 characters so that its terminator fits the 60-byte field.
        std::snprintf(reinterpret_cast<char*>(entry + 4), 60, "%s", codecs[i].name.c_str());
        // Rates beyond 32 are dropped; the 32nd ends at 68 + 32 * 4 = 196, exactly the end of the
        // entry.
        const size_t count = std::min<size_t>(codecs[i].rates.size(), 32);
        vfw::PutLe32(entry + 64, uint32_t(count));
        for (size_t n = 0; n < count; ++n) vfw::PutLe32(entry + 68 + 4 * n, codecs[i].rates[n]);
    }
    return list;
}

} // namespace

namespace {

// The compressor list's entries: 123 bytes, little-endian fields at the offsets the exporters read.
constexpr size_t kVideoEntryBytes = 123;
// Leaves 123 - 83 = 40 bytes for the name: 39 characters and the terminator.
constexpr size_t kVideoEntryName = 83;

// One built-in entry of a module's 'CDEC' 1000: a 16-bit kind, the code and handler, the depth flags
// and capability flags, a 16-bit default quality and a 16-bit value, then width, height, rate and scale
// (32-bit each, little-endian), then the zero-terminated name. The list opens with a 16-bit count.
constexpr size_t kBuiltInFixedBytes = 38;

// Walks the variable-length resource records and spreads each into a fixed 123-byte entry. A
// missing module or resource gives an empty list, and a truncated resource gives the entries
// before the break.
std::vector<std::array<uint8_t, kVideoEntryBytes>> BuiltInCompressors() {
    std::vector<std::array<uint8_t, kVideoEntryBytes>> entries;
    void* module = ResFileModule(CurResFile());
    if (module == nullptr) return entries;
    const win32::HRSRC found = win32::FindResourceA(module, win32::MakeIntResourceA(1000), "CDEC");
    if (found == nullptr) return entries;
    const auto* at = static_cast<const uint8_t*>(win32::LoadResource(module, found));
    const uint8_t* end = at + win32::SizeofResource(module, found);
    if (end - at < 2) return entries;
    const uint32_t count = vfw::Le16(at);
    at += 2;
    // The count is only an upper limit: a record also needs its 38 fixed bytes and at least one
    // for the name's terminator.
    for (uint32_t n = 0; n < count && end - at >= ptrdiff_t(kBuiltInFixedBytes) + 1; ++n) {
        std::array<uint8_t, kVideoEntryBytes> entry{};
        std::memcpy(entry.data(), at, 2);            // kind
        std::memcpy(entry.data() + 2, at + 2, 16);   // code, handler, depths, flags
        // From here source and entry offsets differ by 4: the entry has a compressor handle at 18
        // that the resource does not store, and it stays 0.
        std::memcpy(entry.data() + 22, at + 18, 4);  // default quality, 16-bit value
        std::memcpy(entry.data() + 26, at + 22, 16); // width, height, rate, scale
        const auto* name = reinterpret_cast<const char*>(at + kBuiltInFixedBytes);
        const size_t length = strnlen(name, size_t(end - at) - kBuiltInFixedBytes);
        if (kBuiltInFixedBytes + length >= size_t(end - at)) break; // the name's terminator is missing
        std::memcpy(entry.data() + kVideoEntryName, name,
                    std::min(length, kVideoEntryBytes - kVideoEntryName - 1));
        entries.push_back(entry);
        // Steps by the name's full length even if the entry holds a shortened copy: a 3-character
        // name advances 38 + 3 + 1 = 42 bytes. Using the cut length would misalign the records
        // that follow.
        at += kBuiltInFixedBytes + length + 1;
    }
    return entries;
}

} // namespace

void** GetAVICodecs() {
    std::vector<std::array<uint8_t, kVideoEntryBytes>> entries = BuiltInCompressors();
    // Then every installed compressor, offered at 24 and 32 bits, without a default quality.
    vfw::CompressorListing listing;
    // Numbers the compressors from 0 until ICInfo finds no more. Fields not set below stay 0,
    // among them the kind, the separate handler at 6 and the sizes.
    for (uint32_t n = 0; vfw::ICInfo(vfw::kIcTypeVideo, n, &listing); ++n) {
        std::array<uint8_t, kVideoEntryBytes> entry{};
        // The listing has the first character lowest, while the entry keeps a host code, hence the
        // swap.
        vfw::PutLe32(entry.data() + 2, Swapped(listing.handler));
        vfw::PutLe32(entry.data() + 10, 4 | 8);
        vfw::PutLe16(entry.data() + 22, 0xFFFF);
        std::snprintf(reinterpret_cast<char*>(entry.data() + kVideoEntryName),
                      kVideoEntryBytes - kVideoEntryName, "%s", listing.description);
        entries.push_back(entry);
    }
    if (entries.empty()) return nullptr;
    MqHandle list = MqNewHandle(int32_t(entries.size() * kVideoEntryBytes));
    if (list == nullptr) return nullptr;
    // *list is the handle's data block; the entries lie in it back to back without a count, so the
    // number of entries follows from the block's size divided by 123.
    for (size_t n = 0; n < entries.size(); ++n)
        std::memcpy(static_cast<uint8_t*>(*list) + n * kVideoEntryBytes, entries[n].data(), kVideoEntryBytes);
    return list;
}

void* GetACMCodecs() {
    std::vector<ListedCodec> codecs;
    for (const vfw::InstalledCodec& codec : vfw::InstalledAcmDecoders())
        codecs.push_back({codec.code, codec.name, vfw::AcmFormatRates(uint16_t(codec.code))});
    return CodecList(codecs);
}

int32_t GetIVIData(vfw::CompressorInstance* compressor, void* data, int32_t size) {
    if (compressor == nullptr || size < 0) return 0;
    // With null data the room is sent as 0 and the full size comes back, so a caller can ask,
    // allocate and then fetch.
    const intptr_t answer = vfw::ICSendMessage(compressor, kIcmIviGetData, reinterpret_cast<intptr_t>(data),
                                               data != nullptr ? size : 0);
    // A compressor without the message keeps no extra settings.
    if (answer < 0 || answer > INT32_MAX) return 0;
    // The count is held to the room given: an answer of 300 with room 256 returns 256, but with
    // null data 300.
    return data != nullptr ? int32_t(std::min<intptr_t>(answer, size)) : int32_t(answer);
}

int32_t SetIVIData(vfw::CompressorInstance* compressor, const void* data, int32_t size) {
    if (compressor == nullptr || data == nullptr || size < 0) return -1;
    // Every answer other than kIcErrOk becomes -1, including that of a compressor which does not
    // know the message.
    return vfw::ICSendMessage(compressor, kIcmIviSetData, reinterpret_cast<intptr_t>(data), size) ==
                   vfw::kIcErrOk
               ? 0
               : -1;
}

void RegisterDSFilters() {
    dshow::RegisterSystemClasses();
}

int32_t vfwGetTimeCode(AviHandle avi, char (*texts)[256]) {
    FileIdentity identity;
    // The identity is taken before the lock, so the mutex is not held during the kernel query.
    // texts must have five rows of 256 bytes.
    if (avi == nullptr || texts == nullptr || !avi->Identity(identity)) return kAviBadRequest;
    std::lock_guard guard(g_sideMutex);
    const auto found = g_side.find(identity);
    for (size_t i = 0; i < 5; ++i) {
        // A file without a record yields five empty strings and success, and the lookup adds
        // nothing to the store.
        const std::string text = found != g_side.end() ? found->second.times[i] : std::string();
        std::snprintf(texts[i], 256, "%s", text.c_str());
    }
    return 0;
}

int32_t vfwAddTimeData(AviHandle avi, const uint8_t* block) {
    FileIdentity identity;
    if (avi == nullptr || block == nullptr || !avi->Identity(identity)) return kAviBadRequest;
    // Each offset is the sum of the sizes before it, 0 + 18 + 18 + 40 + 40 = 116 for the last
    // field; with its 256 bytes the block ends at 372. Change the two tables together.
    constexpr size_t kOffsets[5] = {0, 18, 36, 76, 116};
    constexpr size_t kSizes[5] = {18, 18, 40, 40, 256};
    std::lock_guard guard(g_sideMutex);
    // Creates the record on first use. All five texts are replaced, so an empty field erases the
    // earlier text, while the metadata items stay.
    SideRecord& record = g_side[identity];
    for (size_t i = 0; i < 5; ++i) {
        const char* field = reinterpret_cast<const char*>(block + kOffsets[i]);
        // A field may fill its whole width without a terminator; the bounded length keeps the read
        // from running into the next field.
        record.times[i].assign(field, strnlen(field, kSizes[i]));
    }
    return 0;
}

int32_t vfwGetMetaData(AviHandle avi, uint32_t key, void* data, int32_t* size) {
    FileIdentity identity;
    if (avi == nullptr || size == nullptr || !avi->Identity(identity)) return kImportLibraryError;
    std::lock_guard guard(g_sideMutex);
    const auto record = g_side.find(identity);
    if (record == g_side.end()) return kImportNotAvailable;
    const auto item = record->second.items.find(key);
    if (item == record->second.items.end()) return kImportNotAvailable;
    // The room must be saved before *size is overwritten with the item's size. An item of 100
    // bytes with room 64 returns kImportBufferTooSmall and *size 100, so the caller can retry with
    // enough space.
    const int32_t room = *size;
    *size = int32_t(item->second.size());
    if (data == nullptr) return 0;
    if (room < *size) return kImportBufferTooSmall;
    std::copy(item->second.begin(), item->second.end(), static_cast<uint8_t*>(data));
    return 0;
}

int32_t vfwSetMetaData(AviHandle avi, uint32_t key, const void* data, int32_t size) {
    FileIdentity identity;
    if (avi == nullptr || (data == nullptr && size > 0) || size < 0 || !avi->Identity(identity))
        return kImportLibraryError;
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::lock_guard guard(g_sideMutex);
    // Replaces any earlier item under the key. Size 0, even with null data, stores an empty item,
    // which vfwGetMetaData reports as present with size 0 instead of kImportNotAvailable.
    g_side[identity].items[key].assign(bytes, bytes + size);
    return 0;
}

} // namespace host
