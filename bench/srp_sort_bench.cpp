// Benchmark of the menu search-pointer sort: MenuSRPArray::Sort, which looks every program chain up
// once, against the plain selection sort with MenuSRPLess, which looks program chains up by name at
// every comparison, over menu units of 99 and 500 search pointers. Both must give the same order.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchSmoke.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/LUArray.h"
#include "dvd/model/SRPArray.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/editors/FieldEditor.h"
#include "dvd/vocabulary/ProgramChainKeys.h"

namespace {

// A letter followed by the number ("P12").
std::string Prefixed(char letter, uint32_t number) {
    std::string text(1, letter);
    text += std::to_string(number);
    return text;
}

// A project whose one menu unit holds `count` search pointers in a scrambled order: every fifth
// program chain is the entry of its menu, entries carry one of four parental groups or none, and
// the other program chains mostly share their menu entry's group, a few another group or none.
// The project root is plain and has no undo log; each run sorts a fresh copy.
NodePtr BuildMenuProject(uint32_t count) {
    NodePtr root(new AVTree(InternName("DR")));
    DREditor editor(root->AsMultiNode(), AVUndoAccessor());
    PGCArray pgcs = editor.GetPGCArray();
    LUEditor unit = editor.AppendVTS().GetVTSM().GetVTSM_LUArray().FindByLCD(0x656E, true);
    MenuSRPArray srps = unit.GetLU_PGCI_SRPArray();
    const uint32_t menus = count / 5 + 1;
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFFu;
    };
    for (uint32_t i = 0; i < count; ++i) {
        const std::string name = Prefixed('P', i);
        PGCEditor pgc = pgcs.InsertNamed(i, name);
        const bool entry = i % 5 == 0;
        const uint32_t menu = entry ? i / 5 + 1 : next() % menus + 1;
        pgc.SetEntryType(entry);
        const uint32_t roll = next() % 10;
        std::string group = menu % 5 == 0 ? std::string() : Prefixed('G', menu % 4);
        if (!entry && roll == 0) group = Prefixed('H', next() % 3);
        if (!entry && roll == 1) group.clear();
        if (!group.empty())
            StdFieldEditor<std::string>(pgc, DravelCore::PGCKeys::parentalGroupIDReference).Set(group);
        SRPEditor srp = srps.InsertAt(next() % (i + 1));
        srp.SetBpIDReference(name);
        srp.SetMenuID(menu);
    }
    return root;
}

struct MenuCopy {
    NodePtr root;
    DREditor editor;
    PGCArray pgcs;
    MenuSRPArray srps;

    explicit MenuCopy(const NodePtr& original)
        : root(original->Clone()), editor(root->AsMultiNode(), AVUndoAccessor()), pgcs(editor.GetPGCArray()),
          srps(editor.GetVTSAt(0).GetVTSM().GetVTSM_LUArray().GetAt(0).GetLU_PGCI_SRPArray()) {}
};

std::vector<std::string> OrderOf(const MenuSRPArray& srps) {
    std::vector<std::string> names;
    for (const SRPEditor& srp : srps) names.push_back(srp.GetBpIDReference());
    return names;
}

// The resolved sort and the plain one give the same order; a difference stops the benchmark.
void CheckSameOrder(const NodePtr& original) {
    MenuCopy resolved(original), plain(original);
    resolved.srps.Sort(resolved.pgcs);
    plain.srps.SelectionSort(MenuSRPLess{plain.pgcs, plain.srps});
    if (OrderOf(resolved.srps) != OrderOf(plain.srps)) throw std::logic_error("the two sorts disagree");
}

void BM_MenuSRPSortResolved(benchmark::State& state) {
    const NodePtr original = BuildMenuProject(static_cast<uint32_t>(state.range(0)));
    CheckSameOrder(original);
    for (auto _ : state) {
        state.PauseTiming();
        MenuCopy copy(original);
        state.ResumeTiming();
        copy.srps.Sort(copy.pgcs);
        benchmark::ClobberMemory();
    }
}

void BM_MenuSRPSortPerComparisonLookup(benchmark::State& state) {
    const NodePtr original = BuildMenuProject(static_cast<uint32_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        MenuCopy copy(original);
        state.ResumeTiming();
        copy.srps.SelectionSort(MenuSRPLess{copy.pgcs, copy.srps});
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(BM_MenuSRPSortResolved)->Arg(99)->Apply(BenchLargerArgs<500>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MenuSRPSortPerComparisonLookup)
    ->Arg(99)
    ->Apply(BenchLargerArgs<500>)
    ->Unit(benchmark::kMillisecond);
