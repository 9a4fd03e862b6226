// Speed of 64 KiB sequential reads and writes through the local file channels (synchronous and
// asynchronous, through FsChannelHandle) against plain pread and pwrite. The argument is the
// number of bytes moved per iteration (256 MiB in the default run).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "bench/BenchDrive.h"
#include "dvd/files/api/fsapi/FsAsyncRequest.h"
#include "dvd/files/api/fsapi/FsHandle.h"
#include "dvd/files/api/fsapi/QseHandles.h"
#include "dvd/files/api/fsapi/WinDirEntry.h"

namespace {

// Times moving a file's bytes in 64 KiB steps, once through channel handles and once through
// positioned system calls on the same host file. The two routes share one lazily made data file,
// which grows to the size a run asks for before its timing starts. In the asynchronous runs a
// callback on another thread counts completions, and the benchmark thread waits for that count
// before it issues the next request. One transfer is therefore in flight at a time, and the result
// shows the cost per request, not the gain from queueing.
constexpr uint32_t kBlock = 64 << 10;
constexpr int64_t kDefaultBytes = int64_t{256} << 20;

// A temporary host folder mapped as drive B: with one file "B:\data.bin" of the largest size
// asked for; removed at exit.
class DataFile {
public:
    // The file, with B: this benchmark's drive again: another benchmark of the program may have
    // taken it since.
    static DataFile& Get() {
        static DataFile drive;
        (void)drive.drive_.Use();
        return drive;
    }
    const std::string& hostFile() const { return hostFile_; }

    // Makes the file at least `bytes` long.
    void ensureSize(int64_t bytes) {
        // The file never shrinks, so runs of equal or smaller size reuse it without writing.
        if (bytes <= size_) return;
        const int fd = open(hostFile_.c_str(), O_WRONLY | O_CREAT, 0600);
        if (fd < 0) return;
        std::vector<uint8_t> block(kBlock);
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 31);
        // Whole blocks are written, so the file may end past `bytes`: 100000 gives writes at 0 and
        // 65536 and a length of 131072. The transfer loops step the same way, so their last block
        // is a full one too.
        for (int64_t at = 0; at < bytes; at += kBlock) {
            if (pwrite(fd, block.data(), block.size(), at) < 0) break;
        }
        close(fd);
        size_ = bytes;
    }

private:
    DataFile() : drive_("fs_channel_bench"), hostFile_(drive_.hostFolder() + "/data.bin") {}

    // Must stay declared before hostFile_, whose initializer calls drive_.hostFolder().
    BenchDrive drive_;
    std::string hostFile_;
    int64_t size_ = 0;
};

// A failed lookup or open returns the handle still empty, which the caller has to test. B: must
// already be mapped.
FsChannelHandle OpenChannel(uint32_t mode) {
    QSE_SERVER server;
    FsHandle file;
    FsChannelHandle channel;
    if (server.lookup("B:\\data.bin", file, 0) == 0) (void)file.open(&mode, channel);
    return channel;
}

// Completions of requests, counted by the callback (which runs on the channel's thread).
struct Waiter {
    std::mutex mutex;
    std::condition_variable done;
    int64_t completed = 0;

    static int32_t Callback(FsAsyncRequest* request) {
        auto* self = static_cast<Waiter*>(request->context);
        // Notifying under the lock keeps waitFor from returning, and the stack-held Waiter from
        // going away, before notify_one has been called.
        std::lock_guard lock(self->mutex);
        ++self->completed;
        self->done.notify_one();
        return 0;
    }
    void waitFor(int64_t wanted) {
        std::unique_lock lock(mutex);
        // The predicate also covers a completion that arrives before the wait begins.
        done.wait(lock, [&] { return completed >= wanted; });
    }
};

void ChannelTransfers(benchmark::State& state, bool writing, bool async) {
    const int64_t bytes = state.range(0);
    // Comes before OpenChannel because Get() also claims drive B:, which the lookup there depends
    // on.
    DataFile::Get().ensureSize(bytes);
    FsChannelHandle channel = OpenChannel(kWinOpenRead | kWinOpenWrite | (async ? kWinOpenAsync : 0));
    if (channel.empty()) {
        state.SkipWithError("cannot open the channel");
        return;
    }
    std::vector<uint8_t> buffer(kBlock, 0x5A);
    Waiter waiter;
    FsAsyncRequest request;
    request.callback = &Waiter::Callback;
    request.context = &waiter;
    // Runs on across iterations, as Waiter::completed does. With 256 MiB an iteration has 4096
    // blocks, so the second one's first wait is for 4097.
    int64_t issued = 0;
    for (auto _ : state) {
        int64_t position = 0;
        (void)channel.setPos(&position, 0);
        for (int64_t done = 0; done < bytes;) {
            uint32_t moved = 0;
            int32_t rc = 0;
            if (async) {
                rc = writing ? channel.write(buffer.data(), kBlock, 0, &request)
                             : channel.read(buffer.data(), kBlock, &moved, 0, &request);
                // Only an accepted request is counted and waited for. The wait must end before
                // request.bytes is read and before the buffer and request are used again.
                if (rc == 0) waiter.waitFor(++issued); // never at the end of the file here
                moved = request.bytes;
                position = done + moved; // asynchronous transfers leave the position
                (void)channel.setPos(&position, 0);
            } else if (writing) {
                rc = channel.write(buffer.data(), kBlock, 0, nullptr);
                // The synchronous write is given no place for a count, so success is taken as a
                // full block.
                moved = kBlock;
            } else {
                rc = channel.read(buffer.data(), kBlock, &moved, 0, nullptr);
            }
            if (rc != 0 || moved == 0) {
                state.SkipWithError("transfer failed");
                return;
            }
            done += moved;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

void PositionedTransfers(benchmark::State& state, bool writing) {
    const int64_t bytes = state.range(0);
    DataFile::Get().ensureSize(bytes);
    const int fd = open(DataFile::Get().hostFile().c_str(), O_RDWR);
    std::vector<uint8_t> buffer(kBlock, 0x5A);
    for (auto _ : state) {
        for (int64_t at = 0; at < bytes; at += kBlock) {
            const ssize_t moved =
                writing ? pwrite(fd, buffer.data(), kBlock, at) : pread(fd, buffer.data(), kBlock, at);
            // A failed open also ends here, since a transfer on descriptor -1 returns -1.
            if (moved <= 0) {
                state.SkipWithError("transfer failed");
                close(fd);
                return;
            }
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    close(fd);
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_ChannelReadSync(benchmark::State& state) {
    ChannelTransfers(state, false, false);
}
void BM_ChannelReadAsync(benchmark::State& state) {
    ChannelTransfers(state, false, true);
}
void BM_Pread(benchmark::State& state) {
    PositionedTransfers(state, false);
}
void BM_ChannelWriteSync(benchmark::State& state) {
    ChannelTransfers(state, true, false);
}
void BM_ChannelWriteAsync(benchmark::State& state) {
    ChannelTransfers(state, true, true);
}
void BM_Pwrite(benchmark::State& state) {
    PositionedTransfers(state, true);
}

BENCHMARK(BM_ChannelReadSync)->Arg(kDefaultBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChannelReadAsync)->Arg(kDefaultBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pread)->Arg(kDefaultBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChannelWriteSync)->Arg(kDefaultBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChannelWriteAsync)->Arg(kDefaultBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pwrite)->Arg(kDefaultBytes)->Unit(benchmark::kMillisecond);

} // namespace
