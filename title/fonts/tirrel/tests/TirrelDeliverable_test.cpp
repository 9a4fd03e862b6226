// Tests of the deliverable Tirrel loaded as a module: exactly its exports and ordinal table among its
// dynamic symbols, every ordinal found through GetProcAddress, and a catalog driven by ordinal.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "outside/win32/Modules.h"
#include "outside/win32/Process.h"
#include "outside/win32/tests/DynamicSymbols.h"

namespace tirrel {
// Declarations suffice, because the test only passes pointers to these types back into the module
// and never looks inside them.
class FontCatalog;
struct FontHandle;
} // namespace tirrel

namespace {

using tirrel::FontCatalog;
using tirrel::FontHandle;

struct Export {
    uint16_t ordinal;
    const char* name;
};

// A new export needs a row here, since the symbol count is compared with the size of this table.
const Export kTirrelExports[] = {
    {1, "FECreateEngine"},     {2, "FEDestroyEngine"},       {3, "FERebuildFontList"},
    {4, "FEGetFontCount"},     {5, "FEGetFontInfo"},         {48, "FEGetFontInfoByKey"},
    {46, "FEGetFamilyStyles"}, {43, "FEGetFontDisplayName"}, {60, "FEFindSubstituteName"},
    {47, "FEMapFont"},         {20, "FEOpenFont"},           {21, "FEReleaseFont"},
    {39, "FEGetFontKey"},      {26, "FEGetFontMetrics"},     {22, "FEGetCharMetrics"},
    {45, "FEGetKerning"},      {41, "FEIsLowercase"},        {24, "FEGetStringGlyphs"},
    {25, "FEGetGlyphOutline"}, {42, "FEGetCharCode"},        {44, "FEIsExtendedChar"},
};

TEST(TirrelDeliverable, ExportsOnlyItsOrdinals) {
    std::map<std::string, std::string> exported = win32_test::DefinedDynamicSymbols(TIRREL_FILE);
    // The one extra symbol is the ordinal table itself. The size is checked before the lookups
    // because operator[] on the map inserts a missing name and would change it.
    ASSERT_EQ(exported.size(), std::size(kTirrelExports) + 1);
    // In the letters of nm, T is a global function in the text section; D and R, accepted below
    // for the table, are initialised and read-only data.
    for (const Export& row : kTirrelExports) EXPECT_EQ(exported[row.name], "T") << row.name;
    EXPECT_TRUE(exported["win32_ordinal_exports"] == "D" || exported["win32_ordinal_exports"] == "R");

    win32::HMODULE module = win32::LoadLibraryA(win32::HostPathToDriveC(TIRREL_FILE).c_str());
    ASSERT_NE(module, nullptr);
    for (const Export& row : kTirrelExports) {
        void* byOrdinal = win32::GetProcAddress(module, win32::OrdinalArgument(row.ordinal));
        EXPECT_NE(byOrdinal, nullptr) << row.name;
        // Looking up by name and by ordinal must give the same address, so a row whose ordinal
        // belongs to another function fails even though both lookups succeed.
        EXPECT_EQ(byOrdinal, win32::GetProcAddress(module, row.name)) << row.name;
    }
    // 6, 23, 40 and 49 fall in gaps of the numbering, and 61 lies just past the highest ordinal,
    // 60.
    for (uint16_t unused : {6, 23, 40, 49, 61})
        EXPECT_EQ(win32::GetProcAddress(module, win32::OrdinalArgument(unused)), nullptr);
    win32::FreeLibrary(module);
}

TEST(TirrelDeliverable, CatalogByOrdinal) {
    win32::HMODULE module = win32::LoadLibraryA(win32::HostPathToDriveC(TIRREL_FILE).c_str());
    ASSERT_NE(module, nullptr);
    // GetProcAddress returns an untyped address, so the compiler cannot check these casts. Each
    // signature must match the exported function, or the call passes its arguments wrongly.
    auto create = reinterpret_cast<FontCatalog* (*)(int32_t, int32_t)>(
        win32::GetProcAddress(module, win32::OrdinalArgument(1)));
    auto destroy =
        reinterpret_cast<void (*)(FontCatalog*)>(win32::GetProcAddress(module, win32::OrdinalArgument(2)));
    auto rebuild = reinterpret_cast<int32_t (*)(FontCatalog*, int32_t)>(
        win32::GetProcAddress(module, win32::OrdinalArgument(3)));
    auto count = reinterpret_cast<int32_t (*)(FontCatalog*, uint32_t)>(
        win32::GetProcAddress(module, win32::OrdinalArgument(4)));
    auto map = reinterpret_cast<int32_t (*)(FontCatalog*, uint8_t*, const uint8_t*)>(
        win32::GetProcAddress(module, win32::OrdinalArgument(47)));
    auto open = reinterpret_cast<FontHandle* (*)(FontCatalog*, const uint8_t*, int32_t, uint32_t)>(
        win32::GetProcAddress(module, win32::OrdinalArgument(20)));
    // All six pointers are checked before the first call, since calling a null one would crash the
    // test program.
    ASSERT_TRUE(create && destroy && rebuild && count && map && open);

    FontCatalog* catalog = create(0, 0);
    ASSERT_NE(catalog, nullptr);
    // The list is built before faces are counted.
    EXPECT_EQ(rebuild(catalog, 0), 1);
    EXPECT_GT(count(catalog, 0), 0); // the deliverable's handler lists the installed faces
    // The buffer is zeroed, so whatever is not set below reads as 0. Its first two bytes, 0x20 and
    // 0x01, form 0x0120 = 288, low byte first.
    uint8_t description[1064] = {};
    description[0] = 0x20, description[1] = 0x01, description[4] = 1;
    description[8] = 'A';
    EXPECT_EQ(map(catalog, description, nullptr), 0);
    EXPECT_EQ(map(nullptr, description, nullptr), 0); // a null catalog is refused
    auto release = reinterpret_cast<void (*)(FontCatalog*, FontHandle*)>(
        win32::GetProcAddress(module, win32::OrdinalArgument(21)));
    ASSERT_NE(release, nullptr);
    // The first 16-bit word, low byte first, is the technology, here 6; changing byte 0 to 9
    // further down is enough to have the open refused.
    uint8_t reference[776] = {6, 0, 7, 0};
    FontHandle* unknown = open(catalog, reference, 2048, 0); // a name no face has still opens, unbound
    EXPECT_NE(unknown, nullptr);
    // The handle goes back while its catalog still exists. The refused open below returns null and
    // leaves nothing to release.
    release(catalog, unknown);
    reference[0] = 9; // a technology without a handler does not
    EXPECT_EQ(open(catalog, reference, 2048, 0), nullptr);
    // The catalog is destroyed before the module is freed, because the destroy function itself
    // lives in that module.
    destroy(catalog);
    win32::FreeLibrary(module);
}

} // namespace
