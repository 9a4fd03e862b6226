// AVI files of the Video for Windows stand-in: the file library's start and end, the main and stream
// headers and formats as the file's 'avih', 'strh' and 'strf' chunks hold them, and the samples of each
// stream (stored chunks with their key-frame flags) found through libavformat's index of the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct AVCodecParameters;

namespace vfw {

// Results of the file calls (the platform's AVIERR_ codes).
inline constexpr int32_t kAviErrOk = 0;
inline constexpr int32_t kAviErrBadFormat = int32_t(0x80044066);
inline constexpr int32_t kAviErrMemory = int32_t(0x80044067);
inline constexpr int32_t kAviErrBufferTooSmall = int32_t(0x8004406C);
inline constexpr int32_t kAviErrFileRead = int32_t(0x8004406D);
inline constexpr int32_t kAviErrNoData = int32_t(0x80044070);

// Counts AVIFileInit calls not yet ended by AVIFileExit (never below 0); the files work without.
void AVIFileInit();
void AVIFileExit();
int32_t AviFileInitCount();

inline constexpr uint32_t Fcc(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}
// Stream types as the file stores them (first character in the lowest byte).
inline constexpr uint32_t kStreamTypeVideo = Fcc('v', 'i', 'd', 's');
inline constexpr uint32_t kStreamTypeAudio = Fcc('a', 'u', 'd', 's');

// The 'avih' chunk.
struct AviMainHeader {
    uint32_t microSecPerFrame = 0;
    uint32_t maxBytesPerSec = 0;
    uint32_t paddingGranularity = 0;
    uint32_t flags = 0;
    uint32_t totalFrames = 0;
    uint32_t initialFrames = 0;
    uint32_t streams = 0;
    uint32_t suggestedBufferSize = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

// A 'strh' chunk.
struct AviStreamHeader {
    uint32_t fccType = 0;
    uint32_t fccHandler = 0;
    uint32_t flags = 0;
    uint16_t priority = 0;
    uint16_t language = 0;
    uint32_t initialFrames = 0;
    uint32_t scale = 0;
    uint32_t rate = 0;
    uint32_t start = 0;
    uint32_t length = 0;
    uint32_t suggestedBufferSize = 0;
    uint32_t quality = 0;
    uint32_t sampleSize = 0;
    int16_t frameLeft = 0;
    int16_t frameTop = 0;
    int16_t frameRight = 0;
    int16_t frameBottom = 0;
};

// Where a file's bytes come from. ReadAt answers the bytes read (0 at the end, -1 on failure).
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual int32_t ReadAt(int64_t offset, void* buffer, int32_t size) = 0;
    virtual int64_t Size() = 0;
};

class AviFile {
public:
    ~AviFile();
    AviFile(const AviFile&) = delete;
    AviFile& operator=(const AviFile&) = delete;

    // Opens the AVI file the source holds (the source must outlive the file). kAviErrBadFormat for
    // bytes that are no AVI file or whose headers do not fit their chunks, kAviErrFileRead when the
    // source cannot be read, kAviErrMemory when memory is short.
    static int32_t Open(ByteSource& source, std::unique_ptr<AviFile>& file);

    const AviMainHeader& MainHeader() const;
    size_t StreamCount() const;
    const AviStreamHeader& StreamHeader(size_t stream) const;
    // The stream's 'strf' bytes (empty when it has none).
    const std::vector<uint8_t>& StreamFormat(size_t stream) const;
    // libavformat's description of the stream (null when it made none of this stream).
    const AVCodecParameters* CodecParameters(size_t stream) const;

    // Samples of a stream: for a stream of fixed-size samples (sampleSize above 0) the stored bytes
    // cut into samples of that size; otherwise one stored chunk a sample, a video stream numbered by
    // frame (a frame without a chunk is an empty sample).
    int64_t SampleCount(size_t stream) const;
    // The stored size of one sample (bytes; 0 for an empty one) and whether it is a key frame;
    // false for a sample that does not exist.
    bool SampleInfo(size_t stream, int64_t sample, uint32_t* size, bool* key) const;
    // The key frame at or before the sample (-1 when there is none).
    int64_t KeyFrameAtOrBefore(size_t stream, int64_t sample) const;
    // Reads samples [start, start + count) into buffer (null: only the sizes are counted): whole
    // samples while they fit capacity. bytes and samples (either may be null) receive what was read
    // (or would be). kAviErrBufferTooSmall when not even the first sample fits, kAviErrNoData for a
    // start outside the stream, kAviErrFileRead when stored bytes lie outside the file or cannot be
    // read.
    int32_t Read(size_t stream, int64_t start, int64_t count, void* buffer, int64_t capacity, int64_t* bytes,
                 int64_t* samples) const;

private:
    AviFile();
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace vfw
