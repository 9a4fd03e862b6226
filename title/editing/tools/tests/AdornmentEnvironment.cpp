// The end of the adornment tests' start-up: the one start-up that StartEnvironment made is given back
// after all tests, so that the environment's start-ups stay counted beside other test environments'.
#include <gtest/gtest.h>

#include "title/editing/tools/tests/AdornmentTesting.h"
#include "title/layout/Environment.h"

namespace {

class AdornmentEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        if (tools_tests::EnvironmentStarted()) GetLumaretEnvironment()->Shutdown();
    }
};

[[maybe_unused]] ::testing::Environment* const g_adornmentEnvironment =
    ::testing::AddGlobalTestEnvironment(new AdornmentEnvironment);

} // namespace
