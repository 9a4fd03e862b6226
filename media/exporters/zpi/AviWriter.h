// The DV AVI writer of the software DV exporter: one video stream of fixed-size frames and at most one
// PCM audio stream in a RIFF AVI file with a fixed 2048-byte header, an 'idx1' index and a file end on
// a 2048-byte boundary. Files estimated above 2,000,000,000 bytes become reference AVIs: the frames go
// into numbered reference files beside the main file, whose video chunks only point at them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/exporters/zpi/GrowableArray.h"

namespace zpi {

// What the caller says of the video; zero fields are filled in by EstimateSize.
struct AviVideoInfo {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t compression = 0; // four-character code, first character in the lowest byte
    uint32_t timeScale = 0;
    uint32_t frameDuration = 0;
    uint32_t frames = 0;
    uint32_t frameSize = 0; // 0: 120000 up to 480 lines, else 144000
};

// The PCM audio; 0 channels (or no info at all) means no audio stream.
struct AviAudioInfo {
    uint32_t bitsPerSample = 0;
    uint32_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t sampleFrames = 0; // 0: as long as the video
    uint32_t blockAlign = 0;   // 0: channels x bits / 8
    uint32_t chunkBytes = 0;   // bytes per audio chunk; 0: the block alignment
};

// Error codes of LastError.
inline constexpr int kAviNoError = 0;
inline constexpr int kAviOutOfMemory = 1;
inline constexpr int kAviMainWriteFailed = 3;
inline constexpr int kAviMainCreateFailed = 11;
inline constexpr int kAviReferenceCreateFailed = 16;
inline constexpr int kAviReferenceWriteFailed = 17;
inline constexpr int kAviWrongState = 20;

// Estimates above this many bytes need a reference AVI; a reference file is closed once it holds as much.
inline constexpr int64_t kAviReferenceLimit = 2000000000;
inline constexpr uint32_t kAviHeaderBytes = 2048;

// The files the writer writes, so that tests can write into memory or only count bytes.
class AviOutput {
public:
    virtual ~AviOutput() = default;
    // Writes all of it or answers false.
    virtual bool Write(const void* data, uint32_t size) = 0;
    virtual int64_t Position() = 0;
    virtual bool Seek(int64_t position) = 0;
};

class AviOutputs {
public:
    virtual ~AviOutputs() = default;
    // The main file: others may read it while it is written; an existing file is replaced only with
    // overwrite. Null on failure.
    virtual std::unique_ptr<AviOutput> CreateMain(const std::string& name, bool overwrite) = 0;
    // A reference file: replaces any existing one, not shared, written front to back. Null on failure.
    virtual std::unique_ptr<AviOutput> CreateReference(const std::string& name) = 0;
};

// The platform's files.
AviOutputs& SystemAviOutputs();

class AviWriter {
public:
    explicit AviWriter(AviOutputs& outputs = SystemAviOutputs());
    ~AviWriter();
    AviWriter(const AviWriter&) = delete;
    AviWriter& operator=(const AviWriter&) = delete;

    bool Open(const std::string& name, bool overwrite);
    // 0 without video info or frames. Fills the infos' zero fields.
    static int64_t EstimateSize(AviVideoInfo* video, AviAudioInfo* audio, bool* referenceNeeded);
    bool Begin(const AviVideoInfo* video, const AviAudioInfo* audio);
    // frame holds the video info's frame size in bytes.
    bool WriteVideo(const void* frame, uint32_t frameNumber);
    // samples holds count sample frames.
    bool WriteAudio(const void* samples, uint32_t firstSampleFrame, uint32_t count);
    bool Close();
    int LastError() const { return error_; }

    bool ReferenceMode() const { return reference_; }
    // A main file is open (until Close).
    bool IsOpen() const { return main_ != nullptr; }

private:
    static constexpr size_t kIndexStep = 10; // entries the indexes grow by
    struct AudioEntry {
        int64_t position;
        uint32_t firstSampleFrame;
        uint32_t count;
    };

    bool Fail(int error);
    bool WriteMain(const void* data, uint32_t size);
    bool Finish();
    void BuildHeader(uint8_t* header, int64_t fileLength, int64_t moviSize) const;

    AviOutputs& outputs_;
    std::unique_ptr<AviOutput> main_;
    bool writing_ = false;
    int error_ = kAviNoError;
    std::string referenceName_; // the main name with its extension replaced by three digits
    size_t numberAt_ = 0;       // where the three digits go
    uint32_t nameLength_ = 0;   // L: the reference name's length with its NUL
    bool reference_ = false;
    std::unique_ptr<AviOutput> referenceFile_;
    uint32_t referenceCounter_ = 0;
    int64_t referenceBytes_ = 0;
    std::vector<uint8_t> record_; // "REF ", offset, frame number, L, name, filler: R bytes
    AviVideoInfo video_;          // frames: frames written
    AviAudioInfo audio_;          // sampleFrames: sample frames written
    uint32_t streams_ = 0;
    GrowableArray<int64_t> videoIndex_{kIndexStep};
    GrowableArray<AudioEntry> audioIndex_{kIndexStep};
};

} // namespace zpi
