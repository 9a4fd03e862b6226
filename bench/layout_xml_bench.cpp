// The layout XML writer on a generated layout of 1,000 text lines (in 100 chains with tab stops) and
// 1,000 path graphics of four control points each, in MB/s of the written text, timed beside memcpy of
// the same byte count (x_memcpy); and the reader on the writer's text of that layout, timed beside a
// bare Xerces-C DOM parse of the same bytes (x_parse: 1.0 means reading costs what parsing alone does).
#include <benchmark/benchmark.h>

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchSmoke.h"
#include "bench/DejaVuText.h"
#include "bench/FreeTypeFace.h"
#include "bench/MemcpyRatio.h"
#include "outside/ruskade/tests/TestFontFolder.h"
#include "title/document/Restrel.h"
#include "title/document/model/Groups.h"
#include "title/document/model/Layout.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/TextChains.h"
#include "title/document/rendering/LayoutXmlReader.h"
#include "title/document/rendering/LayoutXmlWriter.h"

namespace {

// 100 chains of ten lines and 1,000 graphics; a tenth of each in the smoke run (bench/BenchSmoke.h).
restrel::LayoutRecord* GeneratedLayout() {
    restrel::LayoutRecord* layout = restrel::ConstructLayout();
    if (!layout) return nullptr;
    restrel::SetLayerCount(layout, 1);
    for (int c = 0; c < BenchSmokeOr(100, 10); ++c) {
        const int32_t key = restrel::CreateChain(*layout, 0, 1);
        restrel::TextChain& chain = *restrel::FindChainOfObject(*layout, key);
        chain.tabs = {{0, 36.0 + c}, {2, 144.25}};
        for (int l = 0; l < 10; ++l) {
            restrel::TE_RECORD* line =
                restrel::CreateTextObjectRecord(*layout, restrel::AllocateObjectId(*layout, 0));
            for (int k = 0; k < 40; ++k) {
                line->characters.emplace_back(uint16_t(u'a' + (k + l) % 26), 0, 0);
                line->characters.back().kerning = (k / 8) * 0.5;
            }
            line->characters.emplace_back();
            line->chainKey = key;
            line->txBase = 100.0 + 24.5 * l;
            line->XPos = 0.1 * c;
            chain.lines.push_back(line);
        }
    }
    for (int g = 0; g < BenchSmokeOr(1000, 100); ++g) {
        restrel::GE_RECORD* graphic =
            restrel::CreateGraphicObjectRecord(*layout, restrel::AllocateObjectId(*layout, 0));
        graphic->primitive = 17;
        graphic->lineWidth = 1.0 + g % 7;
        graphic->cursor = {g * 0.75, g * 1.25};
        graphic->size = {40.0, 30.0};
        for (int p = 0; p < 4; ++p)
            graphic->controlPoints.push_back(
                {{p * 10.0 + g, p * 3.3}, {p * 10.0 + 2, p * 3.3}, {p * 10.0 - 2, 1.0}, 0});
        layout->pages[0]->drawObjects.push_back(graphic);
    }
    return layout;
}

void BM_WriteLayoutXml(benchmark::State& state) {
    restrel::LayoutRecord* layout = GeneratedLayout();
    if (!layout) {
        std::fprintf(stderr, "the layout could not be made\n");
        std::exit(1);
    }
    Lumaret::DataBlock* block = nullptr;
    const uint32_t size = restrel::xml::WriteLayoutXmlToBlock(layout, &block, 1, nullptr);
    if (size == 0 || !block) {
        std::fprintf(stderr, "the writer wrote nothing\n");
        std::exit(1);
    }
    block->Release();
    RunAgainstMemcpy(state, size, [&] {
        Lumaret::DataBlock* written = nullptr;
        benchmark::DoNotOptimize(restrel::xml::WriteLayoutXmlToBlock(layout, &written, 1, nullptr));
        written->Release();
    });
    restrel::DestroyLayout(layout);
}
BENCHMARK(BM_WriteLayoutXml)->Unit(benchmark::kMillisecond);

// Seconds of one bare parse of the bytes (in the encoding) by Xerces-C's DOM parser, the best of five
// (of one in the smoke run, bench/BenchSmoke.h).
double BareParseSeconds(const std::vector<uint8_t>& bytes, const char16_t* encoding = u"UTF-16LE") {
    double best = 1e30;
    for (int i = 0; i < BenchSmokeOr(5, 1); ++i) {
        const auto start = std::chrono::steady_clock::now();
        xercesc::XercesDOMParser parser;
        xercesc::MemBufInputSource source(bytes.data(), bytes.size(), "bench", false);
        source.setEncoding(encoding);
        parser.parse(source);
        benchmark::DoNotOptimize(parser.getDocument());
        best =
            std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void BM_ReadLayoutXml(benchmark::State& state) {
    xercesc::XMLPlatformUtils::Initialize();
    restrel::LayoutRecord* layout = GeneratedLayout();
    restrel::LayoutRecord* target = restrel::ConstructLayout();
    Lumaret::DataBlock* block = nullptr;
    if (!layout || !target || restrel::xml::WriteLayoutXmlToBlock(layout, &block, 1, nullptr) == 0 ||
        !block) {
        std::fprintf(stderr, "the layout could not be made and written\n");
        std::exit(1);
    }
    std::vector<uint8_t> bytes(block->GetSize());
    block->Read(bytes.data(), uint32_t(bytes.size()));
    const double parse = BareParseSeconds(bytes);
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (restrel::xml::ReadLayoutXmlDocument(target, block) != 0) {
            std::fprintf(stderr, "the reader failed\n");
            std::exit(1);
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.counters["x_parse"] = seconds / double(state.iterations()) / parse;
    block->Release();
    restrel::DestroyLayout(target);
    restrel::DestroyLayout(layout);
    xercesc::XMLPlatformUtils::Terminate();
}
BENCHMARK(BM_ReadLayoutXml)->Unit(benchmark::kMillisecond);

// Peak memory of a read against the size of its input, in a child process each (the growth of its
// peak resident set over the read), for the densest files the reader takes of two kinds, at 1.6 MB and
// 16 MB (range 0 kind: 0 empty layers, one per 32 bytes; 1 path graphics of one point each, up to the
// 65,535 ids a layout has, which the larger file reaches at 10 MB): x_input, the bytes of memory per byte of
// input, stays the same from n to 10n. 16 MB of bare "<Layer/>" or of graphics took 38 and 62 times their
// size before the reader checked the counts of what it makes against its input and paths stopped reserving
// room ahead.
std::string DenseFile(int64_t kind, size_t bytes) {
    std::string text;
    text.reserve(bytes + 4096);
    text = "<LumaretLayouts><Layout><Layers>";
    if (kind == 0) {
        const std::string layer = "<Layer/>" + std::string(24, ' ');
        while (text.size() < bytes) text += layer;
    } else {
        text += "<Layer><DrawPage>";
        for (int id = 1; text.size() < bytes && id < 65535; ++id)
            text += "<DrawObject objectID=\"" + std::to_string(id) +
                    "\"><GraphicSpec><gPrimitive>17</gPrimitive></GraphicSpec><PolyPoints><Point><geX>1</geX>"
                    "<geY>2</geY></Point></PolyPoints></DrawObject>";
        text += "</DrawPage></Layer>";
    }
    return text + "</Layers></Layout></LumaretLayouts>";
}

// The process's peak resident set in kilobytes (VmHWM), where the kernel keeps it, else the peak the
// resource usage reports.
long PeakKilobytes() {
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        long peak = -1;
        while (peak < 0 && std::fgets(line, sizeof line, status))
            if (std::strncmp(line, "VmHWM:", 6) == 0) peak = std::atol(line + 6);
        std::fclose(status);
        if (peak >= 0) return peak;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Lowers the peak to the resident set of now, so that a child forked from a process that grew large
// counts its own growth only (a child starts with its parent's peak). The heap the parent freed but
// kept resident is handed back to the kernel first: a child's allocations would reuse those pages
// without growing its resident set, and a small read that fits in them counted next to nothing (0.33
// bytes per input byte at 1.5 MB after the benchmarks before it, 15.9 alone).
void ResetPeak() {
    malloc_trim(0);
    if (FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", refs);
        std::fclose(refs);
    }
}

// The kilobytes a child's peak resident set grows by while it does the work, which answers that
// growth (-1 when it failed); exits when the child fails.
template <typename Work> long ChildGrowthKilobytes(Work work) {
    int channel[2];
    if (pipe(channel) != 0) std::exit(1);
    const pid_t child = fork();
    if (child == 0) {
        ResetPeak();
        const long growth = work();
        _exit(write(channel[1], &growth, sizeof growth) == sizeof growth ? 0 : 1);
    }
    close(channel[1]);
    long growth = -1;
    const bool got = read(channel[0], &growth, sizeof growth) == sizeof growth;
    close(channel[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !got || growth < 0) {
        std::fprintf(stderr, "the measuring child failed\n");
        std::exit(1);
    }
    return growth;
}

// The kilobytes a child's peak resident set grows by while it reads the input.
long ReadGrowthKilobytes(const std::string& text) {
    return ChildGrowthKilobytes([&]() -> long {
        xercesc::XMLPlatformUtils::Initialize();
        auto* const block = new HeapDataBlock(uint32_t(text.size()));
        block->Write(text.data(), uint32_t(text.size()));
        restrel::LayoutRecord* const layout = restrel::ConstructLayout();
        const long before = PeakKilobytes();
        return restrel::xml::ReadLayoutXmlDocument(layout, block) == 0 ? PeakKilobytes() - before : -1;
    });
}

void BM_ReadPeakMemory(benchmark::State& state) {
    const std::string text = DenseFile(state.range(0), size_t(state.range(1)) * 100000);
    long growth = 0;
    for (auto _ : state) growth = ReadGrowthKilobytes(text);
    state.counters["input_MB"] = double(text.size()) / double(1 << 20);
    state.counters["x_input"] = double(growth) * 1024.0 / double(text.size());
}
// 16 and 160 for each; 2 (200 KB, still short of the ids' limit) only in the smoke run.
void ReadPeakSizes(benchmark::internal::Benchmark* run) {
    for (const int64_t kind : {0, 1}) {
        run->Args({kind, BenchSmokeOr<int64_t>(16, 2)});
        if (!BenchSmoke()) run->Args({kind, 160});
    }
}
BENCHMARK(BM_ReadPeakMemory)->Apply(ReadPeakSizes)->Iterations(1)->Unit(benchmark::kMillisecond);

// Loading and saving at n and at 10n, each run in a fresh layout of the library started over the test
// faces: 1,000 and 10,000 one-line chains built through the ordinals, written and read, per chain
// (build_us, save_us, load_us); and layout XML of 10,000 and 100,000 render groups read, per group.
// Linear work keeps the per-item time from n to 10n within 1.2x.
void StartFaces() {
    if (!ruskade_test::InstallTestFontFolder().Ready() || LDInitialize() != 0) {
        std::fprintf(stderr, "the test faces of scripts/packages.txt are not installed\n");
        std::exit(1);
    }
}

std::vector<uint8_t> Saved(LDLayout layout) {
    const int32_t size = LDSaveLayout(layout, nullptr);
    auto* const block = new HeapDataBlock(uint32_t(std::max(size, 0)));
    if (size <= 0 || LDSaveLayout(layout, block) != size) {
        std::fprintf(stderr, "the layout could not be saved\n");
        std::exit(1);
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    block->Read(bytes.data(), uint32_t(size));
    block->Release();
    return bytes;
}

// Seconds of a read into a fresh layout: through the reader's entry (LDReadLayoutXml, which
// recalculates), or as the layout engine loads (LDLoadLayout: read while loading, then finished).
double LoadSeconds(const std::vector<uint8_t>& bytes, bool engine = false) {
    LDLayout layout = LDCreateLayout(1);
    auto* const block = new HeapDataBlock(uint32_t(bytes.size()));
    block->Write(bytes.data(), uint32_t(bytes.size()));
    const auto start = std::chrono::steady_clock::now();
    const int32_t result =
        engine ? (LDLoadLayout(layout, block) == 1 ? 0 : -1) : LDReadLayoutXml(layout, block);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    block->Release();
    LDDestroyLayout(layout);
    if (result != 0) {
        std::fprintf(stderr, "the layout could not be read\n");
        std::exit(1);
    }
    return seconds;
}

// One run per size, timed by the run itself (its set-up left out). The smoke run (bench/BenchSmoke.h)
// takes the smallest size of each.
void TimedOnce(benchmark::internal::Benchmark* run) {
    run->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
}

// Text in a real face as users load it, at n and 10n characters (10,000 and 100,000), per character:
// words of "the quick brown fox ..." pasted in one caret call (range 1: 0) into one 640 x 64 box chain
// of DejaVu Sans 48 at (40, 40) made through the ordinals, of a 720 x 486 still, or (1) into a free
// line at (100, 100) of a 720 x 486 roll that grows down (its lines wrap within the safe title area's
// width, as rolling credits do, the first one's characters within its top); then written (LDSaveLayout) and
// read into a fresh layout as the layout engine loads one (LDLoadLayout) and through the reader's own entry
// (LDReadLayoutXml), each timed alone (build_us, save_us, load_us, read_us). Beside them the outside
// references of the same run: FreeType filling lines 640 pixels wide with the text's 48-pixel advances
// (x_freetype: the build against it) and a bare Xerces-C DOM parse of the written bytes (x_parse: the
// load against it). peak_B is the growth of the peak resident set, per character, of a child that
// builds, saves and loads once. Linear work keeps every per-character figure from n to 10n within 1.2x
// (a flow that lays a line out again for every word it pulls back, or a chain searched line by line for
// each line it flows, grows it tenfold).
std::u16string QuickBrownFox(size_t units) {
    const std::u16string words = u"the quick brown fox jumps over the lazy dog ";
    std::u16string text;
    text.reserve(units + words.size());
    while (text.size() < units) text += words;
    text.resize(units);
    return text;
}

// The layout with the text pasted, and the seconds the paste took.
LDLayout RealFaceText(const std::u16string& text, bool freeLine, double* seconds) {
    LDLayout layout = LDCreateLayoutSized(720, 486, 1.0);
    if (!layout || LDSetDefaultTextDescription(layout, benchdejavu::DejaVuDescription(layout, 48.0)) != 1) {
        std::fprintf(stderr, "the layout could not be made\n");
        std::exit(1);
    }
    if (freeLine) {
        LDSetEffectType(layout, 1);
        LDSetGrowthDirection(layout, 1); // its safe title area open at the bottom
    }
    const uint16_t id = freeLine ? LDCreateObject(layout, 0, 100.0, 100.0, 13)
                                 : benchdejavu::MakeBoxChain(layout, 40.0, 40.0, 640.0, 64.0, false);
    restrel::TextCaret caret{id, 0, 0, 0};
    const auto start = std::chrono::steady_clock::now();
    const uint8_t moved = LDInsertText(layout, &caret, text.data(), uint32_t(text.size()), 0);
    *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (moved != 1) {
        std::fprintf(stderr, "the text could not be pasted\n");
        std::exit(1);
    }
    return layout;
}

// Seconds FreeType takes to break the text into lines of the width by its advances at the size.
double FreeTypeFillSeconds(const std::u16string& text, int pixels, int width) {
    benchfreetype::FreeTypeFace freeType;
    FT_Set_Pixel_Sizes(freeType.face, 0, FT_UInt(pixels));
    const auto start = std::chrono::steady_clock::now();
    int lines = 1;
    FT_Pos x = 0;
    for (const char16_t c : text) {
        if (FT_Load_Char(freeType.face, c, FT_LOAD_DEFAULT) != 0) continue;
        const FT_Pos advance = freeType.face->glyph->advance.x;
        if (x + advance > FT_Pos(width) * 64) {
            ++lines;
            x = 0;
        }
        x += advance;
    }
    benchmark::DoNotOptimize(lines);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_RealFaceTextPerCharacter(benchmark::State& state) {
    const std::u16string text = QuickBrownFox(size_t(state.range(0)));
    const bool freeLine = state.range(1) != 0;
    // The peak in a child first, before this process starts the library.
    const long peak = ChildGrowthKilobytes([&]() -> long {
        StartFaces();
        const long before = PeakKilobytes();
        double unused = 0.0;
        LDLayout layout = RealFaceText(text, freeLine, &unused);
        const std::vector<uint8_t> bytes = Saved(layout);
        LDDestroyLayout(layout);
        benchmark::DoNotOptimize(LoadSeconds(bytes, true));
        return PeakKilobytes() - before;
    });
    StartFaces();
    double build = 0, save = 0, load = 0, read = 0, parse = 0;
    for (auto _ : state) {
        LDLayout layout = RealFaceText(text, freeLine, &build);
        const auto start = std::chrono::steady_clock::now();
        const std::vector<uint8_t> bytes = Saved(layout);
        save = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        LDDestroyLayout(layout);
        load = LoadSeconds(bytes, true);
        read = LoadSeconds(bytes);
        parse = BareParseSeconds(bytes);
        state.SetIterationTime(build + save + load);
    }
    const double n = double(text.size());
    state.counters["build_us"] = build / n * 1e6;
    state.counters["save_us"] = save / n * 1e6;
    state.counters["load_us"] = load / n * 1e6;
    state.counters["read_us"] = read / n * 1e6;
    state.counters["x_freetype"] = build / FreeTypeFillSeconds(text, 48, 640);
    state.counters["x_parse"] = load / parse;
    state.counters["peak_B"] = double(peak) * 1024.0 / n;
    LDTerminate();
}
// n and 10 n for each target; 1,000 characters only in the smoke run.
void RealFaceTextSizes(benchmark::internal::Benchmark* run) {
    for (const int64_t line : {0, 1}) {
        run->Args({BenchSmokeOr<int64_t>(10000, 1000), line});
        if (!BenchSmoke()) run->Args({100000, line});
    }
}
BENCHMARK(BM_RealFaceTextPerCharacter)->Apply(RealFaceTextSizes)->Apply(TimedOnce);

// The text of one free line of n characters wrapped within the safe title area's width, its word wrap
// then turned off, at n and 10n (10,000 and 100,000 characters) per character: the next re-layout (as
// every save and load makes) joins its lines into one (join_us), each line pulling back the words of
// the lines after it. Beside it FreeType filling the same text into one line by its advances
// (x_freetype). A flow that lays the line out again for every word it pulls back grows join_us
// tenfold from n to 10n.
void BM_RealFaceLineJoinedPerCharacter(benchmark::State& state) {
    const std::u16string text = QuickBrownFox(size_t(state.range(0)));
    StartFaces();
    double join = 0;
    size_t lines = 0;
    for (auto _ : state) {
        double unused = 0.0;
        LDLayout layout = RealFaceText(text, true, &unused);
        const uint16_t id = LDGetLayerFirstObject(layout, 0);
        const int32_t key = LDGetChainKey(layout, id);
        lines = restrel::FindChainOfObject(*layout, key)->lines.size();
        restrel::ChainProperty properties{};
        properties.version = restrel::kChainPropertyVersion;
        LDGetChainProperties(layout, key, &properties);
        properties.wordWrap = 0;
        LDSetChainProperties(layout, key, &properties);
        const auto start = std::chrono::steady_clock::now();
        LDRelayoutChains(layout);
        join = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const restrel::TextChain& chain = *restrel::FindChainOfObject(*layout, key);
        if (lines < 2 || chain.lines.size() != 1 ||
            size_t(restrel::GetLineCharCount(*chain.lines.front())) != text.size()) {
            std::fprintf(stderr, "the line was not joined\n");
            std::exit(1);
        }
        LDDestroyLayout(layout);
        state.SetIterationTime(join);
    }
    const double n = double(text.size());
    state.counters["lines"] = double(lines);
    state.counters["join_us"] = join / n * 1e6;
    state.counters["x_freetype"] = join / FreeTypeFillSeconds(text, 48, 1 << 30);
    LDTerminate();
}
// 1,000 characters, some twenty lines, in the smoke run.
BENCHMARK(BM_RealFaceLineJoinedPerCharacter)
    ->Arg(BenchSmokeOr(10000, 1000))
    ->Apply(BenchLargerArgs<100000>)
    ->Apply(TimedOnce);

// A layout file of n free lines of DejaVu Sans 48, each a chain of its own, at n and 10n (10,000 and
// 100,000 objects), loaded as the layout engine loads one (LDLoadLayout): per object (load_us, beside a
// bare Xerces-C DOM parse of the bytes, x_parse), and the growth of the peak resident set of a child
// that loads it once, per byte of input (x_input) and per object (peak_B). The lines are written in
// 8-bit text with their place, text and character attributes only, under the sections the writer
// writes for one such line: 100,000 of them as the writer writes them would pass the 64 MB a layout
// file may have. A layout holds at most 65,535 objects (its ids are 16 bits): the lines beyond them
// come without an id and are dropped (objects: those made), the memory staying in proportion to what is
// read all the same.
std::string ManyFreeLines(size_t n) {
    LDLayout layout = LDCreateLayoutSized(720, 486, 1.0);
    if (!layout || LDSetDefaultTextDescription(layout, benchdejavu::DejaVuDescription(layout, 48.0)) != 1) {
        std::fprintf(stderr, "the layout could not be made\n");
        std::exit(1);
    }
    restrel::TextCaret caret{LDCreateObject(layout, 0, 100.0, 200.0, 13), 0, 0, 0};
    LDInsertText(layout, &caret, u"line of text", 12, 0);
    const std::vector<uint8_t> one = Saved(layout);
    LDDestroyLayout(layout);
    std::string text(one.size() / 2, '\0');
    for (size_t i = 0; i < text.size(); ++i) text[i] = char(one[2 * i]);
    const size_t page = text.find("<TextPage>"), pageEnd = text.find("</MergeGroups>");
    const size_t refs = text.find("StyleRef=\""), refsEnd = text.find(" TXKerning", refs);
    if (page == text.npos || pageEnd == text.npos || refs == text.npos || refsEnd == text.npos) {
        std::fprintf(stderr, "the written layout is not as expected\n");
        std::exit(1);
    }
    const std::string attributes = text.substr(refs, refsEnd - refs);
    std::string lines = "<TextPage>";
    lines.reserve(n * 320);
    for (size_t i = 1; i <= n; ++i) {
        // Ids past the 16 bits of a layout's go without one: the reader makes no object for them.
        const std::string id = i < 65536 ? " objectID=\"" + std::to_string(i) + "\"" : std::string();
        lines += "<TextChain><TextLine Version=\"2\"" + id + "><BaseProperties Version=\"5\"><txBase>" +
                 std::to_string(100 + i % 300) +
                 ".</txBase><XPos>100.</XPos></BaseProperties><TRString>line " + std::to_string(i % 1000) +
                 "</TRString><RunLengthEncodedCharacterAttributes>" + "<CharacterAttributes RunCount=\"" +
                 std::to_string(6 + std::to_string(i % 1000).size()) + "\" " + attributes +
                 " /></RunLengthEncodedCharacterAttributes></TextLine></TextChain>";
    }
    lines += "</TextPage><MergeGroups>";
    return text.substr(0, page) + lines + text.substr(pageEnd);
}

void BM_ManyObjectsLoadPerObject(benchmark::State& state) {
    const size_t n = size_t(state.range(0));
    StartFaces();
    const std::string file = ManyFreeLines(n);
    const std::vector<uint8_t> bytes(file.begin(), file.end());
    LDTerminate();
    size_t made = 0;
    const long peak = ChildGrowthKilobytes([&]() -> long {
        StartFaces();
        LDLayout layout = LDCreateLayout(1);
        auto* const block = new HeapDataBlock(uint32_t(bytes.size()));
        block->Write(bytes.data(), uint32_t(bytes.size()));
        const long before = PeakKilobytes();
        const uint8_t loaded = LDLoadLayout(layout, block);
        return loaded == 1 ? PeakKilobytes() - before : -1;
    });
    StartFaces();
    double load = 0, parse = 0;
    for (auto _ : state) {
        LDLayout layout = LDCreateLayout(1);
        auto* const block = new HeapDataBlock(uint32_t(bytes.size()));
        block->Write(bytes.data(), uint32_t(bytes.size()));
        const auto start = std::chrono::steady_clock::now();
        const uint8_t loaded = LDLoadLayout(layout, block);
        load = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        block->Release();
        made = 0;
        for (const auto& [objectId, object] : layout->objects) made += object ? 1 : 0;
        LDDestroyLayout(layout);
        if (loaded != 1) {
            std::fprintf(stderr, "the layout could not be loaded\n");
            std::exit(1);
        }
        parse = BareParseSeconds(bytes, u"UTF-8");
        state.SetIterationTime(load);
    }
    state.counters["objects"] = double(made);
    state.counters["input_MB"] = double(bytes.size()) / double(1 << 20);
    state.counters["load_us"] = load / double(n) * 1e6;
    state.counters["x_parse"] = load / parse;
    state.counters["x_input"] = double(peak) * 1024.0 / double(bytes.size());
    state.counters["peak_B"] = double(peak) * 1024.0 / double(n);
    LDTerminate();
}
// The smoke run loads 1,000 objects.
BENCHMARK(BM_ManyObjectsLoadPerObject)
    ->Arg(BenchSmokeOr(10000, 1000))
    ->Apply(BenchLargerArgs<60000, 100000>)
    ->Apply(TimedOnce);

void BM_OneLineChainsPerChain(benchmark::State& state) {
    StartFaces();
    const int64_t n = state.range(0);
    double build = 0, save = 0, load = 0;
    for (auto _ : state) {
        LDLayout layout = LDCreateLayoutSized(720, 486, 1.0);
        auto start = std::chrono::steady_clock::now();
        for (int64_t i = 0; i < n; ++i) {
            const uint16_t id = LDCreateObject(layout, 0, 10.0 + double(i % 600), 40.0 + double(i % 400), 13);
            restrel::TextCaret caret{id, 0, 0, 0};
            LDInsertText(layout, &caret, u"one line", 8, 0);
        }
        build = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        start = std::chrono::steady_clock::now();
        const std::vector<uint8_t> bytes = Saved(layout);
        save = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        LDDestroyLayout(layout);
        load = LoadSeconds(bytes);
        state.SetIterationTime(build + save + load);
    }
    state.counters["build_us"] = build / double(n) * 1e6;
    state.counters["save_us"] = save / double(n) * 1e6;
    state.counters["load_us"] = load / double(n) * 1e6;
    LDTerminate();
}
// The smoke run builds 100 chains.
BENCHMARK(BM_OneLineChainsPerChain)
    ->Arg(BenchSmokeOr(1000, 100))
    ->Apply(BenchLargerArgs<10000>)
    ->Apply(TimedOnce);

void BM_ReadRenderGroupsPerGroup(benchmark::State& state) {
    StartFaces();
    std::string text = "<LumaretLayouts><Layout><Layers><Layer><MergeGroups>";
    for (int64_t i = 0; i < state.range(0); ++i) text += "<Group><opacity>1.</opacity></Group>";
    text += "</MergeGroups></Layer></Layers></Layout></LumaretLayouts>";
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    for (auto _ : state) state.SetIterationTime(LoadSeconds(bytes));
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
    LDTerminate();
}
BENCHMARK(BM_ReadRenderGroupsPerGroup)->Arg(10000)->Apply(BenchLargerArgs<100000>)->Apply(TimedOnce);

// A line of n characters under n style records that each cover the whole line (a later record's style
// wins), read from layout XML at 2,000 and 20,000, per record: each character is painted once, so the
// per-record time stays flat from n to 10n (painting every record's range would grow it tenfold).
void BM_ReadOverlappingRecordsPerRecord(benchmark::State& state) {
    StartFaces();
    const int64_t n = state.range(0);
    std::string text =
        "<LumaretLayouts><Layout><Styles><Style><StyleBase><styleRef>30</styleRef></StyleBase>"
        "</Style></Styles><Layers><Layer><TPages><TextLine objectID=\"2\" Version=\"2\"><TRString>";
    text.append(size_t(n), 'x');
    text += "</TRString><BaseID><styleRef>30</styleRef></BaseID><SubTextRecords>";
    for (int64_t i = 0; i < n; ++i)
        text += "<SubTextRecord><AppliedRange><subFirst>0</subFirst><subLength>" + std::to_string(n) +
                "</subLength></AppliedRange><BaseID><styleRef>" + std::to_string(30 + i % 2) +
                "</styleRef></BaseID></SubTextRecord>";
    text += "</SubTextRecords><BoxData><active>true</active></BoxData></TextLine></TPages></Layer></Layers>"
            "</Layout></LumaretLayouts>";
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    for (auto _ : state) state.SetIterationTime(LoadSeconds(bytes));
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
    LDTerminate();
}
BENCHMARK(BM_ReadOverlappingRecordsPerRecord)->Arg(2000)->Apply(BenchLargerArgs<20000>)->Apply(TimedOnce);

} // namespace
