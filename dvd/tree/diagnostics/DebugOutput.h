// Diagnostic output of the DVD engine: printf-style debug lines and the stack dump.
#pragma once

#include <iosfwd>

// Where the debug output goes: a function handed each text as it was formatted (any thread; a text
// may be part of a line or hold several). None by default: a library writes nothing to its caller's
// standard output, so without a sink the text goes nowhere. The engine's debug log installs its
// writer while it is open (DebugLog.h); tests install their own. Answers the sink it replaces.
using DebugOutputSink = void (*)(const char* text);
DebugOutputSink SetDebugOutputSink(DebugOutputSink sink) noexcept;

// Formats into 512 bytes (longer output is cut after 511 characters) and hands the text as it
// stands to the debug output's sink. Any thread; lines written by several threads at once may
// interleave.
void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The text as it stands (any length) to the sink.
void DebugWrite(const char* text);
// The calling thread's stream into the debug output, for diagnostics written with operator<<: each
// piece is handed to the sink as it is written.
std::ostream& DebugStream();

// Prepares symbol lookup once (announcing itself on the debug output); true when symbols are
// available. After it, stack dumps carry symbol names.
bool LoadSymbols();

// Writes the calling thread's stack to the debug output when stack crawl is on; otherwise nothing.
void DumpStack();

// The stack-crawl switch: off at start, turned on only by the debug switches.
void SetStackCrawl(bool on) noexcept;
bool IsStackCrawlOn() noexcept;
