// The Windows Media importer Bostrane: a file's description (the private data the host keeps), its reader
// (the file handle the host keeps) with the two synchronous readers and the frame buffers, the picture
// stretchers, and the handlers of the entry's selectors.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "outside/host/ImporterRecords.h"
#include "outside/wmformat/WmFormat.h"

namespace media {
class ImporterAudioCache;
}

namespace bostrane {

using com::HRESULT;

// The reader's time unit: 100-nanosecond ticks a second.
inline constexpr int64_t kSecond = 10000000;

// The audio cache shared by the copies of one description: the last holder to let go deletes it.
struct SharedCache {
    std::atomic<int32_t> count{1};
    media::ImporterAudioCache* cache = nullptr;
};

// What Bostrane knows of a file, also the private data attached to the host's file information; copies
// share one audio cache.
class WmvImportDescription {
public:
    WmvImportDescription() = default;
    WmvImportDescription(const WmvImportDescription& other);
    WmvImportDescription& operator=(const WmvImportDescription& other);
    ~WmvImportDescription();

    media::ImporterAudioCache* Cache() const { return shared != nullptr ? shared->cache : nullptr; }
    void Share(const WmvImportDescription& other);
    void Drop();

    uint8_t complete = 0;
    double framesPerSecond = 0; // 0 until known
    uint16_t videoStream = 0xFFFF;
    uint16_t audioStream = 0xFFFF;
    int32_t sourceWidth = 0;
    int32_t sourceHeight = 0;
    int32_t sourceDepth = 0;
    uint8_t pixelAspectKnown = 0;
    int32_t pixelAspectX = 0;
    int32_t pixelAspectY = 0;
    int64_t duration = 0; // 100-ns units
    uint8_t audioFormat[40] = {};
    uint8_t acceptedFormat[40] = {};
    SharedCache* shared = nullptr;
};

// A picture stretcher: copies a picture of the same size and depth, scales any other.
class BaseVideoStretcher {
public:
    virtual ~BaseVideoStretcher() = default;
    virtual HRESULT Stretch(void* destination, int32_t destinationWidth, int32_t destinationHeight,
                            int32_t destinationBits, const void* source, int32_t sourceWidth,
                            int32_t sourceHeight, int32_t sourceBits) = 0;
};
// Whether this process stretches through the outside stretcher: the graphics library "gdiplus.dll"
// loads, and "Ostvane2.dll" loads from this plug-in's folder (tested once, the answer kept).
bool PlusStretcherAvailable();
// Two stretchers of the kind the test chose (null when the outside one cannot be made).
std::unique_ptr<BaseVideoStretcher> MakeStretcher();

class WmvImportReader : public WmvImportDescription {
public:
    WmvImportReader() = default;
    ~WmvImportReader();
    WmvImportReader(const WmvImportReader&) = delete;
    WmvImportReader& operator=(const WmvImportReader&) = delete;

    // Builds the reader of the file (a path in the ANSI code page), with the earlier description when
    // there is a complete one: 0, 2 when the file cannot be opened or described, 4 without memory or a
    // reader, 6 without video and audio.
    int32_t Build(const char* path, const WmvImportDescription* earlier);
    // Frame selector: 0, 4 (no memory for the buffers), 99 (no destination, a failed read or stretch).
    int32_t Frame(const host::ImportFrameRec& request);
    // Audio selector: 0, or 1 for a start beyond the end.
    int32_t Audio(const host::ImportAudioRec& request);

    wmformat::IWMSyncReader* videoReader = nullptr;
    std::vector<uint8_t> currentFrame;
    int64_t currentTime = -1;
    std::vector<uint8_t> nextFrame;
    int64_t nextTime = -1;
    std::unique_ptr<BaseVideoStretcher> currentStretcher;
    std::unique_ptr<BaseVideoStretcher> nextStretcher;
    int64_t lastIndex = -2;
    int32_t bufferWidth = 0;
    int32_t bufferHeight = 0;
    wmformat::IWMSyncReader* audioReader = nullptr;

private:
    int32_t ChooseStreams();
    int32_t SetUpVideo();
    int32_t SetUpAudio();
    void MeasureFrameRate();
    bool MeasureDuration();
    int32_t MakeCache();
    // Reads the next decoded video sample and stretches it into the buffer; its time, or -1 at the end
    // (*failed for a failed read or stretch).
    int64_t ReadInto(std::vector<uint8_t>& buffer, BaseVideoStretcher& stretcher, bool* failed);
    bool Seek(int64_t target);
};

int32_t Dispatch(uint32_t selector, const host::HostStandardParams* parms, void* first, void* second);
int32_t DescribeFile(const host::ImportFileRec* file, host::ImportFileInfoRec* info);

} // namespace bostrane
