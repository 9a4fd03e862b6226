// The engine's MPEG still encoder.
#include "dvd/transcode/MPEGStillEncoder.h"

#include "dvd/files/FileSpec.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/streams/StreamErrors.h"
#include "dvd/transcode/M2VFrameEncoder.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Deletes the file when it exists.
void RemoveStillOutput(const FileSpec& output) {
    FileSpec file(output);
    // A failed removal is ignored, so that in EncodeFile's handler the original exception is the
    // one that reaches the caller.
    if (file.Exists()) (void)file.Remove();
}

// The engine's refusal of still settings.
constexpr int32_t kStillParametersRefused = -19909;

void ReportOrCancel(StreamEncodeProgressProc progress, void* userData, int64_t done) {
    // Without a callback there is no way to cancel, and the encode simply goes on.
    if (progress != nullptr && progress(done, 100, userData) != 0)
        ThrowDVDErrMsg(kErrUserCancel, " User canceled");
}

} // namespace

MPEGStillEncoder::~MPEGStillEncoder() = default;

void MPEGStillEncoder::SetVideoMode(int32_t mode) {
    videoMode = mode;
    // The height follows the width held at this moment, so width has to be set first. At width
    // 352, mode 2 gives 240 and mode 1 gives 288.
    const bool full = width == 480 || width == 704 || width == 720;
    if (mode == 2)
        height = full ? 480 : 240;
    else
        height = full ? 576 : 288;
}

void MPEGStillEncoder::ApplySettings(M2VFrameEncoder& encoder, const FileSpec& output) {
    int32_t ntsc = 0;
    if (videoMode == 1)
        ntsc = 0;
    else if (videoMode == 2)
        ntsc = 1;
    else
        ThrowStreamMessageWithContext(kStillParametersRefused, "incorrect video mode");
    int32_t wide = 0;
    if (aspect == 2)
        wide = 1;
    else if (aspect == 1 || aspect == 7 || aspect == 11)
        wide = 0;
    else
        ThrowStreamMessageWithContext(kStillParametersRefused, "incorrect aspect");
    if (format != 0 && format != 1)
        ThrowStreamMessageWithContext(kStillParametersRefused, "incorrect format");
    const int32_t mpeg2 = format;

    if (const int32_t result = encoder.SetQuality(quality); result != 0)
        ThrowDVDErrMsg(result, "incorrect quality");
    // A bitRate of 0 is passed through, and SetMode picks the default for the format.
    if (const int32_t result = encoder.SetMode(ntsc, mpeg2, width, height, wide, bitRate, progressive);
        result != 0)
        ThrowDVDErrMsg(result, encoder.errorText.get());
    if (const int32_t result = encoder.SetOutputFile(output.GetPath()); result != 0)
        ThrowDVDErrMsg(result, encoder.errorText.get());
}

void MPEGStillEncoder::EncodeFile(const FileSpec& output, WinPIPixmap* picture,
                                  StreamEncodeProgressProc progress, void* userData) {
    // The old file goes before the first progress report, so a cancel at 10 still leaves no file
    // at the path.
    RemoveStillOutput(output);
    // Constructing the encoder writes its default 720 x 480 mode into the shared settings but
    // leaves the quality of an earlier encode in force. ApplySettings must therefore set both
    // before EncodeFrame.
    M2VFrameEncoder encoder;
    try {
        ReportOrCancel(progress, userData, 10);
        ApplySettings(encoder, output);
        // Last chance to cancel: EncodeFrame takes no callback and runs to its end.
        ReportOrCancel(progress, userData, 30);
        if (const int32_t result = encoder.EncodeFrame(picture); result != 0)
            ThrowDVDErrMsg(result, " Error encoding still.");
    } catch (...) {
        // EncodeFrame has already deleted its file when it fails; the existence test makes this
        // second removal harmless. Cancels and refused settings come through here too.
        RemoveStillOutput(output);
        throw;
    }
    // The answer is ignored because the still is complete by now.
    if (progress != nullptr) (void)progress(100, 100, userData);
}

void MPEGStillEncoder::EncodeFile(const FileSpec& file, const StillEncodeSettings& settings,
                                  WinPIPixmap& picture) {
    // The height is copied as given, not derived through SetVideoMode, so video mode 2 with height
    // 576 is refused later by SetMode. bitRate is not taken from the settings and keeps the value
    // the object holds.
    videoMode = settings.videoMode;
    aspect = settings.aspect;
    format = settings.format;
    width = settings.width;
    height = settings.height;
    progressive = settings.progressive;
    quality = int8_t(settings.quality);
    EncodeFile(file, &picture, nullptr, nullptr);
}
