// Speed of writing 256 MiB through the block-device stream into a simulated recorder (WRITE(10)
// request blocks of 128 KiB through the recording module's pass-through, the drive keeping the data in
// a sparse image file), alone and behind the real-time ring and its mover thread, against writing the
// same bytes to a file directly.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dvd/platform/devices/Device.h"
#include "dvd/platform/devices/DeviceStream.h"
#include "dvd/platform/devices/MtFujiRecorder.h"
#include "dvd/platform/devices/Transport.h"
#include "dvd/platform/io/ThreadedStreams.h"
#include "outside/com/Com.h"
#include "outside/qorvel/Simulator.h"
#include "outside/win32/files/Drives.h"
#include "recording/CdxInterfaces.h"
#include "recording/Frame.h"

namespace {

constexpr uint32_t kTotalBytes = 256u << 20;
constexpr uint32_t kPieceBytes = 128u << 10; // the simulated adapter's largest transfer
// The real-time set-up: ring and thresholds; the producer writes 64 KiB at a time.
constexpr int32_t kRingBytes = 2621440;
constexpr int32_t kRingThreshold = 262144;
constexpr uint32_t kProducerBytes = 64u << 10;

void NoPause(uint32_t) {}

// A temporary folder with the recorder's image and the direct file, a CD-ROM drive letter (without
// it no adapter is seen), the recording module's classes and one recorder at adapter 0, target 1.
class BenchRig {
public:
    static BenchRig& Get() {
        static BenchRig rig;
        return rig;
    }
    bool ready() const { return ready_; }
    const std::string& top() const { return top_; }
    const std::vector<uint8_t>& piece() const { return piece_; }
    mt_fuji_recorder& recorder() { return *recorder_; }

    ~BenchRig() {
        recorder_.reset();
        block_device::OstrelDeviceManager::Reset();
        qorvel::Reset();
        win32::ResetDrives();
        com::ResetForTesting();
        std::error_code ignored;
        if (!top_.empty()) std::filesystem::remove_all(top_, ignored);
    }

private:
    BenchRig() : piece_(kPieceBytes) {
        for (size_t i = 0; i < piece_.size(); ++i) piece_[i] = static_cast<uint8_t>(i * 131 + i / 509);
        std::string pattern = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
        pattern += "/device_stream_bench_XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (mkdtemp(name.data()) == nullptr) return;
        top_ = name.data();
        std::filesystem::create_directories(top_ + "/cdrom");

        com::ResetForTesting();
        recording::RegisterClasses();
        qorvel::Reset();
        win32::DriveConfig cdrom;
        cdrom.hostFolder = top_ + "/cdrom";
        cdrom.driveType = win32::kDriveCdrom;
        if (!win32::MapDrive('R', cdrom)) return;
        const int adapter = qorvel::AddAdapter();
        qorvel::RecorderConfig config;
        config.imagePath = top_ + "/recorder.img";
        qorvel::AddRecorder(adapter, 1, config);
        qorvel::SetDataOutLogLimit(0); // the command log keeps CDBs only
        mt_fuji_recorder::SetPauseFunction(&NoPause);

        block_device::device_address address;
        address.kind = block_device::kTransportOstrel;
        address.hostAdapter = int16_t(adapter);
        address.target = 1;
        try {
            block_device::device probe(address);
            recorder_ = std::make_unique<mt_fuji_recorder>(address, probe.GetInquiry());
            ready_ = recorder_->GetBlockLength() == 2048;
        } catch (...) {
            ready_ = false;
        }
    }

    std::string top_;
    std::vector<uint8_t> piece_;
    std::unique_ptr<mt_fuji_recorder> recorder_;
    bool ready_ = false;
};

void BM_DeviceStreamIntoRecorder(benchmark::State& state) {
    BenchRig& rig = BenchRig::Get();
    if (!rig.ready()) {
        state.SkipWithError("simulated recorder not available");
        return;
    }
    for (auto _ : state) {
        qorvel::ClearCommandLog();
        device_rt_stream stream(&rig.recorder());
        for (uint32_t done = 0; done < kTotalBytes; done += kPieceBytes) {
            uint32_t written = 0;
            if (stream.Write(rig.piece().data(), kPieceBytes, &written) != 0 || written != kPieceBytes) {
                state.SkipWithError("device stream write failed");
                return;
            }
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kTotalBytes);
}
BENCHMARK(BM_DeviceStreamIntoRecorder)->Unit(benchmark::kMillisecond);

// Producer -> thread ring -> mover thread -> device stream -> recorder. The mover moves at most the
// adapter's largest transfer per round, as the device stream would after reducing its writes to it.
void BM_RingIntoRecorder(benchmark::State& state) {
    BenchRig& rig = BenchRig::Get();
    if (!rig.ready()) {
        state.SkipWithError("simulated recorder not available");
        return;
    }
    for (auto _ : state) {
        qorvel::ClearCommandLog();
        device_rt_stream stream(&rig.recorder());
        thread_ring_rt_stream ring(kRingBytes, kRingThreshold, kRingThreshold);
        thread_buffered_rt_stream producer(0, kRingBytes, &ring);
        data_mover_thread mover(&ring, &stream, int32_t(kPieceBytes));
        mover.Resume();
        for (uint32_t done = 0; done < kTotalBytes; done += kProducerBytes) {
            uint32_t written = 0;
            const uint8_t* piece = rig.piece().data() + done % kPieceBytes;
            if (producer.Write(piece, kProducerBytes, &written) != 0 || written != kProducerBytes) {
                state.SkipWithError("ring write failed");
                break;
            }
        }
        if (producer.Flush() != 0) state.SkipWithError("drain failed");
        mover.RequestStop();
        benchmark::DoNotOptimize(mover.GetTotal());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kTotalBytes);
}
BENCHMARK(BM_RingIntoRecorder)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DirectFileWrite(benchmark::State& state) {
    BenchRig& rig = BenchRig::Get();
    if (!rig.ready()) {
        state.SkipWithError("temporary folder not available");
        return;
    }
    const std::string path = rig.top() + "/direct.img";
    for (auto _ : state) {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0600);
        if (fd < 0) {
            state.SkipWithError("cannot open the file");
            return;
        }
        for (uint32_t done = 0; done < kTotalBytes; done += kPieceBytes) {
            if (pwrite(fd, rig.piece().data(), kPieceBytes, done) != ssize_t(kPieceBytes)) {
                state.SkipWithError("write failed");
                break;
            }
        }
        close(fd);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kTotalBytes);
}
BENCHMARK(BM_DirectFileWrite)->Unit(benchmark::kMillisecond);

} // namespace
