// The C interface's last-error holder: the text and code of the last error an export reported.
#pragma once

#include <cstdint>
#include <string>

namespace DR_UTILITIES {

// One instance for the process (LastError). Every export resets it on entry and the error protocol
// stores the error it ends with; the caller reads it back through the last-error exports. Shared by
// all exports without a lock: the C interface is called from one thread at a time.
class DR_MessageFunc {
public:
    virtual ~DR_MessageFunc();
    // Replaces text and code.
    virtual void Set(const std::string& text, int32_t code);
    // Empty text, code 0.
    void Reset() {
        message.clear();
        code = 0;
    }

    std::string message; // in the ANSI code page
    int32_t code = 0;    // 0: no error
};

// The process-wide holder, made by a static initialiser.
DR_MessageFunc& LastError();

} // namespace DR_UTILITIES
