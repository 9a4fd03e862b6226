// The process-wide processor record filled from CPUID, and the answers to its queries.
#include "dvd/platform/base/system/CpuInfo.h"

#include "outside/win32/Cpuid.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace {

// A default-constructed record is the answer for a processor without CPUID: every field is zero.
// The text arrays hold one byte more than their 12 and 48 characters, so the zero initialisation
// leaves them terminated.
struct ProcessorRecord {
    bool hasCpuid = false;
    char vendor[13] = {};
    uint32_t signature = 0;
    uint32_t features = 0;
    uint32_t extendedFeatures = 0;
    char brand[49] = {};
    win32::CpuidRegisters l1;
    win32::CpuidRegisters l2;
};

// Serialises filling the record with replacing the source; readers of an already filled record do
// not take it.
std::mutex g_fillMutex;
std::atomic<bool> g_filled{false};
ProcessorRecord g_record; // written under g_fillMutex before g_filled is set, then only read
std::atomic<const win32::CpuidSource*> g_source{nullptr};
// Threads that race on the first decision compute it from the same record and store the same
// value, so no lock is taken.
std::atomic<int> g_simdGate{-1}; // -1 undecided, else 0 or 1

const win32::CpuidSource& Source() {
    const win32::CpuidSource* source = g_source.load();
    return source != nullptr ? *source : win32::HostCpuidSource();
}

// CPUID texts are the bytes of the registers, lowest byte first.
void PutText(char* out, uint32_t word) {
    // Shifting rather than copying memory keeps the order independent of the host: 0x68747541
    // gives 'A', 'u', 't', 'h'.
    for (int i = 0; i < 4; ++i) out[i] = char((word >> (8 * i)) & 0xFF);
}

// Resets the record first, so each early return leaves the fields it did not reach at zero, and
// their queries answer 0.
void Fill(ProcessorRecord& record, const win32::CpuidSource& source) {
    record = ProcessorRecord{};
    if (!source.HasCpuid()) return;
    record.hasCpuid = true;
    const win32::CpuidRegisters leaf0 = source.Query(0);
    // The vendor text lies in EBX, EDX, ECX, not in register-name order.
    PutText(record.vendor + 0, leaf0.ebx);
    PutText(record.vendor + 4, leaf0.edx);
    PutText(record.vendor + 8, leaf0.ecx);
    // EAX of leaf 0 is the highest basic leaf; leaf 1 may be asked for only when it is at least 1.
    if (leaf0.eax == 0) return;
    const win32::CpuidRegisters leaf1 = source.Query(1);
    record.signature = leaf1.eax;
    record.features = leaf1.edx;
    // EAX of this leaf is the highest extended leaf. A value below 0x80000001 means there are none
    // to read.
    const uint32_t highest = source.Query(0x80000000u).eax;
    if (highest < 0x80000001u) return;
    // The brand text needs all three leaves up to 0x80000004; a partial one is never stored.
    if (highest >= 0x80000004u) {
        if (highest >= 0x80000006u) record.l2 = source.Query(0x80000006u);
        if (highest >= 0x80000005u) record.l1 = source.Query(0x80000005u);
        for (uint32_t i = 0; i < 3; ++i) {
            const win32::CpuidRegisters part = source.Query(0x80000002u + i);
            PutText(record.brand + 16 * i + 0, part.eax);
            PutText(record.brand + 16 * i + 4, part.ebx);
            PutText(record.brand + 16 * i + 8, part.ecx);
            PutText(record.brand + 16 * i + 12, part.edx);
        }
    }
    record.extendedFeatures = source.Query(0x80000001u).edx;
}

// Double-checked fill: the acquire load pairs with the release store, so a thread that sees the
// flag set also sees the complete record. The second check under the lock stops a waiting thread
// from filling again.
const ProcessorRecord& Record() {
    if (!g_filled.load(std::memory_order_acquire)) {
        std::lock_guard lock(g_fillMutex);
        if (!g_filled.load(std::memory_order_relaxed)) {
            Fill(g_record, Source());
            g_filled.store(true, std::memory_order_release);
        }
    }
    return g_record;
}

struct VendorRow {
    const char* text;
    uint32_t code;
};
constexpr VendorRow kVendors[] = {
    {"AuthenticAMD", 1},
    {"GenuineIntel", 2},
    {"CyrixInstead", 3},
    {"CentaurHauls", 4},
};

struct ProcessorRow {
    uint32_t vendor;
    uint32_t family;
    uint32_t firstModel;
    uint32_t lastModel;
    uint32_t code;
};
// Model ranges are inclusive at both ends. Gaps are possible: vendor 2, family 4, model 6 matches
// no row and yields 0.
constexpr ProcessorRow kProcessors[] = {
    {1, 4, 0, 15, 1}, {1, 5, 0, 3, 2},  {1, 5, 4, 7, 3},  {1, 5, 8, 8, 4},  {1, 5, 9, 15, 5},
    {1, 6, 0, 15, 6}, {2, 4, 0, 1, 7},  {2, 4, 2, 2, 8},  {2, 4, 3, 3, 9},  {2, 4, 4, 4, 10},
    {2, 4, 5, 5, 11}, {2, 4, 7, 7, 12}, {2, 4, 8, 8, 13}, {2, 5, 1, 3, 14}, {2, 5, 4, 4, 15},
    {2, 6, 1, 1, 16}, {2, 6, 3, 3, 17}, {2, 6, 5, 5, 17}, {2, 6, 6, 6, 18}, {2, 6, 7, 7, 19},
};

uint32_t VendorCode(const ProcessorRecord& record) {
    for (const VendorRow& row : kVendors) {
        if (std::memcmp(record.vendor, row.text, 12) == 0) return row.code;
    }
    return 0;
}

// Uses only the 4-bit base family and model. Signature 0x673 with vendor 2 gives family 6, model
// 7, hence code 19.
uint32_t ProcessorCode(const ProcessorRecord& record) {
    const uint32_t vendor = VendorCode(record);
    const uint32_t family = (record.signature >> 8) & 0xF;
    const uint32_t model = (record.signature >> 4) & 0xF;
    for (const ProcessorRow& row : kProcessors) {
        if (row.vendor == vendor && row.family == family && model >= row.firstModel &&
            model <= row.lastModel) {
            return row.code;
        }
    }
    return 0;
}

uint32_t Bit(uint32_t word, int bit) {
    return (word >> bit) & 1;
}

uint32_t Bits(uint32_t word, int low, int count) {
    // Shifting a 32-bit one by 32 is undefined, so the full width has its own mask.
    return (word >> low) & ((count == 32) ? 0xFFFFFFFFu : ((1u << count) - 1));
}

// Byte 3, 2, 1, 0 of a register for offset 0, 1, 2, 3.
uint32_t ByteFromTop(uint32_t word, int offset) {
    return (word >> (8 * (3 - offset))) & 0xFF;
}

} // namespace

// The tests run in ascending order and later ones rely on it: past the range check, `query <= 37`
// means 34 to 37. Queries 2 and 3 return addresses inside the shared record, so a refill after
// SetCpuidSource rewrites those texts in place.
uintptr_t CpuInfo(int32_t query) {
    const ProcessorRecord& record = Record();
    if (!record.hasCpuid) return 0;
    const uint32_t edx = record.features;
    const uint32_t extended = record.extendedFeatures;
    if (query == 0) return VendorCode(record);
    if (query == 1) return ProcessorCode(record);
    if (query == 2) return reinterpret_cast<uintptr_t>(record.vendor);
    if (query == 3) return reinterpret_cast<uintptr_t>(record.brand);
    if (query == 4) return 1;
    if (query >= 5 && query <= 14) return Bit(edx, query - 5);
    // Bit 10 is skipped: query 15 reads bit 11 and query 21 reads bit 17.
    if (query >= 15 && query <= 21) return Bit(edx, query - 15 + 11);
    if (query == 22) return Bit(edx, 25) | Bit(extended, 22);
    if (query == 23) return Bit(edx, 23);
    if (query == 24) return Bit(edx, 24);
    if (query == 25) return Bit(extended, 30);
    if (query == 26) return Bit(extended, 31);
    if (query == 27) return Bit(extended, 22);
    if (query == 28) return Bit(edx, 25);
    // The probe is reached only when the SSE bit is set. Its result is not kept, so each such
    // query runs it again on the current source.
    if (query == 29) return (Bit(edx, 25) != 0 && Source().RunSimdProbe()) ? 1 : 0;
    // Negative queries fall through to here as well.
    if (query < 30 || query > 57) return 0;

    const bool vendor1 = VendorCode(record) == 1;
    const bool vendor1Code6 = vendor1 && ProcessorCode(record) == 6;
    if (query <= 33) return vendor1 ? ByteFromTop(record.l1.ebx, query - 30) : 0;
    if (query <= 37) return vendor1Code6 ? ByteFromTop(record.l1.eax, query - 34) : 0;
    if (query <= 41) return vendor1 ? ByteFromTop(record.l1.ecx, query - 38) : 0;
    if (query <= 45) return vendor1 ? ByteFromTop(record.l1.edx, query - 42) : 0;
    if (query <= 49) {
        if (!vendor1) return 0;
        // Pairs of lowest bit and width. ECX 0x01004140 answers 256, 4, 1 and 64 for queries 46 to
        // 49.
        static constexpr int kL2Fields[4][2] = {{16, 16}, {12, 4}, {8, 4}, {0, 8}};
        const auto& field = kL2Fields[query - 46];
        return Bits(record.l2.ecx, field[0], field[1]);
    }
    if (!vendor1Code6) return 0;
    static constexpr int kTlbFields[4][2] = {{28, 4}, {16, 12}, {12, 4}, {0, 12}};
    const uint32_t word = query <= 53 ? record.l2.eax : record.l2.ebx;
    // Both registers share one layout, so the index wraps after four: query 55 takes EBX and entry
    // 1, bits 16 to 27.
    const auto& field = kTlbFields[(query - 50) % 4];
    return Bits(word, field[0], field[1]);
}

bool IsSimdPixelPathAllowed() {
    int gate = g_simdGate.load();
    if (gate < 0) {
        gate = (CpuInfo(23) == 1 && (CpuInfo(22) == 1 || CpuInfo(27) == 1)) ? 1 : 0;
        g_simdGate.store(gate);
    }
    return gate == 1;
}

// Holding the lock keeps the swap out of a running fill. The SIMD decision is cleared too, since
// it was derived from the old record.
void SetCpuidSource(const win32::CpuidSource* source) {
    std::lock_guard lock(g_fillMutex);
    g_source.store(source);
    g_filled.store(false);
    g_simdGate.store(-1);
}
