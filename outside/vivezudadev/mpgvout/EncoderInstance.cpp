// The encoder instance: the settings record mapped onto libavcodec, frames in, one packet per
// reserve/commit out with its aux messages, statistics through the statistics stream, chapter
// frames as forced closed GOPs and preview pictures.
#include "outside/vivezudadev/mpgvout/EncoderInstance.h"

#include <cstring>
#include <new>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "outside/vivezudadev/BufStream.h"
#include "outside/vivezudadev/av/AvMpegVideo.h"

namespace vivezudadev {

// Runs one libavcodec encoding for a host that calls create, init, encode, finish and free in that
// order. Creation copies the host's settings record into memory from the host's own allocator, and
// init translates that copy into encoder settings. Each encoded frame is converted, checked
// against the chapter list, sent to the encoder, and whatever packets are ready go through Emit to
// the output stream. Finishing flushes the packets still held back and then stores the pass
// statistics. The started flag ties the steps together: encoding is refused until init has
// succeeded and again after finish.
struct EncoderInstance {
    void (*freeBlock)(void*) = nullptr;
    SettingsRecord record;
    uint32_t frameNumber = 0;
    bufstream* output = nullptr;
    bufstream* statistics = nullptr;
    // Points into the caller's own array, which is not copied, so the array must stay alive until
    // the last frame is encoded. Null means no chapters.
    const ChapterEntry* chapter = nullptr; // the next entry not yet passed
    uint32_t rateCode = 0;
    avmpeg::MpegVideoEncoder encoder;
    bool started = false;
};

namespace {

using Allocate = void* (*)(uint32_t size);
using FreeBlock = void (*)(void* block);

// Statistics records: a length byte and up to 254 bytes of text, 255 bytes in all.
constexpr uint32_t kStatsRecord = 255;
constexpr uint32_t kStatsOpenWrite = 0x100001;
constexpr uint32_t kStatsOpenRead = 0x100002;
constexpr uint32_t kStatsClose = 0x100003;
constexpr uint32_t kStatsWrite = 0x100004;
constexpr uint32_t kStatsRead = 0x100005;

// Writes byte by byte, so neither the host's byte order nor the alignment of the address matters:
// 0x1234 in 2 bytes becomes 34 12. Bits above the given byte count are dropped.
void PutLe(uint8_t* at, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = uint8_t(value >> (8 * i));
}

// Codes count from 1, so code 4 reads row 3, 30000/1001. For a code outside 1 to 8 the outputs
// stay untouched.
bool RateOfCode(uint32_t code, int* numerator, int* denominator) {
    static constexpr int kRates[][2] = {{24000, 1001}, {24, 1}, {25, 1},       {30000, 1001},
                                        {30, 1},       {50, 1}, {60000, 1001}, {60, 1}};
    if (code < 1 || code > 8) return false;
    *numerator = kRates[code - 1][0];
    *denominator = kRates[code - 1][1];
    return true;
}

// Joins the records until a read returns nonzero. An empty text counts as failure, which keeps a
// second pass from starting without first-pass data.
bool ReadStatistics(bufstream* stream, std::string* text) {
    if (stream == nullptr || stream->aux_info(stream, 0, kStatsOpenRead, nullptr, 0) != 0) return false;
    uint8_t record[kStatsRecord];
    // The length byte is checked against the record size: 255 would reach one byte past the
    // buffer, so such a record adds nothing.
    while (stream->aux_info(stream, 0, kStatsRead, record, kStatsRecord) == 0)
        text->append(reinterpret_cast<const char*>(record + 1), record[0] < kStatsRecord ? record[0] : 0);
    stream->aux_info(stream, 0, kStatsClose, nullptr, 0);
    return !text->empty();
}

bool WriteStatistics(bufstream* stream, const std::string& text) {
    if (stream == nullptr || stream->aux_info(stream, 0, kStatsOpenWrite, nullptr, 0) != 0) return false;
    bool written = true;
    // Cuts the text into 254-byte pieces, since one byte of each record holds the length: 600
    // bytes go out as 254, 254 and 92. The first failed write ends the loop, but the stream is
    // still closed below.
    for (size_t at = 0; at < text.size() && written; at += kStatsRecord - 1) {
        // Cleared for every record because all 255 bytes are written even when the last piece is
        // short.
        uint8_t record[kStatsRecord] = {};
        const size_t length = std::min<size_t>(kStatsRecord - 1, text.size() - at);
        record[0] = uint8_t(length);
        std::memcpy(record + 1, text.data() + at, length);
        written = stream->aux_info(stream, 0, kStatsWrite, record, kStatsRecord) == 0;
    }
    stream->aux_info(stream, 0, kStatsClose, nullptr, 0);
    return written;
}

bool StartsWith(const uint8_t* data, int size, int at, uint8_t code) {
    return at + 4 <= size && data[at] == 0 && data[at + 1] == 0 && data[at + 2] == 1 && data[at + 3] == code;
}

// One packet: its sequence and picture messages, the bytes in reserve/commit pieces of at most
// the stream's chunk size, then the access-unit message.
bool Emit(EncoderInstance& instance, const AVPacket& packet) {
    bufstream* out = instance.output;
    const bool sequence = StartsWith(packet.data, packet.size, 0, 0xB3);
    bool gop = StartsWith(packet.data, packet.size, 0, 0xB8);
    // A GOP header can follow a sequence header and its extensions, so its start code is searched
    // for at offsets 0 to 255 and not only at the front.
    for (int at = 0; !gop && at + 4 <= packet.size && at < 256; ++at)
        gop = StartsWith(packet.data, packet.size, at, 0xB8);
    if (sequence) {
        uint8_t record[kSequenceRecordSize] = {};
        PutLe(record + 4, instance.rateCode, 4);
        out->aux_info(out, 0, kAuxSequence, record, sizeof record);
    }
    uint8_t picture[kPictureRecordSize] = {};
    out->aux_info(out, 0, kAuxPicture, picture, sizeof picture);
    // A stream that reports a chunk size of 0 gets pieces of up to 65536 bytes; a zero piece size
    // would never advance the loop.
    const uint32_t chunk = out->chunk_size(out) == 0 ? 65536 : out->chunk_size(out);
    // With a chunk size of 4096, a packet of 10000 bytes goes out as 4096, 4096 and 1808. A
    // refused reserve or a short commit ends the packet without its access-unit message.
    for (int at = 0; at < packet.size;) {
        const uint32_t n = std::min<uint32_t>(chunk, uint32_t(packet.size - at));
        uint8_t* space = out->reserve(out, n);
        if (space == nullptr) return false;
        std::memcpy(space, packet.data + at, n);
        if (out->commit(out, n) != n) return false;
        at += int(n);
    }
    uint8_t unit[kAccessUnitRecordSize] = {};
    PutLe(unit, uint32_t(packet.size), 4);
    PutLe(unit + 6, (sequence ? kUnitSequenceHeader : 0) | (gop ? kUnitGop : 0), 2);
    // Multiplies before dividing, so the integer division rounds only once, at the end.
    const int64_t pts = packet.pts * instance.encoder.TicksNumerator() / instance.encoder.TicksDenominator();
    PutLe(unit + 24, uint64_t(pts), 8);
    out->aux_info(out, 0, kAuxAccessUnit, unit, sizeof unit);
    return true;
}

bool DrainInto(EncoderInstance& instance) {
    return instance.encoder.Drain([&](const AVPacket& packet) { return Emit(instance, packet); });
}

// Must run before frameNumber is advanced for the picture. The reference moves the instance's own
// pointer, so passed entries are not visited again, which requires entries in ascending order:
// with entries 0, 15 and 300 at frame 15, entry 0 is skipped and 15 matches.
bool ForcedIntra(EncoderInstance& instance) {
    const ChapterEntry*& next = instance.chapter;
    while (next != nullptr && next->frame != kChapterEnd && next->frame < instance.frameNumber) ++next;
    return next != nullptr && next->frame == instance.frameNumber;
}

bool PixelsOf(uint32_t fourcc, avmpeg::Pixels* pixels) {
    if (fourcc == FourCC("BGR3"))
        *pixels = avmpeg::Pixels::Bgr24;
    else if (fourcc == FourCC("BGR4"))
        *pixels = avmpeg::Pixels::Bgra32;
    else if (fourcc == FourCC("I420"))
        *pixels = avmpeg::Pixels::I420;
    else if (fourcc == FourCC("YV12"))
        *pixels = avmpeg::Pixels::Yv12;
    else if (fourcc == FourCC("UYVY"))
        *pixels = avmpeg::Pixels::Uyvy;
    else
        return false;
    return true;
}

} // namespace

EncoderInstance* CreateInstance(ResourceCallback callback, const uint8_t* record, uint32_t firstFrame) {
    if (callback == nullptr || record == nullptr) return nullptr;
    const auto allocate = reinterpret_cast<Allocate>(callback("malloc"));
    const auto freeBlock = reinterpret_cast<FreeBlock>(callback("free"));
    if (allocate == nullptr || freeBlock == nullptr) return nullptr;
    // Raw memory from the host, hence the placement new below and the explicit destructor call in
    // FreeInstance.
    void* memory = allocate(uint32_t(sizeof(EncoderInstance)));
    if (memory == nullptr) return nullptr;
    auto* instance = new (memory) EncoderInstance;
    instance->freeBlock = freeBlock;
    std::memcpy(instance->record.Bytes(), record, kSettingsRecordSize);
    // Chapter entries are compared with this number, so with a first frame of 100 an entry of 100
    // marks the first picture sent.
    instance->frameNumber = firstFrame;
    return instance;
}

int32_t InitInstance(EncoderInstance* instance, bufstream* output, uint32_t flags, const uintptr_t* options) {
    if (instance == nullptr || output == nullptr || instance->started) return -1;
    size_t next = 0;
    // Options are packed: only a flag that is set takes the next slot, up to four. With statistics
    // and chapters but no setting flag, statistics is options[0] and chapters options[1].
    const auto option = [&]() -> uintptr_t { return options == nullptr || next >= 4 ? 0 : options[next++]; };
    // The value is unused, but its slot must be consumed or the later options would be read one
    // place too early.
    if ((flags & kInitSetting) != 0) (void)option();
    if ((flags & kInitStatistics) != 0) instance->statistics = reinterpret_cast<bufstream*>(option());
    if ((flags & kInitChapters) != 0) instance->chapter = reinterpret_cast<const ChapterEntry*>(option());
    const SettingsRecord& r = instance->record;
    avmpeg::VideoSettings settings;
    const uint32_t type = r.U32(field::kVideoType);
    settings.mpeg2 = type != kMpeg1 && type != kVcd;
    settings.width = int(r.U32(field::kWidth));
    settings.height = int(r.U32(field::kHeight));
    instance->rateCode = r.U32(field::kFrameRateCode);
    if (!RateOfCode(instance->rateCode, &settings.rateNumerator, &settings.rateDenominator)) return -1;
    // In constant mode target and maximum are the same rate. Otherwise a target of zero or less
    // falls back to the maximum.
    const bool constant = r.U32(field::kBitrateMode) == 1;
    const double maximum = constant ? r.F64(field::kConstantBitrate) : r.F64(field::kMaximumBitrate);
    const double target = constant ? maximum : r.F64(field::kTargetBitrate);
    settings.bitRate = int64_t(target > 0 ? target : maximum);
    settings.maximumRate = int64_t(maximum);
    settings.constantRate = constant;
    // The record counts the buffer in units of 16384 bits: 1023 gives 16,760,832 bits.
    settings.bufferBits = int(r.U32(field::kVbvBufferSize) * 16384u);
    settings.gopSize = int(r.U32(field::kNFrames));
    // The record holds the distance between reference pictures, so 3 means two B pictures between
    // them; 0 and 1 both mean none.
    settings.bFrames = r.U32(field::kMFrames) > 0 ? int(r.U32(field::kMFrames)) - 1 : 0;
    // Chapters need closed GOPs whatever the record says, so that pictures from a chapter on can
    // be decoded without the ones before it.
    settings.closedGops = r.U32(field::kClosedGopEvery) != 0 || instance->chapter != nullptr;
    settings.interlaced = settings.mpeg2 && r.U32(field::kProgressiveFrame) == 0;
    // Frame prediction and DCT 0 ("field or frame") for any picture type lets motion be searched by
    // field; 1 keeps prediction to whole frames.
    for (size_t i = 0; i < 3; ++i)
        if (r.U32(field::kFramePrediction + 4 * i) == 0) settings.fieldPrediction = settings.interlaced;
    settings.topFieldFirst = r.U32(field::kFieldOrder) != 0;
    if (settings.mpeg2 && r.U32(field::kAspectRatio) == 2)
        settings.aspectNumerator = 4, settings.aspectDenominator = 3;
    if (settings.mpeg2 && r.U32(field::kAspectRatio) == 3)
        settings.aspectNumerator = 16, settings.aspectDenominator = 9;
    // MPEG-1's pel aspect codes 8 and 12 are the CCIR 601 shapes of the 625- and 525-line 4:3
    // pictures (the VCD sizes); the encoder picks the nearest code of the sample shape.
    if (!settings.mpeg2 && (r.U32(field::kAspectRatio) == 8 || r.U32(field::kAspectRatio) == 12))
        settings.aspectNumerator = 4, settings.aspectDenominator = 3;
    if ((flags & kInitStatistics) != 0) {
        settings.pass = (flags & kInitSecondPass) != 0 ? 2 : 1;
        if (settings.pass == 2 && !ReadStatistics(instance->statistics, &settings.statistics)) return -1;
    }
    if (!instance->encoder.Open(settings)) return -1;
    // Set only once the encoder is open, so after a failed init FinishInstance has nothing to do
    // and the instance can still be freed.
    instance->output = output;
    instance->started = true;
    return 0;
}

int32_t EncodeFrame(EncoderInstance* instance, const uint8_t* frame, int32_t pitch, uint32_t width,
                    uint32_t height, uint32_t fourcc, uint32_t flags, PreviewRequest* request) {
    // Fetched before any check, because a requested picture must be marked done even when the
    // frame is rejected.
    PreviewPicture* picture =
        (flags & kEncodePreview) != 0 && request != nullptr ? request->picture : nullptr;
    int32_t result = -1;
    avmpeg::Pixels pixels;
    // The size limits keep the casts to int in range, and the format test comes before Convert
    // because pixels is unset when it fails.
    if (instance != nullptr && instance->started && PixelsOf(fourcc, &pixels) && width <= 0x7FFF &&
        height <= 0x7FFF && instance->encoder.Convert(frame, pitch, int(width), int(height), pixels)) {
        const bool intra = ForcedIntra(*instance);
        ++instance->frameNumber;
        if (instance->encoder.Send(intra) && DrainInto(*instance)) result = 0;
        if (picture != nullptr && picture->bytes != nullptr &&
            (picture->fourcc == FourCC("BGR3") || picture->fourcc == FourCC("BGR4")) &&
            instance->encoder.Render(picture->bytes, int(picture->rowBytes), int(picture->width),
                                     int(picture->height), picture->fourcc == FourCC("BGR4")))
            picture->status.fetch_or(kPreviewValid);
    }
    // Every picture asked for is finished with its frame, so that no delivery waits beyond it.
    if (picture != nullptr) picture->status.fetch_or(kPreviewDone);
    return result;
}

int32_t FinishInstance(EncoderInstance* instance, uint32_t abort) {
    if (instance == nullptr) return -1;
    if (!instance->started) return 0;
    // Cleared first, so a second finish returns 0 without flushing again.
    instance->started = false;
    // An abort skips the flush, dropping pictures the encoder still holds, and writes no
    // statistics.
    bool finished = abort != 0 || (instance->encoder.Flush() && DrainInto(*instance));
    if (finished && abort == 0 && instance->statistics != nullptr && !instance->encoder.Statistics().empty())
        finished = WriteStatistics(instance->statistics, instance->encoder.Statistics());
    instance->encoder.Close();
    return finished ? 0 : -1;
}

void FreeInstance(EncoderInstance* instance) {
    if (instance == nullptr) return;
    // Copied out first, because the member is gone once the destructor has run.
    FreeBlock freeBlock = instance->freeBlock;
    instance->~EncoderInstance();
    freeBlock(instance);
}

} // namespace vivezudadev
