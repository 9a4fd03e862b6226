// Frames of the Windows Media importer: the two picture stretchers, and frames delivered from a current and
// a next buffer, the next decoded ahead, so that frames asked in sequence cost one decode and jumps seek.
#include "media/importers/bostrane/WmvImport.h"

#include "outside/gdi/Gdi.h"
#include "outside/ostvane/Ostvane.h"
#include "outside/win32/Modules.h"

#include <cstring>
#include <filesystem>
#include <mutex>

namespace bostrane {

using namespace wmformat;

namespace {

using gdi::kDibRgbColors;
using gdi::kHalftone;
using gdi::kSrcCopy;

// The folder of this plug-in's module, as a Windows path ending in a backslash.
std::string OwnFolder() {
    const std::string path = win32::ModulePathOfAddress(reinterpret_cast<const void*>(&OwnFolder));
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

size_t PictureBytes(int32_t width, int32_t height, int32_t bits) {
    return size_t(width) * size_t(height) * size_t(bits) / 8;
}

// Both stretchers copy a picture of the same size and depth as it is; true when that was the case.
bool CopiedAsItIs(void* destination, int32_t destinationWidth, int32_t destinationHeight,
                  int32_t destinationBits, const void* source, int32_t sourceWidth, int32_t sourceHeight,
                  int32_t sourceBits) {
    if (destinationWidth != sourceWidth || destinationHeight != sourceHeight || destinationBits != sourceBits)
        return false;
    std::memcpy(destination, source, PictureBytes(sourceWidth, sourceHeight, sourceBits));
    return true;
}

// Stretches through GDI: StretchDIBits with halftoning into a DIB section of the destination's size.
class VideoStretcher final : public BaseVideoStretcher {
public:
    ~VideoStretcher() override { ReleaseObjects(true); }
    HRESULT Stretch(void* destination, int32_t destinationWidth, int32_t destinationHeight,
                    int32_t destinationBits, const void* source, int32_t sourceWidth, int32_t sourceHeight,
                    int32_t sourceBits) override {
        if (destination == nullptr || source == nullptr) return com::kEPointer;
        if (CopiedAsItIs(destination, destinationWidth, destinationHeight, destinationBits, source,
                         sourceWidth, sourceHeight, sourceBits))
            return com::kSOk;
        if (destinationWidth != width_ || destinationHeight != height_ || destinationBits != bits_)
            ReleaseObjects(false);
        if (dc_ == nullptr) {
            dc_ = gdi::CreateCompatibleDC(nullptr);
            if (dc_ == nullptr) return com::kEOutOfMemory;
            gdi::SetStretchBltMode(dc_, kHalftone);
        }
        if (section_ == nullptr) {
            gdi::BitmapInfoHeader header;
            header.size = 40;
            header.width = destinationWidth;
            header.height = destinationHeight;
            header.planes = 1;
            header.bitCount = uint16_t(destinationBits);
            section_ = gdi::CreateDIBSection(dc_, &header, kDibRgbColors, &pixels_, nullptr, 0);
            if (section_ == nullptr) {
                ReleaseObjects(true);
                return com::kEOutOfMemory;
            }
            previous_ = gdi::SelectObject(dc_, section_);
            width_ = destinationWidth;
            height_ = destinationHeight;
            bits_ = destinationBits;
        }
        gdi::BitmapInfoHeader from;
        from.size = 40;
        from.width = sourceWidth;
        from.height = sourceHeight;
        from.planes = 1;
        from.bitCount = uint16_t(sourceBits);
        if (gdi::StretchDIBits(dc_, 0, 0, destinationWidth, destinationHeight, 0, 0, sourceWidth,
                               sourceHeight, source, &from, kDibRgbColors, kSrcCopy) == 0)
            return com::kEFail;
        std::memcpy(destination, pixels_, PictureBytes(destinationWidth, destinationHeight, destinationBits));
        return com::kSOk;
    }

private:
    void ReleaseObjects(bool dc) {
        if (section_ != nullptr) {
            gdi::SelectObject(dc_, previous_);
            gdi::DeleteObject(section_);
            section_ = nullptr;
        }
        if (dc && dc_ != nullptr) {
            gdi::DeleteDC(dc_);
            dc_ = nullptr;
        }
        width_ = height_ = bits_ = 0;
    }

    gdi::HDC dc_ = nullptr;
    gdi::HBITMAP section_ = nullptr;
    gdi::HGDIOBJ previous_ = nullptr;
    void* pixels_ = nullptr;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t bits_ = 0;
};

// Stretches through the outside stretcher Ostvane2.dll beside this plug-in.
class PlusVideoStretcher final : public BaseVideoStretcher {
public:
    bool Made() {
        module_ = win32::LoadLibraryA((OwnFolder() + ostvane::kModuleName).c_str());
        if (module_ == nullptr) return false;
        auto create = reinterpret_cast<ostvane::CreateStretcherFunction>(
            win32::GetProcAddress(module_, "CreateStretcher"));
        stretch_ = reinterpret_cast<ostvane::StretcherStretchFunction>(
            win32::GetProcAddress(module_, "StretcherStretch"));
        dispose_ = reinterpret_cast<ostvane::DisposeStretcherFunction>(
            win32::GetProcAddress(module_, "DisposeStretcher"));
        return create != nullptr && stretch_ != nullptr && create(&handle_) == ostvane::kSOk;
    }
    ~PlusVideoStretcher() override {
        if (handle_ != nullptr && dispose_ != nullptr) dispose_(handle_);
        if (module_ != nullptr) win32::FreeLibrary(module_);
    }
    HRESULT Stretch(void* destination, int32_t destinationWidth, int32_t destinationHeight,
                    int32_t destinationBits, const void* source, int32_t sourceWidth, int32_t sourceHeight,
                    int32_t sourceBits) override {
        if (destination == nullptr || source == nullptr) return com::kEPointer;
        if (CopiedAsItIs(destination, destinationWidth, destinationHeight, destinationBits, source,
                         sourceWidth, sourceHeight, sourceBits))
            return com::kSOk;
        return stretch_(handle_, destination, destinationWidth, destinationHeight, destinationBits, source,
                        sourceWidth, sourceHeight, sourceBits);
    }

private:
    void* module_ = nullptr;
    void* handle_ = nullptr;
    ostvane::StretcherStretchFunction stretch_ = nullptr;
    ostvane::DisposeStretcherFunction dispose_ = nullptr;
};

} // namespace

bool PlusStretcherAvailable() {
    static const bool available = [] {
        void* graphics = win32::LoadLibraryA("gdiplus.dll");
        if (graphics == nullptr) return false;
        win32::FreeLibrary(graphics);
        const std::string folder = OwnFolder();
        if (folder.empty()) return false;
        void* stretcher = win32::LoadLibraryA((folder + ostvane::kModuleName).c_str());
        if (stretcher == nullptr) return false;
        win32::FreeLibrary(stretcher);
        return true;
    }();
    return available;
}

std::unique_ptr<BaseVideoStretcher> MakeStretcher() {
    if (!PlusStretcherAvailable()) return std::make_unique<VideoStretcher>();
    auto plus = std::make_unique<PlusVideoStretcher>();
    if (!plus->Made()) return nullptr;
    return plus;
}

int64_t WmvImportReader::ReadInto(std::vector<uint8_t>& buffer, BaseVideoStretcher& stretcher, bool* failed) {
    INSSBuffer* sample = nullptr;
    uint64_t time = 0;
    const HRESULT read =
        videoReader->GetNextSample(videoStream, &sample, &time, nullptr, nullptr, nullptr, nullptr);
    if (read == kNsENoMoreSamples) return -1;
    if (com::Failed(read)) {
        *failed = true;
        return -1;
    }
    uint8_t* bytes = nullptr;
    uint32_t length = 0;
    sample->GetBufferAndLength(&bytes, &length);
    const bool whole = length >= PictureBytes(sourceWidth, sourceHeight, 32);
    const HRESULT stretched = whole ? stretcher.Stretch(buffer.data(), bufferWidth, bufferHeight, 32, bytes,
                                                        sourceWidth, sourceHeight, 32)
                                    : com::kEFail;
    sample->Release();
    if (com::Failed(stretched)) {
        *failed = true;
        return -1;
    }
    return int64_t(time);
}

// Reads the frame showing at target into the current buffer; a range past the last sample steps back a
// frame at a time, to the first step that shows one. The frame is then taken as lying at the target.
// The steps are not tried one by one: 1, 2, 4 ... steps back until a sample shows, then the fewest steps
// that show one between the last two tries, so that a target far past the samples (a file's length
// can lie) costs as many reads as the distance has bits.
bool WmvImportReader::Seek(int64_t target) {
    const int64_t step = std::max<int64_t>(int64_t(double(kSecond) / std::max(framesPerSecond, 1.0)), 1);
    const int64_t most = target / step; // the most steps that keep the range at or after 0
    bool failed = false;
    int64_t shown = -1; // the steps of the last range read that showed a sample
    // Whether the range `steps` steps before the target shows a sample (read into the current buffer).
    const auto shows = [&](int64_t steps) {
        videoReader->SetRange(uint64_t(target - steps * step), 0);
        const bool got = ReadInto(currentFrame, *currentStretcher, &failed) >= 0;
        if (got) shown = steps;
        return got;
    };
    int64_t missed = -1, hit = -1;
    for (int64_t steps = 0;; steps = steps == 0 ? 1 : std::min(steps * 2, most)) {
        if (shows(steps)) {
            hit = steps;
            break;
        }
        if (failed || steps >= most) return false; // a failed read, or no sample at or before the target
        missed = steps;
    }
    // The fewest steps in (missed, hit] that show a sample.
    while (hit - missed > 1) {
        const int64_t middle = missed + (hit - missed) / 2;
        if (shows(middle))
            hit = middle;
        else if (failed)
            return false;
        else
            missed = middle;
    }
    if (shown != hit && !shows(hit)) return false;
    currentTime = target;
    nextTime = -1;
    return true;
}

int32_t WmvImportReader::Frame(const host::ImportFrameRec& request) {
    // A host without a frame duration or time base asks for no frame.
    if (request.frameDuration <= 0 || request.timeBase <= 0 || request.time < 0 || videoStream == 0xFFFF)
        return host::kImportFrameFailed;
    const int64_t index = request.time / request.frameDuration;
    // The picture shown is the one showing at the middle of the host's frame (in 100 ns units), as
    // FFmpeg maps samples to frames: taken at the frame's start, a file whose first sample is late by
    // more than half a frame, or one of 29.97 frames a second described as 30, would show every
    // frame's predecessor.
    const int64_t target = int64_t((double(request.time) + double(request.frameDuration) / 2) /
                                       double(request.timeBase) * double(kSecond) +
                                   0.5);
    bool seek = false;
    if (request.width != bufferWidth || request.height != bufferHeight) {
        if (request.width < 1 || request.height < 1 || request.width > 16384 || request.height > 16384)
            return host::kImportNoMemory;
        try {
            currentFrame.assign(PictureBytes(request.width, request.height, 32), 0);
            nextFrame.assign(currentFrame.size(), 0);
        } catch (const std::bad_alloc&) {
            bufferWidth = bufferHeight = 0;
            return host::kImportNoMemory;
        }
        bufferWidth = request.width;
        bufferHeight = request.height;
        seek = true;
    }
    if (request.destination == nullptr) return host::kImportFrameFailed;
    bool sought = false;
    if (seek || (index != lastIndex + 1 && index != lastIndex)) {
        if (!Seek(target)) return host::kImportFrameFailed;
        sought = true;
    }
    if (!sought && index == lastIndex + 1) {
        bool failed = false;
        if (nextTime < 0) {
            nextTime = ReadInto(nextFrame, *nextStretcher, &failed);
            if (failed) return host::kImportFrameFailed;
            if (nextTime < 0) std::fill(nextFrame.begin(), nextFrame.end(), 0); // the end: black
        }
        while (nextTime >= 0 && nextTime <= target) {
            // The next frame becomes current; the buffers swap, not copy.
            currentFrame.swap(nextFrame);
            currentStretcher.swap(nextStretcher);
            currentTime = nextTime;
            nextTime = ReadInto(nextFrame, *nextStretcher, &failed);
            if (failed) return host::kImportFrameFailed;
            if (nextTime < 0) std::fill(nextFrame.begin(), nextFrame.end(), 0);
        }
    }
    lastIndex = index;
    auto* to = static_cast<uint8_t*>(request.destination);
    const size_t row = size_t(bufferWidth) * 4;
    for (int32_t y = 0; y < bufferHeight; ++y)
        std::memcpy(to + ptrdiff_t(y) * request.rowBytes, currentFrame.data() + size_t(y) * row, row);
    return host::kImportOk;
}

} // namespace bostrane
