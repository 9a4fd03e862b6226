// Queries over the processor's identification (CPUID) with which the pixel code chooses its fast paths.
#pragma once

#include <cstdint>

namespace win32 {
class CpuidSource;
}

// Answers one query about the processor; every query answers 0 on a processor without CPUID,
// and so does any query number not listed:
//   0  vendor code: 1 "AuthenticAMD", 2 "GenuineIntel", 3 "CyrixInstead", 4 "CentaurHauls", else 0
//   1  processor code from vendor, family and model (1..19; 0 for combinations not in the table)
//   2  address of the vendor text (12 characters and a terminating zero)
//   3  address of the brand text (48 characters of leaves 80000002h..80000004h and a terminating zero)
//   4  1
//   5..14   leaf 1 EDX bits 0..9;   15..21  leaf 1 EDX bits 11..17
//   22 leaf 1 EDX bit 25 or extended EDX bit 22 (SSE or its integer part)
//   23 leaf 1 EDX bit 23 (MMX); 24 bit 24 (FXSR); 25 extended EDX bit 30; 26 extended EDX bit 31;
//   27 extended EDX bit 22; 28 leaf 1 EDX bit 25 (SSE)
//   29 when query 28 answers 1: 1 when an SSE instruction runs, else 0
//   30..33  vendor 1 only: bytes 3..0 of leaf 80000005h EBX
//   34..37  vendor 1 and processor code 6 only: bytes 3..0 of leaf 80000005h EAX
//   38..41  vendor 1 only: bytes 3..0 of leaf 80000005h ECX;  42..45 the same of EDX
//   46..49  vendor 1 only: leaf 80000006h ECX bits 16..31, 12..15, 8..11, 0..7
//   50..53  vendor 1 and processor code 6 only: leaf 80000006h EAX bits 28..31, 16..27, 12..15, 0..11
//   54..57  the same of EBX
// The answer is pointer-sized so that queries 2 and 3 carry a whole address. The processor is
// read once per process, on the first query, under a lock; any thread may ask.
uintptr_t CpuInfo(int32_t query);

// Whether the SIMD pixel path of the surfaces may run: query 23 answers 1, and query 22 or 27
// answers 1. Decided on the first call and kept.
bool IsSimdPixelPathAllowed();

// Replaces where the processor is read from (null: the host processor) and forgets what was read
// and decided, so that the next query reads again. The source must outlive its use. For tests;
// not while other threads query.
void SetCpuidSource(const win32::CpuidSource* source);
