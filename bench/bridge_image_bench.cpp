// Speed of the bridge image builder: writeImage of a 111 MB VIDEO_TS volume into the image file target
// against genisoimage making a UDF + Joliet image of the same folder, and layoutImage of a tree of
// 10,000 files in 100 folders and of one folder of same-stem names. Anchor: genisoimage -dvd-video -udf
// writes 111 MB in about 0.24 s.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchDrive.h"
#include "bench/BenchSmoke.h"
#include "dvd/files/FileSpec.h"
#include "dvd/image/targets/RealTimeTarget.h"
#include "dvd/image/udf/UDFBuilder.h"
#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/image/ImageInfoEditors.h"
#include "dvd/schemas/image/ImageOptions.h"
#include "dvd/schemas/image/ImageSchemas.h"
#include "dvd/schemas/image/ImageSink.h"
#include "dvd/tree/AVTree.h"

namespace {

constexpr int32_t kBridgeBenchRing = 2621440;
const char kBenchDate[] = "2021102814300000+04";

BenchDrive& BridgeDrive() {
    static BenchDrive drive("bridge_image_bench");
    return drive;
}

// The VIDEO_TS files of the volume: name and size in bytes (111 MB in all).
const std::vector<std::pair<std::string, uint64_t>>& VideoFiles() {
    static const std::vector<std::pair<std::string, uint64_t>> files = {
        {"VIDEO_TS.IFO", 12288},           {"VIDEO_TS.VOB", 1048576}, {"VIDEO_TS.BUP", 12288},
        {"VTS_01_0.IFO", 30720},           {"VTS_01_0.VOB", 2097152}, {"VTS_01_1.VOB", 100663296},
        {"VTS_01_2.VOB", 12582912 - 4096}, {"VTS_01_0.BUP", 30720},
    };
    return files;
}

// The source folder on B: (made once), with B: this drive's.
bool MakeSources() {
    static const bool made = [] {
        if (!BridgeDrive().mapped()) return false;
        const std::filesystem::path folder =
            std::filesystem::path(BridgeDrive().hostFolder()) / "dvd" / "VIDEO_TS";
        std::filesystem::create_directories(folder);
        std::vector<char> bytes(1 << 20);
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 + i / 2048);
        for (const auto& [name, size] : VideoFiles()) {
            std::ofstream out(folder / name, std::ios::binary);
            for (uint64_t left = size; left > 0;) {
                const uint64_t piece = std::min<uint64_t>(left, bytes.size());
                out.write(bytes.data(), std::streamsize(piece));
                left -= piece;
            }
        }
        return true;
    }();
    // B: is this benchmark's again (another benchmark of the program may have taken it since).
    return made && BridgeDrive().Use();
}

// An image script with its options and a directory tree of its own document.
struct BenchVolume {
    NodePtr scriptNode{new AVTree(InternName("ImageScript"))};
    NodePtr treeNode{new AVTree(InternName("DirEntry"))};
    Image::ImageScript script;
    Image::DirEntry top;

    BenchVolume() {
        Image::ImageScript::RegisterPrototypes();
        Image::RegisterDirEntryPrototypes();
        script = Image::ImageScript(
            EditorLocator{scriptNode->AsMultiNode(), scriptNode->AsMultiNode(), AVUndoAccessor(), nullptr});
        Image::ImageOptions options;
        script.GetOptions(options);
        options.SetProjectType(static_cast<eProjectType>(0));
        options.SetBuildJoliet(true);
        options.SetBuildUdf(true);
        options.SetVolumeId(u"BENCH");
        top = Image::DirEntry(
            EditorLocator{treeNode->AsMultiNode(), treeNode->AsMultiNode(), AVUndoAccessor(), nullptr});
        top.SetName("BENCH");
        top.SetNamew(u"BENCH");
        top.SetIsDirectory(true);
        top.SetRecordingDate(kBenchDate);
    }
    Image::DirEntry Add(Image::DirEntry& folder, const std::string& name, bool directory, uint64_t size,
                        const std::string& path) {
        Image::DirEntry entry = folder.GetEntries().AppendNew();
        entry.SetName(name);
        entry.SetNamew(std::u16string(name.begin(), name.end()));
        entry.SetIsDirectory(directory);
        entry.SetRawSize(size);
        entry.SetPathname(path);
        entry.SetRecordingDate(kBenchDate);
        return entry;
    }
};

void NoPause(uint32_t) {}

void BM_BridgeWriteImage(benchmark::State& state) {
    if (!MakeSources()) {
        state.SkipWithError("cannot map the drive");
        return;
    }
    SetImageLayoutPauseForTesting(NoPause);
    BenchVolume volume;
    Image::DirEntry video = volume.Add(volume.top, "VIDEO_TS", true, 0, "");
    volume.Add(volume.top, "AUDIO_TS", true, 0, "");
    for (const auto& [name, size] : VideoFiles())
        volume.Add(video, name, false, size, "B:\\dvd\\VIDEO_TS\\" + name);
    UDFBuilder builder;
    if (builder.layoutImage(volume.top, volume.script) != 0) {
        state.SkipWithError("layout failed");
        return;
    }
    Image::ImageInfo info;
    volume.script.GetInfo(info);
    const int64_t total = int64_t(info.GetTransferByteCount());
    for (auto _ : state) {
        // A new image each time, as genisoimage writes its own: the last one's cached blocks
        // rewritten in place would not be what either makes.
        state.PauseTiming();
        std::filesystem::remove(BridgeDrive().hostFolder() + "/bridge.iso");
        state.ResumeTiming();
        FileSpec path("B:\\bridge.iso");
        FileTarget target(Image::ImageSink(), path, 0, nullptr, kBridgeBenchRing);
        target.BeginImage(total, 0, 2048);
        target.Preroll(0, 0);
        builder.writeImage(volume.top, target.GetStream());
        target.EndImage();
    }
    state.SetBytesProcessed(state.iterations() * total);
    SetImageLayoutPauseForTesting(nullptr);
}
BENCHMARK(BM_BridgeWriteImage)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: genisoimage writes a UDF + Joliet image of the same folder.
void BM_GenisoimageReference(benchmark::State& state) {
    if (!MakeSources()) {
        state.SkipWithError("cannot map the drive");
        return;
    }
    const std::string host = BridgeDrive().hostFolder();
    const std::string command =
        "genisoimage -quiet -udf -J -o '" + host + "/reference.iso' '" + host + "/dvd' >/dev/null 2>&1";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("genisoimage failed");
    state.SetBytesProcessed(state.iterations() * int64_t(111) * 1000 * 1000);
}
BENCHMARK(BM_GenisoimageReference)->Unit(benchmark::kMillisecond)->UseRealTime();

// layoutImage of 10,000 files in 100 folders (the tree is made afresh, untimed, for each run).
void BM_BridgeLayoutImage(benchmark::State& state) {
    SetImageLayoutPauseForTesting(NoPause);
    for (auto _ : state) {
        state.PauseTiming();
        BenchVolume volume;
        for (int f = 0; f < 100; ++f) {
            Image::DirEntry folder = volume.Add(volume.top, "Folder " + std::to_string(f), true, 0, "");
            for (int i = 0; i < 100; ++i)
                volume.Add(folder, "A rather long file name " + std::to_string(i) + ".data", false, 10000 + i,
                           "");
        }
        UDFBuilder builder;
        state.ResumeTiming();
        benchmark::DoNotOptimize(builder.layoutImage(volume.top, volume.script));
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    SetImageLayoutPauseForTesting(nullptr);
}
BENCHMARK(BM_BridgeLayoutImage)->Unit(benchmark::kMillisecond);

// layoutImage of one folder of n files whose 8.3 names share their stem ("Holiday picture 1.jpg" and
// on: HOLIDAY_.JPG, HOLIDA~1.JPG, ...), at n and 10 n: the time per name should not grow with the
// folder (the suffix search must not start again at ~1 for every name, and the folder is put in
// name order in one pass, not a move at a time).
void BM_BridgeLayoutSameStem(benchmark::State& state) {
    SetImageLayoutPauseForTesting(NoPause);
    const int64_t files = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        BenchVolume volume;
        Image::DirEntry folder = volume.Add(volume.top, "Pictures", true, 0, "");
        for (int64_t i = 0; i < files; ++i)
            volume.Add(folder, "Holiday picture " + std::to_string(i) + ".jpg", false, 1000, "");
        UDFBuilder builder;
        state.ResumeTiming();
        benchmark::DoNotOptimize(builder.layoutImage(volume.top, volume.script));
    }
    state.SetItemsProcessed(state.iterations() * files);
    SetImageLayoutPauseForTesting(nullptr);
}
BENCHMARK(BM_BridgeLayoutSameStem)->Arg(2000)->Apply(BenchLargerArgs<20000>)->Unit(benchmark::kMillisecond);

} // namespace
