// Speed of the foundation frame beside its outside references in one run: heap blocks (MEM_NewPtr and
// MEM_DisposePtr) against malloc and free, and the double-byte-aware search U_strstr over 1 MiB of
// code-page 932 text against strstr.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchSmoke.h"
#include "foundation/frame/Heaps.h"
#include "foundation/frame/Services.h"
#include "foundation/frame/Strings.h"
#include "outside/win32/CodePages.h"

namespace {

// Block sizes of a typical mix, the same every run.
std::vector<uint32_t> BlockSizes() {
    std::mt19937 random(20261219u);
    std::vector<uint32_t> sizes(1024);
    for (uint32_t& size : sizes) size = 16u << (random() % 9); // 16 bytes to 4 KiB
    return sizes;
}

void BM_HeapNewDisposePtr(benchmark::State& state) {
    const std::vector<uint32_t> sizes = BlockSizes();
    MEM_Heap* heap = MEM_NewHeap();
    std::vector<Ptr> blocks(sizes.size());
    for (auto _ : state) {
        for (size_t i = 0; i < sizes.size(); ++i) blocks[i] = MEM_NewPtr(heap, sizes[i]);
        benchmark::DoNotOptimize(blocks.data());
        for (Ptr block : blocks) MEM_DisposePtr(heap, block);
    }
    MEM_DisposeHeap(heap);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * sizes.size()));
}
BENCHMARK(BM_HeapNewDisposePtr);

void BM_MallocFree(benchmark::State& state) {
    const std::vector<uint32_t> sizes = BlockSizes();
    std::vector<void*> blocks(sizes.size());
    for (auto _ : state) {
        for (size_t i = 0; i < sizes.size(); ++i) blocks[i] = std::malloc(sizes[i]);
        benchmark::DoNotOptimize(blocks.data());
        for (void* block : blocks) std::free(block);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * sizes.size()));
}
BENCHMARK(BM_MallocFree);

// Classification of code page 932 as the emulation gives it: walks from the text's start.
int16_t CodePage932CharByte(const char* text, int16_t offset) {
    int16_t at = 0;
    while (at < offset) {
        const bool lead =
            win32::IsDBCSLeadByteEx(932, static_cast<uint8_t>(text[at])) && text[at + 1] != '\0';
        if (lead && at + 1 == offset) return 1;
        at = static_cast<int16_t>(at + (lead ? 2 : 1));
    }
    return win32::IsDBCSLeadByteEx(932, static_cast<uint8_t>(text[offset])) && text[offset + 1] != '\0' ? -1
                                                                                                        : 0;
}

// 1 MiB of mixed text of ASCII words and katakana whose first trail byte is the backslash, ending in
// "\\end". With trailHits the katakana is followed by "end", so that the pattern also matches inside a
// character all along; without, it stands only once, at the end. The smoke run's text is 64 KiB
// (bench/BenchSmoke.h): under AddressSanitizer every strstr call measures the whole rest of the text.
std::string Text932(bool trailHits) {
    std::mt19937 random(932u);
    std::string text;
    while (text.size() < BenchSmokeOr(1u << 20, 1u << 16)) {
        if (random() % 2 == 0)
            text += "word ";
        else
            text += trailHits ? "\x83\x5C"
                                "end "
                              : "\x83\x5C\x83\x5E ";
    }
    text += "\\end";
    return text;
}

void SearchWithCodePage932(benchmark::State& state, bool trailHits) {
    elvast::FrameServices services;
    services.charByte = CodePage932CharByte;
    elvast::InstallFrameServices(services);
    const std::string text = Text932(trailHits);
    const char* expected = text.c_str() + text.size() - 4;
    for (auto _ : state) {
        const char* found = U_strstr(text.c_str(), "\\end");
        if (found != expected) state.SkipWithError("wrong match");
        benchmark::DoNotOptimize(found);
    }
    elvast::InstallFrameServices(elvast::FrameServices());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// The reference: strstr from each hit on to the last one, the byte search U_strstr makes.
void SearchEveryHit(benchmark::State& state, bool trailHits) {
    const std::string text = Text932(trailHits);
    for (auto _ : state) {
        const char* last = nullptr;
        for (const char* hit = std::strstr(text.c_str(), "\\end"); hit != nullptr;
             hit = std::strstr(hit + 1, "\\end"))
            last = hit;
        benchmark::DoNotOptimize(last);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_U_strstr932_OneMatch(benchmark::State& state) {
    SearchWithCodePage932(state, false);
}
BENCHMARK(BM_U_strstr932_OneMatch)->Unit(benchmark::kMillisecond);

void BM_strstr932_OneMatch(benchmark::State& state) {
    SearchEveryHit(state, false);
}
BENCHMARK(BM_strstr932_OneMatch)->Unit(benchmark::kMillisecond);

void BM_U_strstr932_TrailByteHits(benchmark::State& state) {
    SearchWithCodePage932(state, true);
}
BENCHMARK(BM_U_strstr932_TrailByteHits)->Unit(benchmark::kMillisecond);

void BM_strstr932_TrailByteHits(benchmark::State& state) {
    SearchEveryHit(state, true);
}
BENCHMARK(BM_strstr932_TrailByteHits)->Unit(benchmark::kMillisecond);

} // namespace
