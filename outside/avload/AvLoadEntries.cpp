// The hidden entries of the outside media libraries' calls (AvLoadCalls.h) in the library or program that
// links them: each a jump through a slot that first holds the address of a binder, which asks AvLoadBind
// (AvLoad.h) for the call's address, stores it in the slot and jumps there with the caller's registers
// as they were; every later call is a single indirect jump. Hidden, so each library binds its own, and a
// library of the process that links the outside libraries directly is untouched. x86-64 (System V).
#include "outside/avload/AvLoadCalls.h"

// The binder's entry: r11 holds the slot, r10 the name. It keeps the argument registers (and al, the
// vector count of variadic calls) across the binding and then jumps to the call with them. At entry the
// stack is 8 past a multiple of 16; seven pushes and 128 bytes align it for the call.
asm(R"(
    .pushsection .text
    .p2align 4
    .type avload_bind, @function
avload_bind:
    endbr64
    pushq %rdi
    pushq %rsi
    pushq %rdx
    pushq %rcx
    pushq %r8
    pushq %r9
    pushq %rax
    subq $128, %rsp
    movdqu %xmm0, 0(%rsp)
    movdqu %xmm1, 16(%rsp)
    movdqu %xmm2, 32(%rsp)
    movdqu %xmm3, 48(%rsp)
    movdqu %xmm4, 64(%rsp)
    movdqu %xmm5, 80(%rsp)
    movdqu %xmm6, 96(%rsp)
    movdqu %xmm7, 112(%rsp)
    movq %r11, %rdi
    movq %r10, %rsi
    call AvLoadBind@PLT
    movq %rax, %r11
    movdqu 0(%rsp), %xmm0
    movdqu 16(%rsp), %xmm1
    movdqu 32(%rsp), %xmm2
    movdqu 48(%rsp), %xmm3
    movdqu 64(%rsp), %xmm4
    movdqu 80(%rsp), %xmm5
    movdqu 96(%rsp), %xmm6
    movdqu 112(%rsp), %xmm7
    addq $128, %rsp
    popq %rax
    popq %r9
    popq %r8
    popq %rcx
    popq %rdx
    popq %rsi
    popq %rdi
    jmp *%r11
    .size avload_bind, .-avload_bind
    .popsection
)");

// One call's entry, its binder stub, its slot and its name.
#define AVLOAD_ENTRY(name)                                                                                   \
    asm(".pushsection .text\n"                                                                               \
        ".p2align 4\n"                                                                                       \
        ".globl " #name "\n"                                                                                 \
        ".hidden " #name "\n"                                                                                \
        ".type " #name ", @function\n" #name ":\n"                                                           \
        "endbr64\n"                                                                                          \
        "jmp *avload_slot_" #name "(%rip)\n"                                                                 \
        ".size " #name ", .-" #name "\n"                                                                     \
        "avload_bind_" #name ":\n"                                                                           \
        "endbr64\n"                                                                                          \
        "leaq avload_slot_" #name "(%rip), %r11\n"                                                           \
        "leaq avload_name_" #name "(%rip), %r10\n"                                                           \
        "jmp avload_bind\n"                                                                                  \
        ".popsection\n"                                                                                      \
        ".pushsection .data\n"                                                                               \
        ".p2align 3\n"                                                                                       \
        "avload_slot_" #name ":\n"                                                                           \
        ".quad avload_bind_" #name "\n"                                                                      \
        ".popsection\n"                                                                                      \
        ".pushsection .rodata\n"                                                                             \
        "avload_name_" #name ":\n"                                                                           \
        ".asciz \"" #name "\"\n"                                                                             \
        ".popsection\n");

AVLOAD_CALLS(AVLOAD_ENTRY)
