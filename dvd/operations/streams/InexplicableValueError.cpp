// The engine exception for a value an operation cannot accept.
#include "dvd/operations/streams/InexplicableValueError.h"

InexplicableValueError::InexplicableValueError(const std::string& message, int32_t code)
    : KV_X(kDomainKV, code, message) {}

InexplicableValueError::~InexplicableValueError() = default;
