// Debugger output of the Windows kernel stand-in: texts a program sends to an attached debugger go to
// a sink that tests install (no debugger is ever attached here).
#pragma once

#include <functional>
#include <string>

namespace win32 {

// Sends the NUL-terminated text to the debugger: here to the installed sink, on the calling thread;
// dropped when there is none. A null text is sent as empty.
void OutputDebugStringA(const char* text);

// Installs the sink (empty: none) that receives every later text. Process-wide; calls made while a
// sink is being replaced reach the old or the new one.
using DebugOutputSink = std::function<void(const std::string& text)>;
void SetDebugOutputSink(DebugOutputSink sink);

} // namespace win32
