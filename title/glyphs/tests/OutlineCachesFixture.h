// Test helper: the outline caches made over a swap folder of the test's own, and destroyed with it.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "outside/morlane/Morlane.h"
#include "title/glyphs/outline/OutlineCache.h"

namespace glyphs_test {

class OutlineCachesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/corvane-glyphs-swap-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        swapRoot_ = folder;
        morlane::SetSwapFolderForTesting(folder);
        ASSERT_TRUE(glyphs::InitializeOutlineCaches());
    }
    void TearDown() override {
        glyphs::TerminateOutlineCaches();
        morlane::SetSwapFolderForTesting(nullptr);
        std::filesystem::remove_all(swapRoot_);
    }
    std::string swapRoot_;
};

} // namespace glyphs_test
