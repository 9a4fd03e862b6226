// Static engine message records (code, domain, default text) from which engine errors are raised.
#pragma once

#include <cstdint>

// Built once at start-up for each engine message; the default text is a constant C string that
// the record does not own and that must outlive it.
class TesmarMessage {
public:
    constexpr TesmarMessage(int32_t code, uint32_t domain, const char* defaultText) noexcept
        : code_(code), domain_(domain), defaultText_(defaultText) {}
    TesmarMessage(const TesmarMessage&) = default;
    TesmarMessage& operator=(const TesmarMessage&) = default;
    virtual ~TesmarMessage();

    int32_t GetCode() const noexcept { return code_; }
    uint32_t GetDomain() const noexcept { return domain_; }
    // Never null for records built from a literal; a null text is treated as empty by KV_X.
    const char* GetDefaultText() const noexcept { return defaultText_; }

private:
    int32_t code_;
    uint32_t domain_;
    const char* defaultText_;
};
