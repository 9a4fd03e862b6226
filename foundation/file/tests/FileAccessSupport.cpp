// The byte-access tests' fixture: files, file records and a small drive, all removed afterwards.
#include "FileAccessSupport.h"

#include "foundation/file/FileAsync.h"
#include "foundation/file/FileBuffer.h"
#include "foundation/file/FilePackage.h"
#include "foundation/file/FileSpecs.h"

#include "base/StreamRest.h"
#include "outside/win32/files/Drives.h"
#include "outside/win32/files/Files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace filetest {

void AccessTest::TearDown() {
    for (Handle spec : specs_) {
        if (elvast::file::ValidRecord(spec) != nullptr) {
            EXPECT_EQ(elvast::file::Dispose(spec), 0);
        }
    }
    specs_.clear();
    elvast::file::SetFileAsynch(0);
    elvast::file::ForgetMemoryClassesForTesting();
    elvast::file::ForgetAsyncClassForTesting();
    win32::SetOverlappedCompletion(win32::OverlappedCompletion::Immediate);
    if (smallLetter_ != 0) win32::UnmapDrive(smallLetter_);
    if (!small_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(small_, ignored);
    }
    MappedDriveTest::TearDown();
}

std::string AccessTest::HostPath(const std::string& name) const {
    return (folder_ / name).string();
}

void AccessTest::MakeFile(const std::string& name, const std::string& content) {
    std::ofstream(HostPath(name), std::ios::binary) << content;
}

std::string AccessTest::HostFile(const std::string& name) const {
    std::ifstream in(HostPath(name), std::ios::binary);
    return std::string(streamrest::ReadRest(in));
}

Handle AccessTest::Spec(const std::string& name) {
    return SpecAt("T:\\" + name);
}

Handle AccessTest::SpecAt(const std::string& path) {
    std::string text = path;
    FILEp_FlatLoc location{};
    location.kind = kFILELocPath;
    location.path = text.data();
    Handle spec = nullptr;
    EXPECT_EQ(elvast::file::New(&location, nullptr, &spec), 0) << path;
    if (spec != nullptr) specs_.push_back(spec);
    return spec;
}

void AccessTest::Forget(Handle spec) {
    std::erase(specs_, spec);
}

void AccessTest::MapSmallDrive(char letter, uint64_t capacity) {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvane-file-small-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    small_ = pattern;
    win32::DriveConfig drive;
    drive.hostFolder = small_.string();
    drive.capacityBytes = capacity;
    ASSERT_TRUE(win32::MapDrive(letter, drive));
    smallLetter_ = letter;
}

} // namespace filetest
