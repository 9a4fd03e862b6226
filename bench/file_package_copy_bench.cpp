// Speed of the FILE package's FILE_Copy beside cp in one run: one 256 MiB file of a temporary folder
// mapped as T: copied within the folder, FILE_Copy through a transfer buffer of 64 KiB and of
// 1 MiB (each with a step of the buffer's size), cp on the same host files.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchFilePackage.h"
#include "foundation/file/FileOperations.h"
#include "foundation/file/FileSpecs.h"
#include "foundation/frame/Memory.h"

namespace {

constexpr int64_t kCopyBytes = int64_t{256} << 20;

// The folder mapped as T: with "source.bin" of 256 MiB, the package born; removed at exit.
struct CopyFolder {
    CopyFolder() : package("corvane-file-copy"), root(package.root) {
        const int fd = open((root / "source.bin").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0) return;
        std::vector<uint8_t> block(1 << 20);
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 31 + i / 4093);
        bool written = true;
        for (int64_t at = 0; at < kCopyBytes; at += static_cast<int64_t>(block.size()))
            written =
                written && pwrite(fd, block.data(), block.size(), at) == static_cast<ssize_t>(block.size());
        close(fd);
        ready = written;
    }
    BenchFilePackage package;
    std::filesystem::path root;
    bool ready = false;
};

CopyFolder& TheCopyFolder() {
    static CopyFolder folder;
    // T: is this benchmark's folder again: another benchmark of the program may have taken it since.
    folder.package.Use();
    return folder;
}

Handle PathSpec(const char* path) {
    std::string text = path;
    FILEp_FlatLoc location{};
    location.kind = kFILELocPath;
    location.path = text.data();
    Handle spec = nullptr;
    return elvast::file::New(&location, nullptr, &spec) == 0 ? spec : nullptr;
}

void BM_FileCopy(benchmark::State& state) {
    if (!TheCopyFolder().ready) {
        state.SkipWithError("cannot make the source file");
        return;
    }
    const auto bufferBytes = static_cast<int32_t>(state.range(0));
    Handle buffer = U_AllocateHandle(0, "copy buffer", static_cast<uint64_t>(bufferBytes));
    Handle source = PathSpec("T:\\source.bin");
    Handle destination = PathSpec("T:\\copy.bin");
    int32_t failures = 0;
    for (auto _ : state)
        if (elvast::file::Copy(source, destination, nullptr, buffer, bufferBytes, nullptr, 1, 0, nullptr) !=
            0)
            ++failures;
    if (failures != 0 || std::filesystem::file_size(TheCopyFolder().root / "copy.bin") != kCopyBytes)
        state.SkipWithError("a copy failed");
    static_cast<void>(elvast::file::Dispose(destination));
    static_cast<void>(elvast::file::Dispose(source));
    static_cast<void>(U_FreeHandle(buffer));
    state.SetBytesProcessed(state.iterations() * kCopyBytes);
}
BENCHMARK(BM_FileCopy)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Cp(benchmark::State& state) {
    if (!TheCopyFolder().ready) {
        state.SkipWithError("cannot make the source file");
        return;
    }
    const std::string command = "cp '" + (TheCopyFolder().root / "source.bin").string() + "' '" +
                                (TheCopyFolder().root / "cp-copy.bin").string() + "'";
    int32_t failures = 0;
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) ++failures;
    if (failures != 0) state.SkipWithError("cp failed");
    state.SetBytesProcessed(state.iterations() * kCopyBytes);
}
BENCHMARK(BM_Cp)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
