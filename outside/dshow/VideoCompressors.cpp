// The stand-in video compressors over libavcodec's Motion JPEG encoder and the colour converter over
// libswscale.
#include "outside/dshow/VideoCompressors.h"

#include "outside/avload/PictureRows.h"
#include "outside/com/Com.h"
#include "outside/dshow/DvEncoder.h"
#include "outside/dshow/FilterBase.h"
#include "outside/dshow/MediaSubtypes.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace dshow {

namespace {

constexpr uint32_t kMjpgCompression = 0x47504A4D; // 'MJPG', first letter in the low byte
// 'YUY2' in the same byte order: the low byte 0x59 is the first letter.
constexpr uint32_t kYuy2Compression = 0x32595559;
constexpr Guid kSubtypeMjpg = FourCCSubtype(kMjpgCompression);

// Guards g_shownBoxes, which all compressor instances share: ShowDialog appends to it and
// TakeShownCompressorBoxes empties it.
std::mutex g_boxesMutex;
std::string g_shownBoxes;

// An uncompressed picture as a media type describes it: libswscale's format, size and row layout.
struct PictureLayout {
    AVPixelFormat format = AV_PIX_FMT_NONE;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;     // bytes of a row in memory
    bool bottomUp = false;  // the top row is the last in memory
    int32_t imageBytes = 0; // stride × height
};

// The size is tested before the copy, so a short format block is never read past its end. A longer
// block passes and only its leading header is used. On false, info is left as it was.
bool VideoInfoOf(const MediaType& type, VideoInfoHeader& info) {
    if (type.majorType != kMediaTypeVideo || type.formatType != kFormatVideoInfo || type.format == nullptr ||
        type.formatSize < sizeof(VideoInfoHeader))
        return false;
    std::memcpy(&info, type.format, sizeof info);
    return true;
}

// False for compressed video, other formats, and sizes of 0 or past 16,384 pixels.
bool LayoutOf(const MediaType& type, PictureLayout& layout) {
    VideoInfoHeader info;
    if (!VideoInfoOf(type, info)) return false;
    const int32_t width = info.header.width;
    // A negative height marks a top-down RGB picture; the layout keeps the positive size and
    // records the direction in bottomUp.
    const int32_t height = info.header.height < 0 ? -info.header.height : info.header.height;
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return false;
    layout.width = width;
    layout.height = height;
    if (type.subtype == kSubtypeRGB24 && info.header.compression == 0 && info.header.bitCount == 24) {
        // Windows stores RGB24 with blue first, which libswscale calls BGR24; RGB32 is BGRA for
        // the same reason.
        layout.format = AV_PIX_FMT_BGR24;
        // Bitmap rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes
        // 16.
        layout.stride = (width * 3 + 3) & ~3;
        layout.bottomUp = info.header.height > 0;
    } else if (type.subtype == kSubtypeRGB32 && info.header.compression == 0 && info.header.bitCount == 32) {
        layout.format = AV_PIX_FMT_BGRA;
        layout.stride = width * 4;
        layout.bottomUp = info.header.height > 0;
    } else if (type.subtype == kSubtypeYUY2 && info.header.compression == kYuy2Compression &&
               info.header.bitCount == 16 && width % 2 == 0) {
        // Two neighbouring pixels share their colour samples, hence the even width required above.
        // YUY2 rows run top-down whatever the sign of the height.
        layout.format = AV_PIX_FMT_YUYV422;
        layout.stride = width * 2;
        layout.bottomUp = false;
    } else {
        return false;
    }
    // Cannot overflow: the largest case, 16,384 × 4 × 16,384, is 1,073,741,824 and fits in
    // int32_t.
    layout.imageBytes = layout.stride * height;
    return true;
}

// A video type of the size and frame time: its bitmap header with the bits and compression given.
MediaType VideoType(const Guid& subtype, int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                    uint32_t imageBytes, int64_t frameTime) {
    VideoInfoHeader info;
    info.averageTimePerFrame = frameTime;
    info.header.size = sizeof info.header;
    info.header.width = width;
    info.header.height = height;
    info.header.planes = 1;
    info.header.bitCount = bits;
    info.header.compression = compression;
    info.header.sizeImage = imageBytes;
    MediaType type;
    type.majorType = kMediaTypeVideo;
    type.subtype = subtype;
    type.formatType = kFormatVideoInfo;
    // Uncompressed pictures, RGB or YUY2, all have the same size, so sampleSize carries it. Any
    // other compression is marked as varying in size and reports 0.
    type.fixedSizeSamples = compression == 0 || compression == kYuy2Compression ? 1 : 0;
    type.temporalCompression = type.fixedSizeSamples ? 0 : 1;
    type.sampleSize = type.fixedSizeSamples ? imageBytes : 0;
    // Points at a local variable, so the type can't be returned as it is. The copy below has a
    // format block of its own, which whoever receives it must release with FreeMediaType.
    type.format = reinterpret_cast<uint8_t*>(&info);
    type.formatSize = sizeof info;
    MediaType copy;
    CopyMediaType(copy, type);
    return copy;
}

// Converts pictures of one layout into another, or into an encoder's picture; false when there is no
// such conversion.
class PictureConverter {
public:
    // Drops the converter state; Rows() builds it again at the next conversion.
    void Reset() { rows_.reset(); }
    bool Convert(const PictureLayout& from, const uint8_t* bytes, const PictureLayout& to, uint8_t* out) {
        // Both sides are passed as a top row and a signed step, so a bottom-up picture is turned
        // over during the conversion itself. The const_cast only undoes the const that Top() adds;
        // out is writable.
        return Rows().Convert(Top(from, bytes), Step(from), from.width, from.height, from.format, to.width,
                              to.height, to.format, {const_cast<uint8_t*>(Top(to, out)), Step(to)},
                              SWS_BILINEAR);
    }
    bool Convert(const PictureLayout& from, const uint8_t* bytes, AVFrame& to) {
        // The target's size and pixel format come from the frame, which must already have its
        // buffers.
        return Rows().Convert(Top(from, bytes), Step(from), from.width, from.height, from.format, to,
                              SWS_BILINEAR);
    }

private:
    // A layout's top row and the step to the next row down.
    static const uint8_t* Top(const PictureLayout& layout, const uint8_t* bytes) {
        // With a stride of 16 and 4 rows, the top row of a bottom-up picture starts at byte 48 and
        // the step is -16.
        return layout.bottomUp ? bytes + size_t(layout.stride) * size_t(layout.height - 1) : bytes;
    }
    static ptrdiff_t Step(const PictureLayout& layout) {
        return layout.bottomUp ? -ptrdiff_t(layout.stride) : ptrdiff_t(layout.stride);
    }
    avload::PictureRows& Rows() {
        if (rows_ == nullptr) rows_ = std::make_unique<avload::PictureRows>();
        return *rows_;
    }
    std::unique_ptr<avload::PictureRows> rows_;
};

// The system colour converter: "Input" takes RGB24, RGB32 or YUY2 video; "Output" gives the same
// picture as YUY2, RGB24 or RGB32 (in that order of preference), bottom-up for RGB.
class ColorConverter final : public BaseFilter {
public:
    // The order matters: the rest of the class reaches the input as Pins()[0] and the output as
    // Pins()[1].
    ColorConverter() : BaseFilter(kClsidColorSpaceConverter) {
        AddPin(kPinInput, u"Input");
        AddPin(kPinOutput, u"XForm Out");
    }

    bool AcceptsType(const BasePin& pin, const MediaType& type) override {
        PictureLayout layout;
        if (!LayoutOf(type, layout)) return false;
        if (pin.Direction() == kPinInput) return true;
        PictureLayout input;
        // The output depends on the input's type, so the input has to be connected first. Sizes
        // must be equal: this filter changes the pixel format and row order but never scales.
        return Pins()[0]->Peer() != nullptr && LayoutOf(Pins()[0]->Type(), input) &&
               input.width == layout.width && input.height == layout.height;
    }
    std::vector<MediaType> ProposedTypes(const BasePin& pin) override {
        PictureLayout input;
        if (pin.Direction() != kPinOutput || Pins()[0]->Peer() == nullptr ||
            !LayoutOf(Pins()[0]->Type(), input))
            return {};
        // Read again for its frame time, which PictureLayout does not carry. It can't fail here,
        // as LayoutOf has just read the same type.
        VideoInfoHeader info;
        VideoInfoOf(Pins()[0]->Type(), info);
        const int32_t w = input.width, h = input.height;
        std::vector<MediaType> types;
        // At an odd width YUY2 is left out, because LayoutOf would refuse it when the type is
        // offered back.
        if (w % 2 == 0)
            types.push_back(VideoType(kSubtypeYUY2, w, h, 16, kYuy2Compression, uint32_t(w * 2 * h),
                                      info.averageTimePerFrame));
        // The height is positive, which makes the RGB types bottom-up. A picture of 320 × 240
        // gives 960 × 240 = 230,400 bytes.
        types.push_back(VideoType(kSubtypeRGB24, w, h, 24, 0, uint32_t(((w * 3 + 3) & ~3) * h),
                                  info.averageTimePerFrame));
        types.push_back(VideoType(kSubtypeRGB32, w, h, 32, 0, uint32_t(w * 4 * h), info.averageTimePerFrame));
        return types;
    }
    // The types may have changed since the last run, so conversion starts with fresh state.
    void StartStreaming(StreamContext&) override { converter_.Reset(); }

    HRESULT Receive(BasePin&, const StreamSample& sample) override {
        PictureLayout from, to;
        if (!LayoutOf(Pins()[0]->Type(), from) || !LayoutOf(Pins()[1]->Type(), to)) return com::kEFail;
        // A buffer longer than the picture is fine; a shorter one would be read past its end.
        if (sample.data == nullptr || sample.size < from.imageBytes) return com::kEInvalidArg;
        picture_.assign(size_t(to.imageBytes), 0);
        if (!converter_.Convert(from, sample.data, to, picture_.data())) return com::kEFail;
        // Starts as a copy so that the other fields of the input sample, such as its times, pass
        // through. The bytes now live in picture_, so the holder that came with the input is
        // dropped. They are overwritten by the next Receive.
        StreamSample out = sample;
        out.data = picture_.data();
        out.size = to.imageBytes;
        out.holder.reset();
        return Pins()[1]->Deliver(out);
    }

private:
    PictureConverter converter_;
    std::vector<uint8_t> picture_;
};

class StandInCompressor;

// The compressor's output: Motion JPEG, with its stream configuration and, when the compressor has
// it, its compression settings.
class CompressorOutputPin final : public BasePin, public IAMStreamConfig, public IAMVideoCompression {
public:
    CompressorOutputPin(StandInCompressor& filter, bool withQuality);
    ~CompressorOutputPin() override {
        // set_ owns a format block only after SetFormat has succeeded.
        if (hasSet_) FreeMediaType(set_);
    }

    // Each interface base brings its own IUnknown methods. Sending them all to BasePin keeps one
    // reference count and one identity for the pin, whichever interface the caller holds.
    HRESULT QueryInterface(const GUID& iid, void** object) override {
        return BasePin::QueryInterface(iid, object);
    }
    uint32_t AddRef() override { return BasePin::AddRef(); }
    uint32_t Release() override { return BasePin::Release(); }
    void* FindPinInterface(const GUID& iid) override {
        // The cast picks the base that matches the id; returning this as a plain void* would hand
        // out the wrong method table. No reference is added here.
        if (iid == kIidIAMStreamConfig) return static_cast<IAMStreamConfig*>(this);
        if (iid == kIidIAMVideoCompression && withQuality_) return static_cast<IAMVideoCompression*>(this);
        return nullptr;
    }

    HRESULT SetFormat(const MediaType* type) override;
    HRESULT GetFormat(MediaType** type) override;

    HRESULT put_KeyFrameRate(int32_t rate) override {
        if (rate < 0) return com::kEInvalidArg;
        keyFrameRate_ = rate;
        return com::kSOk;
    }
    HRESULT get_KeyFrameRate(int32_t* rate) override {
        if (rate == nullptr) return com::kEPointer;
        *rate = keyFrameRate_;
        return com::kSOk;
    }
    HRESULT put_Quality(double quality) override {
        // Written as a negated range test so that NaN is refused too, since every comparison with
        // it is false.
        if (!(quality >= 0.0 && quality <= 1.0)) return com::kEInvalidArg;
        quality_ = quality;
        return com::kSOk;
    }
    HRESULT get_Quality(double* quality) override {
        if (quality == nullptr) return com::kEPointer;
        *quality = quality_;
        return com::kSOk;
    }
    // Each output is optional. The version and description buffers are left untouched and their
    // lengths reported as 0. The defaults given match the pin's initial values, 15 and 0.75.
    HRESULT GetInfo(char16_t*, int32_t* versionLength, char16_t*, int32_t* descriptionLength,
                    int32_t* defaultKeyFrameRate, int32_t* defaultPFramesPerKey, double* defaultQuality,
                    int32_t* capabilities) override {
        if (versionLength != nullptr) *versionLength = 0;
        if (descriptionLength != nullptr) *descriptionLength = 0;
        if (defaultKeyFrameRate != nullptr) *defaultKeyFrameRate = 15;
        if (defaultPFramesPerKey != nullptr) *defaultPFramesPerKey = 0;
        if (defaultQuality != nullptr) *defaultQuality = 0.75;
        if (capabilities != nullptr) *capabilities = kCompressionCanQuality | kCompressionCanKeyFrame;
        return com::kSOk;
    }

    double Quality() const { return quality_; }
    // Takes the value without a range check; SetState has already limited it to 0–1.
    void SetQuality(double quality) { quality_ = quality; }
    // The format set through SetFormat; null when none was.
    const MediaType* SetType() const { return hasSet_ ? &set_ : nullptr; }

private:
    StandInCompressor& owner_;
    bool withQuality_;
    double quality_ = 0.75;
    int32_t keyFrameRate_ = 15;
    bool hasSet_ = false;
    MediaType set_{};
};

// Encodes each incoming picture as one Motion JPEG frame. The traits decide which inputs it takes
// and which interfaces it shows. Quality lives in the output pin and can be set there or through
// SetState. The encoder exists only between the first Receive of a run and Close.
class StandInCompressor final : public BaseFilter, public IAMVfwCompressDialogs {
public:
    explicit StandInCompressor(const CompressorTraits& traits) : BaseFilter(GUID{}), traits_(traits) {
        AddPin(kPinInput, u"Input");
        // Has to be the second pin added: Output() casts Pins()[1] to this class unchecked.
        AddPin(std::make_unique<CompressorOutputPin>(*this, traits.withQuality));
    }

    HRESULT QueryInterface(const GUID& iid, void** object) override {
        return BaseFilter::QueryInterface(iid, object);
    }
    uint32_t AddRef() override { return BaseFilter::AddRef(); }
    uint32_t Release() override { return BaseFilter::Release(); }
    void* FindInterface(const GUID& iid) override {
        if (iid == kIidIAMVfwCompressDialogs && traits_.withDialogs)
            return static_cast<IAMVfwCompressDialogs*>(this);
        return nullptr;
    }

    // Opens no window. The two queries answer that the dialogs exist and leave no trace; showing
    // one appends its word. Config followed by about leaves "config about".
    HRESULT ShowDialog(int32_t dialog, intptr_t) override {
        if (dialog == kCompressDialogQueryConfig || dialog == kCompressDialogQueryAbout) return com::kSOk;
        if (dialog != kCompressDialogConfig && dialog != kCompressDialogAbout) return com::kEInvalidArg;
        std::lock_guard hold(g_boxesMutex);
        if (!g_shownBoxes.empty()) g_shownBoxes += ' ';
        g_shownBoxes += dialog == kCompressDialogConfig ? "config" : "about";
        return com::kSOk;
    }
    HRESULT GetState(void* state, int32_t* size) override {
        if (size == nullptr) return com::kEPointer;
        // The state is the quality as a whole percentage, rounded to the nearest: 0.75 gives 75.5
        // before the cast and 75 after it.
        const auto percent = static_cast<int32_t>(Output().Quality() * 100 + 0.5);
        // A null buffer asks for the size only, so a caller can call twice: once for the 4 bytes
        // needed, once for the value.
        if (state == nullptr) {
            *size = sizeof percent;
            return com::kSOk;
        }
        if (*size < int32_t(sizeof percent)) return com::kEInvalidArg;
        std::memcpy(state, &percent, sizeof percent);
        return com::kSOk;
    }
    HRESULT SetState(const void* state, int32_t size) override {
        int32_t percent = 0;
        // Unlike GetState, which accepts a larger buffer, this wants exactly 4 bytes. A value of
        // 75 sets the quality to 0.75, and as Lambda() is read for each frame, it applies from the
        // next one, even in mid-stream.
        if (state == nullptr || size != int32_t(sizeof percent)) return com::kEInvalidArg;
        std::memcpy(&percent, state, sizeof percent);
        if (percent < 0 || percent > 100) return com::kEInvalidArg;
        Output().SetQuality(percent / 100.0);
        return com::kSOk;
    }

    bool AcceptsType(const BasePin& pin, const MediaType& type) override {
        if (pin.Direction() == kPinOutput) return BaseFilter::AcceptsType(pin, type);
        PictureLayout layout;
        if (!LayoutOf(type, layout)) return false;
        // RGB24 and RGB32 share one trait; LayoutOf has already ruled out everything but these and
        // YUY2.
        return layout.format == AV_PIX_FMT_YUYV422 ? traits_.takesYuy2 : traits_.takesRgb;
    }
    std::vector<MediaType> ProposedTypes(const BasePin& pin) override {
        if (pin.Direction() == kPinInput) {
            // What the input takes, by subtype alone (no format block: no output connects with it).
            std::vector<MediaType> kinds;
            for (const Guid& subtype : {kSubtypeYUY2, kSubtypeRGB24, kSubtypeRGB32}) {
                if ((subtype == kSubtypeYUY2 ? traits_.takesYuy2 : traits_.takesRgb) == false) continue;
                MediaType kind;
                kind.majorType = kMediaTypeVideo;
                kind.subtype = subtype;
                kinds.push_back(kind);
            }
            return kinds;
        }
        PictureLayout input;
        if (Pins()[0]->Peer() == nullptr || !LayoutOf(Pins()[0]->Type(), input)) return {};
        // A format set by the application takes the place of the default proposal. It is copied
        // because the receiver frees what it gets, and set_ must stay intact.
        if (const MediaType* set = Output().SetType()) {
            MediaType copy;
            CopyMediaType(copy, *set);
            return {copy};
        }
        VideoInfoHeader info;
        VideoInfoOf(Pins()[0]->Type(), info);
        // The size of the picture at 3 bytes a pixel is given as the image size, 230,400 for 320 ×
        // 240. The coded frames vary in length.
        return {VideoType(kSubtypeMjpg, input.width, input.height, 24, kMjpgCompression,
                          uint32_t(input.width * input.height * 3), info.averageTimePerFrame)};
    }

    // The encoder isn't opened here but by the first Receive, with the size of the output type in
    // force by then.
    void StartStreaming(StreamContext&) override { Close(); }
    void StopStreaming() override { Close(); }

    // Converts the picture into the encoder's frame, encodes it and delivers the packets before
    // returning, all on the caller's thread.
    HRESULT Receive(BasePin&, const StreamSample& sample) override {
        PictureLayout from;
        VideoInfoHeader out;
        if (!LayoutOf(Pins()[0]->Type(), from) || !VideoInfoOf(Pins()[1]->Type(), out)) return com::kEFail;
        if (sample.data == nullptr || sample.size < from.imageBytes) return com::kEInvalidArg;
        // The coded size comes from the output type, which SetFormat may have made different from
        // the input's. The converter then scales.
        const int32_t width = out.header.width;
        const int32_t height = out.header.height < 0 ? -out.header.height : out.header.height;
        if (codec_ == nullptr && !Open(width, height)) return com::kEFail;
        // The encoder may still hold a reference to the frame's buffer from the previous call.
        // This gives the frame a buffer of its own in that case, so that the new picture doesn't
        // overwrite one in use.
        if (av_frame_make_writable(frame_) < 0 || !converter_.Convert(from, sample.data, *frame_))
            return com::kEFail;
        frame_->quality = Lambda();
        // Counts frames for the encoder alone; the delivered sample keeps the times of the input
        // sample.
        frame_->pts = frames_++;
        if (avcodec_send_frame(codec_, frame_) < 0) return com::kEFail;
        HRESULT result = com::kSOk;
        // Ends at the first nonzero answer, normally the encoder asking for more input. That is
        // not an error, so result keeps what the last Deliver returned.
        while (avcodec_receive_packet(codec_, packet_) == 0) {
            StreamSample coded = sample;
            coded.data = packet_->data;
            coded.size = packet_->size;
            // Every Motion JPEG picture is coded by itself, so decoding can start at any of them.
            coded.syncPoint = true;
            coded.holder.reset();
            result = Pins()[1]->Deliver(coded);
            // Must follow Deliver: the sample points straight into the packet, and unref may free
            // those bytes. A receiver that needs them longer has to copy them.
            av_packet_unref(packet_);
        }
        return result;
    }

private:
    // Private, so the object can't be deleted or put on the stack from outside; its life ends
    // through Release.
    ~StandInCompressor() override { Close(); }
    CompressorOutputPin& Output() const { return static_cast<CompressorOutputPin&>(*Pins()[1]); }
    // Quality 1 is the finest quantiser (2), quality 0 the coarsest (31).
    int Lambda() const { return int((2 + (1.0 - Output().Quality()) * 29) * FF_QP2LAMBDA); }

    // On failure everything made so far is released and codec_ is null again, so the next Receive
    // makes a new attempt.
    bool Open(int32_t width, int32_t height) {
        const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
        if (encoder == nullptr) return false;
        codec_ = avcodec_alloc_context3(encoder);
        frame_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        if (codec_ == nullptr || frame_ == nullptr || packet_ == nullptr) {
            Close();
            return false;
        }
        codec_->width = width;
        codec_->height = height;
        // Full-range planar 4:2:2, with colour at half the horizontal resolution, as in YUY2.
        codec_->pix_fmt = AV_PIX_FMT_YUVJ422P;
        codec_->time_base = AVRational{1, 25};
        // With one thread a frame's packet comes out in the same Receive. Frame threading would
        // hold packets back, and Close frees the encoder without draining it.
        codec_->thread_count = 1;
        // Makes the encoder follow the quality set on each frame; without it Lambda() would have
        // no effect and a bit rate would rule.
        codec_->flags |= AV_CODEC_FLAG_QSCALE;
        // Format and size must be on the frame before av_frame_get_buffer, which works out the
        // planes from them.
        frame_->format = codec_->pix_fmt;
        frame_->width = width;
        frame_->height = height;
        if (avcodec_open2(codec_, encoder, nullptr) < 0 || av_frame_get_buffer(frame_, 0) < 0) {
            Close();
            return false;
        }
        return true;
    }
    // Can be called at any time and more than once. The libav free functions also set the pointers
    // to null, which is what Receive tests to open the encoder again.
    void Close() {
        if (codec_ != nullptr) avcodec_free_context(&codec_);
        if (frame_ != nullptr) av_frame_free(&frame_);
        if (packet_ != nullptr) av_packet_free(&packet_);
        converter_.Reset();
        frames_ = 0;
    }

    CompressorTraits traits_;
    AVCodecContext* codec_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    PictureConverter converter_;
    int64_t frames_ = 0;
};

CompressorOutputPin::CompressorOutputPin(StandInCompressor& filter, bool withQuality)
    : BasePin(filter, kPinOutput, u"Output"), owner_(filter), withQuality_(withQuality) {}

HRESULT CompressorOutputPin::SetFormat(const MediaType* type) {
    VideoInfoHeader info;
    if (type == nullptr) return com::kEPointer;
    // The height may have either sign but not be 0, and both bounds are tested because Receive
    // uses its absolute value. A refused type leaves the one set earlier in place.
    if (!VideoInfoOf(*type, info) || type->subtype != kSubtypeMjpg ||
        info.header.compression != kMjpgCompression || info.header.width <= 0 || info.header.width > 16384 ||
        info.header.height == 0 || info.header.height > 16384 || info.header.height < -16384)
        return kVfwETypeNotAccepted;
    // Releases the format block of the earlier type, which the copy below would otherwise leak.
    if (hasSet_) FreeMediaType(set_);
    CopyMediaType(set_, *type);
    hasSet_ = true;
    return com::kSOk;
}

// Answers with the first that exists: the format set by the application, the type of the current
// connection, or the compressor's first proposal. The caller owns the result; on failure it is
// null.
HRESULT CompressorOutputPin::GetFormat(MediaType** type) {
    if (type == nullptr) return com::kEPointer;
    *type = nullptr;
    if (hasSet_) {
        *type = CreateMediaType(set_);
        return com::kSOk;
    }
    if (Peer() != nullptr) {
        *type = CreateMediaType(Type());
        return com::kSOk;
    }
    std::vector<MediaType> proposed = owner_.ProposedTypes(*this);
    // There is nothing to propose while the compressor's input is unconnected.
    if (proposed.empty()) return kVfwENotConnected;
    *type = CreateMediaType(proposed[0]);
    // Each proposal owns a format block, and the result above is a separate copy, so all of them
    // are freed.
    for (MediaType& each : proposed) FreeMediaType(each);
    return com::kSOk;
}

HRESULT CreateColorConverter(const GUID& iid, void** object) {
    return CreateObject<ColorConverter>(iid, object);
}

void AddCompressorDevice(const char* name, const char* handler, const char* clsid,
                         const CompressorTraits& traits) {
    DeviceEntry entry;
    entry.friendlyName = name;
    // Captures the traits by value: the function runs later, when a filter is asked for, and the
    // reference may be gone by then.
    entry.makeFilter = [traits] { return MakeStandInCompressor(traits); };
    AddDevice(kCategoryVideoCompressor, std::move(entry), {{"FccHandler", handler}, {"CLSID", clsid}});
}

} // namespace

IBaseFilter* MakeStandInCompressor(const CompressorTraits& traits) {
    return new StandInCompressor(traits);
}

void AddStandInCompressors() {
    AddCompressorDevice("Stand-in MJPEG", "mjpg", "{6E0F1A20-5B1C-4C8E-9B61-7A4D2E8F0C11}",
                        CompressorTraits{});
    AddCompressorDevice("Stand-in YUV MJPEG", "mjpy", "{6E0F1A21-5B1C-4C8E-9B61-7A4D2E8F0C11}",
                        CompressorTraits{false, true, false, false});
    DeviceEntry dv;
    dv.friendlyName = "DV Video Encoder";
    // The DV encoder is created by class id only when the device is opened, so its class has to be
    // registered by then and not yet here. If creation fails the result is null.
    dv.makeFilter = [] {
        IBaseFilter* encoder = nullptr;
        return com::Succeeded(com::CoCreateInstance(kClsidDvVideoEnc, nullptr, com::kClsctxInprocServer,
                                                    kIidIBaseFilter, reinterpret_cast<void**>(&encoder)))
                   ? encoder
                   : nullptr;
    };
    AddDevice(kCategoryVideoCompressor, std::move(dv),
              {{"FccHandler", "dvsd"}, {"CLSID", "{13AA3650-BB6F-11D0-AFB9-00AA00B67A42}"}});
    // Despite its name and handler, this entry makes the same Motion JPEG compressor as the first
    // one, with the same default traits.
    AddCompressorDevice("Stand-in H.261", "m261", "{6E0F1A22-5B1C-4C8E-9B61-7A4D2E8F0C11}",
                        CompressorTraits{});
}

std::string TakeShownCompressorBoxes() {
    std::lock_guard hold(g_boxesMutex);
    // Reads and clears under one lock, so a box shown at the same moment appears in this result or
    // the next, never in both and never lost.
    return std::exchange(g_shownBoxes, std::string());
}

// Puts only the colour converter in the class table; the compressors are devices and come from
// AddStandInCompressors.
void RegisterVideoCompressors() {
    com::RegisterInprocClass(kClsidColorSpaceConverter, &CreateColorConverter);
}

} // namespace dshow
