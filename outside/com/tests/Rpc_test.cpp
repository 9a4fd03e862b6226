// Tests of the RPC runtime's UUID calls: the text form field by field, the generator behind
// UuidCreate, and the failure paths.
#include "outside/com/Rpc.h"

#include <gtest/gtest.h>

#include <string>

namespace com {
namespace {

HRESULT FixedGuid(GUID* guid) {
    *guid = GUID{0x0123ABCDu, 0x4567, 0x89EF, {0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5, 0x06, 0x17}};
    return kSOk;
}

HRESULT FailingGuid(GUID*) {
    return kEFail;
}

TEST(RpcUuid, TheTextIsTheFieldsInLowerCaseGroupedEightFourFourFourTwelve) {
    const GuidGenerator previous = SetGuidGenerator(&FixedGuid);
    UUID uuid;
    EXPECT_EQ(UuidCreate(&uuid), kRpcSOk);
    SetGuidGenerator(previous);
    char* text = nullptr;
    ASSERT_EQ(UuidToStringA(&uuid, &text), kRpcSOk);
    ASSERT_NE(text, nullptr);
    // The first field, the two 16-bit fields, then the eight bytes in order split two and six.
    EXPECT_EQ(std::string(text), "0123abcd-4567-89ef-a0b1-c2d3e4f50617");
    EXPECT_EQ(RpcStringFreeA(&text), kRpcSOk);
    EXPECT_EQ(text, nullptr);
}

TEST(RpcUuid, FreshUuidsDiffer) {
    UUID a, b;
    ASSERT_EQ(UuidCreate(&a), kRpcSOk);
    ASSERT_EQ(UuidCreate(&b), kRpcSOk);
    EXPECT_NE(a, b);
}

TEST(RpcUuid, FailuresLeaveNoText) {
    const GuidGenerator previous = SetGuidGenerator(&FailingGuid);
    UUID uuid;
    EXPECT_EQ(UuidCreate(&uuid), kRpcSUuidNoAddress);
    EXPECT_EQ(uuid, UUID{});
    SetGuidGenerator(previous);
    EXPECT_EQ(UuidCreate(nullptr), kRpcSUuidNoAddress);

    char* text = reinterpret_cast<char*>(&uuid); // must be overwritten with null
    SetUuidTextFailureForTesting(true);
    EXPECT_EQ(UuidToStringA(&uuid, &text), kRpcSOutOfMemory);
    SetUuidTextFailureForTesting(false);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(UuidToStringA(nullptr, &text), kRpcSOutOfMemory);
    EXPECT_EQ(UuidToStringA(&uuid, nullptr), kRpcSOutOfMemory);
    EXPECT_EQ(RpcStringFreeA(nullptr), kRpcSOk);
}

} // namespace
} // namespace com
