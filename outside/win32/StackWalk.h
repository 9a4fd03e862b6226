// Stack walker and symbol lookup stand-in for the debug-help library, over the unwinder, dladdr
// and the C++ demangler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace win32 {

// One frame of a walk: the code address and the frame's canonical frame address (the caller's
// stack pointer before the call). Neither is 0 for a frame the walker yields.
struct StackFrame {
    uintptr_t programCounter = 0;
    uintptr_t frameAddress = 0;
};

// Walks the calling thread's stack, innermost first, leaving out the walker itself and `skip`
// further frames; writes at most `capacity` frames and returns how many it wrote.
std::size_t WalkStack(StackFrame* frames, std::size_t capacity, std::size_t skip);

// Prepares symbol lookup for the current process; true when symbols can be looked up.
bool SymInitialize();

// Symbol name (demangled, at most `maxLength` characters) and displacement of a code address;
// false when no symbol covers it (static functions of a program without exported symbols).
bool SymFromAddress(uintptr_t address, std::size_t maxLength, std::string& name, uintptr_t& displacement);

// Where a code address lies: the module's file path, the loadable segment of the module (its
// "section", numbered from 1) and the offset within it. `section` and `offset` are 0 when no
// segment holds the address; `path` is empty too when no module does.
struct ModuleLocation {
    std::string path;
    uint32_t section = 0;
    uintptr_t offset = 0;
};
ModuleLocation LocateAddress(uintptr_t address);

// Numbers naming the calling process and thread in diagnostic lines.
uint32_t CurrentProcessNumber() noexcept;
uint32_t CurrentThreadNumber() noexcept;

} // namespace win32
