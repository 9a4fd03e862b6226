// The vision library's image in memory of one component: width x height pixels of T, reached
// through one row pointer per row; resizing keeps nothing.
#pragma once

#include <cstring>
#include <type_traits>
#include <vector>

#include "outside/vxl/vil/vil_image.h"

// Keeps the pixels in one gapless vector and, beside it, a vector of pointers to the start of each
// row. Element access goes through the row pointers, while fill and get_buffer work on the pixel
// vector directly. Any code that replaces or reallocates the pixels must call point_rows
// afterwards, as resize and assignment do.
template <class T> class vil_memory_image_of : public vil_image {
    static_assert(std::is_same_v<T, unsigned char> || std::is_same_v<T, int> || std::is_same_v<T, float>,
                  "8-bit, 32-bit integer or float pixels");

public:
    vil_memory_image_of() = default;
    vil_memory_image_of(int width, int height) { resize(width, height); }
    // Delegates to the assignment because a memberwise copy would leave rows_ pointing into the
    // other image's pixels. Declaring the copy members also suppresses implicit moves, so moving
    // an image copies it.
    vil_memory_image_of(const vil_memory_image_of& other) { *this = other; }
    vil_memory_image_of& operator=(const vil_memory_image_of& other) {
        if (this != &other) {
            width_ = other.width_;
            height_ = other.height_;
            pixels_ = other.pixels_;
            point_rows();
        }
        return *this;
    }

    // width x height zeroed pixels; a negative size counts as 0.
    void resize(int width, int height) {
        // One empty side empties both, so resize(5, 0) also reports width 0.
        width_ = width > 0 && height > 0 ? width : 0;
        height_ = width > 0 && height > 0 ? height : 0;
        pixels_.assign(std::size_t(width_) * std::size_t(height_), T(0));
        point_rows();
    }
    void fill(T value) { std::fill(pixels_.begin(), pixels_.end(), value); }

    int width() const override { return width_; }
    int height() const override { return height_; }
    int components() const override { return 1; }
    int bits_per_component() const override { return int(sizeof(T)) * 8; }
    vil_component_format component_format() const override {
        if constexpr (std::is_same_v<T, float>)
            return VIL_COMPONENT_FORMAT_IEEE_FLOAT;
        else if constexpr (std::is_same_v<T, int>)
            return VIL_COMPONENT_FORMAT_SIGNED_INT;
        else
            return VIL_COMPONENT_FORMAT_UNSIGNED_INT;
    }
    bool get_section(void* buf, int x0, int y0, int w, int h) const override {
        if (!section_inside(*this, x0, y0, w, h)) return false;
        // Rows are packed w pixels apart in buf whatever the image's width: with w = 3, row r = 2
        // starts at element 6. A section with w = 0 copies nothing and still succeeds.
        for (int r = 0; r < h; ++r)
            if (w > 0)
                std::memcpy(static_cast<T*>(buf) + std::size_t(r) * w, rows_[y0 + r] + x0, sizeof(T) * w);
        return true;
    }

    // The row comes first here but second in operator(): image[2][5] and image(5, 2) are the same
    // pixel. Neither form checks its indices.
    T* operator[](int row) { return rows_[row]; }
    const T* operator[](int row) const { return rows_[row]; }
    T& operator()(int column, int row) { return rows_[row][column]; }
    const T& operator()(int column, int row) const { return rows_[row][column]; }
    T* get_buffer() { return pixels_.data(); }
    const T* get_buffer() const { return pixels_.data(); }

private:
    void point_rows() {
        rows_.resize(height_);
        for (int r = 0; r < height_; ++r) rows_[r] = pixels_.data() + std::size_t(r) * width_;
    }

    int width_ = 0, height_ = 0;
    std::vector<T> pixels_;
    std::vector<T*> rows_;
};
