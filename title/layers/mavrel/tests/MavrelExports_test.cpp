// Tests of the Mavrel deliverable itself: every ordinal resolves through the module stand-in to the
// export of its name, and the library shows no other dynamic symbol.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "outside/win32/Modules.h"
#include "outside/win32/Process.h"
#include "title/layers/common/tests/DynamicSymbols.h"

namespace {

struct MavrelOrdinal {
    uint16_t ordinal;
    const char* name;
};

const MavrelOrdinal kMavrelOrdinals[] = {
#define MAVREL_EXPORT(ordinal, name) {ordinal, #name},
#include "title/layers/mavrel/MavrelExports.def"
#undef MAVREL_EXPORT
};

TEST(MavrelDeliverable, EveryOrdinalResolvesToItsNamedExport) {
    // The channel records, windows, copies, fill and tile (14), the channel arithmetic (23) and the
    // layer utilities (9), blur and convolution (2), the contours (4), the generator (2), the
    // gradients (15), the backdrops (6), the projective four-corner maps (6) and the bilinear ones (2).
    ASSERT_EQ(std::size(kMavrelOrdinals), 83u);
    win32::HMODULE module = win32::LoadLibraryA(win32::HostPathToDriveC(MAVREL_FILE).c_str());
    ASSERT_NE(module, nullptr);
    std::set<uint16_t> ordinals;
    for (const MavrelOrdinal& row : kMavrelOrdinals) {
        EXPECT_TRUE(ordinals.insert(row.ordinal).second) << row.ordinal;
        void* byOrdinal = win32::GetProcAddress(module, win32::OrdinalArgument(row.ordinal));
        EXPECT_NE(byOrdinal, nullptr) << row.ordinal;
        EXPECT_EQ(byOrdinal, win32::GetProcAddress(module, row.name)) << row.name;
    }
    EXPECT_TRUE(win32::FreeLibrary(module));
}

TEST(MavrelDeliverable, ShowsOnlyItsExportsAndTheOrdinalTable) {
    bool ok = false;
    const std::set<std::string> shown = DefinedDynamicSymbols(MAVREL_FILE, ok);
    ASSERT_TRUE(ok) << "nm failed";
    std::set<std::string> expected{"win32_ordinal_exports"};
    for (const MavrelOrdinal& row : kMavrelOrdinals) expected.insert(row.name);
    EXPECT_EQ(shown, expected);
}

} // namespace
