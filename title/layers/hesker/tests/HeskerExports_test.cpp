// Tests of the Hesker deliverable itself: every ordinal resolves through the module stand-in to the
// export of its name, and the library shows no other dynamic symbol.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "outside/win32/Modules.h"
#include "outside/win32/Process.h"
#include "title/layers/common/tests/DynamicSymbols.h"

namespace {

struct HeskerOrdinal {
    uint16_t ordinal;
    const char* name;
};

const HeskerOrdinal kHeskerOrdinals[] = {
#define HESKER_EXPORT(ordinal, name) {ordinal, #name},
#include "title/layers/hesker/HeskerExports.def"
#undef HESKER_EXPORT
};

TEST(HeskerDeliverable, EveryOrdinalResolvesToItsNamedExport) {
    // The layer exports (12), the pixel compositing exports (8), the layer operations (20) and the
    // resizing exports (8) and the two-pass four-corner map (2).
    ASSERT_EQ(std::size(kHeskerOrdinals), 50u);
    win32::HMODULE module = win32::LoadLibraryA(win32::HostPathToDriveC(HESKER_FILE).c_str());
    ASSERT_NE(module, nullptr);
    std::set<uint16_t> ordinals;
    for (const HeskerOrdinal& row : kHeskerOrdinals) {
        EXPECT_TRUE(ordinals.insert(row.ordinal).second) << row.ordinal;
        void* byOrdinal = win32::GetProcAddress(module, win32::OrdinalArgument(row.ordinal));
        EXPECT_NE(byOrdinal, nullptr) << row.ordinal;
        EXPECT_EQ(byOrdinal, win32::GetProcAddress(module, row.name)) << row.name;
    }
    using PelFn = uint32_t (*)(uint32_t, uint32_t);
    auto pel = reinterpret_cast<PelFn>(win32::GetProcAddress(module, win32::OrdinalArgument(30)));
    ASSERT_NE(pel, nullptr);
    EXPECT_EQ(pel(0x80FF0000u, 0xFF0000FFu), 0xFF80007Fu);
    EXPECT_TRUE(win32::FreeLibrary(module));
}

TEST(HeskerDeliverable, ShowsOnlyItsExportsAndTheOrdinalTable) {
    bool ok = false;
    const std::set<std::string> shown = DefinedDynamicSymbols(HESKER_FILE, ok);
    ASSERT_TRUE(ok) << "nm failed";
    std::set<std::string> expected{"win32_ordinal_exports"};
    for (const HeskerOrdinal& row : kHeskerOrdinals) expected.insert(row.name);
    EXPECT_EQ(shown, expected);
}

} // namespace
