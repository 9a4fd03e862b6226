// Frame and thumbnail grabbing: direct MPEG decode of readable streams, the decoder set for the rest.
#include "dvd/operations/engine/FrameGrab.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dvd/platform/base/geometry/Rectangles.h"
#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/preview/decoders/WinDecoders.h"
#include "dvd/schemas/RectSchema.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/streams/StreamClassTypes.h"
#include "dvd/streams/VideoAccessUnit.h"
#include "dvd/transcode/M2VFrameDecoder.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/TesmarMessage.h"
#include "dvd/vocabulary/EngineMessages.h"
#include "dvd/vocabulary/StreamSessionMessages.h"

namespace FrameGrab {
namespace {

// A stream without readable source: the table's record of that text. The message finder reports an
// error by its code, so the record's code is the one whose text the caller reads (-47008 would read
// "Compressed streams are not supported.").
const TesmarMessage& kGrabSourceMissing = EngineMessages::kDecoderErrors[8];               // -47009
const TesmarMessage& kGrabStreamUnsupported = EngineMessages::kDecoderErrors[4];           // -47005
const TesmarMessage& kGrabNoThumbnail = EngineMessages::kDecoderErrors[9];                 // -47010
const TesmarMessage& kGrabEndOfStream = StreamSessionMessages::kStreamSessionMessages[15]; // -19901

// The major type of still pictures: a stream's class type with its low 16 bits cleared.
constexpr uint32_t kGrabStillMajor = static_cast<uint32_t>(Stream::eStreamClassStill);
constexpr uint32_t kGrabVideoKind = 1;

// The gathered bytes of one picture, read-only, for the frame decoder.
class GrabBytesStream : public file_rt_stream {
public:
    explicit GrabBytesStream(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    int32_t ReadAt(int64_t pos, void* buf, uint32_t n, uint32_t* got) override {
        *got = 0;
        const int64_t size = static_cast<int64_t>(bytes_.size());
        if (pos < 0) return lastError_ = kStreamFailed;
        if (pos >= size) return lastError_ = kStreamOK;
        const int64_t count = std::min<int64_t>(n, size - pos);
        std::memcpy(buf, bytes_.data() + pos, static_cast<size_t>(count));
        *got = static_cast<uint32_t>(count);
        return lastError_ = kStreamOK;
    }
    int32_t WriteAt(int64_t, const void*, uint32_t, uint32_t* written) override {
        *written = 0;
        return lastError_ = kStreamFailed;
    }
    int32_t GetSize(int64_t* size) override {
        *size = static_cast<int64_t>(bytes_.size());
        return kStreamOK;
    }
    int32_t SetSize(int64_t) override { return kStreamFailed; }

private:
    const std::vector<uint8_t>& bytes_;
};

// A time past the stream's end is refused: the streams' seek stops at the last group instead of
// failing, which would hand out the last picture for any later time.
void GrabSeek(DVDStream& stream, double seconds) {
    if (!(seconds <= stream.GetDuration())) ThrowTesmarMessage(kGrabEndOfStream);
    double reached = 0.0;
    if (!stream.SeekToTimeEx(seconds, reached)) ThrowTesmarMessage(kGrabEndOfStream);
}

// Byte count of the units from the one at the time on that cover the group's bytes (the decoder
// reads the picture with the references it needs).
int64_t GrabByteCount(DVDStream& stream, double seconds) {
    GrabSeek(stream, seconds);
    const VideoAccessUnit* gop = stream.GetCurrentGOP();
    const int64_t need = gop != nullptr ? gop->size : 0;
    if (!stream.SeekToTime(seconds)) ThrowTesmarMessage(kGrabEndOfStream);
    const VideoAccessUnit* unit = stream.GetCurrentAccessUnit();
    if (unit == nullptr) ThrowTesmarMessage(kGrabEndOfStream);
    int64_t total = unit->size;
    bool advanced = true;
    while (total < need && unit->sequenceEndFollows == 0) {
        if (!stream.NextAccessUnit() || (unit = stream.GetCurrentAccessUnit()) == nullptr) {
            advanced = false;
            break;
        }
        total += unit->size;
    }
    if (advanced && total < need && unit->codingType != 2 && stream.NextAccessUnit()) {
        if (const VideoAccessUnit* next = stream.GetCurrentAccessUnit()) total += next->size;
    }
    return total;
}

} // namespace

void DecodePictureAt(DVDStream& stream, double seconds, bool thumbnail, WinPIPixmap& picture) {
    const int64_t total = GrabByteCount(stream, seconds);
    GrabSeek(stream, seconds);
    // The data is read from the stream's current offset, the unit at the time. Streams answer the
    // count read (a few 0 for all of it); a negative answer is the byte stream's error.
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(total, 0)));
    const int64_t read = stream.ReadData(bytes.data(), static_cast<int64_t>(bytes.size()), 0);
    if (read < 0) ThrowTesmarMessage(kGrabNoThumbnail);
    if (read > 0 && read < static_cast<int64_t>(bytes.size())) bytes.resize(static_cast<size_t>(read));

    Stream::StreamInfoEditor info = stream.GetStreamInfo();
    RectEditor frame;
    info.GetFrameRect(frame);
    const int32_t width = frame.GetRight();
    const int32_t height = frame.GetBottom();
    GrabBytesStream source(bytes);
    M2VFrameDecoder decoder;
    int32_t rc = 0;
    if (thumbnail) {
        picture.Allocate(width / 8, height / 8, 24, nullptr, false, false);
        rc = decoder.DecodeThumbnail(&picture, nullptr, &source, 0);
    } else {
        picture.Allocate(width, height, 24, nullptr, false, false);
        rc = decoder.DecodeFrame(&picture, &source, 0);
    }
    if (rc != 0) ThrowTesmarMessageWithContext(kGrabNoThumbnail, decoder.errorText.get());
}

void OpenSourceInDecoders(DVDStream& stream, CWinDecoders& decoders, bool videoFlag, uint32_t openFlags,
                          const PixelPoint* size) {
    const FileSpec file = stream.GetDataFileSpec(0);
    Stream::StreamInfoEditor info = stream.GetStreamInfo();
    const int32_t uniqueID = static_cast<int32_t>(info.GetUniqueID());
    const int32_t offset = static_cast<int32_t>(info.GetDecoderIDOffset());
    if (stream.IsVideoOrStill()) {
        if (stream.GetStreamMajorType() == kGrabStillMajor)
            decoders.OpenStillSized(file, openFlags, false, size);
        else
            decoders.OpenMedia(file, FileSpec(), true, videoFlag, 0);
        (void)decoders.SelectVideoStream(uniqueID, offset, kGrabVideoKind);
    } else if (stream.IsAudio()) {
        decoders.OpenAudio(file);
        (void)decoders.SelectAudioStream(uniqueID, offset, kGrabVideoKind);
    } else {
        ThrowTesmarMessage(kGrabStreamUnsupported);
    }
}

void GetFrame(CWinDecoders& decoders, DVDStream& stream, double seconds, WinPIPixmap& picture,
              uint32_t openFlags, const PixelPoint* size) {
    if (stream.IsProxy()) ThrowTesmarMessage(kGrabSourceMissing);
    Stream::StreamInfoEditor info = stream.GetStreamInfo();
    if (stream.IsDataAvailable() && !info.GetMissingSeqHdr()) {
        if (size == nullptr) {
            DecodePictureAt(stream, seconds, false, picture);
            return;
        }
        WinPIPixmap decoded;
        DecodePictureAt(stream, seconds, false, decoded);
        picture.Allocate(size->x, size->y, 24, nullptr, false, false);
        picture.Draw(&decoded, PixelRect{0, 0, size->x, size->y},
                     PixelRect{0, 0, decoded.GetWidth(), std::abs(decoded.GetHeight())}, 0);
        return;
    }
    OpenSourceInDecoders(stream, decoders, true, openFlags, size);
    if (seconds < 0) (void)decoders.SelectVideoStream(0, 0, kGrabVideoKind);
    RectEditor bounding;
    info.GetBoundingRect(bounding);
    PixelRect rect{bounding.GetLeft(), bounding.GetTop(), bounding.GetRight() - bounding.GetLeft(),
                   bounding.GetBottom() - bounding.GetTop()};
    if (!decoders.GrabFrame(&picture, seconds, &rect, size)) ThrowTesmarMessage(kGrabNoThumbnail);
    bounding.SetLeft(rect.left);
    bounding.SetTop(rect.top);
    bounding.SetRight(rect.left + rect.width);
    bounding.SetBottom(rect.top + rect.height);
}

void GetThumbnail(CWinDecoders& decoders, DVDStream& stream, double seconds, WinPIPixmap& picture) {
    if (stream.IsProxy() || !stream.IsDataAvailable()) {
        GetFrame(decoders, stream, seconds, picture, 0, nullptr);
        return;
    }
    DecodePictureAt(stream, seconds, true, picture);
}

} // namespace FrameGrab
