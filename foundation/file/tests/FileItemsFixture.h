// A fixture for tests over real items of the mapped drive T:: files and folders made below its
// host folder, file records of their paths disposed of after each test, and the extension map
// forgotten around each test.
#pragma once

#include "FileTestSupport.h"

#include "foundation/file/FileSpecs.h"
#include "foundation/file/FileTypeMap.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace filetest {

class ItemsTest : public MappedDriveTest {
protected:
    void SetUp() override {
        MappedDriveTest::SetUp();
        elvast::file::ForgetTypeMapForTesting();
    }
    void TearDown() override {
        for (Handle spec : made_) static_cast<void>(elvast::file::Dispose(spec));
        elvast::file::ForgetTypeMapForTesting();
        MappedDriveTest::TearDown();
    }
    // A file (relative to T:\, '/' separated) holding `bytes` bytes.
    void Touch(const std::string& relative, size_t bytes = 1) const {
        std::filesystem::create_directories((folder_ / relative).parent_path());
        std::ofstream(folder_ / relative, std::ios::binary) << std::string(bytes, 'x');
    }
    void Folder(const std::string& relative) const {
        std::filesystem::create_directories(folder_ / relative);
    }
    // The file record of a path, disposed of after the test; null when FILE_New fails.
    Handle Spec(const std::string& path, int32_t* result = nullptr) {
        std::vector<char> text(path.begin(), path.end());
        text.push_back('\0');
        FILEp_FlatLoc location{};
        location.kind = kFILELocPath;
        location.path = text.data();
        Handle spec = nullptr;
        const int32_t made = elvast::file::New(&location, nullptr, &spec);
        if (result != nullptr) *result = made;
        Keep(spec);
        return spec;
    }
    // Disposes of a handle the test made after it (null: nothing).
    void Keep(Handle spec) {
        if (spec != nullptr) made_.push_back(spec);
    }
    static FILEp_SpecRec& Record(Handle spec) { return *reinterpret_cast<FILEp_SpecRec*>(*spec); }
    static std::string Name(Handle spec) {
        return std::string(reinterpret_cast<const char*>(Record(spec).name + 1), Record(spec).name[0]);
    }
    std::vector<Handle> made_;
};

} // namespace filetest
