// Debugger output of the Windows kernel stand-in: texts a program sends to an attached debugger go to
// a sink that tests install (no debugger is ever attached here); breakpoints.
#pragma once

#include <cstdint>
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

// A breakpoint for an attached debugger: when the process is traced (a tracer in /proc/self/status)
// it raises SIGTRAP; otherwise it does nothing, as no debugger is attached here. Every call is
// counted, for tests.
void DebugBreak();
uint32_t DebugBreakCount();
// Whether a debugger is attached: the process is traced (a tracer in /proc/self/status).
bool IsDebuggerPresent();

} // namespace win32
