// The C interface's last-error holder: the text and code of the last error an export reported.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

namespace DR_UTILITIES {

// One instance for the process (LastError). Every export resets it on entry and the error protocol
// stores the error it ends with; the caller reads it back through the last-error exports. Exports
// called on two threads at once share it (each may read the other's error), so its fields are read
// and written under a lock of their own: a caller that calls from two threads never tears them.
class DR_MessageFunc {
public:
    virtual ~DR_MessageFunc();
    // Replaces text and code.
    virtual void Set(const std::string& text, int32_t code);
    // Empty text, code 0.
    void Reset() noexcept;
    // The code alone (the text emptied), for when the text cannot be had; never throws.
    void SetCodeOnly(int32_t code) noexcept;

    // The text, in the ANSI code page; empty when there is no error.
    std::string Message() const;
    // 0: no error.
    int32_t Code() const noexcept;

private:
    mutable std::mutex lock_;
    std::string message_;
    int32_t code_ = 0;
};

// The process-wide holder, made by a static initialiser.
DR_MessageFunc& LastError();

} // namespace DR_UTILITIES
