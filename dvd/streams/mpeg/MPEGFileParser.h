// The MPEG video file parser: reads an MPEG-1/MPEG-2 video elementary stream from a file or byte stream
// start code by start code and decodes sequence, GOP and picture headers (with their extensions) into
// small records, without decoding pictures.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dvd/streams/mpeg/SliceParser.h"

class rt_stream;
class StreamBitReader;

// Start-code results: the value 0x000001xx of a start code's four bytes, or one of these.
constexpr int32_t kMPEGNoMoreData = -1;
constexpr int32_t kMPEGHeaderMissing = -26399;
constexpr int32_t kMPEGSequenceHeaderCode = 0x000001B3;
constexpr int32_t kMPEGExtensionCode = 0x000001B5;
constexpr int32_t kMPEGSequenceEndCode = 0x000001B7;
constexpr int32_t kMPEGGOPCode = 0x000001B8;
constexpr int32_t kMPEGPictureCode = 0x00000100;
constexpr int32_t kMPEGFirstSliceCode = 0x00000101;
constexpr int32_t kMPEGUserDataCode = 0x000001B2;
constexpr int32_t kMPEGPackCode = 0x000001BA;

// The longest path the parser opens itself.
constexpr size_t kMPEGMaxPathLength = 1023;

// A sequence header as the parser reads it (40 bytes).
struct SequenceHeaderInfo {
    uint32_t horizontalSize = 0;
    uint32_t verticalSize = 0;
    // Frames per second, the sequence extension's factor applied.
    float frameRate = 0;
    // Units of 400 bit/s: bit_rate_extension << 18 | bit_rate_value.
    uint32_t bitRate = 0;
    // Byte position of the start code.
    uint64_t position = 0;
    // 1 when a sequence extension follows.
    int32_t mpeg2 = 0;
    int32_t aspectRatio = 0;
    // Bits: vbv_buffer_size_value x 16384.
    uint32_t vbvBufferSize = 0;
    uint32_t unused = 0;
};

// The sequence extension values ReadSequenceInfo returns besides the record.
struct SequenceExtensionInfo {
    uint32_t progressiveSequence = 0;
    uint32_t frameRateExtensionN = 0;
    uint32_t frameRateExtensionD = 0;
    uint32_t bitRateExtension = 0;
};

struct GOPHeaderInfo {
    uint64_t position = 0;
    uint8_t closedGop = 0;
    uint8_t dropFrameFlag = 0;
    uint8_t hours = 0;
    uint8_t minutes = 0;
    uint8_t seconds = 0;
    uint8_t pictures = 0;
    uint8_t brokenLink = 0;
};

struct PictureHeaderInfo {
    uint16_t temporalReference = 0;
    // 1 I, 2 P, 3 B, 4 D.
    uint8_t pictureCodingType = 0;
    uint16_t vbvDelay = 0;
    // Display duration in fields (1 for every frame picture above 30 frames per second).
    uint8_t fields = 0;
    // Byte position of the start code.
    uint64_t position = 0;
};

// A picture's coding extension values, with the defaults of a picture that has none.
struct PictureCodingValues {
    uint8_t pictureStructure = 3;
    uint8_t topFieldFirst = 0;
    uint8_t progressiveFrame = 1;
    uint8_t repeatFirstField = 0;
    uint8_t extensionPresent = 0;
};

// Frame centre offsets of a picture display extension.
struct PictureDisplayOffsets {
    uint32_t count = 0;
    uint16_t horizontal[3] = {0, 0, 0};
    uint16_t vertical[3] = {0, 0, 0};
};

// The coding values a slice of the current picture needs: one set for the whole engine, cleared (every
// value 0, a frame picture) when a parser is made; only one parser may parse pictures at a time.
SliceCodingValues& MPEGSliceValues() noexcept;

// Progress callback: (position, file size, user value), both shifted so that they fit 32 bits; a
// non-zero result asks to stop.
using MPEGProgressCallback = int32_t (*)(uint64_t position, uint64_t size, void* user);

// The file parser's interface.
class CMPEGMiniParser {
public:
    virtual ~CMPEGMiniParser() = default;
    virtual int32_t ReportProgress() = 0;
    virtual uint64_t GetPosition() = 0;
    virtual uint64_t GetBytesLeft() = 0;
    virtual void Skip(uint64_t n) = 0;
    virtual int32_t PeekStartCode() = 0;
    virtual int32_t FindStartCode(int32_t code) = 0;
    virtual int32_t ReadSequenceInfo(SequenceHeaderInfo& record, SequenceExtensionInfo& extension) = 0;
    virtual int32_t ParseSequenceHeader(SequenceHeaderInfo& record) = 0;
    virtual int32_t ParseGOPHeader(GOPHeaderInfo& record) = 0;
    virtual int32_t ParsePictureHeaderAndReset(PictureHeaderInfo& record, PictureCodingValues& values,
                                               PictureDisplayOffsets& offsets, bool& firstFlag,
                                               bool& secondFlag) = 0;
    virtual int32_t ParsePictureHeader(PictureHeaderInfo& record, PictureCodingValues& values,
                                       PictureDisplayOffsets& offsets) = 0;
    virtual int32_t ParsePictureHeaderOnly(PictureHeaderInfo& record, PictureCodingValues& values) = 0;
    virtual int32_t ParseFirstSlice() = 0;
    virtual int32_t ParseSlice(int32_t expectedSliceStartCode, SliceResult* result,
                               int32_t expectedMacroblocks) = 0;
    virtual int32_t Attach(rt_stream* stream) = 0;
    virtual uint32_t Peek32() = 0;
    virtual uint64_t GetFileSize() = 0;
    virtual int32_t PeekStartCodeWithin(uint64_t limit) = 0;
    virtual int32_t ReadUserData(uint8_t* buffer, bool& found) = 0;
};

// Reads an MPEG video elementary stream through a 64 KiB window from its first byte. Parse functions
// first consume the start code they expect and answer -26399 when it is not there. Reading past the end
// gives zero bits, never memory outside the window.
class CMPEGFileParser : public CMPEGMiniParser {
public:
    // Opens the path for reading. A path longer than 1023 characters is refused with KV_X 'DVer'
    // -19911; a file that cannot be opened throws KV_X 'DVer' with the file layer's code.
    CMPEGFileParser(const char* path, MPEGProgressCallback progress = nullptr, void* user = nullptr);
    // Reads the stream (not owned) from its read position.
    explicit CMPEGFileParser(rt_stream* stream, MPEGProgressCallback progress = nullptr,
                             void* user = nullptr);
    CMPEGFileParser(const CMPEGFileParser&) = delete;
    CMPEGFileParser& operator=(const CMPEGFileParser&) = delete;
    ~CMPEGFileParser() override;

    // 0, or -19021 when the reader could not be made.
    int32_t GetErrorCode() const noexcept { return error_; }
    // 2 before the first sequence header, then 1 when a sequence extension followed it, else 0.
    int32_t GetMPEG2Flag() const noexcept { return mpeg2_; }
    const SequenceHeaderInfo& GetLastSequenceHeader() const noexcept { return lastSequence_; }
    const SequenceExtensionInfo& GetSequenceExtension() const noexcept { return extension_; }
    uint32_t GetChromaFormat() const noexcept { return chromaFormat_; }
    // 0 silences the sequence header line on standard output.
    void SetVerbosity(int32_t verbosity) noexcept { verbosity_ = verbosity; }

    int32_t ReportProgress() override;
    uint64_t GetPosition() override;
    uint64_t GetBytesLeft() override;
    void Skip(uint64_t n) override;
    // Moves byte by byte until the next four bytes are a start code and answers it, not consumed; -1
    // when fewer than four bytes are left.
    int32_t PeekStartCode() override;
    // 0 positioned on the wanted code; -1 at the end; -26399 when fewer than four bytes are left at the
    // start; the last code found when fewer than four bytes are left after stepping over it.
    int32_t FindStartCode(int32_t code) override;
    int32_t ReadSequenceInfo(SequenceHeaderInfo& record, SequenceExtensionInfo& extension) override;
    int32_t ParseSequenceHeader(SequenceHeaderInfo& record) override;
    int32_t ParseGOPHeader(GOPHeaderInfo& record) override;
    int32_t ParsePictureHeaderAndReset(PictureHeaderInfo& record, PictureCodingValues& values,
                                       PictureDisplayOffsets& offsets, bool& firstFlag,
                                       bool& secondFlag) override;
    // Throws std::runtime_error "Only support 2 field pictures at 50fps and 59.94fps" for a picture that
    // is not a two-field frame in a sequence above 30 frames per second.
    int32_t ParsePictureHeader(PictureHeaderInfo& record, PictureCodingValues& values,
                               PictureDisplayOffsets& offsets) override;
    int32_t ParsePictureHeaderOnly(PictureHeaderInfo& record, PictureCodingValues& values) override;
    int32_t ParseFirstSlice() override;
    // Consumes the expected slice start code (-26399 when another is there) and walks the slice with the
    // engine-wide coding values of the current picture: 0 when it holds exactly expectedMacroblocks
    // macroblocks (any number for 0), else -1 with the result filled.
    int32_t ParseSlice(int32_t expectedSliceStartCode, SliceResult* result,
                       int32_t expectedMacroblocks) override;
    int32_t Attach(rt_stream* stream) override;
    uint32_t Peek32() override;
    uint64_t GetFileSize() override;
    int32_t PeekStartCodeWithin(uint64_t limit) override;
    // Steps over extensions; when user data follows, copies it (up to the next start code, at most 256
    // bytes) into buffer and sets found.
    int32_t ReadUserData(uint8_t* buffer, bool& found) override;

private:
    void Init();
    // Reads n bits (at most 32) and keeps the reader on whole bytes when they end one.
    uint32_t Bits(int32_t n);
    // Moves to the next byte boundary.
    void Align();
    // Consumes the start code the next four bytes hold when it is code; false otherwise.
    bool Expect(int32_t code);

    int32_t error_ = 0;
    uint32_t gopTimeCode_ = 0;
    uint32_t gopPictures_ = 0;
    SequenceHeaderInfo lastSequence_;
    MPEGProgressCallback progress_ = nullptr;
    void* user_ = nullptr;
    uint64_t fileSize_ = 0;
    uint32_t progressShift_ = 0;
    std::string path_;
    int32_t mpeg2_ = 2;
    std::unique_ptr<StreamBitReader> reader_;
    int32_t verbosity_ = 1;
    std::unique_ptr<rt_stream> file_;
    SequenceExtensionInfo extension_;
    uint32_t chromaFormat_ = 0;
    uint8_t pictureCodingType_ = 0;
    uint64_t start_ = 0;
};
