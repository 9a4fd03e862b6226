// A temporary folder mapped as drive T: for the FILE package's benchmarks, with the library born and
// the package's strings filled from its catalogue; removed when it goes. The benchmarks of one program
// each have a folder of their own and the drive table is the process's: a benchmark takes T: again with
// Use before it reaches a T: path (random interleaving runs them in any order, and the folder made or
// used last holds T:). The library and its strings are the process's too: the first folder alive
// bears them and the last one to go ends them, so a folder held to exit (a static) never ends a
// library another benchmark's folder ended already.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "foundation/file/FilePackage.h"
#include "foundation/frame/Reporting.h"
#include "foundation/frame/StringTables.h"
#include "foundation/toolbox/FileManager.h"
#include "foundation/toolbox/Load.h"
#include "outside/win32/files/Drives.h"

class BenchFilePackage {
public:
    // `name` starts the folder's name below /tmp.
    explicit BenchFilePackage(const std::string& name) {
        std::string pattern = "/tmp/" + name + "-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        root = pattern;
        Use();
        if (Holders()++ > 0) return;
        elvast::toolbox::InstallToolboxServices();
        U_Birth(name.c_str(), 0);
        static const char* texts[] = {
#define FILE_TEXT(index, text) text,
#include "foundation/file/FileTexts.def"
#undef FILE_TEXT
            STR_END_OF_DEFAULTS,
        };
        Strings() = STR_Table{}; // filled afresh by each birth, as a new folder's was
        STR_PackageDescriptor descriptors[] = {{0, &Strings(), texts}, {0, nullptr, nullptr}};
        STRp_BirthStrTab(descriptors);
        elvast::file::UseStringTable(&Strings());
    }
    ~BenchFilePackage() {
        if (--Holders() == 0) {
            elvast::file::UseStringTable(nullptr);
            U_Death();
        }
        elvast::toolbox::ClearDirectories();
        win32::UnmapDrive('T');
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    BenchFilePackage(const BenchFilePackage&) = delete;
    BenchFilePackage& operator=(const BenchFilePackage&) = delete;

    // Maps T: to this folder, replacing what another benchmark mapped; not meant for a timed loop.
    void Use() const {
        win32::DriveConfig drive;
        drive.hostFolder = root.string();
        win32::MapDrive('T', drive);
    }

    std::filesystem::path root;

private:
    // The folders alive, on the benchmarks' one thread.
    static int& Holders() {
        static int holders = 0;
        return holders;
    }
    static STR_Table& Strings() {
        static STR_Table strings{};
        return strings;
    }
};
