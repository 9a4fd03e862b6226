// Test fixture of the file specification tests: drive T: on a temporary folder behind the local back ends.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "dvd/files/FileError.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/api/fsapi/tests/WinBackEndTest.h"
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

// What a call raised: "FileError <code> [<path>]", "KV_X <domain> <code>", "other: <what>", or
// "no error".
template <class Call> std::string RaisedBy(Call&& call) {
    try {
        call();
    } catch (const FileError& error) {
        return "FileError " + std::to_string(error.GetError()) + " [" + error.GetPath() + "]";
    } catch (const KV_X& error) {
        const uint32_t d = error.GetDomain();
        const char domain[5] = {char(d >> 24), char(d >> 16), char(d >> 8), char(d), 0};
        return std::string("KV_X ") + domain + " " + std::to_string(error.GetError());
    } catch (const std::exception& error) {
        return std::string("other: ") + error.what();
    }
    return "no error";
}

} // namespace filespectest
