// The manager builder's text step: identifier, units, item search pointers, further text pointers, text
// bytes and unit starts, and the refusal of a unit with more title items than further text pointers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dvd/ifo/VMGI.h"
#include "dvd/planning/ManagerTableBuilder.h"
#include "dvd/planning/tests/TableBuilderProject.h"

namespace {

using TxtBytes = std::vector<uint8_t>;

// A manager with the text-data switch and units given as tree text.
std::string TxtProject(bool on, const std::string& units) {
    return std::string("VMG = { hasTextDataManager = ") + (on ? "true" : "false") +
           "; id = \"ABC\"; TXTDT_LU = [ " + units + " ] }";
}

// The unit of the three items of the example: (1, "abcd"), (2, "12345"), (2, "").
const char kTxtExampleUnit[] =
    "td = { TXTDT_LCD = 25966; CHRS = 1; TXTDT_LU_SRP = [ a = { IDCD = 1; ByteText = "
    "\"abcd\" }, b = { IDCD = 2; ByteText = \"12345\" }, c = { IDCD = 2; ByteText = "
    "\"\" } ] }";

} // namespace

TEST(TextDataTable, ExampleUnitBytes) {
    tablebuild::Project project(TxtProject(true, kTxtExampleUnit));
    ManagerTableBuilder builder(project.volume);
    builder.BuildTextData();
    VMGI& info = project.volume.Manager().Info();
    ASSERT_EQ(info.text.size(), 1u);
    TXTDT_MG& table = info.text.front();
    ASSERT_EQ(table.units.size(), 1u);
    EXPECT_EQ(table.Layout(0, &info), 20u + 8u + 231u);

    const TxtBytes head = tablebuild::Written(table);
    // Identifier "ABC" and nine spaces, one unit, the end address still 0 (the finish step sets it), then
    // the unit's search pointer: language "en", code 1, start 28 (20 + 8 x 1).
    EXPECT_EQ(TxtBytes(head.begin(), head.begin() + 28),
              (TxtBytes{0x41, 0x42, 0x43, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x00, 0x00,
                        0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x65, 0x6E, 0x00, 0x01, 0x00, 0x00, 0x00, 0x1C}));

    TXTDT_LU& unit = table.units.front();
    EXPECT_EQ(unit.Size(0), 231u);
    const TxtBytes bytes(head.begin() + 28, head.end());
    ASSERT_EQ(bytes.size(), 231u);
    EXPECT_EQ(
        TxtBytes(bytes.begin(), bytes.begin() + 10),
        (TxtBytes{0x00, 0x00, 0x00, 0xE6, 0x00, 0xD0, 0x00, 0xD4, 0x00, 0xD8}));    // end 230; 208, 212, 216
    EXPECT_EQ(TxtBytes(bytes.begin() + 10, bytes.begin() + 204), TxtBytes(194, 0)); // unused pointers
    EXPECT_EQ(TxtBytes(bytes.begin() + 204, bytes.end()),
              (TxtBytes{0x00, 0x03, 0x00, 0x00, // three item pointers
                        0x01, 0x00, 0x00, 0x10, 0x02, 0x00, 0x00, 0x15, 0x02, 0x00, 0x00, 0x00, // 16, 21, 0
                        'a',  'b',  'c',  'd',  0x09, '1',  '2',  '3',  '4',  '5',  0x09}));
}

TEST(TextDataTable, UnitStartsFollowTheSizesOfTheUnitsBefore) {
    tablebuild::Project project(TxtProject(
        true,
        "u1 = { TXTDT_LCD = 25966; TXTDT_LU_SRP = [ a = { IDCD = 48; ByteText = \"abcd\" }, b = { IDCD = "
        "48; ByteText = \"wxyz\" } ] }, u2 = { TXTDT_LCD = 26226 }"));
    ManagerTableBuilder builder(project.volume);
    builder.BuildTextData();
    TXTDT_MG& table = project.volume.Manager().Info().text.front();
    ASSERT_EQ(table.units.size(), 2u);
    EXPECT_EQ(table.units[0].Size(0), 226u);
    EXPECT_EQ(table.units[1].Size(0), 208u);
    EXPECT_EQ(table.pointers[0].start.Get(), 36u);
    EXPECT_EQ(table.pointers[1].start.Get(), 262u);
    // A unit without entries: only the first text pointer.
    EXPECT_EQ(table.units[1].textPointers[0].Get(), 208u);
    EXPECT_EQ(table.units[1].textPointers[1].Get(), 0u);
    EXPECT_TRUE(table.units[1].items.empty());
}

TEST(TextDataTable, SwitchedOffBuildsNothing) {
    tablebuild::Project project(TxtProject(false, kTxtExampleUnit));
    ManagerTableBuilder builder(project.volume);
    builder.BuildTextData();
    EXPECT_TRUE(project.volume.Manager().Info().text.empty());
}

TEST(TextDataTable, NinetyNineTitleItemsFillTheFurtherPointersAndOneMoreIsRefused) {
    for (const int items : {99, 100}) {
        SCOPED_TRACE(items);
        std::string list;
        for (int i = 0; i < items; ++i)
            list += std::string(i ? ", " : "") + "i" + std::to_string(i) + " = { IDCD = 2 }";
        tablebuild::Project project(TxtProject(true, "td = { TXTDT_LU_SRP = [ " + list + " ] }"));
        ManagerTableBuilder builder(project.volume);
        const std::string error = tablebuild::ErrorOf([&] { builder.BuildTextData(); });
        if (items == 99) {
            EXPECT_EQ(error, "no error");
            const TXTDT_LU& unit = project.volume.Manager().Info().text.front().units.front();
            EXPECT_EQ(unit.textPointers[1].Get(), 208u);
            EXPECT_EQ(unit.textPointers[99].Get(), 208u + 4 * 98);
        } else {
            EXPECT_EQ(error, "runtime Text data unit has more than 99 items of identifier code 2.");
        }
    }
}
