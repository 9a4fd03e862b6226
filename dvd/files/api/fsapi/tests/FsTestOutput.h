// Capture of what the access layer writes to the debug output (its dumps and debug lines) in tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "dvd/tree/diagnostics/tests/DebugCapture.h"

namespace fstest {

// Runs `body` and answers what it wrote to the debug output.
template <class Body> std::string Output(Body body) {
    debugcapture::Start();
    body();
    return debugcapture::Take();
}

// Runs the call with what it writes to the debug output captured and dropped; its result.
template <class Call> auto Silently(Call call) {
    decltype(call()) result{};
    Output([&] { result = call(); });
    return result;
}

// The text with the source line, build date and build time of every "not implemented" line
// replaced by '#', so the rest can be compared byte for byte.
inline std::string Stamped(std::string text) {
    const std::string lineKey = "Line: \"";
    const std::string endKey = "\" not implemented for ";
    for (std::string::size_type at = text.find(lineKey); at != std::string::npos;
         at = text.find(lineKey, at + 1)) {
        const std::string::size_type end = text.find(endKey, at);
        if (end == std::string::npos) break;
        text.replace(at, end - at, "Line: \"#\", Date: \"#\" Time: \"#");
    }
    return text;
}

} // namespace fstest
