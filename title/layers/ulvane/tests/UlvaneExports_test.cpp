// Tests of the Ulvane deliverable itself: every ordinal resolves through the module stand-in to the
// export of its name, and the library shows no other dynamic symbol.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "outside/win32/Modules.h"
#include "outside/win32/Process.h"
#include "title/layers/common/tests/DynamicSymbols.h"

namespace {

struct OrdinalRow {
    uint16_t ordinal;
    const char* name;
};

const OrdinalRow kUlvaneOrdinals[] = {
#define ULVANE_EXPORT(ordinal, name) {ordinal, #name},
#include "title/layers/ulvane/UlvaneExports.def"
#undef ULVANE_EXPORT
#define ULVANE_ROUTINE(get, set, name, type) {get, "PLGet" #name "Routine"}, {set, "PLSet" #name "Routine"},
#include "title/layers/ulvane/UlvaneRoutines.def"
#undef ULVANE_ROUTINE
};

TEST(UlvaneDeliverable, EveryOrdinalResolvesToItsNamedExport) {
    // PLInitialize, the 37 layer exports, 29 get/set pairs, and the 15 pattern, picture and display
    // exports.
    ASSERT_EQ(std::size(kUlvaneOrdinals), 111u);
    win32::HMODULE module = win32::LoadLibraryA(win32::HostPathToDriveC(ULVANE_FILE).c_str());
    ASSERT_NE(module, nullptr);
    std::set<uint16_t> ordinals;
    for (const OrdinalRow& row : kUlvaneOrdinals) {
        EXPECT_TRUE(ordinals.insert(row.ordinal).second) << row.ordinal;
        void* byOrdinal = win32::GetProcAddress(module, win32::OrdinalArgument(row.ordinal));
        EXPECT_NE(byOrdinal, nullptr) << row.ordinal;
        EXPECT_EQ(byOrdinal, win32::GetProcAddress(module, row.name)) << row.name;
    }
    EXPECT_EQ(win32::GetProcAddress(module, win32::OrdinalArgument(2)), nullptr);
    using InitializeFn = int32_t (*)();
    auto initialize =
        reinterpret_cast<InitializeFn>(win32::GetProcAddress(module, win32::OrdinalArgument(1)));
    ASSERT_NE(initialize, nullptr);
    EXPECT_EQ(initialize(), 1);
    EXPECT_TRUE(win32::FreeLibrary(module));
}

TEST(UlvaneDeliverable, ShowsOnlyItsExportsAndItsTables) {
    bool ok = false;
    const std::set<std::string> shown = DefinedDynamicSymbols(ULVANE_FILE, ok);
    ASSERT_TRUE(ok) << "nm failed";
    // The ordinal table and the resource table that holds the built-in picture.
    std::set<std::string> expected{"win32_ordinal_exports", "win32_resource_table"};
    for (const OrdinalRow& row : kUlvaneOrdinals) expected.insert(row.name);
    EXPECT_EQ(shown, expected);
}

} // namespace
