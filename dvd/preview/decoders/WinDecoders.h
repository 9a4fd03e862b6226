// The preview decoder set: one object that opens any source outside the MPEG parsers (a video file,
// an audio file, both, a still picture, a picture in memory or a byte stream) through the decoder
// factories and the still-image decoder, describes it, and drives its playback.
#pragma once

#include "dvd/platform/base/system/EventHandlers.h"
#include "dvd/transcode/dshow/AVDecoderAPI.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CWinImageDecoder;
class PIPixmap;
class WinPIPixmap;
class FileSpec;
class rt_stream;
class Tickler;
struct PixelPoint;
namespace Stream {
class StreamInfoArray;
}
namespace TesmarSurface {
class WinSurface;
}
namespace TesmarPipes {
class FilterSync;
struct IDataPin;
} // namespace TesmarPipes

// The transport state of a decoder set.
enum PreviewState : int32_t {
    kPreviewClosed = 0,
    kPreviewStopped = 1,
    kPreviewPaused = 2,
    kPreviewPlaying = 3,
    kPreviewFastForward = 4,
    kPreviewReverse = 5,
};

// What every decoder set shares: the paths of the open source, the transport state, the visible flag
// and the end-of-playback latch.
class CAVDecoders {
public:
    CAVDecoders() = default;
    CAVDecoders(const CAVDecoders&) = delete;
    CAVDecoders& operator=(const CAVDecoders&) = delete;
    virtual ~CAVDecoders();

    virtual void Open(const FileSpec& picture, uint32_t flags, const FileSpec& audio, bool extra) = 0;
    virtual void OpenMedia(const FileSpec& video, const FileSpec& audio, bool noOwnAudio, bool frameAccess,
                           uint64_t extra) = 0;
    virtual void OpenForPlayback(const FileSpec& video, const FileSpec& audio, bool noOwnAudio) = 0;
    virtual void OpenForFrames(const FileSpec& video, const FileSpec& audio, bool noOwnAudio) = 0;
    virtual void OpenForFramesWithValue(uint64_t value, const FileSpec& video, const FileSpec& audio,
                                        bool noOwnAudio) = 0;
    virtual void OpenForDecoding(uint32_t option, const FileSpec& video, const FileSpec& audio,
                                 bool noOwnAudio) = 0;
    virtual void OpenStill(const FileSpec& spec, uint32_t flags) = 0;
    virtual void OpenStillSized(const FileSpec& spec, uint32_t flags, bool thumbnail,
                                const PixelPoint* targetSize) = 0;
    virtual void OpenAudio(const FileSpec& spec) = 0;
    virtual void OpenStream(rt_stream* stream, int32_t kind) = 0;
    virtual void Close() = 0;
    virtual bool DescribeStreams(const FileSpec* spec, Stream::StreamInfoArray& list) = 0;
    virtual bool GetMediaInfo(const std::string& path, MediaInfo** record) = 0;
    virtual double GetDuration(const FileSpec& spec) = 0;
    virtual bool Play(bool hidden) = 0;
    virtual bool Stop(bool ignored) = 0;
    virtual bool Pause() = 0;
    virtual bool FF(double speed) = 0;
    virtual bool Rev(double speed) = 0;
    virtual bool IsDone() = 0;
    // Copies the state; always true.
    virtual bool GetState(PreviewState* state);
    virtual bool HasVideo() = 0;
    virtual bool HasAudio() = 0;
    virtual bool IsStill() = 0;
    virtual bool GetVideoSize(int32_t* width, int32_t* height) = 0;
    virtual bool GetFrameDuration(int64_t* frameCount, double* secondsPerFrame) = 0;
    virtual bool GetLength(double* seconds) = 0;
    virtual bool GetFrameCount(int64_t* frameCount) = 0;
    virtual bool Seek(double seconds) = 0;
    virtual bool SeekFrame(int64_t frame, double* seconds) = 0;
    virtual bool SeekByte(int64_t offset, double* seconds) = 0;
    virtual bool SendPrivateControl(uint32_t first, uint32_t second) = 0;
    virtual bool GetPosition(double* seconds) = 0;
    virtual bool GetFramePosition(int64_t* frame) = 0;
    virtual bool GetBytePosition(int64_t* offset) = 0;
    virtual bool SelectVideoStream(int32_t stream, int32_t first, int32_t kind) = 0;
    virtual bool SelectAudioStream(int32_t stream, int32_t first, int32_t kind) = 0;
    virtual bool SetVisible(bool visible) = 0;
    // Does nothing and answers false.
    virtual bool Reserved() = 0;
    virtual bool LoopAudio(double seconds) = 0;
    virtual bool IsVideoDone() = 0;
    virtual bool IsStillDone() = 0;
    virtual bool IsAudioDone() = 0;

protected:
    std::string videoPath_;
    std::string audioPath_;
    std::string stillPath_;
    PreviewState state_ = kPreviewClosed;
    bool visible_ = false;
    bool done_ = true;
};

// The engine's decoder set. Owns the decoders its factories made for it. One thread at a time.
class CWinDecoders : public CAVDecoders, public PIEventHandler {
public:
    CWinDecoders();
    ~CWinDecoders() override;

    void HandleEvent(int32_t event, int32_t argument) override;

    // Opening: failures throw KV_X ('DVer' -47001 to -47005, -47011) and leave the set Closed.
    void Open(const FileSpec& picture, uint32_t flags, const FileSpec& audio, bool extra) override;
    void OpenMedia(const FileSpec& video, const FileSpec& audio, bool noOwnAudio, bool frameAccess,
                   uint64_t extra) override;
    void OpenForPlayback(const FileSpec& video, const FileSpec& audio, bool noOwnAudio) override;
    void OpenForFrames(const FileSpec& video, const FileSpec& audio, bool noOwnAudio) override;
    void OpenForFramesWithValue(uint64_t value, const FileSpec& video, const FileSpec& audio,
                                bool noOwnAudio) override;
    void OpenForDecoding(uint32_t option, const FileSpec& video, const FileSpec& audio,
                         bool noOwnAudio) override;
    void OpenStill(const FileSpec& spec, uint32_t flags) override;
    void OpenStillSized(const FileSpec& spec, uint32_t flags, bool thumbnail,
                        const PixelPoint* targetSize) override;
    void OpenAudio(const FileSpec& spec) override;
    // kind 1 to 3; anything else throws -47005 before a decoder is made.
    void OpenStream(rt_stream* stream, int32_t kind) override;
    void Close() override;
    bool DescribeStreams(const FileSpec* spec, Stream::StreamInfoArray& list) override;
    // The record stays owned by the set.
    bool GetMediaInfo(const std::string& path, MediaInfo** record) override;
    double GetDuration(const FileSpec& spec) override;

    bool Play(bool hidden) override;
    bool Stop(bool ignored) override;
    bool Pause() override;
    bool FF(double speed) override;
    bool Rev(double speed) override;
    bool IsDone() override;
    bool HasVideo() override;
    bool HasAudio() override;
    bool IsStill() override;
    bool GetVideoSize(int32_t* width, int32_t* height) override;
    bool GetFrameDuration(int64_t* frameCount, double* secondsPerFrame) override;
    bool GetLength(double* seconds) override;
    bool GetFrameCount(int64_t* frameCount) override;
    bool Seek(double seconds) override;
    bool SeekFrame(int64_t frame, double* seconds) override;
    bool SeekByte(int64_t offset, double* seconds) override;
    bool SendPrivateControl(uint32_t first, uint32_t second) override;
    bool GetPosition(double* seconds) override;
    bool GetFramePosition(int64_t* frame) override;
    bool GetBytePosition(int64_t* offset) override;
    bool SelectVideoStream(int32_t stream, int32_t first, int32_t kind) override;
    bool SelectAudioStream(int32_t stream, int32_t first, int32_t kind) override;
    bool SetVisible(bool visible) override;
    bool Reserved() override;
    bool LoopAudio(double seconds) override;
    bool IsVideoDone() override;
    bool IsStillDone() override;
    bool IsAudioDone() override;
    // Demultiplexes a recording through the first decoder that can; throws -47001 when none can and
    // passes 0x8004022B on as a COM error.
    virtual void SplitToStreams(const std::string& path, rt_stream* audio, rt_stream* video,
                                double* videoStart, double* videoLength, double* audioStart,
                                double* audioLength, Tickler* tickler);
    virtual void SetStillClock(bool on);
    // Decodes a time range of the source's audio as PCM into the consumer through a ring attached to
    // its input pin. Throws -47001 without a decoder, -47006 when the decoder cannot extract audio,
    // -47007 when decoding fails.
    virtual void ExtractAudio(TesmarPipes::FilterSync* consumer, TesmarPipes::IDataPin* input,
                              uint8_t channels, int32_t sampleRate, uint8_t bitsPerSample, double start,
                              double end, Tickler* tickler);
    virtual bool SeekAudio(double seconds);

    // Opens a picture held in memory: a bitmap header and its pixel rows; a packed bitmap.
    void OpenStillFromDIB(const void* header, const void* bits);
    void OpenStillFromPackedDIB(const void* packed);
    // Opens a copy of the pixmap's pixels as a still; nothing for no pixmap. Pixmaps of 8 bits per
    // pixel or fewer throw -47004: the copy carries no colour table.
    void OpenStillFromPixmap(PIPixmap* pixmap);
    // The picture at a time as a packed bitmap: with no buffer the needed size goes to `size`; a
    // buffer smaller than that gets the size and false. A decoder's negative size gives false.
    bool GetFrameBits(double seconds, uint32_t* size, uint8_t* buffer, void* option);
    // The picture at a time as a packed bitmap in `holder`, with its width and height; false when the
    // source has no picture size or when the bitmap's header describes more bytes than it holds.
    bool GetFrameDIB(double seconds, void* option, std::unique_ptr<uint8_t[]>& holder,
                     int32_t* width = nullptr, int32_t* height = nullptr);
    // The picture at a time into the pixmap: scaled to the target size when given, else a copy.
    virtual bool GrabFrame(WinPIPixmap* pixmap, double seconds, void* option, const PixelPoint* targetSize);
    // The picture at a time into the surface, at the frame's depth: scaled to the target size when
    // given, else a copy of the rows. The rows are taken in reverse order when the frame is stored
    // top-down (negative height) or when `flip` asks for it (once when both hold). Row 0 of the
    // surface thus holds the frame's bottom row, except for a bottom-up frame with `flip`, which
    // gives its top row. A still draws its top row into row 0 and does not read `flip`.
    virtual bool GrabFrameToSurface(TesmarSurface::WinSurface* surface, double seconds, void* option,
                                    const PixelPoint* targetSize, bool flip);

    // Overlay forwarding: to the video decoder when there is one (true when it answers 0), else to
    // the still decoder (its answer); false without either. A colour table holds 4-byte entries
    // (kOverlayColours' packing) of which the first four are used; entries a shorter table lacks
    // count as 0 (contrast 0: the picture shows through).
    virtual bool InsertOverlayRenderer();
    // The video decoder gets the pixmap itself, y and x, and a copy of the four entries; the still
    // decoder the pixmap's bitmap header and bits. No pixmap removes the overlay.
    virtual bool SetOverlayImage(WinPIPixmap* pixmap, int32_t y, int32_t x,
                                 const std::vector<uint32_t>& colours);
    // The highlight rectangle: to the still decoder's SetHighlight as y, x, width and height.
    virtual bool SetOverlayRect(int32_t top, int32_t left, int32_t width, int32_t height,
                                const std::vector<uint32_t>& colours);

    // Bytes of the ring between the decoder and the consumer of ExtractAudio.
    static constexpr int32_t kAudioRingBytes = 92160;
    // Limit of the wait for both decoders to report paused before a paired Play.
    static constexpr double kPauseWaitSeconds = 5.0;

    AVDecoderAPI* VideoDecoder() const { return video_.get(); }
    AVDecoderAPI* AudioDecoder() const { return audio_.get(); }
    CWinImageDecoder* StillDecoder() const { return still_.get(); }
    int32_t OpenMode() const { return mode_; }

private:
    int32_t TryOpen(AVDecoderAPI* decoder, const std::string& videoPath, const std::string& audioPath,
                    int32_t mode, bool* both, uint64_t extra);
    void OpenDecoders(const std::string& videoPath, const std::string& audioPath, int32_t mode, bool* both,
                      uint64_t extra);
    void OpenPair(const FileSpec& video, const FileSpec& audio, bool noOwnAudio, int32_t mode,
                  uint64_t extra);
    bool Transport(bool forward, double speed);
    bool WaitUntilPaused();
    void DropMediaInfo() { info_.reset(); }

    int32_t mode_ = 0;
    std::unique_ptr<AVDecoderAPI> video_;
    std::unique_ptr<AVDecoderAPI> audio_;
    std::unique_ptr<CWinImageDecoder> still_;
    std::unique_ptr<MediaInfo> info_;
};

// Sets the limit of the paired Play's wait for paused decoders (tests only; the default is 5 s).
void SetPauseWaitLimitForTesting(uint64_t milliseconds);

// StreamFileType of a stream of a source of the kind: 3 Windows Media, 4 AVI, 5 QuickTime, 6 MPEG with
// audio and video, 7 a transport stream with both, else 2.
uint32_t StreamFileTypeForKind(MediaKind kind);
// StreamClassType of a still picture of the format: 0x20001 to 0x20008 for the still kinds, else 0x20000.
uint32_t StillClassTypeForKind(MediaKind kind);
