// What the FILE package relies on of the Toolbox emulation's File Manager beyond what the File
// Manager's own tests pin: the catalogue entry of a volume root (its name and the parent id 2 that
// ends a full-path walk), and the location record's refusal of a plain name too long for it (after
// which the package builds the path from the catalogue instead).
#include "FileTestSupport.h"

#include "foundation/toolbox/FileManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using FileManagerContract = filetest::MappedDriveTest;

TEST_F(FileManagerContract, AVolumeRootIsNamedByItsDriveAndHasParent2) {
    CInfoPBRec block{};
    uint8_t name[256] = {};
    block.dirInfo.ioNamePtr = name;
    block.dirInfo.ioDrDirID = GetDirectoryID("T:");
    block.dirInfo.ioFDirIndex = -1;
    ASSERT_EQ(PBGetCatInfoSync(&block), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "T:");
    EXPECT_EQ(+block.dirInfo.ioDrParID, 2);
    EXPECT_EQ(block.dirInfo.ioFlAttrib & 0x10, 0x10);
}

TEST_F(FileManagerContract, APlainNameTooLongForTheLocationRecordIsRefused) {
    uint8_t name[256];
    name[0] = 200;
    std::fill(name + 1, name + 201, 'n');
    FSSpec spec{};
    EXPECT_NE(FSMakeFSSpec(1, GetDirectoryID("T:"), name, &spec), 0);
    EXPECT_EQ(spec.name[0], 0);
}

} // namespace
