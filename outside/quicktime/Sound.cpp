// QuickTime stand-in: handles and pointers, a movie's sound as a 'snd ' resource, and the sound converter,
// over libavformat, libavcodec and libswresample.
#include "outside/quicktime/Sound.h"

#include "outside/quicktime/ComponentInstance.h"
#include "outside/quicktime/Compression.h"
#include "outside/quicktime/MovieRecord.h"
#include "outside/quicktime/Startup.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace qt {

namespace {

// Keeps handles and pointer blocks, turns a movie's sound into a 'snd ' resource, and converts
// buffers of samples between formats. PutMovieIntoTypedHandle decodes through a SoundReader that
// the movie keeps between calls, then writes a header that ParseSndHeader can read back. A
// converter is opened, optionally given a block size, begun, fed buffer by buffer, ended for what
// is still held back, and closed. Its samples pass as 16-bit through libswresample and are then
// packed or encoded. The last memory error is kept for each thread, while the pointer sizes and
// the open image compressors are shared lists, each under its own lock.
thread_local OSErr tMemError = noErr;
// How many coming NewPtr calls are still to fail; NewPtr counts it down.
int32_t gFailingPtrs = 0;
std::atomic<int32_t> gPeakHandleSize{0};
// Raises the peak without a lock. A failed exchange reloads the peak, so if this thread has 200
// and another has just stored 300, the loop sees 300 and stops without lowering it.
void NotePeakHandleSize(size_t size) {
    const int32_t now = int32_t(std::min<size_t>(size, INT32_MAX));
    int32_t peak = gPeakHandleSize.load();
    while (now > peak && !gPeakHandleSize.compare_exchange_weak(peak, now)) {
    }
}
bool gBeginFails = false;
// The sizes of the live pointer blocks, for GetPtrSize.
std::mutex gPtrSizesLock;
// Keyed by the block's address; NewPtr adds the entry and DisposePtr removes it.
std::unordered_map<const char*, int32_t> gPtrSizes;

// Bytes of the resource ahead of the extended sound header, and of that header.
constexpr uint32_t kSndHeaderOffset = 20;
// The samples follow directly after whichever header is used, so they start at byte 84 behind the
// extended one and at byte 42 behind the standard one.
constexpr uint32_t kExtHeaderBytes = 64;
constexpr uint32_t kStdHeaderBytes = 22;
constexpr uint16_t kBufferCmd = 0x8051;
// This byte stands at offset 20 of both headers and tells which of the two layouts the rest
// follows.
constexpr uint8_t kStdSH = 0x00;
constexpr uint8_t kExtSH = 0xFF;
// Packets of more sample frames than this are read whole.
constexpr int kLongPacket = 256;

// Highest byte first: 0x0102 in 2 bytes is written as 01 02. The bytes must already exist, since
// nothing is grown here.
void PutBE(std::vector<char>& bytes, size_t at, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bytes[at + size_t(i)] = char(value >> (8 * (count - 1 - i)) & 0xFF);
}

// Does not check the range: callers compare the offset and count with the size first.
uint32_t GetBE(const std::vector<char>& bytes, size_t at, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | uint8_t(bytes[at + size_t(i)]);
    return value;
}

} // namespace

// The new bytes are all 0. The caller owns the handle until DisposeHandle.
Handle NewHandle(int32_t size) {
    if (size < 0) {
        tMemError = memFullErr;
        return nullptr;
    }
    try {
        // Held by a unique_ptr until the bytes are there, so the record is freed if their
        // allocation throws.
        auto handle = std::make_unique<HandleRecord>();
        handle->bytes.assign(size_t(size), 0);
        NotePeakHandleSize(handle->bytes.size());
        tMemError = noErr;
        return handle.release();
    } catch (const std::bad_alloc&) {
        tMemError = memFullErr;
        return nullptr;
    }
}

void DisposeHandle(Handle handle) {
    delete handle;
    tMemError = noErr;
}

int32_t GetHandleSize(Handle handle) {
    return handle != nullptr ? int32_t(std::min<size_t>(handle->bytes.size(), INT32_MAX)) : 0;
}

// The bytes up to the smaller size are kept and added ones are 0. The storage may move, so a
// pointer into the old bytes must be fetched again.
OSErr SetHandleSize(Handle handle, int32_t size) {
    if (handle == nullptr || size < 0) return tMemError = paramErr;
    try {
        handle->bytes.resize(size_t(size), 0);
        NotePeakHandleSize(handle->bytes.size());
    } catch (const std::bad_alloc&) {
        return tMemError = memFullErr;
    }
    return tMemError = noErr;
}

// Locks are only counted: SetHandleSize does not look at the count.
void HLock(Handle handle) {
    if (handle != nullptr) ++handle->locks;
}

void HUnlock(Handle handle) {
    // One unlock ends all locks: after two HLock calls a single HUnlock leaves the count at 0.
    if (handle != nullptr) handle->locks = 0;
}

Ptr NewPtr(int32_t size) {
    if (gFailingPtrs > 0) {
        --gFailingPtrs;
        tMemError = memFullErr;
        return nullptr;
    }
    // One byte more than asked, because malloc may answer null for 0 bytes and an empty block
    // would then look like a lack of memory. GetPtrSize still gives the size asked for.
    Ptr block = size >= 0 ? static_cast<Ptr>(std::malloc(size_t(size) + 1)) : nullptr;
    tMemError = block != nullptr ? noErr : memFullErr;
    if (block != nullptr) {
        const std::lock_guard<std::mutex> hold(gPtrSizesLock);
        gPtrSizes[block] = size;
    }
    return block;
}

void DisposePtr(Ptr block) {
    if (block != nullptr) {
        // The entry goes before the block is freed. Afterwards another thread's NewPtr could be
        // given the same address, and erasing then would remove the size of its block.
        const std::lock_guard<std::mutex> hold(gPtrSizesLock);
        gPtrSizes.erase(block);
    }
    std::free(block);
    tMemError = noErr;
}

Handle NewHandleClear(int32_t size) {
    // NewHandle already clears its bytes, so there is nothing to add.
    return NewHandle(size);
}

Ptr NewPtrClear(int32_t size) {
    Ptr block = NewPtr(size);
    // Unlike handles, blocks from NewPtr come uncleared from malloc.
    if (block != nullptr) std::memset(block, 0, size_t(size));
    return block;
}

int32_t GetPtrSize(Ptr block) {
    const std::lock_guard<std::mutex> hold(gPtrSizesLock);
    // The block is only looked up, not read, so an unknown or null pointer gives 0 and paramErr.
    const auto found = gPtrSizes.find(block);
    tMemError = found != gPtrSizes.end() ? noErr : paramErr;
    return found != gPtrSizes.end() ? found->second : 0;
}

void BlockMoveData(const void* source, void* destination, int32_t byteCount) {
    // memmove, since the two ranges may overlap.
    if (source != nullptr && destination != nullptr && byteCount > 0)
        std::memmove(destination, source, size_t(byteCount));
}

void MoveHHi(Handle handle) {
    // Nothing is moved: the call only checks for null and sets the error.
    tMemError = handle != nullptr ? noErr : paramErr;
}

OSErr PtrToHand(const void* source, Handle* handle, int32_t size) {
    if (handle == nullptr || size < 0 || (source == nullptr && size > 0)) return tMemError = paramErr;
    *handle = NewHandle(size);
    // NewHandle has already set the error, and the caller's handle is null.
    if (*handle == nullptr) return tMemError;
    if (size > 0) std::memcpy((*handle)->bytes.data(), source, size_t(size));
    return tMemError = noErr;
}

OSErr MemError() {
    // Gives the result of this thread's last memory call that set one; calls on other threads do
    // not disturb it.
    return tMemError;
}

void FailNextPtrsForTesting(int32_t count) {
    gFailingPtrs = count;
}
int32_t PeakHandleSizeForTesting() {
    // Counts sizes set through NewHandle and SetHandleSize, not bytes replaced directly in a
    // handle.
    return gPeakHandleSize.load();
}
void ResetPeakHandleSizeForTesting() {
    gPeakHandleSize = 0;
}

namespace {

// The decoded sound of one stream of a file as 16-bit signed samples, native order, interleaved.
struct SoundReader {
    AVFormatContext* format = nullptr;
    AVCodecContext* decoder = nullptr;
    SwrContext* swr = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    int stream = -1;
    int channels = 0;
    int rate = 0;

    // The free calls accept null members, so a reader whose Open stopped halfway is released the
    // same way as a complete one.
    ~SoundReader() {
        swr_free(&swr);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
    }

    // The index counts from 0, unlike a track's. On false the reader is left partly set up and is
    // only fit to be destroyed.
    bool Open(const std::string& path, int index) {
        if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return false;
        if (avformat_find_stream_info(format, nullptr) < 0) return false;
        if (index < 0 || index >= int(format->nb_streams)) return false;
        stream = index;
        const AVCodecParameters* par = format->streams[index]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(par->codec_id);
        decoder = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
        if (decoder == nullptr || avcodec_parameters_to_context(decoder, par) < 0) return false;
        decoder->thread_count = 1;
        if (avcodec_open2(decoder, codec, nullptr) < 0) return false;
        channels = decoder->ch_layout.nb_channels;
        // The rate the decoder gives feeds the resampler, while the rate handed out may be lower:
        // 192000 is halved to 96000 and then to 48000, the first to fit 16 bits.
        const int sourceRate = decoder->sample_rate;
        if (channels <= 0 || sourceRate <= 0) return false;
        // The header keeps the rate as 16.16 fixed point: a higher rate is halved until it fits.
        rate = sourceRate;
        while (rate > 0xFFFF) rate /= 2;
        AVChannelLayout layout;
        av_channel_layout_default(&layout, channels);
        // The channel count stays as it is; only the sample format, the order of the channels and,
        // where it was halved, the rate change.
        const int rc = swr_alloc_set_opts2(&swr, &layout, AV_SAMPLE_FMT_S16, rate, &decoder->ch_layout,
                                           decoder->sample_fmt, sourceRate, 0, nullptr);
        av_channel_layout_uninit(&layout);
        if (rc < 0 || swr_init(swr) < 0) return false;
        frame = av_frame_alloc();
        packet = av_packet_alloc();
        return frame != nullptr && packet != nullptr;
    }

    // Converted samples past the last request (they start at frame position - held frames), the
    // frames the resampler has given so far, and whether the decoder was told the input ended.
    // A later read from a frame not before the held ones goes on from here.
    std::vector<int16_t> held;
    // Counted in frames at the output rate, from the start of the stream.
    int64_t position = 0;
    bool draining = false;

    bool CanContinueAt(int64_t first) const {
        // With position 5000 and 1000 held stereo samples, which are 500 frames, reading can go on
        // from frame 4500 or later. Anything earlier has been dropped and needs a new reader,
        // because this one does not seek back. The max avoids a division by zero before Open.
        return first >= position - int64_t(held.size()) / std::max(channels, 1);
    }

    // Decodes every sample from `first` (in samples from the stream's start) for `count` samples into
    // `out`; `progress` is told the fraction done. False when decoding fails outright. A reader goes
    // on from where its last read ended (CanContinueAt), so consecutive ranges cost one decoding.
    template <class Progress>
    bool Read(int64_t first, int64_t count, std::vector<int16_t>& out, Progress&& progress) {
        // A block of `made` frames starting at frame `at`: what the request covers goes out, what
        // lies past it is held for the next read.
        std::vector<int16_t> carried;
        // Held frames are moved aside first, because keep adds to held while it reads from these.
        carried.swap(held);
        auto keep = [&](const int16_t* samples, int64_t made, int64_t at) {
            // For a request of 50 frames from 100 and a block of 100 frames at 80, frames 20 to 69
            // of the block go out and the last 30 are held. A block wholly before the request
            // gives nothing to either.
            const int64_t from = std::max<int64_t>(first - at, 0);
            const int64_t to = std::min<int64_t>(first + count - at, made);
            if (to > from) out.insert(out.end(), samples + from * channels, samples + to * channels);
            const int64_t past = std::clamp<int64_t>(first + count - at, 0, made);
            held.insert(held.end(), samples + past * channels, samples + made * channels);
        };
        const int64_t carriedFrames = int64_t(carried.size()) / channels;
        // The frames left from the last read are offered first, at the place they had. They may
        // fill the whole request, and then nothing is decoded.
        keep(carried.data(), carriedFrames, position - carriedFrames);
        std::vector<int16_t> block;
        auto take = [&](const uint8_t** data, int samples) {
            // This is an upper limit on what the resampler may give; the frames it really made
            // come back from swr_convert and may be fewer.
            const int room = swr_get_out_samples(swr, samples);
            if (room < 0) return false;
            block.resize(size_t(room) * size_t(channels));
            uint8_t* target[1] = {reinterpret_cast<uint8_t*>(block.data())};
            const int made = swr_convert(swr, target, room, data, samples);
            if (made < 0) return false;
            // The block starts at the old position, so it is handed on before position advances.
            keep(block.data(), made, position);
            position += made;
            return true;
        };
        // Starts at -1 so that 0 percent is also reported. Later only a changed percentage is,
        // which keeps the calls to at most 101 for one read.
        int64_t reported = -1;
        // Frames between position and the start of the request are decoded as well, and keep drops
        // them.
        while (position < first + count) {
            const int got = avcodec_receive_frame(decoder, frame);
            if (got == 0) {
                const bool ok = take(const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
                av_frame_unref(frame);
                if (!ok) return false;
                const int64_t percent =
                    count > 0 ? std::min<int64_t>(100, std::max<int64_t>(position - first, 0) * 100 / count)
                              : 100;
                if (percent != reported) {
                    reported = percent;
                    progress(double(percent) / 100.0);
                }
                continue;
            }
            if (got == AVERROR_EOF) break;
            if (got != AVERROR(EAGAIN)) return false;
            // A drained decoder that still asks for input has nothing more to give; stopping here
            // keeps the loop from running forever.
            if (draining) break;
            const int read = av_read_frame(format, packet);
            // Any failed read counts as the end of the input. The null packet makes the decoder
            // hand out the frames it still holds, so a file cut short gives the sound before the
            // cut.
            if (read < 0) {
                draining = true;
                avcodec_send_packet(decoder, nullptr);
                continue;
            }
            // The result is not looked at: a packet the decoder refuses is passed over and reading
            // goes on. Packets of other streams are dropped.
            if (packet->stream_index == stream) avcodec_send_packet(decoder, packet);
            av_packet_unref(packet);
        }
        // What the resampler still holds.
        if (position < first + count && !take(nullptr, 0)) return false;
        return true;
    }
};
} // namespace

namespace {

constexpr OSType kFormatAtom = 0x66726D61; // 'frma'
// The block sizes of the IMA block format: 256 to 4096 bytes, a power of two.
bool GoodBlockBytes(int32_t bytes) {
    // A power of two shares no bit with the number below it: 1024 & 1023 is 0, while 1000 & 999 is
    // 992 and is refused.
    return bytes >= 256 && bytes <= 4096 && (bytes & (bytes - 1)) == 0;
}

// Decompression information: 'frma' naming the format, the block format's atom holding its 20-byte
// little-endian block description, and the terminator.
Handle WaveAtoms(OSType format, const std::array<uint8_t, 20>* block) {
    // Each atom's size counts its own 8-byte head, so the whole is 12 + 8 = 20 bytes without a
    // block description and 48 with one.
    std::vector<char> atoms;
    const auto be = [&atoms](uint32_t v) {
        for (int i = 0; i < 4; ++i) atoms.push_back(char(v >> (24 - 8 * i)));
    };
    be(12);
    be(kFormatAtom);
    be(format);
    if (block != nullptr) {
        be(8 + 20);
        be(format);
        atoms.insert(atoms.end(), block->begin(), block->end());
    }
    be(8);
    be(0);
    // The caller owns the handle, which is null when memory runs out.
    Handle made = NewHandle(int32_t(atoms.size()));
    if (made != nullptr) std::copy(atoms.begin(), atoms.end(), made->bytes.begin());
    return made;
}

// The block description's fields, little-endian: tag 17, channels, rate, bytes a second, block bytes,
// 4 bits, 2 extra bytes, sample frames a block.
std::array<uint8_t, 20> BlockDescription(uint32_t channels, uint32_t rate, uint32_t block, uint32_t frames) {
    std::array<uint8_t, 20> d{};
    size_t at = 0;
    const auto le = [&d, &at](uint32_t v, int count) {
        for (int i = 0; i < count; ++i) d[at++] = uint8_t(v >> (8 * i));
    };
    le(0x11, 2);
    le(channels, 2);
    le(rate, 4);
    // The average bytes a second, multiplied in 64 bits: a rate of 22050 with blocks of 1024 bytes
    // holding 2041 frames gives 11062. An unknown frame count gives 0 instead of a division by
    // zero.
    le(frames > 0 ? uint32_t(uint64_t(rate) * block / frames) : 0, 4);
    // Falls on bytes 12 and 13 of the description, which is where ReadWaveAtoms looks for the
    // block size.
    le(block, 2);
    le(4, 2);
    le(2, 2);
    le(frames, 2);
    return d;
}

// Reads decompression information (atoms walked within the handle): noErr when its 'frma' names the
// format; the block bytes of the format's atom, 0 without one. badFormat otherwise.
OSErr ReadWaveAtoms(const HandleRecord* wave, OSType format, int32_t* blockBytes) {
    *blockBytes = 0;
    if (wave == nullptr) return paramErr;
    const std::vector<char>& bytes = wave->bytes;
    const auto be = [&bytes](size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i) v = v << 8 | uint8_t(bytes[at + i]);
        return v;
    };
    bool named = false;
    for (size_t at = 0; at + 8 <= bytes.size();) {
        const uint32_t size = be(at);
        // A size under 8 would keep the walk from moving on, and one past the end would read
        // outside the handle. The walk stops there and keeps what it has found so far.
        if (size < 8 || size > bytes.size() - at) break;
        const uint32_t type = be(at + 4);
        if (type == kFormatAtom) {
            // One 'frma' with another format, or too short to hold one, refuses the whole handle,
            // even if an earlier one matched.
            if (size < 12 || be(at + 8) != format) return badFormat;
            named = true;
        } else if (type == format && size >= 8 + 14) {
            *blockBytes = int32_t(uint8_t(bytes[at + 8 + 12]) | uint8_t(bytes[at + 8 + 13]) << 8);
        }
        at += size;
    }
    // A block description alone is not enough: without a 'frma' the format was never named.
    return named ? noErr : badFormat;
}

// Starts at 0, which is no valid block size, so the options dialog counts as cancelled until a
// choice is set.
std::atomic<int32_t> gOptionsChoice{0};

} // namespace

namespace {

// The image-compressor instances open now: a codec argument is taken as one only when it is listed.
std::mutex gImageInstancesLock;
std::set<const MovieExportRecord*> gImageInstances;

} // namespace

bool ImageCompressorSettingsOf(const void* codec, OSType* type, JpegSampling* sampling) {
    const std::lock_guard<std::mutex> hold(gImageInstancesLock);
    // The argument may point to anything, so it is only compared as an address until it is found
    // in the list. The lock stays held while the record is read, and CloseComponent needs the same
    // lock before it can delete the record.
    const auto found = gImageInstances.find(static_cast<const MovieExportRecord*>(codec));
    if (found == gImageInstances.end()) return false;
    if (type != nullptr) *type = (*found)->imageCompressor;
    if (sampling != nullptr) *sampling = (*found)->sampling;
    return true;
}

MovieExportComponent OpenDefaultComponent(OSType componentType, OSType componentSubType) {
    if (componentType == SoundCompressorType || componentType == ImageCompressorComponentType) {
        // A compressor of the component table.
        ComponentDescription looking;
        looking.componentType = componentType;
        looking.componentSubType = componentSubType;
        // The subtype must be named and must be in the component table, so a format the table
        // lacks gives null here and not a component that fails later.
        if (componentSubType == 0 || FindNextComponent(nullptr, &looking) == nullptr) return nullptr;
        auto* made = new (std::nothrow) MovieExportRecord;
        if (made == nullptr) return nullptr;
        if (componentType == SoundCompressorType) {
            made->compressor = componentSubType;
            return made;
        }
        made->imageCompressor = componentSubType;
        const std::lock_guard<std::mutex> hold(gImageInstancesLock);
        // Listed only after its type is set, because ImageCompressorSettingsOf can read it from
        // another thread as soon as the lock is released.
        gImageInstances.insert(made);
        return made;
    }
    // The one other component that can be opened is the graphics exporter for sound handles, which
    // PutMovieIntoTypedHandle takes as its userComp.
    if (componentType != GraphicsExporterComponentType || componentSubType != SoundDataHandleType)
        return nullptr;
    return new (std::nothrow) MovieExportRecord;
}

void SetSoundOptionsChoiceForTesting(int32_t blockBytes) {
    gOptionsChoice = blockBytes;
}

ComponentResult SoundComponentGetInfo(MovieExportComponent instance, void*, OSType selector, void* info) {
    if (instance == nullptr || info == nullptr) return paramErr;
    // Only sound compressors have these settings; an exporter or an image compressor opened here
    // has no sound format to describe.
    if (instance->compressor == 0) return badComponentSelector;
    const bool blocks = instance->compressor == kImaBlockFormat;
    if (selector == kOptionsDialogInfo) {
        *static_cast<int32_t*>(info) = blocks ? 1 : 0;
        return noErr;
    }
    if (selector != siDecompressionParams) return badComponentSelector;
    // A component knows its block size but not the sound it will be used on, so channels, rate and
    // frames are given as 0.
    const std::array<uint8_t, 20> block = BlockDescription(0, 0, uint32_t(instance->blockBytes), 0);
    Handle made = WaveAtoms(instance->compressor, blocks ? &block : nullptr);
    if (made == nullptr) return memFullErr;
    auto* target = static_cast<HandleRecord*>(info);
    // The caller's handle stays the same record and only its bytes are replaced. The temporary
    // handle is then disposed of without them.
    target->bytes = std::move(made->bytes);
    DisposeHandle(made);
    return noErr;
}

ComponentResult SoundComponentSetInfo(MovieExportComponent instance, void*, OSType selector, void* info) {
    if (instance == nullptr) return paramErr;
    if (instance->compressor == 0) return badComponentSelector;
    if (selector == kOptionsDialogInfo) {
        // The dialog ends with the scripted block size, or is cancelled.
        const int32_t chosen = gOptionsChoice;
        // A cancelled dialog leaves the block size as it was.
        if (instance->compressor != kImaBlockFormat || !GoodBlockBytes(chosen)) return userCanceledErr;
        instance->blockBytes = chosen;
        return noErr;
    }
    if (selector != siDecompressionParams) return badComponentSelector;
    int32_t bytes = 0;
    if (const OSErr rc = ReadWaveAtoms(static_cast<const HandleRecord*>(info), instance->compressor, &bytes);
        rc != noErr)
        return rc;
    // A size of 0 means the information had no block description. It is accepted and the current
    // block size stays.
    if (bytes != 0 && !GoodBlockBytes(bytes)) return badFormat;
    if (bytes != 0) instance->blockBytes = bytes;
    return noErr;
}

OSErr MovieExportSetSampleDescription(MovieExportComponent exporter, Handle description, OSType mediaType) {
    // 36 bytes are asked for before any field is read; the last one used here ends at byte 28.
    if (exporter == nullptr || description == nullptr || mediaType != kSoundMediaType ||
        description->bytes.size() < 36)
        return paramErr;
    const std::vector<char>& bytes = description->bytes;
    const auto le = [&](size_t at, int count) {
        uint32_t value = 0;
        for (int i = count - 1; i >= 0; --i) value = value << 8 | uint8_t(bytes[at + size_t(i)]);
        return value;
    };
    const OSType format = le(4, 4);
    const auto size = int16_t(le(26, 2));
    if ((format != kRawFormat && format != kTwosComplement) || (size != 8 && size != 16)) return badFormat;
    // Nothing is stored until both fields are accepted, so a refused description leaves an earlier
    // one in force.
    exporter->described = true;
    exporter->format = format;
    exporter->sampleSize = size;
    return noErr;
}

void CloseComponent(MovieExportComponent exporter) {
    if (exporter != nullptr && exporter->imageCompressor != 0) {
        // Taken off the list before the record is deleted, so that the list never holds a freed
        // instance.
        const std::lock_guard<std::mutex> hold(gImageInstancesLock);
        gImageInstances.erase(exporter);
    }
    delete exporter;
}

OSErr PutMovieIntoTypedHandle(Movie movie, Track* targetTrack, OSType handleType, Handle publicMovie,
                              TimeValue start, TimeValue duration, int32_t flags, void* userComp) {
    (void)flags;
    // Without a component, or with one that was given no description, the samples come out as
    // 16-bit big-endian.
    const auto* exporter = static_cast<const MovieExportRecord*>(userComp);
    const bool described = exporter != nullptr && exporter->described;
    const bool eightBit = described && exporter->sampleSize == 8;
    // 16-bit 'raw ' samples are offset binary, little-endian; 'twos' ones big-endian.
    const bool offsetWords = described && !eightBit && exporter->format == kRawFormat;
    if (movie == nullptr || publicMovie == nullptr || handleType != SoundDataHandleType ||
        targetTrack != nullptr || start < 0 || duration < 0)
        return NoteMoviesError(paramErr);
    const Track sound =
        GetMovieIndTrackType(movie, 1, kSoundMediaType, movieTrackMediaType | movieTrackEnabledOnly);
    if (sound.index == 0) return NoteMoviesError(invalidMovie);
    // The movie keeps its sound reader between calls: a range that starts where the last one ended
    // (a caller going through a long range in slices) goes on decoding instead of starting over.
    std::shared_ptr<SoundReader> kept = movie->soundTrack == sound.index
                                            ? std::static_pointer_cast<SoundReader>(movie->soundReader)
                                            : nullptr;
    // The movie lets go of the reader until the read has succeeded. A reader that failed partway
    // is therefore not used again by the next call.
    movie->soundReader.reset();
    // Sound of long packets (more than 256 frames) is read from the start of the packet holding the
    // start: such a packet decodes only as a whole.
    auto firstOf = [&](const SoundReader& r) {
        const AVCodecParameters* stored = r.format->streams[r.stream]->codecpar;
        const int frames = PacketFramesOf(stored);
        // The packet length counts frames at the stored rate, so it is used only when the reader
        // gives that same rate.
        const int64_t packet = frames > kLongPacket && stored->sample_rate == r.rate ? frames : 1;
        // At 44100 with packets of 1024 frames, a start of one second is frame 44100. The whole
        // division gives 43 packets, so reading begins at frame 44032.
        return int64_t(std::llround(double(start) / movie->scale * r.rate)) / packet * packet;
    };
    // A kept reader is used only if it can still reach the widened start; otherwise a new one
    // decodes from the beginning of the file.
    if (!kept || !kept->CanContinueAt(firstOf(*kept))) {
        kept = std::make_shared<SoundReader>();
        if (!kept->Open(movie->path, sound.index - 1)) return NoteMoviesError(invalidMovie);
    }
    SoundReader& reader = *kept;
    // The range widened at its start to the packet's: it still ends where it was asked to.
    const int64_t first = firstOf(reader);
    // The frames added in front are counted in: for one second from frame 44100, read from 44032,
    // this is 68 + 44100 = 44168, which still ends at frame 88200.
    const int64_t count = int64_t(std::llround(double(start) / movie->scale * reader.rate)) - first +
                          int64_t(std::llround(double(duration) / movie->scale * reader.rate));
    auto report = [&](int16_t message, double fraction) {
        if (movie->progressProc != nullptr)
            movie->progressProc(movie, message, progressOpFlatten, X2Fix(fraction), movie->progressRefcon);
    };
    report(movieProgressOpen, 0.0);
    std::vector<int16_t> samples;
    bool ok = false;
    // A long range can need more memory than there is. The exception is caught here and reported
    // as a failed read.
    try {
        ok = reader.Read(first, count, samples,
                         [&](double fraction) { report(movieProgressUpdatePercent, fraction); });
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    // Sent before the result is checked, so each opening message is followed by a closing one even
    // when decoding failed.
    report(movieProgressClose, 1.0);
    if (!ok) return NoteMoviesError(invalidMovie);
    movie->soundReader = kept;
    movie->soundTrack = sound.index;
    // Counted from the samples that came back, which may be fewer than asked for when the sound
    // ends early.
    const uint32_t frames = uint32_t(samples.size() / size_t(reader.channels));
    // One channel of 8-bit samples fits the standard header; anything else takes the extended one.
    const bool standard = eightBit && reader.channels == 1;
    const size_t data = size_t(kSndHeaderOffset + (standard ? kStdHeaderBytes : kExtHeaderBytes));
    const size_t sampleBytes = eightBit ? 1 : 2;
    if (SetHandleSize(publicMovie, int32_t(data + samples.size() * sampleBytes)) != noErr)
        return NoteMoviesError(memFullErr);
    std::vector<char>& bytes = publicMovie->bytes;
    PutBE(bytes, 0, 1, 2); // format 1
    PutBE(bytes, 2, 1, 2); // one synthesizer: sampled sound, no init options
    PutBE(bytes, 4, 5, 2);
    PutBE(bytes, 6, 0, 4);
    PutBE(bytes, 10, 1, 2); // one command: play the buffer at the header
    PutBE(bytes, 12, kBufferCmd, 2);
    PutBE(bytes, 14, 0, 2);
    PutBE(bytes, 16, kSndHeaderOffset, 4);
    const size_t h = kSndHeaderOffset;
    // A handle that was already large enough keeps its old bytes, so the header is cleared before
    // the fields are set. The sample area needs no clearing, since all of it is written below.
    std::fill(bytes.begin() + std::ptrdiff_t(h), bytes.begin() + std::ptrdiff_t(data), 0);
    // 16.16 fixed point with no fraction: 22050 becomes 0x56220000. The shift cannot lose bits,
    // because the reader keeps its rate within 16 bits.
    PutBE(bytes, h + 8, uint32_t(reader.rate) << 16, 4);
    bytes[h + 21] = 60; // base frequency: middle C
    if (standard) {
        PutBE(bytes, h + 4, frames, 4); // the length in bytes: one a frame
        bytes[h + 20] = char(kStdSH);
    } else {
        // The same four bytes hold the length in the standard header and the channel count here;
        // the frame count moves to offset 22.
        PutBE(bytes, h + 4, uint32_t(reader.channels), 4);
        bytes[h + 20] = char(kExtSH);
        PutBE(bytes, h + 22, frames, 4);
        PutBE(bytes, h + 48, uint32_t(sampleBytes * 8), 2);
    }
    for (size_t i = 0; i < samples.size(); ++i) {
        if (eightBit) {
            // Keeps the high byte and moves silence to 128: -32768 gives 0, 0 gives 128 and 32767
            // gives 255.
            bytes[data + i] = char(uint8_t((samples[i] >> 8) + 128)); // offset binary
        } else if (offsetWords) {
            // Flipping the top bit turns signed into offset binary: silence 0 becomes 0x8000,
            // stored low byte first as 00 80.
            const auto word = uint16_t(uint16_t(samples[i]) ^ 0x8000);
            bytes[data + 2 * i] = char(word & 0xFF);
            bytes[data + 2 * i + 1] = char(word >> 8);
        } else
            PutBE(bytes, data + 2 * i, uint16_t(samples[i]), 2);
    }
    return NoteMoviesError(noErr);
}

OSErr ParseSndHeader(Handle sndHandle, SoundComponentData* sndInfo, uint32_t* numFrames,
                     uint32_t* dataOffset) {
    if (sndHandle == nullptr || sndInfo == nullptr || numFrames == nullptr || dataOffset == nullptr)
        return paramErr;
    const std::vector<char>& bytes = sndHandle->bytes;
    if (bytes.size() < 20 || GetBE(bytes, 0, 2) != 1) return badFormat;
    const uint32_t synths = GetBE(bytes, 2, 2);
    // Each synthesizer entry takes 6 bytes, so with one of them the command count is at byte 10.
    size_t at = 4 + size_t(synths) * 6;
    // Exactly one command is accepted, and it must be the buffer command; a resource with a longer
    // list is refused.
    if (bytes.size() < at + 10 || GetBE(bytes, at, 2) != 1 || GetBE(bytes, at + 2, 2) != kBufferCmd)
        return badFormat;
    // The header is found through the command's own offset, not taken to follow directly.
    const size_t h = GetBE(bytes, at + 6, 4);
    // Enough for the byte that tells the header's kind and for the standard fields; the extended
    // header's longer size is checked once that kind is known.
    if (h + kStdHeaderBytes > bytes.size()) return badFormat;
    SoundComponentData info;
    info.sampleRate = GetBE(bytes, h + 8, 4);
    const uint8_t encode = uint8_t(bytes[h + 20]);
    uint32_t frames = 0;
    size_t data = 0;
    if (encode == kStdSH) {
        info.format = kOffsetBinary;
        info.numChannels = 1;
        info.sampleSize = 8;
        frames = GetBE(bytes, h + 4, 4);
        data = h + kStdHeaderBytes;
    } else if (encode == kExtSH && h + kExtHeaderBytes <= bytes.size()) {
        info.numChannels = int16_t(GetBE(bytes, h + 4, 4));
        info.sampleSize = int16_t(GetBE(bytes, h + 48, 2));
        // The header does not name the format, so it follows from the size: 8-bit samples are
        // offset binary and 16-bit ones big-endian signed.
        info.format = info.sampleSize == 8 ? kOffsetBinary : kTwosComplement;
        frames = GetBE(bytes, h + 22, 4);
        data = h + kExtHeaderBytes;
    } else {
        return badFormat;
    }
    if (info.numChannels <= 0 || (info.sampleSize != 8 && info.sampleSize != 16)) return badFormat;
    // Worked out in 64 bits, since a large frame count times channels and bytes could wrap in 32
    // and pass the check. The outputs are written only after this last test, so a refused handle
    // leaves them alone.
    const uint64_t end = data + uint64_t(frames) * uint64_t(info.numChannels) * uint64_t(info.sampleSize / 8);
    if (end > bytes.size()) return badFormat;
    info.sampleCount = int32_t(frames);
    *sndInfo = info;
    *numFrames = frames;
    *dataOffset = uint32_t(data);
    return noErr;
}

// What one conversion carries from call to call. The encoder is null for plain output, and that is
// what decides between Encode and Pack. The record owns its library objects through plain
// pointers, so it must not be copied.
struct SoundConverterRecord {
    SoundComponentData in;
    SoundComponentData out;
    SwrContext* swr = nullptr;
    // A compressed output ('ima4', 'ulaw', 'alaw'): its encoder, the 16-bit samples waiting for a whole
    // packet, and the packet's sample frames.
    AVCodecContext* encoder = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    std::vector<int16_t> waiting;
    int packetFrames = 1;
    // The bytes of one packet of every channel.
    int packetBytes = 1;
    int inRate = 0;
    int outRate = 0;
    // True between SoundConverterBeginConversion and SoundConverterEndConversion. Buffers are
    // converted only then, and the block size can change only outside it.
    bool begun = false;
    // The input as 16-bit samples, filled by Unpack and read by the resampler.
    std::vector<int16_t> scratch;
    // What the resampler gave, at the output's channels and rate; Encode and Pack both read from
    // here.
    std::vector<int16_t> converted;

    ~SoundConverterRecord() {
        swr_free(&swr);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&encoder);
    }

    int InFrameBytes() const { return in.numChannels * (in.sampleSize / 8); }
    // The bytes of an output frame (of a packet for a compressed output).
    int OutFrameBytes() const {
        return encoder != nullptr ? packetBytes : out.numChannels * (out.sampleSize / 8);
    }

    // Encodes the whole packets of `made` new output frames (16-bit, interleaved), and with `flush` the
    // rest padded with silence to a whole packet; the packets' bytes into target, their frames.
    uint32_t Encode(int made, uint8_t* target, uint32_t* frames, bool flush) {
        const auto channels = size_t(out.numChannels);
        // New samples go behind those left from the last call, so packets run on across buffers.
        waiting.insert(waiting.end(), converted.begin(),
                       converted.begin() + ptrdiff_t(size_t(made) * channels));
        const size_t packetSamples = size_t(packetFrames) * channels;
        if (flush && waiting.size() % packetSamples != 0)
            waiting.resize((waiting.size() / packetSamples + 1) * packetSamples, 0);
        // Stereo IMA 4:1 has 64 * 2 = 128 samples a packet, so of 300 waiting samples 256 are
        // encoded and 44 stay for the next call. With flush, the 300 were first padded to 384 and
        // all are encoded.
        const size_t whole = waiting.size() / packetSamples * packetSamples;
        uint32_t bytes = 0;
        *frames = 0;
        // Sample-per-packet formats take everything at once, IMA one packet of 64 frames at a time.
        const size_t step = packetFrames == 1 ? whole : packetSamples;
        for (size_t used = 0; step > 0 && used < whole; used += step) {
            // Done for each packet, since the encoder may still refer to the last buffer. It also
            // clears the fields, which is why format, count and rate are set again.
            av_frame_unref(frame);
            frame->format = encoder->sample_fmt;
            frame->nb_samples = int(step / channels);
            frame->sample_rate = encoder->sample_rate;
            if (av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout) < 0 ||
                av_frame_get_buffer(frame, 0) < 0)
                break;
            if (encoder->sample_fmt == AV_SAMPLE_FMT_S16P) {
                // The planar encoders want each channel in its own plane, so sample i of channel c
                // is picked out of the interleaved samples.
                for (size_t c = 0; c < channels; ++c) {
                    auto* plane = reinterpret_cast<int16_t*>(frame->data[c]);
                    for (size_t i = 0; i < step / channels; ++i) plane[i] = waiting[used + i * channels + c];
                }
            } else {
                std::memcpy(frame->data[0], waiting.data() + used, step * 2);
            }
            if (avcodec_send_frame(encoder, frame) < 0) break;
            while (avcodec_receive_packet(encoder, packet) == 0) {
                // Nothing checks the room in target: the caller's buffer must have the size
                // SoundConverterGetBufferSizes gave.
                std::memcpy(target + bytes, packet->data, size_t(packet->size));
                bytes += uint32_t(packet->size);
                av_packet_unref(packet);
            }
            *frames += uint32_t(step / channels);
        }
        waiting.erase(waiting.begin(), waiting.begin() + ptrdiff_t(whole));
        return bytes;
    }
    // Output frames that `frames` input frames may give, with room for what the resampler holds back.
    uint32_t OutFramesFor(uint32_t frames) const {
        // 1000 frames from 22050 to 44100 give 2000 + 256 = 2256. The spare frames also serve the
        // last call, which brings no input and still needs room for what the resampler holds.
        return uint32_t(std::ceil(double(frames) * outRate / inRate)) + 256;
    }

    // Output samples (16-bit) in the output's own format, then packed.
    uint32_t Pack(int made, uint8_t* target) const {
        const size_t samples = size_t(made) * size_t(out.numChannels);
        for (size_t i = 0; i < samples; ++i) {
            const int16_t v = converted[i];
            if (out.sampleSize == 8) {
                // -1 has the high byte -1 and gives 127 as offset binary; for signed output
                // flipping the top bit turns that into 255, which is -1 in 8 bits.
                const uint8_t offset = uint8_t((v >> 8) + 128);
                target[i] = out.format == kTwosComplement ? uint8_t(offset ^ 0x80) : offset;
            } else if (out.format == k16BitLittleEndianFormat) {
                target[2 * i] = uint8_t(v & 0xFF);
                target[2 * i + 1] = uint8_t(uint16_t(v) >> 8);
            } else {
                target[2 * i] = uint8_t(uint16_t(v) >> 8);
                target[2 * i + 1] = uint8_t(v & 0xFF);
            }
        }
        return uint32_t(samples) * uint32_t(out.sampleSize / 8);
    }
};

namespace {

// The compressed formats a converter writes, over libavcodec's encoders.
AVCodecID EncoderOf(OSType format) {
    switch (format) {
    case kIma4Format:
        return AV_CODEC_ID_ADPCM_IMA_QT;
    case kImaBlockFormat:
        return AV_CODEC_ID_ADPCM_IMA_WAV;
    case kMuLawFormat:
        return AV_CODEC_ID_PCM_MULAW;
    case kALawFormat:
        return AV_CODEC_ID_PCM_ALAW;
    default:
        // Means a plain output: no encoder is opened and the samples go through Pack.
        return AV_CODEC_ID_NONE;
    }
}

// The encoder of a compressed output (again, when the block format's block size changes): IMA 4:1
// packs 64 frames into 34 bytes a channel, the block format its encoder's frames into one block of
// `blockBytes`; the others a frame a packet of a byte a channel.
OSErr OpenSoundEncoder(SoundConverterRecord& record, int blockBytes) {
    const AVCodecID compressed = EncoderOf(record.out.format);
    // Only the encoder is replaced when the block size changes; the frame and the packet are kept
    // and used again.
    avcodec_free_context(&record.encoder);
    const AVCodec* codec = avcodec_find_encoder(compressed);
    record.encoder = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
    if (record.frame == nullptr) record.frame = av_frame_alloc();
    if (record.packet == nullptr) record.packet = av_packet_alloc();
    if (record.encoder == nullptr || record.frame == nullptr || record.packet == nullptr) return badFormat;
    AVCodecContext* c = record.encoder;
    const bool planar = compressed == AV_CODEC_ID_ADPCM_IMA_QT || compressed == AV_CODEC_ID_ADPCM_IMA_WAV;
    c->sample_fmt = planar ? AV_SAMPLE_FMT_S16P : AV_SAMPLE_FMT_S16;
    c->sample_rate = record.outRate;
    av_channel_layout_default(&c->ch_layout, record.out.numChannels);
    c->thread_count = 1;
    AVDictionary* options = nullptr;
    // The block size must be given before the encoder is opened, because its frames a packet
    // follow from it.
    if (compressed == AV_CODEC_ID_ADPCM_IMA_WAV)
        av_dict_set(&options, "block_size", std::to_string(blockBytes).c_str(), 0);
    const int opened = avcodec_open2(c, codec, &options);
    av_dict_free(&options);
    if (opened < 0) return badFormat;
    // The frame size of the block format is known only from the opened encoder, so the packet
    // figures are filled in last.
    record.packetFrames = compressed == AV_CODEC_ID_ADPCM_IMA_QT    ? 64
                          : compressed == AV_CODEC_ID_ADPCM_IMA_WAV ? std::max(1, c->frame_size)
                                                                    : 1;
    // Stereo IMA 4:1 gives 68 bytes here: the figure covers every channel, and
    // SoundConverterGetInfo divides it again.
    record.packetBytes = compressed == AV_CODEC_ID_ADPCM_IMA_QT    ? 34 * record.out.numChannels
                         : compressed == AV_CODEC_ID_ADPCM_IMA_WAV ? std::max(1, c->block_align)
                                                                   : record.out.numChannels;
    return noErr;
}

bool Supported(const SoundComponentData& format) {
    const bool eight =
        format.sampleSize == 8 &&
        (format.format == kOffsetBinary || format.format == kRawFormat || format.format == kTwosComplement);
    const bool sixteen = format.sampleSize == 16 &&
                         (format.format == kTwosComplement || format.format == k16BitLittleEndianFormat);
    // The whole part of the rate must not be 0, since OutFramesFor divides by the input's.
    return (eight || sixteen) && (format.numChannels == 1 || format.numChannels == 2) &&
           (format.sampleRate >> 16) > 0;
}

// One input sample as 16-bit signed.
int16_t Unpack(const SoundComponentData& format, const uint8_t* p) {
    if (format.sampleSize == 8) {
        const uint8_t b = p[0];
        // Widens to the full 16-bit range: offset binary 0 gives -32768, 128 gives 0 and 255 gives
        // 32512. Pack's shift by 8 brings the same byte back.
        return int16_t((format.format == kTwosComplement ? int(int8_t(b)) : int(b) - 128) * 256);
    }
    if (format.format == k16BitLittleEndianFormat) return int16_t(uint16_t(p[0] | p[1] << 8));
    return int16_t(uint16_t(p[0] << 8 | p[1]));
}

} // namespace

OSErr SoundConverterOpen(const SoundComponentData* inputFormat, const SoundComponentData* outputFormat,
                         SoundConverter* converter) {
    if (inputFormat == nullptr || outputFormat == nullptr || converter == nullptr) return paramErr;
    *converter = nullptr;
    const AVCodecID compressed = EncoderOf(outputFormat->format);
    // For a compressed output this copy stands in for it in the check, so that only its channels
    // and rate are tested.
    SoundComponentData pcm = *outputFormat;
    if (compressed != AV_CODEC_ID_NONE) {
        // Compressed output: 16-bit samples of the output's channels and rate into the encoder.
        pcm.format = kTwosComplement;
        pcm.sampleSize = 16;
    }
    if (!Supported(*inputFormat) || !Supported(pcm)) return badFormat;
    // Held by a unique_ptr until everything is open, so each error return below frees what was
    // made so far and leaves the caller's converter null.
    auto record = std::make_unique<SoundConverterRecord>();
    record->in = *inputFormat;
    record->out = *outputFormat;
    record->inRate = int(inputFormat->sampleRate >> 16);
    record->outRate = int(outputFormat->sampleRate >> 16);
    AVChannelLayout inLayout;
    AVChannelLayout outLayout;
    av_channel_layout_default(&inLayout, inputFormat->numChannels);
    av_channel_layout_default(&outLayout, outputFormat->numChannels);
    // Both sides are 16-bit interleaved. The resampler changes the rate and mixes between mono and
    // stereo where they differ.
    const int rc = swr_alloc_set_opts2(&record->swr, &outLayout, AV_SAMPLE_FMT_S16, record->outRate,
                                       &inLayout, AV_SAMPLE_FMT_S16, record->inRate, 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    av_channel_layout_uninit(&outLayout);
    if (rc < 0 || swr_init(record->swr) < 0) return badFormat;
    if (compressed != AV_CODEC_ID_NONE) {
        // 1024 is the block size until SoundConverterSetInfo names another; formats other than the
        // block format ignore it.
        if (const OSErr opened = OpenSoundEncoder(*record, 1024); opened != noErr) return opened;
    }
    *converter = record.release();
    return noErr;
}

OSErr SoundConverterClose(SoundConverter converter) {
    delete converter;
    return noErr;
}

OSErr SoundConverterGetBufferSizes(SoundConverter converter, uint32_t inputBytesTarget, uint32_t* inputFrames,
                                   uint32_t* inputBytes, uint32_t* outputBytes) {
    if (converter == nullptr || inputFrames == nullptr || inputBytes == nullptr || outputBytes == nullptr)
        return paramErr;
    // At least one frame, even when the target is smaller than that. For 16-bit stereo at equal
    // rates, 4096 bytes are 1024 frames in, and the output needs (1024 + 256) * 4 = 5120 bytes.
    // For a compressed output each frame is counted as a whole packet, which gives ample room.
    const uint32_t frames = std::max<uint32_t>(1, inputBytesTarget / uint32_t(converter->InFrameBytes()));
    *inputFrames = frames;
    *inputBytes = frames * uint32_t(converter->InFrameBytes());
    *outputBytes = converter->OutFramesFor(frames) * uint32_t(converter->OutFrameBytes());
    return noErr;
}

OSErr SoundConverterGetInfo(SoundConverter converter, OSType selector, void* infoPtr) {
    // What infoPtr must point to depends on the selector: a CompressionInfo, a Handle to be
    // filled, or two 32-bit numbers.
    if (converter == nullptr || infoPtr == nullptr) return paramErr;
    if (selector == siCompressionInfo) {
        // The output's packets: samples and bytes of one channel, and the bytes of a decoded sample.
        auto* info = static_cast<CompressionInfo*>(infoPtr);
        *info = CompressionInfo{};
        info->recordSize = 20;
        info->format = converter->out.format;
        info->samplesPerPacket = uint16_t(converter->packetFrames);
        // For stereo IMA 4:1 this is 68 / 2 = 34 bytes beside 64 samples a packet; a plain 16-bit
        // output gives 2 bytes and 1 sample.
        info->bytesPerPacket =
            uint16_t(converter->encoder == nullptr
                         ? converter->out.sampleSize / 8
                         : converter->packetBytes / std::max<int>(1, converter->out.numChannels));
        info->bytesPerSample = 2;
        return noErr;
    }
    if (selector == siDecompressionParams) {
        // Receives a new handle that the caller must dispose of; it stays null for every format
        // but the block format.
        auto* wave = static_cast<Handle*>(infoPtr);
        *wave = nullptr;
        if (converter->out.format != kImaBlockFormat) return siUnknownInfoType;
        const AVCodecContext* c = converter->encoder;
        // Taken from the opened encoder, so the description matches the blocks it really writes.
        const std::array<uint8_t, 20> block =
            BlockDescription(uint32_t(c->ch_layout.nb_channels), uint32_t(c->sample_rate),
                             uint32_t(c->block_align), uint32_t(c->frame_size));
        *wave = WaveAtoms(kImaBlockFormat, &block);
        return *wave != nullptr ? noErr : memFullErr;
    }
    if (selector != siCompressionFactor) return siUnknownInfoType;
    // One frame in, one frame out: bytes per frame and frames per packet of the input.
    int32_t* factor = static_cast<int32_t*>(infoPtr);
    factor[0] = 1;
    factor[1] = converter->InFrameBytes();
    return noErr;
}

OSErr SoundConverterSetInfo(SoundConverter converter, OSType selector, void* info) {
    if (converter == nullptr) return paramErr;
    if (selector != siDecompressionParams) return siUnknownInfoType;
    int32_t bytes = 0;
    // The information must name the converter's own output format; that of another format is
    // refused.
    if (const OSErr rc = ReadWaveAtoms(static_cast<const HandleRecord*>(info), converter->out.format, &bytes);
        rc != noErr)
        return rc;
    // A block size of the block format's reopens its encoder (before the conversion begins).
    if (converter->out.format == kImaBlockFormat && GoodBlockBytes(bytes) && !converter->begun &&
        bytes != converter->packetBytes)
        return OpenSoundEncoder(*converter, bytes);
    // Also reached when nothing changes: another output format, a block size already in use or not
    // valid, or a conversion that has begun.
    return noErr;
}

void SetSoundConverterBeginFailsForTesting(bool fails) {
    gBeginFails = fails;
}

OSErr SoundConverterBeginConversion(SoundConverter converter) {
    if (converter == nullptr) return paramErr;
    if (gBeginFails) return notEnoughHardwareErr;
    // The resampler and the waiting samples are not reset here.
    converter->begun = true;
    return noErr;
}

OSErr SoundConverterConvertBuffer(SoundConverter converter, const void* inputPtr, uint32_t inputFrames,
                                  void* outputPtr, uint32_t* outputFrames, uint32_t* outputBytes) {
    if (converter == nullptr || outputPtr == nullptr || outputFrames == nullptr || outputBytes == nullptr ||
        (inputPtr == nullptr && inputFrames > 0))
        return paramErr;
    if (!converter->begun) return badFormat;
    const size_t samples = size_t(inputFrames) * size_t(converter->in.numChannels);
    const int step = converter->in.sampleSize / 8;
    converter->scratch.resize(samples);
    const uint8_t* source = static_cast<const uint8_t*>(inputPtr);
    // Every input format becomes 16-bit signed here, so the resampler needs only one setting.
    for (size_t i = 0; i < samples; ++i)
        converter->scratch[i] = Unpack(converter->in, source + i * size_t(step));
    const uint32_t room = converter->OutFramesFor(inputFrames);
    converter->converted.resize(size_t(room) * size_t(converter->out.numChannels));
    uint8_t* target[1] = {reinterpret_cast<uint8_t*>(converter->converted.data())};
    const uint8_t* input[1] = {reinterpret_cast<const uint8_t*>(converter->scratch.data())};
    // The resampler may keep some input for its filter, so fewer frames can come out than the
    // rates suggest; the rest follow in later calls or at the end.
    const int made = swr_convert(converter->swr, target, int(room), input, int(inputFrames));
    if (made < 0) return badFormat;
    // With an encoder both outputs may be 0: a short buffer that completes no packet only adds to
    // the waiting samples.
    if (converter->encoder != nullptr) {
        *outputBytes = converter->Encode(made, static_cast<uint8_t*>(outputPtr), outputFrames, false);
        return noErr;
    }
    *outputFrames = uint32_t(made);
    *outputBytes = converter->Pack(made, static_cast<uint8_t*>(outputPtr));
    return noErr;
}

OSErr SoundConverterEndConversion(SoundConverter converter, void* outputPtr, uint32_t* outputFrames,
                                  uint32_t* outputBytes) {
    if (converter == nullptr || outputPtr == nullptr || outputFrames == nullptr || outputBytes == nullptr)
        return paramErr;
    if (!converter->begun) return badFormat;
    // Cleared before the work, so the converter must be begun again before any further buffer,
    // even if this call fails.
    converter->begun = false;
    // No input is left, so this is just the 256 spare frames.
    const uint32_t room = converter->OutFramesFor(0);
    converter->converted.resize(size_t(room) * size_t(converter->out.numChannels));
    uint8_t* target[1] = {reinterpret_cast<uint8_t*>(converter->converted.data())};
    // A null input makes the resampler give out what it still holds.
    const int made = swr_convert(converter->swr, target, int(room), nullptr, 0);
    if (made < 0) return badFormat;
    // The last argument pads the final packet: 22 waiting frames of IMA 4:1 are filled up with
    // silence to 64 and encoded.
    if (converter->encoder != nullptr) {
        *outputBytes = converter->Encode(made, static_cast<uint8_t*>(outputPtr), outputFrames, true);
        return noErr;
    }
    *outputFrames = uint32_t(made);
    *outputBytes = converter->Pack(made, static_cast<uint8_t*>(outputPtr));
    return noErr;
}

} // namespace qt
