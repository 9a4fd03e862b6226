// An editing state builds its property editors over the structure registry of the title environment,
// which the first state of the program therefore makes (and with it starts the document library). The
// environment lives to the end of the process, as it does for the plug-in entry; here its stop sequence
// runs once after the last test, so that the libraries it started end before the leak check.
#include <gtest/gtest.h>

#include "title/layout/Environment.h"

namespace layout_tests {
namespace {

class EnvironmentEnd final : public ::testing::Environment {
public:
    void TearDown() override { GetLumaretEnvironment()->Shutdown(); }
};

[[maybe_unused]] ::testing::Environment* const kEnvironmentEnd =
    ::testing::AddGlobalTestEnvironment(new EnvironmentEnd);

} // namespace
} // namespace layout_tests
