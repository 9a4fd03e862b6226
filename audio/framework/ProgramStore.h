// The program store: every program of an effect in one allocation, laid out as the host receives
// programs in chunks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace audio {

inline constexpr int32_t kProgramNameSize = 64;

// The allocation holds, in order: a row table of P pointers; P cell tables of S + 1 pointers each
// (the S parameter cells of the program, then its name cell); and the program data, program after
// program, each its S cells in parameter order followed by the 64-byte name cell. The data of all
// programs is contiguous: program k starts k x programSize() bytes after program 0.
class CProgramStore {
public:
    // P programs whose S cells have the given sizes (negative sizes count as 0); zero-filled.
    CProgramStore(int32_t programs, const std::vector<int32_t>& cellSizes);
    CProgramStore(const CProgramStore&) = delete;
    CProgramStore& operator=(const CProgramStore&) = delete;

    int32_t programs() const { return programs_; }
    int32_t cells() const { return static_cast<int32_t>(cellSizes_.size()); }
    int32_t cellSize(int32_t cell) const { return cellSizes_[static_cast<size_t>(cell)]; }
    // The cells added up, plus the name cell.
    int32_t programSize() const { return programSize_; }
    int32_t bankSize() const { return programSize_ * programs_; }
    // Cell pointers of program k: cells() parameter cells, then the name cell.
    uint8_t* const* row(int32_t program) const { return rows_[program]; }
    uint8_t* cell(int32_t program, int32_t cell) const { return rows_[program][cell]; }
    char* name(int32_t program) const { return reinterpret_cast<char*>(rows_[program][cells()]); }
    uint8_t* programData(int32_t program) const {
        return data_ + static_cast<size_t>(program) * programSize_;
    }

    // The whole allocation.
    const uint8_t* allocation() const { return block_.get(); }
    size_t allocationSize() const { return size_; }

private:
    int32_t programs_;
    std::vector<int32_t> cellSizes_;
    int32_t programSize_ = 0;
    size_t size_ = 0;
    std::unique_ptr<uint8_t[]> block_;
    uint8_t*** rows_ = nullptr;
    uint8_t* data_ = nullptr;
};

} // namespace audio
