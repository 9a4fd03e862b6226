// The uncompressed compile: stream set-up, the frame loop with audio interleaved before its frames, the
// trailing audio, and the answer.
#include "media/exporters/VfwCompileJob.h"

#include "base/ByteOrder.h"
#include "encoder/shared/AudioSampleConverter.h"
#include "host/nostrel/Nostrel.h"
#include "media/exporters/CompileSelectors.h"
#include "media/exporters/OdmlAviWriter.h"
#include "media/exporters/VfwFramePipeline.h"
#include "media/exporters/VfwVideoCompressor.h"
#include "outside/host/Hadrel.h"
#include "outside/host/Ivrane.h"
#include "outside/vfw/Acm.h"
#include "outside/win32/Version.h"
#include "outside/win32/files/Files.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <vector>

namespace exporters {

void VfwCompileSource::MapTo8(const uint8_t* pixels, int32_t rowBytes, uint8_t* out, int32_t outRowBytes,
                              int32_t width, int32_t height, const uint8_t* lookup) {
    host::PalMap32To8(pixels, rowBytes, out, outRowBytes, width, height, lookup);
}

namespace {

// DV through the image renderer: the bitmap and stream code 'dvsd' (first character lowest), the
// renderer's 'bgra' (likewise), its widescreen flag, and the frame sizes of 576 and of 480 lines.
constexpr uint32_t kDvCompression = 0x64737664;
constexpr uint32_t kRendererBgra = 0x61726762;
constexpr uint32_t kDvWidescreen = 4;
constexpr uint32_t kDvPalBytes = 144000;
constexpr uint32_t kDvNtscBytes = 120000;
// A queued frame's answer when the frame came without pixels or with rows too short: a failure.
constexpr int32_t kFrameRefused = -1;

bool IsDv(uint32_t compressor) {
    return compressor == HostCode('d', 's', 'v', 'n') || compressor == HostCode('d', 's', 'v', 'p');
}

// Bits per pixel of the record's depth flags that the job writes uncompressed (0: not written here).
uint16_t UncompressedDepth(uint32_t depthFlags) {
    if (depthFlags & 32) return 32;
    if (depthFlags & 16) return 24;
    if (depthFlags & 8) return 16;
    if (depthFlags & 4) return 8;
    return 0;
}

// The DV stream's format: a 24-bit 'dvsd' bitmap of the frame's size.
std::vector<uint8_t> DvFormat(int32_t width, int32_t height, uint32_t frameBytes) {
    return BitmapHeader(width, height, 24, kDvCompression, frameBytes);
}

// A suite answer as the compile's: a stop keeps the file, anything else fails.
int32_t SourceFailure(int32_t answer) {
    return answer == VfwCompileSource::kSourceStop || answer == VfwCompileSource::kSourceWriteStop
               ? kCompileStopped
               : kCompileFailed;
}

int32_t WriterFailure(int32_t error) {
    if (error == kAviErrUserAbort) return kCompileStopped;
    if (error == kAviErrFileOpen) return kCompileCannotOpen;
    if (error == kAviErrMemory) return kCompileNoMemory;
    if (error == kAviErrFileWrite || error == kAviErrFileRead) return kCompileWriteFailed;
    return kCompileFailed;
}

// Compressed audio through the compression manager: PCM is converted a destination block's samples
// (a unit) at a time, and what is left of a call waits for the next.
class AcmAudio {
public:
    AcmAudio() = default;
    ~AcmAudio() {
        if (stream_ != nullptr) vfw::acmStreamClose(stream_, 0);
    }
    AcmAudio(const AcmAudio&) = delete;
    AcmAudio& operator=(const AcmAudio&) = delete;

    // Opens a stream from the PCM format to the manager's format of the tag for it. False when the
    // manager makes none, or one that is not a usable wave format.
    bool Open(const std::vector<uint8_t>& pcm, uint16_t tag) {
        std::vector<uint8_t> suggested(1024, 0);
        byteorder::PutLE16(suggested.data(), tag);
        if (vfw::acmFormatSuggest(nullptr, pcm.data(), suggested.data(), uint32_t(suggested.size()),
                                  vfw::kAcmFormatSuggestWFormatTag) != vfw::kMmsyserrNoError ||
            !host::ValidateAcmFormat(suggested.data(), int32_t(suggested.size())))
            return false;
        suggested.resize(18 + byteorder::GetLE16(suggested.data() + 16));
        if (vfw::acmStreamOpen(&stream_, nullptr, pcm.data(), suggested.data(), nullptr, 0, 0,
                               vfw::kAcmStreamOpenNonRealtime) != vfw::kMmsyserrNoError)
            return false;
        block_ = byteorder::GetLE16(suggested.data() + 12);
        if (vfw::acmStreamSize(stream_, block_, &unit_, vfw::kAcmStreamSizeDestination) !=
                vfw::kMmsyserrNoError ||
            unit_ == 0)
            return false;
        format_ = std::move(suggested);
        return true;
    }
    const std::vector<uint8_t>& Format() const { return format_; }
    uint32_t BlockBytes() const { return block_; }
    uint32_t AverageBytesPerSecond() const { return byteorder::GetLE32(format_.data() + 8); }
    // PCM bytes of one block.
    uint32_t Unit() const { return unit_; }

    // Converts the PCM with what was left before it: whole units, or at the end everything (the last
    // unit padded with silence). *out the blocks made. False when the manager fails.
    bool Convert(const uint8_t* pcm, size_t bytes, bool last, std::vector<uint8_t>* out) {
        if (bytes > 0) pending_.insert(pending_.end(), pcm, pcm + bytes);
        const size_t whole = last ? pending_.size() : pending_.size() - pending_.size() % unit_;
        out->assign((whole + unit_ - 1) / unit_ * block_ + block_, 0);
        if (whole == 0) {
            out->clear();
            return true;
        }
        vfw::AcmStreamHeader header;
        header.pbSrc = pending_.data();
        header.cbSrcLength = uint32_t(whole);
        header.pbDst = out->data();
        header.cbDstLength = uint32_t(out->size());
        uint32_t flags =
            last ? vfw::kAcmStreamConvertEnd : vfw::kAcmStreamConvertBlockAlign | vfw::kAcmStreamConvertEnd;
        if (!started_) flags |= vfw::kAcmStreamConvertStart;
        if (vfw::acmStreamPrepareHeader(stream_, &header, 0) != vfw::kMmsyserrNoError) return false;
        const bool converted = vfw::acmStreamConvert(stream_, &header, flags) == vfw::kMmsyserrNoError;
        vfw::acmStreamUnprepareHeader(stream_, &header, 0);
        if (!converted) return false;
        started_ = true;
        pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(header.cbSrcLengthUsed));
        out->resize(header.cbDstLengthUsed);
        return true;
    }

private:
    vfw::HACMSTREAM stream_ = nullptr;
    std::vector<uint8_t> format_;
    uint32_t block_ = 0;
    uint32_t unit_ = 0;
    std::vector<uint8_t> pending_;
    bool started_ = false;
};

class Job {
public:
    Job(const VfwCompileSettings& settings, VfwCompileSource& source, int64_t pieceLimit)
        : s_(settings), source_(source), writer_(pieceLimit),
          converter_(settings.channelLayout, settings.sampleType, settings.sampleRate) {}

    int32_t Run(int64_t maxFileSize);

private:
    int32_t WriteAudioUpTo(int64_t sampleFrame, bool last = false);
    int32_t WriteAudioChunk(const uint8_t* bytes, uint32_t size, uint32_t blocks);
    int32_t WriteCompressed(const uint8_t* pcm, size_t bytes, bool last);
    int32_t Encode(const uint8_t* pixels, int32_t rowBytes, std::vector<uint8_t>& work, const uint8_t** out,
                   uint32_t* size, bool* key, bool askKey = false);
    int32_t WriteChunk(const uint8_t* bytes, uint32_t size, bool key);
    int32_t WriteFrame(int32_t frame);
    int32_t WriteRepeat();
    int32_t WriteThreaded(int32_t interleave);
    int32_t MakePalette();
    bool CopiesStored(int32_t frame, bool threaded, host::SourceFrameInfo* info);
    int32_t WriteStored(int32_t frame, const host::SourceFrameInfo& info);
    void Queue(VfwFramePipeline& pipeline, int32_t frame);
    void Release(const QueuedFrame& frame);
    void CopyUncompressed(const uint8_t* pixels, int32_t rowBytes, uint8_t* out) const;
    int64_t SampleFrameAt(int32_t frame) const {
        return int64_t(frame - s_.first) * s_.scale * int64_t(s_.sampleRate) / s_.rate;
    }

    const VfwCompileSettings& s_;
    VfwCompileSource& source_;
    OdmlAviWriter writer_;
    encoder_shared::AudioSampleConverter converter_;
    uint16_t depth_ = 0;
    bool dv_ = false;
    std::unique_ptr<VfwVideoCompressor> compressor_;
    uint32_t audioStream_ = 0;
    uint32_t blockAlign_ = 0;
    int64_t audioWritten_ = 0;
    std::unique_ptr<AcmAudio> acm_; // compressed audio
    uint32_t audioBlocks_ = 0;      // of compressed audio written
    std::vector<uint8_t> encoded_;
    uint32_t framesWritten_ = 0;
    int32_t repeats_ = 0; // following frames that show the picture written last
    std::vector<uint8_t> frame_;
    size_t frameBytes_ = 0; // a converted (or DV) frame
    uint16_t outputDepth_ = 0;
    std::vector<uint8_t> palette_; // 8-bit output: R, G, B, 0 entries
    std::vector<uint8_t> lookup_;  // and each 5-5-5 colour's entry
    int64_t audioBytesPerSecond_ = 0;
    // The stored frame written last, for the delta frame after it.
    int32_t copiedFrame_ = INT32_MIN;
    bool copiedLast_ = false; // the last frame written was copied from its source
    host::SourceFrameInfo copied_{};
};

int32_t Job::WriteAudioChunk(const uint8_t* bytes, uint32_t size, uint32_t blocks) {
    if (int32_t error = writer_.WriteChunk(audioStream_, bytes, size, ChunkType('w', 'b'), kAviKeyFrame))
        return WriterFailure(error);
    audioBlocks_ += blocks;
    return 0;
}

// Audio up to the sample frame; for compressed audio, the last call also converts what is left.
int32_t Job::WriteAudioUpTo(int64_t sampleFrame, bool last) {
    // At most one second a chunk.
    const int64_t most = std::max<int64_t>(int64_t(s_.sampleRate), 1);
    while (audioWritten_ < sampleFrame) {
        const uint32_t n =
            uint32_t(std::min<int64_t>({sampleFrame - audioWritten_, most, converter_.Chunk()}));
        if (int32_t answer = source_.Audio(converter_.ChannelBuffers(), int32_t(n)))
            return SourceFailure(answer);
        converter_.Convert(n);
        audioWritten_ += n;
        if (acm_ == nullptr) {
            if (int32_t failed = WriteAudioChunk(converter_.Output(), n * blockAlign_, n)) return failed;
        } else if (int32_t failed = WriteCompressed(converter_.Output(), size_t(n) * blockAlign_, false)) {
            return failed;
        }
    }
    // The samples short of a block at the end go out padded with silence.
    return last && acm_ != nullptr ? WriteCompressed(nullptr, 0, true) : 0;
}

int32_t Job::WriteCompressed(const uint8_t* pcm, size_t bytes, bool last) {
    if (!acm_->Convert(pcm, bytes, last, &encoded_)) return kCompileFailed;
    if (encoded_.empty()) return 0;
    return WriteAudioChunk(encoded_.data(), uint32_t(encoded_.size()),
                           uint32_t(encoded_.size() / acm_->BlockBytes()));
}

// Converts (and compresses) one rendered frame with work as the frame buffer: *out the chunk's bytes.
int32_t Job::Encode(const uint8_t* pixels, int32_t rowBytes, std::vector<uint8_t>& work, const uint8_t** out,
                    uint32_t* size, bool* key, bool askKey) {
    if (pixels == nullptr || std::abs(rowBytes) < s_.width * 4) return kCompileFailed;
    work.resize(frameBytes_);
    *key = true;
    if (dv_) {
        // The renderer reads rows top-down: from the last row of the bottom-up frame, backwards. A
        // frame the codec could not compress is a compressor failure, not a chunk.
        const uint8_t* top = pixels + int64_t(s_.height - 1) * rowBytes;
        if (ExportedIR_CompressDV(
                work.data(), int32_t(work.size()), top, -rowBytes, s_.width, s_.height, kRendererBgra,
                IsWidescreen(s_.aspectNumerator, s_.aspectDenominator) ? kDvWidescreen : 0) != 0)
            return kCompileCompressorFailed;
        *out = work.data();
        *size = uint32_t(work.size());
        return 0;
    }
    CopyUncompressed(pixels, rowBytes, work.data());
    if (compressor_ != nullptr) {
        if (int32_t failed = compressor_->Compress(work.data(), askKey, size, key)) return failed;
        *out = compressor_->Output();
        return 0;
    }
    *out = work.data();
    *size = uint32_t(work.size());
    return 0;
}

int32_t Job::WriteChunk(const uint8_t* bytes, uint32_t size, bool key) {
    if (int32_t error = writer_.WriteChunk(0, bytes, size, ChunkType('d', 'c'), key ? kAviKeyFrame : 0))
        return WriterFailure(error);
    ++framesWritten_;
    return 0;
}

// The 8-bit palette: the record's, or one the host builds from every picture of the compile (a still
// once); its lookup table.
int32_t Job::MakePalette() {
    lookup_.assign(32768, 0);
    palette_ = source_.RecordPalette();
    if (!palette_.empty()) {
        palette_.resize(std::min<size_t>(palette_.size() / 4, 256) * 4);
        host::MakePalLookup(palette_.data(), int32_t(palette_.size() / 4), lookup_.data());
        return 0;
    }
    const uint32_t builder = source_.NewPaletteBuilder();
    if (builder == 0) return kCompileFailed;
    int32_t result = 0;
    for (int32_t frame = s_.first; frame < s_.end && result == 0;) {
        const uint8_t* pixels = nullptr;
        int32_t rowBytes = 0;
        int32_t repeats = 0;
        if (int32_t answer = source_.Frame(frame, &pixels, &rowBytes, &repeats))
            result = SourceFailure(answer);
        else if (pixels == nullptr || std::abs(rowBytes) < s_.width * 4 ||
                 source_.AddToPalette(builder, pixels, rowBytes) != 0)
            result = kCompileFailed;
        frame += 1 + std::clamp(repeats, 0, s_.end - frame - 1);
    }
    if (result == 0 && source_.MakePalette(builder, &palette_, lookup_.data()) != 0) result = kCompileFailed;
    source_.DisposePaletteBuilder(builder);
    if (result == 0) source_.PalettePassDone();
    return result;
}

// Whether the frame is written as its source stored it.
bool Job::CopiesStored(int32_t frame, bool threaded, host::SourceFrameInfo* info) {
    if (s_.recompress == 1 || !source_.StoredFrame(frame, info)) return false;
    if (info->kind != host::kSourceFrameStored || info->fileType != kFileTypeAvi || info->width != s_.width ||
        info->height != s_.height)
        return false;
    if (info->keyFrame == 0 &&
        (threaded || copiedFrame_ != frame - 1 || copied_.sourceId != info->sourceId ||
         copied_.sourceFrame != info->sourceFrame - 1 || copied_.keyFrameNumber != info->keyFrameNumber))
        return false;
    if (info->compression != host::FccType2BiType(s_.compressor)) return false;
    const bool depthMatches = (info->depth > 8 && info->depth == outputDepth_) ||
                              (info->depth >= 24 && outputDepth_ >= 24 && info->compression != 0);
    if (!depthMatches) return false;
    const bool limited = int64_t(s_.dataRateKilobytes) * 1000 > audioBytesPerSecond_;
    return !limited || s_.recompress != 2;
}

int32_t Job::WriteStored(int32_t frame, const host::SourceFrameInfo& info) {
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;
    if (int32_t answer = source_.StoredBytes(frame, &bytes, &size)) return SourceFailure(answer);
    if (bytes == nullptr && size > 0) return kCompileFailed;
    copiedFrame_ = frame;
    copied_ = info;
    copiedLast_ = true;
    repeats_ = 0;
    return WriteChunk(bytes, size, info.keyFrame != 0);
}

int32_t Job::WriteFrame(int32_t frame) {
    const uint8_t* pixels = nullptr;
    int32_t rowBytes = 0;
    int32_t repeats = 0;
    if (int32_t answer = source_.Frame(frame, &pixels, &rowBytes, &repeats)) return SourceFailure(answer);
    repeats_ = s_.optimiseStills ? std::clamp(repeats, 0, s_.end - frame - 1) : 0;
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;
    bool key = false;
    // After frames copied from a source, the frame before this one is not the compressor's last: a
    // delta frame would be drawn over a picture it was not made against.
    const bool askKey = copiedLast_;
    copiedLast_ = false;
    if (int32_t failed = Encode(pixels, rowBytes, frame_, &bytes, &size, &key, askKey)) return failed;
    return WriteChunk(bytes, size, key);
}

// The host's rows step by their row bytes either way; the bitmap's run bottom-up like them.
// A frame that shows the picture before it: an empty chunk.
int32_t Job::WriteRepeat() {
    --repeats_;
    return WriteChunk(frame_.data(), 0, false);
}

void Job::CopyUncompressed(const uint8_t* pixels, int32_t rowBytes, uint8_t* out) const {
    const auto outRow = int32_t(BitmapRowBytes(s_.width, depth_));
    if (depth_ == 32)
        host::Copy32(pixels, rowBytes, out, outRow, s_.width, s_.height);
    else if (depth_ == 24)
        host::DepthCon32To24(pixels, rowBytes, out, outRow, s_.width, s_.height);
    else if (depth_ == 16)
        host::DepthCon32To16(pixels, rowBytes, out, outRow, s_.width, s_.height);
    else
        source_.MapTo8(pixels, rowBytes, out, outRow, s_.width, s_.height, lookup_.data());
}

// A frame for the workers: queued with a source that renders ahead, else rendered here and copied. A
// frame that cannot be queued is handed on as failed, so that its answer reaches the writer in order.
void Job::Queue(VfwFramePipeline& pipeline, int32_t frame) {
    if (source_.QueuesFrames()) {
        if (int32_t answer = source_.QueueFrame(frame)) {
            QueuedFrame failed;
            failed.frame = frame;
            failed.answer = answer;
            pipeline.Ready(failed);
        }
        return;
    }
    QueuedFrame queued;
    queued.frame = frame;
    const uint8_t* pixels = nullptr;
    queued.answer = source_.Frame(frame, &pixels, &queued.rowBytes, &queued.repeats);
    if (queued.answer == 0 && (pixels == nullptr || std::abs(queued.rowBytes) < s_.width * 4))
        queued.answer = kFrameRefused;
    if (queued.answer == 0) {
        // The copy keeps the rows' order and step: its first row is the bottom row either way.
        const size_t step = size_t(std::abs(queued.rowBytes));
        const uint8_t* low = queued.rowBytes < 0 ? pixels + int64_t(s_.height - 1) * queued.rowBytes : pixels;
        auto copy = std::make_unique<std::vector<uint8_t>>(low, low + step * size_t(s_.height));
        queued.pixels = queued.rowBytes < 0 ? copy->data() + step * size_t(s_.height - 1) : copy->data();
        queued.token = reinterpret_cast<uintptr_t>(copy.release());
    }
    pipeline.Ready(queued);
}

void Job::Release(const QueuedFrame& frame) {
    if (source_.QueuesFrames())
        source_.ReleaseFrame(frame);
    else
        delete reinterpret_cast<std::vector<uint8_t>*>(frame.token);
}

// Frames rendered up to 3 ahead of the one written, compressed on the workers, written in order.
int32_t Job::WriteThreaded(int32_t interleave) {
    const size_t workers = dv_ ? std::clamp<uint32_t>(win32::GetProcessorCount(), 1, 4) : 1;
    std::vector<std::vector<uint8_t>> work(workers);
    VfwFramePipeline pipeline(
        workers, dv_ ? frameBytes_ : compressor_->MaxFrameBytes(),
        [this, &work](size_t worker, const QueuedFrame& frame, uint8_t* out, uint32_t* size, bool* key) {
            const uint8_t* bytes = nullptr;
            if (int32_t failed = Encode(frame.pixels, frame.rowBytes, work[worker], &bytes, size, key))
                return failed;
            std::memcpy(out, bytes, *size);
            return 0;
        },
        [this](const QueuedFrame& frame) { Release(frame); });
    if (source_.QueuesFrames())
        source_.SetFrameReady([&pipeline](const QueuedFrame& frame) { pipeline.Ready(frame); });
    int32_t result = 0;
    int32_t next = s_.first; // the next frame to queue
    // Frames written as stored, with their descriptions; they are not queued.
    std::map<int32_t, host::SourceFrameInfo> stored;
    for (int32_t frame = s_.first; frame < s_.end && result == 0; ++frame) {
        if (s_.audio && frame % interleave == 0)
            result = WriteAudioUpTo(SampleFrameAt(std::min(s_.end, frame + interleave)));
        if (int32_t answer = result == 0 ? source_.Progress(frame) : 0) result = SourceFailure(answer);
        if (result != 0) break;
        // Frames a rendered frame's repeats cover are not rendered again.
        for (;;) {
            if (s_.optimiseStills) next = std::max(next, pipeline.CoveredTo());
            if (next >= s_.end || next > frame + 3) break;
            host::SourceFrameInfo info{};
            if (CopiesStored(next, true, &info))
                stored.emplace(next, info);
            else
                Queue(pipeline, next);
            ++next;
        }
        if (const auto copy = stored.find(frame); copy != stored.end()) {
            result = WriteStored(frame, copy->second);
            stored.erase(copy);
            continue;
        }
        if (repeats_ > 0) {
            result = WriteRepeat();
            continue;
        }
        const VfwFramePipeline::Result done = pipeline.Take(frame);
        if (done.sourceAnswer != 0)
            result = SourceFailure(done.sourceAnswer);
        else if (done.compileAnswer != 0)
            result = done.compileAnswer;
        else
            result = WriteChunk(done.bytes, done.size, done.key);
        repeats_ = s_.optimiseStills ? std::clamp(done.repeats, 0, s_.end - frame - 1) : 0;
        pipeline.Give(done);
    }
    pipeline.Stop();
    if (source_.QueuesFrames()) source_.SetFrameReady({});
    return result;
}

int32_t Job::Run(int64_t maxFileSize) {
    if (int32_t refused = CheckCompileSettings(s_)) return refused;
    if (!s_.video && !s_.audio) return kCompileFailed;
    if (s_.rate <= 0 || s_.scale <= 0 || s_.end <= s_.first) return kCompileFailed;
    // The audio chunk is a second of samples: a rate below one sample a second (or not a number) would
    // make chunks of nothing, and one past any sound card's an allocation the host cannot meet.
    if (s_.audio && !(s_.sampleRate >= 1.0 && s_.sampleRate <= 768000.0)) return kCompileFailed;
    std::vector<uint8_t> audioFormat;
    if (s_.audio) {
        audioFormat = PcmStreamFormat(s_.sampleRate, s_.sampleType, s_.channelLayout);
        blockAlign_ = byteorder::GetLE16(audioFormat.data() + 12);
        converter_.Allocate(uint32_t(std::max(s_.sampleRate, 1.0)));
        converter_.SetChannelMap(OutputChannelOrder(s_.channelLayout));
        audioBytesPerSecond_ = int64_t(s_.sampleRate) * blockAlign_;
        // A compressed format: the compression manager's for the PCM, or the compile fails; it is
        // never written as PCM instead.
        if (s_.audioFormat != kAudioRaw) {
            acm_ = std::make_unique<AcmAudio>();
            if (s_.audioFormat > 0xFFFF || !acm_->Open(audioFormat, uint16_t(s_.audioFormat)))
                return kCompileFailed;
            audioFormat = acm_->Format();
            audioBytesPerSecond_ = acm_->AverageBytesPerSecond();
        }
    }
    const int64_t dataRate = VideoDataRate(s_.dataRateKilobytes, audioBytesPerSecond_);
    if (s_.video) {
        dv_ = IsDv(s_.compressor);
        depth_ = dv_ ? 32 : UncompressedDepth(s_.depthFlags);
        outputDepth_ = dv_ ? 24 : depth_;
        if (depth_ == 0 || s_.width <= 0 || s_.height <= 0 || s_.width > 16384 || s_.height > 16384)
            return kCompileFailed;
        if (!dv_ && s_.compressor != kCodeUncompressed) {
            compressor_ = std::make_unique<VfwVideoCompressor>();
            if (int32_t failed = compressor_->Open(s_, depth_, dataRate)) return failed;
            depth_ = compressor_->InputDepth();
            // A compressor is handed 8-bit output as 32-bit frames; one that takes 8-bit frames only
            // is not offered a palette.
            if (depth_ == 8) return kCompileCompressorFailed;
        }
        if (depth_ == 8)
            if (int32_t failed = MakePalette()) return failed;
        frameBytes_ = dv_ ? (s_.height == 576 ? kDvPalBytes : kDvNtscBytes)
                          : size_t(BitmapRowBytes(s_.width, depth_)) * size_t(s_.height);
        frame_.assign(frameBytes_, 0);
    }

    vfw::AviMainHeader main;
    main.maxBytesPerSec = uint32_t(dataRate);
    main.totalFrames = uint32_t(s_.end - s_.first);
    main.suggestedBufferSize = 32768;
    if (s_.video) {
        main.width = uint32_t(s_.width);
        main.height = uint32_t(s_.height);
    }
    if (int32_t error = writer_.Open(s_.path, main, maxFileSize)) return WriterFailure(error);
    if (s_.video) {
        vfw::AviStreamHeader video;
        video.fccType = vfw::kStreamTypeVideo;
        if (dv_) video.fccHandler = kDvCompression;
        if (compressor_ != nullptr) video.fccHandler = compressor_->Handler();
        video.rate = uint32_t(s_.rate);
        video.scale = uint32_t(s_.scale);
        video.length = uint32_t(s_.end - s_.first);
        video.suggestedBufferSize = uint32_t(frame_.size());
        video.frameRight = int16_t(s_.width);
        video.frameBottom = int16_t(s_.height);
        std::vector<uint8_t> format = compressor_ != nullptr ? compressor_->OutputFormat()
                                      : dv_ ? DvFormat(s_.width, s_.height, uint32_t(frame_.size()))
                                            : UncompressedBitmapHeader(s_.width, s_.height, depth_);
        if (depth_ == 8) format = WithColourTable(std::move(format), palette_);
        if (int32_t error = writer_.AddStream(video, format)) return WriterFailure(error);
    }
    if (s_.audio) {
        vfw::AviStreamHeader audio;
        audio.fccType = vfw::kStreamTypeAudio;
        audio.quality = 10000;
        audio.length = uint32_t(SampleFrameAt(s_.end));
        audio.suggestedBufferSize = converter_.Chunk() * blockAlign_;
        if (acm_ != nullptr) {
            // Blocks, the last one rounded up; eleven of them buffered.
            const int64_t unitFrames = acm_->Unit() / blockAlign_;
            audio.length = uint32_t((SampleFrameAt(s_.end) + unitFrames - 1) / unitFrames);
            audio.suggestedBufferSize = 11 * acm_->BlockBytes();
        }
        audioStream_ = s_.video ? 1 : 0;
        if (int32_t error = writer_.AddStream(audio, audioFormat)) return WriterFailure(error);
    }

    int32_t result = 0;
    if (s_.video) {
        const int32_t interleave = AudioInterleaveFrames(s_.interleave, s_.rate, s_.scale, acm_ != nullptr);
        if ((dv_ && std::max(s_.keyInterval, 1) == 1) ||
            (compressor_ != nullptr && compressor_->KeyInterval() == 1)) {
            result = WriteThreaded(interleave);
        } else {
            for (int32_t frame = s_.first; frame < s_.end && result == 0; ++frame) {
                if (s_.audio && frame % interleave == 0)
                    result = WriteAudioUpTo(SampleFrameAt(std::min(s_.end, frame + interleave)));
                if (int32_t answer = result == 0 ? source_.Progress(frame) : 0)
                    result = SourceFailure(answer);
                host::SourceFrameInfo stored{};
                if (result == 0)
                    result = CopiesStored(frame, false, &stored) ? WriteStored(frame, stored)
                             : repeats_ > 0                      ? WriteRepeat()
                                                                 : WriteFrame(frame);
            }
        }
    }
    if (result == 0 && s_.audio) result = WriteAudioUpTo(SampleFrameAt(s_.end), true);

    // The file is finished after a stop too, so that what was written plays.
    const int32_t finished = writer_.Finish(framesWritten_, audioBlocks_);
    if (result == 0 && finished != 0) result = WriterFailure(finished);
    if (result == kCompileStopped && finished != 0) result = WriterFailure(finished);
    return result;
}

} // namespace

int32_t RunCompile(const VfwCompileSettings& settings, VfwCompileSource& source, int64_t maxFileSize,
                   int64_t pieceLimit) {
    win32::DeleteFileA(settings.path.c_str());
    int32_t answer = kCompileFailed;
    try {
        Job job(settings, source, pieceLimit);
        answer = job.Run(maxFileSize);
    } catch (const std::bad_alloc&) {
        answer = kCompileNoMemory;
    }
    if (answer != kCompileDone && answer != kCompileStopped) win32::DeleteFileA(settings.path.c_str());
    return answer;
}

} // namespace exporters
