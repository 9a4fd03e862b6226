// Stack walker and symbol lookup over the libgcc unwinder, dladdr, dl_iterate_phdr and the
// C++ demangler.
#include "outside/win32/StackWalk.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <link.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <unwind.h>

#include <cstdlib>

namespace win32 {
namespace {

// Carries one walk's progress through the unwinder's untyped callback argument; `frames` is the
// caller's buffer, borrowed for the walk.
struct WalkState {
    StackFrame* frames;
    std::size_t capacity;
    std::size_t skip;
    std::size_t count;
};

_Unwind_Reason_Code VisitFrame(_Unwind_Context* context, void* argument) {
    auto* state = static_cast<WalkState*>(argument);
    const uintptr_t pc = _Unwind_GetIP(context);
    // Any code but _URC_NO_REASON stops the backtrace, so a zero counter is never stored.
    if (pc == 0) return _URC_END_OF_STACK;
    if (state->skip > 0) {
        // With a caller's skip of 1 this starts at 2: WalkStack and its caller are dropped, and
        // the next frame out lands in frames[0].
        --state->skip;
        return _URC_NO_REASON;
    }
    if (state->count >= state->capacity) return _URC_END_OF_STACK;
    state->frames[state->count++] = StackFrame{pc, static_cast<uintptr_t>(_Unwind_GetCFA(context))};
    return _URC_NO_REASON;
}

struct SegmentSearch {
    uintptr_t address;
    ModuleLocation* result;
    bool found;
};

int VisitModule(dl_phdr_info* info, std::size_t, void* argument) {
    auto* search = static_cast<SegmentSearch*>(argument);
    uint32_t number = 0;
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD) continue;
        // Counts loadable segments only, so it can differ from i: headers PHDR, LOAD, LOAD give
        // the last one number 2.
        ++number;
        const uintptr_t start = info->dlpi_addr + header.p_vaddr;
        // Both ends included, as the section ranges of the original image layout were.
        if (search->address >= start && search->address <= start + header.p_memsz) {
            search->result->section = number;
            // For a module based at 0x400000 with p_vaddr 0x1000, address 0x401234 gives offset
            // 0x234.
            search->result->offset = search->address - start;
            search->found = true;
            // Nonzero ends dl_iterate_phdr, so the first matching segment wins.
            return 1;
        }
    }
    return 0;
}

} // namespace

std::size_t WalkStack(StackFrame* frames, std::size_t capacity, std::size_t skip) {
    if (frames == nullptr || capacity == 0) return 0;
    // One more frame to skip: WalkStack's own.
    WalkState state{frames, capacity, skip + 1, 0};
    _Unwind_Backtrace(&VisitFrame, &state);
    return state.count;
}

bool SymInitialize() {
    return true;
}

bool SymFromAddress(uintptr_t address, std::size_t maxLength, std::string& name, uintptr_t& displacement) {
    Dl_info info{};
    // dladdr can succeed with a null symbol name when it finds the module but no symbol.
    if (dladdr(reinterpret_cast<void*>(address), &info) == 0 || info.dli_sname == nullptr) {
        return false;
    }
    int status = 0;
    char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
    // Names that are not mangled, such as plain C ones, fail to demangle and are kept raw.
    name = (status == 0 && demangled != nullptr) ? demangled : info.dli_sname;
    // The demangler allocates with malloc; `name` already holds its own copy, and freeing null
    // does nothing.
    std::free(demangled);
    if (name.size() > maxLength) name.resize(maxLength);
    displacement = address - reinterpret_cast<uintptr_t>(info.dli_saddr);
    return true;
}

ModuleLocation LocateAddress(uintptr_t address) {
    ModuleLocation location;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(address), &info) == 0) return location;
    if (info.dli_fname != nullptr) location.path = info.dli_fname;
    SegmentSearch search{address, &location, false};
    // VisitModule fills `location` through the pointer in `search`; without a match, section and
    // offset stay 0 while the path remains.
    dl_iterate_phdr(&VisitModule, &search);
    return location;
}

uint32_t CurrentProcessNumber() noexcept {
    return static_cast<uint32_t>(::getpid());
}

uint32_t CurrentThreadNumber() noexcept {
    // This is the kernel's thread id, not the pthread_t; in the main thread it equals the process
    // id.
    return static_cast<uint32_t>(::syscall(SYS_gettid));
}

} // namespace win32
