// The system DV Video Encoder.
#include "outside/dshow/DvEncoder.h"

#include "outside/dshow/AviWriting.h"
#include "outside/dshow/FilterBase.h"
#include "outside/dshow/MediaType.h"
#include "outside/tembrel/Tembrel.h"
#include "outside/vivezudadev/mcdvd/Mcdvd.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace dshow {

namespace {

// Turns bottom-up 24-bit RGB pictures into DV frames, one frame for each sample received. The
// input's connected type fixes the picture height, and that height decides the frame size and the
// type proposed on the output, so the input has to be connected first. Settings belong to each
// encoder under its own lock, and Receive reads the level mode afresh for each picture. Creating
// an encoder or changing its settings also copies them to a process-wide record, which
// LastDvEncoderSettings reads.
constexpr int32_t kWidth = 720;
// Rows are rounded up to a multiple of four bytes. At 720 pixels that is 2160, already a multiple,
// so there is no padding.
constexpr int32_t kRgbRowBytes = (3 * kWidth + 3) & ~3;

std::atomic<bool> g_rgb219Offered{false};
std::mutex g_lastLock;
DvEncoderSettings g_last;

// The input's video header, or null when the type is not 24-bit RGB video of a DV picture size.
const gdi::BitmapInfoHeader* RgbHeader(const MediaType& type) {
    // The format block's presence and length are checked before the cast below reads it as a
    // VideoInfoHeader.
    if (type.majorType != kMediaTypeVideo || type.subtype != kSubtypeRGB24 ||
        type.formatType != kFormatVideoInfo || type.format == nullptr ||
        type.formatSize < sizeof(VideoInfoHeader))
        return nullptr;
    const auto* header = &reinterpret_cast<const VideoInfoHeader*>(type.format)->header;
    // Only positive heights pass, so a top-down bitmap with a negative height is refused. Receive
    // relies on this when it flips the rows.
    if (header->width != kWidth || (header->height != 480 && header->height != 576) ||
        header->bitCount != 24 || header->compression != 0)
        return nullptr;
    // Points into the type's own format block, so it is valid only as long as that block.
    return header;
}

class DvVideoEncoder final : public BaseFilter, public IDVEnc, public IDVRGB219 {
public:
    // The flag is read once here, so a later SetDvEncoderRgb219 does not change which interfaces
    // this encoder answers.
    DvVideoEncoder() : BaseFilter(kClsidDvVideoEnc), rgb219Offered_(g_rgb219Offered.load()) {
        // The order matters: the other methods reach the input as Pins()[0] and the output as
        // Pins()[1].
        AddPin(kPinInput, u"Input");
        AddPin(kPinOutput, u"Output");
        Publish();
    }

    // BaseFilter and both encoder interfaces declare these three methods, so one override of each
    // sends every interface to the same identity and reference count.
    HRESULT QueryInterface(const GUID& iid, void** object) override {
        return BaseFilter::QueryInterface(iid, object);
    }
    uint32_t AddRef() override { return BaseFilter::AddRef(); }
    uint32_t Release() override { return BaseFilter::Release(); }
    void* FindInterface(const GUID& iid) override {
        // The casts matter because the result is a void pointer: each interface sits at its own
        // place in the object.
        if (iid == kIidIDVEnc) return static_cast<IDVEnc*>(this);
        if (iid == kIidIDVRGB219 && rgb219Offered_) return static_cast<IDVRGB219*>(this);
        return nullptr;
    }

    HRESULT get_IFormatResolution(int32_t* videoFormat, int32_t* dvFormat, int32_t* resolution,
                                  uint8_t dvInfoWanted, DvInfo*) override {
        if (dvInfoWanted != 0) return com::kENotImpl;
        const std::lock_guard<std::mutex> hold(lock_);
        if (videoFormat != nullptr) *videoFormat = settings_.videoFormat;
        if (dvFormat != nullptr) *dvFormat = settings_.dvFormat;
        if (resolution != nullptr) *resolution = settings_.resolution;
        return com::kSOk;
    }
    HRESULT put_IFormatResolution(int32_t videoFormat, int32_t dvFormat, int32_t resolution,
                                  uint8_t dvInfoGiven, DvInfo*) override {
        if (dvInfoGiven != 0) return com::kENotImpl;
        // Refused values return before anything is stored or published, so the earlier settings
        // stay whole.
        if ((videoFormat != kDvEncNtsc && videoFormat != kDvEncPal) || dvFormat != kDvEncDvsd ||
            resolution != kDvEncFullResolution)
            return com::kEInvalidArg;
        {
            const std::lock_guard<std::mutex> hold(lock_);
            settings_.videoFormat = videoFormat;
            settings_.dvFormat = dvFormat;
            settings_.resolution = resolution;
        }
        // The lock is released by the block above because Publish takes lock_ itself, and a
        // std::mutex cannot be locked twice by one thread.
        Publish();
        return com::kSOk;
    }
    HRESULT SetRGB219(int32_t on) override {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            // Any non-zero value is kept as 1, so after the first call the state is 0 or 1 and no
            // longer -1.
            settings_.rgb219 = on != 0 ? 1 : 0;
        }
        Publish();
        return com::kSOk;
    }

    // The input takes the picture of the video format set; the output gives its DV frames.
    bool AcceptsType(const BasePin& pin, const MediaType& type) override {
        if (pin.Direction() == kPinInput) {
            const gdi::BitmapInfoHeader* header = RgbHeader(type);
            const std::lock_guard<std::mutex> hold(lock_);
            return header != nullptr && header->height == (settings_.videoFormat == kDvEncNtsc ? 480 : 576);
        }
        // The output accepts nothing until the input is connected, since the frame size comes from
        // the input's picture.
        return Pins()[0]->Peer() != nullptr && type.majorType == kMediaTypeVideo &&
               type.subtype == kSubtypeDvsd;
    }
    std::vector<MediaType> ProposedTypes(const BasePin& pin) override {
        const BasePin& input = *Pins()[0];
        if (pin.Direction() != kPinOutput || input.Peer() == nullptr) return {};
        const gdi::BitmapInfoHeader* in = RgbHeader(input.Type());
        if (in == nullptr) return {};
        auto* format = new uint8_t[sizeof(VideoInfoHeader)]();
        VideoInfoHeader info;
        info.averageTimePerFrame =
            reinterpret_cast<const VideoInfoHeader*>(input.Type().format)->averageTimePerFrame;
        info.header.size = sizeof(gdi::BitmapInfoHeader);
        info.header.width = kWidth;
        info.header.height = in->height;
        info.header.planes = 1;
        info.header.bitCount = 24;
        // The first field of the subtype GUID doubles as the FourCC that the bitmap header
        // carries.
        info.header.compression = kSubtypeDvsd.data1;
        info.header.sizeImage = uint32_t(FrameBytes(in->height));
        std::memcpy(format, &info, sizeof info);
        MediaType type;
        type.majorType = kMediaTypeVideo;
        type.subtype = kSubtypeDvsd;
        type.fixedSizeSamples = 1;
        type.sampleSize = info.header.sizeImage;
        type.formatType = kFormatVideoInfo;
        type.formatSize = sizeof(VideoInfoHeader);
        type.format = format;
        return {type};
    }

    // Each picture into a DV frame of its own, delivered with the picture's times and flags.
    HRESULT Receive(BasePin& input, const StreamSample& sample) override {
        if (input.Direction() != kPinInput) return com::kEUnexpected;
        const gdi::BitmapInfoHeader* header = RgbHeader(input.Type());
        if (header == nullptr) return com::kEUnexpected;
        const int32_t height = header->height;
        // A short sample is refused before the row loop can read past its end; 480 rows need 2160
        // * 480 = 1,036,800 bytes.
        if (sample.data == nullptr || sample.size < kRgbRowBytes * height) return com::kEInvalidArg;
        bool studioLevels = false;
        {
            const std::lock_guard<std::mutex> hold(lock_);
            // Both -1 (not set) and 0 leave the levels as they are.
            studioLevels = settings_.rgb219 == 1;
        }
        // Top-down 'BGRA' rows for the codec, which takes levels from 0 to 255: studio levels are
        // spread out to them first.
        std::vector<uint8_t> bgra(size_t(kWidth) * 4 * size_t(height));
        for (int32_t y = 0; y < height; ++y) {
            // The first output row comes from the last stored one: at height 480, y = 0 reads row
            // 479.
            const uint8_t* from = sample.data + size_t(kRgbRowBytes) * size_t(height - 1 - y);
            uint8_t* to = bgra.data() + size_t(kWidth) * 4 * size_t(y);
            for (int32_t x = 0; x < kWidth; ++x)
                for (int32_t c = 0; c < 3; ++c) {
                    const int32_t level = from[3 * x + c];
                    // Adding 109, about half of 219, rounds to nearest: 16 gives 0, 126 gives 128
                    // and 235 gives 255. Levels outside 16 to 235 would leave the byte range (0
                    // gives -18, 255 gives 278), so they are clamped.
                    to[4 * x + c] = studioLevels
                                        ? uint8_t(std::clamp(((level - 16) * 255 + 109) / 219, 0, 255))
                                        : uint8_t(level);
                }
        }
        auto frame = std::make_shared<std::vector<uint8_t>>(size_t(FrameBytes(height)));
        if (mcdvd_compress(bgra.data(), kWidth * 4, frame->data(), int32_t(frame->size()), kWidth, height, 0,
                           0, tembrel::kCodeBgra, 0, 0) != 0)
            return com::kEFail;
        // Copying the sample keeps its times; the fields that described the RGB data are then
        // replaced or cleared.
        StreamSample out = sample;
        out.data = frame->data();
        out.size = int32_t(frame->size());
        out.packet = nullptr;
        out.parameters = nullptr;
        out.syncPoint = true;
        // Shares ownership of the frame's bytes, so a receiver that keeps the holder can use them
        // after this call returns.
        out.holder = frame;
        return Pins()[1]->Deliver(out);
    }

private:
    ~DvVideoEncoder() override = default;

    static int32_t FrameBytes(int32_t height) {
        return height == 480 ? mcdvd::kFrameBytes525 : mcdvd::kFrameBytes625;
    }

    // Takes the two locks one after the other, never together, so no lock order arises between
    // encoders and the shared record.
    void Publish() {
        DvEncoderSettings copy;
        {
            const std::lock_guard<std::mutex> hold(lock_);
            copy = settings_;
        }
        const std::lock_guard<std::mutex> hold(g_lastLock);
        g_last = copy;
    }

    const bool rgb219Offered_;
    std::mutex lock_;
    DvEncoderSettings settings_;
};

HRESULT CreateDvVideoEncoder(const GUID& iid, void** object) {
    return CreateObject<DvVideoEncoder>(iid, object);
}

} // namespace

void RegisterDvVideoEncoder() {
    com::RegisterInprocClass(kClsidDvVideoEnc, &CreateDvVideoEncoder);
}

void SetDvEncoderRgb219(bool offered) {
    g_rgb219Offered.store(offered);
}

DvEncoderSettings LastDvEncoderSettings() {
    const std::lock_guard<std::mutex> hold(g_lastLock);
    return g_last;
}

} // namespace dshow
