// Titles made and drawn as the plug-in entry does it, in a process of their own: the environment
// started, still, roll and crawl layouts of 160 × 90 created by its factory and filled through the
// document library (solid rectangles on whole pixels, one DejaVu Sans line), exported and imported
// again, and drawn by its renderer and sequences. The frames go to PNG files through libpng and are
// held against the goldens in title/layout/tests/data: the rectangles' pixels exactly, the text each
// channel within 2 with at most 0.5% of the pixels beyond, and ImageMagick's compare seconds each.
// TITLE_LAYOUT_GOLDEN=1 writes the goldens instead (then review them).
#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/ByteOrder.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "title/framework/DataBlocks.h"
#include "title/layout/Environment.h"
#include "title/layout/LayoutFactory.h"
#include "title/layout/LayoutRec.h"
#include "title/layout/LayoutRenderer.h"
#include "title/layout/tests/EditingSession.h"
#include "title/layout/tests/LayoutTesting.h"

namespace layout_tests {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kW = 160, kH = 90;

// The folder of the child's frames: removed at the child's exit, or kept when a check failed, which
// then names it.
outsidetool::ScratchFolder& FramesFolder() {
    static outsidetool::ScratchFolder folder("title-layout-frames-");
    return folder;
}

// Checks of a child process: the first failure is printed and makes the child exit with 1.
[[noreturn]] void Fail(const std::string& what) {
    FramesFolder().Keep();
    std::fprintf(stderr, "%s (frames in %s)\n", what.c_str(), FramesFolder().Path("").c_str());
    std::exit(1);
}
void Check(bool ok, const std::string& what) {
    if (!ok) Fail(what);
}

std::vector<uint8_t> ReadPng(const fs::path& file, int32_t w, int32_t h) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, file.c_str()) == 0) return {};
    png.format = PNG_FORMAT_BGRA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
    if (int32_t(png.width) != w || int32_t(png.height) != h ||
        png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr) == 0) {
        png_image_free(&png);
        return {};
    }
    return pixels;
}

// The text rows of the goldens (the line's band); everything else holds rectangles or nothing.
bool InTextBand(int32_t y) {
    return y >= 50 && y < 80;
}

void ExpectLikeGolden(const TestImage& image, const fs::path& folder, const std::string& name) {
    const fs::path png = folder / (name + ".png");
    Check(WritePng(png, image), "libpng could not write " + png.string());
    const fs::path golden = fs::path(CORVANE_SOURCE_DIR) / "title/layout/tests/data" / (name + ".png");
    if (std::getenv("TITLE_LAYOUT_GOLDEN") != nullptr)
        fs::copy_file(png, golden, fs::copy_options::overwrite_existing);
    const std::vector<uint8_t> want = ReadPng(golden, image.width, image.height);
    Check(!want.empty(), "no golden " + golden.string());
    int beyond = 0;
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
            for (int c = 0; c < 4; ++c) {
                const int ours = image.pixels[size_t(y) * size_t(image.rowBytes) + size_t(x) * 4 + size_t(c)];
                const int theirs = want[(size_t(y) * size_t(image.width) + size_t(x)) * 4 + size_t(c)];
                if (ours == theirs) continue;
                Check(InTextBand(y), name + ": pixel " + std::to_string(x) + "," + std::to_string(y) +
                                         " outside the text differs");
                if (std::abs(ours - theirs) > 2) ++beyond;
            }
    Check(beyond <= image.width * image.height / 200,
          name + ": " + std::to_string(beyond) + " text levels beyond 2");
    const std::string psnr = ruskade_test::CommandOutput("compare -metric PSNR " + golden.string() + " " +
                                                         png.string() + " null: 2>&1");
    Check(!psnr.empty() && psnr.find("not found") == std::string::npos,
          "ImageMagick's compare (imagemagick) is needed");
    Check(psnr.rfind("inf", 0) == 0 || std::atof(psnr.c_str()) >= 40.0, name + ": compare says " + psnr);
}

// The document's default text description set to DejaVu Sans 20 × 20, and one line of text in a box
// from (8, 52), 144 × 26.
void AddTextLine(LDLayout document, const std::u16string& text) {
    Check(UseDejaVuByDefault(document, 20.0), "DejaVu Sans is missing from the test font folder");
    const uint16_t line = LDCreateObject(document, 0, 8, 52, 100);
    Check(line != 0, "no text box");
    restrel::ChainProperty box{};
    box.version = restrel::kChainPropertyVersion;
    const int32_t key = LDGetChainKey(document, line);
    Check(LDGetChainProperties(document, key, &box) != 0, "no chain properties");
    box.Position[0] = 8;
    box.Position[1] = 52;
    box.Size[0] = 144;
    box.Size[1] = 26;
    box.boxGiven = 1;
    Check(LDSetChainProperties(document, key, &box) != 0, "the text box was not set");
    restrel::TextCaret caret{line, 0, 0, 0};
    Check(LDInsertText(document, &caret, text.data(), uint32_t(text.size()), 0) != 0, "text not inserted");
}

// The layout exported and imported again through the environment's factory.
Lumaret::Layout* RoundTrip(Lumaret::LayoutFactory* factory, Lumaret::Layout* layout) {
    uint32_t size = 0;
    Check(factory->GetExportSize(layout, &size) == 0, "no export size");
    auto* const block = new HeapDataBlock(size);
    Check(factory->Export(layout, block) == 0, "export failed");
    Lumaret::Layout* again = nullptr;
    Check(factory->Import(block, &again) == 0, "import failed");
    block->Release();
    return again;
}

Lumaret::Layout* Title(Lumaret::LayoutFactory* factory, int32_t kind) {
    Lumaret::Layout* layout = nullptr;
    const int32_t made = kind == 0   ? factory->CreateStill(&layout, kW, kH, 1.0)
                         : kind == 1 ? factory->CreateRoll(&layout, kW, kH, 1.0)
                                     : factory->CreateCrawl(&layout, kW, kH, 1.0);
    Check(made == 0, "not created");
    const LDLayout document = dynamic_cast<Lumaret::Implementation::HasLayoutRec*>(layout)->GetLayoutRec();
    AddRectangle(document, 10, 10, 40, 30);
    AddRectangle(document, 100, 20, 30, 20);
    if (kind == 1) AddRectangle(document, 60, 150, 40, 40); // a second page down
    if (kind == 2) AddRectangle(document, 230, 30, 40, 20); // a second page across
    AddTextLine(document, kind == 2 ? u"Crawl across" : u"Title text");
    LDUpdateContentExtent(document);
    Lumaret::Layout* const again = RoundTrip(factory, layout);
    layout->Release();
    return again;
}

void Frames() {
    Check(FramesFolder().IsMade(), "no folder for the frames");
    const fs::path folder = FramesFolder().Path("");
    Check(ruskade_test::InstallTestFontFolder().Ready(),
          "the test faces of scripts/packages.txt are not installed");
    Lumaret::Global* const environment = GetLumaretEnvironment();
    environment->StartUp();
    Lumaret::LayoutFactory* const factory = environment->GetLayoutFactory();
    Lumaret::LayoutRenderer* const renderer = environment->GetLayoutRenderer();
    Check(factory != nullptr && renderer != nullptr, "no factory or renderer");

    Lumaret::Layout* const still = Title(factory, 0);
    TestImage whole(kW, kH), rect(kW, kH), fitted(kW / 2, kH / 2);
    Check(renderer->Render(still, &whole) == 0, "Render");
    Check(renderer->RenderRect(still, &rect, 0, 0, 80, 90) == 0, "RenderRect");
    Check(renderer->RenderFitted(still, &fitted) == 0, "RenderFitted");
    ExpectLikeGolden(whole, folder, "still");
    ExpectLikeGolden(rect, folder, "still-left-half");
    ExpectLikeGolden(fitted, folder, "still-fitted");
    still->Release();

    struct Run {
        const char* name;
        int32_t kind;
        double ease;
        bool blanks;
        int32_t fieldMode;
        std::vector<uint32_t> frames;
    } const runs[] = {
        {"roll", 1, 0, false, 10, {0, 5, 10}},
        {"roll-eased-blank-ends", 1, 15, true, 10, {0, 12, 24}},
        {"roll-fields", 1, 15, false, 20, {7}},
        {"crawl", 2, 0, false, 10, {0, 5, 10}},
        {"crawl-eased-blank-ends", 2, 15, true, 20, {12}},
    };
    for (const Run& run : runs) {
        Lumaret::Layout* const layout = Title(factory, run.kind);
        const uint32_t count = run.frames.back() != 0 ? std::max(run.frames.back(), 10u) : 10u;
        Lumaret::RenderRoll& rolls = *renderer;
        Lumaret::RenderCrawl& crawls = *renderer;
        Lumaret::SequenceRenderState* const state =
            run.kind == 1 ? rolls.CreateSequenceEx(layout, run.fieldMode, count, run.ease, run.ease,
                                                   run.blanks, run.blanks)
                          : crawls.CreateSequenceEx(layout, run.fieldMode, count, run.ease, run.ease,
                                                    run.blanks, run.blanks);
        Check(state != nullptr, std::string(run.name) + ": no sequence");
        for (const uint32_t frame : run.frames) {
            TestImage image(kW, kH);
            Check(state->RenderFrameToImage(&image, frame) == 0, run.name);
            ExpectLikeGolden(image, folder, std::string(run.name) + "-" + std::to_string(frame));
        }
        state->Release();
        layout->Release();
    }
    environment->Shutdown();
    std::exit(0);
}

class EndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(EndToEnd, TitlesDrawnThroughTheEnvironmentMatchTheGoldens) {
    EXPECT_EXIT(Frames(), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace layout_tests
