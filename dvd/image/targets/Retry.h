// The exception a target's disc check raises to ask the user for another disc.
#pragma once

#include <cstdint>

class TesmarMessage;

// A message record (may be null) and a code (may be 0). A target with an attempt loop catches it and
// asks for another disc; anywhere else it ends the build. The record is one of the engine's static
// message records and is not owned.
class retry {
public:
    retry(const TesmarMessage* message, int32_t code) noexcept : message_(message), code_(code) {}

    const TesmarMessage* GetMessage() const noexcept { return message_; }
    int32_t GetCode() const noexcept { return code_; }

private:
    const TesmarMessage* message_;
    int32_t code_;
};
