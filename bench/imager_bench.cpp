// Speed of the whole imager (prepare, build, finish) turning a DVD-Video folder of about 250 MB into a
// bridge image file, beside genisoimage -dvd-video -udf making its image of the same folder. The folder
// is authored once by the engine's own example from a 300 s NTSC program stream that ffmpeg makes (6 s
// in the smoke run, bench/BenchSmoke.h).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/BenchDrive.h"
#include "bench/BenchPaths.h"
#include "bench/BenchSmoke.h"
#include "dvd/files/FileRef.h"
#include "dvd/files/FileSpec.h"
#include "dvd/image/Imager.h"
#include "dvd/platform/io/Status.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/image/ImageOptions.h"
#include "dvd/schemas/image/ImageSchemas.h"
#include "dvd/schemas/image/ImageSink.h"
#include "dvd/tree/AVTree.h"

namespace {

BenchDrive& ImagerDrive() {
    static BenchDrive drive("imager_bench");
    return drive;
}

// The authored volume folder (holding VIDEO_TS and AUDIO_TS) below B:\disc, made once; empty when the
// stream or the authoring failed.
std::string AuthoredVolume() {
    static const std::string volume = []() -> std::string {
        if (!ImagerDrive().mapped()) return {};
        const std::string host = ImagerDrive().hostFolder();
        const std::string stream = host + "/source.mpg";
        const std::string make =
            "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=720x480:rate=30000/1001 "
            "-f lavfi -i sine=frequency=440:sample_rate=48000 -t " +
            std::to_string(BenchSmokeOr(300, 6)) +
            " -threads 1 -target ntsc-dvd "
            "-aspect 4:3 -slices 1 -b:v 8000k -minrate 8000k -maxrate 8000k -bufsize 1835k '" +
            stream + "'";
        if (std::system(make.c_str()) != 0) return {};
        const std::string author = std::string("'") + BenchPath("IMAGER_BENCH_AUTHOR") + "' '" + stream +
                                   "' '" + host + "/disc' >/dev/null 2>&1";
        if (std::system(author.c_str()) != 0) return {};
        std::filesystem::remove(stream);
        // The example's own image is not needed: only its folder is the source here.
        std::filesystem::remove(host + "/disc/DVDVolume.iso");
        if (!std::filesystem::is_directory(host + "/disc/DVDVolume/VIDEO_TS")) return {};
        return "disc/DVDVolume";
    }();
    // B: is this benchmark's drive again: another benchmark of the program may have taken it since.
    return ImagerDrive().Use() ? volume : std::string();
}

// An image script of its own: the volume folder as the only source, a file sink, Joliet on.
class BenchScript {
public:
    BenchScript(const std::string& source, const std::string& image) {
        RegisterImageEditorPrototypes();
        Image::ImageScriptEditorBase::kSchema.BindSchema(root_->AsMultiNode(), 0);
        Image::ImageSource sources;
        Script().GetSource(sources);
        Image::ImageFolders folders;
        sources.GetFolders(folders);
        folders.Append().SetFileRef(FileSpec(source), FileSpec());
        Image::ImageOptions options;
        Script().GetOptions(options);
        options.SetBuildJoliet(true);
        Image::ImageSink sink;
        Script().GetSink(sink);
        sink.SetPathName(image);
    }
    Image::ImageScript Script() const {
        return Image::ImageScript(
            EditorLocator{root_->AsMultiNode(), root_->AsMultiNode(), AVUndoAccessor(), nullptr});
    }

private:
    NodePtr root_{new AVTree(InternName("ImageScript"))};
};

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_ImagerVideoTs(benchmark::State& state) {
    const std::string volume = AuthoredVolume();
    if (volume.empty()) return state.SkipWithError("cannot make the DVD-Video folder");
    std::string windowsVolume = "B:\\" + volume;
    for (char& c : windowsVolume)
        if (c == '/') c = '\\';
    double prepare = 0;
    double write = 0;
    uint64_t bytes = 0;
    for (auto _ : state) {
        // Each run writes a new image, as genisoimage does (it truncates its output): rewriting the
        // last run's cached image in place would measure neither.
        state.PauseTiming();
        std::filesystem::remove(ImagerDrive().hostFolder() + "/out.iso");
        state.ResumeTiming();
        BenchScript script(windowsVolume, "B:\\out.iso");
        TesmarStatus status;
        Image::image imager(script.Script(), &status);
        auto start = std::chrono::steady_clock::now();
        imager.Prepare();
        prepare += MillisecondsSince(start);
        start = std::chrono::steady_clock::now();
        imager.Build();
        imager.Finish();
        imager.set_exclusive_access(false);
        write += MillisecondsSince(start);
        bytes = std::filesystem::file_size(ImagerDrive().hostFolder() + "/out.iso");
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["prepare_ms"] = prepare / runs;
    state.counters["build_and_write_ms"] = write / runs;
    state.counters["image_MB"] = static_cast<double>(bytes) / 1e6;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ImagerVideoTs)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: genisoimage makes its DVD-Video image (ISO 9660 and UDF) of the same folder.
void BM_GenisoimageDvdVideoReference(benchmark::State& state) {
    const std::string volume = AuthoredVolume();
    if (volume.empty()) return state.SkipWithError("cannot make the DVD-Video folder");
    const std::string host = ImagerDrive().hostFolder();
    const std::string command =
        "genisoimage -quiet -dvd-video -udf -o '" + host + "/reference.iso' '" + host + "/" + volume + "'";
    uint64_t bytes = 0;
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) return state.SkipWithError("genisoimage failed");
        bytes = std::filesystem::file_size(host + "/reference.iso");
    }
    state.counters["image_MB"] = static_cast<double>(bytes) / 1e6;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_GenisoimageDvdVideoReference)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
