// Debug lines to the engine's diagnostic channels and the stack dump written after exceptions.
#include "dvd/tree/diagnostics/DebugOutput.h"

#include <atomic>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <ostream>
#include <streambuf>
#include <string>

#include "outside/win32/StackWalk.h"

namespace {

constexpr std::size_t kDebugBufferSize = 512;
constexpr std::size_t kMaxFrames = 128;
constexpr std::size_t kMaxSymbolLength = 512;
constexpr const char* kDashLine = "----------------------------------------------------\n";

// Process-wide switches; atomics so that a switch flipped on one thread is seen on others.
std::atomic<bool> gStackCrawl{false};
std::atomic<bool> gSymbolsLoaded{false};

// The sink of the debug output; null: the text goes nowhere.
std::atomic<DebugOutputSink> gSink{nullptr};

void WriteChannels(const char* text) {
    if (const DebugOutputSink sink = gSink.load()) sink(text);
}

// Hands what the debug stream is given on to the sink as it comes (the stream has no buffer of its
// own, as the standard output it replaces had none that a reader could see).
class DebugStreamBuffer : public std::streambuf {
protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char text[2] = {traits_type::to_char_type(c), '\0'};
        WriteChannels(text);
        return c;
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        if (count > 0) WriteChannels(std::string(text, size_t(count)).c_str());
        return count;
    }
};

void DumpWithSymbols(const win32::StackFrame* frames, std::size_t count) {
    std::string name;
    for (std::size_t i = 0; i < count; ++i) {
        const win32::StackFrame& frame = frames[i];
        if (frame.frameAddress == 0) break;
        uintptr_t displacement = 0;
        if (win32::SymFromAddress(frame.programCounter, kMaxSymbolLength, name, displacement)) {
            DebugPrintf("[%08" PRIXPTR "] %s + %08" PRIXPTR "\n", frame.programCounter, name.c_str(),
                        displacement);
        } else {
            DebugPrintf("PC = %08" PRIxPTR "  Frame = %08" PRIxPTR "\n", frame.programCounter,
                        frame.frameAddress);
        }
    }
}

void DumpWithModules(const win32::StackFrame* frames, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const win32::StackFrame& frame = frames[i];
        const win32::ModuleLocation where = win32::LocateAddress(frame.programCounter);
        DebugPrintf("%08" PRIXPTR "\t%08" PRIXPTR "\t%04" PRIX32 ":%08" PRIXPTR " %s\n", frame.programCounter,
                    frame.frameAddress, where.section, where.offset, where.path.c_str());
    }
}

} // namespace

DebugOutputSink SetDebugOutputSink(DebugOutputSink sink) noexcept {
    return gSink.exchange(sink);
}

void DebugWrite(const char* text) {
    if (text != nullptr) WriteChannels(text);
}

std::ostream& DebugStream() {
    thread_local DebugStreamBuffer buffer;
    thread_local std::ostream stream(&buffer);
    return stream;
}

void DebugPrintf(const char* format, ...) {
    if (format == nullptr) return;
    char buffer[kDebugBufferSize];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    if (length < 0) return; // an encoding error: nothing sensible to write
    WriteChannels(buffer);  // vsnprintf cut longer output after 511 characters
}

bool LoadSymbols() {
    DebugPrintf("KV_X::LoadSymbols()\n");
    if (gSymbolsLoaded.load()) return true;
    if (win32::SymInitialize()) {
        gSymbolsLoaded.store(true);
    } else {
        DebugPrintf("ERROR: Unable to initialize symbol table...\n");
    }
    return gSymbolsLoaded.load();
}

void DumpStack() {
    if (!gStackCrawl.load()) return;
    DebugPrintf("%s", kDashLine);
    DebugPrintf("Stack Dump for Process = %08x Thread = %08x\n", win32::CurrentProcessNumber(),
                win32::CurrentThreadNumber());
    DebugPrintf("%s", kDashLine);
    win32::StackFrame frames[kMaxFrames];
    // The first frame is this routine's own: the walk starts from its program counter.
    const std::size_t count = win32::WalkStack(frames, kMaxFrames, 0);
    if (count == 0) {
        if (gSymbolsLoaded.load()) DebugPrintf("ERROR: StackWalk failed...\n");
    } else if (gSymbolsLoaded.load()) {
        DumpWithSymbols(frames, count);
    } else {
        DumpWithModules(frames, count);
    }
    DebugPrintf(" ...\n");
}

void SetStackCrawl(bool on) noexcept {
    gStackCrawl.store(on);
}

bool IsStackCrawlOn() noexcept {
    return gStackCrawl.load();
}
