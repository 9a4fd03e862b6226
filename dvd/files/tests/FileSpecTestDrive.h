// Test fixture of the file specification tests: drive T: on a temporary folder behind the local back ends.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "dvd/files/FileError.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/api/fsapi/tests/WinBackEndTest.h"
#include "dvd/files/tests/TestSupport.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace filespectest {

// Drive T: (NTFS, Windows NT back end) on a temporary folder; lookups of FileSpec go through the
// platform's local server.
class FileSpecDrive : public wintest::WinBackEnd {
protected:
    // Maps `letter` as a FAT32 drive: no finder information on its volume.
    void MapFatDrive(char letter) {
        win32::DriveConfig config = Config();
        config.fileSystemName = "FAT32";
        config.fileSystemFlags = win32::kFileCasePreservedNames;
        MapExtraDrive(letter, config, std::string("fat") + letter);
    }
};

// The text of what a call of the file layer raised, shared with the other test programs.
using testsupport::RaisedBy;

} // namespace filespectest
