// What the importer fuzz targets share: the test host whose records and services the importers are
// called with, the file each input becomes (on a drive of its own in memory), and host pixel buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "outside/host/ImporterRecords.h"
#include "outside/host/Ivrane.h"
#include "outside/host/TestHost.h"
#include "outside/win32/files/Drives.h"

// The entry of the importer the target links (each links one).
extern "C" int32_t xImportEntry(uint32_t selector, const host::HostStandardParams* parms, void* first,
                                void* second);

namespace importfuzz {

// Frames, boxes and reads are kept small: an input's cost is its parsing, not the pictures asked for.
inline constexpr int32_t kBoxWidth = 32;
inline constexpr int32_t kBoxHeight = 24;
inline constexpr int32_t kAudioFrames = 4096;

// The folder of the process's input, removed with the input when the process exits (a target's run
// ends through exit); a crash ends the process without it and leaves the folder (the fuzzer keeps the
// input that did it).
inline std::string& InputFolder() {
    static std::string folder;
    return folder;
}
inline void RemoveInputFolder() {
    std::error_code ignored;
    if (!InputFolder().empty()) std::filesystem::remove_all(InputFolder(), ignored);
}

// The host of every input: its records, and drive "F:" over a folder in memory (tmpfs where the
// machine has one) named by the process, which holds the one input file.
class Host {
public:
    // `name` is the input file's name on the drive ("input.avi").
    explicit Host(const std::string& name) {
        const char* base = access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm" : "/tmp";
        folder_ = std::string(base) + "/import_fuzz-" + std::to_string(getpid());
        ::mkdir(folder_.c_str(), 0700);
        InputFolder() = folder_;
        std::atexit(&RemoveInputFolder);
        win32::DriveConfig drive;
        drive.hostFolder = folder_;
        win32::MapDrive('F', drive);
        file_ = folder_ + "/" + name;
        windowsPath_ = "F:\\" + name;
        testHost_ = std::make_unique<host::TestHost>(host::TestHostConfig{});
    }
    // The input as the file; false when it cannot be written.
    bool Write(const uint8_t* data, size_t size) const {
        FILE* out = std::fopen(file_.c_str(), "wb");
        if (out == nullptr) return false;
        const bool written = size == 0 || std::fwrite(data, 1, size, out) == size;
        return std::fclose(out) == 0 && written;
    }
    // A file record of the input, typed; one host file identifier for every input.
    host::ImportFileRec Record(uint32_t fileType) {
        if (record_.hostFileId == 0) record_ = testHost_->FileRecord(windowsPath_, fileType);
        host::ImportFileRec record = record_;
        record.fileType = fileType;
        return record;
    }
    const host::HostStandardParams* Parms() const { return testHost_->Parms(); }

private:
    std::string folder_, file_, windowsPath_;
    std::unique_ptr<host::TestHost> testHost_;
    host::ImportFileRec record_{};
};

// The host of the target's inputs, made (and the importer started) by the first call, whose `name` is the
// input file's name ("input.avi"); later calls answer it.
Host& TheHost(const std::string& name);

// The importer's entry with the host's records.
inline int32_t Call(uint32_t selector, void* first, void* second) {
    return xImportEntry(selector, TheHost("").Parms(), first, second);
}

inline Host& TheHost(const std::string& name) {
    static Host* made = [&name] {
        auto* host = new Host(name); // kept for the process's life, as the host keeps its importers
        host::ImporterInfoRec info{};
        (void)xImportEntry(host::ImportSel_Startup, host->Parms(), &info, nullptr);
        return host;
    }();
    return *made;
}

// A host pixel buffer of the box's size, entered in the host's buffer table for the call's length.
class Pixels {
public:
    Pixels() : pixels_(host::vrpixNew(kBoxWidth, kBoxHeight)), index_(host::pwEnterVrpix(pixels_)) {}
    ~Pixels() {
        host::pwForgetVrpix(index_);
        host::vrpixDispose(pixels_);
    }
    Pixels(const Pixels&) = delete;
    Pixels& operator=(const Pixels&) = delete;
    host::Vrpix* Get() const { return pixels_; }
    int16_t Index() const { return index_; }

private:
    host::Vrpix* pixels_;
    int16_t index_;
};

// The host's per-channel float buffers of one audio read.
struct AudioBuffers {
    float samples[6][kAudioFrames];
    float* channels[6];
    AudioBuffers() {
        for (int c = 0; c < 6; ++c) channels[c] = samples[c];
    }
};

// The frame numbers an input's pictures are asked at: the first, one in the middle and the last (of a
// length the file reports, which may lie).
inline int64_t FrameAt(int n, int64_t frames) {
    if (frames <= 1) return 0;
    return n == 0 ? 0 : n == 1 ? frames / 2 : frames - 1;
}

// Every selector a described file answers, as the host asks them: three frames drawn into a small box
// (as a host buffer and as plain rows), their stored forms, sound at the start, the middle, near the
// end and going on, the stored frame sizes, time texts, a metadata item and the analysis. `reference`
// is what the importer gave at opening (the first argument of the file's selectors) and `privateData`
// what its records carry. Answers are not judged: only that each comes.
inline void AskEverything(void* reference, intptr_t fileRef, void* privateData,
                          const host::ImportFileInfoRec& info) {
    const int32_t duration = info.frameDuration > 0 ? info.frameDuration : 1;
    const int64_t frames = info.videoDuration > 0 ? info.videoDuration / duration : 1;
    for (int n = 0; n < 3 && info.hasVideo; ++n) {
        const auto frame = int32_t(FrameAt(n, frames));
        Pixels pixels;
        host::ImportFrameRec request{};
        request.width = kBoxWidth;
        request.height = kBoxHeight;
        request.rowBytes = host::vrpixGetRowbytes(pixels.Get());
        request.destination = host::vrpixGetPixels(pixels.Get());
        request.timeBase = info.videoScale > 0 ? info.videoScale : 25;
        request.frameDuration = duration;
        request.time = int32_t(int64_t(frame) * duration);
        request.privateData = privateData;
        request.pixelBuffer = pixels.Get();
        request.pixelBufferIndex = pixels.Index();
        request.pixelFormat = host::kImportPixelBgra;
        (void)Call(host::ImportSel_ImportFrame, reference, &request);

        host::ImportCompressedFrameRequest stored{fileRef, privateData, frame};
        host::ImportCompressedFrameRec compressed{};
        if (Call(host::ImportSel_GetCompressedFrame, &stored, &compressed) == host::kImportOk)
            (void)Call(host::ImportSel_DisposeCompressedFrame, compressed.format, nullptr);
        host::ImportRawFrameRequest raw{fileRef, privateData, frame};
        void* block = nullptr;
        if (Call(host::ImportSel_ReadRawFrame, &raw, &block) == host::kImportOk && block != nullptr)
            (void)Call(host::ImportSel_DisposeRawFrame, block, nullptr);
    }
    if (info.hasAudio) {
        auto buffers = std::make_unique<AudioBuffers>();
        for (const int64_t start : {int64_t(0), info.sampleFrames / 2, info.sampleFrames - 10, int64_t(-1)}) {
            host::ImportAudioRec request{};
            request.start = start;
            request.frames = kAudioFrames;
            request.buffers = buffers->channels;
            request.privateData = privateData;
            (void)Call(host::ImportSel_ImportAudio, reference, &request);
        }
    }
    host::ImportFrameSizeRec sizes{};
    sizes.privateData = privateData;
    if (Call(host::ImportSel_FrameSizeAnalysis, reference, &sizes) == 0 && sizes.listBytes > 0 &&
        sizes.listBytes <= 1 << 20) {
        std::vector<uint8_t> list(size_t(sizes.listBytes));
        sizes.list = list.data();
        (void)Call(host::ImportSel_FrameSizeAnalysis, reference, &sizes);
    }
    host::ImportTimeInfoRec times{};
    times.privateData = privateData;
    (void)Call(host::ImportSel_GetTimeInfo, reference, &times);
    char item[256];
    host::ImportMetaDataRec meta{privateData, 0, 0xA9636D74u, int32_t(sizeof item), item};
    (void)Call(host::ImportSel_GetMetaData, reference, &meta);
    std::vector<char> report(host::kAnalysisTextBytes);
    host::ImportAnalysisRec analysis{};
    analysis.privateData = privateData;
    analysis.text = report.data();
    (void)Call(host::ImportSel_FileAnalysis, reference, &analysis);
}

} // namespace importfuzz
