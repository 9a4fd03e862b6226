// The Zephrel deliverable: the plain names it shows, and the decorated names its importer binds
// through the module stand-in, called on a real frame.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "outside/win32/Modules.h"
#include "outside/win32/Process.h"
#include "outside/win32/tests/DynamicSymbols.h"
#include "video/bitmap/bmp_image.h"

namespace {

// Whole sets are compared, so a missing name and an extra one both fail. Kind T is the letter nm
// gives a global symbol in the code section, so exported data fails as well.
TEST(BitmapDeliverable, ShowsOnlyItsPlainNames) {
    std::set<std::string> shown;
    for (const auto& [name, kind] : win32_test::DefinedDynamicSymbols(ZEPHREL_FILE)) {
        EXPECT_EQ(kind, "T") << name;
        shown.insert(name);
    }
    const std::set<std::string> expected{
        "bmp_create",     "bmp_destroy",         "bmp_pointer",    "bmp_clear",         "bmp_set_palette",
        "bmp_display",    "bmp_translate_color", "bmp_compose",    "bmp_compose_color", "bmp_copy",
        "bmp_blt",        "bmp_interporate",     "bmp_draw_rect",  "bmp_draw_line",     "bmp_alpha_circle",
        "bmp_alpha_rect", "bmp_map_rect",        "bmp_map_polygon"};
    EXPECT_EQ(shown, expected);
}

using CreateFn = bmp_image* (*)(int32_t, int32_t, int32_t, int32_t);
using DestroyFn = void (*)(bmp_image*);
using ClearFn = void (*)(bmp_image*, int32_t);
using ComposeFn = void (*)(bmp_image*, bmp_image*, bmp_image*, uintptr_t, int32_t);

TEST(BitmapDeliverable, ImporterBindsItsDecoratedNames) {
    win32::HMODULE module = win32::LoadLibraryA(win32::HostPathToDriveC(ZEPHREL_FILE).c_str());
    ASSERT_NE(module, nullptr);
    // The number after @ is the size of the arguments on a 32-bit stdcall stack, 4 bytes each: 16
    // for four, 20 for the five of compose. The cast checks nothing, so the pointer types must
    // list the right arguments.
    auto create = reinterpret_cast<CreateFn>(win32::GetProcAddress(module, "_bmp_create@16"));
    auto destroy = reinterpret_cast<DestroyFn>(win32::GetProcAddress(module, "_bmp_destroy@4"));
    auto clear = reinterpret_cast<ClearFn>(win32::GetProcAddress(module, "_bmp_clear@8"));
    auto compose = reinterpret_cast<ComposeFn>(win32::GetProcAddress(module, "_bmp_compose@20"));
    ASSERT_NE(create, nullptr);
    ASSERT_NE(destroy, nullptr);
    ASSERT_NE(clear, nullptr);
    ASSERT_NE(compose, nullptr);
    ASSERT_NE(win32::GetProcAddress(module, "_bmp_map_polygon@32"), nullptr);

    // One interlaced frame as the importer renders it: a YUY2 output frame, the mapped frame and its
    // coverage, mixed over the lower field only.
    bmp_image* output = create(6, 4, 0, 0x8003);
    bmp_image* mapped = create(6, 4, 0, 0x8003);
    bmp_image* coverage = create(6, 4, 2, 4);
    ASSERT_NE(output, nullptr);
    ASSERT_NE(mapped, nullptr);
    ASSERT_NE(coverage, nullptr);
    EXPECT_EQ(output->field_flags, 3);
    // One index serves both images because they were created with the same size and format.
    for (int i = 0; i < 4 * output->stride; ++i) output->pixels[i] = 10, mapped->pixels[i] = 200;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            const int weight = x < 3 ? 4096 : 0;
            // Weights are 16 bits, low byte first: 4096 is 0x1000 and goes in as 00 10.
            coverage->pixels[y * coverage->stride + 2 * x] = uint8_t(weight);
            coverage->pixels[y * coverage->stride + 2 * x + 1] = uint8_t(weight >> 8);
        }
    // output is both the destination and the first source, so pixels outside the mix must still
    // show 10. The fourth parameter is an integer that here carries the coverage image's address.
    compose(output, output, mapped, reinterpret_cast<uintptr_t>(coverage), 0x8003);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            // In YUY2 the even bytes are luma; the chroma bytes between them are not checked here.
            const int luma = output->pixels[y * output->stride + 2 * x];
            EXPECT_EQ(luma, y % 2 == 1 && x < 3 ? 200 : 10) << x << "," << y;
        }
    clear(output, 0);
    EXPECT_EQ(output->pixels[output->stride + 1], 0);
    // These function pointers lead into the module, so the images have to be destroyed before it
    // is unloaded.
    destroy(output);
    destroy(mapped);
    destroy(coverage);
    EXPECT_TRUE(win32::FreeLibrary(module));
}

} // namespace
