// VIDEO_TS writing speed: the VIDEO_TS writer over a multiplexed 116 MB title (120 s of 7.2 Mbit/s video and
// 192 kbit/s AC-3 in one-second VOBUs), its payload read from memory, written to a folder on a mapped drive;
// bytes of the written VOB per second and the time against a memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSmoke.h"
#include "bench/MemcpyRatio.h"
#include "dvd/build/MuxDriver.h"
#include "dvd/build/PackList.h"
#include "dvd/build/VideoTSWriter.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/build/WriterStream.h"
#include "dvd/build/tests/PlannerTestVOB.h"
#include "dvd/files/api/fsapi/WinFileSystems.h"
#include "dvd/operations/compilation/StreamKinds.h"
#include "dvd/operations/compilation/StreamSourceReader.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/planning/AUList.h"
#include "outside/win32/files/Drives.h"

namespace {

// 20 s in the smoke run (bench/BenchSmoke.h).
const int kWriteSeconds = BenchSmokeOr(120, 20);
constexpr int kWriteFramesPerSecond = 25;
constexpr uint32_t kWriteIFrame = 60000;
constexpr uint32_t kWriteOtherFrame = 35000;
constexpr uint32_t kWriteAC3Frame = 768;
constexpr int64_t kWriteAC3Ticks = 864000;

// Reads a stream's payload from a buffer the bench keeps (no copy per reader).
class WriteBenchReader : public StreamSourceReader {
public:
    explicit WriteBenchReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    int32_t ReadPayload(uint8_t* buffer, uint32_t length) override {
        for (uint32_t i = 0; i < length; ++i, ++position_)
            buffer[i] = position_ < bytes_.size() ? bytes_[position_] : uint8_t{0};
        return 0;
    }
    int32_t FillHighlight(uint8_t*, int64_t) override { return 0; }
    LPCMParameters GetLPCMParameters() override { return {}; }
    std::string ReaderName() const override { return "bench payload"; }

private:
    const std::vector<uint8_t>& bytes_;
    std::size_t position_ = 0;
};

class WriteBenchOpener : public PackSourceOpener {
public:
    WriteBenchOpener(const std::vector<uint8_t>& video, const std::vector<uint8_t>& audio)
        : video_(video), audio_(audio) {}
    std::unique_ptr<StreamSourceReader> Open(const PackList& list, uint64_t) override {
        if (list.Key().kind == kStreamVideo) return std::make_unique<WriteBenchReader>(video_);
        if (list.Key().kind == kStreamAC3) return std::make_unique<WriteBenchReader>(audio_);
        return nullptr;
    }

private:
    const std::vector<uint8_t>& video_;
    const std::vector<uint8_t>& audio_;
};

// A title set whose titles are the multiplexed title, in a volume writing to B:\out; the video payload
// opens every GOP with a sequence header start code, as the data packer checks.
struct WriteBenchVolume {
    std::filesystem::path host;
    CVolumeNode volume;
    std::unique_ptr<plannertest::PlannerVOB> title;
    std::vector<uint8_t> video;
    std::vector<uint8_t> audio;

    WriteBenchVolume() {
        host = std::filesystem::temp_directory_path() / ("videots_write_bench-" + std::to_string(getpid()));
        std::filesystem::remove_all(host);
        std::filesystem::create_directories(host / "out" / "VIDEO_TS");
        win32::DriveConfig drive;
        drive.hostFolder = host.string();
        drive.label = "BENCH";
        win32::MapDrive('B', drive);
        InstallWindowsFileSystems();
        volume.SetBaseFolder("B:\\out");
        volume.SetVolumeName("");
        CVTSNode& set = volume.AppendTitleSet("bench");
        title = std::make_unique<plannertest::PlannerVOB>(set.Title().vobs, kWriteSeconds, 27000000);
        using plannertest::HandUnit;
        title->AddStream(kStreamNAV, 0, plannertest::EvenUnits(kWriteSeconds, kNavAccessUnitBytes, 27000000));
        std::vector<HandUnit> pictures;
        for (int i = 0; i < kWriteSeconds * kWriteFramesPerSecond; ++i) {
            const bool gop = i % kWriteFramesPerSecond == 0;
            const uint32_t size = gop ? kWriteIFrame : kWriteOtherFrame;
            if (gop) video.insert(video.end(), {0x00, 0x00, 0x01, 0xB3});
            video.resize(video.size() + (gop ? size - 4 : size), uint8_t(i));
            pictures.push_back(HandUnit{size, i * plannertest::kFrameTicks, i * plannertest::kFrameTicks,
                                        plannertest::kFrameTicks, false, 0, gop ? 1u : 2u, 3});
        }
        title->AddStream(kStreamVideo, 0, pictures);
        const int frames = static_cast<int>(int64_t{kWriteSeconds} * 27000000 / kWriteAC3Ticks) - 1;
        title->AddStream(kStreamAC3, 0, plannertest::EvenUnits(frames, kWriteAC3Frame, kWriteAC3Ticks));
        audio.assign(std::size_t(frames) * kWriteAC3Frame, 0x0B);
        MultiplexTitleSet(title->set, Tickler(), true);
        volume.Manager().Info().Layout(0, nullptr);
        set.Info().Layout(0, nullptr);
    }
    ~WriteBenchVolume() {
        title.reset();
        std::filesystem::remove_all(host);
    }
};

void BM_WriteVIDEOTS(benchmark::State& state) {
    WriteBenchVolume bench;
    const std::size_t bytes = std::size_t(bench.title->vob.PackCount()) * 2048;
    RunAgainstMemcpy(state, bytes, [&] {
        VideoTSWriter writer(bench.volume);
        writer.SetSourceOpeners([&] { return std::make_unique<WriteBenchOpener>(bench.video, bench.audio); });
        writer.Write(Tickler());
    });
}
BENCHMARK(BM_WriteVIDEOTS)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

} // namespace
