// UUIDs of the RPC runtime over the COM stand-in's GUID generator.
#include "outside/com/Rpc.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace com {
namespace {

// Makes UUIDs and their heap-allocated text; the text passes from UuidToStringA to the caller and
// back to RpcStringFreeA, with one process-wide switch that forces the text step to fail.
std::atomic<bool> gTextFails{false};

} // namespace

RPC_STATUS UuidCreate(UUID* uuid) {
    if (uuid == nullptr) return kRpcSUuidNoAddress;
    if (Failed(CoCreateGuid(uuid))) {
        *uuid = UUID{};
        return kRpcSUuidNoAddress;
    }
    return kRpcSOk;
}

RPC_STATUS UuidToStringA(const UUID* uuid, char** text) {
    if (text == nullptr) return kRpcSOutOfMemory;
    *text = nullptr;
    // The result is already null here, so a caller may free it after a failure too.
    if (uuid == nullptr || gTextFails.load(std::memory_order_relaxed)) return kRpcSOutOfMemory;
    // 32 digits and 4 hyphens; the terminator is added at the allocation.
    constexpr size_t kLength = 36;
    char* out = static_cast<char*>(std::malloc(kLength + 1));
    if (out == nullptr) return kRpcSOutOfMemory;
    std::snprintf(out, kLength + 1, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", unsigned(uuid->data1),
                  unsigned(uuid->data2), unsigned(uuid->data3), uuid->data4[0], uuid->data4[1],
                  uuid->data4[2], uuid->data4[3], uuid->data4[4], uuid->data4[5], uuid->data4[6],
                  uuid->data4[7]);
    *text = out;
    return kRpcSOk;
}

RPC_STATUS RpcStringFreeA(char** text) {
    if (text == nullptr) return kRpcSOk;
    // Must match the malloc in UuidToStringA; free accepts null, so a second call does nothing.
    std::free(*text);
    *text = nullptr;
    return kRpcSOk;
}

void SetUuidTextFailureForTesting(bool fail) noexcept {
    gTextFails.store(fail, std::memory_order_relaxed);
}

} // namespace com
