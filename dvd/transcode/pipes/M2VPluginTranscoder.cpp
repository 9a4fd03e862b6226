// The plug-in transcoders: reader choice and retries, validation, the encoder's parameters and the
// chain run.
#include "dvd/transcode/pipes/M2VPluginTranscoder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/platform/base/streams/BufferedStream.h"
#include "dvd/platform/io/FileStreams.h"
#include "dvd/transcode/pipes/DSGrabberFrameReader.h"
#include "dvd/transcode/pipes/EncoderFilter.h"
#include "dvd/transcode/pipes/EncoderParams.h"
#include "dvd/transcode/pipes/EncoderPlugin.h"
#include "dvd/transcode/pipes/ImageScaler.h"
#include "dvd/transcode/pipes/QTFrameReader.h"
#include "dvd/transcode/pipes/TranscoderRegistry.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

constexpr int32_t kConstrainedVcdBitRate = 1151929;
constexpr int32_t kTranscodeNoPlugin = -104;
constexpr int32_t kOpenCheckFailed = 5;
constexpr int32_t kBadFrameRateCode = -20401;
constexpr int32_t kTranscodeNoReader = 4;
constexpr int32_t kTranscodeNoSource = -19005;
constexpr int kAttempts = 3;

// The process-wide progress target of the run under way.
M2VProgressCallback g_progressCallback = nullptr;
StreamEncoder* g_progressEncoder = nullptr;
uint32_t g_totalFrames = 0;

// Sets the progress target for one run and clears it when the run ends, also by an exception.
class ProgressTarget {
public:
    ProgressTarget(M2VProgressCallback callback, StreamEncoder* encoder) {
        g_progressCallback = callback;
        g_progressEncoder = encoder;
        g_totalFrames = 0;
    }
    ~ProgressTarget() { ClearTranscodeCallback(); }
    ProgressTarget(const ProgressTarget&) = delete;
    ProgressTarget& operator=(const ProgressTarget&) = delete;
};

int32_t PluginCount() {
    int32_t count = 0;
    return GetTranscoderCount(&count) == 0 ? count : 0;
}

std::string LowerExtension(const std::string& path) {
    const size_t dot = path.rfind('.');
    const size_t slash = path.find_last_of("\\/");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string extension = path.substr(dot + 1);
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

PluginEncoderParam& Param(PluginEncoderMPVParams& params, int32_t number) {
    PluginEncoderParam* param = params.Find(number);
    if (!param) ThrowKVErr(1);
    return *param;
}

// Deletes every frame left in a queue.
void DeleteFrames(TesmarPipes::FrameQueue& queue) {
    for (PluginEncoderPUBitmap* frame : queue) delete frame;
    queue.clear();
}

} // namespace

void StopIgnoringErrors(TesmarPipes::Filter& element) noexcept {
    try {
        element.Stop();
    } catch (...) {
        // The run is over; a stop that fails leaves nothing to do.
    }
}

void ClearTranscodeCallback() noexcept {
    g_progressCallback = nullptr;
    g_progressEncoder = nullptr;
    g_totalFrames = 0;
}

void CM2VProgressTicklerImpl::Progress(int64_t framesDone) {
    if (!g_progressCallback) return;
    const float fraction = g_totalFrames == 0 ? 0.0f : float(framesDone) / float(g_totalFrames);
    cancelValue = g_progressCallback(g_progressEncoder, fraction);
    if (cancelValue != 0) SetCancelled();
}

M2VPluginTranscoder::M2VPluginTranscoder() {
    int32_t count = 0;
    if (GetTranscoderCount(&count) != 0) ThrowKVErr(1);
    plugin = GetCurrentTranscoder();
}

void M2VMotionPluginTranscoder::Init(int32_t standard, int32_t mpeg2Flag, int32_t pictureWidth,
                                     int32_t pictureHeight, int32_t wideFlag, int32_t extra) {
    ntsc = standard != 1 ? 1 : 0;
    mpeg2 = mpeg2Flag;
    width = pictureWidth;
    height = pictureHeight;
    wide = wideFlag;
    extraValue = extra;
}

int32_t M2VPluginTranscoder::ChooseGopLength(std::vector<int32_t> offered, bool ntscVideo) {
    std::sort(offered.begin(), offered.end());
    const int32_t longest = ntscVideo ? 17 : 15;
    int32_t gop = 0;
    for (int32_t length : offered) {
        if (length <= longest) gop = length;
    }
    return gop;
}

int32_t M2VPluginTranscoder::Validate() const {
    if (wide != 0 && wide != 1) return -997;
    if (mpeg2 != 0 && mpeg2 != 1) return -996;
    const int32_t rows = ntsc == 1 ? 480 : ntsc == 0 ? 576 : -1;
    const int32_t halfRows = ntsc == 1 ? 240 : 288;
    if (rows < 0) return -1000;
    const bool full = height == rows && (width == 720 || width == 704 || width == 480) && mpeg2 == 1;
    const bool small = wide == 0 && width == 352 && (height == rows || height == halfRows);
    return full || small ? 0 : -1000;
}

void M2VPluginTranscoder::Transcode(const FileSpec& source, StreamEncoder* encoder) {
    TesmarPipes::QTFrameReaderFilterSync quickTime;
    TesmarPipes::FrameReaderFilterSyncBase* reader = nullptr;
    int32_t quickTimeError = 0;
    int32_t engineCode = 0;
    const std::string extension = LowerExtension(source.GetPathNoThrow());
    if (PluginCount() > 0 && (extension == "qt" || extension == "mov")) {
        try {
            quickTime.Open(source);
            quickTime.Load();
            reader = &quickTime;
        } catch (const KV_X& error) {
            if (error.GetDomain() == kDomainOS)
                quickTimeError = error.GetError();
            else
                engineCode = error.GetError();
        }
    } else {
        engineCode = kTranscodeNoSource;
    }
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        try {
            // A failure setting up this reader (a COM error included) is a failed attempt: the chain
            // never runs without a reader.
            auto graphReader = std::make_unique<TesmarPipes::DSGrabberFrameReaderFilterSync>();
            if (PluginCount() > 0 && !reader) {
                graphReader->Open(source);
                graphReader->Load();
                if (graphReader->HasDVDecoder()) progressiveSource = false;
                reader = graphReader.get();
            }
            if (!reader) {
                if (quickTimeError != 0) ThrowOSErr(quickTimeError);
                if (engineCode != 0) ThrowDVDErr(engineCode);
                ThrowDVDErr(kTranscodeNoReader);
            }
            RunChain(*reader, encoder);
            return;
        } catch (...) {
            reader = nullptr;
            if (attempt == kAttempts) throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        }
    }
}

void M2VPluginTranscoder::RunChain(TesmarPipes::FrameReaderFilterSyncBase& reader, StreamEncoder* encoder) {
    using namespace TesmarPipes;
    ProgressTarget target(progressCallback, encoder);
    if (Validate() != 0) ThrowDVDErr(0);

    universal_file_rt_stream file(outputPath.c_str(), kFileStreamWrite | kFileStreamTruncate);
    if (const int32_t error = file.GetError(); error != 0) ThrowOSErr(error);
    buffered_rt_stream out(&file, 0, 65536);
    if (const int32_t error = out.GetError(); error != 0) ThrowOSErr(error);

    if (!plugin) ThrowDVDErr(kTranscodeNoPlugin);
    auto encoderFilter = std::make_unique<PluginMPVFilterSimple>();
    if (!plugin->AttachFilter(*encoderFilter)) ThrowDVDErr(kOpenCheckFailed);
    PluginEncoderMPVParams& params = encoderFilter->params;
    params.ApplyDefaults();
    if (mpeg2 == 0) {
        if (ntsc == 1)
            params.PresetMPEG1NTSC();
        else
            params.PresetMPEG1PAL();
        params.PresetMPEG1Extra();
    } else {
        if (ntsc == 1)
            params.PresetMPEG2NTSC();
        else
            params.PresetMPEG2PAL();
        params.PresetMPEG2Extra();
    }
    // The aspect parameter: MPEG-2 takes 2 for wide pictures, 1 otherwise; MPEG-1 never wide.
    if (mpeg2 != 0) {
        if (wide != 0 && wide != 1) ThrowDVDErr(0);
        Param(params, 10).Set(wide == 1 ? 2 : 1);
    } else {
        if (wide != 0) ThrowDVDErr(0);
        Param(params, 10).Set(ntsc == 1 ? 11 : 7);
    }
    PluginEncoderParam& vcd = Param(params, 106);
    if (mpeg2 == 0 && vcd.IsSupported() && vcd.Get() != 0 && bitRate > kConstrainedVcdBitRate) {
        DebugPrintf("M2VPluginTranscoder::Transcode : The VCD bitrate is constrained from %d to 1151929 \n",
                    bitRate);
        bitRate = kConstrainedVcdBitRate;
    }
    Param(params, 1).Set(bitRate);
    Param(params, 4).Set(width);
    params.SetIfAvailable(300, width);
    params.SetIfAvailable(302, width);
    Param(params, 5).Set(height);
    params.SetIfAvailable(301, height);
    params.SetIfAvailable(303, height);
    Param(params, 12).Set(0);
    Param(params, 13).Set(2);
    // The GOP length: the largest value offered that is not above 17 (NTSC) or 15; else 0.
    std::vector<int32_t> lengths;
    if (auto* list = dynamic_cast<PluginEncoderParamSpecific*>(params.Find(11))) list->GetValues(&lengths);
    Param(params, 11).Set(ChooseGopLength(lengths, ntsc == 1));
    params.SetIfAvailable(100, 1);
    params.SetIfAvailable(109, progressiveSource ? 1 : 0);
    params.SetIfAvailable(602, progressiveSource ? 0 : 1);
    const int32_t rateCode = Param(params, 2).Get();
    if (rateCode == 3)
        reader.SetFrameRate(25.0);
    else if (rateCode == 4)
        reader.SetFrameRate(30000.0 / 1001.0);
    else
        ThrowDVDErr(kBadFrameRateCode);
    if (endTime > 0.0) {
        reader.SetStartTime(startTime);
        reader.SetEndTime(std::min(reader.end, endTime));
    }
    g_totalFrames = uint32_t(reader.GetFrameCount());

    auto scaler = std::make_unique<ImageScalerFilter>();
    scaler->sourceWidth = reader.width;
    scaler->sourceHeight = reader.height;
    scaler->targetWidth = Param(params, 4).Get();
    scaler->targetHeight = Param(params, 5).Get();
    scaler->letterbox = letterbox;
    // The queues empty (and the reader lets go of its queue) however the run ends.
    struct Queues {
        FrameReaderFilterSyncBase& reader;
        FrameQueue decoded;
        FrameQueue scaled;
        ~Queues() {
            reader.output.queue = nullptr;
            DeleteFrames(decoded);
            DeleteFrames(scaled);
        }
    } queues{reader, {}, {}};
    FrameQueue& decoded = queues.decoded;
    FrameQueue& scaled = queues.scaled;
    reader.output.queue = &decoded;
    scaler->input.queue = &decoded;
    scaler->output.queue = &scaled;
    encoderFilter->pictureInput.queue = &scaled;
    encoderFilter->output.stream = &out;

    // Stops run in reverse order however the run ends; their own failures are ignored.
    struct Stopper {
        std::vector<Filter*> started;
        ~Stopper() {
            for (auto filter = started.rbegin(); filter != started.rend(); ++filter)
                StopIgnoringErrors(**filter);
        }
    };
    CM2VProgressTicklerImpl tickler;
    {
        Stopper stopper;
        for (Filter* filter : std::initializer_list<Filter*>{&reader, scaler.get(), encoderFilter.get()}) {
            filter->Start();
            stopper.started.push_back(filter);
        }
        int64_t encoded = 0;
        do {
            reader.Process(OpenTickler(&tickler), 1);
            scaler->Process(OpenTickler(), 1);
            encoded = encoderFilter->Process(OpenTickler(), 1);
        } while (encoded != 0);
    }
}
