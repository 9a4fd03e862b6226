// Test helper: the Valdric deliverable loaded as its caller loads it, through the module stand-in.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "outside/win32/Modules.h"
#include "outside/win32/files/Drives.h"

namespace glyphs_test {

// Maps C: to a folder of the test's own (the trace file's drive) and V: to the deliverable's folder,
// loads Valdric from V: and unloads it at the end; the drives go back to their start state.
class LoadedValdric {
public:
    explicit LoadedValdric(const std::string& driveC) {
        const std::filesystem::path file(VALDRIC_FILE);
        win32::DriveConfig c, v;
        c.hostFolder = driveC;
        v.hostFolder = file.parent_path().string();
        EXPECT_TRUE(win32::MapDrive('C', c));
        EXPECT_TRUE(win32::MapDrive('V', v));
        module_ = win32::LoadLibraryA(("V:\\" + file.filename().string()).c_str());
        EXPECT_NE(module_, nullptr);
    }
    ~LoadedValdric() { Unload(); }
    LoadedValdric(const LoadedValdric&) = delete;
    LoadedValdric& operator=(const LoadedValdric&) = delete;

    template <typename F> F Get(uint16_t ordinal) const {
        return reinterpret_cast<F>(win32::GetProcAddress(module_, win32::OrdinalArgument(ordinal)));
    }
    void Unload() {
        if (module_ != nullptr) {
            EXPECT_TRUE(win32::FreeLibrary(module_));
        }
        module_ = nullptr;
        win32::ResetDrives();
    }
    win32::HMODULE Module() const { return module_; }

private:
    win32::HMODULE module_ = nullptr;
};

} // namespace glyphs_test
