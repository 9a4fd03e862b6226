// The AVI Mux over libavformat's AVI muxer and the File Writer over the kernel stand-in's files.
#include "outside/dshow/AviWriting.h"

#include "base/ByteOrder.h"
#include "outside/com/DragDrop.h"
#include "outside/dshow/FilterBase.h"
#include "outside/dshow/SystemFilters.h"
#include "outside/win32/CodePages.h"
#include "outside/win32/LastError.h"
#include "outside/win32/files/Files.h"
#include "outside/win32/files/Kernel.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
#include <libavutil/opt.h>
}

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace dshow {

namespace {

constexpr int kAviBufferSize = 64 * 1024;
constexpr AVRational kHundredNanoseconds{1, 10000000};

// How the input's video goes into the file: DV by its frame size, uncompressed video by its bitmap
// header, compressed video by its code; false for anything else.
// bottomUp (when given) is set for uncompressed rows stored bottom-up (a positive height).
bool DescribeVideo(const MediaType& type, int32_t firstSampleSize, AVCodecParameters& codec,
                   bool* bottomUp = nullptr) {
    if (type.subtype == kSubtypeDvsd) {
        codec.codec_type = AVMEDIA_TYPE_VIDEO;
        codec.codec_id = AV_CODEC_ID_DVVIDEO;
        codec.codec_tag = MKTAG('d', 'v', 's', 'd');
        codec.width = 720;
        codec.height = firstSampleSize == 120000 ? 480 : 576;
        return true;
    }
    if (type.formatType != kFormatVideoInfo || type.format == nullptr ||
        type.formatSize < sizeof(VideoInfoHeader))
        return false;
    gdi::BitmapInfoHeader header;
    std::memcpy(&header, type.format + offsetof(VideoInfoHeader, header), sizeof header);
    if (header.compression != 0) {
        // Compressed video by its four-character code, as AVI files name it.
        const AVCodecTag* const tags[] = {avformat_get_riff_video_tags(), nullptr};
        const AVCodecID id = av_codec_get_id(tags, header.compression);
        if (id == AV_CODEC_ID_NONE || id == AV_CODEC_ID_RAWVIDEO || header.width <= 0 || header.height == 0)
            return false;
        codec.codec_type = AVMEDIA_TYPE_VIDEO;
        codec.codec_id = id;
        codec.codec_tag = header.compression;
        codec.width = header.width;
        codec.height = header.height < 0 ? -header.height : header.height;
        return true;
    }
    if (header.bitCount != 24 && header.bitCount != 32) return false;
    codec.codec_type = AVMEDIA_TYPE_VIDEO;
    codec.codec_id = AV_CODEC_ID_RAWVIDEO;
    codec.codec_tag = 0;
    codec.format = header.bitCount == 24 ? AV_PIX_FMT_BGR24 : AV_PIX_FMT_BGRA;
    codec.bits_per_coded_sample = header.bitCount;
    codec.width = header.width;
    codec.height = header.height < 0 ? -header.height : header.height;
    if (bottomUp != nullptr) *bottomUp = header.height > 0;
    return true;
}

// 16-bit PCM sound by its wave format; false for anything else.
bool DescribeAudio(const MediaType& type, AVCodecParameters& codec) {
    WaveFormat wave;
    if (type.majorType != kMediaTypeAudio || type.formatType != kFormatWaveFormatEx ||
        type.format == nullptr || !UnpackWaveFormat(type.format, type.formatSize, wave) ||
        wave.formatTag != 1 || wave.bitsPerSample != 16 || wave.channels == 0 || wave.samplesPerSecond == 0)
        return false;
    codec.codec_type = AVMEDIA_TYPE_AUDIO;
    codec.codec_id = AV_CODEC_ID_PCM_S16LE;
    codec.codec_tag = 1;
    codec.sample_rate = int(wave.samplesPerSecond);
    av_channel_layout_default(&codec.ch_layout, wave.channels);
    codec.bits_per_coded_sample = 16;
    codec.block_align = wave.channels * 2;
    codec.bit_rate = int64_t(wave.samplesPerSecond) * wave.channels * 16;
    return true;
}

template <typename T> HRESULT Keep(T& field, T value) {
    field = value;
    return com::kSOk;
}
template <typename T> HRESULT Give(const T& field, T* out) {
    if (out == nullptr) return com::kEPointer;
    *out = field;
    return com::kSOk;
}

// The chunks of the AVI file the muxer writes, followed as its bytes reach the file in order: where its
// RIFF and 'movi' lists begin, and how far the file holds whole chunks with how many chunks and bytes of
// each stream. Lists are entered (the muxer writes their sizes last); every other chunk is passed by
// its size. What the file holds up to its last whole chunk can be made a file of its own by patching its
// header with the counts and sizes of what it holds, which the muxer writes only when it ends.
class AviLayout {
public:
    // Bytes that reached the file at `at`. Those that continue the bytes followed so far are followed;
    // those that rewrite the kept header (before the first 'movi' list) update it.
    void Reached(int64_t at, const uint8_t* bytes, int32_t count) {
        if (at >= 0 && at < int64_t(header_.size())) {
            const auto kept = size_t(std::min<int64_t>(count, int64_t(header_.size()) - at));
            std::memcpy(header_.data() + at, bytes, kept);
        }
        if (at != end_ || broken_) return;
        for (int32_t n = 0; n < count && !broken_;) {
            if (end_ < skipTo_) {
                const auto step = int32_t(std::min<int64_t>(skipTo_ - end_, count - n));
                Keep(bytes + n, step);
                end_ += step;
                n += step;
                if (end_ == skipTo_) Whole();
                continue;
            }
            Keep(bytes + n, 1);
            ++end_;
            Head(bytes[n++]);
        }
    }

    // A 32-bit little-endian field to rewrite.
    struct Patch {
        int64_t at;
        uint32_t value;
    };
    // The fields to rewrite, and the size to cut the file to, that leave the file its whole chunks and
    // tell of them; false when not even its header is whole.
    bool Salvage(std::vector<Patch>& patches, int64_t& cut) const {
        if (broken_ || riffs_.empty() || riffs_.front().movi < 0) return false;
        cut = whole_;
        const Riff& last = riffs_.back();
        patches.push_back({last.start + 4, uint32_t(whole_ - last.start - 8)});
        if (last.movi >= 0) {
            const int64_t moviEnd = last.moviEnd >= 0 ? last.moviEnd : whole_;
            patches.push_back({last.movi + 4, uint32_t(moviEnd - last.movi - 8)});
        }
        const Header header = Parse();
        int64_t firstPictures = 0, pictures = 0;
        for (size_t n = 0; n < header.streams.size() && n < kStreams; ++n) {
            const Stream& stream = header.streams[n];
            // Sound counts samples of its sample size; pictures count chunks.
            const int64_t units = stream.sampleSize > 0 ? bytes_[n] / stream.sampleSize : chunks_[n];
            patches.push_back({stream.strh + 32, uint32_t(std::min<int64_t>(units, UINT32_MAX))});
            if (!stream.video) continue;
            firstPictures = std::max(firstPictures, riffs_.front().chunks[n]);
            pictures = std::max(pictures, chunks_[n]);
        }
        // The main header counts the first RIFF's pictures, the extended header all of them.
        if (header.avih >= 0) patches.push_back({header.avih + 16, uint32_t(firstPictures)});
        if (header.dmlh >= 0) {
            patches.push_back({header.dmlh, uint32_t(std::min<int64_t>(pictures, UINT32_MAX))});
            // With a second RIFF the extended header is a list that readers read.
            if (riffs_.size() > 1) patches.push_back({header.odml - 8, byteorder::GetLE32(kList)});
        }
        return true;
    }

private:
    static constexpr size_t kStreams = 100;        // streams '00' to '99'
    static constexpr size_t kMostHeader = 1 << 20; // a header longer than this is not kept
    static constexpr uint8_t kList[4] = {'L', 'I', 'S', 'T'};

    struct Riff {
        int64_t start = 0, movi = -1, moviEnd = -1;
        std::vector<int64_t> chunks = std::vector<int64_t>(kStreams, 0); // whole chunks of each stream
    };
    struct Stream {
        int64_t strh = 0; // where its header's fields begin
        bool video = false;
        uint32_t sampleSize = 0;
    };
    struct Header {
        int64_t avih = -1, dmlh = -1, odml = -1;
        std::vector<Stream> streams;
    };

    static bool Is(const uint8_t* at, const char* id) { return std::memcmp(at, id, 4) == 0; }
    static int StreamOf(const uint8_t* id) {
        if (id[0] < '0' || id[0] > '9' || id[1] < '0' || id[1] > '9') return -1;
        return (id[0] - '0') * 10 + (id[1] - '0');
    }

    // The header's bytes, until the first 'movi' list's own header is in.
    void Keep(const uint8_t* bytes, int32_t count) {
        if (!keeping_) return;
        if (header_.size() + size_t(count) > kMostHeader) {
            keeping_ = false;
            header_.clear();
            return;
        }
        header_.insert(header_.end(), bytes, bytes + count);
    }
    // One more byte of a chunk's header.
    void Head(uint8_t byte) {
        head_[headBytes_++] = byte;
        const bool list = headBytes_ >= 4 && (Is(head_, "RIFF") || Is(head_, "LIST"));
        if (headBytes_ < (list ? 12 : 8)) return;
        headBytes_ = 0;
        const int64_t at = end_ - (list ? 12 : 8);
        const uint32_t size = byteorder::GetLE32(head_ + 4);
        if (Is(head_, "RIFF")) {
            if (!riffs_.empty() && riffs_.back().moviEnd < 0) riffs_.back().moviEnd = at;
            riffs_.push_back(Riff{at});
            whole_ = end_;
            return; // entered: its chunks follow
        }
        if (riffs_.empty()) {
            broken_ = true; // no RIFF file
            return;
        }
        if (list && Is(head_ + 8, "movi")) {
            riffs_.back().movi = at;
            keeping_ = false;
            whole_ = end_;
            return; // entered
        }
        if (Is(head_, "idx1") && riffs_.back().moviEnd < 0) riffs_.back().moviEnd = at;
        // Any other chunk or list is passed whole; a chunk of a stream in a 'movi' list is counted once
        // its last byte is in the file.
        counting_ = riffs_.back().movi >= 0 && riffs_.back().moviEnd < 0 && !list ? StreamOf(head_) : -1;
        countedBytes_ = size;
        skipTo_ = end_ + (list ? int64_t(size) - 4 : int64_t(size)) + (size & 1);
        if (skipTo_ <= end_) Whole();
    }
    void Whole() {
        whole_ = end_;
        if (counting_ >= 0) {
            ++chunks_[size_t(counting_)];
            bytes_[size_t(counting_)] += countedBytes_;
            ++riffs_.back().chunks[size_t(counting_)];
        }
        counting_ = -1;
    }

    // The header's fields, from the kept bytes of the first RIFF up to its 'movi' list.
    Header Parse() const {
        Header header;
        // (start, end) of the chunk lists still to walk, the RIFF's own first.
        std::vector<std::pair<int64_t, int64_t>> lists{{12, int64_t(header_.size())}};
        while (!lists.empty()) {
            auto [at, end] = lists.back();
            lists.pop_back();
            while (at + 8 <= end) {
                const uint8_t* chunk = header_.data() + at;
                const int64_t length = byteorder::GetLE32(chunk + 4);
                const int64_t next = at + 8 + length + (length & 1);
                if (Is(chunk, "LIST") && at + 12 <= end && !Is(chunk + 8, "movi")) {
                    lists.emplace_back(next, end); // the rest, after the list inside
                    end = std::min(end, at + 8 + length);
                    at += 12;
                    continue;
                }
                if (Is(chunk, "avih")) header.avih = at + 8;
                if (Is(chunk, "strh") && at + 8 + 48 <= end) {
                    Stream stream;
                    stream.strh = at + 8;
                    stream.video = Is(chunk + 8, "vids");
                    stream.sampleSize = byteorder::GetLE32(chunk + 8 + 44);
                    header.streams.push_back(stream);
                }
                // The extended header: a 'JUNK' chunk until the file has a second RIFF.
                if ((Is(chunk, "JUNK") || Is(chunk, "LIST")) && at + 24 <= end && Is(chunk + 8, "odml") &&
                    Is(chunk + 12, "dmlh")) {
                    header.odml = at + 8;
                    header.dmlh = at + 20;
                }
                at = next;
            }
        }
        return header;
    }

    std::vector<uint8_t> header_;
    bool keeping_ = true;
    std::vector<Riff> riffs_;
    int64_t end_ = 0;    // bytes followed from the file's start
    int64_t skipTo_ = 0; // the end of the chunk being passed
    int64_t whole_ = 0;  // the end of the last whole chunk
    uint8_t head_[12] = {};
    int headBytes_ = 0;
    int counting_ = -1; // the stream of the chunk being passed, -1 for another chunk
    uint32_t countedBytes_ = 0;
    int64_t chunks_[kStreams] = {};
    int64_t bytes_[kStreams] = {};
    bool broken_ = false;
};

// Two inputs, each video or 16-bit PCM sound, a stream each in the order of the inputs; the file's
// bytes go out of "AVI Out" with their file positions as sample times.
class AviMux final : public BaseFilter, public IConfigAviMux, public IConfigInterleaving {
public:
    AviMux() : BaseFilter(kClsidAviMux) {
        AddPin(kPinInput, u"Input 01");
        AddPin(kPinOutput, u"AVI Out");
        AddPin(kPinInput, u"Input 02");
    }

    HRESULT QueryInterface(const GUID& iid, void** object) override {
        return BaseFilter::QueryInterface(iid, object);
    }
    uint32_t AddRef() override { return BaseFilter::AddRef(); }
    uint32_t Release() override { return BaseFilter::Release(); }
    void* FindInterface(const GUID& iid) override {
        if (iid == kIidIConfigAviMux) return static_cast<IConfigAviMux*>(this);
        if (iid == kIidIConfigInterleaving) return static_cast<IConfigInterleaving*>(this);
        return nullptr;
    }

    HRESULT SetMasterStream(int32_t stream) override { return Keep(master_, stream); }
    HRESULT GetMasterStream(int32_t* stream) override { return Give(master_, stream); }
    HRESULT SetOutputCompatibilityIndex(int32_t oldIndex) override { return Keep(oldIndex_, oldIndex); }
    HRESULT GetOutputCompatibilityIndex(int32_t* oldIndex) override { return Give(oldIndex_, oldIndex); }
    HRESULT put_Mode(int32_t mode) override {
        if (mode < kInterleaveNone || mode > kInterleaveNoneBuffered) return com::kEInvalidArg;
        return Keep(mode_, mode);
    }
    HRESULT get_Mode(int32_t* mode) override { return Give(mode_, mode); }
    HRESULT put_Interleaving(const int64_t* leaving, const int64_t* preroll) override {
        if (leaving != nullptr) leaving_ = *leaving;
        if (preroll != nullptr) preroll_ = *preroll;
        return com::kSOk;
    }
    HRESULT get_Interleaving(int64_t* leaving, int64_t* preroll) override {
        if (leaving == nullptr || preroll == nullptr) return com::kEPointer;
        *leaving = leaving_;
        *preroll = preroll_;
        return com::kSOk;
    }

    bool AcceptsType(const BasePin& pin, const MediaType& type) override {
        if (pin.Direction() == kPinOutput)
            return type.majorType == kMediaTypeStream && type.subtype == kSubtypeAvi;
        AVCodecParameters probe{};
        const bool taken = (type.majorType == kMediaTypeVideo && DescribeVideo(type, 144000, probe)) ||
                           DescribeAudio(type, probe);
        av_channel_layout_uninit(&probe.ch_layout);
        return taken;
    }
    std::vector<MediaType> ProposedTypes(const BasePin& pin) override {
        if (pin.Direction() != kPinOutput) return {};
        MediaType type;
        type.majorType = kMediaTypeStream;
        type.subtype = kSubtypeAvi;
        return {type};
    }
    void StartStreaming(StreamContext&) override {
        std::lock_guard hold(mutex_);
        Close();
        written_ = com::kSOk;
        failed_ = false;
        ended_ = false;
        endedInputs_ = 0;
    }
    void StopStreaming() override {
        std::lock_guard hold(mutex_);
        Finish();
        Close();
    }
    HRESULT Receive(BasePin& input, const StreamSample& sample) override {
        std::lock_guard hold(mutex_);
        // The file refused bytes: the writer's error, which upstream stops on.
        if (com::Failed(written_)) return written_;
        if (failed_ || ended_) return com::kEFail;
        if (format_ == nullptr && !Open(input, sample)) {
            failed_ = true;
            return com::kEFail;
        }
        const int index = streamOf_[&input == Pins()[0].get() ? 0 : 1];
        if (index < 0 || sample.data == nullptr || sample.size <= 0) return com::kSOk;
        // One stream is written at once, from the sample's own bytes; two are interleaved, which
        // keeps packets for later, so those get a copy of their own.
        const bool direct = format_->nb_streams == 1;
        AVPacket* packet = av_packet_alloc();
        if (packet == nullptr || (!direct && av_new_packet(packet, sample.size) < 0)) {
            av_packet_free(&packet);
            return com::kEOutOfMemory;
        }
        if (direct) {
            packet->data = const_cast<uint8_t*>(sample.data);
            packet->size = sample.size;
        } else {
            std::memcpy(packet->data, sample.data, size_t(sample.size));
        }
        AVStream* stream = format_->streams[index];
        const bool audio = stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
        packet->stream_index = index;
        packet->pts = packet->dts =
            av_rescale_q(sample.time - first_, kHundredNanoseconds, stream->time_base);
        // The muxer wants rising times; sound follows on from where the last packet ended.
        int64_t& last = last_[index];
        if (packet->pts <= last) packet->pts = packet->dts = last + 1;
        packet->duration = audio ? sample.size / stream->codecpar->block_align : 1;
        last = packet->pts + packet->duration - 1;
        if (audio || sample.syncPoint || stream->codecpar->codec_id == AV_CODEC_ID_RAWVIDEO ||
            stream->codecpar->codec_id == AV_CODEC_ID_DVVIDEO)
            packet->flags |= AV_PKT_FLAG_KEY;
        const int written =
            direct ? av_write_frame(format_, packet) : av_interleaved_write_frame(format_, packet);
        av_packet_free(&packet);
        if (com::Failed(written_)) return written_;
        return written < 0 ? com::kEFail : com::kSOk;
    }
    // The file ends once every connected input has ended.
    void EndOfStream(BasePin&) override {
        {
            std::lock_guard hold(mutex_);
            int connected = 0;
            for (const auto& pin : Pins())
                if (pin->Direction() == kPinInput && pin->Peer() != nullptr) ++connected;
            if (++endedInputs_ < connected) return;
            Finish();
            ended_ = true;
        }
        Pins()[1]->DeliverEndOfStream();
    }

private:
    ~AviMux() override { Close(); }

    // The muxer over the output pin with a stream for each connected input: video at the rate of
    // the first sample's duration (its type's frame period when the first sample is not its own),
    // sound at its sample rate.
    bool Open(const BasePin& from, const StreamSample& sample) {
        if (avformat_alloc_output_context2(&format_, nullptr, "avi", nullptr) < 0 || format_ == nullptr)
            return false;
        auto* buffer = static_cast<uint8_t*>(av_malloc(kAviBufferSize));
        format_->pb = buffer ? avio_alloc_context(buffer, kAviBufferSize, 1, this, nullptr,
                                                  &AviMux::WriteBytes, &AviMux::SeekBytes)
                             : nullptr;
        if (format_->pb == nullptr) {
            av_free(buffer);
            return false;
        }
        const BasePin* inputs[2] = {Pins()[0].get(), Pins()[2].get()};
        for (int i = 0; i < 2; ++i) {
            streamOf_[i] = -1;
            last_[i] = -1;
            const BasePin& input = *inputs[i];
            if (input.Peer() == nullptr) continue;
            AVStream* stream = avformat_new_stream(format_, nullptr);
            if (stream == nullptr) return false;
            streamOf_[i] = stream->index;
            if (DescribeAudio(input.Type(), *stream->codecpar)) {
                stream->time_base = AVRational{1, stream->codecpar->sample_rate};
                continue;
            }
            const bool own = &input == &from;
            bool bottomUp = false;
            if (!DescribeVideo(input.Type(), own ? sample.size : int32_t(input.Type().sampleSize),
                               *stream->codecpar, &bottomUp))
                return false;
            // The header then says the rows run bottom-up, as they came.
            if (bottomUp && av_opt_set_int(format_->priv_data, "flipped_raw_rgb", 1, 0) < 0) return false;
            int64_t duration = own && sample.stop > sample.time ? sample.stop - sample.time : 0;
            if (duration <= 0 && input.Type().formatType == kFormatVideoInfo &&
                input.Type().format != nullptr && input.Type().formatSize >= sizeof(VideoInfoHeader)) {
                VideoInfoHeader info;
                std::memcpy(&info, input.Type().format, sizeof info);
                duration = info.averageTimePerFrame;
            }
            if (duration <= 0) duration = 400000;
            // Frame times in whole 100-ns units cut the NTSC rates' periods (1001/30000 s is
            // 333,666.67 units): a period within a unit of such a rate is that rate's.
            const int64_t thousands = std::llround(10010000.0 / double(duration));
            AVRational period = AVRational{1001, int(thousands * 1000)};
            if (thousands <= 0 || thousands > 1000 ||
                std::abs(10010000.0 / double(thousands) - double(duration)) >= 1.0)
                period = av_d2q(double(duration) / 10000000.0, 30000);
            stream->time_base = period;
            stream->avg_frame_rate = stream->r_frame_rate = av_inv_q(period);
        }
        position_ = size_ = 0;
        first_ = sample.time;
        written_ = com::kSOk;
        layout_ = AviLayout();
        return format_->nb_streams > 0 && avformat_write_header(format_, nullptr) >= 0;
    }
    // The trailer, unless the file refused bytes (then it was cut back to what it holds whole).
    void Finish() {
        if (format_ != nullptr && !ended_ && !failed_ && com::Succeeded(written_)) {
            av_write_trailer(format_);
            avio_flush(format_->pb);
        }
        ended_ = true;
    }
    void Close() {
        if (format_ == nullptr) return;
        if (format_->pb != nullptr) {
            av_freep(&format_->pb->buffer);
            avio_context_free(&format_->pb);
        }
        avformat_free_context(format_);
        format_ = nullptr;
    }

    // Every byte goes to the writer at its place in the file. Once the writer refuses bytes (a full
    // disk, a file it cannot write) nothing more goes there: the file is cut back to its last whole
    // chunk and its header made to tell of what it holds, and the muxer's later bytes are dropped.
    static int WriteBytes(void* self, uint8_t* bytes, int count) {
        auto* mux = static_cast<AviMux*>(self);
        if (com::Succeeded(mux->written_)) {
            const HRESULT delivered = mux->Deliver(mux->position_, bytes, count);
            if (com::Failed(delivered)) {
                mux->written_ = delivered;
                mux->Salvage();
            } else {
                mux->layout_.Reached(mux->position_, bytes, count);
            }
        }
        mux->position_ += count;
        if (mux->position_ > mux->size_) mux->size_ = mux->position_;
        return count;
    }
    // Bytes for the file at `at`; none (a sample of no bytes) set the file's end there.
    HRESULT Deliver(int64_t at, const uint8_t* bytes, int32_t count) {
        StreamSample sample;
        sample.data = bytes;
        sample.size = count;
        sample.time = at; // where the bytes go in the file
        sample.stop = at + count;
        return Pins()[1]->Deliver(sample);
    }
    // The fields of what the file holds whole, written over its own bytes (no byte is added to a file
    // the disk took no more of), and its end set after its last whole chunk.
    void Salvage() {
        std::vector<AviLayout::Patch> patches;
        int64_t cut = 0;
        if (!layout_.Salvage(patches, cut)) return;
        for (const AviLayout::Patch& patch : patches) {
            uint8_t field[4];
            byteorder::PutLE32(field, patch.value);
            (void)Deliver(patch.at, field, 4);
        }
        (void)Deliver(cut, nullptr, 0);
    }
    static int64_t SeekBytes(void* self, int64_t offset, int whence) {
        auto* mux = static_cast<AviMux*>(self);
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE:
            return mux->size_;
        case SEEK_SET:
            mux->position_ = offset;
            break;
        case SEEK_CUR:
            mux->position_ += offset;
            break;
        case SEEK_END:
            mux->position_ = mux->size_ + offset;
            break;
        default:
            return -1;
        }
        return mux->position_;
    }

    std::mutex mutex_;
    AVFormatContext* format_ = nullptr;
    int64_t position_ = 0, size_ = 0, first_ = 0;
    int streamOf_[2] = {-1, -1}; // the stream of "Input 01" and "Input 02", -1 while unconnected
    int64_t last_[2] = {-1, -1}; // by stream: the last time unit written
    int endedInputs_ = 0;
    HRESULT written_ = com::kSOk; // the writer's first refusal of bytes
    AviLayout layout_;            // what the file holds of what was written
    bool failed_ = false, ended_ = false;
    int32_t master_ = -1, oldIndex_ = 0, mode_ = kInterleaveCapture;
    int64_t leaving_ = 10000000, preroll_ = 0;
};

// Writes each sample's bytes at the file position its start time gives.
class FileWriter final : public RendererFilter, public IFileSinkFilter2 {
public:
    FileWriter() : RendererFilter(kClsidFileWriter) { AddPin(kPinInput, u"in"); }

    HRESULT QueryInterface(const GUID& iid, void** object) override {
        return BaseFilter::QueryInterface(iid, object);
    }
    uint32_t AddRef() override { return BaseFilter::AddRef(); }
    uint32_t Release() override { return BaseFilter::Release(); }
    void* FindInterface(const GUID& iid) override {
        if (iid == kIidIFileSinkFilter || iid == kIidIFileSinkFilter2)
            return static_cast<IFileSinkFilter2*>(this);
        return nullptr;
    }

    HRESULT SetFileName(const char16_t* name, const MediaType*) override {
        if (name == nullptr) return com::kEPointer;
        std::lock_guard hold(mutex_);
        name_ = name;
        return com::kSOk;
    }
    HRESULT GetCurFile(char16_t** name, MediaType* type) override {
        if (name == nullptr) return com::kEPointer;
        std::lock_guard hold(mutex_);
        *name = nullptr;
        if (!name_.empty()) {
            auto* copy = static_cast<char16_t*>(com::CoTaskMemAlloc((name_.size() + 1) * sizeof(char16_t)));
            if (copy != nullptr) std::memcpy(copy, name_.c_str(), (name_.size() + 1) * sizeof(char16_t));
            *name = copy;
        }
        if (type != nullptr) *type = MediaType{};
        return com::kSOk;
    }
    HRESULT SetMode(uint32_t flags) override {
        std::lock_guard hold(mutex_);
        mode_ = flags;
        return com::kSOk;
    }
    HRESULT GetMode(uint32_t* flags) override {
        if (flags == nullptr) return com::kEPointer;
        std::lock_guard hold(mutex_);
        *flags = mode_;
        return com::kSOk;
    }

    bool AcceptsType(const BasePin&, const MediaType& type) override {
        return type.majorType == kMediaTypeStream;
    }
    void StartStreaming(StreamContext& context) override { (void)TryStartStreaming(context); }
    // A file that cannot be created or opened fails the start with the system's error (access denied
    // in a folder closed to writing), so the graph does not run.
    HRESULT TryStartStreaming(StreamContext& context) override {
        RendererFilter::StartStreaming(context);
        std::lock_guard hold(mutex_);
        CloseFile();
        context_ = &context;
        told_ = false;
        if (name_.empty()) return com::kSOk;
        char path[520];
        if (win32::WideCharToMultiByte(0, name_.c_str(), -1, path, int32_t(sizeof path)) == 0)
            return com::kEFail;
        const win32::Handle file = win32::CreateFileA(
            path, win32::kGenericWrite, 0, nullptr,
            (mode_ & kFileOverwrite) != 0 ? win32::kCreateAlways : win32::kOpenAlways, 0, nullptr);
        if (file == win32::kInvalidHandleValue) return LastFailure();
        file_ = file;
        return com::kSOk;
    }
    void StopStreaming() override {
        {
            std::lock_guard hold(mutex_);
            CloseFile();
            context_ = nullptr;
        }
        RendererFilter::StopStreaming();
    }
    // A sample's bytes at its time as a file position; a sample of no bytes sets the file's end there.
    // A write the file refuses (a full disk) answers the system's error, and the graph is told it once
    // a run as an abort.
    HRESULT Receive(BasePin&, const StreamSample& sample) override {
        std::lock_guard hold(mutex_);
        if (file_ == win32::kInvalidHandleValue) return kVfwEWrongState;
        if (!win32::SetFilePointerEx(file_, sample.time, nullptr, 0)) return Abort();
        if (sample.size <= 0) return win32::SetEndOfFile(file_) ? com::kSOk : Abort();
        uint32_t written = 0;
        if (!win32::WriteFile(file_, sample.data, uint32_t(sample.size), &written, nullptr)) return Abort();
        return com::kSOk;
    }

private:
    ~FileWriter() override { CloseFile(); }
    // The failed call's error as a result.
    static HRESULT LastFailure() {
        const uint32_t error = win32::GetLastError();
        return error != 0 ? ResultFromWin32(error) : com::kEFail;
    }
    // The same, told to the running graph (EC_ERRORABORT) the first time in a run.
    HRESULT Abort() {
        const HRESULT result = LastFailure();
        if (!told_ && context_ != nullptr) context_->Notify(kEcErrorAbort, intptr_t(result));
        told_ = true;
        return result;
    }
    void CloseFile() {
        if (file_ == win32::kInvalidHandleValue) return;
        win32::CloseHandle(file_);
        file_ = win32::kInvalidHandleValue;
    }

    std::mutex mutex_;
    std::u16string name_;
    uint32_t mode_ = 0;
    win32::Handle file_ = win32::kInvalidHandleValue;
    StreamContext* context_ = nullptr; // while streaming
    bool told_ = false;                // the graph heard of a failure this run
};

} // namespace

void RegisterAviWriting() {
    com::RegisterInprocClass(kClsidAviMux, &CreateObject<AviMux>);
    com::RegisterInprocClass(kClsidFileWriter, &CreateObject<FileWriter>);
}

} // namespace dshow
