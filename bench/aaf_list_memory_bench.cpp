// Memory the AAF stand-in holds for lists of n one-byte elements in all that are not integers
// (variable arrays of an enumeration over UInt8, of 10000 elements each: a property's value holds at
// most 65535 bytes), made through its interfaces and read back from a saved file, as bytes per element
// at n and 10n; beside pyaaf2 reading the same lists from the same file.
#include <benchmark/benchmark.h>

#include "bench/BenchHostFolder.h"
#include "bench/BenchPaths.h"
#include "bench/BenchSmoke.h"
#include "outside/aaf/Aaf.h"

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace aaf_list_memory {

constexpr aaf::AUID kHeaderClass = {
    0x0D010101, 0x0101, 0x2F00, {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x06, 0x01, 0x01}};
constexpr aaf::AUID kEnumerationClass = {
    0x0D010101, 0x0207, 0x0000, {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x06, 0x01, 0x01}};
constexpr aaf::AUID kVariableArrayClass = {
    0x0D010101, 0x0209, 0x0000, {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x06, 0x01, 0x01}};
constexpr aaf::AUID kUInt8 = {0x01010100, 0, 0, {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x04, 0x01, 0x01}};
constexpr aaf::AUID kSmall = {0x66666671, 0, 0, {5}};
constexpr aaf::AUID kSmalls = {0x66666672, 0, 0, {5}};
// The header's list properties "Smalls<j>", j from 0.
constexpr aaf::AUID SmallsProperty(uint32_t j) {
    return {0x66660000 + j, 0, 0, {5}};
}
constexpr int64_t kPerList = 10000;

// Ends the benchmark on a failed call.
struct Failed {};
void Check(aaf::HRESULT hr) {
    if (hr < 0) throw Failed{};
}

// A counted interface released at the end of its scope.
template <typename T> struct Counted {
    T* p = nullptr;
    ~Counted() {
        if (p) p->Release();
    }
    T** out() { return &p; }
    void** raw() { return reinterpret_cast<void**>(&p); }
    T* operator->() const { return p; }
};

// Bytes the process's heap holds in use now, large blocks the allocator maps on their own included.
size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The benchmark's own folder for what it writes, removed when the program ends.
const std::filesystem::path& Folder() {
    static const BenchHostFolder folder("aaf-list-memory-bench", 'L');
    return folder.path();
}

// The header's lists of `elements` values of the enumeration in all ("One", "Two", "Three" in turn),
// made in a new file; the heap bytes the list values took are added to `made`. The file is saved to
// `path`.
void MakeFile(const std::filesystem::path& path, int64_t elements, size_t& made) {
    aaf::ProductIdentification id;
    Counted<aaf::IAAFFile> file;
    const std::u16string name = path.u16string();
    Check(aaf::AAFFileOpenNewModify(name.c_str(), 0, &id, file.out()));
    Counted<aaf::IAAFDictionary> dictionary;
    Check(file->GetDictionary(dictionary.out()));
    Counted<aaf::IAAFTypeDef> uint8;
    Check(dictionary->LookupTypeDef(kUInt8, uint8.out()));
    Counted<aaf::IAAFTypeDefEnum> small;
    Check(dictionary->CreateMetaInstance(kEnumerationClass, aaf::kIidIAAFTypeDefEnum,
                                         reinterpret_cast<aaf::IUnknown**>(small.out())));
    const int64_t values[] = {1, 2, 3};
    const char16_t* const names[] = {u"One", u"Two", u"Three"};
    Check(small->Initialize(kSmall, uint8.p, values, names, 3, u"Small"));
    Counted<aaf::IAAFTypeDef> smallType;
    Check(small->QueryInterface(aaf::kIidIAAFTypeDef, smallType.raw()));
    Check(dictionary->RegisterTypeDef(smallType.p));
    Counted<aaf::IAAFTypeDefVariableArray> smalls;
    Check(dictionary->CreateMetaInstance(kVariableArrayClass, aaf::kIidIAAFTypeDefVariableArray,
                                         reinterpret_cast<aaf::IUnknown**>(smalls.out())));
    Check(smalls->Initialize(kSmalls, smallType.p, u"SmallArray"));
    Counted<aaf::IAAFTypeDef> smallsType;
    Check(smalls->QueryInterface(aaf::kIidIAAFTypeDef, smallsType.raw()));
    Check(dictionary->RegisterTypeDef(smallsType.p));
    Counted<aaf::IAAFClassDef> headerClass;
    Check(dictionary->LookupClassDef(kHeaderClass, headerClass.out()));
    Counted<aaf::IAAFHeader> header;
    Check(file->GetHeader(header.out()));
    Counted<aaf::IAAFObject> object;
    Check(header->QueryInterface(aaf::kIidIAAFObject, object.raw()));
    for (uint32_t j = 0; int64_t(j) * kPerList < elements; ++j) {
        const std::string text = "Smalls" + std::to_string(j);
        const std::u16string name(text.begin(), text.end());
        Counted<aaf::IAAFPropertyDef> property;
        Check(headerClass->RegisterOptionalPropertyDef(SmallsProperty(j), name.c_str(), smallsType.p,
                                                       property.out()));
        const size_t before = HeapInUse();
        Counted<aaf::IAAFPropertyValue> list;
        Check(smalls->CreateEmptyValue(list.out()));
        // Each element a value of its own, as a caller reading elements one by one makes them.
        for (int64_t i = j * kPerList; i < std::min(elements, (j + 1) * kPerList); ++i) {
            Counted<aaf::IAAFPropertyValue> element;
            Check(small->CreateValueFromName(names[i % 3], element.out()));
            Check(smalls->AppendElement(list.p, element.p));
        }
        made += HeapInUse() - before;
        Check(object->SetPropertyValue(property.p, list.p));
    }
    Check(file->Save());
    Check(file->Close());
}

// The heap bytes a file holds open in the stand-in's reader.
size_t ReadFile(const std::filesystem::path& path) {
    const std::u16string name = path.u16string();
    const size_t before = HeapInUse();
    Counted<aaf::IAAFFile> file;
    Check(aaf::AAFFileOpenExistingRead(name.c_str(), 0, file.out()));
    return HeapInUse() - before;
}

// The stand-in: bytes per element of the list made, and of the file read, beyond those of the same
// file with an empty list.
void BM_AafListMemory(benchmark::State& state) {
    const int64_t elements = state.range(0);
    const std::filesystem::path empty = Folder() / "empty.aaf", full = Folder() / "full.aaf";
    size_t made = 0, read = 0;
    try {
        size_t unused = 0;
        MakeFile(empty, 0, unused);
        for (auto _ : state) {
            MakeFile(full, elements, made);
            read += ReadFile(full) - ReadFile(empty);
        }
    } catch (const Failed&) {
        state.SkipWithError("a call of the AAF stand-in failed");
        return;
    }
    const double per = double(elements) * double(state.iterations());
    state.counters["made bytes/element"] = double(made) / per;
    state.counters["read bytes/element"] = double(read) / per;
    state.counters["file bytes/element"] =
        double(std::filesystem::file_size(full) - std::filesystem::file_size(empty)) / double(elements);
}
// The smoke run (bench/BenchSmoke.h) lists 20,000 elements (two lists).
BENCHMARK(BM_AafListMemory)
    ->Arg(BenchSmokeOr(100000, 20000))
    ->Apply(BenchLargerArgs<1000000>)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// pyaaf2 reading the same lists from a file the stand-in wrote: the bytes Python's allocator holds for
// the decoded lists (tracemalloc), per element.
void BM_Pyaaf2ListMemory(benchmark::State& state) {
    const std::string pyaaf2 = BenchPath("PYAAF2_DIR");
    if (pyaaf2.empty() || !std::filesystem::is_directory(std::filesystem::path(pyaaf2) / "aaf2"))
        return state.SkipWithError("pyaaf2 is not listed or not there");
    const int64_t elements = state.range(0);
    const std::filesystem::path path = Folder() / "pyaaf2.aaf";
    try {
        size_t unused = 0;
        MakeFile(path, elements, unused);
    } catch (const Failed&) {
        state.SkipWithError("a call of the AAF stand-in failed");
        return;
    }
    const std::string command = "PYTHONPATH='" + pyaaf2 +
                                "' /usr/bin/python3 -c \"import aaf2, tracemalloc\n"
                                "f = aaf2.open('" +
                                path.string() +
                                "', 'r')\n"
                                "p = [f.header.get('Smalls%d' % j) for j in range(" +
                                std::to_string((elements + kPerList - 1) / kPerList) +
                                ")]\n"
                                "tracemalloc.start()\n"
                                "v = [q.value for q in p]\n"
                                "print(tracemalloc.get_traced_memory()[0], sum(len(w) for w in v))\n\"";
    double bytes = 0;
    for (auto _ : state) {
        FILE* pipe = popen(command.c_str(), "r");
        long long held = 0, count = 0;
        const bool read = pipe && std::fscanf(pipe, "%lld %lld", &held, &count) == 2;
        if (pipe) pclose(pipe);
        if (!read || count != elements) return state.SkipWithError("pyaaf2 did not read the list");
        bytes += double(held);
    }
    state.counters["read bytes/element"] = bytes / double(elements) / double(state.iterations());
}
BENCHMARK(BM_Pyaaf2ListMemory)
    ->Arg(BenchSmokeOr(100000, 20000))
    ->Apply(BenchLargerArgs<1000000>)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace aaf_list_memory
