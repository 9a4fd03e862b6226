// The program store's single allocation and its tables.
#include "audio/framework/ProgramStore.h"

#include <algorithm>
#include <cstring>

namespace audio {

CProgramStore::CProgramStore(int32_t programs, const std::vector<int32_t>& cellSizes)
    : programs_(std::max(programs, 0)), cellSizes_(cellSizes) {
    for (int32_t& size : cellSizes_) size = std::max(size, 0);
    programSize_ = kProgramNameSize;
    for (const int32_t size : cellSizes_) programSize_ += size;
    const size_t P = static_cast<size_t>(programs_);
    const size_t S = cellSizes_.size();
    // Example with 8-byte pointers: two programs of three 4-byte cells need 2 x 5 x 8 = 80 bytes
    // of tables and 2 x 76 bytes of data, 232 in all. The tables come first, where the
    // allocation's alignment suits pointers; byte cells need none.
    const size_t tables = P * (1 + (S + 1)) * sizeof(uint8_t*);
    size_ = tables + P * static_cast<size_t>(programSize_);
    block_ = std::make_unique<uint8_t[]>(size_);
    std::memset(block_.get(), 0, size_);
    rows_ = reinterpret_cast<uint8_t***>(block_.get());
    auto** cellTables = reinterpret_cast<uint8_t**>(block_.get() + P * sizeof(uint8_t*));
    data_ = block_.get() + tables;
    for (size_t k = 0; k < P; ++k) {
        uint8_t** table = cellTables + k * (S + 1);
        rows_[k] = table;
        uint8_t* at = data_ + k * static_cast<size_t>(programSize_);
        for (size_t i = 0; i < S; ++i) {
            table[i] = at;
            at += cellSizes_[i];
        }
        // By now at has passed the last parameter cell and points to the name cell.
        table[S] = at;
    }
}

} // namespace audio
