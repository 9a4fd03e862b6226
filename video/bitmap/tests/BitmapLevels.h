// A fixture for tests that fill the working tables of other levels: the host's level is filled back
// afterwards, as loading the library left it.
#pragma once

#include <gtest/gtest.h>

#include "outside/win32/Cpuid.h"
#include "video/bitmap/Kernels.h"

class BitmapLevels : public ::testing::Test {
protected:
    void TearDown() override {
        zephrel::select_kernels(zephrel::detect_processor_level(win32::HostCpuidSource()));
    }
};
