// The AvSource filter delivering 250 PAL DV frames (made by ffmpeg) from a data reader through the
// graph stand-in's AVI Mux into the File Writer, as the player's device graph plays them out; beside
// ffmpeg copying the same DV stream into an AVI file in the same run (its times include starting the
// program, so they are upper bounds of the copy itself).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/StreamRest.h"
#include "bench/BenchHostFolder.h"
#include "bench/BenchPaths.h"
#include "media/dshow/shared/FilterInterfaces.h"
#include "outside/com/Server.h"
#include "outside/dshow/AviWriting.h"
#include "outside/dshow/Graph.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Process.h"
#include "outside/win32/files/Drives.h"

namespace {

namespace fs = std::filesystem;
using dshow::Ref;

constexpr int kFrames = 250;
constexpr size_t kPalFrame = 144000;

const fs::path& Folder() {
    static const BenchHostFolder folder("avsource_avi_bench", 'B');
    return folder.path();
}

// The raw DV file ffmpeg makes once per run; empty when it cannot.
const std::vector<uint8_t>& DvBytes() {
    static const std::vector<uint8_t> bytes = [] {
        const fs::path file = Folder() / "bench.dv";
        const std::string command =
            "ffmpeg -nostdin -v error -y -threads 1 -f lavfi -i testsrc=size=720x576:rate=25 "
            "-frames:v 250 -pix_fmt yuv420p -f dv '" +
            file.string() + "'";
        if (std::system(command.c_str()) != 0) return std::vector<uint8_t>();
        std::ifstream in(file, std::ios::binary);
        return std::vector<uint8_t>(streamrest::ReadRest(in));
    }();
    return bytes;
}

class Reader final : public media::dshow::IAvSourceDataReader {
public:
    explicit Reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    int32_t Start() override { return 0; }
    int32_t Stop() override { return 0; }
    int32_t FillSample(dshow::MediaSample* sample) override {
        if (next_ == kFrames) return int32_t(0x80040209);
        uint8_t* data = nullptr;
        sample->GetPointer(&data);
        std::memcpy(data, bytes_.data() + size_t(next_++) * kPalFrame, kPalFrame);
        return sample->SetActualDataLength(int32_t(kPalFrame));
    }
    int32_t Unused() override { return -1; }

private:
    const std::vector<uint8_t>& bytes_;
    int next_ = 0;
};

template <typename T> Ref<T> Make(const com::GUID& clsid, const com::GUID& iid) {
    Ref<T> made;
    com::CoCreateInstance(clsid, nullptr, com::kClsctxInprocServer, iid, made.OutVoid());
    return made;
}

void BM_AvSourceThroughAviMux250PalFrames(benchmark::State& state) {
    if (DvBytes().size() != kFrames * kPalFrame) {
        state.SkipWithError("ffmpeg could not make the file");
        return;
    }
    com::CoInitialize(nullptr);
    win32::HMODULE module =
        win32::LoadLibraryA(win32::HostPathToDriveC(BenchPath("AVSOURCE_BENCH_WENDREL")).c_str());
    auto getClassObject =
        reinterpret_cast<com::DllGetClassObjectFunction>(win32::GetProcAddress(module, "DllGetClassObject"));
    if (getClassObject == nullptr) {
        state.SkipWithError("the AvSource library could not be loaded");
        return;
    }
    for (auto _ : state) {
        Ref<com::IClassFactory> factory;
        getClassObject(media::dshow::kClsidAvSource, com::kIidIClassFactory, factory.OutVoid());
        Ref<media::dshow::IAvSource> source;
        factory->CreateInstance(nullptr, media::dshow::kIidIAvSource, source.OutVoid());
        dshow::MediaType type;
        type.majorType = dshow::kMediaTypeVideo;
        type.subtype = dshow::kSubtypeDvsd;
        source->SetFormat(&type, int32_t(kPalFrame));
        Reader reader(DvBytes());
        source->SetDataReader(&reader);
        Ref<dshow::IBaseFilter> sourceFilter;
        source->QueryInterface(dshow::kIidIBaseFilter, sourceFilter.OutVoid());
        auto graph = Make<dshow::IGraphBuilder>(dshow::kClsidFilterGraph, dshow::kIidIGraphBuilder);
        auto mux = Make<dshow::IBaseFilter>(dshow::kClsidAviMux, dshow::kIidIBaseFilter);
        auto writer = Make<dshow::IBaseFilter>(dshow::kClsidFileWriter, dshow::kIidIBaseFilter);
        Ref<dshow::IFileSinkFilter2> sink;
        writer->QueryInterface(dshow::kIidIFileSinkFilter2, sink.OutVoid());
        sink->SetFileName(u"B:\\played.avi", nullptr);
        sink->SetMode(dshow::kFileOverwrite);
        graph->AddFilter(sourceFilter.Get(), u"AvSource");
        graph->AddFilter(mux.Get(), u"AVI Mux");
        graph->AddFilter(writer.Get(), u"File Writer");
        Ref<dshow::IPin> out, in, muxOut, writerIn;
        sourceFilter->FindPin(u"Output", out.Out());
        mux->FindPin(u"Input 01", in.Out());
        mux->FindPin(u"AVI Out", muxOut.Out());
        writer->FindPin(u"in", writerIn.Out());
        if (graph->ConnectDirect(out.Get(), in.Get(), nullptr) != 0 ||
            graph->ConnectDirect(muxOut.Get(), writerIn.Get(), nullptr) != 0) {
            state.SkipWithError("the graph could not be connected");
            break;
        }
        Ref<dshow::IMediaControl> control;
        Ref<dshow::IMediaEvent> events;
        dshow::QueryRef(graph.Get(), dshow::kIidIMediaControl, control);
        dshow::QueryRef(graph.Get(), dshow::kIidIMediaEvent, events);
        control->Run();
        int32_t code = 0;
        events->WaitForCompletion(-1, &code);
        control->Stop();
        for (dshow::IBaseFilter* filter : {sourceFilter.Get(), mux.Get(), writer.Get()})
            graph->RemoveFilter(filter);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
    win32::FreeLibrary(module);
    com::CoUninitialize();
}
BENCHMARK(BM_AvSourceThroughAviMux250PalFrames)->Unit(benchmark::kMillisecond);

void BM_FfmpegCopy250PalFramesToAvi(benchmark::State& state) {
    if (DvBytes().empty()) {
        state.SkipWithError("ffmpeg could not make the file");
        return;
    }
    const std::string command = "ffmpeg -nostdin -v error -y -threads 1 -f dv -i '" +
                                (Folder() / "bench.dv").string() + "' -c copy '" +
                                (Folder() / "copied.avi").string() + "'";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("ffmpeg failed");
            break;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(BM_FfmpegCopy250PalFramesToAvi)->Unit(benchmark::kMillisecond);

} // namespace
