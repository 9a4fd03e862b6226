// The RPC runtime's UUID calls: a new UUID (the COM stand-in's generator, no second one), its text
// form and the freeing of that text.
#pragma once

#include "outside/com/Com.h"

#include <cstdint>

namespace com {

using UUID = GUID;
using RPC_STATUS = int32_t;

inline constexpr RPC_STATUS kRpcSOk = 0;
inline constexpr RPC_STATUS kRpcSOutOfMemory = 14;
inline constexpr RPC_STATUS kRpcSUuidLocalOnly = 1824;
inline constexpr RPC_STATUS kRpcSUuidNoAddress = 1739;

// A new UUID from CoCreateGuid. kRpcSOk; kRpcSUuidNoAddress (and a zero UUID) when the generator
// fails or uuid is null.
RPC_STATUS UuidCreate(UUID* uuid);

// Allocates the 36-character text form, lower-case hexadecimal grouped 8-4-4-4-12 with hyphens and
// no braces, and stores it in *text; it is freed with RpcStringFreeA. kRpcSOutOfMemory (and *text
// null) when it cannot be allocated, or when uuid or text is null (text untouched then).
RPC_STATUS UuidToStringA(const UUID* uuid, char** text);

// Frees a text of UuidToStringA and sets *text to null; kRpcSOk (also for a null text).
RPC_STATUS RpcStringFreeA(char** text);

// While true UuidToStringA fails as when memory is exhausted; process-wide, for tests.
void SetUuidTextFailureForTesting(bool fail) noexcept;

} // namespace com
