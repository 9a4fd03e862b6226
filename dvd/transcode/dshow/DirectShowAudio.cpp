// The graph decoder's audio extraction: the source's audio decoded through the wave sink into the
// caller's write callback. Platform failures leave as COM errors, as the decoder interface allows.
#include "dvd/transcode/dshow/DirectShowDecoder.h"
#include "dvd/transcode/dshow/WaveSink.h"

namespace {

// The file the audio comes from when the graph has no source yet: the separate audio file when one
// was opened with the video, else the video file.
const std::u16string& AudioSourcePath(const std::u16string& videoPath, const std::u16string& audioPath) {
    return audioPath.empty() ? videoPath : audioPath;
}

} // namespace

int32_t DirectShowDecoder::ExtractAudio(int32_t channels, int32_t sampleRate, int32_t bitsPerSample,
                                        AudioWriteCallback write, void* writeContext,
                                        ProgressCallback progress, void* progressContext) {
    ExtractAudioThroughGraph(graph_.Get(), AudioSourcePath(videoPath_, audioPath_), nullptr, channels,
                             sampleRate, bitsPerSample, true, 0.0, 0.0, write, writeContext, progress,
                             progressContext);
    return 0;
}

int32_t DirectShowDecoder::ExtractAudioRange(int32_t channels, int32_t sampleRate, int32_t bitsPerSample,
                                             double start, double end, AudioWriteCallback write,
                                             void* writeContext, ProgressCallback progress,
                                             void* progressContext) {
    ExtractAudioThroughGraph(graph_.Get(), AudioSourcePath(videoPath_, audioPath_), nullptr, channels,
                             sampleRate, bitsPerSample, false, start, end, write, writeContext, progress,
                             progressContext);
    return 0;
}
