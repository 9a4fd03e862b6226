// A fixture for the tests of byte access: the mapped drive T: with helpers that make files in its
// folder, make file records of them (disposed of after the test) and map a second, small drive.
#pragma once

#include "FileTestSupport.h"

#include "foundation/file/FileTypes.h"

#include <filesystem>
#include <string>
#include <vector>

namespace filetest {

class AccessTest : public MappedDriveTest {
protected:
    void TearDown() override;
    // The host path of a name in the drive's folder.
    std::string HostPath(const std::string& name) const;
    void MakeFile(const std::string& name, const std::string& content);
    // The file's bytes as they are on the host.
    std::string HostFile(const std::string& name) const;
    // A file record of T:\name, or of a whole path; disposed of in TearDown unless forgotten.
    Handle Spec(const std::string& name);
    Handle SpecAt(const std::string& path);
    void Forget(Handle spec);
    static FILEp_SpecRec& Record(Handle spec) { return *reinterpret_cast<FILEp_SpecRec*>(*spec); }
    // Maps letter to a new temporary folder (small_) whose files may hold capacity bytes in all.
    void MapSmallDrive(char letter, uint64_t capacity);
    std::filesystem::path small_;

private:
    std::vector<Handle> specs_;
    char smallLetter_ = 0;
};

} // namespace filetest
