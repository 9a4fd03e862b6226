// Lunsk's selectors: the variants it writes, the compressor and audio-format lists it keeps in the
// host's class data, and the compile, which pulls frames and audio through the host's compiler suites.
#include "media/exporters/lunsk/LunskEntry.h"

#include "base/ByteOrder.h"
#include "media/exporters/CompileSelectors.h"
#include "media/exporters/VfwCompileJob.h"
#include "media/exporters/VfwCompileSettings.h"
#include "media/support/HostServices.h"
#include "outside/host/Hadrel.h"
#include "outside/host/HostRecords.h"
#include "outside/host/Ivrane.h"
#include "outside/vfw/Compressors.h"
#include "outside/win32/files/Files.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace lunsk {

namespace {

using byteorder::GetLE32;
using byteorder::PutLE32;

// The lists the media-utility library makes, kept for the host's lifetime and shared with the
// importers: the video compressors (a handle of 123-byte entries) and the compression manager's
// formats (a 32-bit count, then per format its tag, 60-byte name, rate count and 32 rates).
constexpr uint32_t kVideoListKey = host::LowFirstCode('v', 'c', 'd', 'l');
// Unlike the video list's handle, this key holds a plain pointer block: AudioFormats measures it
// with MqGetPtrSize.
constexpr uint32_t kAudioListKey = host::LowFirstCode('a', 'c', 'd', 'l');
constexpr size_t kAudioEntryBytes = host::kAcmCodecEntryBytes;
// A length, not an offset: the name starts at 4, after the tag, and its 60 bytes end at 64, where
// the rate count lies.
constexpr size_t kAudioEntryName = 60;
constexpr size_t kAudioEntryRateCount = 64;
// The rates follow the 4-byte count at 64. They are 32-bit values, so rate r is at 68 + 4 * r.
constexpr size_t kAudioEntryRates = 68;
// Indeo 4.1 keeps extra settings beside its state, in a second length-prefixed block.
constexpr uint32_t kIndeo41 = exporters::HostCode('I', 'V', '4', '1');
// The string list of the DV variant's display name.
constexpr int16_t kNameList = 100;
// The compile record's compressor state block (the host's byte offset).
constexpr size_t kStateField = 44;
// The compile record's palette for 8-bit output (the host's byte offset): a host block of R, G, B, 0
// entries, or 0.
constexpr size_t kPaletteField = 49;

// The module's resources made current for a call, and the previous ones made current again after it.
class OwnResources : public media::ResourcesCurrent {
public:
    // The change lasts as long as the object, so callers keep one in scope around just the calls
    // that read this module's resources.
    OwnResources() : ResourcesCurrent(OwnResFile()) {}
};

// The kept list itself, not a copy. A missing handle and one that points at nothing both come back
// as null, so callers need a single test.
host::MqHandle VideoListHandle(const media::HostServices& services) {
    auto handle = static_cast<host::MqHandle>(services.GetClassData(kVideoListKey));
    return handle != nullptr && *handle != nullptr ? handle : nullptr;
}

// Copies the kept list's bytes, so writing to the answer does not change the list. Without a list
// the answer is empty.
std::vector<uint8_t> VideoList(const media::HostServices& services) {
    const host::MqHandle handle = VideoListHandle(services);
    if (handle == nullptr) return {};
    const auto* bytes = static_cast<const uint8_t*>(*handle);
    return std::vector<uint8_t>(bytes, bytes + host::MqGetHandleSize(handle));
}

// Makes the two lists once, the video list with this module's built-in entries and in the order the
// exporter shows it.
void EnsureLists(const media::HostServices& services) {
    // A list already kept is left as it is, so a repeated start-up neither enumerates again nor
    // replaces a handle that others may hold.
    if (services.GetClassData(kVideoListKey) == nullptr) {
        const OwnResources own;
        if (host::MqHandle list = host::GetAVICodecs()) {
            const auto* bytes = static_cast<const uint8_t*>(*list);
            std::vector<uint8_t> sorted(bytes, bytes + host::MqGetHandleSize(list));
            // The bytes were copied just before. From here the vector is the only copy, and the
            // pointer into the handle must not be used again.
            host::MqDisposeHandle(list);
            exporters::SortCompressorList(sorted);
            // The kept list grows by each entry in its order.
            host::MqHandle kept = host::MqNewHandle(0);
            // Turns false at the first failed allocation or insertion and ends the loop, so a
            // partly filled list is never kept.
            bool whole = kept != nullptr;
            // Each entry goes in at the handle's present size, which is its end. With three
            // 123-byte entries the offsets are 0, 123 and 246.
            for (size_t at = 0; whole && at < sorted.size(); at += exporters::kCompressorEntryBytes)
                whole = host::InsertHandItem(kept, host::MqGetHandleSize(kept), sorted.data() + at,
                                             int32_t(exporters::kCompressorEntryBytes));
            // A whole list passes to the class data and is not disposed of here. A partial one is
            // disposed of and the key stays unset, so a later start-up can try again.
            if (whole)
                services.SetClassData(kVideoListKey, kept);
            else if (kept != nullptr)
                host::MqDisposeHandle(kept);
        }
    }
    // Stored just as the library answers it. AudioFormats treats a null list as having no formats.
    if (services.GetClassData(kAudioListKey) == nullptr)
        services.SetClassData(kAudioListKey, host::GetACMCodecs());
}

// Turns the packed list into format objects, parsing it anew on each call. A list that is missing
// or too short for its count gives no formats.
std::vector<exporters::AcmFormat> AudioFormats(const media::HostServices& services) {
    std::vector<exporters::AcmFormat> formats;
    const auto* list = static_cast<const uint8_t*>(services.GetClassData(kAudioListKey));
    if (list == nullptr) return formats;
    const size_t size = size_t(host::MqGetPtrSize(list));
    if (size < 4) return formats;
    const uint32_t count = GetLE32(list);
    // Both the stated count and the block's size bound the walk. With 196-byte entries (4 + 60 + 4
    // + 32 * 4), a 400-byte block yields two, ending at 396, even if the count says three.
    for (size_t n = 0; n < count && 4 + (n + 1) * kAudioEntryBytes <= size; ++n) {
        const uint8_t* entry = list + 4 + n * kAudioEntryBytes;
        const auto* name = reinterpret_cast<const char*>(entry + 4);
        // The name need not end in a zero: one that fills its field is cut at 60 bytes, before the
        // rate count.
        exporters::AcmFormat format{GetLE32(entry), std::string(name, strnlen(name, kAudioEntryName)), {}};
        // An entry has room for 32 rates, so a count of 40 still reads 32 and does not run into
        // the next entry.
        const uint32_t rates = std::min<uint32_t>(GetLE32(entry + kAudioEntryRateCount), 32);
        for (uint32_t r = 0; r < rates; ++r)
            format.rates.push_back(double(GetLE32(entry + kAudioEntryRates + 4 * r)));
        formats.push_back(std::move(format));
    }
    return formats;
}

// Makes the lists that the indexed selectors read later, then describes the exporter in the
// record.
int32_t Startup(const media::HostServices& services, uint8_t* record) {
    if (record == nullptr) return exporters::kCompileFailed;
    // A nonzero value here skips the making of the lists; the description is still filled in.
    if (GetLE32(record + 300) == 0) EnsureLists(services);
    // Room for the longest counted string: one length byte and 255 characters.
    uint8_t text[256];
    {
        // The inner block ends the object's life, so the previous resources are current again
        // before the record is filled.
        const OwnResources own;
        host::GetIndString(text, kNameList, 1);
    }
    // The first byte is the length and the characters follow it, with no need of a closing zero:
    // the bytes 2, 'D', 'V' give "DV".
    return exporters::DescribeExporter(record, std::string(reinterpret_cast<const char*>(text + 1), text[0]));
}

// Forgets the compressor handles cached in the list's entries.
int32_t Shutdown(const media::HostServices& services) {
    // Works on the kept list in place, because clearing a copy from VideoList would leave the
    // cached values in the list that outlives this call.
    if (const host::MqHandle handle = VideoListHandle(services)) {
        auto* bytes = static_cast<uint8_t*>(*handle);
        const size_t size = size_t(host::MqGetHandleSize(handle));
        // Only whole entries are touched; bytes after the last whole one are left alone.
        for (size_t at = 0; at + exporters::kCompressorEntryBytes <= size;
             at += exporters::kCompressorEntryBytes)
            PutLE32(bytes + at + exporters::kCompressorEntryHandle, 0);
    }
    return exporters::kCompileDone;
}

// Answers the memory functions only when all four used here are present, so callers test one
// pointer and then call any of them. Null means doing without host memory: no kept state is read
// and none is stored.
const host::MemoryFunctions* Memory(const host::HostStandardParams* parms) {
    const host::MemoryFunctions* memory =
        parms != nullptr && parms->callbacks != nullptr ? parms->callbacks->memory : nullptr;
    return memory != nullptr && memory->newBlock != nullptr && memory->address != nullptr &&
                   memory->size != nullptr && memory->dispose != nullptr
               ? memory
               : nullptr;
}

// Combines the parsed list with a way to put the rate entries in host memory, and leaves the
// choice by index to DescribeAudioFormat.
int32_t AudioFormat(const host::HostStandardParams* parms, const media::HostServices& services,
                    uint8_t* record, int32_t index) {
    if (record == nullptr) return exporters::kCompileFailed;
    const host::MemoryFunctions* memory = Memory(parms);
    // Called back with the rate entries as bytes. Reference 0 means that no block was made, as
    // when the host has no memory functions.
    const exporters::StoreRateList store = [memory](const std::vector<uint8_t>& entries) -> uint32_t {
        if (memory == nullptr) return 0;
        const uint32_t reference = memory->newBlock(int32_t(entries.size()));
        if (void* bytes = reference != 0 ? memory->address(reference) : nullptr)
            std::memcpy(bytes, entries.data(), entries.size());
        // The block outlives this call: its reference is handed on and nothing here disposes of
        // it.
        return reference;
    };
    return exporters::DescribeAudioFormat(AudioFormats(services), index, record, store);
}

// Block `which` (0 the state, 1 Indeo 4.1's extra settings after it) of the compressor state kept in
// a host block of length-prefixed blocks; empty without one or for a block whose length claims more
// than it holds.
std::vector<uint8_t> KeptState(const host::MemoryFunctions* memory, uint32_t reference, int32_t which = 0) {
    // Reference 0 is how a record says that it keeps no state.
    if (memory == nullptr || reference == 0) return {};
    const auto* block = static_cast<const uint8_t*>(memory->address(reference));
    const int32_t size = memory->size(reference);
    if (block == nullptr || size < 0) return {};
    uint32_t at = 0;
    for (int32_t n = 0;; ++n) {
        // The order of the tests matters: the first guarantees 4 bytes left, so the subtraction of
        // 4 in the second cannot wrap. In a 24-byte block with lengths 10 and 6, the second block
        // starts at 14 with 10 bytes left, and 6 just fits.
        if (uint32_t(size) - at < 4 || GetLE32(block + at) > uint32_t(size) - at - 4) return {};
        const uint32_t length = GetLE32(block + at);
        if (n == which) return std::vector<uint8_t>(block + at + 4, block + at + 4 + length);
        // Moves past the length and its bytes. The tests above keep this within the size, and each
        // step is at least 4, so the loop ends.
        at += 4 + length;
    }
}

// A host code (first character most significant) as the compressor's handler code.
uint32_t Handler(uint32_t code) {
    // Reverses the four bytes: 'IV41' as 0x49563431 becomes 0x31345649.
    return (code >> 24) | ((code >> 8) & 0xFF00) | ((code << 8) & 0xFF0000) | (code << 24);
}

// Runs the compressor's own settings dialog over the kept state; a confirmed dialog replaces the state
// block (a 32-bit length, then the state) in host memory. The answer is 0 also when the compressor
// cannot be opened: nothing is changed then.
int32_t CodecSettings(const host::HostStandardParams* parms, uint8_t* record) {
    if (record == nullptr) return exporters::kCompileFailed;
    const host::MemoryFunctions* memory = Memory(parms);
    // The record starts with the compressor's code, which is turned round for the open call. Each
    // path after a successful open runs on to the ICClose below.
    const vfw::HIC compressor =
        vfw::ICOpen(vfw::kIcTypeVideo, Handler(GetLE32(record)), vfw::kIcModeCompress);
    if (compressor == nullptr) return exporters::kCompileDone;
    // The reference of the state block in the record; it stays valid until a new block has been
    // filled.
    const uint32_t kept = GetLE32(record + 4);
    // Compared in the host's order, before any reversal, as kIndeo41 is in that order too.
    const bool indeo = GetLE32(record) == kIndeo41;
    const std::vector<uint8_t> state = KeptState(memory, kept);
    // The kept state goes in before the dialog opens, so the user sees the earlier choices.
    // Without one the compressor shows its own.
    if (!state.empty())
        vfw::ICSendMessage(compressor, vfw::kIcmSetState, intptr_t(state.data()), intptr_t(state.size()));
    // The extra settings are the second block, so the walk in KeptState has to pass the state
    // first.
    if (indeo) {
        const std::vector<uint8_t> extra = KeptState(memory, kept, 1);
        if (!extra.empty()) host::SetIVIData(compressor, extra.data(), int32_t(extra.size()));
    }
    const auto owner = reinterpret_cast<intptr_t>(media::hostlib::GetMainWnd());
    // Any other answer, such as a cancelled dialog, leaves the record and its block as they were.
    // So does a host without memory functions, as the new state could not be kept.
    if (vfw::ICSendMessage(compressor, vfw::kIcmConfigure, owner, 0) == vfw::kIcErrOk && memory != nullptr) {
        // With no buffer given, the message answers the size of the state; the same message below
        // fetches it.
        const intptr_t size = vfw::ICSendMessage(compressor, vfw::kIcmGetState, 0, 0);
        const int32_t extra = indeo ? host::GetIVIData(compressor, nullptr, 0) : 0;
        // Summed in 64 bits so that it cannot wrap before the limit is tested. A state of 100
        // bytes with 40 extra needs 4 + 100 + 4 + 40 = 148. An empty state still makes a 4-byte
        // block, which KeptState reads back as empty.
        const int64_t whole = 4 + int64_t(size) + (indeo ? 4 + int64_t(extra) : 0);
        if (size >= 0 && whole <= INT32_MAX) {
            const uint32_t made = memory->newBlock(int32_t(whole));
            if (auto* block = made != 0 ? static_cast<uint8_t*>(memory->address(made)) : nullptr) {
                PutLE32(block, uint32_t(size));
                if (size > 0) vfw::ICSendMessage(compressor, vfw::kIcmGetState, intptr_t(block + 4), size);
                if (indeo) {
                    // Right behind the state, where KeptState looks for block 1.
                    uint8_t* second = block + 4 + size;
                    PutLE32(second, uint32_t(extra));
                    if (extra > 0) host::GetIVIData(compressor, second + 4, extra);
                }
                // The old block goes only once the new one is filled, so a failed allocation
                // leaves the record with a usable reference.
                if (kept != 0) memory->dispose(kept);
                PutLE32(record + 4, made);
            }
        }
    }
    vfw::ICClose(compressor);
    return exporters::kCompileDone;
}

// The frames and audio of the compile record's sequence, through the host's suites, with the
// host's progress display told of each frame.
class SuiteSource final : public exporters::VfwCompileSource {
public:
    // Settings and suites are held by reference and must outlive the source. In Compile they do:
    // the job is a local declared before it.
    SuiteSource(const exporters::VfwCompileSettings& settings, const host::RenderSuite& render,
                const host::AudioSuite& audio, const host::HostCallbackTable* callbacks)
        : s_(settings), render_(render), audio_(audio), callbacks_(callbacks) {}

    // Both of the host's stop answers become kSourceStop; any other answer goes on. Without a
    // progress function the compile runs on unreported.
    int32_t Progress(int32_t frame) override {
        if (callbacks_ == nullptr || callbacks_->progress == nullptr ||
            callbacks_->progress->progress == nullptr)
            return 0;
        const int32_t answer = callbacks_->progress->progress(frame, s_.sequenceId);
        return answer == kSourceStop || answer == kSourceWriteStop ? kSourceStop : 0;
    }
    int32_t Frame(int32_t frame, const uint8_t** pixels, int32_t* rowBytes, int32_t* repeats) override {
        const uint32_t formats[] = {host::kPixelFormatBgra};
        host::FrameInfo info{};
        // Only one pixel format is offered. The repeat count is written straight through the
        // caller's pointer.
        if (int32_t answer = render_.getFrame(frame, formats, 1, &info, repeats, s_.sequenceId))
            return Answer(answer);
        // A frame of another size or format would be read past its end.
        if (info.pixels == nullptr || info.width != s_.width || info.height != s_.height ||
            info.pixelFormat != host::kPixelFormatBgra)
            return host::kSuiteErrGeneric;
        *pixels = info.pixels;
        *rowBytes = info.rowBytes;
        // The pixels are not copied: the caller gets the pointer the suite gave.
        return 0;
    }
    int32_t Audio(float** channels, int32_t sampleFrames) override {
        // Layout 3 stands for six channels; for other layouts the value is the count itself, so 2
        // gives 2.
        const int32_t count = s_.channelLayout == 3 ? 6 : s_.channelLayout;
        return Answer(audio_.getAudio(channels, count, sampleFrames, s_.sequenceId));
    }

    // The palette block the record names: its entries, whole ones only.
    void SetRecordPalette(const host::MemoryFunctions* memory, uint32_t reference) {
        if (memory == nullptr || reference == 0) return;
        const auto* block = static_cast<const uint8_t*>(memory->address(reference));
        const int32_t size = memory->size(reference);
        // Rounds down to whole 4-byte entries: 1022 bytes give 1020, or 255 entries. Fewer than 4
        // leave the palette empty.
        if (block != nullptr && size >= 4) recordPalette_.assign(block, block + (size / 4) * 4);
    }
    std::vector<uint8_t> RecordPalette() override { return recordPalette_; }
    // Answers 0 when the palette services are incomplete. The three functions that take a builder
    // call Palette() untested, so they need a nonzero builder from here.
    uint32_t NewPaletteBuilder() override { return Palette() != nullptr ? Palette()->newBuilder() : 0; }
    int32_t AddToPalette(uint32_t builder, const uint8_t* pixels, int32_t rowBytes) override {
        return Palette()->addPicture(builder, pixels, rowBytes, s_.width, s_.height);
    }
    // Expects an empty entries vector, since success is judged by whether it was filled. The
    // answer is 0 for a palette and 1 for none.
    int32_t MakePalette(uint32_t builder, std::vector<uint8_t>* entries, uint8_t* lookup) override {
        constexpr int32_t kColours = 256;
        const uint32_t palette = Palette()->makePalette(builder, lookup, kColours);
        const host::MemoryFunctions* memory = callbacks_->memory;
        const auto* bytes = palette != 0 && memory != nullptr
                                ? static_cast<const uint8_t*>(memory->address(palette))
                                : nullptr;
        if (bytes != nullptr && memory->size(palette) >= kColours * 4)
            entries->assign(bytes, bytes + kColours * 4);
        // Disposed of after the copy, and also when the block was too small to be used.
        if (palette != 0) Palette()->disposePalette(palette);
        return entries->empty() ? 1 : 0;
    }
    void DisposePaletteBuilder(uint32_t builder) override { Palette()->disposeBuilder(builder); }
    void PalettePassDone() override {
        if (callbacks_ != nullptr && callbacks_->progress != nullptr &&
            callbacks_->progress->start != nullptr)
            callbacks_->progress->start(0);
    }
    void MapTo8(const uint8_t* pixels, int32_t rowBytes, uint8_t* out, int32_t outRowBytes, int32_t width,
                int32_t height, const uint8_t* lookup) override {
        // Without the host's services the base class does the mapping, so 8-bit output still works
        // with a palette from the record.
        if (Palette() == nullptr)
            VfwCompileSource::MapTo8(pixels, rowBytes, out, outRowBytes, width, height, lookup);
        else
            Palette()->map32To8(pixels, rowBytes, out, outRowBytes, width, height, lookup);
    }

    bool StoredFrame(int32_t frame, host::SourceFrameInfo* info) override {
        // Both functions are tested although only one is called here, because a true answer leads
        // to StoredBytes, which calls the other untested.
        return render_.getSourceInfo != nullptr && render_.getStoredFrame != nullptr &&
               render_.getSourceInfo(frame, info, s_.sequenceId) == host::kSuiteErrNone &&
               info->kind == host::kSourceFrameStored;
    }
    int32_t StoredBytes(int32_t frame, const uint8_t** bytes, uint32_t* size) override {
        int32_t stored = 0;
        if (int32_t answer = Answer(render_.getStoredFrame(frame, bytes, &stored, s_.sequenceId)))
            return answer;
        // Tested before the cast, which would turn -1 into 4294967295.
        if (stored < 0) return host::kSuiteErrGeneric;
        *size = uint32_t(stored);
        return 0;
    }

    // Frames rendered ahead through the suite, when the host offers it.
    bool QueuesFrames() const override {
        // The three functions below call these untested, so they may be used only when this
        // answers true.
        return render_.queueFrame != nullptr && render_.setFrameReady != nullptr &&
               render_.releaseFrame != nullptr;
    }
    void SetFrameReady(exporters::FrameReady ready) override {
        // Stored before the host is told, so that a frame reported at once finds its receiver. An
        // empty function takes the registration back.
        ready_ = std::move(ready);
        // The host gets this object's address as context, so the source must stay in place while
        // the function is registered.
        render_.setFrameReady(ready_ ? &FrameReady : nullptr, this, s_.sequenceId);
    }
    // The answer tells only whether the request was taken; the picture comes later through
    // FrameReady.
    int32_t QueueFrame(int32_t frame) override {
        const uint32_t formats[] = {host::kPixelFormatBgra};
        return Answer(render_.queueFrame(frame, formats, 1, s_.sequenceId));
    }
    void ReleaseFrame(const exporters::QueuedFrame& frame) override {
        host::FrameInfo info{};
        // FrameReady put the pixel pointer in the token. Size and format can come from the job, as
        // frames that differ from it were not passed on as good.
        info.pixels = reinterpret_cast<uint8_t*>(frame.token);
        info.rowBytes = frame.rowBytes;
        info.width = s_.width;
        info.height = s_.height;
        info.pixelFormat = host::kPixelFormatBgra;
        render_.releaseFrame(&info, s_.sequenceId);
    }

private:
    // The host's palette services, when it offers all of them.
    const host::PaletteFunctions* Palette() const {
        // All six functions or none, so no call site has to test a single one.
        const host::PaletteFunctions* palette = callbacks_ != nullptr ? callbacks_->palette : nullptr;
        return palette != nullptr && palette->newBuilder != nullptr && palette->disposeBuilder != nullptr &&
                       palette->addPicture != nullptr && palette->makePalette != nullptr &&
                       palette->disposePalette != nullptr && palette->map32To8 != nullptr
                   ? palette
                   : nullptr;
    }

    // The host's frame-ready function: the rendered frame (one of another size or format given back
    // and failed) to the job's.
    static void FrameReady(void* context, int32_t frame, const host::FrameInfo* info, int32_t repeats,
                           int32_t result) {
        // The context is the pointer that SetFrameReady registered.
        auto& self = *static_cast<SuiteSource*>(context);
        exporters::QueuedFrame queued;
        queued.frame = frame;
        queued.answer = Answer(result);
        if (queued.answer == 0 && info != nullptr) {
            queued.pixels = info->pixels;
            queued.rowBytes = info->rowBytes;
            queued.repeats = repeats;
            queued.token = reinterpret_cast<uintptr_t>(info->pixels);
            if (info->pixels == nullptr || info->width != self.s_.width || info->height != self.s_.height ||
                info->pixelFormat != host::kPixelFormatBgra) {
                // Given back here because the job is told of a failure, not of a frame to use.
                // Without pixels there is nothing to give back.
                if (info->pixels != nullptr) self.render_.releaseFrame(info, self.s_.sequenceId);
                queued.answer = host::kSuiteErrGeneric;
            }
        } else if (queued.answer == 0) {
            // A success that brings no frame record counts as a failure.
            queued.answer = host::kSuiteErrGeneric;
        }
        // Reached for failed frames as well, so the job hears the outcome of each frame the host
        // reports.
        if (self.ready_) self.ready_(queued);
    }

    // Sorts suite errors into two kinds: those that translate to an abort become a stop, and all
    // others one general error. This keeps a cancelled compile apart from a failed one.
    static int32_t Answer(int32_t suiteError) {
        if (suiteError == host::kSuiteErrNone) return 0;
        return host::SuiteErrorToCompilerError(suiteError) == host::kCompileErrAbort ? kSourceStop
                                                                                     : host::kSuiteErrGeneric;
    }

    const exporters::VfwCompileSettings& s_;
    const host::RenderSuite& render_;
    const host::AudioSuite& audio_;
    // May be null; the progress and palette functions test it before use.
    const host::HostCallbackTable* callbacks_;
    exporters::FrameReady ready_;
    // A copy of the record's entries, empty when the record names no palette.
    std::vector<uint8_t> recordPalette_;
};

int32_t Compile(const host::HostStandardParams* parms, const media::HostServices& services,
                const host::CompileRecord* record) {
    if (record == nullptr) return exporters::kCompileFailed;
    const exporters::VfwCompileSettings settings = exporters::ReadCompileSettings(*record);
    const auto* render = static_cast<const host::RenderSuite*>(services.AcquireSuite(host::kRenderSuiteName));
    const auto* audio = static_cast<const host::AudioSuite*>(services.AcquireSuite(host::kAudioSuiteName));
    // Only these two functions are required. The stored-frame and queue functions are optional and
    // are tested in the source.
    if (render == nullptr || audio == nullptr || render->getFrame == nullptr || audio->getAudio == nullptr)
        return exporters::kCompileFailed;
    // A copy that can be changed, since the compressor state has to be added from host memory.
    exporters::VfwCompileSettings job = settings;
    // The field offsets count from the start of the record, while this read counts from its output
    // part, 8 bytes in: 44 becomes 36, and the palette's 49 becomes 41.
    job.compressorState = KeptState(Memory(parms), host::OutputU32(record->output, kStateField - 8));
    // Made after the job is complete, because the source reads the job by reference.
    SuiteSource source(job, *render, *audio, parms->callbacks);
    source.SetRecordPalette(Memory(parms), host::OutputU32(record->output, kPaletteField - 8));
    return exporters::RunCompile(job, source, host::MqGetMaxFileSize(job.path.c_str()));
}

} // namespace

int32_t Dispatch(int32_t selector, const host::HostStandardParams* parms, void* first, void* second) {
    const media::HostServices services(parms);
    // For the indexed selectors the second argument is a number carried in a pointer, not an
    // address.
    const auto index = int32_t(reinterpret_cast<intptr_t>(second));
    switch (selector) {
    case host::CompileSel_Startup:
        return Startup(services, static_cast<uint8_t*>(first));
    case host::CompileSel_Shutdown:
        return Shutdown(services);
    case host::CompileSel_GetIndexedVideoCodec: {
        auto* record = static_cast<uint8_t*>(first);
        // Tested here because DescribeCompressor is called directly; the other selectors test
        // their record in their own functions.
        if (record == nullptr) return exporters::kCompileFailed;
        return exporters::DescribeCompressor(VideoList(services), index, record);
    }
    case host::CompileSel_VideoCodecSettings:
        return CodecSettings(parms, static_cast<uint8_t*>(first));
    case host::CompileSel_GetIndexedAudioFormat:
        return AudioFormat(parms, services, static_cast<uint8_t*>(first), index);
    case host::CompileSel_CompileWithSuites:
        return Compile(parms, services, static_cast<const host::CompileRecord*>(first));
    default:
        return exporters::kCompileFailed;
    }
}

} // namespace lunsk
