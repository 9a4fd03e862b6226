// Compiling a 36-button still menu (render, still encode under its size limit, subpicture, highlight
// information with routing) beside libavcodec's MPEG-2 intra encode of the same 720 x 480 frame; the
// still encoder dominates the compile.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/AvcodecIntra.h"
#include "bench/BenchDrive.h"
#include "bench/BenchMenu.h"
#include "dvd/files/FileSpec.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/GlobalPaletteArray.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/operations/engine/MenuCompiler.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/session/streams/EditorMacros.h"

namespace {

constexpr int32_t kMenuBenchWidth = 720;
constexpr int32_t kMenuBenchHeight = 480;

// Ramps, a checkerboard and a few hard edges: every macroblock carries AC coefficients.
void FillMenuBenchPicture(WinPIPixmap& picture) {
    for (int32_t y = 0; y < kMenuBenchHeight; ++y) {
        const int32_t memoryRow = picture.IsTopDown() ? y : kMenuBenchHeight - 1 - y;
        uint8_t* row = picture.GetRowAddress(uint16_t(memoryRow));
        for (int32_t x = 0; x < kMenuBenchWidth; ++x) {
            row[4 * x] = uint8_t(x * 255 / kMenuBenchWidth);
            row[4 * x + 1] = uint8_t(y * 255 / kMenuBenchHeight);
            row[4 * x + 2] = uint8_t(((x / 12 + y / 12) % 2) * 180 + (x % 97 < 3 ? 60 : 0));
            row[4 * x + 3] = 255;
        }
    }
}

// Menu M over the picture "bg": 36 buttons of 96 x 48 in six rows, played by chain P.
std::string MenuBenchProject() {
    std::string items =
        "Bg = { Bounds = { Right = 1.0; Bottom = 1.0; }; ImageLayer = { On = true; SubRect = { "
        "Right = 1.0; Bottom = 1.0; }; Stream = { SFRef = \"bg\"; StreamID = 1; }; }; }";
    for (int32_t n = 1; n <= 36; ++n) {
        const double left = (16 + ((n - 1) % 6) * 112) / 720.0;
        const double top = (32 + ((n - 1) / 6) * 72) / 480.0;
        items += ", B" + std::to_string(n) + " = { Bounds = { Left = " + std::to_string(left) +
                 "; Top = " + std::to_string(top) + "; Right = " + std::to_string(left + 96 / 720.0) +
                 "; Bottom = " + std::to_string(top + 48 / 480.0) +
                 "; }; HLILayer = { ButtonNumber = " + std::to_string(n) +
                 "; Commands = [ Go = { components = { commandType = 3; specificCommand = 2147483647; "
                 "mainDestination = \"P\"; }; } ]; }; }";
    }
    return "DR = { overview = { isNTSC = true; }; sessionFiles = { M = { SFType = 1; session = { "
           "CurrentVersion "
           "= 6 }; menu = { MenuItems = [ " +
           items +
           " ]; }; }; }; VTS = [ V1 = { } ]; PGC = [ P = { domain = \"VTSM\"; vtsIDReference = \"V1\"; "
           "entryPoint = [ pe = { stillTime = 255; } ]; track = [ V = { trackType = \"VIDEO\"; Stream = [ v "
           "= "
           "{ pgcRelativePlayTime = 0.4004; streamRef = { SFRef = \"M\"; StreamID = 1; }; } ]; }, S = { "
           "trackType = \"SUBPICTURE\"; Stream = [ s = { pgcRelativePlayTime = 0.4004; streamRef = { SFRef = "
           "\"M\"; StreamID = 2; }; } ]; }, H = { trackType = \"HILITE\"; Stream = [ h = { "
           "pgcRelativePlayTime = 0.4004; streamRef = { SFRef = \"M\"; StreamID = 3; }; } ]; } ]; } ]; }";
}

BenchDrive& MenuBenchDrive() {
    static BenchDrive drive("menu_compile_bench");
    return drive;
}

void BM_CompileStillMenu36Buttons(benchmark::State& state) {
    // B: is this benchmark's drive again: another benchmark of the program may have taken it since.
    if (!MenuBenchDrive().Use()) return state.SkipWithError("drive B: not mapped");
    std::filesystem::create_directories(MenuBenchDrive().hostFolder() + "/proj");
    MenuBenchBase base(MenuBenchProject());
    DREditor root(base.Root(), base.accessor);
    root.SetProjectFile(FileSpec("B:\\proj\\p.dr"));
    root.GetGlobalPaletteArray().SetNewProjectEntries();
    DREditorMacros::SetFrameSource([](const std::string&, uint32_t, double, WinPIPixmap* target) {
        target->Allocate(kMenuBenchWidth, kMenuBenchHeight, 32, nullptr, false, false);
        PixLock held(target);
        FillMenuBenchPicture(*target);
    });
    MenuCore::MenuEditor menu;
    root.GetSessionFileByName("M").GetMenu(menu);
    PGCEditor pgc = root.GetPGCByName("P");
    try {
        for (auto _ : state) {
            DravelCore::MenuCompiler compiler(pgc, menu);
            compiler.Compile();
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
    DREditorMacros::SetFrameSource(nullptr);
}
BENCHMARK(BM_CompileStillMenu36Buttons)->Unit(benchmark::kMillisecond);

void BM_LibavcodecMpeg2IntraMenuFrame(benchmark::State& state) {
    WinPIPixmap picture(kMenuBenchWidth, -kMenuBenchHeight, 32);
    FillMenuBenchPicture(picture);
    RunLibavcodecIntra(state, picture);
}
BENCHMARK(BM_LibavcodecMpeg2IntraMenuFrame)->Unit(benchmark::kMillisecond);

} // namespace
