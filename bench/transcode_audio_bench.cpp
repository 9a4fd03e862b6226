// The audio re-encode's encoder chains over 10 minutes of 48 kHz 16-bit stereo (decoding left out):
// the chain BuildAudioEncodeChain makes for a WAV target (header, pass-through, ending) and for an
// MPEG audio target at 224 kbit/s, each pulling the PCM from a ring and writing its file on drive B:,
// beside sox copying the same WAV file and ffmpeg's mp2 encoder at the same rate.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchLayerTwo.h"
#include "bench/BenchPaths.h"
#include "bench/BenchShell.h"
#include "bench/BenchSmoke.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/SupportFiles.h"
#include "dvd/model/EditorPrototypes.h"
#include "dvd/platform/base/streams/RingStream.h"
#include "dvd/platform/io/FileStreams.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/session/engine/TranscodeUtilities.h"
#include "dvd/transcode/pipes/Filters.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/formats/TreeText.h"
#include "dvd/tree/undo/AVUndoAccessor.h"

namespace {

// Ten minutes; two seconds in the smoke run (bench/BenchSmoke.h).
const uint64_t kTranscodeBenchFrames = 48000ull * BenchSmokeOr(600ull, 2ull);

// A tone on each channel.
const std::vector<uint8_t>& TranscodeBenchInput() {
    static const std::vector<uint8_t> bytes = benchlayertwo::StereoTones(kTranscodeBenchFrames, 0.0);
    return bytes;
}

// B: with the host program, the encoder's tables and the input as a WAV file.
benchlayertwo::EncoderBenchDrive& AudioSetup() {
    static benchlayertwo::EncoderBenchDrive setup = [] {
        RegisterProjectEditorPrototypes();
        return benchlayertwo::EncoderBenchDrive("transcode_audio_bench", BenchPath("LAYER_TWO_TABLES_DIR"),
                                                TranscodeBenchInput());
    }();
    // B: is this benchmark's drive again: another benchmark of the program may have taken it since. The
    // program's folder (B:\app) is then looked up anew: the folder kept of it was found on the drive
    // of whichever benchmark asked first.
    (void)setup.drive.Use();
    ReleaseAppSpec();
    return setup;
}

// One run of the chain of the target format ("AudioFormat" 0 with "PCMFormat" 1: WAV; 2: MPEG audio)
// over the whole input into B:\out with the extension the chain gives it.
void RunEncodeChain(benchmark::State& state, uint32_t audioFormat) {
    AudioSetup();
    const std::vector<uint8_t>& pcm = TranscodeBenchInput();
    for (auto _ : state) {
        // The target as a project stores it: 48 kHz 16-bit stereo, WAV or 224 kbit/s MPEG audio.
        std::istringstream text("AudioEncodeParams = { AudioFormat = " + std::to_string(audioFormat) +
                                "; PCMFormat = 1; AudioSamplingRate = 48000; AudioBitsPerChannel = 16; "
                                "AudioChannels = 2; AudioBitRate = 224000 }");
        NodePtr params(ParseAVTreeText(text));
        if (!params) return state.SkipWithError("target");
        Stream::AudioEncParamsEditor target(
            EditorLocator{params->AsMultiNode(), params->AsMultiNode(), AVUndoAccessor(), nullptr});
        target.BindSchema(8);

        TesmarPipes::FilterNetSync net;
        FileSpec output("B:\\out");
        uint32_t importClass = 0;
        auto [input, encoded] = TranscodeUtilities::BuildAudioEncodeChain(net, output, importClass, target);
        ring_rt_stream ring(int32_t(pcm.size()));
        uint32_t written = 0;
        if (input == nullptr || ring.Write(pcm.data(), uint32_t(pcm.size()), &written) != 0) {
            state.SkipWithError("chain");
            return;
        }
        universal_file_rt_stream file(&output, kFileStreamWrite);
        input->stream = &ring;
        encoded->stream = &file;
        const bool wav = importClass == TranscodeUtilities::kWAVClass;
        bool failed =
            wav && TranscodeUtilities::WriteWavHeader(file, 2, 48000, 16, kTranscodeBenchFrames) != 0;
        net.StartAll();
        net.Process(OpenTickler(), TesmarPipes::kProcessAll);
        net.StopAll();
        if (wav)
            failed |= TranscodeUtilities::FinishWavData(file, 0, 2, 48000, 16, kTranscodeBenchFrames) != 0;
        failed |= file.Flush() != 0;
        encoded->stream = nullptr;
        input->stream = nullptr;
        benchmark::DoNotOptimize(file.GetWritePos());
        if (failed) state.SkipWithError("write");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pcm.size()));
}

void BM_ChainToWav(benchmark::State& state) {
    RunEncodeChain(state, 0);
}
BENCHMARK(BM_ChainToWav)->Unit(benchmark::kMillisecond);

void BM_ChainToMpegAudio(benchmark::State& state) {
    RunEncodeChain(state, 2);
}
BENCHMARK(BM_ChainToMpegAudio)->Unit(benchmark::kMillisecond);

void BM_SoxToWav(benchmark::State& state) {
    const std::string& wav = AudioSetup().wav;
    RunShellTimed(state, "sox '" + wav + "' '" + wav + ".sox.wav'", int(kTranscodeBenchFrames));
}
BENCHMARK(BM_SoxToWav)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FfmpegToMp2(benchmark::State& state) {
    const std::string& wav = AudioSetup().wav;
    RunShellTimed(state,
                  "ffmpeg -nostdin -v error -y -i '" + wav + "' -threads 1 -c:a mp2 -b:a 224k '" + wav +
                      ".ff.mp2'",
                  int(kTranscodeBenchFrames));
}
BENCHMARK(BM_FfmpegToMp2)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
