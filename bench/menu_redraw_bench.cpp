// Speed of the menu compositor's RedrawAll on a 720 x 480 menu of 12 text buttons with a blurred
// drop shadow (blur 10): "cold" builds every item's picture and shadow; "one_changed" repaints after
// one button's text changed (one picture rebuilt, eleven blits); "warm" repaints with every cache
// full, which should cost about one blit per item.
#include "bench/BenchMenu.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/schemas/menu/MenuEditors.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// The project text: default shadow and a menu of 12 text buttons in a 3 x 4 grid.
std::string MenuProject() {
    std::string items;
    for (int32_t i = 0; i < 12; ++i) {
        const double left = 0.05 + 0.3 * (i % 3), top = 0.05 + 0.22 * (i / 3);
        items +=
            std::string(i ? ", " : "") + "T" + std::to_string(i) +
            " = { Bounds = { Left = " + std::to_string(left) + "; Top = " + std::to_string(top) +
            "; Right = " + std::to_string(left + 0.25) + "; Bottom = " + std::to_string(top + 0.15) +
            "; }; TextLayer = { On = true; Text = \"Chapter " + std::to_string(i + 1) +
            "\"; SubRect = { Right = 1.0; Bottom = 1.0; }; Font = { Face = \"Arial\"; Size = 24; }; }; }";
    }
    return "DR = { overview = { Defaults = { Shadow = { Opacity = 0.6; Blur = 10.0; Distance = 0.01; Angle = "
           "0.6; "
           "}; }; }; M = { MenuItems = [ " +
           items + " ]; }; P = { }; }";
}

struct MenuBench : MenuBenchBase {
    MenuCore::MenuEditor menu;
    PGCEditor pgc;

    MenuBench() : MenuBenchBase(MenuProject()) {
        AVTreeMultiNode* root = Root();
        AVTreeMultiNode* menuNode = root->AsTree()->Find("M")->AsMultiNode();
        AVTreeMultiNode* pgcNode = root->AsTree()->Find("P")->AsMultiNode();
        menu = MenuCore::MenuEditor(EditorLocator{menuNode, root, accessor, nullptr});
        pgc = PGCEditor(EditorLocator{pgcNode, root, accessor, nullptr});
    }
    void Bind() { compositor->SetMenu(menu, pgc, true, true); }
};

void BM_RedrawAllCold(benchmark::State& state) {
    MenuBench bench;
    for (auto _ : state) {
        state.PauseTiming();
        bench.Bind();
        state.ResumeTiming();
        bench.compositor->RedrawAll();
    }
}
BENCHMARK(BM_RedrawAllCold)->Unit(benchmark::kMillisecond);

void BM_RedrawAllOneChanged(benchmark::State& state) {
    MenuBench bench;
    bench.Bind();
    bench.compositor->RedrawAll();
    int32_t round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench.menu.GetMenuItems().FindByName("T5").SetText(u"Changed " +
                                                           std::u16string(1, char16_t(u'a' + round++ % 26)));
        state.ResumeTiming();
        bench.compositor->RedrawAll();
    }
}
BENCHMARK(BM_RedrawAllOneChanged)->Unit(benchmark::kMillisecond);

void BM_RedrawAllWarm(benchmark::State& state) {
    MenuBench bench;
    bench.Bind();
    bench.compositor->RedrawAll();
    for (auto _ : state) bench.compositor->RedrawAll();
}
BENCHMARK(BM_RedrawAllWarm)->Unit(benchmark::kMillisecond);

} // namespace
