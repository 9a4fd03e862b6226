// Wyndal's exporter object.
#include "media/exporters/wyndal/WyndalExporter.h"

#include <algorithm>
#include <new>
#include <string>

#include "media/exporters/wyndal/SoftDvSettingsPage.h"
#include "outside/sathrel/Sathrel.h"
#include "outside/win32/Resources.h"
#include "outside/win32/files/Drives.h"

namespace wyndal {

namespace {

constexpr uint32_t kNtscFrameBytes = 120000;
constexpr uint32_t kPalFrameBytes = 144000;
constexpr uint64_t kMiB = 1024 * 1024;

// The folder of a file name: up to and including the last "\", else the last ":"; empty without either.
std::string FolderOf(const std::string& name) {
    size_t end = name.rfind('\\');
    if (end == std::string::npos) end = name.rfind(':');
    return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}

} // namespace

WyndalExporter::WyndalExporter(zpi::ZPIExporterModule& module, zpi::AviOutputs& outputs, DvEncode encode)
    : ZPIExporter(module), writer_(outputs), encode_(encode != nullptr ? encode : &SoftCodecEncodeDV) {}

WyndalExporter::~WyndalExporter() {
    writer_.Close();
}

zpi::ZPIExporter* WyndalExporter::Make(zpi::ZPIExporterModule& module) {
    return new (std::nothrow) WyndalExporter(module);
}

int32_t WyndalExporter::CheckOutput(const zpi::ZPIOutputDesc& desc) {
    if (desc.frameCount <= 0) return zpi::kZpiMissing;
    const bool widthFits = desc.width == 720 || desc.width == 856 || desc.width == 1024;
    if (!widthFits || (desc.height != 480 && desc.height != 576))
        return Module().Fail(zpi::kZpiUnsupported, kTextFrameSize, desc.width, desc.height);
    const bool ntsc = desc.timeScale == 30000 && desc.frameDuration == 1001;
    const bool pal = desc.timeScale == 25 && desc.frameDuration == 1;
    if (!ntsc && !pal) return Module().Fail(zpi::kZpiUnsupported, kTextFrameRate);
    return zpi::kZpiOk;
}

win32::Hwnd WyndalExporter::CreateSettingsPage(win32::Hwnd parent) {
    auto* page = new (std::nothrow) SoftDvSettingsPage(*this);
    return zpi::SettingsPage::Open(page, Module().Instance(), parent, win32::MakeIntResourceA(kPageTemplate));
}

int32_t WyndalExporter::Abandon(int32_t code, uint32_t text) {
    writer_.Close();
    return Module().Fail(code, text, fileName_);
}

bool WyndalExporter::AskBeforeWriting(int64_t estimate, bool referenceNeeded) {
    const std::string folder = FolderOf(fileName_);
    uint64_t available = 0;
    // A volume that does not tell its free space is not asked about.
    if (win32::GetDiskFreeSpaceExA(folder.empty() ? nullptr : folder.c_str(), &available, nullptr, nullptr) &&
        available < uint64_t(estimate) &&
        !Module().Ask(kTextDiskSpace, folder.c_str(), int(uint64_t(estimate) / kMiB), int(available / kMiB)))
        return false;
    return !referenceNeeded || Module().Ask(kTextReferenceAvi);
}

int32_t WyndalExporter::WriteOutput(const zpi::ZPIExportRequest& request) {
    if (writer_.IsOpen()) return Module().Fail(zpi::kZpiCannotCreate, kTextCannotCreate, fileName_);
    const zpi::ZPIOutputDesc& desc = Output();
    const auto frames = uint32_t(desc.frameCount);
    zpi::AviVideoInfo video;
    video.width = uint32_t(desc.width);
    video.height = uint32_t(desc.height);
    video.compression = kCodecKxwq;
    video.timeScale = uint32_t(desc.timeScale);
    video.frameDuration = uint32_t(desc.frameDuration);
    video.frames = frames;
    video.frameSize = desc.height == 480 ? kNtscFrameBytes : kPalFrameBytes;
    const bool withAudio = desc.audio.channels != 0;
    zpi::AviAudioInfo audio;
    if (withAudio) {
        audio.bitsPerSample = uint32_t(desc.audio.bitsPerSample);
        audio.channels = uint32_t(desc.audio.channels);
        audio.sampleRate = uint32_t(desc.audio.sampleRate);
        audio.blockAlign = uint32_t(desc.audio.blockAlign);
        audio.chunkBytes = audio.blockAlign * audio.sampleRate;
    }
    bool referenceNeeded = false;
    const int64_t estimate =
        zpi::AviWriter::EstimateSize(&video, withAudio ? &audio : nullptr, &referenceNeeded);
    if (!AskBeforeWriting(estimate, referenceNeeded)) return zpi::kZpiCannotCreate;

    // The host writes YUY2 rows top-down into the frame buffer.
    const int32_t stride = (2 * desc.width + 3) & ~3;
    try {
        pixels_.assign(size_t(stride) * size_t(desc.height), 0);
    } catch (const std::bad_alloc&) {
        return Abandon(zpi::kZpiNoMemory, kTextNoMemory);
    }
    frame_ = zpi::ZPIFrameRecord{};
    frame_.pixelFormat = zpi::kZpiPixelYuy2;
    frame_.width = desc.width;
    frame_.height = desc.height;
    frame_.stride = stride;
    frame_.bitsPerPixel = 16;
    frame_.topRow = pixels_.data();
    frame_.frame = 0;
    if (!writer_.Open(fileName_, true) || !writer_.Begin(&video, withAudio ? &audio : nullptr))
        return Abandon(zpi::kZpiCannotCreate, kTextCannotCreate);

    // Audio blocks of 30 frames' worth of sample frames, sized by the block alignment the writer
    // writes (the description's, or channels × bits / 8 where it gives none). A block ends where the
    // sound of its last frame ends, counted from the start of the timeline, so that the fraction of a
    // sample frame one block leaves (44,144.1 at 44.1 kHz NTSC) is carried into the next and the sound
    // stays as long as the pictures; the last block holds only what is left of the timeline's sound.
    const auto samplesBefore = [&](uint64_t frame) -> uint64_t {
        return uint64_t(static_cast<unsigned __int128>(audio.sampleRate) * video.frameDuration * frame /
                        video.timeScale);
    };
    // The buffer takes the largest block: a whole block's share rounded up.
    uint64_t blockCapacity = 0;
    if (withAudio) {
        const auto share =
            static_cast<unsigned __int128>(audio.sampleRate) * video.frameDuration * kAudioBlockFrames;
        blockCapacity = uint64_t((share + video.timeScale - 1) / video.timeScale);
    }
    const uint64_t blockBytes = blockCapacity * audio.blockAlign;
    try {
        if (blockCapacity > INT32_MAX || blockBytes > UINT32_MAX) throw std::bad_alloc();
        dvFrame_.assign(video.frameSize, 0);
        samples_.assign(size_t(blockBytes), 0);
    } catch (const std::bad_alloc&) {
        return Abandon(zpi::kZpiNoMemory, kTextNoMemory);
    }
    audio_ = zpi::ZPIAudioRecord{};
    if (withAudio) {
        audio_.audio = desc.audio;
        audio_.audio.word1 = 1;
        audio_.sampleFrames = int32_t(samplesBefore(std::min<uint64_t>(kAudioBlockFrames, frames)));
        audio_.buffer = samples_.data();
        audio_.firstSampleFrame = 0;
    }
    encoderHeader_ = gdi::BitmapInfoHeader{};
    encoderHeader_.size = kEncoderHeaderSize;
    encoderHeader_.width = desc.width;
    encoderHeader_.height = desc.height;
    encoderHeader_.planes = 1;
    encoderHeader_.bitCount = 16;
    encoderHeader_.compression = sathrel::kCompressionYuy2;

    for (uint32_t n = 0; n < frames; ++n) {
        if (withAudio && n % kAudioBlockFrames == 0) {
            const uint64_t blockEnd =
                samplesBefore(std::min<uint64_t>(uint64_t(n) + kAudioBlockFrames, frames));
            const uint64_t count = blockEnd - std::min(blockEnd, uint64_t(audio_.firstSampleFrame));
            if (count > 0) {
                audio_.sampleFrames = int32_t(count);
                if (request.audio(request.hostValue, &audio_) != 0)
                    return Abandon(zpi::kZpiCancelled, kTextCancelled);
                if (!writer_.WriteAudio(samples_.data(), uint32_t(audio_.firstSampleFrame), uint32_t(count)))
                    return Abandon(zpi::kZpiFailed, kTextWritingFailed);
                audio_.firstSampleFrame += int64_t(count);
            }
        }
        frame_.frame = int32_t(n);
        if (request.video(request.hostValue, &frame_) != 0)
            return Abandon(zpi::kZpiCancelled, kTextCancelled);
        // A frame the encoder could not make is not written as if it had been.
        if (encode_(&encoderHeader_, pixels_.data(), dvFrame_.data()) < 0 ||
            !writer_.WriteVideo(dvFrame_.data(), n))
            return Abandon(zpi::kZpiFailed, kTextWritingFailed);
        frame_.frame = int32_t(n + 1);
    }
    // The index and header go last: a file that could not be finished is no success.
    if (!writer_.Close()) return Module().Fail(zpi::kZpiFailed, kTextWritingFailed, fileName_);
    return zpi::kZpiOk;
}

} // namespace wyndal
