// Synchronous readers of ASF files over libavformat and libavcodec: the profile's streams, outputs and
// their media types, samples stored or decoded, ranges, header attributes and sample properties.
#include "outside/wmformat/WmFormat.h"

#include "outside/avload/PictureRows.h"
#include "outside/com/CountedObject.h"
#include "outside/vfw/WaveFormat.h"
#include "outside/win32/files/WinPath.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace wmformat {

namespace {

// Opens an ASF file per reader and hands out, stream by stream, either packets as stored or
// pictures and sound decoded to a chosen RGB or PCM type. Open fills streams_, whose positions are
// the output numbers; GetNextSample reads packets, Decoded converts frames, Queue and Finish fill
// the pending samples, and a Buffer carries one to the caller. The streams share one file
// position, so a read for one passes over the packets of the others. A change of mode, output or
// range resets the stream's decoding state, which the next decoded read builds anew. Nothing here
// locks, so calls on one reader must not overlap.
constexpr AVRational kHundredNs{1, 10000000};
constexpr uint32_t kSampleCleanPoint = 1; // a key frame
// Creations still to be refused; WMCreateSyncReader counts it down and never below 0.
std::atomic<int32_t> g_failCreations{0};
std::atomic<int32_t> g_liveReaders{0};
std::atomic<int64_t> g_delivered{0};
std::atomic<int64_t> g_rangesSet{0};

// The constant exists for its side effect: the comma expression sets libav's log level during
// static initialization and then yields true.
[[maybe_unused]] const bool g_quietLibav = (av_log_set_level(AV_LOG_QUIET), true);

// A media type with its format block, as the readers keep and hand out types.
struct Type {
    GUID major;
    GUID subtype;
    int32_t fixedSize = 1;
    int32_t temporal = 0;
    uint32_t sampleSize = 0;
    GUID formatType;
    // Held by value, so a copied Type has its own block and outlives the object it was copied
    // from.
    std::vector<uint8_t> format;
};

// A video info block of a picture of width x height and depth bits, rows bottom-up.
std::vector<uint8_t> VideoInfo(int32_t width, int32_t height, int32_t bits, int64_t averageTimePerFrame) {
    // Zero-filled, so that only fields other than 0 are written: both rectangles keep left and top
    // at 0, and their right and bottom edges take the width and height.
    std::vector<uint8_t> block(kVideoInfoBytes, 0);
    uint8_t* at = block.data();
    vfw::PutLe32(at + 8, uint32_t(width));
    vfw::PutLe32(at + 12, uint32_t(height));
    vfw::PutLe32(at + 24, uint32_t(width));
    vfw::PutLe32(at + 28, uint32_t(height));
    vfw::PutLe32(at + kVideoInfoAvgTimePerFrame, uint32_t(averageTimePerFrame));
    // The 64-bit time goes in as two little-endian halves, the low one first.
    vfw::PutLe32(at + kVideoInfoAvgTimePerFrame + 4, uint32_t(uint64_t(averageTimePerFrame) >> 32));
    uint8_t* header = at + kVideoInfoBitmapHeader;
    vfw::PutLe32(header, 40);
    vfw::PutLe32(header + 4, uint32_t(width));
    vfw::PutLe32(header + 8, uint32_t(height));
    vfw::PutLe16(header + 12, 1);
    vfw::PutLe16(header + 14, uint16_t(bits));
    // The image size uses rows padded to 4 bytes. A width of 5 at 24 bits has 120 bits a row, (120
    // + 31) / 32 = 4 words, thus 16 bytes.
    vfw::PutLe32(header + 20, uint32_t(((width * bits + 31) / 32) * 4 * height));
    return block;
}

// In 64 bits: a stored stream's width comes from the file and may be anything an int holds.
int64_t VideoRowBytes(int64_t width, int32_t bits) {
    return (width * bits + 31) / 32 * 4;
}

// Owns the bytes of one delivered sample, and the pixel aspect ratio of its stream when there is
// one. It is born with one reference, which GetNextSample passes to the caller; pointers from
// GetBuffer are good until the last Release.
class Buffer final : public INSSBuffer3 {
public:
    explicit Buffer(std::vector<uint8_t> bytes, std::optional<std::pair<uint8_t, uint8_t>> aspect)
        : bytes_(std::move(bytes)), aspect_(aspect) {}

    HRESULT QueryInterface(const GUID& iid, void** object) override {
        if (object == nullptr) return com::kEPointer;
        *object = nullptr;
        if (iid != com::kIidIUnknown && iid != kIidINSSBuffer && iid != kIidINSSBuffer3)
            return com::kENoInterface;
        *object = static_cast<INSSBuffer3*>(this);
        AddRef();
        return com::kSOk;
    }
    uint32_t AddRef() override { return ++references_; }
    uint32_t Release() override {
        const uint32_t left = --references_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT GetLength(uint32_t* length) override {
        if (length == nullptr) return com::kEPointer;
        *length = uint32_t(bytes_.size());
        return com::kSOk;
    }
    // The length can only shrink. Resizing to a smaller size does not reallocate, so a pointer the
    // caller got earlier still points at the data.
    HRESULT SetLength(uint32_t length) override {
        if (length > bytes_.size()) return com::kEInvalidArg;
        bytes_.resize(length);
        return com::kSOk;
    }
    HRESULT GetMaxLength(uint32_t* length) override { return GetLength(length); }
    HRESULT GetBuffer(uint8_t** buffer) override {
        if (buffer == nullptr) return com::kEPointer;
        *buffer = bytes_.data();
        return com::kSOk;
    }
    HRESULT GetBufferAndLength(uint8_t** buffer, uint32_t* length) override {
        if (buffer == nullptr || length == nullptr) return com::kEPointer;
        *buffer = bytes_.data();
        *length = uint32_t(bytes_.size());
        return com::kSOk;
    }
    HRESULT GetProperty(const GUID& id, void* value, uint32_t* size) override {
        if (size == nullptr) return com::kEPointer;
        // An aspect ratio the stream did not give is answered like an unknown property, not as
        // 1:1.
        if (id != kSampleExtensionPixelAspectRatio || !aspect_) return kNsEUnsupportedProperty;
        // The room offered must be read before the same variable is overwritten with the size
        // needed. A null value is then a pure size query, and a caller with too little room still
        // learns that it needs 2.
        const uint32_t room = *size;
        *size = 2;
        if (value == nullptr) return com::kSOk;
        if (room < 2) return kAsfEBufferTooSmall;
        static_cast<uint8_t*>(value)[0] = aspect_->first;
        static_cast<uint8_t*>(value)[1] = aspect_->second;
        return com::kSOk;
    }

private:
    // Private, so that the object can end only through Release, never on the stack or by a direct
    // delete.
    ~Buffer() = default;
    std::atomic<uint32_t> references_{1};
    std::vector<uint8_t> bytes_;
    std::optional<std::pair<uint8_t, uint8_t>> aspect_;
};

// Hands out a private copy of a media type. Changing it with SetMediaType alters this object only;
// a reader's output changes when the object is passed to SetOutputProps.
class MediaProps final : public IWMOutputMediaProps {
public:
    explicit MediaProps(Type type) : type_(std::move(type)) {}
    const Type& Held() const { return type_; }

    HRESULT QueryInterface(const GUID& iid, void** object) override {
        if (object == nullptr) return com::kEPointer;
        *object = nullptr;
        if (iid != com::kIidIUnknown && iid != kIidIWMMediaProps && iid != kIidIWMOutputMediaProps)
            return com::kENoInterface;
        *object = static_cast<IWMOutputMediaProps*>(this);
        AddRef();
        return com::kSOk;
    }
    uint32_t AddRef() override { return ++references_; }
    uint32_t Release() override {
        const uint32_t left = --references_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT GetType(GUID* type) override {
        if (type == nullptr) return com::kEPointer;
        *type = type_.major;
        return com::kSOk;
    }
    // Meant to be called twice: with a null type for the size, then with a buffer of that size.
    // The structure and its format block share the one buffer, the block right behind the
    // structure.
    HRESULT GetMediaType(WM_MEDIA_TYPE* type, uint32_t* size) override {
        if (size == nullptr) return com::kEPointer;
        const uint32_t needed = uint32_t(sizeof(WM_MEDIA_TYPE) + type_.format.size());
        const uint32_t room = *size;
        *size = needed;
        if (type == nullptr) return com::kSOk;
        if (room < needed) return kAsfEBufferTooSmall;
        // The format pointer written below leads into the caller's own buffer, so it stays valid
        // without this object but must not outlive or be moved apart from that buffer.
        auto* block = reinterpret_cast<uint8_t*>(type) + sizeof(WM_MEDIA_TYPE);
        *type = WM_MEDIA_TYPE{type_.major,
                              type_.subtype,
                              type_.fixedSize,
                              type_.temporal,
                              type_.sampleSize,
                              type_.formatType,
                              nullptr,
                              uint32_t(type_.format.size()),
                              block};
        std::copy(type_.format.begin(), type_.format.end(), block);
        return com::kSOk;
    }
    HRESULT SetMediaType(const WM_MEDIA_TYPE* type) override {
        // A null format pointer is accepted when the length is 0; the assign below then copies an
        // empty range.
        if (type == nullptr || (type->cbFormat > 0 && type->pbFormat == nullptr)) return com::kEPointer;
        type_.major = type->majortype;
        type_.subtype = type->subtype;
        type_.fixedSize = type->bFixedSizeSamples;
        type_.temporal = type->bTemporalCompression;
        type_.sampleSize = type->lSampleSize;
        type_.formatType = type->formattype;
        // The bytes are copied, so the caller may free its type right after the call.
        type_.format.assign(type->pbFormat, type->pbFormat + type->cbFormat);
        return com::kSOk;
    }

private:
    ~MediaProps() = default;
    std::atomic<uint32_t> references_{1};
    Type type_;
};

// Describes one stream of the profile from values copied at creation, so it does not depend on the
// reader staying open. Type queries pass to an inner MediaProps, and the stored type cannot be
// changed through it.
class StreamConfig final : public IWMStreamConfig, public IWMMediaProps {
public:
    StreamConfig(GUID type, uint16_t number, uint32_t bitrate, Type stored)
        : type_(type), number_(number), bitrate_(bitrate), stored_(new MediaProps(std::move(stored))) {}

    HRESULT QueryInterface(const GUID& iid, void** object) override {
        if (object == nullptr) return com::kEPointer;
        *object = nullptr;
        // IUnknown is answered through one fixed base: the class has two, and COM expects the same
        // pointer for every IUnknown query on an object.
        if (iid == com::kIidIUnknown || iid == kIidIWMStreamConfig)
            *object = static_cast<IWMStreamConfig*>(this);
        else if (iid == kIidIWMMediaProps)
            *object = static_cast<IWMMediaProps*>(this);
        else
            return com::kENoInterface;
        AddRef();
        return com::kSOk;
    }
    uint32_t AddRef() override { return ++references_; }
    uint32_t Release() override {
        const uint32_t left = --references_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT GetStreamType(GUID* type) override {
        if (type == nullptr) return com::kEPointer;
        *type = type_;
        return com::kSOk;
    }
    HRESULT GetStreamNumber(uint16_t* number) override {
        if (number == nullptr) return com::kEPointer;
        *number = number_;
        return com::kSOk;
    }
    HRESULT GetBitrate(uint32_t* bitrate) override {
        if (bitrate == nullptr) return com::kEPointer;
        *bitrate = bitrate_;
        return com::kSOk;
    }
    HRESULT GetType(GUID* type) override { return stored_->GetType(type); }
    HRESULT GetMediaType(WM_MEDIA_TYPE* type, uint32_t* size) override {
        return stored_->GetMediaType(type, size);
    }
    HRESULT SetMediaType(const WM_MEDIA_TYPE*) override { return kNsEInvalidRequest; }

private:
    // Gives back the first reference of stored_, the one its creation in the constructor made.
    ~StreamConfig() { stored_->Release(); }
    std::atomic<uint32_t> references_{1};
    GUID type_;
    uint16_t number_;
    uint32_t bitrate_;
    MediaProps* stored_;
};

// One sample waiting to be handed out.
struct Sample {
    std::vector<uint8_t> bytes;
    int64_t time = 0;
    int64_t duration = 0;
    uint32_t flags = 0;
};

// One audio or video stream with its chosen output and its decoding state. It points into the
// AVFormatContext, so it must be destroyed before the context is closed.
struct Stream {
    AVStream* av = nullptr;
    uint16_t number = 0;
    GUID major;
    uint32_t bitrate = 0;
    bool compressed = false;
    bool discrete = false;
    uint32_t speakerConfig = 0;
    Type output;
    // Decoding state.
    AVCodecContext* codec = nullptr;
    std::unique_ptr<avload::PictureRows> rows; // made with the first picture
    SwrContext* resampler = nullptr;
    // A queue, because one packet may decode to several frames, and the end of a range's search
    // releases two samples at once.
    std::deque<Sample> pending;
    bool ended = false;
    int64_t target = -1; // after a range is set: the time whose sample comes first
    // The latest sample at or before target, kept back until a later one shows whether it was the
    // last such one.
    std::optional<Sample> held;
    int64_t frameDuration = 0; // 100-ns units, from the stream's rate (0 unknown)

    ~Stream() { Reset(); }
    // Drops all that depends on the output type or file position. The decoder, converter and
    // resampler become null, which makes the next decoded read create them for the current
    // settings. The flags ended and target are left for the caller: SetRange sets them itself.
    void Reset() {
        avcodec_free_context(&codec);
        rows.reset();
        swr_free(&resampler);
        pending.clear();
        held.reset();
    }
    int32_t Channels() const { return av->codecpar->ch_layout.nb_channels; }
    // The speaker mask of the source. A layout without a native mask gets the default for its
    // channel count: two channels of unspecified order give stereo, mask 3. Where the default has
    // no mask either, the result is 0, and Decoded then chooses by channel count.
    uint64_t SourceMask() const {
        const AVChannelLayout& layout = av->codecpar->ch_layout;
        if (layout.order == AV_CHANNEL_ORDER_NATIVE) return layout.u.mask;
        AVChannelLayout made;
        av_channel_layout_default(&made, std::max(layout.nb_channels, 1));
        const uint64_t mask = made.order == AV_CHANNEL_ORDER_NATIVE ? made.u.mask : 0;
        av_channel_layout_uninit(&made);
        return mask;
    }
};

Type AudioType(int32_t channels, int32_t rate, int32_t bits, bool extensible, uint32_t mask) {
    vfw::WaveFormat wave;
    wave.formatTag = extensible ? vfw::kWaveFormatExtensible : vfw::kWaveFormatPcm;
    wave.channels = uint16_t(channels);
    wave.samplesPerSecond = uint32_t(rate);
    wave.bitsPerSample = uint16_t(bits);
    // Bytes of one sample over all channels: 2 channels of 16 bits give 4, and at 44100 samples a
    // second 176400 bytes a second.
    wave.blockAlign = uint16_t(channels * bits / 8);
    wave.averageBytesPerSecond = wave.samplesPerSecond * wave.blockAlign;
    wave.validBitsPerSample = uint16_t(bits);
    wave.channelMask = mask;
    std::memcpy(wave.subformat, vfw::kSubformatPcm, sizeof wave.subformat);
    Type type{kMediaTypeAudio,     kMediaSubtypePcm,         1, 0, wave.blockAlign,
              kFormatWaveFormatEx, vfw::PackWaveFormat(wave)};
    return type;
}

Type VideoType(int32_t width, int32_t height, int32_t bits, int64_t averageTimePerFrame) {
    // Any depth other than 32 is labelled RGB24, so callers pass 24 or 32. The sample size is a
    // full picture: 320 x 240 at 24 bits gives rows of 960 bytes and 230400 in all, clamped to
    // what 32 bits hold.
    return Type{kMediaTypeVideo,
                bits == 32 ? kMediaSubtypeRgb32 : kMediaSubtypeRgb24,
                1,
                0,
                uint32_t(std::clamp<int64_t>(VideoRowBytes(width, bits) * int64_t(height), 0, UINT32_MAX)),
                kFormatVideoInfo,
                VideoInfo(width, height, bits, averageTimePerFrame)};
}

// One object behind three interfaces with a common reference count: reading, profile and header
// attributes. A reference to any of them keeps the file open unless Close is called.
class SyncReader final : public IWMSyncReader, public IWMProfile, public IWMHeaderInfo {
public:
    SyncReader() { ++g_liveReaders; }

    HRESULT QueryInterface(const GUID& iid, void** object) override {
        if (object == nullptr) return com::kEPointer;
        *object = nullptr;
        if (iid == com::kIidIUnknown || iid == kIidIWMSyncReader)
            *object = static_cast<IWMSyncReader*>(this);
        else if (iid == kIidIWMProfile)
            *object = static_cast<IWMProfile*>(this);
        else if (iid == kIidIWMHeaderInfo)
            *object = static_cast<IWMHeaderInfo*>(this);
        else
            return com::kENoInterface;
        AddRef();
        return com::kSOk;
    }
    uint32_t AddRef() override { return ++references_; }
    uint32_t Release() override {
        const uint32_t left = --references_;
        if (left == 0) delete this;
        return left;
    }

    HRESULT Open(const char16_t* file) override;
    HRESULT Close() override {
        // The streams go first, because they point into the context freed next. Calling this on a
        // closed reader does nothing, which the destructor relies on.
        streams_.clear();
        if (context_ != nullptr) avformat_close_input(&context_);
        return com::kSOk;
    }
    HRESULT SetRange(uint64_t start, int64_t duration) override;
    HRESULT GetNextSample(uint16_t stream, INSSBuffer** sample, uint64_t* time, uint64_t* duration,
                          uint32_t* flags, uint32_t* output, uint16_t* streamNumber) override;
    HRESULT SetReadStreamSamples(uint16_t stream, int32_t compressed) override {
        Stream* held = Find(stream);
        if (held == nullptr) return com::kEInvalidArg;
        held->compressed = compressed != 0;
        // Samples already queued in the other form are dropped, so stored and decoded data never
        // mix. The file position is not moved.
        held->Reset();
        return com::kSOk;
    }
    HRESULT GetOutputCount(uint32_t* count) override {
        if (count == nullptr) return com::kEPointer;
        *count = uint32_t(streams_.size());
        return com::kSOk;
    }
    HRESULT GetOutputNumberForStream(uint16_t stream, uint32_t* output) override {
        if (output == nullptr) return com::kEPointer;
        // The output number is the place in streams_, while the stream number comes from the file:
        // a file whose only stream has number 2 has output 0.
        for (size_t i = 0; i < streams_.size(); ++i) {
            if (streams_[i]->number == stream) {
                *output = uint32_t(i);
                return com::kSOk;
            }
        }
        return com::kEInvalidArg;
    }
    HRESULT GetOutputProps(uint32_t output, IWMOutputMediaProps** props) override {
        if (props == nullptr) return com::kEPointer;
        *props = nullptr;
        if (output >= streams_.size()) return com::kEInvalidArg;
        *props = new MediaProps(streams_[output]->output);
        return com::kSOk;
    }
    HRESULT SetOutputProps(uint32_t output, IWMOutputMediaProps* props) override;
    HRESULT GetOutputFormatCount(uint32_t output, uint32_t* count) override {
        if (count == nullptr) return com::kEPointer;
        if (output >= streams_.size()) return com::kEInvalidArg;
        *count = uint32_t(Offered(*streams_[output]).size());
        return com::kSOk;
    }
    HRESULT GetOutputFormat(uint32_t output, uint32_t format, IWMOutputMediaProps** props) override {
        if (props == nullptr) return com::kEPointer;
        *props = nullptr;
        if (output >= streams_.size()) return com::kEInvalidArg;
        const std::vector<Type> offered = Offered(*streams_[output]);
        if (format >= offered.size()) return com::kEInvalidArg;
        *props = new MediaProps(offered[format]);
        return com::kSOk;
    }
    HRESULT SetOutputSetting(uint32_t output, const char16_t* name, WMT_ATTR_DATATYPE type,
                             const uint8_t* value, uint16_t length) override {
        if (name == nullptr || value == nullptr) return com::kEPointer;
        if (output >= streams_.size()) return com::kEInvalidArg;
        Stream& stream = *streams_[output];
        const std::u16string setting(name);
        // Affects only what Offered lists and SetOutputProps accepts, so it must be set before an
        // output of more than two channels is asked for. The output in use stays as it is.
        if (setting == u"EnableDiscreteOutput" && type == WMT_TYPE_BOOL && length >= 4) {
            stream.discrete = vfw::Le32(value) != 0;
            return com::kSOk;
        }
        if (setting == u"SpeakerConfig" && type == WMT_TYPE_DWORD && length >= 4) {
            stream.speakerConfig = vfw::Le32(value);
            return com::kSOk;
        }
        return kNsEUnsupportedProperty;
    }

    // Each stream has exactly one output, so the two counts are the same.
    HRESULT GetStreamCount(uint32_t* count) override { return GetOutputCount(count); }
    HRESULT GetStream(uint32_t index, IWMStreamConfig** config) override {
        if (config == nullptr) return com::kEPointer;
        *config = nullptr;
        if (index >= streams_.size()) return com::kEInvalidArg;
        const Stream& stream = *streams_[index];
        *config = new StreamConfig(stream.major, stream.number, stream.bitrate, StoredType(stream));
        return com::kSOk;
    }

    HRESULT GetAttributeByName(uint16_t* stream, const char16_t* name, WMT_ATTR_DATATYPE* type,
                               uint8_t* value, uint16_t* length) override;

private:
    ~SyncReader() {
        Close();
        --g_liveReaders;
    }
    Stream* Find(uint16_t number) {
        for (auto& stream : streams_)
            if (stream->number == number) return stream.get();
        return nullptr;
    }
    std::vector<Type> Offered(const Stream& stream) const;
    static Type StoredType(const Stream& stream);
    void MeasureBitrates();
    bool OpenDecoder(Stream& stream);
    void Decoded(Stream& stream, AVFrame* frame);
    void Queue(Stream& stream, Sample sample);
    void Finish(Stream& stream);

    std::atomic<uint32_t> references_{1};
    AVFormatContext* context_ = nullptr;
    std::vector<std::unique_ptr<Stream>> streams_;
};

HRESULT SyncReader::Open(const char16_t* file) {
    if (file == nullptr) return com::kEPointer;
    // One file at a time: a second Open is refused until Close, and the open file stays usable.
    if (context_ != nullptr) return kNsEInvalidRequest;
    const win32::detail::HostPath where = win32::detail::ResolvePath(file);
    // Folders and other things that are not regular files are answered like missing ones:
    // 0x80070000 | 2 is 0x80070002, the HRESULT of "file not found". An error from the path lookup
    // goes into the low bits instead.
    if (where.error != 0 || !where.exists || !S_ISREG(where.st.st_mode))
        return HRESULT(0x80070000u | (where.error != 0 ? where.error : 2u));
    if (avformat_open_input(&context_, where.path.c_str(), nullptr, nullptr) < 0) {
        context_ = nullptr;
        return kNsEInvalidInputFormat;
    }
    // libavformat opens many containers, so the demuxer's name is checked to let in ASF alone. The
    // stream search fills in parameters and frame rates used below.
    if (context_->iformat == nullptr || std::strcmp(context_->iformat->name, "asf") != 0 ||
        avformat_find_stream_info(context_, nullptr) < 0) {
        avformat_close_input(&context_);
        return kNsEInvalidInputFormat;
    }
    for (unsigned i = 0; i < context_->nb_streams; ++i) {
        AVStream* av = context_->streams[i];
        const AVMediaType kind = av->codecpar->codec_type;
        if (kind != AVMEDIA_TYPE_VIDEO && kind != AVMEDIA_TYPE_AUDIO) continue;
        // A picture larger than any output the reader makes (sides 1 to 16384) is not offered: its
        // frames would be converted to its stored size.
        if (kind == AVMEDIA_TYPE_VIDEO && (av->codecpar->width < 1 || av->codecpar->height < 1 ||
                                           av->codecpar->width > 16384 || av->codecpar->height > 16384))
            continue;
        auto stream = std::make_unique<Stream>();
        stream->av = av;
        // The file's own number is preferred; without one the container index plus 1 serves, so 0
        // is never given out. GetAttributeByName uses 0 for the file as a whole.
        stream->number = uint16_t(av->id > 0 ? av->id : int(i) + 1);
        stream->major = kind == AVMEDIA_TYPE_VIDEO ? kMediaTypeVideo : kMediaTypeAudio;
        stream->bitrate = uint32_t(std::clamp<int64_t>(av->codecpar->bit_rate, 0, UINT32_MAX));
        if (kind == AVMEDIA_TYPE_VIDEO) {
            const AVRational rate = av->avg_frame_rate.num > 0 ? av->avg_frame_rate : av->r_frame_rate;
            // Time of one frame in 100 ns units: 25 frames a second give 10000000 * 1 / 25 =
            // 400000. It becomes the duration of decoded pictures, and of stored packets that name
            // none.
            stream->frameDuration = rate.num > 0 ? av_rescale(10000000, rate.den, rate.num) : 0;
            // The stored header names no time per frame: the reader leaves it 0, as the file does.
            stream->output = VideoType(av->codecpar->width, av->codecpar->height, 24, 0);
        } else {
            const int32_t channels = std::max(stream->Channels(), 1);
            // The starting output has at most two channels, so a six-channel stream is mixed down
            // to stereo until SetOutputProps chooses otherwise.
            stream->output = AudioType(std::min(channels, 2), av->codecpar->sample_rate, 16, false, 0);
        }
        streams_.push_back(std::move(stream));
    }
    if (streams_.empty()) {
        // Closing here leaves the reader ready for another Open.
        Close();
        return kNsEInvalidInputFormat;
    }
    // Comes last, since it needs the finished list and may read through the whole file before
    // setting it back to the start.
    MeasureBitrates();
    return com::kSOk;
}

// A stream the file names no bit rate of gets the rate of its stored samples over the file's length.
void SyncReader::MeasureBitrates() {
    bool missing = false;
    for (const auto& stream : streams_) missing = missing || stream->bitrate == 0;
    // The pass over the file is spared when every stream has a rate.
    if (!missing) return;
    // Sized by the container's streams, not by streams_, because packets of streams that were not
    // taken up are counted too.
    std::vector<int64_t> bytes(context_->nb_streams, 0);
    int64_t last = 0;
    AVPacket* packet = av_packet_alloc();
    if (packet == nullptr) return;
    while (av_read_frame(context_, packet) >= 0) {
        bytes[size_t(packet->stream_index)] += packet->size;
        // Without a length in the header, the latest time stamp of any packet stands for it.
        if (packet->pts != AV_NOPTS_VALUE)
            last =
                std::max(last, av_rescale_q(packet->pts, context_->streams[packet->stream_index]->time_base,
                                            kHundredNs));
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    // The file's length in 100 ns units (a header's length may lie far beyond 64 bits of them).
    const int64_t length =
        context_->duration > 0 && context_->duration <= INT64_MAX / 10 ? context_->duration * 10 : last;
    for (auto& stream : streams_) {
        if (stream->bitrate != 0 || length <= 0) continue;
        // Bits over time: 1000000 bytes over 10 seconds, which is 100000000 units, give 8000000 *
        // 10000000 / 100000000 = 800000 bits a second. av_rescale keeps the product from
        // overflowing on the way.
        stream->bitrate = uint32_t(std::clamp<int64_t>(
            av_rescale(bytes[size_t(stream->av->index)] * 8, 10000000, length), 0, UINT32_MAX));
    }
    // Back to the start, or the first GetNextSample would find the end of the file.
    av_seek_frame(context_, -1, 0, AVSEEK_FLAG_BACKWARD);
}

// The stream's type as stored: the compression and size of its video, or its audio's wave format.
Type SyncReader::StoredType(const Stream& stream) {
    const AVCodecParameters& parameters = *stream.av->codecpar;
    if (stream.major == kMediaTypeVideo) {
        Type type = VideoType(parameters.width, parameters.height, 24, 0);
        // The subtype is the codec tag put in front of the fixed tail that media subtypes made
        // from such tags share. The same tag goes into the bitmap header's compression field
        // below, so both name the same codec.
        type.subtype =
            GUID{parameters.codec_tag, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
        type.temporal = 1;
        vfw::PutLe32(type.format.data() + kVideoInfoBitmapHeader + 16, parameters.codec_tag);
        return type;
    }
    vfw::WaveFormat wave;
    wave.formatTag = uint16_t(parameters.codec_tag);
    wave.channels = uint16_t(std::max(stream.Channels(), 1));
    wave.samplesPerSecond = uint32_t(parameters.sample_rate);
    wave.bitsPerSample =
        uint16_t(parameters.bits_per_coded_sample > 0 ? parameters.bits_per_coded_sample : 16);
    wave.blockAlign = uint16_t(parameters.block_align);
    // The rate the file names, in bytes: 64000 bits a second give 8000. A measured rate in
    // stream.bitrate is not used here.
    wave.averageBytesPerSecond = uint32_t(std::clamp<int64_t>(parameters.bit_rate / 8, 0, UINT32_MAX));
    Type type{kMediaTypeAudio,
              GUID{parameters.codec_tag, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}},
              0,
              0,
              wave.blockAlign,
              kFormatWaveFormatEx,
              vfw::PackWaveFormat(wave)};
    return type;
}

// The formats a caller may choose from, in a fixed order, since GetOutputFormat addresses them by
// index. Video offers its stored size at 32 and 24 bits. Audio of more than two channels offers
// all its channels only while discrete output is on, which also changes what an index means, so a
// list should be read again after that setting changes.
std::vector<Type> SyncReader::Offered(const Stream& stream) const {
    const AVCodecParameters& parameters = *stream.av->codecpar;
    if (stream.major == kMediaTypeVideo)
        return {VideoType(parameters.width, parameters.height, 32, 0),
                VideoType(parameters.width, parameters.height, 24, 0)};
    const int32_t channels = std::max(stream.Channels(), 1);
    const int32_t rate = parameters.sample_rate;
    if (channels > 2 && stream.discrete)
        return {AudioType(channels, rate, 16, true, uint32_t(stream.SourceMask())),
                AudioType(2, rate, 16, false, 0)};
    return {AudioType(std::min(channels, 2), rate, 16, false, 0),
            AudioType(std::min(channels, 2), rate, 8, false, 0)};
}

// Checks the proposed type fully before touching the stream, so a refusal leaves the old output
// working. The accepted output is rebuilt by VideoType or AudioType from the few values that
// matter, which keeps derived fields such as row size and block alignment consistent.
HRESULT SyncReader::SetOutputProps(uint32_t output, IWMOutputMediaProps* props) {
    if (props == nullptr) return com::kEPointer;
    if (output >= streams_.size()) return com::kEInvalidArg;
    Stream& stream = *streams_[output];
    uint32_t size = 0;
    // Only the size is wanted here; the room made below never falls under the bare structure,
    // which is read whatever the object answered.
    props->GetMediaType(nullptr, &size);
    std::vector<uint8_t> room(std::max<uint32_t>(size, sizeof(WM_MEDIA_TYPE)) + 8);
    // The format pointer filled in by the next call leads into room, which must therefore live
    // until the checks are done.
    auto* type = reinterpret_cast<WM_MEDIA_TYPE*>(room.data());
    if (com::Failed(props->GetMediaType(type, &size))) return kNsEInvalidOutputFormat;
    if (type->majortype != stream.major) return kNsEInvalidOutputFormat;
    if (stream.major == kMediaTypeVideo) {
        // The block's length is tested before the header inside it is read.
        if ((type->subtype != kMediaSubtypeRgb32 && type->subtype != kMediaSubtypeRgb24) ||
            type->formattype != kFormatVideoInfo || type->cbFormat < kVideoInfoBytes)
            return kNsEInvalidOutputFormat;
        const uint8_t* header = type->pbFormat + kVideoInfoBitmapHeader;
        const int32_t width = int32_t(vfw::Le32(header + 4));
        // Only the size of the height counts. The output is stored with a positive one, which
        // Decoded needs for its buffer size and for the start of the bottom-up rows.
        const int32_t height = std::abs(int32_t(vfw::Le32(header + 8)));
        // The size need not be the stored one, as Decoded scales. The limit keeps a row within
        // 16384 * 4 = 65536 bytes and a picture within 1 GiB.
        if (width < 1 || height < 1 || width > 16384 || height > 16384) return kNsEInvalidOutputFormat;
        const int32_t bits = type->subtype == kMediaSubtypeRgb32 ? 32 : 24;
        stream.output = VideoType(width, height, bits, 0);
    } else {
        vfw::WaveFormat wave;
        if (type->formattype != kFormatWaveFormatEx ||
            !vfw::UnpackWaveFormat(type->pbFormat, type->cbFormat, wave))
            return kNsEInvalidOutputFormat;
        const bool extensible = wave.formatTag == vfw::kWaveFormatExtensible;
        // Plain PCM or the extensible form with the PCM subformat, at 8 or 16 bits. The rate may
        // differ from the source, since the resampler converts it.
        if ((wave.formatTag != vfw::kWaveFormatPcm &&
             !(extensible && vfw::SubformatIs(wave, vfw::kSubformatPcm))) ||
            (wave.bitsPerSample != 8 && wave.bitsPerSample != 16) || wave.channels < 1 || wave.channels > 8 ||
            wave.samplesPerSecond < 1000 || wave.samplesPerSecond > 384000)
            return kNsEInvalidOutputFormat;
        // Beyond two channels only as the stream's own channels, with discrete output on.
        if (wave.channels > 2 && (!stream.discrete || wave.channels != stream.Channels()))
            return kNsEInvalidOutputFormat;
        stream.output = AudioType(wave.channels, int32_t(wave.samplesPerSecond), wave.bitsPerSample,
                                  extensible, extensible ? uint32_t(stream.SourceMask()) : 0);
    }
    // The converter and resampler were built for the old output; samples queued in the old format
    // go with them.
    stream.Reset();
    return com::kSOk;
}

HRESULT SyncReader::SetRange(uint64_t start, int64_t /*duration*/) {
    ++g_rangesSet;
    if (context_ == nullptr) return kNsENotConfigured;
    // From 100 ns units to the microseconds that av_seek_frame takes for stream -1: 15000000
    // becomes 1500000, which is 1.5 seconds.
    const int64_t microseconds = int64_t(std::min<uint64_t>(start, uint64_t(INT64_MAX / 2)) / 10);
    // Seeking backward lands at or before the start, so decoding has what it needs to reach it;
    // Queue then drops what is too early. If the seek fails, reading starts at the beginning, with
    // the same result for decoded streams but more work.
    if (av_seek_frame(context_, -1, microseconds, AVSEEK_FLAG_BACKWARD) < 0)
        av_seek_frame(context_, -1, 0, AVSEEK_FLAG_BACKWARD);
    for (auto& stream : streams_) {
        stream->Reset();
        // Clears the end mark, so a reader that reached the end of the file can read again.
        stream->ended = false;
        stream->target = int64_t(std::min<uint64_t>(start, uint64_t(INT64_MAX)));
    }
    return com::kSOk;
}

// Builds a decoder from the stream's stored parameters. The packet time base is passed on so that
// the decoder can interpret the packets' time stamps.
bool SyncReader::OpenDecoder(Stream& stream) {
    const AVCodec* decoder = avcodec_find_decoder(stream.av->codecpar->codec_id);
    if (decoder == nullptr) return false;
    stream.codec = avcodec_alloc_context3(decoder);
    if (stream.codec == nullptr || avcodec_parameters_to_context(stream.codec, stream.av->codecpar) < 0)
        return false;
    stream.codec->thread_count = 1;
    stream.codec->pkt_timebase = stream.av->time_base;
    return avcodec_open2(stream.codec, decoder, nullptr) >= 0;
}

// Samples after a range was set wait until the one showing at its start is known.
void SyncReader::Queue(Stream& stream, Sample sample) {
    // Without a pending range samples pass straight through. Stored samples do so even after a
    // range was set, starting with the packets found where the seek landed, because a decoder
    // needs the earlier ones too.
    if (stream.target < 0 || stream.compressed) {
        stream.pending.push_back(std::move(sample));
        return;
    }
    // Each sample that is still early enough replaces the one before. With a target of 500000 and
    // samples at 0, 400000 and 800000, the one at 400000 displaces the first; the one at 800000
    // then releases both, 400000 first.
    if (sample.time <= stream.target) {
        stream.held = std::move(sample);
        return;
    }
    if (stream.held) stream.pending.push_back(std::move(*stream.held));
    stream.held.reset();
    stream.pending.push_back(std::move(sample));
    // The search is over, and later samples take the direct way above.
    stream.target = -1;
}

// At the end of the file a held sample comes out when the range's start lies within it.
void SyncReader::Finish(Stream& stream) {
    if (stream.held && stream.target >= 0) {
        // The end is exclusive: a sample at 800000 lasting 400000 covers a target of 1000000 but
        // not 1200000. A sample without a duration counts as lasting 1 unit, so it still matches
        // its own start time.
        const int64_t end = stream.held->time + std::max<int64_t>(stream.held->duration, 1);
        if (stream.target < end) stream.pending.push_back(std::move(*stream.held));
    }
    stream.held.reset();
    stream.target = -1;
    // Only SetRange clears this, so further reads answer that there are no more samples.
    stream.ended = true;
}

// Turns one decoded frame into a sample of the stream's current output and passes it to Queue. A
// frame that cannot be converted yields no sample, and the reading loop goes on to the next. The
// frame remains the caller's to unreference.
void SyncReader::Decoded(Stream& stream, AVFrame* frame) {
    const int64_t stamp =
        frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    Sample sample;
    sample.time = stamp != AV_NOPTS_VALUE ? av_rescale_q(stamp, stream.av->time_base, kHundredNs) : 0;
    sample.flags = kSampleCleanPoint;
    if (stream.major == kMediaTypeVideo) {
        // The size and depth come from the output's own format block, so it is the single place
        // that says what is produced.
        const uint8_t* header = stream.output.format.data() + kVideoInfoBitmapHeader;
        const int32_t width = int32_t(vfw::Le32(header + 4));
        const int32_t height = int32_t(vfw::Le32(header + 8));
        const int32_t bits = vfw::Le16(header + 14);
        if (stream.rows == nullptr) stream.rows = std::make_unique<avload::PictureRows>();
        const int32_t rowBytes = int32_t(VideoRowBytes(width, bits)); // every output's sides are 1 to 16384
        sample.bytes.assign(size_t(rowBytes) * size_t(height), 0);
        // Bottom-up rows: the top row last.
        if (!stream.rows->Convert(
                *frame, width, height, bits == 32 ? AV_PIX_FMT_BGRA : AV_PIX_FMT_BGR24,
                {sample.bytes.data() + size_t(height - 1) * size_t(rowBytes), -ptrdiff_t(rowBytes)},
                SWS_BICUBIC))
            return;
        sample.duration = stream.frameDuration;
    } else {
        vfw::WaveFormat wave;
        vfw::UnpackWaveFormat(stream.output.format.data(), stream.output.format.size(), wave);
        // Made from the first frame, whose layout, format and rate it takes as its input, and kept
        // for the following ones since it carries state between them.
        if (stream.resampler == nullptr) {
            AVChannelLayout to;
            const uint64_t mask = wave.formatTag == vfw::kWaveFormatExtensible ? stream.SourceMask() : 0;
            // The source's mask fits only when it has as many speakers as the output has channels.
            // A two-channel extensible output of a 5.1 source has 6 bits against 2 channels, so it
            // gets the default stereo layout.
            if (mask != 0 && av_popcount64(mask) == wave.channels)
                av_channel_layout_from_mask(&to, mask);
            else
                av_channel_layout_default(&to, wave.channels);
            const int made = swr_alloc_set_opts2(
                &stream.resampler, &to, wave.bitsPerSample == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16,
                int(wave.samplesPerSecond), &frame->ch_layout, AVSampleFormat(frame->format),
                frame->sample_rate, 0, nullptr);
            av_channel_layout_uninit(&to);
            if (made < 0 || swr_init(stream.resampler) < 0) {
                swr_free(&stream.resampler);
                return;
            }
        }
        // An upper bound that includes samples the resampler still holds; the buffer is cut to the
        // number really made after the conversion.
        const int room = swr_get_out_samples(stream.resampler, frame->nb_samples);
        if (room <= 0) return;
        sample.bytes.resize(size_t(room) * wave.blockAlign);
        uint8_t* out[1] = {sample.bytes.data()};
        const int made = swr_convert(stream.resampler, out, room,
                                     const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
        if (made <= 0) return;
        sample.bytes.resize(size_t(made) * wave.blockAlign);
        // From the samples made, not those put in: 1024 samples at 48000 a second last 213333
        // units.
        sample.duration = int64_t(made) * 10000000 / std::max<uint32_t>(wave.samplesPerSecond, 1);
    }
    Queue(stream, std::move(sample));
}

// Hands out the next sample of one stream, reading on in the file only while none is pending. The
// packet and frame are freed on each way out. Apart from the sample pointer, the results are
// optional.
HRESULT SyncReader::GetNextSample(uint16_t number, INSSBuffer** sample, uint64_t* time, uint64_t* duration,
                                  uint32_t* flags, uint32_t* output, uint16_t* streamNumber) {
    if (sample == nullptr) return com::kEPointer;
    *sample = nullptr;
    if (context_ == nullptr) return kNsENotConfigured;
    Stream* stream = Find(number);
    if (stream == nullptr) return com::kEInvalidArg;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    if (packet == nullptr || frame == nullptr) {
        av_packet_free(&packet);
        av_frame_free(&frame);
        return com::kEOutOfMemory;
    }
    // The decoder is opened by the first decoded read after Open or a reset; streams read as
    // stored never need one.
    if (!stream->compressed && stream->codec == nullptr && !OpenDecoder(*stream)) {
        av_packet_free(&packet);
        av_frame_free(&frame);
        return kNsEInvalidInputFormat;
    }
    while (stream->pending.empty() && !stream->ended) {
        const int read = av_read_frame(context_, packet);
        if (read < 0) {
            if (!stream->compressed) {
                // A null packet tells the decoder that no more follow, so it gives up the frames
                // it held back. This must come before Finish, which decides about the held sample
                // and marks the end.
                avcodec_send_packet(stream->codec, nullptr);
                while (avcodec_receive_frame(stream->codec, frame) == 0) {
                    Decoded(*stream, frame);
                    av_frame_unref(frame);
                }
            }
            Finish(*stream);
            break;
        }
        // Packets of other streams are released unread below.
        if (packet->stream_index == stream->av->index) {
            if (stream->compressed) {
                Sample stored;
                stored.bytes.assign(packet->data, packet->data + packet->size);
                stored.time = packet->pts != AV_NOPTS_VALUE
                                  ? av_rescale_q(packet->pts, stream->av->time_base, kHundredNs)
                                  : 0;
                stored.duration = packet->duration > 0
                                      ? av_rescale_q(packet->duration, stream->av->time_base, kHundredNs)
                                      : stream->frameDuration;
                // Stored samples are clean points only at key frames, unlike decoded ones, which
                // can each be shown alone.
                stored.flags = (packet->flags & AV_PKT_FLAG_KEY) != 0 ? kSampleCleanPoint : 0;
                Queue(*stream, std::move(stored));
            } else if (avcodec_send_packet(stream->codec, packet) >= 0) {
                // One packet may yield no frame or several, hence the loop here and the outer
                // loop's test of pending.
                while (avcodec_receive_frame(stream->codec, frame) == 0) {
                    Decoded(*stream, frame);
                    av_frame_unref(frame);
                }
            }
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    if (stream->pending.empty()) return kNsENoMoreSamples;
    Sample next = std::move(stream->pending.front());
    stream->pending.pop_front();
    const AVRational aspect = stream->av->sample_aspect_ratio;
    std::optional<std::pair<uint8_t, uint8_t>> pixelAspect;
    // The sample property has one byte for each side: 16:15 fits, while a ratio with a side of 256
    // or more is left out.
    if (aspect.num > 0 && aspect.den > 0 && aspect.num < 256 && aspect.den < 256)
        pixelAspect = std::make_pair(uint8_t(aspect.num), uint8_t(aspect.den));
    // The results are unsigned, so a time before 0 is given as 0.
    if (time != nullptr) *time = uint64_t(std::max<int64_t>(next.time, 0));
    if (duration != nullptr) *duration = uint64_t(std::max<int64_t>(next.duration, 0));
    if (flags != nullptr) *flags = next.flags;
    if (streamNumber != nullptr) *streamNumber = number;
    if (output != nullptr) GetOutputNumberForStream(number, output);
    *sample = new (std::nothrow) Buffer(std::move(next.bytes), pixelAspect);
    if (*sample == nullptr) return com::kEOutOfMemory;
    ++g_delivered;
    return com::kSOk;
}

// Answers the file's length, asked for with stream 0, and the two sides of a stream's pixel aspect
// ratio; other names are not found. As with the other size queries, a null value returns the type
// and length needed.
HRESULT SyncReader::GetAttributeByName(uint16_t* stream, const char16_t* name, WMT_ATTR_DATATYPE* type,
                                       uint8_t* value, uint16_t* length) {
    if (stream == nullptr || name == nullptr || type == nullptr || length == nullptr) return com::kEPointer;
    if (context_ == nullptr) return kNsENotConfigured;
    const std::u16string attribute(name);
    uint64_t datum = 0;
    uint16_t size = 0;
    if (attribute == u"Duration" && *stream == 0) {
        if (context_->duration <= 0) return kAsfENotFound;
        // libavformat's microseconds become 100 ns units: 2.5 seconds is 2500000, thus 25000000.
        datum = uint64_t(context_->duration) * 10;
        *type = WMT_TYPE_QWORD;
        size = 8;
    } else if (attribute == u"AspectRatioX" || attribute == u"AspectRatioY") {
        Stream* held = Find(*stream);
        if (held == nullptr) return kAsfENotFound;
        const AVRational aspect = held->av->sample_aspect_ratio;
        if (aspect.num <= 0 || aspect.den <= 0) return kAsfENotFound;
        datum = uint32_t(attribute == u"AspectRatioX" ? aspect.num : aspect.den);
        *type = WMT_TYPE_DWORD;
        size = 4;
    } else {
        return kAsfENotFound;
    }
    const uint16_t room = *length;
    *length = size;
    if (value == nullptr) return com::kSOk;
    if (room < size) return kAsfEBufferTooSmall;
    // Written byte by byte, low byte first, so the caller's buffer needs no alignment: 16 as a
    // 4-byte value is 16, 0, 0, 0.
    for (uint16_t i = 0; i < size; ++i) value[i] = uint8_t(datum >> (8 * i));
    return com::kSOk;
}

} // namespace

// Creates a closed reader whose first reference belongs to the caller; on failure the caller's
// pointer is null.
HRESULT WMCreateSyncReader(IUnknown* reserved, uint32_t /*rights*/, IWMSyncReader** reader) {
    if (reader == nullptr) return com::kEPointer;
    *reader = nullptr;
    if (reserved != nullptr) return com::kEInvalidArg;
    int32_t failing = g_failCreations.load();
    // Takes one refusal from the counter atomically. A failed exchange reloads failing, so the
    // loop ends either with one refusal taken or with none left: after a setting of 2, two
    // creations fail and the third succeeds, even with several threads creating.
    while (failing > 0 && !g_failCreations.compare_exchange_weak(failing, failing - 1)) {
    }
    if (failing > 0) return com::kEOutOfMemory;
    *reader = new (std::nothrow) SyncReader();
    return *reader != nullptr ? com::kSOk : com::kEOutOfMemory;
}

void FailNextReaderCreationsForTesting(int32_t count) {
    // Replaces what is left of an earlier setting; a negative count means none.
    g_failCreations = std::max(count, 0);
}

// Falls only when a reader's last reference is released, not when it is closed, so a value above
// the expected one points to a reference still held.
int32_t LiveReadersForTesting() {
    return g_liveReaders.load();
}

int64_t SamplesDeliveredForTesting() {
    return g_delivered.load();
}

// Counts each SetRange call over all readers, also those refused because no file was open.
int64_t RangesSetForTesting() {
    return g_rangesSet.load();
}

} // namespace wmformat
