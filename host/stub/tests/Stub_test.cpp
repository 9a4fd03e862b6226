// Tests of the application stub: the four start-up values reach the host library in order, and its
// result is the program's exit code.
#include "host/stub/Stub.h"

#include <gtest/gtest.h>

#include "outside/host/Marquel.h"

namespace {

TEST(Stub, PassesTheStartUpValuesInOrderAndAnswersTheResult) {
    int module = 0;
    for (int32_t result : {0, 7, -3}) {
        host::SetAppMainResultForTesting(result);
        EXPECT_EQ(stub::ProgramEntry(&module, nullptr, "-open \"a b.ttl\"", 3), result);
        const host::AppMainCall call = host::LastAppMainCall();
        EXPECT_EQ(call.calls, 1);
        EXPECT_EQ(call.instance, &module);
        EXPECT_EQ(call.previousInstance, nullptr);
        EXPECT_EQ(call.commandLine, "-open \"a b.ttl\"");
        EXPECT_EQ(call.showState, 3);
    }
    host::SetAppMainResultForTesting(0);
}

} // namespace
