// Speed of PackBits and UnpackBits over 16 MiB of mixed runs and literals, beside libtiff's PackBits
// codec on the same bytes (in memory) and memcpy (the counter x_memcpy), in one run.
#include <benchmark/benchmark.h>

#include <tiffio.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "MemcpyRatio.h"
#include "foundation/toolbox/ToolUtilities.h"

namespace {

// Packs and unpacks one fixed block of bytes row by row through the toolbox calls, then sends the
// same block through libtiff as a TIFF held in memory. The block is built once and shared by the
// four benchmarks, so both codecs see equal input. The unpack benchmarks prepare their packed data
// before the measured call. On libtiff's side, small callbacks stand between the library and a
// byte vector that outlives each open and close, which lets a written file be read back.
constexpr uint32_t kRow = 127 * 32; // whole pieces a row
// Rounded down to whole rows: 16,777,216 / 4,064 gives 4,128 rows, so kBytes is 16,776,192, which
// is 1,024 short of 16 MiB.
constexpr uint32_t kRows = (16u << 20) / kRow;
constexpr size_t kBytes = size_t(kRow) * kRows;

const std::vector<uint8_t>& Source() {
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> data(kBytes);
        std::mt19937 random(16);
        for (size_t i = 0; i < data.size();) {
            // Spans are 1 to 24 bytes, the last one cut to what is left: with 10 bytes to go, a
            // drawn span of 20 becomes 10.
            const size_t span = std::min<size_t>(data.size() - i, random() % 24 + 1);
            const uint8_t value = uint8_t(random());
            const bool run = random() % 2 == 0;
            for (size_t j = 0; j < span; ++j) data[i + j] = run ? value : uint8_t(random());
            i += span;
        }
        return data;
    }();
    return bytes;
}

// Row by row, as an image coder calls it.
std::vector<uint8_t> PackAll(const std::vector<uint8_t>& source, std::vector<uint8_t>& packed) {
    Ptr from = reinterpret_cast<Ptr>(const_cast<uint8_t*>(source.data()));
    Ptr to = reinterpret_cast<Ptr>(packed.data());
    // Both pointers are moved on by the call, so each row starts where the last one ended. The
    // count is a signed 16-bit value, which 4,064 fits.
    for (uint32_t row = 0; row < kRows; ++row) PackBits(&from, &to, int16_t(kRow));
    // Cuts the vector to the packed length, so a caller that packs into it again must grow it
    // first.
    packed.resize(size_t(reinterpret_cast<uint8_t*>(to) - packed.data()));
    return packed;
}

void BM_PackBits(benchmark::State& state) {
    const std::vector<uint8_t>& source = Source();
    // Room for one extra byte in every 127 source bytes, 132,096 in all, and 16 more.
    std::vector<uint8_t> packed(kBytes + kBytes / 127 + 16);
    RunAgainstMemcpy(state, kBytes, [&] {
        // Undoes the shrinking by the previous pass; without it the next pass would write beyond
        // the vector's size.
        packed.resize(kBytes + kBytes / 127 + 16);
        PackAll(source, packed);
        benchmark::DoNotOptimize(packed.data());
    });
}
BENCHMARK(BM_PackBits)->Unit(benchmark::kMillisecond);

void BM_UnpackBits(benchmark::State& state) {
    std::vector<uint8_t> packed(kBytes + kBytes / 127 + 16);
    PackAll(Source(), packed);
    std::vector<uint8_t> out(kBytes);
    RunAgainstMemcpy(state, kBytes, [&] {
        Ptr from = reinterpret_cast<Ptr>(packed.data());
        Ptr to = reinterpret_cast<Ptr>(out.data());
        // The count here is the unpacked length of a row; how many packed bytes it used shows only
        // in how far `from` moved.
        for (uint32_t row = 0; row < kRows; ++row) UnpackBits(&from, &to, int16_t(kRow));
        benchmark::DoNotOptimize(out.data());
    });
}
BENCHMARK(BM_UnpackBits)->Unit(benchmark::kMillisecond);

// A TIFF in memory for libtiff's client procedures.
struct MemoryFile {
    std::vector<uint8_t> bytes;
    toff_t at = 0;
};

tsize_t MemRead(thandle_t h, tdata_t buffer, tsize_t size) {
    auto* file = static_cast<MemoryFile*>(h);
    // A read near the end is cut short: at 90 of 100 bytes, a request for 20 returns 10. At or
    // past the end it returns 0.
    const toff_t left = file->at < file->bytes.size() ? file->bytes.size() - file->at : 0;
    const tsize_t n = tsize_t(std::min<toff_t>(left, toff_t(size)));
    std::memcpy(buffer, file->bytes.data() + file->at, size_t(n));
    file->at += toff_t(n);
    return n;
}
tsize_t MemWrite(thandle_t h, tdata_t buffer, tsize_t size) {
    auto* file = static_cast<MemoryFile*>(h);
    // Grows only when the write passes the end. After a seek beyond it the gap is zero-filled: 4
    // bytes written at 10 into an 8-byte file make 14, with bytes 8 and 9 zero.
    if (file->at + toff_t(size) > file->bytes.size()) file->bytes.resize(size_t(file->at) + size_t(size));
    std::memcpy(file->bytes.data() + file->at, buffer, size_t(size));
    file->at += toff_t(size);
    return size;
}
toff_t MemSeek(thandle_t h, toff_t offset, int whence) {
    auto* file = static_cast<MemoryFile*>(h);
    file->at = whence == SEEK_SET   ? offset
               : whence == SEEK_CUR ? file->at + offset
                                    : file->bytes.size() + offset;
    return file->at;
}
// Nothing to release: the bytes belong to the caller's MemoryFile and stay readable after
// TIFFClose.
int MemClose(thandle_t) {
    return 0;
}
toff_t MemSize(thandle_t h) {
    return static_cast<MemoryFile*>(h)->bytes.size();
}
// Returning 0 tells libtiff that the file can't be mapped, so it reads through MemRead.
int MemMap(thandle_t, tdata_t*, toff_t*) {
    return 0;
}
void MemUnmap(thandle_t, tdata_t, toff_t) {}

TIFF* Open(MemoryFile& file, const char* mode) {
    // Back to the start, since the position is left wherever the previous use ended. The TIFF
    // keeps the address of `file`, which must therefore outlive it.
    file.at = 0;
    return TIFFClientOpen("memory", mode, &file, MemRead, MemWrite, MemSeek, MemClose, MemSize, MemMap,
                          MemUnmap);
}

void WriteTiff(MemoryFile& file, const std::vector<uint8_t>& source) {
    file.bytes.clear();
    TIFF* tiff = Open(file, "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kRow);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kRows);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
    // All rows in one strip, so a single call on strip 0 writes or reads the whole picture.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, kRows);
    TIFFWriteEncodedStrip(tiff, 0, const_cast<uint8_t*>(source.data()), tmsize_t(source.size()));
    // Closing also writes the directory, without which the bytes could not be opened again.
    TIFFClose(tiff);
}

void BM_LibtiffPack(benchmark::State& state) {
    TIFFSetWarningHandler(nullptr);
    MemoryFile file;
    // Clearing a vector keeps its capacity, so later passes reuse this storage.
    file.bytes.reserve(kBytes * 2);
    RunAgainstMemcpy(state, kBytes, [&] {
        WriteTiff(file, Source());
        benchmark::DoNotOptimize(file.bytes.data());
    });
}
BENCHMARK(BM_LibtiffPack)->Unit(benchmark::kMillisecond);

void BM_LibtiffUnpack(benchmark::State& state) {
    TIFFSetWarningHandler(nullptr);
    MemoryFile file;
    WriteTiff(file, Source());
    std::vector<uint8_t> out(kBytes);
    RunAgainstMemcpy(state, kBytes, [&] {
        // Each pass opens the file anew, so parsing the directory counts along with the decoding.
        TIFF* tiff = Open(file, "r");
        TIFFReadEncodedStrip(tiff, 0, out.data(), tmsize_t(out.size()));
        TIFFClose(tiff);
        benchmark::DoNotOptimize(out.data());
    });
}
BENCHMARK(BM_LibtiffUnpack)->Unit(benchmark::kMillisecond);

} // namespace
