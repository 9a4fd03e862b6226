// AVI files: the header list read chunk by chunk within its bounds, the samples from libavformat's index
// (the file's 'idx1' or OpenDML indexes), or from a walk of the 'movi' list when the file has no index.
#include "outside/vfw/AviFile.h"

#include "outside/avload/AvLoad.h"
#include "outside/vfw/WaveFormat.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace vfw {

namespace {

std::atomic<int32_t> g_initCount{0};

// Damaged input is answered through results; libavformat and libavcodec print nothing on the host's
// standard error: set when they are loaded (this library loads them on its first call of them).
void QuietLibav() {
    av_log_set_level(AV_LOG_QUIET);
}
__attribute__((constructor)) void QuietLibavWhenLoaded() {
    AvLoadWhenLoaded(&QuietLibav);
}
__attribute__((destructor)) void ForgetQuietLibav() {
    AvLoadForget(&QuietLibav);
}

// The header list is read whole; a larger one is no file of ours.
constexpr uint32_t kMostHeaderBytes = 16u << 20;
constexpr uint32_t kRiff = Fcc('R', 'I', 'F', 'F');
constexpr uint32_t kList = Fcc('L', 'I', 'S', 'T');
constexpr uint32_t kAvi = Fcc('A', 'V', 'I', ' ');
constexpr uint32_t kHdrl = Fcc('h', 'd', 'r', 'l');
constexpr uint32_t kStrl = Fcc('s', 't', 'r', 'l');
constexpr uint32_t kMovi = Fcc('m', 'o', 'v', 'i');
constexpr uint32_t kRec = Fcc('r', 'e', 'c', ' ');

// One stored chunk: where its data starts, its size, whether it is a key frame.
struct Chunk {
    int64_t data = 0;
    uint32_t size = 0;
    bool key = false;
};

struct Stream {
    AviStreamHeader header;
    std::vector<uint8_t> format;
    AVCodecParameters* parameters = nullptr;
    std::vector<Chunk> chunks;    // in stream order; for video by frame (empty chunks for frames without one)
    std::vector<int64_t> offsets; // fixed-size samples: each chunk's first byte in the stream's bytes
    int64_t totalBytes = 0;
};

// The stream number of a 'movi' chunk id ("01wb"): two decimal digits, or -1.
int ChunkStream(uint32_t id) {
    const int tens = int(id & 0xFF) - '0';
    const int ones = int((id >> 8) & 0xFF) - '0';
    if (tens < 0 || tens > 9 || ones < 0 || ones > 9) return -1;
    return tens * 10 + ones;
}

// libavformat's reads and seeks over the byte source.
struct SourceIo {
    ByteSource* source;
    int64_t position = 0;
};

int ReadPacket(void* opaque, uint8_t* buffer, int size) {
    auto* io = static_cast<SourceIo*>(opaque);
    const int32_t got = io->source->ReadAt(io->position, buffer, size);
    if (got < 0) return AVERROR(EIO);
    if (got == 0) return AVERROR_EOF;
    io->position += got;
    return got;
}

int64_t Seek(void* opaque, int64_t offset, int whence) {
    auto* io = static_cast<SourceIo*>(opaque);
    const int64_t size = io->source->Size();
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
        return size;
    case SEEK_SET:
        io->position = offset;
        break;
    case SEEK_CUR:
        io->position += offset;
        break;
    case SEEK_END:
        io->position = size + offset;
        break;
    default:
        return -1;
    }
    return io->position;
}

// An opened libavformat reading of the source, closed with its I/O.
class Demuxer {
public:
    explicit Demuxer(ByteSource& source) : io_{&source} {}
    ~Demuxer() {
        if (context_ != nullptr) avformat_close_input(&context_);
        if (avio_ != nullptr) {
            av_freep(&avio_->buffer);
            avio_context_free(&avio_);
        }
    }
    Demuxer(const Demuxer&) = delete;
    Demuxer& operator=(const Demuxer&) = delete;

    AVFormatContext* Open() {
        constexpr int kBufferSize = 32768;
        auto* buffer = static_cast<uint8_t*>(av_malloc(kBufferSize));
        if (buffer == nullptr) return nullptr;
        avio_ = avio_alloc_context(buffer, kBufferSize, 0, &io_, ReadPacket, nullptr, Seek);
        if (avio_ == nullptr) {
            av_free(buffer);
            return nullptr;
        }
        context_ = avformat_alloc_context();
        if (context_ == nullptr) return nullptr;
        context_->pb = avio_;
        context_->flags |= AVFMT_FLAG_CUSTOM_IO;
        if (avformat_open_input(&context_, nullptr, av_find_input_format("avi"), nullptr) < 0) {
            context_ = nullptr; // freed by the failed open
            return nullptr;
        }
        return context_;
    }

private:
    SourceIo io_;
    AVIOContext* avio_ = nullptr;
    AVFormatContext* context_ = nullptr;
};

} // namespace

void AVIFileInit() {
    ++g_initCount;
}

void AVIFileExit() {
    int32_t count = g_initCount.load();
    while (count > 0 && !g_initCount.compare_exchange_weak(count, count - 1)) {
    }
}

int32_t AviFileInitCount() {
    return g_initCount.load();
}

struct AviFile::State {
    ByteSource* source = nullptr;
    int64_t size = 0;
    AviMainHeader main;
    std::vector<Stream> streams;

    ~State() {
        for (Stream& stream : streams) avcodec_parameters_free(&stream.parameters);
    }

    int32_t ReadExactly(int64_t offset, void* buffer, uint32_t bytes) const {
        if (offset < 0 || offset > size || int64_t(bytes) > size - offset) return kAviErrFileRead;
        auto* at = static_cast<uint8_t*>(buffer);
        while (bytes > 0) {
            const int32_t got = source->ReadAt(offset, at, int32_t(std::min<uint32_t>(bytes, 1u << 30)));
            if (got <= 0) return kAviErrFileRead;
            at += got;
            offset += got;
            bytes -= uint32_t(got);
        }
        return kAviErrOk;
    }

    int32_t ReadHeaders(int64_t* moviStart, int64_t* moviEnd);
    bool HeaderChunksFit() const;
    bool ParseHeaderList(const std::vector<uint8_t>& list);
    void TakeIndex(AVFormatContext* context);
    void WalkMovi(int64_t start, int64_t end);
    void Finish();
};

// Finds the header list inside the RIFF chunk and parses it; notes the 'movi' list on the way.
int32_t AviFile::State::ReadHeaders(int64_t* moviStart, int64_t* moviEnd) {
    uint8_t head[12];
    if (ReadExactly(0, head, 12) != kAviErrOk) return kAviErrBadFormat;
    if (Le32(head) != kRiff || Le32(head + 8) != kAvi) return kAviErrBadFormat;
    const int64_t riffEnd = std::min<int64_t>(8 + int64_t(Le32(head + 4)), size);
    bool haveHeaders = false;
    for (int64_t at = 12; at + 12 <= riffEnd;) {
        uint8_t chunk[12];
        if (ReadExactly(at, chunk, 12) != kAviErrOk) break;
        const uint32_t id = Le32(chunk);
        const uint32_t bytes = Le32(chunk + 4);
        if (id == kList && Le32(chunk + 8) == kHdrl && !haveHeaders) {
            if (bytes < 4 || bytes > kMostHeaderBytes || at + 8 + int64_t(bytes) > size)
                return kAviErrBadFormat;
            std::vector<uint8_t> list(bytes - 4);
            if (ReadExactly(at + 12, list.data(), bytes - 4) != kAviErrOk) return kAviErrBadFormat;
            if (!ParseHeaderList(list)) return kAviErrBadFormat;
            haveHeaders = true;
        } else if (id == kList && Le32(chunk + 8) == kMovi) {
            *moviStart = at + 12;
            *moviEnd = std::min<int64_t>(at + 8 + int64_t(bytes), size);
        }
        at += 8 + int64_t(bytes) + (bytes & 1);
    }
    return haveHeaders ? kAviErrOk : kAviErrBadFormat;
}

// Whether every chunk before the 'movi' list, as the demuxer walks them (into every list but a text
// list, chunk after chunk whatever list holds them), lies within the file: the demuxer sizes what it
// sets aside for a chunk, or for the texts of an 'INFO' list, by the chunk's word, and a file that
// states more bytes than it holds would have it set aside gigabytes. A file cut in its samples (its
// 'movi' list running past its end) passes.
bool AviFile::State::HeaderChunksFit() const {
    constexpr uint32_t kInfo = Fcc('I', 'N', 'F', 'O');
    constexpr uint32_t kCameraTags = Fcc('n', 'c', 'd', 't'); // a camera's tag list, walked as a text list
    for (int64_t at = 12; at + 8 <= size;) {
        uint8_t head[12];
        if (ReadExactly(at, head, 8) != kAviErrOk) return true;
        const uint32_t bytes = Le32(head + 4);
        const bool list = Le32(head) == kList && bytes >= 4 && ReadExactly(at + 8, head + 8, 4) == kAviErrOk;
        if (list && Le32(head + 8) == kMovi) return true;
        if (at + 8 + int64_t(bytes) > size) return false;
        const bool opened = list && Le32(head + 8) != kInfo && Le32(head + 8) != kCameraTags;
        at += opened ? 12 : 8 + int64_t(bytes) + (bytes & 1);
    }
    return true;
}

// The 'avih' chunk and one stream per 'strl' list; every chunk must lie inside its list.
bool AviFile::State::ParseHeaderList(const std::vector<uint8_t>& list) {
    const uint8_t* base = list.data();
    bool haveMain = false;
    for (size_t at = 0; at + 8 <= list.size();) {
        const uint32_t id = Le32(base + at);
        const uint32_t bytes = Le32(base + at + 4);
        if (bytes > list.size() - at - 8) return false;
        const uint8_t* body = base + at + 8;
        if (id == Fcc('a', 'v', 'i', 'h')) {
            if (bytes < 40) return false;
            uint32_t* fields[] = {&main.microSecPerFrame,
                                  &main.maxBytesPerSec,
                                  &main.paddingGranularity,
                                  &main.flags,
                                  &main.totalFrames,
                                  &main.initialFrames,
                                  &main.streams,
                                  &main.suggestedBufferSize,
                                  &main.width,
                                  &main.height};
            for (size_t i = 0; i < std::size(fields); ++i) *fields[i] = Le32(body + 4 * i);
            haveMain = true;
        } else if (id == kList && bytes >= 4 && Le32(body) == kStrl) {
            Stream stream;
            bool haveHeader = false;
            for (size_t in = 4; in + 8 <= bytes;) {
                const uint32_t inner = Le32(body + in);
                const uint32_t innerBytes = Le32(body + in + 4);
                if (innerBytes > bytes - in - 8) return false;
                const uint8_t* data = body + in + 8;
                if (inner == Fcc('s', 't', 'r', 'h')) {
                    if (innerBytes < 48) return false;
                    AviStreamHeader& h = stream.header;
                    h.fccType = Le32(data);
                    h.fccHandler = Le32(data + 4);
                    h.flags = Le32(data + 8);
                    h.priority = Le16(data + 12);
                    h.language = Le16(data + 14);
                    h.initialFrames = Le32(data + 16);
                    h.scale = Le32(data + 20);
                    h.rate = Le32(data + 24);
                    h.start = Le32(data + 28);
                    h.length = Le32(data + 32);
                    h.suggestedBufferSize = Le32(data + 36);
                    h.quality = Le32(data + 40);
                    h.sampleSize = Le32(data + 44);
                    if (innerBytes >= 56) {
                        h.frameLeft = int16_t(Le16(data + 48));
                        h.frameTop = int16_t(Le16(data + 50));
                        h.frameRight = int16_t(Le16(data + 52));
                        h.frameBottom = int16_t(Le16(data + 54));
                    }
                    haveHeader = true;
                } else if (inner == Fcc('s', 't', 'r', 'f')) {
                    stream.format.assign(data, data + innerBytes);
                }
                in += 8 + size_t(innerBytes) + (innerBytes & 1);
            }
            if (!haveHeader) return false;
            streams.push_back(std::move(stream));
        }
        at += 8 + size_t(bytes) + (bytes & 1);
    }
    return haveMain;
}

// The samples of each stream from libavformat's index, when it has one of every stream and as many
// streams as the header list.
void AviFile::State::TakeIndex(AVFormatContext* context) {
    if (context->nb_streams != streams.size()) return;
    for (size_t i = 0; i < streams.size(); ++i) {
        Stream& stream = streams[i];
        AVStream* av = context->streams[i];
        stream.parameters = avcodec_parameters_alloc();
        if (stream.parameters != nullptr) avcodec_parameters_copy(stream.parameters, av->codecpar);
        const int entries = avformat_index_get_entries_count(av);
        const bool byFrame = stream.header.fccType == kStreamTypeVideo && stream.header.sampleSize == 0;
        // Frame numbers come from the file (its stream's start, and the index records of frames
        // without a chunk, 8 bytes at least each): no number lies past what its entries and the
        // file's bytes can account for, so that the frame table grows with the file and not with a
        // number it states.
        const int64_t lastFrame = int64_t(entries) + size / 8;
        for (int e = 0; e < entries; ++e) {
            const AVIndexEntry* entry = avformat_index_get_entry(av, e);
            if (entry == nullptr || entry->pos < 0) continue;
            const Chunk chunk{entry->pos + 8, uint32_t(entry->size), (entry->flags & AVINDEX_KEYFRAME) != 0};
            if (!byFrame) {
                stream.chunks.push_back(chunk);
                continue;
            }
            // Frames without a chunk (dropped frames) are not in the index; their numbers are.
            if (entry->timestamp < 0 || entry->timestamp > std::min(lastFrame, int64_t(1) << 28)) continue;
            const size_t frame = size_t(entry->timestamp);
            if (frame >= stream.chunks.size()) stream.chunks.resize(frame + 1);
            stream.chunks[frame] = chunk;
        }
    }
}

// Without an index every chunk of the 'movi' list is a sample of its stream, and a key frame.
void AviFile::State::WalkMovi(int64_t start, int64_t end) {
    for (int64_t at = start; at + 8 <= end;) {
        uint8_t head[12];
        if (ReadExactly(at, head, 8) != kAviErrOk) return;
        const uint32_t id = Le32(head);
        const uint32_t bytes = Le32(head + 4);
        if (id == kList) {
            // The chunks of a 'rec ' list are walked in place.
            if (ReadExactly(at + 8, head + 8, 4) == kAviErrOk && Le32(head + 8) == kRec) {
                at += 12;
                continue;
            }
        } else if (const int number = ChunkStream(id); number >= 0 && size_t(number) < streams.size()) {
            if (at + 8 + int64_t(bytes) > end) return; // a chunk cut short by the end of the file
            streams[size_t(number)].chunks.push_back({at + 8, bytes, true});
        }
        at += 8 + int64_t(bytes) + (bytes & 1);
    }
}

void AviFile::State::Finish() {
    for (Stream& stream : streams) {
        if (stream.header.sampleSize == 0) continue;
        stream.offsets.reserve(stream.chunks.size());
        for (const Chunk& chunk : stream.chunks) {
            stream.offsets.push_back(stream.totalBytes);
            stream.totalBytes += chunk.size;
        }
    }
}

AviFile::AviFile() : state_(std::make_unique<State>()) {}
AviFile::~AviFile() = default;

int32_t AviFile::Open(ByteSource& source, std::unique_ptr<AviFile>& file) {
    file.reset();
    std::unique_ptr<AviFile> made(new (std::nothrow) AviFile());
    if (made == nullptr) return kAviErrMemory;
    State& state = *made->state_;
    state.source = &source;
    state.size = source.Size();
    if (state.size < 0) return kAviErrFileRead;
    int64_t moviStart = -1;
    int64_t moviEnd = -1;
    if (const int32_t read = state.ReadHeaders(&moviStart, &moviEnd); read != kAviErrOk) return read;
    if (!state.HeaderChunksFit()) return kAviErrBadFormat;
    {
        Demuxer demuxer(source);
        AVFormatContext* context = demuxer.Open();
        if (context == nullptr) return kAviErrBadFormat;
        state.TakeIndex(context);
    }
    bool indexed = false;
    for (const Stream& stream : state.streams) indexed = indexed || !stream.chunks.empty();
    if (!indexed && moviStart >= 0) state.WalkMovi(moviStart, moviEnd);
    state.Finish();
    file = std::move(made);
    return kAviErrOk;
}

const AviMainHeader& AviFile::MainHeader() const {
    return state_->main;
}

size_t AviFile::StreamCount() const {
    return state_->streams.size();
}

const AviStreamHeader& AviFile::StreamHeader(size_t stream) const {
    return state_->streams.at(stream).header;
}

const std::vector<uint8_t>& AviFile::StreamFormat(size_t stream) const {
    return state_->streams.at(stream).format;
}

const AVCodecParameters* AviFile::CodecParameters(size_t stream) const {
    return stream < state_->streams.size() ? state_->streams[stream].parameters : nullptr;
}

int64_t AviFile::SampleCount(size_t stream) const {
    if (stream >= state_->streams.size()) return 0;
    const Stream& s = state_->streams[stream];
    return s.header.sampleSize > 0 ? s.totalBytes / s.header.sampleSize : int64_t(s.chunks.size());
}

bool AviFile::SampleInfo(size_t stream, int64_t sample, uint32_t* size, bool* key) const {
    if (sample < 0 || sample >= SampleCount(stream)) return false;
    const Stream& s = state_->streams[stream];
    const bool fixed = s.header.sampleSize > 0;
    if (size != nullptr) *size = fixed ? s.header.sampleSize : s.chunks[size_t(sample)].size;
    if (key != nullptr) *key = fixed || s.chunks[size_t(sample)].key;
    return true;
}

int64_t AviFile::KeyFrameAtOrBefore(size_t stream, int64_t sample) const {
    if (sample < 0 || sample >= SampleCount(stream)) return -1;
    const Stream& s = state_->streams[stream];
    if (s.header.sampleSize > 0) return sample;
    for (int64_t at = sample; at >= 0; --at) {
        if (s.chunks[size_t(at)].key) return at;
    }
    return -1;
}

int32_t AviFile::Read(size_t stream, int64_t start, int64_t count, void* buffer, int64_t capacity,
                      int64_t* bytes, int64_t* samples) const {
    if (bytes != nullptr) *bytes = 0;
    if (samples != nullptr) *samples = 0;
    const int64_t total = SampleCount(stream);
    if (start < 0 || start >= total || count < 0) return kAviErrNoData;
    count = std::min(count, total - start);
    const Stream& s = state_->streams[stream];
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    int64_t taken = 0;
    if (s.header.sampleSize > 0) {
        // Fixed-size samples: the stream's bytes from start × size, across chunks.
        const int64_t wanted = count * s.header.sampleSize;
        const int64_t fit =
            buffer == nullptr ? wanted : std::min(wanted, capacity - capacity % s.header.sampleSize);
        if (fit <= 0) return kAviErrBufferTooSmall;
        int64_t position = start * s.header.sampleSize;
        size_t chunk =
            size_t(std::upper_bound(s.offsets.begin(), s.offsets.end(), position) - s.offsets.begin() - 1);
        while (done < fit && chunk < s.chunks.size()) {
            const int64_t within = position - s.offsets[chunk];
            const int64_t piece = std::min<int64_t>(fit - done, int64_t(s.chunks[chunk].size) - within);
            if (buffer != nullptr &&
                state_->ReadExactly(s.chunks[chunk].data + within, out + done, uint32_t(piece)) != kAviErrOk)
                return kAviErrFileRead;
            done += piece;
            position += piece;
            ++chunk;
        }
        taken = done / s.header.sampleSize;
    } else {
        for (int64_t at = start; at < start + count; ++at) {
            const Chunk& chunk = s.chunks[size_t(at)];
            if (buffer != nullptr) {
                if (done + int64_t(chunk.size) > capacity) break;
                if (chunk.size > 0 && state_->ReadExactly(chunk.data, out + done, chunk.size) != kAviErrOk)
                    return kAviErrFileRead;
            }
            done += chunk.size;
            ++taken;
        }
        if (taken == 0) return kAviErrBufferTooSmall;
    }
    if (bytes != nullptr) *bytes = done;
    if (samples != nullptr) *samples = taken;
    return kAviErrOk;
}

} // namespace vfw
