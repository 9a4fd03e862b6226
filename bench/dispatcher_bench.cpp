// Benchmark of the generated case dispatcher: a remote-control title menu over 60, 600 and 6,000 titles,
// each case clearing the title register and setting one register, so that most cases move into overflow
// manager menu chains. Time per dispatcher should grow about linearly with the case count.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/BenchSmoke.h"
#include "dvd/ifo/CaseDispatchers.h"
#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EditorPrototypes.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/session/model/CommandLinks.h"
#include "dvd/tree/AVTree.h"

namespace {

constexpr uint32_t kTitleRegister = 15;

// A project with one manager menu chain whose pre-commands receive the dispatcher.
struct MenuProject {
    NodePtr tree{new AVTree(InternName("DR"))};
    DREditor root;
    PGCEditor menu;

    MenuProject() : root(tree->AsMultiNode(), AVUndoAccessor()) {
        root.BindSchema(10);
        menu = root.AppendPGC();
        menu.SetDomainType(2);
    }
};

// Cases 1..count, each "g15 = 0; g1 = key" as the remote-control menus make them.
DispatchCaseList MakeCases(int64_t count) {
    DispatchCaseList cases;
    for (int64_t key = 1; key <= count; ++key) {
        CommandArray commands = cases.AddCase(static_cast<int32_t>(key));
        CommandEditor set = commands.Append();
        CommandLinks::MakeSet(set, 1, static_cast<uint32_t>(key));
    }
    PrefixClearRegister(cases, kTitleRegister);
    return cases;
}

void BM_EmitDispatcher(benchmark::State& state) {
    RegisterProjectEditorPrototypes();
    const DispatchCaseList cases = MakeCases(state.range(0));
    uint32_t chains = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            MenuProject project;
            CommandArray target = project.menu.GetPreCommandArray();
            state.ResumeTiming();
            EmitDispatcher(target, cases, project.root, 2, std::string(), kTitleRegister);
            chains = project.root.GetPGCCount() - 1;
            benchmark::DoNotOptimize(chains);
            state.PauseTiming();
        } // the project is freed outside the timed part
        state.ResumeTiming();
    }
    state.counters["chains"] = chains;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EmitDispatcher)->Arg(60)->Apply(BenchLargerArgs<600, 6000>)->Unit(benchmark::kMillisecond);

} // namespace
