// Benchmarks of the binary tree format against the text format: writing and reading one tree of about
// a million nodes, in memory.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchSmoke.h"
#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/platform/base/text/NameAtom.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/formats/TreeBinary.h"
#include "dvd/tree/formats/TreeText.h"

namespace {

// 7 nodes each: 1,001,002 nodes with the root and the array; a tenth in the smoke run (bench/BenchSmoke.h).
const uint32_t kRecords = BenchSmokeOr<uint32_t>(143000, 14300);

// A project-like tree: an array of small records holding every scalar storage class.
const NodePtr& Tree() {
    // Built on the first call and kept for the whole run. Binary() and Text() cache what they
    // derive from this tree, so changing it later would leave them out of step with it.
    static const NodePtr root = [] {
        NodePtr tree(new AVTree(InternName("Project")));
        AVTreeArray& items = *tree.AsTree()->NewChildArray("Items");
        const NameAtom name = InternName("Name"), index = InternName("Index"), size = InternName("Size"),
                       ratio = InternName("Ratio"), flags = InternName("Flags"), on = InternName("Enabled");
        for (uint32_t i = 0; i < kRecords; ++i) {
            AVTree& item = *items.NewChildTree();
            item.AddChild(new AVTreeLeaf(name, "clip " + std::to_string(i)));
            item.AddChild(new AVTreeLeaf(index, i));
            // Widened before multiplying, because the product passes 32 bits from i = 41011 on
            // (41011 * 104729 = 4295041019).
            item.AddChild(new AVTreeLeaf(size, uint64_t{i} * 104729u));
            item.AddChild(new AVTreeLeaf(ratio, i / 7.0));
            // The 32-bit product wraps by design of unsigned arithmetic: i = 2 gives 1013904226.
            // This spreads the values over the whole range instead of leaving them small.
            item.AddChild(new AVTreeLeaf(flags, i * 2654435761u, kFormatHex));
            item.AddChild(new AVTreeLeaf(on, i % 3 == 0));
        }
        return tree;
    }();
    return root;
}

// Serialized once from Tree(); it is both the input of the read benchmark and the source of the
// size reserved when writing.
const std::vector<uint8_t>& Binary() {
    static const std::vector<uint8_t> bytes = [] {
        MemoryStream out;
        WriteAVTreeBinary(out, *Tree());
        return out.Data();
    }();
    return bytes;
}

const std::string& Text() {
    static const std::string text = [] {
        std::ostringstream out;
        out << *Tree();
        return out.str();
    }();
    return text;
}

void BM_WriteTreeBinary(benchmark::State& state) {
    // Fetched before the loop, so building the tree is not timed.
    const AVTreeBase& root = *Tree();
    for (auto _ : state) {
        MemoryStream out;
        // The final size is known from Binary(), so the buffer need not regrow during the write.
        out.Data().reserve(Binary().size());
        WriteAVTreeBinary(out, root);
        benchmark::DoNotOptimize(out.Data().data());
    }
    // Counts the seven nodes of each record and leaves out the root and the array: 143000 * 7 =
    // 1001000 per iteration.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRecords * 7);
    state.counters["file_bytes"] = static_cast<double>(Binary().size());
}
BENCHMARK(BM_WriteTreeBinary)->Unit(benchmark::kMillisecond);

void BM_ReadTreeBinary(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = Binary();
    for (auto _ : state) {
        // A read uses up its stream, so each iteration needs a new one; its construction stays off
        // the clock. Destroying the tree and the stream at the end of the body is timed.
        state.PauseTiming();
        MemoryStream in(bytes);
        state.ResumeTiming();
        NodePtr root(ReadAVTreeBinary(in));
        benchmark::DoNotOptimize(root.Get());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRecords * 7);
}
BENCHMARK(BM_ReadTreeBinary)->Unit(benchmark::kMillisecond);

void BM_WriteTreeText(benchmark::State& state) {
    const AVTreeBase& root = *Tree();
    for (auto _ : state) {
        std::ostringstream out;
        out << root;
        // The position depends on everything written, and reading it avoids the copy that str()
        // would make.
        benchmark::DoNotOptimize(out.tellp());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRecords * 7);
    state.counters["file_bytes"] = static_cast<double>(Text().size());
}
BENCHMARK(BM_WriteTreeText)->Unit(benchmark::kMillisecond);

void BM_ParseTreeText(benchmark::State& state) {
    const std::string& text = Text();
    for (auto _ : state) {
        // The string stream copies the text, and here that copy is part of the measured time.
        std::istringstream in(text);
        NodePtr root(ParseAVTreeText(in));
        benchmark::DoNotOptimize(root.Get());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRecords * 7);
}
BENCHMARK(BM_ParseTreeText)->Unit(benchmark::kMillisecond);

} // namespace
