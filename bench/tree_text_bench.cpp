// Benchmarks of the tree text format: writing and parsing a 10 MB text against std::istream::get.
// Reading the same bytes one at a time with std::istream::get is the floor any parser of a stream pays.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <istream>
#include <sstream>
#include <string>

#include "bench/BenchSmoke.h"
#include "dvd/platform/base/text/NameAtom.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/formats/TreeText.h"

namespace {

// A tenth in the smoke run (bench/BenchSmoke.h).
const std::size_t kTextBytes = BenchSmokeOr<std::size_t>(10, 1) * 1000 * 1000;

// An array of small records, every scalar storage class in each, with a text of about 10 MB.
const NodePtr& Tree() {
    static const NodePtr root = [] {
        NodePtr tree(new AVTree(InternName("Settings")));
        AVTreeArray& items = *tree.AsTree()->NewChildArray("Items");
        const NameAtom name = InternName("Name"), index = InternName("Index"), size = InternName("Size"),
                       ratio = InternName("Ratio"), flags = InternName("Flags"), on = InternName("Enabled");
        const auto add = [&](uint32_t i) {
            AVTree& item = *items.NewChildTree();
            item.AddChild(new AVTreeLeaf(name, "item number " + std::to_string(i) + "\twith \"quotes\""));
            item.AddChild(new AVTreeLeaf(index, i));
            item.AddChild(new AVTreeLeaf(size, uint64_t{i} * 104729u));
            item.AddChild(new AVTreeLeaf(ratio, i / 7.0));
            item.AddChild(new AVTreeLeaf(flags, i * 2654435761u, kFormatHex));
            item.AddChild(new AVTreeLeaf(on, i % 3 == 0));
        };
        // The size of the first records gives the count that fills 10 MB.
        constexpr uint32_t kSample = 1024;
        for (uint32_t i = 0; i < kSample; ++i) add(i);
        std::ostringstream out;
        out << *tree;
        const auto count = static_cast<uint32_t>(kTextBytes * kSample / out.str().size() + 1);
        for (uint32_t i = kSample; i < count; ++i) add(i);
        return tree;
    }();
    return root;
}

const std::string& Text() {
    static const std::string text = [] {
        std::ostringstream out;
        out << *Tree();
        return out.str();
    }();
    return text;
}

void BM_WriteTreeText(benchmark::State& state) {
    const AVTreeBase& root = *Tree();
    for (auto _ : state) {
        std::ostringstream out;
        out << root;
        benchmark::DoNotOptimize(out.tellp());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Text().size()));
}
BENCHMARK(BM_WriteTreeText)->Unit(benchmark::kMillisecond);

void BM_ParseTreeText(benchmark::State& state) {
    const std::string& text = Text();
    for (auto _ : state) {
        std::istringstream in(text);
        NodePtr root(ParseAVTreeText(in));
        benchmark::DoNotOptimize(root.Get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseTreeText)->Unit(benchmark::kMillisecond);

void BM_IstreamGet(benchmark::State& state) {
    const std::string& text = Text();
    for (auto _ : state) {
        std::istringstream in(text);
        uint32_t sum = 0;
        for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get())
            sum += static_cast<uint32_t>(c);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_IstreamGet)->Unit(benchmark::kMillisecond);

} // namespace
