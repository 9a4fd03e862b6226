// Benchmarks of a directory-entry folder of 10,000 entries: look-up by name and the entry count,
// against a linear scan of the names in a std::vector<std::string>, and against a look-up that makes
// an editor for every element it passes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/tree/AVTree.h"

namespace {

constexpr uint32_t kEntries = 10000;

std::string NameAt(uint32_t i) {
    return "FILE" + std::to_string(i) + ".VOB";
}

// A root folder, bound to its keys as a read script is, holding kEntries files; every tenth is a
// folder holding one file.
struct Folder {
    NodePtr root{new AVTree(InternName("DirEntry"))};
    Image::DirEntry top;
    std::vector<std::string> names;

    Folder() {
        Image::RegisterDirEntryPrototypes();
        Image::DirEntryEditorBase::kSchema.BindSchema(root->AsMultiNode(), 0);
        top = Image::DirEntry(
            EditorLocator{root->AsMultiNode(), root->AsMultiNode(), AVUndoAccessor(), nullptr});
        top.SetIsDirectory(true);
        Image::DirEntryArray entries = top.GetEntries();
        for (uint32_t i = 0; i < kEntries; ++i) {
            Image::DirEntry entry = entries.AppendNew();
            entry.SetName(NameAt(i));
            names.push_back(NameAt(i));
            if (i % 10 == 9) {
                entry.SetIsDirectory(true);
                entry.GetEntries().AppendNew().SetName("inner");
            }
        }
    }
};

Folder& TheFolder() {
    static Folder folder;
    return folder;
}

// The last entry's name in another letter case: every element is compared.
const std::string& WantedNoCase() {
    static const std::string wanted = "file9999.vob";
    return wanted;
}

void BM_DirLookupExact(benchmark::State& state) {
    Folder& folder = TheFolder();
    const Image::DirEntryArray entries = folder.top.GetEntries();
    const std::string wanted = NameAt(kEntries - 1);
    Image::DirEntry found;
    for (auto _ : state) benchmark::DoNotOptimize(entries.Lookup(wanted, found, true));
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_DirLookupExact)->Unit(benchmark::kMicrosecond);

void BM_DirLookupNoCase(benchmark::State& state) {
    Folder& folder = TheFolder();
    const Image::DirEntryArray entries = folder.top.GetEntries();
    Image::DirEntry found;
    for (auto _ : state) benchmark::DoNotOptimize(entries.Lookup(WantedNoCase(), found, false));
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_DirLookupNoCase)->Unit(benchmark::kMicrosecond);

// The same exact look-up with one Image::DirEntry made per element, as a naive walk would.
void BM_DirLookupEditorPerElement(benchmark::State& state) {
    Folder& folder = TheFolder();
    const Image::DirEntryArray entries = folder.top.GetEntries();
    const std::string wanted = NameAt(kEntries - 1);
    std::string name;
    for (auto _ : state) {
        bool hit = false;
        for (const Image::DirEntry entry : entries) {
            entry.GetName(&name);
            if (name == wanted) {
                hit = true;
                break;
            }
        }
        benchmark::DoNotOptimize(hit);
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_DirLookupEditorPerElement)->Unit(benchmark::kMicrosecond);

void BM_VectorScanExact(benchmark::State& state) {
    const std::vector<std::string>& names = TheFolder().names;
    const std::string wanted = NameAt(kEntries - 1);
    for (auto _ : state) {
        bool hit = false;
        for (const std::string& name : names) {
            if (name == wanted) {
                hit = true;
                break;
            }
        }
        benchmark::DoNotOptimize(hit);
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_VectorScanExact)->Unit(benchmark::kMicrosecond);

void BM_DirCountEntries(benchmark::State& state) {
    Folder& folder = TheFolder();
    for (auto _ : state) {
        int32_t folders = 0;
        benchmark::DoNotOptimize(folder.top.CountEntries(&folders));
        benchmark::DoNotOptimize(folders);
    }
    state.SetItemsProcessed(state.iterations() * (kEntries + kEntries / 10));
}
BENCHMARK(BM_DirCountEntries)->Unit(benchmark::kMicrosecond);

void BM_VectorCount(benchmark::State& state) {
    const std::vector<std::string>& names = TheFolder().names;
    for (auto _ : state) {
        int32_t count = 0;
        for (const std::string& name : names) count += name.empty() ? 0 : 1;
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_VectorCount)->Unit(benchmark::kMicrosecond);

} // namespace
