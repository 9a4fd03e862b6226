// Speed of recording 256 MiB through the MMC recorder target (ring, mover thread, break and
// truncation filters, WRITE(10) request blocks into a simulated DVD-R whose disc is a sparse file),
// from the disc checks to the closed disc, against writing the same pieces to a host file directly.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dvd/image/targets/MtFujiTarget.h"
#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/platform/base/system/Clock.h"
#include "dvd/platform/devices/Device.h"
#include "dvd/platform/devices/MtFujiRecorder.h"
#include "dvd/platform/devices/Transport.h"
#include "dvd/schemas/image/ImageSink.h"
#include "dvd/tree/AVTree.h"
#include "outside/com/Com.h"
#include "outside/qorvel/Simulator.h"
#include "outside/win32/files/Drives.h"
#include "recording/CdxInterfaces.h"
#include "recording/Frame.h"

namespace {

constexpr uint32_t kFujiBenchBytes = 256u << 20;
constexpr uint32_t kFujiBenchPiece = 1u << 20; // what the image builder writes at a time
constexpr int32_t kFujiBenchRing = 0x800000;   // the ring the imager gives this target

void FujiBenchNoPause(uint32_t) {}

// A temporary folder with the disc image and the direct file, a CD-ROM drive letter (without it no
// adapter is seen) and the recording module's classes. Each round gets a fresh blank DVD-R.
class FujiBenchRig {
public:
    static FujiBenchRig& Get() {
        static FujiBenchRig rig;
        return rig;
    }
    bool ready() const { return ready_; }
    const std::string& top() const { return top_; }
    const std::vector<uint8_t>& piece() const { return piece_; }
    Image::ImageSink& sink() { return sink_; }

    // A blank DVD-R at adapter 0, target 1, over a new disc file; null when it cannot be opened.
    std::unique_ptr<block_device::device> FreshRecorder() {
        qorvel::Reset();
        std::error_code ignored;
        std::filesystem::remove(top_ + "/disc.img", ignored);
        const int adapter = qorvel::AddAdapter();
        qorvel::RecorderConfig config;
        config.imagePath = top_ + "/disc.img";
        config.features = {0x001F, 0x002F};
        config.sequential = true;
        config.immediatePolls = 0;
        qorvel::AddRecorder(adapter, 1, config);
        qorvel::SetDataOutLogLimit(0); // the command log keeps CDBs only
        block_device::device_address address;
        address.kind = block_device::kTransportOstrel;
        address.hostAdapter = int16_t(adapter);
        address.target = 1;
        try {
            return block_device::device::OpenDevice(address);
        } catch (...) {
            return nullptr;
        }
    }

    ~FujiBenchRig() {
        block_device::OstrelDeviceManager::Reset();
        qorvel::Reset();
        win32::ResetDrives();
        com::ResetForTesting();
        std::error_code ignored;
        if (!top_.empty()) std::filesystem::remove_all(top_, ignored);
    }

private:
    FujiBenchRig() : piece_(kFujiBenchPiece) {
        for (size_t i = 0; i < piece_.size(); ++i) piece_[i] = static_cast<uint8_t>(i * 131 + i / 509);
        std::string pattern = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
        pattern += "/mt_fuji_target_bench_XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (mkdtemp(name.data()) == nullptr) return;
        top_ = name.data();
        std::filesystem::create_directories(top_ + "/cdrom");
        com::ResetForTesting();
        recording::RegisterClasses();
        win32::DriveConfig cdrom;
        cdrom.hostFolder = top_ + "/cdrom";
        cdrom.driveType = win32::kDriveCdrom;
        if (!win32::MapDrive('R', cdrom)) return;
        mt_fuji_recorder::SetPauseFunction(&FujiBenchNoPause);
        mt_fuji_recorder::SetSleepFunction(&FujiBenchNoPause);
        SetSleepFunction(&FujiBenchNoPause);
        sinkNode_ = NodePtr(new AVTree(InternName("Asink")));
        Image::ImageSinkEditorBase::kSchema.BindSchema(sinkNode_->AsMultiNode(), 0);
        sink_ = Image::ImageSink(EditorLocator{sinkNode_->AsMultiNode(), nullptr, AVUndoAccessor(), nullptr});
        ready_ = FreshRecorder() != nullptr;
    }

    std::string top_;
    std::vector<uint8_t> piece_;
    NodePtr sinkNode_;
    Image::ImageSink sink_;
    bool ready_ = false;
};

void BM_MtFujiTargetIntoSimulatedDvdR(benchmark::State& state) {
    FujiBenchRig& rig = FujiBenchRig::Get();
    if (!rig.ready()) {
        state.SkipWithError("simulated recorder not available");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<block_device::device> device = rig.FreshRecorder();
        state.ResumeTiming();
        if (device == nullptr) {
            state.SkipWithError("recorder cannot be opened");
            return;
        }
        try {
            MtFujiTarget target(rig.sink(), *device, nullptr, kFujiBenchRing);
            target.BeginImage(kFujiBenchBytes, 0, 2048);
            target.Preroll(0, 0);
            for (uint32_t done = 0; done < kFujiBenchBytes; done += kFujiBenchPiece) {
                uint32_t written = 0;
                if (target.GetStream()->Write(rig.piece().data(), kFujiBenchPiece, &written) != 0) {
                    state.SkipWithError("target write failed");
                    return;
                }
            }
            target.EndImage();
        } catch (...) {
            state.SkipWithError("recording failed");
            return;
        }
        if (qorvel::GetRecorderState(0, 1).discStatus != 2) {
            state.SkipWithError("disc not closed");
            return;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFujiBenchBytes);
}
BENCHMARK(BM_MtFujiTargetIntoSimulatedDvdR)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DirectFileWrite(benchmark::State& state) {
    FujiBenchRig& rig = FujiBenchRig::Get();
    if (!rig.ready()) {
        state.SkipWithError("temporary folder not available");
        return;
    }
    const std::string path = rig.top() + "/direct.img";
    for (auto _ : state) {
        // A fresh file each round, its predecessor removed outside the timed region, as the target's
        // disc is: truncating the last round's 256 MiB inside it would time the freeing of its blocks.
        state.PauseTiming();
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        state.ResumeTiming();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0) {
            state.SkipWithError("cannot open the file");
            return;
        }
        for (uint32_t done = 0; done < kFujiBenchBytes; done += kFujiBenchPiece) {
            if (::write(fd, rig.piece().data(), kFujiBenchPiece) != ssize_t(kFujiBenchPiece)) {
                state.SkipWithError("write failed");
                break;
            }
        }
        ::close(fd);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFujiBenchBytes);
}
BENCHMARK(BM_DirectFileWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
