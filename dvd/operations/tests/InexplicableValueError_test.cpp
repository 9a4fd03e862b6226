// The value error: caught as the engine exception with its domain, code and text.
#include <gtest/gtest.h>

#include <string>

#include "dvd/operations/streams/InexplicableValueError.h"

namespace {

TEST(InexplicableValueError, CaughtAsEngineExceptionWithDomainCodeAndText) {
    try {
        throw InexplicableValueError("not allowed with missing stream", -101);
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetDomain(), FourCharCode("KVer"));
        EXPECT_EQ(error.GetError(), -101);
        EXPECT_EQ(std::string(error.what()), "not allowed with missing stream");
        return;
    }
    FAIL() << "not caught as KV_X";
}

} // namespace
