// Images for the composition tests: records of the library, and records a caller builds itself over
// its own rows (any stride), both filled from a seeded generator.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "video/bitmap/Zephrel.h"

namespace bitmap_test {

struct ImageDeleter {
    void operator()(bmp_image* image) const { bmp_destroy(image); }
};
using Image = std::unique_ptr<bmp_image, ImageDeleter>;

inline Image Create(int32_t width, int32_t height, int32_t format) {
    return Image(bmp_create(width, height, format, 4));
}

// A record built by the caller over rows of its own, `stride` bytes apart, starting `offset` bytes
// into a 16-byte aligned block.
struct CallerImage {
    bmp_image record{};
    std::unique_ptr<uint8_t[]> block;
    CallerImage(int32_t width, int32_t height, int32_t format, int32_t stride, int32_t offset = 0) {
        const int32_t bytes = format == 0 || format == 2 ? 2 : format == 6 || format == 7 ? 1 : 4;
        block.reset(new uint8_t[size_t(stride) * height + offset + 16]());
        uint8_t* base = block.get();
        base += (16 - reinterpret_cast<uintptr_t>(base) % 16) % 16;
        record.width = width;
        record.height = height;
        record.stride = stride;
        record.bits_per_pixel = 8 * bytes;
        record.pixels = base + offset;
        record.bytes_per_pixel = bytes;
        record.format = format;
    }
    bmp_image* get() { return &record; }
};

// Every byte of an image's rows, padding included.
inline std::vector<uint8_t> Bytes(const Image& image) {
    return std::vector<uint8_t>(image->pixels, image->pixels + image->height * image->stride);
}

inline void FillBytes(bmp_image* image, std::mt19937& random) {
    std::uniform_int_distribution<int> byte(0, 255);
    for (int32_t i = 0; i < image->stride * image->height; ++i) image->pixels[i] = uint8_t(byte(random));
}

inline void SetWeight16(bmp_image* key, int32_t x, int32_t y, int32_t weight) {
    uint8_t* at = key->pixels + y * key->stride + 2 * x;
    at[0] = uint8_t(weight);
    at[1] = uint8_t(weight >> 8);
}
inline int32_t Weight16(const bmp_image* key, int32_t x, int32_t y) {
    const uint8_t* at = key->pixels + y * key->stride + 2 * x;
    return at[0] | at[1] << 8;
}

// Every weight of a key, padding included: full or none now and then, else uniform.
inline void FillWeights(bmp_image* key, std::mt19937& random) {
    const int32_t full = key->format == 7 ? 128 : 4096;
    std::uniform_int_distribution<int> weight(0, full), pick(0, 9);
    const int32_t pixels = key->stride / key->bytes_per_pixel;
    for (int32_t y = 0; y < key->height; ++y)
        for (int32_t x = 0; x < pixels; ++x) {
            const int choice = pick(random);
            const int32_t w = choice == 0 ? 0 : choice == 1 ? full : weight(random);
            if (key->format == 7)
                key->pixels[y * key->stride + x] = uint8_t(w);
            else
                SetWeight16(key, x, y, w);
        }
}

} // namespace bitmap_test
