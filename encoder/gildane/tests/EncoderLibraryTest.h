// Test fixture for Gildane code that calls the encoder library: the library module loaded as the
// codec loads it, with its calls, for the length of each test.
#pragma once

#include "encoder/gildane/codec/EncoderSettings.h"
#include "encoder/gildane/tests/GildaneTestServices.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Process.h"

namespace gildane::testing_services {

class EncoderLibraryTest : public GildaneTest {
protected:
    void SetUp() override {
        GildaneTest::SetUp();
        module_ = win32::LoadLibraryA(win32::HostPathToDriveC(MPGVOUT_FILE).c_str());
        ASSERT_NE(module_, nullptr);
        ASSERT_TRUE(LoadEncoderCalls(module_, &calls_));
    }
    // Derived fixtures release what they made first, then call this.
    void TearDown() override {
        if (module_ != nullptr) win32::FreeLibrary(module_);
        GildaneTest::TearDown();
    }

    win32::HMODULE module_ = nullptr;
    EncoderCalls calls_;
};

} // namespace gildane::testing_services
