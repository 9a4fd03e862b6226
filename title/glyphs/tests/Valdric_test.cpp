// Tests of Valdric's interface: the deliverable loaded as its caller loads it (every ordinal, the dynamic
// symbols, the diagnostic trace, the outline caches' exports), and the surface operations behind the
// exports: surface records, face rounding, fragment folding, the soft shadow's softness, the execute flag.
#include "title/glyphs/Valdric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <ios>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "outside/win32/Modules.h"
#include "outside/win32/Process.h"
#include "outside/win32/files/Drives.h"
#include "title/glyphs/Surface.h"
#include "title/glyphs/tests/LoadedValdric.h"
#include "title/layers/common/tests/DynamicSymbols.h"

namespace {

using namespace glyphs;
using glyphs_test::LoadedValdric;

struct OrdinalRow {
    uint16_t ordinal;
    const char* name;
};

// The macro turns a line of the .def file into one row, with the name as a string, so the tests
// read the list from there and a new export needs no edit here beyond the count checked below.
const OrdinalRow kOrdinals[] = {
#define VALDRIC_EXPORT(ordinal, name) {ordinal, #name},
#include "title/glyphs/ValdricExports.def"
#undef VALDRIC_EXPORT
};

// A test gets a fresh directory, removed with its contents afterwards. The library is loaded with
// root_ as its folder, so the trace it reads or writes cannot mix with another test's.
class ValdricDeliverable : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the six X's in place; a pointer to a string
        // literal would not do.
        char folder[] = "/tmp/corvane-valdric-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        root_ = folder;
    }
    void TearDown() override { std::filesystem::remove_all(root_); }
    // Reads in binary so the comparison is byte for byte. With no trace file the stream fails to
    // open and the result is an empty string.
    std::string TraceText() const {
        std::ifstream in(root_ + "/test_pamric.txt", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string root_;
};

TEST_F(ValdricDeliverable, EveryOrdinalResolvesToItsNamedExport) {
    // Pins the number of exports, since the loop below would pass just as well over a list that
    // had lost a row.
    ASSERT_EQ(std::size(kOrdinals), 59u);
    LoadedValdric valdric(root_);
    ASSERT_NE(valdric.Module(), nullptr);
    std::set<uint16_t> seen;
    for (const OrdinalRow& row : kOrdinals) {
        // insert() answers false in .second when the ordinal was already there, so two rows
        // sharing a number fail here.
        EXPECT_TRUE(seen.insert(row.ordinal).second) << row.ordinal;
        void* byOrdinal = win32::GetProcAddress(valdric.Module(), win32::OrdinalArgument(row.ordinal));
        EXPECT_NE(byOrdinal, nullptr) << row.name;
        // The two lookups must meet at one address: an ordinal wired to the wrong function is
        // non-null too, and this comparison is what catches it.
        EXPECT_EQ(byOrdinal, win32::GetProcAddress(valdric.Module(), row.name)) << row.name;
    }
    // A number without a row must give null, not a neighbouring entry.
    EXPECT_EQ(win32::GetProcAddress(valdric.Module(), win32::OrdinalArgument(12)), nullptr);
    auto add400 = valdric.Get<int32_t (*)(int32_t)>(99);
    EXPECT_EQ(add400(-400), 0);
    EXPECT_EQ(add400(1), 401);
    EXPECT_EQ(valdric.Get<const char* (*)()>(101)(), nullptr);
    EXPECT_EQ(valdric.Get<GRShader (*)()>(221)(), nullptr);
    // The outline caches: made once, destroyed once.
    auto initialize = valdric.Get<uint8_t (*)()>(150);
    auto terminate = valdric.Get<uint8_t (*)()>(151);
    // These five calls depend on their order: the answer is 1 when a call changed something and 0
    // when the caches were already in that state.
    EXPECT_EQ(terminate(), 0) << "nothing to destroy yet";
    EXPECT_EQ(initialize(), 1);
    EXPECT_EQ(initialize(), 0);
    EXPECT_EQ(terminate(), 1);
    EXPECT_EQ(terminate(), 0);
}

// Compares whole sets, so a helper that leaks out of the library fails the test just as a missing
// export does.
TEST_F(ValdricDeliverable, ShowsOnlyItsExportsAndTheOrdinalTable) {
    bool ok = false;
    std::set<std::string> shown = DefinedDynamicSymbols(VALDRIC_FILE, ok);
    ASSERT_TRUE(ok) << "nm failed";
    // The bounds of the data sections the linker defines in every shared library it links against the
    // GL libraries' ones.
    for (const char* bound : {"__bss_start", "_edata", "_end"}) shown.erase(bound);
    // The ordinal table is a dynamic symbol of its own, expected beside the named exports.
    std::set<std::string> expected{"win32_ordinal_exports"};
    for (const OrdinalRow& row : kOrdinals) expected.insert(row.name);
    EXPECT_EQ(shown, expected);
}

TEST_F(ValdricDeliverable, TraceLinesWhileTheFileExists) {
    // The temporary stream is closed at the end of this statement, so the file exists before the
    // library loads. Its old line is absent from the expected text, so the run must start the file
    // over.
    std::ofstream(root_ + "/test_pamric.txt") << "left over from an earlier run\n";
    LoadedValdric valdric(root_);
    ASSERT_NE(valdric.Module(), nullptr);
    auto create = valdric.Get<GRSurface (*)(const GRSurfaceRecord*)>(1);
    auto close = valdric.Get<void (*)(GRSurface)>(2);
    auto newCharacter =
        valdric.Get<void (*)(GRSurface, void*, uint32_t, int32_t, GROutlineCallback, int32_t)>(7);
    auto fragment = valdric.Get<void (*)(GRSurface, const uint8_t*, int32_t, double, double, double)>(5);
    auto setFace = valdric.Get<void (*)(GRSurface, GRFaceRecord*)>(4);
    uint32_t pixels[4] = {};
    const GRSurfaceRecord record{pixels, 2, 2, 8, 0.0};
    GRSurface surface = create(&record);
    ASSERT_NE(surface, nullptr);
    newCharacter(surface, nullptr, 0, 100, nullptr, 'g');
    GRFaceRecord face;
    face.size = 12.5;
    face.verticalScale = 1.0;
    face.horizontalScale = -0.75;
    setFace(surface, &face);
    const uint8_t ids[16] = {};
    // Kind 7 has no name and is traced as ERR*****. This call passes ids and expects the mark
    // (--); the next passes null and expects (00).
    fragment(surface, ids, 7, 2.0, 45.0, 1.5);
    fragment(surface, nullptr, 2, 3.0, 0.0, 0.0);
    close(surface);
    // Unloaded by hand, because the trace is read while valdric is still in scope and the expected
    // text includes the closing End and OK lines.
    valdric.Unload();
    char line[256];
    std::string expected = "********** Start ***\n";
    // The expected text is built with the same pointers the library was given or returned, since
    // addresses differ from run to run. The record's ratio of 0.0 must show up as 10/9.
    std::snprintf(line, sizeof line, "\n%p Create Surface      (data* %p W %4d H %4d   Pixel Ratio %6.2f)\n",
                  static_cast<void*>(surface), static_cast<void*>(pixels), 2, 2, 10.0 / 9.0);
    expected += line;
    std::snprintf(line, sizeof line, "  %p NewChCbk %3d '%c' \n", static_cast<void*>(surface), 'g', 'g');
    expected += line;
    std::snprintf(line, sizeof line, "  %p SetFace  Sz %6.2f  H %6.3f  W %6.3f\n",
                  static_cast<void*>(surface), 12.5, 1.0, -0.75);
    expected += line;
    std::snprintf(line, sizeof line, ".    %p (--) SetFragment ERR***** %6.2f %6.2f %6.2f\n",
                  static_cast<void*>(surface), 2.0, 45.0, 1.5);
    expected += line;
    std::snprintf(line, sizeof line, ".    %p (00) SetFragment OutlineOut %6.2f %6.2f %6.2f\n",
                  static_cast<void*>(surface), 3.0, 0.0, 0.0);
    expected += line;
    std::snprintf(line, sizeof line, "%p Close Surface  \n", static_cast<void*>(surface));
    expected += line;
    expected += "********** End ***\nOK\n";
    EXPECT_EQ(TraceText(), expected);
    // Checks the expected text itself: 10/9 in a field six wide with two decimals is two spaces
    // and 1.11, after the space that follows the label.
    EXPECT_NE(expected.find("Pixel Ratio   1.11)"), std::string::npos);
}

TEST_F(ValdricDeliverable, WithoutTheFileNothingIsWritten) {
    {
        LoadedValdric valdric(root_);
        ASSERT_NE(valdric.Module(), nullptr);
        const GRSurfaceRecord record{nullptr, 1, 1, 4, 2.0};
        GRSurface surface = valdric.Get<GRSurface (*)(const GRSurfaceRecord*)>(1)(&record);
        valdric.Get<void (*)(GRSurface)>(2)(surface);
    }
    EXPECT_TRUE(std::filesystem::is_empty(root_));
}

TEST_F(ValdricDeliverable, SetFaceRewritesTheCallersRecord) {
    LoadedValdric valdric(root_);
    auto create = valdric.Get<GRSurface (*)(const GRSurfaceRecord*)>(1);
    auto setFace = valdric.Get<void (*)(GRSurface, GRFaceRecord*)>(4);
    const GRSurfaceRecord record{nullptr, 8, 8, 32, 0.0};
    GRSurface surface = create(&record);
    ASSERT_NE(surface, nullptr);
    uint64_t bits;
    // Copies out the bits to compare the double exactly; a ratio such as 1.11, or 10/9 held in a
    // float, would fail.
    std::memcpy(&bits, &surface->record.aspectRatio, 8);
    EXPECT_EQ(bits, 0x3FF1C71C71C71C72u) << "aspect 0.0 stands for 10/9";
    GRFaceRecord face;
    face.originX = 10.03;
    face.originY = -0.1;
    setFace(surface, &face);
    EXPECT_EQ(face.originX, 10.0);
    EXPECT_EQ(face.originY, -0.0625);
    EXPECT_EQ(surface->wholeOriginY, -0.0625);
    // The surface keeps the fraction above the next lower whole number: -0.0625 lies 0.9375 above
    // -1, and 10.0 leaves 0.0. The caller's record and wholeOriginY keep the full rounded value.
    EXPECT_EQ(surface->face.originY, 0.9375);
    EXPECT_EQ(surface->face.originX, 0.0);
    valdric.Get<void (*)(GRSurface)>(2)(surface);
}

// Callers fill these records and pass them by address, so the offsets are part of the interface
// and reordering a field breaks them. Width at 8 directly after the pointer also fixes pointers at
// 8 bytes.
TEST(ValdricRecords, SurfaceRecordInFieldOrder) {
    EXPECT_EQ(offsetof(GRSurfaceRecord, pixels), 0u);
    EXPECT_EQ(sizeof(GRSurfaceRecord::pixels), sizeof(void*));
    EXPECT_EQ(offsetof(GRSurfaceRecord, width), 8u);
    EXPECT_EQ(offsetof(GRSurfaceRecord, height), 12u);
    EXPECT_EQ(offsetof(GRSurfaceRecord, stride), 16u);
    EXPECT_EQ(offsetof(GRSurfaceRecord, aspectRatio), 24u);
    EXPECT_EQ(offsetof(GRFaceRecord, originX), 48u);
    EXPECT_EQ(offsetof(GRFaceRecord, perspectiveB), 72u);
    EXPECT_EQ(CreateSurface(nullptr), nullptr);
}

TEST(ValdricRounding, OriginToOneSixteenth) {
    const struct {
        double in, out;
    } cases[] = {{10.03, 10.0},   {-0.03, 0.0}, {-0.1, -0.0625},       {0.96875, 1.0},
                 {-5.0, -4.9375}, {5.0, 5.0},   {1e300, -134217728.0}, {std::nan(""), -134217728.0}};
    for (const auto& row : cases) EXPECT_EQ(RoundToSixteenth(row.in), row.out) << row.in;
}

std::unique_ptr<CSurface, void (*)(CSurface*)> Surface() {
    const GRSurfaceRecord record{nullptr, 4, 4, 16, 1.0};
    return {CreateSurface(&record), &CloseSurface};
}

// Kinds 3 to 5 are shadows of 0 to 2. An outline shadow without offset becomes the plain outline
// (4 with width 2 gives 1), and without width it becomes the face shadow 3. Outlines without width
// and a face shadow without offset add nothing. Kind 8 with neither still becomes 6, although 6
// given directly without width is dropped.
TEST(ValdricFragments, FoldingTable) {
    const struct {
        int32_t kind;
        double width, offset;
        int32_t folded; // -1: nothing added
    } cases[] = {
        {0, 0, 0, 0}, {1, 0, 5, -1}, {2, 0, 5, -1}, {6, 0, 5, -1},  {7, 0, 5, -1},
        {4, 0, 5, 3}, {5, 0, 5, 3},  {4, 0, 0, -1}, {5, 0, 0, -1},  {3, 2, 0, -1},
        {4, 2, 0, 1}, {5, 2, 0, 2},  {8, 2, 0, 6},  {9, 2, 0, 7},   {8, 0, 0, 6},
        {1, 2, 0, 1}, {3, 0, 5, 3},  {9, 2, 5, 9},  {12, 0, 0, 12},
    };
    for (const auto& row : cases) {
        auto surface = Surface();
        // Opens a character first, because fragments are recorded on the open character and are
        // ignored without one.
        NewCharacter(surface.get(), nullptr, 0, 0, nullptr, 'x');
        SetFragment(surface.get(), nullptr, row.kind, row.width, 10.0, row.offset);
        const auto& fragments = surface->character->fragments;
        // Fatal on purpose: the next check reads fragments[0], which must exist.
        ASSERT_EQ(fragments.size(), row.folded < 0 ? 0u : 1u)
            << row.kind << " " << row.width << " " << row.offset;
        if (row.folded >= 0) {
            EXPECT_EQ(fragments[0].kind, row.folded);
        }
    }
}

TEST(ValdricFragments, IdsMarginOnlyAndMitredTwins) {
    auto surface = Surface();
    NewCharacter(surface.get(), nullptr, kFlagMitredJoins, 0, nullptr, 'x');
    uint8_t ids[16];
    // Sixteen different values, so a copy that is short or out of order is noticed.
    for (int k = 0; k < 16; ++k) ids[k] = uint8_t(15 - k);
    SetFragment(surface.get(), ids, kFragmentOutlineOut, 2.0, 30.0, 1.0);
    SetFragment(surface.get(), ids, kFragmentFace, 2.0, 30.0, 1.0);
    // This reference belongs to the current character. After the next NewCharacter the checks go
    // through surface->character again.
    const auto& f = surface->character->fragments;
    ASSERT_EQ(f.size(), 3u) << "the outer band gets a twin, the face none";
    EXPECT_EQ(f[0].skip, 0);
    EXPECT_EQ(std::memcmp(f[0].ids, ids, 16), 0);
    EXPECT_EQ(f[1].skip, 1) << "the twin is margin-only";
    EXPECT_EQ(f[1].width, 2.0 * 1.42);
    EXPECT_EQ(f[1].kind, kFragmentOutlineOut);
    EXPECT_EQ(f[1].offset, 1.0);
    EXPECT_EQ(f[1].angle, 30.0);
    // Without the flag no twin; without ids margin-only, all ids 0.
    NewCharacter(surface.get(), nullptr, 0, 0, nullptr, 'y');
    SetFragment(surface.get(), nullptr, kFragmentOutlineIn, 2.0, 0.0, 0.0);
    ASSERT_EQ(surface->character->fragments.size(), 1u);
    EXPECT_EQ(surface->character->fragments[0].skip, 1);
    EXPECT_EQ(surface->character->fragments[0].ids[5], 0);
    // A bevel adds its margin-only outer band of its size (× 1.42 with mitred joins); size 0 adds none.
    GRBevelRecord bevel;
    bevel.size = 3.0;
    SetBevel(surface.get(), 4, &bevel, nullptr, nullptr, nullptr);
    ASSERT_EQ(surface->character->fragments.size(), 2u);
    EXPECT_EQ(surface->character->fragments[1].width, 3.0);
    bevel.size = 0.0;
    SetBevel(surface.get(), 4, &bevel, nullptr, nullptr, nullptr);
    EXPECT_EQ(surface->character->fragments.size(), 2u);
    NewCharacter(surface.get(), nullptr, kFlagMitredJoins, 0, nullptr, 'z');
    bevel.size = 3.0;
    SetBevel(surface.get(), 4, &bevel, nullptr, nullptr, nullptr);
    ASSERT_EQ(surface->character->fragments.size(), 2u) << "the band and its twin";
    EXPECT_EQ(surface->character->fragments[0].width, 3.0 * 1.42);
    // The twin widens a band that was already widened: 3.0 becomes 4.26, and its twin 6.0492.
    EXPECT_EQ(surface->character->fragments[1].width, 3.0 * 1.42 * 1.42);
}

TEST(ValdricSurfaces, CharacterStateAndTheExecuteFlag) {
    auto surface = Surface();
    SetFragment(surface.get(), nullptr, 0, 1, 0, 0); // no open character: nothing
    EXPECT_EQ(surface->character, nullptr);
    SetCharacterShear(surface.get(), 0.5, 0.25);
    int context = 0;
    NewCharacter(surface.get(), &context, 0x8000, 250, nullptr, 'Q');
    EXPECT_EQ(surface->extraShear[0], 0.0) << "a new character zeroes the extra shear";
    EXPECT_EQ(surface->context, &context);
    EXPECT_EQ(surface->scale, 250);
    EXPECT_EQ(surface->code, 'Q');
    EXPECT_EQ(surface->flags, 0x8000u);
    ASSERT_NE(surface->character, nullptr);
    // The flags are kept whole on the surface, while the character holds its own option bits:
    // 0x8000 arrives as 2, and the 1 added below makes 3.
    EXPECT_EQ(surface->character->options, 2u);
    EXPECT_EQ(surface->character->renderer.mitredJoins, 0);
    // The surface's painters pointer aliases those of the character's face, so the opacity set
    // below can be read through it.
    EXPECT_EQ(surface->painters, surface->character->face->painters);
    EXPECT_EQ(surface->character->face->renderer, &surface->character->renderer);
    AddCharacterFlags(surface.get(), 1);
    EXPECT_EQ(surface->character->options, 3u);
    SetOpacity(surface.get(), 0.5);
    EXPECT_EQ(surface->painters->scaleFactor, 0.5);
    // Execute flag 0: the recorded exports return at once (the face is still rounded for the caller).
    surface->execute = 0;
    GRFaceRecord face;
    face.size = 40;
    face.originX = 3.01;
    SetFace(surface.get(), &face);
    EXPECT_EQ(face.originX, 3.0);
    // The caller's 3.01 was rounded to 3.0, but the size of 40 never reached the surface, which
    // still holds its initial 0.
    EXPECT_EQ(surface->face.size, 0.0);
    SetFragment(surface.get(), nullptr, 0, 1, 0, 0);
    EXPECT_TRUE(surface->character->fragments.empty());
    // Keeps the address to show that NewCharacter leaves the open character in place instead of
    // replacing it.
    CCharacter* before = surface->character.get();
    NewCharacter(surface.get(), nullptr, 0, 0, nullptr, 'R');
    EXPECT_EQ(surface->character.get(), before);
}

// The result is s/3 × (fourth root of size / 120 + square root of size / 60), raised to at least
// 1; a negative s gives 0. For 60 and 81 that is 20 × (0.025 + 0.15) = 3.5.
TEST(ValdricSoftShadow, SoftnessFormula) {
    const struct {
        double s, size, r;
    } cases[] = {
        {-1.0, 100.0, 0.0},
        {0.0, 100.0, 1.0},
        {3.0, 16.0, 1.0}, // 0.0833: floored
        {300.0, 10000.0, 300 * 0.3333333333333333 * (10 * 0.008333333333333333 + 100 * 0.016666666666666666)},
        {60.0, 81.0, 60 * 0.3333333333333333 * (3 * 0.008333333333333333 + 9 * 0.016666666666666666)},
        {5.0, -4.0, 1.0}, // a negative size gives no number: floored
    };
    for (const auto& row : cases) EXPECT_DOUBLE_EQ(SoftShadowSoftness(row.s, row.size), row.r) << row.s;
    // Ties the formula to a plain number: 100 × (10/120 + 100/60) = 175. The tolerance absorbs the
    // rounding of the decimal factors.
    EXPECT_NEAR(SoftShadowSoftness(300.0, 10000.0), 175.0, 1e-12);
}

TEST(ValdricBevel, KindNames) {
    // The named kinds have gaps, so 1 and 4 must give the error text although they lie between
    // valid ones.
    const std::pair<int32_t, const char*> cases[] = {{0, "eFlatOut"}, {2, "eGlow"},    {3, "eFlatIn"},
                                                     {5, "ePipe"},    {1, "error **"}, {4, "error **"},
                                                     {-1, "error **"}};
    for (const auto& [kind, name] : cases) EXPECT_STREQ(BevelKindName(kind), name) << kind;
    const char* const names[] = {
        "Face",     "OutlineIn", "OutlineOut", "FaceShadow", "OutlineInShadow", "OutlineOutShadow",
        "ERR*****", "ERR*****",  "ERR*****",   "ERR*****"};
    // Kinds 6 to 9 have no name here, yet SetFragment can record 6, 7 and 9; the error text in a
    // trace does not mean the fragment was dropped.
    for (int32_t kind = 0; kind < 10; ++kind) EXPECT_STREQ(FragmentKindName(kind), names[kind]) << kind;
    EXPECT_STREQ(FragmentKindName(-1), "ERR*****");
}

} // namespace
