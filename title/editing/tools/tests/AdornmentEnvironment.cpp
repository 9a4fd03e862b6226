// The adornment tests' start-up: one start-up of the environment (preferences, the deferred-task
// worker) around all tests of the program, given back at the end so that the start-ups stay counted.
#include <gtest/gtest.h>

#include "title/layout/Environment.h"

namespace {

class AdornmentEnvironment : public ::testing::Environment {
public:
    void SetUp() override { GetLumaretEnvironment()->StartUp(); }
    void TearDown() override { GetLumaretEnvironment()->Shutdown(); }
};

[[maybe_unused]] ::testing::Environment* const g_adornmentEnvironment =
    ::testing::AddGlobalTestEnvironment(new AdornmentEnvironment);

} // namespace
