// Benchmarks of a generated schema accessor against reading and writing the field through its key.
//
// Each accessor call builds one temporary field editor, which registers with the node's cache and
// unregisters again.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <iterator>
#include <vector>

#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/KeyGroup.h"

namespace {

namespace ClipKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("Clip");
const AVTreeKey count = AVTreeKey::MakeInt("count", 0u, 0, 0);
const AVTreeKey gain = AVTreeKey::MakeDouble("gain", 0.0, 0, 1);
const AVTreeKey name = AVTreeKey::MakeString("name", "", 0, 2);
constinit const AVTreeKey* const kKeys[] = {&count, &gain, &name};
constinit const KeyGroup kGroup{&kNodeName,      &kPrototype, std::begin(kKeys),
                                std::end(kKeys), nullptr,     nullptr};
} // namespace ClipKeys

class ClipEditor : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    explicit ClipEditor(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
    EditorBase* Clone() const override { return new ClipEditor(*this); }

    uint32_t GetCount() const { return GetField<LimitsFieldEditor<uint32_t, 0, 2>>(ClipKeys::count); }
    void SetCount(uint32_t v) { SetField<LimitsFieldEditor<uint32_t, 0, 2>>(ClipKeys::count, v); }
};
constinit const SchemaClass ClipEditor::kSchema{"Bench::ClipEditorBase", &ClipKeys::kGroup, nullptr, nullptr};

// A clip node, static (bound to its keys) or dynamic (fields as named children), with `others`
// further editors registered with its cache, and the editor the accessors run on.
struct Clip {
    NodePtr tree;
    std::vector<ClipEditor> others;
    ClipEditor* editor = nullptr;

    Clip(bool bound, int64_t others) : tree(new AVTree(InternName("Clip"))) {
        if (bound) ClipEditor::kSchema.BindSchema(tree->AsMultiNode(), 0);
        const EditorLocator locator{tree->AsMultiNode(), tree->AsMultiNode(), AVUndoAccessor(), nullptr};
        this->others.reserve(static_cast<std::size_t>(others) + 1);
        for (int64_t i = 0; i <= others; ++i) this->others.emplace_back(locator);
        editor = &this->others.back();
        editor->SetCount(1); // a stored value, so that the dynamic form has a child to find
    }
};

void BM_AccessorGet(benchmark::State& state) {
    Clip clip(state.range(0) != 0, state.range(1));
    for (auto _ : state) benchmark::DoNotOptimize(clip.editor->GetCount());
}

void BM_FieldKeyGet(benchmark::State& state) {
    Clip clip(state.range(0) != 0, state.range(1));
    const AVTreeBase& tree = *clip.tree;
    for (auto _ : state) benchmark::DoNotOptimize(FieldKey::Get<uint32_t>(ClipKeys::count, tree));
}

// Alternates between two values that both differ from the default, so every call writes.
void BM_AccessorSet(benchmark::State& state) {
    Clip clip(state.range(0) != 0, state.range(1));
    uint32_t value = 1;
    for (auto _ : state) {
        value ^= 3u; // 1, 2, 1, ...
        clip.editor->SetCount(value);
    }
}

void BM_FieldKeySet(benchmark::State& state) {
    Clip clip(state.range(0) != 0, state.range(1));
    AVTreeBase& tree = *clip.tree;
    uint32_t value = 1;
    for (auto _ : state) {
        value ^= 3u;
        FieldKey::Set<uint32_t>(ClipKeys::count, tree, value);
    }
}

// Args: {bound to the key table, further editors registered with the node}.
#define EDITOR_BENCH_ARGS ArgsProduct({{1, 0}, {0, 100}})->ArgNames({"static", "editors"})
BENCHMARK(BM_AccessorGet)->EDITOR_BENCH_ARGS;
BENCHMARK(BM_FieldKeyGet)->EDITOR_BENCH_ARGS;
BENCHMARK(BM_AccessorSet)->EDITOR_BENCH_ARGS;
BENCHMARK(BM_FieldKeySet)->EDITOR_BENCH_ARGS;

} // namespace
