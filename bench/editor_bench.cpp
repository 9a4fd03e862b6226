// Benchmarks of a generated schema accessor against reading and writing the field through its key,
// of binding a whole project to its schema against copying it, and of new list names.
//
// Each accessor call builds one temporary field editor, which registers with the node's cache and
// unregisters again.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "bench/BenchSmoke.h"
#include "dvd/model/ProjectRootSchemas.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/KeyGroup.h"
#include "dvd/vocabulary/ProgramChainKeys.h"
#include "dvd/vocabulary/TrackKeys.h"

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

// ---- A whole project: BindSchema against AssignTree -------------------------------------------------

// A plain project tree as a file reader leaves it: `pgcs` program chains of `tracks` tracks of
// `segments` segments each, with the values and subtrees an authored project typically stores.
NodePtr MakeProject(uint32_t pgcs, uint32_t tracks, uint32_t segments) {
    namespace PGC = DravelCore::PGCKeys;
    namespace Trk = DravelCore::TrackKeys;
    namespace Seg = DravelCore::SegmentKeys;
    NodePtr root(new AVTree(InternName("Project")));
    AVTreeArray* list = root->AsTree()->NewChildArray("PGC");
    for (uint32_t p = 0; p < pgcs; ++p) {
        AVTree* pgc = list->NewChildTree(("P" + std::to_string(p) + "pgc").c_str());
        FieldKey::Set<std::string>(PGC::domain, *pgc, "VTS");
        FieldKey::Set<std::string>(PGC::vtsIDReference, *pgc, "Avts");
        FieldKey::Set<std::u16string>(DravelCore::PGCOverviewKeys::userName, *pgc->NewChildTree("overview"),
                                      u"Movie");
        AVTreeArray* trackArray = pgc->NewChildArray("track");
        for (uint32_t t = 0; t < tracks; ++t) {
            AVTree* track = trackArray->NewChildTree(("T" + std::to_string(t) + "trk").c_str());
            FieldKey::Set<std::string>(Trk::trackType, *track, t == 0 ? "VIDEO" : "AUDIO");
            FieldKey::Set<uint32_t>(Trk::logicalSequence, *track, t + 1);
            FieldKey::Set<bool>(DravelCore::TrackOverviewKeys::selected, *track->NewChildTree("overview"),
                                true);
            AVTreeArray* stream = track->NewChildArray("Stream");
            for (uint32_t s = 0; s < segments; ++s) {
                AVTree* segment = stream->NewChildTree(("S" + std::to_string(s) + "strm").c_str());
                FieldKey::Set<double>(Seg::pgcRelativeStartTime, *segment, 2.0 * s);
                FieldKey::Set<double>(Seg::pgcRelativePlayTime, *segment, 2.0);
                FieldKey::Set<std::string>(Seg::streamName, *segment, "clip.m2v");
                FieldKey::Set<uint32_t>(Seg::streamClassType, *segment, 0x10000u);
                AVTree* ref = segment->NewChildTree("streamRef");
                FieldKey::Set<std::string>(DravelCore::StreamRefKeys::SFRef, *ref, "Asf");
                FieldKey::Set<uint32_t>(DravelCore::StreamRefKeys::StreamID, *ref, s + 1);
            }
        }
    }
    return root;
}

// An editor with nothing of its own, for AssignTree.
class ProjectCopyEditor : public EditorBase {
public:
    using EditorBase::EditorBase;
    EditorBase* Clone() const override { return new ProjectCopyEditor(*this); }
};

// Args: {program chains, tracks each, segments each}; 10 program chains in the smoke run
// (bench/BenchSmoke.h).
#define PROJECT_BENCH_ARGS                                                                                   \
    Args({BenchSmokeOr<int64_t>(100, 10), 6, 50})                                                            \
        ->ArgNames({"pgcs", "tracks", "segments"})                                                           \
        ->Unit(benchmark::kMillisecond)

// A read project is bound with flags 10: its own table and every subtree below, dropping what no
// key names. Each iteration binds a fresh plain copy (the copy is not timed).
void BM_ProjectBindSchema(benchmark::State& state) {
    const NodePtr project =
        MakeProject(static_cast<uint32_t>(state.range(0)), static_cast<uint32_t>(state.range(1)),
                    static_cast<uint32_t>(state.range(2)));
    for (auto _ : state) {
        state.PauseTiming();
        NodePtr copy(project->Clone());
        state.ResumeTiming();
        DravelCore::DREditorBase::kSchema.BindSchema(copy->AsMultiNode(), 10);
        state.PauseTiming();
        copy.Reset();
        state.ResumeTiming();
    }
}

// The same project copied child by child into an empty root through an editor (no undo log).
void BM_ProjectAssignTree(benchmark::State& state) {
    const NodePtr project =
        MakeProject(static_cast<uint32_t>(state.range(0)), static_cast<uint32_t>(state.range(1)),
                    static_cast<uint32_t>(state.range(2)));
    for (auto _ : state) {
        state.PauseTiming();
        NodePtr target(new AVTree(InternName("Project")));
        {
            ProjectCopyEditor editor(
                EditorLocator{target->AsMultiNode(), target->AsMultiNode(), AVUndoAccessor(), nullptr});
            state.ResumeTiming();
            editor.AssignTree(project->AsMultiNode());
            state.PauseTiming();
        }
        target.Reset();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_ProjectBindSchema)->PROJECT_BENCH_ARGS;
BENCHMARK(BM_ProjectAssignTree)->PROJECT_BENCH_ARGS;

// ---- Unique names past the names a list holds ----------------------------------------------------------

NameRecord gBenchPgc("pgc");

// A list of n elements whose name counter was lost (a file written by another program) takes n
// more: the first new name skips the n names in use, the rest follow on. The time per element
// stays flat as n grows, since the counter only advances.
void BM_AppendPastHeldNames(benchmark::State& state) {
    const auto n = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        NodePtr root(new AVTree(InternName("Project")));
        AVTreeArray* array = root->AsTree()->NewChildArray("pgcArray");
        EditorArray<ProjectCopyEditor> list(
            EditorLocator{array, root->AsMultiNode(), AVUndoAccessor(), &gBenchPgc});
        for (uint32_t i = 0; i < n; ++i) list.Append();
        root->AsMultiNode()->RemoveChild("uniqueCounts");
        state.ResumeTiming();
        for (uint32_t i = 0; i < n; ++i) list.Append();
        state.PauseTiming();
        list.Detach();
        root.Reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_AppendPastHeldNames)->RangeMultiplier(4)->Range(1000, 16000)->Complexity(benchmark::oN);

} // namespace
