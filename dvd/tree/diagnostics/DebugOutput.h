// Diagnostic output of the DVD engine: printf-style debug lines and the stack dump.
#pragma once

// Formats into 512 bytes (longer output is cut after 511 characters) and writes the text as it
// stands to the debug channels: standard output in this system. Any thread; lines written by
// several threads at once may interleave.
void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Prepares symbol lookup once (announcing itself on the debug output); true when symbols are
// available. After it, stack dumps carry symbol names.
bool LoadSymbols();

// Writes the calling thread's stack to the debug output when stack crawl is on; otherwise nothing.
void DumpStack();

// The stack-crawl switch: off at start, turned on only by the debug switches.
void SetStackCrawl(bool on) noexcept;
bool IsStackCrawlOn() noexcept;
