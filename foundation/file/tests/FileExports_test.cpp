// Tests of the FILE package as a client of the shared library Elvast finds it: the exported
// catalogue and string-table record, the version check over them, and the three Win32 calls that
// pass their arguments on.
#include "FileTestSupport.h"

#include "foundation/frame/StringTables.h"

#include "outside/win32-ui/Windows.h"
#include "outside/win32/Resources.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <string>

namespace {

// Each test takes its own dlopen reference to the library at ELVAST_FILE, looks up exports by name
// through Find and gives the reference back in TearDown. Pointers from Find are therefore good
// only inside the test body.
class ElvastLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        // RTLD_NOW makes an unresolved symbol fail here, not midway through a test. RTLD_LOCAL
        // keeps exports such as ShowWindow from resolving symbols of libraries loaded later.
        library_ = dlopen(ELVAST_FILE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << dlerror();
    }
    void TearDown() override {
        // TearDown also runs after a failed SetUp, when there is nothing to close.
        if (library_ != nullptr) {
            EXPECT_EQ(dlclose(library_), 0);
        }
    }
    // A missing name is only recorded as a failure and comes back as null, so callers assert on
    // the pointer before using it. The cast checks nothing: T must match the real type of the
    // export.
    template <typename T> T Find(const char* name) {
        void* address = dlsym(library_, name);
        EXPECT_NE(address, nullptr) << name;
        return reinterpret_cast<T>(address);
    }
    void* library_ = nullptr;
};

TEST_F(ElvastLibrary, CatalogueHolds118TextsAndTheEndMark) {
    auto* table = Find<const char**>("FILEp_G_STRtab");
    ASSERT_NE(table, nullptr);
    const auto& rows = filetest::CatalogueRows();
    // Checked before the loop so that a longer list of expected rows cannot index past the table.
    ASSERT_EQ(rows.size(), 118u);
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(std::string(table[i]), rows[i]) << i;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(table[118]), UINTPTR_MAX); // 0xFFFFFFFF widened to a pointer
    // Rows as the package's users see them, byte for byte.
    EXPECT_STREQ(table[0], "");
    EXPECT_STREQ(table[1], "deleting");
    EXPECT_STREQ(table[51], "directory \"%#s\" does not exist.");
    EXPECT_STREQ(table[88], "file \"%s\" aleady exists.");
    EXPECT_STREQ(table[93], "^1 file \"^2\".");
    EXPECT_STREQ(table[106], "getting directory info for file #^L1 in \"^2\".");
    EXPECT_STREQ(table[117], "File name is too long. Make file name shorter.");
}

TEST_F(ElvastLibrary, VersionCheckNeedsTheStringsTheUserFillsAtStartUp) {
    auto birth = Find<int32_t (*)(const char*, int32_t)>("U_Birth");
    auto death = Find<int32_t (*)()>("U_Death");
    auto fill = Find<int32_t (*)(STR_PackageDescriptor*)>("STRp_BirthStrTab");
    auto check = Find<int32_t (*)(int32_t, int32_t)>("FILE_CheckVersions");
    auto version = Find<int32_t (*)()>("FILE_PkgObjectVersion");
    auto* record = Find<STR_Table*>("FILEp_G_STRs");
    auto* catalogue = Find<const char**>("FILEp_G_STRtab");
    ASSERT_TRUE(birth && death && fill && check && version && record && catalogue);
    EXPECT_EQ(version(), 0x00200006);
    ASSERT_EQ(birth("FILE export tests", 0), 0);
    EXPECT_EQ(check(0x30001, 32), 7); // the record is still empty
    // The fill call gets no count, so the all-null descriptor closes the list.
    STR_PackageDescriptor descriptors[] = {{0, record, catalogue}, {0, nullptr, nullptr}};
    ASSERT_EQ(fill(descriptors), 0);
    EXPECT_EQ(record->count, 118);
    EXPECT_EQ(check(0x30001, 32), 0);
    // The record is filled by now, so here the 7 comes from the second argument: 32 passes and 33
    // does not.
    EXPECT_EQ(check(0x30001, 33), 7);
    EXPECT_EQ(death(), 0);
}

TEST_F(ElvastLibrary, WindowCallsPassTheirArgumentsToTheWin32Calls) {
    auto show = Find<int32_t (*)(win32::Hwnd, int32_t)>("ShowWindow");
    auto move = Find<int32_t (*)(win32::Hwnd, int32_t, int32_t, int32_t, int32_t, int32_t)>("MoveWindow");
    auto load = Find<const void* (*)(win32::HMODULE, win32::HRSRC)>("LoadResource");
    ASSERT_TRUE(show && move && load);
    // Style 0 lacks the visible flag, so the window starts hidden.
    const win32::Hwnd window =
        win32::CreateWindowExA(0, "static", "forwarded", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
    ASSERT_NE(window, 0u);
    // ShowWindow returns the earlier visibility, not success: 0 on the first show, then 1 when the
    // visible window is hidden.
    EXPECT_EQ(show(window, win32::kSwShow), 0); // it was hidden
    EXPECT_TRUE(win32::IsWindowVisible(window));
    EXPECT_EQ(show(window, win32::kSwHide), 1);
    EXPECT_FALSE(win32::IsWindowVisible(window));
    EXPECT_EQ(move(window, 5, 6, 70, 80, 0), 1);
    win32::Rect place;
    ASSERT_TRUE(win32::GetWindowRect(window, &place));
    EXPECT_EQ(place.left, 5);
    EXPECT_EQ(place.top, 6);
    // MoveWindow takes a size but the rectangle holds edges: 5 + 70 = 75, and 6 + 80 = 86 below.
    EXPECT_EQ(place.right, 75);
    EXPECT_EQ(place.bottom, 86);
    EXPECT_EQ(move(0, 1, 2, 3, 4, 1), 0); // no window: the Win32 call's failure
    EXPECT_TRUE(win32::DestroyWindow(window));
    EXPECT_EQ(load(nullptr, nullptr), nullptr);
}

} // namespace
