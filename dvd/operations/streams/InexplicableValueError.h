// The engine exception for a value an operation cannot accept ('KVer' with a code and a text).
#pragma once

#include <cstdint>
#include <string>

#include "dvd/tree/diagnostics/KV_X.h"

// Raised, for example, by the subtitle stream objects for "not allowed with missing stream" (-101).
// Every handler of KV_X catches it; it adds no data.
class InexplicableValueError : public KV_X {
public:
    InexplicableValueError(const std::string& message, int32_t code);
    InexplicableValueError(const InexplicableValueError&) = default;
    ~InexplicableValueError() override;
};
