// Speed of the bit engine over the 20 fields of a cell playback record (24 bytes: category bits, BCD
// time, four sectors), reading and writing through a table of fields against the same fields done with
// hand-written shifts.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "dvd/ifo/BitEngine.h"

namespace {

constexpr std::size_t kRecordBytes = 24, kRecords = 4096;

struct BitField {
    uint32_t offset, width;
};

// Block mode, block type, six flags (one reserved bit skipped), cell type, still time, command number;
// hours, minutes, seconds, rate code, frames; four 32-bit sectors.
constexpr BitField kFields[] = {{0, 2},  {2, 2},  {4, 1},   {5, 1},   {6, 1},    {7, 1},   {9, 1},
                                {10, 1}, {11, 5}, {16, 8},  {24, 8},  {32, 8},   {40, 8},  {48, 8},
                                {56, 2}, {58, 6}, {64, 32}, {96, 32}, {128, 32}, {160, 32}};
constexpr std::size_t kFieldCount = sizeof kFields / sizeof kFields[0];

// Seeded bytes, so every run reads the same records.
std::vector<uint8_t> RandomRecords() {
    std::vector<uint8_t> bytes(kRecordBytes * kRecords);
    std::mt19937 random(20240611u);
    for (auto& byte : bytes) byte = static_cast<uint8_t>(random());
    return bytes;
}

std::vector<uint32_t> FieldValues(const std::vector<uint8_t>& records) {
    std::vector<uint32_t> values;
    values.reserve(kRecords * kFieldCount);
    for (std::size_t r = 0; r < kRecords; ++r)
        for (const BitField& field : kFields)
            values.push_back(BitEngineGet32(&records[r * kRecordBytes], field.offset, field.width, true));
    return values;
}

inline uint32_t Load32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

inline void Store32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

void BM_GetFieldsEngine(benchmark::State& state) {
    const std::vector<uint8_t> records = RandomRecords();
    for (auto _ : state) {
        uint32_t sum = 0;
        for (std::size_t r = 0; r < kRecords; ++r) {
            const uint8_t* p = &records[r * kRecordBytes];
            for (const BitField& field : kFields) sum += BitEngineGet32(p, field.offset, field.width, true);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kRecords * kFieldCount));
}

void BM_GetFieldsShifts(benchmark::State& state) {
    const std::vector<uint8_t> records = RandomRecords();
    for (auto _ : state) {
        uint32_t sum = 0;
        for (std::size_t r = 0; r < kRecords; ++r) {
            const uint8_t* p = &records[r * kRecordBytes];
            sum += p[0] >> 6;
            sum += (p[0] >> 4) & 3;
            sum += (p[0] >> 3) & 1;
            sum += (p[0] >> 2) & 1;
            sum += (p[0] >> 1) & 1;
            sum += p[0] & 1;
            sum += (p[1] >> 6) & 1;
            sum += (p[1] >> 5) & 1;
            sum += p[1] & 0x1F;
            sum += p[2];
            sum += p[3];
            sum += p[4];
            sum += p[5];
            sum += p[6];
            sum += p[7] >> 6;
            sum += p[7] & 0x3F;
            sum += Load32(p + 8);
            sum += Load32(p + 12);
            sum += Load32(p + 16);
            sum += Load32(p + 20);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kRecords * kFieldCount));
}

void BM_SetFieldsEngine(benchmark::State& state) {
    const std::vector<uint32_t> values = FieldValues(RandomRecords());
    std::vector<uint8_t> out(kRecordBytes * kRecords);
    for (auto _ : state) {
        const uint32_t* v = values.data();
        for (std::size_t r = 0; r < kRecords; ++r) {
            uint8_t* p = &out[r * kRecordBytes];
            for (const BitField& field : kFields) BitEngineSet32(p, field.offset, field.width, *v++, true);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kRecords * kFieldCount));
}

// Whole bytes packed by hand, as a writer that knows the layout would do it.
void BM_SetFieldsShifts(benchmark::State& state) {
    const std::vector<uint32_t> values = FieldValues(RandomRecords());
    std::vector<uint8_t> out(kRecordBytes * kRecords);
    for (auto _ : state) {
        const uint32_t* v = values.data();
        for (std::size_t r = 0; r < kRecords; ++r, v += kFieldCount) {
            uint8_t* p = &out[r * kRecordBytes];
            p[0] = static_cast<uint8_t>((v[0] & 3) << 6 | (v[1] & 3) << 4 | (v[2] & 1) << 3 |
                                        (v[3] & 1) << 2 | (v[4] & 1) << 1 | (v[5] & 1));
            p[1] = static_cast<uint8_t>((p[1] & 0x80) | (v[6] & 1) << 6 | (v[7] & 1) << 5 | (v[8] & 0x1F));
            p[2] = static_cast<uint8_t>(v[9]);
            p[3] = static_cast<uint8_t>(v[10]);
            p[4] = static_cast<uint8_t>(v[11]);
            p[5] = static_cast<uint8_t>(v[12]);
            p[6] = static_cast<uint8_t>(v[13]);
            p[7] = static_cast<uint8_t>((v[14] & 3) << 6 | (v[15] & 0x3F));
            Store32(p + 8, v[16]);
            Store32(p + 12, v[17]);
            Store32(p + 16, v[18]);
            Store32(p + 20, v[19]);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kRecords * kFieldCount));
}

BENCHMARK(BM_GetFieldsEngine);
BENCHMARK(BM_GetFieldsShifts);
BENCHMARK(BM_SetFieldsEngine);
BENCHMARK(BM_SetFieldsShifts);

} // namespace
