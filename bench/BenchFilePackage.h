// The FILE package ready for a benchmark: a host folder mapped as T:, the Toolbox services, the core
// package born and the package's string table filled from its catalogue; all given up again, in
// reverse order, and the folder removed when the object ends.
#pragma once

#include <filesystem>
#include <system_error>

#include "foundation/file/FilePackage.h"
#include "foundation/frame/Reporting.h"
#include "foundation/frame/StringTables.h"
#include "foundation/toolbox/FileManager.h"
#include "foundation/toolbox/Load.h"
#include "outside/win32/files/Drives.h"

class BenchFilePackage {
public:
    BenchFilePackage() = default;
    BenchFilePackage(const BenchFilePackage&) = delete;
    BenchFilePackage& operator=(const BenchFilePackage&) = delete;
    ~BenchFilePackage() {
        if (!started_) return;
        elvast::file::UseStringTable(nullptr);
        U_Death();
        elvast::toolbox::ClearDirectories();
        win32::UnmapDrive('T');
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    // Takes the folder over; false when it cannot be mapped.
    bool Start(const std::filesystem::path& folder) {
        folder_ = folder;
        static const char* texts[] = {
#define FILE_TEXT(index, text) text,
#include "foundation/file/FileTexts.def"
#undef FILE_TEXT
            STR_END_OF_DEFAULTS,
        };
        win32::DriveConfig drive;
        drive.hostFolder = folder.string();
        const bool mapped = win32::MapDrive('T', drive);
        elvast::toolbox::InstallToolboxServices();
        U_Birth("FILE bench", 0);
        STR_PackageDescriptor descriptors[] = {{0, &strings_, texts}, {0, nullptr, nullptr}};
        STRp_BirthStrTab(descriptors);
        elvast::file::UseStringTable(&strings_);
        started_ = true;
        return mapped;
    }

private:
    std::filesystem::path folder_;
    STR_Table strings_{};
    bool started_ = false;
};
