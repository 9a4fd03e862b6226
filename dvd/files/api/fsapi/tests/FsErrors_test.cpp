// Tests of the result-code texts, the Windows error translation and the type names.
#include "dvd/files/api/fsapi/FsErrors.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Written from the layer's definition of its codes, not from the implementation.
const std::map<int32_t, std::string>& ExpectedTexts() {
    // Built on the first call and shared by the tests after that. The texts are compared character
    // by character, so spelling and capitals matter. Inside the range -16029, -16032, -16050,
    // -16052 and -16072 have no row, and the tests for unknown codes rely on these gaps.
    static const std::map<int32_t, std::string> texts = {
        {0, "No error"},
        {-16000, "Access denied"},
        {-16001, "bad home block"},
        {-16002, "bad state block"},
        {-16003, "Block already in use"},
        {-16004, "Block already free"},
        {-16005, "Block out of bounds"},
        {-16006, "No free blocks"},
        {-16007, "BAT not initialized"},
        {-16008, "Block multiply allocated"},
        {-16009, "Block out of bounds"},
        {-16010, "Cache request out of bounds"},
        {-16011, "communication failure"},
        {-16012, "Directory garbled"},
        {-16013, "Directory locked"},
        {-16014, "Entity garbled"},
        {-16015, "Can't clone file to same volume"},
        {-16016, "File locked"},
        {-16017, "File nodes garbled"},
        {-16018, "Not a bigblock file"},
        {-16019, "File not found"},
        {-16020, "File too small"},
        {-16021, "File name to long"},
        {-16022, "Illegal argument"},
        {-16023, "Bad directory entry"},
        {-16024, "Bad directory entry number"},
        {-16025, "Bad sector size"},
        {-16026, "Operation in progress"},
        {-16027, "Name already exists"},
        {-16028, "Volume needs repair"},
        {-16030, "Can't delete root directory"},
        {-16031, "Out of file nodes"},
        {-16033, "Out of memory"},
        {-16034, "No name for file"},
        {-16035, "Out of pointer blocks"},
        {-16036, "Can't rename root directory"},
        {-16037, "No room on disk"},
        {-16038, "No SCSI unit"},
        {-16039, "Not a directory"},
        {-16040, "Can't delete nonempty directory"},
        {-16041, "not initialized"},
        {-16042, "Volume not found"},
        {-16043, "Not writable"},
        {-16044, "Physical size non-zero"},
        {-16045, "Pointer list garbled"},
        {-16046, "Retrieval too large"},
        {-16047, "Users logged in"},
        {-16048, "Volume locked"},
        {-16049, "Volume not found"},
        {-16051, "ID already exists"},
        {-16053, "Disk read error"},
        {-16054, "Disk write error"},
        {-16055, "Not in Cache"},
        {-16056, "File in use"},
        {-16057, "Unaligned unbuffered transfer"},
        {-16058, "No Session"},
        {-16059, "Client Cache Error"},
        {-16060, "Volume is Published"},
        {-16061, "No File Channel"},
        {-16062, "Not a file"},
        {-16063, "Not Implemented"},
        {-16064, "Server is Offline"},
        {-16065, "Volume is Offline"},
        {-16066, "Volume Not Mounted"},
        {-16067, "Bad Address"},
        {-16068, "The volume is too small for this filesystem"},
        {-16069, "No SCSI bus"},
        {-16070, "The volume is not in MOFS format"},
        {-16071, "Parameter Error"},
        {-16073, "The drive has no disk in it"},
    };
    return texts;
}

// Walks the expected table, so a code added to the implementation must be added there too. Without
// a row it would fail in the next test, which expects "Unknown error".
TEST(FsErrorNameTest, EveryCodeOfTheTableHasItsText) {
    for (const auto& [code, text] : ExpectedTexts()) {
        EXPECT_STREQ(FsErrorName(code), text.c_str()) << "code " << code;
    }
}

TEST(FsErrorNameTest, CodesOutsideTheTableAreUnknown) {
    // Gaps, the layer's internal codes, positive Windows codes and far values.
    for (int32_t code = -16120; code <= 1100; ++code) {
        // Codes with a text, 0 among them, are covered by the test above and left out here.
        if (ExpectedTexts().count(code) != 0) continue;
        // The loop covers 17221 values. ASSERT stops at the first mismatch, where EXPECT could
        // print thousands of failures for a single mistake.
        ASSERT_STREQ(FsErrorName(code), "Unknown error") << "code " << code;
    }
    // The two limits of the integer type lie far outside the loop and would upset a lookup that
    // computed an index by plain subtraction. The others repeat a few gaps and neighbours by name.
    for (const int32_t code : {INT32_MIN, INT32_MAX, -1, -16052, -16029, -16074}) {
        EXPECT_STREQ(FsErrorName(code), "Unknown error") << "code " << code;
    }
}

// Two pairs of codes share one text, so a text cannot be turned back into a single code.
TEST(FsErrorNameTest, SharedTexts) {
    EXPECT_STREQ(FsErrorName(-16005), FsErrorName(-16009));
    EXPECT_STREQ(FsErrorName(-16042), FsErrorName(-16049));
}

// One expected translation of a Windows error code into the layer's result code.
struct WindowsRow {
    uint32_t windowsError;
    int32_t code;
    // Whether the error should go unreported. In the table this is true for the rows that end in
    // -16019 or -16049, where something was looked for and not found.
    bool quiet;
};

// Several Windows codes may lead to one result, for example 2, 3, 123, 161 and 267 all to -16019,
// and 39 and 112 both to -16006. Code 38, with which Windows marks the end of a file, becomes 0
// and so counts as success. Codes without a row come back unchanged.
TEST(MapWindowsErrorTest, TranslationTable) {
    const WindowsRow rows[] = {
        {0, 0, false},
        {2, -16019, true},
        {3, -16019, true},
        {5, -16000, false},
        {8, -16033, false},
        {14, -16033, false},
        {19, -16048, false},
        {21, -16073, false},
        {33, -16016, false},
        {38, 0, false},
        {39, -16006, false},
        {80, -16027, false},
        {87, -16071, false},
        {112, -16006, false},
        {120, -16063, false},
        {123, -16019, true},
        {145, -16040, false},
        {161, -16019, true},
        {183, -16027, false},
        {267, -16019, true},
        {1006, -16049, true},
        // Without a row: the Windows code itself, with the caller's quiet setting.
        {32, 32, false},
        {1, 1, false},
        {6, 6, false},
        {997, 997, false},
        {0x80004005u, static_cast<int32_t>(0x80004005u), false},
    };
    for (const WindowsRow& row : rows) {
        // Called without a quiet argument, so a code without a row is expected to come back as not
        // quiet. A code with the top bit set, such as 0x80004005, keeps its bits and turns
        // negative as a signed result.
        const FsOSErrorMapping mapped = MapWindowsError(row.windowsError);
        EXPECT_EQ(mapped.code, row.code) << "windows error " << row.windowsError;
        EXPECT_EQ(mapped.quiet, row.quiet) << "windows error " << row.windowsError;
    }
    // An untranslated Windows code has no text of its own, since the name table covers just the
    // layer's codes and 0.
    EXPECT_STREQ(FsErrorName(MapWindowsError(32).code), "Unknown error");
}

TEST(TypeNameTest, VolumeTypes) {
    // Type 5 has no name between its neighbours, so a lookup by position must leave a hole there.
    const std::map<int32_t, std::string> names = {
        {1, "VT_LOCAL"},
        {2, "VT_SEMI_LOCAL"},
        {3, "VT_REMOTE"},
        {4, "VT_HFS"},
        {6, "VT_DVD_HFS_FILE"},
        {7, "VT_LOCAL_UNMOUNTED"},
        {8, "VT_SEMI_LOCAL_UNMOUNTED"},
        {9, "VT_REMOTE_UNMOUNTED"},
        {10, "VT_UDF"},
        {11, "VT_HFS_MOFS"},
        {12, "VT_SHFS_MOFS"},
        {13, "VT_FTP"},
        {14, "VT_NTFS"},
        {15, "VT_JOLIET"},
        {16, "VT_UNIX"},
    };
    // Runs past both ends of the table, so negative types, 0, 5 and everything from 17 up must
    // give the fallback name.
    for (int32_t type = -3; type <= 25; ++type) {
        const auto row = names.find(type);
        EXPECT_STREQ(VolumeTypeName(type), row != names.end() ? row->second.c_str() : "VT_MOFS_UNKNOWN")
            << "type " << type;
    }
    // Type 19 is the highest index the file system registry accepts, yet it has no name here.
    EXPECT_STREQ(VolumeTypeName(19), "VT_MOFS_UNKNOWN");
}

TEST(TypeNameTest, ServerTypes) {
    // Types 3 and 6 are holes and fall back to the unknown name like the values outside the table.
    const std::map<int32_t, std::string> names = {
        {1, "ST_MAC_LOCAL"}, {2, "ST_MAC_REMOTE"}, {4, "ST_NT_LOCAL"}, {5, "ST_NT_REMOTE"},
        {7, "ST_FTP"},       {8, "ST_IX_LOCAL"},   {9, "ST_FS_LOCAL"},
    };
    for (int32_t type = -3; type <= 15; ++type) {
        const auto row = names.find(type);
        EXPECT_STREQ(ServerTypeName(type), row != names.end() ? row->second.c_str() : "ST_SERVER_UNKNOWN")
            << "type " << type;
    }
    // The registry does accept a server factory for type 10, but the type still has no name.
    EXPECT_STREQ(ServerTypeName(10), "ST_SERVER_UNKNOWN");
}

} // namespace
